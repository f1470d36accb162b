// HostWindow.h - the host's windows, window messages, message maps,
// message boxes and the wait cursor, as the suite's Windows code calls them.
//
// The host has no screen, but it has windows: the main frame (an MDI frame
// whose MDI client holds one child frame with the drawing view), and the
// windows the suite makes, dialogs, their controls, grids and palettes
// (HostDialog.h, HostGrid.h, HostPalette.h). A window is a handle with its
// state: class, id, text, style, rectangle, parent, children, enabled and
// visible flags. A CWnd object is the C++ face of one handle; several CWnd
// objects may look at the same handle (a control wrapper bound to a
// dialog's control), the permanent one owns the state and FromHandle
// returns it. Handles are small numbers, unique in the process, never
// reused.
//
// Geometry: rectangles are in pixels; a top-level window's rectangle is in
// screen coordinates, a child window's in its parent's client coordinates.
// Windows have no border or caption area: the client area is the whole
// window. The frame is 1600 x 1080, its drawing area (MDI client, child
// frame and drawing view) 1600 x 1000 at the screen origin (SCREENSIZE).
//
// Messages: SendMessage calls the window procedure at once; PostMessage
// queues the message, and the host delivers the queue after every user
// action on a window and when a modal dialog waits for its next answer.
// The window procedure (WindowProc) hands a message to the class's message
// map (BEGIN_MESSAGE_MAP below), walking from the most derived class to
// CWnd, and to DefWindowProc when no entry takes it. While a dialog or a
// palette is shown, every handler of its map that runs is written to the
// transcript with its name.
//
// The host itself sends a WM_MOUSEMOVE to the drawing view when the script
// moves the cursor and a WM_PAINT when the view changed or was redrawn (for
// the message filters of ZcEd.h); the thread's message queue that
// PeekMessageW looks at stays empty.
//
// Message boxes go to the user-interface of the running host (HostUi.h):
// written to the transcript and, when the box offers a choice, answered from
// the input. MessageBoxW is a plain function so that libraries which must not
// depend on the host's user interface can still report through it.
#ifndef HOST_HOSTWINDOW_H
#define HOST_HOSTWINDOW_H

#include <memory>

#include "CString.h"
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
using LPPOINT = POINT*;

struct tagSIZE {
    LONG cx;
    LONG cy;
};
using SIZE = tagSIZE;

struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using RECT = tagRECT;
using LPRECT = RECT*;
using LPCRECT = const RECT*;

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
#define RGB(r, g, b)                                                                               \
    (static_cast<COLORREF>((static_cast<BYTE>(r)) |                                                \
                           (static_cast<DWORD>(static_cast<BYTE>(g)) << 8) |                       \
                           (static_cast<DWORD>(static_cast<BYTE>(b)) << 16)))
#define GetRValue(c) (static_cast<BYTE>(c))
#define GetGValue(c) (static_cast<BYTE>((c) >> 8))
#define GetBValue(c) (static_cast<BYTE>((c) >> 16))
#endif

#define LOWORD(l) (static_cast<WORD>(static_cast<DWORD_PTR>(l) & 0xffff))
#define HIWORD(l) (static_cast<WORD>((static_cast<DWORD_PTR>(l) >> 16) & 0xffff))
#define MAKELONG(a, b)                                                                             \
    (static_cast<LONG>(static_cast<DWORD>(static_cast<WORD>(a)) |                                  \
                       (static_cast<DWORD>(static_cast<WORD>(b)) << 16)))
#define MAKEWPARAM(l, h) (static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
#define MAKELPARAM(l, h) (static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(l, h))))

// Window messages the host sends or routes.
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_SIZE 0x0005
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETTEXT 0x000C
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_SHOWWINDOW 0x0018
#define WM_NOTIFY 0x004E
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_TIMER 0x0113
#define WM_CTLCOLORMSGBOX 0x0132
#define WM_CTLCOLOREDIT 0x0133
#define WM_CTLCOLORLISTBOX 0x0134
#define WM_CTLCOLORBTN 0x0135
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSCROLLBAR 0x0137
#define WM_CTLCOLORSTATIC 0x0138
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_RBUTTONDOWN 0x0204
#define WM_SIZING 0x0214
#define WM_USER 0x0400
#define WM_APP 0x8000

// The colour-query kinds OnCtlColor receives.
#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6

// Window styles.
#define WS_OVERLAPPED 0x00000000u
#define WS_POPUP 0x80000000u
#define WS_CHILD 0x40000000u
#define WS_MINIMIZE 0x20000000u
#define WS_VISIBLE 0x10000000u
#define WS_DISABLED 0x08000000u
#define WS_CLIPSIBLINGS 0x04000000u
#define WS_CLIPCHILDREN 0x02000000u
#define WS_MAXIMIZE 0x01000000u
#define WS_CAPTION 0x00C00000u
#define WS_BORDER 0x00800000u
#define WS_DLGFRAME 0x00400000u
#define WS_VSCROLL 0x00200000u
#define WS_HSCROLL 0x00100000u
#define WS_SYSMENU 0x00080000u
#define WS_THICKFRAME 0x00040000u
#define WS_GROUP 0x00020000u
#define WS_TABSTOP 0x00010000u
#define WS_MINIMIZEBOX 0x00020000u
#define WS_MAXIMIZEBOX 0x00010000u
#define WS_OVERLAPPEDWINDOW                                                                        \
    (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_EX_TOPMOST 0x00000008u
#define WS_EX_TOOLWINDOW 0x00000080u

// ShowWindow commands.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWNA 8
#define SW_RESTORE 9

// SetWindowPos flags.
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080

// RedrawWindow flags (accepted; nothing is painted).
#define RDW_INVALIDATE 0x0001
#define RDW_ERASE 0x0004
#define RDW_ALLCHILDREN 0x0080
#define RDW_UPDATENOW 0x0100
#define RDW_FRAME 0x0400

// PeekMessageW removal flags.
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

// Notification header of WM_NOTIFY.
struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};
using LPNMHDR = NMHDR*;

struct CREATESTRUCTW {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    void* hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
};
using CREATESTRUCT = CREATESTRUCTW;
using LPCREATESTRUCT = CREATESTRUCTW*;

// Copies no message: the host's queue is always empty. Returns FALSE.
HOST_EXPORT BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax,
                              UINT removeFlags);
// Accepted for every window (TRUE), FALSE for any other handle.
HOST_EXPORT BOOL UpdateWindow(HWND hwnd);
HOST_EXPORT BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
HOST_EXPORT BOOL IsWindow(HWND hwnd);
// The frame: (0, 0, width, height + 80); the drawing view: (0, 0, SCREENSIZE);
// any other window: its own rectangle in screen coordinates.
HOST_EXPORT BOOL GetWindowRect(HWND hwnd, RECT* rect);
HOST_EXPORT BOOL GetClientRect(HWND hwnd, RECT* rect);
// The window's procedure, at once; 0 for an unknown handle.
HOST_EXPORT LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Queued for the window (see above); FALSE for an unknown handle.
HOST_EXPORT BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The window with the keyboard focus, null when the host's command line has it.
HOST_EXPORT HWND GetFocus();
HOST_EXPORT HWND SetFocus(HWND hwnd);
HOST_EXPORT BOOL EnableWindow(HWND hwnd, BOOL enable);
HOST_EXPORT BOOL IsWindowEnabled(HWND hwnd);
HOST_EXPORT BOOL IsWindowVisible(HWND hwnd);
HOST_EXPORT BOOL ShowWindow(HWND hwnd, int cmd);
HOST_EXPORT HWND GetParent(HWND hwnd);
HOST_EXPORT HWND GetDesktopWindow();
// Calls proc for every top-level window, in the order they were made, until
// it returns FALSE. Returns TRUE.
using WNDENUMPROC = BOOL (*)(HWND hwnd, LPARAM lParam);
HOST_EXPORT BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam);
// The window's title, cut to maxCount - 1 characters and terminated; the
// number of characters copied (0 for an unknown handle).
HOST_EXPORT int GetWindowTextW(HWND hwnd, LPWSTR buffer, int maxCount);
HOST_EXPORT int GetWindowTextLengthW(HWND hwnd);

// ---------------------------------------------------------------------------
// Points, sizes and rectangles with the framework's helpers.
class CPoint : public POINT {
public:
    CPoint() : POINT{0, 0} {}
    CPoint(int x, int y) : POINT{x, y} {}
    CPoint(POINT p) : POINT(p) {}
    bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
    void Offset(int dx, int dy) { x += dx, y += dy; }
};

class CSize : public SIZE {
public:
    CSize() : SIZE{0, 0} {}
    CSize(int w, int h) : SIZE{w, h} {}
    bool operator==(const CSize& o) const { return cx == o.cx && cy == o.cy; }
};

class CRect : public RECT {
public:
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& r) : RECT(r) {}
    CRect(POINT topLeft, SIZE size)
        : RECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy}
    {
    }
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    bool IsRectEmpty() const { return right <= left || bottom <= top; }
    bool PtInRect(POINT p) const
    {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    void SetRect(int l, int t, int r, int b) { left = l, top = t, right = r, bottom = b; }
    void OffsetRect(int dx, int dy) { left += dx, right += dx, top += dy, bottom += dy; }
    void MoveToXY(int x, int y) { OffsetRect(x - left, y - top); }
    void DeflateRect(int dx, int dy) { left += dx, right -= dx, top += dy, bottom -= dy; }
    void InflateRect(int dx, int dy) { DeflateRect(-dx, -dy); }
    bool operator==(const CRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }
};

// ---------------------------------------------------------------------------
// Message maps. A class that handles messages declares DECLARE_MESSAGE_MAP()
// and lists its handlers once, in its source file:
//
//   BEGIN_MESSAGE_MAP(CAddPtDlg, CZcUiDialog)
//       ON_BN_CLICKED(203, &CAddPtDlg::OnByDistance)
//       ON_MESSAGE(WM_ZCAD_KEEPFOCUS, &CAddPtDlg::OnKeepFocus)
//       ON_WM_SIZE()
//   END_MESSAGE_MAP()
//
// The first entry of the most derived class that matches a message takes
// it. Handlers have the framework's signatures (see each macro).
class CWnd;
class CDataExchange;
class CDC;
class CFont;
struct HBRUSH__;
using HBRUSH = HBRUSH__*;

namespace host {
struct WindowData;
struct WindowDataDeleter {
    HOST_EXPORT void operator()(WindowData* data) const;
};

using MessageThunk = LRESULT (*)(CWnd* target, WPARAM wParam, LPARAM lParam);
struct MessageMapEntry {
    UINT message; // WM_COMMAND, WM_NOTIFY or the message itself
    UINT code;    // the notification code of WM_COMMAND and WM_NOTIFY entries
    // The control ids a WM_COMMAND or WM_NOTIFY entry takes; for another
    // message, when idLast is not 0, the range of messages it takes.
    UINT idFirst;
    UINT idLast;
    const char* name; // the handler, as the transcript names it
    MessageThunk thunk;
};
struct MessageMap {
    const MessageMap* (*base)();
    const MessageMapEntry* entries; // ends with an entry whose thunk is null
};
} // namespace host

#define DECLARE_MESSAGE_MAP()                                                                      \
protected:                                                                                         \
    static const host::MessageMap* GetThisMessageMap();                                            \
    const host::MessageMap* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                     \
    const host::MessageMap* theClass::GetMessageMap() const                                        \
    {                                                                                              \
        return GetThisMessageMap();                                                                \
    }                                                                                              \
    const host::MessageMap* theClass::GetThisMessageMap()                                          \
    {                                                                                              \
        using ThisClass = theClass;                                                                \
        using TheBaseClass = baseClass;                                                            \
        static const host::MessageMapEntry entries[] = {

#define END_MESSAGE_MAP()                                                                          \
    {                                                                                              \
        0, 0, 0, 0, nullptr, nullptr                                                               \
    }                                                                                              \
    }                                                                                              \
    ;                                                                                              \
    static const host::MessageMap map = {&TheBaseClass::GetThisMessageMap, entries};               \
    (void)sizeof(ThisClass);                                                                       \
    return &map;                                                                                   \
    }

// Notification codes of the controls (HIWORD of a WM_COMMAND's wParam).
#define BN_CLICKED 0
#define BN_DOUBLECLICKED 5
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_EDITCHANGE 5
#define CBN_SELENDOK 9
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2

// void handler()
#define ON_COMMAND(id, memberFxn) HOST_ON_CONTROL_(0, id, id, memberFxn)
#define ON_COMMAND_RANGE(idFirst, idLast, memberFxn)                                               \
    {WM_COMMAND,                                                                                   \
     0,                                                                                            \
     UINT(idFirst),                                                                                \
     UINT(idLast),                                                                                 \
     #memberFxn,                                                                                   \
     [](CWnd* w, WPARAM wp, LPARAM) -> LRESULT {                                                   \
         (static_cast<ThisClass*>(w)->*(memberFxn))(UINT(LOWORD(wp)));                             \
         return 0;                                                                                 \
     }},
#define ON_CONTROL(code, id, memberFxn) HOST_ON_CONTROL_(code, id, id, memberFxn)
#define ON_BN_CLICKED(id, memberFxn) HOST_ON_CONTROL_(BN_CLICKED, id, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) HOST_ON_CONTROL_(BN_DOUBLECLICKED, id, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) HOST_ON_CONTROL_(EN_CHANGE, id, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) HOST_ON_CONTROL_(EN_KILLFOCUS, id, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) HOST_ON_CONTROL_(EN_SETFOCUS, id, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) HOST_ON_CONTROL_(CBN_SELCHANGE, id, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) HOST_ON_CONTROL_(CBN_EDITCHANGE, id, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) HOST_ON_CONTROL_(LBN_SELCHANGE, id, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) HOST_ON_CONTROL_(LBN_DBLCLK, id, id, memberFxn)
#define HOST_ON_CONTROL_(code, idFirst, idLast, memberFxn)                                         \
    {WM_COMMAND,                                                                                   \
     UINT(code),                                                                                   \
     UINT(idFirst),                                                                                \
     UINT(idLast),                                                                                 \
     #memberFxn,                                                                                   \
     [](CWnd* w, WPARAM, LPARAM) -> LRESULT {                                                      \
         (static_cast<ThisClass*>(w)->*(memberFxn))();                                             \
         return 0;                                                                                 \
     }},
// void handler(NMHDR* header, LRESULT* result)
#define ON_NOTIFY(code, id, memberFxn)                                                             \
    {WM_NOTIFY,                                                                                    \
     UINT(code),                                                                                   \
     UINT(id),                                                                                     \
     UINT(id),                                                                                     \
     #memberFxn,                                                                                   \
     [](CWnd* w, WPARAM, LPARAM lp) -> LRESULT {                                                   \
         LRESULT r = 0;                                                                            \
         (static_cast<ThisClass*>(w)->*(memberFxn))(reinterpret_cast<NMHDR*>(lp), &r);             \
         return r;                                                                                 \
     }},
// LRESULT handler(WPARAM, LPARAM)
#define ON_MESSAGE(message, memberFxn)                                                             \
    {UINT(message), 0, 0, 0, #memberFxn, [](CWnd* w, WPARAM wp, LPARAM lp) -> LRESULT {            \
         return (static_cast<ThisClass*>(w)->*(memberFxn))(wp, lp);                                \
     }},
// int OnCreate(LPCREATESTRUCT): -1 refuses the creation.
#define ON_WM_CREATE()                                                                             \
    {WM_CREATE, 0, 0, 0, "OnCreate", [](CWnd* w, WPARAM, LPARAM lp) -> LRESULT {                   \
         return static_cast<ThisClass*>(w)->OnCreate(reinterpret_cast<LPCREATESTRUCT>(lp));        \
     }},
// void OnDestroy()
#define ON_WM_DESTROY()                                                                            \
    {WM_DESTROY, 0, 0, 0, "OnDestroy", [](CWnd* w, WPARAM, LPARAM) -> LRESULT {                    \
         static_cast<ThisClass*>(w)->OnDestroy();                                                  \
         return 0;                                                                                 \
     }},
// void OnClose()
#define ON_WM_CLOSE()                                                                              \
    {WM_CLOSE, 0, 0, 0, "OnClose", [](CWnd* w, WPARAM, LPARAM) -> LRESULT {                        \
         static_cast<ThisClass*>(w)->OnClose();                                                    \
         return 0;                                                                                 \
     }},
// void OnSize(UINT type, int cx, int cy)
#define ON_WM_SIZE()                                                                               \
    {WM_SIZE, 0, 0, 0, "OnSize", [](CWnd* w, WPARAM wp, LPARAM lp) -> LRESULT {                    \
         static_cast<ThisClass*>(w)->OnSize(UINT(wp), LOWORD(lp), HIWORD(lp));                     \
         return 0;                                                                                 \
     }},
// void OnSizing(UINT side, LPRECT rect)
#define ON_WM_SIZING()                                                                             \
    {WM_SIZING, 0, 0, 0, "OnSizing", [](CWnd* w, WPARAM wp, LPARAM lp) -> LRESULT {                \
         static_cast<ThisClass*>(w)->OnSizing(UINT(wp), reinterpret_cast<LPRECT>(lp));             \
         return 1;                                                                                 \
     }},
// void OnShowWindow(BOOL show, UINT status)
#define ON_WM_SHOWWINDOW()                                                                         \
    {WM_SHOWWINDOW, 0, 0, 0, "OnShowWindow", [](CWnd* w, WPARAM wp, LPARAM lp) -> LRESULT {        \
         static_cast<ThisClass*>(w)->OnShowWindow(BOOL(wp), UINT(lp));                             \
         return 0;                                                                                 \
     }},
// void OnTimer(UINT_PTR id)
#define ON_WM_TIMER()                                                                              \
    {WM_TIMER, 0, 0, 0, "OnTimer", [](CWnd* w, WPARAM wp, LPARAM) -> LRESULT {                     \
         static_cast<ThisClass*>(w)->OnTimer(UINT_PTR(wp));                                        \
         return 0;                                                                                 \
     }},
// HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind): every WM_CTLCOLOR*
// message; wParam carries the CDC*, lParam the control's handle.
#define ON_WM_CTLCOLOR()                                                                           \
    {WM_CTLCOLORMSGBOX,                                                                            \
     0,                                                                                            \
     WM_CTLCOLORMSGBOX,                                                                            \
     WM_CTLCOLORSTATIC,                                                                            \
     "OnCtlColor",                                                                                 \
     [](CWnd* w, WPARAM wp, LPARAM lp) -> LRESULT {                                                \
         return reinterpret_cast<LRESULT>(static_cast<ThisClass*>(w)->OnCtlColor(                  \
             reinterpret_cast<CDC*>(wp), CWnd::FromHandle(reinterpret_cast<HWND>(lp)),             \
             host::ctlColorKind(w)));                                                              \
     }},

// Declarations for run-time class information, kept so that ported code
// compiles; the host needs no run-time class information of its own.
struct CRuntimeClass {
    const char* m_lpszClassName;
};
#define DECLARE_DYNAMIC(class_name)
#define DECLARE_DYNCREATE(class_name)
#define IMPLEMENT_DYNAMIC(class_name, base_class_name)
#define IMPLEMENT_DYNCREATE(class_name, base_class_name)

// ---------------------------------------------------------------------------
// A window of the host.
class HOST_EXPORT CWnd {
public:
    CWnd();
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;
    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }
    // The permanent window object of a handle, null for an unknown handle.
    static CWnd* FromHandle(HWND hwnd);
    static CWnd* FromHandlePermanent(HWND hwnd) { return FromHandle(hwnd); }

    // ---- Tree. Null when there is none.
    CWnd* GetParent() const;
    CWnd* GetOwner() const;
    // The nearest ancestor that is not a child window (itself when it is none).
    CWnd* GetTopLevelParent() const;
    // The child with this control id (searching direct children only).
    CWnd* GetDlgItem(int id) const;
    int GetDlgCtrlID() const;
    int SetDlgCtrlID(int id);

    // ---- Text.
    void SetWindowText(const wchar_t* text);
    int GetWindowText(wchar_t* buffer, int maxCount) const;
    void GetWindowText(CString& text) const;
    int GetWindowTextLength() const;

    // ---- State. EnableWindow returns whether it was disabled, ShowWindow
    // whether it was visible, SetFocus the window that had the focus.
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL ShowWindow(int cmd);
    BOOL IsWindowVisible() const;
    CWnd* SetFocus();
    static CWnd* GetFocus();
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    void SetFont(CFont* font, BOOL redraw = TRUE);
    CFont* GetFont() const;

    // ---- Geometry (pixels; see the top of this file).
    BOOL GetWindowRect(RECT* rect) const;
    BOOL GetClientRect(RECT* rect) const;
    // Moves a child in its parent's client coordinates, a top-level window
    // in screen coordinates; a change of size sends WM_SIZE.
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(const RECT* rect, BOOL repaint = TRUE);
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    // Centres the window over the alternate owner, or over its owner, or
    // over the frame's drawing area; the size stays.
    void CenterWindow(CWnd* alternateOwner = nullptr);
    void ScreenToClient(POINT* point) const;
    void ScreenToClient(RECT* rect) const;
    void ClientToScreen(POINT* point) const;
    void ClientToScreen(RECT* rect) const;
    BOOL UpdateWindow() { return ::UpdateWindow(m_hWnd); }
    void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
    BOOL RedrawWindow(const RECT* update = nullptr, void* region = nullptr,
                      UINT flags = RDW_INVALIDATE);

    // ---- Order among windows: accepted (the host has no z-order).
    void BringWindowToTop() {}
    BOOL SetForegroundWindow() { return windowData() ? TRUE : FALSE; }
    CWnd* SetActiveWindow() { return this; }
    // The screen's window, 1600 x 1080 (the frame's size).
    static CWnd* GetDesktopWindow();
    // A message box owned by this window (caption null: the host's name).
    int MessageBox(const wchar_t* text, const wchar_t* caption = nullptr,
                   UINT type = 0 /* MB_OK */);

    // ---- Messages.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Destroys the window and its children: WM_DESTROY, then PostNcDestroy
    // (which may delete the object). Called from inside one of the window's
    // own handlers, the destruction waits until that handler has returned.
    virtual BOOL DestroyWindow();
    // Makes this object look at an existing window (it does not become the
    // permanent object); Detach forgets the handle.
    BOOL Attach(HWND hwnd);
    HWND Detach();
    // Makes this object the permanent object of the dialog control id of
    // parent, so that its message map and overrides take the control's
    // messages.
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    BOOL SubclassWindow(HWND hwnd);

    // ---- Dialog controls of this window.
    void SetDlgItemText(int id, const wchar_t* text);
    int GetDlgItemText(int id, CString& text) const;
    int GetDlgItemText(int id, wchar_t* buffer, int maxCount) const;
    // The text read as a decimal integer; *translated FALSE (and 0) for text
    // that is not one.
    UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    void CheckRadioButton(int firstId, int lastId, int checkId);
    int GetCheckedRadioButton(int firstId, int lastId) const;
    // FALSE (and saveAndValidate reads nothing more) when a value failed its
    // conversion or validation; the user was told in a message box.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    // The framework's dispatch, for the host and for overrides.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    // Internal: the window's state (null for a wrapper without a handle).
    host::WindowData* windowData() const;
    host::WindowData* ownData() const { return mData.get(); }
    void setOwnData(std::unique_ptr<host::WindowData, host::WindowDataDeleter> data);
    std::unique_ptr<host::WindowData, host::WindowDataDeleter> releaseOwnData();
    // Internal: this object becomes the permanent object of hwnd.
    void attachPermanent(HWND hwnd);
    // Internal, for the host's destruction of a window.
    void hostForgetHandle() { detachHandle(); }
    void hostPostNcDestroy() { PostNcDestroy(); }

    static const host::MessageMap* GetThisMessageMap();
    virtual const host::MessageMap* GetMessageMap() const;

protected:
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual void DoDataExchange(CDataExchange* dx);
    // Called last in the destruction, after the handle is gone.
    virtual void PostNcDestroy();
    // The default processing of the message being handled.
    LRESULT Default();

    // Default handlers the message-map macros name.
    int OnCreate(LPCREATESTRUCT create);
    void OnDestroy();
    void OnClose();
    void OnSize(UINT type, int cx, int cy);
    void OnSizing(UINT side, LPRECT rect);
    void OnShowWindow(BOOL show, UINT status);
    void OnTimer(UINT_PTR id);
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);

    // Gives the object a new handle and makes FromHandle find it.
    void attachNewHandle();
    // Forgets the handle (FromHandle no longer finds the object).
    void detachHandle();

private:
    friend struct host::WindowData;
    BOOL dispatchMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    std::unique_ptr<host::WindowData, host::WindowDataDeleter> mData;
};

namespace host {
// The colour-query kind of a WM_CTLCOLOR* message being dispatched to w.
HOST_EXPORT UINT ctlColorKind(CWnd* w);
} // namespace host

// ---------------------------------------------------------------------------
// Control bars and the frame. The host's main frame is an MDI frame; its
// control bars are the palette sets (HostPalette.h).
#define AFX_IDW_DOCKBAR_TOP 0xE81B
#define AFX_IDW_DOCKBAR_LEFT 0xE81C
#define AFX_IDW_DOCKBAR_RIGHT 0xE81D
#define AFX_IDW_DOCKBAR_BOTTOM 0xE81E
#define AFX_IDW_DOCKBAR_FLOAT 0xE81F
#define CBRS_ALIGN_LEFT 0x1000L
#define CBRS_ALIGN_TOP 0x2000L
#define CBRS_ALIGN_RIGHT 0x4000L
#define CBRS_ALIGN_BOTTOM 0x8000L
#define CBRS_ALIGN_ANY 0xF000L

class HOST_EXPORT CControlBar : public CWnd {
public:
    CControlBar();
    ~CControlBar() override;
    // Floating in its own frame, not docked at an edge of the frame.
    BOOL IsFloating() const;
    // The dock bar it is docked at (AFX_IDW_DOCKBAR_LEFT ...), or
    // AFX_IDW_DOCKBAR_FLOAT.
    UINT dockBar() const;
    // The edges it may dock at (CBRS_ALIGN_*), 0 until EnableDocking.
    DWORD m_dwDockStyle = 0;
    void EnableDocking(DWORD dockStyle);

protected:
    UINT mDockBar = AFX_IDW_DOCKBAR_FLOAT;
};

class HOST_EXPORT CFrameWnd : public CWnd {
public:
    CFrameWnd();
    ~CFrameWnd() override;
    // Docks the bar at a dock bar (AFX_IDW_DOCKBAR_LEFT ...; 0: the first
    // edge it allows); refused (nothing changes) for an edge it does not
    // allow.
    void DockControlBar(CControlBar* bar, UINT dockBarId = 0, LPCRECT rect = nullptr);
    // Floats the bar with its top-left corner at point (screen).
    void FloatControlBar(CControlBar* bar, CPoint point, DWORD style = CBRS_ALIGN_TOP);
    void ShowControlBar(CControlBar* bar, BOOL show, BOOL delay);
    // The frame class that floating bars get; the palette sets' own is
    // ZdUiGetRegisteredPaletteSetFloatingFrameClass (HostPalette.h).
    CRuntimeClass* m_pFloatingFrameClass = nullptr;
};

class HOST_EXPORT CMDIFrameWnd : public CFrameWnd {
public:
    CMDIFrameWnd();
    ~CMDIFrameWnd() override;
    // The MDI client: the frame's drawing area, holding the child frame of
    // the drawing view.
    HWND m_hWndMDIClient = nullptr;
    CWnd* drawingView() const;
    CWnd* mdiClient() const;

private:
    std::unique_ptr<CWnd> mClient, mChild, mView;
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
