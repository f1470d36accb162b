// TempHome.h - a fixture that gives each test its own host home folder, so
// that registry hives, the Windows folder and mapped drives start empty and
// nothing touches the user's real host home.
#ifndef HOST_TESTS_TEMPHOME_H
#define HOST_TESTS_TEMPHOME_H

#include "HostPath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

class TempHome : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        home = std::filesystem::temp_directory_path() /
               ("hostsvc-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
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
    std::wstring winPath(const std::string& relative) const { return hostWindowsPath((home / relative).string()); }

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

    std::filesystem::path home;
};

#endif // HOST_TESTS_TEMPHOME_H
