// SmallCommandsTest.cpp - point deletion with its progress meter, ESC,
// refusals and the code dialog; the command list; the entity data
// print-out; undo back to the mark; the help placeholder.
#include <map>

#include "HostFormat.h"
#include "SiteWorkMessages.h"
#include "SiteModuleFixture.h"

namespace {

using SmallCommandsTest = SiteModuleTest;

// Builds a long point file for the ESC test. Line i holds number i, northing i.5, easting 2i,
// elevation 1.0 and code GND, so the first is "1 1.5 2 1.0 GND" and no two points share a place.
std::string thousandPoints()
{
    std::string out;
    for (int i = 1; i <= 1000; ++i)
        out += std::to_string(i) + " " + std::to_string(i) + ".5 " + std::to_string(2 * i) +
               " 1.0 GND\r\n";
    return out;
}

// Compares the handles of the drawing before and after both runs. Neither way of leaving the
// prompt may change the drawing, print a count or show a box.
TEST_F(SmallCommandsTest, DelPtsCancelledOrUnknownAnswerDeletesNothing)
{
    import("site.nez");
    const std::vector<std::wstring> before = handles();
    run(L"DelPts", {L"~esc"});
    run(L"DelPts", {}); // the input ends at the prompt
    EXPECT_EQ(handles(), before);
    EXPECT_FALSE(said(L"삭제되었습니다"));
    EXPECT_TRUE(boxes().empty());
}

TEST_F(SmallCommandsTest, DelPtsAllDeletesEveryPointAndAdvises)
{
    import("site.nez");
    // Drops what the import recorded, so the box count and the progress event checked below come
    // from DelPts alone.
    ui.clearEvents();
    // The keyword is typed in lower case here and as "A" in other tests; both must work.
    run(L"DelPts", {L"a"});
    EXPECT_TRUE(surveyPointHandles(db()).empty());
    EXPECT_EQ(site()->GetNOfPts(), 0);
    EXPECT_TRUE(said(L"\n선택된3 점중에 3 점이 삭제되었습니다."));
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, sitemsg::kRebuildTinAdvice);
    EXPECT_EQ(boxes()[0].value, MB_TOPMOST | MB_ICONINFORMATION);
    EXPECT_TRUE(said(L"[Progress done at 100]")) << "the status bar is restored";
}

TEST_F(SmallCommandsTest, DelPtsKeepsPointsThatSegmentsUse)
{
    struct Case {
        const char* name;
        // The numbers are zero-based positions in pointHandles, not survey point numbers. {0, 1}
        // and {1, 2} together touch all three points, so nothing goes; {0, 1} alone leaves
        // position 2 free, so one point goes.
        std::vector<std::pair<int, int>> joined; // listed points joined by segments
        int deleted;
    };
    const Case cases[] = {
        {"every point joined", {{0, 1}, {1, 2}}, 0},
        {"one pair joined", {{0, 1}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new drawing for each case, because the expected counts start from exactly three
        // points.
        app->newDocument();
        import("site.nez");
        // Segments are put straight into the plug-in's list, which needs the handles the import
        // has just produced. A point counts as used when its handle is either end of a segment.
        for (auto [a, b] : c.joined) {
            ConnectData seg;
            qv::text::copyText(seg.pt1Handle, site()->pointHandles[a]);
            qv::text::copyText(seg.pt2Handle, site()->pointHandles[b]);
            site()->segments.push_back(seg);
        }
        ui.clearEvents();
        ui.clearTranscript();
        run(L"DelPts", {L"A"});
        // The first number is the points chosen, refused ones included, so it stays 3 whatever was
        // deleted.
        EXPECT_TRUE(said(hostFormat(sitemsg::kPointsDeleted, 3, c.deleted)));
        EXPECT_EQ(surveyPointHandles(db()).size(), std::size_t(3 - c.deleted));
        EXPECT_EQ(boxes().size(), c.deleted > 0 ? 1u : 0u) << "advice only after a deletion";
    }
}

TEST_F(SmallCommandsTest, DelPtsByTheUsersSelection)
{
    import("site.nez");
    run(L"DelPts", {L"G", L"~esc"});
    EXPECT_EQ(surveyPointHandles(db()).size(), 3u) << "selection cancelled";
    EXPECT_FALSE(said(L"삭제되었습니다"));
    EXPECT_TRUE(boxes().empty());

    // The window takes in two of the three points. The check on pending answers at the end shows
    // that DelPts consumed all the answers it was given.
    run(L"DelPts", {L"G", L"W", L"199,99", L"206,111"});
    EXPECT_TRUE(said(L"\n선택된2 점중에 2 점이 삭제되었습니다."));
    EXPECT_EQ(surveyPointHandles(db()).size(), 1u);
    EXPECT_EQ(site()->GetNOfPts(), 1);
    EXPECT_EQ(ui.pendingAnswers(), 0u);
}

// Nothing is imported, so "A" chooses from an empty list. That must give the error box in place of
// a "0 of 0" count.
TEST_F(SmallCommandsTest, DelPtsWithoutPointsSaysSo)
{
    run(L"DelPts", {L"A"});
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, sitemsg::kNoPointChosen);
    EXPECT_EQ(boxes()[0].value, MB_TOPMOST | MB_ICONERROR);
    EXPECT_FALSE(said(L"삭제되었습니다"));
}

TEST_F(SmallCommandsTest, DelPtsStopsAtEscKeepingWhatWasDeleted)
{
    import("many.nez", thousandPoints());
    ui.clearEvents();
    // The ESC waits behind the "A" and is met while the deletion is running. One point is already
    // gone by then, hence 999 left.
    run(L"DelPts", {L"A", L"~esc"});
    EXPECT_EQ(surveyPointHandles(db()).size(), 999u);
    EXPECT_EQ(site()->GetNOfPts(), 999);
    // ESC does not shrink the number chosen: 1000 were chosen and 1 deleted. Since something was
    // deleted, the rebuild advice still follows.
    EXPECT_TRUE(said(L"\n선택된1000 점중에 1 점이 삭제되었습니다."));
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, sitemsg::kRebuildTinAdvice);
    EXPECT_TRUE(said(L"[Progress done")) << "the status bar is restored";
}

TEST_F(SmallCommandsTest, DelPtsByCodeTypedOrTakenFromAPickedPoint)
{
    struct Case {
        const char* name;
        std::vector<std::wstring> answers;
        // Above 0 the count message is expected, 0 expects the box saying no point was chosen, and
        // -1 marks a cancelled dialog, where only the absence of a count is checked.
        int chosen; // points of the code
        int deleted;
    };
    const Case cases[] = {
        {"typed, letter case aside", {L"C", L"#코드 입력=gnd", L"[확인]"}, 2, 2},
        {"from a picked point", {L"C", L"[200]", L"190,120", L"[확인]"}, 1, 1},
        {"a picked number", {L"C", L"[200]", L"2", L""}, 2, 2},
        {"cancelled", {L"C", L"[취소]"}, -1, 0},
        {"a code nobody has", {L"C", L"#216=XX", L"[확인]"}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->newDocument();
        import("site.nez");
        ui.clearEvents();
        ui.clearTranscript();
        run(L"DelPts", c.answers);
        EXPECT_EQ(surveyPointHandles(db()).size(), std::size_t(3 - c.deleted));
        EXPECT_EQ(site()->GetNOfPts(), 3 - c.deleted);
        EXPECT_TRUE(said(L"[Dialog \"코드 선택\"] shown"));
        if (c.chosen > 0) {
            EXPECT_TRUE(said(hostFormat(sitemsg::kPointsDeleted, c.chosen, c.deleted)));
        } else {
            EXPECT_FALSE(said(L"삭제되었습니다"));
        }
        if (c.chosen == 0) {
            ASSERT_EQ(boxes().size(), 1u);
            EXPECT_EQ(boxes()[0].text, sitemsg::kNoPointChosen);
        }
        // Picking a point makes the dialog give up the input for a while. Each hand-over must be
        // matched by a return; cases without a pick compare 0 with 0.
        EXPECT_EQ(count(L"hands the input to the drawing editor"), count(L"takes the input back"));
    }
}

// Checks that a DelPts run ends with the same pointHandles order and the same handleToIndex as a
// plain one-at-a-time deletion worked out beside it.
TEST_F(SmallCommandsTest, DelPtsLeavesTheListAndMapOfDeletingOneByOne)
{
    // Twelve points, those marked 1 of code DEL, deleted by code; points
    // of the listed positions joined by segments are refused; ESC after
    // the given number of chosen points (0: none).
    struct Case {
        const char* name;
        // Character i stands for list position i, so the string must be twelve characters long.
        const char* chosen;
        std::vector<std::pair<int, int>> joined;
        int esc;
    };
    // In "a refused segment end" positions 2 to 5 are chosen and 3 is refused: 4 chosen, 3
    // deleted, 9 left. In "ESC after a refused point" position 0 goes, 1 is refused and ESC stops
    // the rest: 4 chosen, 1 deleted, so a refused point counts towards the ESC number.
    const Case cases[] = {
        {"the first", "100000000000", {}, 0},
        {"the last", "000000000001", {}, 0},
        {"every other", "101010101010", {}, 0},
        {"all", "111111111111", {}, 0},
        {"a middle run", "000111110000", {}, 0},
        {"a refused segment end", "001111000000", {{3, 9}}, 0},
        {"ESC after three points", "011011011011", {}, 3},
        {"ESC after a refused point", "111100000000", {{1, 8}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->newDocument();
        std::string file;
        for (int i = 0; i < 12; ++i)
            file += std::to_string(i + 1) + " " + std::to_string(100 + i) + ".5 " +
                    std::to_string(200 + 3 * i) + " 1.0 " + (c.chosen[i] == '1' ? "DEL" : "GND") +
                    "\r\n";
        import("twelve.nez", file);
        for (auto [a, b] : c.joined) {
            ConnectData seg;
            qv::text::copyText(seg.pt1Handle, site()->pointHandles[std::size_t(a)]);
            qv::text::copyText(seg.pt2Handle, site()->pointHandles[std::size_t(b)]);
            site()->segments.push_back(seg);
        }

        // The reference: each chosen point in list order taken out of the
        // list, and the map made again from the list, one at a time.
        std::vector<std::wstring> list;
        for (const CString& h : site()->pointHandles)
            list.emplace_back(h.GetString());
        std::map<std::wstring, int> map;
        for (std::size_t k = 0; k < list.size(); ++k)
            map[list[k]] = int(k);
        int chosen = 0, deleted = 0;
        for (int i = 0; i < 12; ++i) {
            if (c.chosen[i] != '1')
                continue;
            // Counted before the ESC and refusal checks, because the printed total includes points
            // that were never reached or were refused.
            ++chosen;
            if (c.esc > 0 && chosen > c.esc)
                continue;
            // Position i is read from the plug-in's list, which stays whole until DelPts runs. The
            // reference list is already shrinking, so its positions no longer match i.
            const std::wstring handle = site()->pointHandles[std::size_t(i)].GetString();
            bool refused = false;
            for (auto [a, b] : c.joined)
                refused = refused || i == a || i == b;
            if (refused)
                continue;
            list.erase(std::find(list.begin(), list.end(), handle));
            // Cleared first so the deleted handle disappears; the handles behind it then move down
            // by one.
            map.clear();
            for (std::size_t k = 0; k < list.size(); ++k)
                map[list[k]] = int(k);
            ++deleted;
        }

        ui.clearTranscript();
        std::vector<std::wstring> answers = {L"C", L"#코드 입력=DEL", L"[확인]"};
        if (c.esc > 0)
            answers.push_back(L"~esc " + std::to_wstring(c.esc));
        run(L"DelPts", answers);
        std::vector<std::wstring> got;
        for (const CString& h : site()->pointHandles)
            got.emplace_back(h.GetString());
        EXPECT_EQ(got, list);
        // The whole map is compared, so a leftover entry for a deleted handle or one stale index
        // fails the case.
        EXPECT_EQ(site()->handleToIndex, map);
        EXPECT_EQ(site()->GetNOfPts(), 12 - deleted);
        EXPECT_EQ(surveyPointHandles(db()).size(), std::size_t(12 - deleted));
        EXPECT_TRUE(said(hostFormat(sitemsg::kPointsDeleted, chosen, deleted)));
    }
}

// Capitals sort before small letters in character code order, which puts Triangulate ahead of
// delDtmData and readTopoData after UI.
TEST_F(SmallCommandsTest, CmdListPrintsBothGroupsInCharacterCodeOrder)
{
    // The terrain plug-in's group, as far as the list is concerned.
    auto noop = [] {};
    ASSERT_EQ(zcedRegCmds->addCommand(L"OMDTUVLDtm", L"_delDtmData", L"delDtmData", 0, noop),
              Zcad::eOk);
    ASSERT_EQ(zcedRegCmds->addCommand(L"OMDTUVLDtm", L"_Triangulate", L"Triangulate", 0, noop),
              Zcad::eOk);
    // A command of a foreign group, which the list must leave out.
    ASSERT_EQ(zcedRegCmds->addCommand(L"OTHER", L"_Zzz", L"Zzz", 0, noop), Zcad::eOk);
    ui.clearTranscript();
    run(L"CmdList");
    // The output is already in the transcript, so the groups can go before the comparison, and
    // they are gone even if it fails.
    zcedRegCmds->removeGroup(L"OMDTUVLDtm");
    zcedRegCmds->removeGroup(L"OTHER");
    const wchar_t* expected = L"\n OMDTUVLDtm: Triangulate"
                              L"\n OMDTUVLDtm: delDtmData"
                              L"\n OMDTUVLSite: AddPt"
                              L"\n OMDTUVLSite: AddTopoData"
                              L"\n OMDTUVLSite: CmdList"
                              L"\n OMDTUVLSite: DelPts"
                              L"\n OMDTUVLSite: DelTopoData"
                              L"\n OMDTUVLSite: GetTopo"
                              L"\n OMDTUVLSite: ImportTopo"
                              L"\n OMDTUVLSite: OpenNez2"
                              L"\n OMDTUVLSite: OpenSurvPointFile"
                              L"\n OMDTUVLSite: PtList"
                              L"\n OMDTUVLSite: QEntity"
                              L"\n OMDTUVLSite: SaveNez"
                              L"\n OMDTUVLSite: TUVLHelp"
                              L"\n OMDTUVLSite: UI"
                              L"\n OMDTUVLSite: readTopoData";
    EXPECT_EQ(transcript(), expected);
}

TEST_F(SmallCommandsTest, QEntityPrintsTheExtendedData)
{
    import("site.nez");
    ui.clearTranscript();
    run(L"QEntity", {L"200,100"});
    EXPECT_TRUE(said(L"QUARVELO"));
    EXPECT_TRUE(said(L"CODE=GND"));
    EXPECT_TRUE(said(L"PNO=1"));

    // Cleared because the first print-out contains the very text that must now be absent.
    ui.clearTranscript();
    run(L"QEntity", {L"~esc"});
    run(L"QEntity", {L"5000,5000"}); // nothing there
    EXPECT_FALSE(said(L"QUARVELO"));
}

TEST_F(SmallCommandsTest, UIUndoesBackToTheLastMark)
{
    run(L"LINE", {L"0,0", L"1,1", L""});
    const std::vector<std::wstring> kept = handles();
    // The mark is set after the first line, so UI must keep that line and take back the two
    // entities drawn later.
    run(L"UNDO", {L"M"});
    run(L"LINE", {L"2,2", L"3,3", L""});
    run(L"POINT", {L"4,4"});
    // Without three entities here, the final comparison could pass with nothing undone.
    ASSERT_EQ(handles().size(), 3u);
    run(L"UI");
    EXPECT_EQ(handles(), kept);
}

TEST_F(SmallCommandsTest, HelpDoesNothing)
{
    ui.clearTranscript();
    EXPECT_EQ(run(L"TUVLHelp"), RTNORM);
    EXPECT_EQ(transcript(), L"");
}

} // namespace
