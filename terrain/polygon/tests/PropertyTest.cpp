// PropertyTest.cpp - random polygon pairs: the clipper's intersection and
// difference add up to the whole, and agree with the integer-grid method, the
// intersection of the pairs drawn as curves, and shapely, an independent
// implementation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "ClipPolygon.h"
#include "PolygonFunctions.h"
#include "PolygonTestSupport.h"
#include "ZcMem.h"

using namespace polytest;

namespace {

Ring starRing(std::mt19937& rng, const std::vector<double>& angles, double cx, double cy,
              double radius, double snap);

double orient(const XY& a, const XY& b, const XY& c)
{
    return (b.first - a.first) * (c.second - a.second) -
           (b.second - a.second) * (c.first - a.first);
}

bool onSegment(const XY& a, const XY& b, const XY& p)
{
    return orient(a, b, p) == 0.0 && std::min(a.first, b.first) <= p.first &&
           p.first <= std::max(a.first, b.first) && std::min(a.second, b.second) <= p.second &&
           p.second <= std::max(a.second, b.second);
}

bool segmentsMeet(const XY& a, const XY& b, const XY& c, const XY& d)
{
    double o1 = orient(a, b, c), o2 = orient(a, b, d), o3 = orient(c, d, a), o4 = orient(c, d, b);
    if (((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) && ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0)))
        return true;
    return onSegment(a, b, c) || onSegment(a, b, d) || onSegment(c, d, a) || onSegment(c, d, b);
}

// Whether edges meet only where neighbours share their vertex (the test's
// own check, on small coordinates where doubles are exact enough).
bool simpleRing(const Ring& r)
{
    size_t n = r.size();
    if (n < 3)
        return false;
    for (size_t i = 0; i < n; ++i) {
        const XY& a = r[i];
        const XY& b = r[(i + 1) % n];
        const XY& next = r[(i + 2) % n];
        if (onSegment(a, b, next) || onSegment(b, next, a))
            return false; // doubling back or a collinear vertex
        for (size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1)
                continue;
            if (segmentsMeet(a, b, r[j], r[(j + 1) % n]))
                return false;
        }
    }
    return true;
}

// Star-shaped simple polygons, optionally snapped to a coarse grid so that
// pairs share coordinates, vertices and edges (drawn again until the snapped
// ring is still simple).
Ring randomStar(std::mt19937& rng, double cx, double cy, double radius, int n, double snap)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (;;) {
        // Angles spread round the centre, no gap reaching a half turn.
        std::vector<double> angles;
        for (int i = 0; i < n; ++i)
            angles.push_back((i + 0.8 * unit(rng)) / n * 2.0 * M_PI);
        Ring r = starRing(rng, angles, cx, cy, radius, snap);
        if (simpleRing(r))
            return r;
    }
}

Ring starRing(std::mt19937& rng, const std::vector<double>& angles, double cx, double cy,
              double radius, double snap)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Ring r;
    for (double t : angles) {
        double rad = radius * (0.2 + 0.8 * unit(rng));
        double x = cx + rad * std::cos(t);
        double y = cy + rad * std::sin(t);
        if (snap > 0.0) {
            x = std::round(x / snap) * snap;
            y = std::round(y / snap) * snap;
        }
        if (r.empty() || r.back() != XY{x, y})
            r.emplace_back(x, y);
    }
    if (r.size() > 1 && r.back() == r.front())
        r.pop_back();
    return r;
}

// A small triangle of a terrain model against a square grid cell.
std::pair<Ring, Ring> triangleAndCell(std::mt19937& rng, double ox, double oy)
{
    std::uniform_real_distribution<double> pos(0.0, 30.0);
    Ring tri = {{ox + pos(rng), oy + pos(rng)},
                {ox + pos(rng), oy + pos(rng)},
                {ox + pos(rng), oy + pos(rng)}};
    double cx = ox + std::floor(pos(rng) / 10.0) * 10.0;
    double cy = oy + std::floor(pos(rng) / 10.0) * 10.0;
    Ring cell = {{cx, cy}, {cx + 10, cy}, {cx + 10, cy + 10}, {cx, cy + 10}};
    return {tri, cell};
}

struct Pair {
    Ring a;
    Ring b;
};

std::vector<Pair> makePairs()
{
    std::mt19937 rng(20261214);
    std::vector<Pair> pairs;
    std::uniform_real_distribution<double> shift(-6.0, 6.0);
    std::uniform_int_distribution<int> count(3, 24);
    // The draws for one call are made one statement each: the order in
    // which a compiler evaluates arguments is its own, and the pairs must
    // not depend on the compiler.
    auto moved = [&](double snap) {
        int n = count(rng);
        double y = shift(rng);
        double x = shift(rng);
        if (snap > 0.0) {
            x = std::round(x);
            y = std::round(y);
        }
        return randomStar(rng, x, y, 10, n, snap);
    };
    for (int i = 0; i < 600; ++i) {
        Ring a = randomStar(rng, 0, 0, 10, count(rng), 0.0);
        pairs.push_back({a, moved(0.0)});
    }
    for (int i = 0; i < 600; ++i) {
        Ring a = randomStar(rng, 0, 0, 10, count(rng), 1.0);
        pairs.push_back({a, moved(1.0)});
    }
    for (int i = 0; i < 600; ++i) {
        auto [tri, cell] = triangleAndCell(rng, 204810.0, 412960.0);
        pairs.push_back({tri, cell});
    }
    for (int i = 0; i < 200; ++i) {
        // A polygon against itself moved by whole grid steps: many common
        // edges and vertices.
        Ring a = randomStar(rng, 0, 0, 8, count(rng), 1.0);
        double dy = std::round(shift(rng) / 3);
        double dx = std::round(shift(rng) / 3);
        pairs.push_back({a, shifted(a, dx, dy)});
    }
    return pairs;
}

double clipArea(const Ring& a, const Ring& b, ClipOperation op)
{
    ClipPolygon pa, pb, result;
    EXPECT_TRUE(toClipPolygon(to3d(a), pa));
    EXPECT_TRUE(toClipPolygon(to3d(b), pb));
    EXPECT_EQ(clipPolygons(op, pa, pb, result), ClipStatus::Done);
    double area = 0.0;
    for (int i = 0; i < result.nContours; ++i) {
        std::vector<double> xs, ys;
        for (int k = 0; k < result.contours[i].count; ++k) {
            xs.push_back(result.contours[i].vertices[k].x);
            ys.push_back(result.contours[i].vertices[k].y);
        }
        double part = polygonArea(xs.data(), ys.data(), static_cast<int>(xs.size()));
        area += result.holes[i] ? -part : part;
    }
    freeClipPolygon(pa);
    freeClipPolygon(pb);
    freeClipPolygon(result);
    return area;
}

double interArea2(const Ring& a, const Ring& b)
{
    bool found = false;
    int count = 0;
    int* counts = nullptr;
    double* xs = nullptr;
    double* ys = nullptr;
    double area = PolyPolyInterArea2(to3d(a), to3d(b), found, count, counts, xs, ys);
    zcdbFree(counts);
    zcdbFree(xs);
    zcdbFree(ys);
    return area;
}

std::string tracePair(const Pair& p)
{
    return "a: " + describe(p.a) + "\nb: " + describe(p.b);
}

class PolygonProperty : public ::testing::Test {
protected:
    static void SetUpTestSuite() { pairs = new std::vector<Pair>(makePairs()); }
    static void TearDownTestSuite()
    {
        delete pairs;
        pairs = nullptr;
    }
    static std::vector<Pair>* pairs;
};
std::vector<Pair>* PolygonProperty::pairs = nullptr;

TEST_F(PolygonProperty, IntersectionAndDifferenceMakeTheWhole)
{
    for (const Pair& p : *pairs) {
        // Areas agree within 1e-9 of the larger polygon's area: a crossing
        // point cannot be nearer than the rounding of its coordinates, which
        // on survey coordinates is what bounds a sliver's area.
        double whole = ringArea(p.a);
        double tolerance = 1e-9 * std::max(whole, ringArea(p.b));
        double inter = interArea2(p.a, p.b);
        double diff = clipArea(p.a, p.b, ClipOperation::Difference);
        ASSERT_NEAR(inter + diff, whole, tolerance) << tracePair(p);
        // The integer-grid method decides topology apart from the clipper. Its
        // crossing points come from the segment intersection, which snaps to
        // a vertex lying within 1e-5 of the other segment, so near-touching
        // pairs agree to that snapping only.
        bool crossed = false;
        double grid = PolyPolyInterArea(to2d(p.a), to2d(p.b), crossed);
        ASSERT_NEAR(grid, inter, 1e3 * tolerance) << tracePair(p);
    }
}

// The contours with elevations cover exactly the intersection the clipper
// finds, also where the boundaries share vertices and edges. Both polygons
// counter-clockwise, as the tracing expects.
TEST_F(PolygonProperty, TracedContoursCoverTheIntersection)
{
    for (const Pair& p : *pairs) {
        Ring a = orient(p.a[0], p.a[1], p.a[2]) < 0 && p.a.size() == 3 ? reversed(p.a) : p.a;
        double tolerance = 1e-9 * std::max(ringArea(a), ringArea(p.b));
        bool crossed = false;
        int count = 0;
        int* counts = nullptr;
        double *xs = nullptr, *ys = nullptr, *zs = nullptr;
        double area = PolyPolyInterArea(to3d(a), to3d(p.b), crossed, count, counts, xs, ys, zs);
        double inter = interArea2(a, p.b);
        ASSERT_NEAR(area, inter, 1e3 * tolerance) << tracePair(p);
        double sum = 0.0;
        for (const Ring& r : contoursOf(count, counts, xs, ys))
            sum += ringArea(r);
        ASSERT_NEAR(sum, inter, 1e3 * tolerance) << tracePair(p);
        zcdbFree(counts);
        zcdbFree(xs);
        zcdbFree(ys);
        zcdbFree(zs);
    }
}

// Intersection areas of the pairs by shapely, an independent
// implementation; NaN where shapely finds a polygon invalid. Empty when
// shapely is not installed.
std::vector<double> shapelyAreas(const std::vector<Pair>& pairs)
{
    std::vector<double> areas;
    if (std::system("/usr/bin/python3 -c 'import shapely' 2>/dev/null") != 0)
        return areas;
    // A file of this process's own: test programs run side by side, and a
    // shared name let one read the pairs another was still writing.
    std::string input =
        ::testing::TempDir() + "polygon_pairs-" + std::to_string(::getpid()) + ".txt";
    {
        std::ofstream out(input);
        out.precision(17);
        for (const Pair& p : pairs) {
            for (const XY& v : p.a)
                out << v.first << ' ' << v.second << ' ';
            out << '|';
            for (const XY& v : p.b)
                out << ' ' << v.first << ' ' << v.second;
            out << '\n';
        }
    }
    std::string command = std::string("/usr/bin/python3 ") + SUITE_SOURCE_DIR +
                          "/terrain/polygon/tests/shapely_areas.py < " + input;
    FILE* pipe = popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    if (!pipe)
        return areas;
    std::string text;
    char buffer[4096];
    while (size_t got = fread(buffer, 1, sizeof buffer, pipe))
        text.append(buffer, got);
    EXPECT_EQ(pclose(pipe), 0);
    std::remove(input.c_str());
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
        areas.push_back(line == "invalid" ? std::nan("") : std::stod(line));
    EXPECT_EQ(areas.size(), pairs.size());
    areas.resize(pairs.size(), std::nan(""));
    return areas;
}

class ShapelyProperty : public PolygonProperty {
protected:
    static void SetUpTestSuite()
    {
        PolygonProperty::SetUpTestSuite();
        reference = new std::vector<double>(shapelyAreas(*pairs));
    }
    static void TearDownTestSuite()
    {
        delete reference;
        reference = nullptr;
        PolygonProperty::TearDownTestSuite();
    }
    void SetUp() override
    {
        if (reference->empty())
            GTEST_SKIP() << "python3-shapely is not installed";
        size_t valid = 0;
        for (double r : *reference)
            valid += std::isnan(r) ? 0 : 1;
        ASSERT_GT(valid, pairs->size() * 3 / 4) << "most pairs are valid polygons";
    }
    static std::vector<double>* reference;
};
std::vector<double>* ShapelyProperty::reference = nullptr;

TEST_F(ShapelyProperty, IntersectionMatchesShapely)
{
    for (size_t i = 0; i < pairs->size(); ++i) {
        if (std::isnan((*reference)[i]))
            continue;
        const Pair& p = (*pairs)[i];
        double scale = std::max(ringArea(p.a), ringArea(p.b));
        ASSERT_NEAR(interArea2(p.a, p.b), (*reference)[i], 1e-9 * scale) << tracePair(p);
    }
}

// The same pairs drawn as closed polylines, every other one clockwise: the
// area agrees with shapely's, the contours cover it, and with the clipper's
// difference it makes the whole of the first polygon.
TEST_F(ShapelyProperty, CurveIntersectionMatchesShapely)
{
    for (size_t i = 0; i < pairs->size(); ++i) {
        if (std::isnan((*reference)[i]))
            continue;
        const Pair& p = (*pairs)[i];
        auto a = polyline(flat(i % 2 ? reversed(p.a) : p.a));
        auto b = polyline(flat(i % 4 < 2 ? p.b : reversed(p.b)));
        double area = -1.0;
        ContourOutputs out;
        int result = PolyPolyIntersection(a.get(), b.get(), area, out.crossed, out.count,
                                          out.counts, out.xs, out.ys, out.zs);
        double whole = ringArea(p.a);
        double tolerance = 1e-9 * std::max(whole, ringArea(p.b));
        ASSERT_EQ(result, area > 0.0 ? kPolygonsOverlap : kPolygonsApart) << tracePair(p);
        ASSERT_NEAR(area, (*reference)[i], tolerance) << tracePair(p);
        double sum = 0.0;
        for (const Ring3& r : out.contours())
            sum += polygonArea(pts(r));
        ASSERT_NEAR(sum, area, tolerance) << tracePair(p);
        double diff = clipArea(p.a, p.b, ClipOperation::Difference);
        ASSERT_NEAR(area + diff, whole, tolerance) << tracePair(p);
    }
}

} // namespace
