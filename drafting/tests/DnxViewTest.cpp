// DnxViewTest.cpp - zooms and the view's measures, handle texts and
// temporary graphics.
#include "DnxTestSupport.h"

namespace {

using dnxtest::near;

// Checks the zoom functions by their effect on the current view: each call is followed by a look
// at its height through viewSize() and its centre through centre(). Since the view is shared
// state, a step often builds on the one before, and "keeps the size" means the size left by the
// previous call. The remaining tests use a known zoom to fix the pixel size, convert between
// handles, ids and entity names, and copy views. Extents are measured in world coordinates, but
// windows and corners are given in those of the user.
class DnxView : public dnxtest::DnxTest {
protected:
    double viewSize() { return DNXUtil::getRealVar(L"VIEWSIZE"); }
    // The view's centre in world coordinates.
    ZcGePoint3d centre()
    {
        ZcDbViewTableRecord view;
        zcedGetCurrentView(view);
        // The view's centre point is relative to its target, so the two are added; this holds for
        // the plan views used here.
        return ZcGePoint3d(view.target().x + view.centerPoint().x,
                           view.target().y + view.centerPoint().y, 0);
    }
};

TEST_F(DnxView, WindowsAreShownWithASixPixelMargin)
{
    // The host's screen is 1600 x 1000 pixels.
    struct Case {
        const char* name;
        double x1, y1, x2, y2;
        double height, cx, cy;
    };
    // The margin is 6 pixels of 1000, a factor of 1.006. A width counts as the height it needs on
    // the screen: 320 / 1.6 = 200, more than the window's 100, so the view is 200 * 1.006 = 201.2
    // high. The last case relies on the height left by the third, so the order matters.
    const Case cases[] = {
        {"a window of the screen's shape", 0, 0, 160, 100, 100.6, 80, 50},
        {"twice as wide as the screen allows: its width decides", 0, 0, 320, 100, 201.2, 160, 50},
        {"taller than wide", 0, 0, 10, 100, 100.6, 5, 50},
        {"two equal corners keep the size of the view before", 7, 8, 7, 8, 100.6, 7, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DNXUtil::ArxZoomW(c.x1, c.y1, 0, c.x2, c.y2, 0);
        EXPECT_TRUE(near(viewSize(), c.height, 1e-9)) << viewSize();
        EXPECT_TRUE(centre().isEqualTo(ZcGePoint3d(c.cx, c.cy, 0)));
    }
    DNXUtil::ArxZoom(1, 2, 0, 50);
    EXPECT_TRUE(near(viewSize(), 50));
    DNXUtil::ArxZoom(3, 4, 0, 0);
    EXPECT_TRUE(near(viewSize(), 50)) << "height 0 keeps the size";
    EXPECT_TRUE(centre().isEqualTo(ZcGePoint3d(3, 4, 0)));
    // A height this close to zero counts as none given: the view moves to the new centre and stays
    // 50 high.
    DNXUtil::ArxZoomCnt(9, 9, 1e-6);
    EXPECT_TRUE(near(viewSize(), 50));
    EXPECT_TRUE(centre().isEqualTo(ZcGePoint3d(9, 9, 0)));

    // The current corners without the margin give back nearly the same view.
    DNXUtil::ArxZoomW(0, 0, 0, 160, 100, 0);
    double x1, y1, z1, x2, y2, z2;
    DNXUtil::GetCurZoom(x1, y1, z1, x2, y2, z2);
    EXPECT_LT(x1, x2);
    EXPECT_GT(y1, y2) << "upper left, then lower right";
    const double before = viewSize();
    // ArxZoomW adds its margin again, so the corners from GetCurZoom must lie inside the view by
    // about as much; otherwise every save and restore would enlarge the view.
    DNXUtil::ArxZoomW(x1, y1, z1, x2, y2, z2);
    EXPECT_TRUE(near(viewSize(), before, before * 1e-4));
    EXPECT_TRUE(centre().isEqualTo(ZcGePoint3d(80, 50, 0)));
}

TEST_F(DnxView, ExtentsEntitiesAndSelectionsAreShownWhole)
{
    const double size = viewSize();
    DNXUtil::ArxZoomExt();
    EXPECT_EQ(viewSize(), size) << "an empty drawing changes nothing";

    const ZcDbObjectId a = idOf(add(new ZcDbLine(ZcGePoint3d(0, 0, 0), ZcGePoint3d(160, 100, 0))));
    const ZcDbObjectId b =
        idOf(add(new ZcDbLine(ZcGePoint3d(1000, 0, 0), ZcGePoint3d(1160, 100, 0))));
    DNXUtil::ArxZoomExt();
    // Both lines span 1160 by 100. At the screen's shape the width needs a height of 1160 / 1.6 =
    // 725, to which the margin is added.
    EXPECT_TRUE(near(viewSize(), 725.0 * 1.006, 1e-9));
    EXPECT_TRUE(centre().isEqualTo(ZcGePoint3d(580, 50, 0)));
    DNXUtil::ArxZoomObj(b);
    EXPECT_TRUE(centre().isEqualTo(ZcGePoint3d(1080, 50, 0)));

    ads_name set, ent;
    zcdbGetZdsName(ent, a);
    ASSERT_EQ(zcedSSAdd(ent, nullptr, set), RTNORM);
    DNXUtil::ArxZoomObj(set);
    EXPECT_TRUE(centre().isEqualTo(ZcGePoint3d(80, 50, 0)));
    zcdbGetZdsName(ent, b);
    // The set is both source and result, so b joins a and the zoom must now cover the two
    // together.
    zcedSSAdd(ent, set, set);
    DNXUtil::ArxZoomObj(set);
    EXPECT_TRUE(centre().isEqualTo(ZcGePoint3d(580, 50, 0)));
    zcedSSFree(set);

    // World extents stay world extents in a shifted user system, while a
    // window is given in user coordinates.
    ASSERT_EQ(db()->setUcs(ZcGePoint3d(-300, 40, 0), ZcGeVector3d::kXAxis, ZcGeVector3d::kYAxis),
              Zcad::eOk);
    DNXUtil::ArxZoomObj(b);
    EXPECT_TRUE(centre().isEqualTo(ZcGePoint3d(1080, 50, 0)));
    DNXUtil::ArxZoomExt();
    EXPECT_TRUE(centre().isEqualTo(ZcGePoint3d(580, 50, 0)));
    DNXUtil::ArxZoomW(0, 0, 0, 160, 100, 0);
    // The window's middle is (80, 50) in the user system, whose origin lies at (-300, 40), which
    // gives (-220, 90) in the world.
    EXPECT_TRUE(centre().isEqualTo(ZcGePoint3d(-220, 90, 0)));
    double x1, y1, z1, x2, y2, z2;
    DNXUtil::GetCurZoom(x1, y1, z1, x2, y2, z2);
    EXPECT_TRUE(near((x1 + x2) / 2, 80, 1e-9)) << "user coordinates";
}

TEST_F(DnxView, PixelsAndDrawingUnits)
{
    // 2.9 pixels per unit are 2 whole ones.
    DNXUtil::ArxZoom(0, 0, 0, 1000.0 / (2.9 * 0.9939));
    EXPECT_EQ(DNXUtil::pixPerDist(), 2);
    DNXUtil::ArxZoom(0, 0, 0, 100.0);
    EXPECT_TRUE(near(DNXUtil::distPerPix(), 0.09939));

    // A marker of ten vectors: a cross in colours 1 and 2, the outer diamond
    // in 3 to 6 and the inner one in 6 to 3.
    zcedRedraw(nullptr, 0);
    DNXUtil::drawTempPoint(10, 20, 10);
    DNXUtil::drawTempLineCl(0, 0, 5, 5, 51);
    const std::vector<host::TempVector> vectors = app->temporaryGraphics();
    ASSERT_EQ(vectors.size(), 11u);
    std::vector<int> colours;
    for (const host::TempVector& v : vectors)
        colours.push_back(v.color);
    EXPECT_EQ(colours, (std::vector<int>{1, 2, 3, 4, 5, 6, 6, 5, 4, 3, 51}));
    // The size 10 is in pixels: at 0.09939 units each the arm is 0.9939 long, and the inner
    // diamond reaches half as far.
    const double e = 0.09939 * 10;
    EXPECT_TRUE(vectors[0].from.isEqualTo(ZcGePoint3d(10 - e, 20, 0)));
    EXPECT_TRUE(vectors[6].to.isEqualTo(ZcGePoint3d(10, 20 + e / 2, 0)));
    for (const host::TempVector& v : vectors)
        EXPECT_FALSE(v.highlight);
}

TEST_F(DnxView, HandleTextsAndIds)
{
    const ZcDbObjectId id = idOf(add(new ZcDbPoint));
    // A handle has at most 16 hexadecimal digits, which with the terminator makes 17.
    wchar_t buffer[17] = L"x";
    ASSERT_EQ(DNXUtil::objIdToHandleStr(id, buffer), 0);
    EXPECT_EQ(std::wstring(buffer), id.handle().text());
    ads_name ent;
    zcdbGetZdsName(ent, id);
    wchar_t other[17] = L"";
    EXPECT_EQ(DNXUtil::enameToHandleStr(ent, other), 0);
    EXPECT_STREQ(other, buffer);
    ZcDbObjectId back;
    EXPECT_EQ(DNXUtil::handleStrToObjId(buffer, back, db()), 0);
    EXPECT_EQ(back, id);
    EXPECT_EQ(DNXUtil::handleStrToObjId(L"FFFFF", back, db()), 3);
    // A null id empties the buffer, whereas a null entity name further down leaves it as it was;
    // both return 3.
    EXPECT_EQ(DNXUtil::objIdToHandleStr(ZcDbObjectId(), buffer), 3);
    EXPECT_STREQ(buffer, L"");
    ads_name none = {0, 0};
    wcscpy(other, L"kept");
    EXPECT_EQ(DNXUtil::enameToHandleStr(none, other), 3);
    EXPECT_STREQ(other, L"kept");
}

TEST_F(DnxView, TheActiveViewportAndTheCurrentView)
{
    DNXUtil::ArxZoomW(0, 0, 0, 160, 100, 0);
    ZcDbViewTableRecord active, current;
    ASSERT_TRUE(DNXUtil::GetActiveViewPortInfo(active));
    DNXUtil::GetCurView(current);
    EXPECT_EQ(active.height(), current.height());
    EXPECT_TRUE(active.centerPoint().isEqualTo(current.centerPoint()));
    // Setting the view just read must change nothing, which shows that the record was filled in
    // completely enough to be used again.
    ASSERT_EQ(zcedSetCurrentView(&current, nullptr), Zcad::eOk);
    EXPECT_TRUE(centre().isEqualTo(ZcGePoint3d(80, 50, 0)));
}

} // namespace
