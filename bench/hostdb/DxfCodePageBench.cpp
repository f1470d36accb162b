// DxfCodePageBench.cpp - opening a drawing of a release before AC1021 as a
// user does (the host program given the drawing), in ASCII and with text
// in its code page, for the time and the memory the open takes.
//
// The drawing is the survey drawing of the host's other database benchmarks
// (SurveyDrawing.h: points with extended data, the faces of their
// triangulation, contours), saved and made a drawing of AC1015 whose header
// names the code page 949. Three forms of it:
//   ascii    as it is;
//   comment  one comment holding a byte of a code page (a "Ü" of 1252);
//   korean   every entity on a layer with a Korean name in code page 949.
// A file in a code page should open in about the time and the memory of the
// same file in ASCII: the figures to compare are the ratios of the other
// two forms to ascii.
//
// Each open runs bin's cadhost (--no-startup --timings, an empty script,
// the drawing on the command line) as a child process: its "(open)" row
// gives the wall time of the open and the most memory the host held while
// it ran, and wait4 the peak resident size of the whole process. The forms
// run in alternating order, round after round; with --reference=DIR the same
// opens of DIR's cadhost (a build from before a change) run interleaved
// with this build's in every round, and their figures are reported beside.
//
// Options (before Google Benchmark's own):
//   --reference=DIR  the bin folder of a reference build, run as a peer
//   --rounds=N       rounds (default 5)
// BENCH_DXFCODEPAGE_POINTS sets the point count (default 250000: a drawing
// of about 100 MB).
#include "ZcDb.h"

#include "../common/BenchRounds.h"
#include "CadhostSession.h"
#include "SurveyDrawing.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

benchsurvey::BuildPeers gPeers;

const char* const kForms[] = {"ascii", "comment", "korean"};

std::string readAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeAll(const fs::path& p, const std::string& text)
{
    std::ofstream(p, std::ios::binary) << text;
}

// The saved drawing as a drawing of AC1015 in code page 949, in its three
// forms, into dir; false when the drawing could not be made.
bool makeDrawings(const fs::path& dir, long points)
{
    const fs::path saved = dir / "saved.dxf";
    {
        ZcDbDatabase db;
        benchdb::addSurveyTerrain(db, points);
        if (db.saveAs(saved.wstring().c_str()) != Zcad::eOk)
            return false;
    }
    std::string text = readAll(saved);
    fs::remove(saved);
    const std::string version = "$ACADVER\n  1\nAC1027\n";
    const std::size_t at = text.find(version);
    if (at == std::string::npos)
        return false;
    text.replace(at, version.size(), "$ACADVER\n  1\nAC1015\n  9\n$DWGCODEPAGE\n  3\nANSI_949\n");
    writeAll(dir / "ascii.dxf", text);
    writeAll(dir / "comment.dxf", "999\n\xDC\n" + text);
    // Every entity's layer "0" becomes 측점 in code page 949.
    const std::string zero = "\n  8\n0\n", korean = "\n  8\n\xC3\xF8\xC1\xA1\n";
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    std::size_t from = 0;
    const std::size_t entities = text.find("\nENTITIES\n");
    for (std::size_t k = text.find(zero, entities); k != std::string::npos;
         k = text.find(zero, from)) {
        out.append(text, from, k - from);
        out += korean;
        from = k + zero.size();
    }
    out.append(text, from, std::string::npos);
    writeAll(dir / "korean.dxf", out);
    return true;
}

void BM_OpenCodePageDrawing(benchmark::State& state)
{
    const long n = benchdb::countFromEnv("BENCH_DXFCODEPAGE_POINTS", 250000);
    const benchsurvey::ScratchFolder scratch("bench_dxfcodepage");
    const fs::path& dir = scratch.path();
    if (!makeDrawings(dir, n)) {
        state.SkipWithError("the drawing could not be made");
        return;
    }
    const std::string loadBefore = benchrounds::loadAverage();
    benchsurvey::OpenedInRounds opened;
    for (auto _ : state)
        opened = benchsurvey::openInRounds(gPeers, dir, [&dir](int r) {
            std::vector<benchsurvey::DrawingToOpen> round;
            for (int k = 0; k < 3; ++k) {
                const std::string form = kForms[r % 2 ? 2 - k : k];
                round.push_back({form, dir / (form + ".dxf")});
            }
            return round;
        });
    if (!opened.error.empty()) {
        state.SkipWithError(opened.error.c_str());
        return;
    }
    for (const auto& [tag, bin] : gPeers.builds()) {
        for (const char* form : kForms) {
            const std::string key = tag + form;
            benchrounds::putSpread(state, key + "_s", opened.seconds[key]);
            state.counters[key + "_MB"] = benchrounds::median(opened.heldMB[key]);
            state.counters[key + "_rss_MB"] = benchrounds::median(opened.peakMB[key]);
        }
        for (const char* form : {"comment", "korean"}) {
            const std::string key = tag + form, base = tag + "ascii";
            state.counters[key + "_per_ascii_s"] =
                state.counters[key + "_s"] / state.counters[base + "_s"];
            state.counters[key + "_per_ascii_rss"] =
                state.counters[key + "_rss_MB"] / state.counters[base + "_rss_MB"];
        }
    }
    state.counters["file_MB"] = double(fs::file_size(dir / "ascii.dxf")) / (1024.0 * 1024.0);
    state.SetLabel("points " + std::to_string(n) + ", load " + loadBefore + " -> " +
                   benchrounds::loadAverage());
}
BENCHMARK(BM_OpenCodePageDrawing)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    return benchsurvey::runWithPeers(argc, argv, gPeers);
}
