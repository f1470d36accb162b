// CatchReportTest.cpp - what a catch block prints for each kind of
// exception, and that it prints nothing outside one.
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "CatchReport.h"
#include "HostApp.h"
#include "HostUi.h"

namespace {

// Each table row throws inside a try block and calls the reporter from the catch handler, then
// compares only the text added to the recording UI since the row began. The fixture builds the
// application on that UI, so what the reporter prints ends up in its transcript. A final call made
// outside a handler has to leave the transcript unchanged.
class CatchReport : public ::testing::Test {
protected:
    void SetUp() override { app = std::make_unique<host::Application>(ui); }
    void TearDown() override { app.reset(); }

    // Declared before app, which is built on it, so it is also destroyed after app.
    host::RecordingUi ui;
    std::unique_ptr<host::Application> app;
};

TEST_F(CatchReport, EachKindOfExceptionIsPrintedOnTheCommandLine)
{
    struct Case {
        const char* name;
        void (*raise)();
        const wchar_t* where;
        std::wstring printed;
    };
    const Case cases[] = {
        {"memory", [] { throw std::bad_alloc(); }, L"CSiteWork::Seg2D", L"\n메모리가 부족합니다"},
        {"text", [] { throw std::runtime_error("vertex 3 out of range"); }, L"CSiteWork::Seg3D",
         L"\nCSiteWork::Seg3D 오류: vertex 3 out of range"},
        {"Korean text", [] { throw std::runtime_error("\xEC\xB8\xA1\xEC\xA0\x90"); },
         L"CSiteWork::setAllSegBrk", L"\nCSiteWork::setAllSegBrk 오류: 측점"},
        {"no text", [] { throw std::runtime_error(""); }, L"CSiteWork::clearBrkList",
         L"\nCSiteWork::clearBrkList 오류"},
        {"not an exception class", [] { throw 42; }, nullptr, L"\n? 오류"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = ui.transcript().size();
        try {
            c.raise();
        } catch (...) {
            // The exception is not passed in, so the call has to stay inside the handler, where it
            // is still current. A null place prints as a question mark.
            qv::report::caught(c.where);
        }
        // The first line of a transcript has no line feed before it.
        EXPECT_EQ(ui.transcript().substr(before), before == 0 ? c.printed.substr(1) : c.printed);
    }
    const std::size_t before = ui.transcript().size();
    qv::report::caught(L"nowhere");
    EXPECT_EQ(ui.transcript().size(), before) << "nothing is being handled";
}

} // namespace
