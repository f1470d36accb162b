// StatusBar.cpp - the application status bar, its own panes and the
// modules' panes.
#include "ZcStatusBar.h"

#include <algorithm>
#include <vector>

#include "HostUi.h"

namespace {

// The host's own panes.
class HostPane : public ZcPane {
public:
    // Runs before reset() sets the pane's mBar, so the name and text given here are set without an
    // event to the UI.
    HostPane(const wchar_t* name, const wchar_t* text)
    {
        SetPaneName(name);
        SetText(text);
    }
    void SetCommandId(int id) override { mId = id; }
    int GetCommandId() const override { return mId; }
    void SetSortOrder(int order) override { mOrder = order; }
    int GetSortOrder() const override { return mOrder; }

private:
    int mId = 0, mOrder = 0;
};

} // namespace

// The panes in display order, next to the panes the bar made itself. The list holds plain pointers
// to host and module panes alike. Only those in own belong to the bar and are deleted with it; a
// module's pane stays the property of its module.
struct ZcApStatusBar::Impl {
    std::vector<ZcPane*> panes;
    std::vector<std::unique_ptr<HostPane>> own;
    // Tells host panes from module panes by address. Remove and forget refuse host panes on this
    // test, and paneTextChanged stays silent for them.
    bool isOwn(const ZcPane* p) const
    {
        for (const auto& o : own)
            if (o.get() == p)
                return true;
        return false;
    }
};

// ---------------------------------------------------------------------------
ZcStatusBarItem::ZcStatusBarItem() = default;

ZcStatusBarItem::~ZcStatusBarItem()
{
    // A pane deleted while still in the bar leaves it quietly.
    if (mBar) {
        // mBar is cleared before Remove is called, which is how Remove knows the pane is being
        // destroyed. It then takes the pane out of the list but calls no OnDelete and sends no
        // event, since the derived part of the object is already gone.
        ZcApStatusBar* bar = mBar;
        mBar = nullptr;
        for (int i = 0; i < bar->GetPaneCount(); ++i)
            if (static_cast<ZcStatusBarItem*>(bar->GetPane(i)) == this) {
                bar->Remove(i, FALSE);
                // One match is enough: Insert refuses a pane that is already in a bar, so no pane
                // is listed twice.
                break;
            }
    }
}

BOOL ZcStatusBarItem::SetIcon(void* icon)
{
    mIcon = icon;
    return TRUE;
}
void* ZcStatusBarItem::GetIcon() const
{
    return mIcon;
}
BOOL ZcStatusBarItem::SetToolTipText(const CString& text)
{
    mToolTip = text;
    return TRUE;
}
BOOL ZcStatusBarItem::GetToolTipText(CString& text) const
{
    text = mToolTip;
    return TRUE;
}
void ZcStatusBarItem::Enable(BOOL enable)
{
    mEnabled = enable != FALSE;
}
BOOL ZcStatusBarItem::IsEnabled()
{
    return mEnabled ? TRUE : FALSE;
}
void ZcStatusBarItem::SetVisible(BOOL visible)
{
    mVisible = visible != FALSE;
}
BOOL ZcStatusBarItem::IsVisible()
{
    return mVisible ? TRUE : FALSE;
}
// The mouse and delete hooks do nothing by default; a pane overrides the ones it wants. click()
// and Remove() call them through the base.
void ZcStatusBarItem::OnLButtonDown(UINT, POINT) {}
void ZcStatusBarItem::OnRButtonDown(UINT, POINT) {}
void ZcStatusBarItem::OnLButtonDblClk(UINT, POINT) {}
void ZcStatusBarItem::OnDelete() {}
BOOL ZcStatusBarItem::ClientToScreen(RECT*)
{
    return TRUE;
}
BOOL ZcStatusBarItem::ClientToScreen(POINT*)
{
    return TRUE;
}
BOOL ZcStatusBarItem::ScreenToClient(RECT*)
{
    return TRUE;
}
BOOL ZcStatusBarItem::ScreenToClient(POINT*)
{
    return TRUE;
}
BOOL ZcStatusBarItem::DisplayContextMenu(void*, POINT)
{
    return FALSE;
}
BOOL ZcStatusBarItem::ShowTraySettingsDialog()
{
    return FALSE;
}

// ---------------------------------------------------------------------------
ZcPane::ZcPane() = default;
ZcPane::~ZcPane() = default;

BOOL ZcPane::SetInternalData(void* data)
{
    mData = data;
    return TRUE;
}
void* ZcPane::GetInternalData() const
{
    return mData;
}

// Null text counts as empty. The first call is a change even when the text is empty, because
// mHasText was still false; after that, setting the same text again tells the bar nothing. The new
// text is stored before the bar is told, since paneTextChanged reads it back through GetText.
BOOL ZcPane::SetText(const wchar_t* text)
{
    CString t(text ? text : L"");
    bool changed = !mHasText || t != mText;
    mText = t;
    mHasText = true;
    if (changed && statusBar())
        statusBar()->paneTextChanged(this);
    return TRUE;
}

// Returns FALSE and leaves the caller's string alone until SetText has been called once, so a pane
// without text differs from one whose text is empty.
BOOL ZcPane::GetText(CString& text) const
{
    if (!mHasText)
        return FALSE;
    text = mText;
    return TRUE;
}

BOOL ZcPane::SetStyle(int style)
{
    mStyle = style;
    return TRUE;
}
int ZcPane::GetStyle() const
{
    return mStyle;
}
BOOL ZcPane::SetMinWidth(int width)
{
    mMinWidth = width;
    return TRUE;
}
int ZcPane::GetMinWidth() const
{
    return mMinWidth;
}
BOOL ZcPane::SetMaxWidth(int width)
{
    mMaxWidth = width;
    return TRUE;
}
int ZcPane::GetMaxWidth() const
{
    return mMaxWidth;
}
BOOL ZcPane::SetPaneName(const wchar_t* name)
{
    mName = name ? name : L"";
    return TRUE;
}
CString ZcPane::GetPaneName() const
{
    return mName;
}
BOOL ZcPane::SetRegistryKey(const wchar_t* key)
{
    mKey = key ? key : L"";
    return TRUE;
}
CString ZcPane::GetRegistryKey() const
{
    return mKey;
}
BOOL ZcPane::DisplayPopupPaneMenu()
{
    return FALSE;
}

// ---------------------------------------------------------------------------
ZcApStatusBar::ZcApStatusBar() : mImpl(std::make_unique<Impl>())
{
    reset();
}

// The panes are detached first. The host's own are destroyed with mImpl after this body, and a
// module's pane may live longer than the bar; with mBar still set, either would call back into a
// dying bar from its destructor.
ZcApStatusBar::~ZcApStatusBar()
{
    for (ZcPane* p : mImpl->panes)
        static_cast<ZcStatusBarItem*>(p)->mBar = nullptr;
}

// Puts the bar back to its four host panes. Module panes are let go without OnDelete or an event
// and can be inserted again. Every mBar is cleared before own is emptied, or the destructors of
// the old host panes would search the lists while these are being cleared.
void ZcApStatusBar::reset()
{
    for (ZcPane* p : mImpl->panes)
        static_cast<ZcStatusBarItem*>(p)->mBar = nullptr;
    mImpl->panes.clear();
    mImpl->own.clear();
    // names and texts are paired by position, and GetDefaultPane looks the panes up by these same
    // names.
    const wchar_t* names[] = {L"MODEL", L"SNAP", L"ORTHO", L"COORDINATES"};
    const wchar_t* texts[] = {L"MODEL", L"SNAP", L"ORTHO", L"0.0000, 0.0000, 0.0000"};
    for (int i = 0; i < 4; ++i) {
        mImpl->own.push_back(std::make_unique<HostPane>(names[i], texts[i]));
        ZcPane* p = mImpl->own.back().get();
        static_cast<ZcStatusBarItem*>(p)->mBar = this;
        mImpl->panes.push_back(p);
    }
}

// Returns the index of the new pane, or -1 when Insert refuses it. On a bar holding just the four
// host panes the first module pane gets 4.
int ZcApStatusBar::Add(ZcPane* pane, BOOL update)
{
    if (!Insert(GetPaneCount(), pane, update))
        return -1;
    return GetPaneCount() - 1;
}

BOOL ZcApStatusBar::Insert(int index, ZcPane* pane, BOOL)
{
    if (!pane || static_cast<ZcStatusBarItem*>(pane)->mBar)
        return FALSE;
    // An index out of range is moved to the nearest end instead of being refused: with 4 panes, -1
    // becomes 0 and 9 becomes 4. The event below reports the clamped index.
    index = std::clamp(index, 0, GetPaneCount());
    mImpl->panes.insert(mImpl->panes.begin() + index, pane);
    static_cast<ZcStatusBarItem*>(pane)->mBar = this;
    if (host::UserInterface* ui = host::currentUi()) {
        // t stays empty for a pane that never had a text, and the event then carries an empty
        // text.
        CString t;
        pane->GetText(t);
        ui->paneEvent(index, L"inserted", t.GetString());
    }
    return TRUE;
}

BOOL ZcApStatusBar::Remove(ZcPane* pane, BOOL update)
{
    int i = GetIndex(pane);
    return i < 0 ? FALSE : Remove(i, update);
}

// Takes out a module's pane; host panes and bad indexes give FALSE. The pane itself is not deleted
// here.
BOOL ZcApStatusBar::Remove(int index, BOOL)
{
    if (index < 0 || index >= GetPaneCount())
        return FALSE;
    ZcPane* p = mImpl->panes[std::size_t(index)];
    if (mImpl->isOwn(p))
        return FALSE;
    mImpl->panes.erase(mImpl->panes.begin() + index);
    bool alive = static_cast<ZcStatusBarItem*>(p)->mBar != nullptr;
    // Cleared before OnDelete, so that a pane which deletes itself there does not come back into
    // the bar from its destructor. For the same reason p is not used after OnDelete; the event
    // needs only the index the pane had.
    static_cast<ZcStatusBarItem*>(p)->mBar = nullptr;
    if (alive) {
        p->OnDelete();
        if (host::UserInterface* ui = host::currentUi())
            ui->paneEvent(index, L"removed", L"");
    }
    return TRUE;
}

// Drops a module's pane from the list and nothing more: OnDelete is not called, no event is sent
// and the pane's mBar keeps its value.
bool ZcApStatusBar::forget(ZcPane* pane)
{
    auto it = std::find(mImpl->panes.begin(), mImpl->panes.end(), pane);
    if (it == mImpl->panes.end() || mImpl->isOwn(pane))
        return false;
    mImpl->panes.erase(it);
    return true;
}

int ZcApStatusBar::GetPaneCount() const
{
    return int(mImpl->panes.size());
}

ZcPane* ZcApStatusBar::GetPane(int index) const
{
    return index < 0 || index >= GetPaneCount() ? nullptr : mImpl->panes[std::size_t(index)];
}

int ZcApStatusBar::GetIndex(const ZcPane* pane) const
{
    for (std::size_t i = 0; i < mImpl->panes.size(); ++i)
        if (mImpl->panes[i] == pane)
            return int(i);
    return -1;
}

// Searches the host's own panes only, so a module's pane with the same name is not returned. An id
// without a host pane gives null.
ZcPane* ZcApStatusBar::GetDefaultPane(ZcDefaultPane id) const
{
    const wchar_t* name = nullptr;
    switch (id) {
    case ZCSBPANE_APP_MODEL:
        name = L"MODEL";
        break;
    case ZCSBPANE_APP_CURSORCOORD:
        name = L"COORDINATES";
        break;
    case ZCSBPANE_APP_SNAP:
        name = L"SNAP";
        break;
    case ZCSBPANE_APP_ORTHO:
        name = L"ORTHO";
        break;
    default:
        return nullptr;
    }
    for (const auto& o : mImpl->own)
        if (o->GetPaneName() == name)
            return o.get();
    return nullptr;
}

// Passes a module pane's new text to the UI with the pane's current index. Without a UI, or for a
// pane not in the list, nothing is sent.
void ZcApStatusBar::paneTextChanged(ZcPane* pane)
{
    if (mImpl->isOwn(pane))
        return;
    host::UserInterface* ui = host::currentUi();
    int i = GetIndex(pane);
    if (!ui || i < 0)
        return;
    CString t;
    pane->GetText(t);
    ui->paneEvent(i, L"text", t.GetString());
}

// Sends the pane a left button press with no flags at point (0, 0). True means that a pane was
// there, not that it did anything.
bool ZcApStatusBar::click(int index)
{
    ZcPane* p = GetPane(index);
    if (!p)
        return false;
    p->OnLButtonDown(0, POINT{0, 0});
    return true;
}

// Kept to the end of the process, like the document manager: a module's
// pane may outlive every other static object.
ZcApStatusBar* zcedGetApplicationStatusBar()
{
    static ZcApStatusBar* bar = new ZcApStatusBar;
    return bar;
}
