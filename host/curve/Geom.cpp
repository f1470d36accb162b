// Geom.cpp - breaking kernel curves into primitives relative to a local
// origin.
#include "CurvePrim.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace host::curve::detail {

namespace {

// Bulges below this are straight to the last bit: the sagitta is below the
// round-off of the chord itself.
constexpr double kStraightBulge = 1e-16;

// Every coordinate handed to a primitive has this origin taken off, so later products work on
// small numbers; intersect() adds the origin back to the points it reports.
V2 plan(const ZcGePoint3d& p, const V2& origin)
{
    return {p.x - origin.x, p.y - origin.y};
}

// The curve's parameter on arcs and circles is the angle itself, so a0 and a1 become p0 and p1. A
// quarter turn gives bulge tan(pi / 8), about 0.414, and a half turn gives 1, the largest the
// caller below asks for.
Prim arcPrim(const V2& center, double radius, double a0, double a1, double z)
{
    Prim p;
    p.type = PrimType::kArc;
    p.a = center + V2(std::cos(a0), std::sin(a0)) * radius;
    p.b = center + V2(std::cos(a1), std::sin(a1)) * radius;
    p.za = p.zb = z;
    p.theta = a1 - a0;
    p.bulge = std::tan(p.theta / 4.0);
    p.p0 = a0;
    p.p1 = a1;
    return p;
}

// Widens the ends of a curved primitive over the rest of its circle or
// ellipse: all of the gap to one extended end, half of it to each when both
// ends of the same primitive are extended.
void extendCurved(Prim& p, bool atStart, bool atEnd, double gapShare)
{
    // Radians per unit of u. A polyline arc may sweep clockwise, so its sign is dropped; widening
    // is the same either way.
    double rate = p.type == PrimType::kArc ? std::fabs(p.theta) : p.dt;
    double gap = kTwoPi - rate;
    // A full turn has nothing left to widen into, and a zero rate would divide by zero below; both
    // keep the window [0, 1].
    if (gap <= 0.0 || rate <= 0.0)
        return;
    // For a quarter turn the gap is 3 * pi / 2. Extending only the start gives uMin = -3;
    // extending both gives [-1.5, 2.5], which is four quarters, exactly one turn.
    double share = (atStart && atEnd) ? 0.5 * gap : gap;
    share = std::min(share, gapShare);
    if (atStart)
        p.uMin = -share / rate;
    if (atEnd)
        p.uMax = 1.0 + share / rate;
}

void extendPrim(Prim& p, bool atStart, bool atEnd)
{
    // A point has no direction to run along, so its window stays [0, 1].
    if (p.degenerate())
        return;
    if (p.type == PrimType::kSeg) {
        if (atStart)
            p.uMin = -kInf;
        if (atEnd)
            p.uMax = kInf;
        return;
    }
    extendCurved(p, atStart, atEnd, kTwoPi);
}

} // namespace

// Raises a tolerance finer than the coordinates can resolve: at magnitude 1e6 the floor is about
// 3.6e-9.
double effectiveTol(const ZcGeTol& tol, double magnitude)
{
    return std::max(tol.equalPoint(), 16.0 * DBL_EPSILON * magnitude);
}

V2 curveOrigin(const Curve& c)
{
    switch (c.kind) {
    case Kind::kLine:
        return {c.start.x, c.start.y};
    case Kind::kArc:
    case Kind::kCircle:
    case Kind::kEllipse:
        return {c.center.x, c.center.y};
    case Kind::kPolyline:
        if (!c.vertices.empty())
            return {c.vertices[0].point.x, c.vertices[0].point.y};
        break;
    }
    return {};
}

// Measured on the original coordinates, before any origin is subtracted, because their round-off
// is already in the input.
double curveMagnitude(const Curve& c)
{
    double m = 0.0;
    auto add = [&](const ZcGePoint3d& p, double r) {
        m = std::max(m, std::max(std::fabs(p.x), std::fabs(p.y)) + r);
    };
    switch (c.kind) {
    case Kind::kLine:
        add(c.start, 0.0);
        add(c.end, 0.0);
        break;
    case Kind::kArc:
    case Kind::kCircle:
        add(c.center, c.radius);
        break;
    case Kind::kEllipse:
        add(c.center, c.majorAxis.length());
        break;
    case Kind::kPolyline:
        for (const auto& v : c.vertices)
            add(v.point, 0.0);
        break;
    }
    return m;
}

Geom buildGeom(const Curve& c, const V2& origin, bool extendStart, bool extendEnd,
               const ZcGeTol& tol)
{
    Geom g;
    g.origin = origin;
    g.tol = effectiveTol(tol, curveMagnitude(c));
    g.closed = isClosed(c);
    g.periodic = isPeriodic(c);
    g.start = startParam(c);
    g.end = endParam(c);
    // Closed curves have no free end, so every window stays [0, 1].
    if (g.closed)
        extendStart = extendEnd = false;

    switch (c.kind) {
    case Kind::kLine: {
        Prim p;
        p.a = plan(c.start, origin);
        p.b = plan(c.end, origin);
        p.za = c.start.z;
        p.zb = c.end.z;
        p.p0 = 0.0;
        // The parameter is distance in 3D, while a and b are plan points. A vertical line is
        // therefore degenerate in plan yet still has a parameter range.
        p.p1 = c.start.distanceTo(c.end);
        extendPrim(p, extendStart, extendEnd);
        g.prims.push_back(p);
        break;
    }
    case Kind::kArc:
    case Kind::kCircle: {
        V2 center = plan(c.center, origin);
        double a0 = c.startParam, a1 = c.endParam, sweep = a1 - a0;
        // Arcs beyond a half turn are held as two halves, so that no
        // primitive's chord shrinks towards a point.
        if (sweep <= kPi + 1e-12) {
            Prim p = arcPrim(center, c.radius, a0, a1, c.center.z);
            if (c.kind == Kind::kArc)
                extendCurved(p, extendStart, extendEnd, kTwoPi);
            g.prims.push_back(p);
        } else {
            double mid = a0 + 0.5 * sweep;
            Prim p = arcPrim(center, c.radius, a0, mid, c.center.z);
            Prim q = arcPrim(center, c.radius, mid, a1, c.center.z);
            // The halves share their joint bit for bit, leaving no gap between them.
            q.a = p.b;
            // With both ends extended, a sweep of 3 * pi / 2 has halves of 3 * pi / 4 and a half
            // gap of pi / 4, so uMin = -1/3 and uMax = 4/3: the windows meet opposite the arc's
            // middle.
            double halfGap = 0.5 * (kTwoPi - sweep);
            if (extendStart && halfGap > 0.0)
                p.uMin = -halfGap / std::fabs(p.theta);
            if (extendEnd && halfGap > 0.0)
                q.uMax = 1.0 + halfGap / std::fabs(q.theta);
            g.prims.push_back(p);
            g.prims.push_back(q);
        }
        break;
    }
    case Kind::kEllipse: {
        Prim p;
        p.type = PrimType::kEll;
        p.c = plan(c.center, origin);
        p.maj = V2(c.majorAxis.x, c.majorAxis.y);
        // The major axis turned a quarter counter-clockwise and scaled: (4, 0) with ratio 0.5
        // gives (0, 2).
        p.mnr = V2(-p.maj.y, p.maj.x) * c.radiusRatio;
        p.t0 = c.startParam;
        p.dt = c.endParam - c.startParam;
        p.a = p.c + p.maj * std::cos(p.t0) + p.mnr * std::sin(p.t0);
        // Sine and cosine one turn apart differ by round-off, so a full ellipse copies its start
        // to close exactly.
        p.b = g.periodic ? p.a : p.c + p.maj * std::cos(c.endParam) + p.mnr * std::sin(c.endParam);
        p.za = p.zb = c.center.z;
        p.p0 = c.startParam;
        p.p1 = c.endParam;
        extendCurved(p, extendStart, extendEnd, kTwoPi);
        g.prims.push_back(p);
        break;
    }
    case Kind::kPolyline: {
        std::size_t n = c.vertices.size();
        std::size_t segs = segmentCount(c);
        g.prims.reserve(std::max<std::size_t>(segs, 1));
        // Keeps one zero-length primitive, so that locate() and the extension code can count on a
        // non-empty list. p0 and p1 both stay 0.
        if (segs == 0) {
            Prim p;
            p.a = p.b = plan(c.vertices[0].point, origin);
            p.za = p.zb = c.vertices[0].point.z;
            g.prims.push_back(p);
            break;
        }
        for (std::size_t i = 0; i < segs; ++i) {
            const PolyVertex& v0 = c.vertices[i];
            // The modulo leads the closing segment back to vertex 0.
            const PolyVertex& v1 = c.vertices[(i + 1) % n];
            Prim p;
            p.a = plan(v0.point, origin);
            p.b = plan(v1.point, origin);
            p.za = v0.point.z;
            p.zb = v1.point.z;
            // Each segment spans one unit of parameter, whatever its length: 2.25 is a quarter of
            // the way along segment 2.
            p.p0 = static_cast<double>(i);
            p.p1 = static_cast<double>(i + 1);
            double bulge = c.is3d ? 0.0 : v0.bulge;
            // The type is still kSeg here, so degenerate() really compares the ends; it would
            // return false once the type is kArc. Coincident ends stay a zero-length segment,
            // since an arc needs a chord.
            if (std::fabs(bulge) > kStraightBulge && !p.degenerate()) {
                p.type = PrimType::kArc;
                p.bulge = bulge;
                p.theta = 4.0 * std::atan(bulge);
            }
            g.prims.push_back(p);
        }
        if (extendStart || extendEnd) {
            // Extend the first and last segments that have a length (a
            // repeated end vertex leaves a zero-length segment behind).
            std::size_t first = 0, last = g.prims.size() - 1;
            // If every segment is degenerate, first stops at last and extendPrim() leaves that one
            // alone.
            while (first < last && g.prims[first].degenerate())
                ++first;
            while (last > first && g.prims[last].degenerate())
                --last;
            // A lone arc must get both flags in one call, so that its gap is split; two calls
            // would give each end the whole gap.
            if (first == last) {
                extendPrim(g.prims[first], extendStart, extendEnd);
            } else {
                extendPrim(g.prims[first], extendStart, false);
                extendPrim(g.prims[last], false, extendEnd);
            }
        }
        break;
    }
    }
    return g;
}

// Needs primitives in ascending p0. A parameter on a joint belongs to the later primitive: with
// four polyline segments, 2.0 gives index 2, u = 0, while the end, 4.0, gives index 3, u = 1.
void locate(const Geom& g, double param, std::size_t& index, double& u)
{
    auto it = std::upper_bound(g.prims.begin(), g.prims.end(), param,
                               [](double v, const Prim& p) { return v < p.p0; });
    index = it == g.prims.begin() ? 0 : static_cast<std::size_t>(it - g.prims.begin()) - 1;
    const Prim& p = g.prims[index];
    // The zero-range primitive of a single-vertex polyline would divide by zero.
    u = p.p1 == p.p0 ? 0.0 : (param - p.p0) / (p.p1 - p.p0);
    // Round-off, or a parameter outside the range, lands on the nearest end; widened windows play
    // no part here.
    u = std::max(0.0, std::min(1.0, u));
}

} // namespace host::curve::detail
