// VertexPolylines.cpp - polylines made of vertex entities (2D and 3D),
// their vertices and the iterator over them.
#include "EntityCommon.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

using namespace host;
using namespace host::entityparts;

ZcDbObjectId ZcDbObjectIterator::objectId() const
{
    return done() ? ZcDbObjectId() : mItems[std::size_t(mPos)]->objectId();
}
ZcDbEntity* ZcDbObjectIterator::entity() const
{
    return done() ? nullptr : ZcDbEntity::cast(mItems[std::size_t(mPos)]);
}

ZCDB_DEFINE_MEMBERS(ZcDb2dVertex, ZcDbEntity, L"VERTEX")
SETTER(ZcDb2dVertex, setPosition, const ZcGePoint3d&, mPosition)
SETTER(ZcDb2dVertex, setBulge, double, mBulge)
SETTER(ZcDb2dVertex, setStartWidth, double, mStartWidth)
SETTER(ZcDb2dVertex, setEndWidth, double, mEndWidth)
ZCDB_DEFINE_MEMBERS(ZcDb3dPolylineVertex, ZcDbEntity, L"VERTEX")
SETTER(ZcDb3dPolylineVertex, setPosition, const ZcGePoint3d&, mPosition)

ZCDB_DEFINE_ABSTRACT(ZcDbPolylineBase, ZcDbCurve)
ZcDbPolylineBase::~ZcDbPolylineBase()
{
    for (ZcDbEntity* v : mVertices)
        if (!v->hostSlot() || v->hostSlot()->obj == v || !v->hostSlot()->obj) {
            if (v->hostSlot() && v->hostSlot()->obj == v)
                v->hostSlot()->obj = nullptr;
            delete v;
        }
}
ZcDbObjectIterator* ZcDbPolylineBase::vertexIterator() const
{
    std::vector<ZcDbObject*> items;
    for (ZcDbEntity* v : mVertices)
        if (!v->isErased())
            items.push_back(v);
    return new ZcDbObjectIterator(std::move(items));
}
Zcad::ErrorStatus ZcDbPolylineBase::makeClosed()
{
    assertWriteEnabled();
    mClosed = true;
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbPolylineBase::makeOpen()
{
    assertWriteEnabled();
    mClosed = false;
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbPolylineBase::appendVertexObject(ZcDbEntity* v)
{
    if (!v || v->hostSlot() || checkEntry(*v, nullptr) != Zcad::eOk)
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mVertices.push_back(v);
    UndoAccess::setOwnerRaw(*v, objectId());
    if (database()) {
        implOf(database())->addSubEntities(this);
        v->setPropertiesFrom(this);
    }
    return Zcad::eOk;
}

namespace {
// Deep copy of a vertex list: the copies are free objects.
template <class P>
void copyVertices(P& self, const std::vector<ZcDbEntity*>& from, std::vector<ZcDbEntity*>& to)
{
    (void)self;
    to.clear();
    for (ZcDbEntity* v : from)
        to.push_back(static_cast<ZcDbEntity*>(v->cloneImpl()));
}
} // namespace

ZCDB_DEFINE_RX(ZcDb2dPolyline, ZcDbPolylineBase, L"POLYLINE")
ZcDbObject* ZcDb2dPolyline::cloneImpl() const
{
    auto* c = new ZcDb2dPolyline;
    static_cast<ZcDbEntity&>(*c) = *this;
    c->mNormal = mNormal;
    c->mElevation = mElevation;
    c->mDefStart = mDefStart;
    c->mDefEnd = mDefEnd;
    c->mClosed = mClosed;
    c->mSeqendHandle = mSeqendHandle;
    copyVertices(*c, mVertices, c->mVertices);
    return c;
}
ZcDb2dPolyline::ZcDb2dPolyline(ZcDb::Poly2dType, const ZcGePoint3dArray& pts, double elevation,
                               bool closed, double ds, double de, const ZcGeDoubleArray* bulges)
    : mElevation(elevation), mDefStart(ds), mDefEnd(de)
{
    mClosed = closed;
    for (int i = 0; i < pts.length(); ++i) {
        double b = bulges && i < bulges->length() ? (*bulges)[i] : 0.0;
        ZcGePoint3d p = pts[i];
        p.z = elevation;
        mVertices.push_back(new ZcDb2dVertex(p, b, ds, de));
    }
}
Zcad::ErrorStatus ZcDb2dPolyline::appendVertex(ZcDb2dVertex* v)
{
    return appendVertexObject(v);
}
Zcad::ErrorStatus ZcDb2dPolyline::appendVertex(ZcDbObjectId& id, ZcDb2dVertex* v)
{
    Zcad::ErrorStatus es = appendVertexObject(v);
    id = v->objectId();
    return es;
}
SETTER(ZcDb2dPolyline, setNormal, const ZcGeVector3d&, mNormal)
Zcad::ErrorStatus ZcDb2dPolyline::setElevation(double e)
{
    if (!finiteValue(e))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mElevation = e;
    for (ZcDbEntity* v : mVertices) {
        auto* vx = static_cast<ZcDb2dVertex*>(v);
        ZcGePoint3d p = vx->position();
        p.z = e;
        UndoAccess::setOpenMode(*vx, vx->hostSlot() ? ZcDb::kForWrite : ZcDb::kNotOpen);
        vx->setPosition(p);
        UndoAccess::setOpenMode(*vx, ZcDb::kNotOpen);
    }
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDb2dPolyline::transformBy(const ZcGeMatrix3d& m)
{
    if (!finiteValue(m))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    const PlaneTransform t(mNormal, m);
    for (ZcDbEntity* v : mVertices) {
        auto* vx = static_cast<ZcDb2dVertex*>(v);
        vx->setPosition(t.point(vx->position()));
        if (t.mirrored)
            vx->setBulge(0.0 - vx->bulge());
    }
    mElevation = t.point(ZcGePoint3d(0, 0, mElevation)).z;
    mNormal = t.newNormal;
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDb2dPolyline::reverseCurve()
{
    assertWriteEnabled();
    std::size_t n = mVertices.size();
    if (n < 2)
        return Zcad::eOk;
    std::vector<ZcGePoint3d> pts;
    std::vector<double> b;
    for (ZcDbEntity* v : mVertices) {
        pts.push_back(static_cast<ZcDb2dVertex*>(v)->position());
        b.push_back(static_cast<ZcDb2dVertex*>(v)->bulge());
    }
    std::size_t segs = mClosed ? n : n - 1;
    for (std::size_t i = 0; i < n; ++i) {
        auto* vx = static_cast<ZcDb2dVertex*>(mVertices[i]);
        vx->setPosition(pts[n - 1 - i]);
        vx->setBulge(0);
    }
    for (std::size_t i = 0; i < segs; ++i) {
        std::size_t j = mClosed ? (2 * n - 2 - i) % n : n - 2 - i;
        static_cast<ZcDb2dVertex*>(mVertices[j])->setBulge(-b[i]);
    }
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDb2dPolyline::getGeomExtents(ZcDbExtents& ext) const
{
    ext = ZcDbExtents();
    std::vector<const ZcDb2dVertex*> v;
    for (ZcDbEntity* e : mVertices)
        if (!e->isErased())
            v.push_back(static_cast<const ZcDb2dVertex*>(e));
    if (v.empty())
        return Zcad::eInvalidExtents;
    std::size_t n = v.size(), segs = mClosed ? n : n - 1;
    const ObjectPlane plane(mNormal);
    ext.addPoint(plane.toWorld(v[0]->position()));
    for (std::size_t i = 0; i < segs; ++i) {
        ZcGePoint3d p = v[i]->position(), q = v[(i + 1) % n]->position();
        addBulgeSegment(ext, p.convert2d(), q.convert2d(), v[i]->bulge(), mElevation, plane);
    }
    return Zcad::eOk;
}

ZCDB_DEFINE_RX(ZcDb3dPolyline, ZcDbPolylineBase, L"POLYLINE")
ZcDbObject* ZcDb3dPolyline::cloneImpl() const
{
    auto* c = new ZcDb3dPolyline;
    static_cast<ZcDbEntity&>(*c) = *this;
    c->mClosed = mClosed;
    c->mSeqendHandle = mSeqendHandle;
    copyVertices(*c, mVertices, c->mVertices);
    return c;
}
ZcDb3dPolyline::ZcDb3dPolyline(ZcDb::Poly3dType, const ZcGePoint3dArray& pts, bool closed)
{
    mClosed = closed;
    for (const ZcGePoint3d& p : pts)
        mVertices.push_back(new ZcDb3dPolylineVertex(p));
}
Zcad::ErrorStatus ZcDb3dPolyline::appendVertex(ZcDb3dPolylineVertex* v)
{
    return appendVertexObject(v);
}
Zcad::ErrorStatus ZcDb3dPolyline::appendVertex(ZcDbObjectId& id, ZcDb3dPolylineVertex* v)
{
    Zcad::ErrorStatus es = appendVertexObject(v);
    id = v->objectId();
    return es;
}
Zcad::ErrorStatus ZcDb3dPolyline::transformBy(const ZcGeMatrix3d& m)
{
    if (!finiteValue(m))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    for (ZcDbEntity* v : mVertices) {
        auto* vx = static_cast<ZcDb3dPolylineVertex*>(v);
        vx->setPosition(m * vx->position());
    }
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDb3dPolyline::reverseCurve()
{
    assertWriteEnabled();
    std::vector<ZcGePoint3d> pts;
    for (ZcDbEntity* v : mVertices)
        pts.push_back(static_cast<ZcDb3dPolylineVertex*>(v)->position());
    for (std::size_t i = 0; i < pts.size(); ++i)
        static_cast<ZcDb3dPolylineVertex*>(mVertices[i])->setPosition(pts[pts.size() - 1 - i]);
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDb3dPolyline::getGeomExtents(ZcDbExtents& ext) const
{
    ext = ZcDbExtents();
    for (ZcDbEntity* v : mVertices)
        if (!v->isErased())
            ext.addPoint(static_cast<ZcDb3dPolylineVertex*>(v)->position());
    return ext.isEmpty() ? Zcad::eInvalidExtents : Zcad::eOk;
}
