// SegmentsTest.cpp - segment lines between survey points: making them once,
// finding them in plan and in the lists, plan and space, following moved
// points, crossings with a section line, and the break flag agreeing
// between the line, the segment list and the break list, also when the
// drawing refuses a write and after the lists went through the store.
#include <gtest/gtest.h>

#include <filesystem>

#include "SegmentTestSupport.h"

using namespace segtest;
using sitetest::SiteTest;

namespace {

// The break flag in its three places: line, segment record, break list.
struct Flag {
    // Holds what lineBrk returns; the tests expect 1 for a break line and 0 for an ordinary one.
    int line;
    bool record;
    bool listed;
    bool operator==(const Flag&) const = default;
};

// Googletest finds this by argument-dependent lookup, so it has to stay in the namespace of Flag.
// Without it a failed comparison would print the bytes of the struct instead of the three values.
void PrintTo(const Flag& f, std::ostream* os)
{
    *os << "{line " << f.line << ", record " << f.record << ", listed " << f.listed << "}";
}

class SegmentTest : public SiteTest {
protected:
    // The base class comes first because the points need its drawing and database. The points form
    // a right angle, a to b along x and b to c along y, and their elevations 12.5, 13 and 14 all
    // differ, so a line end in plan or at the wrong point shows up in its z.
    void SetUp() override
    {
        SiteTest::SetUp();
        a = addPoint(0, 0, 12.5, L"1", L"W");
        b = addPoint(10, 0, 13.0, L"2", L"W");
        c = addPoint(10, 10, 14.0, L"3", L"W");
    }
    // Joins two points by handle and hands back addSegment's own result, 0 when the line was made.
    // The last argument stays false, so the code table never turns the joint into a symbol series;
    // the series test calls addSegment directly for that.
    int join(const std::wstring& p, const std::wstring& q, bool checkDup = false,
             const wchar_t* layer = L"L_W")
    {
        return site->addSegment(CString(p), CString(q), layer, checkDup, false);
    }
    SurvPoint pt(const std::wstring& h) { return read(h); }
    // Looks up both lists by line handle and not by point pair, so two segments between the same
    // points keep separate flags. A line found in neither list gives false for both. Only the
    // handle of rec is used; its own brk value plays no part, so a stale copy can be passed.
    Flag flagOf(const ConnectData& rec)
    {
        Flag f{lineBrk(rec.lineHandle), false, false};
        for (const ConnectData& s : site->segments)
            if (std::wstring(s.lineHandle) == rec.lineHandle)
                f.record = s.brk;
        for (const ConnectData& s : site->breakList)
            if (std::wstring(s.lineHandle) == rec.lineHandle)
                f.listed = true;
        return f;
    }
    std::wstring a, b, c;
};

TEST_F(SegmentTest, ASegmentIsATaggedLineBetweenTwoPoints)
{
    ASSERT_EQ(join(a, b), 0);
    ASSERT_EQ(site->segments.size(), 1u);
    const ConnectData& rec = site->segments[0];
    EXPECT_EQ(std::wstring(rec.pt1Handle), a);
    EXPECT_EQ(std::wstring(rec.pt2Handle), b);
    EXPECT_FALSE(rec.brk);
    // Comparing the whole vector fixes the order and the number of the items too, so an extra item
    // in the tag fails here as well.
    EXPECT_EQ(tagOf(rec.lineHandle),
              (std::vector<std::wstring>{L"SOURCE=100", L"PT1=" + a, L"PT2=" + b, L"BRK=0"}));
    const LineEnds ends = lineEnds(rec.lineHandle);
    EXPECT_EQ(ends.start, ZcGePoint3d(0, 0, 12.5));
    EXPECT_EQ(ends.end, ZcGePoint3d(10, 0, 13.0));
    EXPECT_EQ(ends.layer, L"L_W");

    ConnectData got;
    ads_name ent;
    ASSERT_EQ(zcdbHandEnt(rec.lineHandle, ent), RTNORM);
    // getSegmentData starts from the drawn line alone, so this shows that its tag is enough to
    // rebuild the record held in the list.
    EXPECT_EQ(site->getSegmentData(ent, got), 0);
    EXPECT_EQ(pairsOf({got}), pairsOf({rec}));
    EXPECT_EQ(std::wstring(got.lineHandle), std::wstring(rec.lineHandle));
}

TEST_F(SegmentTest, UnreadablePointsAndIndicesAreRefused)
{
    // No point has the handle FFFF. The index form below is tried just outside both ends: three
    // points are listed, so 3 is one past the last and -1 one before the first, while 2 is still
    // valid.
    EXPECT_EQ(join(a, L"FFFF"), RTERROR);
    EXPECT_EQ(site->addSegment(0, 3, L"L_W", false, false), RTERROR);
    EXPECT_EQ(site->addSegment(-1, 0, L"L_W", false, false), RTERROR);
    EXPECT_EQ(site->addSegment(0, 2, L"L_W", false, false), 0);
    // One record for four calls: the three refused ones left nothing behind in the list.
    EXPECT_EQ(site->segments.size(), 1u);
}

TEST_F(SegmentTest, DuplicateCheckFindsThePairEitherWayWhileItsLineLives)
{
    // With the check on, 0 means a new line and 10 that the pair is already joined, in whichever
    // order the points are given.
    ASSERT_EQ(join(a, b, true), 0);
    EXPECT_EQ(join(a, b, true), 10);
    EXPECT_EQ(join(b, a, true), 10);
    EXPECT_EQ(join(a, b, false), 0) << "without the check a second line is made";
    // The user erases both lines: the records stay, the pair is free again.
    for (const ConnectData& rec : site->segments)
        erase(rec.lineHandle);
    EXPECT_EQ(join(b, a, true), 0);
    // The two erased lines no longer count, which leaves the one just made.
    EXPECT_EQ(countOf(L"LINE"), 1);
}

TEST_F(SegmentTest, SelectionFormFindsPlanSegmentsOfElevatedPoints)
{
    // Has to be set before the joins, because addSegment draws at elevation 0 or at the point's
    // elevation according to this switch.
    site->seg3D = false;
    ASSERT_EQ(join(a, b), 0);
    ASSERT_EQ(join(b, c), 0);
    SurvPoint pa = pt(a), pb = pt(b), pc = pt(c);
    EXPECT_EQ(site->hasSegment(pb, nullptr), 2) << "lines at elevation 0, points at 13";
    // The two-point form counts only lines between both points: b ends two lines, but just one of
    // them starts at a.
    EXPECT_EQ(site->hasSegment(pa, pb, nullptr), 1);
    EXPECT_EQ(site->hasSegment(pc, pb, nullptr), 1) << "either way";
    EXPECT_EQ(site->hasSegment(pa, pc, nullptr), 0);
    ads_name ss;
    // Given a selection set, the call fills it as well as counting. The set then belongs to the
    // caller, who has to free it.
    ASSERT_EQ(site->hasSegment(pb, &ss), 2);
    long n = 0;
    EXPECT_EQ(zcedSSLength(ss, &n), RTNORM);
    EXPECT_EQ(n, 2);
    zcedSSFree(ss);
    EXPECT_TRUE(site->hasSegment(pa));
    EXPECT_TRUE(site->hasSegment(pa, pb));
    EXPECT_FALSE(site->hasSegment(pa, pc));
}

TEST_F(SegmentTest, PlanAndSpace)
{
    site->seg3D = false;
    ASSERT_EQ(join(a, b), 0);
    const std::wstring line = site->segments[0].lineHandle;
    EXPECT_EQ(lineEnds(line).start.z, 0.0);
    EXPECT_EQ(lineEnds(line).end.z, 0.0);
    // A control line at elevation 7 with another source tag; neither switch below may touch it.
    const std::wstring grid = addLine(0, 0, 7, 10, 0, 7, srcGrid);
    // The line was drawn at elevation 0, so the 12.5 and 13.0 expected next can only come from
    // reading the two points again.
    site->Seg3D();
    EXPECT_EQ(lineEnds(line).start, ZcGePoint3d(0, 0, 12.5));
    EXPECT_EQ(lineEnds(line).end, ZcGePoint3d(10, 0, 13.0));
    site->Seg2D();
    EXPECT_EQ(lineEnds(line).start, ZcGePoint3d(0, 0, 0));
    EXPECT_EQ(lineEnds(line).end, ZcGePoint3d(10, 0, 0));
    EXPECT_EQ(lineEnds(grid).start.z, 7.0) << "other tagged lines stay";
}

TEST_F(SegmentTest, SegmentLinesFollowAMovedPoint)
{
    ASSERT_EQ(join(a, b), 0);
    // Drawn from c to b, so that b is the end point of both lines and the two checks below can
    // look at the same end.
    ASSERT_EQ(join(c, b), 0);
    movePoint(b, 20, 5, 9);
    // Takes the handle of the moved point, not of a segment, and has to update every line that
    // ends there.
    EXPECT_EQ(site->modifySegment(b.c_str()), 0);
    EXPECT_EQ(lineEnds(site->segments[0].lineHandle).end, ZcGePoint3d(20, 5, 9));
    EXPECT_EQ(lineEnds(site->segments[1].lineHandle).end, ZcGePoint3d(20, 5, 9));
    // In plan a moved point keeps its segments in plan.
    site->seg3D = false;
    movePoint(b, 21, 5, 9);
    site->modifySegment(b.c_str());
    EXPECT_EQ(lineEnds(site->segments[0].lineHandle).end, ZcGePoint3d(21, 5, 0));
}

TEST_F(SegmentTest, MissingLayerTakesTheFirstPointsCodeEntry)
{
    // Colour 3 of this entry is what the new layer has to take, since point a carries the code W.
    site->codeTable.push_back(codeEntry(L"W", 1, 0, 3, L"DASHED"));
    ASSERT_EQ(join(a, b, false, L"FENCE_LINE"), 0);
    ZcDbObjectId layerId;
    // Serves to get the id of the layer that join has already made. Colour 1 is passed on purpose
    // as a wrong value: reading 3 afterwards shows that an existing layer keeps its colour.
    ASSERT_EQ(SiteUtil::createLayer(L"FENCE_LINE", 1, layerId), 0);
    ZcDbLayerTableRecord* layer = nullptr;
    ASSERT_EQ(zcdbOpenObject(layer, layerId, ZcDb::kForRead), Zcad::eOk);
    EXPECT_EQ(layer->color().colorIndex(), 3);
    // The object must be closed before the pointer is used again for the second layer, or it would
    // stay open for reading.
    layer->close();

    // A point without a code matches no entry, so its layer gets colour 7.
    const std::wstring bare = addPoint(5, 5, 0, L"9");
    ASSERT_EQ(join(bare, a, false, L"PLAIN_LINE"), 0);
    ASSERT_EQ(SiteUtil::createLayer(L"PLAIN_LINE", 1, layerId), 0);
    ASSERT_EQ(zcdbOpenObject(layer, layerId, ZcDb::kForRead), Zcad::eOk);
    EXPECT_EQ(layer->color().colorIndex(), 7);
    layer->close();
}

TEST_F(SegmentTest, ABlockSeriesCodeIsJoinedAsASeries)
{
    // The last value is the spacing of the symbols. From 1 they follow at 6, and the next at 11
    // would lie beyond the 10 m leg.
    CCodeTemplate entry = codeEntry(L"W", 1, 0, 7, L"", 5.0);
    qv::text::copyText(entry.symbol, L"STRFLOW");
    site->codeTable.push_back(entry);
    // The empty last part makes the path end in a separator.
    const std::wstring symbols =
        (std::filesystem::path(SUITE_SOURCE_DIR) / "sample" / "symbols" / "").wstring();
    qv::text::copyText(site->symbolDir, symbols.c_str());
    // The last argument turns the code table on: the joint becomes a series of symbols in a group
    // named after the code, yet still counts as one segment in the list.
    EXPECT_EQ(site->addSegment(CString(a), CString(b), L"L_W", false, true), 0);
    ASSERT_EQ(site->segments.size(), 1u);
    EXPECT_TRUE(joined(site->segments, a, b));
    EXPECT_TRUE(site->hasGroup(L"BLK_SER_W"));
    EXPECT_EQ(countOf(L"INSERT"), 2) << "symbols at 1 and 6 along the 10 m leg";
    EXPECT_EQ(site->addSegment(CString(b), CString(c), L"L_W", false, false), 0)
        << "without the code the points are joined by a plain segment";
    EXPECT_EQ(countOf(L"INSERT"), 2);
}

TEST_F(SegmentTest, SegmentDataOfOtherLines)
{
    ads_name ent;
    // A line with PT1 but no PT2.
    const std::wstring half = addLine(0, 0, 0, 1, 1, 0);
    {
        // The inner block closes the line before getSegmentData reads it. setXData copies the
        // list, so it is released here.
        COpenObject open(idOf(half), ZcDb::kForWrite);
        resbuf* xd = zcutBuildList(1001, QV_APP_NAME, 1002, L"{", 1000, L"SOURCE=100", 1000,
                                   (L"PT1=" + a).c_str(), 1002, L"}", 0);
        open.pEnt->setXData(xd);
        zcutRelRb(xd);
    }
    ConnectData rec;
    ASSERT_EQ(zcdbHandEnt(half.c_str(), ent), RTNORM);
    // RTNONE stands for a line whose data names only one point; RTERROR below is for a line
    // without data or for an entity that is not a line.
    EXPECT_EQ(site->getSegmentData(ent, rec), RTNONE);
    // The older form: the handle in the 1005 item after the key.
    const std::wstring old = addLine(0, 0, 0, 1, 1, 0);
    {
        COpenObject open(idOf(old), ZcDb::kForWrite);
        resbuf* xd = zcutBuildList(1001, QV_APP_NAME, 1000, L"PT1", 1005, a.c_str(), 1000, L"PT2",
                                   1005, b.c_str(), 0);
        open.pEnt->setXData(xd);
        zcutRelRb(xd);
    }
    ASSERT_EQ(zcdbHandEnt(old.c_str(), ent), RTNORM);
    EXPECT_EQ(site->getSegmentData(ent, rec), 0);
    EXPECT_EQ(std::wstring(rec.pt2Handle), b);
    // No application data, or no line at all.
    ASSERT_EQ(zcdbHandEnt(addLine(0, 0, 0, 2, 2, 0).c_str(), ent), RTNORM);
    EXPECT_EQ(site->getSegmentData(ent, rec), RTERROR);
    ASSERT_EQ(zcdbHandEnt(a.c_str(), ent), RTNORM);
    EXPECT_EQ(site->getSegmentData(ent, rec), RTERROR);
}

TEST_F(SegmentTest, DeletingAllSegmentsLeavesTheListsToTheCaller)
{
    ASSERT_EQ(join(a, b), 0);
    ASSERT_EQ(join(b, c), 0);
    const std::wstring grid = addLine(0, 0, 0, 5, 5, 0, srcGrid);
    std::vector<CString> all = site->pointHandles;
    double offset = 0.0;
    std::vector<int> joinedIdx;
    // No new segment is counted, but the call still draws a polyline through the points, which the
    // deletion has to remove too.
    EXPECT_EQ(site->connectPointsWithCode(all, L"W", false, &offset, &joinedIdx), 0)
        << "the points are joined already";
    ASSERT_EQ(countOf(L"LWPOLYLINE"), 1);
    // Three entities go, the two lines and the polyline, but the result is 2.
    EXPECT_EQ(site->deleteAllSegment(), 2);
    EXPECT_EQ(countOf(L"LWPOLYLINE"), 0);
    EXPECT_EQ(countOf(L"LINE"), 1) << "the grid line stays";
    EXPECT_TRUE(lineEnds(grid).live);
    // The records still name erased lines; a caller that goes on working has to clear the list
    // itself.
    EXPECT_EQ(site->segments.size(), 2u);
}

TEST_F(SegmentTest, CrossingsOfASectionLineWithTheSegments)
{
    ASSERT_EQ(join(a, b), 0);            // (0,0,12.5) - (10,0,13)
    ASSERT_EQ(join(b, c), 0);            // (10,0,13) - (10,10,14)
    addLine(5, -5, 0, 5, 5, 0, srcGrid); // tagged, but no segment
    addLine(0, 5, 0, 20, 5, 0);          // plain
    std::vector<DP4> out(1);             // what the caller held stays
    // The section runs along y = x - 7. It also meets the grid line at (5, -2) and the plain line
    // at its own end (12, 5), so either would raise the count if it were not skipped.
    const double p[3] = {2, -5, 0}, q[3] = {12, 5, 0};
    // The result 3 is the entry held before plus two crossings. Each holds the distance along the
    // section, the elevation, then x and y. The first is at (7, 0): 5 right and 5 up from the
    // start gives 5 * root2, and 12.5 + 0.5 * 7 / 10 gives 12.85. The second is at (10, 3): 8 *
    // root2 and 13 + 1 * 3 / 10 = 13.3.
    ASSERT_EQ(site->calcLineSectWithSeg(p, q, out, true), 3);
    const double root2 = std::sqrt(2.0);
    EXPECT_NEAR(out[1].first, 5 * root2, 1e-9);
    EXPECT_NEAR(out[1].second, 12.85, 1e-9);
    EXPECT_NEAR(out[1].third, 7.0, 1e-9);
    EXPECT_NEAR(out[1].fourth, 0.0, 1e-9);
    EXPECT_NEAR(out[2].first, 8 * root2, 1e-9);
    EXPECT_NEAR(out[2].second, 13.3, 1e-9);
    EXPECT_NEAR(out[2].third, 10.0, 1e-9);
    EXPECT_NEAR(out[2].fourth, 3.0, 1e-9);
    const double r[3] = {50, 50, 0}, s[3] = {60, 60, 0};
    // Without a crossing the result is 0, although the vector still holds the earlier entries.
    EXPECT_EQ(site->calcLineSectWithSeg(r, s, out, true), 0);
}

// ---------------------------------------------------------------------------
// The break flag.

TEST_F(SegmentTest, AddingABreakLineWritesTheLineAndBothLists)
{
    ASSERT_EQ(join(a, b), 0);
    // A copy, as a caller would hold it; addBrkSeg has to set the flag in it as well as in the
    // list.
    ConnectData rec = site->segments[0];
    EXPECT_EQ(site->addBrkSeg(rec), 0);
    EXPECT_TRUE(rec.brk);
    EXPECT_EQ(flagOf(rec), (Flag{1, true, true}));
    // 26 means that the pair is already in the break list.
    EXPECT_EQ(site->addBrkSeg(rec), 26);
    std::swap(rec.pt1Handle, rec.pt2Handle);
    EXPECT_EQ(site->addBrkSeg(rec), 26) << "the same pair reversed";
    EXPECT_EQ(site->breakList.size(), 1u);
}

TEST_F(SegmentTest, APointLeftOutOfTheModelCarriesNoBreakLine)
{
    const std::wstring out = addPoint(20, 0, 1, L"4", L"W", attrNoTin);
    ASSERT_EQ(join(b, out), 0);
    ConnectData rec = site->segments[0];
    // The two calls differ here: addBrkSeg refuses the segment, while setBrkSeg succeeds but takes
    // the flag back in the caller's record.
    EXPECT_EQ(site->addBrkSeg(rec), RTERROR);
    EXPECT_TRUE(site->breakList.empty());
    rec.brk = true;
    EXPECT_EQ(site->setBrkSeg(rec), 0);
    EXPECT_FALSE(rec.brk);
    EXPECT_EQ(flagOf(rec), (Flag{0, false, false}));
}

TEST_F(SegmentTest, ARefusedWriteChangesNoList)
{
    ZcDbObjectId lockedLayer;
    ASSERT_EQ(SiteUtil::createLayer(L"LOCKED", 7, lockedLayer), 0);
    ASSERT_EQ(join(a, b, false, L"LOCKED"), 0);
    ASSERT_EQ(join(b, c), 0);
    // Locked only after the join, so that the line exists and just the later writes to it are
    // refused.
    lockLayer(L"LOCKED");
    ConnectData locked = site->segments[0];
    locked.brk = true;
    // The line is written before the lists: when that fails, the record and the break list have to
    // stay as they were.
    EXPECT_EQ(site->setBrkSeg(locked), RTERROR);
    EXPECT_EQ(flagOf(locked), (Flag{0, false, false}));
    EXPECT_EQ(site->addBrkSeg(locked), RTERROR);
    EXPECT_EQ(flagOf(locked), (Flag{0, false, false}));

    // Every segment: the locked one is no break line, the other one is.
    site->setAllSegBrk();
    EXPECT_EQ(flagOf(site->segments[0]), (Flag{0, false, false}));
    EXPECT_EQ(flagOf(site->segments[1]), (Flag{1, true, true}));
    EXPECT_EQ(site->breakList.size(), 1u);

    ConnectData gone = site->segments[1];
    // The handle of an erased line still leads to an entity that cannot be written, hence RTERROR.
    // A handle that was never given out finds nothing and yields 16.
    erase(gone.lineHandle);
    gone.brk = true;
    EXPECT_EQ(site->setBrkSeg(gone), RTERROR) << "an erased line cannot be written";
    ConnectData unknown = gone;
    qv::text::copyText(unknown.lineHandle, L"FFFFF");
    EXPECT_EQ(site->setBrkSeg(unknown), 16);
}

TEST_F(SegmentTest, AllSegmentsThenNoneAndTheStore)
{
    ASSERT_EQ(join(a, b), 0);
    ASSERT_EQ(join(b, c), 0);
    ASSERT_EQ(join(c, b), 0) << "the same pair once more";
    site->setAllSegBrk();
    // Three segments but two entries: the third joins the pair of the second in reverse, and the
    // break list takes a pair once. Its line and record therefore stay unflagged too.
    ASSERT_EQ(site->breakList.size(), 2u);
    EXPECT_EQ(flagOf(site->segments[0]), (Flag{1, true, true}));
    EXPECT_EQ(flagOf(site->segments[1]), (Flag{1, true, true}));
    EXPECT_EQ(flagOf(site->segments[2]), (Flag{0, false, false}));

    // What the store gives back agrees with the lines.
    ASSERT_EQ(site->appendTopoData(db()), 0);
    // Both lists are emptied so that what is checked next can only have come from the store.
    site->segments.clear();
    site->breakList.clear();
    ASSERT_EQ(site->readTopoData(db()), 0);
    ASSERT_EQ(site->segments.size(), 3u);
    for (const ConnectData& rec : site->segments)
        EXPECT_EQ(lineBrk(rec.lineHandle), rec.brk ? 1 : 0);
    EXPECT_EQ(site->breakList.size(), 2u);

    // A break line whose point is gone from the list is still cleared.
    site->unlistPt(a.c_str());
    site->clearBrkList();
    EXPECT_TRUE(site->breakList.empty());
    for (const ConnectData& rec : site->segments)
        EXPECT_EQ(flagOf(rec), (Flag{0, false, false}));
}

} // namespace
