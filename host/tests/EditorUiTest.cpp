// EditorUiTest.cpp - the user-interface events: message boxes and their
// answers, the file and colour dialogs, the dialog model's hook, the wait
// cursor and the progress meter, as written to the transcript.
#include <filesystem>
#include <fstream>

#include "AppTestSupport.h"
#include "HostFileDialog.h"

namespace {

using EditorUiTest = HostAppTest;

// Every case queues its answers first, because the box reads them while MessageBoxW runs, and the
// button identifier it returns is compared with the transcript fragment it left behind.
TEST_F(EditorUiTest, MessageBoxes)
{
    struct Case {
        const char* name;
        UINT type;
        std::vector<std::wstring> answers;
        int expected;
        std::wstring shown;
    };
    // The default button and the end of input are separate rules. MB_DEFBUTTON2 turns the default
    // to No, so an empty answer gives IDNO. With no answer left, the default Yes is passed over: a
    // box with Cancel returns IDCANCEL, and a Yes/No box returns IDNO.
    const Case cases[] = {
        {"OK alone asks nothing",
         MB_OK | MB_ICONERROR,
         {},
         IDOK,
         L"[MessageBox \"오류\" error] 메인 DB 가 없습니다."},
        {"yes by letter", MB_YESNO | MB_ICONQUESTION, {L"y"}, IDYES, L"[Choose Yes/No <Yes>] y"},
        {"enter takes the default button",
         MB_YESNO | MB_DEFBUTTON2,
         {L""},
         IDNO,
         L"[Choose Yes/No <No>] "},
        {"a wrong answer asks again",
         MB_OKCANCEL,
         {L"maybe", L"cancel"},
         IDCANCEL,
         L"Answer one of OK/Cancel."},
        {"end of input cancels", MB_YESNOCANCEL, {}, IDCANCEL, L"<Yes>] Cancel"},
        {"end of input says no where there is no cancel", MB_YESNO, {}, IDNO, L"<Yes>] No"},
        {"topmost information",
         MB_OK | MB_ICONINFORMATION | MB_TOPMOST,
         {},
         IDOK,
         L"[MessageBox \"오류\" information topmost] 메인 DB 가 없습니다."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Several cases share the same text, so a line left from an earlier case could satisfy the
        // check of a later one.
        ui.clearTranscript();
        ui.addAnswers(c.answers);
        EXPECT_EQ(MessageBoxW(nullptr, L"\n메인 DB 가 없습니다.", L"오류", c.type), c.expected);
        EXPECT_TRUE(said(c.shown)) << host::wideToUtf8(transcript());
        // An answer left in the queue would be read by the next case. The retry case must use up
        // both "maybe" and "cancel".
        EXPECT_EQ(ui.pendingAnswers(), 0u);
    }
    // Lines of a long text stay together under the box.
    ui.clearTranscript();
    // The leading line break is dropped, and the inner \r\n becomes one \n followed by four
    // spaces. AfxMessageBox takes no caption, so the program name stands in its place.
    AfxMessageBox(L"\n측점삭제전 삼각망을 작성하였다면,\r\n삼각망을 지금 다시 작성하세요",
                  MB_ICONINFORMATION);
    EXPECT_TRUE(said(L"[MessageBox \"cadhost\" information] 측점삭제전 삼각망을 작성하였다면,\n"
                     L"    삼각망을 지금 다시 작성하세요"));
}

TEST_F(EditorUiTest, FileDialogs)
{
    std::filesystem::path existing = dir / "points.NEZ";
    // The unnamed stream is destroyed at the end of this statement, which closes the file, so it
    // is complete on disk before the dialog looks for it.
    std::ofstream(existing) << "1,2,3\n";
    std::wstring missing = host::utf8ToWide((dir / "none.nez").string());

    CFileDialog open(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                     L"NEZ files(*.nez)|*.nez|All files (*.*)|*.*||");
    open.m_ofn.lpstrTitle = L"측점 파일 열기";
    // A name the dialog refuses cancels it, named on the error output; the
    // next line is not taken for another name.
    std::vector<std::wstring> notices;
    ui.setNoticeHandler([&](std::wstring_view text) { notices.emplace_back(text); });
    // Two answers go in but the dialog may read just the first; "POINT" stands for the line that
    // follows a file name in a script.
    ui.addAnswers({missing, L"POINT"});
    ASSERT_EQ(open.DoModal(), IDCANCEL);
    EXPECT_TRUE(said(
        L"[FileDialog open \"측점 파일 열기\" NEZ files(*.nez)|*.nez|All files (*.*)|*.*] path: "));
    EXPECT_TRUE(said(missing + L"\n    File not found.")) << "the path as the system names it";
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0],
              L"the file \"" + missing +
                  L"\" was not found; the file dialog \"측점 파일 열기\" is cancelled.");
    EXPECT_EQ(ui.pendingAnswers(), 1u);
    // The handler holds a reference to the local list of notices, so it is taken off once the
    // notices are checked.
    ui.setNoticeHandler(nullptr);
    // Takes the leftover "POINT" off the queue; otherwise the next DoModal would read it as its
    // path.
    ui.readAnswer();
    ui.addAnswers({host::utf8ToWide(existing.string())});
    ASSERT_EQ(open.DoModal(), IDOK);
    EXPECT_EQ(open.GetFileExt(), L"NEZ");
    EXPECT_EQ(open.GetFileTitle(), L"points");

    CFileDialog save(FALSE, L"nez", nullptr, OFN_OVERWRITEPROMPT, L"Nez files (*.nez)|*.nez||");
    // The three answers follow the path through the overwrite prompt: a name that exists, "n" to
    // decline replacing it, then a new name, "out", which has no extension and so gets "nez".
    ui.addAnswers({host::utf8ToWide((dir / "points.NEZ").string()), L"n",
                   host::utf8ToWide((dir / "out").string())});
    ASSERT_EQ(save.DoModal(), IDOK);
    EXPECT_TRUE(said(L"already exists.\n    Do you want to replace it?"));
    EXPECT_EQ(save.GetFileName(), L"out.nez") << "the default extension is added";

    ui.addAnswer(L"");
    // The queued empty line cancels this call; the next call finds the queue empty and cancels as
    // well.
    EXPECT_EQ(open.DoModal(), IDCANCEL);
    EXPECT_EQ(open.DoModal(), IDCANCEL) << "end of input";
}

TEST_F(EditorUiTest, ColourDialogAndTheDialogHook)
{
    ZcCmColor color, layer;
    color.setColorIndex(255);
    // 300 lies outside 1 to 255, so the dialog complains and reads on, and 12 becomes the colour.
    ui.addAnswers({L"300", L"12"});
    ASSERT_TRUE(zcedSetColorDialogTrueColor(color, false, layer, 1));
    EXPECT_EQ(color.colorIndex(), 12);
    EXPECT_TRUE(said(L"A colour number from 1 to 255 is needed."));
    // The colour passed in is now 12 from the call before, so that is the preset an empty line
    // confirms.
    ui.addAnswer(L"");
    ASSERT_TRUE(zcedSetColorDialogTrueColor(color, false, layer, 1));
    EXPECT_EQ(color.colorIndex(), 12) << "Enter confirms the preset";
    EXPECT_FALSE(zcedSetColorDialogTrueColor(color, false, layer, 1)) << "end of input cancels";
    EXPECT_EQ(zcedGetRGB(1), RGB(255, 0, 0));
    EXPECT_EQ(zcedGetRGB(10), RGB(255, 0, 0));
    EXPECT_EQ(zcedGetRGB(11), RGB(255, 128, 128));

    ui.clearTranscript();
    ui.dialogEvent(L"표고 분석 옵션", L"opened");
    ui.addAnswer(L"OK");
    // The answer comes from the same queue as the command prompts, and it is written after the
    // control's name on the dialog's line.
    host::Answer a = ui.dialogAnswer(L"표고 분석 옵션", L"button");
    EXPECT_EQ(a.text, L"OK");
    EXPECT_EQ(transcript(),
              L"\n[Dialog \"표고 분석 옵션\"] opened\n[Dialog \"표고 분석 옵션\"] button: OK");
}

TEST_F(EditorUiTest, WaitCursorAndProgress)
{
    ui.setVerbose(true);
    {
        CWaitCursor wait;
        // Both cursors live to the end of the block, past the two restores, so the line that turns
        // the cursor off comes after the line that ends the meter.
        CWaitCursor nested;
        zcedSetStatusBarProgressMeter(L"", 1, 100);
        zcedSetStatusBarProgressMeterPos(50);
        zcedRestoreStatusBar();
        zcedRestoreStatusBar();
    }
    EXPECT_TRUE(
        said(L"[Wait cursor on]\n[Progress \"\" 1..100]\n[Progress 50]\n[Progress done at 50]\n"
             L"[Wait cursor off]"))
        << host::wideToUtf8(transcript());
    // Two cursor objects would give four events if each one reported; two means one on and one
    // off.
    EXPECT_EQ(ui.events(host::UiEventKind::WaitCursor).size(), 2u) << "nested cursors show once";
    EXPECT_EQ(ui.events(host::UiEventKind::ProgressEnd).size(), 1u) << "restored once";
}

} // namespace
