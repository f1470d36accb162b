// MemTest.cpp - the host allocator hands out and takes back blocks of any
// size; the memory ceiling the host is held to; the blocks it keeps apart
// from the heap.
#include "HostMemory.h"
#include "MemoryLimit.h"
#include "ZcMem.h"
#include "host_base/PageBlocks.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <string>
#include <vector>

namespace {
// A line "<key> <n> kB" of /proc/self/status, in bytes.
std::size_t statusBytesOf(const std::string& key)
{
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, key.size(), key) == 0)
            return std::size_t(std::strtoull(line.c_str() + key.size(), nullptr, 10)) * 1024;
    return 0;
}
} // namespace

TEST(HostAllocator, ZeroSizeGivesAFreeableBlock)
{
    void* p = zcdbAlloc(0);
    ASSERT_NE(p, nullptr);
    zcdbFree(p);
    zcdbFree(nullptr);
}

TEST(HostAllocator, ReallocKeepsContents)
{
    auto* p = static_cast<char*>(zcdbAlloc(4));
    ASSERT_NE(p, nullptr);
    std::memcpy(p, "abc", 4);
    p = static_cast<char*>(zcdbRealloc(p, 1 << 20));
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p, "abc");
    zcdbFree(p);
}

// The ceiling as the setting writes it; anything else is the default, four
// fifths of the machine's memory, and a problem to tell.
TEST(HostMemoryCeiling, TheSettingSaysTheCeiling)
{
    const char* before = std::getenv("TUVEL_MEMORY_LIMIT");
    const std::string kept = before ? before : "";
    unsetenv("TUVEL_MEMORY_LIMIT");
    const std::size_t byDefault = hostMemoryCeiling();
    const std::size_t machine =
        std::size_t(sysconf(_SC_PHYS_PAGES)) * std::size_t(sysconf(_SC_PAGESIZE));
    EXPECT_GT(byDefault, 0u);
    EXPECT_LE(byDefault, machine / 5 * 4);
    const struct {
        const char* setting;
        std::size_t ceiling;
    } cases[] = {
        {"1048576", 1048576},
        {"512K", std::size_t(512) << 10},
        {"300M", std::size_t(300) << 20},
        {"2G", std::size_t(2) << 30},
        {"2g", std::size_t(2) << 30},
        {"off", 0},
        {"lots", byDefault},
        {"12X", byDefault},
        {"0", byDefault},
        {"-5M", byDefault},
        {"99999999999999999999G", byDefault},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        setenv("TUVEL_MEMORY_LIMIT", c.setting, 1);
        EXPECT_EQ(hostMemoryCeiling(), c.ceiling);
        // A value taken for the default is one to tell the user of.
        const std::string problem = hostMemorySettingProblem();
        EXPECT_EQ(problem.empty(), c.ceiling != byDefault) << problem;
        EXPECT_EQ(problem.find(std::string("\"") + c.setting + "\" is no memory size") ==
                      std::string::npos,
                  c.ceiling != byDefault);
    }
    if (before)
        setenv("TUVEL_MEMORY_LIMIT", kept.c_str(), 1);
    else
        unsetenv("TUVEL_MEMORY_LIMIT");
}

// Held to a ceiling, the process is refused what would take it past, and
// the room it is told shrinks as it takes memory. (A sanitizer's shadow
// memory alone is beyond any ceiling: its builds are not held.)
TEST(HostMemoryCeiling, AProcessHeldToItIsRefusedWhatGoesPast)
{
    if (testsupport::kSanitizedBuild)
        GTEST_SKIP() << "a sanitizer's build is not held to the ceiling";
    std::string told;
    const std::string report = testsupport::inChildUnderMemoryLimit(
        std::size_t(1) << 40,
        [&told] {
            hostSetMemoryCeiling(statusBytesOf("VmData:") + (std::size_t(64) << 20));
            if (!hostHoldToMemoryCeiling()) {
                told = "not held";
                return;
            }
            const std::size_t room = hostMemoryRoom();
            const std::size_t taken = std::size_t(16) << 20;
            void* small = std::malloc(taken);
            if (small)
                std::memset(small, 1, taken);
            const std::size_t after = hostMemoryRoom();
            void* large = std::malloc(std::size_t(256) << 20);
            told = "room within the ceiling " + std::to_string(room <= (std::size_t(64) << 20)) +
                   ", shrinks " + std::to_string(after + taken / 2 < room) + ", 16 MB given " +
                   std::to_string(small != nullptr) + ", 256 MB given " +
                   std::to_string(large != nullptr);
            std::free(small);
            std::free(large);
        },
        [&told] { return told; });
    EXPECT_EQ(report, "room within the ceiling 1, shrinks 1, 16 MB given 1, 256 MB given 0");
}

// Blocks the host keeps apart from the heap come from the system's pages,
// zeroed; at the ceiling, where the system gives none, from the memory the
// heap holds free, zeroed and aligned all the same; with neither, the
// allocation is refused. Each goes back as it came.
TEST(HostPageBlocks, FromPagesOrFromTheHeapsFreeMemory)
{
    if (testsupport::kSanitizedBuild)
        GTEST_SKIP() << "a sanitizer's build is not held to the ceiling";
    constexpr std::size_t kBlock = std::size_t(64) << 10;
    auto zeroed = [](const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i)
            if (b[i] != 0)
                return false;
        return true;
    };
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    void* fromPages = hostmem::allocPageBlock(kBlock);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(fromPages) % page, 0u);
    EXPECT_TRUE(zeroed(fromPages, kBlock));
    hostmem::freePageBlock(fromPages, kBlock);

    std::string told;
    const std::string report = testsupport::inChildUnderMemoryLimit(
        std::size_t(1) << 40,
        [&] {
            // Free memory in the heap: small blocks given back below one
            // that stays, so that they are not returned to the system.
            std::vector<void*> small;
            for (int i = 0; i < 4096; ++i)
                small.push_back(std::malloc(1000));
            void* fence = std::malloc(64);
            for (void* p : small)
                std::free(p);
            hostSetMemoryCeiling(statusBytesOf("VmData:"));
            if (!hostHoldToMemoryCeiling()) {
                told = "not held";
                return;
            }
            std::string fromHeap = "none";
            try {
                auto* p = static_cast<unsigned char*>(hostmem::allocPageBlock(kBlock));
                fromHeap =
                    std::string(reinterpret_cast<std::uintptr_t>(p) % page != 0 ? "off a page"
                                                                                : "on a page") +
                    (reinterpret_cast<std::uintptr_t>(p) % hostmem::kPageBlockAlign == 0
                         ? ", aligned"
                         : ", unaligned") +
                    (zeroed(p, kBlock) ? ", zeroed" : ", not zeroed");
                std::memset(p, 0xA5, kBlock);
                hostmem::freePageBlock(p, kBlock);
            } catch (const std::bad_alloc&) {
                fromHeap = "refused";
            }
            std::string tooLarge = "given";
            try {
                hostmem::freePageBlock(hostmem::allocPageBlock(std::size_t(64) << 20),
                                       std::size_t(64) << 20);
            } catch (const std::bad_alloc&) {
                tooLarge = "refused";
            }
            told = "64 KB: " + fromHeap + "; 64 MB: " + tooLarge;
            std::free(fence);
        },
        [&told] { return told; });
    EXPECT_EQ(report, "64 KB: off a page, aligned, zeroed; 64 MB: refused");
}
