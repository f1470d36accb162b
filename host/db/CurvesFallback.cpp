// CurvesFallback.cpp - curve questions while the curve kernel is not part
// of the build: start and end points, closedness and extents are answered,
// everything else reports eNotImplementedYet.
#include "db/DbImpl.h"

#include "ZcCurveKernel.h"

using host::curve::Curve;

namespace {
// The start or end point computed from the kernel value alone. A closed polyline ends where it
// starts, at its first vertex, and one without vertices gives a default point.
ZcGePoint3d curvePoint(const Curve& c, bool atEnd)
{
    using host::curve::Kind;
    switch (c.kind) {
    case Kind::kLine: return atEnd ? c.end : c.start;
    case Kind::kArc:
    case Kind::kCircle: {
        double a = atEnd ? c.endParam : c.startParam;
        return c.center + ZcGeVector3d(c.radius * std::cos(a), c.radius * std::sin(a), 0);
    }
    case Kind::kEllipse: {
        double a = atEnd ? c.endParam : c.startParam;
        // The minor axis is the major axis turned a quarter counter-clockwise in plan and scaled
        // by the ratio. With a major axis of (4, 0, 0) and a ratio of 0.5 it is (0, 2, 0), so the
        // point at parameter π/2 lies 2 above the centre.
        ZcGeVector3d minor = ZcGeVector3d(-c.majorAxis.y, c.majorAxis.x, 0) * c.radiusRatio;
        return c.center + c.majorAxis * std::cos(a) + minor * std::sin(a);
    }
    case Kind::kPolyline:
        if (c.vertices.empty())
            return {};
        return atEnd && !c.closed ? c.vertices.back().point : c.vertices.front().point;
    }
    return {};
}
} // namespace

// These members have the same names as those in Curves.cpp, so a build can link just one of the
// two files. Closedness here is the flag set by toKernel: an open polyline whose ends happen to
// meet counts as open.
bool ZcDbCurve::isClosed() const
{
    Curve c;
    return toKernel(c) && c.closed;
}
// Circles and full ellipses repeat with their parameter. A closed polyline is closed but not
// periodic.
bool ZcDbCurve::isPeriodic() const
{
    Curve c;
    return toKernel(c) && (c.kind == host::curve::Kind::kCircle || (c.kind == host::curve::Kind::kEllipse && c.closed));
}
Zcad::ErrorStatus ZcDbCurve::getStartParam(double& p) const
{
    Curve c;
    if (!toKernel(c))
        return Zcad::eDegenerateGeometry;
    // A polyline's parameter counts vertices from 0, so startParam is not consulted for it.
    p = c.kind == host::curve::Kind::kPolyline ? 0.0 : c.startParam;
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbCurve::getEndParam(double& p) const
{
    Curve c;
    if (!toKernel(c))
        return Zcad::eDegenerateGeometry;
    // One unit per segment: four vertices give 3 when open and 4 when closed, the closing segment
    // being the fourth. The subtraction can't wrap below zero, because toKernel fails for a
    // polyline or leader without vertices.
    if (c.kind == host::curve::Kind::kPolyline)
        p = double(c.closed ? c.vertices.size() : c.vertices.size() - 1);
    else
        p = c.endParam;
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbCurve::getStartPoint(ZcGePoint3d& p) const
{
    Curve c;
    if (!toKernel(c))
        return Zcad::eDegenerateGeometry;
    p = curvePoint(c, false);
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbCurve::getEndPoint(ZcGePoint3d& p) const
{
    Curve c;
    if (!toKernel(c))
        return Zcad::eDegenerateGeometry;
    p = curvePoint(c, true);
    return Zcad::eOk;
}
// This and the other members that return eNotImplementedYet leave their output arguments
// untouched, so a caller must check the status before it reads them.
Zcad::ErrorStatus ZcDbCurve::getPointAtParam(double, ZcGePoint3d&) const { return Zcad::eNotImplementedYet; }
Zcad::ErrorStatus ZcDbCurve::getParamAtPoint(const ZcGePoint3d&, double&) const { return Zcad::eNotImplementedYet; }
Zcad::ErrorStatus ZcDbCurve::getDistAtParam(double, double&) const { return Zcad::eNotImplementedYet; }
Zcad::ErrorStatus ZcDbCurve::getParamAtDist(double, double&) const { return Zcad::eNotImplementedYet; }
Zcad::ErrorStatus ZcDbCurve::getDistAtPoint(const ZcGePoint3d&, double&) const { return Zcad::eNotImplementedYet; }
Zcad::ErrorStatus ZcDbCurve::getPointAtDist(double, ZcGePoint3d&) const { return Zcad::eNotImplementedYet; }
Zcad::ErrorStatus ZcDbCurve::getFirstDeriv(double, ZcGeVector3d&) const { return Zcad::eNotImplementedYet; }
Zcad::ErrorStatus ZcDbCurve::getFirstDeriv(const ZcGePoint3d&, ZcGeVector3d&) const { return Zcad::eNotImplementedYet; }
Zcad::ErrorStatus ZcDbCurve::getClosestPointTo(const ZcGePoint3d&, ZcGePoint3d&, bool) const
{
    return Zcad::eNotImplementedYet;
}
Zcad::ErrorStatus ZcDbCurve::getArea(double&) const { return Zcad::eNotImplementedYet; }
Zcad::ErrorStatus ZcDbCurve::getLength(double&) const { return Zcad::eNotImplementedYet; }
Zcad::ErrorStatus ZcDbCurve::getOffsetCurves(double, ZcDbVoidPtrArray&) const { return Zcad::eNotImplementedYet; }
Zcad::ErrorStatus ZcDbCurve::getSplitCurves(const ZcGeDoubleArray&, ZcDbVoidPtrArray&) const
{
    return Zcad::eNotImplementedYet;
}
Zcad::ErrorStatus ZcDbCurve::getSplitCurves(const ZcGePoint3dArray&, ZcDbVoidPtrArray&) const
{
    return Zcad::eNotImplementedYet;
}
// This answer and the next are the same as in Curves.cpp; they do not depend on the kernel.
Zcad::ErrorStatus ZcDbCurve::reverseCurve() { return Zcad::eNotApplicable; }
Zcad::ErrorStatus ZcDbCurve::joinEntity(ZcDbEntity*) { return Zcad::eCannotJoin; }
Zcad::ErrorStatus ZcDbPolyline::joinEntity(ZcDbEntity*) { return Zcad::eNotImplementedYet; }
// Unlike the version in Curves.cpp, this one does not empty the index array, so old contents
// remain in it.
Zcad::ErrorStatus ZcDbCurve::joinEntities(const ZcDbVoidPtrArray&, ZcGeIntArray&) { return Zcad::eNotImplementedYet; }
Zcad::ErrorStatus ZcDbCurve::getGeomExtents(ZcDbExtents& ext) const
{
    // Lines, arcs, circles, ellipses and leaders: from the end points and,
    // for round curves, the full circle box (conservative until the kernel).
    Curve c;
    if (!toKernel(c))
        return Zcad::eInvalidExtents;
    // Cleared after the conversion succeeded; when toKernel fails, the caller's box is left alone.
    ext = ZcDbExtents();
    using host::curve::Kind;
    switch (c.kind) {
    case Kind::kLine:
        ext.addPoint(c.start);
        ext.addPoint(c.end);
        break;
    case Kind::kArc:
    case Kind::kCircle: {
        ext.addPoint(curvePoint(c, false));
        ext.addPoint(curvePoint(c, true));
        // An arc reaches its extremes at its ends or at multiples of a quarter turn inside its
        // sweep. Eight quarters cover two turns, because endParam is the start plus the sweep and
        // may pass 2π. For an arc from 7π/4 to 9π/4, q = 4 gives 2π and adds the rightmost point,
        // which neither end reaches.
        for (int q = 0; q < 8; ++q) {
            double a = q * M_PI / 2;
            if (c.kind == Kind::kCircle || (a >= c.startParam && a <= c.endParam) ||
                (a + 2 * M_PI >= c.startParam && a + 2 * M_PI <= c.endParam))
                ext.addPoint(c.center + ZcGeVector3d(c.radius * std::cos(a), c.radius * std::sin(a), 0));
        }
        break;
    }
    case Kind::kEllipse: {
        // A square around the centre with half the side equal to the major axis holds the ellipse
        // however it is turned: a major axis of (3, 4, 0) gives r = 5. The box can be larger than
        // the curve.
        double r = c.majorAxis.length();
        ext.addPoint(c.center - ZcGeVector3d(r, r, 0));
        ext.addPoint(c.center + ZcGeVector3d(r, r, 0));
        break;
    }
    case Kind::kPolyline:
        for (auto& v : c.vertices)
            ext.addPoint(v.point);
        break;
    }
    return ext.isEmpty() ? Zcad::eInvalidExtents : Zcad::eOk;
}
Zcad::ErrorStatus ZcDbCurve::intersectWith(const ZcDbEntity*, ZcDb::Intersect, ZcGePoint3dArray&, std::intptr_t,
                                           std::intptr_t) const
{
    return Zcad::eNotImplementedYet;
}
// Null is also what the kernel version returns for a curve without an entity form, so callers need
// the same check in both builds.
ZcDbCurve* zcdbCurveFromKernel(const Curve&) { return nullptr; }
