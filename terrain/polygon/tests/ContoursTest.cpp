// ContoursTest.cpp - intersection contours with elevations on the integer
// grid (the 3D form of PolyPolyInterArea).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "PolygonFunctions.h"
#include "PolygonTestSupport.h"
#include "ZcMem.h"

using namespace polytest;

namespace {

using P3 = std::array<double, 3>;
using Ring3 = std::vector<P3>;

std::vector<ZcGePoint3d> pts(const Ring3& r)
{
    std::vector<ZcGePoint3d> out;
    for (const P3& p : r)
        out.emplace_back(p[0], p[1], p[2]);
    return out;
}

Ring3 flat(const Ring& r, double z = 0.0)
{
    Ring3 out;
    for (const XY& p : r)
        out.push_back({p.first, p.second, z});
    return out;
}

Ring3 scaled(Ring3 r, double f)
{
    for (P3& p : r)
        p = {p[0] * f, p[1] * f, p[2]};
    return r;
}

// Same vertices (x, y and z) in the same cyclic order, from any start.
bool sameRing3(const Ring3& a, const Ring3& b, double tol)
{
    size_t n = a.size();
    if (n != b.size())
        return false;
    for (size_t start = 0; start < n; ++start) {
        bool all = true;
        for (size_t k = 0; all && k < n; ++k) {
            const P3& p = a[k];
            const P3& q = b[(start + k) % n];
            all = std::fabs(p[0] - q[0]) <= tol && std::fabs(p[1] - q[1]) <= tol &&
                  std::fabs(p[2] - q[2]) <= tol;
        }
        if (all)
            return true;
    }
    return false;
}

const Ring kSquare10 = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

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
    {"identical_squares", flat(kSquare10, 1), flat(kSquare10, 2), 100.0, true,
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
        int at = 0;
        for (int i = 0; i < count; ++i) {
            Ring3 got;
            for (int k = 0; k < counts[i]; ++k)
                got.push_back({xs[at + k], ys[at + k], zs[at + k]});
            at += counts[i];
            EXPECT_TRUE(sameRing3(got, scaled(c.contours[i], scale), 1e-9 * scale))
                << "contour " << i;
        }
        zcdbFree(counts);
        zcdbFree(xs);
        zcdbFree(ys);
        zcdbFree(zs);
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

} // namespace
