// Database.cpp - object identity, opening and closing, erasure, undo, and
// the database's tables, header variables and ADS-style entity functions.
//
// Undo keeps, per group, the state of each object before its first write
// open in that group (a clone) and the list of objects created. Going back
// swaps the clone into the object's slot, so ids stay and every owner's
// lists come back with their own snapshots.
#include "host_drawing/DbImpl.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <utility>

namespace host {

// ---------------------------------------------------------------------------
namespace {
// Spreads handles over the buckets. They are mostly given out one after another, and the table
// index is cut from the low bits of the result, so the product is shifted to bring better mixed
// higher bits down.
inline std::size_t hashHandle(std::uint64_t h)
{
    return std::size_t((h * 0x9E3779B97F4A7C15ull) >> 17);
}
} // namespace

// Open addressing with linear probing: the search starts at the hashed bucket and walks on,
// wrapping at the end, until it meets the handle or an empty bucket. It ends because insert keeps
// at least half of the buckets empty. Masking needs a power of two as the size, which grow keeps
// by starting at 64 and doubling.
ObjectSlot* HandleTable::find(std::uint64_t h) const
{
    if (mBuckets.empty())
        return nullptr;
    std::size_t mask = mBuckets.size() - 1;
    for (std::size_t i = hashHandle(h) & mask;; i = (i + 1) & mask) {
        ObjectSlot* s = mBuckets[i];
        if (!s)
            return nullptr;
        if (s->handle == h)
            return s;
    }
}

// Does not look for a duplicate: newSlot and slotForHandle make sure first that the handle is
// free.
void HandleTable::insert(ObjectSlot* s)
{
    // Grows before the table would be more than half full. With 64 buckets the 32nd slot still
    // fits (64 > 64 is false); the 33rd gives 66 > 64 and doubles the table to 128. The first
    // insert gives 2 > 0 and creates the table.
    if ((mCount + 1) * 2 > mBuckets.size())
        grow();
    std::size_t mask = mBuckets.size() - 1;
    std::size_t i = hashHandle(s->handle) & mask;
    while (mBuckets[i])
        i = (i + 1) & mask;
    mBuckets[i] = s;
    ++mCount;
}

void HandleTable::grow()
{
    std::vector<ObjectSlot*> old;
    old.swap(mBuckets);
    mBuckets.assign(old.empty() ? 64 : old.size() * 2, nullptr);
    // Every slot has to be placed anew, as the mask is part of its position. insert counts them
    // again, hence the reset; the doubled table is roomy enough that those inserts do not grow it
    // in turn.
    mCount = 0;
    for (ObjectSlot* s : old)
        if (s)
            insert(s);
}

// ---------------------------------------------------------------------------
namespace {
// One counter for every database of the process, so that an id and a
// revision never name two states, not even after a drawing is read into the
// database (new slots) or a slot's memory is reused by another database.
// The host is single-threaded, as the platform's database is.
std::uint64_t gRevision = 0;
} // namespace

std::uint64_t nextRevision()
{
    // Raised before it is returned, so the first revision is 1 and 0 stays free for objects
    // without a slot, as hostRevision reports them.
    return ++gRevision;
}

DatabaseImpl::~DatabaseImpl()
{
    clearAll();
}

// Marks the database as changed and gives the slot a new revision, by which cached data about the
// object can be recognised as stale.
void DatabaseImpl::touch(ObjectSlot* s)
{
    changed = true;
    s->revision = nextRevision();
    if (!s->obj)
        return;
    // A vertex or an attribute is part of its owner's geometry.
    ObjectSlot* owner = s->obj->ownerId().slot();
    // Both must be entities: a vertex renews its polyline, but a line does not renew the block
    // table record that owns it. The step goes up one level.
    if (owner && owner->obj && ZcDbEntity::cast(owner->obj) && ZcDbEntity::cast(s->obj))
        owner->revision = nextRevision();
}

void DatabaseImpl::writeEnded(const ZcDbObject& o)
{
    // Renewed again: whoever read the revision while the object (or one of
    // its vertices) was open for write saw a state that has changed since.
    touch(o.hostSlot());
    // Sent after the revision was renewed, so that whoever is notified and reads it gets the new
    // number.
    noticeModified(o);
}

// Deletes the objects but keeps the slots, now empty. It takes two passes because a vertex may sit
// in a slot before or after that of its polyline: all sub-entities must be detached before the
// first object is deleted, or they would be deleted both by their owner and through their slot.
void DatabaseImpl::clearAll()
{
    undo.clear();
    for (ObjectSlot& s : slots) {
        if (s.obj) {
            // Sub-entities are deleted by their owners; detach them first.
            if (auto* p = ZcDbPolylineBase::cast(s.obj))
                for (ZcDbEntity* v : p->vertexObjects())
                    if (v->hostSlot())
                        v->hostSlot()->obj = nullptr;
            if (auto* b = ZcDbBlockReference::cast(s.obj))
                for (ZcDbAttribute* a : b->attributes())
                    if (a->hostSlot())
                        a->hostSlot()->obj = nullptr;
        }
    }
    for (ObjectSlot& s : slots) {
        delete s.obj;
        s.obj = nullptr;
    }
}

// Appends an empty slot under the next free handle. Ids, the handle table and undo records keep
// the slot's address, so slots has to be a container whose elements stay in place when it grows.
ObjectSlot* DatabaseImpl::newSlot()
{
    // A handle reserved by a file reference may sit at the seed: skip it.
    while (handles.find(seed))
        ++seed;
    slots.emplace_back();
    ObjectSlot* s = &slots.back();
    s->handle = seed++;
    s->db = self;
    s->revision = nextRevision();
    handles.insert(s);
    return s;
}

// Finds or reserves the slot of a given handle, so a reference can be made before its object
// exists. Null comes back for handle 0, and for a handle whose object is already there unless
// allowExisting is set.
ObjectSlot* DatabaseImpl::slotForHandle(std::uint64_t h, bool allowExisting)
{
    if (h == 0)
        return nullptr;
    if (ObjectSlot* s = handles.find(h))
        return (!s->obj || allowExisting) ? s : nullptr;
    slots.emplace_back();
    ObjectSlot* s = &slots.back();
    s->handle = h;
    s->db = self;
    s->revision = nextRevision();
    handles.insert(s);
    // Keeps the seed above the handles taken this way. With a seed of 100, handle 500 moves it to
    // 501, while handle 50 leaves it at 100.
    if (h >= seed)
        seed = h + 1;
    return s;
}

// Puts a free object into the database, which owns it from then on. The object is left open for
// write, so the caller must close it. On an error it stays with the caller. A slot may be passed
// when its handle was reserved beforehand; otherwise a new one is made.
Zcad::ErrorStatus DatabaseImpl::addObject(ZcDbObject* obj, const ZcDbObjectId& owner,
                                          ZcDbObjectId* idOut, ObjectSlot* slot)
{
    if (!obj)
        return Zcad::eInvalidInput;
    if (obj->hostSlot())
        return Zcad::eAlreadyInDb;
    if (!slot)
        slot = newSlot();
    slot->obj = obj;
    slot->erased = false;
    slot->undoneCreation = false;
    UndoAccess::setSlot(*obj, slot);
    UndoAccess::setOwnerRaw(*obj, owner);
    UndoAccess::setOpenMode(*obj, ZcDb::kForWrite);
    // Follows the setting of slot and owner, because touch finds the owner through the object to
    // renew its revision as well.
    touch(slot);
    recordCreated(slot);
    addSubEntities(obj);
    if (idOut)
        *idOut = ZcDbObjectId(slot);
    return Zcad::eOk;
}

// Gives slots to the vertices of a polyline and the attributes of a block reference. The owner
// keeps deleting them; their slots merely point at them, which clearAll has to respect.
void DatabaseImpl::addSubEntities(ZcDbObject* obj)
{
    ZcDbObjectId ownerId = obj->objectId();
    auto addOne = [&](ZcDbEntity* e) {
        // Those that already have a slot are passed over, so the method can run again after a
        // vertex was added.
        if (e->hostSlot())
            return;
        ObjectSlot* s = newSlot();
        s->obj = e;
        UndoAccess::setSlot(*e, s);
        UndoAccess::setOwnerRaw(*e, ownerId);
        recordCreated(s);
    };
    if (auto* p = ZcDbPolylineBase::cast(obj)) {
        for (ZcDbEntity* v : p->vertexObjects())
            addOne(v);
        // Only the handle is reserved; the slot stays without an object. A polyline gets one in
        // any case, a block reference only once it has attributes.
        if (!p->seqendHandle())
            p->setSeqendHandle(newSlot()->handle);
    }
    if (auto* b = ZcDbBlockReference::cast(obj)) {
        for (ZcDbAttribute* a : b->attributes())
            addOne(a);
        if (!b->attributes().empty() && !b->seqendHandle())
            b->setSeqendHandle(newSlot()->handle);
    }
}

// Opens a first group if there is none, whereas recordModified records nothing without one.
void DatabaseImpl::recordCreated(ObjectSlot* s)
{
    if (!recording())
        return;
    if (undo.empty())
        undo.emplace_back();
    undo.back().records.push_back({UndoRecord::Created, s, nullptr, false});
}

// Must run before the object is changed, since it clones the present state. Both ways of opening
// an existing object for write call it ahead of setting the mode.
void DatabaseImpl::recordModified(ZcDbObject* obj)
{
    if (!recording() || undo.empty())
        return;
    ObjectSlot* s = obj->hostSlot();
    // The first state in a group wins: an object opened for write three times in one group goes
    // back to how it was before the first. An object created in the group needs no clone, as undo
    // takes it away altogether.
    for (const UndoRecord& r : undo.back().records)
        if (r.slot == s)
            return; // created or already recorded in this group
    UndoRecord r{UndoRecord::Modified, s, std::unique_ptr<ZcDbObject>(obj->cloneImpl()), s->erased};
    // A class whose cloneImpl returns null leaves no record, so its changes are not undone.
    if (r.before)
        undo.back().records.push_back(std::move(r));
}

// Takes the group's records back, last one first. The clones are used up and the replaced states
// deleted, so a group can be undone once.
Zcad::ErrorStatus DatabaseImpl::undoGroup(UndoGroup& g)
{
    // Checked for the whole group before anything is changed: one open object refuses the undo and
    // leaves everything as it was. An object replaced while open would leave its user with a
    // deleted pointer.
    for (auto& r : g.records)
        if (r.slot->obj && r.slot->obj->openMode() != ZcDb::kNotOpen)
            return Zcad::eWasOpenForWrite;
    undoing = true;
    for (auto it = g.records.rbegin(); it != g.records.rend(); ++it) {
        ObjectSlot* s = it->slot;
        touch(s);
        if (it->kind == UndoRecord::Created) {
            bool was = s->erased;
            // A created object is flagged, not deleted, so ids held elsewhere still point to a
            // live slot. undoneCreation is stronger than erased: opening fails even when erased
            // objects are asked for.
            s->erased = true;
            s->undoneCreation = true;
            if (auto* p = s->obj ? ZcDbPolylineBase::cast(s->obj) : nullptr)
                for (ZcDbEntity* v : p->vertexObjects())
                    if (v->hostSlot())
                        v->hostSlot()->undoneCreation = v->hostSlot()->erased = true;
            if (s->obj && !was)
                noticeErased(*s->obj, true);
        } else if (s->obj) {
            bool was = s->erased;
            // The clone's ownership passes from the record to the slot and the live object is
            // deleted, so from here on s->obj is the restored one.
            UndoAccess::replace(s->obj, it->before.release());
            s->erased = it->erasedBefore;
            s->undoneCreation = false;
            noticeModified(*s->obj);
            if (was != s->erased)
                noticeErased(*s->obj, s->erased);
        }
    }
    undoing = false;
    return Zcad::eOk;
}

// Puts repl in the place of live under the same slot and deletes live. Both must be of the same
// class, as the sub-entities of repl are reached by a cast that is not checked.
void UndoAccess::replace(ZcDbObject* live, ZcDbObject* repl)
{
    ObjectSlot* s = live->mSlot;
    repl->mSlot = s;
    repl->mOpenMode = ZcDb::kNotOpen;
    repl->mReaders = 0;
    s->obj = repl;
    // Pairs the sub-entities by position so that their ids survive. With five live vertices and
    // three in the clone, the first three slots point to the clone's vertices and the last two are
    // emptied and marked erased. With three live and five cloned, two new slots are made.
    auto moveSubs = [&](std::vector<ZcDbEntity*> liveSubs, std::vector<ZcDbEntity*> newSubs) {
        for (std::size_t i = 0; i < newSubs.size(); ++i) {
            if (i < liveSubs.size() && liveSubs[i]->mSlot) {
                newSubs[i]->mSlot = liveSubs[i]->mSlot;
                newSubs[i]->mSlot->obj = newSubs[i];
                liveSubs[i]->mSlot = nullptr;
            } else if (s->db) {
                ObjectSlot* ns = implOf(s->db)->newSlot();
                ns->obj = newSubs[i];
                newSubs[i]->mSlot = ns;
            }
        }
        for (std::size_t i = newSubs.size(); i < liveSubs.size(); ++i)
            if (ObjectSlot* ls = liveSubs[i]->mSlot) {
                ls->obj = nullptr;
                ls->erased = true;
                liveSubs[i]->mSlot = nullptr;
            }
        // Cuts the old sub-entities from their slots before live is deleted, as those slots now
        // belong to the replacements.
        for (ZcDbEntity* e : liveSubs)
            e->mSlot = nullptr;
    };
    if (auto* lp = ZcDbPolylineBase::cast(live))
        moveSubs(lp->vertexObjects(), ZcDbPolylineBase::cast(repl)->vertexObjects());
    if (auto* lb = ZcDbBlockReference::cast(live)) {
        std::vector<ZcDbEntity*> a(lb->attributes().begin(), lb->attributes().end());
        auto* rb = ZcDbBlockReference::cast(repl);
        std::vector<ZcDbEntity*> b(rb->attributes().begin(), rb->attributes().end());
        moveSubs(a, b);
    }
    live->mSlot = nullptr;
    delete live;
}

// Walks the table's records in order and returns the first one of that name that is not erased, or
// a null id, also when the table itself is missing.
ZcDbObjectId DatabaseImpl::findRecord(const ZcDbObjectId& table, const std::wstring& name) const
{
    auto* t = object<ZcDbSymbolTable>(table);
    if (!t)
        return {};
    for (const ZcDbObjectId& id : t->recordIds()) {
        auto* r = object<ZcDbSymbolTableRecord>(id);
        if (r && !id.isErased() && sameName(r->name(), name))
            return id;
    }
    return {};
}

// The standard contents of a drawing. Each piece is made only when it is
// missing, so that the DXF reader can complete a foreign file that lacks
// some (an old file without a block-record table, a minimal file with only
// entities) and every caller can rely on the ids of the impl being set.
void DatabaseImpl::buildDefaults()
{
    buildTables();
    buildObjects();
}

void DatabaseImpl::buildTables()
{
    // Takes over the new table: it is added and closed if the id is still null, else deleted,
    // because the drawing already has one.
    auto table = [&](ZcDbObjectId& id, ZcDbSymbolTable* t) {
        if (!id.isNull()) {
            delete t;
            return;
        }
        addObject(t, {}, &id);
        t->close();
    };
    table(blockTable, new ZcDbBlockTable);
    table(layerTable, new ZcDbLayerTable);
    table(linetypeTable, new ZcDbLinetypeTable);
    table(textStyleTable, new ZcDbTextStyleTable);
    table(regAppTable, new ZcDbRegAppTable);
    table(viewTable, new ZcDbViewTable);
    table(viewportTable, new ZcDbViewportTable);
    table(dimStyleTable, new ZcDbDimStyleTable);
    table(ucsTable, new ZcDbUCSTable);

    // Returns the record of that name, or makes it if there is none. make is a function so that
    // the record is built just in the second case.
    auto record = [&](const ZcDbObjectId& t, const wchar_t* name, auto make) {
        ZcDbObjectId id = findRecord(t, name);
        if (!id.isNull())
            return id;
        ZcDbSymbolTableRecord* r = make();
        r->setName(name);
        auto* tab = object<ZcDbSymbolTable>(t);
        // The table is forced open for write to accept the record and then set back, since it may
        // be closed or in use at this moment. Opening it the normal way would fail in the second
        // case.
        int mode = tab->openMode();
        UndoAccess::setOpenMode(*tab, ZcDb::kForWrite);
        tab->add(id, r);
        UndoAccess::setOpenMode(*tab, mode);
        r->close();
        return id;
    };
    byBlock = record(linetypeTable, L"ByBlock", [] { return new ZcDbLinetypeTableRecord; });
    byLayer = record(linetypeTable, L"ByLayer", [] { return new ZcDbLinetypeTableRecord; });
    // Must come before layer 0, which takes this id as its linetype.
    continuous = record(linetypeTable, L"Continuous", [] {
        auto* cont = new ZcDbLinetypeTableRecord;
        cont->setComments(L"Solid line");
        return cont;
    });
    layerZero = record(layerTable, L"0", [&] {
        auto* l0 = new ZcDbLayerTableRecord;
        l0->setLinetypeObjectId(continuous);
        return l0;
    });
    ZcDbObjectId standard =
        record(textStyleTable, L"Standard", [] { return new ZcDbTextStyleTableRecord; });
    record(regAppTable, L"ACAD", [] { return new ZcDbRegAppTableRecord; });
    ZcDbObjectId dimStandard =
        record(dimStyleTable, L"Standard", [] { return new ZcDbDimStyleTableRecord; });
    record(viewportTable, L"*Active", [] {
        auto* vp = new ZcDbViewportTableRecord;
        // The centre is half the width and height: 420 / 2 = 210 and 297 / 2 = 148.5, so the view
        // spans (0, 0) to (420, 297).
        vp->setCenterPoint({210, 148.5});
        vp->setHeight(297);
        vp->setWidth(420);
        return vp;
    });
    modelSpace = record(blockTable, ZCDB_MODEL_SPACE, [] { return new ZcDbBlockTableRecord; });
    paperSpace = record(blockTable, ZCDB_PAPER_SPACE, [] { return new ZcDbBlockTableRecord; });

    // Filled only where still null, so that values read from a drawing are kept.
    if (header.clayer.isNull())
        header.clayer = layerZero;
    if (header.textstyle.isNull())
        header.textstyle = standard;
    if (header.celtype.isNull())
        header.celtype = byLayer;
    if (header.dimstyle.isNull())
        header.dimstyle = dimStandard;
}

void DatabaseImpl::buildObjects()
{
    if (nod.isNull()) {
        auto* root = new ZcDbDictionary;
        addObject(root, {}, &nod);
        root->close();
    }
    auto* root = object<ZcDbDictionary>(nod);
    ZcDbObjectId gid;
    // An entry that leads to no dictionary counts as missing and is replaced by a new group
    // dictionary.
    if (root->getAt(L"ACAD_GROUP", gid) != Zcad::eOk || !object<ZcDbDictionary>(gid)) {
        auto* groups = new ZcDbDictionary;
        int mode = root->openMode();
        UndoAccess::setOpenMode(*root, ZcDb::kForWrite);
        root->setAt(L"ACAD_GROUP", groups, gid);
        UndoAccess::setOpenMode(*root, mode);
        groups->close();
    }
    groupDict = gid;
}

// Exchanges two drawings without copying an object. Ids stay valid because they point to slots,
// and the slots go along with the handle table and the undo records that refer to them. A new
// member that holds drawing content has to be added here, or it would stay behind with the wrong
// drawing.
void DatabaseImpl::swapContents(DatabaseImpl& o)
{
    using std::swap;
    swap(slots, o.slots);
    swap(handles, o.handles);
    swap(seed, o.seed);
    swap(blockTable, o.blockTable);
    swap(layerTable, o.layerTable);
    swap(linetypeTable, o.linetypeTable);
    swap(textStyleTable, o.textStyleTable);
    swap(regAppTable, o.regAppTable);
    swap(viewTable, o.viewTable);
    swap(viewportTable, o.viewportTable);
    swap(dimStyleTable, o.dimStyleTable);
    swap(ucsTable, o.ucsTable);
    swap(nod, o.nod);
    swap(groupDict, o.groupDict);
    swap(modelSpace, o.modelSpace);
    swap(paperSpace, o.paperSpace);
    swap(byLayer, o.byLayer);
    swap(byBlock, o.byBlock);
    swap(continuous, o.continuous);
    swap(layerZero, o.layerZero);
    swap(header, o.header);
    swap(dimensionState, o.dimensionState);
    swap(classesSection, o.classesSection);
    swap(unknownSections, o.unknownSections);
    swap(undo, o.undo);
    swap(groupOpen, o.groupOpen);
    swap(undoDisabled, o.undoDisabled);
    swap(undoing, o.undoing);
    // The slots have changed sides, so their back pointers must name the new database; database()
    // and the opening functions rely on them.
    for (ObjectSlot& s : slots)
        s.db = self;
    for (ObjectSlot& s : o.slots)
        s.db = o.self;
}

} // namespace host

using namespace host;

// ---------------------------------------------------------------------------
bool ZcRxClass::isDerivedFrom(const ZcRxClass* other) const
{
    // Walks up the parents, starting with the class itself, so a class counts as derived from
    // itself. Classes are compared by address, which needs a single descriptor per class.
    for (const ZcRxClass* c = this; c; c = c->mParent)
        if (c == other)
            return true;
    return false;
}

ZcRxClass* ZcDbObject::desc()
{
    static ZcRxClass c(L"ZcDbObject", L"", nullptr);
    return &c;
}
const ZcRxClass* ZcDbObject::isA() const
{
    return desc();
}
// A class without an override can't be copied: clone returns null for it, and recordModified keeps
// no state.
ZcDbObject* ZcDbObject::cloneImpl() const
{
    return nullptr;
}

ZcDbObject::ZcDbObject() = default;
ZcDbObject::~ZcDbObject() = default;

// Copies the data but not the slot, so the copy is a free object. Owner and extension dictionary
// are kept because an undo clone needs them back; clone clears them for ordinary copies. The extra
// data is copied deeply, so the two objects do not share it.
ZcDbObject::ZcDbObject(const ZcDbObject& o)
    : mOwner(o.mOwner), mExtDict(o.mExtDict),
      mData(o.mData ? std::make_unique<ObjectData>(*o.mData) : nullptr)
{
}

// The target keeps its own slot and open mode: its identity stays and its contents change.
ZcDbObject& ZcDbObject::operator=(const ZcDbObject& o)
{
    if (this != &o) {
        mOwner = o.mOwner;
        mExtDict = o.mExtDict;
        mData = o.mData ? std::make_unique<ObjectData>(*o.mData) : nullptr;
    }
    return *this;
}

ZcDbObjectId ZcDbObject::objectId() const
{
    return ZcDbObjectId(mSlot);
}
ZcDbHandle ZcDbObject::handle() const
{
    return mSlot ? ZcDbHandle(mSlot->handle) : ZcDbHandle();
}
ZcDbDatabase* ZcDbObject::database() const
{
    return mSlot ? mSlot->db : nullptr;
}
bool ZcDbObject::isErased() const
{
    return mSlot && mSlot->erased;
}
std::uint64_t ZcDbObject::hostRevision() const
{
    return mSlot ? mSlot->revision : 0;
}
bool ZcDbObject::isNewObject() const
{
    return mSlot == nullptr;
}

Zcad::ErrorStatus ZcDbObject::setOwnerId(const ZcDbObjectId& owner)
{
    mOwner = owner;
    return Zcad::eOk;
}

// Creates the extra data on first use. Code that merely reads should test mData instead, so that
// plain objects do not get an empty block.
ObjectData& ZcDbObject::hostDataRef()
{
    if (!mData)
        mData = std::make_unique<ObjectData>();
    return *mData;
}

void ZcDbObject::assertWriteEnabled()
{
    // Objects are recorded for undo when opened for write; nothing to do here.
}

// Ends one open. For reads it counts down and the object closes with the last reader: after three
// opens for read, the first two calls just lower the count. A free object has nothing to close and
// gets eOk.
Zcad::ErrorStatus ZcDbObject::close()
{
    if (!mSlot)
        return Zcad::eOk;
    if (mOpenMode == ZcDb::kForRead && mReaders > 1) {
        --mReaders;
        return Zcad::eOk;
    }
    // Remembered because the mode is cleared first: the object is already closed when the notice
    // of its change goes out.
    bool wrote = mOpenMode == ZcDb::kForWrite;
    mOpenMode = ZcDb::kNotOpen;
    mReaders = 0;
    if (wrote)
        implOf(mSlot->db)->writeEnded(*this);
    return Zcad::eOk;
}

// Turns a single read into a write, with the same steps as a fresh open: lock test, undo clone,
// new revision, then the mode. A second reader refuses it, as that reader would see the object
// change.
Zcad::ErrorStatus ZcDbObject::upgradeOpen()
{
    if (!mSlot || mOpenMode == ZcDb::kForWrite)
        return Zcad::eOk;
    if (mOpenMode != ZcDb::kForRead)
        return Zcad::eNotOpenForRead;
    if (mReaders > 1)
        return Zcad::eWasOpenForRead;
    if (auto* e = ZcDbEntity::cast(this); e && e->isOnLockedLayer())
        return Zcad::eOnLockedLayer;
    implOf(mSlot->db)->recordModified(this);
    implOf(mSlot->db)->touch(mSlot);
    mOpenMode = ZcDb::kForWrite;
    mReaders = 0;
    return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbObject::downgradeOpen()
{
    if (mSlot && mOpenMode == ZcDb::kForWrite) {
        // The caller becomes the one reader and still owes a close. The change is announced now,
        // since that later close ends a read and announces nothing.
        mOpenMode = ZcDb::kForRead;
        mReaders = 1;
        implOf(mSlot->db)->writeEnded(*this);
    }
    return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbObject::erase(bool erasing)
{
    if (!mSlot)
        return Zcad::eNotInDatabase;
    if (mOpenMode != ZcDb::kForWrite)
        return Zcad::eNotOpenForWrite;
    // Erasing twice is an error, while restoring an object that is not erased is accepted
    // silently.
    if (mSlot->erased == erasing)
        return erasing ? Zcad::eWasErased : Zcad::eOk;
    // Erasing just sets a flag on the slot; the object stays in memory and erase(false) brings it
    // back. Vertices and attributes follow their owner in both directions.
    mSlot->erased = erasing;
    auto setSub = [&](ZcDbEntity* e) {
        if (e->hostSlot())
            e->hostSlot()->erased = erasing;
    };
    if (auto* p = ZcDbPolylineBase::cast(this))
        for (ZcDbEntity* v : p->vertexObjects())
            setSub(v);
    if (auto* b = ZcDbBlockReference::cast(this))
        for (ZcDbAttribute* a : b->attributes())
            setSub(a);
    // An extension dictionary and a dictionary's entries go with their owner.
    std::vector<ZcDbObjectId> owned;
    if (!mExtDict.isNull())
        owned.push_back(mExtDict);
    // The ids are gathered before the first entry is erased, so the loop does not depend on the
    // dictionary staying unchanged meanwhile.
    if (auto* d = ZcDbDictionary::cast(this))
        for (auto& e : d->entries())
            owned.push_back(e.id);
    for (const ZcDbObjectId& id : owned) {
        ZcDbObject* o = nullptr;
        // Erased objects are admitted so that restoring can reach them as well.
        if (zcdbOpenZcDbObject(o, id, ZcDb::kForWrite, true) == Zcad::eOk) {
            // An entry that belongs to another owner is merely listed here and is left alone. The
            // call recurses, so nested dictionaries go too.
            if (o->ownerId() == objectId())
                o->erase(erasing);
            o->close();
        }
    }
    implOf(mSlot->db)->noticeErased(*this, erasing);
    return Zcad::eOk;
}

resbuf* ZcDbObject::xData(const wchar_t* app) const
{
    if (!mData || mData->xdata.empty())
        return nullptr;
    return xdataToChain(mData->xdata, app);
}

Zcad::ErrorStatus ZcDbObject::setXData(const resbuf* xdata)
{
    if (mSlot && mOpenMode != ZcDb::kForWrite)
        return Zcad::eNotOpenForWrite;
    // The merge works on a copy that is swapped in after it succeeded; on an error the stored data
    // is unchanged.
    std::string blob = mData ? mData->xdata : std::string();
    Zcad::ErrorStatus es = mergeXdata(blob, xdata, database());
    if (es != Zcad::eOk)
        return es;
    // Nothing was there and nothing was added, so no data block is created.
    if (blob.empty() && !mData)
        return Zcad::eOk;
    hostDataRef().xdata.swap(blob);
    return Zcad::eOk;
}

bool ZcDbObject::visitXData(const wchar_t* app,
                            const std::function<bool(int, std::string_view)>& f) const
{
    return mData && !mData->xdata.empty() && visitXdata(mData->xdata, app, f);
}

std::vector<std::wstring> ZcDbObject::xDataApplications() const
{
    return mData ? xdataApps(mData->xdata) : std::vector<std::wstring>();
}

Zcad::ErrorStatus ZcDbObject::createExtensionDictionary()
{
    if (!mSlot)
        return Zcad::eNotInDatabase;
    // A usable dictionary is enough for success, even if the object is not open for write. A null,
    // invalid or erased one is replaced below.
    if (!mExtDict.isNull() && mExtDict.isValid() && !mExtDict.isErased())
        return Zcad::eOk;
    if (mOpenMode != ZcDb::kForWrite)
        return Zcad::eNotOpenForWrite;
    auto* d = new ZcDbDictionary;
    d->setTreatElementsAsHard(true);
    ZcDbObjectId id;
    implOf(mSlot->db)->addObject(d, objectId(), &id);
    // addObject leaves the dictionary open for write; without this close the next open would fail
    // with eWasOpenForWrite.
    d->close();
    mExtDict = id;
    return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbObject::releaseExtensionDictionary()
{
    if (mExtDict.isNull())
        return Zcad::eOk;
    ZcDbDictionary* d = nullptr;
    Zcad::ErrorStatus es = zcdbOpenObject(d, mExtDict, ZcDb::kForWrite);
    if (es != Zcad::eOk)
        return es;
    // Only an empty dictionary is released, so no entries are lost. It has to be closed on this
    // path as well.
    if (d->numEntries() > 0) {
        d->close();
        return Zcad::eInvalidInput;
    }
    d->erase();
    d->close();
    mExtDict.setNull();
    return Zcad::eOk;
}

// Makes an independent copy: owner, extension dictionary and reactors are dropped, since the
// objects they name know nothing of the copy. The extended data stays. The caller owns the result,
// which is null for a class that can't be copied.
ZcDbObject* ZcDbObject::clone() const
{
    ZcDbObject* c = cloneImpl();
    if (c) {
        c->mOwner.setNull();
        c->mExtDict.setNull();
        if (c->mData)
            c->mData->reactorsRef().clear();
    }
    return c;
}

const std::vector<ZcDbObjectId>& ZcDbObject::reactors() const
{
    // Returned by reference when the object has no extra data, hence the static empty list.
    static const std::vector<ZcDbObjectId> none;
    return mData ? std::as_const(*mData).reactors() : none;
}

void ZcDbObject::addPersistentReactor(const ZcDbObjectId& id)
{
    auto& r = hostDataRef().reactorsRef();
    // An id is kept once however often it is added, so one removal is enough.
    if (std::find(r.begin(), r.end(), id) == r.end())
        r.push_back(id);
}

Zcad::ErrorStatus ZcDbObject::removePersistentReactor(const ZcDbObjectId& id)
{
    if (!mData)
        return Zcad::eKeyNotFound;
    if (std::as_const(*mData).reactors().empty())
        return Zcad::eKeyNotFound;
    auto& r = mData->reactorsRef();
    auto it = std::find(r.begin(), r.end(), id);
    if (it == r.end())
        return Zcad::eKeyNotFound;
    r.erase(it);
    return Zcad::eOk;
}

// ---------------------------------------------------------------------------
ZcDbExtents::ZcDbExtents() : mMin(1e20, 1e20, 1e20), mMax(-1e20, -1e20, -1e20) {}

// Equal values pass, so a flat box or a single point is valid. A reversed box is refused and the
// old one kept.
Zcad::ErrorStatus ZcDbExtents::set(const ZcGePoint3d& mn, const ZcGePoint3d& mx)
{
    if (mn.x > mx.x || mn.y > mx.y || mn.z > mx.z)
        return Zcad::eInvalidExtents;
    mMin = mn;
    mMax = mx;
    return Zcad::eOk;
}

// Works on an empty box without a special case: its minimum is 1e20 and its maximum -1e20, so the
// first point becomes both.
void ZcDbExtents::addPoint(const ZcGePoint3d& p)
{
    for (int i = 0; i < 3; ++i) {
        mMin[i] = std::min(mMin[i], p[i]);
        mMax[i] = std::max(mMax[i], p[i]);
    }
}

void ZcDbExtents::addExt(const ZcDbExtents& e)
{
    // The corners of an empty box are not points: adding them would stretch this box to 1e20 in
    // both directions.
    if (e.isEmpty())
        return;
    addPoint(e.mMin);
    addPoint(e.mMax);
}

void ZcDbExtents::transformBy(const ZcGeMatrix3d& m)
{
    if (isEmpty())
        return;
    ZcDbExtents r;
    // The three bits of i pick the minimum or maximum per axis: i = 5 is binary 101 and takes the
    // maximum x, minimum y and maximum z. All eight corners are needed because a rotation can make
    // any of them extreme. A unit square turned by 45 degrees gets a box about 1.414 wide, so the
    // result can exceed the contents' true extents.
    for (int i = 0; i < 8; ++i)
        r.addPoint(m * ZcGePoint3d(i & 1 ? mMax.x : mMin.x, i & 2 ? mMax.y : mMin.y,
                                   i & 4 ? mMax.z : mMin.z));
    *this = r;
}

// ---------------------------------------------------------------------------
ZCDB_DEFINE_ABSTRACT(ZcDbEntity, ZcDbObject)

ZcDbEntity::ZcDbEntity() = default;
ZcDbEntity::~ZcDbEntity() = default;

namespace {
std::wstring recordName(const ZcDbObjectId& id)
{
    auto* r = id.slot() && id.slot()->obj ? ZcDbSymbolTableRecord::cast(id.slot()->obj) : nullptr;
    return r ? r->name() : std::wstring();
}

// Pending names of a free entity live in the kept groups under codes 8 and 6.
std::wstring pendingName(const ZcDbObject* o, int code)
{
    // The code is stored negated, -8 for the layer and -6 for the linetype, which tells a pending
    // name from a group kept under its own positive code.
    if (const ObjectData* d = o->hostData())
        for (auto& g : d->extra())
            if (g.code == -code)
                return fromUtf8(g.value);
    return {};
}

void setPending(ZcDbObject* o, int code, const std::wstring& name)
{
    auto& extra = o->hostDataRef().extraRef();
    // Overwrites an existing entry, so there is one pending name per code and the last one set
    // counts.
    for (auto& g : extra)
        if (g.code == -code) {
            g.value = toUtf8(name);
            return;
        }
    extra.push_back({-code, toUtf8(name)});
}
} // namespace

std::wstring ZcDbEntity::layerName() const
{
    // The id comes first, then the pending name of a free entity, then layer 0.
    if (!mLayer.isNull())
        return recordName(mLayer);
    std::wstring p = pendingName(this, 8);
    return p.empty() ? L"0" : p;
}

wchar_t* ZcDbEntity::layer() const
{
    return zcutNewString(layerName().c_str());
}

Zcad::ErrorStatus ZcDbEntity::setLayer(const wchar_t* name, bool)
{
    if (!name || !*name)
        return Zcad::eInvalidInput;
    // A free entity is checked against the working database, so a misspelt name is reported at
    // once; without a database the name is accepted as it is.
    ZcDbDatabase* db = database() ? database() : zcdbHostApplicationServices()->workingDatabase();
    ZcDbObjectId id = db ? implOf(db)->findRecord(implOf(db)->layerTable, name) : ZcDbObjectId();
    if (db && id.isNull())
        return Zcad::eKeyNotFound;
    if (database())
        return setLayer(id);
    setPending(this, 8, name);
    return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbEntity::setLayer(const ZcDbObjectId& id, bool)
{
    auto* r = id.slot() && id.slot()->obj ? ZcDbLayerTableRecord::cast(id.slot()->obj) : nullptr;
    if (!r)
        return Zcad::eInvalidInput;
    if (database() && id.database() != database())
        return Zcad::eWrongDatabase;
    assertWriteEnabled();
    if (!database()) {
        // A free entity stores the name instead of the id, because it may be added to another
        // database, where this id would be wrong.
        setPending(this, 8, r->name());
        return Zcad::eOk;
    }
    mLayer = id;
    return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbEntity::setColor(const ZcCmColor& c, bool)
{
    assertWriteEnabled();
    mColor = c;
    return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbEntity::setColorIndex(std::uint16_t index, bool)
{
    if (index > 256)
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mColor.setColorIndex(index);
    return Zcad::eOk;
}

std::wstring ZcDbEntity::linetypeName() const
{
    if (!mLinetype.isNull())
        return recordName(mLinetype);
    std::wstring p = pendingName(this, 6);
    return p.empty() ? L"ByLayer" : p;
}

wchar_t* ZcDbEntity::linetype() const
{
    return zcutNewString(linetypeName().c_str());
}

Zcad::ErrorStatus ZcDbEntity::setLinetype(const wchar_t* name, bool)
{
    if (!name || !*name)
        return Zcad::eInvalidInput;
    ZcDbDatabase* db = database() ? database() : zcdbHostApplicationServices()->workingDatabase();
    ZcDbObjectId id = db ? implOf(db)->findRecord(implOf(db)->linetypeTable, name) : ZcDbObjectId();
    if (db && id.isNull())
        return Zcad::eKeyNotFound;
    if (database())
        return setLinetype(id);
    setPending(this, 6, name);
    return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbEntity::setLinetype(const ZcDbObjectId& id, bool)
{
    // Refuses an id that leads to no linetype record. As with layers, a free entity keeps the
    // name, while one in a database takes the id if both are in the same database.
    auto* r = id.slot() && id.slot()->obj ? ZcDbLinetypeTableRecord::cast(id.slot()->obj) : nullptr;
    if (!r)
        return Zcad::eInvalidInput;
    if (!database()) {
        setPending(this, 6, r->name());
        return Zcad::eOk;
    }
    if (id.database() != database())
        return Zcad::eWrongDatabase;
    assertWriteEnabled();
    mLinetype = id;
    return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbEntity::setLinetypeScale(double s, bool)
{
    // Written as a negation so that a NaN is refused along with zero and negative values.
    if (!(s > 0))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mLtScale = s;
    return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbEntity::setLineWeight(ZcDb::LineWeight w, bool)
{
    assertWriteEnabled();
    mLineWeight = std::int16_t(w);
    return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbEntity::setVisibility(ZcDb::Visibility v, bool)
{
    assertWriteEnabled();
    mVisible = v == ZcDb::kVisible;
    return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbEntity::setPropertiesFrom(const ZcDbEntity* o, bool)
{
    if (!o)
        return Zcad::eInvalidInput;
    std::wstring lay = o->layerName(), lt = o->linetypeName();
    // Ids can be shared within one database. Otherwise the names are left as pending, to be
    // resolved when the entity is added; this is how the new curves of Curves.cpp get their layer.
    if (database() && database() == o->database()) {
        mLayer = o->mLayer;
        mLinetype = o->mLinetype;
    } else {
        setPending(this, 8, lay);
        setPending(this, 6, lt);
    }
    mColor = o->mColor;
    mLtScale = o->mLtScale;
    mLineWeight = o->mLineWeight;
    mVisible = o->mVisible;
    return Zcad::eOk;
}

bool ZcDbEntity::isOnLockedLayer() const
{
    // An entity without a layer id, such as a free one, counts as not locked.
    auto* r = mLayer.slot() && mLayer.slot()->obj ? ZcDbLayerTableRecord::cast(mLayer.slot()->obj)
                                                  : nullptr;
    return r && r->isLocked();
}

Zcad::ErrorStatus ZcDbEntity::getGeomExtents(ZcDbExtents&) const
{
    return Zcad::eInvalidExtents;
}
Zcad::ErrorStatus ZcDbEntity::transformBy(const ZcGeMatrix3d&)
{
    return Zcad::eNotApplicable;
}
Zcad::ErrorStatus ZcDbEntity::intersectWith(const ZcDbEntity*, ZcDb::Intersect, ZcGePoint3dArray&,
                                            std::intptr_t, std::intptr_t) const
{
    return Zcad::eNotApplicable;
}

// Prepares a copy for another database: the ids of the source database are cleared and its names
// put in their place.
void host::DatabaseImpl::detachNames(ZcDbEntity* copy, const ZcDbEntity* src)
{
    copy->mLayer.setNull();
    copy->mLinetype.setNull();
    setPending(copy, 8, src->layerName());
    setPending(copy, 6, src->linetypeName());
}

namespace host {
// Resolves the pending layer and linetype names of an entity just added to
// db, creating a missing layer (colour 7, Continuous) as the suite expects
// when it draws into a fresh database.
void resolvePendingNames(ZcDbEntity* e, DatabaseImpl* d)
{
    // Read before the pending groups are removed below, as they are stored nowhere else.
    std::wstring lay = pendingName(e, 8), lt = pendingName(e, 6);
    ObjectData* data = e->hostData();
    if (data && !std::as_const(*data).extra().empty()) {
        auto& x = data->extraRef();
        x.erase(std::remove_if(x.begin(), x.end(),
                               [](auto& g) { return g.code == -8 || g.code == -6; }),
                x.end());
    }
    if (lay.empty())
        lay = L"0";
    ZcDbObjectId lid = d->findRecord(d->layerTable, lay);
    if (lid.isNull()) {
        auto* t = d->object<ZcDbLayerTable>(d->layerTable);
        auto* r = new ZcDbLayerTableRecord;
        // A name that the record refuses, or a database without a layer table, puts the entity on
        // layer 0.
        if (r->setName(lay.c_str()) != Zcad::eOk || !t) {
            delete r;
            lid = d->layerZero;
        } else {
            r->setLinetypeObjectId(d->continuous);
            int mode = t->openMode();
            UndoAccess::setOpenMode(*t, ZcDb::kForWrite);
            // Recorded for undo by hand, before the record is added, because setting the mode
            // directly skips what a normal open would do.
            d->recordModified(t);
            t->add(lid, r);
            r->close();
            UndoAccess::setOpenMode(*t, mode);
        }
    }
    if (ZcDbEntity* ent = e) {
        // setLayer and setLinetype now store ids, since the entity has its slot. It stays open for
        // write afterwards. An unknown linetype is not created, unlike a layer: ByLayer takes its
        // place.
        UndoAccess::setOpenMode(*ent, ZcDb::kForWrite);
        ent->setLayer(lid);
        ZcDbObjectId ltid = lt.empty() ? d->byLayer : d->findRecord(d->linetypeTable, lt);
        ent->setLinetype(ltid.isNull() ? d->byLayer : ltid);
    }
}
} // namespace host

// ---------------------------------------------------------------------------
// Opening.
Zcad::ErrorStatus zcdbOpenObjectOfClass(ZcDbObject*& obj, const ZcDbObjectId& id,
                                        ZcDb::OpenMode mode, bool openErased, const ZcRxClass* cls)
{
    // Cleared first, so that the caller holds null after a failure, whatever the reason.
    obj = nullptr;
    ObjectSlot* s = id.slot();
    if (!s)
        return Zcad::eNullObjectId;
    // A slot can lack an object because its handle was merely reserved, or because undo took away
    // the vertex it stood for.
    if (!s->obj)
        return s->undoneCreation ? Zcad::eWasErased : Zcad::eKeyNotFound;
    if (s->undoneCreation || (s->erased && !openErased))
        return Zcad::eWasErased;
    ZcDbObject* o = s->obj;
    if (cls && !o->isKindOf(cls))
        return Zcad::eNotThatKindOfClass;
    // One writer or several readers: a write needs the object closed, a read is refused just while
    // a writer has it. A locked layer stops writing but not reading.
    if (mode == ZcDb::kForWrite) {
        if (o->openMode() == ZcDb::kForWrite)
            return Zcad::eWasOpenForWrite;
        if (o->openMode() == ZcDb::kForRead)
            return Zcad::eWasOpenForRead;
        if (auto* e = ZcDbEntity::cast(o); e && e->isOnLockedLayer())
            return Zcad::eOnLockedLayer;
        // The undo clone must be taken before the caller gets the pointer, as after that the
        // object may change at once.
        implOf(s->db)->recordModified(o);
        implOf(s->db)->touch(s);
        UndoAccess::setOpenMode(*o, ZcDb::kForWrite);
    } else {
        if (o->openMode() == ZcDb::kForWrite)
            return Zcad::eWasOpenForWrite;
        host::UndoAccess::setOpenMode(*o, ZcDb::kForRead);
        // Readers are counted so that each close matches one open.
        host::UndoAccess::readers(*o)++;
    }
    obj = o;
    return Zcad::eOk;
}

Zcad::ErrorStatus zcdbOpenZcDbObject(ZcDbObject*& obj, const ZcDbObjectId& id, ZcDb::OpenMode mode,
                                     bool openErased)
{
    return zcdbOpenObjectOfClass(obj, id, mode, openErased, nullptr);
}

Zcad::ErrorStatus zcdbOpenZcDbEntity(ZcDbEntity*& ent, const ZcDbObjectId& id, ZcDb::OpenMode mode,
                                     bool openErased)
{
    ZcDbObject* o = nullptr;
    Zcad::ErrorStatus es = zcdbOpenObjectOfClass(o, id, mode, openErased, ZcDbEntity::desc());
    // Valid because the class was checked against ZcDbEntity during the open; after a failure o is
    // null and so is ent.
    ent = static_cast<ZcDbEntity*>(o);
    return es;
}

ZcDbHostApplicationServices* zcdbHostApplicationServices()
{
    // Created at the first call and shared by the whole process. The object belongs to this
    // function, so callers must not delete it.
    static ZcDbHostApplicationServices services;
    return &services;
}
