// ObjectSlots.cpp - object identity: the slots that ids point to, the
// handle table, revisions, and making an object database-resident.
//
// An id is a pointer to a slot; slots are never freed while the database
// lives, so ids stay valid after erase, undo or deletion of the object.
#include "host_drawing/DbImpl.h"

#include <cassert>
#include <limits>
#include <new>
#include <vector>

namespace host {

// ---------------------------------------------------------------------------
namespace {
inline std::size_t hashHandle(std::uint64_t h)
{
    return std::size_t((h * 0x9E3779B97F4A7C15ull) >> 17);
}
} // namespace

ObjectSlot* HandleTable::find(std::uint64_t h, const Slots& slots) const
{
    if (h > mTop || size() == 0)
        return nullptr;
    if (h >= mRunFirst && h - mRunFirst < mRun.size())
        if (const std::uint32_t e = mRun[std::size_t(h - mRunFirst)])
            return const_cast<ObjectSlot*>(&slots[e - 1]);
    // Not in the run: the hash may still hold it, taken there before the
    // run grew over it.
    if (mHashed == 0)
        return nullptr;
    const std::size_t mask = mBuckets.size() - 1;
    for (std::size_t i = hashHandle(h) & mask;; i = (i + 1) & mask) {
        const std::uint32_t b = mBuckets[i];
        if (!b)
            return nullptr;
        const ObjectSlot& s = slots[b - 1];
        if (s.handle == h)
            return const_cast<ObjectSlot*>(&s);
    }
}

void HandleTable::insert(std::uint32_t index, const Slots& slots)
{
    const std::uint64_t h = slots[index].handle;
    assert(!find(h, slots) && "a handle is held once");
    const std::uint32_t entry = index + 1;
    if (!joinRun(h, entry)) {
        const bool beyondRun = h >= mRunFirst && h - mRunFirst >= mRun.size();
        if (beyondRun && mHashed >= mRunCount) {
            for (std::size_t i = 0; i < mRun.size(); ++i)
                if (mRun[i])
                    hashInsert(mRunFirst + i, mRun[i], slots);
            mRun.clear();
            mRunCount = 0;
            joinRun(h, entry);
        } else {
            hashInsert(h, entry, slots);
        }
    }
    if (h > mTop)
        mTop = h;
}

void HandleTable::expect(std::uint64_t top, std::size_t objects)
{
    // A quarter full, as the run is kept; a file that claims handles far
    // beyond its objects is left to grow the table as they come.
    if (size() != 0 || top == 0 || top > std::numeric_limits<std::uint32_t>::max() ||
        4 * std::uint64_t(objects) < top)
        return;
    mRunFirst = 1;
    mRun.assign(std::size_t(top), 0);
}

bool HandleTable::joinRun(std::uint64_t h, std::uint32_t entry)
{
    if (mRun.empty()) {
        mRunFirst = h;
        mRun.push_back(entry);
        mRunCount = 1;
        return true;
    }
    if (h < mRunFirst)
        return false;
    const std::uint64_t at = h - mRunFirst;
    // Past the end only while the array stays a quarter full (the slack
    // lets a young run bridge the gaps of a file's numbering).
    if (at >= mRun.size()) {
        if (at >= 4 * std::uint64_t(mRunCount + 1) + 64)
            return false;
        mRun.resize(std::size_t(at) + 1);
    }
    assert(mRun[std::size_t(at)] == 0 && "a handle is held once");
    mRun[std::size_t(at)] = entry;
    ++mRunCount;
    return true;
}

void HandleTable::hashInsert(std::uint64_t h, std::uint32_t entry, const Slots& slots)
{
    if ((mHashed + 1) * 4 > mBuckets.size() * 3)
        grow(slots);
    const std::size_t mask = mBuckets.size() - 1;
    std::size_t i = hashHandle(h) & mask;
    while (mBuckets[i])
        i = (i + 1) & mask;
    mBuckets[i] = entry;
    ++mHashed;
}

void HandleTable::grow(const Slots& slots)
{
    Entries old;
    old.swap(mBuckets);
    mBuckets.assign(old.empty() ? 64 : old.size() * 2, 0);
    const std::size_t mask = mBuckets.size() - 1;
    for (const std::uint32_t b : old) {
        if (!b)
            continue;
        std::size_t i = hashHandle(slots[b - 1].handle) & mask;
        while (mBuckets[i])
            i = (i + 1) & mask;
        mBuckets[i] = b;
    }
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
    return ++gRevision;
}

DatabaseImpl::~DatabaseImpl()
{
    setAlive(this, false);
    clearAll();
}

void DatabaseImpl::touch(ObjectSlot* s)
{
    changed = true;
    s->revision = nextRevision();
    if (!s->obj)
        return;
    // A vertex or an attribute is part of its owner's geometry.
    ObjectSlot* owner = s->obj->ownerId().slot();
    if (owner && owner->obj && ZcDbEntity::cast(owner->obj) && ZcDbEntity::cast(s->obj))
        owner->revision = nextRevision();
}

void DatabaseImpl::writeEnded(const ZcDbObject& o)
{
    // Renewed again: whoever read the revision while the object (or one of
    // its vertices) was open for write saw a state that has changed since.
    touch(o.hostSlot());
    noticeModified(o);
}

void DatabaseImpl::clearAll()
{
    nameIndexes.clear();
    symbolsChanged();
    unmarkOpenGroup();
    undo.clear();
    redo.clear();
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

ObjectSlot* DatabaseImpl::newSlot()
{
    // A handle reserved by a file reference may sit at the seed: skip it.
    while (find(seed))
        ++seed;
    slots.emplace_back();
    ObjectSlot* s = &slots.back();
    s->handle = seed++;
    s->db = self;
    s->revision = nextRevision();
    handles.insert(std::uint32_t(slots.size() - 1), slots);
    return s;
}

ObjectSlot* DatabaseImpl::slotForHandle(std::uint64_t h, bool allowExisting)
{
    if (h == 0)
        return nullptr;
    if (ObjectSlot* s = find(h))
        return (!s->obj || allowExisting) ? s : nullptr;
    slots.emplace_back();
    ObjectSlot* s = &slots.back();
    s->handle = h;
    s->db = self;
    s->revision = nextRevision();
    handles.insert(std::uint32_t(slots.size() - 1), slots);
    if (h >= seed)
        seed = h + 1;
    return s;
}

namespace {
// f(subEntities, owner, ends) for an entity that has sub-entities: its
// vertices or attributes, itself (which holds the handle of its end of
// sequence) and whether it wants that end (a polyline always, a reference
// only with attributes); nothing for another object.
template <class F> void withSubEntities(ZcDbObject* obj, F&& f)
{
    // Most objects have none: their class, asked once, says so.
    const ZcRxClass* cls = obj->isA();
    if (cls->isDerivedFrom(ZcDbPolylineBase::desc())) {
        auto* p = static_cast<ZcDbPolylineBase*>(obj);
        f(p->vertexObjects(), *p, true);
    } else if (cls->isDerivedFrom(ZcDbBlockReference::desc())) {
        auto* b = static_cast<ZcDbBlockReference*>(obj);
        f(b->attributes(), *b, !b->attributes().empty());
    }
}

// The slots addSubEntities takes for obj's sub-entities and its end of
// sequence.
std::size_t subSlotsWanted(ZcDbObject* obj)
{
    std::size_t n = 0;
    withSubEntities(obj, [&n](const auto& subs, const auto& owner, bool ends) {
        for (const ZcDbEntity* e : subs)
            n += !e->hostSlot();
        n += ends && !owner.seqendHandle();
    });
    return n;
}
} // namespace

Zcad::ErrorStatus DatabaseImpl::addObject(ZcDbObject* obj, const ZcDbObjectId& owner,
                                          ZcDbObjectId* idOut, ObjectSlot* slot)
{
    if (!obj)
        return Zcad::eInvalidInput;
    if (obj->hostSlot())
        return Zcad::eAlreadyInDb;
    // Once obj has joined, the database owns it: memory that ran out after
    // that would have the caller delete an object the database still holds.
    // So its slots, its sub-entities' and the undo records of their
    // creation are had before (a slot left unused is a handle never used).
    std::vector<ObjectSlot*> ready;
    try {
        const std::size_t subs = subSlotsWanted(obj);
        if (recording()) {
            if (undo.empty())
                undo.emplace_back();
            undo.back().records.reserve(1 + subs);
        }
        if (!slot)
            slot = newSlot();
        ready.reserve(subs);
        for (std::size_t i = 0; i < subs; ++i)
            ready.push_back(newSlot());
    } catch (const std::bad_alloc&) {
        return Zcad::eOutOfMemory;
    }
    slot->obj = obj;
    slot->erased = false;
    slot->undoneCreation = false;
    UndoAccess::setSlot(*obj, slot);
    UndoAccess::setOwnerRaw(*obj, owner);
    UndoAccess::setOpenMode(*obj, ZcDb::kForWrite);
    touch(slot);
    recordCreated(slot);
    addSubEntities(obj, ready);
    if (idOut)
        *idOut = ZcDbObjectId(slot);
    return Zcad::eOk;
}

void DatabaseImpl::addSubEntities(ZcDbObject* obj, const std::vector<ObjectSlot*>& ready)
{
    std::size_t used = 0;
    auto nextSlot = [&]() { return used < ready.size() ? ready[used++] : newSlot(); };
    withSubEntities(obj, [&](const auto& subs, auto& owner, bool ends) {
        const ZcDbObjectId ownerId = obj->objectId();
        for (ZcDbEntity* e : subs) {
            if (e->hostSlot())
                continue;
            ObjectSlot* s = nextSlot();
            s->obj = e;
            UndoAccess::setSlot(*e, s);
            UndoAccess::setOwnerRaw(*e, ownerId);
            recordCreated(s);
        }
        if (ends && !owner.seqendHandle())
            owner.setSeqendHandle(nextSlot()->handle);
    });
}

} // namespace host
