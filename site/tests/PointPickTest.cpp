// PointPickTest.cpp - picking survey points by position and by number, the
// pick-or-type prompt, the next free point number, the polygon tests and
// the point lists chosen by code, by the user, whole or for the
// triangulation.
#include <gtest/gtest.h>

#include "SegmentTestSupport.h"

using sitetest::SiteTest;

namespace {

// ---------------------------------------------------------------------------
// Picking by position.

struct PickCase {
    const char* name;
    double dx, dy;     // picked position relative to the point at (10, 20)
    int markedAttrib;  // attribute of a second point lying exactly at (10, 20); -1 none
    int expectedPoint; // 0 the point at 10,20 (number "1"), 1 the marked one, -1 none
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of PickCase.
// Without it a failing row is printed as raw bytes.
void PrintTo(const PickCase& c, std::ostream* os)
{
    *os << c.name;
}

class PickTable : public SiteTest, public ::testing::WithParamInterface<PickCase> {};

// Each row adds up to two points, picks once and compares handles. A row that expects the marked
// point (1) must also set markedAttrib, otherwise the handle is compared with an empty string.
TEST_P(PickTable, PicksTheUnmarkedPointWithinTheTolerance)
{
    const PickCase& c = GetParam();
    // The marked point comes first so that a pick that ignored the marks
    // would find it before the plain one.
    std::wstring marked;
    if (c.markedAttrib >= 0)
        marked = addPoint(10.0, 20.0, 3.0, L"M", L"", c.markedAttrib);
    // With a marked point present the plain one moves 0.4 mm aside, so the marked point is both
    // first and nearest, while the plain one stays within reach. Choosing the plain point
    // therefore proves that the mark was heeded.
    const double shift = c.markedAttrib >= 0 ? 0.0004 : 0.0;
    const std::wstring plain = addPoint(10.0 + shift, 20.0, 5.0, L"1");
    // The height is 0 although the points lie at 3 and 5: a pick is matched in plan only.
    const double at[3] = {10.0 + c.dx, 20.0 + c.dy, 0.0};
    SurvPoint out;
    const int rc = site->pickPoint(at, out);
    // On a miss only the return code is checked; out says nothing then.
    if (c.expectedPoint < 0) {
        EXPECT_EQ(rc, RTERROR);
        return;
    }
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(std::wstring(out.handle), c.expectedPoint == 0 ? plain : marked);
}

// The rows bracket the tolerance: 0.0009 off still picks and 0.002 off does not. A purge mark or a
// Steiner mark hides a point from picking, while attrNoTin does not.
INSTANTIATE_TEST_SUITE_P(
    Pick, PickTable,
    ::testing::Values(PickCase{"on_the_point", 0.0, 0.0, -1, 0},
                      PickCase{"half_a_millimetre_off", 0.0005, 0.0, -1, 0},
                      PickCase{"just_under_a_millimetre_off", 0.0, 0.0009, -1, 0},
                      PickCase{"two_millimetres_off", 0.002, 0.0, -1, -1},
                      PickCase{"far_away", 5.0, 5.0, -1, -1},
                      PickCase{"purge_mark_passed_over", 0.0, 0.0, attrPurge, 0},
                      PickCase{"steiner_point_passed_over", 0.0, 0.0, kAttribSteiner, 0},
                      PickCase{"left_out_of_tin_still_picked", 0.0, 0.0, attrNoTin, 1}),
    segtest::rowName<PickCase>);

TEST_F(SiteTest, PickOfTwoCoincidentPointsGivesTheOneSelectedFirst)
{
    // Position cannot decide between the two, so the expected handle depends on this point being
    // added before B.
    const std::wstring first = addPoint(1.0, 1.0, 0.0, L"A");
    addPoint(1.0, 1.0, 0.0, L"B");
    const double at[3] = {1.0, 1.0, 0.0};
    SurvPoint out;
    ASSERT_EQ(site->pickPoint(at, out), 0);
    EXPECT_EQ(std::wstring(out.handle), first);
}

TEST_F(SiteTest, PickFindsAPointOnThePositionWhateverTheZoom)
{
    addPoint(100.0, 100.0, 0.0, L"A");
    // A view far smaller than the tolerance around the point.
    ui.addAnswers({L"W", L"100.00001,100.00001", L"100.00002,100.00002"});
    app->runCommand(L"ZOOM");
    // Guards the premise: if the zoom had not taken effect, the pick below would succeed without
    // showing that the tolerance is independent of the view.
    ASSERT_LT(SiteUtil::getRealVar(L"VIEWSIZE"), 0.001);
    // The pick is 0.0008 off the point, within the tolerance but about eighty times the width of
    // the zoomed window (0.00001). A tolerance measured in view units would miss it.
    const double at[3] = {100.0008, 100.0, 0.0};
    SurvPoint out;
    EXPECT_EQ(site->pickPoint(at, out), 0);
}

// ---------------------------------------------------------------------------
// Numbers.

TEST_F(SiteTest, PointsAreFoundByNumberIgnoringCase)
{
    const std::wstring a = addPoint(0, 0, 0, L"Ab1");
    SurvPoint out;
    EXPECT_EQ(site->getPtByEigen(L"aB1", site->pointHandles, out), 0);
    EXPECT_EQ(std::wstring(out.handle), a);
    EXPECT_EQ(site->getPtByEigen(L"AB2", site->pointHandles, out), RTERROR);
    // The search covers only the list it is given: Ab1 is in the drawing, yet an empty list yields
    // RTERROR.
    std::vector<CString> none;
    EXPECT_EQ(site->getPtByEigen(L"Ab1", none, out), RTERROR);
}

struct NextCase {
    const char* name;
    // Numbers already in the drawing before the question is asked; the last one need not be the
    // highest or share the prefix of from.
    std::vector<const wchar_t*> taken;
    const wchar_t* from;
    const wchar_t* expected;
};

void PrintTo(const NextCase& c, std::ostream* os)
{
    *os << c.name;
}

class NextNumberTable : public SiteTest, public ::testing::WithParamInterface<NextCase> {};

TEST_P(NextNumberTable, GivesTheNextFreeNumber)
{
    const NextCase& c = GetParam();
    // Each point goes one unit further along x, so no two coincide and only their numbers matter.
    double x = 0.0;
    for (const wchar_t* number : c.taken)
        addPoint(x += 1.0, 0.0, 0.0, number);
    // Room for fifteen characters and the terminator, the longest number NextEigen gives here.
    wchar_t out[16] = {};
    site->NextEigen(c.from, out);
    EXPECT_EQ(std::wstring(out), std::wstring(c.expected));
}

// Two rows traced: P9 counts up to P10, and with P10 and P11 taken the answer is P12.
// ABCDEFGHIJKLM99 has thirteen letters, so 100 would make sixteen characters; cut to fifteen it
// ends in 10.
INSTANTIATE_TEST_SUITE_P(
    Next, NextNumberTable,
    ::testing::Values(
        NextCase{"digits_carry", {}, L"99", L"100"},
        NextCase{"prefix_kept", {L"P10", L"P11"}, L"P9", L"P12"},
        NextCase{"taken_ignoring_case", {L"p10"}, L"P9", L"P11"},
        NextCase{"no_digits", {}, L"B", L"B1"}, NextCase{"leading_zeros_dropped", {}, L"007", L"8"},
        NextCase{"empty", {}, L"", L"1"}, NextCase{"empty_with_one_taken", {L"1", L"2"}, L"", L"3"},
        NextCase{"cut_to_fifteen", {}, L"ABCDEFGHIJKLM99", L"ABCDEFGHIJKLM10"},
        // The cut number is the one tested: a taken cut form is never given.
        NextCase{"cut_form_taken", {L"ABCDEFGHIJKLM10"}, L"ABCDEFGHIJKLM99", L"ABCDEFGHIJKLM11"},
        NextCase{"all_two_digit_cuts_taken_is_no_endless_loop",
                 {L"ABCDEFGHIJKLM10", L"ABCDEFGHIJKLM11"},
                 L"ABCDEFGHIJKLM99",
                 L"ABCDEFGHIJKLM12"}),
    segtest::rowName<NextCase>);

TEST_F(SiteTest, NextNumberNeverRepeatsATakenNumberWhenEveryCutFormIsTaken)
{
    // Every cut form prefix + "10" ... prefix + "99" taken: the prefix gives
    // way to the whole number.
    const std::wstring prefix = L"ABCDEFGHIJKLM";
    // Takes all ninety two-digit endings, so no number made of the thirteen letters and two digits
    // from 10 to 99 is left.
    for (int k = 10; k <= 99; ++k)
        addPoint(k, 0, 0, (prefix + std::to_wstring(k)).c_str());
    wchar_t out[16] = {};
    site->NextEigen((prefix + L"99").c_str(), out);
    const std::wstring next(out);
    // The exact number is left open; what must hold is that it fits the buffer and, as the lookup
    // below confirms, that no point has it.
    EXPECT_LE(next.size(), 15u);
    SurvPoint found;
    EXPECT_EQ(site->getPtByEigen(next.c_str(), site->pointHandles, found), RTERROR) << "taken";
}

// ---------------------------------------------------------------------------
// The pick-or-type prompt.

TEST_F(SiteTest, SelectPointTakesAPickOrATypedNumber)
{
    const std::wstring a = addPoint(5.0, 5.0, 1.0, L"S1");
    const std::wstring b = addPoint(8.0, 5.0, 1.0, L"S2");
    // Remembered so that the end of the test can show that the prompt leaves the user's object
    // snap as it was after picks, typed numbers and cancels alike.
    const int osmode = SiteUtil::getIntVar(L"OSMODE");
    SurvPoint out;
    ui.addAnswers({L"5,5"});
    EXPECT_EQ(site->selectPoint(nullptr, L"\n측점: ", out), 0);
    EXPECT_EQ(std::wstring(out.handle), a);

    // A miss asks again; an unknown number is reported and asked again.
    ui.addAnswers({L"50,50", L"S9", L"s2"});
    // One call uses up all three answers: the miss at 50,50, the unknown S9, then s2, which finds
    // S2 because case is ignored.
    EXPECT_EQ(site->selectPoint(nullptr, L"\n측점: ", out), 0);
    EXPECT_EQ(std::wstring(out.handle), b);
    EXPECT_TRUE(said(L"\n측번 S9 는 없습니다."));

    ui.addAnswers({L""});
    EXPECT_EQ(site->selectPoint(nullptr, L"\n측점: ", out), RTCAN);
    // No answer is queued any more, and that must end the prompt like Enter does instead of asking
    // forever.
    EXPECT_EQ(site->selectPoint(nullptr, L"\n측점: ", out), RTCAN) << "end of input cancels";
    EXPECT_EQ(SiteUtil::getIntVar(L"OSMODE"), osmode);
}

// ---------------------------------------------------------------------------
// Polygons.

class PolygonTest : public SiteTest {
protected:
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value; after a
    // failure the caller still gets an id and goes on.
    ZcDbObjectId polyline(const std::vector<TPolyVertex>& v, bool closed)
    {
        ZcDbObjectId id;
        EXPECT_EQ(
            SiteUtil::createPolyline(v, closed ? 1 : 0, nullptr, srcPlain, nullptr, nullptr, &id),
            0);
        return id;
    }
    bool inside(const ZcDbObjectId& id, double x, double y, double tol)
    {
        COpenObject open(id, ZcDb::kForRead);
        return site->IsPtInPolygon(open.as<ZcDbPolyline>(), x, y, tol);
    }
};

TEST_F(PolygonTest, InsideOnTheOutlineAndOutside)
{
    // The polyline is open, yet (5, 5) has to count as inside, so IsPtInPolygon treats the ring as
    // closed from the last vertex to the first.
    const ZcDbObjectId square = polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false);
    EXPECT_TRUE(inside(square, 5, 5, 0.0));
    EXPECT_TRUE(inside(square, 10, 5, 0.0)) << "on an edge";
    EXPECT_TRUE(inside(square, 5, 0, 0.0)) << "on the chord that closes the open ring";
    EXPECT_FALSE(inside(square, 10.5, 5, 0.0));
    // The point lies 0.5 beyond the edge x = 10, so a tolerance of 0.6 takes it in while 0.0 above
    // does not.
    EXPECT_TRUE(inside(square, 10.5, 5, 0.6)) << "within the tolerance";
    EXPECT_FALSE(site->IsPtInPolygon(nullptr, 5, 5, 1.0));
    // An arc segment bulging outwards: the winding test uses the chord.
    const ZcDbObjectId arc = polyline({{0, 0, 0, 1.0}, {10, 0}, {10, 10}, {0, 10}}, true);
    // A bulge of 1 is a half circle, here of radius 5 reaching down to (5, -5). The point (5, -3)
    // is within the arc but below the chord y = 0, so it counts as outside.
    EXPECT_FALSE(inside(arc, 5, -3, 0.0));
}

TEST_F(PolygonTest, ConvexityAndTheSenseOfTurning)
{
    bool positive = false;
    EXPECT_TRUE(
        site->isPolygonConvex(polyline({{0, 0}, {10, 0}, {10, 5}, {0, 5}}, true), positive));
    // Vertices running counterclockwise set the flag; the same rectangle listed clockwise clears
    // it below.
    EXPECT_TRUE(positive);
    EXPECT_TRUE(
        site->isPolygonConvex(polyline({{0, 5}, {10, 5}, {10, 0}, {0, 0}}, true), positive));
    EXPECT_FALSE(positive);
    // Three points on one line never turn, so there is no convex polygon. The L shape below fails
    // because it turns right at (5, 5) and left at its other corners.
    EXPECT_FALSE(site->isPolygonConvex(polyline({{0, 0}, {5, 0}, {10, 0}}, false), positive));
    EXPECT_FALSE(site->isPolygonConvex(
        polyline({{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}}, true), positive));
}

TEST_F(PolygonTest, PointsOnInsideAndOutsideAClosedPolyline)
{
    const ZcDbObjectId square = polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
    // One point inside, one on the edge x = 10 and one outside; their x values differ, so the x
    // list alone tells which were chosen.
    std::vector<SurvPoint> in(3);
    in[0].x = 5, in[0].y = 5;
    in[1].x = 10, in[1].y = 5.0005;
    in[2].x = 20, in[2].y = 5;
    auto run = [&](int mode) {
        std::vector<SurvPoint> out;
        EXPECT_EQ(site->selectPtsInPoly(square, mode, in, out, 0.001), 0);
        std::vector<double> xs;
        for (const SurvPoint& p : out)
            xs.push_back(p.x);
        return xs;
    };
    // Mode 0 keeps points on the outline, 1 those inside or on it, -1 those outside. An unknown
    // mode such as 7 selects nothing but still returns 0.
    EXPECT_EQ(run(0), (std::vector<double>{10}));
    EXPECT_EQ(run(1), (std::vector<double>{5, 10}));
    EXPECT_EQ(run(-1), (std::vector<double>{20}));
    EXPECT_EQ(run(7), (std::vector<double>{}));
    std::vector<SurvPoint> out;
    // Unlike IsPtInPolygon, this call does not close the ring itself but refuses an open polyline.
    EXPECT_EQ(site->selectPtsInPoly(polyline({{0, 0}, {10, 0}, {10, 10}}, false), 1, in, out, 0.0),
              RTERROR)
        << "an open polyline";
}

// ---------------------------------------------------------------------------
// Point lists.

class PointListTest : public SiteTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, since addPoint needs the site it prepares. The order
        // of the points below is the order the list tests expect.
        SiteTest::SetUp();
        w1 = addPoint(0, 0, 0, L"1", L"W");
        f = addPoint(1, 0, 0, L"2", L"F");
        w2 = addPoint(2, 0, 0, L"3", L"w", attrNoTin);
        bare = addPoint(3, 0, 0, L"4", L"");
        purged = addPoint(4, 0, 0, L"5", L"W", attrPurge);
    }
    static std::vector<std::wstring> texts(const std::vector<CString>& list)
    {
        std::vector<std::wstring> out;
        for (const CString& h : list)
            out.push_back(h.str());
        return out;
    }
    std::wstring w1, f, w2, bare, purged;
};

TEST_F(PointListTest, KindsAppendReplaceOrFilter)
{
    // KEEP is no real handle; it shows whether a kind appends to the list or replaces it.
    std::vector<CString> out{CString(L"KEEP")};
    // Kind 0 ignores case and marks, so the no-TIN and purged points come too. It returns the
    // number added, 3, not the list size, 4.
    EXPECT_EQ(site->selectSurvPointsEx(out, 0, L"w"), 3);
    EXPECT_EQ(texts(out), (std::vector<std::wstring>{L"KEEP", w1, w2, purged}));

    out.assign(1, CString(L"KEEP"));
    EXPECT_EQ(site->selectSurvPointsEx(out, 0, nullptr), 1) << "no code: the points without code";
    EXPECT_EQ(texts(out), (std::vector<std::wstring>{L"KEEP", bare}));

    out.assign(1, CString(L"KEEP"));
    // Kind 2 takes every point and replaces the list, so KEEP is gone.
    EXPECT_EQ(site->selectSurvPointsEx(out, 2, nullptr), 5);
    EXPECT_EQ(texts(out), (std::vector<std::wstring>{w1, f, w2, bare, purged}));

    out.assign(1, CString(L"KEEP"));
    // Kind 3 appends but leaves out w2 (attrNoTin) and the purged point; unlike kind 0 it counts
    // KEEP in its result.
    EXPECT_EQ(site->selectSurvPointsEx(out, 3, nullptr), 4) << "the size of out";
    EXPECT_EQ(texts(out), (std::vector<std::wstring>{L"KEEP", w1, f, bare}));

    out.clear();
    EXPECT_EQ(site->selectSurvPointsEx(out, 9, nullptr), 0);
    EXPECT_TRUE(out.empty());
}

TEST_F(PointListTest, ByCodeRebuildsAnEmptyList)
{
    // Empties only the site's list, not the drawing. The selection by code has to list all five
    // points again before it can find the one with F.
    site->clearPointList();
    std::vector<CString> out;
    EXPECT_EQ(site->selectSurvPointsEx(out, 0, L"F"), 1);
    EXPECT_EQ(texts(out), (std::vector<std::wstring>{f}));
    EXPECT_EQ(site->GetNOfPts(), 5);
}

TEST_F(PointListTest, UserSelectionsOfSurveyPoints)
{
    addPlainPoint(1.5, 0, 0);
    std::vector<CString> out;
    ui.addAnswers({L"C", L"-1,-1", L"1.6,1", L""});
    // The crossing window covers x from -1 to 1.6 and so touches three objects: the points at 0
    // and 1 and the plain one at 1.5.
    EXPECT_EQ(site->selectSurvPoints(out), 2) << "plain POINTs are not survey points";

    out.clear();
    ui.addAnswers({L"3,0"});
    EXPECT_EQ(site->selectSurvPointsEx(out, 1, nullptr), 1);
    EXPECT_EQ(texts(out), (std::vector<std::wstring>{bare}));
    EXPECT_EQ(site->selectSurvPointsEx(out, 1, nullptr), RTCAN) << "cancelled";
}

TEST_F(PointListTest, InteractiveOptions)
{
    std::vector<CString> out;
    // By code: a typed code, a picked point's code, then Enter.
    ui.addAnswers({L"c", L"F", L"0,0", L""});
    // F adds one point and the pick at 0,0 adds the three with code W, in the order the codes were
    // given and not in drawing order.
    EXPECT_EQ(site->selectSurvPointsEx(out), 4);
    EXPECT_EQ(texts(out), (std::vector<std::wstring>{f, w1, w2, purged}));
    EXPECT_TRUE(said(L"\n코드 < W > 이(가) 선택되었습니다."));

    // A picked point without code asks first; Yes takes every such point.
    out.clear();
    ui.addAnswers({L"C", L"3,0", L"Yes", L""});
    EXPECT_EQ(site->selectSurvPointsEx(out), 1);
    EXPECT_EQ(texts(out), (std::vector<std::wstring>{bare}));
    EXPECT_TRUE(said(L"모든 코드 없는 측점을 선택 할까요?"));

    out.assign(1, CString(L"KEEP"));
    ui.addAnswers({L"A"});
    EXPECT_EQ(site->selectSurvPointsEx(out), 5);
    out.clear();
    ui.addAnswers({L"T"});
    EXPECT_EQ(site->selectSurvPointsEx(out), 3);
    // With no answers left the option prompt ends with 0, where kind 1 returns RTCAN; callers
    // cannot treat the two alike.
    EXPECT_EQ(site->selectSurvPointsEx(out), 0) << "cancelled at the option";
}

} // namespace
