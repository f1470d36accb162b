// CreatorsTest.cpp - the tagged entity creators: the exact extended data each
// writes, and what happens when the host refuses the data or the geometry
// is unusable.
#include <cmath>
#include <filesystem>
#include <functional>

#include "ScratchDir.h"
#include "UtilTestSupport.h"

namespace {

using utiltest::Chain;

// Calls the creators on a small drawing and reads back what they stored: extended data through
// xdataOf, geometry by opening the new entity, and entity counts through entities(). The tag
// checks are a table of lambdas with one signature, so a single loop can test the return code, the
// returned id, the tag and the position in the drawing. Refused calls are checked by RTERROR
// together with an unchanged entity count, which shows that nothing half-made stays behind. These
// two points are the usual insertion point and line end.
const double kOrigin[3] = {10.0, 20.0, 5.0};
const double kOther[3] = {30.0, 20.0, 6.0};

// Builds the expected chain of one application group: the application name, an opening brace, a
// 1000 string for each entry in the given order, and a closing brace. One entry therefore gives
// four pairs. Order matters, because the tests compare whole chains.
Chain tagged(std::initializer_list<std::wstring> entries)
{
    Chain c{{1001, L"QUARVELO"}, {1002, L"{"}};
    for (const std::wstring& e : entries)
        c.emplace_back(1000, e);
    c.emplace_back(1002, L"}");
    return c;
}

// Fixture whose drawing already holds a block SYM1, so that an insert has a definition to refer
// to, while the name NOBLOCK stays unknown for the refusal test.
class Creators : public utiltest::Drawing {
protected:
    void SetUp() override
    {
        // The base fixture goes first, because db() below needs the drawing it sets up.
        Drawing::SetUp();
        // A block for the insert rows.
        ZcDbBlockTable* blocks = nullptr;
        ASSERT_EQ(db()->getBlockTable(blocks, ZcDb::kForWrite), Zcad::eOk);
        auto* symbol = new ZcDbBlockTableRecord;
        symbol->setName(L"SYM1");
        // The record joins the table before the circle is appended to it. Once added it belongs to
        // the database, so it is closed below and not deleted.
        ASSERT_EQ(blocks->add(symbol), Zcad::eOk);
        symbol->appendZcDbEntity(new ZcDbCircle(ZcGePoint3d(0, 0, 0), ZcGeVector3d::kZAxis, 1.0));
        symbol->close();
        blocks->close();
    }
};

// Runs one creator per row and compares the complete extended data of the new entity, so a surplus
// entry fails as well as a missing one. An empty expected chain means that no application group
// may be written.
TEST_F(Creators, WriteTheExactTag)
{
    struct Row {
        const char* name;
        std::function<int(ZcDbObjectId*)> create;
        Chain expected;
    };
    // The corners have three different elevations, so the face is a sloping one, as in a terrain
    // band.
    const ZcGePoint3d corners[3] = {{0, 0, 1}, {4, 0, 2}, {0, 3, 3}};
    const double unit[3] = {1, 1, 1};
    const std::vector<TPolyVertex> vertices = {{0, 0, 7, 0}, {10, 0, 7, 0.5}, {10, 10, 7, 0}};
    const Row rows[] = {
        {"line with a source code",
         [&](ZcDbObjectId* id) {
             // The numeric value of the source code goes into the tag as decimal text: srcDtmTin
             // gives SOURCE=201.
             return SiteUtil::createLine(kOrigin, kOther, L"TRILINE", srcDtmTin, nullptr, nullptr,
                                         id);
         },
         tagged({L"SOURCE=201"})},
        {"plain line carries no group",
         [&](ZcDbObjectId* id) {
             return SiteUtil::createLine(kOrigin, kOther, L"L", srcPlain, nullptr, nullptr, id);
         },
         {}},
        {"untagged line carries no group",
         [&](ZcDbObjectId* id) {
             return SiteUtil::createLine(kOrigin, kOther, L"L", srcNone, nullptr, nullptr, id);
         },
         {}},
        {"text of code 0 with a point link has the POINT entry alone",
         [&](ZcDbObjectId* id) {
             // srcNone contributes no SOURCE entry, but the point link alone is enough to open a
             // group. Compare the untagged line above, which has neither and gets no group.
             return SiteUtil::createGenText(kOrigin, L"P7", 1.0, 0.0, 0, 0, L"T", nullptr, 256,
                                            srcNone, L"2F", nullptr, nullptr, nullptr, id);
         },
         tagged({L"POINT=2F"})},
        {"text with source, point link and id",
         [&](ZcDbObjectId* id) {
             // With all three links given, the entries come in the fixed order SOURCE, POINT, ID.
             // Code that reads the tag by position would break if this order changed.
             return SiteUtil::createGenText(kOrigin, L"W", 1.0, 0.0, 1, 0, L"T", nullptr, 256,
                                            srcAnnotCode, L"2F", L"A9", nullptr, nullptr, id);
         },
         tagged({L"SOURCE=107", L"POINT=2F", L"ID=A9"})},
        {"decimal-point text of an annotation",
         [&](ZcDbObjectId* id) {
             return SiteUtil::createDPText(kOrigin, L"12.34", 1.0, 0.0, L"ELEV", nullptr, 256,
                                           srcAnnotElevMark, L"3C", nullptr, nullptr, id);
         },
         tagged({L"SOURCE=105", L"POINT=3C"})},
        {"polyline of a code line",
         [&](ZcDbObjectId* id) {
             return SiteUtil::createPolyline(vertices, 1, L"L_W", srcCodeLine, nullptr, nullptr,
                                             id);
         },
         tagged({L"SOURCE=112"})},
        {"3D face of an analysis band",
         [&](ZcDbObjectId* id) {
             return SiteUtil::createFace(3, corners, 3, L"BAND", srcDtmAnalysis, nullptr, nullptr,
                                         id);
         },
         tagged({L"SOURCE=200"})},
        {"symbol insert linked to its point",
         [&](ZcDbObjectId* id) {
             return SiteUtil::createInsert(L"SYM1", kOrigin, L"SYM", unit, srcSymbol, L"4D", 0.0,
                                           nullptr, nullptr, id);
         },
         tagged({L"SOURCE=106", L"POINT=4D"})},
        {"survey point with empty code and number",
         [&](ZcDbObjectId* id) {
             // Null code, number and attribute pointers still produce their three entries, with
             // empty text for the first two and 0 for the word. A point thus has the same entry
             // layout whether or not its data is known.
             return SiteUtil::createPoint(1, 2, 3, L"NOCODE", nullptr, nullptr, nullptr, nullptr,
                                          nullptr, id);
         },
         tagged({L"CODE=", L"PNO=", L"ATTRIB=0"})},
        {"survey point of a joined code",
         [&](ZcDbObjectId* id) {
             // The word goes in as 0x80, which is 128, and is written as 136. The code A+B is a
             // joined one, so bit 0x8 is added and the bit already there is kept: 128 + 8 = 136.
             int attrib = 0x80;
             return SiteUtil::createPoint(1, 2, 3, L"A", L"A+B", L"12", &attrib, nullptr, nullptr,
                                          id);
         },
         tagged({L"CODE=A+B", L"PNO=12", L"ATTRIB=136"})},
    };
    for (const Row& row : rows) {
        // A fresh null id for each row, so the null check below proves that this creator filled it
        // in.
        ZcDbObjectId id;
        ASSERT_EQ(row.create(&id), 0) << row.name;
        ASSERT_FALSE(id.isNull()) << row.name;
        EXPECT_EQ(xdataOf(id), row.expected) << row.name;
        // entities() lists the drawing in order, so the last one must be the entity just made.
        // Other tests here rely on this and use entities().back() in place of an id.
        EXPECT_EQ(entities().back(), id) << row.name << ": the new entity is the last one";
    }
}

// Extended data can only be attached under a registered application name, so a creator has to add
// the APPID record itself when the drawing lacks it.
TEST_F(Creators, RegisterTheApplicationWhenMissing)
{
    // Checks the starting state first. If the name were registered already, the later check would
    // pass without the creator having done anything.
    ASSERT_EQ(SiteUtil::isTableObject(L"APPID", L"QUARVELO"), 0);
    ASSERT_EQ(SiteUtil::createLine(kOrigin, kOther, L"L", srcGrid), 0);
    EXPECT_EQ(SiteUtil::isTableObject(L"APPID", L"QUARVELO"), 1);
    // Passing an application name replaces the default one, both in the APPID table and as the
    // first pair of the tag.
    ASSERT_EQ(SiteUtil::createLine(kOrigin, kOther, L"L", srcGrid, L"OTHERAPP"), 0);
    EXPECT_EQ(SiteUtil::isTableObject(L"APPID", L"OTHERAPP"), 1);
    EXPECT_EQ(xdataOf(entities().back()),
              (Chain{{1001, L"OTHERAPP"}, {1002, L"{"}, {1000, L"SOURCE=2"}, {1002, L"}"}}));
}

TEST_F(Creators, RefuseRatherThanLeaveAnUntaggedEntity)
{
    // Extended-data strings hold at most 255 characters: the host refuses
    // the tag, and the creators then add nothing and report the failure.
    const std::wstring tooLong(300, L'F');
    const std::size_t before = entities().size();
    // The 300 characters go in as the point link here and as the survey code in the next call, so
    // both kinds of tag are refused by the host after the other arguments have proved usable.
    EXPECT_EQ(SiteUtil::createGenText(kOrigin, L"X", 1.0, 0.0, 0, 0, L"T", nullptr, 256,
                                      srcAnnotCode, tooLong.c_str()),
              RTERROR);
    EXPECT_EQ(SiteUtil::createPoint(0, 0, 0, L"NOCODE", tooLong.c_str(), L"1", nullptr, nullptr),
              RTERROR);
    // One count covers both calls: a single entity left behind by either would show up here.
    EXPECT_EQ(entities().size(), before);
}

// Each row spoils one argument and leaves the others usable, so the refusal can be put down to
// that argument.
TEST_F(Creators, RefuseUnusableArguments)
{
    struct Row {
        const char* name;
        std::function<int()> create;
    };
    // Differs from kOrigin by 1e-9 in elevation alone, so the line would be 1e-9 long, below the
    // limit of 1e-8.
    const double same[3] = {10.0, 20.0, 5.0 + 1e-9};
    // A NaN coordinate makes the length NaN, and every ordered comparison with NaN is false. A
    // test that only asks whether the length is below the limit would let this point through.
    const double nowhere[3] = {NAN, 0.0, 0.0};
    // Only the y factor is 0; one zero among the three is enough for refusal.
    const double flat[3] = {1, 0, 1};
    const std::vector<TPolyVertex> one = {{0, 0, 0, 0}};
    const ZcGePoint3d corners[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const Row rows[] = {
        {"line shorter than 1e-8",
         [&] { return SiteUtil::createLine(kOrigin, same, L"L", srcGrid); }},
        {"line to a point that is no number",
         [&] { return SiteUtil::createLine(kOrigin, nowhere, L"L", srcGrid); }},
        {"polyline of one vertex",
         [&] { return SiteUtil::createPolyline(one, 0, L"L", srcCodeLine); }},
        {"empty text",
         [&] {
             return SiteUtil::createGenText(kOrigin, L"", 1, 0, 0, 0, L"T", nullptr, 256, srcGrid);
         }},
        {"unknown horizontal mode",
         [&] {
             // The horizontal text modes run from 0 (left) to 5 (fit), so 6 is the first value
             // past the range.
             return SiteUtil::createGenText(kOrigin, L"A", 1, 0, 6, 0, L"T", nullptr, 256, srcGrid);
         }},
        {"unknown text style",
         [&] {
             // A null style name is accepted elsewhere in these tests. A name that the drawing
             // does not have is refused and not replaced by a default.
             return SiteUtil::createGenText(kOrigin, L"A", 1, 0, 0, 0, L"T", L"NOSTYLE", 256,
                                            srcGrid);
         }},
        {"insert of a block the drawing lacks",
         [&] { return SiteUtil::createInsert(L"NOBLOCK", kOrigin, L"S", nullptr, srcSymbol); }},
        {"insert with a zero scale",
         [&] { return SiteUtil::createInsert(L"SYM1", kOrigin, L"S", flat, srcSymbol); }},
        {"face of five corners",
         [&] { return SiteUtil::createFace(5, corners, 1, L"F", srcDtmTin); }},
        {"symbol drawing that does not exist",
         [&] {
             return SiteUtil::externSymbol(L"/nonexistent/folder/TREE.dwg", kOrigin, L"S", nullptr,
                                           srcSymbol);
         }},
    };
    for (const Row& row : rows) {
        // Counted again for each row, so one creator that wrongly adds an entity does not make the
        // rows after it fail too.
        const std::size_t before = entities().size();
        EXPECT_EQ(row.create(), RTERROR) << row.name;
        EXPECT_EQ(entities().size(), before) << row.name;
    }
}

TEST_F(Creators, MakeMissingLayersAndKeepExistingOnes)
{
    ZcDbObjectId red;
    // RED exists with colour 1 before the line is drawn on it. A creator that set up the layer
    // again would turn it into colour 7, which the loop below would notice.
    ASSERT_EQ(SiteUtil::createLayer(L"RED", 1, red), 0);
    ZcDbObjectId line1, line2;
    ASSERT_EQ(SiteUtil::createLine(kOrigin, kOther, L"RED", srcGrid, nullptr, nullptr, &line1), 0);
    ASSERT_EQ(SiteUtil::createLine(kOrigin, kOther, L"NEWLAYER", srcGrid, nullptr, nullptr, &line2),
              0);
    // Existing layer keeps 1, the one made on demand gets 7.
    for (auto [layer, colour] : {std::pair{L"RED", 1}, std::pair{L"NEWLAYER", 7}}) {
        ZcDbLayerTableRecord* record = nullptr;
        ZcDbLayerTable* table = nullptr;
        ASSERT_EQ(db()->getLayerTable(table, ZcDb::kForRead), Zcad::eOk);
        ASSERT_EQ(table->getAt(layer, record, ZcDb::kForRead), Zcad::eOk);
        EXPECT_EQ(record->color().colorIndex(), colour) << layer;
        // Record and table are both closed in each pass, because an object left open could block a
        // later open of it.
        record->close();
        table->close();
    }
    // The name comes back in a buffer that the caller owns and has to release with zcutDelBuffer.
    wchar_t* name = SiteUtil::getEntLayer(line2);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, L"NEWLAYER");
    zcutDelBuffer(name);
}

TEST_F(Creators, SurveyPointReturnsItsHandleAndAttributeWord)
{
    // Room for 16 hexadecimal digits and the terminator. The text in it shows whether the creator
    // really overwrites the buffer.
    wchar_t handle[17] = L"junk";
    int attrib = 0x8; // a single code clears the joined-code bit
    ZcDbObjectId id;
    ASSERT_EQ(SiteUtil::createPoint(100.5, 200.25, 12.0, L"W", L"W12", L"P1", &attrib, handle,
                                    nullptr, &id),
              0);
    // The attribute word is read and written back. Here bit 0x8 came in set, but W is a single
    // code, so the word returns as 0; with A+B the same bit is set instead.
    EXPECT_EQ(attrib, 0);
    wchar_t expected[17];
    ASSERT_EQ(SiteUtil::objIdToHandleStr(id, expected), 0);
    EXPECT_STREQ(handle, expected);
    double where[3];
    ZcDbPoint* point = nullptr;
    ASSERT_EQ(zcdbOpenObject(point, id, ZcDb::kForRead), Zcad::eOk);
    EXPECT_EQ(point->position(), ZcGePoint3d(100.5, 200.25, 12.0));
    point->close();
    // Both ends may share one array here, since the call is expected to fail and the values are
    // not used.
    EXPECT_EQ(SiteUtil::getLinePts(id, where, where), RTERROR) << "a point is no line";
}

TEST_F(Creators, PlaceTextsByTheirAnchor)
{
    ZcDbObjectId centred, dp, defaultHeight;
    // Horizontal mode 1 and vertical mode 2 ask for centre and middle. With such an alignment the
    // given point is the alignment point, so that is what is compared below, not the position.
    ASSERT_EQ(SiteUtil::createGenText(kOrigin, L"LABEL", 2.0, 0.5, 1, 2, L"T", nullptr, 3,
                                      srcDtmContour, nullptr, nullptr, nullptr, nullptr, &centred),
              0);
    ASSERT_EQ(SiteUtil::createDPText(kOrigin, L"123.45", 2.0, 0.0, L"T", nullptr, 256,
                                     srcAnnotElevMark, nullptr, nullptr, nullptr, &dp),
              0);
    // Has to come before the next creation, which passes height 0 and so reads the drawing's
    // current text size.
    db()->setTextsize(3.5);
    ASSERT_EQ(SiteUtil::createGenText(kOrigin, L"H", 0.0, 0.0, 0, 0, L"T", nullptr, 256, srcGrid,
                                      nullptr, nullptr, nullptr, nullptr, &defaultHeight),
              0);

    ZcDbText* text = nullptr;
    ASSERT_EQ(zcdbOpenObject(text, centred, ZcDb::kForRead), Zcad::eOk);
    EXPECT_EQ(text->horizontalMode(), ZcDb::kTextCenter);
    EXPECT_EQ(text->verticalMode(), ZcDb::kTextVertMid);
    EXPECT_EQ(text->alignmentPoint(), ZcGePoint3d(10, 20, 5));
    EXPECT_DOUBLE_EQ(text->rotation(), 0.5);
    EXPECT_EQ(text->colorIndex(), 3);
    text->close();

    // The middle of the decimal point lies on the given point.
    ASSERT_EQ(zcdbOpenObject(text, dp, ZcDb::kForRead), Zcad::eOk);
    // Distance from the start of the text to the middle of the point: the width of 123 plus half
    // the width of the point, at the height and width factor in use. The text is not rotated, so
    // it has to start this far left of x = 10.
    const double before = host::textWidth(L"123", 2.0, text->widthFactor()) +
                          host::textWidth(L".", 2.0, text->widthFactor()) / 2.0;
    // Default alignment makes position() the place where the text begins; otherwise the x compared
    // below would say nothing about the decimal point.
    EXPECT_TRUE(text->isDefaultAlignment());
    EXPECT_NEAR(text->position().x, 10.0 - before, 1e-12);
    EXPECT_DOUBLE_EQ(text->position().y, 20.0);
    text->close();

    ASSERT_EQ(zcdbOpenObject(text, defaultHeight, ZcDb::kForRead), Zcad::eOk);
    EXPECT_DOUBLE_EQ(text->height(), 3.5) << "height 0 takes TEXTSIZE";
    text->close();

    // An aligned text starts at the point and keeps its natural width.
    ZcDbObjectId aligned;
    // Mode 3 is aligned text, which runs between two points. The caller gives one, so the second
    // has to be worked out from the text's own width.
    ASSERT_EQ(SiteUtil::createGenText(kOrigin, L"ABCD", 1.0, 0.0, 3, 2, L"T", nullptr, 256, srcGrid,
                                      nullptr, nullptr, nullptr, nullptr, &aligned),
              0);
    ASSERT_EQ(zcdbOpenObject(text, aligned, ZcDb::kForRead), Zcad::eOk);
    // Vertical mode 2 was asked for, but aligned text sits on the baseline, so the request is
    // dropped.
    EXPECT_EQ(text->verticalMode(), ZcDb::kTextBase);
    EXPECT_EQ(text->position(), ZcGePoint3d(10, 20, 5));
    EXPECT_NEAR(text->alignmentPoint().x, 10.0 + host::textWidth(L"ABCD", 1.0, text->widthFactor()),
                1e-12);
    text->close();
}

TEST_F(Creators, SymbolDrawingBecomesABlockOnce)
{
    // A symbol drawing "TREE.dwg" is read as TREE.dxf beside it.
    const testsupport::ScratchDir scratch("util_symbols");
    const std::string folder = scratch.path().string();
    {
        // A separate database, confined to this block, holds the symbol. It is saved and gone
        // before the drawing under test reads the file.
        ZcDbDatabase symbol;
        ZcDbBlockTableRecord* space = nullptr;
        ASSERT_EQ(zcdbOpenObject(space, symbol.modelSpaceId(), ZcDb::kForWrite), Zcad::eOk);
        space->appendZcDbEntity(new ZcDbCircle(ZcGePoint3d(0, 0, 0), ZcGeVector3d::kZAxis, 0.5));
        space->close();
        const std::wstring path = std::filesystem::path(folder + "/TREE.dxf").wstring();
        ASSERT_EQ(symbol.saveAs(path.c_str()), Zcad::eOk);
    }
    const std::wstring dwg = std::filesystem::path(folder + "/TREE.dwg").wstring();
    const double scale[3] = {2, 2, 1};
    ZcDbObjectId first, second;
    // The path names TREE.dwg, which was not written; only TREE.dxf exists in the folder. Success
    // therefore shows that the neighbouring file was used.
    ASSERT_EQ(SiteUtil::externSymbol(dwg.c_str(), kOrigin, L"SYM", scale, srcSymbol, L"5E", 0.25,
                                     nullptr, nullptr, &first),
              0);
    // The block takes its name from the file name without folder and extension.
    EXPECT_EQ(SiteUtil::isTableObject(L"BLOCK", L"TREE"), 1);
    EXPECT_EQ(xdataOf(first), tagged({L"SOURCE=106", L"POINT=5E"}));
    // The drawing is not read again once the block exists.
    std::filesystem::remove(folder + "/TREE.dxf");
    // With the file removed, this call can only succeed by using the block that is already in the
    // drawing.
    ASSERT_EQ(SiteUtil::externSymbol(dwg.c_str(), kOther, L"SYM", nullptr, srcSymbol, nullptr, 0.0,
                                     nullptr, nullptr, &second),
              0);
    ZcDbBlockReference* ref = nullptr;
    ASSERT_EQ(zcdbOpenObject(ref, first, ZcDb::kForRead), Zcad::eOk);
    EXPECT_EQ(ref->scaleFactors().sx, 2.0);
    EXPECT_DOUBLE_EQ(ref->rotation(), 0.25);
    const ZcDbObjectId block = ref->blockTableRecord();
    ref->close();
    ASSERT_EQ(zcdbOpenObject(ref, second, ZcDb::kForRead), Zcad::eOk);
    // Same definition for both inserts, not a second copy under another name.
    EXPECT_EQ(ref->blockTableRecord(), block);
    ref->close();
}

TEST_F(Creators, PolylineTakesTheFirstElevationAndBulges)
{
    // The elevations differ on purpose: 4.5 at the first point and 9 at the others. A lightweight
    // polyline has one elevation, so the third vertex must read back as 4.5.
    const ads_point points[3] = {{0, 0, 4.5}, {10, 0, 9}, {10, 10, 9}};
    ZcDbObjectId plain, bulged;
    ASSERT_EQ(SiteUtil::createPolyline(3, points, 1, L"P", srcSlopeCell, nullptr, nullptr, &plain),
              0);
    const std::vector<TPolyVertex> vertices = {{0, 0, 2, 1.0}, {10, 0, 2, 0}};
    ASSERT_EQ(SiteUtil::createPolyline(vertices, 0, L"P", srcCodeLine, nullptr, nullptr, &bulged),
              0);
    std::vector<TPolyVertex> read;
    ASSERT_EQ(SiteUtil::getPolyVertices(plain, read), 0);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[2].z, 4.5);
    // Bit 1 is the closed flag; the first polyline was created with 1 and the second, checked
    // below, with 0.
    EXPECT_EQ(SiteUtil::getPolylineFlag(plain), 1);
    ASSERT_EQ(SiteUtil::getPolyVertices(bulged, read), 0);
    // Bulge 1 is a half circle, since a bulge is the tangent of a quarter of the included angle:
    // tan(180/4 degrees) = 1.
    EXPECT_EQ(read[0].bulge, 1.0);
    EXPECT_EQ(read[0].z, 2.0);
    EXPECT_EQ(SiteUtil::getPolylineFlag(bulged), 0);
}

} // namespace
