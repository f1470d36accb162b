// DrawingObjectsTest.cpp - handles and ids, layers and tables, the small entity
// readers and writers, groups and extension data.
#include "COpenObject.h"
#include "UtilTestSupport.h"

namespace {

using utiltest::Chain;

// Adds nothing to utiltest::Drawing but gives these tests a suite of their own. Each test draws
// what it needs through the base, calls SiteUtil and compares result codes: 0 is success, while a
// failure is 3, RTERROR or a Zcad status, depending on the member.
class DrawingObjects : public utiltest::Drawing {};

TEST_F(DrawingObjects, HandleTextsAndIds)
{
    const ZcDbObjectId line = addLine(0, 0, 0, 1, 1, 0);
    // Sixteen hexadecimal digits and the terminator fit exactly. The "x" put in beforehand would
    // show up in the comparison below if the call returned 0 without writing.
    wchar_t text[17] = L"x";
    ASSERT_EQ(SiteUtil::objIdToHandleStr(line, text), 0);
    EXPECT_EQ(std::wstring(text), line.handle().text());

    struct Row {
        const char* name;
        std::wstring handle;
        int result;
        bool found;
    } rows[] = {
        {"upper case", line.handle().text(), 0, true},
        {"lower case",
         [&] {
             std::wstring t = line.handle().text();
             for (wchar_t& c : t)
                 c = static_cast<wchar_t>(std::towlower(c));
             return t;
         }(),
         0, true},
        {"empty", L"", 3, false},
        {"not hexadecimal", L"12G4", 3, false},
        {"seventeen digits", L"11111111111111111", 3, false},
        {"no such object", L"FFFFFF", 3, false},
    };
    for (const auto& row : rows) {
        // Starting from the line's id makes the failing rows meaningful: id must differ from line
        // afterwards, so a failed lookup has to overwrite the id and not just return 3.
        ZcDbObjectId id = line;
        EXPECT_EQ(SiteUtil::handleStrToObjId(row.handle.c_str(), id), row.result) << row.name;
        EXPECT_EQ(id == line, row.found) << row.name;
    }

    ads_name ent;
    ASSERT_EQ(zcdbGetZdsName(ent, line), Zcad::eOk);
    wchar_t byName[17];
    EXPECT_EQ(SiteUtil::enameToHandleStr(ent, byName), 0);
    EXPECT_STREQ(byName, text);
    // Never added to a drawing, so it has no handle and is simply destroyed with the scope. byName
    // still holds the line's handle from the call above, so the empty text expected below proves
    // that a failure clears the buffer.
    ZcDbLine free(ZcGePoint3d(0, 0, 0), ZcGePoint3d(1, 0, 0));
    EXPECT_EQ(SiteUtil::objToHandleStr(&free, byName), 3) << "a free object has no handle";
    EXPECT_STREQ(byName, L"");
    wchar_t small[4];
    EXPECT_EQ(SiteUtil::objIdToHandleStr(ZcDbObjectId(), small, 4), 3);
}

TEST_F(DrawingObjects, LayersAndTables)
{
    ZcDbObjectId layer;
    ASSERT_EQ(SiteUtil::createLayer(L"CONT", 3, layer, L"NOSUCHTYPE"), 0)
        << "an unknown linetype gives CONTINUOUS";
    ZcDbObjectId again;
    // The name differs only in case, so it finds CONT. Colour 5 is ignored for a layer that
    // exists: the record read further down still has colour 3.
    ASSERT_EQ(SiteUtil::createLayer(L"cont", 5, again), 0);
    EXPECT_EQ(again, layer) << "an existing layer is returned as it is";
    ZcDbObjectId bad;
    EXPECT_EQ(SiteUtil::createLayer(L"A<B", 3, bad), Zcad::eInvalidSymbolTableName);

    // The three flags are off, frozen and locked, in that order. The 1s switch the layer off and
    // lock it, and the -1 does not freeze it.
    EXPECT_EQ(SiteUtil::SetLayerState(L"CONT", 1, -1, 1), 0);
    {
        // The inner scope ends the hold on the layer record before the later calls look at the
        // layer table again.
        COpenObject open(layer);
        ASSERT_TRUE(open.isOpen());
        auto* record = open.as<ZcDbLayerTableRecord>();
        ASSERT_NE(record, nullptr);
        EXPECT_TRUE(record->isOff());
        EXPECT_FALSE(record->isFrozen());
        EXPECT_TRUE(record->isLocked());
        EXPECT_EQ(record->color().colorIndex(), 3);
    }
    EXPECT_EQ(SiteUtil::SetLayerState(L"NOLAYER", 1, 1, 1), Zcad::eKeyNotFound);

    wchar_t* current = SiteUtil::getCLayer();
    ASSERT_NE(current, nullptr);
    EXPECT_STREQ(current, L"0");
    // The text belongs to the caller and has to be given back with zcutDelBuffer.
    zcutDelBuffer(current);

    // Table and record names match whatever their case, and an unknown table answers 0 just like a
    // missing record.
    EXPECT_EQ(SiteUtil::isTableObject(L"layer", L"CONT"), 1);
    EXPECT_EQ(SiteUtil::isTableObject(L"LTYPE", L"continuous"), 1);
    EXPECT_EQ(SiteUtil::isTableObject(L"BLOCK", L"NOBLOCK"), 0);
    EXPECT_EQ(SiteUtil::isTableObject(L"NOTABLE", L"0"), 0);
}

TEST_F(DrawingObjects, EntityReadersAndWriters)
{
    const ZcDbObjectId line = addLine(1, 2, 3, 4, 5, 6);
    ZcGePoint3dArray pts;
    // The two heights differ, 1 and 2, so finding 2.5 at both vertices later shows that setEntZ
    // wrote each of them.
    pts.append(ZcGePoint3d(0, 0, 1));
    pts.append(ZcGePoint3d(1, 0, 2));
    const ZcDbObjectId poly3d = add(new ZcDb3dPolyline(ZcDb::k3dSimplePoly, pts, false));
    const ZcDbObjectId text =
        add(new ZcDbText(ZcGePoint3d(0, 0, 9), L"T", ZcDbObjectId(), 1.0, 0.0));

    EXPECT_EQ(SiteUtil::IsEntity(line, L"line"), 1);
    EXPECT_EQ(SiteUtil::IsEntity(poly3d, L"POLYLINE"), 1);
    EXPECT_EQ(SiteUtil::IsEntity(line, L"POINT"), 0);
    EXPECT_EQ(SiteUtil::IsEntity(ZcDbObjectId(), L"LINE"), 0);

    // Ends at z 10 and 20 give setEntZ something to flatten: both must read 2.5 afterwards.
    const double s[3] = {0, 0, 10}, e[3] = {5, 5, 20};
    ASSERT_EQ(SiteUtil::modifyLinePts(line, s, e), 0);
    double rs[3], re[3];
    ASSERT_EQ(SiteUtil::getLinePts(line, rs, re), 0);
    EXPECT_EQ(rs[2], 10.0);
    EXPECT_EQ(re[0], 5.0);
    EXPECT_EQ(SiteUtil::modifyLinePts(text, s, e), RTERROR);

    // One member serves a line, a 3D polyline and a text; the hatch further down is a kind it
    // refuses with RTERROR.
    for (const ZcDbObjectId& id : {line, poly3d, text})
        ASSERT_EQ(SiteUtil::setEntZ(id, 2.5), 0);
    ASSERT_EQ(SiteUtil::getLinePts(line, rs, re), 0);
    EXPECT_EQ(rs[2], 2.5);
    EXPECT_EQ(re[2], 2.5);
    std::vector<TPolyVertex> v;
    ASSERT_EQ(SiteUtil::getPolyVertices(poly3d, v), 0);
    EXPECT_EQ(v[0].z, 2.5);
    EXPECT_EQ(v[1].z, 2.5);
    EXPECT_EQ(v[1].x, 1.0);
    const ZcDbObjectId hatch = add(new ZcDbHatch);
    EXPECT_EQ(SiteUtil::setEntZ(hatch, 1.0), RTERROR);

    EXPECT_EQ(SiteUtil::deleteEntity(text), 0);
    EXPECT_TRUE(text.isErased());
}

TEST_F(DrawingObjects, AppendEntityOwnershipAndResults)
{
    // Extended data of an application the drawing does not know yet.
    auto* tagged = new ZcDbLine(ZcGePoint3d(0, 0, 0), ZcGePoint3d(1, 0, 0));
    resbuf* xdata = zcutBuildList(1001, L"NEWAPP", 1000, L"X", 0);
    ASSERT_EQ(tagged->setXData(xdata), Zcad::eOk);
    // The chain can go as soon as setXData returns, because the entity keeps its own copy.
    zcutRelRb(xdata);
    ZcDbObjectId id;
    // With false as the last argument the entity stays open for write, so tagged remains usable
    // until the close below. The append also registers NEWAPP, which the next check finds in the
    // APPID table.
    ASSERT_EQ(SiteUtil::appendEntity(id, tagged, false), 0);
    EXPECT_EQ(SiteUtil::isTableObject(L"APPID", L"NEWAPP"), 1);
    EXPECT_TRUE(tagged->isWriteEnabled()) << "left open for the caller";
    tagged->close();

    ZcDbObjectId again;
    EXPECT_EQ(SiteUtil::appendEntity(again, tagged, nullptr, nullptr, true), Zcad::eFailedToAppend)
        << "already in the drawing";
    EXPECT_TRUE(again.isNull());

    auto* loose = new ZcDbLine(ZcGePoint3d(0, 0, 0), ZcGePoint3d(1, 0, 0));
    // A failed append does not take the entity over. That is why the same pointer can be passed
    // again for model space below, after which the drawing owns it and nothing here deletes it.
    EXPECT_EQ(SiteUtil::appendEntity(again, loose, L"NOBLOCK", nullptr, true), Zcad::eKeyNotFound);
    EXPECT_TRUE(loose->objectId().isNull()) << "stays the caller's";
    EXPECT_EQ(SiteUtil::appendEntity(again, loose, ZCDB_MODEL_SPACE, db(), true), 0);
    EXPECT_EQ(entities().back(), again);
    EXPECT_EQ(SiteUtil::appendEntity(again, nullptr, true), RTERROR);
}

TEST_F(DrawingObjects, LockedLayerRefusesChanges)
{
    ZcDbObjectId layer;
    ASSERT_EQ(SiteUtil::createLayer(L"LOCKED", 7, layer), 0);
    ZcDbObjectId line;
    const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
    // The line has to be drawn before the layer is locked, so that the lock is what the later
    // changes run into.
    ASSERT_EQ(SiteUtil::createLine(a, b, L"LOCKED", srcGrid, nullptr, nullptr, &line), 0);
    ASSERT_EQ(SiteUtil::SetLayerState(L"LOCKED", -1, -1, 1), 0);
    EXPECT_EQ(SiteUtil::deleteEntity(line), Zcad::eOnLockedLayer);
    EXPECT_EQ(SiteUtil::setEntZ(line, 5.0), Zcad::eOnLockedLayer);
    EXPECT_FALSE(line.isErased());
}

TEST_F(DrawingObjects, GroupsByIdAndName)
{
    const ZcDbObjectId a = addLine(0, 0, 0, 1, 0, 0);
    const ZcDbObjectId b = addLine(0, 1, 0, 1, 1, 0);
    ZcDbObjectId group;
    ASSERT_EQ(SiteUtil::createGroup(group, L"BLK_SER_A"), 0);
    ZcDbObjectId other;
    EXPECT_EQ(SiteUtil::createGroup(other, L"BLK_SER_A"), Zcad::eDuplicateKey);
    EXPECT_EQ(SiteUtil::appendToGroup(group, a), 0);
    EXPECT_EQ(SiteUtil::appendToGroup(L"BLK_SER_A", b), 0);
    // The second append of b is refused and not counted, so the group ends with 2 entities, one
    // added by id and one by name.
    EXPECT_EQ(SiteUtil::appendToGroup(L"BLK_SER_A", b), Zcad::eDuplicateKey);
    EXPECT_EQ(SiteUtil::appendToGroup(L"NOGROUP", b), Zcad::eKeyNotFound);
    // Opened only after the appends, so this holder cannot stand in the way of their own opens.
    COpenObject open(group);
    auto* g = open.as<ZcDbGroup>();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->numEntities(), 2u);
    EXPECT_TRUE(g->isSelectable());
}

TEST_F(DrawingObjects, ExtensionDataIsReplacedNotAppended)
{
    const ZcDbObjectId point = add(new ZcDbPoint(ZcGePoint3d(0, 0, 0)));
    EXPECT_EQ(SiteUtil::getXtnData(point, L"PTANNOT"), nullptr);
    resbuf* first =
        zcutBuildList(300, L"SOURCE=105,2A", 300, L"SOURCE=107,2B", 300, L"FSIZE=1.000,3,2", 0);
    resbuf* second = zcutBuildList(300, L"SOURCE=114,2C", 0);
    // Three items are written first and one afterwards. Merging would leave four and overwriting
    // in place would leave two old ones, but only SOURCE=114,2C may be read back.
    ASSERT_EQ(SiteUtil::addXtnData(point, L"PTANNOT", first), 0);
    ASSERT_EQ(SiteUtil::addXtnData(point, L"PTANNOT", second), 0);
    resbuf* read = SiteUtil::getXtnData(point, L"PTANNOT");
    EXPECT_EQ(utiltest::chainOf(read), (Chain{{300, L"SOURCE=114,2C"}}));
    // The chain returned is the caller's to release, separate from first and second, which
    // addXtnData leaves with the caller as well.
    zcutRelRb(read);
    EXPECT_EQ(SiteUtil::getXtnData(point, L"OTHER"), nullptr);
    EXPECT_EQ(SiteUtil::addXtnData(point, L"PTANNOT", nullptr), RTERROR);
    EXPECT_EQ(SiteUtil::addXtnData(ZcDbObjectId(), L"PTANNOT", first), Zcad::eNullObjectId);
    zcutRelRb(first);
    zcutRelRb(second);
}

TEST_F(DrawingObjects, OpenObjectClosesOnEveryWayOut)
{
    const ZcDbObjectId line = addLine(0, 0, 0, 1, 0, 0);
    {
        COpenObject write(line, ZcDb::kForWrite);
        ASSERT_EQ(write.error, Zcad::eOk);
        ASSERT_NE(write.pEnt, nullptr);
        // The first holder is still alive here, so this open must fail and leave pObj null.
        COpenObject second(line, ZcDb::kForWrite);
        EXPECT_NE(second.error, Zcad::eOk) << "open for write already";
        EXPECT_EQ(second.pObj, nullptr);
    }
    // Succeeds only because the destructor of write closed the line at the end of the block above.
    COpenObject again(line, ZcDb::kForWrite);
    EXPECT_EQ(again.error, Zcad::eOk) << "closed by the first holder";
    EXPECT_EQ(again.close(), Zcad::eOk);
    EXPECT_FALSE(again.isOpen());
    COpenObject none(ZcDbObjectId(), ZcDb::kForRead);
    EXPECT_EQ(none.error, Zcad::eNullObjectId);
}

// A member whose open fails answers with the host's status of that open.
TEST_F(DrawingObjects, AFailedOpenGivesTheHostsStatus)
{
    const ZcDbObjectId line = addLine(0, 0, 0, 1, 0, 0);
    const ZcDbObjectId erased = addLine(0, 1, 0, 1, 1, 0);
    ASSERT_EQ(SiteUtil::deleteEntity(erased), 0);
    ZcDbObjectId layer;
    ASSERT_EQ(SiteUtil::createLayer(L"HELD", 7, layer), 0);
    const double a[3] = {0, 0, 0}, b[3] = {2, 0, 0};
    resbuf* chain = zcutBuildList(300, L"X", 0);

    EXPECT_EQ(SiteUtil::deleteEntity(erased), Zcad::eWasErased);
    EXPECT_EQ(SiteUtil::deleteEntity(layer), Zcad::eNotThatKindOfClass) << "no entity";
    // A line passed as the group id gives the same status as an unknown group name, not the
    // eNotThatKindOfClass that deleteEntity gives for a layer.
    EXPECT_EQ(SiteUtil::appendToGroup(line, line), Zcad::eKeyNotFound) << "no group";
    {
        // Both holders live until the end of the block, so each member called inside it meets an
        // object already open for write.
        COpenObject held(line, ZcDb::kForWrite);
        COpenObject heldLayer(layer, ZcDb::kForWrite);
        ASSERT_TRUE(held.isOpen() && heldLayer.isOpen());
        EXPECT_EQ(SiteUtil::modifyLinePts(line, a, b), Zcad::eWasOpenForWrite);
        EXPECT_EQ(SiteUtil::setEntZ(line, 3.0), Zcad::eWasOpenForWrite);
        EXPECT_EQ(SiteUtil::addXtnData(line, L"NAME", chain), Zcad::eWasOpenForWrite);
        EXPECT_EQ(SiteUtil::SetLayerState(L"HELD", 1, -1, -1), Zcad::eWasOpenForWrite);
    }
    // These calls failed while the holders lived; success now also shows that the failed attempts
    // left nothing open.
    EXPECT_EQ(SiteUtil::modifyLinePts(line, a, b), 0) << "every holder closed what it opened";
    EXPECT_EQ(SiteUtil::addXtnData(line, L"NAME", chain), 0);
    zcutRelRb(chain);
}

TEST_F(DrawingObjects, TypedOpenObjectRefusesAnotherClassAndClosesWhatItTookOver)
{
    const ZcDbObjectId line = addLine(0, 0, 0, 1, 0, 0);
    {
        // The line exists but is no point. The typed holder must close it again at once, since the
        // next open for write happens while point is still in scope.
        COpenObjectOf<ZcDbPoint> point(line, ZcDb::kForWrite);
        EXPECT_EQ(point.error, Zcad::eNotThatKindOfClass);
        EXPECT_FALSE(point.isOpen());
        COpenObjectOf<ZcDbLine> typed(line, ZcDb::kForWrite);
        ASSERT_EQ(typed.error, Zcad::eOk) << "the refused open left nothing open";
        EXPECT_EQ(typed->startPoint(), ZcGePoint3d(0, 0, 0));
    }
    // An append leaves the new entity open for write: the holder that takes
    // it over closes it.
    ZcDbObjectId added;
    auto* circle = new ZcDbCircle(ZcGePoint3d(5, 5, 0), ZcGeVector3d::kZAxis, 1.0);
    ASSERT_EQ(SiteUtil::appendEntity(added, circle, false), 0);
    // The temporary holder fails because the append left the circle open for write.
    EXPECT_EQ(COpenObject(added, ZcDb::kForRead).error, Zcad::eWasOpenForWrite);
    {
        // Built from a pointer, the holder opens nothing itself; it takes over the open circle and
        // closes it at the end of this block.
        COpenObjectOf<ZcDbCircle> took(circle);
    }
    EXPECT_EQ(COpenObject(added, ZcDb::kForWrite).error, Zcad::eOk);
    // A null pointer is reported like a null id, and closing the empty holder is no error.
    COpenObjectOf<ZcDbLine> none(nullptr);
    EXPECT_EQ(none.error, Zcad::eNullObjectId);
    EXPECT_EQ(none.close(), Zcad::eOk);
}

} // namespace
