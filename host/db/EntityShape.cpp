// EntityShape.cpp - entity outlines in the plan, as selection and the
// spatial index see them.
//
// Entities that keep their points in their own plane (ObjectPlane.h) are
// outlined at their world places: a plane seen from below mirrors them, and
// an outline in a tilted plane is its plan projection (a tilted curve with
// arcs, whose projection is no circle, is outlined by its box).
#include "host_drawing/EntityShape.h"
#include "host_drawing/ObjectPlane.h"

#include <algorithm>
#include <cmath>

namespace host {

namespace {

// Turns entities into plan outlines: a Shape gathers point, segment and arc primitives, the box
// around them and the corner lists of filled areas. The entity functions bring their points to
// world places, drop z and hand them to the add methods, which all end in addPoint, addSegment or
// addArc; these three store a primitive and grow the box in the same call, so the two stay in
// step. Curves that no primitive can show fall back to boxShape. Nothing clears the Shape passed
// in, and a true result says only that it holds primitives, so a caller starts with an empty one.
constexpr double kTwoPi = 2.0 * M_PI;

double normAngle(double a)
{
    // fmod keeps the sign of its argument: -90 degrees stays -90 and becomes 270 by the added
    // turn. A tiny negative angle can round up to the full turn itself.
    a = std::fmod(a, kTwoPi);
    return a < 0 ? a + kTwoPi : a;
}

ZcGePoint2d arcPoint(const ZcGePoint2d& c, double r, double a)
{
    return {c.x + r * std::cos(a), c.y + r * std::sin(a)};
}

std::vector<ZcGePoint2d> boxCorners(const Box2& w)
{
    return {{w.minx, w.miny}, {w.maxx, w.miny}, {w.maxx, w.maxy}, {w.minx, w.maxy}};
}

ZcGePoint2d p2(const ZcGePoint3d& p)
{
    return {p.x, p.y};
}

// Leaves b as it was when the entity has no extents, so callers must test the result before using
// it.
bool extentsBox(const ZcDbEntity& e, Box2& b)
{
    ZcDbExtents ext;
    if (e.getGeomExtents(ext) != Zcad::eOk || ext.isEmpty())
        return false;
    b = Box2(ext.minPoint().x, ext.minPoint().y, ext.maxPoint().x, ext.maxPoint().y);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
bool Prim::coversAngle(double theta) const
{
    if (sweep >= kTwoPi - 1e-12)
        return true;
    // Measuring from start handles arcs that pass 0: with start 350 and sweep 20 degrees, theta 0
    // gives -350, normalised to 10, which is inside.
    double d = normAngle(theta - start);
    // The second test accepts an angle a hair before start, whose difference wraps to nearly a
    // full turn.
    return d <= sweep + 1e-12 || d >= kTwoPi - 1e-12;
}

// An arc reaches its extremes at its ends or where it crosses an axis direction. For radius 1
// about the origin from 45 to 135 degrees, the ends reach y = 0.707 and the covered 90 degrees
// raises the box to 1.
Box2 Prim::box() const
{
    Box2 bx;
    bx.add(a.x, a.y);
    if (kind == Point)
        return bx;
    bx.add(b.x, b.y);
    if (kind == Arc)
        for (int k = 0; k < 4; ++k) {
            double t = k * M_PI / 2;
            if (coversAngle(t)) {
                ZcGePoint2d q = arcPoint(c, r, t);
                bx.add(q.x, q.y);
            }
        }
    return bx;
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
    // A segment without length is kept as a point, so a stored Segment has two different ends and
    // a zero-length line still has an outline.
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
    // Written as a negation so that a NaN radius is caught too.
    if (!(r > 0) || sweep == 0) {
        addPoint(arcPoint(c, r, start));
        return;
    }
    // A clockwise arc is stored counter-clockwise from its other end: start 90, sweep -90 becomes
    // start 0, sweep 90. coversAngle relies on a positive sweep.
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
    // Both ends must be set before pr.box() is called below, which reads them.
    pr.a = arcPoint(c, r, pr.start);
    pr.b = arcPoint(c, r, pr.start + sweep);
    prims.push_back(pr);
    box.add(pr.box());
}

void Shape::addBulged(const ZcGePoint2d& a, const ZcGePoint2d& b, double bulge)
{
    double chord = a.distanceTo(b);
    // Zero bulge or chord would divide by zero below, and an infinite bulge has no finite radius.
    if (bulge == 0 || chord == 0 || !std::isfinite(bulge)) {
        addSegment(a, b);
        return;
    }
    // The bulge is the tangent of a quarter of the sweep. From (0,0) to (2,0) with bulge 1 the
    // sweep is 180 degrees, the radius 2 * 2 / 4 = 1 and the centre (1,0); starting at 180
    // degrees, the arc passes through (1,-1), right of the direction of travel.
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
    // An empty box adds nothing, which the callers then report as no outline if the shape was
    // empty.
    if (b.empty())
        return;
    std::vector<ZcGePoint2d> c = boxCorners(b);
    for (int i = 0; i < 4; ++i)
        addSegment(c[std::size_t(i)], c[std::size_t((i + 1) % 4)]);
    if (filled)
        areas.push_back(c);
}

void Shape::addPolygon(const std::vector<ZcGePoint2d>& pts, bool closed, bool filled)
{
    for (std::size_t i = 0; i + 1 < pts.size(); ++i)
        addSegment(pts[i], pts[i + 1]);
    // With two points the closing edge would only retrace the first one.
    if (closed && pts.size() > 2)
        addSegment(pts.back(), pts.front());
    if (pts.size() == 1)
        addPoint(pts[0]);
    if (filled && pts.size() > 2)
        areas.push_back(pts);
}

// ---------------------------------------------------------------------------
// The outlines of the entity types.
bool pointShape(const ZcDbPoint& e, Shape& s)
{
    s.addPoint(p2(e.position()));
    return !s.prims.empty();
}

bool lineShape(const ZcDbLine& e, Shape& s)
{
    s.addSegment(p2(e.startPoint()), p2(e.endPoint()));
    return !s.prims.empty();
}

bool circleShape(const ZcDbCircle& e, Shape& s)
{
    const ObjectPlane plane(e.normal());
    if (!plane.isLevel())
        return boxShape(e, s);
    // A full circle looks the same from both sides, so only its centre needs the plane.
    s.addArc(p2(plane.toWorld(e.center())), e.radius(), 0.0, kTwoPi);
    return !s.prims.empty();
}

bool arcShape(const ZcDbArc& e, Shape& s)
{
    const ObjectPlane plane(e.normal());
    if (!plane.isLevel())
        return boxShape(e, s);
    // Seen from below, the arc runs counter-clockwise in the plan from the
    // image of its end.
    double start = e.startAngle(), sweep = e.totalAngle();
    // The sweep stays positive. If the mirror takes angle a to 180 - a, an arc from 0 to 90
    // degrees covers 90 to 180 in the plan and starts at the image of 90.
    start = plane.worldAngle(plane.isFlipped() ? start + sweep : start);
    s.addArc(p2(plane.toWorld(e.center())), e.radius(), start, sweep);
    return !s.prims.empty();
}

bool ellipseShape(const ZcDbEllipse& e, Shape& s)
{
    ZcGeVector3d major = e.majorAxis(), minor = e.minorAxis();
    double t0 = e.startAngle(), t1 = e.endAngle();
    // An end at or before the start lies one turn on: 270 to 90 degrees runs to 450, and equal
    // angles give the whole ellipse.
    if (t1 <= t0)
        t1 += kTwoPi;
    // A full turn gets 64 chords, a quarter 16, and a short arc at least 4 so that it still bends.
    int n = std::max(4, int(std::ceil((t1 - t0) / kTwoPi * 64)));
    std::vector<ZcGePoint2d> pts;
    for (int i = 0; i <= n; ++i) {
        double t = t0 + (t1 - t0) * i / n;
        ZcGePoint3d q = e.center() + major * std::cos(t) + minor * std::sin(t);
        pts.push_back(p2(q));
    }
    s.addPolygon(pts, false, false);
    return !s.prims.empty();
}

namespace {
// The outline of a polyline's vertices (points of its plane at elevation z)
// with their bulges.
bool bulgedOutline(const ZcDbEntity& e, const ObjectPlane& plane, double z,
                   const std::vector<ZcGePoint2d>& pts, const std::vector<double>& bulges,
                   bool closed, Shape& s)
{
    const std::size_t n = pts.size();
    std::vector<ZcGePoint2d> at = pts;
    if (!plane.isWorld()) {
        // Straight edges stay straight when projected, so only a tilted outline with a bulge needs
        // the box.
        if (!plane.isLevel() &&
            std::any_of(bulges.begin(), bulges.end(), [](double b) { return b != 0.0; }))
            return boxShape(e, s);
        for (ZcGePoint2d& p : at)
            p = p2(plane.toWorld(ZcGePoint3d(p.x, p.y, z)));
    }
    // Seen from below, a bulge turns the other way in the plan.
    const double sense = plane.isFlipped() ? -1.0 : 1.0;
    if (n == 1)
        s.addPoint(at[0]);
    for (std::size_t i = 0; i + 1 < n; ++i)
        s.addBulged(at[i], at[i + 1], sense * bulges[i]);
    // The last vertex's bulge belongs to the closing edge. Two vertices suffice here, unlike in
    // addPolygon: (0,0) and (2,0), both with bulge 1, close into a full circle.
    if (closed && n > 1)
        s.addBulged(at[n - 1], at[0], sense * bulges[n - 1]);
    return !s.prims.empty();
}
} // namespace

bool polylineShape(const ZcDbPolyline& e, Shape& s)
{
    const unsigned n = e.numVerts();
    std::vector<ZcGePoint2d> pts(n);
    std::vector<double> bulges(n);
    for (unsigned k = 0; k < n; ++k) {
        const ZcDbPolyline::Vertex v = e.vertexAt(k);
        pts[k] = v.pt;
        bulges[k] = v.bulge;
    }
    return bulgedOutline(e, ObjectPlane(e.normal()), e.elevation(), pts, bulges, e.isClosed(), s);
}

bool polyline2dShape(const ZcDb2dPolyline& e, Shape& s)
{
    std::vector<ZcGePoint2d> pts;
    std::vector<double> bulges;
    for (ZcDbEntity* o : e.shownVertices())
        if (const ZcDb2dVertex* v = ZcDb2dVertex::cast(o)) {
            // Point and bulge are pushed together, since bulgedOutline pairs them by index.
            pts.push_back(p2(v->position()));
            bulges.push_back(v->bulge());
        }
    return bulgedOutline(e, ObjectPlane(e.normal()), e.elevation(), pts, bulges, e.isClosed(), s);
}

bool polyline3dShape(const ZcDb3dPolyline& e, Shape& s)
{
    std::vector<ZcGePoint2d> pts;
    for (ZcDbEntity* o : e.shownVertices())
        if (const ZcDb3dPolylineVertex* v = ZcDb3dPolylineVertex::cast(o))
            pts.push_back(p2(v->position()));
    s.addPolygon(pts, e.isClosed(), false);
    return !s.prims.empty();
}

bool textShape(const ZcDbText& e, Shape& s)
{
    ZcGePoint3dArray corners;
    e.getBoundingPoints(corners);
    std::vector<ZcGePoint2d> pts;
    for (const ZcGePoint3d& c : corners)
        pts.push_back(p2(c));
    s.addPolygon(pts, true, true);
    return !s.prims.empty();
}

bool faceShape(const ZcDbFace& e, Shape& s)
{
    std::vector<ZcGePoint2d> pts;
    for (std::uint16_t i = 0; i < 4; ++i) {
        ZcGePoint3d q;
        e.getVertexAt(i, q);
        // A fourth corner on the third in the plan marks a triangle; kept, it would add a stray
        // point primitive.
        if (i < 3 || pts.empty() || p2(q) != pts.back())
            pts.push_back(p2(q));
    }
    s.addPolygon(pts, true, false);
    return !s.prims.empty();
}

bool solidShape(const ZcDbSolid& e, Shape& s)
{
    const ObjectPlane plane(e.normal());
    ZcGePoint3d q[4];
    for (std::uint16_t i = 0; i < 4; ++i) {
        e.getPointAt(i, q[i]);
        q[i] = plane.toWorld(q[i]);
    }
    // A solid's corners run zigzag, so the last two are swapped to go round the edge: (0,0),
    // (1,0), (0,1), (1,1) in stored order would cross itself.
    std::vector<ZcGePoint2d> pts{p2(q[0]), p2(q[1]), p2(q[3]), p2(q[2])};
    if (pts[2] == pts[3])
        pts.pop_back();
    s.addPolygon(pts, true, true);
    s.fills = true;
    return !s.prims.empty();
}

bool hatchShape(const ZcDbHatch& e, Shape& s)
{
    const ObjectPlane plane(e.normal());
    if (!plane.isLevel())
        return boxShape(e, s);
    const double sense = plane.isFlipped() ? -1.0 : 1.0;
    for (const ZcDbHatch::Loop& loop : e.loops()) {
        std::size_t n = loop.vertices.size();
        std::vector<ZcGePoint2d> at = loop.vertices;
        if (!plane.isWorld())
            for (ZcGePoint2d& p : at)
                p = p2(plane.toWorld(ZcGePoint3d(p.x, p.y, e.elevation())));
        for (std::size_t i = 0; i < n; ++i) {
            if (i + 1 == n && !loop.closed)
                break;
            // Bulges count only when there is one for each vertex; otherwise the loop's edges are
            // straight.
            double bulge = loop.bulges.size() == n ? loop.bulges[i] : 0.0;
            s.addBulged(at[i], at[(i + 1) % n], sense * bulge);
        }
        if (e.isSolidFill() && n > 2) {
            s.areas.push_back(at);
            s.fills = true;
        }
    }
    return !s.prims.empty();
}

bool leaderShape(const ZcDbLeader& e, Shape& s)
{
    std::vector<ZcGePoint2d> pts;
    for (int i = 0; i < e.numVertices(); ++i)
        pts.push_back(p2(e.vertexAt(i)));
    s.addPolygon(pts, false, false);
    return !s.prims.empty();
}

bool filledBoxShape(const ZcDbEntity& e, Shape& s)
{
    Box2 b;
    if (!extentsBox(e, b))
        return false;
    s.addBoxOutline(b, true);
    return !s.prims.empty();
}

// The fallback for tilted curves; without extents it adds nothing and returns false.
bool boxShape(const ZcDbEntity& e, Shape& s)
{
    Box2 b;
    if (!extentsBox(e, b))
        return false;
    s.addBoxOutline(b, false);
    return !s.prims.empty();
}

} // namespace host
