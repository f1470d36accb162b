// MainJobUndoTest.cpp - U after Contour and after SlpRun gives back the
// drawing as it was before the command, object by object: every object the
// drawing saves, with every group it saves, under its handle.
//
// The commands run in the host with both plug-ins on the sample site, as
// in the main job, so that the undo records of thousands of created and
// changed objects (contours, cells, hatches, the draw-order table, the
// report's blocks, the analysis records) are all exercised.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "AppTestSupport.h"
#include "CSiteWork.h"
#include "HostDxf.h"
#include "HostText.h"

namespace {

const std::wstring kSiteModule = testsupport::modulePath("TUVLSiteWork.zrx");
const std::wstring kDtmModule = testsupport::modulePath("TUVLDtm.zrx");

// Handle -> the object's groups as the drawing file holds them. The header
// is left out: its handle seed rises with every object made, also by the
// undone ones, as handles are never reused.
std::map<std::string, std::string> objectsOf(const ZcDbDatabase& db)
{
    std::string text;
    EXPECT_EQ(host::writeDxf(db, text), Zcad::eOk);
    std::map<std::string, std::string> objects;
    std::istringstream in(text);
    std::string code, value, section, current, handle;
    bool sectionName = false;
    auto flush = [&] {
        if (!handle.empty())
            objects[handle] = current;
        current.clear();
        handle.clear();
    };
    while (std::getline(in, code) && std::getline(in, value)) {
        const int c = std::stoi(code);
        if (c == 0) {
            flush();
            sectionName = value == "SECTION";
            if (sectionName || value == "ENDSEC" || value == "EOF")
                continue;
        } else if (sectionName) {
            section = value;
            sectionName = false;
            continue;
        }
        if (section == "HEADER")
            continue;
        if ((c == 5 || c == 105) && handle.empty())
            handle = value;
        current += code + "\n" + value + "\n";
    }
    flush();
    return objects;
}

// The differences between two drawings, one line per object.
std::string differences(const std::map<std::string, std::string>& before,
                        const std::map<std::string, std::string>& after)
{
    std::string out;
    auto type = [](const std::string& groups) {
        const std::size_t eol = groups.find('\n', 4);
        return groups.substr(4, eol - 4);
    };
    for (const auto& [handle, groups] : before) {
        auto it = after.find(handle);
        if (it == after.end())
            out += "missing " + type(groups) + " " + handle + "\n";
        else if (it->second != groups)
            out += "changed " + type(groups) + " " + handle + "\n";
    }
    for (const auto& [handle, groups] : after)
        if (!before.count(handle))
            out += "left " + type(groups) + " " + handle + "\n";
    return out;
}

class MainJobUndoTest : public HostAppTest {
protected:
    void SetUp() override
    {
        HostAppTest::SetUp();
        // The settings file the launcher writes, with the report frames of
        // the repository, before the plug-ins read its place.
        std::filesystem::create_directories(dir / "home" / "windows");
        std::filesystem::create_directories(dir / "acad" / "TVLX");
        const std::filesystem::path frames =
            std::filesystem::path(SUITE_SOURCE_DIR) / "support" / "frames";
        std::ofstream(dir / "home" / "windows" / "TUVEL.ini")
            << "[AcadLocation]\nPath=" << (dir / "acad").string() << "/\n"
            << "[SlpRptFrame]\nPath=" << (frames / "SlopeRptFrame.dwg").string() << "\n"
            << "[SlpCalcFrame]\nPath=" << (frames / "SlopeCalcFrame.dwg").string() << "\n"
            << "[SlpDrawFrame]\nPath=" << (frames / "SlopeDrawFrame.dwg").string() << "\n";
        ASSERT_TRUE(app->loadModule(kSiteModule));
        ASSERT_TRUE(app->loadModule(kDtmModule));
        const std::string site = std::string(SUITE_SOURCE_DIR) + "/sample/site.nez";
        ASSERT_EQ(run(L"OpenSurvPointFile", {host::utf8ToWide(site)}), RTNORM);
        ASSERT_EQ(GetQVMain()->GetNOfPts(), 2270);
        ASSERT_EQ(run(L"Triangulate"), RTNORM);
        ASSERT_EQ(run(L"TriToFace"), RTNORM);
    }
};

TEST_F(MainJobUndoTest, UndoOfContourAndOfSlpRunRestoresEveryObject)
{
    // The sample's analysis boundary and the main job's answers.
    const std::vector<std::wstring> boundary = {L"201040,451030", L"201360,451040",
                                                L"201370,451250", L"201200,451280",
                                                L"201030,451240", L"C"};
    struct Case {
        const wchar_t* command;
        std::vector<std::wstring> answers;
        const wchar_t* done; // what the transcript says when the command worked
    };
    const Case cases[] = {
        {L"Contour", {L"#주곡선 간격=1", L"[확인]"}, L"등고선 작업이 완료되었습니다."},
        {L"SlpRun",
         {L"201200,451035", L"", L"", L"#255=1", L"[확인]", L"201500,451000", L"Y",
          host::utf8ToWide((dir / "slope.xlsx").string())},
         L"hatch objects sent to back."},
    };
    ASSERT_EQ(run(L"PLINE", boundary), RTNORM);
    for (const Case& c : cases) {
        const auto before = objectsOf(*db());
        run(c.command, c.answers);
        ASSERT_TRUE(said(c.done)) << host::wideToUtf8(c.command);
        const auto after = objectsOf(*db());
        EXPECT_GT(after.size(), before.size() + 50) << host::wideToUtf8(c.command);

        ASSERT_EQ(run(L"U"), RTNORM);
        const auto undone = objectsOf(*db());
        EXPECT_EQ(undone.size(), before.size()) << host::wideToUtf8(c.command);
        EXPECT_EQ(differences(before, undone), "") << host::wideToUtf8(c.command);

        // Done again, the command gives the same drawing once more, but for
        // the handles of what it makes.
        run(c.command, c.answers);
        EXPECT_EQ(objectsOf(*db()).size(), after.size()) << host::wideToUtf8(c.command);
    }
}

} // namespace
