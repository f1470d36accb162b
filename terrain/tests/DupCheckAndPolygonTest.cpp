// DupCheckAndPolygonTest.cpp - the duplicate point check of a loaded model,
// and polygons cut into triangles.
#include <cmath>

#include "PolygonFunctions.h"
#include "TerrainTestSupport.h"
#include "ZcMem.h"

using terraintest::TerrainTest;

namespace {

// Gives each point the same elevation 1, so the points of a test differ in plan, id and flags
// alone.
DtmPoint pt(int id, double x, double y, int flags = 0)
{
    DtmPoint p;
    const double xyz[3] = {x, y, 1.0};
    p.set(xyz, id, flags);
    return p;
}

} // namespace

TEST(DupCheck, CoincidentPointsPairUpWithTheirNeighbourInOrder)
{
    // Indexes 0, 2 and 3 share (5, 5). The pairs hold ids and link a point to the next one at the
    // same place: 10-12 and 12-13, with no 10-13.
    CDtm m(std::vector<DtmPoint>{pt(10, 5, 5), pt(11, 0, 0), pt(12, 5, 5), pt(13, 5, 5),
                                 pt(14, 1, 1)});
    std::vector<IPoint> pairs;
    EXPECT_EQ(m.checkDupPoints(0, pairs, false), 2);
    EXPECT_EQ(pairs, (std::vector<IPoint>{{10, 12}, {12, 13}}));
    for (const DtmPoint& p : m.points)
        EXPECT_EQ(p.flags, 0);
    pairs.clear();
    // Marking sets 0x80 on the second point of a pair, so the first of the three at (5, 5) stays
    // unmarked and stands for the place.
    EXPECT_EQ(m.checkDupPoints(0, pairs, true), 2);
    EXPECT_EQ(m.points[0].flags, 0);
    EXPECT_EQ(m.points[2].flags, 0x80);
    EXPECT_EQ(m.points[3].flags, 0x80);
    // Marked points take no further part.
    pairs.clear();
    EXPECT_EQ(m.checkDupPoints(0, pairs, true), 0);
}

TEST_F(TerrainTest, DupCheckFindsNearPointsAlongTheEdges)
{
    // Within 0.1 lie points 2 and 4, 0.05 apart, and points 0 and 5, about 0.022 apart, but 5
    // comes already marked.
    CDtm m(std::vector<DtmPoint>{pt(0, 0, 0), pt(1, 10, 0), pt(2, 10, 10), pt(3, 0, 10),
                                 pt(4, 10.05, 10), pt(5, 0.02, 0.01, 0x80), pt(6, 5, 5)});
    std::vector<IPoint> pairs{{1, 2}}; // already there: kept once, not counted
    EXPECT_EQ(m.checkDupPoints(0.1, pairs, true), 0 + 1);
    EXPECT_EQ(pairs, (std::vector<IPoint>{{1, 2}, {2, 4}}));
    EXPECT_EQ(m.points[4].flags, 0x80);
    EXPECT_EQ(m.points[2].flags, 0);
    // The test never triangulated: the check with a tolerance built the triangles itself and left
    // them in the model.
    EXPECT_GT(m.getNOfTri(), 0);
    // The pair of the marked point (0, 5) was never looked at.
}

TEST_F(TerrainTest, PolygonTriangulationDeliversTheCornersAsGiven)
{
    // Cutting a polygon must add nothing to the survey point list, so its size is compared at the
    // end.
    const std::size_t before = site->pointHandles.size();
    struct Row {
        const char* name;
        std::vector<ZcGePoint3d> polygon;
        bool inside;
        int triangles;
        double area;
    };
    const std::vector<ZcGePoint3d> quad{{0, 0, 1}, {10, 0, 2}, {12, 8, 3}, {-1, 9, 4}};
    // An L: its notch lies inside the hull of its corners.
    const std::vector<ZcGePoint3d> ell{{0, 0, 1}, {10, 0, 1}, {10, 4, 2},
                                       {4, 4, 2}, {4, 10, 3}, {0, 10, 3}};
    std::vector<ZcGePoint3d> closedEll = ell;
    closedEll.push_back(ell.front());
    // The L covers 10 x 4 + 4 x 6 = 64, and its six corners give 6 - 2 = 4 triangles. The hull
    // adds the notch triangle (10, 4)-(4, 4)-(4, 10) of 18, making 82 in five.
    const Row rows[] = {
        {"convex quadrilateral", quad, false, 2, 98},
        {"L, inside only", ell, true, 4, 64},
        {"L, whole hull", ell, false, 5, 82},
        {"L given closed", closedEll, true, 4, 64},
    };
    for (const Row& r : rows) {
        double* xs = nullptr;
        double* ys = nullptr;
        double* zs = nullptr;
        const int n = TriangulatePolygon(r.polygon, xs, ys, zs, r.inside);
        ASSERT_EQ(n, r.triangles) << r.name;
        double area = 0;
        for (int t = 0; t < n; ++t) {
            // Triangle t takes the entries 3t to 3t + 2 of the three arrays.
            const double* x = xs + 3 * t;
            const double* y = ys + 3 * t;
            const double a = (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]);
            EXPECT_GT(a, 0) << r.name; // counter-clockwise
            area += a / 2;
            for (int k = 0; k < 3; ++k) {
                // Compared without a tolerance and with z, so a corner must come back unaltered,
                // not interpolated.
                bool corner = false;
                for (const ZcGePoint3d& p : r.polygon)
                    corner = corner ||
                             (p.x == xs[3 * t + k] && p.y == ys[3 * t + k] && p.z == zs[3 * t + k]);
                EXPECT_TRUE(corner) << r.name;
            }
        }
        EXPECT_NEAR(area, r.area, 1e-9) << r.name;
        // The arrays come allocated and are the caller's to give back through zcdbFree.
        zcdbFree(xs);
        zcdbFree(ys);
        zcdbFree(zs);
    }
    EXPECT_EQ(site->pointHandles.size(), before);
}

TEST(PolygonTriangulation, DegeneratePolygonsGiveNothing)
{
    const std::vector<std::vector<ZcGePoint3d>> polygons{
        {},
        {{0, 0, 0}, {1, 1, 0}},
        {{0, 0, 0}, {0, 0, 0}, {1, 1, 0}},            // two distinct vertices
        {{0, 0, 0}, {1, 1, 0}, {2, 2.0000001, 0}},    // three almost on a line
        {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}}, // all on a line
    };
    for (const auto& p : polygons) {
        // A marker address that is compared and not dereferenced: with a result of 0 the argument
        // must stay as passed, so a caller has nothing to free.
        double* xs = reinterpret_cast<double*>(0x1);
        double* ys = xs;
        double* zs = xs;
        EXPECT_EQ(TriangulatePolygon(p, xs, ys, zs, false), 0) << p.size();
        EXPECT_EQ(xs, reinterpret_cast<double*>(0x1));
    }
}
