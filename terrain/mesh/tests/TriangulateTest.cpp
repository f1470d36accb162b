// TriangulateTest.cpp - Delaunay triangulation of point sets through the
// public entry: results, degenerate sets, failed runs, switches, progress
// and output lists.
#include "MeshCheck.h"
#include "TestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

using meshcheck::check;
using meshcheck::Input;
using meshcheck::Options;
using meshcheck::Result;
using meshcheck::run;

// Expectations for runs that number from 0, which is what z in the switches gives. A run without z
// needs its own Options with first set to 1, as in NumbersStartAtOneWithoutZ.
Options convexZ()
{
    Options o;
    o.first = 0;
    o.convex = true;
    return o;
}

// Every output list a run can allocate is null and every count 0.
void expectEmpty(const triangulateio& out)
{
    EXPECT_EQ(out.numberofpoints, 0);
    EXPECT_EQ(out.numberoftriangles, 0);
    EXPECT_EQ(out.numberofsegments, 0);
    EXPECT_EQ(out.numberofedges, 0);
    EXPECT_EQ(out.pointlist, nullptr);
    EXPECT_EQ(out.pointmarkerlist, nullptr);
    EXPECT_EQ(out.trianglelist, nullptr);
    EXPECT_EQ(out.segmentlist, nullptr);
    EXPECT_EQ(out.edgelist, nullptr);
    EXPECT_EQ(out.holelist, nullptr);
    EXPECT_EQ(out.regionlist, nullptr);
}

// ---- Delaunay triangulations ---------------------------------------------------

struct RandomCase {
    const char* name;
    // Also used as the seed, so cases with the same n, origin and size get identical points and
    // differ only in their switches, as the four "thousand" style cases do.
    int n;
    const wchar_t* switches;
    // Lower left corner and side length of the square the points are drawn from.
    double x0, y0, size;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RandomCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const RandomCase& c, std::ostream* os)
{
    *os << c.name;
}

class RandomSets : public ::testing::TestWithParam<RandomCase> {};

// The set must hold no coincident points: a duplicate is used by no triangle, so the count of used
// vertices would fall below n even for a correct result.
TEST_P(RandomSets, AreDelaunayAndCoverTheHull)
{
    const RandomCase& c = GetParam();
    Input in;
    in.points = meshcheck::randomPoints(c.n, std::uint32_t(c.n), c.x0, c.y0, c.size);
    Result r;
    run(c.switches, in, r);
    // ASSERT rather than EXPECT, because the loops and the memcmp below take their bounds from n
    // and would read past the output if fewer points came back.
    ASSERT_EQ(r.io.numberofpoints, c.n);
    ASSERT_GT(r.io.numberoftriangles, 0);
    EXPECT_EQ(check(r.io, convexZ()), "");
    // Every vertex is used, and T = 2V - H - 2 for V vertices with H on the hull.
    std::vector<char> used(std::size_t(c.n), 0);
    // The corner numbers index used directly, which works only because the switches of these cases
    // contain z and the numbering starts at 0.
    for (int i = 0; i < 3 * r.io.numberoftriangles; ++i)
        used[std::size_t(r.io.trianglelist[i])] = 1;
    EXPECT_EQ(std::count(used.begin(), used.end(), 1), c.n);
    // The input vertices come back as they were given.
    EXPECT_EQ(std::memcmp(r.io.pointlist, in.points.data(), in.points.size() * sizeof(double)), 0);
}

// The lambda turns the case name into the test name, so names must be unique within the suite and
// made of letters, digits and underscores. The last case packs 5000 points into a square of side
// 0.5 far from the origin, about 0.5 / sqrt(5000) = 0.007 apart, so few significant digits are
// left to tell neighbours apart.
INSTANTIATE_TEST_SUITE_P(
    Mesh, RandomSets,
    ::testing::Values(RandomCase{"three", 3, L"Qzec", 0, 0, 1},
                      RandomCase{"four", 4, L"Qzec", 0, 0, 1},
                      RandomCase{"five", 5, L"Qzec", 0, 0, 1},
                      RandomCase{"small", 37, L"Qzec", 0, 0, 10},
                      RandomCase{"thousand", 1000, L"Qzec", 0, 0, 1000},
                      RandomCase{"thousandVerticalCuts", 1000, L"Qzecl", 0, 0, 1000},
                      RandomCase{"thousandWithoutSegments", 1000, L"Qze", 0, 0, 1000},
                      RandomCase{"plainPredicates", 1000, L"QzecX", 0, 0, 1000},
                      RandomCase{"survey", 20000, L"QzecpS1Y", 200000, 400000, 1000},
                      RandomCase{"surveyVerticalCuts", 20000, L"QzecpS1Yl", 200000, 400000, 1000},
                      RandomCase{"millimetres", 5000, L"Qzec", 612345.678, 4123456.789, 0.5}),
    [](const ::testing::TestParamInfo<RandomCase>& i) { return i.param.name; });

// Degenerate sets: the result is checked the same way, and every distinct
// vertex is used exactly once.
struct DegenerateCase {
    const char* name;
    std::vector<double> points;
    int triangles; // expected count, -1 to skip
};

void PrintTo(const DegenerateCase& c, std::ostream* os)
{
    *os << c.name;
}

class DegenerateSets : public ::testing::TestWithParam<DegenerateCase> {};

// Where a count is given it must hold for both switch strings. Points on a common circle or
// lattice allow several valid triangulations, so the test compares counts and validity, not the
// triangles themselves.
TEST_P(DegenerateSets, TriangulateValidly)
{
    for (const wchar_t* sw : {L"Qzec", L"Qzecl"}) {
        Input in;
        in.points = GetParam().points;
        Result r;
        run(sw, in, r);
        // Coincident input points still count here; they are missing only from the triangles.
        EXPECT_EQ(r.io.numberofpoints, int(in.points.size() / 2));
        if (GetParam().triangles >= 0) {
            EXPECT_EQ(r.io.numberoftriangles, GetParam().triangles) << sw;
        }
        EXPECT_EQ(check(r.io, convexZ()), "") << sw;
    }
}

// Points at equal angles, all on the hull. With V = H = n the triangle count is 2n - n - 2 = n -
// 2, which gives the 198 expected for 200 points.
std::vector<double> circle(int n, double r, double x0, double y0)
{
    std::vector<double> p;
    for (int i = 0; i < n; ++i) {
        double a = 2.0 * M_PI * i / n;
        p.push_back(x0 + r * std::cos(a));
        p.push_back(y0 + r * std::sin(a));
    }
    return p;
}

std::vector<double> onLines(int n, std::uint32_t seed)
{
    // Points on a few crossing lines: many collinear triples.
    std::mt19937 rng(seed);
    std::vector<double> p;
    for (int i = 0; i < n; ++i) {
        // Steps of 1/8 from 0 to 124.875 are exact in binary, so points on one line are exactly
        // collinear and repeated draws coincide exactly. The origin belongs to all three lines.
        double t = double(rng() % 1000) / 8.0;
        switch (rng() % 3) {
        case 0:
            p.insert(p.end(), {t, 0.0});
            break;
        case 1:
            p.insert(p.end(), {0.0, t});
            break;
        default:
            p.insert(p.end(), {t, t});
            break;
        }
    }
    return p;
}

// The counts follow from T = 2V - H - 2, where H includes points lying along a hull side. A k x k
// lattice gives 2(k - 1)^2: 162 for k = 10, 6962 for k = 60, and 79202 for k = 200 with its 796
// border points. In tripleOnHull the middle point of the base counts as a hull vertex, so 8 - 4 -
// 2 = 2. The millimetre lattice has rounded coordinates, so its border need not be exactly
// straight and no count is fixed.
INSTANTIATE_TEST_SUITE_P(
    Mesh, DegenerateSets,
    ::testing::Values(
        DegenerateCase{"unitSquare", {0, 0, 1, 0, 1, 1, 0, 1}, 2},
        DegenerateCase{"lattice10", meshcheck::lattice(10, 1.0, 0, 0, 1), 162},
        DegenerateCase{"lattice60Survey", meshcheck::lattice(60, 0.5, 200000, 400000, 2), 6962},
        DegenerateCase{"lattice200", meshcheck::lattice(200, 1.0, 0, 0, 3), 2 * 40000 - 796 - 2},
        DegenerateCase{"millimetreLattice",
                       meshcheck::lattice(40, 0.001, 200000.123, 400000.456, 4), -1},
        DegenerateCase{"cocircular", circle(200, 50.0, 0, 0), 198},
        DegenerateCase{"crossingLines", onLines(800, 3), -1},
        DegenerateCase{"tripleOnHull", {0, 0, 1, 0, 2, 0, 1, 1}, 2}),
    [](const ::testing::TestParamInfo<DegenerateCase>& i) { return i.param.name; });

TEST(Triangulate, FirstExampleIsOneTriangleWithHullSegments)
{
    Input in;
    in.points = {0, 0, 1, 0, 0, 1};
    Result r;
    run(L"Qzec", in, r, 0);
    ASSERT_EQ(r.io.numberoftriangles, 1);
    const int* t = r.io.trianglelist;
    // Counterclockwise 0, 1, 2, starting anywhere.
    std::vector<int> c(t, t + 3);
    // Brings the smallest number to the front without changing the cyclic order: 1, 2, 0 becomes
    // 0, 1, 2, while a clockwise 0, 2, 1 stays as it is and fails the comparison. Sorting would
    // hide the orientation.
    std::rotate(c.begin(), std::min_element(c.begin(), c.end()), c.end());
    EXPECT_EQ(c, (std::vector<int>{0, 1, 2}));
    ASSERT_EQ(r.io.numberofedges, 3);
    ASSERT_EQ(r.io.numberofsegments, 3);
    for (int i = 0; i < 3; ++i) {
        // The input carries no markers, so the 1 comes from the run itself: each edge, segment and
        // vertex of a single triangle lies on the boundary.
        EXPECT_EQ(r.io.edgemarkerlist[i], 1);
        EXPECT_EQ(r.io.segmentmarkerlist[i], 1);
        EXPECT_EQ(r.io.pointmarkerlist[i], 1);
    }
}

TEST(Triangulate, DuplicatesAreWrittenButUsedByNoTriangle)
{
    Input in;
    in.points = {0, 0, 0, 0, 1, 0, 0, 1};
    Result r;
    run(L"Qzec", in, r);
    ASSERT_EQ(r.io.numberofpoints, 4);
    ASSERT_EQ(r.io.numberoftriangles, 1);
    std::set<int> used(r.io.trianglelist, r.io.trianglelist + 3);
    // Three different numbers, so the triangle does not use both coincident vertices as separate
    // corners and collapse.
    EXPECT_EQ(used.size(), 3u);
    // Either of the two may survive; the test leaves open which one.
    EXPECT_TRUE(used.count(0) + used.count(1) == 1) << "one of the two coincident vertices";

    // Many duplicates on a small grid: the distinct ones are triangulated.
    Input grid;
    // The elements of a braced list are evaluated left to right, so x is drawn before y and the
    // seed fixes the whole set.
    std::mt19937 rng(4);
    for (int i = 0; i < 3000; ++i)
        grid.points.insert(grid.points.end(), {double(rng() % 7), double(rng() % 5)});
    Result g;
    run(L"Qzec", grid, g);
    EXPECT_EQ(g.io.numberofpoints, 3000);
    // The grid has 7 x 5 = 35 distinct positions, 2 * (6 + 4) = 20 of them on the border. That
    // gives 48 triangles, two for each of the 6 x 4 cells.
    EXPECT_EQ(g.io.numberoftriangles, 2 * 35 - 20 - 2);
    EXPECT_EQ(check(g.io, convexZ()), "");
}

TEST(Triangulate, CollinearPointsGiveNoTriangle)
{
    for (int n : {3, 4, 50}) {
        // Exactly on one line at survey coordinates (steps of 2^-10 m).
        Input in;
        // A power of two, so these coordinates are represented without rounding and the points are
        // collinear exactly, not just nearly. With a decimal step, rounding could leave thin
        // triangles.
        const double step = 1.0 / 1024;
        for (int i = 0; i < n; ++i)
            in.points.insert(in.points.end(), {300000.0 + step * i, 200000.0 - 2 * step * i});
        Result r;
        run(L"QzecpS1Y", in, r, 0);
        // Not a failed run: the vertices are written, there is no triangle.
        EXPECT_EQ(r.io.numberoftriangles, 0) << n;
        // This is what separates the case from FailedRuns, where the point count is 0 and the
        // lists are null.
        EXPECT_EQ(r.io.numberofpoints, n);
        EXPECT_EQ(r.io.numberofedges, 0);
        // Must stop the test on null, since the next check reads the x of the last vertex, element
        // 4 for n = 3.
        ASSERT_NE(r.io.pointlist, nullptr);
        EXPECT_EQ(r.io.pointlist[2 * (n - 1)], in.points[2 * std::size_t(n - 1)]);
    }
}

// ---- Failed runs ------------------------------------------------------------------

struct FailCase {
    const char* name;
    std::vector<double> points;
    const wchar_t* switches;
};

void PrintTo(const FailCase& c, std::ostream* os)
{
    *os << c.name;
}

class FailedRuns : public ::testing::TestWithParam<FailCase> {};

// A failed run reports nothing through a return value here; the null lists and zero counts are
// what a caller can see.
TEST_P(FailedRuns, LeaveAnEmptyResult)
{
    Input in;
    in.points = GetParam().points;
    Result r;
    run(GetParam().switches, in, r, 0);
    expectEmpty(r.io);
}

// Valid points, so in the cases that use it with a bad area switch only the switches can make the
// run fail. Other tests reuse it as the smallest set with two triangles.
const std::vector<double> kSquare = {0, 0, 1, 0, 1, 1, 0, 1};

// Fewer than three distinct positions is a failure, even with four points given, whereas three
// distinct points on one line are not. A coordinate can also be finite and still too large, as
// 1e70 is. For the area, a zero or a lone decimal point fails the run, but an a with no number at
// all does not; see AreaWithoutNumberIsNotAFailure.
INSTANTIATE_TEST_SUITE_P(Mesh, FailedRuns,
                         ::testing::Values(FailCase{"noPoint", {}, L"Qzec"},
                                           FailCase{"twoPoints", {0, 0, 1, 1}, L"Qzec"},
                                           FailCase{
                                               "twoDistinct", {0, 0, 0, 0, 0, 0, 1, 1}, L"Qzec"},
                                           FailCase{"notANumber", {0, 0, 1, 0, NAN, 1}, L"Qzec"},
                                           FailCase{"infinite", {0, 0, 1, 0, 1, INFINITY}, L"Qzec"},
                                           FailCase{"beyondRange", {0, 0, 1, 0, 1, 1e70}, L"Qzec"},
                                           FailCase{"areaZero", kSquare, L"Qzeca0"},
                                           FailCase{"areaZeroPointZero", kSquare, L"Qzeca0.0"},
                                           FailCase{"areaLonePoint", kSquare, L"Qzeca."}),
                         [](const ::testing::TestParamInfo<FailCase>& i) { return i.param.name; });

TEST(Triangulate, NullInputOrOutputDoesNotCrash)
{
    triangulateio out{};
    // Leaves out with null lists, which the last call relies on: a list that is not null on entry
    // is taken as caller storage and filled in place.
    triangulate(L"Qzec", nullptr, &out, nullptr, 0, nullptr);
    expectEmpty(out);
    Input in;
    in.points = kSquare;
    // Nothing to compare here; the call only has to return.
    triangulate(L"Qzec", &in.record(), nullptr, nullptr, 0, nullptr);
    // Null switches still triangulate, without any of the optional lists.
    triangulate(nullptr, &in.record(), &out, nullptr, 0, nullptr);
    EXPECT_EQ(out.numberoftriangles, 2);
    // out is a plain record with no owner, unlike the io of a Result, so the lists the run
    // allocated are released by hand.
    std::free(out.pointlist);
    std::free(out.pointmarkerlist);
    std::free(out.trianglelist);
}

// ---- Switches ----------------------------------------------------------------------

// The triangles of a run as a sorted list of sorted corner triples.
std::vector<std::vector<int>> triangleSet(const triangulateio& out)
{
    // Two runs compare equal here even if they list the triangles in another order or start them
    // at another corner. Orientation is lost as well. The stride of 3 rules out runs with o2,
    // which write six numbers per triangle.
    std::vector<std::vector<int>> s;
    for (int t = 0; t < out.numberoftriangles; ++t) {
        std::vector<int> c(out.trianglelist + 3 * t, out.trianglelist + 3 * t + 3);
        std::sort(c.begin(), c.end());
        s.push_back(c);
    }
    std::sort(s.begin(), s.end());
    return s;
}

TEST(Switches, UnknownLettersAreIgnoredAndLimitSupersedesS)
{
    Input in;
    in.points = meshcheck::randomPoints(300, 8);
    Result plain, noisy;
    run(L"Qzec", in, plain);
    // The known switches sit in the middle of the noise, so spaces, digits and unknown letters on
    // both sides must neither stop the parsing nor change the result.
    run(L"iFsCIh Qzec 7gV", in, noisy);
    EXPECT_EQ(triangleSet(plain.io), triangleSet(noisy.io));

    // S5 with a limit of 0: refinement inserts nothing.
    Result limited;
    // The limit passed to run wins over the number after S in both directions: 0 forbids new
    // vertices despite S5, and -1 lifts the limit despite S0. The q20 asks for refinement, so
    // without a limit the point count has to rise.
    run(L"QzecS5q20", in, limited, 0);
    EXPECT_EQ(limited.io.numberofpoints, 300);
    // S0 with no limit: refinement goes on.
    Result unlimited;
    run(L"QzecS0q20", in, unlimited, -1);
    EXPECT_GT(unlimited.io.numberofpoints, 300);
}

TEST(Switches, AreaWithoutNumberIsNotAFailure)
{
    // a followed by a minus sign: an a without a number (no bounds without
    // p or r), and the 1 is ignored.
    Input in;
    in.points = meshcheck::randomPoints(200, 9);
    Result a, plain;
    // Unlike a0 in FailedRuns, which has a number and is rejected. Here the result must equal that
    // of a run with no area switch.
    run(L"Qzeca-1", in, a, 0);
    run(L"Qzec", in, plain);
    EXPECT_EQ(triangleSet(a.io), triangleSet(plain.io));
}

TEST(Switches, NumbersStartAtOneWithoutZ)
{
    Input in;
    in.points = kSquare;
    Result r;
    run(L"Qec", in, r);
    ASSERT_EQ(r.io.numberoftriangles, 2);
    for (int i = 0; i < 6; ++i) {
        EXPECT_GE(r.io.trianglelist[i], 1);
        EXPECT_LE(r.io.trianglelist[i], 4);
    }
    // The numbering base must match the run: with first left at 0 the corner number 4 would lie
    // outside the four vertices.
    Options o;
    o.first = 1;
    EXPECT_EQ(check(r.io, o), "");
}

// The counts are still reported although the lists are not written, so a caller must test the
// pointer and not the count before reading a list.
TEST(Switches, SuppressingLettersLeaveListsUnset)
{
    Input in;
    in.points = meshcheck::randomPoints(50, 10);
    Result r;
    run(L"QzecBPNE", in, r);
    EXPECT_EQ(r.io.numberofpoints, 50);
    EXPECT_GT(r.io.numberoftriangles, 0);
    EXPECT_EQ(r.io.pointlist, nullptr);
    EXPECT_EQ(r.io.pointmarkerlist, nullptr);
    EXPECT_EQ(r.io.trianglelist, nullptr);
    EXPECT_EQ(r.io.segmentlist, nullptr);
    EXPECT_EQ(r.io.edgemarkerlist, nullptr);
    // The e switch still writes the edges; only their markers are dropped.
    EXPECT_NE(r.io.edgelist, nullptr);
}

// ---- Output lists -------------------------------------------------------------------

TEST(Output, NeighboursShareTheOppositeSide)
{
    Input in;
    in.points = meshcheck::randomPoints(400, 12);
    Result r;
    run(L"Qzen", in, r);
    const int nt = r.io.numberoftriangles;
    ASSERT_NE(r.io.neighborlist, nullptr);
    int boundary = 0;
    for (int t = 0; t < nt; ++t) {
        const int* c = r.io.trianglelist + 3 * t;
        for (int k = 0; k < 3; ++k) {
            // Entry k belongs to the side opposite corner k, and a negative entry means that there
            // is no triangle beyond that side.
            int nb = r.io.neighborlist[3 * t + k];
            if (nb < 0) {
                ++boundary;
                continue;
            }
            // The side opposite corner k is shared with the neighbour.
            std::set<int> mine{c[(k + 1) % 3], c[(k + 2) % 3]};
            const int* d = r.io.trianglelist + 3 * nb;
            // The corners of the neighbour are distinct, so a sum of 2 means that both ends of the
            // side belong to it.
            int shared = int(mine.count(d[0]) + mine.count(d[1]) + mine.count(d[2]));
            EXPECT_EQ(shared, 2) << t << " " << k;
        }
    }
    // The 3T sides name an inner edge twice and a boundary edge once; adding the boundary sides
    // once more makes it two for each edge. For a square cut into two triangles: 2 * 5 = 3 * 2 +
    // 4.
    EXPECT_EQ(2 * r.io.numberofedges, 3 * nt + boundary);
}

// The edge of every triangle side, as the terrain model numbers its edges
// by: the edge joining the side's two corners, each edge named by the one or
// two sides along it. With break lines crossing, the generator adds vertices
// and splits edges, so store and output order differ most.
struct SidesCase {
    const char* name;
    const wchar_t* switches;
    bool crossingLines;
};

void PrintTo(const SidesCase& c, std::ostream* os)
{
    *os << c.name;
}

class Sides : public ::testing::TestWithParam<SidesCase> {};

TEST_P(Sides, NameTheEdgeBetweenTheirCorners)
{
    const SidesCase& c = GetParam();
    Input in;
    in.points = meshcheck::randomPoints(600, 31);
    // Joins point k to point 599 - k. The ends are random positions, so many of the 40 lines
    // cross, and a vertex is added where they do.
    if (c.crossingLines)
        for (int k = 0; k < 40; ++k)
            in.segments.insert(in.segments.end(), {k, 599 - k});
    Result r;
    int* list = nullptr;
    triangulateWithSides(c.switches, &in.record(), &r.io, nullptr, 0, nullptr, &list);
    // The caller owns the list. It is handed over before the first ASSERT, because a failing
    // ASSERT returns from the function and would otherwise leak it.
    const std::unique_ptr<int, decltype(&std::free)> owned(list, &std::free);
    const int nt = r.io.numberoftriangles;
    const int ne = r.io.numberofedges;
    ASSERT_GT(nt, 0);
    ASSERT_NE(list, nullptr);
    std::vector<int> use(std::size_t(ne), 0);
    for (int t = 0; t < nt; ++t) {
        const int* corner = r.io.trianglelist + 3 * t;
        for (int j = 0; j < 3; ++j) {
            // Edge indices start at 0 even in the case without z, where the corner and vertex
            // numbers start at 1. They can therefore index edgelist directly.
            const int e = list[3 * t + j];
            ASSERT_GE(e, 0);
            ASSERT_LT(e, ne);
            // Side j runs from corner j to corner j + 1, so side 0 joins corners 0 and 1. This
            // differs from neighborlist, whose entry k stands for the side opposite corner k. Sets
            // are compared because the edge may be stored in either direction.
            const std::set<int> side{corner[j], corner[(j + 1) % 3]};
            const std::set<int> edge{r.io.edgelist[2 * e], r.io.edgelist[2 * e + 1]};
            EXPECT_EQ(side, edge) << "triangle " << t << " side " << j;
            ++use[std::size_t(e)];
        }
    }
    // Hull edges once, the others twice: 3T = 2E - H.
    const auto once = std::count(use.begin(), use.end(), 1);
    // The two checks catch different errors. An edge named three times or more breaks the first,
    // since only uses of one and two are added up. An edge named by no side passes the first but
    // breaks the second, because it still counts in ne. For a square: 4 + 2 * 1 = 6 and 2 * 5 - 4
    // = 6.
    EXPECT_EQ(once + 2 * std::count(use.begin(), use.end(), 2), 3 * nt);
    EXPECT_EQ(3 * nt, 2 * ne - once);
    // Guards the case itself: without added vertices it would test no more than the plain Delaunay
    // one.
    if (c.crossingLines) {
        EXPECT_GT(r.io.numberofpoints, 600) << "the lines made no crossing";
    }
}

INSTANTIATE_TEST_SUITE_P(Output, Sides,
                         ::testing::Values(SidesCase{"delaunay", L"Qzec", false},
                                           SidesCase{"numbersFromOne", L"Qec", false},
                                           SidesCase{"crossingBreakLines", L"QzecpS1Y", true}));

// The side list needs e, and is also withheld with v, with o2, with E, and when the run fails,
// here for want of a third point.
TEST(Output, NoSidesWithoutEdgesOrFromAFailedRun)
{
    struct Case {
        const wchar_t* switches;
        int points;
    } cases[] = {{L"Qz", 50}, {L"Qzev", 50}, {L"Qzeo2", 50}, {L"QzeE", 50}, {L"Qze", 2}};
    for (const Case& c : cases) {
        Input in;
        in.points = meshcheck::randomPoints(c.points, 5);
        Result r;
        int stale = 0;
        int* list = &stale; // must be cleared
        triangulateWithSides(c.switches, &in.record(), &r.io, &r.vor, 0, nullptr, &list);
        EXPECT_EQ(list, nullptr) << static_cast<const void*>(c.switches);
        std::free(list);
    }
}

TEST(Output, VoronoiVerticesAreCircumcentres)
{
    Input in;
    in.points = meshcheck::randomPoints(200, 13);
    Result r;
    run(L"Qzev", in, r);
    const triangulateio& v = r.vor;
    // Voronoi vertex t belongs to triangle t; the loop below depends on that pairing as well as on
    // the equal counts.
    ASSERT_EQ(v.numberofpoints, r.io.numberoftriangles);
    ASSERT_EQ(v.numberofedges, r.io.numberofedges);
    for (int t = 0; t < r.io.numberoftriangles; ++t) {
        const int* c = r.io.trianglelist + 3 * t;
        double d[3];
        for (int k = 0; k < 3; ++k)
            d[k] = std::hypot(v.pointlist[2 * t] - r.io.pointlist[2 * c[k]],
                              v.pointlist[2 * t + 1] - r.io.pointlist[2 * c[k] + 1]);
        // The tolerance is relative to the circumradius. A thin triangle has a distant
        // circumcentre, and its rounding error grows with that distance.
        EXPECT_NEAR(d[0], d[1], 1e-6 * d[0]);
        EXPECT_NEAR(d[0], d[2], 1e-6 * d[0]);
    }
    for (int e = 0; e < v.numberofedges; ++e) {
        bool ray = v.edgelist[2 * e + 1] == -1;
        bool zero = v.normlist[2 * e] == 0.0 && v.normlist[2 * e + 1] == 0.0;
        // Exactly one of the two must hold: a ray has -1 as its second end and a direction that is
        // not zero, while an edge with two ends has a zero direction.
        EXPECT_NE(ray, zero) << e;
    }
    // With v and no Voronoi record the run still completes.
    Result noVor;
    triangulate(L"Qzev", &in.record(), &noVor.io, nullptr, -1, nullptr);
    EXPECT_EQ(noVor.io.numberoftriangles, r.io.numberoftriangles);
}

TEST(Output, SecondOrderNodesAreEdgeMidpoints)
{
    Input in;
    in.points = meshcheck::randomPoints(100, 14);
    Result r;
    run(L"Qzeco2", in, r);
    ASSERT_EQ(r.io.numberofcorners, 6);
    // One node is added per edge and shared by the triangles on both sides of it, not one per
    // triangle side.
    EXPECT_EQ(r.io.numberofpoints, 100 + r.io.numberofedges);
    const double* p = r.io.pointlist;
    for (int t = 0; t < r.io.numberoftriangles; ++t) {
        // Six numbers per triangle: the three corners first, then the three midpoints.
        const int* c = r.io.trianglelist + 6 * t;
        for (int k = 0; k < 3; ++k) {
            // Node 3 + k is the midpoint of the side opposite corner k.
            int a = c[(k + 1) % 3], b = c[(k + 2) % 3], m = c[3 + k];
            EXPECT_GE(m, 100);
            // Exact equality is possible because addition gives the same result in either order,
            // so it does not matter from which end the midpoint was computed.
            EXPECT_EQ(p[2 * m], 0.5 * (p[2 * a] + p[2 * b]));
            EXPECT_EQ(p[2 * m + 1], 0.5 * (p[2 * a + 1] + p[2 * b + 1]));
        }
    }
}

TEST(Output, CallerStorageIsFilledInPlace)
{
    Input in;
    in.points = kSquare;
    // The caller must provide enough room: 4 vertices with 2 coordinates, and 2 triangles with 3
    // corners. The filler -1 is neither a coordinate of the square nor a vertex number, so a place
    // left unwritten shows up.
    std::vector<double> points(8, -1.0);
    std::vector<int> triangles(6, -1);
    Result r;
    r.io.pointlist = points.data();
    r.io.trianglelist = triangles.data();
    run(L"Qz", in, r);
    // These checks must stay EXPECT. An ASSERT could return before the two pointers are reset, and
    // the Result would then release memory that belongs to the vectors.
    EXPECT_EQ(r.io.pointlist, points.data());
    EXPECT_EQ(r.io.trianglelist, triangles.data());
    EXPECT_EQ(points, in.points);
    EXPECT_EQ(std::count(triangles.begin(), triangles.end(), -1), 0);
    r.io.pointlist = nullptr; // not ours to free
    r.io.trianglelist = nullptr;
}

TEST(Output, SameInputGivesTheSameOutput)
{
    Input in;
    in.points = meshcheck::randomPoints(3000, 15, 200000, 400000);
    for (int k = 0; k < 100; ++k)
        in.segments.insert(in.segments.end(), {k, 3000 - 1 - k});
    Result a, b;
    // Break lines, refinement and a limit of 50 added vertices together, so the insertion of new
    // vertices has to be repeatable too, not only the first triangulation.
    run(L"QzecpS1Yq20", in, a, 50);
    run(L"QzecpS1Yq20", in, b, 50);
    // The counts must agree first, since the comparisons below use the lengths of a for the lists
    // of b as well.
    ASSERT_EQ(a.io.numberofpoints, b.io.numberofpoints);
    ASSERT_EQ(a.io.numberoftriangles, b.io.numberoftriangles);
    ASSERT_EQ(a.io.numberofedges, b.io.numberofedges);
    ASSERT_EQ(a.io.numberofsegments, b.io.numberofsegments);
    // Compares bytes, not values, so coordinates must match to the last bit; 0.0 and -0.0 would
    // count as different.
    auto same = [](const auto* x, const auto* y, int n) {
        return std::memcmp(x, y, sizeof(*x) * std::size_t(n)) == 0;
    };
    EXPECT_TRUE(same(a.io.pointlist, b.io.pointlist, 2 * a.io.numberofpoints));
    EXPECT_TRUE(same(a.io.pointmarkerlist, b.io.pointmarkerlist, a.io.numberofpoints));
    EXPECT_TRUE(same(a.io.trianglelist, b.io.trianglelist, 3 * a.io.numberoftriangles));
    EXPECT_TRUE(same(a.io.edgelist, b.io.edgelist, 2 * a.io.numberofedges));
    EXPECT_TRUE(same(a.io.segmentlist, b.io.segmentlist, 2 * a.io.numberofsegments));
}

// The terrain model stores the triangles and edges in the order the generator
// writes them, numbered by the input order, and maps vertices by number: the
// same input must keep giving the same lists, whatever is done to make the
// generator faster. The fingerprints are those of the lists as they stand.
std::uint64_t fingerprint(const void* p, std::size_t bytes, std::uint64_t h)
{
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < bytes; ++i) {
        // The byte goes in before the multiplication, so its position affects the result and
        // swapped entries change the value. The product wraps modulo 2^64, which is well defined
        // for unsigned types. Passing h in and returning it lets several lists be chained into one
        // value.
        h ^= b[i];
        h *= 1099511628211ull;
    }
    return h;
}

struct StoredCase {
    const char* name;
    std::vector<double> points;
    const wchar_t* switches;
    // Compared before the fingerprint, so a changed count is reported as such and not just as a
    // different hash.
    int triangles;
    std::uint64_t lists; // markers, triangles, edges, edge markers, segments, neighbours
};

void PrintTo(const StoredCase& c, std::ostream* os)
{
    *os << c.name;
}

class StoredOrder : public ::testing::TestWithParam<StoredCase> {};

TEST_P(StoredOrder, SameInputGivesTheListsAsBefore)
{
    const StoredCase& c = GetParam();
    Input in;
    in.points = c.points;
    Result r;
    run(c.switches, in, r, 0);
    ASSERT_EQ(r.io.numberoftriangles, c.triangles);
    const triangulateio& o = r.io;
    // The stored values depend on this start and on the order of the calls below; changing either
    // changes every fingerprint.
    std::uint64_t h = 1469598103934665603ull;
    // The factors are bytes per entry for 4-byte ints: one per marker, three per triangle, two per
    // edge. Coordinates are not part of the fingerprint.
    h = fingerprint(o.pointmarkerlist, 4 * std::size_t(o.numberofpoints), h);
    h = fingerprint(o.trianglelist, 12 * std::size_t(o.numberoftriangles), h);
    h = fingerprint(o.edgelist, 8 * std::size_t(o.numberofedges), h);
    h = fingerprint(o.edgemarkerlist, 4 * std::size_t(o.numberofedges), h);
    // Whether this list and the next exist depends on the switches of the case. An absent list
    // adds nothing to the hash.
    if (o.segmentlist != nullptr)
        h = fingerprint(o.segmentlist, 8 * std::size_t(o.numberofsegments), h);
    if (o.neighborlist != nullptr)
        h = fingerprint(o.neighborlist, 12 * std::size_t(o.numberoftriangles), h);
    EXPECT_EQ(h, c.lists);
}

std::vector<double> withDuplicates()
{
    std::vector<double> p = meshcheck::randomPoints(3000, 72, 200000, 400000, 100);
    // Repeats points 0, 7, 14 up to 7 * 299 = 2093 at the end of the list, so each copy has a
    // higher number than its original and an exact twin.
    for (int i = 0; i < 300; ++i) {
        // push_back may reallocate while its argument refers into the same vector; the standard
        // library is required to handle that.
        p.push_back(p[2 * std::size_t(7 * i)]);
        p.push_back(p[2 * std::size_t(7 * i) + 1]);
    }
    return p;
}

// The first two cases use the same points and expect the same number of triangles, but different
// fingerprints: l changes the order in which the lists are written. In the last case the 300
// copies add no triangles, so 5980 = 2 * 3000 - 18 - 2, with 18 vertices on the hull.
INSTANTIATE_TEST_SUITE_P(
    Mesh, StoredOrder,
    ::testing::Values(
        StoredCase{"survey", meshcheck::randomPoints(20000, 71, 200000, 400000, 1000), L"QzecpS1Y",
                   39972, 0x9319915a89f3346cull},
        StoredCase{"verticalCuts", meshcheck::randomPoints(20000, 71, 200000, 400000, 1000),
                   L"QzecpS1Yl", 39972, 0x7fee5db2060afef4ull},
        StoredCase{"lattice", meshcheck::lattice(60, 1.0, 200000, 400000, 73), L"QzecpS1Y", 6962,
                   0xc3f2221222788ed5ull},
        StoredCase{"duplicates", withDuplicates(), L"Qzecn", 5980, 0xfc54a0aaa06f558aull}),
    [](const ::testing::TestParamInfo<StoredCase>& i) { return i.param.name; });

// ---- Progress -----------------------------------------------------------------------

std::vector<int> g_calls;
int g_stopAt = -1; // cancel at this call, -1 never

// The callback receives only the percentage, so it keeps its state in the two globals, and each
// test must reset both before its run. The index of the current call is the size after the push
// minus one: with g_stopAt = 0 the first call returns 0, which asks to cancel, and later ones
// return 1.
int record(int percent)
{
    g_calls.push_back(percent);
    return int(g_calls.size()) - 1 == g_stopAt ? 0 : 1;
}

TEST(Progress, RisesWithTheWorkAndEndsAtHundred)
{
    Input in;
    in.points = meshcheck::randomPoints(10000, 16);
    g_calls.clear();
    g_stopAt = -1;
    Result r;
    run(L"Qzec", in, r, 0, record);
    // Also protects the check at the end, which reads the last but one report.
    ASSERT_GE(g_calls.size(), 3u);
    EXPECT_EQ(g_calls.front(), 0);
    EXPECT_EQ(g_calls.back(), 100);
    // Leaves out the final report, already known to be 100. As the earlier ones are below 100 and
    // rising, the whole sequence rises.
    for (std::size_t i = 0; i + 1 < g_calls.size(); ++i) {
        EXPECT_LT(g_calls[i], 100);
        if (i > 0) {
            EXPECT_GT(g_calls[i], g_calls[i - 1]) << "called only on a rise, never falling back";
        }
    }
    // The merges are counted as they are done: the last report before the
    // end is close to it, not a wrapped count.
    EXPECT_GE(g_calls[g_calls.size() - 2], 90);
}

TEST(Progress, CancelEndsTheRunEmpty)
{
    Input in;
    in.points = meshcheck::randomPoints(1000, 17);
    g_calls.clear();
    g_stopAt = 0;
    Result r;
    run(L"Qzec", in, r, 0, record);
    // The first 0 is the report that cancels. A second 0 follows instead of 100, and although that
    // call returns 1, the run stays cancelled.
    EXPECT_EQ(g_calls, (std::vector<int>{0, 0}));
    expectEmpty(r.io);

    // Three vertices make no merge: the only call is 100, and it cannot cancel.
    Input three;
    three.points = {0, 0, 1, 0, 0, 1};
    g_calls.clear();
    g_stopAt = 0;
    Result t;
    run(L"Qzec", three, t, 0, record);
    EXPECT_EQ(g_calls, (std::vector<int>{100}));
    EXPECT_EQ(t.io.numberoftriangles, 1);
}

TEST(Progress, SegmentInsertionCountsEverySegment)
{
    Input in;
    in.points = meshcheck::randomPoints(50, 18);
    for (int k = 0; k < 4; ++k)
        in.segments.insert(in.segments.end(), {k, k + 10});
    // With this one there are five segments, so each accounts for 20 percent.
    in.segments.insert(in.segments.end(), {3, 3}); // skipped, still counted
    g_calls.clear();
    g_stopAt = -1;
    Result r;
    run(L"Qzecp", in, r, 0, record);
    // The first 100 ends the triangulation; the insertion of segments then counts from 0 again.
    // The part after it is therefore compared on its own, and the ASSERT keeps at + 1 within the
    // vector.
    auto at = std::find(g_calls.begin(), g_calls.end(), 100);
    ASSERT_NE(at, g_calls.end());
    std::vector<int> segs(at + 1, g_calls.end());
    EXPECT_EQ(segs, (std::vector<int>{0, 20, 40, 60, 80, 100}));
}

} // namespace
