// CurveQueriesTest.cpp - the curve helpers on polylines with bulges: point in
// polygon, crossings, polygon relations, section crossings, vertices,
// turning and direction.
#include <cmath>

#include "UtilTestSupport.h"

namespace {

// Puts curves with known geometry into a drawing and compares the answers of the query helpers
// with values worked out by hand. Most tests ask about one shared boundary, a square with a
// semicircular top at elevation 7, so that straight sides, an arc and a non-zero elevation are
// covered at once. Inputs are often preset to values that cannot be answers, which shows whether a
// failed call left them alone. The boundary tests also edit, undo and erase the curve between
// questions, because the helper keeps prepared boundaries and must not answer from an outdated
// one.
constexpr double kPi = 3.14159265358979323846;

// A 10 x 10 square whose top side is a semicircle bulging upwards (centre
// (5, 10), radius 5), shifted by (dx, dy), counter-clockwise, closed.
std::vector<TPolyVertex> cappedSquare(double dx = 0.0, double dy = 0.0)
{
    // The bulge belongs to the vertex where its segment starts, so the 1.0 at the third vertex
    // shapes the top from (10,10) to (0,10). Bulge 1 is a half circle, and a positive one on this
    // counter-clockwise outline swells outwards, up to (5,15).
    return {{dx + 0, dy + 0, 0, 0},
            {dx + 10, dy + 0, 0, 0},
            {dx + 10, dy + 10, 0, 1.0},
            {dx + 0, dy + 10, 0, 0}};
}

class CurveQueries : public utiltest::Drawing {
protected:
    void SetUp() override
    {
        // The base fixture goes first, as addPolyline needs its drawing.
        Drawing::SetUp();
        boundary = addPolyline(cappedSquare(), true, 7.0);
    }
    ZcDbObjectId boundary;
};

// The answer is 1 inside, 0 on the boundary and -1 outside. Several points are asked about twice
// with different tolerances, so that only the tolerance can change the answer.
TEST_F(CurveQueries, PointInPolygonOnNearAndOff)
{
    struct Row {
        const char* name;
        double x, y, tol;
        int where;
    };
    const double bx = 9.0, by = 10.0 + 3.0; // on the arc: 4^2 + 3^2 = 5^2
    const Row rows[] = {
        {"middle of the square", 5, 5, 1e-8, 1},
        {"inside the arc cap, above the chord", 5, 14, 1e-8, 1},
        {"just beyond the arc", 5, 15.01, 1e-8, -1},
        {"on the arc", bx, by, 1e-8, 0},
        {"1e-5 outside the arc, tolerance 1e-8", 5, 15 + 1e-5, 1e-8, -1},
        {"1e-5 outside the arc, tolerance 1e-4", 5, 15 + 1e-5, 1e-4, 0},
        {"on a straight side, tolerance 0", 10, 5, 0.0, 0},
        {"5e-5 right of a side, tolerance 1e-4", 10.00005, 5, 1e-4, 0},
        {"5e-5 right of a side, tolerance 1e-8", 10.00005, 5, 1e-8, -1},
        {"5e-5 left of a side, tolerance 1e-8", 9.99995, 5, 1e-8, 1},
        {"at a vertex", 0, 0, 0.0, 0},
        {"far outside", 20, 5, 1e-8, -1},
        {"a negative tolerance counts as 0", 5, 5, -1.0, 1},
    };
    for (const Row& row : rows) {
        // The elevation is far from the boundary's 7 and must not matter, since the test is made
        // in plan.
        const double pt[3] = {row.x, row.y, 123.0};
        // 99 is none of the three answers, so a call that succeeds without setting the result is
        // noticed.
        int where = 99;
        ASSERT_EQ(SiteUtil::isPtInPolyline(boundary, pt, where, row.tol), 0) << row.name;
        EXPECT_EQ(where, row.where) << row.name;
    }
}

TEST_F(CurveQueries, PointInPolygonAtSurveyCoordinates)
{
    // Doubles near 452317 are about 6e-11 apart, so the tolerance of 1e-8 is still meaningful
    // here. Products of such coordinates lose far more digits, which is what could spoil the
    // answer if it were worked out far from the curve.
    const ZcDbObjectId far = addPolyline(cappedSquare(452317.25, 201944.5), true);
    struct Row {
        const char* name;
        double x, y;
        int where;
    } rows[] = {
        {"inside the cap", 452317.25 + 5, 201944.5 + 14, 1},
        {"on a side", 452317.25 + 10, 201944.5 + 3, 0},
        {"a millimetre outside", 452317.25 + 10.001, 201944.5 + 3, -1},
    };
    for (const auto& row : rows) {
        int where = 99;
        ASSERT_EQ(SiteUtil::isPtInPolyline(far, ZcGePoint3d(row.x, row.y, 0), where, 1e-8), 0)
            << row.name;
        EXPECT_EQ(where, row.where) << row.name;
    }
}

TEST_F(CurveQueries, PointInOtherCurvesAndFailures)
{
    const ZcDbObjectId circle =
        add(new ZcDbCircle(ZcGePoint3d(0, 0, 0), ZcGeVector3d::kZAxis, 2.0));
    // An open polyline is closed by its chord from the end back to the start.
    const ZcDbObjectId open = addPolyline({{0, 0, 0, 0}, {10, 0, 0, 0}, {10, 10, 0, 0}}, false);
    const ZcDbObjectId text =
        add(new ZcDbText(ZcGePoint3d(0, 0, 0), L"T", ZcDbObjectId(), 1.0, 0.0));
    int where = 99;
    // The chord runs from (10,10) back to (0,0). (8,2) lies below it, within the triangle; (2,8)
    // lies above it, outside.
    const double centre[3] = {0, 0, 0}, inTriangle[3] = {8, 2, 0}, overChord[3] = {2, 8, 0};
    ASSERT_EQ(SiteUtil::isPtInPolyline(circle, centre, where, 1e-8), 0);
    EXPECT_EQ(where, 1);
    ASSERT_EQ(SiteUtil::isPtInPolyline(open, inTriangle, where, 1e-8), 0);
    EXPECT_EQ(where, 1);
    ASSERT_EQ(SiteUtil::isPtInPolyline(open, overChord, where, 1e-8), 0);
    EXPECT_EQ(where, -1);
    where = 99;
    // A text is no curve and a null id opens nothing. Both report an error and must not touch the
    // result preset above.
    EXPECT_EQ(SiteUtil::isPtInPolyline(text, centre, where, 1e-8), RTERROR);
    EXPECT_EQ(SiteUtil::isPtInPolyline(ZcDbObjectId(), centre, where, 1e-8), RTERROR);
    EXPECT_EQ(where, 99) << "a failed test leaves the answer alone";
}

// Boundaries are kept prepared between questions: every way the boundary can
// change is seen at once, also on more boundaries than are kept.
TEST_F(CurveQueries, PointInPolygonFollowsTheBoundary)
{
    // Two units outside the original right side at x = 10. It is inside when the side moves to 15
    // and outside again at 11.
    const double east[3] = {12, 5, 0};
    // Folds an error into 99, so one comparison checks both the return code and the answer.
    auto where = [](const ZcDbObjectId& id, const double* pt) {
        int w = 99;
        return SiteUtil::isPtInPolyline(id, pt, w, 1e-8) == 0 ? w : 99;
    };
    // Moves the two right-hand corners, which shifts the whole side to x. The polyline is opened
    // and closed in here, so each change is complete before the next question.
    auto widen = [&](double x) {
        ZcDbPolyline* pl = nullptr;
        ASSERT_EQ(zcdbOpenObject(pl, boundary, ZcDb::kForWrite), Zcad::eOk);
        pl->setPointAt(1, ZcGePoint2d(x, 0));
        pl->setPointAt(2, ZcGePoint2d(x, 10));
        pl->close();
    };
    // This first question lets the helper prepare the boundary; without it the change below would
    // not test an outdated copy.
    ASSERT_EQ(where(boundary, east), -1);
    widen(15);
    EXPECT_EQ(where(boundary, east), 1) << "changed after it was prepared";

    db()->beginUndoGroup();
    // Made inside its own undo group, so the undo below takes back exactly this change and returns
    // the side to 15.
    widen(11);
    db()->endUndoGroup();
    EXPECT_EQ(where(boundary, east), -1);
    ASSERT_EQ(db()->undoLastGroup(), Zcad::eOk);
    EXPECT_EQ(where(boundary, east), 1) << "undone";

    // Open for write, the curve answers as it is at each question.
    ZcDbPolyline* pl = nullptr;
    // Uses the variant that takes an open curve. The object stays open for write across both
    // questions, so no close can signal that it changed in between.
    ASSERT_EQ(zcdbOpenObject(pl, boundary, ZcDb::kForWrite), Zcad::eOk);
    int w = 99;
    ASSERT_EQ(SiteUtil::isPtInPolyline(pl, ZcGePoint3d(12, 5, 0), w, 1e-8), 0);
    EXPECT_EQ(w, 1);
    pl->setPointAt(1, ZcGePoint2d(11, 0));
    pl->setPointAt(2, ZcGePoint2d(11, 10));
    ASSERT_EQ(SiteUtil::isPtInPolyline(pl, ZcGePoint3d(12, 5, 0), w, 1e-8), 0);
    EXPECT_EQ(w, -1);
    pl->close();
    EXPECT_EQ(where(boundary, east), -1) << "closed again";

    // More boundaries than are kept, asked in turn.
    std::vector<ZcDbObjectId> squares;
    // Squares 100 apart and only 10 wide, so a point inside one is outside the others.
    for (int i = 0; i < 7; ++i)
        squares.push_back(addPolyline(cappedSquare(100.0 * i, 0), true));
    // Three rounds bring back squares that have been pushed out by the others in the meantime. An
    // answer taken from the wrong square would fail one of the two checks.
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 7; ++i) {
            const double in[3] = {100.0 * i + 5, 5, 0}, out[3] = {100.0 * i - 5, 5, 0};
            EXPECT_EQ(where(squares[std::size_t(i)], in), 1) << i;
            EXPECT_EQ(where(squares[std::size_t(i)], out), -1) << i;
        }

    // The boundary was prepared earlier, yet an erased one must give an error and not the
    // remembered answer.
    ASSERT_EQ(SiteUtil::deleteEntity(boundary), 0);
    EXPECT_EQ(where(boundary, east), 99) << "an erased boundary cannot be read";
}

TEST_F(CurveQueries, CrossingsOfALineWithAnArcSegment)
{
    // From (x - 5)^2 + (12 - 10)^2 = 25: r is the root of 21, about 4.583, and the crossings lie
    // near x = 0.417 and 9.583.
    const double r = std::sqrt(25.0 - 4.0); // the line y = 12 meets the cap at x = 5 -+ r
    struct Row {
        const char* name;
        ZcGePoint3d from, to;
        ZcDb::Intersect mode;
        std::vector<ZcGePoint3d> expected;
    };
    // The awkward cases are the tangent line, which counts as one crossing and not two equal ones,
    // and the overlap with a side, which has endless common points and is reported by its two
    // ends.
    const Row rows[] = {
        {"through the cap",
         {-5, 12, 0},
         {15, 12, 0},
         ZcDb::kOnBothOperands,
         {{5 - r, 12, 0}, {5 + r, 12, 0}}},
        {"tangent to the top of the cap",
         {0, 15, 0},
         {10, 15, 0},
         ZcDb::kOnBothOperands,
         {{5, 15, 0}}},
        {"above the cap", {0, 16, 0}, {10, 16, 0}, ZcDb::kOnBothOperands, {}},
        {"short of the cap", {-5, 12, 0}, {-1, 12, 0}, ZcDb::kOnBothOperands, {}},
        {"short of the cap, extended",
         {-5, 12, 0},
         {-1, 12, 0},
         ZcDb::kExtendThis,
         {{5 - r, 12, 0}, {5 + r, 12, 0}}},
        {"along a side: both ends of the overlap",
         {10, -5, 0},
         {10, 20, 0},
         ZcDb::kOnBothOperands,
         {{10, 0, 0}, {10, 10, 0}}},
        {"into a corner", {15, -5, 0}, {10, 0, 0}, ZcDb::kOnBothOperands, {{10, 0, 0}}},
    };
    for (const Row& row : rows) {
        // The line is a local object outside the drawing, so the variant taking open entities is
        // used and only the boundary has to be opened and closed.
        ZcDbLine line(row.from, row.to);
        ZcDbEntity* bnd = nullptr;
        ASSERT_EQ(zcdbOpenZcDbEntity(bnd, boundary, ZcDb::kForRead), Zcad::eOk);
        ZcGePoint3dArray pts;
        // kExtendThis lengthens the first curve, the line. From -5 to -1 it stops short of the
        // cap; extended, it gives both crossings.
        const int result = SiteUtil::intersectPts2D(&line, bnd, pts, row.mode, false);
        bnd->close();
        ASSERT_EQ(result, 0) << row.name;
        // Checked before the loop, which would otherwise index past the expected points.
        ASSERT_EQ(pts.length(), static_cast<int>(row.expected.size())) << row.name;
        for (int i = 0; i < pts.length(); ++i) {
            EXPECT_NEAR(pts[i].x, row.expected[i].x, 1e-9) << row.name << " point " << i;
            EXPECT_NEAR(pts[i].y, row.expected[i].y, 1e-9) << row.name << " point " << i;
            EXPECT_EQ(pts[i].z, 0.0) << row.name;
        }
    }
}

TEST_F(CurveQueries, CrossingsKeepTheFirstCurvesElevationWhenAsked)
{
    const ZcDbObjectId line = addLine(-5, 12, 0, 15, 12, 0);
    ZcGePoint3dArray pts;
    // The last argument decides the elevation: true takes it from the first curve, false sets it
    // to 0. The line itself lies at 0, so the 7 can only come from the boundary.
    ASSERT_EQ(SiteUtil::intersectPts2D(boundary, line, pts, ZcDb::kOnBothOperands, true), 0);
    ASSERT_EQ(pts.length(), 2);
    EXPECT_EQ(pts[0].z, 7.0) << "the boundary lies at elevation 7";
    ASSERT_EQ(SiteUtil::intersectPts2D(boundary, line, pts, ZcDb::kOnBothOperands, false), 0);
    EXPECT_EQ(pts[0].z, 0.0);
    const ZcDbObjectId point = add(new ZcDbPoint(ZcGePoint3d(1, 1, 1)));
    EXPECT_EQ(SiteUtil::intersectPts2D(boundary, point, pts), RTERROR);
    // The array still held two crossings from the call before, so a refused call empties it.
    EXPECT_EQ(pts.length(), 0);
}

TEST_F(CurveQueries, PolygonRelations)
{
    struct Row {
        const char* name;
        std::vector<TPolyVertex> curve;
        bool closed;
        int relation;
    };
    // The relation is 1 for inside, 2 for outside, 3 for crossing and 4 for running along the
    // boundary only. Touching without passing through does not count as crossing, and a curve that
    // encircles the boundary counts as outside. Where a curve partly follows a side, the part that
    // leaves the boundary decides.
    const Row rows[] = {
        {"small square inside", {{2, 2, 0, 0}, {4, 2, 0, 0}, {4, 4, 0, 0}, {2, 4, 0, 0}}, true, 1},
        {"inside, touching a side with its end", {{5, 5, 0, 0}, {10, 5, 0, 0}}, false, 1},
        {"inside the cap only", {{3, 12, 0, 0}, {7, 12, 0, 0}}, false, 1},
        {"outside", {{20, 20, 0, 0}, {25, 25, 0, 0}}, false, 2},
        {"outside, touching a side with its end", {{10, 5, 0, 0}, {15, 5, 0, 0}}, false, 2},
        {"outside, touching the cap's top", {{0, 15, 0, 0}, {10, 15, 0, 0}}, false, 2},
        {"encircling the boundary",
         {{-10, -10, 0, 0}, {30, -10, 0, 0}, {30, 30, 0, 0}, {-10, 30, 0, 0}},
         true,
         2},
        {"crossing a side", {{5, 5, 0, 0}, {15, 5, 0, 0}}, false, 3},
        {"crossing the cap", {{5, 12, 0, 0}, {5, 20, 0, 0}}, false, 3},
        {"an arc leaving through a side", {{5, 5, 0, 1.0}, {15, 5, 0, 0}}, false, 3},
        {"along a side", {{10, 2, 0, 0}, {10, 8, 0, 0}}, false, 4},
        {"along a side, then outside", {{10, 2, 0, 0}, {10, 8, 0, 0}, {14, 8, 0, 0}}, false, 2},
    };
    for (const Row& row : rows) {
        const ZcDbObjectId curve = addPolyline(row.curve, row.closed);
        // The boundary is the first argument; the relation describes where the second curve lies
        // with respect to it.
        EXPECT_EQ(SiteUtil::getPolygonsGeom(boundary, curve, 0), row.relation) << row.name;
    }
    const ZcDbObjectId text =
        add(new ZcDbText(ZcGePoint3d(0, 0, 0), L"T", ZcDbObjectId(), 1.0, 0.0));
    // A text has no outline to compare, which is an error and not one more relation.
    EXPECT_EQ(SiteUtil::getPolygonsGeom(boundary, text, 0), RTERROR);
}

TEST_F(CurveQueries, SectionCrossingsGiveStationElevationAndSource)
{
    // A 3D segment line rising from 100 to 120 and a contour at 50 that the
    // section p-q crosses twice (its bulge makes it come back).
    ZcDbObjectId segment, contour;
    // Rises by 1 per unit of x, so the elevation at a crossing shows whether it was interpolated
    // along the line.
    const double a[3] = {0, 5, 100}, b[3] = {20, 5, 120};
    ASSERT_EQ(SiteUtil::createLine(a, b, L"SEG", srcSegment, nullptr, nullptr, &segment), 0);
    const std::vector<TPolyVertex> contourVertices = {{3, -2, 50, 0}, {3, 12, 50, 0}};
    ASSERT_EQ(SiteUtil::createPolyline(contourVertices, 0, L"CONT", srcDtmContour, nullptr, nullptr,
                                       &contour),
              0);
    const double p[3] = {5, 0, 0}, q[3] = {-5, 10, 0};
    // p-q runs from (5, 0) to (-5, 10): it meets the contour x = 3 at (3, 2)
    // and the segment y = 5 at (0, 5).
    std::vector<DP4> out{DP4(-1, -1, -1, -1)};
    // Each call adds to what the vector already holds. The records follow the order of the calls,
    // not the stations: the segment at station 7.07 comes before the contour at 2.83.
    ASSERT_EQ(SiteUtil::calcIntersectPts(segment, p, q, out, false), 0);
    ASSERT_EQ(SiteUtil::calcIntersectPts(contour, p, q, out, false), 0);
    ASSERT_EQ(out.size(), 3u) << "records are appended";
    EXPECT_EQ(out[0].first, -1.0);
    // The station is the plan distance from p: from (5,0) to (0,5) it is the root of 50, about
    // 7.07.
    EXPECT_NEAR(out[1].first, std::hypot(5.0, 5.0), 1e-9);
    EXPECT_NEAR(out[1].second, 100.0 + 20.0 * (0.0 / 20.0), 1e-9);
    // The third and fourth values are the crossing's x and y.
    EXPECT_NEAR(out[1].third, 0.0, 1e-9);
    EXPECT_NEAR(out[1].fourth, 5.0, 1e-9);
    EXPECT_EQ(out[1].tag, srcSegment);
    // The handle value leads back from a record to the entity that was cut.
    EXPECT_EQ(out[1].ref, static_cast<std::int64_t>(segment.handle().value()));
    EXPECT_NEAR(out[2].first, std::hypot(2.0, 2.0), 1e-9);
    EXPECT_NEAR(out[2].second, 50.0, 1e-12);
    EXPECT_EQ(out[2].tag, srcDtmContour);

    // Sorted: the records of one call by station.
    const ZcDbObjectId zigzag = addPolyline({{-10, 15, 0, 0}, {10, -5, 0, 0}}, false, 30.0);
    std::vector<DP4> sorted;
    ASSERT_EQ(SiteUtil::calcIntersectPts(zigzag, p, q, sorted, true), 0);
    ASSERT_EQ(sorted.size(), 2u) << "collinear overlap: both of its ends";
    EXPECT_LT(sorted[0].first, sorted[1].first);
    // The ends of the overlap are p and q themselves: stations 0 and about 14.14.
    EXPECT_NEAR(sorted[0].first, 0.0, 1e-9);
    EXPECT_NEAR(sorted[1].first, std::hypot(10.0, 10.0), 1e-9);
    EXPECT_EQ(SiteUtil::calcIntersectPts(zigzag, p, p, sorted, true), RTERROR)
        << "a section line without length";
}

// Reads a line, an arc, a circle and a 3D polyline as vertices with bulges, and refuses the kinds
// that cannot be written that way.
TEST_F(CurveQueries, VerticesOfEveryCurveKind)
{
    struct Row {
        const char* name;
        ZcDbEntity* entity;
        int result;
        std::vector<TPolyVertex> vertices;
        int flags;
    };
    ZcGePoint3dArray pts3d;
    pts3d.append(ZcGePoint3d(0, 0, 1));
    pts3d.append(ZcGePoint3d(5, 0, 2));
    pts3d.append(ZcGePoint3d(5, 5, 3));
    // The quarter arc gets a bulge of tan(90/4 degrees). A circle becomes two half circles with
    // bulge 1 and is closed. Flag 9 is closed (1) plus 3D polyline (8). The ellipse has no
    // vertices to give, yet its flag still says closed.
    const Row rows[] = {
        {"line",
         new ZcDbLine(ZcGePoint3d(1, 2, 3), ZcGePoint3d(4, 5, 6)),
         0,
         {{1, 2, 3, 0}, {4, 5, 6, 0}},
         0},
        {"quarter arc",
         new ZcDbArc(ZcGePoint3d(0, 0, 2), 1.0, 0.0, kPi / 2),
         0,
         {{1, 0, 2, std::tan(kPi / 8)}, {0, 1, 2, 0}},
         0},
        {"circle",
         new ZcDbCircle(ZcGePoint3d(0, 0, 0), ZcGeVector3d::kZAxis, 3.0),
         0,
         {{3, 0, 0, 1}, {-3, 0, 0, 1}},
         1},
        {"3D polyline",
         new ZcDb3dPolyline(ZcDb::k3dSimplePoly, pts3d, true),
         0,
         {{0, 0, 1, 0}, {5, 0, 2, 0}, {5, 5, 3, 0}},
         9},
        {"ellipse",
         new ZcDbEllipse(ZcGePoint3d(0, 0, 0), ZcGeVector3d::kZAxis, ZcGeVector3d(2, 0, 0), 0.5),
         RTERROR,
         {},
         1},
        {"point", new ZcDbPoint(ZcGePoint3d(0, 0, 0)), RTERROR, {}, 0},
    };
    for (const Row& row : rows) {
        const ZcDbObjectId id = add(row.entity);
        // Starts with a stray vertex, so a reader that appends would return one too many.
        std::vector<TPolyVertex> read{{9, 9, 9, 9}};
        ASSERT_EQ(SiteUtil::getPolyVertices(id, read), row.result) << row.name;
        EXPECT_EQ(SiteUtil::getPolylineFlag(id), row.flags) << row.name;
        // Rows that must fail have no vertices to compare.
        if (row.result != 0)
            continue;
        ASSERT_EQ(read.size(), row.vertices.size()) << row.name;
        for (std::size_t i = 0; i < read.size(); ++i) {
            EXPECT_EQ(read[i] == row.vertices[i], 1) << row.name << " vertex " << i;
            // The elevation gets a check of its own with a tight tolerance, so an error in z is
            // reported as such.
            EXPECT_NEAR(read[i].z, row.vertices[i].z, 1e-12) << row.name << " vertex " << i;
        }
    }
    std::vector<TPolyVertex> read;
    ASSERT_EQ(SiteUtil::getPolyVertices(boundary, read), 0);
    EXPECT_EQ(read.size(), 4u) << "a closed polyline does not repeat its first vertex";
    EXPECT_EQ(read[2].bulge, 1.0);
    EXPECT_EQ(read[0].z, 7.0);
}

TEST_F(CurveQueries, AnAreaIsEnclosedByAClosedCurveOrOneDrawnBackToItsStart)
{
    const auto opened = [&](const ZcDbObjectId& id) {
        ZcDbCurve* curve = nullptr;
        // If the open fails, curve stays null; enclosesArea answers false for null, as the last
        // check confirms, and the close is skipped.
        EXPECT_EQ(zcdbOpenObject(curve, id, ZcDb::kForRead), Zcad::eOk);
        const bool encloses = SiteUtil::enclosesArea(curve);
        if (curve)
            curve->close();
        return encloses;
    };
    // The last vertex repeats the first while the closed flag is off, so only the coordinates show
    // that the outline comes back.
    const std::vector<TPolyVertex> back{{0, 0, 0, 0}, {10, 0, 0, 0}, {10, 5, 0, 0}, {0, 0, 0, 0}};
    const std::vector<TPolyVertex> open{{0, 0, 0, 0}, {10, 0, 0, 0}, {10, 5, 0, 0}};
    EXPECT_TRUE(opened(boundary)) << "closed";
    EXPECT_TRUE(opened(addPolyline(back, false))) << "drawn back to its start";
    EXPECT_FALSE(opened(addPolyline(open, false))) << "open";
    // Its start and end coincide, so comparing the two ends is not enough: a line must be ruled
    // out by its kind.
    EXPECT_FALSE(opened(addLine(3, 3, 0, 3, 3, 0))) << "a line, even of no length";
    EXPECT_TRUE(opened(add(new ZcDbCircle(ZcGePoint3d(0, 0, 0), ZcGeVector3d::kZAxis, 3.0))));
    EXPECT_FALSE(SiteUtil::enclosesArea(nullptr));
}

TEST_F(CurveQueries, TurningAndDirection)
{
    std::vector<TPolyVertex> clockwise = cappedSquare();
    std::reverse(clockwise.begin(), clockwise.end());
    bool ccw = false;
    ASSERT_EQ(SiteUtil::getTurnOfPolygon(boundary, ccw), 0);
    EXPECT_TRUE(ccw);
    // Up the y axis and back over (10,0): the signed area is -50, so this triangle turns
    // clockwise.
    ASSERT_EQ(SiteUtil::getTurnOfPolygon(
                  addPolyline({{0, 0, 0, 0}, {0, 10, 0, 0}, {10, 0, 0, 0}}, true), ccw),
              0);
    EXPECT_FALSE(ccw);
    // Set to the opposite of the last answer, so the check below shows that a failed call leaves
    // it alone.
    ccw = true;
    EXPECT_EQ(SiteUtil::getTurnOfPolygon(addLine(0, 0, 0, 5, 5, 0), ccw), RTERROR)
        << "encloses nothing";
    EXPECT_TRUE(ccw);
    // Outlines whose signed area is 0: an hourglass with lobes turning
    // opposite ways reads the turn of its lowest corner; a line walked
    // there and back has none.
    const std::vector<TPolyVertex> hourglass = {{50, 50, 0, 0},   {150, 50, 0, 0},
                                                {100, 100, 0, 0}, {50, 150, 0, 0},
                                                {150, 150, 0, 0}, {100, 100, 0, 0}};
    // The lower lobe has area +2500 and the upper one -2500, so the sum cannot decide. The lowest
    // corner belongs to the lower lobe, which turns counter-clockwise.
    ASSERT_EQ(SiteUtil::getTurnOfPolygon(addPolyline(hourglass, true), ccw), 0);
    EXPECT_TRUE(ccw) << "hourglass";
    ASSERT_EQ(
        SiteUtil::getTurnOfPolygon(
            addPolyline(std::vector<TPolyVertex>(hourglass.rbegin(), hourglass.rend()), true), ccw),
        0);
    // The same points in reverse order turn each lobe round, so the answer must flip as well.
    EXPECT_FALSE(ccw) << "hourglass drawn the other way";
    EXPECT_EQ(
        SiteUtil::getTurnOfPolygon(
            addPolyline({{0, 0, 0, 0}, {10, 0, 0, 0}, {20, 0, 0, 0}, {10, 0, 0, 0}}, true), ccw),
        RTERROR)
        << "there and back";

    struct Row {
        const char* name;
        ZcGePoint3d from, to;
        // Rotation is the direction in which a text along the curve can be read, so west turns
        // into east and south into north. South-east stays at 315 degrees. The probe is the
        // rotation plus 90 degrees, brought back into one full turn: 315 + 90 gives 45.
        double rotation, probe;
    } rows[] = {
        {"eastwards", {0, 0, 0}, {10, 0, 0}, 0.0, kPi / 2},
        {"westwards reads eastwards", {10, 0, 0}, {0, 0, 0}, 0.0, kPi / 2},
        {"northwards", {0, 0, 0}, {0, 10, 0}, kPi / 2, kPi},
        {"southwards reads northwards", {0, 10, 0}, {0, 0, 0}, kPi / 2, kPi},
        {"south-east", {0, 0, 0}, {10, -10, 0}, 7 * kPi / 4, kPi / 4},
    };
    for (const auto& row : rows) {
        ZcDbLine line(row.from, row.to);
        // The point lies beside all of these lines, 5 units from the eastward one, so it need not
        // be on the curve.
        const double at[3] = {5, 5, 0};
        // Negative start values cannot be mistaken for the expected angles, the smallest of which
        // is 0.
        double rotation = -1, probe = -1;
        ASSERT_EQ(SiteUtil::getCurveDirection(&line, at, rotation, probe), 0) << row.name;
        EXPECT_NEAR(rotation, row.rotation, 1e-12) << row.name;
        EXPECT_NEAR(probe, row.probe, 1e-12) << row.name;
    }
}

} // namespace
