// SectionsBench.cpp - the section files at the sizes surveys have.
//
// Sheet: CTinySect::Draw of a section file (stations every 20 m, 41 points
// each) into a drawing of a running host, against its peer, reading every
// station of the same file with ReadESC from the start of the file (what a
// sheet costs that reads each station on its own); the sheet should stay a
// small multiple of one read of the file, not grow with stations squared.
//
// Cross sections: the whole sheet of sections as a user makes it (addXSect
// of the file, GroupingTiny, drawXSectTiny: lines, centre marks, rods and a
// quantity table per station), against its peer, the small section sheet
// of the same file; both read and draw every station once, so the ratio
// should not grow with the number of stations.
//
// Converters: DNXUtil::ASC2ESC of an instrument export and DNXUtil::LOG2ESC
// of a survey log holding the same points, against the peer, the bare
// reading of the input's lines.
//
// Each round runs a case and its peer in alternating order; the counters
// give the median and the spread (lowest and highest) of five rounds after a
// warm-up round, and the machine's load average at the start and the end.
// Timings on shared machines vary by a quarter from run to run: compare the
// ratio within one run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "../../drafting/sections/SectionFile.h"
#include "../common/BenchRounds.h"
#include "CCrossSectE.h"
#include "CTinySect.h"
#include "DNXUtil.h"
#include "HostApp.h"
#include "HostPath.h"
#include "ZcDb.h"
#include "ZcEd.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 5;
constexpr int kPointsPerStation = 41;

struct Scratch {
    fs::path dir;
    Scratch()
    {
        dir = fs::temp_directory_path() / ("bench-sections-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    ~Scratch()
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// The ground of station k at offset o: a valley across a slope.
double ground(int k, double o)
{
    return 100.0 + 0.01 * k + 0.002 * o * o + 0.1 * o;
}

void writeFiles(const fs::path& dir, int stations)
{
    std::ofstream esc(dir / "line.ESC", std::ios::binary);
    std::ofstream asc(dir / "line.asc", std::ios::binary);
    std::ofstream log(dir / "line.log", std::ios::binary);
    esc << "Section data(Surface)\r\n";
    char buf[160];
    for (int k = 0; k < stations; ++k) {
        const double s = 20.0 * k;
        std::snprintf(buf, sizeof buf, "Station %.3f\r\n", s);
        esc << buf;
        for (int i = 0; i < kPointsPerStation; ++i) {
            const double o = -20.0 + i, z = ground(k, o);
            std::snprintf(buf, sizeof buf, "%.3f,%.3f\r\n", o, z);
            esc << buf;
            std::snprintf(buf, sizeof buf, "Ch: 0+%07.3f OFF: %.3f Z: %.3f No: %.3f-%d\r\n", s, o,
                          z, s, i);
            asc << buf;
            std::snprintf(buf, sizeof buf,
                          "Chainage: %.3f\r\nDifferences: Strgl Offset= %.3f m\r\n"
                          "H= %.3f N= 4512.100 E= 2031.700\r\n",
                          s, o, z);
            log << buf;
        }
    }
}

struct Host {
    host::RecordingUi ui;
    std::unique_ptr<host::Application> app;
    Host()
    {
        app = std::make_unique<host::Application>(ui);
        zcDocManagerPtr()->lockDocument(app->newDocument());
    }
    // A fresh drawing for each sheet, so that every run draws into the same.
    void newDrawing() { zcDocManagerPtr()->lockDocument(app->newDocument()); }
};

void Sheet(benchmark::State& state)
{
    const int stations = static_cast<int>(state.range(0));
    const std::string loadBefore = benchrounds::loadAverage();
    Scratch scratch;
    writeFiles(scratch.dir, stations);
    const std::wstring path = hostWindowsPath((scratch.dir / "line.ESC").string());
    Host h;
    for (auto _ : state) {
        auto runDraw = [&] {
            h.newDrawing();
            CTinySect sheet;
            sheet.FileName = path.c_str();
            sheet.Draw(0.0, 0.0);
        };
        auto runPerStation = [&] {
            CTinySect sheet;
            sheet.FileName = path.c_str();
            sheet.SetStaList();
            sheet.SetMinMax();
            for (double s : sheet.StaList) {
                std::vector<double> o, e, v3, v4;
                double clo = 0.0, cle = 0.0;
                benchmark::DoNotOptimize(sheet.ReadESC(sheet.FileName, s, o, e, v3, v4, clo, cle));
            }
        };
        benchrounds::timeAgainstPeer(state, kRounds, "sheet", runDraw, "reads_per_station",
                                     runPerStation);
        state.SetIterationTime(state.counters[std::string("sheet") + "_s"]);
        state.counters["stations"] = stations;
    }
    state.SetLabel("load " + loadBefore + " -> " + benchrounds::loadAverage());
}

void CrossSections(benchmark::State& state)
{
    const int stations = static_cast<int>(state.range(0));
    const std::string loadBefore = benchrounds::loadAverage();
    Scratch scratch;
    writeFiles(scratch.dir, stations);
    const std::wstring path = hostWindowsPath((scratch.dir / "line.ESC").string());
    Host h;
    for (auto _ : state) {
        auto runSections = [&] {
            h.newDrawing();
            CCrossSectE set;
            benchmark::DoNotOptimize(set.addXSect(path.c_str(), nullptr));
            set.GroupingTiny();
            const double at[2] = {0.0, 0.0};
            benchmark::DoNotOptimize(set.drawXSectTiny(at));
        };
        auto runSheet = [&] {
            h.newDrawing();
            CTinySect tiny;
            tiny.FileName = path.c_str();
            tiny.Draw(0.0, 0.0);
        };
        benchrounds::timeAgainstPeer(state, kRounds, "sections", runSections, "small_sheet",
                                     runSheet);
        state.SetIterationTime(state.counters[std::string("sections") + "_s"]);
        state.counters["stations"] = stations;
    }
    state.SetLabel("load " + loadBefore + " -> " + benchrounds::loadAverage());
}

void Converters(benchmark::State& state)
{
    const int stations = static_cast<int>(state.range(0));
    const std::string loadBefore = benchrounds::loadAverage();
    Scratch scratch;
    writeFiles(scratch.dir, stations);
    const bool log = state.range(1) != 0;
    const std::wstring in =
        hostWindowsPath((scratch.dir / (log ? "line.log" : "line.asc")).string());
    for (auto _ : state) {
        auto runConvert = [&] {
            wchar_t out[1024];
            const int r =
                log ? DNXUtil::LOG2ESC(in.c_str(), out) : DNXUtil::ASC2ESC(in.c_str(), out);
            benchmark::DoNotOptimize(r);
        };
        auto runRead = [&] {
            std::vector<std::string> lines;
            benchmark::DoNotOptimize(sections::readTextLines(in, lines));
        };
        benchrounds::timeAgainstPeer(state, kRounds, log ? "log2esc" : "asc2esc", runConvert,
                                     "read_lines", runRead);
        state.SetIterationTime(state.counters[std::string(log ? "log2esc" : "asc2esc") + "_s"]);
        state.counters["points"] = static_cast<double>(stations) * kPointsPerStation;
    }
    state.SetLabel(std::string(log ? "LOG2ESC" : "ASC2ESC") + ", load " + loadBefore + " -> " +
                   benchrounds::loadAverage());
}

} // namespace

// 100 stations: 2 km of road; 1000: 20 km.
BENCHMARK(Sheet)->Arg(100)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(
    benchmark::kMillisecond);
BENCHMARK(CrossSections)
    ->Arg(100)
    ->Arg(1000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Converters)
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
