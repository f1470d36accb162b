// SelectionGeometry.cpp - the selection modes on an entity's plan outline.
#include "SelectionGeometry.h"

#include <algorithm>
#include <cmath>

namespace host {

namespace {

double cross(const ZcGeVector2d& a, const ZcGeVector2d& b)
{
    return a.x * b.y - a.y * b.x;
}
double orient(const ZcGePoint2d& a, const ZcGePoint2d& b, const ZcGePoint2d& c)
{
    return cross(b - a, c - a);
}

bool onSegment(const ZcGePoint2d& a, const ZcGePoint2d& b, const ZcGePoint2d& p)
{
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}

bool segmentsMeet(const ZcGePoint2d& a, const ZcGePoint2d& b, const ZcGePoint2d& c,
                  const ZcGePoint2d& d)
{
    double d1 = orient(c, d, a), d2 = orient(c, d, b), d3 = orient(a, b, c), d4 = orient(a, b, d);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return true;
    if (d1 == 0 && onSegment(c, d, a))
        return true;
    if (d2 == 0 && onSegment(c, d, b))
        return true;
    if (d3 == 0 && onSegment(a, b, c))
        return true;
    if (d4 == 0 && onSegment(a, b, d))
        return true;
    return false;
}

double segmentDistance(const ZcGePoint2d& a, const ZcGePoint2d& b, const ZcGePoint2d& p)
{
    ZcGeVector2d d = b - a;
    double l2 = d.lengthSqrd();
    if (l2 == 0)
        return p.distanceTo(a);
    double t = std::clamp((p - a).dotProduct(d) / l2, 0.0, 1.0);
    return p.distanceTo(a + d * t);
}

double primDistance(const Prim& pr, const ZcGePoint2d& p)
{
    switch (pr.kind) {
    case Prim::Point:
        return p.distanceTo(pr.a);
    case Prim::Segment:
        return segmentDistance(pr.a, pr.b, p);
    case Prim::Arc: {
        double theta = std::atan2(p.y - pr.c.y, p.x - pr.c.x);
        if (pr.coversAngle(theta))
            return std::fabs(p.distanceTo(pr.c) - pr.r);
        return std::min(p.distanceTo(pr.a), p.distanceTo(pr.b));
    }
    }
    return 1e300;
}

std::vector<ZcGePoint2d> boxCorners(const Box2& w)
{
    return {{w.minx, w.miny}, {w.maxx, w.miny}, {w.maxx, w.maxy}, {w.minx, w.maxy}};
}

bool primCrossesWindow(const Prim& pr, const Box2& w)
{
    if (w.contains(pr.a.x, pr.a.y))
        return true;
    if (pr.kind == Prim::Point)
        return false;
    if (w.contains(pr.b.x, pr.b.y))
        return true;
    if (!pr.box().intersects(w))
        return false;
    std::vector<ZcGePoint2d> c = boxCorners(w);
    for (int i = 0; i < 4; ++i)
        if (primCrossesSegment(pr, c[std::size_t(i)], c[std::size_t((i + 1) % 4)]))
            return true;
    return false;
}

} // namespace

// ---------------------------------------------------------------------------
bool primCrossesSegment(const Prim& pr, const ZcGePoint2d& p, const ZcGePoint2d& q)
{
    switch (pr.kind) {
    case Prim::Point:
        return orient(p, q, pr.a) == 0 && onSegment(p, q, pr.a);
    case Prim::Segment:
        return segmentsMeet(pr.a, pr.b, p, q);
    case Prim::Arc: {
        ZcGeVector2d d = q - p;
        ZcGeVector2d f = p - pr.c;
        double a = d.dotProduct(d);
        double b = 2 * f.dotProduct(d);
        double c = f.dotProduct(f) - pr.r * pr.r;
        double tol = 1e-12 * std::max(1.0, pr.r * pr.r);
        if (a == 0) {
            if (std::fabs(c) > tol)
                return false;
            return pr.coversAngle(std::atan2(f.y, f.x));
        }
        double disc = b * b - 4 * a * c;
        if (disc < -tol * a)
            return false;
        double sq = std::sqrt(std::max(0.0, disc));
        for (double t : {(-b - sq) / (2 * a), (-b + sq) / (2 * a)}) {
            if (t < -1e-12 || t > 1 + 1e-12)
                continue;
            ZcGePoint2d x = p + d * t;
            if (pr.coversAngle(std::atan2(x.y - pr.c.y, x.x - pr.c.x)))
                return true;
        }
        return false;
    }
    }
    return false;
}

bool pointInPolygon(const std::vector<ZcGePoint2d>& poly, const ZcGePoint2d& p)
{
    std::size_t n = poly.size();
    if (n == 0)
        return false;
    if (n == 1)
        return p.distanceTo(poly[0]) == 0;
    bool inside = false;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const ZcGePoint2d& a = poly[i];
        const ZcGePoint2d& b = poly[j];
        if (orient(a, b, p) == 0 && onSegment(a, b, p))
            return true;
        if ((a.y > p.y) != (b.y > p.y)) {
            double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (p.x < x)
                inside = !inside;
        }
    }
    return inside;
}

// ---------------------------------------------------------------------------
bool shapeInsideWindow(const Shape& s, const Box2& w)
{
    return !s.prims.empty() && w.contains(s.box);
}

bool shapeCrossesWindow(const Shape& s, const Box2& w)
{
    if (!s.box.intersects(w))
        return false;
    if (w.contains(s.box))
        return true;
    for (const Prim& pr : s.prims)
        if (primCrossesWindow(pr, w))
            return true;
    for (const auto& area : s.areas)
        if (pointInPolygon(area, {w.minx, w.miny}))
            return true;
    return false;
}

bool shapeInsidePolygon(const Shape& s, const std::vector<ZcGePoint2d>& poly)
{
    if (s.prims.empty() || poly.size() < 3)
        return false;
    for (const Prim& pr : s.prims) {
        if (!pointInPolygon(poly, pr.a) || !pointInPolygon(poly, pr.b))
            return false;
        for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
            if (pr.kind != Prim::Point && primCrossesSegment(pr, poly[j], poly[i]))
                return false;
    }
    return true;
}

bool shapeCrossesPolygon(const Shape& s, const std::vector<ZcGePoint2d>& poly)
{
    if (s.prims.empty() || poly.empty())
        return false;
    if (poly.size() < 3)
        return shapeCrossesFence(s, poly);
    for (const Prim& pr : s.prims) {
        if (pointInPolygon(poly, pr.a))
            return true;
        for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
            if (primCrossesSegment(pr, poly[j], poly[i]))
                return true;
    }
    for (const auto& area : s.areas)
        if (pointInPolygon(area, poly[0]))
            return true;
    return false;
}

bool shapeCrossesFence(const Shape& s, const std::vector<ZcGePoint2d>& fence)
{
    if (fence.size() == 1) {
        for (const Prim& pr : s.prims)
            if (primDistance(pr, fence[0]) == 0)
                return true;
        return false;
    }
    for (std::size_t i = 0; i + 1 < fence.size(); ++i) {
        Box2 fb(fence[i].x, fence[i].y, fence[i + 1].x, fence[i + 1].y);
        if (!s.box.intersects(fb))
            continue;
        for (const Prim& pr : s.prims)
            if (primCrossesSegment(pr, fence[i], fence[i + 1]))
                return true;
    }
    return false;
}

ShapeAtPick shapeAtPick(const Shape& s, const ZcGePoint2d& p)
{
    ShapeAtPick at;
    // A fill is its inside: the edge of a solid hatch is where its colour
    // ends, not a line of its own.
    if (s.fills) {
        at.insideFill = std::any_of(s.areas.begin(), s.areas.end(),
                                    [&](const auto& area) { return pointInPolygon(area, p); });
        return at;
    }
    for (const auto& area : s.areas)
        if (pointInPolygon(area, p)) {
            at.outline = 0.0;
            return at;
        }
    for (const Prim& pr : s.prims)
        at.outline = std::min(at.outline, primDistance(pr, p));
    return at;
}

} // namespace host
