// PolygonAreaTest.cpp - plane area of a polygon, both forms.
#include <gtest/gtest.h>

#include <vector>

#include "PolygonFunctions.h"
#include "PolygonTestSupport.h"

using namespace polytest;

namespace {

// Runs each row of a table through both overloads of the area function, once as a vector of 3D
// points and once as separate x and y arrays with a count. Both results must match the same
// expected value, which is unsigned: the clockwise square expects 1.0 just like the
// counter-clockwise one. Input without points is checked apart from the table and must give
// exactly zero.
struct AreaCase {
    const char* name;
    Ring ring;
    double area;
};

// Expected areas are worked out by hand: concave_l is a 4 by 1 bar plus a 1 by 2 upright, so 4 + 2
// = 6.
const AreaCase kAreaCases[] = {
    {"square_ccw", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1.0},
    {"square_cw", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, 1.0},
    {"square_closed", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, 1.0},
    {"concave_l", {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 3}, {0, 3}}, 6.0},
    {"one_vertex", {{2, 3}}, 0.0},
    {"two_vertices", {{0, 0}, {5, 5}}, 0.0},
    {"two_vertices_closed", {{0, 0}, {5, 5}, {0, 0}}, 0.0},
    {"collinear", {{0, 0}, {1, 1}, {2, 2}}, 0.0},
    // Survey coordinates: a small triangle far from the origin keeps its
    // area to the last digits.
    {"survey_triangle",
     {{204812.375, 412967.125}, {204813.375, 412967.125}, {204812.375, 412967.625}},
     0.25},
};

void PrintTo(const AreaCase& c, std::ostream* os)
{
    *os << c.name;
}

class PolygonAreaCases : public ::testing::TestWithParam<AreaCase> {};

TEST_P(PolygonAreaCases, BothFormsGiveTheArea)
{
    const AreaCase& c = GetParam();
    EXPECT_DOUBLE_EQ(polygonArea(to3d(c.ring)), c.area);
    std::vector<double> xs, ys;
    for (const XY& p : c.ring) {
        xs.push_back(p.first);
        ys.push_back(p.second);
    }
    EXPECT_DOUBLE_EQ(polygonArea(xs.data(), ys.data(), static_cast<int>(xs.size())), c.area);
}

INSTANTIATE_TEST_SUITE_P(Polygons, PolygonAreaCases, ::testing::ValuesIn(kAreaCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(PolygonArea, EmptyInputIsZero)
{
    EXPECT_EQ(polygonArea(std::vector<ZcGePoint3d>{}), 0.0);
    // The count of 4 promises points, so the zero has to come from the null arrays.
    EXPECT_EQ(polygonArea(nullptr, nullptr, 4), 0.0);
    double x = 1.0;
    EXPECT_EQ(polygonArea(&x, &x, 0), 0.0);
}

} // namespace
