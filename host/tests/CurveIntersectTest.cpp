// CurveIntersectTest.cpp - plan intersections of the curve kernel.
#include "CurveTestSupport.h"

#include <cmath>

using namespace curvetest;

namespace {

// Runs the kernel's intersect on pairs of curves with known answers and checks the points, their
// order and the parameters reported for them. Most pairs sit in one table, written near the
// origin; check moves both curves and the expected points by one shift, so the same table serves
// at the origin and at survey coordinates. The remaining tests build their own curves for what the
// table leaves out: very flat and nearly full-circle bulges, near tangency, heights, a curve
// against itself, and empty or degenerate input.
struct IntersectCase {
    const char* name;
    // The order matters: kFirst and kSecond extend a and b respectively, and results are sorted
    // along a.
    Curve a, b;
    Extend extend;
    std::vector<ZcGePoint3d> points; // in order along the first curve
};

// Here tol only bounds the comparison with the expected points; intersect itself runs at a fixed
// 1e-9. A failed ASSERT returns from this helper alone, so the calling loop still goes on to the
// next case, and the case name in each message tells which one failed.
void check(const IntersectCase& c, const ZcGeVector3d& shift, double tol)
{
    Curve a = shifted(c.a, shift), b = shifted(c.b, shift);
    std::vector<Intersection> xs;
    ASSERT_EQ(intersect(a, b, c.extend, xs, ZcGeTol(1e-9, 1e-9)), Status::kOk) << c.name;
    // Must stay fatal and ahead of the loop, which indexes c.points with the indices of xs.
    ASSERT_EQ(xs.size(), c.points.size()) << c.name << ": " << describe(xs);
    for (std::size_t i = 0; i < xs.size(); ++i) {
        ZcGePoint3d want = c.points[i] + shift;
        // The expected z is copied into the result before comparing, so the table checks plan
        // position only. Heights have their own test further down.
        EXPECT_TRUE(near(ZcGePoint3d(xs[i].point.x, xs[i].point.y, want.z), want, tol))
            << c.name << " #" << i;
        // The parameters name the same point on both curves (on the
        // extension where one is extended).
        ZcGePoint3d pa, pb;
        // With an extension the hit can lie outside the curve's own range, as in "first extended",
        // where a line ending at x = 1 is met at x = 3. The parameters are therefore evaluated
        // only when neither curve is extended.
        if (c.extend == Extend::kNeither) {
            ASSERT_EQ(pointAtParam(a, xs[i].paramA, pa), Status::kOk) << c.name;
            ASSERT_EQ(pointAtParam(b, xs[i].paramB, pb), Status::kOk) << c.name;
            EXPECT_TRUE(near(ZcGePoint3d(pa.x, pa.y, 0), ZcGePoint3d(want.x, want.y, 0), tol))
                << c.name;
            EXPECT_TRUE(near(ZcGePoint3d(pb.x, pb.y, 0), ZcGePoint3d(want.x, want.y, 0), tol))
                << c.name;
        }
        // Equal neighbours are allowed, because the first curve may meet the second at one
        // parameter more than once.
        if (i > 0) {
            EXPECT_LE(xs[i - 1].paramA, xs[i].paramA) << c.name;
        }
    }
}

std::vector<IntersectCase> cases()
{
    // Two circles of radius 2 with centres 2 apart meet at x = 1, y = ±sqrt(4 - 1). The semicircle
    // case uses half of it: radius 1 cut 0.5 below the centre gives a half chord of sqrt(1 - 0.25)
    // = s3 / 2.
    const double s3 = std::sqrt(3.0);
    // Solves x²/4 + y² = 1 together with x² + y² = 1.5². Subtracting leaves 0.75 x² = 1.25, so x²
    // = 5/3 and y² = 9/4 - 5/3 = 7/12.
    const double ex = std::sqrt(5.0 / 3.0), ey = std::sqrt(7.0 / 12.0);
    // The sides are 4 long. Parameters run from (0, 0) through (4, 0), so that start vertex fixes
    // the expected order, and the corner where the ring closes must be reported once, not at both
    // its first and last parameter.
    Curve unitSquare = poly({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, true);
    // Rules the expected points encode: a tangency or a shared vertex counts once; a partial
    // overlap gives the two ends of the shared stretch, so x from 0 to 10 against 12 to 4 yields 4
    // and 10; full circles that coincide give nothing. A positive bulge bows to the right of its
    // chord, so (2, 0) to (2, 2) with bulge 1 reaches (3, 1), while -1 from (-1, 0) to (1, 0)
    // passes over (0, 1).
    return {
        {"crossing lines",
         Curve::line(P(0, 0), P(4, 4)),
         Curve::line(P(0, 4), P(4, 0)),
         Extend::kNeither,
         {P(2, 2)}},
        {"vertical and horizontal",
         Curve::line(P(3, -5), P(3, 5)),
         Curve::line(P(-5, 1), P(5, 1)),
         Extend::kNeither,
         {P(3, 1)}},
        {"touch at an end",
         Curve::line(P(0, 0), P(2, 0)),
         Curve::line(P(1, 0), P(1, 5)),
         Extend::kNeither,
         {P(1, 0)}},
        {"parallel lines",
         Curve::line(P(0, 0), P(2, 0)),
         Curve::line(P(0, 1), P(2, 1)),
         Extend::kNeither,
         {}},
        {"collinear overlap: both ends",
         Curve::line(P(0, 0), P(10, 0)),
         Curve::line(P(12, 0), P(4, 0)),
         Extend::kNeither,
         {P(4, 0), P(10, 0)}},
        {"collinear, end to end",
         Curve::line(P(0, 0), P(10, 0)),
         Curve::line(P(10, 0), P(14, 0)),
         Extend::kNeither,
         {P(10, 0)}},
        {"collinear, apart",
         Curve::line(P(0, 0), P(1, 0)),
         Curve::line(P(2, 0), P(3, 0)),
         Extend::kNeither,
         {}},
        {"overlap across a polyline vertex",
         poly({{0, 0}, {5, 0}, {10, 0}, {10, 5}}),
         Curve::line(P(2, 0), P(8, 0)),
         Extend::kNeither,
         {P(2, 0), P(8, 0)}},
        {"short of each other",
         Curve::line(P(0, 0), P(1, 0)),
         Curve::line(P(3, -1), P(3, 1)),
         Extend::kNeither,
         {}},
        {"first extended",
         Curve::line(P(0, 0), P(1, 0)),
         Curve::line(P(3, -1), P(3, 1)),
         Extend::kFirst,
         {P(3, 0)}},
        {"second extended, still short",
         Curve::line(P(0, 0), P(1, 0)),
         Curve::line(P(3, -1), P(3, 1)),
         Extend::kSecond,
         {}},
        {"second extended",
         Curve::line(P(3, -1), P(3, 1)),
         Curve::line(P(0, 0), P(1, 0)),
         Extend::kSecond,
         {P(3, 0)}},
        {"both extended",
         Curve::line(P(0, 0), P(1, 1)),
         Curve::line(P(5, 0), P(4, 1)),
         Extend::kBoth,
         {P(2.5, 2.5)}},
        {"line through a bulged segment",
         poly({{0, 0}, {2, 0, 1.0}, {2, 2}}),
         Curve::line(P(2, 1), P(4, 1)),
         Extend::kNeither,
         {P(3, 1)}},
        {"line through a semicircle bulge twice",
         poly({{0, 0, 1.0}, {2, 0}}),
         Curve::line(P(-1, -0.5), P(3, -0.5)),
         Extend::kNeither,
         {P(1 - s3 / 2, -0.5), P(1 + s3 / 2, -0.5)}},
        {"line tangent to a circle",
         Curve::circle(P(0, 0), 1.0),
         Curve::line(P(-2, 1), P(2, 1)),
         Extend::kNeither,
         {P(0, 1)}},
        {"line missing a circle",
         Curve::circle(P(0, 0), 1.0),
         Curve::line(P(-2, 1.001), P(2, 1.001)),
         Extend::kNeither,
         {}},
        {"arc extended to its circle",
         Curve::arc(P(0, 0), 1.0, 0.0, kPi / 2),
         Curve::line(P(-2, 0), P(-0.5, 0)),
         Extend::kFirst,
         {P(-1, 0)}},
        {"two circles",
         Curve::circle(P(0, 0), 2.0),
         Curve::circle(P(2, 0), 2.0),
         Extend::kNeither,
         {P(1, s3), P(1, -s3)}},
        {"circles touching outside",
         Curve::circle(P(0, 0), 1.0),
         Curve::circle(P(3, 0), 2.0),
         Extend::kNeither,
         {P(1, 0)}},
        {"circles touching inside",
         Curve::circle(P(0, 0), 3.0),
         Curve::circle(P(1, 0), 2.0),
         Extend::kNeither,
         {P(3, 0)}},
        {"concentric circles",
         Curve::circle(P(5, 5), 1.0),
         Curve::circle(P(5, 5), 2.0),
         Extend::kNeither,
         {}},
        {"identical circles",
         Curve::circle(P(5, 5), 1.0),
         Curve::circle(P(5, 5), 1.0),
         Extend::kNeither,
         {}},
        {"arcs on one circle overlapping",
         Curve::arc(P(0, 0), 1.0, 0.0, kPi),
         Curve::arc(P(0, 0), 1.0, kPi / 2, 1.5 * kPi),
         Extend::kNeither,
         {P(0, 1), P(-1, 0)}},
        {"clockwise bulge overlapping an arc",
         poly({{-1, 0, -1.0}, {1, 0}}),
         Curve::arc(P(0, 0), 1.0, kPi / 2, 1.5 * kPi),
         Extend::kNeither,
         {P(-1, 0), P(0, 1)}},
        {"arcs on one circle meeting at an end",
         Curve::arc(P(0, 0), 1.0, 0.0, kPi / 2),
         Curve::arc(P(0, 0), 1.0, kPi / 2, kPi),
         Extend::kNeither,
         {P(0, 1)}},
        {"round ellipse on a circle: no points",
         Curve::ellipse(ZcGeVector3d(0, 2, 0), 1.0, P(1, 1)),
         Curve::circle(P(1, 1), 2.0),
         Extend::kNeither,
         {}},
        {"round elliptical arc on a circle arc",
         Curve::ellipse(ZcGeVector3d(2, 0, 0), 1.0, P(0, 0), 0.0, kPi),
         Curve::arc(P(0, 0), 2.0, kPi / 2, 1.5 * kPi),
         Extend::kNeither,
         {P(0, 2), P(-2, 0)}},
        {"ellipse and its axis",
         Curve::ellipse(ZcGeVector3d(2, 0, 0), 0.5, P(0, 0)),
         Curve::line(P(-3, 0), P(3, 0)),
         Extend::kNeither,
         {P(2, 0), P(-2, 0)}},
        {"ellipse and circle",
         Curve::ellipse(ZcGeVector3d(2, 0, 0), 0.5, P(0, 0)),
         Curve::circle(P(0, 0), 1.5),
         Extend::kNeither,
         {P(ex, ey), P(-ex, ey), P(-ex, -ey), P(ex, -ey)}},
        {"ellipse touching a line",
         Curve::ellipse(ZcGeVector3d(2, 0, 0), 0.5, P(0, 0)),
         Curve::line(P(-3, 1), P(3, 1)),
         Extend::kNeither,
         {P(0, 1)}},
        {"polylines crossing at a vertex: once",
         poly({{0, 0}, {2, 2}, {4, 0}}),
         poly({{0, 2}, {2, 2}, {4, 4}}),
         Extend::kNeither,
         {P(2, 2)}},
        {"square and a diagonal: ordered along the square",
         unitSquare,
         Curve::line(P(5, -1), P(-1, 5)),
         Extend::kNeither,
         {P(4, 0), P(0, 4)}},
        {"polyline through both sides of a closed square",
         Curve::line(P(-1, 1), P(5, 1)),
         unitSquare,
         Extend::kNeither,
         {P(0, 1), P(4, 1)}},
        {"closed square overlapping its own side",
         unitSquare,
         Curve::line(P(0, 0), P(4, 0)),
         Extend::kNeither,
         {P(0, 0), P(4, 0)}},
    };
}

TEST(CurveIntersect, CasesInLocalCoordinates)
{
    for (const auto& c : cases())
        check(c, ZcGeVector3d(), 1e-9);
}

// Doubles near 400,000 are about 6e-11 apart, hence a comparison ten times looser than in the
// local run. The tolerance given to intersect stays the same.
TEST(CurveIntersect, CasesInSurveyCoordinates)
{
    // The same geometry 400 km out: answers within a few round-offs of the
    // coordinates.
    for (const auto& c : cases())
        check(c, kSurvey, 1e-8);
}

TEST(CurveIntersect, TangencyAndNearMissesOfBulges)
{
    // A nearly straight bulge (sagitta 2.5e-7 m over 1 km) crossed
    // square-on: the crossing sits at the arc's own height there.
    Curve flat = poly({{0, 0, 1e-9}, {1000, 0}}, false, kSurvey);
    std::vector<Intersection> xs;
    ASSERT_EQ(intersect(flat, Curve::line(P(500, -1) + kSurvey, P(500, 1) + kSurvey),
                        Extend::kNeither, xs),
              Status::kOk);
    ASSERT_EQ(xs.size(), 1u);
    ZcGePoint3d mid;
    // This reference comes from the kernel too, so comparing with it shows only that two kernel
    // functions agree; the height check after it is independent.
    pointAtParam(flat, 0.5, mid);
    EXPECT_TRUE(near(xs[0].point, mid, 1e-9));
    // The depth of a bulge is half the chord times the bulge: 500 * 1e-9 = 5e-7, below the chord
    // because the bulge is positive. That is 500 times the allowed error, so treating the segment
    // as straight would fail here.
    EXPECT_NEAR(xs[0].point.y - kSurvey.y, -500.0 * 1e-9, 1e-9);

    // A near-full-circle bulge (radius 0.25 on a 1 mm chord, centre below
    // it) and a line through its circle.
    Curve loop = poly({{0, 0, 1e3}, {0.001, 0}});
    // The radius is 0.001 * (1 + 1e6) / (4 * 1e3), about 0.25, with the centre near (0.0005,
    // -0.25). The line runs practically through the centre and must meet the arc on both sides.
    ASSERT_EQ(intersect(loop, Curve::line(P(-1, -0.25), P(1, -0.25)), Extend::kNeither, xs),
              Status::kOk);
    // xs still held the earlier hit when it was passed in; the exact counts here and below rely on
    // intersect replacing old contents rather than appending.
    EXPECT_EQ(xs.size(), 2u) << describe(xs);
    for (const auto& x : xs) {
        double t;
        EXPECT_EQ(paramAtPoint(loop, x.point, t, ZcGeTol(1e-8, 1e-8)), Status::kOk);
    }

    // Circles 1e-12 short of touching still touch within the tolerance;
    // 1e-6 short do not.
    ASSERT_EQ(intersect(Curve::circle(P(0, 0), 1.0), Curve::circle(P(2 + 1e-12, 0), 1.0),
                        Extend::kNeither, xs),
              Status::kOk);
    EXPECT_EQ(xs.size(), 1u);
    ASSERT_EQ(intersect(Curve::circle(P(0, 0), 1.0), Curve::circle(P(2 + 1e-6, 0), 1.0),
                        Extend::kNeither, xs),
              Status::kOk);
    EXPECT_EQ(xs.size(), 0u);
}

TEST(CurveIntersect, HeightsComeFromTheFirstCurve)
{
    // The third vertex value is the bulge and the fourth the height, so this is a straight level
    // line at 120.5.
    Curve contour = poly({{0, 0, 0, 120.5}, {10, 0, 0, 120.5}});
    // Climbs from 10 to 30 while y goes from -5 to 5, so it stands at 20 where it crosses y = 0.
    // The curves are 100.5 apart in height there and still intersect, since only the plan counts.
    Curve road = Curve::polyline3d({P(5, -5, 10), P(5, 5, 30)}, false);
    std::vector<Intersection> xs;
    ASSERT_EQ(intersect(contour, road, Extend::kNeither, xs), Status::kOk);
    ASSERT_EQ(xs.size(), 1u);
    EXPECT_DOUBLE_EQ(xs[0].point.z, 120.5);
    ASSERT_EQ(intersect(road, contour, Extend::kNeither, xs), Status::kOk);
    ASSERT_EQ(xs.size(), 1u);
    EXPECT_DOUBLE_EQ(xs[0].point.z, 20.0);
}

TEST(CurveIntersect, SelfCrossings)
{
    // A figure of eight and a polyline that runs back over itself.
    Curve eight = poly({{0, 0}, {2, 2}, {2, 0}, {0, 2}}, true);
    std::vector<Intersection> xs;
    // Passing one curve as both arguments asks for its self-crossings. Each is expected once, with
    // the smaller parameter in paramA, not a second time with the two swapped.
    ASSERT_EQ(intersect(eight, eight, Extend::kNeither, xs), Status::kOk);
    ASSERT_EQ(xs.size(), 1u) << describe(xs);
    EXPECT_TRUE(near(xs[0].point, P(1, 1), 1e-12));
    // The crossing is halfway along segment 0, from (0, 0) to (2, 2), and halfway along segment 2,
    // from (2, 0) to (0, 2), hence 0.5 and 2.5.
    EXPECT_DOUBLE_EQ(xs[0].paramA, 0.5);
    EXPECT_DOUBLE_EQ(xs[0].paramB, 2.5);

    // Neighbouring segments share their end vertices, including the one where the ring closes.
    // None of these may count as a self-crossing, even beside the bulged side.
    Curve simple = poly({{0, 0}, {4, 0, 0.5}, {4, 4}, {0, 4}}, true);
    ASSERT_EQ(intersect(simple, simple, Extend::kNeither, xs), Status::kOk);
    EXPECT_TRUE(xs.empty()) << describe(xs);
}

TEST(CurveIntersect, BadInput)
{
    // Starts with a stale entry, which must be gone by the last call, where exactly one point is
    // expected.
    std::vector<Intersection> xs{Intersection{}};
    EXPECT_EQ(
        intersect(Curve::polyline({}, false), Curve::line(P(0, 0), P(1, 1)), Extend::kNeither, xs),
        Status::kInvalidInput);
    // A degenerate line is a point: found where it lies on the other curve.
    ASSERT_EQ(
        intersect(Curve::line(P(1, 0), P(1, 0)), Curve::line(P(0, 0), P(2, 0)), Extend::kBoth, xs),
        Status::kOk);
    ASSERT_EQ(xs.size(), 1u);
    // A tolerance of zero asks for the exact input coordinates. kBoth must not matter to a line of
    // no length, which has no direction to extend along.
    EXPECT_TRUE(near(xs[0].point, P(1, 0), 0));
}

} // namespace
