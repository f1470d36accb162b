// OutOfMemoryTest.cpp - commands that run out of memory, each in a child
// process whose address space may grow only a little beyond what it holds
// when the command starts: the failure is said, never followed by the
// command's success message; what stays is what the command keeps (an
// import its points, listed as the drawing holds them), and a command that
// keeps nothing (Contour, TriToFace, HatchTri) is taken back whole. With
// the limit lifted again the session undoes and saves as before.
//
// A sanitizer reserves more address space than any such limit allows:
// there the tests are skipped. Two failures need no limit: memory running
// out while SlpRun reads a report frame, made to fail where the frame is
// read; and values typed into SlpRun and Contour that make more than could
// fit below the host's memory ceiling, refused before anything is drawn.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "CDtm.h"
#include "CSiteWork.h"
#include "CommandGuard.h"
#include "DrawingReaders.h"
#include "DtmMessages.h"
#include "HostFormat.h"
#include "HostMemory.h"
#include "MemoryLimit.h"
#include "host_drawing/DxfFileReads.h"
#include "SiteUtil.h"
#include "UndoTestSupport.h"

namespace {

// A session of both plug-ins with the counts the tests below look at.
class MemorySessionTest : public undotest::SuiteSessionTest {
protected:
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

class OutOfMemoryTest : public MemorySessionTest {
protected:
    void SetUp() override
    {
        if (!testsupport::memoryLimitUsable())
            GTEST_SKIP() << "a sanitizer's reserved address space leaves no room for a limit";
        MemorySessionTest::SetUp();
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
};

// "name: value" lines.
std::string line(const char* name, std::size_t value)
{
    return std::string(name) + ": " + std::to_string(value) + "\n";
}

// TriToFace and HatchTri keep nothing of a run memory stopped: the guard
// says so and takes what they made back. Neither calls its work done, and
// memory that ran out is said once, not once for each hatch or face that
// could not be made after it.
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
        {"TriToFace", {L"TriToFace"}, 256u << 10, dtmmsg::kFacesMade, L"3DFACE", srcDtmTin, false},
        {"HatchTri", {L"HatchTri", L"[확인]", L""}, 256u << 10, dtmmsg::kAskLegendPoint, L"HATCH",
         srcDtmTin, false},
    };
    // clang-format on
    script({L"OpenSurvPointFile", sampleSite(), L"Triangulate"});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string report = typedUnderLimit(row.room, row.lines, [&] {
            std::string out;
            out += line("memory said", said(L"메모리가 부족") || said(L"Out of memory."));
            out +=
                line("memory lines over one", count(plugincommon::guardmsg::kOutOfMemoryLine) > 1);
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
                          "memory lines over one: 0\n"
                          "memory boxes over one: 0\n"
                          "done said: 0\n" +
                              line("taken back", !row.keeps) + line("drawn kept", row.keeps) +
                              "drawn after U: 0\n"
                              "saved: 1\n");
    }
}

// Contour counts what a range makes high, so that a run it lets start has
// the memory to end; memory another part of the session takes between the
// count and the run (here at the question whether to erase the contours
// drawn before) stops the run all the same. What it drew up to there is no
// set of contours: the guard says so and takes the run back whole, the
// contours it erased and the range included, and the drawing saves as it
// was before the run.
TEST_F(OutOfMemoryTest, ContourStoppedByMemoryIsTakenBackWhole)
{
    script({L"OpenSurvPointFile", sampleSite(), L"Triangulate", L"Contour", L"#주곡선 간격=1",
            L"[확인]"});
    const std::size_t drawn = entitiesOfSource(L"LWPOLYLINE", srcDtmContour);
    ASSERT_GT(drawn, 0u);
    // Ballast that leaves the run a few megabytes of its room.
    constexpr std::size_t kRoom = std::size_t(256) << 20;
    void* ballast = nullptr;
    ui.setDirectiveHandler([&ballast](std::wstring_view name, std::wstring_view) {
        if (name != L"ballast")
            return false;
        ballast = std::malloc(kRoom - (std::size_t(6) << 20));
        return true;
    });
    const std::string report = typedUnderLimit(
        kRoom, {L"Contour", L"#주곡선 간격=0.05", L"[확인]", L"~ballast", L"Yes"}, [&] {
            std::free(ballast);
            std::string out;
            out += line("ballast taken", ballast != nullptr);
            out += line("refused before the run", boxesWith(L"메모리에 들어가지 않아"));
            out += line("memory said", said(L"메모리가 부족"));
            out += line("done said", said(dtmmsg::kContoursDone + 1));
            out += line("taken back", boxesWith(plugincommon::guardmsg::kDrawingRestored + 1));
            out +=
                line("contours as before", entitiesOfSource(L"LWPOLYLINE", srcDtmContour) == drawn);
            double low = 0.0, high = 0.0, interval = 0.0;
            GetQVDtm()->getContRange(low, high, interval);
            out += line("interval as before", interval == 1.0);
            out += line("saved", save("after.dxf"));
            // The contours every metre take 2.7 MB; those of the run, 39 MB.
            out += line("saved small", std::filesystem::file_size(dir / "after.dxf") < (8u << 20));
            return out;
        });
    ui.setDirectiveHandler(nullptr);
    EXPECT_EQ(report, "ballast taken: 1\n"
                      "refused before the run: 0\n"
                      "memory said: 1\n"
                      "done said: 0\n"
                      "taken back: 1\n"
                      "contours as before: 1\n"
                      "interval as before: 1\n"
                      "saved: 1\n"
                      "saved small: 1\n");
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

// A survey of the given number of points on a gentle slope.
void writeSurvey(const std::wstring& path, std::size_t points)
{
    std::ofstream out(host::wideToUtf8(path));
    for (std::size_t i = 0; i < points; ++i)
        out << "P" << i << "," << 450000.0 + double(i / 700) * 2.0 + double(i % 7) * 0.1 << ","
            << 200000.0 + double(i % 700) * 2.0 << "," << 100.0 + double(i % 13) * 0.25 << ",C\n";
}

// Triangulate given less and less memory: wherever memory runs out (the
// points loaded into the model, the mesh, the model's arrays) the failure
// names memory, and the points, which are all there, are never said to be
// too few; where the mesh is what failed, its "삼각망 구성 실패" comes with
// the memory line.
TEST_F(OutOfMemoryTest, TriangulateShortOfMemoryNamesMemory)
{
    const std::wstring nez = file("survey.nez");
    writeSurvey(nez, 60000);
    script({L"OpenSurvPointFile", nez});
    std::string outcomes;
    for (const std::size_t room :
         {std::size_t(64) << 10, std::size_t(1) << 20, std::size_t(4) << 20, std::size_t(12) << 20,
          std::size_t(32) << 20, std::size_t(256) << 20}) {
        SCOPED_TRACE(room);
        const std::string report = typedUnderLimit(room, {L"Triangulate"}, [&] {
            std::string out;
            const bool built = GetQVDtm() != nullptr && GetQVDtm()->getNOfTri() > 0;
            const bool meshFailed = boxesWith(L"삼각망 구성 실패") > 0;
            out += line("built", built);
            out += line("memory said", said(L"메모리가 부족"));
            out += line("too few said", boxesWith(L"측점이 부족") > 0);
            out += line("mesh failed without the memory line",
                        meshFailed && !said(plugincommon::guardmsg::kOutOfMemoryLine));
            out += line("mesh failed", meshFailed);
            return out;
        });
        EXPECT_EQ(report.find("too few said: 1"), std::string::npos) << report;
        EXPECT_EQ(report.find("mesh failed without the memory line: 1"), std::string::npos)
            << report;
        if (report.find("built: 0") != std::string::npos) {
            EXPECT_NE(report.find("memory said: 1"), std::string::npos) << report;
        }
        outcomes += report;
    }
    std::printf("%s", outcomes.c_str());
}

// Values typed into SlpRun and Contour that make more than could fit below
// the memory ceiling (here that of a machine of 5 GB): each command counts
// what the value makes before it starts (SlpRun the cells of the
// boundary's extent, Contour its levels), says so in one line with the
// count, and draws nothing. A value that fits runs under the same ceiling.
class ValuesBeyondMemoryTest : public MemorySessionTest {
protected:
    void SetUp() override
    {
        MemorySessionTest::SetUp();
        hostSetMemoryCeiling(std::size_t(4) << 30);
        // The sample site's analysis boundary, 75,250 m2.
        script({L"OpenSurvPointFile", sampleSite(), L"Triangulate", L"PLINE", L"201040,451030",
                L"201360,451040", L"201370,451250", L"201200,451280", L"201030,451240", L"C"});
    }
    void TearDown() override
    {
        hostSetMemoryCeiling(0);
        MemorySessionTest::TearDown();
    }
    std::size_t drawn() const { return testsupport::modelSpaceIds(db()).size(); }
};

TEST_F(ValuesBeyondMemoryTest, ARunThatCannotFitIsRefusedInOneLineAndDrawsNothing)
{
    struct Row {
        const char* name;
        std::vector<std::wstring> lines;
        std::wstring refusal;
    };
    const Row rows[] = {
        {"SlpRun, cells of 0.05 m",
         {L"SlpRun", L"201200,451035", L"", L"", L"#220=0.05", L"#202=0.05", L"#255=1", L"[확인]"},
         hostFormat(dtmmsg::kCellsBeyondMemory, L"34,023,604")},
        {"Contour, main interval 0.0001 m",
         {L"Contour", L"#주곡선 간격=0.0001", L"[확인]"},
         hostFormat(dtmmsg::kContoursBeyondMemory, L"630,001")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.refusal.find(L'\n'), std::wstring::npos) << "one line";
        const std::size_t before = drawn();
        ui.clearEvents();
        script(row.lines);
        const std::vector<host::UiEvent> shown = boxes();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, row.refusal);
        EXPECT_EQ(shown[0].value & MB_ICONERROR, MB_ICONERROR);
        EXPECT_TRUE(ui.events(host::UiEventKind::ProgressStart).empty());
        EXPECT_EQ(drawn(), before);
    }

    // What the main job types fits.
    script({L"Contour", L"#주곡선 간격=1", L"[확인]"});
    EXPECT_TRUE(said(dtmmsg::kContoursDone + 1));
    EXPECT_GT(entitiesOfSource(L"LWPOLYLINE", srcDtmContour), 0u);
    script({L"SlpRun", L"201200,451035", L"", L"", L"#220=10", L"#202=10", L"[확인]",
            L"201500,451000", L"N"});
    EXPECT_GT(entitiesOfSource(L"LWPOLYLINE", srcSlopeCell), 0u);
}

// Memory that runs out while SlpRun reads a report frame, here at its
// second calculation page, is the command's failure: the guard says so and
// takes the run back whole; no frame path is blamed, since every frame is
// where the settings say.
TEST_F(MemorySessionTest, MemoryRunningOutWhileAFrameIsReadTakesSlpRunBack)
{
    script({L"OpenSurvPointFile", sampleSite(), L"Triangulate", L"PLINE", L"201040,451030",
            L"201360,451040", L"201370,451250", L"201200,451280", L"201030,451240", L"C"});
    const std::vector<ZcDbObjectId> before = testsupport::modelSpaceIds(db());
    int files = 0;
    const host::DxfFileReadHook earlier =
        host::setDxfFileReadHook([&files](std::size_t offset, std::size_t) {
            if (offset == 0 && ++files == 3)
                throw std::bad_alloc();
        });
    ui.clearEvents();
    script({L"SlpRun", L"201200,451035", L"", L"", L"#220=10", L"#202=10", L"#255=1", L"[확인]",
            L"201500,451000", L"N"});
    host::setDxfFileReadHook(earlier);
    EXPECT_EQ(files, 3);

    const std::vector<host::UiEvent> shown = boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, std::wstring(plugincommon::guardmsg::kOutOfMemoryStop) +
                                 plugincommon::guardmsg::kDrawingRestored);
    for (const wchar_t* path :
         {dtmmsg::kRptFrameMissing, dtmmsg::kCalcFrameMissing, dtmmsg::kDrawFrameMissing})
        EXPECT_FALSE(said(path + 1)) << host::wideToUtf8(path);
    EXPECT_EQ(testsupport::modelSpaceIds(db()), before);
    EXPECT_EQ(entitiesOfSource(L"LWPOLYLINE", srcSlopeCell), 0u);
    EXPECT_TRUE(save("after.dxf"));
}

} // namespace
