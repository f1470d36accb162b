// DtmChangeLogTest.cpp - the log of a model's changes: each kind of edit
// taken back and done again gives the model before and after it, value for
// value; a deletion's log holds the deletion, not the model, whatever the
// model's size; only the model a log records, and only while it records.
#include <functional>
#include <string>
#include <vector>

#include "DtmChangeLog.h"
#include "TerrainTestSupport.h"

using terraintest::TerrainTest;

namespace {

DtmPoint gridPoint(int i, int j)
{
    DtmPoint p;
    const double xyz[3] = {10.0 * i + 0.37 * (j % 3), 10.0 * j + 0.21 * (i % 4),
                           100.0 + 0.5 * i - 0.25 * j};
    p.set(xyz, -1, 0);
    return p;
}

// A model of side x side points, triangulated.
void grid(CDtm& m, int side)
{
    std::vector<DtmPoint> pts;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j)
            pts.push_back(gridPoint(i, j));
    m.setPointList(pts);
    m.ShowTinProgressBar(false);
    ASSERT_EQ(m.Tin(), 1);
}

std::unique_ptr<CDtm> copyOf(const CDtm& m)
{
    auto copy = std::make_unique<CDtm>();
    copy->copyTinFrom(m);
    return copy;
}

class DtmChangeLogTest : public TerrainTest {
public:
    using TerrainTest::square;
    // The survey points of a 6 x 6 grid, loaded and triangulated as the
    // command does.
    void surveyGrid()
    {
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j) {
                const DtmPoint p = gridPoint(i, j);
                handles.push_back(addPoint(p.x, p.y, p.z, std::to_wstring(6 * i + j + 1).c_str()));
            }
        model.ShowTinProgressBar(false);
        ASSERT_EQ(triangulate(model), 1);
        ASSERT_GT(model.getNOfTri(), 40);
    }
    std::vector<CString>& surveyHandles() { return site->pointHandles; }

    CDtm model;
    std::vector<std::wstring> handles;
};

struct Edit {
    const char* name;
    // Made before the log begins.
    std::function<void(DtmChangeLogTest&, CDtm&)> before;
    std::function<void(DtmChangeLogTest&, CDtm&)> edit;
};

const double kInside[2] = {22, 23};
const double kFrom[2] = {3, 31};
const double kTo[2] = {47, 36};

void nothing(DtmChangeLogTest&, CDtm&) {}

const Edit kEdits[] = {
    {"TriangleAtAPoint", nothing,
     [](DtmChangeLogTest&, CDtm& m) { ASSERT_EQ(m.deleteTriangle(kInside), 1); }},
    {"TrianglesAlongASegmentTwice", nothing,
     [](DtmChangeLogTest&, CDtm& m) {
         ASSERT_GT(m.deleteTriangles(kFrom, kTo, false), 3);
         const double a[2] = {12, 1}, b[2] = {14, 48};
         ASSERT_GT(m.deleteTriangles(a, b, false), 3);
     }},
    {"TrianglesInsideABoundary", nothing,
     [](DtmChangeLogTest& t, CDtm& m) {
         ZcDbCurve* c = t.square(15, 15, 38, 38);
         ASSERT_GT(m.deleteTriangles(c, false, false), 5);
         c->close();
     }},
    {"PointPairBreakLinesAdded", nothing,
     [](DtmChangeLogTest& t, CDtm& m) {
         // The hundred-and-first grows the list.
         for (int i = 0; i < 101; ++i)
             ASSERT_TRUE(m.AddPtBrkline(t.handles[0].c_str(), t.handles[7].c_str()));
     }},
    {"PointPairBreakLinesCleared",
     [](DtmChangeLogTest& t, CDtm& m) {
         ASSERT_TRUE(m.AddPtBrkline(t.handles[0].c_str(), t.handles[7].c_str()));
     },
     [](DtmChangeLogTest& t, CDtm& m) {
         m.ClearPtBrkList();
         ASSERT_TRUE(m.AddPtBrkline(t.handles[3].c_str(), t.handles[9].c_str()));
     }},
    {"PointsLoadedAnew", nothing,
     [](DtmChangeLogTest& t, CDtm& m) { m.setPointList(t.surveyHandles()); }},
    {"BreakSegmentsSet", nothing,
     [](DtmChangeLogTest&, CDtm& m) {
         const int pairs[] = {0, 35, 5, 30};
         m.setBrkSegList(pairs, 2, false);
         ASSERT_EQ(m.nBrkSegs, 2);
     }},
    {"DeletedThenRebuiltWithABreakLine", nothing,
     [](DtmChangeLogTest& t, CDtm& m) {
         ASSERT_EQ(m.deleteTriangle(kInside), 1);
         m.packSteinerPoints();
         m.setPointList(t.surveyHandles());
         const int pairs[] = {0, 35};
         m.setBrkSegList(pairs, 1, false);
         ASSERT_EQ(m.Tin(), 1);
     }},
    {"Emptied", nothing, [](DtmChangeLogTest&, CDtm& m) { m.clearMemory(); }},
};

class EditTakenBack : public DtmChangeLogTest, public ::testing::WithParamInterface<Edit> {};

TEST_P(EditTakenBack, GivesTheModelBeforeAndAgainTheModelAfter)
{
    surveyGrid();
    GetParam().before(*this, model);
    const auto before = copyOf(model);
    DtmChangeLog log(&model);
    EXPECT_TRUE(log.empty());
    GetParam().edit(*this, model);
    log.stop();
    ASSERT_FALSE(log.empty());
    const auto after = copyOf(model);
    ASSERT_FALSE(model.sameTin(*before)) << "the edit changed the model";

    for (int round = 0; round < 2; ++round) {
        log.exchange();
        EXPECT_TRUE(model.sameTin(*before)) << "taken back, round " << round;
        log.exchange();
        EXPECT_TRUE(model.sameTin(*after)) << "done again, round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(EachKindOfEdit, EditTakenBack, ::testing::ValuesIn(kEdits),
                         [](const ::testing::TestParamInfo<Edit>& e) { return e.param.name; });

// A few triangles deleted in a model of a hundred points and in one of ten
// thousand: the same log; a model emptied leaves the whole triangulation to
// its log.
TEST_F(DtmChangeLogTest, ADeletionsLogHoldsTheDeletionWhateverTheModelsSize)
{
    std::vector<std::size_t> logged;
    for (int side : {10, 100}) {
        CDtm m;
        grid(m, side);
        DtmChangeLog log(&m);
        const double a[2] = {31, 33}, b[2] = {52, 41};
        const int deleted = m.deleteTriangles(a, b, false);
        ASSERT_GT(deleted, 2);
        logged.push_back(log.bytes());

        DtmChangeLog emptied(&m);
        const int triangles = m.getNOfTri();
        m.clearMemory();
        EXPECT_GT(emptied.bytes(), std::size_t(triangles) * 12) << side;
    }
    EXPECT_EQ(logged[0], logged[1]);
    EXPECT_LT(logged[1], 1024u);
}

// A model rebuilt three times, each after one more point break line as
// Brkline P rebuilds it, each rebuild logged as one undo step logs it.
class RebuildsLogged : public DtmChangeLogTest {
public:
    using TerrainTest::triangulate;

protected:
    static constexpr int kSide = 40;

    void SetUp() override
    {
        DtmChangeLogTest::SetUp();
        for (int i = 0; i < kSide; ++i)
            for (int j = 0; j < kSide; ++j) {
                const DtmPoint p = gridPoint(i, j);
                handles.push_back(
                    addPoint(p.x, p.y, p.z, std::to_wstring(kSide * i + j + 1).c_str()));
            }
        model.ShowTinProgressBar(false);
        // Published, as the plug-in's: the rebuild reloads the stored pairs.
        SetQVDtm(&model);
        ASSERT_EQ(triangulate(model), 1);
        states.push_back(copyOf(model));
        const int lines[3][4] = {{20, 20, 22, 21}, {10, 10, 12, 11}, {30, 5, 32, 6}};
        for (const auto& l : lines) {
            logs.push_back(std::make_unique<DtmChangeLog>(&model));
            ASSERT_TRUE(model.AddPtBrkline(handles[kSide * l[0] + l[1]].c_str(),
                                           handles[kSide * l[2] + l[3]].c_str()));
            ASSERT_EQ(model.appendPtBrklineToDict(zcdbHostApplicationServices()->workingDatabase()),
                      0);
            ASSERT_EQ(triangulate(model), 1);
            logs.back()->stop();
            states.push_back(copyOf(model));
            ASSERT_FALSE(states.back()->sameTin(*states[states.size() - 2]));
        }
    }
    // Takes back (or does again) the log of step i (1-based): true when it
    // was ready and the model is then the one of step `then`.
    ::testing::AssertionResult exchange(int i, int then)
    {
        if (Zcad::ErrorStatus es = logs[i - 1]->ready(); es != Zcad::eOk)
            return ::testing::AssertionFailure() << "step " << i << " refused: " << es;
        logs[i - 1]->exchange();
        if (!model.sameTin(*states[then]))
            return ::testing::AssertionFailure() << "step " << i << " did not give model " << then;
        return ::testing::AssertionSuccess();
    }

    std::vector<std::unique_ptr<CDtm>> states;
    std::vector<std::unique_ptr<DtmChangeLog>> logs;
};

TEST_F(RebuildsLogged, EachLogHoldsWhatItsRebuildChangedAndGivesEachModelBack)
{
    std::size_t whole = 0;
    {
        CDtm copy;
        copy.copyTinFrom(model);
        DtmChangeLog emptied(&copy);
        copy.clearMemory();
        whole = emptied.bytes();
    }
    for (const auto& log : logs)
        EXPECT_LT(log->bytes(), whole / 10);

    // U, U, REDO, REDO, then U down to the first model.
    EXPECT_TRUE(exchange(3, 2));
    EXPECT_TRUE(exchange(2, 1));
    EXPECT_TRUE(exchange(2, 2));
    EXPECT_TRUE(exchange(3, 3));
    EXPECT_TRUE(exchange(3, 2));
    EXPECT_TRUE(exchange(2, 1));
    EXPECT_TRUE(exchange(1, 0));
    EXPECT_TRUE(exchange(1, 1));
    EXPECT_TRUE(exchange(2, 2));
}

// A change of the model that no log records (the drawing's lists rebuilt,
// a model loaded, an edit outside the undo) comes between: the logs give
// back the models they were made from all the same.
struct Unlogged {
    const char* name;
    // The steps taken back before the change.
    int undone;
    std::function<void(RebuildsLogged&, CDtm&)> change;
};

class UnloggedChange : public RebuildsLogged, public ::testing::WithParamInterface<Unlogged> {};

TEST_P(UnloggedChange, LeavesEachLogItsModel)
{
    int step = 3;
    for (; step > 3 - GetParam().undone; --step)
        ASSERT_TRUE(exchange(step, step - 1));
    GetParam().change(*this, model);
    // The change is the newest model now: what it replaced is gone with it.
    states[static_cast<std::size_t>(step)] = copyOf(model);
    logs.resize(static_cast<std::size_t>(step));
    for (; step > 0; --step)
        EXPECT_TRUE(exchange(step, step - 1));
    for (step = 1; step <= 2; ++step)
        EXPECT_TRUE(exchange(step, step));
}

const Unlogged kUnlogged[] = {
    {"TriangleDeleted", 0,
     [](RebuildsLogged&, CDtm& m) { ASSERT_EQ(m.deleteTriangle(kInside), 1); }},
    {"Reloaded", 0,
     [](RebuildsLogged& t, CDtm& m) {
         m.clearMemory();
         ASSERT_EQ(t.triangulate(m), 1);
     }},
    {"Emptied", 0, [](RebuildsLogged&, CDtm& m) { m.clearMemory(); }},
    {"BreakLinesClearedAfterAnUndo", 1, [](RebuildsLogged&, CDtm& m) { m.ClearPtBrkList(); }},
};

INSTANTIATE_TEST_SUITE_P(Between, UnloggedChange, ::testing::ValuesIn(kUnlogged),
                         [](const ::testing::TestParamInfo<Unlogged>& u) { return u.param.name; });

// A change that passes every log by (written into the model's arrays) is
// found at the undo: the log refuses, and the model stays as it is rather
// than become one that never was.
TEST_F(RebuildsLogged, AModelChangedBehindTheLogsIsRefusedNotGuessed)
{
    model.triDeleted[0] = !model.triDeleted[0];
    const auto changed = copyOf(model);
    EXPECT_EQ(logs[2]->ready(), Zcad::eInvalidInput);
    logs[2]->exchange();
    EXPECT_TRUE(model.sameTin(*changed));
    model.triDeleted[0] = !model.triDeleted[0];
    EXPECT_TRUE(exchange(3, 2)) << "the model it was made against again";
}

TEST_F(DtmChangeLogTest, OnlyTheModelALogRecordsAndOnlyWhileItRecords)
{
    CDtm m, other;
    grid(m, 6);
    grid(other, 6);
    DtmChangeLog first(&m);
    ASSERT_EQ(other.deleteTriangle(kInside), 1);
    EXPECT_TRUE(first.empty()) << "another model's change";

    DtmChangeLog second(&m);
    ASSERT_EQ(m.deleteTriangle(kInside), 1);
    EXPECT_TRUE(first.empty()) << "a newer log records the model";
    EXPECT_FALSE(second.empty());
    second.stop();
    const std::size_t held = second.bytes();
    ASSERT_EQ(m.deleteTriangle(kFrom), 1);
    EXPECT_EQ(second.bytes(), held) << "stopped";

    // A log without a model holds nothing and takes nothing back.
    DtmChangeLog none(nullptr);
    none.exchange();
    EXPECT_TRUE(none.empty());
}

} // namespace
