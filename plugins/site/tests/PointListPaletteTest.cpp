// PointListPaletteTest.cpp - the point-list palette and its grid worked
// from the input between commands: the pages of the list, sorting and
// refilling, finding a picked point, showing a clicked row's point, rows
// written to the drawing (added, modified, deleted) under the document's
// lock and stopped at the first refusal, pages added, find and replace,
// docking, closing and the docking state kept.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "HostFormat.h"
#include "SiteWorkMessages.h"
#include "SiteModuleFixture.h"
#include "SiteUtil.h"
#include "ZcApDocManager.h"

namespace {

// Title prefix that sends a script line to the palette's window. The trailing space is part of it:
// p() appends the action directly, so "size 400,500" must not run into the title.
constexpr const wchar_t* kPalette = L"~window 측점데이터 ";

// Points numbered from 1, the ones at the given positions (from 0) made
// Steiner points of a triangulation.
std::string numberedPoints(int n, const std::vector<int>& steiner = {})
{
    std::string out;
    for (int i = 0; i < n; ++i) {
        // The positions in steiner count from 0 but the numbers from 1, so position 500 becomes
        // "Stein-501". Both the number's prefix and the code change for such a point. Northing is
        // 1000 + i and so differs for each point, while easting repeats every hundred: position
        // 2299 gives "2300 3299 2099 10 GND".
        const bool s = std::find(steiner.begin(), steiner.end(), i) != steiner.end();
        out += (s ? "Stein-" : "") + std::to_string(i + 1) + " " + std::to_string(1000 + i) + " " +
               std::to_string(2000 + i % 100) + " 10 " + (s ? "Stein" : "GND") + "\r\n";
    }
    return out;
}

class PointListPaletteTest : public SiteModuleTest {
protected:
    static std::wstring p(const std::wstring& action) { return kPalette + action; }
    // The grid's rows from a row on (from the top row the user sees when
    // none is given), as the transcript shows them.
    void view(std::optional<long> from = std::nullopt)
    {
        // Clearing first means a later said() sees this view alone, not rows printed earlier. It
        // also drops what the previous actions printed, so check that output before calling
        // view().
        ui.clearTranscript();
        script({p(from ? hostFormat(L"#grid view %ld", *from) : std::wstring(L"#grid view"))});
    }
    static std::wstring row(long r, const wchar_t* number)
    {
        // Matches the row index and the first cell only. The closing quote and the blank after it
        // keep "1" from matching "10", and the leading newline anchors the index, so row 0 is not
        // found inside row 10.
        return hostFormat(L"\n    %ld: \"%s\" ", r, number);
    }
    static std::wstring emptyRow(long r)
    {
        // Spells out all five cells, so a row with any text left in it does not pass as empty.
        return hostFormat(L"\n    %ld: \"\" \"\" \"\" \"\" \"\"", r);
    }
    // Types a row's cells (number, N, E, Z, code) in place.
    std::vector<std::wstring> typeRow(long r, const std::vector<std::wstring>& cells)
    {
        // Only builds the lines; nothing is typed until the result goes to script(). The grid
        // takes column before row, so cell 1 of row 3 becomes "dclick 1,3" followed by its "edit".
        // A list shorter than five cells leaves the later columns as they stand, which tests use
        // to change a point partly.
        std::vector<std::wstring> lines;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            lines.push_back(p(hostFormat(L"#grid dclick %d,%ld", int(c), r)));
            lines.push_back(p(L"#grid edit " + cells[c]));
        }
        return lines;
    }
    std::optional<SurvPoint> listed(const wchar_t* number)
    {
        // Looks the number up in the plug-in's own list, not in the grid. An empty result is how
        // the tests see that a point was deleted, or never added; a renamed point must be asked
        // for by its new number.
        SurvPoint pt;
        if (site()->getPtByEigen(number, site()->pointHandles, pt) != 0)
            return std::nullopt;
        return pt;
    }
    ZcGePoint3d viewCentre()
    {
        resbuf rb;
        EXPECT_EQ(zcedGetVar(L"VIEWCTR", &rb), RTNORM);
        return ZcGePoint3d(rb.resval.rpoint[0], rb.resval.rpoint[1], 0.0);
    }
    void expectUnlocked() { EXPECT_EQ(app->currentDocument()->lockMode(), ZcAp::kNotLocked); }
    // Joins two listed points by a segment (the test body's own write).
    void join(const wchar_t* a, const wchar_t* b)
    {
        // Both numbers must be listed already, since the results of listed() are dereferenced
        // without a test. The tests call this before releaseTestLocks(), while the test body may
        // still write to the drawing.
        ASSERT_EQ(site()->addSegment(CString(listed(a)->handle), CString(listed(b)->handle), L"SEG",
                                     false, false),
                  0);
    }
};

TEST_F(PointListPaletteTest, ThePaletteFloatsBesideTheDrawingShowingTheFirstPage)
{
    import("site.nez");
    // The test's own locks are given up after the import and before the palette is worked, so a
    // lock that expectUnlocked() finds at the end is one left by the palette's work.
    releaseTestLocks();
    ui.clearTranscript();
    script({L"PtList"});
    EXPECT_TRUE(
        said(L"[Dialog \"측점데이터\"] shown, floating at 30,30, 370 x 406\n"
             L"    palette \"측점리스트\":\n"
             L"      dialog 132:\n"
             L"        #275 grid: 6 columns (\"측번\" | \"N\" | \"E\" | \"Z\" | \"PCode\" | "
             L"\"\"), 1000 rows, tabs \"Sheet1\" (current \"Sheet1\"), current cell 0,0"))
        << host::wideToUtf8(transcript());
    // The first row's point is shown: the view on it, a mark on it.
    EXPECT_NEAR(viewCentre().x, 200.0, 1e-6);
    // The grid lists northing before easting, the drawing takes easting as x: point 1, shown as
    // "100.000" "200.000", lies at x 200, y 100.
    EXPECT_NEAR(viewCentre().y, 100.0, 1e-6);
    EXPECT_FALSE(app->temporaryGraphics().empty());
    view(0);
    EXPECT_TRUE(said(L"\n    0: \"1\" \"100.000\" \"200.000\" \"10.000\" \"GND\""));
    EXPECT_TRUE(said(L"\n    2: \"3\" \"120.000\" \"190.000\" \"12.250\" \"EP\""));
    EXPECT_TRUE(said(emptyRow(3)));

    // The page's controls keep their places when the palette is sized.
    ui.clearTranscript();
    // The refill button comes last on purpose: it can only run if the palette is still open after
    // the Escape and the empty line.
    script({p(L"size 400,500"), p(L"~esc"), p(L""), p(L"[측점갱신]")});
    EXPECT_FALSE(said(L"closed")) << "Enter and Escape do nothing";
    EXPECT_TRUE(said(L"runs CSurvPtListChildDlg::OnRefill"));
    expectUnlocked();
}

TEST_F(PointListPaletteTest, PagesOfAThousandRowsWithoutSteinerPoints)
{
    // Steiner points at the head of the list and among the first thousand.
    import("many.nez", numberedPoints(2500, {0, 1, 2, 500, 999}));
    // Pages are cut from the list by position, Steiner points counted, and only then are those
    // points left out. Five of the first thousand are Steiner's, so 995 rows are filled, 0 to 994.
    // Number 999 has four of them before it and lands on row 998 - 4 = 994; Sheet3 still starts at
    // position 2000, number 2001.
    releaseTestLocks();
    ui.clearTranscript();
    script({L"PtList"});
    EXPECT_TRUE(said(L"1000 rows, tabs \"Sheet1\", \"Sheet2\", \"Sheet3\" (current \"Sheet1\")"));
    view(0);
    EXPECT_TRUE(said(row(0, L"4"))) << "the page starts with its first point that is no Steiner's";
    view(990);
    EXPECT_TRUE(said(row(994, L"999")));
    EXPECT_TRUE(said(emptyRow(995))) << "the rows of the Steiner points stay empty";
    EXPECT_TRUE(said(emptyRow(999)));
    script({p(L"#grid tab Sheet3")});
    view(0);
    EXPECT_TRUE(said(row(0, L"2001")));
    view(499);
    EXPECT_TRUE(said(row(499, L"2500")));
    EXPECT_TRUE(said(emptyRow(500)));

    // A point picked by its number is found on its page, at the top.
    script({p(L"#grid tab Sheet1"), p(L"[200]"), L"2300"});
    // Tabs are reported from 0, so 2 is Sheet3. Number 2300 is at position 2299, which is row 299
    // of that page.
    EXPECT_TRUE(said(L"#275 grid: OnTabSelected(2)"));
    // Called without a row so that the view starts where the grid has scrolled to; giving a row
    // would hide whether the found point came to the top.
    view();
    EXPECT_TRUE(said(L"rows 299 to")) << host::wideToUtf8(transcript());
    EXPECT_TRUE(said(row(299, L"2300")));
    expectUnlocked();
}

TEST_F(PointListPaletteTest, PickAndFindEndsAtACancelAndRedraws)
{
    import("site.nez");
    releaseTestLocks();
    script({L"PtList"});
    ui.clearTranscript();
    // The queued redraw runs at the next command.
    script({p(L"[200]"), L"5000,5000", L"~esc", L"CmdList"});
    EXPECT_TRUE(said(L"측점선택[종료는 ESC]:5000,5000\n측점선택[종료는 ESC]:"))
        << "a pick beside every point is asked again";
    EXPECT_FALSE(said(L"OnTabSelected"));
    EXPECT_TRUE(said(L"Command: REDRAW"));
}

TEST_F(PointListPaletteTest, SortTwiceThenRefill)
{
    import("mixed.nez", "10 1 1 1 A\r\n2 2 2 2 A\r\nA10 3 3 3 A\r\n1 4 4 4 A\r\nA2 5 5 5 A\r\n");
    releaseTestLocks();
    script({L"PtList"});
    const struct {
        const wchar_t* button;
        std::vector<const wchar_t*> numbers;
    } steps[] = {
        {L"[측점정렬]", {L"A2", L"A10", L"1", L"2", L"10"}},
        {L"[측점정렬]", {L"10", L"2", L"1", L"A10", L"A2"}},
        {L"[측점갱신]", {L"10", L"2", L"A10", L"1", L"A2"}},
        {L"[측점정렬]", {L"A2", L"A10", L"1", L"2", L"10"}},
    };
    // One palette goes through all the steps, so their order matters. The first sort puts lettered
    // numbers before plain ones and compares digits by value (A2 before A10, 2 before 10), the
    // second is its exact reverse, and the refill restores the order of the file.
    for (const auto& s : steps) {
        SCOPED_TRACE(host::wideToUtf8(s.button));
        script({p(s.button)});
        view(0);
        for (std::size_t r = 0; r < s.numbers.size(); ++r)
            EXPECT_TRUE(said(row(long(r), s.numbers[r]))) << host::wideToUtf8(transcript());
    }
}

TEST_F(PointListPaletteTest, AClickedRowIsShownInTheDrawing)
{
    import("site.nez");
    releaseTestLocks();
    // Column 2, row 1 is a cell of the second point, at easting 205 and northing 110. Row 7
    // further down is past the three points.
    script({L"PtList", p(L"#grid click 2,1")});
    EXPECT_NEAR(viewCentre().x, 205.0, 1e-6);
    EXPECT_NEAR(viewCentre().y, 110.0, 1e-6);
    EXPECT_FALSE(app->temporaryGraphics().empty());
    // A row without numbers does not move the view.
    script({p(L"#grid click 2,7")});
    EXPECT_NEAR(viewCentre().x, 205.0, 1e-6);
    EXPECT_NEAR(viewCentre().y, 110.0, 1e-6);
}

TEST_F(PointListPaletteTest, ModifiedRowsMoveTheirPointsAndTheSegmentsThatEndThere)
{
    import("site.nez");
    join(L"1", L"2");
    releaseTestLocks();
    script({L"PtList"});
    // Only number, northing and easting are typed; the code GND checked below comes from the cell
    // left alone. The point is renamed by the same change, so it is looked up as 1A.
    script(typeRow(0, {L"1A", L"101.23456", L"250"}));
    script({p(L"#grid select 0,0 4,0"), p(L"#grid menu 4,0 측점변경")});
    const std::optional<SurvPoint> moved = listed(L"1A");
    ASSERT_TRUE(moved) << host::wideToUtf8(transcript());
    EXPECT_DOUBLE_EQ(moved->x, 250.0);
    EXPECT_DOUBLE_EQ(moved->y, 101.235) << "rounded to the precision";
    EXPECT_STREQ(moved->code, L"GND");
    // The segment line follows its end point.
    const std::vector<ZcDbObjectId> lines = testsupport::entitiesOfType(db(), L"LINE");
    ASSERT_EQ(lines.size(), 1u);
    ZcDbLine* line = nullptr;
    ASSERT_EQ(zcdbOpenObject(line, lines[0], ZcDb::kForRead), Zcad::eOk);
    // Point 1 was the first given to join(), so it is the line's start that has to move.
    EXPECT_DOUBLE_EQ(line->startPoint().x, 250.0);
    EXPECT_DOUBLE_EQ(line->startPoint().y, 101.235);
    line->close();
    EXPECT_TRUE(boxes().empty());
    expectUnlocked();
}

TEST_F(PointListPaletteTest, ModifyRefusalsStopAndChangeNothing)
{
    struct Case {
        const char* name;
        std::vector<std::wstring> cells; // typed into row 0 from the number on
        const wchar_t* select;
        std::wstring box;
    };
    const Case cases[] = {
        {"an easting with a decimal comma",
         {L"1", L"100", L"12,5"},
         L"0,0 4,0",
         hostFormat(sitemsg::kRowCheckCoordinates, L"1")},
        {"an elevation in letters",
         {L"1", L"100", L"200", L"abc"},
         L"0,0 4,0",
         hostFormat(sitemsg::kRowCheckCoordinates, L"1")},
        {"a number another point bears",
         {L"2"},
         L"0,0 4,0",
         hostFormat(sitemsg::kRowNumberUsed, L"2")},
        {"a number longer than a point holds",
         {L"1234567890123456"},
         L"0,0 4,0",
         hostFormat(sitemsg::kRowTextTooLong, L"1234567890123456")},
        {"a point on a locked layer",
         {L"1", L"99"},
         L"0,0 4,0",
         hostFormat(sitemsg::kRowCannotModify, L"1")},
        {"a block short of the code column", {L"1", L"99"}, L"0,0 3,0", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new drawing for each case starts with empty lists; the import is refused while points
        // are listed.
        app->newDocument();
        import("site.nez");
        // The locked-layer case is recognised by the box it expects. Another case expecting the
        // same box would get its layer locked too.
        if (c.box == hostFormat(sitemsg::kRowCannotModify, L"1")) {
            // The test's own write, under its own lock.
            ZcApDocument* doc = app->currentDocument();
            ASSERT_EQ(zcDocManagerPtr()->lockDocument(doc), Zcad::eOk);
            EXPECT_EQ(SiteUtil::SetLayerState(L"GND", 0, 0, 1), 0);
            zcDocManagerPtr()->unlockDocument(doc);
        }
        const SurvPoint before = *listed(L"1");
        releaseTestLocks();
        script({L"PtList"});
        ui.clearEvents();
        script(typeRow(0, c.cells));
        script({p(std::wstring(L"#grid select ") + c.select), p(L"[측점변경]")});
        // Asking for the old number also proves the rename was refused in the cases that type a
        // different one.
        const std::optional<SurvPoint> after = listed(L"1");
        ASSERT_TRUE(after);
        EXPECT_DOUBLE_EQ(after->x, before.x);
        EXPECT_DOUBLE_EQ(after->y, before.y);
        EXPECT_DOUBLE_EQ(after->z, before.z);
        // The block without column 4 expects no box at all, only an unchanged point.
        if (c.box.empty()) {
            EXPECT_TRUE(boxes().empty());
        } else {
            ASSERT_EQ(boxes().size(), 1u) << host::wideToUtf8(transcript());
            EXPECT_EQ(boxes()[0].text, c.box);
            EXPECT_EQ(boxes()[0].value, UINT(MB_ICONERROR));
        }
        expectUnlocked();
    }
}

TEST_F(PointListPaletteTest, AddedRowsStopAtANumberInUse)
{
    import("site.nez");
    releaseTestLocks();
    script({L"PtList"});
    script(typeRow(3, {L"20", L"300", L"400", L"5.5", L"NEW"}));
    script(typeRow(4, {L"2", L"310", L"410", L"6"}));
    script(typeRow(5, {L"21", L"320", L"420", L"7"}));
    // Rows 3 to 5 go in one block: 20 is added, 2 is refused because the file's second point has
    // it, and 21 is not reached. That leaves 3 + 1 = 4 points.
    script({p(L"#grid select 0,3 4,5"), p(L"#grid menu 4,3 측점추가")});
    const std::optional<SurvPoint> added = listed(L"20");
    ASSERT_TRUE(added) << host::wideToUtf8(transcript());
    EXPECT_DOUBLE_EQ(added->x, 400.0);
    EXPECT_DOUBLE_EQ(added->y, 300.0);
    EXPECT_DOUBLE_EQ(added->z, 5.5);
    EXPECT_EQ(testsupport::entitiesOfType(db(), L"POINT", L"NEW").size(), 1u);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, hostFormat(sitemsg::kRowNumberUsed, L"2"));
    EXPECT_FALSE(listed(L"21")) << "the rows after the refusal are left";
    EXPECT_EQ(site()->GetNOfPts(), 4);
    expectUnlocked();

    // A row without a code goes on the layer NOCODE; its handle lands in
    // the hidden column, so the row can be modified right away.
    script({p(L"#grid select 0,5 4,5"), p(L"[측점추가]")});
    ASSERT_TRUE(listed(L"21"));
    EXPECT_EQ(testsupport::entitiesOfType(db(), L"POINT", L"NOCODE").size(), 1u);
    script(typeRow(5, {L"21", L"320", L"425"}));
    script({p(L"#grid select 0,5 4,5"), p(L"[측점변경]")});
    EXPECT_DOUBLE_EQ(listed(L"21")->x, 425.0);
    expectUnlocked();
}

TEST_F(PointListPaletteTest, DeletedRowsStopAtAPointASegmentUses)
{
    import("site.nez");
    join(L"1", L"2");
    releaseTestLocks();
    script({L"PtList", p(L"#grid select 0,2 4,2"), p(L"[측점삭제]")});
    EXPECT_FALSE(listed(L"3"));
    EXPECT_EQ(surveyPointHandles(db()).size(), 2u);
    view(2);
    EXPECT_TRUE(said(emptyRow(2)));

    // Both rows are selected, and both points are ends of the segment. A single box naming point 1
    // shows that row 1 was not tried.
    script({p(L"#grid select 0,0 4,1"), p(L"#grid menu 4,0 측점삭제")});
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, hostFormat(sitemsg::kRowCannotDelete, L"1"));
    EXPECT_TRUE(listed(L"1"));
    EXPECT_TRUE(listed(L"2")) << "processing stopped at the first refusal";
    expectUnlocked();
}

TEST_F(PointListPaletteTest, SheetsAddedUpToSixtyFour)
{
    import("many.nez", numberedPoints(1500));
    releaseTestLocks();
    script({L"PtList"});
    ui.clearTranscript();
    script({p(L"#grid menu 1,1 Sheet추가")});
    EXPECT_TRUE(said(L"#275 grid: OnTabSelected(2)"));
    view(0);
    EXPECT_TRUE(said(emptyRow(0))) << "the third page starts past the list's end";
    // 1500 points fill two pages and the first addition made a third, so 61 more reach 64 without
    // a box; the next one is refused.
    std::vector<std::wstring> more(61, p(L"#grid menu 1,1 Sheet추가"));
    script(more);
    EXPECT_TRUE(boxes().empty());
    ui.clearTranscript();
    script({p(L"#grid menu 1,1 Sheet추가")});
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, sitemsg::kSheetLimit);
    EXPECT_EQ(boxes()[0].value, UINT(MB_TOPMOST | MB_ICONINFORMATION));
    EXPECT_FALSE(said(L"OnTabSelected"));
    ui.clearTranscript();
    script({p(L"#grid tab Sheet64")});
    EXPECT_TRUE(said(L"#275 grid: OnTabSelected(63)"));
}

TEST_F(PointListPaletteTest, FindAndReplaceOnlyWhileFloatingInView)
{
    import("site.nez");
    releaseTestLocks();
    script({L"PtList", p(L"#grid menu 0,0 찾기"), L"~window Find [Cancel]"});
    EXPECT_TRUE(said(L"[Dialog \"Find\"] shown"));
    EXPECT_TRUE(boxes().empty());
    // Auto-hide is switched off again before docking, so the second box can only be about the
    // docked state.
    script({p(L"autohide on"), p(L"#grid menu 0,0 바꾸기"), p(L"autohide off"), p(L"dock right"),
            p(L"#grid menu 0,0 찾기")});
    ASSERT_EQ(boxes().size(), 2u);
    EXPECT_EQ(boxes()[0].text, sitemsg::kFindWhileAutoHidden);
    EXPECT_EQ(boxes()[1].text, sitemsg::kFindWhileDocked);
    EXPECT_FALSE(said(L"[Dialog \"Replace\"] shown"));
}

TEST_F(PointListPaletteTest, ClosingAndTheDockingStateKept)
{
    import("site.nez");
    releaseTestLocks();
    // Docked and closed: the set goes, and the next one comes back docked.
    script({L"PtList", p(L"dock right"), p(L"close"), p(L"[측점갱신]")});
    EXPECT_TRUE(said(L"No window \"측점데이터\" is open."));
    ui.clearTranscript();
    script({L"PtList"});
    EXPECT_TRUE(said(L"[Dialog \"측점데이터\"] shown, docked right, 370 x 1000"));
    // Floating and closed: hidden, the empty set kept until the next PtList.
    script({p(L"float 100,100"), p(L"close"), p(L"[측점갱신]")});
    EXPECT_TRUE(said(L"[Dialog \"측점데이터\"] is hidden: the action is not taken"));
    ui.clearTranscript();
    // Viewing row 0 shows that the reopened palette has been filled again, not merely made
    // visible.
    script({L"PtList", p(L"#grid view 0")});
    EXPECT_TRUE(said(L"[Dialog \"측점데이터\"] shown, floating at 30,130"))
        << host::wideToUtf8(transcript());
    EXPECT_TRUE(said(row(0, L"1")));
}

} // namespace
