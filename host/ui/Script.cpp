// Script.cpp - the user's actions on windows, read from the input: setting
// controls, pressing buttons, Enter and Escape, the window commands, and
// the ~window directive for modeless windows and palettes.
//
// An action does only what a user could do with the mouse and keyboard,
// and sends the notifications the user's action sends on Windows; the
// syntax is documented in HostDialog.h.
#include "host/WindowActions.h"

#include "WindowData.h"

#include <algorithm>
#include <cwctype>
#include <functional>
#include <optional>

#include "HostFormat.h"
#include "HostUi.h"
#include "HostPalette.h"
#include "ZcEd.h"
#include "host/Editor.h"

namespace host {

namespace {

std::wstring trim(std::wstring_view s)
{
    return trimmed(s);
}

// Empty text and text whose last non-blank character is no digit, such as "12x", give no number
// before parseInteger is asked.
std::optional<long> parseInt(std::wstring_view s)
{
    std::wstring t = trimmed(s);
    if (t.empty() || !(std::iswdigit(t.back())))
        return std::nullopt;
    std::optional<long long> v = parseInteger(t);
    // The bounds are those of a 32-bit long, the size it has on Windows, so the cast below loses
    // nothing. A number such as 2147483648 counts as no number rather than wrapping round to a
    // negative one.
    if (!v || *v < -2147483648LL || *v > 2147483647LL)
        return std::nullopt;
    return long(*v);
}

// The controls of a window that a user can reach, innermost first: those
// of visible child dialogs and palettes before the window's own.
void collect(CWnd* w, int depth, std::vector<std::pair<int, CWnd*>>& out)
{
    for (CWnd* c : childrenOf(w->m_hWnd)) {
        WindowData* d = c->ownData();
        // Hidden and disabled controls are taken too, so that findControl can report their state.
        // A hidden child dialog or palette is passed over with its contents, and a control in it
        // is reported as not existing.
        if (d->kind == WindowKind::Control || d->kind == WindowKind::Grid)
            out.push_back({depth, c});
        else if ((d->kind == WindowKind::Dialog || d->kind == WindowKind::Palette) && d->visible)
            collect(c, depth + 1, out);
    }
}

// The depth from collect decides the order, deepest first, and the stable sort keeps the child
// order within one depth: depths 0, 1, 1, 0 become 1, 1, 0, 0. findControl relies on this when it
// takes the first match, so a control on an open page wins over one of the same name in the window
// around it.
std::vector<CWnd*> reachable(CWnd& window)
{
    std::vector<std::pair<int, CWnd*>> found;
    collect(window.windowData()->object, 0, found);
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<CWnd*> out;
    for (auto& f : found)
        out.push_back(f.second);
    return out;
}

// For these kinds the window text is a caption, so it can serve as a name in a reference. The text
// of other kinds, such as an edit, is a value and must not be matched as a name.
bool hasCaption(const WindowData& d)
{
    return d.control == ControlKind::PushButton || d.control == ControlKind::CheckBox ||
           d.control == ControlKind::RadioButton || d.control == ControlKind::Static ||
           d.control == ControlKind::GroupBox;
}

// What the action does with the control it names.
enum class Purpose {
    Press, // "[name]": buttons, check boxes, radio buttons, colour swatches
    Value, // "#name=" and "#name@": controls that hold a value
    Grid,  // "#name command": grids
};

// Finds the control a reference names; null (after reporting) when none.
CWnd* findControl(CWnd& window, const std::wstring& ref, Purpose purpose)
{
    bool buttonsOnly = purpose == Purpose::Press;
    std::vector<CWnd*> all = reachable(window);
    // A reference that reads as a number is compared with ids alone. A button captioned "5" is
    // therefore not found by "[5]" unless its id is 5 as well.
    std::optional<long> id = parseInt(ref);
    std::vector<CWnd*> matches;
    auto isButton = [](WindowData* d) {
        return d->kind == WindowKind::Control &&
               (d->control == ControlKind::PushButton || d->control == ControlKind::CheckBox ||
                d->control == ControlKind::RadioButton || d->control == ControlKind::ColorSwatch);
    };
    auto fits = [&](WindowData* d) {
        switch (purpose) {
        case Purpose::Press:
            return isButton(d);
        case Purpose::Grid:
            return d->kind == WindowKind::Grid;
        case Purpose::Value:
            // Grids fit here although they hold no single value: setValue then answers with a hint
            // on grid actions instead of the report that no such control exists.
            return d->kind == WindowKind::Grid ||
                   (d->control != ControlKind::Static && d->control != ControlKind::GroupBox &&
                    d->control != ControlKind::PushButton);
        }
        return false;
    };
    for (CWnd* c : all) {
        WindowData* d = c->ownData();
        if (!fits(d))
            continue;
        bool match = false;
        // With an id the names are not looked at. Without one, a grid answers to the word "grid"
        // or to its label, and other controls to their label or, where hasCaption allows, their
        // caption. Empty labels are skipped so that they cannot match an empty reference.
        if (id)
            match = d->id == *id;
        else if (d->kind == WindowKind::Grid)
            match = sameName(ref, L"grid") || (!d->label.empty() && sameName(ref, d->label));
        else
            match = (!d->label.empty() && sameName(ref, d->label)) ||
                    (hasCaption(*d) && sameName(ref, d->text));
        if (match)
            matches.push_back(c);
    }
    // The alias is tried after the names have failed, so a button really labelled OK is preferred
    // to one that merely has the id IDOK.
    if (matches.empty() && !id && buttonsOnly) {
        // OK and Cancel name buttons 1 and 2 whatever their caption.
        long alias = sameName(ref, L"OK") ? IDOK : sameName(ref, L"Cancel") ? IDCANCEL : 0;
        if (alias)
            for (CWnd* c : all)
                if (isButton(c->ownData()) && c->ownData()->id == alias)
                    matches.push_back(c);
    }
    if (matches.empty()) {
        windowRefusal(&window, L"has no control " + quoted(ref));
        return nullptr;
    }
    // The first one the user can see and use, else the first one.
    for (CWnd* c : matches)
        if (c->IsWindowVisible() && c->IsWindowEnabled())
            return c;
    // No match is both visible and enabled, so the first one is reported with its state and the
    // caller gets null. Hidden is named before disabled when both hold.
    CWnd* c = matches.front();
    windowRefusal(&window,
                  controlName(c) + (c->IsWindowVisible() ? L" is disabled" : L" is hidden"));
    return nullptr;
}

bool usable(CWnd& window, CWnd* c)
{
    if (!c->IsWindowVisible()) {
        windowRefusal(&window, controlName(c) + L" is hidden");
        return false;
    }
    if (!c->IsWindowEnabled()) {
        windowRefusal(&window, controlName(c) + L" is disabled");
        return false;
    }
    return true;
}

// The message carries the control id in the low word of wParam, the code in the high word and the
// control's handle in lParam. The window data is fetched at each call, so the second of two
// notifications is dropped if the handler of the first left the control without data.
void notifyParent(CWnd* c, UINT code)
{
    WindowData* d = c->windowData();
    if (d && d->parent)
        sendTo(d->parent, WM_COMMAND, MAKEWPARAM(d->id, code),
               reinterpret_cast<LPARAM>(d->object->m_hWnd));
}

// The user clicks into a control: it takes the focus.
void focusBy(CWnd* c)
{
    WindowData* d = c->windowData();
    if (d)
        setFocusWindow(d->object->m_hWnd);
}

// Replaces the whole text, as if the user had selected it all and typed. The checks come before
// the focus moves, so a refused value leaves focus and text as they were.
void setEdit(CWnd& window, CWnd* c, const std::wstring& value)
{
    WindowData* d = c->windowData();
    if (d->readOnly()) {
        windowRefusal(&window, controlName(c) + L" is read-only");
        return;
    }
    std::wstring text = value;
    if (d->style & ES_NUMBER) {
        // An empty value passes, since any_of finds nothing in an empty range; a number field can
        // thus be emptied. A sign or a decimal point is refused.
        if (std::any_of(text.begin(), text.end(), [](wchar_t ch) { return !std::iswdigit(ch); })) {
            windowRefusal(&window, controlName(c) + L" takes digits only");
            return;
        }
    }
    // Typing stops at the limit, so longer text is cut rather than refused: with a limit of 3,
    // "12345" becomes "123". A limit of 0 means no limit.
    if (d->limit && text.size() > d->limit)
        text.resize(d->limit);
    focusBy(c);
    // Moving the focus can run handlers that destroy this control, so the pointer from before
    // focusBy must not be used again.
    if ((d = c->windowData()) == nullptr)
        return;
    if (d->text != text) {
        d->text = text;
        // The selection is empty and the caret stands after the last character, as after typing.
        d->selStart = d->selEnd = int(text.size());
        controlChanged(d->object);
    } else {
        windowEvent(&window, describeControl(c) + L" (unchanged)");
    }
    // The parent is told even when the text was the same, EN_UPDATE before EN_CHANGE. The new text
    // is already stored, so a handler that reads the control sees it.
    notifyParent(c, EN_UPDATE);
    notifyParent(c, EN_CHANGE);
}

// The first pass looks for an identical item and the second accepts what sameName accepts. An
// exact item further down the list therefore beats a looser match above it. With no match the
// result is -1, and with duplicates it is the lowest index.
int itemIndex(const WindowData& d, const std::wstring& value)
{
    for (std::size_t i = 0; i < d.items.size(); ++i)
        if (d.items[i] == value)
            return int(i);
    for (std::size_t i = 0; i < d.items.size(); ++i)
        if (sameName(d.items[i], value))
            return int(i);
    return -1;
}

void chooseTab(CWnd& window, CWnd* c, int index)
{
    WindowData* d = c->windowData();
    if (index == d->sel) {
        windowEvent(&window, describeControl(c) + L" (unchanged)");
        return;
    }
    // Both handles are copied because the parent's handler may destroy the tab control, after
    // which d can no longer be read.
    HWND h = d->object->m_hWnd;
    HWND parent = d->parent;
    NMHDR header{h, UINT_PTR(d->id), TCN_SELCHANGING};
    // The parent is asked while the old tab is still selected, and a nonzero answer keeps it
    // there. The selection changes between the two notifications, so a handler of TCN_SELCHANGE
    // reads the new index.
    if (sendTo(parent, WM_NOTIFY, WPARAM(d->id), reinterpret_cast<LPARAM>(&header)) != 0) {
        windowRefusal(&window, L"the page keeps the tab");
        return;
    }
    if ((d = dataOf(h)) == nullptr)
        return;
    d->sel = index;
    controlChanged(d->object);
    header.code = TCN_SELCHANGE;
    sendTo(parent, WM_NOTIFY, WPARAM(d->id), reinterpret_cast<LPARAM>(&header));
}

// The index is either within the items or -1; the callers have checked this. The typed text
// matters just for -1, which setValue passes for an editable combo box alone.
void chooseItem(CWnd& window, CWnd* c, int index, const std::wstring& typed)
{
    WindowData* d = c->windowData();
    if (d->control == ControlKind::Tab) {
        chooseTab(window, c, index);
        return;
    }
    focusBy(c);
    if ((d = c->windowData()) == nullptr)
        return;
    bool combo = d->control == ControlKind::ComboBox;
    if (index < 0) {
        // Typed into the edit part of a combo box.
        d->sel = -1;
        // Typed text belongs to no item, so the selection is cleared and the parent gets
        // CBN_EDITCHANGE instead of a selection code.
        d->text = typed;
        controlChanged(d->object);
        notifyParent(c, CBN_EDITCHANGE);
        return;
    }
    // Picking the current item again is no change. A combo box still reports that its list was
    // closed with a choice, while a list box sends nothing.
    if (d->sel == index) {
        windowEvent(&window, describeControl(c) + L" (unchanged)");
        if (combo)
            notifyParent(c, CBN_SELENDOK);
        return;
    }
    d->sel = index;
    // The text of a combo box follows its selection and has to be set before the notifications, so
    // that a handler reading either one finds them in agreement.
    if (combo)
        d->text = d->items[std::size_t(index)];
    controlChanged(d->object);
    if (combo) {
        notifyParent(c, CBN_SELCHANGE);
        notifyParent(c, CBN_SELENDOK);
    } else {
        notifyParent(c, LBN_SELCHANGE);
    }
}

void setValue(CWnd& window, CWnd* c, const std::wstring& value)
{
    WindowData* d = c->windowData();
    if (d->kind == WindowKind::Grid) {
        windowRefusal(&window, L"a grid takes its actions as \"#grid click 0,1\" and the like");
        return;
    }
    switch (d->control) {
    case ControlKind::Edit:
        setEdit(window, c, value);
        return;
    case ControlKind::CheckBox: {
        std::wstring v = trim(value);
        int want = sameName(v, L"1") || sameName(v, L"on") || sameName(v, L"checked") ? BST_CHECKED
                   : sameName(v, L"0") || sameName(v, L"off") || sameName(v, L"unchecked")
                       ? BST_UNCHECKED
                   : sameName(v, L"2") || sameName(v, L"indeterminate") ? BST_INDETERMINATE
                                                                        : -1;
        UINT type = d->style & BS_TYPEMASK;
        bool threeState = type == BS_3STATE || type == BS_AUTO3STATE;
        // The indeterminate state is open to the three-state styles alone; asking a plain check
        // box for 2 is refused like an unknown word.
        if (want < 0 || (want == BST_INDETERMINATE && !threeState)) {
            windowRefusal(&window,
                          controlName(c) + L" takes 1 or 0" + (threeState ? L" or 2" : L""));
            return;
        }
        if (d->check == want) {
            windowEvent(&window, describeControl(c) + L" (unchanged)");
            return;
        }
        // The user clicks until the box shows what was asked (a box the
        // dialog checks itself gets one click).
        for (int i = 0; i < 3; ++i) {
            // An automatic three-state box runs 0, 1, 2, 0, so going from unchecked to
            // indeterminate takes two clicks, each with its own BN_CLICKED. The handler may change
            // the state or destroy the box, so the data is read anew after each click, and the
            // fixed count ends the loop if the handler keeps resetting it.
            clickButton(c);
            d = c->windowData();
            if (!d || d->check == want || (type != BS_AUTOCHECKBOX && type != BS_AUTO3STATE))
                break;
        }
        return;
    }
    case ControlKind::RadioButton:
        if (!sameName(trim(value), L"1") && !sameName(trim(value), L"on")) {
            windowRefusal(&window,
                          controlName(c) + L" is cleared by choosing another button of its group");
            return;
        }
        clickButton(c);
        return;
    case ControlKind::ComboBox:
    case ControlKind::ListBox:
    case ControlKind::Tab: {
        // The value is compared with its blanks, unlike the check box words above, since blanks
        // can be part of an item or of typed text.
        int i = itemIndex(*d, value);
        // The low two bits of the style hold the combo box type. CBS_DROPDOWNLIST is 3 and has no
        // edit part; the types 1 and 2 let the user type text that is not in the list.
        bool editable = d->control == ControlKind::ComboBox && (d->style & 3) != CBS_DROPDOWNLIST;
        if (i < 0 && !editable) {
            windowRefusal(&window, controlName(c) + L" has no item " + quoted(value));
            return;
        }
        chooseItem(window, c, i, value);
        return;
    }
    case ControlKind::ColorSwatch: {
        std::optional<long> v = parseInt(value);
        if (!v || *v < 1 || *v > 255) {
            windowRefusal(&window, controlName(c) + L" takes an index colour from 1 to 255");
            return;
        }
        focusBy(c);
        // Through the window data: the swatch need not be a CColorSwatch object.
        if (setColorIndex(c, int(*v)) && c->windowData())
            notifyParent(c, BN_CLICKED);
        return;
    }
    default:
        windowRefusal(&window, controlName(c) + L" takes no value");
        return;
    }
}

// The dialogs the keyboard goes to, innermost visible first.
std::vector<CWnd*> keyboardDialogs(CWnd& window)
{
    std::vector<std::pair<int, CWnd*>> found;
    // The lambda calls itself for nested windows, which is why it is held in a std::function
    // captured by reference.
    std::function<void(CWnd*, int)> walk = [&](CWnd* w, int depth) {
        WindowData* d = w->ownData();
        // Palettes are walked through but not listed, so a dialog inside a palette is found one
        // level deeper. The starting window is listed, if it is a dialog, without a test of its
        // visibility.
        if (d->kind == WindowKind::Dialog)
            found.push_back({depth, w});
        for (CWnd* c : childrenOf(w->m_hWnd)) {
            WindowData* cd = c->ownData();
            if ((cd->kind == WindowKind::Dialog || cd->kind == WindowKind::Palette) && cd->visible)
                walk(c, depth + 1);
        }
    };
    walk(window.windowData()->object, 0);
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<CWnd*> out;
    for (auto& f : found)
        out.push_back(f.second);
    return out;
}

void pressEnter(CWnd& window)
{
    std::vector<CWnd*> dialogs = keyboardDialogs(window);
    for (CWnd* dlg : dialogs) {
        WindowData* dd = dlg->ownData();
        for (CWnd* c : childrenOf(dlg->m_hWnd)) {
            WindowData* d = c->ownData();
            // A button is the default by its style or because its id is the one the dialog keeps
            // in defId. Just the direct children of the dialog are looked at; nested dialogs have
            // their own turn in the outer loop.
            bool isDefault = d->kind == WindowKind::Control &&
                             d->control == ControlKind::PushButton &&
                             ((d->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON ||
                              (dd->defId && d->id == int(dd->defId)));
            if (!isDefault || !c->IsWindowVisible())
                continue;
            // A hidden default button is passed over and the search goes on, but a disabled one
            // ends it: the Enter does not fall through to another button or an outer dialog.
            if (!c->IsWindowEnabled()) {
                windowRefusal(&window,
                              L"Enter: the default button " + controlName(c) + L" is disabled");
                return;
            }
            clickButton(c);
            return;
        }
    }
    // With no default button found, the innermost dialog gets IDOK itself, as the Windows dialog
    // manager does. The lParam is 0 because no control sent it.
    if (!dialogs.empty())
        sendTo(dialogs.front()->m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    else
        windowRefusal(&window, L"Enter: nothing takes it");
}

void pressEscape(CWnd& window)
{
    std::vector<CWnd*> dialogs = keyboardDialogs(window);
    // IDCANCEL goes straight to the innermost dialog, without looking for a Cancel button or
    // whether it is enabled. If no dialog is there, nothing happens and nothing is reported.
    if (!dialogs.empty())
        sendTo(dialogs.front()->m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

// Splits "#ref=value", "#ref@n", "#ref command args".
struct ControlAction {
    std::wstring ref;
    wchar_t op = 0; // '=', '@' or ' '
    std::wstring rest;
};

// The line must begin with '#', which is dropped unchecked. A missing closing quote, or a
// reference with nothing after it, gives no action.
std::optional<ControlAction> splitControlAction(std::wstring_view line)
{
    ControlAction a;
    std::wstring_view s = line.substr(1);
    if (!s.empty() && s[0] == L'"') {
        std::size_t close = s.find(L'"', 1);
        if (close == std::wstring_view::npos)
            return std::nullopt;
        a.ref = std::wstring(s.substr(1, close - 1));
        s = s.substr(close + 1);
        if (s.empty())
            return std::nullopt;
        // After a quoted name, anything but '=' or '@' starts a command, even if the command text
        // contains '=' later. Quoting the name is thus the way to pass such a command, since an
        // unquoted name would be cut at the '='.
        a.op = s[0] == L'=' || s[0] == L'@' ? s[0] : L' ';
        a.rest = std::wstring(a.op == L' ' ? s : s.substr(1));
        return a;
    }
    std::size_t eq = s.find(L'=');
    std::size_t at = s.find(L'@');
    std::size_t sp = s.find_first_of(L" \t");
    // npos is the largest value of its type, so the minimum is the first separator present, and it
    // is npos when there is none.
    std::size_t cut = std::min({eq, at, sp});
    if (cut == std::wstring_view::npos)
        return std::nullopt;
    // A blank came first, which may still be part of the name. "#Line width=3" is cut at the '='
    // and gives the name "Line width" with the value "3", while "#grid click 0,1" has no '=' and
    // is cut at the blank. An '@' moves the cut just when a number follows it.
    if (cut == sp && sp < eq && sp < at) {
        // "#name with blanks=value": a value follows; else a command.
        if (eq != std::wstring_view::npos) {
            cut = eq;
        } else if (at != std::wstring_view::npos && parseInt(s.substr(at + 1))) {
            cut = at;
        }
    }
    a.ref = trim(s.substr(0, cut));
    a.op = s[cut] == L'=' ? L'=' : s[cut] == L'@' ? L'@' : L' ';
    a.rest = std::wstring(s.substr(cut + 1));
    return a;
}

} // namespace

void clickButton(CWnd* button)
{
    WindowData* d = button->windowData();
    if (!d)
        return;
    // The handle outlives the data pointer. Each step below can run handlers that destroy the
    // button, so the data is looked up again by handle before it is used.
    HWND h = d->object->m_hWnd;
    setFocusWindow(h);
    if ((d = dataOf(h)) == nullptr)
        return;
    if (d->control == ControlKind::ColorSwatch) {
        // The host's colour dialog, preset to the swatch's colour.
        int color = d->color;
        // The variable carries the preset in and the choice out. A dialog that is cancelled
        // changes no colour and sends no notification.
        if (!zcedSetColorDialog(color, false, 256))
            return;
        if ((d = dataOf(h)) == nullptr)
            return;
        setColorIndex(d->object, color);
        if ((d = dataOf(h)) != nullptr)
            notifyParent(d->object, BN_CLICKED);
        return;
    }
    UINT type = d->style & BS_TYPEMASK;
    // Boxes without an automatic style keep their state here; the parent changes it, if it wants
    // to, on BN_CLICKED.
    if (d->control == ControlKind::CheckBox && (type == BS_AUTOCHECKBOX || type == BS_AUTO3STATE)) {
        d->check = type == BS_AUTO3STATE ? (d->check + 1) % 3
                                         : (d->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
        controlChanged(d->object);
    } else if (d->control == ControlKind::RadioButton && type == BS_AUTORADIOBUTTON) {
        // The others of its group clear.
        std::vector<CWnd*> siblings = childrenOf(d->parent);
        auto me = std::find(siblings.begin(), siblings.end(), d->object);
        auto first = me;
        // Walks back to the nearest sibling with WS_GROUP, or to the first child if there is none.
        // With A and D starting groups in A, B, C, D, a click on C covers A, B and C and stops at
        // D.
        while (first != siblings.begin() && !((*first)->ownData()->style & WS_GROUP))
            --first;
        for (auto it = first; it != siblings.end(); ++it) {
            WindowData* sd = (*it)->ownData();
            // The starting sibling carries WS_GROUP itself, so it is exempt from the test that
            // ends the group.
            if (it != first && (sd->style & WS_GROUP))
                break;
            if (sd->kind != WindowKind::Control || sd->control != ControlKind::RadioButton)
                continue;
            int want = *it == d->object ? BST_CHECKED : BST_UNCHECKED;
            // Just the buttons whose state really changes are reported, usually the one that
            // clears and the one that sets.
            if (sd->check != want) {
                sd->check = want;
                controlChanged(*it);
            }
        }
    }
    // The click is announced last, after the new state is stored, so the parent's handler reads
    // the state the user sees.
    if ((d = dataOf(h)) != nullptr)
        notifyParent(d->object, BN_CLICKED);
}

// The forms are told apart by their first character: an empty line is Enter, "[name]" a press,
// "#name" a control action. What remains is tried as a window command and then as a palette
// command, and is refused if neither takes it.
void runWindowAction(CWnd& window, std::wstring_view line)
{
    if (!window.windowData())
        return;
    std::wstring t = trim(line);
    if (t.empty()) {
        pressEnter(window);
        return;
    }
    if (t.front() == L'[' && t.back() == L']') {
        std::wstring ref = trim(std::wstring_view(t).substr(1, t.size() - 2));
        if (CWnd* c = findControl(window, ref, Purpose::Press))
            if (usable(window, c))
                clickButton(c);
        return;
    }
    if (t.front() == L'#') {
        // This is cut from the line as it was given, not from the trimmed t, so blanks at the end
        // of a value survive: "#Name=ab " sets the text with its last blank.
        std::optional<ControlAction> a = splitControlAction(line.substr(line.find(L'#')));
        if (!a || a->ref.empty()) {
            windowRefusal(&window, L"cannot read the action " + quoted(t));
            return;
        }
        CWnd* c = findControl(window, a->ref, a->op == L' ' ? Purpose::Grid : Purpose::Value);
        if (!c || !usable(window, c))
            return;
        WindowData* d = c->windowData();
        if (a->op == L'=') {
            setValue(window, c, a->rest);
        } else if (a->op == L'@') {
            std::optional<long> n = parseInt(a->rest);
            bool listed = d->kind == WindowKind::Control &&
                          (d->control == ControlKind::ComboBox ||
                           d->control == ControlKind::ListBox || d->control == ControlKind::Tab);
            if (!listed) {
                // Controls without a list are refused first, so the item count below is read just
                // for combo boxes, list boxes and tabs.
                windowRefusal(&window, controlName(c) + L" has no items");
            } else if (!n || *n < 0 || std::size_t(*n) >= d->items.size()) {
                windowRefusal(&window,
                              controlName(c) + hostFormat(L" has no item %s", trim(a->rest)));
            } else {
                chooseItem(window, c, int(*n), {});
            }
        } else if (d->kind == WindowKind::Grid) {
            // "#grid click 0,1" arrives here as "click 0,1" and is split into the command "click"
            // and the arguments "0,1". A command without arguments passes an empty string.
            std::wstring rest = trim(a->rest);
            std::size_t sp = rest.find_first_of(L" \t");
            std::wstring command = rest.substr(0, sp);
            std::wstring args = sp == std::wstring::npos ? std::wstring()
                                                         : trim(std::wstring_view(rest).substr(sp));
            gridAction(*c, command, args);
        } else {
            windowRefusal(&window, controlName(c) + L" takes \"=value\" or \"@item\"");
        }
        return;
    }
    std::size_t sp = t.find_first_of(L" \t");
    std::wstring command = t.substr(0, sp);
    std::wstring args =
        sp == std::wstring::npos ? std::wstring() : trim(std::wstring_view(t).substr(sp));
    // Both words count as commands just when they stand alone; with anything after them the line
    // goes on to paletteAction.
    if (sameName(command, L"close") && args.empty()) {
        // WM_CLOSE goes through the window's own handler, which may decline, so the window can
        // still be open afterwards.
        sendTo(window.windowData()->object->m_hWnd, WM_CLOSE);
        return;
    }
    if (sameName(command, L"escape") && args.empty()) {
        pressEscape(window);
        return;
    }
    if (paletteAction(window, command, args))
        return;
    windowRefusal(&window, L"cannot read the action " + quoted(t));
}

// Splits at the first comma and lets parseInt trim each half, so "3, 4" gives 3 and 4. A missing
// comma or a half that is no number gives no pair.
std::optional<std::pair<long, long>> parseNumberPair(std::wstring_view text)
{
    std::size_t comma = text.find(L',');
    if (comma == std::wstring_view::npos)
        return std::nullopt;
    std::optional<long> a = parseInt(text.substr(0, comma));
    std::optional<long> b = parseInt(text.substr(comma + 1));
    if (!a || !b)
        return std::nullopt;
    return std::make_pair(*a, *b);
}

CWnd* findWindowByTitle(std::wstring_view title)
{
    // The most recently made window wins when two share a title.
    CWnd* found = nullptr;
    for (CWnd* w : allWindows()) {
        WindowData* d = w->ownData();
        // Child windows and plain windows cannot be addressed by title; a page inside a dialog is
        // reached through its top-level window.
        if (!d || !d->live || d->kind == WindowKind::Plain || topLevelOf(w) != w)
            continue;
        if (sameName(transcriptTitle(w), title))
            found = w;
    }
    return found;
}

// After the user's action the host would take the keyboard focus back to
// the command line: the windows from the focused one up to the top-level
// one are asked whether they keep it, and a palette set's active palette
// whether the host may take it.
void keepOrReleaseFocus(HWND top)
{
    // The action may have closed the window, and then there is no focus to settle.
    if (!objectOf(top))
        return;
    std::vector<HWND> chain;
    for (WindowData* d = dataOf(focusWindow()); d; d = dataOf(d->parent)) {
        chain.push_back(d->object->m_hWnd);
        if (d->object->m_hWnd == top)
            break;
    }
    // The focus was nowhere or in another window, so the walk did not end at this one. The
    // top-level window is then asked alone.
    if (chain.empty() || chain.back() != top)
        chain = {top};
    // The innermost window is asked first and the first nonzero answer leaves the focus where it
    // is. An earlier handler may have destroyed a window of the chain, hence the check before each
    // message.
    for (HWND w : chain)
        if (objectOf(w) && sendTo(w, WM_ZCAD_KEEPFOCUS))
            return;
    if (auto* set = dynamic_cast<CZdUiPaletteSet*>(objectOf(top)))
        if (CZdUiPalette* p = set->GetPalette(set->GetActivePaletteTabIndex())) {
            BusyGuard busy(p->m_hWnd);
            if (!p->CanFrameworkTakeFocus())
                return;
        }
    // The focus is dropped just when it was on this window or inside it; a chain longer than one
    // means a window inside had it. Focus held by another window is left alone.
    if (chain.size() > 1 || focusWindow() == top)
        setFocusWindow(nullptr);
}

// The result says whether the directive was this one, not whether the action worked: an unknown
// title or a hidden window still returns true, so the caller does not try the line as something
// else.
bool windowDirective(std::wstring_view name, std::wstring_view args)
{
    if (!sameName(name, L"window"))
        return false;
    UserInterface* ui = windowUi();
    std::wstring a = trim(args);
    std::wstring title, action;
    if (!a.empty() && a[0] == L'"') {
        std::size_t close = a.find(L'"', 1);
        // Without a closing quote the whole remainder is the title and the action is empty.
        title = a.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1);
        action = close == std::wstring::npos ? std::wstring() : a.substr(close + 1);
    } else {
        // An unquoted title ends at the first blank, so a title with blanks needs quotes. A title
        // alone leaves the action empty, which runWindowAction takes as Enter.
        std::size_t sp = a.find_first_of(L" \t");
        title = a.substr(0, sp);
        action = sp == std::wstring::npos ? std::wstring() : a.substr(sp + 1);
    }
    // The action keeps its own blanks after the one that separates it.
    if (!action.empty() && (action[0] == L' ' || action[0] == L'\t'))
        action.erase(0, 1);
    CWnd* w = findWindowByTitle(title);
    if (!w) {
        if (ui) {
            const std::wstring said = L"No window " + quoted(title) + L" is open.";
            ui->print(L"\n" + said);
            ui->refuseLine(L"the host", said);
        }
        return true;
    }
    // The handle is kept because the action may destroy the window, after which w must not be
    // used; the steps after the action work from the handle.
    HWND h = w->m_hWnd;
    if (ui)
        ui->dialogEvent(transcriptTitle(w), L"answer: " + action);
    if (!w->IsWindowVisible()) {
        windowRefusal(w, L"is hidden: the action is not taken");
        return true;
    }
    {
        BusyGuard busy(h);
        runWindowAction(*w, action);
    }
    // Messages posted by the handlers are delivered after the action and before the focus is
    // settled, so the focus decision sees the windows as those messages leave them.
    deliverPostedMessages();
    keepOrReleaseFocus(h);
    return true;
}

} // namespace host
