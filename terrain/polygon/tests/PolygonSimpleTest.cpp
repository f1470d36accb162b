// PolygonSimpleTest.cpp - the polygon simplicity test.
#include <gtest/gtest.h>

#include "PolygonFunctions.h"
#include "PolygonTestSupport.h"

using namespace polytest;

namespace {

// Feeds rings with a known answer to the simplicity test, one table row per test instance. The
// rows cover both directions, repeated vertices, crossings, self-touching and rings too short to
// enclose anything. A ring with no more than two distinct points counts as simple, while three
// distinct collinear points do not.
struct SimpleCase {
    const char* name;
    Ring ring;
    bool simple;
};

void PrintTo(const SimpleCase& c, std::ostream* os)
{
    *os << c.name;
}

// In closing_edge_crosses the edge from (4, 4) to (2, -2) meets y = 0 at x = 8/3, inside the first
// edge. With four edges those two are opposite, not neighbours, so the ring is not simple.
const SimpleCase kSimpleCases[] = {
    {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true},
    {"square_closed", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, true},
    {"square_clockwise", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, true},
    {"bow_tie", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, false},
    {"collinear_three", {{0, 0}, {1, 1}, {2, 2}}, false},
    {"thin_triangle", {{0, 0}, {2, 0}, {1, 2e-6}}, true},
    {"square_with_repeated_vertex", {{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}}, true},
    {"concave_l", {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 3}, {0, 3}}, true},
    // Self-crossing forms that the neighbouring-edge exemption must not hide.
    {"closing_edge_crosses", {{0, 0}, {4, 0}, {4, 4}, {2, -2}}, false},
    {"star_pentagram", {{0, 3}, {2, -3}, {-3, 1}, {3, 1}, {-2, -3}}, false},
    {"touches_itself_at_a_vertex", {{0, 0}, {4, 0}, {2, 2}, {4, 4}, {0, 4}, {2, 2}}, false},
    {"edge_doubles_back", {{0, 0}, {4, 0}, {2, 0}, {2, 3}}, false},
    {"one_point", {{1, 1}}, true},
    {"two_points", {{1, 1}, {2, 2}}, true},
    {"all_repeated", {{1, 1}, {1, 1}, {1, 1}, {1, 1}}, true},
};

class PolygonSimpleCases : public ::testing::TestWithParam<SimpleCase> {};

TEST_P(PolygonSimpleCases, Simplicity)
{
    const SimpleCase& c = GetParam();
    EXPECT_EQ(isPolygonSimple(to3d(c.ring)), c.simple);
}

INSTANTIATE_TEST_SUITE_P(Polygons, PolygonSimpleCases, ::testing::ValuesIn(kSimpleCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(PolygonSimple, EmptyListIsSimple)
{
    EXPECT_TRUE(isPolygonSimple({}));
}

} // namespace
