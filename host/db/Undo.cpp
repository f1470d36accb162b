// Undo.cpp - undo records and going back.
//
// Undo keeps, per group, the state of each object before its first write
// open in that group (a clone) and the list of objects created. Going back
// swaps the clone into the object's slot, so ids stay and every owner's
// lists come back with their own snapshots. Whether an object already has
// its record in the open group is a mark on its slot, so recording costs the
// same at the millionth write open of a command as at the first.
#include "host_drawing/DbImpl.h"

#include <memory>
#include <utility>
#include <vector>

namespace host {

// ---------------------------------------------------------------------------
void DatabaseImpl::openGroup()
{
    undo.emplace_back();
    groupOpen = true;
}

void DatabaseImpl::closeGroup()
{
    unmarkOpenGroup();
    groupOpen = false;
}

void DatabaseImpl::unmarkOpenGroup()
{
    if (!groupOpen || undo.empty())
        return;
    for (const UndoRecord& r : undo.back().records)
        r.slot()->inOpenGroup = 0;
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

void DatabaseImpl::recordModified(ZcDbObject* obj)
{
    if (!recording() || undo.empty())
        return;
    ObjectSlot* s = obj->hostSlot();
    if (s->inOpenGroup)
        return; // created or already recorded in this group
    std::unique_ptr<ZcDbObject> before(obj->cloneImpl());
    if (before) {
        undo.back().records.emplace_back(UndoRecord::Modified, s, std::move(before), s->erased);
        s->inOpenGroup = 1;
    }
}

Zcad::ErrorStatus DatabaseImpl::undoGroup(UndoGroup& g)
{
    for (auto& r : g.records)
        if (r.slot()->obj && r.slot()->obj->openMode() != ZcDb::kNotOpen)
            return Zcad::eWasOpenForWrite;
    undoing = true;
    // Records may come back under other names, or be erased or brought
    // back.
    symbolsChanged();
    for (auto it = g.records.rbegin(); it != g.records.rend(); ++it) {
        ObjectSlot* s = it->slot();
        touch(s);
        if (it->kind() == UndoRecord::Created) {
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
            s->erased = it->erasedBefore();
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
