// InterArea2Test.cpp - intersection of two polygons by the scan-beam clipper:
// areas, contours and the output conventions.
#include <limits>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ClipPolygon.h"
#include "PolygonFunctions.h"
#include "PolygonTestSupport.h"
#include "ZcMem.h"

using namespace polytest;

namespace {

// Counter-clockwise, with an area of 100; the table's expected overlaps are worked out by hand
// from it and its shifted copies. A shift by (5, 5), for example, leaves a 5 x 5 overlap, so 25.
const Ring kSquare10 = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

// One row serves both argument orders, so its area and contours must hold for a against b and for
// b against a. An empty contour list also tells the test to expect found to be false and the other
// outputs to stay as they were.
struct InterCase {
    const char* name;
    Ring a;
    Ring b;
    double area;
    std::vector<Ring> contours; // expected, in any order; empty: no intersection
};

// Expected areas can be checked by hand. The triangle (2, 2), (8, 3), (4, 7) gives (6 * 5 - 2 * 1)
// / 2 = 14; the one covering two corners cuts two triangles of 12.5 off the square, leaving 75.
// The bow tie counts under the even-odd rule as two triangles of 25 each, although its signed
// shoelace sum would cancel to 0.
const InterCase kInterCases[] = {
    {"disjoint", kSquare10, shifted(kSquare10, 20, 0), 0.0, {}},
    {"triangle_inside_cell", kSquare10, {{2, 2}, {8, 3}, {4, 7}}, 14.0, {{{2, 2}, {8, 3}, {4, 7}}}},
    {"triangle_covers_two_corners",
     kSquare10,
     {{-10, -5}, {20, -5}, {5, 10}},
     75.0,
     {{{0, 0}, {10, 0}, {10, 5}, {5, 10}, {0, 5}}}},
    {"concave_meets_convex_twice",
     {{0, 0}, {30, 0}, {30, 20}, {20, 20}, {20, 10}, {10, 10}, {10, 20}, {0, 20}},
     {{-5, 15}, {35, 15}, {35, 25}, {-5, 25}},
     100.0,
     {{{0, 15}, {10, 15}, {10, 20}, {0, 20}}, {{20, 15}, {30, 15}, {30, 20}, {20, 20}}}},
    {"closed_input_as_open",
     closed(kSquare10),
     closed({{2, 2}, {8, 3}, {4, 7}}),
     14.0,
     {{{2, 2}, {8, 3}, {4, 7}}}},
    {"shifted_by_half",
     kSquare10,
     shifted(kSquare10, 5, 5),
     25.0,
     {{{5, 5}, {10, 5}, {10, 10}, {5, 10}}}},
    {"shifted_along_one_axis",
     kSquare10,
     shifted(kSquare10, 5, 0),
     50.0,
     {{{5, 0}, {10, 0}, {10, 10}, {5, 10}}}},
    {"identical", kSquare10, kSquare10, 100.0, {kSquare10}},
    {"identical_opposite_orientation", kSquare10, reversed(kSquare10), 100.0, {kSquare10}},
    {"shared_edge_only", kSquare10, shifted(kSquare10, 10, 0), 0.0, {}},
    {"touching_at_a_corner", kSquare10, shifted(kSquare10, 10, 10), 0.0, {}},
    {"inside_with_shared_edges",
     kSquare10,
     {{0, 0}, {5, 0}, {5, 5}, {0, 5}},
     25.0,
     {{{0, 0}, {5, 0}, {5, 5}, {0, 5}}}},
    {"vertex_on_edge", kSquare10, {{10, 5}, {15, 0}, {15, 10}}, 0.0, {}},
    {"triangle_vertex_on_cell_edge",
     kSquare10,
     {{2, 2}, {10, 5}, {2, 8}},
     24.0,
     {{{2, 2}, {10, 5}, {2, 8}}}},
    {"diagonal_shared_edge", {{0, 0}, {10, 0}, {10, 10}}, {{0, 0}, {10, 10}, {0, 10}}, 0.0, {}},
    {"bow_tie_even_odd",
     {{0, 0}, {10, 10}, {10, 0}, {0, 10}},
     kSquare10,
     50.0,
     {{{0, 0}, {5, 5}, {0, 10}}, {{10, 0}, {10, 10}, {5, 5}}}},
    {"survey_coordinates",
     shifted(kSquare10, 204810.0, 412960.0),
     shifted({{-10, -5}, {20, -5}, {5, 10}}, 204810.0, 412960.0),
     75.0,
     {shifted({{0, 0}, {10, 0}, {10, 5}, {5, 10}, {0, 5}}, 204810.0, 412960.0)}},
    {"too_few_vertices", kSquare10, {{1, 1}, {5, 5}, {1, 1}}, 0.0, {}},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// InterCase; failures then show the row's name instead of a dump of its bytes.
void PrintTo(const InterCase& c, std::ostream* os)
{
    *os << c.name;
}

class InterArea2Cases : public ::testing::TestWithParam<InterCase> {};

TEST_P(InterArea2Cases, AreaAndContours)
{
    const InterCase& c = GetParam();
    // Intersection is symmetric, so swapping the arguments must change neither the area nor the
    // set of contours.
    for (bool swap : {false, true}) {
        SCOPED_TRACE(swap ? "b against a" : "a against b");
        bool found = !c.contours.empty(); // the opposite of what is expected
        // A count no call can produce, so the check for an empty intersection can tell "not
        // written" from a written 0.
        int count = -7;
        int* counts = nullptr;
        double* xs = nullptr;
        double* ys = nullptr;
        double area = swap ? PolyPolyInterArea2(to3d(c.b), to3d(c.a), found, count, counts, xs, ys)
                           : PolyPolyInterArea2(to3d(c.a), to3d(c.b), found, count, counts, xs, ys);
        // The tolerance is relative above an area of 1 and absolute below it: 7.5e-8 for an area
        // of 75, 1e-9 for an expected 0.
        EXPECT_NEAR(area, c.area, 1e-9 * std::max(1.0, c.area));
        // With no contours the function returns before it allocates its arrays, so there is
        // nothing to free before going on to the next order.
        if (c.contours.empty()) {
            EXPECT_FALSE(found);
            EXPECT_EQ(count, -7) << "count untouched";
            EXPECT_EQ(counts, nullptr);
            EXPECT_EQ(xs, nullptr);
            EXPECT_EQ(ys, nullptr);
            continue;
        }
        // Fatal checks, because contoursOf below reads through these pointers.
        ASSERT_TRUE(found);
        ASSERT_NE(counts, nullptr);
        std::vector<Ring> got = contoursOf(count, counts, xs, ys);
        EXPECT_EQ(got.size(), c.contours.size());
        double sum = 0.0;
        for (const Ring& r : got) {
            sum += ringArea(r);
            bool matched = false;
            for (const Ring& e : c.contours)
                matched = matched || sameRing(r, e);
            EXPECT_TRUE(matched) << "unexpected contour " << describe(r);
        }
        // Adding up plain ring areas matches the returned area only because no row yields a hole;
        // the function subtracts holes.
        EXPECT_NEAR(sum, area, 1e-9 * std::max(1.0, area));
        // Once found is true the three arrays belong to the caller, and each is released on its
        // own.
        zcdbFree(counts);
        zcdbFree(xs);
        zcdbFree(ys);
    }
}

// The row name becomes part of the test name, so it must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Polygons, InterArea2Cases, ::testing::ValuesIn(kInterCases),
                         [](const auto& row) { return std::string(row.param.name); });

// A clip polygon with a hole (even-odd), straight through the clipper: the
// hole comes back as a clockwise contour flagged as a hole.
TEST(ClipPolygons, HoleInsideTheOverlapIsKept)
{
    ClipPolygon subject, clip, result;
    ASSERT_TRUE(toClipPolygon(to3d({{2, 1}, {12, 1}, {12, 9}, {2, 9}}), subject));
    ClipVertex outer[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    ClipVertex hole[] = {{3, 3}, {3, 7}, {7, 7}, {7, 3}};
    // These contours live on the stack, so clip must not go to freeClipPolygon; only subject and
    // result are freed at the end.
    ClipContour contours[] = {{4, outer}, {4, hole}};
    int holes[] = {0, 1};
    clip.nContours = 2;
    clip.contours = contours;
    clip.holes = holes;
    ASSERT_EQ(clipPolygons(ClipOperation::Intersection, subject, clip, result), ClipStatus::Done);
    ASSERT_EQ(result.nContours, 2);
    double signedSum = 0.0;
    for (int i = 0; i < result.nContours; ++i) {
        Ring r;
        for (int k = 0; k < result.contours[i].count; ++k)
            r.emplace_back(result.contours[i].vertices[k].x, result.contours[i].vertices[k].y);
        // The flag picks the expected ring, so the test does not depend on which of the two
        // contours comes first.
        if (result.holes[i]) {
            EXPECT_TRUE(sameRing(r, {{3, 3}, {7, 3}, {7, 7}, {3, 7}})) << describe(r);
            signedSum -= ringArea(r);
        } else {
            EXPECT_TRUE(sameRing(r, {{2, 1}, {10, 1}, {10, 9}, {2, 9}})) << describe(r);
            signedSum += ringArea(r);
        }
    }
    // The overlap of the outer rings is 8 x 8 = 64, and the 4 x 4 hole lies wholly inside it: 64 -
    // 16 = 48.
    EXPECT_DOUBLE_EQ(signedSum, 48.0);
    freeClipPolygon(subject);
    freeClipPolygon(result);
}

TEST(ClipPolygons, DifferenceOfShiftedSquares)
{
    ClipPolygon a, b, result;
    ASSERT_TRUE(toClipPolygon(to3d(kSquare10), a));
    ASSERT_TRUE(toClipPolygon(to3d(shifted(kSquare10, 5, 5)), b));
    // Unlike intersection, the order of operands matters here: b's corner is cut out of a, leaving
    // an L of six vertices.
    ASSERT_EQ(clipPolygons(ClipOperation::Difference, a, b, result), ClipStatus::Done);
    ASSERT_EQ(result.nContours, 1);
    Ring r;
    for (int k = 0; k < result.contours[0].count; ++k)
        r.emplace_back(result.contours[0].vertices[k].x, result.contours[0].vertices[k].y);
    EXPECT_TRUE(sameRing(r, {{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}})) << describe(r);
    freeClipPolygon(a);
    freeClipPolygon(b);
    freeClipPolygon(result);
}

// Input the sweep cannot order is refused as a failure, never clipped into
// contours with pieces missing: the result stays empty and the area
// function passes the failure on.
TEST(ClipPolygons, InputTheSweepCannotOrderFails)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        Ring ring;
    };
    // In the last row the first side is 1e300 wide and 1e-300 high, a ratio of 1e600, far beyond
    // the largest double of about 1.8e308.
    const Case cases[] = {
        {"not a number", {{0, 0}, {nan, 0}, {10, 10}, {0, 10}}},
        {"infinite", {{0, 0}, {inf, 0}, {10, 10}, {0, 10}}},
        // Finite, but the slope of the first side overflows.
        {"overflowing slope", {{0, 0}, {1e300, 1e-300}, {10, 10}, {0, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipPolygon subject, clip, result;
        // Conversion is expected to accept these coordinates; the refusal has to come from
        // clipPolygons.
        ASSERT_TRUE(toClipPolygon(to3d(c.ring), subject));
        ASSERT_TRUE(toClipPolygon(to3d(kSquare10), clip));
        EXPECT_EQ(clipPolygons(ClipOperation::Intersection, subject, clip, result),
                  ClipStatus::Failed);
        EXPECT_EQ(result.nContours, 0);
        EXPECT_EQ(result.contours, nullptr);
        freeClipPolygon(subject);
        freeClipPolygon(clip);

        // Starts true so that the check below proves the function cleared it, which it does before
        // anything can fail.
        bool found = true;
        int count = -7;
        int* counts = nullptr;
        double* xs = nullptr;
        double* ys = nullptr;
        EXPECT_EQ(PolyPolyInterArea2(to3d(c.ring), to3d(kSquare10), found, count, counts, xs, ys),
                  kPolygonClipFailed);
        EXPECT_FALSE(found);
        EXPECT_EQ(count, -7) << "outputs untouched";
        EXPECT_EQ(counts, nullptr);
    }
}

} // namespace
