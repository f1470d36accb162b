// AppTestSupport.h - a running host for the tests of every layer above the
// host's services: its own host home folder, a recording user interface
// whose answers the test scripts, an application with one new drawing,
// plug-in modules of this build, and helpers to run commands and to add
// entities.
#ifndef TESTSUPPORT_APPTESTSUPPORT_H
#define TESTSUPPORT_APPTESTSUPPORT_H

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "HostApp.h"
#include "HostPath.h"
#include "HostUi.h"
#include "ScratchDir.h"
#include "ZcApDocManager.h"
#include "ZcDb.h"
#include "ZcEd.h"

using testsupport::buildBin;

// The test body stands where a command's code would: it writes to the
// drawings directly. The host refuses a write outside a command to a
// document nobody locked, so the fixture holds a write lock on every
// document made while the test runs. A test of code that runs outside any
// command (a modeless window, a palette) gives those locks back first, so
// that a lock the code forgets fails the test.
class HostAppTest : public ::testing::Test {
protected:
    HostAppTest() : scratch("hostapp"), dir(scratch.path()) {}
    // The host's home is <dir>/home, its support folder <dir>/Support, its
    // program folder this build's bin/.
    void SetUp() override;
    void TearDown() override;

    // Unlocks the documents the fixture locked and locks no later one.
    void releaseTestLocks();

    // Runs one command line with the given answers; returns its result.
    int run(const std::wstring& command, const std::vector<std::wstring>& answers = {})
    {
        ui.addAnswers(answers);
        return app->runCommand(command);
    }
    // Loads a plug-in module of this build by file name.
    bool loadModule(const std::string& name)
    {
        return app->loadModule(testsupport::modulePath(name));
    }
    ZcDbDatabase* db() const { return zcdbHostApplicationServices()->workingDatabase(); }
    std::wstring transcript() const { return ui.transcript(); }
    bool said(const std::wstring& text) const
    {
        return ui.transcript().find(text) != std::wstring::npos;
    }
    // How often text appears in the transcript.
    std::size_t count(const std::wstring& text) const;
    // The message boxes shown so far.
    std::vector<host::UiEvent> boxes() const { return ui.events(host::UiEventKind::MessageBox); }

    // Appends an entity to model space; its handle text.
    std::wstring add(ZcDbEntity* e, const wchar_t* layer = nullptr);
    void addLayer(const wchar_t* name, bool off = false);
    // Handles of the live model-space entities in creation order.
    std::vector<std::wstring> handles() const;
    // Handles of a selection set (freed afterwards), in set order.
    static std::vector<std::wstring> handlesOf(ads_name ss);
    // The handle of the entity a pick at the typed point (x,y) takes, as
    // zcedEntSel answers it; empty when it takes none.
    std::wstring picked(const std::wstring& at);

    testsupport::ScratchDir scratch;
    const std::filesystem::path dir;
    host::RecordingUi ui;
    std::unique_ptr<host::Application> app;

private:
    // Locks each document as it is made, for the test body.
    struct BodyLocks : ZcApDocManagerReactor {
        bool on = true;
        std::vector<ZcApDocument*> held;
        void documentCreated(ZcApDocument* doc) override;
        void documentToBeDestroyed(ZcApDocument* doc) override;
    };
    BodyLocks mBodyLocks;
};

#endif // TESTSUPPORT_APPTESTSUPPORT_H
