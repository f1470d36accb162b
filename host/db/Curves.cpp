// Curves.cpp - the curve questions of the database's curve entities,
// answered by the curve kernel on a value copy of each entity's geometry.
//
// Every entity converts itself (CurveConvert.cpp) and the kernel answers, so
// that lines, arcs, ellipses, polylines and leaders agree on parameters,
// tolerances and directions. New curves (offsets, pieces) come back as free
// entities carrying the properties of the curve they came from.
#include "host_drawing/DbImpl.h"
#include "host_drawing/ObjectPlane.h"

#include "ZcCurveKernel.h"

namespace kernel = host::curve;
using kernel::Curve;

namespace {
// Maps the kernel's result codes to the database's. Two kernel codes share one answer: kOutOfRange
// and kInvalidInput both come back as eInvalidInput, so a caller can't tell a parameter beyond the
// curve from a malformed one.
Zcad::ErrorStatus statusOf(kernel::Status s)
{
    switch (s) {
    case kernel::Status::kOk:
        return Zcad::eOk;
    case kernel::Status::kInvalidInput:
        return Zcad::eInvalidInput;
    case kernel::Status::kOutOfRange:
        return Zcad::eInvalidInput;
    case kernel::Status::kPointNotOnCurve:
        return Zcad::eNotOnCurve;
    case kernel::Status::kDegenerate:
        return Zcad::eDegenerateGeometry;
    case kernel::Status::kNotApplicable:
        return Zcad::eNotApplicable;
    case kernel::Status::kNotConnected:
        return Zcad::eCannotJoin;
    }
    // Reached just for a value outside the enumerators. The switch has no default, so a compiler
    // that checks enum switches can point out an enumerator added later.
    return Zcad::eInvalidInput;
}

// The entity as a kernel value that the kernel accepts.
bool valueOf(const ZcDbCurve& e, Curve& c)
{
    // The order matters: isValid is asked after toKernel has succeeded, because a failed
    // conversion can leave c half filled, for example a polyline with a bulge in a tilted plane.
    return e.toKernel(c) && kernel::isValid(c);
}

// Kernel curves as free entities with the properties of from; false (and
// nothing added) when one has no entity form.
Zcad::ErrorStatus toEntities(const std::vector<Curve>& curves, const ZcDbEntity& from,
                             ZcDbVoidPtrArray& out)
{
    // Owns the new entities until the whole list is converted. If the third of three curves has no
    // entity form, the first two are deleted here and out keeps what it held before. After the
    // loop the pointers go to out, and the caller owns them.
    std::vector<ZcDbCurve*> made;
    for (const Curve& c : curves) {
        ZcDbCurve* e = zcdbCurveFromKernel(c);
        if (!e) {
            for (ZcDbCurve* m : made)
                delete m;
            return Zcad::eNotApplicable;
        }
        e->setPropertiesFrom(&from);
        made.push_back(e);
    }
    for (ZcDbCurve* m : made)
        out.append(m);
    return Zcad::eOk;
}
} // namespace

// A curve that can't be converted, such as a circle in a tilted plane, answers false here and in
// isPeriodic, since a bool leaves no room for an error.
bool ZcDbCurve::isClosed() const
{
    Curve c;
    return valueOf(*this, c) && kernel::isClosed(c);
}
bool ZcDbCurve::isPeriodic() const
{
    Curve c;
    return valueOf(*this, c) && kernel::isPeriodic(c);
}

// Declares c in the calling function and returns from that function when the conversion fails. It
// can therefore stand just once in a scope, directly in the body of a member that returns
// Zcad::ErrorStatus, and not as the single statement of an if. Output arguments are still
// untouched at that return.
#define WITH_CURVE(c)                                                                              \
    Curve c;                                                                                       \
    if (!valueOf(*this, c))                                                                        \
        return Zcad::eDegenerateGeometry;

Zcad::ErrorStatus ZcDbCurve::getStartParam(double& p) const
{
    WITH_CURVE(c)
    p = kernel::startParam(c);
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbCurve::getEndParam(double& p) const
{
    WITH_CURVE(c)
    p = kernel::endParam(c);
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbCurve::getStartPoint(ZcGePoint3d& p) const
{
    WITH_CURVE(c)
    p = kernel::startPoint(c);
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbCurve::getEndPoint(ZcGePoint3d& p) const
{
    WITH_CURVE(c)
    p = kernel::endPoint(c);
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbCurve::getPointAtParam(double param, ZcGePoint3d& point) const
{
    WITH_CURVE(c)
    return statusOf(kernel::pointAtParam(c, param, point));
}
Zcad::ErrorStatus ZcDbCurve::getParamAtPoint(const ZcGePoint3d& point, double& param) const
{
    WITH_CURVE(c)
    return statusOf(kernel::paramAtPoint(c, point, param));
}
Zcad::ErrorStatus ZcDbCurve::getDistAtParam(double param, double& dist) const
{
    WITH_CURVE(c)
    return statusOf(kernel::distAtParam(c, param, dist));
}
Zcad::ErrorStatus ZcDbCurve::getParamAtDist(double dist, double& param) const
{
    WITH_CURVE(c)
    return statusOf(kernel::paramAtDist(c, dist, param));
}
Zcad::ErrorStatus ZcDbCurve::getDistAtPoint(const ZcGePoint3d& point, double& dist) const
{
    WITH_CURVE(c)
    return statusOf(kernel::distAtPoint(c, point, dist));
}
Zcad::ErrorStatus ZcDbCurve::getPointAtDist(double dist, ZcGePoint3d& point) const
{
    WITH_CURVE(c)
    return statusOf(kernel::pointAtDist(c, dist, point));
}
Zcad::ErrorStatus ZcDbCurve::getFirstDeriv(double param, ZcGeVector3d& deriv) const
{
    WITH_CURVE(c)
    return statusOf(kernel::firstDeriv(c, param, deriv));
}
// Goes by way of the parameter: the point is first located on the curve, then the derivative is
// taken there. A point off the curve thus ends with the status of paramAtPoint, and deriv is not
// written.
Zcad::ErrorStatus ZcDbCurve::getFirstDeriv(const ZcGePoint3d& point, ZcGeVector3d& deriv) const
{
    WITH_CURVE(c)
    double param = 0;
    kernel::Status s = kernel::paramAtPoint(c, point, param);
    if (s != kernel::Status::kOk)
        return statusOf(s);
    return statusOf(kernel::firstDeriv(c, param, deriv));
}
Zcad::ErrorStatus ZcDbCurve::getClosestPointTo(const ZcGePoint3d& given, ZcGePoint3d& closest,
                                               bool extend) const
{
    WITH_CURVE(c)
    return statusOf(kernel::closestPointTo(c, given, extend, closest));
}
// Asks for the absolute area, so the direction in which the curve runs does not show in the sign.
Zcad::ErrorStatus ZcDbCurve::getArea(double& a) const
{
    WITH_CURVE(c)
    return statusOf(kernel::area(c, kernel::AreaSign::kAbsolute, a));
}
Zcad::ErrorStatus ZcDbCurve::getLength(double& length) const
{
    WITH_CURVE(c)
    length = kernel::length(c);
    return Zcad::eOk;
}
// The results are appended to offsetCurves, which is not emptied first. An error from the kernel
// or a result without an entity form leaves the array as it was.
Zcad::ErrorStatus ZcDbCurve::getOffsetCurves(double offsetDist,
                                             ZcDbVoidPtrArray& offsetCurves) const
{
    WITH_CURVE(c)
    std::vector<Curve> result;
    kernel::Status s = kernel::offset(c, offsetDist, result);
    if (s != kernel::Status::kOk)
        return statusOf(s);
    return toEntities(result, *this, offsetCurves);
}
// The pieces are new entities made from the value copy; this curve stays as it is, and replacing
// it by its pieces is up to the caller.
Zcad::ErrorStatus ZcDbCurve::getSplitCurves(const ZcGeDoubleArray& params,
                                            ZcDbVoidPtrArray& curveSegments) const
{
    WITH_CURVE(c)
    std::vector<Curve> pieces;
    kernel::Status s = kernel::splitAtParams(c, params.std(), pieces);
    if (s != kernel::Status::kOk)
        return statusOf(s);
    return toEntities(pieces, *this, curveSegments);
}
Zcad::ErrorStatus ZcDbCurve::getSplitCurves(const ZcGePoint3dArray& points,
                                            ZcDbVoidPtrArray& curveSegments) const
{
    WITH_CURVE(c)
    std::vector<Curve> pieces;
    kernel::Status s = kernel::splitAtPoints(c, points.std(), pieces);
    if (s != kernel::Status::kOk)
        return statusOf(s);
    return toEntities(pieces, *this, curveSegments);
}
Zcad::ErrorStatus ZcDbCurve::reverseCurve()
{
    return Zcad::eNotApplicable;
}
Zcad::ErrorStatus ZcDbCurve::joinEntity(ZcDbEntity*)
{
    return Zcad::eCannotJoin;
}

// Returns eOk as soon as one curve was joined, so a caller has to read joinedIndexes to learn
// which ones were. An empty list is eOk too. The joined entities are neither erased nor deleted
// here.
Zcad::ErrorStatus ZcDbCurve::joinEntities(const ZcDbVoidPtrArray& others,
                                          ZcGeIntArray& joinedIndexes)
{
    joinedIndexes.removeAll();
    // Each pass joins what touches the grown curve; curves that only touch
    // one joined later are taken on the next pass.
    std::vector<bool> done(std::size_t(others.length()), false);
    // Another pass runs only if the last one joined something, and a joined curve is not tried
    // again, so the loop ends. Example: others[0] touches just others[1], which touches this
    // curve. Pass one joins index 1, pass two joins index 0, pass three finds nothing, and
    // joinedIndexes holds 1, 0: the order of joining, not of the list.
    for (bool progress = true; progress;) {
        progress = false;
        for (int i = 0; i < others.length(); ++i) {
            if (done[std::size_t(i)])
                continue;
            // The array holds untyped pointers, so its elements must have been stored as
            // ZcDbEntity pointers for this cast to hold.
            auto* e = static_cast<ZcDbEntity*>(others[i]);
            if (e && joinEntity(e) == Zcad::eOk) {
                done[std::size_t(i)] = true;
                joinedIndexes.append(i);
                progress = true;
            }
        }
    }
    return joinedIndexes.isEmpty() && !others.isEmpty() ? Zcad::eCannotJoin : Zcad::eOk;
}

// Joins by value: both curves are converted to world curves, the kernel joins them, and the result
// is written back over this polyline's vertices. The tests come before the first write, so a
// refusal leaves the polyline unchanged. The other entity is not altered either way.
Zcad::ErrorStatus ZcDbPolyline::joinEntity(ZcDbEntity* other)
{
    auto* oc = ZcDbCurve::cast(other);
    Curve mine, theirs;
    if (!oc || other == this || !valueOf(*this, mine) || !valueOf(*oc, theirs) || mClosed)
        return Zcad::eCannotJoin;
    Curve joined;
    std::vector<std::size_t> left;
    kernel::Status s = kernel::join({mine, theirs}, joined, &left);
    // A lightweight polyline stores plan points with one elevation, so a joined curve that is 3D
    // or of another kind can't be held here.
    if (s != kernel::Status::kOk || joined.is3d || joined.kind != kernel::Kind::kPolyline)
        return Zcad::eCannotJoin;
    assertWriteEnabled();
    // The kernel joined world curves: back into our own plane.
    const host::ObjectPlane plane(mNormal);
    std::vector<Vertex> verts;
    for (const auto& v : joined.vertices) {
        Vertex nv;
        const ZcGePoint3d p = plane.toPlane(v.point);
        nv.pt.set(p.x, p.y);
        // Undoes the sign change that planeVertices makes for a plane seen from below: a stored
        // bulge of 0.5 went to the kernel as -0.5 and comes back as 0.5.
        nv.bulge = plane.isFlipped() ? 0.0 - v.bulge : v.bulge;
        verts.push_back(nv);
    }
    // Widths stay with the vertices that keep their place at the start.
    for (std::size_t i = 0; i < verts.size() && i < mVerts.size(); ++i)
        if (verts[i].pt == mVerts.pt(i)) {
            // Compares with the old vertices, so this has to run before mVerts is assigned. Index
            // and point must both match; where the join put vertices in front or turned the order,
            // the new vertices keep the default widths.
            verts[i].startWidth = mVerts.startWidth(i);
            verts[i].endWidth = mVerts.endWidth(i);
        }
    mVerts.assign(verts);
    mClosed = joined.closed;
    return Zcad::eOk;
}

namespace {
// The box of a circle, arc or ellipse in a tilted plane, which has no plan
// form in the kernel; false for any other curve.
bool tiltedExtents(const ZcDbCurve& e, ZcDbExtents& ext)
{
    // Clears the caller's box before the class is known, so ext is emptied even when the answer is
    // false.
    ext = ZcDbExtents();
    if (auto* ci = ZcDbCircle::cast(&e)) {
        const host::ObjectPlane plane(ci->normal());
        if (plane.isLevel())
            return false;
        // The arc is passed as a world centre and two perpendicular half axes as long as the
        // radius. The centre is stored in the plane and needs toWorld; the axes of the plane are
        // already world directions.
        host::addPlaneArc(ext, plane.toWorld(ci->center()), plane.xAxis() * ci->radius(),
                          plane.yAxis() * ci->radius(), 0.0, 2.0 * M_PI);
    } else if (auto* a = ZcDbArc::cast(&e)) {
        const host::ObjectPlane plane(a->normal());
        if (plane.isLevel())
            return false;
        host::addPlaneArc(ext, plane.toWorld(a->center()), plane.xAxis() * a->radius(),
                          plane.yAxis() * a->radius(), a->startAngle(), a->totalAngle());
    } else if (auto* el = ZcDbEllipse::cast(&e)) {
        if (host::ObjectPlane(el->normal()).isLevel())
            return false;
        // Brings the sweep into the positive direction: a start of 3π/2 and an end of π/2 give -π,
        // which becomes π. Equal angles give 0, which becomes a full turn. The centre and axes of
        // an ellipse are stored as world vectors and go in without conversion.
        double sweep = el->endAngle() - el->startAngle();
        if (sweep <= 0)
            sweep += 2.0 * M_PI;
        host::addPlaneArc(ext, el->center(), el->majorAxis(), el->minorAxis(), el->startAngle(),
                          sweep);
    }
    return !ext.isEmpty();
}
} // namespace

// The kernel answers for curves it accepts; the others get a second chance as a tilted round
// curve. On success the box replaces what ext held, it is not merged into it.
Zcad::ErrorStatus ZcDbCurve::getGeomExtents(ZcDbExtents& ext) const
{
    Curve c;
    kernel::Extents box;
    if (!valueOf(*this, c))
        return tiltedExtents(*this, ext) ? Zcad::eOk : Zcad::eInvalidExtents;
    if (kernel::extents(c, box) != kernel::Status::kOk)
        return Zcad::eInvalidExtents;
    ext.set(box.min, box.max);
    return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbCurve::intersectWith(const ZcDbEntity* other, ZcDb::Intersect type,
                                           ZcGePoint3dArray& points, std::intptr_t,
                                           std::intptr_t) const
{
    auto* oc = ZcDbCurve::cast(other);
    Curve a, b;
    if (!oc)
        return Zcad::eNotApplicable;
    if (!valueOf(*this, a) || !valueOf(*oc, b))
        return Zcad::eInvalidInput;
    // The kernel's first curve is this entity and the second is the argument, matching the order
    // of a and b in the call below. Types other than the three named extend neither curve.
    kernel::Extend ext = type == ZcDb::kExtendThis   ? kernel::Extend::kFirst
                         : type == ZcDb::kExtendArg  ? kernel::Extend::kSecond
                         : type == ZcDb::kExtendBoth ? kernel::Extend::kBoth
                                                     : kernel::Extend::kNeither;
    std::vector<kernel::Intersection> found;
    kernel::Status s = kernel::intersect(a, b, ext, found);
    if (s != kernel::Status::kOk)
        return statusOf(s);
    // Points are appended, so a caller may gather the intersections of several pairs in one array.
    // No intersection is eOk with nothing added.
    for (const auto& x : found)
        points.append(x.point);
    return Zcad::eOk;
}

// Makes a new entity that belongs to no database; the caller owns it and must add or delete it.
// Null means that the curve has no entity form, and toEntities turns that into eNotApplicable.
ZcDbCurve* zcdbCurveFromKernel(const Curve& c)
{
    if (!kernel::isValid(c))
        return nullptr;
    switch (c.kind) {
    case kernel::Kind::kLine:
        return new ZcDbLine(c.start, c.end);
    case kernel::Kind::kArc:
        return new ZcDbArc(c.center, c.radius, c.startParam, c.endParam);
    case kernel::Kind::kCircle:
        // Kernel curves are world curves in plan, so the new circle gets the normal (0, 0, 1)
        // whatever the normal of the entity it came from.
        return new ZcDbCircle(c.center, ZcGeVector3d(0, 0, 1), c.radius);
    case kernel::Kind::kEllipse: {
        auto* e = new ZcDbEllipse;
        ZcGeVector3d major(c.majorAxis.x, c.majorAxis.y, 0);
        // The entity may refuse the values. It is not handed out then, so it has to be deleted
        // here.
        if (e->set(c.center, ZcGeVector3d(0, 0, 1), major, c.radiusRatio, c.startParam,
                   c.endParam) != Zcad::eOk) {
            delete e;
            return nullptr;
        }
        return e;
    }
    case kernel::Kind::kPolyline: {
        // Points with heights of their own need the 3D form, which has no bulges. The plan form
        // below keeps the bulges but one height for the whole curve, taken from the first vertex.
        if (c.is3d) {
            ZcGePoint3dArray pts;
            for (const auto& v : c.vertices)
                pts.append(v.point);
            return new ZcDb3dPolyline(ZcDb::k3dSimplePoly, pts, c.closed);
        }
        auto* p = new ZcDbPolyline(unsigned(c.vertices.size()));
        for (const auto& v : c.vertices)
            p->addVertexAt(p->numVerts(), ZcGePoint2d(v.point.x, v.point.y), v.bulge);
        p->setElevation(c.vertices.front().point.z);
        p->setClosed(c.closed);
        return p;
    }
    }
    return nullptr;
}
