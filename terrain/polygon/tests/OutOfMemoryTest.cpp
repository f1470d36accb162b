// OutOfMemoryTest.cpp - running out of host memory at every allocation of an
// intersection: the caller is told (kPolygonOutOfMemory), nothing is
// written to its outputs and nothing leaks. This program replaces the host
// allocator with one that can be told to fail, so it is a program of its own.
#include <gtest/gtest.h>

#include <cstdlib>

#include "PolygonFunctions.h"
#include "PolygonTestSupport.h"
#include "ZcMem.h"

using namespace polytest;

namespace {
long gAllocationsLeft = -1; // -1: never fail
}

void* zcdbAlloc(std::size_t size)
{
    if (gAllocationsLeft == 0)
        return nullptr;
    if (gAllocationsLeft > 0)
        --gAllocationsLeft;
    return std::malloc(size == 0 ? 1 : size);
}

void* zcdbRealloc(void* p, std::size_t size)
{
    if (gAllocationsLeft == 0)
        return nullptr;
    if (gAllocationsLeft > 0)
        --gAllocationsLeft;
    return std::realloc(p, size == 0 ? 1 : size);
}

void zcdbFree(void* p)
{
    std::free(p);
}

namespace {

const Ring kCell = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
const Ring kConcave = {{-5, 15}, {35, 15}, {35, 25}, {20, 25},
                       {20, 18}, {10, 18}, {10, 25}, {-5, 25}};

// Fails the n-th allocation for n = 0, 1, 2, ... until a run completes.
template <typename Run> void failEveryAllocation(Run run)
{
    for (long n = 0;; ++n) {
        gAllocationsLeft = n;
        bool completed = run();
        gAllocationsLeft = -1;
        if (completed)
            return;
        ASSERT_LT(n, 10000) << "the run never completes";
    }
}

TEST(OutOfMemory, ClipperIntersectionSaysSo)
{
    Ring a = {{0, 0}, {30, 0}, {30, 20}, {20, 20}, {20, 10}, {10, 10}, {10, 20}, {0, 20}};
    int failures = 0;
    failEveryAllocation([&] {
        bool found = true;
        int count = -3;
        int* counts = nullptr;
        double* xs = nullptr;
        double* ys = nullptr;
        double area = PolyPolyInterArea2(to3d(a), to3d(kConcave), found, count, counts, xs, ys);
        if (area == kPolygonOutOfMemory) {
            ++failures;
            EXPECT_FALSE(found);
            EXPECT_EQ(count, -3);
            EXPECT_EQ(counts, nullptr);
            EXPECT_EQ(xs, nullptr);
            EXPECT_EQ(ys, nullptr);
            return false;
        }
        EXPECT_DOUBLE_EQ(area, 100.0);
        EXPECT_TRUE(found);
        EXPECT_EQ(count, 2);
        zcdbFree(counts);
        zcdbFree(xs);
        zcdbFree(ys);
        return true;
    });
    EXPECT_GT(failures, 5) << "every working allocation was made to fail once";
}

TEST(OutOfMemory, GridMethodsSaySo)
{
    failEveryAllocation([&] {
        bool crossed = false;
        double area = PolyPolyInterArea(to2d(kCell), to2d(shifted(kCell, 5, 5)), crossed);
        if (area == kPolygonOutOfMemory)
            return false;
        EXPECT_DOUBLE_EQ(area, 25.0);
        return true;
    });
    failEveryAllocation([&] {
        ContourOutputs out;
        double area = PolyPolyInterArea(to3d(kCell), to3d(shifted(kCell, 5, 5)), out.crossed,
                                        out.count, out.counts, out.xs, out.ys, out.zs);
        if (area == kPolygonOutOfMemory) {
            EXPECT_TRUE(out.arraysUnwritten());
            return false;
        }
        EXPECT_DOUBLE_EQ(area, 25.0);
        EXPECT_EQ(out.count, 1);
        return true;
    });
}

// Out of memory is not "no overlap": the curves' intersection says so with
// its own code and writes neither the area nor the arrays.
TEST(OutOfMemory, CurveIntersectionSaysSo)
{
    auto a = polyline(flat(kCell));
    auto b = polyline(flat(shifted(kCell, 5, 5)));
    int failures = 0;
    failEveryAllocation([&] {
        ContourOutputs out;
        double area = -7.0;
        int result = PolyPolyIntersection(a.get(), b.get(), area, out.crossed, out.count,
                                          out.counts, out.xs, out.ys, out.zs);
        if (result == kPolygonIntersectionOutOfMemory) {
            ++failures;
            EXPECT_EQ(area, -7.0);
            EXPECT_TRUE(out.arraysUnwritten());
            return false;
        }
        EXPECT_EQ(result, kPolygonsOverlap);
        EXPECT_DOUBLE_EQ(area, 25.0);
        EXPECT_EQ(out.count, 1);
        return true;
    });
    EXPECT_GT(failures, 0);
}

} // namespace
