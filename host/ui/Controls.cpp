// Controls.cpp - the standard controls' objects, the dialog-item helpers of
// CWnd, and the data exchange between controls and members.
#include "WindowData.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cwchar>
#include <cwctype>

#include "HostFormat.h"
#include "ZcEd.h"

namespace host {

namespace {

// Returns the window's data only when it is a control of the wanted kind, otherwise null. A null
// window, a window without data and a control of another kind all look the same to callers, so
// methods built on this fall back to a neutral result instead of touching fields meant for another
// kind.
WindowData* control(const CWnd* w, ControlKind kind)
{
    WindowData* d = w ? w->windowData() : nullptr;
    return d && d->kind == WindowKind::Control && d->control == kind ? d : nullptr;
}

// Accepts either kind of item list, since combo and list boxes keep their items, item data and
// selection in the same fields.
WindowData* listControl(const CWnd* w)
{
    WindowData* d = w ? w->windowData() : nullptr;
    if (!d || d->kind != WindowKind::Control)
        return nullptr;
    return d->control == ControlKind::ComboBox || d->control == ControlKind::ListBox ? d : nullptr;
}

// The sort flag is a different style bit for each kind, so the kind has to be tested before the
// style is read.
bool sortedList(const WindowData& d)
{
    return d.control == ControlKind::ComboBox ? (d.style & CBS_SORT) != 0
                                              : (d.style & LBS_SORT) != 0;
}

// Compares character by character after lowering both sides. An empty prefix matches any string,
// so a prefix search for empty text stops at the first item it looks at.
bool startsWithNoCase(const std::wstring& s, const wchar_t* prefix)
{
    std::size_t n = std::wcslen(prefix);
    if (s.size() < n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::towlower(s[i]) != std::towlower(prefix[i]))
            return false;
    return true;
}

int findItem(const WindowData& d, int start, const wchar_t* text, bool exact)
{
    if (!text || d.items.empty())
        return CB_ERR;
    int n = int(d.items.size());
    // The search begins after start and wraps, so the start item itself is tried last. With 3
    // items and start 1 the order is 2, 0, 1. A start of -1, or one out of range, begins at item
    // 0.
    int from = start < 0 || start >= n ? 0 : start + 1;
    for (int k = 0; k < n; ++k) {
        int i = (from + k) % n;
        const std::wstring& item = d.items[std::size_t(i)];
        // An exact match needs equal length on top of sameName; otherwise the text need only be a
        // prefix of the item, so "cont" finds "Continuous".
        if (exact ? sameName(item, text) && item.size() == std::wcslen(text)
                  : startsWithNoCase(item, text))
            return i;
    }
    return CB_ERR;
}

// Puts an item into the list and returns where it landed. It does not report the change; the
// caller does that once the list is complete. Null text becomes an empty item, and an index out of
// range, such as the -1 from AddString, means the end.
int insertItem(WindowData& d, int index, const wchar_t* text)
{
    std::wstring t = text ? text : L"";
    if (index < 0 || std::size_t(index) > d.items.size())
        index = int(d.items.size());
    // A sorted list ignores the requested index. The binary search needs the items to be in this
    // same case-blind order already. An equal item goes after those present: "apple" added to
    // "Apple", "Cherry" lands at index 1.
    if (sortedList(d)) {
        auto it = std::upper_bound(
            d.items.begin(), d.items.end(), t, [](const std::wstring& a, const std::wstring& b) {
                return std::lexicographical_compare(
                    a.begin(), a.end(), b.begin(), b.end(),
                    [](wchar_t x, wchar_t y) { return std::towlower(x) < std::towlower(y); });
            });
        index = int(it - d.items.begin());
    }
    d.items.insert(d.items.begin() + index, t);
    // items and itemData run in parallel, so each insertion or removal must be made in both at the
    // same index.
    d.itemData.insert(d.itemData.begin() + index, 0);
    // Keeps the same item selected when the new one goes in at or before it: selection 2 with an
    // insertion at 1 becomes 3. A selection of -1 is below any index and stays -1.
    if (d.sel >= index)
        ++d.sel;
    return index;
}

// Selects an item of a combo or list box (-1 or an index out of range
// selects none); a combo box shows the selected item's text. The index
// selected, or CB_ERR.
int setSelection(WindowData& d, int index)
{
    bool valid = index >= 0 && std::size_t(index) < d.items.size();
    int sel = valid ? index : -1;
    // Selecting what is already selected does nothing: the text is not rewritten and no change is
    // reported. Otherwise a combo box takes the item's text, or loses its text when nothing is
    // selected.
    if (d.sel != sel) {
        d.sel = sel;
        if (d.control == ControlKind::ComboBox)
            d.text = valid ? d.items[std::size_t(index)] : std::wstring();
        controlChanged(d.object);
    }
    return valid ? index : CB_ERR;
}

// Selects all of an edit control's text.
void selectAll(WindowData& d)
{
    d.selStart = 0;
    d.selEnd = int(d.text.size());
}

} // namespace

// Sets a button's check state. It works on the window's data, not through
// CButton: a dialog's control is often a window object of another class
// (one made from the template, or a plug-in's own), and calling a CButton
// member on it would be undefined behaviour.
void setCheck(CWnd* w, int check)
{
    WindowData* d = w ? w->windowData() : nullptr;
    // An unchanged state returns early, so controlChanged runs only for a real change. The value
    // is stored as given; DDX_Check limits it before calling here.
    if (!d || d->check == check)
        return;
    d->check = check;
    controlChanged(d->object);
}

// Accepts color indexes 1 to 255 and returns false for others or for a window that is not a color
// swatch. Setting the color it already has still counts as success, but reports no change.
bool setColorIndex(CWnd* w, int color)
{
    WindowData* d = control(w, ControlKind::ColorSwatch);
    if (!d || color < 1 || color > 255)
        return false;
    if (d->color != color) {
        d->color = color;
        controlChanged(d->object);
    }
    return true;
}

// The icon a static or a button shows; the previous one is returned.
HICON setIcon(CWnd* w, HICON icon)
{
    WindowData* d = w->windowData();
    if (!d)
        return nullptr;
    HICON old = d->icon;
    d->icon = icon;
    if (old != icon)
        controlChanged(d->object);
    return old;
}

HICON iconOf(const CWnd* w)
{
    WindowData* d = w->windowData();
    return d ? d->icon : nullptr;
}

// Thrown by CDataExchange::Fail, caught by UpdateData.
struct DataExchangeFailure {};

} // namespace host

using namespace host;

// ---------------------------------------------------------------------------
HICON CStatic::SetIcon(HICON icon)
{
    return setIcon(this, icon);
}
HICON CStatic::GetIcon() const
{
    return iconOf(this);
}

CButton::~CButton() = default;

int CButton::GetCheck() const
{
    WindowData* d = windowData();
    return d ? d->check : BST_UNCHECKED;
}

void CButton::SetCheck(int check)
{
    setCheck(this, check);
}

// The low 16 bits of the style hold the button's own flags; the high 16 hold the general window
// styles and are masked off here.
UINT CButton::GetButtonStyle() const
{
    WindowData* d = windowData();
    return d ? UINT(d->style & 0xFFFF) : 0;
}

void CButton::SetButtonStyle(UINT style, BOOL)
{
    if (WindowData* d = windowData())
        d->style = (d->style & ~DWORD(0xFFFF)) | (style & 0xFFFF);
}

HICON CButton::SetIcon(HICON icon)
{
    return setIcon(this, icon);
}
HICON CButton::GetIcon() const
{
    return iconOf(this);
}

// ---------------------------------------------------------------------------
CEdit::~CEdit() = default;

// A negative start drops the selection and puts the caret at the end. A negative or too large end
// means the end of the text. For 5 characters, (0, -1) selects 0 to 5 and (-1, 0) gives 5 to 5. A
// start above end is stored as it is; readers put the two in order.
void CEdit::SetSel(int start, int end, BOOL)
{
    WindowData* d = control(this, ControlKind::Edit);
    if (!d)
        return;
    int n = int(d->text.size());
    if (start < 0) {
        d->selStart = d->selEnd = n;
        return;
    }
    if (end < 0 || end > n)
        end = n;
    d->selStart = std::min(start, n);
    d->selEnd = end;
}

void CEdit::GetSel(int& start, int& end) const
{
    WindowData* d = control(this, ControlKind::Edit);
    // The stored ends may be in reverse order, so the smaller is handed out as start. Both outputs
    // are set to 0 when this is not an edit control.
    start = d ? std::min(d->selStart, d->selEnd) : 0;
    end = d ? std::max(d->selStart, d->selEnd) : 0;
}

void CEdit::ReplaceSel(const wchar_t* text, BOOL)
{
    WindowData* d = control(this, ControlKind::Edit);
    if (!d)
        return;
    int n = int(d->text.size());
    // Orders the ends and clamps them to the present text, since the selection may date from a
    // longer one and replace throws when its position lies past the end. With "abcdef" selected
    // from 4 to 2, inserting "XY" gives "abXYef".
    int a = std::clamp(std::min(d->selStart, d->selEnd), 0, n);
    int b = std::clamp(std::max(d->selStart, d->selEnd), 0, n);
    std::wstring t = text ? text : L"";
    d->text.replace(std::size_t(a), std::size_t(b - a), t);
    // Leaves an empty selection just behind the inserted text, at 4 in a replacement that began at
    // 2 with two characters.
    d->selStart = d->selEnd = a + int(t.size());
    controlChanged(d->object);
}

void CEdit::SetLimitText(UINT maxChars)
{
    if (WindowData* d = control(this, ControlKind::Edit))
        d->limit = maxChars;
}

UINT CEdit::GetLimitText() const
{
    WindowData* d = control(this, ControlKind::Edit);
    // A stored limit of 0 means none was set and reads as 30000. A result of 0 therefore means
    // that this is not an edit control.
    return d ? (d->limit ? d->limit : 30000u) : 0u;
}

BOOL CEdit::SetReadOnly(BOOL readOnly)
{
    WindowData* d = control(this, ControlKind::Edit);
    if (!d)
        return FALSE;
    DWORD before = d->style;
    if (readOnly)
        d->style |= ES_READONLY;
    else
        d->style &= ~DWORD(ES_READONLY);
    // Comparing the whole style before and after limits the notification to a real switch; the
    // result is TRUE either way.
    if (before != d->style)
        controlChanged(d->object);
    return TRUE;
}

// ---------------------------------------------------------------------------
// Combo and list boxes share their items.
host::ItemListControl::~ItemListControl() = default;

int host::ItemListControl::AddString(const wchar_t* text)
{
    // The index -1 is out of range on purpose: it appends to an unsorted list, while a sorted one
    // picks the place itself.
    return InsertString(-1, text);
}

int host::ItemListControl::InsertString(int index, const wchar_t* text)
{
    WindowData* d = listControl(this);
    if (!d)
        return CB_ERR;
    int i = insertItem(*d, index, text);
    controlChanged(d->object);
    // Callers should use this returned index, not the one they passed, because a sorted list or an
    // index out of range puts the item elsewhere.
    return i;
}

int host::ItemListControl::DeleteString(UINT index)
{
    WindowData* d = listControl(this);
    // The index is unsigned, so a negative argument turns into a huge number and fails this one
    // test.
    if (!d || index >= d->items.size())
        return CB_ERR;
    d->items.erase(d->items.begin() + long(index));
    d->itemData.erase(d->itemData.begin() + long(index));
    // Deleting the selected item leaves nothing selected; deleting one before it moves the
    // selection down so that it stays on the same item, as from 3 to 2 when item 1 goes.
    if (d->sel == int(index))
        d->sel = -1;
    else if (d->sel > int(index))
        --d->sel;
    controlChanged(d->object);
    return int(d->items.size());
}

void host::ItemListControl::ResetContent()
{
    WindowData* d = listControl(this);
    if (!d || (d->items.empty() && d->sel < 0))
        return;
    d->items.clear();
    d->itemData.clear();
    d->sel = -1;
    // The low two style bits give the combo box type. A drop-down list can show only an item's
    // text, so that text goes with the items; the other types keep what is in their edit field.
    if (d->control == ControlKind::ComboBox && (d->style & 3) == CBS_DROPDOWNLIST)
        d->text.clear();
    controlChanged(d->object);
}

int host::ItemListControl::GetCount() const
{
    WindowData* d = listControl(this);
    return d ? int(d->items.size()) : CB_ERR;
}

int host::ItemListControl::GetCurSel() const
{
    WindowData* d = listControl(this);
    return d ? d->sel : CB_ERR;
}

int host::ItemListControl::SetCurSel(int index)
{
    WindowData* d = listControl(this);
    return d ? setSelection(*d, index) : CB_ERR;
}

// Returns the length without the terminator. A null buffer just asks for that length; otherwise
// the buffer must have room for the length plus one, as no size is passed to check against.
int host::ItemListControl::itemText(int index, wchar_t* buffer) const
{
    WindowData* d = listControl(this);
    if (!d || index < 0 || std::size_t(index) >= d->items.size())
        return CB_ERR;
    const std::wstring& t = d->items[std::size_t(index)];
    if (buffer)
        std::wmemcpy(buffer, t.c_str(), t.size() + 1);
    return int(t.size());
}

CString host::ItemListControl::itemText(int index) const
{
    WindowData* d = listControl(this);
    return d && index >= 0 && std::size_t(index) < d->items.size()
               ? CString(d->items[std::size_t(index)])
               : CString();
}

int host::ItemListControl::FindString(int start, const wchar_t* text) const
{
    WindowData* d = listControl(this);
    return d ? findItem(*d, start, text, false) : CB_ERR;
}

int host::ItemListControl::FindStringExact(int start, const wchar_t* text) const
{
    WindowData* d = listControl(this);
    return d ? findItem(*d, start, text, true) : CB_ERR;
}

// Selects the first item after start whose text begins with the given text. When none does, the
// current selection stays as it was.
int host::ItemListControl::SelectString(int start, const wchar_t* text)
{
    int i = FindString(start, text);
    return i == CB_ERR ? CB_ERR : SetCurSel(i);
}

int host::ItemListControl::SetItemData(int index, DWORD_PTR data)
{
    WindowData* d = listControl(this);
    if (!d || index < 0 || std::size_t(index) >= d->items.size())
        return CB_ERR;
    d->itemData[std::size_t(index)] = data;
    return 0;
}

DWORD_PTR host::ItemListControl::GetItemData(int index) const
{
    WindowData* d = listControl(this);
    // The error value is CB_ERR widened to DWORD_PTR, which is also a value an item could hold, so
    // callers that store such data must check the index themselves.
    if (!d || index < 0 || std::size_t(index) >= d->items.size())
        return DWORD_PTR(CB_ERR);
    return d->itemData[std::size_t(index)];
}

// ---------------------------------------------------------------------------
LONG CTabCtrl::InsertItem(int index, const wchar_t* text)
{
    WindowData* d = control(this, ControlKind::Tab);
    if (!d)
        return -1;
    if (index < 0 || std::size_t(index) > d->items.size())
        index = int(d->items.size());
    d->items.insert(d->items.begin() + index, text ? text : L"");
    d->itemData.insert(d->itemData.begin() + index, 0);
    // The shift must come before the first tab is selected below. In the other order, the first
    // insertion would set the selection to 0 and then push it to 1, past the only tab.
    if (d->sel >= index)
        ++d->sel;
    if (d->sel < 0)
        d->sel = 0;
    controlChanged(d->object);
    return index;
}

LONG CTabCtrl::InsertItem(int index, const TCITEM* item)
{
    // Without TCIF_TEXT the pszText field is not read, since the caller need not have filled it.
    // The tab then gets an empty label.
    LONG i = InsertItem(index, item && (item->mask & TCIF_TEXT) ? item->pszText : L"");
    // A result of 0 or more proves that the window data exists, so it can be used without another
    // check.
    if (i >= 0 && item && (item->mask & TCIF_PARAM))
        windowData()->itemData[std::size_t(i)] = DWORD_PTR(item->lParam);
    return i;
}

BOOL CTabCtrl::DeleteItem(int index)
{
    WindowData* d = control(this, ControlKind::Tab);
    if (!d || index < 0 || std::size_t(index) >= d->items.size())
        return FALSE;
    d->items.erase(d->items.begin() + index);
    d->itemData.erase(d->itemData.begin() + index);
    // Pulls a selection past the end back to the last tab: with 3 tabs and the last one selected,
    // deleting it leaves 1 selected. Deleting the only tab gives -1, meaning none.
    if (d->sel >= int(d->items.size()))
        d->sel = int(d->items.size()) - 1;
    controlChanged(d->object);
    return TRUE;
}

BOOL CTabCtrl::DeleteAllItems()
{
    WindowData* d = control(this, ControlKind::Tab);
    if (!d)
        return FALSE;
    d->items.clear();
    d->itemData.clear();
    d->sel = -1;
    controlChanged(d->object);
    return TRUE;
}

int CTabCtrl::GetItemCount() const
{
    WindowData* d = control(this, ControlKind::Tab);
    return d ? int(d->items.size()) : 0;
}

BOOL CTabCtrl::GetItem(int index, TCITEM* item) const
{
    WindowData* d = control(this, ControlKind::Tab);
    if (!d || !item || index < 0 || std::size_t(index) >= d->items.size())
        return FALSE;
    // The mask tells which fields the caller wants. Text is cut to fit cchTextMax including the
    // terminator, so a size of 4 turns "Layers" into "Lay".
    if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
        const std::wstring& t = d->items[std::size_t(index)];
        std::size_t n = std::min<std::size_t>(t.size(), std::size_t(item->cchTextMax - 1));
        std::wmemcpy(item->pszText, t.data(), n);
        item->pszText[n] = L'\0';
    }
    if (item->mask & TCIF_PARAM)
        item->lParam = LPARAM(d->itemData[std::size_t(index)]);
    return TRUE;
}

BOOL CTabCtrl::SetItem(int index, const TCITEM* item)
{
    WindowData* d = control(this, ControlKind::Tab);
    if (!d || !item || index < 0 || std::size_t(index) >= d->items.size())
        return FALSE;
    // A null text leaves the label as it is, even when the mask asks for text.
    if ((item->mask & TCIF_TEXT) && item->pszText)
        d->items[std::size_t(index)] = item->pszText;
    if (item->mask & TCIF_PARAM)
        d->itemData[std::size_t(index)] = DWORD_PTR(item->lParam);
    controlChanged(d->object);
    return TRUE;
}

CString CTabCtrl::GetItemText(int index) const
{
    WindowData* d = control(this, ControlKind::Tab);
    if (!d || index < 0 || std::size_t(index) >= d->items.size())
        return CString();
    return CString(d->items[std::size_t(index)]);
}

int CTabCtrl::GetCurSel() const
{
    WindowData* d = control(this, ControlKind::Tab);
    return d ? d->sel : -1;
}

// Returns the tab selected before, or -1 when the index is bad, whereas the list controls return
// the newly selected index. A bad index leaves the selection alone.
int CTabCtrl::SetCurSel(int index)
{
    WindowData* d = control(this, ControlKind::Tab);
    if (!d || index < 0 || std::size_t(index) >= d->items.size())
        return -1;
    int old = d->sel;
    if (old != index) {
        d->sel = index;
        controlChanged(d->object);
    }
    return old;
}

// ---------------------------------------------------------------------------
namespace {
WindowData* progress(const CWnd* w)
{
    return control(w, ControlKind::Progress);
}

// Moves to a position limited to the range and returns the old one. The data must not be null;
// SetPos and OffsetPos check it first.
int setPos(WindowData* d, int pos)
{
    int old = d->pos;
    // The range may be given with lower above upper, and std::clamp is undefined when its bounds
    // are reversed, so they are put in order first.
    pos = std::clamp(pos, std::min(d->rangeLower, d->rangeUpper),
                     std::max(d->rangeLower, d->rangeUpper));
    if (pos != old) {
        d->pos = pos;
        controlChanged(d->object);
    }
    return old;
}
} // namespace

void CProgressCtrl::SetRange(short lower, short upper)
{
    SetRange32(lower, upper);
}

void CProgressCtrl::SetRange32(int lower, int upper)
{
    WindowData* d = progress(this);
    if (!d)
        return;
    d->rangeLower = lower;
    d->rangeUpper = upper;
    // A new range can exclude the current position, so that is brought inside at once: 80 becomes
    // 50 when the range changes to 0 to 50.
    d->pos = std::clamp(d->pos, std::min(lower, upper), std::max(lower, upper));
    controlChanged(d->object);
}

void CProgressCtrl::GetRange(int& lower, int& upper) const
{
    WindowData* d = progress(this);
    lower = d ? d->rangeLower : 0;
    upper = d ? d->rangeUpper : 0;
}

int CProgressCtrl::SetPos(int pos)
{
    WindowData* d = progress(this);
    return d ? setPos(d, pos) : 0;
}

int CProgressCtrl::GetPos() const
{
    WindowData* d = progress(this);
    return d ? d->pos : 0;
}

int CProgressCtrl::OffsetPos(int delta)
{
    WindowData* d = progress(this);
    // The result stops at the end of the range; only StepIt wraps around.
    return d ? setPos(d, d->pos + delta) : 0;
}

int CProgressCtrl::SetStep(int step)
{
    WindowData* d = progress(this);
    if (!d)
        return 0;
    int old = d->step;
    d->step = step;
    return old;
}

int CProgressCtrl::StepIt()
{
    WindowData* d = progress(this);
    if (!d)
        return 0;
    int old = d->pos;
    int next = d->pos + d->step;
    int span = d->rangeUpper - d->rangeLower;
    // Stepping past one end carries the excess over to the other. In a range of 0 to 100, position
    // 95 with step 10 reaches 105 and becomes 5; position 5 with step -10 reaches -5 and becomes
    // 95.
    if (span > 0 && next > d->rangeUpper)
        next = d->rangeLower + (next - d->rangeUpper);
    else if (span > 0 && next < d->rangeLower)
        next = d->rangeUpper - (d->rangeLower - next);
    if (next != d->pos) {
        d->pos = next;
        controlChanged(d->object);
    }
    return old;
}

// ---------------------------------------------------------------------------
int CColorSwatch::GetColorIndex() const
{
    WindowData* d = control(this, ControlKind::ColorSwatch);
    return d ? d->color : 0;
}

BOOL CColorSwatch::SetColorIndex(int color)
{
    return setColorIndex(this, color) ? TRUE : FALSE;
}

COLORREF CColorSwatch::GetColor() const
{
    return zcedGetRGB(GetColorIndex());
}

// ---------------------------------------------------------------------------
// Dialog items of any window.
void CWnd::SetDlgItemText(int id, const wchar_t* text)
{
    if (CWnd* c = GetDlgItem(id))
        c->SetWindowText(text);
}

int CWnd::GetDlgItemText(int id, CString& text) const
{
    CWnd* c = GetDlgItem(id);
    // Cleared before the lookup result is used, so a missing control gives empty text and length 0
    // and not the caller's old content.
    text = CString();
    if (c)
        c->GetWindowText(text);
    return text.GetLength();
}

int CWnd::GetDlgItemText(int id, wchar_t* buffer, int maxCount) const
{
    CWnd* c = GetDlgItem(id);
    if (!c) {
        // A missing control still leaves a terminated empty string, provided the buffer has room
        // for one character.
        if (buffer && maxCount > 0)
            buffer[0] = L'\0';
        return 0;
    }
    return c->GetWindowText(buffer, maxCount);
}

// Reads the whole text of a control as a decimal number. Failure returns 0, which is also a valid
// number, so callers that must tell them apart pass translated. A negative signed value comes back
// in unsigned form: "-1" returns 4294967295, and a cast to int restores it.
UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const
{
    CString text;
    GetDlgItemText(id, text);
    const wchar_t* s = text.GetString();
    while (*s == L' ' || *s == L'\t')
        ++s;
    wchar_t* end = nullptr;
    // wcstoll sets errno on overflow but does not clear it on success, so an old value would look
    // like a failure.
    errno = 0;
    long long v = std::wcstoll(s, &end, 10);
    bool ok = end != s && errno == 0;
    while (ok && (*end == L' ' || *end == L'\t'))
        ++end;
    // Nothing but blanks may follow the digits, so "12 " passes and "12x" fails. The number is
    // parsed in 64 bits and then held to the signed or unsigned 32-bit range; "-1" fails when
    // unsigned.
    ok = ok && *end == 0 && (isSigned || v >= 0) && v <= (isSigned ? 2147483647LL : 4294967295LL) &&
         v >= (isSigned ? -2147483648LL : 0);
    if (translated)
        *translated = ok ? TRUE : FALSE;
    return ok ? UINT(v) : 0;
}

void CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned)
{
    // The formatted temporaries live until the end of this statement, so their c_str pointers stay
    // valid during the call.
    SetDlgItemText(id, isSigned ? hostFormat(L"%d", int(value)).c_str()
                                : hostFormat(L"%u", value).c_str());
}

void CWnd::CheckDlgButton(int id, UINT check)
{
    setCheck(GetDlgItem(id), int(check));
}

UINT CWnd::IsDlgButtonChecked(int id) const
{
    CWnd* c = GetDlgItem(id);
    WindowData* d = c ? c->windowData() : nullptr;
    return d ? UINT(d->check) : 0;
}

void CWnd::CheckRadioButton(int firstId, int lastId, int checkId)
{
    for (CWnd* c : childrenOf(windowData() ? windowData()->object->m_hWnd : nullptr)) {
        WindowData* d = c->ownData();
        // Walks the direct children by id range and clears all but checkId. An id outside the
        // range therefore leaves the whole range unchecked.
        if (d->id >= firstId && d->id <= lastId && d->kind == WindowKind::Control)
            setCheck(c, d->id == checkId ? BST_CHECKED : BST_UNCHECKED);
    }
}

int CWnd::GetCheckedRadioButton(int firstId, int lastId) const
{
    for (CWnd* c : childrenOf(windowData() ? windowData()->object->m_hWnd : nullptr)) {
        WindowData* d = c->ownData();
        // The first match in child order wins, and 0 means that none is checked. An indeterminate
        // button does not count.
        if (d->id >= firstId && d->id <= lastId && d->check == BST_CHECKED)
            return d->id;
    }
    return 0;
}

// TRUE copies controls to members, FALSE members to controls. A failed check ends DoDataExchange
// by exception at that point, so members handled earlier keep their new values and later ones
// their old. Other exceptions pass through.
BOOL CWnd::UpdateData(BOOL saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const DataExchangeFailure&) {
        return FALSE;
    }
    return TRUE;
}

// ---------------------------------------------------------------------------
HWND CDataExchange::PrepareCtrl(int id)
{
    CWnd* c = m_pDlgWnd ? m_pDlgWnd->GetDlgItem(id) : nullptr;
    m_idLastControl = c ? c->m_hWnd : nullptr;
    m_bEditLastControl = FALSE;
    return m_idLastControl;
}

HWND CDataExchange::PrepareEditCtrl(int id)
{
    HWND h = PrepareCtrl(id);
    // Must follow PrepareCtrl, which resets this flag to FALSE.
    m_bEditLastControl = TRUE;
    return h;
}

// Moves the focus to the last prepared control, selects its text if it was prepared as an edit
// control, and then throws. It does not return, so code after a call to it is not reached.
void CDataExchange::Fail()
{
    if (CWnd* c = CWnd::FromHandle(m_idLastControl)) {
        c->SetFocus();
        // Through the window's data: the control need not be a CEdit object.
        if (WindowData* d = control(c, ControlKind::Edit); d && m_bEditLastControl)
            selectAll(*d);
    }
    throw DataExchangeFailure{};
}

namespace {

// Looks up the control through the Prepare calls, not directly, because these record it for Fail
// and for DDV_MaxChars.
CWnd* item(CDataExchange* dx, int id, bool edit)
{
    HWND h = edit ? dx->PrepareEditCtrl(id) : dx->PrepareCtrl(id);
    return CWnd::FromHandle(h);
}

std::wstring textOf(CWnd* c)
{
    CString t;
    if (c)
        c->GetWindowText(t);
    return t.str();
}

void setText(CWnd* c, const std::wstring& text)
{
    if (c)
        c->SetWindowText(text.c_str());
}

// Shows the message first and then leaves by the exception from Fail, so callers need no return
// after it and do not go on to store a bad value.
void failWith(CDataExchange* dx, const wchar_t* message)
{
    AfxMessageBox(message, MB_ICONEXCLAMATION);
    dx->Fail();
}

// Reads a whole decimal integer with an optional sign and surrounding blanks.
bool readInteger(const std::wstring& text, long long& value)
{
    const wchar_t* s = text.c_str();
    while (*s == L' ' || *s == L'\t')
        ++s;
    wchar_t* end = nullptr;
    errno = 0;
    value = std::wcstoll(s, &end, 10);
    // No digits at all, as in empty or blank text, leaves end at s; overflow sets errno. Both are
    // refused, as is anything but blanks after the number, such as "1 2".
    if (end == s || errno != 0)
        return false;
    while (*end == L' ' || *end == L'\t')
        ++end;
    return *end == 0;
}

// Works like readInteger but for floating-point text, so "1e3" gives 1000. Values out of range for
// a double are refused through ERANGE.
bool readReal(const std::wstring& text, double& value)
{
    const wchar_t* s = text.c_str();
    while (*s == L' ' || *s == L'\t')
        ++s;
    wchar_t* end = nullptr;
    errno = 0;
    value = std::wcstod(s, &end);
    if (end == s || errno == ERANGE)
        return false;
    while (*end == L' ' || *end == L'\t')
        ++end;
    return *end == 0;
}

template <class T>
void exchangeInteger(CDataExchange* dx, int id, T& value, long long lo, long long hi,
                     const wchar_t* fmt)
{
    CWnd* c = item(dx, id, true);
    if (dx->m_bSaveAndValidate) {
        long long v = 0;
        // The limits are those of the target type as passed by DDX_Text, so the cast below loses
        // nothing. On failure the member keeps its old value.
        if (!readInteger(textOf(c), v) || v < lo || v > hi)
            failWith(dx, L"Please enter an integer.");
        value = T(v);
    } else {
        setText(c, hostFormat(fmt, value));
    }
}

template <class T> void exchangeReal(CDataExchange* dx, int id, T& value, const wchar_t* fmt)
{
    CWnd* c = item(dx, id, true);
    if (dx->m_bSaveAndValidate) {
        double v = 0;
        if (!readReal(textOf(c), v))
            failWith(dx, L"Please enter a number.");
        value = T(v);
    } else {
        setText(c, hostFormat(fmt, double(value)));
    }
}

WindowData* buttonData(CWnd* c)
{
    return c ? c->windowData() : nullptr;
}

// The radio buttons of the group that starts at first.
std::vector<CWnd*> radioGroup(CWnd* dialog, CWnd* first)
{
    std::vector<CWnd*> group;
    bool in = false;
    for (CWnd* c :
         childrenOf(dialog->windowData() ? dialog->windowData()->object->m_hWnd : nullptr)) {
        WindowData* d = c->ownData();
        // The first button usually carries WS_GROUP itself, so it is tested before that flag; only
        // a later control with the flag ends the group. Controls of other kinds inside the group
        // are skipped without ending it.
        if (c == first) {
            in = true;
        } else if (in && (d->style & WS_GROUP)) {
            break;
        }
        if (in && d->kind == WindowKind::Control && d->control == ControlKind::RadioButton)
            group.push_back(c);
    }
    return group;
}

// Combo and list boxes are exchanged through their window data, as the
// buttons are: a dialog's control is often a window object of another class
// than CComboBox or CListBox, and calling their members on it is undefined.
void exchangeString(CDataExchange* dx, int id, CString& value, bool exact)
{
    CWnd* c = item(dx, id, false);
    WindowData* d = listControl(c);
    if (!d)
        return;
    // A combo box that is not a drop-down list has an edit field and can hold text that matches no
    // item.
    bool editable = d->control == ControlKind::ComboBox && (d->style & 3) != CBS_DROPDOWNLIST;
    if (dx->m_bSaveAndValidate) {
        if (editable || d->control == ControlKind::ComboBox)
            value = d->text;
        else
            value = d->sel >= 0 ? d->items[std::size_t(d->sel)] : std::wstring();
        return;
    }
    // The search starts at the first item. Without a match, an editable combo box shows the value
    // as typed text, while the other lists end up with nothing selected.
    int i = findItem(*d, -1, value, exact);
    if (i != CB_ERR)
        setSelection(*d, i);
    else if (editable)
        c->SetWindowText(value);
    else
        setSelection(*d, -1);
}

} // namespace

void DDX_Text(CDataExchange* dx, int id, CString& value)
{
    // The control is prepared even before the buffer is checked, so a DDV call that follows refers
    // to this control.
    CWnd* c = item(dx, id, true);
    if (dx->m_bSaveAndValidate)
        value = textOf(c);
    else
        setText(c, value.str());
}

void DDX_Text(CDataExchange* dx, int id, wchar_t* value, int maxLen)
{
    CWnd* c = item(dx, id, true);
    if (!value || maxLen <= 0)
        return;
    if (dx->m_bSaveAndValidate) {
        std::wstring t = textOf(c);
        // Keeps one place for the terminator: with maxLen 4, "Layer" is stored as "Lay".
        std::size_t n = std::min<std::size_t>(t.size(), std::size_t(maxLen - 1));
        std::wmemcpy(value, t.data(), n);
        value[n] = L'\0';
    } else {
        setText(c, value);
    }
}

void DDX_Text(CDataExchange* dx, int id, int& value)
{
    exchangeInteger(dx, id, value, -2147483648LL, 2147483647LL, L"%d");
}
void DDX_Text(CDataExchange* dx, int id, UINT& value)
{
    exchangeInteger(dx, id, value, 0, 4294967295LL, L"%u");
}
void DDX_Text(CDataExchange* dx, int id, long& value)
{
    // The limits are those of 32 bits even where long is wider.
    exchangeInteger(dx, id, value, -2147483648LL, 2147483647LL, L"%ld");
}
void DDX_Text(CDataExchange* dx, int id, double& value)
{
    // Fifteen significant digits are what a double holds reliably, so 0.1 shows as "0.1" and not
    // with stray digits; the float version uses six for the same reason.
    exchangeReal(dx, id, value, L"%.15g");
}
void DDX_Text(CDataExchange* dx, int id, float& value)
{
    exchangeReal(dx, id, value, L"%.6g");
}

void DDX_Check(CDataExchange* dx, int id, int& value)
{
    CWnd* c = item(dx, id, false);
    WindowData* d = buttonData(c);
    if (!d)
        return;
    if (dx->m_bSaveAndValidate) {
        value = d->check;
    } else {
        // A member value that is no valid check state is shown as unchecked; the member itself is
        // not altered.
        int v = value >= BST_UNCHECKED && value <= BST_INDETERMINATE ? value : BST_UNCHECKED;
        setCheck(c, v);
    }
}

// Exchanges the position of the checked button within its group, counted from 0, or -1 for none.
// The id must be that of the group's first button. Loading 1 into a group of three checks the
// second and clears the others; loading -1 clears all.
void DDX_Radio(CDataExchange* dx, int id, int& value)
{
    CWnd* first = item(dx, id, false);
    if (!first)
        return;
    std::vector<CWnd*> group = radioGroup(dx->m_pDlgWnd, first);
    if (dx->m_bSaveAndValidate) {
        value = -1;
        for (std::size_t i = 0; i < group.size(); ++i)
            if (group[i]->ownData()->check == BST_CHECKED) {
                value = int(i);
                break;
            }
    } else {
        for (std::size_t i = 0; i < group.size(); ++i)
            setCheck(group[i], int(i) == value ? BST_CHECKED : BST_UNCHECKED);
    }
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index)
{
    CWnd* c = item(dx, id, false);
    if (!c)
        return;
    WindowData* d = listControl(c);
    if (dx->m_bSaveAndValidate)
        index = d ? d->sel : CB_ERR;
    else if (d)
        setSelection(*d, index);
}

void DDX_CBString(CDataExchange* dx, int id, CString& value)
{
    exchangeString(dx, id, value, false);
}
void DDX_CBStringExact(CDataExchange* dx, int id, CString& value)
{
    exchangeString(dx, id, value, true);
}
void DDX_LBIndex(CDataExchange* dx, int id, int& index)
{
    DDX_CBIndex(dx, id, index);
}
void DDX_LBString(CDataExchange* dx, int id, CString& value)
{
    exchangeString(dx, id, value, false);
}

void DDX_Control(CDataExchange* dx, int id, CWnd& controlObject)
{
    // Attaches the member object on the first exchange only. Later calls, in either direction,
    // find its handle set and leave it as it is.
    if (controlObject.m_hWnd)
        return;
    CWnd* c = item(dx, id, false);
    if (c)
        controlObject.SubclassWindow(c->m_hWnd);
}

// Call this straight after the DDX call for the same control, since it works on the last one
// prepared. When saving it checks the length; when loading it sets the edit control's limit
// instead.
void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars)
{
    if (dx->m_bSaveAndValidate && value.GetLength() > maxChars)
        failWith(dx, hostFormat(L"Enter no more than %d characters.", maxChars).c_str());
    if (!dx->m_bSaveAndValidate)
        if (WindowData* d = control(CWnd::FromHandle(dx->m_idLastControl), ControlKind::Edit))
            d->limit = UINT(maxChars);
}

void DDV_MinMaxInt(CDataExchange* dx, int value, int minVal, int maxVal)
{
    // Both bounds are allowed values, and nothing is checked while loading. It must follow the
    // control's DDX call, which supplies the value and the control that Fail returns the focus to.
    if (dx->m_bSaveAndValidate && (value < minVal || value > maxVal))
        failWith(dx,
                 hostFormat(L"Please enter an integer between %d and %d.", minVal, maxVal).c_str());
}

void DDV_MinMaxDouble(CDataExchange* dx, const double& value, double minVal, double maxVal)
{
    if (dx->m_bSaveAndValidate && (value < minVal || value > maxVal))
        failWith(dx,
                 hostFormat(L"Please enter a number between %g and %g.", minVal, maxVal).c_str());
}
