// DtmPrivate.h - helpers shared by the sources of the terrain library: its
// messages (TerrainMessages.h), the host allocator in typed form, the
// message boxes the library shows and the sorted edge look-up table from
// which triangle sides are numbered.
#ifndef TERRAIN_DTMPRIVATE_H
#define TERRAIN_DTMPRIVATE_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CatchReport.h"
#include "HostWindow.h"
#include "DisplayPause.h"
#include "QVMesh.h"
#include "QVTypes.h"
#include "TerrainMessages.h"
#include "ZWQVDtm_export.h"
#include "ZcEd.h"
#include "ZcGe.h"
#include "ZcMem.h"

class CDtm;
class CSiteWork;
struct DtmPoint;

// Internals that the library's tests reach.
#define ZWQVDTM_FOR_TEST ZWQVDTM_EXPORT

namespace dtm {

// The library's own failure box: no owner window, topmost, no icon. A box
// that says memory ran out is noted for the command that called
// (CatchReport.h).
inline void showBox(const wchar_t* text, const wchar_t* caption)
{
    if (text == kMsgOutOfMemory || text == kMsgOutOfMemoryStop)
        qv::report::noteOutOfMemory();
    MessageBoxW(nullptr, text, caption, MB_OK | MB_TOPMOST);
}

// ---- Host allocator -------------------------------------------------------

// n elements of T from zcdbAlloc (uninitialised); null when n is negative,
// when the size overflows or when the host has no memory left (noted for
// the command that called, CatchReport.h).
// Lays a large block not touched yet on huge pages (ZcMem.h): the model's
// arrays of a million-point triangulation are filled right after they are
// allocated.
ZWQVDTM_FOR_TEST void adviseLargeBlock(void* p, std::size_t bytes);

template <class T> T* allocArray(long long n)
{
    if (n < 0 ||
        static_cast<unsigned long long>(n) > std::numeric_limits<std::size_t>::max() / sizeof(T))
        return nullptr;
    const std::size_t bytes = static_cast<std::size_t>(n) * sizeof(T);
    void* p = zcdbAlloc(bytes);
    if (p == nullptr)
        qv::report::noteOutOfMemory();
    adviseLargeBlock(p, bytes);
    return static_cast<T*>(p);
}

template <class T> void freeArray(T*& p)
{
    zcdbFree(p);
    p = nullptr;
}

// A table of rows (edges, edgeLinks): count pointers, each to width ints.
// The rows lie in one block behind the first pointer, so a table is two
// allocations however many rows it has; it is freed with freeRows only.
void freeRows(int**& rows, int count);
int** allocRows(int count, int width);

// Owners of the arrays above until they are handed (release()) to the
// model members that keep them as plain pointers: every way out before
// that gives them back.
struct HostFree {
    void operator()(void* p) const { zcdbFree(p); }
};
template <class T> using HostArray = std::unique_ptr<T[], HostFree>;

class HostRows {
public:
    HostRows() = default;
    HostRows(int** rows, int count) : mRows(rows), mCount(count) {}
    ~HostRows() { freeRows(mRows, mCount); }
    HostRows(const HostRows&) = delete;
    HostRows& operator=(const HostRows&) = delete;
    // Frees the table held and takes over rows (count rows, or null).
    void reset(int** rows, int count)
    {
        freeRows(mRows, mCount);
        mRows = rows;
        mCount = count;
    }
    int** get() const { return mRows; }
    explicit operator bool() const { return mRows != nullptr; }
    [[nodiscard]] int** release()
    {
        int** rows = mRows;
        mRows = nullptr;
        return rows;
    }

private:
    int** mRows = nullptr;
    int mCount = 0;
};

// An output list of the mesh generator, which allocates with malloc.
struct CFree {
    void operator()(void* p) const { std::free(p); }
};
template <class T> using MallocList = std::unique_ptr<T[], CFree>;

// The output lists of one mesh generator run, released with free.
struct MeshOutput {
    triangulateio io{};
    MeshOutput() = default;
    ~MeshOutput();
    MeshOutput(const MeshOutput&) = delete;
    MeshOutput& operator=(const MeshOutput&) = delete;
};

// Frees the model's triangulation (triangles, marks, edges, adjacency and
// neighbour table) and sets both counts to 0; points, break lines and hull
// stay.
void freeTin(CDtm& m);

// Rebuilds the survey database's handle map from its point list, after
// entries were removed from the list.
void rebuildSurveyIndex(CSiteWork& sw);

// What a purge of the survey database read of each point it kept, in list
// order: the model point that point makes, and its handle as the drawing
// writes it where that differs from the list's text.
struct PurgeRead {
    std::vector<DtmPoint> points;
    std::vector<std::pair<std::size_t, std::wstring>> otherHandles;
    bool whole = true; // every entry read and kept
};
// The model point a survey point read from the drawing makes: its id the
// survey index of its handle, as read.
DtmPoint modelPoint(const SurvPoint& sp);

// The purge of CDtm::packSteinerPoints; with read, what it read is kept
// there.
void purgeSurvey(CSiteWork& sw, PurgeRead* read);

// ---- The TIN build --------------------------------------------------------------

// The mesh generator's switches for a build with the model's minimum angle
// (degrees, 0 none) and number of contour break segments.
ZWQVDTM_FOR_TEST std::wstring tinSwitches(double minAngle, int contourPairs);
// Prints on the command line each segment of in that the run's output out
// does not hold as a chain of its segments; the number printed.
ZWQVDTM_FOR_TEST int reportLeftOutBreakLines(const triangulateio& in, const triangulateio& out);
// Prints on the command line each input vertex that a segment of in passes
// through between its ends (a chain of the output's segments leads through
// it) where the segment, interpolated between the heights of its ends,
// differs from the vertex's height by more than limit; heights holds one a
// vertex of in. The number printed.
ZWQVDTM_FOR_TEST int reportPointsOnBreakLines(const triangulateio& in, const triangulateio& out,
                                              const std::vector<double>& heights, double limit);

// A break line as the generator took it: its two ends with their
// elevations.
struct BreakLine {
    double ax, ay, az;
    double bx, by, bz;
};
// What the break lines through a point say of its elevation: each line
// interpolated along itself at the point; the lowest and highest of these,
// their mean and the number of lines (0: no line passes through the point).
struct CrossingHeights {
    double low = 0.0;
    double high = 0.0;
    double mean = 0.0;
    int lines = 0;
};
// The elevations the lines through (x, y) give there. A line passes
// through the point when the point lies on it between its ends, within the
// rounding of a crossing the generator computed.
ZWQVDTM_FOR_TEST CrossingHeights crossingHeights(const std::vector<BreakLine>& lines, double x,
                                                 double y);

// ---- Edge look-up table ---------------------------------------------------

// One record per edge: its number (1-based) and its two point numbers, the
// lower first. The table is sorted by lower, then higher point number.
struct EdgeRecord {
    int edge;
    int lo;
    int hi;
};

// The three-way comparison the table is sorted by (never 0 for two records).
ZWQVDTM_FOR_TEST int compareEdgeRecords(const void* a, const void* b);
// Fills and sorts the table from an edge list of count rows (point numbers
// in either order). False when memory runs out.
ZWQVDTM_FOR_TEST bool buildEdgeTable(int** edgeRows, int count, std::vector<EdgeRecord>& table);

// The edges grouped by lower point number, with the position of each
// group, so that an edge is found without a search: the TIN build and the
// neighbour table look up every side of every triangle. A group holds only
// the higher numbers (and, beside them, the edge numbers), so that a
// look-up reads one short run of memory.
class ZWQVDTM_FOR_TEST EdgeIndex {
public:
    // False when memory runs out.
    bool build(int** edgeRows, int count);
    // Number of the edge joining point numbers p and q (either order); -1.
    int find(int p, int q) const;

private:
    std::vector<int> mFirst; // group of lower number k: mFirst[k] .. mFirst[k + 1] - 1
    std::vector<int> mHigher;
    std::vector<int> mEdge;
};
// Index of the first record whose lower number is key, by bisection between
// lo and hi (inclusive); -1 when none.
ZWQVDTM_FOR_TEST int findFirstEdgeRecord(const EdgeRecord* table, int lo, int hi, int key);
// Number of the edge joining point numbers p and q (either order); -1.
ZWQVDTM_FOR_TEST int findEdgeNumber(const EdgeRecord* table, int count, int p, int q);
// Edge numbers of (lo, mid), (mid, hi) and (lo, hi) for a triangle whose
// point numbers sorted are lo < mid < hi; 0, or -1 when one is missing.
ZWQVDTM_FOR_TEST int findTriangleEdges(const EdgeRecord* table, int count, int lo, int mid, int hi,
                                       int& e1, int& e2, int& e3);

// ---- Drawing the triangles ---------------------------------------------------

// Whether the edge (x1, y1)-(x2, y2) is drawn in the view window [xmin,
// xmax] x [ymin, ymax]: decided side by side, left, right, bottom, top.
ZWQVDTM_FOR_TEST bool edgeMayShow(double x1, double y1, double x2, double y2, double xmin,
                                  double ymin, double xmax, double ymax);
// The face colour of a triangle of mean elevation zmean on the ramp of count
// colours from first (the highest) over zmin .. zmax, kept within 1 .. 255;
// first for a flat range.
ZWQVDTM_FOR_TEST int faceColour(double zmean, double zmin, double zmax, int first, int count);
// Sends faces behind the other entities, as the hatches go: the model's
// faces (TriToFace) and the band map's.
void facesToBack(const ZcDbObjectIdArray& faces);

// The three-way comparison of SortPts records by x, then y.
ZWQVDTM_FOR_TEST int comparePointRecords(const void* a, const void* b);

// ---- The change log of a model being recorded (DtmState.cpp) ----------------
//
// Each member that changes a model's points, triangulation or break lines
// tells the log that records the model (DtmChangeLog.h) before it changes
// anything; nothing happens for a model no log records. False when the log
// needed memory it could not have: the member must then leave the model as
// it is, as when its own memory runs out.

// Triangle t (0-based) is about to be marked deleted, and the edges
// (0-based, -1 for none) to lose one use each.
bool logDeletion(CDtm& m, int t, const int edges[3]) noexcept;
// The point-pair break line (p, q) is about to be appended.
bool logPtBrklineAdded(CDtm& m, int p, int q) noexcept;
// The point-pair break lines are about to be cleared: the log takes them
// over (the model's are then null) or leaves them to be freed.
bool logPtBrklinesCleared(CDtm& m) noexcept;
// Any other change; emptying: the change empties the model (clearMemory),
// and the log takes its triangulation over rather than copying it.
bool logChange(CDtm& m, bool emptying = false) noexcept;
// The model goes: no log records it any more.
void forgetLoggedModel(const CDtm& m) noexcept;

} // namespace dtm

#endif // TERRAIN_DTMPRIVATE_H
