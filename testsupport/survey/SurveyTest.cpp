// SurveyTest.cpp - the survey database of the tests.
#include "SurveyTest.h"

#include "QVTagging.h"

namespace testsupport {

// Adds a survey database to the running host: points are created in the drawing, enlisted in the
// site and read back by handle. The base fixture starts first.
void SurveyTest::SetUp()
{
    HostAppTest::SetUp();
    site = std::make_unique<CSiteWork>();
    zcdbRegApp(QV_APP_NAME);
}

void SurveyTest::TearDown()
{
    // Released while the host is still up, in reverse of the set-up order.
    site.reset();
    HostAppTest::TearDown();
}

std::wstring SurveyTest::addPoint(double x, double y, double z, const wchar_t* number,
                                  const wchar_t* code, int attrib)
{
    SurvPoint pt;
    ZcDbObjectId id;
    // An empty code selects kNoCodeLayer but is itself passed on empty.
    EXPECT_EQ(site->createQVPoint(x, y, z, *code ? code : kNoCodeLayer, id, attrib, code, number,
                                  pt.handle, db()),
              0);
    site->enlistPt(pt);
    return pt.handle;
}

SurvPoint SurveyTest::read(const std::wstring& handle)
{
    SurvPoint pt;
    // A failed read is recorded without stopping the test, so listed() still gets an entry for
    // that handle.
    EXPECT_EQ(site->getPointData(CString(handle), pt), 0)
        << "handle " << std::string(handle.begin(), handle.end());
    return pt;
}

std::vector<SurvPoint> SurveyTest::listed()
{
    std::vector<SurvPoint> out;
    for (const CString& h : site->pointHandles)
        out.push_back(read(h.str()));
    return out;
}

} // namespace testsupport
