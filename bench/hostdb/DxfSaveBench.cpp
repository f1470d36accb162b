// DxfSaveBench.cpp - saving a survey drawing, against the bare formatting of
// the numbers its file holds, and the audit every save runs, against the
// save.
//
// The drawing is a whole survey as the suite leaves it: a million survey
// points (POINT entities with the survey's extended data), the two 3DFACEs
// of every cell of their lattice (about two million) and some contour
// polylines; BENCH_DXFSAVE_POINTS overrides the point count (for a quick
// run). The save is ZcDbDatabase::saveAs, as a user's QSAVE: audit, text,
// the file synced and put in place of the old one. Its peer formats every
// real of the same file (taken from the file saved once before the rounds)
// with std::to_chars (shortest) after its group-code line, into a large
// buffer that goes to one file stream: what no writer of the same file can
// do without. The time the peer's file takes to sync right after it is
// written is told beside it (peer_sync_s, median of five): the save syncs
// its file before it puts it in place, a cost no formatting removes.
//
// Rounds alternate case and peer after a warm-up (BenchRounds.h); the label
// gives the machine's load at the start and the end. Timings on a shared
// machine vary by a quarter from run to run: compare the ratios.
#include "../common/BenchRounds.h"
#include "HostDxf.h"
#include "SurveyDrawing.h"
#include "ZcDb.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr int kRounds = 5;

struct Fixture {
    long points = 0;
    std::unique_ptr<ZcDbDatabase> db;
    std::filesystem::path file, peerFile;
    // Every real of the saved file with its group code, in file order.
    std::vector<std::pair<int, double>> reals;
    std::uintmax_t fileBytes = 0;
};

bool realCode(int c)
{
    return (c >= 10 && c <= 59) || (c >= 110 && c <= 149) || (c >= 210 && c <= 239) ||
           (c >= 460 && c <= 469) || (c >= 1010 && c <= 1059);
}

std::vector<std::pair<int, double>> realsOf(const std::filesystem::path& file)
{
    std::vector<std::pair<int, double>> out;
    std::ifstream in(file, std::ios::binary);
    std::string code, value;
    while (std::getline(in, code) && std::getline(in, value)) {
        int c = 0;
        std::string_view t(code);
        while (!t.empty() && t.front() == ' ')
            t.remove_prefix(1);
        std::from_chars(t.data(), t.data() + t.size(), c);
        double v = 0;
        if (realCode(c) &&
            std::from_chars(value.data(), value.data() + value.size(), v).ec == std::errc())
            out.emplace_back(c, v);
    }
    return out;
}

std::filesystem::path tempFile(const char* what)
{
    return std::filesystem::temp_directory_path() /
           ("bench_dxfsave_" + std::to_string(::getpid()) + what);
}

std::unique_ptr<Fixture> gFixture;

Fixture& fixture()
{
    if (!gFixture) {
        gFixture = std::make_unique<Fixture>();
        Fixture& x = *gFixture;
        x.points = benchdb::countFromEnv("BENCH_DXFSAVE_POINTS", 1000000);
        x.db = std::make_unique<ZcDbDatabase>();
        benchdb::addSurveyTerrain(*x.db, x.points);
        x.file = tempFile(".dxf");
        x.peerFile = tempFile("_peer.txt");
        if (x.db->saveAs(x.file.wstring().c_str()) == Zcad::eOk) {
            x.reals = realsOf(x.file);
            x.fileBytes = std::filesystem::file_size(x.file);
        }
    }
    return *gFixture;
}

// The peer: code lines and shortest reals into a large buffer, one stream.
void bareFormat(const Fixture& f)
{
    constexpr std::size_t kBuffer = std::size_t(16) << 20;
    constexpr std::size_t kSize = kBuffer + 64;
    std::unique_ptr<char[]> buf(new char[kSize]);
    std::ofstream out(f.peerFile, std::ios::binary | std::ios::trunc);
    std::size_t n = 0;
    for (const auto& [code, v] : f.reals) {
        char* p = buf.get() + n;
        char* c = std::to_chars(p + 3, p + 16, code).ptr;
        // Right-aligned in three columns.
        std::size_t digits = std::size_t(c - (p + 3));
        if (digits < 3) {
            std::memmove(p + 3 - digits, p + 3, digits);
            std::memset(p, ' ', 3 - digits);
            c = p + 3;
        } else {
            std::memmove(p, p + 3, digits);
            c = p + digits;
        }
        *c++ = '\n';
        c = std::to_chars(c, buf.get() + kSize, v).ptr;
        *c++ = '\n';
        n = std::size_t(c - buf.get());
        if (n >= kBuffer) {
            out.write(buf.get(), std::streamsize(n));
            n = 0;
        }
    }
    out.write(buf.get(), std::streamsize(n));
}

double syncSeconds(const std::filesystem::path& file)
{
    int fd = ::open(file.c_str(), O_RDONLY);
    if (fd < 0)
        return -1;
    double s = benchrounds::seconds([fd] { ::fsync(fd); });
    ::close(fd);
    return s;
}

void label(benchmark::State& state, const std::string& loadBefore, const Fixture& f)
{
    state.counters["points"] = double(f.points);
    state.counters["reals"] = double(f.reals.size());
    state.counters["file_MB"] = double(f.fileBytes) / 1e6;
    state.SetLabel("load " + loadBefore + " -> " + benchrounds::loadAverage());
}

void BM_SaveAgainstBareFormatting(benchmark::State& state)
{
    const std::string loadBefore = benchrounds::loadAverage();
    Fixture& f = fixture();
    if (f.reals.empty()) {
        state.SkipWithError("the drawing could not be saved");
        return;
    }
    bool failed = false;
    auto save = [&] { failed |= f.db->saveAs(f.file.wstring().c_str()) != Zcad::eOk; };
    auto bare = [&] { bareFormat(f); };
    for (auto _ : state) {
        benchrounds::timeAgainstPeer(state, kRounds, "save", save, "bare", bare);
        // The sync of a file just written, as the save syncs its own.
        std::vector<double> sync;
        for (int r = 0; r < kRounds; ++r) {
            bareFormat(f);
            sync.push_back(syncSeconds(f.peerFile));
        }
        state.counters["peer_sync_s"] = benchrounds::median(sync);
    }
    if (failed)
        state.SkipWithError("a save failed");
    label(state, loadBefore, f);
}
BENCHMARK(BM_SaveAgainstBareFormatting)->Iterations(1)->Unit(benchmark::kSecond);

void BM_AuditAgainstSave(benchmark::State& state)
{
    const std::string loadBefore = benchrounds::loadAverage();
    Fixture& f = fixture();
    std::size_t findings = 0;
    bool failed = false;
    auto audit = [&] {
        host::Auditor a;
        a.run(*f.db);
        findings += a.errors().size() + a.fixes().size();
    };
    auto save = [&] { failed |= f.db->saveAs(f.file.wstring().c_str()) != Zcad::eOk; };
    for (auto _ : state)
        benchrounds::timeAgainstPeer(state, kRounds, "audit", audit, "save", save);
    if (findings)
        state.SkipWithError("the audit found something in a clean drawing");
    if (failed)
        state.SkipWithError("a save failed");
    label(state, loadBefore, f);
}
BENCHMARK(BM_AuditAgainstSave)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gFixture) {
        std::filesystem::remove(gFixture->file);
        std::filesystem::remove(gFixture->peerFile);
        // The drawing goes before the host's own statics do.
        gFixture.reset();
    }
    return 0;
}
