// BenchMesh.cpp - speed and memory of the mesh generator, with CGAL's 2D
// Delaunay and constrained Delaunay triangulations as the reference.
//
// Each case alternates our run and CGAL's run seven times in one process
// and reports the median of the per-round time ratios (ours / CGAL), since
// the machines vary by a quarter from run to run: of wall time and of the
// thread's processor time, the steadier of the two while other work shares
// the machine. Beside each median stand the smallest and the largest round
// (the spread) and the machine's load average over the last minute before
// and after the case: a ratio taken on a loaded machine proves little. Peak memory is the most heap
// memory a run holds at once (output lists included), counted by wrapping the C allocator, per
// input point: the resident set would miss memory that the allocator recycles from an earlier run.
//
// Inputs: one million uniform random points in a 1000 m square offset to
// (200000, 400000); the same with 10,000 break lines of length 10 m at random
// centres and angles, and with 100,000 of them (some 320,000 crossings, each
// a new vertex on both sides: the vertex counts show that every crossing was
// made); the 1000 x 1000 lattice of spacing 1 m at the same offset; and 100k,
// 1M, 4M and 10M uniform points for the growth of the cost.
#include "QVMesh.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalPoint = Kernel::Point_2;
using CgalDelaunay = CGAL::Delaunay_triangulation_2<Kernel>;
using CgalConstrained =
    CGAL::Constrained_Delaunay_triangulation_2<Kernel, CGAL::Default, CGAL::Exact_predicates_tag>;

constexpr double kX0 = 200000.0, kY0 = 400000.0;
// The terrain model's switches and Steiner limit.
const wchar_t* const kSwitches = L"QzecpS1Y";

struct Case {
    std::vector<double> xy;    // x, y pairs
    std::vector<int> segments; // endpoint pairs, 0-based
};

Case uniform(int n, unsigned seed)
{
    Case c;
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 1000.0);
    c.xy.reserve(2 * std::size_t(n));
    for (int i = 0; i < n; ++i) {
        c.xy.push_back(kX0 + u(rng));
        c.xy.push_back(kY0 + u(rng));
    }
    return c;
}

Case withBreakLines(int n, int lines)
{
    Case c = uniform(n, 1);
    std::mt19937_64 rng(2);
    std::uniform_real_distribution<double> u(5.0, 995.0), angle(0.0, 2.0 * M_PI);
    for (int k = 0; k < lines; ++k) {
        double cx = kX0 + u(rng), cy = kY0 + u(rng), a = angle(rng);
        int base = int(c.xy.size() / 2);
        c.xy.insert(c.xy.end(), {cx - 5.0 * std::cos(a), cy - 5.0 * std::sin(a),
                                 cx + 5.0 * std::cos(a), cy + 5.0 * std::sin(a)});
        c.segments.insert(c.segments.end(), {base, base + 1});
    }
    return c;
}

Case lattice(int k)
{
    Case c;
    c.xy.reserve(2 * std::size_t(k) * k);
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < k; ++j) {
            c.xy.push_back(kX0 + i);
            c.xy.push_back(kY0 + j);
        }
    return c;
}

// ---- Memory ------------------------------------------------------------------

long long g_live = 0; // bytes held
long long g_peak = 0;

void account(long long delta)
{
    g_live += delta;
    if (g_live > g_peak)
        g_peak = g_live;
}

void resetPeak()
{
    g_peak = g_live;
}

} // namespace

// The allocator's functions, wrapped for the count.
extern "C" {
void* __libc_malloc(std::size_t);
void __libc_free(void*);
void* __libc_realloc(void*, std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);

void* malloc(std::size_t n)
{
    void* p = __libc_malloc(n);
    if (p != nullptr)
        account((long long)malloc_usable_size(p));
    return p;
}

void free(void* p)
{
    if (p != nullptr)
        account(-(long long)malloc_usable_size(p));
    __libc_free(p);
}

void* calloc(std::size_t n, std::size_t size)
{
    void* p = __libc_calloc(n, size);
    if (p != nullptr)
        account((long long)malloc_usable_size(p));
    return p;
}

void* realloc(void* p, std::size_t n)
{
    long long before = p != nullptr ? (long long)malloc_usable_size(p) : 0;
    void* q = __libc_realloc(p, n);
    if (q != nullptr)
        account((long long)malloc_usable_size(q) - before);
    else if (n == 0)
        account(-before);
    return q;
}

void* aligned_alloc(std::size_t align, std::size_t n)
{
    void* p = __libc_memalign(align, n);
    if (p != nullptr)
        account((long long)malloc_usable_size(p));
    return p;
}

int posix_memalign(void** out, std::size_t align, std::size_t n)
{
    void* p = __libc_memalign(align, n);
    if (p == nullptr)
        return 12; // ENOMEM
    account((long long)malloc_usable_size(p));
    *out = p;
    return 0;
}

void* memalign(std::size_t align, std::size_t n)
{
    return aligned_alloc(align, n);
}
}

namespace {

// ---- Runs ----------------------------------------------------------------------

struct Measure {
    double seconds = 0.0;    // wall time
    double cpuSeconds = 0.0; // this thread's processor time
    double peakBytes = 0.0;
    long triangles = 0;
    long vertices = 0;
};

// Wall and thread processor time since construction. On a shared machine
// the processor time is the steadier figure: it leaves out the spells in
// which other work held the core.
class Stopwatch {
public:
    Stopwatch() : wall_(std::chrono::steady_clock::now()), cpu_(threadCpu()) {}
    void stop(Measure& m) const
    {
        m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_).count();
        m.cpuSeconds = threadCpu() - cpu_;
    }

private:
    static double threadCpu()
    {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return double(ts.tv_sec) + 1e-9 * double(ts.tv_nsec);
    }
    std::chrono::steady_clock::time_point wall_;
    double cpu_;
};

void freeOutput(triangulateio& out)
{
    for (void* p : {(void*)out.pointlist, (void*)out.pointattributelist, (void*)out.pointmarkerlist,
                    (void*)out.trianglelist, (void*)out.triangleattributelist,
                    (void*)out.neighborlist, (void*)out.segmentlist, (void*)out.segmentmarkerlist,
                    (void*)out.edgelist, (void*)out.edgemarkerlist, (void*)out.normlist})
        std::free(p);
    out = triangulateio{};
}

Measure runOurs(Case& c)
{
    triangulateio in{}, out{};
    in.pointlist = c.xy.data();
    in.numberofpoints = int(c.xy.size() / 2);
    in.segmentlist = c.segments.empty() ? nullptr : c.segments.data();
    in.numberofsegments = int(c.segments.size() / 2);
    resetPeak();
    long long base = g_live;
    Measure m;
    Stopwatch clock;
    triangulate(kSwitches, &in, &out, nullptr, 0, nullptr);
    clock.stop(m);
    m.peakBytes = double(g_peak - base);
    m.triangles = out.numberoftriangles;
    m.vertices = out.numberofpoints;
    freeOutput(out);
    return m;
}

std::vector<CgalPoint> cgalPoints(const Case& c)
{
    std::vector<CgalPoint> p;
    p.reserve(c.xy.size() / 2);
    for (std::size_t i = 0; i < c.xy.size(); i += 2)
        p.emplace_back(c.xy[i], c.xy[i + 1]);
    return p;
}

Measure runCgal(const Case& c, const std::vector<CgalPoint>& points)
{
    Measure m;
    resetPeak();
    long long base = g_live;
    Stopwatch clock;
    if (c.segments.empty()) {
        CgalDelaunay dt;
        dt.insert(points.begin(), points.end());
        clock.stop(m);
        m.triangles = long(dt.number_of_faces());
    } else {
        // All points (spatially sorted) and the constraints as index pairs.
        CgalConstrained cdt;
        std::vector<std::pair<std::size_t, std::size_t>> pairs;
        pairs.reserve(c.segments.size() / 2);
        for (std::size_t s = 0; s < c.segments.size(); s += 2)
            pairs.emplace_back(std::size_t(c.segments[s]), std::size_t(c.segments[s + 1]));
        cdt.insert_constraints(points.begin(), points.end(), pairs.begin(), pairs.end());
        clock.stop(m);
        m.triangles = long(cdt.number_of_faces());
        m.vertices = long(cdt.number_of_vertices());
    }
    m.peakBytes = double(g_peak - base);
    return m;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    std::size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

double smallest(const std::vector<double>& v)
{
    return *std::min_element(v.begin(), v.end());
}

double largest(const std::vector<double>& v)
{
    return *std::max_element(v.begin(), v.end());
}

// The load average over the last minute, -1 when the system does not say.
double load()
{
    double l[1];
    return getloadavg(l, 1) == 1 ? l[0] : -1.0;
}

// Alternates ours and CGAL's `rounds` times (a warm-up round first, not
// counted) and reports medians.
void compare(benchmark::State& state, Case c, int rounds)
{
    std::vector<CgalPoint> points = cgalPoints(c);
    const double n = double(c.xy.size() / 2);
    for (auto _ : state) {
        state.counters["load_before"] = load();
        std::vector<double> ours, cgal, ratio, cpuRatio, oursCpu, cgalCpu, oursMem, cgalMem;
        runOurs(c);
        runCgal(c, points);
        for (int r = 0; r < rounds; ++r) {
            Measure a, b;
            // Alternate which goes first, so neither always follows the other's frees.
            if (r % 2 == 0) {
                a = runOurs(c);
                b = runCgal(c, points);
            } else {
                b = runCgal(c, points);
                a = runOurs(c);
            }
            ours.push_back(a.seconds);
            oursMem.push_back(a.peakBytes);
            cgal.push_back(b.seconds);
            cgalMem.push_back(b.peakBytes);
            ratio.push_back(a.seconds / b.seconds);
            oursCpu.push_back(a.cpuSeconds);
            cgalCpu.push_back(b.cpuSeconds);
            cpuRatio.push_back(a.cpuSeconds / b.cpuSeconds);
            state.counters["triangles"] = double(a.triangles);
            state.counters["vertices"] = double(a.vertices);
            state.counters["cgal_triangles"] = double(b.triangles);
            if (b.vertices > 0)
                state.counters["cgal_vertices"] = double(b.vertices);
        }
        state.SetIterationTime(median(ours));
        state.counters["ours_s"] = median(ours);
        state.counters["ours_ns_per_point"] = median(ours) / n * 1e9;
        state.counters["ours_bytes_per_point"] = median(oursMem) / n;
        state.counters["cgal_s"] = median(cgal);
        state.counters["cgal_bytes_per_point"] = median(cgalMem) / n;
        state.counters["ratio_ours_over_cgal"] = median(ratio);
        state.counters["ratio_min"] = smallest(ratio);
        state.counters["ratio_max"] = largest(ratio);
        state.counters["ours_s_min"] = smallest(ours);
        state.counters["ours_s_max"] = largest(ours);
        state.counters["cgal_s_min"] = smallest(cgal);
        state.counters["cgal_s_max"] = largest(cgal);
        state.counters["load_after"] = load();
        state.counters["ours_cpu_s"] = median(oursCpu);
        state.counters["cgal_cpu_s"] = median(cgalCpu);
        state.counters["cpu_ratio_ours_over_cgal"] = median(cpuRatio);
        state.counters["cpu_ratio_min"] = smallest(cpuRatio);
        state.counters["cpu_ratio_max"] = largest(cpuRatio);
    }
}

void Uniform1M(benchmark::State& s)
{
    compare(s, uniform(1000000, 1), 7);
}
void BreakLines1M(benchmark::State& s)
{
    compare(s, withBreakLines(1000000, 10000), 7);
}
void CrossingBreakLines1M(benchmark::State& s)
{
    compare(s, withBreakLines(1000000, 100000), 7);
}
void Lattice1000(benchmark::State& s)
{
    compare(s, lattice(1000), 7);
}
// How the cost per point grows with N: the sizes take turns within each
// round, so that a slow spell of the machine touches all of them alike, and
// the growth is the median of the per-round ratios of processor time per
// point.
//
// The host of these virtual machines takes back the pages that stay free for
// a few seconds, and the first touch of such a page costs microseconds; a
// large run that follows smaller ones meets far more of them than a small run
// that follows its own kind. So each size runs twice in a row: the second run
// finds memory in the state a run of its own size left, as every size does,
// and gives the growth; the first, after the other sizes, shows what the
// reclaimed pages add ("cold").
void Growth(benchmark::State& state)
{
    const int sizes[] = {100000, 1000000, 4000000, 10000000};
    const char* const names[] = {"100k", "1M", "4M", "10M"};
    constexpr int kSizes = 4, kRounds = 5;
    std::vector<Case> cases;
    for (int n : sizes)
        cases.push_back(uniform(n, 1));
    for (auto _ : state) {
        std::vector<double> perPoint[kSizes], coldPerPoint[kSizes], bytes[kSizes];
        std::vector<double> tenfold[2], fourfold, coldTenfold;
        for (int r = 0; r < kRounds; ++r) {
            double ns[kSizes], cold[kSizes];
            for (int k = 0; k < kSizes; ++k) {
                // Alternate the direction, so no size always follows the largest.
                int i = r % 2 == 0 ? k : kSizes - 1 - k;
                Measure first = runOurs(cases[std::size_t(i)]);
                Measure m = runOurs(cases[std::size_t(i)]);
                cold[i] = first.cpuSeconds / sizes[i] * 1e9;
                ns[i] = m.cpuSeconds / sizes[i] * 1e9;
                coldPerPoint[i].push_back(cold[i]);
                perPoint[i].push_back(ns[i]);
                bytes[i].push_back(m.peakBytes / sizes[i]);
            }
            tenfold[0].push_back(ns[1] / ns[0]);
            tenfold[1].push_back(ns[3] / ns[1]);
            fourfold.push_back(ns[2] / ns[1]);
            coldTenfold.push_back(cold[3] / cold[1]);
        }
        state.SetIterationTime(median(perPoint[1]) * 1e-9 * sizes[1]);
        for (int i = 0; i < kSizes; ++i) {
            state.counters[std::string("ns_per_point_") + names[i]] = median(perPoint[i]);
            state.counters[std::string("cold_ns_per_point_") + names[i]] = median(coldPerPoint[i]);
            state.counters[std::string("bytes_per_point_") + names[i]] = median(bytes[i]);
        }
        state.counters["growth_100k_to_1M"] = median(tenfold[0]);
        state.counters["growth_1M_to_10M"] = median(tenfold[1]);
        // 1M to 4M, scaled to a tenfold step.
        state.counters["growth_1M_to_4M_per_10x"] =
            std::pow(median(fourfold), std::log(10.0) / std::log(4.0));
        state.counters["cold_growth_1M_to_10M"] = median(coldTenfold);
    }
}

BENCHMARK(Uniform1M)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BreakLines1M)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(CrossingBreakLines1M)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Lattice1000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Growth)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
