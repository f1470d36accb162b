// TempHome.h - a fixture that gives each test its own host home folder, so
// that registry hives, the Windows folder and mapped drives start empty and
// nothing touches the user's real host home.
#ifndef HOST_TESTS_TEMPHOME_H
#define HOST_TESTS_TEMPHOME_H

#include "HostPath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

class TempHome : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        home = std::filesystem::temp_directory_path() /
               ("hostsvc-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" +
                info->name());
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home);
        hostSetHomeDir(home.string());
        hostSetWindowsDir("");
    }
    void TearDown() override
    {
        hostSetHomeDir("");
        hostSetWindowsDir("");
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    }

    // The Windows form of a path below the home folder.
    std::wstring winPath(const std::string& relative) const
    {
        return hostWindowsPath((home / relative).string());
    }

    static std::string readBytes(const std::filesystem::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void writeBytes(const std::filesystem::path& p, const std::string& bytes)
    {
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }

    // Runs work(0) .. work(count - 1) each in its own process at the same
    // time and expects every one to return true.
    static void inProcesses(int count, const std::function<bool(int)>& work)
    {
        std::vector<pid_t> children;
        for (int p = 0; p < count; ++p) {
            pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0)
                ::_exit(work(p) ? 0 : 1);
            children.push_back(pid);
        }
        for (pid_t pid : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
    }

    std::filesystem::path home;
};

#endif // HOST_TESTS_TEMPHOME_H
