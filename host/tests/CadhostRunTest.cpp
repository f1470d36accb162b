// CadhostRunTest.cpp - the cadhost program run in-process: options, the
// start-up script with good, missing and refused modules, a start-up script
// with a syntax error, and the drawing named on the command line.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "AppTestSupport.h"

namespace {

class CadhostRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::temp_directory_path() /
              ("cadhost-" + std::to_string(::getpid()) + "-" + info->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "home");
        std::filesystem::create_directories(dir / "Support");
        hostSetHomeDir((dir / "home").string());
    }
    void TearDown() override
    {
        hostSetHomeDir("");
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    int run(std::vector<std::string> args, const std::string& input)
    {
        std::istringstream in(input);
        std::ostringstream out;
        int rc = host::cadhostRun(args, in, out);
        output = out.str();
        return rc;
    }
    void writeStartup(const std::string& text)
    {
        std::ofstream(dir / "Support" / "zwcad.lsp", std::ios::binary) << text;
    }
    bool said(const std::string& s) const { return output.find(s) != std::string::npos; }

    std::filesystem::path dir;
    std::string output;
};

TEST_F(CadhostRunTest, Options)
{
    EXPECT_EQ(run({"--help"}, ""), 0);
    EXPECT_TRUE(said("Usage: cadhost [options] [drawing.dxf] [--script file]"));
    EXPECT_EQ(run({"--frobnicate"}, ""), 2);
    EXPECT_TRUE(said("cadhost: unknown option '--frobnicate'"));
    EXPECT_EQ(run({"a.dxf", "b.dxf"}, ""), 2);
    EXPECT_EQ(run({"--script"}, ""), 2);
    EXPECT_EQ(run({"--script", (dir / "none.scr").string()}, ""), 1);
    EXPECT_TRUE(said("cannot read the script"));
}

TEST_F(CadhostRunTest, StartupScriptLoadsTheModulesItCan)
{
    // As the launcher writes it: CR LF line ends, forward slashes.
    std::string bin = buildBin() + "/";
    writeStartup(
        ";;;----------------------------------------------------------------------------\r\n"
        "(defun S::STARTUP ()\r\n"
        "    (setvar \"CMDECHO\" 0)\r\n"
        "    (zrxload \"" +
        bin +
        "Missing.zrx\")\r\n"
        "    (zrxload \"" +
        bin +
        "HostOldModule.zrx\")\r\n"
        "    (zrxload \"" +
        bin +
        "HostTestModule.zrx\")\r\n"
        "    (setvar \"CMDECHO\" 1)\r\n"
        "    (princ)\r\n"
        ")\r\n");
    EXPECT_EQ(
        run({"--support-dir", (dir / "Support").string()}, "TDocData\n(getvar \"CMDECHO\")\n"), 0);
    EXPECT_TRUE(said("Missing.zrx\": file not found."));
    EXPECT_TRUE(
        said("Cannot load module \"HostOldModule.zrx\": it was built for interface version"));
    EXPECT_FALSE(said("left a"));
    EXPECT_TRUE(said("[test] init\n[test] load Drawing1.dxf"));
    EXPECT_TRUE(said("[test] uses 1"));
    EXPECT_TRUE(said("Command: (getvar \"CMDECHO\")\n1\n"));
    EXPECT_TRUE(said("[test] quit\n[test] unload Drawing1.dxf\n[test] unload"));
}

TEST_F(CadhostRunTest, BrokenStartupScriptIsReportedAndTheSessionGoesOn)
{
    writeStartup("(defun S::STARTUP ()\n  (setvar \"CMDECHO\" 0)\n");
    std::string out = (dir / "out.dxf").string();
    EXPECT_EQ(run({"--support-dir", (dir / "Support").string(), out}, "POINT\n1,1\nQSAVE\n"), 0);
    EXPECT_TRUE(
        said("; error: zwcad.lsp, line 1: malformed list: a closing parenthesis is missing"))
        << output;
    EXPECT_TRUE(said("New drawing"));
    EXPECT_TRUE(std::filesystem::exists(out)) << "saved under the name given on the command line";

    writeStartup("(setvar \"NOSUCHVAR\" 1)\n(princ)\n");
    EXPECT_EQ(run({"--support-dir", (dir / "Support").string()}, ""), 0);
    EXPECT_TRUE(said("; error: zwcad.lsp, line 1: unknown variable NOSUCHVAR"));
}

TEST_F(CadhostRunTest, WithoutStartupScriptAndWithModulesFromTheCommandLine)
{
    writeStartup("(princ \"script ran\")\n");
    EXPECT_EQ(run({"--no-startup", "--load", "HostTestModule.zrx"}, "TDocData\n"), 0);
    EXPECT_FALSE(said("script ran"));
    EXPECT_TRUE(said("[test] uses 1"));
}

TEST_F(CadhostRunTest, TimingsListEachCommandAfterTheTranscript)
{
    std::string out = (dir / "timed.dxf").string();
    EXPECT_EQ(run({"--no-startup", "--timings", out}, "POINT\n1,1\n\n2,2\nQSAVE\n"), 0);
    const std::size_t table = output.find("\nTimings (wall time, peak memory");
    ASSERT_NE(table, std::string::npos) << output;
    EXPECT_EQ(output.find("Command: QSAVE"), output.rfind("Command: QSAVE"));
    EXPECT_LT(output.find("Command: QSAVE"), table) << "the table follows the transcript";
    // One row per step in the order they ran, the opening of the drawing
    // first; a blank line repeating POINT is a command of its own.
    std::istringstream rows(output.substr(table));
    std::string line;
    std::getline(rows, line);
    std::getline(rows, line);
    std::vector<std::string> steps;
    while (std::getline(rows, line)) {
        std::istringstream fields(line);
        std::string what, seconds, unit, megabytes, mb;
        fields >> what;
        if (what == "(open)")
            fields >> what >> seconds, what = "(open)";
        else
            fields >> seconds;
        fields >> unit >> megabytes >> mb;
        EXPECT_EQ(unit, "s") << line;
        EXPECT_EQ(mb, "MB") << line;
        EXPECT_GT(std::stod(megabytes), 0.0) << line;
        steps.push_back(what);
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"(open)", "POINT", "POINT", "QSAVE", "total"}));

    EXPECT_EQ(run({"--no-startup"}, "POINT\n1,1\n"), 0);
    EXPECT_FALSE(said("Timings")) << "only when asked for";
}

} // namespace
