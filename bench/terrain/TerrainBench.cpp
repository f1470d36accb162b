// TerrainBench.cpp - the TIN build on a million survey points already in
// the drawing, as the triangulation command runs it, split into its costs:
// the survey database's clean-up of earlier crossing and duplicate points
// (purge, a pass over the drawing's points), the model reading the points
// from the drawing, the mesh generator on the same points, and the rest of
// the build (input, the model's arrays, edge numbering). Reading the drawing
// should cost no more than the triangulation itself: read_per_tin (reading
// against the whole build, generator and rest) stays at or below 1;
// read_per_generator compares it with the generator alone.
//
// Timings vary by a quarter from run to run on shared machines: compare the
// ratios in one run, not the absolute times.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "CDtm.h"
#include "CSiteWork.h"
#include "HostPath.h"
#include "QVMesh.h"
#include "ZcDbDatabase.h"

namespace {

constexpr int kPoints = 1000000;

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// A drawing with a million survey points over a 3 km square of rolling
// ground, imported from a NEZ file as a field crew's list would be.
struct Site {
    std::filesystem::path dir;
    std::unique_ptr<ZcDbDatabase> db;
    std::unique_ptr<CSiteWork> site;
    Site()
    {
        dir = std::filesystem::temp_directory_path() /
              ("bench-terrain-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        hostSetHomeDir((dir / "home").string());
        const std::filesystem::path path = dir / "million.nez";
        {
            std::mt19937_64 random(5);
            std::uniform_real_distribution<double> north(450000.0, 453000.0),
                east(200000.0, 203000.0);
            std::ofstream out(path, std::ios::binary);
            char line[128];
            for (int i = 1; i <= kPoints; ++i) {
                const double n = north(random), e = east(random);
                const double z = 120.0 + 15.0 * std::sin(n / 400.0) * std::cos(e / 550.0);
                out.write(line, std::snprintf(line, sizeof line, "%d %.3f %.3f %.3f GND\r\n", i, n,
                                              e, z));
            }
        }
        db = std::make_unique<ZcDbDatabase>();
        zcdbHostApplicationServices()->setWorkingDatabase(db.get());
        site = std::make_unique<CSiteWork>();
        zcdbRegApp(QV_APP_NAME);
        if (site->openNez(path.wstring().c_str(), db.get()) != 0)
            throw std::runtime_error("the sample point file was not opened");
    }
    ~Site()
    {
        site.reset();
        zcdbHostApplicationServices()->setWorkingDatabase(nullptr);
        db.reset();
        hostSetHomeDir("");
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

Site& site()
{
    static Site s;
    return s;
}

void BM_TinMillionPoints(benchmark::State& state)
{
    Site& s = site();
    if (s.site->GetNOfPts() != kPoints) {
        state.SkipWithError("the drawing does not hold the million points");
        return;
    }
    double purge = 0.0, read = 0.0, generator = 0.0, rest = 0.0;
    for (auto _ : state) {
        CDtm model;
        SetQVDtm(&model);
        // The road of the triangulation command: the survey database's
        // clean-up, then the model reads the points from the drawing.
        const Clock::time_point start = Clock::now();
        model.packSteinerPoints();
        const double purgeTime = seconds(start);
        const Clock::time_point readStart = Clock::now();
        model.setPointList(s.site->pointHandles);
        const double readTime = seconds(readStart);

        // The generator alone, on the points the build hands it.
        std::vector<double> xy;
        xy.reserve(2 * model.points.size());
        for (const DtmPoint& p : model.points) {
            xy.push_back(p.x);
            xy.push_back(p.y);
        }
        triangulateio in{};
        in.pointlist = xy.data();
        in.numberofpoints = static_cast<int>(model.points.size());
        triangulateio out{};
        const Clock::time_point meshStart = Clock::now();
        triangulate(L"QzecpS1Y", &in, &out, nullptr, 0, nullptr);
        const double meshTime = seconds(meshStart);
        for (void* list :
             {static_cast<void*>(out.pointlist), static_cast<void*>(out.pointmarkerlist),
              static_cast<void*>(out.trianglelist), static_cast<void*>(out.segmentlist),
              static_cast<void*>(out.segmentmarkerlist), static_cast<void*>(out.edgelist),
              static_cast<void*>(out.edgemarkerlist)})
            std::free(list);

        model.ShowTinProgressBar(false);
        const Clock::time_point tinStart = Clock::now();
        if (model.Tin() != 1)
            state.SkipWithError("the build failed");
        const double tinTime = seconds(tinStart);
        SetQVDtm(nullptr);

        purge += purgeTime;
        read += readTime;
        generator += meshTime;
        rest += tinTime - meshTime;
        state.SetIterationTime(purgeTime + readTime + tinTime);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["purge_s"] = purge / n;
    state.counters["read_s"] = read / n;
    state.counters["generator_s"] = generator / n;
    state.counters["rest_s"] = rest / n;
    state.counters["read_per_generator"] = read / generator;
    state.counters["read_per_tin"] = read / (generator + rest);
}

} // namespace

BENCHMARK(BM_TinMillionPoints)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

BENCHMARK_MAIN();
