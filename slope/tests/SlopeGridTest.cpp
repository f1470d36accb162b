// SlopeGridTest.cpp - laying the grid: rows and columns in both numbering
// orders, outer cells, holes, boundaries with arcs, rotation,
// effective-area outlines, several regions, ESC, and keeping the previous
// grid when a boundary is bad.
#include <limits>
#include <set>

#include "COpenObject.h"
#include "SlopePrivate.h"
#include "SlopeTestSupport.h"

using slopetest::SlopeTest;
using slopetest::XY;

namespace {

struct RowsCase {
    const char* name;
    double x1, y1; // region 0..x1 x 0..y1
    CSlopeManager::eCellSort sort;
    int active;
    int outer;
    double firstLBy; // lower y of the first cell's first corner
};

} // namespace

class GridRows : public SlopeTest, public ::testing::WithParamInterface<RowsCase> {};

TEST_P(GridRows, RowsAndColumnsCoverTheRegion)
{
    const RowsCase& c = GetParam();
    manager->SetSortMethod(c.sort);
    addRegion(rect(0, 0, c.x1, c.y1));
    ASSERT_EQ(manager->MakeCellList(1), c.active);
    EXPECT_EQ(manager->GetNOfAllCells(), c.active);
    EXPECT_EQ(outerCells(), c.outer);
    EXPECT_EQ(entitiesOfSource(srcSlopeCell), c.active + c.outer);
    EXPECT_NEAR(gridArea(), c.x1 * c.y1, 1e-9);
    EXPECT_EQ(manager->gridCells[0].LB.y, c.firstLBy);
    for (int i = 0; i < c.active; ++i)
        EXPECT_EQ(manager->activeCells[std::size_t(i)].effectiveID, i);
}

INSTANTIATE_TEST_SUITE_P(
    Slope, GridRows,
    ::testing::Values(
        // Rows upwards from y = 0; the column at x = 100 meets nothing.
        RowsCase{"upwards", 100, 50, CSlopeManager::kRowsUpward, 50, 0, 0.0},
        // Rows downwards from y = 50; the last row spans -10..0 and meets
        // the region in no area: eleven outer cells.
        RowsCase{"downwards", 100, 50, CSlopeManager::kRowsDownward, 50, 11, 50.0},
        // The grid's top edge lies on maxY: the bottom row spans -5..5.
        RowsCase{"topAligned", 95, 45, CSlopeManager::kRowsUpward, 50, 0, -5.0}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(SlopeTest, RotatedGridOverARegionWithAHoleSumsToItsArea)
{
    // An L-shaped region with a hole, the grid turned by 30 degrees.
    const std::wstring outer = polygon({{0, 0}, {60, 0}, {60, 25}, {25, 25}, {25, 50}, {0, 50}});
    const std::wstring hole = polygon({{5, 5}, {15, 5}, {15, 12}, {5, 12}});
    addRegion(outer, {hole});
    manager->SetCellSize(7.0, 4.0);
    manager->SetRotate(30 * slopetest::kPi / 180);
    const int n = manager->MakeCellList(1);
    ASSERT_GT(n, 0);
    EXPECT_EQ(outerCells(), 0); // a rotated grid draws no outer cells
    const double area = 60 * 25 + 25 * 25 - 10 * 7;
    EXPECT_NEAR(gridArea(), area, 1e-6);
    for (const CCell& c : manager->activeCells) {
        EXPECT_GT(c.effectiveArea, 0.0);
        EXPECT_LE(c.effectiveArea, 28.0 + 1e-9);
        // The corners are those of the turned cell: sides of 7 and 4.
        EXPECT_NEAR(std::hypot(c.RB.x - c.LB.x, c.RB.y - c.LB.y), 7.0, 1e-9);
        EXPECT_NEAR(std::hypot(c.LU.x - c.LB.x, c.LU.y - c.LB.y), 4.0, 1e-9);
        EXPECT_NEAR(std::atan2(c.RB.y - c.LB.y, c.RB.x - c.LB.x), 30 * slopetest::kPi / 180, 1e-12);
    }
}

TEST_F(SlopeTest, BoundaryArcsAreFollowed)
{
    // Cells 10 x 10 over boundaries with arcs. The analysed area (the sum
    // that the statistics report, the workbook's area applied for, and the
    // region's own sum) is the plan area in closed form: chords along the
    // arcs would lose their segments, 0.17 m^2 on the circle, and the
    // chords of the vertices alone thousands. The cell at
    // the probe shows the bulge: a full cell beyond the chord of a side
    // bulged out, none where an arc bites in. A straight boundary measures
    // the area of its vertex polygon.
    const double half = slopetest::kPi * 50 * 50 / 2;
    // A side of 100 m bulged out by 0.9 mm: its arc lies within a
    // millimetre of its chord, and its segment (r^2 (theta - sin theta) / 2,
    // by the series) reaches the ten cells beyond the chord.
    const double flatBulge = 2 * 0.0009 / 100;
    const double flatTheta = 4 * std::atan(flatBulge);
    const double flatR = 100 * (1 + flatBulge * flatBulge) / (4 * flatBulge);
    const double flatTh2 = flatTheta * flatTheta;
    const double flatSegment = flatR * flatR / 2 * flatTheta * flatTh2 / 6 * (1 - flatTh2 / 20);
    struct Row {
        const char* name;
        std::vector<TPolyVertex> outer, hole; // x, y, z, bulge
        double area;
        XY probe;
        double probeArea; // 0: no cell there
        int active;       // -1: not counted here
    };
    const Row rows[] = {
        {"a straight rectangle",
         {{0, 0}, {200, 0}, {200, 100}, {0, 100}},
         {},
         20000,
         {235, 45},
         0,
         200},
        // Beyond x = 200 the half disc meets 10 + 10 + 10 + 8 + 6 cells.
        {"a side bulged out",
         {{0, 0}, {200, 0, 0, 1}, {200, 100}, {0, 100}},
         {},
         20000 + half,
         {235, 45},
         100,
         244},
        {"the same drawn clockwise",
         {{0, 100}, {200, 100, 0, -1}, {200, 0}, {0, 0}},
         {},
         20000 + half,
         {235, 45},
         100,
         244},
        {"a side bulged in",
         {{0, 0}, {200, 0, 0, -1}, {200, 100}, {0, 100}},
         {},
         20000 - half,
         {185, 45},
         0,
         -1},
        {"a side bulged out by less than a millimetre",
         {{0, 0}, {200, 0, 0, flatBulge}, {200, 100}, {0, 100}},
         {},
         20000 + flatSegment,
         {235, 45},
         0,
         210},
        {"a circle of two half circles",
         {{60, 50, 0, 1}, {140, 50, 0, 1}},
         {},
         slopetest::kPi * 1600,
         {105, 55},
         100,
         60},
        {"the same drawn clockwise",
         {{140, 50, 0, -1}, {60, 50, 0, -1}},
         {},
         slopetest::kPi * 1600,
         {105, 55},
         100,
         60},
        {"a hole with a side bulged out",
         {{0, 0}, {200, 0}, {200, 100}, {0, 100}},
         {{40, 20}, {100, 20, 0, 1}, {100, 80}, {40, 80}},
         20000 - 3600 - slopetest::kPi * 30 * 30 / 2,
         {115, 45},
         0,
         -1},
        {"a hole with a side bulged in, drawn clockwise",
         {{0, 0}, {200, 0}, {200, 100}, {0, 100}},
         {{40, 80}, {100, 80, 0, 1}, {100, 20}, {40, 20}},
         20000 - 3600 + slopetest::kPi * 30 * 30 / 2,
         {95, 45},
         100,
         -1},
    };
    manager->SetSortMethod(CSlopeManager::kRowsUpward);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        manager->deleteAllSlope(); // the previous row's analysis
        std::vector<std::wstring> holes;
        if (!r.hole.empty())
            holes.push_back(bulgedPolygon(r.hole));
        CSlopeRegion* region = addRegion(bulgedPolygon(r.outer), holes);
        const int active = manager->MakeCellList(1);
        ASSERT_GT(active, 0);
        if (r.active >= 0) {
            EXPECT_EQ(active, r.active);
        }
        const double tolerance = 1e-6 * r.area;
        std::vector<double> classes;
        double total = 0, lowest = 0, highest = 0, mean = 0;
        ASSERT_TRUE(manager->GetStatistics(5, classes, total, lowest, highest, mean));
        EXPECT_NEAR(total, r.area, tolerance) << "statistics";
        EXPECT_NEAR(region->CalcEffectiveArea(), r.area, tolerance) << "region";
        std::vector<int> cells;
        EXPECT_EQ(region->SelectRegionCells(cells), active);

        const double probe[3] = {r.probe.first, r.probe.second, 0};
        const int at = manager->selectCell(probe);
        if (r.probeArea > 0) {
            ASSERT_GE(at, 0);
            EXPECT_NEAR(manager->gridCells[std::size_t(at)].effectiveArea, r.probeArea, 1e-9);
        } else {
            EXPECT_EQ(at, -1);
        }
    }
}

TEST_F(SlopeTest, CellsWhollyInAHoleAreNotDrawn)
{
    manager->SetSortMethod(CSlopeManager::kRowsUpward);
    addRegion(rect(0, 0, 30, 30), {rect(10, 10, 20, 20)});
    ASSERT_EQ(manager->MakeCellList(1), 8);
    EXPECT_EQ(manager->gridCells.size(), 8u);
    const double centre[3] = {15, 15, 0};
    EXPECT_EQ(manager->selectCell(centre), -1);
    EXPECT_NEAR(gridArea(), 800.0, 1e-9);
}

TEST_F(SlopeTest, HoleOutsideItsRegionTakesAwayOnlyWhatLiesInside)
{
    // The hole straddles the region's right edge: half of it lies outside.
    manager->SetSortMethod(CSlopeManager::kRowsUpward);
    addRegion(rect(0, 0, 20, 10), {rect(15, 2, 25, 8)});
    ASSERT_EQ(manager->MakeCellList(1), 2);
    ASSERT_EQ(manager->activeCells.size(), 2u);
    EXPECT_NEAR(manager->activeCells[0].effectiveArea, 100.0, 1e-9);
    EXPECT_NEAR(manager->activeCells[1].effectiveArea, 100.0 - 5 * 6, 1e-9);
}

TEST_F(SlopeTest, EffectiveOutlinesFollowTheCutAndGoBehind)
{
    manager->SetSortMethod(CSlopeManager::kRowsUpward);
    manager->useEffectiveBnd = true;
    // A notch 12..14 over the whole upper row cuts its right cell in two.
    addRegion(
        polygon({{0, 0}, {20, 0}, {20, 20}, {14, 20}, {14, 10}, {12, 10}, {12, 20}, {0, 20}}));
    ASSERT_EQ(manager->MakeCellList(1), 4);
    const CCell& left = manager->activeCells[2];
    const CCell& right = manager->activeCells[3];
    EXPECT_EQ(left.effectiveBnds.size(), 1u);
    EXPECT_EQ(right.effectiveBnds.size(), 2u);
    EXPECT_NEAR(right.effectiveArea, 100.0 - 2 * 10, 1e-9);
    for (const CString& h : right.effectiveBnds)
        EXPECT_TRUE(alive(h.GetString()));

    // Draw order: the outlines come first (behind the cell boundaries).
    const ZcDbObjectIdArray order = drawOrder();
    std::set<std::wstring> outlines;
    for (const CCell& c : manager->activeCells)
        for (const CString& h : c.effectiveBnds)
            outlines.insert(h.str());
    std::size_t lastOutline = 0, firstCell = std::size_t(order.length());
    for (int i = 0; i < order.length(); ++i) {
        const std::wstring h = order[i].handle().text();
        if (outlines.count(h))
            lastOutline = std::size_t(i);
        if (h == std::wstring(left.bndHandle) || h == std::wstring(right.bndHandle))
            firstCell = std::min(firstCell, std::size_t(i));
    }
    EXPECT_LT(lastOutline, firstCell);
}

TEST_F(SlopeTest, CellInFrontOfTwoRegionsIsDrawnOnce)
{
    manager->SetSortMethod(CSlopeManager::kRowsUpward);
    addRegion(rect(20, 0, 30, 10));
    addRegion(rect(40, 0, 50, 10));
    // A cell met by both regions counts its area in each.
    addRegion(rect(0, 20, 10, 25));
    addRegion(rect(0, 25, 10, 30));
    ASSERT_EQ(manager->MakeCellList(1), 3);
    std::set<std::pair<double, double>> corners;
    for (const CCell& c : manager->gridCells)
        EXPECT_TRUE(corners.insert({c.LB.x, c.LB.y}).second) << c.LB.x << "," << c.LB.y;
    // Row 0..10: the cells at x = 0 and 10 lie in front of the first
    // region; row 10..20 meets no region and is drawn whole (x = 0 to 50).
    EXPECT_EQ(outerCells(), 2 + 6);
    EXPECT_NEAR(manager->activeCells[2].effectiveArea, 100.0, 1e-9);
}

TEST_F(SlopeTest, BadBoundaryLeavesThePreviousGrid)
{
    addRegion(rect(0, 0, 30, 20));
    ASSERT_EQ(manager->MakeCellList(1), 6);
    const std::vector<CCell> before = manager->gridCells;

    const std::wstring gone = rect(100, 100, 110, 110);
    addRegion(gone);
    ZcDbObjectId id;
    ASSERT_EQ(SiteUtil::handleStrToObjId(gone.c_str(), id), 0);
    ASSERT_EQ(SiteUtil::deleteEntity(id), 0);
    EXPECT_EQ(manager->MakeCellList(1), 0);
    ASSERT_EQ(manager->gridCells.size(), before.size());
    for (const CCell& c : manager->gridCells)
        EXPECT_TRUE(alive(c.bndHandle));

    manager->SetCellSize(0.0, 10.0); // a size that would never end a row
    delete manager->regions.back();
    manager->regions.pop_back();
    EXPECT_EQ(manager->MakeCellList(1), 0);
    EXPECT_EQ(manager->gridCells.size(), before.size());
}

TEST_F(SlopeTest, NewGridReplacesTheOldOne)
{
    addRegion(rect(0, 0, 30, 20));
    ASSERT_EQ(manager->MakeCellList(1), 6);
    manager->AnnotateCells();
    manager->SetCellSize(5.0, 5.0);
    ASSERT_EQ(manager->MakeCellList(1), 24);
    EXPECT_EQ(entitiesOfSource(srcSlopeCell), int(manager->gridCells.size()));
    EXPECT_EQ(entitiesOfSource(srcSlopeAnnot), 0);
}

TEST_F(SlopeTest, AFailedStoreIsPrintedAndTheGridStands)
{
    addRegion(rect(0, 0, 30, 20));
    {
        // The named-object dictionary held open: the record cannot be written.
        COpenObject dictionary(db()->namedObjectsDictionaryId(), ZcDb::kForWrite);
        ASSERT_TRUE(dictionary.isOpen());
        ASSERT_EQ(manager->MakeCellList(1), 6);
    }
    EXPECT_EQ(count(L"\n데이타 삽입 오류(-5001)."), 1u);
    EXPECT_EQ(entitiesOfSource(srcSlopeCell), int(manager->gridCells.size()));
    // Without cells there is nothing to store, and nothing to report.
    manager->DeleteAllCellBnd();
    EXPECT_EQ(count(L"데이타 삽입 오류"), 1u);
}

TEST_F(SlopeTest, AnOverlapTheClipperCannotMeasureIsAFailureNotAnEmptyOverlap)
{
    const slope::Ring square = {ZcGePoint3d(0, 0, 0), ZcGePoint3d(10, 0, 0), ZcGePoint3d(10, 10, 0),
                                ZcGePoint3d(0, 10, 0)};
    slope::Ring broken = square;
    broken[1].x = std::numeric_limits<double>::quiet_NaN();
    const slope::Overlap o = slope::intersect(broken, square, true);
    EXPECT_TRUE(o.failed);
    EXPECT_FALSE(o.outOfMemory);
    EXPECT_TRUE(o.contours.empty());
    EXPECT_EQ(count(L"다각형 교차 계산 오류."), 1u);
    const slope::Overlap whole = slope::intersect(square, square, false);
    EXPECT_FALSE(whole.failed);
    EXPECT_DOUBLE_EQ(whole.area, 100.0);
}

TEST_F(SlopeTest, EscEndsTheGridWithTheCellsLaidSoFar)
{
    manager->SetSortMethod(CSlopeManager::kRowsUpward);
    addRegion(rect(0, 0, 100, 100));
    ui.addAnswer(L"~esc 15"); // seen at the 15th poll: one per row and one per cell
    const int n = manager->MakeCellList(1);
    EXPECT_GT(n, 0);
    EXPECT_LT(n, 100);
    EXPECT_EQ(n, int(manager->activeCells.size()));
    EXPECT_EQ(entitiesOfSource(srcSlopeCell), n);
}
