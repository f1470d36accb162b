// CellPool.h - cells of one size for the records the host keeps one of per
// object (a drawing of a million survey points holds a million of them):
// carved from chunks that grow as the pool does, and handed back to a list
// of free cells that the next take reuses first, so that a million records
// cost a few dozen allocations instead of a million. Chunks are pages of
// their own (host_base/PageBlocks.h), apart from the objects whose records
// they hold; a chunk whose cells are all free again (a command that made a
// million entities was taken back) goes back to the system when asked
// (giveBackFreeChunks). Not for threads, as the host's database is not.
#ifndef HOST_DRAWING_CELLPOOL_H
#define HOST_DRAWING_CELLPOOL_H

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "host_base/PageBlocks.h"

namespace host {

class CellPool {
public:
    // Cells of size bytes aligned to align (a power of two no larger than
    // hostmem::kPageBlockAlign); a cell is at least a pointer's room, as a
    // free cell holds the next free one.
    explicit CellPool(std::size_t size, std::size_t align = alignof(std::max_align_t))
        : mAlign(std::max(align, alignof(Free))),
          mCell((std::max(size, sizeof(Free)) + mAlign - 1) / mAlign * mAlign)
    {
        assert(mAlign <= hostmem::kPageBlockAlign && "chunks are aligned to no more");
    }
    CellPool(const CellPool&) = delete;
    CellPool& operator=(const CellPool&) = delete;
    ~CellPool()
    {
        for (const Chunk& c : mChunks)
            hostmem::freePageBlock(c.memory, c.cells * mCell);
    }

    // Room for one record; throws std::bad_alloc when memory runs out.
    void* take()
    {
        if (!mFree)
            grow();
        Free* c = mFree;
        mFree = c->next;
        ++mTaken;
        return c;
    }
    // A cell of this pool's, no longer used.
    void give(void* p) noexcept
    {
        mFree = new (p) Free{mFree};
        --mTaken;
    }
    std::size_t taken() const { return mTaken; }
    std::size_t chunks() const { return mChunks.size(); }

    // Gives the chunks none of whose cells is taken back to the system, and
    // takes their cells off the free list; the others keep their free cells
    // in the order they were. Nothing when the pool has no memory to sort
    // its chunks by. Costs a walk of the free list.
    void giveBackFreeChunks() noexcept
    {
        if (mFree == nullptr || mChunks.empty())
            return;
        try {
            // The chunks by address, with the free cells each holds.
            struct Place {
                std::uintptr_t start;
                std::size_t chunk, free;
            };
            std::vector<Place> places;
            places.reserve(mChunks.size());
            for (std::size_t i = 0; i < mChunks.size(); ++i)
                places.push_back({reinterpret_cast<std::uintptr_t>(mChunks[i].memory), i, 0});
            std::sort(places.begin(), places.end(),
                      [](const Place& a, const Place& b) { return a.start < b.start; });
            auto placeOf = [&](const Free* f) {
                const auto at = reinterpret_cast<std::uintptr_t>(f);
                auto it =
                    std::upper_bound(places.begin(), places.end(), at,
                                     [](std::uintptr_t a, const Place& p) { return a < p.start; });
                return it - 1;
            };
            for (const Free* f = mFree; f; f = f->next)
                ++placeOf(f)->free;
            std::vector<bool> empty(mChunks.size(), false);
            bool any = false;
            for (const Place& p : places)
                if (p.free == mChunks[p.chunk].cells)
                    any = empty[p.chunk] = true;
            if (!any)
                return;
            // The free list without the cells of the chunks that go.
            Free** link = &mFree;
            while (*link) {
                if (empty[placeOf(*link)->chunk])
                    *link = (*link)->next;
                else
                    link = &(*link)->next;
            }
            std::size_t kept = 0;
            for (std::size_t i = 0; i < mChunks.size(); ++i) {
                if (empty[i])
                    hostmem::freePageBlock(mChunks[i].memory, mChunks[i].cells * mCell);
                else
                    mChunks[kept++] = mChunks[i];
            }
            mChunks.resize(kept);
            // A pool that grows again starts from small chunks: what was
            // given back was more than the drawings need now.
            mLastCells = 0;
            for (const Chunk& c : mChunks)
                mLastCells = std::max(mLastCells, c.cells);
        } catch (const std::bad_alloc&) {
            // Kept: the chunks are still the pool's, and their cells free.
        }
    }

private:
    struct Free {
        Free* next;
    };
    struct Chunk {
        unsigned char* memory;
        std::size_t cells;
    };
    static constexpr std::size_t kFirstCells = 64, kMostCells = 16384;

    void grow()
    {
        const std::size_t cells =
            mLastCells == 0 ? kFirstCells : std::min(2 * mLastCells, kMostCells);
        // Room first, so that the chunk cannot be lost below; grown by half,
        // not by one, or the list's copies would be strewn over the memory
        // the records' objects take.
        if (mChunks.size() == mChunks.capacity())
            mChunks.reserve(mChunks.size() + mChunks.size() / 2 + 8);
        auto* chunk = static_cast<unsigned char*>(hostmem::allocPageBlock(cells * mCell));
        mChunks.push_back({chunk, cells});
        // Linked in address order: records made one after another lie side
        // by side.
        for (std::size_t i = cells; i-- > 0;)
            mFree = new (chunk + i * mCell) Free{mFree};
        mLastCells = cells;
    }

    const std::size_t mAlign;
    const std::size_t mCell;
    Free* mFree = nullptr;
    std::vector<Chunk, hostmem::PageAllocator<Chunk>> mChunks;
    std::size_t mLastCells = 0;
    std::size_t mTaken = 0;
};

} // namespace host

#endif // HOST_DRAWING_CELLPOOL_H
