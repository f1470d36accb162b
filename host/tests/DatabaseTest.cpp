// DatabaseTest.cpp - objects keep their ids and handles, xdata is checked
// against registered applications, undo restores what a group changed.
#include "ZcDb.h"

#include <gtest/gtest.h>

TEST(HostDatabase, AppendOpenEraseUndo)
{
    ZcDbDatabase db;
    zcdbHostApplicationServices()->setWorkingDatabase(&db);
    ZcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(zcdbOpenObject(ms, db.modelSpaceId(), ZcDb::kForWrite), Zcad::eOk);
    db.beginUndoGroup();
    auto* pt = new ZcDbPoint(ZcGePoint3d(1, 2, 3));
    ZcDbObjectId id;
    ASSERT_EQ(ms->appendZcDbEntity(id, pt), Zcad::eOk);
    resbuf* xd = zcutBuildList(1001, L"QUARVELO", 1000, L"CODE=A", 0);
    EXPECT_EQ(pt->setXData(xd), Zcad::eRegappIdNotFound);
    EXPECT_EQ(zcdbRegApp(L"QUARVELO"), RTNORM);
    EXPECT_EQ(pt->setXData(xd), Zcad::eOk);
    zcutRelRb(xd);
    pt->close();
    ms->close();
    db.endUndoGroup();
    ads_name last;
    ASSERT_EQ(zcdbEntLast(last), RTNORM);
    ZcDbObjectId lastId;
    zcdbGetObjectId(lastId, last);
    EXPECT_EQ(lastId, id);
    EXPECT_EQ(db.undoLastGroup(), Zcad::eOk);
    EXPECT_EQ(zcdbEntLast(last), RTERROR);
    std::string dxf;
    EXPECT_EQ(host::writeDxf(db, dxf), Zcad::eOk);
    EXPECT_NE(dxf.find("AC1027"), std::string::npos);
    zcdbHostApplicationServices()->setWorkingDatabase(nullptr);
}

TEST(HostDatabase, EntitiesTakeTheDrawingsCurrentLayerColourAndLinetype)
{
    ZcDbDatabase db;
    zcdbHostApplicationServices()->setWorkingDatabase(&db);
    ZcDbLayerTable* layers = nullptr;
    ASSERT_EQ(db.getLayerTable(layers, ZcDb::kForWrite), Zcad::eOk);
    auto* layer = new ZcDbLayerTableRecord;
    layer->setName(L"FRAME");
    ZcDbObjectId layerId;
    ASSERT_EQ(layers->add(layerId, layer), Zcad::eOk);
    layer->close();
    layers->close();
    ASSERT_EQ(db.setClayer(layerId), Zcad::eOk);
    ZcCmColor red;
    red.setColorIndex(1);
    ASSERT_EQ(db.setCecolor(red), Zcad::eOk);
    ASSERT_EQ(db.setCeltype(db.continuousLinetype()), Zcad::eOk);

    // A free entity takes them by name, resolved when it is appended.
    auto* line = new ZcDbLine(ZcGePoint3d(0, 0, 0), ZcGePoint3d(1, 0, 0));
    ASSERT_EQ(line->setDatabaseDefaults(), Zcad::eOk);
    ZcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(zcdbOpenObject(ms, db.modelSpaceId(), ZcDb::kForWrite), Zcad::eOk);
    ASSERT_EQ(ms->appendZcDbEntity(line), Zcad::eOk);
    ms->close();
    EXPECT_EQ(line->layerId(), layerId);
    EXPECT_EQ(line->colorIndex(), 1);
    EXPECT_EQ(line->linetypeId(), db.continuousLinetype());
    line->close();

    ZcDbDatabase other;
    auto* point = new ZcDbPoint;
    EXPECT_EQ(point->setDatabaseDefaults(&other), Zcad::eOk);
    EXPECT_EQ(point->layerName(), L"0");
    delete point;
    zcdbHostApplicationServices()->setWorkingDatabase(nullptr);
    auto* orphan = new ZcDbPoint;
    EXPECT_EQ(orphan->setDatabaseDefaults(), Zcad::eNoDatabase);
    delete orphan;
}
