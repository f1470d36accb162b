// PointPages.h - how the point grid splits the point list into pages: the
// number of pages and of rows per page for a list of n points, and which
// list entry a page position shows.
//
// A page is a block of list positions chosen by a tab of the grid. Up to
// 64,000 points take pages of 1,000 rows; a longer list is spread over at
// most 64 tabs (the grid kit's limit) with as many rows as that needs.
#ifndef PLUGINS_SITE_POINTPAGES_H
#define PLUGINS_SITE_POINTPAGES_H

#include <vector>

namespace siteplugin {

inline constexpr int kRowsPerPage = 1000;
inline constexpr int kMaxPages = 64;

// The pages a list of n points asks for: n / 1000 rounded up, 0 for none.
int pagesFor(long n);

struct GridPages {
    int pages;
    long rowsPerPage;
};

// The grid's pages and rows for the pages asked for and the n points of the
// list. Up to 64 pages asked: that many pages (at least 1) of 1,000 rows.
// More: 64 pages of n / 64 rows when n is a multiple of 64, else n / 63
// rows on 63 pages when n is a multiple of 63, otherwise on 64 pages.
GridPages gridPages(int pagesAsked, long n);

// The first list position of page k (from 0).
long firstPositionOf(int page, long rowsPerPage);

// The list index shown at list position p: p itself without sorted
// indices; with them the p-th (ascending) or the (m - 1 - p)-th
// (descending) of the m sorted indices. -1 for a position past the end.
long listIndexAt(long p, long listSize, const std::vector<int>& sorted, bool ascending);

} // namespace siteplugin

#endif // PLUGINS_SITE_POINTPAGES_H
