// DatabaseCurveTest.cpp - the curve entities answer through the curve
// kernel: parameters, distances, areas, extents, intersections with extension
// modes, offsets and splits as new entities, and joins.
#include "ZcDb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {
void expectNear(const ZcGePoint3d& a, const ZcGePoint3d& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
    EXPECT_NEAR(a.z, b.z, 1e-9);
}

// An L-shaped polyline with a quarter-circle bulge on its second segment.
std::unique_ptr<ZcDbPolyline> bentPolyline()
{
    auto p = std::make_unique<ZcDbPolyline>();
    p->addVertexAt(0, {0, 0});
    p->addVertexAt(1, {10, 0}, std::tan(M_PI / 8)); // quarter turn counter-clockwise
    p->addVertexAt(2, {20, 10});
    p->setElevation(5);
    return p;
}
} // namespace

TEST(DatabaseCurve, ParametersDistancesAndPointsAgree)
{
    struct Row {
        const char* name;
        std::unique_ptr<ZcDbCurve> curve;
        double param;
        ZcGePoint3d point;
        double dist;
    };
    Row rows[] = {
        {"line",
         std::make_unique<ZcDbLine>(ZcGePoint3d(0, 0, 0), ZcGePoint3d(3, 4, 0)),
         2.5,
         {1.5, 2, 0},
         2.5},
        {"arc",
         std::make_unique<ZcDbArc>(ZcGePoint3d(1, 1, 0), 2.0, 0.0, M_PI),
         M_PI / 2,
         {1, 3, 0},
         M_PI},
        {"polyline",
         bentPolyline(),
         1.5,
         {10 + 10 * std::sin(M_PI / 4), 10 - 10 * std::cos(M_PI / 4), 5},
         10 + 10 * M_PI / 4},
    };
    for (Row& r : rows) {
        SCOPED_TRACE(r.name);
        ZcGePoint3d p;
        ASSERT_EQ(r.curve->getPointAtParam(r.param, p), Zcad::eOk);
        expectNear(p, r.point);
        double param = 0, dist = 0;
        ASSERT_EQ(r.curve->getParamAtPoint(r.point, param), Zcad::eOk);
        EXPECT_NEAR(param, r.param, 1e-9);
        ASSERT_EQ(r.curve->getDistAtParam(r.param, dist), Zcad::eOk);
        EXPECT_NEAR(dist, r.dist, 1e-9);
        ASSERT_EQ(r.curve->getPointAtDist(r.dist, p), Zcad::eOk);
        expectNear(p, r.point);
        double end = 0;
        r.curve->getEndParam(end);
        EXPECT_EQ(r.curve->getPointAtParam(end + 1, p), Zcad::eInvalidInput);
        EXPECT_EQ(r.curve->getParamAtPoint(ZcGePoint3d(100, 100, 0), param), Zcad::eNotOnCurve);
    }
}

TEST(DatabaseCurve, AreasLengthsAndExtentsAreExact)
{
    auto p = bentPolyline();
    p->setClosed(true);
    double area = 0, length = 0;
    ASSERT_EQ(p->getArea(area), Zcad::eOk);
    // Triangle (0,0) (10,0) (20,10) plus the circular segment of the bulge.
    double segment = 100 * (M_PI / 2 - 1) / 2;
    EXPECT_NEAR(area, 50 + segment, 1e-9);
    ASSERT_EQ(p->getLength(length), Zcad::eOk);
    EXPECT_NEAR(length, 10 + 10 * M_PI / 2 + std::sqrt(500.0), 1e-9);

    ZcDbArc arc(ZcGePoint3d(0, 0, 0), 1.0, 0.25, M_PI / 2 + 0.25);
    ZcDbExtents ext;
    ASSERT_EQ(arc.getGeomExtents(ext), Zcad::eOk);
    EXPECT_NEAR(ext.maxPoint().y, 1.0, 1e-12); // the top of the circle lies on the arc
    EXPECT_NEAR(ext.maxPoint().x, std::cos(0.25), 1e-12);
}

TEST(DatabaseCurve, IntersectionsFollowTheExtensionMode)
{
    ZcDbLine line(ZcGePoint3d(-5, 0, 0), ZcGePoint3d(-3, 0, 0));
    ZcDbCircle circle(ZcGePoint3d(0, 0, 0), ZcGeVector3d(0, 0, 1), 1.0);
    struct Row {
        ZcDb::Intersect mode;
        int count;
    };
    for (Row r : {Row{ZcDb::kOnBothOperands, 0}, Row{ZcDb::kExtendArg, 0},
                  Row{ZcDb::kExtendThis, 2}, Row{ZcDb::kExtendBoth, 2}}) {
        ZcGePoint3dArray pts;
        ASSERT_EQ(line.intersectWith(&circle, r.mode, pts), Zcad::eOk);
        ASSERT_EQ(pts.length(), r.count) << int(r.mode);
        if (r.count == 2) {
            expectNear(pts[0], {-1, 0, 0}); // ordered along the line
            expectNear(pts[1], {1, 0, 0});
        }
    }
    ZcDbPoint notACurve(ZcGePoint3d(0, 0, 0));
    ZcGePoint3dArray pts;
    EXPECT_EQ(line.intersectWith(&notACurve, ZcDb::kOnBothOperands, pts), Zcad::eNotApplicable);
}

TEST(DatabaseCurve, OffsetsAndSplitsAreNewEntitiesWithTheSourceProperties)
{
    auto p = bentPolyline();
    p->setColorIndex(3);
    ZcDbVoidPtrArray out;
    ASSERT_EQ(p->getOffsetCurves(1.0, out), Zcad::eOk);
    ASSERT_EQ(out.length(), 1);
    auto* off = static_cast<ZcDbCurve*>(out[0]);
    ASSERT_NE(ZcDbPolyline::cast(off), nullptr);
    EXPECT_EQ(off->colorIndex(), 3);
    ZcGePoint3d start;
    off->getStartPoint(start);
    expectNear(start, {0, -1, 5}); // to the right of the direction of travel
    delete off;

    ZcDbLine line(ZcGePoint3d(0, 0, 0), ZcGePoint3d(10, 0, 0));
    ZcGePoint3dArray at;
    at.append(ZcGePoint3d(7, 0, 0));
    at.append(ZcGePoint3d(2, 0, 0));
    ZcDbVoidPtrArray pieces;
    ASSERT_EQ(line.getSplitCurves(at, pieces), Zcad::eOk);
    ASSERT_EQ(pieces.length(), 3);
    double lengths[3];
    for (int i = 0; i < 3; ++i) {
        auto* piece = static_cast<ZcDbLine*>(pieces[i]);
        piece->getLength(lengths[i]);
        delete piece;
    }
    EXPECT_NEAR(lengths[0], 2, 1e-12);
    EXPECT_NEAR(lengths[1], 5, 1e-12);
    EXPECT_NEAR(lengths[2], 3, 1e-12);
    ZcGePoint3dArray off2;
    off2.append(ZcGePoint3d(5, 1, 0));
    EXPECT_EQ(line.getSplitCurves(off2, pieces), Zcad::eNotOnCurve);
}

TEST(DatabaseCurve, PolylinesJoinCurvesThatTouchTheirEnds)
{
    ZcDbPolyline p;
    p.addVertexAt(0, {0, 0});
    p.addVertexAt(1, {10, 0});
    ZcDbLine touching(ZcGePoint3d(10, 5, 0), ZcGePoint3d(10, 0, 0)); // reversed on joining
    ZcDbLine far(ZcGePoint3d(50, 50, 0), ZcGePoint3d(60, 50, 0));
    ZcDbArc arc(ZcGePoint3d(0, 5, 0), 5.0, M_PI, 3 * M_PI / 2); // ends at the polyline's start
    ZcDbVoidPtrArray others;
    others.append(&far);
    others.append(&touching);
    others.append(&arc);
    ZcGeIntArray joined;
    ASSERT_EQ(p.joinEntities(others, joined), Zcad::eOk);
    EXPECT_EQ(joined.length(), 2);
    EXPECT_TRUE(joined.contains(1));
    EXPECT_TRUE(joined.contains(2));
    ASSERT_EQ(p.numVerts(), 4u);
    ZcGePoint3d s, e;
    p.getStartPoint(s);
    p.getEndPoint(e);
    expectNear(s, {-5, 5, 0});
    expectNear(e, {10, 5, 0});
    double bulge = 0;
    p.getBulgeAt(0, bulge);
    EXPECT_NEAR(bulge, std::tan(M_PI / 8), 1e-12);
    EXPECT_EQ(p.joinEntity(&far), Zcad::eCannotJoin);
}

// Vertices keep each their own bulge, widths and identifier through
// insertions and removals before them, reversal and a reset, whether the
// polyline has such values on one vertex or on none.
TEST(DatabaseCurve, PolylineVerticesKeepTheirValuesThroughEdits)
{
    using V = ZcDbPolyline::Vertex;
    auto all = [](const ZcDbPolyline& p) {
        std::vector<V> out;
        for (unsigned i = 0; i < p.numVerts(); ++i)
            out.push_back(p.vertexAt(i));
        return out;
    };
    ZcDbPolyline p;
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(p.addVertexAt(unsigned(i), {double(i), 0}), Zcad::eOk);
    EXPECT_FALSE(p.hasBulges());
    EXPECT_FALSE(p.hasWidth());
    ASSERT_EQ(p.setBulgeAt(2, 0.5), Zcad::eOk);
    ASSERT_EQ(p.addVertexAt(1, {0.5, 1}, 0.0, 1.0, 2.0, 7), Zcad::eOk);
    ASSERT_EQ(p.removeVertexAt(0), Zcad::eOk);
    EXPECT_TRUE(p.hasBulges());
    EXPECT_TRUE(p.hasWidth());
    const std::vector<V> edited = {{{0.5, 1}, 0.0, 1.0, 2.0, 7},
                                   {{1, 0}, 0.0, 0.0, 0.0, 0},
                                   {{2, 0}, 0.5, 0.0, 0.0, 0},
                                   {{3, 0}, 0.0, 0.0, 0.0, 0}};
    EXPECT_EQ(all(p), edited);
    // Reversed, each segment keeps its bulge (turned) and its widths
    // (swapped); the identifiers stay with no vertex.
    ASSERT_EQ(p.reverseCurve(), Zcad::eOk);
    const std::vector<V> reversed = {{{3, 0}, -0.5, 0.0, 0.0, 0},
                                     {{2, 0}, 0.0, 0.0, 0.0, 0},
                                     {{1, 0}, 0.0, 2.0, 1.0, 0},
                                     {{0.5, 1}, 0.0, 0.0, 0.0, 0}};
    EXPECT_EQ(all(p), reversed);
    // A bulge of -0 is kept as given, also where no vertex has a bulge yet.
    ZcDbPolyline q;
    ASSERT_EQ(q.addVertexAt(0, {0, 0}, -0.0), Zcad::eOk);
    double b = 0;
    ASSERT_EQ(q.getBulgeAt(0, b), Zcad::eOk);
    EXPECT_TRUE(std::signbit(b));
    ASSERT_EQ(p.reset(true, 2), Zcad::eOk);
    EXPECT_EQ(all(p), std::vector<V>(reversed.begin(), reversed.begin() + 2));
    EXPECT_EQ(p.addVertexAt(5, {9, 9}), Zcad::eInvalidIndex);
    EXPECT_EQ(p.setWidthsAt(1, -1, 0), Zcad::eInvalidInput);
    ASSERT_EQ(p.reset(false, 0), Zcad::eOk);
    EXPECT_EQ(p.numVerts(), 0u);
    EXPECT_FALSE(p.hasBulges());
}

// A polyline fitted by a spline holds the frame it was fitted to and the
// points of the curve it shows: length, extents and reversal are the shown
// curve's, and the frame stays the frame.
TEST(DatabaseCurve, FittedPolylinesAnswerForTheCurveTheyShow)
{
    // Frame (0,0) (0,100) (100,100) first, then the fit (0,0) (10,0) (20,0):
    // the shown curve is 20 long and lies on the x axis.
    ZcGePoint3dArray points;
    for (auto [x, y] :
         {std::pair{0.0, 0.0}, {0.0, 100.0}, {100.0, 100.0}, {0.0, 0.0}, {10.0, 0.0}, {20.0, 0.0}})
        points.append(ZcGePoint3d(x, y, 0));
    auto flat = std::make_unique<ZcDb2dPolyline>(ZcDb::k2dSimplePoly, points);
    auto solid = std::make_unique<ZcDb3dPolyline>(ZcDb::k3dSimplePoly, points);
    ASSERT_EQ(flat->setPolylineFlags(4, 6), Zcad::eOk);
    ASSERT_EQ(solid->setPolylineFlags(4, 5), Zcad::eOk);
    EXPECT_EQ(flat->polyType(), ZcDb::k2dCubicSplinePoly);
    EXPECT_EQ(solid->polyType(), ZcDb::k3dQuadSplinePoly);
    for (ZcDbPolylineBase* p : {static_cast<ZcDbPolylineBase*>(flat.get()),
                                static_cast<ZcDbPolylineBase*>(solid.get())}) {
        std::size_t i = 0;
        for (ZcDbEntity* v : p->vertexObjects()) {
            const std::int16_t frame = i++ < 3 ? 16 : 8;
            if (auto* v2 = ZcDb2dVertex::cast(v))
                ASSERT_EQ(v2->setVertexFlags(frame), Zcad::eOk);
            else
                ASSERT_EQ(ZcDb3dPolylineVertex::cast(v)->setVertexFlags(std::int16_t(32 | frame)),
                          Zcad::eOk);
        }
        double length = 0;
        ASSERT_EQ(p->getLength(length), Zcad::eOk);
        EXPECT_NEAR(length, 20.0, 1e-12);
        ZcDbExtents ext;
        ASSERT_EQ(p->getGeomExtents(ext), Zcad::eOk);
        expectNear(ext.minPoint(), ZcGePoint3d(0, 0, 0));
        expectNear(ext.maxPoint(), ZcGePoint3d(20, 0, 0));
        ZcGePoint3d end;
        ASSERT_EQ(p->getEndPoint(end), Zcad::eOk);
        expectNear(end, ZcGePoint3d(20, 0, 0));

        // Reversed: the shown points and the frame each run the other way,
        // and every vertex keeps what it is.
        ASSERT_EQ(p->reverseCurve(), Zcad::eOk);
        std::vector<ZcGePoint3d> at;
        std::vector<bool> frame;
        std::unique_ptr<ZcDbObjectIterator> it(p->vertexIterator());
        for (it->start(); !it->done(); it->step()) {
            const ZcDbEntity* v = it->entity();
            if (auto* v2 = ZcDb2dVertex::cast(v)) {
                at.push_back(v2->position());
                frame.push_back(v2->vertexType() == ZcDb::k2dSplineCtlVertex);
            } else {
                auto* v3 = ZcDb3dPolylineVertex::cast(v);
                at.push_back(v3->position());
                frame.push_back(v3->vertexType() == ZcDb::k3dControlVertex);
            }
        }
        ASSERT_EQ(at.size(), 6u);
        EXPECT_EQ(frame, std::vector<bool>({true, true, true, false, false, false}));
        expectNear(at[0], ZcGePoint3d(100, 100, 0));
        expectNear(at[2], ZcGePoint3d(0, 0, 0));
        expectNear(at[3], ZcGePoint3d(20, 0, 0));
        expectNear(at[5], ZcGePoint3d(0, 0, 0));
    }
}
