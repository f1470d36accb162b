// PolygonBench.cpp - intersection areas of one million triangle-cell pairs.
//
// The slope analysis weights every triangle of the terrain model by its
// overlap with each grid cell it meets. The triangles here are those of a
// jittered 4.6 m lattice (the point density of the shared laser survey) at
// state-plane coordinates, the cells 10 m squares; every pair of a triangle
// and a cell that its bounding box meets is measured, one million pairs in
// all. A plain Sutherland-Hodgman clip of the triangle by the cell's four
// sides, in the same run, is the reference: the least any exact method can
// cost.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "PolygonFunctions.h"
#include "ZcDbEntities.h"
#include "ZcMem.h"

namespace {

constexpr double kOriginX = 638252.0;
constexpr double kOriginY = 219977.0;
// Against the 10 m cells a 4.6 m step repeats only after 50 steps (230 m, 23 cells), so even
// before the jitter the triangles meet the cell sides in many different positions.
constexpr double kSpacing = 4.6;
constexpr double kCell = 10.0;
constexpr size_t kPairs = 1000000;

// The cell's corners run counterclockwise from the lower left, and clipConvex relies on it: it
// takes cell[0] as the lowest corner and cell[2] as the opposite one. The sides must stay parallel
// to the axes.
struct TriangleCell {
    std::vector<ZcGePoint3d> triangle;
    std::vector<ZcGePoint3d> cell;
};

// Built on the first call and shared by the benchmarks, which call it ahead of their timed loops
// so that making the pairs is not measured. The fixed seed gives a build the same pairs on each
// run, which keeps its timings comparable.
const std::vector<TriangleCell>& pairs()
{
    static const std::vector<TriangleCell> all = [] {
        std::vector<TriangleCell> out;
        out.reserve(kPairs);
        std::mt19937 rng(1);
        std::uniform_real_distribution<double> jitter(-0.3 * kSpacing, 0.3 * kSpacing);
        // 600 by 600 squares give 720,000 triangles. A box 4.6 m wide meets about 1.46 cells each
        // way, some 2.1 in all, so the million pairs are reached well before the lattice runs out.
        const int side = 600;
        std::vector<ZcGePoint3d> lattice;
        for (int r = 0; r <= side; ++r) {
            for (int c = 0; c <= side; ++c) {
                lattice.emplace_back(kOriginX + c * kSpacing + jitter(rng),
                                     kOriginY + r * kSpacing + jitter(rng), 100.0 + jitter(rng));
            }
        }
        // Rows hold side + 1 nodes, one more than the squares between them, hence the stride.
        auto at = [&](int r, int c) { return lattice[r * (side + 1) + c]; };
        // The count is tested once per square, not per pair, so the last square can run past
        // kPairs; the resize below cuts the surplus.
        for (int r = 0; r < side && out.size() < kPairs; ++r) {
            for (int c = 0; c < side && out.size() < kPairs; ++c) {
                // Both triangles share the diagonal from (r, c) to (r + 1, c + 1), so together
                // they cover the square once.
                std::array<std::vector<ZcGePoint3d>, 2> tris = {
                    std::vector<ZcGePoint3d>{at(r, c), at(r, c + 1), at(r + 1, c + 1)},
                    std::vector<ZcGePoint3d>{at(r, c), at(r + 1, c + 1), at(r + 1, c)}};
                for (const auto& t : tris) {
                    double minX = std::min({t[0].x, t[1].x, t[2].x});
                    double maxX = std::max({t[0].x, t[1].x, t[2].x});
                    double minY = std::min({t[0].y, t[1].y, t[2].y});
                    double maxY = std::max({t[0].y, t[1].y, t[2].y});
                    // floor, not a cast, because the jitter puts some edge nodes below the origin:
                    // -1.2 m must start at cell -1, where truncation would give 0 and miss a cell.
                    // The strict comparison leaves out a cell that the box only touches with its
                    // upper side. A cell in a corner of the box may still miss the triangle
                    // itself, so some pairs have no overlap.
                    for (double cy = std::floor((minY - kOriginY) / kCell);
                         cy * kCell + kOriginY < maxY; ++cy) {
                        for (double cx = std::floor((minX - kOriginX) / kCell);
                             cx * kCell + kOriginX < maxX; ++cx) {
                            double x0 = kOriginX + cx * kCell;
                            double y0 = kOriginY + cy * kCell;
                            out.push_back({t,
                                           {{x0, y0, 0},
                                            {x0 + kCell, y0, 0},
                                            {x0 + kCell, y0 + kCell, 0},
                                            {x0, y0 + kCell, 0}}});
                        }
                    }
                }
            }
        }
        // The min keeps this from ever padding the list with empty pairs, which clipConvex could
        // not index.
        out.resize(std::min(out.size(), kPairs));
        return out;
    }();
    return all;
}

// The reference: the triangle clipped by the cell's four half-planes.
double clipConvex(const std::vector<ZcGePoint3d>& tri, const std::vector<ZcGePoint3d>& cell)
{
    // Each side cuts at most one extra corner into a convex polygon, so a triangle ends with at
    // most 3 + 4 = 7 and 16 places are enough.
    std::array<double, 2> in[16], out[16];
    int n = 3;
    // Moving the cell's corner to zero keeps the products in the area sum small. At full
    // coordinates they would be near 1.4e11, and their rounding would show in areas of at most 100
    // square metres.
    for (int i = 0; i < 3; ++i)
        in[i] = {tri[i].x - cell[0].x, tri[i].y - cell[0].y};
    double w = cell[2].x - cell[0].x;
    double h = cell[2].y - cell[0].y;
    // Clips the polygon in place against one line: it reads n corners from in, then leaves the new
    // corners and count there for the next call. An emptied polygon passes through the later calls
    // untouched and gives area 0.
    auto side = [&](int axis, double bound, bool keepBelow) {
        int m = 0;
        for (int i = 0; i < n; ++i) {
            const auto& a = in[i];
            const auto& b = in[(i + 1) % n];
            // Distances are positive on the kept side, and a corner on the line counts as kept.
            double da = keepBelow ? bound - a[axis] : a[axis] - bound;
            double db = keepBelow ? bound - b[axis] : b[axis] - bound;
            if (da >= 0)
                out[m++] = a;
            if ((da >= 0) != (db >= 0)) {
                // The signs differ here, so the divisor cannot be zero. With the bound at 10 and
                // an edge from x = 8 to x = 13, da = 2, db = -3 and t = 0.4, which puts the new
                // corner at x = 10.
                double t = da / (da - db);
                out[m++] = {a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1])};
            }
        }
        n = m;
        for (int i = 0; i < n; ++i)
            in[i] = out[i];
    };
    side(0, 0.0, false);
    side(0, w, true);
    side(1, 0.0, false);
    side(1, h, true);
    double s = 0.0;
    for (int i = 0; i < n; ++i) {
        const auto& a = in[i];
        const auto& b = in[(i + 1) % n];
        s += a[0] * b[1] - b[0] * a[1];
    }
    // The sum is negative for a clockwise ring; fabs makes the result independent of the
    // triangle's turning.
    return std::fabs(s) / 2.0;
}

void BM_SutherlandHodgmanReference(benchmark::State& state)
{
    const auto& all = pairs();
    size_t i = 0;
    for (auto _ : state) {
        const TriangleCell& p = all[i++ % all.size()];
        benchmark::DoNotOptimize(clipConvex(p.triangle, p.cell));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_PolyPolyInterArea2(benchmark::State& state)
{
    const auto& all = pairs();
    size_t i = 0;
    for (auto _ : state) {
        const TriangleCell& p = all[i++ % all.size()];
        bool found = false;
        int count = 0;
        int* counts = nullptr;
        double* xs = nullptr;
        double* ys = nullptr;
        benchmark::DoNotOptimize(
            PolyPolyInterArea2(p.cell, p.triangle, found, count, counts, xs, ys));
        // The arrays are the caller's to free. Freeing them inside the loop counts that cost as
        // part of the call and keeps memory from growing with the iterations.
        zcdbFree(counts);
        zcdbFree(xs);
        zcdbFree(ys);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_PolyPolyInterAreaGrid(benchmark::State& state)
{
    // The 2D copies are made once, outside the timing, and kept, since the library may call this
    // function several times while it settles the iteration count.
    static const auto flat = [] {
        std::vector<std::pair<std::vector<ZcGePoint2d>, std::vector<ZcGePoint2d>>> out;
        for (const TriangleCell& p : pairs()) {
            std::vector<ZcGePoint2d> a, b;
            for (const auto& v : p.cell)
                a.emplace_back(v.x, v.y);
            for (const auto& v : p.triangle)
                b.emplace_back(v.x, v.y);
            out.emplace_back(std::move(a), std::move(b));
        }
        return out;
    }();
    size_t i = 0;
    for (auto _ : state) {
        const auto& p = flat[i++ % flat.size()];
        bool crossed = false;
        benchmark::DoNotOptimize(PolyPolyInterArea(p.first, p.second, crossed));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_PolyPolyInterAreaContours(benchmark::State& state)
{
    const auto& all = pairs();
    size_t i = 0;
    for (auto _ : state) {
        const TriangleCell& p = all[i++ % all.size()];
        bool crossed = false;
        int count = 0;
        int* counts = nullptr;
        double *xs = nullptr, *ys = nullptr, *zs = nullptr;
        benchmark::DoNotOptimize(
            PolyPolyInterArea(p.triangle, p.cell, crossed, count, counts, xs, ys, zs));
        zcdbFree(counts);
        zcdbFree(xs);
        zcdbFree(ys);
        zcdbFree(zs);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// The same contours from the pairs drawn as 3D polylines, the triangle
// clockwise: what reading the curves and their turning adds to the tracing
// above. Ten thousand pairs, taken in turn, keep the drawn curves small.
void BM_PolyPolyIntersection(benchmark::State& state)
{
    static const auto curves = [] {
        auto polyline = [](const std::vector<ZcGePoint3d>& ring, bool reverse) {
            ZcGePoint3dArray points;
            // Reading the ring backwards (2, 1, 0 for a triangle) reverses its turning.
            for (size_t k = 0; k < ring.size(); ++k)
                points.append(ring[reverse ? ring.size() - 1 - k : k]);
            return std::make_unique<ZcDb3dPolyline>(ZcDb::k3dSimplePoly, points, true);
        };
        std::vector<std::pair<std::unique_ptr<ZcDbCurve>, std::unique_ptr<ZcDbCurve>>> out;
        for (size_t k = 0; k < 10000; ++k)
            out.emplace_back(polyline(pairs()[k].triangle, true), polyline(pairs()[k].cell, false));
        return out;
    }();
    size_t i = 0;
    for (auto _ : state) {
        // The static list owns the curves; the call below only borrows them.
        const auto& p = curves[i++ % curves.size()];
        double area = 0.0;
        bool crossed = false;
        int count = 0;
        int* counts = nullptr;
        double *xs = nullptr, *ys = nullptr, *zs = nullptr;
        benchmark::DoNotOptimize(PolyPolyIntersection(p.first.get(), p.second.get(), area, crossed,
                                                      count, counts, xs, ys, zs));
        zcdbFree(counts);
        zcdbFree(xs);
        zcdbFree(ys);
        zcdbFree(zs);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

double interArea2(const TriangleCell& p)
{
    bool found = false;
    int count = 0;
    int* counts = nullptr;
    double* xs = nullptr;
    double* ys = nullptr;
    double area = PolyPolyInterArea2(p.cell, p.triangle, found, count, counts, xs, ys);
    zcdbFree(counts);
    zcdbFree(xs);
    zcdbFree(ys);
    return area;
}

// The whole workload once per iteration; afterwards the clipper's areas are
// checked against the reference, since a benchmark of wrong answers
// measures nothing.
void BM_MillionPairs(benchmark::State& state)
{
    const auto& all = pairs();
    // Argument 0 times the reference, 1 the library's clipper.
    bool clipper = state.range(0) == 1;
    for (auto _ : state) {
        double total = 0.0;
        for (const TriangleCell& p : all)
            total += clipper ? interArea2(p) : clipConvex(p.triangle, p.cell);
        benchmark::DoNotOptimize(total);
    }
    double worst = 0.0;
    // Runs after the timed loop, so the check adds nothing to the time. It is made for both
    // arguments, and the largest difference is reported as a counter without failing the run.
    for (const TriangleCell& p : all)
        worst = std::max(worst, std::fabs(interArea2(p) - clipConvex(p.triangle, p.cell)));
    state.counters["worst_difference_m2"] = worst;
    state.counters["pairs"] = static_cast<double>(all.size());
}

} // namespace

BENCHMARK(BM_SutherlandHodgmanReference);
BENCHMARK(BM_PolyPolyInterArea2);
BENCHMARK(BM_PolyPolyInterAreaGrid);
BENCHMARK(BM_PolyPolyInterAreaContours);
BENCHMARK(BM_PolyPolyIntersection);
// One iteration is already a pass over the million pairs, so the count is fixed at one.
BENCHMARK(BM_MillionPairs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
