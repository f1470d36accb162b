// Transcript.cpp - how windows, controls and their changes are written to
// the transcript.
//
// All wording of the dialog model's transcript is kept here (the grid's and
// the palettes' own lines are in their files), because script tests compare
// it byte for byte.
#include "WindowData.h"

#include "HostFormat.h"
#include "HostUi.h"

namespace host {

namespace {

// Turns windows and controls into transcript text and passes it to the running user interface.
// windowEvent finds the top-level window, writes under its title and drops the event unless that
// window is live or writing is forced. showToUser makes a window live and lists its controls the
// first time; after that controlChanged writes one line for each change it is told of. Listings go
// from describeControls through listInto to describeControl, which adds value and flags to the
// name from controlName.
const wchar_t* kindName(const WindowData& d)
{
    switch (d.control) {
    case ControlKind::Static:
        return L"static";
    case ControlKind::GroupBox:
        return L"group box";
    case ControlKind::Edit:
        return L"edit";
    case ControlKind::PushButton:
        return L"button";
    case ControlKind::CheckBox:
        return L"check box";
    case ControlKind::RadioButton:
        return L"radio button";
    case ControlKind::ComboBox:
        // The two low style bits hold the combo box type as a number, so they are compared as a
        // whole and not tested bit by bit.
        return (d.style & 3) == CBS_DROPDOWNLIST ? L"drop list" : L"combo box";
    case ControlKind::ListBox:
        return L"list box";
    case ControlKind::Tab:
        return L"tab";
    case ControlKind::Progress:
        return L"progress";
    case ControlKind::ColorSwatch:
        return L"colour swatch";
    }
    return L"control";
}

// Items of a list, at most a dozen of them.
std::wstring itemList(const std::vector<std::wstring>& items)
{
    std::wstring out;
    std::size_t shown = std::min<std::size_t>(items.size(), 12);
    for (std::size_t i = 0; i < shown; ++i) {
        if (i)
            out += L", ";
        out += quoted(items[i]);
    }
    // Twelve items are written in full; with thirteen, the dots stand for the last one.
    if (shown < items.size())
        out += L", ...";
    return out;
}

// The index counts from zero: items A, B and C with sel 1 give = "B" (1 of 3: "A", "B", "C"). A
// sel outside the list counts as no selection.
std::wstring choice(const WindowData& d)
{
    std::wstring n = std::to_wstring(d.items.size());
    if (d.sel >= 0 && std::size_t(d.sel) < d.items.size())
        return L" = " + quoted(d.items[std::size_t(d.sel)]) + L" (" + std::to_wstring(d.sel) +
               L" of " + n + L": " + itemList(d.items) + L")";
    // Typed text counts only when no item is selected, and a drop list has no field to type in.
    if (d.control == ControlKind::ComboBox && (d.style & 3) != CBS_DROPDOWNLIST && !d.text.empty())
        return L" = " + quoted(d.text) + L" (typed; " + n + L" items: " + itemList(d.items) + L")";
    if (d.items.empty())
        return L" = none (no items)";
    return L" = none (" + n + L" items: " + itemList(d.items) + L")";
}

} // namespace

UserInterface* windowUi()
{
    return currentUi();
}

// Line feeds and carriage returns become two visible characters each, which keeps an event on one
// line. Other characters are copied unchanged.
std::wstring quoted(std::wstring_view text)
{
    std::wstring out = L"\"";
    for (wchar_t c : text) {
        if (c == L'\n')
            out += L"\\n";
        else if (c == L'\r')
            out += L"\\r";
        else
            out += c;
    }
    return out + L"\"";
}

CWnd* topLevelOf(CWnd* w)
{
    WindowData* d = w ? w->windowData() : nullptr;
    if (!d)
        return nullptr;
    // Starts from the permanent object, because w may be another CWnd on the same handle and the
    // state belongs to the permanent one.
    CWnd* top = d->object;
    for (;;) {
        WindowData* td = top->ownData();
        WindowData* pd = dataOf(td->parent);
        // A child of a Plain window, such as the frame, also counts as top-level, so events are
        // never titled after the frame around it.
        if (!td->isChild() || !pd || pd->kind == WindowKind::Plain)
            return top;
        top = pd->object;
    }
}

std::wstring transcriptTitle(CWnd* w)
{
    CWnd* top = topLevelOf(w);
    WindowData* d = top ? top->ownData() : nullptr;
    if (!d)
        return L"?";
    if (!d->text.empty())
        return d->text;
    if (d->kind == WindowKind::Dialog)
        return L"#" + std::to_wstring(d->templateId);
    return L"#" + std::to_wstring(d->id);
}

bool isLive(CWnd* w)
{
    CWnd* top = topLevelOf(w);
    return top && top->ownData() && top->ownData()->live;
}

// Force skips only the live check; without a user interface or a window nothing is written.
void windowEvent(CWnd* w, std::wstring_view text, bool force)
{
    UserInterface* ui = windowUi();
    if (!ui || !w || (!force && !isLive(w)))
        return;
    ui->dialogEvent(transcriptTitle(w), text);
}

void windowRefusal(CWnd* w, std::wstring_view text)
{
    // Forced, so that a refusal is written even when the window is not live.
    windowEvent(w, text, true);
    if (UserInterface* ui = windowUi(); ui && w)
        ui->refuseLine(L"the window \"" + transcriptTitle(w) + L"\"", text);
}

std::wstring controlName(CWnd* control)
{
    WindowData* d = control ? control->windowData() : nullptr;
    if (!d)
        return L"?";
    std::wstring out = L"#" + std::to_wstring(d->id) + L" ";
    if (d->kind == WindowKind::Grid)
        return out + L"grid";
    // windowName sends only grids and controls back here, so the two functions cannot call each
    // other endlessly.
    if (d->kind != WindowKind::Control)
        return windowName(control);
    out += kindName(*d);
    bool captioned = d->control == ControlKind::PushButton || d->control == ControlKind::CheckBox ||
                     d->control == ControlKind::RadioButton || d->control == ControlKind::Static ||
                     d->control == ControlKind::GroupBox;
    // The label comes first. A control's own text is used only for captioned kinds, since an
    // edit's text is its value and describeControl writes it as such.
    if (!d->label.empty())
        out += L" " + quoted(d->label);
    else if (captioned && !d->text.empty())
        out += L" " + quoted(d->text);
    return out;
}

std::wstring windowName(CWnd* w)
{
    WindowData* d = w ? w->windowData() : nullptr;
    if (!d)
        return L"?";
    if (d->kind == WindowKind::Palette)
        return L"palette " + quoted(d->text);
    if (d->kind == WindowKind::Grid || d->kind == WindowKind::Control)
        return controlName(w);
    // A page goes by the text of its tab, not its own title. If it is not found among the tabs,
    // the names below apply.
    if (auto* page = dynamic_cast<CZcUiTabChildDialog*>(d->object)) {
        if (CZcUiTabMainDialog* main = page->GetMainDialog())
            if (CZcUiTab* tab = main->GetTab()) {
                int i = page->GetTabIndex();
                if (i >= 0)
                    return L"page " + quoted(tab->GetItemText(i).str());
            }
    }
    if (!d->text.empty())
        return quoted(d->text);
    if (d->kind == WindowKind::Dialog)
        return L"dialog " + std::to_wstring(d->templateId);
    return L"window";
}

// Value first, then flags in a fixed order, for example: #220 edit "Height" = "12", read-only,
// disabled.
std::wstring describeControl(CWnd* control)
{
    WindowData* d = control ? control->windowData() : nullptr;
    if (!d)
        return L"?";
    if (d->kind == WindowKind::Grid)
        return describeGrid(d->object);
    std::wstring out = controlName(control);
    switch (d->control) {
    case ControlKind::Edit:
        out += L" = " + quoted(d->text);
        break;
    case ControlKind::CheckBox:
        out += d->check == BST_CHECKED         ? L" = checked"
               : d->check == BST_INDETERMINATE ? L" = indeterminate"
                                               : L" = unchecked";
        break;
    case ControlKind::RadioButton:
        out += d->check == BST_CHECKED ? L" = chosen" : L" = not chosen";
        break;
    case ControlKind::ComboBox:
    case ControlKind::ListBox:
    case ControlKind::Tab:
        out += choice(*d);
        break;
    // Without a label, controlName has already written the text as the caption, so it is not
    // repeated as a value.
    case ControlKind::Static:
        // A static beside a label of its own shows a value.
        if (!d->label.empty())
            out += L" = " + quoted(d->text);
        break;
    case ControlKind::Progress:
        out += hostFormat(L" = %d (%d..%d)", d->pos, d->rangeLower, d->rangeUpper);
        break;
    case ControlKind::ColorSwatch:
        out += hostFormat(L" = %d", d->color);
        break;
    default:
        break;
    }
    if (d->icon)
        out += hostFormat(L", icon %d", hostIconNumber(d->icon));
    if (d->control == ControlKind::PushButton && (d->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
        out += L", default";
    if (d->readOnly())
        out += L", read-only";
    if (!d->enabled)
        out += L", disabled";
    if (!d->visible)
        out += L", hidden";
    return out;
}

namespace {
// Every entry begins with a line feed, so the result can be appended straight to a heading. Each
// nested window indents its controls by two more spaces.
void listInto(std::wstring& out, CWnd* w, const std::wstring& indent)
{
    for (CWnd* c : childrenOf(w->m_hWnd)) {
        WindowData* d = c->ownData();
        switch (d->kind) {
        case WindowKind::Control:
            // Statics and group boxes with the shared IDC_STATIC are left out; continue moves on
            // to the next child.
            if (d->id == IDC_STATIC &&
                (d->control == ControlKind::Static || d->control == ControlKind::GroupBox))
                continue;
            out += L"\n" + indent + describeControl(c);
            break;
        case WindowKind::Grid:
            out += L"\n" + indent + describeControl(c);
            break;
        case WindowKind::Dialog:
        case WindowKind::Palette:
            // A hidden child dialog is skipped with all it contains, so tab pages not shown stay
            // out of the listing. A hidden control is still listed, marked as hidden.
            if (!d->visible)
                continue;
            out += L"\n" + indent + windowName(c) + L":";
            listInto(out, c, indent + L"  ");
            break;
        default:
            break;
        }
    }
}
} // namespace

std::wstring describeControls(CWnd* window)
{
    std::wstring out;
    if (window && window->windowData())
        listInto(out, window->windowData()->object, L"");
    return out;
}

void showToUser(CWnd* w, std::wstring_view how)
{
    CWnd* top = topLevelOf(w);
    if (!top)
        return;
    WindowData* td = top->ownData();
    // A hidden window does not become live, so its full listing waits until it is really shown.
    if (!td->visible)
        return;
    if (!td->live) {
        // Set before the event is written, or windowEvent would drop the listing.
        td->live = true;
        std::wstring head(how);
        if (td->kind == WindowKind::PaletteSet)
            head += paletteSetState(top);
        windowEvent(top, head + describeControls(top));
        return;
    }
    // A live window shown again gets only the short line, as its controls were listed before.
    if (top == w->windowData()->object) {
        windowEvent(top, std::wstring(how));
        return;
    }
    // A child shown inside a live window is written under the top-level title, with only its own
    // controls.
    std::wstring text = windowName(w) + L" " + std::wstring(how);
    std::wstring controls = describeControls(w);
    windowEvent(top, text + controls);
}

void controlChanged(CWnd* control)
{
    // Checked here as well as in windowEvent, so that no description is built for a window that is
    // not live.
    if (isLive(control))
        windowEvent(control, describeControl(control));
}

} // namespace host
