// RoundTripTest.cpp - a NEZ file read into a drawing, the drawing saved as
// DXF and opened again, the point list read from the store and written as a
// NEZ file: the same points come out, in the same order.
#include <gtest/gtest.h>

#include "SiteTestSupport.h"

using sitetest::cp949;
using sitetest::SiteTest;

TEST_F(SiteTest, NezThroughDxfAndTheStoreGivesTheSamePoints)
{
    const std::string nez = "101 451000.741 201016.837 102.813 GND\r\n"
                            "102 451000.455 201028.471 -3.249 EP-L\r\n"
                            "A7 451001.139 201050.622 103.487\r\n" +
                            cp949(L"측1 451002.000 201060.000 104.000 맨홀 뚜껑\r\n") +
                            "BM-1 451003.250 201070.125 0.000 W+F\r\n";
    const std::wstring in = scratch.write("in.nez", nez);
    ASSERT_EQ(site->openNez(in.c_str(), db()), 0);
    ASSERT_EQ(site->GetNOfPts(), 5);
    site->SetPDoc(app->currentDocument());
    ASSERT_EQ(site->updateTopoData(db()), 0); // what the plug-in does at each save

    const std::wstring dxf = scratch.file("site.dxf");
    ASSERT_TRUE(app->saveDocument(app->currentDocument(), dxf));
    ASSERT_TRUE(app->closeDocument(app->currentDocument()));
    site->closeNez();
    ASSERT_NE(app->openDocument(dxf), nullptr);

    ASSERT_EQ(site->readTopoData(db()), 0);
    ASSERT_EQ(site->GetNOfPts(), 5);
    EXPECT_EQ(read(site->pointHandles[4].str()).attrib, attrMultiCode);
    const std::wstring out = scratch.file("out.nez");
    ASSERT_EQ(site->saveNez(site->pointHandles, out.c_str()), 0);
    EXPECT_EQ(scratch.read("out.nez"), nez);
}
