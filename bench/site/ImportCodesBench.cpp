// ImportCodesBench.cpp - a point file imported as a user imports it
// (OpenSurvPointFile through the host program with the survey-point
// plug-in), once with every point of one code and once with every point of
// a code of its own: the same points, the same file size. A code is the
// layer of its points, so the second import makes a layer for each point;
// it should cost at most three times the first.
//
// Peers in the same run, interleaved (Google Benchmark's random
// interleaving of the repetitions): with --reference=BIN, the same imports
// run by another build's programs (a build from before a change). The
// import's time is the host's own measure of the command (--timings), so
// the start of the host and its plug-ins is left out.
//
// Options (before Google Benchmark's own):
//   --sizes=100000      the numbers of points (default 100000)
//   --reference=DIR     the bin folder of a reference build, run as a peer
//   --keep=DIR          make the files in DIR and keep them
// A summary follows Google Benchmark's table: per build, size and code
// mix the median and the spread of the import's wall time, and the ratio
// of the many-code import to the one-code import.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "BenchRounds.h"
#include "CadhostSession.h"
#include "SurveyHost.h"

namespace {

namespace fs = std::filesystem;

benchsurvey::SizedSessionOptions& options()
{
    static benchsurvey::SizedSessionOptions o{{100000}, {}, {}};
    return o;
}

// The two files of a size: the points of a field crew over a 3 km square,
// "number northing easting elevation code".
void makeFiles(int n, const fs::path& dir)
{
    fs::create_directories(dir);
    std::ofstream one(dir / "one-code.nez", std::ios::binary),
        many(dir / "many-codes.nez", std::ios::binary);
    std::mt19937_64 random{std::uint64_t(n)};
    std::uniform_real_distribution<double> north(450000.0, 453000.0), east(200000.0, 203000.0),
        height(80.0, 160.0);
    char line[160];
    for (int i = 1; i <= n; ++i) {
        const double y = north(random), x = east(random), z = height(random);
        // Codes of one width, so that both files hold the same bytes per line.
        int len = std::snprintf(line, sizeof line, "%d %.3f %.3f %.3f GND%08d\r\n", i, y, x, z, 0);
        one.write(line, len);
        len = std::snprintf(line, sizeof line, "%d %.3f %.3f %.3f GND%08d\r\n", i, y, x, z, i);
        many.write(line, len);
    }
}

benchsurvey::WorkFolder& workspace()
{
    static benchsurvey::WorkFolder w;
    return w;
}

benchsurvey::SessionSamples& samples()
{
    static benchsurvey::SessionSamples s;
    return s;
}

void BM_Import(benchmark::State& state, const std::string& build, const std::string& bin, int n,
               const std::string& codes)
{
    const fs::path dir = workspace().root / std::to_string(n);
    const std::string tag = build + "-" + codes;
    const fs::path script = dir / (tag + ".scr");
    std::ofstream(script, std::ios::binary) << "OpenSurvPointFile\n"
                                            << (dir / (codes + ".nez")).string() << "\n";
    const fs::path home = dir / ("home-" + tag);
    fs::create_directories(home);
    for (auto _ : state) {
        benchsurvey::TimedSession run = benchsurvey::runTimedSession(
            bin, dir, script, dir / (tag + ".dxf"), home, "", dir / ("transcript-" + tag + ".txt"));
        if (run.error.empty() &&
            run.transcript.find(std::to_string(n) + " 측점이 입력되었습니다.") == std::string::npos)
            run.error = "the points were not all imported (" + tag + ")";
        auto step = std::find_if(run.steps.begin(), run.steps.end(),
                                 [](const auto& s) { return s.name == "OpenSurvPointFile"; });
        if (run.error.empty() && step == run.steps.end())
            run.error = "no time for OpenSurvPointFile (" + tag + ")";
        if (!run.error.empty()) {
            state.SkipWithError(run.error.c_str());
            return;
        }
        state.SetIterationTime(step->seconds);
        state.counters["us/pt"] = step->seconds * 1e6 / n;
        state.counters["MB"] = step->megabytes;
        samples()[{build, n, codes}].push_back(step->seconds);
    }
}

void printSummary(const std::string& loadBefore)
{
    benchsurvey::printSamples("OpenSurvPointFile through cadhost, the import", loadBefore,
                              samples());
    for (const auto& [key, runs] : samples()) {
        const auto& [build, n, codes] = key;
        if (codes != "many-codes")
            continue;
        auto one = samples().find({build, n, "one-code"});
        if (one != samples().end() && benchrounds::median(one->second) > 0)
            std::printf("  %s build, %d points: a code each / one code = %.2f (goal: at most 3)\n",
                        build.c_str(), n,
                        benchrounds::median(runs) / benchrounds::median(one->second));
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (!benchsurvey::takeSizedSessionOptions(argc, argv, options()))
        return 2;
    const benchsurvey::SizedSessionOptions& o = options();
    benchsurvey::WorkFolder& w = workspace();
    w.place(o.keep, "bench-import-");
    for (int n : o.sizes)
        makeFiles(n, w.root / std::to_string(n));

    benchsurvey::initializeInterleaved(argc, argv);

    for (int n : o.sizes)
        for (const auto& [build, bin] : benchsurvey::buildsToRun(o.reference))
            for (const char* codes : {"one-code", "many-codes"})
                benchmark::RegisterBenchmark(
                    ("Import/points:" + std::to_string(n) + "/codes:" + codes + "/build:" + build)
                        .c_str(),
                    [build = build, bin = bin, n, codes](benchmark::State& st) {
                        BM_Import(st, build, bin, n, codes);
                    })
                    ->UseManualTime()
                    ->Iterations(1)
                    ->Unit(benchmark::kSecond);
    benchsurvey::runWithSummary(printSummary);
    return 0;
}
