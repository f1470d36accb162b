// DnxJigsTest.cpp - the block and leader jigs under scripted cursor samples:
// samples move the entity, a pick places it, ESC adds nothing, and a sample
// where the cursor already is redraws nothing.
#include "DnxJigs.h"
#include "DnxTestSupport.h"

#include <cmath>

namespace {

// A block jig that counts its redraws and keeps its samplers' answers.
class CountingBlockJig : public CBlockJig {
public:
    using CBlockJig::CBlockJig;
    // Passes the base answer on unchanged, so the drag runs as it would without the counting.
    DragStatus sampler() override
    {
        statuses.push_back(CBlockJig::sampler());
        return statuses.back();
    }
    // Comparing this count with the recorded statuses shows that a redraw follows kNormal, but not
    // kNoChange or kCancel.
    bool update() override
    {
        ++updates;
        return CBlockJig::update();
    }
    std::vector<DragStatus> statuses;
    int updates = 0;
};

class DnxJigs : public dnxtest::DnxTest {
protected:
    // A failed ASSERT in here keeps the test body from running, so the tests can rely on a valid
    // block id.
    void SetUp() override
    {
        DnxTest::SetUp();
        const double origin[3] = {0, 0, 0};
        ASSERT_EQ(DNXUtil::createBlockRecord(L"MARK", origin, db()), 0);
        // The circle is drawn into the MARK record and not into model space, so the tests start
        // with no entities of their own.
        ASSERT_EQ(
            DNXUtil::createCircle(0, 0, 0, 1, L"0", srcPlain, nullptr, nullptr, L"MARK", db()), 0);
        ASSERT_EQ(DNXUtil::getBlockObjId(L"MARK", block, db()), 0);
    }
    ZcDbObjectId block;
};

TEST_F(DnxJigs, ABlockFollowsTheCursorUntilThePick)
{
    struct Case {
        const char* name;
        std::vector<std::wstring> input;
        bool placed;
        ZcGePoint3d at;
        std::vector<ZcEdJig::DragStatus> statuses;
        int updates;
    };
    using S = ZcEdJig::DragStatus;
    // In a script, ~move is a cursor sample, a bare point is the pick and ~esc cancels. In the
    // second case the pick itself answers kNoChange and the block must still be placed, so that
    // status may not be treated as a cancel.
    const Case cases[] = {
        {"samples, then the pick",
         {L"~move 1,1", L"~move 2,2", L"5,6"},
         true,
         {5, 6, 0},
         {S::kNormal, S::kNormal, S::kNormal},
         3},
        {"an unchanged sample gives the no-change status and no redraw",
         {L"~move 4,4", L"~move 4,4", L"4,4"},
         true,
         {4, 4, 0},
         {S::kNormal, S::kNoChange, S::kNoChange},
         1},
        {"ESC adds nothing", {L"~move 1,1", L"~esc"}, false, {}, {S::kNormal, S::kCancel}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one drawing, so blocks placed by earlier cases are still there and only
        // the difference counts.
        const std::size_t before = entities().size();
        CountingBlockJig jig(block);
        // The whole script is queued first, because doIt runs the drag to its end before it
        // returns.
        ui.addAnswers(c.input);
        const ZcDbObjectId id = jig.doIt();
        EXPECT_EQ(jig.statuses, c.statuses);
        EXPECT_EQ(jig.updates, c.updates);
        EXPECT_EQ(!id.isNull(), c.placed);
        EXPECT_EQ(entities().size(), before + (c.placed ? 1 : 0));
        if (c.placed) {
            ZcDbBlockReference* ref = nullptr;
            ASSERT_EQ(zcdbOpenObject(ref, id, ZcDb::kForRead), Zcad::eOk);
            EXPECT_TRUE(ref->position().isEqualTo(c.at));
            EXPECT_EQ(ref->blockTableRecord(), block);
            // An object left open for read would block a later open for write.
            ref->close();
        }
    }
    // The prompt is Korean for insertion point, and the cursor sample is echoed behind it.
    EXPECT_TRUE(said(L"삽입점 : ~move 2,2"));
}

TEST_F(DnxJigs, ThePointOnlyDragAddsNothing)
{
    CBlockJig* jig = CreateCBlockJig(block);
    ASSERT_NE(jig, nullptr);
    // The nines make sure that the results below were written by doIt2 and not left from the
    // start.
    double x = 9, y = 9, z = 9;
    ui.addAnswers({L"~move 3,3", L"7,8"});
    EXPECT_TRUE(jig->doIt2(x, y, z));
    EXPECT_EQ(x, 7.0);
    EXPECT_EQ(y, 8.0);
    ui.addAnswers({L"~move 3,3", L"~esc"});
    EXPECT_FALSE(jig->doIt2(x, y, z));
    // x and y still held 7 and 8 from the pick before, so a cancelled drag has to reset the
    // coordinates as well as answer false.
    EXPECT_EQ(x + y + z, 0.0);
    EXPECT_TRUE(entities().empty());
    DeleteCBlockJig(jig);
    // Deleting a null jig must be harmless, and a jig made without a block must be deletable
    // without ever being run.
    DeleteCBlockJig(nullptr);
    CBlockJig* blank = CreateCBlockJig();
    ASSERT_NE(blank, nullptr);
    DeleteCBlockJig(blank);
}

TEST_F(DnxJigs, AJigWithNothingToPlaceAddsNothing)
{
    const double origin[3] = {0, 0, 0};
    ASSERT_EQ(DNXUtil::createBlockRecord(L"GONE", origin, db()), 0);
    ZcDbObjectId gone;
    // The id is fetched before the block is deleted, so it is not null but points to an erased
    // record.
    ASSERT_EQ(DNXUtil::getBlockObjId(L"GONE", gone, db()), 0);
    ASSERT_EQ(DNXUtil::delBlock(L"GONE", db()), 0);
    // Its model space is a real record with a valid id, but it belongs to a database other than
    // the one drawn in.
    ZcDbDatabase other;
    struct Case {
        const char* name;
        CBlockJig* jig;
    };
    const Case cases[] = {
        {"made without a block", CreateCBlockJig()},
        {"of a block erased since", CreateCBlockJig(gone)},
        {"of another drawing's block", CreateCBlockJig(other.modelSpaceId())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.jig, nullptr);
        // A pick is waiting, so a jig that did start its drag would have a point to place
        // something at.
        ui.addAnswers({L"5,6"});
        EXPECT_TRUE(c.jig->doIt().isNull());
        DeleteCBlockJig(c.jig);
    }
    // The missing prompt shows that the jigs give up before the drag begins, not after the pick.
    EXPECT_FALSE(said(L"삽입점"));
    // The leader jig is held to the same rule: a base point that is not a number ends it before it
    // asks for the second point.
    xyzTxtJig* leader = CreatexyzTxtJig(ZcGePoint3d(std::nan(""), 20, 0), 1.5, 2.0);
    ASSERT_NE(leader, nullptr);
    leader->doIt();
    DeletexyzTxtJig(leader);
    EXPECT_FALSE(said(L"Second point"));
    EXPECT_TRUE(entities().empty());
}

TEST_F(DnxJigs, ALeaderLandsAwayFromItsBasePoint)
{
    struct Case {
        const char* name;
        std::vector<std::wstring> input;
        std::vector<TPolyVertex> leader; // empty: nothing added
    };
    // The landing runs 2 units sideways from the pick, away from the base at x = 10: a pick at x =
    // -5 ends at -7, and one at 15 ends at 17. The third case depends on following the second,
    // since it picks the same point with no move before it.
    const Case cases[] = {
        {"to the left the landing points left",
         {L"~move 2,2", L"-5,3"},
         {{10, 20}, {-5, 3}, {-7, 3}}},
        {"to the right it points right", {L"~move -2,2", L"15,23"}, {{10, 20}, {15, 23}, {17, 23}}},
        {"the next leader picked where the last one ended is still placed",
         {L"15,23"},
         {{10, 20}, {15, 23}, {17, 23}}},
        {"ESC adds nothing", {L"~move 2,2", L"~esc"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = entities().size();
        xyzTxtJig* jig = CreatexyzTxtJig(ZcGePoint3d(10, 20, 0), 1.5, 2.0);
        ASSERT_NE(jig, nullptr);
        ui.addAnswers(c.input);
        jig->doIt();
        DeletexyzTxtJig(jig);
        ASSERT_EQ(entities().size(), before + (c.leader.empty() ? 0 : 1));
        // After ESC there is no new entity, and last() would give the leader of an earlier case.
        if (c.leader.empty())
            continue;
        const std::vector<TPolyVertex> got = vertices(last());
        ASSERT_EQ(got.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_TRUE(got[i] == c.leader[i]) << i << ": " << got[i].x << "," << got[i].y;
    }
    EXPECT_TRUE(said(L"Second point: "));
    DeletexyzTxtJig(nullptr);
}

TEST_F(DnxJigs, ABlockLiesInTheUserSystemAndGoesWhereThePickIs)
{
    // The user system is only shifted by 100 along x, so the pick 5,6 must land at 105,6 in world
    // coordinates, while the normal stays the world z axis.
    ASSERT_EQ(db()->setUcs(ZcGePoint3d(100, 0, 0), ZcGeVector3d::kXAxis, ZcGeVector3d::kYAxis),
              Zcad::eOk);
    CBlockJig jig(block);
    ui.addAnswers({L"~move 1,1", L"5,6"});
    const ZcDbObjectId id = jig.doIt();
    ZcDbBlockReference* ref = nullptr;
    ASSERT_EQ(zcdbOpenObject(ref, id, ZcDb::kForRead), Zcad::eOk);
    EXPECT_TRUE(ref->position().isEqualTo(ZcGePoint3d(105, 6, 0)));
    EXPECT_TRUE(ref->normal().isEqualTo(ZcGeVector3d::kZAxis));
    ref->close();
}

} // namespace
