// DocDataTest.cpp - the per-drawing slope options: their defaults, one
// record per drawing, dropped with the drawing; and the option names the
// options dialog lists.
#include "AppTestSupport.h"
#include "DocData.h"
#include "ZcApDocManager.h"

namespace {

using DocDataTest = HostAppTest;

// EXPECT rather than ASSERT lets one run report each field that differs; a failure names a line in
// here, not the caller's.
void expectDefaults(const CDocData& d)
{
    EXPECT_EQ(d.calcMethod, 1);
    EXPECT_EQ(d.cellWidth, 10.0);
    EXPECT_EQ(d.cellHeight, 10.0);
    EXPECT_EQ(d.rotation, 0.0);
    EXPECT_EQ(d.mainContInter, 1.0);
    EXPECT_EQ(d.cellAnnot, 1);
    EXPECT_EQ(d.cellSort, 1);
    EXPECT_EQ(d.textSize, 1.0);
    EXPECT_EQ(d.startNumber, 1);
    EXPECT_EQ(d.colorBySlope, 0);
    EXPECT_EQ(d.outerCellShow, 1);
    EXPECT_EQ(d.tinLayerOn, 1);
    EXPECT_EQ(std::wstring(d.tinLayer), L"");
    EXPECT_EQ(d.insideOnly, 0);
}

TEST_F(DocDataTest, EachDrawingHasItsOwnOptionsDroppedWhenItCloses)
{
    ZcApDocument* first = app->currentDocument();
    // Has to come before the first currentDocData() call, since the record exists only once that
    // call has been made.
    EXPECT_FALSE(dtmplugin::hasDocData(first));
    expectDefaults(dtmplugin::currentDocData());
    // Written through the returned reference; 5.0 differs from the default 10.0, so a shared or
    // reset record would show below.
    dtmplugin::currentDocData().cellWidth = 5.0;
    EXPECT_TRUE(dtmplugin::hasDocData(first));

    app->newDocument();
    expectDefaults(dtmplugin::currentDocData());
    ASSERT_EQ(zcDocManagerPtr()->setCurDocument(first), Zcad::eOk);
    EXPECT_EQ(dtmplugin::currentDocData().cellWidth, 5.0);

    // The changed width is still 5.0 when the drawing is saved, so defaults after reopening show
    // that the file does not bring the options back.
    const std::wstring saved = host::utf8ToWide((dir / "first.dxf").string());
    ASSERT_TRUE(app->saveDocument(first, saved));
    ASSERT_TRUE(app->closeDocument(first));
    EXPECT_FALSE(dtmplugin::hasDocData(first));
    ASSERT_NE(app->openDocument(saved), nullptr);
    expectDefaults(dtmplugin::currentDocData());
}

TEST(OptionNamesTest, ListedInTheDialogsOrder)
{
    // Vector equality checks the order and number of names as well as their text.
    EXPECT_EQ(dtmplugin::cellAnnotNames(),
              (std::vector<std::wstring>{L"없슴", L"번호", L"번호+면적", L"번호+경사", L"경사"}));
    EXPECT_EQ(dtmplugin::cellSortNames(), (std::vector<std::wstring>{L"좌측하단", L"좌측상단"}));
}

} // namespace
