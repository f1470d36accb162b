// AuditCommandTest.cpp - AUDIT mends in the session a drawing that the
// save's audit refuses, with the reader's repairs and, for an entity no
// repair mends, its erasure; each finding is told with what was done, and
// the mending is one step of undo.
#include <cmath>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "FlawedEntity.h"
#include "HostDxf.h"
#include "ZcDbEntities.h"
#include "ZcDbObjects.h"

namespace {

class AuditCommandTest : public HostAppTest {
protected:
    void SetUp() override
    {
        HostAppTest::SetUp();
        ZcDbBlockTable* t = nullptr;
        ASSERT_EQ(db()->getBlockTable(t, ZcDb::kForWrite), Zcad::eOk);
        auto* r = new ZcDbBlockTableRecord;
        r->setName(L"MARK");
        ASSERT_EQ(t->add(block, r), Zcad::eOk);
        auto* c = new ZcDbCircle(ZcGePoint3d(), ZcGeVector3d::kZAxis, 1);
        ASSERT_EQ(r->appendZcDbEntity(c), Zcad::eOk);
        c->close();
        r->close();
        t->close();
    }

    // The handle of bad, put in the drawing past the entry checks.
    std::wstring flawed(ZcDbEntity* bad)
    {
        return hosttest::addFlawedEntity(*db(), bad).handle().text();
    }

    bool saves(const char* name)
    {
        return db()->saveAs(host::utf8ToWide((dir / name).string()).c_str()) == Zcad::eOk;
    }

    ZcDbObjectId block;
};

TEST_F(AuditCommandTest, MendsAnInsertAtNoPointAndAnInsertOfNoBlock)
{
    const std::wstring kept = add(new ZcDbBlockReference({1, 1, 0}, block));
    const std::wstring nowhere =
        flawed(new ZcDbBlockReference(ZcGePoint3d(std::nan(""), 2, 0), block));
    const std::wstring noBlock =
        flawed(new ZcDbBlockReference(ZcGePoint3d(3, 3, 0), ZcDbObjectId()));
    const std::wstring line = add(new ZcDbLine({0, 0, 0}, {5, 0, 0}));
    const std::vector<std::wstring> all = handles();
    ASSERT_FALSE(saves("broken.dxf"));
    EXPECT_NE(db()->lastFileError().find(L"fails the audit"), std::wstring::npos);

    // Asked without fixing, the audit tells and changes nothing.
    run(L"AUDIT", {L"N"});
    EXPECT_TRUE(said(L"Fix any errors detected? [Yes/No] <N>: N"));
    EXPECT_TRUE(said(L"INSERT #" + nowhere + L": coordinate not finite."));
    EXPECT_TRUE(said(L"INSERT #" + noBlock + L": block reference to a block that does not exist."));
    EXPECT_TRUE(said(L"Total errors found 2 fixed 0"));
    EXPECT_EQ(handles(), all);
    EXPECT_FALSE(saves("broken.dxf"));

    run(L"AUDIT", {L"Y"});
    EXPECT_TRUE(said(L"INSERT #" + nowhere + L": coordinate not finite; erased."));
    EXPECT_TRUE(said(L"INSERT #" + noBlock + L": block reference to no block erased."));
    EXPECT_TRUE(said(L"Total errors found 2 fixed 2"));
    EXPECT_EQ(handles(), (std::vector<std::wstring>{kept, line}));
    EXPECT_TRUE(saves("mended.dxf")) << db()->lastFileError();
    ZcDbDatabase back(false);
    ASSERT_EQ(back.readDwgFile(host::utf8ToWide((dir / "mended.dxf").string()).c_str()), Zcad::eOk);
    EXPECT_TRUE(back.lastReadRepairs().empty());

    // One step: U gives the drawing back as it was, REDO mends it again.
    run(L"U");
    EXPECT_EQ(handles(), all);
    EXPECT_FALSE(saves("broken.dxf"));
    run(L"REDO");
    EXPECT_EQ(handles(), (std::vector<std::wstring>{kept, line}));
    EXPECT_TRUE(saves("mended.dxf")) << db()->lastFileError();

    // A sound drawing: nothing found, nothing to undo.
    const int steps = db()->numUndoGroups();
    run(L"AUDIT", {L""});
    EXPECT_EQ(count(L"Total errors found 0 fixed 0"), 1u);
    EXPECT_EQ(db()->numUndoGroups(), steps);
}

TEST_F(AuditCommandTest, RepairsAsTheReaderDoesAndErasesWhatNoRepairMends)
{
    const std::wstring kept = add(new ZcDbLine({0, 0, 0}, {5, 0, 0}));
    auto* one = new ZcDbPolyline;
    one->addVertexAt(0, {1, 1});
    const std::wstring lone = flawed(one);
    // A text whose style was erased after it was written.
    ZcDbTextStyleTable* styles = nullptr;
    ASSERT_EQ(db()->getTextStyleTable(styles, ZcDb::kForWrite), Zcad::eOk);
    auto* style = new ZcDbTextStyleTableRecord;
    style->setName(L"NARROW");
    ZcDbObjectId narrow;
    ASSERT_EQ(styles->add(narrow, style), Zcad::eOk);
    styles->close();
    const std::wstring text = add(new ZcDbText({2, 2, 0}, L"T", narrow, 2.5));
    ASSERT_EQ(style->erase(), Zcad::eOk);
    style->close();
    ASSERT_FALSE(saves("broken.dxf"));

    run(L"AUDIT", {L"Yes"});
    EXPECT_TRUE(said(L"TEXT #" + text + L": text style is not defined; set to Standard."));
    EXPECT_TRUE(said(L"LWPOLYLINE #" + lone + L": polyline with 1 vertices; erased."));
    EXPECT_TRUE(said(L"Total errors found 2 fixed 2"));
    EXPECT_EQ(handles(), (std::vector<std::wstring>{kept, text}));
    EXPECT_TRUE(saves("mended.dxf")) << db()->lastFileError();
}

} // namespace
