// OrientBench.cpp - throughput of the exact orientation test against the
// plain floating-point determinant, on random survey-sized triples (the
// fast stage decides) and on nearly collinear ones (the exact stages run).
//
// Compare CCW with PlainSign of the same set within one run; the ratio is
// what counts, the absolute times vary from run to run.
#include "TrigoOrient.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

struct Triple {
    double x1, y1, x2, y2, x3, y3;
};

constexpr std::size_t kTriples = 4096;

// Coordinates of a national grid: hundreds of kilometres east and north.
std::vector<Triple> randomSurveyTriples()
{
    std::mt19937_64 random(1);
    std::uniform_real_distribution<double> east(150000.0, 250000.0);
    std::uniform_real_distribution<double> north(400000.0, 500000.0);
    std::vector<Triple> triples(kTriples);
    for (Triple& t : triples)
        t = {east(random), north(random), east(random), north(random), east(random), north(random)};
    return triples;
}

// Exactly collinear triples a, a + d, a + 3d in survey coordinates, chosen
// so that the coordinate differences do not fit a double (a and d odd
// multiples of 2^-36, a + 3d in a coarser binade): the plain determinant of
// such a triple is rounding noise, and every one of them needs the exact
// stages. A third of them have the third point moved one unit in the last
// place north, a third south.
std::vector<Triple> nearlyCollinearTriples()
{
    std::mt19937_64 random(2);
    const double grid = 0x1p-36;
    std::uniform_int_distribution<std::int64_t> base(std::int64_t(80000 / grid / 2),
                                                     std::int64_t(100000 / grid / 2));
    std::uniform_int_distribution<std::int64_t> step(std::int64_t(45000 / grid / 2),
                                                     std::int64_t(60000 / grid / 2));
    // n * 2^-36 when that is a double, else nothing.
    auto exact = [&](std::int64_t n, double& v) {
        v = std::ldexp(static_cast<double>(n), -36);
        return static_cast<std::int64_t>(std::ldexp(v, 36)) == n;
    };
    std::vector<Triple> triples;
    triples.reserve(kTriples);
    while (triples.size() < kTriples) {
        const std::int64_t ax = 2 * base(random) + 1, ay = 2 * base(random) + 1;
        const std::int64_t dx = 2 * step(random) + 1, dy = 2 * step(random) + 1;
        Triple t;
        if (!exact(ax, t.x1) || !exact(ay, t.y1) || !exact(ax + dx, t.x2) ||
            !exact(ay + dy, t.y2) || !exact(ax + 3 * dx, t.x3) || !exact(ay + 3 * dy, t.y3))
            continue;
        const std::size_t k = triples.size() % 3;
        if (k != 0)
            t.y3 = std::nextafter(t.y3, k == 1 ? 1e300 : -1e300);
        triples.push_back(t);
    }
    return triples;
}

// The plain evaluation, kept out of line so that both sides pay for a call.
[[gnu::noinline]] int plainSign(double x1, double y1, double x2, double y2, double x3, double y3)
{
    const double det = (x1 - x3) * (y2 - y3) - (y1 - y3) * (x2 - x3);
    return (det > 0.0) - (det < 0.0);
}

// Share of the set whose sign the fast stage cannot certify.
double beyondFastStage(const std::vector<Triple>& triples)
{
    const double bound = (3.0 + 16.0 * 0x1p-53) * 0x1p-53;
    std::size_t count = 0;
    for (const Triple& t : triples) {
        const double left = (t.x1 - t.x3) * (t.y2 - t.y3);
        const double right = (t.y1 - t.y3) * (t.x2 - t.x3);
        const double det = left - right;
        count += std::fabs(det) < bound * (std::fabs(left) + std::fabs(right));
    }
    return static_cast<double>(count) / static_cast<double>(triples.size());
}

// Share of the set on which a sign function disagrees with the exact one.
template <int (*Sign)(double, double, double, double, double, double)>
double wrongSigns(const std::vector<Triple>& triples)
{
    std::size_t wrong = 0;
    for (const Triple& t : triples)
        wrong +=
            Sign(t.x1, t.y1, t.x2, t.y2, t.x3, t.y3) != CCW(t.x1, t.y1, t.x2, t.y2, t.x3, t.y3);
    return static_cast<double>(wrong) / static_cast<double>(triples.size());
}

template <int (*Sign)(double, double, double, double, double, double)>
void run(benchmark::State& state, const std::vector<Triple>& triples)
{
    for (auto _ : state) {
        int sum = 0;
        for (const Triple& t : triples)
            sum += Sign(t.x1, t.y1, t.x2, t.y2, t.x3, t.y3);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(triples.size()));
    state.counters["beyond_fast_stage"] = beyondFastStage(triples);
    state.counters["wrong_signs"] = wrongSigns<Sign>(triples);
}

const std::vector<Triple>& surveySet()
{
    static const std::vector<Triple> triples = randomSurveyTriples();
    return triples;
}

const std::vector<Triple>& collinearSet()
{
    static const std::vector<Triple> triples = nearlyCollinearTriples();
    return triples;
}

void PlainSign_Survey(benchmark::State& state)
{
    run<plainSign>(state, surveySet());
}
void CCW_Survey(benchmark::State& state)
{
    run<CCW>(state, surveySet());
}
void PlainSign_NearlyCollinear(benchmark::State& state)
{
    run<plainSign>(state, collinearSet());
}
void CCW_NearlyCollinear(benchmark::State& state)
{
    run<CCW>(state, collinearSet());
}

} // namespace

BENCHMARK(PlainSign_Survey);
BENCHMARK(CCW_Survey);
BENCHMARK(PlainSign_NearlyCollinear);
BENCHMARK(CCW_NearlyCollinear);

BENCHMARK_MAIN();
