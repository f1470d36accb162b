// CadhostSession.cpp - a host program's session, run and its timings read.
#include "CadhostSession.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "BenchRounds.h"
#include "SurveyHost.h"

// Runs host programs as child processes and turns the timings table they print into figures.
// runTimedSession and openDrawingWith each prepare a script or settings and an environment, then
// go through runTimedCommand, which forks, waits and parses the transcript. openInRounds repeats
// openDrawingWith over rounds, drawings and builds. A failed run is told in the result's error
// string, to be looked at before the figures. The other functions take a benchmark's own options
// off the command line, which has to happen before Google Benchmark is initialised, and print
// summaries.
extern char** environ;

namespace benchsurvey {

TimedSession runTimedSession(const std::string& bin, const std::filesystem::path& dir,
                             const std::filesystem::path& script,
                             const std::filesystem::path& drawing,
                             const std::filesystem::path& home, const std::string& ini,
                             const std::filesystem::path& transcript,
                             const std::vector<std::string>& more)
{
    std::filesystem::create_directories(home / "windows");
    std::ofstream(home / "windows" / "TUVEL.ini", std::ios::binary) << ini;
    std::vector<std::string> env = more;
    env.push_back("TUVEL_HOST_HOME=" + home.string());
    // The environment's own, but for the variables set here.
    auto named = [](const std::string& var, const char* entry) {
        // The comparison takes in the '=', so "HOME=" does not match an entry "HOMEDIR=x". Each
        // variable passed in needs its '=': without one, eq + 1 wraps to 0 and every entry would
        // match.
        const std::size_t eq = var.find('=');
        return std::strncmp(entry, var.c_str(), eq + 1) == 0;
    };
    // The count is fixed before the loop because env grows in it; inherited entries are compared
    // only with the variables set here.
    const std::size_t own = env.size();
    // An inherited TUVEL_WINDOWS_DIR is dropped even when nothing replaces it; one given in more
    // still reaches the host.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "TUVEL_WINDOWS_DIR=", 18) != 0 &&
            std::none_of(env.begin(), env.begin() + static_cast<std::ptrdiff_t>(own),
                         [&](const std::string& v) { return named(v, *e); }))
            env.push_back(*e);
    TimedSession r = runTimedCommand(cadhostCommand(bin, script.string(), drawing.string()), dir,
                                     std::move(env), transcript);
    if (!r.error.empty())
        r.error += " (" + script.string() + ")";
    return r;
}

// Needs at least the program in args, given as a path, since execve does not search PATH. argv and
// envp point into the strings of args and env, so neither vector may change between filling them
// and execve.
TimedSession runTimedCommand(std::vector<std::string> args, const std::filesystem::path& dir,
                             std::vector<std::string> env, const std::filesystem::path& transcript)
{
    TimedSession r;
    std::vector<char*> argv, envp;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0) {
        r.error = "fork failed";
        return r;
    }
    if (pid == 0) {
        // The transcript is opened before chdir, so that a relative path means the same file here
        // and when the parent reads it back. Relative paths in args are resolved in dir instead.
        // Only standard output is redirected; standard error stays the parent's.
        const int out = ::open(transcript.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || dup2(out, 1) < 0 || chdir(dir.c_str()) != 0)
            _exit(127);
        execve(argv[0], argv.data(), envp.data());
        // Reached only when execve fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent, which would otherwise run or be written twice.
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 rather than waitpid, because it also gives the resource usage of this one child. A
    // host killed by a signal has not exited, so its status becomes -1.
    const bool ended = wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status);
    r.status = ended ? WEXITSTATUS(status) : -1;
    std::ifstream in(transcript, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    r.transcript = text.str();
    if (r.status != 0) {
        r.error = args.front() + " failed: see " + transcript.string();
        return r;
    }
    // Linux gives ru_maxrss in kilobytes: 204800 becomes 200 MB.
    r.peakMB = double(usage.ru_maxrss) / 1024.0;
    // The last match is taken, so similar text printed earlier by a command does not count; the
    // newline ties it to the start of a line.
    const std::size_t table = r.transcript.rfind("\nTimings (");
    if (table == std::string::npos) {
        r.error = "no timings from " + args.front() + " (a build without --timings?)";
        return r;
    }
    std::istringstream rows(r.transcript.substr(table));
    std::string line;
    // The text starts at the newline before the table, so the first getline reads an empty line
    // and the second the "Timings (" heading.
    std::getline(rows, line);
    std::getline(rows, line);
    while (std::getline(rows, line)) {
        std::istringstream fields(line);
        TimedStep s;
        std::string unit;
        fields >> s.name;
        // The open's row has the drawing's path, read as one word, between its name and its time.
        // It is stored as "open", the name openDrawingWith looks for.
        if (s.name == "(open)") {
            std::string path;
            fields >> path;
            s.name = "open";
        }
        // Lines that do not go on with a number, a unit and a number are passed over, so steps can
        // be empty without an error. "SAVE 0.5 s 80" gives SAVE, 0.5 and 80.
        if (s.name != "total" && fields >> s.seconds >> unit >> s.megabytes)
            r.steps.push_back(s);
    }
    return r;
}

DrawingOpen openDrawingWith(const std::string& bin, const std::filesystem::path& dir,
                            const std::filesystem::path& drawing,
                            const std::vector<std::string>& more)
{
    DrawingOpen r;
    const std::filesystem::path script = dir / "empty.scr", transcript = dir / "transcript.txt";
    std::ofstream(script, std::ios::binary).close();
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    env.insert(env.end(), more.begin(), more.end());
    const TimedSession run = runTimedCommand({bin + "/cadhost", "--no-startup", "--timings",
                                              "--script", script.string(), drawing.string()},
                                             dir, std::move(env), transcript);
    if (!run.error.empty()) {
        r.error = run.error;
        return r;
    }
    if (run.steps.empty() || run.steps.front().name != "open") {
        r.error = "no time of the open from " + bin + "/cadhost";
        return r;
    }
    // A refusal is read from the output, not from the exit status: a host that ended with another
    // status than 0 has already returned as an error.
    r.refused = run.transcript.find("Cannot open") != std::string::npos;
    r.peakMB = run.peakMB;
    r.seconds = run.steps.front().seconds;
    r.heldMB = run.steps.front().megabytes;
    return r;
}

std::string BuildPeers::thisBuild()
{
    // The link gives the running program whatever argv[0] or the current folder is. If it cannot
    // be read, the result is an empty string.
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().string();
}

std::vector<std::pair<std::string, std::string>> BuildPeers::builds() const
{
    std::vector<std::pair<std::string, std::string>> out = {{"", thisBuild()}};
    if (!reference.empty())
        out.push_back({"ref_", reference});
    return out;
}

int runWithPeers(int argc, char** argv, BuildPeers& peers)
{
    std::vector<char*> rest = takeBuildPeers(argc, argv, peers);
    int n = int(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

OpenedInRounds openInRounds(const BuildPeers& peers, const std::filesystem::path& dir,
                            const std::function<std::vector<DrawingToOpen>(int round)>& drawings,
                            const std::vector<std::string>& env)
{
    const std::vector<std::pair<std::string, std::string>> builds = peers.builds();
    OpenedInRounds out;
    for (int r = 0; r < peers.rounds && out.error.empty(); ++r)
        for (const DrawingToOpen& d : drawings(r))
            for (std::size_t b = 0; b < builds.size() && out.error.empty(); ++b) {
                // Rotates the order: with two builds, round 0 runs this one then the reference,
                // round 1 the reference then this one.
                const auto& [tag, bin] = builds[(std::size_t(r) + b) % builds.size()];
                const DrawingOpen o = openDrawingWith(bin, dir, d.file, env);
                out.error = o.error;
                if (out.error.empty() && o.refused != d.refused)
                    out.error =
                        bin + "/cadhost " + (o.refused ? "refused " : "opened ") + d.file.string();
                // Figures are added even for the run that set error, as zeros if the host gave
                // none, so callers must check error first.
                out.seconds[tag + d.key].push_back(o.seconds);
                out.heldMB[tag + d.key].push_back(o.heldMB);
                out.peakMB[tag + d.key].push_back(o.peakMB);
            }
    return out;
}

ScratchFolder::ScratchFolder(const std::string& name)
    : mPath(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid())))
{
    std::filesystem::create_directories(mPath);
}

ScratchFolder::~ScratchFolder()
{
    // The overload with an error code does not throw on a failed removal; an exception leaving a
    // destructor would end the program.
    std::error_code ec;
    std::filesystem::remove_all(mPath, ec);
}

std::vector<char*> takeBuildPeers(int argc, char** argv, BuildPeers& peers)
{
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--reference=", 0) == 0)
            peers.reference = a.substr(12);
        else if (a.rfind("--rounds=", 0) == 0)
            peers.rounds = std::max(1, std::atoi(a.c_str() + 9));
        else
            rest.push_back(argv[i]);
    }
    return rest;
}

void initializeInterleaved(int argc, char** argv)
{
    // Kept for the library, which may look at its arguments later.
    static std::vector<char*> args;
    args.assign(argv, argv + argc);
    static std::string interleave = "--benchmark_enable_random_interleaving=true";
    static std::string repetitions = "--benchmark_repetitions=5";
    bool hasInterleave = false, hasRepetitions = false;
    for (int i = 1; i < argc; ++i) {
        // Only the option's name is compared, so a value given by the user, "=false" included,
        // keeps the default from being added.
        hasInterleave |= std::strncmp(argv[i], "--benchmark_enable_random_interleaving", 38) == 0;
        hasRepetitions |= std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
    }
    if (!hasInterleave)
        args.push_back(interleave.data());
    if (!hasRepetitions)
        args.push_back(repetitions.data());
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
}

bool takeSizedSessionOptions(int& argc, char** argv, SizedSessionOptions& o)
{
    // The arguments kept are moved down over those taken, behind the program's name: "prog
    // --keep=d --x" leaves "prog --x" and argc 2.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--sizes=", 0) == 0) {
            // A list given replaces the caller's default sizes; "--sizes=" leaves none, and the
            // function returns false. stoi throws on an item that is no number.
            o.sizes.clear();
            std::istringstream list(a.substr(8));
            std::string item;
            while (std::getline(list, item, ','))
                o.sizes.push_back(std::stoi(item));
        } else if (a.rfind("--reference=", 0) == 0) {
            o.reference = a.substr(12);
        } else if (a.rfind("--keep=", 0) == 0) {
            o.keep = a.substr(7);
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    if (o.sizes.empty())
        std::fprintf(stderr, "--sizes needs at least one number of points\n");
    return !o.sizes.empty();
}

void printSamples(const char* title, const std::string& loadBefore, const SessionSamples& samples)
{
    std::printf("\n%s: median (lowest-highest) wall time\n", title);
    std::printf("load average (1, 5, 15 min): %s before, %s after\n", loadBefore.c_str(),
                benchrounds::loadAverage().c_str());
    // Entries come in the map's order: by build, then number of points, then what was timed. Each
    // needs at least one run, since the lowest and highest are dereferenced.
    for (const auto& [key, runs] : samples) {
        const auto& [build, n, what] = key;
        std::printf("  %-9s %8d points  %-10s %9.3f s (%.3f-%.3f), %zu runs\n", build.c_str(), n,
                    what.c_str(), benchrounds::median(runs),
                    *std::min_element(runs.begin(), runs.end()),
                    *std::max_element(runs.begin(), runs.end()), runs.size());
    }
}

void runWithSummary(const std::function<void(const std::string& loadBefore)>& summary)
{
    const std::string loadBefore = benchrounds::loadAverage();
    // The context has to be added before the run, as the report prints it at its head.
    benchmark::AddCustomContext("load average before", loadBefore);
    benchmark::RunSpecifiedBenchmarks();
    summary(loadBefore);
    benchmark::Shutdown();
}

std::vector<std::pair<std::string, std::string>> buildsToRun(const std::string& reference)
{
    std::vector<std::pair<std::string, std::string>> builds = {{"this", programFolder()}};
    if (!reference.empty())
        builds.emplace_back("reference", reference);
    return builds;
}

} // namespace benchsurvey
