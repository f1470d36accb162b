// ObjectPlane.cpp - the object coordinate system of planar entities: the
// arbitrary-axis rule and the conversions to and from the world.
#include "host_drawing/ObjectPlane.h"

#include "ZcDbDatabase.h"

#include <cmath>

namespace host {

namespace {
// Below this, the normal's x and y are noise of a plan shape's normal.
constexpr double kLevel = 1e-9;
} // namespace

ObjectPlane::ObjectPlane(const ZcGeVector3d& n)
{
    const double len = n.length();
    if (!(len > 0) || !std::isfinite(len))
        return;
    if (n.x == 0.0 && n.y == 0.0) {
        if (n.z < 0) {
            mKind = Kind::Down;
            mX.set(-1, 0, 0);
            mZ.set(0, 0, -1);
        }
        return;
    }
    const ZcGeMatrix3d axes = ZcGeMatrix3d::planeToWorld(n);
    for (int r = 0; r < 3; ++r) {
        mX[r] = axes.entry[r][0];
        mY[r] = axes.entry[r][1];
        mZ[r] = axes.entry[r][2];
    }
    mKind = std::hypot(mZ.x, mZ.y) <= kLevel ? Kind::Level : Kind::Tilted;
}

ZcGePoint3d ObjectPlane::toWorld(const ZcGePoint3d& p) const
{
    switch (mKind) {
    case Kind::World:
        return p;
    case Kind::Down:
        return {0.0 - p.x, p.y, 0.0 - p.z};
    default:
        return ZcGePoint3d::kOrigin + mX * p.x + mY * p.y + mZ * p.z;
    }
}

ZcGeVector3d ObjectPlane::toWorld(const ZcGeVector3d& v) const
{
    return toWorld(ZcGePoint3d::kOrigin + v).asVector();
}

ZcGePoint3d ObjectPlane::toPlane(const ZcGePoint3d& w) const
{
    switch (mKind) {
    case Kind::World:
        return w;
    case Kind::Down:
        return {0.0 - w.x, w.y, 0.0 - w.z};
    default: {
        // The axes are orthonormal: the inverse is the transpose.
        const ZcGeVector3d v = w.asVector();
        return {v.dotProduct(mX), v.dotProduct(mY), v.dotProduct(mZ)};
    }
    }
}

ZcGeVector3d ObjectPlane::toPlane(const ZcGeVector3d& v) const
{
    return toPlane(ZcGePoint3d::kOrigin + v).asVector();
}

ZcGeMatrix3d ObjectPlane::toWorldMatrix() const
{
    ZcGeMatrix3d m;
    if (mKind == Kind::World)
        return m;
    for (int r = 0; r < 3; ++r) {
        m.entry[r][0] = mX[r];
        m.entry[r][1] = mY[r];
        m.entry[r][2] = mZ[r];
    }
    return m;
}

double ObjectPlane::worldAngle(double a) const
{
    switch (mKind) {
    case Kind::World:
        return a;
    case Kind::Down:
        return M_PI - a;
    default: {
        const ZcGeVector3d d = mX * std::cos(a) + mY * std::sin(a);
        return std::atan2(d.y, d.x);
    }
    }
}

double ObjectPlane::planeAngle(const ZcGeVector3d& w) const
{
    switch (mKind) {
    case Kind::World:
        return std::atan2(w.y, w.x);
    case Kind::Down:
        return std::atan2(w.y, 0.0 - w.x);
    default:
        return std::atan2(w.dotProduct(mY), w.dotProduct(mX));
    }
}

namespace {
// The normal as entities transform it; a plan normal that a transform's
// round-off tilts by a few units in the last place stays plan.
ZcGeVector3d imageNormal(const ZcGeMatrix3d& m, const ZcGeVector3d& n)
{
    const ZcGeVector3d v = m * n;
    if (v.isZeroLength())
        return n;
    const ZcGeVector3d u = v.normal();
    if (std::hypot(u.x, u.y) <= 1e-14 && u.z != 0.0)
        return {0.0, 0.0, u.z > 0 ? 1.0 : -1.0};
    return u;
}
} // namespace

PlaneTransform::PlaneTransform(const ZcGeVector3d& normal, const ZcGeMatrix3d& mm)
    : from(normal), newNormal(imageNormal(mm, normal)), to(newNormal), m(mm)
{
    // The image of the old plane's axes turns against the new normal when
    // the transform reverses orientation.
    const ZcGeVector3d x = m * from.xAxis(), y = m * from.yAxis();
    mirrored = x.crossProduct(y).dotProduct(to.normal()) < 0;
}

ZcGePoint3d PlaneTransform::point(const ZcGePoint3d& ocs) const
{
    return to.toPlane(m * from.toWorld(ocs));
}

double PlaneTransform::angle(double a) const
{
    if (from.isWorld() && to.isWorld()) {
        // As transforms of plan entities always did, to the last bit.
        const ZcGeVector3d v = m * ZcGeVector3d(std::cos(a), std::sin(a), 0);
        return std::atan2(v.y, v.x);
    }
    return to.planeAngle(m * from.toWorld(ZcGeVector3d(std::cos(a), std::sin(a), 0)));
}

void addPlaneArc(ZcDbExtents& ext, const ZcGePoint3d& c, const ZcGeVector3d& u,
                 const ZcGeVector3d& v, double t0, double sweep)
{
    if (sweep < 0) {
        t0 += sweep;
        sweep = -sweep;
    }
    auto at = [&](double t) { return c + u * std::cos(t) + v * std::sin(t); };
    ext.addPoint(at(t0));
    ext.addPoint(at(t0 + sweep));
    for (int i = 0; i < 3; ++i) {
        if (u[i] == 0.0 && v[i] == 0.0)
            continue;
        // u_i cos t + v_i sin t is extreme where its derivative vanishes.
        const double t = std::atan2(v[i], u[i]);
        for (double e : {t, t + M_PI}) {
            double d = std::fmod(e - t0, 2.0 * M_PI);
            if (d < 0)
                d += 2.0 * M_PI;
            if (d <= sweep)
                ext.addPoint(at(e));
        }
    }
}

} // namespace host
