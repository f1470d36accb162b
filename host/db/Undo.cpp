// Undo.cpp - undo records and going back.
//
// Undo keeps, per group, the state of each object before its first write
// open in that group (a clone) and the list of objects created. Going back
// swaps the clone into the object's slot, so ids stay and every owner's
// lists come back with their own snapshots. Whether an object already has
// its record in the open group is one look-up in a set of the group's
// slots, so recording costs the same at the millionth write open of a
// command as at the first.
#include "host_drawing/DbImpl.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace host {

// ---------------------------------------------------------------------------
namespace {
inline std::size_t hashSlot(const ObjectSlot* s)
{
    // Slots are 32 bytes apart in blocks of a deque: the low bits say nothing.
    return std::size_t((std::uintptr_t(s) >> 5) * 0x9E3779B97F4A7C15ull >> 17);
}
} // namespace

bool SlotSet::insert(const ObjectSlot* s)
{
    if ((mCount + 1) * 2 > mBuckets.size())
        grow();
    std::size_t mask = mBuckets.size() - 1;
    std::size_t i = hashSlot(s) & mask;
    for (; mBuckets[i]; i = (i + 1) & mask)
        if (mBuckets[i] == s)
            return false;
    mBuckets[i] = s;
    ++mCount;
    return true;
}

bool SlotSet::contains(const ObjectSlot* s) const
{
    if (mBuckets.empty())
        return false;
    std::size_t mask = mBuckets.size() - 1;
    for (std::size_t i = hashSlot(s) & mask; mBuckets[i]; i = (i + 1) & mask)
        if (mBuckets[i] == s)
            return true;
    return false;
}

void SlotSet::clear()
{
    std::vector<const ObjectSlot*>().swap(mBuckets);
    mCount = 0;
}

void SlotSet::grow()
{
    std::vector<const ObjectSlot*> old;
    old.swap(mBuckets);
    mBuckets.assign(old.empty() ? 64 : old.size() * 2, nullptr);
    mCount = 0;
    for (const ObjectSlot* s : old)
        if (s)
            insert(s);
}

// ---------------------------------------------------------------------------
void DatabaseImpl::openGroup()
{
    undo.emplace_back();
    groupOpen = true;
    recordedInGroup.clear();
}

void DatabaseImpl::closeGroup()
{
    groupOpen = false;
    recordedInGroup.clear();
}

void DatabaseImpl::recordCreated(ObjectSlot* s)
{
    if (!recording())
        return;
    if (undo.empty())
        undo.emplace_back();
    undo.back().records.push_back({UndoRecord::Created, s, nullptr, false});
    recordedInGroup.insert(s);
}

void DatabaseImpl::recordModified(ZcDbObject* obj)
{
    if (!recording() || undo.empty())
        return;
    ObjectSlot* s = obj->hostSlot();
    if (!recordedInGroup.insert(s))
        return; // created or already recorded in this group
    UndoRecord r{UndoRecord::Modified, s, std::unique_ptr<ZcDbObject>(obj->cloneImpl()), s->erased};
    if (r.before)
        undo.back().records.push_back(std::move(r));
}

Zcad::ErrorStatus DatabaseImpl::undoGroup(UndoGroup& g)
{
    for (auto& r : g.records)
        if (r.slot->obj && r.slot->obj->openMode() != ZcDb::kNotOpen)
            return Zcad::eWasOpenForWrite;
    undoing = true;
    for (auto it = g.records.rbegin(); it != g.records.rend(); ++it) {
        ObjectSlot* s = it->slot;
        touch(s);
        if (it->kind == UndoRecord::Created) {
            bool was = s->erased;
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

void UndoAccess::replace(ZcDbObject* live, ZcDbObject* repl)
{
    ObjectSlot* s = live->mSlot;
    repl->mSlot = s;
    repl->mOpenMode = ZcDb::kNotOpen;
    repl->mReaders = 0;
    s->obj = repl;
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

} // namespace host
