// ContoursTest.cpp - intersection contours with elevations on the integer
// grid (the 3D form of PolyPolyInterArea), also of two drawing curves
// (PolyPolyIntersection): the curves' vertices, turning and elevations, the
// results and what is left alone on failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "PolygonFunctions.h"
#include "PolygonTestSupport.h"
#include "ZcMem.h"

using namespace polytest;

namespace {

// How a ring is drawn: closed in its own order, closed in reverse (the
// rings below run counter-clockwise, so clockwise), or open with the first
// vertex repeated at the end.
enum class Drawn { Closed, Clockwise, OpenOnStart };

const char* nameOf(Drawn d)
{
    switch (d) {
    case Drawn::Closed:
        return "closed";
    case Drawn::Clockwise:
        return "closed clockwise";
    case Drawn::OpenOnStart:
        return "open, ending on its start";
    }
    return "";
}

std::unique_ptr<ZcDbCurve> drawnAs(Ring3 r, Drawn drawn)
{
    if (drawn == Drawn::Clockwise)
        std::reverse(r.begin(), r.end());
    if (drawn == Drawn::OpenOnStart)
        r.push_back(r.front());
    return polyline(r, drawn != Drawn::OpenOnStart);
}

// A lightweight polyline at one elevation; bulges by vertex index.
std::unique_ptr<ZcDbCurve> lwpoly(const Ring& r, double elevation,
                                  const std::vector<double>& bulges = {})
{
    auto p = std::make_unique<ZcDbPolyline>();
    for (unsigned i = 0; i < r.size(); ++i)
        p->addVertexAt(i, ZcGePoint2d(r[i].first, r[i].second),
                       i < bulges.size() ? bulges[i] : 0.0);
    p->setElevation(elevation);
    p->setClosed(true);
    return p;
}

// Every expected ring is one of the contours, each contour matched once.
::testing::AssertionResult sameContours(const std::vector<Ring3>& got,
                                        const std::vector<Ring3>& expected)
{
    if (got.size() != expected.size())
        return ::testing::AssertionFailure()
               << got.size() << " contours, expected " << expected.size();
    std::vector<bool> used(got.size(), false);
    for (size_t e = 0; e < expected.size(); ++e) {
        bool found = false;
        for (size_t g = 0; g < got.size() && !found; ++g) {
            if (!used[g] && sameRing3(got[g], expected[e], 1e-9))
                used[g] = found = true;
        }
        if (!found) {
            ::testing::AssertionResult r = ::testing::AssertionFailure();
            r << "expected contour " << e << " is missing; got:";
            for (const Ring3& g : got)
                r << "\n  " << describe(g);
            return r;
        }
    }
    return ::testing::AssertionSuccess();
}

const Ring kSquare10 = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
// A U open at the top: two arms of 10 x 10 on a base 30 x 10.
const Ring kU = {{0, 0}, {30, 0}, {30, 20}, {20, 20}, {20, 10}, {10, 10}, {10, 20}, {0, 20}};
// A 30 x 30 frame round the hole (10, 10)-(20, 20), the hole reached from
// the right side by a slit 2 wide.
const Ring kFrame = {{0, 0},   {30, 0},  {30, 14}, {20, 14}, {20, 10}, {10, 10},
                     {10, 20}, {20, 20}, {20, 16}, {30, 16}, {30, 30}, {0, 30}};

struct ContourCase {
    const char* name;
    Ring3 a;
    Ring3 b;
    double area;
    bool crossed;
    std::vector<Ring3> contours; // in order, counter-clockwise
};

void PrintTo(const ContourCase& c, std::ostream* os)
{
    *os << c.name;
}

const ContourCase kContourCases[] = {
    {"shifted_squares",
     flat(kSquare10),
     flat(shifted(kSquare10, 5, 5)),
     25.0,
     true,
     {flat({{5, 5}, {10, 5}, {10, 10}, {5, 10}})}},
    // Crossings take the elevation along the edge of the first polygon;
    // vertices keep their own.
    {"elevations_along_the_first_polygon",
     {{0, 0, 0}, {10, 0, 0}, {10, 10, 10}, {0, 10, 10}},
     flat(shifted(kSquare10, 5, 5), 99),
     25.0,
     true,
     {{{5, 5, 99}, {10, 5, 5}, {10, 10, 10}, {5, 10, 10}}}},
    {"triangle_inside_square",
     flat(kSquare10, 3),
     {{2, 2, 1}, {8, 3, 2}, {4, 7, 3}},
     14.0,
     false,
     {{{2, 2, 1}, {8, 3, 2}, {4, 7, 3}}}},
    {"square_inside_triangle_given_second",
     {{-10, -10, 7}, {30, -10, 7}, {0, 30, 7}},
     {{2, 2, 1}, {4, 2, 2}, {4, 4, 3}, {2, 4, 4}},
     4.0,
     false,
     {{{2, 2, 1}, {4, 2, 2}, {4, 4, 3}, {2, 4, 4}}}},
    {"disjoint", flat(kSquare10), flat(shifted(kSquare10, 30, 0)), 0.0, false, {}},
    {"identical_squares",
     flat(kSquare10, 1),
     flat(kSquare10, 2),
     100.0,
     true,
     {flat(kSquare10, 1)}},
    // A triangle of a terrain model cut by a grid cell: the band hatching's
    // second pass.
    {"triangle_across_cell_corner",
     {{0, 0, 0}, {10, 0, 10}, {10, 10, 10}, {0, 10, 0}},
     {{6, 6, 1}, {16, 6, 2}, {6, 16, 3}},
     16.0,
     true,
     {{{6, 6, 1}, {10, 6, 10}, {10, 10, 10}, {6, 10, 6}}}},
    // The same with the cell's corner on the triangle's long side.
    {"cell_corner_on_triangle_side",
     {{0, 0, 0}, {10, 0, 10}, {10, 10, 10}, {0, 10, 0}},
     {{6, 6, 1}, {14, 6, 2}, {6, 14, 3}},
     16.0,
     true,
     {{{6, 6, 1}, {10, 6, 10}, {10, 10, 10}, {6, 10, 6}}}},
    // The triangle's last vertex is its only one strictly inside the square;
    // the two others lie on the square's boundary.
    {"triangle_with_two_vertices_on_the_boundary",
     flat(kSquare10),
     {{0, 0, 1}, {10, 0, 2}, {5, 5, 3}},
     25.0,
     true,
     {{{0, 0, 1}, {10, 0, 2}, {5, 5, 3}}}},
    {"concave_meets_a_bar_twice",
     flat(kU, 1),
     flat({{-5, 15}, {35, 15}, {35, 25}, {-5, 25}}, 2),
     100.0,
     true,
     {flat({{20, 15}, {30, 15}, {30, 20}, {20, 20}}, 1),
      flat({{0, 15}, {10, 15}, {10, 20}, {0, 20}}, 1)}},
    {"square_over_the_hole_of_a_frame",
     flat(kFrame, 1),
     flat({{5, 5}, {25, 5}, {25, 25}, {5, 25}}, 2),
     290.0,
     true,
     {{{5, 5, 2},
       {25, 5, 2},
       {25, 14, 1},
       {20, 14, 1},
       {20, 10, 1},
       {10, 10, 1},
       {10, 20, 1},
       {20, 20, 1},
       {20, 16, 1},
       {25, 16, 1},
       {25, 25, 2},
       {5, 25, 2}}}},
    {"square_in_the_hole_of_a_frame",
     flat(kFrame),
     flat({{12, 12}, {18, 12}, {18, 18}, {12, 18}}),
     0.0,
     false,
     {}},
    // The second polygon's vertices on the first one's edges keep their own
    // elevation.
    {"sharing_part_of_two_edges",
     flat(kSquare10, 1),
     flat({{0, 5}, {10, 5}, {10, 15}, {0, 15}}, 2),
     50.0,
     true,
     {{{0, 5, 2}, {10, 5, 2}, {10, 10, 1}, {0, 10, 1}}}},
    {"sharing_one_edge_only", flat(kSquare10), flat(shifted(kSquare10, 10, 0)), 0.0, false, {}},
    {"touching_at_a_corner", flat(kSquare10), flat(shifted(kSquare10, 10, 10)), 0.0, false, {}},
};

class ContourCases : public ::testing::TestWithParam<ContourCase> {};

TEST_P(ContourCases, AreaContoursAndElevations)
{
    const ContourCase& c = GetParam();
    for (double scale : {1.0, 1e-3}) {
        SCOPED_TRACE(scale == 1.0 ? "as given" : "a thousand times smaller");
        double f2 = scale * scale;
        bool crossed = !c.crossed;
        int count = -1;
        int* counts = nullptr;
        double *xs = nullptr, *ys = nullptr, *zs = nullptr;
        double area = PolyPolyInterArea(pts(scaled(c.a, scale)), pts(scaled(c.b, scale)), crossed,
                                        count, counts, xs, ys, zs);
        EXPECT_NEAR(area, c.area * f2, 1e-9 * std::max(1.0, c.area) * f2);
        EXPECT_EQ(crossed, c.crossed);
        ASSERT_EQ(count, static_cast<int>(c.contours.size()));
        if (c.contours.empty()) {
            EXPECT_EQ(counts, nullptr);
            EXPECT_EQ(xs, nullptr);
            EXPECT_EQ(zs, nullptr);
            continue;
        }
        std::vector<Ring3> got = contoursOf(count, counts, xs, ys, zs);
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(sameRing3(got[i], scaled(c.contours[i], scale), 1e-9 * scale))
                << "contour " << i;
        zcdbFree(counts);
        zcdbFree(xs);
        zcdbFree(ys);
        zcdbFree(zs);
    }
}

// Each case drawn as 3D polylines three ways: a clockwise curve is read in
// reverse, and an open curve ending on its start is the closed one, so all
// give the same contours (in any order).
TEST_P(ContourCases, SameFromCurvesDrawnAnyWay)
{
    const ContourCase& c = GetParam();
    for (Drawn drawn : {Drawn::Closed, Drawn::Clockwise, Drawn::OpenOnStart}) {
        SCOPED_TRACE(nameOf(drawn));
        auto a = drawnAs(c.a, drawn);
        auto b = drawnAs(c.b, drawn == Drawn::Closed ? Drawn::Closed : Drawn::Clockwise);
        ContourOutputs out;
        double area = -7.0;
        ASSERT_EQ(PolyPolyIntersection(a.get(), b.get(), area, out.crossed, out.count, out.counts,
                                       out.xs, out.ys, out.zs),
                  c.area > 0.0 ? kPolygonsOverlap : kPolygonsApart);
        EXPECT_NEAR(area, c.area, 1e-9 * std::max(1.0, c.area));
        EXPECT_EQ(out.crossed, c.crossed);
        EXPECT_TRUE(sameContours(out.contours(), c.contours));
        if (c.contours.empty()) {
            EXPECT_TRUE(out.arraysUnwritten());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Polygons, ContourCases, ::testing::ValuesIn(kContourCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(Contours, TooFewPointsLeaveEverythingAlone)
{
    bool crossed = true;
    int count = 5;
    int* counts = nullptr;
    double *xs = nullptr, *ys = nullptr, *zs = nullptr;
    EXPECT_EQ(PolyPolyInterArea(pts(flat({{0, 0}, {1, 1}})), pts(flat(kSquare10)), crossed, count,
                                counts, xs, ys, zs),
              0.0);
    EXPECT_TRUE(crossed);
    EXPECT_EQ(count, 5);
}

// A lightweight polyline gives its elevation to its vertices and to the
// crossings on its edges; its arcs are followed within a millimetre by an
// outline that keeps their area, so a square overlapping the cap of an arc
// overlaps the cap's own area.
TEST(CurveIntersection, LightweightPolylinesAtTheirElevationWithTheirArcs)
{
    // Top side (10, 10) to (0, 10) a half circle about (5, 10) bulging up
    // to y = 15.
    auto capped = lwpoly(kSquare10, 4.0, {0, 0, 1.0, 0});
    const double quarter = M_PI * 25 / 4;
    {
        // Over the square's upper right quarter and the right half of the cap.
        auto square = lwpoly(shifted(kSquare10, 5, 5), 9.0);
        ContourOutputs out;
        double area = -7.0;
        ASSERT_EQ(PolyPolyIntersection(capped.get(), square.get(), area, out.crossed, out.count,
                                       out.counts, out.xs, out.ys, out.zs),
                  kPolygonsOverlap);
        EXPECT_NEAR(area, 25.0 + quarter, 1e-6 * (25.0 + quarter));
        const std::vector<Ring3> contours = out.contours();
        ASSERT_EQ(contours.size(), 1u);
        for (const P3& v : contours[0]) {
            // The square's corner inside the capped one has the square's
            // elevation; everything else lies on the capped outline.
            const bool corner = v[0] == 5 && v[1] == 5;
            EXPECT_EQ(v[2], corner ? 9.0 : 4.0) << v[0] << "," << v[1];
            if (!corner && v[1] > 10) { // within 1 mm inside the arc, a third of it outside
                EXPECT_NEAR(std::hypot(v[0] - 5, v[1] - 10), 5.0 - 1e-3 / 3, 2e-3 / 3 + 1e-9);
            }
        }
    }
    {
        // Wholly inside the cap, clear of its arc.
        auto inCap = lwpoly({{3, 11}, {7, 11}, {7, 13}, {3, 13}}, 9.0);
        ContourOutputs out;
        double area = -7.0;
        EXPECT_EQ(PolyPolyIntersection(capped.get(), inCap.get(), area, out.crossed, out.count,
                                       out.counts, out.xs, out.ys, out.zs),
                  kPolygonsOverlap);
        EXPECT_NEAR(area, 8.0, 1e-9);
    }
    {
        // An arc encloses its segment: a half circle of radius 3.
        ZcDbArc arc(ZcGePoint3d(5, 5, 0), 3.0, 0.0, M_PI);
        auto square = polyline(flat(kSquare10));
        ContourOutputs out;
        double area = -7.0;
        EXPECT_EQ(PolyPolyIntersection(&arc, square.get(), area, out.crossed, out.count, out.counts,
                                       out.xs, out.ys, out.zs),
                  kPolygonsOverlap);
        EXPECT_NEAR(area, M_PI * 9 / 2, 1e-3 * M_PI * 3);
    }
}

// Curves that are not polygons: nothing is written when a curve cannot be
// read or encloses nothing.
TEST(CurveIntersection, CurvesThatAreNotPolygons)
{
    auto square = polyline(flat(kSquare10));
    struct Row {
        const char* name;
        std::unique_ptr<ZcDbCurve> curve;
        int result;
    };
    Row rows[] = {
        {"no curve", nullptr, kPolygonCurveUnreadable},
        {"ellipse",
         std::make_unique<ZcDbEllipse>(ZcGePoint3d(5, 5, 0), ZcGeVector3d::kZAxis,
                                       ZcGeVector3d(4, 0, 0), 0.5),
         kPolygonCurveUnreadable},
        {"line", std::make_unique<ZcDbLine>(ZcGePoint3d(0, 0, 0), ZcGePoint3d(10, 10, 0)),
         kPolygonCurveUnreadable},
        {"collinear vertices", polyline(flat({{0, 0}, {5, 5}, {10, 10}})), kPolygonCurveUnreadable},
        {"empty polyline", std::make_unique<ZcDbPolyline>(), kPolygonCurveUnreadable},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (bool first : {true, false}) {
            ContourOutputs out;
            double area = -7.0;
            const ZcDbCurve* a = first ? row.curve.get() : square.get();
            const ZcDbCurve* b = first ? square.get() : row.curve.get();
            EXPECT_EQ(PolyPolyIntersection(a, b, area, out.crossed, out.count, out.counts, out.xs,
                                           out.ys, out.zs),
                      row.result);
            EXPECT_EQ(area, -7.0) << "left as it was";
            EXPECT_TRUE(out.crossed) << "left as it was";
            EXPECT_EQ(out.count, -3) << "left as it was";
            EXPECT_TRUE(out.arraysUnwritten());
        }
    }
}

} // namespace
