// PtListPalette.cpp - the point-list palette set, its palette and the page
// with the point grid.
//
// The palette works outside any command. It does not lock the document
// itself: the grid's block commands do, around their writes.
#include "PtListPalette.h"

#include "CSiteWork.h"
#include "PointPages.h"
#include "SiteWorkMessages.h"
#include "SiteModule.h"
#include "SiteResources.h"
#include "SiteWindows.h"
#include "WindowGeometry.h"
#include "ZcApDocManager.h"
#include "ZcEd.h"

namespace siteplugin {

namespace {
constexpr COLORREF kBackground = RGB(237, 236, 234);
} // namespace

// ---------------------------------------------------------------------------
// The page.

CSurvPtListChildDlg::CSurvPtListChildDlg(CWnd* parent, HINSTANCE resource)
    : CZcUiDialog(kPtListTemplate, parent, resource), grid(*this)
{
    mBackground.CreateSolidBrush(kBackground);
}

CSurvPtListChildDlg::~CSurvPtListChildDlg() = default;

BEGIN_MESSAGE_MAP(CSurvPtListChildDlg, CZcUiDialog)
ON_WM_CTLCOLOR()
ON_MESSAGE(WM_ZCAD_KEEPFOCUS, &CSurvPtListChildDlg::OnKeepFocus)
ON_BN_CLICKED(ptlist::kPick, &CSurvPtListChildDlg::OnPick)
ON_BN_CLICKED(ptlist::kAdd, &CSurvPtListChildDlg::OnAdd)
ON_BN_CLICKED(ptlist::kModify, &CSurvPtListChildDlg::OnModify)
ON_BN_CLICKED(ptlist::kDelete, &CSurvPtListChildDlg::OnDelete)
ON_BN_CLICKED(ptlist::kRefill, &CSurvPtListChildDlg::OnRefill)
ON_BN_CLICKED(ptlist::kSort, &CSurvPtListChildDlg::OnSort)
END_MESSAGE_MAP()

CZdUiPaletteSet* CSurvPtListChildDlg::paletteSet() const
{
    // The parent is a palette only when the page was created by one, as CSurvPtList::OnCreate
    // does; under another parent, or none, the cast gives null and so does the method.
    auto* palette = dynamic_cast<CZdUiPalette*>(GetParent());
    return palette != nullptr ? palette->GetPaletteSet() : nullptr;
}

// The grid reads both values during its set-up, so this must run before AttachGrid or OnSetup. A
// list of 2,500 points asks for (2500 + 999) / 1000 = 3 pages; an empty list asks for 0.
void CSurvPtListChildDlg::setUpGrid(long n)
{
    grid.pagesAsked = pagesFor(n);
    grid.pointCount = n;
}

BOOL CSurvPtListChildDlg::OnInitDialog()
{
    CZcUiDialog::OnInitDialog();
    // OnSort flips the flag before it sorts, so starting from false makes the first sort
    // ascending.
    sortAscending = false;
    sortedIndices.clear();
    CSiteWork* site = siteMain();
    const long n = site != nullptr ? site->GetNOfPts() : 0;
    setUpGrid(n);
    grid.AttachGrid(this, ptlist::kGrid);
    if (DlgItem<CButton> pick(*this, ptlist::kPick); pick.get())
        pick.get()->SetIcon(LoadIconW(siteModuleInstance(), MAKEINTRESOURCEW(kPickIcon)));
    if (n == 0)
        return TRUE;
    guardWindow(L"PtList", [&] {
        grid.fillPage(0);
        focusMainWindow();
    });
    return TRUE;
}

// Places the page, the grid and the buttons for a client area of cx by cy. The grid is skipped
// while it has no window, since a size message can come before it is attached.
void CSurvPtListChildDlg::layOut(int cx, int cy)
{
    const PointListLayout l = pointListLayout(cx, cy);
    MoveWindow(&l.dialog);
    if (grid.GetSafeHwnd() != nullptr) {
        grid.MoveWindow(l.grid.left, l.grid.top, l.grid.right - l.grid.left,
                        l.grid.bottom - l.grid.top);
        grid.RedrawAll();
    }
    auto place = [&](int id, POINT at) {
        CWnd* button = GetDlgItem(id);
        if (button == nullptr)
            return;
        // Only the differences of the screen rectangle are used, to keep the button's own size, so
        // no conversion to client coordinates is needed.
        RECT r{0, 0, 0, 0};
        button->GetWindowRect(&r);
        button->MoveWindow(at.x, at.y, r.right - r.left, r.bottom - r.top);
    };
    place(ptlist::kPick, l.pickButton);
    // The order must match that of the layout's button positions, as the two are paired by index.
    const int ids[] = {ptlist::kAdd, ptlist::kModify, ptlist::kDelete, ptlist::kRefill,
                       ptlist::kSort};
    for (std::size_t i = 0; i < l.buttons.size(); ++i)
        place(ids[i], l.buttons[i]);
}

BOOL CSurvPtListChildDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Enter and Esc reach a dialog as IDOK and IDCANCEL. The default handlers would end the dialog
    // and leave the palette without its page, so both are swallowed here.
    if ((LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) && HIWORD(wParam) == 0)
        return TRUE;
    return CZcUiDialog::OnCommand(wParam, lParam);
}

HBRUSH CSurvPtListChildDlg::OnCtlColor(CDC* dc, CWnd*, UINT)
{
    if (dc != nullptr)
        dc->SetBkMode(TRANSPARENT);
    // The brush is a member, made once in the constructor: the system paints with it after this
    // returns and does not delete it.
    return mBackground;
}

// TRUE asks the host to leave the keyboard focus in the page, so that typing in a cell is not
// diverted to the drawing.
LRESULT CSurvPtListChildDlg::OnKeepFocus(WPARAM, LPARAM)
{
    return TRUE;
}

// The buttons run the same code as the grid's pop-up menu, on the current cell. Without a current
// cell nothing happens.
void CSurvPtListChildDlg::runGridCommand(int item)
{
    if (siteMain() == nullptr)
        return;
    const int col = grid.GetCurrentCol();
    const long row = grid.GetCurrentRow();
    if (col >= 0 && row >= 0)
        grid.OnMenuCommand(col, row, UG_GRID, item);
}

void CSurvPtListChildDlg::OnAdd()
{
    runGridCommand(kCmdAdd);
}
void CSurvPtListChildDlg::OnModify()
{
    runGridCommand(kCmdModify);
}
void CSurvPtListChildDlg::OnDelete()
{
    runGridCommand(kCmdDelete);
}

// Goes back to the list's own order: with no sorted indices, listIndexAt returns the position
// itself. The old tabs must be gone before the counts change and OnSetup builds new ones.
void CSurvPtListChildDlg::OnRefill()
{
    CSiteWork* site = siteMain();
    if (site == nullptr)
        return;
    guardWindow(L"PtList", [&] {
        grid.emptyAll();
        sortedIndices.clear();
        setUpGrid(site->GetNOfPts());
        grid.OnSetup();
        if (site->GetNOfPts() > 0) {
            grid.fillPage(0);
            focusMainWindow();
        }
    });
}

// Each click reverses the direction. The indices are not reordered for it; listIndexAt reads them
// from the far end instead, so with 2,500 points in descending order position 0 shows sorted index
// 2499.
void CSurvPtListChildDlg::OnSort()
{
    CSiteWork* site = siteMain();
    if (site == nullptr || site->GetNOfPts() == 0)
        return;
    guardWindow(L"PtList", [&] {
        sortAscending = !sortAscending;
        sortedIndices.clear();
        site->GetSortedPtList(sortedIndices);
        if (sortedIndices.empty()) {
            AfxMessageBox(sitemsg::kSortError, MB_TOPMOST | MB_ICONERROR);
            return;
        }
        grid.emptyAll();
        // The pages are sized by the sorted indices, because listIndexAt gives -1 for positions
        // past their end.
        setUpGrid(static_cast<long>(sortedIndices.size()));
        grid.OnSetup();
        grid.fillPage(0);
    });
}

void CSurvPtListChildDlg::OnPick()
{
    CSiteWork* site = siteMain();
    if (site == nullptr)
        return;
    guardWindow(L"PtList", [&] {
        focusMainWindow();
        SurvPoint pt;
        // The library asks again itself after a pick beside every point or
        // an unknown number; any other failure would recur, so it ends the
        // search as a cancel does.
        const int rc = site->selectPoint(nullptr, sitemsg::kPickPointToFind, pt);
        ZcApDocument* doc = zcDocManagerPtr()->curDocument();
        // Sent before the result is tested, so the drawing is redrawn after a cancelled pick too.
        zcDocManagerPtr()->sendStringToExecute(doc, sitemsg::kRedraw, true, false, false);
        if (rc != 0)
            return;
        const CString number = pt.pointNo;
        // The table holds one page at a time, so the tabs are selected in turn and each is
        // searched for the number, up to the first match.
        for (int page = 0; page < grid.pageCount; ++page) {
            grid.SetCurrentTab(page);
            const long row = grid.findNumberRow(number);
            if (row < 0)
                continue;
            grid.GotoCell(0, row);
            grid.SetTopRow(row);
            grid.SetFocus();
            grid.RedrawAll();
            return;
        }
    });
}

// ---------------------------------------------------------------------------
// The palette.

CSurvPtList::CSurvPtList() = default;
CSurvPtList::~CSurvPtList() = default;

BEGIN_MESSAGE_MAP(CSurvPtList, CZdUiPalette)
ON_WM_CREATE()
ON_WM_SIZE()
END_MESSAGE_MAP()

int CSurvPtList::OnCreate(LPCREATESTRUCT create)
{
    if (CZdUiPalette::OnCreate(create) == -1)
        return -1;
    if (!page.Create(kPtListTemplate, this))
        return 0; // a palette without its page still closes cleanly
    RECT r{0, 0, 0, 0};
    GetWindowRect(&r);
    page.MoveWindow(0, 0, r.right - r.left, r.bottom - r.top);
    return 0;
}

void CSurvPtList::OnSize(UINT type, int cx, int cy)
{
    CZdUiPalette::OnSize(type, cx, cy);
    // Size messages also arrive before the page exists, or when no document is open; the layout is
    // then left alone.
    if (zcDocManagerPtr()->curDocument() != nullptr && page.GetSafeHwnd() != nullptr)
        page.layOut(cx, cy);
}

bool CSurvPtList::CanFrameworkTakeFocus()
{
    CZdUiPaletteSet* set = GetPaletteSet();
    return set != nullptr && set->IsFloating();
}

BOOL CSurvPtList::Load(IUnknown* storage)
{
    CZdUiPalette::Load(storage);
    return TRUE;
}

BOOL CSurvPtList::Save(IUnknown* storage)
{
    CZdUiPalette::Save(storage);
    return TRUE;
}

// The last message of the window. The palette owns itself, so it must come from new, and the
// module's record of it is dropped before the delete so that no dangling pointer stays behind.
void CSurvPtList::PostNcDestroy()
{
    forgetPointListPalette(this);
    delete this;
}

// ---------------------------------------------------------------------------
// The set.

CSurvPtListSet::CSurvPtListSet() = default;
CSurvPtListSet::~CSurvPtListSet() = default;

void CSurvPtListSet::GetMinimumSize(CSize& size)
{
    size = CSize(360, 300);
}

bool CSurvPtListSet::OnClosing()
{
    while (GetPaletteCount() > 0) {
        // Removing a palette moves the next one to index 0. The pointer is fetched first because
        // the set no longer lists the palette afterwards, and it is dead once DestroyWindow
        // returns, as PostNcDestroy deletes a CSurvPtList.
        CZdUiPalette* palette = GetPalette(0);
        RemovePalette(palette);
        palette->DestroyWindow();
    }
    if (!IsFloating()) {
        // The host destroys the set once this notification has returned.
        DestroyWindow();
        return false;
    }
    return true;
}

// Same ownership as the palette's: the set is forgotten first, then deletes itself, and no member
// may be used after that.
void CSurvPtListSet::PostNcDestroy()
{
    forgetPointListSet(this);
    delete this;
}

} // namespace siteplugin
