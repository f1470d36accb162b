// PolylineAreaBench.cpp - DNXUtil::CalcPLArea of long rings, as survey
// boundaries and contours are, and of outlines of many loops.
//
// A ring of n vertices at survey coordinates (simple, so that the test for
// crossing segments runs to its end: a wavy boundary, or dense zigzags)
// is measured by handle, against its peer, DNXUtil::getPolyVertices of the
// same ring: reading the vertices is linear, so the ratio stays flat as n
// grows when the area is near linear too, and grows with n when segments
// are tested in pairs.
//
// Each round runs the case and its peer in alternating order; the counters
// give the median and the spread (lowest and highest) of five rounds after
// a warm-up round, and the machine's load average at the start and the
// end. Timings on shared machines vary by a quarter from run to run:
// compare the ratio within one run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../common/BenchRounds.h"
#include "DNXUtil.h"
#include "HostApp.h"
#include "PolygonFunctions.h"
#include "ZcDb.h"
#include "ZcEd.h"

namespace {

using benchrounds::loadAverage;

constexpr int kRounds = 5;

// A host with a new drawing holding one closed polyline through the
// vertices: its object id and handle text; false when it could not be
// drawn.
struct DrawnOutline {
    host::RecordingUi ui;
    std::unique_ptr<host::Application> app;
    ZcDbObjectId id;
    wchar_t handle[20] = L"";

    bool draw(const std::vector<TPolyVertex>& outline)
    {
        app = std::make_unique<host::Application>(ui);
        zcDocManagerPtr()->lockDocument(app->newDocument());
        ZcDbDatabase* db = zcdbHostApplicationServices()->workingDatabase();
        ads_name last;
        if (DNXUtil::createPolyline(outline, 1, L"0", srcPlain, nullptr, nullptr, nullptr, db) !=
                0 ||
            zcdbEntLast(last) != RTNORM || zcdbGetObjectId(id, last) != Zcad::eOk)
            return false;
        DNXUtil::objIdToHandleStr(id, handle);
        return true;
    }
};

void PolylineArea(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::string loadBefore = loadAverage();

    // A survey boundary: a wavy outline with its vertices a few decimetres
    // off it, evenly around (shape 0); the same ring with every vertex at a
    // random radius between 300 and 340 (shape 1), or between 5 and 50 at
    // random angles (shape 2, a random star): dense zigzags whose long
    // segments overlap each other's boxes.
    const int shape = static_cast<int>(state.range(1));
    std::mt19937 gen(47);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<double> angles;
    for (int i = 0; i < n; ++i)
        angles.push_back(2 * 3.14159265358979323846 * (shape == 2 ? unit(gen) : double(i) / n));
    std::sort(angles.begin(), angles.end());
    std::vector<TPolyVertex> ring;
    for (double a : angles) {
        const double r = shape == 0   ? 320 + 20 * std::sin(7 * a) + 0.4 * (unit(gen) - 0.5)
                         : shape == 1 ? 300 + 40 * unit(gen)
                                      : 5 + 45 * unit(gen);
        ring.emplace_back(452317.25 + r * std::cos(a), 231088.5 + r * std::sin(a));
    }
    DrawnOutline drawn;
    if (!drawn.draw(ring)) {
        state.SkipWithError("the ring could not be drawn");
        return;
    }

    double area = 0.0;
    for (auto _ : state)
        benchrounds::timeAgainstPeer(
            state, kRounds, "area", [&] { area = DNXUtil::CalcPLArea(drawn.handle); }, "read",
            [&] {
                std::vector<TPolyVertex> list;
                benchmark::DoNotOptimize(DNXUtil::getPolyVertices(drawn.id, list));
            });
    state.counters["m2"] = area;
    state.SetLabel("load " + loadBefore + " -> " + loadAverage());
}

// An outline that touches itself: n triangular petals round one vertex,
// every other one drawn clockwise, as a closed polyline measured by handle
// against its peer, polygonArea of the terrain library over the same
// vertices (one pass over them). The area parts the outline into its
// loops and finds which lie inside others: the ratio stays flat as n grows
// when that is near linear, and grows with n when each loop is tested
// against every other.
void PetalArea(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::string loadBefore = loadAverage();
    const double cx = 452317.25, cy = 231088.5, r = 80.0, pi = 3.14159265358979323846;
    std::vector<TPolyVertex> outline;
    std::vector<ZcGePoint3d> points;
    for (int k = 0; k < n; ++k) {
        const double a = 2 * pi * k / n, b = a + 0.8 * 2 * pi / n;
        const TPolyVertex p(cx + r * std::cos(a), cy + r * std::sin(a)),
            q(cx + r * std::cos(b), cy + r * std::sin(b));
        outline.emplace_back(cx, cy);
        outline.push_back(k % 2 == 0 ? p : q);
        outline.push_back(k % 2 == 0 ? q : p);
    }
    for (const TPolyVertex& v : outline)
        points.emplace_back(v.x, v.y, 0.0);
    DrawnOutline drawn;
    if (!drawn.draw(outline)) {
        state.SkipWithError("the petals could not be drawn");
        return;
    }

    double area = 0.0, signedSum = 0.0;
    for (auto _ : state)
        benchrounds::timeAgainstPeer(
            state, kRounds, "area", [&] { area = DNXUtil::CalcPLArea(drawn.handle); },
            "polygonArea", [&] { signedSum = polygonArea(points); });
    state.counters["m2"] = area;
    state.counters["expected_m2"] = n * r * r / 2 * std::sin(0.8 * 2 * pi / n);
    benchmark::DoNotOptimize(signedSum);
    state.SetLabel("load " + loadBefore + " -> " + loadAverage());
}

} // namespace

BENCHMARK(PetalArea)->Arg(2000)->Arg(10000)->Arg(30000)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK(PolylineArea)
    ->ArgsProduct({{1000, 4000, 16000}, {0, 1, 2}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
