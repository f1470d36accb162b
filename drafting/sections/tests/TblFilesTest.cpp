// TblFilesTest.cpp - the table definition file and the area-name file:
// what the readers accept and refuse, what the writers write, and round
// trips of the built-in table, the built-in items and random tables.
#include "CTbl.h"

#include <cwchar>
#include <random>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "HostText.h"

namespace {

// Every member the definition file carries.
void expectSameDefinition(const CTbl& got, const CTbl& want, const std::string& trace)
{
    // Names the compared table in each failure reported below. A failed ASSERT leaves just this
    // helper: the calling test carries on, so its later lines must not rely on the tables having
    // matched.
    SCOPED_TRACE(trace);
    EXPECT_STREQ(got.CalcName, want.CalcName);
    EXPECT_EQ(got.ZeroMode, want.ZeroMode);
    EXPECT_STREQ(got.ZeroText, want.ZeroText);
    // The stored count and the list length are separate members and can drift apart, so both are
    // compared. They are ASSERTs because the loop indexes both lists by got's length and would run
    // past the end of a shorter want.
    ASSERT_EQ(got.NLines, want.NLines);
    ASSERT_EQ(got.Lines.size(), want.Lines.size());
    for (std::size_t i = 0; i < got.Lines.size(); ++i) {
        const DP4& a = *got.Lines[i];
        const DP4& b = *want.Lines[i];
        // Numbers are compared exactly, with no tolerance, so a writer that rounds to fewer digits
        // than a double needs fails the round trips.
        EXPECT_EQ(a.first, b.first) << "line " << i;
        EXPECT_EQ(a.second, b.second) << "line " << i;
        EXPECT_EQ(a.third, b.third) << "line " << i;
        EXPECT_EQ(a.fourth, b.fourth) << "line " << i;
    }
    // The extents do not stand in the file. Equality after a read therefore shows that the reader
    // works them out again from the lines.
    EXPECT_EQ(got.MinX, want.MinX);
    EXPECT_EQ(got.MinY, want.MinY);
    EXPECT_EQ(got.MaxX, want.MaxX);
    EXPECT_EQ(got.MaxY, want.MaxY);
    ASSERT_EQ(got.NTexts, want.NTexts);
    ASSERT_EQ(got.Texts.size(), want.Texts.size());
    for (std::size_t i = 0; i < got.Texts.size(); ++i) {
        const CTblTxt& a = *got.Texts[i];
        const CTblTxt& b = *want.Texts[i];
        EXPECT_STREQ(a.Text, b.Text) << "text " << i;
        EXPECT_STREQ(a.Style, b.Style) << "text " << i;
        EXPECT_EQ(a.VarNo, b.VarNo) << "text " << i;
        EXPECT_EQ(a.Height, b.Height) << "text " << i;
        EXPECT_EQ(a.HMode, b.HMode) << "text " << i;
        EXPECT_EQ(a.VMode, b.VMode) << "text " << i;
        EXPECT_EQ(a.X, b.X) << "text " << i;
        EXPECT_EQ(a.Y, b.Y) << "text " << i;
        EXPECT_EQ(a.Extra, b.Extra) << "text " << i;
        EXPECT_EQ(a.Decimals, b.Decimals) << "text " << i;
    }
}

// The counterpart of expectSameDefinition for the area-name file, whose rows carry number, flag
// and name. That helper does not look at AreaNames, so a test of both files needs both helpers.
void expectSameItems(const CTbl& got, const CTbl& want)
{
    ASSERT_EQ(got.NAreaNames, want.NAreaNames);
    ASSERT_EQ(got.AreaNames.size(), want.AreaNames.size());
    for (std::size_t i = 0; i < got.AreaNames.size(); ++i) {
        EXPECT_EQ(got.AreaNames[i]->No, want.AreaNames[i]->No) << "item " << i;
        EXPECT_EQ(got.AreaNames[i]->Flag, want.AreaNames[i]->Flag) << "item " << i;
        EXPECT_STREQ(got.AreaNames[i]->Name, want.AreaNames[i]->Name) << "item " << i;
    }
}

// A fresh built-in table on each call: 22 lines, 10 texts and 15 area names, the counts the fuzz
// target checks. Tests of a refused file call it twice, once for the table under test and once for
// the expected state.
CTbl builtIn()
{
    CTbl t;
    t.GetDefaultCalcName();
    t.SetTableInfo();
    return t;
}

// Korean text in the default code page (949) of the host.
std::string ansi(const std::wstring& text)
{
    // EXPECT, since an ASSERT cannot be used in a function that returns a value. After a failed
    // conversion the test goes on with whatever out holds.
    std::string out;
    EXPECT_TRUE(hostWideToAnsi(text, out));
    return out;
}

class TblFiles : public HostAppTest {};

TEST_F(TblFiles, DefinitionHeaderIsCheckedBeforeAnythingChanges)
{
    // The spelling DISCRIPTION is part of the format: the reader ignores case but refuses
    // DESCRIPTION. The message is null just for the accepted case, which never reaches the branch
    // that appends it to the path.
    const struct {
        const char* name;
        std::string bytes;
        int result;
        const wchar_t* message;
    } cases[] = {
        {"header in lower case", "table discription\r\nLINES\r\n1\r\n0,0,1,-1\r\nEND\r\n", 1,
         nullptr},
        {"DESCRIPTION is not the keyword", "TABLE DESCRIPTION\r\nLINES\r\n1\r\n0,0,1,-1\r\nEND\r\n",
         0, L" 는 테이블 파일이 아닙니다."},
        {"empty file", "", 0, L" 는 테이블 파일이 아닙니다."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring path = scratch.write("t.def", c.bytes);
        CTbl t = builtIn();
        EXPECT_EQ(t.ReadTableInfo(path.c_str()), c.result);
        if (c.result) {
            // The file's single line replaces the 22 built-in ones, and the built-in texts go
            // although the file has no text section: a successful read replaces both lists.
            EXPECT_EQ(t.NLines, 1);
            EXPECT_EQ(t.NTexts, 0);
        } else {
            expectSameDefinition(t, builtIn(), c.name);
            EXPECT_TRUE(said(path + c.message));
        }
    }

    // A missing file has its own message. An empty one, tried above, is reported as not being a
    // table file.
    const std::wstring missing = scratch.file("none.def");
    CTbl t = builtIn();
    EXPECT_EQ(t.ReadTableInfo(missing.c_str()), 0);
    EXPECT_TRUE(said(missing + L" 파일이 없습니다."));
    expectSameDefinition(t, builtIn(), "missing file");
}

TEST_F(TblFiles, DefinitionRecords)
{
    // Keywords in any order, LF line ends, a record without decimals, an
    // empty field inside a line record, 999 as a literal, a blank style
    // kept as written and an empty style that shifts nothing.
    const std::wstring text = L"TABLE DISCRIPTION\n"
                              L"TEXTS_2\n"
                              L"1,4\n"
                              L"절토, 성토\n"
                              L"-1,Standard,0.7,0,0,1.5,-2.5,0\n"
                              L"$95_지반고\n"
                              L"95,Standard,0.5,1,2,7.25,-2.75,4,2\n"
                              L"$5_x\n"
                              L"999, Std ,1,0,0,1,-1,0,3\n"
                              L"$96_계획고\n"
                              L"96,,0.35,2,3,8.125,-4.5,-1,4\n"
                              L"lines\n"
                              L"2\n"
                              L"1,,2,3,4\n"
                              L"-3,5,0.5,-6\n"
                              L"ZeroText\n"
                              L"1\n"
                              L"--\n"
                              L"END\n"
                              L"CALCNAME\n"
                              L"after the end\n";
    // Written in the code page, not as wide text, so the Korean strings also pass through the
    // reader's decoding.
    const std::wstring path = scratch.write("t.def", ansi(text));
    CTbl t;
    // CALCNAME stands after END in this file. The marker shows that reading stops at END and that
    // a name the file does not give is left alone.
    std::wcscpy(t.CalcName, L"kept");
    EXPECT_EQ(t.ReadTableInfo(path.c_str()), 1);
    EXPECT_STREQ(t.CalcName, L"kept");
    EXPECT_EQ(t.ZeroMode, 1);
    EXPECT_STREQ(t.ZeroText, L"--");
    ASSERT_EQ(t.NLines, 2);
    // The record is "1,,2,3,4": the empty field is dropped and the numbers after it move up,
    // giving 1, 2, 3, 4. Text records differ, as an empty style there keeps its place.
    EXPECT_EQ(t.Lines[0]->first, 1);
    EXPECT_EQ(t.Lines[0]->second, 2);
    EXPECT_EQ(t.Lines[0]->third, 3);
    EXPECT_EQ(t.Lines[0]->fourth, 4);
    // First and third are x, second and fourth are y. The lines (1,2)-(3,4) and (-3,5)-(0.5,-6)
    // give x from -3 to 3 and y from -6 to 5.
    EXPECT_EQ(t.MinX, -3);
    EXPECT_EQ(t.MinY, -6);
    EXPECT_EQ(t.MaxX, 3);
    EXPECT_EQ(t.MaxY, 5);
    // The second number of "1,4" is the text count. Each text takes two lines: the text itself,
    // which may hold commas, then its record in the order variable, style, height, HMode, VMode,
    // X, Y, Extra and, if present, Decimals.
    ASSERT_EQ(t.NTexts, 4);
    EXPECT_STREQ(t.Texts[0]->Text, L"절토, 성토");
    // The ninth field may be left out, and Decimals is then 3.
    EXPECT_EQ(t.Texts[0]->Decimals, 3) << "eight fields";
    EXPECT_EQ(t.Texts[0]->Extra, 0);
    EXPECT_EQ(t.Texts[1]->Decimals, 2) << "nine fields";
    EXPECT_EQ(t.Texts[1]->HMode, 1);
    EXPECT_EQ(t.Texts[1]->VMode, 2);
    EXPECT_EQ(t.Texts[1]->X, 7.25);
    EXPECT_EQ(t.Texts[1]->Extra, 4);
    // The file's 999 is stored as -1, the same value a literal text has when its record starts
    // with -1. The text "$5_x" does not change that.
    EXPECT_EQ(t.Texts[2]->VarNo, -1);
    EXPECT_STREQ(t.Texts[2]->Style, L" Std ");
    EXPECT_STREQ(t.Texts[3]->Style, L"");
    // "96,,0.35,2,3,..." has an empty second field. If it were dropped as in a line record, 0.35
    // would become the style and the later values would shift by one.
    EXPECT_EQ(t.Texts[3]->Height, 0.35);
    EXPECT_EQ(t.Texts[3]->HMode, 2);
    EXPECT_EQ(t.Texts[3]->VMode, 3);
    EXPECT_EQ(t.Texts[3]->X, 8.125);
    EXPECT_EQ(t.Texts[3]->Y, -4.5);
    EXPECT_EQ(t.Texts[3]->Extra, -1);
    EXPECT_EQ(t.Texts[3]->Decimals, 4);

    // Only the header and END: empty lists, the rest as it was.
    CTbl u = builtIn();
    // Set by hand so that the check below shows a known value surviving a file without a ZEROTEXT
    // section. Lists are replaced even when their section is absent; the name and the zero setting
    // change only when theirs is present.
    u.ZeroMode = 0;
    const std::wstring bare = scratch.write("bare.def", "TABLE DISCRIPTION\r\nEND\r\n");
    EXPECT_EQ(u.ReadTableInfo(bare.c_str()), 1);
    EXPECT_EQ(u.NLines, 0);
    EXPECT_EQ(u.NTexts, 0);
    EXPECT_STREQ(u.CalcName, L"기본계산항목");
    EXPECT_EQ(u.ZeroMode, 0);
    EXPECT_STREQ(u.ZeroText, L"_");
}

TEST_F(TblFiles, MalformedDefinitionLeavesTheTable)
{
    const struct {
        const char* name;
        std::string bytes;
        int line;
    } cases[] = {
        {"line record of three numbers", "TABLE DISCRIPTION\nLINES\n2\n0,0,1,1\n0,0,1\nEND\n", 5},
        {"fewer lines than counted", "TABLE DISCRIPTION\nLINES\n3\n0,0,1,1\n", 4},
        {"text record of seven fields", "TABLE DISCRIPTION\nTEXTS_2\n1,1\nA\n-1,S,1,0,0,1,1\n", 5},
        {"text record without its numbers", "TABLE DISCRIPTION\nTEXTS_2\n1,1\nA\n-1\n", 5},
        {"text record cut after its text",
         "TABLE DISCRIPTION\nTEXTS_2\n1,2\nA\n-1,S,1,0,0,1,1,0\nB\n", 6},
        {"zero setting cut short", "TABLE DISCRIPTION\nZEROTEXT\n1\n", 3},
        // A field is a number as the writer writes it, or the file is
        // refused: never NaN, infinity, an overflow or the digits before a
        // fault, each of which would make a table the file does not hold.
        {"a coordinate that is nan", "TABLE DISCRIPTION\nLINES\n1\n0,nan,1,1\nEND\n", 4},
        {"a text height of inf", "TABLE DISCRIPTION\nTEXTS_2\n1,1\nA\n-1,S,inf,0,0,1,1,0\n", 5},
        {"a text x of 1e999", "TABLE DISCRIPTION\nTEXTS_2\n1,1\nA\n-1,S,1,0,0,1e999,1,0\n", 5},
        {"a coordinate with text after it", "TABLE DISCRIPTION\nLINES\n1\n0,0,1,1x\nEND\n", 4},
        {"a hexadecimal coordinate", "TABLE DISCRIPTION\nLINES\n1\n0,0x10,1,1\nEND\n", 4},
        {"a variable number beyond an int",
         "TABLE DISCRIPTION\nTEXTS_2\n1,1\nA\n99999999999,S,1,0,0,1,1,0\n", 5},
        {"decimals that are no whole number",
         "TABLE DISCRIPTION\nTEXTS_2\n1,1\nA\n-1,S,1,0,0,1,1,0,2.5\n", 5},
        {"a zero mode that is no number", "TABLE DISCRIPTION\nZEROTEXT\nyes\n_\nEND\n", 3},
        {"a count that is no number", "TABLE DISCRIPTION\nLINES\nnone\nEND\n", 3},
        {"a count below zero", "TABLE DISCRIPTION\nLINES\n-1\nEND\n", 3},
        {"a text count of one number", "TABLE DISCRIPTION\nTEXTS_2\n1\nEND\n", 3},
        {"a line not in the code page",
         "TABLE DISCRIPTION\nTEXTS_2\n1,1\n\xff\xff\n-1,S,1,0,0,1,1,0\n", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one path and several share a line number, so a message left from an
        // earlier case could satisfy the check below.
        ui.clearTranscript();
        const std::wstring path = scratch.write("bad.def", c.bytes);
        CTbl t = builtIn();
        EXPECT_EQ(t.ReadTableInfo(path.c_str()), 0);
        expectSameDefinition(t, builtIn(), c.name);
        EXPECT_TRUE(said(path + L" 파일 형식이 틀립니다 (" + std::to_wstring(c.line) + L"행)."))
            << transcript();
    }
}

TEST_F(TblFiles, OverlongFieldsAreCutToTheirWidth)
{
    // Longer than the 80-character text field. The character takes two bytes in code page 949, so
    // a cut made by bytes would give a different length from the 79 characters expected below.
    const std::wstring longText(300, L'가');
    const std::string bytes = ansi(L"TABLE DISCRIPTION\nCALCNAME\n" + std::wstring(400, L'c') +
                                   L"\nZEROTEXT\n1\nzero-text\nTEXTS_2\n1,1\n" + longText +
                                   L"\n-1," + std::wstring(120, L's') + L",1,0,0,1,1,0,3\nEND\n");
    const std::wstring path = scratch.write("long.def", bytes);
    CTbl t;
    EXPECT_EQ(t.ReadTableInfo(path.c_str()), 1);
    // Each field keeps its size less one for the terminator: 255 of 256 for the name, 4 of 5 for
    // the zero text, 79 of 80 for text and style. Overlong strings are cut and the file accepted,
    // whereas a number out of range refuses the file.
    EXPECT_EQ(std::wcslen(t.CalcName), 255u);
    EXPECT_STREQ(t.ZeroText, L"zero");
    ASSERT_EQ(t.NTexts, 1);
    EXPECT_EQ(std::wstring(t.Texts[0]->Text), std::wstring(79, L'가'));
    EXPECT_EQ(std::wcslen(t.Texts[0]->Style), 79u);
}

TEST_F(TblFiles, DefinitionAsWritten)
{
    CTbl t;
    std::wcscpy(t.CalcName, L"기본계산항목");
    t.ZeroMode = 0;
    t.ZeroText[0] = L'\0';
    // One value for each formatting rule: 0.000004 comes out as 0, -1.6 stays short, a third gets
    // sixteen digits, and 100000 is written without an exponent.
    t.AddALine(DP4(0.000004, -1.6, 1.0 / 3, 100000));
    // Style, HMode, VMode and Decimals are left at their defaults, so the expected record also
    // pins those: an empty style, 0, 0 and 3.
    CTblTxt text;
    std::wcscpy(text.Text, L"$95_지반고");
    text.VarNo = 95;
    // The same tiny number as in the line, but a height is not brought to zero: it is written as
    // 4e-06. The X below, -0.000009, does become 0, without a minus sign.
    text.Height = 0.000004;
    text.X = -0.000009;
    text.Y = -2.86632;
    text.Extra = 0;
    t.AddAText(text);
    const std::wstring path = scratch.file("w.def");
    ASSERT_EQ(t.WriteTableInfo(path.c_str()), 1);
    // Compared byte for byte, so section order, CRLF line ends and the blank line for the empty
    // zero text are fixed. That blank line is needed, because the reader takes two lines after
    // ZEROTEXT.
    EXPECT_EQ(scratch.read("w.def"),
              ansi(L"TABLE DISCRIPTION\r\nCALCNAME\r\n기본계산항목\r\nZEROTEXT\r\n0\r\n\r\n"
                   L"LINES\r\n1\r\n0,-1.6,0.3333333333333333,100000\r\nTEXTS_2\r\n1,1\r\n"
                   L"$95_지반고\r\n95,,4e-06,0,0,0,-2.86632,0,3\r\nEND\r\n"));
}

TEST_F(TblFiles, DefinitionRoundTrips)
{
    const std::wstring path = scratch.file("rt.def");
    const CTbl original = builtIn();
    ASSERT_EQ(original.WriteTableInfo(path.c_str()), 1);
    CTbl back;
    ASSERT_EQ(back.ReadTableInfo(path.c_str()), 1);
    expectSameDefinition(back, original, "built-in table");

    // Random tables: empty and blank styles, literal and variable texts,
    // texts with commas, values with all their digits.
    std::mt19937 rng(20261214);
    // Coordinates very near zero are written as 0 and would not come back equal. Over a range this
    // wide such a draw is very unlikely; a much narrower range around zero would make the exact
    // comparison unreliable.
    std::uniform_real_distribution<double> coord(-500.0, 500.0);
    std::uniform_int_distribution<int> small(0, 3);
    // No style holds a comma, since the writer refuses one. The texts below may, because each has
    // a line to itself.
    const std::vector<std::wstring> styles = {L"", L"Standard", L" ", L"굴림체", L"a b"};
    const std::vector<std::wstring> words = {L"절토", L"$6_토사", L"a,b", L"", L"No.1+2.5", L" x "};
    for (int round = 0; round < 40; ++round) {
        CTbl t;
        std::wcscpy(t.CalcName, round % 2 ? L"기본계산항목" : L"/data/면적,이름.TFG");
        t.ZeroMode = small(rng) - 1;
        std::wcscpy(t.ZeroText, round % 3 ? L"-" : L"");
        // 0, 5, 10 or 15 lines, so tables with an empty list are tried too; the text count below
        // likewise starts at 0.
        const int lines = small(rng) * 5;
        for (int i = 0; i < lines; ++i)
            t.AddALine(DP4(coord(rng), coord(rng), coord(rng), coord(rng)));
        const int texts = small(rng) * 4;
        for (int i = 0; i < texts; ++i) {
            CTblTxt x;
            std::wcscpy(x.Style, styles[rng() % styles.size()].c_str());
            std::wcscpy(x.Text, words[rng() % words.size()].c_str());
            // From -10 to 109, which keeps clear of 999: the reader turns that into -1 and the
            // comparison would fail.
            x.VarNo = static_cast<int>(rng() % 120) - 10;
            // A whole number from 1 to 100000 divided by 4096, so from about 0.00024 to 24.4:
            // positive, exact in binary and often long in decimal.
            x.Height = std::ldexp(static_cast<double>(rng() % 100000 + 1), -12);
            x.HMode = small(rng);
            x.VMode = small(rng);
            x.X = coord(rng);
            x.Y = coord(rng);
            x.Extra = static_cast<int>(rng() % 7) - 1;
            x.Decimals = small(rng) + 1;
            t.AddAText(x);
        }
        ASSERT_EQ(t.WriteTableInfo(path.c_str()), 1);
        // Read into an empty table, so that nothing left from t or an earlier round can hide a
        // value the file failed to carry.
        CTbl r;
        ASSERT_EQ(r.ReadTableInfo(path.c_str()), 1);
        expectSameDefinition(r, t, "random table " + std::to_string(round));
    }
}

TEST_F(TblFiles, DefinitionWriterRefusesWhatTheFormatCannotCarry)
{
    // Existing contents show whether a refused write touches the file. The writer has to find the
    // fault before it opens the file for writing, or the old contents would be lost.
    const std::wstring path = scratch.write("keep.def", "old contents");
    CTbl t = builtIn();
    // The style sits between commas in its record, so "A,B" would read back as two fields and
    // shift the numbers after it.
    std::wcscpy(t.Texts[3]->Style, L"A,B");
    EXPECT_EQ(t.WriteTableInfo(path.c_str()), 0);
    EXPECT_TRUE(said(L"\"A,B\"에 쉼표(,)가 있어 " + path + L" 파일에 쓸 수 없습니다."));
    // Takes the comma away again, so the next refusal can only come from the text.
    std::wcscpy(t.Texts[3]->Style, L"Standard");
    std::wcscpy(t.Texts[2]->Text, L"\x00e9t\x00e9 \x263a");
    EXPECT_EQ(t.WriteTableInfo(path.c_str()), 0) << "not in the code page";
    EXPECT_EQ(scratch.read("keep.def"), "old contents");

    const std::wstring noFolder = scratch.file("no/such/folder/t.def");
    EXPECT_EQ(builtIn().WriteTableInfo(noFolder.c_str()), 0);
    EXPECT_TRUE(said(noFolder + L" 파일이 없습니다."));
}

TEST_F(TblFiles, AreaNamesRoundTrip)
{
    const std::wstring path = scratch.file("items.TFG");
    const CTbl original = builtIn();
    ASSERT_EQ(original.WriteAreaName(path.c_str()), 1);
    const std::string bytes = scratch.read("items.TFG");
    // rfind with position 0 looks at the start alone, so this is a prefix test: header with
    // version, list keyword, count, then the first row as number, flag and name.
    EXPECT_EQ(
        bytes.rfind(ansi(L"CALC_AREA_NAME,2.0\r\nCNAMELIST\r\n15\r\n0,3,(+)지반-수평\r\n"), 0), 0u);
    // An item without a name keeps its trailing comma, so the row still has its three fields.
    EXPECT_NE(bytes.find("\r\n11,-1,\r\n"), std::string::npos);
    EXPECT_EQ(bytes.substr(bytes.size() - 7), "\r\nEND\r\n");

    CTbl back;
    // ReadAreaName takes its path from CalcName, while WriteAreaName is given one. The path must
    // be copied in before the read, replacing whatever name the table had.
    std::wcscpy(back.CalcName, path.c_str());
    ASSERT_EQ(back.ReadAreaName(), 1);
    expectSameItems(back, original);
    // The lookup goes by flag and returns the item's number: the built-in item with flag 2 is
    // number 12.
    EXPECT_EQ(back.GetNoByFlag(2), 12);
}

TEST_F(TblFiles, AreaNameReading)
{
    // The version and the closing END may be missing, and rows beyond the count are ignored, but
    // too few rows refuse the file. In "1,,2,B,C" the empty field is skipped and C is dropped,
    // leaving the name B. A file without a list is accepted and empties the items.
    const struct {
        const char* name;
        std::wstring text;
        int result;
        std::vector<std::wstring> names; // of the items read; the old ones when refused
    } cases[] = {
        {"lower-case keyword, version 1.0",
         L"calc_area_name,1.0\nCNAMELIST\n2\n0,1,절토\n1,2,성토\nEND\n",
         1,
         {L"절토", L"성토"}},
        {"no comma in the first line", L"CALC_AREA_NAME\ncnamelist\n1\n0,1,절토\n", 1, {L"절토"}},
        {"no list", L"CALC_AREA_NAME,2.0\nEND\n", 1, {}},
        {"rows after END", L"CALC_AREA_NAME,2.0\nEND\nCNAMELIST\n1\n0,1,A\n", 1, {}},
        {"more rows than counted",
         L"CALC_AREA_NAME,2.0\nCNAMELIST\n2\n0,1,A\n1,2,B\n2,3,C\nEND\n",
         1,
         {L"A", L"B"}},
        {"row without a name, extra fields",
         L"CALC_AREA_NAME,2.0\nCNAMELIST\n2\n0,-1,\n1,,2,B,C\n",
         1,
         {L"", L"B"}},
        {"not an area-name file", L"TABLE DISCRIPTION\nCNAMELIST\n1\n0,1,A\n", 0, {L"old"}},
        {"row of one number", L"CALC_AREA_NAME,2.0\nCNAMELIST\n2\n0,1,A\n7\nEND\n", 0, {L"old"}},
        {"fewer rows than counted", L"CALC_AREA_NAME,2.0\nCNAMELIST\n3\n0,1,A\n", 0, {L"old"}},
        {"a code that is no number",
         L"CALC_AREA_NAME,2.0\nCNAMELIST\n1\n0,1x,A\nEND\n",
         0,
         {L"old"}},
        {"a count of nan", L"CALC_AREA_NAME,2.0\nCNAMELIST\nnan\nEND\n", 0, {L"old"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.clearTranscript();
        const std::wstring path = scratch.write("n.TFG", ansi(c.text));
        CTbl t;
        // A single item with a name none of the files use, so a refused read can be told from one
        // that emptied or replaced the list.
        CTblAreaName old;
        std::wcscpy(old.Name, L"old");
        // The list holds pointers and the count is a separate member, so an item added by hand
        // needs both steps.
        t.AreaNames.push_back(new CTblAreaName(old));
        t.NAreaNames = 1;
        std::wcscpy(t.CalcName, path.c_str());
        EXPECT_EQ(t.ReadAreaName(), c.result);
        ASSERT_EQ(t.NAreaNames, static_cast<int>(c.names.size()));
        for (std::size_t i = 0; i < c.names.size(); ++i)
            EXPECT_EQ(t.AreaNames[i]->Name, c.names[i]);
        // The refusals differ in wording, so only the path is looked for here. The exact texts for
        // a wrong header and a missing file are checked after the loop.
        if (c.result == 0) {
            EXPECT_TRUE(said(path)) << transcript();
        }
    }
    CTbl t;
    t.GetDefaultCalcName();
    // CALC_AREA is only the beginning of the keyword, and that is not enough to be accepted.
    const std::wstring path = scratch.write("wrong.TFG", "CALC_AREA,2.0\nEND\n");
    std::wcscpy(t.CalcName, path.c_str());
    EXPECT_EQ(t.ReadAreaName(), 0);
    EXPECT_TRUE(said(path + L" 는 물량 계산명 파일 (*.TFG) 이 아닙니다."));
    std::wcscpy(t.CalcName, scratch.file("none.TFG").c_str());
    EXPECT_EQ(t.ReadAreaName(), 0);
    EXPECT_TRUE(said(scratch.file("none.TFG") + L" 파일이 없습니다."));
    EXPECT_EQ(t.NAreaNames, 15);
}

// Files saved by an editor as UTF-8, with or without the byte-order mark,
// read as the files of the code page do.
TEST_F(TblFiles, UnicodeFilesReadAsWellAsTheCodePage)
{
    // Korean stands in the calculation name, the zero text, a text and a style, so each string
    // field of the format is decoded from each encoding.
    const std::wstring definition =
        L"TABLE DISCRIPTION\nCALCNAME\n기본계산항목\nZEROTEXT\n1\n없음\n"
        L"TEXTS_2\n1,2\n$95_지반고\n95,Standard,0.7,0,0,7,-2,0,3\n"
        L"절토\n-1,굴림,0.7,0,0,1,-6,0\nEND\n";
    const std::wstring names = L"CALC_AREA_NAME,2.0\nCNAMELIST\n2\n0,1,절토\n1,2,성토\nEND\n";
    const auto utf8 = [](const std::wstring& text) {
        std::string out;
        EXPECT_TRUE(hostWideToUtf8(text, out));
        return out;
    };
    // The same two files in three encodings, held to the same expectations. The byte-order mark
    // has to be dropped before the header is compared, or the first line would not match its
    // keyword.
    const struct {
        const char* name;
        std::string definition, names;
    } cases[] = {
        {"code page 949", ansi(definition), ansi(names)},
        {"UTF-8", utf8(definition), utf8(names)},
        {"UTF-8 with its byte-order mark", "\xEF\xBB\xBF" + utf8(definition),
         "\xEF\xBB\xBF" + utf8(names)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTbl t = builtIn();
        const std::wstring path = scratch.write("u.def", c.definition);
        ASSERT_EQ(t.ReadTableInfo(path.c_str()), 1) << transcript();
        EXPECT_STREQ(t.CalcName, L"기본계산항목");
        EXPECT_STREQ(t.ZeroText, L"없음");
        ASSERT_EQ(t.NTexts, 2);
        EXPECT_STREQ(t.Texts[0]->Text, L"$95_지반고");
        EXPECT_STREQ(t.Texts[1]->Text, L"절토");
        EXPECT_STREQ(t.Texts[1]->Style, L"굴림");

        // Overwrites the name just read from the definition, so the check of CalcName has to come
        // before this line.
        std::wcscpy(t.CalcName, scratch.write("u.TFG", c.names).c_str());
        ASSERT_EQ(t.ReadAreaName(), 1) << transcript();
        ASSERT_EQ(t.NAreaNames, 2);
        EXPECT_STREQ(t.AreaNames[0]->Name, L"절토");
        EXPECT_STREQ(t.AreaNames[1]->Name, L"성토");
        EXPECT_EQ(t.GetNoByFlag(2), 1);
    }
}

// Files saved as UTF-16 ("Unicode text"): refused in one message naming the
// form, the table and its names as they were.
TEST_F(TblFiles, Utf16FilesAreRefusedNamingTheirForm)
{
    const auto utf16 = [](const std::wstring& text, bool bigEndian, bool mark) {
        std::string out = mark ? (bigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
        for (const wchar_t c : text) {
            // Splits one character into two bytes: T, 0x0054, becomes 54 00 in little-endian and
            // 00 54 in big-endian. The braces below build a string of exactly two characters, so a
            // zero byte is kept and does not end it. This holds for characters up to U+FFFF, which
            // the texts here stay within.
            const char low = static_cast<char>(c & 0xFF), high = static_cast<char>(c >> 8);
            out += bigEndian ? std::string{high, low} : std::string{low, high};
        }
        return out;
    };
    const std::wstring definition = L"TABLE DISCRIPTION\nLINES\n1\n0,0,1,-1\nEND\n";
    const std::wstring names = L"CALC_AREA_NAME,2.0\nCNAMELIST\n1\n0,1,절토\nEND\n";
    // Without a mark the form can only be told from the bytes themselves, so the second case
    // covers what a check for the mark alone would miss.
    const struct {
        const char* name;
        bool bigEndian, mark;
        const wchar_t* form;
    } cases[] = {
        {"little-endian with its mark", false, true, L"UTF-16 LE"},
        {"big-endian without a mark", true, false, L"UTF-16 BE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.clearTranscript();
        CTbl t = builtIn();
        const std::wstring path = scratch.write("w.def", utf16(definition, c.bigEndian, c.mark));
        EXPECT_EQ(t.ReadTableInfo(path.c_str()), 0);
        expectSameDefinition(t, builtIn(), c.name);
        EXPECT_TRUE(said(path + L" 파일은 " + c.form + L" 텍스트여서 읽지 않았습니다."))
            << transcript();
        // Once the form is named, the header check must not add its own complaint about the same
        // file.
        EXPECT_FALSE(said(L"테이블 파일이 아닙니다")) << "one message";

        t.GetDefaultCalcName();
        const int before = t.NAreaNames;
        const std::wstring tfg = scratch.write("w.TFG", utf16(names, c.bigEndian, c.mark));
        std::wcscpy(t.CalcName, tfg.c_str());
        EXPECT_EQ(t.ReadAreaName(), 0);
        EXPECT_EQ(t.NAreaNames, before);
        EXPECT_TRUE(said(tfg + L" 파일은 " + c.form + L" 텍스트여서 읽지 않았습니다."))
            << transcript();
        // The transcript still holds the messages of the table read, and this shorter fragment
        // occurs in the wrong-file messages of both readers, so it covers both.
        EXPECT_FALSE(said(L"이 아닙니다")) << "one message";
    }
}

TEST_F(TblFiles, AreaNameWriterRefusesACommaInAName)
{
    const std::wstring path = scratch.write("keep.TFG", "old contents");
    CTbl t;
    t.GetDefaultCalcName();
    // Written out, this name would be two fields, and the reader would keep only the part before
    // the comma.
    std::wcscpy(t.AreaNames[4]->Name, L"지반,왼쪽");
    EXPECT_EQ(t.WriteAreaName(path.c_str()), 0);
    EXPECT_TRUE(
        said(L"계산명 \"지반,왼쪽\"에 쉼표(,)가 있어 " + path + L" 파일에 쓸 수 없습니다."));
    EXPECT_EQ(scratch.read("keep.TFG"), "old contents");

    const std::wstring noFolder = scratch.file("no/such/folder/n.TFG");
    // A name without a comma, so that the missing folder is the only reason left to refuse.
    std::wcscpy(t.AreaNames[4]->Name, L"지반-왼쪽고");
    EXPECT_EQ(t.WriteAreaName(noFolder.c_str()), 0);
    // The message differs from that of WriteTableInfo, which reports a missing folder as a file
    // that does not exist; here it says the file cannot be created.
    EXPECT_TRUE(said(noFolder + L" 파일을 생성할 수 없습니다."));
}

} // namespace
