// ContourTest.cpp - contour generation on surfaces whose contours are known:
// planes give straight lines, cones closed rings; levels through vertices
// and over flat ground, index contours, labels, smoothing, deleted
// triangles, the range checks and the tracer's records.
#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "ContourPrivate.h"
#include "ContourTestSupport.h"

using namespace contourtest;

namespace {

constexpr double kPi = 3.141592653589793;

class ContourTest : public terraintest::TerrainTest {
protected:
    // Triangulates the points into model (not published).
    void build(const std::vector<DtmPoint>& pts)
    {
        model.setPointList(pts);
        ASSERT_EQ(model.Tin(), 1);
    }
    std::vector<Polyline> contours()
    {
        std::vector<Polyline> out;
        for (Polyline& p : polylines())
            if (p.source == srcDtmContour)
                out.push_back(std::move(p));
        return out;
    }
    CDtm model;
};

// Length of the level line a * x + b * y = c inside the square [0, s]^2.
double lineInSquare(double a, double b, double c, double s)
{
    std::vector<std::array<double, 2>> hits;
    auto add = [&](double x, double y) {
        if (x < -1e-9 || x > s + 1e-9 || y < -1e-9 || y > s + 1e-9)
            return;
        for (const auto& h : hits)
            if (std::hypot(h[0] - x, h[1] - y) < 1e-9)
                return;
        hits.push_back({x, y});
    };
    for (double x : {0.0, s})
        add(x, (c - a * x) / b);
    for (double y : {0.0, s})
        add((c - b * y) / a, y);
    return hits.size() == 2 ? std::hypot(hits[0][0] - hits[1][0], hits[0][1] - hits[1][1]) : 0.0;
}

double plane(double x, double y)
{
    return 0.3 * x + 0.1 * y + 50.0;
}

} // namespace

TEST_F(ContourTest, PlaneGivesOneStraightLinePerLevelOnItsLayer)
{
    build(gridPoints(11, 11, 10.0, plane));
    model.setContRange(55.0, 85.0, 5.0);
    ASSERT_EQ(model.Contour(), 1);
    EXPECT_TRUE(model.contDrawn);
    const auto lines = contours();
    ASSERT_EQ(lines.size(), 7u);
    std::set<double> levels;
    for (const Polyline& p : lines) {
        ASSERT_TRUE(p.tagged);
        levels.insert(p.tagLevel);
        EXPECT_FALSE(p.closed);
        EXPECT_DOUBLE_EQ(p.elevation, p.tagLevel);
        // Levels are counted from the minimum: every fifth (55, 80) is an index contour.
        const bool index = std::fmod(p.tagLevel - 55.0, 25.0) == 0.0;
        EXPECT_EQ(p.layer, index ? L"IndexContour" : L"MainContour") << p.tagLevel;
        for (const TPolyVertex& v : p.vertices)
            ASSERT_NEAR(plane(v.x, v.y), p.tagLevel, 1e-4) << p.tagLevel;
        EXPECT_NEAR(p.length(), lineInSquare(0.3, 0.1, p.tagLevel - 50.0, 100.0), 1e-3)
            << p.tagLevel;
    }
    EXPECT_EQ(levels, (std::set<double>{55, 60, 65, 70, 75, 80, 85}));
}

// The status-bar meter of a run rises through the edges' adjacency (to 5)
// and the levels, each shown as it starts, and the last level done fills
// it; it moves only when its percentage changes.
TEST_F(ContourTest, MeterRisesThroughTheLevelsToItsEnd)
{
    build(gridPoints(11, 11, 10.0, plane));
    model.setContRange(51.0, 85.0, 1.0);
    const std::size_t before = ui.events(host::UiEventKind::ProgressPos).size();
    ASSERT_EQ(model.Contour(), 1);
    const auto events = ui.events(host::UiEventKind::ProgressPos);
    ASSERT_GT(events.size(), before + 30);
    long long last = 0;
    for (std::size_t i = before; i < events.size(); ++i) {
        EXPECT_GT(events[i].value, last) << i - before;
        last = events[i].value;
    }
    EXPECT_LE(events[before].value, 5);
    EXPECT_EQ(last, 100);
}

TEST_F(ContourTest, ConeGivesClosedRingsOfTheirRadius)
{
    build(conePoints(500.0, 300.0, 50.0, 40.0, 2.0, 72));
    // Levels between the rings of points: radii 35, 25, 15 and 5.
    model.setContRange(15.0, 45.0, 10.0);
    ASSERT_EQ(model.Contour(), 1);
    const auto lines = contours();
    ASSERT_EQ(lines.size(), 4u);
    for (const Polyline& p : lines) {
        const double radius = 50.0 - p.tagLevel;
        EXPECT_TRUE(p.closed) << p.tagLevel;
        // The rings run through the triangles, so they may cut inside the
        // true circle by the sag of a chord between two ring points.
        for (const TPolyVertex& v : p.vertices)
            ASSERT_NEAR(std::hypot(v.x - 500.0, v.y - 300.0), radius, 0.05) << p.tagLevel;
        EXPECT_NEAR(p.length(), 2.0 * kPi * radius, 0.01 * radius) << p.tagLevel;
        // A closed line does not repeat its first vertex.
        EXPECT_GT(std::hypot(p.vertices.front().x - p.vertices.back().x,
                             p.vertices.front().y - p.vertices.back().y),
                  1e-6);
    }
}

TEST_F(ContourTest, LevelsThroughVerticesPassJustBelowThem)
{
    // z = y: every row of points lies on a level.
    build(gridPoints(11, 11, 10.0, [](double, double y) { return y; }));
    model.setContRange(0.0, 100.0, 10.0);
    ASSERT_EQ(model.Contour(), 1);
    std::map<double, std::vector<Polyline>> byLevel;
    for (Polyline& p : contours())
        byLevel[p.tagLevel].push_back(std::move(p));
    // The lowest row lies above level 0 once lifted, so that level finds
    // nothing; every other level is one whole line along its row.
    EXPECT_EQ(byLevel.count(0.0), 0u);
    for (int k = 1; k <= 10; ++k) {
        const double level = 10.0 * k;
        ASSERT_EQ(byLevel[level].size(), 1u) << level;
        const Polyline& p = byLevel[level][0];
        EXPECT_NEAR(p.length(), 100.0, 1e-3) << level;
        for (const TPolyVertex& v : p.vertices)
            ASSERT_NEAR(v.y, level, 1e-4);
    }
}

TEST_F(ContourTest, FlatGroundIsNeverCrossedAndItsLevelRunsRoundIt)
{
    // A plateau at 20 (Chebyshev distance up to 30 from the centre) on a
    // square pyramid falling to 0 at the edges.
    build(gridPoints(11, 11, 10.0, [](double x, double y) {
        return std::min(20.0, 50.0 - std::max(std::fabs(x - 50.0), std::fabs(y - 50.0)));
    }));
    model.setContRange(20.0, 20.0, 1.0);
    ASSERT_EQ(model.Contour(), 1);
    const auto lines = contours();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].closed);
    EXPECT_NEAR(lines[0].length(), 240.0, 1e-3);
    for (const TPolyVertex& v : lines[0].vertices)
        ASSERT_NEAR(std::max(std::fabs(v.x - 50.0), std::fabs(v.y - 50.0)), 30.0, 1e-4);
}

TEST_F(ContourTest, IndexContoursAreCountedFromTheMinimum)
{
    struct Case {
        double min;
        std::set<double> index;
    };
    for (const Case& c : {Case{100.0, {100.0, 105.0, 110.0}}, Case{101.0, {101.0, 106.0}}}) {
        SCOPED_TRACE(c.min);
        SiteUtil::deleteEntBySource(nullptr, 0, srcDtmContour);
        build(gridPoints(3, 3, 10.0, [](double x, double) { return 99.0 + 0.6 * x; }));
        model.setContRange(c.min, 110.0, 1.0);
        ASSERT_EQ(model.Contour(), 1);
        std::set<double> index, all;
        for (const Polyline& p : contours()) {
            all.insert(p.tagLevel);
            if (p.layer == L"IndexContour")
                index.insert(p.tagLevel);
        }
        EXPECT_EQ(all.size(), static_cast<std::size_t>(111.0 - c.min));
        EXPECT_EQ(index, c.index);
    }
}

TEST_F(ContourTest, RangesThatCannotBeDrawnAreRefusedWithAMessage)
{
    build(gridPoints(3, 3, 10.0, plane));
    for (double interval : {0.0, -1.0, std::nan("")}) {
        model.setContRange(50.0, 60.0, interval);
        EXPECT_EQ(model.Contour(), 0) << interval;
    }
    EXPECT_EQ(count(L"주곡선 간격을 확인하시오"), 3u);
    EXPECT_TRUE(contours().empty());

    CDtm tiny;
    std::vector<DtmPoint> two = gridPoints(2, 1, 10.0, plane);
    tiny.setPointList(two);
    EXPECT_EQ(tiny.Contour(), 0);
    EXPECT_TRUE(said(L"측점이 부족합니다"));

    // An index interval below the interval makes every level an index one.
    model.setContRange(50.0, 60.0, 5.0);
    model.indexInterval = 0.0;
    ASSERT_EQ(model.Contour(), 1);
    for (const Polyline& p : contours())
        EXPECT_EQ(p.layer, L"IndexContour");
}

TEST_F(ContourTest, LevelTableKeepsTheLastLevelAndItsSize)
{
    struct Case {
        double min, max, interval;
        int room;
        std::vector<double> levels;
    };
    const Case cases[] = {
        {0.0, 0.3, 0.1, 10, {0.0, 0.1, 0.2, 0.3}}, // the sum overshoots 0.3 by rounding
        {100.0, 102.0, 0.5, 10, {100, 100.5, 101, 101.5, 102}},
        {0.0, 0.0, 1.0, 5, {0.0}},
        {5.0, 4.0, 1.0, 5, {}},
        {0.0, 10.0, 1.0, 3, {0, 1, 2}}, // never past the room given
        {0.0, 10.0, 0.0, 5, {}},        // no interval: no levels, no endless loop
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.min);
        model.setContRange(c.min, c.max, c.interval);
        ASSERT_TRUE(model.AllocContLevels(c.room));
        ASSERT_EQ(model.nLevels, static_cast<int>(c.levels.size()));
        for (int k = 0; k < model.nLevels; ++k)
            EXPECT_NEAR(model.contLevels[k], c.levels[static_cast<std::size_t>(k)], 1e-12);
        model.FreeContLevels();
        EXPECT_EQ(model.nLevels, 0);
        EXPECT_EQ(model.contLevels, nullptr);
    }
}

TEST_F(ContourTest, LabelsNameIndexLevelsWithTheirDecimals)
{
    build(gridPoints(11, 11, 10.0, plane));
    model.setContRange(55.0, 85.0, 2.5); // index every 12.5: 55, 67.5 and 80
    model.setSmoothingFactor(3, 20.0, 2.0);
    ASSERT_EQ(model.Contour(), 1);
    const auto texts = labels();
    ASSERT_FALSE(texts.empty());
    std::set<std::wstring> names;
    std::map<std::wstring, std::vector<ZcGePoint3d>> at;
    for (const Label& l : texts) {
        names.insert(l.text);
        at[l.text].push_back(l.position);
        EXPECT_EQ(l.layer, L"ContourLabel");
        EXPECT_EQ(l.source, srcDtmContour);
        EXPECT_DOUBLE_EQ(l.height, 2.0);
        EXPECT_NEAR(plane(l.position.x, l.position.y), std::stod(l.text), 1e-3) << l.text;
    }
    EXPECT_EQ(names, (std::set<std::wstring>{L"55", L"67.5", L"80"}));
    for (const auto& [text, points] : at)
        for (std::size_t i = 1; i < points.size(); ++i)
            EXPECT_GT(std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y),
                      20.0);

    // No height, no labels; without smoothing the straight lines get them too.
    SiteUtil::deleteEntBySource(nullptr, 0, srcDtmContour);
    model.setSmoothingFactor(3, 20.0, 0.0);
    EXPECT_TRUE(labels().empty());
    model.setSmoothingFactor(0, 20.0, 2.0);
    EXPECT_FALSE(labels().empty());
}

TEST_F(ContourTest, SmoothingAddsCurvePointsBetweenTracedVertices)
{
    build(conePoints(0.0, 0.0, 50.0, 40.0, 2.0, 24));
    model.setContRange(31.0, 31.0, 1.0); // between two rings of points
    ASSERT_EQ(model.Contour(), 1);
    const auto straight = contours();
    ASSERT_EQ(straight.size(), 1u);
    const std::size_t k = straight[0].vertices.size();
    SiteUtil::deleteEntBySource(nullptr, 0, srcDtmContour);

    model.setSmoothingFactor(3, 0.0, 0.0); // redraws: 6 points a stretch, 5 after its start
    const auto smooth = contours();
    ASSERT_EQ(smooth.size(), 1u);
    EXPECT_TRUE(smooth[0].closed);
    EXPECT_EQ(smooth[0].vertices.size(), 5 * k);
    for (const TPolyVertex& v : smooth[0].vertices)
        EXPECT_NEAR(std::hypot(v.x, v.y), 19.0, 0.5);
}

TEST_F(ContourTest, DeletedTriangleBreaksTheContour)
{
    build(gridPoints(11, 11, 10.0, [](double x, double) { return x; }));
    const double pt[2] = {55.0, 52.0};
    ASSERT_EQ(model.deleteTriangle(pt), 1);
    model.setContRange(55.0, 55.0, 1.0);
    ASSERT_EQ(model.Contour(), 1);
    const auto lines = contours();
    ASSERT_EQ(lines.size(), 2u);
    double total = 0.0;
    for (const Polyline& p : lines)
        total += p.length();
    EXPECT_LT(total, 100.0 - 1.0);
    EXPECT_GT(total, 100.0 - 10.0 * std::sqrt(2.0) - 1e-6);
}

TEST_F(ContourTest, TracerRecordsOpenAndClosedLines)
{
    // A hexagon round a peak: its level ring crosses the six spokes.
    std::vector<DtmPoint> pts;
    DtmPoint c;
    c.z = 10.0;
    pts.push_back(c);
    for (int k = 0; k < 6; ++k) {
        DtmPoint p;
        p.id = k + 1;
        p.x = 10.0 * std::cos(k * kPi / 3.0);
        p.y = 10.0 * std::sin(k * kPi / 3.0);
        p.z = 0.0;
        pts.push_back(p);
    }
    build(pts);
    model.setContRange(5.0, 5.0, 1.0);
    model.smoothing = 0.0;
    // The builder consumes the records: look at them through a work file-less
    // run of the stages.
    RunCoordinates run(model);
    auto& [x, y, z] = run;
    // The adjacency the driver builds.
    const int ne = model.nEdges;
    std::vector<std::array<int, 6>> rows(static_cast<std::size_t>(ne));
    std::vector<int*> links;
    for (auto& r : rows) {
        r.fill(0);
        links.push_back(r.data());
    }
    for (int t = 0; t < model.nTri; ++t) {
        int e[3];
        for (int s = 0; s < 3; ++s) {
            const int a = model.triangles[3 * t + s], b = model.triangles[3 * t + (s + 1) % 3];
            for (int i = 0; i < ne; ++i)
                if ((model.edges[i][0] == a && model.edges[i][1] == b) ||
                    (model.edges[i][0] == b && model.edges[i][1] == a))
                    e[s] = i + 1;
        }
        for (int s = 0; s < 3; ++s) {
            int* r = links[static_cast<std::size_t>(e[s] - 1)];
            const int half = r[0] == 0 ? 0 : 2;
            r[half] = e[(s + 1) % 3];
            r[half + 1] = e[(s + 2) % 3];
            r[4 + half / 2] = t + 1;
        }
    }
    std::vector<int> ce(static_cast<std::size_t>(ne));
    std::vector<double> cx(static_cast<std::size_t>(ne)), cy(static_cast<std::size_t>(ne));
    int n = 0;
    (model.*reach(NSInterPTag{}))(x.data(), y.data(), z.data(), 5.0, ne, model.edges, ce.data(),
                                  cx.data(), cy.data(), n);
    ASSERT_EQ(n, 6);
    for (int i = 1; i < n; ++i)
        EXPECT_LT(ce[static_cast<std::size_t>(i - 1)], ce[static_cast<std::size_t>(i)]);
    model.contVertices.clear();
    ASSERT_TRUE((model.*reach(NSCntourTag{}))(5.0, cx.data(), cy.data(), ce.data(), n,
                                              model.boundaryEdge, links.data(),
                                              CString(L"IndexContour")));
    const auto& v = model.contVertices;
    ASSERT_EQ(v.size(), 7u); // six crossings and the closing record
    EXPECT_EQ(v[0].code, 10 * 5 + 3);
    EXPECT_EQ(v[0].triangle, -1);
    for (std::size_t i = 1; i < v.size(); ++i) {
        EXPECT_EQ(v[i].code, 2);
        EXPECT_GE(v[i].triangle, 1);
    }
    EXPECT_EQ(v.back().x, v.front().x);
    EXPECT_EQ(v.back().y, v.front().y);
    for (const ContourVertex& r : v) {
        EXPECT_EQ(r.isIndex, 1);
        EXPECT_DOUBLE_EQ(r.z, 5.0);
        EXPECT_NEAR(std::hypot(r.x, r.y), 5.0, 1e-3);
    }

    // Deleting a triangle opens a gap: the vertex after it starts again.
    model.triDeleted[0] = 1;
    model.contVertices.clear();
    (model.*reach(NSInterPTag{}))(x.data(), y.data(), z.data(), 5.0, ne, model.edges, ce.data(),
                                  cx.data(), cy.data(), n);
    ASSERT_TRUE((model.*reach(NSCntourTag{}))(5.0, cx.data(), cy.data(), ce.data(), n,
                                              model.boundaryEdge, links.data(),
                                              CString(L"indexcontour")));
    int starts = 0;
    for (const ContourVertex& r : model.contVertices) {
        starts += r.code % 10 == 3;
        EXPECT_EQ(r.isIndex, 0); // the layer differs in letter case only
    }
    EXPECT_EQ(starts, 2);
}

TEST_F(ContourTest, CrossingsOfARunAreThoseOfTheFinderLevelByLevel)
{
    // Rolling ground with flat patches and levels through vertices, levels
    // below and above the ground, and a run whose levels need several
    // windows of the edge lists.
    build(gridPoints(15, 15, 10.0, [](double x, double y) {
        return std::round(4.0 * (20.0 + 8.0 * std::sin(x / 23.0) * std::cos(y / 31.0))) / 4.0;
    }));
    RunCoordinates run(model);
    auto& [x, y, z] = run;
    std::vector<double> levels;
    for (double l = 5.0; l <= 35.0; l += 0.25)
        levels.push_back(l);
    const int ne = model.nEdges;
    dtm::LevelCrossings index(model.edges, ne, z.data(), levels.data(),
                              static_cast<int>(levels.size()));
    ASSERT_TRUE(index.prepare());
    std::vector<int> e1(static_cast<std::size_t>(ne)), e2(static_cast<std::size_t>(ne));
    std::vector<double> x1(e1.size()), y1(e1.size()), x2(e1.size()), y2(e1.size());
    int total = 0;
    for (int m = 0; m < static_cast<int>(levels.size()); ++m) {
        int n1 = 0, n2 = 0;
        (model.*reach(NSInterPTag{}))(x.data(), y.data(), z.data(),
                                      levels[static_cast<std::size_t>(m)], ne, model.edges,
                                      e1.data(), x1.data(), y1.data(), n1);
        ASSERT_TRUE(index.crossings(m, x.data(), y.data(), e2.data(), x2.data(), y2.data(), n2));
        ASSERT_EQ(n1, n2) << levels[static_cast<std::size_t>(m)];
        for (int i = 0; i < n1; ++i) {
            const auto k = static_cast<std::size_t>(i);
            ASSERT_EQ(e1[k], e2[k]);
            ASSERT_EQ(x1[k], x2[k]);
            ASSERT_EQ(y1[k], y2[k]);
        }
        total += n1;
    }
    EXPECT_GT(total, 2 * ne); // the lists did not fit in one window
    // Levels asked again out of order are found again.
    int again = 0;
    ASSERT_TRUE(index.crossings(3, x.data(), y.data(), e2.data(), x2.data(), y2.data(), again));
    int first = 0;
    (model.*reach(NSInterPTag{}))(x.data(), y.data(), z.data(), levels[3], ne, model.edges,
                                  e1.data(), x1.data(), y1.data(), first);
    EXPECT_EQ(again, first);
}

TEST_F(ContourTest, SmoothingCurveFollowsItsTangentsAndLimit)
{
    auto spline = [&](std::array<double, 8> p, int n, double s, double limit,
                      std::vector<double>& xs, std::vector<double>& ys) {
        xs.assign(static_cast<std::size_t>(n), -1.0);
        ys.assign(static_cast<std::size_t>(n), -1.0);
        return (model.*reach(TyCSplineTag{}))(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], n,
                                              xs.data(), ys.data(), s, limit);
    };
    std::vector<double> xs, ys;
    EXPECT_EQ(spline({0, 0, 1, 1, 1, 1, 2, 2}, 6, 0.3, 0.0, xs, ys), 2);
    EXPECT_EQ(xs[0], -1.0); // nothing written

    // A straight run stays on its chord, denser near the ends.
    ASSERT_EQ(spline({-10, 0, 0, 0, 10, 0, 20, 0}, 6, 0.3, 0.0, xs, ys), 0);
    EXPECT_EQ(xs.front(), 0.0);
    EXPECT_EQ(xs.back(), 10.0);
    for (std::size_t i = 0; i < xs.size(); ++i) {
        EXPECT_NEAR(ys[i], 0.0, 1e-9);
        // The cubic with its control points at 0.3 of the chord from each end.
        const double t = (1.0 - std::cos(static_cast<double>(i) * kPi / 5.0)) / 2.0, u = 1.0 - t;
        EXPECT_NEAR(xs[i], 3.0 * 7.0 * t * t * u + 3.0 * 3.0 * t * u * u + 10.0 * t * t * t, 1e-9);
    }
    // Two points: only the ends.
    ASSERT_EQ(spline({-10, 0, 0, 0, 10, 0, 20, 0}, 2, 0.3, 0.0, xs, ys), 0);
    EXPECT_EQ(xs, (std::vector<double>{0.0, 10.0}));

    // A sharp turn bulges; the limit holds it to the given offset.
    ASSERT_EQ(spline({0, -10, 0, 0, 10, 0, 10, -10}, 10, 0.3, 0.0, xs, ys), 0);
    double free = 0.0;
    for (double v : ys)
        free = std::max(free, std::fabs(v));
    EXPECT_GT(free, 0.5);
    ASSERT_EQ(spline({0, -10, 0, 0, 10, 0, 10, -10}, 10, 0.3, 0.25, xs, ys), 0);
    for (double v : ys)
        EXPECT_LE(std::fabs(v), 0.25 + 1e-9);
}
