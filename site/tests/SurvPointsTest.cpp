// SurvPointsTest.cpp - survey points as tagged POINT entities: creation and
// its layer, reading and rewriting, attribute bits, the point list, deleting,
// and the natural order of point numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "SitePrivate.h"
#include "SiteTestSupport.h"
#include "ZcDbEntities.h"
#include "ZcDbObjects.h"

using sitetest::SiteTest;

namespace {

struct LayerInfo {
    int color = -1;
    std::wstring linetype;
};

LayerInfo layerInfo(ZcDbDatabase* db, const wchar_t* name)
{
    LayerInfo info;
    ZcDbLayerTable* table = nullptr;
    if (db->getLayerTable(table, ZcDb::kForRead) != Zcad::eOk)
        return info;
    ZcDbLayerTableRecord* rec = nullptr;
    if (table->getAt(name, rec, ZcDb::kForRead) == Zcad::eOk) {
        info.color = rec->color().colorIndex();
        ZcDbLinetypeTableRecord* lt = nullptr;
        if (zcdbOpenObject(lt, rec->linetypeObjectId(), ZcDb::kForRead) == Zcad::eOk) {
            const wchar_t* n = nullptr;
            lt->getName(n);
            info.linetype = n;
            lt->close();
        }
        rec->close();
    }
    table->close();
    return info;
}

} // namespace

TEST_F(SiteTest, CreatedPointReadsBack)
{
    SurvPoint pt;
    ZcDbObjectId id;
    int attrib = attrMultiCode;
    ASSERT_EQ(site->createQVPoint(10, 20, 3.5, L"MH", id, attrib, L"MH", L"P1", pt.handle, db()),
              0);
    EXPECT_EQ(attrib, 0); // recomputed from the code
    EXPECT_FALSE(id.isNull());
    EXPECT_EQ(std::wstring(pt.handle), id.handle().text());
    const SurvPoint back = read(pt.handle);
    EXPECT_EQ(back.index, -1); // not listed yet
    EXPECT_STREQ(back.code, L"MH");
    EXPECT_STREQ(back.pointNo, L"P1");
    EXPECT_DOUBLE_EQ(back.x, 10);
    EXPECT_DOUBLE_EQ(back.z, 3.5);
    site->enlistPt(pt);
    EXPECT_EQ(pt.index, 0);
    EXPECT_EQ(read(pt.handle).index, 0);
}

TEST_F(SiteTest, NewPointLayerTakesTheCodeTableEntry)
{
    CCodeTemplate fence;
    std::wcscpy(fence.code, L"FENCE");
    fence.color = 3;
    std::wcscpy(fence.linetype, L"DASHED");
    site->codeTable.push_back(fence);
    addPoint(0, 0, 0, L"1", L"FENCE12");
    addPoint(1, 0, 0, L"2", L"OTHER");
    EXPECT_EQ(layerInfo(db(), L"FENCE12").color, 3); // the root's entry (DASHED is not loaded)
    EXPECT_EQ(layerInfo(db(), L"OTHER").color, 7);
    EXPECT_EQ(layerInfo(db(), L"OTHER").linetype, L"Continuous");
    // An existing layer keeps its colour.
    addPoint(2, 0, 0, L"3", L"FENCE");
    site->codeTable[0].color = 5;
    addPoint(3, 0, 0, L"4", L"FENCE");
    EXPECT_EQ(layerInfo(db(), L"FENCE").color, 3);
}

TEST_F(SiteTest, CodeThatNoLayerNameCanHoldStillMakesAPoint)
{
    const std::wstring h = addPoint(0, 0, 0, L"1", L"A<B>C|D");
    EXPECT_STREQ(read(h).code, L"A<B>C|D");
    EXPECT_EQ(layerInfo(db(), L"A_B_C_D").color, 7);
}

TEST_F(SiteTest, CreateIntoAnotherDatabaseMakesTheLayerThere)
{
    ZcDbDatabase other;
    ZcDbObjectId id;
    int attrib = 0;
    wchar_t handle[17] = {};
    ASSERT_EQ(site->createQVPoint(0, 0, 0, L"W", id, attrib, L"W", L"1", handle, &other), 0);
    EXPECT_EQ(id.database(), &other);
    EXPECT_EQ(SiteUtil::isTableObject(L"LAYER", L"W", &other), 1);
    EXPECT_EQ(SiteUtil::isTableObject(L"LAYER", L"W", db()), 0);
}

// A reader hands the point creation the id of the layer it made for a code;
// an id that no longer names a live layer of the drawing must not be used,
// the layer is then found or made by its name as createQVPoint does.
TEST_F(SiteTest, PointOnAKnownLayerFallsBackToTheNameWhenTheIdIsStale)
{
    ZcDbDatabase other;
    auto layerIn = [](ZcDbDatabase* in, const wchar_t* name) {
        ZcDbObjectId id;
        EXPECT_EQ(SiteUtil::createLayer(name, 2, id, nullptr, in), 0);
        return id;
    };
    const ZcDbObjectId gone = layerIn(db(), L"GONE");
    {
        ZcDbLayerTableRecord* rec = nullptr;
        ASSERT_EQ(zcdbOpenObject(rec, gone, ZcDb::kForWrite), Zcad::eOk);
        ASSERT_EQ(rec->erase(), Zcad::eOk);
        rec->close();
    }
    struct Case {
        const char* name;
        const wchar_t* layer;
        ZcDbObjectId layerId;
        int layerColor; // of the layer the point ends on
    };
    const Case cases[] = {
        {"a live layer of the drawing", L"KNOWN", layerIn(db(), L"KNOWN"), 2},
        {"no layer id", L"BYNAME", ZcDbObjectId(), 7},
        {"a layer of another drawing", L"FOREIGN", layerIn(&other, L"FOREIGN"), 7},
        {"an erased layer", L"GONE", gone, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZcDbObjectId id;
        int attrib = 0;
        wchar_t handle[17] = {};
        ASSERT_EQ(site::createPointOnLayer(*site, 1, 2, 3, c.layer, c.layerId, id, attrib, c.layer,
                                           L"1", handle, db()),
                  0);
        ZcDbPoint* point = nullptr;
        ASSERT_EQ(zcdbOpenObject(point, id, ZcDb::kForRead), Zcad::eOk);
        const ZcDbObjectId on = point->layerId();
        EXPECT_EQ(point->layerName(), c.layer);
        point->close();
        EXPECT_EQ(on.database(), db());
        EXPECT_FALSE(on.isErased());
        EXPECT_EQ(layerInfo(db(), c.layer).color, c.layerColor);
        EXPECT_STREQ(read(handle).code, c.layer);
    }
}

// A reader keeps the model space open while it appends a file's points.
// The first point of a drawing that lacks the application is appended once
// the application is registered, an entity the drawing holds already is
// refused as SiteUtil::appendEntity refuses it, and the model space is free
// again afterwards, holding the points in their order.
TEST_F(SiteTest, PointsAppendedThroughTheOpenModelSpace)
{
    ZcDbDatabase other;
    ASSERT_EQ(SiteUtil::isTableObject(L"APPID", QV_APP_NAME, &other), 0);
    std::vector<ZcDbObjectId> made;
    {
        site::ModelSpaceAppender space(&other);
        for (int i = 0; i < 3; ++i) {
            ZcDbObjectId id;
            int attrib = 0;
            wchar_t handle[17] = {};
            ASSERT_EQ(site::createPointOnLayer(*site, i, 2, 3, L"W", ZcDbObjectId(), id, attrib,
                                               L"W", L"1", handle, &other, &space),
                      0);
            made.push_back(id);
        }
        EXPECT_EQ(SiteUtil::isTableObject(L"APPID", QV_APP_NAME, &other), 1);
        ZcDbPoint* listed = nullptr;
        ASSERT_EQ(zcdbOpenObject(listed, made[1], ZcDb::kForWrite), Zcad::eOk);
        ZcDbObjectId id;
        EXPECT_EQ(space.append(id, listed), Zcad::eFailedToAppend);
        EXPECT_TRUE(id.isNull());
        listed->close();
        // The model space refused nothing else meanwhile.
        auto* late = new ZcDbPoint(ZcGePoint3d(9, 9, 9));
        ASSERT_EQ(space.append(id, late), 0);
        late->close();
        made.push_back(id);
    }
    ZcDbBlockTableRecord* model = nullptr;
    ASSERT_EQ(zcdbOpenObject(model, other.modelSpaceId(), ZcDb::kForWrite), Zcad::eOk);
    EXPECT_EQ(model->entityIds(), made);
    model->close();
}

TEST_F(SiteTest, ReadingRefusesWhatIsNoSurveyPoint)
{
    SurvPoint pt;
    EXPECT_EQ(site->getPointData(CString(L""), pt), 3);
    EXPECT_NE(site->getPointData(CString(L"FFFFFF"), pt), 0);
    EXPECT_EQ(site->getPointData(CString(addPlainPoint(1, 1, 1)), pt), RTERROR);
    ZcDbObjectId lineId;
    ASSERT_EQ(SiteUtil::createLine(ZcGePoint3d(0, 0, 0), ZcGePoint3d(1, 1, 0), nullptr, srcPlain,
                                   nullptr, nullptr, &lineId),
              0);
    EXPECT_EQ(site->getPointData(CString(lineId.handle().text()), pt), RTERROR);
}

// Drawings of older releases carry the block as key and value items; such a
// point reads like any other, and a broken one is refused.
TEST_F(SiteTest, OlderBlockReadsThroughTheChain)
{
    auto tagged = [&](resbuf* block) {
        const std::wstring h = addPlainPoint(4, 5, 6);
        ZcDbObjectId id;
        EXPECT_EQ(SiteUtil::handleStrToObjId(CString(h), id, nullptr), 0);
        ZcDbPoint* point = nullptr;
        EXPECT_EQ(zcdbOpenObject(point, id, ZcDb::kForWrite), Zcad::eOk);
        zcdbRegApp(L"QUARVELO");
        EXPECT_EQ(point->setXData(block), Zcad::eOk);
        point->close();
        zcutRelRb(block);
        return h;
    };
    const std::wstring older =
        tagged(zcutBuildList(1001, L"QUARVELO", 1000, L"CODE=stale", 1000, L"CODE", 1000, L"MH",
                             1000, L"PNO", 1071, 7, 1000, L"ATTRIB", 1071, 5, 0));
    site->AddAPointToList(older.c_str());
    const SurvPoint pt = read(older);
    EXPECT_STREQ(pt.code, L"MH");
    EXPECT_STREQ(pt.pointNo, L"7");
    EXPECT_EQ(pt.attrib, 5);
    EXPECT_EQ(pt.index, 0);
    EXPECT_EQ(std::wstring(pt.handle), older);
    EXPECT_DOUBLE_EQ(pt.z, 6);

    const std::wstring broken =
        tagged(zcutBuildList(1001, L"QUARVELO", 1000, L"ATTRIB", 1071, 5, 0));
    SurvPoint out;
    EXPECT_EQ(site->getPointData(CString(broken), out), RTERROR);
}

TEST_F(SiteTest, ModifyMovesAndRewritesWithoutRecomputingTheMultiCodeBit)
{
    const std::wstring h = addPoint(0, 0, 0, L"1", L"A");
    SurvPoint pt = read(h);
    pt.x = 5;
    pt.z = 9;
    std::wcscpy(pt.code, L"A+B");
    pt.attrib = attrNoTin;
    ASSERT_EQ(site->modifyQVPoint(pt), 0);
    const SurvPoint back = read(h);
    EXPECT_DOUBLE_EQ(back.x, 5);
    EXPECT_DOUBLE_EQ(back.z, 9);
    EXPECT_STREQ(back.code, L"A+B");
    EXPECT_EQ(back.attrib, attrNoTin);
    std::wcscpy(pt.handle, L"FFFFFF");
    EXPECT_EQ(site->modifyQVPoint(pt), RTERROR);
}

TEST_F(SiteTest, AttributeBits)
{
    const std::wstring h = addPoint(0, 0, 0, L"1", L"", attrPurge);
    SurvPoint pt = read(h);
    EXPECT_EQ(site->getPtAttrib(pt, 0), 1);
    EXPECT_EQ(site->getPtAttrib(pt, attrPurge), 1);
    EXPECT_EQ(site->getPtAttrib(pt, attrPurge | attrNoTin), 0);
    // Clearing a mask the point has only part of changes nothing.
    EXPECT_EQ(site->setPtAttrib(pt, attrPurge | attrNoTin, 0, true), 0);
    EXPECT_EQ(read(h).attrib, attrPurge);
    EXPECT_EQ(site->setPtAttrib(0, attrNoTin, 1, true), 0);
    EXPECT_EQ(read(h).attrib, attrPurge | attrNoTin);
    EXPECT_EQ(site->getPtAttrib(0, attrPurge | attrNoTin), 1);
    EXPECT_EQ(site->setPtAttrib(0, attrPurge | attrNoTin, 0, true), 0);
    EXPECT_EQ(read(h).attrib, 0);
    // Without write the index form changes nothing in the drawing.
    EXPECT_EQ(site->setPtAttrib(0, attrNoTin, 1, false), 0);
    EXPECT_EQ(read(h).attrib, 0);
    EXPECT_EQ(site->getPtAttrib(5, 0), RTERROR);
    EXPECT_EQ(site->setPtAttrib(-1, 0, 1, true), RTERROR);
}

TEST_F(SiteTest, AttributeWriteThatFailsIsReported)
{
    const std::wstring h = addPoint(0, 0, 0, L"1", L"LOCKED");
    lockLayer(L"LOCKED");
    SurvPoint pt = read(h);
    EXPECT_EQ(site->setPtAttrib(pt, attrNoTin, 1, true), RTERROR);
    EXPECT_EQ(pt.attrib, 0); // the copy still tells what the drawing holds
    EXPECT_EQ(read(h).attrib, 0);
    EXPECT_EQ(site->setPtAttrib(0, attrNoTin, 1, true), RTERROR);
}

TEST_F(SiteTest, PointListKeepsTheMapInStep)
{
    const std::wstring a = addPoint(0, 0, 0, L"1");
    const std::wstring b = addPoint(1, 0, 0, L"2");
    const std::wstring c = addPoint(2, 0, 0, L"3");
    SurvPoint again = read(b);
    site->enlistPt(again); // listed already: keeps its place
    EXPECT_EQ(again.index, 1);
    EXPECT_EQ(site->GetNOfPts(), 3);
    site->unlistPt(0);
    EXPECT_EQ(site->GetNOfPts(), 2);
    EXPECT_EQ(site->getPtIndex(a.c_str()), -1);
    EXPECT_EQ(site->getPtIndex(b.c_str()), 0);
    EXPECT_EQ(site->getPtIndex(c.c_str()), 1);
    EXPECT_EQ(site->handleToIndex.size(), 2u);
    site->unlistPt(L"nothing");
    site->unlistPt(7);
    EXPECT_EQ(site->GetNOfPts(), 2);
    wchar_t out[17] = {};
    EXPECT_FALSE(site->GetPtHandle(-1, out));
    EXPECT_FALSE(site->GetPtHandle(2, out));
    EXPECT_TRUE(site->GetPtHandle(1, out));
    EXPECT_EQ(std::wstring(out), c);
    std::vector<SurvPoint> pts{read(a), read(c)};
    EXPECT_EQ(site->getPtIndex(c.c_str(), pts), 1);
    EXPECT_EQ(site->getPtIndex(L"zz", pts), -1);
    site->clearPointList();
    EXPECT_EQ(site->GetNOfPts(), 0);
    EXPECT_TRUE(site->handleToIndex.empty());
}

// A walk over the whole list reads each point as getPointData reads it, its
// index its position; a list with a handle listed twice, or a map out of
// step with it, is no positional list.
TEST_F(SiteTest, AListedPointReadsAsGetPointDataReadsIt)
{
    const std::wstring a = addPoint(0, 0, 0, L"1");
    addPoint(1, 0, 2, L"2");
    addPoint(2, 0, 4, L"3");
    ASSERT_TRUE(site::listIsPositional(*site));
    for (int i = 0; i < site->GetNOfPts(); ++i) {
        SurvPoint listed, looked;
        ASSERT_EQ(site::readListedPoint(*site, i, listed),
                  site->getPointData(site->pointHandles[std::size_t(i)], looked));
        EXPECT_EQ(listed.index, i);
        EXPECT_EQ(listed.index, looked.index);
        EXPECT_STREQ(listed.handle, looked.handle);
        EXPECT_STREQ(listed.pointNo, looked.pointNo);
        EXPECT_DOUBLE_EQ(listed.z, looked.z);
    }
    site->pointHandles.push_back(CString(a.c_str()));
    EXPECT_FALSE(site::listIsPositional(*site));
    site->pointHandles.pop_back();
    site->handleToIndex.begin()->second = 2;
    EXPECT_FALSE(site::listIsPositional(*site));
}

// Listing tries a new handle at the end of the map (enlistPt) or right after
// the handle listed before it (a reader's lister) before it searches: every
// order of handles must still give the list and map a plain insert gives.
TEST_F(SiteTest, ListingInAnyHandleOrderKeepsOneEntryPerHandle)
{
    struct Case {
        const char* name;
        std::vector<std::wstring> listed;
    };
    const Case cases[] = {
        {"rising handles of one length", {L"1A", L"1B", L"2F", L"FF"}},
        {"handles growing a digit", {L"FE", L"FF", L"100", L"101", L"1FF", L"200"}},
        {"a shorter handle between longer ones", {L"1FF", L"2", L"200", L"201"}},
        {"a shorter handle after longer ones", {L"100", L"FF", L"A"}},
        {"an older handle after newer ones", {L"30", L"31", L"2A", L"32"}},
        {"the last handle listed again", {L"40", L"41", L"41", L"42"}},
        {"an earlier handle listed again", {L"50", L"51", L"50", L"52"}},
    };
    for (const bool byLister : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (byLister ? ", by a lister" : ", by enlistPt"));
            site->clearPointList();
            SurvPoint first;
            qv::text::copyText(first.handle, L"8"); // listed before: the lister starts mid-map
            site->enlistPt(first);
            std::vector<std::wstring> expected{L"8"};
            std::optional<site::PointLister> lister;
            if (byLister)
                lister.emplace(*site);
            for (const std::wstring& h : c.listed) {
                SurvPoint pt;
                qv::text::copyText(pt.handle, h.c_str());
                if (lister)
                    lister->enlist(pt);
                else
                    site->enlistPt(pt);
                const auto at = std::find(expected.begin(), expected.end(), h);
                EXPECT_EQ(pt.index, static_cast<int>(at - expected.begin())) << "index of " << h;
                if (at == expected.end())
                    expected.push_back(h);
            }
            ASSERT_EQ(site->pointHandles.size(), expected.size());
            ASSERT_EQ(site->handleToIndex.size(), expected.size());
            for (std::size_t i = 0; i < expected.size(); ++i) {
                EXPECT_EQ(site->pointHandles[i].str(), expected[i]);
                EXPECT_EQ(site->getPtIndex(expected[i].c_str()), static_cast<int>(i))
                    << expected[i];
            }
        }
    }
}

TEST_F(SiteTest, FAddAPointListsOnlyInTheWorkingDatabase)
{
    EXPECT_EQ(site->FAddAPoint(1, 2, 3, L"NOCODE", 1, nullptr, L"9", db()), 0);
    EXPECT_EQ(site->GetNOfPts(), 1);
    EXPECT_STREQ(read(site->pointHandles[0].str()).code, L"");
    ZcDbDatabase other;
    EXPECT_EQ(site->FAddAPoint(1, 2, 3, L"NOCODE", 1, L"X", L"10", &other), 0);
    EXPECT_EQ(site->FAddAPoint(1, 2, 3, L"NOCODE", 0, L"X", L"11", db()), 0);
    EXPECT_EQ(site->GetNOfPts(), 1);
}

TEST_F(SiteTest, DeletingPoints)
{
    const std::wstring end = addPoint(0, 0, 0, L"1");
    const std::wstring free = addPoint(1, 0, 0, L"2");
    const std::wstring plain = addPlainPoint(2, 0, 0);
    ConnectData seg;
    std::wcscpy(seg.pt1Handle, end.c_str());
    std::wcscpy(seg.pt2Handle, L"99");
    site->segments.push_back(seg);

    EXPECT_EQ(site->deleteASurvPts(end.c_str()), RTERROR); // ends a segment
    EXPECT_EQ(site->getPtIndex(end.c_str()), 0);
    EXPECT_EQ(site->deleteASurvPts(plain.c_str()), 0); // a plain POINT is just erased
    EXPECT_EQ(site->deleteASurvPts(free.c_str()), 0);
    EXPECT_EQ(site->getPtIndex(free.c_str()), -1);
    EXPECT_EQ(site->GetNOfPts(), 1);
    EXPECT_EQ(site->deleteASurvPts(L"FFFFFF"), 3);
    ZcDbObjectId lineId;
    ASSERT_EQ(SiteUtil::createLine(ZcGePoint3d(0, 0, 0), ZcGePoint3d(1, 1, 0), nullptr, srcPlain,
                                   nullptr, nullptr, &lineId),
              0);
    EXPECT_EQ(site->deleteASurvPts(lineId), 3);

    addPoint(5, 5, 5, L"3");
    addPlainPoint(6, 6, 6);
    EXPECT_EQ(site->deleteAllPoint(), 2); // the two survey points left, not the plain one
    EXPECT_EQ(site->GetNOfPts(), 2);      // the list is the caller's to rebuild
}

TEST(PointNumbers, NaturalOrder)
{
    const struct {
        const wchar_t* a;
        const wchar_t* b;
    } before[] = {
        {L"A2", L"A10"},
        {L"A10", L"B1"},
        {L"B1", L"1"},
        {L"1", L"2"},
        {L"2", L"2-1"},
        {L"2-1", L"2-3"},
        {L"2-3", L"3"},
        {L"2-9", L"2-10"},
        {L"a1", L"A2"},
        {L"9-1", L"9_2"},
        {L"9", L"10"},
        // Digit runs longer than any integer still compare by value.
        {L"99999999999999", L"100000000000000"},
        {L"007", L"8"},
        {L"1-99999999999", L"1-100000000000"},
    };
    for (const auto& r : before) {
        EXPECT_LT(site::comparePointNumbers(r.a, r.b), 0) << r.a << L" < " << r.b;
        EXPECT_GT(site::comparePointNumbers(r.b, r.a), 0) << r.b << L" > " << r.a;
    }
    EXPECT_EQ(site::comparePointNumbers(L"a1", L"A1"), 0);
}

TEST_F(SiteTest, SortedListByPointNumber)
{
    for (const wchar_t* n : {L"10", L"9", L"A1", L"a2", L"B1", L"9_2", L"9-1", L"9"})
        addPoint(0, 0, 0, n);
    const std::wstring erased = site->pointHandles[2].str(); // A1
    ZcDbObjectId id;
    ASSERT_EQ(SiteUtil::handleStrToObjId(erased.c_str(), id), 0);
    ASSERT_EQ(SiteUtil::deleteEntity(id), 0);
    std::vector<int> order{42};
    EXPECT_EQ(site->GetSortedPtList(order), 7);
    // a2, B1, 9, 9 (list order kept), 9-1, 9_2, 10
    EXPECT_EQ(order, (std::vector<int>{3, 4, 1, 7, 6, 5, 0}));
}
