// PolylineAreaBench.cpp - DNXUtil::CalcPLArea of long rings, as survey
// boundaries and contours are.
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
#include "ZcDb.h"
#include "ZcEd.h"

namespace {

using benchrounds::loadAverage;

constexpr int kRounds = 5;

void PolylineArea(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::string loadBefore = loadAverage();
    host::RecordingUi ui;
    auto app = std::make_unique<host::Application>(ui);
    zcDocManagerPtr()->lockDocument(app->newDocument());
    ZcDbDatabase* db = zcdbHostApplicationServices()->workingDatabase();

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
    if (DNXUtil::createPolyline(ring, 1, L"0", srcPlain, nullptr, nullptr, nullptr, db) != 0) {
        state.SkipWithError("the ring could not be drawn");
        return;
    }
    ZcDbObjectId id;
    ads_name last;
    if (zcdbEntLast(last) != RTNORM || zcdbGetObjectId(id, last) != Zcad::eOk) {
        state.SkipWithError("the ring is not in the drawing");
        return;
    }
    wchar_t handle[20] = L"";
    DNXUtil::objIdToHandleStr(id, handle);

    double area = 0.0;
    for (auto _ : state)
        benchrounds::timeAgainstPeer(
            state, kRounds, "area", [&] { area = DNXUtil::CalcPLArea(handle); }, "read",
            [&] {
                std::vector<TPolyVertex> list;
                benchmark::DoNotOptimize(DNXUtil::getPolyVertices(id, list));
            });
    state.counters["m2"] = area;
    state.SetLabel("load " + loadBefore + " -> " + loadAverage());
}

} // namespace

BENCHMARK(PolylineArea)
    ->ArgsProduct({{1000, 4000, 16000}, {0, 1, 2}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
