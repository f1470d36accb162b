// InterAreaGridTest.cpp - intersection area on scaled integer coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "PolygonFunctions.h"
#include "PolygonTestSupport.h"
#include "ScaledGrid.h"

using namespace polytest;

namespace {

const Ring kSquare10 = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

struct GridCase {
    const char* name;
    Ring a;
    Ring b;
    double area;
    bool crossed;
    // With the polygons swapped, where it differs: the second polygon's grid
    // nudge then moves it onto the first, and the nudged boundaries cross.
    int crossedSwapped = -1;
};

void PrintTo(const GridCase& c, std::ostream* os)
{
    *os << c.name;
}

const GridCase kGridCases[] = {
    {"identical", kSquare10, kSquare10, 100.0, true},
    {"shared_edge_only", kSquare10, shifted(kSquare10, 10, 0), 0.0, false, true},
    {"touching_at_a_corner", kSquare10, shifted(kSquare10, 10, 10), 0.0, false, true},
    {"shifted_by_half", kSquare10, shifted(kSquare10, 5, 5), 25.0, true},
    {"shifted_along_one_axis", kSquare10, shifted(kSquare10, 5, 0), 50.0, true},
    {"triangle_inside", kSquare10, {{2, 2}, {8, 3}, {4, 7}}, 14.0, false},
    {"small_square_inside", kSquare10, {{2, 2}, {4, 2}, {4, 4}, {2, 4}}, 4.0, false},
    {"inside_with_shared_edges", kSquare10, {{0, 0}, {5, 0}, {5, 5}, {0, 5}}, 25.0, false, true},
    {"disjoint", kSquare10, shifted(kSquare10, 30, 5), 0.0, false},
    {"concave_meets_convex_twice",
     {{0, 0}, {30, 0}, {30, 20}, {20, 20}, {20, 10}, {10, 10}, {10, 20}, {0, 20}},
     {{-5, 15}, {35, 15}, {35, 25}, {-5, 25}},
     100.0,
     true},
    {"closed_input", closed(kSquare10), closed(shifted(kSquare10, 5, 5)), 25.0, true},
    {"survey_coordinates", shifted(kSquare10, 204810.0, 412960.0),
     shifted({{-10, -5}, {20, -5}, {5, 10}}, 204810.0, 412960.0), 75.0, true},
};

class GridCases : public ::testing::TestWithParam<GridCase> {};

// Every case in all four orientation pairs and with the polygons swapped.
TEST_P(GridCases, AreaInEveryOrientation)
{
    const GridCase& c = GetParam();
    for (int variant = 0; variant < 8; ++variant) {
        Ring a = variant & 1 ? reversed(c.a) : c.a;
        Ring b = variant & 2 ? reversed(c.b) : c.b;
        if (variant & 4)
            std::swap(a, b);
        SCOPED_TRACE(variant);
        bool expected = (variant & 4) && c.crossedSwapped >= 0 ? c.crossedSwapped == 1 : c.crossed;
        bool crossed = !expected;
        double area = PolyPolyInterArea(to2d(a), to2d(b), crossed);
        EXPECT_NEAR(area, c.area, 1e-9 * std::max(1.0, c.area));
        EXPECT_EQ(crossed, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Polygons, GridCases, ::testing::ValuesIn(kGridCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(InterAreaGrid, TooFewPointsLeaveCrossedAlone)
{
    for (bool before : {false, true}) {
        bool crossed = before;
        EXPECT_EQ(PolyPolyInterArea(to2d({{0, 0}, {1, 1}}), to2d(kSquare10), crossed), 0.0);
        EXPECT_EQ(crossed, before);
    }
}

// All points on one line: no scale can be formed; the area is 0 and nothing
// divides by zero.
TEST(InterAreaGrid, ExtentWithoutWidthIsEmpty)
{
    bool crossed = true;
    EXPECT_EQ(
        PolyPolyInterArea(to2d({{5, 0}, {5, 4}, {5, 9}}), to2d({{5, 1}, {5, 2}, {5, 3}}), crossed),
        0.0);
    EXPECT_FALSE(crossed);
    crossed = true;
    EXPECT_EQ(
        PolyPolyInterArea(to2d({{0, 3}, {4, 3}, {9, 3}}), to2d({{1, 3}, {2, 3}, {7, 3}}), crossed),
        0.0);
    EXPECT_FALSE(crossed);
}

// The orientation products reach 1e17; in doubles their low bits are gone
// and a point one grid unit off a long line can land on the wrong side.
TEST(InterAreaGrid, OrientationIsExactOnTheWholeGrid)
{
    using polygon_detail::ScaledVertex;
    ScaledVertex q{}, r{}, p{};
    q.ix = -249999999;
    q.iy = -249999997;
    r.ix = 249999993;
    r.iy = 249999999;
    int mismatches = 0;
    for (int d = -3; d <= 3; ++d) {
        p.ix = 3;
        p.iy = 4 + d;
        // The same determinant about q: its terms stay below 2.5e17.
        std::int64_t exact =
            std::int64_t(r.ix - q.ix) * (p.iy - q.iy) - std::int64_t(r.iy - q.iy) * (p.ix - q.ix);
        EXPECT_EQ(polygon_detail::gridArea(p, q, r), exact) << d;
        double naive = double(q.ix) * r.iy - double(r.ix) * q.iy + double(p.ix) * (q.iy - r.iy) +
                       double(p.iy) * (r.ix - q.ix);
        mismatches += naive != static_cast<double>(exact);
    }
    EXPECT_GT(mismatches, 0) << "the fixture no longer shows what doubles lose";
}

} // namespace
