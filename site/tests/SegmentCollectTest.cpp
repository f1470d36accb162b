// SegmentCollectTest.cpp - rebuilding the segment list from the drawing
// after points were moved or deleted, turning plain lines into segments,
// and lines of a selection into segments with new points at bare ends.
#include <gtest/gtest.h>

#include "SegmentTestSupport.h"

using namespace segtest;
using sitetest::SiteTest;

namespace {

// Three points forming a right angle, all with code W and at different elevations, so a line end
// snapped in 3D can be told from one matched only in plan.
class CollectTest : public SiteTest {
protected:
    void SetUp() override
    {
        SiteTest::SetUp();
        a = addPoint(0, 0, 1, L"1", L"W");
        b = addPoint(10, 0, 2, L"2", L"W");
        c = addPoint(10, 10, 3, L"3", L"W");
    }
    // Returns the line handle of the last record in the list, so it relies on addSegment appending
    // the new segment there.
    std::wstring segment(const std::wstring& p, const std::wstring& q)
    {
        EXPECT_EQ(site->addSegment(CString(p), CString(q), L"L_W", false, false), 0);
        return site->segments.back().lineHandle;
    }
    std::wstring a, b, c;
};

TEST_F(CollectTest, ExtractListsTheSegmentLinesWithTheirBreakFlags)
{
    const std::wstring ab = segment(a, b);
    const std::wstring bc = segment(b, c);
    ConnectData rec = site->segments[1];
    ASSERT_EQ(site->addBrkSeg(rec), 0);
    // Both ends lie on the survey points a and c, so only the missing tag keeps this line out of
    // the list.
    addLine(0, 0, 0, 10, 10, 0); // plain: not listed by extract
    // With both lists emptied, the segments and the break flag can come back only from what the
    // drawing's lines carry.
    site->segments.clear();
    site->breakList.clear();
    EXPECT_EQ(site->extractSegments(nullptr), 2);
    EXPECT_TRUE(joined(site->segments, a, b));
    EXPECT_TRUE(joined(site->segments, b, c));
    ASSERT_EQ(site->breakList.size(), 1u);
    EXPECT_EQ(std::wstring(site->breakList[0].lineHandle), bc);
    EXPECT_FALSE(said(L"측점이없습니다"));
}

TEST_F(CollectTest, ALineWhosePointWasDeletedIsUntaggedAndLeftInTheDrawing)
{
    const std::wstring ab = segment(a, b);
    segment(b, c);
    site->segments.clear(); // so that the point may be deleted
    ASSERT_EQ(site->deleteASurvPts(a.c_str()), 0);
    // Only b-c is left. The message names the end at 0, 0, where point a used to be.
    EXPECT_EQ(site->extractSegments(nullptr), 1);
    EXPECT_TRUE(said(L"\n(0.000,0.000) 에 측점이없습니다, 현황선에서 제외."));
    EXPECT_TRUE(tagOf(ab).empty());
    EXPECT_TRUE(lineEnds(ab).live);
    EXPECT_FALSE(joined(site->segments, a, b));
}

TEST_F(CollectTest, StoredDirectionKeptAndMovedEndsRelinked)
{
    // Stored against its drawing direction: listed as stored.
    const std::wstring ab = segment(a, b);
    {
        // Reversing swaps the line's start and end but leaves the stored PT1 and PT2, so a-b is
        // still expected and not b-a. The block ends the opened object's life before the
        // extraction runs.
        COpenObject open(idOf(ab), ZcDb::kForWrite);
        static_cast<ZcDbLine*>(open.pEnt)->reverseCurve();
    }
    // A line whose end now lies on a third point: relinked.
    const std::wstring bc = segment(b, c);
    const std::wstring d = addPoint(20, 10, 4, L"4", L"W");
    // Point c keeps its handle but leaves the line's end, so the stored PT2 no longer fits the
    // geometry. The line's end is then put on d, and both the list and the tag must name d.
    movePoint(c, 30, 30, 3);
    {
        COpenObject open(idOf(bc), ZcDb::kForWrite);
        static_cast<ZcDbLine*>(open.pEnt)->setEndPoint(ZcGePoint3d(20, 10, 4));
    }
    site->segments.clear();
    EXPECT_EQ(site->extractSegments(nullptr), 2);
    EXPECT_EQ(pairsOf(site->segments), (std::vector<std::wstring>{b + L"-" + d, a + L"-" + b}));
    EXPECT_EQ(tagOf(bc),
              (std::vector<std::wstring>{L"SOURCE=100", L"PT1=" + b, L"PT2=" + d, L"BRK=0"}));
}

TEST_F(CollectTest, ARelinkedBreakLineKeepsItsRoleOnBothSides)
{
    const std::wstring bc = segment(b, c);
    ConnectData rec = site->segments[0];
    ASSERT_EQ(site->addBrkSeg(rec), 0);
    // Lies exactly on c, so the line's end still has a point once c is gone.
    const std::wstring d = addPoint(10, 10, 3, L"4", L"W");
    site->unlistPt(c.c_str());
    // The refusal comes from the segment still in the list, so c is erased directly as an entity
    // instead.
    ASSERT_EQ(site->deleteASurvPts(c.c_str()), RTERROR) << "still a segment end";
    ASSERT_EQ(SiteUtil::deleteEntity(idOf(c)), 0);
    // The break list is not emptied here: its size of 1 below shows that relinking leaves no
    // second entry for the same line.
    site->segments.clear();
    EXPECT_EQ(site->extractSegments(nullptr), 1);
    ASSERT_EQ(site->breakList.size(), 1u);
    EXPECT_EQ(std::wstring(site->segments[0].pt2Handle), d);
    EXPECT_TRUE(site->segments[0].brk);
    EXPECT_EQ(lineBrk(bc), 1);
}

TEST_F(CollectTest, RelinkingChoosesTheTwinThatTheModelKeeps)
{
    const std::wstring bc = segment(b, c);
    // Point c is replaced by two coincident twins; the duplicate check
    // leaves one of them out of the model.
    const std::wstring twin1 = addPoint(10, 10, 3, L"5", L"W", attrNoTin);
    // Made second and without attrNoTin, so choosing simply the first point found at the place
    // would give the wrong twin.
    const std::wstring twin2 = addPoint(10, 10, 3, L"6", L"W");
    site->unlistPt(c.c_str());
    ASSERT_EQ(SiteUtil::deleteEntity(idOf(c)), 0);
    site->segments.clear();
    EXPECT_EQ(site->extractSegments(nullptr), 1);
    EXPECT_EQ(std::wstring(site->segments[0].pt2Handle), twin2);
    EXPECT_NE(std::wstring(site->segments[0].pt2Handle), twin1);
}

TEST_F(CollectTest, ImportMakesSegmentsOfPlainLinesOnSurveyPoints)
{
    // The ends are 0.0004 and 0.0003 off in plan and 1 and 2 off in elevation. They still match a
    // and b, so points are sought by plan position, and the line then takes their elevations.
    const std::wstring plain = addLine(0.0004, 0, 0, 10, 0.0003, 0);
    const std::wstring tin = addLine(0, 0, 0, 10, 10, 0, srcDtmTin);
    const std::wstring grid = addLine(10, 0, 0, 10, 10, 0, srcGrid);
    const std::wstring loose = addLine(0, 0, 0, 50, 50, 0, srcPlain);
    const std::wstring left = addPoint(20, 0, 9, L"7", L"W", attrNoTin);
    const std::wstring toLeft = addLine(10, 0, 0, 20, 0, 0);
    // Five lines are in the drawing but only the first counts: two carry sources that are passed
    // over, one has a bare end, and one ends at a point left out of the model.
    EXPECT_EQ(site->importSegments(), 1);
    EXPECT_TRUE(joined(site->segments, a, b));
    EXPECT_EQ(lineEnds(plain).start, ZcGePoint3d(0, 0, 1)) << "snapped onto the point in 3D";
    EXPECT_EQ(lineEnds(plain).end, ZcGePoint3d(10, 0, 2));
    EXPECT_EQ(lineBrk(plain), 0);
    EXPECT_EQ(tagOf(tin), (std::vector<std::wstring>{L"SOURCE=201"})) << "TIN lines untouched";
    EXPECT_EQ(tagOf(grid), (std::vector<std::wstring>{L"SOURCE=2"}));
    EXPECT_TRUE(said(L"\n(50.000,50.000) 에 측점이없습니다, 현황선에서 제외."));
    EXPECT_TRUE(tagOf(loose).empty());
    EXPECT_TRUE(tagOf(toLeft).empty()) << "a line to a point left out of the model stays plain";
    // That point exists, so no missing-point message is given, and the end keeps its elevation of
    // 0 instead of rising to 9.
    EXPECT_FALSE(said(L"(20.000,0.000)"));
    EXPECT_EQ(lineEnds(toLeft).end, ZcGePoint3d(20, 0, 0));
}

TEST_F(CollectTest, LinesOfASelectionGetPointsAtTheirBareEnds)
{
    const std::wstring line = addLine(0, 0, 1, 40, 40, 5);
    addPoint(1, 1, 1, L"5"); // the number the count would give next
    const std::wstring bare = addLine(60, 60, 6, 70, 70, 7);
    ads_name ss;
    // The window has to enclose both lines completely; the filter keeps the survey points out of
    // the selection.
    const double lo[3] = {-1, -1, 0}, hi[3] = {100, 100, 0};
    resbuf* filter = zcutBuildList(RTDXF0, L"LINE", 0);
    ASSERT_EQ(zcedSSGet(L"W", lo, hi, filter, ss), RTNORM);
    zcutRelRb(filter);
    // Four points by now, so the next number by count would be 5, which is taken; numbering goes
    // on from 6.
    const int before = site->GetNOfPts();
    EXPECT_EQ(site->lineToSegment(ss), 2);
    zcedSSFree(ss);
    // The first line starts on point a and needs one new point, the second needs two. An
    // assertion, because the loop below reads that many handles from the end of the list.
    ASSERT_EQ(site->GetNOfPts(), before + 3);
    std::vector<std::wstring> numbers;
    for (int i = before; i < before + 3; ++i) {
        const SurvPoint p = read(site->pointHandles[std::size_t(i)].str());
        numbers.push_back(p.pointNo);
        EXPECT_EQ(std::wstring(p.code), L"NOCODE");
    }
    // Numbered after the count; a number already taken is passed over.
    EXPECT_EQ(numbers, (std::vector<std::wstring>{L"6", L"7", L"8"}));
    EXPECT_EQ(site->segments.size(), 2u);
    // 0 means the line was tagged as a segment without a break; an untagged line would give -1.
    EXPECT_EQ(lineBrk(line), 0);
    EXPECT_EQ(lineEnds(bare).start, ZcGePoint3d(60, 60, 6)) << "ends are not moved";
}

} // namespace
