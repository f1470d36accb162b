// PointListGrid.cpp - paging, coordinate text and the point shown in the
// drawing, for the grids that list survey points.
#include "PointListGrid.h"

#include "HostFormat.h"
#include "HostGrid.h"
#include "SiteUtil.h"
#include "TrigoNumber.h"
#include "ZcEd.h"

namespace dtmplugin {

namespace {

constexpr long kRowsPerPage = 1000;
constexpr int kMaxPages = 64;

// The colour of the marker at a shown point.
constexpr int kMarker = 15;

} // namespace

GridPages gridPages(long count)
{
    GridPages p;
    if (count <= 0)
        return p;
    if (count <= kRowsPerPage * kMaxPages) {
        p.pages = static_cast<int>((count + kRowsPerPage - 1) / kRowsPerPage);
        return p;
    }
    if (count % kMaxPages == 0) {
        p.rows = count / kMaxPages;
        p.pages = kMaxPages;
        return p;
    }
    // 63 pages of count / 63 rows leave fewer than 63 entries, which the
    // 64th page holds.
    p.rows = count / (kMaxPages - 1);
    p.pages = count % (kMaxPages - 1) == 0 ? kMaxPages - 1 : kMaxPages;
    return p;
}

std::wstring pageLabel(int page)
{
    return hostFormat(L"Sheet%d", page + 1);
}

const wchar_t* coordinatePattern(int distPrec)
{
    return distPrec == 4 ? L"%.4f" : distPrec == 5 ? L"%.5f" : L"%.3f";
}

int coordinateDecimals(int distPrec)
{
    return distPrec == 4 || distPrec == 5 ? distPrec : 3;
}

bool showListedPoint(CUGCtrl& grid, long row, int nCol, int eCol, int handleCol, int distPrec,
                     double* north, double* east)
{
    CUGCell nCell, eCell;
    double n = 0.0, e = 0.0;
    if (grid.GetCell(nCol, row, &nCell) != UG_SUCCESS ||
        grid.GetCell(eCol, row, &eCell) != UG_SUCCESS || nCell.GetNumber(&n) != UG_SUCCESS ||
        eCell.GetNumber(&e) != UG_SUCCESS)
        return false;
    const int decimals = coordinateDecimals(distPrec);
    n = NFormat(n, decimals);
    e = NFormat(e, decimals);
    if (north)
        *north = n;
    if (east)
        *east = e;
    CString handle;
    grid.QuickGetText(handleCol, row, &handle);
    ZcDbObjectId id;
    // A point that is gone since the list was filled is still marked where
    // it was; the view just stays.
    if (SiteUtil::handleStrToObjId(handle.GetString(), id) == 0)
        (void)SiteUtil::ArxZoomObj(id);
    (void)SiteUtil::redraw();
    SiteUtil::drawTempPoint(e, n, kMarker);
    if (CWnd* view = zcedGetZcadDwgView())
        view->UpdateWindow();
    return true;
}

} // namespace dtmplugin
