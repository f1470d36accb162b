// BlockSeriesTest.cpp - block series as groups of the drawing: drawn again
// under their name, read back (settings, live points, stored strings of
// any length), emptied, found by member and by point, and drawn, closed or
// extended by a segment of a series code.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <utility>

#include "CodeTestSupport.h"
#include "HostRbChain.h"

using namespace codetest;

namespace {

// Draws block series into a test drawing and checks what they leave behind: group members, stored
// strings and segments. The fixture starts with two codes, W and V, of the same symbol and
// interval. Its draw goes through processBlockSeries, while makeGroup writes a group's strings
// directly, so the reader can be given data in any order and length. Stored data begins with eight
// settings, Code to Closing, followed by the point handles, which is why tests look at items 7 and
// 8. Later tests build series through addSegment, move a point and compare the result.
class SeriesTest : public CodeTest {
protected:
    void SetUp() override
    {
        CodeTest::SetUp();
        // W has to stay entry 0, because tests take it as codeTable[0]. The base set-up runs first
        // and this assignment then replaces the whole table.
        site->codeTable = {seriesEntry(L"W", L"STRFLOW", 5.0), seriesEntry(L"V", L"STRFLOW", 5.0)};
    }
    // Draws the series of the entry of code over the points.
    int draw(const std::vector<std::wstring>& points, const wchar_t* code,
             const wchar_t* name = nullptr)
    {
        std::vector<CString> list(points.begin(), points.end());
        wchar_t root[33] = {};
        // The result of getCodeRoot is used as an index into the table without a check, so code
        // must be one the table holds. The entry is copied, which keeps the table as it was
        // whatever the drawing call does to its argument.
        CCodeTemplate entry = site->codeTable[std::size_t(site->getCodeRoot(code, root))];
        return site->processBlockSeries(list, entry, name);
    }
    // A group of the drawing with the 1000 strings as its QUARVELO data.
    void makeGroup(const wchar_t* name, const std::vector<std::wstring>& strings)
    {
        ZcDbObjectId id;
        ASSERT_EQ(SiteUtil::createGroup(id, name), 0);
        host::RbChain chain;
        chain.addString(1001, QV_APP_NAME);
        for (const std::wstring& s : strings)
            chain.addString(1000, s.c_str());
        ASSERT_EQ(chain.status(), Zcad::eOk);
        COpenObjectOf<ZcDbGroup> group(id, ZcDb::kForWrite);
        ASSERT_EQ(group->setXData(chain.get()), Zcad::eOk);
    }
};

TEST_F(SeriesTest, DeletingASeriesErasesItsMembersAndKeepsItsEmptyGroup)
{
    const std::wstring a = addPoint(0, 0, 1, L"1", L"W");
    const std::wstring b = addPoint(12, 0, 2, L"2", L"W");
    ASSERT_EQ(draw({a, b}, L"W"), 0);
    // The leg is 12 long, the interval 5 and the symbol 1 long, so base points fall at 1, 6 and
    // 11, and 16 would be past the leg. Three symbols and the code polyline make four members.
    ASSERT_EQ(group(L"BLK_SER_W").members.size(), 4u);

    const std::vector<std::wstring> before = describeDrawing(*site);
    site->deleteBlockSeries(L"BLK_SER_NONE");
    EXPECT_EQ(describeDrawing(*site), before) << "an unknown name changes nothing";
    EXPECT_FALSE(site->hasGroup(L"BLK_SER_NONE"));

    site->deleteBlockSeries(L"BLK_SER_W");
    EXPECT_TRUE(site->hasGroup(L"BLK_SER_W"));
    const Group g = group(L"BLK_SER_W");
    EXPECT_TRUE(g.exists);
    EXPECT_TRUE(g.members.empty());
    EXPECT_FALSE(g.data.empty()) << "the settings and points stay";
    EXPECT_TRUE(inserts().empty());
    EXPECT_EQ(segtest::countOf(L"LWPOLYLINE"), 0);
    EXPECT_EQ(segtest::countOf(L"LINE"), 1) << "the segment is no member";
}

TEST_F(SeriesTest, AGroupIsFoundByItsMembersAndASeriesByItsPoints)
{
    const std::wstring a = addPoint(0, 0, 1, L"1", L"W");
    const std::wstring b = addPoint(12, 0, 2, L"2", L"W");
    const std::wstring c = addPoint(0, 10, 3, L"3", L"V");
    const std::wstring d = addPoint(12, 10, 4, L"4", L"V");
    // Point e carries the code V but is drawn into no series, so looking it up has to fail:
    // sharing a code is not enough, the group must hold the point.
    const std::wstring e = addPoint(30, 30, 5, L"5", L"V");
    ASSERT_EQ(draw({a, b}, L"W"), 0);
    ASSERT_EQ(draw({c, d}, L"V"), 0);

    wchar_t name[256] = {};
    const Group w = group(L"BLK_SER_W");
    ASSERT_FALSE(w.members.empty());
    EXPECT_TRUE(site->getGroupName(w.members.front(), name));
    EXPECT_STREQ(name, L"BLK_SER_W");
    EXPECT_FALSE(site->getGroupName(segtest::idOf(site->segments[0].lineHandle), name))
        << "segment lines belong to no series";

    SurvPoint pc = read(c), pe = read(e);
    EXPECT_TRUE(site->getGroupName(pc, name));
    EXPECT_STREQ(name, L"BLK_SER_V");
    EXPECT_FALSE(site->getGroupName(pe, name));
    // The third argument is the size of the buffer in characters, terminator included: of
    // BLK_SER_V a buffer of 5 takes 4 characters and the closing null.
    wchar_t small[5] = {};
    EXPECT_TRUE(site->getGroupName(pc, small, 5));
    EXPECT_STREQ(small, L"BLK_");
}

TEST_F(SeriesTest, ReadingASeriesTakesItsSettingsAndTheLivePoints)
{
    const std::wstring a = addPoint(0, 0, 1, L"1", L"W");
    const std::wstring b = addPoint(12, 0, 2, L"2", L"W");
    // A real entity that is no survey point. Together with FFFFFF, which names no object, and a
    // string of 255 letters, it must drop out of the handles read back.
    const std::wstring line = segtest::addLine(0, 0, 0, 1, 1, 0);
    const std::wstring longCode = L"Code=" + std::wstring(250, L'W');
    makeGroup(L"BLK_SER_W",
              {L"Code=W", L"Interval=2.500", L"interval=9", L"Colour=3", L"LineOffset=-1.000",
               L"SymbolWidth=0.500", L"ScaleX=2.000", L"ScaleY=3.000", L"Rotate=45.3000\nrest",
               L"Closing=1", a, line, L"FFFFFF", std::wstring(255, L'A'), b, a});
    // The entry starts with values the group does not store. Symbol, colour, linetype and eleMark
    // must come through unchanged, while code and interval are replaced. Colour is no key of the
    // data, so its 3 is dropped and 5 stays.
    CCodeTemplate entry = seriesEntry(L"X", L"STRFLOW", 0.0);
    entry.color = 5;
    entry.eleMark = 1;
    qv::text::copyText(entry.linetype, L"DASHED");
    std::vector<CString> handles = {CString(L"stale")};
    ASSERT_EQ(site->getBlockSeriesData(L"BLK_SER_W", handles, entry), 0);
    // The stored order is a, the line, two unusable strings, b, a. The last a repeats the first
    // and is left out, and the list passed in is replaced, not added to, so the stale handle is
    // gone.
    EXPECT_EQ(handles, (std::vector<CString>{CString(a), CString(b)}))
        << "no line, no missing object, the closing repetition left out";
    EXPECT_STREQ(entry.code, L"W");
    EXPECT_EQ(entry.interval, 2.5) << "keys count letter case";
    EXPECT_EQ(entry.lineOffset, -1.0);
    EXPECT_EQ(entry.symbolWidth, 0.5);
    EXPECT_EQ(entry.scaleX, 2.0);
    EXPECT_EQ(entry.scaleY, 3.0);
    EXPECT_EQ(entry.rotate, 45.3) << "a value ends at a line feed";
    EXPECT_EQ(entry.closing, 1);
    EXPECT_STREQ(entry.symbol, L"STRFLOW");
    EXPECT_EQ(entry.color, 5);
    EXPECT_STREQ(entry.linetype, L"DASHED");
    EXPECT_EQ(entry.lining, 1);
    EXPECT_EQ(entry.eleMark, 1);

    // Strings as long as extended data holds them are read without overrun.
    makeGroup(L"BLK_SER_LONG", {longCode, std::wstring(255, L'7'), a});
    ASSERT_EQ(site->getBlockSeriesData(L"BLK_SER_LONG", handles, entry), 0);
    EXPECT_EQ(std::wstring(entry.code), std::wstring(32, L'W'));
    EXPECT_EQ(handles, (std::vector<CString>{CString(a)}));

    // A series without a live point, a group without series data, no group.
    makeGroup(L"BLK_SER_GONE", {L"Code=W", line});
    EXPECT_EQ(site->getBlockSeriesData(L"BLK_SER_GONE", handles, entry), RTERROR);
    EXPECT_TRUE(handles.empty());
    ZcDbObjectId plain;
    ASSERT_EQ(SiteUtil::createGroup(plain, L"PLAIN"), 0);
    EXPECT_EQ(site->getBlockSeriesData(L"PLAIN", handles, entry), RTERROR);
    // A missing group gives eKeyNotFound, which a caller can tell from RTERROR for a group that
    // exists but yields no series.
    EXPECT_EQ(site->getBlockSeriesData(L"BLK_SER_NONE", handles, entry), Zcad::eKeyNotFound);
}

TEST_F(SeriesTest, ASettingTooLongForExtendedDataIsStoredCutToItsLength)
{
    const std::wstring a = addPoint(0, 0, 1, L"1", L"W");
    const std::wstring b = addPoint(12, 0, 2, L"2", L"W");
    std::vector<CString> list = {CString(a), CString(b)};
    CCodeTemplate entry = site->codeTable[0];
    entry.interval = 1e300; // "%0.3f" writes 305 characters
    ASSERT_EQ(site->processBlockSeries(list, entry, nullptr), 0);
    const Group g = group(L"BLK_SER_W");
    ASSERT_EQ(g.data.size(), 10u) << "the data is written, not refused whole";
    // The key takes 9 characters and the number 305, 314 in all, so the last 59 are cut.
    EXPECT_EQ(g.data[1].size(), 255u);
    EXPECT_EQ(g.data[1].rfind(L"Interval=1000", 0), 0u);
    EXPECT_EQ(inserts().size(), 1u) << "the first symbol, then a step beyond the leg";
    std::vector<CString> back;
    ASSERT_EQ(site->getBlockSeriesData(L"BLK_SER_W", back, entry), 0);
    EXPECT_EQ(back, list);
    // The cut leaves 246 digits, so about 1e245 is read back: large, but no longer 1e300, which is
    // why a bound is tested instead of the value.
    EXPECT_GT(entry.interval, 1e200);
}

TEST_F(SeriesTest, DrawingASeriesAgainReplacesItsGroupUnderItsName)
{
    const std::wstring a = addPoint(0, 0, 1, L"1", L"W");
    const std::wstring b = addPoint(12, 0, 2, L"2", L"W");
    const std::wstring c = addPoint(12, 12, 3, L"3", L"W");
    ASSERT_EQ(draw({a, b}, L"W"), 0);
    const Group first = group(L"BLK_SER_W");

    std::vector<CString> handles;
    CCodeTemplate entry = site->codeTable[0];
    ASSERT_EQ(site->getBlockSeriesData(L"BLK_SER_W", handles, entry), 0);
    // Erasing comes before the redraw, so the old symbols and polyline are gone when the new ones
    // are made. The name passed below then puts the series back into the emptied group.
    site->deleteBlockSeries(L"BLK_SER_W");
    handles.emplace_back(c);
    ASSERT_EQ(site->processBlockSeries(handles, entry, L"BLK_SER_W"), 0);
    EXPECT_EQ(groupNames(), (std::vector<std::wstring>{L"BLK_SER_W"}));
    const Group again = group(L"BLK_SER_W");
    EXPECT_EQ(again.members.size(), 7u) << "six symbols and the polyline";
    for (const ZcDbObjectId& id : first.members)
        EXPECT_TRUE(id.isErased());
    EXPECT_EQ(std::vector<std::wstring>(again.data.end() - 3, again.data.end()),
              (std::vector<std::wstring>{a, b, c}));
    EXPECT_EQ(site->segments.size(), 2u);
}

TEST_F(SeriesTest, DrawingASeriesIsRefusedWithoutTwoPointsOrACodeOfTheTable)
{
    const std::wstring a = addPoint(0, 0, 1, L"1", L"W");
    const std::wstring b = addPoint(12, 0, 2, L"2", L"W");
    std::vector<CString> none, one = {CString(a)}, two = {CString(a), CString(b)};
    CCodeTemplate entry = site->codeTable[0];
    EXPECT_EQ(site->processBlockSeries(none, entry, nullptr), RTERROR);
    EXPECT_EQ(site->processBlockSeries(one, entry, nullptr), RTERROR);
    CCodeTemplate unknown = seriesEntry(L"Q", L"STRFLOW", 5.0);
    EXPECT_EQ(site->processBlockSeries(two, unknown, nullptr), RTERROR);
    EXPECT_TRUE(groupNames().empty());
    EXPECT_EQ(handles().size(), 2u) << "nothing but the two points";

    // Without interval or offset the points are only joined.
    entry.interval = 0.0;
    EXPECT_EQ(site->processBlockSeries(two, entry, nullptr), 0);
    EXPECT_EQ(site->segments.size(), 1u);
    EXPECT_TRUE(groupNames().empty());
    EXPECT_TRUE(inserts().empty());
}

TEST_F(SeriesTest, ASegmentOfASeriesCodeDrawsASeriesOrExtendsThatOfItsFirstPoint)
{
    const std::wstring a = addPoint(0, 0, 1, L"1", L"W");
    const std::wstring b = addPoint(12, 0, 2, L"2", L"W");
    const std::wstring c = addPoint(12, 12, 3, L"3", L"W");
    const std::wstring d = addPoint(30, 0, 4, L"4", L"W");
    const std::wstring e = addPoint(42, 0, 5, L"5", L"W");
    auto connect = [this](const std::wstring& p, const std::wstring& q) {
        return site->addSegment(CString(p), CString(q), L"L_W", true, true);
    };
    ASSERT_EQ(connect(a, b), 0);
    EXPECT_EQ(groupNames(), (std::vector<std::wstring>{L"BLK_SER_W"}));
    EXPECT_EQ(inserts(L"BLK_SER_W").size(), 3u);

    ASSERT_EQ(connect(b, c), 0);
    EXPECT_EQ(groupNames(), (std::vector<std::wstring>{L"BLK_SER_W"}));
    const Group extended = group(L"BLK_SER_W");
    EXPECT_EQ(std::vector<std::wstring>(extended.data.end() - 3, extended.data.end()),
              (std::vector<std::wstring>{a, b, c}));
    EXPECT_EQ(inserts(L"BLK_SER_W").size(), 6u);
    EXPECT_EQ(site->segments.size(), 2u);

    // d lies in no series, so a second one begins; BLK_SER_W is taken and the name gets the suffix
    // ~1.
    ASSERT_EQ(connect(d, e), 0);
    std::vector<std::wstring> names = groupNames();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"BLK_SER_W", L"BLK_SER_W~1"}));
    EXPECT_EQ(connect(d, e), 10) << "asked to check, a connection is made once";

    // The ghost has the coordinates and code of a, but its handle names no object, and that alone
    // must refuse the segment.
    SurvPoint ghost = read(a);
    qv::text::copyText(ghost.handle, L"FFFFFF");
    SurvPoint pe = read(e);
    EXPECT_EQ(site->addSegment(ghost, pe, L"L_W", false, true), RTERROR);
}

// Segments of a series code that close a series, extend it at its first
// point or extend a closed one draw the series those points make, and it
// stays so when a point of it moves: each row's points in order, closed or
// open, joined by exactly its segments, with three symbols on a leg of 12
// (base points at 1, 6 and 11).
TEST_F(SeriesTest, SegmentsThatCloseOrExtendASeriesDrawTheSeriesTheyMake)
{
    // Pairs are given as drawn, which need not be the direction in the series: ad puts d before a.
    // A closed series that gains a point gives up its closing leg. With ab, bc, ca and then cd,
    // the leg ca goes and da takes its place, so the series is a, b, c, d and back to a; with ad
    // instead, cd is the new leg.
    const struct Row {
        const char* name;
        std::vector<std::wstring> connects; // pairs of point letters, first to second
        std::wstring series;                // its points in order
        bool closed;
    } rows[] = {
        {"closing an open series", {L"ab", L"bc", L"ca"}, L"abc", true},
        {"closing it from its first point", {L"ab", L"bc", L"ac"}, L"abc", true},
        {"from the first point to a new one", {L"ab", L"bc", L"ad"}, L"dabc", false},
        {"extending a closed series", {L"ab", L"bc", L"ca", L"cd"}, L"abcd", true},
        {"extending it at its first point", {L"ab", L"bc", L"ca", L"ad"}, L"dabc", true},
    };
    // A square of side 12; b moves to (12, -3) in the end.
    const std::map<wchar_t, std::array<double, 2>> at = {
        {L'a', {0, 0}}, {L'b', {12, 0}}, {L'c', {12, 12}}, {L'd', {0, 12}}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        app->newDocument();
        // Each row needs an empty drawing. The application has to be registered again, because
        // registration belongs to the drawing and extended data needs it, and the site's lists are
        // cleared of handles from the drawing before.
        zcdbRegApp(QV_APP_NAME);
        site->clearPointList();
        site->clearConnectList();
        std::map<wchar_t, std::wstring> handle;
        int number = 0;
        for (const auto& [letter, xy] : at)
            handle[letter] = addPoint(xy[0], xy[1], 1, std::to_wstring(++number).c_str(), L"W");
        for (const std::wstring& c : r.connects)
            ASSERT_EQ(
                site->addSegment(CString(handle[c[0]]), CString(handle[c[1]]), L"L_W", true, true),
                0)
                << std::string(c.begin(), c.end());
        SurvPoint moved = read(handle[L'b']);
        moved.y = -3.0;
        ASSERT_EQ(site->modifyQVPoint(moved), 0);
        std::vector<SurvPoint> points = {moved};
        ASSERT_EQ(site->modifyPointFamily(points), 0);

        EXPECT_EQ(groupNames(), (std::vector<std::wstring>{L"BLK_SER_W"}));
        const Group g = group(L"BLK_SER_W");
        std::vector<std::wstring> expected;
        for (wchar_t letter : r.series)
            expected.push_back(handle[letter]);
        if (r.closed)
            expected.push_back(expected.front());
        ASSERT_GE(g.data.size(), 8u);
        EXPECT_EQ(g.data[7], r.closed ? L"Closing=1" : L"Closing=0");
        EXPECT_EQ(std::vector<std::wstring>(g.data.begin() + 8, g.data.end()), expected);

        // Its legs and nothing else are segments, each with its line.
        std::set<std::pair<std::wstring, std::wstring>> legs, segments;
        // Each leg is kept as a sorted pair of handles, since a segment may run against the order
        // of the series, as ad does in d, a, b, c.
        for (std::size_t k = 0; k + 1 < expected.size(); ++k)
            legs.insert(std::minmax(expected[k], expected[k + 1]));
        // minmax returns references to these temporary strings, so the pair must be copied into
        // the set within the same expression, as here.
        for (const ConnectData& s : site->segments)
            segments.insert(std::minmax(std::wstring(s.pt1Handle), std::wstring(s.pt2Handle)));
        EXPECT_EQ(segments, legs);
        EXPECT_EQ(segtest::countOf(L"LINE"), static_cast<int>(legs.size()));
        std::size_t symbols = 0;
        for (std::size_t k = 0; k + 1 < expected.size(); ++k) {
            const SurvPoint p = read(expected[k]), q = read(expected[k + 1]);
            // The first base point lies 1 from the start, the last at least 1 short of the end, 5
            // apart. For bc, 15 long after the move, (15 - 2) / 5 is 2.6, cut to 2, and plus 1
            // gives 3.
            symbols += static_cast<std::size_t>((std::hypot(q.x - p.x, q.y - p.y) - 2.0) / 5.0) + 1;
        }
        EXPECT_EQ(inserts(L"BLK_SER_W").size(), symbols);
    }
}

// A series drawn on from the middle of another shares that point with it:
// when the point moves, both series are drawn again along the legs as they
// now lie, none of either's symbols left where the point was.
TEST_F(SeriesTest, APointWhereTwoSeriesMeetMovesBoth)
{
    const std::wstring a = addPoint(0, 0, 1, L"1", L"W");
    const std::wstring b = addPoint(12, 0, 2, L"2", L"W");
    const std::wstring c = addPoint(24, 0, 3, L"3", L"W");
    const std::wstring e = addPoint(12, 15, 4, L"4", L"W");
    // The third segment starts at b, which is inside the series a, b, c and not at its end, so it
    // cannot extend that one and begins BLK_SER_W~1.
    for (const auto& [p, q] : {std::pair{a, b}, std::pair{b, c}, std::pair{b, e}})
        ASSERT_EQ(site->addSegment(CString(p), CString(q), L"L_W", true, true), 0);
    const std::map<std::wstring, std::vector<std::wstring>> series = {{L"BLK_SER_W", {a, b, c}},
                                                                      {L"BLK_SER_W~1", {b, e}}};
    for (const auto& [name, points] : series) {
        const Group g = group(name.c_str());
        ASSERT_GE(g.data.size(), 8u) << std::string(name.begin(), name.end());
        EXPECT_EQ(std::vector<std::wstring>(g.data.begin() + 8, g.data.end()), points);
    }

    SurvPoint moved = read(b);
    moved.y = -3.0;
    ASSERT_EQ(site->modifyQVPoint(moved), 0);
    std::vector<SurvPoint> points = {moved};
    ASSERT_EQ(site->modifyPointFamily(points), 0);

    for (const auto& [name, handles] : series) {
        SCOPED_TRACE(std::string(name.begin(), name.end()));
        std::vector<SurvPoint> at;
        for (const std::wstring& h : handles)
            at.push_back(read(h));
        // Symbols at 1, 6, 11, ... along each leg, short of its last metre.
        std::size_t expected = 0;
        // Moving b from (12, 0) to (12, -3) stretches the leg to e from 15 to 18, so its symbols
        // go from 3 to 4; ab and bc keep 3 each.
        for (std::size_t k = 0; k + 1 < at.size(); ++k)
            expected +=
                static_cast<std::size_t>(
                    (std::hypot(at[k + 1].x - at[k].x, at[k + 1].y - at[k].y) - 2.0) / 5.0) +
                1;
        std::size_t symbols = 0;
        for (const ZcDbObjectId& id : group(name.c_str()).members) {
            COpenObjectOf<ZcDbBlockReference> ref(id);
            if (!ref.isOpen())
                continue;
            ++symbols;
            const ZcGePoint3d p = ref->position();
            double nearest = 1e300;
            for (std::size_t k = 0; k + 1 < at.size(); ++k) {
                const double dx = at[k + 1].x - at[k].x, dy = at[k + 1].y - at[k].y;
                // Projects the symbol onto the leg; clamping to 0 and 1 keeps the foot between the
                // end points. No two points of a leg coincide here, so the divisor is not 0.
                const double t = std::clamp(
                    ((p.x - at[k].x) * dx + (p.y - at[k].y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
                nearest =
                    std::min(nearest, std::hypot(p.x - at[k].x - t * dx, p.y - at[k].y - t * dy));
            }
            EXPECT_LT(nearest, 1e-9) << "a symbol off its series' legs at " << p.x << ", " << p.y;
        }
        // The distance test cannot see old symbols between b and e: that leg grows along its own
        // line, so those at (12, 1) and (12, 6) would still lie on it. The count does, as
        // leftovers would raise it above 4.
        EXPECT_EQ(symbols, expected);
    }
}

} // namespace
