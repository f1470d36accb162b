// DxfEntitiesAside.h - the entities of a large drawing read on threads
// beside the calling one, in batches handed over and taken back in file
// order.
#ifndef HOST_DXF_DXFENTITIESASIDE_H
#define HOST_DXF_DXFENTITIESASIDE_H

#include "DxfObjectParts.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace host::dxfread {

// ---- Entities made aside.
//
// In a large file most objects are entities of a few plain types whose
// reading needs nothing of the drawing but the records they name: their
// fields are read on other threads while the calling one goes on
// splitting objects. What gives an entity its place stays on the calling
// thread and in file order: its slot (the file's handle, or a new one, and
// the repairs that tells), its owner's list, its extended data and kept
// groups, and anything that may make a record. An entity made aside is read
// against an object slot of its own of the same database, so that every
// setter sees it as the drawing's, as it would on the calling thread.
// An entity whose reading fails aside, or names a record the drawing had
// not been asked for when its batch left, is read again on the calling
// thread in its turn: the faults told and the records made are those of
// reading on one thread, and come in the same order.

// The plain types, by their DXF names; null for any other type. A hatch is
// plain unless it is kept as read (bounded by edges).
inline const char* asideType(std::string_view type)
{
    for (const char* t : {"LINE", "3DFACE", "POINT", "TEXT", "LWPOLYLINE", "HATCH"})
        if (type == t)
            return t;
    return nullptr;
}

// Names the builder has resolved, by table and by the bytes the file has.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view v) const { return std::hash<std::string_view>()(v); }
};
using ExactNames = std::unordered_map<std::string, ZcDbObjectId, NameHash, std::equal_to<>>;
using NamesByTable = std::unordered_map<const ObjectSlot*, ExactNames>;

// The last name answered in one table: runs of entities name the same
// records.
struct LastName {
    const ObjectSlot* table = nullptr;
    std::string name;
    ZcDbObjectId id;
};

// Thrown aside for a name not resolved yet: the calling thread reads the
// entity again.
struct NotAside {};

struct AsideEntity {
    std::uint32_t first = 0; // its groups in the batch
    std::uint32_t count = 0;
    int line = 0;
    const char* type = nullptr;
    ZcDbObjectId block;
    bool paper = false;
    // Made aside; a null object is read again on the calling thread.
    ZcDbObject* obj = nullptr;
    Head head;
    std::string xdata;
    std::vector<ZcDbProxyEntity::Group> kept;
};

struct AsideBatch {
    static constexpr std::size_t kKeptRoom = std::size_t(1) << 17; // groups
    std::vector<RawGroup> groups;
    std::vector<AsideEntity> entities;
    std::size_t used = 0; // entities filled
    std::shared_ptr<const NamesByTable> names;
    bool zeroCoordinates = false;
    const FileText* text = nullptr;
    bool done = false; // guarded by the pool's lock

    void clear()
    {
        for (std::size_t i = 0; i < used; ++i)
            delete std::exchange(entities[i].obj, nullptr);
        groups.clear();
        // The room a polyline of a million vertices took is not kept for
        // the batches of a few groups an entity that come after it.
        if (groups.capacity() > kKeptRoom)
            std::vector<RawGroup>().swap(groups);
        used = 0;
        done = false;
    }
    ~AsideBatch() { clear(); }
};

// The threads that read batches of entities aside, and the batches in
// flight in file order. The calling thread fills a batch, hands it over and
// takes the batches back, read, in the order it handed them.
class EntitiesAside {
public:
    EntitiesAside(DatabaseImpl& db, unsigned threads)
    {
        try {
            for (unsigned k = 0; k < threads; ++k)
                mThreads.emplace_back([this, &db] { work(db); });
        } catch (...) {
            stop();
            throw;
        }
    }
    EntitiesAside(const EntitiesAside&) = delete;
    EntitiesAside& operator=(const EntitiesAside&) = delete;
    ~EntitiesAside() { stop(); }

    // The batch being filled.
    AsideBatch& filling()
    {
        if (!mFilling) {
            if (!mSpare.empty()) {
                mFilling = std::move(mSpare.back());
                mSpare.pop_back();
            } else {
                mFilling = std::make_unique<AsideBatch>();
            }
        }
        return *mFilling;
    }
    bool full() const
    {
        return mFilling && (mFilling->used >= kEntities || mFilling->groups.size() >= kGroups);
    }
    bool empty() const { return !mFilling && mFlight.empty(); }
    // Too many batches in flight: the calling thread takes one back first.
    bool crowded() const { return mFlight.size() >= mThreads.size() * 4; }
    // The first group of the first batch in flight or being filled (null
    // when none holds one): nothing read before it is held.
    const RawGroup* oldest() const
    {
        const AsideBatch* b = !mFlight.empty() ? mFlight.front().get() : mFilling.get();
        return b && !b->groups.empty() ? &b->groups.front() : nullptr;
    }

    // Hands the batch being filled over to the threads.
    void send()
    {
        if (!mFilling)
            return;
        if (!mFilling->used) {
            mSpare.push_back(std::move(mFilling));
            return;
        }
        AsideBatch* b = mFilling.get();
        mFlight.push_back(std::move(mFilling));
        {
            std::lock_guard<std::mutex> hold(mLock);
            mTodo.push_back(b);
        }
        mWork.notify_one();
    }

    // The first batch in flight once read (null when none is in flight, or
    // it is not read yet and wait is false).
    AsideBatch* front(bool wait)
    {
        if (mFlight.empty())
            return nullptr;
        AsideBatch* b = mFlight.front().get();
        std::unique_lock<std::mutex> hold(mLock);
        if (wait)
            mDone.wait(hold, [&] { return b->done; });
        return b->done ? b : nullptr;
    }
    // The first batch in flight, taken back; its entities without an object
    // are deleted with it, or on its next use.
    void release()
    {
        mFlight.front()->clear();
        mSpare.push_back(std::move(mFlight.front()));
        mFlight.pop_front();
    }

private:
    static constexpr std::size_t kEntities = 512;
    static constexpr std::size_t kGroups = 8192;

    // A reading thread: reads the batches handed over until stopped.
    void work(DatabaseImpl& db);

    void stop()
    {
        {
            std::lock_guard<std::mutex> hold(mLock);
            mStop = true;
        }
        mWork.notify_all();
        for (std::thread& t : mThreads)
            t.join();
        mThreads.clear();
    }

    std::vector<std::thread> mThreads;
    std::unique_ptr<AsideBatch> mFilling;
    std::deque<std::unique_ptr<AsideBatch>> mFlight;
    std::vector<std::unique_ptr<AsideBatch>> mSpare;
    std::mutex mLock;
    std::condition_variable mWork; // a batch to read, or the reading stopped
    std::condition_variable mDone; // a batch read
    std::deque<AsideBatch*> mTodo; // guarded by mLock
    bool mStop = false;            // guarded by mLock
};

} // namespace host::dxfread

#endif // HOST_DXF_DXFENTITIESASIDE_H
