// EndToEndTest.cpp - install the host, run a launcher, and see the host it
// starts load the suite's plug-ins from the launcher's script, run a short
// script of commands and end; the start-up script is gone afterwards and a
// script of the user's is back in its place.
//
// Every program runs as its own process, with the host home of the test, as
// a user would run them.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int code = -1;
    std::string output;
};

std::string readAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = fs::temp_directory_path() /
               ("launcher-e2e-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(home);
        fs::create_directories(home);
        for (char** e = environ; *e; ++e) {
            std::string v = *e;
            for (const char* drop : {"TUVEL_", "DISPLAY=", "WAYLAND_DISPLAY="})
                if (v.rfind(drop, 0) == 0)
                    v.clear();
            if (!v.empty())
                env.push_back(v);
        }
        env.push_back("TUVEL_HOST_HOME=" + home.string());
    }
    void TearDown() override { fs::remove_all(home); }

    // Runs program with args and the input file, and collects what it and
    // every process it started wrote until all of them have closed their
    // output (the launcher's host writes on after the launcher ended).
    Outcome run(const std::string& program, const std::vector<std::string>& args,
                const fs::path& input = "/dev/null")
    {
        Outcome o;
        int out[2];
        if (::pipe(out) != 0)
            return o;
        std::vector<std::string> argStrings{program};
        argStrings.insert(argStrings.end(), args.begin(), args.end());
        std::vector<char*> argv, envp;
        for (std::string& a : argStrings)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        const std::string in = input.string();
        pid_t pid = ::fork();
        if (pid == 0) {
            int fd = ::open(in.c_str(), O_RDONLY);
            ::dup2(fd, 0);
            ::dup2(out[1], 1);
            ::dup2(out[1], 2);
            ::close(out[0]);
            ::execve(program.c_str(), argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(out[1]);
        // Generous: a loaded machine (parallel ctest) can hold a start-up for seconds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        char buf[4096];
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{out[0], POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
                ADD_FAILURE() << program << " did not end in time";
                break;
            }
            ssize_t n = ::read(out[0], buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            o.output.append(buf, static_cast<std::size_t>(n));
        }
        ::close(out[0]);
        int status = 0;
        if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
            o.code = WEXITSTATUS(status);
        return o;
    }

    // Installs the host with the stand-in plug-ins in home/cad.
    void installWithStandIns()
    {
        Outcome installed = run(bin + "/install-host", {"--from", bin, (home / "cad").string()});
        ASSERT_EQ(installed.code, 0) << installed.output;
        for (const char* module : {"TUVLSiteWork.zrx", "TUVLDtm.zrx"})
            fs::copy_file(fs::path(STANDIN_MODULE_DIR) / module, home / "cad" / module,
                          fs::copy_options::overwrite_existing);
        std::ofstream(home / "input.txt") << "StandInTUVLSiteWork\nStandInTUVLDtm\n";
    }

    fs::path home;
    std::vector<std::string> env;
    const std::string bin = SUITE_PROGRAM_DIR;
};

std::size_t at(const std::string& text, const char* what)
{
    std::size_t p = text.find(what);
    EXPECT_NE(p, std::string::npos) << "missing \"" << what << "\" in:\n" << text;
    return p;
}

} // namespace

TEST_F(EndToEnd, HostStartedByTheLauncherLoadsThePlugInsInOrderAndTheScriptIsGone)
{
    installWithStandIns();
    Outcome launched = run(bin + "/TUVEL2020XD", {}, home / "input.txt");
    EXPECT_EQ(launched.code, 0);
    const std::string& t = launched.output;
    // The launcher closes its splash after starting the host and the two run
    // side by side, so their lines may interleave: only each one's own order counts.
    at(t, "[Splash closed]");
    EXPECT_LT(at(t, "TUVLSiteWork stand-in loaded"), at(t, "TUVLDtm stand-in loaded"));
    EXPECT_LT(at(t, "TUVLDtm stand-in loaded"), at(t, "TUVLSiteWork stand-in answers"));
    EXPECT_LT(at(t, "TUVLSiteWork stand-in answers"), at(t, "TUVLDtm stand-in answers"));
    EXPECT_FALSE(fs::exists(home / "cad" / "Support" / "zwcad.lsp"));
}

TEST_F(EndToEnd, UsersOwnScriptIsBackAfterTheHostStarted)
{
    installWithStandIns();
    const std::string mine = "(princ \"mine\")\r\n";
    std::ofstream(home / "cad" / "Support" / "zwcad.lsp", std::ios::binary) << mine;
    Outcome launched = run(bin + "/TUVEL2020XB", {}, home / "input.txt");
    EXPECT_EQ(launched.code, 0);
    at(launched.output, "TUVLDtm stand-in answers");
    EXPECT_EQ(readAll(home / "cad" / "Support" / "zwcad.lsp"), mine);
    EXPECT_FALSE(fs::exists(home / "cad" / "Support" / "zwcad.lsp.tuvel-backup"));
}

// The launcher starts the host with "/nologo", a switch of the host's, not a
// drawing to open. Enable once the host program takes the switch.
TEST_F(EndToEnd, HostTakesNoLogoAsASwitch)
{
    installWithStandIns();
    Outcome launched = run(bin + "/TUVEL2020XD", {}, home / "input.txt");
    EXPECT_EQ(launched.output.find("nologo"), std::string::npos) << launched.output;
}

// Through the launcher the drawing has no file: a script that ends in QSAVE
// is told on the error output that its save did not happen; one that gives
// the name on the next line has it written in the host's working folder,
// and the transcript says where.
TEST_F(EndToEnd, AScriptNamesItsDrawingAtItsFirstSave)
{
    installWithStandIns();
    std::ofstream(home / "unnamed.txt") << "LINE\n0,0\n10,0\n\nQSAVE\n";
    Outcome unnamed = run(bin + "/TUVEL2020XD", {}, home / "unnamed.txt");
    at(unnamed.output,
       "cadhost: the input ended at the prompt \"Enter file name <Drawing1.dxf>:\", which is "
       "cancelled.");
    at(unnamed.output, "cadhost: the last save did not happen: drawing \"Drawing1.dxf\" is not "
                       "saved.");
    EXPECT_FALSE(fs::exists(home / "cad" / "UserDataCache" / "Drawing1.dxf"));

    std::ofstream(home / "named.txt") << "LINE\n0,0\n10,0\n\nQSAVE\nplan.dxf\n";
    Outcome named = run(bin + "/TUVEL2020XD", {}, home / "named.txt");
    const fs::path plan = home / "cad" / "UserDataCache" / "plan.dxf";
    at(named.output, ("Drawing saved to \"" + plan.string() + "\".").c_str());
    EXPECT_TRUE(fs::exists(plan));
    EXPECT_EQ(named.output.find("cadhost:"), std::string::npos) << named.output;
}

// The suite's own plug-ins, loaded by the script the launcher wrote. A
// session that does nothing ends without a word on the error output: the
// plug-ins loaded change no drawing. A session that goes back to a surveyed
// drawing after another was closed finds that drawing's survey points
// there (rebuilt while no command runs in it), triangulates them and saves
// them with its triangles.
TEST_F(EndToEnd, TheSuitesPlugInsChangeNothingAndADrawingGoneBackToKeepsItsPoints)
{
    Outcome installed = run(bin + "/install-host", {"--from", bin, (home / "cad").string()});
    ASSERT_EQ(installed.code, 0) << installed.output;
    std::ofstream(home / "nothing.txt") << "";
    Outcome idle = run(bin + "/TUVEL2020XD", {}, home / "nothing.txt");
    at(idle.output, "Module \"TUVLDtm.zrx\" loaded.");
    EXPECT_EQ(idle.output.find("cadhost:"), std::string::npos) << idle.output;

    const fs::path cache = home / "cad" / "UserDataCache";
    fs::create_directories(cache);
    auto points = [](double x0, double y0) {
        std::string out;
        for (int k = 0; k < 9; ++k)
            out += std::to_string(k + 1) + " " + std::to_string(y0 + 10 * (k / 3) + 0.1 * k) + " " +
                   std::to_string(x0 + 10 * (k % 3) + 0.2 * k) + " 50.0 GND\r\n";
        return out;
    };
    std::ofstream(cache / "a.nez", std::ios::binary) << points(1000, 2000);
    std::ofstream(cache / "b.nez", std::ios::binary) << points(5000, 6000);
    std::ofstream(home / "back.txt") << "OpenSurvPointFile\na.nez\nQSAVE\na.dxf\n"
                                        "NEW\nOpenSurvPointFile\nb.nez\nCLOSE\nYes\n"
                                        "Triangulate\nQSAVE\n";
    Outcome back = run(bin + "/TUVEL2020XD", {}, home / "back.txt");
    EXPECT_LT(at(back.output, "Command: CLOSE"),
              at(back.output, "측점 정보를 수집합니다...완료(9)"));
    EXPECT_EQ(back.output.find("측점이 없습니다"), std::string::npos) << back.output;
    EXPECT_EQ(back.output.find("cadhost:"), std::string::npos) << back.output;
    const std::string saved = readAll(cache / "a.dxf");
    EXPECT_NE(saved.find("TOPO_DICTIONARY"), std::string::npos);
    EXPECT_NE(saved.find("TRIANGLES"), std::string::npos);
}

// The host the launcher starts reads its commands from its input as a script
// does: a line it cannot take does not stop it, and its error output names
// the first such line (the launcher ends without waiting for its status).
TEST_F(EndToEnd, AScriptThatWentAstrayIsNamedOnTheErrorOutput)
{
    installWithStandIns();
    std::ofstream(home / "astray.txt") << "StandInTUVLSiteWork\nFROB\nStandInTUVLDtm\n";
    Outcome launched = run(bin + "/TUVEL2020XD", {}, home / "astray.txt");
    EXPECT_EQ(launched.code, 0);
    EXPECT_LT(at(launched.output, "Unknown command \"FROB\"."),
              at(launched.output, "TUVLDtm stand-in answers"));
    at(launched.output, "cadhost: the input went astray at line 2, \"FROB\": the command prompt "
                        "refused it (Unknown command \"FROB\".); the session went on past it.");
}
