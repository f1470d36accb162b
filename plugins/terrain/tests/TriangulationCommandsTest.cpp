// TriangulationCommandsTest.cpp - Triangulate, TriToFace, DelFace and
// delDtmData run on a published model and a survey database in an
// in-process host: their refusals, what they build, draw and erase, and
// what they say.
#include "DtmMessages.h"
#include "DtmPluginTestSupport.h"
#include "HostFormat.h"
#include "HostRbChain.h"
#include "TerrainTestSupport.h"
#include "TriangulationCommands.h"

namespace {

using terraintest::hasEdge;

class TriangulationTest : public terraintest::TerrainTest {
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

    std::vector<host::UiEvent> boxes() const { return ui.events(host::UiEventKind::MessageBox); }
    // The text and icon of the last box, empty when none was shown.
    std::pair<std::wstring, long long> lastBox() const
    {
        const auto b = boxes();
        if (b.empty())
            return {};
        return {b.back().text, b.back().value & MB_ICONMASK};
    }
    // A 20 x 20 square with a higher point in its middle: four triangles.
    void hill()
    {
        addPoint(0, 0, 10, L"1");
        addPoint(20, 0, 11, L"2");
        addPoint(20, 20, 12, L"3");
        addPoint(0, 20, 13, L"4");
        addPoint(10, 10, 20, L"5");
    }
    void triangulatedHill()
    {
        hill();
        cmdTriangulate(model.get());
        ASSERT_EQ(model->getNOfTri(), 4);
    }

    std::unique_ptr<CDtm> model;
};

TEST_F(TriangulationTest, TriangulateRefusesWithoutTheSurveyDatabaseOrThreePoints)
{
    struct Row {
        int points; // survey points listed; -1: no survey database
        const wchar_t* box;
    };
    const Row rows[] = {
        {0, dtmmsg::kNoPoints},
        {1, dtmmsg::kTooFewPoints},
        {2, dtmmsg::kTooFewPoints},
        {-1, dtmmsg::kNoMainDb},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.points);
        if (row.points < 0)
            site.reset();
        else
            while (static_cast<int>(site->pointHandles.size()) < row.points)
                addPoint(10.0 * static_cast<double>(site->pointHandles.size()), 0, 1);
        cmdTriangulate(model.get());
        EXPECT_EQ(lastBox(),
                  std::make_pair(std::wstring(row.box), static_cast<long long>(MB_ICONERROR)));
        EXPECT_EQ(model->getNOfPts(), 0) << "the model is untouched";
        EXPECT_TRUE(app->temporaryGraphics().empty());
    }
}

TEST_F(TriangulationTest, ThreePointsAreTriangulatedAndShownInColour51)
{
    addPoint(0, 0, 1, L"1");
    addPoint(10, 0, 2, L"2");
    addPoint(0, 10, 3, L"3");
    // Earlier temporary vectors go before the new ones are drawn.
    const ads_point a = {100, 100, 0}, b = {200, 100, 0};
    zcedGrDraw(a, b, 1, 0);

    cmdTriangulate(model.get());

    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(model->getNOfTri(), 1);
    const std::vector<host::TempVector> shown = app->temporaryGraphics();
    ASSERT_EQ(shown.size(), 3u);
    for (const host::TempVector& v : shown) {
        EXPECT_EQ(v.color, kTempTriangleColour);
        EXPECT_EQ(v.from.z, 0.0);
        EXPECT_LE(std::max(v.from.x, v.to.x), 10.0);
    }
}

TEST_F(TriangulationTest, BreakListDecidesTheDiagonal)
{
    // A flat kite: the Delaunay diagonal is the short one, B-D; a break line
    // A-C forces the long one.
    const std::wstring a = addPoint(0, 0, 1, L"A");
    addPoint(5, -1, 2, L"B");
    const std::wstring c = addPoint(10, 0, 3, L"C");
    addPoint(5, 1, 4, L"D");

    cmdTriangulate(model.get());
    EXPECT_TRUE(hasEdge(*model, 1, 3));
    EXPECT_FALSE(hasEdge(*model, 0, 2));

    site->breakList.push_back(addBreakLine(a, c));
    cmdTriangulate(model.get());
    EXPECT_TRUE(hasEdge(*model, 0, 2));
    EXPECT_FALSE(hasEdge(*model, 1, 3));
}

TEST_F(TriangulationTest, SecondRunPurgesThePointsTheFirstAdded)
{
    // Crossing break lines: the triangulation adds a survey point where
    // they cross.
    const std::wstring p1 = addPoint(0, 0, 10, L"1");
    const std::wstring p2 = addPoint(20, 0, 10, L"2");
    const std::wstring p3 = addPoint(20, 20, 30, L"3");
    const std::wstring p4 = addPoint(0, 20, 30, L"4");
    site->breakList.push_back(addBreakLine(p1, p3));
    site->breakList.push_back(addBreakLine(p2, p4));

    cmdTriangulate(model.get());
    std::vector<SurvPoint> added = pointsWithCode(L"Stein");
    ASSERT_EQ(added.size(), 1u);
    const std::wstring first = added[0].handle;

    cmdTriangulate(model.get());
    added = pointsWithCode(L"Stein");
    ASSERT_EQ(added.size(), 1u) << "the first run's point is gone before the second adds its own";
    EXPECT_NE(std::wstring(added[0].handle), first);
    EXPECT_EQ(site->getPtIndex(first.c_str()), -1);
    EXPECT_EQ(site->pointHandles.size(), 5u);
    EXPECT_EQ(model->getNOfTri(), 4);
}

TEST_F(TriangulationTest, FailedTriangulationIsShownInAnErrorBox)
{
    // Points on one line make no triangle.
    addPoint(0, 0, 1, L"1");
    addPoint(10, 0, 2, L"2");
    addPoint(20, 0, 3, L"3");
    cmdTriangulate(model.get());
    EXPECT_EQ(lastBox(), std::make_pair(std::wstring(dtmmsg::kTinFailed),
                                        static_cast<long long>(MB_ICONERROR)));
    EXPECT_TRUE(app->temporaryGraphics().empty());
}

TEST_F(TriangulationTest, FacesOneForEveryTriangleTaggedAndReplacedNotAdded)
{
    triangulatedHill();
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        // The last run finds faces the model does not know it drew, as in a
        // drawing read from a file or faces an undo brought back.
        if (run == 2)
            model->facesDrawn = false;
        ui.clearTranscript();
        cmdTriToFace(model.get());
        EXPECT_TRUE(said(dtmmsg::kFacesMade));
        const std::vector<dtmtest::Face> made = dtmtest::faces(db());
        ASSERT_EQ(static_cast<int>(made.size()), model->getNOfTri());
        for (const dtmtest::Face& f : made) {
            EXPECT_EQ(f.layer, L"TRIFACE");
            EXPECT_EQ(f.source, srcDtmTin);
            // Eight colours from 80: the highest triangles take the first.
            EXPECT_GE(f.colour, 80);
            EXPECT_LE(f.colour, 88);
        }
    }
}

TEST_F(TriangulationTest, DeletedTrianglesGetNoFace)
{
    triangulatedHill();
    const double inside[2] = {10.0, 2.0};
    ASSERT_EQ(model->deleteTriangle(inside), 1);
    cmdTriToFace(model.get());
    EXPECT_EQ(dtmtest::faces(db()).size(), 3u);
}

TEST_F(TriangulationTest, FacesWithoutTrianglesEndSilentlyEvenWithoutTheSurveyDatabase)
{
    site.reset();
    cmdTriToFace(model.get());
    cmdTriToFace(nullptr);
    EXPECT_TRUE(boxes().empty());
    EXPECT_TRUE(ui.transcript().empty()) << ui.transcript();
    EXPECT_TRUE(dtmtest::faces(db()).empty());
}

TEST_F(TriangulationTest, FaceCommandsNeedTheSurveyDatabase)
{
    triangulatedHill();
    cmdTriToFace(model.get());
    const std::size_t made = dtmtest::faces(db()).size();
    site.reset();
    ui.clearTranscript();

    cmdTriToFace(model.get());
    EXPECT_EQ(lastBox(), std::make_pair(std::wstring(dtmmsg::kNoMainDb),
                                        static_cast<long long>(MB_ICONERROR)));
    cmdDelFace(model.get());
    EXPECT_EQ(boxes().size(), 2u);
    EXPECT_EQ(lastBox().first, dtmmsg::kNoMainDb);
    EXPECT_EQ(dtmtest::faces(db()).size(), made) << "nothing made, nothing erased";
    EXPECT_FALSE(said(dtmmsg::kFacesMade));
    EXPECT_FALSE(said(dtmmsg::kFacesRemoved));
}

TEST_F(TriangulationTest, DelFaceErasesTheModelsFacesOnly)
{
    triangulatedHill();
    cmdTriToFace(model.get());
    auto addFace = [this](double x, const wchar_t* sourceEntry) {
        auto* f =
            new ZcDbFace(ZcGePoint3d(x, 50, 0), ZcGePoint3d(x + 10, 50, 0), ZcGePoint3d(x, 60, 0));
        if (sourceEntry) {
            host::RbChain tag;
            tag.addString(1001, QV_APP_NAME)
                .addString(1002, L"{")
                .addString(1000, sourceEntry)
                .addString(1002, L"}");
            EXPECT_EQ(f->setXData(tag.get()), Zcad::eOk);
        }
        ZcDbBlockTableRecord* ms = nullptr;
        ZcDbObjectId id;
        EXPECT_EQ(zcdbOpenObject(ms, db()->modelSpaceId(), ZcDb::kForWrite), Zcad::eOk);
        EXPECT_EQ(ms->appendZcDbEntity(id, f), Zcad::eOk);
        f->close();
        ms->close();
        return id;
    };
    // A face of the user's own (no source tag) stays, and so does one whose
    // code is 201 only when cut to 32 bits (2^32 + 201).
    const ZcDbObjectId own = addFace(50, nullptr);
    const ZcDbObjectId wide = addFace(70, L"SOURCE=4294967497");

    cmdDelFace(model.get());

    EXPECT_TRUE(said(dtmmsg::kFacesRemoved));
    EXPECT_EQ(dtmtest::faces(db()).size(), 2u);
    EXPECT_FALSE(own.isErased());
    EXPECT_FALSE(wide.isErased());
    EXPECT_EQ(model->getNOfTri(), 4) << "the model keeps its triangles";
}

TEST_F(TriangulationTest, DelDtmDataEmptiesTheModelAndRemovesItsRecords)
{
    triangulatedHill();
    ASSERT_EQ(model->appendDtmData(db()), 0);
    const double xs[] = {5.0}, ys[] = {5.0};
    ASSERT_EQ(model->appendTriDelList(xs, ys, 1, db()), 0);
    ASSERT_TRUE(dtmtest::hasRecord(db(), L"DTM_TRIDELDICT", L"TRIDEL"));

    cmdDelDtmData(model.get());

    EXPECT_TRUE(said(dtmmsg::kDataRemoved));
    EXPECT_EQ(model->getNOfPts(), 0);
    EXPECT_EQ(model->getNOfTri(), 0);
    EXPECT_EQ(dtmtest::storedTriangleCount(db()), -1);
    EXPECT_FALSE(dtmtest::hasRecord(db(), L"DTM_TRIDELDICT", L"TRIDEL"));
    EXPECT_EQ(site->pointHandles.size(), 5u) << "the survey points stay";
}

TEST_F(TriangulationTest, DelDtmDataReportsTheStoresFailureAndNothingWithoutAModel)
{
    cmdDelDtmData(nullptr);
    EXPECT_TRUE(ui.transcript().empty()) << ui.transcript();

    // No drawing open: the records cannot be reached.
    app->closeDocument(app->currentDocument());
    cmdDelDtmData(model.get());
    // The first line of a transcript has no line feed before it.
    EXPECT_EQ(ui.transcript(), hostFormat(dtmmsg::kDataRemoveError, RTERROR).substr(1));
}

} // namespace
