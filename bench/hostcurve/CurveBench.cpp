// CurveBench.cpp - speed of the curve kernel on real survey coordinates,
// each measured beside the plain method it replaces.
//
// The laser points of the shared terrain sample give a long path with
// national-grid coordinates; a bulged 64-sided outline round the site plays
// the boundary. Compare each kernel benchmark with its reference in the
// same run: timings on this machine vary by a quarter between runs.
#include "ZcCurveKernel.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace host::curve;

namespace {

const std::vector<ZcGePoint3d>& sitePoints()
{
    static const std::vector<ZcGePoint3d> points = [] {
        std::vector<ZcGePoint3d> out;
        // The shared data sit beside the source tree; a worktree elsewhere
        // names them in the environment.
        const char* dir = std::getenv("SUITE_SHARED_DATA_DIR");
        std::ifstream in(std::string(dir ? dir : SUITE_SHARED_DATA_DIR) +
                         "/terrain/lid_mr_pts.txt");
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream s(line);
            double x, y, z;
            char bar;
            if (s >> x >> bar >> y >> bar >> z)
                out.emplace_back(x, y, z);
        }
        return out;
    }();
    return points;
}

// The first n points in file order as a 3D polyline.
Curve path(std::size_t n)
{
    const auto& pts = sitePoints();
    if (pts.size() < 2)
        return Curve::polyline3d({ZcGePoint3d(), ZcGePoint3d(1, 0, 0)}, false);
    std::vector<ZcGePoint3d> v(pts.begin(), pts.begin() + std::min(n, pts.size()));
    return Curve::polyline3d(v, false);
}

bool haveData(benchmark::State& state)
{
    if (!sitePoints().empty())
        return true;
    state.SkipWithError("terrain sample lid_mr_pts.txt not found (set SUITE_SHARED_DATA_DIR)");
    return false;
}

Curve boundary()
{
    std::vector<PolyVertex> v;
    const double cx = 638650.0, cy = 220416.0, pi = 3.14159265358979323846;
    for (int i = 0; i < 64; ++i) {
        double a = 2 * pi * i / 64, r = 300.0 + 60.0 * std::sin(5 * a);
        v.push_back(
            {ZcGePoint3d(cx + r * std::cos(a), cy + r * std::sin(a), 0.0), i % 2 ? 0.15 : -0.1});
    }
    return Curve::polyline(std::move(v), true);
}

void BM_IntersectPathWithBoundary(benchmark::State& state)
{
    if (!haveData(state))
        return;
    Curve a = path(static_cast<std::size_t>(state.range(0))), b = boundary();
    std::vector<Intersection> xs;
    for (auto _ : state) {
        intersect(a, b, Extend::kNeither, xs);
        benchmark::DoNotOptimize(xs.data());
    }
    state.counters["crossings"] = static_cast<double>(xs.size());
}
BENCHMARK(BM_IntersectPathWithBoundary)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond);

// Reference: the path segment by segment, each as its own line.
void BM_IntersectPathWithBoundary_SegmentBySegment(benchmark::State& state)
{
    if (!haveData(state))
        return;
    Curve a = path(static_cast<std::size_t>(state.range(0))), b = boundary();
    std::vector<Intersection> xs;
    std::size_t count = 0;
    for (auto _ : state) {
        count = 0;
        for (std::size_t i = 0; i + 1 < a.vertices.size(); ++i) {
            intersect(Curve::line(a.vertices[i].point, a.vertices[i + 1].point), b,
                      Extend::kNeither, xs);
            count += xs.size();
        }
        benchmark::DoNotOptimize(count);
    }
    state.counters["crossings"] = static_cast<double>(count);
}
BENCHMARK(BM_IntersectPathWithBoundary_SegmentBySegment)
    ->Arg(1000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond);

void BM_ContainmentOfSitePoints(benchmark::State& state)
{
    if (!haveData(state))
        return;
    Curve b = boundary();
    const auto& pts = sitePoints();
    std::size_t inside = 0;
    for (auto _ : state) {
        inside = 0;
        for (const auto& p : pts) {
            Containment w;
            containment(b, p, w);
            inside += w != Containment::kOutside;
        }
        benchmark::DoNotOptimize(inside);
    }
    state.counters["inside"] = static_cast<double>(inside);
}
BENCHMARK(BM_ContainmentOfSitePoints)->Unit(benchmark::kMillisecond);

// Reference: the plain crossing-number test on the vertex ring, bulges
// ignored, in floating point.
void BM_ContainmentOfSitePoints_PlainRing(benchmark::State& state)
{
    if (!haveData(state))
        return;
    Curve b = boundary();
    const auto& pts = sitePoints();
    std::size_t inside = 0;
    const auto& v = b.vertices;
    for (auto _ : state) {
        inside = 0;
        for (const auto& p : pts) {
            bool in = false;
            for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
                const ZcGePoint3d &a = v[i].point, &c = v[j].point;
                if ((a.y > p.y) != (c.y > p.y) &&
                    p.x < (c.x - a.x) * (p.y - a.y) / (c.y - a.y) + a.x)
                    in = !in;
            }
            inside += in;
        }
        benchmark::DoNotOptimize(inside);
    }
    state.counters["inside"] = static_cast<double>(inside);
}
BENCHMARK(BM_ContainmentOfSitePoints_PlainRing)->Unit(benchmark::kMillisecond);

void BM_OffsetPath(benchmark::State& state)
{
    if (!haveData(state))
        return;
    Curve a = path(static_cast<std::size_t>(state.range(0)));
    a.is3d = false;
    for (auto& v : a.vertices)
        v.point.z = 0.0;
    std::vector<Curve> out;
    for (auto _ : state) {
        offset(a, 0.5, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["pieces"] = static_cast<double>(out.size());
}
BENCHMARK(BM_OffsetPath)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

// Reference for the offset: finding the path's own crossings, the step the
// offset repeats on its raw path.
void BM_OffsetPath_SelfCrossings(benchmark::State& state)
{
    if (!haveData(state))
        return;
    Curve a = path(static_cast<std::size_t>(state.range(0)));
    std::vector<Intersection> xs;
    for (auto _ : state) {
        intersect(a, a, Extend::kNeither, xs);
        benchmark::DoNotOptimize(xs.data());
    }
    state.counters["crossings"] = static_cast<double>(xs.size());
}
BENCHMARK(BM_OffsetPath_SelfCrossings)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
