// ClockTest.cpp - the clock can be replaced, and the 32-bit tick count wraps
// as on Windows.
#include "HostClock.h"

#include <gtest/gtest.h>

TEST(HostClock, ReplaceableLocalTimeAndTicks)
{
    SYSTEMTIME fixed{2024, 3, 5, 8, 14, 7, 9, 45};
    ULONGLONG ticks = 0x100000000ULL + 5; // past the 32-bit wrap
    hostSetClock({[&] { return fixed; }, [&] { return ticks; }});
    SYSTEMTIME t{};
    GetLocalTime(&t);
    EXPECT_EQ(t.wYear, 2024);
    EXPECT_EQ(t.wDay, 8);
    EXPECT_EQ(t.wMilliseconds, 45);
    EXPECT_EQ(GetTickCount(), 5u);
    EXPECT_EQ(GetTickCount64(), 0x100000005ULL);
    // An elapsed time across the wrap, taken as a DWORD difference.
    DWORD before = static_cast<DWORD>(0xFFFFFFF0u);
    EXPECT_EQ(static_cast<DWORD>(GetTickCount() - before), 21u);

    hostSetClock({});
    GetLocalTime(&t);
    EXPECT_GE(t.wYear, 2024);
    EXPECT_GE(t.wMonth, 1);
    EXPECT_LE(t.wMonth, 12);
    EXPECT_LE(t.wMilliseconds, 999);
    ULONGLONG a = GetTickCount64();
    EXPECT_GE(GetTickCount64(), a);
}
