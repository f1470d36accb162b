// TriangleEditTest.cpp - deleting triangles by point, segment and boundary,
// the recorded deletion list, the triangles along a segment, the drawings of
// the model (temporary vectors, faces, lines) with their erasers, and the
// elevation pane over deleted triangles and other coordinate displays.
#include "DtmPrivate.h"
#include "TerrainTestSupport.h"
#include "ZcDbEntities.h"
#include "ZcStatusBar.h"

using terraintest::TerrainTest;

namespace {

DtmPoint pt(double x, double y, double z)
{
    DtmPoint p;
    const double xyz[3] = {x, y, z};
    p.set(xyz, -1, 0);
    return p;
}

int liveEdgeUse(CDtm& m)
{
    int sum = 0;
    for (int e = 0; e < m.nEdges; ++e)
        sum += m.edgeUse[e];
    return sum;
}

int deletedCount(CDtm& m)
{
    int n = 0;
    for (int t = 0; t < m.getNOfTri(); ++t)
        n += m.isTriDeleted(t);
    return n;
}

// The entities of model space of one DXF type and source.
int countOf(const wchar_t* type, CadSrc src)
{
    const wchar_t* const types[] = {type};
    ads_name ss = {0, 0};
    const int n = SiteUtil::selectEntBySource(types, 1, src, ss);
    if (n > 0)
        zcedSSFree(ss);
    return n;
}

} // namespace

class TriangleEditTest : public TerrainTest {
protected:
    // A strip of three triangles along the x axis: A(0,0) B(10,0) C(20,0)
    // below, D(5,8) E(15,8) above: ABD, BED and BCE, met in that order by
    // a segment along y = 1.
    void strip()
    {
        model.setPointList(std::vector<DtmPoint>{pt(0, 0, 10), pt(10, 0, 12.5), pt(20, 0, 14),
                                                 pt(5, 8, 20), pt(15, 8, 22)});
        ASSERT_EQ(model.Tin(), 1);
        ASSERT_EQ(model.getNOfTri(), 3);
        left = model.searchTri(3, 2);
        middle = model.searchTri(10, 5);
        right = model.searchTri(17, 2);
        ASSERT_GE(left, 0);
        ASSERT_GE(middle, 0);
        ASSERT_GE(right, 0);
    }
    std::vector<std::pair<double, double>> recorded()
    {
        double* xs = nullptr;
        double* ys = nullptr;
        const int n = model.readTriDelList(xs, ys, db());
        std::vector<std::pair<double, double>> out;
        for (int i = 0; i < n; ++i)
            out.emplace_back(xs[i], ys[i]);
        zcdbFree(xs);
        zcdbFree(ys);
        return out;
    }
    std::pair<double, double> centroid(int t)
    {
        ZcGePoint3d a, b, c;
        EXPECT_EQ(model.getTriCoords(t, a, b, c), 0);
        return {(a.x + b.x + c.x) / 3.0, (a.y + b.y + c.y) / 3.0};
    }
    ZcDbDatabase* db() { return zcdbHostApplicationServices()->workingDatabase(); }

    CDtm model;
    int left = -1, middle = -1, right = -1;
};

TEST_F(TriangleEditTest, DeletingAtAPointTwiceCountsOnce)
{
    strip();
    const int use = liveEdgeUse(model);
    const double at[2] = {3, 2};
    EXPECT_EQ(model.deleteTriangle(at), 1);
    EXPECT_EQ(model.deleteTriangle(at), 0);
    EXPECT_EQ(liveEdgeUse(model), use - 3) << "the three edges went down once";
    EXPECT_TRUE(model.isTriDeleted(left));
    // Indexes outside the array answer false, as does a model without flags.
    for (int t : {-1, 3, 1 << 30})
        EXPECT_FALSE(model.isTriDeleted(t)) << t;
    CDtm empty;
    EXPECT_FALSE(empty.isTriDeleted(0));
}

// Every edge's use count is the number of live triangles that have it.
void expectUseCountsFollowTriangles(CDtm& m)
{
    for (int e = 0; e < m.nEdges; ++e) {
        int live = 0;
        for (int t = 0; t < m.nTri; ++t) {
            if (m.isTriDeleted(t))
                continue;
            int a, b, c;
            ASSERT_TRUE(m.getPtsOfTri(t, a, b, c));
            int p, q;
            ASSERT_TRUE(m.getPtsOfEdge(e, p, q));
            const std::set<int> corners = {a, b, c};
            live += corners.count(p) && corners.count(q);
        }
        EXPECT_EQ(m.edgeUse[e], live) << "edge " << e;
    }
}

TEST_F(TriangleEditTest, UseCountsStayRightAsModelsAreRebuiltAndAlternate)
{
    // Two models, deleted from in turn and rebuilt, so that the edges of
    // one are looked up after the other's and after their own were
    // replaced.
    strip();
    CDtm other;
    other.setPointList(
        std::vector<DtmPoint>{pt(0, 0, 1), pt(10, 0, 2), pt(0, 10, 3), pt(10, 10, 4), pt(5, 5, 9)});
    ASSERT_EQ(other.Tin(), 1);
    const double inStrip[2] = {10, 5}, inOther[2] = {5, 1}, again[2] = {17, 2};
    EXPECT_EQ(model.deleteTriangle(inStrip), 1);
    EXPECT_EQ(other.deleteTriangle(inOther), 1);
    ASSERT_EQ(model.Tin(), 1);
    EXPECT_EQ(model.deleteTriangle(again), 1);
    const double p1[2] = {1, 1}, p2[2] = {9, 9};
    EXPECT_GE(other.deleteTriangles(p1, p2, false), 1);
    expectUseCountsFollowTriangles(model);
    expectUseCountsFollowTriangles(other);
}

TEST_F(TriangleEditTest, SegmentsDeleteTheTrianglesTheyMeet)
{
    struct Row {
        const char* name;
        double p1[2], p2[2];
        int deleted;
    };
    const Row rows[] = {
        {"both ends in one triangle", {2, 1}, {4, 2}, 1},
        {"across the strip", {1, 1}, {19, 1}, 3},
        {"from outside to outside", {-5, 1}, {25, 1}, 3},
        {"from outside into the middle one", {-5, 1}, {10, 5}, 2},
        {"wholly outside", {-5, -5}, {25, -5}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        strip();
        const int use = liveEdgeUse(model);
        EXPECT_EQ(model.deleteTriangles(row.p1, row.p2, false), row.deleted);
        EXPECT_EQ(deletedCount(model), row.deleted);
        EXPECT_EQ(liveEdgeUse(model), use - 3 * row.deleted);
        EXPECT_TRUE(recorded().empty()) << "not recorded";
    }
}

TEST_F(TriangleEditTest, APickAlongARowOfSidesTakesOnlyTheTrianglesOfItsSide)
{
    // A 10 m grid from 0 to 50 each way, published so that the deletions
    // are recorded and re-applied. A pick lying on a grid line within one
    // side meets the triangles of that side (two inside, one on the
    // outline) and nothing further along the line; off the line, across
    // the diagonal of a square, it meets the square's two halves.
    struct Row {
        const char* name;
        double p1[2], p2[2];
        int deleted;
    };
    const Row rows[] = {
        {"on y = 20 within one side", {12, 20}, {18, 20}, 2},
        {"on x = 30 within one side", {30, 32}, {30, 38}, 2},
        {"on the outline y = 0", {12, 0}, {18, 0}, 1},
        {"across a square's diagonal", {11, 22}, {19, 28}, 2},
    };
    SetQVDtm(&model);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        model.removeTriDelList(db());
        std::vector<DtmPoint> grid;
        for (int i = 0; i <= 5; ++i)
            for (int j = 0; j <= 5; ++j)
                grid.push_back(pt(10.0 * i, 10.0 * j, i + j));
        model.setPointList(grid);
        ASSERT_EQ(model.Tin(), 1);
        ASSERT_EQ(model.getNOfTri(), 50);
        EXPECT_EQ(model.deleteTriangles(row.p1, row.p2, true), row.deleted);
        EXPECT_EQ(deletedCount(model), row.deleted);
        // Each one holds the pick's middle, in it or on its side.
        const double mx = (row.p1[0] + row.p2[0]) / 2, my = (row.p1[1] + row.p2[1]) / 2;
        for (int t = 0; t < model.getNOfTri(); ++t) {
            if (!model.isTriDeleted(t))
                continue;
            ZcGePoint3d a, b, c;
            ASSERT_EQ(model.getTriCoords(t, a, b, c), 0);
            const double s[3] = {CDtm::triArea(a.x, a.y, b.x, b.y, mx, my),
                                 CDtm::triArea(b.x, b.y, c.x, c.y, mx, my),
                                 CDtm::triArea(c.x, c.y, a.x, a.y, mx, my)};
            EXPECT_TRUE(s[0] >= 0 && s[1] >= 0 && s[2] >= 0) << t;
        }
        // The list in the drawing holds these and no more.
        EXPECT_EQ(recorded().size(), static_cast<std::size_t>(row.deleted));
        model.setPointList(grid);
        ASSERT_EQ(model.Tin(), 1);
        EXPECT_EQ(deletedCount(model), row.deleted);
    }
}

TEST_F(TriangleEditTest, BoundaryDeletesInsideOrOutsideAndSparesCentroidsOnIt)
{
    // The left triangle's centroid is (5, 8/3): a boundary whose right side
    // runs through it keeps that triangle in both modes.
    struct Row {
        const char* name;
        double x1;
        bool outside;
        std::vector<int> (*deleted)(int, int, int);
    };
    const Row rows[] = {
        {"inside", 12, false,
         [](int l, int m, int) {
             return std::vector<int>{l, m};
         }},
        {"outside", 12, true, [](int, int, int r) { return std::vector<int>{r}; }},
        {"inside, centroid on the side", 5, false,
         [](int, int, int) { return std::vector<int>{}; }},
        {"outside, centroid on the side", 5, true,
         [](int, int m, int r) {
             return std::vector<int>{m, r};
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        strip();
        ZcDbCurve* boundary = square(-1, -1, row.x1, 9);
        const std::vector<int> want = row.deleted(left, middle, right);
        EXPECT_EQ(model.deleteTriangles(boundary, false, row.outside),
                  static_cast<int>(want.size()));
        boundary->close();
        for (int t : {left, middle, right})
            EXPECT_EQ(model.isTriDeleted(t), std::find(want.begin(), want.end(), t) != want.end())
                << t;
    }
}

TEST_F(TriangleEditTest, RecordedDeletionsKeepTheOlderFirstAndComeBackAfterARebuild)
{
    strip();
    SetQVDtm(&model);
    const double a[2] = {17, 1}, b[2] = {18, 2};
    ASSERT_EQ(model.deleteTriangles(a, b, true), 1);
    ZcDbCurve* boundary = square(-1, -1, 6, 9);
    ASSERT_EQ(model.deleteTriangles(boundary, true, false), 1);
    boundary->close();
    const std::vector<std::pair<double, double>> want = {centroid(right), centroid(left)};
    EXPECT_EQ(recorded(), want);

    // A new triangulation of the published model deletes them again.
    model.setPointList(std::vector<DtmPoint>(model.points));
    ASSERT_EQ(model.Tin(), 1);
    EXPECT_EQ(deletedCount(model), 2);
    EXPECT_TRUE(model.isTriDeleted(model.searchTri(3, 2)));
    EXPECT_TRUE(model.isTriDeleted(model.searchTri(17, 2)));
}

TEST_F(TriangleEditTest, TrianglesAlongASegmentInTheOrderItMeetsThem)
{
    strip();
    // The walk over the neighbour table and the search over every triangle
    // (a segment that leaves the mesh) give the same order.
    ASSERT_GE(model.getElevTE(5, 2, 1), 0); // builds the neighbour table
    struct Row {
        const char* name;
        double p1[2], p2[2];
        std::vector<int> (*want)(int, int, int);
    };
    const Row rows[] = {
        {"inside one triangle",
         {2, 1},
         {4, 2},
         [](int l, int, int) { return std::vector<int>{l}; }},
        {"left to right",
         {1, 1},
         {19, 1},
         [](int l, int m, int r) {
             return std::vector<int>{l, m, r};
         }},
        {"right to left",
         {19, 1},
         {1, 1},
         [](int l, int m, int r) {
             return std::vector<int>{r, m, l};
         }},
        {"across the mesh border",
         {-5, 1},
         {25, 1},
         [](int l, int m, int r) {
             return std::vector<int>{l, m, r};
         }},
        {"wholly outside", {-5, -5}, {25, -5}, [](int, int, int) { return std::vector<int>{}; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<int> out = {99}; // appended to, not cleared
        const std::vector<int> want = row.want(left, middle, right);
        EXPECT_EQ(model.getTriangles(row.p1, row.p2, out), static_cast<int>(want.size()));
        std::vector<int> expected = {99};
        expected.insert(expected.end(), want.begin(), want.end());
        EXPECT_EQ(out, expected);
    }
}

TEST(FaceColourTest, RampIsKeptWithinTheColourNumbers)
{
    struct Row {
        const char* name;
        double zmean, zmin, zmax;
        int first, count, colour;
    };
    const Row rows[] = {
        {"top of 0..100", 100, 0, 100, 90, 8, 90},
        {"middle", 50, 0, 100, 90, 8, 94},
        {"bottom", 0, 0, 100, 90, 8, 98},
        {"truncated toward zero", 99.9, 0, 100, 90, 8, 90},
        {"above a narrow range", 300, 0, 100, 1, 8, 1},
        {"far above a narrow range", 1e12, 0, 1, 90, 8, 1},
        {"far below a narrow range", -1e12, 0, 1, 90, 8, 255},
        {"large first colour", 0, 0, 100, 250, 50, 255},
        {"flat model", 7, 7, 7, 90, 8, 90},
    };
    for (const Row& r : rows)
        EXPECT_EQ(dtm::faceColour(r.zmean, r.zmin, r.zmax, r.first, r.count), r.colour) << r.name;
}

TEST(EdgeViewTest, EdgesAreTestedSideBySide)
{
    struct Row {
        const char* name;
        double x1, y1, x2, y2;
        bool shown;
    };
    // The window [0, 10] x [0, 10].
    const Row rows[] = {
        {"inside", 2, 2, 8, 8, true},
        {"wholly left", -5, 2, -1, 8, false},
        {"wholly above", 2, 11, 8, 15, false},
        {"crossing the left side", -5, 5, 5, 5, true},
        {"vertical, left of the window", -1, -5, -1, 15, false},
        {"diagonal past the corner", -5, 6, 4, 15, true},
    };
    for (const Row& r : rows)
        EXPECT_EQ(dtm::edgeMayShow(r.x1, r.y1, r.x2, r.y2, 0, 0, 10, 10), r.shown) << r.name;
}

TEST_F(TriangleEditTest, TemporaryVectorsShowOnlyUsedEdgesAndInViewModeOnlyThoseInView)
{
    strip();
    model.drawTriangles(51);
    EXPECT_EQ(app->temporaryGraphics().size(), 7u);
    zcedRedraw(nullptr, 0);
    const double at[2] = {3, 2};
    ASSERT_EQ(model.deleteTriangle(at), 1);
    model.drawTriangles(51);
    EXPECT_EQ(app->temporaryGraphics().size(), 5u) << "A-B and A-D belong to no live triangle";
    zcedRedraw(nullptr, 0);

    // In view mode only the edges of the view are drawn, in colour 2.
    model.drawMode = 1;
    const ads_point centre = {18, 2, 0};
    ASSERT_EQ(zcedCommand(RTSTR, L"_ZOOM", RTSTR, L"_C", RTPOINT, centre, RTSTR, L"2", RTNONE),
              RTNORM);
    model.drawTriangles(51);
    const std::vector<host::TempVector> shown = app->temporaryGraphics();
    ASSERT_FALSE(shown.empty());
    EXPECT_LT(shown.size(), 5u);
    for (const host::TempVector& t : shown)
        EXPECT_EQ(t.color, 2);
}

TEST_F(TriangleEditTest, FacesGoBehindWhatWasDrawnBeforeThem)
{
    // A segment along the side (0, 0)-(10, 0) of a triangle, drawn before
    // the faces: a pick on it takes it, not the face whose edge lies there.
    strip();
    const std::wstring segment = add(new ZcDbLine(ZcGePoint3d(0, 0, 10), ZcGePoint3d(10, 0, 12.5)));
    model.setContRange(0, 100, 1);
    ASSERT_EQ(model.TriToFace(), 1);
    const auto pick = [&](const wchar_t* at) {
        const std::wstring h = picked(at);
        ZcDbObjectId id;
        const bool face =
            SiteUtil::handleStrToObjId(h.c_str(), id) == 0 && SiteUtil::IsEntity(id, L"3DFACE");
        return face ? std::wstring(L"face") : h;
    };
    EXPECT_EQ(pick(L"5,0"), segment);
    EXPECT_EQ(pick(L"7.5,4"), L"face") << "an edge no line covers";
}

TEST_F(TriangleEditTest, FacesAndLinesAreReplacedNotAddedAndErased)
{
    strip();
    const double at[2] = {3, 2};
    ASSERT_EQ(model.deleteTriangle(at), 1);
    model.setContRange(0, 100, 1);
    ASSERT_EQ(model.TriToFace(), 1);
    ASSERT_EQ(model.TriToFace(), 1);
    EXPECT_EQ(countOf(L"3DFACE", srcDtmTin), 2) << "one set, without the deleted triangle";
    ASSERT_EQ(model.TriToLine(), 1);
    ASSERT_EQ(model.TriToLine(), 1);
    EXPECT_EQ(countOf(L"LINE", srcDtmTin), 5) << "every edge of a live triangle once";
    model.deleteTriLines();
    EXPECT_EQ(countOf(L"LINE", srcDtmTin), 0);
    EXPECT_EQ(countOf(L"3DFACE", srcDtmTin), 2);
    model.deleteFaces();
    EXPECT_EQ(countOf(L"3DFACE", srcDtmTin), 0);
    EXPECT_FALSE(model.facesDrawn);
    EXPECT_FALSE(model.linesDrawn);

    CDtm none;
    EXPECT_EQ(none.TriToFace(), 0);
    EXPECT_EQ(none.TriToLine(), 0);
    EXPECT_FALSE(said(L"삼각망이 없습니다."));
    // Triangles without the edges' use counts: said, and nothing drawn.
    signed char* use = model.edgeUse;
    model.edgeUse = nullptr;
    EXPECT_EQ(model.TriToLine(), 0);
    model.edgeUse = use;
    EXPECT_TRUE(said(L"\n삼각망이 없습니다."));
    EXPECT_EQ(countOf(L"LINE", srcDtmTin), 0);
}

TEST_F(TriangleEditTest, AnalysisFacesAreErasedInsideABoundaryOnly)
{
    // Three analysis faces: centroids (1, 1) inside, (10, 1) on the right
    // side of the boundary, (20, 1) outside; and one model face.
    for (double x : {0.0, 9.0, 19.0}) {
        const ZcGePoint3d c[3] = {{x, 0, 0}, {x + 3, 0, 0}, {x, 3, 0}};
        ASSERT_EQ(SiteUtil::createFace(3, c, 1, L"BAND", srcDtmAnalysis), 0);
    }
    const ZcGePoint3d c[3] = {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}};
    ASSERT_EQ(SiteUtil::createFace(3, c, 1, L"TRIFACE", srcDtmTin), 0);
    ZcDbCurve* boundary = square(-1, -1, 10, 9);
    model.deleteDtmFaces(boundary);
    boundary->close();
    EXPECT_EQ(countOf(L"3DFACE", srcDtmAnalysis), 2);
    model.deleteDtmFaces(nullptr);
    EXPECT_EQ(countOf(L"3DFACE", srcDtmAnalysis), 0);
    EXPECT_EQ(countOf(L"3DFACE", srcDtmTin), 1);
}

TEST_F(TriangleEditTest, PaneReadsOnlyLivePositionsAndHonoursDeletedTriangles)
{
    ZcApStatusBar* bar = zcedGetApplicationStatusBar();
    ZcPane* coords = bar->GetDefaultPane(ZCSBPANE_APP_CURSORCOORD);
    ASSERT_NE(coords, nullptr);
    auto published = std::make_unique<CDtm>();
    SetQVDtm(published.get());
    const int panes = bar->GetPaneCount();
    MSG move{};
    move.message = WM_MOUSEMOVE;
    coords->SetText(L"10.000,0.000,0.000");
    CDtm::MessageHooker(&move);
    EXPECT_EQ(bar->GetPaneCount(), panes) << "no pane before a triangulation";

    published->setPointList(std::vector<DtmPoint>(
        {pt(0, 0, 10), pt(10, 0, 11), pt(20, 0, 14), pt(5, 8, 20), pt(15, 8, 12.5)}));
    ASSERT_EQ(published->Tin(), 1);
    const double at[2] = {3, 2};
    ASSERT_EQ(published->deleteTriangle(at), 1);
    struct Row {
        const char* name;
        const wchar_t* coords;
        bool showDeleted;
        const wchar_t* pane;
    };
    const Row rows[] = {
        {"on a point", L"15.000,8.000,0.000", false, L"Elev 12.500"},
        {"outside", L"50.000, 50.000, 0.000", false, L"Elev -----"},
        {"deleted, hidden", L"3.000, 2.000, 0.000", false, L"Elev -----"},
        {"deleted, shown", L"3.000, 2.000, 0.000", true, L"Elev 12.675"},
        {"distance and angle", L"10.000<0, 0.000", true, L"Elev -----"},
    };
    for (const Row& r : rows) {
        CDtm::SetDisplayElevInDelTri(r.showDeleted);
        coords->SetText(r.coords);
        CDtm::MessageHooker(&move);
        ASSERT_NE(CDtmTestAccess::elevPane(), nullptr);
        EXPECT_EQ(std::wstring(CDtmTestAccess::elevPane()->GetText()), r.pane) << r.name;
    }
    double x = 0, y = 0;
    EXPECT_EQ(CDtm::GetCursorPos(x, y), RTERROR);

    // COORDS 0: the pane does not follow the cursor, so neither do we.
    resbuf off{};
    off.restype = RTSHORT;
    off.resval.rint = 0;
    ASSERT_EQ(zcedSetVar(L"COORDS", &off), RTNORM);
    coords->SetText(L"10.000,0.000,0.000");
    CDtm::MessageHooker(&move);
    EXPECT_EQ(std::wstring(CDtmTestAccess::elevPane()->GetText()), L"Elev -----");
    EXPECT_EQ(CDtm::GetCursorPos(x, y), RTERROR);
    off.resval.rint = 1;
    ASSERT_EQ(zcedSetVar(L"COORDS", &off), RTNORM);
    CDtm::SetDisplayElevInDelTri(true);

    EXPECT_EQ(bar->GetPaneCount(), panes + 1);
    published.reset();
    EXPECT_EQ(bar->GetPaneCount(), panes) << "the pane left the status bar with the model";
    EXPECT_EQ(CDtm::MsgHookRegistered, 0);
    EXPECT_FALSE(zcedRemoveFilterWinMsg(&CDtm::MessageHooker)) << "no filter left";
    SetQVDtm(nullptr);
}
