// SiteTestSupport.h - the site-work library's test host: the shared survey
// test host (SurveyTest.h) in code page 949, plain points, Korean fixture
// text and locked layers.
#ifndef SITE_TESTS_SITETESTSUPPORT_H
#define SITE_TESTS_SITETESTSUPPORT_H

#include <gtest/gtest.h>

#include <string>

#include "HostText.h"
#include "SiteUtil.h"
#include "SurveyTest.h"

namespace sitetest {

// Text in code page 949, for fixtures with Korean codes.
inline std::string cp949(const std::wstring& text)
{
    std::string out;
    EXPECT_TRUE(hostWideToBytes(949, text, out));
    return out;
}

// A running host with a new drawing and a survey database; the host's
// code page is Korean, as the point files of the fixtures are.
class SiteTest : public testsupport::SurveyTest {
protected:
    void SetUp() override
    {
        hostSetAnsiCodePage(949);
        SurveyTest::SetUp();
    }

    // A plain POINT without extended data; its handle.
    std::wstring addPlainPoint(double x, double y, double z, const wchar_t* layer = nullptr)
    {
        auto* p = new ZcDbPoint(ZcGePoint3d(x, y, z));
        if (layer)
            p->setLayer(layer);
        ZcDbObjectId id;
        EXPECT_EQ(SiteUtil::appendEntity(id, p, nullptr, db(), true), 0);
        return id.handle().text();
    }
    void lockLayer(const wchar_t* name) { ASSERT_EQ(SiteUtil::SetLayerState(name, -1, -1, 1), 0); }
};

} // namespace sitetest

#endif // SITE_TESTS_SITETESTSUPPORT_H
