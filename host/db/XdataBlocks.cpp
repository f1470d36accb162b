// XdataBlocks.cpp - the blocks of bytes that hold objects' extended data,
// shared between the objects whose data are the same.
//
// Extended data is the bulk of a survey drawing's memory (every point
// carries a group), so it is kept as one byte string per object and turned
// into resbuf chains only when a caller asks.
#include "host_drawing/DbImpl.h"
#include "host_drawing/CellPool.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <functional>
#include <new>

namespace host {

// Shared extended-data blocks.
struct XdataBytes::Block {
    std::size_t hash;
    std::uint32_t holders;
    std::uint32_t size;
    bool inTable;
    char bytes[1]; // size bytes follow
};

namespace {
// The blocks alive, by their bytes: open addressing over one array, with
// tombstones for blocks let go; load (with tombstones) at most 1/2.
class BlockTable {
public:
    XdataBytes::Block* find(std::string_view bytes, std::size_t hash) const
    {
        if (mSlots.empty())
            return nullptr;
        const std::size_t mask = mSlots.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            XdataBytes::Block* b = mSlots[i];
            if (!b)
                return nullptr;
            if (b != tombstone() && b->hash == hash && b->size == bytes.size() &&
                std::memcmp(b->bytes, bytes.data(), bytes.size()) == 0)
                return b;
        }
    }
    void insert(XdataBytes::Block* block)
    {
        if ((mUsed + 1) * 2 > mSlots.size())
            rehash();
        const std::size_t mask = mSlots.size() - 1;
        std::size_t i = block->hash & mask;
        while (mSlots[i] && mSlots[i] != tombstone())
            i = (i + 1) & mask;
        if (!mSlots[i])
            ++mUsed;
        mSlots[i] = block;
        ++mLive;
    }
    void erase(XdataBytes::Block* block)
    {
        const std::size_t mask = mSlots.size() - 1;
        for (std::size_t i = block->hash & mask;; i = (i + 1) & mask)
            if (mSlots[i] == block) {
                mSlots[i] = tombstone();
                --mLive;
                return;
            }
    }

private:
    static XdataBytes::Block* tombstone()
    {
        static XdataBytes::Block mark{};
        return &mark;
    }
    void rehash()
    {
        std::vector<XdataBytes::Block*> old;
        old.swap(mSlots);
        std::size_t size = 64;
        while (size < 4 * (mLive + 1))
            size *= 2;
        mSlots.assign(size, nullptr);
        mUsed = mLive = 0;
        for (XdataBytes::Block* b : old)
            if (b && b != tombstone())
                insert(b);
    }
    std::vector<XdataBytes::Block*> mSlots;
    std::size_t mUsed = 0; // live blocks and tombstones
    std::size_t mLive = 0;
};

// One table for the process, as the host is single-threaded; never
// destroyed, so that a database outliving the others at exit still finds
// it.
BlockTable& blockTable()
{
    static BlockTable* table = new BlockTable;
    return *table;
}
} // namespace

// ---------------------------------------------------------------------------
// Records kept one per object (extended data and their holders) come from
// pools of their size. Under the address sanitizer each has an allocation
// of its own again, so that a use after its object is gone is caught.
#if defined(__SANITIZE_ADDRESS__)
#define HOST_POOLED_RECORDS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HOST_POOLED_RECORDS 0
#endif
#endif
#ifndef HOST_POOLED_RECORDS
#define HOST_POOLED_RECORDS 1
#endif

namespace {
// Blocks of extended data up to 256 bytes with their header (a survey
// point's tag takes about a hundred) by size classes of 32 bytes, no more
// room than the C allocator takes for them; larger ones from it.
class BlockPools {
public:
    static constexpr std::size_t kClass = 32, kLargest = 256;
    void* take(std::size_t bytes) { return poolFor(bytes).take(); }
    void give(void* p, std::size_t bytes) noexcept { poolFor(bytes).give(p); }
    void giveBackFreeChunks() noexcept
    {
        for (CellPool& pool : mPools)
            pool.giveBackFreeChunks();
    }

private:
    static constexpr std::size_t kAlign = alignof(XdataBytes::Block);
    CellPool& poolFor(std::size_t bytes) { return mPools[(bytes - 1) / kClass]; }
    CellPool mPools[kLargest / kClass] = {
        CellPool(32, kAlign),  CellPool(64, kAlign),  CellPool(96, kAlign),  CellPool(128, kAlign),
        CellPool(160, kAlign), CellPool(192, kAlign), CellPool(224, kAlign), CellPool(256, kAlign)};
};

// One set for the process, never destroyed, as the table of blocks.
BlockPools& blockPools()
{
    static auto* pools = new BlockPools;
    return *pools;
}

constexpr bool pooledBlock(std::size_t bytes)
{
    return HOST_POOLED_RECORDS && bytes <= BlockPools::kLargest;
}

// A block with room for size bytes, its header set for one holder.
XdataBytes::Block* newBlock(std::size_t size)
{
    const std::size_t bytes = offsetof(XdataBytes::Block, bytes) + size;
    void* memory = pooledBlock(bytes) ? blockPools().take(bytes) : std::malloc(bytes);
    if (!memory)
        throw std::bad_alloc();
    auto* block = static_cast<XdataBytes::Block*>(memory);
    block->hash = 0;
    block->holders = 1;
    block->size = std::uint32_t(size);
    block->inTable = false;
    return block;
}

void freeBlock(XdataBytes::Block* block) noexcept
{
    const std::size_t bytes = offsetof(XdataBytes::Block, bytes) + block->size;
    if (pooledBlock(bytes))
        blockPools().give(block, bytes);
    else
        std::free(block);
}
} // namespace

XdataBytes::XdataBytes(std::string_view bytes, Sharing sharing)
{
    if (bytes.empty())
        return;
    const bool shared = sharing == Sharing::kShared;
    const std::size_t hash = shared ? std::hash<std::string_view>()(bytes) : 0;
    BlockTable& table = blockTable();
    if (Block* found = shared ? table.find(bytes, hash) : nullptr) {
        mBlock = found;
        hold();
        return;
    }
    Block* block = newBlock(bytes.size());
    block->hash = hash;
    block->inTable = shared;
    std::memcpy(block->bytes, bytes.data(), bytes.size());
    try {
        if (shared)
            table.insert(block);
    } catch (...) {
        freeBlock(block);
        throw;
    }
    mBlock = block;
}

namespace {
// One pool for the process, never destroyed, as the table of blocks: an
// object may outlive every other static at exit.
CellPool& objectDataPool()
{
    static auto* pool = new CellPool(sizeof(ObjectData), alignof(ObjectData));
    return *pool;
}
} // namespace

void giveBackFreeRecordChunks() noexcept
{
    if (!HOST_POOLED_RECORDS)
        return;
    objectDataPool().giveBackFreeChunks();
    blockPools().giveBackFreeChunks();
}

void* ObjectData::operator new(std::size_t size)
{
    if (!HOST_POOLED_RECORDS || size != sizeof(ObjectData))
        return ::operator new(size);
    return objectDataPool().take();
}

void ObjectData::operator delete(void* p, std::size_t size) noexcept
{
    if (!p)
        return;
    if (!HOST_POOLED_RECORDS || size != sizeof(ObjectData))
        ::operator delete(p);
    else
        objectDataPool().give(p);
}

char* XdataBytes::allocate(std::size_t size)
{
    drop();
    mBlock = newBlock(size);
    return mBlock->bytes;
}

void XdataBytes::publish(Sharing sharing)
{
    if (!mBlock || sharing != Sharing::kShared)
        return;
    const std::string_view bytes(mBlock->bytes, mBlock->size);
    const std::size_t hash = std::hash<std::string_view>()(bytes);
    BlockTable& table = blockTable();
    if (Block* found = table.find(bytes, hash)) {
        freeBlock(mBlock);
        mBlock = found;
        hold();
        return;
    }
    mBlock->hash = hash;
    table.insert(mBlock);
    mBlock->inTable = true;
}

std::string_view XdataBytes::view() const
{
    return mBlock ? std::string_view(mBlock->bytes, mBlock->size) : std::string_view();
}

void XdataBytes::hold()
{
    if (mBlock)
        ++mBlock->holders;
}

void XdataBytes::drop()
{
    if (mBlock && --mBlock->holders == 0) {
        if (mBlock->inTable)
            blockTable().erase(mBlock);
        freeBlock(mBlock);
    }
    mBlock = nullptr;
}

} // namespace host
