// Point.cpp - the point entity.
#include "EntityCommon.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

using namespace host;
using namespace host::entityparts;

// Stores a point whose normal, thickness and rotation sit in a separately allocated Plane, held by
// mPlane only once it is needed. While mPlane is null the getters answer with the defaults. The
// setters check their value, call assertWriteEnabled and reach the Plane through plane(), which
// allocates it on first use. Each point owns its Plane, so copies duplicate it.
ZCDB_DEFINE_MEMBERS(ZcDbPoint, ZcDbEntity, L"POINT")
SETTER(ZcDbPoint, setPosition, const ZcGePoint3d&, mPosition)
struct ZcDbPoint::Plane {
    // These defaults must agree with what the getters return for a null mPlane, or a point would
    // change when its Plane is first allocated.
    ZcGeVector3d normal{0, 0, 1};
    double thickness = 0.0;
    double ecsRotation = 0.0;
};
ZcDbPoint::ZcDbPoint(const ZcDbPoint& o)
    : ZcDbEntity(o), mPosition(o.mPosition), mPlane(o.mPlane ? new Plane(*o.mPlane) : nullptr)
{
}
ZcDbPoint& ZcDbPoint::operator=(const ZcDbPoint& o)
{
    // Assigning a point to itself would otherwise delete the Plane that is about to be copied.
    if (this != &o) {
        ZcDbEntity::operator=(o);
        mPosition = o.mPosition;
        delete mPlane;
        mPlane = o.mPlane ? new Plane(*o.mPlane) : nullptr;
    }
    return *this;
}
ZcDbPoint::~ZcDbPoint()
{
    delete mPlane;
}
ZcDbPoint::Plane& ZcDbPoint::plane()
{
    if (!mPlane)
        mPlane = new Plane;
    return *mPlane;
}
double ZcDbPoint::thickness() const
{
    return mPlane ? mPlane->thickness : 0.0;
}
ZcGeVector3d ZcDbPoint::normal() const
{
    return mPlane ? mPlane->normal : ZcGeVector3d(0, 0, 1);
}
double ZcDbPoint::ecsRotation() const
{
    return mPlane ? mPlane->ecsRotation : 0.0;
}
Zcad::ErrorStatus ZcDbPoint::setThickness(double t)
{
    if (!finiteValue(t))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    // Zero needs no Plane, but an existing one must still be overwritten, or the old thickness
    // would remain.
    if (t != 0.0 || mPlane)
        plane().thickness = t;
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbPoint::setNormal(const ZcGeVector3d& n)
{
    if (!normalValue(n))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    if (n.x != 0.0 || n.y != 0.0 || n.z != 1.0 || mPlane)
        plane().normal = n;
    return Zcad::eOk;
}
void ZcDbPoint::setNormalAsRead(const ZcGeVector3d& n)
{
    // Unlike setNormal, takes n unchecked, without assertWriteEnabled, and allocates a Plane even
    // for (0, 0, 1).
    plane().normal = n;
}
Zcad::ErrorStatus ZcDbPoint::setEcsRotation(double a)
{
    if (!finiteValue(a))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    if (a != 0.0 || mPlane)
        plane().ecsRotation = a;
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbPoint::getGeomExtents(ZcDbExtents& e) const
{
    e = ZcDbExtents(mPosition, mPosition);
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbPoint::subTransformBy(const ZcGeMatrix3d& m)
{
    if (!finiteValue(m))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mPosition = m * mPosition;
    // normal() supplies (0, 0, 1) when there is no Plane; if the result is still exactly that,
    // none is allocated.
    ZcGeVector3d n = transformNormal(m, normal());
    if (n.x != 0.0 || n.y != 0.0 || n.z != 1.0 || mPlane)
        plane().normal = n;
    return Zcad::eOk;
}
