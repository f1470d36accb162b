// CellPoolTest.cpp - the pool of fixed-size records hands out distinct,
// aligned cells that hold what is written into them, reuses the cells given
// back before it takes new memory, serves a million records from a few
// dozen chunks, and gives back the chunks none of whose cells is taken.
#include "host_drawing/CellPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

struct PoolCase {
    std::string name;
    std::size_t cells;   // taken at first
    std::size_t stride;  // every stride-th of them given back...
    std::size_t retaken; // ...and this many taken again
};

void PrintTo(const PoolCase& c, std::ostream* os)
{
    *os << c.name;
}

class CellPoolTest : public testing::TestWithParam<PoolCase> {};

// Each cell filled with a pattern of its own number, so that cells that
// overlapped, or a list of free cells written into a cell in use, would show.
template <std::size_t Size> void fill(void* p, std::size_t n)
{
    std::memset(p, int(n % 251), Size);
}
template <std::size_t Size> bool holds(const void* p, std::size_t n)
{
    const auto* b = static_cast<const unsigned char*>(p);
    return std::all_of(b, b + Size, [&](unsigned char c) { return c == n % 251; });
}

constexpr std::size_t kSize = 24, kAlign = 8;

// n cells taken, each filled with its number's pattern; every one aligned.
std::vector<void*> takeFilled(host::CellPool& pool, std::size_t n)
{
    std::vector<void*> cells;
    for (std::size_t i = 0; i < n; ++i) {
        void* p = pool.take();
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % kAlign, 0u);
        fill<kSize>(p, i);
        cells.push_back(p);
    }
    return cells;
}

TEST_P(CellPoolTest, CellsAreDistinctAlignedAndReusedFirst)
{
    const PoolCase& c = GetParam();
    host::CellPool pool(kSize, kAlign);
    const std::vector<void*> cells = takeFilled(pool, c.cells);
    EXPECT_EQ(std::set<void*>(cells.begin(), cells.end()).size(), c.cells);
    EXPECT_EQ(pool.taken(), c.cells);

    std::set<void*> given;
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < c.cells; ++i) {
        if (c.stride && i % c.stride == 0) {
            pool.give(cells[i]);
            given.insert(cells[i]);
        } else {
            kept.push_back(i);
        }
    }
    const std::size_t chunks = pool.chunks();
    for (std::size_t k = 0; k < c.retaken; ++k) {
        void* p = pool.take();
        if (k < given.size()) {
            EXPECT_EQ(given.count(p), 1u) << "a given-back cell is reused before new memory";
        } else {
            EXPECT_EQ(given.count(p) + std::count(cells.begin(), cells.end(), p), 0u);
        }
        fill<kSize>(p, 7);
    }
    if (c.retaken <= given.size()) {
        EXPECT_EQ(pool.chunks(), chunks);
    }
    for (std::size_t i : kept)
        ASSERT_TRUE(holds<kSize>(cells[i], i)) << "cell " << i << " was overwritten";
    EXPECT_EQ(pool.taken(), c.cells - given.size() + c.retaken);
}

INSTANTIATE_TEST_SUITE_P(
    Pools, CellPoolTest,
    testing::Values(PoolCase{"OneCell", 1, 0, 0}, PoolCase{"OneCellGivenBackAndRetaken", 1, 1, 1},
                    PoolCase{"WithinTheFirstChunk", 50, 0, 0}, PoolCase{"AcrossChunks", 5000, 0, 0},
                    PoolCase{"EveryThirdGivenBackAndAsManyRetaken", 5000, 3, 1667},
                    PoolCase{"AllGivenBackAndRetaken", 3000, 1, 3000},
                    PoolCase{"MoreRetakenThanGivenBack", 1000, 10, 400}),
    [](const auto& param) { return param.param.name; });

// Which cells stay taken when the free chunks are given back: a chunk that
// holds one of them stays whole, with its free cells, and the cells taken
// afterwards are new or free ones, never a kept one.
struct GiveBackCase {
    std::string name;
    std::size_t cells;
    std::size_t keepEvery;   // every keepEvery-th cell stays taken (0: none)
    std::size_t chunksAfter; // the pool's chunks once the free ones went
};

void PrintTo(const GiveBackCase& c, std::ostream* os)
{
    *os << c.name;
}

class CellPoolGiveBackTest : public testing::TestWithParam<GiveBackCase> {};

TEST_P(CellPoolGiveBackTest, OnlyChunksWithoutATakenCellGoBack)
{
    const GiveBackCase& c = GetParam();
    host::CellPool pool(kSize, kAlign);
    const std::vector<void*> cells = takeFilled(pool, c.cells);
    const std::size_t chunks = pool.chunks();
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < c.cells; ++i) {
        if (c.keepEvery && i % c.keepEvery == 0)
            kept.push_back(i);
        else
            pool.give(cells[i]);
    }
    pool.giveBackFreeChunks();
    EXPECT_EQ(pool.chunks(), c.chunksAfter == std::size_t(-1) ? chunks : c.chunksAfter);
    EXPECT_EQ(pool.taken(), kept.size());
    for (std::size_t i : kept)
        ASSERT_TRUE(holds<kSize>(cells[i], i)) << "cell " << i << " was overwritten";

    std::set<void*> keptCells;
    for (std::size_t i : kept)
        keptCells.insert(cells[i]);
    std::set<void*> again;
    for (std::size_t i = 0; i < c.cells; ++i) {
        void* p = pool.take();
        EXPECT_EQ(keptCells.count(p), 0u) << "a kept cell was handed out again";
        fill<kSize>(p, 7);
        again.insert(p);
    }
    EXPECT_EQ(again.size(), c.cells);
    for (std::size_t i : kept)
        ASSERT_TRUE(holds<kSize>(cells[i], i)) << "cell " << i << " was overwritten";
}

INSTANTIATE_TEST_SUITE_P(Pools, CellPoolGiveBackTest,
                         testing::Values(GiveBackCase{"AllFree", 5000, 0, 0},
                                         GiveBackCase{"TheFirstCellKept", 5000, 5000, 1},
                                         GiveBackCase{"EveryChunkKeepsACell", 5000, 50,
                                                      std::size_t(-1)},
                                         GiveBackCase{"NoneFree", 300, 1, std::size_t(-1)},
                                         GiveBackCase{"Empty", 0, 0, 0}),
                         [](const auto& param) { return param.param.name; });

TEST(CellPool, AMillionCellsComeFromFewChunks)
{
    host::CellPool pool(16, 8);
    for (int i = 0; i < 1000000; ++i)
        pool.take();
    EXPECT_EQ(pool.taken(), 1000000u);
    EXPECT_LT(pool.chunks(), 80u);
}

} // namespace
