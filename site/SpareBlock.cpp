// SpareBlock.cpp - the megabyte blocks that the reads of point files take in
// turn (see SpareBlock.h).
#include "SpareBlock.h"

#include <mutex>
#include <new>
#include <vector>

namespace site {

namespace {

// The blocks given back: as many as one read holds at once. One store for
// the process, not one a thread: the library comes in with a plug-in loaded
// at run time, whose dynamic thread storage a sanitizer build's leak check
// misreads when its block happens to lie 16 bytes into a page.
constexpr std::size_t kSpareBlocksKept = 2;
std::mutex gSpareMutex;
std::vector<std::unique_ptr<char[]>> gSpareBlocks;

} // namespace

std::unique_ptr<char[]> takeSpareBlock()
{
    {
        const std::lock_guard<std::mutex> hold(gSpareMutex);
        if (!gSpareBlocks.empty()) {
            std::unique_ptr<char[]> block = std::move(gSpareBlocks.back());
            gSpareBlocks.pop_back();
            return block;
        }
    }
    return std::unique_ptr<char[]>(new (std::nothrow) char[kSpareBlockBytes]);
}

void giveSpareBlock(std::unique_ptr<char[]> block)
{
    const std::lock_guard<std::mutex> hold(gSpareMutex);
    if (!block || gSpareBlocks.size() >= kSpareBlocksKept)
        return;
    // The vector's room is made once; should memory for it run out, the
    // block is freed as it would have been.
    try {
        gSpareBlocks.reserve(kSpareBlocksKept);
        gSpareBlocks.push_back(std::move(block));
    } catch (const std::bad_alloc&) {
    }
}

} // namespace site
