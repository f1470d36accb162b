// BandsBench.cpp - the walk over a model of about a million triangles as the
// band map and the cut and fill use it: hatchTriangles (areas only, and with
// the SOLID hatches drawn) and calcTriVolume, inside a boundary of 1000
// vertices against the same call on the whole model.
//
// The terrain is the shared laser survey of a real site: its 36,944 points
// are triangulated, and that surface is sampled on a jittered lattice of
// about half a million points (1.1 m apart), whose model has about a million
// triangles. The boundary is a wavy ring of 1000 vertices over about half
// of it. Cutting each triangle against the boundary would cost a thousand
// times the whole-model pass; with the boundary's edges bucketed, the call
// inside the boundary should cost no more than the one on the whole model.
//
// Each pair (boundary, whole) is run interleaved, kRounds times, in one
// benchmark; the counters give the median seconds of each, their spread
// (max - min over the median) and the ratio of the medians, with the
// machine's load average beside them: a ratio taken on a loaded machine
// proves nothing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "CDtm.h"
#include "LaserSurvey.h"
#include "CSiteWork.h"
#include "HostApp.h"
#include "HostPath.h"
#include "HostUi.h"
#include "SiteUtil.h"
#include "ZcDbEntities.h"

namespace {

constexpr int kRounds = 5;
constexpr int kBoundaryVertices = 1000;

using Clock = std::chrono::steady_clock;

double loadAverage()
{
    std::ifstream in("/proc/loadavg");
    double one = -1.0;
    in >> one;
    return one;
}

// A running host with one drawing, the survey database, the published model
// and the boundary in the drawing, opened for read as the commands hold it.
struct Site {
    std::filesystem::path dir;
    host::RecordingUi ui;
    std::unique_ptr<host::Application> app;
    std::unique_ptr<CSiteWork> site;
    std::unique_ptr<CDtm> model;
    ZcDbCurve* boundary = nullptr;
    std::vector<double> bounds;
    std::string error;

    Site()
    {
        dir =
            std::filesystem::temp_directory_path() / ("bench-bands-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "home");
        hostSetHomeDir((dir / "home").string());
        app = std::make_unique<host::Application>(ui);
        zcDocManagerPtr()->lockDocument(app->newDocument());
        site = std::make_unique<CSiteWork>();
        zcdbRegApp(QV_APP_NAME);
        if (!buildModel())
            return;
        auto* ring = new ZcDbPolyline();
        const double cx = benchsurvey::kLatticeX + benchsurvey::kLatticeSide / 2,
                     cy = benchsurvey::kLatticeY + benchsurvey::kLatticeSide / 2;
        for (int i = 0; i < kBoundaryVertices; ++i) {
            const double t = 2 * M_PI * i / kBoundaryVertices;
            const double r = 280.0 * (1.0 + 0.15 * std::sin(9 * t));
            ring->addVertexAt(unsigned(i), ZcGePoint2d(cx + r * std::cos(t), cy + r * std::sin(t)));
        }
        ring->setClosed(true);
        ZcDbObjectId id;
        if (SiteUtil::appendEntity(id, ring, true) != 0 ||
            zcdbOpenObject(boundary, id, ZcDb::kForRead) != Zcad::eOk) {
            error = "the boundary could not be drawn";
            return;
        }
        double lo = 1e30, hi = -1e30;
        for (const DtmPoint& p : model->points) {
            lo = std::min(lo, p.z);
            hi = std::max(hi, p.z);
        }
        // Bands of 2.5 m over the site, as HatchTri lays them.
        for (double b = 5.0 * std::floor(lo / 5.0); b < hi + 2.5; b += 2.5)
            bounds.push_back(b);
    }
    ~Site()
    {
        if (boundary)
            boundary->close();
        SetQVDtm(nullptr);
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

Site& site()
{
    static Site s;
    return s;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs inside and whole alternately kRounds times and reports both.
void interleaved(benchmark::State& state, const std::function<double(ZcDbCurve*)>& call)
{
    Site& s = site();
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    std::vector<double> inside, whole;
    double insideResult = 0.0, wholeResult = 0.0;
    const double loadBefore = loadAverage();
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            auto t0 = Clock::now();
            insideResult = call(s.boundary);
            auto t1 = Clock::now();
            wholeResult = call(nullptr);
            auto t2 = Clock::now();
            inside.push_back(std::chrono::duration<double>(t1 - t0).count());
            whole.push_back(std::chrono::duration<double>(t2 - t1).count());
        }
    }
    const double mi = median(inside), mw = median(whole);
    auto spread = [](const std::vector<double>& v, double m) {
        return (*std::max_element(v.begin(), v.end()) - *std::min_element(v.begin(), v.end())) / m;
    };
    state.counters["triangles"] = s.model->getNOfTri();
    state.counters["inside_s"] = mi;
    state.counters["inside_spread"] = spread(inside, mi);
    state.counters["whole_s"] = mw;
    state.counters["whole_spread"] = spread(whole, mw);
    state.counters["inside_per_whole"] = mi / mw;
    state.counters["inside_result"] = insideResult;
    state.counters["whole_result"] = wholeResult;
    state.counters["load_before"] = loadBefore;
    state.counters["load_after"] = loadAverage();
}

// The band map's areas and extreme points, nothing drawn: the walk and the
// band cutting alone (drawing a million hatches ten times over would
// measure the drawing database).
void BM_HatchTrianglesAreas(benchmark::State& state)
{
    interleaved(state, [](ZcDbCurve* boundary) {
        Site& s = site();
        const int n = int(s.bounds.size());
        std::vector<int> colours(std::size_t(n - 1), 26);
        std::vector<double> areas(std::size_t(n - 1), 0.0), surfaces(areas);
        double total = 0.0, surface = 0.0;
        ZcGePoint3d lo, hi;
        s.model->hatchTriangles(s.bounds.data(), n, L"0", colours.data(), &total, areas.data(), lo,
                                hi, false, false, boundary, &surface, surfaces.data());
        return total;
    });
}

void BM_CalcTriVolume(benchmark::State& state)
{
    interleaved(state, [](ZcDbCurve* boundary) {
        Site& s = site();
        double cut = 0, fill = 0, cutArea = 0, fillArea = 0;
        s.model->calcTriVolume(s.bounds[s.bounds.size() / 2], cut, fill, cutArea, fillArea, nullptr,
                               nullptr, boundary);
        return cut - fill;
    });
}

} // namespace

BENCHMARK(BM_HatchTrianglesAreas)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_CalcTriVolume)->Unit(benchmark::kSecond)->Iterations(1);

BENCHMARK_MAIN();
