// FacesAndSolids.cpp - 3D faces and solids: corners, extents and
// transforms.
#include "EntityCommon.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

using namespace host;
using namespace host::entityparts;

// The four corners of a face or a solid, read and set by index: an index
// past the fourth is refused, as is a corner that is no finite point.
#define CORNER_ACCESS(CLASS, GET, SET)                                                             \
    Zcad::ErrorStatus CLASS::GET(std::uint16_t i, ZcGePoint3d& p) const                            \
    {                                                                                              \
        if (i > 3)                                                                                 \
            return Zcad::eInvalidIndex;                                                            \
        p = mPt[i];                                                                                \
        return Zcad::eOk;                                                                          \
    }                                                                                              \
    Zcad::ErrorStatus CLASS::SET(std::uint16_t i, const ZcGePoint3d& p)                            \
    {                                                                                              \
        if (i > 3)                                                                                 \
            return Zcad::eInvalidIndex;                                                            \
        if (!finiteValue(p))                                                                       \
            return Zcad::eInvalidInput;                                                            \
        assertWriteEnabled();                                                                      \
        mPt[i] = p;                                                                                \
        return Zcad::eOk;                                                                          \
    }

ZCDB_DEFINE_MEMBERS(ZcDbFace, ZcDbEntity, L"3DFACE")
ZcDbFace::ZcDbFace(const ZcGePoint3d& a, const ZcGePoint3d& b, const ZcGePoint3d& c,
                   const ZcGePoint3d& d, bool e0, bool e1, bool e2, bool e3)
    : mPt{a, b, c, d}
{
    // A set bit hides an edge, so the flags are stored the other way round from the arguments.
    // With e0 and e2 true and e1 and e3 false the mask is 0 | 2 | 0 | 8 = 10.
    mInvisible = std::int16_t((e0 ? 0 : 1) | (e1 ? 0 : 2) | (e2 ? 0 : 4) | (e3 ? 0 : 8));
}
// A face of three corners stores the third one twice. All four places of mPt are then filled, and
// the extents and the transform need no case for triangles.
ZcDbFace::ZcDbFace(const ZcGePoint3d& a, const ZcGePoint3d& b, const ZcGePoint3d& c, bool e0,
                   bool e1, bool e2, bool e3)
    : ZcDbFace(a, b, c, c, e0, e1, e2, e3)
{
}
// The corners are stored as they are given and getGeomExtents adds them without any plane
// conversion, unlike those of ZcDbSolid below.
CORNER_ACCESS(ZcDbFace, getVertexAt, setVertexAt)
Zcad::ErrorStatus ZcDbFace::isEdgeVisibleAt(std::uint16_t i, bool& v) const
{
    if (i > 3)
        return Zcad::eInvalidIndex;
    // With a mask of 10, edge 1 gives 10 & 2 = 2 and is hidden, while edge 0 gives 0 and is
    // visible.
    v = !(mInvisible & (1 << i));
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbFace::makeEdgeVisibleAt(std::uint16_t i)
{
    // The index is unsigned, so this one test covers the whole range. It stands before
    // assertWriteEnabled, so a refused index changes nothing.
    if (i > 3)
        return Zcad::eInvalidIndex;
    assertWriteEnabled();
    // Clears the one bit and keeps the other three: edge 1 in a mask of 10 leaves 8. An edge that
    // is already visible stays so.
    mInvisible = std::int16_t(mInvisible & ~(1 << i));
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbFace::makeEdgeInvisibleAt(std::uint16_t i)
{
    if (i > 3)
        return Zcad::eInvalidIndex;
    assertWriteEnabled();
    // The reverse of makeEdgeVisibleAt: edge 1 in a mask of 8 gives 10, and hiding a hidden edge
    // changes nothing.
    mInvisible = std::int16_t(mInvisible | (1 << i));
    return Zcad::eOk;
}
SETTER(ZcDbFace, setInvisibleEdgeFlags, std::int16_t, mInvisible)
Zcad::ErrorStatus ZcDbFace::getGeomExtents(ZcDbExtents& ext) const
{
    // Starts from an empty box, so whatever the caller's ext held before does not count.
    ext = ZcDbExtents();
    for (const ZcGePoint3d& p : mPt)
        ext.addPoint(p);
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbFace::subTransformBy(const ZcGeMatrix3d& m)
{
    // Tested before the loop, because a matrix with a value that is not finite would spoil corners
    // that setVertexAt keeps finite.
    if (!finiteValue(m))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    for (ZcGePoint3d& p : mPt)
        p = m * p;
    return Zcad::eOk;
}

ZCDB_DEFINE_MEMBERS(ZcDbSolid, ZcDbEntity, L"SOLID")
ZcDbSolid::ZcDbSolid(const ZcGePoint3d& a, const ZcGePoint3d& b, const ZcGePoint3d& c,
                     const ZcGePoint3d& d)
    : mPt{a, b, c, d}
{
}
// As with the face, three corners are stored as four with the last one repeated.
ZcDbSolid::ZcDbSolid(const ZcGePoint3d& a, const ZcGePoint3d& b, const ZcGePoint3d& c)
    : mPt{a, b, c, c}
{
}
// These hand out and take the corners as stored, in the solid's plane; a caller who wants world
// points has to convert them with the normal, as getGeomExtents does.
CORNER_ACCESS(ZcDbSolid, getPointAt, setPointAt)
SETTER(ZcDbSolid, setThickness, double, mThickness)
CHECKED_SETTER(ZcDbSolid, setNormal, const ZcGeVector3d&, mNormal, normalValue(v))
Zcad::ErrorStatus ZcDbSolid::getGeomExtents(ZcDbExtents& ext) const
{
    // The corners are points of the solid's plane.
    const ObjectPlane plane(mNormal);
    ext = ZcDbExtents();
    for (const ZcGePoint3d& p : mPt)
        ext.addPoint(plane.toWorld(p));
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbSolid::subTransformBy(const ZcGeMatrix3d& m)
{
    if (!finiteValue(m))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    // Built from the old normal, in whose plane the corners still lie. mNormal may change only
    // after this, and it has to change together with the corners, or they would be read in the
    // wrong plane.
    const PlaneTransform t(mNormal, m);
    for (ZcGePoint3d& p : mPt)
        p = t.point(p);
    mNormal = t.newNormal;
    return Zcad::eOk;
}
