// Window.cpp - message boxes, the wait cursor, the progress meter, ESC
// polling, display pause and the message filters. The host's windows
// themselves are the window code's (host/ui).
#include <cstdint>
#include <iostream>
#include <mutex>

#include "HostWindow.h"
#include "ZcEd.h"
#include "host/Editor.h"
#include "host/UiInternal.h"

using namespace host;

// Boxes, the wait cursor, progress and break polling go to the current user interface; message
// filters and display pausing go to the current editor. Both are looked up anew on each call and
// may be null, and the call then gives a fixed answer or does nothing. AfxMessageBox and zcedAlert
// pass through MessageBoxW, so they share its console fallback. PeekMessageW reports an empty
// queue whatever the state.
BOOL PeekMessageW(MSG* msg, HWND, UINT, UINT, UINT)
{
    // Zeroed so that a caller reading the message despite the FALSE finds defined values.
    if (msg)
        *msg = MSG{};
    return FALSE;
}

int MessageBoxW(HWND, const wchar_t* text, const wchar_t* caption, UINT type)
{
    if (UserInterface* ui = currentUi())
        return ui->messageBox(text ? text : L"", caption ? caption : L"Error", type);
    std::cerr << "[MessageBox \"" << wideToUtf8(caption ? caption : L"Error") << "\"] "
              << wideToUtf8(text ? text : L"") << "\n";
    // With nobody to answer, the declining button is chosen where the set has one. The mask drops
    // icon and default-button flags first, so MB_YESNO | MB_ICONQUESTION still gives IDNO.
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL:
        return IDCANCEL;
    case MB_YESNO:
        return IDNO;
    case MB_ABORTRETRYIGNORE:
        return IDABORT;
    default:
        return IDOK;
    }
}

int AfxMessageBox(const wchar_t* text, UINT type, UINT)
{
    return MessageBoxW(nullptr, text, L"cadhost", type);
}

void MessageBeep(UINT) {}

void hostBeginWaitCursor()
{
    if (UserInterface* ui = currentUi())
        ui->waitCursor(true);
}

void hostEndWaitCursor()
{
    if (UserInterface* ui = currentUi())
        ui->waitCursor(false);
}

// ---------------------------------------------------------------------------
int zcedAlert(const wchar_t* text)
{
    // The box's answer is dropped; the result is RTNORM even without a user interface.
    MessageBoxW(nullptr, text, L"cadhost", MB_OK);
    return RTNORM;
}

bool zcedRegisterFilterWinMsg(const ZcedFilterWinMsgFn filter)
{
    Editor* ed = currentEditor();
    return ed && ed->addFilter(filter);
}

bool zcedRemoveFilterWinMsg(const ZcedFilterWinMsgFn filter)
{
    Editor* ed = currentEditor();
    return ed && ed->removeFilter(filter);
}

int zcedSetStatusBarProgressMeter(const wchar_t* label, int minPos, int maxPos)
{
    UserInterface* ui = currentUi();
    if (!ui)
        return -1;
    ui->progressStart(label ? label : L"", minPos, maxPos);
    return 0;
}

int zcedSetStatusBarProgressMeterPos(int pos)
{
    UserInterface* ui = currentUi();
    // A position counts only while a meter is active; otherwise the result is -1 and nothing is
    // drawn.
    if (!ui || !ui->progressActive())
        return -1;
    ui->progressPos(pos);
    return 0;
}

void zcedRestoreStatusBar()
{
    if (UserInterface* ui = currentUi())
        ui->progressEnd();
}

int zcedUsrBrk()
{
    UserInterface* ui = currentUi();
    // Without a user interface this is 0, so a polling loop runs to its end.
    return ui && ui->pollBreak() ? 1 : 0;
}

Zcad::ErrorStatus zcedUpdateDisplayPause(bool pause)
{
    Editor* ed = currentEditor();
    // The pause flag is kept by the editor, so without one the request fails, while
    // zcedIsUpdateDisplayPaused answers false.
    if (!ed)
        return Zcad::eNotApplicable;
    ed->setDisplayPaused(pause);
    return Zcad::eOk;
}

bool zcedIsUpdateDisplayPaused()
{
    Editor* ed = currentEditor();
    return ed && ed->displayPaused();
}

void zcedUpdateDisplay() {}

void InitZcUiDLL() {}
