// DxfEntitiesAside.cpp - a thread reading entities aside: each entity of a
// batch read against an object slot of the thread's own, the names it gives
// resolved from what the calling thread had resolved when the batch left.
#include "DxfEntitiesAside.h"

#include "host_drawing/ObjectTypes.h"

#include <array>

namespace host::dxfread {

namespace {
// One reading thread's own buffers.
class AsideReader {
public:
    explicit AsideReader(DatabaseImpl& db) : mDb(db) { mSlot.db = db.self; }

    void read(AsideBatch& b)
    {
        mNames = b.names.get();
        // Answers left from the batch before came from another copy of the names; a null table
        // drops them, as resolve() compares the table before it uses a name.
        for (auto& l : mLast)
            l.table = nullptr;
        for (std::size_t i = 0; i < b.used; ++i) {
            AsideEntity& e = b.entities[i];
            try {
                // NotAside, a ReadError or a failed allocation all end as a null object, and the
                // loop goes on: an exception leaving the thread would end the program.
                e.obj = make(b, e);
            } catch (...) {
                e.obj = nullptr;
            }
        }
    }

private:
    // The steps of the builder's place() for one entity, but its slot.
    ZcDbObject* make(const AsideBatch& b, AsideEntity& e)
    {
        mGroups.assign(b.groups.begin() + e.first, b.groups.begin() + e.first + e.count);
        std::unique_ptr<ZcDbObject> obj(newObjectFor(e.type, 0));
        if (!obj || !ZcDbEntity::cast(obj.get()))
            return nullptr;
        UndoAccess::setSlot(*obj, &mSlot);
        // Declared after obj and so run before it: an object that fails is off the slot before it
        // is deleted. On success the guard's own pointer still reaches the object after release().
        struct Unslot {
            ZcDbObject* o;
            ~Unslot() { UndoAccess::setSlot(*o, nullptr); }
        } unslot{obj.get()};
        e.head = readHead(mGroups, mDb, mUsed, false);
        Body body = readBody(
            *obj, e.head, mGroups, mDb, mUsed, mXdata,
            [this](const ZcDbObjectId& t, std::string_view n, const std::wstring&, int) {
                return resolve(t, n);
            },
            b.zeroCoordinates, e.paper, *b.text);
        e.xdata.assign(body.xdata);
        e.kept = std::move(body.kept);
        return obj.release();
    }

    ZcDbObjectId resolve(const ZcDbObjectId& table, std::string_view name)
    {
        for (const LastName& l : mLast)
            if (l.table == table.slot() && l.name == name)
                return l.id;
        auto t = mNames ? mNames->find(table.slot()) : NamesByTable::const_iterator();
        if (!mNames || t == mNames->end())
            throw NotAside();
        auto it = t->second.find(name);
        if (it == t->second.end())
            throw NotAside();
        // The four answers are replaced in turn: a fifth new name overwrites the oldest.
        LastName& l = mLast[mLastEvicted++ % mLast.size()];
        l.table = table.slot();
        l.name.assign(name);
        l.id = it->second;
        return it->second;
    }

    DatabaseImpl& mDb;
    ObjectSlot mSlot;
    std::vector<RawGroup> mGroups;
    std::vector<bool> mUsed;
    std::string mXdata;
    const NamesByTable* mNames = nullptr;
    std::array<LastName, 4> mLast;
    std::size_t mLastEvicted = 0;
};

} // namespace

void EntitiesAside::work(DatabaseImpl& db)
{
    AsideReader reader(db);
    for (;;) {
        AsideBatch* b = nullptr;
        {
            std::unique_lock<std::mutex> hold(mLock);
            mWork.wait(hold, [&] { return mStop || !mTodo.empty(); });
            // Tested before the queue is looked at, so batches still waiting when the pool stops
            // are left unread.
            if (mStop)
                return;
            b = mTodo.front();
            mTodo.pop_front();
        }
        // Read without the lock, so that several threads can read at once; done is set under it
        // because front() tests it there, after which the caller may take the batch's entities.
        reader.read(*b);
        {
            std::lock_guard<std::mutex> hold(mLock);
            b->done = true;
        }
        mDone.notify_all();
    }
}

} // namespace host::dxfread
