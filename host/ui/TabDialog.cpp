// TabDialog.cpp - the host's dialog base (editor hand-over) and its tab
// dialogs: the tab control that carries pages, the main dialog and the
// pages.
#include "WindowData.h"

#include "ZcEd.h"

using namespace host;

// Lets a dialog hand the input to the drawing editor and take it back, and runs a tab control
// whose pages are child dialogs. AddTab links the tab control to its main dialog and creates the
// page as a child of that dialog. Code changes pages through SetActiveTab and the user through the
// main dialog's OnNotify; both hide and show pages with OnTabActivation. The current page is found
// by its visible flag, and a page and its tab item share one index, so the two lists must change
// together.
CZcUiDialog::CZcUiDialog(UINT templateId, CWnd* parent, HINSTANCE dialogResource)
    : CDialog(templateId, parent)
{
    mResource = dialogResource;
}

CZcUiDialog::~CZcUiDialog() = default;

void CZcUiDialog::BeginEditorCommand()
{
    WindowData* d = windowData();
    // Hand-overs do not nest: a second call changes nothing, and one CompleteEditorCommand ends
    // them.
    if (!d || mEditorInput)
        return;
    mEditorInput = true;
    windowEvent(this, L"hands the input to the drawing editor");
    // The dialog steps aside while the user works in the drawing.
    if (!d->isChild())
        d->visible = false;
    // A frame disabled for a modal dialog would not take the user's input in the drawing.
    if (CMDIFrameWnd* frame = zcedGetZcadFrame())
        frame->EnableWindow(TRUE);
    setFocusWindow(nullptr);
}

// With FALSE a top-level dialog stays hidden although the input is back. A child dialog was never
// hidden, so its flag is left alone either way.
void CZcUiDialog::CompleteEditorCommand(BOOL restoreDialogs)
{
    WindowData* d = windowData();
    if (!d || !mEditorInput)
        return;
    mEditorInput = false;
    if (restoreDialogs && !d->isChild())
        d->visible = true;
    windowEvent(this, L"takes the input back");
}

void CZcUiDialog::CancelEditorCommand()
{
    CompleteEditorCommand(TRUE);
}

// ---------------------------------------------------------------------------
CZcUiTab::CZcUiTab() = default;
CZcUiTab::~CZcUiTab() = default;

// An index outside the list appends: with two pages, -1 and 5 both become 2. The parent must be a
// CZcUiTabMainDialog, or nothing is added.
BOOL CZcUiTab::AddTab(int index, const wchar_t* name, UINT templateId, CZcUiTabChildDialog* page)
{
    WindowData* d = windowData();
    if (!d || !page)
        return FALSE;
    auto* main = dynamic_cast<CZcUiTabMainDialog*>(objectOf(d->parent));
    if (!main)
        return FALSE;
    if (!mMain)
        main->SetZcadTabPointer(this);
    if (index < 0 || std::size_t(index) > mPages.size())
        index = int(mPages.size());
    mPages.insert(mPages.begin() + index, page);
    InsertItem(index, name);
    // Set before Create, so that code run while the page is being made can already reach the main
    // dialog.
    page->mMain = main;
    // A failed page is taken out of both lists, or the later tabs would point at the wrong pages.
    if (!page->Create(templateId, main)) {
        mPages.erase(mPages.begin() + index);
        DeleteItem(index);
        return FALSE;
    }
    // The page covers the tab control below its row of tabs.
    RECT r = d->rect;
    int tabRow = dialogUnitsY(14);
    // Both rectangles are in the main dialog's client coordinates. A tab control from 10,10 to
    // 210,160 with a 23 pixel tab row gives a page at 12,33, sized 196 x 125.
    page->MoveWindow(r.left + 2, r.top + tabRow, std::max(0, int(r.right - r.left) - 4),
                     std::max(0, int(r.bottom - r.top) - tabRow - 2));
    // Pages stay hidden until they are activated, otherwise a new one would count as current.
    if (WindowData* pd = page->ownData(); pd && pd->visible)
        pd->visible = false;
    return TRUE;
}

BOOL CZcUiTab::SetActiveTab(int index, bool askCurrent)
{
    if (index < 0 || std::size_t(index) >= mPages.size())
        return FALSE;
    CZcUiTabChildDialog* next = mPages[std::size_t(index)];
    CZcUiTabChildDialog* current = nullptr;
    for (CZcUiTabChildDialog* p : mPages)
        if (p->m_hWnd && p->ownData() && p->ownData()->visible)
            current = p;
    if (current && current != next && askCurrent) {
        windowEvent(this, windowName(current) + L" OnTabChanging");
        if (!current->OnTabChanging()) {
            windowEvent(this, L"the page keeps the tab");
            return FALSE;
        }
    }
    if (current && current != next) {
        windowEvent(this, windowName(current) + L" OnTabActivation(FALSE)");
        current->OnTabActivation(FALSE);
    }
    // The selection moves between the two notifications: the old page is told while its tab is
    // still selected, the new one once its own is.
    SetCurSel(index);
    if (next->m_hWnd && current != next) {
        windowEvent(this, windowName(next) + L" OnTabActivation(TRUE)");
        next->OnTabActivation(TRUE);
    }
    return TRUE;
}

int CZcUiTab::GetActiveTab() const
{
    return GetCurSel();
}

// Null for an index out of range, so a selection of -1 can be passed in directly.
CZcUiTabChildDialog* CZcUiTab::GetDialogPtr(int index) const
{
    return index >= 0 && std::size_t(index) < mPages.size() ? mPages[std::size_t(index)] : nullptr;
}

// ---------------------------------------------------------------------------
CZcUiTabMainDialog::CZcUiTabMainDialog(UINT templateId, CWnd* parent, HINSTANCE dialogResource)
    : CZcUiDialog(templateId, parent, dialogResource)
{
}

CZcUiTabMainDialog::~CZcUiTabMainDialog() = default;

void CZcUiTabMainDialog::SetZcadTabPointer(CZcUiTab* tab)
{
    mTab = tab;
    if (tab)
        tab->mMain = this;
}

BOOL CZcUiTabMainDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    bool refused = false;
    if (header && mTab && header->hwndFrom == mTab->m_hWnd) {
        if (header->code == TCN_SELCHANGING) {
            // The page being left may keep the user.
            for (CZcUiTabChildDialog* p : mTab->mPages)
                if (p->m_hWnd && p->ownData() && p->ownData()->visible) {
                    windowEvent(this, windowName(p) + L" OnTabChanging");
                    refused = !p->OnTabChanging();
                }
            if (refused) {
                if (result)
                    *result = TRUE;
                return TRUE;
            }
        } else if (header->code == TCN_SELCHANGE) {
            // TCN_SELCHANGE arrives after the selection has moved, so this is already the new tab.
            int sel = mTab->GetCurSel();
            for (std::size_t i = 0; i < mTab->mPages.size(); ++i) {
                CZcUiTabChildDialog* p = mTab->mPages[i];
                if (int(i) != sel && p->m_hWnd && p->ownData() && p->ownData()->visible) {
                    windowEvent(this, windowName(p) + L" OnTabActivation(FALSE)");
                    p->OnTabActivation(FALSE);
                }
            }
            if (CZcUiTabChildDialog* p = mTab->GetDialogPtr(sel); p && p->m_hWnd) {
                windowEvent(this, windowName(p) + L" OnTabActivation(TRUE)");
                p->OnTabActivation(TRUE);
            }
        }
    }
    LRESULT own = 0;
    BOOL handled = CZcUiDialog::OnNotify(wParam, lParam, &own);
    // The base class's result is passed on only when it handled the message.
    if (result)
        *result = handled ? own : 0;
    return TRUE;
}

// ---------------------------------------------------------------------------
CZcUiTabChildDialog::CZcUiTabChildDialog(CWnd* parent, HINSTANCE dialogResource)
    : CZcUiDialog(0, parent, dialogResource)
{
    mCreateStyle = WS_CHILD | DS_CONTROL;
}

CZcUiTabChildDialog::~CZcUiTabChildDialog() = default;

void CZcUiTabChildDialog::OnTabActivation(BOOL activate)
{
    ShowWindow(activate ? SW_SHOW : SW_HIDE);
}

BOOL CZcUiTabChildDialog::OnTabChanging()
{
    return TRUE;
}

// Searched afresh on each call, because a page inserted in front shifts the later ones. -1 until
// the page is added.
int CZcUiTabChildDialog::GetTabIndex() const
{
    if (!mMain || !mMain->GetTab())
        return -1;
    CZcUiTab* tab = mMain->GetTab();
    for (int i = 0; i < tab->GetTabCount(); ++i)
        if (tab->GetDialogPtr(i) == this)
            return i;
    return -1;
}

// OK in a page acts as a click on the main dialog's OK button, so the page does not close by
// itself.
void CZcUiTabChildDialog::OnOK()
{
    if (mMain && mMain->m_hWnd)
        mMain->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

void CZcUiTabChildDialog::OnCancel()
{
    if (mMain && mMain->m_hWnd)
        mMain->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}
