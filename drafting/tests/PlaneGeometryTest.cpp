// PlaneGeometryTest.cpp - the drafting library's own plane geometry:
// orientation ranks, crossings, infinite lines, points on and along lines,
// stations and offsets, arcs and tangents, area and the space angle.
#include <cmath>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "DNXUtil.h"

namespace {

// Checks the plane functions of DNXUtil with tables of worked cases: each loop calls one function
// per row and names the row when it fails. No drawing is needed, and the tests share nothing but
// the constants below. Many functions report through a return code and write points through
// references, so outputs are often preset to 7, 9 or 99 to tell a value that was written from one
// left alone. Three tests go beyond worked cases and sweep many radii, angles or random vectors to
// catch rounding at large coordinates and at the limits of the arc cosine.
constexpr double kPi = 3.14159265358979323846;
// Returned where a coordinate or station is asked for and none exists. The tests compare it with
// ==, so it must be handed through unchanged.
constexpr double kNo = DNXUtil::kNoValue;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Off the line the result is the sign of the turn, for (0, 0), (10, 0), (5, 5) the sign of 10 x 5
// - 0 x 5 = 50. On a line it ranks the points instead, and reversing the same three points turns
// -1 into 1, so 1 or -1 alone does not prove a turn.
TEST(DnxPlane, Ccw2RanksCollinearPoints)
{
    struct Row {
        const char* name;
        double x1, y1, x2, y2, x3, y3;
        int expected;
    } rows[] = {
        {"left turn", 0, 0, 10, 0, 5, 5, 1},
        {"right turn", 0, 0, 10, 0, 5, -5, -1},
        {"collinear, increasing x", 0, 0, 1, 1, 2, 2, -1},
        {"collinear, decreasing x", 2, 2, 1, 1, 0, 0, 1},
        {"collinear vertical, increasing y", 3, 0, 3, 1, 3, 2, -1},
        {"collinear vertical, decreasing y", 3, 2, 3, 1, 3, 0, 1},
        {"P1 between P2 and P3", 1, 0, 0, 0, 2, 0, -1},
        {"P1 equal to P2", 0, 0, 0, 0, 1, 0, 1},
        {"P3 between P1 and P2", 0, 0, 2, 0, 1, 0, 0},
        {"three equal points", 4, 4, 4, 4, 4, 4, 0},
        {"a coordinate not a number", 0, 0, kNaN, 0, 1, 1, -2},
    };
    for (const Row& r : rows)
        EXPECT_EQ(DNXUtil::CCW2(r.x1, r.y1, r.x2, r.y2, r.x3, r.y3), r.expected) << r.name;
}

// A crossing counts only when it is inside both segments. Touching, sharing an end and overlapping
// all give 0, which a caller looking for contact has to test separately.
TEST(DnxPlane, SegmentsCrossOnlyProperly)
{
    struct Row {
        const char* name;
        // The two ends of the first segment, then the two of the second.
        double x[8];
        int expected;
    } rows[] = {
        {"interiors cross", {0, 0, 10, 10, 0, 10, 10, 0}, 1},
        {"shared end point", {0, 0, 10, 0, 10, 0, 10, 10}, 0},
        {"end on the other's interior", {0, 0, 10, 0, 5, 0, 5, 5}, 0},
        {"collinear overlap", {0, 0, 10, 0, 5, 0, 15, 0}, 0},
        {"apart", {0, 0, 1, 1, 5, 0, 6, -1}, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(
            DNXUtil::IntersectLine(r.x[0], r.x[1], r.x[2], r.x[3], r.x[4], r.x[5], r.x[6], r.x[7]),
            r.expected)
            << r.name;
}

// IsParallel has three results: 1 for two vertical lines, 0 for equal slopes and -1 for lines that
// are not parallel. It must not be used as a truth value, since 0 also means parallel.
TEST(DnxPlane, ParallelSlopeAndLineCrossing)
{
    EXPECT_EQ(DNXUtil::IsParallel(1, 0, 1, 5, 3, 2, 3, 9), 1);
    EXPECT_EQ(DNXUtil::IsParallel(1, 0, 1, 5, 0, 0, 3, 9), -1);
    EXPECT_EQ(DNXUtil::IsParallel(0, 0, 2, 1, 5, 5, 9, 7), 0);
    EXPECT_EQ(DNXUtil::IsParallel(0, 0, 2, 1, 5, 5, 9, 8), -1);

    bool vertical = true;
    EXPECT_DOUBLE_EQ(DNXUtil::getSlope(0, 0, 4, 2, vertical), 0.5);
    EXPECT_FALSE(vertical);
    // A vertical line has slope 0 like a level one, so the flag has to be looked at before the
    // slope.
    EXPECT_DOUBLE_EQ(DNXUtil::getSlope(3, 0, 3, 2, vertical), 0.0);
    EXPECT_TRUE(vertical);
    EXPECT_DOUBLE_EQ(DNXUtil::getSlope(3, 1, 3, 1, vertical), 0.0);
    EXPECT_FALSE(vertical) << "two equal points are not a vertical line";

    double x = 0, y = 0;
    // The lines are given as point and slope: y = x and y = 4 - x meet at (2, 2).
    EXPECT_EQ(DNXUtil::CalcLineInter(0, 0, 1, 0, 4, -1, x, y), 1);
    EXPECT_DOUBLE_EQ(x, 2.0);
    EXPECT_DOUBLE_EQ(y, 2.0);
    x = y = 7;
    // Without a crossing the outputs are not written, so they still hold the preset 7.
    EXPECT_EQ(DNXUtil::CalcLineInter(0, 0, 1, 0, 4, 1, x, y), 0) << "equal slopes";
    EXPECT_EQ(x, 7.0);
    EXPECT_EQ(y, 7.0);
}

// The result is 0 for one common point, -1 for none and 1 for the same line. The lines are
// unbounded: the point (9, 2) lies on the horizontal through (0, 2) and (5, 2) although it is
// beyond both.
TEST(DnxPlane, IxyClassesOfLines)
{
    struct Row {
        const char* name;
        double p[8];
        int expected;
        // Every row expects the outputs to be written, also for -1 and 1. There they are no
        // crossing: two horizontals apart give (0, 1). The result has to be tested before the
        // point is used.
        double x, y;
    } rows[] = {
        {"two sloped lines", {0, 0, 2, 2, 0, 4, 4, 0}, 0, 2, 2},
        {"distinct parallel sloped lines", {0, 0, 1, 1, 0, 1, 1, 2}, -1, 0, 0},
        {"a line with itself", {0, 0, 1, 1, 2, 2, 3, 3}, 1, 0, 0},
        {"vertical and horizontal", {3, 0, 3, 9, -1, 5, 7, 5}, 0, 3, 5},
        {"horizontal and vertical", {-1, 5, 7, 5, 3, 0, 3, 9}, 0, 3, 5},
        {"sloped and horizontal", {0, 0, 2, 4, -5, 6, 5, 6}, 0, 3, 6},
        {"sloped and vertical", {0, 0, 2, 4, 1, -5, 1, 5}, 0, 1, 2},
        {"horizontal and sloped", {-5, 6, 5, 6, 0, 0, 2, 4}, 0, 3, 6},
        {"vertical and sloped", {1, -5, 1, 5, 0, 0, 2, 4}, 0, 1, 2},
        {"two horizontals apart", {0, 1, 5, 1, 0, 2, 5, 2}, -1, 0, 1},
        {"two verticals on one line", {4, 0, 4, 1, 4, 5, 4, 7}, 1, 4, 0},
        {"sloped and a point on it", {0, 0, 1, 1, 5, 5, 5, 5}, 0, 5, 5},
        {"sloped and a point off it", {0, 0, 1, 1, 5, 6, 5, 6}, -1, 5, 6},
        {"horizontal and a point on it", {0, 2, 5, 2, 9, 2, 9, 2}, 0, 9, 2},
        {"horizontal and a point off it", {0, 2, 5, 2, 9, 3, 9, 3}, -1, 0, 2},
        {"vertical and a point off it", {1, 0, 1, 5, 2, 3, 2, 3}, -1, 1, 0},
        {"a point on a sloped line", {2, 2, 2, 2, 0, 0, 1, 1}, 0, 2, 2},
        {"a point and a vertical line elsewhere", {2, 2, 2, 2, 3, 0, 3, 1}, -1, 2, 2},
        {"two equal points", {2, 2, 2, 2, 2, 2, 2, 2}, 0, 2, 2},
        {"two different points", {2, 2, 2, 2, 2, 3, 2, 3}, -1, 2, 2},
    };
    for (const Row& r : rows) {
        // 99 appears in no row, so an output left unwritten would fail the comparison.
        double x = 99, y = 99;
        EXPECT_EQ(
            DNXUtil::ixy(r.p[0], r.p[1], r.p[2], r.p[3], r.p[4], r.p[5], r.p[6], r.p[7], x, y),
            r.expected)
            << r.name;
        EXPECT_NEAR(x, r.x, 1e-12) << r.name;
        EXPECT_NEAR(y, r.y, 1e-12) << r.name;
    }
}

// The rows place the limit between 0.9e-5 and 2e-5, measured square to the segment and not along
// y. The steep rows step from the middle (0.5, 10) along (20, -1) / sqrt(401), the unit normal of
// the direction (1, 20), so the factor in front is the true distance.
TEST(DnxPlane, PointOnSegmentWithinItsBand)
{
    struct Row {
        const char* name;
        double x1, y1, x2, y2, px, py;
        int expected;
    } rows[] = {
        {"P1 itself", 0, 0, 10, 5, 0, 0, 1},
        {"on the line beyond P2", 0, 0, 10, 5, 12, 6, 0},
        {"0.5e-5 above a sloped segment's middle", 0, 0, 10, 5, 5, 2.5 + 0.5e-5, 1},
        {"3e-5 above a sloped segment's middle", 0, 0, 10, 5, 5, 2.5 + 3e-5, 0},
        // Slope 20: a point 0.9e-5 from the line lies about 1.8e-4 above it.
        {"0.9e-5 beside a steep segment", 0, 0, 1, 20, 0.5 + 0.9e-5 * 20 / std::sqrt(401.0),
         10 - 0.9e-5 / std::sqrt(401.0), 1},
        {"2e-5 beside a steep segment", 0, 0, 1, 20, 0.5 + 2e-5 * 20 / std::sqrt(401.0),
         10 - 2e-5 / std::sqrt(401.0), 0},
        {"0.5e-5 beside a vertical segment", 3, 0, 3, 10, 3 + 0.5e-5, 5, 1},
        {"0.5e-5 above a horizontal segment", 0, 3, 10, 3, 5, 3 + 0.5e-5, 1},
        {"2e-5 above a horizontal segment", 0, 3, 10, 3, 5, 3 + 2e-5, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(DNXUtil::IsPtOnLine(r.x1, r.y1, r.x2, r.y2, r.px, r.py), r.expected) << r.name;
}

TEST(DnxPlane, PointsAlongALine)
{
    // The flag says which coordinate is given: true takes x and returns y, false takes y and
    // returns x. On this line, y = 1 + x / 2, the value 2 gives 2 both ways.
    EXPECT_DOUBLE_EQ(DNXUtil::PtOnLine(0, 1, 4, 3, 2, true), 2.0);
    EXPECT_DOUBLE_EQ(DNXUtil::PtOnLine(0, 1, 4, 3, 2, false), 2.0);
    EXPECT_DOUBLE_EQ(DNXUtil::PtOnLine(5, 1, 5, 9, 100, true), 1.0) << "vertical gives y1";
    EXPECT_DOUBLE_EQ(DNXUtil::PtOnLine(5, 1, 9, 1, 100, false), 5.0) << "horizontal gives x1";
    // Two equal points are neither vertical nor horizontal but no line at all, so there is no
    // coordinate to return.
    EXPECT_EQ(DNXUtil::PtOnLine(5, 1, 5, 1, 3, true), kNo);

    struct Row {
        const char* name;
        // t is a distance from P1 towards P2 and may be negative or go past P2: 10 along the
        // direction (3, 4) / 5 is (6, 8).
        double x1, y1, x2, y2, t, x, y;
    } along[] = {
        {"sloped", 0, 0, 3, 4, 10, 6, 8},
        {"sloped, backwards", 0, 0, 3, 4, -5, -3, -4},
        {"vertical downwards", 1, 5, 1, 0, 2, 1, 3},
        {"horizontal to the west", 5, 1, 0, 1, 2, 3, 1},
    };
    for (const Row& r : along) {
        double x = 0, y = 0;
        EXPECT_EQ(DNXUtil::RtOnLine(r.x1, r.y1, r.x2, r.y2, r.t, x, y), 1) << r.name;
        EXPECT_NEAR(x, r.x, 1e-12) << r.name;
        EXPECT_NEAR(y, r.y, 1e-12) << r.name;
    }
    double x = 7, y = 7;
    // Points 1e-8 apart count as one point, as a direction taken from them would be mostly
    // rounding. The result is 0 and the outputs stay.
    EXPECT_EQ(DNXUtil::RtOnLine(1, 1, 1 + 1e-8, 1, 3, x, y), 0);
    EXPECT_EQ(x, 7.0);
    EXPECT_EQ(y, 7.0);
}

// The mode decides what t means. In 1 and 2 it is an x or a y on the line, in 3 and 4 a step in x
// or y from P2, in 5 and 6 a distance beyond P1 or P2 along the line.
TEST(DnxPlane, LinexyModes)
{
    struct Row {
        const char* name;
        double x1, y1, x2, y2, t;
        int mode;
        // Mode 3 shows that t is not a length there: from P2 (2, 1) a step of 4 in x at slope 0.5
        // gives (6, 3).
        double x, y;
    } rows[] = {
        {"mode 1 sloped", 0, 0, 2, 1, 4, 1, 4, 2},
        {"mode 1 vertical gives P1", 3, 0, 3, 5, 4, 1, 3, 0},
        {"mode 1 horizontal", 0, 2, 5, 2, 4, 1, 4, 2},
        {"mode 2 sloped", 0, 0, 2, 1, 4, 2, 8, 4},
        {"mode 2 vertical", 3, 0, 3, 5, 4, 2, 3, 4},
        {"mode 2 horizontal gives P1", 0, 2, 5, 2, 4, 2, 0, 2},
        {"mode 3 sloped from P2", 0, 0, 2, 1, 4, 3, 6, 3},
        {"mode 4 vertical from P2", 3, 0, 3, 5, 4, 4, 3, 9},
        {"mode 5 P1 moved away from P2", 3, 4, 6, 8, 5, 5, 0, 0},
        {"mode 6 P2 moved away from P1", 0, 0, 3, 4, 5, 6, 6, 8},
        {"mode 7 leaves the point", 0, 0, 3, 4, 5, 7, 99, 99},
    };
    for (const Row& r : rows) {
        double x = 99, y = 99;
        // The result is 1 even for mode 7, which writes nothing, so it does not tell the caller
        // whether the point was set.
        EXPECT_EQ(DNXUtil::linexy(r.x1, r.y1, r.x2, r.y2, r.t, r.mode, x, y), 1) << r.name;
        EXPECT_NEAR(x, r.x, 1e-12) << r.name;
        EXPECT_NEAR(y, r.y, 1e-12) << r.name;
    }
}

TEST(DnxPlane, BisectorAndSquarePoints)
{
    double xa, ya, xb, yb;
    // Gives the points of the perpendicular bisector at x1 and x2. The middle is (2, 1) and the
    // slope -2, so y is 1 + 4 = 5 at x = 0 and 1 - 4 = -3 at x = 4.
    ASSERT_TRUE(DNXUtil::rxy(0, 0, 4, 2, xa, ya, xb, yb));
    EXPECT_DOUBLE_EQ(xa, 0.0);
    EXPECT_DOUBLE_EQ(ya, 5.0);
    EXPECT_DOUBLE_EQ(xb, 4.0);
    EXPECT_DOUBLE_EQ(yb, -3.0);
    // The bisector of a level line is vertical and has no y for a given x, so the middle x comes
    // back with the y of either end: twice the same point.
    ASSERT_TRUE(DNXUtil::rxy(0, 0, 4, 0, xa, ya, xb, yb));
    EXPECT_DOUBLE_EQ(xa, 2.0);
    EXPECT_DOUBLE_EQ(xb, 2.0);
    EXPECT_DOUBLE_EQ(ya, 0.0);
    EXPECT_DOUBLE_EQ(yb, 0.0);
    EXPECT_FALSE(DNXUtil::rxy(1, 1, 1, 1, xa, ya, xb, yb));

    // The two points lie 2 to either side of (0, 5), square to the line. Heading north, the left
    // one is at x = -2.
    ASSERT_TRUE(DNXUtil::rxy2(0, 0, 0, 10, 0, 5, 2, xa, ya, xb, yb));
    EXPECT_DOUBLE_EQ(xa, -2.0);
    EXPECT_DOUBLE_EQ(ya, 5.0);
    EXPECT_DOUBLE_EQ(xb, 2.0);
    EXPECT_DOUBLE_EQ(yb, 5.0);
    // The sign of the distance does not swap the points: with -sqrt(2) the left one still comes
    // first.
    ASSERT_TRUE(DNXUtil::rxy2(0, 0, 10, 10, 5, 5, -std::sqrt(2.0), xa, ya, xb, yb));
    EXPECT_NEAR(xa, 4.0, 1e-12) << "left of the direction first";
    EXPECT_NEAR(ya, 6.0, 1e-12);
    EXPECT_NEAR(xb, 6.0, 1e-12);
    EXPECT_NEAR(yb, 4.0, 1e-12);
    EXPECT_FALSE(DNXUtil::rxy2(1, 1, 1, 1, 0, 0, 1, xa, ya, xb, yb));
}

// The two functions differ in more than the sign of the offset. GetDistP2L takes the line as
// unbounded and gives a negative station behind P1, while CalcStaLine answers only for a foot
// between the ends, both included.
TEST(DnxPlane, StationsAndOffsetsAlongALine)
{
    // P1 (0, 0) -> P2 (10, 0): right of travel is y < 0.
    struct Row {
        const char* name;
        double px, py;
        double p2lStation, p2lOffset; // GetDistP2L: offset positive to the left
        double staLine, staOffset;    // CalcStaLine: offset positive to the right
    } rows[] = {
        {"beside the middle on the right", 5, -2, 5, -2, 5, 2},
        {"beside the middle on the left", 5, 3, 5, 3, 5, -3},
        {"behind P1 on the right", -3, -1, -3, -1, kNo, 0},
        {"beyond P2 on the left", 12, 1, 12, 1, kNo, 0},
        {"square to P2", 10, -4, 10, -4, 10, 4},
        {"square to P1", 0, 4, 0, 4, 0, -4},
    };
    for (const Row& r : rows) {
        double station = 9, offset = 9;
        EXPECT_EQ(DNXUtil::GetDistP2L(0, 0, 10, 0, r.px, r.py, station, offset), 1) << r.name;
        EXPECT_NEAR(station, r.p2lStation, 1e-12) << r.name;
        EXPECT_NEAR(offset, r.p2lOffset, 1e-12) << r.name;
        double off = 99, fx = 99, fy = 99;
        const double sta = DNXUtil::CalcStaLine(0, 0, 10, 0, r.px, r.py, off, fx, fy);
        // Without a station there is no foot to compare, so the row ends after checking that the
        // outputs kept their 99.
        if (r.staLine == kNo) {
            EXPECT_EQ(sta, kNo) << r.name;
            EXPECT_EQ(off, 99.0) << r.name << ": outputs untouched";
            EXPECT_EQ(fx, 99.0) << r.name;
            continue;
        }
        EXPECT_NEAR(sta, r.staLine, 1e-12) << r.name;
        EXPECT_NEAR(off, r.staOffset, 1e-12) << r.name;
        // The line runs along the x axis from 0, so the x of the foot equals the station and its y
        // is 0.
        EXPECT_NEAR(fx, r.staLine, 1e-12) << r.name;
        EXPECT_NEAR(fy, 0.0, 1e-12) << r.name;
    }

    double station = 9, offset = 9;
    // GetDistP2L sets its outputs to 0 when it fails, unlike CalcStaLine; a caller that ignores
    // the result would read a point on P1.
    EXPECT_EQ(DNXUtil::GetDistP2L(2, 2, 2, 2, 5, 5, station, offset), 0);
    EXPECT_EQ(station, 0.0);
    EXPECT_EQ(offset, 0.0);
    EXPECT_EQ(DNXUtil::GetDistP2L(0, 0, 10, 0, kNaN, 1, station, offset), 0);
    EXPECT_EQ(station, 0.0);

    // On a vertical line the station is judged on y.
    EXPECT_EQ(DNXUtil::GetDistP2L(0, 10, 0, 0, 1, 12, station, offset), 1);
    // The line runs south from y = 10, so a point at y = 12 lies 2 behind its start.
    EXPECT_NEAR(station, -2.0, 1e-12);
    EXPECT_NEAR(offset, 1.0, 1e-12) << "east of a southward line is its left";

    double x = 7, y = 7;
    // The returned distance is signed, positive to the left of the direction. From (0, 10) the
    // foot on y = x is (5, 5), which is sqrt(50) away.
    EXPECT_NEAR(DNXUtil::GetPtOnLineFromPt(0, 0, 10, 10, 0, 10, x, y), std::sqrt(50.0), 1e-12);
    EXPECT_NEAR(x, 5.0, 1e-12);
    EXPECT_NEAR(y, 5.0, 1e-12);
    EXPECT_NEAR(DNXUtil::GetPtOnLineFromPt(0, 0, 10, 10, 10, 0, x, y), -std::sqrt(50.0), 1e-12);
    x = y = 7;
    // A line without length and a coordinate that is not a number both return kNo but treat the
    // outputs differently, so only the return value tells that there is no foot.
    EXPECT_EQ(DNXUtil::GetPtOnLineFromPt(3, 3, 3, 3, 0, 10, x, y), kNo);
    EXPECT_EQ(x, 7.0) << "degenerate line: outputs untouched";
    EXPECT_EQ(DNXUtil::GetPtOnLineFromPt(0, 0, 10, 10, kNaN, 10, x, y), kNo);
    EXPECT_EQ(x, 0.0) << "not comparable: outputs 0";
}

TEST(DnxPlane, ArcMembershipAndLineArcCrossings)
{
    // Quarter arc about the origin, radius 10, from (10, 0) counter-clockwise
    // to (0, 10).
    struct Member {
        // Only the direction from the centre counts, not the distance: (3, 0) is well within the
        // circle. The start radius belongs to the arc and the end radius does not, so arcs joined
        // end to end do not both claim the point between them.
        const char* name;
        // 1 runs counter-clockwise from start to end, -1 clockwise, so the same two end points
        // describe two arcs that complete each other.
        int d;
        double px, py;
        int expected;
    } members[] = {
        {"inside", 1, 7, 7, 1},
        {"on the start radius", 1, 3, 0, 1},
        {"on the end radius", 1, 0, 3, 0},
        {"outside", 1, -1, 5, 0},
        {"the long way round: inside", -1, -1, 5, 1},
        {"the long way round: outside", -1, 7, 7, 0},
    };
    for (const Member& m : members)
        EXPECT_EQ(DNXUtil::IsInArc(0, 0, 10, 0, 0, 10, m.d, m.px, m.py), m.expected) << m.name;

    struct Row {
        const char* name;
        double x1, y1, x2, y2;
        double sx, sy, ex, ey;
        int d;
        // The number of points found. -1 means that the line misses the circle altogether, 0 that
        // it meets the circle but not on both segment and arc. A tangent counts as 2 with the
        // point given twice, and equal start and end points stand for the full circle.
        int expected;
        // The order is not that of travel along the segment: from x = -20 to 20 the crossing at 10
        // comes before the one at -10.
        double x0, y0, x1r, y1r;
    } rows[] = {
        {"tangent to a full circle", -20, 10, 20, 10, 0, 10, 0, 10, 1, 2, 0, 10, 0, 10},
        {"across a full circle", -20, 0, 20, 0, 10, 0, 10, 0, 1, 2, 10, 0, -10, 0},
        {"line far from the circle", -20, 30, 20, 30, 10, 0, 0, 10, 1, -1, 0, 0, 0, 0},
        {"segment ends before the circle", -20, 0, -15, 0, 10, 0, 10, 0, 1, 0, 0, 0, 0, 0},
        {"at 45 degrees, through the corners of the square about the point", 0, 0, 20, 20, 10, 0, 0,
         10, 1, 1, std::sqrt(50.0), std::sqrt(50.0), 0, 0},
        {"vertical segment through the arc", 6, -20, 6, 20, 10, 0, 0, 10, 1, 1, 6, 8, 0, 0},
        {"segment of no length", 6, 8, 6, 8, 10, 0, 0, 10, 1, 0, 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        double xs[2] = {0, 0}, ys[2] = {0, 0};
        const int n = DNXUtil::InterLineArc(r.x1, r.y1, r.x2, r.y2, 0, 0, r.sx, r.sy, r.ex, r.ey,
                                            r.d, xs, ys);
        EXPECT_EQ(n, r.expected) << r.name;
        // Only as many entries as were counted are compared. For x = 6 the circle gives y = 8 and
        // y = -8, but only (6, 8) is on the quarter arc, so the second entry is not looked at.
        if (n >= 1) {
            EXPECT_NEAR(xs[0], r.x0, 1e-9) << r.name;
            EXPECT_NEAR(ys[0], r.y0, 1e-9) << r.name;
        }
        if (n == 2) {
            EXPECT_NEAR(xs[1], r.x1r, 1e-9) << r.name;
            EXPECT_NEAR(ys[1], r.y1r, 1e-9) << r.name;
        }
    }
}

TEST(DnxPlane, TangentsFromAPoint)
{
    double x1, y1, x2, y2;
    // From 10 away on a circle of radius 5 the tangent points have x = 25 / 10 = 2.5 and y =
    // +-4.33. The loop checks two properties that define them instead of these rounded numbers.
    ASSERT_EQ(DNXUtil::TanToCircle(0, 0, 5, 10, 0, x1, y1, x2, y2), 1);
    for (auto [x, y] : {std::pair{x1, y1}, std::pair{x2, y2}}) {
        EXPECT_NEAR(std::hypot(x, y), 5.0, 1e-12) << "on the circle";
        EXPECT_NEAR(x * (x - 10) + y * y, 0.0, 1e-12) << "square to the radius";
    }
    EXPECT_GT(y1 * y2, -1e300);
    EXPECT_NEAR(y1, -y2, 1e-12) << "one above, one below";
    EXPECT_EQ(DNXUtil::TanToCircle(0, 0, 5, 1, 1, x1, y1, x2, y2), 0) << "inside";
    EXPECT_EQ(DNXUtil::TanToCircle(0, 0, 0, 0, 0, x1, y1, x2, y2), 0) << "at the centre";
    // The radius counts by its size, so -5 is the same circle as 5. From a point on the circle
    // both tangent points fall together on the point itself.
    ASSERT_EQ(DNXUtil::TanToCircle(0, 0, -5, 3, 4, x1, y1, x2, y2), 1) << "on the circle";
    EXPECT_NEAR(x1, 3.0, 1e-12);
    EXPECT_NEAR(y1, 4.0, 1e-12);
    EXPECT_NEAR(x2, 3.0, 1e-12);
    EXPECT_NEAR(y2, 4.0, 1e-12);

    // Only the tangent point on the arc: the quarter from (5, 0) to (0, 5).
    double xs[2], ys[2];
    // Of the two points (2.5, +-4.33) only the upper one is on this quarter, and it is stored in
    // the first entry.
    ASSERT_EQ(DNXUtil::TanToArc(10, 0, 0, 0, 5, 0, 0, 5, 1, xs, ys), 1);
    EXPECT_GT(ys[0], 0.0);
    EXPECT_EQ(DNXUtil::TanToArc(10, 0, 0, 0, 5, 0, 0, 5, 1, xs, ys), 1);
    EXPECT_EQ(DNXUtil::TanToArc(10, 0, 0, 0, 5, 0, 5, 0, 1, xs, ys), 2) << "full circle";
    // The tangent points are now at x = -2.5, while the arc runs clockwise from the top to the
    // bottom through the right half.
    EXPECT_EQ(DNXUtil::TanToArc(-10, 0, 0, 0, 0, 5, 0, -5, -1, xs, ys), 0) << "none on the arc";
    EXPECT_EQ(DNXUtil::TanToArc(1, 0, 0, 0, 5, 0, 0, 5, 1, xs, ys), 0) << "inside";
}

// A point on a circle is its own tangent point, also on large circles and at
// survey coordinates, where the discriminant is a difference of terms of
// the order of r^6.
TEST(DnxPlane, TangentFromAPointOnALargeCircle)
{
    // The seed is fixed, so a failing angle comes up again when the test is repeated.
    std::mt19937 gen(32);
    std::uniform_real_distribution<double> angle(0.0, 2.0 * kPi);
    for (double r : {1.0, 100.0, 1000.0, 25000.0}) {
        // The second centre has the size of survey coordinates, where few digits are left for the
        // distance between point and centre.
        for (double cx : {0.0, 452317.25}) {
            for (int k = 0; k < 200; ++k) {
                const double a = angle(gen);
                const double px = cx + r * std::cos(a), py = 201944.5 + r * std::sin(a);
                double x1, y1, x2, y2;
                const int got = DNXUtil::TanToCircle(cx, 201944.5, r, px, py, x1, y1, x2, y2);
                if (got == 0)
                    continue; // rounded to just inside the circle
                // Square roots of a value rounded below zero would give NaN here; the test stops
                // at the first one and names the radius and the angle.
                ASSERT_TRUE(std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) &&
                            std::isfinite(y2))
                    << "r " << r << " angle " << a;
                // A point on a circle is an ill-conditioned case: rounding of its
                // coordinates moves the tangent points by about sqrt(r * ulp).
                const double tol = 1e-4 * std::sqrt(std::max(1.0, r));
                // Both tangent points have to fall on the point itself. The tolerance grows with
                // the root of the radius, from 1e-4 at radius 1 to about 0.016 at 25000.
                EXPECT_NEAR(x1, px, tol) << "r " << r << " angle " << a;
                EXPECT_NEAR(y1, py, tol) << "r " << r << " angle " << a;
                EXPECT_NEAR(x2, px, tol) << "r " << r << " angle " << a;
                EXPECT_NEAR(y2, py, tol) << "r " << r << " angle " << a;
            }
        }
    }
}

TEST(DnxPlane, StationAlongAnArc)
{
    // Clockwise (R > 0) quarter from (0, 10) to (10, 0) about the origin.
    double off = 99, x = 99, y = 99;
    // The point (q, q) lies 8 from the centre at 45 degrees, so the station is an eighth of a
    // turn, 10 x pi / 4 = 7.85, and the offset 10 - 8 = 2.
    const double q = 4.0 * std::sqrt(2.0);
    EXPECT_NEAR(DNXUtil::CalcStaArc(0, 0, 10, 0, 10, 10, 0, q, q, off, x, y), 10 * kPi / 4, 1e-12);
    EXPECT_NEAR(off, 2.0, 1e-12) << "inside a clockwise arc is right of travel";
    EXPECT_NEAR(x, 10 / std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(y, 10 / std::sqrt(2.0), 1e-12);

    // The same quarter run counter-clockwise from (10, 0) to (0, 10).
    EXPECT_NEAR(DNXUtil::CalcStaArc(0, 0, -10, 10, 0, 0, 10, q, q, off, x, y), 10 * kPi / 4, 1e-12);
    EXPECT_NEAR(off, -2.0, 1e-12) << "inside a counter-clockwise arc is left of travel";

    off = x = y = 99;
    // Beyond the ends of the arc there is no station, and as with CalcStaLine the outputs are not
    // written.
    EXPECT_EQ(DNXUtil::CalcStaArc(0, 0, 10, 0, 10, 10, 0, -3, 3, off, x, y), kNo) << "outside";
    EXPECT_EQ(off, 99.0);
    EXPECT_EQ(x, 99.0);

    EXPECT_NEAR(DNXUtil::CalcStaArc(0, 0, 10, 0, 10, 10, 0, 0, 12, off, x, y), 0.0, 1e-12)
        << "on the start radius: the start, not a full turn";
    EXPECT_NEAR(off, -2.0, 1e-12);
    EXPECT_NEAR(DNXUtil::CalcStaArc(0, 0, 10, 0, 10, 10, 0, 12, 0, off, x, y), 10 * kPi / 2, 1e-12)
        << "on the end radius";
    EXPECT_EQ(DNXUtil::CalcStaArc(0, 0, 10, 0, 10, 10, 0, 0, -5, off, x, y), kNo)
        << "half a turn on, beyond a quarter arc";
    // Half circles, E straight across from S: the side the arc turns to.
    EXPECT_NEAR(DNXUtil::CalcStaArc(0, 0, 10, 0, 10, 0, -10, 5, 0, off, x, y), 10 * kPi / 2, 1e-12)
        << "clockwise half circle";
    // The offset is the radius less the distance from the centre, 10 - 5.
    EXPECT_NEAR(off, 5.0, 1e-12);
    EXPECT_EQ(DNXUtil::CalcStaArc(0, 0, 10, 0, 10, 0, -10, -5, 1, off, x, y), kNo)
        << "beside a clockwise half circle, on its open side";
    // The point lies atan(1 / 5) short of due west, so the arc from north has turned by pi / 2 -
    // atan(0.2), about 1.373, and the station is 13.73.
    EXPECT_NEAR(DNXUtil::CalcStaArc(0, 0, -10, 0, 10, 0, -10, -5, 1, off, x, y),
                10 * (kPi / 2 - std::atan(0.2)), 1e-12)
        << "counter-clockwise half circle";
    EXPECT_NEAR(DNXUtil::CalcStaArc(0, 0, -10, 0, 10, 0, -10, 0, -3, off, x, y), 10 * kPi, 1e-12)
        << "on the end radius of a half circle";
    // Three quarters clockwise from (0, 10) to (-10, 0).
    EXPECT_NEAR(DNXUtil::CalcStaArc(0, 0, 10, 0, 10, -10, 0, 0, -7, off, x, y), 10 * kPi, 1e-12);
    EXPECT_EQ(DNXUtil::CalcStaArc(0, 0, 10, 0, 10, -10, 0, -5, 5, off, x, y), kNo);
    // Equal start and end points mean a full turn and not an arc of no length.
    EXPECT_NEAR(DNXUtil::CalcStaArc(0, 0, 10, 0, 10, 0, 10, 0, -5, off, x, y), 10 * kPi, 1e-12)
        << "half a turn on a full circle";
    EXPECT_NEAR(DNXUtil::CalcStaArc(0, 0, 10, 0, 10, 0, 10, -10, 0, off, x, y), 10 * 3 * kPi / 2,
                1e-12)
        << "three quarters round a clockwise full circle";
}

// A point put on the start or end radius of an arc (a cross section at the
// start or end of a curve) is square to that end up to the rounding of its
// coordinates: it has the end's station whichever side of the radius the
// rounding puts it, on arcs of every radius, either turn and any span.
TEST(DnxPlane, PointsOnTheEndRadiiOfAnArcHaveTheEndsStations)
{
    const double radii[] = {0.75, 10, 40, 50, 137.5, 2500};
    const double spans[] = {0.3, kPi / 2, 2.2, 3.9, 5.8}; // radians swept
    const double centres[][2] = {{0, 0}, {201345.678, 453210.987}};
    const double startAzimuths[] = {0.4, 2.9, 5.1};
    // One point inside the arc, one on it and one outside, so that both signs of the offset and
    // the zero occur.
    const double fractions[] = {0.6, 1.0, 1.3}; // distance from the centre, of |R|
    for (const auto& c : centres)
        for (double r : radii)
            for (double turn : {1.0, -1.0}) // R > 0 clockwise
                for (double span : spans)
                    for (double a0 : startAzimuths)
                        for (double f : fractions)
                            for (bool atEnd : {false, true}) {
                                const double R = turn * r;
                                // Azimuths grow clockwise.
                                const double a1 = a0 + turn * span;
                                // The angles are azimuths from north, so x takes the sine and y
                                // the cosine.
                                const double sx = c[0] + r * std::sin(a0),
                                             sy = c[1] + r * std::cos(a0);
                                const double ex = c[0] + r * std::sin(a1),
                                             ey = c[1] + r * std::cos(a1);
                                const double a = atEnd ? a1 : a0;
                                const double px = c[0] + f * r * std::sin(a),
                                             py = c[1] + f * r * std::cos(a);
                                double off = 99, x = 99, y = 99;
                                const double sta = DNXUtil::CalcStaArc(c[0], c[1], R, sx, sy, ex,
                                                                       ey, px, py, off, x, y);
                                // At the start the station must be 0 and not a full turn; at the
                                // end it is the whole length, for a span of 2.2 at radius 10 it is
                                // 22.
                                const double expected = atEnd ? span * r : 0.0;
                                const double tol = 1e-9 * std::max(1.0, r);
                                // A missing station is reported by itself and the sweep goes on;
                                // comparing kNo and the unwritten 99s would only add four more
                                // failures for the same case.
                                if (sta == kNo) {
                                    ADD_FAILURE() << "no station: R " << R << " span " << span
                                                  << " start azimuth " << a0 << " at "
                                                  << (atEnd ? "end" : "start") << ", " << f;
                                    continue;
                                }
                                EXPECT_NEAR(sta, expected, tol) << "R " << R << " span " << span;
                                // For radius 10 at 0.6 of it the offset is 4 on a clockwise arc
                                // and -4 on the other turn; outside the arc both signs change
                                // over.
                                EXPECT_NEAR(off, turn * (1.0 - f) * r, tol) << "R " << R;
                                // The foot is on the arc itself, so it does not depend on how far
                                // out the point was put.
                                EXPECT_NEAR(x, c[0] + r * std::sin(a), tol) << "R " << R;
                                EXPECT_NEAR(y, c[1] + r * std::cos(a), tol) << "R " << R;
                            }
}

TEST(DnxPlane, AreaAndSpaceAngle)
{
    const double xs3[] = {1, 3, 1}, ys3[] = {1, 1, 3};
    // Half the sum of x1 y2 - x2 y1 over the given edges: (-2 + 8) / 2 = 3. The closing edge would
    // add -2 and give the true area of 2, so a caller has to repeat the first point at the end.
    EXPECT_DOUBLE_EQ(DNXUtil::area(xs3, ys3, 3), 3.0) << "open: the closing edge is left out";
    const double xs4[] = {1, 3, 1, 1}, ys4[] = {1, 1, 3, 1};
    EXPECT_DOUBLE_EQ(DNXUtil::area(xs4, ys4, 4), 2.0);
    EXPECT_DOUBLE_EQ(DNXUtil::area(xs4, ys4, 1), 0.0);

    EXPECT_EQ(DNXUtil::Angle3D(1, 1, 1, 1, 1, 1, 5, 0, 0), 0.0) << "zero-length leg";
    // The corner is the second of the three points, here the origin; the legs point in opposite
    // directions and enclose pi.
    EXPECT_DOUBLE_EQ(DNXUtil::Angle3D(-1, -2, -3, 0, 0, 0, 2, 4, 6), kPi);
    EXPECT_NEAR(DNXUtil::Angle3D(1, 0, 0, 0, 0, 0, 0, 0, 7), kPi / 2, 1e-15);

    // Parallel legs whose cosine rounds past 1 meet at exactly 0 (and
    // opposite ones whose cosine rounds below -1 at exactly pi), not at the
    // angle of a reciprocal cosine.
    std::mt19937 gen(7);
    // The factor is positive throughout, so the scaled vector keeps its direction and the true
    // angle is 0, or pi once it is negated.
    std::uniform_real_distribution<double> coord(-1000.0, 1000.0), scale(0.001, 1000.0);
    int pastOne = 0;
    for (int k = 0; k < 5000; ++k) {
        const double ux = coord(gen), uy = coord(gen), uz = coord(gen), s = scale(gen);
        const double wx = s * ux, wy = s * uy, wz = s * uz;
        // Works out the cosine here as well, to find the samples in which rounding carries it past
        // 1, where an arc cosine has no value.
        const double c = (ux * wx + uy * wy + uz * wz) / (std::sqrt(ux * ux + uy * uy + uz * uz) *
                                                          std::sqrt(wx * wx + wy * wy + wz * wz));
        const double same = DNXUtil::Angle3D(ux, uy, uz, 0, 0, 0, wx, wy, wz);
        const double opposite = DNXUtil::Angle3D(ux, uy, uz, 0, 0, 0, -wx, -wy, -wz);
        // Near 1 the arc cosine magnifies rounding: a cosine short by 1e-16 already gives an angle
        // of about 1.5e-8, so 1e-7 is the closest that can be asked in general.
        ASSERT_LE(same, 1e-7);
        ASSERT_GE(opposite, kPi - 1e-7);
        if (c > 1.0) {
            ++pastOne;
            ASSERT_EQ(same, 0.0) << ux << " " << uy << " " << uz << " x " << s;
            ASSERT_EQ(opposite, kPi) << ux << " " << uy << " " << uz << " x " << s;
        }
    }
    // Makes sure that the exact comparisons in the branch above were reached; without such a
    // sample the test would pass and prove nothing about them.
    EXPECT_GT(pastOne, 0) << "the sample holds cosines that round past 1";
}

} // namespace
