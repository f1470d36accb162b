// TextBench.cpp - costs of the host's text services against the C library.
//
// The point readers format and convert every line, so these are the two
// paths that run a hundred thousand times per import: formatting a point
// line (against the C library's swprintf with the same, Linux-safe, format)
// and reading the real laser-point file through the code-page line reader
// (against fgets with a plain byte-to-wchar_t widening, which converts
// nothing and checks nothing). Compare the pairs within one run.
#include "HostFormat.h"
#include "HostTextFile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

// The shared data folder beside the checkout, or where SUITE_SHARED_DATA_DIR
// points when the checkout is elsewhere.
std::string pointFile()
{
    const char* env = std::getenv("SUITE_SHARED_DATA_DIR");
    return std::string(env && *env ? env : SUITE_SHARED_DATA_DIR) + "/terrain/lid_mr_pts.txt";
}
const std::string kPoints = pointFile();

void BM_HostFormatPointLine(benchmark::State& state)
{
    const wchar_t* name = L"측점12";
    double x = 638252.1812, y = 219977.3433, z = 102.2311;
    for (auto _ : state) {
        std::wstring s = hostFormat(L"%s %.3f %.3f %.3f %d", name, y, x, z, 7);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_HostFormatPointLine);

void BM_SwprintfPointLineReference(benchmark::State& state)
{
    const wchar_t* name = L"측점12";
    double x = 638252.1812, y = 219977.3433, z = 102.2311;
    wchar_t buf[128];
    for (auto _ : state) {
        // "%ls" is the Linux spelling; the suite's "%s" cannot be given to it.
        int n = std::swprintf(buf, 128, L"%ls %.3f %.3f %.3f %d", name, y, x, z, 7);
        std::wstring s(buf, static_cast<std::size_t>(n));
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_SwprintfPointLineReference);

void BM_AnsiLineReaderRealPoints(benchmark::State& state)
{
    std::size_t lines = 0;
    for (auto _ : state) {
        AnsiLineReader r;
        if (!r.open(std::wstring(kPoints.begin(), kPoints.end()), 255)) {
            state.SkipWithError("point file missing");
            return;
        }
        std::wstring line;
        while (r.next(line) != AnsiLineReader::Status::End)
            ++lines;
        benchmark::DoNotOptimize(line);
    }
    state.SetItemsProcessed(static_cast<int64_t>(lines));
}
BENCHMARK(BM_AnsiLineReaderRealPoints)->Unit(benchmark::kMillisecond);

void BM_FgetsRealPointsReference(benchmark::State& state)
{
    std::size_t lines = 0;
    for (auto _ : state) {
        std::FILE* f = std::fopen(kPoints.c_str(), "rb");
        if (f == nullptr) {
            state.SkipWithError("point file missing");
            return;
        }
        char buf[256];
        std::wstring line;
        while (std::fgets(buf, sizeof buf, f)) {
            line.assign(buf, buf + std::strlen(buf));
            ++lines;
        }
        std::fclose(f);
        benchmark::DoNotOptimize(line);
    }
    state.SetItemsProcessed(static_cast<int64_t>(lines));
}
BENCHMARK(BM_FgetsRealPointsReference)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
