// TopWindows.cpp - the enumeration of top-level windows and the title
// functions that programs use to find another program's window by its
// caption.
#include "WindowData.h"

#include <algorithm>
#include <cwchar>

#include "HostWindow.h"

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam)
{
    if (!proc)
        return FALSE;
    // Handles first, so that a window made or destroyed by the callback
    // does not disturb the walk; one destroyed meanwhile is skipped.
    std::vector<HWND> tops;
    for (CWnd* w : host::allWindows())
        if (host::WindowData* d = w->windowData(); d && !d->isChild())
            tops.push_back(w->m_hWnd);
    for (HWND h : tops)
        if (CWnd::FromHandle(h) && !proc(h, lParam))
            break;
    return TRUE;
}

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int maxCount)
{
    if (!buffer || maxCount <= 0)
        return 0;
    buffer[0] = L'\0';
    CWnd* w = CWnd::FromHandle(hwnd);
    if (!w)
        return 0;
    return w->GetWindowText(buffer, maxCount);
}

int GetWindowTextLengthW(HWND hwnd)
{
    CWnd* w = CWnd::FromHandle(hwnd);
    return w ? w->GetWindowTextLength() : 0;
}
