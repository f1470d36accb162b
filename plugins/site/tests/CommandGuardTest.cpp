// CommandGuardTest.cpp - a command whose body throws, or in which memory
// ran out: the failure is reported in a box, the drawing is taken back to
// where the command found it (unless the command keeps its work), and the
// host's command loop goes on.
#include <iterator>
#include <new>
#include <stdexcept>

#include "CatchReport.h"
#include "CommandGuard.h"
#include "SiteWorkMessages.h"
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
        plugincommon::guardCommand(plugincommon::CommandEntry<>{L"Boom", changes, body});
    }
    static inline void (*body)() = nullptr;
    static inline plugincommon::UndoState changes = plugincommon::kNoUndoState;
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
             plugincommon::guardmsg::kDrawingRestored},
        {"fault without a text",
         [] {
             drawLine();
             throw std::runtime_error("");
         },
         std::wstring(L"Boom 명령을 처리하는 중 오류가 발생하여 중지합니다.") +
             plugincommon::guardmsg::kDrawingRestored},
        {"memory",
         [] {
             drawLine();
             drawLine();
             throw std::bad_alloc();
         },
         std::wstring(plugincommon::guardmsg::kOutOfMemoryStop) +
             plugincommon::guardmsg::kDrawingRestored},
        {"failure before any change", [] { throw 42; },
         std::wstring(L"Boom 명령을 처리하는 중 오류가 발생하여 중지합니다.") +
             plugincommon::guardmsg::kDrawingRestored},
        {"memory a library met and said, nothing thrown",
         [] {
             drawLine();
             qv::report::noteOutOfMemory();
             drawLine();
         },
         std::wstring(plugincommon::guardmsg::kOutOfMemoryStop) +
             plugincommon::guardmsg::kDrawingRestored},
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
    qv::report::noteOutOfMemory();
    body = [] {
        drawLine();
        ranOutBefore = plugincommon::memoryRanOut();
        qv::report::noteOutOfMemory();
        ranOutAfter = plugincommon::memoryRanOut();
        plugincommon::keepWorkAfterMemoryFailure();
    };
    const std::size_t before = handles().size();
    EXPECT_EQ(run(L"Boom"), RTNORM);
    EXPECT_FALSE(ranOutBefore);
    EXPECT_TRUE(ranOutAfter);
    EXPECT_EQ(handles().size(), before + 1);
    EXPECT_TRUE(boxes().empty());
    EXPECT_FALSE(plugincommon::memoryRanOut()) << "no command runs";
}

// Every kind of memory has a part of its own: setting one leaves the others.
TEST(CommandGuardParts, EachKindHasItsOwnSlot)
{
    const plugincommon::UndoState kinds[] = {
        plugincommon::kSurveyLists, plugincommon::kTerrainModel, plugincommon::kTerrainSettings,
        plugincommon::kSlopeAnalysis};
    plugincommon::SurveyListsMemory parts[std::size(kinds)];
    for (std::size_t i = 0; i < std::size(kinds); ++i)
        plugincommon::setUndoStatePart(kinds[i], &parts[i]);
    for (std::size_t i = 0; i < std::size(kinds); ++i) {
        EXPECT_EQ(plugincommon::undoStatePart(kinds[i]), &parts[i]) << i;
        plugincommon::setUndoStatePart(kinds[i], nullptr);
    }
}

// The memory the command declared goes back with the drawing, whether the
// body threw or reported its failure itself and asked to be taken back (the
// guard then adds no box): the lists name the points the drawing holds
// again. Asked outside a command, a rollback changes nothing.
TEST_F(CommandGuardTest, TheListsTheCommandChangedComeBackWithTheDrawing)
{
    struct Case {
        const char* name;
        void (*fail)();
        std::size_t boxes;
    };
    const Case cases[] = {
        {"thrown", [] { throw std::runtime_error("fault"); }, 1},
        {"reported and taken back",
         [] {
             zcutPrintf(L"\nown failure");
             plugincommon::rollBackCommand();
         },
         0},
    };
    ASSERT_TRUE(app->loadModule(siteModulePath()));
    ASSERT_EQ(import("three.nez"), RTNORM);
    plugincommon::rollBackCommand();
    const std::vector<std::wstring> before = handles();
    const std::vector<CString> listed = site()->pointHandles;
    plugincommon::SurveyListsMemory lists;
    plugincommon::setUndoStatePart(plugincommon::kSurveyLists, &lists);
    changes = plugincommon::kSurveyLists;
    static void (*fail)() = nullptr;
    body = [] {
        GetQVMain()->pointHandles.pop_back();
        drawLine();
        fail();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fail = c.fail;
        ui.clearEvents();
        EXPECT_EQ(run(L"Boom"), RTNORM);
        EXPECT_EQ(handles(), before);
        EXPECT_EQ(site()->pointHandles, listed);
        EXPECT_EQ(site()->handleToIndex.size(), listed.size());
        EXPECT_EQ(boxes().size(), c.boxes);
    }
    EXPECT_TRUE(said(L"own failure"));

    // The next command is not taken back for the one before.
    body = [] { drawLine(); };
    EXPECT_EQ(run(L"Boom"), RTNORM);
    EXPECT_EQ(handles().size(), before.size() + 1);
    plugincommon::setUndoStatePart(plugincommon::kSurveyLists, nullptr);
    ZcDbDatabase::forgetMemory(&lists);
    changes = plugincommon::kNoUndoState;
}

} // namespace
