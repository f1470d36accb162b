// Frame.cpp - the main frame (an MDI frame with its client, the drawing
// view's child frame and the view) and the frame's handling of control
// bars.
#include "WindowData.h"

#include "HostPalette.h"
#include "HostUi.h"

using namespace host;

namespace {

// The frame's drawing area, as SCREENSIZE has it; the command line lies
// below it.
constexpr LONG kAreaWidth = 1600;
constexpr LONG kAreaHeight = 1000;
constexpr LONG kCommandLine = 80;

// Only prepares the data; the window exists once the caller hands it to createWindow. It is marked
// visible from the start, so no ShowWindow is needed.
std::unique_ptr<WindowData, WindowDataDeleter> plainWindow(HWND parent, RECT rect, DWORD style,
                                                           const wchar_t* text)
{
    std::unique_ptr<WindowData, WindowDataDeleter> d(new WindowData);
    d->kind = WindowKind::Plain;
    d->parent = parent;
    d->rect = rect;
    d->style = style;
    d->visible = true;
    d->text = text;
    return d;
}

// The sides are tested in a fixed order, so a style that allows several gives the first match:
// left and top together give the left dock bar. Zero means that no side is allowed.
UINT dockBarOfAlign(DWORD align)
{
    if (align & CBRS_ALIGN_LEFT)
        return AFX_IDW_DOCKBAR_LEFT;
    if (align & CBRS_ALIGN_RIGHT)
        return AFX_IDW_DOCKBAR_RIGHT;
    if (align & CBRS_ALIGN_TOP)
        return AFX_IDW_DOCKBAR_TOP;
    if (align & CBRS_ALIGN_BOTTOM)
        return AFX_IDW_DOCKBAR_BOTTOM;
    return 0;
}

// The reverse of dockBarOfAlign for a single side. The floating bar and unknown ids give 0, which
// DockControlBar refuses.
DWORD alignOfDockBar(UINT bar)
{
    switch (bar) {
    case AFX_IDW_DOCKBAR_LEFT:
        return CBRS_ALIGN_LEFT;
    case AFX_IDW_DOCKBAR_RIGHT:
        return CBRS_ALIGN_RIGHT;
    case AFX_IDW_DOCKBAR_TOP:
        return CBRS_ALIGN_TOP;
    case AFX_IDW_DOCKBAR_BOTTOM:
        return CBRS_ALIGN_BOTTOM;
    default:
        return 0;
    }
}

} // namespace

CControlBar::CControlBar() = default;
CControlBar::~CControlBar() = default;

BOOL CControlBar::IsFloating() const
{
    return mDockBar == AFX_IDW_DOCKBAR_FLOAT ? TRUE : FALSE;
}
UINT CControlBar::dockBar() const
{
    return mDockBar;
}
void CControlBar::EnableDocking(DWORD dockStyle)
{
    m_dwDockStyle = dockStyle & CBRS_ALIGN_ANY;
}

CFrameWnd::CFrameWnd() = default;
CFrameWnd::~CFrameWnd() = default;

// An id of 0 lets the bar's own docking style choose the side. A given id must be one of the sides
// EnableDocking allowed, or the bar stays where it is and the refusal is reported.
void CFrameWnd::DockControlBar(CControlBar* bar, UINT dockBarId, LPCRECT)
{
    if (!bar || !bar->m_hWnd)
        return;
    if (dockBarId == 0)
        dockBarId = dockBarOfAlign(bar->m_dwDockStyle);
    DWORD align = alignOfDockBar(dockBarId);
    if (!align || !(bar->m_dwDockStyle & align)) {
        windowEvent(bar, L"cannot dock there", true);
        return;
    }
    if (auto* dock = dynamic_cast<CZdUiDockControlBar*>(bar))
        dock->hostDock(dockBarId, nullptr);
}

void CFrameWnd::FloatControlBar(CControlBar* bar, CPoint point, DWORD)
{
    if (!bar || !bar->m_hWnd)
        return;
    if (auto* dock = dynamic_cast<CZdUiDockControlBar*>(bar)) {
        // The bar keeps the size of its floating rectangle; only the corner moves to the given
        // point.
        CRect r = dock->hostFloatRect();
        r.MoveToXY(point.x, point.y);
        dock->hostDock(AFX_IDW_DOCKBAR_FLOAT, &r);
    }
}

void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL)
{
    if (bar && bar->m_hWnd)
        bar->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// The windows are nested frame, client, child frame, view, and must be made in that order because
// each needs its parent's handle. The frame is 1000 + 80 = 1080 high, while the three inside it
// cover only the drawing area.
CMDIFrameWnd::CMDIFrameWnd()
{
    createWindow(*this, plainWindow(nullptr, RECT{0, 0, kAreaWidth, kAreaHeight + kCommandLine},
                                    WS_OVERLAPPEDWINDOW, L"cadhost"));
    RECT area{0, 0, kAreaWidth, kAreaHeight};
    mClient = std::make_unique<CWnd>();
    createWindow(*mClient, plainWindow(m_hWnd, area, WS_CHILD, L""));
    m_hWndMDIClient = mClient->m_hWnd;
    mChild = std::make_unique<CWnd>();
    createWindow(*mChild, plainWindow(m_hWndMDIClient, area, WS_CHILD | WS_MAXIMIZE, L""));
    mView = std::make_unique<CWnd>();
    createWindow(*mView, plainWindow(mChild->m_hWnd, area, WS_CHILD, L""));
}

CMDIFrameWnd::~CMDIFrameWnd()
{
    // The process ends: the windows go without messages.
    mView.reset();
    mChild.reset();
    mClient.reset();
}

CWnd* CMDIFrameWnd::drawingView() const
{
    return mView.get();
}

// The desktop is made at the first call and shared by later ones; callers don't own it. It has the
// size of the whole frame, command line included.
CWnd* CWnd::GetDesktopWindow()
{
    // Made in its constructor, so that the handle table outlives it.
    struct Desktop : CWnd {
        // Static objects are destroyed in the reverse order in which their construction finished,
        // so a table first used in here is complete earlier and goes later.
        Desktop()
        {
            createWindow(*this,
                         plainWindow(nullptr, RECT{0, 0, kAreaWidth, kAreaHeight + kCommandLine},
                                     WS_POPUP, L""));
        }
    };
    static Desktop desktop;
    return &desktop;
}

HWND GetDesktopWindow()
{
    return CWnd::GetDesktopWindow()->m_hWnd;
}

int CWnd::MessageBox(const wchar_t* text, const wchar_t* caption, UINT type)
{
    return MessageBoxW(m_hWnd, text, caption ? caption : L"cadhost", type);
}
CWnd* CMDIFrameWnd::mdiClient() const
{
    return mClient.get();
}
