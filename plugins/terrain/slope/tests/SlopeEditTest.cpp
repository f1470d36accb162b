// SlopeEditTest.cpp - the commands on an analysis already in the drawing,
// in a running host with scripted answers: the pick by a point inside,
// SlpAnnot with its dialog, SlpDelAnnot, SlpDel, and the area correction
// SlpEdtArea as a whole and region by region, with its refusals and
// cancels, checked exactly on a fixture analysis made by SlpRun.
#include <algorithm>

#include "COpenObject.h"
#include "CRecordStore.h"
#include "DNXUtil.h"
#include "DtmMessages.h"
#include "HostFormat.h"
#include "SlopeCommandTestSupport.h"
#include "SlopeSettings.h"

namespace {

using namespace slopecmdtest;

// The fixture analysis over the plane of 12.6 degrees, 10 m cells:
// region 1 is 25 x 20 with a hole of 6 x 6 in its first cell, region 2 is
// 15 x 10 east of it, 5 m apart; the grid has 10 cells, 2 of them outside
// both regions. Counted cells, in grid order by rows from the top:
// region 1's 100, 100, 50 (upper row) and 64, 100, 50 (lower row, the hole
// in the first), region 2's 100, 50; 614 in all, the partial cells 64, 50,
// 50 and 50.
constexpr double kTotal = 614.0;

class SlopeEditTest : public SlopeCommandTest {
protected:
    void SetUp() override
    {
        SlopeCommandTest::SetUp();
        slopedTerrain();
        outer1 = rect(0, 0, 25, 20);
        hole = rect(2, 2, 8, 8);
        outer2 = rect(30, 0, 45, 10);
        slpRun({L"10,0", L"5,2", L"", L"35,0", L"", L"", L"#255=1", L"[확인]", L"100,50", L"N"});
        ASSERT_EQ(manager->GetNOfAllCells(), 8);
        ASSERT_NEAR(counted(), kTotal, 1e-9);
        ASSERT_FALSE(said(dtmmsg::kNoSlopeData)); // every cell has its slope and hatch
        ui.clearTranscript();
    }

    // Runs a command with the answers.
    void command(void (*run)(CDtm*), const std::vector<std::wstring>& answers)
    {
        ui.addAnswers(answers);
        run(model.get());
    }

    // The sum of the counted cells' effective areas.
    double counted() const
    {
        double sum = 0.0;
        for (const CCell& c : manager->activeCells)
            sum += c.effectiveArea;
        return sum;
    }
    std::vector<double> countedAreas() const
    {
        std::vector<double> out;
        for (const CCell& c : manager->activeCells)
            out.push_back(c.effectiveArea);
        return out;
    }

    // The record of the analysis, group by group as text; empty when there
    // is none.
    std::wstring record() const
    {
        host::RbChain chain;
        if (!CRecordStore(db(), L"SLOPE_DICTIONARY").read(outer1.c_str(), chain).ok())
            return L"";
        std::wstring out;
        for (const resbuf* rb = chain.get(); rb; rb = rb->rbnext) {
            switch (rb->restype) {
            case 300:
                out += hostFormat(L"%d %s\n", rb->restype, rb->resval.rstring);
                break;
            case 40:
                out += hostFormat(L"%d %.17g\n", rb->restype, rb->resval.rreal);
                break;
            case 70:
                out += hostFormat(L"%d %d\n", rb->restype, int(rb->resval.rint));
                break;
            default:
                out += hostFormat(L"%d %d\n", rb->restype, int(rb->resval.rlong));
                break;
            }
        }
        return out;
    }

    // The annotation texts of the counted cells, in order.
    std::vector<std::wstring> annotations() const
    {
        std::vector<std::wstring> out;
        for (const CCell& c : manager->gridCells)
            if (c.effectiveArea > 1e-8)
                out.push_back(alive(c.textHandle) ? textOf(c.textHandle) : L"<none>");
        return out;
    }
    // The colours of the class hatches in the drawing.
    std::vector<int> hatchColours() const
    {
        std::vector<int> out;
        for (const ZcDbObjectId& id : entities(L"HATCH", L"SM_Hatch")) {
            COpenObjectOf<ZcDbEntity> e(id);
            out.push_back(e.isOpen() ? e->colorIndex() : -1);
        }
        return out;
    }
    // Handles of the entities tagged for the slope manager.
    std::vector<std::wstring> tagged() const
    {
        std::vector<std::wstring> out;
        for (const std::wstring& h : handles()) {
            ZcDbObjectId id;
            if (SiteUtil::handleStrToObjId(h.c_str(), id) != 0)
                continue;
            resbuf* xd = SiteUtil::getXData(id, L"SLOPEMAN");
            if (xd)
                out.push_back(h);
            zcutRelRb(xd);
        }
        return out;
    }
    // A closed boundary tagged as belonging to the analysis name.
    std::wstring taggedBoundary(double x0, double y0, double x1, double y1, const wchar_t* name)
    {
        const std::wstring h = rect(x0, y0, x1, y1);
        ZcDbObjectId id;
        EXPECT_EQ(SiteUtil::handleStrToObjId(h.c_str(), id), 0);
        host::RbChain tag;
        tag.addString(1001, L"SLOPEMAN");
        tag.addString(1002, L"{");
        tag.addString(1000, (std::wstring(L"NAME=") + name).c_str());
        tag.addString(1002, L"}");
        COpenObjectOf<ZcDbEntity> e(id, ZcDb::kForWrite);
        EXPECT_TRUE(e.isOpen());
        EXPECT_EQ(e.isOpen() ? e->setXData(tag.get()) : Zcad::eNullObjectId, Zcad::eOk);
        return h;
    }
    // A reference of the report: where it lies, the block it shows, and
    // the analysis its tag names (empty for none).
    struct ReportRef {
        ZcDbObjectId id, block;
        double x = 0, y = 0;
        std::wstring analysis;
    };
    std::vector<ReportRef> reportRefs() const
    {
        std::vector<ReportRef> out;
        for (const ZcDbObjectId& id : entities(L"INSERT", L"SLOPE_REPORT")) {
            COpenObjectOf<ZcDbBlockReference> ref(id);
            if (!ref.isOpen())
                continue;
            wchar_t name[kSlopeHandleSize] = {};
            DNXUtil::getStrXData(id, L"SLOPEREPORT", name);
            out.push_back(
                {id, ref->blockTableRecord(), ref->position().x, ref->position().y, name});
        }
        return out;
    }
    // The references of the report of an analysis, and the report sheet
    // of it (the first) lying at (x, y).
    std::vector<ReportRef> reportOf(const std::wstring& analysis, double x, double y) const
    {
        std::vector<ReportRef> out;
        for (const ReportRef& r : reportRefs())
            if (r.analysis == analysis)
                out.push_back(r);
        EXPECT_FALSE(out.empty());
        if (!out.empty()) {
            EXPECT_DOUBLE_EQ(out.front().x, x);
            EXPECT_DOUBLE_EQ(out.front().y, y);
        }
        return out;
    }
    // The texts of the report sheet of an analysis.
    std::vector<std::wstring> sheetTexts(const std::wstring& analysis) const
    {
        for (const ReportRef& r : reportRefs())
            if (r.analysis == analysis)
                return blockTexts(r.block);
        return {};
    }
    static bool erased(const std::vector<ReportRef>& refs)
    {
        return std::all_of(refs.begin(), refs.end(), [](const ReportRef& r) {
            return r.id.isErased() && r.block.isErased();
        });
    }
    double textSize() const { return SiteUtil::getRealVar(L"TEXTSIZE"); }
    std::wstring lastBox() const
    {
        const std::vector<host::UiEvent> shown = boxes();
        return shown.empty() ? L"" : shown.back().text;
    }

    std::wstring outer1, hole, outer2;
};

// ---- The pick --------------------------------------------------------------------

TEST_F(SlopeEditTest, PickFindsTheAnalysisByAPointInsideAndEndsOnAnythingElse)
{
    // A tag whose analysis is gone, and one naming an analysis that does
    // not hold its boundary.
    taggedBoundary(100, 100, 110, 110, L"FFFF");
    taggedBoundary(200, 100, 210, 110, outer1.c_str());
    struct Case {
        const char* name;
        std::vector<std::wstring> answers;
        const std::wstring* found; // the region's outer boundary; null: none
        std::size_t prompts;
        std::size_t noData;
    };
    const Case cases[] = {
        {"a point in the hole of region 1", {L"5,5"}, &outer1, 1, 0},
        {"a point in region 2", {L"35,5"}, &outer2, 1, 0},
        {"Enter and a word ask again", {L"", L"abc", L"15,15"}, &outer1, 3, 0},
        // One answer only: a second prompt would meet the end of the input.
        {"a point outside every analysis", {L"27,5"}, nullptr, 1, 1},
        {"a tag whose analysis is gone", {L"105,105"}, nullptr, 1, 1},
        {"a tag naming an analysis without it", {L"205,105"}, nullptr, 1, 1},
        {"escape", {L"~esc"}, nullptr, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.clearTranscript();
        ui.addAnswers(c.answers);
        CSlopeRegion* region = findSlopeRegion();
        if (c.found) {
            ASSERT_NE(region, nullptr);
            EXPECT_EQ(std::wstring(region->GetOuterBnd()), *c.found);
            EXPECT_EQ(region->GetOwner(), manager.get());
        } else {
            EXPECT_EQ(region, nullptr);
        }
        EXPECT_EQ(count(L"영역 내부점 지정: "), c.prompts);
        EXPECT_EQ(count(L"\n데이타가 없습니다."), c.noData);
        EXPECT_EQ(ui.pendingAnswers(), 0u);
    }

    SetQVSlope(nullptr);
    ui.clearTranscript();
    EXPECT_EQ(findSlopeRegion(), nullptr);
    EXPECT_FALSE(said(L"영역 내부점 지정"));
}

// ---- SlpAnnot, SlpDelAnnot, SlpDel ------------------------------------------------

TEST_F(SlopeEditTest, AnnotationDialogShowsTheStoredChoiceAndRefusesATextSizeThatIsNoNumber)
{
    testDocData().textSize = 1.5;
    command(cmdSlpAnnot, {L"15,15", L"#글자 크기=abc", L"[확인]", L"#글자 크기=0", L"[확인]",
                          L"#번호 + 경사=1", L"#글자 크기=2.5", L"[확인]", L"100,50"});
    for (const wchar_t* line : {
             L"[Dialog \"경사도 표기 편집\"] shown\n"
             L"    #246 radio button \"없슴\" = not chosen\n"
             L"    #247 radio button \"번호\" = chosen\n"
             L"    #248 radio button \"번호 + 면적\" = not chosen\n"
             L"    #249 radio button \"번호 + 경사\" = not chosen\n"
             L"    #250 radio button \"경사\" = not chosen\n"
             L"    #255 check box \"격자 내 경사 별 색감 표시\" = checked\n"
             L"    #220 edit \"글자 크기\" = \"1.5\"\n"
             L"    #202 edit \"화살표 크기\" = \"\", hidden\n"
             L"    #1 button \"확인\", default\n"
             L"    #2 button \"취소\"",
         })
        EXPECT_TRUE(said(line)) << host::wideToUtf8(transcript());
    EXPECT_EQ(count(dtmmsg::kBadTextSize), 2u);
    EXPECT_EQ(testDocData().cellAnnot, 4);
    EXPECT_EQ(testDocData().textSize, 2.5);
    EXPECT_EQ(textSize(), 2.5);
    EXPECT_EQ(manager->GetCellAnnot(), CSlopeManager::kAnnotNumberSlope1);
    const std::vector<std::wstring> texts = annotations();
    ASSERT_EQ(texts.size(), 8u);
    EXPECT_EQ(texts[0], L"1, 12.6");
    EXPECT_EQ(texts[7], L"8, 12.6");
    EXPECT_EQ(hatchColours(), std::vector<int>(8, 4));

    // A content without a button of its own shows as "번호"; Cancel changes
    // nothing.
    manager->cellAnnot = CSlopeManager::kAnnotNumberSlope0;
    manager->UpdateDictionary();
    const std::vector<std::wstring> before = handles();
    const std::wstring stored = record();
    ui.clearTranscript();
    command(cmdSlpAnnot, {L"15,15", L"#없슴=1", L"#글자 크기=9", L"[취소]"});
    EXPECT_TRUE(said(L"#247 radio button \"번호\" = chosen"));
    EXPECT_EQ(handles(), before);
    EXPECT_EQ(record(), stored);
    EXPECT_EQ(testDocData().cellAnnot, 4);
    EXPECT_EQ(testDocData().textSize, 2.5);
    EXPECT_EQ(textSize(), 2.5);
}

TEST_F(SlopeEditTest, NoneErasesTheAnnotationsAndHatchingIsMadeAgainWhenChecked)
{
    struct Case {
        const char* name;
        const wchar_t* colour;
        std::size_t hatches;
    };
    for (const Case& c :
         {Case{"without hatching", L"#255=0", 0}, Case{"with hatching", L"#255=1", 8}}) {
        SCOPED_TRACE(c.name);
        command(cmdSlpAnnot, {L"15,15", L"#없슴=1", c.colour, L"[확인]", L"100,50"});
        EXPECT_EQ(entities(L"TEXT", L"SM_Annotate").size(), 0u);
        EXPECT_EQ(entitiesOfSource(srcSlopeAnnot), 0);
        EXPECT_EQ(entities(L"HATCH", L"SM_Hatch").size(), c.hatches);
        EXPECT_EQ(testDocData().cellAnnot, 0);
        // The record holds what the drawing shows.
        CSlopeManager loaded;
        ASSERT_EQ(loaded.readSlopeData(outer1.c_str()), 0);
        EXPECT_EQ(loaded.cellAnnot, CSlopeManager::kAnnotNone);
        for (const CCell& cell : loaded.activeCells) {
            EXPECT_STREQ(cell.textHandle, L"");
            EXPECT_EQ(alive(cell.hatchHandle), c.hatches > 0);
        }
    }
}

TEST_F(SlopeEditTest, AnnotationsErasedAreRestoredFromTheStoredSlopes)
{
    const std::vector<std::wstring> texts = annotations();
    const std::vector<int> colours = hatchColours();
    ASSERT_EQ(texts.size(), 8u);
    ASSERT_EQ(colours.size(), 8u);
    const int cells = entitiesOfSource(srcSlopeCell);

    command(cmdSlpDelAnnot, {L"35,5"});
    EXPECT_EQ(entities(L"TEXT", L"SM_Annotate").size(), 0u);
    EXPECT_EQ(entities(L"HATCH", L"SM_Hatch").size(), 0u);
    EXPECT_EQ(manager->GetNOfAllCells(), 8);
    EXPECT_EQ(entitiesOfSource(srcSlopeCell), cells); // the cells stay

    command(cmdSlpAnnot, {L"5,5", L"#번호=1", L"#255=1", L"[확인]", L"100,50"});
    EXPECT_EQ(annotations(), texts);
    EXPECT_EQ(hatchColours(), colours);

    // Outside every analysis nothing is asked and nothing changes.
    const std::vector<std::wstring> before = handles();
    ui.clearTranscript();
    command(cmdSlpDelAnnot, {L"27,5"});
    EXPECT_EQ(handles(), before);
    EXPECT_EQ(count(L"\n데이타가 없습니다."), 1u);
}

TEST_F(SlopeEditTest, NumbersDrawnAgainOnABoundaryLeaveItPickable)
{
    // The right column's cells of each region are centred on its right
    // side: their numbers lie on the boundary, and SlpAnnot draws them again.
    EXPECT_EQ(picked(L"25,15"), outer1) << "after SlpRun";
    command(cmdSlpAnnot, {L"5,15", L"#번호=1", L"#255=1", L"[확인]", L"100,50"});
    EXPECT_EQ(picked(L"25,15"), outer1);
    EXPECT_EQ(picked(L"25,5"), outer1);
    EXPECT_EQ(picked(L"45,5"), outer2);
}

TEST_F(SlopeEditTest, DeletingAnAnalysisLeavesOnlyItsBoundaries)
{
    const std::vector<ReportRef> report = reportOf(outer1, 100, 50);
    ASSERT_EQ(report.size(), 4u);
    command(cmdSlpDel, {L"35,5"});
    // Its report goes with it: the sheets, the page, the analysis drawing
    // and their blocks.
    EXPECT_TRUE(erased(report));
    EXPECT_TRUE(reportRefs().empty());
    EXPECT_EQ(entitiesOfSource(srcSlopeCell), 0);
    EXPECT_EQ(entitiesOfSource(srcSlopeAnnot), 0);
    EXPECT_EQ(entities(L"HATCH", L"SM_Hatch").size(), 0u);
    EXPECT_EQ(record(), L"");
    EXPECT_TRUE(tagged().empty());
    for (const std::wstring* h : {&outer1, &hole, &outer2})
        EXPECT_TRUE(alive(h->c_str()));
    EXPECT_EQ(manager->GetNOfAllCells(), 0);

    // A later pick there ends at once.
    ui.clearTranscript();
    command(cmdSlpDel, {L"15,15"});
    EXPECT_EQ(count(L"영역 내부점 지정: "), 1u);
    EXPECT_EQ(count(L"\n데이타가 없습니다."), 1u);
}

// ---- The report ----------------------------------------------------------------------

TEST_F(SlopeEditTest, AReportMadeAgainTakesThePlaceOfTheAnalysissReportBefore)
{
    // Another reference of the first report sheet's block, which the user
    // placed on a layer of his own: the block stays for it.
    const std::vector<ReportRef> first = reportOf(outer1, 100, 50);
    ASSERT_EQ(first.size(), 4u);
    {
        COpenObjectOf<ZcDbBlockTableRecord> sheet(first.front().block);
        ASSERT_TRUE(sheet.isOpen());
        const double at[3] = {-500, 0, 0};
        ASSERT_EQ(SiteUtil::createInsert(sheet->name().c_str(), at, L"MINE", nullptr, srcNone), 0);
    }
    struct Case {
        const char* name;
        void (*run)(CDtm*);
        std::vector<std::wstring> answers;
        double x, y; // where the report sheet lies after
    };
    const Case cases[] = {
        {"SlpAnnot, the report at the same point",
         &cmdSlpAnnot,
         {L"15,15", L"#249=1", L"[확인]", L"100,50"},
         100,
         50},
        {"SlpAnnot, the report elsewhere",
         &cmdSlpAnnot,
         {L"15,15", L"[확인]", L"100,900"},
         100,
         900},
        {"SlpRun on the same boundaries, at the same point",
         &cmdSlpRun,
         {L"10,0", L"5,2", L"", L"35,0", L"", L"", L"#220=5", L"#202=5", L"[확인]", L"100,900",
          L"N"},
         100,
         900},
    };
    std::vector<ReportRef> before = first;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.clearTranscript();
        command(c.run, c.answers);
        EXPECT_EQ(ui.pendingAnswers(), 0u);
        EXPECT_FALSE(said(L"리포트가 있습니다"));
        const std::vector<ReportRef> now = reportOf(outer1, c.x, c.y);
        EXPECT_EQ(now.size(), 4u);
        EXPECT_EQ(reportRefs().size(), now.size()) << "one report in the drawing";
        for (const ReportRef& r : before)
            EXPECT_TRUE(r.id.isErased());
        // Every block of the report before goes with it, but the one the
        // user's reference still shows.
        for (const ReportRef& r : before)
            EXPECT_EQ(r.block.isErased(), r.block != first.front().block);
        before = now;
    }
    // The last report shows the 5 m cells of the last run.
    bool fiveMetres = false;
    for (const ReportRef& r : before)
        for (const std::wstring& t : blockTexts(r.block))
            fiveMetres = fiveMetres || t == L"5 M x 5 M";
    EXPECT_TRUE(fiveMetres);
}

TEST_F(SlopeEditTest, AReportOverAnotherIsRefusedInWordsAndAskedAgain)
{
    // A second analysis north of the first.
    const std::wstring north = rect(0, 30, 20, 45);
    const std::vector<std::wstring> runNorth = {L"0,40", L"", L"", L"[확인]"};
    auto withPoints = [&](std::vector<std::wstring> points) {
        std::vector<std::wstring> answers = runNorth;
        answers.insert(answers.end(), points.begin(), points.end());
        return answers;
    };
    // The first report's sheets span x 100 to 730 (report and analysis
    // sheet) and y -247 to 347 (the pages below, the sheets above 50).
    struct Case {
        const char* name;
        std::vector<std::wstring> points;
        std::size_t refusals;
        bool placed;
        double x, y;
    };
    const Case cases[] = {
        {"at the same point, then away", {L"100,50", L"100,1000", L"N"}, 1, true, 100, 1000},
        {"over a corner, then beside it, its side on the first's",
         {L"700,300", L"730,50", L"N"},
         1,
         true,
         730,
         50},
        {"over it, then no point", {L"100,50", L"~esc", L"N"}, 1, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.clearTranscript();
        command(cmdSlpRun, withPoints(c.points));
        EXPECT_EQ(ui.pendingAnswers(), 0u);
        EXPECT_EQ(count(dtmmsg::kReportOverOther), c.refusals);
        EXPECT_EQ(count(L"리포트 삽입점 선택: "), c.refusals + 1);
        // The first analysis's report is as it was.
        EXPECT_EQ(reportOf(outer1, 100, 50).size(), 4u);
        if (c.placed) {
            EXPECT_EQ(reportOf(north, c.x, c.y).size(), 4u);
        } else {
            for (const ReportRef& r : reportRefs())
                EXPECT_EQ(r.analysis, outer1);
            // The analysis itself is made: only its report is not.
            EXPECT_GT(manager->GetNOfAllCells(), 0);
        }
    }
}

TEST_F(SlopeEditTest, AReportWhoseAnalysisIsNotKnownIsNeverErasedNorCovered)
{
    // The fixture's report as a drawing saved before reports named their
    // analysis holds it: untagged on the report layer.
    const std::vector<ReportRef> old = reportOf(outer1, 100, 50);
    host::RbChain untag;
    untag.addString(1001, QV_APP_NAME);
    for (const ReportRef& r : old) {
        COpenObjectOf<ZcDbEntity> e(r.id, ZcDb::kForWrite);
        ASSERT_TRUE(e.isOpen());
        ASSERT_EQ(e->setXData(untag.get()), Zcad::eOk);
    }
    command(cmdSlpAnnot, {L"15,15", L"[확인]", L"100,50", L"100,1000"});
    EXPECT_EQ(count(dtmmsg::kReportOverUnnamed), 1u);
    EXPECT_EQ(reportOf(outer1, 100, 1000).size(), 4u);
    // SlpDel erases the analysis's own report; whose report the old one is
    // cannot be told: it stays.
    command(cmdSlpDel, {L"15,15"});
    const std::vector<ReportRef> left = reportRefs();
    ASSERT_EQ(left.size(), old.size());
    for (std::size_t i = 0; i < left.size(); ++i) {
        EXPECT_EQ(left[i].id, old[i].id);
        EXPECT_FALSE(left[i].block.isErased());
    }
}

TEST_F(SlopeEditTest, AReportOnALockedLayerStaysAndIsNotCovered)
{
    const std::vector<ReportRef> old = reportOf(outer1, 100, 50);
    ASSERT_EQ(SiteUtil::SetLayerState(L"SLOPE_REPORT", -1, -1, 1), 0);
    command(cmdSlpAnnot, {L"15,15", L"[확인]", L"100,50", L"100,1000"});
    EXPECT_EQ(count(dtmmsg::kReportOverKept), 1u);
    // The new report is named for its analysis all the same, and the layer
    // is locked again.
    const std::vector<ReportRef> now = reportRefs();
    ASSERT_EQ(now.size(), 8u);
    for (const ReportRef& r : now)
        EXPECT_EQ(r.analysis, outer1);
    for (const ReportRef& r : old)
        EXPECT_FALSE(r.id.isErased());
    COpenObjectOf<ZcDbEntity> sheet(now.back().id, ZcDb::kForWrite);
    EXPECT_EQ(sheet.error, Zcad::eOnLockedLayer);
}

// ---- SlpEdtArea ---------------------------------------------------------------------

TEST_F(SlopeEditTest, EnterCorrectsTheWholeAnalysisAndTheRecordKeepsIt)
{
    // The grid's cells carry what was drawn for them; the counted cells are
    // copies from before.
    std::vector<CCell> before;
    for (const CCell& c : manager->gridCells)
        if (c.effectiveArea > 1e-8)
            before.push_back(c);
    command(cmdSlpEdtArea, {L"15,15", L"", L"#신청 면적 :=abc", L"[확인]", L"#신청 면적 :=600",
                            L"[확인]", L"100,50", L"N"});
    EXPECT_TRUE(said(L"옵션[일괄(A)/개별(S)]<A>:"));
    EXPECT_TRUE(said(L"#262 static \"현재 면적 :\" = \"614.00\""));
    EXPECT_EQ(count(dtmmsg::kAreaNotNumber), 1u);
    EXPECT_EQ(count(L"[Dialog \"신청 면적\"] shown"), 1u);

    // The step of -3.5 over the four partial cells reaches 600.
    EXPECT_NEAR(counted(), 600.0, 1e-6);
    const std::vector<double> expected = {100, 100, 46.5, 60.5, 100, 46.5, 100, 46.5};
    ASSERT_EQ(manager->activeCells.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const CCell& cell = manager->activeCells[i];
        EXPECT_NEAR(cell.effectiveArea, expected[i], 1e-9);
        EXPECT_EQ(std::wstring(cell.bndHandle), std::wstring(before[i].bndHandle));
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(cell.slope[k], before[i].slope[k]);
        EXPECT_EQ(std::wstring(cell.textHandle), std::wstring(before[i].textHandle));
        EXPECT_EQ(std::wstring(cell.hatchHandle), std::wstring(before[i].hatchHandle));
    }
    // The report was placed again from the corrected cells, in place of
    // the one before.
    const std::vector<ZcDbObjectId> report = entities(L"INSERT", L"SLOPE_REPORT");
    ASSERT_EQ(report.size(), 4u);
    COpenObjectOf<ZcDbBlockReference> sheet(report.front());
    ASSERT_TRUE(sheet.isOpen());
    const std::vector<std::wstring> texts = blockTexts(sheet->blockTableRecord());
    EXPECT_NE(std::find(texts.begin(), texts.end(), L"600.00㎡"), texts.end());
    sheet.close();

    // Saved, closed and opened again, the record gives the corrected areas.
    const std::wstring path = wide(dir / "edited.dxf");
    ASSERT_TRUE(app->saveDocument(app->currentDocument(), path));
    ASSERT_TRUE(app->closeDocument(app->currentDocument()));
    ASSERT_NE(app->openDocument(path), nullptr);
    registerApps();
    CSlopeManager loaded;
    const double inside[3] = {15, 15, 0};
    wchar_t picked[kSlopeHandleSize] = {};
    ASSERT_EQ(loaded.selectSlopeBnd(inside, picked), 0);
    ASSERT_EQ(loaded.activeCells.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(loaded.activeCells[i].effectiveArea, expected[i], 1e-9) << i;
}

TEST_F(SlopeEditTest, RegionByRegionCorrectsEachRegionToItsOwnArea)
{
    command(cmdSlpEdtArea, {L"35,5", L"s", L"#신청 면적 :=470", L"[확인]", L"#신청 면적 :=140",
                            L"[확인]", L"100,50", L"N"});
    EXPECT_TRUE(said(L"#262 static \"현재 면적 :\" = \"464.00\""));
    EXPECT_TRUE(said(L"#262 static \"현재 면적 :\" = \"150.00\""));
    EXPECT_TRUE(boxes().empty());
    EXPECT_NEAR(counted(), 610.0, 1e-6);
    const std::vector<double> expected = {100, 100, 52, 66, 100, 52, 100, 40};
    const std::vector<double> got = countedAreas();
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], 1e-9) << i;
}

TEST_F(SlopeEditTest, RefusalsAndCancelsLeaveDrawingRecordAndSettingsAsTheyWere)
{
    const wchar_t* const tooLarge = L"면적 보정을 할 수 없습니다.\r\n보정량이 너무 큼니다.";
    const wchar_t* const same = L"현재 면적과 동일한 값입니다.";
    struct Case {
        const char* name;
        std::vector<std::wstring> answers;
        const wchar_t* box; // null: none
    };
    const Case cases[] = {
        // The partial cells could give 800 at most, the whole grid 1000.
        {"a whole area the partial cells cannot reach",
         {L"15,15", L"A", L"#신청 면적 :=850", L"[확인]"},
         tooLarge},
        {"a whole area below what the whole cells hold",
         {L"15,15", L"", L"#신청 면적 :=300", L"[확인]"},
         tooLarge},
        {"region 2 at its whole grid's area after region 1 was corrected",
         {L"15,15", L"S", L"#신청 면적 :=470", L"[확인]", L"#신청 면적 :=200", L"[확인]"},
         tooLarge},
        {"region 1 at its current area", {L"15,15", L"S", L"#신청 면적 :=464", L"[확인]"}, same},
        {"region 2 at 0 after region 1 was corrected",
         {L"15,15", L"S", L"#신청 면적 :=470", L"[확인]", L"#신청 면적 :=0", L"[확인]"},
         same},
        {"escape at the option prompt", {L"15,15", L"~esc"}, nullptr},
        {"cancel in the whole area", {L"15,15", L"", L"#신청 면적 :=600", L"[취소]"}, nullptr},
        {"cancel at region 2 after region 1 was corrected",
         {L"15,15", L"S", L"#신청 면적 :=470", L"[확인]", L"[취소]"},
         nullptr},
        {"escape at the pick", {L"~esc"}, nullptr},
    };
    testDocData().textSize = 1.25;
    const CDocData options = testDocData();
    const double height = textSize();
    const std::vector<std::wstring> drawing = handles();
    const std::wstring stored = record();
    ASSERT_FALSE(stored.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t shown = boxes().size();
        command(cmdSlpEdtArea, c.answers);
        EXPECT_EQ(ui.pendingAnswers(), 0u);
        if (c.box) {
            ASSERT_EQ(boxes().size(), shown + 1);
            EXPECT_EQ(lastBox(), c.box);
        } else {
            EXPECT_EQ(boxes().size(), shown);
        }
        EXPECT_EQ(handles(), drawing);
        EXPECT_EQ(record(), stored);
        EXPECT_NEAR(counted(), kTotal, 1e-9);
        double gridSum = 0.0;
        for (const CCell& cell : manager->gridCells)
            gridSum += cell.effectiveArea > 0 ? cell.effectiveArea : 0.0;
        EXPECT_NEAR(gridSum, kTotal, 1e-9);
        EXPECT_EQ(testDocData().textSize, options.textSize);
        EXPECT_EQ(testDocData().cellAnnot, options.cellAnnot);
        EXPECT_EQ(testDocData().startNumber, options.startNumber);
        EXPECT_EQ(std::wstring(testDocData().tinLayer), std::wstring(options.tinLayer));
        EXPECT_EQ(textSize(), height);
    }
    EXPECT_FALSE(said(L"리포트 삽입점 선택"));
}

} // namespace
