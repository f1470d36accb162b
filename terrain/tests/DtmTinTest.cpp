// DtmTinTest.cpp - the terrain input and the TIN build: points and break
// segments taken from the survey database, exact triangles and elevations
// of a small site, crossings of break lines turned into survey points, the
// stored deletions and point-pair break lines re-applied by the published
// model only, and the failures of a build.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "COpenObject.h"
#include "DtmPrivate.h"
#include "TerrainTestSupport.h"

using terraintest::Corners;
using terraintest::hasEdge;
using terraintest::sorted;
using terraintest::TerrainTest;
using terraintest::triangleSet;

namespace {

// The plane every fixture point lies on.
double plane(double x, double y)
{
    return 0.5 * x - 0.25 * y + 100.0;
}

std::wstring layerOf(const wchar_t* handle)
{
    ZcDbObjectId id;
    if (SiteUtil::handleStrToObjId(handle, id) != 0)
        return L"?";
    wchar_t* name = SiteUtil::getEntLayer(id);
    std::wstring out = name ? name : L"?";
    zcutDelBuffer(name);
    return out;
}

bool entityLives(const std::wstring& handle)
{
    ads_name ent;
    return zcdbHandEnt(handle.c_str(), ent) == RTNORM;
}

} // namespace

class TinTest : public TerrainTest {
protected:
    // A 6 x 6 grid, slightly irregular, on the plane; the corners first.
    void planeSite()
    {
        int n = 0;
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j) {
                const double x = 20.0 * i + (i % 2 ? 1.5 : 0.0) * (j > 0 && j < 5);
                const double y = 20.0 * j + (j % 3 == 1 ? 2.0 : 0.0) * (i > 0 && i < 5);
                handles.push_back(addPoint(x, y, plane(x, y), std::to_wstring(++n).c_str()));
            }
    }
    // Two survey break lines of the plane site that cross once.
    std::vector<ConnectData> crossingBreakLines()
    {
        return {addBreakLine(handles[0], handles[35]), addBreakLine(handles[5], handles[30])};
    }
    // The model holds every point of the survey list that reads, in list
    // order, as the drawing reads it, each handle finding its point (with
    // firstPlace, one no later than its own place: a handle listed twice
    // finds its first); gives the number of points read.
    std::size_t expectModelHoldsTheListAsRead(CDtm& m, bool firstPlace)
    {
        std::size_t k = 0;
        for (const CString& h : site->pointHandles) {
            SurvPoint sp;
            if (site->getPointData(h, sp) != 0)
                continue;
            if (k >= m.points.size()) {
                ADD_FAILURE() << "the model holds fewer points than the list reads";
                return k;
            }
            const DtmPoint& p = m.points[k];
            EXPECT_EQ(p.id, sp.index);
            EXPECT_EQ(p.flags, sp.attrib);
            EXPECT_EQ(p.x, sp.x);
            EXPECT_EQ(p.y, sp.y);
            EXPECT_EQ(p.z, sp.z);
            if (firstPlace) {
                EXPECT_LE(m.getPtIndex(sp.handle), static_cast<int>(k));
            }
            EXPECT_EQ(m.points[static_cast<std::size_t>(m.getPtIndex(sp.handle))].id, sp.index);
            ++k;
        }
        EXPECT_EQ(k, m.points.size());
        return k;
    }
    // The points the load tests list first: n points apart in x, spread in y.
    void listPoints(int n)
    {
        handles.clear();
        for (int i = 0; i < n; ++i)
            handles.push_back(addPoint(i * 10.0, (i * i) % 7 * 3.0, i));
    }
    std::vector<std::wstring> handles;
    CDtm model;
};

TEST_F(TinTest, ForcedDiagonalGivesExactTriangles)
{
    // The square's corners lie on one circle: only the break line decides.
    struct Row {
        int from, to;
        std::vector<Corners> triangles;
    };
    const Row rows[] = {
        {1, 3, {sorted(0, 1, 3), sorted(1, 2, 3)}},
        {0, 2, {sorted(0, 1, 2), sorted(0, 2, 3)}},
    };
    for (const Row& r : rows) {
        site->closeNez();
        handles.clear();
        for (auto [x, y] : {std::pair{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}, {0.0, 10.0}})
            handles.push_back(addPoint(x, y, plane(x, y)));
        CDtm m;
        ASSERT_EQ(triangulate(m, {addBreakLine(handles[r.from], handles[r.to])}), 1);
        EXPECT_EQ(triangleSet(m), r.triangles) << r.from << "-" << r.to;
        EXPECT_EQ(m.getNOfEdges(), 5);
        int boundary = 0;
        for (int e = 0; e < m.nEdges; ++e) {
            boundary += m.boundaryEdge[e];
            EXPECT_EQ(m.edgeUse[e], m.boundaryEdge[e] ? 1 : 2);
        }
        EXPECT_EQ(boundary, 4);
    }
}

TEST_F(TinTest, PlaneGivesExactElevationsEverywhereInside)
{
    planeSite();
    SetQVDtm(&model);
    ASSERT_EQ(triangulate(model, crossingBreakLines()), 1);
    EXPECT_EQ(model.getNOfPts(), 37); // 36 survey points and one crossing
    for (int i = 0; i < model.getNOfPts(); ++i) {
        const DtmPoint& p = model.points[static_cast<std::size_t>(i)];
        EXPECT_NEAR(model.getElevTE(p.x, p.y, 0), p.z, 1e-9) << i;
    }
    for (double x = 0.5; x < 100.0; x += 3.7)
        for (double y = 0.25; y < 100.0; y += 4.1)
            for (int type : {0, 1, 2, 3, 4}) {
                ASSERT_NEAR(model.getElevTE(x, y, type), plane(x, y), 1e-9) << x << "," << y;
                ASSERT_NEAR(model.getElev(x, y, nullptr, type), plane(x, y), 1e-9);
            }
    // The same without the neighbour table: the search over all triangles.
    CDtm flat;
    flat.setPointList(model.points);
    ASSERT_EQ(flat.Tin(), 1);
    EXPECT_NEAR(flat.getElev(33.3, 44.4, nullptr, 0), plane(33.3, 44.4), 1e-9);
    EXPECT_EQ(flat.neighbours, nullptr);
}

TEST_F(TinTest, CrossingOfBreakLinesBecomesASurveyPoint)
{
    planeSite();
    SetQVDtm(&model);
    const std::vector<ConnectData> breaks = crossingBreakLines();
    ASSERT_EQ(triangulate(model, breaks), 1);
    std::vector<SurvPoint> stein = pointsWithCode(L"Stein");
    ASSERT_EQ(stein.size(), 1u);
    EXPECT_EQ(std::wstring(stein[0].pointNo), L"Stein-1");
    EXPECT_EQ(stein[0].attrib, 260);
    EXPECT_DOUBLE_EQ(stein[0].x, 50.0);
    EXPECT_DOUBLE_EQ(stein[0].y, 50.0);
    EXPECT_NEAR(stein[0].z, plane(50, 50), 1e-9);
    EXPECT_EQ(layerOf(stein[0].handle), L"SteinLayer");
    EXPECT_EQ(site->GetNOfPts(), 37);
    const DtmPoint& added = model.points.back();
    EXPECT_EQ(added.flags, 260);
    EXPECT_EQ(added.id, 36);
    EXPECT_EQ(site->getPtIndex(stein[0].handle), 36);
    // Both lines run through the crossing: from (40, 40) and (40, 60) on
    // the left to the far corners.
    for (int other : {14, 35, 15, 30})
        EXPECT_TRUE(hasEdge(model, 36, other)) << other;

    // Building again removes the earlier crossing point and makes it anew.
    std::vector<Corners> first = triangleSet(model);
    ASSERT_EQ(triangulate(model, breaks), 1);
    std::vector<SurvPoint> again = pointsWithCode(L"Stein");
    ASSERT_EQ(again.size(), 1u);
    EXPECT_NE(std::wstring(again[0].handle), std::wstring(stein[0].handle));
    EXPECT_FALSE(entityLives(stein[0].handle));
    EXPECT_EQ(site->GetNOfPts(), 37);
    EXPECT_EQ(triangleSet(model), first);
}

TEST_F(TinTest, CrossingTakesTheMeanOfTheBreakLinesThroughIt)
{
    // Break lines A-C and B-D cross once; E lies beside them. The crossing
    // takes the elevation of each line there, interpolated along it, and
    // their mean; lines apart there by more than a tenth of the contour
    // interval (1 m) are told with both elevations.
    using Xyz = std::array<double, 3>;
    struct Row {
        const char* name;
        std::array<Xyz, 4> abcd;
        bool pointPairs; // else survey break lines
        double x, y, z;
        const wchar_t* said; // null: nothing said
    };
    const std::array<Xyz, 4> square = {{{0, 0, 10}, {100, 0, 20}, {100, 100, 30}, {0, 100, 40}}};
    const wchar_t* squareSaid =
        L"\n브레이크라인 교차점 (50.000,50.000)의 표고가 서로 다릅니다: 20.000, 30.000 (평균 "
        L"25.000 적용)";
    const Row rows[] = {
        {"point pairs of a square: 20 and 30 at the middle", square, true, 50, 50, 25, squareSaid},
        {"survey break lines of the same square", square, false, 50, 50, 25, squareSaid},
        // A-C gives 30 at 0.4 of its length, B-D 30.05 at its middle.
        {"a kite whose lines agree within the tenth",
         {{{0, 0, 10}, {80, 0, 20}, {100, 100, 60}, {0, 80, 40.1}}},
         false,
         40,
         40,
         30.025,
         nullptr},
        {"the kite with D at 41: 30 and 30.5",
         {{{0, 0, 10}, {80, 0, 20}, {100, 100, 60}, {0, 80, 41}}},
         true,
         40,
         40,
         30.25,
         L"\n브레이크라인 교차점 (40.000,40.000)의 표고가 서로 다릅니다: 30.000, 30.500 (평균 "
         L"30.250 적용)"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        site->closeNez();
        handles.clear();
        for (const Xyz& p : r.abcd)
            handles.push_back(addPoint(p[0], p[1], p[2]));
        handles.push_back(addPoint(-20, 50, 25));
        const std::size_t before = transcript().size();
        CDtm m;
        if (r.pointPairs) {
            m.packSteinerPoints();
            m.setPointList(site->pointHandles);
            ASSERT_TRUE(m.AddPtBrkline(handles[0].c_str(), handles[2].c_str()));
            ASSERT_TRUE(m.AddPtBrkline(handles[1].c_str(), handles[3].c_str()));
            ASSERT_EQ(m.Tin(), 1);
        } else {
            ASSERT_EQ(triangulate(m, {addBreakLine(handles[0], handles[2]),
                                      addBreakLine(handles[1], handles[3])}),
                      1);
        }
        const std::vector<SurvPoint> stein = pointsWithCode(L"Stein");
        ASSERT_EQ(stein.size(), 1u);
        EXPECT_NEAR(stein[0].x, r.x, 1e-9);
        EXPECT_NEAR(stein[0].y, r.y, 1e-9);
        EXPECT_NEAR(stein[0].z, r.z, 1e-9);
        EXPECT_NEAR(m.points.back().z, r.z, 1e-9);
        EXPECT_NEAR(m.getElevTE(r.x, r.y, 0), r.z, 1e-9);
        const std::wstring told = transcript().substr(before);
        if (r.said)
            EXPECT_NE(told.find(r.said), std::wstring::npos) << told;
        else
            EXPECT_EQ(told.find(L"표고가 서로 다릅니다"), std::wstring::npos) << told;
    }
}

TEST_F(TinTest, ABreakLineThroughAPointOfAnotherElevationIsTold)
{
    // The break line A-C runs through the survey point P at its middle,
    // where the line stands at 20; P keeps its own elevation, and one
    // apart from the line by more than a tenth of the contour interval
    // (1 m) is told with both.
    struct Row {
        const char* name;
        bool pointPairs; // else survey break lines
        double pz;
        const wchar_t* said; // null: nothing said
    };
    const Row rows[] = {
        {"on the line's height", false, 20, nullptr},
        {"within the tenth", false, 20.05, nullptr},
        {"above the line", false, 26,
         L"\n브레이크라인이 지나는 측점 (50.000,50.000)의 표고가 다릅니다: 측점 26.000, "
         L"브레이크라인 20.000 (측점 표고 적용)"},
        {"below the line, by a point pair", true, 14.5,
         L"\n브레이크라인이 지나는 측점 (50.000,50.000)의 표고가 다릅니다: 측점 14.500, "
         L"브레이크라인 20.000 (측점 표고 적용)"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        site->closeNez();
        handles.clear();
        for (const auto& p : {std::array<double, 3>{0, 0, 10},
                              {100, 0, 20},
                              {100, 100, 30},
                              {0, 100, 40},
                              {50, 50, r.pz}})
            handles.push_back(addPoint(p[0], p[1], p[2]));
        const std::size_t before = transcript().size();
        CDtm m;
        if (r.pointPairs) {
            m.packSteinerPoints();
            m.setPointList(site->pointHandles);
            ASSERT_TRUE(m.AddPtBrkline(handles[0].c_str(), handles[2].c_str()));
            ASSERT_EQ(m.Tin(), 1);
        } else {
            ASSERT_EQ(triangulate(m, {addBreakLine(handles[0], handles[2])}), 1);
        }
        EXPECT_TRUE(pointsWithCode(L"Stein").empty());
        EXPECT_NEAR(m.getElevTE(50, 50, 0), r.pz, 1e-9);
        const std::wstring told = transcript().substr(before);
        if (r.said)
            EXPECT_NE(told.find(r.said), std::wstring::npos) << told;
        else
            EXPECT_EQ(told.find(L"표고가 다릅니다"), std::wstring::npos) << told;
    }
}

TEST_F(TinTest, ACrossingPointThatCannotBeMadeAbandonsTheBuild)
{
    planeSite();
    SetQVDtm(&model);
    const std::vector<ConnectData> breaks = crossingBreakLines();
    int result = 0;
    {
        // The layer of the crossing points cannot be made while the layer
        // table is held open: the survey point cannot be created.
        const COpenObject layers(db()->layerTableId(), ZcDb::kForWrite);
        ASSERT_TRUE(layers.isOpen());
        result = triangulate(model, breaks);
    }
    EXPECT_EQ(result, -1);
    EXPECT_EQ(model.getNOfTri(), 0);
    EXPECT_EQ(model.getNOfEdges(), 0);
    // No survey point is listed without an entity.
    EXPECT_EQ(site->GetNOfPts(), 36);
    for (const CString& h : site->pointHandles)
        EXPECT_FALSE(h.IsEmpty());
    EXPECT_TRUE(pointsWithCode(L"Stein").empty());

    // Once the point can be made, the same build succeeds.
    ASSERT_EQ(triangulate(model, breaks), 1);
    EXPECT_EQ(pointsWithCode(L"Stein").size(), 1u);
    EXPECT_EQ(site->GetNOfPts(), 37);
}

TEST_F(TinTest, TemporaryModelLeavesTheCrossingPointsAlone)
{
    planeSite();
    SetQVDtm(&model);
    ASSERT_EQ(triangulate(model, crossingBreakLines()), 1);
    const std::vector<SurvPoint> stein = pointsWithCode(L"Stein");
    ASSERT_EQ(stein.size(), 1u);

    // A model of the duplicate check, say: built from the same handles.
    CDtm temporary(site->pointHandles);
    ASSERT_EQ(temporary.Tin(), 1);
    EXPECT_EQ(pointsWithCode(L"Stein").size(), 1u);
    EXPECT_TRUE(entityLives(stein[0].handle));
    EXPECT_EQ(site->GetNOfPts(), 37);
    // The published model still finds its crossing point by its index.
    EXPECT_EQ(site->getPtIndex(stein[0].handle), model.points.back().id);
}

TEST_F(TinTest, BreakSegmentsNeedTwoDistinctUsablePoints)
{
    const std::wstring a = addPoint(0, 0, 1, L"1");
    const std::wstring b = addPoint(10, 0, 2, L"2");
    const std::wstring c = addPoint(0, 10, 3, L"3");
    const std::wstring left = addPoint(10, 10, 4, L"4", L"", attrNoTin);
    const std::wstring dup = addPoint(5, 5, 4, L"5", L"", attrPurge);
    auto seg = [](const std::wstring& h1, const std::wstring& h2) {
        ConnectData d;
        qv::text::copyText(d.pt1Handle, h1.c_str());
        qv::text::copyText(d.pt2Handle, h2.c_str());
        return d;
    };
    struct Row {
        const char* name;
        ConnectData segment;
        int taken;
    };
    const Row rows[] = {
        {"usable", seg(a, b), 1},
        {"first end left out", seg(left, c), 0},
        {"second end left out", seg(c, left), 0},
        {"end marked for removal", seg(a, dup), 0},
        {"same point twice", seg(a, a), 0},
        {"point not in the model", seg(a, L"FFFF"), 0},
    };
    for (const Row& r : rows) {
        CDtm m; // empty: the points are loaded first
        std::vector<ConnectData> list{r.segment};
        m.setBrkSegList(list, true);
        EXPECT_EQ(m.getNOfPts(), 5) << r.name;
        EXPECT_EQ(m.nBrkSegs, r.taken) << r.name;
        EXPECT_EQ(m.getNOfTri(), 0) << r.name; // rebuild without triangles builds nothing
    }
    CDtm m;
    m.setPointList(site->pointHandles);
    const int pairs[] = {0, 1, 1, 1, 2, 5, -1, 0, 3, 2};
    m.setBrkSegList(pairs, 5, false);
    EXPECT_EQ(m.nBrkSegs, 2); // flags are not looked at in this form
}

TEST_F(TinTest, TooFewUsablePointsFailWithAMessage)
{
    addPoint(0, 0, 1, L"1");
    addPoint(10, 0, 2, L"2");
    addPoint(0, 10, 3, L"3", L"", attrNoTin);
    CDtm m;
    m.setPointList(site->pointHandles);
    EXPECT_EQ(m.getNOfPts(), 3);
    EXPECT_EQ(m.Tin(), 0);
    EXPECT_EQ(m.getNOfTri(), 0);
    const auto boxes = ui.events(host::UiEventKind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"측점이 부족합니다");
    EXPECT_EQ(boxes[0].detail, L"확인");
}

TEST_F(TinTest, CollinearPointsFailAndNoDatabaseIsRefused)
{
    for (int i = 0; i < 4; ++i)
        addPoint(i * 10.0, i * 5.0, 1);
    CDtm m;
    m.setPointList(site->pointHandles);
    EXPECT_EQ(m.Tin(), 0);
    EXPECT_TRUE(said(L"삼각망 구성 실패"));
    site.reset();
    EXPECT_EQ(m.Tin(), 0);
    EXPECT_TRUE(said(L"메인 DB 가 없습니다."));
}

TEST_F(TinTest, StoredDeletionsAreReappliedByThePublishedModelOnly)
{
    planeSite();
    SetQVDtm(&model);
    ASSERT_EQ(triangulate(model), 1);
    // Centroids of three triangles and two points outside the model.
    std::vector<double> xs, ys;
    for (int t : {0, 7, 20}) {
        ZcGePoint3d a, b, c;
        ASSERT_EQ(model.getTriCoords(t, a, b, c), 0);
        xs.push_back((a.x + b.x + c.x) / 3);
        ys.push_back((a.y + b.y + c.y) / 3);
    }
    xs.insert(xs.end(), {-50.0, 500.0});
    ys.insert(ys.end(), {-50.0, 500.0});
    ASSERT_EQ(model.appendTriDelList(xs.data(), ys.data(), 5, db()), 0);

    ASSERT_EQ(triangulate(model), 1);
    int deleted = 0;
    for (int t = 0; t < model.getNOfTri(); ++t)
        deleted += model.isTriDeleted(t);
    EXPECT_EQ(deleted, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(model.isTriDeleted(model.searchTri(xs[i], ys[i])));
    EXPECT_TRUE(said(L"\n삭제 리스트를 적용하여 5개의 삼각형이 삭제되었습니다."));

    ui.clearTranscript();
    CDtm temporary;
    temporary.setPointList(site->pointHandles);
    ASSERT_EQ(temporary.Tin(), 1);
    for (int t = 0; t < temporary.getNOfTri(); ++t)
        EXPECT_FALSE(temporary.isTriDeleted(t));
    EXPECT_FALSE(said(L"삭제 리스트"));
}

TEST_F(TinTest, PointPairBreakLinesFollowTheirPointsAfterRemovals)
{
    // Without the pair, 2-3 is an edge and 1-4 is not.
    for (auto [x, y] : {std::pair{-10.0, 0.0},
                        {0.0, 0.0},
                        {10.0, -1.0},
                        {10.0, 1.0},
                        {20.0, 0.0},
                        {10.0, 5.0},
                        {10.0, -5.0}})
        handles.push_back(addPoint(x, y, plane(x, y)));
    SetQVDtm(&model);
    ASSERT_EQ(triangulate(model), 1);
    EXPECT_FALSE(hasEdge(model, 1, 4));
    ASSERT_TRUE(model.AddPtBrkline(handles[1].c_str(), handles[4].c_str()));
    ASSERT_EQ(model.appendPtBrklineToDict(db()), 0);

    // The first point leaves the survey list: every later position moves.
    SurvPoint first = read(handles[0]);
    ASSERT_EQ(site->setPtAttrib(first, attrPurge, 1, true), 0);
    ASSERT_EQ(triangulate(model), 1);
    ASSERT_EQ(model.getNOfPts(), 6);
    const int p1 = model.getPtIndex(handles[1].c_str());
    const int p4 = model.getPtIndex(handles[4].c_str());
    EXPECT_EQ(model.nPtBrklines, 1);
    EXPECT_TRUE(hasEdge(model, p1, p4));
    EXPECT_FALSE(
        hasEdge(model, model.getPtIndex(handles[2].c_str()), model.getPtIndex(handles[3].c_str())));
}

TEST_F(TinTest, PurgeKeepsTheModelIdsOnTheirPoints)
{
    listPoints(5);
    SetQVDtm(&model);
    model.setPointList(site->pointHandles);
    SurvPoint p = read(handles[1]);
    ASSERT_EQ(site->setPtAttrib(p, attrPurge, 1, true), 0);
    model.points[1].flags |= attrPurge; // the duplicate check's mark
    ASSERT_EQ(model.Tin(), 1);
    EXPECT_EQ(site->GetNOfPts(), 4);
    EXPECT_EQ(model.points[1].id, -1);
    for (int i : {0, 2, 3, 4})
        EXPECT_EQ(model.points[static_cast<std::size_t>(i)].id,
                  site->getPtIndex(handles[static_cast<std::size_t>(i)].c_str()));
}

// The triangulation command's start: the purge, then the whole list
// loaded. Whether the purge removed points (then the list is read again) or
// not (then what it read is loaded), the model holds every point of the
// list as it reads in list order, under the handle the drawing writes.
TEST_F(TinTest, PurgeAndLoadGivesThePointsOfTheListAsRead)
{
    struct Case {
        const char* name;
        bool purgeMark;  // one point marked for removal
        bool otherText;  // the list names one point again, with a leading 0
        bool coincident; // one more point where another lies
    };
    const Case cases[] = {{"plain", false, false, false},
                          {"purge mark", true, false, false},
                          {"other text", false, true, false},
                          {"coincident", false, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        site->clearPointList();
        listPoints(6);
        if (c.purgeMark) {
            SurvPoint p = read(handles[2]);
            ASSERT_EQ(site->setPtAttrib(p, attrPurge, 1, true), 0);
        }
        if (c.otherText)
            site->pointHandles.push_back(CString((L"0" + handles[3]).c_str()));
        if (c.coincident)
            handles.push_back(addPoint(10.0, 1.0 * 3.0, 7.0));
        CDtm m;
        m.points.push_back({}); // what an earlier load left
        m.purgeAndLoadSurveyPoints();
        EXPECT_EQ(site->GetNOfPts(), 6 - (c.purgeMark ? 1 : 0) + (c.otherText || c.coincident));
        expectModelHoldsTheListAsRead(m, true);
        if (c.coincident) {
            EXPECT_NE(read(handles.back()).attrib & attrNoTin, 0);
        }
    }
}

// Coincident points settled while loading: the model holds the list as the
// drawing reads after the check, and the check keeps the point its rules
// keep (a break line's end, then one with a code, then the first listed).
TEST_F(TinTest, CoincidentPointsSettledAsTheListReadsAfterTheCheck)
{
    struct Extra {
        double x, y;
        const wchar_t* code;
    };
    struct Case {
        const char* name;
        std::vector<Extra> extras; // listed after six points, P0 at (0, 0), P1 at (10, 3) ...
        int breakTo;               // the extra point (6 on) in a break line with P0; -1 none
        bool purgeMark;            // P5 marked for removal: the list is read again
        bool listedTwice;          // P3 listed once more, with a leading 0
        std::vector<int> marked;   // points (6 on: extras) marked as duplicates
    };
    const Case cases[] = {
        {"none", {{15.0, 3.0, L""}}, -1, false, false, {}},
        {"pair", {{10.0, 3.0, L""}}, -1, false, false, {6}},
        {"pair, the later has a code", {{20.0, 12.0, L"C"}}, -1, false, false, {2}},
        {"triple", {{30.0, 6.0, L""}, {30.0, 6.0, L""}}, -1, false, false, {6, 7}},
        {"break line end", {{40.0, 6.0, L""}}, 6, false, false, {4}},
        {"pair after a purge", {{10.0, 3.0, L""}}, -1, true, false, {6}},
        {"point listed twice", {}, -1, false, true, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        site->closeNez();
        listPoints(6);
        for (const Extra& e : c.extras)
            handles.push_back(addPoint(e.x, e.y, 9.0, L"P", e.code));
        if (c.breakTo >= 0)
            addBreakLine(handles[0], handles[static_cast<std::size_t>(c.breakTo)]);
        if (c.purgeMark) {
            SurvPoint p = read(handles[5]);
            ASSERT_EQ(site->setPtAttrib(p, attrPurge, 1, true), 0);
        }
        if (c.listedTwice)
            site->pointHandles.push_back(CString((L"0" + handles[3]).c_str()));
        CDtm m;
        m.purgeAndLoadSurveyPoints();
        std::vector<int> marked;
        for (std::size_t i = 0; i < handles.size(); ++i)
            if (!(c.purgeMark && i == 5) && (read(handles[i]).attrib & attrNoTin))
                marked.push_back(static_cast<int>(i));
        EXPECT_EQ(marked, c.marked);
        const std::size_t k = expectModelHoldsTheListAsRead(m, false);
        EXPECT_EQ(m.handleIndex.size(), c.listedTwice ? k - 1 : k);
    }
}

// More than 10,000 survey points loaded show a progress window that rises
// with the handles as they are taken, whether the purge before removed
// points (the list is read again) or not (what it read is taken whole),
// and that moves only when its percentage changes. The purge's own window
// rises the same way.
TEST_F(TinTest, ProgressWindowsOfTheLoadRiseWithTheHandles)
{
    ui.setVerbose(true);
    for (const bool purged : {false, true}) {
        SCOPED_TRACE(purged ? "a point purged" : "nothing purged");
        site->closeNez();
        listPoints(10050);
        if (purged) {
            SurvPoint p = read(handles[7]);
            ASSERT_EQ(site->setPtAttrib(p, attrPurge, 1, true), 0);
        }
        const std::size_t before = ui.events(host::UiEventKind::Dialog).size();
        CDtm m;
        m.purgeAndLoadSurveyPoints();
        ASSERT_EQ(m.getNOfPts(), purged ? 10049 : 10050);
        // Each window: what it showed between its opening and its closing.
        std::vector<std::vector<int>> windows;
        const auto events = ui.events(host::UiEventKind::Dialog);
        for (std::size_t i = before; i < events.size(); ++i) {
            const std::wstring& text = events[i].text;
            if (text.starts_with(L"open"))
                windows.emplace_back();
            else if (text.ends_with(L"%") && !windows.empty())
                windows.back().push_back(std::stoi(text));
        }
        ASSERT_EQ(windows.size(), 2u) << "the purge's and the load's";
        for (const std::vector<int>& shown : windows) {
            ASSERT_GE(shown.size(), 90u) << "a window that rises with the work";
            EXPECT_LE(shown.front(), 2);
            EXPECT_GE(shown.back(), 98);
            EXPECT_EQ(std::adjacent_find(shown.begin(), shown.end(), std::greater_equal<>()),
                      shown.end())
                << "never the same percentage twice, never back";
        }
    }
}

// Among a survey of many points the check still finds a pair closer than
// 1e-8 in plan wherever it lies along x (its ends, its middle, a pair whose
// x differ by less than 1e-8 but not by nothing), and a pair a little
// further apart stays.
TEST_F(TinTest, CoincidentPointsFoundAmongManyPoints)
{
    struct Case {
        const char* name;
        double x, y; // the extra point, near the grid point (x, y) or at it
        bool marked;
    };
    const Case cases[] = {
        {"lowest x", 0.0, 20.0, true},
        {"highest x", 390.0, 70.0, true},
        {"middle, x apart by less than 1e-8", 200.0 + 6e-9, 130.0, true},
        {"1e-7 apart", 200.0 + 1e-7, 130.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        site->closeNez();
        handles.clear();
        // A grid: many points share an x, none lies near another.
        for (int i = 0; i < 40; ++i)
            for (int j = 0; j < 30; ++j)
                handles.push_back(addPoint(i * 10.0, j * 10.0, 1.0));
        handles.push_back(addPoint(c.x, c.y, 2.0));
        CDtm m;
        m.purgeAndLoadSurveyPoints();
        EXPECT_EQ((read(handles.back()).attrib & attrNoTin) != 0, c.marked);
    }
}

TEST(TinSwitches, QualityAngleOnlyWhenAsked)
{
    struct Row {
        double minAngle;
        int contourPairs;
        const wchar_t* switches;
    };
    for (const Row& r : {Row{0, 0, L"QzecpS1Y"}, Row{20, 0, L"QzecpS1Yq20.0"},
                         Row{0, 4, L"QzecpS1Yq5.0"}, Row{12.34, 4, L"QzecpS1Yq12.3"}})
        EXPECT_EQ(dtm::tinSwitches(r.minAngle, r.contourPairs), r.switches);
}

TEST(LeftOutBreakLines, ReportedWhenNoChainOfSegmentsJoinsTheirEnds)
{
    host::RecordingUi ui;
    host::Application app(ui);
    // Four input vertices and a crossing vertex made by the run.
    double points[] = {0, 0, 10, 10, 0, 10, 10, 0, 5, 5};
    int inSegs[] = {0, 1, 2, 3, 0, 2};
    triangulateio in{};
    in.pointlist = points;
    in.numberofpoints = 4;
    in.segmentlist = inSegs;
    in.numberofsegments = 3;
    // The first line split at the crossing, the second abandoned after its
    // first half, the third whole.
    int outSegs[] = {0, 4, 4, 1, 2, 4, 0, 2};
    triangulateio out{};
    out.pointlist = points;
    out.numberofpoints = 5;
    out.segmentlist = outSegs;
    out.numberofsegments = 4;
    EXPECT_EQ(dtm::reportLeftOutBreakLines(in, out), 1);
    EXPECT_NE(ui.transcript().find(L"(0.000,10.000)-(10.000,0.000)"), std::wstring::npos);
}

TEST_F(TinTest, ElevationBesideBreakLinesNeverExtrapolates)
{
    // One break segment from (0, 0) at 10 to (10, 0) at 20.
    std::vector<DtmPoint> pts(2);
    pts[0].x = 0, pts[0].z = 10;
    pts[1].x = 10, pts[1].z = 20;
    CDtm m(pts);
    const int pair[] = {0, 1};
    m.setBrkSegList(pair, 1, false);
    struct Row {
        const char* name;
        double x, y, z;
    };
    const Row rows[] = {
        {"first end", 0, 0, 10},
        {"middle", 5, 0, 15},
        {"on the line before the first end", -5, 0, 10},
        {"on the line beyond the second end", 15, 0, 20},
        {"beside the segment", 4, 3, 14},
        {"beside and beyond the first end", -3, -3, 10},
    };
    for (const Row& r : rows)
        EXPECT_DOUBLE_EQ(CDtmTestAccess::eleFromBrkSeg(m, r.x, r.y), r.z) << r.name;
    CDtm none;
    EXPECT_EQ(CDtmTestAccess::eleFromBrkSeg(none, 1, 1), 0.0);
}
