// GridFind.cpp - the grid kit's modeless find and find-and-replace dialogs.
//
// They are dialogs of the dialog model like any other (templates of the
// host's own, titled "Find" and "Replace"), so a script answers them with
// "~window Find ..." lines.
#include "GridState.h"

#include <cwctype>

#include "HostFormat.h"
#include "HostUi.h"

namespace host {

namespace {

// Runs the grid's Find and Replace dialogs, at most one of them open per grid. openFind registers
// the templates, closes the dialog the grid already has and creates a new heap object, whose
// handle is kept in GridState::findDialog. Each button handler starts with request(), which looks
// the grid up again by window handle and reads the search text. Results go out as window events or
// a message box. The dialog deletes itself once its window is gone, so nothing outside may keep a
// pointer to it.
constexpr UINT kFindTemplate = 0x7E01;
constexpr UINT kReplaceTemplate = 0x7E02;
// These control ids are shared by both templates, so the same methods read either dialog. Only
// Find has the Up and Down buttons, and only Replace has the replacement field and its two
// buttons.
constexpr int kFindWhat = 1152;
constexpr int kReplaceWith = 1153;
constexpr int kWholeCell = 1040;
constexpr int kMatchCase = 1041;
constexpr int kUp = 1056;
constexpr int kDown = 1057;
constexpr int kReplace = 1024;
constexpr int kReplaceAll = 1025;

// The host's own resources, apart from any module's.
int gResourceToken = 0;
HINSTANCE hostResources()
{
    // The variable's address serves only as a unique handle value: no other object shares it, and
    // no module stands behind it.
    return reinterpret_cast<HINSTANCE>(&gResourceToken);
}

// Called on each open; the static flag makes it add the two templates just once.
void registerTemplates()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    using K = ControlKind;
    DialogTemplate find{kFindTemplate, L"Find", 236, 62};
    // WS_GROUP on Up starts the radio group and WS_GROUP on Find Next ends it, which leaves Up and
    // Down as one exclusive pair.
    find.controls = {
        {K::Static, IDC_STATIC, L"Fi&nd what:", 0, {4, 8, 42, 8}},
        {K::Edit, kFindWhat, L"", ES_AUTOHSCROLL, {47, 7, 128, 12}, L"Find what:"},
        {K::CheckBox, kWholeCell, L"Match &whole cell only", 0, {4, 26, 100, 12}},
        {K::CheckBox, kMatchCase, L"Match &case", 0, {4, 42, 64, 12}},
        {K::GroupBox, IDC_STATIC, L"Direction", 0, {107, 26, 68, 28}},
        {K::RadioButton, kUp, L"&Up", WS_GROUP, {111, 38, 25, 12}},
        {K::RadioButton, kDown, L"&Down", 0, {138, 38, 35, 12}},
        {K::PushButton, IDOK, L"&Find Next", BS_DEFPUSHBUTTON | WS_GROUP, {182, 5, 50, 14}},
        {K::PushButton, IDCANCEL, L"Cancel", 0, {182, 23, 50, 14}},
    };
    addDialogTemplate(hostResources(), std::move(find));
    DialogTemplate replace{kReplaceTemplate, L"Replace", 230, 94};
    replace.controls = {
        {K::Static, IDC_STATIC, L"Fi&nd what:", 0, {4, 9, 48, 8}},
        {K::Edit, kFindWhat, L"", ES_AUTOHSCROLL, {54, 7, 114, 12}, L"Find what:"},
        {K::Static, IDC_STATIC, L"Re&place with:", 0, {4, 26, 48, 8}},
        {K::Edit, kReplaceWith, L"", ES_AUTOHSCROLL, {54, 24, 114, 12}, L"Replace with:"},
        {K::CheckBox, kWholeCell, L"Match &whole cell only", 0, {5, 46, 104, 12}},
        {K::CheckBox, kMatchCase, L"Match &case", 0, {5, 62, 59, 12}},
        {K::PushButton, IDOK, L"&Find Next", BS_DEFPUSHBUTTON | WS_GROUP, {174, 4, 50, 14}},
        {K::PushButton, kReplace, L"&Replace", 0, {174, 21, 50, 14}},
        {K::PushButton, kReplaceAll, L"Replace &All", 0, {174, 38, 50, 14}},
        {K::PushButton, IDCANCEL, L"Cancel", 0, {174, 55, 50, 14}},
    };
    addDialogTemplate(hostResources(), std::move(replace));
}

// Works character by character, so the length stays the same. replaceIn depends on that: an offset
// found in the lowered copy is used on the original text.
std::wstring lower(std::wstring s)
{
    for (wchar_t& c : s)
        c = wchar_t(std::towlower(c));
    return s;
}

// Holds the grid by handle, not by pointer, because the grid may be destroyed while this modeless
// dialog is still open. Must be created with new, since PostNcDestroy deletes it.
class FindReplace : public CDialog {
public:
    FindReplace(CUGCtrl& grid, bool replace) : mGrid(grid.m_hWnd), mReplace(replace)
    {
        mResource = hostResources();
    }

    BOOL open(CWnd* owner)
    {
        if (!Create(mReplace ? kReplaceTemplate : kFindTemplate, owner))
            return FALSE;
        ShowWindow(SW_SHOW);
        return TRUE;
    }

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        // The Replace template has no direction buttons, so only Find gets a default.
        if (!mReplace)
            CheckDlgButton(kDown, BST_CHECKED);
        return TRUE;
    }
    // A modeless dialog is ended by destroying its window, which leads on to PostNcDestroy.
    void OnCancel() override { DestroyWindow(); }
    void PostNcDestroy() override
    {
        // Clears the grid's record only if it still names this dialog, so a record of another
        // dialog is left alone. The comparison uses the copy in mSelf and does not depend on
        // m_hWnd.
        if (auto* grid = dynamic_cast<CUGCtrl*>(objectOf(mGrid)))
            if (grid->gridState().findDialog == mSelf)
                grid->gridState().findDialog = nullptr;
        delete this;
    }

    void OnFindNext()
    {
        auto [grid, what] = request();
        if (!grid)
            return;
        // col and row go in as the start of the search and come back as the cell found. GotoCell
        // then makes that cell current, so the next press starts from there.
        int col = grid->GetCurrentCol();
        long row = grid->GetCurrentRow();
        if (grid->FindInAllCols(what.c_str(), &col, &row, flags()) != UG_SUCCESS) {
            notFound(what);
            return;
        }
        grid->GotoCell(col, row);
        windowEvent(this, hostFormat(L"found %s at %d,%ld", quoted(what), col, row));
    }

    // Changes the current cell only if it matches, then moves to the next match. A first press on
    // a cell that does not match therefore only searches.
    void OnReplace()
    {
        auto [grid, what] = request();
        if (!grid)
            return;
        int col = grid->GetCurrentCol();
        long row = grid->GetCurrentRow();
        CString current;
        grid->QuickGetText(col, row, &current);
        if (matches(current.str(), what))
            replaceIn(*grid, col, row, what, false);
        OnFindNext();
    }

    void OnReplaceAll()
    {
        auto [grid, what] = request();
        if (!grid)
            return;
        int count = 0;
        // Goes through the whole sheet row by row, whatever the current cell is.
        for (long r = 0; r < grid->GetNumberRows(); ++r)
            for (int c = 0; c < grid->GetNumberCols(); ++c) {
                CString t;
                grid->QuickGetText(c, r, &t);
                if (matches(t.str(), what)) {
                    replaceIn(*grid, c, r, what, true);
                    // Counts cells, not occurrences: replacing "a" in a cell holding "a-a" adds
                    // one.
                    ++count;
                }
            }
        if (count == 0)
            notFound(what);
        else
            windowEvent(this, hostFormat(L"replaced in %d cells", count));
    }

    DECLARE_MESSAGE_MAP()

private:
    // The grid and the text to find; no grid when it is gone or there is
    // nothing to find.
    std::pair<CUGCtrl*, std::wstring> request()
    {
        auto* grid = dynamic_cast<CUGCtrl*>(objectOf(mGrid));
        if (!grid)
            windowRefusal(this, L"the grid is gone");
        std::wstring what = text(kFindWhat);
        // An empty search text also gives a null grid, so callers stop without a message. It also
        // guarantees replaceIn a non-empty text.
        return {what.empty() ? nullptr : grid, what};
    }

    std::wstring text(int id) const
    {
        CString t;
        GetDlgItemText(id, t);
        return t.str();
    }

    // The check boxes narrow the search while the flags widen it, so the tests are inverted. With
    // both boxes clear the result is UG_FIND_PARTIAL | UG_FIND_CASEINSENSITIVE.
    long flags() const
    {
        long f = 0;
        if (!IsDlgButtonChecked(kWholeCell))
            f |= UG_FIND_PARTIAL;
        if (!IsDlgButtonChecked(kMatchCase))
            f |= UG_FIND_CASEINSENSITIVE;
        if (!mReplace && IsDlgButtonChecked(kUp))
            f |= UG_FIND_UP;
        return f;
    }

    // Applies the same two check boxes as flags() to one cell. With both clear, "tot" matches
    // "Total"; with whole cell checked it does not.
    bool matches(const std::wstring& cell, const std::wstring& what) const
    {
        bool whole = IsDlgButtonChecked(kWholeCell) != 0;
        bool exactCase = IsDlgButtonChecked(kMatchCase) != 0;
        std::wstring a = exactCase ? cell : lower(cell);
        std::wstring b = exactCase ? what : lower(what);
        return whole ? a == b : a.find(b) != std::wstring::npos;
    }

    // Replaces the first occurrence in the cell (every one with all).
    void replaceIn(CUGCtrl& grid, int col, long row, const std::wstring& what, bool all)
    {
        std::wstring with = text(kReplaceWith);
        CString current;
        grid.QuickGetText(col, row, &current);
        std::wstring t = current.str();
        if (IsDlgButtonChecked(kWholeCell)) {
            t = with;
        } else {
            bool exactCase = IsDlgButtonChecked(kMatchCase) != 0;
            std::size_t at = 0;
            for (;;) {
                // The copy is rebuilt on each pass because the text has just changed. Replacing
                // "x" by "yy" in "axbx" gives "ayybx", goes on at offset 3, and ends as "ayybyy".
                std::wstring hay = exactCase ? t : lower(t);
                std::size_t k = hay.find(exactCase ? what : lower(what), at);
                if (k == std::wstring::npos)
                    break;
                t.replace(k, what.size(), with);
                // Continues after the inserted text. Otherwise replacing "a" by "aa" would keep
                // finding its own output and never end.
                at = k + with.size();
                if (!all)
                    break;
            }
        }
        grid.QuickSetText(col, row, t.c_str());
        windowEvent(this, hostFormat(L"cell %d,%ld = %s", col, row, quoted(t)));
    }

    void notFound(const std::wstring& what)
    {
        MessageBoxW(m_hWnd, (L"Cannot find " + quoted(what) + L".").c_str(),
                    mReplace ? L"Replace" : L"Find", MB_OK | MB_ICONINFORMATION);
    }

    HWND mGrid;
    bool mReplace;

public:
    HWND mSelf = nullptr;
};

BEGIN_MESSAGE_MAP(FindReplace, CDialog)
ON_BN_CLICKED(IDOK, &FindReplace::OnFindNext)
ON_BN_CLICKED(kReplace, &FindReplace::OnReplace)
ON_BN_CLICKED(kReplaceAll, &FindReplace::OnReplaceAll)
END_MESSAGE_MAP()

int openFind(CUGCtrl& grid, bool replace)
{
    if (!grid.m_hWnd)
        return UG_ERROR;
    registerTemplates();
    GridState& g = grid.gridState();
    // One dialog per grid: asking for Replace while Find is open closes Find first.
    if (CWnd* open = objectOf(g.findDialog)) {
        open->DestroyWindow();
        g.findDialog = nullptr;
    }
    auto* dialog = new FindReplace(grid, replace);
    if (!dialog->open(topLevelOf(&grid))) {
        delete dialog;
        return UG_ERROR;
    }
    // The handle exists only after open() has succeeded. PostNcDestroy later compares these two
    // copies.
    dialog->mSelf = dialog->m_hWnd;
    g.findDialog = dialog->m_hWnd;
    return UG_SUCCESS;
}

} // namespace

} // namespace host

using namespace host;

int CUGCtrl::FindDialog()
{
    return openFind(*this, false);
}
int CUGCtrl::ReplaceDialog()
{
    return openFind(*this, true);
}
