// SlopeModelTest.cpp - the analysis objects: defaults, the region list and
// its replacement rule, the extent, the boundary tag, cell values, picking a
// cell and erasing what cells drew.
#include <cwctype>
#include <functional>

#include "SlopeTestSupport.h"

using slopetest::SlopeTest;

// The constructor and Initialize() leave different settings: the constructor gives kRowsDownward
// and kByTin, Initialize() switches to kRowsUpward and kByContourCount. Code that calls
// Initialize() must set its own order and method afterwards if it relies on the constructor's.
TEST(SlopeObjects, DefaultsAreThoseTheInterfaceNames)
{
    CSlopeManager m;
    EXPECT_EQ(m.sortMethod, CSlopeManager::kRowsDownward);
    EXPECT_EQ(m.calcMethod, CSlopeManager::kByTin);
    EXPECT_EQ(m.cellAnnot, CSlopeManager::kAnnotNumber);
    EXPECT_EQ(m.cellWidth, 10.0);
    EXPECT_EQ(m.cellHeight, 10.0);
    EXPECT_EQ(m.rotate, 0.0);
    EXPECT_EQ(m.mainContInter, 0.0);
    // The layer names are wrapped in std::wstring because EXPECT_EQ on two wide character arrays
    // would compare their addresses, not their text.
    EXPECT_EQ(std::wstring(m.cellBndLayer), L"SM_Cell");
    EXPECT_EQ(std::wstring(m.cellAnnotLayer), L"SM_Annotate");
    EXPECT_EQ(std::wstring(m.cellMinMaxLineLayer), L"SM_CellMinMaxLine");
    EXPECT_EQ(std::wstring(m.cellHatchLayer), L"SM_Hatch");
    EXPECT_EQ(m.outerCellShow, CSlopeManager::kOuterCellShow);
    EXPECT_EQ(m.arrowRatio, 0.1);
    EXPECT_EQ(m.firstNumber, 1);
    EXPECT_FALSE(m.useEffectiveBnd);
    EXPECT_FALSE(m.noStore);
    // The methods are numbered 0 to 2. The loop also asks for -1 and 3, which must answer false
    // instead of indexing past the flags.
    for (int k = -1; k <= 3; ++k)
        EXPECT_FALSE(m.IsCalculated(k)) << k;

    m.Initialize();
    EXPECT_EQ(m.sortMethod, CSlopeManager::kRowsUpward);
    EXPECT_EQ(m.calcMethod, CSlopeManager::kByContourCount);

    CCell c;
    // v starts at a real number so that the check below proves the failed call wrote kNoValue into
    // it.
    double v = 1.0;
    EXPECT_FALSE(c.GetSlopeData(0, v));
    EXPECT_EQ(v, kNoValue);
    c.SetSlopeData(1, 0.25);
    EXPECT_TRUE(c.GetSlopeData(1, v));
    EXPECT_EQ(v, 0.25);
    v = 1.0;
    EXPECT_FALSE(c.GetSlopeData(3, v)); // no such method
    EXPECT_EQ(v, kNoValue);
    // Unlike GetSlopeData, a failed GetMinMaxPts leaves the caller's arrays alone; 7 and 8 are
    // markers that would show a write.
    double lo[3] = {7, 7, 7}, hi[3] = {8, 8, 8};
    EXPECT_FALSE(c.GetMinMaxPts(lo, hi));
    EXPECT_EQ(lo[0], 7.0); // untouched
    EXPECT_EQ(hi[2], 8.0);
    EXPECT_EQ(c.nOfCont, -1);
    EXPECT_EQ(c.effectiveID, -1);
    EXPECT_EQ(c.effectiveArea, kNoValue);

    // Handles longer than 16 characters are never stored.
    c.SetTextHandle(L"1A2B");
    // 17 characters, one over the limit: the call is ignored as a whole, neither cut to 16 nor
    // clearing the handle set before.
    c.SetTextHandle(L"0123456789ABCDEF0");
    EXPECT_EQ(std::wstring(c.GetTextHandle()), L"1A2B");
}

TEST_F(SlopeTest, RegionsAreReplacedByOuterHandleIgnoringCase)
{
    const std::wstring a = rect(0, 0, 100, 50);
    const std::wstring b = rect(200, 0, 260, 40);
    CSlopeRegion* first = addRegion(a);
    addRegion(b);
    EXPECT_EQ(std::wstring(manager->name), a); // the first outer boundary names the analysis
    EXPECT_EQ(manager->maxX, 260.0);

    // The same boundary again, its handle in lower case: it replaces the
    // first region in its place.
    std::wstring lower = a;
    for (wchar_t& ch : lower)
        ch = wchar_t(std::towlower(ch));
    // Allocated with new because AddARegion hands ownership to the manager, which deletes a region
    // when another replaces it.
    auto* again = new CSlopeRegion(manager.get(), false);
    ASSERT_TRUE(again->SetOuterBnd(lower.c_str()));
    again->AddInnerBnd(rect(10, 10, 20, 20).c_str());
    ASSERT_TRUE(manager->AddARegion(again));
    ASSERT_EQ(manager->regions.size(), 2u);
    // Comparing pointers shows that the manager keeps the very object handed in, at index 0, and
    // does not append it behind the second region.
    EXPECT_EQ(manager->regions[0], again);
    EXPECT_EQ(manager->GetRegion(a.c_str()), again);
    EXPECT_EQ(manager->GetRegion(L"FFFFFF"), nullptr);
    (void)first; // deleted by the manager

    // Handing in a region it already holds changes nothing.
    EXPECT_TRUE(manager->AddARegion(again));
    // The replacement rule must not be applied to the object itself: that would delete the region
    // being added, which is still used below.
    EXPECT_EQ(manager->regions.size(), 2u);
    EXPECT_FALSE(manager->AddARegion(nullptr));

    // 16 characters of a handle and the terminating null. A failed GetInnerBnd must leave the
    // buffer as it was.
    wchar_t out[17] = L"unchanged";
    EXPECT_FALSE(again->GetInnerBnd(-1, out));
    // With one hole the valid index is 0, so 1 is already past the end.
    EXPECT_FALSE(again->GetInnerBnd(1, out));
    EXPECT_EQ(std::wstring(out), L"unchanged");
    EXPECT_TRUE(again->GetInnerBnd(0, out));
    EXPECT_EQ(again->GetNOfInnerBnd(), 1);
    again->AddInnerBnd(L"");
    again->AddInnerBnd(nullptr);
    again->AddInnerBnd(L"0123456789ABCDEF0"); // longer than any handle
    EXPECT_EQ(again->GetNOfInnerBnd(), 1);
}

TEST_F(SlopeTest, OuterBoundaryIsTaggedWithTheAnalysisName)
{
    const std::wstring a = rect(0, 0, 100, 50);
    const std::wstring b = rect(200, 0, 260, 40);
    addRegion(a);
    CSlopeRegion* second = addRegion(b);
    EXPECT_EQ(second->minX, 200.0);
    EXPECT_EQ(second->maxY, 40.0);
    wchar_t name[17] = {};
    // The tag on the second boundary holds the handle of the first, because the first names the
    // analysis. This is how a pick on either boundary leads to the same record.
    ASSERT_TRUE(CSlopeManager::GetSlpName(b.c_str(), name));
    EXPECT_EQ(std::wstring(name), a);

    // A boundary that is no entity stores its handle and reports false.
    CSlopeRegion lost(manager.get(), false);
    // This region lives on the stack and is never passed to AddARegion, since the manager would
    // otherwise delete it.
    EXPECT_FALSE(lost.SetOuterBnd(L"FFFFFF"));
    EXPECT_EQ(std::wstring(lost.GetOuterBnd()), L"FFFFFF");
}

TEST(SlopeObjects, RotatedExtentIsTheSquareAboutTheCentre)
{
    CSlopeManager m;
    auto* r = new CSlopeRegion(&m, false);
    // The extent is set by hand, so the test needs no boundary entity in the drawing.
    r->minX = 0, r->minY = 0, r->maxX = 100, r->maxY = 50;
    ASSERT_TRUE(m.AddARegion(r));
    m.SetRotate(0.3);
    ASSERT_TRUE(m.CalcExtent());
    // Half the diagonal of the 100 by 50 box, about 55.9. The square therefore runs from about
    // -5.9 to 105.9 in x and from -30.9 to 80.9 in y, which covers the region at any angle; the
    // 0.3 itself does not enter the result.
    const double half = std::hypot(50.0, 25.0);
    EXPECT_DOUBLE_EQ(m.minX, 50.0 - half);
    EXPECT_DOUBLE_EQ(m.maxX, 50.0 + half);
    EXPECT_DOUBLE_EQ(m.minY, 25.0 - half);
    EXPECT_DOUBLE_EQ(m.maxY, 25.0 + half);

    CSlopeManager empty;
    empty.minX = 5;
    EXPECT_FALSE(empty.CalcExtent());
    EXPECT_EQ(empty.minX, 5.0);
}

TEST_F(SlopeTest, SelectCellFindsActiveCellsOnly)
{
    manager->SetSortMethod(CSlopeManager::kRowsDownward);
    addRegion(rect(0, 0, 30, 20));
    // 30 by 20 in cells of 10 by 10 gives three columns and two rows.
    ASSERT_EQ(manager->MakeCellList(1), 6);
    ASSERT_GT(outerCells(), 0);              // the row below the region
    EXPECT_EQ(manager->GetNOfAllCells(), 6); // outer cells are not counted

    const double inside[3] = {15, 5, 0};
    const int i = manager->selectCell(inside);
    ASSERT_GE(i, 0);
    // The rows are numbered from the top: 0, 1, 2 above and 3, 4, 5 below, so the middle cell of
    // the lower row has ID 4. selectCell returns an index into gridCells, which also holds the
    // outer cells, so index and ID need not agree.
    EXPECT_EQ(manager->gridCells[std::size_t(i)].effectiveID, 4);
    const double belowRegion[3] = {5, -5, 0}; // inside an outer cell only
    EXPECT_EQ(manager->selectCell(belowRegion), -1);
    const double far[3] = {500, 500, 0};
    EXPECT_EQ(manager->selectCell(far), -1);
}

TEST_F(SlopeTest, ErasingSkipsWhatTheUserErasedAlready)
{
    addRegion(rect(0, 0, 10, 10));
    manager->SetCellAnnot(CSlopeManager::kAnnotNumber);
    ASSERT_EQ(manager->MakeCellList(1), 1);
    manager->AnnotateCells();
    CCell& cell = manager->gridCells[0];
    ASSERT_TRUE(alive(cell.textHandle));
    const std::wstring text = cell.textHandle;
    ZcDbObjectId id;
    ASSERT_EQ(SiteUtil::handleStrToObjId(text.c_str(), id), 0);
    // The text is erased behind the cell's back; the cell still holds its handle when DeleteAnnot
    // runs.
    ASSERT_EQ(SiteUtil::deleteEntity(id), 0);

    cell.SetLineHandle(L"FFFFF0"); // resolves to nothing
    cell.DeleteAnnot();
    EXPECT_EQ(std::wstring(cell.textHandle), text); // unresolved: kept
    EXPECT_EQ(std::wstring(cell.lineHandle), L"FFFFF0");

    const std::wstring bnd = cell.bndHandle;
    // The outline still exists, so here the entity is erased and the handle is cleared, in
    // contrast to the unresolved handles above.
    cell.DeleteBnd();
    EXPECT_FALSE(alive(bnd.c_str()));
    EXPECT_EQ(std::wstring(cell.bndHandle), L"");
}

TEST_F(SlopeTest, DeleteAllSlopeErasesTheAnalysisAndItsRecord)
{
    const std::wstring outer = rect(0, 0, 20, 10);
    addRegion(outer);
    manager->useEffectiveBnd = true;
    // Hiding the outer cells keeps their outlines out of the entity count below.
    manager->SetOuterCellShow(CSlopeManager::kOuterCellHide);
    ASSERT_EQ(manager->MakeCellList(1), 2);
    manager->AnnotateCells();
    ASSERT_EQ(entitiesOfSource(srcSlopeCell), 4); // two cells, two effective outlines
    // Proves that a record exists beforehand, so that the failing read at the end is the work of
    // deleteAllSlope.
    ASSERT_EQ(manager->readSlopeData(outer.c_str()), 0);

    manager->deleteAllSlope();
    EXPECT_EQ(entitiesOfSource(srcSlopeCell), 0);
    EXPECT_EQ(entitiesOfSource(srcSlopeAnnot), 0);
    EXPECT_TRUE(manager->regions.empty());
    EXPECT_TRUE(manager->gridCells.empty());
    EXPECT_EQ(std::wstring(manager->name), outer); // the name stays
    EXPECT_NE(manager->readSlopeData(outer.c_str()), 0);
    EXPECT_TRUE(alive(outer.c_str())); // the boundary itself stays
}

TEST_F(SlopeTest, ManagerWideErasingRewritesTheRecordUnlessNoStore)
{
    const std::wstring outer = rect(0, 0, 20, 10);
    addRegion(outer);
    planeModel(0.1, 0, 0, -10, -10, 30, 20, 10);
    manager->useEffectiveBnd = true;
    manager->SetOuterCellShow(CSlopeManager::kOuterCellHide);
    ASSERT_EQ(manager->MakeCellList(1), 2);
    // Hatching needs the slopes first: hatchCells returns RTNONE when an active cell has none. A
    // gradient of 0.1 is about 5.7 degrees, which lies in the second class, 5 to 10.
    ASSERT_TRUE(manager->CalcAllSlopes());
    manager->AnnotateCells();
    const double bounds[] = {0, 5, 10};
    const int colours[] = {1, 2};
    // The count is that of the bounds: three bounds make two classes and need two colours.
    ASSERT_EQ(manager->hatchCells(bounds, 3, nullptr, colours, 1), 0);

    // What the stored record says of the cells, read by another manager.
    auto stored = [&] {
        CSlopeManager reader;
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(reader.readSlopeData(outer.c_str()), 0);
        return reader.gridCells;
    };
    struct Step {
        const char* name;
        void (CSlopeManager::*erase)();
        std::function<bool(const CCell&)> drawn;
    };
    const Step steps[] = {
        {"annotations", &CSlopeManager::DeleteAllAnnot,
         [](const CCell& c) { return *c.textHandle != L'\0'; }},
        {"hatches", &CSlopeManager::DeleteAllHatch,
         [](const CCell& c) { return *c.hatchHandle != L'\0'; }},
        {"effective outlines", &CSlopeManager::DeleteEffectiveBnd,
         [](const CCell& c) { return !c.effectiveBnds.empty(); }},
    };
    // The steps share one manager and run in order. Each predicate looks at its own kind of
    // handle, so what an earlier step erased does not disturb a later one.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE(step.drawn(stored()[0]));
        manager->noStore = true;
        ((*manager).*step.erase)();
        EXPECT_FALSE(step.drawn(manager->gridCells[0]));
        EXPECT_TRUE(step.drawn(stored()[0])); // the record was not rewritten
        // The first call already cleared the cells in memory, so this second call finds nothing
        // left to erase and must still rewrite the record.
        manager->noStore = false;
        ((*manager).*step.erase)();
        EXPECT_FALSE(step.drawn(stored()[0]));
    }

    // Without cells there is nothing to write: the record keeps the last grid.
    manager->DeleteAllCellBnd();
    EXPECT_TRUE(manager->gridCells.empty());
    EXPECT_TRUE(manager->activeCells.empty());
    EXPECT_EQ(entitiesOfSource(srcSlopeCell), 0);
    // The two cells come from the last rewrite in the loop; an empty cell list must not overwrite
    // them.
    EXPECT_EQ(stored().size(), 2u);
}
