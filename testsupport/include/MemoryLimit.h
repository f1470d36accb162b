// MemoryLimit.h - running part of a test in a child process that runs out
// of memory: its address space held to a little more than it holds when
// that part starts, as a machine under a memory limit would.
//
// The C allocator keeps the room that earlier work gave back and serves
// small requests from it without asking for more address space; that room
// is taken up first, so that what the limited part asks for comes from the
// limit. A sanitizer reserves more address space than such a limit allows:
// tests skip themselves where memoryLimitUsable() is false.
#ifndef TESTSUPPORT_MEMORYLIMIT_H
#define TESTSUPPORT_MEMORYLIMIT_H

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) ||                         \
    __has_feature(memory_sanitizer)
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif
#else
inline constexpr bool kSanitizedBuild = false;
#endif

inline bool memoryLimitUsable()
{
    return !kSanitizedBuild;
}

// The bytes of address space the process holds.
inline std::size_t addressSpace()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Runs limited() in a child process whose address space may grow by room
// bytes beyond what it holds when limited() starts, then lifts the limit
// and runs after() there too; after()'s text comes back. A child that ends
// otherwise gives the text it wrote and how it ended.
inline std::string inChildUnderMemoryLimit(std::size_t room, const std::function<void()>& limited,
                                           const std::function<std::string()>& after)
{
    int ends[2];
    if (pipe(ends) != 0)
        return "no pipe";
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
        return "no child";
    if (child == 0) {
        close(ends[0]);
        // The free room, taken in the smallest pieces the allocator hands
        // out, so that no request of any size finds some left.
        std::vector<void*> taken;
        taken.reserve(mallinfo2().fordblks / 32 + 1024);
        for (std::size_t left = mallinfo2().fordblks; left > 64 && taken.size() < taken.capacity();
             left -= 32)
            taken.push_back(std::malloc(16));
        rlimit before{};
        getrlimit(RLIMIT_AS, &before);
        rlimit held = before;
        held.rlim_cur = addressSpace() + room;
        setrlimit(RLIMIT_AS, &held);
        limited();
        setrlimit(RLIMIT_AS, &before);
        for (void* p : taken)
            std::free(p);
        const std::string text = after();
        const ssize_t written = write(ends[1], text.data(), text.size());
        _exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    close(ends[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status))
        return text + "the child ended by signal " + std::to_string(WTERMSIG(status));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return text + "the child ended with status " + std::to_string(WEXITSTATUS(status));
    return text;
}

} // namespace testsupport

#endif // TESTSUPPORT_MEMORYLIMIT_H
