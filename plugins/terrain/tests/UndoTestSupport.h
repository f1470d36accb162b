// UndoTestSupport.h - both plug-ins on the sample site in an in-process host,
// and the drawing as the tests of undo compare it: every object the drawing
// saves, with every group it saves.
//
// The stores the plug-ins write when the drawing is saved may be new
// records, under new handles, with the same content when the memory they
// come from is the same. They are compared by the path of dictionary keys
// that leads to them from the named-object dictionary, and every reference
// to them by that path; every other object by its handle. The
// header (its handle seed rises with every object made, also by the undone
// ones, as handles are never reused) and the viewport records (the view,
// which no undo changes) are left out.
#ifndef PLUGINS_TERRAIN_TESTS_UNDOTESTSUPPORT_H
#define PLUGINS_TERRAIN_TESTS_UNDOTESTSUPPORT_H

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "AppTestSupport.h"
#include "CSiteWork.h"
#include "HostDxf.h"
#include "HostText.h"
#include "ZcDbObjects.h"

namespace undotest {

// One object as the drawing file holds it: its groups, one "code\nvalue\n"
// each, after its type.
struct SavedObject {
    std::string type;
    std::vector<std::pair<int, std::string>> groups;
};

// Handle -> the objects of the drawing file, header and viewports left out.
inline std::map<std::string, SavedObject> savedObjects(const ZcDbDatabase& db)
{
    std::string text;
    EXPECT_EQ(host::writeDxf(db, text), Zcad::eOk);
    std::map<std::string, SavedObject> objects;
    std::istringstream in(text);
    std::string code, value, section, handle;
    SavedObject current;
    bool sectionName = false;
    auto flush = [&] {
        if (!handle.empty() && current.type != "VPORT")
            objects[handle] = current;
        current = SavedObject();
        handle.clear();
    };
    while (std::getline(in, code) && std::getline(in, value)) {
        const int c = std::stoi(code);
        if (c == 0) {
            flush();
            sectionName = value == "SECTION";
            if (sectionName || value == "ENDSEC" || value == "EOF")
                continue;
            current.type = value;
            continue;
        }
        if (sectionName) {
            section = value;
            sectionName = false;
            continue;
        }
        if (section == "HEADER")
            continue;
        if ((c == 5 || c == 105) && handle.empty())
            handle = value;
        current.groups.emplace_back(c, value);
    }
    flush();
    return objects;
}

// The drawing keyed as the header says: the named-object dictionary's tree
// by paths of keys, everything else by handle; references into the tree by
// path too.
inline std::map<std::string, std::string> drawingOf(ZcDbDatabase& db)
{
    const std::map<std::string, SavedObject> objects = savedObjects(db);
    std::map<std::string, std::string> path;
    std::vector<std::string> open;
    ZcDbDictionary* nod = nullptr;
    if (db.getNamedObjectsDictionary(nod) == Zcad::eOk) {
        open.push_back(host::wideToUtf8(nod->handle().text()));
        path[open.back()] = "/";
        nod->close();
    }
    while (!open.empty()) {
        const std::string h = open.back();
        open.pop_back();
        auto it = objects.find(h);
        if (it == objects.end() || it->second.type != "DICTIONARY")
            continue;
        std::string key;
        for (const auto& [c, v] : it->second.groups) {
            if (c == 3)
                key = v;
            else if ((c == 350 || c == 360) && !key.empty() && !path.count(v)) {
                path[v] = path[h] + key + "/";
                open.push_back(v);
                key.clear();
            }
        }
    }
    auto named = [&](const std::string& h) {
        auto p = path.find(h);
        return p == path.end() ? h : "dictionary " + p->second;
    };
    std::map<std::string, std::string> out;
    for (const auto& [h, o] : objects) {
        std::string text = o.type + "\n";
        for (const auto& [c, v] : o.groups) {
            const bool reference =
                c == 5 || c == 105 || c == 330 || c == 340 || c == 350 || c == 360;
            text += std::to_string(c) + "\n" + (reference ? named(v) : v) + "\n";
        }
        out[named(h)] = text;
    }
    return out;
}

// The differences between two drawings, one line per object.
inline std::string differences(const std::map<std::string, std::string>& before,
                               const std::map<std::string, std::string>& after)
{
    std::string out;
    auto type = [](const std::string& text) { return text.substr(0, text.find('\n')); };
    for (const auto& [key, text] : before) {
        auto it = after.find(key);
        if (it == after.end())
            out += "missing " + type(text) + " " + key + "\n";
        else if (it->second != text)
            out += "changed " + type(text) + " " + key + "\n";
    }
    for (const auto& [key, text] : after)
        if (!before.count(key))
            out += "left " + type(text) + " " + key + "\n";
    return out;
}

// A host with both plug-ins of this build, the settings file the launcher
// writes (with the report frames of the repository) and the sample site.
class SuiteSessionTest : public HostAppTest {
protected:
    void SetUp() override
    {
        HostAppTest::SetUp();
        std::filesystem::create_directories(dir / "home" / "windows");
        std::filesystem::create_directories(dir / "acad" / "TVLX");
        const std::filesystem::path frames =
            std::filesystem::path(SUITE_SOURCE_DIR) / "support" / "frames";
        std::ofstream(dir / "home" / "windows" / "TUVEL.ini")
            << "[AcadLocation]\nPath=" << (dir / "acad").string() << "/\n"
            << "[SlpRptFrame]\nPath=" << (frames / "SlopeRptFrame.dwg").string() << "\n"
            << "[SlpCalcFrame]\nPath=" << (frames / "SlopeCalcFrame.dwg").string() << "\n"
            << "[SlpDrawFrame]\nPath=" << (frames / "SlopeDrawFrame.dwg").string() << "\n";
        ASSERT_TRUE(app->loadModule(testsupport::modulePath("TUVLSiteWork.zrx")));
        ASSERT_TRUE(app->loadModule(testsupport::modulePath("TUVLDtm.zrx")));
    }

    static std::wstring sampleSite()
    {
        return host::utf8ToWide(std::string(SUITE_SOURCE_DIR) + "/sample/site.nez");
    }
    std::wstring file(const char* name) const { return host::utf8ToWide((dir / name).string()); }

    // Lines typed at the command prompt (commands, their answers, actions
    // on windows after "~window"), as a user works.
    void script(const std::vector<std::wstring>& lines)
    {
        ui.addAnswers(lines);
        app->runCommandLoop();
    }
    // Saves the current drawing as name, as QSAVE and SAVEAS do: the
    // plug-ins store their lists and model. False with the host's reason
    // on the command line.
    bool save(const char* name) { return app->saveDocument(app->currentDocument(), file(name)); }
};

} // namespace undotest

#endif // PLUGINS_TERRAIN_TESTS_UNDOTESTSUPPORT_H
