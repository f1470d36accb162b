// DelTriSessionBench.cpp - DelTri picked again and again on a model of a
// million points, as a user runs it through the host program: the memory
// the undo list keeps for each pick and the time of a pick, with another
// build's programs as a peer in the same run.
//
// The session: OpenSurvPointFile of a NEZ file of rolling ground (made at
// run time, one point per 9 square metres), Triangulate, then DelTri
// --picks times, each a command of its own with one short line that
// deletes a few triangles, then U and REDO as many times. The host's
// --timings table gives each command's wall time and the most memory the
// host held while it ran. What a pick's undo keeps stays in the list, so
// the memory grows from one pick to the next by that much:
//   held_MB_per_pick  (peak of the last pick - peak of the first) / (picks - 1)
//   pick_ms           the median time of a DelTri command
//   U_ms, REDO_ms     the median time of a U and of a REDO of a pick
// The summary gives each build's medians over the runs (lowest-highest) and
// the ratios of this build to the reference.
//
// Peers in the same run, interleaved (Google Benchmark's random interleaving
// of the repetitions): with --reference=BIN, the same session run by another
// build's programs (the build from before a change). The sessions run one at
// a time: a million-point session holds a few GB.
//
// Options (before Google Benchmark's own):
//   --points=N       the model's points (default 1000000)
//   --picks=K        the DelTri commands (default 12, at least 2)
//   --reference=DIR  the bin folder of a reference build, run as a peer
//   --keep=DIR       make the data and scripts in DIR and keep them
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "BenchRounds.h"
#include "CadhostSession.h"
#include "SurveyHost.h"

namespace {

namespace fs = std::filesystem;

struct Options {
    int points = 1000000;
    int picks = 12;
    std::string reference;
    std::string keep;
};

Options& options()
{
    static Options o;
    return o;
}

// The session's files: the point file and the script.
struct Workspace {
    fs::path root;
    bool keep = false;
    std::string error;
    ~Workspace()
    {
        if (!keep && !root.empty()) {
            std::error_code ec;
            fs::remove_all(root, ec);
        }
    }
};

Workspace& workspace()
{
    static Workspace w;
    return w;
}

// Rolling ground over a square of n points, one per 9 square metres; the
// script imports and triangulates it, deletes a few triangles at each of
// picks places spread over the square, then takes the picks back and does
// them again.
std::string makeSession(const fs::path& dir, int n, int picks)
{
    fs::create_directories(dir);
    const double side = std::sqrt(9.0 * n);
    const double x0 = 200000.0, y0 = 450000.0;
    std::mt19937_64 random(std::uint64_t(n) * 7919u + 3u);
    std::uniform_real_distribution<double> at(0.0, side);
    {
        std::ofstream nez(dir / "site.nez", std::ios::binary);
        nez << "; rolling ground, " << n
            << " points: number, northing, easting, elevation, code\r\n";
        char line[128];
        for (int i = 1; i <= n; ++i) {
            const double x = at(random), y = at(random);
            const double z = 120.0 + 15.0 * std::sin(y / 400.0) * std::cos(x / 550.0);
            const int len =
                std::snprintf(line, sizeof line, "%d %.3f %.3f %.3f GND\r\n", i, y0 + y, x0 + x, z);
            nez.write(line, len);
        }
        if (!nez)
            return "cannot write " + (dir / "site.nez").string();
    }
    std::ostringstream script;
    script.setf(std::ios::fixed);
    script.precision(3);
    script << "; DelTri " << picks << " times on " << n << " points, then U and REDO\n"
           << "OpenSurvPointFile\nsite.nez\nTriangulate\n";
    for (int k = 0; k < picks; ++k) {
        // A line of 6 m, somewhere else on the site each time.
        const double x = x0 + side * (k + 1) / (picks + 1);
        const double y = y0 + side * (0.2 + 0.6 * ((k * 7) % picks) / picks);
        script << "DelTri\n" << x << "," << y << "\n" << x + 5.0 << "," << y + 3.0 << "\n\n";
    }
    for (int k = 0; k < picks; ++k)
        script << "U\n";
    for (int k = 0; k < picks; ++k)
        script << "REDO\n";
    std::ofstream(dir / "deltri.scr", std::ios::binary) << script.str();
    return {};
}

// What the summary needs of every run.
struct Sample {
    double pickMs = 0, heldMBPerPick = 0, firstPickMB = 0, lastPickMB = 0, undoMs = 0, redoMs = 0;
};

std::map<std::string, std::vector<Sample>>& samples()
{
    static std::map<std::string, std::vector<Sample>> s;
    return s;
}

double median(std::vector<double> v)
{
    return benchrounds::median(std::move(v));
}

void BM_DelTriSession(benchmark::State& state, const std::string& build, const std::string& bin)
{
    Workspace& w = workspace();
    if (!w.error.empty()) {
        state.SkipWithError(w.error.c_str());
        return;
    }
    const int picks = options().picks;
    for (auto _ : state) {
        const fs::path drawing = w.root / ("site-" + build + ".dxf");
        std::error_code ec;
        fs::remove(drawing, ec);
        const benchsurvey::TimedSession run = benchsurvey::runTimedSession(
            bin, w.root, w.root / "deltri.scr", drawing, w.root / ("home-" + build),
            "[AcadLocation]\nPath=" + w.root.string() + "/\n",
            w.root / ("transcript-" + build + ".txt"));
        std::string error = run.error;
        const std::string imported = std::to_string(options().points) + " 측점이 입력되었습니다.";
        if (error.empty() && run.transcript.find(imported) == std::string::npos)
            error = "the points were not all imported (" + build + ")";
        std::vector<double> pick, pickMB, undo, redo;
        for (const benchsurvey::TimedStep& s : run.steps) {
            if (s.name == "DelTri") {
                pick.push_back(s.seconds * 1e3);
                pickMB.push_back(s.megabytes);
            } else if (s.name == "U") {
                undo.push_back(s.seconds * 1e3);
            } else if (s.name == "REDO") {
                redo.push_back(s.seconds * 1e3);
            }
        }
        if (error.empty() && static_cast<int>(pick.size()) != picks)
            error = "the table lists " + std::to_string(pick.size()) + " DelTri (" + build + ")";
        if (error.empty() &&
            run.transcript.find("삼각형 0 개를 삭제했습니다.") != std::string::npos)
            error = "a pick deleted no triangle (" + build + ")";
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        Sample s;
        s.pickMs = median(pick);
        s.firstPickMB = pickMB.front();
        s.lastPickMB = pickMB.back();
        s.heldMBPerPick = (pickMB.back() - pickMB.front()) / (picks - 1);
        s.undoMs = median(undo);
        s.redoMs = median(redo);
        state.SetIterationTime(s.pickMs / 1e3);
        state.counters["pick_ms"] = s.pickMs;
        state.counters["held_MB_per_pick"] = s.heldMBPerPick;
        state.counters["first_pick_MB"] = s.firstPickMB;
        state.counters["last_pick_MB"] = s.lastPickMB;
        state.counters["U_ms"] = s.undoMs;
        state.counters["REDO_ms"] = s.redoMs;
        samples()[build].push_back(s);
    }
}

struct Spread {
    double median = 0, low = 0, high = 0;
};

Spread spreadOf(const std::vector<Sample>& runs, double Sample::*field)
{
    std::vector<double> v;
    for (const Sample& s : runs)
        v.push_back(s.*field);
    Spread out;
    if (v.empty())
        return out;
    std::sort(v.begin(), v.end());
    out.median = v[v.size() / 2];
    out.low = v.front();
    out.high = v.back();
    return out;
}

void printSummary(const std::string& loadBefore)
{
    const Options& o = options();
    std::printf("\nDelTri %d times on %d points through cadhost: median (lowest-highest) of "
                "the runs\n",
                o.picks, o.points);
    std::printf("load average (1, 5, 15 min): %s before, %s after\n", loadBefore.c_str(),
                benchrounds::loadAverage().c_str());
    const std::pair<const char*, double Sample::*> fields[] = {
        {"held MB per pick", &Sample::heldMBPerPick},
        {"pick ms", &Sample::pickMs},
        {"first pick MB", &Sample::firstPickMB},
        {"last pick MB", &Sample::lastPickMB},
        {"U ms", &Sample::undoMs},
        {"REDO ms", &Sample::redoMs},
    };
    for (const auto& [build, runs] : samples()) {
        std::printf("\n%s build, %zu runs\n", build.c_str(), runs.size());
        for (const auto& [name, field] : fields) {
            const Spread s = spreadOf(runs, field);
            std::printf("  %-18s %10.2f (%.2f-%.2f)\n", name, s.median, s.low, s.high);
        }
    }
    if (samples().count("this") && samples().count("reference")) {
        std::printf("\nthis build / reference (medians)\n");
        for (const auto& [name, field] : fields) {
            const double a = spreadOf(samples()["this"], field).median;
            const double b = spreadOf(samples()["reference"], field).median;
            if (b != 0.0)
                std::printf("  %-18s %10.3f\n", name, a / b);
        }
    }
}

bool parseOptions(int& argc, char** argv)
{
    Options& o = options();
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char* name) -> const char* {
            const std::size_t len = std::strlen(name);
            return a.compare(0, len, name) == 0 ? argv[i] + len : nullptr;
        };
        if (const char* v = value("--points=")) {
            o.points = std::atoi(v);
        } else if (const char* v2 = value("--picks=")) {
            o.picks = std::atoi(v2);
        } else if (const char* v3 = value("--reference=")) {
            o.reference = v3;
        } else if (const char* v4 = value("--keep=")) {
            o.keep = v4;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    if (o.points < 100 || o.picks < 2) {
        std::fprintf(stderr, "--points is at least 100 and --picks at least 2\n");
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (!parseOptions(argc, argv))
        return 2;
    const Options& o = options();
    Workspace& w = workspace();
    w.keep = !o.keep.empty();
    w.root = w.keep ? fs::absolute(o.keep)
                    : fs::temp_directory_path() / ("bench-deltri-" + std::to_string(::getpid()));
    w.error = makeSession(w.root, o.points, o.picks);
    if (!w.error.empty())
        std::fprintf(stderr, "%s\n", w.error.c_str());

    benchsurvey::initializeInterleaved(argc, argv);

    std::vector<std::pair<std::string, std::string>> builds = {
        {"this", benchsurvey::programFolder()}};
    if (!o.reference.empty())
        builds.emplace_back("reference", o.reference);
    for (const auto& [build, bin] : builds)
        benchmark::RegisterBenchmark(
            ("DelTri/points:" + std::to_string(o.points) + "/build:" + build).c_str(),
            [build = build, bin = bin](benchmark::State& st) { BM_DelTriSession(st, build, bin); })
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    const std::string loadBefore = benchrounds::loadAverage();
    benchmark::AddCustomContext("load average before", loadBefore);
    benchmark::RunSpecifiedBenchmarks();
    printSummary(loadBefore);
    benchmark::Shutdown();
    return 0;
}
