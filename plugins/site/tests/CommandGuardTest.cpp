// CommandGuardTest.cpp - a command whose body throws, or in which memory
// ran out: the failure is reported in a box, the drawing is taken back to
// where the command found it (unless the command keeps its work), and the
// host's command loop goes on.
#include <new>
#include <stdexcept>

#include "CatchReport.h"
#include "CommandGuard.h"
#include "SiteMessages.h"
#include "SiteModuleFixture.h"
#include "SurveyMemory.h"

namespace {

class CommandGuardTest : public SiteModuleTest {
protected:
    CommandGuardTest() { loadAtStart = false; }
    void SetUp() override
    {
        SiteModuleTest::SetUp();
        ASSERT_EQ(zcedRegCmds->addCommand(L"GUARDTEST", L"_Boom", L"Boom", 0, &boom), Zcad::eOk);
    }
    void TearDown() override
    {
        zcedRegCmds->removeGroup(L"GUARDTEST");
        SiteModuleTest::TearDown();
    }

    static void boom()
    {
        siteplugin::guardCommand(siteplugin::CommandEntry<>{L"Boom", changes, body});
    }
    static inline void (*body)() = nullptr;
    static inline unsigned changes = siteplugin::kNoMemory;
};

void drawLine()
{
    ads_point a{0, 0, 0}, b{10, 0, 0};
    zcedCommand(RTSTR, L"_LINE", RTPOINT, a, RTPOINT, b, RTSTR, L"", RTNONE);
}

TEST_F(CommandGuardTest, FailureIsReportedAndTheDrawingRestored)
{
    struct Case {
        const char* name;
        void (*body)();
        std::wstring box;
    };
    const Case cases[] = {
        {"library fault",
         [] {
             drawLine();
             throw std::runtime_error("fault");
         },
         std::wstring(L"Boom 명령을 처리하는 중 오류가 발생하여 중지합니다.\n(fault)") +
             siteplugin::guardmsg::kDrawingRestored},
        {"fault without a text",
         [] {
             drawLine();
             throw std::runtime_error("");
         },
         std::wstring(L"Boom 명령을 처리하는 중 오류가 발생하여 중지합니다.") +
             siteplugin::guardmsg::kDrawingRestored},
        {"memory",
         [] {
             drawLine();
             drawLine();
             throw std::bad_alloc();
         },
         std::wstring(siteplugin::guardmsg::kOutOfMemoryStop) +
             siteplugin::guardmsg::kDrawingRestored},
        {"failure before any change", [] { throw 42; },
         std::wstring(L"Boom 명령을 처리하는 중 오류가 발생하여 중지합니다.") +
             siteplugin::guardmsg::kDrawingRestored},
        {"memory a library met and said, nothing thrown",
         [] {
             drawLine();
             qvNoteOutOfMemory();
             drawLine();
         },
         std::wstring(siteplugin::guardmsg::kOutOfMemoryStop) +
             siteplugin::guardmsg::kDrawingRestored},
    };
    run(L"LINE", {L"5,5", L"6,6", L""});
    const std::vector<std::wstring> before = handles();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.clearEvents();
        body = c.body;
        EXPECT_EQ(run(L"Boom"), RTNORM) << "nothing reached the host";
        EXPECT_EQ(handles(), before) << "the earlier line stays, the command's lines are gone";
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_EQ(boxes()[0].text, c.box);
        EXPECT_EQ(boxes()[0].value & MB_ICONMASK, MB_ICONERROR);
    }
    EXPECT_FALSE(said(L"stopped")) << "the host saw no exception";
}

// A command that met exhausted memory, said so and keeps what it did up to
// there: the guard neither takes it back nor says it again. Memory that ran
// out before the command began is none of its failures.
TEST_F(CommandGuardTest, WorkKeptAfterMemoryRanOutStays)
{
    static bool ranOutBefore = true;
    static bool ranOutAfter = false;
    qvNoteOutOfMemory();
    body = [] {
        drawLine();
        ranOutBefore = siteplugin::memoryRanOut();
        qvNoteOutOfMemory();
        ranOutAfter = siteplugin::memoryRanOut();
        siteplugin::keepWorkAfterMemoryFailure();
    };
    const std::size_t before = handles().size();
    EXPECT_EQ(run(L"Boom"), RTNORM);
    EXPECT_FALSE(ranOutBefore);
    EXPECT_TRUE(ranOutAfter);
    EXPECT_EQ(handles().size(), before + 1);
    EXPECT_TRUE(boxes().empty());
    EXPECT_FALSE(siteplugin::memoryRanOut()) << "no command runs";
}

// The memory the command declared goes back with the drawing: the lists
// name the points the drawing holds again.
TEST_F(CommandGuardTest, TheListsTheCommandChangedComeBackWithTheDrawing)
{
    ASSERT_TRUE(app->loadModule(siteModulePath()));
    ASSERT_EQ(import("three.nez"), RTNORM);
    const std::vector<CString> listed = site()->pointHandles;
    siteplugin::SurveyListsMemory lists;
    siteplugin::setMemoryPart(siteplugin::kSurveyLists, &lists);
    changes = siteplugin::kSurveyLists;
    body = [] {
        GetQVMain()->pointHandles.pop_back();
        drawLine();
        throw std::runtime_error("fault");
    };
    EXPECT_EQ(run(L"Boom"), RTNORM);
    EXPECT_EQ(site()->pointHandles, listed);
    EXPECT_EQ(site()->handleToIndex.size(), listed.size());
    siteplugin::setMemoryPart(siteplugin::kSurveyLists, nullptr);
    ZcDbDatabase::forgetMemory(&lists);
    changes = siteplugin::kNoMemory;
}

} // namespace
