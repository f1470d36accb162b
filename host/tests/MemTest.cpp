// MemTest.cpp - the host allocator hands out and takes back blocks of any size.
#include "ZcMem.h"

#include <gtest/gtest.h>

#include <cstring>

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
