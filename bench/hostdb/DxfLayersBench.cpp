// DxfLayersBench.cpp - opening a drawing of many layers as a user does (the
// host program given the drawing), against a drawing of as many entities on
// one layer.
//
// For each size n (50,000, 100,000 and 200,000) two drawings, saved by the
// host:
//   layers  n layers, one LINE on each (a survey whose points each carry a
//           code of their own gives such a drawing);
//   lines   n LINEs on layer "0".
// Opening the first should cost about what the second costs, and grow with
// n as it does: the figures to compare are layers_s against lines_s at
// each size, and the ratio from one size to the next.
//
// Each open runs bin's cadhost (--no-startup --timings, an empty script,
// the drawing on the command line) as a child process, as the code-page
// benchmark does. The two drawings of a size run in alternating order,
// round after round; with --reference=DIR the same opens of DIR's cadhost
// run interleaved with this build's in every round.
//
// Options (before Google Benchmark's own):
//   --reference=DIR  the bin folder of a reference build, run as a peer
//   --rounds=N       rounds (default 5)
//   --sizes=A,B,...  the layer counts (default 50000,100000,200000)
#include "ZcDb.h"
#include "ZcDbDatabase.h"
#include "ZcDbEntities.h"

#include "../common/BenchRounds.h"
#include "CadhostSession.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

benchsurvey::BuildPeers gPeers;
std::vector<long> gSizes = {50000, 100000, 200000};

// n LINEs, on a layer of their own each or all on "0", saved as path.
bool makeDrawing(const fs::path& path, long n, bool layerEach)
{
    ZcDbDatabase db;
    ZcDbLayerTable* layers = nullptr;
    ZcDbBlockTableRecord* space = nullptr;
    if (db.getLayerTable(layers, ZcDb::kForWrite) != Zcad::eOk)
        return false;
    if (zcdbOpenObject(space, db.modelSpaceId(), ZcDb::kForWrite) != Zcad::eOk) {
        layers->close();
        return false;
    }
    bool ok = true;
    for (long i = 0; i < n && ok; ++i) {
        auto* line = new ZcDbLine(ZcGePoint3d(double(i), 0, 0), ZcGePoint3d(double(i), 1, 0));
        if (layerEach) {
            auto* layer = new ZcDbLayerTableRecord;
            layer->setName((L"CODE" + std::to_wstring(i)).c_str());
            ZcDbObjectId id;
            ok = layers->add(id, layer) == Zcad::eOk;
            layer->close();
            ok = ok && line->setLayer(id) == Zcad::eOk;
        }
        ok = ok && space->appendZcDbEntity(line) == Zcad::eOk;
        if (ok)
            line->close();
        else
            delete line;
    }
    space->close();
    layers->close();
    return ok && db.saveAs(path.wstring().c_str()) == Zcad::eOk;
}

void BM_OpenDrawingOfManyLayers(benchmark::State& state)
{
    const benchsurvey::ScratchFolder scratch("bench_dxflayers");
    const fs::path& dir = scratch.path();
    for (long n : gSizes)
        if (!makeDrawing(dir / ("layers" + std::to_string(n) + ".dxf"), n, true) ||
            !makeDrawing(dir / ("lines" + std::to_string(n) + ".dxf"), n, false)) {
            state.SkipWithError("the drawings could not be made");
            return;
        }
    const std::string loadBefore = benchrounds::loadAverage();
    benchsurvey::OpenedInRounds opened;
    for (auto _ : state)
        opened = benchsurvey::openInRounds(gPeers, dir, [&dir](int r) {
            std::vector<benchsurvey::DrawingToOpen> round;
            for (long n : gSizes)
                for (int k = 0; k < 2; ++k) {
                    const std::string file = ((k + r) % 2 ? "lines" : "layers") + std::to_string(n);
                    round.push_back({file, dir / (file + ".dxf")});
                }
            return round;
        });
    if (!opened.error.empty()) {
        state.SkipWithError(opened.error.c_str());
        return;
    }
    for (const auto& [tag, bin] : gPeers.builds())
        for (long n : gSizes) {
            for (const char* form : {"layers", "lines"}) {
                const std::string key = tag + form + std::to_string(n);
                benchrounds::putSpread(state, key + "_s", opened.seconds[key]);
                state.counters[key + "_MB"] = benchrounds::median(opened.heldMB[key]);
            }
            const std::string size = std::to_string(n);
            state.counters[tag + "layers_per_lines" + size] =
                state.counters[tag + "layers" + size + "_s"] /
                state.counters[tag + "lines" + size + "_s"];
        }
    state.SetLabel("load " + loadBefore + " -> " + benchrounds::loadAverage());
}
BENCHMARK(BM_OpenDrawingOfManyLayers)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    // --sizes=A,B,... beside the peers' options.
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--sizes=", 0) != 0) {
            args.push_back(argv[i]);
            continue;
        }
        gSizes.clear();
        std::stringstream list(a.substr(8));
        for (std::string n; std::getline(list, n, ',');)
            if (std::atol(n.c_str()) > 0)
                gSizes.push_back(std::atol(n.c_str()));
    }
    return benchsurvey::runWithPeers(int(args.size()), args.data(), gPeers);
}
