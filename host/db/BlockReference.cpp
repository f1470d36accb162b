// BlockReference.cpp - block references (inserts) and the attributes they
// own.
//
// The extents of a reference are the boxes of its block's entities under
// its transform; a reference among them adds its own, measured the same way
// from its block. The walk keeps the blocks it is inside on a list rather
// than recursing, measures each block once however often it is nested, and
// takes a reference that leads back to a block it is inside (which the
// database refuses and the reader repairs, BlockNesting.h) as its place
// only.
#include "host_drawing/BlockNesting.h"
#include "host_drawing/DbImpl.h"
#include "host_drawing/ObjectPlane.h"
#include "EntityCommon.h"

#include <cmath>
#include <unordered_map>
#include <unordered_set>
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
// A block the drawing holds: of the reference's drawing once it has one,
// and not one that leads to the block holding the reference.
Zcad::ErrorStatus ZcDbBlockReference::setBlockTableRecord(const ZcDbObjectId& id)
{
    if (!liveRecord<ZcDbBlockTableRecord>(id) || (database() && id.database() != database()))
        return Zcad::eInvalidInput;
    if (database() && blockNests(id, ownerId()))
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
namespace {
const ZcDbBlockTableRecord* blockOf(const ObjectSlot* s)
{
    return s && s->obj ? ZcDbBlockTableRecord::cast(s->obj) : nullptr;
}

// The boxes of the entities of blocks nested in a reference's block, each
// block's in its own coordinates and measured once, for one question of
// extents.
class BlockBoxes {
public:
    // outer: the block being measured (a reference back to it is a loop).
    explicit BlockBoxes(const ObjectSlot* outer) : mOuter(outer) {}

    // The box of entity e of a block, in that block's coordinates; empty
    // when it has none.
    ZcDbExtents entityBox(const ZcDbEntity& e)
    {
        ZcDbExtents ext;
        if (auto* r = ZcDbBlockReference::cast(&e)) {
            const ObjectSlot* to = r->blockTableRecord().slot();
            // No block, or one that leads back: its place.
            return referenceBox(*r, !blockOf(to) || to == mOuter ? kNone : of(to));
        }
        if (ZcDbAttributeDefinition::cast(&e) || e.getGeomExtents(ext) != Zcad::eOk)
            return ZcDbExtents();
        return ext;
    }

private:
    // The boxes of the entities of block root, nested references measured
    // from a list of the blocks the walk is inside, not by recursion.
    const std::vector<ZcDbExtents>& of(const ObjectSlot* root)
    {
        if (auto done = mDone.find(root); done != mDone.end())
            return done->second;
        struct Frame {
            const ObjectSlot* slot;
            const ZcDbBlockTableRecord* block;
            std::size_t next = 0;
            std::vector<ZcDbExtents> boxes;
            const ZcDbBlockReference* waiting = nullptr; // for its block's boxes
        };
        std::vector<Frame> path;
        mOpen.insert(root);
        path.push_back({root, blockOf(root), 0, {}, nullptr});
        while (!path.empty()) {
            Frame& f = path.back();
            if (f.waiting) {
                f.boxes.push_back(
                    referenceBox(*f.waiting, mDone[f.waiting->blockTableRecord().slot()]));
                f.waiting = nullptr;
                continue;
            }
            const std::vector<ZcDbObjectId>& ids = f.block->entityIds();
            if (f.next == ids.size()) {
                // A block of very many entities is kept as one box: a little
                // looser under a rotation, and no copy of them all.
                if (f.boxes.size() > kMostBoxes) {
                    ZcDbExtents all;
                    for (const ZcDbExtents& b : f.boxes)
                        all.addExt(b);
                    f.boxes.assign(1, all);
                }
                mOpen.erase(f.slot);
                const ObjectSlot* slot = f.slot;
                std::vector<ZcDbExtents> boxes = std::move(f.boxes);
                path.pop_back();
                mDone[slot] = std::move(boxes);
                continue;
            }
            const ZcDbObjectId id = ids[f.next++];
            if (id.isErased() || !id.slot()->obj)
                continue;
            auto* e = ZcDbEntity::cast(id.slot()->obj);
            if (!e || ZcDbAttributeDefinition::cast(e))
                continue;
            if (auto* r = ZcDbBlockReference::cast(e)) {
                const ObjectSlot* to = r->blockTableRecord().slot();
                const ZcDbBlockTableRecord* inner = blockOf(to);
                if (!inner || to == mOuter || mOpen.count(to)) {
                    f.boxes.push_back(referenceBox(*r, kNone));
                } else if (auto done = mDone.find(to); done != mDone.end()) {
                    f.boxes.push_back(referenceBox(*r, done->second));
                } else {
                    f.waiting = r;
                    mOpen.insert(to);
                    path.push_back({to, inner, 0, {}, nullptr}); // f is not used after this
                }
                continue;
            }
            ZcDbExtents ee;
            if (e->getGeomExtents(ee) == Zcad::eOk && !ee.isEmpty())
                f.boxes.push_back(ee);
        }
        return mDone[root];
    }

    // The box of a reference in the coordinates of the block holding it,
    // from the boxes of its block's entities: its attributes with them, its
    // place when there is nothing else.
    static ZcDbExtents referenceBox(const ZcDbBlockReference& r,
                                    const std::vector<ZcDbExtents>& blockBoxes)
    {
        ZcDbExtents ext;
        const ZcGeMatrix3d t = r.blockTransform();
        for (ZcDbExtents b : blockBoxes) {
            b.transformBy(t);
            ext.addExt(b);
        }
        for (ZcDbAttribute* a : r.attributes()) {
            ZcDbExtents ee;
            if (!a->isErased() && a->getGeomExtents(ee) == Zcad::eOk)
                ext.addExt(ee);
        }
        if (ext.isEmpty()) {
            const ZcGePoint3d place = ObjectPlane(r.normal()).toWorld(r.position());
            ext = ZcDbExtents(place, place);
        }
        // An array of references is its every copy, as its own extents say.
        if (auto* array = ZcDbMInsertBlock::cast(&r))
            return entityparts::arrayExtents(*array, ext);
        return ext;
    }

    static constexpr std::size_t kMostBoxes = 4096;
    static inline const std::vector<ZcDbExtents> kNone;
    const ObjectSlot* mOuter;
    std::unordered_map<const ObjectSlot*, std::vector<ZcDbExtents>> mDone;
    std::unordered_set<const ObjectSlot*> mOpen; // the nested blocks the walk is inside
};
} // namespace

Zcad::ErrorStatus ZcDbBlockReference::geomExtentsBestFit(ZcDbExtents& ext,
                                                         const ZcGeMatrix3d& m) const
{
    ext = ZcDbExtents();
    auto* btr = blockOf(mBlock.slot());
    if (!btr)
        return Zcad::eInvalidExtents;
    ZcGeMatrix3d t = m * blockTransform();
    BlockBoxes boxes(mBlock.slot());
    for (const ZcDbObjectId& id : btr->entityIds()) {
        if (id.isErased() || !id.slot()->obj)
            continue;
        auto* e = ZcDbEntity::cast(id.slot()->obj);
        if (!e)
            continue;
        ZcDbExtents ee = boxes.entityBox(*e);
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
Zcad::ErrorStatus ZcDbBlockReference::subTransformBy(const ZcGeMatrix3d& m)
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
