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
