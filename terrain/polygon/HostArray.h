// HostArray.h - growable arrays and a node pool on the host allocator.
//
// The polygon functions take all their working memory from zcdbAlloc, so that
// running out of it is a status the caller sees rather than an exception or
// an abort. Growth reports failure by returning false; nothing here throws.
#ifndef TERRAIN_POLYGON_HOSTARRAY_H
#define TERRAIN_POLYGON_HOSTARRAY_H

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

#include "ZcMem.h"

namespace polygon_detail {

template <typename T> class HostArray {
    static_assert(std::is_trivially_copyable_v<T>, "kept with memcpy semantics");

public:
    HostArray() = default;
    ~HostArray() { zcdbFree(mData); }
    HostArray(const HostArray&) = delete;
    HostArray& operator=(const HostArray&) = delete;

    bool reserve(std::size_t n)
    {
        if (n <= mCap)
            return true;
        std::size_t cap = mCap < 8 ? 8 : mCap;
        while (cap < n)
            cap *= 2;
        void* p = zcdbRealloc(mData, cap * sizeof(T));
        if (!p)
            return false;
        mData = static_cast<T*>(p);
        mCap = cap;
        return true;
    }
    bool push(const T& v)
    {
        if (mSize == mCap && !reserve(mSize + 1))
            return false;
        mData[mSize++] = v;
        return true;
    }
    // Sets the size to n; new elements are uninitialised.
    bool resize(std::size_t n)
    {
        if (!reserve(n))
            return false;
        mSize = n;
        return true;
    }
    void clear() { mSize = 0; }
    void pop() { --mSize; }
    void erase(std::size_t i)
    {
        std::memmove(static_cast<void*>(mData + i), mData + i + 1, (mSize - i - 1) * sizeof(T));
        --mSize;
    }
    void swap(HostArray& o)
    {
        std::swap(mData, o.mData);
        std::swap(mSize, o.mSize);
        std::swap(mCap, o.mCap);
    }

    std::size_t size() const { return mSize; }
    bool empty() const { return mSize == 0; }
    T* data() { return mData; }
    const T* data() const { return mData; }
    T* begin() { return mData; }
    T* end() { return mData + mSize; }
    T& operator[](std::size_t i) { return mData[i]; }
    const T& operator[](std::size_t i) const { return mData[i]; }
    T& back() { return mData[mSize - 1]; }

private:
    T* mData = nullptr;
    std::size_t mSize = 0;
    std::size_t mCap = 0;
};

// Fixed-size nodes carved from blocks of the host allocator and all given
// back at once when the pool goes.
class NodePool {
public:
    NodePool() = default;
    ~NodePool()
    {
        while (mBlocks) {
            Block* next = mBlocks->next;
            zcdbFree(mBlocks);
            mBlocks = next;
        }
    }
    NodePool(const NodePool&) = delete;
    NodePool& operator=(const NodePool&) = delete;

    // Uninitialised storage for one T, or null when memory ran out.
    template <typename T> T* make()
    {
        static_assert(std::is_trivially_destructible_v<T>, "pool nodes are never destroyed");
        constexpr std::size_t align = alignof(std::max_align_t);
        std::size_t size = (sizeof(T) + align - 1) / align * align;
        if (!mBlocks || mUsed + size > mBlocks->capacity) {
            std::size_t capacity = mNextCapacity;
            if (capacity < size)
                capacity = size;
            void* p = zcdbAlloc(sizeof(Block) + capacity);
            if (!p)
                return nullptr;
            Block* b = static_cast<Block*>(p);
            b->next = mBlocks;
            b->capacity = capacity;
            mBlocks = b;
            mUsed = 0;
            if (mNextCapacity < 64 * 1024)
                mNextCapacity *= 2;
        }
        void* at = reinterpret_cast<unsigned char*>(mBlocks + 1) + mUsed;
        mUsed += size;
        return static_cast<T*>(at);
    }

private:
    struct alignas(std::max_align_t) Block {
        Block* next;
        std::size_t capacity;
    };
    Block* mBlocks = nullptr;
    std::size_t mUsed = 0;
    std::size_t mNextCapacity = 1024;
};

// The output arrays of a contour set: counts for the contours and one
// coordinate array per axis (two or three) for all their vertices. Either
// all are allocated, or none and false.
struct ContourArrays {
    int* counts = nullptr;
    double* axes[3] = {nullptr, nullptr, nullptr};

    bool allocate(std::size_t contours, std::size_t vertices, int nAxes)
    {
        counts = static_cast<int*>(zcdbAlloc(sizeof(int) * contours));
        bool ok = counts != nullptr;
        for (int i = 0; i < nAxes; ++i) {
            axes[i] = static_cast<double*>(zcdbAlloc(sizeof(double) * vertices));
            ok = ok && axes[i];
        }
        if (!ok) {
            zcdbFree(counts);
            counts = nullptr;
            for (double*& a : axes) {
                zcdbFree(a);
                a = nullptr;
            }
        }
        return ok;
    }
};

} // namespace polygon_detail

#endif // TERRAIN_POLYGON_HOSTARRAY_H
