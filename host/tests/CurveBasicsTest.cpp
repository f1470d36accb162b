// CurveBasicsTest.cpp - parameters, points, lengths, derivatives, areas,
// extents, closest points and containment of the curve kernel.
#include "CurveTestSupport.h"

#include <cmath>

using namespace curvetest;

namespace {

// Checks the curve kernel against answers worked out by hand or by closed formulas. Most tests
// walk a table of named curves in one loop and print the name when a row fails. The gallery
// instead feeds a parameterised suite that needs no expected values: it turns parameters into
// points and distances and back, once near the origin and once shifted by kSurvey, where rounding
// weighs more. Tests build their own curves and share no changing state, so they can run in any
// order.
struct Named {
    const char* name;
    Curve curve;
};

// One of each kind, in local and in survey coordinates.
std::vector<Named> gallery(const ZcGeVector3d& at)
{
    // The list includes shapes that strain the arithmetic. A bulge of 1e-9 on a chord of 1000
    // means a radius of about 2.5e11, while a bulge of 200 on a chord of 0.01 sweeps almost a full
    // turn at a radius of about 0.5. The arc across +x has a start angle above its end angle.
    return {
        {"line", shifted(Curve::line(P(0, 0, 1), P(3, 4, 1)), at)},
        {"vertical line", shifted(Curve::line(P(2, 5), P(2, -5)), at)},
        {"arc", shifted(Curve::arc(P(1, 1, 7), 2.0, 0.3, 2.1), at)},
        {"arc across +x", shifted(Curve::arc(P(0, 0), 3.0, 1.5 * kPi, 0.5 * kPi), at)},
        {"circle", shifted(Curve::circle(P(-4, 2, 3), 1.5), at)},
        {"ellipse", shifted(Curve::ellipse(ZcGeVector3d(3, 1, 0), 0.4, P(2, 2)), at)},
        {"elliptical arc",
         shifted(Curve::ellipse(ZcGeVector3d(0, 2, 0), 0.5, P(0, 0), 0.5, 4.0), at)},
        {"bulged polyline",
         poly({{0, 0, 0.5, 1}, {10, 0, 0, 2}, {10, 10, -1.0, 3}, {0, 10}}, false, at)},
        {"closed bulged polyline",
         poly({{0, 0, 0.3}, {10, 0}, {10, 10, -0.2}, {0, 10, 1.0}}, true, at)},
        {"nearly straight bulge", poly({{0, 0, 1e-9}, {1000, 0}}, false, at)},
        {"near full-circle bulge", poly({{0, 0, 200.0}, {0.01, 0}}, false, at)},
        {"3d polyline",
         [&] {
             // The four sides are 5 long in space, but two of them cover just 3 in plan, so
             // distances that ignored z would not round-trip to the right total.
             Curve c = Curve::polyline3d({P(0, 0, 0), P(3, 0, 4), P(3, 5, 4), P(0, 5, 0)}, true);
             return shifted(c, at);
         }()},
    };
}

// The bool picks the coordinates: false leaves the gallery where it is, true moves it by kSurvey.
class CurveGallery : public ::testing::TestWithParam<bool> {};

// Every parameter maps to a point that maps back to it, every distance to a
// parameter that maps back to it, and the derivative matches the curve's
// motion.
TEST_P(CurveGallery, ParametersPointsAndDistancesRoundTrip)
{
    ZcGeVector3d at = GetParam() ? kSurvey : ZcGeVector3d();
    for (const auto& [name, c] : gallery(at)) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(isValid(c));
        double s = startParam(c), e = endParam(c), total = length(c);
        for (int k = 0; k <= 16; ++k) {
            // Seventeen evenly spaced samples include both ends, where range checks and the seam
            // of a closed curve come into play.
            double t = s + (e - s) * k / 16.0;
            ZcGePoint3d p;
            ASSERT_EQ(pointAtParam(c, t, p), Status::kOk);
            double back = -1.0;
            ASSERT_EQ(paramAtPoint(c, p, back, ZcGeTol(1e-8, 1e-8)), Status::kOk);
            // The end of a closed curve is the same point as its start, and the start parameter is
            // the answer expected there: on the full circle, 2 pi comes back as 0.
            double expect = (isClosed(c) && k == 16) ? s : t;
            // Parameters have different scales, a distance on a line but an angle on an arc, so
            // the bound grows with the range and never drops below 1e-7.
            EXPECT_NEAR(back, expect, 1e-7 * std::max(1.0, e - s)) << "at k=" << k;

            double d = -1.0, t2 = -1.0;
            ASSERT_EQ(distAtParam(c, t, d), Status::kOk);
            ASSERT_EQ(paramAtDist(c, d, t2), Status::kOk);
            ZcGePoint3d p2;
            pointAtParam(c, t2, p2);
            // Points are compared rather than t and t2, because two parameters of a closed curve
            // can name the same place.
            EXPECT_TRUE(near(p, p2, 1e-8)) << "dist " << d;

            // A forward difference of the point follows the derivative.
            if (k < 16) {
                ZcGeVector3d der;
                // Where the curve has no derivative the sample is passed over, and the loop goes
                // on with the next one.
                if (firstDeriv(c, t, der) != Status::kOk)
                    continue;
                // Stepping forward matters at a polyline vertex: firstDeriv answers there for the
                // segment that starts at it, and a step to both sides would mix two segments.
                double h = 1e-6 * (e - s);
                ZcGePoint3d q;
                pointAtParam(c, t + h, q);
                ZcGeVector3d fd = (q - p) / h;
                // The bound is loose on purpose. A one-sided difference has an error that grows
                // with the step and the bending, and dividing by so small a step magnifies the
                // rounding of large coordinates.
                EXPECT_NEAR((fd - der).length(), 0.0, 1e-4 * std::max(1.0, der.length()))
                    << "at k=" << k;
            }
        }
        double d = -1.0;
        ASSERT_EQ(distAtParam(c, e, d), Status::kOk);
        EXPECT_NEAR(d, total, 1e-9 * total);
        // The lambda takes c through an initialiser because it is a structured binding, which
        // C++17 does not let a lambda capture directly.
        EXPECT_TRUE(near(
            startPoint(c),
            [&curve = c, &s] {
                ZcGePoint3d p;
                pointAtParam(curve, s, p);
                return p;
            }(),
            1e-9));
    }
}

// The generator makes test names end in Local or Survey instead of an index.
INSTANTIATE_TEST_SUITE_P(Coordinates, CurveGallery, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "Survey" : "Local"; });

// The expected length is measured in space, so a rise in z counts.
struct LengthCase {
    const char* name;
    Curve curve;
    double length;
};

TEST(CurveLength, ExactOracles)
{
    // A bulge is the tangent of a quarter of the swept angle, so 1 is a half circle. On a chord of
    // 2 that has radius 1 and length pi, and the square with one such side measures 3 * 2 + pi.
    // The 3D polyline adds 5 for the sloping side and 4 for the vertical drop. Curves without
    // extent must give 0.
    const LengthCase cases[] = {
        {"semicircle bulge 1 from (0,0) to (2,0)", poly({{0, 0, 1.0}, {2, 0}}), kPi},
        {"quarter arc bulge tan(pi/8)", poly({{1, 0, std::tan(kPi / 8)}, {0, 1}}), kPi / 2},
        {"square with one bulged side", poly({{0, 0, -1.0}, {2, 0}, {2, 2}, {0, 2}}, true),
         6.0 + kPi},
        {"3d line", Curve::line(P(0, 0, 0), P(2, 3, 6)), 7.0},
        {"3d polyline rises", Curve::polyline3d({P(0, 0, 0), P(3, 0, 4), P(3, 0, 0)}, false), 9.0},
        {"arc r=2 over 3 rad", Curve::arc(P(5, 5), 2.0, 1.0, 4.0), 6.0},
        {"circle r=1.5", Curve::circle(P(0, 0), 1.5), 3.0 * kPi},
        // Perimeter of the ellipse with semi-axes 2 and 1.
        {"ellipse 2 x 1", Curve::ellipse(ZcGeVector3d(2, 0, 0), 0.5, P(0, 0)), 9.688448220547675},
        {"half ellipse 2 x 1", Curve::ellipse(ZcGeVector3d(0, 2, 0), 0.5, P(0, 0), 0.0, kPi),
         9.688448220547675 / 2},
        {"zero-length line", Curve::line(P(1, 1), P(1, 1)), 0.0},
        {"one-vertex polyline", poly({{4, 4}}), 0.0},
        {"zero-length segment inside", poly({{0, 0}, {1, 0}, {1, 0}, {1, 1}}), 2.0},
    };
    // The error allowed is relative for lengths above 1 and absolute below, which keeps the
    // zero-length rows testable.
    for (const auto& c : cases)
        EXPECT_NEAR(length(c.curve), c.length, 1e-12 * std::max(1.0, c.length)) << c.name;
}

// What param means depends on the kind: distance along a line, an angle on arcs, circles and
// ellipses, and segment index plus fraction on polylines.
struct PointCase {
    const char* name;
    Curve curve;
    double param;
    ZcGePoint3d point;
};

TEST(CurvePointAtParam, PlatformParameterisation)
{
    const double r2 = std::sqrt(2.0);
    // The line from (1, 1) to (4, 5) is 5 long, so 2.5 is its middle. The arc across +x starts at
    // 1.5 pi and its parameters carry on upwards, which puts angle zero at 2 pi. On the closed
    // polyline 2.5 is halfway along the third segment, from (4, 4) back to (0, 0).
    const PointCase cases[] = {
        {"line: distance from the start", Curve::line(P(1, 1), P(4, 5)), 2.5, P(2.5, 3)},
        {"arc: angle", Curve::arc(P(0, 0, 2), 2.0, 0.0, kPi / 2), kPi / 4, P(r2, r2, 2)},
        {"arc across +x: angle above 2 pi", Curve::arc(P(0, 0), 1.0, 1.5 * kPi, 0.5 * kPi), 2 * kPi,
         P(1, 0)},
        {"circle: periodic", Curve::circle(P(10, 10), 1.0), 2 * kPi + kPi / 2, P(10, 11)},
        {"ellipse: eccentric anomaly", Curve::ellipse(ZcGeVector3d(2, 0, 0), 0.5, P(0, 0)), kPi / 2,
         P(0, 1)},
        {"rotated ellipse", Curve::ellipse(ZcGeVector3d(0, 2, 0), 0.5, P(0, 0)), kPi / 2, P(-1, 0)},
        {"polyline: vertex", poly({{0, 0}, {10, 0, 1.0}, {10, 10}}), 1.0, P(10, 0)},
        {"polyline: middle of a bulge", poly({{0, 0, 1.0}, {2, 0}}), 0.5, P(1, -1)},
        {"polyline: z along the segment", poly({{0, 0, 0, 0}, {10, 0, 0, 10}}), 0.3, P(3, 0, 3)},
        {"closed polyline: closing segment", poly({{0, 0}, {4, 0}, {4, 4}}, true), 2.5, P(2, 2)},
    };
    for (const auto& c : cases) {
        ZcGePoint3d p;
        ASSERT_EQ(pointAtParam(c.curve, c.param, p), Status::kOk) << c.name;
        EXPECT_TRUE(near(p, c.point, 1e-12)) << c.name;
    }
}

TEST(CurvePointAtParam, RangeAndValidity)
{
    ZcGePoint3d p;
    // Three vertices without closing make two segments, so valid parameters run from 0 to 2.
    Curve pl = poly({{0, 0}, {1, 0}, {1, 1}});
    EXPECT_EQ(pointAtParam(pl, 2.5, p), Status::kOutOfRange);
    EXPECT_EQ(pointAtParam(pl, -0.1, p), Status::kOutOfRange);
    EXPECT_EQ(pointAtParam(pl, 2.0 + 1e-12, p), Status::kOk) << "within the slack";
    // NaN compares false with everything, so a check that merely asked whether it was below the
    // start or above the end would let it through.
    EXPECT_EQ(pointAtParam(pl, std::nan(""), p), Status::kOutOfRange);
    EXPECT_EQ(pointAtParam(Curve::arc(P(0, 0), 1, 0, 1), 2.0, p), Status::kOutOfRange);

    // From here the curve is at fault, not the parameter: no vertices, a zero radius, an axis
    // ratio above 1 and a NaN bulge must be told apart from a value out of range.
    EXPECT_EQ(pointAtParam(Curve::polyline({}, false), 0.0, p), Status::kInvalidInput);
    EXPECT_EQ(pointAtParam(Curve::circle(P(0, 0), 0.0), 0.0, p), Status::kInvalidInput);
    EXPECT_EQ(pointAtParam(Curve::ellipse(ZcGeVector3d(1, 0, 0), 1.5, P(0, 0)), 0.0, p),
              Status::kInvalidInput);
    EXPECT_EQ(pointAtParam(poly({{0, 0, std::nan("")}, {1, 0}}), 0.0, p), Status::kInvalidInput);
}

TEST(CurveParamAtPoint, OffTheCurveAndSeam)
{
    double t = -1;
    Curve c = Curve::circle(P(0, 0), 1.0);
    EXPECT_EQ(paramAtPoint(c, P(1, 0), t), Status::kOk);
    EXPECT_EQ(t, 0.0) << "the seam answers the start";
    EXPECT_EQ(paramAtPoint(c, P(1.001, 0), t), Status::kPointNotOnCurve);
    // The point lies 0.001 off the circle, which the default tolerance refuses and 0.01 accepts.
    EXPECT_EQ(paramAtPoint(c, P(1.001, 0), t, ZcGeTol(0.01, 0.01)), Status::kOk);
    // The given point's z does not matter: position is compared in plan.
    EXPECT_EQ(paramAtPoint(poly({{0, 0, 0, 50}, {10, 0, 0, 50}}), P(4, 0, 0), t), Status::kOk);
    EXPECT_DOUBLE_EQ(t, 0.4);
    // Survey coordinates: a point computed on the curve is found on it at
    // the default tolerance.
    Curve s = poly({{0, 0, 0.4}, {37.1, 12.9}, {80.3, -5.5}}, false, kSurvey);
    ZcGePoint3d p;
    pointAtParam(s, 1.37, p);
    // Parameter 1.37 lies on the second segment, so the search has to get past the bulged first
    // one and still recover the fraction 0.37.
    ASSERT_EQ(paramAtPoint(s, p, t), Status::kOk);
    EXPECT_NEAR(t, 1.37, 1e-9);
}

TEST(CurveFirstDeriv, ByKind)
{
    ZcGeVector3d d;
    // A line is measured by distance, so its derivative has length 1: (3, 4) divided by 5.
    ASSERT_EQ(firstDeriv(Curve::line(P(0, 0), P(3, 4)), 1.0, d), Status::kOk);
    EXPECT_TRUE(d.isEqualTo(ZcGeVector3d(0.6, 0.8, 0)));
    // An arc is measured by angle, so the derivative is as long as the radius. At the top of a
    // counter-clockwise arc it points towards -x.
    ASSERT_EQ(firstDeriv(Curve::arc(P(0, 0), 2.0, 0, kPi), kPi / 2, d), Status::kOk);
    EXPECT_TRUE(d.isEqualTo(ZcGeVector3d(-2, 0, 0), ZcGeTol(1e-12, 1e-12)));
    // At a vertex the segment that starts there answers; at the end the last.
    Curve pl = poly({{0, 0}, {2, 0}, {2, 5}});
    // A polyline parameter grows by 1 over a segment, so the derivative is the whole segment
    // vector, here (0, 5), and not a unit direction.
    ASSERT_EQ(firstDeriv(pl, 1.0, d), Status::kOk);
    EXPECT_TRUE(d.isEqualTo(ZcGeVector3d(0, 5, 0)));
    ASSERT_EQ(firstDeriv(pl, 2.0, d), Status::kOk);
    EXPECT_TRUE(d.isEqualTo(ZcGeVector3d(0, 5, 0)));
    // A line whose ends coincide has no direction, which is reported as degenerate rather than
    // answered with a zero vector.
    EXPECT_EQ(firstDeriv(Curve::line(P(1, 1), P(1, 1)), 0.0, d), Status::kDegenerate);
}

// The sign follows the direction of travel: positive for counter-clockwise, negative for
// clockwise.
struct AreaCase {
    const char* name;
    Curve curve;
    double signedArea;
};

TEST(CurveArea, ClosedOrClosedByTheChord)
{
    // A half circle on a side of length 2 adds or removes pi / 2. The open L closes into a 4 by 3
    // triangle of area 6. The quarter arc of radius 2 is a sector of area pi less the triangle of
    // area 2 between the centre and the chord.
    const AreaCase cases[] = {
        {"unit square counter-clockwise", poly({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true), 1.0},
        {"unit square clockwise", poly({{0, 0}, {0, 1}, {1, 1}, {1, 0}}, true), -1.0},
        {"square with an outward half disc", poly({{0, 0, 1.0}, {2, 0}, {2, 2}, {0, 2}}, true),
         4.0 + kPi / 2},
        {"square with an inward half disc", poly({{0, 0, -1.0}, {2, 0}, {2, 2}, {0, 2}}, true),
         4.0 - kPi / 2},
        {"open semicircle closed by its chord", poly({{0, 0, 1.0}, {2, 0}}), kPi / 2},
        {"circle as two bulges", poly({{0, 0, 1.0}, {2, 0, 1.0}}, true), kPi},
        {"open L closed by its chord", poly({{0, 0}, {4, 0}, {4, 3}}), 6.0},
        {"line encloses nothing", Curve::line(P(0, 0), P(5, 5)), 0.0},
        {"circle", Curve::circle(P(3, 3), 2.0), 4 * kPi},
        {"quarter arc and its chord", Curve::arc(P(0, 0), 2.0, 0, kPi / 2), (kPi - 2.0)},
        {"ellipse", Curve::ellipse(ZcGeVector3d(1, 1, 0), 0.5, P(7, 7)),
         kPi * std::sqrt(2.0) * std::sqrt(2.0) * 0.5},
        {"half ellipse", Curve::ellipse(ZcGeVector3d(3, 0, 0), 0.5, P(0, 0), 0.0, kPi),
         kPi * 3 * 1.5 / 2},
        {"square with an outward half disc, survey coordinates",
         poly({{0, 0, 1.0}, {2, 0}, {2, 2}, {0, 2}}, true, kSurvey), 4.0 + kPi / 2},
    };
    for (const auto& c : cases) {
        double a = 0, abs = 0;
        ASSERT_EQ(area(c.curve, AreaSign::kSigned, a), Status::kOk) << c.name;
        ASSERT_EQ(area(c.curve, AreaSign::kAbsolute, abs), Status::kOk) << c.name;
        EXPECT_NEAR(a, c.signedArea, 1e-9 * std::max(1.0, std::fabs(c.signedArea))) << c.name;
        EXPECT_NEAR(abs, std::fabs(c.signedArea), 1e-9 * std::max(1.0, std::fabs(c.signedArea)))
            << c.name;
        // A curve with zero area, such as the line, must not count as clockwise.
        EXPECT_EQ(isClockwise(c.curve), c.signedArea < 0.0) << c.name;
    }
}

TEST(CurveArea, TinyAndHugeBulgesStayFinite)
{
    // On a chord of 1, a bulge of 1e-12 means a radius near 2.5e11, and one of 1e6 nearly a full
    // circle of radius 2.5e5. The negative value checks that the sign survives.
    for (double b : {1e-12, 1e-6, 1e6, -1e6}) {
        double a = 0;
        ASSERT_EQ(area(poly({{0, 0, b}, {1, 0}}), AreaSign::kSigned, a), Status::kOk);
        EXPECT_TRUE(std::isfinite(a)) << b;
        // The circular segment of the bulge: theta - sin(theta) over 2, times r^2.
        double theta = 4 * std::atan(b), r = 0.5 * (1 + b * b) / (2 * std::fabs(b));
        // The bound scales with r squared because the reference formula multiplies by it, after a
        // subtraction that cancels heavily for small angles. A negative bulge makes theta, and
        // with it the expected area, negative.
        EXPECT_NEAR(a, r * r * (theta - std::sin(theta)) / 2, 1e-9 * std::max(1.0, r * r)) << b;
    }
}

// lo and hi are opposite corners of the expected box, z included.
struct ExtentsCase {
    const char* name;
    Curve curve;
    ZcGePoint3d lo, hi;
};

TEST(CurveExtents, ArcExtremesIncluded)
{
    // Ends alone do not bound an arc. The three-quarter bulge runs from (1, 0) through the top and
    // the left to (0, -1), so its box is the full circle's. The arc across +x passes the right
    // extreme at (2, 0) but stops at 45 degrees, which limits y to the square root of 2.
    const ExtentsCase cases[] = {
        {"semicircle bulge reaches below the chord", poly({{0, 0, 1.0}, {2, 0}}), P(0, -1),
         P(2, 0)},
        {"three-quarter bulge", poly({{1, 0, std::tan(3 * kPi / 8)}, {0, -1}}), P(-1, -1), P(1, 1)},
        // The sagitta of a bulge is the half chord times the bulge.
        {"small bulge stays near the chord", poly({{0, 0, -0.1}, {10, 0}}), P(0, 0), P(10, 0.5)},
        {"arc across +x", Curve::arc(P(0, 0, 4), 2.0, 1.5 * kPi, 0.25 * kPi), P(0, -2, 4),
         P(2, std::sqrt(2.0), 4)},
        {"circle", Curve::circle(P(1, 2, 3), 1.0), P(0, 1, 3), P(2, 3, 3)},
        {"ellipse", Curve::ellipse(ZcGeVector3d(2, 0, 0), 0.5, P(0, 0)), P(-2, -1), P(2, 1)},
        {"3d polyline z range", Curve::polyline3d({P(0, 0, -2), P(1, 1, 5)}, false), P(0, 0, -2),
         P(1, 1, 5)},
    };
    for (const auto& c : cases) {
        Extents box;
        ASSERT_EQ(extents(c.curve, box), Status::kOk) << c.name;
        EXPECT_TRUE(near(box.min, c.lo, 1e-12)) << c.name;
        EXPECT_TRUE(near(box.max, c.hi, 1e-12)) << c.name;
    }
}

// With extend set, the curve carries on past its ends, so the expected param may lie outside the
// curve's own range.
struct ClosestCase {
    const char* name;
    Curve curve;
    ZcGePoint3d from;
    bool extend;
    ZcGePoint3d closest;
    double param;
};

TEST(CurveClosestPoint, WithAndWithoutExtension)
{
    // The ends are (1, 0) and (0, 1). When extended, the angle counts on from the end that is
    // passed: -pi / 2 before the start, and just under pi beyond the end.
    Curve quarter = Curve::arc(P(0, 0), 1.0, 0.0, kPi / 2);
    // Beyond its ends a polyline parameter counts in lengths of the end segment: (1, 3) is two
    // lengths past the last vertex at 2, giving 4.
    Curve el = poly({{0, 0}, {1, 0}, {1, 1}});
    // The nearest point is sought in plan and z follows along the curve. The line extended
    // backwards shows it: x = -2 is reached with z = -2, and as the line is the square root of 2
    // long, the parameter is -2 times that.
    const ClosestCase cases[] = {
        {"line beyond its end", Curve::line(P(0, 0), P(1, 0)), P(3, 1), false, P(1, 0), 1.0},
        {"line extended", Curve::line(P(0, 0), P(1, 0)), P(3, 1), true, P(3, 0), 3.0},
        {"line extended backwards", Curve::line(P(0, 0, 0), P(1, 0, 1)), P(-2, 1), true,
         P(-2, 0, -2), -2.0 * std::sqrt(2.0)},
        {"arc: nearer end", quarter, P(0, -2), false, P(1, 0), 0.0},
        {"arc extended round its circle", quarter, P(0, -2), true, P(0, -1), -kPi / 2},
        {"arc extended past its end", quarter, P(-2, 0.1), true,
         P(-std::cos(std::atan(0.05)), std::sin(std::atan(0.05))), kPi - std::atan(0.05)},
        {"polyline start extended", el, P(-2, 0.5), true, P(-2, 0), -2.0},
        {"polyline end extended", el, P(1.5, 3), true, P(1, 3), 4.0},
        {"polyline inside", el, P(0.5, 0.2), true, P(0.5, 0), 0.5},
        {"closed polyline never extends", poly({{0, 0}, {1, 0}, {1, 1}}, true), P(3, 0), true,
         P(1, 0), 1.0},
        {"bulged polyline", poly({{0, 0, 1.0}, {2, 0}}), P(1, -5), false, P(1, -1), 0.5},
        {"ellipse", Curve::ellipse(ZcGeVector3d(2, 0, 0), 0.5, P(0, 0)), P(0, 3), false, P(0, 1),
         kPi / 2},
        {"centre of a circle: lowest parameter", Curve::circle(P(0, 0), 1.0), P(0, 0), false,
         P(1, 0), 0.0},
        {"survey polyline", poly({{0, 0}, {100, 0}}, false, kSurvey), P(50, 7) + kSurvey, false,
         P(50, 0) + kSurvey, 0.5},
    };
    for (const auto& c : cases) {
        ZcGePoint3d p;
        // No row expects 99, so a call that leaves t unwritten fails the comparison below.
        double t = 99;
        ASSERT_EQ(closestPointTo(c.curve, c.from, c.extend, p, &t), Status::kOk) << c.name;
        EXPECT_TRUE(near(p, c.closest, 1e-9)) << c.name;
        EXPECT_NEAR(t, c.param, 1e-9) << c.name;
    }
}

// The point is given in local coordinates; the test shifts it together with the outline for the
// survey pass.
struct ContainmentCase {
    const char* name;
    ZcGePoint3d point;
    Containment where;
};

TEST(CurveContainment, BulgesHonoured)
{
    // A 2 x 2 square whose bottom side bulges out into a half disc and whose
    // top side bulges in (a bulge on the right of travel is outward on a
    // counter-clockwise outline).
    Curve shape = poly({{0, 0, 1.0}, {2, 0}, {2, 2, -0.5}, {0, 2}}, true);
    // The top side has a chord of 2 and a bulge of -0.5, so it dips by 0.5 to y = 1.5, and (1,
    // 1.9) falls outside. The bottom chord is not part of the outline, so a point on it is inside.
    // Points level with a vertex catch a crossing count that takes the shared vertex twice or not
    // at all.
    const ContainmentCase cases[] = {
        {"centre", P(1, 1), Containment::kInside},
        {"in the outward half disc", P(1, -0.9), Containment::kInside},
        {"below the half disc", P(1, -1.1), Containment::kOutside},
        {"on the half disc", P(1, -1), Containment::kOnBoundary},
        {"on the bulge chord, inside", P(0.5, 0), Containment::kInside},
        {"cut away by the inward bulge", P(1, 1.9), Containment::kOutside},
        {"on a straight side", P(2, 1), Containment::kOnBoundary},
        {"at a vertex", P(0, 2), Containment::kOnBoundary},
        {"level with a vertex, outside", P(3, 2), Containment::kOutside},
        {"level with a vertex, inside", P(0.1, 0), Containment::kInside},
        {"far away", P(100, -50), Containment::kOutside},
    };
    for (bool survey : {false, true}) {
        Curve c = survey ? shifted(shape, kSurvey) : shape;
        for (const auto& k : cases) {
            Containment w;
            ZcGePoint3d p = survey ? k.point + kSurvey : k.point;
            ASSERT_EQ(containment(c, p, w, ZcGeTol(1e-6, 1e-6)), Status::kOk) << k.name;
            EXPECT_EQ(w, k.where) << k.name << (survey ? " (survey)" : "");
        }
        // Clockwise runs give the same answers.
        Curve cw = c;
        reverse(cw);
        Containment w;
        // The point is inside thanks to the bottom bulge alone, so this fails if reversing the
        // outline does not turn the bulge with it.
        containment(cw, survey ? P(1, -0.9) + kSurvey : P(1, -0.9), w);
        EXPECT_EQ(w, Containment::kInside);
    }
}

TEST(CurveContainment, OtherKindsAndOpenCurves)
{
    Containment w;
    containment(Curve::circle(P(0, 0), 1.0), P(0.5, 0.5), w);
    EXPECT_EQ(w, Containment::kInside);
    // (1.9 / 2) squared plus 0.5 squared is about 1.15, above 1, so the point is outside the
    // ellipse although it lies within its box. For x = 1.5 the sum is about 0.81.
    containment(Curve::ellipse(ZcGeVector3d(2, 0, 0), 0.5, P(0, 0)), P(1.9, 0.5), w);
    EXPECT_EQ(w, Containment::kOutside);
    containment(Curve::ellipse(ZcGeVector3d(2, 0, 0), 0.5, P(0, 0)), P(1.5, 0.5), w);
    EXPECT_EQ(w, Containment::kInside);
    // An open curve is closed by its chord; the chord is boundary too.
    Curve open = poly({{0, 0}, {4, 0}, {4, 4}});
    // The chord from (4, 4) back to (0, 0) is the line y = x: the three points lie below it, on it
    // and above it.
    containment(open, P(3, 1), w);
    EXPECT_EQ(w, Containment::kInside);
    containment(open, P(2, 2), w);
    EXPECT_EQ(w, Containment::kOnBoundary);
    containment(open, P(1, 3), w);
    EXPECT_EQ(w, Containment::kOutside);
    // Exactly on the line of a diagonal edge, just outside the tolerance.
    Curve tri = poly({{0, 0}, {3, 1}, {0, 1}}, true);
    // (6, 2) is the first edge carried on to twice its length. Its distance to the unbounded line
    // is zero, so the boundary test must stop at the ends of the edge.
    containment(tri, P(6, 2), w);
    EXPECT_EQ(w, Containment::kOutside);
}

TEST(CurveTransform, SimilaritiesKeepArcs)
{
    Curve a = Curve::arc(P(1, 0, 5), 2.0, 0.0, kPi / 2);
    // A quarter turn about the origin moves the centre from (1, 0) to (0, 1) and adds pi / 2 to
    // both angles; the elevation stays.
    ASSERT_EQ(transformBy(a, ZcGeMatrix3d::rotation(kPi / 2)), Status::kOk);
    EXPECT_TRUE(near(a.center, P(0, 1, 5), 1e-12));
    EXPECT_NEAR(a.startParam, kPi / 2, 1e-12);
    EXPECT_NEAR(a.endParam, kPi, 1e-12);

    // A mirror in the y axis keeps the arc counter-clockwise by swapping its
    // ends: the image of the old end becomes the start.
    ZcGeMatrix3d mirror;
    // Negating x alone makes the matrix a mirror, which turns counter-clockwise into clockwise.
    mirror.entry[0][0] = -1;
    Curve b = Curve::arc(P(0, 0), 1.0, 0.0, kPi / 2);
    // The ends are read first because transformBy changes the curve in place.
    ZcGePoint3d oldStart = startPoint(b), oldEnd = endPoint(b);
    ASSERT_EQ(transformBy(b, mirror), Status::kOk);
    EXPECT_TRUE(near(startPoint(b), mirror * oldEnd, 1e-12));
    EXPECT_TRUE(near(endPoint(b), mirror * oldStart, 1e-12));

    Curve pl = poly({{0, 0, 0.5}, {4, 0}});
    ZcGePoint3d mid;
    pointAtParam(pl, 0.5, mid);
    ASSERT_EQ(transformBy(pl, mirror), Status::kOk);
    // A polyline keeps its vertex order under a mirror and flips the bulge instead, so parameter
    // 0.5 still names the image of the same point.
    EXPECT_DOUBLE_EQ(pl.vertices[0].bulge, -0.5);
    ZcGePoint3d mid2;
    pointAtParam(pl, 0.5, mid2);
    EXPECT_TRUE(near(mid2, mirror * mid, 1e-12));

    ZcGeMatrix3d stretch;
    stretch.entry[0][0] = 2;
    Curve circ = Curve::circle(P(0, 0), 1);
    // Stretching one axis would turn the circle into an ellipse, which its kind cannot hold. The
    // call is refused and must leave the radius alone.
    EXPECT_EQ(transformBy(circ, stretch), Status::kNotApplicable);
    EXPECT_DOUBLE_EQ(circ.radius, 1.0);
    Curve ln = Curve::line(P(1, 1), P(2, 1));
    // A line stays a line under the same stretch, so it is accepted and x doubles from 2 to 4.
    ASSERT_EQ(transformBy(ln, stretch), Status::kOk);
    EXPECT_TRUE(near(ln.end, P(4, 1), 0));

    Curve e = Curve::ellipse(ZcGeVector3d(2, 0, 0), 0.5, P(0, 0), 0.0, kPi / 2);
    ZcGePoint3d es = startPoint(e), ee = endPoint(e);
    // A partial ellipse follows the rule of the arc: its ends swap, so the new start is the image
    // of the old end.
    ASSERT_EQ(transformBy(e, mirror), Status::kOk);
    EXPECT_TRUE(near(startPoint(e), mirror * ee, 1e-12));
    EXPECT_TRUE(near(endPoint(e), mirror * es, 1e-12));
}

TEST(CurveReverse, SameShapeOtherWay)
{
    const Curve cases[] = {
        poly({{0, 0, 0.5, 1}, {10, 0, -0.3, 2}, {10, 10, 0, 3}, {0, 10}}),
        poly({{0, 0, 0.5}, {10, 0, -0.3}, {10, 10, 1.0}, {0, 10, 0.2}}, true),
        Curve::line(P(0, 0, 1), P(5, 2, 3)),
    };
    for (const auto& c : cases) {
        // reverse works in place, so the original is kept for comparison.
        Curve r = c;
        ASSERT_EQ(reverse(r), Status::kOk);
        double len = length(c);
        EXPECT_NEAR(length(r), len, 1e-12);
        for (double f : {0.0, 0.2, 0.5, 0.9}) {
            ZcGePoint3d a, b;
            pointAtDist(c, f * len, a);
            // A point 0.2 of the way along one direction is 0.8 along the other. A closed curve
            // begins at the same vertex both ways, so distance 0 is paired with 0 there instead of
            // the full length.
            pointAtDist(r, (isClosed(c) && f == 0.0) ? 0.0 : (1.0 - f) * len, b);
            EXPECT_TRUE(near(a, b, 1e-9)) << f;
        }
        double a1, a2;
        area(c, AreaSign::kSigned, a1);
        area(r, AreaSign::kSigned, a2);
        // The outline is the same but is travelled the other way, so the signed area changes sign.
        EXPECT_NEAR(a1, -a2, 1e-9);
        if (isClosed(c)) {
            // Reversing a closed polyline must not move its first vertex, hence the zero
            // tolerance.
            EXPECT_TRUE(near(startPoint(r), startPoint(c), 0));
        }
    }
    Curve arc = Curve::arc(P(0, 0), 1, 0, 1);
    // An arc runs counter-clockwise from its start angle to its end angle, so it has no form that
    // travels the other way.
    EXPECT_EQ(reverse(arc), Status::kNotApplicable);
}

TEST(CurveBulge, ArcConversions)
{
    BulgeArc arc;
    // Bulge 1 makes the chord a diameter: centre (5, 0), radius 5. The arc leaves at angle pi and
    // sweeps by +pi through the lowest point to reach angle 0.
    ASSERT_TRUE(bulgeToArc(ZcGePoint2d(0, 0), ZcGePoint2d(10, 0), 1.0, arc));
    EXPECT_TRUE(arc.center.isEqualTo(ZcGePoint2d(5, 0), ZcGeTol(1e-12, 1e-12)));
    EXPECT_DOUBLE_EQ(arc.radius, 5.0);
    EXPECT_DOUBLE_EQ(arc.startAngle, kPi);
    EXPECT_DOUBLE_EQ(arc.endAngle, 0.0);
    EXPECT_DOUBLE_EQ(arc.sweep, kPi);
    // The opposite bulge lies on the same circle and differs in the sign of the sweep, which takes
    // it over the top.
    ASSERT_TRUE(bulgeToArc(ZcGePoint2d(0, 0), ZcGePoint2d(10, 0), -1.0, arc));
    EXPECT_TRUE(arc.center.isEqualTo(ZcGePoint2d(5, 0), ZcGeTol(1e-12, 1e-12)));
    EXPECT_DOUBLE_EQ(arc.sweep, -kPi);
    // Neither a straight segment nor a chord of zero length defines a circle, so the conversion
    // returns false.
    EXPECT_FALSE(bulgeToArc(ZcGePoint2d(0, 0), ZcGePoint2d(10, 0), 0.0, arc));
    EXPECT_FALSE(bulgeToArc(ZcGePoint2d(3, 3), ZcGePoint2d(3, 3), 1.0, arc));

    EXPECT_DOUBLE_EQ(bulgeFromSweep(kPi), 1.0);
    EXPECT_NEAR(bulgeFromSweep(-kPi / 2), -std::tan(kPi / 8), 1e-15);
    // A middle point to the right of travel gives a positive bulge, and its mirror image on the
    // left a negative one.
    EXPECT_NEAR(bulgeFromThreePoints(ZcGePoint2d(0, 0), ZcGePoint2d(1, -1), ZcGePoint2d(2, 0)), 1.0,
                1e-15);
    EXPECT_NEAR(bulgeFromThreePoints(ZcGePoint2d(0, 0), ZcGePoint2d(1, 1), ZcGePoint2d(2, 0)), -1.0,
                1e-15);
    // Three points in line give exactly 0, the bulge of a straight segment.
    EXPECT_EQ(bulgeFromThreePoints(ZcGePoint2d(0, 0), ZcGePoint2d(1, 1), ZcGePoint2d(3, 3)), 0.0);
    // A quarter-circle piece through its middle.
    double c45 = std::cos(kPi / 4);
    EXPECT_NEAR(bulgeFromThreePoints(ZcGePoint2d(1, 0), ZcGePoint2d(c45, c45), ZcGePoint2d(0, 1)),
                std::tan(kPi / 8), 1e-15);
}

} // namespace
