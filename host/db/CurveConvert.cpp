// CurveConvert.cpp - curve entities as values of the curve kernel.
//
// Fields are filled directly so that the conversion does not depend on the
// kernel's own constructors.
//
// The kernel's curves are world curves in plan: a curve stored in its own
// plane (ObjectPlane.h) is converted to world coordinates. One seen from
// below (normal (0, 0, -1)) turns clockwise in the plan: its polyline
// vertices keep their order with the bulges' signs changed, its arc runs
// counter-clockwise from the stored end to the stored start. A curve whose
// plane is tilted has no plan form in the kernel unless it is straight (a
// polyline without bulges becomes a 3D polyline through its world points);
// the others convert to nothing, and their questions fail rather than
// answer for another curve.
#include "host_drawing/DbImpl.h"
#include "host_drawing/ObjectPlane.h"

#include "ZcCurveKernel.h"

using host::ObjectPlane;
using host::curve::Curve;
using host::curve::Kind;

namespace {
double normAngle(double a)
{
    a = std::fmod(a, 2.0 * M_PI);
    return a < 0 ? a + 2.0 * M_PI : a;
}

// The vertices of a polyline stored in its plane, as world vertices; false
// for bulges in a tilted plane.
bool planeVertices(const ObjectPlane& plane, Curve& c)
{
    if (plane.isWorld())
        return true;
    const bool flip = plane.isFlipped();
    for (auto& v : c.vertices) {
        if (!plane.isLevel() && v.bulge != 0.0)
            return false;
        v.point = plane.toWorld(v.point);
        if (flip)
            v.bulge = 0.0 - v.bulge;
    }
    c.is3d = !plane.isLevel();
    return true;
}
} // namespace

bool ZcDbLine::toKernel(Curve& c) const
{
    c = Curve();
    c.kind = Kind::kLine;
    c.start = mStart;
    c.end = mEnd;
    c.endParam = mStart.distanceTo(mEnd);
    return true;
}

bool ZcDbCircle::toKernel(Curve& c) const
{
    c = Curve();
    const ObjectPlane plane(mNormal);
    if (!plane.isLevel())
        return false;
    c.kind = Kind::kCircle;
    c.center = plane.toWorld(mCenter);
    c.radius = mRadius;
    c.startParam = 0.0;
    c.endParam = 2.0 * M_PI;
    c.closed = true;
    return true;
}

bool ZcDbArc::toKernel(Curve& c) const
{
    c = Curve();
    const ObjectPlane plane(mNormal);
    if (!plane.isLevel())
        return false;
    c.kind = Kind::kArc;
    c.center = plane.toWorld(mCenter);
    c.radius = mRadius;
    const double sweep = totalAngle();
    if (plane.isWorld())
        c.startParam = mStartAngle;
    else
        c.startParam =
            normAngle(plane.worldAngle(plane.isFlipped() ? mStartAngle + sweep : mStartAngle));
    c.endParam = c.startParam + sweep;
    return true;
}

bool ZcDbEllipse::toKernel(Curve& c) const
{
    c = Curve();
    // Centre and axes are world vectors; the normal says which way the
    // parameter turns: seen from below, the point at t is the kernel's at -t.
    const ObjectPlane plane(mNormal);
    if (!plane.isLevel())
        return false;
    c.kind = Kind::kEllipse;
    c.center = mCenter;
    c.majorAxis = mMajor;
    c.radiusRatio = mRatio;
    const double end = mEnd > mStart ? mEnd : mEnd + 2.0 * M_PI;
    c.startParam = plane.isFlipped() ? 0.0 - end : mStart;
    c.endParam = plane.isFlipped() ? 0.0 - mStart : end;
    c.closed = std::abs(c.endParam - c.startParam - 2.0 * M_PI) < 1e-12;
    return true;
}

bool ZcDbPolyline::toKernel(Curve& c) const
{
    c = Curve();
    c.kind = Kind::kPolyline;
    c.vertices.reserve(mVerts.size());
    for (std::size_t i = 0; i < mVerts.size(); ++i)
        c.vertices.push_back(
            {ZcGePoint3d(mVerts.pt(i).x, mVerts.pt(i).y, mElevation), mVerts.bulge(i)});
    c.closed = mClosed;
    return !mVerts.empty() && planeVertices(ObjectPlane(mNormal), c);
}

bool ZcDb2dPolyline::toKernel(Curve& c) const
{
    c = Curve();
    c.kind = Kind::kPolyline;
    // The curve the polyline shows: a spline fit's points, not its frame.
    for (ZcDbEntity* e : shownVertices()) {
        auto* v = static_cast<ZcDb2dVertex*>(e);
        ZcGePoint3d p = v->position();
        c.vertices.push_back({ZcGePoint3d(p.x, p.y, mElevation), v->bulge()});
    }
    c.closed = mClosed;
    return !c.vertices.empty() && planeVertices(ObjectPlane(mNormal), c);
}

bool ZcDb3dPolyline::toKernel(Curve& c) const
{
    c = Curve();
    c.kind = Kind::kPolyline;
    c.is3d = true;
    for (ZcDbEntity* e : shownVertices())
        c.vertices.push_back({static_cast<ZcDb3dPolylineVertex*>(e)->position(), 0.0});
    c.closed = mClosed;
    return !c.vertices.empty();
}

bool ZcDbLeader::toKernel(Curve& c) const
{
    c = Curve();
    c.kind = Kind::kPolyline;
    c.is3d = true;
    for (const ZcGePoint3d& p : mVerts)
        c.vertices.push_back({p, 0.0});
    return !mVerts.empty();
}
