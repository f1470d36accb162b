// PointListGrid.h - what the grids that list survey points share: how a
// long list is paged over the grid's tabs, how coordinates are written, and
// how the user is shown a listed point in the drawing.
//
// A grid never holds more than one page of rows; the page of a tab is
// filled when the tab is chosen, so that a drawing of a hundred thousand
// points does not fill a grid of that size.
#ifndef PLUGINS_TERRAIN_POINTLISTGRID_H
#define PLUGINS_TERRAIN_POINTLISTGRID_H

#include <string>

class CUGCtrl;

namespace dtmplugin {

// Rows of a page and number of pages (tabs) for a list of count entries:
// 1000 rows a page while 64 pages are enough. Beyond 64 000 entries the
// pages grow so that there are never more than 64 tabs: count / 64 rows on
// 64 pages when count is a multiple of 64, else count / 63 rows (the last
// of the 64 pages holding the rest), or exactly 63 full pages when count is
// a multiple of 63. No pages for an empty list.
struct GridPages {
    long rows = 1000;
    int pages = 0;
};
GridPages gridPages(long count);

// The "Sheet%d" label of page k (counted from 0).
std::wstring pageLabel(int page);

// The pattern of N, E and Z in the lists: "%.4f" for 4 decimals, "%.5f"
// for 5, "%.3f" otherwise; and the decimals it writes.
const wchar_t* coordinatePattern(int distPrec);
int coordinateDecimals(int distPrec);

// Shows the survey point of a grid row in the drawing: N and E read from
// columns nCol and eCol (nothing happens when either holds no number) and
// rounded to the list's decimals; the view zoomed onto the point's entity
// (its handle in column handleCol), the display regenerated, a temporary
// marker drawn at (E, N) and the drawing view repainted. The rounded N and
// E go to north and east (when not null). False when the row shows no
// point.
bool showListedPoint(CUGCtrl& grid, long row, int nCol, int eCol, int handleCol, int distPrec,
                     double* north = nullptr, double* east = nullptr);

} // namespace dtmplugin

#endif // PLUGINS_TERRAIN_POINTLISTGRID_H
