// ReplacedFilesTest.cpp - the workbook, a registry hive and the settings
// file are replaced whole or not at all: through a symbolic link to the file
// it names, mode kept, another name (hard link) keeping the old file whole,
// a read-only file and a full disk refused and said, the old or the new file
// whole and no other file left by a process killed at any step, and the
// temporaries of dead saves of this machine removed while another machine's
// are left alone.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "HostProfile.h"
#include "HostRegistry.h"
#include "HostXlsx.h"
#include "TempHome.h"
#include "host_base/FileProblems.h"
#include "host_base/FileReplacement.h"

namespace {

namespace fs = std::filesystem;
using hostplatform::ReplaceStep;

// One kind of file the host replaces: where it lies in the host home, what
// it holds before, and the write that replaces it (true when the write
// reports success; why tells a refusal: the workbook's error, or the line
// the host says for a hive or settings file).
struct Kind {
    const char* name;
    std::string file; // below the host home
    std::string before;
    std::function<bool(const fs::path& file, std::string& why)> write;
    // Whether text holds what the write wrote.
    std::function<bool(const std::string& text)> written;
    // Whether text is a whole file of the kind (what a step of the write
    // may have written).
    std::function<bool(const std::string& text)> whole;
    // What a refusal says, with the file's path and the system's reason.
    std::function<std::string(const std::string& file, const std::string& reason)> refusal;
};

// The lines the host says of its files, for the write that runs.
std::vector<std::string> gTold;

std::string lastTold()
{
    return gTold.empty() ? std::string() : gTold.back();
}

const std::string kHiveBefore = "; TUVEL host registry hive 1\n\n[Software\\Old]\n";

std::vector<Kind> kinds()
{
    return {
        {"workbook", "sheets/slope.xlsx", "an old workbook",
         [](const fs::path& file, std::string& why) {
             libxl::Book* book = xlCreateBookW();
             libxl::Sheet* sheet = book->addSheet(L"계산부1");
             sheet->writeStr(0, 0, L"경사 분석표");
             const bool saved = book->save(hostPathToWide(file.string()).c_str());
             why = book->errorMessage() ? book->errorMessage() : "";
             book->release();
             return saved;
         },
         // A zip whole to its end: the record that closes it (no comment).
         [](const std::string& text) {
             return text.rfind("PK\x03\x04", 0) == 0 && text.size() > 22 &&
                    text.compare(text.size() - 22, 4, "PK\x05\x06") == 0;
         },
         nullptr, [](const std::string&, const std::string& reason) { return reason; }},
        {"registry hive", "registry/HKCU.reg", kHiveBefore,
         [](const fs::path&, std::string& why) {
             gTold.clear();
             HKEY k = nullptr;
             bool set = RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\QUARVELO\\QVSettings", 0,
                                        nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                                        &k, nullptr) == ERROR_SUCCESS;
             if (set) {
                 DWORD prec = 3;
                 set = RegSetValueExW(k, L"DistPrec", 0, REG_DWORD,
                                      reinterpret_cast<const BYTE*>(&prec),
                                      sizeof prec) == ERROR_SUCCESS;
                 RegCloseKey(k);
             }
             why = lastTold();
             return set;
         },
         [](const std::string& text) {
             return text.find("\"DistPrec\"=dword:00000003\n") != text.npos;
         },
         [](const std::string& text) {
             return text.rfind(kHiveBefore.substr(0, 28), 0) == 0 && text.back() == '\n';
         },
         [](const std::string&, const std::string& reason) {
             return "A change to the registry hive HKCU is not kept: " + reason;
         }},
        {"settings file", "windows/TUVEL.ini", "[AcadLocation]\r\nPath=C:\\CAD\\\r\n",
         [](const fs::path& file, std::string& why) {
             gTold.clear();
             const bool set =
                 WritePrivateProfileStringW(L"SlopeInfo", L"Worker", L"홍길동",
                                            hostPathToWide(file.string()).c_str()) != FALSE;
             why = lastTold();
             return set;
         },
         // In the file's code page, whole to its line end.
         [](const std::string& text) {
             const std::size_t at = text.find("\r\nWorker=");
             return at != text.npos && text.find("\r\n", at + 9) == text.size() - 2;
         },
         nullptr,
         [](const std::string&, const std::string& reason) {
             return "The settings file does not keep [SlopeInfo] Worker: " + reason;
         }},
    };
}

// The names in folder, lock files of the registry and the profiles aside.
std::set<std::string> namesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string n = e.path().filename().string();
        if (n.size() < 5 || n.substr(n.size() - 5) != ".lock")
            names.insert(n);
    }
    return names;
}

unsigned modeOf(const fs::path& p)
{
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0;
}

// A process number that no process has.
std::string gonePid()
{
    long maxPid = 4194304;
    std::ifstream("/proc/sys/kernel/pid_max") >> maxPid;
    return std::to_string(maxPid + 1);
}

void ageBy(const fs::path& p, long seconds)
{
    struct timeval t[2];
    ::gettimeofday(&t[0], nullptr);
    t[0].tv_sec -= seconds;
    t[1] = t[0];
    ASSERT_EQ(::utimes(p.c_str(), t), 0);
}

class ReplacedFiles : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        mSink = hostplatform::setFileProblemSink(
            [](const std::string& line) { gTold.push_back(line); });
    }
    void TearDown() override
    {
        hostplatform::setStepHook(nullptr);
        hostplatform::setFileProblemSink(mSink);
        hostRegistrySetReadOnly(HKEY_CURRENT_USER, false);
        TempHome::TearDown();
    }

private:
    hostplatform::FileProblemSink mSink;
};

// The step a test stops a replacement at, and what it does there.
ReplaceStep gStep = ReplaceStep::Opened;
int gInjected = 0;

// Kills the process at gStep.
int killAtStep(ReplaceStep step, const std::string&)
{
    if (step == gStep)
        ::raise(SIGKILL);
    return 0;
}

// Fails the writing of the new text with gInjected.
int failWriting(ReplaceStep step, const std::string&)
{
    return step == ReplaceStep::Writing ? gInjected : 0;
}

} // namespace

TEST_F(ReplacedFiles, AsDrawingsAreSaved)
{
    const std::string gone = gonePid();
    const std::string here = hostplatform::temporaryMachineName();
    struct Case {
        const char* name;
        // Makes the file (at its place in the host home) and what lies
        // beside it; the path that must hold the new content.
        std::function<fs::path(const fs::path& file, const std::string& before)> setUp;
        bool refused;
        std::function<void(const fs::path& file, const fs::path& target)> check;
        // Names the write removes from the folder ("{name}": the file's own
        // name).
        std::vector<std::string> removed;
    };
    const Case cases[] = {
        {"a symbolic link writes the file it names",
         [](const fs::path& file, const std::string& before) {
             const fs::path target = file.parent_path().parent_path() / "shared" / "target";
             fs::create_directories(target.parent_path());
             testsupport::writeBytes(target, before);
             fs::create_symlink("../shared/target", file);
             return target;
         },
         false,
         [](const fs::path& file, const fs::path&) {
             EXPECT_TRUE(fs::is_symlink(file));
             EXPECT_EQ(fs::read_symlink(file), "../shared/target");
         },
         {}},
        {"mode 0600 is kept",
         [](const fs::path& file, const std::string& before) {
             testsupport::writeBytes(file, before);
             ::chmod(file.c_str(), 0600);
             return file;
         },
         false,
         [](const fs::path& file, const fs::path&) { EXPECT_EQ(modeOf(file), 0600u); },
         {}},
        {"a read-only file is refused, said and left as it was",
         [](const fs::path& file, const std::string& before) {
             testsupport::writeBytes(file, before);
             ::chmod(file.c_str(), 0444);
             return file;
         },
         true,
         [](const fs::path& file, const fs::path&) { EXPECT_EQ(modeOf(file), 0444u); },
         {}},
        {"another name keeps the old file whole",
         [](const fs::path& file, const std::string& before) {
             testsupport::writeBytes(file, before);
             fs::create_hard_link(file, file.parent_path() / "also");
             return file;
         },
         false,
         [](const fs::path& file, const fs::path&) {
             EXPECT_FALSE(fs::equivalent(file, file.parent_path() / "also"));
             EXPECT_EQ(modeOf(file), modeOf(file.parent_path() / "also"));
         },
         {}},
        {"a dead save's temporary of this machine goes, in both forms",
         [&](const fs::path& file, const std::string& before) {
             testsupport::writeBytes(file, before);
             const fs::path d = file.parent_path();
             testsupport::writeBytes(d / (".cadhost-save-" + here + "-" + gone + "-0"), "part");
             // The old way's, and this form before machines were named:
             // taken for dead only once quiet for an hour.
             for (const std::string& old : {file.filename().string() + ".tmp." + gone + ".1",
                                            ".cadhost-save-" + gone + "-2"}) {
                 testsupport::writeBytes(d / old, "part");
                 ageBy(d / old, 2 * 3600);
             }
             return file;
         },
         false,
         {},
         {".cadhost-save-" + here + "-" + gone + "-0", ".cadhost-save-" + gone + "-2",
          "{name}.tmp." + gone + ".1"}},
        {"another machine's temporary, and a fresh one of no machine, stay",
         [&](const fs::path& file, const std::string& before) {
             testsupport::writeBytes(file, before);
             const fs::path d = file.parent_path();
             testsupport::writeBytes(d / (".cadhost-save-other-pc-" + gone + "-0"), "part");
             testsupport::writeBytes(
                 d / (".cadhost-save-" + here + "-" + std::to_string(::getpid()) + "-0"), "part");
             testsupport::writeBytes(d / (file.filename().string() + ".tmp." + gone + ".1"),
                                     "part");
             return file;
         },
         false,
         {},
         {}},
    };
    for (const Kind& kind : kinds()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind.name) + ": " + c.name);
            const fs::path file = home / kind.file;
            fs::remove_all(home);
            fs::create_directories(file.parent_path());
            const fs::path target = c.setUp(file, kind.before);
            const fs::path folder = target.parent_path();
            std::set<std::string> expected = namesIn(folder);
            for (std::string n : c.removed) {
                if (n.rfind("{name}", 0) == 0)
                    n.replace(0, 6, target.filename().string());
                expected.erase(n);
            }

            std::string why;
            const bool wrote = kind.write(file, why);
            EXPECT_EQ(wrote, !c.refused) << why;
            const std::string now = testsupport::readBytes(target);
            if (c.refused) {
                EXPECT_EQ(now, kind.before);
                EXPECT_EQ(why, kind.refusal(target.string(), "cannot replace '" + target.string() +
                                                                 "': the file is read-only"));
            } else {
                EXPECT_TRUE(kind.written(now)) << now.substr(0, 200);
                EXPECT_EQ(why, std::string(kind.name) == "workbook" ? "ok" : "");
            }
            if (fs::exists(folder / "also")) {
                EXPECT_EQ(readBytes(folder / "also"), kind.before);
            }
            EXPECT_EQ(namesIn(folder), expected);
            if (c.check)
                c.check(file, target);
        }
    }
}

// Killed at any step of its save, the host leaves under the file's name the
// old file or the new one, whole, and the file's other name the old one; a
// save killed between giving the new file its hidden name and the rename
// leaves that name, which the next save in the folder removes.
TEST_F(ReplacedFiles, KilledAtAnyStepLeavesTheOldOrTheNewFileWhole)
{
    const struct {
        ReplaceStep step;
        const char* name;
        bool placed;
    } steps[] = {
        {ReplaceStep::Opened, "the new file made", false},
        {ReplaceStep::Writing, "the new text about to be written", false},
        {ReplaceStep::Complete, "the new text whole and synced", false},
        {ReplaceStep::Named, "the new file named, not yet renamed", false},
        {ReplaceStep::Placed, "the new file in the old one's place", true},
    };
    for (const Kind& kind : kinds()) {
        for (const auto& step : steps) {
            SCOPED_TRACE(std::string(kind.name) + ", killed at " + step.name);
            const fs::path file = home / kind.file;
            const fs::path folder = file.parent_path(), also = folder / "also";
            fs::remove_all(home);
            fs::create_directories(folder);
            testsupport::writeBytes(file, kind.before);
            fs::create_hard_link(file, also);
            const std::set<std::string> names = namesIn(folder);
            gStep = step.step;
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                hostplatform::setStepHook(killAtStep);
                std::string why;
                kind.write(file, why);
                ::_exit(0);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
            const std::string now = readBytes(file);
            // The hive is written twice, for the key and for its value.
            const auto& whole = kind.whole ? kind.whole : kind.written;
            if (step.placed)
                EXPECT_TRUE(now != kind.before && whole(now)) << now.substr(0, 200);
            else
                EXPECT_EQ(now, kind.before);
            EXPECT_EQ(readBytes(also), kind.before);
            std::set<std::string> left = namesIn(folder);
            if (step.step == ReplaceStep::Named) {
                const std::string hidden = ".cadhost-save-" + hostplatform::temporaryMachineName() +
                                           "-" + std::to_string(pid) + "-";
                const auto it = std::find_if(left.begin(), left.end(), [&](const std::string& n) {
                    return n.rfind(hidden, 0) == 0;
                });
                ASSERT_NE(it, left.end());
                EXPECT_TRUE(whole(readBytes(folder / *it))) << "the new file, whole";
                left.erase(it);
            }
            EXPECT_EQ(left, names);

            // The next save goes through and leaves nothing else.
            std::string why;
            EXPECT_TRUE(kind.write(file, why)) << why;
            EXPECT_TRUE(kind.written(readBytes(file)));
            EXPECT_EQ(namesIn(folder), names);
        }
    }
}

// A full disk fails the save of each kind: said in the system's words,
// the file and its folder left as they were.
TEST_F(ReplacedFiles, AFullDiskIsSaidAndChangesNothing)
{
    gInjected = ENOSPC;
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        const fs::path file = home / kind.file;
        fs::remove_all(home);
        fs::create_directories(file.parent_path());
        testsupport::writeBytes(file, kind.before);
        const std::set<std::string> names = namesIn(file.parent_path());
        hostplatform::setStepHook(failWriting);
        std::string why;
        EXPECT_FALSE(kind.write(file, why));
        hostplatform::setStepHook(nullptr);
        EXPECT_EQ(why, kind.refusal(file.string(), "cannot write '" + file.string() +
                                                       "': No space left on device"));
        EXPECT_EQ(readBytes(file), kind.before);
        EXPECT_EQ(namesIn(file.parent_path()), names);
    }
}
