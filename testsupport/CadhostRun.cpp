// CadhostRun.cpp - the host program in a process of its own (CadhostRun.h).
#include "CadhostRun.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "ScratchDir.h"

namespace testsupport {

// Runs the cadhost program in a child process and returns its wait status, its output and whether
// it ran out of time. Standard output and error share outFile, which the parent reads only after
// waiting for the child. The status is the raw waitpid value, to be read with WIFEXITED and its
// relatives.
CadhostRun runCadhost(const std::vector<std::string>& args, const std::filesystem::path& outFile,
                      const CadhostOptions& options)
{
    const std::string program = buildBin() + "/cadhost";
    std::vector<std::string> argStrings{program};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers refer into argStrings, so it must not change before execv.
    for (std::string& a : argStrings)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string home = (outFile.parent_path() / "home").string();
    const std::string out = outFile.string();
    CadhostRun r;
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        const int in = ::open("/dev/null", O_RDONLY);
        ::dup2(in, 0);
        ::setenv("TUVEL_HOST_HOME", home.c_str(), 1);
        ::setenv("MALLOC_MMAP_THRESHOLD_", "131072", 1);
        // Set in the child, the limit survives execv and leaves the test process alone.
        if (options.addressLimit) {
            rlimit rl{*options.addressLimit, *options.addressLimit};
            ::setrlimit(RLIMIT_AS, &rl);
        }
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    if (options.watch)
        options.watch(pid);
    if (options.timeoutSeconds > 0) {
        const auto end =
            std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
        // WNOHANG yields 0 while the child still runs; after a kill, the blocking waitpid reaps it
        // and stores the signal status.
        while (::waitpid(pid, &r.status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > end) {
                r.timedOut = true;
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &r.status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    } else {
        ::waitpid(pid, &r.status, 0);
    }
    r.transcript = readBytes(outFile);
    return r;
}

} // namespace testsupport
