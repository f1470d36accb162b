// DrawingSaveTest.cpp - what a save keeps of the file it replaces (a
// symbolic link, the mode and owner, other names, names as long as the file
// system takes), what it refuses and the reason it gives, what it leaves
// when the process is killed or runs out of memory while saving, a plug-in
// whose store cannot be written, and a drawing that another session changed
// on disk.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

#include "AppTestSupport.h"
#include "CadhostRun.h"
#include "DxfTestDrawing.h"
#include "host_base/FileReplacement.h"
#include "host_drawing/DrawingFiles.h"

namespace {

namespace fs = std::filesystem;
using hosttest::ascii;
using hosttest::firstDifference;
using hosttest::modelSpaceCount;
using hosttest::readFile;

// How the text a save kept beside a drawing it wrote into begins.
const std::string kMark(host::kKeptDrawingMark);

// Every name under folder (its sub-folders' with their folder), sorted.
std::vector<std::string> namesUnder(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        names.push_back(e.path().lexically_relative(folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

// n lines in model space, the k-th from (k, offset) to (k, offset + 1).
void addLines(ZcDbDatabase& db, int n, double offset = 0)
{
    ZcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(zcdbOpenObject(ms, db.modelSpaceId(), ZcDb::kForWrite), Zcad::eOk);
    for (int k = 0; k < n; ++k) {
        auto* line = new ZcDbLine(ZcGePoint3d(k, offset, 0), ZcGePoint3d(k, offset + 1, 0));
        ASSERT_EQ(ms->appendZcDbEntity(line), Zcad::eOk);
        line->close();
    }
    ms->close();
}

std::wstring wide(const fs::path& p)
{
    return host::utf8ToWide(p.string());
}

// ---------------------------------------------------------------------------
// The file replaced keeps what the user made of it.

TEST(DrawingSave, KeepsLinksModeOwnerOtherNamesAndLongNames)
{
    testsupport::ScratchDir scratch("save");
    ZcDbDatabase oldDrawing, newDrawing;
    addLines(oldDrawing, 2);
    addLines(newDrawing, 3);
    const std::string before = hosttest::save(oldDrawing);
    const std::string after = hosttest::save(newDrawing);
    const bool root = ::geteuid() == 0;

    struct Case {
        const char* name;
        std::string given; // the name the save is given
        std::string file;  // the file that must hold the new drawing
        std::function<void(const fs::path&)> setUp;
        std::function<void(const fs::path&)> check;
    };
    const std::string name250 = std::string(246, 'a') + ".dxf";
    const std::string name255 = std::string(251, 'b') + ".dxf";
    auto write = [&](const fs::path& p) { testsupport::writeBytes(p, before); };
    const Case cases[] = {
        {"a symbolic link writes the file it names", "link.dxf", "real/plan.dxf",
         [&](const fs::path& d) {
             write(d / "real/plan.dxf");
             fs::create_symlink("real/plan.dxf", d / "link.dxf");
         },
         [](const fs::path& d) {
             EXPECT_TRUE(fs::is_symlink(d / "link.dxf"));
             EXPECT_EQ(fs::read_symlink(d / "link.dxf"), "real/plan.dxf");
         }},
        {"a link to a drawing not written yet makes it", "ahead.dxf", "real/new.dxf",
         [](const fs::path& d) {
             fs::create_directories(d / "real");
             fs::create_symlink("real/new.dxf", d / "ahead.dxf");
         },
         [](const fs::path& d) { EXPECT_TRUE(fs::is_symlink(d / "ahead.dxf")); }},
        {"mode 0600, and the owner where the host may set it", "private.dxf", "private.dxf",
         [&](const fs::path& d) {
             write(d / "private.dxf");
             ASSERT_EQ(::chmod((d / "private.dxf").c_str(), 0600), 0);
             if (root) {
                 ASSERT_EQ(::chown((d / "private.dxf").c_str(), 65534, 65534), 0);
             }
         },
         [&](const fs::path& d) {
             struct stat st {};
             ASSERT_EQ(::stat((d / "private.dxf").c_str(), &st), 0);
             EXPECT_EQ(st.st_mode & 07777, 0600u);
             if (root) {
                 EXPECT_EQ(st.st_uid, 65534u);
                 EXPECT_EQ(st.st_gid, 65534u);
             }
         }},
        {"a drawing with another name shows the save under both", "shared.dxf", "shared.dxf",
         [&](const fs::path& d) {
             write(d / "shared.dxf");
             fs::create_hard_link(d / "shared.dxf", d / "also.dxf");
         },
         [&](const fs::path& d) {
             EXPECT_EQ(fs::hard_link_count(d / "shared.dxf"), 2u);
             EXPECT_TRUE(fs::equivalent(d / "shared.dxf", d / "also.dxf"));
             EXPECT_EQ(firstDifference(readFile(d / "also.dxf"), after), "");
         }},
        {"a name of 250 bytes",
         name250,
         name250,
         [&](const fs::path& d) { write(d / name250); },
         {}},
        {"a name of 255 bytes, the most a name may have, given as .dwg",
         name255.substr(0, 251) + ".dwg",
         name255,
         [&](const fs::path& d) { write(d / name255); },
         {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path d = scratch.path() / ("case" + std::to_string(n++));
        fs::create_directories(d);
        c.setUp(d);
        std::vector<std::string> expected = namesUnder(d);
        if (std::find(expected.begin(), expected.end(), c.file) == expected.end())
            expected.push_back(c.file);
        std::sort(expected.begin(), expected.end());

        ASSERT_EQ(newDrawing.saveAs(wide(d / c.given).c_str()), Zcad::eOk)
            << ascii(newDrawing.lastFileError());
        EXPECT_EQ(firstDifference(readFile(d / c.file), after), "");
        EXPECT_EQ(namesUnder(d), expected) << "nothing else left in the folder";
        if (c.check)
            c.check(d);
        // Saved again, over what it wrote itself, and read back by its name.
        ASSERT_EQ(newDrawing.saveAs(wide(d / c.given).c_str()), Zcad::eOk)
            << ascii(newDrawing.lastFileError());
        ZcDbDatabase back(false);
        ASSERT_EQ(back.readDwgFile(wide(d / c.given).c_str()), Zcad::eOk)
            << ascii(back.lastFileError());
        EXPECT_EQ(modelSpaceCount(back), 3);
    }
}

// A save that cannot be made says why, in the system's words where the
// system refused, and leaves the folder as it was.
TEST(DrawingSave, RefusedOrFailedSavesSayWhyAndLeaveTheFile)
{
    testsupport::ScratchDir scratch("save");
    ZcDbDatabase small, large;
    addLines(small, 2);
    // More text than a write within the file size limit below takes.
    addLines(large, 20000);
    const std::string before = hosttest::save(small);
    const std::string longName(256, 'c');

    struct Case {
        const char* name;
        std::string given;
        std::function<void(const fs::path&)> setUp;
        Zcad::ErrorStatus status;
        std::string reason; // in the message, after the path
    };
    const Case cases[] = {
        {"a read-only drawing", "kept.dxf",
         [&](const fs::path& d) {
             testsupport::writeBytes(d / "kept.dxf", before);
             ASSERT_EQ(::chmod((d / "kept.dxf").c_str(), 0444), 0);
         },
         Zcad::eFileAccessErr, "cannot replace '{d}/kept.dxf': the file is read-only"},
        {"a folder that does not exist",
         "missing/plan.dxf",
         {},
         Zcad::eFileAccessErr,
         "cannot create a file in '{d}/missing': No such file or directory"},
        {"a name longer than the file system takes",
         longName + ".dxf",
         {},
         Zcad::eFileAccessErr,
         "cannot create '{d}/" + longName + ".dxf': File name too long"},
        {"a write that fails half-way: no room for the file", "full.dxf",
         [&](const fs::path& d) { testsupport::writeBytes(d / "full.dxf", before); },
         Zcad::eFileWriteError, "cannot write '{d}/full.dxf': File too large"},
    };
    // The limit on the size of a file stands for a full disk; the signal it
    // sends is ignored so that the write fails with its reason.
    struct FileSizeLimit {
        rlimit old{};
        void (*oldHandler)(int) = SIG_DFL;
        FileSizeLimit()
        {
            ::getrlimit(RLIMIT_FSIZE, &old);
            oldHandler = ::signal(SIGXFSZ, SIG_IGN);
        }
        void set(bool on) const
        {
            rlimit r = old;
            if (on)
                r.rlim_cur = 64 * 1024;
            ::setrlimit(RLIMIT_FSIZE, &r);
        }
        ~FileSizeLimit()
        {
            ::setrlimit(RLIMIT_FSIZE, &old);
            ::signal(SIGXFSZ, oldHandler);
        }
    } limit;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path d = scratch.path() / ("case" + std::to_string(n++));
        fs::create_directories(d);
        if (c.setUp)
            c.setUp(d);
        const std::vector<std::string> names = namesUnder(d);
        ZcDbDatabase& db = c.status == Zcad::eFileWriteError ? large : small;
        const std::wstring savedBefore = db.filename();
        limit.set(c.status == Zcad::eFileWriteError);
        const Zcad::ErrorStatus es = db.saveAs(wide(d / c.given).c_str());
        limit.set(false);
        EXPECT_EQ(es, c.status);
        std::string reason = c.reason;
        reason.replace(reason.find("{d}"), 3, d.string());
        EXPECT_EQ(ascii(db.lastFileError()), reason);
        EXPECT_EQ(namesUnder(d), names);
        std::error_code ec;
        if (fs::exists(d / c.given, ec)) {
            EXPECT_EQ(firstDifference(readFile(d / c.given), before), "");
        }
        EXPECT_EQ(std::wstring(db.filename()), savedBefore) << "still the drawing it was";
    }
}

// What saves killed before this way of saving left beside a drawing, and
// what a save killed between its last two steps leaves, goes with the
// next save in the folder: a dead process's of this machine at once, one of
// a name that says no machine (the forms before machines were named) once
// it has been quiet for an hour. A live process's, and another machine's,
// are left alone.
TEST(DrawingSave, TemporariesOfSavesThatDiedAreRemoved)
{
    testsupport::ScratchDir scratch("save");
    // No process has a number above the system's largest.
    long maxPid = 4194304;
    std::ifstream("/proc/sys/kernel/pid_max") >> maxPid;
    const std::string gone = std::to_string(maxPid + 1);
    const std::string alive = std::to_string(::getpid());
    const std::string here = hostplatform::temporaryMachineName();
    const fs::path d = scratch.path();
    const std::vector<std::string> quiet = {"site.dxf.tmp." + gone + ".0",
                                            ".cadhost-save-" + gone + "-7"};
    for (const std::string& name : std::vector<std::string>{
             "site.dxf.tmp." + gone + ".0", ".cadhost-save-" + gone + "-7",
             ".cadhost-save-" + gone + "-8", ".cadhost-save-" + here + "-" + gone + "-1",
             ".cadhost-save-elsewhere-" + gone + "-2", "site.dxf.tmp." + alive + ".3",
             ".cadhost-save-" + alive + "-9", ".cadhost-save-" + here + "-" + alive + "-4",
             "other.dxf.tmp." + gone + ".0", "site.dxf.tmp.notes"})
        testsupport::writeBytes(d / name, "part of a drawing");
    for (const std::string& name : quiet) {
        struct timeval t[2];
        ::gettimeofday(&t[0], nullptr);
        t[0].tv_sec -= 2 * 3600;
        t[1] = t[0];
        ASSERT_EQ(::utimes((d / name).c_str(), t), 0);
    }
    ZcDbDatabase db;
    addLines(db, 1);
    ASSERT_EQ(db.saveAs(wide(d / "site.dxf").c_str()), Zcad::eOk) << ascii(db.lastFileError());
    std::vector<std::string> kept = {"site.dxf",
                                     ".cadhost-save-" + gone + "-8",
                                     ".cadhost-save-elsewhere-" + gone + "-2",
                                     "site.dxf.tmp." + alive + ".3",
                                     ".cadhost-save-" + alive + "-9",
                                     ".cadhost-save-" + here + "-" + alive + "-4",
                                     "other.dxf.tmp." + gone + ".0",
                                     "site.dxf.tmp.notes"};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(namesUnder(d), kept);
}

// ---------------------------------------------------------------------------
// The host program killed, or short of memory, while it saves.

using HostRun = testsupport::CadhostRun;

HostRun runCadhost(const std::vector<std::string>& args, const fs::path& outFile,
                   std::optional<rlim_t> limitBytes = std::nullopt,
                   const std::function<void(pid_t)>& watch = {})
{
    return testsupport::runCadhost(args, outFile, {limitBytes, watch});
}

// A drawing large enough that saving it takes a while and a good deal of
// memory (some megabytes of text).
std::string writeLargeDrawing(const fs::path& file, int lines)
{
    ZcDbDatabase db;
    addLines(db, lines);
    std::string text = hosttest::save(db);
    testsupport::writeBytes(file, text);
    return text;
}

// The file the process has open in folder that has no name: the new
// drawing being written ("<folder>/#<inode> (deleted)").
bool writingUnnamedIn(pid_t pid, const fs::path& folder)
{
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        const std::string target = fs::read_symlink(e.path(), ec).string();
        if (target.rfind(folder.string() + "/#", 0) == 0)
            return true;
    }
    return false;
}

bool supportsUnnamedFiles(const fs::path& folder)
{
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// Killed while it writes the new drawing, or a moment later, the host
// leaves the drawing either as it was or as saved, and no other file.
TEST(DrawingSave, KilledWhileSavingLeavesNothingBehind)
{
    testsupport::ScratchDir scratch("save");
    const fs::path d = scratch.path() / "drawings";
    fs::create_directories(d);
    const fs::path drawing = d / "site.dxf";
    const std::string old = writeLargeDrawing(drawing, 200000);
    const fs::path script = scratch.path() / "save.scr";
    testsupport::writeBytes(script, "LINE\n-5,-5\n-6,-6\n\nQSAVE\n");
    const bool unnamed = supportsUnnamedFiles(d);

    // The kill as soon as the new file is being written, then later.
    for (int delayMs : {0, 20, 80}) {
        SCOPED_TRACE("killed " + std::to_string(delayMs) + " ms into the save");
        bool seen = false;
        const HostRun r = runCadhost(
            {"--no-startup", drawing.string(), "--script", script.string()},
            scratch.path() / "out.txt", std::nullopt, [&](pid_t pid) {
                const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
                while (!seen && std::chrono::steady_clock::now() < end) {
                    int status = 0;
                    if (::waitpid(pid, &status, WNOHANG) == pid) {
                        ::kill(pid, SIGKILL); // gone already
                        return;
                    }
                    seen = writingUnnamedIn(pid, d) || (!unnamed && namesUnder(d).size() > 1);
                    if (!seen)
                        std::this_thread::sleep_for(std::chrono::microseconds(200));
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
                ::kill(pid, SIGKILL);
            });
        ASSERT_TRUE(seen) << "the save was not seen under way: " << r.transcript;
        if (unnamed) {
            EXPECT_EQ(namesUnder(d), std::vector<std::string>{"site.dxf"});
        }
        const std::string now = readFile(drawing);
        if (now != old) {
            // Killed after the new drawing took the old one's place: whole.
            ZcDbDatabase back(false);
            ASSERT_EQ(back.readDwgFile(wide(drawing).c_str()), Zcad::eOk)
                << ascii(back.lastFileError());
            EXPECT_EQ(modelSpaceCount(back), 200001);
            testsupport::writeBytes(drawing, old);
        }
    }
    // Where the file system has no unnamed files, the next save removes
    // what the killed one left.
    ZcDbDatabase db;
    addLines(db, 1);
    ASSERT_EQ(db.saveAs(wide(drawing).c_str()), Zcad::eOk) << ascii(db.lastFileError());
    EXPECT_EQ(namesUnder(d), std::vector<std::string>{"site.dxf"});
}

// A drawing with another name is written into in place. Killed during that
// copy, the host leaves the new drawing whole beside it as "<name>.saved":
// the drawing is the old one, the new one whole, or the copy cut short with
// the new one whole under that name. What an earlier cut save left under
// that name gives way: it never holds an older drawing than the one saved.
TEST(DrawingSave, KilledWhileCopyingIntoALinkedDrawingLeavesTheNewOneWhole)
{
    testsupport::ScratchDir scratch("save");
    const fs::path d = scratch.path() / "drawings";
    fs::create_directories(d);
    const fs::path drawing = d / "site.dxf", kept = d / "site.dxf.saved";
    const std::string old = writeLargeDrawing(drawing, 200000);
    fs::create_hard_link(drawing, d / "also.dxf");
    const fs::path script = scratch.path() / "save.scr";
    testsupport::writeBytes(script, "LINE\n-5,-5\n-6,-6\n\nQSAVE\n");
    auto whole = [](const fs::path& file) {
        ZcDbDatabase back(false);
        return back.readDwgFile(wide(file).c_str()) == Zcad::eOk && modelSpaceCount(back) == 200001;
    };
    for (const bool stale : {false, true}) {
        SCOPED_TRACE(stale ? "an earlier cut save's drawing beside it" : "nothing beside it");
        testsupport::writeBytes(drawing, old);
        std::error_code ec;
        fs::remove(kept, ec);
        std::uint64_t staleInode = 0;
        if (stale) {
            testsupport::writeBytes(kept, kMark + old);
            struct stat st {};
            ::stat(kept.c_str(), &st);
            staleInode = st.st_ino;
        }
        auto newKept = [&] {
            struct stat st {};
            return ::stat(kept.c_str(), &st) == 0 && st.st_ino != staleInode;
        };
        bool seen = false;
        const HostRun r =
            runCadhost({"--no-startup", drawing.string(), "--script", script.string()},
                       scratch.path() / "out.txt", std::nullopt, [&](pid_t pid) {
                           const auto end =
                               std::chrono::steady_clock::now() + std::chrono::seconds(120);
                           while (!seen && std::chrono::steady_clock::now() < end) {
                               int status = 0;
                               if (::waitpid(pid, &status, WNOHANG) == pid) {
                                   ::kill(pid, SIGKILL); // gone already
                                   return;
                               }
                               seen = newKept();
                               if (!seen)
                                   std::this_thread::sleep_for(std::chrono::microseconds(100));
                           }
                           ::kill(pid, SIGKILL);
                       });
        ASSERT_TRUE(seen) << "the copy was not seen under way: " << r.transcript;
        EXPECT_TRUE(fs::equivalent(drawing, d / "also.dxf"));
        if (fs::exists(kept)) {
            EXPECT_TRUE(newKept()) << "the earlier cut save's drawing is still there";
            EXPECT_TRUE(whole(kept));
        } else {
            EXPECT_TRUE(readFile(drawing) == old || whole(drawing));
        }
    }
}

// Saved under every limit of its address space between what the save
// needs and what opening the drawing needs, the host either saves the
// drawing whole or says it has no memory for it, keeps the old file and
// the session, and ends normally (also listing its timings; status 4 when
// the save, the script's last, did not happen). Short of memory the save
// writes its text in smaller pieces, so that a drawing that opens mostly
// saves too.
TEST(DrawingSave, OutOfMemoryKeepsTheFileAndTheSession)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory does not fit in a limited address space";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) ||                         \
    __has_feature(memory_sanitizer)
    GTEST_SKIP() << "a sanitizer's shadow memory does not fit in a limited address space";
#endif
#endif
    testsupport::ScratchDir scratch("save");
    const fs::path d = scratch.path() / "drawings";
    fs::create_directories(d);
    const fs::path drawing = d / "site.dxf";
    const std::string old = writeLargeDrawing(drawing, 20000);
    const fs::path script = scratch.path() / "save.scr";
    // The session takes memory between the opening and the save: a copy of
    // everything pasted beside it (taken back whole where it does not fit).
    testsupport::writeBytes(
        script, "LINE\n-5,-5\n-6,-6\n\nCOPYBASE\n0,0\nALL\n\nPASTECLIP\n0,100\nQSAVE\n");
    const std::vector<std::string> args = {"--no-startup", "--timings", drawing.string(),
                                           "--script", script.string()};
    const fs::path out = scratch.path() / "out.txt";
    constexpr rlim_t kMB = rlim_t(1) << 20;
    auto savedCount = [&]() {
        ZcDbDatabase back(false);
        return back.readDwgFile(wide(drawing).c_str()) == Zcad::eOk ? modelSpaceCount(back)
                                                                    : std::size_t(0);
    };
    auto saved = [&](const HostRun& r) {
        return WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0 && readFile(drawing) != old &&
               savedCount() == 40002;
    };

    // The least address space in which the whole session runs, the paste
    // included, to a megabyte.
    rlim_t fails = 16 * kMB, runs = 4096 * kMB;
    ASSERT_TRUE(saved(runCadhost(args, out, runs))) << readFile(out);
    testsupport::writeBytes(drawing, old);
    while (runs - fails > kMB) {
        const rlim_t mid = (fails + runs) / 2 / kMB * kMB;
        if (saved(runCadhost(args, out, mid)))
            runs = mid;
        else
            fails = mid;
        testsupport::writeBytes(drawing, old);
    }

    // Below it, down to where the drawing no longer opens.
    int limitsTried = 0;
    const rlim_t floor = std::max(fails, 80 * kMB) - 64 * kMB;
    for (rlim_t limit = runs - kMB; limit > floor; limit -= kMB) {
        SCOPED_TRACE(std::to_string(limit / kMB) + " MB");
        const HostRun r = runCadhost(args, out, limit);
        if (r.transcript.find("Cannot open drawing") != std::string::npos ||
            r.transcript.find("Command: QSAVE") == std::string::npos)
            break;
        ASSERT_TRUE(WIFEXITED(r.status)) << "ended by signal " << WTERMSIG(r.status) << "\n"
                                         << r.transcript;
        ++limitsTried;
        const bool kept = readFile(drawing) == old;
        // A script whose last save did not happen ends with status 4.
        EXPECT_EQ(WEXITSTATUS(r.status), kept ? 4 : 0) << r.transcript;
        EXPECT_NE(r.transcript.find("Timings"), std::string::npos) << r.transcript;
        EXPECT_EQ(namesUnder(d), std::vector<std::string>{"site.dxf"});
        if (kept) {
            EXPECT_NE(r.transcript.find("Cannot save drawing \"" + drawing.string() +
                                        "\": there is not enough memory to write it; the file "
                                        "is left as it was."),
                      std::string::npos)
                << r.transcript;
        } else {
            // Whole, with the paste or without it.
            const std::size_t count = savedCount();
            EXPECT_TRUE(count == 20001 || count == 40002) << count;
            testsupport::writeBytes(drawing, old);
        }
    }
    EXPECT_GT(limitsTried, 0) << "no limit below the session's let the drawing open";
}

// ---------------------------------------------------------------------------
// In the running host.

class DrawingSaveSession : public HostAppTest {
protected:
    // Writes the drawing at path as another session or program does: reads
    // it, adds a line, saves it.
    void changeOnDisk(const std::wstring& path)
    {
        ZcDbDatabase other(false);
        ASSERT_EQ(other.readDwgFile(path.c_str()), Zcad::eOk);
        addLines(other, 1, 100);
        ASSERT_EQ(other.saveAs(path.c_str()), Zcad::eOk) << ascii(other.lastFileError());
    }
};

// Two sessions on one drawing: the later save does not silently replace
// the other's; the user is asked, and the answer decides.
TEST_F(DrawingSaveSession, ADrawingChangedOnDiskIsReplacedOnlyWhenTheUserSaysSo)
{
    const std::wstring path = wide(dir / "site.dxf");
    run(L"LINE", {L"0,0", L"1,1", L""});
    ASSERT_EQ(run(L"SAVEAS", {path}), RTNORM);
    run(L"LINE", {L"2,2", L"3,3", L""});
    ASSERT_EQ(run(L"QSAVE"), RTNORM) << "saved by this session only: nothing to ask";
    EXPECT_FALSE(said(L"changed on disk"));

    changeOnDisk(path);
    const std::string theirs = readFile(dir / "site.dxf");
    const std::wstring question =
        L"\nDrawing " + path +
        L" was changed on disk after this session opened or last saved it. Replace it with this "
        L"drawing? [Yes/No] <No>: ";
    run(L"LINE", {L"4,4", L"5,5", L""});
    ui.clearTranscript();
    run(L"QSAVE", {L"No"});
    EXPECT_TRUE(said(question)) << ascii(transcript());
    EXPECT_TRUE(
        said(L"\nDrawing \"" + path + L"\" was not saved; the file on disk is left as it is."));
    EXPECT_EQ(readFile(dir / "site.dxf"), theirs);
    EXPECT_TRUE(app->currentDocument()->isModified());

    // Saved without asking (as code may), the file is refused all the same.
    ui.clearTranscript();
    EXPECT_FALSE(app->saveDocument(app->currentDocument()));
    EXPECT_TRUE(said(L"was changed by another program after this drawing was read or last saved; "
                     L"it is left as it now is."))
        << ascii(transcript());
    EXPECT_EQ(readFile(dir / "site.dxf"), theirs);

    // SAVEAS to its own name asks too; Yes replaces it, and then nothing is
    // asked until someone changes it again.
    ui.clearTranscript();
    ASSERT_EQ(run(L"SAVEAS", {path, L"Yes"}), RTNORM);
    EXPECT_TRUE(said(question));
    EXPECT_FALSE(app->currentDocument()->isModified());
    ZcDbDatabase back(false);
    ASSERT_EQ(back.readDwgFile(path.c_str()), Zcad::eOk);
    EXPECT_EQ(modelSpaceCount(back), 3) << "this session's three lines, not the other's four";
    ui.clearTranscript();
    ASSERT_EQ(run(L"QSAVE"), RTNORM);
    EXPECT_FALSE(said(L"changed on disk"));

    // A drawing opened, changed on disk, asked about at the end of the input.
    run(L"CLOSE");
    ASSERT_EQ(run(L"OPEN", {path}), RTNORM);
    changeOnDisk(path);
    const std::string again = readFile(dir / "site.dxf");
    ui.clearTranscript();
    run(L"QSAVE");
    EXPECT_TRUE(said(question));
    EXPECT_EQ(readFile(dir / "site.dxf"), again) << "no answer is No";
}

// A file that appears under the name a new drawing was given before its
// first save (cadhost new.dxf) is asked about as one that exists when the
// name is given: here another drawing of the session is saved there first.
TEST(DrawingSaveProgram, AFileMadeUnderANewDrawingsNameIsAskedAbout)
{
    testsupport::ScratchDir scratch("save");
    hostSetHomeDir((scratch.path() / "home").string());
    const fs::path file = scratch.path() / "new.dxf";
    std::istringstream in("LINE\n0,0\n1,1\n\nNEW\nCIRCLE\n0,0\n5\nSAVEAS\n" + file.string() +
                          "\nCLOSE\nQSAVE\nNo\nQSAVE\nYes\n");
    std::ostringstream out;
    EXPECT_EQ(host::cadhostRun({"--no-startup", file.string()}, in, out), 0);
    hostSetHomeDir("");
    const std::string transcript = out.str();
    const std::string question =
        "A drawing named " + file.string() + " already exists. Replace it? [Yes/No] <No>: ";
    const std::size_t asked = transcript.find(question);
    ASSERT_NE(asked, std::string::npos) << transcript;
    EXPECT_NE(transcript.find("was not saved; the file on disk is left as it is.", asked),
              std::string::npos)
        << transcript;
    EXPECT_NE(transcript.find(question, asked + 1), std::string::npos) << "asked again";
    ZcDbDatabase back(false);
    ASSERT_EQ(back.readDwgFile(wide(file).c_str()), Zcad::eOk);
    ZcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(zcdbOpenObject(ms, back.modelSpaceId(), ZcDb::kForRead), Zcad::eOk);
    ZcDbEntity* e = nullptr;
    ASSERT_EQ(ms->entityIds().size(), 1u);
    ASSERT_EQ(zcdbOpenObject(e, ms->entityIds().front(), ZcDb::kForRead), Zcad::eOk);
    EXPECT_NE(ZcDbLine::cast(e), nullptr) << "the line of the drawing named first, saved by Yes";
    e->close();
    ms->close();
}

// A module that cannot store its data in the drawing stops the save: the
// file keeps what it held and the session goes on.
TEST_F(DrawingSaveSession, AModuleThatCannotStoreItsDataStopsTheSave)
{
    ASSERT_TRUE(loadModule("HostTestModule.zrx"));
    const std::wstring path = wide(dir / "marked.dxf");
    run(L"LINE", {L"0,0", L"1,1", L""});
    ASSERT_EQ(run(L"SAVEAS", {path}), RTNORM);
    const std::string first = readFile(dir / "marked.dxf");
    run(L"LINE", {L"2,2", L"3,3", L""});

    // Held open by other code, the named object dictionary takes no mark.
    ZcDbDictionary* nod = nullptr;
    ASSERT_EQ(db()->getNamedObjectsDictionary(nod, ZcDb::kForWrite), Zcad::eOk);
    ui.clearTranscript();
    run(L"QSAVE");
    EXPECT_TRUE(said(L"\nCannot save drawing \"" + path +
                     L"\": module HostTestModule.zrx could not store its data in it; the file is "
                     L"left as it was."))
        << ascii(transcript());
    EXPECT_EQ(readFile(dir / "marked.dxf"), first);
    EXPECT_TRUE(app->currentDocument()->isModified());
    nod->close();

    ASSERT_EQ(run(L"QSAVE"), RTNORM);
    EXPECT_FALSE(app->currentDocument()->isModified());
    ZcDbDatabase back(false);
    ASSERT_EQ(back.readDwgFile(path.c_str()), Zcad::eOk);
    EXPECT_EQ(modelSpaceCount(back), 2);
}

} // namespace

namespace {

hostplatform::ReplaceStep gKillAt = hostplatform::ReplaceStep::Opened;

int killAtStep(hostplatform::ReplaceStep step, const std::string&)
{
    if (step == gKillAt)
        ::raise(SIGKILL);
    return 0;
}

} // namespace

// A drawing with another name, its own name short or too long to take
// ".saved" after it, killed at each step of its save: the drawing is the
// old one or the new one whole, or, cut while copied into, the new one is
// whole beside it under the one name opening the drawing looks for, and
// opening says so; nothing else is left. The next save removes it.
TEST_F(DrawingSaveSession, ALinkedDrawingKilledAtAnyStepLeavesItsNewTextWhereOpeningFindsIt)
{
    using hostplatform::ReplaceStep;
    const struct {
        ReplaceStep step;
        const char* name;
        bool beside; // the new text left beside the drawing
    } steps[] = {
        {ReplaceStep::Opened, "the new file made", false},
        {ReplaceStep::Complete, "the new text whole and synced", false},
        {ReplaceStep::KeptBeside, "the new text named beside it", true},
        {ReplaceStep::HalfCopied, "half the new text copied in", true},
    };
    ZcDbDatabase older, newer;
    addLines(older, 2);
    addLines(newer, 3, 10);
    const std::string before = hosttest::save(older);
    auto isNewer = [](const fs::path& file) {
        ZcDbDatabase back(false);
        return back.readDwgFile(wide(file).c_str()) == Zcad::eOk && modelSpaceCount(back) == 3;
    };
    int n = 0;
    for (const std::string& title : {std::string("site"), std::string(251, 'n')}) {
        for (const auto& step : steps) {
            SCOPED_TRACE(std::to_string(title.size()) + "-byte name, killed at " + step.name);
            const fs::path d = dir / ("linked" + std::to_string(n++));
            fs::create_directories(d);
            const fs::path drawing = d / (title + ".dxf");
            testsupport::writeBytes(drawing, before);
            fs::create_hard_link(drawing, d / "also.dxf");
            const fs::path beside = hostplatform::savedTextPath(drawing.string());
            EXPECT_LE(beside.filename().string().size(), std::size_t(NAME_MAX));
            gKillAt = step.step;
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                hostplatform::setStepHook(killAtStep);
                (void)newer.saveAs(wide(drawing).c_str());
                ::_exit(0);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
            EXPECT_TRUE(fs::equivalent(drawing, d / "also.dxf"));
            std::vector<std::string> names = {"also.dxf", drawing.filename().string()};
            if (step.beside) {
                EXPECT_TRUE(isNewer(beside)) << "the new drawing, whole";
                EXPECT_TRUE(hostplatform::isKeptText(beside.string(), kMark));
                names.push_back(beside.filename().string());
            } else {
                EXPECT_EQ(readFile(drawing), before);
            }
            std::sort(names.begin(), names.end());
            EXPECT_EQ(namesUnder(d), names);

            ui.clearTranscript();
            app->openDocument(wide(drawing));
            const std::wstring notice =
                L"Drawing \"" + wide(drawing) + L"\": \"" + wide(beside) + L"\"";
            EXPECT_EQ(count(notice), step.beside ? 1u : 0u) << ascii(transcript());

            ASSERT_EQ(newer.saveAs(wide(drawing).c_str()), Zcad::eOk)
                << ascii(newer.lastFileError());
            EXPECT_TRUE(isNewer(drawing));
            EXPECT_EQ(namesUnder(d),
                      (std::vector<std::string>{"also.dxf", drawing.filename().string()}));
        }
    }
}

// A drawing opened with "<name>.saved" beside it, left by a save cut short
// while it copied into the drawing: the host says the file is there and
// which of the two is newer, whether the drawing still reads or not.
TEST_F(DrawingSaveSession, ADrawingWithACutSavesTextBesideItIsToldSo)
{
    ZcDbDatabase older, newer;
    addLines(older, 2);
    addLines(newer, 3, 10);
    const std::string before = hosttest::save(older), after = hosttest::save(newer);
    // The copy cut half-way: the new text's first half over the old text.
    std::string half = before;
    half.replace(0, after.size() / 2, after.substr(0, after.size() / 2));
    struct Case {
        const char* name;
        std::string drawing;
        long drawingAfterSaved; // seconds the drawing changed after the .saved
        const wchar_t* said;
    };
    const Case cases[] = {
        {"cut while copying", half, 2,
         L"beside it holds the whole drawing of a save cut short while it was copied into this "
         L"one"},
        {"saved again since by another program", before, 3 * 24 * 3600, L"and is newer."},
        {"cut after the copy finished", after, 1,
         L"beside it, left by a save cut short after its copy, holds the same drawing."},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path d = dir / ("case" + std::to_string(n++));
        fs::create_directories(d);
        const fs::path drawing = d / "w.dxf", saved = d / "w.dxf.saved";
        testsupport::writeBytes(drawing, c.drawing);
        fs::create_hard_link(drawing, d / "also.dxf");
        testsupport::writeBytes(saved, kMark + after);
        struct timeval t[2];
        ::gettimeofday(&t[0], nullptr);
        t[0].tv_sec -= 10 * 24 * 3600;
        t[1] = t[0];
        ASSERT_EQ(::utimes(saved.c_str(), t), 0);
        t[0].tv_sec += c.drawingAfterSaved;
        t[1] = t[0];
        ASSERT_EQ(::utimes(drawing.c_str(), t), 0);

        ui.clearTranscript();
        app->openDocument(wide(drawing));
        const std::wstring notice =
            L"\nDrawing \"" + wide(drawing) + L"\": \"" + wide(saved) + L"\"";
        EXPECT_EQ(count(notice), 1u) << ascii(transcript());
        EXPECT_TRUE(said(c.said)) << ascii(transcript());
    }
}

// A file of the user's own named "<drawing>.saved" (a copy of the drawing,
// or a text whose first line is not quite the host's mark) is no cut
// save's: opening the drawing does not take it for one (a drawing with
// other names says it is in the way), and a save of the drawing, which has
// other names and keeps its new text under that name while it copies it
// in, is refused before anything changes, naming the file; moved away, it
// lets the save through. Beside a drawing without other names it is never
// touched nor told of.
TEST_F(DrawingSaveSession, AUsersOwnFileNamedLikeACutSavesTextIsLeftAndNamed)
{
    ZcDbDatabase lines;
    addLines(lines, 2);
    const std::string before = hosttest::save(lines);
    std::string altered = kMark + before;
    altered[5] ^= 1;
    int n = 0;
    for (const std::string& own : {before, altered}) {
        for (const bool linked : {true, false}) {
            SCOPED_TRACE(std::string(own == before ? "a copy" : "another mark") +
                         (linked ? ", the drawing with another name" : ", the drawing alone"));
            const fs::path d = dir / ("own" + std::to_string(n++));
            fs::create_directories(d);
            const fs::path drawing = d / "w.dxf", saved = d / "w.dxf.saved";
            testsupport::writeBytes(drawing, before);
            if (linked)
                fs::create_hard_link(drawing, d / "also.dxf");
            testsupport::writeBytes(saved, own);

            ui.clearTranscript();
            ZcApDocument* doc = app->openDocument(wide(drawing));
            ASSERT_NE(doc, nullptr);
            EXPECT_EQ(count(L"\"" + wide(saved) +
                            L"\" beside it is no drawing a save of this "
                            L"host kept there and is left as it is"),
                      linked ? 1u : 0u)
                << ascii(transcript());
            EXPECT_EQ(count(L"cut short"), 0u);
            EXPECT_EQ(app->saveDocument(doc), !linked);
            EXPECT_EQ(readFile(saved), own);
            if (linked) {
                EXPECT_EQ(count(L"Cannot save drawing \"" + wide(drawing) + L"\": cannot write '" +
                                wide(drawing) +
                                L"', which has other names: its new text is kept "
                                L"beside it as '" +
                                wide(saved) + L"'"),
                          1u)
                    << ascii(transcript());
                EXPECT_EQ(readFile(drawing), before);
                EXPECT_TRUE(fs::equivalent(drawing, d / "also.dxf"));
                fs::remove(saved);
                EXPECT_TRUE(app->saveDocument(doc)) << ascii(transcript());
                EXPECT_EQ(namesUnder(d), (std::vector<std::string>{"also.dxf", "w.dxf"}));
            }
            app->closeDocument(doc);
        }
    }
}
