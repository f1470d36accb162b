// BlockSeriesTest.cpp - block series as groups of the drawing: drawn again
// under their name, read back (settings, live points, stored strings of
// any length), emptied, found by member and by point, and drawn or
// extended by a segment of a series code.
#include <gtest/gtest.h>

#include "CodeTestSupport.h"
#include "HostRbChain.h"

using namespace codetest;

namespace {

class SeriesTest : public CodeTest {
protected:
    void SetUp() override
    {
        CodeTest::SetUp();
        site->codeTable = {seriesEntry(L"W", L"STRFLOW", 5.0), seriesEntry(L"V", L"STRFLOW", 5.0)};
    }
    // Draws the series of the entry of code over the points.
    int draw(const std::vector<std::wstring>& points, const wchar_t* code,
             const wchar_t* name = nullptr)
    {
        std::vector<CString> list(points.begin(), points.end());
        wchar_t root[33] = {};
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
    wchar_t small[5] = {};
    EXPECT_TRUE(site->getGroupName(pc, small, 5));
    EXPECT_STREQ(small, L"BLK_");
}

TEST_F(SeriesTest, ReadingASeriesTakesItsSettingsAndTheLivePoints)
{
    const std::wstring a = addPoint(0, 0, 1, L"1", L"W");
    const std::wstring b = addPoint(12, 0, 2, L"2", L"W");
    const std::wstring line = segtest::addLine(0, 0, 0, 1, 1, 0);
    const std::wstring longCode = L"Code=" + std::wstring(250, L'W');
    makeGroup(L"BLK_SER_W",
              {L"Code=W", L"Interval=2.500", L"interval=9", L"Colour=3", L"LineOffset=-1.000",
               L"SymbolWidth=0.500", L"ScaleX=2.000", L"ScaleY=3.000", L"Rotate=45.3000\nrest",
               L"Closing=1", a, line, L"FFFFFF", std::wstring(255, L'A'), b, a});
    CCodeTemplate entry = seriesEntry(L"X", L"STRFLOW", 0.0);
    entry.color = 5;
    entry.eleMark = 1;
    qvtypes::copyText(entry.linetype, L"DASHED");
    std::vector<CString> handles = {CString(L"stale")};
    ASSERT_EQ(site->getBlockSeriesData(L"BLK_SER_W", handles, entry), 0);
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
    EXPECT_EQ(g.data[1].size(), 255u);
    EXPECT_EQ(g.data[1].rfind(L"Interval=1000", 0), 0u);
    EXPECT_EQ(inserts().size(), 1u) << "the first symbol, then a step beyond the leg";
    std::vector<CString> back;
    ASSERT_EQ(site->getBlockSeriesData(L"BLK_SER_W", back, entry), 0);
    EXPECT_EQ(back, list);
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

    ASSERT_EQ(connect(d, e), 0);
    std::vector<std::wstring> names = groupNames();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"BLK_SER_W", L"BLK_SER_W~1"}));
    EXPECT_EQ(connect(d, e), 10) << "asked to check, a connection is made once";

    SurvPoint ghost = read(a);
    qvtypes::copyText(ghost.handle, L"FFFFFF");
    SurvPoint pe = read(e);
    EXPECT_EQ(site->addSegment(ghost, pe, L"L_W", false, true), RTERROR);
}

} // namespace
