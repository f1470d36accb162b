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

class CellPool {
public:
    // Cells of size bytes aligned to align (a power of two); a cell is at
    // least a pointer's room, as a free cell holds the next free one.
    explicit CellPool(std::size_t size, std::size_t align = alignof(std::max_align_t))
        : mAlign(std::max(align, alignof(Free))),
          mCell((std::max(size, sizeof(Free)) + mAlign - 1) / mAlign * mAlign)
    {
    }
    CellPool(const CellPool&) = delete;
    CellPool& operator=(const CellPool&) = delete;
    ~CellPool()
    {
        for (void* chunk : mChunks)
            ::operator delete(chunk, std::align_val_t(mAlign));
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

private:
    struct Free {
        Free* next;
    };
    static constexpr std::size_t kFirstCells = 64, kMostCells = 16384;

    void grow()
    {
        const std::size_t cells =
            mChunks.empty() ? kFirstCells : std::min(2 * mLastCells, kMostCells);
        mChunks.reserve(mChunks.size() + 1); // so that the chunk cannot be lost below
        auto* chunk =
            static_cast<unsigned char*>(::operator new(cells* mCell, std::align_val_t(mAlign)));
        mChunks.push_back(chunk);
        // Linked in address order: records made one after another lie side
        // by side.
        for (std::size_t i = cells; i-- > 0;)
            mFree = new (chunk + i * mCell) Free{mFree};
        mLastCells = cells;
    }

    const std::size_t mAlign;
    const std::size_t mCell;
    Free* mFree = nullptr;
    std::vector<void*> mChunks;
    std::size_t mLastCells = 0;
    std::size_t mTaken = 0;
};

} // namespace host

#endif // HOST_DRAWING_CELLPOOL_H
