// PlaneCurveTest.cpp - entities kept in their own plane are measured where
// they are in the world. A polyline, circle, arc and ellipse seen from below
// (normal (0, 0, -1), as other programs write mirrored shapes) answer every
// question as their twin drawn in plan at the same world place; transforms
// (a mirror above all) carry curves and references onto the images of
// their points; a tilted plane gives true 3D extents and lengths, and no
// plan answer for a curve it has no plan form for.
#include "DxfTestDrawing.h"
#include "host_drawing/EntityShape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

using namespace hosttest;

namespace {

const ZcGeVector3d kDown(0, 0, -1);

std::unique_ptr<ZcDbPolyline> polyline(const std::vector<ZcGePoint2d>& pts,
                                       const std::vector<double>& bulges, double elevation,
                                       const ZcGeVector3d& normal)
{
    auto p = std::make_unique<ZcDbPolyline>();
    for (std::size_t i = 0; i < pts.size(); ++i)
        p->addVertexAt(unsigned(i), pts[i], bulges[i]);
    p->setClosed(true);
    p->setElevation(elevation);
    p->setNormal(normal);
    return p;
}

std::unique_ptr<ZcDbEllipse> ellipse(const ZcGeVector3d& normal, double start, double end)
{
    return std::make_unique<ZcDbEllipse>(ZcGePoint3d(5, 5, 0), normal, ZcGeVector3d(4, 0, 0), 0.5,
                                         start, end);
}

void expectNear(const ZcGePoint3d& a, const ZcGePoint3d& b, double tol = 1e-9)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

std::vector<ZcGePoint3d> crossings(const ZcDbCurve& c, const ZcDbLine& line)
{
    ZcGePoint3dArray pts;
    EXPECT_EQ(c.intersectWith(&line, ZcDb::kOnBothOperands, pts), Zcad::eOk);
    std::vector<ZcGePoint3d> out(pts.begin(), pts.end());
    std::sort(out.begin(), out.end(), [](const ZcGePoint3d& a, const ZcGePoint3d& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    return out;
}

// A point of the curve at each quarter of its length.
std::vector<ZcGePoint3d> samples(const ZcDbCurve& c)
{
    double length = 0;
    EXPECT_EQ(c.getLength(length), Zcad::eOk);
    std::vector<ZcGePoint3d> out;
    for (int k = 0; k <= 4; ++k) {
        ZcGePoint3d p;
        EXPECT_EQ(c.getPointAtDist(length * k / 4, p), Zcad::eOk);
        out.push_back(p);
    }
    return out;
}

double distanceTo(const ZcDbCurve& c, const ZcGePoint3d& p)
{
    ZcGePoint3d q;
    EXPECT_EQ(c.getClosestPointTo(p, q), Zcad::eOk);
    return std::hypot(p.x - q.x, p.y - q.y);
}

} // namespace

// The polyline's and arc's places are those of the mirrored-shapes fixture
// of the repair table (data/foreign/mirrored_curves.dxf).
TEST(PlaneCurve, CurvesSeenFromBelowAnswerAsTheirTwinInPlan)
{
    struct Case {
        const char* name;
        std::unique_ptr<ZcDbCurve> below, twin;
    };
    Case cases[] = {
        {"polyline with a bulge",
         polyline({{10, 0}, {30, 0}, {30, 20}, {10, 20}}, {0, 0.5, 0, 0}, 2.0, kDown),
         polyline({{-10, 0}, {-30, 0}, {-30, 20}, {-10, 20}}, {0, -0.5, 0, 0}, -2.0,
                  ZcGeVector3d(0, 0, 1))},
        {"circle", std::make_unique<ZcDbCircle>(ZcGePoint3d(40, 10, 3), kDown, 5.0),
         std::make_unique<ZcDbCircle>(ZcGePoint3d(-40, 10, -3), ZcGeVector3d(0, 0, 1), 5.0)},
        {"arc", std::make_unique<ZcDbArc>(ZcGePoint3d(40, 30, 0), kDown, 5.0, 0.0, M_PI / 2),
         std::make_unique<ZcDbArc>(ZcGePoint3d(-40, 30, 0), 5.0, M_PI / 2, M_PI)},
        // Seen from below the parameter turns clockwise in the plan: the
        // quarter from the major axis is the twin's last quarter.
        {"elliptical arc", ellipse(kDown, 0.0, M_PI / 2),
         ellipse(ZcGeVector3d(0, 0, 1), 1.5 * M_PI, 2 * M_PI)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZcDbCurve& below = *c.below;
        const ZcDbCurve& twin = *c.twin;
        double lb = 0, lt = 0, ab = 0, at = 0;
        ASSERT_EQ(below.getLength(lb), Zcad::eOk);
        ASSERT_EQ(twin.getLength(lt), Zcad::eOk);
        EXPECT_NEAR(lb, lt, 1e-9);
        ASSERT_EQ(below.getArea(ab), Zcad::eOk);
        ASSERT_EQ(twin.getArea(at), Zcad::eOk);
        EXPECT_NEAR(ab, at, 1e-9);
        EXPECT_GT(ab, 0.0);

        ZcGePoint3d pb, pt;
        ASSERT_EQ(below.getStartPoint(pb), Zcad::eOk);
        ASSERT_EQ(twin.getStartPoint(pt), Zcad::eOk);
        expectNear(pb, pt);
        ASSERT_EQ(below.getEndPoint(pb), Zcad::eOk);
        ASSERT_EQ(twin.getEndPoint(pt), Zcad::eOk);
        expectNear(pb, pt);
        const std::vector<ZcGePoint3d> sb = samples(below), st = samples(twin);
        for (std::size_t k = 0; k < sb.size(); ++k)
            expectNear(sb[k], st[k]);
        ASSERT_EQ(below.getClosestPointTo(ZcGePoint3d(0, 0, 0), pb), Zcad::eOk);
        ASSERT_EQ(twin.getClosestPointTo(ZcGePoint3d(0, 0, 0), pt), Zcad::eOk);
        expectNear(pb, pt);

        ZcDbExtents eb, et;
        ASSERT_EQ(below.getGeomExtents(eb), Zcad::eOk);
        ASSERT_EQ(twin.getGeomExtents(et), Zcad::eOk);
        expectNear(eb.minPoint(), et.minPoint());
        expectNear(eb.maxPoint(), et.maxPoint());
        host::Shape hb, ht;
        ASSERT_TRUE(host::shapeOf(below, hb));
        ASSERT_TRUE(host::shapeOf(twin, ht));
        EXPECT_NEAR(hb.box.minx, ht.box.minx, 1e-9);
        EXPECT_NEAR(hb.box.maxx, ht.box.maxx, 1e-9);
        EXPECT_NEAR(hb.box.miny, ht.box.miny, 1e-9);
        EXPECT_NEAR(hb.box.maxy, ht.box.maxy, 1e-9);

        // A line across the middle of the box.
        const double y = (et.minPoint().y + et.maxPoint().y) / 2 + 0.25;
        const ZcDbLine across(ZcGePoint3d(et.minPoint().x - 1, y, 0),
                              ZcGePoint3d(et.maxPoint().x + 1, y, 0));
        const std::vector<ZcGePoint3d> xb = crossings(below, across), xt = crossings(twin, across);
        ASSERT_EQ(xb.size(), xt.size());
        EXPECT_FALSE(xb.empty());
        for (std::size_t k = 0; k < xb.size(); ++k)
            expectNear(xb[k], xt[k]);

        ZcDbVoidPtrArray ob, ot;
        ASSERT_EQ(below.getOffsetCurves(1.0, ob), Zcad::eOk);
        ASSERT_EQ(twin.getOffsetCurves(1.0, ot), Zcad::eOk);
        ASSERT_EQ(ob.length(), ot.length());
        for (int k = 0; k < ob.length(); ++k) {
            std::unique_ptr<ZcDbCurve> a(static_cast<ZcDbCurve*>(ob[k]));
            std::unique_ptr<ZcDbCurve> b(static_cast<ZcDbCurve*>(ot[k]));
            double la = 0, lbb = 0;
            a->getLength(la);
            b->getLength(lbb);
            // An ellipse's offset is approximated within 1e-9 of its size.
            EXPECT_NEAR(la, lbb, 1e-7);
            ZcGePoint3d qa, qb;
            a->getStartPoint(qa);
            b->getStartPoint(qb);
            expectNear(qa, qb, 1e-7);
        }
    }
}

// The polyline's vertices as world points; a heavy polyline read from a
// file keeps its plane (it is saved with it).
TEST(PlaneCurve, VerticesOfAPolylineSeenFromBelowAreWorldPoints)
{
    auto p = polyline({{10, 0}, {30, 0}, {30, 20}, {10, 20}}, {0, 0.5, 0, 0}, 2.0, kDown);
    ZcGePoint3d w;
    ASSERT_EQ(p->getPointAt(1, w), Zcad::eOk);
    expectNear(w, {-30, 0, -2});
    ZcGePoint2d ocs;
    ASSERT_EQ(p->getPointAt(1, ocs), Zcad::eOk);
    EXPECT_EQ(ocs, ZcGePoint2d(30, 0));

    ZcDbDatabase db;
    ZcGePoint3dArray corners;
    for (const ZcGePoint3d& c :
         {ZcGePoint3d(10, 0, 0), ZcGePoint3d(30, 0, 0), ZcGePoint3d(30, 20, 0)})
        corners.append(c);
    auto* heavy = new ZcDb2dPolyline(ZcDb::k2dSimplePoly, corners, 0.0);
    heavy->setNormal(kDown);
    const ZcDbObjectId id = addEntity(db, heavy);
    const std::string text = save(db);
    ZcDbDatabase back(false);
    host::DxfError err;
    ASSERT_EQ(host::readDxf(back, text, err), Zcad::eOk) << err.text();
    ZcDbEntity* e = nullptr;
    ZcDbObjectId again;
    ASSERT_EQ(back.getZcDbObjectId(again, false, id.handle()), Zcad::eOk);
    ASSERT_EQ(zcdbOpenObject(e, again, ZcDb::kForRead), Zcad::eOk);
    auto* read = ZcDb2dPolyline::cast(e);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->normal(), kDown);
    ZcGePoint3d start;
    ASSERT_EQ(read->getStartPoint(start), Zcad::eOk);
    expectNear(start, {-10, 0, 0});
    e->close();
}

// The images of a curve's points lie on the transformed curve, which keeps
// its length: a mirror (about x = 7) and a turn with a move, of curves in
// plan and seen from below, and of references to a block of an arc.
TEST(PlaneCurve, TransformsCarryCurvesOntoTheImagesOfTheirPoints)
{
    const ZcGeMatrix3d mirror = [] {
        ZcGeMatrix3d m;
        m.entry[0][0] = -1;
        m.entry[0][3] = 14;
        return m;
    }();
    const ZcGeMatrix3d turn =
        ZcGeMatrix3d::translation(ZcGeVector3d(3, -4, 1)) * ZcGeMatrix3d::rotation(0.7);
    struct Case {
        const char* name;
        std::function<std::unique_ptr<ZcDbCurve>()> make;
    };
    const Case cases[] = {
        {"arc in plan",
         [] { return std::make_unique<ZcDbArc>(ZcGePoint3d(2, 3, 0), 5.0, 0.3, 1.9); }},
        {"arc from below",
         [] { return std::make_unique<ZcDbArc>(ZcGePoint3d(2, 3, 1), kDown, 5.0, 0.3, 1.9); }},
        {"elliptical arc in plan", [] { return ellipse(ZcGeVector3d(0, 0, 1), 0.4, 2.2); }},
        {"elliptical arc from below", [] { return ellipse(kDown, 0.4, 2.2); }},
        {"polyline from below",
         [] {
             return polyline({{10, 0}, {30, 0}, {30, 20}, {10, 20}}, {0, 0.5, 0, 0}, 2.0, kDown);
         }},
    };
    for (const Case& c : cases) {
        for (const ZcGeMatrix3d* m : {&mirror, &turn}) {
            SCOPED_TRACE(std::string(c.name) + (m == &mirror ? ", mirrored" : ", turned"));
            std::unique_ptr<ZcDbCurve> curve = c.make();
            double before = 0, after = 0;
            curve->getLength(before);
            const std::vector<ZcGePoint3d> pts = samples(*curve);
            ASSERT_EQ(curve->transformBy(*m), Zcad::eOk);
            curve->getLength(after);
            EXPECT_NEAR(after, before, 1e-9);
            for (const ZcGePoint3d& p : pts)
                EXPECT_NEAR(distanceTo(*curve, *m * p), 0.0, 1e-9);
        }
    }

    // References: a block of an arc, inserted in plan and seen from below.
    ZcDbDatabase db;
    const ZcDbObjectId arcs = addBlock(db, L"ARCS");
    addEntity(db, new ZcDbArc(ZcGePoint3d(1, 0, 0), 2.0, 0.0, M_PI / 2), arcs);
    for (const ZcGeVector3d& n : {ZcGeVector3d(0, 0, 1), kDown}) {
        for (const ZcGeMatrix3d* m : {&mirror, &turn}) {
            SCOPED_TRACE(std::string(n.z > 0 ? "reference in plan" : "reference from below") +
                         (m == &mirror ? ", mirrored" : ", turned"));
            ZcDbBlockReference ref(ZcGePoint3d(4, 5, 0), arcs);
            ref.setRotation(0.5);
            ref.setNormal(n);
            const ZcGeMatrix3d expected = *m * ref.blockTransform();
            ASSERT_EQ(ref.transformBy(*m), Zcad::eOk);
            const ZcGeMatrix3d got = ref.blockTransform();
            for (int r = 0; r < 3; ++r)
                for (int k = 0; k < 4; ++k)
                    EXPECT_NEAR(got.entry[r][k], expected.entry[r][k], 1e-9) << r << k;
        }
    }
}

// A plane that is not level: a circle standing on the x axis (normal +x,
// whose plane's axes are the world's y and z) has its true box and no plan
// answers; a straight polyline in it has its true 3D length; a reference
// seen from below places its block mirrored.
TEST(PlaneCurve, PlanesThatAreNotLevelAreMeasuredIn3D)
{
    const ZcDbCircle standing(ZcGePoint3d(1, 2, 3), ZcGeVector3d(1, 0, 0), 2.0);
    ZcDbExtents ext;
    ASSERT_EQ(standing.getGeomExtents(ext), Zcad::eOk);
    expectNear(ext.minPoint(), {3, -1, 0});
    expectNear(ext.maxPoint(), {3, 3, 4});
    double length = 0;
    EXPECT_EQ(standing.getLength(length), Zcad::eDegenerateGeometry);

    ZcDbPolyline upright;
    upright.addVertexAt(0, {0, 0});
    upright.addVertexAt(1, {3, 4});
    upright.setNormal(ZcGeVector3d(1, 0, 0));
    ASSERT_EQ(upright.getLength(length), Zcad::eOk);
    EXPECT_NEAR(length, 5.0, 1e-12);
    ZcGePoint3d end;
    ASSERT_EQ(upright.getEndPoint(end), Zcad::eOk);
    expectNear(end, {0, 3, 4});

    ZcDbDatabase db;
    auto* block = new ZcDbBlockTableRecord;
    block->setName(L"MARK");
    ZcDbBlockTable* t = nullptr;
    db.getBlockTable(t, ZcDb::kForWrite);
    ZcDbObjectId mark;
    t->add(mark, block);
    block->close();
    t->close();
    addEntity(db, new ZcDbLine(ZcGePoint3d(0, 0, 0), ZcGePoint3d(2, 1, 0)), mark);
    auto* ref = new ZcDbBlockReference(ZcGePoint3d(10, 5, 0), mark);
    ref->setNormal(kDown);
    const ZcDbObjectId id = addEntity(db, ref);
    ZcDbEntity* e = nullptr;
    ASSERT_EQ(zcdbOpenObject(e, id, ZcDb::kForRead), Zcad::eOk);
    ASSERT_EQ(e->getGeomExtents(ext), Zcad::eOk);
    e->close();
    expectNear(ext.minPoint(), {-12, 5, 0});
    expectNear(ext.maxPoint(), {-10, 6, 0});
}
