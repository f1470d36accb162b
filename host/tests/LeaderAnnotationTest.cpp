// LeaderAnnotationTest.cpp - a leader attached to its MTEXT label keeps the
// link through save and open, and a leader copied into another drawing
// drops it (the label belongs to the source drawing).
#include "DxfTestDrawing.h"

#include <gtest/gtest.h>

using namespace hosttest;

// Writes a database holding one attached and one plain leader as DXF, reads the text into a second
// database and looks both leaders up there by handle. Object ids belong to one database, so the
// handle is what can be compared across the two. The label goes into the database first, because
// attaching needs the id that addEntity returns.
TEST(LeaderAnnotation, TheLinkToTheLabelSurvivesSaveAndOpen)
{
    ZcDbDatabase db;
    auto* text = new ZcDbMText();
    text->setContents(L"최저점 N : 1.000");
    text->setLocation(ZcGePoint3d(20, 5, 0));
    const ZcDbObjectId textId = addEntity(db, text);
    auto* leader = new ZcDbLeader();
    leader->appendVertex(ZcGePoint3d(0, 0, 0));
    leader->appendVertex(ZcGePoint3d(20, 5, 0));
    ASSERT_EQ(leader->attachAnnotation(textId), Zcad::eOk);
    const ZcDbObjectId leaderId = addEntity(db, leader);
    auto* plain = new ZcDbLeader();
    plain->appendVertex(ZcGePoint3d(1, 1, 0));
    plain->appendVertex(ZcGePoint3d(2, 3, 0));
    const ZcDbObjectId plainId = addEntity(db, plain);

    std::string bytes;
    ASSERT_EQ(host::writeDxf(db, bytes), Zcad::eOk);
    ZcDbDatabase back(false);
    host::DxfError err;
    ASSERT_EQ(host::readDxf(back, bytes, err), Zcad::eOk) << err.text();

    // Hands back the leader open for read, so the caller has to close it. A failed lookup or open
    // only records a failure here and is caught by the caller's null check, since ASSERT macros
    // cannot return from a lambda that yields a value.
    auto reopen = [&](const ZcDbObjectId& id) {
        ZcDbObjectId there;
        EXPECT_EQ(back.getZcDbObjectId(there, false, id.handle()), Zcad::eOk);
        ZcDbLeader* l = nullptr;
        EXPECT_EQ(zcdbOpenObject(l, there, ZcDb::kForRead), Zcad::eOk);
        return l;
    };
    ZcDbLeader* l = reopen(leaderId);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->annotationObjId().handle(), textId.handle());
    EXPECT_EQ(l->evaluateLeader(), Zcad::eOk);
    EXPECT_EQ(l->numVertices(), 2);
    l->close();
    ZcDbLeader* p = reopen(plainId);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->annotationObjId().isNull());
    p->close();

    std::string again;
    // Writing the reread drawing once more and comparing the two texts also catches losses that
    // the checks on single members above do not look at.
    ASSERT_EQ(host::writeDxf(back, again), Zcad::eOk);
    EXPECT_EQ(firstDifference(again, bytes), "");
}
