// CurveRandomTest.cpp - the kernel's exact answers against brute force on
// finely divided copies of random bulged polylines.
//
// Each polyline is replaced by short chords through points the kernel gives
// at its parameters; crossings of chords and the winding number of the
// chord ring are computed here independently. Near-tangent or near-boundary
// cases, where a chord's sag could change the answer, are left out.
#include "CurveTestSupport.h"

#include <cmath>
#include <random>

using namespace curvetest;

namespace {

Curve randomPolyline(std::mt19937& rng, bool closed, const ZcGeVector3d& at)
{
    std::uniform_real_distribution<double> coord(0.0, 100.0), bulge(-1.5, 1.5), pick(0.0, 1.0);
    std::vector<PolyVertex> v;
    for (int i = 0; i < 6; ++i) {
        double b = pick(rng) < 0.3 ? 0.0 : bulge(rng);
        v.push_back({ZcGePoint3d(coord(rng), coord(rng), 0.0) + at, b});
    }
    return Curve::polyline(std::move(v), closed);
}

std::vector<ZcGePoint3d> chords(const Curve& c, int perSegment)
{
    std::vector<ZcGePoint3d> pts;
    double e = endParam(c);
    int n = static_cast<int>(e) * perSegment;
    for (int k = 0; k <= n; ++k) {
        ZcGePoint3d p;
        pointAtParam(c, e * k / n, p);
        pts.push_back(p);
    }
    return pts;
}

double cross(const ZcGePoint3d& o, const ZcGePoint3d& a, const ZcGePoint3d& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

struct Crossing {
    ZcGePoint3d point;
    double angle; // sine of the crossing angle: small means near tangency
};

std::vector<Crossing> bruteCrossings(const std::vector<ZcGePoint3d>& a,
                                     const std::vector<ZcGePoint3d>& b)
{
    std::vector<Crossing> out;
    for (std::size_t i = 0; i + 1 < a.size(); ++i) {
        double ax0 = std::min(a[i].x, a[i + 1].x), ax1 = std::max(a[i].x, a[i + 1].x);
        double ay0 = std::min(a[i].y, a[i + 1].y), ay1 = std::max(a[i].y, a[i + 1].y);
        for (std::size_t j = 0; j + 1 < b.size(); ++j) {
            if (std::max(b[j].x, b[j + 1].x) < ax0 || std::min(b[j].x, b[j + 1].x) > ax1 ||
                std::max(b[j].y, b[j + 1].y) < ay0 || std::min(b[j].y, b[j + 1].y) > ay1)
                continue;
            double d1 = cross(a[i], a[i + 1], b[j]), d2 = cross(a[i], a[i + 1], b[j + 1]);
            double d3 = cross(b[j], b[j + 1], a[i]), d4 = cross(b[j], b[j + 1], a[i + 1]);
            if ((d1 > 0) == (d2 > 0) || (d3 > 0) == (d4 > 0))
                continue;
            double t = d3 / (d3 - d4);
            ZcGePoint3d p(a[i].x + t * (a[i + 1].x - a[i].x), a[i].y + t * (a[i + 1].y - a[i].y),
                          0.0);
            double la = a[i].distanceTo(a[i + 1]), lb = b[j].distanceTo(b[j + 1]);
            double sine = std::fabs((d1 - d2) / (la * lb));
            out.push_back({p, sine});
        }
    }
    return out;
}

TEST(CurveRandom, IntersectionsMatchBruteForce)
{
    std::mt19937 rng(20240611);
    int compared = 0;
    for (int round = 0; round < 200; ++round) {
        ZcGeVector3d at = round % 2 ? kSurvey : ZcGeVector3d();
        Curve a = randomPolyline(rng, round % 3 == 0, at),
              b = randomPolyline(rng, round % 4 == 0, at);
        std::vector<Intersection> xs;
        ASSERT_EQ(intersect(a, b, Extend::kNeither, xs), Status::kOk);
        std::vector<ZcGePoint3d> ca = chords(a, 200), cb = chords(b, 200);
        auto brute = bruteCrossings(ca, cb);
        bool delicate = false;
        for (const auto& c : brute)
            delicate = delicate || c.angle < 0.05;
        for (const auto& x : xs) {
            ZcGeVector3d da, db;
            firstDeriv(a, x.paramA, da);
            firstDeriv(b, x.paramB, db);
            double sine = std::fabs(da.normal().crossProduct(db.normal()).z);
            delicate = delicate || sine < 0.05;
        }
        if (delicate)
            continue;
        ++compared;
        ASSERT_EQ(xs.size(), brute.size()) << "round " << round << ": " << describe(xs);
        for (const auto& x : xs) {
            // Exact points lie on both curves...
            double t;
            EXPECT_EQ(paramAtPoint(a, x.point, t, ZcGeTol(1e-8, 1e-8)), Status::kOk) << round;
            EXPECT_EQ(paramAtPoint(b, x.point, t, ZcGeTol(1e-8, 1e-8)), Status::kOk) << round;
            // ...and next to a crossing of the chords (which sag off the arcs
            // by a few millimetres, more where the curves cross at a slant).
            double best = 1e300;
            for (const auto& c : brute)
                best = std::min(best, std::hypot(c.point.x - x.point.x, c.point.y - x.point.y));
            EXPECT_LT(best, 0.1) << round;
        }
    }
    EXPECT_GT(compared, 30) << compared;
}

TEST(CurveRandom, ContainmentMatchesWindingOfChords)
{
    std::mt19937 rng(77);
    std::uniform_real_distribution<double> coord(-10.0, 110.0);
    for (int round = 0; round < 60; ++round) {
        ZcGeVector3d at = round % 2 ? kSurvey : ZcGeVector3d();
        Curve c = randomPolyline(rng, true, at);
        std::vector<ZcGePoint3d> ring = chords(c, 400);
        for (int k = 0; k < 40; ++k) {
            ZcGePoint3d q = ZcGePoint3d(coord(rng), coord(rng), 0.0) + at;
            ZcGePoint3d near;
            closestPointTo(c, q, false, near);
            if (std::hypot(near.x - q.x, near.y - q.y) < 0.01)
                continue;
            int winding = 0;
            for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
                const ZcGePoint3d &p0 = ring[i], &p1 = ring[i + 1];
                if (p0.y <= q.y) {
                    if (p1.y > q.y && cross(p0, p1, q) > 0)
                        ++winding;
                } else if (p1.y <= q.y && cross(p0, p1, q) < 0) {
                    --winding;
                }
            }
            Containment w;
            ASSERT_EQ(containment(c, q, w), Status::kOk);
            EXPECT_EQ(w, winding != 0 ? Containment::kInside : Containment::kOutside)
                << "round " << round << " point " << q.x << ", " << q.y;
        }
    }
}

// Star-shaped outlines with bulged sides that do not cross themselves:
// every offset point lies at the distance from the original, whatever loops
// the raw offset made.
TEST(CurveRandom, OffsetsKeepTheirDistance)
{
    std::mt19937 rng(4242);
    std::uniform_real_distribution<double> radius(5.0, 40.0), bulge(-0.3, 0.3), jitter(-0.3, 0.3);
    int pieces = 0;
    for (int round = 0; round < 100; ++round) {
        ZcGeVector3d at = round % 2 ? kSurvey : ZcGeVector3d();
        std::vector<PolyVertex> v;
        int n = 5 + round % 7;
        for (int i = 0; i < n; ++i) {
            double a = 2 * kPi * (i + 0.5 + jitter(rng)) / n, r = radius(rng);
            v.push_back(
                {ZcGePoint3d(50 + r * std::cos(a), 50 + r * std::sin(a), 0.0) + at, bulge(rng)});
        }
        Curve c = Curve::polyline(std::move(v), round % 3 != 0);
        // Sharp vertices between strongly bulged sides can cross themselves,
        // at times only a hair from the vertex where the sides turn back by
        // more than a half turn; the offset of a self-crossing outline is
        // another matter.
        std::vector<Intersection> self;
        intersect(c, c, Extend::kNeither, self);
        bool cusp = false;
        for (std::size_t k = c.closed ? 0 : 1; k < c.vertices.size(); ++k) {
            ZcGeVector3d in, out;
            firstDeriv(c, (k == 0 ? endParam(c) : k) - 1e-9, in);
            firstDeriv(c, static_cast<double>(k), out);
            cusp = cusp || in.normal().dotProduct(out.normal()) < -0.995;
        }
        if (!self.empty() || cusp)
            continue;
        for (double d : {-6.0, -2.0, 1.5, 7.0}) {
            std::vector<Curve> out;
            Status st = offset(c, d, out);
            if (st == Status::kDegenerate)
                continue;
            ASSERT_EQ(st, Status::kOk) << round << " d=" << d;
            for (const auto& o : out) {
                ++pieces;
                double len = length(o);
                for (int k = 0; k <= 60; ++k) {
                    ZcGePoint3d p, q;
                    pointAtDist(o, len * k / 60, p);
                    closestPointTo(c, p, false, q);
                    EXPECT_NEAR(std::hypot(p.x - q.x, p.y - q.y), std::fabs(d), 1e-6)
                        << round << " d=" << d;
                }
            }
        }
    }
    EXPECT_GT(pieces, 100);
}

// A prepared curve answers every containment question exactly as the single
// question does: points anywhere in the box, at the vertices, on the curve
// and just inside and outside the tolerance of it, for curves of every kind,
// near the origin and at survey coordinates, with tolerances from none to
// large.
TEST(CurveRandom, PreparedContainmentAnswersAsContainment)
{
    std::mt19937 rng(20240607);
    std::uniform_real_distribution<double> pick(0.0, 1.0);
    std::vector<Curve> curves;
    for (const ZcGeVector3d& at : {ZcGeVector3d(), kSurvey}) {
        for (int i = 0; i < 12; ++i)
            curves.push_back(randomPolyline(rng, i % 3 != 0, at));
        curves.push_back(Curve::line(ZcGePoint3d(10, 10, 0) + at, ZcGePoint3d(60, 35, 0) + at));
        curves.push_back(Curve::arc(ZcGePoint3d(50, 50, 0) + at, 30, 0.3, 4.0));
        curves.push_back(Curve::circle(ZcGePoint3d(50, 50, 0) + at, 30));
        curves.push_back(Curve::ellipse(ZcGeVector3d(40, 10, 0), 0.4, ZcGePoint3d(50, 50, 0) + at));
        curves.push_back(
            Curve::ellipse(ZcGeVector3d(40, 10, 0), 0.4, ZcGePoint3d(50, 50, 0) + at, 1.0, 5.0));
        // A fine wavy ring of 3,000 vertices: the index many levels deep.
        std::vector<PolyVertex> ring;
        for (int k = 0; k < 3000; ++k) {
            double a = 2.0 * kPi * k / 3000, r = 40.0 * (1.0 + 0.1 * std::sin(29.0 * a));
            ring.push_back({ZcGePoint3d(50 + r * std::cos(a), 50 + r * std::sin(a), 0) + at,
                            k % 7 ? 0.0 : 0.2});
        }
        curves.push_back(Curve::polyline(std::move(ring), true));
    }
    int tested = 0, onBoundary = 0;
    for (std::size_t ci = 0; ci < curves.size(); ++ci) {
        const Curve& c = curves[ci];
        const PreparedContainment prepared(c);
        ASSERT_TRUE(prepared.valid()) << ci;
        Extents box;
        ASSERT_EQ(extents(c, box), Status::kOk);
        std::vector<ZcGePoint3d> pts;
        for (int k = 0; k < 150; ++k)
            pts.emplace_back(box.min.x - 5 + pick(rng) * (box.max.x - box.min.x + 10),
                             box.min.y - 5 + pick(rng) * (box.max.y - box.min.y + 10), 0.0);
        if (c.kind == Kind::kPolyline)
            for (std::size_t k = 0; k < c.vertices.size(); k += c.vertices.size() / 20 + 1)
                pts.push_back(c.vertices[k].point);
        for (int k = 0; k < 60; ++k) {
            double t = startParam(c) + (endParam(c) - startParam(c)) * pick(rng);
            ZcGePoint3d on;
            ZcGeVector3d d;
            if (pointAtParam(c, t, on) != Status::kOk || firstDeriv(c, t, d) != Status::kOk ||
                d.isZeroLength())
                continue;
            ZcGeVector3d n = ZcGeVector3d(-d.y, d.x, 0).normal();
            for (double off : {0.0, 0.5e-3, -0.5e-3, 2e-3, -2e-3, 1e-7, -1e-7})
                pts.push_back(on + n * off);
        }
        for (double tol : {0.0, 1e-8, 1e-3, 1.0})
            for (const ZcGePoint3d& p : pts) {
                Containment single = Containment::kOutside, fast = Containment::kInside;
                ASSERT_EQ(containment(c, p, single, ZcGeTol(tol, tol)), Status::kOk);
                ASSERT_EQ(prepared.containment(p, fast, ZcGeTol(tol, tol)), Status::kOk);
                ASSERT_EQ(fast, single)
                    << "curve " << ci << " tol " << tol << " at " << p.x << "," << p.y;
                ++tested;
                onBoundary += single == Containment::kOnBoundary;
            }
    }
    EXPECT_GT(onBoundary, tested / 10) << "the boundary cases were reached";
}

TEST(CurveRandom, PreparedContainmentRefusesWhatContainmentRefuses)
{
    Containment w = Containment::kInside;
    EXPECT_EQ(PreparedContainment().containment(P(0, 0), w), Status::kInvalidInput)
        << "nothing prepared";
    Curve broken = Curve::circle(P(0, 0), -1.0);
    PreparedContainment none(broken);
    EXPECT_FALSE(none.valid());
    EXPECT_EQ(none.containment(P(0, 0), w), Status::kInvalidInput);
    PreparedContainment square(poly({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, true));
    EXPECT_EQ(square.containment(P(NAN, 1), w), Status::kInvalidInput);
    EXPECT_EQ(square.containment(P(1, 1, INFINITY), w), Status::kInvalidInput);
    EXPECT_EQ(w, Containment::kInside) << "untouched on failure";
    PreparedContainment moved = std::move(square);
    ASSERT_EQ(moved.containment(P(5, 1), w), Status::kOk);
    EXPECT_EQ(w, Containment::kOutside);
    EXPECT_GT(moved.memoryBytes(), 0u);
}

} // namespace
