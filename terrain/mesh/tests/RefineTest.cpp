// RefineTest.cpp - quality refinement within the Steiner budget, and
// rebuilding a mesh from a triangle list.
#include "MeshCheck.h"
#include "TestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using meshcheck::check;
using meshcheck::Input;
using meshcheck::Options;
using meshcheck::Result;
using meshcheck::run;

// The smallest angle of the mesh in degrees, ignoring triangles whose
// smallest angle sits between two segments (it cannot be improved).
double smallestAngle(const triangulateio& out)
{
    double worst = 180.0;
    const double* p = out.pointlist;
    for (int t = 0; t < out.numberoftriangles; ++t) {
        const int* c = out.trianglelist + 3 * t;
        for (int k = 0; k < 3; ++k) {
            int a = c[k], b = c[(k + 1) % 3], d = c[(k + 2) % 3];
            double ux = p[2 * b] - p[2 * a], uy = p[2 * b + 1] - p[2 * a + 1];
            double vx = p[2 * d] - p[2 * a], vy = p[2 * d + 1] - p[2 * a + 1];
            double angle = std::atan2(std::fabs(ux * vy - uy * vx), ux * vx + uy * vy);
            worst = std::min(worst, angle * 180.0 / M_PI);
        }
    }
    return worst;
}

// A square outline with scattered interior points and a break line.
Input domain()
{
    Input in;
    in.points = {0, 0, 100, 0, 100, 100, 0, 100, 20, 30, 80, 60};
    in.segments = {0, 1, 1, 2, 2, 3, 3, 0, 4, 5};
    std::vector<double> inner = meshcheck::randomPoints(200, 31, 1, 1, 98);
    in.points.insert(in.points.end(), inner.begin(), inner.end());
    return in;
}

Options zero()
{
    Options o;
    o.first = 0;
    return o;
}

TEST(Refine, MinimumAngleReachedWithoutBudget)
{
    Input in = domain();
    Result r;
    run(L"Qzpq25", in, r, -1);
    EXPECT_EQ(check(r.io, zero()), "");
    EXPECT_GT(r.io.numberofpoints, 206);
    EXPECT_GE(smallestAngle(r.io), 25.0 - 1e-9);
}

TEST(Refine, BudgetBoundsTheSteinerVertices)
{
    Input in = domain();
    Result cdt;
    run(L"Qzp", in, cdt, 0);
    for (int budget : {0, 1, 30}) {
        Result r;
        run(L"Qzpq30", in, r, budget);
        EXPECT_EQ(check(r.io, zero()), "") << budget;
        EXPECT_LE(r.io.numberofpoints, 206 + budget);
        if (budget == 0) {
            // Nothing is inserted: the constrained Delaunay triangulation.
            EXPECT_EQ(r.io.numberofpoints, cdt.io.numberofpoints);
            EXPECT_TRUE(std::equal(r.io.trianglelist,
                                   r.io.trianglelist + 3 * r.io.numberoftriangles,
                                   cdt.io.trianglelist));
        }
    }
}

TEST(Refine, AreaBound)
{
    Input in = domain();
    Result r;
    run(L"Qzpa20", in, r, -1);
    EXPECT_EQ(check(r.io, zero()), "");
    const double* p = r.io.pointlist;
    for (int t = 0; t < r.io.numberoftriangles; ++t) {
        const int* c = r.io.trianglelist + 3 * t;
        double a = 0.5 * ((p[2 * c[1]] - p[2 * c[0]]) * (p[2 * c[2] + 1] - p[2 * c[0] + 1]) -
                          (p[2 * c[1] + 1] - p[2 * c[0] + 1]) * (p[2 * c[2]] - p[2 * c[0]]));
        EXPECT_LE(a, 20.0 + 1e-9) << t;
    }
}

// Vertices on the given segment of the input (between its endpoints).
int verticesOn(const triangulateio& out, double ax, double ay, double bx, double by)
{
    int n = 0;
    for (int v = 0; v < out.numberofpoints; ++v) {
        double x = out.pointlist[2 * v], y = out.pointlist[2 * v + 1];
        double cross = (bx - ax) * (y - ay) - (by - ay) * (x - ax);
        double t = ((bx - ax) * (x - ax) + (by - ay) * (y - ay)) /
                   ((bx - ax) * (bx - ax) + (by - ay) * (by - ay));
        if (std::fabs(cross) < 1e-7 && t > 0 && t < 1)
            ++n;
    }
    return n;
}

TEST(Refine, YKeepsSegmentsWhole)
{
    Input in = domain();
    // One Y: the boundary is never split; the inner break line may be.
    Result y;
    run(L"QzpYq25", in, y, 500);
    EXPECT_EQ(check(y.io, zero()), "");
    EXPECT_EQ(verticesOn(y.io, 0, 0, 100, 0), 0);
    EXPECT_EQ(verticesOn(y.io, 100, 0, 100, 100), 0);
    // Two: no segment is split at all.
    Result yy;
    run(L"QzpYYq25", in, yy, 500);
    EXPECT_EQ(check(yy.io, zero()), "");
    EXPECT_EQ(verticesOn(yy.io, 20, 30, 80, 60), 0);
    EXPECT_EQ(yy.io.numberofsegments, 5);
}

// ---- Rebuilding ----------------------------------------------------------------------

// Rebuilds the triangles (corners per triangle) over the points.
void rebuild(const wchar_t* switches, std::vector<double> points, std::vector<int> triangles,
             int corners, Result& r)
{
    Input in;
    in.points = std::move(points);
    in.record();
    in.io.trianglelist = triangles.data();
    in.io.numberofcorners = corners;
    in.io.numberoftriangles = int(triangles.size()) / std::max(corners, 3);
    triangulate(switches, &in.io, &r.io, nullptr, 0, nullptr);
}

TEST(Rebuild, TwoTrianglesAreGluedAndBounded)
{
    Result r;
    rebuild(L"Qzren", {0, 0, 1, 0, 1, 1, 0, 1}, {0, 1, 2, 0, 2, 3}, 3, r);
    ASSERT_EQ(r.io.numberoftriangles, 2);
    EXPECT_EQ(r.io.numberofedges, 5);
    EXPECT_EQ(r.io.numberofsegments, 4);
    int glued = 0;
    for (int i = 0; i < 6; ++i)
        glued += r.io.neighborlist[i] >= 0;
    EXPECT_EQ(glued, 2);
    // The four outer edges became segments with marker 1; the shared one is 0.
    std::vector<int> markers(r.io.edgemarkerlist, r.io.edgemarkerlist + 5);
    std::sort(markers.begin(), markers.end());
    EXPECT_EQ(markers, (std::vector<int>{0, 1, 1, 1, 1}));
}

TEST(Rebuild, SixNodeTrianglesLoseTheirExtraNodes)
{
    // Corners then the midpoints opposite corner 1, 2 and 3.
    Result r;
    rebuild(L"Qzr", {0, 0, 2, 0, 2, 2, 0, 2, 1, 0, 2, 1, 1, 1, 0, 1, 1, 2},
            {0, 1, 2, 5, 6, 4, 0, 2, 3, 8, 7, 6}, 6, r);
    EXPECT_EQ(r.io.numberofpoints, 4);
    EXPECT_EQ(r.io.numberoftriangles, 2);
}

TEST(Rebuild, BadListsFail)
{
    struct Case {
        std::vector<int> triangles;
        int corners;
    };
    const Case cases[] = {
        {{0, 1, 4}, 3},          // corner number = first number + N
        {{0, 1, -1}, 3},         // below the first number
        {{0, 2, 1}, 3},          // clockwise
        {{0, 1, 2, 0, 1, 3}, 3}, // an edge used twice the same way
        {{0, 1, 2}, 2},          // fewer than three corners
    };
    for (const Case& c : cases) {
        Result r;
        rebuild(L"Qzr", {0, 0, 1, 0, 1, 1, 0, 1}, c.triangles, c.corners, r);
        EXPECT_EQ(r.io.numberoftriangles, 0);
        EXPECT_EQ(r.io.trianglelist, nullptr);
    }
}

TEST(Rebuild, RefinesAnExistingMesh)
{
    // A coarse mesh of the domain, rebuilt and refined further.
    Input in = domain();
    Result coarse;
    run(L"Qzp", in, coarse, 0);
    Input again;
    again.points.assign(coarse.io.pointlist, coarse.io.pointlist + 2 * coarse.io.numberofpoints);
    again.segments.assign(coarse.io.segmentlist,
                          coarse.io.segmentlist + 2 * coarse.io.numberofsegments);
    again.record();
    again.io.trianglelist = coarse.io.trianglelist;
    again.io.numberoftriangles = coarse.io.numberoftriangles;
    again.io.numberofcorners = 3;
    Result fine;
    triangulate(L"Qzrpq25", &again.io, &fine.io, nullptr, -1, nullptr);
    EXPECT_EQ(check(fine.io, zero()), "");
    EXPECT_GT(fine.io.numberofpoints, coarse.io.numberofpoints);
    EXPECT_GE(smallestAngle(fine.io), 25.0 - 1e-9);
}

} // namespace
