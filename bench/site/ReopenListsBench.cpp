// ReopenListsBench.cpp - a surveyed drawing opened again as a user opens it
// (OPEN through the host program with both plug-ins), once with the survey
// lists it was saved with still held, which the load compares with the
// drawing in full and keeps, and once with other lists held, which the load
// rebuilds from it; GetTopo after it, the rebuild alone, in the same session.
// At two sizes: the comparison must stay linear in the drawing (about ten
// times the time for ten times the points, not a hundred) and the opening
// that keeps the lists must not cost more than the one that rebuilds them.
//
// A session: the survey imported, a chain of 200 of its points drawn as
// lines and taken in as segments (ImportTopo), all made break lines, the
// drawing saved and closed; OPEN (lists kept); CLOSE, NEW, CLOSE (other
// lists held); OPEN (lists rebuilt); GetTopo. The times are the host's own
// measure of each command (--timings). Sessions of the sizes (and of a
// reference build, with --reference) are interleaved at random, five of
// each, so that the peers see the same machine.
//
// Options (before Google Benchmark's own):
//   --sizes=100000,1000000  the numbers of points of the surveys (default)
//   --reference=DIR         the bin folder of a reference build, run as a peer
//   --keep=DIR              make the files in DIR and keep them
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

constexpr int kChain = 200;

benchsurvey::SizedSessionOptions& options()
{
    static benchsurvey::SizedSessionOptions o{{100000, 1000000}, {}, {}};
    return o;
}

benchsurvey::WorkFolder& workspace()
{
    static benchsurvey::WorkFolder w;
    return w;
}

// A survey of n points over a 3 km square, "number northing easting
// elevation code"; its first kChain points lie along a diagonal, the chain
// the session draws. The script's LINE answers go to chain.
void makeFile(int n, const fs::path& file, std::string& chain)
{
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    std::mt19937_64 random{std::uint64_t(n)};
    std::uniform_real_distribution<double> north(450000.0, 453000.0), east(200000.0, 203000.0),
        height(80.0, 160.0);
    char line[160];
    for (int i = 1; i <= n; ++i) {
        double y = north(random), x = east(random);
        if (i <= kChain) {
            x = 200100.0 + 13.7 * i;
            y = 450100.0 + 12.9 * i;
            char at[64];
            chain +=
                std::string(at, std::size_t(std::snprintf(at, sizeof at, "%.3f,%.3f\n", x, y)));
        }
        const int len = std::snprintf(line, sizeof line, "%d %.3f %.3f %.3f %s\r\n", i, y, x,
                                      height(random), i <= kChain ? "RDG" : "GND");
        out.write(line, len);
    }
}

std::map<int, std::string>& chains()
{
    static std::map<int, std::string> c;
    return c;
}

fs::path surveyFile(int n)
{
    return workspace().root / ("survey-" + std::to_string(n) + ".nez");
}

benchsurvey::SessionSamples& samples()
{
    static benchsurvey::SessionSamples s;
    return s;
}

void BM_Reopen(benchmark::State& state, const std::string& build, const std::string& bin, int n)
{
    const fs::path dir = workspace().root / (build + "-" + std::to_string(n));
    fs::create_directories(dir);
    const fs::path script = dir / "reopen.scr";
    const std::string saved = (dir / "survey.dxf").string();
    std::ofstream(script, std::ios::binary)
        << "OpenSurvPointFile\n"
        << surveyFile(n).string() << "\nLINE\n"
        << chains()[n] << "\nImportTopo\nBrkline\nA\nQSAVE\nCLOSE\nOPEN\n"
        << saved << "\nCLOSE\nNEW\nCLOSE\nOPEN\n"
        << saved << "\nGetTopo\n";
    const fs::path home = dir / "home";
    fs::create_directories(home);
    for (auto _ : state) {
        std::error_code ec;
        fs::remove(saved, ec);
        benchsurvey::TimedSession run =
            benchsurvey::runTimedSession(bin, dir, script, saved, home, "", dir / "transcript.txt");
        std::vector<double> opens;
        double rebuild = -1.0;
        for (const benchsurvey::TimedStep& s : run.steps) {
            if (s.name == "OPEN")
                opens.push_back(s.seconds);
            else if (s.name == "GetTopo")
                rebuild = s.seconds;
        }
        if (run.error.empty() && (opens.size() != 2 || rebuild < 0))
            run.error = "no times for both OPENs and GetTopo (" + build + ")";
        // The first OPEN keeps the lists (no rebuild is said), the second
        // rebuilds them: once said at its load, once by GetTopo.
        const std::string said = "측점 정보를 수집합니다...완료(" + std::to_string(n) + ")";
        std::size_t times = 0;
        for (std::size_t at = run.transcript.find(said); at != std::string::npos;
             at = run.transcript.find(said, at + 1))
            ++times;
        if (run.error.empty() && times != 2)
            run.error = "the lists were rebuilt " + std::to_string(times) +
                        " times, not at the second OPEN and GetTopo (" + build + ")";
        if (!run.error.empty()) {
            state.SkipWithError(run.error.c_str());
            return;
        }
        state.SetIterationTime(opens[0]);
        state.counters["rebuilt OPEN s"] = opens[1];
        state.counters["GetTopo s"] = rebuild;
        samples()[{build, n, "OPEN, lists kept"}].push_back(opens[0]);
        samples()[{build, n, "OPEN, lists rebuilt"}].push_back(opens[1]);
        samples()[{build, n, "GetTopo"}].push_back(rebuild);
    }
}

double medianOf(const std::string& build, int n, const std::string& what)
{
    auto it = samples().find({build, n, what});
    return it == samples().end() || it->second.empty() ? 0.0 : benchrounds::median(it->second);
}

void printSummary(const std::string& loadBefore)
{
    benchsurvey::printSamples("A surveyed drawing opened again through cadhost", loadBefore,
                              samples());
    const std::vector<int>& sizes = options().sizes;
    for (const std::string build : {"this", "reference"}) {
        for (int n : sizes) {
            const double kept = medianOf(build, n, "OPEN, lists kept");
            const double rebuilt = medianOf(build, n, "OPEN, lists rebuilt");
            if (kept > 0 && rebuilt > 0)
                std::printf("  %s build, %d points: OPEN keeping the lists / rebuilding them = "
                            "%.2f (goal: at most 1)\n",
                            build.c_str(), n, kept / rebuilt);
        }
        if (sizes.size() >= 2) {
            const int small = sizes.front(), large = sizes.back();
            const double a = medianOf(build, small, "OPEN, lists kept");
            const double b = medianOf(build, large, "OPEN, lists kept");
            if (a > 0 && b > 0)
                std::printf("  %s build: OPEN keeping the lists, %d / %d points = %.2f for %.1f "
                            "times the points (goal: at most 1.5 times that)\n",
                            build.c_str(), large, small, b / a, double(large) / small);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (!benchsurvey::takeSizedSessionOptions(argc, argv, options()))
        return 2;
    const benchsurvey::SizedSessionOptions& o = options();
    benchsurvey::WorkFolder& w = workspace();
    w.place(o.keep, "bench-reopen-");
    for (int n : o.sizes)
        makeFile(n, surveyFile(n), chains()[n]);

    benchsurvey::initializeInterleaved(argc, argv);

    for (int n : o.sizes)
        for (const auto& [build, bin] : benchsurvey::buildsToRun(o.reference))
            benchmark::RegisterBenchmark(
                ("Reopen/points:" + std::to_string(n) + "/build:" + build).c_str(),
                [build = build, bin = bin, n](benchmark::State& st) {
                    BM_Reopen(st, build, bin, n);
                })
                ->UseManualTime()
                ->Iterations(1)
                ->Unit(benchmark::kSecond);
    benchsurvey::runWithSummary(printSummary);
    return 0;
}
