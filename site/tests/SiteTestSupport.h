// SiteTestSupport.h - a running host with one new drawing and a survey
// database, for the site-work library's tests: a host home of its own, a
// recording user interface, files written into a scratch folder, and
// readers of what the library put into the drawing.
#ifndef SITE_TESTS_SITETESTSUPPORT_H
#define SITE_TESTS_SITETESTSUPPORT_H

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "CSiteWork.h"
#include "HostApp.h"
#include "HostPath.h"
#include "HostText.h"
#include "HostUi.h"
#include "SiteUtil.h"
#include "ZcDb.h"
#include "ZcEd.h"

namespace sitetest {

// A folder of its own under the temporary folder, removed afterwards.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& tag)
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = "site-" + std::to_string(::getpid()) + "-" + tag;
        if (info)
            name += std::string("-") + info->test_suite_name() + "-" + info->name();
        for (char& c : name)
            if (c == '/')
                c = '_';
        mPath = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(mPath);
        std::filesystem::create_directories(mPath);
    }
    ~ScratchDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(mPath, ec);
    }
    const std::filesystem::path& path() const { return mPath; }
    // A file of raw bytes; its path as the suite passes paths.
    std::wstring write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(mPath / name, std::ios::binary) << bytes;
        return file(name);
    }
    std::wstring file(const std::string& name) const
    {
        return host::utf8ToWide((mPath / name).string());
    }
    std::string read(const std::string& name) const
    {
        std::ifstream in(mPath / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::filesystem::path mPath;
};

// Text in code page 949, for fixtures with Korean codes.
inline std::string cp949(const std::wstring& text)
{
    std::string out;
    EXPECT_TRUE(hostWideToBytes(949, text, out));
    return out;
}

// A running host with a new drawing and a survey database.
class SiteTest : public ::testing::Test {
protected:
    SiteTest() : scratch("t") {}
    void SetUp() override
    {
        std::filesystem::create_directories(scratch.path() / "home");
        hostSetHomeDir((scratch.path() / "home").string());
        hostSetAnsiCodePage(949);
        app = std::make_unique<host::Application>(ui);
        app->newDocument();
        site = std::make_unique<CSiteWork>();
        zcdbRegApp(QV_APP_NAME);
    }
    void TearDown() override
    {
        site.reset();
        app.reset();
        hostSetHomeDir("");
    }
    ZcDbDatabase* db() const { return zcdbHostApplicationServices()->workingDatabase(); }
    bool said(const std::wstring& text) const
    {
        return ui.transcript().find(text) != std::wstring::npos;
    }

    // A survey point made and listed; its handle.
    std::wstring addPoint(double x, double y, double z, const wchar_t* number,
                          const wchar_t* code = L"", int attrib = 0)
    {
        SurvPoint pt;
        ZcDbObjectId id;
        EXPECT_EQ(site->createQVPoint(x, y, z, *code ? code : L"NOCODE", id, attrib, code, number,
                                      pt.handle, db()),
                  0);
        site->enlistPt(pt);
        return pt.handle;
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
    SurvPoint read(const std::wstring& handle)
    {
        SurvPoint pt;
        EXPECT_EQ(site->getPointData(CString(handle), pt), 0)
            << "handle " << std::string(handle.begin(), handle.end());
        return pt;
    }
    // The survey points of the list, read back.
    std::vector<SurvPoint> listed()
    {
        std::vector<SurvPoint> out;
        for (const CString& h : site->pointHandles)
            out.push_back(read(h.str()));
        return out;
    }
    void lockLayer(const wchar_t* name) { ASSERT_EQ(SiteUtil::SetLayerState(name, -1, -1, 1), 0); }

    ScratchDir scratch;
    host::RecordingUi ui;
    std::unique_ptr<host::Application> app;
    std::unique_ptr<CSiteWork> site;
};

} // namespace sitetest

#endif // SITE_TESTS_SITETESTSUPPORT_H
