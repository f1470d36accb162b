// CadhostRunTest.cpp - the cadhost program run in-process: options, the
// start-up script with good, missing and refused modules, a start-up script
// with a syntax error, the drawing named on the command line, and drawings
// that cannot be opened.
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "AppTestSupport.h"
#include "HostMemory.h"
#include "host_drawing/DxfFileReads.h"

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
        std::ostringstream out, err;
        int rc = host::cadhostRun(args, in, out, err);
        output = out.str();
        errors = err.str();
        return rc;
    }
    void writeStartup(const std::string& text)
    {
        std::ofstream(dir / "Support" / "zwcad.lsp", std::ios::binary) << text;
    }
    bool said(const std::string& s) const { return output.find(s) != std::string::npos; }

    std::filesystem::path dir;
    std::string output, errors;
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
    EXPECT_EQ(errors, "cadhost: cannot read the script '" + (dir / "none.scr").string() + "'\n");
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

// Forms nested beyond the interpreter's bound, in lists, quote marks or
// evaluations that run a command that evaluates again, are each an error of
// their form; the session goes on and its unsaved LINE saves. A form well
// inside the bound gives its result.
TEST_F(CadhostRunTest, LispTooDeepIsAnErrorOfItsFormAndTheSessionGoesOn)
{
    auto nested = [](std::size_t depth) {
        std::string form = "(princ ";
        for (std::size_t i = 0; i < depth; ++i)
            form += "(progn ";
        form += "7";
        form += std::string(depth + 1, ')');
        return form;
    };
    const std::string tooDeep = "the form is nested too deeply";
    const struct {
        const char* name;
        std::string input;
        std::string said;
    } cases[] = {
        {"nested 500 deep", nested(500), ")7\n7\nCommand: LINE"},
        {"nested 10,000 deep", nested(10000), tooDeep},
        {"nested 20,000 deep", nested(20000), tooDeep},
        {"10^6 open parentheses", std::string(1000000, '(') + "1", tooDeep},
        {"10^6 quote marks", "(princ " + std::string(1000000, '\'') + "x)", tooDeep},
        {"a function that runs itself through command", "(defun f () (command \"(f)\"))\n(f)",
         "; error: command, line 1: " + tooDeep},
    };
    const std::string saved = (dir / "after.dxf").string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(saved);
        EXPECT_EQ(run({"--no-startup"}, c.input + "\nLINE\n0,0\n3,4\n\nSAVEAS\n" + saved + "\n"),
                  0);
        EXPECT_TRUE(said(c.said)) << output.substr(output.size() -
                                                   std::min<std::size_t>(output.size(), 400));
        EXPECT_TRUE(said("Drawing saved to \"" + saved + "\"."));
        EXPECT_NE(testsupport::readBytes(saved).find("\nLINE\n"), std::string::npos);
    }
}

// A drawing another program cuts short while the host opens it, and a
// named pipe given as a drawing: each is told, and the session goes on
// with the drawing it had, whose unsaved work saves.
TEST_F(CadhostRunTest, ADrawingThatCannotBeReadLeavesTheSessionAsItWas)
{
    // Large enough to be read on several threads.
    const std::string big = (dir / "big.dxf").string();
    {
        std::ofstream text(big, std::ios::binary);
        text << "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1027\n  0\nENDSEC\n"
                "  0\nSECTION\n  2\nENTITIES\n";
        for (int i = 0; i < 250000; ++i)
            text << "  0\nPOINT\n  8\n0\n 10\n" << i << ".5\n 20\n" << i % 977 << ".25\n 30\n0.0\n";
        text << "  0\nENDSEC\n  0\nEOF\n";
    }
    const std::size_t size = std::filesystem::file_size(big);
    ASSERT_GT(size, std::size_t(8) << 20);
    std::atomic<bool> cut{false};
    const host::DxfFileReadHook before =
        host::setDxfFileReadHook([&](std::size_t offset, std::size_t bytes) {
            if (offset + bytes > size / 2 && !cut.exchange(true))
                std::filesystem::resize_file(big, size / 2);
        });
    const std::string pipe = (dir / "pipe.dxf").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);

    const std::string work = (dir / "work.dxf").string();
    const int rc =
        run({"--no-startup", work}, "POINT\n1,1\nOPEN\n" + big + "\nOPEN\n" + pipe + "\nQSAVE\n");
    host::setDxfFileReadHook(before);
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(cut);
    EXPECT_TRUE(said("Cannot open drawing \"" + big + "\": line "));
    EXPECT_TRUE(said(": the file was cut short while it was read: it holds " +
                     std::to_string(size / 2) + " bytes of the " + std::to_string(size) +
                     " it had.\n"))
        << output;
    EXPECT_TRUE(said("Cannot open drawing \"" + pipe + "\": cannot read '" + pipe +
                     "': it is a named pipe, not a drawing file.\n"))
        << output;
    const std::string saved = testsupport::readBytes(work);
    EXPECT_NE(saved.find("\nPOINT\n"), std::string::npos) << "the unsaved point saved";
}

// As the launcher starts it ("/nologo", no drawing), the host has a drawing
// without a file: the script names it at its first save. A script whose last
// save did not happen ends with status 4 and says so on the error output, as
// it does when its input ends at a prompt, which then is cancelled, and
// when it ends with changes it did not save; every save says which file it
// wrote.
TEST_F(CadhostRunTest, AScriptsLastSaveIsNeverLostWithoutAWord)
{
    const std::string named = (dir / "named.dxf").string();
    const std::string nowhere = (dir / "no-folder" / "x.dxf").string();
    const std::string endedAtName =
        "cadhost: the input ended at the prompt \"Enter file name <Drawing1.dxf>:\", which is "
        "cancelled.\n";
    const std::string notSaved =
        "cadhost: the last save did not happen: drawing \"Drawing1.dxf\" is not saved.\n";
    const std::string changed =
        "cadhost: drawing \"Drawing1.dxf\" has changes that were not saved.\n";
    const struct {
        const char* name;
        std::string input;
        int status;
        std::string errors; // the whole error output
        std::string said;   // in the transcript
        bool written;       // named.dxf
    } cases[] = {
        {"QSAVE at the end of the input", "POINT\n1,1\nQSAVE\n", 4, endedAtName + notSaved,
         "Enter file name <Drawing1.dxf>: ", false},
        {"QSAVE with the drawing's name", "POINT\n1,1\nQSAVE\n" + named + "\n", 0, "",
         "Drawing saved to \"" + named + "\".", true},
        {"a save refused, then one done",
         "POINT\n1,1\nSAVEAS\n" + nowhere + "\nSAVEAS\n" + named + "\n", 0, "",
         "Drawing saved to \"" + named + "\".", true},
        {"a save done, then one refused",
         "POINT\n1,1\nSAVEAS\n" + named + "\nSAVEAS\n" + nowhere + "\n", 4,
         "cadhost: the last save did not happen: drawing \"named.dxf\" is not saved.\n",
         "Cannot save drawing \"" + nowhere + "\"", true},
        {"the input ends at another prompt", "POINT\n1,1\nPOINT\n", 0,
         "cadhost: the input ended at the prompt \"Specify a point:\", which is cancelled.\n" +
             changed,
         "Specify a point: *Cancel*", false},
        {"the input ends at the command prompt", "POINT\n1,1\n", 0, changed, "Specify a point: 1,1",
         false},
        {"a change after the last save", "POINT\n1,1\nSAVEAS\n" + named + "\nPOINT\n2,2\n", 0,
         "cadhost: drawing \"named.dxf\" has changes that were not saved.\n",
         "Drawing saved to \"" + named + "\".", true},
        {"nothing changed", "(getvar \"CMDECHO\")\n", 0, "", "", false},
        {"changes discarded with QUIT", "POINT\n1,1\nQUIT\nYes\n", 0, "", "Discard them and quit?",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(named);
        EXPECT_EQ(run({"/nologo", "--no-startup"}, c.input), c.status);
        EXPECT_EQ(errors, c.errors);
        EXPECT_TRUE(said(c.said)) << output;
        EXPECT_EQ(std::filesystem::exists(named), c.written);
    }
}

// What a script saved by a Windows editor would lose without a word: a
// byte-order mark before the first command is no part of it.
TEST_F(CadhostRunTest, ScriptsRunAsTheirAuthorsMeantThem)
{
    const std::string named = (dir / "named.dxf").string();
    const std::string bom = "\xEF\xBB\xBF";
    const std::string commands = "POINT\n1,1\nQSAVE\n" + named + "\n";
    const std::string script = (dir / "job.scr").string();
    std::ofstream(script, std::ios::binary) << bom << commands;
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        std::string errors;
        std::string said;
    } cases[] = {
        {"a byte-order mark on the input", {}, bom + commands, "", "Command: POINT"},
        {"a byte-order mark in the script file", {"--script", script}, "", "", "Command: POINT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(named);
        std::vector<std::string> args = {"/nologo", "--no-startup"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(run(args, c.input), 0);
        EXPECT_EQ(errors, c.errors);
        EXPECT_TRUE(said(c.said)) << output;
        EXPECT_FALSE(said("Unknown command")) << output;
        EXPECT_TRUE(said("Drawing saved to \"" + named + "\".")) << output;
    }
}

// A line the host cannot take does not stop the session, as in a CAD
// program's script, but the run ends with status 5 and the error output
// names the first such line (counted with comments and blank lines), its
// text and what refused it: the command prompt, a prompt of the editor, a
// message box, a file dialog, a directive. The lines after it run, and the
// drawing saves. A file dialog given a name that is not there is
// cancelled, saying so at once, so that the script's next lines stay
// commands. A last save that did not happen keeps its own status.
TEST_F(CadhostRunTest, ALineTheHostCannotTakeEndsTheRunWithStatus5NamingIt)
{
    const std::string named = (dir / "named.dxf").string();
    const std::string save = "QSAVE\n" + named + "\n";
    const std::string missing = (dir / "none.dxf").string();
    const std::string notFound = "cadhost: the file \"" + missing +
                                 "\" was not found; the file dialog \"Open\" is cancelled.\n";
    const std::string unknownFrob = "the command prompt refused it (Unknown command \"FROB\".)";
    const struct {
        const char* name;
        std::string input;
        int status;
        std::string before; // on the error output before the line that names the refused one
        int line;           // the first refused line (0: none), its text, why, how many more
        std::string text, why;
        int more;
        std::string said; // in the transcript
    } cases[] = {
        {"an unknown command", "; the points\nPOINT\n1,1\nFROB\nPOINT\n2,2\n" + save, 5, "", 4,
         "FROB", unknownFrob, 0, "Specify a point: 2,2"},
        {"text where a point is asked", "POINT\n#255=1\n1,1\n" + save, 5, "", 2, "#255=1",
         "the prompt \"Specify a point:\" refused it (Invalid point.)", 0,
         "Invalid point.\nSpecify a point: 1,1"},
        {"Enter where a point must be given", "POINT\n\n1,1\n" + save, 5, "", 2, "",
         "the prompt \"Specify a point:\" refused it (Enter is no answer there)", 0,
         "Specify a point: 1,1"},
        {"a keyword not offered", "POINT\n1,1\nQUIT\nMaybe\nNo\n" + save, 5, "", 4, "Maybe",
         "the prompt \"1 drawing(s) have unsaved changes. Discard them and quit? [Yes/No] <No>:\" "
         "refused it (Invalid option keyword.)",
         0, "Invalid option keyword."},
        {"a message box given no button of its own",
         "POINT\n1,1\nFILEDIA\n1\nSAVEAS\n" + named + "\nSAVEAS\n" + named + "\nPerhaps\nYes\n", 5,
         "", 9, "Perhaps", "the message box \"Save As\" refused it (Answer one of Yes/No.)", 0,
         "Answer one of Yes/No."},
        {"an open dialog given a file that is not there",
         "FILEDIA\n1\nOPEN\n" + missing + "\nPOINT\n1,1\n" + save, 5, notFound, 4, missing,
         "the file dialog \"Open\" refused it (File not found.)", 0,
         "] " + missing + "\n    File not found."},
        {"a drawing name typed where no drawing is", "OPEN\n" + missing + "\nPOINT\n1,1\n" + save,
         5, "", 2, missing,
         "the prompt \"Enter name of drawing to open:\" refused it (file not found)", 0,
         "file not found."},
        {"a directive the host does not know", "~frob\nPOINT\n1,1\n" + save, 5, "", 1, "~frob",
         "the host refused it (Unknown directive \"~frob\".)", 0, "Unknown directive \"~frob\"."},
        {"a command while no drawing is open", "CLOSE\nLINE\nNEW\nPOINT\n1,1\n" + save, 5, "", 2,
         "LINE", "the command prompt refused it (Command LINE needs an open drawing.)", 0,
         "Command LINE needs an open drawing."},
        {"three refused lines, the first named", "FROB\nPOINT\nx\n1,1\nFROB\n" + save, 5, "", 1,
         "FROB", unknownFrob, 2, "Specify a point: 1,1"},
        {"a last save that did not happen is told first", "FROB\nPOINT\n1,1\nQSAVE\n", 4,
         "cadhost: the input ended at the prompt \"Enter file name <Drawing1.dxf>:\", which is "
         "cancelled.\ncadhost: the last save did not happen: drawing \"Drawing1.dxf\" is not "
         "saved.\n",
         1, "FROB", unknownFrob, 0, "Unknown command \"FROB\"."},
        {"every line taken", "; the point\nPOINT\n1,1\n" + save, 0, "", 0, "", "", 0,
         "Specify a point: 1,1"},
    };
    const std::string script = (dir / "job.scr").string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // From the input as the launcher gives it, and from a script file.
        for (const bool fromFile : {false, true}) {
            SCOPED_TRACE(fromFile ? "--script" : "input");
            std::filesystem::remove(named);
            std::ofstream(script, std::ios::binary | std::ios::trunc) << c.input;
            EXPECT_EQ(fromFile ? run({"/nologo", "--no-startup", "--script", script}, "")
                               : run({"/nologo", "--no-startup"}, c.input),
                      c.status);
            std::string expected = c.before;
            if (c.line > 0) {
                expected += "cadhost: " +
                            (fromFile ? "the script '" + script + "'" : std::string("the input")) +
                            " went astray at line " + std::to_string(c.line) + ", \"" + c.text +
                            "\": " + c.why + "; the session went on past it";
                if (c.more > 0)
                    expected += " and " + std::to_string(c.more) + " more refused lines";
                expected += ".\n";
            }
            EXPECT_EQ(errors, expected);
            EXPECT_TRUE(said(c.said)) << output;
            EXPECT_EQ(std::filesystem::exists(named), c.status != 4);
        }
    }
}

// Input that cannot be lines of commands is refused in one line of the
// error output naming why, with status 1: a script file before anything
// runs, input from a stream at the line that shows it (nothing of it runs
// from there on). UTF-16 text (Notepad's "Unicode") would otherwise run as
// one unknown command a line, a script without line breaks be held whole
// many times over, and a folder run as an empty script.
TEST_F(CadhostRunTest, InputThatIsNoLinesOfCommandsIsRefusedSayingWhy)
{
    const std::string commands = "POINT\r\n1,1\r\n";
    auto utf16 = [&](bool big, bool mark) {
        std::string out = mark ? (big ? "\xFE\xFF" : "\xFF\xFE") : "";
        for (char c : commands)
            out += big ? std::string{'\0', c} : std::string{c, '\0'};
        return out;
    };
    const std::string bound = std::to_string(host::kLongestInputLine);
    const std::string noBreak(host::kLongestInputLine + 1, 'x');
    const std::string notepad =
        " text (as Notepad saves \"Unicode\"), not UTF-8 (save it as UTF-8)";
    const struct {
        const char* name;
        std::string bytes;
        std::string reason;
        bool ran; // a command ran before the line that shows it
    } cases[] = {
        {"UTF-16 LE with its mark", utf16(false, true), "is UTF-16 LE" + notepad, false},
        {"UTF-16 BE with its mark", utf16(true, true), "is UTF-16 BE" + notepad, false},
        {"UTF-16 LE without a mark", utf16(false, false), "is UTF-16 LE" + notepad, false},
        {"UTF-16 BE without a mark", utf16(true, false), "is UTF-16 BE" + notepad, false},
        {"no line break within the bound", noBreak,
         "holds no line break within " + bound +
             " bytes (line 1), not one command or answer a line",
         false},
        {"a line past the bound after a command", commands + noBreak + "\n",
         "holds no line break within " + bound +
             " bytes (line 3), not one command or answer a line",
         true},
    };
    const std::string script = (dir / "job.scr").string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(script, std::ios::binary | std::ios::trunc) << c.bytes;
        EXPECT_EQ(run({"--no-startup", "--script", script}, ""), 1);
        EXPECT_EQ(errors, "cadhost: the script '" + script + "' " + c.reason + ".\n");
        EXPECT_EQ(output, "") << "refused before anything ran";

        EXPECT_EQ(run({"--no-startup"}, c.bytes), 1);
        const std::string refusal =
            "cadhost: the input " + c.reason + "; the session ends there.\n";
        // What ran before the refusal changed the drawing, which is said after.
        EXPECT_EQ(c.ran ? errors.substr(0, refusal.size()) : errors, refusal);
        EXPECT_EQ(said("Command: POINT"), c.ran) << output;
        EXPECT_FALSE(said("Unknown command")) << output;
    }
    std::filesystem::remove(script);
    std::filesystem::create_directory(script);
    EXPECT_EQ(run({"--no-startup", "--script", script}, ""), 1);
    EXPECT_EQ(errors,
              "cadhost: the script '" + script + "' is a folder, not a file of commands.\n");
    EXPECT_EQ(output, "");
}

// A memory limit that is no size is said once, before the session, with the
// limit used instead; the session goes on under it.
TEST_F(CadhostRunTest, AMalformedMemoryLimitIsSaidOnce)
{
    const char* before = std::getenv("TUVEL_MEMORY_LIMIT");
    const std::string kept = before ? before : "";
    setenv("TUVEL_MEMORY_LIMIT", "12X", 1);
    const int status = run({"--no-startup"}, "(princ 7)\n(princ 8)\n");
    const std::string told = errors;
    const std::string expected = "cadhost: " + hostMemorySettingProblem() + "\n";
    setenv("TUVEL_MEMORY_LIMIT", "2G", 1);
    const int wellFormed = run({"--no-startup"}, "(princ 7)\n");
    const std::string quiet = errors;
    if (before)
        setenv("TUVEL_MEMORY_LIMIT", kept.c_str(), 1);
    else
        unsetenv("TUVEL_MEMORY_LIMIT");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(wellFormed, 0);
    EXPECT_EQ(quiet, "");
    EXPECT_NE(expected.find("TUVEL_MEMORY_LIMIT \"12X\" is no memory size"), std::string::npos)
        << expected;
    EXPECT_NE(expected.find("four fifths of the machine's memory, "), std::string::npos);
    EXPECT_EQ(expected.find('\n'), expected.size() - 1) << "one line";
    EXPECT_EQ(told, expected) << "said once";
}

} // namespace
