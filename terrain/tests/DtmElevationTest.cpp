// DtmElevationTest.cpp - elevation queries by type, the triangle under a
// point, elevation marks, deleted triangles and the status-bar pane.
#include "TerrainTestSupport.h"
#include "ZcStatusBar.h"

using terraintest::TerrainTest;

namespace {

// With flags at 0 the point takes part in a build. The mean-elevation test passes 260 instead, and
// Tin() then leaves that point out.
DtmPoint pt(double x, double y, double z, int flags = 0)
{
    DtmPoint p;
    const double xyz[3] = {x, y, z};
    p.set(xyz, -1, flags);
    return p;
}

} // namespace

// GoogleTest makes a new fixture for each test, so the model starts empty and a test that needs
// the surface calls twoPlanes() first.
class ElevationTest : public TerrainTest {
protected:
    // Two triangles on different planes sharing the edge (10,0)-(0,10):
    // (0,0,10) (10,0,20) (0,10,30) and the far corner (10,10,0).
    void twoPlanes()
    {
        // The near triangle lies on z = 10 + x + 2y and the far one on z = 50 - 3x - 2y. The
        // corners form a square, so either diagonal could split it, and the expected values rest
        // on (10,0)-(0,10). Split the other way, (2, 3) would give 10 instead of 18.
        model.setPointList(
            std::vector<DtmPoint>{pt(0, 0, 10), pt(10, 0, 20), pt(0, 10, 30), pt(10, 10, 0)});
        ASSERT_EQ(model.Tin(), 1);
        ASSERT_EQ(model.getNOfTri(), 2);
    }
    CDtm model;
};

TEST_F(ElevationTest, ElevationsOfTheTwoTrianglesMeetOnTheirEdge)
{
    twoPlanes();
    EXPECT_DOUBLE_EQ(model.getElevTE(0, 0, 0), 10);
    EXPECT_DOUBLE_EQ(model.getElevTE(10, 10, 0), 0);
    EXPECT_DOUBLE_EQ(model.getElevTE(2, 3, 0), 10 + 2 * 1.0 + 3 * 2.0);
    // On the shared edge both planes give the value along the edge.
    EXPECT_DOUBLE_EQ(model.getElevTE(4, 6, 0), 0.6 * 30 + 0.4 * 20);
    EXPECT_DOUBLE_EQ(model.getElev(4, 6, nullptr, 0), 0.6 * 30 + 0.4 * 20);
    const int t = model.searchTri(2, 3);
    ASSERT_GE(t, 0);
    EXPECT_NE(model.searchTri(8, 9), t);
}

TEST_F(ElevationTest, TypesDecideHullDeletedTrianglesAndOutsidePoints)
{
    twoPlanes();
    const double inside[2] = {2, 3};
    ASSERT_EQ(model.deleteTriangle(inside), 1);
    const double lowerTri = 10 + 2 * 1.0 + 3 * 2.0;
    struct Row {
        int type;
        bool displayDeleted;
        double deleted; // at (2, 3), inside the deleted triangle
        double outside; // at (11, 5), beyond the hull
    };
    // Inside the deleted triangle, types 0 and 1 still give its plane (18) and types 2 and 3 give
    // no value, while type 4 follows the display setting. Beyond the hull, types 1 and 3 are
    // compared with what the model returned before the loop changed the setting; the check against
    // 7 below gives type 1 a figure worked out by hand.
    const Row rows[] = {
        {0, true, lowerTri, kNoValue}, {1, true, lowerTri, model.getElevTE(11, 5, 1)},
        {2, true, kNoValue, kNoValue}, {3, true, kNoValue, model.getElevTE(11, 5, 3)},
        {4, true, lowerTri, kNoValue}, {4, false, kNoValue, kNoValue},
    };
    for (const Row& r : rows) {
        CDtm::SetDisplayElevInDelTri(r.displayDeleted);
        EXPECT_EQ(model.getElevTE(2, 3, r.type), r.deleted) << r.type;
        EXPECT_EQ(model.getElevTE(11, 5, r.type), r.outside) << r.type;
    }
    // The setting is made through the class rather than this model, so the last row's false would
    // otherwise carry over into the queries that follow.
    CDtm::SetDisplayElevInDelTri(true);
    // Just outside, type 1 takes the plane of the triangle at the boundary.
    // The far triangle (10,0,20) (10,10,0) (0,10,30): z = 50 - 3x - 2y... at
    // (11, 5) its plane gives 50 - 33 - 10 = 7.
    EXPECT_NEAR(model.getElevTE(11, 5, 1), 7, 1e-9);
    EXPECT_EQ(model.getElevTE(11, 5, 0), kNoValue);
    // The caller's flags switch the deletion rule on for getElev.
    EXPECT_EQ(model.getElev(2, 3, model.triDeleted, 0), kNoValue);
    // Without the flags the same query ignores the deletion and gives 18 again.
    EXPECT_EQ(model.getElev(2, 3, nullptr, 0), lowerTri);
    EXPECT_EQ(model.deleteTriangle(inside), 0); // already deleted
    const double outside[2] = {50, 50};
    EXPECT_EQ(model.deleteTriangle(outside), 0);
}

TEST_F(ElevationTest, DeletingATriangleLowersTheUseOfItsEdges)
{
    twoPlanes();
    // The edge used twice is the diagonal between the two triangles; the outer edges are used
    // once.
    int shared = -1;
    for (int e = 0; e < model.nEdges; ++e)
        if (model.edgeUse[e] == 2)
            shared = e;
    ASSERT_GE(shared, 0);
    // (8, 9) lies in the far triangle. Deleting it takes one use from each of its three edges: the
    // diagonal falls from 2 to 1 and its two outer edges from 1 to 0, hence the two unused edges
    // counted below.
    const double at[2] = {8, 9};
    ASSERT_EQ(model.deleteTriangle(at), 1);
    EXPECT_EQ(model.edgeUse[shared], 1);
    int unused = 0;
    for (int e = 0; e < model.nEdges; ++e)
        unused += model.edgeUse[e] == 0;
    EXPECT_EQ(unused, 2);
}

TEST_F(ElevationTest, AddedPointsWithoutElevationTakeTheMeanOfTheOthers)
{
    model.setPointList(std::vector<DtmPoint>{pt(0, 0, 10), pt(10, 0, 20), pt(0, 10, 0, 260)});
    ASSERT_EQ(model.Tin(), 0); // the added point takes no part in a build
    // Clearing the flags lets the point into the triangulation, and setting them back afterwards
    // makes the queries treat it as added. Its own elevation of 0 is then replaced by (10 + 20) /
    // 2 = 15, which makes the triangle level. Using the 0 would give 10 at (2, 2).
    model.points[2].flags = 0;
    ASSERT_EQ(model.Tin(), 1);
    model.points[2].flags = 260;
    EXPECT_DOUBLE_EQ(model.getElevTE(2, 2, 0), 15);
    EXPECT_DOUBLE_EQ(model.getElev(1, 7, nullptr, 1), 15);
}

TEST_F(ElevationTest, NoTrianglesNoElevation)
{
    model.setPointList(std::vector<DtmPoint>{pt(0, 0, 10), pt(10, 0, 20)});
    EXPECT_EQ(model.Tin(), 0);
    for (int type : {0, 1, 2, 3, 4})
        EXPECT_EQ(model.getElevTE(5, 0, type), kNoValue);
    EXPECT_EQ(model.getElev(5, 0, nullptr, 1), kNoValue);
    EXPECT_EQ(model.searchTri(5, 0), -1);
}

TEST_F(ElevationTest, SearchRejectsPointsOutsideTheHullBeforeAnyQuery)
{
    twoPlanes();
    // The order of these checks matters: the build leaves the hull unset, the first search creates
    // it, and the neighbour table appears only with the elevation query further down.
    EXPECT_EQ(model.hull, nullptr);
    EXPECT_EQ(model.searchTri(-1, 5), -1);
    EXPECT_NE(model.hull, nullptr);
    EXPECT_EQ(model.neighbours, nullptr); // the search does not build the table
    // (5, 5) lies on the diagonal, so either triangle is a correct answer and just a hit is
    // required.
    EXPECT_GE(model.searchTri(5, 5), 0);
    // (5, 1) lies in the triangle on the plane z = 10 + x + 2y.
    EXPECT_DOUBLE_EQ(model.getElevTE(5, 1, 0), 10 + 5 * 1.0 + 1 * 2.0);
    ASSERT_NE(model.neighbours, nullptr);
    // Each triangle's neighbour across the shared edge is the other one.
    int across = 0;
    // Each of the two triangles has three entries, negative where no triangle lies across that
    // edge. One shared edge therefore gives two non-negative entries.
    for (int k = 0; k < 6; ++k)
        across += model.neighbours[k] >= 0;
    EXPECT_EQ(across, 2);
}

TEST_F(ElevationTest, ElevationMarks)
{
    twoPlanes();
    double out[3] = {50, 50, 7};
    // A mark off the surface fails before anything is drawn and leaves the caller's elevation at
    // 7.
    EXPECT_EQ(model.eleMark(out, L"MARK", 1.0, 2, 0.0), RTERROR);
    EXPECT_EQ(out[2], 7);
    ads_name last;
    EXPECT_NE(zcdbEntLast(last), RTNORM); // nothing drawn
    struct Row {
        bool threeD;
        double z;
    };
    // The plane gives 10 + 2 + 4 = 16 at (2, 2). The text reads 16.00 in both rows; cont3D decides
    // whether the returned z is that elevation or 0. The incoming 99 is overwritten either way.
    for (const Row& r : {Row{true, 16}, Row{false, 0}}) {
        model.cont3D = r.threeD;
        double at[3] = {2, 2, 99};
        ASSERT_EQ(model.eleMark(at, L"MARK", 1.0, 2, 0.0), 0);
        EXPECT_DOUBLE_EQ(at[2], r.z);
        ASSERT_EQ(zcdbEntLast(last), RTNORM);
        ZcDbObjectId id;
        ASSERT_EQ(zcdbGetObjectId(id, last), Zcad::eOk);
        ZcDbText* text = nullptr;
        ASSERT_EQ(zcdbOpenObject(text, id, ZcDb::kForRead), Zcad::eOk);
        EXPECT_EQ(std::wstring(text->textStringConst()), L"16.00");
        text->close();
        EXPECT_EQ(SiteUtil::getEntSource(id), 202);
    }
}

TEST_F(ElevationTest, StatusBarPaneShowsTheElevationUnderTheCursor)
{
    ZcApStatusBar* bar = zcedGetApplicationStatusBar();
    ASSERT_NE(bar, nullptr);
    ZcPane* coords = bar->GetDefaultPane(ZCSBPANE_APP_CURSORCOORD);
    ASSERT_NE(coords, nullptr);
    MSG move{};
    move.message = WM_MOUSEMOVE;
    SetQVDtm(&model);
    // The hook takes the cursor position from the text of the coordinate pane, so the test moves
    // the cursor by setting that text and then passing a mouse-move message.
    coords->SetText(L"0.000, 10.000, 0.000");
    CDtm::MessageHooker(&move);
    EXPECT_EQ(CDtmTestAccess::elevPane(), nullptr); // no triangles yet: no pane

    twoPlanes();
    CDtm::MessageHooker(&move);
    ZcPane* pane = CDtmTestAccess::elevPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(bar->GetIndex(pane), 4);
    EXPECT_EQ(std::wstring(pane->GetText()), L"Elev 30.000");
    coords->SetText(L"50.000, 50.000, 0.000");
    CDtm::MessageHooker(&move);
    EXPECT_EQ(std::wstring(pane->GetText()), L"Elev -----");
    // A click switches the display off, and later moves leave the pane alone. The second click
    // shows dashes even though the cursor is back over the surface, because the elevation is not
    // looked up by the click itself.
    pane->OnLButtonDown(0, POINT{});
    EXPECT_EQ(std::wstring(pane->GetText()), L"-- OFF --");
    coords->SetText(L"0.000, 10.000, 0.000");
    CDtm::MessageHooker(&move);
    EXPECT_EQ(std::wstring(pane->GetText()), L"-- OFF --");
    pane->OnLButtonDown(0, POINT{});
    EXPECT_EQ(std::wstring(pane->GetText()), L"Elev -----");

    double x = 0, y = 0;
    EXPECT_EQ(CDtm::GetCursorPos(x, y), 0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 10);
    // Polar coordinates cannot be read as x and y, so the call reports an error.
    coords->SetText(L"12.5<45, 0");
    EXPECT_EQ(CDtm::GetCursorPos(x, y), RTERROR);
}

TEST_F(ElevationTest, OnlyThePublishedModelTakesItsPaneAndFilterAway)
{
    auto published = std::make_unique<CDtm>();
    published->setPointList(std::vector<DtmPoint>{pt(0, 0, 10), pt(10, 0, 20), pt(0, 10, 30)});
    ASSERT_EQ(published->Tin(), 1);
    SetQVDtm(published.get());
    ZcPane* coords = zcedGetApplicationStatusBar()->GetDefaultPane(ZCSBPANE_APP_CURSORCOORD);
    ASSERT_NE(coords, nullptr);
    coords->SetText(L"1.000, 1.000, 0.000");
    MSG move{};
    move.message = WM_MOUSEMOVE;
    CDtm::MessageHooker(&move);
    ASSERT_NE(CDtmTestAccess::elevPane(), nullptr);

    {
        // An unpublished model built from the same points goes out of scope here, and its
        // destruction must leave the pane and the message filter of the published one in place.
        CDtm temporary(published->points);
        ASSERT_EQ(temporary.Tin(), 1);
    }
    EXPECT_NE(CDtmTestAccess::elevPane(), nullptr);
    EXPECT_EQ(CDtm::MsgHookRegistered, 1);

    // The model is destroyed while still published, which is the case that removes the pane and
    // unregisters the filter.
    published.reset();
    EXPECT_EQ(CDtmTestAccess::elevPane(), nullptr);
    EXPECT_EQ(CDtm::MsgHookRegistered, 0);
    SetQVDtm(nullptr); // the pointer is the plug-in's to clear
}
