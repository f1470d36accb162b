// PointPages.cpp - the point grid's page arithmetic.
#include "PointPages.h"

namespace siteplugin {

int pagesFor(long n)
{
    return n <= 0 ? 0 : static_cast<int>((n + kRowsPerPage - 1) / kRowsPerPage);
}

GridPages gridPages(int pagesAsked, long n)
{
    if (pagesAsked <= kMaxPages)
        return GridPages{pagesAsked < 1 ? 1 : pagesAsked, kRowsPerPage};
    if (n % kMaxPages == 0)
        return GridPages{kMaxPages, n / kMaxPages};
    // 63 pages of n / 63 rows hold n exactly when 63 divides it; otherwise
    // a 64th page takes the fewer than 63 points the division left over.
    const int pages = n % (kMaxPages - 1) == 0 ? kMaxPages - 1 : kMaxPages;
    return GridPages{pages, n / (kMaxPages - 1)};
}

long firstPositionOf(int page, long rowsPerPage)
{
    return static_cast<long>(page) * rowsPerPage;
}

long listIndexAt(long p, long listSize, const std::vector<int>& sorted, bool ascending)
{
    if (p < 0)
        return -1;
    if (sorted.empty())
        return p < listSize ? p : -1;
    const long m = static_cast<long>(sorted.size());
    if (p >= m)
        return -1;
    return sorted[static_cast<std::size_t>(ascending ? p : m - 1 - p)];
}

} // namespace siteplugin
