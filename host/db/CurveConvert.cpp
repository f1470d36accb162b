// CurveConvert.cpp - curve entities as values of the curve kernel.
//
// Fields are filled directly so that the conversion does not depend on the
// kernel's own constructors.
#include "host_drawing/DbImpl.h"

#include "ZcCurveKernel.h"

using host::curve::Curve;
using host::curve::Kind;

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
    c.kind = Kind::kCircle;
    c.center = mCenter;
    c.radius = mRadius;
    c.startParam = 0.0;
    c.endParam = 2.0 * M_PI;
    c.closed = true;
    return true;
}

bool ZcDbArc::toKernel(Curve& c) const
{
    c = Curve();
    c.kind = Kind::kArc;
    c.center = mCenter;
    c.radius = mRadius;
    c.startParam = mStartAngle;
    c.endParam = mStartAngle + totalAngle();
    return true;
}

bool ZcDbEllipse::toKernel(Curve& c) const
{
    c = Curve();
    c.kind = Kind::kEllipse;
    c.center = mCenter;
    c.majorAxis = mMajor;
    c.radiusRatio = mRatio;
    c.startParam = mStart;
    c.endParam = mEnd > mStart ? mEnd : mEnd + 2.0 * M_PI;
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
    return !mVerts.empty();
}

bool ZcDb2dPolyline::toKernel(Curve& c) const
{
    c = Curve();
    c.kind = Kind::kPolyline;
    for (ZcDbEntity* e : mVertices)
        if (!e->isErased()) {
            auto* v = static_cast<ZcDb2dVertex*>(e);
            ZcGePoint3d p = v->position();
            c.vertices.push_back({ZcGePoint3d(p.x, p.y, mElevation), v->bulge()});
        }
    c.closed = mClosed;
    return !c.vertices.empty();
}

bool ZcDb3dPolyline::toKernel(Curve& c) const
{
    c = Curve();
    c.kind = Kind::kPolyline;
    c.is3d = true;
    for (ZcDbEntity* e : mVertices)
        if (!e->isErased())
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
