// Palette.cpp - palette sets and palettes: creation, the active palette,
// docking, size limits, auto-hide, closing, and the docking state in the
// registry.
#include "WindowData.h"

#include <algorithm>
#include <optional>

#include "HostFormat.h"
#include "HostPalette.h"
#include "HostRegistry.h"
#include "ZcEd.h"

namespace host {

namespace {

// Keeps palette sets floating or docked along the edges of a fixed area, and switches between the
// palettes stacked inside them. Docking, floating, resizing and restoring all lead to hostDock,
// which works out the window rectangle, lets hostResize hold it to the size limits, reports the
// new state and saves it to the registry. The window's current rectangle lives in WindowData,
// while mFloatRect remembers the floating place and mDockBar the side. A palette must be created
// on a set that has a window and then added to it before it can become active.
constexpr LONG kAreaWidth = 1600;
// The dock area starts at 0,0. Its size is also the default upper limit for a set.
constexpr LONG kAreaHeight = 1000;

CRuntimeClass gPaletteSetFloatingFrame{"CZdUiPaletteSetFloatingFrame"};

const wchar_t* dockName(UINT bar)
{
    switch (bar) {
    case AFX_IDW_DOCKBAR_LEFT:
        return L"left";
    case AFX_IDW_DOCKBAR_RIGHT:
        return L"right";
    case AFX_IDW_DOCKBAR_TOP:
        return L"top";
    case AFX_IDW_DOCKBAR_BOTTOM:
        return L"bottom";
    default:
        return L"floating";
    }
}

// Gives no value when the entry is missing, has another type or is not exactly four bytes, so
// callers treat a damaged entry like an absent one.
std::optional<DWORD> readDword(HKEY key, const wchar_t* name)
{
    DWORD type = 0, value = 0, size = sizeof(value);
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof(value))
        return std::nullopt;
    return value;
}

void writeDword(HKEY key, const wchar_t* name, DWORD value)
{
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

} // namespace

// Builds a suffix for a longer description, hence the leading comma, for example ", docked left,
// 200 x 1000, auto-hide". Anything but a palette set with window data gives an empty string.
std::wstring paletteSetState(CWnd* set)
{
    auto* bar = dynamic_cast<CZdUiPaletteSet*>(set);
    WindowData* d = set ? set->windowData() : nullptr;
    if (!bar || !d)
        return {};
    int w = d->rect.right - d->rect.left, h = d->rect.bottom - d->rect.top;
    std::wstring out =
        bar->IsFloating()
            ? hostFormat(L", floating at %d,%d, %d x %d", int(d->rect.left), int(d->rect.top), w, h)
            : hostFormat(L", docked %s, %d x %d", dockName(bar->dockBar()), w, h);
    if (bar->GetAutoRollup())
        out += L", auto-hide";
    return out;
}

// Returns true once the command is recognised, even if its arguments were refused. False means the
// window does not belong to a palette set or the command is not one of these.
bool paletteAction(CWnd& window, std::wstring_view command, std::wstring_view args)
{
    auto* set = dynamic_cast<CZdUiPaletteSet*>(topLevelOf(&window));
    if (!set)
        return false;
    CMDIFrameWnd* frame = zcedGetZcadFrame();
    if (sameName(command, L"dock")) {
        static const struct {
            const wchar_t* side;
            UINT bar;
            DWORD align;
        } kSides[] = {{L"left", AFX_IDW_DOCKBAR_LEFT, CBRS_ALIGN_LEFT},
                      {L"right", AFX_IDW_DOCKBAR_RIGHT, CBRS_ALIGN_RIGHT},
                      {L"top", AFX_IDW_DOCKBAR_TOP, CBRS_ALIGN_TOP},
                      {L"bottom", AFX_IDW_DOCKBAR_BOTTOM, CBRS_ALIGN_BOTTOM}};
        for (const auto& side : kSides) {
            if (!sameName(args, side.side))
                continue;
            // A side the set does not dock at refuses the user's drag there.
            if (!(set->m_dwDockStyle & side.align))
                windowRefusal(set, L"cannot dock there");
            else
                frame->DockControlBar(set, side.bar);
            return true;
        }
        windowRefusal(set, L"docks left, right, top or bottom, not " + quoted(args));
        return true;
    }
    if (sameName(command, L"float")) {
        // Without arguments the set goes back to its remembered floating corner; "100,50" puts the
        // corner at that point instead.
        CRect r = set->hostFloatRect();
        CPoint at = r.TopLeft();
        if (!args.empty()) {
            auto p = parseNumberPair(args);
            if (!p) {
                windowRefusal(set, L"floats at x,y, not " + quoted(args));
                return true;
            }
            at = CPoint(int(p->first), int(p->second));
        }
        frame->FloatControlBar(set, at);
        return true;
    }
    if (sameName(command, L"autohide")) {
        if (sameName(args, L"on"))
            set->SetAutoRollup(TRUE);
        else if (sameName(args, L"off"))
            set->SetAutoRollup(FALSE);
        else
            windowRefusal(set, L"autohide takes on or off");
        return true;
    }
    if (sameName(command, L"size")) {
        auto p = parseNumberPair(args);
        if (!p || p->first < 0 || p->second < 0)
            windowRefusal(set, L"takes its size as width,height, not " + quoted(args));
        else
            set->hostSetSize(int(p->first), int(p->second));
        return true;
    }
    if (sameName(command, L"palette")) {
        for (int i = 0; i < set->GetPaletteCount(); ++i)
            if (sameName(set->GetPalette(i)->GetName().str(), args)) {
                set->SetActivePalette(i);
                return true;
            }
        windowRefusal(set, L"has no palette " + quoted(args));
        return true;
    }
    return false;
}

} // namespace host

using namespace host;

CRuntimeClass* ZdUiGetRegisteredPaletteSetFloatingFrameClass()
{
    return &gPaletteSetFloatingFrame;
}

// Returns the previous class so that the caller can put it back later.
CRuntimeClass* ZdUiSetFloatingFrameClass(CFrameWnd* frame, CRuntimeClass* floatingFrameClass)
{
    if (!frame)
        return nullptr;
    CRuntimeClass* old = frame->m_pFloatingFrameClass;
    frame->m_pFloatingFrameClass = floatingFrameClass;
    return old;
}

// ---------------------------------------------------------------------------
CZdUiDockControlBar::CZdUiDockControlBar() = default;

CZdUiDockControlBar::~CZdUiDockControlBar()
{
    // Saves only while the handle still leads to this object, because the title and the rectangle
    // are read from the live window.
    if (m_hWnd && objectOf(m_hWnd) == this)
        SaveControlBar();
}

// The key is made from the window title, so sets with the same title share one saved state, and
// renaming a set makes it use another key.
std::wstring CZdUiDockControlBar::stateKey() const
{
    CString title;
    GetWindowText(title);
    std::wstring name = title.str();
    // A key name cannot hold a backslash.
    std::replace(name.begin(), name.end(), L'\\', L'_');
    return L"Software\\cadhost\\Palettes\\" + name;
}

// Does nothing without a window. Coordinates are stored as unsigned values and cast back to LONG
// on reading, so a left edge of -10 survives the round trip.
void CZdUiDockControlBar::SaveControlBar()
{
    if (!m_hWnd)
        return;
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, stateKey().c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    WindowData* d = windowData();
    writeDword(key, L"Dock", mDockBar);
    writeDword(key, L"Left", DWORD(mFloatRect.left));
    writeDword(key, L"Top", DWORD(mFloatRect.top));
    // The width means different things by state: the floating width when floating, the actual
    // window width when docked. RestoreControlBar has to tell them apart.
    writeDword(key, L"Width",
               DWORD(IsFloating() ? mFloatRect.Width() : d->rect.right - d->rect.left));
    writeDword(key, L"Height", DWORD(mFloatRect.Height()));
    writeDword(key, L"AutoHide", mAutoHide ? 1 : 0);
    RegCloseKey(key);
}

// Starts from the caller's defaults and lets a saved state replace them only if it is complete. It
// returns FALSE only when there is no window; a missing or rejected saved state still leaves the
// set placed by the defaults.
BOOL CZdUiDockControlBar::RestoreControlBar(UINT defaultDockBar, CRect* rect)
{
    if (!m_hWnd)
        return FALSE;
    if (rect)
        mFloatRect = *rect;
    UINT bar = defaultDockBar;
    int width = mFloatRect.Width();
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, stateKey().c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
        auto dock = readDword(key, L"Dock");
        auto left = readDword(key, L"Left");
        auto top = readDword(key, L"Top");
        auto w = readDword(key, L"Width");
        auto h = readDword(key, L"Height");
        auto hide = readDword(key, L"AutoHide");
        RegCloseKey(key);
        // The four side ids are consecutive, from top to bottom, so a range test covers them.
        bool known = dock && (*dock == AFX_IDW_DOCKBAR_FLOAT ||
                              (*dock >= AFX_IDW_DOCKBAR_TOP && *dock <= AFX_IDW_DOCKBAR_BOTTOM));
        // Position and size are taken together or not at all. Width and height are tested as
        // signed numbers, which rejects zero and anything that would turn negative. A missing
        // "AutoHide" alone is accepted and means off.
        if (known && left && top && w && h && LONG(*w) > 0 && LONG(*h) > 0) {
            bar = *dock;
            width = LONG(*w);
            // A width saved while docked is the docked width, so it goes only into the local width
            // here. Only a floating record supplies the width of the floating rectangle.
            mFloatRect =
                CRect(LONG(*left), LONG(*top),
                      LONG(*left) + (bar == AFX_IDW_DOCKBAR_FLOAT ? LONG(*w) : mFloatRect.Width()),
                      LONG(*top) + LONG(*h));
            mAutoHide = hide && *hide != 0;
        }
    }
    if (bar != AFX_IDW_DOCKBAR_FLOAT) {
        DWORD align = bar == AFX_IDW_DOCKBAR_LEFT    ? CBRS_ALIGN_LEFT
                      : bar == AFX_IDW_DOCKBAR_RIGHT ? CBRS_ALIGN_RIGHT
                      : bar == AFX_IDW_DOCKBAR_TOP   ? CBRS_ALIGN_TOP
                                                     : CBRS_ALIGN_BOTTOM;
        // A side that the set's dock style does not allow falls back to floating, whether it came
        // from the registry or from the caller.
        if (!(m_dwDockStyle & align))
            bar = AFX_IDW_DOCKBAR_FLOAT;
    }
    WindowData* d = windowData();
    // hostDock reads the docked width from the window rectangle, so it has to be stored there
    // before the call.
    if (bar != AFX_IDW_DOCKBAR_FLOAT)
        d->rect.right = d->rect.left + width;
    hostDock(bar, bar == AFX_IDW_DOCKBAR_FLOAT ? &mFloatRect : nullptr);
    return TRUE;
}

// floatRect matters only when floating; null then means the remembered rectangle. The steps run in
// a fixed order: remember the floating place, set mDockBar, compute the rectangle, apply the
// limits, report, save.
void CZdUiDockControlBar::hostDock(UINT dockBar, const RECT* floatRect)
{
    WindowData* d = windowData();
    if (!d)
        return;
    bool wasFloating = IsFloating();
    // Leaving the floating state is the moment to remember where the window was. Moving from one
    // side to another skips this, since the rectangle is then a docked one.
    if (wasFloating && dockBar != AFX_IDW_DOCKBAR_FLOAT)
        mFloatRect = d->rect;
    mDockBar = dockBar;
    if (dockBar == AFX_IDW_DOCKBAR_FLOAT) {
        if (floatRect)
            mFloatRect = *floatRect;
        d->rect = mFloatRect;
        hostResize(mFloatRect.Width(), mFloatRect.Height());
        // Drops the leading comma and space, so the event reads "floating at 10,20, 300 x 400".
        windowEvent(this, paletteSetState(this).substr(2));
    } else {
        int width = d->rect.right - d->rect.left;
        bool vertical = dockBar == AFX_IDW_DOCKBAR_LEFT || dockBar == AFX_IDW_DOCKBAR_RIGHT;
        if (vertical) {
            // At the right a width of 200 gives left = 1600 - 200 = 1400, and the set fills the
            // full height.
            LONG left = dockBar == AFX_IDW_DOCKBAR_LEFT ? 0 : kAreaWidth - width;
            d->rect = RECT{left, 0, left + width, kAreaHeight};
            hostResize(width, kAreaHeight);
            // The width may have been held to the limits: keep the edge.
            if (dockBar == AFX_IDW_DOCKBAR_RIGHT) {
                // hostResize keeps the left edge. If a limit cut the width from 200 to 150, the
                // window would end at 1550, so it is moved to 1450..1600.
                LONG w = d->rect.right - d->rect.left;
                d->rect.left = kAreaWidth - w;
                d->rect.right = kAreaWidth;
            }
        } else {
            // At the top or bottom the height comes from the floating rectangle. A height of 300
            // at the bottom gives top = 1000 - 300 = 700.
            int height = mFloatRect.Height();
            LONG top = dockBar == AFX_IDW_DOCKBAR_TOP ? 0 : kAreaHeight - height;
            d->rect = RECT{0, top, kAreaWidth, top + height};
            hostResize(kAreaWidth, height);
        }
        windowEvent(this, paletteSetState(this).substr(2));
    }
    SaveControlBar();
}

void CZdUiDockControlBar::hostSetSize(int width, int height)
{
    WindowData* d = windowData();
    if (!d)
        return;
    // Both branches go through hostDock, so the limits, the event and the saving apply here too.
    // Docked left or right, hostDock picks up the new width from the rectangle and takes the
    // height from the dock area.
    if (IsFloating()) {
        CRect r(mFloatRect.left, mFloatRect.top, mFloatRect.left + width, mFloatRect.top + height);
        hostDock(AFX_IDW_DOCKBAR_FLOAT, &r);
    } else {
        d->rect.right = d->rect.left + width;
        hostDock(mDockBar, nullptr);
    }
}

void CZdUiDockControlBar::hostResize(int width, int height)
{
    WindowData* d = windowData();
    if (!d)
        return;
    CSize lo(0, 0), hi(kAreaWidth, kAreaHeight);
    GetMinimumSize(lo);
    GetMaximumSize(hi);
    // std::clamp needs its lower bound not above its upper one. Taking the larger of the two as
    // the upper bound lets the minimum win when limits conflict: minimum 300 and maximum 200 give
    // 300.
    width = std::clamp(width, int(lo.cx), std::max(int(lo.cx), int(hi.cx)));
    height = std::clamp(height, int(lo.cy), std::max(int(lo.cy), int(hi.cy)));
    // Collapses the rectangle to its corner before the move, so MoveWindow starts from an empty
    // size and not from the one the caller has already written.
    d->rect.right = d->rect.left;
    d->rect.bottom = d->rect.top;
    MoveWindow(d->rect.left, d->rect.top, width, height);
}

void CZdUiDockControlBar::GetMinimumSize(CSize& size)
{
    size = CSize(50, 50);
}
void CZdUiDockControlBar::GetMaximumSize(CSize& size)
{
    size = CSize(kAreaWidth, kAreaHeight);
}

// ---------------------------------------------------------------------------
CZdUiPaletteSet::CZdUiPaletteSet(int toolId) : mToolId(toolId) {}

CZdUiPaletteSet::~CZdUiPaletteSet()
{
    // Saving must come before DestroyWindow, since SaveControlBar returns at once when there is no
    // handle.
    if (m_hWnd && objectOf(m_hWnd) == this) {
        SaveControlBar();
        DestroyWindow();
    }
}

// Fails if the set already has a window. A new set starts hidden and floating at rect; docking is
// a separate step through RestoreControlBar or hostDock.
BOOL CZdUiPaletteSet::Create(const wchar_t* title, DWORD style, const RECT& rect, CWnd* parent,
                             DWORD paletteSetStyle)
{
    if (m_hWnd)
        return FALSE;
    std::unique_ptr<WindowData, WindowDataDeleter> d(new WindowData);
    d->kind = WindowKind::PaletteSet;
    d->text = title ? title : L"";
    // The set is an owned top-level window, not a child, and stays hidden until it is shown
    // explicitly.
    d->style = style & ~(WS_VISIBLE | WS_CHILD);
    d->rect = rect;
    CWnd* owner = parent ? parent : zcedGetZcadFrame();
    d->parent = owner->m_hWnd;
    d->owner = owner->m_hWnd;
    mStyle = paletteSetStyle;
    mFloatRect = rect;
    mDockBar = AFX_IDW_DOCKBAR_FLOAT;
    HWND h = createWindow(*this, std::move(d));
    CREATESTRUCTW cs{};
    cs.lpszName = title;
    cs.x = rect.left;
    cs.y = rect.top;
    cs.cx = rect.right - rect.left;
    cs.cy = rect.bottom - rect.top;
    // A WM_CREATE handler refuses the creation by returning -1, as in Windows; the window is then
    // destroyed again.
    if (sendTo(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow();
        return FALSE;
    }
    // Brings the requested size within the limits, which the rectangle stored above has not passed
    // through yet.
    hostResize(cs.cx, cs.cy);
    return TRUE;
}

// The palettes lie on top of each other, each filling the set from 0,0. Hidden ones are sized too,
// so they fit when they become active.
void CZdUiPaletteSet::placePalettes()
{
    WindowData* d = windowData();
    if (!d)
        return;
    int w = d->rect.right - d->rect.left, h = d->rect.bottom - d->rect.top;
    for (CZdUiPalette* p : mPalettes)
        if (p->m_hWnd)
            p->MoveWindow(0, 0, w, h);
}

// Returns the palette's index, or -1 if either window is missing. Adding a palette twice does not
// list it twice; it is only activated again. The index is returned even if the current palette
// refuses to give way.
int CZdUiPaletteSet::AddPalette(CZdUiPalette* palette)
{
    if (!m_hWnd || !palette || !palette->m_hWnd)
        return -1;
    if (std::find(mPalettes.begin(), mPalettes.end(), palette) == mPalettes.end())
        mPalettes.push_back(palette);
    palette->mSet = this;
    placePalettes();
    int index = int(std::find(mPalettes.begin(), mPalettes.end(), palette) - mPalettes.begin());
    windowEvent(this, L"palette " + quoted(palette->GetName().str()) + L" added");
    SetActivePalette(index);
    return index;
}

// Takes the palette out of the list and hides its window, but does not destroy it.
BOOL CZdUiPaletteSet::RemovePalette(CZdUiPalette* palette)
{
    auto it = std::find(mPalettes.begin(), mPalettes.end(), palette);
    if (it == mPalettes.end())
        return FALSE;
    int index = int(it - mPalettes.begin());
    mPalettes.erase(it);
    if (palette->m_hWnd)
        palette->ShowWindow(SW_HIDE);
    windowEvent(this, L"palette " + quoted(palette->GetName().str()) + L" removed");
    if (mActive == index) {
        // Cleared first because the indexes have shifted: SetActivePalette would otherwise take
        // the neighbour that moved into this slot for the current palette.
        mActive = -1;
        // The palette that followed takes over, or the new last one. Removing index 2 of three
        // gives min(2, 1) = 1.
        if (!mPalettes.empty())
            SetActivePalette(std::min(index, int(mPalettes.size()) - 1));
    } else if (mActive > index) {
        // Keeps the same palette active after the shift: with 2 active, removing 0 makes it 1.
        --mActive;
    }
    return TRUE;
}

BOOL CZdUiPaletteSet::RemovePalette(int index)
{
    CZdUiPalette* p = GetPalette(index);
    return p ? RemovePalette(p) : FALSE;
}

CZdUiPalette* CZdUiPaletteSet::GetPalette(int index) const
{
    return index >= 0 && std::size_t(index) < mPalettes.size() ? mPalettes[std::size_t(index)]
                                                               : nullptr;
}

BOOL CZdUiPaletteSet::SetActivePalette(CZdUiPalette* palette)
{
    auto it = std::find(mPalettes.begin(), mPalettes.end(), palette);
    return it == mPalettes.end() ? FALSE : SetActivePalette(int(it - mPalettes.begin()));
}

// Other overloads and paletteAction end here. An index outside the list returns FALSE and changes
// nothing.
BOOL CZdUiPaletteSet::SetActivePalette(int index)
{
    CZdUiPalette* next = GetPalette(index);
    if (!next)
        return FALSE;
    // Only a visible active palette counts as done. A hidden one is shown again and gets
    // OnSetActive, without an OnKillActive.
    if (index == mActive && next->IsWindowVisible())
        return TRUE;
    if (CZdUiPalette* current = GetPalette(mActive); current && current != next) {
        BusyGuard busy(current->m_hWnd);
        // The current palette can veto the switch; it then stays visible and mActive keeps its
        // value.
        if (!current->OnKillActive())
            return FALSE;
        current->ShowWindow(SW_HIDE);
    }
    // Set before OnSetActive runs, so a handler that asks the set already sees the new active
    // palette.
    mActive = index;
    next->ShowWindow(SW_SHOW);
    BusyGuard busy(next->m_hWnd);
    next->OnSetActive();
    return TRUE;
}

void CZdUiPaletteSet::SetAutoRollup(BOOL autoRollup)
{
    // Any non-zero value counts as on. An unchanged setting produces no event and no registry
    // write.
    if (mAutoHide == (autoRollup != FALSE))
        return;
    mAutoHide = autoRollup != FALSE;
    windowEvent(this, mAutoHide ? L"auto-hide on" : L"auto-hide off");
    SaveControlBar();
}

CString CZdUiPaletteSet::GetName() const
{
    CString t;
    GetWindowText(t);
    return t;
}

// Refuses a null or empty name. The title is also the source of the registry key, so the next save
// goes under the new name.
BOOL CZdUiPaletteSet::SetName(const wchar_t* name)
{
    if (!m_hWnd || !name || !*name)
        return FALSE;
    SetWindowText(name);
    return TRUE;
}

// Returning true lets WM_CLOSE hide the set; an override that returns false keeps it open.
bool CZdUiPaletteSet::OnClosing()
{
    return true;
}

void CZdUiPaletteSet::GetMinimumSize(CSize& size)
{
    CZdUiDockControlBar::GetMinimumSize(size);
}
void CZdUiPaletteSet::GetMaximumSize(CSize& size)
{
    CZdUiDockControlBar::GetMaximumSize(size);
}

LRESULT CZdUiPaletteSet::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SIZE) {
        // Only a floating size is remembered. Copying a docked one would lose the place the set
        // should float back to.
        if (IsFloating() && windowData())
            mFloatRect = windowData()->rect;
        placePalettes();
        return 0;
    }
    if (message == WM_CLOSE) {
        // The handle is copied because OnClosing may destroy the window or this object. The lookup
        // by handle comes before any further use of members.
        HWND h = m_hWnd;
        windowEvent(this, L"OnClosing");
        bool hide = OnClosing();
        if (hide && objectOf(h) == this && IsWindowVisible())
            ShowWindow(SW_HIDE);
        // Closing never reaches the base class, so it hides the set at most and its palettes are
        // kept.
        return 0;
    }
    return CZdUiDockControlBar::DefWindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------
CZdUiPalette::CZdUiPalette() = default;

CZdUiPalette::~CZdUiPalette()
{
    if (mSet && objectOf(mSet->m_hWnd) == mSet)
        mSet->RemovePalette(this);
}

// Needs a set that already has its window. It does not put the palette into the set's list;
// AddPalette does that.
BOOL CZdUiPalette::Create(DWORD style, const wchar_t* name, CZdUiPaletteSet* parent,
                          DWORD paletteStyle)
{
    if (m_hWnd || !parent || !parent->m_hWnd)
        return FALSE;
    std::unique_ptr<WindowData, WindowDataDeleter> d(new WindowData);
    d->kind = WindowKind::Palette;
    d->text = name ? name : L"";
    d->style = (style | WS_CHILD) & ~WS_VISIBLE;
    RECT pr{};
    // The palette starts at the size of the set's client area, and the same size is passed on in
    // WM_CREATE.
    parent->GetClientRect(&pr);
    d->rect = pr;
    d->parent = parent->m_hWnd;
    mStyle = paletteStyle;
    mSet = parent;
    HWND h = createWindow(*this, std::move(d));
    CREATESTRUCTW cs{};
    cs.lpszName = name;
    cs.cx = pr.right;
    cs.cy = pr.bottom;
    cs.style = LONG(style);
    cs.hwndParent = parent->m_hWnd;
    if (sendTo(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow();
        return FALSE;
    }
    // Shown when its set makes it the active palette.
    return objectOf(h) == this;
}

CString CZdUiPalette::GetName() const
{
    CString t;
    GetWindowText(t);
    return t;
}

BOOL CZdUiPalette::SetName(const wchar_t* name)
{
    if (!m_hWnd || !name || !*name)
        return FALSE;
    SetWindowText(name);
    return TRUE;
}

bool CZdUiPalette::CanFrameworkTakeFocus()
{
    return false;
}
void CZdUiPalette::OnSetActive() {}
// The default agrees to every switch; an override returns FALSE to stay active.
BOOL CZdUiPalette::OnKillActive()
{
    return TRUE;
}
// Load and Save do nothing by default and report success, so a palette without data of its own
// need not override them.
BOOL CZdUiPalette::Load(IUnknown*)
{
    return TRUE;
}
BOOL CZdUiPalette::Save(IUnknown*)
{
    return TRUE;
}
