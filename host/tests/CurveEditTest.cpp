// CurveEditTest.cpp - offsets, splits and joins of the curve kernel.
#include "CurveTestSupport.h"

#include <cmath>

using namespace curvetest;

namespace {

double signedArea(const Curve& c)
{
    double a = 0.0;
    EXPECT_EQ(area(c, AreaSign::kSigned, a), Status::kOk);
    return a;
}

// A 10 x 10 square with a slot 1 wide and 5 deep cut into its top side,
// counter-clockwise.
Curve slotted(ZcGeVector3d at = {})
{
    return poly({{0, 0}, {10, 0}, {10, 10}, {6, 10}, {6, 5}, {5, 5}, {5, 10}, {0, 10}}, true, at);
}

struct OffsetCase {
    const char* name;
    Curve curve;
    double distance;
    bool closed;
    double area;   // signed area of the single result
    double length; // its length
};

TEST(CurveOffset, ClosedAndOpenPolylines)
{
    const double q = std::tan(kPi / 8);
    Curve rounded =
        poly({{1, 0}, {9, 0, q}, {10, 1}, {10, 5, q}, {9, 6}, {1, 6, q}, {0, 5}, {0, 1, q}}, true);
    const OffsetCase cases[] = {
        {"rectangle outward: arcs at the corners", poly({{0, 0}, {4, 0}, {4, 2}, {0, 2}}, true),
         1.0, true, 8 + 12 + kPi, 12 + 2 * kPi},
        {"rectangle inward", poly({{0, 0}, {4, 0}, {4, 2}, {0, 2}}, true), -0.5, true, 3.0, 8.0},
        {"clockwise rectangle, positive is inward", poly({{0, 0}, {0, 2}, {4, 2}, {4, 0}}, true),
         0.5, true, -3.0, 8.0},
        {"rectangle in survey coordinates", poly({{0, 0}, {4, 0}, {4, 2}, {0, 2}}, true, kSurvey),
         1.0, true, 8 + 12 + kPi, 12 + 2 * kPi},
        {"rounded rectangle inward, corners kept", rounded, -0.5, true, 44 + kPi / 4,
         2 * 8 + 2 * 4 + kPi},
        {"rounded rectangle inward, corner arcs vanish", rounded, -2.0, true, 12.0, 16.0},
        // The slot is narrower than twice the distance: it fills, leaving a
        // shallow dip between the arcs round its two top corners.
        {"slotted square outward: the slot's loop is cut away", slotted(), 1.0, true,
         139 + 7 * kPi / 6 + std::sqrt(3.0) / 4, 0.0},
        {"slotted square inward: rounded round the slot", slotted(), -1.0, true, 51 - kPi / 2, 0.0},
        {"slotted square in survey coordinates", slotted(kSurvey), 1.0, true,
         139 + 7 * kPi / 6 + std::sqrt(3.0) / 4, 0.0},
        {"open L, inside of the bend", poly({{0, 0}, {10, 0}, {10, 10}}), -1.0, false,
         0.5 * 9 * 9 + 9 * 0.0, 18.0},
        {"open L, outside of the bend", poly({{0, 0}, {10, 0}, {10, 10}}), 1.0, false, 0.0,
         20 + kPi / 2},
        {"line then a tangent half circle", poly({{0, 0}, {10, 0, 1.0}, {10, 10}}), 1.0, false, 0.0,
         10 + 6 * kPi},
        {"line then a tangent half circle, inside", poly({{0, 0}, {10, 0, 1.0}, {10, 10}}), -1.0,
         false, 0.0, 10 + 4 * kPi},
        {"repeated vertex skipped", poly({{0, 0}, {5, 0}, {5, 0}, {10, 0}}), 1.0, false, 0.0, 10.0},
    };
    for (const auto& c : cases) {
        std::vector<Curve> out;
        ASSERT_EQ(offset(c.curve, c.distance, out), Status::kOk) << c.name;
        ASSERT_EQ(out.size(), 1u) << c.name;
        const Curve& o = out[0];
        EXPECT_EQ(isClosed(o), c.closed) << c.name;
        if (c.closed || c.area != 0.0) {
            EXPECT_NEAR(signedArea(o), c.area, 1e-9 * std::max(1.0, std::fabs(c.area))) << c.name;
        }
        if (c.length != 0.0) {
            EXPECT_NEAR(length(o), c.length, 1e-9 * c.length) << c.name;
        }
        // Every point of the result lies at the distance from the original.
        double len = length(o);
        for (int k = 0; k <= 40; ++k) {
            ZcGePoint3d p, n;
            ASSERT_EQ(pointAtDist(o, len * k / 40, p), Status::kOk);
            closestPointTo(c.curve, p, false, n);
            EXPECT_NEAR(std::hypot(p.x - n.x, p.y - n.y), std::fabs(c.distance), 1e-8)
                << c.name << " k=" << k;
        }
    }
}

TEST(CurveOffset, ExactShapes)
{
    std::vector<Curve> out;
    // The open L's outside corner is an arc of radius 1 round the vertex.
    ASSERT_EQ(offset(poly({{0, 0}, {10, 0}, {10, 10}}), 1.0, out), Status::kOk);
    ASSERT_EQ(out[0].vertices.size(), 4u);
    EXPECT_TRUE(near(out[0].vertices[1].point, P(10, -1), 1e-12));
    EXPECT_NEAR(out[0].vertices[1].bulge, std::tan(kPi / 8), 1e-12);
    EXPECT_TRUE(near(out[0].vertices[2].point, P(11, 0), 1e-12));
    // Inside the bend the two offsets are trimmed to their crossing.
    ASSERT_EQ(offset(poly({{0, 0}, {10, 0}, {10, 10}}), -1.0, out), Status::kOk);
    ASSERT_EQ(out[0].vertices.size(), 3u);
    EXPECT_TRUE(near(out[0].vertices[1].point, P(9, 1), 1e-12));
    // The half circle keeps its bulge and grows by the distance.
    ASSERT_EQ(offset(poly({{0, 0, 0, 5}, {10, 0, 1.0, 5}, {10, 10, 0, 5}}), 1.0, out), Status::kOk);
    ASSERT_EQ(out[0].vertices.size(), 3u);
    EXPECT_TRUE(near(out[0].vertices[1].point, P(10, -1, 5), 1e-12));
    EXPECT_DOUBLE_EQ(out[0].vertices[1].bulge, 1.0);
    EXPECT_TRUE(near(out[0].vertices[2].point, P(10, 11, 5), 1e-12));
}

TEST(CurveOffset, OtherKinds)
{
    std::vector<Curve> out;
    ASSERT_EQ(offset(Curve::line(P(0, 0, 3), P(10, 0, 4)), 2.0, out), Status::kOk);
    EXPECT_TRUE(near(out[0].start, P(0, -2, 3), 0));
    EXPECT_TRUE(near(out[0].end, P(10, -2, 4), 0));

    ASSERT_EQ(offset(Curve::circle(P(1, 1), 2.0), 0.5, out), Status::kOk);
    EXPECT_DOUBLE_EQ(out[0].radius, 2.5);
    ASSERT_EQ(offset(Curve::arc(P(1, 1), 2.0, 0.5, 1.5), -1.5, out), Status::kOk);
    EXPECT_DOUBLE_EQ(out[0].radius, 0.5);
    EXPECT_DOUBLE_EQ(out[0].startParam, 0.5);
    EXPECT_EQ(offset(Curve::circle(P(1, 1), 2.0), -2.0, out), Status::kDegenerate);
    EXPECT_EQ(offset(Curve::line(P(1, 1), P(1, 1)), 1.0, out), Status::kDegenerate);
    EXPECT_EQ(offset(poly({{0, 0}, {4, 0}, {4, 2}, {0, 2}}, true), -1.5, out), Status::kDegenerate);
    EXPECT_EQ(offset(Curve::line(P(0, 0), P(1, 0)), std::nan(""), out), Status::kInvalidInput);
    ASSERT_EQ(offset(poly({{0, 0}, {4, 0}}), 0.0, out), Status::kOk);
    EXPECT_EQ(out[0].vertices.size(), 2u);

    // An ellipse offsets to a polyline of arcs on the true offset curve.
    Curve el = Curve::ellipse(ZcGeVector3d(3, 0, 0), 0.5, P(2, 1));
    for (double d : {0.4, -0.4}) {
        ASSERT_EQ(offset(el, d, out), Status::kOk) << d;
        ASSERT_EQ(out.size(), 1u);
        EXPECT_TRUE(isClosed(out[0]));
        double len = length(out[0]);
        for (int k = 0; k < 50; ++k) {
            ZcGePoint3d p, n;
            pointAtDist(out[0], len * k / 50, p);
            closestPointTo(el, p, false, n);
            EXPECT_NEAR(p.distanceTo(n), std::fabs(d), 1e-8) << d << " k=" << k;
        }
    }
}

struct SplitCase {
    const char* name;
    Curve curve;
    std::vector<double> params;
    std::size_t pieces;
};

// Splitting and joining back gives the same geometry: the same length, the
// same area and the same points along the curve.
TEST(CurveSplitJoin, RoundTrip)
{
    const SplitCase cases[] = {
        {"bulged polyline",
         poly({{0, 0, 0.5, 1}, {10, 0, 0, 2}, {10, 10, -1.0, 3}, {0, 10}}),
         {0.5, 1.0, 2.25},
         4},
        {"closed bulged polyline",
         poly({{0, 0, 0.3}, {10, 0}, {10, 10, -0.2}, {0, 10, 1.0}}, true),
         {0.5, 2.7},
         2},
        {"closed polyline cut at its start",
         poly({{0, 0}, {10, 0}, {10, 10}}, true),
         {0.0, 1.5},
         2},
        {"line", Curve::line(P(0, 0, 1), P(10, 5, 2)), {2.0, 7.5}, 3},
        {"arc", Curve::arc(P(0, 0), 2.0, 0.2, 3.0), {1.0, 2.0}, 3},
        {"circle cut twice", Curve::circle(P(5, 5), 2.0), {1.0, 4.0}, 2},
        {"survey polyline",
         poly({{0, 0, 0.2}, {50, 10}, {80, -20}}, false, kSurvey),
         {0.3, 1.7},
         3},
    };
    for (const auto& c : cases) {
        std::vector<Curve> pieces;
        ASSERT_EQ(splitAtParams(c.curve, c.params, pieces), Status::kOk) << c.name;
        ASSERT_EQ(pieces.size(), c.pieces) << c.name;
        double sum = 0.0;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            sum += length(pieces[i]);
            if (i > 0) {
                EXPECT_TRUE(near(startPoint(pieces[i]), endPoint(pieces[i - 1]), 1e-9)) << c.name;
            }
        }
        EXPECT_NEAR(sum, length(c.curve), 1e-9) << c.name;

        Curve joined;
        ASSERT_EQ(join(pieces, joined), Status::kOk) << c.name;
        EXPECT_EQ(isClosed(joined), isClosed(c.curve)) << c.name;
        EXPECT_NEAR(length(joined), length(c.curve), 1e-9) << c.name;
        EXPECT_NEAR(signedArea(joined), signedArea(c.curve), 1e-8) << c.name;
        // Walk both from the first cut (the joined curve starts there when
        // the original is closed).
        double offset = 0.0;
        if (isClosed(c.curve)) {
            std::vector<double> sorted = c.params;
            std::sort(sorted.begin(), sorted.end());
            distAtParam(c.curve, sorted[0], offset);
        }
        double len = length(c.curve);
        for (int k = 0; k < 20; ++k) {
            ZcGePoint3d a, b;
            pointAtDist(c.curve, std::fmod(offset + len * k / 20, len), a);
            pointAtDist(joined, len * k / 20, b);
            EXPECT_TRUE(near(a, b, 1e-8)) << c.name << " k=" << k;
        }
    }
}

TEST(CurveSplit, CountsAndKinds)
{
    std::vector<Curve> pieces;
    // A closed curve cut at one point gives one piece all the way round.
    ASSERT_EQ(splitAtParams(Curve::circle(P(0, 0), 1.0), {kPi / 2}, pieces), Status::kOk);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].kind, Kind::kArc);
    EXPECT_NEAR(pieces[0].endParam - pieces[0].startParam, 2 * kPi, 1e-12);
    EXPECT_TRUE(near(startPoint(pieces[0]), P(0, 1), 1e-12));

    ASSERT_EQ(splitAtParams(poly({{0, 0}, {1, 0}, {1, 1}}, true), {0.5}, pieces), Status::kOk);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].vertices.size(), 5u);
    EXPECT_FALSE(isClosed(pieces[0]));

    // Cuts at the ends of an open curve or on top of each other count once.
    Curve line = Curve::line(P(0, 0), P(10, 0));
    ASSERT_EQ(splitAtParams(line, {0.0, 10.0, 4.0, 4.0 + 1e-12}, pieces), Status::kOk);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].kind, Kind::kLine);
    ASSERT_EQ(splitAtParams(line, {0.0, 10.0}, pieces), Status::kOk);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(splitAtParams(line, {11.0}, pieces), Status::kOutOfRange);

    // Ellipse arcs stay elliptical.
    ASSERT_EQ(
        splitAtParams(Curve::ellipse(ZcGeVector3d(2, 0, 0), 0.5, P(0, 0)), {1.0, 2.0}, pieces),
        Status::kOk);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].kind, Kind::kEllipse);
    EXPECT_DOUBLE_EQ(pieces[0].startParam, 1.0);
    EXPECT_DOUBLE_EQ(pieces[1].endParam, 1.0 + 2 * kPi);

    // At points: a crossing at elevation 0 cuts a contour at its elevation.
    Curve contour = poly({{0, 0, 0, 125}, {10, 0, 0, 125}, {10, 10, 0, 125}});
    ASSERT_EQ(splitAtPoints(contour, {P(10, 4, 0)}, pieces), Status::kOk);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_TRUE(near(endPoint(pieces[0]), P(10, 4, 125), 1e-12));
    EXPECT_EQ(splitAtPoints(contour, {P(11, 4, 0)}, pieces), Status::kPointNotOnCurve);
}

TEST(CurveJoin, ChainsInAnyDirection)
{
    Curve out;
    std::vector<std::size_t> left;
    // End to start, end to end (reversed) and onto the chain's start.
    ASSERT_EQ(join({Curve::line(P(1, 0), P(2, 0)), Curve::line(P(3, 0), P(2, 0)),
                    Curve::line(P(0, 0), P(1, 0)), Curve::arc(P(3, 1), 1.0, 1.5 * kPi, 0.0)},
                   out, &left),
              Status::kOk);
    ASSERT_EQ(out.vertices.size(), 5u);
    EXPECT_TRUE(near(out.vertices[0].point, P(0, 0), 0));
    EXPECT_TRUE(near(out.vertices[3].point, P(3, 0), 0));
    EXPECT_NEAR(out.vertices[3].bulge, std::tan(kPi / 8), 1e-12);
    EXPECT_TRUE(near(out.vertices[4].point, P(4, 1), 1e-12));
    EXPECT_TRUE(left.empty());

    // A gap leaves a curve out; the chain is still returned.
    ASSERT_EQ(join({Curve::line(P(0, 0), P(1, 0)), Curve::line(P(5, 5), P(6, 6))}, out, &left),
              Status::kNotConnected);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0], 1u);
    EXPECT_EQ(out.vertices.size(), 2u);

    // Ends within the tolerance meet at the chain's end; a chain back to its
    // start closes.
    ASSERT_EQ(join({Curve::line(P(0, 0), P(1, 0)), Curve::line(P(1, 1e-7), P(1, 1)),
                    Curve::line(P(1, 1), P(0, 0))},
                   out, nullptr, ZcGeTol(1e-6, 1e-6)),
              Status::kOk);
    EXPECT_TRUE(out.closed);
    EXPECT_EQ(out.vertices.size(), 3u);
    EXPECT_TRUE(near(out.vertices[1].point, P(1, 0), 0));

    // One curve alone; a circle alone becomes a closed polyline.
    ASSERT_EQ(join({Curve::circle(P(0, 0), 1.0)}, out), Status::kOk);
    EXPECT_TRUE(out.closed);
    EXPECT_NEAR(signedArea(out), kPi, 1e-12);

    // A 3D polyline makes the result 3D; arcs cannot join it, nor ellipses.
    ASSERT_EQ(join({Curve::polyline3d({P(0, 0, 1), P(1, 0, 2)}, false),
                    Curve::line(P(1, 0, 2), P(2, 0, 5))},
                   out),
              Status::kOk);
    EXPECT_TRUE(out.is3d);
    EXPECT_DOUBLE_EQ(out.vertices.back().point.z, 5.0);
    EXPECT_EQ(join({Curve::polyline3d({P(0, 0, 1), P(1, 0, 2)}, false),
                    Curve::arc(P(1, 1), 1.0, 1.5 * kPi, 0)},
                   out),
              Status::kNotApplicable);
    EXPECT_EQ(join({Curve::ellipse(ZcGeVector3d(1, 0, 0), 1.0, P(0, 0))}, out),
              Status::kNotApplicable);
    EXPECT_EQ(join({}, out), Status::kInvalidInput);
}

} // namespace
