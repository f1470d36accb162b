// SaveMemoryBench.cpp - what saves cost in memory, as a user saves: the host
// program with both plug-ins on a survey of a hundred thousand points
// sampled from the shared laser survey, imported and triangulated.
//
// Peak: the most memory the host held in a session that saves once, one that
// saves twelve times in a row, and one that saves twelve times with a
// command before each save (a system variable set, as small a step of undo
// as there is). A save keeps nothing once it is written, so the sessions
// of twelve saves should peak within a few percent of the one of one save.
//
// Ceilings: under memory ceilings around the drawing's own size (from the
// session of one save's peak up), the drawing is saved, HatchTri with 3D
// band faces runs out of memory and is taken back, and the drawing is saved
// again; then a point is drawn, HatchTri runs out again, U takes back the
// point, and the drawing is saved again. The table lists for each ceiling
// whether each save worked: the saves after the command should work
// wherever the one before it did.
//
// Peers in the same run, interleaved (Google Benchmark's random
// interleaving of the repetitions for the peaks, alternating builds for the
// ceilings): with --reference=BIN, another build's programs (a build from
// before a change).
//
// Options (before Google Benchmark's own):
//   --sizes=100000       the number of points (one size)
//   --reference=DIR      the bin folder of a reference build, run as a peer
//   --keep=DIR           make the files in DIR and keep them
//   --ceilings=A:B:S     the ceilings from A to B MB in steps of S MB
//                        (default: from the one-save session's peak to three
//                        times it, in steps of a twentieth of it); "none"
//                        for no table
// A summary follows Google Benchmark's table: per build and session the
// median and the spread of the peak, the sessions of twelve saves against
// the one of one save, then the table of ceilings with the machine's load.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "BenchRounds.h"
#include "CadhostSession.h"
#include "SurveyHost.h"

namespace {

namespace fs = std::filesystem;

struct Ceilings {
    bool none = false;
    double from = 0.0, to = 0.0, step = 0.0; // MB; 0: from the peak
};

benchsurvey::SizedSessionOptions& options()
{
    static benchsurvey::SizedSessionOptions o{{100000}, {}, {}};
    return o;
}

Ceilings& ceilings()
{
    static Ceilings c;
    return c;
}

benchsurvey::WorkFolder& workspace()
{
    static benchsurvey::WorkFolder w;
    return w;
}

fs::path surveyFile()
{
    return workspace().root / "survey.nez";
}

// Where a legend of the bands goes when HatchTri runs whole: west of the
// survey.
std::string& legendPoint()
{
    static std::string at;
    return at;
}

// n points at random over the laser survey's extent, at the heights of its
// surface (a point outside the survey's hull has none and is drawn again).
std::string makeSurvey(int n)
{
    benchsurvey::SurveyHost survey(workspace().root / "survey-home");
    if (!survey.model)
        return survey.error;
    legendPoint() = std::to_string(survey.xmin - 200.0) + "," + std::to_string(survey.ymin);
    std::mt19937_64 random(std::uint64_t(n) * 104729u + 7u);
    std::uniform_real_distribution<double> x(survey.xmin, survey.xmax), y(survey.ymin, survey.ymax);
    std::ofstream out(surveyFile(), std::ios::binary);
    char line[128];
    for (int i = 1; i <= n;) {
        const double e = x(random), north = y(random);
        const double z = survey.model->getElevTE(e, north, 0);
        if (z == kNoValue)
            continue;
        const int len =
            std::snprintf(line, sizeof line, "%d %.3f %.3f %.3f GND\r\n", i, north, e, z);
        out.write(line, len);
        ++i;
    }
    return out ? std::string() : "cannot write " + surveyFile().string();
}

// The sessions whose peaks are compared: the survey imported, triangulated
// and saved, then saved again or not.
struct Session {
    const char* name;
    int saves;
    bool commandBetween;
};
const Session kSessions[] = {
    {"one save", 1, false},
    {"twelve saves", 12, false},
    {"twelve saves, a command before each", 12, true},
};

std::string scriptOf(const Session& s)
{
    std::string text = "OpenSurvPointFile\n" + surveyFile().string() + "\nTriangulate\nQSAVE\n";
    for (int i = 1; i < s.saves; ++i)
        text += (s.commandBetween ? std::string("PDMODE\n") + (i % 2 ? "3" : "0") + "\n" : "") +
                "QSAVE\n";
    return text;
}

// Peaks in MB by build and session.
std::map<std::pair<std::string, std::string>, std::vector<double>>& peaks()
{
    static std::map<std::pair<std::string, std::string>, std::vector<double>> p;
    return p;
}

void BM_Saves(benchmark::State& state, const std::string& build, const std::string& bin,
              const Session& session)
{
    const fs::path dir = workspace().root / (build + "-" + std::to_string(&session - kSessions));
    fs::create_directories(dir);
    const fs::path script = dir / "saves.scr";
    std::ofstream(script, std::ios::binary) << scriptOf(session);
    for (auto _ : state) {
        fs::remove(dir / "survey.dxf");
        const benchsurvey::TimedSession run = benchsurvey::runTimedSession(
            bin, dir, script, dir / "survey.dxf", dir / "home", "", dir / "transcript.txt");
        const std::size_t saved = [&] {
            std::size_t n = 0;
            for (std::size_t at = 0;
                 (at = run.transcript.find("\nDrawing saved to", at)) != std::string::npos; ++at)
                ++n;
            return n;
        }();
        std::string error = run.error;
        if (error.empty() && saved != std::size_t(session.saves))
            error = std::to_string(saved) + " of the session's saves worked (" + build + ")";
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(1.0);
        state.counters["peak MB"] = run.peakMB;
        peaks()[{build, session.name}].push_back(run.peakMB);
    }
}

// One ceiling's session, as a user meets the ceiling: the drawing saved,
// HatchTri with band faces, saved again; a point drawn, HatchTri again, U
// (which takes back the point: a stopped command is no step), saved again.
// The line after HatchTri's answers places the legend of bands made whole;
// after bands that ran out of memory it is a line the command prompt
// refuses.
struct CeilingRow {
    bool before = false, bands = false, undone = false; // the three saves
    bool stopped[2] = {false, false};                   // each HatchTri
    std::string error;
    // A save that did not work where the one before the command did.
    bool lost() const { return before && ((stopped[0] && !bands) || (stopped[1] && !undone)); }
};

CeilingRow underCeiling(const std::string& build, const std::string& bin, double megabytes)
{
    const fs::path dir = workspace().root / ("ceiling-" + build);
    fs::create_directories(dir);
    const fs::path saved[3] = {dir / "before.dxf", dir / "bands.dxf", dir / "undone.dxf"};
    for (const fs::path& f : saved)
        fs::remove(f);
    const std::string bands = "HatchTri\n#259=1\n[확인]\n\n" + legendPoint() + "\n";
    const fs::path script = dir / "c.scr";
    std::ofstream(script, std::ios::binary) << "OpenSurvPointFile\n"
                                            << surveyFile().string() << "\nTriangulate\nSAVEAS\n"
                                            << saved[0].string() << "\n"
                                            << bands << "SAVEAS\n"
                                            << saved[1].string() << "\nPOINT\n"
                                            << legendPoint() << ",10\n"
                                            << bands << "U\nSAVEAS\n"
                                            << saved[2].string() << "\n";
    const std::string limit = "TUVEL_MEMORY_LIMIT=" + std::to_string(int(megabytes)) + "M";
    const benchsurvey::TimedSession run = benchsurvey::runTimedSession(
        bin, dir, script, dir / "drawing.dxf", dir / "home", "", dir / "transcript.txt", {limit});
    CeilingRow row;
    const std::string& t = run.transcript;
    if (run.status < 0 || t.empty())
        row.error = build + " ended by a signal under " + limit;
    auto savedTo = [&](const fs::path& f) {
        return t.find("Drawing saved to \"" + f.string()) != std::string::npos;
    };
    row.before = savedTo(saved[0]);
    row.bands = savedTo(saved[1]);
    row.undone = savedTo(saved[2]);
    const std::string command = "Command: HatchTri", stop = "메모리가 부족하여 중지합니다.";
    const std::size_t first = t.find(command);
    const std::size_t second = first == std::string::npos ? first : t.find(command, first + 1);
    const std::size_t stops = first == std::string::npos ? first : t.find(stop, first);
    row.stopped[0] = stops != std::string::npos && stops < second;
    row.stopped[1] = second != std::string::npos && t.find(stop, second) != std::string::npos;
    return row;
}

void printCeilings(double peak)
{
    Ceilings c = ceilings();
    if (c.none || (c.step <= 0 && peak <= 0))
        return;
    if (c.step <= 0) {
        c.from = peak;
        c.to = 3 * peak;
        c.step = std::max(1.0, peak / 20);
    }
    const auto builds = benchsurvey::buildsToRun(options().reference);
    std::printf("\nUnder each ceiling: saved, HatchTri with band faces, saved; a point, HatchTri, "
                "U, saved (y: saved, n: not; s: HatchTri stopped by memory, w: it ran whole; <-: "
                "a save after HatchTri that did not work where the one before it did)\n");
    std::printf("load average before: %s\n", benchrounds::loadAverage().c_str());
    std::printf("  %10s", "ceiling");
    for (const auto& build : builds)
        std::printf("  %-16s", build.first.c_str());
    std::printf("\n");
    std::map<std::string, int> lost;
    int row = 0;
    for (double mb = c.from; mb <= c.to + 1e-9; mb += c.step, ++row) {
        std::map<std::string, CeilingRow> rows;
        // The builds take turns at going first.
        for (std::size_t b = 0; b < builds.size(); ++b) {
            const auto& [build, bin] = builds[(std::size_t(row) + b) % builds.size()];
            rows[build] = underCeiling(build, bin, mb);
        }
        std::printf("  %7d MB", int(mb));
        for (const auto& [build, bin] : builds) {
            const CeilingRow& r = rows[build];
            lost[build] += r.lost();
            auto yes = [](bool b) { return b ? 'y' : 'n'; };
            std::printf("  %c %c%c %c%c %-8s", yes(r.before), r.stopped[0] ? 's' : 'w',
                        yes(r.bands), r.stopped[1] ? 's' : 'w', yes(r.undone),
                        !r.error.empty() ? "(signal)"
                        : r.lost()       ? "<-"
                                         : "");
        }
        std::printf("\n");
    }
    std::printf("load average after: %s\n", benchrounds::loadAverage().c_str());
    for (const auto& [build, bin] : builds)
        std::printf("  %s build: %d ceilings where a save after HatchTri did not work and the "
                    "one before it did (goal: none)\n",
                    build.c_str(), lost[build]);
}

void printSummary(const std::string& loadBefore)
{
    std::printf("\nThe most memory the host held, %d points imported and triangulated: median "
                "(lowest-highest)\n",
                options().sizes.front());
    std::printf("load average (1, 5, 15 min): %s before, %s after\n", loadBefore.c_str(),
                benchrounds::loadAverage().c_str());
    double onePeak = 0.0;
    for (const auto& [build, bin] : benchsurvey::buildsToRun(options().reference)) {
        const auto& one = peaks()[{build, kSessions[0].name}];
        const double once = one.empty() ? 0.0 : benchrounds::median(one);
        if (build == "this")
            onePeak = once;
        for (const Session& s : kSessions) {
            const auto& v = peaks()[{build, s.name}];
            if (v.empty())
                continue;
            const double m = benchrounds::median(v);
            std::printf("  %-9s %-38s %8.1f MB (%.1f-%.1f)", build.c_str(), s.name, m,
                        *std::min_element(v.begin(), v.end()),
                        *std::max_element(v.begin(), v.end()));
            if (&s != kSessions && once > 0)
                std::printf("  %.3f of one save's (goal: within a few percent)", m / once);
            std::printf("\n");
        }
    }
    printCeilings(onePeak);
}

// Takes --ceilings out of argv; false, said, when it is no range.
bool takeCeilings(int& argc, char** argv)
{
    int kept = 1;
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--ceilings=", 0) != 0) {
            argv[kept++] = argv[i];
            continue;
        }
        const std::string range = a.substr(11);
        Ceilings& c = ceilings();
        c.none = range == "none";
        if (!c.none && (std::sscanf(range.c_str(), "%lf:%lf:%lf", &c.from, &c.to, &c.step) != 3 ||
                        c.step <= 0 || c.to < c.from)) {
            std::fprintf(stderr, "--ceilings takes FROM:TO:STEP in MB, or none\n");
            ok = false;
        }
    }
    argc = kept;
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (!benchsurvey::takeSizedSessionOptions(argc, argv, options()) || !takeCeilings(argc, argv))
        return 2;
    benchsurvey::WorkFolder& w = workspace();
    w.place(options().keep, "bench-saves-");
    fs::create_directories(w.root);
    if (const std::string error = makeSurvey(options().sizes.front()); !error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }

    benchsurvey::initializeInterleaved(argc, argv);
    for (const Session& session : kSessions)
        for (const auto& [build, bin] : benchsurvey::buildsToRun(options().reference))
            benchmark::RegisterBenchmark(
                ("Saves/" + std::string(session.name) + "/build:" + build).c_str(),
                [build = build, bin = bin, &session](benchmark::State& st) {
                    BM_Saves(st, build, bin, session);
                })
                ->UseManualTime()
                ->Iterations(1)
                ->Unit(benchmark::kSecond);
    benchsurvey::runWithSummary(printSummary);
    return 0;
}
