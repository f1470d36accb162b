// PointAnnotationTest.cpp - a survey point annotated: the texts and the
// symbol each option makes, where the column puts them, the PTANNOT record
// that lists them (a table of option sets), and the annotation read back
// from the record and from a selection, and erased.
#include <gtest/gtest.h>

#include "CodeTestSupport.h"
#include "HostRbChain.h"

using namespace codetest;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Shared ground for the annotation tests. A test adds a point, takes a parameter set from parmFor,
// turns on the options it wants and annotates; then it checks the texts and symbols in the drawing
// and, through recordOf, the entries stored on the point.
class AnnotationTest : public CodeTest {
protected:
    // The group-300 strings of the point's PTANNOT record.
    std::vector<std::wstring> recordOf(const std::wstring& point)
    {
        // An entry of another group is kept as a marker instead of being dropped, so an unexpected
        // group makes the comparison fail. A point without a PTANNOT record gives an empty list.
        std::vector<std::wstring> out;
        host::RbChain chain(SiteUtil::getXtnData(segtest::idOf(point), L"PTANNOT"));
        for (const resbuf* rb = chain.get(); rb != nullptr; rb = rb->rbnext)
            out.push_back(rb->restype == 300 ? rb->resval.rstring : L"(other group)");
        return out;
    }
    // Reads the point back from the drawing, so it has to exist already. No show flag is set here:
    // a test turns on what it needs and relies on the others being off by default. The rotation is
    // in degrees.
    PtAnnotParm parmFor(const std::wstring& point, double height = 2.0)
    {
        PtAnnotParm parm;
        parm.point = read(point);
        parm.textHeight = height;
        parm.coordDecimals = 3;
        parm.elevDecimals = 2;
        qv::text::copyText(parm.symbolName, L"TREE");
        parm.symbolScaleX = parm.symbolScaleY = 2.0;
        parm.symbolScaleZ = 1.0;
        parm.symbolRotation = 30.0;
        return parm;
    }
    // The line of the column a text stands on.
    static int lineOf(const Text& t, double y, double height)
    {
        return static_cast<int>(std::lround((y - t.at.y) / (1.3 * height)));
    }
};

TEST_F(AnnotationTest, EveryOptionMakesItsTextOrSymbolAndTheRecordListsThem)
{
    // This point is there to take the first place in the point list, so that the annotated one
    // gets serial 2, which differs from its point number 7.
    addPoint(0, 0, 0, L"0", L"GND");
    const std::wstring p = addPoint(100.25, 200.125, 12.5, L"7", L"TREE");
    PtAnnotParm parm = parmFor(p);
    parm.showElevMark = parm.showSymbol = parm.showCode = parm.showPointNo = 1;
    parm.showSerial = parm.showNorth = parm.showEast = parm.showElev = 1;
    ASSERT_EQ(site->pntAnnotate(parm), 0);

    struct Expected {
        int source;
        const wchar_t* text;
        const wchar_t* layer;
        int line; // of the column; -1 above the point
    };
    const Expected expected[] = {
        {srcAnnotCode, L"TREE", L"CODE", -1},    {srcAnnotPointNo, L"7", L"PNO", 1},
        {srcAnnotSerial, L"2", L"PNO", 2},       {srcAnnotNorth, L"200.125", L"COORD", 3},
        {srcAnnotEast, L"100.250", L"COORD", 4}, {srcAnnotElev, L"12.50", L"COORD", 5},
    };
    std::vector<Text> made = texts();
    // Six texts from the table and the elevation mark, which is checked on its own. The size is
    // asserted first because the loop below reads made[i + 1].
    ASSERT_EQ(made.size(), 7u);
    const Text& mark = made[0];
    EXPECT_EQ(mark.source, srcAnnotElevMark);
    EXPECT_EQ(mark.text, L"12.50");
    EXPECT_EQ(mark.layer, L"ELEV");
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const Text& t = made[i + 1];
        EXPECT_EQ(t.source, expected[i].source);
        EXPECT_EQ(t.text, expected[i].text);
        EXPECT_EQ(t.layer, expected[i].layer);
        EXPECT_EQ(t.link, p);
        EXPECT_EQ(t.height, 2.0);
        // The column stands 0.3 of the text height to the right of the point: 0.3 * 2.0 = 0.6.
        EXPECT_NEAR(t.at.x, 100.25 + 0.6, 1e-9);
        EXPECT_EQ(t.at.z, 12.5);
        if (expected[i].line < 0) {
            EXPECT_EQ(t.hMode, 1) << "the code is centred above the point";
            // One line spacing above the point, 1.3 * 2.0 = 2.6.
            EXPECT_NEAR(t.at.y, 200.125 + 2.6, 1e-9);
        } else {
            EXPECT_EQ(t.hMode, 0);
            EXPECT_EQ(lineOf(t, 200.125, 2.0), expected[i].line);
        }
    }
    const std::vector<Insert> symbol = inserts();
    ASSERT_EQ(symbol.size(), 1u);
    // The symbol is placed at elevation 0, although the point, like the texts in the table, is at
    // 12.5.
    EXPECT_EQ(symbol[0].at, ZcGePoint3d(100.25, 200.125, 0.0));
    // The parameter is 30 degrees while the insert holds radians, hence pi / 6.
    EXPECT_NEAR(symbol[0].rotation, kPi / 6.0, 1e-12);
    EXPECT_EQ(symbol[0].scale.sx, 2.0);
    EXPECT_EQ(symbol[0].layer, L"SYMBOL");
    EXPECT_EQ(symbol[0].source, srcSymbol);
    EXPECT_EQ(symbol[0].link, p);

    auto h = [](const ZcDbObjectId& id) { return id.handle().text(); };
    const std::wstring s = h(symbol[0].id);
    // SOURCE entries pair a source number with the entity's handle, and the symbol stands second,
    // between the mark and the code. FSIZE holds the text height, the coordinate decimals and the
    // elevation decimals; SYMBOL holds the handle, name, three scales and the rotation in degrees.
    EXPECT_EQ(recordOf(p),
              (std::vector<std::wstring>{
                  L"SOURCE=105," + h(made[0].id), L"SOURCE=106," + s,
                  L"SOURCE=107," + h(made[1].id), L"SOURCE=108," + h(made[2].id),
                  L"SOURCE=114," + h(made[3].id), L"SOURCE=103," + h(made[4].id),
                  L"SOURCE=113," + h(made[5].id), L"SOURCE=104," + h(made[6].id),
                  L"FSIZE=2.000,3,2", L"SYMBOL=" + s + L",TREE,2.000,2.000,1.000,30.000000"}));
}

// ---- Option sets ----------------------------------------------------------------------

enum Option : unsigned {
    // One bit per show flag, so that a table row can combine them: ElevMark | PointNo is 1 + 8 =
    // 9.
    ElevMark = 1u << 0,
    Symbol = 1u << 1,
    Code = 1u << 2,
    PointNo = 1u << 3,
    Serial = 1u << 4,
    North = 1u << 5,
    East = 1u << 6,
    Elev = 1u << 7,
};

struct OptionCase {
    const char* name;
    unsigned options;
    bool listed;                         // the point is in the point list
    std::vector<std::pair<int, int>> at; // (source, line of the column) of the texts
    std::vector<int> sources;            // of the SOURCE entries, in order
    bool fsize, symbol;                  // FSIZE and SYMBOL entries
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in failure messages
// instead of its raw bytes.
void PrintTo(const OptionCase& c, std::ostream* os)
{
    *os << c.name;
}

class AnnotationOptions : public AnnotationTest,
                          public ::testing::WithParamInterface<OptionCase> {};

TEST_P(AnnotationOptions, RecordWhatWasMade)
{
    const OptionCase& c = GetParam();
    std::wstring p = addPoint(10, 20, 3, L"P1", L"TREE");
    // Unlisting comes after the point is made and before it is annotated; the point itself stays
    // in the drawing and can still be annotated.
    if (!c.listed)
        site->unlistPt(p.c_str());
    PtAnnotParm parm = parmFor(p);
    parm.showElevMark = (c.options & ElevMark) != 0;
    parm.showSymbol = (c.options & Symbol) != 0;
    parm.showCode = (c.options & Code) != 0;
    parm.showPointNo = (c.options & PointNo) != 0;
    parm.showSerial = (c.options & Serial) != 0;
    parm.showNorth = (c.options & North) != 0;
    parm.showEast = (c.options & East) != 0;
    parm.showElev = (c.options & Elev) != 0;
    ASSERT_EQ(site->pntAnnotate(parm), 0);

    std::vector<std::pair<int, int>> at;
    // The mark and the code do not stand in the column, so a line number would mean nothing for
    // them. The mark still shows indirectly, by moving the other texts down.
    for (const Text& t : texts())
        if (t.source != srcAnnotElevMark && t.source != srcAnnotCode)
            at.emplace_back(t.source, lineOf(t, 20.0, 2.0));
    EXPECT_EQ(at, c.at);
    std::vector<int> sources;
    bool fsize = false, symbol = false;
    for (const std::wstring& entry : recordOf(p)) {
        // A match at position 0 tests for the prefix. The number starts after the seven characters
        // of "SOURCE=", and stoi stops at the comma before the handle, so "SOURCE=108,2F" gives
        // 108.
        if (entry.rfind(L"SOURCE=", 0) == 0)
            sources.push_back(std::stoi(entry.substr(7)));
        fsize = fsize || entry.rfind(L"FSIZE=", 0) == 0;
        symbol = symbol || entry.rfind(L"SYMBOL=", 0) == 0;
    }
    EXPECT_EQ(sources, c.sources);
    EXPECT_EQ(fsize, c.fsize);
    EXPECT_EQ(symbol, c.symbol);
}

INSTANTIATE_TEST_SUITE_P(
    PointAnnotation, AnnotationOptions,
    ::testing::Values(
        OptionCase{"only_the_serial_number", Serial, true, {{114, 0}}, {114}, false, false},
        OptionCase{"only_the_symbol", Symbol, true, {}, {106}, false, true},
        OptionCase{"the_elevation_mark_starts_the_column_a_line_lower",
                   ElevMark | PointNo,
                   true,
                   {{108, 1}},
                   {105, 108},
                   true,
                   false},
        OptionCase{"an_unlisted_point_gets_no_serial_and_the_rest_moves_up",
                   PointNo | Serial | North,
                   false,
                   {{108, 0}, {103, 1}},
                   {108, 103},
                   true,
                   false},
        OptionCase{"the_code_alone_gives_the_sizes", Code, true, {}, {107}, true, false},
        OptionCase{"nothing_asked_records_nothing", 0, true, {}, {}, false, false}),
    segtest::rowName<OptionCase>);

TEST_F(AnnotationTest, AFailingElevationMarkIsShownAndStillMovesTheColumn)
{
    const std::wstring p = addPoint(10, 20, 3, L"P1", L"TREE");
    // An asterisk is not allowed in a layer name, so making the elevation mark fails while the
    // other texts, on their own layers, are still made.
    qv::text::copyText(site->layerElevMark, L"ELEV*NOT A LAYER NAME");
    PtAnnotParm parm = parmFor(p);
    parm.showElevMark = parm.showPointNo = 1;
    EXPECT_EQ(site->pntAnnotate(parm), 0) << "the status of the last text, which was made";
    EXPECT_EQ(count(L"Error in annotating Ele on the point"), 1u);
    const std::vector<Text> made = texts();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].source, srcAnnotPointNo);
    // The column starts one line lower because the mark was asked for, not because it was made.
    EXPECT_EQ(lineOf(made[0], 20.0, 2.0), 1);
    const std::vector<std::wstring> record = recordOf(p);
    // The failed mark leaves no SOURCE=105 entry; what remains is the point number and the sizes.
    ASSERT_EQ(record.size(), 2u);
    EXPECT_EQ(record[0].rfind(L"SOURCE=108,", 0), 0u);
    EXPECT_EQ(record[1], L"FSIZE=2.000,3,2");

    // Failing as the last call, it is the result.
    const std::wstring q = addPoint(30, 20, 3, L"P2", L"TREE");
    // The bad layer name is still set, so the one thing asked for fails and no record is written
    // for this point.
    PtAnnotParm alone = parmFor(q);
    alone.showElevMark = 1;
    EXPECT_EQ(site->pntAnnotate(alone), RTERROR);
    EXPECT_TRUE(recordOf(q).empty());
}

// ---- Reading back and erasing --------------------------------------------------------

TEST_F(AnnotationTest, TheStatusComesBackFromTheRecordAlsoAfterTheTextsWereErased)
{
    const std::wstring p = addPoint(10, 20, 3.25, L"P1", L"MH");
    // The values differ from the defaults of parmFor, so a reader that returned those would be
    // caught.
    PtAnnotParm parm = parmFor(p, 1.5);
    parm.showElevMark = parm.showSymbol = parm.showPointNo = parm.showNorth = 1;
    parm.coordDecimals = 1;
    parm.elevDecimals = 3;
    qv::text::copyText(parm.symbolName, L"MH");
    parm.symbolScaleX = parm.symbolScaleY = 1.5;
    parm.symbolRotation = 45.0;
    ASSERT_EQ(site->pntAnnotate(parm), 0);

    PtAnnotParm back;
    back.showEast = 1; // cleared by the reader
    ZcDbObjectIdArray ids;
    ASSERT_EQ(site->getPtAnnotStatus(p.c_str(), back, ids), 0);
    EXPECT_EQ(ids.length(), 4);
    // Comparing sums checks several 0 or 1 flags at once: four flags adding up to 4 are all set,
    // and four adding up to 0 are all clear.
    EXPECT_EQ(back.showElevMark + back.showSymbol + back.showPointNo + back.showNorth, 4);
    EXPECT_EQ(back.showEast + back.showElev + back.showCode + back.showSerial, 0);
    EXPECT_EQ(back.textHeight, 1.5);
    EXPECT_EQ(back.coordDecimals, 1);
    EXPECT_EQ(back.elevDecimals, 3);
    EXPECT_STREQ(back.symbolName, L"MH");
    EXPECT_EQ(back.symbolScaleX, 1.5);
    EXPECT_EQ(back.symbolScaleZ, 1.0);
    EXPECT_EQ(back.symbolRotation, 45.0);
    EXPECT_EQ(std::wstring(back.point.handle), p);
    EXPECT_EQ(back.point.z, 3.25);

    std::vector<SurvPoint> points = {read(p)};
    ASSERT_EQ(site->deletePtAnnot(points), 0);
    EXPECT_TRUE(texts().empty());
    EXPECT_TRUE(inserts().empty());
    PtAnnotParm after;
    ZcDbObjectIdArray none;
    // RTNONE means that the record was found but none of its entities are left; a point without a
    // record, or one not in the list, gives RTERROR below.
    EXPECT_EQ(site->getPtAnnotStatus(p.c_str(), after, none), RTNONE);
    EXPECT_EQ(none.length(), 0);
    EXPECT_EQ(after.showElevMark + after.showSymbol + after.showPointNo + after.showNorth, 0);
    EXPECT_EQ(after.textHeight, 1.5) << "the sizes and the symbol stay in the record";
    EXPECT_EQ(after.elevDecimals, 3);
    EXPECT_STREQ(after.symbolName, L"MH");
    EXPECT_EQ(after.symbolRotation, 45.0);

    // Points that are not listed, or that have no record.
    const std::wstring bare = addPoint(50, 50, 1, L"P2", L"MH");
    EXPECT_EQ(site->getPtAnnotStatus(bare.c_str(), after, none), RTERROR);
    site->unlistPt(p.c_str());
    EXPECT_EQ(site->getPtAnnotStatus(p.c_str(), after, none), RTERROR);
}

TEST_F(AnnotationTest, TheStatusFromASelectionReadsTheEntitiesOfThePoint)
{
    // Both points share the same north and elevation, so their texts read alike and the entities
    // can be told apart by their link, not by content. The code MH differs from the symbol TREE,
    // which shows that the name comes from the insert.
    const std::wstring p = addPoint(10, 12.34, 12, L"P1", L"MH");
    const std::wstring q = addPoint(40, 12.34, 12, L"P2", L"MH");
    for (const std::wstring& point : {q, p}) {
        PtAnnotParm parm = parmFor(point, 1.25);
        parm.showNorth = parm.showElev = parm.showSymbol = 1;
        parm.elevDecimals = 0;
        parm.symbolRotation = 90.0;
        ASSERT_EQ(site->pntAnnotate(parm), 0);
    }
    ads_name all;
    // Mode X takes the whole drawing, so the set holds the annotation of both points. It must be
    // freed after use.
    ASSERT_EQ(zcedSSGet(L"X", nullptr, nullptr, nullptr, all), RTNORM);
    PtAnnotParm back;
    ZcDbObjectIdArray ids;
    EXPECT_EQ(site->getPtAnnotStatus(all, p.c_str(), back, ids), 0);
    zcedSSFree(all);
    EXPECT_EQ(ids.length(), 3) << "the entities of the other point are passed over";
    EXPECT_EQ(back.showNorth + back.showElev + back.showSymbol, 3);
    EXPECT_EQ(back.coordDecimals, 3) << "from 12.340";
    EXPECT_EQ(back.elevDecimals, 0) << "from 12";
    EXPECT_EQ(back.textHeight, 1.25);
    EXPECT_STREQ(back.symbolName, L"TREE");
    EXPECT_EQ(back.symbolScaleY, 2.0);
    // Compared with a tolerance because the angle is turned from degrees to radians for the insert
    // and back again.
    EXPECT_NEAR(back.symbolRotation, 90.0, 1e-9);

    ads_name empty = {0, 0};
    EXPECT_EQ(site->getPtAnnotStatus(empty, p.c_str(), back, ids), RTERROR);
}

TEST_F(AnnotationTest, DeletingErasesTheTextsAndSymbolsOfTheGivenPointsOnly)
{
    // This has to run before anything is annotated, since the error depends on a drawing without
    // tagged entities.
    std::vector<SurvPoint> points;
    EXPECT_EQ(site->deletePtAnnot(points), RTERROR) << "nothing tagged in the drawing";

    const std::wstring p = addPoint(10, 20, 3, L"P1", L"TREE");
    const std::wstring q = addPoint(40, 20, 3, L"P2", L"TREE");
    for (const std::wstring& point : {p, q}) {
        PtAnnotParm parm = parmFor(point);
        parm.showSymbol = parm.showCode = parm.showElev = 1;
        ASSERT_EQ(site->pntAnnotate(parm), 0);
    }
    const double at[3] = {10.0, 20.0, 0.0};
    // Three inserts at the same place test the choice: a second kind of symbol linked to p, which
    // goes; a code line symbol linked to p, which stays for its source; and a symbol without a
    // link, which stays because it belongs to no given point.
    ASSERT_EQ(SiteUtil::createInsert(L"TREE", at, nullptr, nullptr, srcSymbol2, p.c_str()), 0);
    ASSERT_EQ(SiteUtil::createInsert(L"TREE", at, nullptr, nullptr, srcCodeLine, p.c_str()), 0);
    ASSERT_EQ(SiteUtil::createInsert(L"TREE", at, nullptr, nullptr, srcSymbol), 0);

    points = {read(p)};
    ASSERT_EQ(site->deletePtAnnot(points), 0);
    for (const Text& t : texts())
        EXPECT_EQ(t.link, q);
    std::vector<std::pair<int, std::wstring>> left;
    for (const Insert& i : inserts())
        left.emplace_back(i.source, i.link);
    EXPECT_EQ(left, (std::vector<std::pair<int, std::wstring>>{
                        {srcSymbol, q}, {srcCodeLine, p}, {srcSymbol, L""}}));
    // Three SOURCE entries for symbol, code and elevation, then FSIZE and SYMBOL. The SOURCE
    // entries now name erased entities, so a reader must expect handles that no longer lead to
    // anything.
    EXPECT_EQ(recordOf(p).size(), 5u) << "the record stays";
}

} // namespace
