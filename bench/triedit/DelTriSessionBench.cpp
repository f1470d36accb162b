// DelTriSessionBench.cpp - DelTri picked again and again on a model of a
// million points, as a user runs it through the host program: the memory
// the undo list keeps for each pick and the time of a pick, with another
// build's programs as a peer in the same run.
//
// The session: OpenSurvPointFile of a NEZ file of rolling ground (made at
// run time, one point per 9 square metres), Triangulate, then DelTri
// --picks times, each a command of its own with one short line that
// deletes a few triangles, then U and REDO as many times. Before the first
// pick, after it and after the last, REDRAW twice: the first clears the
// triangles drawn on the screen, and the second finds what the host holds
// then. The host's --timings table gives each command's wall time and the
// most memory the host held while it ran.
// Each run is two sessions:
// - one as a user runs it, for the times:
//     pick_ms          the median time of a DelTri command
//     U_ms, REDO_ms    the median time of a U and of a REDO of a pick
// - one with the C library told to give back every block of 128 KB or more
//   as soon as it is freed (MALLOC_MMAP_THRESHOLD_, MALLOC_TRIM_THRESHOLD_),
//   so that what the picks draw and free again does not stay in the
//   process's memory, for what the undo list keeps:
//     before_picks_MB, after_first_MB, after_picks_MB  the memory at the
//                      second REDRAW of each pair
//     held_MB_per_pick  (after_picks_MB - after_first_MB) / (picks - 1): the
//                      first pick also builds what later ones look up (the
//                      edges by their points), once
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
struct Workspace : benchsurvey::WorkFolder {
    std::string error;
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
           << "OpenSurvPointFile\nsite.nez\nTriangulate\nREDRAW\nREDRAW\n";
    for (int k = 0; k < picks; ++k) {
        // A line of 6 m, somewhere else on the site each time.
        const double x = x0 + side * (k + 1) / (picks + 1);
        const double y = y0 + side * (0.2 + 0.6 * ((k * 7) % picks) / picks);
        script << "DelTri\n" << x << "," << y << "\n" << x + 5.0 << "," << y + 3.0 << "\n\n";
        if (k == 0)
            script << "REDRAW\nREDRAW\n";
    }
    script << "REDRAW\nREDRAW\n";
    for (int k = 0; k < picks; ++k)
        script << "U\n";
    for (int k = 0; k < picks; ++k)
        script << "REDO\n";
    std::ofstream(dir / "deltri.scr", std::ios::binary) << script.str();
    return {};
}

// What the summary needs of every run.
struct Sample {
    double pickMs = 0, undoMs = 0, redoMs = 0;
    double beforeMB = 0, afterFirstMB = 0, afterMB = 0, heldMBPerPick = 0;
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

// One session of bin's programs; the steps' times and memory by command,
// and the memory at each REDRAW. An empty error when the session ran as
// it should.
struct Session {
    std::string error;
    std::map<std::string, std::vector<double>> ms, mb;
};

Session runSession(const std::string& build, const std::string& bin, const std::string& tag,
                   const std::vector<std::string>& env)
{
    Workspace& w = workspace();
    const fs::path drawing = w.root / ("site-" + tag + ".dxf");
    std::error_code ec;
    fs::remove(drawing, ec);
    const benchsurvey::TimedSession run = benchsurvey::runTimedSession(
        bin, w.root, w.root / "deltri.scr", drawing, w.root / ("home-" + tag),
        "[AcadLocation]\nPath=" + w.root.string() + "/\n", w.root / ("transcript-" + tag + ".txt"),
        env);
    Session s;
    s.error = run.error;
    const std::string imported = std::to_string(options().points) + " 측점이 입력되었습니다.";
    if (s.error.empty() && run.transcript.find(imported) == std::string::npos)
        s.error = "the points were not all imported (" + build + ")";
    if (s.error.empty() && run.transcript.find("삼각형 0 개를 삭제했습니다.") != std::string::npos)
        s.error = "a pick deleted no triangle (" + build + ")";
    for (const benchsurvey::TimedStep& step : run.steps) {
        s.ms[step.name].push_back(step.seconds * 1e3);
        s.mb[step.name].push_back(step.megabytes);
    }
    if (s.error.empty() && (s.ms["DelTri"].size() != static_cast<std::size_t>(options().picks) ||
                            s.mb["REDRAW"].size() != 6))
        s.error = "the table lists other commands than the script's (" + build + ")";
    return s;
}

void BM_DelTriSession(benchmark::State& state, const std::string& build, const std::string& bin)
{
    Workspace& w = workspace();
    if (!w.error.empty()) {
        state.SkipWithError(w.error.c_str());
        return;
    }
    for (auto _ : state) {
        Session timed = runSession(build, bin, build, {});
        Session memory =
            runSession(build, bin, build + "-memory",
                       {"MALLOC_MMAP_THRESHOLD_=131072", "MALLOC_TRIM_THRESHOLD_=131072"});
        const std::string error = !timed.error.empty() ? timed.error : memory.error;
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        Sample s;
        s.pickMs = median(timed.ms["DelTri"]);
        s.undoMs = median(timed.ms["U"]);
        s.redoMs = median(timed.ms["REDO"]);
        s.beforeMB = memory.mb["REDRAW"][1];
        s.afterFirstMB = memory.mb["REDRAW"][3];
        s.afterMB = memory.mb["REDRAW"][5];
        s.heldMBPerPick = (s.afterMB - s.afterFirstMB) / (options().picks - 1);
        state.SetIterationTime(s.pickMs / 1e3);
        state.counters["pick_ms"] = s.pickMs;
        state.counters["U_ms"] = s.undoMs;
        state.counters["REDO_ms"] = s.redoMs;
        state.counters["before_picks_MB"] = s.beforeMB;
        state.counters["after_first_MB"] = s.afterFirstMB;
        state.counters["after_picks_MB"] = s.afterMB;
        state.counters["held_MB_per_pick"] = s.heldMBPerPick;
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
        {"MB before picks", &Sample::beforeMB},
        {"MB after first", &Sample::afterFirstMB},
        {"MB after picks", &Sample::afterMB},
        {"pick ms", &Sample::pickMs},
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
    benchsurvey::runWithSummary(printSummary);
    return 0;
}
