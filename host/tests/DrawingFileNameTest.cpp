// DrawingFileNameTest.cpp - drawings whose file names are not UTF-8 (Latin-1
// or code page 949, as archives unpack Windows names) or hold a backslash:
// opened by that name, given on the command line or typed in a script,
// changed and saved under the very same bytes, with no other file made
// beside them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "CadhostRun.h"
#include "DxfTestDrawing.h"
#include "HostPath.h"
#include "ScratchDir.h"

namespace {

namespace fs = std::filesystem;

// Gives -1 for text that does not read, so a broken file is not mistaken for an empty drawing.
int modelSpaceLines(const std::string& text)
{
    ZcDbDatabase db(false);
    host::DxfError err;
    return host::readDxf(db, text, err) == Zcad::eOk ? hosttest::modelSpaceCount(db) : -1;
}

std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted to be compared.
    std::sort(names.begin(), names.end());
    return names;
}

// The line belongs to the database once appended and is closed, not deleted. Line and record are
// both closed before the save.
std::string drawingOfOneLine()
{
    ZcDbDatabase db;
    {
        ZcDbBlockTableRecord* ms = nullptr;
        EXPECT_EQ(zcdbOpenObject(ms, db.modelSpaceId(), ZcDb::kForWrite), Zcad::eOk);
        auto* line = new ZcDbLine(ZcGePoint3d(0, 0, 0), ZcGePoint3d(5, 5, 0));
        EXPECT_EQ(ms->appendZcDbEntity(line), Zcad::eOk);
        line->close();
        ms->close();
    }
    return hosttest::save(db);
}

} // namespace

TEST(DrawingFileName, OpenedChangedAndSavedUnderItsOwnBytes)
{
    testsupport::ScratchDir scratch("names");
    const std::string text = drawingOfOneLine();
    struct Case {
        const char* name;
        std::string file;
    };
    // A hex escape takes in every hex digit after it, so a name with a letter from a to f right
    // behind one would need its literal split. Here a dot follows.
    const Case cases[] = {
        {"Latin-1", "caf\xE9.dxf"},
        {"code page 949", "\xC3\xF8\xB7\xAE.dxf"}, // 측량
        {"a backslash in the name", "back\\slash.dxf"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Script and transcript go beside the drawings folder, not into it, so namesIn sees only
        // what the host left there.
        const fs::path work = scratch.path() / ("case" + std::to_string(n++));
        const fs::path folder = work / "drawings";
        const fs::path drawing = folder / c.file;
        testsupport::writeBytes(drawing, text);
        const fs::path script = work / "session.scr";
        // The empty line ends LINE, and QSAVE is given no name, so the host must save under the
        // one it opened.
        testsupport::writeBytes(script, "LINE\n10,10\n20,20\n\nQSAVE\n");
        const testsupport::CadhostRun r = testsupport::runCadhost(
            {"--no-startup", drawing.string(), "--script", script.string()}, work / "out.txt");
        EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) << r.transcript;
        // Had the name been garbled on the way in, the host could have started an empty drawing
        // instead of opening the file.
        EXPECT_EQ(r.transcript.find("New drawing"), std::string::npos) << r.transcript;
        // A copy under a converted name would show here as a second entry.
        EXPECT_EQ(namesIn(folder), std::vector<std::string>{c.file}) << r.transcript;
        // The line it was opened with and the one the script drew.
        EXPECT_EQ(modelSpaceLines(testsupport::readBytes(drawing)), 2) << r.transcript;
    }
}

// Here the names reach the host as typed input, not as arguments, and the save goes to a second
// name.
TEST(DrawingFileName, NamesTypedInAScriptAreTheirBytes)
{
    testsupport::ScratchDir scratch("typed-names");
    const std::string text = drawingOfOneLine();
    struct Case {
        const char* name;
        std::string opened, savedAs;
    };
    const Case cases[] = {
        {"Latin-1", "caf\xE9.dxf", "r\xE9sum\xE9.dxf"},
        {"code page 949", "\xC3\xF8\xB7\xAE.dxf", "\xC5\xE4\xB0\xF8.dxf"}, // 측량, 토공
        {"a backslash in the name opened", "back\\slash.dxf", "plain.dxf"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path work = scratch.path() / ("case" + std::to_string(n++));
        const fs::path folder = work / "drawings";
        testsupport::writeBytes(folder / c.opened, text);
        const fs::path script = work / "session.scr";
        // The paths are joined in as raw bytes, so the script itself is not valid UTF-8 in the
        // first two cases.
        testsupport::writeBytes(script, "OPEN\n" + (folder / c.opened).string() +
                                            "\nLINE\n10,10\n20,20\n\nSAVEAS\n" +
                                            (folder / c.savedAs).string() + "\n");
        const testsupport::CadhostRun r = testsupport::runCadhost(
            {"--no-startup", "--script", script.string()}, work / "out.txt");
        EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) << r.transcript;
        std::vector<std::string> expected{c.opened, c.savedAs};
        // Sorted the way namesIn sorts, so a new case may list its two names in either order.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(namesIn(folder), expected) << r.transcript;
        // SAVEAS writes the added line only to the new name; the file opened keeps its single
        // line.
        EXPECT_EQ(modelSpaceLines(testsupport::readBytes(folder / c.opened)), 1);
        EXPECT_EQ(modelSpaceLines(testsupport::readBytes(folder / c.savedAs)), 2) << r.transcript;
    }
}
