// CellPool.h - cells of one size for the records the host keeps one of per
// object (a drawing of a million survey points holds a million of them):
// carved from chunks that grow as the pool does, and handed back to a list
// of free cells that the next take reuses first, so that a million records
// cost a few dozen allocations instead of a million. Chunks are kept until
// the pool goes. Not for threads, as the host's database is not.
#ifndef HOST_DRAWING_CELLPOOL_H
#define HOST_DRAWING_CELLPOOL_H

#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

namespace host {

template <std::size_t Size, std::size_t Align = alignof(std::max_align_t)> class CellPool {
public:
    CellPool() = default;
    CellPool(const CellPool&) = delete;
    CellPool& operator=(const CellPool&) = delete;
    ~CellPool()
    {
        for (Cell* chunk : mChunks)
            ::operator delete(chunk, std::align_val_t(alignof(Cell)));
    }

    // Room for one record of Size bytes aligned to Align; throws
    // std::bad_alloc when memory runs out.
    void* take()
    {
        if (!mFree)
            grow();
        Cell* c = mFree;
        mFree = c->next;
        ++mTaken;
        return c;
    }
    // A cell of this pool's, no longer used.
    void give(void* p) noexcept
    {
        auto* c = static_cast<Cell*>(p);
        c->next = mFree;
        mFree = c;
        --mTaken;
    }
    std::size_t taken() const { return mTaken; }
    std::size_t chunks() const { return mChunks.size(); }

private:
    union Cell {
        Cell* next;
        alignas(Align) unsigned char bytes[Size];
    };
    static constexpr std::size_t kFirstCells = 64, kMostCells = 16384;

    void grow()
    {
        const std::size_t cells =
            mChunks.empty() ? kFirstCells : std::min(2 * mLastCells, kMostCells);
        mChunks.reserve(mChunks.size() + 1); // so that the chunk cannot be lost below
        auto* chunk = static_cast<Cell*>(
            ::operator new(cells * sizeof(Cell), std::align_val_t(alignof(Cell))));
        mChunks.push_back(chunk);
        // Linked in address order: records made one after another lie side
        // by side.
        for (std::size_t i = cells; i-- > 0;) {
            chunk[i].next = mFree;
            mFree = &chunk[i];
        }
        mLastCells = cells;
    }

    Cell* mFree = nullptr;
    std::vector<Cell*> mChunks;
    std::size_t mLastCells = 0;
    std::size_t mTaken = 0;
};

} // namespace host

#endif // HOST_DRAWING_CELLPOOL_H
