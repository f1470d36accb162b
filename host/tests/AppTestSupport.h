// AppTestSupport.h - a running host for the editor, application, module and
// cadhost tests: its own host home folder, a recording user interface, an
// application with one new drawing, and helpers to run commands with
// answers and to add entities.
#ifndef HOST_TESTS_APPTESTSUPPORT_H
#define HOST_TESTS_APPTESTSUPPORT_H

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "HostApp.h"
#include "HostPath.h"
#include "HostUi.h"
#include "ZcDb.h"
#include "ZcEd.h"

// The folder of this build's programs and plug-in modules.
inline std::string buildBin()
{
    return std::string(SUITE_BINARY_DIR) + "/bin";
}

class HostAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::temp_directory_path() /
              ("hostapp-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" +
               info->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "home");
        hostSetHomeDir((dir / "home").string());
        host::HostOptions options;
        options.installDir = host::utf8ToWide(buildBin());
        options.supportDir = host::utf8ToWide((dir / "Support").string());
        app = std::make_unique<host::Application>(ui, options);
        app->newDocument();
    }
    void TearDown() override
    {
        app.reset();
        hostSetHomeDir("");
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Runs one command line with the given answers; returns its result.
    int run(const std::wstring& command, const std::vector<std::wstring>& answers = {})
    {
        ui.addAnswers(answers);
        return app->runCommand(command);
    }
    ZcDbDatabase* db() const { return zcdbHostApplicationServices()->workingDatabase(); }
    std::wstring transcript() const { return ui.transcript(); }
    bool said(const std::wstring& text) const
    {
        return ui.transcript().find(text) != std::wstring::npos;
    }

    // Appends an entity to model space; its handle text.
    std::wstring add(ZcDbEntity* e, const wchar_t* layer = nullptr)
    {
        if (layer)
            e->setLayer(layer);
        ZcDbBlockTableRecord* ms = nullptr;
        EXPECT_EQ(zcdbOpenObject(ms, db()->modelSpaceId(), ZcDb::kForWrite), Zcad::eOk);
        ZcDbObjectId id;
        EXPECT_EQ(ms->appendZcDbEntity(id, e), Zcad::eOk);
        e->close();
        ms->close();
        return id.handle().text();
    }
    void addLayer(const wchar_t* name, bool off = false)
    {
        ZcDbLayerTable* t = nullptr;
        ASSERT_EQ(db()->getLayerTable(t, ZcDb::kForWrite), Zcad::eOk);
        auto* rec = new ZcDbLayerTableRecord();
        rec->setName(name);
        rec->setIsOff(off);
        ASSERT_EQ(t->add(rec), Zcad::eOk);
        rec->close();
        t->close();
    }
    // Handles of the live model-space entities in creation order.
    std::vector<std::wstring> handles() const
    {
        std::vector<std::wstring> out;
        ZcDbBlockTableRecord* ms = nullptr;
        if (zcdbOpenObject(ms, db()->modelSpaceId(), ZcDb::kForRead) != Zcad::eOk)
            return out;
        for (const ZcDbObjectId& id : ms->entityIds())
            if (!id.isErased())
                out.push_back(id.handle().text());
        ms->close();
        return out;
    }
    // Handles of a selection set (freed afterwards), in set order.
    static std::vector<std::wstring> handlesOf(ads_name ss)
    {
        std::vector<std::wstring> out;
        std::int32_t n = 0;
        zcedSSLength(ss, &n);
        for (long i = 0; i < n; ++i) {
            ads_name en;
            ZcDbObjectId id;
            if (zcedSSName(ss, i, en) == RTNORM && zcdbGetObjectId(id, en) == Zcad::eOk)
                out.push_back(id.handle().text());
        }
        zcedSSFree(ss);
        return out;
    }

    std::filesystem::path dir;
    host::RecordingUi ui;
    std::unique_ptr<host::Application> app;
};

#endif // HOST_TESTS_APPTESTSUPPORT_H
