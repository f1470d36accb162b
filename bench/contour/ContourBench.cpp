// ContourBench.cpp - contours at 100 levels over a terrain model of about a
// million triangles, against matplotlib's tricontour of the same triangles
// and levels in the same run.
//
// Two timings of ours: the tracing alone (the run's crossing index, then
// the crossings and lines of every level: what tricontour computes) and
// the whole contour run into the drawing (tagged polylines on their
// layers). matplotlib runs first; the
// counter "x_matplotlib" of ours is matplotlib's time divided by ours
// (goal: at least 3). Timings vary by a quarter from run to run on shared
// machines: compare the ratios of one run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "CDtm.h"
#include "CSiteWork.h"
#include "ContourPrivate.h"
#include "HostApp.h"
#include "HostPath.h"
#include "HostUi.h"
#include "SiteUtil.h"
#include "ZcDb.h"
#include "ZcEd.h"
#include "ZcMem.h"

namespace {

constexpr int kSide = 709; // 709 x 709 points: a little over a million triangles
constexpr int kLevels = 100;

// The private tracing stages of the model, reached by explicit
// instantiation (which may name private members).
template <class Tag, typename Tag::type Member> struct Reach {
    friend typename Tag::type reach(Tag) { return Member; }
};
struct TraceTag {
    using type = bool (CDtm::*)(double, double[], double[], int[], int, const bool[], int**,
                                CString);
    friend type reach(TraceTag);
};
template struct Reach<TraceTag, &CDtm::NSCntour>;

// Rolling ground: hills and valleys over a 7 km square, jittered points.
double ground(double x, double y)
{
    return 200.0 + 60.0 * std::sin(x / 900.0) * std::cos(y / 700.0) +
           25.0 * std::sin((x + 2 * y) / 310.0) + 8.0 * std::cos((3 * x - y) / 120.0);
}

struct Site {
    std::filesystem::path dir;
    host::RecordingUi ui;
    std::unique_ptr<host::Application> app;
    std::unique_ptr<CSiteWork> site;
    CDtm model;
    double lo = 0, hi = 0;
    double matplotlibSeconds = 0.0;

    Site()
    {
        dir = std::filesystem::temp_directory_path() /
              ("bench-contour-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "home");
        hostSetHomeDir((dir / "home").string());
        app = std::make_unique<host::Application>(ui);
        // The benchmark writes where a command would: the drawing is locked.
        zcDocManagerPtr()->lockDocument(app->newDocument());
        site = std::make_unique<CSiteWork>();
        zcdbRegApp(QV_APP_NAME);
        std::mt19937_64 random(7);
        std::uniform_real_distribution<double> jitter(-2.0, 2.0);
        std::vector<DtmPoint> pts;
        pts.reserve(std::size_t(kSide) * kSide);
        for (int j = 0; j < kSide; ++j)
            for (int i = 0; i < kSide; ++i) {
                DtmPoint p;
                p.id = int(pts.size());
                p.x = 10.0 * i + jitter(random);
                p.y = 10.0 * j + jitter(random);
                p.z = ground(p.x, p.y);
                pts.push_back(p);
            }
        model.ShowTinProgressBar(false);
        model.setPointList(pts);
        if (model.Tin() != 1)
            throw std::runtime_error("the sample grid did not triangulate");
        lo = hi = pts[0].z;
        for (const DtmPoint& p : pts) {
            lo = std::min(lo, p.z);
            hi = std::max(hi, p.z);
        }
        // 100 levels strictly inside the range.
        const double step = (hi - lo) / (kLevels + 1);
        model.setContRange(lo + step, lo + step * kLevels, step);
    }
    ~Site()
    {
        model.clearMemory();
        site.reset();
        app.reset();
        hostSetHomeDir("");
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::vector<double> levels() const
    {
        std::vector<double> out;
        double min, max, step;
        const_cast<CDtm&>(model).getContRange(min, max, step);
        for (int k = 0; k < kLevels; ++k)
            out.push_back(min + k * step);
        return out;
    }
};

Site& site()
{
    static Site s;
    return s;
}

// matplotlib's tricontour of the model's triangles at the same levels,
// timed inside Python (the files are read before the clock starts).
void BM_MatplotlibTricontour(benchmark::State& state)
{
    Site& s = site();
    const auto pts = s.dir / "points.bin";
    const auto tris = s.dir / "triangles.bin";
    const auto lev = s.dir / "levels.bin";
    const auto script = s.dir / "tricontour.py";
    {
        std::ofstream p(pts, std::ios::binary);
        for (const DtmPoint& q : s.model.points) {
            const double v[3] = {q.x, q.y, q.z};
            p.write(reinterpret_cast<const char*>(v), sizeof v);
        }
        std::ofstream t(tris, std::ios::binary);
        t.write(reinterpret_cast<const char*>(s.model.triangles),
                std::streamsize(sizeof(int)) * 3 * s.model.nTri);
        std::ofstream l(lev, std::ios::binary);
        for (double v : s.levels())
            l.write(reinterpret_cast<const char*>(&v), sizeof v);
        std::ofstream(script) << R"(
import sys, time
import numpy as np
import matplotlib
matplotlib.use("Agg")
import matplotlib.pyplot as plt
import matplotlib.tri as mtri
p = np.fromfile(sys.argv[1], dtype=np.float64).reshape(-1, 3)
t = np.fromfile(sys.argv[2], dtype=np.int32).reshape(-1, 3) - 1
levels = np.fromfile(sys.argv[3], dtype=np.float64)
fig, ax = plt.subplots()
start = time.perf_counter()
tri = mtri.Triangulation(p[:, 0], p[:, 1], t)
cs = ax.tricontour(tri, p[:, 2], levels=levels)
print(time.perf_counter() - start)
)";
    }
    const std::string cmd = "/usr/bin/python3 " + script.string() + " " + pts.string() + " " +
                            tris.string() + " " + lev.string();
    for (auto _ : state) {
        FILE* f = popen(cmd.c_str(), "r");
        double seconds = 0.0;
        if (!f || std::fscanf(f, "%lf", &seconds) != 1) {
            if (f)
                pclose(f);
            state.SkipWithError("matplotlib did not run");
            return;
        }
        pclose(f);
        state.SetIterationTime(seconds);
        s.matplotlibSeconds = seconds;
    }
    state.counters["triangles"] = s.model.nTri;
}
BENCHMARK(BM_MatplotlibTricontour)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The edge adjacency the contour run builds (the run frees its own).
std::vector<int*> edgeLinks(CDtm& m, std::vector<int>& storage)
{
    storage.assign(std::size_t(m.nEdges) * 6, 0);
    std::vector<int*> rows(std::size_t(m.nEdges));
    for (int e = 0; e < m.nEdges; ++e)
        rows[std::size_t(e)] = storage.data() + 6 * std::size_t(e);
    std::unordered_map<long long, int> byEnds;
    byEnds.reserve(std::size_t(m.nEdges) * 2);
    for (int e = 0; e < m.nEdges; ++e) {
        const long long a = std::min(m.edges[e][0], m.edges[e][1]),
                        b = std::max(m.edges[e][0], m.edges[e][1]);
        byEnds[a * 4000000LL + b] = e + 1;
    }
    auto edge = [&](int p, int q) { return byEnds[std::min(p, q) * 4000000LL + std::max(p, q)]; };
    for (int t = 0; t < m.nTri; ++t) {
        const int* v = m.triangles + 3 * t;
        const int e[3] = {edge(v[0], v[1]), edge(v[1], v[2]), edge(v[2], v[0])};
        for (int k = 0; k < 3; ++k) {
            int* r = rows[std::size_t(e[k] - 1)];
            const int half = r[0] == 0 ? 0 : 2;
            r[half] = e[(k + 1) % 3];
            r[half + 1] = e[(k + 2) % 3];
            r[4 + half / 2] = t + 1;
        }
    }
    return rows;
}

void BM_ContourTracing(benchmark::State& state)
{
    Site& s = site();
    CDtm& m = s.model;
    std::vector<int> storage;
    std::vector<int*> rows = edgeLinks(m, storage);
    const std::size_t n = m.points.size();
    std::vector<double> x(n), y(n), z(n);
    for (std::size_t i = 0; i < n; ++i) {
        x[i] = m.points[i].x;
        y[i] = m.points[i].y;
        z[i] = m.points[i].z + 1e-7;
    }
    std::vector<int> ce(std::size_t(m.nEdges));
    std::vector<double> cx(std::size_t(m.nEdges)), cy(std::size_t(m.nEdges));
    const auto levels = s.levels();
    std::size_t vertices = 0;
    for (auto _ : state) {
        vertices = 0;
        // The run's crossing index, as the contour run builds it.
        dtm::LevelCrossings crossings(m.edges, m.nEdges, z.data(), levels.data(),
                                      int(levels.size()));
        if (!crossings.prepare()) {
            state.SkipWithError("out of memory");
            return;
        }
        for (std::size_t k = 0; k < levels.size(); ++k) {
            const double level = levels[k];
            int count = 0;
            crossings.crossings(int(k), x.data(), y.data(), ce.data(), cx.data(), cy.data(), count);
            m.contVertices.clear();
            (m.*reach(TraceTag{}))(level, cx.data(), cy.data(), ce.data(), count, m.boundaryEdge,
                                   rows.data(), m.mainLayer);
            vertices += m.contVertices.size();
        }
        benchmark::DoNotOptimize(vertices);
    }
    m.contVertices.clear();
    state.counters["vertices"] = double(vertices);
    if (s.matplotlibSeconds > 0.0)
        state.counters["x_matplotlib"] = benchmark::Counter(
            s.matplotlibSeconds * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ContourTracing)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ContourIntoDrawing(benchmark::State& state)
{
    Site& s = site();
    const wchar_t* types[] = {L"LWPOLYLINE"};
    for (auto _ : state) {
        state.PauseTiming();
        SiteUtil::deleteEntBySource(types, 1, srcDtmContour);
        state.ResumeTiming();
        if (s.model.Contour() != 1)
            state.SkipWithError("the contour run did not start");
    }
    if (s.matplotlibSeconds > 0.0)
        state.counters["x_matplotlib"] = benchmark::Counter(
            s.matplotlibSeconds * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ContourIntoDrawing)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
