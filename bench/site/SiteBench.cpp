// SiteBench.cpp - a NEZ file of a million survey points read into a drawing
// and written back, in MB/s of file text, against a bare std::from_chars
// parse of the same file in the same run (the import should stay within ten
// times the bare parse: it also makes a tagged POINT entity, its layer and
// its place in the point list for every line).
//
// Timings vary by a quarter from run to run on shared machines: compare the
// ratios in one run, not the absolute times.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>

#include "BareParse.h"
#include "CSiteWork.h"
#include "HostPath.h"
#include "ZcDbDatabase.h"

namespace {

constexpr int kPoints = 1000000;

// The file: a field crew's list over a 3 km square of the central-belt TM
// frame, "number northing easting elevation code", a few codes in turn.
struct NezFile {
    std::filesystem::path dir;
    std::filesystem::path path;
    std::string text;
    NezFile()
    {
        dir = std::filesystem::temp_directory_path() / ("bench-site-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        hostSetHomeDir((dir / "home").string());
        path = dir / "million.nez";
        std::mt19937_64 random(11);
        std::uniform_real_distribution<double> north(450000.0, 453000.0), east(200000.0, 203000.0),
            height(80.0, 160.0);
        const char* codes[] = {"GND", "GND", "GND", "EP", "CL", "TOP", "TOE", "MH", "TREE", ""};
        char line[128];
        text.reserve(std::size_t(kPoints) * 42);
        for (int i = 1; i <= kPoints; ++i) {
            const char* code = codes[i % 10];
            const int n =
                std::snprintf(line, sizeof line, "%d %.3f %.3f %.3f%s%s\r\n", i, north(random),
                              east(random), height(random), *code ? " " : "", code);
            text.append(line, std::size_t(n));
        }
        std::ofstream(path, std::ios::binary) << text;
    }
    ~NezFile()
    {
        hostSetHomeDir("");
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

NezFile& nezFile()
{
    static NezFile file;
    return file;
}

// A drawing made the working database, with the survey database.
struct Drawing {
    std::unique_ptr<ZcDbDatabase> db = std::make_unique<ZcDbDatabase>();
    std::unique_ptr<CSiteWork> site = std::make_unique<CSiteWork>();
    Drawing()
    {
        zcdbHostApplicationServices()->setWorkingDatabase(db.get());
        zcdbRegApp(QV_APP_NAME);
    }
    ~Drawing()
    {
        site.reset();
        zcdbHostApplicationServices()->setWorkingDatabase(nullptr);
    }
};

// The reference: the file read and every line split into its number, three
// numbers by std::from_chars and the code, nothing else.
void BM_BareParse(benchmark::State& state)
{
    NezFile& file = nezFile();
    for (auto _ : state)
        benchsurvey::bareParseNez(file.path);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.text.size()));
}

void BM_ImportNez(benchmark::State& state)
{
    NezFile& file = nezFile();
    const std::wstring path = file.path.wstring();
    for (auto _ : state) {
        state.PauseTiming();
        auto drawing = std::make_unique<Drawing>();
        state.ResumeTiming();
        // A file that cannot be opened shows in the count checked below.
        (void)drawing->site->openNez(path.c_str(), drawing->db.get());
        state.PauseTiming();
        if (drawing->site->GetNOfPts() != kPoints)
            state.SkipWithError("not every point was read");
        drawing.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.text.size()));
}

void BM_WriteNez(benchmark::State& state)
{
    NezFile& file = nezFile();
    Drawing drawing;
    if (drawing.site->openNez(file.path.wstring().c_str(), drawing.db.get()) != 0) {
        state.SkipWithError("the point file was not opened");
        return;
    }
    const std::wstring out = (file.dir / "written.nez").wstring();
    for (auto _ : state)
        if (drawing.site->saveNez(drawing.site->pointHandles, out.c_str()) != 0)
            state.SkipWithError("the point file was not written");
    if (std::filesystem::file_size(file.dir / "written.nez") != file.text.size())
        state.SkipWithError("the file written differs in size from the file read");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.text.size()));
}

} // namespace

BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ImportNez)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_WriteNez)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
