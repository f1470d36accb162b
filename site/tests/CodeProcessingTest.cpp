// CodeProcessingTest.cpp - code processing: the shipped symbols measured,
// symbols repeated along a leg and laid in a band beside it (tables of
// legs, intervals, offsets and rotations), the symbol and elevation at a
// point, and a point list processed into symbols, elevations, lines and
// block-series groups.
#include <gtest/gtest.h>

#include "CodeTestSupport.h"
#include "TrigoAngle.h"

using namespace codetest;

namespace {

// Runs code processing on small drawings and compares the entities made with positions worked out
// by hand. It goes from the measured box of a symbol, which decides its spacing and stretch, to
// one leg through createInsertSeries, one point through codeProcessAPt and a whole list through
// processCodeTemplate. A leg takes its symbols on the line when lineOffset is 0 and in a band
// beside it otherwise. Rotations of table entries are packed degrees, while those of inserts are
// in radians, so the checks convert with DMSToDEG or use whole degrees.
constexpr double kPi = 3.14159265358979323846;

// ---- The shipped symbols ------------------------------------------------------

struct SymbolBox {
    const wchar_t* name;
    double minX, minY, maxX, maxY;
};

TEST_F(CodeTest, ShippedSymbolsMeasureAsDrawnAndLeaveNoInsertBehind)
{
    // Base points: the centre of the point symbols and of the band symbol,
    // the start of the line symbols.
    const SymbolBox boxes[] = {
        {L"TREE", -0.5, -0.5, 0.5, 0.5},     {L"MH", -0.5, -0.5, 0.5, 0.5},
        {L"STRFLOW", 0.0, -0.12, 1.0, 0.12}, {L"CLTXT", 0.0, -0.15, 1.2, 0.15},
        {L"SLOPE", -0.25, -0.5, 0.25, 0.5},
    };
    for (const SymbolBox& box : boxes) {
        SCOPED_TRACE(std::string(box.name, box.name + std::wcslen(box.name)));
        double scale[3], lo[3], hi[3], base[3];
        ASSERT_EQ(site->getBlockInfo(box.name, scale, 0.0, lo, hi, base), 0);
        EXPECT_NEAR(lo[0], box.minX, 1e-9);
        EXPECT_NEAR(lo[1], box.minY, 1e-9);
        EXPECT_NEAR(hi[0], box.maxX, 1e-9);
        EXPECT_NEAR(hi[1], box.maxY, 1e-9);
        EXPECT_EQ(ZcGePoint3d(base[0], base[1], base[2]), ZcGePoint3d(0, 0, 0));
        EXPECT_EQ(ZcGePoint3d(scale[0], scale[1], scale[2]), ZcGePoint3d(1, 1, 1));
        EXPECT_TRUE(SiteUtil::isTableObject(L"BLOCK", box.name)) << "read into the drawing";
    }
    // Turned a quarter, the arrow stands on its tail.
    double scale[3], lo[3], hi[3], base[3];
    // A quarter turn takes (x, y) to (-y, x): the box from (0, -0.12) to (1, 0.12) becomes (-0.12,
    // 0) to (0.12, 1). The box is thus measured after turning.
    ASSERT_EQ(site->getBlockInfo(L"STRFLOW", scale, kPi / 2.0, lo, hi, base), 0);
    EXPECT_NEAR(lo[0], -0.12, 1e-9);
    EXPECT_NEAR(hi[1], 1.0, 1e-9);
    // A symbol that is neither a block nor a drawing.
    EXPECT_EQ(site->getBlockInfo(L"NOSUCH", scale, 0.0, lo, hi, base), RTERROR);
    EXPECT_EQ(site->getBlockInfo(L"", scale, 0.0, lo, hi, base), RTERROR);
    // Five symbols, a turned one and two failures have been measured by now, and the drawing must
    // still hold no entity.
    EXPECT_TRUE(handles().empty()) << "every measuring insert is erased";
}

// ---- Symbols along a leg --------------------------------------------------------

struct LineCase {
    const char* name;
    double dx, dy;          // the leg from (100, 200)
    double interval;        // of the entry
    double scaleX;          // of the entry
    double rotate;          // of the entry, packed degrees
    // With a symbol of length s, the first base point is at s and the rest follow at the interval,
    // up to the leg's length less s. Scale 2 makes s 2: on a leg of 12 that gives 2 and 7, while
    // 12 would be past the limit of 10.
    std::vector<double> at; // distances of the base points from the leg's start
};

void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << c.name;
}

class LineSeries : public CodeTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineSeries, PlacesTheSymbolsAlongTheLeg)
{
    const LineCase& c = GetParam();
    // The layer's colour is looked up in the table by code: 4 is given here, and the entry handed
    // to the call is built without a colour.
    site->codeTable.push_back(seriesEntry(L"S", L"", 0.0, 0.0, 0.0, 0.0, 4));
    CCodeTemplate entry = seriesEntry(L"S", L"STRFLOW", c.interval);
    entry.scaleX = c.scaleX;
    entry.scaleY = 0.5;
    entry.rotate = c.rotate;
    // The ends have heights 7 and 9, yet the symbols are expected at 0: a series on a leg is laid
    // in plan.
    const double p1[3] = {100.0, 200.0, 7.0}, p2[3] = {100.0 + c.dx, 200.0 + c.dy, 9.0};
    ASSERT_EQ(site->createInsertSeries(p1, p2, entry, L"SERIES", srcSymbol), 0);

    const double theta = std::atan2(c.dy, c.dx);
    const double length = std::hypot(c.dx, c.dy);
    const std::vector<Insert> made = inserts();
    ASSERT_EQ(made.size(), c.at.size());
    for (std::size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(i);
        const Insert& s = made[i];
        EXPECT_NEAR(s.at.x, 100.0 + c.at[i] * c.dx / length, 1e-9);
        EXPECT_NEAR(s.at.y, 200.0 + c.at[i] * c.dy / length, 1e-9);
        EXPECT_EQ(s.at.z, 0.0);
        // Packed 45.3 is 45 degrees 30 minutes, 45.5 in decimals; on the leg going south, at -90,
        // the symbol stands at -44.5. Both sides go through turn, as -44.5 and 315.5 are the same
        // direction.
        EXPECT_NEAR(turn(s.rotation), turn(DMSToDEG(c.rotate) * kPi / 180.0 + theta), 1e-9);
        EXPECT_EQ(s.scale.sx, c.scaleX);
        EXPECT_EQ(s.scale.sy, 0.5);
        EXPECT_EQ(s.block, L"STRFLOW");
        EXPECT_EQ(s.layer, L"SERIES");
        EXPECT_EQ(s.source, srcSymbol);
        EXPECT_EQ(s.link, L"") << "series symbols link to no point";
    }
    EXPECT_EQ(layerInfo(L"SERIES").color, 4) << "the colour of the code's entry";
}

// An interval of 0 or less gives one symbol. So does 1e-300, since 1 + 1e-300 is still 1 in a
// double and the position would never move on. The north-east leg is 12.5 long, so its last base
// point may lie up to 11.5.
INSTANTIATE_TEST_SUITE_P(
    CodeProcessing, LineSeries,
    ::testing::Values(
        // The symbol is 1 long with its base at its left edge.
        LineCase{"interval_5_on_a_12_unit_leg", 12, 0, 5, 1, 0, {1, 6, 11}},
        LineCase{"a_leg_going_north_east", 7.5, 10, 5, 1, 0, {1, 6, 11}},
        LineCase{"a_table_rotation_adds_to_the_leg", 0, -12, 5, 1, 45.3, {1, 6, 11}},
        LineCase{"scale_2_makes_the_symbol_2_long", 12, 0, 5, 2, 0, {2, 7}},
        LineCase{"a_leg_shorter_than_two_symbols_gets_none", 1.5, 0, 5, 1, 0, {}},
        LineCase{"an_interval_of_0_places_one", 12, 0, 0, 1, 0, {1}},
        LineCase{"a_negative_interval_places_one", 12, 0, -3, 1, 0, {1}},
        LineCase{"an_interval_too_small_to_move_places_one", 12, 0, 1e-300, 1, 0, {1}}),
    segtest::rowName<LineCase>);

// ---- Symbols in a band --------------------------------------------------------------

struct BandCase {
    const char* name;
    double dx, dy;      // the leg from (0, 0)
    double lineOffset;  // of the entry
    double rotate;      // of the entry, packed degrees
    // createInsertSeries writes the rotation it brought into range back into the entry, so a
    // caller's entry can change: 400 becomes 40 and -50 becomes 310.
    double rotateAfter; // the entry's rotate after the call
    // Half a turn is added depending on the side: with a negative offset at rotate 200 but not
    // 100, with a positive one at 100 but not 200. So 200 at offset -2 gives 380 and 100 at offset
    // 2 gives 280. Values may leave 0 to 360, as the check passes both sides through turn.
    double turnDegrees; // symbol rotation minus the leg's direction
    std::vector<ZcGePoint3d> at;
};

void PrintTo(const BandCase& c, std::ostream* os)
{
    *os << c.name;
}

class BandSeries : public CodeTest, public ::testing::WithParamInterface<BandCase> {};

TEST_P(BandSeries, LaysTheSymbolsBesideTheLeg)
{
    const BandCase& c = GetParam();
    // The slope symbol: a box 0.5 wide and 1 high, its base in the middle,
    // stretched to 1 along the leg and |lineOffset| across, every 2.
    CCodeTemplate entry = seriesEntry(L"B", L"SLOPE", 1.0, c.lineOffset, 1.0, c.rotate);
    const double p1[3] = {0.0, 0.0, 0.0}, p2[3] = {c.dx, c.dy, 0.0};
    ASSERT_EQ(site->createInsertSeries(p1, p2, entry, L"BAND", srcSymbol), 0);
    EXPECT_DOUBLE_EQ(entry.rotate, c.rotateAfter);

    const double theta = std::atan2(c.dy, c.dx);
    const std::vector<Insert> made = inserts();
    ASSERT_EQ(made.size(), c.at.size());
    for (std::size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(made[i].at.x, c.at[i].x, 1e-9);
        EXPECT_NEAR(made[i].at.y, c.at[i].y, 1e-9);
        EXPECT_NEAR(turn(made[i].rotation), turn(theta + c.turnDegrees * kPi / 180.0), 1e-9);
        // The box is 0.5 wide and must fill a symbolWidth of 1, hence 2. Across, its height of 1
        // is stretched to the size of the offset; the sign picks the side and does not mirror the
        // symbol.
        EXPECT_NEAR(made[i].scale.sx, 2.0, 1e-12);
        EXPECT_NEAR(made[i].scale.sy, std::fabs(c.lineOffset), 1e-12);
    }
}

// Along +x a positive offset lies to the right, below the leg.
const std::vector<ZcGePoint3d> kRight = {{2.5, -1, 0}, {4.5, -1, 0}, {6.5, -1, 0}, {8.5, -1, 0}};
// The band begins as far along the leg as it is wide: at offset 2 and width 1 the first symbol
// fills 2 to 3, so its middle is 2.5. The step is interval plus width, 2. The fourth symbol ends
// at 9; a fifth would end at 11, past the leg of 10. Across, the middle is half the offset from
// the leg.
const std::vector<ZcGePoint3d> kLeft = {{2.5, 1, 0}, {4.5, 1, 0}, {6.5, 1, 0}, {8.5, 1, 0}};

// The leg of 2.9 is short of the 3 that offset and width need, so nothing is placed and the call
// still succeeds.
INSTANTIATE_TEST_SUITE_P(
    CodeProcessing, BandSeries,
    ::testing::Values(
        BandCase{"offset_minus_2_rotate_100", 10, 0, -2, 100, 100, 100, kLeft},
        BandCase{"offset_minus_2_rotate_200_turns_half_round", 10, 0, -2, 200, 200, 380, kLeft},
        BandCase{"offset_2_rotate_100_turns_half_round", 10, 0, 2, 100, 100, 280, kRight},
        BandCase{"offset_2_rotate_200", 10, 0, 2, 200, 200, 200, kRight},
        BandCase{"right_of_a_leg_going_north_is_east",
                 0,
                 10,
                 2,
                 0,
                 0,
                 180,
                 {{1, 2.5, 0}, {1, 4.5, 0}, {1, 6.5, 0}, {1, 8.5, 0}}},
        // The turn is taken before the entry's rotation is brought into
        // range; the half turn is decided after.
        BandCase{"rotate_400_is_kept_as_40", 10, 0, 2, 400, 40, 580, kRight},
        BandCase{"rotate_minus_50_is_kept_as_310", 10, 0, 2, -50, 310, -50, kRight},
        BandCase{"a_leg_shorter_than_offset_and_width_gets_none", 2.9, 0, 2, 0, 0, 0, {}}),
    segtest::rowName<BandCase>);

TEST_F(CodeTest, ABandThatCannotBeLaidIsRefusedAndOneThatDoesNotMoveOnPlacesOne)
{
    const double p1[3] = {0.0, 0.0, 0.0}, p2[3] = {10.0, 0.0, 0.0};
    CCodeTemplate noWidth = seriesEntry(L"B", L"SLOPE", 1.0, 2.0, 0.0);
    EXPECT_EQ(site->createInsertSeries(p1, p2, noWidth, L"BAND", srcSymbol), RTERROR);
    // A symbol without height cannot be stretched across the band.
    defineBlock(L"FLAT", {{0.0, 0.0, 1.0, 0.0}});
    // FLAT is one line along x, so its box has height 0, and the scale across is the offset
    // divided by that height.
    CCodeTemplate flat = seriesEntry(L"B", L"FLAT", 1.0, 2.0, 1.0);
    EXPECT_EQ(site->createInsertSeries(p1, p2, flat, L"BAND", srcSymbol), RTERROR);
    CCodeTemplate missing = seriesEntry(L"B", L"NOSUCH", 1.0, 2.0, 1.0);
    EXPECT_EQ(site->createInsertSeries(p1, p2, missing, L"BAND", srcSymbol), RTERROR);
    missing.lineOffset = 0.0;
    EXPECT_EQ(site->createInsertSeries(p1, p2, missing, L"BAND", srcSymbol), RTERROR);
    EXPECT_TRUE(inserts().empty());

    // interval + symbolWidth = 0: the first symbol, then no step.
    CCodeTemplate still = seriesEntry(L"B", L"SLOPE", -1.0, 2.0, 1.0);
    EXPECT_EQ(site->createInsertSeries(p1, p2, still, L"BAND", srcSymbol), 0);
    ASSERT_EQ(inserts().size(), 1u);
    // The single symbol sits where a band's first would, 2 + 0.5 along the leg: a step of 0 ends
    // the series after the first placement and does not refuse it.
    EXPECT_NEAR(inserts()[0].at.x, 2.5, 1e-9);
}

// ---- One point --------------------------------------------------------------------

TEST_F(CodeTest, APointGetsItsSymbolAndElevationLinkedToIt)
{
    const std::wstring tree = addPoint(10.0, 20.0, 102.813, L"1", L"TREE");
    CCodeTemplate entry = seriesEntry(L"TREE", L"TREE", 0.0);
    entry.scaleX = 2.0;
    entry.scaleY = 3.0;
    entry.rotate = 30.0;
    entry.eleMark = 1;
    ASSERT_EQ(site->codeProcessAPt(read(tree), entry, 2.5), 0);
    const std::vector<Insert> symbols = inserts();
    ASSERT_EQ(symbols.size(), 1u);
    // The point's symbol keeps the height of the point, unlike the symbols along a leg, which are
    // laid at 0.
    EXPECT_EQ(symbols[0].at, ZcGePoint3d(10.0, 20.0, 102.813));
    EXPECT_NEAR(symbols[0].rotation, kPi / 6.0, 1e-12);
    EXPECT_EQ(symbols[0].scale.sx, 2.0);
    EXPECT_EQ(symbols[0].scale.sy, 3.0);
    EXPECT_EQ(symbols[0].layer, L"SYMBOL");
    EXPECT_EQ(symbols[0].source, srcSymbol);
    EXPECT_EQ(symbols[0].link, tree);
    const std::vector<Text> marks = texts();
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].text, L"102.81");
    EXPECT_EQ(marks[0].height, 2.5);
    EXPECT_EQ(marks[0].layer, L"ELEV");
    EXPECT_EQ(marks[0].source, srcAnnotElevMark);
    EXPECT_EQ(marks[0].link, tree);
    EXPECT_EQ(layerInfo(L"SYMBOL").color, 7);
    EXPECT_EQ(layerInfo(L"ELEV").color, 7);
}

TEST_F(CodeTest, APointSymbolComesFromTheDrawingOrItsFileOrNowhere)
{
    const std::wstring p = addPoint(10.0, 20.0, 5.0, L"1", L"X");
    CCodeTemplate entry = seriesEntry(L"X", L"NOSUCH", 0.0);
    entry.eleMark = 1;
    // A missing symbol gives -1, but the elevation does not depend on it, so a failing result can
    // still leave a new text in the drawing.
    EXPECT_EQ(site->codeProcessAPt(read(p), entry, 2.5), -1);
    EXPECT_TRUE(inserts().empty());
    EXPECT_EQ(texts().size(), 1u) << "the elevation is still written";

    // A block the drawing defines is placed although its file is missing.
    defineBlock(L"NOSUCH", {{-1.0, 0.0, 1.0, 0.0}});
    entry.eleMark = 0;
    EXPECT_EQ(site->codeProcessAPt(read(p), entry, 2.5), 0);
    ASSERT_EQ(inserts().size(), 1u);
    EXPECT_EQ(inserts()[0].block, L"NOSUCH");

    // A series entry's symbols go along its line, not on its points.
    CCodeTemplate series = seriesEntry(L"X", L"TREE", 5.0);
    // Either an interval or an offset makes an entry a series entry. Both calls succeed without
    // placing anything, so the count stays at the one NOSUCH insert.
    EXPECT_EQ(site->codeProcessAPt(read(p), series, 2.5), 0);
    series.interval = 0.0;
    series.lineOffset = -2.0;
    EXPECT_EQ(site->codeProcessAPt(read(p), series, 2.5), 0);
    EXPECT_EQ(inserts().size(), 1u);
}

// ---- A point list -------------------------------------------------------------------

TEST_F(CodeTest, ProcessingMarksThePointsAndJoinsTheirCodes)
{
    // A lining of 0 keeps the points of a code from being joined; EP keeps the value seriesEntry
    // gives it, and its two points get a segment. They carry EP1, which is looked up by its root.
    CCodeTemplate tree = seriesEntry(L"TREE", L"TREE", 0.0);
    tree.lining = 0;
    CCodeTemplate ground = seriesEntry(L"GND", L"", 0.0);
    ground.lining = 0;
    ground.eleMark = 1;
    CCodeTemplate edge = seriesEntry(L"EP", L"", 0.0);
    site->codeTable = {tree, ground, edge};

    const std::wstring t = addPoint(0, 0, 1, L"1", L"TREE");
    const std::wstring g = addPoint(5, 0, 2, L"2", L"GND");
    const std::wstring joined = addPoint(6, 0, 3, L"3", L"TREE+GND");
    const std::wstring e1 = addPoint(0, 10, 4, L"4", L"EP1");
    const std::wstring e2 = addPoint(10, 10, 5, L"5", L"EP1");
    const std::wstring w1 = addPoint(0, 20, 6, L"6", L"WALL2");
    const std::wstring w2 = addPoint(10, 20, 7, L"7", L"WALL2");
    std::vector<CString> list = site->pointHandles;
    // The result is 1 even though WALL2 is unknown to the table, and 0 for the empty list at the
    // end.
    ASSERT_EQ(site->processCodeTemplate(list), 1);

    const std::vector<Insert> symbols = inserts();
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_EQ(symbols[0].link, t);
    // GND and the unregistered WALL2 get their elevations; the point of two
    // joined codes gets nothing.
    std::vector<std::wstring> marked;
    for (const Text& m : texts())
        marked.push_back(m.link);
    EXPECT_EQ(marked, (std::vector<std::wstring>{g, w1, w2}));
    // EP1 follows the entry EP; WALL2 is joined as it is and reported with
    // its root.
    EXPECT_TRUE(segtest::joined(site->segments, e1, e2));
    EXPECT_TRUE(segtest::joined(site->segments, w1, w2));
    EXPECT_EQ(site->segments.size(), 2u);
    // Two points carry WALL2, but the message is given once, per code and not per point.
    EXPECT_EQ(count(L" WALL 코드가 등록되지 않았습니다."), 1u);
    EXPECT_TRUE(groupNames().empty());

    std::vector<CString> none;
    EXPECT_EQ(site->processCodeTemplate(none), 0);
}

TEST_F(CodeTest, ASeriesIsAGroupOfItsSymbolsAndLineWithItsSettingsAndPoints)
{
    addLinetype(L"DASHED");
    CCodeTemplate stream = seriesEntry(L"STR", L"STRFLOW", 5.0, 0.0, 0.0, 10.3, 4);
    qv::text::copyText(stream.linetype, L"DASHED");
    site->codeTable = {stream};
    // The code as the points carry it names the group.
    const std::wstring a = addPoint(0, 0, 1, L"1", L"str");
    const std::wstring b = addPoint(12, 0, 2, L"2", L"str");
    const std::wstring c = addPoint(12, 12, 3, L"3", L"str");
    std::vector<CString> list = site->pointHandles;
    ASSERT_EQ(site->processCodeTemplate(list), 1);

    EXPECT_EQ(groupNames(), (std::vector<std::wstring>{L"BLK_SER_str"}));
    const Group g = group(L"BLK_SER_str");
    EXPECT_TRUE(g.selectable);
    // Interval, offset, width and scales are written with three decimals, the packed Rotate with
    // four so that its minutes and seconds survive.
    EXPECT_EQ(g.data,
              (std::vector<std::wstring>{L"Code=str", L"Interval=5.000", L"LineOffset=0.000",
                                         L"SymbolWidth=0.000", L"ScaleX=1.000", L"ScaleY=1.000",
                                         L"Rotate=10.3000", L"Closing=0", a, b, c}));
    bool braces = false;
    for (const testsupport::Group& item : testsupport::xdataOf(
             [&] {
                 ZcDbObjectId id;
                 COpenObjectOf<ZcDbDictionary> groups(db()->groupDictionaryId());
                 groups->getAt(L"BLK_SER_str", id);
                 return id;
             }(),
             QV_APP_NAME))
        braces = braces || item.first == 1002;
    EXPECT_FALSE(braces) << "the series data has no braces";

    // Members: the six symbols of the two legs and the code polyline; the
    // segment lines stay out and keep their layer.
    std::vector<std::wstring> kinds;
    for (const ZcDbObjectId& id : g.members) {
        COpenObject open(id);
        ASSERT_TRUE(open.isOpen());
        kinds.push_back(std::wstring(open.pObj->isA()->dxfName()) + L"/" + open.pEnt->layerName());
    }
    std::sort(kinds.begin(), kinds.end());
    std::vector<std::wstring> expected(6, L"INSERT/BLK_SER_str");
    expected.push_back(L"LWPOLYLINE/BLK_SER_str");
    EXPECT_EQ(kinds, expected);
    EXPECT_EQ(site->segments.size(), 2u);
    for (const ConnectData& s : site->segments)
        EXPECT_EQ(segtest::lineEnds(s.lineHandle).layer, L"L_str");
    const LayerInfo layer = layerInfo(L"BLK_SER_str");
    EXPECT_EQ(layer.color, 4);
    EXPECT_EQ(layer.linetype, L"DASHED");
    EXPECT_TRUE(inserts(L"SYMBOL").empty()) << "no symbol on the series' points";
}

TEST_F(CodeTest, RepeatedRunsNameTheirSeriesWithTheNextSuffix)
{
    site->codeTable = {seriesEntry(L"A", L"STRFLOW", 5.0)};
    addPoint(0, 0, 1, L"1", L"A");
    addPoint(12, 0, 2, L"2", L"A");
    std::vector<CString> list = site->pointHandles;
    // Running the same list again does not replace the earlier groups. Each run finds the names in
    // use and takes the next suffix, so the symbols pile up while the segment is recognised and
    // made once.
    for (int run = 0; run < 3; ++run)
        ASSERT_EQ(site->processCodeTemplate(list), 1);
    std::vector<std::wstring> names = groupNames();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"BLK_SER_A", L"BLK_SER_A~1", L"BLK_SER_A~2"}));
    for (const std::wstring& name : names) {
        const Group g = group(name.c_str());
        EXPECT_EQ(g.members.size(), 4u) << "three symbols and the polyline";
        for (const ZcDbObjectId& id : g.members) {
            COpenObject open(id);
            EXPECT_EQ(open.pEnt->layerName(), name) << "the layer follows the group";
        }
    }
    EXPECT_EQ(site->segments.size(), 1u) << "the segment is not made twice";
}

TEST_F(CodeTest, AClosedSeriesStoresItsFirstPointTwiceAndReadsItBackOnce)
{
    CCodeTemplate fence = seriesEntry(L"F", L"STRFLOW", 5.0);
    fence.closing = 1;
    site->codeTable = {fence};
    const std::wstring a = addPoint(0, 0, 1, L"1", L"F");
    const std::wstring b = addPoint(12, 0, 2, L"2", L"F");
    const std::wstring c = addPoint(12, 12, 3, L"3", L"F");
    std::vector<CString> list = site->pointHandles;
    ASSERT_EQ(site->processCodeTemplate(list), 1);
    const Group g = group(L"BLK_SER_F");
    ASSERT_GE(g.data.size(), 3u);
    // A closed series is stored with its first handle repeated at the end, in addition to
    // Closing=1. The reader drops the repetition, so a list read back can be drawn again without
    // gaining a point.
    EXPECT_EQ(std::vector<std::wstring>(g.data.end() - 4, g.data.end()),
              (std::vector<std::wstring>{a, b, c, a}));
    // The closing leg from c to a is 16.97 long: base points at 1, 6 and 11 fit, while 16 would
    // pass the limit of 15.97.
    EXPECT_EQ(inserts(L"BLK_SER_F").size(), 3u + 3u + 3u) << "three symbols on each of 3 legs";

    std::vector<CString> back;
    CCodeTemplate entry;
    ASSERT_EQ(site->getBlockSeriesData(L"BLK_SER_F", back, entry), 0);
    EXPECT_EQ(back, (std::vector<CString>{CString(a), CString(b), CString(c)}));
    EXPECT_EQ(entry.closing, 1);
}

TEST_F(CodeTest, ABandSeriesHoldsItsCodeLineAndTheOffsetCurve)
{
    site->codeTable = {seriesEntry(L"TOP", L"SLOPE", 1.0, 4.0, 1.0)};
    addPoint(0, 0, 1, L"1", L"TOP");
    addPoint(20, 0, 2, L"2", L"TOP");
    std::vector<CString> list = site->pointHandles;
    ASSERT_EQ(site->processCodeTemplate(list), 1);
    const Group g = group(L"BLK_SER_TOP");
    std::size_t polylines = 0;
    for (const ZcDbObjectId& id : g.members)
        polylines += SiteUtil::IsEntity(id, L"LWPOLYLINE") ? 1 : 0;
    EXPECT_EQ(polylines, 2u);
    // From 4 to 5, 7 ... 19 along the leg, their middles 2 to the right.
    const std::vector<Insert> band = inserts(L"BLK_SER_TOP");
    // Offset 4 puts the first middle at 4 + 0.5; with steps of 2 the eighth is at 18.5 and its
    // symbol ends at 19. A ninth would end at 21, past the leg of 20.
    ASSERT_EQ(band.size(), 8u);
    EXPECT_NEAR(band.front().at.x, 4.5, 1e-9);
    EXPECT_NEAR(band.front().at.y, -2.0, 1e-9);
    EXPECT_NEAR(band.back().at.x, 18.5, 1e-9);
}

} // namespace
