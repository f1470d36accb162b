// CadhostRun.h - the host program run as a user runs it, in a process of
// its own: for the tests of what only a whole process shows (a kill, a
// limit of memory, a file that would make it wait for ever).
#ifndef TESTSUPPORT_CADHOSTRUN_H
#define TESTSUPPORT_CADHOSTRUN_H

#include <sys/resource.h>
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct CadhostRun {
    int status = -1;       // as waitpid gives it
    bool timedOut = false; // killed after CadhostOptions::timeoutSeconds
    std::string transcript;
};

struct CadhostOptions {
    // The address space, as `ulimit -v` limits it; large blocks are then
    // taken from the system one by one, so that each needs new address
    // space and the limit is met where the host asks for memory, not where
    // an earlier block's free room happens to end.
    std::optional<rlim_t> addressLimit;
    // Gets the process id while the host runs (it may kill the process).
    std::function<void(pid_t)> watch;
    // Killed with SIGKILL when it runs longer (0: no limit).
    int timeoutSeconds = 0;
};

// Runs this build's cadhost with args and standard input from /dev/null;
// its output goes to outFile and its host home is <outFile's folder>/home.
CadhostRun runCadhost(const std::vector<std::string>& args, const std::filesystem::path& outFile,
                      const CadhostOptions& options = {});

} // namespace testsupport

#endif // TESTSUPPORT_CADHOSTRUN_H
