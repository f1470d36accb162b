// CadhostProgramTest.cpp - the cadhost program as a process: the
// allocator's setting it starts itself again with.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kOwnAllocator = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool kOwnAllocator = true;
#else
constexpr bool kOwnAllocator = false;
#endif
#else
constexpr bool kOwnAllocator = false;
#endif

// Whether a running process's heap is advised as huge pages (the "hg" of
// its VmFlags); nullopt while it has no heap yet.
std::optional<bool> heapOnHugePages(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
    bool inHeap = false;
    for (std::string line; std::getline(in, line);) {
        if (line.find("[heap]") != std::string::npos)
            inHeap = true;
        else if (inHeap && line.rfind("VmFlags:", 0) == 0)
            return (line + " ").find(" hg ") != std::string::npos;
    }
    return std::nullopt;
}

// A drawing's heap comes on huge pages: the program starts itself again
// with the allocator told so, beside the allocator settings the user gave,
// and leaves a choice the user made about it.
TEST(CadhostProgram, StartsWithTheAllocatorOnHugePagesUnlessTheUserChose)
{
    if (kOwnAllocator)
        GTEST_SKIP() << "a sanitizer's allocator takes no such setting";
    const std::string program = SUITE_BINARY_DIR "/bin/cadhost";
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("cadhost-program-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    struct Case {
        const char* given; // GLIBC_TUNABLES as started (nullptr: unset)
        bool hugePages;    // the session's heap
    };
    const Case cases[] = {
        {nullptr, true},
        {"glibc.malloc.perturb=0", true},
        {"glibc.malloc.hugetlb=0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given ? c.given : "(unset)");
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "GLIBC_TUNABLES=", 15) != 0 &&
                std::strncmp(*e, "TUVEL_HOST_HOME=", 16) != 0)
                env.emplace_back(*e);
        env.push_back("TUVEL_HOST_HOME=" + home.string());
        if (c.given)
            env.push_back(std::string("GLIBC_TUNABLES=") + c.given);
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string arg0 = program, arg1 = "--no-startup";
        char* argv[] = {arg0.data(), arg1.data(), nullptr};

        int input[2];
        ASSERT_EQ(::pipe(input), 0);
        const int null = ::open("/dev/null", O_WRONLY);
        ASSERT_GE(null, 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::dup2(input[0], 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::close(input[0]);
            ::close(input[1]);
            ::execve(argv[0], argv, envp.data());
            ::_exit(127);
        }
        ::close(input[0]);
        ::close(null);
        // The session waits on its input, its heap made; the first start's
        // heap, should it be seen before the second start, is not advised.
        if (!c.hugePages) // time for a second start that should not come
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::optional<bool> seen;
        for (int i = 0; i < 500 && seen != c.hugePages; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            seen = heapOnHugePages(pid);
        }
        EXPECT_EQ(seen, c.hugePages);
        ::close(input[1]); // the end of the input ends the session
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
}

} // namespace
