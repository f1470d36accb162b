// Undo.cpp - undo records, going back and doing again.
//
// Undo keeps, per group, the state of each object before its first write
// open in that group (a clone) and the list of objects created. Going back
// swaps the clone into the object's slot, so ids stay and every owner's
// lists come back with their own snapshots; the state taken out stays in
// the record, so that doing the group again is the same swap the other way.
// Whether an object already has its record in the open group is a mark on
// its slot, so recording costs the same at the millionth write open of a
// command as at the first.
//
// Groups belong to steps (one command, one change made outside commands,
// or what the user gathers between UNDO BEgin and UNDO End). U takes back a
// step whole and puts its groups on the redo list; a new change empties
// that list. A mark sits after a group; marks set before a step's first
// group stay when U takes the step back, those set among its groups go and
// come back with it. What a save writes is recorded in
// groups of its own, taken back with the step before them: modules write
// their stores into the named-object dictionary while the drawing is
// saved, and a dictionary that an older group brought back without their
// entries would leave the stores with an owner that does not list them.
#include "host_drawing/DbImpl.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace host {

namespace {

// Xrecords shorter than this keep their whole state: a patch saves little.
constexpr std::size_t kPatchFrom = 64 * 1024;

// Keeps the state on the other side of the group of each long xrecord the
// group holds whole as its differences from the live data, where those
// are much smaller. Only groups of the undo list are patched: the live
// data is then what the drawing holds once the newer groups are taken
// back, which is the state the patch was made against. Short of memory,
// or for a record still open (it may change after the group), the state
// stays whole.
void patchXrecords(UndoGroup& g) noexcept
{
    g.records.forEach([&](UndoRecord& r) {
        ZcDbObject* live = r.slot()->obj;
        if (r.kind() != UndoRecord::Modified || !r.other || !live ||
            live->openMode() != ZcDb::kNotOpen)
            return;
        auto* other = ZcDbXrecord::cast(r.other.get());
        auto* liveRecord = ZcDbXrecord::cast(live);
        if (!other || !liveRecord)
            return;
        std::string& kept = UndoAccess::groups(*other);
        if (kept.size() < kPatchFrom)
            return;
        try {
            BytePatch patch = BytePatch::make(UndoAccess::groups(*liveRecord), kept);
            if (!worthPatching(patch.bytes(), kept.size()))
                return;
            g.patches.push_back({&r, std::move(patch)});
        } catch (const std::bad_alloc&) {
            return;
        }
        std::string().swap(kept);
    });
}

// Gives each patched record of the group its whole state again, from
// base(slot): the data the record holds once the newer groups are taken
// back. eOutOfMemory when memory ran out, eInvalidInput when a base is not
// the one its patch was made from; the records not made whole then keep
// their patches, nothing is guessed.
template <class Base> Zcad::ErrorStatus wholeAgain(UndoGroup& g, Base base) noexcept
{
    while (!g.patches.empty()) {
        XrecordPatch& x = g.patches.back();
        auto* other = ZcDbXrecord::cast(x.record->other.get());
        const std::string* from = base(x.record->slot());
        if (!other || !from)
            return Zcad::eInvalidInput;
        try {
            std::string whole;
            if (!x.patch.apply(*from, whole))
                return Zcad::eInvalidInput;
            UndoAccess::groups(*other) = std::move(whole);
        } catch (const std::bad_alloc&) {
            return Zcad::eOutOfMemory;
        }
        g.patches.pop_back();
    }
    return Zcad::eOk;
}

// The live data of the xrecord in slot s, or null.
const std::string* liveGroups(const ObjectSlot* s) noexcept
{
    auto* live = s->obj ? ZcDbXrecord::cast(s->obj) : nullptr;
    return live ? &UndoAccess::groups(*live) : nullptr;
}

// Every database alive, for the modules that withdraw their memory.
std::set<DatabaseImpl*>& liveDatabases()
{
    static std::set<DatabaseImpl*> all;
    return all;
}

// The number of steps a drawing's undo list keeps (one setting of the
// host for all its drawings).
std::atomic<int>& stepLimit()
{
    static std::atomic<int> limit{ZcDbDatabase::kDefaultUndoStepLimit};
    return limit;
}

} // namespace

void DatabaseImpl::setAlive(DatabaseImpl* d, bool alive)
{
    if (alive)
        liveDatabases().insert(d);
    else
        liveDatabases().erase(d);
}

// ---------------------------------------------------------------------------
void DatabaseImpl::openGroup(bool saving)
{
    undo.emplace_back();
    UndoGroup& g = undo.back();
    g.saving = saving;
    g.beforeRedo = saving && !redo.empty();
    g.step = saving ? 0 : stepOpen ? lastStep : ++lastStep;
    groupOpen = true;
    if (stepOpen && !saving)
        for (ZcDbUndoMemory* m : stepMemory)
            recordMemory(m);
}

void DatabaseImpl::closeGroup()
{
    unmarkOpenGroup();
    if (groupOpen && !undo.empty()) {
        UndoGroup& g = undo.back();
        // A memory that ended as it began needs no going back.
        auto& mem = g.memory;
        mem.erase(std::remove_if(mem.begin(), mem.end(),
                                 [](const MemoryRecord& r) {
                                     try {
                                         return r.memory->matches(r.other.get());
                                     } catch (...) {
                                         return false;
                                     }
                                 }),
                  mem.end());
        if (!g.empty() && !g.saving)
            dropRedo();
        if (g.saving) {
            // Saves one after the other keep one record of what they
            // changed: the states before the first. Not while steps wait
            // to be redone: a save after an undo is dropped before a redo,
            // one from before is not.
            const std::size_t n = undo.size();
            if (n >= 2 && undo[n - 2].saving && undo[n - 2].marks == 0 && g.marks == 0 &&
                redo.empty() && joinSaveGroups(undo[n - 2], g))
                undo.pop_back();
            letGoUnseenRecords(undo.back());
        }
        patchXrecords(undo.back());
    }
    groupOpen = false;
}

bool DatabaseImpl::joinSaveGroups(UndoGroup& older, UndoGroup& newer) noexcept
{
    // The objects older holds are marked on their slots while the groups
    // join (no group is open: the marks are free).
    auto mark = [&older](std::uint64_t on) {
        older.records.forEach([on](const UndoRecord& r) { r.slot()->inOpenGroup = on; });
    };
    mark(1);
    bool joined = false;
    try {
        // A long xrecord older keeps as its differences from the data that
        // followed it: newer changed that data, and holds it whole. Made
        // whole from there, or the join could not undo it.
        newer.records.forEach([&](const UndoRecord& r) {
            if (r.kind() != UndoRecord::Modified || !r.other || !r.slot()->inOpenGroup)
                return;
            auto* before = ZcDbXrecord::cast(r.other.get());
            for (std::size_t i = 0; before && i < older.patches.size(); ++i) {
                XrecordPatch& x = older.patches[i];
                if (x.record->slot() != r.slot())
                    continue;
                auto* other = ZcDbXrecord::cast(x.record->other.get());
                std::string whole;
                if (!other || !x.patch.apply(UndoAccess::groups(*before), whole))
                    throw std::bad_alloc(); // not the data it was made from: no join
                UndoAccess::groups(*other) = std::move(whole);
                older.patches.erase(older.patches.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        });
        std::size_t records = 0, memory = 0;
        newer.records.forEach([&](const UndoRecord& r) { records += !r.slot()->inOpenGroup; });
        for (const MemoryRecord& m : newer.memory)
            memory += std::none_of(older.memory.begin(), older.memory.end(),
                                   [&m](const MemoryRecord& o) { return o.memory == m.memory; });
        older.records.reserve(records);
        older.memory.reserve(older.memory.size() + memory);
        joined = true;
    } catch (...) {
    }
    if (joined) {
        // Room is had: nothing below takes memory.
        newer.records.forEach([&](UndoRecord& r) {
            if (!r.slot()->inOpenGroup)
                older.records.emplace_back(std::move(r));
        });
        for (MemoryRecord& m : newer.memory)
            if (std::none_of(older.memory.begin(), older.memory.end(),
                             [&m](const MemoryRecord& o) { return o.memory == m.memory; }))
                older.memory.push_back(std::move(m));
        if (!older.header)
            older.header = std::move(newer.header);
    }
    // The moved records' slots were not marked: all of older's are now.
    mark(0);
    return joined;
}

namespace {

// A store a save's group made and erased: the state before the group has
// no such object, the state after it an erased one.
bool unseenRecord(const UndoRecord& r)
{
    const ObjectSlot* s = r.slot();
    return r.kind() == UndoRecord::Created && s->erased && !s->undoneCreation && s->obj &&
           s->obj->openMode() == ZcDb::kNotOpen && ZcDbXrecord::cast(s->obj) &&
           s->obj->extensionDictionary().isNull();
}

} // namespace

void DatabaseImpl::letGoUnseenRecords(UndoGroup& g) noexcept
{
    bool any = false;
    g.records.forEach([&](const UndoRecord& r) { any = any || unseenRecord(r); });
    // The patches name their records by address, and the records kept move
    // up: they are made whole first (against the live data, which no newer
    // group holds).
    if (!any || wholeAgain(g, liveGroups) != Zcad::eOk)
        return;
    g.records.removeIf([this](const UndoRecord& r) {
        if (!unseenRecord(r))
            return false;
        // Never saved, never found: as an object whose creation is undone
        // away for good.
        ObjectSlot* s = r.slot();
        dimensionState.erase(s);
        delete s->obj;
        s->obj = nullptr;
        s->undoneCreation = true;
        return true;
    });
}

void DatabaseImpl::dropRedo()
{
    std::size_t gone = 0;
    for (UndoGroup& g : redo)
        gone += letGoUndoneCreations(g);
    redo.clear();
    if (gone > 0)
        giveBackWhatWasLetGo();
    // Nothing is redone any more: the saves recorded meanwhile are history.
    for (UndoGroup& g : undo)
        g.beforeRedo = false;
}

void DatabaseImpl::trimUndo()
{
    if (groupOpen)
        return;
    const int limit = stepLimit().load();
    // From the newest group back: the first group of the oldest step kept
    // is where the list begins once the steps before it are gone.
    int steps = 0;
    std::uint64_t last = 0;
    std::size_t keepFrom = undo.size();
    bool beyond = false;
    for (std::size_t i = undo.size(); i-- > 0 && !beyond;) {
        const UndoGroup& g = undo[i];
        if (g.saving || g.empty())
            continue;
        if (steps == 0 || g.step != last) {
            beyond = steps == limit;
            ++steps;
            last = g.step;
        }
        if (!beyond)
            keepFrom = i;
    }
    if (!beyond)
        return;
    undo.erase(undo.begin(), undo.begin() + static_cast<std::ptrdiff_t>(keepFrom));
    olderStepsDropped = true;
}

void DatabaseImpl::unmarkOpenGroup()
{
    if (!groupOpen || undo.empty())
        return;
    undo.back().records.forEach([](const UndoRecord& r) { r.slot()->inOpenGroup = 0; });
}

void DatabaseImpl::recordCreated(ObjectSlot* s)
{
    if (!recording())
        return;
    if (undo.empty())
        undo.emplace_back();
    undo.back().records.emplace_back(UndoRecord::Created, s, nullptr, false);
    s->inOpenGroup = 1;
}

Zcad::ErrorStatus DatabaseImpl::wholeXrecords() noexcept
{
    if (std::none_of(undo.begin(), undo.end(),
                     [](const UndoGroup& g) { return !g.patches.empty(); }))
        return Zcad::eOk;
    // Newest first: an older group's patch was made against the record's
    // state before the next newer group that holds the record, or against
    // the live data when none does.
    std::unordered_map<const ObjectSlot*, const std::string*> before;
    auto base = [&](const ObjectSlot* s) {
        auto it = before.find(s);
        return it != before.end() ? it->second : liveGroups(s);
    };
    try {
        for (auto g = undo.rbegin(); g != undo.rend(); ++g) {
            if (Zcad::ErrorStatus es = wholeAgain(*g, base); es != Zcad::eOk)
                return es;
            g->records.forEach([&](UndoRecord& r) {
                if (r.kind() != UndoRecord::Modified || !r.other)
                    return;
                if (auto* x = ZcDbXrecord::cast(r.other.get()))
                    before[r.slot()] = &UndoAccess::groups(*x);
            });
        }
    } catch (const std::bad_alloc&) {
        return Zcad::eOutOfMemory;
    }
    return Zcad::eOk;
}

void DatabaseImpl::recordModified(ZcDbObject* obj)
{
    if (!recording() || undo.empty()) {
        // A write the undo does not see would leave the patches of the
        // record's older states without the data they were made against.
        // Should memory run out here, the undo refuses those groups later
        // rather than give back what the record never held.
        if (!undoing && ZcDbXrecord::cast(obj))
            (void)wholeXrecords();
        return;
    }
    ObjectSlot* s = obj->hostSlot();
    if (s->inOpenGroup)
        return; // created or already recorded in this group
    std::unique_ptr<ZcDbObject> before(obj->cloneImpl());
    if (before) {
        undo.back().records.emplace_back(UndoRecord::Modified, s, std::move(before), s->erased);
        s->inOpenGroup = 1;
    }
}

void DatabaseImpl::recordMemory(ZcDbUndoMemory* memory)
{
    if (!recording() || undo.empty() || !memory)
        return;
    if (stepOpen && !undo.back().saving &&
        std::find(stepMemory.begin(), stepMemory.end(), memory) == stepMemory.end())
        stepMemory.push_back(memory);
    auto& mem = undo.back().memory;
    for (const MemoryRecord& r : mem)
        if (r.memory == memory)
            return;
    mem.push_back({memory, memory->capture()});
}

Zcad::ErrorStatus DatabaseImpl::tryRecordModified(ZcDbObject* obj) noexcept
{
    try {
        recordModified(obj);
    } catch (const std::bad_alloc&) {
        return Zcad::eOutOfMemory;
    }
    return Zcad::eOk;
}

HeaderVars& DatabaseImpl::headerForWrite()
{
    changed = true;
    if (recording() && !undo.empty() && !undo.back().header)
        undo.back().header = std::make_unique<HeaderVars>(header);
    return header;
}

bool DatabaseImpl::canFlip(const UndoGroup& g) const
{
    bool closed = true;
    g.records.forEach([&](const UndoRecord& r) {
        closed = closed && !(r.slot()->obj && r.slot()->obj->openMode() != ZcDb::kNotOpen);
    });
    return closed;
}

Zcad::ErrorStatus DatabaseImpl::flipGroup(UndoGroup& g, bool forward)
{
    if (!canFlip(g))
        return Zcad::eWasOpenForWrite;
    // Taken back, g is the newest group of the undo list: its patches fit
    // the live data. Done again, it comes from the redo list, kept whole.
    if (Zcad::ErrorStatus es = wholeAgain(g, liveGroups); es != Zcad::eOk)
        return es;
    for (MemoryRecord& m : g.memory)
        if (Zcad::ErrorStatus es = m.memory->ready(m.other.get()); es != Zcad::eOk)
            return es;
    undoing = true;
    // Records may come back under other names, or be erased or brought
    // back.
    symbolsChanged();
    auto exchangeMemory = [&] {
        if (forward)
            for (MemoryRecord& m : g.memory)
                m.memory->exchange(m.other.get());
        else
            for (auto it = g.memory.rbegin(); it != g.memory.rend(); ++it)
                it->memory->exchange(it->other.get());
    };
    auto flipOne = [&](UndoRecord& r) {
        ObjectSlot* s = r.slot();
        touch(s);
        const bool was = s->erased;
        if (r.kind() == UndoRecord::Created) {
            // Undone, the object is gone (never saved, never found); done
            // again, it is back as it was when it was taken back.
            const bool away = !s->undoneCreation;
            s->undoneCreation = away;
            s->erased = away ? true : r.otherErased();
            r.setOtherErased(away ? was : true);
            if (auto* p = s->obj ? ZcDbPolylineBase::cast(s->obj) : nullptr)
                for (ZcDbEntity* v : p->vertexObjects())
                    if (ObjectSlot* vs = v->hostSlot()) {
                        vs->undoneCreation = away;
                        vs->erased = s->erased;
                    }
            if (s->obj && was != s->erased)
                noticeErased(*s->obj, s->erased);
        } else if (s->obj && r.other) {
            r.other.reset(UndoAccess::exchange(s->obj, r.other.release()));
            s->erased = r.otherErased();
            r.setOtherErased(was);
            s->undoneCreation = false;
            noticeModified(*s->obj);
            if (was != s->erased)
                noticeErased(*s->obj, s->erased);
        }
    };
    if (forward) {
        exchangeMemory();
        g.records.forEach(flipOne);
    } else {
        g.records.forEachBackward(flipOne);
        exchangeMemory();
    }
    if (g.header) {
        std::swap(header, *g.header);
        changed = true;
    }
    if (forward)
        patchXrecords(g);
    undoing = false;
    return Zcad::eOk;
}

std::size_t DatabaseImpl::letGoUndoneCreations(UndoGroup& g) noexcept
{
    // Undone away for good: the slot stays, so that the id still says
    // erased, but the object and what it holds go. A command that made
    // millions of entities before it failed would otherwise keep them all
    // until the drawing closes, and the memory it took with them.
    std::size_t gone = 0;
    auto letGo = [this, &gone](ObjectSlot* s) {
        dimensionState.erase(s);
        delete s->obj;
        s->obj = nullptr;
        ++gone;
    };
    auto away = [](const UndoRecord& r) {
        const ObjectSlot* s = r.slot();
        return r.kind() == UndoRecord::Created && s->obj && s->undoneCreation &&
               s->obj->openMode() == ZcDb::kNotOpen;
    };
    // Owners first, their vertices and attributes with them (they are the
    // owner's to delete).
    g.records.forEach([&](const UndoRecord& r) {
        if (!away(r))
            return;
        ObjectSlot* s = r.slot();
        auto detach = [s](const auto& subs) {
            for (ZcDbEntity* e : subs)
                if (ObjectSlot* es = e->hostSlot(); es && es->obj == e)
                    es->obj = nullptr;
        };
        if (auto* p = ZcDbPolylineBase::cast(s->obj))
            detach(p->vertexObjects());
        else if (auto* b = ZcDbBlockReference::cast(s->obj))
            detach(b->attributes());
        else
            return;
        letGo(s);
    });
    g.records.forEach([&](const UndoRecord& r) {
        if (!away(r))
            return;
        ObjectSlot* s = r.slot();
        // A vertex or attribute whose owner stays holds it still.
        const ObjectSlot* owner = s->obj->ownerId().slot();
        if (owner && owner->obj &&
            (ZcDbPolylineBase::cast(owner->obj) || ZcDbBlockReference::cast(owner->obj)))
            return;
        letGo(s);
    });
    return gone;
}

void DatabaseImpl::giveBackWhatWasLetGo() noexcept
{
    // The records of what went sit in chunks among those of what stays,
    // and the allocator keeps what was freed for itself: both go back to
    // the system, so that the memory is the host's again below its ceiling.
    giveBackFreeRecordChunks();
    hostmem::releaseFreeHeap();
}

Zcad::ErrorStatus DatabaseImpl::discardLastGroup()
{
    Zcad::ErrorStatus es = flipGroup(undo.back(), false);
    if (es == Zcad::eOk) {
        const std::size_t gone = letGoUndoneCreations(undo.back());
        undo.pop_back();
        if (gone > 0)
            giveBackWhatWasLetGo();
    }
    return es;
}

Zcad::ErrorStatus DatabaseImpl::takeBackLastGroup()
{
    UndoGroup& g = undo.back();
    Zcad::ErrorStatus es = flipGroup(g, false);
    if (es != Zcad::eOk)
        return es;
    // A save's group made after an undo has no place among what is redone.
    if ((!g.empty() || g.marks > 0) && !g.beforeRedo)
        redo.push_back(std::move(g));
    undo.pop_back();
    return Zcad::eOk;
}

ZcDbObject* UndoAccess::exchange(ZcDbObject* live, ZcDbObject* repl)
{
    ObjectSlot* s = live->mSlot;
    repl->mSlot = s;
    repl->mOpenMode = ZcDb::kNotOpen;
    repl->mReaders = 0;
    s->obj = repl;
    // The sub-entities (vertices, attributes) of the state coming in take
    // the slots of those going out, in order. One beyond those takes the
    // slot it had when it went out (a state that had more of them), or a
    // new one; a slot left over is emptied, and its sub-entity keeps it, so
    // that the same state coming back takes the same handle again.
    auto moveSubs = [&](std::vector<ZcDbEntity*> liveSubs, std::vector<ZcDbEntity*> newSubs) {
        for (std::size_t i = 0; i < newSubs.size(); ++i) {
            ObjectSlot* ns = i < liveSubs.size() ? liveSubs[i]->mSlot : newSubs[i]->mSlot;
            if (i < liveSubs.size())
                liveSubs[i]->mSlot = nullptr;
            if (!ns && s->db)
                ns = implOf(s->db)->newSlot();
            if (!ns)
                continue;
            ns->obj = newSubs[i];
            ns->erased = false;
            newSubs[i]->mSlot = ns;
        }
        for (std::size_t i = newSubs.size(); i < liveSubs.size(); ++i)
            if (ObjectSlot* ls = liveSubs[i]->mSlot) {
                ls->obj = nullptr;
                ls->erased = true;
            }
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
    live->mOpenMode = ZcDb::kNotOpen;
    live->mReaders = 0;
    return live;
}

} // namespace host

using namespace host;

ZcDbUndoMemory::~ZcDbUndoMemory() = default;

Zcad::ErrorStatus ZcDbUndoMemory::ready(void*) noexcept
{
    return Zcad::eOk;
}

// ---------------------------------------------------------------------------
Zcad::ErrorStatus ZcDbDatabase::beginUndoStep()
{
    if (mImpl->groupOpen)
        return Zcad::eUndoGroupOpen;
    mImpl->stepOpen = true;
    ++mImpl->lastStep;
    mImpl->openGroup();
    return Zcad::eOk;
}

void ZcDbDatabase::endUndoStep()
{
    if (!mImpl->stepOpen)
        return;
    if (mImpl->groupOpen)
        endUndoGroup();
    mImpl->stepOpen = false;
    mImpl->userStep = false;
    mImpl->resumeUserGroup = false;
    mImpl->stepMemory.clear();
    mImpl->trimUndo();
}

Zcad::ErrorStatus ZcDbDatabase::beginUserUndoStep()
{
    Zcad::ErrorStatus es = beginUndoStep();
    if (es == Zcad::eOk)
        mImpl->userStep = true;
    return es;
}

void ZcDbDatabase::endUserUndoStep()
{
    if (mImpl->userStep)
        endUndoStep();
}

bool ZcDbDatabase::isUserUndoStepOpen() const
{
    return mImpl->userStep;
}

Zcad::ErrorStatus ZcDbDatabase::beginUndoGroup()
{
    if (mImpl->groupOpen)
        return Zcad::eUndoGroupOpen;
    mImpl->openGroup();
    return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbDatabase::beginSaveUndoGroup()
{
    if (mImpl->groupOpen) {
        // Inside a command the stores belong to the command. The user's
        // UNDO BEgin group is no command: the save's writes are recorded
        // as a save's beside it, so that they neither make a step of their
        // own nor empty the redo list; the group goes on after the save.
        if (!mImpl->userStep)
            return Zcad::eUndoGroupOpen;
        endUndoGroup();
        mImpl->resumeUserGroup = true;
    }
    // A group of its own, so that a save that does not happen can take back
    // what it wrote; it joins the save's group before it when it ends.
    mImpl->changedBeforeSave = mImpl->changed;
    mImpl->openGroup(true);
    return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbDatabase::takeBackSaveUndoGroup()
{
    return mImpl->takeBackSaveGroup();
}

Zcad::ErrorStatus DatabaseImpl::takeBackSaveGroup()
{
    if (!groupOpen || undo.empty() || !undo.back().saving)
        return Zcad::eNoUndoGroup;
    unmarkOpenGroup();
    groupOpen = false;
    // Not yet patched (that happens as a group ends): nothing to make whole.
    const Zcad::ErrorStatus es = discardLastGroup();
    if (es == Zcad::eOk) {
        changed = changedBeforeSave;
    } else {
        // An object of it is open: the save's writes stay, as a save's.
        groupOpen = true;
        closeGroup();
        if (undo.back().empty() && undo.back().marks == 0)
            undo.pop_back();
    }
    if (resumeUserGroup) {
        resumeUserGroup = false;
        openGroup();
    }
    return es;
}

Zcad::ErrorStatus ZcDbDatabase::endUndoGroup()
{
    if (!mImpl->groupOpen)
        return Zcad::eNoUndoGroup;
    const bool saving = !mImpl->undo.empty() && mImpl->undo.back().saving;
    mImpl->closeGroup();
    if (mImpl->undo.back().empty() && mImpl->undo.back().marks == 0)
        mImpl->undo.pop_back();
    if (saving && mImpl->resumeUserGroup) {
        mImpl->resumeUserGroup = false;
        mImpl->openGroup();
    }
    return Zcad::eOk;
}

bool ZcDbDatabase::isUndoGroupOpen() const
{
    return mImpl->groupOpen;
}

Zcad::ErrorStatus ZcDbDatabase::setUndoMark()
{
    if (mImpl->groupOpen)
        endUndoGroup();
    auto& u = mImpl->undo;
    // A mark before anything recorded, or after a save's group (which the
    // next redo may take away), sits on a group of its own.
    if (u.empty() || u.back().saving)
        u.emplace_back();
    ++u.back().marks;
    // A running step goes on after the mark, in a group of its own that
    // records the step's memory again.
    if (mImpl->stepOpen)
        mImpl->openGroup();
    return Zcad::eOk;
}

bool ZcDbDatabase::hasUndoMark() const
{
    return std::any_of(mImpl->undo.begin(), mImpl->undo.end(),
                       [](const UndoGroup& g) { return g.marks > 0; });
}

Zcad::ErrorStatus ZcDbDatabase::undoBackToMark()
{
    if (mImpl->groupOpen)
        endUndoGroup();
    auto& u = mImpl->undo;
    // Groups after the last mark are undone, newest first.
    while (!u.empty() && u.back().marks == 0)
        if (Zcad::ErrorStatus es = mImpl->takeBackLastGroup(); es != Zcad::eOk)
            return es;
    if (!u.empty()) {
        --u.back().marks;
        if (u.back().empty() && u.back().marks == 0)
            u.pop_back();
    }
    return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbDatabase::undoLastGroup()
{
    if (mImpl->groupOpen)
        endUndoGroup();
    auto& u = mImpl->undo;
    while (!u.empty() && u.back().empty())
        u.pop_back(); // bare marks
    if (u.empty())
        return Zcad::eNoUndoGroup;
    return mImpl->discardLastGroup();
}

Zcad::ErrorStatus ZcDbDatabase::undoStep()
{
    if (mImpl->groupOpen)
        endUndoGroup();
    auto& u = mImpl->undo;
    auto holds = [](const UndoGroup& g) { return !g.saving && !g.empty(); };
    // The last step: the last group that is not a save's and holds changes.
    std::size_t last = u.size();
    while (last > 0 && !holds(u[last - 1]))
        --last;
    if (last == 0)
        return Zcad::eNoUndoGroup;
    const std::uint64_t step = u[last - 1].step;
    // Its first group. The saves and marks among its groups, and after
    // them, go with it; those before its first group stay: a mark set as
    // the step began stands for the drawing U gives back.
    std::size_t first = last - 1;
    for (std::size_t i = first; i-- > 0;) {
        if (!holds(u[i]))
            continue;
        if (u[i].step != step)
            break;
        first = i;
    }
    for (std::size_t i = first; i < u.size(); ++i)
        if (!mImpl->canFlip(u[i]))
            return Zcad::eWasOpenForWrite;
    // Newest first: the saves after the step go onto the redo list, to be
    // done again after it (but for those made after an undo).
    while (u.size() > first)
        if (Zcad::ErrorStatus es = mImpl->takeBackLastGroup(); es != Zcad::eOk)
            return es;
    return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbDatabase::redoStep()
{
    if (mImpl->groupOpen)
        endUndoGroup();
    auto& r = mImpl->redo;
    auto& u = mImpl->undo;
    if (r.empty())
        return Zcad::eNoUndoGroup;
    // The step: the next group to redo that is not a save's and holds
    // changes; with it the saves and marks that came after its groups.
    auto next = std::find_if(r.rbegin(), r.rend(),
                             [](const UndoGroup& g) { return !g.saving && !g.empty(); });
    const std::uint64_t step = next != r.rend() ? next->step : 0;
    auto ofStep = [step](const UndoGroup& g) { return g.saving || g.empty() || g.step == step; };
    for (auto it = r.rbegin(); it != r.rend() && ofStep(*it); ++it)
        if (!mImpl->canFlip(*it))
            return Zcad::eWasOpenForWrite;
    // What saves wrote since the step was undone goes first: the step goes
    // back onto the drawing it was undone from. Nothing but saves and bare
    // marks can have been recorded since (a change empties the redo list);
    // the marks hold nothing to take back and stay, after what they came
    // after.
    std::vector<UndoGroup> marks;
    for (;;) {
        if (!u.empty() && !u.back().saving && u.back().empty()) {
            marks.push_back(std::move(u.back()));
            u.pop_back();
            continue;
        }
        if (u.empty() || !u.back().saving || !u.back().beforeRedo)
            break;
        if (Zcad::ErrorStatus es = mImpl->discardLastGroup(); es != Zcad::eOk) {
            for (auto m = marks.rbegin(); m != marks.rend(); ++m)
                u.push_back(std::move(*m));
            return es;
        }
    }
    for (auto m = marks.rbegin(); m != marks.rend(); ++m)
        u.push_back(std::move(*m));
    // The step, then the saves that followed it.
    while (!r.empty() && ofStep(r.back())) {
        Zcad::ErrorStatus es = mImpl->flipGroup(r.back(), true);
        if (es != Zcad::eOk)
            return es;
        u.push_back(std::move(r.back()));
        r.pop_back();
    }
    return Zcad::eOk;
}

int ZcDbDatabase::numUndoGroups() const
{
    int n = 0;
    for (auto& g : mImpl->undo)
        n += g.empty() ? 0 : 1;
    return n;
}

int ZcDbDatabase::numRedoSteps() const
{
    int n = 0;
    std::uint64_t last = 0;
    for (const UndoGroup& g : mImpl->redo)
        if (!g.saving && !g.empty() && (n == 0 || g.step != last)) {
            ++n;
            last = g.step;
        }
    return n;
}

bool ZcDbDatabase::undoRecording() const
{
    return !mImpl->undoDisabled;
}

void ZcDbDatabase::disableUndoRecording(bool disable)
{
    mImpl->undoDisabled = disable;
}

void ZcDbDatabase::clearUndo()
{
    mImpl->unmarkOpenGroup();
    mImpl->groupOpen = false;
    mImpl->resumeUserGroup = false;
    mImpl->undo.clear();
    mImpl->redo.clear();
    mImpl->olderStepsDropped = false;
}

void ZcDbDatabase::setUndoStepLimit(int steps)
{
    stepLimit().store(steps < 1 ? 1 : steps);
}

int ZcDbDatabase::undoStepLimit()
{
    return stepLimit().load();
}

bool ZcDbDatabase::olderUndoStepsDropped() const
{
    return mImpl->olderStepsDropped;
}

Zcad::ErrorStatus ZcDbDatabase::recordMemory(ZcDbUndoMemory* memory)
{
    mImpl->recordMemory(memory);
    return Zcad::eOk;
}

void ZcDbDatabase::forgetMemory(ZcDbUndoMemory* memory)
{
    auto drop = [memory](UndoGroup& g) {
        g.memory.erase(
            std::remove_if(g.memory.begin(), g.memory.end(),
                           [memory](const MemoryRecord& r) { return r.memory == memory; }),
            g.memory.end());
    };
    for (DatabaseImpl* d : liveDatabases()) {
        for (UndoGroup& g : d->undo)
            drop(g);
        for (UndoGroup& g : d->redo)
            drop(g);
        d->stepMemory.erase(std::remove(d->stepMemory.begin(), d->stepMemory.end(), memory),
                            d->stepMemory.end());
    }
}
