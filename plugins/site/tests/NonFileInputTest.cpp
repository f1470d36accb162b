// NonFileInputTest.cpp - paths that name no file (a named pipe, /dev/zero,
// a folder, a loop of symbolic links) given where the host and the
// survey-point plug-in read a file: the drawing opened, the point file
// imported, the registry hive and the settings file read at start. Each is
// refused at once with a line that says what it is; the session neither
// waits nor runs out of memory, and saves the line drawn after it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "CadhostRun.h"
#include "HostPath.h"
#include "ScratchDir.h"
#include "ZcDb.h"

namespace {

namespace fs = std::filesystem;

struct NonFile {
    const char* name;
    const char* english; // as the host's lines name it
    const char* korean;  // as the plug-in's line names it
    std::function<void(const fs::path&)> make;
};

const NonFile kNonFiles[] = {
    {"named pipe", "a named pipe", "이름 있는 파이프(FIFO)",
     [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
    {"/dev/zero", "a device", "장치",
     [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
    {"folder", "a folder", "폴더", [](const fs::path& p) { fs::create_directories(p); }},
    {"link loop", "a loop of symbolic links", "순환하는 심볼릭 링크",
     [](const fs::path& p) { fs::create_symlink(p.filename(), p); }},
};

// Where the file is read: the path the non-file takes (below the work
// folder), the session's arguments and script around the drawing of a
// line, and the line that refuses it.
struct Reader {
    const char* name;
    std::string place;
    std::function<std::vector<std::string>(const fs::path& work, const fs::path& at)> args;
    std::function<std::string(const fs::path& at)> before; // script before the line
    std::function<std::string(const fs::path& at, const NonFile& n)> refusal;
};

std::vector<Reader> readers()
{
    const std::string module = testsupport::buildBin() + "/TUVLSiteWork.zrx";
    auto session = [module](const fs::path& drawing) {
        return std::vector<std::string>{"--no-startup", "--load", module, drawing.string()};
    };
    return {
        {"drawing opened", "x.dxf",
         [session](const fs::path&, const fs::path& at) { return session(at); },
         [](const fs::path&) { return std::string(); },
         [](const fs::path& at, const NonFile& n) {
             return "Cannot open drawing \"" + at.string() + "\": cannot read '" + at.string() +
                    "': it is " + n.english + ", not a drawing file.";
         }},
        {"OpenSurvPointFile", "points.nez",
         [session](const fs::path& work, const fs::path&) { return session(work / "site.dxf"); },
         [](const fs::path& at) { return "OpenSurvPointFile\n" + at.string() + "\n"; },
         [](const fs::path& at, const NonFile& n) {
             // As the file dialog hands the path on.
             return hostPathBytes(hostWindowsPath(at.string())) + ": 파일이 아니라 " + n.korean +
                    "이므로 읽지 않습니다.";
         }},
        {"registry hive", "home/registry/HKCU.reg",
         [session](const fs::path& work, const fs::path&) { return session(work / "site.dxf"); },
         [](const fs::path&) { return std::string(); },
         [](const fs::path& at, const NonFile& n) {
             return "Cannot read the registry hive '" + at.string() + "': it is " + n.english +
                    ", not a file; its keys are missing for now.";
         }},
        {"settings file", "home/windows/TUVEL.ini",
         [session](const fs::path& work, const fs::path&) { return session(work / "site.dxf"); },
         [](const fs::path&) { return std::string(); },
         [](const fs::path& at, const NonFile& n) {
             return "Cannot read the settings file '" + at.string() + "': it is " + n.english +
                    ", not a file; its values read as missing.";
         }},
    };
}

int linesIn(const fs::path& drawing)
{
    ZcDbDatabase db(false);
    if (db.readDwgFile(hostPathToWide(drawing.string()).c_str()) != Zcad::eOk)
        return -1;
    ZcDbBlockTableRecord* ms = nullptr;
    if (zcdbOpenObject(ms, db.modelSpaceId(), ZcDb::kForRead) != Zcad::eOk)
        return -1;
    int n = 0;
    for (const ZcDbObjectId& id : ms->entityIds()) {
        ZcDbEntity* e = nullptr;
        if (zcdbOpenObject(e, id, ZcDb::kForRead) == Zcad::eOk) {
            n += e->isKindOf(ZcDbLine::desc()) ? 1 : 0;
            e->close();
        }
    }
    ms->close();
    return n;
}

} // namespace

TEST(NonFileInput, RefusedAtOnceWithWhatItIsAndTheSessionSaves)
{
    testsupport::ScratchDir scratch("nonfile");
    int n = 0;
    for (const Reader& reader : readers()) {
        for (const NonFile& nonFile : kNonFiles) {
            SCOPED_TRACE(std::string(reader.name) + ", " + nonFile.name);
            const fs::path work = scratch.path() / ("case" + std::to_string(n++));
            const fs::path at = work / reader.place;
            fs::create_directories(at.parent_path());
            nonFile.make(at);
            const fs::path saved = work / "saved.dxf";
            const fs::path script = work / "session.scr";
            testsupport::writeBytes(script, reader.before(at) + "LINE\n0,0\n10,10\n\nSAVEAS\n" +
                                                saved.string() + "\n");
            std::vector<std::string> args = reader.args(work, at);
            args.insert(args.end(), {"--script", script.string()});
            testsupport::CadhostOptions options;
            options.timeoutSeconds = 60;
            const testsupport::CadhostRun r =
                testsupport::runCadhost(args, work / "out.txt", options);
            ASSERT_FALSE(r.timedOut) << "the session waited: " << r.transcript;
            EXPECT_TRUE(WIFEXITED(r.status)) << r.transcript;
            const std::string refusal = reader.refusal(at, nonFile);
            EXPECT_NE(r.transcript.find(refusal), std::string::npos) << refusal << "\n"
                                                                     << r.transcript;
            EXPECT_EQ(linesIn(saved), 1) << r.transcript;
        }
    }
}
