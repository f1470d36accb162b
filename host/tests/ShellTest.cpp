// ShellTest.cpp - shell execute starts programs without a shell, so shell
// syntax inside an argument stays literal; documents and addresses go to
// the opener or the reporter.
#include "HostShell.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Wraps the shell calls for tests that judge a started program by the files it leaves under home.
class Shell : public TempHome {
protected:
    // The reporter and the opener are global settings. A test's reporter writes to a vector on
    // that test's stack, so it must be gone before another test can call it.
    void TearDown() override
    {
        hostSetShellReporter(nullptr);
        hostSetShellOpener(nullptr);
        TempHome::TearDown();
    }

    // The started program runs on its own; wait (boundedly) for its trace.
    bool waitFor(const std::filesystem::path& p)
    {
        // At most 500 pauses of 10 ms, about 5 seconds. It returns as soon as the file exists,
        // which says nothing about whether the program has ended.
        for (int i = 0; i < 500; ++i) {
            if (std::filesystem::exists(p))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // ShellExecuteW returns a number dressed as a handle: above 32 means started, 32 or less is an
    // error code. hostShellExecute gives the plain number.
    static int code(HINSTANCE h) { return static_cast<int>(reinterpret_cast<std::intptr_t>(h)); }
};

} // namespace

TEST(HostShellSplit, WindowsCommandLineRules)
{
    // Backslashes count only in front of a quote: a\\b keeps both, \" gives a literal quote, and
    // \\" gives one backslash and ends the quoted part. A doubled quote inside quotes is one
    // quote, and an empty pair of quotes is an argument of its own.
    struct Row {
        const wchar_t* text;
        std::vector<std::wstring> want;
    } rows[] = {
        {L"/nologo", {L"/nologo"}},
        {L"  a   b\t c ", {L"a", L"b", L"c"}},
        {L"\"C:\\Program Files\\x\" y", {L"C:\\Program Files\\x", L"y"}},
        {L"a\\\\b \\\"q\\\"", {L"a\\\\b", L"\"q\""}},
        {L"\"ends with\\\\\" next", {L"ends with\\", L"next"}},
        {L"\"say \"\"hi\"\"\"", {L"say \"hi\""}},
        {L"\"\" x", {L"", L"x"}},
        {L"", {}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(hostSplitCommandLine(r.text), r.want) << std::wstring(r.text).size();
}

TEST_F(Shell, ShellSyntaxInArgumentsStaysLiteral)
{
    writeBytes(home / "victim", "still here");
    // touch makes one file per argument, named exactly by it.
    HINSTANCE h = ShellExecuteW(nullptr, L"open", L"/usr/bin/touch",
                                L"\"x; rm -rf victim\" \"$(touch pwned)\" `touch$IFS`pwned2 last",
                                winPath("").c_str(), SW_SHOW);
    ASSERT_GT(code(h), 32);
    // touch works through its arguments in order, so once "last" exists the files before it exist
    // too and can be checked without waiting.
    ASSERT_TRUE(waitFor(home / "last"));
    EXPECT_TRUE(std::filesystem::exists(home / "x; rm -rf victim"));
    EXPECT_TRUE(std::filesystem::exists(home / "$(touch pwned)"));
    EXPECT_TRUE(std::filesystem::exists(home / "`touch$IFS`pwned2"));
    // These two files would appear only if the text in parentheses or backquotes had been run as a
    // command.
    EXPECT_FALSE(std::filesystem::exists(home / "pwned"));
    EXPECT_FALSE(std::filesystem::exists(home / "pwned2"));
    EXPECT_EQ(readBytes(home / "victim"), "still here");
}

TEST_F(Shell, ProgramsByPathNameOrExeName)
{
    // A bare name is looked up on PATH; a missing ".exe" is dropped.
    EXPECT_GT(hostShellExecute(L"touch", {L"by-name"}, winPath("")), 32);
    // The backslashes become slashes and the ending is dropped, so this starts /usr/bin/touch.
    EXPECT_GT(hostShellExecute(L"\\usr\\bin\\touch.exe", {L"by-exe"}, winPath("")), 32);
    EXPECT_TRUE(waitFor(home / "by-name"));
    EXPECT_TRUE(waitFor(home / "by-exe"));

    EXPECT_EQ(code(ShellExecuteW(nullptr, L"open", winPath("none.exe").c_str(), nullptr, nullptr,
                                 SW_SHOW)),
              SE_ERR_FNF);
    // The program exists here but the folder to start it in does not, and that has an error code
    // of its own.
    EXPECT_EQ(code(ShellExecuteW(nullptr, L"open", L"/usr/bin/touch", L"x",
                                 winPath("no\\folder").c_str(), 1)),
              SE_ERR_PNF);
    EXPECT_EQ(hostShellExecute(L"", {}, L""), SE_ERR_FNF);
}

TEST_F(Shell, AddressesAndDocumentsGoToTheOpenerOrTheReporter)
{
    std::vector<std::wstring> reported;
    hostSetShellOpener(L""); // no desktop
    EXPECT_EQ(code(ShellExecuteW(nullptr, L"open", L"http://support.example/00001234", nullptr,
                                 nullptr, SW_SHOW)),
              SE_ERR_NOASSOC)
        << "nobody to tell";

    // With a reporter set, the same address that failed above counts as handled: telling the user
    // is a success to the caller.
    hostSetShellReporter([&](const std::wstring& m) { reported.push_back(m); });
    EXPECT_GT(code(ShellExecuteW(nullptr, L"open", L"http://support.example/00001234", nullptr,
                                 nullptr, SW_SHOW)),
              32);
    writeBytes(home / "report.xlsx", "");
    EXPECT_GT(code(ShellExecuteW(nullptr, L"open", winPath("report.xlsx").c_str(), nullptr, nullptr,
                                 SW_SHOW)),
              32);
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[0], L"open http://support.example/00001234");
    // The document is reported under the Windows path the caller gave, not under the host's path.
    EXPECT_EQ(reported[1], L"open " + winPath("report.xlsx"));

    // With an opener, the address reaches it as one argument.
    hostSetShellOpener(L"/usr/bin/touch");
    // touch stands in as the opener, so the address becomes a file name. The blank and the
    // semicolon would split it if it passed through a shell.
    EXPECT_GT(code(ShellExecuteW(nullptr, L"open", L"mailto:a b;c", nullptr, winPath("").c_str(),
                                 SW_SHOW)),
              32);
    EXPECT_TRUE(waitFor(home / "mailto:a b;c"));
    // Once an opener takes the address, the reporter is not called as well.
    EXPECT_EQ(reported.size(), 2u);
}
