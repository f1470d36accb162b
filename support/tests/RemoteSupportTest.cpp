// RemoteSupportTest.cpp - the support page is opened once, and a desktop
// without a browser ends the program just as quietly.
#include "RemoteSupport.h"

#include "HostPath.h"
#include "HostShell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class RemoteSupportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name keep concurrent runs out of each other's files.
        dir = fs::temp_directory_path() /
              ("omderatv-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        hostSetShellOpener(nullptr);
        hostSetShellReporter(nullptr);
        fs::remove_all(dir);
    }

    int launch()
    {
        std::istringstream in;
        std::ostringstream out;
        int code = support::run({"OmderaTV"}, in, out);
        output = out.str();
        return code;
    }

    // A file that cannot be opened reads as an empty string, so the comparison fails instead of
    // throwing.
    static std::string readAll(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path dir;
    std::string output;
};

} // namespace

TEST(RemoteSupportAddress, IsTheSupportPageOverHttp)
{
    const std::wstring address = support::supportAddress();
    // rfind with position 0 can match only at the start, making this a prefix test.
    EXPECT_EQ(address.rfind(L"http://", 0), 0u);
    EXPECT_TRUE(address.ends_with(L"/00001234"));
    EXPECT_EQ(address.find_first_of(L"?#"), std::wstring::npos);
}

// The desktop's opener receives the address exactly once, as its only
// argument.
TEST_F(RemoteSupportTest, OpensThePageOnce)
{
    const fs::path opener = dir / "opener";
    // The script appends its argument count and first argument, so a second opening would add a
    // second line and break the final comparison.
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> \""
                          << (dir / "opened").string() << "\"\n";
    fs::permissions(opener, fs::perms::owner_all);
    hostSetShellOpener(hostWindowsPath(opener.string()).c_str());

    EXPECT_EQ(launch(), 0);
    EXPECT_TRUE(output.empty());
    const fs::path opened = dir / "opened";
    // Waits at most about 5 s: 500 rounds of 10 ms.
    for (int i = 0; i < 500 && !fs::exists(opened); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // room for a second opening
    std::string expected;
    for (wchar_t c : std::wstring(support::supportAddress()))
        expected += static_cast<char>(c);
    EXPECT_EQ(readAll(opened), "1|" + expected + "\n");
}

TEST_F(RemoteSupportTest, EndsQuietlyWithoutABrowser)
{
    hostSetShellOpener(L"");
    EXPECT_EQ(launch(), 0);
    EXPECT_TRUE(output.empty());
}
