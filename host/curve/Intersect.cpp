// Intersect.cpp - plan intersections of two primitives and of two curves.
//
// Two straight segments meet in closed form. Every pair with a curved
// primitive is solved by walking the curved one: the signed distance from
// its points to the other's carrier (line, circle or ellipse) is sampled
// densely enough that each root or near-root is bracketed, then roots are
// refined by bisection-secant steps and near-roots (tangencies within the
// tolerance) by minimising the distance. This keeps nearly straight arcs,
// concentric and tangent circles and ellipses on one path with no special
// case that can divide by zero.
#include "ZcCurveKernel.h"

#include "CurvePrim.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>

namespace host::curve {

using namespace detail;

namespace {

double angularRate(const Prim& p)
{
    return p.type == PrimType::kArc ? std::fabs(p.theta) : p.dt;
}

// Signed distance of q to the carrier of p (positive on the right of a
// line, outside a circle or an ellipse); first order for ellipses, which is
// exact on the curve and right in sign everywhere.
double carrierDist(const Prim& p, const V2& q)
{
    switch (p.type) {
    case PrimType::kSeg: {
        V2 d = p.b - p.a;
        double len = d.length();
        return len > 0.0 ? (q - p.a).crossProduct(d) / len : (q - p.a).length();
    }
    case PrimType::kArc:
        return ArcFrame(p).circleDist(q);
    case PrimType::kEll: {
        V2 d = q - p.c;
        double m2 = p.maj.lengthSqrd(), n2 = p.mnr.lengthSqrd();
        double x = d.dotProduct(p.maj) / m2, y = d.dotProduct(p.mnr) / n2;
        double f = x * x + y * y - 1.0;
        V2 grad = p.maj * (2.0 * x / m2) + p.mnr * (2.0 * y / n2);
        double g = grad.length();
        return g > 0.0 ? f / g : -std::sqrt(n2);
    }
    }
    return 0.0;
}

struct Window {
    double lo, hi;
};

Window windowOf(const Prim& p, bool ext)
{
    return ext ? Window{p.uMin, p.uMax} : Window{0.0, 1.0};
}

// u of a point on p's carrier, placed in or next to the window; false when
// the point is farther than tol from p restricted to the window.
bool uOnPrim(const Prim& p, const V2& q, const Window& w, double tol, double& u)
{
    u = primClosestU(p, q, w.lo, w.hi);
    return (primPoint(p, u) - q).length() <= tol;
}

// Root of g on [a, b] with g(a), g(b) of opposite signs (Illinois method).
template <class F> double findRoot(F g, double a, double b, double ga, double gb)
{
    int side = 0;
    double c = a;
    for (int i = 0; i < 100; ++i) {
        c = (a * gb - b * ga) / (gb - ga);
        if (!(c > std::min(a, b) && c < std::max(a, b)))
            c = 0.5 * (a + b);
        double gc = g(c);
        if (gc == 0.0 ||
            std::fabs(b - a) <= 4 * DBL_EPSILON * (std::fabs(a) + std::fabs(b)) + 1e-300)
            return c;
        if ((gc > 0.0) == (gb > 0.0)) {
            b = c;
            gb = gc;
            if (side == -1)
                ga *= 0.5;
            side = -1;
        } else {
            a = c;
            ga = gc;
            if (side == 1)
                gb *= 0.5;
            side = 1;
        }
    }
    return c;
}

// Sharpens the tangent point found by minimisation where a closed form
// exists: on an arc touching a line, the point whose tangent is parallel to
// the line; on an arc touching a circle of moderate size, the point on the
// line of centres.
double refineTangent(const Prim& walked, const Prim& other, double u)
{
    if (walked.type != PrimType::kArc)
        return u;
    double period = kTwoPi / std::fabs(walked.theta);
    auto nearest = [&](double cand) {
        // Candidate repeats every half turn; take the one nearest u.
        double half = 0.5 * period;
        double k = std::round((u - cand) / half);
        return cand + k * half;
    };
    V2 chord = walked.b - walked.a;
    double chordAngle = std::atan2(chord.y, chord.x);
    if (other.type == PrimType::kSeg) {
        V2 d = other.b - other.a;
        if (d.x == 0.0 && d.y == 0.0)
            return u;
        // Tangent at u points along chordAngle + theta * u - theta / 2.
        double phi = std::atan2(d.y, d.x) - chordAngle;
        double cand = nearest((phi + walked.theta / 2.0) / walked.theta);
        return std::fabs(cand - u) < 1e-3 * period ? cand : u;
    }
    if (other.type == PrimType::kArc) {
        ArcFrame fw(walked), fo(other);
        double rw = fw.radius(), ro = fo.radius();
        double scale = std::max((walked.b - walked.a).length(), (other.b - other.a).length());
        if (rw > 1e4 * scale || ro > 1e4 * scale)
            return u;
        auto center = [](const Prim& p, const ArcFrame& f) {
            double k = f.K / p.bulge; // signed distance of the centre from the chord
            return f.m + f.ey * k;
        };
        V2 cw = center(walked, fw), co = center(other, fo);
        V2 dir = co - cw;
        if (dir.length() == 0.0)
            return u;
        V2 onCircle = cw + dir.normal() * rw;
        double cand = nearest(primUOf(walked, onCircle, u - 0.5 * period));
        return std::fabs(cand - u) < 1e-3 * period ? cand : u;
    }
    return u;
}

void addHit(std::vector<Hit>& out, double uA, double uB, const V2& point, int overlap = 0)
{
    Hit h;
    h.uA = uA;
    h.uB = uB;
    h.point = point;
    h.overlap = overlap;
    out.push_back(h);
}

void segSeg(const Prim& A, const Prim& B, const Window& wa, const Window& wb, double tol,
            std::vector<Hit>& out)
{
    V2 dA = A.b - A.a, dB = B.b - B.a;
    double lA = dA.length(), lB = dB.length();
    double tolA = tol / lA, tolB = tol / lB;
    bool collinear = std::fabs((B.a - A.a).crossProduct(dA)) / lA <= tol &&
                     std::fabs((B.b - A.a).crossProduct(dA)) / lA <= tol &&
                     std::fabs((A.a - B.a).crossProduct(dB)) / lB <= tol &&
                     std::fabs((A.b - B.a).crossProduct(dB)) / lB <= tol;
    if (collinear) {
        double t0 = (B.a - A.a).dotProduct(dA) / (lA * lA),
               t1 = (B.b - A.a).dotProduct(dA) / (lA * lA);
        double slope = t1 - t0;
        double x = t0 + slope * wb.lo, y = t0 + slope * wb.hi;
        if (slope < 0.0)
            std::swap(x, y);
        if (std::isnan(x))
            x = -kInf;
        if (std::isnan(y))
            y = kInf;
        double s = std::max(wa.lo, x), e = std::min(wa.hi, y);
        if (e < s - tolA)
            return;
        auto uB = [&](double t) { return (primPoint(A, t) - B.a).dotProduct(dB) / (lB * lB); };
        if ((e - s) * lA <= tol) {
            double t = std::isfinite(s) ? (std::isfinite(e) ? 0.5 * (s + e) : s) : e;
            addHit(out, t, uB(t), primPoint(A, t));
            return;
        }
        // An overlap of two unbounded lines has no ends to report.
        if (std::isfinite(s))
            addHit(out, s, uB(s), primPoint(A, s), 1);
        if (std::isfinite(e))
            addHit(out, e, uB(e), primPoint(A, e), 2);
        return;
    }
    double denom = dA.crossProduct(dB);
    if (denom == 0.0)
        return;
    V2 w = B.a - A.a;
    double t = w.crossProduct(dB) / denom, u = w.crossProduct(dA) / denom;
    if (t < wa.lo - tolA || t > wa.hi + tolA || u < wb.lo - tolB || u > wb.hi + tolB)
        return;
    t = std::max(wa.lo, std::min(wa.hi, t));
    u = std::max(wb.lo, std::min(wb.hi, u));
    addHit(out, t, u, primPoint(A, t));
}

// Whether two curved primitives run on the same circle or ellipse.
bool sameCarrier(const Prim& A, const Prim& B, double tol)
{
    for (double u : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        if (std::fabs(carrierDist(A, primPoint(B, u))) > tol ||
            std::fabs(carrierDist(B, primPoint(A, u))) > tol)
            return false;
    }
    return true;
}

void overlapCurved(const Prim& A, const Prim& B, const Window& wa, const Window& wb, double tol,
                   std::vector<Hit>& out)
{
    double rateA = angularRate(A), rateB = angularRate(B);
    double period = kTwoPi / rateA;
    // Ellipses always run counter-clockwise, arcs by the sign of their sweep.
    auto ccw = [](const Prim& p) { return p.type == PrimType::kEll || p.theta > 0.0; };
    bool same = ccw(A) == ccw(B);
    double span = (wb.hi - wb.lo) * rateB / rateA;
    double x0 = primUOf(A, primPoint(B, wb.lo), 0.0);
    double lo = same ? x0 : x0 - span, hi = same ? x0 + span : x0;
    double lenPerU = primPlanLength(A);
    double tolU = lenPerU > 0.0 ? tol / lenPerU : 0.0;
    for (int k = -2; k <= 2; ++k) {
        double s = std::max(wa.lo, lo + k * period), e = std::min(wa.hi, hi + k * period);
        if (e < s - tolU)
            continue;
        auto emit = [&](double t, int flag) {
            V2 p = primPoint(A, t);
            double uB = primClosestU(B, p, wb.lo, wb.hi);
            addHit(out, t, uB, p, flag);
        };
        if ((e - s) * lenPerU <= tol) {
            emit(0.5 * (s + e), 0);
        } else {
            emit(s, 1);
            emit(e, 2);
        }
    }
}

// Walks the curved primitive W over its window and finds where it meets the
// carrier of O, then keeps the points that lie on O's window.
void walkCurved(const Prim& W, const Prim& O, const Window& ww, const Window& wo, double tol,
                bool swapped, std::vector<Hit>& out)
{
    auto g = [&](double u) { return carrierDist(O, primPoint(W, u)); };
    double angle = (ww.hi - ww.lo) * angularRate(W);
    double density = 1.0;
    if (W.type == PrimType::kEll)
        density *= std::ceil(1.0 / std::sqrt(W.mnr.length() / W.maj.length()));
    if (O.type == PrimType::kEll)
        density *= std::ceil(1.0 / std::sqrt(O.mnr.length() / O.maj.length()));
    int n =
        static_cast<int>(std::min(8192.0, std::max(16.0, std::ceil(angle / (kPi / 32)) * density)));

    std::vector<double> us(n + 1), gs(n + 1);
    for (int i = 0; i <= n; ++i) {
        us[i] = ww.lo + (ww.hi - ww.lo) * i / n;
        gs[i] = g(us[i]);
    }
    std::vector<double> roots;
    for (int i = 0; i < n; ++i) {
        if (gs[i] == 0.0)
            roots.push_back(us[i]);
        else if ((gs[i] > 0.0) != (gs[i + 1] > 0.0) && gs[i + 1] != 0.0)
            roots.push_back(findRoot(g, us[i], us[i + 1], gs[i], gs[i + 1]));
    }
    if (gs[n] == 0.0)
        roots.push_back(us[n]);
    // Near-roots: a discrete extremum of the distance that does not change
    // sign may hide two close roots or a tangency. At most one extremum of
    // each kind lies between samples, so each hidden dip shows as a sample
    // nearer zero than its neighbours, or as a window end nearer zero than
    // the sample next to it.
    auto dip = [&](int i, int j, int k) {
        double sign = gs[j] > 0.0 ? 1.0 : -1.0;
        double um = goldenMin([&](double u) { return sign * g(u); }, us[i], us[k]);
        double gm = g(um);
        // A dip that crosses zero by no more than the tolerance is one
        // tangency, not two crossings a round-off's square root apart.
        if (sign * gm < 0.0 && std::fabs(gm) > tol) {
            roots.push_back(findRoot(g, us[i], um, gs[i], gm));
            roots.push_back(findRoot(g, um, us[k], gm, gs[k]));
        } else if (std::fabs(gm) <= tol) {
            // A tangent point that sharpens to beyond the window's end is a
            // touch at the end, which the end test below reports.
            // A tangency a hair from the end is the end: the neighbour
            // primitive then reports the very same point.
            double u = refineTangent(W, O, um);
            if (std::fabs(u - ww.lo) <= 1e-7)
                u = ww.lo;
            if (std::fabs(u - ww.hi) <= 1e-7)
                u = ww.hi;
            if (u >= ww.lo && u <= ww.hi)
                roots.push_back(u);
        }
    };
    auto sameSide = [&](int i, int j) {
        return gs[i] != 0.0 && gs[j] != 0.0 && (gs[i] > 0.0) == (gs[j] > 0.0);
    };
    for (int i = 1; i < n; ++i) {
        double a = std::fabs(gs[i - 1]), b = std::fabs(gs[i]), c = std::fabs(gs[i + 1]);
        if (b <= a && b <= c && sameSide(i - 1, i) && sameSide(i, i + 1))
            dip(i - 1, i, i + 1);
    }
    if (std::fabs(gs[0]) <= std::fabs(gs[1]) && sameSide(0, 1))
        dip(0, 0, 1);
    if (std::fabs(gs[n]) <= std::fabs(gs[n - 1]) && sameSide(n - 1, n))
        dip(n - 1, n, n);
    // Ends of the window touching the carrier.
    if (gs[0] != 0.0 && std::fabs(gs[0]) <= tol)
        roots.push_back(us[0]);
    if (gs[n] != 0.0 && std::fabs(gs[n]) <= tol)
        roots.push_back(us[n]);

    for (double u : roots) {
        V2 p = primPoint(W, u);
        double uo;
        if (!uOnPrim(O, p, wo, tol, uo))
            continue;
        if (swapped)
            addHit(out, uo, u, primPoint(O, uo));
        else
            addHit(out, u, uo, p);
    }
}

// Ends of either primitive that lie on the other: touches that a crossing
// test at a window's edge may round away.
void endTouches(const Prim& A, const Prim& B, const Window& wa, const Window& wb, double tol,
                std::vector<Hit>& out)
{
    for (double ua : {wa.lo, wa.hi}) {
        if (!std::isfinite(ua))
            continue;
        V2 p = primPoint(A, ua);
        double ub;
        if (uOnPrim(B, p, wb, tol, ub))
            addHit(out, ua, ub, p);
    }
    for (double ub : {wb.lo, wb.hi}) {
        if (!std::isfinite(ub))
            continue;
        V2 p = primPoint(B, ub);
        double ua;
        if (uOnPrim(A, p, wa, tol, ua))
            addHit(out, ua, ub, primPoint(A, ua));
    }
}

} // namespace

namespace detail {

void intersectPrims(const Prim& A, const Prim& B, bool extA, bool extB, double tol,
                    std::vector<Hit>& out)
{
    Window wa = windowOf(A, extA), wb = windowOf(B, extB);
    if (A.degenerate() || B.degenerate()) {
        endTouches(A, B, wa, wb, tol, out);
        return;
    }
    std::size_t first = out.size();
    if (A.type == PrimType::kSeg && B.type == PrimType::kSeg) {
        segSeg(A, B, wa, wb, tol, out);
    } else if (A.type != PrimType::kSeg && B.type != PrimType::kSeg && sameCarrier(A, B, tol)) {
        overlapCurved(A, B, wa, wb, tol, out);
        return;
    } else if (B.type != PrimType::kSeg) {
        walkCurved(B, A, wb, wa, tol, true, out);
    } else {
        walkCurved(A, B, wa, wb, tol, false, out);
    }
    bool overlap = false;
    for (std::size_t i = first; i < out.size(); ++i)
        overlap = overlap || out[i].overlap != 0;
    if (!overlap)
        endTouches(A, B, wa, wb, tol, out);
}

} // namespace detail

namespace {

struct RawHit {
    Intersection x;
    V2 plan;
    int overlap = 0;
    long run = -1;
};

struct Box {
    V2 lo, hi;
};

Box boxOf(const Prim& p, bool ext, double tol)
{
    if (ext && (p.uMin != 0.0 || p.uMax != 1.0)) {
        if (p.type == PrimType::kSeg)
            return {V2(-kInf, -kInf), V2(kInf, kInf)};
        // The whole circle or ellipse.
        V2 lo(kInf, kInf), hi(-kInf, -kInf);
        V2 c;
        double r;
        if (p.type == PrimType::kArc) {
            ArcFrame f(p);
            r = f.radius();
            c = f.m + f.ey * (f.K / p.bulge);
        } else {
            c = p.c;
            r = p.maj.length();
        }
        lo = V2(c.x - r - tol, c.y - r - tol);
        hi = V2(c.x + r + tol, c.y + r + tol);
        return {lo, hi};
    }
    V2 lo(kInf, kInf), hi(-kInf, -kInf);
    primExtents(p, lo, hi);
    return {V2(lo.x - tol, lo.y - tol), V2(hi.x + tol, hi.y + tol)};
}

bool boxesMeet(const Box& a, const Box& b)
{
    return a.lo.x <= b.hi.x && b.lo.x <= a.hi.x && a.lo.y <= b.hi.y && b.lo.y <= a.hi.y;
}

// Index of the next primitive after i that has a length (wrapping on closed
// curves), or npos.
std::size_t nextReal(const Geom& g, std::size_t i)
{
    std::size_t n = g.prims.size();
    for (std::size_t k = 1; k < n; ++k) {
        std::size_t j = i + k;
        if (j >= n) {
            if (!g.closed)
                return static_cast<std::size_t>(-1);
            j -= n;
        }
        if (!g.prims[j].degenerate())
            return j;
    }
    return static_cast<std::size_t>(-1);
}

} // namespace

Status intersect(const Curve& a, const Curve& b, Extend extend, std::vector<Intersection>& result,
                 const ZcGeTol& tol)
{
    if (!isValid(a) || !isValid(b))
        return Status::kInvalidInput;
    bool extA = extend == Extend::kFirst || extend == Extend::kBoth;
    bool extB = extend == Extend::kSecond || extend == Extend::kBoth;
    bool self = &a == &b;
    V2 origin = curveOrigin(a);
    Geom ga = buildGeom(a, origin, extA, extA, tol);
    Geom gb = self ? ga : buildGeom(b, origin, extB, extB, tol);
    if (self)
        extB = extA;
    double e = std::max(ga.tol, gb.tol);

    std::vector<Box> boxB(gb.prims.size());
    for (std::size_t j = 0; j < gb.prims.size(); ++j)
        boxB[j] = boxOf(gb.prims[j], extB, e);
    std::vector<std::size_t> orderB(gb.prims.size());
    for (std::size_t j = 0; j < orderB.size(); ++j)
        orderB[j] = j;
    std::stable_sort(orderB.begin(), orderB.end(),
                     [&](std::size_t x, std::size_t y) { return boxB[x].lo.x < boxB[y].lo.x; });

    std::vector<RawHit> raw;
    std::vector<Hit> hits;
    long runCount = 0;
    for (std::size_t i = 0; i < ga.prims.size(); ++i) {
        const Prim& pa = ga.prims[i];
        Box ba = boxOf(pa, extA, e);
        for (std::size_t j : orderB) {
            if (boxB[j].lo.x > ba.hi.x)
                break;
            if (self && j <= i)
                continue;
            if (!boxesMeet(ba, boxB[j]))
                continue;
            const Prim& pb = gb.prims[j];
            hits.clear();
            intersectPrims(pa, pb, extA, extB, e, hits);
            bool adjacent = self && (nextReal(ga, i) == j || nextReal(ga, j) == i);
            // Neighbours meet at their shared vertex by construction; where
            // they run on tangentially, the touch found there is placed only
            // to the square root of the round-off along them.
            V2 shared = nextReal(ga, i) == j ? pa.b : pa.a;
            double near = std::max(e, 1e-6 * (primPlanLength(pa) + primPlanLength(pb)));
            long run = -1;
            for (const Hit& h : hits) {
                if (adjacent && h.overlap == 0 && (h.point - shared).length() <= near)
                    continue;
                RawHit r;
                r.plan = h.point;
                r.overlap = h.overlap;
                if (h.overlap == 1)
                    run = runCount++;
                r.run = h.overlap != 0 ? run : -1;
                r.x.paramA = pa.paramAt(h.uA);
                r.x.paramB = pb.paramAt(h.uB);
                if (ga.closed && r.x.paramA >= ga.end)
                    r.x.paramA = ga.start;
                if (gb.closed && r.x.paramB >= gb.end)
                    r.x.paramB = gb.start;
                r.x.point = ZcGePoint3d(h.point.x + origin.x, h.point.y + origin.y, pa.zAt(h.uA));
                raw.push_back(r);
            }
        }
    }

    // Overlap runs along A by parameter; on a closed curve a run may cross
    // the seam, so its end key runs on past the end.
    struct Run {
        RawHit begin, end;
        double from = 0.0, to = 0.0;
    };
    double period = ga.end - ga.start;
    std::map<long, Run> runMap;
    for (const auto& r : raw) {
        if (r.run < 0)
            continue;
        if (r.overlap == 1)
            runMap[r.run].begin = r;
        else
            runMap[r.run].end = r;
    }
    std::vector<Run> runs;
    for (auto& [id, run] : runMap) {
        run.from = run.begin.x.paramA;
        run.to = run.end.x.paramA;
        if (run.to < run.from) {
            if (ga.closed)
                run.to += period;
            else {
                std::swap(run.begin, run.end);
                std::swap(run.from, run.to);
            }
        }
        runs.push_back(run);
    }
    std::stable_sort(runs.begin(), runs.end(),
                     [](const Run& x, const Run& y) { return x.from < y.from; });
    // Runs that continue one another (an overlap across a vertex) become one.
    std::vector<Run> merged;
    for (const auto& r : runs) {
        if (!merged.empty() && (merged.back().end.plan - r.begin.plan).length() <= e &&
            r.to >= merged.back().to) {
            merged.back().end = r.end;
            merged.back().to = r.to;
        } else {
            merged.push_back(r);
        }
    }
    if (ga.closed && merged.size() > 1 &&
        (merged.back().end.plan - merged.front().begin.plan).length() <= e &&
        merged.back().to >= ga.end) {
        merged.front().begin = merged.back().begin;
        merged.front().from = merged.back().from - period;
        merged.pop_back();
    }
    // A closed curve overlapped all the way round has no ends to report.
    bool wholeOverlap =
        ga.closed && merged.size() == 1 && merged[0].to - merged[0].from >= period * (1.0 - 1e-12);

    std::vector<RawHit> keep;
    auto insideRun = [&](const RawHit& h) {
        for (const auto& r : runs) {
            double t = h.x.paramA;
            if (ga.closed && t < r.from)
                t += period;
            if ((t >= r.from && t <= r.to) || (h.plan - r.begin.plan).length() <= e ||
                (h.plan - r.end.plan).length() <= e)
                return true;
        }
        return false;
    };
    for (const auto& r : raw)
        if (r.run < 0 && !insideRun(r))
            keep.push_back(r);
    if (!wholeOverlap) {
        for (const auto& r : merged) {
            keep.push_back(r.begin);
            keep.push_back(r.end);
        }
    }
    std::stable_sort(keep.begin(), keep.end(), [](const RawHit& x, const RawHit& y) {
        return x.x.paramA < y.x.paramA || (x.x.paramA == y.x.paramA && x.x.paramB < y.x.paramB);
    });
    result.clear();
    std::vector<V2> taken;
    for (const auto& r : keep) {
        bool dup = false;
        for (const auto& t : taken)
            if ((t - r.plan).length() <= e) {
                dup = true;
                break;
            }
        if (dup)
            continue;
        taken.push_back(r.plan);
        result.push_back(r.x);
    }
    return Status::kOk;
}

} // namespace host::curve
