// HostWindow.h - the host's windows, window messages, message boxes and the
// wait cursor, as the suite's Windows code calls them.
//
// The host has no screen. It has two windows all the same: the main frame
// and the drawing view, whose client area is the fixed screen of the
// virtual viewport (the system variable SCREENSIZE). Window messages exist
// only for the message filters of the editor (ZcEd.h): the host sends a
// WM_MOUSEMOVE to the drawing view when the script moves the cursor and a
// WM_PAINT when the view changed or was redrawn. No other message is ever
// queued, so PeekMessageW finds nothing and returns at once.
//
// Message boxes go to the user-interface of the running host (HostUi.h):
// written to the transcript and, when the box offers a choice, answered from
// the input. MessageBoxW is a plain function so that libraries which must not
// depend on the host's user interface can still report through it.
#ifndef HOST_HOSTWINDOW_H
#define HOST_HOSTWINDOW_H

#include "WinTypes.h"
#include "host_export.h"

#ifndef HOST_WINDOW_TYPES_DEFINED
#define HOST_WINDOW_TYPES_DEFINED
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using COLORREF = DWORD;

struct tagPOINT {
    LONG x;
    LONG y;
};
using POINT = tagPOINT;

struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using RECT = tagRECT;

struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
using MSG = tagMSG;
#endif

#ifndef RGB
#define RGB(r, g, b) (static_cast<COLORREF>((static_cast<BYTE>(r)) | (static_cast<DWORD>(static_cast<BYTE>(g)) << 8) | \
                                            (static_cast<DWORD>(static_cast<BYTE>(b)) << 16)))
#define GetRValue(c) (static_cast<BYTE>(c))
#define GetGValue(c) (static_cast<BYTE>((c) >> 8))
#define GetBValue(c) (static_cast<BYTE>((c) >> 16))
#endif

// Window messages the host sends (and a few the suite names).
#define WM_NULL 0x0000
#define WM_SIZE 0x0005
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_RBUTTONDOWN 0x0204
#define WM_USER 0x0400
#define WM_APP 0x8000

// PeekMessageW removal flags.
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

// Copies no message: the host's queue is always empty. Returns FALSE.
HOST_EXPORT BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
// Accepted for the host's windows (TRUE), FALSE for any other handle.
HOST_EXPORT BOOL UpdateWindow(HWND hwnd);
HOST_EXPORT BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
HOST_EXPORT BOOL IsWindow(HWND hwnd);
// The frame: (0, 0, width, height + 80); the drawing view: (0, 0, SCREENSIZE).
HOST_EXPORT BOOL GetWindowRect(HWND hwnd, RECT* rect);
HOST_EXPORT BOOL GetClientRect(HWND hwnd, RECT* rect);

// ---------------------------------------------------------------------------
// A window of the host. The dialog model derives its windows from this;
// the host itself makes only the frame and the drawing view. Handles are
// small numbers, unique in the process, never reused.
class HOST_EXPORT CWnd {
public:
    CWnd();
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;
    HWND GetSafeHwnd() const { return m_hWnd; }
    BOOL UpdateWindow() { return ::UpdateWindow(m_hWnd); }
    void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
    BOOL GetWindowRect(RECT* rect) const { return ::GetWindowRect(m_hWnd, rect); }
    BOOL GetClientRect(RECT* rect) const { return ::GetClientRect(m_hWnd, rect); }
    // The window object of a handle, null for an unknown handle.
    static CWnd* FromHandle(HWND hwnd);

protected:
    // Gives the object a new handle and makes FromHandle find it.
    void attachNewHandle();
    // Forgets the handle (FromHandle no longer finds the object).
    void detachHandle();
};

// ---------------------------------------------------------------------------
// Message boxes. The type is the Windows combination of one button set, one
// icon, one default button and modality / topmost flags.
#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_ABORTRETRYIGNORE 0x00000002u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_RETRYCANCEL 0x00000005u
#define MB_TYPEMASK 0x0000000Fu
#define MB_ICONHAND 0x00000010u
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040u
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONMASK 0x000000F0u
#define MB_DEFBUTTON1 0x00000000u
#define MB_DEFBUTTON2 0x00000100u
#define MB_DEFBUTTON3 0x00000200u
#define MB_DEFMASK 0x00000F00u
#define MB_APPLMODAL 0x00000000u
#define MB_SYSTEMMODAL 0x00001000u
#define MB_TASKMODAL 0x00002000u
#define MB_SETFOREGROUND 0x00010000u
#define MB_TOPMOST 0x00040000u

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// Shows the box through the running host's user interface and returns the
// button chosen (IDOK ... IDNO). A box with the single button OK is answered
// at once; a box with a choice takes its answer from the input, and the end
// of the input chooses Cancel (No where there is no Cancel). Without a
// running host the box is written to standard error and answered the same
// way as at the end of the input. The owner window is ignored.
HOST_EXPORT int MessageBoxW(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type);
// The framework's box: the caption is the host's name.
HOST_EXPORT int AfxMessageBox(const wchar_t* text, UINT type = MB_OK, UINT helpId = 0);
HOST_EXPORT void MessageBeep(UINT type);

// ---------------------------------------------------------------------------
// The wait cursor: shown while at least one is begun and not ended.
HOST_EXPORT void hostBeginWaitCursor();
HOST_EXPORT void hostEndWaitCursor();

// Shows the wait cursor for its lifetime.
class HOST_EXPORT CWaitCursor {
public:
    CWaitCursor() { hostBeginWaitCursor(); }
    ~CWaitCursor() { hostEndWaitCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    // Shows it again after something (a message box) took it away.
    void Restore() {}
};

#endif // HOST_HOSTWINDOW_H
