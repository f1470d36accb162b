// BlockReference.cpp - block references (inserts) and the attributes they
// own.
#include "host_drawing/DbImpl.h"
#include "host_drawing/ObjectPlane.h"
#include "EntryChecks.h"

#include <cmath>
#include <utility>

using namespace host;

// ---------------------------------------------------------------------------
ZCDB_DEFINE_RX(ZcDbBlockReference, ZcDbEntity, L"INSERT")
ZcDbObject* ZcDbBlockReference::cloneImpl() const
{
    auto* c = new ZcDbBlockReference;
    copyReferenceTo(*c);
    return c;
}
void ZcDbBlockReference::copyReferenceTo(ZcDbBlockReference& c) const
{
    static_cast<ZcDbEntity&>(c) = *this;
    c.mPosition = mPosition;
    c.mBlock = mBlock;
    c.mScale = mScale;
    c.mNormal = mNormal;
    c.mRotation = mRotation;
    c.mSeqendHandle = mSeqendHandle;
    for (ZcDbAttribute* a : mAttribs)
        c.mAttribs.push_back(static_cast<ZcDbAttribute*>(a->cloneImpl()));
}
ZcDbBlockReference::~ZcDbBlockReference()
{
    for (ZcDbAttribute* a : mAttribs) {
        if (a->hostSlot() && a->hostSlot()->obj && a->hostSlot()->obj != a)
            continue; // replaced by undo: the slot now holds another object
        if (a->hostSlot())
            a->hostSlot()->obj = nullptr;
        delete a;
    }
}
// A block the drawing holds: of the reference's drawing once it has one.
Zcad::ErrorStatus ZcDbBlockReference::setBlockTableRecord(const ZcDbObjectId& id)
{
    if (!liveRecord<ZcDbBlockTableRecord>(id) || (database() && id.database() != database()))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mBlock = id;
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbBlockReference::setPosition(const ZcGePoint3d& p)
{
    if (!finiteValue(p))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    ZcGeVector3d d = p - mPosition;
    mPosition = p;
    for (ZcDbAttribute* a : mAttribs)
        a->transformBy(ZcGeMatrix3d::translation(d));
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbBlockReference::setScaleFactors(const ZcGeScale3d& s)
{
    if (s.sx == 0 || s.sy == 0 || s.sz == 0 || !finiteValue(s))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mScale = s;
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbBlockReference::setRotation(double a)
{
    if (!finiteValue(a))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mRotation = a;
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbBlockReference::setNormal(const ZcGeVector3d& n)
{
    if (!normalValue(n))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mNormal = n;
    return Zcad::eOk;
}
ZcGeMatrix3d ZcDbBlockReference::blockTransform() const
{
    ZcGePoint3d origin;
    auto* btr = mBlock.slot() && mBlock.slot()->obj ? ZcDbBlockTableRecord::cast(mBlock.slot()->obj)
                                                    : nullptr;
    if (btr)
        origin = btr->origin();
    ZcGeMatrix3d scale;
    scale.entry[0][0] = mScale.sx;
    scale.entry[1][1] = mScale.sy;
    scale.entry[2][2] = mScale.sz;
    // Position and rotation are the reference's plane's.
    const ZcGeMatrix3d inPlane = ZcGeMatrix3d::translation(mPosition.asVector()) *
                                 ZcGeMatrix3d::rotation(mRotation) * scale *
                                 ZcGeMatrix3d::translation(-origin.asVector());
    const ObjectPlane plane(mNormal);
    return plane.isWorld() ? inPlane : plane.toWorldMatrix() * inPlane;
}
Zcad::ErrorStatus ZcDbBlockReference::appendAttribute(ZcDbAttribute* a)
{
    ZcDbObjectId id;
    return appendAttribute(id, a);
}
Zcad::ErrorStatus ZcDbBlockReference::appendAttribute(ZcDbObjectId& id, ZcDbAttribute* a)
{
    if (!a || a->hostSlot() || checkEntry(*a, database()) != Zcad::eOk)
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mAttribs.push_back(a);
    UndoAccess::setOwnerRaw(*a, objectId());
    if (database()) {
        implOf(database())->addSubEntities(this);
        if (a->layerId().isNull())
            resolvePendingNames(a, implOf(database()));
        UndoAccess::setOpenMode(*a, ZcDb::kNotOpen);
    }
    id = a->objectId();
    return Zcad::eOk;
}
ZcDbObjectIterator* ZcDbBlockReference::attributeIterator() const
{
    std::vector<ZcDbObject*> items;
    for (ZcDbAttribute* a : mAttribs)
        if (!a->isErased())
            items.push_back(a);
    return new ZcDbObjectIterator(std::move(items));
}
Zcad::ErrorStatus ZcDbBlockReference::geomExtentsBestFit(ZcDbExtents& ext,
                                                         const ZcGeMatrix3d& m) const
{
    ext = ZcDbExtents();
    auto* btr = mBlock.slot() && mBlock.slot()->obj ? ZcDbBlockTableRecord::cast(mBlock.slot()->obj)
                                                    : nullptr;
    if (!btr)
        return Zcad::eInvalidExtents;
    ZcGeMatrix3d t = m * blockTransform();
    for (const ZcDbObjectId& id : btr->entityIds()) {
        if (id.isErased() || !id.slot()->obj)
            continue;
        auto* e = ZcDbEntity::cast(id.slot()->obj);
        ZcDbExtents ee;
        if (!e || ZcDbAttributeDefinition::cast(e) || e->getGeomExtents(ee) != Zcad::eOk)
            continue;
        ee.transformBy(t);
        ext.addExt(ee);
    }
    for (ZcDbAttribute* a : mAttribs) {
        ZcDbExtents ee;
        if (!a->isErased() && a->getGeomExtents(ee) == Zcad::eOk) {
            ee.transformBy(m);
            ext.addExt(ee);
        }
    }
    return ext.isEmpty() ? Zcad::eInvalidExtents : Zcad::eOk;
}
Zcad::ErrorStatus ZcDbBlockReference::getGeomExtents(ZcDbExtents& ext) const
{
    Zcad::ErrorStatus es = geomExtentsBestFit(ext);
    if (es != Zcad::eOk) {
        // An empty block still has a place.
        const ZcGePoint3d place = ObjectPlane(mNormal).toWorld(mPosition);
        ext = ZcDbExtents(place, place);
        return Zcad::eOk;
    }
    return es;
}
Zcad::ErrorStatus ZcDbBlockReference::transformBy(const ZcGeMatrix3d& m)
{
    if (!finiteValue(m))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    double s = m.scale();
    const PlaneTransform t(mNormal, m);
    mPosition = t.point(mPosition);
    mRotation = t.angle(mRotation);
    if (mRotation < 0)
        mRotation += 2 * M_PI;
    // A mirror turns the block's y axis against its x axis: the y factor
    // changes sign (the rotation follows the image of the x axis).
    mScale = ZcGeScale3d(mScale.sx * s, (t.mirrored ? -mScale.sy : mScale.sy) * s, mScale.sz * s);
    mNormal = t.newNormal;
    for (ZcDbAttribute* a : mAttribs)
        a->transformBy(m);
    return Zcad::eOk;
}
