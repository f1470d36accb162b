// Dialog.cpp - dialog templates, icons, and the dialog class: creation
// from a template, the modal loop over the input, modeless creation and the
// default buttons.
#include "WindowData.h"

#include <algorithm>
#include <cwchar>

#include "HostFormat.h"
#include "HostUi.h"
#include "ZcEd.h"
#include "host/DialogResources.h"

namespace host {

namespace {

// Keeps the registered dialog templates in one table and builds dialogs from them, run either
// modally or modelessly. Creation looks the template up, makes the hidden dialog window, then adds
// its controls; only afterwards is WM_INITDIALOG sent. A modal dialog then takes answers from the
// user interface, turning each into a window action or a Cancel command, until EndDialog marks the
// window data as ended. Window state lives in WindowData, which handlers may destroy at any
// moment, so it is fetched again after calls that run them.
struct TemplateEntry {
    HINSTANCE module;
    DialogTemplate dialog;
};

std::vector<TemplateEntry>& templates()
{
    static std::vector<TemplateEntry> t;
    return t;
}

// The result points into the table's vector, so it holds only until a template is added or
// removed.
const DialogTemplate* findIn(HINSTANCE module, UINT id)
{
    for (const TemplateEntry& e : templates())
        if (e.module == module && e.dialog.id == id)
            return &e.dialog;
    return nullptr;
}

std::wstring resultName(INT_PTR result)
{
    switch (result) {
    case IDOK:
        return L"OK";
    case IDCANCEL:
        return L"Cancel";
    case IDYES:
        return L"Yes";
    case IDNO:
        return L"No";
    default:
        return std::to_wstring(result);
    }
}

class TemplateControl : public CWnd {};

} // namespace

// Scales by 6/4 and rounds halves away from zero, since the division truncates: 5 gives 32 / 4 = 8
// and -5 gives -8.
int dialogUnitsX(int du)
{
    return (du * 6 + (du >= 0 ? 2 : -2)) / 4;
}
// Scales by 13/8 with the same rounding: 4 units are 6.5 pixels and give 56 / 8 = 7.
int dialogUnitsY(int du)
{
    return (du * 13 + (du >= 0 ? 4 : -4)) / 8;
}

// An id is unique within its module: a second template with the same pair replaces the first. The
// new one goes to the end, which matters to the last search in findDialogTemplate.
void addDialogTemplate(HINSTANCE module, DialogTemplate dialogTemplate)
{
    auto& t = templates();
    for (auto it = t.begin(); it != t.end(); ++it)
        if (it->module == module && it->dialog.id == dialogTemplate.id) {
            t.erase(it);
            break;
        }
    t.push_back({module, std::move(dialogTemplate)});
}

void removeDialogTemplates(HINSTANCE module)
{
    auto& t = templates();
    t.erase(std::remove_if(t.begin(), t.end(),
                           [&](const TemplateEntry& e) { return e.module == module; }),
            t.end());
}

// The same id may exist in several modules, so the search runs from the most specific to the
// least: the preferred module, the current resource module, templates without a module, then
// whatever module has it. That last pass runs backwards, so the template added latest wins.
const DialogTemplate* findDialogTemplate(UINT id, HINSTANCE preferred)
{
    if (preferred)
        if (const DialogTemplate* t = findIn(preferred, id))
            return t;
    if (HINSTANCE current = currentResourceHandle())
        if (const DialogTemplate* t = findIn(current, id))
            return t;
    if (const DialogTemplate* t = findIn(nullptr, id))
        return t;
    const auto& all = templates();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (it->dialog.id == id)
            return &it->dialog;
    return nullptr;
}

// The dialog's window must exist already, because the controls take its handle as parent and its
// font. Each control's data passes to createWindow, while the control object is kept in the
// dialog's owned list.
void createControls(CWnd& dialog, const DialogTemplate& t)
{
    WindowData* dd = dialog.ownData();
    for (const ControlTemplate& c : t.controls) {
        std::unique_ptr<WindowData, WindowDataDeleter> d(new WindowData);
        d->kind = WindowKind::Control;
        d->control = c.kind;
        d->id = c.id;
        d->text = c.text;
        d->label = c.label;
        d->style = c.style | WS_CHILD;
        switch (c.kind) {
        case ControlKind::CheckBox:
            // A type of zero is the plain push button, so a template that names no button type
            // gets the automatic one here.
            if ((d->style & BS_TYPEMASK) == 0)
                d->style |= BS_AUTOCHECKBOX;
            break;
        case ControlKind::RadioButton:
            if ((d->style & BS_TYPEMASK) == 0)
                d->style |= BS_AUTORADIOBUTTON;
            break;
        case ControlKind::ComboBox:
            if ((d->style & 3) == 0)
                d->style |= CBS_DROPDOWNLIST;
            break;
        case ControlKind::PushButton:
            // The first default push button in the template sets the dialog's default id; later
            // ones don't replace it.
            if ((d->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && dd->defId == 0)
                dd->defId = UINT(c.id);
            break;
        case ControlKind::ColorSwatch: {
            wchar_t* end = nullptr;
            long v = std::wcstol(c.text.c_str(), &end, 10);
            // The swatch's text is its colour number. The whole text must be a number from 1 to
            // 255, otherwise 7 is taken: "12" gives 12, while "0", "256", "12a" and an empty text
            // give 7.
            d->color = end && *end == 0 && v >= 1 && v <= 255 ? int(v) : 7;
            d->text.clear();
            break;
        }
        default:
            break;
        }
        if (c.kind == ControlKind::ComboBox && (d->style & 3) == CBS_DROPDOWNLIST)
            d->text.clear();
        // The template's right and bottom hold a width and a height, which are scaled by
        // themselves and then added to the corner. With left 5 and width 5 the right edge is 8 + 8
        // = 16, whereas scaling the sum of 10 would give 15.
        d->rect = RECT{dialogUnitsX(c.rect.left), dialogUnitsY(c.rect.top),
                       dialogUnitsX(c.rect.right), dialogUnitsY(c.rect.bottom)};
        d->rect.right += d->rect.left;
        d->rect.bottom += d->rect.top;
        d->visible = !c.hidden;
        d->enabled = (c.style & WS_DISABLED) == 0;
        d->parent = dialog.m_hWnd;
        d->font = dd->font;
        auto control = std::make_unique<TemplateControl>();
        createWindow(*control, std::move(d));
        dd->owned.push_back(std::move(control));
    }
}

// ---------------------------------------------------------------------------
// Icons: a handle is the icon's number plus one, so that icon 0 is not null.
} // namespace host

using namespace host;

// Only numbered icons are told apart: number 5 becomes handle 6, and a name given as a string
// yields the handle of icon 0.
HICON LoadIconW(HINSTANCE, LPCWSTR name)
{
    ULONG_PTR n = IS_INTRESOURCE(name) ? reinterpret_cast<ULONG_PTR>(name) : 0;
    return reinterpret_cast<HICON>(n + 1);
}

// Undoes the shift made by LoadIconW. A null handle also gives 0, so the result can't tell it from
// icon 0.
int hostIconNumber(HICON icon)
{
    return icon ? int(reinterpret_cast<ULONG_PTR>(icon) - 1) : 0;
}

HINSTANCE AfxGetResourceHandle()
{
    return currentResourceHandle();
}

// ---------------------------------------------------------------------------
CDialog::CDialog() = default;

CDialog::CDialog(UINT templateId, CWnd* parent) : mTemplateId(templateId), mParentWnd(parent) {}

CDialog::~CDialog()
{
    // The window is destroyed only while its handle still belongs to this object.
    if (m_hWnd && objectOf(m_hWnd) == this)
        DestroyWindow();
}

const MessageMap* CDialog::GetThisMessageMap()
{
    static const MessageMapEntry entries[] = {{WM_COMMAND, BN_CLICKED, IDOK, IDOK, "OnOK",
                                               [](CWnd* w, WPARAM, LPARAM) -> LRESULT {
                                                   static_cast<CDialog*>(w)->OnOK();
                                                   return 0;
                                               }},
                                              {WM_COMMAND, BN_CLICKED, IDCANCEL, IDCANCEL,
                                               "OnCancel",
                                               [](CWnd* w, WPARAM, LPARAM) -> LRESULT {
                                                   static_cast<CDialog*>(w)->OnCancel();
                                                   return 0;
                                               }},
                                              {0, 0, 0, 0, nullptr, nullptr}};
    static const MessageMap map = {&CWnd::GetThisMessageMap, entries};
    return &map;
}

const MessageMap* CDialog::GetMessageMap() const
{
    return GetThisMessageMap();
}

// Leaves a hidden dialog with its controls in place, but sends no WM_INITDIALOG; DoModal and
// Create do that. It fails when no template is found, or when a child dialog has no parent window.
BOOL CDialog::createFromTemplate(bool modal)
{
    const DialogTemplate* t = findDialogTemplate(mTemplateId, mResource);
    if (!t) {
        if (UserInterface* ui = windowUi())
            ui->dialogEvent(
                L"#" + std::to_wstring(mTemplateId),
                hostFormat(L"cannot be shown: there is no dialog template %d", int(mTemplateId)));
        return FALSE;
    }
    std::unique_ptr<WindowData, WindowDataDeleter> d(new WindowData);
    d->kind = WindowKind::Dialog;
    d->text = t->caption;
    // Visible and disabled are masked out even if the template or the create style asks for them,
    // so nothing shows before initialisation.
    d->style = (t->style | mCreateStyle) & ~(WS_VISIBLE | WS_DISABLED);
    d->templateId = mTemplateId;
    d->modal = modal;
    int w = dialogUnitsX(t->cx), h = dialogUnitsY(t->cy);
    d->rect = RECT{0, 0, w, h};
    if (d->isChild()) {
        d->parent = mParentWnd ? mParentWnd->m_hWnd : nullptr;
        if (!d->parent)
            return FALSE;
    } else {
        // A dialog that isn't a child always gets an owner: without a given parent it is the
        // application's main frame.
        CWnd* owner = mParentWnd ? mParentWnd : zcedGetZcadFrame();
        d->parent = owner->m_hWnd;
        d->owner = owner->m_hWnd;
    }
    DWORD style = t->style;
    createWindow(*this, std::move(d));
    createControls(*this, *t);
    if (!ownData()->isChild())
        CenterWindow();
    // The template's visibility applies once the dialog is initialised.
    (void)style;
    return TRUE;
}

// Returns -1 if the window exists already or can't be created, and otherwise the result given to
// EndDialog, or IDCANCEL if the window was destroyed on the way.
INT_PTR CDialog::DoModal()
{
    if (m_hWnd)
        return -1;
    if (!createFromTemplate(true))
        return -1;
    HWND h = m_hWnd;
    CWnd* owner = GetOwner();
    HWND ownerHwnd = owner ? owner->m_hWnd : nullptr;
    // The earlier state is remembered so that an owner which was already disabled, as under
    // another modal dialog, stays disabled afterwards.
    bool ownerEnabled = owner && owner->IsWindowEnabled();
    if (owner)
        owner->EnableWindow(FALSE);
    // Whatever way DoModal is left (also by an exception of a handler that
    // ends the session), the window goes and the owner is enabled again.
    struct Cleanup {
        CDialog* dialog;
        HWND hwnd, owner;
        bool enable;
        ~Cleanup()
        {
            // Both windows are looked up again by handle, because a handler may have destroyed
            // either one while the dialog ran.
            if (CWnd::FromHandle(hwnd) == dialog)
                dialog->DestroyWindow();
            if (CWnd* o = CWnd::FromHandle(owner); o && enable)
                o->EnableWindow(TRUE);
        }
    } cleanup{this, h, ownerHwnd, ownerEnabled};
    windowEvent(this, L"OnInitDialog", true);
    BOOL defaultFocus = BOOL(sendTo(h, WM_INITDIALOG));
    WindowData* d = ownData();
    if (d && !d->ended) {
        // A true result of WM_INITDIALOG asks for the default focus, but a focus that is already
        // set is kept.
        if (defaultFocus && !focusWindow())
            NextDlgCtrl();
        // OnInitDialog may have shown it already.
        d->visible = true;
        if (!d->live)
            showToUser(this, L"shown");
    }
    UserInterface* ui = windowUi();
    while ((d = ownData()) && !d->ended) {
        deliverPostedMessages();
        // The posted messages may have ended or destroyed the dialog; asking for an answer then
        // would consume input meant for what follows.
        if (!ownData() || ownData()->ended)
            break;
        if (!ui) {
            EndDialog(IDCANCEL);
            break;
        }
        Answer a = ui->dialogAnswer(transcriptTitle(this), L"answer");
        if (a.kind == Answer::Kind::Text) {
            runWindowAction(*this, a.text);
            continue;
        }
        if (a.kind == Answer::Kind::End)
            windowEvent(this, L"the input ended");
        // Cancelling goes through the command, so a handler may keep the dialog open and the loop
        // asks again. Once the input has ended no further answer can come, so the dialog is then
        // ended by force.
        sendTo(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        if (a.kind == Answer::Kind::End && ownData() && !ownData()->ended)
            EndDialog(IDCANCEL);
    }
    // The result must be read here, since the cleanup destroys the window data as the function
    // returns.
    INT_PTR result = ownData() ? ownData()->result : IDCANCEL;
    windowEvent(this, L"closed: " + resultName(result), true);
    return result;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    if (m_hWnd)
        return FALSE;
    mTemplateId = templateId;
    mParentWnd = parent;
    if (!createFromTemplate(false))
        return FALSE;
    const DialogTemplate* t = findDialogTemplate(templateId, mResource);
    HWND h = m_hWnd;
    WindowData* d = ownData();
    if (d->isChild())
        windowEvent(this, windowName(this) + L" OnInitDialog");
    else
        windowEvent(this, L"OnInitDialog", true);
    sendTo(h, WM_INITDIALOG);
    // The handler of WM_INITDIALOG may have destroyed the window or shown it itself, so both are
    // checked before the template's visible style is applied.
    if (CWnd::FromHandle(h) == this && t && (t->style & WS_VISIBLE) && !ownData()->visible)
        ShowWindow(SW_SHOW);
    return CWnd::FromHandle(h) == this;
}

// For a modal dialog this only sets a flag: the window lives on until DoModal's loop sees it. A
// modeless dialog is hidden, not destroyed, so its owner must still destroy it.
void CDialog::EndDialog(int result)
{
    WindowData* d = windowData();
    if (!d)
        return;
    // A tab page ends the dialog it belongs to.
    if (auto* page = dynamic_cast<CZcUiTabChildDialog*>(d->object))
        if (CZcUiTabMainDialog* main = page->GetMainDialog(); main && main != d->object) {
            main->EndDialog(result);
            return;
        }
    d->result = result;
    if (d->modal)
        d->ended = true;
    else
        ShowWindow(SW_HIDE);
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // When the controls' values can't be taken over, the dialog stays open and no result is set.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Initialisation goes straight to OnInitDialog, past the message handling of CWnd.
    if (message == WM_INITDIALOG)
        return OnInitDialog();
    return CWnd::WindowProc(message, wParam, lParam);
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE) {
        // The close box is the Cancel button.
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return 0;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

// Keeps the push buttons in step with the id: the named one gets the default style and any other
// default one loses it. Only the type bits change. The id is stored even if no button has it.
void CDialog::SetDefID(UINT id)
{
    WindowData* d = windowData();
    if (!d)
        return;
    for (CWnd* c : childrenOf(d->object->m_hWnd)) {
        WindowData* cd = c->ownData();
        if (cd->kind != WindowKind::Control || cd->control != ControlKind::PushButton)
            continue;
        DWORD type = cd->style & BS_TYPEMASK;
        if (cd->id == int(id) && type == BS_PUSHBUTTON)
            cd->style = (cd->style & ~BS_TYPEMASK) | BS_DEFPUSHBUTTON;
        else if (cd->id != int(id) && type == BS_DEFPUSHBUTTON)
            cd->style = (cd->style & ~BS_TYPEMASK) | BS_PUSHBUTTON;
    }
    d->defId = id;
}

DWORD CDialog::GetDefID() const
{
    WindowData* d = windowData();
    // The id is in the low word and DC_HASDEFID in the high word, so zero means that there is no
    // default button.
    return d && d->defId ? DWORD(MAKELONG(d->defId, DC_HASDEFID)) : 0;
}

void CDialog::GotoDlgCtrl(CWnd* control)
{
    if (!control)
        return;
    control->SetFocus();
    // An edit control gets its whole text selected, so that typing replaces it.
    if (WindowData* cd = control->windowData(); cd && cd->control == ControlKind::Edit) {
        cd->selStart = 0;
        cd->selEnd = int(cd->text.size());
    }
}

namespace {
bool focusable(WindowData* cd)
{
    if (!cd->visible || !cd->enabled)
        return false;
    if (cd->kind == WindowKind::Grid)
        return true;
    return cd->kind == WindowKind::Control && cd->control != ControlKind::Static &&
           cd->control != ControlKind::GroupBox && cd->control != ControlKind::Progress;
}

void moveFocus(const CDialog& dialog, int direction)
{
    std::vector<CWnd*> kids = childrenOf(dialog.m_hWnd);
    std::vector<CWnd*> candidates;
    for (CWnd* c : kids)
        if (focusable(c->ownData()))
            candidates.push_back(c);
    if (candidates.empty())
        return;
    auto it = std::find(candidates.begin(), candidates.end(), CWnd::GetFocus());
    std::size_t i = 0;
    if (it != candidates.end()) {
        std::size_t at = std::size_t(it - candidates.begin());
        // Adding the count before the step keeps the index from falling below zero: from the first
        // of three, a step of -1 gives (0 + 3 - 1) % 3 = 2, the last one.
        i = (at + candidates.size() + std::size_t(direction)) % candidates.size();
    } else if (direction < 0) {
        i = candidates.size() - 1;
    }
    setFocusWindow(candidates[i]->m_hWnd);
}
} // namespace

void CDialog::NextDlgCtrl() const
{
    moveFocus(*this, 1);
}
void CDialog::PrevDlgCtrl() const
{
    moveFocus(*this, -1);
}

void CDialog::MapDialogRect(RECT* rect) const
{
    if (!rect)
        return;
    rect->left = dialogUnitsX(rect->left);
    rect->right = dialogUnitsX(rect->right);
    rect->top = dialogUnitsY(rect->top);
    rect->bottom = dialogUnitsY(rect->bottom);
}

bool CDialog::isModal() const
{
    WindowData* d = windowData();
    return d && d->modal;
}
