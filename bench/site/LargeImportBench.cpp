// LargeImportBench.cpp - a NEZ file of ten million lines imported as a user
// imports it (OpenSurvPointFile through the host program with both
// plug-ins) and saved (QSAVE), against the bare parse of the same file by
// the terrain library's own reader (CDtm::openNez, the points read into the
// model and nothing made), in the same run.
//
// Each run is its own process: the host's session, timed step by step by
// the host (--timings: wall time and peak resident memory during the step),
// and the bare parse in a child of this program, timed the same way. The
// runs are interleaved at random (Google Benchmark's random interleaving of
// the repetitions), so both see the same machine.
//
// Goal: the import within three times the bare parse's time, and within
// twice its memory per point.
//
// Options (before Google Benchmark's own):
//   --lines=10000000   the number of lines (points) of the file
//   --keep=DIR         make the file in DIR and keep it
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "BenchRounds.h"
#include "CDtm.h"
#include "CadhostSession.h"
#include "HostApp.h"
#include "HostPath.h"
#include "HostUi.h"
#include "SurveyHost.h"
#include "ZcMem.h"

namespace {

namespace fs = std::filesystem;

struct Options {
    long long lines = 10000000;
    std::string keep;
};

Options& options()
{
    static Options o;
    return o;
}

benchsurvey::WorkFolder& workspace()
{
    static benchsurvey::WorkFolder w;
    return w;
}

fs::path nezPath()
{
    return workspace().root / "points.nez";
}

// The file: a field crew's points over a 3 km square of the central-belt TM
// frame, "number northing easting elevation code", a few codes in turn.
void makeFile(long long n, const fs::path& path)
{
    std::ofstream out(path, std::ios::binary);
    std::mt19937_64 random{11};
    std::uniform_real_distribution<double> north(450000.0, 453000.0), east(200000.0, 203000.0),
        height(80.0, 160.0);
    const char* codes[] = {"GND", "GND", "GND", "EP", "CL", "TOP", "TOE", "MH", "TREE", ""};
    std::string block;
    char line[128];
    for (long long i = 1; i <= n; ++i) {
        const char* code = codes[i % 10];
        const int len =
            std::snprintf(line, sizeof line, "%lld %.3f %.3f %.3f%s%s\r\n", i, north(random),
                          east(random), height(random), *code ? " " : "", code);
        block.append(line, std::size_t(len));
        if (block.size() > (1u << 20)) {
            out << block;
            block.clear();
        }
    }
    out << block;
}

// The peak resident memory since the last reset, in bytes, and its reset
// (as the host's --timings reads it).
double peakMegabytes()
{
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0.0;
}

void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct Sample {
    double seconds = 0.0, megabytes = 0.0;
};

// (what, step) -> the samples of each run
std::map<std::pair<std::string, std::string>, std::vector<Sample>>& samples()
{
    static std::map<std::pair<std::string, std::string>, std::vector<Sample>> s;
    return s;
}

void BM_Import(benchmark::State& state)
{
    const long long n = options().lines;
    const fs::path dir = workspace().root;
    const fs::path script = dir / "import.scr";
    std::ofstream(script, std::ios::binary) << "OpenSurvPointFile\n"
                                            << nezPath().string() << "\nQSAVE\n";
    const fs::path home = dir / "home-import";
    fs::create_directories(home);
    for (auto _ : state) {
        std::error_code ec;
        fs::remove(dir / "import.dxf", ec);
        benchsurvey::TimedSession run =
            benchsurvey::runTimedSession(benchsurvey::programFolder(), dir, script,
                                         dir / "import.dxf", home, "", dir / "transcript.txt");
        if (run.error.empty() &&
            run.transcript.find(std::to_string(n) + " 측점이 입력되었습니다.") == std::string::npos)
            run.error = "the points were not all imported";
        std::map<std::string, Sample> steps;
        for (const benchsurvey::TimedStep& s : run.steps)
            steps[s.name] = {s.seconds, s.megabytes};
        if (run.error.empty() && (!steps.count("OpenSurvPointFile") || !steps.count("QSAVE")))
            run.error = "no time for OpenSurvPointFile or QSAVE";
        if (!run.error.empty()) {
            state.SkipWithError(run.error.c_str());
            return;
        }
        const Sample import = steps["OpenSurvPointFile"], save = steps["QSAVE"];
        state.SetIterationTime(import.seconds);
        state.counters["us/pt"] = import.seconds * 1e6 / double(n);
        state.counters["B/pt"] = import.megabytes * 1048576.0 / double(n);
        state.counters["save_us/pt"] = save.seconds * 1e6 / double(n);
        state.counters["save_B/pt"] = save.megabytes * 1048576.0 / double(n);
        samples()[{"cadhost", "OpenSurvPointFile"}].push_back(import);
        samples()[{"cadhost", "QSAVE"}].push_back(save);
    }
}

// The bare parse in a child process, so that its peak memory is its own:
// a host application with a new drawing and a terrain model, the file read
// into the model's points by CDtm::openNez.
Sample bareParse(std::string& error)
{
    int pipes[2];
    if (::pipe(pipes) != 0) {
        error = "pipe failed";
        return {};
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        error = "fork failed";
        return {};
    }
    if (pid == 0) {
        ::close(pipes[0]);
        Sample s;
        int status = 1;
        {
            hostSetHomeDir((workspace().root / "home-parse").string());
            host::RecordingUi ui;
            host::Application app(ui);
            app.newDocument();
            CDtm model;
            double lo[3], hi[3];
            resetPeak();
            const auto t0 = std::chrono::steady_clock::now();
            const int read = model.openNez(nezPath().wstring().c_str(), lo, hi);
            s.seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            s.megabytes = peakMegabytes();
            status = read == 0 && model.points.size() == std::size_t(options().lines) ? 0 : 2;
        }
        if (::write(pipes[1], &s, sizeof s) != sizeof s)
            status = 3;
        ::_exit(status);
    }
    ::close(pipes[1]);
    Sample s;
    const bool got = ::read(pipes[0], &s, sizeof s) == sizeof s;
    ::close(pipes[0]);
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || !got)
        error = "CDtm::openNez did not read every point";
    return s;
}

void BM_BareParse(benchmark::State& state)
{
    const long long n = options().lines;
    for (auto _ : state) {
        std::string error;
        const Sample s = bareParse(error);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(s.seconds);
        state.counters["us/pt"] = s.seconds * 1e6 / double(n);
        state.counters["B/pt"] = s.megabytes * 1048576.0 / double(n);
        samples()[{"CDtm::openNez", "parse"}].push_back(s);
    }
}

void printSummary(const std::string& loadBefore)
{
    const double n = double(options().lines);
    std::printf("\n%lld lines: median (lowest-highest) of each run's wall time and peak memory\n",
                options().lines);
    std::printf("load average (1, 5, 15 min): %s before, %s after\n", loadBefore.c_str(),
                benchrounds::loadAverage().c_str());
    std::map<std::string, std::pair<double, double>> medians; // step -> (s, MB)
    for (const auto& [key, runs] : samples()) {
        std::vector<double> t, m;
        for (const Sample& s : runs) {
            t.push_back(s.seconds);
            m.push_back(s.megabytes);
        }
        const double mt = benchrounds::median(t), mm = benchrounds::median(m);
        medians[key.second] = {mt, mm};
        std::printf("  %-14s %-18s %8.2f s (%.2f-%.2f) %7.3f us/pt   %8.0f MB (%.0f-%.0f) "
                    "%6.1f B/pt   %zu runs\n",
                    key.first.c_str(), key.second.c_str(), mt,
                    *std::min_element(t.begin(), t.end()), *std::max_element(t.begin(), t.end()),
                    mt * 1e6 / n, mm, *std::min_element(m.begin(), m.end()),
                    *std::max_element(m.begin(), m.end()), mm * 1048576.0 / n, runs.size());
    }
    const auto import = medians.find("OpenSurvPointFile");
    const auto parse = medians.find("parse");
    if (import != medians.end() && parse != medians.end() && parse->second.first > 0 &&
        parse->second.second > 0)
        std::printf("  import / bare parse: time %.2f (goal: at most 3), memory per point %.2f "
                    "(goal: at most 2)\n",
                    import->second.first / parse->second.first,
                    import->second.second / parse->second.second);
}

bool parseOptions(int& argc, char** argv)
{
    Options& o = options();
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--lines=", 0) == 0)
            o.lines = std::stoll(a.substr(8));
        else if (a.rfind("--keep=", 0) == 0)
            o.keep = a.substr(7);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return o.lines > 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The bare parse runs in this program's children: with the heap laid as
    // the host program lays its own.
    hostRestartWithHugePageHeap(argv);
    if (!parseOptions(argc, argv)) {
        std::fprintf(stderr, "--lines needs a number of lines above 0\n");
        return 2;
    }
    benchsurvey::WorkFolder& w = workspace();
    w.keep = !options().keep.empty();
    w.root = w.keep
                 ? fs::absolute(options().keep)
                 : fs::temp_directory_path() / ("bench-large-import-" + std::to_string(::getpid()));
    fs::create_directories(w.root);
    if (!w.keep || !fs::exists(nezPath()))
        makeFile(options().lines, nezPath());

    benchsurvey::initializeInterleaved(argc, argv);
    benchmark::RegisterBenchmark("OpenSurvPointFile+QSAVE/cadhost", BM_Import)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("CDtm::openNez/bare-parse", BM_BareParse)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    benchsurvey::runWithSummary(printSummary);
    return 0;
}
