// TriangulateBench.cpp - the Triangulate command as a user waits for it:
// the host program with both plug-ins imports a NEZ file of n survey points
// and runs Triangulate; the host's --timings table gives that command's wall
// time. Its peer, in this process and in alternating rounds, is the bare
// mesh of the same points: the mesh library's Delaunay triangulation with
// the switches the model uses, on the plan positions read from the file.
//
// Goals: Triangulate costs at most 4 times the bare mesh, and its cost per
// point grows from a hundred thousand to a million points by at most 1.3.
//
// The points sample the shared laser survey's surface as bench_mainjob
// makes them, at the density of a million over 3.2 by 3.5 km:
//   uniform  the survey stretched over the whole site;
//   tiled    mirrored copies of the survey at its hundred-thousand scale.
// Both place the points uniformly in plan; the tiled terrain leaves out the
// points outside each copy's hull.
//
// Options (before Google Benchmark's own):
//   --sizes=100000,1000000   the sizes (default both)
//   --terrain=uniform|tiled|both   (default both)
//   --rounds=N          alternating rounds per case (default 5)
//   --reference=DIR     another build's bin folder, run as a third peer
//   --keep=DIR          make the files in DIR and keep them
//   --make-only         with --keep: make them and stop (for perf record:
//                       each size's folder has tri.scr and a run.sh)
// Runs of a million points hold several hundred MB: run them under
// `flock /tmp/bench-big.lock`.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "BenchRounds.h"
#include "CDtm.h"
#include "LaserSurvey.h"
#include "SurveyHost.h"
#include "QVMesh.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Settings {
    std::vector<int> sizes{100000, 1000000};
    std::vector<std::string> terrains{"uniform", "tiled"};
    int rounds = 5;
    std::string reference;
    std::string keep;
    bool makeOnly = false;
};

Settings& settings()
{
    static Settings s;
    return s;
}

// ---------------------------------------------------------------------------
// The points.

// The site's scale against the survey for n points (a million spread over
// four times its sides).
double scaleFor(int n)
{
    return 3.98 * std::sqrt(n / 1e6);
}

// Writes n points of the terrain to nez; false when it cannot.
bool writePoints(benchsurvey::SurveyHost& s, int n, bool tiled, const fs::path& nez)
{
    const double w = s.xmax - s.xmin, h = s.ymax - s.ymin;
    const double scale = scaleFor(n), tile = scaleFor(100000);
    std::mt19937_64 random(std::uint64_t(n) * 104729u + (tiled ? 2u : 1u));
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::normal_distribution<double> noise(0.0, 0.05);
    // Folds a distance along the site back into one copy of the survey.
    auto fold = [](double t, double period) {
        const double m = std::fmod(t, 2 * period);
        return m > period ? 2 * period - m : m;
    };
    std::ofstream out(nez, std::ios::binary);
    out << "; " << n << " points of the laser survey's surface\r\n";
    char line[128];
    for (int i = 1; i <= n;) {
        const double ex = u(random) * w * scale, ey = u(random) * h * scale;
        const double sx = tiled ? s.xmin + fold(ex / tile, w) : s.xmin + ex / scale;
        const double sy = tiled ? s.ymin + fold(ey / tile, h) : s.ymin + ey / scale;
        const double z = s.model->getElevTE(sx, sy, 0);
        if (z == kNoValue)
            continue;
        const double east = 638252.0 + ex, north = 219977.0 + ey;
        const double elev = 102.0 + (z - 102.0) * (tiled ? tile : scale) + noise(random);
        out.write(line, std::snprintf(line, sizeof line, "%d %.3f %.3f %.3f GND\r\n", i, north,
                                      east, elev));
        ++i;
    }
    return bool(out);
}

// The plan positions of a NEZ file as the mesh library takes them.
std::vector<double> planPositions(const fs::path& nez)
{
    std::ifstream in(nez, std::ios::binary);
    std::vector<double> xy;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == ';')
            continue;
        const char* p = line.data();
        const char* end = p + line.size();
        double v[3] = {0, 0, 0};
        for (int k = -1; k < 2; ++k) {
            while (p < end && *p == ' ')
                ++p;
            double d = 0;
            p = std::from_chars(p, end, d).ptr;
            while (p < end && *p != ' ')
                ++p;
            if (k >= 0)
                v[k] = d;
        }
        xy.push_back(v[1]); // east
        xy.push_back(v[0]); // north
    }
    return xy;
}

// ---------------------------------------------------------------------------
// The peers.

// The bare mesh: the seconds of the Delaunay triangulation alone.
double bareMeshSeconds(std::vector<double>& xy)
{
    triangulateio in{}, out{};
    in.pointlist = xy.data();
    in.numberofpoints = static_cast<int>(xy.size() / 2);
    const double t =
        benchrounds::seconds([&] { triangulate(L"QzecpS1Y", &in, &out, nullptr, 0, nullptr); });
    for (void* list : {static_cast<void*>(out.pointlist), static_cast<void*>(out.pointmarkerlist),
                       static_cast<void*>(out.trianglelist), static_cast<void*>(out.segmentlist),
                       static_cast<void*>(out.segmentmarkerlist), static_cast<void*>(out.edgelist),
                       static_cast<void*>(out.edgemarkerlist)})
        std::free(list);
    return t;
}

// Runs bin's cadhost on dir/tri.scr and gives the seconds of its
// Triangulate step, or a negative value with the reason in error.
double triangulateSeconds(const std::string& bin, const fs::path& dir, std::string& error)
{
    const fs::path transcript = dir / "transcript.txt";
    std::vector<std::string> args =
        benchsurvey::cadhostCommand(bin, (dir / "tri.scr").string(), (dir / "site.dxf").string());
    std::vector<std::string> env = {"TUVEL_HOST_HOME=" + (dir / "home").string()};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "TUVEL_HOST_HOME=", 16) != 0)
            env.push_back(*e);
    std::vector<char*> argv, envp;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, transcript.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        error = bin + "/cadhost failed: see " + transcript.string();
        return -1;
    }
    std::ifstream in(transcript, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    const std::size_t table = all.rfind("\nTimings (");
    const std::size_t row = all.find("\n  Triangulate ", table == std::string::npos ? 0 : table);
    if (table == std::string::npos || row == std::string::npos) {
        error = "no Triangulate timing in " + transcript.string();
        return -1;
    }
    return std::atof(all.c_str() + row + 15);
}

// ---------------------------------------------------------------------------
// The cases.

struct Case {
    fs::path dir;
    std::vector<double> xy;
};

struct Workspace {
    fs::path root;
    std::map<std::pair<std::string, int>, Case> cases;
    std::string error;
    ~Workspace()
    {
        std::error_code ec;
        if (settings().keep.empty() && !root.empty())
            fs::remove_all(root, ec);
    }
};

Workspace& workspace()
{
    static Workspace w;
    return w;
}

std::string makeCases()
{
    Workspace& w = workspace();
    w.root = settings().keep.empty()
                 ? fs::temp_directory_path() / ("bench-tri-" + std::to_string(::getpid()))
                 : fs::path(settings().keep);
    benchsurvey::SurveyHost surface(w.root / "surface-home");
    if (!surface.error.empty())
        return surface.error;
    for (const std::string& terrain : settings().terrains)
        for (int n : settings().sizes) {
            Case c;
            c.dir = w.root / (terrain + "-" + std::to_string(n));
            fs::create_directories(c.dir / "home");
            if (!writePoints(surface, n, terrain == "tiled", c.dir / "site.nez"))
                return "cannot write " + (c.dir / "site.nez").string();
            std::ofstream(c.dir / "tri.scr", std::ios::binary)
                << "OpenSurvPointFile\n"
                << (c.dir / "site.nez").string() << "\nTriangulate\n";
            std::ofstream(c.dir / "run.sh", std::ios::binary)
                << "#!/bin/sh\n# the host on tri.scr: put perf record before it\ncd \"$(dirname "
                   "\"$0\")\" && TUVEL_HOST_HOME=\"$PWD/home\" \"${BIN:-"
                << benchsurvey::programFolder()
                << "}/cadhost\" --no-startup --timings --load \"${BIN:-"
                << benchsurvey::programFolder() << "}/TUVLSiteWork.zrx\" --load \"${BIN:-"
                << benchsurvey::programFolder() << "}/TUVLDtm.zrx\" --script tri.scr site.dxf\n";
            fs::permissions(c.dir / "run.sh", fs::perms::owner_exec, fs::perm_options::add);
            c.xy = planPositions(c.dir / "site.nez");
            w.cases[{terrain, n}] = std::move(c);
        }
    return {};
}

// (terrain, n) -> median seconds of this build's Triangulate and of the
// reference's, per point.
std::map<std::pair<std::string, int>, double>& perPoint(bool reference)
{
    static std::map<std::pair<std::string, int>, double> own, other;
    return reference ? other : own;
}

// Sets <key>, <key>_lo and <key>_hi: the median and spread of v.
void put(benchmark::State& state, const std::string& key, const std::vector<double>& v)
{
    state.counters[key] = benchrounds::median(v);
    state.counters[key + "_lo"] = *std::min_element(v.begin(), v.end());
    state.counters[key + "_hi"] = *std::max_element(v.begin(), v.end());
}

// The rounds alternate which of the host and the mesh runs first (as
// BenchRounds' timeAgainstPeer does); the host's figure is its command's
// own time from its table, not the whole run's.
void BM_Triangulate(benchmark::State& state, std::string terrain, int n)
{
    Workspace& w = workspace();
    if (!w.error.empty()) {
        state.SkipWithError(w.error.c_str());
        return;
    }
    Case& c = w.cases.at({terrain, n});
    const std::string bin = benchsurvey::programFolder();
    for (auto _ : state) {
        std::string error;
        std::vector<double> tri, mesh, ratio, reference;
        bareMeshSeconds(c.xy); // warm-up
        for (int r = 0; r < settings().rounds && error.empty(); ++r) {
            double m = 0;
            if (r % 2 == 0)
                m = bareMeshSeconds(c.xy);
            const double t = triangulateSeconds(bin, c.dir, error);
            if (!settings().reference.empty() && error.empty())
                reference.push_back(triangulateSeconds(settings().reference, c.dir, error));
            if (r % 2 == 1)
                m = bareMeshSeconds(c.xy);
            tri.push_back(t);
            mesh.push_back(m);
            ratio.push_back(t / m);
        }
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(benchrounds::median(tri));
        put(state, "Triangulate_s", tri);
        put(state, "mesh_s", mesh);
        put(state, "ratio", ratio);
        perPoint(false)[{terrain, n}] = benchrounds::median(tri) / n;
        if (!reference.empty()) {
            put(state, "reference_s", reference);
            perPoint(true)[{terrain, n}] = benchrounds::median(reference) / n;
        }
    }
}

// The growth of the cost per point from each size to the next, per terrain.
void printGrowth()
{
    for (bool reference : {false, true})
        for (const std::string& terrain : settings().terrains) {
            const auto& m = perPoint(reference);
            for (std::size_t i = 1; i < settings().sizes.size(); ++i) {
                const auto a = m.find({terrain, settings().sizes[i - 1]});
                const auto b = m.find({terrain, settings().sizes[i]});
                if (a != m.end() && b != m.end())
                    std::printf("%s %s: Triangulate cost per point %d -> %d: x%.2f\n",
                                reference ? "reference" : "this build", terrain.c_str(),
                                settings().sizes[i - 1], settings().sizes[i],
                                b->second / a->second);
            }
        }
}

std::vector<std::string> split(const std::string& list)
{
    std::vector<std::string> out;
    std::stringstream in(list);
    for (std::string item; std::getline(in, item, ',');)
        out.push_back(item);
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    Settings& s = settings();
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&a](const char* key) {
            return a.rfind(key, 0) == 0 ? a.substr(std::strlen(key)) : std::string();
        };
        if (!value("--sizes=").empty()) {
            s.sizes.clear();
            for (const std::string& n : split(value("--sizes=")))
                s.sizes.push_back(std::atoi(n.c_str()));
        } else if (!value("--terrain=").empty()) {
            const std::string t = value("--terrain=");
            s.terrains = t == "both" ? std::vector<std::string>{"uniform", "tiled"}
                                     : std::vector<std::string>{t};
        } else if (!value("--rounds=").empty()) {
            s.rounds = std::max(1, std::atoi(value("--rounds=").c_str()));
        } else if (!value("--reference=").empty()) {
            s.reference = value("--reference=");
        } else if (!value("--keep=").empty()) {
            s.keep = value("--keep=");
        } else if (a == "--make-only") {
            s.makeOnly = true;
        } else {
            rest.push_back(argv[i]);
        }
    }
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    const std::string loadBefore = benchrounds::loadAverage();
    workspace().error = makeCases();
    if (s.makeOnly) {
        std::printf("%s\n", workspace().error.empty() ? workspace().root.c_str()
                                                      : workspace().error.c_str());
        return workspace().error.empty() ? 0 : 1;
    }
    for (const std::string& terrain : s.terrains)
        for (int n : s.sizes)
            benchmark::RegisterBenchmark(
                ("Triangulate/" + terrain + "/" + std::to_string(n)).c_str(), BM_Triangulate,
                terrain, n)
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(1);
    benchmark::RunSpecifiedBenchmarks();
    printGrowth();
    std::printf("load before: %s, after: %s\n", loadBefore.c_str(),
                benchrounds::loadAverage().c_str());
    benchmark::Shutdown();
    return 0;
}
