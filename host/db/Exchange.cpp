// Exchange.cpp - entities between drawings: write-block into a new drawing,
// insertion of a drawing as a block, and copies.
//
// Symbols are merged by name and the target's own records win: an entity
// copied onto layer "A" takes the target's "A" with the target's colour.
// The same goes for blocks, but for one the target holds under the name
// that leads to the block being filled (a drawing inserted as block "X"
// whose model space inserts a block "X" of its own): taking it would make
// the block hold itself, so the source's block is copied under the next
// free "_n" suffix, as anonymous blocks are. The block definitions the
// entities need are made as they are met and filled afterwards, one after
// the other from a list, so that no nesting, however deep, is followed by
// recursion. A drawing inserted without being preserved gives up its
// entities rather than copies of them, so that a large drawing is never
// held twice.
#include "host_drawing/BlockNesting.h"
#include "host_drawing/DbImpl.h"

#include <deque>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>

using namespace host;

namespace {
class Copier {
public:
    // move: the source's entities themselves go to the target (the source
    // is left only fit to be deleted).
    Copier(ZcDbDatabase* from, ZcDbDatabase* to, bool move = false)
        : mFrom(implOf(from)), mTo(implOf(to)), mMove(move)
    {
    }

    // Entities copied into block owner, then the blocks they need.
    Zcad::ErrorStatus copyInto(const std::vector<ZcDbObjectId>& ids, const ZcDbObjectId& owner,
                               ZcDbObjectIdArray* newIds)
    {
        mInto = owner;
        Zcad::ErrorStatus es = copyEntities(ids, owner, newIds);
        while (es == Zcad::eOk && !mToFill.empty()) {
            const auto [src, dst] = mToFill.front();
            mToFill.pop_front();
            es = copyEntities(mFrom->object<ZcDbBlockTableRecord>(src)->entityIds(), dst, nullptr);
        }
        return es;
    }

    ZcDbObjectId copyRecord(const ZcDbObjectId& srcTable, const ZcDbObjectId& dstTable,
                            const ZcDbObjectId& src)
    {
        // A copy of a million entities asks for the same few layers and
        // applications a million times: each record is looked up by name
        // once. Records are only added while one copy runs, so the answer
        // for a source record never changes.
        if (auto it = mRecords.find(src.slot()); it != mRecords.end())
            return it->second;
        ZcDbObjectId found = copyRecordByName(srcTable, dstTable, src);
        mRecords.emplace(src.slot(), found);
        return found;
    }

    ZcDbObjectId copyRecordByName(const ZcDbObjectId& srcTable, const ZcDbObjectId& dstTable,
                                  const ZcDbObjectId& src)
    {
        auto* r =
            src.slot() && src.slot()->obj ? ZcDbSymbolTableRecord::cast(src.slot()->obj) : nullptr;
        if (!r)
            return {};
        (void)srcTable;
        ZcDbObjectId found = mTo->findRecord(dstTable, r->name());
        if (!found.isNull())
            return found;
        auto* copy = static_cast<ZcDbSymbolTableRecord*>(r->clone());
        if (auto* l = ZcDbLayerTableRecord::cast(copy))
            l->setLinetypeObjectId(
                copyRecord(mFrom->linetypeTable, mTo->linetypeTable, l->linetypeObjectId()));
        auto* t = mTo->object<ZcDbSymbolTable>(dstTable);
        ZcDbObjectId id;
        UndoAccess::setOpenMode(*t, ZcDb::kForWrite);
        Zcad::ErrorStatus es = t->add(id, copy);
        UndoAccess::setOpenMode(*t, ZcDb::kNotOpen);
        if (es != Zcad::eOk) {
            delete copy;
            return {};
        }
        copy->close();
        return id;
    }

    // Block definition of the source in the target: made when missing,
    // and filled once the entities being copied are.
    ZcDbObjectId block(const ZcDbObjectId& src)
    {
        auto it = mBlocks.find(src);
        if (it != mBlocks.end())
            return it->second;
        auto* b = mFrom->object<ZcDbBlockTableRecord>(src);
        if (!b)
            return {};
        if (b->isLayout())
            return mBlocks[src] =
                       sameName(b->name(), ZCDB_MODEL_SPACE) ? mTo->modelSpace : mTo->paperSpace;
        std::wstring name = b->name();
        auto* bt = mTo->object<ZcDbBlockTable>(mTo->blockTable);
        if (bt->has(name.c_str()) && !b->isAnonymous()) {
            // The target's block of that name wins, unless it leads to the
            // block being filled: within one drawing that is refused when
            // the reference is appended, from another the source's block is
            // a definition of its own.
            ZcDbObjectId id;
            bt->getAt(name.c_str(), id);
            if (mFrom == mTo || !blockNests(id, mInto))
                return mBlocks[src] = id;
        }
        ZcDbObjectId id = newBlock(b->isAnonymous() ? L"*U" : name, b->origin());
        mBlocks[src] = id;
        mToFill.emplace_back(src, id);
        return id;
    }

    ZcDbObjectId newBlock(std::wstring name, const ZcGePoint3d& origin)
    {
        auto* bt = mTo->object<ZcDbBlockTable>(mTo->blockTable);
        std::wstring base = name;
        for (int n = 1; bt->has(name.c_str()) || name == L"*U"; ++n)
            name = base + (base == L"*U" ? L"" : L"_") + std::to_wstring(n);
        auto* r = new ZcDbBlockTableRecord;
        r->setName(name.c_str());
        r->setOrigin(origin);
        ZcDbObjectId id;
        UndoAccess::setOpenMode(*bt, ZcDb::kForWrite);
        Zcad::ErrorStatus es = bt->add(id, r);
        UndoAccess::setOpenMode(*bt, ZcDb::kNotOpen);
        if (es != Zcad::eOk) {
            delete r;
            return {};
        }
        r->close();
        return id;
    }

    Zcad::ErrorStatus copyEntities(const std::vector<ZcDbObjectId>& ids, const ZcDbObjectId& owner,
                                   ZcDbObjectIdArray* newIds)
    {
        auto* btr = mTo->object<ZcDbBlockTableRecord>(owner);
        if (!btr)
            return Zcad::eInvalidInput;
        DatabaseImpl::reserveEntities(*btr, ids.size());
        for (const ZcDbObjectId& id : ids) {
            ObjectSlot* s = id.slot();
            auto* e = s && s->obj && !s->erased ? ZcDbEntity::cast(s->obj) : nullptr;
            if (!e) {
                if (newIds)
                    newIds->append(ZcDbObjectId());
                continue;
            }
            ZcDbObjectId nid;
            Zcad::ErrorStatus es = copyOne(e, btr, nid);
            if (es != Zcad::eOk)
                return es;
            if (newIds)
                newIds->append(nid);
        }
        return Zcad::eOk;
    }

    // The entity itself as a free object, as clone() would give it, when it
    // can leave its drawing without leaving anything pointing at it;
    // otherwise null.
    ZcDbEntity* takeOut(const ZcDbEntity* source)
    {
        auto* e = const_cast<ZcDbEntity*>(source);
        ObjectSlot* s = e->hostSlot();
        const ObjectData* data = e->hostData();
        if (!s || e->openMode() != ZcDb::kNotOpen || !e->extensionDictionary().isNull() ||
            (data && !data->reactors().empty()) || ZcDbDimension::cast(e))
            return nullptr;
        auto release = [](ZcDbEntity* sub) {
            if (ObjectSlot* ss = sub->hostSlot()) {
                ss->obj = nullptr;
                ss->erased = true;
                UndoAccess::setSlot(*sub, nullptr);
            }
        };
        if (auto* p = ZcDbPolylineBase::cast(e))
            for (ZcDbEntity* v : p->vertexObjects())
                release(v);
        if (auto* r = ZcDbBlockReference::cast(e))
            for (ZcDbAttribute* a : r->attributes())
                release(a);
        s->obj = nullptr;
        s->erased = true;
        UndoAccess::setSlot(*e, nullptr);
        UndoAccess::setOwnerRaw(*e, ZcDbObjectId());
        return e;
    }

    Zcad::ErrorStatus copyOne(const ZcDbEntity* e, ZcDbBlockTableRecord* btr, ZcDbObjectId& nid)
    {
        const ZcDbObjectId layer = e->layerId(), linetype = e->linetypeId();
        ZcDbEntity* copy = mMove ? takeOut(e) : nullptr;
        if (!copy)
            copy = static_cast<ZcDbEntity*>(e->clone());
        if (!copy)
            return Zcad::eNotApplicable;
        // The target's records, found once per source record; by name at
        // the append only where one of them is not a live record.
        DatabaseImpl::KnownRecords known;
        known.layer = copyRecord(mFrom->layerTable, mTo->layerTable, layer);
        if (!linetype.isNull())
            known.linetype = copyRecord(mFrom->linetypeTable, mTo->linetypeTable, linetype);
        const bool byRecords = liveIn(*mFrom, layer) && liveIn(*mFrom, linetype) &&
                               liveIn(*mTo, known.layer) && liveIn(*mTo, known.linetype);
        if (byRecords)
            DatabaseImpl::detachRecords(copy);
        else
            DatabaseImpl::detachNames(copy, copy == e ? copy : e);
        if (auto* t = ZcDbText::cast(copy))
            t->setTextStyle(copyRecord(mFrom->textStyleTable, mTo->textStyleTable, t->textStyle()));
        if (auto* t = ZcDbMText::cast(copy))
            t->setTextStyle(copyRecord(mFrom->textStyleTable, mTo->textStyleTable, t->textStyle()));
        if (auto* d = ZcDbDimension::cast(copy)) {
            d->setDimensionStyle(
                copyRecord(mFrom->dimStyleTable, mTo->dimStyleTable, d->dimensionStyle()));
            d->setDimBlockId(ZcDbObjectId());
        }
        if (auto* l = ZcDbLeader::cast(copy)) {
            l->setDimensionStyle(
                copyRecord(mFrom->dimStyleTable, mTo->dimStyleTable, l->dimensionStyle()));
            // The annotation is an object of the source drawing.
            l->detachAnnotation();
        }
        if (auto* r = ZcDbBlockReference::cast(copy)) {
            r->setBlockTableRecord(block(r->blockTableRecord()));
            for (ZcDbAttribute* a : r->attributes()) {
                DatabaseImpl::detachNames(a, a);
                a->setTextStyle(
                    copyRecord(mFrom->textStyleTable, mTo->textStyleTable, a->textStyle()));
            }
        }
        if (auto* p = ZcDbPolylineBase::cast(copy))
            p->setSeqendHandle(0);
        if (auto* r = ZcDbBlockReference::cast(copy))
            r->setSeqendHandle(0);
        copyApplications(*copy);
        int mode = btr->openMode();
        UndoAccess::setOpenMode(*btr, ZcDb::kForWrite);
        Zcad::ErrorStatus es =
            DatabaseImpl::appendEntity(*btr, nid, copy, byRecords ? &known : nullptr);
        UndoAccess::setOpenMode(*btr, mode);
        if (es != Zcad::eOk) {
            // A moved entity has no drawing to go back to either.
            delete copy;
            return es;
        }
        copy->close();
        return Zcad::eOk;
    }

    // Whether id is a live record of the drawing d.
    static bool liveIn(const DatabaseImpl& d, const ZcDbObjectId& id)
    {
        const ObjectSlot* s = id.slot();
        return s && s->db == d.self && s->obj && !s->erased && !s->undoneCreation;
    }

    // The applications of the entity's extended data, copied by name when
    // one of them was not met before.
    void copyApplications(const ZcDbEntity& copy)
    {
        bool known = true;
        copy.visitXData(nullptr, [&](int code, std::string_view app) {
            if (code == 1001 && mApps.find(std::string(app)) == mApps.end())
                known = false;
            return known;
        });
        if (known)
            return;
        for (const std::wstring& app : copy.xDataApplications())
            copyRecord(mFrom->regAppTable, mTo->regAppTable,
                       mFrom->findRecord(mFrom->regAppTable, app));
        copy.visitXData(nullptr, [&](int code, std::string_view app) {
            if (code == 1001)
                mApps.emplace(app);
            return true;
        });
    }

    DatabaseImpl* mFrom;
    DatabaseImpl* mTo;
    bool mMove;
    ZcDbObjectId mInto;                                        // the block copied into
    std::deque<std::pair<ZcDbObjectId, ZcDbObjectId>> mToFill; // source block, its copy
    std::unordered_map<const ObjectSlot*, ZcDbObjectId> mRecords;
    std::unordered_set<std::string> mApps;
    std::map<ZcDbObjectId, ZcDbObjectId> mBlocks;
};
} // namespace

Zcad::ErrorStatus ZcDbDatabase::wblock(ZcDbDatabase*& out, const ZcDbObjectIdArray& ids,
                                       const ZcGePoint3d& base)
{
    out = nullptr;
    auto db = std::make_unique<ZcDbDatabase>();
    db->disableUndoRecording(true);
    Copier c(this, db.get());
    Zcad::ErrorStatus es = c.copyInto(ids.std(), db->modelSpaceId(), nullptr);
    if (es != Zcad::eOk)
        return es;
    db->setInsbase(base);
    db->disableUndoRecording(false);
    out = db.release();
    return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbDatabase::wblock(ZcDbDatabase*& out)
{
    auto* ms = mImpl->object<ZcDbBlockTableRecord>(mImpl->modelSpace);
    ZcDbObjectIdArray ids;
    for (const ZcDbObjectId& id : ms->entityIds())
        ids.append(id);
    return wblock(out, ids, insbase());
}

Zcad::ErrorStatus ZcDbDatabase::insert(ZcDbObjectId& blockId, const wchar_t* name,
                                       ZcDbDatabase* source, bool preserveSourceDatabase)
{
    blockId.setNull();
    if (!name || !*name || !source || source == this)
        return Zcad::eInvalidInput;
    if (!mImpl->findRecord(mImpl->blockTable, name).isNull())
        return Zcad::eDuplicateKey;
    Copier c(source, this, !preserveSourceDatabase);
    ZcDbObjectId id = c.newBlock(name, source->insbase());
    if (id.isNull())
        return Zcad::eInvalidSymbolTableName;
    auto* ms = source->impl()->object<ZcDbBlockTableRecord>(source->modelSpaceId());
    Zcad::ErrorStatus es = c.copyInto(ms->entityIds(), id, nullptr);
    if (es != Zcad::eOk)
        return es;
    blockId = id;
    return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbDatabase::copyEntitiesFrom(const ZcDbObjectIdArray& ids,
                                                 const ZcDbObjectId& owner,
                                                 ZcDbObjectIdArray* newIds)
{
    if (ids.isEmpty())
        return Zcad::eOk;
    ZcDbDatabase* from = ids[0].database();
    if (!from)
        return Zcad::eInvalidInput;
    Copier c(from, this);
    return c.copyInto(ids.std(), owner, newIds);
}
