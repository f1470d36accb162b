// CurveEditTest.cpp - cutting curves, making two curves meet, joining a chain
// into a polyline, lightweight conversion and the vertices of the drawing's
// polylines.
#include <cmath>

#include "UtilTestSupport.h"

namespace {

using utiltest::Chain;

// Edits curves in a drawing and checks the result by reading the vertices or line ends back.
// Cutting and converting replace the given entity by new ones and erase it, connecting changes the
// given curves in place, and joining adds a polyline and leaves its sources alone. The checks
// therefore look at erased flags, ids and entity counts as well as at coordinates. Refused
// operations must leave the drawing as it was, and several tests pair a success with a refusal
// that differs only in a limit or a distance.
class CurveEdit : public utiltest::Drawing {
protected:
    // The kernel-free view of a line's ends.
    std::pair<ZcGePoint3d, ZcGePoint3d> ends(const ZcDbObjectId& line) const
    {
        // Zeroed, so a failed read gives defined values. The failure is reported with EXPECT,
        // because ASSERT cannot be used in a function that returns a value.
        double s[3] = {}, e[3] = {};
        EXPECT_EQ(SiteUtil::getLinePts(line, s, e), 0);
        return {ZcGePoint3d(s[0], s[1], s[2]), ZcGePoint3d(e[0], e[1], e[2])};
    }
};

TEST_F(CurveEdit, BreakALineKeepsItsLookAndTag)
{
    ZcDbObjectId line;
    const double a[3] = {0, 0, 0}, b[3] = {10, 0, 10};
    ASSERT_EQ(SiteUtil::createLine(a, b, L"EDGE", srcGrid, nullptr, nullptr, &line), 0);
    // Taken before the cut, as the original line is erased by it.
    const Chain tag = xdataOf(line);

    // The point has elevation 0, while the line is at 4 where x is 4. The cut is located in plan
    // and takes its elevation from the line.
    const double at[3] = {4, 0, 0};
    ZcDbObjectIdArray pieces;
    ASSERT_EQ(SiteUtil::breakEntityAt(line, at, &pieces), 0);
    ASSERT_EQ(pieces.length(), 2);
    EXPECT_TRUE(line.isErased());
    EXPECT_EQ(ends(pieces[0]).first, ZcGePoint3d(0, 0, 0));
    EXPECT_EQ(ends(pieces[0]).second, ZcGePoint3d(4, 0, 4)) << "the cut lies on the 3D line";
    EXPECT_EQ(ends(pieces[1]).second, ZcGePoint3d(10, 0, 10));
    // Both pieces must carry the look and tag, not only the first.
    for (const ZcDbObjectId& piece : pieces) {
        EXPECT_EQ(xdataOf(piece), tag);
        wchar_t* layer = SiteUtil::getEntLayer(piece);
        EXPECT_STREQ(layer, L"EDGE");
        zcutDelBuffer(layer);
    }
}

TEST_F(CurveEdit, BreakAtAnEndOrOffTheCurve)
{
    const ZcDbObjectId line = addLine(0, 0, 0, 10, 0, 0);
    ZcDbObjectIdArray pieces;
    // One point is exactly on the end, the other 0.01 beside the line. The first is a success with
    // no pieces, the second an error; the line survives both.
    const double end[3] = {10, 0, 0}, off[3] = {5, 0.01, 0};
    EXPECT_EQ(SiteUtil::breakEntityAt(line, end, &pieces), 0);
    EXPECT_EQ(pieces.length(), 0) << "nothing to cut at an end";
    EXPECT_FALSE(line.isErased());
    EXPECT_EQ(SiteUtil::breakEntityAt(line, off, &pieces), RTERROR);
    EXPECT_FALSE(line.isErased());
}

TEST_F(CurveEdit, BreakAClosedPolylineOpensIt)
{
    const ZcDbObjectId square =
        addPolyline({{0, 0, 0, 0}, {10, 0, 0, 0}, {10, 10, 0, 0}, {0, 10, 0, 0}}, true);
    // Middle of the right-hand side, so the cut has to add a vertex and cannot reuse one.
    const double at[3] = {10, 5, 0};
    ZcDbObjectIdArray pieces;
    ASSERT_EQ(SiteUtil::breakEntityAt(square, at, &pieces), 0);
    // One cut opens a closed curve and does not divide it, hence a single piece.
    ASSERT_EQ(pieces.length(), 1);
    std::vector<TPolyVertex> v;
    ASSERT_EQ(SiteUtil::getPolyVertices(pieces[0], v), 0);
    EXPECT_EQ(SiteUtil::getPolylineFlag(pieces[0]) & 1, 0);
    // The four corners plus the cut point at both ends: (10,5), (10,10), (0,10), (0,0), (10,0),
    // (10,5).
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v.front() == TPolyVertex(10, 5), 1);
    EXPECT_EQ(v.back() == TPolyVertex(10, 5), 1);
}

TEST_F(CurveEdit, JoinAChainInAnyOrderAndDirection)
{
    // (0,0)-(10,0), then a half circle up to (10,10) drawn as an arc, then
    // (0,10)-(10,10) drawn backwards.
    const ZcDbObjectId first = addLine(0, 0, 0, 10, 0, 0);
    const ZcDbObjectId back = addLine(0, 10, 0, 10, 10, 0);
    // Centre (10,5) and radius 5, from -90 to 90 degrees: it runs from (10,0) through (15,5) to
    // (10,10).
    const ZcDbObjectId arc = add(new ZcDbArc(ZcGePoint3d(10, 5, 0), 5.0, -M_PI / 2, M_PI / 2));
    ZcDbObjectIdArray others;
    // The backward line is listed first although it touches only the arc. A join that took the
    // curves in the given order would find a gap after the first line.
    others.append(back);
    others.append(arc);
    ZcDbObjectId joined;
    ASSERT_EQ(SiteUtil::joinToPolyline(first, others, joined), 0);
    std::vector<TPolyVertex> v;
    ASSERT_EQ(SiteUtil::getPolyVertices(joined, v), 0);
    // Three curves have six ends, and two pairs of them coincide, which leaves four vertices.
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0] == TPolyVertex(0, 0, 0, 0), 1);
    EXPECT_EQ(v[1] == TPolyVertex(10, 0, 0, 1.0), 1) << "the arc as a half-circle bulge";
    EXPECT_EQ(v[2] == TPolyVertex(10, 10, 0, 0), 1);
    // The backward line was drawn from (0,10) to (10,10), so it has been turned round to end here.
    EXPECT_EQ(v[3] == TPolyVertex(0, 10, 0, 0), 1);
    EXPECT_FALSE(first.isErased()) << "the given curves stay";
    EXPECT_EQ(SiteUtil::IsEntity(joined, L"LWPOLYLINE"), 1);

    ZcDbObjectId alone;
    // An empty list is allowed: the single line simply becomes a polyline of two vertices.
    ASSERT_EQ(SiteUtil::joinToPolyline(first, ZcDbObjectIdArray(), alone), 0);
    ASSERT_EQ(SiteUtil::getPolyVertices(alone, v), 0);
    EXPECT_EQ(v.size(), 2u);
}

TEST_F(CurveEdit, JoinRefusesAGap)
{
    const ZcDbObjectId a = addLine(0, 0, 0, 10, 0, 0);
    ZcDbObjectIdArray others;
    others.append(addLine(10.1, 0, 0, 20, 0, 0));
    // Counted after both lines are in the drawing, so only a polyline left by the failed join
    // could change it.
    const std::size_t before = entities().size();
    ZcDbObjectId joined;
    EXPECT_EQ(SiteUtil::joinToPolyline(a, others, joined), RTERROR);
    EXPECT_TRUE(joined.isNull());
    EXPECT_EQ(entities().size(), before);
}

TEST_F(CurveEdit, ConnectExtendsBothEndsToTheirCrossing)
{
    // The same geometry with two limits. Each line has to grow by 0.5, which is within 1.0 but
    // beyond 0.4.
    struct Row {
        const char* name;
        double limit;
        int result;
        ZcGePoint3d aEnd, bStart;
    } rows[] = {
        {"within the limit", 1.0, 0, {10, 0, 0}, {10, 0, 0}},
        {"beyond the limit", 0.4, RTERROR, {9.5, 0, 0}, {10, 0.5, 0}},
    };
    for (const auto& row : rows) {
        // a runs east and stops 0.5 short of x = 10; b runs north from 0.5
        // above y = 0: extended, they meet at (10, 0).
        const ZcDbObjectId a = addLine(0, 0, 0, 9.5, 0, 0);
        // Both lines are drawn anew in each pass, because a successful connection changes them.
        const ZcDbObjectId b = addLine(10, 0.5, 0, 10, 10, 0);
        EXPECT_EQ(SiteUtil::connect2Entities(a, b, row.limit), row.result) << row.name;
        // In the refused row these are the original ends: neither line may be moved when the pair
        // cannot be connected.
        EXPECT_EQ(ends(a).second, row.aEnd) << row.name;
        EXPECT_EQ(ends(b).first, row.bStart) << row.name;
    }
}

TEST_F(CurveEdit, ConnectAPolylineArcEndAndParallelLines)
{
    // A polyline ending in a quarter arc from (0,0) to (5,5) about (0,5):
    // to reach y = 9.8 it must grow along its circle to (1.4, 9.8); the circle
    // never reaches y = 10.2.
    const double bulge = std::tan(M_PI / 8); // a quarter circle
    const ZcDbObjectId arcEnd = addPolyline({{-5, 0, 0, 0}, {0, 0, 0, bulge}, {5, 5, 0, 0}}, false);
    const ZcDbObjectId cap = addLine(-2, 10.2, 0, 20, 10.2, 0);
    const ZcDbObjectId low = addLine(-2, 9.8, 0, 20, 9.8, 0);
    // The circle's highest point is (0,10), so y = 10.2 stays out of reach whatever the limit. A
    // straight extension along the end tangent would wrongly find a meeting point.
    EXPECT_EQ(SiteUtil::connect2Entities(arcEnd, cap, 1.0), RTERROR);
    ASSERT_EQ(SiteUtil::connect2Entities(arcEnd, low, 10.0), 0);
    std::vector<TPolyVertex> v;
    ASSERT_EQ(SiteUtil::getPolyVertices(arcEnd, v), 0);
    ASSERT_EQ(v.size(), 3u);
    // From x^2 + (9.8 - 5)^2 = 25: 25 - 23.04 = 1.96, so x is 1.4.
    EXPECT_NEAR(v[2].x, std::sqrt(25.0 - 4.8 * 4.8), 1e-9);
    EXPECT_NEAR(v[2].y, 9.8, 1e-9);
    EXPECT_NEAR(std::hypot(v[2].x - 0.0, v[2].y - 5.0), 5.0, 1e-9) << "still on the arc's circle";
    ZcGePoint3dArray meet;
    ASSERT_EQ(SiteUtil::intersectPts2D(arcEnd, low, meet), 0);
    // The full circle also meets y = 9.8 at x = -1.4. A single crossing shows that the arc stopped
    // at the first one.
    EXPECT_EQ(meet.length(), 1);

    // Parallel lines 0.3 apart end to end: b's near end moves onto a's.
    const ZcDbObjectId a = addLine(0, 20, 0, 10, 20, 0);
    const ZcDbObjectId b = addLine(10.2, 20.2, 0, 20, 20.2, 0);
    // The near ends differ by 0.2 in both directions, about 0.283 in all: too far for 0.1, near
    // enough for 0.5.
    EXPECT_EQ(SiteUtil::connect2Entities(a, b, 0.1), RTERROR);
    ASSERT_EQ(SiteUtil::connect2Entities(a, b, 0.5), 0);
    // Parallel lines have no crossing to extend to, so the second curve's end moves and the first
    // stays put.
    EXPECT_EQ(ends(b).first, ZcGePoint3d(10, 20, 0));
    EXPECT_EQ(ends(a).second, ZcGePoint3d(10, 20, 0));
}

// The same quarter arc, drawn by another program mirrored: a polyline and
// an arc seen from below (normal (0, 0, -1), the plane's x along the
// world's -x). Each grows where it lies in the world and keeps its plane.
TEST_F(CurveEdit, ConnectCurvesSeenFromBelowWhereTheyLie)
{
    const ZcGeVector3d down(0, 0, -1);
    auto* pl = new ZcDbPolyline;
    // Coordinates in the polyline's own plane, where world x is negated: (5,0) lies at world
    // (-5,0) and (-5,5) at world (5,5). The bulge is negative because the mirrored view also
    // reverses the turn.
    pl->addVertexAt(0, {5, 0});
    pl->addVertexAt(1, {0, 0}, -std::tan(M_PI / 8));
    pl->addVertexAt(2, {-5, 5});
    pl->setNormal(down);
    auto* arc = new ZcDbArc(ZcGePoint3d(0, 5, 0), down, 5.0, M_PI, 1.5 * M_PI);
    for (ZcDbCurve* curve : std::initializer_list<ZcDbCurve*>{pl, arc}) {
        SCOPED_TRACE(curve->isA()->name());
        ZcGePoint3d before;
        curve->getStartPoint(before);
        const ZcDbObjectId id = add(curve);
        const ZcDbObjectId low = addLine(-2, 9.8, 0, 20, 9.8, 0);
        ASSERT_EQ(SiteUtil::connect2Entities(id, low, 10.0), 0);
        ZcDbCurve* grown = nullptr;
        ASSERT_EQ(zcdbOpenObject(grown, id, ZcDb::kForRead), Zcad::eOk);
        ZcGePoint3d start, end;
        grown->getStartPoint(start);
        grown->getEndPoint(end);
        // The normal is read before the curve is closed, since the pointer may not be used
        // afterwards.
        const double z = ZcDbArc::cast(grown) ? ZcDbArc::cast(grown)->normal().z
                                              : ZcDbPolyline::cast(grown)->normal().z;
        grown->close();
        EXPECT_EQ(z, -1.0);
        EXPECT_NEAR(end.x, std::sqrt(25.0 - 4.8 * 4.8), 1e-9);
        EXPECT_NEAR(end.y, 9.8, 1e-9);
        EXPECT_NEAR(std::hypot(end.x, end.y - 5.0), 5.0, 1e-9) << "still on the arc's circle";
        EXPECT_NEAR(start.distanceTo(before), 0.0, 1e-9) << "the other end stays";
    }
}

TEST_F(CurveEdit, ConvertHeavyPolylinesKeepingTheTag)
{
    ZcGePoint3dArray pts;
    pts.append(ZcGePoint3d(0, 0, 40));
    pts.append(ZcGePoint3d(10, 0, 41));
    pts.append(ZcGePoint3d(10, 10, 42));
    ZcDbObjectId id = add(new ZcDb3dPolyline(ZcDb::k3dSimplePoly, pts, false));
    {
        ZcDbEntity* ent = nullptr;
        ASSERT_EQ(zcdbOpenZcDbEntity(ent, id, ZcDb::kForWrite), Zcad::eOk);
        resbuf* tag = zcutBuildList(1001, L"ACAD", 1000, L"SOURCE=202", 0);
        // The entity keeps its own copy of the list, so the caller still releases it on the next
        // line.
        ASSERT_EQ(ent->setXData(tag), Zcad::eOk);
        zcutRelRb(tag);
        ent->close();
    }
    // The conversion replaces the id it is given, so the old one is saved to check that its entity
    // was erased.
    const ZcDbObjectId old = id;
    ASSERT_EQ(SiteUtil::convert3dPoly(id), 0);
    EXPECT_NE(id, old);
    EXPECT_TRUE(old.isErased());
    EXPECT_EQ(SiteUtil::IsEntity(id, L"LWPOLYLINE"), 1);
    EXPECT_EQ(xdataOf(id), (Chain{{1001, L"ACAD"}, {1000, L"SOURCE=202"}}));
    std::vector<TPolyVertex> v;
    ASSERT_EQ(SiteUtil::getPolyVertices(id, v), 0);
    ASSERT_EQ(v.size(), 3u);
    // The source vertices were at 40, 41 and 42. The lightweight polyline has one elevation, and
    // the last vertex shows which was kept.
    EXPECT_EQ(v[2].z, 40.0) << "the first vertex's elevation";
    ZcDbObjectId same = id;
    EXPECT_EQ(SiteUtil::convert3dPoly(same), 0);
    EXPECT_EQ(same, id) << "a lightweight polyline stays";
    ZcDbObjectId line = addLine(0, 0, 0, 1, 1, 1);
    EXPECT_EQ(SiteUtil::convert3dPoly(line), RTERROR);
}

TEST_F(CurveEdit, ExtractTheVerticesOfContours)
{
    const std::vector<TPolyVertex> c1 = {{0, 0, 10, 0}, {5, 0, 10, 0}, {5, 5, 10, 0}};
    const std::vector<TPolyVertex> c2 = {{5, 5, 10, 0}, {9, 9, 10, 0}};
    ASSERT_EQ(SiteUtil::createPolyline(c1, 0, L"C", srcDtmContour), 0);
    ASSERT_EQ(SiteUtil::createPolyline(c2, 0, L"C", srcDtmContour), 0);
    ASSERT_EQ(SiteUtil::createPolyline({{0, 9, 3, 0}, {1, 9, 3, 0}}, 0, L"C", srcCodeLine), 0);
    // Starts with one stray record. The count and the place of (9,9) at index 3 below show that
    // old contents are dropped.
    std::vector<SurvPoint> points{SurvPoint()};
    // The contours have 3 + 2 vertices and share (5,5), which is taken once: 4 points. The code
    // line is left out.
    ASSERT_EQ(SiteUtil::extractPoints(points, true), 4);
    EXPECT_EQ(points[3].x, 9.0);
    EXPECT_EQ(points[3].z, 10.0);
    EXPECT_EQ(points[3].index, -1);
    wchar_t handle[17];
    ASSERT_EQ(SiteUtil::objIdToHandleStr(entities()[1], handle), 0);
    EXPECT_STREQ(points[3].handle, handle) << "each point names its polyline";
    // Without the contour restriction the code line's two vertices are added to the four: 6.
    EXPECT_EQ(SiteUtil::extractPoints(points, false), 6);
}

} // namespace
