// SlopeBench.cpp - a slope analysis of 500 x 500 cells by the terrain model
// over a model of about one million triangles, timed step by step: laying
// the grid, the slopes of the cells and the statistics.
//
// The terrain is the shared laser survey of a real site: its 36,944 points
// are triangulated, and that surface is sampled on a jittered lattice of
// about half a million points (1.1 m apart), whose model has about a million
// triangles. The analysis covers a 750 m square of the site with cells of
// 1.5 m, as the plug-in runs it: every step draws its entities and rewrites
// the analysis record in the drawing.
//
// Each step has a reference in the same run: the polygon work alone, with no
// entity drawn, read or stored (the region clipped by every cell for the
// grid; every cell clipped by every triangle near it for the slopes; one
// pass over the cells for the statistics). Timings vary by a quarter from
// run to run on shared machines: compare the ratios in one run, not the
// absolute times.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "CDtm.h"
#include "LaserSurvey.h"
#include "CSiteWork.h"
#include "CSlopeManager.h"
#include "HostApp.h"
#include "HostPath.h"
#include "HostUi.h"
#include "SiteUtil.h"
#include "SlopeTinIndex.h"

namespace {

constexpr int kCells = 500;
constexpr double kRegionX = 638260.0; // lower left corner of the analysed square
constexpr double kRegionY = 220000.0;
constexpr double kRegionSide = 750.0; // cells of 1.5 m, exact in binary

// A running host with one drawing, the survey database, the published
// model and the manager with its one region.
struct Analysis {
    std::filesystem::path dir;
    host::RecordingUi ui;
    std::unique_ptr<host::Application> app;
    std::unique_ptr<CSiteWork> site;
    std::unique_ptr<CDtm> model;
    std::unique_ptr<CSlopeManager> manager;
    std::vector<ZcGePoint3d> region;
    std::string error;

    Analysis()
    {
        dir =
            std::filesystem::temp_directory_path() / ("bench-slope-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "home");
        hostSetHomeDir((dir / "home").string());
        app = std::make_unique<host::Application>(ui);
        // The benchmark writes where a command would: the drawing is locked.
        zcDocManagerPtr()->lockDocument(app->newDocument());
        site = std::make_unique<CSiteWork>();
        zcdbRegApp(QV_APP_NAME);
        zcdbRegApp(L"SLOPEMAN");

        if (!buildModel())
            return;
        manager = std::make_unique<CSlopeManager>();
        SetQVSlope(manager.get());
        manager->SetCalcMethod(CSlopeManager::kByTin);
        manager->SetSortMethod(CSlopeManager::kRowsUpward);
        manager->SetOuterCellShow(CSlopeManager::kOuterCellHide);
        const double cell = kRegionSide / kCells;
        manager->SetCellSize(cell, cell);
        region = {ZcGePoint3d(kRegionX, kRegionY, 0),
                  ZcGePoint3d(kRegionX + kRegionSide, kRegionY, 0),
                  ZcGePoint3d(kRegionX + kRegionSide, kRegionY + kRegionSide, 0),
                  ZcGePoint3d(kRegionX, kRegionY + kRegionSide, 0)};
        ZcDbObjectId id;
        if (SiteUtil::createPolyline(4, region.data(), 1, L"BND", srcPlain, nullptr, nullptr,
                                     &id) != 0) {
            error = "the region's boundary could not be drawn";
            return;
        }
        auto* r = new CSlopeRegion(manager.get(), false);
        r->SetOuterBnd(id.handle().text().c_str());
        manager->AddARegion(r);
    }
    ~Analysis()
    {
        SetQVSlope(nullptr);
        SetQVDtm(nullptr);
        manager.reset();
        model.reset();
        site.reset();
        app.reset();
        hostSetHomeDir("");
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    bool buildModel()
    {
        const std::unique_ptr<CDtm> survey = benchsurvey::surface(error);
        if (!survey)
            return false;
        const std::vector<DtmPoint> lattice = benchsurvey::sampleLattice(*survey);
        model = std::make_unique<CDtm>();
        model->ShowTinProgressBar(false);
        model->setPointList(lattice);
        if (model->Tin() != 1) {
            error = "the sampled surface could not be triangulated";
            return false;
        }
        SetQVDtm(model.get());
        return true;
    }
};

Analysis& analysis()
{
    static Analysis a;
    return a;
}

bool ready(benchmark::State& state)
{
    Analysis& a = analysis();
    if (!a.error.empty()) {
        state.SkipWithError(a.error.c_str());
        return false;
    }
    return true;
}

bool gridLaid(benchmark::State& state)
{
    if (!ready(state))
        return false;
    CSlopeManager& m = *analysis().manager;
    if (m.gridCells.empty() && m.MakeCellList(1) <= 0) {
        state.SkipWithError("no cell was laid");
        return false;
    }
    return true;
}

void cellCounters(benchmark::State& state)
{
    Analysis& a = analysis();
    state.counters["cells"] = double(a.manager->GetNOfAllCells());
    state.counters["triangles"] = double(a.model->getNOfTri());
}

// The cells of the grid as rings, row by row.
std::vector<ZcGePoint3d> cellRing(int i, int j)
{
    const double w = kRegionSide / kCells;
    const double x = kRegionX + i * w;
    const double y = kRegionY + j * w;
    return {ZcGePoint3d(x, y, 0), ZcGePoint3d(x + w, y, 0), ZcGePoint3d(x + w, y + w, 0),
            ZcGePoint3d(x, y + w, 0)};
}

double overlap(const std::vector<ZcGePoint3d>& a, const std::vector<ZcGePoint3d>& b)
{
    return slope::intersect(a, b, false).area;
}

// ---- Grid -------------------------------------------------------------------

void BM_Grid(benchmark::State& state)
{
    if (!ready(state))
        return;
    CSlopeManager& m = *analysis().manager;
    for (auto _ : state) {
        if (m.MakeCellList(1) != kCells * kCells)
            state.SkipWithError("the grid does not have 500 x 500 cells");
    }
    cellCounters(state);
}

void BM_GridReference(benchmark::State& state)
{
    if (!ready(state))
        return;
    const std::vector<ZcGePoint3d>& region = analysis().region;
    for (auto _ : state) {
        double sum = 0.0;
        for (int j = 0; j < kCells; ++j)
            for (int i = 0; i < kCells; ++i)
                sum += overlap(region, cellRing(i, j));
        benchmark::DoNotOptimize(sum);
    }
}

// ---- Slopes -----------------------------------------------------------------

void BM_Slopes(benchmark::State& state)
{
    if (!gridLaid(state))
        return;
    CSlopeManager& m = *analysis().manager;
    for (auto _ : state) {
        if (!m.CalcAllSlopes() || !m.IsCalculated(CSlopeManager::kByTin))
            state.SkipWithError("the slopes were not computed");
    }
    cellCounters(state);
}

void BM_SlopesReference(benchmark::State& state)
{
    if (!ready(state))
        return;
    for (auto _ : state) {
        slope::TinIndex index(*analysis().model);
        std::vector<int> near;
        std::vector<ZcGePoint3d> triangle(3);
        double sum = 0.0;
        for (int j = 0; j < kCells; ++j)
            for (int i = 0; i < kCells; ++i) {
                const std::vector<ZcGePoint3d> cell = cellRing(i, j);
                index.candidates(cell[0].x, cell[0].y, cell[2].x, cell[2].y, near);
                double weighted = 0.0, area = 0.0;
                for (int k : near) {
                    const slope::TinTriangle& t = index.triangles()[std::size_t(k)];
                    for (int c = 0; c < 3; ++c)
                        triangle[std::size_t(c)] = ZcGePoint3d(t.x[c], t.y[c], 0.0);
                    const double a = overlap(cell, triangle);
                    if (a > 0.0) {
                        weighted += a * t.slope;
                        area += a;
                    }
                }
                sum += area > 0.0 ? weighted / area : 0.0;
            }
        benchmark::DoNotOptimize(sum);
    }
}

// ---- Statistics ---------------------------------------------------------------

void BM_Statistics(benchmark::State& state)
{
    if (!gridLaid(state))
        return;
    CSlopeManager& m = *analysis().manager;
    if (!m.IsCalculated(m.calcMethod))
        m.CalcAllSlopes();
    std::vector<double> areas;
    double total = 0, lo = 0, hi = 0, mean = 0;
    for (auto _ : state) {
        m.GetStatistics(5.0, areas, total, lo, hi, mean);
        benchmark::DoNotOptimize(mean);
    }
    state.counters["meanDegrees"] = mean;
    cellCounters(state);
}

void BM_StatisticsReference(benchmark::State& state)
{
    if (!gridLaid(state))
        return;
    const std::vector<CCell>& cells = analysis().manager->gridCells;
    for (auto _ : state) {
        double sum = 0.0;
        for (const CCell& c : cells)
            sum += c.effectiveArea * c.slope[1];
        benchmark::DoNotOptimize(sum);
    }
}

} // namespace

// Registered in the order of an analysis: the slopes use the grid laid by
// BM_Grid, the statistics its slopes.
BENCHMARK(BM_GridReference)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Grid)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SlopesReference)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Slopes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StatisticsReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Statistics)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
