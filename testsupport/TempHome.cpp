// TempHome.cpp - a host home folder of the test's own.
#include "TempHome.h"

#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "HostPath.h"

// Points the host's home at the test's scratch folder and clears it afterwards; parallel work runs
// in forked children that report through their exit codes.
void TempHome::SetUp()
{
    hostSetHomeDir(home.string());
    hostSetWindowsDir("");
}

void TempHome::TearDown()
{
    hostSetHomeDir("");
    hostSetWindowsDir("");
}

std::wstring TempHome::winPath(const std::string& relative) const
{
    return hostWindowsPath((home / relative).string());
}

void TempHome::inProcesses(int count, const std::function<bool(int)>& work)
{
    std::vector<pid_t> children;
    for (int p = 0; p < count; ++p) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // _exit keeps the child from returning into the test framework or flushing output buffers
        // copied from the parent.
        if (pid == 0)
            ::_exit(work(p) ? 0 : 1);
        children.push_back(pid);
    }
    // Waiting starts after the last fork, so the children can overlap.
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}
