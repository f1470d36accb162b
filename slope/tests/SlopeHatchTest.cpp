// SlopeHatchTest.cpp - hatching the cells by slope class and the slope
// statistics.
#include "SlopeTestSupport.h"
#include "ZcDbEntities.h"

using slopetest::SlopeTest;

namespace {

constexpr double kRad = slopetest::kPi / 180.0;

// The classes the plug-in hatches with: bounds 0, 5, ..., 95 and one colour
// per class, colour j = 10 + j so that the class can be read back.
struct PluginClasses {
    PluginClasses()
    {
        for (int j = 0; j < 20; ++j)
            bounds.push_back(5.0 * j);
        for (int j = 0; j < 19; ++j)
            colours.push_back(10 + j);
    }
    std::vector<double> bounds;
    std::vector<int> colours;
};

int hatchColour(const wchar_t* handle)
{
    ZcDbObjectId id;
    if (SiteUtil::handleStrToObjId(handle, id) != 0)
        return -1;
    ZcDbHatch* h = nullptr;
    if (zcdbOpenObject(h, id, ZcDb::kForRead) != Zcad::eOk)
        return -1;
    const int c = h->colorIndex();
    h->close();
    return c;
}

// A cell of the statistics: its effective area and slope in degrees
// (negative: not computed).
CCell statCell(double area, double degrees)
{
    CCell c;
    c.effectiveArea = area;
    if (degrees >= 0)
        c.slope[CSlopeManager::kByTin] = degrees * kRad;
    return c;
}

} // namespace

class HatchTest : public SlopeTest {
protected:
    // Five cells in a row with the given slopes by the terrain model.
    void cells(const std::vector<double>& degrees)
    {
        manager->SetSortMethod(CSlopeManager::kRowsUpward);
        addRegion(rect(0, 0, 10.0 * double(degrees.size()), 10));
        ASSERT_EQ(manager->MakeCellList(1), int(degrees.size()));
        for (std::size_t i = 0; i < degrees.size(); ++i)
            manager->gridCells[i].slope[1] = degrees[i] * kRad;
    }
    PluginClasses classes;
};

TEST_F(HatchTest, CellsTakeTheColourOfTheirClass)
{
    cells({0.0, 5.0, 5.1, 93.0, 100.0});
    ASSERT_EQ(manager->hatchCells(classes.bounds.data(), 20, nullptr, classes.colours.data(), 1),
              0);
    // A class runs from its bound up to the next one, as the sheet's
    // classes do (5 is in 5 to 10).
    const int expected[] = {10 + 0, 10 + 1, 10 + 1, 10 + 18, 10 + 18};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(hatchColour(manager->gridCells[i].hatchHandle), expected[i]);
    }
    ZcDbObjectId id;
    ASSERT_EQ(SiteUtil::handleStrToObjId(manager->gridCells[0].hatchHandle, id), 0);
    ZcDbHatch* h = nullptr;
    ASSERT_EQ(zcdbOpenObject(h, id, ZcDb::kForRead), Zcad::eOk);
    EXPECT_TRUE(h->isSolidFill());
    EXPECT_EQ(h->layerName(), L"SM_Hatch");
    double area = 0;
    h->getArea(area);
    EXPECT_NEAR(area, 100.0, 1e-9);
    h->close();
    EXPECT_EQ(SiteUtil::getEntSource(id), 0); // hatches carry no source

    // Hatches lie behind everything else.
    const ZcDbObjectIdArray order = drawOrder();
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(SiteUtil::IsEntity(order[i], L"HATCH")) << i;

    // Hatching again replaces the hatches, on the layer given.
    ASSERT_EQ(
        manager->hatchCells(classes.bounds.data(), 20, L"MY_HATCH", classes.colours.data(), 1), 0);
    ads_name ss;
    resbuf* filter = zcutBuildList(RTDXF0, L"HATCH", 0);
    ASSERT_EQ(zcedSSGet(L"X", nullptr, nullptr, filter, ss), RTNORM);
    zcutRelRb(filter);
    std::int32_t hatches = 0;
    zcedSSLength(ss, &hatches);
    zcedSSFree(ss);
    EXPECT_EQ(hatches, 5);
    EXPECT_EQ(manager->readSlopeData(manager->name.GetString()), 0); // stored with the handles
    EXPECT_TRUE(alive(manager->gridCells[4].hatchHandle));
}

TEST_F(HatchTest, CellIsInTheClassOfItsSlopeAsPrinted)
{
    // The sheets print a slope with 2 decimals: a cell listed at 10.00 is
    // counted and coloured in 10 to 15, however near 10 its slope lies.
    struct Row {
        double degrees;
        int cls; // of 5 degrees, in the statistics and the colours alike
    };
    const Row rows[] = {{9.994, 1}, {9.996, 2}, {10.004, 2}, {24.996, 5}, {25.004, 5}};
    std::vector<double> slopes;
    for (const Row& r : rows)
        slopes.push_back(r.degrees);
    cells(slopes);
    manager->calcMethod = CSlopeManager::kByTin;
    ASSERT_EQ(manager->hatchCells(classes.bounds.data(), 20, nullptr, classes.colours.data(), 1),
              0);
    std::vector<double> areas;
    double total = 0, lo = 0, hi = 0, mean = 0;
    ASSERT_TRUE(manager->GetStatistics(5, areas, total, lo, hi, mean));
    std::vector<double> expected(18, 0.0);
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].degrees);
        EXPECT_EQ(hatchColour(manager->gridCells[i].hatchHandle), 10 + rows[i].cls);
        expected[std::size_t(rows[i].cls)] += manager->gridCells[i].effectiveArea;
    }
    for (std::size_t k = 0; k < 18; ++k)
        EXPECT_NEAR(areas[k], expected[k], 1e-9) << k;
    EXPECT_NEAR(lo, 9.994, 1e-9) << "the extremes stay unrounded";
    EXPECT_NEAR(hi, 25.004, 1e-9);
}

TEST_F(HatchTest, CellWithoutSlopeLeavesTheEarlierHatches)
{
    cells({1.0, 2.0, 3.0});
    ASSERT_EQ(manager->hatchCells(classes.bounds.data(), 20, nullptr, classes.colours.data(), 1),
              0);
    const std::wstring first = manager->gridCells[0].hatchHandle;
    manager->gridCells[2].slope[1] = kNoValue;
    EXPECT_EQ(manager->hatchCells(classes.bounds.data(), 20, nullptr, classes.colours.data(), 1),
              RTNONE);
    EXPECT_EQ(std::wstring(manager->gridCells[0].hatchHandle), first);
    EXPECT_TRUE(alive(first.c_str()));
    // Method 2 was never computed on this grid.
    EXPECT_EQ(manager->hatchCells(classes.bounds.data(), 20, nullptr, classes.colours.data(), 2),
              RTNONE);
    EXPECT_EQ(manager->hatchCells(classes.bounds.data(), 1, nullptr, classes.colours.data(), 1),
              RTERROR);
    EXPECT_EQ(manager->hatchCells(nullptr, 20, nullptr, classes.colours.data(), 1), RTERROR);

    CSlopeManager empty;
    EXPECT_EQ(empty.hatchCells(classes.bounds.data(), 20, nullptr, classes.colours.data(), 1),
              RTNONE);
}

TEST(SlopeStatistics, AreasPerClassAndTheWeightedMean)
{
    CSlopeManager m;
    m.gridCells = {statCell(100, 3), statCell(100, 7), statCell(50, -1), statCell(0, -1)};
    std::vector<double> areas{1, 2, 3};
    double total = -1, lo = -1, hi = -1, mean = -1;
    ASSERT_TRUE(m.GetStatistics(5, areas, total, lo, hi, mean));
    ASSERT_EQ(areas.size(), 18u);
    EXPECT_EQ(areas[0], 100.0);
    EXPECT_EQ(areas[1], 100.0);
    EXPECT_EQ(total, 250.0);
    EXPECT_NEAR(lo, 3.0, 1e-12);
    EXPECT_NEAR(hi, 7.0, 1e-12);
    EXPECT_NEAR(mean, (300.0 + 700.0) / 250.0, 1e-12); // cells without slope lower the mean

    ASSERT_TRUE(m.GetStatistics(7, areas, total, lo, hi, mean));
    EXPECT_EQ(areas.size(), 13u);

    m.gridCells = {statCell(10, 0.5), statCell(10, 1.5), statCell(10, 90.0)};
    ASSERT_TRUE(m.GetStatistics(5, areas, total, lo, hi, mean));
    EXPECT_EQ(areas[17], 10.0); // 90 degrees falls into the last class
    EXPECT_NEAR(hi, 90.0, 1e-12);
    m.gridCells.pop_back();
    ASSERT_TRUE(m.GetStatistics(5, areas, total, lo, hi, mean));
    EXPECT_NEAR(hi, 1.5, 1e-12); // the largest slope found, not a class bound
    EXPECT_NEAR(lo, 0.5, 1e-12);

    EXPECT_FALSE(m.GetStatistics(0, areas, total, lo, hi, mean));
    EXPECT_TRUE(areas.empty());
    EXPECT_EQ(total, 0.0);
    EXPECT_EQ(lo, 90.0);
    EXPECT_EQ(hi, 0.0);
    EXPECT_EQ(mean, 0.0);
}
