// OutOfMemoryTest.cpp - commands that run out of memory, each in a child
// process whose address space may grow only a little beyond what it holds
// when the command starts: the failure is said, never followed by the
// command's success message; what stays is what the command keeps (an
// import its points, listed as the drawing holds them; Contour the
// contours drawn so far), and a command that keeps nothing is taken back
// whole. With the limit lifted again the session undoes and saves as
// before.
//
// A sanitizer reserves more address space than any such limit allows:
// there the tests are skipped.
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "CDtm.h"
#include "CSiteWork.h"
#include "CommandGuard.h"
#include "DrawingReaders.h"
#include "DtmMessages.h"
#include "MemoryLimit.h"
#include "SiteUtil.h"
#include "UndoTestSupport.h"

namespace {

class OutOfMemoryTest : public undotest::SuiteSessionTest {
protected:
    void SetUp() override
    {
        if (!testsupport::memoryLimitUsable())
            GTEST_SKIP() << "a sanitizer's reserved address space leaves no room for a limit";
        SuiteSessionTest::SetUp();
    }

    // Types lines in a child process given room bytes of address space
    // more than it holds then; after() runs there with the limit lifted
    // and says what it found. The child starts with the transcript and the
    // events emptied (their room kept), so that what they take while the
    // limit holds is what the command writes, and what they hold is what
    // the command said.
    std::string typedUnderLimit(std::size_t room, const std::vector<std::wstring>& lines,
                                const std::function<std::string()>& after)
    {
        return testsupport::inChildUnderMemoryLimit(
            room,
            [&] {
                ui.clearTranscript();
                ui.clearEvents();
                script(lines);
            },
            after);
    }
    bool said(const wchar_t* part) const { return transcript().find(part) != std::wstring::npos; }
    // The boxes shown whose text holds part.
    std::size_t boxesWith(const std::wstring& part) const
    {
        std::size_t n = 0;
        for (const host::UiEvent& box : boxes())
            n += box.text.find(part) != std::wstring::npos;
        return n;
    }
    std::size_t entitiesOfSource(const wchar_t* type, int source) const
    {
        std::size_t n = 0;
        for (const ZcDbObjectId& id : testsupport::entitiesOfType(db(), type))
            n += SiteUtil::getEntSource(id) == source;
        return n;
    }
    std::size_t surveyPointsDrawn() const
    {
        std::size_t n = 0;
        for (const ZcDbObjectId& id : testsupport::entitiesOfType(db(), L"POINT"))
            n += !testsupport::xdataOf(id, L"QUARVELO").empty();
        return n;
    }
};

// "name: value" lines.
std::string line(const char* name, std::size_t value)
{
    return std::string(name) + ": " + std::to_string(value) + "\n";
}

// Contour keeps the contours drawn up to where memory ran out (one report
// of it, no more); TriToFace keeps nothing of a run memory stopped, and the
// guard says so and takes the faces made back. Neither calls its work done.
TEST_F(OutOfMemoryTest, CommandsKeepWhatTheyKeepAndAreNotCalledDone)
{
    struct Row {
        const char* name;
        std::vector<std::wstring> lines;
        std::size_t room;
        const wchar_t* done;
        const wchar_t* type; // what the command draws, of its source
        int source;
        bool keeps;
    };
    // clang-format off
    const Row rows[] = {
        {"Contour", {L"Contour", L"#주곡선 간격=0.05", L"[확인]"}, 8u << 20, dtmmsg::kContoursDone,
         L"LWPOLYLINE", srcDtmContour, true},
        {"TriToFace", {L"TriToFace"}, 256u << 10, dtmmsg::kFacesMade, L"3DFACE", srcDtmTin, false},
    };
    // clang-format on
    script({L"OpenSurvPointFile", sampleSite(), L"Triangulate"});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string report = typedUnderLimit(row.room, row.lines, [&] {
            std::string out;
            out += line("memory said", said(L"메모리가 부족") || said(L"Out of memory."));
            out += line("memory boxes over one", boxesWith(L"메모리") > 1);
            out += line("done said", said(row.done + 1));
            out += line("taken back", boxesWith(plugincommon::guardmsg::kDrawingRestored + 1));
            out += line("drawn kept", entitiesOfSource(row.type, row.source) > 0);
            script({L"U"});
            out += line("drawn after U", entitiesOfSource(row.type, row.source));
            out += line("saved", save("after.dxf"));
            return out;
        });
        EXPECT_EQ(report, "memory said: 1\n"
                          "memory boxes over one: 0\n"
                          "done said: 0\n" +
                              line("taken back", !row.keeps) + line("drawn kept", row.keeps) +
                              "drawn after U: 0\n"
                              "saved: 1\n");
    }
}

TEST_F(OutOfMemoryTest, ImportKeepsItsPointsListedAsTheDrawingHoldsThem)
{
    // A survey too large for the room the import is given.
    constexpr std::size_t kPoints = 200000;
    const std::wstring nez = file("large.nez");
    {
        std::ofstream out(host::wideToUtf8(nez));
        for (std::size_t i = 0; i < kPoints; ++i)
            out << "P" << i << "," << 450000.0 + (i / 700) * 2.0 << ","
                << 200000.0 + (i % 700) * 2.0 << "," << 100.0 + (i % 13) * 0.25 << ",C\n";
    }
    const std::string report = typedUnderLimit(32u << 20, {L"OpenSurvPointFile", nez}, [&] {
        const std::size_t listed = GetQVMain()->pointHandles.size();
        std::string out;
        // Where memory ran out tells which: the list ("메모리가 부족하여
        // 중지합니다.") or the point's creation (the count it stopped at).
        out += line("stop said", said(L"메모리가 부족") || said(L"점 이후 오류 발생."));
        out += line("some points kept", listed > 0 && listed < kPoints);
        out += line("listed as drawn", listed == surveyPointsDrawn());
        out += line("taken back", boxesWith(plugincommon::guardmsg::kDrawingRestored + 1));
        out += line("saved", save("after.dxf"));
        // The store's first group counts the points it lists.
        const auto store = testsupport::storedRecord(db(), L"TOPO_DICTIONARY", L"POINTS");
        out += line("store lists them",
                    store && !store->empty() && store->front().second == std::to_wstring(listed));
        return out;
    });
    EXPECT_EQ(report, "stop said: 1\n"
                      "some points kept: 1\n"
                      "listed as drawn: 1\n"
                      "taken back: 0\n"
                      "saved: 1\n"
                      "store lists them: 1\n");
}

} // namespace
