// DeletePointsBench.cpp - survey points deleted as a user deletes them
// (DelPts by code through the host program with the survey-point plug-in)
// against importing the same points in the same session: half of the
// points of a survey, those of the code TREE among GND, at two sizes.
// Deleting k of n points should cost about what listing them cost, not a
// rebuild of the point list's map per point: at most three times the
// import of the same number of points, and at most 2.5 times as long for
// twice the points.
//
// Peers in the same run, interleaved (Google Benchmark's random
// interleaving of the repetitions): with --reference=BIN, the same sessions
// run by another build's programs (a build from before a change). The
// times are the host's own measure of each command (--timings), so the
// start of the host and its plug-ins is left out.
//
// Options (before Google Benchmark's own):
//   --sizes=20000,40000  the numbers of points of the surveys (default)
//   --reference=DIR      the bin folder of a reference build, run as a peer
//   --keep=DIR           make the files in DIR and keep them
// A summary follows Google Benchmark's table: per build and size the
// median and the spread of the import and of the deletion, the deletion
// against the import of as many points as it deleted, and against the
// deletion of the smaller survey.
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
    static benchsurvey::SizedSessionOptions o{{20000, 40000}, {}, {}};
    return o;
}

// A survey of n points over a 3 km square, "number northing easting
// elevation code", every other point a TREE among GND.
void makeFile(int n, const fs::path& file)
{
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    std::mt19937_64 random{std::uint64_t(n)};
    std::uniform_real_distribution<double> north(450000.0, 453000.0), east(200000.0, 203000.0),
        height(80.0, 160.0);
    char line[160];
    for (int i = 1; i <= n; ++i) {
        const int len =
            std::snprintf(line, sizeof line, "%d %.3f %.3f %.3f %s\r\n", i, north(random),
                          east(random), height(random), i % 2 == 0 ? "TREE" : "GND");
        out.write(line, len);
    }
}

benchsurvey::WorkFolder& workspace()
{
    static benchsurvey::WorkFolder w;
    return w;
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

void BM_Delete(benchmark::State& state, const std::string& build, const std::string& bin, int n)
{
    const fs::path dir = workspace().root / (build + "-" + std::to_string(n));
    fs::create_directories(dir);
    const fs::path script = dir / "delete.scr";
    std::ofstream(script, std::ios::binary) << "OpenSurvPointFile\n"
                                            << surveyFile(n).string() << "\n"
                                            << "DelPts\nC\n#코드 입력=TREE\n[확인]\n";
    const fs::path home = dir / "home";
    fs::create_directories(home);
    const std::string deleted = "\n선택된" + std::to_string(n / 2) + " 점중에 " +
                                std::to_string(n / 2) + " 점이 삭제되었습니다.";
    for (auto _ : state) {
        benchsurvey::TimedSession run = benchsurvey::runTimedSession(
            bin, dir, script, dir / "survey.dxf", home, "", dir / "transcript.txt");
        const auto timeOf = [&](const char* command) {
            auto step = std::find_if(run.steps.begin(), run.steps.end(),
                                     [&](const auto& s) { return s.name == command; });
            return step == run.steps.end() ? -1.0 : step->seconds;
        };
        const double import = timeOf("OpenSurvPointFile"), removal = timeOf("DelPts");
        if (run.error.empty() && (import < 0 || removal < 0))
            run.error = "no time for OpenSurvPointFile or DelPts (" + build + ")";
        if (run.error.empty() && run.transcript.find(deleted) == std::string::npos)
            run.error = "the points of TREE were not all deleted (" + build + ")";
        if (!run.error.empty()) {
            state.SkipWithError(run.error.c_str());
            return;
        }
        state.SetIterationTime(removal);
        state.counters["import s"] = import;
        state.counters["us/deleted pt"] = removal * 1e6 / (n / 2);
        samples()[{build, n, "import"}].push_back(import);
        samples()[{build, n, "delete"}].push_back(removal);
    }
}

double medianOf(const std::string& build, int n, const std::string& command)
{
    auto it = samples().find({build, n, command});
    return it == samples().end() || it->second.empty() ? 0.0 : benchrounds::median(it->second);
}

void printSummary(const std::string& loadBefore)
{
    benchsurvey::printSamples(
        "OpenSurvPointFile, and DelPts of the code TREE (half the points), through cadhost",
        loadBefore, samples());
    const std::vector<int>& sizes = options().sizes;
    for (const std::string build : {"this", "reference"}) {
        for (int n : sizes) {
            const double removal = medianOf(build, n, "delete");
            const double import = medianOf(build, n / 2, "import");
            if (removal > 0 && import > 0)
                std::printf("  %s build: deleting %d of %d / importing %d = %.2f (goal: at most "
                            "3)\n",
                            build.c_str(), n / 2, n, n / 2, removal / import);
            const double half = medianOf(build, n / 2, "delete");
            if (removal > 0 && half > 0)
                std::printf("  %s build: deleting %d of %d / %d of %d = %.2f (goal: at most "
                            "2.5)\n",
                            build.c_str(), n / 2, n, n / 4, n / 2, removal / half);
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
    w.place(o.keep, "bench-delete-");
    for (int n : o.sizes)
        makeFile(n, surveyFile(n));

    benchsurvey::initializeInterleaved(argc, argv);

    for (int n : o.sizes)
        for (const auto& [build, bin] : benchsurvey::buildsToRun(o.reference))
            benchmark::RegisterBenchmark(
                ("DelPts/points:" + std::to_string(n) + "/build:" + build).c_str(),
                [build = build, bin = bin, n](benchmark::State& st) {
                    BM_Delete(st, build, bin, n);
                })
                ->UseManualTime()
                ->Iterations(1)
                ->Unit(benchmark::kSecond);
    benchsurvey::runWithSummary(printSummary);
    return 0;
}
