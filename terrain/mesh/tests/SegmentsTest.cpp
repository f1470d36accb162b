// SegmentsTest.cpp - break lines forced into the triangulation: crossings,
// overlaps, segments through vertices, skipped segments, holes, concavities
// and regions.
#include "MeshCheck.h"
#include "TestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <ostream>
#include <set>
#include <vector>

namespace {

using meshcheck::check;
using meshcheck::Input;
using meshcheck::Options;
using meshcheck::Result;
using meshcheck::run;

Options zero(bool convex)
{
    Options o;
    o.first = 0;
    o.convex = convex;
    return o;
}

// Whether the output subsegments join input vertex a to input vertex b along
// the straight line between them (through crossing vertices, which lie on it
// up to roundoff).
bool joined(const triangulateio& out, int a, int b)
{
    const double* p = out.pointlist;
    const double ax = p[2 * a], ay = p[2 * a + 1], bx = p[2 * b], by = p[2 * b + 1];
    const double len = std::hypot(bx - ax, by - ay);
    auto onLine = [&](int v) {
        double cross = (bx - ax) * (p[2 * v + 1] - ay) - (by - ay) * (p[2 * v] - ax);
        double t = ((bx - ax) * (p[2 * v] - ax) + (by - ay) * (p[2 * v + 1] - ay)) / (len * len);
        return std::fabs(cross) <= 1e-9 * len * len && t >= -1e-12 && t <= 1 + 1e-12;
    };
    std::multimap<int, int> next;
    for (int s = 0; s < out.numberofsegments; ++s) {
        int u = out.segmentlist[2 * s], v = out.segmentlist[2 * s + 1];
        if (onLine(u) && onLine(v)) {
            next.emplace(u, v);
            next.emplace(v, u);
        }
    }
    std::set<int> seen{a};
    std::vector<int> stack{a};
    while (!stack.empty()) {
        int u = stack.back();
        stack.pop_back();
        if (u == b)
            return true;
        auto [lo, hi] = next.equal_range(u);
        for (auto it = lo; it != hi; ++it)
            if (seen.insert(it->second).second)
                stack.push_back(it->second);
    }
    return false;
}

// Number of crossings among the segments (interiors crossing properly).
int crossings(const std::vector<double>& p, const std::vector<int>& segs)
{
    auto o = [&](int a, int b, int c) {
        double v = meshcheck::orient(&p[2 * std::size_t(a)], &p[2 * std::size_t(b)],
                                     &p[2 * std::size_t(c)]);
        return (v > 0) - (v < 0);
    };
    int n = 0;
    for (std::size_t i = 0; i < segs.size(); i += 2)
        for (std::size_t j = i + 2; j < segs.size(); j += 2) {
            int a = segs[i], b = segs[i + 1], c = segs[j], d = segs[j + 1];
            if (o(a, b, c) * o(a, b, d) < 0 && o(c, d, a) * o(c, d, b) < 0)
                ++n;
        }
    return n;
}

TEST(Segments, TwoCrossingBreakLinesMeetAtANewVertex)
{
    Input in;
    in.points = {0, 0, 10, 0, 10, 10, 0, 10, 2, 2, 8, 8, 2, 8, 8, 2};
    in.segments = {4, 5, 6, 7};
    in.segmentMarkers = {7, 9};
    Result r;
    run(L"QzecpS1Y", in, r, 0);
    ASSERT_EQ(r.io.numberofpoints, 9);
    // The crossing comes after every input vertex, with the marker of the
    // segment that was crossed (the first one inserted).
    EXPECT_DOUBLE_EQ(r.io.pointlist[16], 5.0);
    EXPECT_DOUBLE_EQ(r.io.pointlist[17], 5.0);
    EXPECT_EQ(r.io.pointmarkerlist[8], 7);
    // Each break line is two subsegments with its own marker.
    std::map<int, int> byMarker;
    for (int s = 0; s < r.io.numberofsegments; ++s)
        ++byMarker[r.io.segmentmarkerlist[s]];
    EXPECT_EQ(byMarker[7], 2);
    EXPECT_EQ(byMarker[9], 2);
    EXPECT_EQ(byMarker[1], 4); // the hull, with c
    EXPECT_TRUE(joined(r.io, 4, 5));
    EXPECT_TRUE(joined(r.io, 6, 7));
    EXPECT_EQ(check(r.io, zero(true)), "");
}

// Break lines of 10 m at random centres and angles among random survey
// points: a vertex at every crossing, and every line present as edges.
struct BreakLineCase {
    const char* name;
    int points, lines;
    double length;
    const wchar_t* switches;
};

void PrintTo(const BreakLineCase& c, std::ostream* os)
{
    *os << c.name;
}

class BreakLines : public ::testing::TestWithParam<BreakLineCase> {};

TEST_P(BreakLines, CrossAtNewVerticesAndBecomeEdges)
{
    const BreakLineCase& c = GetParam();
    Input in;
    in.points = meshcheck::randomPoints(c.points, 21, 200000, 400000, 100);
    std::mt19937 rng(22);
    std::uniform_real_distribution<double> u(5, 95), angle(0, 2 * M_PI);
    for (int k = 0; k < c.lines; ++k) {
        double cx = 200000 + u(rng), cy = 400000 + u(rng), a = angle(rng);
        double h = c.length / 2;
        int base = int(in.points.size() / 2);
        in.points.insert(in.points.end(), {cx - h * std::cos(a), cy - h * std::sin(a),
                                           cx + h * std::cos(a), cy + h * std::sin(a)});
        in.segments.insert(in.segments.end(), {base, base + 1});
    }
    const int n = int(in.points.size() / 2);
    Result r;
    run(c.switches, in, r, 0);
    EXPECT_EQ(r.io.numberofpoints, n + crossings(in.points, in.segments));
    EXPECT_EQ(check(r.io, zero(true)), "");
    for (std::size_t s = 0; s < in.segments.size(); s += 2)
        EXPECT_TRUE(joined(r.io, in.segments[s], in.segments[s + 1])) << s / 2;
    // The input vertices come first, unchanged.
    for (int v = 0; v < n; ++v)
        ASSERT_EQ(r.io.pointlist[2 * v], in.points[2 * std::size_t(v)]);
}

INSTANTIATE_TEST_SUITE_P(
    Mesh, BreakLines,
    ::testing::Values(BreakLineCase{"few", 300, 10, 10, L"QzecpS1Y"},
                      BreakLineCase{"many", 2000, 200, 10, L"QzecpS1Y"},
                      BreakLineCase{"long", 2000, 40, 60, L"QzecpS1Y"},
                      BreakLineCase{"verticalCuts", 2000, 200, 10, L"QzecpS1Yl"}),
    [](const ::testing::TestParamInfo<BreakLineCase>& i) { return i.param.name; });

// ---- Every break line in the mesh, over seeds and densities -------------------------

// How the break lines are laid: between random survey points at most a
// length apart; from a few hubs, so that many share an end; or along the
// rows, columns and diagonals of a lattice, so that they pass exactly through
// vertices and overlap one another.
enum class Laying { Between, SharedEnds, Lattice };

struct DensityCase {
    const char* name;
    Laying laying;
    int points;
    int lines;
    double length; // longest line (metres), or lattice steps
    double x0, y0;
};

void PrintTo(const DensityCase& c, std::ostream* os)
{
    *os << c.name;
}

Input layBreakLines(const DensityCase& c, std::uint32_t seed)
{
    Input in;
    std::mt19937 rng(seed);
    if (c.laying == Laying::Lattice) {
        const int k = int(std::sqrt(double(c.points)));
        in.points = meshcheck::lattice(k, 1.0, c.x0, c.y0, seed);
        // Vertex number of each lattice place.
        std::map<std::pair<long, long>, int> at;
        for (int v = 0; v < k * k; ++v)
            at[{std::lround(in.points[2 * v] - c.x0), std::lround(in.points[2 * v + 1] - c.y0)}] =
                v;
        static const int kSteps[][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}, {2, 1}, {1, 2}, {3, -1}};
        while (int(in.segments.size()) < 2 * c.lines) {
            const int* d = kSteps[rng() % 7];
            long i = long(rng() % unsigned(k)), j = long(rng() % unsigned(k));
            long m = 1 + long(rng() % unsigned(c.length));
            auto end = at.find({i + m * d[0], j + m * d[1]});
            if (end != at.end())
                in.segments.insert(in.segments.end(), {at[{i, j}], end->second});
        }
        return in;
    }
    const double size = std::sqrt(double(c.points)) * 2.0; // a point per 4 square metres
    in.points = meshcheck::randomPoints(c.points, seed, c.x0, c.y0, size);
    std::vector<int> hubs;
    if (c.laying == Laying::SharedEnds)
        for (int h = 0; h < c.lines / 8 + 2; ++h)
            hubs.push_back(int(rng() % unsigned(c.points)));
    const auto& p = in.points;
    while (int(in.segments.size()) < 2 * c.lines) {
        int a = hubs.empty() ? int(rng() % unsigned(c.points)) : hubs[rng() % hubs.size()];
        int b = int(rng() % unsigned(c.points));
        double d = std::hypot(p[2 * a] - p[2 * b], p[2 * a + 1] - p[2 * b + 1]);
        if (a != b && d <= c.length)
            in.segments.insert(in.segments.end(), {a, b});
    }
    return in;
}

class EveryBreakLine : public ::testing::TestWithParam<DensityCase> {};

TEST_P(EveryBreakLine, IsCoveredByConstrainedEdges)
{
    const DensityCase& c = GetParam();
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(seed);
        Input in = layBreakLines(c, seed);
        Result r;
        run(L"QzecpS1Y", in, r, 0);
        ASSERT_GT(r.io.numberoftriangles, 0);
        // Counterclockwise triangles, the exact in-circle test across every
        // edge that is no segment, Euler's formula, the hull covered.
        EXPECT_EQ(check(r.io, zero(true)), "");
        // The crossings are rounded: covered within a micrometre.
        EXPECT_EQ(meshcheck::uncovered(in, r.io, 0, 1e-6), "");
        EXPECT_EQ(meshcheck::strayVertices(in, r.io, 0, 1e-6), "");
        const int n = int(in.points.size() / 2);
        ASSERT_GE(r.io.numberofpoints, n);
        EXPECT_EQ(std::memcmp(r.io.pointlist, in.points.data(), in.points.size() * sizeof(double)),
                  0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Mesh, EveryBreakLine,
    ::testing::Values(DensityCase{"fewCrossings", Laying::Between, 2000, 10, 10, 200000, 400000},
                      DensityCase{"someCrossings", Laying::Between, 2000, 100, 20, 200000, 400000},
                      DensityCase{"dense", Laying::Between, 2000, 500, 30, 200000, 400000},
                      DensityCase{"halfThePoints", Laying::Between, 2000, 1000, 40, 612345.678,
                                  4123456.789},
                      DensityCase{"smallCoordinates", Laying::Between, 2000, 1000, 40, 0, 0},
                      DensityCase{"sharedEnds", Laying::SharedEnds, 2000, 600, 30, 200000, 400000},
                      DensityCase{"latticeFew", Laying::Lattice, 1600, 20, 8, 200000, 400000},
                      DensityCase{"latticeDense", Laying::Lattice, 1600, 800, 12, 200000, 400000}),
    [](const ::testing::TestParamInfo<DensityCase>& i) { return i.param.name; });

TEST(Segments, AttributesFollowTheVertices)
{
    // Two attributes per vertex: an elevation and a number. The crossing
    // gets them interpolated along the segment it cut; o2 nodes the mean.
    Input in;
    in.points = {0, 0, 10, 0, 10, 10, 0, 10, 2, 2, 8, 8, 2, 8, 8, 2};
    in.segments = {4, 5, 6, 7};
    std::vector<double> attributes = {0, 0, 0, 1, 0, 2, 0, 3, 10, 4, 40, 5, 7, 6, 7, 7};
    in.record();
    in.io.pointattributelist = attributes.data();
    in.io.numberofpointattributes = 2;
    Result r;
    triangulate(L"QzecpY", &in.io, &r.io, nullptr, 0, nullptr);
    ASSERT_EQ(r.io.numberofpoints, 9);
    ASSERT_EQ(r.io.numberofpointattributes, 2);
    EXPECT_EQ(std::vector<double>(r.io.pointattributelist, r.io.pointattributelist + 16),
              attributes);
    // The crossing at (5, 5) is halfway along 4-5: elevation 25, number 4.5.
    EXPECT_DOUBLE_EQ(r.io.pointattributelist[16], 25.0);
    EXPECT_DOUBLE_EQ(r.io.pointattributelist[17], 4.5);

    Result nodes;
    triangulate(L"Qzeco2", &in.io, &nodes.io, nullptr, 0, nullptr);
    const double* a = nodes.io.pointattributelist;
    for (int t = 0; t < nodes.io.numberoftriangles; ++t) {
        const int* c = nodes.io.trianglelist + 6 * t;
        for (int k = 0; k < 3; ++k) {
            int u = c[(k + 1) % 3], v = c[(k + 2) % 3], m = c[3 + k];
            EXPECT_DOUBLE_EQ(a[2 * m], 0.5 * (a[2 * u] + a[2 * v]));
        }
    }
}

TEST(Segments, OverlappingAndThroughVertices)
{
    // A row of vertices on y = 0 and y = 5; segments that overlap along the
    // row, pass through row vertices, and end on another segment.
    Input in;
    for (int i = 0; i <= 10; ++i)
        in.points.insert(in.points.end(), {double(i), 0.0, double(i), 5.0});
    in.points.insert(in.points.end(), {3, 2, 7, 3, 5, 2.5});
    // 0 = (0,0), 20 = (10,0), 2 = (1,0), 10 = (5,0), 4 = (2,0), 18 = (9,0),
    // 1 = (0,5), 21 = (10,5), 22 = (3,2), 23 = (7,3), and 24 = (5,2.5), where
    // 22-23, the diagonal 0-21 and the post 10-24 meet.
    in.segments = {0, 20, 2, 10, 4, 18, 1, 21, 22, 23, 10, 24, 0, 21};
    Result r;
    run(L"QzecpS1Y", in, r, 0);
    EXPECT_EQ(check(r.io, zero(true)), "");
    // No new vertex: every meeting point is an input vertex.
    EXPECT_EQ(r.io.numberofpoints, 25);
    for (std::size_t s = 0; s < in.segments.size(); s += 2)
        EXPECT_TRUE(joined(r.io, in.segments[s], in.segments[s + 1])) << s / 2;
    // The bottom row is covered once: ten unit subsegments, not more.
    int bottom = 0;
    for (int s = 0; s < r.io.numberofsegments; ++s) {
        int a = r.io.segmentlist[2 * s], b = r.io.segmentlist[2 * s + 1];
        if (r.io.pointlist[2 * a + 1] == 0.0 && r.io.pointlist[2 * b + 1] == 0.0)
            ++bottom;
    }
    EXPECT_EQ(bottom, 10);
}

TEST(Segments, InvalidSegmentsAreSkipped)
{
    Input in;
    in.points = {0, 0, 4, 0, 4, 4, 0, 4, 0, 0};
    in.segments = {0, 7, -1, 2, 1, 1, 0, 4, 0, 2};
    Result r;
    run(L"Qzcp", in, r, 0);
    ASSERT_EQ(r.io.numberoftriangles, 2);
    // Vertex 0 or its twin 4 stands in the mesh; the segment uses that one.
    EXPECT_TRUE(joined(r.io, 0, 2) || joined(r.io, 4, 2));
    EXPECT_EQ(r.io.numberofsegments, 5); // four hull edges and the diagonal
}

TEST(Segments, SegmentThatIsAnEdgeMakesNoFlip)
{
    Input in;
    in.points = meshcheck::randomPoints(200, 23);
    Result plain;
    run(L"Qzec", in, plain);
    // Take Delaunay edges as segments: the triangles must not change.
    for (int t = 0; t < 20; ++t)
        in.segments.insert(in.segments.end(),
                           {plain.io.trianglelist[3 * t], plain.io.trianglelist[3 * t + 1]});
    Result r;
    run(L"Qzecp", in, r, 0);
    ASSERT_EQ(r.io.numberoftriangles, plain.io.numberoftriangles);
    EXPECT_TRUE(std::equal(r.io.trianglelist, r.io.trianglelist + 3 * r.io.numberoftriangles,
                           plain.io.trianglelist));
}

// ---- Holes, concavities and regions ---------------------------------------------------

double area(const triangulateio& out)
{
    double a = 0;
    for (int t = 0; t < out.numberoftriangles; ++t) {
        const int* c = out.trianglelist + 3 * t;
        const double* p = out.pointlist;
        a += 0.5 * ((p[2 * c[1]] - p[2 * c[0]]) * (p[2 * c[2] + 1] - p[2 * c[0] + 1]) -
                    (p[2 * c[1] + 1] - p[2 * c[0] + 1]) * (p[2 * c[2]] - p[2 * c[0]]));
    }
    return a;
}

// A 10 x 10 square with a 4 x 4 square hole at its centre, scattered points
// inside both, and an L-shaped concavity cut by the outline.
Input squareWithHole()
{
    Input in;
    in.points = {0, 0, 10, 0, 10, 10, 0, 10, 3, 3, 7, 3, 7, 7, 3, 7};
    in.segments = {0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6, 6, 7, 7, 4};
    std::vector<double> inner = meshcheck::randomPoints(300, 24, 0.1, 0.1, 9.8);
    in.points.insert(in.points.end(), inner.begin(), inner.end());
    in.holes = {5, 5};
    // Points outside the outline, to be carved away as concavity.
    in.points.insert(in.points.end(), {-5, -5, 15, -3, 14, 16, -4, 12});
    return in;
}

TEST(Carving, HolesAndConcavitiesAreRemoved)
{
    Input in = squareWithHole();
    Result r;
    run(L"Qzp", in, r, 0);
    Options o = zero(false);
    o.disc = false; // an annulus
    EXPECT_EQ(check(r.io, o), "");
    EXPECT_NEAR(area(r.io), 100.0 - 16.0, 1e-9);
    for (int t = 0; t < r.io.numberoftriangles; ++t) {
        const int* c = r.io.trianglelist + 3 * t;
        double cx = 0, cy = 0;
        for (int k = 0; k < 3; ++k) {
            cx += r.io.pointlist[2 * c[k]] / 3;
            cy += r.io.pointlist[2 * c[k] + 1] / 3;
        }
        EXPECT_FALSE(cx > 3 && cx < 7 && cy > 3 && cy < 7) << "triangle in the hole";
        EXPECT_TRUE(cx > 0 && cx < 10 && cy > 0 && cy < 10) << "triangle outside";
    }
    // The hole list is handed back as the input's.
    EXPECT_EQ(r.io.holelist, in.io.holelist);
    EXPECT_EQ(r.io.numberofholes, 1);
}

TEST(Carving, ConvexHullIsKeptAndHolesCanBeIgnored)
{
    Input in = squareWithHole();
    // c keeps the convex hull: only the hole goes.
    Result c;
    run(L"Qzpc", in, c, 0);
    Options annulus = zero(false);
    annulus.disc = false;
    EXPECT_EQ(check(c.io, annulus), "");
    Result all;
    run(L"QzpcO", in, all, 0);
    EXPECT_EQ(check(all.io, zero(true)), "");
    EXPECT_EQ(all.io.numberofpoints, int(in.points.size() / 2));
    EXPECT_NEAR(area(c.io), area(all.io) - 16.0, 1e-9);
    // O alone ignores the hole: only the concavities go.
    Result o;
    run(L"QzpO", in, o, 0);
    EXPECT_NEAR(area(o.io), 100.0, 1e-9);
}

TEST(Carving, LShapedOutline)
{
    Input in;
    in.points = {0, 0, 6, 0, 6, 2, 2, 2, 2, 6, 0, 6, 5, 5, 4, 3};
    in.segments = {0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 0};
    Result r;
    run(L"Qzp", in, r, 0);
    EXPECT_NEAR(area(r.io), 12 + 8, 1e-12);
    // The two outside vertices were deleted with their triangles.
    EXPECT_EQ(r.io.numberofpoints, 6);
}

TEST(Carving, RegionsGiveAttributesAndBounds)
{
    // Two rectangles side by side split by a segment, each a region.
    Input in;
    in.points = {0, 0, 4, 0, 8, 0, 8, 4, 4, 4, 0, 4};
    in.segments = {0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 0, 1, 4};
    in.regions = {2, 2, 10, -1, 6, 2, 20, 0.5};
    Result r;
    run(L"QzpAa", in, r, -1);
    ASSERT_EQ(r.io.numberoftriangleattributes, 1);
    ASSERT_GT(r.io.numberoftriangles, 4);
    for (int t = 0; t < r.io.numberoftriangles; ++t) {
        const int* c = r.io.trianglelist + 3 * t;
        double cx =
            (r.io.pointlist[2 * c[0]] + r.io.pointlist[2 * c[1]] + r.io.pointlist[2 * c[2]]) / 3;
        double attribute = r.io.triangleattributelist[t];
        EXPECT_EQ(attribute, cx < 4 ? 10.0 : 20.0) << t;
    }
    // The right region is refined to its area bound, the left is unbounded.
    Result plain;
    run(L"QzpA", in, plain, -1);
    EXPECT_GT(r.io.numberoftriangles, plain.io.numberoftriangles);
}

} // namespace
