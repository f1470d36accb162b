// Window.cpp - the host's windows, message boxes, the wait cursor, the
// progress meter, ESC polling, display pause and the message filters.
#include <cstdint>
#include <iostream>
#include <map>
#include <mutex>

#include "HostWindow.h"
#include "ZcEd.h"
#include "editor/Editor.h"
#include "editor/UiInternal.h"

namespace host {

namespace {

std::map<HWND, CWnd*>& windows()
{
    static std::map<HWND, CWnd*> w;
    return w;
}

std::uintptr_t gNextHandle = 0x100;

// The frame and the drawing view: plain windows the host keeps for the
// whole process.
class HostWindow : public CWnd {
public:
    HostWindow() { attachNewHandle(); }
};

HostWindow& frame()
{
    static HostWindow w;
    return w;
}

HostWindow& view()
{
    static HostWindow w;
    return w;
}

} // namespace

} // namespace host

using namespace host;

CWnd::CWnd() = default;

CWnd::~CWnd() { detachHandle(); }

void CWnd::attachNewHandle()
{
    detachHandle();
    m_hWnd = reinterpret_cast<HWND>(gNextHandle++);
    windows()[m_hWnd] = this;
}

void CWnd::detachHandle()
{
    if (m_hWnd)
        windows().erase(m_hWnd);
    m_hWnd = nullptr;
}

CWnd* CWnd::FromHandle(HWND hwnd)
{
    auto it = windows().find(hwnd);
    return it == windows().end() ? nullptr : it->second;
}

BOOL PeekMessageW(MSG* msg, HWND, UINT, UINT, UINT)
{
    if (msg)
        *msg = MSG{};
    return FALSE;
}

BOOL IsWindow(HWND hwnd)
{
    frame();
    view();
    return hwnd && windows().count(hwnd) ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hwnd) { return IsWindow(hwnd); }
BOOL InvalidateRect(HWND hwnd, const RECT*, BOOL) { return IsWindow(hwnd); }

BOOL GetClientRect(HWND hwnd, RECT* rect)
{
    if (!rect || !IsWindow(hwnd))
        return FALSE;
    *rect = RECT{0, 0, LONG(kScreenWidth), LONG(kScreenHeight)};
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect)
{
    if (!rect || !IsWindow(hwnd))
        return FALSE;
    // The frame holds the drawing view and a command-line strip below it.
    if (hwnd == frame().m_hWnd)
        *rect = RECT{0, 0, LONG(kScreenWidth), LONG(kScreenHeight) + 80};
    else
        *rect = RECT{0, 0, LONG(kScreenWidth), LONG(kScreenHeight)};
    return TRUE;
}

int MessageBoxW(HWND, const wchar_t* text, const wchar_t* caption, UINT type)
{
    if (UserInterface* ui = currentUi())
        return ui->messageBox(text ? text : L"", caption ? caption : L"Error", type);
    std::cerr << "[MessageBox \"" << wideToUtf8(caption ? caption : L"Error") << "\"] " << wideToUtf8(text ? text : L"")
              << "\n";
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL: return IDCANCEL;
    case MB_YESNO: return IDNO;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    default: return IDOK;
    }
}

int AfxMessageBox(const wchar_t* text, UINT type, UINT) { return MessageBoxW(nullptr, text, L"cadhost", type); }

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

CWnd* zcedGetZcadFrame() { return &frame(); }
CWnd* zcedGetZcadDwgView() { return &view(); }
HWND zdsw_zcadMainWnd() { return frame().m_hWnd; }
HWND zdsw_zcadDocWnd() { return view().m_hWnd; }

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
    return ui && ui->pollBreak() ? 1 : 0;
}

Zcad::ErrorStatus zcedUpdateDisplayPause(bool pause)
{
    Editor* ed = currentEditor();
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
