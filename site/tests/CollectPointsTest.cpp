// CollectPointsTest.cpp - rebuilding the point list from the drawing, making
// every POINT a survey point, and the duplicate check.
#include <gtest/gtest.h>

#include <set>

#include "SitePrivate.h"
#include "SiteTestSupport.h"

using sitetest::SiteTest;

namespace {

// Checks how the site's point list is rebuilt from the drawing and how coincident points are
// marked. The tests put points into a drawing, usually empty the list, run extractSurvPoints or
// importPoints, and compare numbers and attributes in list order through two small helpers.
// Extraction walks the drawing backwards, so expected values after it run from the last point
// added to the first. The tests that call deleteDupPts directly keep the order in which the points
// were added, and there the expected attributes read forwards.
std::vector<std::wstring> numbersOf(const std::vector<SurvPoint>& pts)
{
    std::vector<std::wstring> out;
    for (const SurvPoint& p : pts)
        out.push_back(p.pointNo);
    return out;
}

// Same order as numbersOf, so the two results can be read side by side, one position for one
// point.
std::vector<int> attribsOf(const std::vector<SurvPoint>& pts)
{
    std::vector<int> out;
    for (const SurvPoint& p : pts)
        out.push_back(p.attrib);
    return out;
}

} // namespace

TEST_F(SiteTest, ExtractListsTheSurveyPointsInReverseDrawingOrder)
{
    addPoint(0, 0, 0, L"1", L"A");
    addPlainPoint(5, 5, 5);
    addPoint(1, 0, 0, L"2", L"A");
    addPoint(2, 0, 0, L"3", L"LOCKED");
    // The layer is locked after point 3 is on it. Extraction then leaves out point 3 and the plain
    // point, and 2 of the 4 points are listed.
    lockLayer(L"LOCKED");
    site->clearPointList();
    EXPECT_EQ(site->extractSurvPoints(), 2);
    EXPECT_EQ(numbersOf(listed()), (std::vector<std::wstring>{L"2", L"1"}));
    EXPECT_EQ(site->getPtIndex(site->pointHandles[1]), 1);
}

TEST_F(SiteTest, ExtractOnADrawingWithoutPoints)
{
    // A handle left in the list beforehand shows that extraction empties the list even when it
    // finds nothing to put there.
    site->AddAPointToList(L"1A");
    EXPECT_EQ(site->extractSurvPoints(), 0);
    EXPECT_EQ(site->GetNOfPts(), 0);
    EXPECT_EQ(site->deleteDupPts(), 0);
}

TEST_F(SiteTest, EscStopsTheCollectionAndTheListedPointsAreIndexed)
{
    for (int i = 0; i < 5; ++i)
        addPoint(i, i, 0, std::to_wstring(i + 1).c_str(), L"C");
    addPoint(0, 0, 0, L"dup", L"C"); // coincides with point 1; listed first
    site->clearPointList();
    // The stop comes after three of the six points: dup, 5 and 4 are listed, and point 1, which
    // dup coincides with, is not reached.
    ui.addAnswer(L"~esc 3");
    EXPECT_EQ(site->extractSurvPoints(), 3);
    EXPECT_EQ(numbersOf(listed()), (std::vector<std::wstring>{L"dup", L"5", L"4"}));
}

// The collection marks coincident points as the duplicate check does on its
// own: segment ends stay, then coded points; a point already out of the
// model is not compared.
TEST_F(SiteTest, ExtractMarksTheCoincidentPointsItLists)
{
    addPoint(0, 0, 0, L"1", L"A");
    const std::wstring end = addPoint(0, 0, 0, L"2", L"A");
    addPoint(5, 5, 0, L"3", L"");
    addPoint(5, 5, 0, L"4", L"A");
    addPoint(9, 9, 0, L"5", L"", attrPurge);
    addPoint(9, 9, 0, L"6", L"");
    ConnectData seg;
    // Being the second end of a segment is enough to protect point 2; the first handle of the
    // segment is not set.
    std::wcscpy(seg.pt2Handle, end.c_str());
    site->segments.push_back(seg);
    site->clearPointList();
    EXPECT_EQ(site->extractSurvPoints(), 6);
    EXPECT_EQ(numbersOf(listed()), (std::vector<std::wstring>{L"6", L"5", L"4", L"3", L"2", L"1"}));
    // In list order 6, 5, 4, 3, 2, 1: 6 stays unmarked because 5 is purged, 4 wins over 3 by
    // having a code, and 2 wins over 1 as a segment end although both are coded.
    EXPECT_EQ(attribsOf(listed()), (std::vector<int>{0, attrPurge, 0, attrNoTin, 0, attrNoTin}));
    EXPECT_EQ(site->deleteDupPts(), 0) << "nothing left for the check on its own";
}

TEST_F(SiteTest, ImportMakesEveryPointASurveyPointWithAUniqueNumber)
{
    const std::wstring fifteen = L"ABCDEFGHIJKLM99"; // 15 characters
    addPlainPoint(0, 0, 0);
    addPoint(1, 0, 0, L"7", L"W", attrNoConnect);
    addPoint(2, 0, 0, L"7");
    addPoint(3, 0, 0, L"7");
    addPlainPoint(4, 0, 0);
    addPoint(5, 0, 0, fifteen.c_str());
    addPoint(6, 0, 0, fifteen.c_str());
    addPoint(7, 0, 0, L"ABCDEFGHIJKLM_1"); // what a suffix cut to 15 would give
    site->clearPointList();
    // The two plain points count too, so all eight points of the drawing are in the result.
    EXPECT_EQ(site->importPoints(), 8);
    const std::vector<SurvPoint> pts = listed();
    // Walked from the last point to the first.
    EXPECT_EQ(numbersOf(pts),
              (std::vector<std::wstring>{L"ABCDEFGHIJKLM_1", fifteen, L"ABCDEFGHIJKLM_2", L"4",
                                         L"7", L"7_1", L"7_2", L"8"}));
    // Index 6 is the point at x = 1, renumbered from 7 to 7_2; a new number leaves its code and
    // attribute alone. Index 7 is the plain point at x = 0, which gets an empty code.
    EXPECT_STREQ(pts[6].code, L"W");
    EXPECT_EQ(pts[6].attrib, attrNoConnect);
    EXPECT_STREQ(pts[7].code, L"");
}

TEST(PointNumbers, UniqueNumberFitsAndIsFree)
{
    // The third number is 15 characters long. To add a suffix it is cut to 13, and as
    // "1234567890123_1" is taken too, the result is "1234567890123_2", again 15 long. The
    // 19-character number ends at the same result.
    std::set<std::wstring> taken{L"A", L"A_1", L"123456789012345", L"1234567890123_1"};
    auto isTaken = [&](const std::wstring& n) { return taken.count(n) != 0; };
    EXPECT_EQ(site::uniqueNumber(L"B", isTaken), L"B");
    EXPECT_EQ(site::uniqueNumber(L"A", isTaken), L"A_2");
    EXPECT_EQ(site::uniqueNumber(L"123456789012345", isTaken), L"1234567890123_2");
    EXPECT_EQ(site::uniqueNumber(L"1234567890123456789", isTaken), L"1234567890123_2");
}

// ---------------------------------------------------------------------------
// Duplicate check.

TEST_F(SiteTest, OfThreePointsAtOnePlaceTheFirstListedStays)
{
    // The first three points differ in height and still count as duplicates, so the comparison is
    // made in plan.
    addPoint(10, 10, 1, L"1", L"A");
    addPoint(10, 10, 2, L"2", L"A");
    addPoint(10, 10, 3, L"3", L"A");
    addPoint(10.00000001, 10, 4, L"4", L"A"); // 1e-8 apart: not a duplicate
    EXPECT_EQ(site->deleteDupPts(), 2);
    EXPECT_EQ(attribsOf(listed()), (std::vector<int>{0, attrNoTin, attrNoTin, 0}));
    // The return value counts newly marked points, so a second run over the same list gives 0.
    EXPECT_EQ(site->deleteDupPts(), 0);
}

TEST_F(SiteTest, DuplicateChoiceKeepsSegmentEndsThenCodedPoints)
{
    addPoint(0, 0, 0, L"1", L"A");
    const std::wstring end = addPoint(0, 0, 0, L"2", L"A");
    addPoint(5, 5, 0, L"3", L"A");
    addPoint(5, 5, 0, L"4", L"");
    addPoint(9, 9, 0, L"5", L"", attrPurge); // never compared
    addPoint(9, 9, 0, L"6", L"");
    ConnectData seg;
    std::wcscpy(seg.pt2Handle, end.c_str());
    site->segments.push_back(seg);
    EXPECT_EQ(site->deleteDupPts(), 2);
    // In list order 1 to 6: 1 yields to the segment end 2, 4 without a code yields to 3, and 6
    // stays because its purged neighbour takes no part.
    EXPECT_EQ(attribsOf(listed()), (std::vector<int>{attrNoTin, 0, 0, attrNoTin, attrPurge, 0}));
}

TEST_F(SiteTest, CoincidentPointsApartInSortOrderAreFound)
{
    // Sorted by x, then y: A (0, 0), B (5e-9, 100), C (9e-9, 0). A and C
    // coincide but B lies between them in that order.
    addPoint(0, 0, 0, L"A", L"X");
    addPoint(5e-9, 100, 0, L"B", L"X");
    addPoint(9e-9, 0, 0, L"C", L"X");
    // The points are 9e-9 apart, just inside the tolerance. Comparing sorted neighbours alone
    // would pair A with B and B with C and find nothing.
    EXPECT_EQ(site->deleteDupPts(), 1);
    EXPECT_EQ(attribsOf(listed()), (std::vector<int>{0, 0, attrNoTin}));
}

TEST_F(SiteTest, APointThatCannotBeRewrittenEndsTheCheck)
{
    addPoint(0, 0, 0, L"1", L"A");
    addPoint(0, 0, 0, L"2", L"LOCKED");
    lockLayer(L"LOCKED");
    // Point 2 is the one to be marked, but its layer is locked. The mark is not counted, and the
    // user gets a message that the point could not be marked as a duplicate.
    EXPECT_EQ(site->deleteDupPts(), 0);
    EXPECT_TRUE(said(L"중복점으로 표시하지 못했습니다"));
}
