// DxfLinelessBench.cpp - a drawing file without line breaks refused as a
// user meets it (the host program given the file), beside opening an
// ordinary drawing of the same size, for the time and the memory each
// takes.
//
// Files without line breaks are what a crash leaves of a drawing whose
// room was taken but whose text never reached the disk: zeros. Two forms
// of each size:
//   zeros     the whole file zeros, refused at its first line;
//   cut       an ordinary drawing's first 16 MB, then zeros: refused where
//             its one last line runs on past the longest a drawing's line
//             may be, after the text before it was read.
// Both must be refused in time linear in the file's size and in memory
// bounded by the reader's window, far below what the ordinary drawing of
// the same size takes to open: the figures to compare are each form's
// time and peak resident size against the ordinary one's.
//
// The ordinary drawing is lines (LINE entities with their coordinates in
// survey units), made by saving a small drawing through the host and
// repeating its line's record with handles of their own up to the size.
//
// Each open runs bin's cadhost (--no-startup --timings, an empty script,
// the file on the command line) as a child process: its "(open)" row gives
// the wall time of the open and the most memory the host held while it
// ran, and wait4 the peak resident size of the whole process. The forms run
// in alternating order, round after round; with --reference=DIR the same
// opens of DIR's cadhost (a build from before a change) run interleaved
// with this build's in every round, and their figures are reported beside.
//
// Options (before Google Benchmark's own):
//   --reference=DIR  the bin folder of a reference build, run as a peer
//   --rounds=N       rounds (default 5)
// BENCH_LINELESS_MB lists the sizes in MB (default "64,256,1024").
#include "ZcDb.h"

#include "../common/BenchRounds.h"
#include "CadhostSession.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

benchsurvey::BuildPeers gPeers;

const char* const kForms[] = {"zeros", "cut", "ordinary"};
constexpr std::size_t kMB = std::size_t(1) << 20;

std::string readAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<long> sizesInMB()
{
    std::vector<long> sizes;
    const char* env = std::getenv("BENCH_LINELESS_MB");
    std::stringstream list(env && *env ? env : "64,256,1024");
    std::string item;
    while (std::getline(list, item, ','))
        if (long mb = std::atol(item.c_str()); mb > 0)
            sizes.push_back(mb);
    return sizes;
}

// An ordinary drawing of bytes (a record more at most): a drawing of one
// line saved by the host, its line's record repeated with handles of its
// own and the handle seed moved past them. False when the drawing could not
// be made.
bool makeOrdinary(const fs::path& file, std::size_t bytes)
{
    const fs::path small = file.parent_path() / "small.dxf";
    {
        ZcDbDatabase db;
        ZcDbBlockTableRecord* ms = nullptr;
        if (zcdbOpenObject(ms, db.modelSpaceId(), ZcDb::kForWrite) != Zcad::eOk)
            return false;
        auto* line = new ZcDbLine(ZcGePoint3d(0, 0, 0), ZcGePoint3d(1, 1, 0));
        ms->appendZcDbEntity(line);
        line->close();
        ms->close();
        if (db.saveAs(small.wstring().c_str()) != Zcad::eOk)
            return false;
    }
    const std::string text = readAll(small);
    fs::remove(small);
    const std::size_t entities = text.find("\nENTITIES\n");
    const std::size_t first = text.find("\n  0\nLINE\n", entities);
    const std::size_t end = text.find("\n  0\nENDSEC\n", first);
    const std::size_t seed = text.find("$HANDSEED\n  5\n");
    if (entities == std::string::npos || first == std::string::npos || end == std::string::npos ||
        seed == std::string::npos)
        return false;
    const std::size_t seedValue = seed + 14, seedEnd = text.find('\n', seedValue);
    const std::size_t owner = text.find("\n330\n", first);
    const std::string ownerLine = text.substr(owner + 5, text.find('\n', owner + 5) - owner - 5);
    // Above every handle the records take: each takes more than 64 bytes.
    char seedText[32];
    std::snprintf(seedText, sizeof seedText, "%zX", 0x1000 + bytes / 64 + 1);
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out)
        return false;
    std::fwrite(text.data(), 1, seedValue, out);
    std::fputs(seedText, out);
    std::fwrite(text.data() + seedEnd, 1, first + 1 - seedEnd, out);
    const std::size_t tail = text.size() - end - 1;
    std::size_t written = seedValue + std::strlen(seedText) + (first + 1 - seedEnd) + tail;
    char record[512];
    for (std::size_t i = 0; written < bytes; ++i) {
        const double x = 215300.0 + double(i % 1000) * 0.125, y = 541200.0 + double(i / 1000) * 0.5;
        const int n =
            std::snprintf(record, sizeof record,
                          "  0\nLINE\n  5\n%zX\n330\n%s\n100\nAcDbEntity\n  8\n0\n100\n"
                          "AcDbLine\n 10\n%.3f\n 20\n%.3f\n 30\n%.3f\n 11\n%.3f\n 21\n"
                          "%.3f\n 31\n%.3f\n",
                          0x1000 + i, ownerLine.c_str(), x, y, 51.25, x + 0.125, y + 0.5, 51.5);
        std::fwrite(record, 1, std::size_t(n), out);
        written += std::size_t(n);
    }
    std::fwrite(text.data() + end + 1, 1, text.size() - end - 1, out);
    return std::fclose(out) == 0;
}

// The forms of a size into dir; false when the ordinary drawing could not
// be made.
bool makeFiles(const fs::path& dir, long mb)
{
    const std::size_t bytes = std::size_t(mb) * kMB;
    const fs::path ordinary = dir / ("ordinary-" + std::to_string(mb) + ".dxf");
    if (!makeOrdinary(ordinary, bytes))
        return false;
    // Zeros as a crash leaves them: room without text (a sparse file reads
    // so, and costs no disk).
    const fs::path zeros = dir / ("zeros-" + std::to_string(mb) + ".dxf");
    std::ofstream(zeros, std::ios::binary).close();
    fs::resize_file(zeros, fs::file_size(ordinary));
    const fs::path cut = dir / ("cut-" + std::to_string(mb) + ".dxf");
    fs::copy_file(ordinary, cut, fs::copy_options::overwrite_existing);
    const int fd = ::open(cut.c_str(), O_WRONLY);
    if (fd < 0)
        return false;
    // The text after its first 16 MB gone: zeros to the end.
    const off_t keep = off_t(16 * kMB);
    const bool ok =
        ::ftruncate(fd, keep) == 0 && ::ftruncate(fd, off_t(fs::file_size(ordinary))) == 0;
    ::close(fd);
    return ok;
}

void BM_RefuseLinelessFile(benchmark::State& state)
{
    const long mb = state.range(0);
    const benchsurvey::ScratchFolder scratch("bench_dxflineless");
    const fs::path& dir = scratch.path();
    if (!makeFiles(dir, mb)) {
        state.SkipWithError("the files could not be made");
        return;
    }
    const std::string loadBefore = benchrounds::loadAverage();
    benchsurvey::OpenedInRounds opened;
    for (auto _ : state)
        opened = benchsurvey::openInRounds(
            gPeers, dir,
            [&dir, mb](int r) {
                std::vector<benchsurvey::DrawingToOpen> round;
                for (int k = 0; k < 3; ++k) {
                    const std::string form = kForms[r % 2 ? 2 - k : k];
                    round.push_back({form, dir / (form + "-" + std::to_string(mb) + ".dxf"),
                                     form != std::string("ordinary")});
                }
                return round;
            },
            {"TUVEL_HOST_HOME=" + (dir / "home").string()});
    if (!opened.error.empty()) {
        state.SkipWithError(opened.error.c_str());
        return;
    }
    for (const auto& [tag, bin] : gPeers.builds()) {
        for (const char* form : kForms) {
            const std::string key = tag + form;
            benchrounds::putSpread(state, key + "_s", opened.seconds[key]);
            benchrounds::putSpread(state, key + "_rss_MB", opened.peakMB[key]);
            state.counters[key + "_MB"] = benchrounds::median(opened.heldMB[key]);
        }
    }
    state.counters["file_MB"] =
        double(fs::file_size(dir / ("ordinary-" + std::to_string(mb) + ".dxf"))) / double(kMB);
    state.SetLabel("load " + loadBefore + " -> " + benchrounds::loadAverage());
}

void sizes(benchmark::internal::Benchmark* b)
{
    for (long mb : sizesInMB())
        b->Arg(mb);
}
BENCHMARK(BM_RefuseLinelessFile)->Apply(sizes)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    return benchsurvey::runWithPeers(argc, argv, gPeers);
}
