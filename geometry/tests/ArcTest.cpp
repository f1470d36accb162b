// ArcTest.cpp - circle centres, arc membership, segment-arc and arc-arc
// intersections, tangents and the arc leaving a point in a direction.
#include "TrigoArc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Angles are in radians here except the start and end angles of CalcArcLTo1P, which are in
// degrees.
constexpr double kPi = 3.141592653589793;
// Half the chord that a line at distance 1/2 from the centre cuts from the unit circle: sqrt(1 -
// 0.25). It is const rather than constexpr because std::sqrt is not portably a constant
// expression.
const double kSqrt3Half = std::sqrt(3.0) / 2.0;

struct Pt {
    double x, y;
};

// The points a function wrote to its two output arrays.
std::vector<Pt> written(int count, const double xs[2], const double ys[2])
{
    std::vector<Pt> points;
    // A count of zero or less gives an empty list. A count above 2 would read past the arrays.
    for (int i = 0; i < count; ++i)
        points.push_back({xs[i], ys[i]});
    return points;
}

void expectPoints(const std::vector<Pt>& actual, const std::vector<Pt>& expected, double tolerance)
{
    // The sizes must agree before the loop indexes both lists. A failed ASSERT leaves only this
    // helper, so the calling test goes on with its next row.
    ASSERT_EQ(actual.size(), expected.size());
    // Points are compared slot by slot, so the order in which a function writes its results is
    // checked as well as their values.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "slot " << i);
        EXPECT_NEAR(actual[i].x, expected[i].x, tolerance);
        EXPECT_NEAR(actual[i].y, expected[i].y, tolerance);
    }
}

// Centre, start and end, then the turning direction: 1 runs counter-clockwise from start to end,
// -1 clockwise.
struct ArcArgs {
    double cx, cy, sx, sy, ex, ey;
    int direction;
};

// Equal start and end stand for the whole circle, not for an arc of no length.
const ArcArgs kUnitCircle{0, 0, 1, 0, 1, 0, 1};
const ArcArgs kQuarterCcw{0, 0, 1, 0, 0, 1, 1};

} // namespace

TEST(CircleCentre, FromTwoPointsAndARadius)
{
    // The chord is (0,0) to (2,0). With radius sqrt(2) the centre lies sqrt(2 - 1) = 1 off its
    // midpoint, at (1,-1) or (1,1). A set side and a negative radius each switch sides, so both
    // together cancel out.
    const struct {
        const char* name;
        double radius;
        int side;
        int expected;
        double cx, cy;
    } cases[] = {
        {"right of the chord", std::sqrt(2.0), 0, 1, 1, -1},
        {"left with side set", std::sqrt(2.0), 1, 1, 1, 1},
        {"left with negative radius", -std::sqrt(2.0), 0, 1, 1, 1},
        {"right again with both", -std::sqrt(2.0), 1, 1, 1, -1},
        {"chord longer than the diameter", 0.5, 0, -1, -99, -99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Values no row computes: the row that fails expects them back, which proves the outputs
        // are left untouched on failure.
        double cx = -99, cy = -99;
        ASSERT_EQ(GetCenter2PtR(0, 0, 2, 0, c.radius, cx, cy, c.side), c.expected);
        EXPECT_NEAR(cx, c.cx, 1e-12);
        EXPECT_NEAR(cy, c.cy, 1e-12);
    }
}

TEST(CircleCentre, ThroughThreePoints)
{
    const struct {
        const char* name;
        double x1, y1, x2, y2, x3, y3;
        int expected;
        double radius, cx, cy;
    } cases[] = {
        {"unit circle", 1, 0, 0, 1, -1, 0, 1, 1, 0, 0},
        {"survey-sized circle", 200150.0, 450000.0, 200100.0, 450050.0, 200050.0, 450000.0, 1, 50,
         200100.0, 450000.0},
        {"collinear points", 0, 0, 1, 1, 2, 2, 0, -99, -99, -99},
        {"repeated point", 3, 4, 3, 4, 5, 6, 0, -99, -99, -99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double radius = -99, cx = -99, cy = -99;
        ASSERT_EQ(GetRCenter3Pts(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, radius, cx, cy), c.expected);
        // Doubles near 450000 are about 6e-11 apart, so 1e-8 leaves the survey-sized row room for
        // accumulated rounding.
        EXPECT_NEAR(radius, c.radius, 1e-8);
        EXPECT_NEAR(cx, c.cx, 1e-8);
        EXPECT_NEAR(cy, c.cy, 1e-8);
    }
}

TEST(ArcMembership, ByDirectionFromTheCentre)
{
    // The arc is half open: the start direction belongs to it, the end direction does not, so two
    // arcs joined end to start never both claim the joint. Only the direction from the centre
    // counts, which is why (0,5) is judged as the end point (0,1) would be.
    const struct {
        const char* name;
        ArcArgs arc;
        double px, py;
        int expected;
    } cases[] = {
        {"ccw quarter, middle", kQuarterCcw, 1, 1, 1},
        {"ccw quarter, start direction", kQuarterCcw, 1, 0, 1},
        {"ccw quarter, end direction", kQuarterCcw, 0, 5, 0},
        {"ccw quarter, below", kQuarterCcw, 1, -1, 0},
        {"cw three quarters, west", {0, 0, 1, 0, 0, 1, -1}, -1, 0, 1},
        {"cw three quarters, south-east", {0, 0, 1, 0, 0, 1, -1}, 1, -1, 1},
        {"cw three quarters, north-east", {0, 0, 1, 0, 0, 1, -1}, 1, 1, 0},
        {"distance does not matter", kQuarterCcw, 100, 100, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ArcArgs& a = c.arc;
        EXPECT_EQ(IsInArc(a.cx, a.cy, a.sx, a.sy, a.ex, a.ey, a.direction, c.px, c.py), c.expected);
    }
}

TEST(SegmentArcIntersection, PointsOnBothSegmentAndArc)
{
    // Where two points are expected, slot 0 holds the one with the larger x, or the larger y on
    // the vertical and almost vertical segments, although these segments start at the smaller end.
    // Points off the segment or the arc are dropped and the rest move down to slot 0.
    const struct {
        const char* name;
        double x1, y1, x2, y2;
        ArcArgs arc;
        std::vector<Pt> expected;
    } cases[] = {
        {"chord of the full circle",
         -2,
         0.5,
         2,
         0.5,
         kUnitCircle,
         {{kSqrt3Half, 0.5}, {-kSqrt3Half, 0.5}}},
        {"half the segment", -2, 0.5, 0, 0.5, kUnitCircle, {{-kSqrt3Half, 0.5}}},
        {"quarter arc keeps its point", -2, 0.5, 2, 0.5, kQuarterCcw, {{kSqrt3Half, 0.5}}},
        {"tangent counts once", -2, 1, 2, 1, kUnitCircle, {{0, 1}}},
        {"misses", -2, 2, 2, 2, kUnitCircle, {}},
        // A slope from x fails for these; they are solved along y.
        {"vertical segment", 0.5, -2, 0.5, 2, kUnitCircle, {{0.5, kSqrt3Half}, {0.5, -kSqrt3Half}}},
        {"vertical tangent", -1, -3, -1, 3, kUnitCircle, {{-1, 0}}},
        {"vertical segment and quarter arc", 0.5, -2, 0.5, 2, kQuarterCcw, {{0.5, kSqrt3Half}}},
        {"almost vertical segment",
         0.5,
         -2,
         0.5 + 1e-13,
         2,
         kUnitCircle,
         {{0.5, kSqrt3Half}, {0.5, -kSqrt3Half}}},
        {"segment of no length", 0.5, 0.5, 0.5, 0.5, kUnitCircle, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ArcArgs& a = c.arc;
        // If the function counts a slot it did not write, -99 reaches the comparison and fails it.
        double xs[2] = {-99, -99}, ys[2] = {-99, -99};
        const int n = LineArcIntersect(c.x1, c.y1, c.x2, c.y2, a.cx, a.cy, a.sx, a.sy, a.ex, a.ey,
                                       a.direction, xs, ys);
        expectPoints(written(n, xs, ys), c.expected, 1e-9);
    }
}

TEST(SegmentArcIntersection, SurveySizedCoordinatesKeepTheirMillimetres)
{
    // A nearly vertical polyline segment, as digitising leaves them, across
    // a circle of radius 25 m centred 300 km from the origin.
    const double cx = 312345.678, cy = 543210.987;
    double xs[2], ys[2];
    // At this size neighbouring doubles are about 5.8e-11 apart, so adding 3e-11 moves x by a
    // single step. The slope is then about 1.4e12 and a line written y = m x + b would have b near
    // 4e17, where doubles are 64 apart; the ordinates would be lost entirely.
    const int n = LineArcIntersect(cx + 7.0, cy - 40.0, cx + 7.0 + 3e-11, cy + 40.0, cx, cy,
                                   cx + 25.0, cy, cx + 25.0, cy, 1, xs, ys);
    // The arrays start uninitialised, so the checks below may only run when both slots were
    // written.
    ASSERT_EQ(n, 2);
    // The half chord is sqrt(625 - 49) = 24.
    const double h = std::sqrt(25.0 * 25.0 - 7.0 * 7.0);
    EXPECT_NEAR(xs[0], cx + 7.0, 1e-6);
    EXPECT_NEAR(ys[0], cy + h, 1e-6);
    EXPECT_NEAR(xs[1], cx + 7.0, 1e-6);
    EXPECT_NEAR(ys[1], cy - h, 1e-6);
}

TEST(ArcArcIntersection, CirclesAndArcs)
{
    // The number of points follows from the centre distance d and the radii: d = 5 exceeds 1 + 1,
    // so the circles are apart; d = 0.5 is less than 3 - 1, so one lies inside the other. Outer
    // contact reports one point, while inner contact reports the same point twice, so callers
    // cannot take a count of 2 as two distinct crossings.
    const struct {
        const char* name;
        ArcArgs arc1, arc2;
        std::vector<Pt> expected;
    } cases[] = {
        {"outer contact", kUnitCircle, {2, 0, 3, 0, 3, 0, 1}, {{1, 0}}},
        {"two crossings",
         kUnitCircle,
         {1, 0, 2, 0, 2, 0, 1},
         {{0.5, -kSqrt3Half}, {0.5, kSqrt3Half}}},
        {"one inside the other", kUnitCircle, {0.5, 0, 3.5, 0, 3.5, 0, 1}, {}},
        {"apart", kUnitCircle, {5, 0, 6, 0, 6, 0, 1}, {}},
        {"inner contact gives two equal points",
         kUnitCircle,
         {0.5, 0, 1, 0, 1, 0, 1},
         {{1, 0}, {1, 0}}},
        {"arc keeps the upper crossing in slot 0",
         kQuarterCcw,
         {1, 0, 2, 0, 2, 0, 1},
         {{0.5, kSqrt3Half}}},
        // Same centre, same radius: no single crossing points (the division
        // by the centre distance gave points that were not numbers).
        {"same circle", kUnitCircle, {0, 0, 0, 1, 0, 1, 1}, {}},
        {"concentric", kUnitCircle, {0, 0, 2, 0, 2, 0, 1}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ArcArgs &a = c.arc1, &b = c.arc2;
        double xs[2] = {-99, -99}, ys[2] = {-99, -99};
        const int n = ArcArcIntersect(a.cx, a.cy, a.sx, a.sy, a.ex, a.ey, a.direction, b.cx, b.cy,
                                      b.sx, b.sy, b.ex, b.ey, b.direction, xs, ys);
        // Near contact the half chord is the square root of a difference close to 0, which turns a
        // rounding error of 1e-16 into 1e-8; hence a wider tolerance than for segments.
        expectPoints(written(n, xs, ys), c.expected, 1e-7);
    }
}

TEST(Tangents, FromAnOutsidePoint)
{
    // Runs counter-clockwise from south to north. Its end direction is north, so the touching
    // point (0,1) is left out and only (0.8,-0.6) remains.
    const ArcArgs eastHalf{0, 0, 0, -1, 0, 1, 1};
    // On the unit circle a touching point T satisfies T·P = 1: for P = (2,1), 2 * 0.8 - 0.6 = 1
    // and 2 * 0 + 1 = 1. The slot order depends on P's height: level with the centre or above, the
    // clockwise point comes first; below it, the counter-clockwise one. A point on the circle
    // gives itself twice.
    const struct {
        const char* name;
        double px, py;
        ArcArgs arc;
        std::vector<Pt> expected;
    } cases[] = {
        {"two touching points", 2, 1, kUnitCircle, {{0.8, -0.6}, {0, 1}}},
        {"inside the circle", 0, 0.5, kUnitCircle, {}},
        {"on the circle", 0, 1, kUnitCircle, {{0, 1}, {0, 1}}},
        // Level with the centre used to divide by zero.
        {"level with the centre", 2, 0, kUnitCircle, {{0.5, -kSqrt3Half}, {0.5, kSqrt3Half}}},
        {"below the centre", 2, -1, kUnitCircle, {{0.8, 0.6}, {0, -1}}},
        {"only one on the arc", 2, 1, eastHalf, {{0.8, -0.6}}},
        {"survey-sized",
         200002.0,
         450001.0,
         {200000.0, 450000.0, 200001.0, 450000.0, 200001.0, 450000.0, 1},
         {{200000.8, 449999.4}, {200000.0, 450001.0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ArcArgs& a = c.arc;
        double xs[2] = {-99, -99}, ys[2] = {-99, -99};
        const int n =
            TangentToArc(c.px, c.py, a.cx, a.cy, a.sx, a.sy, a.ex, a.ey, a.direction, xs, ys);
        expectPoints(written(n, xs, ys), c.expected, 1e-9);
    }
}

TEST(Tangents, DirectionAtAPointOfTheCircle)
{
    // A tangent line has two azimuths half a turn apart, and the table fixes which one is
    // returned. North and south of the centre both expect pi/2, east, so the result does not
    // follow the turning direction of the arc. At the centre there is no tangent and the azimuth
    // stays unwritten.
    const struct {
        const char* name;
        double px, py;
        int expected;
        double azimuth;
    } cases[] = {
        {"north-east of the centre", 0.6, 0.8, 1, 2 * kPi - std::atan(0.8 / 0.6)},
        {"east of the centre", 1, 0, 1, 0.0},
        // Used to aim at P itself and answer north.
        {"north of the centre", 0, 1, 1, kPi / 2},
        {"south of the centre", 0, -1, 1, kPi / 2},
        {"the centre", 0, 0, 0, -99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double azimuth = -99;
        ASSERT_EQ(TangentOnArc(c.px, c.py, 0, 0, 1, 0, 0, 1, 1, azimuth), c.expected);
        EXPECT_NEAR(azimuth, c.azimuth, 1e-12);
    }
    double azimuth;
    TangentOnArc(0.6, 0.8, 0, 0, 1, 0, 0, 1, 1, azimuth);
    EXPECT_NEAR(azimuth, 5.3559, 1e-4) << "306.87 degrees";
}

TEST(ArcFromATangent, CircleThroughASecondPoint)
{
    // The centre lies square to the tangent at P1, at a radius of the squared chord over twice
    // P2's offset from the tangent: for (2,2) heading north, 8 / (2 * 2) = 2. The angles are
    // counter-clockwise from east and always run counter-clockwise from start to end, so a right
    // turn starts at P2 (90) and ends at P1 (180), while a left turn starts at P1.
    const struct {
        const char* name;
        double x1, y1, azimuth, x2, y2;
        int expected;
        double cx, cy, radius, start, end;
    } cases[] = {
        {"north, turning right", 0, 0, 0.0, 2, 2, 1, 2, 0, 2, 90, 180},
        {"north, turning left", 0, 0, 0.0, -2, 2, 1, -2, 0, 2, 0, 90},
        // The slope forms divided by zero for these.
        {"vertical chord", 0, 0, kPi / 2, 0, 2, 1, 0, 1, 1, 270, 90},
        {"horizontal chord", 0, 0, 0.0, 4, 0, 1, 2, 0, 2, 0, 180},
        // More than a half circle: the arc leaves P1 northwards and ends
        // south-east of the centre.
        {"three quarters", 0, 0, 0.0, 2, -2, 1, 2, 0, 2, 270, 180},
        {"second point on the tangent", 0, 0, 0.0, 0, 5, 0, -99, -99, -99, -99, -99},
        {"same point", 3, 3, 1.0, 3, 3, 0, -99, -99, -99, -99, -99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With P2 on the tangent the offset is 0 and no finite radius exists; such rows return 0
        // and expect all five outputs unchanged.
        double cx = -99, cy = -99, radius = -99, start = -99, end = -99;
        ASSERT_EQ(CalcArcLTo1P(c.x1, c.y1, c.azimuth, c.x2, c.y2, cx, cy, radius, start, end),
                  c.expected);
        EXPECT_NEAR(cx, c.cx, 1e-9);
        EXPECT_NEAR(cy, c.cy, 1e-9);
        EXPECT_NEAR(radius, c.radius, 1e-9);
        EXPECT_NEAR(start, c.start, 1e-9);
        EXPECT_NEAR(end, c.end, 1e-9);
    }
}
