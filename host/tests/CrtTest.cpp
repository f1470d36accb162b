// CrtTest.cpp - the C-library string helpers never write past a buffer and
// read numbers as the C library does.
#include "HostCrt.h"

#include <gtest/gtest.h>

// Compares the bounded wide-string copies, the number readers and the case-blind comparisons with
// fixed expected results. The copy test works on one five-element buffer throughout, so its calls
// depend on their order: an append starts from what the call before left.
TEST(HostCrt, CopiesAreCutToTheBuffer)
{
    wchar_t code[5];
    EXPECT_EQ(wcscpy_s(code, L"ROAD"), 0);
    EXPECT_STREQ(code, L"ROAD");
    EXPECT_EQ(wcscpy_s(code, L"ROADS+CURB"), STRUNCATE);
    EXPECT_STREQ(code, L"ROAD");
    EXPECT_EQ(wcsncpy_s(code, L"측점번호", 2), 0) << "a count that fits is no cut";
    EXPECT_STREQ(code, L"측점");
    EXPECT_EQ(wcscat_s(code, L"AB"), 0);
    // Four characters and the terminator already fill the buffer, so the text stays as it was and
    // the return code alone reports the cut.
    EXPECT_EQ(wcscat_s(code, L"C"), STRUNCATE);
    EXPECT_STREQ(code, L"측점AB");
    EXPECT_EQ(wcscpy_s(code, 5, nullptr), EINVAL);
    EXPECT_STREQ(code, L"");
    EXPECT_EQ(wcscpy_s(nullptr, 5, L"x"), EINVAL);
}

TEST(HostCrt, NumbersAndComparisons)
{
    // Both readers get the same text and may stop at different places: "1e3" is 1 as an integer
    // but 1000 as a double.
    struct Row {
        const wchar_t* text;
        int asInt;
        double asDouble;
    } rows[] = {
        {L"  42abc", 42, 42.0},
        {L"-7.5", -7, -7.5},
        {L"abc", 0, 0.0},
        {L"", 0, 0.0},
        {L"99999999999", 2147483647, 99999999999.0},
        {L"1e3", 1, 1000.0},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(_wtoi(r.text), r.asInt) << r.asInt;
        EXPECT_DOUBLE_EQ(_wtof(r.text), r.asDouble);
    }
    EXPECT_EQ(_wtoi64(L"9000000000"), 9000000000LL);
    EXPECT_EQ(_wcsicmp(L"aclt", L"ACLT"), 0);
    EXPECT_LT(_wcsicmp(L"abc", L"ABD"), 0);
    EXPECT_EQ(_wcsnicmp(L"End of data", L"END", 3), 0);
    EXPECT_NE(_wcsicmp(L"측점", L"측정"), 0);
}
