// Wnd.cpp - window handles and their state, message dispatch through the
// message maps, deferred destruction, the posted-message queue, the
// keyboard focus, and the frame's windows.
#include "WindowData.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <deque>
#include <map>

#include "HostUi.h"
#include "ZcEd.h"

namespace host {

namespace {

// Maps each registered handle to the one object that receives its messages; an object merely
// attached to another's window is not in here. As a function-local static the map is built at its
// first use, whatever the order in which other static objects are set up.
std::map<HWND, CWnd*>& handles()
{
    static std::map<HWND, CWnd*> h;
    return h;
}

// Counts upwards and hands out no number twice, so the handle of a destroyed window finds nothing
// instead of some newer window. The start above zero keeps new handles apart from the null handle.
std::uintptr_t gNextHandle = 0x100;
HWND gFocus = nullptr;
std::deque<MSG> gPosted;
// Windows that were to be destroyed while a message was still running in them or in a window below
// them; runDeferredDestroys works the list off.
std::vector<HWND> gDeferredDestroy;

HWND newHandle()
{
    return reinterpret_cast<HWND>(gNextHandle++);
}

// Looks through the window and all its descendants for a running message or a BusyGuard. A handle
// that no longer resolves counts as not busy.
bool subtreeBusy(HWND h)
{
    WindowData* d = dataOf(h);
    if (!d)
        return false;
    if (d->busy > 0)
        return true;
    return std::any_of(d->children.begin(), d->children.end(),
                       [](HWND c) { return subtreeBusy(c); });
}

void unlinkFromParent(WindowData& d, HWND h)
{
    if (WindowData* p = dataOf(d.parent)) {
        auto& c = p->children;
        c.erase(std::remove(c.begin(), c.end(), h), c.end());
    }
}

// Walks up the parent links, and a window counts as inside itself. With an edit 0x105 in a dialog
// 0x103, isInside(0x105, 0x103) fails to match on the first turn, steps to 0x103 and returns true
// on the second. A null or unknown handle gives false.
bool isInside(HWND h, HWND ancestor)
{
    for (WindowData* d = dataOf(h); d; d = dataOf(d->parent)) {
        if (h == ancestor)
            return true;
        h = d->parent;
    }
    return false;
}

// The handler's name as the transcript shows it: "CAddPtDlg::OnAdd".
std::wstring handlerName(const char* name)
{
    // Leaves out '&' and spaces, so "&CAddPtDlg::OnAdd" loses its address operator. The step
    // through unsigned char keeps characters above 127 from turning negative, and a null name
    // gives an empty string.
    std::wstring out;
    for (const char* p = name; p && *p; ++p)
        if (*p != '&' && *p != ' ')
            out += wchar_t(static_cast<unsigned char>(*p));
    return out;
}

// Searches the map of the most derived class first and then its bases, so a derived entry hides a
// base entry for the same message. Each table ends at the first entry without a thunk.
const MessageMapEntry* findEntry(const MessageMap* map, UINT message, UINT code, UINT id)
{
    for (const MessageMap* m = map; m; m = m->base ? m->base() : nullptr) {
        // Without this stop, a map that names itself as its base would keep the walk going round
        // for ever.
        if (m->base && m->base() == m)
            break;
        for (const MessageMapEntry* e = m->entries; e && e->thunk; ++e) {
            if (message == WM_COMMAND || message == WM_NOTIFY) {
                // Commands and notifications must match in message, code and id range: an entry
                // for ids 10 to 12 takes id 11 with its own code, but neither id 13 nor id 11 with
                // another code. Other messages match by number alone, or by lying in idFirst to
                // idLast when idLast is not zero.
                if (e->message == message && e->code == code && id >= e->idFirst && id <= e->idLast)
                    return e;
            } else if (e->message == message ||
                       (e->idLast != 0 && e->message != WM_COMMAND && e->message != WM_NOTIFY &&
                        message >= e->idFirst && message <= e->idLast)) {
                return e;
            }
        }
    }
    return nullptr;
}

// The callers log before they run the thunk, so the handler's name comes ahead of whatever events
// the handler itself causes.
void logHandler(CWnd* w, const char* name)
{
    windowEvent(w, L"runs " + handlerName(name));
}

// Destroys a window now: WM_DESTROY, the children (last first), the handle,
// then PostNcDestroy.
void destroyNow(CWnd* w)
{
    WindowData* d = w->ownData();
    if (!d || d->destroying)
        return;
    // Set before WM_DESTROY goes out, because a handler may call DestroyWindow again; that call,
    // or a queued destroy of the same window, then finds the flag and returns.
    d->destroying = true;
    HWND h = w->m_hWnd;
    // A modal dialog says how it ended itself.
    if (d->live && !d->isChild() && !d->modal)
        windowEvent(w, L"closed");
    sendTo(h, WM_DESTROY);
    // A copy, since each child takes itself out of d->children through unlinkFromParent while it
    // is destroyed, which would upset iterators into the original.
    std::vector<HWND> kids = d->children;
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        if (CWnd* c = objectOf(*it))
            destroyNow(c);
    // The focus is dropped without WM_KILLFOCUS or a notice to the parent, as the window is
    // already on its way out.
    if (gFocus && isInside(gFocus, h))
        gFocus = nullptr;
    unlinkFromParent(*d, h);
    gDeferredDestroy.erase(std::remove(gDeferredDestroy.begin(), gDeferredDestroy.end(), h),
                           gDeferredDestroy.end());
    // The host's own controls of the window go with it.
    std::vector<std::unique_ptr<CWnd>> owned = std::move(d->owned);
    // From here on d must not be used: its owned controls were moved out above, and the data
    // itself is taken from the object and freed below, after the controls that lived under it.
    w->hostForgetHandle();
    std::unique_ptr<WindowData, WindowDataDeleter> gone = w->releaseOwnData();
    owned.clear();
    gone.reset();
    // Comes last because a PostNcDestroy override commonly deletes its own object, so w may be
    // gone when this returns.
    w->hostPostNcDestroy();
}

// Destroys the queued windows that are free by now. Entries whose handle no longer resolves are
// dropped, and those still busy stay for a later call, which comes at the end of each dispatched
// message and each BusyGuard.
void runDeferredDestroys()
{
    for (std::size_t i = 0; i < gDeferredDestroy.size();) {
        HWND h = gDeferredDestroy[i];
        if (!dataOf(h) || subtreeBusy(h)) {
            if (!dataOf(h))
                gDeferredDestroy.erase(gDeferredDestroy.begin() + long(i));
            else
                ++i;
            continue;
        }
        // The entry goes before the destroy, since destroyNow sends WM_DESTROY and the end of that
        // message enters this function again.
        gDeferredDestroy.erase(gDeferredDestroy.begin() + long(i));
        destroyNow(objectOf(h));
        // The nested runs may have shortened or reordered the list, so the index means nothing any
        // more and the search starts over.
        i = 0;
    }
}

} // namespace

void WindowDataDeleter::operator()(WindowData* data) const
{
    delete data;
}

WindowData* dataOf(HWND hwnd)
{
    CWnd* w = objectOf(hwnd);
    return w ? w->ownData() : nullptr;
}

// The one lookup from handle to object that the rest builds on. It returns null for a null handle
// and for a window that has been destroyed, which is how callers find out that a handler ended a
// window.
CWnd* objectOf(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    auto it = handles().find(hwnd);
    return it == handles().end() ? nullptr : it->second;
}

// Gives the object its data and handle and then links it to the parent. Children are appended, so
// the parent's list is in order of creation and destroyNow can take them in reverse. A parent
// handle that resolves to nothing just leaves the window out of any list.
HWND createWindow(CWnd& object, std::unique_ptr<WindowData, WindowDataDeleter> data)
{
    HWND h = newHandle();
    data->object = &object;
    // Read now, because the move in the next line leaves data empty.
    HWND parent = data->parent;
    object.setOwnData(std::move(data));
    object.m_hWnd = h;
    handles()[h] = &object;
    if (WindowData* p = dataOf(parent))
        p->children.push_back(h);
    return h;
}

// Returns a snapshot ordered by handle, which is the order in which the handles were given out. It
// does not follow later changes, so a pointer in it is good only until that window's object goes.
std::vector<CWnd*> allWindows()
{
    std::vector<CWnd*> out;
    for (auto& [h, w] : handles())
        out.push_back(w);
    return out;
}

std::vector<CWnd*> childrenOf(HWND hwnd)
{
    std::vector<CWnd*> out;
    if (WindowData* d = dataOf(hwnd))
        for (HWND c : d->children)
            if (CWnd* w = objectOf(c))
                out.push_back(w);
    return out;
}

namespace {
// Marks one message as running in a window for as long as the frame exists. The raised busy count
// makes DestroyWindow queue the window, or an ancestor of it, instead of destroying it under a
// running handler; the message stack is what Default and ctlColorKind read. The window must have
// its own data, which sendTo checks first.
struct DispatchFrame {
    CWnd* w;
    WindowData* d;
    DispatchFrame(CWnd* window, UINT message, WPARAM wParam, LPARAM lParam)
        : w(window), d(window->ownData())
    {
        ++d->busy;
        d->messages.push_back({message, wParam, lParam});
    }
    ~DispatchFrame()
    {
        d->messages.pop_back();
        --d->busy;
        // A destroy asked for through destroyPending waits until the outermost message ends. With
        // two nested messages busy goes 2, 1, 0, and the window is queued at the 0.
        if (d->busy == 0 && d->destroyPending) {
            d->destroyPending = false;
            gDeferredDestroy.push_back(w->m_hWnd);
        }
        // Must follow the lowering of busy, or the window would still look occupied. It may
        // destroy this very window, so nothing may touch w or d afterwards.
        runDeferredDestroys();
    }
};
} // namespace

LRESULT sendTo(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* w = objectOf(hwnd);
    if (!w || !w->ownData())
        return 0;
    // The return value is worked out before this frame ends, so a window that its handler wanted
    // destroyed can go at the end of this function without losing the result.
    DispatchFrame frame(w, message, wParam, lParam);
    return w->WindowProc(message, wParam, lParam);
}

BusyGuard::BusyGuard(HWND hwnd) : mHwnd(hwnd)
{
    if (WindowData* d = dataOf(hwnd))
        ++d->busy;
}

// Looks the data up again by handle instead of keeping a pointer, because the window may have gone
// while the guard was held. Otherwise it ends as a dispatched message does, and queued destroys
// get their turn.
BusyGuard::~BusyGuard()
{
    if (WindowData* d = dataOf(mHwnd)) {
        --d->busy;
        if (d->busy == 0 && d->destroyPending) {
            d->destroyPending = false;
            gDeferredDestroy.push_back(mHwnd);
        }
    }
    runDeferredDestroys();
}

void deliverPostedMessages()
{
    // A window that keeps posting to itself would never let the host go on.
    int budget = 100000;
    while (!gPosted.empty() && budget-- > 0) {
        // Taken off the queue before it is sent, so messages that the handler posts line up behind
        // the rest and are delivered in this same run. Messages for windows that no longer exist
        // are skipped.
        MSG m = gPosted.front();
        gPosted.pop_front();
        if (objectOf(m.hwnd))
            sendTo(m.hwnd, m.message, m.wParam, m.lParam);
    }
    // Empty already unless the budget ran out; in that case the remaining messages are thrown
    // away.
    gPosted.clear();
}

HWND focusWindow()
{
    return gFocus;
}

// Moving from edit A to edit B sends WM_KILLFOCUS to A, EN_KILLFOCUS to A's parent, WM_SETFOCUS to
// B and EN_SETFOCUS to B's parent, in that order.
void setFocusWindow(HWND hwnd)
{
    if (hwnd == gFocus)
        return;
    HWND old = gFocus;
    // Changed before the messages go out, so handlers that ask for the focus see the new window,
    // and a handler setting the same focus again returns at once.
    gFocus = hwnd;
    auto notifyParent = [](HWND h, UINT code) {
        WindowData* d = dataOf(h);
        // Among the controls only edits report to their parent. The id goes in the low word and
        // the code in the high word, as OnCommand takes them apart.
        if (d && d->kind == WindowKind::Control && d->control == ControlKind::Edit && d->parent)
            sendTo(d->parent, WM_COMMAND, MAKEWPARAM(d->id, code), reinterpret_cast<LPARAM>(h));
    };
    if (objectOf(old)) {
        sendTo(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd));
        notifyParent(old, EN_KILLFOCUS);
    }
    // Looked up only now, as the handlers for the loss of focus may have destroyed the window that
    // was to get it.
    if (objectOf(hwnd)) {
        sendTo(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old));
        notifyParent(hwnd, EN_SETFOCUS);
    }
}

// Tells which kind of control colour request the window is handling, from the message on top of
// its stack. The kinds are numbered in step with the messages, so the distance from
// WM_CTLCOLORMSGBOX is the answer; outside such a message it is CTLCOLOR_DLG.
UINT ctlColorKind(CWnd* w)
{
    WindowData* d = w ? w->ownData() : nullptr;
    if (!d || d->messages.empty())
        return CTLCOLOR_DLG;
    UINT m = d->messages.back().message;
    return m >= WM_CTLCOLORMSGBOX && m <= WM_CTLCOLORSTATIC ? m - WM_CTLCOLORMSGBOX : CTLCOLOR_DLG;
}

// Compares captions without regard to '&', case, and spaces or tabs at either end, so " &Add"
// equals "add". Names made of blanks alone count as empty.
bool sameName(std::wstring_view a, std::wstring_view b)
{
    auto norm = [](std::wstring_view s) {
        std::wstring out;
        for (wchar_t c : s)
            if (c != L'&')
                out += wchar_t(std::towlower(c));
        std::size_t f = out.find_first_not_of(L" \t");
        std::size_t l = out.find_last_not_of(L" \t");
        return f == std::wstring::npos ? std::wstring() : out.substr(f, l - f + 1);
    };
    return norm(a) == norm(b);
}

} // namespace host

using namespace host;

// ---------------------------------------------------------------------------
CWnd::CWnd() = default;

CWnd::~CWnd()
{
    // Holds just for the object registered for the handle. An object that was merely attached
    // skips all this and clears its own handle below.
    if (m_hWnd && objectOf(m_hWnd) == this && mData && !mData->destroying) {
        // Destroyed with its window still open: the window goes too, without
        // the handlers of a class that is already gone. Its children lose
        // their parent but are not destroyed from here: their objects may
        // belong to a module that is no longer loaded (the frame goes last,
        // at the end of the process).
        mData->destroying = true;
        for (HWND kid : mData->children)
            if (WindowData* cd = dataOf(kid)) {
                cd->parent = nullptr;
                if (cd->owner == m_hWnd)
                    cd->owner = nullptr;
            }
        mData->owned.clear();
        if (gFocus && isInside(gFocus, m_hWnd))
            gFocus = nullptr;
        unlinkFromParent(*mData, m_hWnd);
        gDeferredDestroy.erase(
            std::remove(gDeferredDestroy.begin(), gDeferredDestroy.end(), m_hWnd),
            gDeferredDestroy.end());
    }
    detachHandle();
}

// Gives the object a registered handle without linking it to a parent, unlike createWindow. Data
// it already has is kept, and any old handle is dropped first.
void CWnd::attachNewHandle()
{
    detachHandle();
    if (!mData)
        mData.reset(new WindowData);
    mData->object = this;
    m_hWnd = newHandle();
    handles()[m_hWnd] = this;
}

void CWnd::detachHandle()
{
    if (m_hWnd) {
        auto it = handles().find(m_hWnd);
        // The handle may be registered to another object when this one was only attached; that
        // registration has to stay.
        if (it != handles().end() && it->second == this)
            handles().erase(it);
    }
    m_hWnd = nullptr;
}

CWnd* CWnd::FromHandle(HWND hwnd)
{
    return objectOf(hwnd);
}

// The object's own data if it has any, else the data of the window its handle names. An attached
// object thus acts on the real window, which is why the methods below report and send through
// d->object and not this.
WindowData* CWnd::windowData() const
{
    if (mData && m_hWnd)
        return mData.get();
    return dataOf(m_hWnd);
}

void CWnd::setOwnData(std::unique_ptr<WindowData, WindowDataDeleter> data)
{
    mData = std::move(data);
}
std::unique_ptr<WindowData, WindowDataDeleter> CWnd::releaseOwnData()
{
    return std::move(mData);
}

// Takes a window over from the object that holds it: the data, the handle and the registration
// move here, and the handle's value stays, so parents and handles kept elsewhere still fit.
void CWnd::attachPermanent(HWND hwnd)
{
    CWnd* current = objectOf(hwnd);
    if (!current || current == this)
        return;
    mData = current->releaseOwnData();
    mData->object = this;
    // Cleared before the old object is deleted below, as its destructor would otherwise treat the
    // window as its own.
    current->m_hWnd = nullptr;
    m_hWnd = hwnd;
    handles()[hwnd] = this;
    // A control the host made for the template is not needed any more.
    if (WindowData* p = dataOf(mData->parent)) {
        auto& owned = p->owned;
        for (auto it = owned.begin(); it != owned.end(); ++it)
            if (it->get() == current) {
                // Deletes the old object, which is why the data and the registration had to move
                // first.
                owned.erase(it);
                break;
            }
    }
}

// ---- Tree.
CWnd* CWnd::GetParent() const
{
    WindowData* d = windowData();
    return d ? objectOf(d->parent) : nullptr;
}

CWnd* CWnd::GetOwner() const
{
    WindowData* d = windowData();
    if (!d)
        return nullptr;
    return objectOf(d->owner ? d->owner : d->parent);
}

// Climbs as long as the window is a child with a living parent, so it returns the window itself
// when that is already top-level.
CWnd* CWnd::GetTopLevelParent() const
{
    WindowData* d = windowData();
    if (!d)
        return nullptr;
    CWnd* w = d->object;
    while (w && w->ownData() && w->ownData()->isChild() && objectOf(w->ownData()->parent))
        w = objectOf(w->ownData()->parent);
    return w;
}

// Looks at direct children only; of several with the same id, the one created first is returned.
CWnd* CWnd::GetDlgItem(int id) const
{
    WindowData* d = windowData();
    if (!d)
        return nullptr;
    for (HWND c : d->children)
        if (WindowData* cd = dataOf(c); cd && cd->id == id)
            return cd->object;
    return nullptr;
}

int CWnd::GetDlgCtrlID() const
{
    WindowData* d = windowData();
    return d ? d->id : 0;
}

int CWnd::SetDlgCtrlID(int id)
{
    WindowData* d = windowData();
    if (!d)
        return 0;
    int old = d->id;
    d->id = id;
    return old;
}

// ---- Text.
void CWnd::SetWindowText(const wchar_t* text)
{
    WindowData* d = windowData();
    if (!d)
        return;
    std::wstring t = text ? text : L"";
    // Setting the text it already has reports nothing, so repeated updates leave no trace in the
    // transcript.
    if (d->text == t)
        return;
    d->text = t;
    if (d->kind == WindowKind::Control)
        controlChanged(d->object);
    else if (isLive(d->object) && !d->isChild())
        windowEvent(d->object, L"title " + quoted(t));
}

int CWnd::GetWindowText(wchar_t* buffer, int maxCount) const
{
    if (!buffer || maxCount <= 0)
        return 0;
    WindowData* d = windowData();
    std::wstring t = d ? d->text : std::wstring();
    // maxCount includes the terminator: with room for 5, "Layer1" is cut to "Laye" and 4 is
    // returned.
    int n = std::min<int>(int(t.size()), maxCount - 1);
    std::wmemcpy(buffer, t.data(), std::size_t(n));
    buffer[n] = L'\0';
    return n;
}

void CWnd::GetWindowText(CString& text) const
{
    WindowData* d = windowData();
    text = d ? d->text : std::wstring();
}

int CWnd::GetWindowTextLength() const
{
    WindowData* d = windowData();
    return d ? int(d->text.size()) : 0;
}

// ---- State.
BOOL CWnd::EnableWindow(BOOL enable)
{
    WindowData* d = windowData();
    if (!d)
        return FALSE;
    // The result is the former state, TRUE if the window was disabled before the call, and not a
    // sign of success.
    BOOL wasDisabled = d->enabled ? FALSE : TRUE;
    if (d->enabled != (enable != FALSE)) {
        d->enabled = enable != FALSE;
        // A disabled window may not keep the focus, and neither may anything inside it.
        if (!d->enabled && gFocus && isInside(gFocus, d->object->m_hWnd))
            setFocusWindow(nullptr);
        if (d->kind == WindowKind::Control || d->kind == WindowKind::Grid)
            controlChanged(d->object);
        sendTo(d->object->m_hWnd, WM_ENABLE, enable);
    }
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const
{
    WindowData* d = windowData();
    return d && d->enabled ? TRUE : FALSE;
}

BOOL CWnd::ShowWindow(int cmd)
{
    WindowData* d = windowData();
    if (!d)
        return FALSE;
    BOOL wasVisible = d->visible ? TRUE : FALSE;
    // Every command other than SW_HIDE just shows the window; there is no minimised or maximised
    // state here.
    bool show = cmd != SW_HIDE;
    if (d->visible == show)
        return wasVisible;
    d->visible = show;
    CWnd* w = d->object;
    sendTo(w->m_hWnd, WM_SHOWWINDOW, show, 0);
    // The WM_SHOWWINDOW handler may have ended the window, and d with it, so d is used again only
    // if the handle still resolves.
    if (!objectOf(w->m_hWnd))
        return wasVisible;
    if (d->kind == WindowKind::Control || d->kind == WindowKind::Grid) {
        controlChanged(w);
    } else if (show) {
        showToUser(w, L"shown");
    } else if (isLive(w) && d->isChild()) {
        windowEvent(w, windowName(w) + L" hidden");
    } else if (d->live) {
        windowEvent(w, L"hidden");
    }
    if (!show && gFocus && isInside(gFocus, w->m_hWnd))
        setFocusWindow(nullptr);
    return wasVisible;
}

BOOL CWnd::IsWindowVisible() const
{
    WindowData* d = windowData();
    if (!d)
        return FALSE;
    // Visible when it and all its ancestors are.
    for (WindowData* x = d; x; x = x->isChild() ? dataOf(x->parent) : nullptr)
        if (!x->visible)
            return FALSE;
    return TRUE;
}

CWnd* CWnd::SetFocus()
{
    CWnd* old = objectOf(gFocus);
    WindowData* d = windowData();
    if (!d)
        return old;
    HWND h = d->object->m_hWnd;
    // Logged only when the focus really moves, and before setFocusWindow, so the line precedes
    // what the focus handlers cause.
    if (gFocus != h && (d->kind == WindowKind::Control || d->kind == WindowKind::Grid) &&
        isLive(d->object))
        windowEvent(d->object, controlName(d->object) + L" gets the focus");
    setFocusWindow(h);
    return old;
}

CWnd* CWnd::GetFocus()
{
    return objectOf(gFocus);
}

DWORD CWnd::GetStyle() const
{
    WindowData* d = windowData();
    if (!d)
        return 0;
    // The visible and disabled bits come from the flags that ShowWindow and EnableWindow keep, as
    // the stored style may be out of date on them.
    DWORD s = d->style & ~(WS_VISIBLE | WS_DISABLED);
    if (d->visible)
        s |= WS_VISIBLE;
    if (!d->enabled)
        s |= WS_DISABLED;
    return s;
}

DWORD CWnd::GetExStyle() const
{
    WindowData* d = windowData();
    return d ? d->exStyle : 0;
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT)
{
    WindowData* d = windowData();
    if (!d)
        return FALSE;
    DWORD before = d->style;
    d->style = (d->style & ~remove) | add;
    // These two bits have effects beyond the style word, so they go through ShowWindow and
    // EnableWindow with their messages and focus rules. A bit that is both removed and added
    // counts as added.
    if ((remove | add) & WS_VISIBLE)
        ShowWindow((add & WS_VISIBLE) ? SW_SHOW : SW_HIDE);
    if ((remove | add) & WS_DISABLED)
        EnableWindow((add & WS_DISABLED) ? FALSE : TRUE);
    if (d->kind == WindowKind::Control && ((before ^ d->style) & ES_READONLY))
        controlChanged(d->object);
    return before != d->style;
}

void CWnd::SetFont(CFont* font, BOOL)
{
    if (WindowData* d = windowData())
        d->font = font;
}

CFont* CWnd::GetFont() const
{
    WindowData* d = windowData();
    return d ? d->font : nullptr;
}

// ---- Geometry.
BOOL CWnd::GetWindowRect(RECT* rect) const
{
    WindowData* d = windowData();
    if (!rect || !d)
        return FALSE;
    *rect = d->rect;
    // Child rectangles are relative to the parent's client area, which is
    // its whole window here.
    for (WindowData* p = d->isChild() ? dataOf(d->parent) : nullptr; p;
         p = p->isChild() ? dataOf(p->parent) : nullptr) {
        // Both edges move by the parent's left or top, so the size stays: a child at
        // (10,20)-(110,40) in a dialog at (300,200) gives (310,220)-(410,240).
        rect->left += p->rect.left;
        rect->right += p->rect.left;
        rect->top += p->rect.top;
        rect->bottom += p->rect.top;
    }
    return TRUE;
}

BOOL CWnd::GetClientRect(RECT* rect) const
{
    WindowData* d = windowData();
    if (!rect || !d)
        return FALSE;
    *rect = RECT{0, 0, d->rect.right - d->rect.left, d->rect.bottom - d->rect.top};
    return TRUE;
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL)
{
    WindowData* d = windowData();
    if (!d)
        return;
    // Worked out before the rectangle is overwritten; a move that keeps the size sends no WM_SIZE.
    bool resized = d->rect.right - d->rect.left != width || d->rect.bottom - d->rect.top != height;
    d->rect = RECT{x, y, x + width, y + height};
    if (resized)
        sendTo(d->object->m_hWnd, WM_SIZE, 0, MAKELPARAM(std::max(width, 0), std::max(height, 0)));
}

void CWnd::MoveWindow(const RECT* rect, BOOL repaint)
{
    if (rect)
        MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
                   repaint);
}

BOOL CWnd::SetWindowPos(const CWnd*, int x, int y, int cx, int cy, UINT flags)
{
    WindowData* d = windowData();
    if (!d)
        return FALSE;
    RECT r = d->rect;
    if (flags & SWP_NOMOVE) {
        x = r.left;
        y = r.top;
    }
    if (flags & SWP_NOSIZE) {
        cx = r.right - r.left;
        cy = r.bottom - r.top;
    }
    MoveWindow(x, y, cx, cy);
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(SW_SHOW);
    if (flags & SWP_HIDEWINDOW)
        ShowWindow(SW_HIDE);
    return TRUE;
}

// Centres a child in its parent's client area, in the parent's coordinates, and other windows over
// the given window or their owner if that is visible, else over the frame's MDI client area.
void CWnd::CenterWindow(CWnd* alternateOwner)
{
    WindowData* d = windowData();
    if (!d)
        return;
    RECT area{};
    CWnd* over = alternateOwner ? alternateOwner : GetOwner();
    if (d->isChild()) {
        if (CWnd* p = GetParent())
            p->GetClientRect(&area);
    } else if (over && over->windowData() && over->IsWindowVisible()) {
        over->GetWindowRect(&area);
    } else {
        ::GetWindowRect(zcedGetZcadFrame()->m_hWndMDIClient, &area);
    }
    int w = d->rect.right - d->rect.left, h = d->rect.bottom - d->rect.top;
    // An area from 0 to 800 and a window 300 wide give 0 + (800 - 300) / 2 = 250. The size does
    // not change, so the rectangle is set directly and no WM_SIZE is sent.
    int x = area.left + ((area.right - area.left) - w) / 2;
    int y = area.top + ((area.bottom - area.top) - h) / 2;
    d->rect = RECT{x, y, x + w, y + h};
}

// The client origin is the window's top left corner here, so GetWindowRect, which adds up the
// ancestors' offsets, gives the shift. A missing window leaves the point as it was.
void CWnd::ScreenToClient(POINT* p) const
{
    RECT r{};
    if (p && GetWindowRect(&r)) {
        p->x -= r.left;
        p->y -= r.top;
    }
}

void CWnd::ScreenToClient(RECT* rect) const
{
    RECT r{};
    if (rect && GetWindowRect(&r)) {
        rect->left -= r.left;
        rect->right -= r.left;
        rect->top -= r.top;
        rect->bottom -= r.top;
    }
}

void CWnd::ClientToScreen(POINT* p) const
{
    RECT r{};
    if (p && GetWindowRect(&r)) {
        p->x += r.left;
        p->y += r.top;
    }
}

void CWnd::ClientToScreen(RECT* rect) const
{
    RECT r{};
    if (rect && GetWindowRect(&r)) {
        rect->left += r.left;
        rect->right += r.left;
        rect->top += r.top;
        rect->bottom += r.top;
    }
}

BOOL CWnd::RedrawWindow(const RECT*, void*, UINT)
{
    return windowData() ? TRUE : FALSE;
}

// ---- Messages.
LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowData* d = windowData();
    return d ? sendTo(d->object->m_hWnd, message, wParam, lParam) : 0;
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::DestroyWindow()
{
    WindowData* d = windowData();
    if (!d)
        return FALSE;
    CWnd* w = d->object;
    if (w != this)
        return w->DestroyWindow();
    if (d->destroying)
        return TRUE;
    // A handler that destroys its own window arrives here with busy at 1: the window is queued
    // once, TRUE is returned while it still exists, and it goes when the message ends.
    if (subtreeBusy(m_hWnd)) {
        if (std::find(gDeferredDestroy.begin(), gDeferredDestroy.end(), m_hWnd) ==
            gDeferredDestroy.end())
            gDeferredDestroy.push_back(m_hWnd);
        return TRUE;
    }
    destroyNow(this);
    return TRUE;
}

// Borrows a window without registering for it: messages still go to the object that was there
// before. It fails if this object already has a handle.
BOOL CWnd::Attach(HWND hwnd)
{
    if (!objectOf(hwnd) || m_hWnd)
        return FALSE;
    m_hWnd = hwnd;
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND h = m_hWnd;
    if (objectOf(h) == this)
        return h; // the permanent object keeps its window
    m_hWnd = nullptr;
    return h;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    CWnd* item = parent ? parent->GetDlgItem(int(id)) : nullptr;
    return item ? SubclassWindow(item->m_hWnd) : FALSE;
}

BOOL CWnd::SubclassWindow(HWND hwnd)
{
    CWnd* current = objectOf(hwnd);
    if (!current || m_hWnd)
        return FALSE;
    // Only the host's own control objects hand their window over; a window
    // that already belongs to an object of the suite stays with it.
    WindowData* parent = dataOf(current->ownData()->parent);
    bool hostMade =
        parent && std::any_of(parent->owned.begin(), parent->owned.end(),
                              [&](const std::unique_ptr<CWnd>& o) { return o.get() == current; });
    // The window keeps its object, and this one only shares the handle, as after Attach, so its
    // own message map is not consulted for that window.
    if (!hostMade) {
        m_hWnd = hwnd;
        return TRUE;
    }
    attachPermanent(hwnd);
    return TRUE;
}

// ---- Dispatch.
const MessageMap* CWnd::GetThisMessageMap()
{
    // The null thunk ends the table and the null base ends the chain, the two marks findEntry
    // stops at.
    static const MessageMapEntry entries[] = {{0, 0, 0, 0, nullptr, nullptr}};
    static const MessageMap map = {nullptr, entries};
    return &map;
}

const MessageMap* CWnd::GetMessageMap() const
{
    return GetThisMessageMap();
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!dispatchMessage(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

// Returns TRUE when a handler ran, with its value in result; FALSE sends WindowProc on to the
// default handling. Commands and notifications are found by code and id, so they take their own
// routes.
BOOL CWnd::dispatchMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_COMMAND) {
        if (OnCommand(wParam, lParam)) {
            *result = 0;
            return TRUE;
        }
        return FALSE;
    }
    if (message == WM_NOTIFY)
        return OnNotify(wParam, lParam, result);
    const MessageMapEntry* e = findEntry(GetMessageMap(), message, 0, 0);
    if (!e)
        return FALSE;
    logHandler(this, e->name);
    *result = e->thunk(this, wParam, lParam);
    return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const MessageMapEntry* e =
        findEntry(GetMessageMap(), WM_COMMAND, HIWORD(wParam), LOWORD(wParam));
    if (!e)
        return FALSE;
    logHandler(this, e->name);
    // The thunk's value is dropped, because the return value here says only that a handler was
    // found.
    e->thunk(this, wParam, lParam);
    return TRUE;
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (!header)
        return FALSE;
    const MessageMapEntry* e =
        findEntry(GetMessageMap(), WM_NOTIFY, header->code, UINT(header->idFrom));
    if (!e)
        return FALSE;
    (void)wParam;
    logHandler(this, e->name);
    LRESULT r = e->thunk(this, wParam, lParam);
    if (result)
        *result = r;
    return TRUE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM, LPARAM)
{
    switch (message) {
    case WM_CLOSE:
        // Normally reached from within WM_CLOSE itself, so the window is busy and its destruction
        // waits until that message has ended.
        DestroyWindow();
        return 0;
    case WM_SIZING:
        return 1;
    default:
        return 0;
    }
}

// Repeats the default handling for the innermost message this window is working on, with the
// parameters it arrived with. Outside any message there is nothing to repeat, and it returns 0.
LRESULT CWnd::Default()
{
    WindowData* d = windowData();
    if (!d || d->messages.empty())
        return 0;
    const WindowData::Message& m = d->messages.back();
    return DefWindowProc(m.message, m.wParam, m.lParam);
}

// This and the handlers below ignore their arguments and let Default read the original message. An
// override that calls the base OnClose thereby gets WM_CLOSE's default, which is DestroyWindow.
int CWnd::OnCreate(LPCREATESTRUCT)
{
    return int(Default());
}
void CWnd::OnDestroy()
{
    Default();
}
void CWnd::OnClose()
{
    Default();
}
void CWnd::OnSize(UINT, int, int)
{
    Default();
}
void CWnd::OnSizing(UINT, LPRECT)
{
    Default();
}
void CWnd::OnShowWindow(BOOL, UINT)
{
    Default();
}
void CWnd::OnTimer(UINT_PTR)
{
    Default();
}
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT)
{
    return reinterpret_cast<HBRUSH>(Default());
}
void CWnd::DoDataExchange(CDataExchange*) {}
void CWnd::PostNcDestroy() {}

// ---------------------------------------------------------------------------
// Free functions on handles.
LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return sendTo(hwnd, message, wParam, lParam);
}

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!objectOf(hwnd))
        return FALSE;
    gPosted.push_back(MSG{hwnd, message, wParam, lParam, 0, POINT{0, 0}});
    return TRUE;
}

HWND GetFocus()
{
    return gFocus;
}

// Null takes the focus away from all windows, while a handle that names no window changes nothing.
// The former focus is returned in either case.
HWND SetFocus(HWND hwnd)
{
    HWND old = gFocus;
    if (CWnd* w = objectOf(hwnd))
        w->SetFocus();
    else if (!hwnd)
        setFocusWindow(nullptr);
    return old;
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    CWnd* w = objectOf(hwnd);
    return w ? w->EnableWindow(enable) : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    CWnd* w = objectOf(hwnd);
    return w ? w->IsWindowEnabled() : FALSE;
}

BOOL IsWindowVisible(HWND hwnd)
{
    CWnd* w = objectOf(hwnd);
    return w ? w->IsWindowVisible() : FALSE;
}

BOOL ShowWindow(HWND hwnd, int cmd)
{
    CWnd* w = objectOf(hwnd);
    return w ? w->ShowWindow(cmd) : FALSE;
}

HWND GetParent(HWND hwnd)
{
    CWnd* w = objectOf(hwnd);
    CWnd* p = w ? w->GetParent() : nullptr;
    return p ? p->m_hWnd : nullptr;
}
