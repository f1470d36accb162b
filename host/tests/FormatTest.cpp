// FormatTest.cpp - the wide-printf formatter: %s is wide, numbers as the C
// library renders them, bounded buffers never overflow.
#include "CString.h"
#include "HostFormat.h"
#include "HostText.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <string>

namespace {

// The three parts of one formatting check. The name goes into the failure message, so a failed row
// can be told from its neighbours in the table.
struct Row {
    const char* name;
    std::wstring got;
    std::wstring want;
};

// Takes the va_list route into the formatter. Arguments reach hostFormatV after the usual C
// promotions and without their types, so the conversions in fmt must match what is passed. The
// result is built before va_end, while the list is still valid.
std::wstring viaVa(const wchar_t* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    std::wstring s = hostFormatV(fmt, ap);
    va_end(ap);
    return s;
}

} // namespace

TEST(HostFormat, ConversionsFollowTheWideRules)
{
    const wchar_t* hangul = L"측점";
    CString cs(L"QUARVELO");
    std::wstring ws = L"wide";
    std::string narrowUtf8 = "abc";
    // The hostFormat calls run while this table is built, before the first comparison. Some
    // results need working out: %hd keeps the low 16 bits, so 70000 - 65536 gives 4464; %hhu keeps
    // 8 bits, so 300 - 256 gives 44; %.0f of 2.5 gives 2 because a tie rounds to the even digit.
    // With typed arguments a mismatch prints (?) and a missing argument prints nothing, where
    // plain C printf would be undefined.
    const Row rows[] = {
        {"wide %s", hostFormat(L"[%s]", hangul), L"[측점]"},
        {"CString for %s", hostFormat(L"%s=%d", cs, 7), L"QUARVELO=7"},
        {"std::wstring for %s", hostFormat(L"%s", ws), L"wide"},
        {"narrow %S and %hs", hostFormat(L"%S/%hs", "ab", narrowUtf8), L"ab/abc"},
        {"%ls and %ws are wide", hostFormat(L"%ls%ws", L"x", L"y"), L"xy"},
        {"null string", hostFormat(L"%s", static_cast<const wchar_t*>(nullptr)), L"(null)"},
        {"width and precision of text", hostFormat(L"[%5s][%-5s][%.2s]", L"ab", L"ab", L"abcdef"),
         L"[   ab][ab   ][ab]"},
        {"star width and precision", hostFormat(L"[%*.*f]", 8, 2, 3.14159), L"[    3.14]"},
        {"negative star width left-justifies", hostFormat(L"[%*d]", -4, 7), L"[7   ]"},
        {"fixed decimals", hostFormat(L"%.3f %.0f %f", 1234.5, 2.5, 1.0), L"1234.500 2 1.000000"},
        {"exponent and general", hostFormat(L"%e %G %g", 12345.678, 0.00001, 100000.0),
         L"1.234568e+04 1E-05 100000"},
        {"flags", hostFormat(L"%+d % d %05d %-4d| %#x %#o", 5, 5, -42, 3, 255, 8),
         L"+5  5 -0042 3   | 0xff 010"},
        {"hex and unsigned of negative int", hostFormat(L"%x %X %u", -1, 255, -1),
         L"ffffffff FF 4294967295"},
        {"64-bit lengths", hostFormat(L"%I64d %lld %I64u", -9000000000LL, 9000000000LL, ULLONG_MAX),
         L"-9000000000 9000000000 18446744073709551615"},
        {"%ld of a 64-bit long keeps its value", hostFormat(L"%ld", 5000000000L), L"5000000000"},
        {"short and char lengths", hostFormat(L"%hd %hhu", 70000, 300), L"4464 44"},
        {"characters", hostFormat(L"%c%c%C", L'가', L'A', 'z'), L"가Az"},
        {"percent and unknown conversion", hostFormat(L"100%% %y %d", 3), L"100% %y 3"},
        {"missing arguments print nothing", hostFormat(L"%d-%s-%d", 1), L"1--"},
        {"type mismatch is marked", hostFormat(L"%d|%s|%f", L"t", 3, 2), L"(?)|(?)|(?)"},
        {"cut-off conversion", hostFormat(L"abc%5"), L"abc%5"},
        {"%n writes nothing", hostFormat(L"a%nb", static_cast<int*>(nullptr)), L"ab"},
        {"pointer", hostFormat(L"%p", reinterpret_cast<void*>(0xABCD)), L"000000000000ABCD"},
        {"C argument list", viaVa(L"%s %d %.2f %S %I64d", L"가", 3, 2.5, "n", 1LL << 40),
         L"가 3 2.50 n 1099511627776"},
        {"null format", hostFormat(nullptr), L""},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.got, r.want) << r.name;
}

TEST(HostFormat, NarrowArgumentsAreAnsiText)
{
    // "측점" in code page 949.
    const char cp949[] = "\xC3\xF8\xC1\xA1";
    // Two bytes make one character here, so four narrow bytes come out as two wide characters.
    EXPECT_EQ(hostFormat(L"%S", cp949), L"측점");
    // A byte that is not text in the code page shows as U+FFFD, not as garbage.
    EXPECT_EQ(hostFormat(L"%S", "a\xFF"), std::wstring(L"a") + wchar_t(0xFFFD));
}

TEST(HostFormat, BoundedBuffersCutAndReport)
{
    wchar_t buf[8];
    // The filler shows that the terminator comes from the call and was not in the buffer already.
    for (wchar_t& c : buf)
        c = L'#';
    EXPECT_EQ(swprintf_s(buf, L"%s", L"abc"), 3);
    EXPECT_STREQ(buf, L"abc");

    // Exactly full: 7 characters and the terminator fit.
    EXPECT_EQ(swprintf_s(buf, L"%d", 1234567), 7);
    EXPECT_STREQ(buf, L"1234567");

    // One too many: cut, terminated, reported.
    wchar_t guard[12];
    // The array is longer than the size passed below, so a write past that size would land on a
    // filler that can be checked.
    for (wchar_t& c : guard)
        c = L'#';
    // The whole text has 4 + 1 + 4 = 9 characters. A size of 8 leaves room for 7 and the
    // terminator at index 7, so index 8 must keep its filler.
    EXPECT_EQ(swprintf_s(guard, 8, L"%s-%s", L"측점번호", L"long"), -1);
    EXPECT_STREQ(guard, L"측점번호-lo");
    EXPECT_EQ(guard[8], L'#') << "nothing written past the given size";

    // With no buffer or no room even for a terminator, the call reports -1 and writes nothing.
    EXPECT_EQ(hostFormatTo(nullptr, 4, L"x"), -1);
    EXPECT_EQ(hostFormatTo(buf, 0, L"x"), -1);

    wchar_t small[10];
    // The count of 3 cuts the text although the buffer could hold all six characters, and the cut
    // is still reported as -1.
    EXPECT_EQ(_snwprintf_s(small, 10, 3, L"%s", L"abcdef"), -1);
    EXPECT_STREQ(small, L"abc");
    // _TRUNCATE sets no count of its own: the buffer's size is the limit, 9 characters and the
    // terminator.
    EXPECT_EQ(_snwprintf_s(small, 10, _TRUNCATE, L"%s", L"abcdefghijkl"), -1);
    EXPECT_STREQ(small, L"abcdefghi");
}

TEST(HostFormat, AbsurdWidthsAreCapped)
{
    // A width typed into a format by mistake must not exhaust memory.
    std::wstring s = hostFormat(L"%999999999d", 1);
    EXPECT_LE(s.size(), 1000001u);
    // The cap shortens the padding and not the number, so the right-justified digit is still last.
    EXPECT_EQ(s.back(), L'1');
}
