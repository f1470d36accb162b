// ThinningBench.cpp - CDtm::reduceDTMPoints thinning a point file into a
// second one, against its peer, the bare read of the same file (every line
// split and its three numbers converted, nothing kept): the thinning should
// cost a small multiple of reading the file, and its memory should stay
// that of a chunk of points, not grow with the file.
//
// Two files: ten million points of rolling ground over a 3 km square,
// written at the start of the run (about 330 MB, removed at the end), and
// the real airborne laser points of ../shared/data/terrain (or of
// $SUITE_SHARED_DATA_DIR/terrain), rewritten as
// "N E Z" lines. Each round runs the thinning and the bare read, in
// alternating order; the counters give the median and the spread (lowest
// and highest) of five rounds after a warm-up round, the peak resident
// memory of each (the kernel's high-water mark, reset before each run) and
// the machine's load average at the start and the end of the run.
//
// Timings on shared machines vary by a quarter from run to run: compare the
// ratio within one run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "CDtm.h"
#include "HostPath.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kRounds = 5;

std::string loadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

// The process's peak resident memory (VmHWM) in bytes since the last reset.
double peakResident()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atof(line.c_str() + 6) * 1024.0;
    return 0.0;
}

void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

double resident()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6) * 1024.0;
    return 0.0;
}

// The shared data folder beside the checkout, or where SUITE_SHARED_DATA_DIR
// names it (a worktree lies one folder deeper).
fs::path sharedData()
{
    const char* env = std::getenv("SUITE_SHARED_DATA_DIR");
    return fs::path(env && *env ? env : SUITE_SHARED_DATA_DIR);
}

struct Files {
    fs::path dir;
    fs::path million10;
    fs::path laser;
    long long laserPoints = 0;
    Files()
    {
        dir = fs::temp_directory_path() / ("bench-thinning-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        hostSetHomeDir((dir / "home").string());
        million10 = dir / "ten-million.txt";
        {
            std::mt19937_64 random(7);
            std::uniform_real_distribution<double> north(450000.0, 453000.0),
                east(200000.0, 203000.0);
            std::FILE* out = std::fopen(million10.c_str(), "wb");
            std::vector<char> buffer(1 << 20);
            std::setvbuf(out, buffer.data(), _IOFBF, buffer.size());
            for (int i = 0; i < 10000000; ++i) {
                const double n = north(random), e = east(random);
                const double z = 120.0 + 15.0 * std::sin(n / 400.0) * std::cos(e / 550.0) +
                                 2.0 * std::sin(e / 37.0);
                std::fprintf(out, "%.3f %.3f %.3f\r\n", n, e, z);
            }
            std::fclose(out);
        }
        // x|y|z|id|return as N E Z.
        laser = dir / "laser.txt";
        std::ifstream in(sharedData() / "terrain" / "lid_mr_pts.txt");
        std::ofstream out(laser, std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
            double x, y, z;
            if (std::sscanf(line.c_str(), "%lf|%lf|%lf", &x, &y, &z) == 3) {
                char text[96];
                out.write(text, std::snprintf(text, sizeof text, "%.2f %.2f %.2f\r\n", y, x, z));
                ++laserPoints;
            }
        }
    }
    ~Files()
    {
        hostSetHomeDir("");
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

Files& files()
{
    static Files f;
    return f;
}

// The peer: every line split at blanks, commas and tabs and its first three
// fields converted, as a reader that keeps nothing does it. The number of
// points read.
long long bareRead(const fs::path& path, double& sum)
{
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in)
        return -1;
    std::vector<char> buffer(1 << 20);
    std::setvbuf(in, buffer.data(), _IOFBF, buffer.size());
    char line[256];
    long long points = 0;
    while (std::fgets(line, sizeof line, in)) {
        char* save = nullptr;
        double v[3];
        int k = 0;
        for (char* f = strtok_r(line, " ,\t\r\n", &save); f && k < 3;
             f = strtok_r(nullptr, " ,\t\r\n", &save))
            v[k++] = std::strtod(f, nullptr);
        if (k == 3) {
            sum += v[0] + v[1] + v[2];
            ++points;
        }
    }
    std::fclose(in);
    return points;
}

long long lineCount(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n');
}

struct Run {
    double seconds = 0.0;
    double peakBytes = 0.0;
};

template <class F> Run measure(F&& f)
{
    resetPeak();
    const double base = resident();
    const Clock::time_point start = Clock::now();
    f();
    Run r;
    r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    r.peakBytes = peakResident() - base;
    return r;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

void thinAgainstRead(benchmark::State& state, const fs::path& input, double tolerance)
{
    const fs::path output = files().dir / "thinned.txt";
    const std::wstring in = hostWindowsPath(input.string());
    const std::wstring out = hostWindowsPath(output.string());
    const std::string loadBefore = loadAverage();
    for (auto _ : state) {
        std::vector<double> thin, read, ratio, thinPeak, readPeak;
        double sum = 0.0;
        long long points = 0;
        auto thinOnce = [&] { CDtm::reduceDTMPoints(in.c_str(), tolerance, out.c_str()); };
        auto readOnce = [&] { points = bareRead(input, sum); };
        measure(thinOnce);
        measure(readOnce);
        for (int r = 0; r < kRounds; ++r) {
            Run a, b;
            if (r % 2 == 0) {
                a = measure(thinOnce);
                b = measure(readOnce);
            } else {
                b = measure(readOnce);
                a = measure(thinOnce);
            }
            thin.push_back(a.seconds);
            read.push_back(b.seconds);
            ratio.push_back(a.seconds / b.seconds);
            thinPeak.push_back(a.peakBytes);
            readPeak.push_back(b.peakBytes);
        }
        benchmark::DoNotOptimize(sum);
        state.SetIterationTime(median(thin));
        state.counters["points"] = static_cast<double>(points);
        state.counters["kept"] = static_cast<double>(lineCount(output));
        state.counters["thin_s"] = median(thin);
        state.counters["thin_s_lo"] = *std::min_element(thin.begin(), thin.end());
        state.counters["thin_s_hi"] = *std::max_element(thin.begin(), thin.end());
        state.counters["read_s"] = median(read);
        state.counters["read_s_lo"] = *std::min_element(read.begin(), read.end());
        state.counters["read_s_hi"] = *std::max_element(read.begin(), read.end());
        state.counters["ratio_thin_over_read"] = median(ratio);
        state.counters["ratio_lo"] = *std::min_element(ratio.begin(), ratio.end());
        state.counters["ratio_hi"] = *std::max_element(ratio.begin(), ratio.end());
        state.counters["thin_peak_MB"] = median(thinPeak) / 1e6;
        state.counters["read_peak_MB"] = median(readPeak) / 1e6;
        state.counters["thin_bytes_per_point"] =
            points > 0 ? median(thinPeak) / static_cast<double>(points) : 0.0;
    }
    state.SetLabel("load " + loadBefore + " -> " + loadAverage());
}

void TenMillionPoints(benchmark::State& state)
{
    thinAgainstRead(state, files().million10, 0.1);
}

void RealLaserPoints(benchmark::State& state)
{
    if (files().laserPoints == 0) {
        state.SkipWithError("the laser points of ../shared/data/terrain were not found");
        return;
    }
    thinAgainstRead(state, files().laser, 0.15);
}

} // namespace

BENCHMARK(RealLaserPoints)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TenMillionPoints)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
