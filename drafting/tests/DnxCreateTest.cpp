// DnxCreateTest.cpp - the creators: the exact tag each writes, the layer and
// block they use in the drawing they are given, what they refuse, where they
// put their entity when the user coordinate system is shifted, the table
// operations, and where their conventions part from the site library's.
#include <cmath>
#include <functional>
#include <tuple>

#include "DnxTestSupport.h"
#include "SiteUtil.h"

namespace {

using dnxtest::Chain;
using dnxtest::near;
using dnxtest::tag;

// The three points serve several creators. As an ellipse, the first two end the major axis, giving
// centre (20, 20) and half length 10, and the third lies 5 from the centre, so the ratio is 0.5.
// As a dimension, the first two are the measured points, 20 apart.
const double kP1[3] = {10.0, 20.0, 0.0};
const double kP2[3] = {30.0, 20.0, 0.0};
const double kP3[3] = {20.0, 25.0, 0.0};

using Creator = std::function<int(const wchar_t* layer, CadSrc code, const wchar_t* id,
                                  const wchar_t* block, ZcDbDatabase* db)>;

// A creator with its geometry already bound, leaving open just the layer, source code, id, block
// and drawing, so that one loop can drive them all. The type is the name expected of the new
// entity; it stays null in the table of refusals, where no entity is made.
struct Named {
    const char* name;
    Creator create;
    const wchar_t* type;
};

// One of every creator, each with usable geometry.
std::vector<Named> everyCreator()
{
    // Static because the lambdas are called after this function has returned; they name these
    // arrays without capturing them. All three points share z 7, which the shifted-system test
    // later expects as the polyline's elevation.
    static const ads_point pts[3] = {{0, 0, 7}, {10, 0, 7}, {10, 10, 7}};
    static const std::vector<TPolyVertex> vertices = {{0, 0, 0, 0.5}, {10, 0, 0, 0}};
    static const double widths[3] = {1, 1, 1}, bulges[3] = {0, 0, 0};
    return {
        {"point",
         [](auto l, auto c, auto i, auto b, auto d) {
             return DNXUtil::createPoint(1, 2, 3, l, c, nullptr, i, b, d);
         },
         L"POINT"},
        {"line",
         [](auto l, auto c, auto i, auto b, auto d) {
             return DNXUtil::createLine(0, 0, 0, 10, 5, 0, l, c, nullptr, i, b, d);
         },
         L"LINE"},
        {"circle",
         [](auto l, auto c, auto i, auto b, auto d) {
             return DNXUtil::createCircle(5, 5, 0, 2, l, c, nullptr, i, b, d);
         },
         L"CIRCLE"},
        {"arc",
         [](auto l, auto c, auto i, auto b, auto d) {
             return DNXUtil::createArc(5, 5, 0, 2, 0, M_PI / 2, l, c, nullptr, i, b, d);
         },
         L"ARC"},
        {"polyline of points",
         [](auto l, auto c, auto i, auto b, auto d) {
             // The 1 sets bit 0 of the flags, which closes the polyline; the two other polyline
             // creators below pass 0 and stay open.
             return DNXUtil::createPolyline(3, pts, 1, l, c, nullptr, i, b, d);
         },
         L"LWPOLYLINE"},
        {"polyline of vertices",
         [](auto l, auto c, auto i, auto b, auto d) {
             return DNXUtil::createPolyline(vertices, 0, l, c, nullptr, i, b, d);
         },
         L"LWPOLYLINE"},
        {"polyline with widths",
         [](auto l, auto c, auto i, auto b, auto d) {
             // The same array serves as start and end widths, and each array needs one entry for
             // each of the three points.
             return DNXUtil::createPolyline(3, pts, 0, widths, widths, bulges, l, c, nullptr, i, b,
                                            d);
         },
         L"LWPOLYLINE"},
        {"ellipse",
         [](auto l, auto c, auto i, auto b, auto d) {
             return DNXUtil::createEllipse(kP1, kP2, kP3, l, c, nullptr, i, b, d);
         },
         L"ELLIPSE"},
        {"aligned dimension",
         [](auto l, auto c, auto i, auto b, auto d) {
             const double dim[3] = {20, 25, 0};
             // The point on the dimension line comes between the two measured points, not after
             // them.
             return DNXUtil::createAlignedDim(kP1, dim, kP2, 2.5, nullptr, l, c, nullptr, i, b, d);
         },
         L"DIMENSION"},
        {"text",
         [](auto l, auto c, auto i, auto b, auto d) {
             // Modes 1 and 2 centre the text about its point, so the alignment point is what
             // places it; the shifted-system test reads that point for this reason.
             return DNXUtil::createGenText(kP1, L"12.50", 2.0, 0.0, 1, 2, l, nullptr, 256, c,
                                           nullptr, nullptr, i, b, d);
         },
         L"TEXT"},
    };
}

using DnxCreate = dnxtest::DnxTest;

// Runs ten creators against five taggings on one layer name, so the first call has to make the
// layer and the later ones have to find it.
TEST_F(DnxCreate, EveryCreatorTagsRegistersAndMakesItsLayer)
{
    // The new drawing has never seen the suite's application: the creators
    // register it rather than leaving the entity untagged.
    ASSERT_FALSE(DNXUtil::IsTableObject(L"APPID", L"QUARVELO"));
    struct Tagging {
        CadSrc code;
        const wchar_t* id;
        Chain expected;
    };
    // The source number is written for 4000 and 4001 but not for srcPlain or srcNone, and the ID
    // entry only when an id is given. With neither, the entity carries no tag at all, which the
    // empty chain stands for.
    const Tagging taggings[] = {
        {CadSrc(4000), nullptr, tag({L"SOURCE=4000"})},
        {CadSrc(4001), L"STA 1+20", tag({L"SOURCE=4001", L"ID=STA 1+20"})},
        {srcPlain, L"A", tag({L"ID=A"})},
        {srcPlain, nullptr, {}},
        {srcNone, nullptr, {}},
    };
    for (const Named& c : everyCreator())
        for (const Tagging& t : taggings) {
            // Fifty combinations share the checks below; the trace names the creator and code of
            // the one that failed.
            SCOPED_TRACE(std::string(c.name) + " code " + std::to_string(int(t.code)));
            ASSERT_EQ(c.create(L"XSECT", t.code, t.id, nullptr, db()), 0);
            EXPECT_EQ(typeOf(last()), c.type);
            EXPECT_EQ(layerOf(last()), L"XSECT");
            EXPECT_EQ(xdata(last()), t.expected);
        }
    // Colour 7 is what the creators give a layer they had to make themselves.
    EXPECT_EQ(layerColour(L"XSECT"), 7);
}

TEST_F(DnxCreate, TheEntityGoesToTheBlockAndDrawingItIsGiven)
{
    // A second drawing beside the working one, so that a creator falling back on the working
    // drawing shows up as a stray entity or layer there.
    ZcDbDatabase other;
    const double origin[3] = {0, 0, 0};
    // The block has to exist first: the creators make a missing layer but refuse a missing block,
    // as the NOSUCHBLOCK call further down shows.
    ASSERT_EQ(DNXUtil::createBlockRecord(L"ROD", origin, &other), 0);
    for (const Named& c : everyCreator()) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.create(L"SECT", CadSrc(4000), nullptr, L"ROD", &other), 0);
    }
    // Layer and application in the other drawing, nothing in the working one.
    EXPECT_FALSE(DNXUtil::IsTableObject(L"LAYER", L"SECT"));
    // The creators were all handed the other drawing, so the working one must have gained no
    // entity from the loop.
    EXPECT_TRUE(entities().empty());
    ZcDbObjectId rod;
    ASSERT_EQ(DNXUtil::getBlockObjId(L"ROD", rod, &other), 0);
    ZcDbBlockTableRecord* block = nullptr;
    ASSERT_EQ(zcdbOpenObject(block, rod, ZcDb::kForRead), Zcad::eOk);
    // One entity for each creator, ten in all, which also shows that none of them put its entity
    // elsewhere in the other drawing.
    EXPECT_EQ(block->entityIds().size(), everyCreator().size());
    // Each opened record and table is closed as soon as it has been read; an object left open
    // would get in the way of later opens for write.
    block->close();
    ZcDbLayerTable* layers = nullptr;
    ASSERT_EQ(other.getLayerTable(layers), Zcad::eOk);
    EXPECT_TRUE(layers->has(L"SECT"));
    layers->close();
    // An unknown block name is an error; the line does not land in model space instead.
    EXPECT_EQ(DNXUtil::createLine(0, 0, 0, 1, 1, 0, L"SECT", srcPlain, nullptr, nullptr,
                                  L"NOSUCHBLOCK", &other),
              RTERROR);
    EXPECT_EQ(DNXUtil::createLine(0, 0, 0, 1, 1, 0, L"SECT", srcPlain, nullptr, nullptr, nullptr,
                                  nullptr),
              RTERROR)
        << "the drawing is required";
}

// Each row breaks one geometric or text rule while the layer, code and drawing stay usable, so
// RTERROR can be put down to that one rule.
TEST_F(DnxCreate, UnusableGeometryIsRefusedAndLeavesNothing)
{
    const double same[3] = {10, 20, 0};
    // Lies 20 from the centre (20, 20) of the axis from kP1 to kP2, whose half length is 10. The
    // ratio would be 2, and a minor axis may not exceed the major one.
    const double far[3] = {20, 40, 0};
    const ads_point one[1] = {{0, 0, 0}};
    const Named refused[] = {
        {"line of two equal points",
         [](auto l, auto c, auto i, auto b, auto d) {
             return DNXUtil::createLine(1, 1, 0, 1, 1, 0, l, c, nullptr, i, b, d);
         },
         nullptr},
        {"circle without radius",
         [](auto l, auto c, auto i, auto b, auto d) {
             return DNXUtil::createCircle(0, 0, 0, 0, l, c, nullptr, i, b, d);
         },
         nullptr},
        {"polyline of one vertex",
         [&](auto l, auto c, auto i, auto b, auto d) {
             return DNXUtil::createPolyline(1, one, 0, l, c, nullptr, i, b, d);
         },
         nullptr},
        {"polyline of a width that is no number",
         [&](auto l, auto c, auto i, auto b, auto d) {
             const ads_point two[2] = {{0, 0, 0}, {5, 0, 0}};
             // Only the second start and end width is NaN, so checking the first vertex alone
             // would not catch it.
             const double widths[2] = {1, std::nan("")}, bulges[2] = {0, 0};
             return DNXUtil::createPolyline(2, two, 0, widths, widths, bulges, l, c, nullptr, i, b,
                                            d);
         },
         nullptr},
        {"ellipse whose minor axis outgrows the major",
         [&](auto l, auto c, auto i, auto b, auto d) {
             return DNXUtil::createEllipse(kP1, kP2, far, l, c, nullptr, i, b, d);
         },
         nullptr},
        {"ellipse of one point",
         [&](auto l, auto c, auto i, auto b, auto d) {
             // Both ends of the major axis coincide, leaving it without length or direction.
             return DNXUtil::createEllipse(same, same, kP3, l, c, nullptr, i, b, d);
         },
         nullptr},
        {"dimension between equal points",
         [&](auto l, auto c, auto i, auto b, auto d) {
             // The measured points coincide while the dimension line point differs, so it is the
             // zero distance that is refused.
             return DNXUtil::createAlignedDim(same, kP3, same, 1.0, nullptr, l, c, nullptr, i, b,
                                              d);
         },
         nullptr},
        {"fit text on the baseline",
         [](auto l, auto c, auto i, auto b, auto d) {
             // Horizontal mode 5 with vertical mode 0 is refused, whereas the text test below
             // creates mode 5 with vertical mode 1.
             return DNXUtil::createGenText(kP1, L"A", 1.0, 0.0, 5, 0, l, nullptr, 256, c, nullptr,
                                           nullptr, i, b, d);
         },
         nullptr},
        {"empty text",
         [](auto l, auto c, auto i, auto b, auto d) {
             return DNXUtil::createGenText(kP1, L"", 1.0, 0.0, 0, 0, l, nullptr, 256, c, nullptr,
                                           nullptr, i, b, d);
         },
         nullptr},
        {"text in a style the drawing lacks",
         [](auto l, auto c, auto i, auto b, auto d) {
             return DNXUtil::createGenText(kP1, L"A", 1.0, 0.0, 0, 0, l, L"NOSTYLE", 256, c,
                                           nullptr, nullptr, i, b, d);
         },
         nullptr},
    };
    for (const Named& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.create(L"L", CadSrc(4000), nullptr, nullptr, db()), RTERROR);
    }
    // Checked once after the whole table: a refused creator must not leave a half-made entity
    // behind, whichever row it was.
    EXPECT_TRUE(entities().empty());
}

TEST_F(DnxCreate, TextsFollowTheirModesAndKeepTheCallersPointAndEcho)
{
    // Command echo is set to a known 1 before any text is made, so that the last check can tell
    // whether a creator changed it and failed to put it back, even on the path that ends in a
    // refusal.
    resbuf echo;
    echo.restype = RTSHORT;
    echo.resval.rint = 1;
    ASSERT_EQ(zcedSetVar(L"CMDECHO", &echo), RTNORM);
    struct Case {
        const char* name;
        int hMode, vMode;
        // Where the two points must end up. They coincide for the modes that hang on a single
        // point and differ for aligned and fit, which need both ends of a baseline: four
        // characters at height 2 are 8 wide, so 10 + 8 = 18.
        ZcGePoint3d position, alignment;
    };
    // "ABCD" is four heights of 2 wide in the host's font model.
    const Case cases[] = {
        {"left on the baseline: the position", 0, 0, {10, 20, 0}, {10, 20, 0}},
        {"middle centre: the alignment point", 1, 2, {10, 20, 0}, {10, 20, 0}},
        {"aligned: the baseline from the point at the text's width",
         3,
         0,
         {10, 20, 0},
         {18, 20, 0}},
        {"fit: the same", 5, 1, {10, 20, 0}, {18, 20, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double pt[3] = {10, 20, 0};
        // With srcNone and no id, the point handle 2F is still written, so the tag checked below
        // holds the POINT entry alone.
        ASSERT_EQ(DNXUtil::createGenText(pt, L"ABCD", 2.0, 0.0, c.hMode, c.vMode, L"T", nullptr,
                                         256, srcNone, L"2F", nullptr, nullptr, nullptr, db()),
                  0);
        ZcDbText* t = nullptr;
        ASSERT_EQ(zcdbOpenObject(t, last(), ZcDb::kForRead), Zcad::eOk);
        EXPECT_TRUE(t->position().isEqualTo(c.position));
        EXPECT_TRUE(t->alignmentPoint().isEqualTo(c.alignment));
        EXPECT_EQ(t->horizontalMode(), c.hMode);
        t->close();
        EXPECT_EQ(xdata(last()), tag({L"POINT=2F"}));
        // The caller's array is not const, so the creator could have written its computed point
        // back into it; it has to work on its own values.
        EXPECT_EQ(pt[0], 10.0);
    }
    // Height 0 is TEXTSIZE; the refusal leaves command echo as it was.
    ASSERT_EQ(DNXUtil::createGenText(kP1, L"X", 0.0, 0.0, 0, 0, nullptr, nullptr, 256, srcPlain,
                                     nullptr, nullptr, nullptr, nullptr, db()),
              0);
    ZcDbText* t = nullptr;
    ASSERT_EQ(zcdbOpenObject(t, last(), ZcDb::kForRead), Zcad::eOk);
    // Compares with the drawing's own setting instead of a fixed number, so the check holds
    // whatever default the drawing starts with.
    EXPECT_EQ(t->height(), db()->textsize());
    EXPECT_EQ(t->layerName(), L"0") << "a null layer is the current one";
    t->close();
    // A refused call comes right before the echo is read, so an early return that skipped the
    // restoring step would be caught.
    EXPECT_EQ(DNXUtil::createGenText(kP1, L"X", 1.0, 0.0, 5, 0, nullptr, nullptr, 256, srcPlain,
                                     nullptr, nullptr, nullptr, nullptr, db()),
              RTERROR);
    EXPECT_EQ(DNXUtil::getIntVar(L"CMDECHO"), 1);
}

TEST_F(DnxCreate, EachCreatorInAShiftedUserCoordinateSystem)
{
    // The user system's origin at (100, 200): the creators take world
    // points, except the text, which moves by the origin, and the ellipse,
    // whose points are user points.
    ASSERT_EQ(db()->setUcs(ZcGePoint3d(100, 200, 0), ZcGeVector3d::kXAxis, ZcGeVector3d::kYAxis),
              Zcad::eOk);
    struct Case {
        const char* name;
        ZcGePoint3d where; // a point the entity has when placed right
    };
    // The rows must keep the order of everyCreator, because the loop pairs them by index. Ellipse:
    // centre (20, 20) plus the origin (100, 200) gives (120, 220). Text: (10, 20) becomes (110,
    // 220). The other rows are the creators' own input, unshifted.
    const Case cases[] = {
        {"point", {1, 2, 3}},
        {"line", {0, 0, 0}},
        {"circle", {5, 5, 0}},
        {"arc", {5, 5, 0}},
        {"polyline of points", {0, 0, 7}},
        {"polyline of vertices", {0, 0, 0}},
        {"polyline with widths", {0, 0, 7}},
        {"ellipse", {120, 220, 0}},
        {"aligned dimension", {10, 20, 0}},
        {"text", {110, 220, 0}},
    };
    const std::vector<Named> creators = everyCreator();
    // Stops the test when a creator is added without a row here; the loop would otherwise read
    // past the end of the table.
    ASSERT_EQ(creators.size(), std::size(cases));
    for (std::size_t i = 0; i < creators.size(); ++i) {
        SCOPED_TRACE(creators[i].name);
        ASSERT_EQ(creators[i].create(L"U", srcPlain, nullptr, nullptr, db()), 0);
        ZcDbEntity* e = nullptr;
        ASSERT_EQ(zcdbOpenObject(e, last(), ZcDb::kForRead), Zcad::eOk);
        // Filled from whichever cast succeeds. Each kind offers a different defining point; for a
        // polyline the first vertex also brings in the elevation as z.
        ZcGePoint3d at;
        if (auto* p = ZcDbPoint::cast(e))
            at = p->position();
        else if (auto* l = ZcDbLine::cast(e))
            at = l->startPoint();
        else if (auto* c = ZcDbCircle::cast(e))
            at = c->center();
        else if (auto* a = ZcDbArc::cast(e))
            at = a->center();
        else if (auto* pl = ZcDbPolyline::cast(e))
            pl->getPointAt(0, at);
        else if (auto* el = ZcDbEllipse::cast(e))
            at = el->center();
        else if (auto* d = ZcDbAlignedDimension::cast(e))
            at = d->xLine1Point();
        else if (auto* t = ZcDbText::cast(e))
            at = t->alignmentPoint();
        // The point has been copied into a local by now, so the entity can be closed before the
        // check and does not stay open if that fails.
        e->close();
        EXPECT_TRUE(at.isEqualTo(cases[i].where)) << at.x << "," << at.y << "," << at.z;
    }
}

TEST_F(DnxCreate, AnEllipseTurnsWithTheUserSystem)
{
    // A user system turned a quarter to the left: the major axis along the
    // user x axis lies along the world y axis.
    ASSERT_EQ(db()->setUcs(ZcGePoint3d(0, 0, 0), ZcGeVector3d::kYAxis, -ZcGeVector3d::kXAxis),
              Zcad::eOk);
    // The first two points end the major axis, with centre (0, 0) and half length 4; the third is
    // 2 away from it. In the turned system, user (4, 0) is world (0, 4).
    const double a[3] = {4, 0, 0}, b[3] = {-4, 0, 0}, c[3] = {0, 2, 0};
    ASSERT_EQ(DNXUtil::createEllipse(a, b, c, L"E", srcPlain, nullptr, nullptr, nullptr, db()), 0);
    ZcDbEllipse* e = nullptr;
    ASSERT_EQ(zcdbOpenObject(e, last(), ZcDb::kForRead), Zcad::eOk);
    // The axis runs from the centre towards the first point; taking the second would give (0, -4,
    // 0) and fail.
    EXPECT_TRUE(e->majorAxis().isEqualTo(ZcGeVector3d(0, 4, 0)));
    EXPECT_DOUBLE_EQ(e->radiusRatio(), 0.5);
    // The turn stays within the plane, so the normal remains the world z axis.
    EXPECT_TRUE(e->normal().isEqualTo(ZcGeVector3d::kZAxis));
    e->close();
}

TEST_F(DnxCreate, PolylinesTakeTheFirstElevationBulgesWidthsAndClosing)
{
    // The second vertex has z 3, but a flat polyline has a single elevation and it comes from the
    // first vertex, here 0.
    const ads_point flat[2] = {{0, 0, 0}, {5, 0, 3}};
    // Flag 2 sets bit 1 and leaves bit 0 clear, so the polyline must stay open; the second
    // polyline below uses 3, which has bit 0 set and closes it.
    ASSERT_EQ(DNXUtil::createPolyline(2, flat, 2, L"P", srcPlain, nullptr, nullptr, nullptr, db()),
              0);
    ZcDbPolyline* pl = nullptr;
    ASSERT_EQ(zcdbOpenObject(pl, last(), ZcDb::kForRead), Zcad::eOk);
    EXPECT_EQ(pl->elevation(), 0.0);
    EXPECT_FALSE(pl->isClosed()) << "only bit 0 closes";
    pl->close();
    const ads_point raised[3] = {{0, 0, 12.5}, {5, 0, 0}, {5, 5, 0}};
    // The six widths all differ, so swapping the start and end arrays or being off by one vertex
    // would change the values read back.
    const double starts[3] = {1, 2, 3}, ends[3] = {4, 5, 6}, bulges[3] = {0.5, 0, -1};
    ASSERT_EQ(DNXUtil::createPolyline(3, raised, 3, starts, ends, bulges, L"P", srcPlain, nullptr,
                                      nullptr, nullptr, db()),
              0);
    ASSERT_EQ(zcdbOpenObject(pl, last(), ZcDb::kForRead), Zcad::eOk);
    EXPECT_EQ(pl->elevation(), 12.5);
    EXPECT_TRUE(pl->isClosed());
    double s = 0, e = 0, bulge = 0;
    // Vertex 1 is the second one: start width 2 and end width 5. The bulge is read at the last
    // vertex, where it shapes the closing segment and so must be kept.
    pl->getWidthsAt(1, s, e);
    pl->getBulgeAt(2, bulge);
    EXPECT_EQ(s, 2.0);
    EXPECT_EQ(e, 5.0);
    EXPECT_EQ(bulge, -1.0);
    pl->close();
}

TEST_F(DnxCreate, DimensionsCarryTheirSizeAsOverrides)
{
    const double dim[3] = {20, 25, 0};
    ASSERT_EQ(DNXUtil::createAlignedDim(kP1, dim, kP2, 2.0, L"<> m", L"D", srcPlain, nullptr,
                                        nullptr, nullptr, db()),
              0);
    ZcDbAlignedDimension* d = nullptr;
    ASSERT_EQ(zcdbOpenObject(d, last(), ZcDb::kForRead), Zcad::eOk);
    // All sizes follow from the one passed in, 2.0: the arrow is half of it, 1.0, the gap a fifth,
    // 0.4, and the text height and both extension line values equal it.
    EXPECT_EQ(d->dimasz(), 1.0);
    EXPECT_EQ(d->dimgap(), 0.4);
    EXPECT_EQ(d->dimtxt(), 2.0);
    EXPECT_EQ(d->dimexe(), 2.0);
    EXPECT_EQ(d->dimexo(), 2.0);
    // The text is stored as given, with the <> that stands for the measured value still in place.
    EXPECT_STREQ(d->dimensionTextConst(), L"<> m");
    EXPECT_DOUBLE_EQ(d->measurement(), 20.0);
    d->close();
}

TEST_F(DnxCreate, LayersBlocksStylesAndAppending)
{
    ZcDbObjectId layer;
    ASSERT_EQ(DNXUtil::createLayer(L"BAND", 3, layer, db()), 0);
    ZcDbObjectId again;
    // The lower-case name finds the existing layer: the call succeeds, returns the same id and
    // ignores the colour 5 it was given.
    ASSERT_EQ(DNXUtil::createLayer(L"band", 5, again, db()), 0);
    EXPECT_EQ(again, layer);
    EXPECT_EQ(layerColour(L"BAND"), 3) << "an existing layer keeps its colour";

    const double origin[3] = {1, 2, 0};
    EXPECT_EQ(DNXUtil::createBlockRecord(L"FRAME", origin, db()), 0);
    // The table functions pass back the host's own status for a failure, unlike the creators,
    // which answer RTERROR.
    EXPECT_EQ(DNXUtil::createBlockRecord(L"FRAME", origin, db()), Zcad::eDuplicateKey);
    ZcDbObjectId frame;
    EXPECT_EQ(DNXUtil::getBlockObjId(L"FRAME", frame, db()), 0);
    EXPECT_EQ(DNXUtil::getBlockObjId(L"NONE", frame, db()), Zcad::eKeyNotFound);
    EXPECT_EQ(DNXUtil::delBlock(L"FRAME", db()), 0);
    EXPECT_FALSE(DNXUtil::IsTableObject(L"BLOCK", L"FRAME"));

    ZcDbObjectId style;
    EXPECT_EQ(DNXUtil::getTextStyleId(L"Standard", style), 0);
    EXPECT_FALSE(style.isNull());
    EXPECT_EQ(DNXUtil::getTextStyleId(L"NONE", style), Zcad::eKeyNotFound);

    // Taken over: closed after the append, deleted after a refusal.
    ZcDbObjectId id;
    EXPECT_EQ(DNXUtil::appendEntity(id, new ZcDbPoint(ZcGePoint3d(1, 1, 0)), true), 0);
    EXPECT_FALSE(id.isNull());
    // With true as the last argument the function owns the point even when it fails, so nothing is
    // deleted here; deleting it again would free it twice.
    EXPECT_EQ(DNXUtil::appendEntity(id, new ZcDbPoint, L"NOSUCH", db(), true), Zcad::eKeyNotFound);
    // Kept: still open for write after the append.
    auto* mine = new ZcDbPoint;
    // With false the caller keeps the open entity and has to close it. It belongs to the drawing
    // once appended, so it is closed and not deleted.
    ASSERT_EQ(DNXUtil::appendEntity(id, mine, nullptr, db(), false), 0);
    EXPECT_TRUE(mine->isWriteEnabled());
    mine->close();
}

// The 1000 strings of an entity's tag, one after the other.
std::wstring entriesOf(const ZcDbObjectId& id)
{
    // Joined in stored order, since one row of the comparison below differs in nothing but the
    // order of its entries.
    std::wstring out;
    for (const auto& [code, value] : testsupport::xdataOf(id))
        if (code == 1000)
            out += (out.empty() ? L"" : L" ") + value;
    return out;
}

// Opens an entity as the given type, lets the caller turn one aspect of it into a string and
// closes it again. The string is an independent copy, so nothing refers to the closed entity. If
// the open fails, the answer is a word that no row expects, and the check fails without touching a
// null pointer.
template <class Entity, class Read> std::wstring read(const ZcDbObjectId& id, Read aspect)
{
    Entity* e = nullptr;
    if (zcdbOpenObject(e, id, ZcDb::kForRead) != Zcad::eOk)
        return L"unreadable";
    std::wstring seen = aspect(*e);
    e->close();
    return seen;
}

// Each row makes the same entity through both libraries and compares what one look at the result
// says with a separate expectation for each. Changing a creator to agree with its counterpart
// therefore breaks a row here.
TEST_F(DnxCreate, LinesPolylinesAndTextsKeepEachLibrarysConventions)
{
    // The site library's creators and these make lines, polylines and texts
    // alike, but where the two part, each gives what its callers and the
    // drawings they stored already know.
    ZcDbObjectId current;
    // The current layer and the two text sizes are given values that differ, so the rows can tell
    // which drawing's setting a creator has read: 2.5 comes from the working drawing, 7 from the
    // other.
    ASSERT_EQ(DNXUtil::createLayer(L"CUR", 3, current, db()), 0);
    ASSERT_EQ(db()->setClayer(current), Zcad::eOk);
    ASSERT_EQ(db()->setTextsize(2.5), Zcad::eOk);
    ZcDbDatabase other;
    ASSERT_EQ(other.setTextsize(7.0), Zcad::eOk);

    const double a[3] = {0, 0, 0}, b[3] = {10, 5, 0};
    const std::vector<TPolyVertex> belowZero = {{0, 0, -0.0, 0}, {10, 0, -0.0, 0}};
    using Make = std::function<int(ZcDbDatabase*)>;
    using Look = std::function<std::wstring(const ZcDbObjectId&)>;
    // Captures this because layerOf belongs to the fixture; the other looks need nothing from it.
    const Look layer = [this](const ZcDbObjectId& id) { return layerOf(id); };
    const Look modes = [](const ZcDbObjectId& id) {
        return read<ZcDbText>(id, [](const ZcDbText& t) {
            return std::to_wstring(t.horizontalMode()) + L" " + std::to_wstring(t.verticalMode());
        });
    };
    struct Row {
        const char* name;
        // May be null, and is then passed on as null, since that is the very case the row tests.
        ZcDbDatabase* given;
        Make site, dnx;
        Look look;
        std::wstring siteSees, dnxSees; // "refused": -5001 and nothing added
    };
    // Returns a maker for the given layer. The layer name is captured by value because the
    // parameter is gone by the time the maker runs; the end points are captured by reference and
    // live as long as the test.
    const auto siteLine = [&](const wchar_t* l) {
        return
            [&, l](ZcDbDatabase* d) { return SiteUtil::createLine(a, b, l, srcGrid, nullptr, d); };
    };
    const auto dnxLine = [&](const wchar_t* l) {
        return [&, l](ZcDbDatabase* d) {
            return DNXUtil::createLine(a[0], a[1], a[2], b[0], b[1], b[2], l, srcGrid, nullptr,
                                       nullptr, nullptr, d);
        };
    };
    // Height is 1 unless a row sets it; only the row about TEXTSIZE passes 0. Mode, style and
    // height are copied into the maker for the same reason as the layer name above.
    const auto siteText = [&](int h, int v, const wchar_t* style, double height = 1.0) {
        return [&, h, v, style, height](ZcDbDatabase* d) {
            return SiteUtil::createGenText(a, L"AB", height, 0.0, h, v, L"T", style, 256, srcGrid,
                                           L"2F", L"A", nullptr, d);
        };
    };
    const auto dnxText = [&](int h, int v, const wchar_t* style, double height = 1.0) {
        return [&, h, v, style, height](ZcDbDatabase* d) {
            // The argument lists differ: here a further null stands between the point handle and
            // the id, which follow each other directly in the site library's call.
            return DNXUtil::createGenText(a, L"AB", height, 0.0, h, v, L"T", style, 256, srcGrid,
                                          L"2F", nullptr, L"A", nullptr, d);
        };
    };
    const Row rows[] = {
        {"a line on no layer: the current one, or the host's", db(), siteLine(nullptr),
         dnxLine(nullptr), layer, L"CUR", L"0"},
        {"a line on a layer that cannot be made", db(), siteLine(L"A<B"), dnxLine(L"A<B"), layer,
         L"refused", L"0"},
        {"a line into no drawing: the working one, or none", nullptr, siteLine(L"L"), dnxLine(L"L"),
         layer, L"L", L"refused"},
        {"a polyline at a first z of -0", db(),
         [&](ZcDbDatabase* d) {
             return SiteUtil::createPolyline(belowZero, 0, L"P", srcGrid, nullptr, d);
         },
         [&](ZcDbDatabase* d) {
             return DNXUtil::createPolyline(belowZero, 0, L"P", srcGrid, nullptr, nullptr, nullptr,
                                            d);
         },
         [](const ZcDbObjectId& id) {
             return read<ZcDbPolyline>(id, [](const ZcDbPolyline& pl) {
                 // -0 and 0 compare equal, so the sign bit has to be read to tell them apart.
                 return std::wstring(std::signbit(pl.elevation()) ? L"-0" : L"0");
             });
         },
         L"-0", L"0"},
        {"a fit text on the baseline", db(), siteText(5, 0, nullptr), dnxText(5, 0, nullptr), modes,
         L"5 0", L"refused"},
        {"an aligned text in the middle", db(), siteText(3, 2, nullptr), dnxText(3, 2, nullptr),
         modes, L"3 0", L"3 2"},
        {"a text in the style of an empty name", db(), siteText(0, 0, L""), dnxText(0, 0, L""),
         modes, L"0 0", L"refused"},
        {"a text with an id and a point handle", db(), siteText(0, 0, nullptr),
         dnxText(0, 0, nullptr), entriesOf, L"SOURCE=2 POINT=2F ID=A", L"SOURCE=2 ID=A POINT=2F"},
        {"a text of height 0 in another drawing: its TEXTSIZE, or the session's", &other,
         siteText(0, 0, nullptr, 0.0), dnxText(0, 0, nullptr, 0.0),
         [](const ZcDbObjectId& id) {
             // The height is turned into text by the same function as the expected 7.0 and 2.5, so
             // both sides have the same number of decimals.
             return read<ZcDbText>(id,
                                   [](const ZcDbText& t) { return std::to_wstring(t.height()); });
         },
         std::to_wstring(7.0), std::to_wstring(2.5)},
    };
    for (const Row& row : rows) {
        // Only the counting falls back on the working drawing when none is given, because that is
        // where an entity would turn up if the creator chose a drawing itself.
        ZcDbDatabase* into = row.given ? row.given : db();
        for (const auto& [family, make, expected] : {std::tuple{"site", row.site, row.siteSees},
                                                     std::tuple{"dnx", row.dnx, row.dnxSees}}) {
            SCOPED_TRACE(std::string(row.name) + ", " + family);
            // The drawings are shared by the rows and fill up as the loop runs, so success is
            // measured as a gain of one and not as an absolute count.
            const std::size_t before = testsupport::modelSpaceIds(into).size();
            const int result = make(row.given);
            const std::vector<ZcDbObjectId> after = testsupport::modelSpaceIds(into);
            if (result == 0) {
                ASSERT_EQ(after.size(), before + 1);
                // The new entity is the last of the ids. If a refusal was expected but the creator
                // succeeded, the look gives something other than the word refused, and the row
                // fails here.
                EXPECT_EQ(row.look(after.back()), expected);
            } else {
                EXPECT_EQ(result, RTERROR);
                EXPECT_EQ(after.size(), before);
                // The other half of that check: a creator that fails where a real value was
                // expected does not pass merely because it returned RTERROR and added nothing.
                EXPECT_EQ(L"refused", expected);
            }
        }
    }
}

} // namespace
