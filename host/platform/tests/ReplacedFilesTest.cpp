// ReplacedFilesTest.cpp - the workbook, a registry hive and the settings
// file are replaced as a drawing is saved: through a symbolic link to the
// file it names, mode and other names kept, a read-only file refused and
// left as it was, nothing left by a process killed before the new file
// takes the old one's place, and the temporaries of dead saves of this
// machine removed while another machine's are left alone.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
#include "host_base/FileReplacement.h"

namespace {

namespace fs = std::filesystem;

// One kind of file the host replaces: where it lies in the host home, what
// it holds before, and the write that replaces it (true when the write
// reports success; why tells a refusal in the workbook's words).
struct Kind {
    const char* name;
    std::string file; // below the host home
    std::string before;
    std::function<bool(const fs::path& file, std::string& why)> write;
    // Whether text holds what the write wrote.
    std::function<bool(const std::string& text)> written;
};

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
         [](const std::string& text) { return text.rfind("PK\x03\x04", 0) == 0; }},
        {"registry hive", "registry/HKCU.reg", kHiveBefore,
         [](const fs::path&, std::string&) {
             HKEY k = nullptr;
             if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\QUARVELO\\QVSettings", 0, nullptr,
                                 REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &k,
                                 nullptr) != ERROR_SUCCESS)
                 return false;
             DWORD prec = 3;
             const bool set =
                 RegSetValueExW(k, L"DistPrec", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&prec),
                                sizeof prec) == ERROR_SUCCESS;
             RegCloseKey(k);
             return set;
         },
         [](const std::string& text) {
             return text.find("\"DistPrec\"=dword:00000003") != text.npos;
         }},
        {"settings file", "windows/TUVEL.ini", "[AcadLocation]\r\nPath=C:\\CAD\\\r\n",
         [](const fs::path& file, std::string&) {
             return WritePrivateProfileStringW(L"SlopeInfo", L"Worker", L"홍길동",
                                               hostPathToWide(file.string()).c_str()) != FALSE;
         },
         [](const std::string& text) { return text.find("Worker=") != text.npos; }},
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
    void TearDown() override
    {
        hostRegistrySetReadOnly(HKEY_CURRENT_USER, false);
        TempHome::TearDown();
    }
};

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
        {"a read-only file is refused and left as it was",
         [](const fs::path& file, const std::string& before) {
             testsupport::writeBytes(file, before);
             ::chmod(file.c_str(), 0444);
             return file;
         },
         true,
         [](const fs::path& file, const fs::path&) { EXPECT_EQ(modeOf(file), 0444u); },
         {}},
        {"another name shows the new content",
         [](const fs::path& file, const std::string& before) {
             testsupport::writeBytes(file, before);
             fs::create_hard_link(file, file.parent_path() / "also");
             return file;
         },
         false,
         [](const fs::path& file, const fs::path&) {
             EXPECT_TRUE(fs::equivalent(file, file.parent_path() / "also"));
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
                if (std::string(kind.name) == "workbook") {
                    EXPECT_EQ(why,
                              "cannot replace '" + target.string() + "': the file is read-only");
                }
            } else {
                EXPECT_TRUE(kind.written(now)) << now.substr(0, 200);
            }
            EXPECT_EQ(namesIn(folder), expected);
            if (c.check)
                c.check(file, target);
        }
    }
}

// Killed when its new file is complete, before that takes the old one's
// place: the old file is whole and nothing else is in the folder.
TEST_F(ReplacedFiles, KilledBeforeTheRenameLeavesNothing)
{
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        const fs::path file = home / kind.file;
        fs::remove_all(home);
        fs::create_directories(file.parent_path());
        testsupport::writeBytes(file, kind.before);
        const std::set<std::string> names = namesIn(file.parent_path());
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            hostplatform::setBeforePlaceHook([](const std::string&) { ::raise(SIGKILL); });
            std::string why;
            kind.write(file, why);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        EXPECT_EQ(testsupport::readBytes(file), kind.before);
        EXPECT_EQ(namesIn(file.parent_path()), names);
    }
}
