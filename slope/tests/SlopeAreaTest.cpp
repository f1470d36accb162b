// SlopeAreaTest.cpp - area correction of the whole analysis and of one
// region: equal steps over the partial cells, targets that cannot be
// reached, and the regions' cells and areas.
#include "SlopeTestSupport.h"

using slopetest::SlopeTest;

namespace {

std::vector<CCell> cellsOf(const std::vector<double>& areas)
{
    std::vector<CCell> out;
    for (double a : areas) {
        CCell c;
        c.effectiveArea = a;
        out.push_back(c);
    }
    return out;
}

std::vector<double> areasOf(const std::vector<CCell>& cells)
{
    std::vector<double> out;
    for (const CCell& c : cells)
        out.push_back(c.effectiveArea);
    return out;
}

} // namespace

TEST(SlopeAreaCorrection, PartialCellsTakeEqualSteps)
{
    struct Case {
        const char* name;
        std::vector<double> areas;
        double target;
        int result;
        std::vector<double> after;
    };
    const Case cases[] = {
        {"grow", {100, 100, 40, 20}, 270, 1, {100, 100, 45, 25}},
        // The cell of 20 cannot take -20 and keeps it; the next steps go on
        // with what is left until the target is met.
        {"shrinkUnevenly", {100, 100, 40, 20}, 220, 1, {100, 100, 10, 10}},
        {"sameArea", {100, 100, 40, 20}, 260, 0, {100, 100, 40, 20}},
        {"noTarget", {100, 100, 40, 20}, 0, 0, {100, 100, 40, 20}},
        {"wholeGrid", {100, 100, 40, 20}, 400, -1, {100, 100, 40, 20}},
        {"noPartialCell", {100, 100, 100}, 250, -1, {100, 100, 100}},
        // The partial cells would have to vanish: refused, nothing changes.
        {"unreachable", {100, 100, 40, 20}, 200, -1, {100, 100, 40, 20}},
        // Below the whole grid's area (a cell outside the region counts
        // there), above what the partial cells can grow to: refused too.
        {"beyondThePartialCells", {100, 100, 40, 20, 0}, 450, -1, {100, 100, 40, 20, 0}},
        {"noCell", {}, 100, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSlopeManager m;
        m.gridCells = cellsOf(c.areas);
        EXPECT_EQ(m.EditTotalArea(c.target), c.result);
        const std::vector<double> after = areasOf(m.gridCells);
        ASSERT_EQ(after.size(), c.after.size());
        for (std::size_t i = 0; i < after.size(); ++i)
            EXPECT_NEAR(after[i], c.after[i], 1e-8) << i;
    }
}

TEST_F(SlopeTest, RegionCorrectionChangesOnlyItsOwnCells)
{
    manager->SetSortMethod(CSlopeManager::kRowsUpward);
    CSlopeRegion* first = addRegion(rect(0, 0, 25, 10));
    CSlopeRegion* second = addRegion(rect(40, 0, 55, 10));
    ASSERT_EQ(manager->MakeCellList(1), 5);
    std::vector<int> cells;
    ASSERT_EQ(first->SelectRegionCells(cells), 3);
    EXPECT_EQ(cells, (std::vector<int>{0, 1, 2}));
    EXPECT_NEAR(first->CalcEffectiveArea(), 250.0, 1e-9);
    EXPECT_NEAR(second->CalcEffectiveArea(), 150.0, 1e-9);

    EXPECT_EQ(first->EditTotalArea(262.5), 1);
    EXPECT_NEAR(first->CalcEffectiveArea(), 262.5, 1e-9);
    EXPECT_NEAR(second->CalcEffectiveArea(), 150.0, 1e-9);
    EXPECT_EQ(first->EditTotalArea(262.5), 0);
    EXPECT_EQ(first->EditTotalArea(300.0), -1); // 3 cells of 100 at most

    // The correction is in the record: loading it brings the areas back.
    CSlopeManager loaded;
    ASSERT_EQ(loaded.readSlopeData(manager->name.GetString()), 0);
    double total = 0.0;
    for (const CCell& c : loaded.activeCells)
        total += c.effectiveArea;
    EXPECT_NEAR(total, 412.5, 1e-9);
}

TEST_F(SlopeTest, RegionWithoutItsBoundaryHasNoArea)
{
    const std::wstring outer = rect(0, 0, 25, 10);
    CSlopeRegion* region = addRegion(outer);
    std::vector<int> cells{7};
    EXPECT_EQ(region->SelectRegionCells(cells), 0); // no grid yet
    ASSERT_EQ(manager->MakeCellList(1), 3);
    ZcDbObjectId id;
    ASSERT_EQ(SiteUtil::handleStrToObjId(outer.c_str(), id), 0);
    ASSERT_EQ(SiteUtil::deleteEntity(id), 0);
    EXPECT_EQ(region->CalcEffectiveArea(), 0.0);
    EXPECT_EQ(region->EditTotalArea(260.0), 0);
    EXPECT_EQ(region->SelectRegionCells(cells), 0);
}
