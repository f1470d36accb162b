// CodeTableTest.cpp - the feature-code table file and the look-up of the
// entry that governs a code.
#include <gtest/gtest.h>

#include "SiteTestSupport.h"

using sitetest::cp949;
using sitetest::SiteTest;

namespace {

// The codes come back in table order, so one comparison with a literal list checks the count, the
// order and the spelling of the entries together.
std::vector<std::wstring> codesOf(const std::vector<CCodeTemplate>& table)
{
    std::vector<std::wstring> out;
    for (const CCodeTemplate& e : table)
        out.push_back(e.code);
    return out;
}

} // namespace

TEST_F(SiteTest, CodeTableFileFillsTheEntries)
{
    const std::wstring path =
        scratch.write("codes.txt", cp949(L"; feature codes\r\n"
                                         L"Color=4\r\n" // before the first header: dropped
                                         L"[FENCE]\r\n"
                                         L"Symbol=FNC\r\n"
                                         L"Description=a=b\r\n"
                                         L"Lining=1\r\n"
                                         L"Interval=2.5\r\n"
                                         L"color=3\r\n"
                                         L"Closing=2\r\n"
                                         L"EleMark= 1\r\n"
                                         L"Lining=0\r\n" // only a header clears a flag
                                         L"Linetype=DASHED  \r\n"
                                         L"ScaleX=abc\r\n" // no number: no scale of 0
                                         L"LineOffset=0.5m\r\n"
                                         L"Rotate=90.3000\r\n"
                                         L"Symbol=\r\n" // an empty value changes nothing
                                         L"Unknown=5\r\n"
                                         L"  Color=9\r\n" // no leading white space before a key
                                         L"\r\n"
                                         L"[맨홀]\r\n"
                                         L"[B\r\n"));
    ASSERT_EQ(site->openCodeTemplate(path.c_str()), 0);
    EXPECT_EQ(std::wstring(site->codeTablePath), path);
    // A header without its closing bracket still opens an entry, here with an empty code. The
    // assertion stops the test before the indexing below could run past a short table.
    ASSERT_EQ(codesOf(site->codeTable), (std::vector<std::wstring>{L"FENCE", L"맨홀", L""}));
    const CCodeTemplate& f = site->codeTable[0];
    EXPECT_STREQ(f.symbol, L"FNC");
    // Only the first equals sign splits key from value.
    EXPECT_STREQ(f.description, L"a=b");
    EXPECT_EQ(f.lining, 1);
    // The blank before the 1 in "EleMark= 1" does not keep the flag from being set.
    EXPECT_EQ(f.eleMark, 1);
    // Closing=2 leaves the flag at 0; a number other than 0 is not enough to set it.
    EXPECT_EQ(f.closing, 0);
    EXPECT_DOUBLE_EQ(f.interval, 2.5);
    // The lower-case key color=3 is accepted, while the indented Color=9 further down must not
    // replace it.
    EXPECT_EQ(f.color, 3);
    // Trailing blanks belong to a text value and are kept.
    EXPECT_STREQ(f.linetype, L"DASHED  ");
    EXPECT_DOUBLE_EQ(f.scaleX, 1.0);
    EXPECT_DOUBLE_EQ(f.lineOffset, 0.0);
    EXPECT_TRUE(said(L"코드표 13 행: 값 abc 이(가) 숫자가 아니어서 읽지 않았습니다."));
    EXPECT_TRUE(said(L"코드표 14 행: 값 0.5m 이(가) 숫자가 아니어서 읽지 않았습니다."));
    EXPECT_DOUBLE_EQ(f.scaleY, 1.0);
    EXPECT_DOUBLE_EQ(f.rotate, 90.3);
    const CCodeTemplate& m = site->codeTable[1]; // header defaults
    EXPECT_DOUBLE_EQ(m.scaleX, 1.0);
    EXPECT_EQ(m.color, 7);
    EXPECT_EQ(m.lining, 0);
    EXPECT_TRUE(said(L"현재 코드표에 3 개의 코드가 있습니다."));
}

TEST_F(SiteTest, CodeTableLastBlocksAndRepeatedLoads)
{
    // [a] repeats [A] apart from case, so it adds no entry and its Color=2 does not reach the
    // first one.
    const std::wstring same = scratch.write("same.txt", "[A]\nColor=1\n[a]\nColor=2\n");
    ASSERT_EQ(site->openCodeTemplate(same.c_str()), 0);
    ASSERT_EQ(codesOf(site->codeTable), (std::vector<std::wstring>{L"A"}));
    EXPECT_EQ(site->codeTable[0].color, 1);
    // Loading appends to the table, so the A entry has to go before the next lists are compared.
    site->clearCodeTemplateList();

    // [B] ends the file without any key and must still become an entry.
    const std::wstring two = scratch.write("two.txt", "[A]\nLining=1\n[B]\n");
    ASSERT_EQ(site->openCodeTemplate(two.c_str()), 0);
    ASSERT_EQ(site->openCodeTemplate(two.c_str()), 0);
    EXPECT_EQ(codesOf(site->codeTable), (std::vector<std::wstring>{L"A", L"B", L"A", L"B"}));
    // The message gives the size of the whole table, 2 + 2 = 4, not the number read from this
    // file.
    EXPECT_TRUE(said(L"현재 코드표에 4 개의 코드가 있습니다."));

    const std::wstring comments = scratch.write("none.txt", "; only\n/ comments\n\n");
    // A file without entries is no error: it returns 0 and leaves the four entries alone.
    ASSERT_EQ(site->openCodeTemplate(comments.c_str()), 0);
    EXPECT_EQ(site->codeTable.size(), 4u);
}

TEST_F(SiteTest, CodeTableLongLinesAndLongValuesAreCut)
{
    // Both the code (40 characters) and the symbol (400) exceed the 32 that are kept. The rest of
    // the long line must not spill into the next one, so [NEXT] still gets its own entry and
    // colour.
    const std::wstring path =
        scratch.write("long.txt", "[" + std::string(40, 'C') +
                                      "]\nSymbol=" + std::string(400, 'S') + "\n[NEXT]\nColor=2\n");
    ASSERT_EQ(site->openCodeTemplate(path.c_str()), 0);
    ASSERT_EQ(site->codeTable.size(), 2u);
    EXPECT_EQ(std::wstring(site->codeTable[0].code), std::wstring(32, L'C'));
    EXPECT_EQ(std::wstring(site->codeTable[0].symbol), std::wstring(32, L'S'));
    EXPECT_EQ(site->codeTable[1].color, 2);
}

TEST_F(SiteTest, CodeTableRefusals)
{
    EXPECT_EQ(site->openCodeTemplate(L""), RTERROR);
    EXPECT_EQ(site->openCodeTemplate(scratch.file("missing.txt").c_str()), RTERROR);
    // An empty path is refused outright, whereas a null path asks the user, so the answer has to
    // be queued before the call.
    ui.addAnswer(L""); // the dialog is cancelled
    EXPECT_EQ(site->openCodeTemplate(nullptr), RTERROR);
    EXPECT_TRUE(site->codeTable.empty());
    const std::wstring path = scratch.write("d.txt", "[D]\n");
    ui.addAnswer(path);
    EXPECT_EQ(site->openCodeTemplate(nullptr), 0);
    EXPECT_EQ(codesOf(site->codeTable), (std::vector<std::wstring>{L"D"}));
    EXPECT_TRUE(said(L"코드표 열기"));
}

TEST_F(SiteTest, CodeRoot)
{
    // The order matters, since the look-up returns the index: ROAD is 0, road7 is 1 and A1B is 2.
    for (const wchar_t* code : {L"ROAD", L"road7", L"A1B"}) {
        CCodeTemplate e;
        std::wcscpy(e.code, code);
        site->codeTable.push_back(e);
    }
    // A whole match ignores case, so ROAD7 finds road7 but the root keeps the caller's spelling.
    // Otherwise trailing digits are dropped: ROAD12 becomes ROAD, and A1B2 becomes A1B with its
    // inner digit intact. A code of digits alone gives -1, and a root that is not in the table
    // gives -2 but is still written.
    const struct {
        const wchar_t* code;
        int result;
        const wchar_t* root;
    } rows[] = {
        {L"ROAD7", 1, L"ROAD7"}, // a whole match first
        {L"ROAD12", 0, L"ROAD"}, {L"road", 0, L"road"},     {L"12", -1, L"12"},
        {L"A1B2", 2, L"A1B"},    {L"FENCE3", -2, L"FENCE"},
    };
    for (const auto& r : rows) {
        // Refilled on each pass, so a root left from the previous row cannot satisfy the check.
        // The size is 32 characters plus the terminator.
        wchar_t root[33] = L"unchanged";
        EXPECT_EQ(site->getCodeRoot(r.code, root), r.result) << r.code;
        EXPECT_STREQ(root, r.root) << r.code;
    }
    wchar_t root[33] = L"unchanged";
    EXPECT_EQ(site->getCodeRoot(L"", root), -4);
    EXPECT_EQ(site->getCodeRoot(nullptr, root), -4);
    // With -4 the caller's buffer is not written, unlike with -1 and -2.
    EXPECT_STREQ(root, L"unchanged");
}
