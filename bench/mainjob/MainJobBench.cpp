// MainJobBench.cpp - the main job as a user runs it: the host program with
// the two plug-ins on a script, at ten thousand, a hundred thousand and a
// million surveyed points, timed command by command.
//
// The job is the one of sample/main-job.scr, scaled: import of a NEZ file,
// Triangulate, TriToFace, Contour every metre, a boundary drawn and SlpRun
// with 10 m cells over it with its report and workbook, QSAVE; then the host
// is started again on the saved drawing. The host's --timings table gives
// each command's wall time and the most memory the host held while it ran.
//
// The terrain is made at run time from the shared laser survey of a real
// site: its points are triangulated, and that surface is sampled at random
// points with a little noise. The density of points stays that of a million
// over 3.2 by 3.5 km at every size, so the site grows with the number of
// points; the analysed boundary covers one square kilometre at a million
// points and the same share of the site at every size. Two terrains:
//   stretched  the survey stretched over the whole site, and its relief with
//              it (200 m at a million). The survey's own detail is resolved
//              better the more points sample it, so the contours grow faster
//              than the points: at a million about 14 times the contour
//              vertices of a hundred thousand.
//   tiled      the survey stretched as at a hundred thousand points and laid
//              out in mirrored copies over the site, so that every size
//              samples the same surface as densely and every command,
//              Contour included, has work in proportion to the points.
// On the tiled terrain the cost per point of a command that scales should
// stay flat from one size to the next.
//
// Peers in the same run, interleaved (Google Benchmark's random
// interleaving of the repetitions): the bare parse of the same NEZ file
// (std::from_chars, in this process, just before each job: the import
// should cost at most ten times as much), and, with --reference=BIN, the
// same job run by another build's programs (a build from before a change).
// A million-point job holds several GB: the jobs run one at a time.
//
// Options (before Google Benchmark's own):
//   --sizes=10000,100000,1000000  the sizes to run (default: all three)
//   --reference=DIR     the bin folder of a reference build, run as a peer
//   --reference-full-max=N  above N points the reference runs the job only
//                       through Contour (default 100000: the reference may
//                       not finish SlpRun at a million points in hours)
//   --keep=DIR          make the data and scripts in DIR and keep them
//   --make-only         with --keep: make them and stop (for a profiler)
//   --terrain=stretched|tiled  the terrain (default stretched)
//   --through-contour   every build runs the job only through Contour
// A summary follows Google Benchmark's table: per command and size the
// median and the spread (lowest to highest) of the wall time and the peak
// memory, the cost per point and its growth from one size to the next, with
// the machine's load before and after.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "BareParse.h"
#include "CDtm.h"
#include "CadhostSession.h"
#include "LaserSurvey.h"
#include "SurveyHost.h"

namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// Options.

struct Options {
    std::vector<int> sizes{10000, 100000, 1000000};
    std::string reference; // bin folder of the reference build, or empty
    int referenceFullMax = 100000;
    std::string keep;
    bool makeOnly = false;
    bool tiled = false;
    bool throughContour = false;
};

Options& options()
{
    static Options o;
    return o;
}

std::string loadAverage()
{
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) != 3)
        return "unknown";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", load[0], load[1], load[2]);
    return text;
}

// ---------------------------------------------------------------------------
// The terrain: the laser survey's surface, sampled.

// Scale of the site for n points: the survey covers 0.795 by 0.878 km; a
// million points spread over 4 times its sides.
double siteScale(int n)
{
    return 3.98 * std::sqrt(double(n) / 1e6);
}

struct Survey : benchsurvey::SurveyHost {
    double x0 = 638252.0, y0 = 219977.0, z0 = 102.0; // lower corner the site is stretched from

    explicit Survey(const fs::path& home) : SurveyHost(home) {}
};

// One size's files: the point file, the job's script, the script that only
// opens the saved drawing, and where the boundary and report go.
struct JobFiles {
    int points = 0;
    fs::path dir;
    std::uintmax_t nezBytes = 0;
};

// The sample's boundary (sample/main-job.scr), a pentagon, as offsets from
// its first corner; scaled to the area wanted.
const double kBoundary[5][2] = {{0, 0}, {320, 10}, {330, 220}, {160, 250}, {-10, 210}};

double boundaryArea()
{
    double a = 0.0;
    for (int i = 0; i < 5; ++i) {
        const double* p = kBoundary[i];
        const double* q = kBoundary[(i + 1) % 5];
        a += p[0] * q[1] - q[0] * p[1];
    }
    return std::fabs(a) / 2.0;
}

std::string makeJob(Survey& survey, int n, const fs::path& dir, JobFiles& files)
{
    fs::create_directories(dir / "out" / "TVLX");
    files.points = n;
    files.dir = dir;
    const double s = siteScale(n);
    std::mt19937_64 random(std::uint64_t(n) * 7919u + 1u);
    std::uniform_real_distribution<double> ux(survey.xmin, survey.xmax),
        uy(survey.ymin, survey.ymax);
    std::normal_distribution<double> noise(0.0, 0.05);
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    {
        std::ofstream nez(dir / "site.nez", std::ios::binary);
        nez << "; the laser survey's surface sampled at " << n
            << " points: number, northing, easting, elevation, code\r\n";
        char line[128];
        // Tiled: the survey's scale at a hundred thousand points, its copies
        // mirrored so that the surface runs on across every seam.
        const double tile = siteScale(100000);
        const double w = survey.xmax - survey.xmin, h = survey.ymax - survey.ymin;
        std::uniform_real_distribution<double> sx(0.0, s * w), sy(0.0, s * h);
        auto mirrored = [](double t, double period) {
            const double m = std::fmod(t, 2 * period);
            return m > period ? 2 * period - m : m;
        };
        for (int i = 1; i <= n;) {
            double x, y, p[3];
            if (options().tiled) {
                const double ex = sx(random), ey = sy(random);
                x = survey.xmin + mirrored(ex / tile, w);
                y = survey.ymin + mirrored(ey / tile, h);
                p[0] = survey.x0 + ex;
                p[1] = survey.y0 + ey;
            } else {
                x = ux(random);
                y = uy(random);
                p[0] = survey.x0 + (x - survey.x0) * s;
                p[1] = survey.y0 + (y - survey.y0) * s;
            }
            const double z = survey.model->getElevTE(x, y, 0);
            if (z == kNoValue)
                continue; // outside the survey's hull
            p[2] = survey.z0 + (z - survey.z0) * (options().tiled ? tile : s) + noise(random);
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], p[k]);
                hi[k] = std::max(hi[k], p[k]);
            }
            const int len =
                std::snprintf(line, sizeof line, "%d %.3f %.3f %.3f GND\r\n", i, p[1], p[0], p[2]);
            nez.write(line, len);
            ++i;
        }
        if (!nez)
            return "cannot write " + (dir / "site.nez").string();
    }
    files.nezBytes = fs::file_size(dir / "site.nez");

    // The boundary: one square kilometre at a million points, centred on the
    // site; picked on the middle of its first side.
    const double k = std::sqrt(1e6 * (double(n) / 1e6) / boundaryArea());
    const double cx = (lo[0] + hi[0]) / 2 - 160 * k, cy = (lo[1] + hi[1]) / 2 - 125 * k;
    std::ostringstream job;
    job.setf(std::ios::fixed);
    job.precision(3);
    job << "; the main job of sample/main-job.scr on " << n << " points\n"
        << "OpenSurvPointFile\nsite.nez\nTriangulate\nTriToFace\nContour\n#주곡선 간격=1\n[확인]\n"
        << "PLINE\n";
    for (const auto& v : kBoundary)
        job << cx + v[0] * k << "," << cy + v[1] * k << "\n";
    job << "C\nSlpRun\n"
        << cx + (kBoundary[0][0] + kBoundary[1][0]) / 2 * k << ","
        << cy + (kBoundary[0][1] + kBoundary[1][1]) / 2 * k << "\n\n\n#255=1\n[확인]\n"
        << hi[0] + 50.0 << "," << lo[1] << "\nY\n"
        << (dir / "out" / "slope.xlsx").string() << "\nQSAVE\n";
    std::ofstream(dir / "main-job.scr", std::ios::binary) << job.str();
    // The reference's job when it cannot finish SlpRun: the steps up to
    // Contour.
    std::string full = job.str();
    std::ofstream(dir / "through-contour.scr", std::ios::binary)
        << full.substr(0, full.find("PLINE\n"));
    std::ofstream(dir / "open.scr", std::ios::binary)
        << "; the saved drawing opened, nothing more\n";
    return {};
}

// ---------------------------------------------------------------------------
// Running the host.

using Step = benchsurvey::TimedStep;
using HostRun = benchsurvey::TimedSession;

// Runs bin's cadhost with both plug-ins in dir on the script, the drawing
// out/site.dxf, with --timings, and reads its table.
HostRun runHost(const std::string& bin, const fs::path& dir, const std::string& script,
                const std::string& tag)
{
    std::ostringstream ini;
    ini << "[AcadLocation]\nPath=" << (dir / "out").string() << "/\n"
        << "[SlpRptFrame]\nPath=" << bin << "/TVLX/SlopeRptFrame.dwg\n"
        << "[SlpCalcFrame]\nPath=" << bin << "/TVLX/SlopeCalcFrame.dwg\n"
        << "[SlpDrawFrame]\nPath=" << bin << "/TVLX/SlopeDrawFrame.dwg\n"
        << "[SlopeInfo]\nSiteAdress=Laser survey\nSubmit=Bench\nWorker=Bench\nCompany=Bench\n";
    HostRun r = benchsurvey::runTimedSession(bin, dir, dir / script, dir / "out" / "site.dxf",
                                             dir / ("home-" + tag), ini.str(),
                                             dir / ("transcript-" + tag + ".txt"));
    if (!r.error.empty())
        r.error += " (" + tag + ")";
    return r;
}

// The reference peer: the file read and every line split into its number,
// three numbers by std::from_chars and the code, nothing else (as in
// bench_site).
double bareParseSeconds(const fs::path& nez)
{
    const auto t0 = std::chrono::steady_clock::now();
    benchsurvey::bareParseNez(nez);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// ---------------------------------------------------------------------------
// The benchmarks.

// What the summary needs of every run.
struct Sample {
    std::map<std::string, double> seconds, megabytes;
    double parse = 0.0;
    double peakMB = 0.0, peakThroughContourMB = 0.0;
    bool full = true;
};
// (build, points) -> runs
std::map<std::pair<std::string, int>, std::vector<Sample>>& samples()
{
    static std::map<std::pair<std::string, int>, std::vector<Sample>> s;
    return s;
}

const char* const kSteps[] = {
    "OpenSurvPointFile", "Triangulate", "TriToFace", "Contour", "SlpRun", "QSAVE", "open"};

struct Workspace : benchsurvey::WorkFolder {
    std::map<int, JobFiles> jobs;
    std::string error;
};

Workspace& workspace()
{
    static Workspace w;
    return w;
}

void BM_MainJob(benchmark::State& state, std::string build, std::string bin, int n)
{
    Workspace& w = workspace();
    if (!w.error.empty()) {
        state.SkipWithError(w.error.c_str());
        return;
    }
    const JobFiles& job = w.jobs.at(n);
    const bool full =
        !options().throughContour && (build == "this" || n <= options().referenceFullMax);
    for (auto _ : state) {
        std::error_code ec;
        fs::remove(job.dir / "out" / "site.dxf", ec);
        fs::remove(job.dir / "out" / "slope.xlsx", ec);
        fs::remove(job.dir / "out" / "TVLX" / "slope.dxf", ec);
        Sample s;
        s.full = full;
        s.parse = bareParseSeconds(job.dir / "site.nez");
        HostRun run = runHost(bin, job.dir, full ? "main-job.scr" : "through-contour.scr", build);
        if (run.error.empty() &&
            run.transcript.find(std::to_string(n) + " 측점이 입력되었습니다.") == std::string::npos)
            run.error = "the points were not all imported (" + build + ")";
        if (run.error.empty() && full && !fs::exists(job.dir / "out" / "site.dxf"))
            run.error = "the drawing was not saved (" + build + ")";
        HostRun open;
        if (run.error.empty() && full) {
            open = runHost(bin, job.dir, "open.scr", build + "-open");
            if (!open.error.empty())
                run.error = open.error;
            // The host goes on with a new drawing when it cannot open the
            // one it was given: that is a failed run, not a fast one.
            else if (open.transcript.find("Cannot open drawing") != std::string::npos)
                run.error = "the saved drawing could not be opened again (" + build + ")";
        }
        if (!run.error.empty()) {
            state.SkipWithError(run.error.c_str());
            return;
        }
        double total = 0.0;
        bool beforeSlope = true;
        for (const Step& step : run.steps) {
            if (step.name == "open")
                continue; // the new drawing of the job
            s.seconds[step.name] += step.seconds;
            s.megabytes[step.name] = std::max(s.megabytes[step.name], step.megabytes);
            total += step.seconds;
            if (step.name == "PLINE")
                beforeSlope = false;
            if (beforeSlope)
                s.peakThroughContourMB = std::max(s.peakThroughContourMB, step.megabytes);
        }
        s.peakMB = run.peakMB;
        for (const Step& step : open.steps)
            if (step.name == "open") {
                s.seconds["open"] = step.seconds;
                s.megabytes["open"] = step.megabytes;
            }
        state.SetIterationTime(total);
        for (const char* name : kSteps)
            if (s.seconds.count(name)) {
                state.counters[std::string(name) + "_us/pt"] = s.seconds[name] * 1e6 / n;
                state.counters[std::string(name) + "_MB"] = s.megabytes[name];
            }
        state.counters["import/parse"] = s.seconds["OpenSurvPointFile"] / s.parse;
        state.counters["KB/pt_to_Contour"] = s.peakThroughContourMB * 1024.0 / n;
        if (full)
            state.counters["KB/pt"] = s.peakMB * 1024.0 / n;
        samples()[{build, n}].push_back(s);
    }
}

// ---------------------------------------------------------------------------
// The summary.

struct Spread {
    double median = 0, low = 0, high = 0;
};

Spread spread(std::vector<double> v)
{
    Spread s;
    if (v.empty())
        return s;
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    s.median = v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
    s.low = v.front();
    s.high = v.back();
    return s;
}

void printSummary(const std::string& loadBefore)
{
    std::printf("\nMain job through cadhost, %s terrain: median (lowest-highest) of the runs\n",
                options().tiled ? "tiled" : "stretched");
    std::printf("load average (1, 5, 15 min): %s before, %s after\n", loadBefore.c_str(),
                loadAverage().c_str());
    std::map<std::string, std::map<int, std::map<std::string, Spread>>> perPoint;
    for (const auto& [key, runs] : samples()) {
        const auto& [build, n] = key;
        std::printf("\n%s build, %d points, %zu runs%s\n", build.c_str(), n, runs.size(),
                    runs.empty() || runs.front().full ? "" : " (through Contour only)");
        std::printf("  %-18s %26s %26s %12s\n", "step", "wall time s", "peak MB", "us/point");
        for (const char* name : kSteps) {
            std::vector<double> t, m, c;
            for (const Sample& s : runs)
                if (s.seconds.count(name)) {
                    t.push_back(s.seconds.at(name));
                    m.push_back(s.megabytes.at(name));
                    c.push_back(s.seconds.at(name) * 1e6 / n);
                }
            if (t.empty())
                continue;
            const Spread st = spread(t), sm = spread(m), sc = spread(c);
            perPoint[build][n][name] = sc;
            std::printf("  %-18s %9.3f (%6.3f-%7.3f) %9.1f (%6.1f-%7.1f) %12.3f\n", name, st.median,
                        st.low, st.high, sm.median, sm.low, sm.high, sc.median);
        }
        std::vector<double> parse, ratio, kb, kbContour;
        for (const Sample& s : runs) {
            parse.push_back(s.parse);
            ratio.push_back(s.seconds.count("OpenSurvPointFile")
                                ? s.seconds.at("OpenSurvPointFile") / s.parse
                                : 0.0);
            if (s.full)
                kb.push_back(s.peakMB * 1024.0 / n);
            kbContour.push_back(s.peakThroughContourMB * 1024.0 / n);
        }
        const Spread sp = spread(parse), sr = spread(ratio), sk = spread(kb),
                     skc = spread(kbContour);
        std::printf("  bare parse of the NEZ file %.3f s (%.3f-%.3f); import / parse %.1f "
                    "(%.1f-%.1f)\n",
                    sp.median, sp.low, sp.high, sr.median, sr.low, sr.high);
        if (!kb.empty())
            std::printf("  peak memory per point: %.2f KB (%.2f-%.2f) for the whole job,",
                        sk.median, sk.low, sk.high);
        else
            std::printf("  peak memory per point:");
        std::printf(" %.2f KB (%.2f-%.2f) through Contour\n", skc.median, skc.low, skc.high);
    }
    for (const auto& [build, sizes] : perPoint) {
        std::printf("\n%s build: cost per point against the size before (median us/point)\n",
                    build.c_str());
        const std::map<std::string, Spread>* before = nullptr;
        int nBefore = 0;
        for (const auto& [n, steps] : sizes) {
            if (before) {
                std::printf("  %d / %d:", n, nBefore);
                for (const auto& [name, s] : steps)
                    if (before->count(name) && before->at(name).median > 0)
                        std::printf(" %s %.2f", name.c_str(), s.median / before->at(name).median);
                std::printf("\n");
            }
            before = &steps;
            nBefore = n;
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
        if (const char* v = value("--sizes=")) {
            o.sizes.clear();
            std::istringstream list(v);
            std::string item;
            while (std::getline(list, item, ','))
                o.sizes.push_back(std::stoi(item));
        } else if (const char* v2 = value("--reference=")) {
            o.reference = v2;
        } else if (const char* v3 = value("--reference-full-max=")) {
            o.referenceFullMax = std::stoi(v3);
        } else if (const char* v4 = value("--keep=")) {
            o.keep = v4;
        } else if (a == "--make-only") {
            o.makeOnly = true;
        } else if (const char* v5 = value("--terrain=")) {
            if (std::strcmp(v5, "tiled") != 0 && std::strcmp(v5, "stretched") != 0) {
                std::fprintf(stderr, "--terrain is stretched or tiled\n");
                return false;
            }
            o.tiled = std::strcmp(v5, "tiled") == 0;
        } else if (a == "--through-contour") {
            o.throughContour = true;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    if (o.makeOnly && o.keep.empty()) {
        std::fprintf(stderr, "--make-only needs --keep=DIR\n");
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
                    : fs::temp_directory_path() / ("bench-mainjob-" + std::to_string(::getpid()));
    fs::create_directories(w.root);
    {
        Survey survey(w.root / "survey-home");
        w.error = survey.error;
        for (int n : o.sizes)
            if (w.error.empty())
                w.error = makeJob(survey, n, w.root / std::to_string(n), w.jobs[n]);
    }
    if (!w.error.empty())
        std::fprintf(stderr, "%s\n", w.error.c_str());
    if (o.makeOnly) {
        for (const auto& [n, job] : w.jobs)
            std::printf("%s: site.nez (%ju bytes), main-job.scr, open.scr\n", job.dir.c_str(),
                        job.nezBytes);
        return w.error.empty() ? 0 : 1;
    }

    benchsurvey::initializeInterleaved(argc, argv);

    for (int n : o.sizes) {
        std::vector<std::pair<std::string, std::string>> builds = {
            {"this", benchsurvey::programFolder()}};
        if (!o.reference.empty())
            builds.emplace_back("reference", o.reference);
        for (const auto& [build, bin] : builds)
            benchmark::RegisterBenchmark(
                ("MainJob/points:" + std::to_string(n) + "/build:" + build).c_str(),
                [build = build, bin = bin, n](benchmark::State& st) {
                    BM_MainJob(st, build, bin, n);
                })
                ->UseManualTime()
                ->Iterations(1)
                ->Unit(benchmark::kSecond);
    }
    const std::string loadBefore = loadAverage();
    benchmark::AddCustomContext("load average before", loadBefore);
    benchmark::AddCustomContext("terrain", o.tiled ? "tiled" : "stretched");
    benchmark::RunSpecifiedBenchmarks();
    printSummary(loadBefore);
    benchmark::Shutdown();
    return 0;
}
