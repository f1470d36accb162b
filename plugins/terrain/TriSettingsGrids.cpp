// TriSettingsGrids.cpp - the lists of the triangulation settings: names
// with their state on the code and layer pages, and the survey points one
// page at a time on the point page.
#include "TriSettings.h"

#include <algorithm>

#include "CSiteWork.h"
#include "HostCrt.h"
#include "HostFormat.h"
#include "PointListGrid.h"

namespace {

constexpr int kStateCol = 1;   // on the code and layer grids
constexpr int kPtStateCol = 4; // on the point grid
constexpr int kPtHandleCol = 5;
constexpr int kRowHeight = 18;
// The items of a state's drop-down list, each followed by "\n".
constexpr const wchar_t* kStateChoices = L"YES\nNO\n";

bool readsIncluded(const wchar_t* text)
{
    return text && _wcsicmp(text, kStateIncluded) == 0;
}

// A state cell back to plain text, keeping what it shows.
void makePlain(CUGCtrl& grid, int col, long row)
{
    CUGCell cell;
    if (grid.GetCell(col, row, &cell) != UG_SUCCESS || cell.GetCellType() == UGCT_NORMAL)
        return;
    cell.SetCellType(UGCT_NORMAL);
    cell.SetLabelText(L"");
    grid.SetCell(col, row, &cell);
}

void makeList(CUGCtrl& grid, int col, long row)
{
    grid.QuickSetCellType(col, row, UGCT_DROPLIST);
    grid.QuickSetLabelText(col, row, kStateChoices);
}

// A double click's toggle: "YES" (any case) becomes "NO", anything else
// "YES". The new state, 1 for excluded.
int toggleState(CUGCtrl& grid, int col, long row)
{
    makePlain(grid, col, row);
    const bool wasIncluded = readsIncluded(grid.QuickGetText(col, row));
    grid.QuickSetText(col, row, wasIncluded ? kStateExcluded : kStateIncluded);
    return wasIncluded ? 1 : 0;
}

bool isEmptyCell(CUGCtrl& grid, int col, long row)
{
    const wchar_t* text = grid.QuickGetText(col, row);
    return !text || !*text;
}

} // namespace

// ---- Names with their state -----------------------------------------------------------

void NameStateGrid::OnSetup()
{
    SetDefFont(AddFont(L"Tahoma", 13, 400));
    SetDefRowHeight(kRowHeight);
    SetNumberRows(rowCount);
    SetNumberCols(2);
    SetSH_Width(0);
    SetColWidth(0, 168);
    SetColWidth(1, 167);
    QuickSetText(0, -1, mNameHeading);
    QuickSetText(1, -1, L"삼각망");
}

void NameStateGrid::OnCellChange(int oldCol, int, long oldRow, long)
{
    if (oldCol == kStateCol)
        makePlain(*this, kStateCol, oldRow);
}

void NameStateGrid::OnLClicked(int col, long row, int updn, RECT*, POINT*, int)
{
    if (updn && col == kStateCol && row >= 0)
        makePlain(*this, kStateCol, row);
}

void NameStateGrid::OnRClicked(int col, long row, int updn, RECT*, POINT*, int)
{
    if (updn && col == kStateCol && row >= 0 && !isEmptyCell(*this, 0, row))
        makeList(*this, kStateCol, row);
}

void NameStateGrid::OnDClicked(int col, long row, RECT*, POINT*, BOOL)
{
    // The empty rows of a page without names hold nothing to toggle.
    if (col == kStateCol && row >= 0 && !isEmptyCell(*this, 0, row))
        toggleState(*this, kStateCol, row);
}

// ---- The survey points ----------------------------------------------------------------

void MyPtGrid::OnSetup()
{
    mPoints = rows;
    const dtmplugin::GridPages p = dtmplugin::gridPages(mPoints);
    rows = p.rows;
    pages = p.pages;
    SetVScrollMode(UG_SCROLLTRACKING);
    SetNumberSheets(1);
    for (int k = 0; k < pages; ++k)
        AddTab(dtmplugin::pageLabel(k).c_str(), k);
    SetTabWidth(250);
    SetDefFont(AddFont(L"Tahoma", 13, 400));
    SetDefRowHeight(kRowHeight);
    SetNumberRows(rows);
    SetNumberCols(6);
    SetSH_Width(0);
    SetColWidth(0, 50);
    SetColWidth(4, 60);
    SetColWidth(kPtHandleCol, 0);
    const wchar_t* heads[] = {L"측번", L"N", L"E", L"Z", L"삼각망"};
    for (int c = 0; c < 5; ++c)
        QuickSetText(c, -1, heads[c]);
}

void MyPtGrid::OnGetCell(int, long row, CUGCell* cell)
{
    cell->SetAlignment(row == -1 ? UG_ALIGNCENTER : UG_ALIGNRIGHT);
}

void MyPtGrid::OnSetCell(int col, long row, CUGCell* cell)
{
    OnGetCell(col, row, cell);
}

void MyPtGrid::clearRows()
{
    for (long r = 0; r < GetNumberRows(); ++r)
        for (int c = 0; c < GetNumberCols(); ++c) {
            CUGCell empty;
            SetCell(c, r, &empty);
        }
}

void MyPtGrid::fillPage(int page)
{
    if (!site || page < 0)
        return;
    const wchar_t* pattern = dtmplugin::coordinatePattern(distPrec);
    const long first = static_cast<long>(page) * rows;
    const long end = std::min<long>(first + rows, static_cast<long>(site->pointHandles.size()));
    long row = 0;
    for (long i = first; i < end; ++i) {
        SurvPoint pt;
        if (site->getPointData(site->pointHandles[static_cast<std::size_t>(i)], pt) != 0)
            continue;
        // The triangulation's own points are not the user's to choose.
        if (_wcsicmp(pt.code, L"Stein") == 0)
            continue;
        const auto change = pending.find(pt.handle);
        const bool excluded =
            change != pending.end() ? change->second == 1 : site->getPtAttrib(pt, attrNoTin) == 1;
        QuickSetText(0, row, pt.pointNo);
        QuickSetText(1, row, hostFormat(pattern, pt.y).c_str());
        QuickSetText(2, row, hostFormat(pattern, pt.x).c_str());
        QuickSetText(3, row, hostFormat(pattern, pt.z).c_str());
        QuickSetText(kPtStateCol, row, excluded ? kStateExcluded : kStateIncluded);
        QuickSetText(kPtHandleCol, row, pt.handle);
        ++row;
    }
}

void MyPtGrid::OnCellChange(int oldCol, int, long oldRow, long)
{
    if (oldCol == kPtStateCol)
        makePlain(*this, kPtStateCol, oldRow);
}

void MyPtGrid::OnLClicked(int, long row, int updn, RECT*, POINT*, int)
{
    if (updn && row >= 0)
        dtmplugin::showListedPoint(*this, row, 1, 2, kPtHandleCol, distPrec, &lastN, &lastE);
}

void MyPtGrid::OnRClicked(int col, long row, int updn, RECT*, POINT*, int)
{
    if (updn && col == kPtStateCol && row >= 0 && !isEmptyCell(*this, kPtHandleCol, row))
        makeList(*this, kPtStateCol, row);
}

void MyPtGrid::choose(long row, int state)
{
    CString handle;
    QuickGetText(kPtHandleCol, row, &handle);
    // A later choice for the same point replaces the earlier one.
    pending[handle.GetString()] = state;
}

void MyPtGrid::OnDClicked(int col, long row, RECT*, POINT*, BOOL)
{
    if (col != kPtStateCol || row < 0 || isEmptyCell(*this, kPtHandleCol, row))
        return;
    choose(row, toggleState(*this, kPtStateCol, row));
}

int MyPtGrid::OnCellTypeNotify(long, int col, long row, long msg, LONG_PTR)
{
    // A state chosen from the list counts as much as a toggle: the user
    // sees it and expects "설정" to apply it.
    if (msg == UGCT_DROPLISTSELECT && col == kPtStateCol && row >= 0 &&
        !isEmptyCell(*this, kPtHandleCol, row))
        choose(row, readsIncluded(QuickGetText(col, row)) ? 0 : 1);
    return TRUE;
}

void MyPtGrid::OnTabSelected(int id)
{
    clearRows();
    fillPage(id);
    GotoRow(0);
    dtmplugin::showListedPoint(*this, GetCurrentRow(), 1, 2, kPtHandleCol, distPrec, &lastN,
                               &lastE);
    RedrawAll();
}
