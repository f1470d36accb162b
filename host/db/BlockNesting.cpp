// BlockNesting.cpp - the nesting of blocks through their references: the
// question whether a block leads to another, and the references that close
// loops.
#include "host_drawing/BlockNesting.h"
#include "KeptGroups.h"

#include <unordered_map>
#include <unordered_set>

namespace host {

namespace {
const ZcDbBlockTableRecord* blockAt(const ObjectSlot* s)
{
    return s && s->obj ? ZcDbBlockTableRecord::cast(s->obj) : nullptr;
}

// The live references (not erased, not undone away) among the entities of
// blocks, which come in long runs of one class (a survey drawing's model
// space is points and faces): the class is asked once a run.
class References {
public:
    const ZcDbBlockReference* live(const ZcDbObjectId& id)
    {
        const ObjectSlot* s = id.slot();
        if (!s || !s->obj || s->erased || s->undoneCreation)
            return nullptr;
        if (const ZcRxClass* c = s->obj->isA(); c != mClass)
            classOf(c);
        return mReference ? static_cast<const ZcDbBlockReference*>(s->obj) : nullptr;
    }

    // The block a live reference or dimension of d leads to: its block, or
    // the dimension's picture; null for another entity.
    const ObjectSlot* leadsTo(const DatabaseImpl& d, const ZcDbObjectId& id)
    {
        if (const ZcDbBlockReference* r = live(id))
            return r->blockTableRecord().slot();
        const ObjectSlot* s = id.slot();
        if (!mReference && s && s->obj && !s->erased && !s->undoneCreation && mMaybeDimension)
            return dimensionPicture(d, *static_cast<const ZcDbEntity*>(s->obj));
        return nullptr;
    }

private:
    const ZcRxClass* mClass = nullptr;
    bool mReference = false;
    bool mMaybeDimension = false;

    void classOf(const ZcRxClass* c)
    {
        mClass = c;
        mReference = c->isDerivedFrom(ZcDbBlockReference::desc());
        mMaybeDimension =
            c->isDerivedFrom(ZcDbDimension::desc()) || c->isDerivedFrom(ZcDbProxyEntity::desc());
    }
};
} // namespace

const ObjectSlot* dimensionPicture(const DatabaseImpl& d, const ZcDbEntity& e)
{
    const ObjectSlot* block = nullptr;
    if (auto* dim = ZcDbDimension::cast(&e)) {
        block = dim->dimBlockId().slot();
    } else if (auto* p = ZcDbProxyEntity::cast(&e); p && keptgroups::isDimension(*p)) {
        const long at = keptgroups::groupIn(p->groups(), "AcDbDimension", 2);
        const std::wstring name =
            at < 0 ? std::wstring() : fromUtf8(p->groups()[std::size_t(at)].value);
        if (name.size() > 1 && name[0] == L'*')
            block = d.findRecord(d.blockTable, name).slot();
    }
    const ZcDbBlockTableRecord* b = blockAt(block);
    return b && block->db == d.self && !block->erased && b->isAnonymous() ? block : nullptr;
}

bool blockNests(const ZcDbObjectId& outer, const ZcDbObjectId& inner)
{
    const ObjectSlot* from = outer.slot();
    const ObjectSlot* to = inner.slot();
    if (!from || !to)
        return false;
    if (from == to)
        return true;
    std::vector<const ObjectSlot*> todo{from};
    std::unordered_set<const ObjectSlot*> seen{from};
    References references;
    while (!todo.empty()) {
        const ZcDbBlockTableRecord* b = blockAt(todo.back());
        todo.pop_back();
        if (!b)
            continue;
        for (const ZcDbObjectId& id : b->entityIds()) {
            const ZcDbBlockReference* r = references.live(id);
            if (!r)
                continue;
            const ObjectSlot* next = r->blockTableRecord().slot();
            if (next == to)
                return true;
            if (next && seen.insert(next).second)
                todo.push_back(next);
        }
    }
    return false;
}

std::vector<LoopingReference> loopingReferences(const DatabaseImpl& d)
{
    std::vector<LoopingReference> found;
    const auto* table = d.object<ZcDbSymbolTable>(d.blockTable);
    if (!table)
        return found;
    // A block is open while the walk is inside it, done once left.
    enum class State { Open, Done };
    std::unordered_map<const ObjectSlot*, State> state;
    struct Frame {
        const ZcDbBlockTableRecord* block;
        const ObjectSlot* slot;
        std::size_t next;
    };
    std::vector<Frame> path;
    References references;
    for (const ZcDbObjectId& root : table->recordIds()) {
        const ZcDbBlockTableRecord* rb = blockAt(root.slot());
        if (!rb || !state.emplace(root.slot(), State::Open).second)
            continue;
        path.push_back({rb, root.slot(), 0});
        while (!path.empty()) {
            Frame& f = path.back();
            const std::vector<ZcDbObjectId>& ids = f.block->entityIds();
            if (f.next == ids.size()) {
                state[f.slot] = State::Done;
                path.pop_back();
                continue;
            }
            const ZcDbObjectId id = ids[f.next++];
            const ObjectSlot* to = references.leadsTo(d, id);
            const ZcDbBlockTableRecord* tb = blockAt(to);
            if (!tb)
                continue;
            auto [at, fresh] = state.emplace(to, State::Open);
            if (fresh)
                path.push_back({tb, to, 0});
            else if (at->second == State::Open)
                found.push_back({id.slot(), f.slot, to});
        }
    }
    return found;
}

} // namespace host
