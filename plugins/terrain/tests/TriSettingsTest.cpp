// TriSettingsTest.cpp - SetTri in a running host, worked through its tab
// dialog and grids as a user would: codes and layers listed with their
// state and set, points toggled page by page, "[Z≤0] 설정", the minimum
// angle, and the refusals; and the paging of long lists.
#include "DtmMessages.h"
#include "HostFormat.h"
#include "PointListGrid.h"
#include "TerrainTestSupport.h"
#include "TriSettings.h"

namespace {

TEST(GridPages, AtMostSixtyFourTabs)
{
    // Each row gives an entry count and the page size, page count and last page expected for it.
    // Up to 64000 entries a page holds 1000. Beyond that the pages grow so that the tabs stay at
    // 64 or fewer.
    struct Row {
        long count;
        long rows;
        int pages;
        long lastPage; // entries on the last page
    };
    // 64001 entries: 64001 / 63 is 1015 in whole numbers, so 63 full pages hold 63945 and the 64th
    // takes the other 56. 128000 divides evenly by 64 and fills 64 pages of 2000, while 126000
    // fills 63 pages and needs no 64th.
    const Row rows[] = {
        {0, 1000, 0, 0},        {1, 1000, 1, 1},          {1000, 1000, 1, 1000},
        {1001, 1000, 2, 1},     {2500, 1000, 3, 500},     {64000, 1000, 64, 1000},
        {64001, 1015, 64, 56},  {126000, 2000, 63, 2000}, {128000, 2000, 64, 2000},
        {130000, 2063, 64, 31},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.count);
        const dtmplugin::GridPages p = dtmplugin::gridPages(r.count);
        EXPECT_EQ(p.rows, r.rows);
        EXPECT_EQ(p.pages, r.pages);
        // An empty list has no last page. With 0 pages the formula would give 1000 instead of 0.
        if (r.pages > 0) {
            EXPECT_EQ(r.count - (p.pages - 1) * p.rows, r.lastPage);
        }
    }
    // Labels count from 1 although the page index counts from 0.
    EXPECT_EQ(dtmplugin::pageLabel(0), L"Sheet1");
    EXPECT_EQ(dtmplugin::pageLabel(63), L"Sheet64");
}

class TriSettingsTest : public terraintest::TerrainTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first. The model is published last because SetTri looks at the
        // published model as well as at its argument, as the test of the refusals shows.
        TerrainTest::SetUp();
        addTriSettingsTemplates(nullptr);
        SetQVDtm(&model);
    }
    // Runs SetTri with the answers, then closes the dialog.
    void setTri(std::vector<std::wstring> answers)
    {
        // "[설정]" applies the choices and opens the dialog again, so each run needs a closing
        // answer of its own at the end.
        answers.push_back(L"[닫기]");
        // Only this run's output may count, since said() and count() search the transcript for
        // text that an earlier run could also have written.
        ui.clearTranscript();
        ui.addAnswers(answers);
        cmdSetTri(&model);
        // An answer left over means that the command ended early or skipped a step, so the checks
        // that follow would be about a different course of events.
        EXPECT_EQ(ui.pendingAnswers(), 0u) << host::wideToUtf8(transcript());
    }
    // True when the point's attributes carry attrNoTin, the state the grids show as "NO".
    bool excluded(const std::wstring& handle) { return (read(handle).attrib & attrNoTin) != 0; }
    // The rows a "#grid view" showed, as the transcript writes them.
    static std::wstring rowsShown(std::initializer_list<const wchar_t*> rows)
    {
        // Every row starts with its own line break and indent, so several rows joined here match
        // only where the transcript has them directly below each other.
        std::wstring out;
        for (const wchar_t* row : rows)
            out += hostFormat(L"\n    %s", row);
        return out;
    }
    CDtm model;
};

TEST_F(TriSettingsTest, CodesAreListedAsTheyAreWrittenAndAMixedCodeBecomesYesOnADoubleClick)
{
    // One of the two "A" points is excluded, which makes the row "Custom". The other codes are
    // uniform: "B" is "NO" and "a" is "YES".
    const std::wstring a1 = addPoint(0, 0, 1, L"1", L"A", attrNoTin);
    const std::wstring a2 = addPoint(10, 0, 1, L"2", L"A");
    const std::wstring small = addPoint(0, 10, 1, L"3", L"a");
    const std::wstring b = addPoint(10, 10, 1, L"4", L"B", attrNoTin);
    const std::wstring none = addPoint(5, 5, 1, L"5", L"", attrNoTin);
    // Cells are given as column,row, so 1,0 is the state of "A". The three views show the stored
    // states, the pending toggle and the states after applying.
    setTri({L"#grid view", L"#grid dclick 1,0", L"#grid view", L"[설정]", L"#grid view"});
    const std::wstring before =
        rowsShown({L"0: \"A\" \"Custom\"", L"1: \"B\" \"NO\"", L"2: \"a\" \"YES\""});
    const std::wstring after =
        rowsShown({L"0: \"A\" \"YES\"", L"1: \"B\" \"NO\"", L"2: \"a\" \"YES\""});
    EXPECT_TRUE(said(L"rows 0 to 2 of 3" + before)) << host::wideToUtf8(transcript());
    EXPECT_EQ(count(after), 2u) << "toggled, then read afresh after the reopening";
    EXPECT_FALSE(excluded(a1));
    EXPECT_FALSE(excluded(a2));
    EXPECT_FALSE(excluded(small)) << "a and A are two codes";
    EXPECT_TRUE(excluded(b));
    EXPECT_TRUE(excluded(none)) << "a point without a code is not the code page's";
}

TEST_F(TriSettingsTest, AMixedRowLeftAloneKeepsItsPointsWhileAChosenStateIsSet)
{
    // The two "A" points differ on purpose: if applying wrote the "Custom" row as either state,
    // one of them would change.
    const std::wstring a1 = addPoint(0, 0, 1, L"1", L"A", attrNoTin);
    const std::wstring a2 = addPoint(10, 0, 1, L"2", L"A");
    const std::wstring b = addPoint(0, 10, 1, L"3", L"B");
    // A right click makes a list of the state; a click elsewhere makes it
    // text again, as it stays.
    setTri({L"#grid rclick 1,1", L"#grid list 1,1 NO", L"#grid click 0,0", L"#grid view", L"[설정]",
            L"#grid view"});
    EXPECT_TRUE(said(L"cell 1,1 = \"NO\""));
    EXPECT_TRUE(said(rowsShown({L"0: \"A\" \"Custom\"", L"1: \"B\" \"NO\""})));
    EXPECT_TRUE(excluded(a1));
    EXPECT_FALSE(excluded(a2));
    EXPECT_TRUE(excluded(b));
}

TEST_F(TriSettingsTest, LayersAreListedFoundAndSetByTheLayerOfEachPoint)
{
    const std::wstring w1 = addPoint(0, 0, 1, L"1", L"WALL");
    const std::wstring w2 = addPoint(10, 0, 1, L"2", L"WALL");
    const std::wstring g = addPoint(0, 10, 1, L"3", L"GND");
    // The search for "wall" ignores case and finds row 1 of column 0. The double click on 1,1 then
    // turns that row from "YES" to "NO" for both of its points.
    setTri({L"#235=도면층별 설정", L"#grid view", L"[찾기]", L"~window Find #Find what:=wall",
            L"~window Find [Find Next]", L"~window Find [Cancel]", L"#grid dclick 1,1", L"[설정]"});
    EXPECT_TRUE(said(L"[Dialog \"Find\"] found \"wall\" at 0,1")) << host::wideToUtf8(transcript());
    EXPECT_TRUE(said(L"#236 grid: 2 columns (\"도면층 이름\" | \"삼각망\"), 2 rows"));
    EXPECT_TRUE(said(rowsShown({L"0: \"GND\" \"YES\"", L"1: \"WALL\" \"YES\""})));
    EXPECT_TRUE(said(L"#235 tab = \"도면층별 설정\" (1 of 4")) << "reopened on the same tab";
    EXPECT_TRUE(excluded(w1));
    EXPECT_TRUE(excluded(w2));
    EXPECT_FALSE(excluded(g));
}

TEST_F(TriSettingsTest, PointsAreToggledByDoubleClickOrListAndSetOnlyBySet)
{
    const std::wstring p1 = addPoint(0, 0, 1, L"1", L"GND");
    const std::wstring p2 = addPoint(10, 0, 2, L"2", L"GND");
    const std::wstring p3 = addPoint(0, 10, 3, L"3", L"GND", attrNoTin);
    // Rows 0 and 1 go to "NO", one by double click and one from the list. The double click on row
    // 3, below the last point, must leave that row empty.
    setTri({L"#235=측점별 설정", L"#grid dclick 4,0", L"#grid rclick 4,1", L"#grid list 4,1 NO",
            L"#grid dclick 4,3", L"#grid view", L"[설정]", L"#grid view", L"[설정]"});
    // The grid has the full page size of 1000 rows even for three points.
    EXPECT_TRUE(
        said(L"#237 grid: 6 columns (\"측번\" | \"N\" | \"E\" | \"Z\" | \"삼각망\" | \"\"), "
             L"1000 rows, tabs \"Sheet1\" (current \"Sheet1\")"));
    // N comes before E, so the second point, at x = 10 and y = 0, reads "0.000" "10.000".
    const std::wstring shown = rowsShown({
        L"0: \"1\" \"0.000\" \"0.000\" \"1.000\" \"NO\"",
        L"1: \"2\" \"0.000\" \"10.000\" \"2.000\" \"NO\"",
        L"2: \"3\" \"10.000\" \"0.000\" \"3.000\" \"NO\"",
        L"3: \"\" \"\" \"\" \"\" \"\"",
    });
    EXPECT_EQ(count(shown), 2u) << "the choices, then the stored states after the reopening\n"
                                << host::wideToUtf8(transcript());
    EXPECT_TRUE(excluded(p1));
    EXPECT_TRUE(excluded(p2)) << "a state chosen from the list counts";
    EXPECT_TRUE(excluded(p3));
    EXPECT_EQ(count(L"closed: OK"), 2u) << "the second \"설정\" had nothing to apply";

    // Pending toggles go with the dialog: closed without "설정", nothing
    // changes.
    setTri({L"#235=측점별 설정", L"#grid dclick 4,2"});
    EXPECT_TRUE(excluded(p3));
}

TEST_F(TriSettingsTest, LongListsArePagedAndTogglesOutliveAChangeOfPage)
{
    std::vector<std::wstring> handles;
    // Fifty points to a row: index 2498 lies at x = 48, y = 49 and carries the number 2499.
    for (int i = 0; i < 2500; ++i)
        handles.push_back(addPoint(i % 50, i / 50, 1, hostFormat(L"%d", i + 1).c_str(), L"G"));
    // Sheet3 starts at index 2000, so the double click on its row 0 toggles point 2001. Going to
    // Sheet1 and back then shows whether the pending state was kept.
    setTri({L"#235=측점별 설정", L"#grid tab Sheet3", L"#grid view 498", L"#grid dclick 4,0",
            L"#grid tab Sheet1", L"#grid tab Sheet3", L"#grid view 0", L"[설정]"});
    EXPECT_TRUE(said(L"tabs \"Sheet1\", \"Sheet2\", \"Sheet3\" (current \"Sheet1\")"));
    EXPECT_TRUE(said(L"rows 498 to ")) << host::wideToUtf8(transcript());
    // Row 499 holds the last of the 2500 points, and row 500 is already blank.
    EXPECT_TRUE(said(rowsShown({L"498: \"2499\" \"49.000\" \"48.000\" \"1.000\" \"YES\"",
                                L"499: \"2500\" \"49.000\" \"49.000\" \"1.000\" \"YES\"",
                                L"500: \"\" \"\" \"\" \"\" \"\""})));
    EXPECT_TRUE(said(rowsShown({L"0: \"2001\" \"40.000\" \"0.000\" \"1.000\" \"NO\""})))
        << "the toggle shows again on its page";
    // Index 0 sits on the same grid row as the toggled point but on Sheet1, so it would change if
    // the page offset were lost. 1999 and 2001 are the direct neighbours, and 2499 is the end of
    // the list.
    for (int i : {0, 1999, 2001, 2499})
        EXPECT_FALSE(excluded(handles[static_cast<std::size_t>(i)])) << i;
    EXPECT_TRUE(excluded(handles[2000]));
}

// A square of points at elevation 0 whose crossing diagonals are break lines,
// so that the triangulation adds a Steiner point in its middle, and one point
// above it.
TEST_F(TriSettingsTest, SteinerPointsAreOnNoListButZeroElevationExcludesThemToo)
{
    const std::wstring c1 = addPoint(0, 0, 0, L"1", L"GND");
    const std::wstring c2 = addPoint(20, 0, 0, L"2", L"GND");
    const std::wstring c3 = addPoint(20, 20, 0, L"3", L"GND");
    const std::wstring c4 = addPoint(0, 20, 0, L"4", L"GND");
    const std::wstring top = addPoint(10, 30, 7, L"5", L"TOP");
    // The diagonals cross at (10, 10) between corners at elevation 0, so the added point has
    // elevation 0 too and falls under the Z≤0 rule.
    ASSERT_EQ(triangulate(model, {addBreakLine(c1, c3), addBreakLine(c2, c4)}), 1);
    const std::vector<SurvPoint> stein = pointsWithCode(L"Stein");
    ASSERT_EQ(stein.size(), 1u);
    ASSERT_DOUBLE_EQ(stein[0].z, 0.0);

    // The double click leaves a pending "NO" on the point at elevation 7 just before button 203 is
    // pressed, to show that the button acts on elevation alone.
    setTri({L"#grid view", L"#235=도면층별 설정", L"#grid view", L"#235=측점별 설정", L"#grid view",
            L"#grid dclick 4,4", L"[203]", L"#grid view"});
    EXPECT_TRUE(said(rowsShown({L"0: \"GND\" \"YES\"", L"1: \"TOP\" \"YES\""})));
    // The same two rows are expected twice, once from the code page and once from the layer page.
    EXPECT_EQ(
        count(L"rows 0 to 1 of 2" + rowsShown({L"0: \"GND\" \"YES\"", L"1: \"TOP\" \"YES\""})), 2u)
        << "neither the code nor the layer of the Steiner point is listed";
    EXPECT_TRUE(said(rowsShown(
        {L"4: \"5\" \"30.000\" \"10.000\" \"7.000\" \"YES\"", L"5: \"\" \"\" \"\" \"\" \"\""})))
        << "the Steiner point takes no row";
    EXPECT_TRUE(said(rowsShown({L"0: \"1\" \"0.000\" \"0.000\" \"0.000\" \"NO\""})));
    for (const std::wstring& h : {c1, c2, c3, c4})
        EXPECT_TRUE(excluded(h));
    EXPECT_TRUE(excluded(stein[0].handle));
    EXPECT_FALSE(excluded(top)) << "the button applies no pending toggle";
}

TEST_F(TriSettingsTest, TheMinimumAngleIsTakenFromZeroToThirtyThree)
{
    // Without a point the command refuses before its dialog opens.
    addPoint(0, 0, 1);
    struct Row {
        const wchar_t* text;
        double angle; // after the command; 10 when refused
        bool refused;
    };
    // Both ends of the range are accepted. Empty text and "abc" count as 0 and are therefore
    // taken, while "nan" is refused like a number out of range.
    const Row rows[] = {
        {L"33", 33.0, false},   {L"33.001", 10.0, true}, {L"", 0.0, false},
        {L"-0.5", 10.0, true},  {L"abc", 0.0, false},    {L"nan", 10.0, true},
        {L"12.5", 12.5, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(host::wideToUtf8(r.text));
        // Starting each row from 10 makes a refusal visible as an unchanged angle and fixes the
        // text the edit field must show.
        model.setDtmMinAng(10.0);
        // Boxes pile up over the rows, so a refusal is seen as exactly one more than before.
        const std::size_t before = boxes().size();
        setTri({L"#235=최소각 설정", hostFormat(L"#220=%s", r.text), L"[설정]"});
        EXPECT_TRUE(said(L"#220 edit \"최소각(도)  :  \" = \"10.000\""));
        EXPECT_DOUBLE_EQ(model.getDtmMinAng(), r.angle);
        const auto shown = boxes();
        ASSERT_EQ(shown.size(), before + (r.refused ? 1 : 0));
        if (r.refused) {
            EXPECT_EQ(shown.back().text, dtmmsg::kMinAngleRange);
            // The mask keeps the icon and the topmost flag and drops other style bits, such as the
            // buttons.
            EXPECT_EQ(shown.back().value & (MB_ICONMASK | MB_TOPMOST), MB_ICONERROR | MB_TOPMOST);
        }
    }
}

TEST_F(TriSettingsTest, NothingOpensWithoutTheSurveyDatabaseTheModelOrAPoint)
{
    struct Row {
        const char* what;
        const wchar_t* box;
        long long flags;
    };
    // The order matters, because each row builds on the state the one before left: first no point,
    // then a point but no published model, then the model back but no database.
    const Row rows[] = {
        {"no point", dtmmsg::kSetTriNoPoints, MB_ICONINFORMATION | MB_TOPMOST},
        {"no model", dtmmsg::kNoMainDb, MB_ICONERROR},
        {"no survey database", dtmmsg::kNoMainDb, MB_ICONERROR},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Two rows expect the same box, so the published model tells them apart. It is still set
        // when the "no model" row comes and null when the last one does.
        if (r.box == dtmmsg::kNoMainDb && GetQVDtm() != nullptr) {
            addPoint(0, 0, 1);
            SetQVDtm(nullptr);
        } else if (r.box == dtmmsg::kNoMainDb) {
            SetQVDtm(&model);
            site.reset();
        }
        ui.clearTranscript();
        // The argument is valid even in the "no model" row, so the refusal there comes from the
        // published pointer.
        cmdSetTri(&model);
        ASSERT_FALSE(boxes().empty());
        EXPECT_EQ(boxes().back().text, r.box);
        EXPECT_EQ(boxes().back().value & (MB_ICONMASK | MB_TOPMOST), r.flags);
        EXPECT_FALSE(said(L"shown"));
    }
}

} // namespace
