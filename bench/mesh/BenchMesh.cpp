// BenchMesh.cpp - speed and memory of the mesh generator, with CGAL's 2D
// Delaunay and constrained Delaunay triangulations as the reference.
//
// Each case alternates our run and CGAL's run several times in one process
// and reports the median of the per-round time ratios (ours / CGAL), since
// the machines vary by a quarter from run to run. Peak memory is the most
// heap memory a run holds at once (output lists included), counted by
// wrapping the C allocator, per input point: the resident set would miss
// memory that the allocator recycles from an earlier run.
//
// Inputs: one million uniform random points in a 1000 m square offset to
// (200000, 400000); the same with 10,000 break lines of length 10 m at random
// centres and angles; the 1000 x 1000 lattice of spacing 1 m at the same
// offset; and 100k, 1M and 4M uniform points for the growth of the cost.
#include "QVMesh.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <benchmark/benchmark.h>

#include <malloc.h>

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
    double seconds = 0.0;
    double peakBytes = 0.0;
    long triangles = 0;
    long vertices = 0;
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
    auto t0 = std::chrono::steady_clock::now();
    triangulate(kSwitches, &in, &out, nullptr, 0, nullptr);
    auto t1 = std::chrono::steady_clock::now();
    Measure m;
    m.seconds = std::chrono::duration<double>(t1 - t0).count();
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
    auto t0 = std::chrono::steady_clock::now();
    if (c.segments.empty()) {
        CgalDelaunay dt;
        dt.insert(points.begin(), points.end());
        m.triangles = long(dt.number_of_faces());
        m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    } else {
        // All points (spatially sorted) and the constraints as index pairs.
        CgalConstrained cdt;
        std::vector<std::pair<std::size_t, std::size_t>> pairs;
        pairs.reserve(c.segments.size() / 2);
        for (std::size_t s = 0; s < c.segments.size(); s += 2)
            pairs.emplace_back(std::size_t(c.segments[s]), std::size_t(c.segments[s + 1]));
        cdt.insert_constraints(points.begin(), points.end(), pairs.begin(), pairs.end());
        m.triangles = long(cdt.number_of_faces());
        m.vertices = long(cdt.number_of_vertices());
        m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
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

// Alternates ours and CGAL's `rounds` times (a warm-up round first, not
// counted) and reports medians.
void compare(benchmark::State& state, Case c, int rounds, bool withCgal)
{
    std::vector<CgalPoint> points = withCgal ? cgalPoints(c) : std::vector<CgalPoint>{};
    const double n = double(c.xy.size() / 2);
    for (auto _ : state) {
        std::vector<double> ours, cgal, ratio, oursMem, cgalMem;
        runOurs(c);
        if (withCgal)
            runCgal(c, points);
        for (int r = 0; r < rounds; ++r) {
            Measure a, b;
            // Alternate which goes first, so neither always follows the other's frees.
            if (r % 2 == 0 || !withCgal) {
                a = runOurs(c);
                if (withCgal)
                    b = runCgal(c, points);
            } else {
                b = runCgal(c, points);
                a = runOurs(c);
            }
            ours.push_back(a.seconds);
            oursMem.push_back(a.peakBytes);
            if (withCgal) {
                cgal.push_back(b.seconds);
                cgalMem.push_back(b.peakBytes);
                ratio.push_back(a.seconds / b.seconds);
            }
            state.counters["triangles"] = double(a.triangles);
            state.counters["vertices"] = double(a.vertices);
            if (withCgal) {
                state.counters["cgal_triangles"] = double(b.triangles);
                if (b.vertices > 0)
                    state.counters["cgal_vertices"] = double(b.vertices);
            }
        }
        state.SetIterationTime(median(ours));
        state.counters["ours_s"] = median(ours);
        state.counters["ours_ns_per_point"] = median(ours) / n * 1e9;
        state.counters["ours_bytes_per_point"] = median(oursMem) / n;
        if (withCgal) {
            state.counters["cgal_s"] = median(cgal);
            state.counters["cgal_bytes_per_point"] = median(cgalMem) / n;
            state.counters["ratio_ours_over_cgal"] = median(ratio);
        }
    }
}

void Uniform1M(benchmark::State& s)
{
    compare(s, uniform(1000000, 1), 5, true);
}
void BreakLines1M(benchmark::State& s)
{
    compare(s, withBreakLines(1000000, 10000), 5, true);
}
void Lattice1000(benchmark::State& s)
{
    compare(s, lattice(1000), 5, true);
}
void Growth(benchmark::State& s)
{
    compare(s, uniform(int(s.range(0)), 1), 5, false);
}

BENCHMARK(Uniform1M)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BreakLines1M)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Lattice1000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Growth)->Arg(100000)->Arg(1000000)->Arg(4000000)->UseManualTime()->Iterations(1)->Unit(
    benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
