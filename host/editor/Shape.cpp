// Shape.cpp - entity outlines and the plan geometry of selection.
#include "host/Shape.h"

#include <algorithm>
#include <cmath>

namespace host {

namespace {

constexpr double kTwoPi = 2.0 * M_PI;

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

double normAngle(double a)
{
    a = std::fmod(a, kTwoPi);
    return a < 0 ? a + kTwoPi : a;
}

bool angleOnArc(double theta, double start, double sweep)
{
    if (sweep >= kTwoPi - 1e-12)
        return true;
    double d = normAngle(theta - start);
    return d <= sweep + 1e-12 || d >= kTwoPi - 1e-12;
}

ZcGePoint2d arcPoint(const ZcGePoint2d& c, double r, double a)
{
    return {c.x + r * std::cos(a), c.y + r * std::sin(a)};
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
        if (angleOnArc(theta, pr.start, pr.sweep))
            return std::fabs(p.distanceTo(pr.c) - pr.r);
        return std::min(p.distanceTo(pr.a), p.distanceTo(pr.b));
    }
    }
    return 1e300;
}

Box2 primBox(const Prim& pr)
{
    Box2 b;
    b.add(pr.a.x, pr.a.y);
    if (pr.kind == Prim::Point)
        return b;
    b.add(pr.b.x, pr.b.y);
    if (pr.kind == Prim::Arc)
        for (int k = 0; k < 4; ++k) {
            double a = k * M_PI / 2;
            if (angleOnArc(a, pr.start, pr.sweep)) {
                ZcGePoint2d q = arcPoint(pr.c, pr.r, a);
                b.add(q.x, q.y);
            }
        }
    return b;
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
    if (!primBox(pr).intersects(w))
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
            return angleOnArc(std::atan2(f.y, f.x), pr.start, pr.sweep);
        }
        double disc = b * b - 4 * a * c;
        if (disc < -tol * a)
            return false;
        double sq = std::sqrt(std::max(0.0, disc));
        for (double t : {(-b - sq) / (2 * a), (-b + sq) / (2 * a)}) {
            if (t < -1e-12 || t > 1 + 1e-12)
                continue;
            ZcGePoint2d x = p + d * t;
            if (angleOnArc(std::atan2(x.y - pr.c.y, x.x - pr.c.x), pr.start, pr.sweep))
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
void Shape::addPoint(const ZcGePoint2d& p)
{
    Prim pr;
    pr.kind = Prim::Point;
    pr.a = pr.b = p;
    prims.push_back(pr);
    box.add(p.x, p.y);
}

void Shape::addSegment(const ZcGePoint2d& a, const ZcGePoint2d& b)
{
    if (a.x == b.x && a.y == b.y) {
        addPoint(a);
        return;
    }
    Prim pr;
    pr.kind = Prim::Segment;
    pr.a = a;
    pr.b = b;
    prims.push_back(pr);
    box.add(a.x, a.y);
    box.add(b.x, b.y);
}

void Shape::addArc(const ZcGePoint2d& c, double r, double start, double sweep)
{
    if (!(r > 0) || sweep == 0) {
        addPoint(arcPoint(c, r, start));
        return;
    }
    if (sweep < 0) {
        start += sweep;
        sweep = -sweep;
    }
    if (sweep > kTwoPi)
        sweep = kTwoPi;
    Prim pr;
    pr.kind = Prim::Arc;
    pr.c = c;
    pr.r = r;
    pr.start = normAngle(start);
    pr.sweep = sweep;
    pr.a = arcPoint(c, r, pr.start);
    pr.b = arcPoint(c, r, pr.start + sweep);
    prims.push_back(pr);
    box.add(primBox(pr));
}

void Shape::addBulged(const ZcGePoint2d& a, const ZcGePoint2d& b, double bulge)
{
    double chord = a.distanceTo(b);
    if (bulge == 0 || chord == 0 || !std::isfinite(bulge)) {
        addSegment(a, b);
        return;
    }
    double sweep = 4 * std::atan(bulge); // signed, counter-clockwise positive
    double r = chord * (1 + bulge * bulge) / (4 * std::fabs(bulge));
    ZcGePoint2d mid((a.x + b.x) / 2, (a.y + b.y) / 2);
    ZcGeVector2d u = (b - a) / chord;
    ZcGeVector2d left(-u.y, u.x);
    // The centre lies chord / (2 tan(sweep / 2)) to the left of the chord's
    // middle (to the right when that is negative).
    ZcGePoint2d c = mid + left * (chord * (1 - bulge * bulge) / (4 * bulge));
    double startAngle = std::atan2(a.y - c.y, a.x - c.x);
    addArc(c, r, startAngle, sweep);
}

void Shape::addBoxOutline(const Box2& b, bool filled)
{
    if (b.empty())
        return;
    std::vector<ZcGePoint2d> c = boxCorners(b);
    for (int i = 0; i < 4; ++i)
        addSegment(c[std::size_t(i)], c[std::size_t((i + 1) % 4)]);
    if (filled)
        areas.push_back(c);
}

namespace {

ZcGePoint2d p2(const ZcGePoint3d& p)
{
    return {p.x, p.y};
}

void addPolygon(Shape& s, const std::vector<ZcGePoint2d>& pts, bool closed, bool filled)
{
    for (std::size_t i = 0; i + 1 < pts.size(); ++i)
        s.addSegment(pts[i], pts[i + 1]);
    if (closed && pts.size() > 2)
        s.addSegment(pts.back(), pts.front());
    if (pts.size() == 1)
        s.addPoint(pts[0]);
    if (filled && pts.size() > 2)
        s.areas.push_back(pts);
}

bool extentsBox(const ZcDbEntity& e, Box2& b)
{
    ZcDbExtents ext;
    if (e.getGeomExtents(ext) != Zcad::eOk || ext.isEmpty())
        return false;
    b = Box2(ext.minPoint().x, ext.minPoint().y, ext.maxPoint().x, ext.maxPoint().y);
    return true;
}

} // namespace

bool shapeOf(const ZcDbEntity& e, Shape& s)
{
    s = Shape();
    if (const ZcDbPoint* pt = ZcDbPoint::cast(&e)) {
        s.addPoint(p2(pt->position()));
    } else if (const ZcDbLine* ln = ZcDbLine::cast(&e)) {
        s.addSegment(p2(ln->startPoint()), p2(ln->endPoint()));
    } else if (const ZcDbCircle* ci = ZcDbCircle::cast(&e)) {
        s.addArc(p2(ci->center()), ci->radius(), 0.0, kTwoPi);
    } else if (const ZcDbArc* ar = ZcDbArc::cast(&e)) {
        double start = ar->startAngle(), sweep = ar->totalAngle();
        if (ar->normal().z < 0) // seen from below: mirrored about the y axis of the plan
            start = M_PI - (start + sweep);
        s.addArc(p2(ar->center()), ar->radius(), start, sweep);
    } else if (const ZcDbEllipse* el = ZcDbEllipse::cast(&e)) {
        ZcGeVector3d major = el->majorAxis(), minor = el->minorAxis();
        double t0 = el->startAngle(), t1 = el->endAngle();
        if (t1 <= t0)
            t1 += kTwoPi;
        int n = std::max(4, int(std::ceil((t1 - t0) / kTwoPi * 64)));
        std::vector<ZcGePoint2d> pts;
        for (int i = 0; i <= n; ++i) {
            double t = t0 + (t1 - t0) * i / n;
            ZcGePoint3d q = el->center() + major * std::cos(t) + minor * std::sin(t);
            pts.push_back(p2(q));
        }
        addPolygon(s, pts, false, false);
    } else if (const ZcDbPolyline* pl = ZcDbPolyline::cast(&e)) {
        const auto& v = pl->vertices();
        std::size_t n = v.size();
        if (n == 1)
            s.addPoint(v[0].pt);
        for (std::size_t i = 0; i + 1 < n; ++i)
            s.addBulged(v[i].pt, v[i + 1].pt, v[i].bulge);
        if (pl->isClosed() && n > 1)
            s.addBulged(v[n - 1].pt, v[0].pt, v[n - 1].bulge);
    } else if (const ZcDb2dPolyline* p2d = ZcDb2dPolyline::cast(&e)) {
        std::vector<const ZcDb2dVertex*> vs;
        for (ZcDbEntity* o : p2d->vertexObjects())
            if (const ZcDb2dVertex* v = ZcDb2dVertex::cast(o))
                vs.push_back(v);
        std::size_t n = vs.size();
        if (n == 1)
            s.addPoint(p2(vs[0]->position()));
        for (std::size_t i = 0; i + 1 < n; ++i)
            s.addBulged(p2(vs[i]->position()), p2(vs[i + 1]->position()), vs[i]->bulge());
        if (p2d->isClosed() && n > 1)
            s.addBulged(p2(vs[n - 1]->position()), p2(vs[0]->position()), vs[n - 1]->bulge());
    } else if (const ZcDb3dPolyline* p3d = ZcDb3dPolyline::cast(&e)) {
        std::vector<ZcGePoint2d> pts;
        for (ZcDbEntity* o : p3d->vertexObjects())
            if (const ZcDb3dPolylineVertex* v = ZcDb3dPolylineVertex::cast(o))
                pts.push_back(p2(v->position()));
        addPolygon(s, pts, p3d->isClosed(), false);
    } else if (const ZcDbText* tx = ZcDbText::cast(&e)) {
        ZcGePoint3dArray corners;
        tx->getBoundingPoints(corners);
        std::vector<ZcGePoint2d> pts;
        for (const ZcGePoint3d& c : corners)
            pts.push_back(p2(c));
        addPolygon(s, pts, true, true);
    } else if (const ZcDbFace* fa = ZcDbFace::cast(&e)) {
        std::vector<ZcGePoint2d> pts;
        for (std::uint16_t i = 0; i < 4; ++i) {
            ZcGePoint3d q;
            fa->getVertexAt(i, q);
            if (i < 3 || pts.empty() || p2(q) != pts.back())
                pts.push_back(p2(q));
        }
        addPolygon(s, pts, true, false);
    } else if (const ZcDbSolid* so = ZcDbSolid::cast(&e)) {
        ZcGePoint3d q[4];
        for (std::uint16_t i = 0; i < 4; ++i)
            so->getPointAt(i, q[i]);
        std::vector<ZcGePoint2d> pts{p2(q[0]), p2(q[1]), p2(q[3]), p2(q[2])};
        if (pts[2] == pts[3])
            pts.pop_back();
        addPolygon(s, pts, true, true);
    } else if (const ZcDbHatch* ha = ZcDbHatch::cast(&e)) {
        for (const ZcDbHatch::Loop& loop : ha->loops()) {
            std::size_t n = loop.vertices.size();
            for (std::size_t i = 0; i < n; ++i) {
                if (i + 1 == n && !loop.closed)
                    break;
                double bulge = loop.bulges.size() == n ? loop.bulges[i] : 0.0;
                s.addBulged(loop.vertices[i], loop.vertices[(i + 1) % n], bulge);
            }
            if (ha->isSolidFill() && n > 2)
                s.areas.push_back(loop.vertices);
        }
    } else if (const ZcDbLeader* le = ZcDbLeader::cast(&e)) {
        std::vector<ZcGePoint2d> pts;
        for (int i = 0; i < le->numVertices(); ++i)
            pts.push_back(p2(le->vertexAt(i)));
        addPolygon(s, pts, false, false);
    } else {
        // Block references, multi-line texts, dimensions and entities the
        // host does not know: their box.
        Box2 b;
        if (!extentsBox(e, b))
            return false;
        s.addBoxOutline(b, ZcDbMText::cast(&e) != nullptr);
    }
    return !s.prims.empty();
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

double shapeDistance(const Shape& s, const ZcGePoint2d& p)
{
    for (const auto& area : s.areas)
        if (pointInPolygon(area, p))
            return 0.0;
    double best = 1e300;
    for (const Prim& pr : s.prims)
        best = std::min(best, primDistance(pr, p));
    return best;
}

} // namespace host
