// EditorPromptTest.cpp - prompts and their answers: points in every typed
// form, numbers, keywords, text, Enter, ESC, comments and the end of the
// input; commands run from code and the end of the input inside a command.
#include <cmath>

#include "AppTestSupport.h"
#include "ZcEdJig.h"
#include "ZcRx.h"

namespace {

using EditorPromptTest = HostAppTest;

// One row of the table below. The answers are queued before the prompt runs; point is compared
// when rc is RTNORM, input when rc is RTKWORD, and message when it is not empty, so the other rows
// leave those fields blank.
struct PointCase {
    const char* name;
    std::vector<std::wstring> answers;
    int flags;
    const wchar_t* keywords;
    int rc;
    ZcGePoint3d point;
    std::wstring input;   // zcedGetInput after RTKWORD
    std::wstring message; // printed on the way
};

TEST_F(EditorPromptTest, PointAnswers)
{
    // The relative rows build on the last point (10, 20): "@3,4" gives 10+3, 20+4 = (13, 24), and
    // "@2<0" goes 2 units at angle 0 to (12, 20). Rows with a refused answer queue a good one
    // behind it, since the prompt asks again.
    const PointCase cases[] = {
        {"plain", {L"1,2"}, 0, nullptr, RTNORM, {1, 2, 0}, L"", L""},
        {"with z", {L"1,2,3"}, 0, nullptr, RTNORM, {1, 2, 3}, L"", L""},
        {"blanks", {L" 4 , 5 "}, 0, nullptr, RTNORM, {4, 5, 0}, L"", L""},
        {"relative to the last point", {L"@3,4"}, 0, nullptr, RTNORM, {13, 24, 0}, L"", L""},
        {"polar", {L"@2<0"}, 0, nullptr, RTNORM, {12, 20, 0}, L"", L""},
        {"malformed then good",
         {L"1,x", L"7,8"},
         0,
         nullptr,
         RTNORM,
         {7, 8, 0},
         L"",
         L"Invalid point."},
        {"too many coordinates",
         {L"1,2,3,4", L"7,8"},
         0,
         nullptr,
         RTNORM,
         {7, 8, 0},
         L"",
         L"Invalid point."},
        {"enter", {L""}, 0, nullptr, RTNONE, {}, L"", L""},
        {"enter refused", {L"", L"1,1"}, RSG_NONULL, nullptr, RTNORM, {1, 1, 0}, L"", L""},
        {"keyword by letter", {L"c"}, 0, L"Close Undo", RTKWORD, {}, L"Close", L""},
        {"keyword in full", {L"UNDO"}, 0, L"Close Undo", RTKWORD, {}, L"Undo", L""},
        {"any text", {L"P12"}, RSG_OTHER, nullptr, RTKWORD, {}, L"P12", L""},
        {"comment skipped", {L"; a note", L"2,2"}, 0, nullptr, RTNORM, {2, 2, 0}, L"", L""},
        {"escape", {L"~esc"}, 0, nullptr, RTCAN, {}, L"", L""},
        {"end of input", {}, 0, nullptr, RTCAN, {}, L"", L""},
    };
    for (const PointCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The last point is (10, 20) for the relative forms.
        ui.addAnswer(L"10,20");
        ads_point last;
        // Asked again for every row, because a point accepted in an earlier row would otherwise be
        // the base of "@".
        ASSERT_EQ(zcedGetPoint(nullptr, L"\nLast: ", last), RTNORM);
        ui.clearTranscript();
        ui.addAnswers(c.answers);
        // Set after the "Last" prompt, so that the flags and keywords meet the prompt under test
        // and not the one that prepares it.
        zcedInitGet(c.flags, c.keywords);
        ads_point p{0, 0, 0};
        EXPECT_EQ(zcedGetPoint(nullptr, L"\nPoint: ", p), c.rc);
        if (c.rc == RTNORM) {
            EXPECT_NEAR(p[0], c.point.x, 1e-12);
            EXPECT_NEAR(p[1], c.point.y, 1e-12);
            EXPECT_NEAR(p[2], c.point.z, 1e-12);
        }
        if (c.rc == RTKWORD) {
            wchar_t in[64];
            // A keyword comes back in the spelling of the list, whatever was typed: "c" gives
            // "Close" and "UNDO" gives "Undo". Free text let in by RSG_OTHER comes back as typed.
            zcedGetInput(in);
            EXPECT_EQ(std::wstring(in), c.input);
        }
        if (!c.message.empty()) {
            EXPECT_TRUE(said(c.message)) << host::wideToUtf8(transcript());
        }
        // An answer left over would show that a prompt stopped too soon, and the next row's "Last"
        // prompt would take it.
        EXPECT_EQ(ui.pendingAnswers(), 0u);
    }
}

TEST_F(EditorPromptTest, NumbersKeywordsAndText)
{
    double r = 0;
    ui.addAnswers({L"abc", L"2.5"});
    EXPECT_EQ(zcedGetReal(L"\nReal: ", &r), RTNORM);
    EXPECT_EQ(r, 2.5);
    EXPECT_TRUE(said(L"Requires numeric value."));

    int n = 0;
    // Three answers are refused in turn, each for its own reason: 40000 is outside the 16-bit
    // range, 0 falls to RSG_NOZERO and -3 to RSG_NONEG. Then 7 is taken.
    ui.addAnswers({L"40000", L"0", L"-3", L"7"});
    zcedInitGet(RSG_NOZERO | RSG_NONEG, nullptr);
    EXPECT_EQ(zcedGetInt(L"\nInt: ", &n), RTNORM);
    EXPECT_EQ(n, 7);
    EXPECT_TRUE(said(L"between -32768 and 32767"));
    EXPECT_TRUE(said(L"Value must be nonzero."));
    EXPECT_TRUE(said(L"Value must be positive."));

    // A distance from two points, the second asked for.
    ui.addAnswers({L"0,0", L"3,4"});
    // With no base point given, the first answer is itself a point, which makes the call ask for a
    // second; the distance is sqrt(3*3 + 4*4) = 5.
    EXPECT_EQ(zcedGetDist(nullptr, L"\nDist: ", &r), RTNORM);
    EXPECT_NEAR(r, 5.0, 1e-12);
    EXPECT_TRUE(said(L"Specify second point: "));
    // Degrees typed, radians returned.
    ui.addAnswer(L"90");
    EXPECT_EQ(zcedGetAngle(nullptr, L"\nAngle: ", &r), RTNORM);
    EXPECT_NEAR(r, M_PI / 2, 1e-12);

    wchar_t kw[16];
    ui.addAnswers({L"maybe", L"n"});
    zcedInitGet(RSG_NONULL, L"Yes No");
    EXPECT_EQ(zcedGetKword(L"\nSure? ", kw), RTNORM);
    EXPECT_EQ(std::wstring(kw), L"No");
    EXPECT_TRUE(said(L"Invalid option keyword."));
    // Local words answered, global words returned.
    ui.addAnswer(L"ja");
    // The lone underscore parts the local words from the global ones, and the two lists pair by
    // position: "ja" matches Ja, the first, so Yes is returned.
    zcedInitGet(0, L"Ja Nein _ Yes No");
    EXPECT_EQ(zcedGetKword(L"\nSure? ", kw), RTNORM);
    EXPECT_EQ(std::wstring(kw), L"Yes");
    // A leading underscore answers with the global word instead, here too without regard to case.
    ui.addAnswer(L"_no");
    zcedInitGet(0, L"Ja Nein _ Yes No");
    EXPECT_EQ(zcedGetKword(L"\nSure? ", kw), RTNORM);
    EXPECT_EQ(std::wstring(kw), L"No");

    // Room for seven characters and the closing null, so "hello world" is cut after "hello w".
    wchar_t text[8];
    ui.addAnswer(L"hello world");
    EXPECT_EQ(zcedGetString(0, L"\nText: ", text), RTNORM);
    EXPECT_EQ(std::wstring(text), L"hello w") << "cut to the buffer";
}

TEST_F(EditorPromptTest, TranscriptShowsPromptsAndAnswers)
{
    ui.clearTranscript();
    run(L"LINE", {L"0,0", L"10,0", L""});
    // The closing Enter leaves nothing after the last prompt, not even a line break.
    EXPECT_EQ(transcript(), L"Specify first point: 0,0\nSpecify next point or [Undo]: 10,0\n"
                            L"Specify next point or [Undo]: ");
}

TEST_F(EditorPromptTest, EscPollingCountsPolls)
{
    // The number is the poll at which the break is reported: two polls give 0, the third gives 1,
    // and the fourth is 0 again.
    ui.addAnswers({L"~esc 3", L"1,1"});
    EXPECT_EQ(zcedUsrBrk(), 0);
    EXPECT_EQ(zcedUsrBrk(), 0);
    EXPECT_EQ(zcedUsrBrk(), 1);
    EXPECT_EQ(zcedUsrBrk(), 0) << "one break per directive";
    ads_point p;
    EXPECT_EQ(zcedGetPoint(nullptr, L"\nP: ", p), RTNORM)
        << "the answer after the directive is untouched";
}

TEST_F(EditorPromptTest, CommandsFromCode)
{
    std::size_t before = handles().size();
    ads_point a{0, 0, 0}, b{4, 3, 0};
    // The empty string stands for Enter and ends LINE after its one segment, hence one new handle;
    // RTNONE closes the argument list.
    EXPECT_EQ(zcedCommand(RTSTR, L"_LINE", RTPOINT, a, RTPOINT, b, RTSTR, L"", RTNONE), RTNORM);
    EXPECT_EQ(handles().size(), before + 1);
    // Answers that run out cancel the command instead of waiting for the user.
    ui.addAnswer(L"9,9");
    // The list ends where LINE wants its second point. The command is cancelled with nothing
    // drawn, though "9,9" is waiting in the user's queue.
    EXPECT_EQ(zcedCommand(RTSTR, L"_LINE", RTPOINT, a, RTNONE), RTCAN);
    EXPECT_EQ(ui.pendingAnswers(), 1u) << "the user's answers are not taken";
    EXPECT_EQ(handles().size(), before + 1);
    // CMDECHO 0 keeps the command's prompts off the transcript.
    resbuf echo;
    echo.restype = RTSHORT;
    echo.resval.rint = 0;
    ASSERT_EQ(zcedSetVar(L"CMDECHO", &echo), RTNORM);
    ui.clearTranscript();
    EXPECT_EQ(zcedCommand(RTSTR, L"_LINE", RTPOINT, a, RTPOINT, b, RTSTR, L"", RTNONE), RTNORM);
    EXPECT_EQ(transcript(), L"");
    EXPECT_EQ(zcedCommand(RTSTR, L"NOSUCH", RTNONE), RTERROR);
}

TEST_F(EditorPromptTest, UnknownCommandAndSystemVariableByName)
{
    EXPECT_EQ(run(L"FROB"), RTERROR);
    EXPECT_TRUE(said(L"Unknown command \"FROB\"."));
    // A system variable's name typed as a command asks for its new value, in any case of letters,
    // and shows the current one, 3, in the prompt.
    EXPECT_EQ(run(L"pickbox", {L"7"}), RTNORM);
    resbuf rb;
    ASSERT_EQ(zcedGetVar(L"PICKBOX", &rb), RTNORM);
    EXPECT_EQ(rb.resval.rint, 7);
    EXPECT_TRUE(said(L"Enter new value for PICKBOX <3>: 7"));
}

// A command written carelessly: it asks again whatever the answer.
void stubbornCommand()
{
    ads_point p;
    // RTCAN, which a prompt returns once the input has ended, does not leave this loop, so the
    // stop has to come from the host.
    while (zcedGetPoint(nullptr, L"\nAgain: ", p) != RTNORM) {
    }
}

TEST_F(EditorPromptTest, EndOfInputStopsACommandThatKeepsAsking)
{
    ASSERT_EQ(zcedRegCmds->addCommand(L"PROMPTTEST", L"STUBBORN", L"STUBBORN", 0, stubbornCommand),
              Zcad::eOk);
    // The queue holds just the command's name, so the first point prompt already meets the end of
    // the input.
    ui.addAnswer(L"STUBBORN");
    EXPECT_FALSE(app->runCommandLoop());
    EXPECT_TRUE(said(L"The input ended while a command kept asking; the session stops."));
    zcedRegCmds->removeGroup(L"PROMPTTEST");
}

// A line whose end follows the cursor until the user picks.
class LineJig : public ZcEdJig {
public:
    // The jig has no destructor that frees the line: append() hands it to the database, and a test
    // that does not append must delete it.
    LineJig() : mLine(new ZcDbLine(ZcGePoint3d(0, 0, 0), ZcGePoint3d(0, 0, 0))) {}
    // Stores the point in mEnd, from which update() then moves the line; the two share no other
    // state.
    DragStatus sampler() override { return acquirePoint(mEnd, ZcGePoint3d(0, 0, 0)); }
    bool update() override { return mLine->setEndPoint(mEnd) == Zcad::eOk; }
    ZcDbEntity* entity() const override { return mLine; }
    ZcDbLine* mLine;
    ZcGePoint3d mEnd;
};

TEST_F(EditorPromptTest, JigsDragUntilAPick)
{
    LineJig jig;
    jig.setDispPrompt(L"\nEnd point: ");
    ui.addAnswer(L"3,4");
    ASSERT_EQ(jig.drag(), ZcEdJig::kNormal);
    EXPECT_EQ(jig.mLine->endPoint().x, 3.0);
    EXPECT_FALSE(jig.append().isNull());
    EXPECT_EQ(handles().size(), 1u);

    LineJig cancelled;
    ui.addAnswer(L"~esc");
    EXPECT_EQ(cancelled.drag(), ZcEdJig::kCancel);
    // Never appended after the cancel, so still the test's to free.
    delete cancelled.mLine;
}

// A line that follows scripted cursor samples, redrawn only when the cursor
// moved.
class FollowJig : public LineJig {
public:
    DragStatus sampler() override
    {
        // The point goes into a local first, so that mEnd keeps the last position for the
        // comparison and a cancelled sample leaves it alone.
        ZcGePoint3d p;
        DragStatus s = acquirePoint(p, ZcGePoint3d(0, 0, 0));
        if (s != kNormal)
            return s;
        if (p.isEqualTo(mEnd))
            return kNoChange;
        mEnd = p;
        return kNormal;
    }
    bool update() override
    {
        ++updates;
        return LineJig::update();
    }
    int updates = 0;
};

TEST_F(EditorPromptTest, JigsFollowCursorSamplesUntilAPickOrEsc)
{
    struct Case {
        const char* name;
        std::vector<std::wstring> input;
        ZcEdJig::DragStatus status;
        ZcGePoint3d end;
        int updates;
    };
    // The pick counts as a sample too: three different positions make three updates. When the pick
    // repeats the sample at (1, 1), its kNoChange skips the update, yet the drag still ends with
    // kNormal.
    const Case cases[] = {
        {"samples move the line, the pick ends the drag",
         {L"~move 1,1", L"~move 2,5", L"3,4"},
         ZcEdJig::kNormal,
         {3, 4, 0},
         3},
        {"a sample where the cursor already is redraws nothing",
         {L"~move 1,1", L"~move 1,1", L"1,1"},
         ZcEdJig::kNormal,
         {1, 1, 0},
         1},
        {"ESC ends the drag where the last sample left it",
         {L"~move 6,6", L"~esc"},
         ZcEdJig::kCancel,
         {6, 6, 0},
         1},
        {"the end of the input cancels", {L"~move 2,2"}, ZcEdJig::kCancel, {2, 2, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FollowJig jig;
        jig.setDispPrompt(L"\nEnd point: ");
        ui.addAnswers(c.input);
        EXPECT_EQ(jig.drag(), c.status);
        EXPECT_TRUE(jig.mLine->endPoint().isEqualTo(c.end));
        EXPECT_EQ(jig.updates, c.updates);
        EXPECT_EQ(ui.pendingAnswers(), 0u);
        // No row appends its line, not even those that end with a pick.
        delete jig.mLine;
    }
    // The transcript shows each sample as it was typed; outside a drag a
    // move is no answer.
    EXPECT_TRUE(said(L"End point: ~move 2,5"));
    EXPECT_FALSE(ui.cursorSampling());
    ads_point p;
    // With no drag running, the move is passed over and the prompt takes "9,9".
    ui.addAnswers({L"~move 8,8", L"9,9"});
    ASSERT_EQ(zcedGetPoint(nullptr, L"\nPoint: ", p), RTNORM);
    EXPECT_EQ(p[0], 9.0);
}

TEST_F(EditorPromptTest, JigsHandBackWorldPoints)
{
    // Typed answers are user coordinates; the jig's points are world ones.
    ASSERT_EQ(db()->setUcs(ZcGePoint3d(10, 0, 0), ZcGeVector3d::kXAxis, ZcGeVector3d::kYAxis),
              Zcad::eOk);
    FollowJig jig;
    ui.addAnswers({L"~move 1,0", L"5,2"});
    ASSERT_EQ(jig.drag(), ZcEdJig::kNormal);
    // The user origin lies at world (10, 0, 0) with the axes unturned, so the typed 5,2 becomes
    // (15, 2, 0).
    EXPECT_TRUE(jig.mLine->endPoint().isEqualTo(ZcGePoint3d(15, 2, 0)));
    delete jig.mLine;
}

} // namespace
