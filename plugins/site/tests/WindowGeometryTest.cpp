// WindowGeometryTest.cpp - the plug-in's window layouts and page arithmetic
// as plain functions, and the strict reading of typed numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "DecimalText.h"
#include "PointPages.h"
#include "WindowGeometry.h"

namespace {

using namespace siteplugin;

// RECT is a plain structure without a comparison operator, so the edges are compared one by one.
bool sameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The window keeps its size and its old position is ignored. For 170 by 232 in 1600 by 1000, left
// is (1600 - 170) / 2 = 715 and top is (1000 - 232) / 2 = 384. With odd room, 200 - 101 = 99
// halves to 49, and the area's left of 10 makes 59.
TEST(WindowGeometry, DialogsAreCentredOverTheDrawingArea)
{
    struct Case {
        const char* name;
        RECT window, area, expected;
    };
    const Case cases[] = {
        {"add-point window over the drawing area",
         {0, 0, 170, 232},
         {0, 0, 1600, 1000},
         {715, 384, 885, 616}},
        {"already placed elsewhere",
         {900, 700, 1070, 932},
         {0, 0, 1600, 1000},
         {715, 384, 885, 616}},
        {"odd room rounds towards the top left",
         {0, 0, 101, 51},
         {10, 20, 210, 120},
         {59, 44, 160, 95}},
        {"larger than the area overhangs both sides",
         {0, 0, 300, 100},
         {0, 0, 100, 100},
         {-100, 0, 200, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RECT got = centredOn(c.window, c.area);
        EXPECT_TRUE(sameRect(got, c.expected))
            << got.left << "," << got.top << " " << got.right << "," << got.bottom;
    }
}

// The grid starts at 2,2 and is 6 narrower and 37 lower than the page: 364 by 369 for 370 by 406.
// The buttons sit 30 above the bottom edge, at 376, and the five in the row are 61 apart.
TEST(WindowGeometry, ThePointListPageAtAGivenSize)
{
    const PointListLayout l = pointListLayout(370, 406);
    EXPECT_TRUE(sameRect(l.dialog, RECT{0, 0, 370, 406}));
    EXPECT_TRUE(sameRect(l.grid, RECT{2, 2, 2 + 364, 2 + 369}));
    EXPECT_EQ(l.pickButton.x, 4);
    EXPECT_EQ(l.pickButton.y, 376);
    const LONG xs[] = {35, 96, 157, 218, 279};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(l.buttons[i].x, xs[i]);
        EXPECT_EQ(l.buttons[i].y, 376);
    }
    // Docked at an edge the page runs the drawing area's height.
    EXPECT_EQ(pointListLayout(370, 1000).pickButton.y, 970);
    // Too small for a grid: nothing negative.
    const PointListLayout tiny = pointListLayout(4, 20);
    EXPECT_EQ(tiny.grid.right - tiny.grid.left, 0);
    EXPECT_EQ(tiny.grid.bottom - tiny.grid.top, 0);
}

TEST(WindowGeometry, AFloatedSetGoesBesideTheDrawingArea)
{
    const POINT at = floatingSetOrigin(RECT{0, 0, 1600, 1000}, RECT{0, 0, 370, 406});
    EXPECT_EQ(at.x, 30);
    EXPECT_EQ(at.y, 30);
    // The two axes have different bases: x is the area's left plus 30 (100 + 30), while y is the
    // set's own top plus 30 (200 + 30), not the area's top.
    const POINT moved = floatingSetOrigin(RECT{100, 50, 900, 650}, RECT{400, 200, 770, 606});
    EXPECT_EQ(moved.x, 130);
    EXPECT_EQ(moved.y, 230);
}

TEST(PointPages, PagesAndRowsForTheListsLength)
{
    struct Case {
        long points;
        int pages;
        long rows;
    };
    // Up to 64000 points the rows stay at 1000. Beyond that the pages stop at 64 and the rows
    // grow: 64512 divides evenly into 64 pages of 1008, while 64001 gives 64001 / 63 = 1015 rows,
    // with the remaining 56 points on page 64. 64260 fills 63 pages of 1020 exactly.
    const Case cases[] = {
        {0, 1, 1000},      {1, 1, 1000},      {999, 1, 1000},       {1000, 1, 1000},
        {1001, 2, 1000},   {2500, 3, 1000},   {64000, 64, 1000},    {64001, 64, 1015},
        {64512, 64, 1008}, {64260, 63, 1020}, {1000000, 64, 15625}, {1000001, 64, 15873},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        const GridPages p = gridPages(pagesFor(c.points), c.points);
        EXPECT_EQ(p.pages, c.pages);
        EXPECT_EQ(p.rowsPerPage, c.rows);
        EXPECT_GE(static_cast<long>(p.pages) * p.rowsPerPage, c.points) << "every point has a row";
    }
    // pagesFor gives 0 for an empty list; it is gridPages that raises this to one page.
    EXPECT_EQ(pagesFor(0), 0);
    EXPECT_EQ(pagesFor(2500), 3);
    // Pages count from zero, so page 2 starts at 2 * 1000.
    EXPECT_EQ(firstPositionOf(2, 1000), 2000);
}

// With no sorted indices the row is the list position and the direction has no effect. With them,
// descending order reads from the back: row 0 of {4, 0, 3} gives 3. Rows outside the range give
// -1.
TEST(PointPages, ListPositionsInListOrderAndSortedBothWays)
{
    const std::vector<int> none;
    EXPECT_EQ(listIndexAt(0, 3, none, true), 0);
    EXPECT_EQ(listIndexAt(2, 3, none, false), 2);
    EXPECT_EQ(listIndexAt(3, 3, none, true), -1);
    EXPECT_EQ(listIndexAt(-1, 3, none, true), -1);
    const std::vector<int> sorted = {4, 0, 3};
    EXPECT_EQ(listIndexAt(0, 5, sorted, true), 4);
    EXPECT_EQ(listIndexAt(0, 5, sorted, false), 3);
    EXPECT_EQ(listIndexAt(2, 5, sorted, false), 4);
    EXPECT_EQ(listIndexAt(3, 5, sorted, true), -1) << "past the sorted indices";
}

TEST(DecimalText, OnlyWholeDecimalNumbersAreTaken)
{
    struct Case {
        const wchar_t* text;
        bool taken;
        double value;
    };
    // Blanks around a number are allowed, but the rest must be one complete decimal number. Forms
    // that the C library's own conversion accepts, such as inf, nan and 0x10, are refused, and so
    // is 1e999, which is too large for a double.
    const Case cases[] = {
        {L"12.5", true, 12.5},    {L" -3 ", true, -3.0},    {L"+0.25", true, 0.25},
        {L".5", true, 0.5},       {L"7.", true, 7.0},       {L"1e3", true, 1000.0},
        {L"2.5E-2", true, 0.025}, {L"90.0000", true, 90.0}, {L"", false, 0},
        {L"   ", false, 0},       {L"abc", false, 0},       {L"12,5", false, 0},
        {L"1,000.5", false, 0},   {L"12.5m", false, 0},     {L"1e", false, 0},
        {L"-", false, 0},         {L".", false, 0},         {L"inf", false, 0},
        {L"nan", false, 0},       {L"0x10", false, 0},      {L"1e999", false, 0},
        {L"1 2", false, 0},       {L"--1", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        const std::optional<double> v = parseDecimal(c.text);
        // An assertion, because the value below may only be read when there is one.
        ASSERT_EQ(v.has_value(), c.taken);
        if (c.taken) {
            EXPECT_DOUBLE_EQ(*v, c.value);
        }
    }
}

// Only 4 and 5 are taken over as they are; other values, including 6 and a negative one, fall back
// to 3.
TEST(DecimalText, CoordinateDecimalsFollowTheDistancePrecision)
{
    EXPECT_EQ(coordinateDecimals(4), 4);
    EXPECT_EQ(coordinateDecimals(5), 5);
    for (int other : {0, 2, 3, 6, -1})
        EXPECT_EQ(coordinateDecimals(other), 3) << other;
}

} // namespace
