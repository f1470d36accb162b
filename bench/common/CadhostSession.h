// CadhostSession.h - a session of a build's host program with both plug-ins
// on a script, timed command by command (cadhost --timings): what the
// benchmarks that measure what a user runs compare from one build to
// another.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace benchsurvey {

// One row of the host's --timings table: a command, its wall time and the
// most memory the host held while it ran.
struct TimedStep {
    std::string name;
    double seconds = 0.0;
    double megabytes = 0.0;
};

struct TimedSession {
    std::string error; // why the session gave no table
    std::vector<TimedStep> steps;
    double peakMB = 0.0;    // the process's peak
    std::string transcript; // also of a session that failed
    int status = 0;         // the host's exit status; -1 when it did not end by itself
};

// Runs bin's cadhost (cadhostCommand) in dir on script and drawing, with
// TUVEL_HOST_HOME=home, the settings file ini written in home's Windows
// folder and the environment's variables, then those of env ("NAME=value");
// its output goes to transcript. The session fails when the host ends with
// another status than 0 or writes no table.
TimedSession runTimedSession(const std::string& bin, const std::filesystem::path& dir,
                             const std::filesystem::path& script,
                             const std::filesystem::path& drawing,
                             const std::filesystem::path& home, const std::string& ini,
                             const std::filesystem::path& transcript,
                             const std::vector<std::string>& env = {});

// Runs the command line args (a cadhost with --timings) in dir with the
// environment env ("NAME=value", the whole of it), its output going to
// transcript, and reads the host's table: what runTimedSession runs.
TimedSession runTimedCommand(std::vector<std::string> args, const std::filesystem::path& dir,
                             std::vector<std::string> env, const std::filesystem::path& transcript);

// One drawing opened by a build's host program as a user opens it (its
// path on the command line, an empty script): the "(open)" row's wall time
// and the most memory the host held meanwhile, the process's peak resident
// size, and whether the host refused the drawing ("Cannot open").
struct DrawingOpen {
    double seconds = 0.0, heldMB = 0.0, peakMB = 0.0;
    bool refused = false;
    std::string error; // why there are no figures
};
// Runs bin's cadhost (--no-startup --timings) in dir on drawing, with the
// environment's variables, then those of env ("NAME=value").
DrawingOpen openDrawingWith(const std::string& bin, const std::filesystem::path& dir,
                            const std::filesystem::path& drawing,
                            const std::vector<std::string>& env = {});

// The options of a benchmark that runs builds' host programs side by side,
// taken out of argv (the rest goes to Google Benchmark):
//   --reference=DIR  the bin folder of a reference build, run as a peer
//   --rounds=N       rounds (default 5)
struct BuildPeers {
    std::string reference;
    int rounds = 5;
    // This build's bin folder: the benchmark program's own.
    static std::string thisBuild();
    // The builds to run, as (tag, bin folder): this build's tag is "" and
    // the reference's "ref_", the prefix of their figures' names.
    std::vector<std::pair<std::string, std::string>> builds() const;
};
std::vector<char*> takeBuildPeers(int argc, char** argv, BuildPeers& peers);

// Google Benchmark on what takeBuildPeers leaves of the command line; runs
// the benchmarks registered and shuts the library down.
int runWithPeers(int argc, char** argv, BuildPeers& peers);

// A drawing of a round, named by key, and whether the host is meant to
// refuse it.
struct DrawingToOpen {
    std::string key;
    std::filesystem::path file;
    bool refused = false;
};
// The figures of drawings opened in rounds, by the build's tag and the
// drawing's key ("ref_ascii"), one per round; error says why they stopped
// (a host that failed, or refused a drawing or opened one against what was
// meant).
struct OpenedInRounds {
    std::map<std::string, std::vector<double>> seconds, heldMB, peakMB;
    std::string error;
};
// Opens the drawings of each round with every build of peers in turn, the
// build that starts changing from round to round, as openDrawingWith does:
// the peers see the same machine.
OpenedInRounds openInRounds(const BuildPeers& peers, const std::filesystem::path& dir,
                            const std::function<std::vector<DrawingToOpen>(int round)>& drawings,
                            const std::vector<std::string>& env = {});

// A scratch folder of the benchmark, <temp>/<name>_<pid>, made at once and
// removed with everything in it on every way out.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return mPath; }

private:
    std::filesystem::path mPath;
};

// What a benchmark of sessions at several sizes takes from its command
// line before Google Benchmark reads the rest: --sizes=a,b,... (the numbers
// of points), --reference=DIR (the bin folder of a reference build, run as a
// peer) and --keep=DIR (make the files in DIR and keep them).
struct SizedSessionOptions {
    std::vector<int> sizes;
    std::string reference;
    std::string keep;
};
// Takes those options out of argv (sizes keeps its value unless given);
// false, after saying so on the error output, when --sizes names no size.
bool takeSizedSessionOptions(int& argc, char** argv, SizedSessionOptions& options);

// The builds a benchmark runs, as (name, bin folder): "this", and
// "reference" when a reference folder is given.
std::vector<std::pair<std::string, std::string>> buildsToRun(const std::string& reference);

// Wall times of the runs, in seconds, by build, number of points and what
// was timed.
using SessionSamples = std::map<std::tuple<std::string, int, std::string>, std::vector<double>>;
// The head of a summary (its title, the load average before the runs and
// now), then one line per entry: its median, lowest and highest time and
// the number of runs.
void printSamples(const char* title, const std::string& loadBefore, const SessionSamples& samples);

// Google Benchmark initialised from the command line, with the repetitions
// of every benchmark (the builds' runs) interleaved at random, 5 of each,
// unless the command line says otherwise: the peers see the same machine.
void initializeInterleaved(int argc, char** argv);

// Runs the benchmarks registered, with the machine's load before them in
// the report's context, then summary with that load, and shuts Google
// Benchmark down.
void runWithSummary(const std::function<void(const std::string& loadBefore)>& summary);

} // namespace benchsurvey
