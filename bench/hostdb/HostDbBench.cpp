// HostDbBench.cpp - the drawing database and its DXF files at survey scale.
//
// One million survey points (POINT entities, each with a three-string
// extended-data group, as the survey plug-in stores them) are created,
// saved and opened again; each step reports its time and the heap bytes it
// holds per point. The same file is then opened by an independent DXF
// library (python3-ezdxf) in the same run, and the ratio of the two opening
// times is the figure to compare: timings on this machine vary by a quarter
// between runs, a ratio much less. Handle look-up is measured on drawings
// of a thousand and a million entities: the same cost per look-up shows it
// does not grow with the drawing.
//
// BENCH_HOSTDB_POINTS overrides the point count (for a quick run).
#include "HostDxf.h"
#include "SurveyDrawing.h"
#include "ZcDb.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace {

std::size_t heapInUse()
{
    struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::filesystem::path benchFile()
{
    return std::filesystem::temp_directory_path() /
           ("bench_hostdb_" + std::to_string(::getpid()) + ".dxf");
}

// Seconds ezdxf takes to read the file (negative when it could not).
double ezdxfOpenSeconds(const std::filesystem::path& file)
{
    std::string cmd = "/usr/bin/python3 -c \"import sys, time, ezdxf; t = time.perf_counter(); "
                      "ezdxf.readfile(sys.argv[1]); print(time.perf_counter() - t)\" " +
                      file.string();
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p)
        return -1;
    char buf[128] = {0};
    bool got = std::fgets(buf, sizeof buf, p) != nullptr;
    int status = ::pclose(p);
    return got && status == 0 ? std::atof(buf) : -1;
}

void BM_MillionSurveyPoints(benchmark::State& state)
{
    const long n = benchdb::countFromEnv("BENCH_HOSTDB_POINTS", 1000000);
    const std::filesystem::path file = benchFile();
    for (auto _ : state) {
        std::size_t heap0 = heapInUse();
        auto t = std::chrono::steady_clock::now();
        auto db = std::make_unique<ZcDbDatabase>();
        benchdb::addSurveyPoints(*db, n);
        double create = seconds(t);
        std::size_t created = heapInUse() - heap0;

        t = std::chrono::steady_clock::now();
        if (db->saveAs(file.wstring().c_str()) != Zcad::eOk)
            state.SkipWithError("save failed");
        double save = seconds(t);
        db.reset();

        std::ifstream in(file, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        std::string text = ss.str();
        std::size_t heap1 = heapInUse();
        t = std::chrono::steady_clock::now();
        ZcDbDatabase back(false);
        host::DxfError err;
        if (host::readDxf(back, text, err) != Zcad::eOk)
            state.SkipWithError(err.text().c_str());
        double open = seconds(t);
        std::size_t opened = heapInUse() - heap1;

        double ezdxf = ezdxfOpenSeconds(file);
        state.counters["create_s"] = create;
        state.counters["save_s"] = save;
        state.counters["open_s"] = open;
        state.counters["ezdxf_open_s"] = ezdxf;
        state.counters["ezdxf_over_ours"] = ezdxf > 0 ? ezdxf / open : 0;
        state.counters["heap_bytes_per_point_created"] = double(created) / double(n);
        state.counters["heap_bytes_per_point_opened"] = double(opened) / double(n);
        state.counters["file_bytes_per_point"] = double(text.size()) / double(n);
        state.counters["open_us_per_point"] = open * 1e6 / double(n);
    }
    std::filesystem::remove(file);
}
BENCHMARK(BM_MillionSurveyPoints)->Iterations(1)->Unit(benchmark::kSecond);

// Look-up of random handles among n entities.
void BM_HandleLookup(benchmark::State& state)
{
    const long n = state.range(0);
    ZcDbDatabase db;
    benchdb::addSurveyPoints(db, n);
    std::uint64_t top = db.handseed().value();
    std::mt19937_64 rng(7);
    std::uniform_int_distribution<std::uint64_t> pick(1, top - 1);
    std::vector<ZcDbHandle> handles(4096);
    for (auto& h : handles)
        h = ZcDbHandle(pick(rng));
    std::size_t i = 0, found = 0;
    for (auto _ : state) {
        ZcDbObjectId id;
        found += db.getZcDbObjectId(id, false, handles[i++ & 4095]) == Zcad::eOk;
        benchmark::DoNotOptimize(id);
    }
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_HandleLookup)->Arg(1000)->Arg(1000000);

} // namespace

BENCHMARK_MAIN();
