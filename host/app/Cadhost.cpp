// Cadhost.cpp - the cadhost program as a function: options, the drawing,
// modules, the start-up script and the command loop.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <optional>
#include <system_error>
#include <unistd.h>

#include "HostDxf.h"
#include "HostFormat.h"
#include "HostMemory.h"
#include "HostPath.h"
#include "AppInternal.h"

namespace host {

std::string cadhostUsage()
{
    return "Usage: cadhost [options] [drawing.dxf] [--script file]\n"
           "\n"
           "The headless CAD host of the survey suite. It opens the drawing (or makes a\n"
           "new one, saved under that name by QSAVE when the file does not exist yet),\n"
           "loads the plug-in modules, runs the start-up script, then runs commands and\n"
           "answers from the script or from standard input and writes what a user would\n"
           "see to standard output.\n"
           "\n"
           "Input: one answer per line. A blank line is Enter; a line starting with \";\"\n"
           "is a comment; the end of the input cancels a waiting prompt and ends the\n"
           "session. Points are typed as x,y or x,y,z (@dx,dy relative, @d<a polar).\n"
           "Lines starting with \"~\" are directives: ~esc [n] (the user presses ESC),\n"
           "~move x,y (the cursor moves), ~click n (a click on status-bar pane n),\n"
           "~zoom h (the view becomes h drawing units high), ~pan x,y (the view's\n"
           "centre moves to x,y);\n"
           "\"~~\" stands for a literal \"~\".\n"
           "\n"
           "Options:\n"
           "  --script FILE       read commands and answers from FILE\n"
           "  --load MODULE       load a plug-in module before the start-up script\n"
           "                      (may be repeated; a name without folder is looked for\n"
           "                      in the install folder, the support folder, then here)\n"
           "  --install-dir DIR   the host's install folder (default: the folder of the\n"
           "                      cadhost program)\n"
           "  --support-dir DIR   the support folder holding the start-up script\n"
           "                      zwcad.lsp (default: Support in the install folder)\n"
           "  --no-startup        do not run the start-up script\n"
           "  --verbose           also write progress positions, the wait cursor and\n"
           "                      temporary graphics to the transcript\n"
           "  --timings           after the transcript, list each command with its wall\n"
           "                      time and the most memory the host held while it ran\n"
           "                      (opening the drawing given first)\n"
           "  --help              show this text\n"
           "  /nologo             accepted and ignored (the launcher passes it)\n"
           "\n"
           "Every save says in the transcript which file it wrote. The error output\n"
           "tells when the input ended at a prompt (which is then cancelled) rather\n"
           "than at the command prompt, when a file dialog refused the name it was\n"
           "given (the dialog is then cancelled), when the last save did not happen,\n"
           "and which drawings have changes that were not saved at the end.\n"
           "\n"
           "The input is UTF-8 text (a byte-order mark before it is dropped), one\n"
           "command or answer a line. A script file, or standard input from a file, that\n"
           "is UTF-16 text, holds a line longer than 1048576 bytes or is a folder is\n"
           "refused before anything runs, saying why on the error output; input from a\n"
           "pipe or a terminal is refused so at the line that shows it, and the session\n"
           "ends there.\n"
           "\n"
           "A line the host cannot take does not stop the session, as in a CAD\n"
           "program's script: a line the command prompt takes as no command (or as a\n"
           "command while no drawing is open), an answer that a prompt, a message box\n"
           "or a dialog refuses (text where a point is asked, a keyword not offered, a\n"
           "control or button the dialog does not have or refuses, a file that is not\n"
           "there, a pick the command refuses in its own words and asks again), or a\n"
           "directive that cannot be carried out. The session goes on past it, and the\n"
           "error output names the first such line, with its number and its text, and\n"
           "what refused it.\n"
           "\n"
           "Exit status: 0 when the input ran to its end or QUIT ended the session,\n"
           "1 when the script cannot be read or its input was refused, 2 for wrong\n"
           "options, 3 when a command kept asking for answers after the input had ended,\n"
           "4 when the last save the input asked for (QSAVE, SAVEAS) did not happen,\n"
           "5 when a line of the input was refused as above (the script went astray).\n";
}

namespace {

struct Options {
    std::optional<std::string> script;
    std::optional<std::string> drawing;
    std::vector<std::string> modules;
    std::string installDir, supportDir;
    bool startup = true;
    bool verbose = false;
    bool timings = false;
    bool help = false;
};

// Nothing and a message for wrong options.
std::optional<Options> parse(const std::vector<std::string>& args, std::string& error)
{
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* name) -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                error = std::string("option ") + name + " needs a value";
                return std::nullopt;
            }
            return args[++i];
        };
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--script") {
            auto v = value("--script");
            if (!v)
                return std::nullopt;
            o.script = *v;
        } else if (a == "--load") {
            auto v = value("--load");
            if (!v)
                return std::nullopt;
            o.modules.push_back(*v);
        } else if (a == "--install-dir") {
            auto v = value("--install-dir");
            if (!v)
                return std::nullopt;
            o.installDir = *v;
        } else if (a == "--support-dir") {
            auto v = value("--support-dir");
            if (!v)
                return std::nullopt;
            o.supportDir = *v;
        } else if (a == "--no-startup") {
            o.startup = false;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--timings") {
            o.timings = true;
        } else if (a == "/nologo" || a == "/NOLOGO") {
            // The launcher starts the host as the desktop program was started;
            // there is no logo here to leave out.
        } else if (a.size() > 1 && a[0] == '-') {
            error = "unknown option '" + a + "'";
            return std::nullopt;
        } else if (o.drawing) {
            error = "only one drawing can be given ('" + *o.drawing + "' and '" + a + "')";
            return std::nullopt;
        } else {
            o.drawing = a;
        }
    }
    return o;
}

// The resident memory high-water mark of this process, in bytes (0 when the
// system does not tell). It takes no memory of its own: it is read at the
// end of every command, also of one that ran out of memory.
std::size_t peakResidentBytes() noexcept
{
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char buf[4096];
    std::size_t have = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buf + have, sizeof buf - 1 - have);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        have += std::size_t(n);
        if (have == sizeof buf - 1)
            break;
    }
    ::close(fd);
    buf[have] = '\0';
    const char* line = std::strstr(buf, "\nVmHWM:");
    return line ? std::size_t(std::strtoull(line + 7, nullptr, 10)) * 1024 : 0;
}

// Starts the high-water mark again from what the process holds now, so that
// the next reading is the peak of what ran in between; false where the
// system does not allow it (the readings are then peaks since the start).
bool restartPeak() noexcept
{
    const int fd = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, "5", 1) == 1;
    return ::close(fd) == 0 && ok;
}

// Wall time and peak memory of each step of a session, for --timings. A
// step that finds no memory to be listed in is left out and the table says
// so: the measuring never ends the session.
class Timings {
public:
    void start(const std::wstring& what) noexcept
    {
        stop();
        mPeakPerStep = restartPeak() && mPeakPerStep;
        try {
            mSteps.push_back({what, 0.0, 0});
        } catch (...) {
            ++mLeftOut;
            return;
        }
        mStart = Clock::now();
        mRunning = true;
    }
    void stop() noexcept
    {
        if (!mRunning)
            return;
        mRunning = false;
        Step& s = mSteps.back();
        s.seconds = std::chrono::duration<double>(Clock::now() - mStart).count();
        s.peak = peakResidentBytes();
    }
    // The table, after the transcript: the session's peak is the largest of
    // the steps' peaks (what ran between the steps, reading the next
    // command, holds nothing more).
    void write(std::ostream& out) noexcept
    {
        stop();
        try {
            table(out);
        } catch (...) {
            out << "\nTimings: not enough memory to list them.\n";
        }
    }

private:
    void table(std::ostream& out)
    {
        out << (mPeakPerStep ? "\nTimings (wall time, peak memory during the step):\n"
                             : "\nTimings (wall time, peak memory since the start):\n");
        double total = 0.0;
        std::size_t peak = 0;
        std::size_t width = 5;
        for (const Step& s : mSteps)
            width = std::max(width, wideToUtf8(s.what).size());
        auto row = [&](const std::string& what, double seconds, std::size_t bytes) {
            char numbers[64];
            std::snprintf(numbers, sizeof numbers, "%12.3f s %10.1f MB", seconds,
                          double(bytes) / (1024.0 * 1024.0));
            out << "  " << what << std::string(width - what.size(), ' ') << numbers << "\n";
        };
        for (const Step& s : mSteps) {
            row(wideToUtf8(s.what), s.seconds, s.peak);
            total += s.seconds;
            peak = std::max(peak, s.peak);
        }
        row("total", total, peak);
        if (mLeftOut)
            out << "  (" << mLeftOut << " command(s) not listed: no memory to record them)\n";
    }

    using Clock = std::chrono::steady_clock;
    struct Step {
        std::wstring what;
        double seconds;
        std::size_t peak;
    };
    std::vector<Step> mSteps;
    Clock::time_point mStart;
    bool mRunning = false;
    bool mPeakPerStep = true;
    std::size_t mLeftOut = 0;
};

// The script file given with --script, open for the session.
struct ScriptFile {
    int fd = -1;
    ScriptFile() = default;
    ScriptFile(const ScriptFile&) = delete;
    ScriptFile& operator=(const ScriptFile&) = delete;
    ~ScriptFile()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

void openStartDrawing(Application& app, const std::string& drawing)
{
    // The name's bytes as the file system has them, whatever their text.
    std::wstring name = hostPathToWide(drawing);
    std::error_code ec;
    std::wstring path = typedDrawingPath(name, true);
    // What is there is opened or refused with its reason (a loop of links,
    // a pipe); only a name that holds nothing yet is a new drawing.
    if (hostPathTaken(hostResolvePath(path))) {
        if (app.openDocument(path))
            return;
        app.newDocument();
        return;
    }
    ZcApDocument* doc = app.newDocument();
    std::filesystem::path abs = std::filesystem::absolute(hostNativePath(path), ec);
    DocumentState& st = doc->state();
    st.path = hostPathToWide(abs.lexically_normal().string());
    std::size_t k = st.path.find_last_of(L"/\\");
    st.title = k == std::wstring::npos ? st.path : st.path.substr(k + 1);
    app.ui().print(hostFormat(L"\nNew drawing \"%s\".", st.path));
}

} // namespace

int cadhostRun(const std::vector<std::string>& args, std::istream& input, std::ostream& output)
{
    return cadhostRun(args, input, output, std::cerr);
}

int cadhostRun(const std::vector<std::string>& args, std::istream& input, std::ostream& output,
               std::ostream& errors)
{
    std::string error;
    std::optional<Options> opts = parse(args, error);
    if (!opts) {
        output << "cadhost: " << error << "\nTry 'cadhost --help'.\n";
        return 2;
    }
    if (opts->help) {
        output << cadhostUsage();
        return 0;
    }
    // Input that cannot be lines of commands is refused before anything
    // runs where it can be told (a script file, standard input from a file or
    // a folder); from a pipe or a terminal, at the line that shows it.
    const std::string inputName =
        opts->script ? "the script '" + *opts->script + "'" : std::string("the input");
    // The script is opened once, and what it is is read from the open file:
    // a named pipe's writer that finished after a first open is gone at a
    // second, which would wait for another for ever.
    ScriptFile script;
    std::string problem;
    if (opts->script) {
        const std::string path = hostResolvePath(hostPathToWide(*opts->script));
        do
            script.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        while (script.fd < 0 && errno == EINTR);
        if (script.fd < 0) {
            errors << "cadhost: cannot read the script '" << *opts->script << "'\n";
            return 1;
        }
        problem = inputFileProblem(script.fd);
    } else if (&input == &std::cin) {
        problem = inputFileProblem(0);
    }
    if (!problem.empty()) {
        errors << "cadhost: " << inputName << " " << problem << ".\n";
        return 1;
    }
    // Said once, before the session, as the limit holds for all of it.
    if (const std::string memory = hostMemorySettingProblem(); !memory.empty())
        errors << "cadhost: " << memory << "\n";
    std::unique_ptr<ConsoleUi> ui;
    if (opts->script)
        ui = std::make_unique<ConsoleUi>(script.fd, output);
    else if (&input == &std::cin)
        ui = std::make_unique<ConsoleUi>(0, output);
    else
        ui = std::make_unique<ConsoleUi>(input, output);
    ui->setVerbose(opts->verbose);
    ui->setInputEndHandler([&](std::wstring_view prompt) {
        // Refused input did not end: the refusal says what happened.
        if (ui->refusal().empty())
            errors << "cadhost: the input ended at the prompt \"" << wideToUtf8(prompt)
                   << "\", which is cancelled.\n";
    });
    ui->setNoticeHandler(
        [&](std::wstring_view text) { errors << "cadhost: " << wideToUtf8(text) << "\n"; });

    HostOptions hostOptions;
    hostOptions.installDir = hostPathToWide(opts->installDir);
    hostOptions.supportDir = hostPathToWide(opts->supportDir);
    bool ranToEnd;
    bool saveMissed = false;
    std::wstring notSaved;
    std::vector<std::wstring> unsaved; // drawings with changes the session did not save
    Timings timings;
    {
        Application app(*ui, hostOptions);
        if (opts->timings && opts->drawing)
            timings.start(L"(open) " + utf8ToWide(*opts->drawing));
        if (opts->drawing)
            openStartDrawing(app, *opts->drawing);
        else
            app.newDocument();
        timings.stop();
        if (opts->timings)
            app.setCommandHooks({[&](const std::wstring& command) { timings.start(command); },
                                 [&] { timings.stop(); }});
        for (const std::string& m : opts->modules)
            app.loadModule(utf8ToWide(m));
        if (opts->startup)
            app.runStartupScript();
        ranToEnd = app.runCommandLoop();
        saveMissed = app.saveMissed();
        notSaved = app.missedSave();
        // QUIT asked about them already; the end of the input did not.
        if (!app.quitRequested())
            for (ZcApDocument* doc : app.documents())
                if (doc->isModified() && !(saveMissed && doc->state().title == notSaved))
                    unsaved.push_back(doc->state().title);
    }
    ui->finishLine();
    if (!ui->refusal().empty())
        errors << "cadhost: " << inputName << " " << ui->refusal() << "; the session ends there.\n";
    if (opts->timings)
        timings.write(output);
    if (saveMissed)
        errors << "cadhost: the last save did not happen: drawing \""
               << (notSaved.empty() ? std::string("(no drawing)") : wideToUtf8(notSaved))
               << "\" is not saved.\n";
    for (const std::wstring& title : unsaved)
        errors << "cadhost: drawing \"" << wideToUtf8(title)
               << "\" has changes that were not saved.\n";
    const std::optional<UserInterface::RefusedLine>& astray = ui->firstRefusedLine();
    if (astray) {
        errors << "cadhost: " << inputName << " went astray at line " << astray->number << ", \""
               << wideToUtf8(astray->text) << "\": " << wideToUtf8(astray->why)
               << "; the session went on past it";
        if (const std::size_t more = ui->refusedLines() - 1; more > 0)
            errors << " and " << more << " more refused line" << (more > 1 ? "s" : "");
        errors << ".\n";
    }
    return !ui->refusal().empty() ? 1 : !ranToEnd ? 3 : saveMissed ? 4 : astray ? 5 : 0;
}

} // namespace host
