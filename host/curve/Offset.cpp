// Offset.cpp - parallel curves at a signed distance.
//
// Polylines (and ellipses, first approximated by arcs) follow the usual
// raw-offset-and-clip scheme: every segment is moved sideways, neighbours
// are trimmed to each other at concave corners and joined by an arc round
// the vertex at convex ones; the raw path is then cut at its own crossings
// and every piece that comes closer to the original than the distance is
// dropped, which removes the loops that narrow parts and tight bends leave.
// What remains is chained back into polylines.
#include "ZcCurveKernel.h"

#include "CurvePrim.h"

#include <algorithm>
#include <cmath>

namespace host::curve {

using namespace detail;

namespace {

V2 rightOf(const V2& t)
{
    return V2(t.y, -t.x);
}

Prim makePrim(const V2& a, const V2& b, double bulge, double za, double zb)
{
    Prim p;
    p.a = a;
    p.b = b;
    p.za = za;
    p.zb = zb;
    if (bulge != 0.0 && std::fabs(bulge) > 1e-16 && !(a.x == b.x && a.y == b.y)) {
        p.type = PrimType::kArc;
        p.bulge = bulge;
        p.theta = 4.0 * std::atan(bulge);
    }
    return p;
}

// Unit tangents at the ends of a segment or arc primitive.
V2 startTangent(const Prim& p)
{
    V2 d = (p.b - p.a).normal();
    return p.type == PrimType::kArc ? rotate(d, -p.theta / 2.0) : d;
}
V2 endTangent(const Prim& p)
{
    V2 d = (p.b - p.a).normal();
    return p.type == PrimType::kArc ? rotate(d, p.theta / 2.0) : d;
}

// The primitive moved by d to its right. An arc that shrinks through its
// centre turns inside out: the same sweep on the far side of the centre,
// whose points lie the distance from the arc's circle and which the clipping
// keeps only where they are the distance from the arc itself.
Prim offsetPrim(const Prim& p, double d)
{
    V2 na = rightOf(startTangent(p)), nb = rightOf(endTangent(p));
    return makePrim(p.a + na * d, p.b + nb * d, p.type == PrimType::kArc ? p.bulge : 0.0, p.za,
                    p.zb);
}

// Re-ends an offset primitive at a point of its carrier, keeping its arc.
void trimEnd(Prim& p, const V2& x, double u)
{
    if (p.type == PrimType::kArc)
        p = makePrim(p.a, x, std::tan(p.theta * u / 4.0), p.za, p.zAt(u));
    else {
        p.zb = p.zAt(u);
        p.b = x;
    }
}
void trimStart(Prim& p, const V2& x, double u)
{
    if (p.type == PrimType::kArc)
        p = makePrim(x, p.b, std::tan(p.theta * (1.0 - u) / 4.0), p.zAt(u), p.zb);
    else {
        p.za = p.zAt(u);
        p.a = x;
    }
}

// Joins offset primitive `left` to the next one `right` round the original
// vertex v that they share. Appends the joint to path.
void joinPair(std::vector<Prim>& path, Prim& right, const V2& v, double vz, double d, double tol)
{
    Prim& left = path.back();
    if ((left.b - right.a).length() <= tol) {
        right.a = left.b;
        return;
    }
    double turn = endTangent(left).crossProduct(startTangent(right));
    bool convex = (turn > 0.0 && d > 0.0) || (turn < 0.0 && d < 0.0);
    auto roundVertex = [&]() {
        V2 s = left.b - v, e = right.a - v;
        double sweep = std::atan2(s.crossProduct(e), s.dotProduct(e));
        path.push_back(makePrim(left.b, right.a, std::tan(sweep / 4.0), vz, vz));
    };
    if (convex) {
        roundVertex();
        return;
    }
    // Concave: the two offsets overlap past the corner; cut both where they
    // cross.
    Prim l = left, r = right;
    if (l.type == PrimType::kSeg) {
        l.uMin = -kInf;
        l.uMax = kInf;
    } else {
        double half = kPi / std::fabs(l.theta);
        l.uMin = 1.0 - half;
        l.uMax = 1.0 + half;
    }
    if (r.type == PrimType::kSeg) {
        r.uMin = -kInf;
        r.uMax = kInf;
    } else {
        double half = kPi / std::fabs(r.theta);
        r.uMin = -half;
        r.uMax = half;
    }
    std::vector<Hit> hits;
    intersectPrims(l, r, true, true, tol, hits);
    V2 mid = (left.b + right.a) * 0.5;
    const Hit* best = nullptr;
    for (const auto& h : hits)
        if (h.uA >= 0.0 && h.uA <= 1.0 + 1e-9 && h.uB >= -1e-9 && h.uB <= 1.0 &&
            (!best || (h.point - mid).length() < (best->point - mid).length()))
            best = &h;
    if (best) {
        V2 x = best->point;
        double ua = best->uA, ub = best->uB;
        trimEnd(left, x, ua);
        trimStart(right, x, ub);
        right.a = left.b;
        return;
    }
    // They do not cross (a sharp turn, a segment shorter than the distance,
    // an arc turned inside out): go round the vertex at the distance. Every
    // point of the raw path then lies the distance from a segment, an arc
    // or a vertex, so the true offset is made of its pieces between its own
    // crossings, and the clipping below finds them.
    roundVertex();
}

Curve primsToPolyline(const std::vector<Prim>& prims, const V2& origin, bool closed)
{
    std::vector<PolyVertex> v;
    for (const auto& p : prims)
        v.push_back({ZcGePoint3d(p.a.x + origin.x, p.a.y + origin.y, p.za),
                     p.type == PrimType::kArc ? p.bulge : 0.0});
    if (!closed)
        v.push_back(
            {ZcGePoint3d(prims.back().b.x + origin.x, prims.back().b.y + origin.y, prims.back().zb),
             0.0});
    return Curve::polyline(std::move(v), closed);
}

// Offset of an ellipse approximated by arcs through offset points, refined
// until the midpoints of each arc's halves lie on the true offset curve.
std::vector<Prim> ellipseRaw(const Prim& e, double d, double tol)
{
    auto offsetPoint = [&](double u) {
        V2 p = primPoint(e, u);
        V2 t = primDeriv(e, u).normal();
        return p + rightOf(t) * d;
    };
    double size = e.maj.length() + std::fabs(d);
    double accuracy = std::max(tol, 1e-9 * size);
    for (int n = 16;; n *= 2) {
        std::vector<Prim> raw;
        bool good = true;
        for (int i = 0; i < n && good; ++i) {
            double u0 = double(i) / n, u1 = double(i + 1) / n, um = 0.5 * (u0 + u1);
            V2 a = offsetPoint(u0), m = offsetPoint(um), b = offsetPoint(u1);
            double bulge = bulgeFromThreePoints(ZcGePoint2d(a.x, a.y), ZcGePoint2d(m.x, m.y),
                                                ZcGePoint2d(b.x, b.y));
            Prim p = makePrim(a, b, bulge, e.za, e.za);
            if (!raw.empty())
                p.a = raw.back().b;
            for (double q : {0.25, 0.75}) {
                V2 truth = offsetPoint(u0 + q * (u1 - u0));
                if (primDistance(p, truth, 0.0, 1.0) > accuracy && n < 4096)
                    good = false;
            }
            raw.push_back(p);
        }
        if (good)
            return raw;
    }
}

} // namespace

Status offset(const Curve& c, double distance, std::vector<Curve>& result, const ZcGeTol& tol)
{
    if (!isValid(c) || !std::isfinite(distance))
        return Status::kInvalidInput;
    result.clear();
    if (distance == 0.0) {
        result.push_back(c);
        return Status::kOk;
    }
    double e = effectiveTol(tol, curveMagnitude(c) + std::fabs(distance));
    switch (c.kind) {
    case Kind::kLine: {
        double dx = c.end.x - c.start.x, dy = c.end.y - c.start.y, len = std::hypot(dx, dy);
        if (len == 0.0)
            return Status::kDegenerate;
        ZcGeVector3d shift(dy / len * distance, -dx / len * distance, 0.0);
        result.push_back(Curve::line(c.start + shift, c.end + shift));
        return Status::kOk;
    }
    case Kind::kArc:
    case Kind::kCircle: {
        Curve o = c;
        o.radius = c.radius + distance;
        if (o.radius <= e)
            return Status::kDegenerate;
        result.push_back(o);
        return Status::kOk;
    }
    case Kind::kEllipse:
    case Kind::kPolyline:
        break;
    }
    if (c.kind == Kind::kPolyline && c.is3d) {
        for (const auto& v : c.vertices)
            if (v.point.z != c.vertices.front().point.z)
                return Status::kNotApplicable;
    }

    V2 origin = curveOrigin(c);
    Geom g = buildGeom(c, origin, false, false, tol);
    std::vector<Prim> src;
    for (const auto& p : g.prims)
        if (!p.degenerate())
            src.push_back(p);
    if (src.empty())
        return Status::kDegenerate;
    bool closed = g.closed;

    // Raw offset path at a signed distance.
    auto rawPath = [&](double dist) {
        std::vector<Prim> path;
        if (c.kind == Kind::kEllipse) {
            path = ellipseRaw(src.front(), dist, e);
            if (closed)
                path.back().b = path.front().a;
        } else {
            path.push_back(offsetPrim(src[0], dist));
            for (std::size_t k = 1; k < src.size(); ++k) {
                Prim next = offsetPrim(src[k], dist);
                joinPair(path, next, src[k - 1].b, src[k - 1].zb, dist, e);
                path.push_back(next);
            }
            if (closed) {
                const Prim& s = src.back();
                Prim first = path.front();
                joinPair(path, first, s.b, s.zb, dist, e);
                path.front() = first;
                if (path.size() > 1 && (path.back().b - path.front().a).length() <= e)
                    path.back().b = path.front().a;
            }
        }
        bool rawClosed = closed && (path.back().b - path.front().a).length() <= e;
        if (closed && !rawClosed)
            path.push_back(
                makePrim(path.back().b, path.front().a, 0.0, path.back().zb, path.front().za));
        return primsToPolyline(path, origin, closed);
    };
    Curve raw = rawPath(distance);

    // Cut the raw path at its own crossings and keep the pieces that stay
    // the full distance away from the original.
    std::vector<Intersection> cross;
    intersect(raw, raw, Extend::kNeither, cross, tol);
    std::vector<double> cuts;
    for (const auto& x : cross) {
        cuts.push_back(x.paramA);
        cuts.push_back(x.paramB);
    }
    if (!closed) {
        // An open curve is near from both sides: where the raw path crosses
        // the raw offset on the other side it enters that side's band.
        intersect(raw, rawPath(-distance), Extend::kNeither, cross, tol);
        for (const auto& x : cross)
            cuts.push_back(x.paramA);
        // Where the raw path enters the round caps of the original's ends it
        // comes nearer than the distance without crossing itself.
        for (const ZcGePoint3d& end : {startPoint(c), endPoint(c)}) {
            Curve cap = Curve::circle(end, std::fabs(distance));
            intersect(raw, cap, Extend::kNeither, cross, tol);
            // The raw path starts and ends on these circles, touching them.
            for (const auto& x : cross)
                if (x.point.distanceTo(startPoint(raw)) > 1e-5 * std::fabs(distance) &&
                    x.point.distanceTo(endPoint(raw)) > 1e-5 * std::fabs(distance))
                    cuts.push_back(x.paramA);
        }
    }
    std::vector<Curve> pieces;
    splitAtParams(raw, cuts, pieces);
    double keepTol = 1e-7 * std::fabs(distance) + 100.0 * e;
    // Every point of a good piece lies at the distance, and for a closed
    // outline on the side asked for; a piece between two crossings of the
    // raw path is good or bad as a whole, so samples along it decide. Nearer
    // means a loop; farther means a joint that ran off beyond its corner.
    bool ccw = !isClockwise(c);
    Containment wanted = (distance > 0.0) == ccw ? Containment::kOutside : Containment::kInside;
    auto farEnough = [&](const Curve& p) {
        double len = length(p);
        for (int k = 1; k < 16; ++k) {
            ZcGePoint3d q;
            if (pointAtDist(p, len * k / 16.0, q) != Status::kOk)
                continue;
            double dist = nearestPrim(g, V2(q.x - origin.x, q.y - origin.y), false).distance;
            if (std::fabs(dist - std::fabs(distance)) > keepTol)
                return false;
            Containment where;
            if (closed && k == 8 &&
                containment(c, q, where, ZcGeTol(keepTol, keepTol)) == Status::kOk &&
                where != wanted)
                return false;
        }
        return true;
    };
    std::vector<Curve> kept;
    for (const auto& p : pieces)
        if (farEnough(p))
            kept.push_back(p);
    if (kept.empty())
        return Status::kDegenerate;
    if (kept.size() == 1 && pieces.size() == 1) {
        result.push_back(kept[0]);
        return Status::kOk;
    }
    // Chain the kept pieces in order; on a closed path the last may run on
    // into the first.
    auto meets = [&](const ZcGePoint3d& p, const ZcGePoint3d& q) {
        return std::hypot(p.x - q.x, p.y - q.y) <= keepTol;
    };
    std::vector<std::vector<Curve>> chains;
    for (const auto& p : kept) {
        if (!chains.empty() && meets(endPoint(chains.back().back()), startPoint(p)))
            chains.back().push_back(p);
        else
            chains.push_back({p});
    }
    if (closed && chains.size() > 1 &&
        meets(endPoint(chains.back().back()), startPoint(chains.front().front()))) {
        chains.back().insert(chains.back().end(), chains.front().begin(), chains.front().end());
        chains.erase(chains.begin());
    }
    for (auto& chain : chains) {
        std::vector<PolyVertex> v;
        for (const auto& p : chain) {
            if (!v.empty())
                v.pop_back();
            v.insert(v.end(), p.vertices.begin(), p.vertices.end());
        }
        bool loop = v.size() >= 3 && meets(v.front().point, v.back().point);
        if (loop)
            v.pop_back();
        result.push_back(Curve::polyline(std::move(v), loop));
    }
    return Status::kOk;
}

} // namespace host::curve
