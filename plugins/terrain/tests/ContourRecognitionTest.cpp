// ContourRecognitionTest.cpp - SetCont in a running host: the picks, the
// polylines of the two contour layers tagged with their elevations, the
// contour vertices made survey points, the model built in digital-map mode,
// and a second run that changes nothing but the tags.
#include "ContourRecognition.h"

#include "DrawingReaders.h"
#include "DtmMessages.h"
#include "HostFormat.h"
#include "TerrainTestSupport.h"
#include "ZcDbEntities.h"

namespace {

using testsupport::Chain;

class ContourRecognitionTest : public terraintest::TerrainTest {
protected:
    void SetUp() override
    {
        TerrainTest::SetUp();
        SetQVDtm(&model);
    }
    ZcDbObjectId idOf(const std::wstring& handle)
    {
        ZcDbObjectId id;
        EXPECT_EQ(SiteUtil::handleStrToObjId(handle.c_str(), id), 0);
        return id;
    }
    // A lightweight polyline at elevation z through the points.
    ZcDbObjectId light(std::vector<ZcGePoint2d> xy, double z, const wchar_t* layer,
                       bool closed = false)
    {
        auto* pl = new ZcDbPolyline(static_cast<unsigned>(xy.size()));
        for (std::size_t i = 0; i < xy.size(); ++i)
            pl->addVertexAt(static_cast<unsigned>(i), xy[i]);
        pl->setElevation(z);
        pl->setClosed(closed);
        return idOf(add(pl, layer));
    }
    ZcDbObjectId heavy2d(std::vector<ZcGePoint2d> xy, double z, const wchar_t* layer)
    {
        ZcGePoint3dArray pts;
        for (const ZcGePoint2d& p : xy)
            pts.append(ZcGePoint3d(p.x, p.y, z));
        return idOf(add(new ZcDb2dPolyline(ZcDb::k2dSimplePoly, pts, z), layer));
    }
    ZcDbObjectId heavy3d(std::vector<ZcGePoint3d> xyz, const wchar_t* layer, bool closed = false)
    {
        ZcGePoint3dArray pts;
        for (const ZcGePoint3d& p : xyz)
            pts.append(p);
        return idOf(add(new ZcDb3dPolyline(ZcDb::k3dSimplePoly, pts, closed), layer));
    }
    // The contour tag's entries of an entity (the strings between the
    // braces), empty when it has none.
    std::vector<std::wstring> tag(const ZcDbObjectId& id)
    {
        std::vector<std::wstring> out;
        for (const auto& [code, text] : testsupport::xdataOf(id, QV_APP_NAME))
            if (code == 1000)
                out.push_back(text);
        return out;
    }
    // The live polylines of a layer, lightweight or heavy.
    std::vector<ZcDbObjectId> polylinesOn(const wchar_t* layer)
    {
        std::vector<ZcDbObjectId> out = testsupport::entitiesOfType(db(), L"LWPOLYLINE", layer);
        for (const ZcDbObjectId& id : testsupport::entitiesOfType(db(), L"POLYLINE", layer))
            out.push_back(id);
        return out;
    }
    std::vector<SurvPoint> extracted() { return pointsWithCode(L"ExtPts"); }
    void setCont(const std::vector<std::wstring>& answers)
    {
        ui.addAnswers(answers);
        cmdSetCont(&model);
    }
    std::wstring recognised(int n) { return hostFormat(dtmmsg::kContoursRecognised, n); }

    CDtm model;
};

// Two levels of a hill: rings at 35 (main) and 40 (index).
const std::vector<ZcGePoint2d> kOuter = {{0, 0}, {40, 0}, {40, 40}, {0, 40}};
const std::vector<ZcGePoint2d> kInner = {{10, 10}, {30, 10}, {30, 30}, {10, 30}};

} // namespace

TEST_F(ContourRecognitionTest, ThePolylinesOfTheTwoLayersBecomeTheModelsContours)
{
    addLayer(L"주곡선");
    addLayer(L"계곡선");
    addLayer(L"ROAD");
    const ZcDbObjectId outer = light(kOuter, 35.0, L"주곡선", true);
    const ZcDbObjectId inner =
        heavy3d({{10, 10, 40}, {30, 10, 40}, {30, 30, 40}, {10, 30, 40}}, L"계곡선", true);
    heavy2d({{15, 15}, {25, 25}}, 45.0, L"주곡선");
    const ZcDbObjectId road = light({{-5, -5}, {45, -5}}, 0.0, L"ROAD");
    const std::wstring line = add(new ZcDbLine(ZcGePoint3d(100, 0, 0), ZcGePoint3d(100, 50, 0)));

    // A line is refused and asked for again; then the outer ring, then the
    // inner one.
    setCont({L"100,20", L"20,0", L"20,10"});
    EXPECT_EQ(count(dtmmsg::kNotPolyline), 1u);
    EXPECT_TRUE(said(recognised(3)));

    EXPECT_EQ(tag(outer), (std::vector<std::wstring>{L"SOURCE=202", L"ELEV=35.000"}));
    EXPECT_TRUE(tag(road).empty());
    const auto mains = polylinesOn(L"주곡선");
    const auto indexes = polylinesOn(L"계곡선");
    ASSERT_EQ(mains.size(), 2u);
    ASSERT_EQ(indexes.size(), 1u);
    // The heavy polylines became lightweight ones with their elevations.
    for (const ZcDbObjectId& id : {mains[1], indexes[0]}) {
        EXPECT_TRUE(SiteUtil::IsEntity(id, L"LWPOLYLINE"));
        std::vector<TPolyVertex> v;
        ASSERT_EQ(SiteUtil::getPolyVertices(id, v), 0);
        EXPECT_EQ(tag(id)[1], hostFormat(L"ELEV=%0.3f", v[0].z));
    }
    EXPECT_EQ(tag(indexes[0])[1], L"ELEV=40.000");
    EXPECT_EQ(tag(mains[1])[1], L"ELEV=45.000");
    EXPECT_TRUE(inner.isErased() || !SiteUtil::IsEntity(inner, L"POLYLINE"));

    // The model: the two layers, digital-map mode, a build of the vertices.
    EXPECT_EQ(std::wstring(model.getMainLayer()), L"주곡선");
    EXPECT_EQ(std::wstring(model.getIndexLayer()), L"계곡선");
    EXPECT_TRUE(model.getDigitalMap());
    const std::vector<SurvPoint> pts = extracted();
    ASSERT_EQ(pts.size(), 10u);
    EXPECT_EQ(std::wstring(pts[0].pointNo), L"QVEX1");
    EXPECT_EQ(std::wstring(pts[9].pointNo), L"QVEX10");
    EXPECT_EQ(model.getNOfPts(), 10);
    EXPECT_GT(model.getNOfTri(), 0);
    EXPECT_EQ(model.nContBrkSegs, 4 + 4 + 1);
    for (const SurvPoint& p : pts) {
        ZcDbObjectId id;
        ASSERT_EQ(SiteUtil::handleStrToObjId(p.handle, id), 0);
        wchar_t* layer = SiteUtil::getEntLayer(id);
        EXPECT_EQ(std::wstring(layer), L"ExtPts");
        zcutDelBuffer(layer);
    }
    EXPECT_EQ(SiteUtil::isTableObject(L"LAYER", L"ExtPts"), 1);
}

TEST_F(ContourRecognitionTest, ASecondRunTagsAgainButMakesNoPointsAndNoModel)
{
    addLayer(L"C");
    light(kOuter, 35.0, L"C", true);
    light(kInner, 40.0, L"C", true);
    setCont({L"20,0", L"20,10"});
    ASSERT_EQ(extracted().size(), 8u);
    const int* triangles = model.triangles;
    const int nTri = model.getNOfTri();
    const std::size_t listed = site->pointHandles.size();

    ui.clearTranscript();
    setCont({L"20,0", L"20,0"});
    EXPECT_TRUE(said(recognised(2))) << "main and index on one layer: each polyline once";
    EXPECT_EQ(site->pointHandles.size(), listed);
    EXPECT_EQ(model.triangles, triangles) << "no new build";
    EXPECT_EQ(model.getNOfTri(), nTri);
    EXPECT_TRUE(testsupport::hasRecord(db(), L"DTM_DICTIONARY", L"CONTLAYER"));
}

TEST_F(ContourRecognitionTest, ASloping3dPolylineKeepsItsVertexElevations)
{
    addLayer(L"C");
    const ZcDbObjectId slope = heavy3d({{0, 0, 10}, {20, 0, 12}, {20, 20, 14}}, L"C");
    light({{0, 30}, {20, 30}}, 20.0, L"C");
    setCont({L"10,0", L"10,30"});
    EXPECT_TRUE(said(recognised(2)));
    ASSERT_TRUE(SiteUtil::IsEntity(slope, L"POLYLINE")) << "not made a flat polyline";
    EXPECT_EQ(tag(slope), (std::vector<std::wstring>{L"SOURCE=202", L"ELEV=10.000"}));
    std::vector<double> z;
    for (const SurvPoint& p : extracted())
        z.push_back(p.z);
    EXPECT_EQ(z, (std::vector<double>{10, 12, 14, 20, 20}));
}

TEST_F(ContourRecognitionTest, LayerNamesAreTakenLiterally)
{
    // Names the host's filters would read as patterns, beside layers those
    // patterns would also match.
    for (const wchar_t* name : {L"C.1", L"C#2", L"C-1", L"C52"})
        addLayer(name);
    const ZcDbObjectId main = light({{0, 0}, {10, 0}}, 1.0, L"C.1");
    const ZcDbObjectId index = light({{0, 10}, {10, 10}}, 2.0, L"C#2");
    std::vector<ZcDbObjectId> decoys;
    for (const wchar_t* name : {L"C-1", L"C52"})
        decoys.push_back(light({{0, 30}, {10, 30}}, 4.0, name));
    setCont({L"5,0", L"5,10"});
    EXPECT_TRUE(said(recognised(2)));
    EXPECT_FALSE(tag(main).empty());
    EXPECT_FALSE(tag(index).empty());
    for (const ZcDbObjectId& id : decoys)
        EXPECT_TRUE(tag(id).empty());
}

TEST_F(ContourRecognitionTest, AVertexAtASurveyPointMakesNoPointAndItsNumberIsSkipped)
{
    addLayer(L"C");
    addPoint(100, 100, 1, L"A");
    addPoint(40, 0, 35, L"B"); // at the outer ring's second vertex
    light(kOuter, 35.0, L"C", true);
    light(kInner, 40.0, L"C", true);
    setCont({L"20,0", L"20,10"});
    std::vector<std::wstring> numbers;
    for (const SurvPoint& p : extracted())
        numbers.push_back(p.pointNo);
    // n = 2 survey points before: vertex i gets QVEX(2 + i + 1), the second
    // vertex none.
    EXPECT_EQ(numbers, (std::vector<std::wstring>{L"QVEX3", L"QVEX5", L"QVEX6", L"QVEX7", L"QVEX8",
                                                  L"QVEX9", L"QVEX10"}));
    EXPECT_EQ(model.getNOfPts(), 9);
}

TEST_F(ContourRecognitionTest, CancelOrNothingToTagEndsQuietly)
{
    addLayer(L"C");
    const ZcDbObjectId ring = light(kOuter, 35.0, L"C", true);
    setCont({L""});
    setCont({L"20,0"}); // the second pick cancelled by the end of the input
    EXPECT_FALSE(said(recognised(0)));
    EXPECT_TRUE(tag(ring).empty());
    EXPECT_FALSE(model.getDigitalMap());
    EXPECT_TRUE(boxes().empty());

    site.reset();
    setCont({L"20,0", L"20,0"});
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, dtmmsg::kNoMainDb);
}
