// SourceSearchTest.cpp - reading entity-source codes and erasing by source.
#include "UtilTestSupport.h"

namespace {

// Checks reading an entity's SOURCE code and erasing entities by it, on a small drawing that is
// rebuilt for each test. SetUp fills the drawing through the SiteUtil creators, adds one polyline
// with hand-written extended data, and keeps the ids in members. The tests compare getEntSource
// with the code expected of each id, or call deleteEntBySource and then look at isErased. The
// expected deletion counts rest on this set, in which four entities carry code 202.
class SourceSearch : public utiltest::Drawing {
protected:
    // One entity of each kind the terrain library draws, and some it must not
    // touch.
    void SetUp() override
    {
        // The base class has to make its drawing the working database first; everything below is
        // created in it.
        Drawing::SetUp();
        const double a[3] = {0, 0, 0}, b[3] = {10, 0, 0}, c[3] = {10, 10, 0};
        const std::vector<TPolyVertex> v = {{0, 0, 50, 0}, {10, 10, 50, 0}};
        // A failed ASSERT in SetUp makes gtest skip the test body, so no test runs on ids that
        // were left null.
        ASSERT_EQ(
            SiteUtil::createPolyline(v, 0, L"CONT", srcDtmContour, nullptr, nullptr, &contour), 0);
        ASSERT_EQ(SiteUtil::createGenText(a, L"50", 1, 0, 1, 2, L"LBL", nullptr, 256, srcDtmContour,
                                          nullptr, nullptr, nullptr, nullptr, &label),
                  0);
        ASSERT_EQ(
            SiteUtil::createLine(a, c, L"CONT", srcDtmContour, nullptr, nullptr, &contourLine), 0);
        ASSERT_EQ(SiteUtil::createLine(a, b, L"TRILINE", srcDtmTin, nullptr, nullptr, &tinLine), 0);
        ASSERT_EQ(
            SiteUtil::createPoint(1, 1, 1, L"NOCODE", L"", L"1", nullptr, nullptr, nullptr, &point),
            0);
        ASSERT_EQ(SiteUtil::createLine(b, c, L"PLAIN", srcPlain, nullptr, nullptr, &plain), 0);
        ZcGePoint3dArray pts;
        pts.append(ZcGePoint3d(0, 0, 1));
        pts.append(ZcGePoint3d(5, 5, 1));
        // Gives the old-style POLYLINE a carrier of the contour code. The SOURCE=202 written below
        // must stay equal to srcDtmContour, or the deletion counts no longer hold.
        heavy = add(new ZcDb3dPolyline(ZcDb::k3dSimplePoly, pts, false));
        ZcDbEntity* ent = nullptr;
        zcdbOpenZcDbEntity(ent, heavy, ZcDb::kForWrite);
        resbuf* tag = zcutBuildList(1001, L"QUARVELO", 1002, L"{", 1000, L"SOURCE=202", 1000,
                                    L"ELEV=1.000", 1002, L"}", 0);
        ent->setXData(tag);
        zcutRelRb(tag);
        // An entity left open for write could not be opened again by the calls under test.
        ent->close();
    }
    ZcDbObjectId contour, label, contourLine, tinLine, point, plain, heavy;
};

TEST_F(SourceSearch, ReadTheCodeOfEveryKind)
{
    struct Row {
        const char* name;
        ZcDbObjectId id;
        int code;
    } rows[] = {
        {"contour polyline", contour, 202}, {"contour label", label, 202},
        {"TIN line", tinLine, 201},         {"survey point", point, 0},
        {"plain line", plain, 0},           {"heavy polyline", heavy, 202},
        {"no entity", ZcDbObjectId(), 0},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(SiteUtil::getEntSource(row.id), row.code) << row.name;
        ads_name ent;
        // A null id has no entity name, so the last row is checked through the id overload alone.
        if (!row.id.isNull() && zcdbGetZdsName(ent, row.id) == Zcad::eOk) {
            EXPECT_EQ(SiteUtil::getEntSource(ent), row.code) << row.name << " by name";
        }
    }
    EXPECT_EQ(SiteUtil::getEntSource(tinLine, L"OTHERAPP"), 0) << "another application's group";
}

// The number is read from the tag as it is stored: as a C library reads a
// long after "SOURCE=", from the first such text of the application.
TEST_F(SourceSearch, ReadTheNumberAsTheTagHoldsIt)
{
    // Extended data is accepted only under a registered application name, so without this the
    // OTHER row would fail at setXData.
    ASSERT_EQ(zcdbRegApp(L"OTHER"), RTNORM);
    // The first SOURCE entry decides even when it yields no number: "SOURCE=x" gives 0 although
    // SOURCE=9 follows. 4294967497 is 2^32 + 201 and would become 201 if cut to 32 bits, so 0 is
    // expected.
    struct Row {
        const char* name;
        const wchar_t* app;
        const wchar_t* first;
        const wchar_t* second;
        int code;
    } rows[] = {
        {"plain", L"QUARVELO", L"SOURCE=204", L"ID=1", 204},
        {"after another text", L"QUARVELO", L"ELEV=3", L"SOURCE=31", 31},
        {"the first of two", L"QUARVELO", L"SOURCE=4", L"SOURCE=5", 4},
        {"blanks and a sign", L"QUARVELO", L"SOURCE= -12", L"", -12},
        {"digits then text", L"QUARVELO", L"SOURCE=7b", L"", 7},
        {"no digits", L"QUARVELO", L"SOURCE=x", L"SOURCE=9", 0},
        {"beyond an int", L"QUARVELO", L"SOURCE=4294967497", L"SOURCE=201", 0},
        {"the key in another case", L"QUARVELO", L"source=5", L"", 0},
        {"the application in another case", L"quarvelo", L"SOURCE=8", L"", 8},
        {"another application", L"OTHER", L"SOURCE=6", L"", 0},
    };
    for (const Row& row : rows) {
        auto* pt = new ZcDbPoint(ZcGePoint3d(0, 0, 0));
        // No 1002 braces surround these strings, unlike the tag in SetUp, so reading must not
        // depend on them.
        resbuf* tag = zcutBuildList(1001, row.app, 1000, row.first, 1000, row.second, 0);
        ASSERT_EQ(pt->setXData(tag), Zcad::eOk) << row.name;
        zcutRelRb(tag);
        const ZcDbObjectId id = add(pt);
        EXPECT_EQ(SiteUtil::getEntSource(id), row.code) << row.name;
    }
}

TEST_F(SourceSearch, DeleteOnlyTheNamedTypesOfTheCode)
{
    const wchar_t* types[] = {L"POLYLINE", L"lwpolyline", L"TEXT"};
    // Of the four entities with code 202, the type list leaves out only the LINE, hence 3. The
    // lower-case "lwpolyline" shows that type names match in either case.
    EXPECT_EQ(SiteUtil::deleteEntBySource(types, 3, srcDtmContour, true), 3);
    EXPECT_TRUE(contour.isErased());
    EXPECT_TRUE(label.isErased());
    EXPECT_TRUE(heavy.isErased());
    EXPECT_FALSE(contourLine.isErased()) << "a LINE was not asked for";
    EXPECT_FALSE(tinLine.isErased());
    EXPECT_FALSE(point.isErased()) << "survey points carry no SOURCE entry";
    EXPECT_EQ(SiteUtil::deleteEntBySource(types, 3, srcDtmContour), 0) << "nothing left to erase";
}

TEST_F(SourceSearch, DeleteAnyTypeAndLeaveLockedLayers)
{
    ASSERT_EQ(SiteUtil::SetLayerState(L"LBL", -1, -1, 1), 0);
    // A null list with count 0 means every type, so contourLine now goes too. Four carry the code
    // and the label is locked, which leaves 3.
    EXPECT_EQ(SiteUtil::deleteEntBySource(nullptr, 0, srcDtmContour), 3);
    EXPECT_FALSE(label.isErased()) << "its layer is locked";
    EXPECT_TRUE(contourLine.isErased());
    EXPECT_EQ(SiteUtil::deleteEntBySource(nullptr, 0, srcPlain), 0) << "code 1 is written nowhere";
    // getEntSource gives 0 for untagged entities, yet erasing by code 0 must not take them as
    // matches.
    EXPECT_EQ(SiteUtil::deleteEntBySource(nullptr, 0, srcNone), 0);
    EXPECT_FALSE(plain.isErased());
    EXPECT_FALSE(point.isErased());
}

TEST_F(SourceSearch, DeleteWithoutADrawing)
{
    // The fixture still owns the database, so TearDown frees it as usual. RTERROR keeps this case
    // apart from 0, which means nothing matched.
    zcdbHostApplicationServices()->setWorkingDatabase(nullptr);
    EXPECT_EQ(SiteUtil::deleteEntBySource(nullptr, 0, srcDtmContour), RTERROR);
}

} // namespace
