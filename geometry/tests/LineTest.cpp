// LineTest.cpp - points against segments and rectangles, segment crossings,
// line intersections and the line-plane intersection.
#include "TrigoLine.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(PointOnSegment, WithinTheTolerance)
{
    const struct {
        const char* name;
        double x1, y1, x2, y2, px, py, tolerance;
        int expected;
    } cases[] = {
        {"just off the middle", 0, 0, 10, 0, 5, 0.0001, 0.001, 1},
        {"beyond the end", 0, 0, 10, 0, 11, 0, 0.5, 0},
        {"before the start", 0, 0, 10, 0, -3, 0, 0.5, 0},
        {"near the end", 0, 0, 10, 0, 10.3, 0, 0.5, 1},
        {"off the middle", 0, 0, 10, 0, 5, 0.01, 0.001, 0},
        {"diagonal", 1, 1, 5, 5, 3, 3, 1e-9, 1},
        {"vertical segment", 2, 0, 2, 8, 2, 5, 1e-9, 1},
        {"zero length, within", 4, 4, 4, 4, 4.0005, 4, 0.001, 1},
        {"zero length, outside", 4, 4, 4, 4, 4.5, 4, 0.001, 0},
        {"survey coordinates", 200000.0, 450000.0, 200100.0, 450100.0, 200050.0, 450050.0, 1e-6, 1},
    };
    for (const auto& c : cases) {
        // Puts the name of the row into any failure message; without it the loop would not show
        // which row failed.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PtInLine(c.x1, c.y1, c.x2, c.y2, c.px, c.py, c.tolerance), c.expected);
    }
}

// The rectangle is passed as left, top, right, bottom with y growing upwards, so top must be the
// larger y. The corner (10, 10) belongs to it. The last call swaps top and bottom, and the
// function keeps them as given, so even the centre (5, 5) is outside.
TEST(PointInRectangle, BordersIncludedNotNormalised)
{
    EXPECT_EQ(PtInRect(0, 10, 10, 0, 10, 10), 1);
    EXPECT_EQ(PtInRect(0, 10, 10, 0, 5, 5), 1);
    EXPECT_EQ(PtInRect(0, 10, 10, 0, 10.001, 5), 0);
    EXPECT_EQ(PtInRect(0, 0, 10, 10, 5, 5), 0) << "top below bottom holds nothing";
}

// PtToLine drops a perpendicular onto the infinite line, so the foot may lie outside the two given
// points. The value along is a signed length from the first point, not a fraction: -5 is behind
// the start, and the far end of (2, 2, 2) gives sqrt(12), not 1.
TEST(PerpendicularFoot, InSpace)
{
    const struct {
        const char* name;
        double x1, y1, z1, x2, y2, z2, x3, y3, z3;
        double fx, fy, fz, distance, along;
    } cases[] = {
        {"over the middle", 0, 0, 0, 10, 0, 0, 4, 3, 0, 4, 0, 0, 3, 4},
        {"behind the start", 0, 0, 0, 0, 0, 10, 0, 2, -5, 0, 0, -5, 2, -5},
        {"sloped line", 0, 0, 0, 2, 2, 2, 2, 2, 2, 2, 2, 2, 0, std::sqrt(12.0)},
        {"line of no length", 1, 1, 1, 1, 1, 1, 4, 5, 1, 1, 1, 1, 5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double fx, fy, fz, distance, along;
        // The return value is 0 even for the line of no length. There the first point serves as
        // the foot, along is 0 and the distance is that between the points, sqrt(3*3 + 4*4) = 5.
        EXPECT_EQ(PtToLine(c.x1, c.y1, c.z1, c.x2, c.y2, c.z2, c.x3, c.y3, c.z3, fx, fy, fz,
                           distance, along),
                  0);
        EXPECT_NEAR(fx, c.fx, 1e-12);
        EXPECT_NEAR(fy, c.fy, 1e-12);
        EXPECT_NEAR(fz, c.fz, 1e-12);
        EXPECT_NEAR(distance, c.distance, 1e-12);
        EXPECT_NEAR(along, c.along, 1e-12);
    }
}

// Is2LineCross gives only a yes or no, and touching ends count as yes. Collinear segments also
// give 1 when a gap separates them, whereas LineLineIntersect gives 0 for the same coordinates
// further down, so the two are not interchangeable.
TEST(SegmentCrossing, CrossOrTouch)
{
    const struct {
        const char* name;
        double x1, y1, x2, y2, x3, y3, x4, y4;
        int expected;
    } cases[] = {
        {"crossing diagonals", 0, 0, 2, 2, 0, 2, 2, 0, 1},
        {"touching end", 0, 0, 1, 0, 1, 0, 2, 5, 1},
        {"collinear apart", 0, 0, 1, 0, 5, 0, 6, 0, 1},
        {"parallel", 0, 0, 1, 0, 0, 1, 1, 1, 0},
        {"end short of the other", 0, 0, 2, 2, 3, 0, 2.1, 1, 0},
        {"T-junction", 0, 0, 4, 0, 2, 0, 2, 3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Is2LineCross(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4), c.expected);
    }
}

namespace {

// Shared by the infinite-line and the segment tests. The expected x and y matter only when
// expected is 1; in the other rows they are fillers that no check reads.
struct IntersectionCase {
    const char* name;
    double x1, y1, x2, y2, x3, y3, x4, y4;
    int expected;
    double x, y;
};

} // namespace

// LineCross extends both lines without limit: the x axis up to 1 and the vertical at x = 5 from y
// = 1 still meet at (5, 0). Parallel and coincident lines both return 0, so the result does not
// tell them apart.
TEST(LineIntersection, InfiniteLinesBySlope)
{
    const IntersectionCase cases[] = {
        {"diagonals", 0, 0, 1, 1, 0, 1, 1, 0, 1, 0.5, 0.5},
        {"parallel", 0, 0, 1, 1, 0, 1, 1, 2, 0, 0, 0},
        {"first vertical", 2, 0, 2, 5, 0, 1, 4, 1, 1, 2, 1},
        {"second vertical", 0, 1, 4, 1, 2, 0, 2, 5, 1, 2, 1},
        {"both vertical", 0, 0, 0, 1, 3, 0, 3, 1, 0, 0, 0},
        {"beyond the segments", 0, 0, 1, 0, 5, 1, 5, 2, 1, 5, 0},
        {"coincident lines", 0, 0, 1, 1, 2, 2, 3, 3, 0, 0, 0},
        // Within a nanometre of vertical, 200 km from the origin: the
        // crossing used to come out 2.7 m north of the true one.
        {"nearly vertical at survey coordinates", 200000.0, 450000.0, 200000.000000001, 450100.0,
         199950.0, 450050.0, 200050.0, 450050.5, 1, 200000.0000000005, 450050.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No expected crossing has these values, so finding them unchanged after a 0 shows that
        // the outputs were not written.
        double x = -99, y = -99;
        // ASSERT rather than EXPECT: with a wrong return value the coordinate checks below would
        // mean nothing, so the test ends at that row.
        ASSERT_EQ(LineCross(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4, x, y), c.expected);
        if (c.expected == 1) {
            // Neighbouring doubles near 200000 are about 3e-11 apart, so in the survey row this
            // tolerance accepts only the exact expected double.
            EXPECT_NEAR(x, c.x, 1e-12);
            EXPECT_NEAR(y, c.y, 1e-12);
        } else {
            EXPECT_EQ(x, -99);
            EXPECT_EQ(y, -99);
        }
    }
}

// LinePassALine cuts the segment given by its two ends with a line through (px, py). The direction
// is in radians from the x axis: pi/4 from the origin meets x = 2 at (2, 2). The line runs both
// ways, so a segment behind the point is hit too, but the crossing must lie on the segment, ends
// included.
TEST(LineIntersection, LineThroughAPointWithADirection)
{
    constexpr double kPi = 3.141592653589793;
    const struct {
        const char* name;
        double x1, y1, x2, y2, px, py, direction;
        int expected;
        double x, y;
    } cases[] = {
        {"across the segment", 0, -1, 0, 1, -5, 0, 0.0, 1, 0, 0},
        {"passes beside", 0, 1, 0, 3, -5, 0, 0.0, 0, 0, 0},
        {"through an end", 0, 0, 0, 3, -5, 0, 0.0, 1, 0, 0},
        {"backwards from the point", 0, -1, 0, 1, 5, 0, 0.0, 1, 0, 0},
        {"north-east line", 2, 0, 2, 10, 0, 0, kPi / 4, 1, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double x = -99, y = -99;
        ASSERT_EQ(LinePassALine(c.x1, c.y1, c.x2, c.y2, c.px, c.py, c.direction, x, y), c.expected);
        if (c.expected == 1) {
            EXPECT_NEAR(x, c.x, 1e-12);
            EXPECT_NEAR(y, c.y, 1e-12);
        }
    }
}

// LineLineIntersect needs the meeting point on both segments, give or take a small tolerance. In
// the "no crossing" row the extended lines meet at (1.5, 1.5), past the ends of both, so the
// answer is 0. When an end lies within the tolerance of the other segment, that end itself is
// returned: (5, 3), not (5, 3.000002).
TEST(SegmentIntersection, MeetingPointWithTolerance)
{
    const IntersectionCase cases[] = {
        {"proper crossing", 0, 0, 2, 2, 0, 2, 2, 0, 1, 1, 1},
        {"shared end within 1e-5 gives the end of segment 1", 0, 0, 10, 0, 10.000001, 0, 10, 5, 1,
         10, 0},
        {"end on the other segment", 0, 0, 10, 0, 4, 0.000001, 4, 5, 1, 4, 0.000001},
        {"first segment's end on the second", 5, 0, 5, 3, 0, 3.000002, 10, 3.000002, 1, 5, 3},
        {"collinear apart", 0, 0, 1, 0, 5, 0, 6, 0, 0, 0, 0},
        {"no crossing", 0, 0, 1, 1, 3, 0, 2, 1, 0, 0, 0},
        {"vertical and horizontal", 3, -1, 3, 4, 0, 2, 6, 2, 1, 3, 2},
        {"survey coordinates", 200000.0, 450000.0, 200100.0, 450100.0, 200000.0, 450100.0, 200100.0,
         450000.0, 1, 200050.0, 450050.0},
        // Exactly collinear, far apart, but the rounded slopes differ in the
        // last bit, so the lines would "meet" at the origin.
        {"collinear apart with unequal rounded slopes", 8.81594797164098e-11, 2.938649323880327e-11,
         3000, 1000, 6000, 2000, 9000, 3000, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double x = -99, y = -99;
        ASSERT_EQ(LineLineIntersect(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4, x, y),
                  c.expected);
        if (c.expected == 1) {
            // Much finer than the gaps of about 1e-6 in the rows with a near touch, so the check
            // can tell which of two almost equal points was returned.
            EXPECT_NEAR(x, c.x, 1e-9);
            EXPECT_NEAR(y, c.y, 1e-9);
        } else {
            EXPECT_EQ(x, -99) << "untouched";
            EXPECT_EQ(y, -99) << "untouched";
        }
    }
}

// The triangle lies in the plane z = 0, so each line meets it where its z reaches 0. The line is
// taken as infinite and the two flags are independent: from z = 5 to z = 2 the point (1, 1, 0) is
// still found, with onSegment 0 and inTriangle 1. Edges count as inside.
TEST(LinePlane, VerticalLineThroughATriangle)
{
    const double a[3] = {0, 0, 0}, b[3] = {4, 0, 0}, c[3] = {0, 4, 0};
    const struct {
        const char* name;
        double p1[3], p2[3];
        int expected;
        double result[3];
        int onSegment, inTriangle;
    } cases[] = {
        {"inside, between the ends", {1, 1, 5}, {1, 1, -5}, 1, {1, 1, 0}, 1, 1},
        {"outside the triangle", {5, 5, 5}, {5, 5, -5}, 1, {5, 5, 0}, 1, 0},
        {"beyond the segment", {1, 1, 5}, {1, 1, 2}, 1, {1, 1, 0}, 0, 1},
        {"on an edge", {2, 0, 1}, {2, 0, -1}, 1, {2, 0, 0}, 1, 1},
        {"parallel to the plane", {0, 0, 1}, {3, 3, 1}, 0, {-9, -9, -9}, -9, -9},
        {"too short a piece", {1, 1, 1}, {1, 1, 1 - 1e-8}, 0, {-9, -9, -9}, -9, -9},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Preset to the -9 that the rows returning 0 expect, so the same checks below also prove
        // that a refused line leaves the point and both flags alone.
        double result[3] = {-9, -9, -9};
        int onSegment = -9, inTriangle = -9;
        ASSERT_EQ(LinePlaneIntersect(k.p1, k.p2, a, b, c, result, &onSegment, &inTriangle),
                  k.expected);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(result[i], k.result[i], 1e-12);
        EXPECT_EQ(onSegment, k.onSegment);
        EXPECT_EQ(inTriangle, k.inTriangle);
    }
    double result[3];
    const double p1[3] = {1, 1, 5}, p2[3] = {1, 1, -5};
    EXPECT_EQ(LinePlaneIntersect(p1, p2, a, b, c, result, nullptr, nullptr), 1)
        << "both flags may be left out";
}
