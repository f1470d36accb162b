// SlopeRunTest.cpp - SlpRun in a running host: the whole run with class
// hatching, report drawing and workbook; cancels that leave the drawing and
// the options as they were; the checks on boundaries and options; the
// refusals; and a stored analysis of another area kept intact.
#include <array>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "BoundaryCurve.h"
#include "COpenObject.h"
#include "DtmMessages.h"
#include "HostFormat.h"
#include "SlopeCommandTestSupport.h"
#include "SlopeSettings.h"
#include "ZcDbEntities.h"

namespace {

using namespace slopecmdtest;

class SlopeRunTest : public SlopeCommandTest {
protected:
    // The block references on SLOPE_REPORT with their blocks' texts.
    std::vector<std::vector<std::wstring>> reportBlocks() const
    {
        std::vector<std::vector<std::wstring>> out;
        for (const ZcDbObjectId& id : entities(L"INSERT", L"SLOPE_REPORT")) {
            ZcDbBlockReference* ref = nullptr;
            if (zcdbOpenObject(ref, id, ZcDb::kForRead) != Zcad::eOk)
                continue;
            out.push_back(blockTexts(ref->blockTableRecord()));
            ref->close();
        }
        return out;
    }
    static bool has(const std::vector<std::wstring>& texts, const std::wstring& t)
    {
        return std::find(texts.begin(), texts.end(), t) != texts.end();
    }
    // The xdata of an entity of the application SLOPEMAN, if any.
    bool tagged(const std::wstring& handle) const
    {
        ZcDbObjectId id;
        if (SiteUtil::handleStrToObjId(handle.c_str(), id) != 0)
            return false;
        resbuf* xd = SiteUtil::getXData(id, L"SLOPEMAN");
        zcutRelRb(xd);
        return xd != nullptr;
    }
    // The entities of the analysis drawing as inserted into the report: its block "slope".
    std::vector<ZcDbObjectId> analysisEntities() const
    {
        COpenObjectOf<ZcDbBlockTable> table(db()->blockTableId());
        ZcDbObjectId block;
        EXPECT_TRUE(table.isOpen() && table->getAt(L"slope", block) == Zcad::eOk);
        COpenObjectOf<ZcDbBlockTableRecord> record(block);
        EXPECT_TRUE(record.isOpen());
        if (!record.isOpen())
            return {};
        return {record->entityIds().begin(), record->entityIds().end()};
    }
};

TEST_F(SlopeRunTest, RunHatchesDrawsTheReportAndSavesTheBook)
{
    slopedTerrain();
    const std::wstring boundary = rect(0, 0, 20, 20);
    slpRun({L"10,0", L"", L"", L"#255=1", L"#219=5", L"[확인]", L"100,0", L"Y", bookPath});

    ASSERT_EQ(manager->GetNOfAllCells(), 4);
    EXPECT_EQ(manager->firstNumber, 5);
    EXPECT_EQ(std::wstring(manager->GetName().GetString()), boundary);
    // The plane rises 12.6 degrees: class 10 to 15, colour 4 by default.
    const std::vector<ZcDbObjectId> hatches = entities(L"HATCH", L"SM_Hatch");
    ASSERT_EQ(hatches.size(), 4u);
    for (const ZcDbObjectId& id : hatches) {
        ZcDbEntity* e = nullptr;
        ASSERT_EQ(zcdbOpenObject(e, id, ZcDb::kForRead), Zcad::eOk);
        EXPECT_EQ(e->colorIndex(), 4);
        e->close();
    }

    // Report, one calculation page, analysis sheet and the analysis drawing.
    const auto blocks = reportBlocks();
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_TRUE(has(blocks[0], L"400.00㎡"));
    EXPECT_TRUE(has(blocks[1], L"(1/1)"));
    EXPECT_TRUE(has(blocks[1], L"5") && has(blocks[1], L"8") && has(blocks[1], L"12.60"));
    EXPECT_FALSE(has(blocks[1], L"DATA4_0"));
    // 60 m of terrain in a 280 mm viewport fits unscaled: 1 : 1000.
    EXPECT_TRUE(has(blocks[2], L"1/1000"));
    EXPECT_TRUE(std::filesystem::exists(acad / "TVLX" / "slope.dxf"));
    // The TIN lines drawn for the analysis drawing are gone again.
    EXPECT_EQ(entitiesOfSource(srcDtmTin), 0);
    EXPECT_EQ(std::wstring(testDocData().tinLayer), L"TRILINE");

    // The workbook, the analysis drawing and the drawing, read back by
    // openpyxl and ezdxf.
    ASSERT_EQ(db()->saveAs(wide(dir / "site.dxf").c_str()), Zcad::eOk);
    const std::string script =
        std::string(SUITE_SOURCE_DIR) + "/plugins/terrain/slope/tests/check_run.py";
    const std::string command =
        "/usr/bin/python3 '" + script + "' '" + (dir / "slope.xlsx").string() + "' '" +
        (acad / "TVLX" / "slope.dxf").string() + "' '" + (dir / "site.dxf").string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    // A completed run starts the next numbering from 1 again.
    EXPECT_EQ(testDocData().startNumber, 1);
    EXPECT_FALSE(said(dtmmsg::kNoSlopeData));
    EXPECT_FALSE(said(L"틀도면 파일 경로를 확인하세요"));
}

TEST_F(SlopeRunTest, TheAreaAppliedForInsideACircleIsTheCircles)
{
    // A circle of 40 m: the report and the workbook's area applied for say
    // pi 40^2 = 5026.55 m^2 (chords along its arc lost 0.17 m^2).
    planeModel(0.2, 0.1, 10.0, -50, -50, 50, 50, 10);
    add(new ZcDbCircle(ZcGePoint3d(0, 0, 0), ZcGeVector3d(0, 0, 1), 40.0));
    slpRun({L"40,0", L"", L"", L"#255=1", L"[확인]", L"100,0", L"Y", bookPath});
    ASSERT_GT(manager->GetNOfAllCells(), 0);
    const auto blocks = reportBlocks();
    ASSERT_FALSE(blocks.empty());
    EXPECT_TRUE(has(blocks[0], L"5026.55㎡"));
    const std::string command =
        "/usr/bin/python3 -c \"import sys, openpyxl; "
        "sys.exit(openpyxl.load_workbook(sys.argv[1])['평균경사도']['B9'].value != "
        "'5026.55㎡')\" '" +
        (dir / "slope.xlsx").string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

TEST_F(SlopeRunTest, TheAnalysisDrawingHoldsEachUsedEdgeOnceAsATinLine)
{
    slopedTerrain();
    rect(0, 0, 20, 20);
    // Lines the model drew before the run are replaced, not exported beside
    // the run's own.
    ASSERT_EQ(model->TriToLine(), 1);
    // Frozen, as a user does to pick the boundary among the lines.
    ASSERT_EQ(SiteUtil::SetLayerState(L"TRILINE", 1, 1, -1), 0);
    using Ends = std::array<double, 6>;
    std::vector<Ends> edges;
    for (int e = 0; e < model->nEdges; ++e) {
        if (model->edgeUse[e] <= 0)
            continue;
        const DtmPoint& p = model->points[std::size_t(model->edges[e][0] - 1)];
        const DtmPoint& q = model->points[std::size_t(model->edges[e][1] - 1)];
        edges.push_back({p.x, p.y, p.z, q.x, q.y, q.z});
    }
    ASSERT_GT(edges.size(), 2u);
    const std::uint64_t seed = db()->handseed().value();
    slpRun({L"10,0", L"", L"", L"[확인]", L"100,0", L"N"});

    std::vector<Ends> lines;
    for (const ZcDbObjectId& id : analysisEntities()) {
        COpenObjectOf<ZcDbLine> line(id);
        if (!line.isOpen())
            continue;
        EXPECT_EQ(line->layerName(), L"TRILINE");
        resbuf* tag = SiteUtil::getXData(id, nullptr);
        EXPECT_NE(tag, nullptr);
        zcutRelRb(tag);
        const ZcGePoint3d a = line->startPoint(), b = line->endPoint();
        lines.push_back({a.x, a.y, a.z, b.x, b.y, b.z});
    }
    // In the model's edge order, as the model draws them.
    EXPECT_EQ(lines, edges);
    EXPECT_EQ(entitiesOfSource(srcDtmTin), 0);
    EXPECT_FALSE(model->linesDrawn);
    // What the report added after the lines is numbered as if the drawing
    // had made every line itself.
    EXPECT_GT(db()->handseed().value(), seed + edges.size());
}

TEST_F(SlopeRunTest, CancelsLeaveTheDrawingAndTheOptionsAsTheyWere)
{
    slopedTerrain();
    const std::wstring boundary = rect(0, 0, 20, 20);
    testDocData().cellAnnot = 14;
    testDocData().startNumber = 7;
    const std::vector<std::wstring> before = handles();
    struct Case {
        const char* name;
        std::vector<std::wstring> answers;
    };
    for (const Case& c :
         {Case{"escape at the first pick, cancel the options", {L"~esc", L"[취소]"}},
          Case{"cancel the options after a pick", {L"10,0", L"", L"", L"#221=번호", L"[취소]"}},
          Case{"end of input in the options", {L"10,0", L"", L""}}}) {
        slpRun(c.answers);
        EXPECT_EQ(handles(), before) << c.name;
        EXPECT_FALSE(tagged(boundary)) << c.name;
        EXPECT_EQ(testDocData().cellAnnot, 14) << c.name;
        EXPECT_EQ(testDocData().startNumber, 7) << c.name;
    }
    // A declined save keeps the analysis; a cancelled file dialog keeps
    // the options for another try.
    slpRun({L"10,0", L"", L"", L"[확인]", L"100,0", L"Y", L"~esc"});
    EXPECT_EQ(manager->GetNOfAllCells(), 4);
    EXPECT_EQ(testDocData().startNumber, 7);
    EXPECT_FALSE(std::filesystem::exists(dir / "slope.xlsx"));
    slpRun({L"10,0", L"", L"", L"[확인]", L"100,0", L"N"});
    EXPECT_EQ(testDocData().startNumber, 1);
}

TEST_F(SlopeRunTest, ReportFramesThatCannotBePlacedAreSaidAndTheOthersStillAre)
{
    slopedTerrain();
    rect(0, 0, 20, 20);
    const std::vector<std::wstring> run = {L"10,0", L"", L"", L"[확인]", L"100,0", L"N"};
    // A missing report frame and no calculation frame: the analysis sheet
    // still comes, with the analysis drawing in it.
    setting(L"SlpRptFrame", L"Path", wide(dir / "missing.dwg"));
    setting(L"SlpCalcFrame", L"Path", L"");
    slpRun(run);
    EXPECT_TRUE(said(L"\n조사서 틀도면 파일 경로를 확인하세요.")); // on the command line
    EXPECT_EQ(boxes().size(), 1u);
    EXPECT_TRUE(said(L"분석표 틀도면 파일 경로를 확인하세요."));
    EXPECT_EQ(entities(L"INSERT", L"SLOPE_REPORT").size(), 2u);

    // Without the host's folder the analysis drawing has nowhere to go: the
    // report stops before asking for its place, and the TIN lines drawn for
    // it are gone again. The analysis run again on its boundary took the
    // place of the one before, whose report went with it.
    setting(L"AcadLocation", L"Path", L"");
    slpRun({L"10,0", L"", L"", L"[확인]", L"N"});
    EXPECT_TRUE(said(dtmmsg::kNoFramePath));
    EXPECT_EQ(entities(L"INSERT", L"SLOPE_REPORT").size(), 0u);
    EXPECT_EQ(entitiesOfSource(srcDtmTin), 0);

    // A folder that cannot take the file: said, and the stale file of an
    // earlier report is not shown.
    setting(L"AcadLocation", L"Path", wide(dir / "nowhere") + L"/");
    slpRun(run);
    EXPECT_TRUE(said(L"분석도 도면을 저장하지 못했습니다"));
    EXPECT_EQ(entities(L"INSERT", L"SLOPE_REPORT").size(), 1u);

    // No place given for the report: nothing is placed, the analysis and
    // its report stay.
    setting(L"AcadLocation", L"Path", wide(acad) + L"/");
    const int cells = manager->GetNOfAllCells();
    ui.addAnswers({L"~esc"});
    MakeSlopeReport(model.get());
    EXPECT_EQ(entities(L"INSERT", L"SLOPE_REPORT").size(), 1u);
    EXPECT_EQ(manager->GetNOfAllCells(), cells);
    EXPECT_EQ(entitiesOfSource(srcDtmTin), 0);
}

TEST_F(SlopeRunTest, OpenBoundariesAreRefusedAndAskedAgain)
{
    slopedTerrain();
    ZcDbObjectId open;
    const ZcGePoint3d pts[] = {{0, -5, 0}, {20, -5, 0}, {20, -10, 0}};
    ASSERT_EQ(SiteUtil::createPolyline(3, pts, 0, L"BND", srcPlain, nullptr, nullptr, &open), 0);
    rect(0, 0, 20, 20);
    slpRun({L"10,-5", L"10,0", L"", L"", L"[확인]", L"100,0", L"N"});
    EXPECT_EQ(count(L"닫힌 폴리선을 선택하세요."), 1u);
    EXPECT_EQ(manager->regions.size(), 1u);
    EXPECT_EQ(manager->GetNOfAllCells(), 4);
}

TEST_F(SlopeRunTest, PicksAlongABoundaryDrawnFirstTakeIt)
{
    // The boundary comes with the drawing: the model's faces and contours
    // are drawn over it, then a run's cells, numbers and hatches. Its top
    // and left sides lie on the grid's lines, and the numbers of the right
    // column of cells sit on its right side. (No contour passes through a
    // vertex: a pick there would point at both.)
    const std::wstring boundary = rect(3.3, 4, 38.3, 37);
    slopedTerrain();
    ASSERT_EQ(model->TriToFace(), 1);
    model->setContRange(7.0, 25.0, 1.0);
    ASSERT_EQ(model->Contour(), 1);
    // Its vertices and 100 points spread along its sides.
    std::vector<ZcGePoint2d> picks = {{3.3, 4}, {38.3, 4}, {38.3, 37}, {3.3, 37}};
    const double perimeter = 2 * (35 + 33);
    for (int i = 0; i < 100; ++i) {
        double t = (i + 0.5) * perimeter / 100;
        for (const auto& [from, along] : {std::pair{ZcGePoint2d(3.3, 4), ZcGeVector2d(1, 0)},
                                          {ZcGePoint2d(38.3, 4), ZcGeVector2d(0, 1)},
                                          {ZcGePoint2d(38.3, 37), ZcGeVector2d(-1, 0)},
                                          {ZcGePoint2d(3.3, 37), ZcGeVector2d(0, -1)}}) {
            const double length = along.x != 0 ? 35 : 33;
            if (t <= length) {
                picks.push_back(from + along * t);
                break;
            }
            t -= length;
        }
    }
    // What SlpRun's pick takes there, and what a pick of anything (LIST)
    // takes: where a contour drawn later lies as near as the typed point
    // is known, the contour on top.
    const auto boundaryPick = [&](const std::wstring& at) {
        ui.addAnswer(at);
        ZcDbObjectId id;
        return dtmplugin::pickBoundary(L"\n외곽 경계선 지정: ", dtmmsg::kPolylineNotClosed, id) == 0
                   ? std::wstring(id.handle().text())
                   : std::wstring();
    };
    const auto anyPick = [&](const std::wstring& at) { return picked(at); };
    const auto missed = [&](auto pick) {
        std::vector<std::wstring> out;
        for (const ZcGePoint2d& p : picks) {
            const std::wstring at = hostFormat(L"%.6f,%.6f", p.x, p.y);
            if (pick(at) != boundary)
                out.push_back(at);
        }
        return out;
    };
    EXPECT_EQ(missed(boundaryPick), std::vector<std::wstring>{}) << "over the faces and contours";
    slpRun({L"3.3,20", L"", L"", L"#255=1", L"[확인]", L"100,0", L"N"});
    ASSERT_EQ(manager->GetNOfAllCells(), 16);
    EXPECT_EQ(missed(boundaryPick), std::vector<std::wstring>{}) << "over the analysis";
    // The analysed boundary is in front of everything the run drew.
    EXPECT_EQ(missed(anyPick), std::vector<std::wstring>{}) << "a pick of anything";
}

TEST_F(SlopeRunTest, CoincidingBoundariesAreOneAndCodeLinesTheUsersOwn)
{
    // The client's parcel and the application boundary traced over it
    // later, from another corner the other way round; a second parcel and
    // its trace 1 mm inside it; the user's parcel, a closed line drawn from
    // feature codes on its east side and a closed contour on its west side,
    // both drawn later.
    rect(0, 0, 20, 20);
    const std::wstring traced = polygon({{20, 20}, {20, 10}, {20, 0}, {0, 0}, {0, 20}});
    const std::wstring second = rect(50, 0, 70, 20);
    const std::wstring inside = rect(50.001, 0.001, 69.999, 19.999);
    const std::wstring parcel = rect(0, 30, 20, 50);
    const auto suites = [&](double x0, double x1, CadSrc source) {
        const ZcGePoint3d p[] = {{x0, 30, 0}, {x1, 30, 0}, {x1, 50, 0}, {x0, 50, 0}};
        ZcDbObjectId id;
        EXPECT_EQ(SiteUtil::createPolyline(4, p, 1, L"0", source, nullptr, nullptr, &id), 0);
        return std::wstring(id.handle().text());
    };
    const std::wstring codeLine = suites(20, 40, srcCodeLine);
    suites(-10, 0, srcDtmContour);
    struct Row {
        const char* name;
        const wchar_t* at;
        std::wstring taken; // empty: refused, the boundaries meeting there
    };
    const Row rows[] = {
        {"where the trace runs over the parcel: one boundary, the one on top", L"10.00,0.00",
         traced},
        {"at a corner of both", L"20,20", traced},
        {"on the trace 1 mm inside, to the centimetre: one boundary", L"60.00,0.00", inside},
        {"on the trace 1 mm inside, to the millimetre", L"60.000,0.001", inside},
        {"beside the parcel, to a tenth of a millimetre", L"60.0000,0.0004", second},
        {"on the side the code line shares with the parcel", L"20.00,40.00", L""},
        {"on the code line's own side", L"40.00,40.00", codeLine},
        {"on the side a closed contour shares with the parcel", L"0.00,40.00", parcel},
    };
    for (const Row& r : rows) {
        ui.clearTranscript();
        ui.addAnswer(r.at);
        ZcDbObjectId id;
        const int rc = dtmplugin::pickBoundary(L"\n경계선 선택: ", dtmmsg::kBoundaryNotClosed, id);
        EXPECT_EQ(rc, r.taken.empty() ? RTREJ : 0) << r.name;
        EXPECT_EQ(std::wstring(id.isNull() ? L"" : id.handle().text()), r.taken) << r.name;
        EXPECT_EQ(said(L"두 경계선이 만나는 곳입니다."), r.taken.empty()) << r.name;
    }
}

TEST_F(SlopeRunTest, RefusalsEndTheRunWithTheirMessage)
{
    rect(0, 0, 20, 20);
    // Without a triangulated model (slope from the terrain model).
    slpRun({L"10,0", L"", L"", L"[확인]"});
    EXPECT_TRUE(said(dtmmsg::kNoTinData));
    // No region at all: the grid has nothing to cover.
    slopedTerrain();
    slpRun({L"~esc", L"[확인]"});
    EXPECT_TRUE(said(L"격자 크기 경계선 초과."));
    // A cell size of 0 is refused in the dialog, which stays open.
    slpRun({L"10,0", L"", L"", L"#220=0", L"[확인]", L"#220=10", L"[확인]", L"100,0", L"N"});
    EXPECT_TRUE(said(dtmmsg::kBadCellSize));
    EXPECT_EQ(manager->GetNOfAllCells(), 4);
    // Without a manager or a survey database nothing happens.
    SetQVSlope(nullptr);
    const std::size_t shown = boxes().size();
    slpRun({L"10,0"});
    EXPECT_EQ(boxes().size(), shown);
}

TEST_F(SlopeRunTest, AnotherAreaKeepsTheStoredAnalysisItHeld)
{
    slopedTerrain();
    const std::wstring first = rect(0, 0, 20, 15);
    rect(30, 30, 40, 40);
    slpRun({L"10,15", L"", L"", L"[확인]", L"100,0", L"N"});
    std::vector<std::wstring> cells;
    for (const CCell& c : manager->activeCells)
        cells.push_back(c.GetBndHandle());
    ASSERT_EQ(cells.size(), 4u);

    // The manager still holds the first analysis (as after SlpAnnot on it)
    // when the next run covers another area.
    ASSERT_TRUE(manager->selectSlopeBnd(first.c_str()));
    slpRun({L"35,30", L"", L"", L"[확인]", L"100,0", L"N"});
    EXPECT_EQ(manager->GetNOfAllCells(), 1);
    for (const std::wstring& h : cells)
        EXPECT_TRUE(alive(h.c_str())) << h;

    // Picking the first boundary again, on its top side where the top
    // edges of its first row of cells lie, replaces its analysis.
    slpRun({L"10,15", L"", L"", L"[확인]", L"100,0", L"N"});
    for (const std::wstring& h : cells)
        EXPECT_FALSE(alive(h.c_str())) << h;
    EXPECT_EQ(manager->GetNOfAllCells(), 4);
    EXPECT_EQ(std::wstring(manager->GetName().GetString()), first);
}

TEST_F(SlopeRunTest, TheAnalysisDrawingTakesTheTaggedEntitiesTheirSelectionFinds)
{
    slopedTerrain();
    rect(0, 0, 20, 20);
    // Circles away from the terrain, each on its own layer with one tag. A
    // tag read as a source code but not written as the code alone is not
    // what a selection of that source finds.
    struct Case {
        const wchar_t* layer;
        const wchar_t* tag;
        bool exported;
    };
    const Case cases[] = {
        {L"T_CONTOUR", L"SOURCE=202", true},
        {L"T_ZERO_PADDED", L"SOURCE=0201", false},
        {L"T_WITH_HANDLE", L"SOURCE=6000,1A", false},
    };
    double x = 100.0;
    for (const Case& c : cases) {
        auto* circle =
            new ZcDbCircle(ZcGePoint3d(x += 10.0, 100.0, 0.0), ZcGeVector3d::kZAxis, 1.0);
        ZcDbObjectId layer;
        ASSERT_EQ(SiteUtil::createLayer(c.layer, 1, layer), 0);
        circle->setLayer(c.layer);
        resbuf* tag = zcutBuildList(1001, L"QUARVELO", 1000, c.tag, 0);
        ASSERT_EQ(circle->setXData(tag), Zcad::eOk);
        zcutRelRb(tag);
        ZcDbObjectId id;
        ASSERT_EQ(SiteUtil::appendEntity(id, circle, true), 0) << c.layer;
    }
    slpRun({L"10,0", L"", L"", L"[확인]", L"100,0", L"N"});

    std::set<std::wstring> layers;
    for (const ZcDbObjectId& id : analysisEntities()) {
        COpenObjectOf<ZcDbEntity> e(id);
        if (e.isOpen())
            layers.insert(e->layerName());
    }
    for (const Case& c : cases)
        EXPECT_EQ(layers.count(c.layer), c.exported ? 1u : 0u) << c.layer;
    // The terrain lines and the cells are there all the same.
    EXPECT_EQ(layers.count(L"TRILINE"), 1u);
    EXPECT_EQ(layers.count(L"SM_Cell"), 1u);
}

} // namespace
