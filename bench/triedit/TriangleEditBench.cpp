// TriangleEditBench.cpp - the cost per triangle of the two bulk operations
// on a model of a million triangles:
//
// - deleting by a boundary of 1000 vertices (DelTriB's work), against its
//   peer, the boundary test of every centroid alone: the deletion and its
//   edge bookkeeping should add little to the test it cannot avoid
//   (delete_per_test near 1; a scan of the edge array per deleted triangle
//   would make it thousands);
// - the triangles along long segments, found by walking the neighbour
//   table, against the same segments started outside the model, which
//   search every triangle (walk_per_scan well below 1).
//
// Each iteration runs the subject and its peer one after the other, so
// both see the same machine; the counters give the medians over the
// iterations, the spread (largest over smallest) of each, and the load
// average the run began under: compare the ratios of one run on an idle
// machine.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "CDtm.h"
#include "CSiteWork.h"
#include "SiteUtil.h"
#include "ZcDbDatabase.h"
#include "ZcDbEntities.h"

namespace {

constexpr int kPoints = 500000; // about a million triangles
constexpr double kSide = 3000.0;
constexpr int kBoundaryVertices = 1000;

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

double loadAverage()
{
    double load = -1.0;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1)
            load = -1.0;
        std::fclose(f);
    }
    return load;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

double spread(const std::vector<double>& v)
{
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    return v.empty() || *lo <= 0.0 ? 0.0 : *hi / *lo;
}

// A model of rolling ground over a 3 km square and a star-shaped boundary
// of 1000 vertices around its middle, in a drawing.
struct Terrain {
    std::unique_ptr<ZcDbDatabase> db;
    std::unique_ptr<CSiteWork> site; // the triangulation asks for it
    CDtm model;
    ZcDbObjectId boundary;
    std::vector<bool> deleted;
    std::vector<signed char> use;
    bool ok = false;

    Terrain()
    {
        db = std::make_unique<ZcDbDatabase>();
        zcdbHostApplicationServices()->setWorkingDatabase(db.get());
        site = std::make_unique<CSiteWork>();
        std::mt19937_64 random(7);
        std::uniform_real_distribution<double> at(0.0, kSide);
        std::vector<DtmPoint> pts(kPoints);
        for (int i = 0; i < kPoints; ++i) {
            const double xyz[3] = {at(random), at(random), 0.0};
            pts[static_cast<std::size_t>(i)].set(xyz, i, 0);
            pts[static_cast<std::size_t>(i)].z =
                120.0 + 15.0 * std::sin(xyz[1] / 400.0) * std::cos(xyz[0] / 550.0);
        }
        model.setPointList(pts);
        model.ShowTinProgressBar(false);
        if (model.Tin() != 1)
            return;
        auto* star = new ZcDbPolyline();
        for (int k = 0; k < kBoundaryVertices; ++k) {
            const double a = 2.0 * M_PI * k / kBoundaryVertices;
            const double r = (k % 2 == 0 ? 1200.0 : 1100.0);
            star->addVertexAt(static_cast<unsigned>(k), ZcGePoint2d(kSide / 2 + r * std::cos(a),
                                                                    kSide / 2 + r * std::sin(a)));
        }
        star->setClosed(true);
        if (SiteUtil::appendEntity(boundary, star, true) != 0)
            return;
        deleted.assign(model.triDeleted, model.triDeleted + model.nTri);
        use.assign(model.edgeUse, model.edgeUse + model.nEdges);
        ok = true;
    }
    void restore()
    {
        std::copy(deleted.begin(), deleted.end(), model.triDeleted);
        std::copy(use.begin(), use.end(), model.edgeUse);
    }
};

Terrain& terrain()
{
    static Terrain t;
    return t;
}

void BM_DeleteByBoundary(benchmark::State& state)
{
    Terrain& t = terrain();
    if (!t.ok) {
        state.SkipWithError("the model was not built");
        return;
    }
    const double load = loadAverage();
    std::vector<double> deleting, testing;
    int count = 0;
    for (auto _ : state) {
        t.restore();
        ZcDbCurve* curve = nullptr;
        if (zcdbOpenObject(curve, t.boundary, ZcDb::kForRead) != Zcad::eOk) {
            state.SkipWithError("the boundary cannot be opened");
            return;
        }
        Clock::time_point start = Clock::now();
        count = t.model.deleteTriangles(curve, false, false);
        const double del = seconds(start);

        // The peer: the same centroid tests, nothing deleted.
        start = Clock::now();
        int inside = 0;
        for (int i = 0; i < t.model.nTri; ++i) {
            ZcGePoint3d a, b, c;
            if (t.model.getTriCoords(i, a, b, c) != 0)
                continue;
            const double centroid[3] = {(a.x + b.x + c.x) / 3.0, (a.y + b.y + c.y) / 3.0, 0.0};
            int where = 0;
            if (SiteUtil::isPtInPolyline(curve, centroid, where, 0.0) == 0 && where == 1)
                ++inside;
        }
        const double test = seconds(start);
        curve->close();
        benchmark::DoNotOptimize(inside);
        deleting.push_back(del);
        testing.push_back(test);
        state.SetIterationTime(del);
    }
    const double perTri = 1e9 / t.model.nTri;
    state.counters["triangles"] = t.model.nTri;
    state.counters["deleted"] = count;
    state.counters["delete_ns_per_tri"] = median(deleting) * perTri;
    state.counters["test_ns_per_tri"] = median(testing) * perTri;
    state.counters["delete_per_test"] = median(deleting) / median(testing);
    state.counters["delete_spread"] = spread(deleting);
    state.counters["test_spread"] = spread(testing);
    state.counters["load_avg"] = load;
}

void BM_TrianglesAlongSegments(benchmark::State& state)
{
    Terrain& t = terrain();
    if (!t.ok) {
        state.SkipWithError("the model was not built");
        return;
    }
    t.restore();
    // The hull and the neighbour table are built once, by the first
    // queries that need them.
    benchmark::DoNotOptimize(t.model.searchTri(kSide / 2, kSide / 2));
    benchmark::DoNotOptimize(t.model.getElevTE(kSide / 2, kSide / 2, 1));
    const double load = loadAverage();
    // Ten long segments across the square, and the same ones started just
    // outside it.
    std::vector<std::array<double, 4>> segments;
    for (int k = 0; k < 10; ++k)
        segments.push_back({50.0, 50.0 + 290.0 * k, kSide - 50.0, kSide - 50.0 - 290.0 * k});
    std::vector<double> walking, scanning;
    double walked = 0, scanned = 0;
    for (auto _ : state) {
        std::vector<int> out;
        Clock::time_point start = Clock::now();
        for (const auto& s : segments) {
            const double p1[2] = {s[0], s[1]}, p2[2] = {s[2], s[3]};
            t.model.getTriangles(p1, p2, out);
        }
        const double walk = seconds(start);
        walked = static_cast<double>(out.size());
        out.clear();
        start = Clock::now();
        for (const auto& s : segments) {
            const double p1[2] = {s[0] - 60.0, s[1]}, p2[2] = {s[2], s[3]};
            t.model.getTriangles(p1, p2, out);
        }
        const double scan = seconds(start);
        scanned = static_cast<double>(out.size());
        walking.push_back(walk);
        scanning.push_back(scan);
        state.SetIterationTime(walk);
    }
    state.counters["crossed"] = walked;
    state.counters["crossed_from_outside"] = scanned;
    state.counters["walk_ns_per_crossed_tri"] = median(walking) * 1e9 / std::max(1.0, walked);
    state.counters["scan_ns_per_crossed_tri"] = median(scanning) * 1e9 / std::max(1.0, scanned);
    state.counters["walk_per_scan"] = median(walking) / median(scanning);
    state.counters["walk_spread"] = spread(walking);
    state.counters["scan_spread"] = spread(scanning);
    state.counters["load_avg"] = load;
}

} // namespace

BENCHMARK(BM_DeleteByBoundary)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_TrianglesAlongSegments)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

BENCHMARK_MAIN();
