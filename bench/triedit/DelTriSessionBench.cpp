// DelTriSessionBench.cpp - triangle edits picked again and again on a model
// of a million points, as a user runs them through the host program: the
// memory the undo list keeps for each pick and the time of a pick, with
// another build's programs as a peer in the same run.
//
// Three sessions, each on the same rolling ground (a NEZ file made at run
// time, one point per 9 square metres), imported and triangulated:
// - plain:   DelTri --picks times on the untouched model, each a command of
//            its own with one short line that deletes a few triangles;
// - deltrib: first DelTriB O on a square of a quarter of the site (three
//            quarters of the triangles deleted and recorded in the drawing's
//            deletion list), then DelTri --picks times inside the square:
//            every pick rewrites the long deletion list;
// - brkline: Brkline P --brkpicks times, each a command of its own that
//            adds one point break line between two neighbouring survey
//            points and rebuilds the model.
// Then U and REDO as many times as there were picks. Before the first pick,
// after it and after the last, REDRAW twice: the first clears the triangles
// drawn on the screen, and the second finds what the host holds then. The
// host's --timings table gives each command's wall time and the most memory
// the host held while it ran.
// Each run of a session is two sessions:
// - one as a user runs it, for the times:
//     pick_ms          the median time of a pick (a DelTri or Brkline command)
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
// The summary gives each build's and session's medians over the runs
// (lowest-highest), the ratios of this build to the reference, and each
// session's held memory per pick beside the plain session's.
//
// Peers in the same run, interleaved (Google Benchmark's random interleaving
// of the repetitions): with --reference=BIN, the same sessions run by another
// build's programs (the build from before a change). The sessions run one at
// a time: a million-point session holds a few GB.
//
// Options (before Google Benchmark's own):
//   --points=N       the model's points (default 1000000)
//   --picks=K        the DelTri commands of a session (default 12, at least 2)
//   --brkpicks=K     the Brkline commands (default 4, at least 2)
//   --sessions=LIST  the sessions to run, of plain,deltrib,brkline (default all)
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
    int brkpicks = 4;
    std::vector<std::string> sessions = {"plain", "deltrib", "brkline"};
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

// Rolling ground over a square of n points, one per 9 square metres, and
// the three sessions' scripts (see the top of the file).
std::string makeSession(const fs::path& dir, int n, int picks, int brkpicks)
{
    fs::create_directories(dir);
    const double side = std::sqrt(9.0 * n);
    const double x0 = 200000.0, y0 = 450000.0;
    std::mt19937_64 random(std::uint64_t(n) * 7919u + 3u);
    std::uniform_real_distribution<double> at(0.0, side);
    // The points as the file writes them, for the picks of survey points.
    std::vector<std::pair<double, double>> written;
    written.reserve(static_cast<std::size_t>(n));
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
            written.emplace_back(std::round((x0 + x) * 1000.0) / 1000.0,
                                 std::round((y0 + y) * 1000.0) / 1000.0);
        }
        if (!nez)
            return "cannot write " + (dir / "site.nez").string();
    }
    auto point = [](double x, double y) {
        std::ostringstream p;
        p.setf(std::ios::fixed);
        p.precision(3);
        p << x << "," << y;
        return p.str();
    };
    // DelTri on lines of 6 m spread over [lo, hi] of the site in both
    // directions, then U and REDO as many times.
    auto delTri = [&](std::ostringstream& script, double lo, double hi) {
        for (int k = 0; k < picks; ++k) {
            const double x = x0 + side * (lo + (hi - lo) * (k + 1) / (picks + 1));
            const double y = y0 + side * (lo + (hi - lo) * ((k * 7) % picks) / picks);
            script << "DelTri\n" << point(x, y) << "\n" << point(x + 5.0, y + 3.0) << "\n\n";
            if (k == 0)
                script << "REDRAW\nREDRAW\n";
        }
    };
    auto undoRedo = [](std::ostringstream& script, int count) {
        script << "REDRAW\nREDRAW\n";
        for (int k = 0; k < count; ++k)
            script << "U\n";
        for (int k = 0; k < count; ++k)
            script << "REDO\n";
    };
    const std::string start = "OpenSurvPointFile\nsite.nez\nTriangulate\nREDRAW\nREDRAW\n";
    {
        std::ostringstream script;
        script << "; DelTri " << picks << " times on " << n << " points, then U and REDO\n"
               << start;
        delTri(script, 0.0, 1.0);
        undoRedo(script, picks);
        std::ofstream(dir / "plain.scr", std::ios::binary) << script.str();
    }
    {
        // Three quarters of the triangles deleted outside a square in the
        // middle; the picks inside it.
        std::ostringstream script;
        script << "; DelTriB O, then DelTri " << picks << " times on " << n
               << " points, then U and REDO\n"
               << "OpenSurvPointFile\nsite.nez\nTriangulate\nPLINE\n"
               << point(x0 + 0.25 * side, y0 + 0.25 * side) << "\n"
               << point(x0 + 0.75 * side, y0 + 0.25 * side) << "\n"
               << point(x0 + 0.75 * side, y0 + 0.75 * side) << "\n"
               << point(x0 + 0.25 * side, y0 + 0.75 * side) << "\nC\nDelTriB\n"
               << point(x0 + 0.25 * side, y0 + 0.5 * side) << "\nO\nREDRAW\nREDRAW\n";
        delTri(script, 0.3, 0.7);
        undoRedo(script, picks);
        std::ofstream(dir / "deltrib.scr", std::ios::binary) << script.str();
    }
    {
        // A point break line between the survey point nearest a place and
        // the point nearest that one, somewhere else on the site each time.
        auto nearest = [&](double x, double y, std::size_t other) {
            std::size_t best = 0;
            double bestD = 1e300;
            for (std::size_t i = 0; i < written.size(); ++i) {
                const double d = std::hypot(written[i].first - x, written[i].second - y);
                if (i != other && d < bestD) {
                    bestD = d;
                    best = i;
                }
            }
            return best;
        };
        std::ostringstream script;
        script << "; Brkline P " << brkpicks << " times on " << n << " points, then U and REDO\n"
               << start;
        for (int k = 0; k < brkpicks; ++k) {
            const double x = x0 + side * (k + 1) / (brkpicks + 1);
            const double y = y0 + side * (0.2 + 0.6 * ((k * 7) % brkpicks) / brkpicks);
            const std::size_t a = nearest(x, y, written.size());
            const std::size_t b = nearest(written[a].first, written[a].second, a);
            script << "Brkline\nP\n"
                   << point(written[a].first, written[a].second) << "\n"
                   << point(written[b].first, written[b].second) << "\n\n";
            if (k == 0)
                script << "REDRAW\nREDRAW\n";
        }
        undoRedo(script, brkpicks);
        std::ofstream(dir / "brkline.scr", std::ios::binary) << script.str();
    }
    return {};
}

// What the summary needs of every run.
struct Sample {
    double pickMs = 0, undoMs = 0, redoMs = 0;
    double beforeMB = 0, afterFirstMB = 0, afterMB = 0, heldMBPerPick = 0;
};

// The runs by build, then by session.
std::map<std::string, std::map<std::string, std::vector<Sample>>>& samples()
{
    static std::map<std::string, std::map<std::string, std::vector<Sample>>> s;
    return s;
}

double median(std::vector<double> v)
{
    return benchrounds::median(std::move(v));
}

// The command a session picks with, and how many times.
const char* pickCommand(const std::string& session)
{
    return session == "brkline" ? "Brkline" : "DelTri";
}

int picksOf(const std::string& session)
{
    return session == "brkline" ? options().brkpicks : options().picks;
}

// One session of bin's programs; the steps' times and memory by command,
// and the memory at each REDRAW. An empty error when the session ran as
// it should.
struct Session {
    std::string error;
    std::map<std::string, std::vector<double>> ms, mb;
};

Session runSession(const std::string& build, const std::string& bin, const std::string& session,
                   const std::string& tag, const std::vector<std::string>& env)
{
    Workspace& w = workspace();
    const fs::path drawing = w.root / ("site-" + tag + ".dxf");
    std::error_code ec;
    fs::remove(drawing, ec);
    const benchsurvey::TimedSession run = benchsurvey::runTimedSession(
        bin, w.root, w.root / (session + ".scr"), drawing, w.root / ("home-" + tag),
        "[AcadLocation]\nPath=" + w.root.string() + "/\n", w.root / ("transcript-" + tag + ".txt"),
        env);
    Session s;
    s.error = run.error;
    const std::string imported = std::to_string(options().points) + " 측점이 입력되었습니다.";
    const std::string where = " (" + build + ", " + session + ")";
    if (s.error.empty() && run.transcript.find(imported) == std::string::npos)
        s.error = "the points were not all imported" + where;
    if (s.error.empty() && run.transcript.find("삼각형 0 개를 삭제했습니다.") != std::string::npos)
        s.error = "a pick deleted no triangle" + where;
    if (s.error.empty() && session == "brkline" &&
        run.transcript.find("브레이크라인이 변경되어서 삼각망을 재구성 하였습니다.") ==
            std::string::npos)
        s.error = "no break line was added" + where;
    for (const benchsurvey::TimedStep& step : run.steps) {
        s.ms[step.name].push_back(step.seconds * 1e3);
        s.mb[step.name].push_back(step.megabytes);
    }
    if (s.error.empty() &&
        (s.ms[pickCommand(session)].size() != static_cast<std::size_t>(picksOf(session)) ||
         s.mb["REDRAW"].size() != 6))
        s.error = "the table lists other commands than the script's" + where;
    return s;
}

void BM_EditSession(benchmark::State& state, const std::string& build, const std::string& bin,
                    const std::string& session)
{
    Workspace& w = workspace();
    if (!w.error.empty()) {
        state.SkipWithError(w.error.c_str());
        return;
    }
    for (auto _ : state) {
        Session timed = runSession(build, bin, session, build + "-" + session, {});
        Session memory =
            runSession(build, bin, session, build + "-" + session + "-memory",
                       {"MALLOC_MMAP_THRESHOLD_=131072", "MALLOC_TRIM_THRESHOLD_=131072"});
        const std::string error = !timed.error.empty() ? timed.error : memory.error;
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        Sample s;
        s.pickMs = median(timed.ms[pickCommand(session)]);
        s.undoMs = median(timed.ms["U"]);
        s.redoMs = median(timed.ms["REDO"]);
        s.beforeMB = memory.mb["REDRAW"][1];
        s.afterFirstMB = memory.mb["REDRAW"][3];
        s.afterMB = memory.mb["REDRAW"][5];
        s.heldMBPerPick = (s.afterMB - s.afterFirstMB) / (picksOf(session) - 1);
        state.SetIterationTime(s.pickMs / 1e3);
        state.counters["pick_ms"] = s.pickMs;
        state.counters["U_ms"] = s.undoMs;
        state.counters["REDO_ms"] = s.redoMs;
        state.counters["before_picks_MB"] = s.beforeMB;
        state.counters["after_first_MB"] = s.afterFirstMB;
        state.counters["after_picks_MB"] = s.afterMB;
        state.counters["held_MB_per_pick"] = s.heldMBPerPick;
        samples()[build][session].push_back(s);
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
    std::printf("\nEdits on %d points through cadhost (DelTri %d times, Brkline P %d times): "
                "median (lowest-highest) of the runs\n",
                o.points, o.picks, o.brkpicks);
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
    for (const auto& [build, sessions] : samples())
        for (const auto& [session, runs] : sessions) {
            std::printf("\n%s build, %s session, %zu runs\n", build.c_str(), session.c_str(),
                        runs.size());
            for (const auto& [name, field] : fields) {
                const Spread s = spreadOf(runs, field);
                std::printf("  %-18s %10.2f (%.2f-%.2f)\n", name, s.median, s.low, s.high);
            }
        }
    for (const auto& [build, sessions] : samples()) {
        if (!sessions.count("plain"))
            continue;
        const double plain = spreadOf(sessions.at("plain"), &Sample::heldMBPerPick).median;
        std::printf("\n%s build: held MB per pick beside a plain DelTri pick (%.2f)\n",
                    build.c_str(), plain);
        for (const auto& [session, runs] : sessions)
            if (session != "plain")
                std::printf("  %-10s %10.2f\n", session.c_str(),
                            spreadOf(runs, &Sample::heldMBPerPick).median);
    }
    if (samples().count("this") && samples().count("reference")) {
        std::printf("\nthis build / reference (medians)\n");
        for (const auto& [session, runs] : samples()["this"]) {
            if (!samples()["reference"].count(session))
                continue;
            std::printf("  %s session\n", session.c_str());
            for (const auto& [name, field] : fields) {
                const double a = spreadOf(runs, field).median;
                const double b = spreadOf(samples()["reference"][session], field).median;
                if (b != 0.0)
                    std::printf("    %-18s %10.3f\n", name, a / b);
            }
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
        } else if (const char* v5 = value("--brkpicks=")) {
            o.brkpicks = std::atoi(v5);
        } else if (const char* v6 = value("--sessions=")) {
            o.sessions.clear();
            std::stringstream list(v6);
            for (std::string name; std::getline(list, name, ',');)
                o.sessions.push_back(name);
        } else if (const char* v3 = value("--reference=")) {
            o.reference = v3;
        } else if (const char* v4 = value("--keep=")) {
            o.keep = v4;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    if (o.points < 100 || o.picks < 2 || o.brkpicks < 2) {
        std::fprintf(stderr, "--points is at least 100, --picks and --brkpicks at least 2\n");
        return false;
    }
    for (const std::string& name : o.sessions)
        if (name != "plain" && name != "deltrib" && name != "brkline") {
            std::fprintf(stderr, "--sessions takes plain, deltrib and brkline\n");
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
    w.error = makeSession(w.root, o.points, o.picks, o.brkpicks);
    if (!w.error.empty())
        std::fprintf(stderr, "%s\n", w.error.c_str());

    benchsurvey::initializeInterleaved(argc, argv);

    std::vector<std::pair<std::string, std::string>> builds = {
        {"this", benchsurvey::programFolder()}};
    if (!o.reference.empty())
        builds.emplace_back("reference", o.reference);
    for (const auto& [build, bin] : builds)
        for (const std::string& session : o.sessions)
            benchmark::RegisterBenchmark(
                ("Edits/" + session + "/points:" + std::to_string(o.points) + "/build:" + build)
                    .c_str(),
                [build = build, bin = bin, session](benchmark::State& st) {
                    BM_EditSession(st, build, bin, session);
                })
                ->UseManualTime()
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
    benchsurvey::runWithSummary(printSummary);
    return 0;
}
