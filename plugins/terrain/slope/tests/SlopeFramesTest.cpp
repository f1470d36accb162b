// SlopeFramesTest.cpp - frames inserted as blocks and their placeholders
// filled: unique block names, the calculation page past the last cell and
// for each method, the report classes and shares (also without area), the
// analysis sheet's legend, and the bar graph with its axis.
#include <cmath>
#include <functional>

#include "HostFormat.h"
#include "SlopeCommandTestSupport.h"
#include "SlopeReport.h"
#include "SlopeSettings.h"

namespace {

using namespace slopecmd;
using namespace slopecmdtest;

// Builds small frame drawings on disk, inserts them into the test drawing, runs the fill functions
// on them and compares the texts and entities left in the block. A test passes through frame() to
// get a file, place() to insert it, then the function under test, and reads back with texts() or
// inBlock(). The cells in manager, the document data and the ini settings are the shared input, so
// they must be set before the fill call. Filling overwrites the placeholders, so each case places
// the frame again to start from fresh ones. Objects are closed as soon as they are read, which
// lets the next step open them.
class SlopeFramesTest : public SlopeCommandTest {
protected:
    // A frame drawing made of the entities that fill adds; its path.
    std::wstring frame(const std::string& name,
                       const std::function<void(std::vector<ZcDbEntity*>&)>& fill)
    {
        ZcDbDatabase side;
        ZcDbBlockTableRecord* ms = nullptr;
        // The ASSERT macros of GoogleTest return void and cannot be used in a helper that returns
        // a value, hence EXPECT here and in the helpers below.
        EXPECT_EQ(zcdbOpenObject(ms, side.modelSpaceId(), ZcDb::kForWrite), Zcad::eOk);
        std::vector<ZcDbEntity*> entities;
        fill(entities);
        // Once appended, an entity belongs to the side database, so it is closed and not deleted.
        // The order of the vector is the order in which entities enter the frame.
        for (ZcDbEntity* e : entities) {
            EXPECT_EQ(ms->appendZcDbEntity(e), Zcad::eOk);
            e->close();
        }
        ms->close();
        const std::wstring path = wide(dir / (name + ".dxf"));
        EXPECT_EQ(side.saveAs(path.c_str()), Zcad::eOk);
        return path;
    }
    // A free entity takes only a layer the drawing knows.
    static const wchar_t* withLayer(const wchar_t* layer)
    {
        ZcDbObjectId id;
        EXPECT_EQ(SiteUtil::createLayer(layer, 7, id), 0);
        return layer;
    }
    // Returns a new entity that the caller hands over through the vector of frame(). Without a
    // layer the text keeps its default one.
    static ZcDbText* text(const wchar_t* s, double x = 0, double y = 0,
                          const wchar_t* layer = nullptr)
    {
        auto* t = new ZcDbText(ZcGePoint3d(x, y, 0), s, ZcDbObjectId::kNull, 1.0);
        if (layer)
            t->setLayer(withLayer(layer));
        return t;
    }
    static ZcDbPolyline* poly(const std::vector<slopetest::XY>& pts, const wchar_t* layer)
    {
        auto* p = new ZcDbPolyline();
        for (unsigned i = 0; i < pts.size(); ++i)
            p->addVertexAt(i, ZcGePoint2d(pts[i].first, pts[i].second));
        p->setLayer(withLayer(layer));
        return p;
    }
    // Inserts at the origin with unit scale, so coordinates in the frame and in the drawing agree.
    ZcDbObjectId place(const std::wstring& path)
    {
        const double at[3] = {0, 0, 0}, unit[3] = {1, 1, 1};
        ZcDbObjectId ref;
        EXPECT_TRUE(InsertFrameDwg(path, unit, at, L"SLOPE_REPORT", ref));
        return ref;
    }
    ZcDbObjectId blockOf(const ZcDbObjectId& ref) const
    {
        ZcDbBlockReference* r = nullptr;
        EXPECT_EQ(zcdbOpenObject(r, ref, ZcDb::kForRead), Zcad::eOk);
        const ZcDbObjectId block = r->blockTableRecord();
        r->close();
        return block;
    }
    std::vector<std::wstring> texts(const ZcDbObjectId& ref) const
    {
        return blockTexts(blockOf(ref));
    }
    // Entities of a DXF type in the frame's block.
    std::vector<ZcDbObjectId> inBlock(const ZcDbObjectId& ref, const wchar_t* type) const
    {
        std::vector<ZcDbObjectId> out;
        ZcDbBlockTableRecord* btr = nullptr;
        EXPECT_EQ(zcdbOpenObject(btr, blockOf(ref), ZcDb::kForRead), Zcad::eOk);
        // The ids are copied out first, so the block record can be closed before its entities are
        // opened one by one.
        const std::vector<ZcDbObjectId> ids = btr->entityIds();
        btr->close();
        for (const ZcDbObjectId& id : ids) {
            ZcDbEntity* e = nullptr;
            if (zcdbOpenObject(e, id, ZcDb::kForRead) != Zcad::eOk)
                continue;
            if (std::wstring(e->isA()->dxfName()) == type)
                out.push_back(id);
            e->close();
        }
        return out;
    }
    // A grid cell of the analysis with a slope (degrees) by the terrain model.
    void gridCell(double degrees, double area)
    {
        CCell c;
        // NAN means a cell without a slope: SetSlopeData is skipped and the cell keeps its initial
        // state. Otherwise degrees are turned into radians.
        if (!std::isnan(degrees))
            c.SetSlopeData(1, degrees * slopetest::kPi / 180.0);
        c.SetEffectiveArea(area);
        c.SetNOfTri(2);
        c.SetTriArea(area);
        // The cell goes into both lists as separate copies, so a later change to activeCells
        // leaves gridCells as it was.
        manager->gridCells.push_back(c);
        manager->activeCells.push_back(c);
    }
};

TEST_F(SlopeFramesTest, EachInsertOfAFrameIsABlockOfItsOwn)
{
    // The block name ends at the first dot: calc.page.dxf gives calc, and repeated inserts get _1
    // and _2.
    const std::wstring path = frame("calc.page", [](auto& e) { e.push_back(text(L"No_0")); });
    std::vector<std::wstring> names;
    for (int i = 0; i < 3; ++i) {
        ZcDbBlockTableRecord* btr = nullptr;
        ASSERT_EQ(zcdbOpenObject(btr, blockOf(place(path)), ZcDb::kForRead), Zcad::eOk);
        names.push_back(btr->name());
        btr->close();
    }
    EXPECT_EQ(names, (std::vector<std::wstring>{L"calc", L"calc_1", L"calc_2"}));
    const std::size_t inserts = entities(L"INSERT").size();
    const double at[3] = {0, 0, 0}, unit[3] = {1, 1, 1};
    ZcDbObjectId ref;
    // A file that cannot be read must return false and leave no stray INSERT behind, which the
    // unchanged count proves.
    EXPECT_FALSE(InsertFrameDwg(wide(dir / "missing.dwg"), unit, at, L"SLOPE_REPORT", ref));
    EXPECT_EQ(entities(L"INSERT").size(), inserts);
    EXPECT_EQ(CountFrameRows(ZcDbObjectId::kNull), -1);
}

TEST_F(SlopeFramesTest, CalculationPageShowsItsCellsAndZerosPastTheLast)
{
    const std::wstring path = frame("page", [](auto& e) {
        for (const wchar_t* t :
             {L"PAGE", L"HEAD", L"HEAD1", L"HEAD2", L"HEAD3", L"NETSIZE", L"SLOPEMETHOD"})
            e.push_back(text(t));
        // Five rows, No_0 to No_4, each with five data columns. CountFrameRows must find these
        // same five in the placed block.
        for (int r = 0; r < 5; ++r) {
            e.push_back(text(hostFormat(L"No_%d", r).c_str()));
            for (int c = 1; c <= 5; ++c)
                e.push_back(text(hostFormat(L"DATA%d_%d", c, r).c_str()));
        }
    });
    manager->firstNumber = 11;
    // Cell i has a slope of 10 + i degrees and an area of 100 - i. The seventh, i = 6, has no
    // slope and must print as 0.00.
    for (int i = 0; i < 7; ++i)
        gridCell(i == 6 ? NAN : 10.0 + i, 100.0 - i);
    // The points are 3 and 4 apart in plan, so the distance is 5.00. The heights round to 10.00
    // and 12.50.
    const double lo[3] = {1, 1, 10.004}, hi[3] = {4, 5, 12.5};
    manager->activeCells[5].SetMinMaxPts(lo, hi);
    // Slopes are kept per method: 0.5 radians is the 28.65 degrees expected for method 2, while
    // the page for method 1 still shows 15.00 for this cell.
    manager->activeCells[5].SetSlopeData(2, 0.5);

    struct Case {
        int method;
        std::vector<std::wstring> present;
    };
    // For method 1, cell 5 has 15 degrees and area 95, so the product is 1425.00. Numbering starts
    // at 11, giving 16 for the first row; the last row is 11 + 5 + 4 = 20 although no cell stands
    // behind it.
    const Case cases[] = {
        // Page 2 of cells 5 and 6, then rows past the last cell.
        {1,
         {L"(2/2)", L"삼각형", L"개수", L"∑면적x경사", L"총면적", L"10 M x 10 M",
          L"경사도 = ∑면적 x 경사/ 총면적", L"16", L"20", L"2", L"1425.00", L"15.00", L"95.00",
          L"94.00", L"0.00", L"0"}},
        {2, {L"높이(m)", L"최고", L"최저", L"거리", L"12.50", L"10.00", L"5.00", L"28.65"}},
        {0, {L"등고선", L"간격(m)", L"1.0", L"10.0"}},
    };
    for (const Case& c : cases) {
        testDocData().calcMethod = c.method;
        const ZcDbObjectId ref = place(path);
        EXPECT_EQ(CountFrameRows(ref), 5);
        FillCalcFrame(ref, *manager, testDocData(), 5, 5, 2);
        const std::vector<std::wstring> got = texts(ref);
        for (const std::wstring& t : c.present)
            EXPECT_NE(std::find(got.begin(), got.end(), t), got.end()) << c.method << " " << t;
        // Nothing is ever written as the "unset" marker.
        for (const std::wstring& t : got)
            EXPECT_EQ(t.find(L"2220446"), std::wstring::npos) << c.method << " " << t;
    }
}

TEST_F(SlopeFramesTest, ReportSheetShowsClassesAndShares)
{
    // AREA_x, AREA_18 and XAREA_1 only resemble placeholders: a suffix that is no number, a class
    // out of range and a name with a prefix. They must come through unchanged.
    const std::wstring path = frame("report", [](auto& e) {
        for (const wchar_t* t :
             {L"AREA", L"AVERAGE", L"SITEADDRESS", L"AREA_1", L"AREA_7", L"AREA_9", L"RATIO_1",
              L"RATIO_7", L"AREA_x", L"AREA_18", L"XAREA_1"})
            e.push_back(text(t));
    });
    setting(L"SlopeInfo", L"SiteAdress", L"가평군");
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> cells;
        std::vector<std::wstring> present;
    };
    // The average is weighted by area: (12 x 60 + 47 x 40) / 100 = 26.00. As the total is 100, the
    // area and the percentage of a class are the same figure.
    const Case cases[] = {
        {"cells of 12 and 47 degrees",
         {{12, 60}, {47, 40}},
         {L"100.00㎡", L"가평군", L"60.00", L"40.00", L"AREA_x", L"AREA_18", L"XAREA_1",
          L"26.00°"}},
        {"no effective area", {}, {L"0.00㎡", L"0.00°", L"0.00"}},
    };
    for (const Case& c : cases) {
        // Only gridCells is emptied. The second case must show zeros although activeCells still
        // holds the cells of the first, so the sheet has to take its figures from gridCells.
        manager->gridCells.clear();
        for (const auto& [degrees, area] : c.cells)
            gridCell(degrees, area);
        const ZcDbObjectId ref = place(path);
        FillRptFrame(ref, *manager, ini);
        const std::vector<std::wstring> got = texts(ref);
        for (const std::wstring& t : c.present)
            EXPECT_NE(std::find(got.begin(), got.end(), t), got.end()) << c.name << " " << t;
        // With a total area of zero, a plain division for the average or the shares would print
        // nan.
        for (const std::wstring& t : got)
            EXPECT_EQ(t.find(L"nan"), std::wstring::npos) << c.name << " " << t;
    }
}

TEST(SlopeGraphAxis, TopIsFiveAboveTheFirstMultipleOfFiveOverTheLargestShare)
{
    // A share that is itself a multiple of five moves on to the next one: 25 gives 30 + 5 = 35,
    // while 23 gives 25 + 5 = 30. Exactly 100 is the exception and stays 100.
    const std::pair<double, double> cases[] = {{0, 10},   {23, 30},   {25, 35},
                                               {97, 105}, {100, 100}, {4.99, 10}};
    for (const auto& [largest, top] : cases)
        EXPECT_EQ(graphAxisTop(largest), top) << largest;
}

TEST_F(SlopeFramesTest, AnalysisSheetColoursTheLegendAndDrawsTheBars)
{
    const std::wstring path = frame("draw", [](auto& e) {
        // The viewport rectangle is 100 wide and 50 high with its top left corner at (10, 60), the
        // point expected in vx and vy.
        e.push_back(poly({{10, 10}, {110, 10}, {110, 60}, {10, 60}}, L"OMD_VPORT"));
        // The graph area is 50 high and stands for the whole axis, so a bar's height is its share
        // divided by the axis top, times 50.
        e.push_back(poly({{0, 0}, {18, 0}, {18, 50}, {0, 50}}, L"GRAPH0"));
        // The bars start flat, with all four vertices at y = 0. Vertex 1 is an upper corner, and
        // its y is read later as the height reached.
        e.push_back(poly({{1, 0}, {1, 0}, {2, 0}, {2, 0}}, L"GR_02"));
        e.push_back(poly({{3, 0}, {3, 0}, {4, 0}, {4, 0}}, L"GR_2"));
        e.push_back(text(L"G1_0", -2, 0, L"GRAPH1"));
        e.push_back(text(L"G3_2", 1.5, 0, L"GRAPH1"));
        e.push_back(text(L"G3_9", 5.5, 0, L"GRAPH1"));
        e.push_back(text(L"SLOPEMIN"));
        e.push_back(text(L"RATIO_2"));
        auto* h = new ZcDbHatch();
        ZcGePoint2dArray loop;
        for (const ZcGePoint2d& p : {ZcGePoint2d(0, 0), ZcGePoint2d(1, 0), ZcGePoint2d(1, 1)})
            loop.append(p);
        h->appendLoop(ZcDbHatch::kExternal, loop, ZcGeDoubleArray());
        h->setLayer(withLayer(L"OMD_SLOPE_15"));
        e.push_back(h);
    });
    gridCell(12, 60);
    gridCell(47, 40);
    setting(L"ClassColor", L"Color2", L"7");
    struct Case {
        int colorBySlope;
        double barTop;
        int newHatches;
        int legendColour;
        std::wstring label, ratio;
    };
    // Shares 60 and 40: the axis runs to 70 %.
    const Case cases[] = {{1, 60.0 / 70.0 * 50.0, 1, 7, L"60.00%", L"60.00"},
                          {0, 0.0, 0, 256, L"", L""}};
    for (const Case& c : cases) {
        testDocData().colorBySlope = c.colorBySlope;
        const ZcDbObjectId ref = place(path);
        double rx = 0, ry = 0, vw = 0, vh = 0, vx = 0, vy = 0;
        ASSERT_TRUE(FillDrawFrame(ref, *manager, testDocData(), ini, 0, 0, 200, 20, rx, ry, vw, vh,
                                  vx, vy));
        EXPECT_EQ(vx, 10);
        EXPECT_EQ(vy, 60);
        // Viewport size over the extents passed in: 100 / 200 = 0.5 and 50 / 20 = 2.5.
        EXPECT_DOUBLE_EQ(rx, 0.5);
        EXPECT_DOUBLE_EQ(ry, 2.5);
        DrawSlopeGraph(ref, *manager, testDocData(), ini);

        const std::vector<ZcDbObjectId> hatches = inBlock(ref, L"HATCH");
        ASSERT_EQ(int(hatches.size()), 1 + c.newHatches) << c.colorBySlope;
        ZcDbEntity* legend = nullptr;
        // The frame's own hatch is expected first, with hatches added for bars after it.
        ASSERT_EQ(zcdbOpenObject(legend, hatches[0], ZcDb::kForRead), Zcad::eOk);
        EXPECT_EQ(legend->colorIndex(), c.legendColour);
        legend->close();
        for (const ZcDbObjectId& id : inBlock(ref, L"LWPOLYLINE")) {
            ZcDbPolyline* bar = nullptr;
            ASSERT_EQ(zcdbOpenObject(bar, id, ZcDb::kForRead), Zcad::eOk);
            ZcGePoint2d top;
            bar->getPointAt(1, top);
            if (bar->layerName() == L"GR_02") {
                EXPECT_NEAR(top.y, c.barTop, 1e-9);
            } else if (bar->layerName() == L"GR_2") {
                EXPECT_EQ(top.y, 0.0); // a one-digit class names no bar
            }
            bar->close();
        }
        const std::vector<std::wstring> got = texts(ref);
        EXPECT_NE(std::find(got.begin(), got.end(), L"12.00"), got.end()); // lowest slope
        // Value labels, the emptied axis template and the legend share.
        EXPECT_EQ(std::count(got.begin(), got.end(), c.label), c.label.empty() ? 4 : 1);
        if (!c.ratio.empty()) {
            EXPECT_NE(std::find(got.begin(), got.end(), c.ratio), got.end());
        }
        // Ticks every 5 % below the top, labels every 10 %.
        EXPECT_EQ(inBlock(ref, L"LINE").size(), 13u);
        for (const wchar_t* t : {L"0%", L"30%", L"60%"})
            EXPECT_NE(std::find(got.begin(), got.end(), t), got.end()) << t;
    }
}

} // namespace
