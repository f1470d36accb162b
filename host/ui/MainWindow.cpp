// MainWindow.cpp - the host's main window and drawing view, and the window
// functions of the platform that answer from the window objects.
#include "HostWindow.h"

#include "ZcEd.h"

namespace {

// The frame is an MDI frame whose client holds the drawing view's child
// frame.
CMDIFrameWnd& frame()
{
    static CMDIFrameWnd w;
    return w;
}

CWnd& view()
{
    return *frame().drawingView();
}

} // namespace

BOOL IsWindow(HWND hwnd)
{
    frame();
    return hwnd && CWnd::FromHandle(hwnd) ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hwnd)
{
    return IsWindow(hwnd);
}
BOOL InvalidateRect(HWND hwnd, const RECT*, BOOL)
{
    return IsWindow(hwnd);
}

BOOL GetClientRect(HWND hwnd, RECT* rect)
{
    if (!rect || !IsWindow(hwnd))
        return FALSE;
    return CWnd::FromHandle(hwnd)->GetClientRect(rect);
}

BOOL GetWindowRect(HWND hwnd, RECT* rect)
{
    if (!rect || !IsWindow(hwnd))
        return FALSE;
    return CWnd::FromHandle(hwnd)->GetWindowRect(rect);
}

CMDIFrameWnd* zcedGetZcadFrame()
{
    return &frame();
}
CWnd* zcedGetZcadDwgView()
{
    return &view();
}
HWND zdsw_zcadMainWnd()
{
    return frame().m_hWnd;
}
HWND zdsw_zcadDocWnd()
{
    return view().m_hWnd;
}
