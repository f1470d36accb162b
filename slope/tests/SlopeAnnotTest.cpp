// SlopeAnnotTest.cpp - cell annotation: the text of every layout, numbering
// across outer cells, layouts whose method was not computed, the line and
// the arrow head, and annotating again.
#include "SlopeTestSupport.h"
#include "ZcDbEntities.h"

using slopetest::SlopeTest;

namespace {

// One row of the table below: a layout number, the text it must write, and whether the cell must
// also own a living line and a living arrow head afterwards.
struct LayoutCase {
    int layout;
    const wchar_t* text;
    bool line;
    bool arrow;
};

} // namespace

class AnnotTest : public SlopeTest {
protected:
    // One cell 0..10 x 0..10 with known results of all three methods; the
    // slope of method 2 was never computed for it.
    void oneCell()
    {
        addRegion(rect(0, 0, 10, 10));
        // The argument is the number given to the first cell, which is why the texts expected
        // below begin with 4.
        ASSERT_EQ(manager->MakeCellList(4), 1);
        // The results are written straight into the grid's own cell, so no terrain model or
        // contours are needed. A new MakeCellList would discard them.
        CCell& c = manager->gridCells[0];
        // Slopes are held in radians and written in degrees: atan(0.3) gives 16.7 and 0.5 gives
        // 28.6.
        c.slope[0] = std::atan(0.3);
        c.slope[1] = 0.5;
        c.nOfCont = 3;
        c.SetMinMaxByContN(101.2, 103.7);
        const double lo[3] = {2, 2, 10}, hi[3] = {2, 8, 20};
        c.SetMinMaxPts(lo, hi);
        // All three methods are marked as computed although slope[2] was never set. The layouts of
        // that method therefore get as far as the cell and write "---" for it.
        for (bool& f : manager->calculated)
            f = true;
        resbuf size;
        size.restype = RTREAL;
        size.resval.rreal = 2.5;
        ASSERT_EQ(zcedSetVar(L"TEXTSIZE", &size), RTNORM);
    }
};

TEST_F(AnnotTest, EachLayoutWritesItsText)
{
    oneCell();
    // The numbers come from oneCell: 100.0 is the area of the 10 x 10 cell, 3 the contour count,
    // 101.2 and 103.7 the contour range, 10.0 and 20.0 the lowest and highest z.
    const LayoutCase cases[] = {
        {1, L"4", false, false},
        {2, L"4, 100.0", false, false},
        {3, L"4, 16.7", false, false},
        {4, L"4, 28.6", false, false},
        {5, L"4, ---", false, false}, // never computed: no huge negative number
        {6, L"4, 3", false, false},
        {7, L"4, 101.2, 103.7", false, false},
        {8, L"4, 10.0, 20.0", false, false},
        {9, L"4, 10.0, 20.0", true, false},
        {10, L"4", true, false},
        {11, L"4, 10.0, 20.0", true, true},
        {12, L"4", true, true},
        {13, L"16.7", false, false},
        {14, L"28.6", false, false},
        {15, L"---", false, false},
    };
    // One grid serves all rows, so each pass also shows that lines and arrows of the layout before
    // are gone: after layout 12 with its three entities, layout 13 must leave one.
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.layout);
        manager->SetCellAnnot(CSlopeManager::eCellAnnot(c.layout));
        manager->AnnotateCells();
        const CCell& cell = manager->gridCells[0];
        EXPECT_EQ(textOf(cell.textHandle), c.text);
        EXPECT_EQ(alive(cell.lineHandle), c.line);
        EXPECT_EQ(alive(cell.arrowHandle), c.arrow);
        // Each layout replaces the cell's earlier annotation.
        EXPECT_EQ(entitiesOfSource(srcSlopeAnnot), 1 + (c.line ? 1 : 0) + (c.arrow ? 1 : 0));
    }

    // The text sits on the cell centre, centred both ways, TEXTSIZE high.
    ZcDbObjectId id;
    ASSERT_EQ(SiteUtil::handleStrToObjId(manager->gridCells[0].textHandle, id), 0);
    ZcDbText* t = nullptr;
    ASSERT_EQ(zcdbOpenObject(t, id, ZcDb::kForRead), Zcad::eOk);
    EXPECT_EQ(t->alignmentPoint().x, 5.0);
    EXPECT_EQ(t->alignmentPoint().y, 5.0);
    EXPECT_EQ(t->horizontalMode(), ZcDb::kTextCenter);
    EXPECT_EQ(t->verticalMode(), ZcDb::kTextVertMid);
    EXPECT_EQ(t->height(), 2.5);
    EXPECT_EQ(t->layerName(), L"SM_Annotate");
    EXPECT_TRUE(t->color().isByLayer());
    // Closed before DeleteAllAnnot, because an object still open for reading cannot be opened for
    // erasing.
    t->close();

    // A layout outside the table draws nothing.
    manager->DeleteAllAnnot();
    manager->SetCellAnnot(CSlopeManager::eCellAnnot(16));
    manager->AnnotateCells();
    EXPECT_EQ(entitiesOfSource(srcSlopeAnnot), 0);
}

TEST_F(AnnotTest, LayoutOfAMethodNotComputedWritesNothing)
{
    oneCell();
    // Both layouts show the slope of method 0, one after the cell number and one alone.
    for (int layout : {3, 13}) {
        // The cell still holds its value in slope[0]; the manager's flag alone decides that
        // nothing is drawn.
        manager->calculated[0] = false;
        // Without this, the message printed for layout 3 would also satisfy the check for layout
        // 13.
        ui.clearTranscript();
        manager->SetCellAnnot(CSlopeManager::eCellAnnot(layout));
        manager->AnnotateCells();
        EXPECT_TRUE(said(L"\n데이타가 없습니다."));
        EXPECT_EQ(entitiesOfSource(srcSlopeAnnot), 0);
    }
}

TEST_F(AnnotTest, ArrowHeadPointsDownhillAtTheLowestPoint)
{
    oneCell();
    CCell& c = manager->gridCells[0];
    // Uphill is straight along +y, which keeps the expected arrow head symmetrical about x = 0.
    const double lo[3] = {0, 0, 10}, hi[3] = {0, 10, 20};
    c.SetMinMaxPts(lo, hi);
    manager->SetCellAnnot(CSlopeManager::kAnnotMinMaxZArrow);
    manager->AnnotateCells();
    std::vector<TPolyVertex> v;
    ZcDbObjectId id;
    ASSERT_EQ(SiteUtil::handleStrToObjId(c.arrowHandle, id), 0);
    ASSERT_EQ(SiteUtil::getPolyVertices(id, v), 0);
    ASSERT_EQ(v.size(), 3u);
    // Each wing is 1 long and stands 30 degrees off the line: sin 30 = 0.5 across and cos 30 =
    // 0.866 uphill. The middle vertex is the tip, at the lowest point.
    EXPECT_NEAR(v[0].x, 0.5, 1e-12);
    EXPECT_NEAR(v[0].y, std::sqrt(3.0) / 2, 1e-12);
    EXPECT_EQ(v[1].x, 0.0);
    EXPECT_EQ(v[1].y, 0.0);
    EXPECT_NEAR(v[2].x, -0.5, 1e-12);
    EXPECT_NEAR(v[2].y, std::sqrt(3.0) / 2, 1e-12);
    EXPECT_EQ(v[0].z, 10.0);
    EXPECT_EQ(SiteUtil::getPolylineFlag(id) & 1, 0); // open
    EXPECT_EQ(SiteUtil::getEntSource(id), srcSlopeAnnot);

    double start[3], end[3];
    ASSERT_EQ(SiteUtil::handleStrToObjId(c.lineHandle, id), 0);
    ASSERT_EQ(SiteUtil::getLinePts(id, start, end), 0);
    // The line keeps the true heights of its ends and runs from the lowest point to the highest.
    EXPECT_EQ(start[2], 10.0);
    EXPECT_EQ(end[1], 10.0);
    EXPECT_EQ(end[2], 20.0);
}

TEST_F(SlopeTest, NumbersRunOverTheCellsWithAreaOnly)
{
    manager->SetSortMethod(CSlopeManager::kRowsUpward);
    // An L: the two lower rows start with outer cells.
    addRegion(polygon({{20, 0}, {30, 0}, {30, 30}, {0, 30}, {0, 20}, {20, 20}}));
    // Rows 0..10 and 10..20 each have outer cells at x = 0 and 10 and one cell with area at x =
    // 20; row 20..30 has three with area. That makes 5 and 4.
    ASSERT_EQ(manager->MakeCellList(5), 5);
    ASSERT_EQ(outerCells(), 4);
    manager->AnnotateCells();
    manager->AnnotateCells(); // again: one text per cell
    EXPECT_EQ(entitiesOfSource(srcSlopeAnnot), 5);
    std::vector<std::wstring> texts;
    // Outer cells carry a negative effectiveID. They get no text and use up no number, so 5 to 9
    // follow without a gap.
    for (const CCell& c : manager->gridCells)
        if (c.effectiveID >= 0)
            texts.push_back(textOf(c.textHandle));
        else
            EXPECT_EQ(std::wstring(c.textHandle), L"");
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"5", L"6", L"7", L"8", L"9"}));
}
