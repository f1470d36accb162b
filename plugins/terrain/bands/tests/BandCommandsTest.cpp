// BandCommandsTest.cpp - HatchTri, EdtHatchTri and DelTriHatch in a running
// host with scripted answers: the refusals, the band map and its legend, an
// interval that would never reach the top, faces that are replaced rather
// than doubled, and erasing inside a boundary.
#include "BandCommands.h"

#include "BandDialogs.h"
#include "DrawingReaders.h"
#include "SlopeCommands.h"
#include "TerrainTestSupport.h"
#include "ZcDbEntities.h"

namespace {

struct Census {
    int hatches = 0, faces = 0, mtexts = 0, leaders = 0, legendTexts = 0;
    double hatchArea = 0.0;
};

class BandCommandsTest : public terraintest::TerrainTest {
protected:
    void SetUp() override
    {
        TerrainTest::SetUp();
        addBandDialogTemplates(nullptr);
        addSlopeDialogTemplates(nullptr);
    }
    // Survey points from 12.4 to 63.0 on a 40 x 40 m square, triangulated
    // and published.
    void survey()
    {
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < 5; ++i)
                addPoint(10.0 * i, 10.0 * j, 12.4 + (63.0 - 12.4) * (i + 5 * j) / 24.0);
        ASSERT_EQ(triangulate(model), 1);
        SetQVDtm(&model);
    }
    // A closed square boundary of the drawing; the pick point on its first side.
    std::wstring square(double x0, double y0, double x1, double y1)
    {
        auto* pl = new ZcDbPolyline();
        pl->addVertexAt(0, ZcGePoint2d(x0, y0));
        pl->addVertexAt(1, ZcGePoint2d(x1, y0));
        pl->addVertexAt(2, ZcGePoint2d(x1, y1));
        pl->addVertexAt(3, ZcGePoint2d(x0, y1));
        pl->setClosed(true);
        add(pl);
        return std::to_wstring((x0 + x1) / 2) + L"," + std::to_wstring(y0);
    }
    Census census()
    {
        Census c;
        for (const ZcDbObjectId& id : testsupport::modelSpaceIds(db())) {
            const int source = SiteUtil::getEntSource(id);
            ZcDbHatch* h = nullptr;
            if (source == srcDtmTin && zcdbOpenObject(h, id, ZcDb::kForRead) == Zcad::eOk) {
                ++c.hatches;
                std::int32_t type = 0;
                ZcGePoint2dArray v;
                ZcGeDoubleArray bulges;
                if (h->getLoopAt(0, type, v, bulges) == Zcad::eOk) {
                    double twice = 0.0;
                    for (int k = 0; k < v.length(); ++k) {
                        const ZcGePoint2d& p = v[k];
                        const ZcGePoint2d& q = v[(k + 1) % v.length()];
                        twice += p.x * q.y - q.x * p.y;
                    }
                    c.hatchArea += 0.5 * std::fabs(twice);
                }
                h->close();
            }
            c.faces += source == srcDtmAnalysis && SiteUtil::IsEntity(id, L"3DFACE");
            c.mtexts += SiteUtil::IsEntity(id, L"MTEXT");
            c.leaders += SiteUtil::IsEntity(id, L"LEADER");
            if (SiteUtil::IsEntity(id, L"TEXT")) {
                wchar_t* layer = SiteUtil::getEntLayer(id);
                const std::wstring name = layer ? layer : L"";
                zcutDelBuffer(layer);
                c.legendTexts +=
                    name == L"HatchHeader" || name == L"HatchData" || name == L"HatchMinMaxHeader";
            }
        }
        return c;
    }
    CDtm model;
};

} // namespace

TEST_F(BandCommandsTest, RefusalsSayWhatIsMissingAndDrawNothing)
{
    // A model without triangles, then no survey database at all.
    CDtm empty;
    cmdHatchTri(&empty);
    cmdEdtHatchTri(&empty);
    EXPECT_EQ(count(L"삼각망 데이타가 없습니다."), 2u) << transcript();
    survey();
    site.reset();
    cmdHatchTri(&model);
    cmdEdtHatchTri(&model);
    EXPECT_EQ(count(L"메인 DB 가 없습니다."), 2u) << transcript();
    EXPECT_EQ(boxes().size(), 4u);
    EXPECT_EQ(census().hatches, 0);
}

TEST_F(BandCommandsTest, HatchTriCoversTheModelAndDrawsTheLegendWithLabels)
{
    survey();
    ui.addAnswers({L"[확인]", L"", L"100,40"});
    cmdHatchTri(&model);
    double surface = 0.0, plan = 0.0;
    ASSERT_TRUE(model.SurfaceArea(surface, plan, nullptr));
    const Census c = census();
    EXPECT_GT(c.hatches, 0);
    EXPECT_NEAR(c.hatchArea, plan, 1e-9 * plan);
    EXPECT_EQ(c.faces, 0);
    EXPECT_EQ(c.mtexts, 2);
    EXPECT_EQ(c.leaders, 2);
    // 11 bands of 5 m from 10: 5 texts a band row, 6 in the header, 5 in
    // the sums, and the point table's 12.
    EXPECT_EQ(c.legendTexts, 5 * 11 + 6 + 5 + 12);
    EXPECT_FALSE(ui.progressActive()) << "the legend's meter has ended";
}

TEST_F(BandCommandsTest, CancelledOptionsStillDrawTheLegendButNoHatch)
{
    survey();
    ui.addAnswers({L"[취소]", L"", L"100,40"});
    cmdHatchTri(&model);
    const Census c = census();
    EXPECT_EQ(c.hatches, 0);
    EXPECT_EQ(c.faces, 0);
    EXPECT_GT(c.legendTexts, 0);
    EXPECT_EQ(c.leaders, 2);
}

TEST_F(BandCommandsTest, EditRefusesAnIntervalThatNeverReachesTheTopOrMakesEndlessBands)
{
    survey();
    ui.addAnswers({L"[확인]", L"", L"100,40"});
    cmdHatchTri(&model);
    const int before = census().hatches;
    struct Row {
        const wchar_t* typed;
        const wchar_t* box;
    };
    const Row rows[] = {
        {L"#220=0", L"간격은 0보다 커야 합니다."},
        {L"#220=-5", L"간격은 0보다 커야 합니다."},
        {L"#220=abc", L"간격은 0보다 커야 합니다."},
        {L"#220=0.00001", L"간격이 너무 작습니다."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.typed);
        ui.clearTranscript();
        ui.addAnswers({L"[확인]", L"", r.typed, L"[확인]"});
        cmdEdtHatchTri(&model);
        EXPECT_TRUE(said(r.box)) << transcript();
        EXPECT_EQ(census().hatches, before);
    }
}

TEST_F(BandCommandsTest, EditWithFacesReplacesTheFacesOfTheArea)
{
    survey();
    const std::vector<std::wstring> edit = {L"#259=1", L"[확인]", L"",      L"#220=10",
                                            L"[확인]", L"[확인]", L"100,40"};
    ui.addAnswers(edit);
    cmdEdtHatchTri(&model);
    const Census once = census();
    EXPECT_GT(once.faces, 0);
    ui.addAnswers(edit);
    cmdEdtHatchTri(&model);
    const Census twice = census();
    EXPECT_EQ(twice.faces, once.faces);
    EXPECT_EQ(twice.hatches, once.hatches);
    EXPECT_EQ(twice.leaders, 0); // the edit draws no labels
}

TEST_F(BandCommandsTest, DelTriHatchInsideABoundaryKeepsTheOtherHatchesAndErasesEveryFace)
{
    survey();
    ui.addAnswers({L"#259=1", L"[확인]", L"", L"100,40"});
    cmdHatchTri(&model);
    const Census all = census();
    ASSERT_GT(all.faces, 0);
    const std::wstring pick = square(-5, -5, 20.5, 20.5);
    ui.addAnswers({pick});
    cmdDelTriHatch(&model);
    const Census left = census();
    EXPECT_GT(left.hatches, 0);
    EXPECT_LT(left.hatches, all.hatches);
    EXPECT_EQ(left.faces, 0);
    // Enter: every band hatch.
    ui.addAnswers({L""});
    cmdDelTriHatch(&model);
    EXPECT_EQ(census().hatches, 0);
}

// An open curve (a contour picked where the boundary was meant, a line) has
// no inside: each command refuses it in its own words and asks again.
TEST_F(BandCommandsTest, ABoundaryThatEnclosesNoAreaIsRefusedAndAskedAgain)
{
    survey();
    auto* contour = new ZcDbPolyline();
    contour->addVertexAt(0, ZcGePoint2d(0, 35));
    contour->addVertexAt(1, ZcGePoint2d(20, 35));
    contour->addVertexAt(2, ZcGePoint2d(40, 38));
    add(contour);
    add(new ZcDbLine(ZcGePoint3d(5, -5, 0), ZcGePoint3d(35, -5, 0)));
    const std::wstring boundary = square(2, 2, 12, 12);
    const auto refusals = [&] { return count(L"닫힌 경계선을 선택하세요."); };

    ui.addAnswers({L"[확인]", L"10,35", L"20,-5", boundary, L"100,40"});
    cmdHatchTri(&model);
    EXPECT_EQ(refusals(), 2u) << transcript();
    EXPECT_NEAR(census().hatchArea, 100.0, 1e-9);

    ui.addAnswers({L"10,35", boundary});
    cmdDelTriHatch(&model);
    EXPECT_EQ(refusals(), 3u) << transcript();
    EXPECT_EQ(census().hatches, 0);

    ui.addAnswers({L"[확인]", L"20,-5", boundary, L"[확인]", L"[확인]", L"100,40"});
    cmdEdtHatchTri(&model);
    EXPECT_EQ(refusals(), 4u) << transcript();
    EXPECT_NEAR(census().hatchArea, 100.0, 1e-9);
}

// A boundary other programs wrote mirrored (seen from below, normal
// (0, 0, -1)) hatches the model where it lies in the world, as its twin
// drawn in plan does: a square of 10 m and a circle of 4 m, each both ways,
// in a corner of the model of its own.
TEST_F(BandCommandsTest, AMirroredBoundaryHatchesWhereItLiesAsItsTwinInPlan)
{
    survey();
    const ZcGeVector3d up(0, 0, 1), down(0, 0, -1);
    auto square = [](double x0, double y0, const ZcGeVector3d& n) {
        // Seen from below, the plane's x runs along the world's -x.
        const double s = n.z < 0 ? -1.0 : 1.0;
        auto* pl = new ZcDbPolyline();
        pl->addVertexAt(0, ZcGePoint2d(s * x0, y0));
        pl->addVertexAt(1, ZcGePoint2d(s * (x0 + 10), y0));
        pl->addVertexAt(2, ZcGePoint2d(s * (x0 + 10), y0 + 10));
        pl->addVertexAt(3, ZcGePoint2d(s * x0, y0 + 10));
        pl->setClosed(true);
        pl->setNormal(n);
        return pl;
    };
    auto circle = [](double x, double y, const ZcGeVector3d& n) {
        return new ZcDbCircle(ZcGePoint3d(n.z < 0 ? -x : x, y, 0), n, 4.0);
    };
    struct Case {
        const char* name;
        ZcDbEntity* boundary;
        const wchar_t* pick;
    };
    const Case cases[] = {
        {"square in plan", square(2, 2, up), L"7,2"},
        {"square from below", square(25, 25, down), L"30,25"},
        {"circle in plan", circle(10, 30, up), L"14,30"},
        {"circle from below", circle(30, 10, down), L"34,10"},
    };
    std::vector<double> areas;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        add(c.boundary);
        ui.clearTranscript();
        ui.addAnswers({L"[확인]", c.pick, L"100,40"});
        cmdHatchTri(&model);
        EXPECT_FALSE(said(L"경계선 오류")) << transcript();
        areas.push_back(census().hatchArea);
        ui.addAnswers({L""});
        cmdDelTriHatch(&model);
        ASSERT_EQ(census().hatches, 0);
    }
    EXPECT_NEAR(areas[0], 100.0, 1e-9);
    EXPECT_NEAR(areas[1], 100.0, 1e-9);
    // The circle's area is its own, not its chords'.
    EXPECT_NEAR(areas[2], M_PI * 16.0, 1e-6 * M_PI * 16.0);
    EXPECT_NEAR(areas[3], areas[2], 1e-9 * areas[2]);
}
