// DtmEdgeTable.cpp - the sorted edge look-up table: every side of every
// triangle is numbered through it rather than by a scan of the edges, so
// that building a TIN or its adjacency grows with the number of triangles,
// not with its square.
#include <algorithm>
#include <new>

#include "CDtm.h"
#include "CatchReport.h"
#include "DtmPrivate.h"

namespace dtm {

// Orders records by lower point number, then by higher. Equal records give 1 rather than 0, which
// the sort's "< 0" test reads as not less.
int compareEdgeRecords(const void* a, const void* b)
{
    const auto* r = static_cast<const EdgeRecord*>(a);
    const auto* s = static_cast<const EdgeRecord*>(b);
    if (r->lo != s->lo)
        return r->lo < s->lo ? -1 : 1;
    return r->hi < s->hi ? -1 : 1;
}

// Sorting moves the records, so each one carries its 1-based edge number, and its ends are stored
// lower first so that either direction of a side matches.
bool buildEdgeTable(int** edgeRows, int count, std::vector<EdgeRecord>& table)
{
    try {
        table.resize(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            const int a = edgeRows[i][0];
            const int b = edgeRows[i][1];
            table[static_cast<std::size_t>(i)] = {i + 1, std::min(a, b), std::max(a, b)};
        }
        std::sort(table.begin(), table.end(), [](const EdgeRecord& r, const EdgeRecord& s) {
            return compareEdgeRecords(&r, &s) < 0;
        });
        return true;
    } catch (const std::bad_alloc&) {
        qv::report::caught(L"buildEdgeTable");
        return false;
    }
}

// Groups the edges by lower point number with a counting sort, needing no comparisons. Edges
// (1,2), (3,1), (2,3) give mFirst {0,0,2,3}, mHigher {2,3,3} and mEdge {1,2,3}: the run of point 1
// is positions 0 to 1, that of point 2 is position 2.
bool EdgeIndex::build(int** edgeRows, int count)
{
    try {
        int maxLo = 0;
        for (int i = 0; i < count; ++i)
            maxLo = std::max(maxLo, std::min(edgeRows[i][0], edgeRows[i][1]));
        // One slot for each lower number from 0 to maxLo, plus a closing one so that the last run
        // also has an end.
        mFirst.assign(static_cast<std::size_t>(maxLo) + 2, 0);
        // Counts go one slot up, so that the running sum below turns them into run starts.
        for (int i = 0; i < count; ++i)
            ++mFirst[static_cast<std::size_t>(
                         std::max(0, std::min(edgeRows[i][0], edgeRows[i][1]))) +
                     1];
        for (std::size_t k = 1; k < mFirst.size(); ++k)
            mFirst[k] += mFirst[k - 1];
        // The fill advances a copy, because find still needs the untouched starts in mFirst.
        std::vector<int> next(mFirst.begin(), mFirst.end() - 1);
        mHigher.resize(static_cast<std::size_t>(count));
        mEdge.resize(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            const int a = edgeRows[i][0];
            const int b = edgeRows[i][1];
            const std::size_t at = static_cast<std::size_t>(
                next[static_cast<std::size_t>(std::max(0, std::min(a, b)))]++);
            mHigher[at] = std::max(a, b);
            mEdge[at] = i + 1;
        }
        return true;
    } catch (const std::bad_alloc&) {
        qv::report::caught(L"EdgeIndex::build");
        return false;
    }
}

// Takes the ends in either order. A run is not sorted by higher number, so it is scanned until a
// match; of duplicate edges the lowest-numbered wins.
int EdgeIndex::find(int p, int q) const
{
    const int lo = std::min(p, q);
    const int hi = std::max(p, q);
    if (lo < 0 || static_cast<std::size_t>(lo) + 1 >= mFirst.size())
        return -1;
    const int end = mFirst[static_cast<std::size_t>(lo) + 1];
    for (int i = mFirst[static_cast<std::size_t>(lo)]; i < end; ++i)
        if (mHigher[static_cast<std::size_t>(i)] == hi)
            return mEdge[static_cast<std::size_t>(i)];
    return -1;
}

// Here lo and hi are inclusive table positions, while key is a lower point number. The table must
// be sorted.
int findFirstEdgeRecord(const EdgeRecord* table, int lo, int hi, int key)
{
    if (!table || lo > hi)
        return -1;
    int found = -1;
    while (found < 0) {
        if (table[lo].lo == key) {
            found = lo;
            break;
        }
        if (table[hi].lo == key) {
            found = hi;
            break;
        }
        // Both ends have been tested, so nothing is left between them. Beyond this, mid lies
        // strictly inside and the range always shrinks.
        if (hi - lo <= 1)
            return -1;
        const int mid = (lo + hi) / 2;
        if (table[mid].lo < key)
            lo = mid;
        else if (table[mid].lo > key)
            hi = mid;
        else
            found = mid;
    }
    // The search may land anywhere in a run of equal keys. With lower numbers 1,2,2,2,5 and key 2
    // it hits position 2 and steps back to 1.
    while (found > 0 && table[found - 1].lo == key)
        --found;
    return found;
}

namespace {

// Edge number of the record with higher number hi in the run of lower
// number lo that starts at first; -1 when the run lacks it.
int findInRun(const EdgeRecord* table, int count, int first, int lo, int hi)
{
    if (first < 0)
        return -1;
    // Higher numbers ascend within a run, so the scan can stop once they pass hi.
    for (int i = first; i < count && table[i].lo == lo && table[i].hi <= hi; ++i)
        if (table[i].hi == hi)
            return table[i].edge;
    return -1;
}

} // namespace

int findEdgeNumber(const EdgeRecord* table, int count, int p, int q)
{
    if (count <= 0)
        return -1;
    const int lo = std::min(p, q);
    const int hi = std::max(p, q);
    return findInRun(table, count, findFirstEdgeRecord(table, 0, count - 1, lo), lo, hi);
}

// Expects the corners in ascending order. Sides lo-mid and lo-hi share one run, so a single search
// serves both. A missing side leaves -1 in its own output; an empty table leaves all three outputs
// untouched.
int findTriangleEdges(const EdgeRecord* table, int count, int lo, int mid, int hi, int& e1, int& e2,
                      int& e3)
{
    if (count <= 0)
        return -1;
    const int first = findFirstEdgeRecord(table, 0, count - 1, lo);
    e1 = findInRun(table, count, first, lo, mid);
    e3 = findInRun(table, count, first, lo, hi);
    e2 = findInRun(table, count, findFirstEdgeRecord(table, 0, count - 1, mid), mid, hi);
    return (e1 < 0 || e2 < 0 || e3 < 0) ? -1 : 0;
}

// Coordinates are compared exactly, without tolerance. Coincident points give 0, so a stable sort
// keeps them adjacent in their original order, as checkDupPoints needs.
int comparePointRecords(const void* a, const void* b)
{
    const auto* r = static_cast<const SortPts*>(a);
    const auto* s = static_cast<const SortPts*>(b);
    if (r->x != s->x)
        return r->x < s->x ? -1 : 1;
    if (r->y != s->y)
        return r->y < s->y ? -1 : 1;
    return 0;
}

} // namespace dtm
