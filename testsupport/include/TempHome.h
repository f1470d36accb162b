// TempHome.h - a fixture that gives each test its own host home folder, so
// that registry hives, the Windows folder and mapped drives start empty and
// nothing touches the user's real host home.
#ifndef TESTSUPPORT_TEMPHOME_H
#define TESTSUPPORT_TEMPHOME_H

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "HostPath.h"
#include "ScratchDir.h"

class TempHome : public ::testing::Test {
protected:
    TempHome() : mScratch("hostsvc"), home(mScratch.path()) {}
    void SetUp() override;
    void TearDown() override;

    // The Windows form of a path below the home folder.
    std::wstring winPath(const std::string& relative) const;

    static std::string readBytes(const std::filesystem::path& p)
    {
        return testsupport::readBytes(p);
    }
    static void writeBytes(const std::filesystem::path& p, const std::string& bytes)
    {
        testsupport::writeBytes(p, bytes);
    }

    // Runs work(0) .. work(count - 1) each in its own process at the same
    // time and expects every one to return true.
    static void inProcesses(int count, const std::function<bool(int)>& work);

private:
    testsupport::ScratchDir mScratch;

protected:
    std::filesystem::path home;
};

#endif // TESTSUPPORT_TEMPHOME_H
