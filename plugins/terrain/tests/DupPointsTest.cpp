// DupPointsTest.cpp - DelDupPts in a running host, its dialogs and grid
// worked as a user would: the search that changes nothing, the pairs and
// their ticks, what "삭제" deletes and counts, sheets of pairs with ticks
// kept across them, a sheet of more than 1000 pairs shown whole, and the
// refusals.
#include "DtmMessages.h"
#include "DupPoints.h"
#include "HostFormat.h"
#include "TerrainTestSupport.h"

namespace {

class DupPointsTest : public terraintest::TerrainTest {
protected:
    void SetUp() override
    {
        TerrainTest::SetUp();
        addDupPointTemplates(nullptr);
    }
    // A 3 x 3 lattice of points 10 apart, numbered 1 to 9, then point 10 on
    // point 1 and point 11 0.02 from point 9; their handles in that order.
    void plant()
    {
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                pts.push_back(addPoint(10.0 * i, 10.0 * j, 1.0 + i + j,
                                       hostFormat(L"%d", 3 * j + i + 1).c_str(), L"GND"));
        pts.push_back(addPoint(0, 0, 1, L"10", L"GND"));
        pts.push_back(addPoint(20.02, 20, 5, L"11", L"GND"));
    }
    // DelDupPts with the check distance and then the answers in its list.
    void delDupPts(const std::wstring& distance, std::vector<std::wstring> answers)
    {
        answers.insert(answers.begin(), {L"#220=" + distance, L"[확인]"});
        ui.clearTranscript();
        ui.addAnswers(answers);
        cmdDelDupPts(&model);
        EXPECT_EQ(ui.pendingAnswers(), 0u) << host::wideToUtf8(transcript());
    }
    // What the survey database and the drawing hold: the point list, each
    // listed point's attribute bits, every entity.
    struct State {
        std::vector<std::wstring> listed;
        std::vector<int> attribs;
        std::vector<std::wstring> entities;
        bool operator==(const State& o) const
        {
            return listed == o.listed && attribs == o.attribs && entities == o.entities;
        }
    };
    State state()
    {
        State s;
        for (const CString& h : site->pointHandles) {
            s.listed.push_back(h.GetString());
            s.attribs.push_back(read(h.GetString()).attrib);
        }
        s.entities = handles();
        return s;
    }
    bool listedPoint(const std::wstring& handle) { return site->getPtIndex(handle.c_str()) >= 0; }

    CDtm model;
    std::vector<std::wstring> pts;
};

TEST_F(DupPointsTest, TheSearchFindsPairsAndChangesNothing)
{
    plant();
    const State before = state();
    struct Row {
        double distance;
        std::vector<IPoint> pairs;
    };
    const Row rows[] = {
        {0.0, {IPoint(0, 9)}},
        {-1.0, {IPoint(0, 9)}},
        {0.05, {IPoint(0, 9), IPoint(8, 10)}},
        {0.01, {IPoint(0, 9)}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.distance);
        EXPECT_EQ(findDuplicatePoints(*site, r.distance), r.pairs);
        EXPECT_TRUE(state() == before) << "no point is marked, moved or erased";
    }
}

TEST_F(DupPointsTest, ACancelledListLeavesTheSurveyDatabaseAndTheDrawingAsTheyWere)
{
    plant();
    const State before = state();
    delDupPts(L"0.05", {L"#grid view", L"#grid click 7,1", L"#grid heading 5", L"[취소]"});
    EXPECT_TRUE(said(L"#258 grid: 10 columns (\"[ ] 측번\" | \"N\" | \"E\" | \"Z\" | \"\" | "
                     L"\"[x] 측번\" | \"N\" | \"E\" | \"Z\" | \"\"), 2 rows, tabs \"Sheet1\""));
    EXPECT_TRUE(said(L"rows 0 to 1 of 2\n"
                     L"    0: \"[ ] 1\" \"0.000\" \"0.000\" \"1.000\" \"[x] 10\" \"0.000\" "
                     L"\"0.000\" \"1.000\"\n"
                     L"    1: \"[ ] 9\" \"20.000\" \"20.000\" \"5.000\" \"[x] 11\" \"20.000\" "
                     L"\"20.020\" \"5.000\""))
        << host::wideToUtf8(transcript());
    double centre[3] = {};
    ASSERT_EQ(SiteUtil::getPointVar(L"VIEWCTR", centre), 0);
    EXPECT_NEAR(centre[0], 20.02, 1e-9) << "a click shows the point of its side";
    EXPECT_NEAR(centre[1], 20.0, 1e-9);
    EXPECT_TRUE(state() == before);
    EXPECT_TRUE(boxes().empty());
}

struct TickCase {
    const char* name;
    std::vector<std::wstring> answers;
    std::vector<int> deleted; // point numbers
    int chosen;
    bool segmentOnPoint10 = false;
};

class DupPointsTickTest : public DupPointsTest, public ::testing::WithParamInterface<TickCase> {};

TEST_P(DupPointsTickTest, TheTicksSayWhatIsDeleted)
{
    const TickCase& c = GetParam();
    plant();
    if (c.segmentOnPoint10) {
        ASSERT_EQ(site->addSegment(CString(pts[9].c_str()), CString(pts[4].c_str()), L"SEGMENT",
                                   false, false),
                  0);
    }
    delDupPts(L"0.05", c.answers);
    std::vector<int> gone;
    for (std::size_t i = 0; i < pts.size(); ++i)
        if (!listedPoint(pts[i]))
            gone.push_back(static_cast<int>(i) + 1);
    EXPECT_EQ(gone, c.deleted);
    EXPECT_EQ(site->pointHandles.size(), pts.size() - c.deleted.size());
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text,
              hostFormat(dtmmsg::kDuplicatesDeleted, c.chosen, static_cast<int>(c.deleted.size())));
    EXPECT_EQ(shown[0].value & MB_ICONMASK, MB_ICONINFORMATION);
    EXPECT_EQ(shown[1].text, dtmmsg::kTriangulateAgain);
    EXPECT_EQ(shown[1].value & (MB_ICONMASK | MB_TOPMOST), MB_ICONINFORMATION | MB_TOPMOST);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DupPointsTickTest,
    ::testing::Values(
        TickCase{"Untouched", {L"[삭제]"}, {10, 11}, 2},
        TickCase{"FirstInsteadOfSecond",
                 {L"#grid click 0,0", L"#grid click 5,0", L"[삭제]"},
                 {1, 11},
                 2},
        TickCase{"ClearAllSeconds", {L"#grid menu 5,1 모두 해제", L"[삭제]"}, {}, 0},
        TickCase{"HeadingsSwapped", {L"#grid heading 5", L"#grid heading 0", L"[삭제]"}, {1, 9}, 2},
        TickCase{"SelectAllFirsts", {L"#grid menu 0,0 모두 선택", L"[삭제]"}, {1, 9, 10, 11}, 4},
        TickCase{"SecondWithSegmentStays", {L"[삭제]"}, {11}, 2, true}),
    [](const ::testing::TestParamInfo<TickCase>& row) { return std::string(row.param.name); });

// 2 500 coinciding pairs: three sheets. A tick changed on the second sheet
// is still there after the first; clearing a column clears it on every
// sheet, the ones never looked at too.
TEST_F(DupPointsTest, SheetsOfPairsKeepTheirTicks)
{
    for (int i = 0; i < 2500; ++i)
        pts.push_back(
            addPoint(10.0 * (i % 50), 10.0 * (i / 50), 1, hostFormat(L"A%d", i + 1).c_str()));
    for (int i = 0; i < 2500; ++i)
        pts.push_back(
            addPoint(10.0 * (i % 50), 10.0 * (i / 50), 1, hostFormat(L"B%d", i + 1).c_str()));
    delDupPts(L"0", {L"#grid tab Sheet2", L"#grid click 0,0", L"#grid click 5,1",
                     L"#grid tab Sheet1", L"#grid tab Sheet2", L"#grid view 0", L"#grid tab Sheet1",
                     L"#grid menu 5,0 모두 해제", L"[삭제]"});
    EXPECT_TRUE(said(L"1000 rows, tabs \"Sheet1\", \"Sheet2\", \"Sheet3\" (current \"Sheet1\")"));
    EXPECT_TRUE(said(L"    0: \"[x] A1001\" \"200.000\" \"0.000\" \"1.000\" \"[x] B1001\""))
        << host::wideToUtf8(transcript());
    EXPECT_TRUE(said(L"    1: \"[ ] A1002\" \"200.000\" \"10.000\" \"1.000\" \"[ ] B1002\""));
    EXPECT_EQ(boxes().front().text, hostFormat(dtmmsg::kDuplicatesDeleted, 1, 1));
    EXPECT_FALSE(listedPoint(pts[1000]));
    EXPECT_EQ(site->pointHandles.size(), 4999u);
}

// More than 64 000 pairs: every row of a sheet is shown, the ones beyond
// 1000 too, since their second points are ticked for deletion.
TEST_F(DupPointsTest, ASheetOfMoreThanAThousandPairsIsShownWhole)
{
    plant();
    const std::vector<IPoint> pairs(130000, IPoint(0, 9));
    CCheckPts list(pairs, *site);
    ui.clearTranscript();
    ui.addAnswers({L"#grid view 2061", L"#grid tab Sheet64", L"#grid view 29", L"[취소]"});
    EXPECT_EQ(list.DoModal(), IDCANCEL);
    EXPECT_TRUE(said(L"2063 rows, tabs \"Sheet1\", \"Sheet2\", \"Sheet3\", \"Sheet4\", \"Sheet5\", "
                     L"\"Sheet6\", \"Sheet7\", \"Sheet8\", ... (64 tabs)"))
        << host::wideToUtf8(transcript());
    EXPECT_TRUE(said(L"    2062: \"[ ] 1\""));
    EXPECT_TRUE(said(L"    30: \"[ ] 1\""));
    EXPECT_TRUE(said(L"    31: \"\""));
}

TEST_F(DupPointsTest, RefusalsAndNothingFound)
{
    // Without survey points; then an empty distance, refused until one is
    // given, and no pair at that distance.
    ui.clearTranscript();
    cmdDelDupPts(&model);
    EXPECT_EQ(boxes().back().text, dtmmsg::kNoPoints);
    EXPECT_EQ(boxes().back().value & MB_ICONMASK, MB_ICONERROR);
    EXPECT_FALSE(said(L"shown"));

    addPoint(0, 0, 1);
    addPoint(10, 0, 1);
    addPoint(0, 10, 1);
    delDupPts(L"", {L"#220=1", L"[확인]"});
    const auto shown = boxes();
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[shown.size() - 2].text, dtmmsg::kCheckInput);
    EXPECT_EQ(shown.back().text, dtmmsg::kNoDuplicates);
    EXPECT_EQ(shown.back().value & MB_ICONMASK, MB_ICONINFORMATION);
    EXPECT_FALSE(said(L"중복점 리스트"));

    site.reset();
    cmdDelDupPts(&model);
    EXPECT_EQ(boxes().back().text, dtmmsg::kNoMainDb);
}

} // namespace
