// DxfOpenBench.cpp - opening a survey drawing against a bare pass over the
// same file.
//
// The drawing is what the survey and terrain plug-ins leave in a drawing:
// a million POINTs with the survey's three-string extended data, the
// faces of their triangulation as 3DFACEs (two per cell of the lattice the
// points stand on, about two million) and LWPOLYLINE contours, as the
// host's other database benchmarks make it (SurveyDrawing.h). It is made
// through the host's API and saved once.
//
// Opening it with ZcDbDatabase::readDwgFile is timed in alternating rounds
// against the bare pass over the same file: read in large chunks, split
// into code and value groups, every real converted with std::from_chars,
// nothing kept. The ratio of the two in the same round is the figure to
// compare; the machine is shared, so single times vary by a quarter.
//
// The rounds are those of benchrounds::timeAgainstPeer, except that the
// drawing opened in a round is freed outside the timed call: freeing three
// million objects is no part of opening them.
//
// Memory, in the round after the timed ones: the heap the drawing holds
// once open (mallinfo2 in use after the open, less before), the peak of
// the heap while opening (the largest of mallinfo2 sampled every
// millisecond by a second thread, less the heap before), and the peak
// resident size of the process while opening (VmHWM, reset before the open
// through /proc/self/clear_refs), which also sees the file's pages.
//
// BENCH_DXFOPEN_POINTS overrides the point count (for a quick run).
#include "HostDxf.h"
#include "ZcDb.h"

#include "../common/BenchRounds.h"
#include "SurveyDrawing.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr int kRounds = 5;

long pointCount()
{
    return benchdb::countFromEnv("BENCH_DXFOPEN_POINTS", 1000000);
}

std::size_t heapInUse()
{
    struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// The process's peak resident size in bytes (VmHWM).
std::size_t peakResident()
{
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key) {
        if (key == "VmHWM:") {
            std::size_t kb = 0;
            in >> kb;
            return kb * 1024;
        }
        in.ignore(1 << 12, '\n');
    }
    return 0;
}

void resetPeakResident()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

std::filesystem::path benchFile()
{
    return std::filesystem::temp_directory_path() /
           ("bench_dxfopen_" + std::to_string(::getpid()) + ".dxf");
}

bool isRealCode(int c)
{
    return (c >= 10 && c <= 59) || (c >= 110 && c <= 149) || (c >= 210 && c <= 239) ||
           (c >= 460 && c <= 469) || (c >= 1010 && c <= 1059);
}

// The bare pass: the file in chunks of a few megabytes, lines paired into
// groups, each code and each real converted. Returns a sum so that none
// of it is optimised away.
double barePass(const std::filesystem::path& file)
{
    constexpr std::size_t kChunk = std::size_t(8) << 20;
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f)
        return -1;
    std::vector<char> buf(kChunk + 4096);
    std::size_t have = 0;
    double sum = 0;
    long groups = 0;
    int code = -1;
    for (;;) {
        std::size_t got = std::fread(buf.data() + have, 1, kChunk, f);
        have += got;
        bool last = got == 0;
        const char* p = buf.data();
        const char* end = buf.data() + have;
        for (;;) {
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)));
            if (!nl && !last)
                break;
            const char* lineEnd = nl ? nl : end;
            if (p == end)
                break;
            std::string_view line(p, std::size_t(lineEnd - p));
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            while (!line.empty() && line.front() == ' ')
                line.remove_prefix(1);
            if (code < 0) {
                std::from_chars(line.data(), line.data() + line.size(), code);
            } else {
                if (isRealCode(code)) {
                    double v = 0;
                    std::from_chars(line.data(), line.data() + line.size(), v);
                    sum += v;
                }
                ++groups;
                code = -1;
            }
            p = nl ? nl + 1 : end;
        }
        have = std::size_t(end - p);
        std::memmove(buf.data(), p, have);
        if (last)
            break;
        if (buf.size() < have + kChunk)
            buf.resize(have + kChunk);
    }
    std::fclose(f);
    return sum + double(groups);
}

// Opens the file into a new database; null when the open failed.
std::unique_ptr<ZcDbDatabase> openDrawing(const std::filesystem::path& file)
{
    auto db = std::make_unique<ZcDbDatabase>(false);
    if (db->readDwgFile(file.wstring().c_str()) != Zcad::eOk)
        return nullptr;
    return db;
}

void BM_OpenSurveyDrawing(benchmark::State& state)
{
    const long n = pointCount();
    const std::filesystem::path file = benchFile();
    {
        ZcDbDatabase db;
        benchdb::addSurveyTerrain(db, n);
        if (db.saveAs(file.wstring().c_str()) != Zcad::eOk) {
            state.SkipWithError("save failed");
            return;
        }
    }
    const std::string loadBefore = benchrounds::loadAverage();
    bool failed = false;
    std::vector<double> t, p, ratio;
    for (auto _ : state) {
        double sink = 0;
        auto open = [&] {
            auto db = std::unique_ptr<ZcDbDatabase>();
            double s = benchrounds::seconds([&] { db = openDrawing(file); });
            failed = failed || !db;
            return s; // db freed here, after the clock stopped
        };
        auto bare = [&] { return benchrounds::seconds([&] { sink += barePass(file); }); };
        open();
        bare();
        for (int r = 0; r < kRounds; ++r) {
            if (r % 2) {
                t.push_back(open());
                p.push_back(bare());
            } else {
                p.push_back(bare());
                t.push_back(open());
            }
            ratio.push_back(t.back() / p.back());
        }
        benchmark::DoNotOptimize(sink);
    }
    if (failed) {
        state.SkipWithError("open failed");
        std::filesystem::remove(file);
        return;
    }
    benchrounds::putSpread(state, "open_s", t);
    benchrounds::putSpread(state, "bare_s", p);
    benchrounds::putSpread(state, "ratio", ratio);

    // Memory of one more open, with the heap sampled beside it.
    malloc_trim(0);
    const std::size_t heap0 = heapInUse();
    std::atomic<bool> done{false};
    std::atomic<std::size_t> peak{heap0};
    std::thread sampler([&] {
        while (!done.load()) {
            std::size_t h = heapInUse();
            if (h > peak.load())
                peak.store(h);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    resetPeakResident();
    const std::size_t rss0 = peakResident();
    auto db = openDrawing(file);
    done = true;
    sampler.join();
    const std::size_t rssPeak = peakResident();
    const std::size_t held = heapInUse() - heap0;
    const std::size_t heapPeak = std::max(peak.load(), heapInUse()) - heap0;
    db.reset();

    const double mb = 1024.0 * 1024.0;
    state.counters["file_MB"] = double(std::filesystem::file_size(file)) / mb;
    state.counters["held_MB"] = double(held) / mb;
    state.counters["heap_peak_MB"] = double(heapPeak) / mb;
    state.counters["peak_over_held"] = held ? double(heapPeak) / double(held) : 0.0;
    state.counters["rss_peak_MB"] = double(rssPeak > rss0 ? rssPeak : rss0) / mb;
    state.counters["rss_before_MB"] = double(rss0) / mb;
    state.SetLabel("points " + std::to_string(n) + ", load " + loadBefore + " -> " +
                   benchrounds::loadAverage());
    std::filesystem::remove(file);
}
BENCHMARK(BM_OpenSurveyDrawing)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
