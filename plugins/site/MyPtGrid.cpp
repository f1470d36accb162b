// MyPtGrid.cpp - the point grid.
//
// The table is a snapshot of the point list at its last fill; nothing typed
// into it reaches the drawing until a block command writes the selected
// rows. A block command runs row by row from the first selected row: a
// message box about a row stops it there, and the rows before stay done.
#include "MyPtGrid.h"

#include "CSiteWork.h"
#include "DecimalText.h"
#include "EditStep.h"
#include "HostFormat.h"
#include "PointPages.h"
#include "PtListPalette.h"
#include "SiteWorkMessages.h"
#include "SiteModule.h"
#include "SiteResources.h"
#include "SiteUtil.h"
#include "SiteWindows.h"
#include "TrigoNumber.h"
#include "ZcEd.h"

namespace siteplugin {

namespace {

// The values are the grid's column positions and also the indices passed to the cell calls, so a
// new column means changing kColumns, the headings and the widths in OnSetup too. The handle
// column comes last because it has no heading and stays hidden.
enum Column : int { kColNumber = 0, kColN = 1, kColE = 2, kColZ = 3, kColCode = 4, kColHandle = 5 };
constexpr int kColumns = 6;
constexpr int kTabAreaWidth = 250;

// Points with this code, in upper or lower case, take no row in the table.
bool isSteinerCode(const wchar_t* code)
{
    return qv::text::sameTextNoCase(code, L"Stein");
}

void rowBox(const wchar_t* format, const CString& number)
{
    AfxMessageBox(hostFormat(format, number.GetString()).c_str(), MB_ICONERROR);
}

// A row's cells as texts.
struct RowValues {
    // The order of these fields matters: readRow fills them by position.
    CString number, code, handle;
    CString n, e, z;
};

} // namespace

MyPtGrid::MyPtGrid(CSurvPtListChildDlg& owner) : mOwner(owner) {}
MyPtGrid::~MyPtGrid() = default;

// A cell that cannot be read counts as an empty one, so callers test only for empty text.
CString MyPtGrid::cellText(int col, long row)
{
    CString text;
    if (QuickGetText(col, row, &text) != UG_SUCCESS)
        text.Empty();
    return text;
}

// ---------------------------------------------------------------------------
// Set-up and cells.

void MyPtGrid::OnSetup()
{
    SetVScrollMode(1);
    SetNumberSheets(1);
    const GridPages pages = gridPages(pagesAsked, pointCount);
    pageCount = pages.pages;
    rowsPerPage = pages.rowsPerPage;
    // Tab ids count from 0 and labels from 1: the tab with id 0 is labelled 1. OnTabSelected hands
    // the id to fillPage as the page number, so the ids must stay without gaps.
    for (int k = 0; k < pageCount; ++k)
        AddTab(hostFormat(sitemsg::kSheetLabel, k + 1), k);
    SetTabWidth(kTabAreaWidth);

    // mFont is negative until the font has been added; a second set-up takes the same font again
    // instead of adding another.
    if (mFont < 0)
        mFont = AddFont(L"Tahoma", 13, 2);
    SetDefFont(mFont);
    SetUniformRowHeight(TRUE);
    SetNumberRows(rowsPerPage);
    SetNumberCols(kColumns);
    SetSH_Width(0);
    SetColWidth(kColNumber, 50);
    SetColWidth(kColCode, 60);
    // Width 0 hides the handles from the user, but their texts can still be read. They tie a row
    // to its point when it is shown, modified or deleted.
    SetColWidth(kColHandle, 0);
    CUGCell heading;
    GetHeadingDefault(&heading);
    heading.SetFont(GetFont(mFont));
    SetHeadingDefault(&heading);
    const wchar_t* const headings[] = {L"측번", L"N", L"E", L"Z", L"PCode"};
    // Row -1 is the heading row.
    for (int c = 0; c < 5; ++c)
        QuickSetText(c, -1, headings[c]);
    SetDoubleBufferMode(TRUE);
    SetMultiSelectMode(UG_MULTISELECT_CELL);
    EnableMenu(TRUE);
    AdjustComponentSizes();
    RedrawAll();
    GotoRow(0);
}

void MyPtGrid::OnGetCell(int, long row, CUGCell* cell)
{
    if (cell != nullptr)
        cell->SetAlignment(row == -1 ? UG_ALIGNCENTER : UG_ALIGNRIGHT);
    EnableUpdate(TRUE);
}

void MyPtGrid::OnSetCell(int col, long row, CUGCell* cell)
{
    OnGetCell(col, row, cell);
}

// ---------------------------------------------------------------------------
// Pages.

void MyPtGrid::emptyRows(ProgressMeterGuard* meter)
{
    // The hidden handle is emptied with the rest, so that a cleared row no longer names a point.
    for (long r = 0; r < rowsPerPage; ++r) {
        for (int c = 0; c < kColumns; ++c)
            QuickSetText(c, r, L"");
        if (meter != nullptr)
            meter->setProgress(r + 1, rowsPerPage);
    }
}

void MyPtGrid::emptyAll()
{
    if (cellText(kColNumber, 0).GetLength() > 0)
        emptyRows(nullptr);
    // The loop deletes tabs from id 0 upwards and stops at the first id that has none, which
    // relies on ids without gaps below kMaxPages.
    for (int id = 0; id < kMaxPages && DeleteTab(id) == UG_SUCCESS; ++id) {
    }
}

void MyPtGrid::OnTabSelected(int id)
{
    guardWindow(L"PtList", [&] { fillPage(id); });
}

// Fills the rows from the page's positions in the sort order. A skipped point leaves no empty row
// between others, and no point of the next page takes its place: with 100 rows a page and 3
// Steiner points among the page's positions, rows 0 to 96 are filled and 97 to 99 get nothing.
void MyPtGrid::fillPage(int page)
{
    {
        // The scope ends the meter before the grid is redrawn and the current row's point is
        // shown.
        ProgressMeterGuard meter;
        meter.start();
        if (cellText(kColNumber, 0).GetLength() > 0)
            emptyRows(&meter);
        if (CSiteWork* site = siteMain()) {
            const long listSize = static_cast<long>(site->pointHandles.size());
            const long first = firstPositionOf(page, rowsPerPage);
            long written = 0;
            for (long p = first; p < first + rowsPerPage && written < rowsPerPage; ++p) {
                const long index =
                    listIndexAt(p, listSize, mOwner.sortedIndices, mOwner.sortAscending);
                // A negative index means there are no more positions and ends the page, while an
                // index past the list only skips its position.
                if (index < 0)
                    break;
                SurvPoint pt;
                // An index that no longer names a listed point (the list
                // shrank since the sort) or an unreadable point takes no row.
                if (index >= listSize ||
                    site->getPointData(site->pointHandles[static_cast<std::size_t>(index)], pt) !=
                        0 ||
                    isSteinerCode(pt.code))
                    continue;
                const int decimals = coordinateDecimals(site->GetDistPrec());
                // The text carries as many decimals as the block commands round to, so an
                // untouched cell reads back as the value shown.
                const wchar_t* format =
                    decimals == 5 ? L"%.5f" : (decimals == 4 ? L"%.4f" : L"%.3f");
                QuickSetText(kColNumber, written, pt.pointNo);
                // N is the drawing's y and E its x; rowCoordinates turns them back the same way.
                QuickSetText(kColN, written, hostFormat(format, pt.y).c_str());
                QuickSetText(kColE, written, hostFormat(format, pt.x).c_str());
                QuickSetText(kColZ, written, hostFormat(format, pt.z).c_str());
                QuickSetText(kColCode, written, pt.code);
                QuickSetText(kColHandle, written, pt.handle);
                ++written;
                meter.setProgress(written, rowsPerPage);
            }
        }
    }
    RedrawAll();
    SetTopRow(0);
    showCurrentRowPoint();
}

// Works from the cell texts, not from the database. E goes before N in the call because E is x.
void MyPtGrid::showCurrentRowPoint()
{
    const long row = GetCurrentRow();
    if (row < 0)
        return;
    const double n = parseDecimal(cellText(kColN, row).str()).value_or(0.0);
    const double e = parseDecimal(cellText(kColE, row).str()).value_or(0.0);
    // A row without a point (an empty page) has nothing to show.
    showPointInDrawing(cellText(kColHandle, row), e, n);
}

// Looks only at the rows now in the table, so a number on another page is not found. The first
// match from the top wins, upper and lower case being the same; -1 when there is none.
long MyPtGrid::findNumberRow(const wchar_t* number)
{
    const long rows = GetNumberRows();
    for (long r = 0; r < rows; ++r)
        if (qv::text::sameTextNoCase(cellText(kColNumber, r), number))
            return r;
    return -1;
}

// ---------------------------------------------------------------------------
// Clicks and the menu.

void MyPtGrid::OnLClicked(int, long row, int, RECT*, POINT*, int)
{
    guardWindow(L"PtList", [&] {
        CSiteWork* site = siteMain();
        if (site == nullptr || row < 0)
            return;
        // A row without two readable numbers leaves the last clicked position as it was.
        const std::optional<double> n = parseDecimal(cellText(kColN, row).str());
        const std::optional<double> e = parseDecimal(cellText(kColE, row).str());
        if (!n || !e)
            return;
        const int decimals = coordinateDecimals(site->GetDistPrec());
        lastClickedN = NFormat(*n, decimals);
        lastClickedE = NFormat(*e, decimals);
        showPointInDrawing(cellText(kColHandle, row), lastClickedE, lastClickedN);
    });
}

void MyPtGrid::OnDClicked(int, long, RECT*, POINT*, BOOL)
{
    StartEdit();
    RedrawAll();
}

int MyPtGrid::OnMenuStart(int, long, int section)
{
    if (section == UG_GRID) {
        // The menu is built again at each opening; without emptying it first the items would pile
        // up.
        EmptyMenu();
        AddMenuItem(kCmdFind, sitemsg::kMenuFind);
        AddMenuItem(kCmdReplace, sitemsg::kMenuReplace);
        AddMenuItem(kCmdAdd, sitemsg::kMenuAdd);
        AddMenuItem(kCmdModify, sitemsg::kMenuModify);
        AddMenuItem(kCmdDelete, sitemsg::kMenuDelete);
        AddMenuItem(kCmdAddSheet, sitemsg::kMenuAddSheet);
    }
    return TRUE;
}

void MyPtGrid::OnMenuCommand(int, long, int section, int item)
{
    if (section != UG_GRID)
        return;
    guardWindow(L"PtList", [&] {
        // Adding a sheet and the find windows change no point, so they return before the undo step
        // is begun. Only the three block commands go on past the switch.
        switch (item) {
        case kCmdAddSheet:
            addSheet();
            return;
        case kCmdFind:
        case kCmdReplace:
            openFind(item == kCmdReplace);
            return;
        case kCmdAdd:
        case kCmdModify:
        case kCmdDelete:
            break;
        default:
            return;
        }
        CSiteWork* site = siteMain();
        int startCol = 0, endCol = 0;
        long startRow = 0, endRow = 0;
        // Only the first selected block is used, and it must reach at least the code column:
        // columns 0 to 4 are taken, 0 to 3 are ignored without a message.
        if (site == nullptr ||
            EnumFirstBlock(&startCol, &startRow, &endCol, &endRow) != UG_SUCCESS || startRow < 0 ||
            endRow < 0 || endCol < kColCode)
            return;
        {
            // One step of undo, unlocked and the status bar restored on
            // every way out; the meter goes first.
            EditStep step;
            // The step spans the whole block, so one undo takes back the rows done before a
            // message box as well.
            if (item == kCmdAdd)
                addRows(*site, startRow, endRow);
            else if (item == kCmdModify)
                modifyRows(*site, startRow, endRow);
            else
                deleteRows(*site, startRow, endRow);
        }
        RedrawAll();
    });
}

// ---------------------------------------------------------------------------
// The block commands.

namespace {

RowValues readRow(MyPtGrid& grid, long row)
{
    auto text = [&](int col) {
        CString t;
        if (grid.QuickGetText(col, row, &t) != UG_SUCCESS)
            t.Empty();
        return t;
    };
    // The texts must stand in the order of the fields of RowValues.
    return RowValues{text(kColNumber), text(kColCode), text(kColHandle),
                     text(kColN),      text(kColE),    text(kColZ)};
}

// The row's N, E and Z as numbers rounded to the precision; false after the
// row's message (a text that is no number, a number or code too long for a
// survey point).
bool rowCoordinates(const RowValues& v, int decimals, double& x, double& y, double& z)
{
    // The lengths are tested before the callers copy these texts into a SurvPoint.
    if (v.number.GetLength() > kMaxPointNo || v.code.GetLength() > kMaxCode) {
        rowBox(sitemsg::kRowTextTooLong, v.number);
        return false;
    }
    // The callers have already passed over empty cells, so what fails here is text such as "12,5"
    // or a cell of blanks.
    const std::optional<double> n = parseDecimal(v.n.str());
    const std::optional<double> e = parseDecimal(v.e.str());
    const std::optional<double> h = parseDecimal(v.z.str());
    if (!n || !e || !h) {
        rowBox(sitemsg::kRowCheckCoordinates, v.number);
        return false;
    }
    // E becomes x and N becomes y. With 3 decimals, N 200.1239 and E 100.5 give x 100.5 and y
    // 200.124.
    x = NFormat(*e, decimals);
    y = NFormat(*n, decimals);
    z = NFormat(*h, decimals);
    return true;
}

// A row that fails this is passed over without a message, so half-filled rows do not stop a block.
// The code may be empty.
bool hasCoordinatesAndNumber(const RowValues& v)
{
    return !v.n.IsEmpty() && !v.e.IsEmpty() && !v.z.IsEmpty() && !v.number.IsEmpty();
}

} // namespace

void MyPtGrid::addRows(CSiteWork& site, long first, long last)
{
    ProgressMeterGuard meter;
    meter.start();
    ZcDbDatabase* db = zcdbHostApplicationServices()->workingDatabase();
    const int decimals = coordinateDecimals(site.GetDistPrec());
    for (long r = first; r <= last; ++r) {
        const RowValues v = readRow(*this, r);
        if (!hasCoordinatesAndNumber(v))
            continue;
        SurvPoint same;
        // The rows added before are already listed, so a number typed twice in the block stops at
        // its second row. A row that shows a listed point stops here too.
        if (site.getPtByEigen(v.number, site.pointHandles, same) == 0) {
            rowBox(sitemsg::kRowNumberUsed, v.number);
            return;
        }
        double x = 0.0, y = 0.0, z = 0.0;
        if (!rowCoordinates(v, decimals, x, y, z))
            return;
        // Without a code the point goes on a fixed layer, while its own code stays empty.
        const CString layer = v.code.IsEmpty() ? CString(sitemsg::kNoCodeLayer) : v.code;
        wchar_t handle[17] = {};
        if (SiteUtil::createPoint(x, y, z, layer, v.code, v.number, nullptr, handle, db) != 0) {
            AfxMessageBox(sitemsg::kAddPointError, MB_ICONERROR);
            return;
        }
        // With its handle in the row, the new point can be modified or deleted from the table
        // without a refill.
        QuickSetText(kColHandle, r, handle);
        SurvPoint pt;
        qv::text::copyText(pt.handle, handle);
        qv::text::copyText(pt.code, v.code);
        qv::text::copyText(pt.pointNo, v.number);
        pt.attrib = 0;
        pt.x = x;
        pt.y = y;
        pt.z = z;
        site.enlistPt(pt);
        meter.setProgress(r + 1, last + 1);
    }
}

void MyPtGrid::modifyRows(CSiteWork& site, long first, long last)
{
    ProgressMeterGuard meter;
    meter.start();
    const int decimals = coordinateDecimals(site.GetDistPrec());
    long modified = 0;
    for (long r = first; r <= last; ++r) {
        const RowValues v = readRow(*this, r);
        // The handle, not the number, says which point the row means; that is what allows the
        // number itself to be changed.
        if (v.handle.IsEmpty() || site.getPtIndex(v.handle) == -1 || !hasCoordinatesAndNumber(v))
            continue;
        // The point is read first, so that what the table does not show, such as attrib, keeps its
        // value when the point is written back.
        SurvPoint pt;
        if (site.getPointData(v.handle, pt) != 0) {
            rowBox(sitemsg::kRowCannotModify, v.number);
            return;
        }
        SurvPoint other;
        // The search runs only for a changed number, as the point would otherwise find itself.
        // Changing "12a" to "12A" counts as no change and passes.
        if (!qv::text::sameTextNoCase(v.number, pt.pointNo) &&
            site.getPtByEigen(v.number, site.pointHandles, other) == 0) {
            rowBox(sitemsg::kRowNumberUsed, v.number);
            return;
        }
        double x = 0.0, y = 0.0, z = 0.0;
        if (!rowCoordinates(v, decimals, x, y, z))
            return;
        qv::text::copyText(pt.pointNo, v.number);
        qv::text::copyText(pt.code, v.code);
        pt.x = x;
        pt.y = y;
        pt.z = z;
        // A point that cannot be written (its layer locked, its entity gone)
        // is said, not taken for done.
        if (site.modifyQVPoint(pt) != 0) {
            rowBox(sitemsg::kRowCannotModify, v.number);
            return;
        }
        // The segment lines that end at the point follow it.
        site.modifySegment(pt.handle);
        ++modified;
        meter.setProgress(modified, last - first + 1);
    }
}

void MyPtGrid::deleteRows(CSiteWork& site, long first, long last)
{
    ProgressMeterGuard meter;
    meter.start();
    ZcDbDatabase* db = zcdbHostApplicationServices()->workingDatabase();
    long deleted = 0;
    // Set up before the first row is deleted and finished after the last. A failed row finishes it
    // before its box and the end of the loop does so again, so finish must bear a second call.
    site::PointDeletion deletion(site);
    for (long r = first; r <= last; ++r) {
        const RowValues v = readRow(*this, r);
        // A row with a number but no handle is not passed over: it cannot be deleted, so it gets
        // the message and stops the block.
        if (v.handle.IsEmpty() && v.number.IsEmpty())
            continue;
        bool done = false;
        if (!v.handle.IsEmpty()) {
            ZcDbObjectId id;
            ads_name ent = {0, 0};
            // The tests run in this order and stop at the first failure: the handle must lead to
            // an entity of the working database, and that entity must be a POINT, before anything
            // is deleted. The same handle text may name something else in another drawing.
            done = SiteUtil::handleStrToObjId(v.handle, id, db) == 0 &&
                   zcdbGetZdsName(ent, id) == Zcad::eOk && SiteUtil::IsEntity(ent, L"POINT") != 0 &&
                   site.deleteASurvPts(v.handle) == 0;
        }
        if (!done) {
            // The list is up to date before the box stops the rows.
            deletion.finish();
            rowBox(sitemsg::kRowCannotDelete, v.number);
            break;
        }
        // The row stays in place, empty, and the rows below do not move up, so r still points at
        // the right rows.
        for (int c = 0; c < kColumns; ++c)
            QuickSetText(c, r, L"");
        ++deleted;
        meter.setProgress(deleted, last - first + 1);
    }
    deletion.finish();
    ClearSelections();
}

// ---------------------------------------------------------------------------
// Pages added, find and replace.

void MyPtGrid::addSheet()
{
    // emptyAll deletes only ids below kMaxPages, so a tab past the limit would be left behind.
    if (pageCount + 1 > kMaxPages) {
        AfxMessageBox(sitemsg::kSheetLimit, MB_TOPMOST | MB_ICONINFORMATION);
        return;
    }
    // The old count is the new id: with 3 pages the new tab gets id 3 and label 4, and after the
    // count goes up pageCount - 1 selects it.
    AddTab(hostFormat(sitemsg::kSheetLabel, pageCount + 1), pageCount);
    SetTabWidth(kTabAreaWidth);
    ++pageCount;
    {
        ProgressMeterGuard meter;
        meter.start();
        // The tabs share one sheet of cells, so the rows of the page shown before must be emptied
        // to give the new page blank rows.
        emptyRows(&meter);
    }
    SetCurrentTab(pageCount - 1);
}

void MyPtGrid::openFind(bool replace)
{
    // The find and replace windows open only while the palette floats and does not roll up by
    // itself; without a palette set there is nothing to test and they open at once.
    if (CZdUiPaletteSet* set = mOwner.paletteSet()) {
        if (!set->IsFloating()) {
            AfxMessageBox(sitemsg::kFindWhileDocked, MB_TOPMOST | MB_ICONINFORMATION);
            return;
        }
        if (set->GetAutoRollup()) {
            AfxMessageBox(sitemsg::kFindWhileAutoHidden, MB_TOPMOST | MB_ICONINFORMATION);
            return;
        }
    }
    if (replace)
        ReplaceDialog();
    else
        FindDialog();
}

} // namespace siteplugin
