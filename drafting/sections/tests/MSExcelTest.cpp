// MSExcelTest.cpp - spreadsheet automation: column letters and addresses,
// the answers before a connection, attaching to a running application and
// why it fails, cell texts and the statuses of cell operations, the cursor,
// rows past 32767, cell information under number formats, a workbook
// written by another program read cell by cell and as a table of lines and
// texts, a table written, charted, protected and saved, read back by
// another program, and a table rebuilt from a drawing exported to the
// worksheet and read back as a quantity table.
#include "CMSExcel.h"

#include "CTbl.h"
#include "DP4Cell.h"

#include "AppTestSupport.h"
#include "HostText.h"
#include "HostWindow.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct ExcelDeleter {
    void operator()(CMSExcel* x) const { DeleteCMSExcel(x); }
};
using Excel = std::unique_ptr<CMSExcel, ExcelDeleter>;

std::wstring w(const std::string& s)
{
    return hostBytesToWideLossy(65001, s);
}

class MSExcel : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        ASSERT_TRUE(host::registerSpreadsheetApplication());
        dir = home / "books";
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        host::endRunningObjects();
        TempHome::TearDown();
    }
    static Excel make()
    {
        Excel x(CreateCMSExcel());
        EXPECT_NE(x, nullptr);
        return x;
    }
    // A new book in a new, hidden application.
    static Excel withBook()
    {
        Excel x = make();
        EXPECT_EQ(x->NewExcelBook(false), S_OK);
        return x;
    }
    static std::string run(const std::string& command)
    {
        std::string out;
        FILE* f = popen((command + " 2>&1").c_str(), "r");
        char buf[4096];
        for (std::size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;)
            out.append(buf, n);
        EXPECT_EQ(pclose(f), 0) << out;
        return out;
    }
    static std::string script(const std::string& args)
    {
        return run("/usr/bin/python3 " SUITE_SOURCE_DIR "/host/tests/data/" + args);
    }
    fs::path dir;
};

} // namespace

TEST(ColumnLetters, CountInBijectiveBase26BothWays)
{
    struct Row {
        int number;
        const wchar_t* letters;
    } rows[] = {{1, L"A"},   {26, L"Z"},   {27, L"AA"},   {52, L"AZ"},
                {53, L"BA"}, {702, L"ZZ"}, {703, L"AAA"}, {16384, L"XFD"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.number);
        wchar_t out[20];
        CMSExcel::Num2Alpha(r.number, out);
        EXPECT_STREQ(out, r.letters);
        EXPECT_EQ(CMSExcel::Alpha2Num(r.letters), r.number);
    }
    wchar_t out[20] = L"x";
    CMSExcel::Num2Alpha(0, out);
    EXPECT_STREQ(out, L"");
    CMSExcel::Num2Alpha(-3, out);
    EXPECT_STREQ(out, L"");
    CMSExcel::Num2Alpha(INT_MAX, out);
    EXPECT_EQ(CMSExcel::Alpha2Num(out), INT_MAX);
    EXPECT_EQ(CMSExcel::Alpha2Num(L"ab"), 28);
    EXPECT_EQ(CMSExcel::Alpha2Num(L"AB12"), 28);
    EXPECT_EQ(CMSExcel::Alpha2Num(L""), 0);
    EXPECT_EQ(CMSExcel::Alpha2Num(L"ZZZZZZZZZZZZZZZZ"), INT_MAX); // held, not overflowed
}

TEST(RangeAddresses, BuildAndParse)
{
    CMSExcel x;
    CString address;
    EXPECT_EQ(x.GetRangeStr(1, 1, 3, 28, address), 1);
    EXPECT_EQ(address, L"A1:AB3");
    int r1 = -1, c1 = -1, r2 = -1, c2 = -1;
    EXPECT_EQ(x.GetRangeNum(L"$A$1:$AB$3", r1, c1, r2, c2), 1);
    EXPECT_EQ(r1, 1);
    EXPECT_EQ(c1, 1);
    EXPECT_EQ(r2, 3);
    EXPECT_EQ(c2, 28);
    for (const wchar_t* other : {L"A1:AB3", L"$A$1", L"", L"$A$1:$B"}) {
        int a = -7, b = -7, c = -7, d = -7;
        EXPECT_EQ(x.GetRangeNum(other, a, b, c, d), 0);
        EXPECT_EQ(a + b + c + d, -28) << "outputs untouched";
    }
}

TEST_F(MSExcel, NothingIsCalledBeforeAConnection)
{
    Excel x = make();
    CString text = L"kept";
    int l = 5, r = 5, t = 5, b = 5, h = 5, v = 5;
    double wd = 5, ht = 5;
    EXPECT_EQ(x->SetVisible(true), E_FAIL);
    EXPECT_EQ(x->GetCellInfo(1, 1, l, r, t, b, h, v, wd, ht, text), E_FAIL);
    EXPECT_EQ(text, L"kept");
    EXPECT_EQ(l + r + t + b + h + v, 30);
    EXPECT_EQ(x->GetExcelValue(L"A1", text), E_FAIL);
    EXPECT_EQ(x->SetExcelBorder(L"A1:B2", 1), E_FAIL);
    EXPECT_EQ(x->MoveCursor(2), E_FAIL);
    EXPECT_EQ(x->Quit(), E_FAIL);

    // Connected but without a workbook, range operations still refuse.
    Excel y = withBook();
    y->workbook->Release();
    y->workbook = nullptr;
    EXPECT_EQ(y->SetRowHt(L"A1", 2), E_FAIL);
    EXPECT_EQ(y->GetMergeRange(1, 1, text), E_FAIL);
}

TEST_F(MSExcel, AttachingTellsWhyItFailed)
{
    ASSERT_TRUE(host::unregisterSpreadsheetApplication());
    EXPECT_EQ(make()->InitializeOle(), -1);
    EXPECT_EQ(make()->GetExcel(), -1);
    ASSERT_TRUE(host::registerSpreadsheetApplication());
    EXPECT_EQ(make()->InitializeOle(), -2);

    Excel starter = withBook(); // runs, invisible
    EXPECT_EQ(starter->Quit(), S_OK);
    Excel attached = make();
    EXPECT_EQ(attached->GetExcel(), -3);
    EXPECT_EQ(attached->wndCount, 0);
    EXPECT_EQ(attached->SetVisible(true), S_OK);
    EXPECT_EQ(attached->GetExcel(), 1);
    ASSERT_NE(attached->excelWnd, nullptr);
    wchar_t title[255];
    GetWindowTextW(attached->excelWnd, title, 255);
    EXPECT_STREQ(title, L"Book1 - Excel");
    EXPECT_EQ(attached->wndCount, 1);
    EXPECT_EQ(attached->Quit(), S_OK);
    EXPECT_EQ(attached->Quit(), E_FAIL); // twice
}

TEST_F(MSExcel, TheApartmentIsLeftOnlyAsOftenAsItWasEntered)
{
    ASSERT_EQ(CoInitialize(nullptr), S_OK); // the host's own entry
    DeleteCMSExcel(CreateCMSExcel());       // never connected
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE) << "the host's entry was taken back";
    CoUninitialize();
    {
        Excel x = withBook();
        EXPECT_EQ(x->InitializeOle(), 1); // a second entry
    }
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    CoUninitialize();
    CoUninitialize();
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    CoUninitialize();
}

TEST_F(MSExcel, CellTextsAndTheStatusOfEachCellOperation)
{
    Excel x = withBook();
    CString text = L"old";
    EXPECT_EQ(x->GetCellText(1, 1, text), S_OK);
    EXPECT_EQ(text, L"");
    EXPECT_EQ(x->SetCellText(1, 1, L"2.5"), S_OK);
    EXPECT_EQ(x->GetCellText(1, 1, text), S_OK);
    EXPECT_EQ(text, L"2.500000");
    EXPECT_EQ(x->SetCellText(1, 2, L"STA. 0+020"), S_OK);
    EXPECT_EQ(x->GetCellText(1, 2, text), S_OK);
    EXPECT_EQ(text, L"STA. 0+020");
    EXPECT_EQ(x->GetExcelValue(L"A1", text), S_OK);
    EXPECT_EQ(text, L"2.500000");

    // A refused value reports its own failure, not the success before it.
    ASSERT_EQ(x->ProtectExcelSheet(1, L"pw"), S_OK);
    EXPECT_EQ(x->SetCellText(1, 1, L"9"), DISP_E_EXCEPTION);
    EXPECT_EQ(x->SetActiveCellText(L"9"), DISP_E_EXCEPTION);
    EXPECT_EQ(x->UnProtectExcelSheet(1, L"wrong"), DISP_E_EXCEPTION);
    EXPECT_EQ(x->UnProtectExcelSheet(1, L"pw"), S_OK);
    EXPECT_EQ(x->SetActiveCellText(L"9"), S_OK);
    EXPECT_EQ(x->GetCellText(1, 1, text), S_OK);
    EXPECT_EQ(text, L"9.000000");

    // A text longer than a cell holds is refused whichever way it is put,
    // and the cell keeps what it held.
    const std::wstring tooLong(32768, L'x');
    struct {
        const char* way;
        std::function<long()> put;
    } puts[] = {
        {"SetCellText", [&] { return x->SetCellText(1, 1, tooLong.c_str()); }},
        {"SetExcelValue", [&] { return x->SetExcelValue(L"A1", tooLong.c_str(), true, 3); }},
    };
    for (const auto& p : puts) {
        EXPECT_EQ(p.put(), DISP_E_EXCEPTION) << p.way;
        EXPECT_EQ(x->GetCellText(1, 1, text), S_OK) << p.way;
        EXPECT_EQ(text, L"9.000000") << p.way;
    }
}

TEST_F(MSExcel, TheCursorMovesButNeverPastTheFirstRowOrColumn)
{
    Excel x = withBook();
    struct Row {
        int fromRow, fromCol, direction, row, col;
    } rows[] = {
        {1, 1, 1, 1, 1}, // left on the first column: stays
        {1, 1, 3, 1, 1}, // up on the first row: stays
        {4, 4, 1, 4, 3}, {4, 4, 2, 4, 5}, {4, 4, 3, 3, 4},
        {4, 4, 4, 5, 4}, {4, 4, 7, 4, 4}, // no direction: selected again
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.direction);
        ASSERT_EQ(x->SetActiveCell(r.fromRow, r.fromCol), S_OK);
        EXPECT_EQ(x->MoveCursor(r.direction), S_OK);
        int row = 0, col = 0;
        EXPECT_EQ(x->GetActiveCell(row, col), S_OK);
        EXPECT_EQ(row, r.row);
        EXPECT_EQ(col, r.col);
    }
    // Rows past 32767 come back whole.
    ASSERT_EQ(x->SetActiveCell(40000, 30), S_OK);
    int row = 0, col = 0;
    CString letters;
    EXPECT_EQ(x->GetSelectedCell(row, col, letters), 1);
    EXPECT_EQ(row, 40000);
    EXPECT_EQ(col, 30);
    EXPECT_EQ(letters, L"AD");
}

TEST_F(MSExcel, CellInformationHonoursTheNumberFormat)
{
    Excel x = withBook();
    // What the spreadsheet shows: each section its own decimals, halves
    // rounded away from zero on the number's 15 digits (0.125 is 12.5 %,
    // 1.005 and 2.675 are stored a hair below their halves).
    struct Row {
        const char* name;
        const wchar_t* format;
        const wchar_t* value;
        const wchar_t* text;
    } rows[] = {
        {"decimals", L"0.00", L"3", L"3.00"},
        {"general", L"General", L"3", L"3"},
        {"no decimals", L"0", L"3", L"3"},
        {"rounded", L"0", L"2.6", L"3"},
        {"grouped", L"#,##0.000", L"2.5", L"2.500"},
        {"text format", L"@", L"007", L"007"},
        {"general in Korean", L"G/표준", L"4.25", L"4.25"},
        {"a text under a number format", L"0.00", L"측점", L"측점"},
        {"positive section", L"#,##0.00;[Red](#,##0.00)", L"1234.5", L"1,234.50"},
        {"negative section", L"#,##0.00;[Red](#,##0.00)", L"-1234.5", L"(1,234.50)"},
        {"each section its decimals", L"0.00;(0.0)", L"-2.25", L"(2.3)"},
        {"zero section", L"0.0;-0.0;\"없음\"", L"0", L"없음"},
        {"percent half away from zero", L"0%", L"0.125", L"13%"},
        {"percent of a binary half", L"0%", L"0.145", L"15%"},
        {"percent with decimals", L"0.0%", L"0.0125", L"1.3%"},
        {"decimal half", L"0.00", L"1.005", L"1.01"},
        {"another decimal half", L"0.00", L"2.675", L"2.68"},
        {"negative half", L"0", L"-2.5", L"-3"},
        {"millions grouped", L"#,##0", L"1234567", L"1,234,567"},
        {"thousands by a trailing comma", L"0.0,", L"12345", L"12.3"},
        {"millions by two trailing commas", L"0,,", L"1234567890", L"1235"},
        {"millions by two trailing commas, grouped", L"#,##0.00,,", L"1234567890", L"1,234.57"},
        {"thousand millions by three", L"0.00,,,", L"1234567890", L"1.23"},
        {"thousands grouped", L"#,##0,", L"1234567", L"1,235"},
        {"millions before a literal", L"0.0,,\" M\"", L"12345678", L"12.3 M"},
        {"literal sign", L"\"$\"#,##0.00", L"-1234.5", L"-$1,234.50"},
        {"exponent", L"0.00E+00", L"12345", L"1.23E+04"},
        {"optional decimals", L"0.0#", L"1.5", L"1.5"},
        {"a date stays the number", L"yyyy-mm-dd", L"45000", L"45000"},
    };
    int r = 1;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CString address;
        x->GetRangeStr(r, 1, r, 1, address);
        ASSERT_EQ(x->SetExcelCellFormat(address, row.format), S_OK);
        ASSERT_EQ(x->SetCellText(r, 1, row.value), S_OK);
        int l, rt, t, b, h, v;
        double wd, ht;
        CString text;
        EXPECT_EQ(x->GetCellInfo(r, 1, l, rt, t, b, h, v, wd, ht, text), S_OK);
        EXPECT_EQ(text, row.text);
        ++r;
    }
    // SetRowHt asks for 20 points a line.
    EXPECT_EQ(x->SetRowHt(L"A2:C2", 3), S_OK);
    int l, rt, t, b, h, v;
    double wd, ht;
    CString text;
    EXPECT_EQ(x->GetCellInfo(2, 2, l, rt, t, b, h, v, wd, ht, text), S_OK);
    EXPECT_EQ(ht, 60);
    EXPECT_EQ(wd, 48); // the default column, 64 pixels
}

TEST_F(MSExcel, AWorkbookFromAnotherProgramReadsCellByCell)
{
    fs::path file = dir / "other.xlsx";
    script("sheetapp_xlsx.py make '" + file.string() + "'");
    Excel x = make();
    ASSERT_EQ(x->OpenExcelBook(w(file.string()).c_str(), false), S_OK);

    int l, r, t, b, h, v;
    double wd, ht;
    CString text;
    ASSERT_EQ(x->GetCellInfo(2, 1, l, r, t, b, h, v, wd, ht, text), S_OK);
    EXPECT_EQ(text, L"병합");
    EXPECT_EQ(h, -4108);
    EXPECT_EQ(v, -4108);
    EXPECT_EQ(l, 2); // thin
    EXPECT_EQ(t, 2);
    EXPECT_EQ(ht, 30);
    EXPECT_EQ(wd, 63); // 12 characters stored with the padding: 84 pixels
    ASSERT_EQ(x->GetCellInfo(2, 4, l, r, t, b, h, v, wd, ht, text), S_OK);
    EXPECT_EQ(l, 2);
    ASSERT_EQ(x->GetCellInfo(4, 1, l, r, t, b, h, v, wd, ht, text), S_OK);
    EXPECT_EQ(text, L"첫 줄\n둘째 줄");
    struct Row {
        int col;
        const wchar_t* text;
    } numbers[] = {{2, L"2.50"}, {3, L"3"}, {4, L"4.25"}, {5, L"007"}};
    for (const Row& n : numbers) {
        ASSERT_EQ(x->GetCellInfo(1, n.col, l, r, t, b, h, v, wd, ht, text), S_OK);
        EXPECT_EQ(text, n.text);
    }

    CString address;
    EXPECT_EQ(x->GetMergeRange(1, 1, address), S_OK);
    EXPECT_EQ(address, L"");
    EXPECT_EQ(x->GetMergeRange(3, 2, address), S_OK);
    EXPECT_EQ(address, L"$A$2:$B$3");
    int row, col, rows, cols;
    CString first, last;
    EXPECT_EQ(x->GetRange(rows, cols, address), S_OK);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(cols, 2);
    EXPECT_EQ(x->GetSelectedRange(row, col, rows, cols, address, first, last), 1);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(col, 1);
    EXPECT_EQ(first, L"A");
    EXPECT_EQ(last, L"B");
}

TEST_F(MSExcel, ATableWrittenChartedAndSavedReadsBackInAnotherProgram)
{
    Excel x = withBook();
    ASSERT_EQ(x->SetExcelSheetName(1, L"수량표"), S_OK);
    EXPECT_EQ(x->SetExcelBorder(L"A1:B1", 1), S_OK);
    EXPECT_EQ(x->MergeExcelCells(L"A1:B1"), S_OK);
    EXPECT_EQ(x->SetExcelValue(L"A1:B1", L"토공 수량", true, 3), S_OK);
    const wchar_t* cells[][2] = {
        {L"A2", L"절토"}, {L"B2", L"120.5"}, {L"A3", L"성토"}, {L"B3", L"80.25"}};
    for (auto& c : cells) {
        EXPECT_EQ(x->SetExcelBorder(c[0], 1), S_OK);
        EXPECT_EQ(x->SetExcelValue(c[0], c[1], true, 3), S_OK);
    }
    EXPECT_EQ(x->SetRowHt(L"A2:B2", 2), S_OK);
    EXPECT_EQ(x->SetExcelCellFormat(L"B2:B3", L"0.00"), S_OK);
    EXPECT_EQ(x->SetExcelFont(L"A1", L"돋움", 12, 0xFF, true, false), S_OK);
    EXPECT_EQ(x->SetExcelBackgroundColor(L"A2:A3", 0xCCFFFF, 1), S_OK);
    EXPECT_EQ(x->GetExcelBorder2(L"B3"), S_OK);
    EXPECT_EQ(x->AutoFitExcelColumn(L"A:B"), S_OK);
    EXPECT_EQ(x->AddExcelChart(L"A2:B3", L"토공량", 51, 150, 10, 300, 180, 1, 1), S_OK);
    ASSERT_EQ(x->ProtectExcelSheet(1, L"pw"), S_OK);
    fs::path file = dir / "수량.xlsx";
    ASSERT_EQ(x->SaveAs(w(file.string()).c_str(), 51), S_OK);

    std::string dump = script("xlsx_dump.py '" + file.string() + "'");
    for (const char* fact :
         {"sheet 수량표", "merge A1:B1", "row 2 40",
          "A1 '토공 수량' font 돋움 12 bold align center/center border thin/thin/thin/thin",
          "A2 '절토' font Calibri 11 align center/center border thin/thin/thin/thin fill solid",
          "B2 120.5 font Calibri 11 align center/center border thin/thin/thin/thin fill - "
          "format 0.00",
          "B3 80.25 font Calibri 11 align center/center border thin/thin/thick/thin"}) {
        EXPECT_NE(dump.find(fact), std::string::npos) << fact << "\n" << dump;
    }
    std::string facts = script("sheetapp_xlsx.py facts '" + file.string() + "'");
    EXPECT_NE(facts.find("sheet 수량표 protected True password CF75"), std::string::npos) << facts;
    // Plotted by rows (1): one series a row, named by its first cell.
    EXPECT_NE(facts.find("chart xl/charts/chart1.xml title True series 2"), std::string::npos)
        << facts;
}

namespace {
// A line as (x1, y1, x2, y2).
std::vector<std::array<double, 4>> linesOf(const CTbl& t)
{
    std::vector<std::array<double, 4>> out;
    for (const DP4* l : t.Lines)
        out.push_back({l->first, l->second, l->third, l->fourth});
    return out;
}
} // namespace

TEST_F(MSExcel, ABlockOfCellsBecomesATableOfLinesAndTexts)
{
    fs::path file = dir / "other.xlsx";
    script("sheetapp_xlsx.py make '" + file.string() + "'");
    Excel x = make();
    ASSERT_EQ(x->OpenExcelBook(w(file.string()).c_str(), false), S_OK);
    CTbl table;

    // The 2 x 2 merged and framed area (columns 63 and 48 points wide, rows
    // 30 and 15 high): one centred text and the four lines of its outline.
    ASSERT_EQ(x->GetTbl(2, 1, 2, 2, table), 1);
    using L = std::array<double, 4>;
    EXPECT_EQ(
        linesOf(table),
        (std::vector<L>{{0, -45, 111, -45}, {0, 0, 111, 0}, {0, 0, 0, -45}, {111, 0, 111, -45}}));
    ASSERT_EQ(table.NTexts, 1);
    const CTblTxt& t = *table.Texts[0];
    EXPECT_STREQ(t.Text, L"병합");
    EXPECT_EQ(t.HMode, 1);
    EXPECT_EQ(t.VMode, 2);
    EXPECT_EQ(t.VarNo, -1);
    EXPECT_STREQ(t.Style, L"Standard");
    EXPECT_DOUBLE_EQ(t.X, 55.5);
    EXPECT_DOUBLE_EQ(t.Y, -22.5);
    EXPECT_DOUBLE_EQ(t.Height, 7.5);
    EXPECT_STREQ(table.CalcName, L"기본계산항목");
    int row = 0, col = 0;
    x->GetActiveCell(row, col);
    EXPECT_EQ(row, 2) << "the cursor is back on the block's first cell";
    EXPECT_EQ(col, 1);

    // A line two cells share (the first's right, the second's left) once;
    // the first cell's left edge is the merged area's right border.
    ASSERT_EQ(x->GetTbl(2, 3, 1, 2, table), 1);
    EXPECT_EQ(linesOf(table), (std::vector<L>{{0, 0, 0, -30}, {48, 0, 48, -30}}));
    ASSERT_EQ(table.NTexts, 2);
    EXPECT_EQ(table.Texts[0]->HMode, 0); // general: from the left
    EXPECT_DOUBLE_EQ(table.Texts[0]->X, 3.75);

    // A text with a line feed: two records 1.5 h apart, the first 0.75 h
    // above the middle.
    ASSERT_EQ(x->GetTbl(4, 1, 1, 1, table), 1);
    ASSERT_EQ(table.NTexts, 2);
    EXPECT_STREQ(table.Texts[0]->Text, L"첫 줄");
    EXPECT_STREQ(table.Texts[1]->Text, L"둘째 줄");
    double h = table.Texts[0]->Height;
    EXPECT_DOUBLE_EQ(h, 3.75);
    EXPECT_DOUBLE_EQ(table.Texts[0]->Y, -7.5 + 0.75 * h);
    EXPECT_DOUBLE_EQ(table.Texts[1]->Y, -7.5 - 0.75 * h);

    // An empty block empties the table.
    ASSERT_EQ(x->GetTbl(2, 1, 2, 2, table), 1);
    ASSERT_EQ(x->GetTbl(2, 1, 0, 3, table), 1);
    EXPECT_EQ(table.NLines, 0);
    EXPECT_EQ(table.NTexts, 0);
}

TEST_F(MSExcel, ATableFromADrawingGoesToTheWorksheetAndComesBack)
{
    auto cell = [](const wchar_t* text, int col1, int row1, int col2, int row2, int lines) {
        DP4CELL c;
        c.text = text;
        c.colStart = col1;
        c.rowStart = row1;
        c.colEnd = col2;
        c.rowEnd = row2;
        c.lineCount = lines;
        return c;
    };
    std::vector<DP4CELL> cells{
        cell(L"토공 수량", 0, 0, 1, 0, 1), // merged over two columns: A1:B1
        cell(L"절토", 0, 1, 0, 1, 1),       cell(L"120.5", 1, 1, 1, 1, 1),
        cell(L"가\n나\n다", 0, 2, 0, 2, 3), // three lines: the row 60 points high
        cell(L"", 1, 2, 1, 2, 0),           // framed, without a value
    };
    Excel x = withBook();
    ASSERT_EQ(x->ExportTbl(1, 1, cells), 1);
    EXPECT_EQ(x->AddExcelChart(L"A2:B2", L"토공량", 51, 150, 10, 300, 180, 1, 1), S_OK);
    fs::path file = dir / "export.xlsx";
    ASSERT_EQ(x->SaveAs(w(file.string()).c_str(), 51), S_OK);

    std::string dump = script("xlsx_dump.py '" + file.string() + "'");
    for (const char* fact :
         {"merge A1:B1", "row 3 60", "A1 '토공 수량' font Calibri 11 align center/center",
          "A2 '절토'", "B2 120.5", "A3 '가\\n나\\n다'",
          "B3 None font Calibri 11 align -/- border thin/thin/thin/thin"}) {
        EXPECT_NE(dump.find(fact), std::string::npos) << fact << "\n" << dump;
    }
    EXPECT_EQ(dump.find("merge A2"), std::string::npos) << dump;
    std::string facts = script("sheetapp_xlsx.py facts '" + file.string() + "'");
    EXPECT_NE(facts.find("chart xl/charts/chart1.xml title True"), std::string::npos) << facts;

    // And back into a quantity table: four horizontal lines across, the
    // outer verticals and the one between the lower cells; one text for
    // the title and each cell line.
    CTbl table;
    ASSERT_EQ(x->GetTbl(1, 1, 3, 2, table), 1);
    EXPECT_EQ(table.NLines, 7);
    ASSERT_EQ(table.NTexts, 6);
    EXPECT_STREQ(table.Texts[0]->Text, L"토공 수량");
    EXPECT_EQ(table.Texts[0]->HMode, 1);
    EXPECT_STREQ(table.Texts[5]->Text, L"다");
    EXPECT_EQ(table.Texts[3]->Y - table.Texts[5]->Y, 2 * 1.5 * table.Texts[3]->Height);
}

namespace {
// A new book in a new, hidden application, in a running host whose user
// interface the test scripts.
class MSExcelInHost : public HostAppTest {
protected:
    void SetUp() override
    {
        HostAppTest::SetUp();
        ASSERT_TRUE(host::registerSpreadsheetApplication());
        excel.reset(CreateCMSExcel());
        ASSERT_EQ(excel->NewExcelBook(false), S_OK);
    }
    void TearDown() override
    {
        excel.reset();
        host::endRunningObjects();
        HostAppTest::TearDown();
    }
    Excel excel;
};

std::vector<std::wstring> textsOf(const CTbl& t)
{
    std::vector<std::wstring> out;
    for (const CTblTxt* x : t.Texts)
        out.push_back(x->Text);
    return out;
}
} // namespace

TEST_F(MSExcelInHost, ATableReadGoesNoFurtherThanTheSheetIsUsedAndStopsAtEsc)
{
    CMSExcel* x = excel.get();
    for (const wchar_t* cell : {L"A1", L"B1", L"A2", L"B2", L"A3", L"B3"})
        ASSERT_EQ(x->SetExcelBorder(cell, 1), S_OK);
    ASSERT_EQ(x->SetCellText(1, 1, L"측점"), S_OK);
    ASSERT_EQ(x->SetCellText(3, 2, L"12.5"), S_OK);
    CTbl block, columns;
    ASSERT_EQ(x->GetTbl(1, 1, 3, 2, block), 1);
    ASSERT_EQ(block.NLines, 7); // four rows of lines across, three down

    // Whole columns read as the block the sheet uses: the same table.
    ASSERT_EQ(x->GetTbl(1, 1, 1048576, 2, columns), 1);
    EXPECT_EQ(linesOf(columns), linesOf(block));
    EXPECT_EQ(textsOf(columns), textsOf(block));
    EXPECT_TRUE(said(L"[Progress")) << "the meter shows the reading";

    // ESC while the cells are read: the table stays as it was.
    ui.addAnswer(L"~esc 2");
    EXPECT_EQ(x->GetTbl(2, 1, 2, 2, columns), 0);
    EXPECT_EQ(linesOf(columns), linesOf(block));
    int row = 0, col = 0;
    x->GetActiveCell(row, col);
    EXPECT_EQ(row, 2) << "the cursor is back on the block's first cell";

    // A block of a used sheet too large to be a table is refused, not read.
    ASSERT_EQ(x->SetCellText(300000, 3, L"far"), S_OK);
    EXPECT_EQ(x->GetTbl(1, 1, 1048576, 3, columns), 0);
    EXPECT_TRUE(said(L"표가 너무 커서 읽지 않았습니다 (300000행 × 3열)."));
    EXPECT_EQ(linesOf(columns), linesOf(block));
    ASSERT_EQ(x->SetCellText(300000, 3, L""), S_OK); // nothing left there
    ASSERT_EQ(x->GetTbl(1, 1, 1048576, 3, columns), 1);
    EXPECT_EQ(textsOf(columns), textsOf(block));
}
