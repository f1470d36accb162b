// GridControlTest.cpp - the grid control without a screen: ten thousand
// rows filled, sorted, searched and edited; the user's clicks, selections,
// menus, check boxes, lists and tabs reaching the grid's notifications, a
// hidden column out of reach; the kit's find and replace dialogs; the grid
// in the transcript.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "HostDialog.h"
#include "HostFormat.h"
#include "HostGrid.h"

namespace {

// Ties the registered template to the dialog class and to the Create calls, which look the
// template up by this number.
constexpr UINT kGridDialog = 7132;

// A point grid as the survey plug-in has one: number, N, E, Z, code and
// a hidden handle; headings centred, cells right-aligned.
class CPointGrid : public CUGCtrl {
public:
    // OnSetup reads this while the window is being created, so a test sets it before Create.
    long rows = 0;
    bool tickHeading = false; // the first heading a ticked check box
    // The notifications in the order they arrive. Tests compare the whole list, so an extra,
    // missing or misplaced call fails them.
    std::vector<std::wstring> seen;

    void OnSetup() override
    {
        SetNumberRows(rows);
        SetNumberCols(6);
        SetSH_Width(0);
        SetColWidth(0, 50);
        SetColWidth(4, 60);
        // Zero width hides the column from the user's clicks, yet code can still read and write
        // its cells, as the tests do with the handle.
        SetColWidth(5, 0);
        const wchar_t* heads[] = {L"측번", L"N", L"E", L"Z", L"PCode"};
        // Row -1 is the heading row. The hidden column gets no heading, which is why the
        // transcript shows an empty one for it.
        for (int c = 0; c < 5; ++c)
            QuickSetText(c, -1, heads[c]);
        // A check box keeps its state in the cell's text, \"1\" for ticked, so the heading's words
        // have to move to the label text.
        if (tickHeading) {
            QuickSetCellType(0, -1, UGCT_CHECKBOX);
            QuickSetLabelText(0, -1, heads[0]);
            QuickSetText(0, -1, L"1");
        }
        SetMultiSelectMode(TRUE);
        EnableMenu(TRUE);
        SetUniformRowHeight(TRUE);
        // Tab ids start at 0 and the names at 1: choosing Sheet3 is notified as tab 2.
        for (int i = 0; i < 3; ++i)
            AddTab(hostFormat(L"Sheet%d", i + 1), i);
        SetTabWidth(250);
    }
    // The alignment is supplied as a cell is read, so it holds for cells that were never given
    // one, and survives sorting and editing.
    void OnGetCell(int, long row, CUGCell* cell) override
    {
        cell->SetAlignment(row == -1 ? UG_ALIGNCENTER : UG_ALIGNRIGHT);
    }
    void OnSetCell(int col, long row, CUGCell* cell) override { OnGetCell(col, row, cell); }
    // Logs the press and skips the release, so one click gives one entry. A check box has already
    // changed by then: the text logged for it is the new state.
    void OnLClicked(int col, long row, int updn, RECT*, POINT*, int) override
    {
        if (updn)
            seen.push_back(hostFormat(L"click %d,%ld %s", col, row, QuickGetText(col, row)));
    }
    // StartEdit is given no cell and works on the current one, which the click before the double
    // click has just set.
    void OnDClicked(int, long, RECT*, POINT*, BOOL) override { StartEdit(); }
    // Logs the text before judging it, so refused attempts are in the list too. A false result
    // keeps the editor open with the cell unchanged; \"A 1\" is turned down this way and \"A1\"
    // goes in.
    int OnEditFinish(int col, long row, CWnd*, const wchar_t* text, BOOL cancel) override
    {
        seen.push_back(
            hostFormat(L"edit %d,%ld %s%s", col, row, text, cancel ? L" cancelled" : L""));
        // A code holds no blanks.
        return std::wstring(text).find(L' ') == std::wstring::npos;
    }
    // Unlike the cell clicks, this logs the release. A check box heading has been toggled by then,
    // so the text shows its new state.
    void OnTH_LClicked(int col, long, int updn, RECT*, POINT*, BOOL) override
    {
        if (!updn)
            seen.push_back(hostFormat(L"heading %d %s", col, QuickGetText(col, -1)));
    }
    int OnMenuStart(int col, long, int section) override
    {
        // The menu is rebuilt for each opening; without emptying it, items from the last one would
        // pile up. Outside column 4 of the grid section it stays empty, and the item asked for
        // cannot be chosen.
        EmptyMenu();
        if (section == UG_GRID && col == 4) {
            AddMenuItem(8000, L"찾기");
            AddMenuItem(5000, L"측점변경");
        }
        return TRUE;
    }
    void OnMenuCommand(int col, long row, int section, int item) override
    {
        int c0 = 0, c1 = 0;
        long r0 = 0, r1 = 0;
        // Records the selection as it stands when the command arrives, which shows whether opening
        // the menu kept the block the user had selected.
        std::wstring block = EnumFirstBlock(&c0, &r0, &c1, &r1) == UG_SUCCESS
                                 ? hostFormat(L" block %d,%ld-%d,%ld", c0, r0, c1, r1)
                                 : std::wstring(L" no block");
        seen.push_back(hostFormat(L"menu %d at %d,%ld in %d", item, col, row, section) + block);
    }
    void OnTabSelected(int id) override { seen.push_back(hostFormat(L"tab %d", id)); }
    // The meaning of param depends on the cell type: for a check box it is the new state, for a
    // drop list the index of the chosen item, counted from 0.
    int OnCellTypeNotify(long, int col, long row, long msg, LONG_PTR param) override
    {
        seen.push_back(hostFormat(L"cell type %ld at %d,%ld: %ld", msg, col, row, long(param)));
        return TRUE;
    }
};

class CGridDlg : public CDialog {
public:
    CGridDlg() : CDialog(kGridDialog) {}
    CPointGrid grid;

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        // The id must be that of the Static in the template, whose place the grid takes. The base
        // class runs first, so the dialog's own setup is done when the grid attaches.
        grid.AttachGrid(this, 275);
        return TRUE;
    }
};

class GridControlTest : public HostAppTest {
protected:
    void SetUp() override
    {
        HostAppTest::SetUp();
        using K = host::ControlKind;
        host::DialogTemplate t(kGridDialog, L"측점리스트", 260, 200);
        t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
        t.controls = {
            {K::Static, 275, L"Static", SS_SUNKEN, {2, 2, 250, 180}},
            {K::PushButton, 201, L"측점추가"},
        };
        // Registered for each test before it can call Create, which finds the dialog by number.
        host::addDialogTemplate(nullptr, std::move(t));
    }
    // Opens the window with a grid of n rows filled with points.
    void open(long n)
    {
        dlg.grid.rows = n;
        ASSERT_TRUE(dlg.Create(kGridDialog, zcedGetZcadFrame()));
        for (long r = 0; r < n; ++r) {
            CPointGrid& g = dlg.grid;
            g.QuickSetText(0, r, hostFormat(L"P%05ld", r).c_str());
            // 7919 is prime, so for the row counts used here each remainder from 0 to n - 1 comes
            // up once, out of order. With 10000 rows, row 1 gets 8919.000.
            g.QuickSetText(1, r, hostFormat(L"%.3f", 1000.0 + double((r * 7919) % n)).c_str());
            g.QuickSetText(2, r, hostFormat(L"%.3f", 2000.0 + double(r)).c_str());
            // The remainders repeat every 1000 rows, so 10000 rows hold each height from 0.0 to
            // 99.9 ten times. Those ties are what the stable sort is tested on.
            g.QuickSetText(3, r, hostFormat(L"%.3f", double((r * 104729) % 1000) / 10.0).c_str());
            g.QuickSetText(4, r, r % 10 == 0 ? L"Stein" : L"PT");
            g.QuickSetText(5, r, hostFormat(L"%lX", 0x100 + r).c_str());
        }
        // Drops the output of opening the window, so that later checks see just what the test
        // itself causes.
        ui.clearTranscript();
    }
    // Carries out directive lines as the command prompt would.
    void act(const std::vector<std::wstring>& lines)
    {
        // The lines are queued first; a single read then works through them in order, since they
        // are directives and not an answer to a prompt.
        ui.addAnswers(lines);
        ui.readAnswer();
    }
    CGridDlg dlg;
};

TEST_F(GridControlTest, TenThousandRowsFilledSortedSearchedAndEdited)
{
    open(10000);
    CPointGrid& g = dlg.grid;
    ASSERT_EQ(g.GetNumberRows(), 10000);
    EXPECT_STREQ(g.QuickGetText(0, 9999), L"P09999");
    CUGCell cell;
    ASSERT_EQ(g.GetCell(2, 5, &cell), UG_SUCCESS);
    EXPECT_EQ(cell.GetAlignment(), UG_ALIGNRIGHT) << "the grid's alignment on every read";
    g.GetCell(2, -1, &cell);
    EXPECT_EQ(cell.GetAlignment(), UG_ALIGNCENTER);
    // Valid columns are 0 to 5 and valid rows 0 to 9999, so these two reads are one past the end.
    EXPECT_EQ(g.GetCell(6, 0, &cell), UG_ERROR);
    EXPECT_EQ(g.GetCell(0, 10000, &cell), UG_ERROR);

    // Sorted by Z as numbers, ties kept in their order; then descending.
    ASSERT_EQ(g.SortBy(3), UG_SUCCESS);
    // Lower than any height in the grid, so the first row passes the comparison.
    double last = -1;
    long lastNumber = -1;
    for (long r = 0; r < 10000; ++r) {
        double z = std::wcstod(g.QuickGetText(3, r), nullptr);
        // Skips the letter P; the digits give the row's place before the sort, by which ties are
        // judged.
        long number = std::wcstol(g.QuickGetText(0, r) + 1, nullptr, 10);
        ASSERT_GE(z, last) << "row " << r;
        if (z == last) {
            ASSERT_GT(number, lastNumber) << "a stable sort keeps equal rows in order";
        }
        last = z;
        lastNumber = number;
    }
    ASSERT_EQ(g.SortBy(0, UG_SORT_DESCENDING), UG_SUCCESS);
    EXPECT_STREQ(g.QuickGetText(0, 0), L"P09999");
    // The handle was written as hex of 0x100 plus the row: 256 + 9999 = 10255, which is 280F.
    EXPECT_STREQ(g.QuickGetText(5, 0), L"280F") << "the whole row moves with its key";

    // Searching: whole text, a part, letter case, upwards, one column.
    int col = 0;
    long row = 0;
    ASSERT_EQ(g.FindInAllCols(L"P00042", &col, &row, 0), UG_SUCCESS);
    EXPECT_EQ(col, 0);
    // In descending order point n stands in row 9999 - n.
    EXPECT_EQ(row, 9999 - 42);
    // The search starts from the position passed in and overwrites it with the hit, so it is set
    // back before searching anew.
    col = 0;
    row = 0;
    EXPECT_EQ(g.FindInAllCols(L"p00042", &col, &row, 0), UG_NA)
        << "letter case counts unless told otherwise";
    EXPECT_EQ(g.FindInAllCols(L"p00042", &col, &row, UG_FIND_CASEINSENSITIVE), UG_SUCCESS);
    col = 4;
    row = 0;
    ASSERT_EQ(g.Find(L"ste", &col, &row, UG_FIND_PARTIAL | UG_FIND_CASEINSENSITIVE), UG_SUCCESS);
    EXPECT_EQ(col, 4);
    // Codes are Stein where the point number ends in 0. Counting down from P09999, the first such
    // row is 9, holding P09990.
    EXPECT_STREQ(g.QuickGetText(0, row), L"P09990");
    long found = row;
    // Rows 0 to 8 hold no Stein, so going up from row 9 the search wraps to the bottom, where
    // P00000 is one.
    ASSERT_EQ(g.Find(L"Stein", &col, &row, UG_FIND_UP), UG_SUCCESS);
    EXPECT_EQ(row, 9999) << "upwards from the first hit wraps round to the last";
    row = found;
    // The starting cell itself is passed over: from row 9 the next hit is row 19, not row 9 again.
    ASSERT_EQ(g.Find(L"Stein", &col, &row, 0), UG_SUCCESS);
    EXPECT_EQ(row, found + 10);

    // Edited in place: a double click starts the editor, the typed text
    // goes through the grid's checks and its cell notification.
    act({L"~window 측점리스트 #grid dclick 4,9998", L"~window 측점리스트 #grid edit A 1",
         L"~window 측점리스트 #grid edit A1", L"~window 측점리스트 #grid edit B1"});
    EXPECT_STREQ(g.QuickGetText(4, 9998), L"A1");
    g.GetCell(4, 9998, &cell);
    EXPECT_EQ(cell.GetAlignment(), UG_ALIGNRIGHT);
    // There is no entry for \"B1\": the accepted \"A1\" closed the editor, so that line never
    // reaches OnEditFinish.
    EXPECT_EQ(g.seen, (std::vector<std::wstring>{L"click 4,9998 PT", L"edit 4,9998 A 1",
                                                 L"edit 4,9998 A1"}));
    EXPECT_TRUE(said(L"[Dialog \"측점리스트\"] #275 grid: the grid refuses the text; the cell is "
                     L"still being edited"));
    EXPECT_TRUE(said(L"[Dialog \"측점리스트\"] #275 grid: cell 4,9998 = \"A1\"\n"));
    EXPECT_TRUE(said(L"[Dialog \"측점리스트\"] #275 grid: no cell is being edited"));
    dlg.DestroyWindow();
}

TEST_F(GridControlTest, ClicksSelectionsMenusCheckBoxesListsAndTabs)
{
    open(20);
    CPointGrid& g = dlg.grid;
    g.QuickSetCellType(0, 3, UGCT_CHECKBOX);
    g.QuickSetText(0, 3, L"0");
    g.QuickSetLabelText(0, 3, L"P00003");
    g.QuickSetCellType(3, -1, UGCT_CHECKBOX);
    g.QuickSetText(3, -1, L"1");
    g.QuickSetCellType(1, 4, UGCT_DROPLIST);
    // A drop list takes its items from the label text, each ended by a newline. NO is therefore
    // item 1, the number its notification carries.
    g.QuickSetLabelText(1, 4, L"YES\nNO\n");
    // Valid actions are mixed with ones the grid must refuse: a hidden column, an unknown list
    // item, an unknown tab and a cell out of range. Refused ones add nothing to the notifications
    // and show up in the transcript alone.
    act({
        L"~window 측점리스트 #grid click 2,7",
        L"~window 측점리스트 #grid select 0,2 4,5",
        L"~window 측점리스트 #grid menu 4,3 측점변경",
        L"~window 측점리스트 #grid menu 1,3 측점변경",
        L"~window 측점리스트 #grid rclick 4,3",
        L"~window 측점리스트 #grid click 0,3",
        L"~window 측점리스트 #grid heading 3",
        L"~window 측점리스트 #grid heading 5",
        L"~window 측점리스트 #grid click 5,3",
        L"~window 측점리스트 #grid list 1,4 NO",
        L"~window 측점리스트 #grid list 1,4 MAYBE",
        L"~window 측점리스트 #grid tab Sheet3",
        L"~window 측점리스트 #grid tab Sheet9",
        L"~window 측점리스트 #grid click 9,9",
    });
    // Changing the tab from code notifies the grid just as the user's choice does, which gives the
    // last entry below.
    g.SetCurrentTab(1);
    // Cell 4,3 lies inside the selected block 0,2-4,5, and the menu opened there leaves the block
    // whole. For both check boxes the cell type notification comes before the click.
    EXPECT_EQ(g.seen, (std::vector<std::wstring>{
                          L"click 2,7 2007.000",
                          L"menu 5000 at 4,3 in 1 block 0,2-4,5",
                          L"cell type 1 at 0,3: 1",
                          L"click 0,3 1",
                          L"cell type 1 at 3,-1: 0",
                          L"heading 3 0",
                          L"cell type 2 at 1,4: 1",
                          L"tab 2",
                          L"tab 1",
                      }));
    // The list used in cell 1,4 made it current; the refused actions after it, such as the click
    // on 9,9, must not move it.
    EXPECT_EQ(g.GetCurrentCol(), 1);
    EXPECT_EQ(g.GetCurrentRow(), 4);
    EXPECT_STREQ(g.QuickGetText(1, 4), L"NO");
    EXPECT_EQ(g.GetCurrentTab(), 1);
    int c0 = 0, c1 = 0;
    long r0 = 0, r1 = 0;
    ASSERT_EQ(g.EnumFirstBlock(&c0, &r0, &c1, &r1), UG_SUCCESS);
    EXPECT_EQ(hostFormat(L"%d,%ld-%d,%ld", c0, r0, c1, r1), L"1,4-1,4")
        << "the cell whose list was used is selected alone";
    // Each text is looked for as a part of the transcript. Those with two lines also prove that
    // the second message follows the first directly.
    for (const wchar_t* line : {
             L"#275 grid: menu 8000 \"찾기\", 5000 \"측점변경\"\n"
             L"[Dialog \"측점리스트\"] #275 grid: OnMenuCommand(4, 3, 1, 5000)",
             L"#275 grid: the menu is empty",
             L"#275 grid: menu 8000 \"찾기\", 5000 \"측점변경\"\n[Dialog \"측점리스트\"] #275 "
             L"grid: the menu closes",
             L"#275 grid: check box 0,3 ticked",
             L"#275 grid: cell 1,4 has no item \"MAYBE\"",
             L"#275 grid: has no tab \"Sheet9\"",
             L"#275 grid: column 5 is hidden\n[Dialog \"측점리스트\"] answer: #grid click 5,3\n"
             L"[Dialog \"측점리스트\"] #275 grid: column 5 is hidden",
             L"#275 grid: has no cell 9,9",
         })
        EXPECT_TRUE(said(line)) << host::wideToUtf8(line) << "\n---\n"
                                << host::wideToUtf8(transcript());
    dlg.DestroyWindow();
}

TEST_F(GridControlTest, TheKitsFindAndReplaceDialogs)
{
    open(50);
    CPointGrid& g = dlg.grid;
    ASSERT_EQ(g.FindDialog(), UG_SUCCESS);
    // The dialog stays open between lines, so a second search can follow the first. The lower-case
    // text still finds P00042, because Match case is left unticked.
    act({L"~window Find #Find what:=p00042", L"~window Find [Find Next]",
         L"~window Find #Find what:=none", L"~window Find [Find Next]", L"~window Find [Cancel]"});
    EXPECT_EQ(g.GetCurrentRow(), 42);
    EXPECT_TRUE(said(L"[Dialog \"Find\"] found \"p00042\" at 0,42"));
    EXPECT_TRUE(said(L"[MessageBox \"Find\" information] Cannot find \"none\"."));
    EXPECT_TRUE(said(L"[Dialog \"Find\"] closed"));

    ASSERT_EQ(g.ReplaceDialog(), UG_SUCCESS);
    act({L"~window Replace #Find what:=Stein", L"~window Replace #Replace with:=BM",
         L"~window Replace #Match case=1", L"~window Replace [Replace All]",
         L"~window Replace [Cancel]"});
    // Among 50 rows the codes in rows 0, 10, 20, 30 and 40 are Stein, which makes five cells.
    EXPECT_TRUE(said(L"[Dialog \"Replace\"] replaced in 5 cells"));
    EXPECT_STREQ(g.QuickGetText(4, 40), L"BM");
    int col = 0;
    long row = 0;
    EXPECT_EQ(g.FindInAllCols(L"Stein", &col, &row, 0), UG_NA);
    dlg.DestroyWindow();
}

TEST_F(GridControlTest, TheGridInTheTranscript)
{
    ui.clearTranscript();
    // Set up by hand instead of through open(), which would clear the creation messages this test
    // compares.
    dlg.grid.rows = 3;
    dlg.grid.tickHeading = true;
    ASSERT_TRUE(dlg.Create(kGridDialog, zcedGetZcadFrame()));
    dlg.grid.QuickSetText(0, 1, L"P2");
    act({L"~window 측점리스트 #grid view 1"});
    // The transcript is compared whole, so a change of wording or order anywhere fails. Viewing
    // from row 1 shows the last two rows, as rows count from 0. The hidden column is counted among
    // the six, but its cells are left out of the rows.
    EXPECT_EQ(ui.transcriptUtf8(),
              "[Dialog \"측점리스트\"] OnInitDialog\n"
              "[Dialog \"측점리스트\"] shown\n"
              "    #275 grid: 6 columns (\"[x] 측번\" | \"N\" | \"E\" | \"Z\" | "
              "\"PCode\" | \"\"), 3 rows, tabs \"Sheet1\", "
              "\"Sheet2\", \"Sheet3\" (current \"Sheet1\"), current cell 0,0\n"
              "    #201 button \"측점추가\"\n"
              "[Dialog \"측점리스트\"] answer: #grid view 1\n"
              "[Dialog \"측점리스트\"] #275 grid: rows 1 to 2 of 3\n"
              "    1: \"P2\" \"\" \"\" \"\" \"\"\n"
              "    2: \"\" \"\" \"\" \"\" \"\"");
    dlg.DestroyWindow();
}

} // namespace
