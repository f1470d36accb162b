// GeometryTest.cpp - the convex hull and the number text of the
// plane-geometry members.
#include "ConvexHull.h"
#include "SiteUtil.h"

#include <gtest/gtest.h>

namespace {

TEST(ConvexHullTest, CornersCounterClockwiseFromTheLeftmost)
{
    // The hull holds indices into x and y, not coordinates. For the leftmost tie, (0,5) and (0,1)
    // share the lowest x, so the walk starts at index 1 and goes on to 2 and 0.
    struct Row {
        const char* name;
        std::vector<double> x, y;
        std::vector<int> hull;
    } rows[] = {
        {"square with an inner point", {0, 10, 10, 0, 5}, {0, 0, 10, 10, 5}, {0, 1, 2, 3}},
        {"points on an edge are no corners", {0, 5, 10, 10, 0}, {0, 0, 0, 10, 10}, {0, 2, 3, 4}},
        {"duplicates keep the lowest index", {3, 0, 3, 0, 3, 3}, {3, 0, 3, 3, 0, 0}, {1, 4, 0, 3}},
        {"leftmost tie takes the lowest y", {0, 0, 4}, {5, 1, 3}, {1, 2, 0}},
        {"all on one line", {0, 1, 2, 3}, {0, 1, 2, 3}, {0, 3}},
        {"one point", {7}, {8}, {0}},
        {"none", {}, {}, {}},
        {"survey-sized, nearly collinear middle point",
         {452000.0, 452100.0, 452050.0, 452050.0},
         {201000.0, 201000.0, 201000.0 + 1e-9, 201050.0},
         {0, 1, 3}},
    };
    ConvexHull hull;
    for (const auto& row : rows) {
        // The leftover 42 must vanish, so Hull has to replace the contents of out, even for the
        // row with no points.
        std::vector<int> out{42};
        const int n = hull.Hull(row.x.data(), row.y.data(), static_cast<int>(row.x.size()), out);
        EXPECT_EQ(n, static_cast<int>(row.hull.size())) << row.name;
        EXPECT_EQ(out, row.hull) << row.name;
    }
    std::vector<int> out;
    EXPECT_EQ(hull.Hull(nullptr, nullptr, 3, out), -1);
}

TEST(GeometryWrappers, NumbersAndDirections)
{
    EXPECT_EQ(SiteUtil::nFormat(12.345, 2), L"12.35");
    // A half goes away from zero: -2.5 becomes -3, where rounding to even would give -2.
    EXPECT_EQ(SiteUtil::nFormat(-2.5, 0), L"-3");
    EXPECT_EQ(SiteUtil::nFormat(1.0, 3), L"1.000");
    EXPECT_EQ(SiteUtil::round(2.345, 2), 2.35);
    EXPECT_EQ(SiteUtil::CCW(0, 0, 1, 0, 0, 1), 1);
    // Legs of 2 and 2 enclose an area of 2, so triArea returns twice the area.
    EXPECT_EQ(SiteUtil::triArea(0, 0, 2, 0, 0, 2), 4.0);
    EXPECT_DOUBLE_EQ(SiteUtil::getAZM(0, 0, 1, 0), 3.14159265358979323846 / 2);
    const double p1[3] = {0, 0, 0}, p2[3] = {10, 0, 0}, p3[3] = {4, 3, 0};
    double fx, fy, fz, d, along;
    // The foot of (4,3) on the x axis is (4,0), which is 3 from the point and 4 along from p1.
    EXPECT_EQ(SiteUtil::PtToLine(p1, p2, p3, fx, fy, fz, d, along), 0);
    EXPECT_DOUBLE_EQ(d, 3.0);
    EXPECT_DOUBLE_EQ(along, 4.0);
    // The result is the distance itself, the square root of 45, not its square.
    EXPECT_DOUBLE_EQ(SiteUtil::dist2(p2, p3), std::hypot(6.0, 3.0));
}

} // namespace
