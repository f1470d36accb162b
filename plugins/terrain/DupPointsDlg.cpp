// DupPointsDlg.cpp - the dialogs of the duplicate-point check: the check
// distance, and the list of pairs on its grid with the ticks.
#include "DupPoints.h"

#include <algorithm>

#include "CSiteWork.h"
#include "DtmMessages.h"
#include "HostCrt.h"
#include "HostFormat.h"
#include "PointListGrid.h"
#include "ZcEd.h"

namespace {

// The templates place controls under these ids and the dialog code looks them up by the same ids,
// so both must change together. kGridPlace is a static that only marks where the grid is attached.
enum : int {
    kDistance = 220,
    kGridPlace = 258,
};

// Each half of a row is five columns wide, with its tick at the start and its handle four columns
// on. The code counts on this by using half * 5 and col + 4, so moving a column means changing
// those sums too.
enum : int {
    kFirstTick = 0,
    kFirstHandle = 4,
    kSecondTick = 5,
    kSecondHandle = 9,
    kColumns = 10,
};

enum : int {
    kSelectAll = 1000,
    kClearAll = 2000,
};

constexpr const wchar_t* kNumberHeading = L"측번";

// The button strip below the grid (pixels).
constexpr int kStrip = 38;
// Left and top edges of the buttons, measured back from the right and bottom of the client area so
// that they follow a resize.
constexpr int kDeleteFromRight = 155;
constexpr int kCancelFromRight = 77;
constexpr int kButtonsFromBottom = 32;

// Enables the main frame and gives it the focus while the distance dialog is open, so the drawing
// window takes input again. Does nothing when there is no frame.
void giveBackMainWindow()
{
    if (CMDIFrameWnd* frame = zcedGetZcadFrame()) {
        frame->EnableWindow(TRUE);
        frame->SetFocus();
    }
}

// Reads the cell, changes it and writes it back, so its other properties survive. The label holds
// the point number and the text holds the state, "1" or "0", which ticked() reads back. Row -1
// addresses the heading.
void setCheckBox(CUGCtrl& grid, int col, long row, const wchar_t* label, bool ticked)
{
    CUGCell cell;
    grid.GetCell(col, row, &cell);
    cell.SetCellType(UGCT_CHECKBOX);
    cell.SetLabelText(label);
    cell.SetText(ticked ? L"1" : L"0");
    grid.SetCell(col, row, &cell);
}

// Only the exact text "1" counts as ticked; a cell without text reads as clear.
bool ticked(CUGCtrl& grid, int col, long row)
{
    const wchar_t* text = grid.QuickGetText(col, row);
    return text && std::wstring(text) == L"1";
}

} // namespace

void addDupPointTemplates(HINSTANCE module)
{
    using K = host::ControlKind;
    {
        host::DialogTemplate t(CCheckPtsDlg::IDD, L"중복점 점검", 140, 60);
        t.font = L"Tahoma";
        t.controls = {
            {K::Edit, kDistance, L"0", ES_AUTOHSCROLL, {60, 10, 70, 12}, L"점검 거리"},
            {K::PushButton, IDOK, L"확인", BS_DEFPUSHBUTTON, {20, 36, 50, 14}},
            {K::PushButton, IDCANCEL, L"취소", 0, {76, 36, 50, 14}},
        };
        host::addDialogTemplate(module, std::move(t));
    }
    {
        host::DialogTemplate t(CCheckPts::IDD, L"중복점 리스트", 420, 165);
        // The thick frame lets the user resize the list, which is why OnSize lays the controls out
        // again.
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME;
        t.font = L"Tahoma";
        t.controls = {
            {K::Static, kGridPlace, L"", SS_SUNKEN, {4, 4, 412, 135}},
            {K::PushButton, IDOK, L"삭제", BS_DEFPUSHBUTTON, {316, 145, 46, 14}},
            {K::PushButton, IDCANCEL, L"취소", 0, {368, 145, 46, 14}},
        };
        host::addDialogTemplate(module, std::move(t));
    }
}

// ---- The check distance ---------------------------------------------------------------

CCheckPtsDlg::CCheckPtsDlg(CWnd* parent, HINSTANCE resource) : CZcUiDialog(IDD, parent, resource) {}

BEGIN_MESSAGE_MAP(CCheckPtsDlg, CZcUiDialog)
ON_MESSAGE(WM_ZCAD_KEEPFOCUS, &CCheckPtsDlg::OnKeepFocus)
END_MESSAGE_MAP()

BOOL CCheckPtsDlg::OnInitDialog()
{
    // The base class goes first, because the edit field must exist before its text is set.
    CZcUiDialog::OnInitDialog();
    SetDlgItemText(kDistance, L"0");
    giveBackMainWindow();
    CMDIFrameWnd* frame = zcedGetZcadFrame();
    CenterWindow(frame ? CWnd::FromHandle(frame->m_hWndMDIClient) : nullptr);
    return TRUE;
}

void CCheckPtsDlg::OnOK()
{
    CString text;
    GetDlgItemText(kDistance, text);
    // Returning before EndDialog keeps the dialog open for another try.
    if (text.IsEmpty()) {
        AfxMessageBox(dtmmsg::kCheckInput, MB_ICONERROR);
        return;
    }
    // Reading stops at the first character that doesn't fit a number: "2.5 m" gives 2.5 and "abc"
    // gives 0. A negative number passes through unchanged.
    distance = _wtof(text.GetString());
    EndDialog(IDOK);
}

// TRUE tells the host to leave the keyboard focus with the dialog instead of taking it back for
// the drawing.
LRESULT CCheckPtsDlg::OnKeepFocus(WPARAM, LPARAM)
{
    return TRUE;
}

// ---- The grid of pairs ----------------------------------------------------------------

void DupPtgrid::OnSetup()
{
    // The split into sheets depends on the number of pairs, so pairs must be set before the grid
    // is attached; a null list counts as empty.
    const dtmplugin::GridPages p =
        dtmplugin::gridPages(pairs ? static_cast<long>(pairs->size()) : 0);
    rowsPerSheet = p.rows;
    sheets = p.pages;
    const long count = pairs ? static_cast<long>(pairs->size()) : 0;
    SetNumberSheets(1);
    SetDefFont(AddFont(L"Tahoma", 13, 400));
    SetDefRowHeight(18);
    // All sheets share this row count. With 2500 pairs and 1000 rows a sheet, the last sheet fills
    // 500 rows and leaves 500 blank.
    SetNumberRows(std::min(count, rowsPerSheet));
    SetNumberCols(kColumns);
    SetSH_Width(0);
    const wchar_t* heads[] = {L"", L"N", L"E", L"Z", L""};
    for (int half = 0; half < 2; ++half)
        for (int c = 1; c < 4; ++c)
            QuickSetText(half * 5 + c, -1, heads[c]);
    // Zero width hides the handles but keeps them readable: clicks and showTicks find a row's
    // points through these cells.
    SetColWidth(kFirstHandle, 0);
    SetColWidth(kSecondHandle, 0);
    // The heading boxes start out matching tickSecondPoints: first column clear, second ticked.
    setCheckBox(*this, kFirstTick, -1, kNumberHeading, false);
    setCheckBox(*this, kSecondTick, -1, kNumberHeading, true);
    // The tab's id is the sheet number, which OnTabSelected passes straight to fillSheet.
    for (int k = 0; k < sheets; ++k)
        AddTab(dtmplugin::pageLabel(k).c_str(), k);
    SetTabWidth(250);
    EnableMenu(TRUE);
}

// A pair stores indexes into the survey's handle list. An index outside the list gives an empty
// string, which callers skip. Both pairs and site must be set, and i must be within pairs.
std::wstring DupPtgrid::firstHandle(std::size_t i) const
{
    const int id = (*pairs)[i].id1;
    return id >= 0 && static_cast<std::size_t>(id) < site->pointHandles.size()
               ? site->pointHandles[static_cast<std::size_t>(id)].GetString()
               : std::wstring();
}

std::wstring DupPtgrid::secondHandle(std::size_t i) const
{
    const int id = (*pairs)[i].id2;
    return id >= 0 && static_cast<std::size_t>(id) < site->pointHandles.size()
               ? site->pointHandles[static_cast<std::size_t>(id)].GetString()
               : std::wstring();
}

// Ticks are kept by handle, so a point has one entry however many pairs list it. Pairs (3,7) and
// (7,9) tick 7 and 9, and 7 then also shows ticked as the first point of the second row.
void DupPtgrid::tickSecondPoints()
{
    ProgressMeterGuard meter;
    meter.start();
    const std::size_t n = pairs ? pairs->size() : 0;
    for (std::size_t i = 0; i < n; ++i) {
        meter.setProgress(static_cast<long long>(i) + 1, static_cast<long long>(n));
        const std::wstring h = secondHandle(i);
        if (!h.empty())
            ticks[h] = 1;
    }
}

void DupPtgrid::fillSheet(int sheet)
{
    if (!pairs || !site || sheet < 0)
        return;
    mSheet = sheet;
    ProgressMeterGuard meter;
    meter.start();
    const long rows = GetNumberRows();
    // Blanks every row first, since a short last sheet would otherwise still show rows, and hidden
    // handles, of the sheet before it.
    for (long r = 0; r < rows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            CUGCell empty;
            SetCell(c, r, &empty);
        }
    const wchar_t* pattern = dtmplugin::coordinatePattern(distPrec);
    // With 1000 rows a sheet and 2500 pairs, sheet 2 starts at pair 2000 and ends at 2500, not
    // 3000.
    const std::size_t first =
        static_cast<std::size_t>(sheet) * static_cast<std::size_t>(rowsPerSheet);
    // Every pair of the sheet is shown: the ticks of the ones not shown
    // would be deleted unseen.
    const std::size_t end = std::min(pairs->size(), first + static_cast<std::size_t>(rows));
    for (std::size_t i = first; i < end; ++i) {
        meter.setProgress(static_cast<long long>(i - first) + 1,
                          static_cast<long long>(end - first));
        const long row = static_cast<long>(i - first);
        const std::wstring handles[2] = {firstHandle(i), secondHandle(i)};
        for (int half = 0; half < 2; ++half) {
            SurvPoint pt;
            // A point that can't be read leaves its half blank, handle included, so later clicks
            // there change no tick; the other half is still shown.
            if (handles[half].empty() || site->getPointData(handles[half].c_str(), pt) != 0)
                continue;
            const int col = half * 5;
            const auto it = ticks.find(handles[half]);
            // A first point is ticked only when the map says so, a second
            // one unless it says otherwise.
            const bool on = it != ticks.end() ? it->second == 1 : half == 1;
            setCheckBox(*this, col, row, pt.pointNo, on);
            // N is the survey's y and E its x, so the two are written in swapped order.
            QuickSetText(col + 1, row, hostFormat(pattern, pt.y).c_str());
            QuickSetText(col + 2, row, hostFormat(pattern, pt.x).c_str());
            QuickSetText(col + 3, row, hostFormat(pattern, pt.z).c_str());
            QuickSetText(col + 4, row, handles[half].c_str());
        }
    }
}

// Needed after any change to the map, because one point may stand in several visible rows and in
// both halves. Rows without a handle are passed over, and a cell is written only when its state
// differs.
void DupPtgrid::showTicks()
{
    for (long r = 0; r < GetNumberRows(); ++r)
        for (const int col : {kFirstTick, kSecondTick}) {
            CString handle;
            QuickGetText(col + 4, r, &handle);
            if (handle.IsEmpty())
                continue;
            const auto it = ticks.find(handle.GetString());
            const bool on = it != ticks.end() ? it->second == 1 : col == kSecondTick;
            if (on != ticked(*this, col, r))
                QuickSetText(col, r, on ? L"1" : L"0");
        }
}

// Columns 5 to 9 belong to the second point, the rest to the first; the N, E and handle columns of
// that half are handed on.
void DupPtgrid::showPointAt(int col, long row)
{
    if (col > kFirstHandle)
        dtmplugin::showListedPoint(*this, row, 6, 7, kSecondHandle, distPrec);
    else
        dtmplugin::showListedPoint(*this, row, 1, 2, kFirstHandle, distPrec);
    RedrawAll();
}

void DupPtgrid::OnLClicked(int col, long row, int, RECT*, POINT*, int)
{
    if (row < 0)
        return;
    if (col == kFirstTick || col == kSecondTick) {
        CString handle;
        QuickGetText(col + 4, row, &handle);
        if (!handle.IsEmpty()) {
            // Copies the state the cell now shows instead of flipping the stored one, so handling
            // the same click twice does no harm.
            ticks[handle.GetString()] = ticked(*this, col, row) ? 1 : 0;
            showTicks();
        }
    }
    showPointAt(col, row);
}

void DupPtgrid::OnTH_LClicked(int col, long, int updn, RECT*, POINT*, BOOL)
{
    // Acts only on the call with updn 0, so one click on a heading box sets the column once.
    if (updn || (col != kFirstTick && col != kSecondTick))
        return;
    setColumn(col, ticked(*this, col, -1) ? 1 : 0);
}

int DupPtgrid::OnMenuStart(int col, long, int section)
{
    if (section == UG_GRID) {
        // Emptied at each opening, or the items would pile up; columns without ticks get an empty
        // menu.
        EmptyMenu();
        if (col == kFirstTick || col == kSecondTick) {
            AddMenuItem(kSelectAll, L"모두 선택");
            AddMenuItem(kClearAll, L"모두 해제");
        }
    }
    return 1;
}

void DupPtgrid::OnMenuCommand(int col, long, int section, int item)
{
    if (section != UG_GRID || (col != kFirstTick && col != kSecondTick) ||
        (item != kSelectAll && item != kClearAll))
        return;
    const bool on = item == kSelectAll;
    // The heading box is set as well, so it agrees with the column.
    QuickSetText(col, -1, on ? L"1" : L"0");
    setColumn(col, on ? 1 : 0);
}

void DupPtgrid::setColumn(int col, int state)
{
    if (!pairs)
        return;
    // Every pair of the column, on every sheet: a "clear all" that left the
    // sheets not yet looked at ticked would delete points the user cleared.
    for (std::size_t i = 0; i < pairs->size(); ++i) {
        // A shared point changes in both columns. With pairs (3,7) and (7,9), clearing the first
        // column clears 3 and 7, so the first row's second box goes off too, while 9 stays ticked.
        const std::wstring h = col == kFirstTick ? firstHandle(i) : secondHandle(i);
        if (!h.empty())
            ticks[h] = state;
    }
    showTicks();
    RedrawAll();
}

void DupPtgrid::OnTabSelected(int id)
{
    // Refilling takes the boxes from the tick map, so choices made on other sheets reappear.
    fillSheet(id);
    showPointAt(GetCurrentCol(), GetCurrentRow());
}

// ---- The list of pairs ----------------------------------------------------------------

CCheckPts::CCheckPts(const std::vector<IPoint>& pairs, CSiteWork& site, CWnd* parent,
                     HINSTANCE resource)
    : CZcUiDialog(IDD, parent, resource), mPairs(pairs), mSite(site)
{
}

BEGIN_MESSAGE_MAP(CCheckPts, CZcUiDialog)
ON_MESSAGE(WM_ZCAD_KEEPFOCUS, &CCheckPts::OnKeepFocus)
ON_WM_SIZE()
END_MESSAGE_MAP()

BOOL CCheckPts::OnInitDialog()
{
    CZcUiDialog::OnInitDialog();
    // These three must be set before AttachGrid, as the set-up reads the pairs. The ticks come
    // next, then the first sheet that shows them.
    grid.pairs = &mPairs;
    grid.site = &mSite;
    grid.distPrec = mSite.GetDistPrec();
    grid.AttachGrid(this, kGridPlace);
    grid.tickSecondPoints();
    grid.fillSheet(0);
    layout();
    return TRUE;
}

void CCheckPts::layout()
{
    // A size message can arrive before the grid is attached; OnInitDialog calls this again once it
    // is.
    if (!grid.m_hWnd)
        return;
    RECT client{};
    GetClientRect(&client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    // In a client area of 600 by 300 the grid gets 600 by 262 and the buttons sit at y 268, x 445
    // and 523. The max keeps the height from going negative in a very low window.
    grid.MoveWindow(0, 0, width, std::max(0, height - kStrip));
    if (CWnd* b = GetDlgItem(IDOK))
        b->SetWindowPos(nullptr, width - kDeleteFromRight, height - kButtonsFromBottom, 0, 0,
                        SWP_NOSIZE | SWP_NOZORDER);
    if (CWnd* b = GetDlgItem(IDCANCEL))
        b->SetWindowPos(nullptr, width - kCancelFromRight, height - kButtonsFromBottom, 0, 0,
                        SWP_NOSIZE | SWP_NOZORDER);
}

void CCheckPts::OnSize(UINT, int, int)
{
    layout();
}

void CCheckPts::OnOK()
{
    // Rebuilt from the whole map, so ticks on sheets never opened count too. With nothing ticked
    // the dialog still ends with IDOK and an empty list.
    handles.clear();
    ProgressMeterGuard meter;
    meter.start();
    long long k = 0;
    const long long n = static_cast<long long>(grid.ticks.size());
    for (const auto& [handle, state] : grid.ticks) {
        meter.setProgress(++k, n);
        if (state == 1)
            handles.emplace_back(handle.c_str());
    }
    EndDialog(IDOK);
}

LRESULT CCheckPts::OnKeepFocus(WPARAM, LPARAM)
{
    return TRUE;
}
