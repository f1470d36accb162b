// Curve.cpp - the curve value, its parameters, points, lengths, areas,
// extents, closest points and the bulge helpers.
#include "ZcCurveKernel.h"

#include "CurvePrim.h"

#include <algorithm>
#include <cmath>

namespace host::curve {

using namespace detail;

namespace {

// Builds curve values, checks them, and answers questions about their parameters, points, lengths,
// areas and extents. Most queries first call isValid, then turn the curve into a Geom, a run of
// primitives placed relative to a local origin, and work on one primitive at a local position u or
// sum over them all. The public parameter is the distance along a line, the angle on arcs, circles
// and ellipses, and the segment count on polylines. Distance and point queries are chained through
// that parameter. transformBy and reverse change the curve in place, and finish their checks
// before writing to it.
bool finite(const ZcGePoint3d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Primitives hold x and y relative to the origin but z as it is, so z gets no offset.
ZcGePoint3d worldPoint(const Geom& g, const Prim& p, double u)
{
    V2 q = primPoint(p, u);
    return {q.x + g.origin.x, q.y + g.origin.y, p.zAt(u)};
}

// Grows with the range: 1e-9 for spans up to 1, and 5e-6 for a polyline of 5000 segments.
double paramSlack(const Curve& c)
{
    return 1e-9 * std::max(1.0, endParam(c) - startParam(c));
}

// Brings a parameter into the range: periodic curves wrap, others clamp
// within the slack. False when it is out of range.
bool inRange(const Curve& c, double& param)
{
    double s = startParam(c), e = endParam(c), slack = paramSlack(c);
    // Needed ahead of the periodic branch, where fmod would turn an infinity into NaN and the
    // function would still return true.
    if (!std::isfinite(param))
        return false;
    if (param >= s - slack && param <= e + slack) {
        param = std::max(s, std::min(e, param));
        return true;
    }
    if (isPeriodic(c)) {
        // fmod keeps the sign of its argument, hence the added turn. On a circle, -kPi/2 stays
        // -kPi/2 after fmod and becomes 3*kPi/2.
        param = s + std::fmod(param - s, kTwoPi);
        if (param < s)
            param += kTwoPi;
        return true;
    }
    return false;
}

Geom geomOf(const Curve& c, const ZcGeTol& tol = ZcGeContext::gTol)
{
    return buildGeom(c, curveOrigin(c), false, false, tol);
}

// Validates the curve and the parameter, and finds the primitive holding it.
Status locateParam(const Curve& c, double param, Geom& g, std::size_t& i, double& u)
{
    if (!isValid(c))
        return Status::kInvalidInput;
    if (!inRange(c, param))
        return Status::kOutOfRange;
    // Reached after both checks, so g, i and u are untouched on failure. param is a copy: the
    // wrapped or clamped value does not get back to the caller.
    g = geomOf(c);
    locate(g, param, i, u);
    return Status::kOk;
}

} // namespace

Curve Curve::line(const ZcGePoint3d& s, const ZcGePoint3d& e)
{
    Curve c;
    c.kind = Kind::kLine;
    c.start = s;
    c.end = e;
    return c;
}

// Stored as a counterclockwise sweep from a normalised start, so endParam may pass kTwoPi. From
// 3*kPi/2 to kPi/2 the sweep is kPi, and the parameters run from 3*kPi/2 to 5*kPi/2.
Curve Curve::arc(const ZcGePoint3d& center, double radius, double startAngle, double endAngle)
{
    Curve c;
    c.kind = Kind::kArc;
    c.center = center;
    c.radius = radius;
    double s = normAngle(startAngle);
    double sweep = normAngle(endAngle - startAngle);
    // Equal angles mean a full turn; an empty sweep would fail isValid.
    if (sweep == 0.0)
        sweep = kTwoPi;
    c.startParam = s;
    c.endParam = s + sweep;
    return c;
}

Curve Curve::circle(const ZcGePoint3d& center, double radius)
{
    Curve c;
    c.kind = Kind::kCircle;
    c.center = center;
    c.radius = radius;
    c.startParam = 0.0;
    c.endParam = kTwoPi;
    return c;
}

Curve Curve::ellipse(const ZcGeVector3d& majorAxis, double radiusRatio, const ZcGePoint3d& center,
                     double startParam, double endParam)
{
    Curve c;
    c.kind = Kind::kEllipse;
    c.center = center;
    c.majorAxis = ZcGeVector3d(majorAxis.x, majorAxis.y, 0.0);
    c.radiusRatio = radiusRatio;
    double span = endParam - startParam;
    // Equal parameters, or a span of a turn or more, give the whole ellipse. The range is set to
    // exactly 0..kTwoPi because isClosed and isPeriodic compare without tolerance, and s + kTwoPi
    // - s could round to less.
    if (span == 0.0 || std::fabs(span) >= kTwoPi) {
        c.startParam = 0.0;
        c.endParam = kTwoPi;
    } else {
        double s = normAngle(startParam);
        double sweep = normAngle(span);
        c.startParam = s;
        c.endParam = s + (sweep == 0.0 ? kTwoPi : sweep);
    }
    return c;
}

// The bulge of a vertex belongs to the segment that leaves it, so on an open polyline the last one
// has no segment.
Curve Curve::polyline(std::vector<PolyVertex> vertices, bool closed)
{
    Curve c;
    c.kind = Kind::kPolyline;
    c.vertices = std::move(vertices);
    c.closed = closed;
    return c;
}

Curve Curve::polyline3d(const std::vector<ZcGePoint3d>& points, bool closed)
{
    Curve c;
    c.kind = Kind::kPolyline;
    c.is3d = true;
    c.closed = closed;
    for (const auto& p : points)
        c.vertices.push_back({p, 0.0});
    return c;
}

bool isValid(const Curve& c)
{
    switch (c.kind) {
    case Kind::kLine:
        return finite(c.start) && finite(c.end);
    case Kind::kArc:
    case Kind::kCircle:
        // The 1e-12 allows for round-off in start + sweep when the arc is a full turn.
        return finite(c.center) && std::isfinite(c.radius) && c.radius > 0.0 &&
               std::isfinite(c.startParam) && std::isfinite(c.endParam) &&
               c.endParam > c.startParam && c.endParam - c.startParam <= kTwoPi + 1e-12;
    case Kind::kEllipse:
        // radiusRatio needs no finite test: NaN fails the first comparison and infinity the
        // second. The ratio is at most 1, so majorAxis is the longer axis.
        return finite(c.center) && std::isfinite(c.majorAxis.x) && std::isfinite(c.majorAxis.y) &&
               std::hypot(c.majorAxis.x, c.majorAxis.y) > 0.0 && c.radiusRatio > 0.0 &&
               c.radiusRatio <= 1.0 && std::isfinite(c.startParam) && std::isfinite(c.endParam) &&
               c.endParam > c.startParam && c.endParam - c.startParam <= kTwoPi + 1e-12;
    case Kind::kPolyline:
        // One vertex is enough to be valid; when open, such a polyline has no segments and its
        // parameter range is 0 to 0.
        if (c.vertices.empty())
            return false;
        for (const auto& v : c.vertices)
            if (!finite(v.point) || !std::isfinite(v.bulge))
                return false;
        return true;
    }
    return false;
}

// A polyline goes by its flag, even if its ends coincide. An arc is never closed here, not even
// with a full sweep.
bool isClosed(const Curve& c)
{
    switch (c.kind) {
    case Kind::kCircle:
        return true;
    case Kind::kEllipse:
        return c.endParam - c.startParam >= kTwoPi;
    case Kind::kPolyline:
        return c.closed;
    default:
        return false;
    }
}

// A closed polyline is not periodic: parameters beyond its range are refused, not wrapped.
bool isPeriodic(const Curve& c)
{
    return c.kind == Kind::kCircle ||
           (c.kind == Kind::kEllipse && c.endParam - c.startParam >= kTwoPi);
}

std::size_t segmentCount(const Curve& c)
{
    if (c.kind != Kind::kPolyline || c.vertices.empty())
        return 0;
    // Closing adds the segment from the last vertex back to the first: four vertices give 4
    // segments closed and 3 open.
    return c.closed ? c.vertices.size() : c.vertices.size() - 1;
}

double startParam(const Curve& c)
{
    switch (c.kind) {
    case Kind::kArc:
    case Kind::kCircle:
    case Kind::kEllipse:
        return c.startParam;
    default:
        return 0.0;
    }
}

double endParam(const Curve& c)
{
    switch (c.kind) {
    case Kind::kLine:
        return c.start.distanceTo(c.end);
    case Kind::kArc:
    case Kind::kCircle:
    case Kind::kEllipse:
        return c.endParam;
    case Kind::kPolyline:
        return static_cast<double>(segmentCount(c));
    }
    return 0.0;
}

ZcGePoint3d startPoint(const Curve& c)
{
    ZcGePoint3d p;
    if (c.kind == Kind::kLine)
        return c.start;
    if (c.kind == Kind::kPolyline)
        return c.vertices.empty() ? p : c.vertices.front().point;
    // On an invalid curve pointAtParam writes nothing, so the default point is returned.
    pointAtParam(c, startParam(c), p);
    return p;
}

ZcGePoint3d endPoint(const Curve& c)
{
    ZcGePoint3d p;
    if (c.kind == Kind::kLine)
        return c.end;
    if (c.kind == Kind::kPolyline) {
        if (c.vertices.empty())
            return p;
        return c.closed ? c.vertices.front().point : c.vertices.back().point;
    }
    // Taking the start point makes both ends identical, where evaluating at a whole turn could
    // differ by round-off.
    if (isClosed(c))
        return startPoint(c);
    pointAtParam(c, endParam(c), p);
    return p;
}

Status pointAtParam(const Curve& c, double param, ZcGePoint3d& point)
{
    Geom g;
    std::size_t i;
    double u;
    if (Status st = locateParam(c, param, g, i, u); st != Status::kOk)
        return st;
    point = worldPoint(g, g.prims[i], u);
    return Status::kOk;
}

// Projects the point on the unextended curve, then accepts the parameter if the projection is near
// enough. param is written on success alone.
Status paramAtPoint(const Curve& c, const ZcGePoint3d& point, double& param, const ZcGeTol& tol)
{
    if (!isValid(c))
        return Status::kInvalidInput;
    ZcGePoint3d closest;
    double t;
    Status st = closestPointTo(c, point, false, closest, &t);
    if (st != Status::kOk)
        return st;
    // The tolerance is taken for the larger of the curve's and the point's coordinates, since
    // round-off grows with them.
    double e = effectiveTol(
        tol, std::max(curveMagnitude(c), std::max(std::fabs(point.x), std::fabs(point.y))));
    // Measured in plan: a point straight above the curve counts as on it, whatever its z.
    if (std::hypot(closest.x - point.x, closest.y - point.y) > e)
        return Status::kPointNotOnCurve;
    param = t;
    return Status::kOk;
}

Status distAtParam(const Curve& c, double param, double& dist)
{
    Geom g;
    std::size_t i;
    double u;
    if (Status st = locateParam(c, param, g, i, u); st != Status::kOk)
        return st;
    double s = 0.0;
    // Whole primitives before the one found, then the part of that one up to u.
    for (std::size_t k = 0; k < i; ++k)
        s += primLength(g.prims[k]);
    dist = s + primLengthTo(g.prims[i], u);
    return Status::kOk;
}

Status paramAtDist(const Curve& c, double dist, double& param)
{
    if (!isValid(c))
        return Status::kInvalidInput;
    Geom g = geomOf(c);
    double total = 0.0;
    for (const auto& p : g.prims)
        total += primLength(p);
    // Distances slightly outside 0..total are let in for round-off, then clamped onto the curve.
    double slack = 1e-9 * (1.0 + total);
    if (!std::isfinite(dist) || dist < -slack || dist > total + slack)
        return Status::kOutOfRange;
    dist = std::max(0.0, std::min(total, dist));
    double s = 0.0;
    for (const auto& p : g.prims) {
        double len = primLength(p);
        // A zero-length piece is passed over unless the distance ends on it
        // at the very start of the curve.
        if (dist <= s + len && (len > 0.0 || dist == 0.0)) {
            // dist - s is what remains inside this piece. With straight segments of 3 and 4, a
            // distance of 5 leaves 2 in the second one, so u is 0.5 and the parameter 1.5.
            param = p.paramAt(primUAtLength(p, dist - s));
            return Status::kOk;
        }
        s += len;
    }
    param = endParam(c);
    return Status::kOk;
}

Status distAtPoint(const Curve& c, const ZcGePoint3d& point, double& dist, const ZcGeTol& tol)
{
    double t;
    Status st = paramAtPoint(c, point, t, tol);
    return st == Status::kOk ? distAtParam(c, t, dist) : st;
}

Status pointAtDist(const Curve& c, double dist, ZcGePoint3d& point)
{
    double t;
    Status st = paramAtDist(c, dist, t);
    return st == Status::kOk ? pointAtParam(c, t, point) : st;
}

Status firstDeriv(const Curve& c, double param, ZcGeVector3d& deriv)
{
    Geom g;
    std::size_t i;
    double u;
    if (Status st = locateParam(c, param, g, i, u); st != Status::kOk)
        return st;
    // At an inner vertex the segment that starts there answers.
    if (u == 1.0 && i + 1 < g.prims.size() && param >= g.prims[i + 1].p0) {
        ++i;
        u = 0.0;
    }
    const Prim& p = g.prims[i];
    // primDeriv is taken with respect to u, so it is divided by the parameter span of the piece. A
    // line of length 5 spans 5 and gets a unit vector; a polyline segment spans 1 and gets its
    // full length.
    double rate = p.p1 - p.p0;
    V2 d = primDeriv(p, u);
    double dz = p.zb - p.za;
    // Catches pieces with no extent in the parameter or in space, which have no direction and
    // would otherwise divide by zero or give a null vector.
    if (rate == 0.0 || (d.x == 0.0 && d.y == 0.0 && dz == 0.0))
        return Status::kDegenerate;
    deriv = ZcGeVector3d(d.x / rate, d.y / rate, dz / rate);
    return Status::kOk;
}

double length(const Curve& c)
{
    if (!isValid(c))
        return 0.0;
    Geom g = geomOf(c);
    double total = 0.0;
    for (const auto& p : g.prims)
        total += primLength(p);
    return total;
}

Status area(const Curve& c, AreaSign sign, double& out)
{
    if (!isValid(c))
        return Status::kInvalidInput;
    Geom g = geomOf(c);
    // Sums twice the signed area swept from the origin by each piece; counterclockwise counts as
    // positive.
    double twice = 0.0;
    for (const auto& p : g.prims)
        twice += primArea2(p);
    // An open curve is closed by its chord. For (0,0), (2,0), (2,2) the sum is 4 and the area 2.
    if (!g.closed)
        twice += g.prims.back().b.crossProduct(g.prims.front().a);
    out = 0.5 * twice;
    if (sign == AreaSign::kAbsolute)
        out = std::fabs(out);
    return Status::kOk;
}

// False also for an invalid curve or a zero area, so false does not prove counterclockwise.
bool isClockwise(const Curve& c)
{
    double a = 0.0;
    return area(c, AreaSign::kSigned, a) == Status::kOk && a < 0.0;
}

Status extents(const Curve& c, Extents& box)
{
    if (!isValid(c))
        return Status::kInvalidInput;
    Geom g = geomOf(c);
    // Starts as an inverted box, so the first primitive sets every bound.
    V2 lo(kInf, kInf), hi(-kInf, -kInf);
    double zlo = kInf, zhi = -kInf;
    for (const auto& p : g.prims) {
        primExtents(p, lo, hi);
        // z changes evenly along a primitive, so its two ends bound it.
        zlo = std::min(zlo, std::min(p.za, p.zb));
        zhi = std::max(zhi, std::max(p.za, p.zb));
    }
    box.min = ZcGePoint3d(lo.x + g.origin.x, lo.y + g.origin.y, zlo);
    box.max = ZcGePoint3d(hi.x + g.origin.x, hi.y + g.origin.y, zhi);
    return Status::kOk;
}

// With extend, the curve is built prolonged at both ends, so the point and parameter may lie
// beyond its normal range. param may be null.
Status closestPointTo(const Curve& c, const ZcGePoint3d& point, bool extend, ZcGePoint3d& closest,
                      double* param)
{
    if (!isValid(c) || !finite(point))
        return Status::kInvalidInput;
    Geom g = buildGeom(c, curveOrigin(c), extend, extend, ZcGeContext::gTol);
    V2 q(point.x - g.origin.x, point.y - g.origin.y);
    // The search runs in plan; the z of the result comes from the curve, not from the given point.
    Nearest n = nearestPrim(g, q, true);
    double bestU = n.u;
    std::size_t bestI = n.index;
    const Prim& p = g.prims[bestI];
    closest = worldPoint(g, p, bestU);
    if (param) {
        double t = p.paramAt(bestU);
        // On a closed curve the seam has two parameters; the start is reported, so a circle gives
        // 0 rather than kTwoPi.
        if (g.closed && t >= g.end)
            t = g.start;
        *param = t;
    }
    return Status::kOk;
}

Status toPolyline(const Curve& c, Curve& poly)
{
    if (!isValid(c))
        return Status::kInvalidInput;
    switch (c.kind) {
    case Kind::kPolyline:
        poly = c;
        return Status::kOk;
    case Kind::kLine:
        poly = Curve::polyline({{c.start, 0.0}, {c.end, 0.0}}, false);
        return Status::kOk;
    case Kind::kArc:
    case Kind::kCircle: {
        double sweep = c.endParam - c.startParam;
        auto at = [&](double a) {
            return ZcGePoint3d(c.center.x + c.radius * std::cos(a),
                               c.center.y + c.radius * std::sin(a), c.center.z);
        };
        if (c.kind == Kind::kCircle) {
            // A bulge is tan(sweep / 4), so 1 is a half turn and two of them make the circle.
            poly = Curve::polyline({{at(0.0), 1.0}, {at(kPi), 1.0}}, true);
        } else if (sweep > 1.5 * kPi) {
            // A bulge towards a full turn grows without bound: two halves.
            double mid = c.startParam + 0.5 * sweep, b = std::tan(sweep / 8.0);
            // Each half covers sweep / 2, hence the division by 8. For 1.6*kPi each bulge is
            // tan(0.2*kPi), about 0.73, where a single one would be about 3.08.
            poly = Curve::polyline({{at(c.startParam), b}, {at(mid), b}, {at(c.endParam), 0.0}},
                                   false);
        } else {
            poly = Curve::polyline(
                {{at(c.startParam), std::tan(sweep / 4.0)}, {at(c.endParam), 0.0}}, false);
        }
        return Status::kOk;
    }
    // Bulges describe circular arcs, so an ellipse has no exact polyline form.
    case Kind::kEllipse:
        return Status::kNotApplicable;
    }
    return Status::kInvalidInput;
}

Status transformBy(Curve& c, const ZcGeMatrix3d& m)
{
    if (!isValid(c))
        return Status::kInvalidInput;
    // Straight curves accept any matrix; the similarity test below is for those with arcs. Bulges
    // of a 3D polyline are not looked at.
    bool curved = c.kind == Kind::kArc || c.kind == Kind::kCircle || c.kind == Kind::kEllipse;
    if (c.kind == Kind::kPolyline && !c.is3d)
        for (const auto& v : c.vertices)
            curved = curved || v.bulge != 0.0;

    double a = m.entry[0][0], b = m.entry[0][1], cc = m.entry[1][0], d = m.entry[1][1];
    double det = a * d - b * cc;
    if (curved) {
        // The plan part must be a similarity and horizontal planes must stay
        // horizontal, or arcs would stop being arcs in plan.
        double s2 = std::fabs(det);
        double scaleTol = 1e-12 * std::max(1.0, a * a + b * b + cc * cc + d * d);
        // The columns of the plan part must be perpendicular, with squared lengths equal to the
        // determinant's size. Scaling both axes by 2 gives 4, 4 and 4 and passes; stretching x
        // alone by 2 gives 4 and 1 against 2 and is refused.
        bool similar = s2 > 0.0 && std::fabs(a * a + cc * cc - s2) <= scaleTol &&
                       std::fabs(b * b + d * d - s2) <= scaleTol &&
                       std::fabs(a * b + cc * d) <= scaleTol;
        if (!similar || m.entry[2][0] != 0.0 || m.entry[2][1] != 0.0)
            return Status::kNotApplicable;
    }
    bool mirror = det < 0.0;
    double scale = std::sqrt(std::fabs(det));
    auto plane = [&](const ZcGeVector3d& v) {
        ZcGeVector3d w = m * v;
        return ZcGeVector3d(w.x, w.y, 0.0);
    };
    switch (c.kind) {
    case Kind::kLine:
        c.start = m * c.start;
        c.end = m * c.end;
        break;
    case Kind::kArc:
    case Kind::kCircle: {
        ZcGePoint3d center = m * c.center;
        if (c.kind == Kind::kArc) {
            ZcGeVector3d vs =
                plane(ZcGeVector3d(std::cos(c.startParam), std::sin(c.startParam), 0.0));
            ZcGeVector3d ve = plane(ZcGeVector3d(std::cos(c.endParam), std::sin(c.endParam), 0.0));
            double as = std::atan2(vs.y, vs.x), ae = std::atan2(ve.y, ve.x);
            double sweep = c.endParam - c.startParam;
            // A mirror reverses the turning direction, so the image of the end becomes the start.
            // Under x to -x, the arc 0..kPi/2 becomes kPi/2..kPi.
            double s = mirror ? ae : as;
            c.startParam = normAngle(s);
            // The old sweep is reused, because the difference of the two image angles would be
            // zero for a full turn.
            c.endParam = c.startParam + sweep;
        }
        c.center = center;
        c.radius *= scale;
        break;
    }
    case Kind::kEllipse: {
        ZcGeVector3d major = plane(c.majorAxis);
        c.center = m * c.center;
        c.majorAxis = major;
        // Example: 0..kPi/2 becomes -kPi/2..0, normalised to 3*kPi/2..2*kPi. A full ellipse keeps
        // its range, and radiusRatio holds under a similarity.
        if (mirror && !isPeriodic(c)) {
            // The minor axis flips: the image of t is -t on the new ellipse.
            double s = -c.endParam, e = -c.startParam;
            double ns = normAngle(s);
            c.startParam = ns;
            c.endParam = ns + (e - s);
        }
        break;
    }
    case Kind::kPolyline:
        for (auto& v : c.vertices) {
            v.point = m * v.point;
            if (mirror)
                v.bulge = -v.bulge;
        }
        break;
    }
    return Status::kOk;
}

Status reverse(Curve& c)
{
    if (!isValid(c))
        return Status::kInvalidInput;
    switch (c.kind) {
    case Kind::kLine:
        std::swap(c.start, c.end);
        return Status::kOk;
    case Kind::kPolyline: {
        std::size_t n = c.vertices.size();
        std::vector<PolyVertex> out(n);
        if (c.closed) {
            // Vertex 0 stays first; segment j runs back along segment n-1-j.
            for (std::size_t j = 0; j < n; ++j) {
                // With four vertices the points come in the order 0, 3, 2, 1 and the bulges from
                // 3, 2, 1, 0, negated because each arc is now run backwards.
                out[j].point = c.vertices[(n - j) % n].point;
                out[j].bulge = -c.vertices[(2 * n - j - 1) % n].bulge;
            }
        } else {
            for (std::size_t j = 0; j < n; ++j) {
                out[j].point = c.vertices[n - 1 - j].point;
                // With three vertices the bulges are -b1, -b0 and 0; the old last bulge belonged
                // to no segment and is dropped.
                out[j].bulge = j + 1 < n ? -c.vertices[n - 2 - j].bulge : 0.0;
            }
        }
        // Negating 0.0 gives -0.0, so a 3D polyline gets plain zeros again.
        if (c.is3d)
            for (auto& v : out)
                v.bulge = 0.0;
        c.vertices = std::move(out);
        return Status::kOk;
    }
    default:
        // Arcs, circles and ellipses run towards rising angles by isValid's rule, so they cannot
        // hold the opposite direction.
        return Status::kNotApplicable;
    }
}

// Returns false, leaving arc alone, when there is no arc: a straight segment, a bulge that is not
// finite, or exactly equal ends.
bool bulgeToArc(const ZcGePoint2d& p0, const ZcGePoint2d& p1, double bulge, BulgeArc& arc)
{
    if (bulge == 0.0 || !std::isfinite(bulge) || p0.isEqualTo(p1, ZcGeTol(0.0, 0.0)))
        return false;
    ZcGeVector2d chord = p1 - p0;
    double h = 0.5 * chord.length();
    ZcGeVector2d left = ZcGeVector2d(-chord.y, chord.x) / (2.0 * h);
    ZcGePoint2d mid(0.5 * (p0.x + p1.x), 0.5 * (p0.y + p1.y));
    // The centre lies on the chord's perpendicular bisector, left of the chord for bulges between
    // 0 and 1. For (0,0) to (2,0) with bulge 0.5, h is 1, the centre (1, 0.75) and the radius
    // 1.25.
    arc.center = mid + left * (h * (1.0 - bulge * bulge) / (2.0 * bulge));
    arc.radius = h * (1.0 + bulge * bulge) / (2.0 * std::fabs(bulge));
    arc.startAngle = (p0 - arc.center).angle();
    arc.endAngle = (p1 - arc.center).angle();
    // Signed: negative for a clockwise arc, so startAngle and endAngle alone do not tell the
    // direction.
    arc.sweep = 4.0 * std::atan(bulge);
    return true;
}

double bulgeFromSweep(double sweep)
{
    return std::tan(sweep / 4.0);
}

double bulgeFromThreePoints(const ZcGePoint2d& p0, const ZcGePoint2d& mid, const ZcGePoint2d& p1)
{
    V2 a(p0.x, p0.y), m(mid.x, mid.y), b(p1.x, p1.y);
    // Also covers mid falling on an end point, and keeps the division by cross below away from
    // zero.
    if (orient2d(a, b, m) == 0)
        return 0.0;
    // The angle at mid is pi - sweep / 2, so the bulge is the cotangent of
    // half of it, positive when mid lies right of p0 -> p1.
    V2 u = a - m, v = b - m;
    double cross = u.crossProduct(v);
    // The half-angle cotangent (1 + cos) / sin, with both parts multiplied by the two lengths. For
    // (0,0), (1,-1), (2,0) cross is -2, the dot product 0 and the product of lengths 2, giving
    // bulge 1, a half circle.
    return -(u.length() * v.length() + u.dotProduct(v)) / cross;
}

} // namespace host::curve
