// MainJobUndoTest.cpp - U after Contour and after SlpRun gives back the
// drawing as it was before the command, object by object; the whole main
// job taken back with U leaves a drawing that saves empty and that an
// independent library audits clean, and REDO gives the job back.
//
// The commands run in the host with both plug-ins on the sample site, as
// in the main job, so that the undo records of thousands of created and
// changed objects (contours, cells, hatches, the draw-order table, the
// report's blocks, the analysis records) are all exercised.
#include <cstdlib>
#include <string>
#include <vector>

#include "CDtm.h"
#include "UndoTestSupport.h"

namespace {

// The sample's analysis boundary and the main job's answers.
const std::vector<std::wstring> kBoundary = {L"201040,451030", L"201360,451040", L"201370,451250",
                                             L"201200,451280", L"201030,451240", L"C"};

class MainJobUndoTest : public undotest::SuiteSessionTest {
protected:
    void SetUp() override
    {
        SuiteSessionTest::SetUp();
        ASSERT_EQ(run(L"OpenSurvPointFile", {sampleSite()}), RTNORM);
        ASSERT_EQ(GetQVMain()->GetNOfPts(), 2270);
        ASSERT_EQ(run(L"Triangulate"), RTNORM);
        ASSERT_EQ(run(L"TriToFace"), RTNORM);
    }
    std::vector<std::wstring> slpRunAnswers() const
    {
        return {L"201200,451035",  L"", L"", L"#255=1", L"[확인]", L"201500,451000", L"Y",
                file("slope.xlsx")};
    }
};

TEST_F(MainJobUndoTest, UndoOfContourAndOfSlpRunRestoresEveryObject)
{
    struct Case {
        const wchar_t* command;
        std::vector<std::wstring> answers;
        const wchar_t* done; // what the transcript says when the command worked
    };
    const Case cases[] = {
        {L"Contour", {L"#주곡선 간격=1", L"[확인]"}, L"등고선 작업이 완료되었습니다."},
        {L"SlpRun", slpRunAnswers(), L"hatch objects sent to back."},
    };
    ASSERT_EQ(run(L"PLINE", kBoundary), RTNORM);
    for (const Case& c : cases) {
        const auto before = undotest::drawingOf(*db());
        run(c.command, c.answers);
        ASSERT_TRUE(said(c.done)) << host::wideToUtf8(c.command);
        const auto after = undotest::drawingOf(*db());
        EXPECT_GT(after.size(), before.size() + 50) << host::wideToUtf8(c.command);

        ASSERT_EQ(run(L"U"), RTNORM);
        const auto undone = undotest::drawingOf(*db());
        EXPECT_EQ(undone.size(), before.size()) << host::wideToUtf8(c.command);
        EXPECT_EQ(undotest::differences(before, undone), "") << host::wideToUtf8(c.command);

        // Done again, the command gives the same drawing once more, but for
        // the handles of what it makes.
        run(c.command, c.answers);
        EXPECT_EQ(undotest::drawingOf(*db()).size(), after.size()) << host::wideToUtf8(c.command);
    }
}

// The main job, U until nothing is left, a save: an empty drawing that
// ezdxf audits clean. REDO until nothing is left: the job's drawing, handle
// for handle, which saves again.
TEST_F(MainJobUndoTest, TheWholeJobUndoneSavesEmptyAndRedoneSavesAgain)
{
    run(L"Contour", {L"#주곡선 간격=1", L"[확인]"});
    run(L"PLINE", kBoundary);
    run(L"SlpRun", slpRunAnswers());
    run(L"HatchTri", {L"[확인]", L"", L"200700,451280"});
    ASSERT_TRUE(save("job.dxf")) << host::wideToUtf8(transcript());
    const auto job = undotest::drawingOf(*db());

    int undone = 0;
    for (; undone < 20 && !said(L"Nothing to undo."); ++undone)
        run(L"U");
    EXPECT_EQ(undone, 8) << "one U for each of the seven commands, and one that finds none";
    EXPECT_TRUE(handles().empty());
    ASSERT_TRUE(save("empty.dxf")) << host::wideToUtf8(transcript());
    const std::string check =
        "/usr/bin/python3 -c \"import ezdxf, sys; d = ezdxf.readfile(sys.argv[1]); "
        "a = d.audit(); n = len(d.modelspace()); print(len(a.errors), n); "
        "sys.exit(1 if a.errors or n else 0)\" '" +
        (dir / "empty.dxf").string() + "'";
    EXPECT_EQ(std::system(check.c_str()), 0) << check;

    int redone = 0;
    for (; redone < 20 && !said(L"Nothing to redo."); ++redone)
        run(L"REDO");
    EXPECT_EQ(redone, undone);
    EXPECT_EQ(undotest::differences(job, undotest::drawingOf(*db())), "");
    EXPECT_EQ(GetQVMain()->GetNOfPts(), 2270);
    EXPECT_GT(GetQVDtm()->getNOfTri(), 4000);
    EXPECT_TRUE(save("job-again.dxf")) << host::wideToUtf8(transcript());
}

} // namespace
