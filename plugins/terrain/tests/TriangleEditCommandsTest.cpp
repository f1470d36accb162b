// TriangleEditCommandsTest.cpp - DelTri, DelTriB, the view filter and
// Brkline run on a published model and a survey database in an in-process
// host: their refusals, what they delete, record and draw, and the break
// lines they choose.
#include <stdexcept>

#include "DtmMessages.h"
#include "DtmPluginTestSupport.h"
#include "HostFormat.h"
#include "TerrainTestSupport.h"
#include "TriangleEditCommands.h"
#include "TriangulationCommands.h"
#include "ZcDbEntities.h"
#include "ZcMem.h"

namespace {

class TriangleEditTest : public terraintest::TerrainTest {
protected:
    void SetUp() override
    {
        TerrainTest::SetUp();
        model = std::make_unique<CDtm>();
        SetQVDtm(model.get());
    }
    void TearDown() override
    {
        SetQVDtm(nullptr);
        model.reset();
        TerrainTest::TearDown();
    }

    std::pair<std::wstring, long long> lastBox() const
    {
        const auto b = boxes();
        if (b.empty())
            return {};
        return {b.back().text, b.back().value & MB_ICONMASK};
    }
    // A 20 x 20 square with a higher point in its middle: four triangles,
    // bottom (centroid (10, 3.3)), right, top and left.
    void hill()
    {
        corners = {addPoint(0, 0, 10, L"1"), addPoint(20, 0, 11, L"2"), addPoint(20, 20, 12, L"3"),
                   addPoint(0, 20, 13, L"4")};
        centre = addPoint(10, 10, 20, L"5");
    }
    void triangulatedHill()
    {
        hill();
        cmdTriangulate(model.get());
        ASSERT_EQ(model->getNOfTri(), 4);
    }
    int deleted()
    {
        int n = 0;
        for (int t = 0; t < model->getNOfTri(); ++t)
            n += model->isTriDeleted(t);
        return n;
    }
    int recordedDeletions()
    {
        double* xs = nullptr;
        double* ys = nullptr;
        const int n =
            model->readTriDelList(xs, ys, zcdbHostApplicationServices()->workingDatabase());
        zcdbFree(xs);
        zcdbFree(ys);
        return n;
    }
    // A closed polyline through the points, in the drawing.
    ZcDbObjectId polyline(const std::vector<ZcGePoint2d>& at)
    {
        auto* pl = new ZcDbPolyline();
        for (unsigned i = 0; i < at.size(); ++i)
            pl->addVertexAt(i, at[i]);
        pl->setClosed(true);
        ZcDbObjectId id;
        EXPECT_EQ(SiteUtil::appendEntity(id, pl, true), 0);
        return id;
    }
    bool filterRegistered()
    {
        // Taking it out answers whether it was there; put it back if so.
        const bool was = zcedRemoveFilterWinMsg(&dtmplugin::triangleViewFilter);
        if (was)
            zcedRegisterFilterWinMsg(&dtmplugin::triangleViewFilter);
        return was;
    }

    std::unique_ptr<CDtm> model;
    std::vector<std::wstring> corners;
    std::wstring centre;
};

TEST_F(TriangleEditTest, DeletionCommandsRefuseWithoutDatabaseOrPoints)
{
    struct Row {
        const char* name;
        void (*command)(CDtm*);
        bool database;
        std::pair<std::wstring, long long> box;
    };
    const Row rows[] = {
        {"DelTri, no model points", cmdDelTri, true, {dtmmsg::kNoData, 0}},
        {"DelTriB, no model points", cmdDelTriB, true, {dtmmsg::kNoData, 0}},
        {"DelTri, no database", cmdDelTri, false, {dtmmsg::kNoMainDb, MB_ICONERROR}},
        {"DelTriB, no database", cmdDelTriB, false, {dtmmsg::kNoMainDb, MB_ICONERROR}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (!row.database)
            site.reset();
        row.command(model.get());
        EXPECT_EQ(lastBox(), row.box);
        EXPECT_FALSE(filterRegistered());
    }
}

TEST_F(TriangleEditTest, DelTriDeletesAlongEachPairOfPicksAndRecordsThem)
{
    triangulatedHill();
    // Both picks in the bottom triangle: it is counted once. Then a line
    // from the left triangle to the right one across the bottom (deleted
    // already): two more.
    ui.addAnswers({L"5,2", L"15,2", L"2,9", L"18,9", L""});
    cmdDelTri(model.get());
    EXPECT_EQ(deleted(), 3);
    EXPECT_EQ(recordedDeletions(), 3);
    EXPECT_TRUE(said(hostFormat(dtmmsg::kTrianglesDeleted, 3))) << transcript();
    EXPECT_FALSE(filterRegistered());
    // What remains on screen in colour 51: the three edges of the top
    // triangle, the only live one.
    std::set<std::array<double, 4>> edges;
    for (const host::TempVector& v : app->temporaryGraphics()) {
        EXPECT_EQ(v.color, kTempTriangleColour);
        edges.insert({std::min(v.from.x, v.to.x), std::max(v.from.x, v.to.x),
                      std::min(v.from.y, v.to.y), std::max(v.from.y, v.to.y)});
    }
    EXPECT_EQ(edges.size(), 3u);

    // A new triangulation deletes the same triangles again.
    cmdTriangulate(model.get());
    EXPECT_EQ(deleted(), 3);
}

TEST_F(TriangleEditTest, DelTriEndsAtOnceOnEnterAndWithAPickOutside)
{
    triangulatedHill();
    ui.addAnswers({L""});
    cmdDelTri(model.get());
    EXPECT_TRUE(said(hostFormat(dtmmsg::kTrianglesDeleted, 0)));
    EXPECT_FALSE(filterRegistered());

    // One pick outside: only what the other pick and the line meet.
    ui.addAnswers({L"-10,3", L"5,3", L""});
    cmdDelTri(model.get());
    EXPECT_EQ(deleted(), 2) << "left and bottom";
    EXPECT_FALSE(model->isTriDeleted(model->searchTri(10, 17)));
}

TEST_F(TriangleEditTest, DelTriBDeletesInsideOrOutsideTheBoundary)
{
    // The boundary holds the centroids of the bottom, left and right
    // triangles, not the top one's (10, 16.7).
    struct Row {
        const wchar_t* answer;
        int deleted;
    };
    triangulatedHill();
    polyline({{-1, -1}, {21, -1}, {21, 12}, {-1, 12}});
    // A line has no inside: outside of it would be the whole model.
    add(new ZcDbLine(ZcGePoint3d(30, 0, 0), ZcGePoint3d(30, 10, 0)));
    ZcDbDatabase* db = zcdbHostApplicationServices()->workingDatabase();
    for (const Row& row : {Row{L"o", 1}, Row{L"I", 3}}) {
        SCOPED_TRACE(row.answer);
        // A fresh model without recorded deletions.
        model->removeTriDelList(db);
        cmdTriangulate(model.get());
        ASSERT_EQ(deleted(), 0);
        ui.clearTranscript();
        // A pick on a survey point is no curve, the line no closed one:
        // asked again.
        ui.addAnswers({L"10,10", L"30,5", L"21,5", row.answer});
        cmdDelTriB(model.get());
        EXPECT_TRUE(said(dtmmsg::kBoundaryNotClosed));
        EXPECT_EQ(deleted(), row.deleted);
        EXPECT_EQ(recordedDeletions(), row.deleted);
        EXPECT_TRUE(said(hostFormat(dtmmsg::kTrianglesDeleted, row.deleted)));
        EXPECT_FALSE(app->temporaryGraphics().empty());
    }
    // Cancelled at the keyword: nothing changes.
    model->removeTriDelList(db);
    cmdTriangulate(model.get());
    ui.clearTranscript();
    ui.addAnswers({L"21,5"});
    cmdDelTriB(model.get());
    EXPECT_EQ(deleted(), 0);
    EXPECT_FALSE(said(hostFormat(dtmmsg::kTrianglesDeleted, 0)));
}

TEST_F(TriangleEditTest, ViewFilterRedrawsAfterAPanOrAZoomOfAWholeUnit)
{
    triangulatedHill();
    auto zoom = [](double x, double y, const wchar_t* height) {
        const ads_point c = {x, y, 0};
        ASSERT_EQ(zcedCommand(RTSTR, L"_ZOOM", RTSTR, L"_C", RTPOINT, c, RTSTR, height, RTNONE),
                  RTNORM);
    };
    {
        dtmplugin::ViewFilterScope scope(model.get());
        struct Row {
            const char* name;
            double x, y;
            const wchar_t* height;
            std::size_t vectors;
        };
        // Each zoom or pan clears the temporary graphics; the filter draws
        // the eight edges again when the view's size in whole units or its
        // centre changed.
        // The filter remembers the size and the centre it saw last; these
        // two views teach it both.
        zoom(10, 10, L"100.7");
        zoom(10, 10, L"100.6");
        const Row rows[] = {
            {"less than a unit smaller", 10, 10, L"100.2", 0},
            {"a pan", 30, 10, L"100.2", 8},
            {"a unit smaller", 30, 10, L"99.9", 8},
        };
        for (const Row& row : rows) {
            zoom(row.x, row.y, row.height);
            EXPECT_EQ(app->temporaryGraphics().size(), row.vectors) << row.name;
        }
        // A mouse move over the unchanged view draws nothing more.
        MSG move{};
        move.hwnd = zcedGetZcadDwgView()->GetSafeHwnd();
        move.message = WM_MOUSEMOVE;
        dtmplugin::triangleViewFilter(&move);
        EXPECT_EQ(app->temporaryGraphics().size(), 8u);
    }
    zoom(50, 50, L"10");
    EXPECT_TRUE(app->temporaryGraphics().empty()) << "the filter is gone with its scope";
}

// ---- Brkline -----------------------------------------------------------------------

TEST_F(TriangleEditTest, BrklineWithoutSegmentsTakesOnlyPointsAndErasure)
{
    hill();
    struct Row {
        const wchar_t* option;
        bool refused;
    };
    const Row rows[] = {{L"A", true}, {L"C", true},  {L"S", true},
                        {L"D", true}, {L"E", false}, {L"P", false}};
    for (const Row& row : rows) {
        ui.clearTranscript();
        const std::size_t before = boxes().size();
        ui.addAnswers({row.option});
        cmdBrkline(model.get());
        const bool refusedNow =
            boxes().size() > before && lastBox().first == std::wstring(dtmmsg::kNoSegments);
        EXPECT_EQ(refusedNow, row.refused) << row.option;
    }
    // P without a triangulation: refused, and nothing left highlighted.
    EXPECT_EQ(lastBox(), std::make_pair(std::wstring(dtmmsg::kNoTinData),
                                        static_cast<long long>(MB_ICONERROR)));
    EXPECT_TRUE(app->highlightedEntities().empty());
}

TEST_F(TriangleEditTest, BrklineChainTakesTheWholeRunFromItsMiddle)
{
    // Six points and five segments end to end, drawn one way.
    std::vector<std::wstring> p;
    for (int i = 0; i < 6; ++i)
        p.push_back(addPoint(10.0 * i, i % 2, 10 + i, L"C"));
    for (int i = 0; i < 5; ++i)
        addBreakLine(p[i], p[i + 1]);
    site->breakList.clear();
    // The middle segment runs from (20, 0) to (30, 1).
    ui.addAnswers({L"C", L"25,0.5", L""});
    cmdBrkline(model.get());
    EXPECT_TRUE(said(hostFormat(dtmmsg::kChainAdded, 5))) << transcript();
    EXPECT_EQ(site->breakList.size(), 5u);
    EXPECT_TRUE(said(hostFormat(dtmmsg::kBrklineCount, 5)));
    EXPECT_EQ(model->getNOfTri(), 0) << "loaded, not triangulated";
    EXPECT_TRUE(app->highlightedEntities().empty());

    // Picked again: only the newly joined ones count, and here there are none.
    ui.clearTranscript();
    ui.addAnswers({L"C", L"25,0.5", L""});
    cmdBrkline(model.get());
    EXPECT_TRUE(said(dtmmsg::kNoBrklineAdded));
}

TEST_F(TriangleEditTest, BrklineSingleSegmentsAndStrangers)
{
    hill();
    addBreakLine(corners[0], corners[1]);
    site->breakList.clear();
    // A line that is no survey segment, and a circle.
    ZcDbObjectId id;
    ZcDbLine* line = new ZcDbLine(ZcGePoint3d(0, 30, 0), ZcGePoint3d(20, 30, 0));
    ASSERT_EQ(SiteUtil::appendEntity(id, line, true), 0);
    ZcDbCircle* circle = new ZcDbCircle(ZcGePoint3d(50, 50, 0), ZcGeVector3d::kZAxis, 5);
    ASSERT_EQ(SiteUtil::appendEntity(id, circle, true), 0);

    ui.addAnswers({L"S", L"10,30", L"55,50", L"10,0", L""});
    cmdBrkline(model.get());
    const std::wstring t = transcript();
    EXPECT_EQ(t.find(dtmmsg::kNotSegment), t.rfind(dtmmsg::kNotSegment)) << "said once";
    EXPECT_TRUE(said(dtmmsg::kNotSegment));
    EXPECT_TRUE(said(dtmmsg::kAdded));
    ASSERT_EQ(site->breakList.size(), 1u);
    EXPECT_TRUE(site->breakList[0].brk);

    // D takes it off the list again and writes its flag.
    ui.addAnswers({L"D", L"10,0", L""});
    cmdBrkline(model.get());
    EXPECT_TRUE(said(dtmmsg::kBrklineRemoved));
    EXPECT_TRUE(site->breakList.empty());
    EXPECT_TRUE(said(hostFormat(dtmmsg::kBrklineCount, 0)));
}

TEST_F(TriangleEditTest, BrklineRebuildsAndErasesBothKinds)
{
    triangulatedHill();
    addBreakLine(corners[0], corners[2]);
    site->breakList.clear();
    ui.addAnswers({L"A"});
    cmdBrkline(model.get());
    EXPECT_TRUE(said(dtmmsg::kTinRebuilt));
    EXPECT_TRUE(said(hostFormat(dtmmsg::kBrklineCount, 1)));
    EXPECT_EQ(model->getNOfTri(), 4);

    // Point break lines: the same point twice is asked again, then the
    // pair is kept by the model and stored in the drawing.
    ui.addAnswers({L"P", L"20,0", L"20,0", L"0,20", L""});
    cmdBrkline(model.get());
    EXPECT_TRUE(said(dtmmsg::kAdded));
    EXPECT_TRUE(said(hostFormat(dtmmsg::kBrklineCount, 2))) << transcript();
    EXPECT_TRUE(dtmtest::hasRecord(zcdbHostApplicationServices()->workingDatabase(),
                                   L"DTM_DICTIONARY", L"PTBRKLINE"));
    EXPECT_FALSE(filterRegistered());
    EXPECT_EQ(app->temporaryGraphics().size(), 8u)
        << "the rebuilt model's eight edges, drawn once over a cleared screen";

    ui.clearTranscript();
    ui.addAnswers({L"E"});
    cmdBrkline(model.get());
    EXPECT_TRUE(said(dtmmsg::kTinRebuilt));
    EXPECT_TRUE(said(hostFormat(dtmmsg::kBrklineCount, 0))) << transcript();
    EXPECT_EQ(model->GetNOfBrkline(), 0);
    EXPECT_EQ(model->getNOfTri(), 4);
    EXPECT_TRUE(site->breakList.empty());
    EXPECT_TRUE(app->highlightedEntities().empty());
}

TEST_F(TriangleEditTest, BrklineErasureEmptiesTheStoredPairsOfAModelThatHoldsNone)
{
    // Pairs stored by an earlier session; the model of this one was never
    // triangulated and holds none.
    triangulatedHill();
    ASSERT_TRUE(model->AddPtBrkline(corners[0].c_str(), corners[2].c_str()));
    ZcDbDatabase* db = zcdbHostApplicationServices()->workingDatabase();
    ASSERT_EQ(model->appendPtBrklineToDict(db), 0);
    model->clearMemory();

    ui.addAnswers({L"E"});
    cmdBrkline(model.get());
    cmdTriangulate(model.get());
    EXPECT_EQ(model->GetNOfBrkline(), 0) << "the next triangulation brings no pair back";
}

TEST_F(TriangleEditTest, ViewFilterLeavesWithItsScopeAlsoOnAnError)
{
    triangulatedHill();
    try {
        dtmplugin::ViewFilterScope scope(model.get());
        ASSERT_TRUE(filterRegistered());
        throw std::runtime_error("a command fails");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(filterRegistered());
}

TEST_F(TriangleEditTest, AFailedRebuildLeavesTheBreakFlagsAsTheLinesHaveThem)
{
    triangulatedHill();
    const ConnectData segment = addBreakLine(corners[0], corners[2]);
    site->breakList.clear();
    // Two points left: the rebuild cannot triangulate.
    site->pointHandles.resize(2);
    ui.addAnswers({L"A"});
    cmdBrkline(model.get());
    EXPECT_EQ(lastBox(), std::make_pair(std::wstring(dtmmsg::kTinFailed),
                                        static_cast<long long>(MB_ICONERROR)));
    ASSERT_EQ(site->breakList.size(), 1u);
    EXPECT_TRUE(site->breakList[0].brk) << "the list says what the line says";
    ads_name line;
    ZcDbObjectId id;
    ASSERT_EQ(SiteUtil::handleStrToObjId(segment.lineHandle, id), 0);
    ASSERT_EQ(zcdbGetZdsName(line, id), Zcad::eOk);
    ConnectData stored;
    ASSERT_EQ(site->getSegmentData(line, stored), 0);
    EXPECT_TRUE(stored.brk);
    EXPECT_TRUE(app->highlightedEntities().empty());
}

TEST_F(TriangleEditTest, BrklineOffersToEraseTheDrawingsContours)
{
    hill();
    addBreakLine(corners[0], corners[1]);
    site->breakList.clear();
    struct Row {
        const wchar_t* answer;
        int left;
    };
    for (const Row& row : {Row{L"n", 1}, Row{L"y", 0}}) {
        const double at[3] = {5, 5, 0};
        ASSERT_EQ(SiteUtil::createGenText(at, L"12.0", 1.0, 0.0, 0, 0, L"ContourLabel", nullptr,
                                          256, srcDtmContour),
                  0);
        // Nothing picked: no change, and then the question.
        ui.clearTranscript();
        ui.addAnswers({L"S", L"", row.answer});
        cmdBrkline(model.get());
        EXPECT_TRUE(said(dtmmsg::kAskDeleteContours)) << transcript();
        const wchar_t* const any[] = {nullptr};
        ads_name ss = {0, 0};
        const int left = SiteUtil::selectEntBySource(any, 0, srcDtmContour, ss);
        if (left > 0)
            zcedSSFree(ss);
        EXPECT_EQ(left, row.left) << row.answer;
        if (left > 0)
            model->DeleteAllContObj();
    }
}

} // namespace
