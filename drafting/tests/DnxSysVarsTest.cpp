// DnxSysVarsTest.cpp - system variables by type with their warnings, the
// setting by command on the LT edition, and the undo mark.
#include "DnxTestSupport.h"
#include "HostPath.h"

namespace {

// Checks DNXUtil's access to system variables by type, both where the host accepts a call and
// where it refuses it. Refusals show in two places, the return value and the warning on the
// command line, so the tests clear the transcript before they provoke any. The program file name
// decides whether the library behaves as on the LT edition; one test changes it, and TearDown()
// puts it back before the base class closes down. The last test draws lines around an undo mark to
// see where undo stops.
class DnxSysVars : public dnxtest::DnxTest {
protected:
    void TearDown() override
    {
        hostSetProgramFileName(L"");
        DnxTest::TearDown();
    }
};

TEST_F(DnxSysVars, VariablesByTypeAndTheirWarnings)
{
    EXPECT_EQ(DNXUtil::setIntVar(L"PICKBOX", 7), 0);
    EXPECT_EQ(DNXUtil::getIntVar(L"PICKBOX"), 7);
    EXPECT_EQ(DNXUtil::getIntVar(L"NOSUCHVAR"), RTERROR);

    EXPECT_EQ(DNXUtil::setRealVar(L"TEXTSIZE", 3.5), 0);
    EXPECT_EQ(DNXUtil::getRealVar(L"TEXTSIZE"), 3.5);
    // CLAYER holds a string, so reading it as a real fails; the failure comes back as RTERROR
    // turned into a double, -5001.0.
    EXPECT_EQ(DNXUtil::getRealVar(L"CLAYER"), -5001.0);

    EXPECT_EQ(DNXUtil::setStringVar(L"TEXTSTYLE", L"Standard"), 0);
    wchar_t* style = DNXUtil::getStringVar(L"TEXTSTYLE");
    ASSERT_NE(style, nullptr);
    EXPECT_STREQ(style, L"Standard");
    // The string returned belongs to the caller and has to be released with zcutDelBuffer.
    zcutDelBuffer(style);
    EXPECT_EQ(DNXUtil::getStringVar(L"NOSUCHVAR"), nullptr);

    EXPECT_EQ(DNXUtil::setPointVar(L"INSBASE", 1, 2, 3), 0);
    // None of the starting values is right, so the sum 1 + 2 + 3 = 6 shows that all three were
    // written.
    double x = 9, y = 9, z = 9;
    EXPECT_EQ(DNXUtil::getPointVar(L"INSBASE", x, y, z), 0);
    EXPECT_EQ(x + y + z, 6.0);
    EXPECT_EQ(DNXUtil::getPointVar(L"SCREENSIZE", x, y, z), 0) << "a 2D point";
    // z still held 3 from INSBASE, so a 2D point must set it to 0 and not leave it.
    EXPECT_EQ(z, 0.0);

    ui.clearTranscript();
    EXPECT_EQ(DNXUtil::setIntVar(L"DWGTITLED", 1), RTERROR);
    EXPECT_EQ(DNXUtil::setRealVar(L"VIEWSIZE", 1.5), RTERROR);
    EXPECT_EQ(DNXUtil::setStringVar(L"DWGNAME", L"x"), RTERROR);
    EXPECT_EQ(DNXUtil::setPointVar(L"VIEWCTR", 1, 2, 0), RTERROR);
    EXPECT_EQ(DNXUtil::getPointVar(L"CLAYER", x, y, z), RTERROR);
    // A failed read sets the outputs to zero; the values of SCREENSIZE do not stay behind.
    EXPECT_EQ(x + y + z, 0.0);
    // The transcript starts on a new line, so the first line feed is not seen.
    EXPECT_EQ(transcript(), L"WARNING, SIV(DWGTITLED,1), could not setting variable"
                            L"\nWARNING, SRV(VIEWSIZE,1.500000), could not setting variable"
                            L"\nWARNING, SSV(DWGNAME,x), could not setting variable"
                            L"\nWARNING, SPV(VIEWCTR), could not setvar"
                            L"\nWARNING, GPV(CLAYER), could not getvar");
}

TEST_F(DnxSysVars, TheLtEditionSetsRefusedVariablesByCommand)
{
    EXPECT_FALSE(DNXUtil::isLT());
    hostSetProgramFileName(L"ACLT.EXE");
    EXPECT_TRUE(DNXUtil::isLT());
    ui.clearTranscript();
    // The same two settings were refused in the test above. Here they report 0 and give no
    // warning, because the value is sent as a command instead.
    EXPECT_EQ(DNXUtil::setIntVar(L"DWGTITLED", 1), 0);
    EXPECT_EQ(DNXUtil::setRealVar(L"VIEWSIZE", 1.5), 0);
    EXPECT_EQ(count(L"WARNING"), 0u);
    EXPECT_TRUE(said(L"DWGTITLED")) << "the name went to the command line";
    EXPECT_TRUE(said(L"VIEWSIZE"));
    // A variable the host takes is set directly, also on the LT edition.
    EXPECT_EQ(DNXUtil::setIntVar(L"PICKBOX", 4), 0);
    EXPECT_EQ(DNXUtil::getIntVar(L"PICKBOX"), 4);
}

TEST_F(DnxSysVars, TheUndoMarkKeepsCommandEchoAndMarksTheDrawing)
{
    // Echo is switched on first, so that the check after setUndoMark() can tell a restored value
    // from one left switched off.
    ASSERT_EQ(DNXUtil::setIntVar(L"CMDECHO", 1), 0);
    // As inside a command, which records its changes in an undo group.
    ASSERT_EQ(db()->beginUndoGroup(), Zcad::eOk);
    // This line lies before the mark and must survive the undo; the one drawn after the mark must
    // go.
    ASSERT_EQ(
        DNXUtil::createLine(0, 0, 0, 1, 1, 0, L"L", srcPlain, nullptr, nullptr, nullptr, db()), 0);
    DNXUtil::setUndoMark();
    EXPECT_EQ(DNXUtil::getIntVar(L"CMDECHO"), 1);
    ASSERT_EQ(
        DNXUtil::createLine(0, 1, 0, 1, 2, 0, L"L", srcPlain, nullptr, nullptr, nullptr, db()), 0);
    ASSERT_EQ(entities().size(), 2u);
    // The group is closed before undoing, as it would be at the end of a command.
    ASSERT_EQ(db()->endUndoGroup(), Zcad::eOk);
    ASSERT_EQ(db()->undoBackToMark(), Zcad::eOk);
    EXPECT_EQ(entities().size(), 1u) << "back to the mark";
}

} // namespace
