// CStringTest.cpp - the string class keeps the framework's forgiving rules:
// clamped indexes, -1 for "not found", ordinal comparisons.
#include "CString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <unordered_set>

// Each test feeds literals to the string class and checks both the resulting text and any returned
// number. Tests share no state, but inside one the steps often build on each other: an edit leaves
// the string that the next edit starts from, so inserting or reordering a step changes the
// expected values after it.
TEST(CString, SubstringsClampOutOfRangeArguments)
{
    // Eight characters. A negative start becomes 0 without shortening the count, so Mid(-3, 3)
    // gives "STA", while a negative count gives an empty string.
    const CString s(L"STA.1+20");
    struct Row {
        const char* name;
        CString got;
        const wchar_t* want;
    } rows[] = {
        {"Left", s.Left(3), L"STA"},
        {"Left past end", s.Left(100), L"STA.1+20"},
        {"Left negative", s.Left(-1), L""},
        {"Right", s.Right(2), L"20"},
        {"Right past end", s.Right(50), L"STA.1+20"},
        {"Mid from", s.Mid(4), L"1+20"},
        {"Mid from past end", s.Mid(40), L""},
        {"Mid negative first", s.Mid(-3, 3), L"STA"},
        {"Mid count past end", s.Mid(5, 99), L"+20"},
        {"Mid negative count", s.Mid(2, -1), L""},
        {"SpanIncluding", CString(L"12.5m").SpanIncluding(L"0123456789."), L"12.5"},
        {"SpanExcluding", CString(L"NAME=A1").SpanExcluding(L"="), L"NAME"},
    };
    for (const Row& r : rows)
        EXPECT_STREQ(r.got, r.want) << r.name;
}

TEST(CString, SearchesReturnMinusOneWhenAbsent)
{
    const CString s(L"a\\b\\측점.nez");
    EXPECT_EQ(s.Find(L'\\'), 1);
    // The search includes the start index, and the result is still counted from the front of the
    // string: 3, not 1.
    EXPECT_EQ(s.Find(L'\\', 2), 3);
    EXPECT_EQ(s.Find(L'x'), -1);
    EXPECT_EQ(s.Find(L"측점"), 4);
    EXPECT_EQ(s.Find(L"nez", 100), -1);
    // Empty text is found at once at 0, while an empty set in FindOneOf matches no character and
    // gives -1.
    EXPECT_EQ(s.Find(L""), 0);
    EXPECT_EQ(s.ReverseFind(L'\\'), 3);
    EXPECT_EQ(s.ReverseFind(L'/'), -1);
    // The earliest position in the string wins, not the order of the set: the backslash at 1 comes
    // before the dot at 6.
    EXPECT_EQ(s.FindOneOf(L".\\"), 1);
    EXPECT_EQ(s.FindOneOf(L""), -1);
    EXPECT_EQ(CString().Find(L'a'), -1);
}

TEST(CString, EditingMethods)
{
    CString s(L"  \t측점 A1 \r\n");
    s.Trim();
    EXPECT_STREQ(s, L"측점 A1");
    CString t(L"xx12xx");
    t.Trim(L'x');
    EXPECT_STREQ(t, L"12");
    CString u(L"--12;;");
    u.TrimLeft(L"-").TrimRight(L";");
    EXPECT_STREQ(u, L"12");

    CString v(L"Abc가z");
    v.MakeUpper();
    EXPECT_STREQ(v, L"ABC가Z");
    v.MakeLower();
    EXPECT_STREQ(v, L"abc가z");
    v.MakeReverse();
    EXPECT_STREQ(v, L"z가cba");

    CString r(L"C:\\CAD\\x\\");
    EXPECT_EQ(r.Replace(L'\\', L'/'), 3);
    EXPECT_STREQ(r, L"C:/CAD/x/");
    CString w(L"aXXbXXc");
    EXPECT_EQ(w.Replace(L"XX", L"-"), 2);
    EXPECT_STREQ(w, L"a-b-c");
    EXPECT_EQ(w.Replace(L"", L"q"), 0);
    // A null replacement deletes each match and still counts it.
    EXPECT_EQ(w.Replace(L"-", nullptr), 2);
    EXPECT_STREQ(w, L"abc");
    EXPECT_EQ(w.Remove(L'b'), 1);
    EXPECT_EQ(w.Insert(1, L"BB"), 4);
    EXPECT_STREQ(w, L"aBBc");
    // Insert and Delete return the new length. Index 99 is clamped to the end, so "aBBc" becomes
    // "aBBc!", 5 long.
    EXPECT_EQ(w.Insert(99, L'!'), 5);
    EXPECT_EQ(w.Delete(1, 2), 3);
    EXPECT_STREQ(w, L"ac!");
    EXPECT_EQ(w.Delete(2, 100), 2);
    // The start is clamped to 0 and the count stays 1, so "ac" loses its "a".
    EXPECT_EQ(w.Delete(-5, 1), 1);
    EXPECT_STREQ(w, L"c");
}

TEST(CString, ComparisonsAreOrdinal)
{
    EXPECT_EQ(CString(L"abc").Compare(L"abd"), -1);
    EXPECT_EQ(CString(L"abc").Compare(nullptr), 1);
    EXPECT_EQ(CString(L"QUARVELO").CompareNoCase(L"quarvelo"), 0);
    // Case is folded before comparing; by raw code "a" (97) would sort after "B" (66).
    EXPECT_EQ(CString(L"a").CompareNoCase(L"B"), -1);
    EXPECT_NE(CString(L"측점").CompareNoCase(L"측정"), 0);
    EXPECT_TRUE(CString(L"x") == L"x");
    EXPECT_TRUE(L"x" == CString(L"x"));
    EXPECT_TRUE(CString(L"a") < CString(L"b"));
    EXPECT_TRUE(CString(L"b") > L"a");

    // Usable as a key of the ordered and hashed containers.
    std::map<CString, int> byHandle{{L"1A", 1}, {L"1B", 2}};
    EXPECT_EQ(byHandle.at(L"1B"), 2);
    std::unordered_set<CString> set{L"1A", L"1A", L"2F"};
    EXPECT_EQ(set.size(), 2u);
}

TEST(CString, TokenizeWalksTokensAndEnds)
{
    CString s(L",,A1,,B2 C3,");
    int pos = 0;
    std::vector<std::wstring> got;
    // The end shows only in pos, so it is tested after each call and before the token is used.
    for (CString tok = s.Tokenize(L", ", pos); pos != -1; tok = s.Tokenize(L", ", pos))
        got.push_back(tok.str());
    EXPECT_EQ(got, (std::vector<std::wstring>{L"A1", L"B2", L"C3"}));

    pos = 2;
    EXPECT_STREQ(s.Tokenize(nullptr, pos), L"A1,,B2 C3,");
    EXPECT_EQ(pos, -1);
}

TEST(CString, FormatAndBuffers)
{
    CString s;
    s.Format(L"\n%d 측점이 입력되었습니다.", 12);
    EXPECT_STREQ(s, L"\n12 측점이 입력되었습니다.");
    CString name(L"P1");
    s.Format(L"%s:%s", name, name); // a CString passes straight to %s
    s.AppendFormat(L" %.3f", 1.5);
    EXPECT_STREQ(s, L"P1:P1 1.500");

    CString b;
    wchar_t* p = b.GetBuffer(16);
    std::wcscpy(p, L"handle");
    b.ReleaseBuffer();
    EXPECT_EQ(b.GetLength(), 6);
    // The old text stays in the buffer. No terminator is written here, so the explicit length 3 is
    // what cuts "Handle" to "Han".
    p = b.GetBuffer(3);
    p[0] = L'H';
    b.ReleaseBuffer(3);
    EXPECT_STREQ(b, L"Han");

    CString narrow("\xC3\xF8\xC1\xA1"); // code page 949
    EXPECT_STREQ(narrow, L"측점");

    CString c = CString(L"a") + L"b" + L'c';
    c += L"d";
    c = L"<" + c + L">";
    EXPECT_STREQ(c, L"<abcd>");
    EXPECT_EQ(c.GetAt(1), L'a');
    EXPECT_EQ(c.GetAt(99), L'\0');
    EXPECT_TRUE(CString().IsEmpty());
    // The cast selects the wide constructor, since narrow text is accepted too.
    EXPECT_TRUE(CString(static_cast<const wchar_t*>(nullptr)).IsEmpty());
}
