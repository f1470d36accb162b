// ListsAgainstDrawingTest.cpp - the survey lists set against the drawing:
// whether a load may keep them (they are what a rebuild would make of the
// drawing, to the order and the break flags) and why a save or a
// triangulation may not use them.
#include <gtest/gtest.h>

#include <algorithm>

#include "HostRbChain.h"
#include "SegmentTestSupport.h"

using namespace segtest;
using sitetest::SiteTest;

namespace {

// A copy of the site's three lists in a form that compares with ==: points by handle, segments and
// break lines as the text that records() makes of them.
struct Lists {
    std::vector<CString> points;
    std::vector<std::wstring> segments, breaks;
};

std::vector<std::wstring> records(const std::vector<ConnectData>& list)
{
    std::vector<std::wstring> out;
    for (const ConnectData& c : list)
        out.push_back(std::wstring(c.lineHandle) + L":" + c.pt1Handle + L"-" + c.pt2Handle +
                      (c.brk ? L"+" : L""));
    return out;
}

// The vectors compare element by element, so the same entries in another order count as different
// lists.
bool operator==(const Lists& a, const Lists& b)
{
    return a.points == b.points && a.segments == b.segments && a.breaks == b.breaks;
}

class ListsAgainstDrawingTest : public SiteTest {
protected:
    // Four points, a segment a-b, a break line b-c; d stands alone. The
    // lists are then rebuilt as a drawing load rebuilds them.
    void SetUp() override
    {
        SiteTest::SetUp();
        a = addPoint(0, 0, 1, L"1", L"W");
        b = addPoint(10, 0, 2, L"2", L"W");
        c = addPoint(10, 10, 3, L"3", L"W");
        d = addPoint(30, 30, 4, L"4", L"W");
        EXPECT_EQ(site->addSegment(CString(a), CString(b), L"L_W", false, false), 0);
        // The new segment is the last in the list, so its line handle has to be taken before the
        // next segment is added.
        ab = site->segments.back().lineHandle;
        EXPECT_EQ(site->addSegment(CString(b), CString(c), L"L_W", false, false), 0);
        bc = site->segments.back().lineHandle;
        ConnectData rec = site->segments.back();
        EXPECT_EQ(site->addBrkSeg(rec), 0);
        // The flag is set on the listed record and handed to setBrkSeg before the rebuild below,
        // which makes the lists anew from the drawing.
        for (ConnectData& r : site->breakList) {
            r.brk = true;
            EXPECT_EQ(site->setBrkSeg(r), 0);
        }
        rebuild();
    }
    void rebuild()
    {
        // The order of these calls matters: extractSurvPoints leaves the points in the collector's
        // order, and orderAsStored then puts them in the order stored in the drawing, if a usable
        // one is there.
        site->extractSurvPoints();
        site::orderAsStored(*site, db());
        site->extractSegments(nullptr);
    }
    Lists lists() const
    {
        return {site->pointHandles, records(site->segments), records(site->breakList)};
    }
    // Makes handleToIndex agree with pointHandles again. Needed after a test reorders or replaces
    // pointHandles directly, since the map would still give the old positions.
    void remap()
    {
        site->handleToIndex.clear();
        for (std::size_t i = 0; i < site->pointHandles.size(); ++i)
            site->handleToIndex[site->pointHandles[i].str()] = static_cast<int>(i);
    }
    // Rewrites the tags on the line entity alone. The site's lists keep what they held, which is
    // how a test sets the drawing against them.
    void setLineTags(const std::wstring& line, const wchar_t* pt1, const wchar_t* pt2, bool brk)
    {
        COpenObject open(idOf(line), ZcDb::kForWrite);
        const host::RbChain xdata(qvSegmentXData(QV_APP_NAME, pt1, pt2, brk));
        ASSERT_EQ(open.pEnt->setXData(xdata.get()), Zcad::eOk);
    }
    std::wstring a, b, c, d, ab, bc;
};

enum class Change {
    kNone,
    kLineBrkNotListed,
    kLineNamesOtherPoints,
    kBreakListCleared,
    kSegmentsSwapped,
    kPointsReversed,
    kLineNotListed,
    kLineErased,
    kPointErased,
    kPointCopied,
    kUnlistedPointOnLockedLayer,
    kPointMovedOffItsLine,
    kPointLayerOff,
    kPointListedTwice,
};

// One change and the two answers expected after it: asRebuilt from listsAsRebuilt, fit from
// listsFitDrawing. They are separate questions: swapped segments are not as a rebuild would list
// them, yet they still fit the drawing.
struct Row {
    const char* name;
    Change change;
    bool asRebuilt;
    site::ListsFit fit;
};

using Fit = site::ListsFit;

const Row kRows[] = {
    {"Rebuilt", Change::kNone, true, Fit::kSame},
    // The other version of the job: its line carries no break flag.
    {"BreakFlagOfTheLineIsNotTheListed", Change::kLineBrkNotListed, false, Fit::kOtherLines},
    {"LineNamesOtherPoints", Change::kLineNamesOtherPoints, false, Fit::kOtherLines},
    {"BreakListLacksABreakLine", Change::kBreakListCleared, false, Fit::kOtherLines},
    {"SegmentsListedInAnotherOrder", Change::kSegmentsSwapped, false, Fit::kSame},
    {"PointsListedInAnotherOrder", Change::kPointsReversed, false, Fit::kSame},
    {"ALineNotListed", Change::kLineNotListed, false, Fit::kSame},
    {"LineErased", Change::kLineErased, false, Fit::kErasedLines},
    {"PointErased", Change::kPointErased, false, Fit::kErasedPoints},
    {"PointCopied", Change::kPointCopied, false, Fit::kUnlistedPoints},
    // No rebuild lists a point the user cannot change.
    {"UnlistedPointOnALockedLayer", Change::kUnlistedPointOnLockedLayer, true, Fit::kSame},
    // The collector would tie the line to the point now at its end.
    {"PointMovedOffItsLine", Change::kPointMovedOffItsLine, false, Fit::kSame},
    {"PointAtALineEndHidden", Change::kPointLayerOff, false, Fit::kSame},
    {"ListNamesAPointTwice", Change::kPointListedTwice, false, Fit::kBrokenList},
};

class ListsAgainstDrawingRows : public ListsAgainstDrawingTest,
                                public ::testing::WithParamInterface<Row> {
protected:
    // Makes one change to the lists, the drawing or both, starting from the rebuilt state. A
    // failed ASSERT in here leaves only this function; the calling test goes on.
    void apply(Change change)
    {
        switch (change) {
        case Change::kNone:
            break;
        case Change::kLineBrkNotListed:
            setLineTags(bc, b.c_str(), c.c_str(), false);
            break;
        case Change::kLineNamesOtherPoints:
            setLineTags(ab, a.c_str(), d.c_str(), false);
            break;
        case Change::kBreakListCleared:
            site->breakList.clear();
            break;
        case Change::kSegmentsSwapped:
            std::swap(site->segments[0], site->segments[1]);
            break;
        case Change::kPointsReversed:
            std::reverse(site->pointHandles.begin(), site->pointHandles.end());
            remap();
            break;
        case Change::kLineNotListed:
            ASSERT_EQ(site->addSegment(CString(c), CString(d), L"L_W", false, false), 0);
            // The line from c to d stays in the drawing; only its record is dropped.
            site->segments.pop_back();
            break;
        case Change::kLineErased:
            erase(ab);
            break;
        case Change::kPointErased:
            // No segment ends at d, so only a point is missing and no line is left with an erased
            // end.
            erase(d);
            break;
        case Change::kPointCopied:
            // The point is added and then taken off the list, so the drawing holds five points and
            // the list four.
            site->unlistPt(addPoint(50, 50, 5, L"5", L"W").c_str());
            break;
        case Change::kUnlistedPointOnLockedLayer:
            site->unlistPt(addPoint(50, 50, 5, L"5", L"LOCKED").c_str());
            lockLayer(L"LOCKED");
            break;
        case Change::kPointMovedOffItsLine:
            movePoint(a, 0, 5, 1);
            break;
        case Change::kPointLayerOff:
            // All four points are on layer W, so the ends of both lines are affected.
            ASSERT_EQ(SiteUtil::SetLayerState(L"W", 1, -1, -1), 0);
            break;
        case Change::kPointListedTwice:
            // The list now has five entries for four points, the first handle standing at both
            // ends.
            site->pointHandles.push_back(site->pointHandles[0]);
            break;
        }
    }
};

TEST_P(ListsAgainstDrawingRows, KeptOnlyAsARebuildWouldMakeThem)
{
    const Row& row = GetParam();
    apply(row.change);
    EXPECT_EQ(site::listsAsRebuilt(*site, db()), row.asRebuilt);
    // Both questions are asked before rebuild(), which replaces the changed lists and would hide
    // the difference.
    EXPECT_EQ(site::listsFitDrawing(*site, db()), row.fit);
    // Lists a load keeps are those a rebuild would make.
    const Lists before = lists();
    rebuild();
    // Checked in one direction only: a row that expects false does not require the rebuilt lists
    // to differ.
    if (row.asRebuilt) {
        EXPECT_TRUE(before == lists());
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, ListsAgainstDrawingRows, ::testing::ValuesIn(kRows),
                         rowName<Row>);

TEST_F(ListsAgainstDrawingTest, TheStoredOrderIsTheOrderOfARebuild)
{
    // The lists stored in reverse: a rebuild puts them in that order.
    std::reverse(site->pointHandles.begin(), site->pointHandles.end());
    remap();
    ASSERT_EQ(site->appendTopoData(db()), 0);
    EXPECT_TRUE(site::listsAsRebuilt(*site, db()));
    // Collecting again without orderAsStored loses the reversed order, which is enough to fail
    // listsAsRebuilt but not listsFitDrawing.
    site->extractSurvPoints();
    EXPECT_FALSE(site::listsAsRebuilt(*site, db())) << "the collector's order, not the stored";
    EXPECT_EQ(site::listsFitDrawing(*site, db()), site::ListsFit::kSame);
    site::orderAsStored(*site, db());
    EXPECT_TRUE(site::listsAsRebuilt(*site, db()));

    // A store that names a point twice is broken: a rebuild keeps the
    // collector's order.
    site->extractSurvPoints();
    // Kept so that the good list can be put back once the broken one is stored.
    const std::vector<CString> collected = site->pointHandles;
    site->pointHandles.insert(site->pointHandles.begin(), {L"FFFFF", L"FFFFF"});
    ASSERT_EQ(site->appendTopoData(db()), 0);
    // From here only the store is broken: it names FFFFF twice ahead of the four real points,
    // while the list in memory is as collected.
    site->pointHandles = collected;
    remap();
    EXPECT_TRUE(site::listsAsRebuilt(*site, db()));
    site::orderAsStored(*site, db());
    // Had the broken store been followed, the order would be the reverse of the collector's or
    // FFFFF would turn up in the list.
    EXPECT_EQ(site->pointHandles, collected);
}

} // namespace
