// UndoStepsTest.cpp - every command of both plug-ins, and the changes the
// add-point window and the point-list grid make outside commands, on the
// sample site: the command, a save, U, a save. The second save succeeds and
// the drawing is the one before the command, object by object; the
// plug-ins' memory (survey lists, terrain model, slope analysis) is what it
// was; REDO gives the command's drawing and memory again.
#include <cctype>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "CDtm.h"
#include "DrawingReaders.h"
#include "CSlopeManager.h"
#include "DtmMemory.h"
#include "SlopeMemory.h"
#include "SurveyMemory.h"
#include "UndoTestSupport.h"

namespace {

// What the session holds before the row's command: the sample site
// imported and triangulated, then the row's own preparation.
enum class Start {
    Empty,       // nothing imported
    Imported,    // the points, no model
    Model,       // the points triangulated
    Faces,       // ... with the model's faces
    Contours,    // ... with contours
    Boundary,    // ... with the analysis boundary of the main job
    Analysis,    // ... and its slope analysis
    Bands,       // ... with the elevation bands of the model
    ShortLine,   // ... and a polyline on layer 0 to take for contours
    PointList,   // ... with the point-list palette open
    AddPtWindow, // ... with the add-point window open
    // The points triangulated, then a new drawing: the model is not its own.
    OtherDrawing,  // ... empty
    OtherImported, // ... with the points imported
    OtherUndone,   // ... whose import was undone
};

struct Row {
    const char* name;
    Start setup;
    // Whether the command changes the drawing or the memory. AddTopoData and
    // DelTopoData change the store that the save after them writes anew;
    // UI finds no mark (the session's undo starts with the command).
    bool changes;
    std::vector<const wchar_t*> lines; // the command and its answers
};

constexpr const wchar_t* kAnalysisPoint = L"201200,451100";
constexpr const wchar_t* kBookPath = L"{book}";

// clang-format off
const Row kRows[] = {
    // ---- The survey-point plug-in.
    {"QEntity", Start::Model, false, {L"QEntity", L"201028.471,451000.455"}},
    {"OpenNez2", Start::Model, true, {L"OpenNez2", L"{site}"}},
    {"SaveNez", Start::Model, false, {L"SaveNez", L"{out}"}},
    {"GetTopo", Start::Model, true, {L"GetTopo"}},
    {"ImportTopo", Start::Model, true, {L"ImportTopo"}},
    {"UI", Start::Faces, false, {L"UI"}},
    {"CmdList", Start::Model, false, {L"CmdList"}},
    {"AddPt", Start::Model, false, {L"AddPt", L"~window 측점정보입력창 [닫기]"}},
    {"AddTopoData", Start::Model, false, {L"AddTopoData"}},
    {"DelTopoData", Start::Model, false, {L"DelTopoData"}},
    {"readTopoData", Start::Model, false, {L"readTopoData"}},
    {"DelPts", Start::Model, true, {L"DelPts", L"A"}},
    {"OpenSurvPointFile", Start::Empty, true, {L"OpenSurvPointFile", L"{site}"}},
    {"PtList", Start::Model, false, {L"PtList"}},
    {"TUVLHelp", Start::Model, false, {L"TUVLHelp"}},
    // ---- The terrain and slope plug-in.
    {"Triangulate", Start::Imported, true, {L"Triangulate"}},
    {"Contour", Start::Model, true, {L"Contour", L"#주곡선 간격=1", L"[확인]"}},
    {"Brkline", Start::Model, true, {L"Brkline", L"P", L"201028.471,451000.455",
                                     L"201050.622,451001.139", L""}},
    {"TriToFace", Start::Model, true, {L"TriToFace"}},
    {"DelFace", Start::Faces, true, {L"DelFace"}},
    {"DelAllCont", Start::Contours, true, {L"DelAllCont"}},
    {"ContD", Start::Contours, true, {L"ContD", L"2"}},
    {"SetCont", Start::ShortLine, true, {L"SetCont", L"201120,451100", L"201120,451100"}},
    {"DelDupPts", Start::Model, true, {L"DelDupPts", L"#220=1", L"[확인]", L"[삭제]"}},
    {"delDtmData", Start::Model, true, {L"delDtmData"}},
    {"DelTri", Start::Model, true, {L"DelTri", L"201200,451150", L"201230,451170", L""}},
    {"DelTriB", Start::Boundary, true, {L"DelTriB", L"201200,451035", L"O"}},
    {"SetTri", Start::Model, true, {L"SetTri", L"#235=최소각 설정", L"#220=20", L"[설정]",
                                    L"[닫기]"}},
    {"HatchTri", Start::Model, true, {L"HatchTri", L"[확인]", L"", L"200700,451280"}},
    {"EdtHatchTri", Start::Bands, true, {L"EdtHatchTri", L"[확인]", L"", L"[확인]", L"[확인]",
                                         L"200700,451280"}},
    {"DelTriHatch", Start::Bands, true, {L"DelTriHatch", L""}},
    {"SlpDel", Start::Analysis, true, {L"SlpDel", kAnalysisPoint}},
    {"SlpRun", Start::Boundary, true, {L"SlpRun", L"201200,451035", L"", L"", L"#255=1",
                                       L"[확인]", L"201500,451000", L"Y", kBookPath}},
    {"SlpEdtArea", Start::Analysis, true, {L"SlpEdtArea", kAnalysisPoint, L"",
                                           L"#신청 면적 :=75000", L"[확인]", L"201500,451000",
                                           L"N"}},
    {"SlpDelAnnot", Start::Analysis, true, {L"SlpDelAnnot", kAnalysisPoint}},
    {"SlpAnnot", Start::Analysis, true, {L"SlpAnnot", kAnalysisPoint, L"#250=1", L"[확인]"}},
    {"SlpClrEdt", Start::Model, false, {L"SlpClrEdt", L"[확인]"}},
    {"SlpRptInfo", Start::Model, false, {L"SlpRptInfo", L"[확인]"}},
    // ---- The model of another drawing.
    {"TriToFace in another drawing", Start::OtherDrawing, false, {L"TriToFace"}},
    {"Triangulate in another drawing", Start::OtherImported, true, {L"Triangulate"}},
    {"TriToFace after an undone import", Start::OtherUndone, false, {L"TriToFace"}},
    // ---- Changes the windows make outside commands.
    {"add-point window", Start::AddPtWindow, true,
     {L"~window 측점정보입력창 #219=NEW1", L"~window 측점정보입력창 #220=99.5",
      L"~window 측점정보입력창 [추가]", L"201200,451150"}},
    {"point grid change", Start::PointList, true,
     {L"~window 측점데이터 #grid dclick 3,0", L"~window 측점데이터 #grid edit 150.25",
      L"~window 측점데이터 #grid select 0,0 4,0", L"~window 측점데이터 [측점변경]"}},
    {"point grid deletion", Start::PointList, true,
     {L"~window 측점데이터 #grid select 0,1 4,2", L"~window 측점데이터 [측점삭제]"}},
};
// clang-format on

// What the plug-ins keep in memory of the drawing, captured through the same
// parts the commands record with their undo; the terrain model, which its
// part logs edit by edit, as a copy.
struct Memory {
    CDtm* model = nullptr;
    plugincommon::SurveyListsMemory lists;
    dtmplugin::TerrainSettingsMemory settings{model};
    dtmplugin::SlopeAnalysisMemory slope;

    struct State {
        std::shared_ptr<void> lists, settings, slope;
        std::shared_ptr<CDtm> tin;
    };
    State capture()
    {
        model = GetQVDtm();
        auto tin = std::make_shared<CDtm>();
        if (model != nullptr)
            tin->copyTinFrom(*model);
        return {lists.capture(), settings.capture(), slope.capture(), tin};
    }
    // The parts that differ from state.
    std::string differs(const State& s)
    {
        model = GetQVDtm();
        std::string out;
        if (!lists.matches(s.lists.get()))
            out += "survey lists ";
        if (model != nullptr && !model->sameTin(*s.tin))
            out += "terrain model ";
        if (!settings.matches(s.settings.get()))
            out += "model settings ";
        if (!slope.matches(s.slope.get()))
            out += "slope analysis ";
        return out;
    }
};

// The session with the commands and answers of the rows typed as a user
// types them.
class CommandSessionTest : public undotest::SuiteSessionTest {
protected:
    Memory memory;
    std::map<std::string, std::string> before;
    Memory::State memoryBefore;

    // The drawing and the plug-ins' memory as they are now, to compare with.
    void remember()
    {
        before = undotest::drawingOf(*db());
        memoryBefore = memory.capture();
    }
    void expectAsRemembered()
    {
        EXPECT_EQ(undotest::differences(before, undotest::drawingOf(*db())), "");
        EXPECT_EQ(memory.differs(memoryBefore), "");
    }
    // The setup as the session's only history, saved and remembered: the
    // command that follows is the only step to undo (the windows change the
    // drawing under their own locks).
    void startAt(Start s)
    {
        prepare(s);
        db()->clearUndo();
        releaseTestLocks();
        ASSERT_TRUE(save("before.dxf")) << host::wideToUtf8(transcript());
        remember();
    }
    std::wstring expand(std::wstring line) const
    {
        for (auto [key, value] : {std::pair{L"{site}", sampleSite()},
                                  {L"{out}", file("out.nez")},
                                  {kBookPath, file("slope.xlsx")}})
            if (line == key)
                return value;
        return line;
    }
    void type(const std::vector<const wchar_t*>& lines)
    {
        std::vector<std::wstring> typed;
        for (const wchar_t* l : lines)
            typed.push_back(expand(l));
        script(typed);
        EXPECT_EQ(ui.pendingAnswers(), 0u) << host::wideToUtf8(transcript());
        EXPECT_FALSE(said(L"Unknown command")) << "an answer was not taken";
    }
    void prepare(Start s)
    {
        using L = std::vector<const wchar_t*>;
        if (s == Start::Empty)
            return;
        type({L"OpenSurvPointFile", L"{site}"});
        if (s == Start::Imported)
            return;
        type({L"Triangulate"});
        switch (s) {
        case Start::Faces:
            type({L"TriToFace"});
            break;
        case Start::Contours:
            type({L"Contour", L"#주곡선 간격=1", L"[확인]"});
            break;
        case Start::Boundary:
        case Start::Analysis:
            type({L"PLINE", L"201040,451030", L"201360,451040", L"201370,451250", L"201200,451280",
                  L"201030,451240", L"C"});
            if (s == Start::Analysis)
                type(L{L"SlpRun", L"201200,451035", L"", L"", L"#255=1", L"[확인]",
                       L"201500,451000", L"N"});
            break;
        case Start::Bands:
            type({L"HatchTri", L"[확인]", L"", L"200700,451280"});
            break;
        case Start::ShortLine:
            type({L"PLINE", L"201100,451100", L"201150,451100", L""});
            break;
        case Start::PointList:
            type({L"PtList"});
            break;
        case Start::AddPtWindow:
            type({L"AddPt"});
            break;
        case Start::OtherDrawing:
            type({L"NEW"});
            break;
        case Start::OtherImported:
        case Start::OtherUndone:
            type({L"NEW", L"OpenSurvPointFile", L"{site}"});
            if (s == Start::OtherUndone)
                type({L"U"});
            break;
        default:
            break;
        }
    }
};

class UndoStepsTest : public CommandSessionTest, public ::testing::WithParamInterface<Row> {};

TEST_P(UndoStepsTest, UndoneAfterASaveTheDrawingIsAsBeforeAndSavesAgain)
{
    const Row& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(startAt(row.setup));

    type(row.lines);
    ASSERT_TRUE(save("done.dxf")) << host::wideToUtf8(transcript());
    const auto done = undotest::drawingOf(*db());
    const Memory::State memoryDone = memory.capture();
    EXPECT_EQ(!undotest::differences(before, done).empty() || !memory.differs(memoryBefore).empty(),
              row.changes)
        << "the command did what the row meant it to";

    script({L"U"});
    ASSERT_TRUE(save("undone.dxf")) << host::wideToUtf8(transcript());
    expectAsRemembered();

    script({L"REDO"});
    EXPECT_EQ(undotest::differences(done, undotest::drawingOf(*db())), "");
    EXPECT_EQ(memory.differs(memoryDone), "");
    ASSERT_TRUE(save("redone.dxf")) << host::wideToUtf8(transcript());
}

// UI takes the drawing back to the mark that the last command set as it
// began, and the memory that command changed with it; REDO brings both
// back.
TEST_F(CommandSessionTest, UndoBackToTheMarkGivesBackTheMemoryToo)
{
    prepare(Start::Model);
    remember();
    type({L"TriToFace"});
    const auto done = undotest::drawingOf(*db());
    const Memory::State memoryDone = memory.capture();
    ASSERT_NE(memory.differs(memoryBefore), "");

    type({L"UI"});
    expectAsRemembered();
    type({L"REDO"});
    EXPECT_EQ(undotest::differences(done, undotest::drawingOf(*db())), "");
    EXPECT_EQ(memory.differs(memoryDone), "");
}

// ---- The user's UNDO BEgin group around a command that sets marks.

// The commands that set a mark as they begin, by their rows above.
const char* const kMarkingCommands[] = {"TriToFace", "DelFace",  "DelAllCont", "DelTriHatch",
                                        "DelDupPts", "Contour",  "ContD",      "SlpRun",
                                        "SlpDel",    "SlpAnnot", "SlpDelAnnot"};

std::vector<Row> markingRows()
{
    std::vector<Row> out;
    for (const char* name : kMarkingCommands)
        for (const Row& row : kRows)
            if (std::string(row.name) == name)
                out.push_back(row);
    return out;
}

class GroupedUndoTest : public CommandSessionTest, public ::testing::WithParamInterface<Row> {};

// UNDO BEgin, the command, UNDO End, U: the group is one step, and U gives
// back the drawing and the plug-ins' memory as they were before it; the
// drawing saves as it did.
TEST_P(GroupedUndoTest, UTakesBackTheWholeGroup)
{
    const Row& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(startAt(row.setup));
    type({L"UNDO", L"BE"});
    type(row.lines);
    type({L"UNDO", L"E", L"U"});
    ASSERT_TRUE(save("undone.dxf")) << host::wideToUtf8(transcript());
    expectAsRemembered();
}

// ---- Marks and saves.

// A save, then a command that sets its mark as it begins, U, UNDO Back: the
// mark stays where it was set, so Back takes nothing more (the import and
// the model stay).
TEST_F(CommandSessionTest, AMarkSetAfterASaveIsAMark)
{
    prepare(Start::Model);
    ASSERT_TRUE(save("x.dxf")) << host::wideToUtf8(transcript());
    remember();
    type({L"TriToFace", L"U", L"UNDO", L"B"});
    EXPECT_FALSE(said(L"No mark is set"));
    expectAsRemembered();
    ASSERT_TRUE(save("r.dxf")) << host::wideToUtf8(transcript());
}

// Two marks are two: the second UNDO Back goes back to the first, which
// stands where the second did.
TEST_F(CommandSessionTest, TwoMarksTakeTwoUndoBacks)
{
    prepare(Start::Model);
    remember();
    type({L"UNDO", L"M", L"UNDO", L"M", L"DelTri", L"201200,451150", L"201230,451170", L"", L"UNDO",
          L"B", L"UNDO", L"B"});
    EXPECT_FALSE(said(L"No mark is set"));
    expectAsRemembered();
    ASSERT_TRUE(save("marks.dxf")) << host::wideToUtf8(transcript());
}

// A rebuild that fails after every survey point was deleted leaves the
// model without points: the drawing saved then keeps no triangles or edges
// naming the points it no longer holds.
TEST_F(CommandSessionTest, AFailedRebuildLeavesNoRecordsOfDeletedPoints)
{
    prepare(Start::Model);
    ASSERT_TRUE(save("model.dxf")) << host::wideToUtf8(transcript());
    ASSERT_TRUE(testsupport::storedRecord(db(), L"DTM_DICTIONARY", L"TRIANGLES").has_value());
    type({L"DelPts", L"A", L"Brkline", L"E"});
    ASSERT_TRUE(said(L"측점이 부족합니다")) << host::wideToUtf8(transcript());
    ASSERT_TRUE(save("deleted.dxf")) << host::wideToUtf8(transcript());
    for (const wchar_t* key : {L"TRIANGLES", L"EDGES", L"PTBRKLINE"})
        EXPECT_FALSE(testsupport::storedRecord(db(), L"DTM_DICTIONARY", key).has_value())
            << host::wideToUtf8(key);
    EXPECT_TRUE(testsupport::storedRecord(db(), L"DTM_DICTIONARY", L"CONTLAYER").has_value());
}

// A row's name as a test's: its letters and digits.
std::string testName(const char* rowName)
{
    std::string name;
    for (const char* c = rowName; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)))
            name += *c;
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryCommand, UndoStepsTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& row) {
                             return testName(row.param.name);
                         });

INSTANTIATE_TEST_SUITE_P(CommandsThatSetMarks, GroupedUndoTest, ::testing::ValuesIn(markingRows()),
                         [](const ::testing::TestParamInfo<Row>& row) {
                             return testName(row.param.name);
                         });

// ---- A save after U, then steps that leave the drawing as it is, then REDO.

struct BetweenRow {
    const char* name;
    Start setup;
    std::vector<const wchar_t*> lines; // the command and its answers
    // Typed after U and a save, before REDO: marks, UNDO's options,
    // commands that find nothing to do; "{save}" saves the drawing.
    std::vector<const wchar_t*> between;
};

constexpr const wchar_t* kSave = L"{save}";

// clang-format off
const BetweenRow kBetweenRows[] = {
    {"host's own command and a mark", Start::Empty,
     {L"PLINE", L"201100,451100", L"201150,451100", L"201150,451150", L"C"}, {L"UNDO", L"M"}},
    {"DelFace with no faces", Start::Model, {L"TriToFace"}, {L"DelFace"}},
    {"DelAllCont with no contours", Start::Model, {L"Contour", L"#주곡선 간격=1", L"[확인]"},
     {L"DelAllCont", kSave}},
    {"DelTriHatch with no bands, as on the main job", Start::Model,
     {L"HatchTri", L"[확인]", L"", L"200700,451280"}, {L"DelTriHatch", L""}},
    {"UNDO Mark", Start::Model, {L"DelTri", L"201200,451150", L"201230,451170", L""},
     {L"UNDO", L"M", kSave, L"UNDO", L"M"}},
    {"UNDO Back", Start::Model, {L"DelTri", L"201200,451150", L"201230,451170", L""},
     {L"UNDO", L"M", kSave, L"UNDO", L"B"}},
    {"UNDO Back without a mark", Start::Boundary, {L"DelTriB", L"201200,451035", L"O"},
     {L"UNDO", L"B"}},
    {"UNDO BEgin and End", Start::Boundary, {L"DelTriB", L"201200,451035", L"O"},
     {L"UNDO", L"BE", L"UNDO", L"E", kSave}},
    {"QSAVE inside UNDO BEgin and End", Start::Model,
     {L"DelTri", L"201200,451150", L"201230,451170", L""},
     {L"UNDO", L"BE", L"QSAVE", L"UNDO", L"E"}},
    {"UNDO with a number", Start::Model, {L"Brkline", L"P", L"201028.471,451000.455",
                                          L"201050.622,451001.139", L""},
     {L"UNDO", L"2"}},
    {"UNDO Auto", Start::Model, {L"Triangulate"}, {L"UNDO", L"A", L"OFF"}},
    {"UNDO Control", Start::Model, {L"TriToFace"}, {L"UNDO", L"C", L"One"}},
};
// clang-format on

void PrintTo(const BetweenRow& row, std::ostream* os)
{
    *os << row.name;
}

class RedoAfterASaveTest : public CommandSessionTest,
                           public ::testing::WithParamInterface<BetweenRow> {};

// The command, a save, U, a save, the row's steps, REDO: the drawing and the
// plug-ins' memory are the command's, as in a session without those steps,
// and they save again, after U and REDO too.
TEST_P(RedoAfterASaveTest, GivesTheCommandsDrawingWhichSavesAgain)
{
    const BetweenRow& row = GetParam();
    prepare(row.setup);
    db()->clearUndo();
    releaseTestLocks();
    type(row.lines);
    ASSERT_TRUE(save("done.dxf")) << host::wideToUtf8(transcript());
    const auto done = undotest::drawingOf(*db());
    const Memory::State memoryDone = memory.capture();

    script({L"U"});
    ASSERT_TRUE(save("undone.dxf")) << host::wideToUtf8(transcript());
    std::vector<const wchar_t*> typed;
    int saves = 0;
    for (const wchar_t* line : row.between) {
        if (line != kSave) {
            typed.push_back(line);
            continue;
        }
        type(typed);
        typed.clear();
        ASSERT_TRUE(save(("between" + std::to_string(++saves) + ".dxf").c_str()))
            << host::wideToUtf8(transcript());
    }
    type(typed);

    script({L"REDO"});
    EXPECT_EQ(undotest::differences(done, undotest::drawingOf(*db())), "");
    EXPECT_EQ(memory.differs(memoryDone), "");
    ASSERT_TRUE(save("redone.dxf")) << host::wideToUtf8(transcript());
    script({L"U", L"REDO"});
    EXPECT_EQ(undotest::differences(done, undotest::drawingOf(*db())), "");
    EXPECT_EQ(memory.differs(memoryDone), "");
    ASSERT_TRUE(save("again.dxf")) << host::wideToUtf8(transcript());
    // Nothing for the audit to keep under a name of its own.
    type({L"AUDIT", L"N"});
    EXPECT_TRUE(said(L"Total errors found 0 fixed 0")) << host::wideToUtf8(transcript());
}

INSTANTIATE_TEST_SUITE_P(StepsThatChangeNothing, RedoAfterASaveTest,
                         ::testing::ValuesIn(kBetweenRows),
                         [](const ::testing::TestParamInfo<BetweenRow>& row) {
                             return testName(row.param.name);
                         });

} // namespace
