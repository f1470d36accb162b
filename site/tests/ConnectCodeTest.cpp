// ConnectCodeTest.cpp - joining survey points by code: a table of point
// lists (codes, marks, code-table entries) against the segments each member
// makes, then the code-connection polyline of connectPointsWithCode.
#include <gtest/gtest.h>

#include <map>

#include "SegmentTestSupport.h"

using namespace segtest;
using sitetest::SiteTest;

namespace {

// Joins lists of survey points by their codes and checks which segments come out, in which order
// and direction. A table of rows feeds one parameterized test, which adds the points, calls the
// member the row names and translates segment handles back into point numbers such as "1-2". A
// second fixture with four fixed points calls connectPointsWithCode repeatedly on one site,
// because its results depend on the segments already there. It also checks the break list, the
// drawn lines and the polylines against the site's segment list.
enum class Member { AllCode, ContCode, AllPoints, WithCode, WithCodeClosed };

struct Pt {
    const wchar_t* number;
    const wchar_t* code;
    // The default lets a row leave the attribute out for an ordinary point.
    int attrib = 0;
};

// One row of the table. The length of expected is also the return value and the number of LINE
// entities the test asks for.
struct ConnectCase {
    const char* name;
    Member member;
    std::vector<Pt> points;
    std::vector<CCodeTemplate> table;
    std::vector<const wchar_t*> expected; // "1-2": a segment from point 1 to point 2
};

// GoogleTest finds this overload by argument type and prints the row's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const ConnectCase& c, std::ostream* os)
{
    *os << c.name;
}

class ConnectTable : public SiteTest, public ::testing::WithParamInterface<ConnectCase> {};

TEST_P(ConnectTable, MakesTheSegmentsOfTheCodes)
{
    const ConnectCase& c = GetParam();
    // The table has to be in place before the connecting call, which looks up there whether a code
    // is lined and closed.
    site->codeTable = c.table;
    std::map<std::wstring, std::wstring> numberOf;
    double x = 0.0;
    for (const Pt& p : c.points) {
        // The points lie on the parabola y = x * x, at (1, 1), (2, 4), (3, 9) and so on, so no two
        // coincide and no three are in one line.
        x += 1.0;
        // Handles are assigned by the drawing, so the map from handle to point number is what lets
        // the rows be written in numbers.
        numberOf[addPoint(x, x * x, 0.0, p.number, p.code, p.attrib)] = p.number;
    }
    // The members get a copy of the handle list rather than the site's own vector.
    std::vector<CString> handles = site->pointHandles;
    int made = 0;
    switch (c.member) {
    case Member::AllCode:
        made = site->connectAllCode(handles);
        break;
    case Member::ContCode:
        made = site->connectContCode(handles);
        break;
    case Member::AllPoints:
        made = site->connectAllPoints(handles);
        break;
    case Member::WithCode:
        made = site->connectPointsWithCode(handles, L"W", false, nullptr, nullptr);
        break;
    case Member::WithCodeClosed:
        made = site->connectPointsWithCode(handles, L"W", true, nullptr, nullptr);
        break;
    }
    std::vector<std::wstring> got;
    // A handle that belongs to none of the points looks up as an empty string, so a stray segment
    // would read "-2" and fail the comparison.
    for (const ConnectData& s : site->segments)
        got.push_back(numberOf[s.pt1Handle] + L"-" + numberOf[s.pt2Handle]);
    // Order and direction are compared as well: a closing segment written "1-3" does not match
    // "3-1".
    EXPECT_EQ(got, std::vector<std::wstring>(c.expected.begin(), c.expected.end()));
    EXPECT_EQ(made, static_cast<int>(c.expected.size()));
    // The drawing must hold one LINE for each segment, so a segment without a line, or a line
    // without a segment, fails here.
    EXPECT_EQ(countOf(L"LINE"), static_cast<int>(c.expected.size()));
}

// The second argument says whether the code is lined and the third whether its run is closed, as
// the rows using these three entries show.
const CCodeTemplate kClosedW = codeEntry(L"W", 1, 1);
const CCodeTemplate kOpenW = codeEntry(L"W", 1, 0);
const CCodeTemplate kUnlinedW = codeEntry(L"W", 0, 0);

// In "all_joined_codes", point 3 carries W+F and belongs to both codes: W joins 1, 3, 4 as 1-3 and
// 3-4, then F joins 2, 3, 5 as 2-3 and 3-5, while X has one point and makes nothing. A code
// without a table entry is joined but not closed. Two points with a closed code give one segment,
// since closing would repeat it. The closing segment runs first to last ("1-3") for the code
// members, but last to first ("3-1") for connectPointsWithCode. In "cont_close_mark" the closing
// 1-4 is made before 3-4.
INSTANTIATE_TEST_SUITE_P(
    Connect, ConnectTable,
    ::testing::Values(
        ConnectCase{"all_closed",
                    Member::AllCode,
                    {{L"1", L"W"}, {L"2", L"W"}, {L"3", L"W"}, {L"4", L"F"}},
                    {kClosedW},
                    {L"1-2", L"2-3", L"1-3"}},
        ConnectCase{"all_open",
                    Member::AllCode,
                    {{L"1", L"W"}, {L"2", L"W"}, {L"3", L"W"}, {L"4", L"F"}},
                    {kOpenW},
                    {L"1-2", L"2-3"}},
        ConnectCase{"all_numbered_code_takes_the_root_entry",
                    Member::AllCode,
                    {{L"1", L"W12"}, {L"2", L"W12"}, {L"3", L"W12"}, {L"4", L"F"}},
                    {kClosedW},
                    {L"1-2", L"2-3", L"1-3"}},
        ConnectCase{"all_two_points_closed_once",
                    Member::AllCode,
                    {{L"1", L"W"}, {L"2", L"W"}, {L"3", L"F"}},
                    {kClosedW},
                    {L"1-2"}},
        ConnectCase{"all_unlined",
                    Member::AllCode,
                    {{L"1", L"W"}, {L"2", L"W"}, {L"3", L"F"}},
                    {kUnlinedW},
                    {}},
        ConnectCase{"all_without_entry_joined_not_closed",
                    Member::AllCode,
                    {{L"1", L"Q"}, {L"2", L"Q"}, {L"3", L"Q"}, {L"4", L"F"}},
                    {},
                    {L"1-2", L"2-3"}},
        ConnectCase{
            "all_joined_codes",
            Member::AllCode,
            {{L"1", L"W"}, {L"2", L"F"}, {L"3", L"W+F"}, {L"4", L"W"}, {L"5", L"F"}, {L"6", L"X"}},
            {},
            {L"1-3", L"3-4", L"2-3", L"3-5"}},
        ConnectCase{"all_skips_marked_points",
                    Member::AllCode,
                    {{L"1", L"W"},
                     {L"2", L"W", attrNoConnect},
                     {L"3", L"W", attrPurge},
                     {L"4", L"W"},
                     {L"5", L"F"}},
                    {},
                    {L"1-4"}},
        ConnectCase{"all_code_only_on_the_last_point",
                    Member::AllCode,
                    {{L"1", L"W"}, {L"2", L"W"}, {L"3", L"F"}, {L"4", L"G"}},
                    {},
                    {L"1-2"}},
        ConnectCase{"all_letter_case_is_one_code",
                    Member::AllCode,
                    {{L"1", L"W"}, {L"2", L"F"}, {L"3", L"w"}, {L"4", L"W"}, {L"5", L"F"}},
                    {},
                    {L"1-3", L"3-4", L"2-5"}},
        ConnectCase{"cont_runs_closed_at_the_change",
                    Member::ContCode,
                    {{L"1", L"W"},
                     {L"2", L"W"},
                     {L"3", L"W"},
                     {L"4", L"F"},
                     {L"5", L"F"},
                     {L"6", L"W"},
                     {L"7", L"W"}},
                    {kClosedW},
                    {L"1-2", L"2-3", L"1-3", L"4-5", L"6-7"}},
        ConnectCase{"cont_skipped_points_join_the_run_on",
                    Member::ContCode,
                    {{L"1", L"W"}, {L"2", L"W", attrNoConnect}, {L"3", L""}, {L"4", L"W"}},
                    {},
                    {L"1-4"}},
        ConnectCase{"cont_close_mark",
                    Member::ContCode,
                    {{L"1", L"W"}, {L"2", L"W"}, {L"3", L"W"}, {L"4", L"W", attrCloseRun}},
                    {kOpenW},
                    {L"1-2", L"2-3", L"1-4", L"3-4"}},
        ConnectCase{"cont_unlined_code",
                    Member::ContCode,
                    {{L"1", L"W"}, {L"2", L"W"}, {L"3", L"F"}, {L"4", L"F"}},
                    {kUnlinedW},
                    {L"3-4"}},
        ConnectCase{"all_points_whatever_the_code",
                    Member::AllPoints,
                    {{L"1", L"W"}, {L"2", L""}, {L"3", L"F"}},
                    {},
                    {L"1-2", L"2-3"}},
        ConnectCase{
            "with_code_open",
            Member::WithCode,
            {{L"1", L"W"}, {L"2", L"F+W"}, {L"3", L"w"}, {L"4", L"W", attrPurge}, {L"5", L"F"}},
            {},
            {L"1-2", L"2-3"}},
        ConnectCase{"with_code_closed",
                    Member::WithCodeClosed,
                    {{L"1", L"W"}, {L"2", L"W"}, {L"3", L"W"}},
                    {},
                    {L"1-2", L"2-3", L"3-1"}}),
    segtest::rowName<ConnectCase>);

// ---------------------------------------------------------------------------
// connectPointsWithCode over several runs, and its polyline.

class WithCodeTest : public SiteTest {
protected:
    // Four points, with code W at list positions 0, 2 and 3; the F point at position 1 must be
    // stepped over. The base SetUp runs first because adding points needs its site.
    void SetUp() override
    {
        SiteTest::SetUp();
        p1 = addPoint(0, 0, 0, L"1", L"W");
        addPoint(5, 5, 0, L"2", L"F");
        p3 = addPoint(10, 0, 0, L"3", L"W");
        p4 = addPoint(10, 10, 0, L"4", L"W");
        handles = site->pointHandles;
    }
    // Handles of the three W points, named after the numbers they carry.
    std::wstring p1, p3, p4;
    std::vector<CString> handles;
};

TEST_F(WithCodeTest, RunningTwiceMakesNothingNewAndOpeningRemovesTheClosing)
{
    // The first call makes 1-3 and 3-4. The second finds both present and makes none, and the
    // closed call adds just 4-1.
    EXPECT_EQ(site->connectPointsWithCode(handles, L"W", false, nullptr, nullptr), 2);
    EXPECT_EQ(site->connectPointsWithCode(handles, L"W", false, nullptr, nullptr), 0);
    EXPECT_EQ(site->connectPointsWithCode(handles, L"W", true, nullptr, nullptr), 1);
    ASSERT_TRUE(joined(site->segments, p4, p1));
    // The closing segment is a break line too: it leaves every place.
    site->setAllSegBrk();
    // All three segments, the closing one included, are now break lines.
    ASSERT_EQ(site->breakList.size(), 3u);
    std::wstring closing;
    for (const ConnectData& s : site->segments)
        if (std::wstring(s.pt1Handle) == p4 && std::wstring(s.pt2Handle) == p1)
            closing = s.lineHandle;
    // The return value counts segments made, not removed, so taking the closing segment away still
    // gives 0.
    EXPECT_EQ(site->connectPointsWithCode(handles, L"W", false, nullptr, nullptr), 0);
    EXPECT_FALSE(joined(site->segments, p4, p1));
    EXPECT_EQ(site->breakList.size(), 2u);
    EXPECT_FALSE(joined(site->breakList, p4, p1));
    // The line must be gone from the drawing too, not just from the two lists; the two open
    // segments keep theirs.
    EXPECT_FALSE(lineEnds(closing).live);
    EXPECT_EQ(countOf(L"LINE"), 2);
    // An empty code or a null pointer joins nothing and returns 0.
    EXPECT_EQ(site->connectPointsWithCode(handles, L"", false, nullptr, nullptr), 0);
    EXPECT_EQ(site->connectPointsWithCode(handles, nullptr, false, nullptr, nullptr), 0);
}

TEST_F(WithCodeTest, PolylineAndOffsetsOnTheCodesLineLayer)
{
    site->codeTable.push_back(codeEntry(L"W", 1, 0, 4));
    // The starting 99 shows that the indices are appended and the vector is not cleared. After it
    // come the positions 0, 2, 3 and then 0 again for the closing.
    std::vector<int> joinedIndices{99};
    double offset = 2.5;
    // The result counts the three segments; the two polylines drawn besides are not part of it.
    EXPECT_EQ(site->connectPointsWithCode(handles, L"W", true, &offset, &joinedIndices), 3);
    EXPECT_EQ(joinedIndices, (std::vector<int>{99, 0, 2, 3, 0}));
    ASSERT_EQ(countOf(L"LWPOLYLINE"), 2);
    ads_name ss;
    ASSERT_EQ(SiteUtil::selectEntBySource(nullptr, 0, srcCodeLine, ss), 2);
    double area[2] = {};
    for (long i = 0; i < 2; ++i) {
        ads_name ent;
        ASSERT_EQ(zcedSSName(ss, i, ent), RTNORM);
        // The open object is held for one pass of the loop, so pl must not be used after it.
        COpenObject open(ent, ZcDb::kForRead);
        ZcDbPolyline* pl = open.as<ZcDbPolyline>();
        ASSERT_NE(pl, nullptr);
        EXPECT_EQ(pl->layerName(), L"L_W");
        EXPECT_TRUE(pl->isClosed());
        pl->getArea(area[i]);
    }
    // The selection set is freed once both areas have been read.
    zcedSSFree(ss);
    EXPECT_NE(area[0], area[1]) << "one of them is the offset curve";
    // The triangle (0, 0), (10, 0), (10, 10) has area 10 * 10 / 2 = 50, exact in floating point
    // with these coordinates. Either entity may come first in the selection, so both are tried.
    EXPECT_TRUE(area[0] == 50.0 || area[1] == 50.0) << "the polyline through the points";
}

} // namespace
