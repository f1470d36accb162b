// EditorViewTest.cpp - the virtual viewport and its zooms, exact view save
// and restore, window-message filters, temporary graphics, the status bar,
// and the system-variable table.
#include <cstring>

#include "AppTestSupport.h"
#include "ZcStatusBar.h"

namespace {

using EditorViewTest = HostAppTest;

// Reads the real member of the result without looking at its type, so it must be given a variable
// that holds a real. EXPECT is used because ASSERT cannot stand in a function that returns a
// value.
double realVar(const wchar_t* name)
{
    resbuf rb;
    EXPECT_EQ(zcedGetVar(name, &rb), RTNORM) << host::wideToUtf8(name);
    return rb.resval.rreal;
}

// Works as realVar does, for point variables; all three coordinates are copied out.
ZcGePoint3d pointVar(const wchar_t* name)
{
    resbuf rb;
    EXPECT_EQ(zcedGetVar(name, &rb), RTNORM) << host::wideToUtf8(name);
    return ZcGePoint3d(rb.resval.rpoint[0], rb.resval.rpoint[1], rb.resval.rpoint[2]);
}

TEST_F(EditorViewTest, SavedViewComesBackExactly)
{
    // These decimals have no exact binary form, so a view rebuilt through rounding or text would
    // differ in its last bits.
    run(L"ZOOM", {L"C", L"12345.678901,-9876.54321", L"0.123456789"});
    ZcDbViewTableRecord saved;
    ASSERT_EQ(zcedGetCurrentView(saved), Zcad::eOk);
    double size = realVar(L"VIEWSIZE");
    ZcGePoint3d center = pointVar(L"VIEWCTR");

    // Moves the view well away first, so that the restore has something to undo. This window is
    // 4000 wide and 6000 high, far from the saved height of about 0.12.
    run(L"ZOOM", {L"W", L"-1000,-1000", L"3000,5000"});
    ASSERT_NE(realVar(L"VIEWSIZE"), size);
    ASSERT_EQ(zcedSetCurrentView(&saved, nullptr), Zcad::eOk);
    // Bit for bit, not merely close.
    double now = realVar(L"VIEWSIZE");
    ZcGePoint3d c = pointVar(L"VIEWCTR");
    // Comparing the bytes lets no tolerance in: a difference in the last bit of the height or the
    // centre fails.
    EXPECT_EQ(std::memcmp(&now, &size, sizeof now), 0);
    EXPECT_EQ(std::memcmp(&c.x, &center.x, sizeof c.x), 0);
    EXPECT_EQ(std::memcmp(&c.y, &center.y, sizeof c.y), 0);

    ZcDbViewTableRecord bad;
    // A view of no height has no scale, so it must be refused rather than made current.
    bad.setHeight(0);
    EXPECT_EQ(zcedSetCurrentView(&bad, nullptr), Zcad::eInvalidInput);
}

// The cases run in order on one view, and the later ones build on the earlier. The magnification
// 2x halves the height 7 to 3.5, the scale 0.5x doubles 3.5 to 7 about the same centre, and
// previous goes back to 3.5. Moving or removing a case changes what the following ones expect.
TEST_F(EditorViewTest, Zooms)
{
    add(new ZcDbLine(ZcGePoint3d(0, 0, 0), ZcGePoint3d(160, 50, 0)));
    struct Case {
        const char* name;
        std::vector<std::wstring> answers;
        // The size is the height of the view in drawing units; the centre is given by cx and cy.
        double size, cx, cy;
    };
    // The screen is 1600 x 1000 pixels: a box 160 wide needs a height of 100.
    const Case cases[] = {
        {"extents", {L"E"}, 100, 80, 25},
        {"window", {L"W", L"0,0", L"10,20"}, 20, 5, 10},
        {"window from a typed corner", {L"0,0", L"32,10"}, 20, 16, 5},
        {"centre with a height", {L"C", L"1,2", L"7"}, 7, 1, 2},
        {"centre with a magnification", {L"C", L"1,2", L"2x"}, 3.5, 1, 2},
        {"scale", {L"0.5x"}, 7, 1, 2},
        {"previous", {L"P"}, 3.5, 1, 2},
    };
    // The screen is 1.6 times as wide as high, so a window's height is the larger of its own
    // height and its width over 1.6. The window 10 by 20 gives 20, since 10 / 1.6 is 6.25; the one
    // 32 by 10 gives 32 / 1.6 = 20.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(L"ZOOM", c.answers), RTNORM);
        EXPECT_DOUBLE_EQ(realVar(L"VIEWSIZE"), c.size);
        ZcGePoint3d ctr = pointVar(L"VIEWCTR");
        EXPECT_DOUBLE_EQ(ctr.x, c.cx);
        EXPECT_DOUBLE_EQ(ctr.y, c.cy);
    }
}

TEST_F(EditorViewTest, UserCoordinateSystemTransformsPointsAndDisplacements)
{
    // The user system turned a quarter to the left about (100, 50).
    ASSERT_EQ(db()->setUcs(ZcGePoint3d(100, 50, 0), ZcGeVector3d(0, 1, 0), ZcGeVector3d(-1, 0, 0)),
              Zcad::eOk);
    // Puts the view's centre on the world origin, which the checks of VIEWCTR and TARGET at the
    // end of the test rely on.
    run(L"ZOOM", {L"C", L"0,0", L"10"});
    resbuf world, user, display;
    // A coordinate system is named by a short integer in a result buffer: 0 for world, 1 for user
    // and 2 for display.
    world.restype = user.restype = display.restype = RTSHORT;
    world.resval.rint = 0;
    user.resval.rint = 1;
    display.resval.rint = 2;
    struct Case {
        const char* name;
        const resbuf* from;
        const resbuf* to;
        // 0 treats the input as a point, which is turned and shifted; 1 treats it as a
        // displacement, which is turned but not shifted.
        int disp;
        ZcGePoint3d in, out;
    };
    // With this system a user point (x, y) is the world point (100 - y, 50 + x), so (1, 2) becomes
    // (98, 51). Without the origin the same numbers give (-2, 1). The z value passes through
    // unchanged.
    const Case cases[] = {
        {"user point to world", &user, &world, 0, {1, 2, 3}, {98, 51, 3}},
        {"world point to user", &world, &user, 0, {98, 51, 3}, {1, 2, 3}},
        {"user displacement to world: turned, not moved", &user, &world, 1, {1, 2, 3}, {-2, 1, 3}},
        {"world displacement to user", &world, &user, 1, {-2, 1, 3}, {1, 2, 3}},
        {"user point to display: world axes from the target",
         &user,
         &display,
         0,
         {1, 2, 0},
         {98, 51, 0}},
        {"display point to user", &display, &user, 0, {98, 51, 0}, {1, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ads_point in = {c.in.x, c.in.y, c.in.z};
        ads_point out = {0, 0, 0};
        ASSERT_EQ(zcedTrans(in, c.from, c.to, c.disp, out), RTNORM);
        EXPECT_NEAR(out[0], c.out.x, 1e-12);
        EXPECT_NEAR(out[1], c.out.y, 1e-12);
        EXPECT_NEAR(out[2], c.out.z, 1e-12);
    }
    // The view variables are user coordinates: the world origin, where the
    // view is centred, is (-50, 100) of the user system; the view looks down
    // its z axis.
    ZcGePoint3d centre = pointVar(L"VIEWCTR");
    // Going back, user x is world y - 50 and user y is 100 - world x, so the world origin gives
    // -50 and 100.
    EXPECT_NEAR(centre.x, -50, 1e-12);
    EXPECT_NEAR(centre.y, 100, 1e-12);
    ZcGePoint3d target = pointVar(L"TARGET");
    EXPECT_NEAR(target.x, -50, 1e-12);
    EXPECT_NEAR(target.y, 100, 1e-12);
    ZcGePoint3d dir = pointVar(L"VIEWDIR");
    EXPECT_NEAR(dir.z, 1, 1e-12);
}

// The filter is a plain function with no place for a context pointer, so what it sees is kept in a
// global that the test must clear before use.
std::vector<MSG> gSeen;
// Stores a copy of the message, so the checks do not depend on the pointer after the call. FALSE
// is the answer for a message that was not consumed.
BOOL recordMessages(MSG* msg)
{
    gSeen.push_back(*msg);
    return FALSE;
}

TEST_F(EditorViewTest, FiltersSeeCursorMovesAndRepaints)
{
    gSeen.clear();
    ASSERT_TRUE(zcedRegisterFilterWinMsg(recordMessages));
    // The "~move" line is a scripted cursor move and does not answer the prompt; the point comes
    // from "1,1".
    ui.addAnswers({L"~move 12.5,3", L"1,1"});
    ads_point p;
    ASSERT_EQ(zcedGetPoint(nullptr, L"\nP: ", p), RTNORM);
    run(L"ZOOM", {L"E"});
    // Two messages in all: the scripted move gave one and the zoom gave one repaint.
    ASSERT_EQ(gSeen.size(), 2u);
    EXPECT_EQ(gSeen[0].message, UINT(WM_MOUSEMOVE));
    EXPECT_EQ(gSeen[0].hwnd, zdsw_zcadDocWnd());
    EXPECT_EQ(gSeen[1].message, UINT(WM_PAINT));
    // The host's coordinate pane, at index 3, shows the cursor.
    CString text;
    ASSERT_TRUE(zcedGetApplicationStatusBar()->GetPane(3)->GetText(text));
    EXPECT_EQ(text, L"12.5000, 3.0000, 0.0000");
    EXPECT_TRUE(zcedRemoveFilterWinMsg(recordMessages));
    // The first removal succeeded, so the filter is no longer known and a second removal reports
    // failure.
    EXPECT_FALSE(zcedRemoveFilterWinMsg(recordMessages));
    run(L"REDRAW");
    // The count stands still over the REDRAW, which shows that the removed filter is no longer
    // called.
    EXPECT_EQ(gSeen.size(), 2u);
}

class ClickPane : public ZcPane {
public:
    // The count is raised before it is tested, so the first click, an odd one, shows OFF and the
    // second shows the elevation text.
    void OnLButtonDown(UINT, POINT) override
    {
        SetText(++clicks % 2 ? L"-- OFF --" : L"Elev -----");
    }
    void SetCommandId(int v) override { id = v; }
    int GetCommandId() const override { return id; }
    void SetSortOrder(int v) override { order = v; }
    int GetSortOrder() const override { return order; }
    int clicks = 0, id = 0, order = 0;
};

TEST_F(EditorViewTest, StatusBarPanes)
{
    ZcApStatusBar* bar = zcedGetApplicationStatusBar();
    ASSERT_NE(bar->GetDefaultPane(ZCSBPANE_APP_CURSORCOORD), nullptr);
    auto* pane = new ClickPane;
    // The bar starts with four panes, at indexes 0 to 3, so 4 puts the new one at the end, where
    // "~click 4" finds it.
    ASSERT_TRUE(bar->Insert(4, pane, TRUE));
    EXPECT_FALSE(bar->Insert(4, pane, TRUE)) << "already in the bar";
    ui.addAnswers({L"~click 4", L"0,0"});
    ads_point p;
    zcedGetPoint(nullptr, L"\nP: ", p);
    EXPECT_EQ(pane->GetText(), L"-- OFF --");
    EXPECT_TRUE(said(L"[Pane 4] -- OFF --"));
    // The test made the pane with new and frees it here. Its text has to be read before this
    // point.
    delete pane; // leaves the bar with it
    EXPECT_EQ(bar->GetPaneCount(), 4);
}

TEST_F(EditorViewTest, TemporaryGraphicsUntilRedraw)
{
    ads_point a{0, 0, 0}, b{1, 1, 0};
    EXPECT_EQ(zcedGrDraw(a, b, 51, 0), RTNORM);
    // The list sets a colour and then gives the two ends of a vector. A negative colour means
    // highlighted: -3 is read back as colour 3 with the highlight set. Both point type codes are
    // used, and the 0 closes the list.
    resbuf* vecs = zcutBuildList(RTSHORT, 2, RTPOINT, a, RTPOINT, b, RTSHORT, -3, RT3DPOINT, b,
                                 RT3DPOINT, a, 0);
    EXPECT_EQ(zcedGrVecs(vecs, nullptr), RTNORM);
    zcutRelRb(vecs);
    std::vector<host::TempVector> g = app->temporaryGraphics();
    // One vector came from zcedGrDraw and two from the list, in the order they were drawn. The
    // list is already released, so these must be the host's own copies.
    ASSERT_EQ(g.size(), 3u);
    EXPECT_EQ(g[0].color, 51);
    EXPECT_EQ(g[1].color, 2);
    EXPECT_EQ(g[2].color, 3);
    EXPECT_TRUE(g[2].highlight);
    run(L"REDRAW");
    EXPECT_TRUE(app->temporaryGraphics().empty());
}

// A triangulation draws millions of vectors: the list spans many blocks and
// keeps their order, and after a redraw starts again from nothing.
TEST_F(EditorViewTest, ManyTemporaryVectorsKeepTheirOrder)
{
    constexpr int kCount = 320000;
    for (int i = 0; i < kCount; ++i) {
        ads_point a{double(i), 0, 0}, b{double(i), 1, 0};
        // The index is written into the x coordinate and, modulo 256, into the colour, so a
        // misplaced vector shows itself: vector 300 has x 300 and colour 44.
        ASSERT_EQ(zcedGrDraw(a, b, i % 256, 0), RTNORM);
    }
    std::vector<host::TempVector> g = app->temporaryGraphics();
    ASSERT_EQ(g.size(), std::size_t(kCount));
    for (int i = 0; i < kCount; ++i)
        ASSERT_TRUE(g[i].from.x == i && g[i].to.y == 1 && g[i].color == i % 256) << "vector " << i;
    run(L"REDRAW");
    EXPECT_TRUE(app->temporaryGraphics().empty());
    ads_point a{5, 6, 7}, b{8, 9, 10};
    // The last argument asks for a highlighted vector; the loop above passed 0.
    ASSERT_EQ(zcedGrDraw(a, b, 1, 1), RTNORM);
    g = app->temporaryGraphics();
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].to, ZcGePoint3d(8, 9, 10));
    EXPECT_TRUE(g[0].highlight);
}

TEST_F(EditorViewTest, HighlightStaysUntilTakenOff)
{
    ads_name a, b;
    ASSERT_EQ(zcdbHandEnt(add(new ZcDbLine(ZcGePoint3d(0, 0, 0), ZcGePoint3d(1, 0, 0))).c_str(), a),
              RTNORM);
    ASSERT_EQ(zcdbHandEnt(add(new ZcDbLine(ZcGePoint3d(0, 1, 0), ZcGePoint3d(1, 1, 0))).c_str(), b),
              RTNORM);
    // The host reports highlights by object id while zcedRedraw takes entity names, so both names
    // are converted for the comparison.
    ZcDbObjectId first, second;
    ASSERT_EQ(zcdbGetObjectId(first, a), Zcad::eOk);
    ASSERT_EQ(zcdbGetObjectId(second, b), Zcad::eOk);
    // Mode 3 turns the highlight on and mode 4 takes it off.
    EXPECT_EQ(zcedRedraw(a, 3), RTNORM);
    EXPECT_EQ(zcedRedraw(b, 3), RTNORM);
    EXPECT_EQ(zcedRedraw(a, 3), RTNORM); // twice is once
    // The order is that of the first highlighting, so repeating the call for the first line
    // neither adds it again nor moves it to the end.
    EXPECT_EQ(app->highlightedEntities(), (std::vector<ZcDbObjectId>{first, second}));
    run(L"REDRAW"); // clears temporary vectors, not highlights
    EXPECT_EQ(app->highlightedEntities().size(), 2u);
    EXPECT_EQ(zcedRedraw(a, 4), RTNORM);
    // Mode 1 draws the entity again and must not bring back the highlight that mode 4 removed.
    EXPECT_EQ(zcedRedraw(a, 1), RTNORM);
    EXPECT_EQ(app->highlightedEntities(), std::vector<ZcDbObjectId>{second});
}

TEST_F(EditorViewTest, SystemVariables)
{
    struct Case {
        const wchar_t* name;
        int type;
    };
    // The result type is part of the contract, since callers pick the member of the union by it.
    // SCREENSIZE is a 2D point, while the other points are 3D.
    const Case types[] = {
        {L"CMDECHO", RTSHORT},   {L"OSMODE", RTSHORT},     {L"PICKBOX", RTSHORT},
        {L"VIEWSIZE", RTREAL},   {L"SCREENSIZE", RTPOINT}, {L"VIEWCTR", RT3DPOINT},
        {L"TEXTSIZE", RTREAL},   {L"TEXTSTYLE", RTSTR},    {L"CLAYER", RTSTR},
        {L"LUNITS", RTSHORT},    {L"LUPREC", RTSHORT},     {L"COORDS", RTSHORT},
        {L"INSUNITS", RTSHORT},  {L"UCSORG", RT3DPOINT},   {L"EXTMIN", RT3DPOINT},
        {L"EXTMAX", RT3DPOINT},  {L"VIEWDIR", RT3DPOINT},  {L"TARGET", RT3DPOINT},
        {L"LENSLENGTH", RTREAL}, {L"VIEWTWIST", RTREAL},   {L"TILEMODE", RTSHORT},
        {L"CVPORT", RTSHORT},    {L"FRONTZ", RTREAL},      {L"BACKZ", RTREAL}};
    for (const Case& c : types) {
        resbuf rb;
        ASSERT_EQ(zcedGetVar(c.name, &rb), RTNORM) << host::wideToUtf8(c.name);
        EXPECT_EQ(rb.restype, c.type) << host::wideToUtf8(c.name);
        // A string value is allocated for the caller, who must free it. The test on the type is
        // needed because the other types keep numbers in the same union.
        if (rb.restype == RTSTR)
            zcutDelString(rb.resval.rstring);
    }
    resbuf rb;
    // An unknown name gives RTERROR, for reading and for setting alike; a known variable that
    // refuses the value gives RTREJ.
    EXPECT_EQ(zcedGetVar(L"NOSUCHVAR", &rb), RTERROR);
    rb.restype = RTREAL;
    rb.resval.rreal = 5;
    EXPECT_EQ(zcedSetVar(L"VIEWSIZE", &rb), RTREJ) << "read only";
    EXPECT_EQ(zcedSetVar(L"NOSUCHVAR", &rb), RTERROR);
    EXPECT_EQ(zcedSetVar(L"TEXTSIZE", &rb), RTNORM);
    EXPECT_EQ(db()->textsize(), 5.0) << "kept in the drawing";
    rb.restype = RTSHORT;
    rb.resval.rint = 99;
    EXPECT_EQ(zcedSetVar(L"PICKBOX", &rb), RTREJ) << "out of range";
    // Drawing variables take any value their setter accepts.
    rb.resval.rint = 4;
    EXPECT_EQ(zcedSetVar(L"LUPREC", &rb), RTNORM);
    EXPECT_EQ(db()->luprec(), 4);
    rb.resval.rint = 9;
    EXPECT_EQ(zcedSetVar(L"LUPREC", &rb), RTREJ) << "out of range";
    rb.resval.rint = 6;
    EXPECT_EQ(zcedSetVar(L"INSUNITS", &rb), RTNORM);
    EXPECT_EQ(db()->insunits(), 6);
    rb.restype = RTSTR;
    // The cast is there because the member is a pointer to non-const characters, and a wide
    // literal is const.
    rb.resval.rstring = const_cast<wchar_t*>(L"NOSUCHLAYER");
    EXPECT_EQ(zcedSetVar(L"CLAYER", &rb), RTREJ);
    // The layer has to exist before CLAYER can name it. Both the variable and the layer are then
    // given in lower case, and the value reads back as the layer's own spelling, "TOPO".
    addLayer(L"TOPO");
    rb.resval.rstring = const_cast<wchar_t*>(L"topo");
    EXPECT_EQ(zcedSetVar(L"clayer", &rb), RTNORM);
    ASSERT_EQ(zcedGetVar(L"CLAYER", &rb), RTNORM);
    EXPECT_EQ(std::wstring(rb.resval.rstring), L"TOPO");
    // zcedGetVar has replaced the literal's pointer with a string of its own, so it is that string
    // which is freed here.
    zcutDelString(rb.resval.rstring);

    // Extents follow what was just drawn.
    add(new ZcDbLine(ZcGePoint3d(-5, 1, 0), ZcGePoint3d(7, 9, 0)));
    EXPECT_EQ(pointVar(L"EXTMIN").x, -5.0);
    EXPECT_EQ(pointVar(L"EXTMAX").y, 9.0);
}

} // namespace
