// SpareBlock.cpp - the megabyte blocks that the reads of point files take in
// turn (see SpareBlock.h).
#include "SpareBlock.h"

#include <new>
#include <vector>

namespace site {

namespace {

// The blocks given back on this thread: as many as one read holds at once.
constexpr std::size_t kSpareBlocksKept = 2;
thread_local std::vector<std::unique_ptr<char[]>> tSpareBlocks;

} // namespace

std::unique_ptr<char[]> takeSpareBlock()
{
    if (tSpareBlocks.empty())
        return std::unique_ptr<char[]>(new (std::nothrow) char[kSpareBlockBytes]);
    std::unique_ptr<char[]> block = std::move(tSpareBlocks.back());
    tSpareBlocks.pop_back();
    return block;
}

void giveSpareBlock(std::unique_ptr<char[]> block)
{
    if (!block || tSpareBlocks.size() >= kSpareBlocksKept)
        return;
    // The vector's room is made once; should memory for it run out, the
    // block is freed as it would have been.
    try {
        tSpareBlocks.reserve(kSpareBlocksKept);
        tSpareBlocks.push_back(std::move(block));
    } catch (const std::bad_alloc&) {
    }
}

} // namespace site
