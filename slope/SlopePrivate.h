// SlopePrivate.h - what the sources of the slope library share: its keys, its
// messages (SlopeMessages.h), handle texts, reading boundary rings (arcs
// followed) from the drawing, polygon intersection with its arrays released,
// and scoped guards for the host state an analysis step changes.
#ifndef SLOPE_SLOPEPRIVATE_H
#define SLOPE_SLOPEPRIVATE_H

#include <cwchar>
#include <string_view>
#include <vector>

#include "CSlopeManager.h"
#include "SlopeMessages.h"
#include "DisplayPause.h"
#include "ProgressMeterGuard.h"
#include "ZWQVSlope_export.h"
#include "ZcDbDatabase.h"
#include "ZcDbObjects.h"
#include "ZcEd.h"
#include "ZcGe.h"

// Internals the library's own tests call: exported, but not in the public
// header.
#define ZWQVSLOPE_FOR_TEST ZWQVSLOPE_EXPORT

namespace slope {

// ---- Keys ---------------------------------------------------------------------

inline constexpr const wchar_t* kDictionaryKey = L"SLOPE_DICTIONARY";
inline constexpr const wchar_t* kAppName = L"SLOPEMAN";
inline constexpr const wchar_t* kContourApp = L"QUARVELO";

// Below this an area counts as none.
inline constexpr double kAreaEps = 1e-8;

// ---- Handle texts -------------------------------------------------------------

// Copies text into a handle member; false, member untouched, when it is over
// 16 characters. Null stores the empty text.
bool setHandle(wchar_t (&member)[kSlopeHandleSize], const wchar_t* text);
// Erases the entity of a handle when it resolves and empties the handle;
// a handle that does not resolve is kept.
void eraseByHandle(wchar_t (&member)[kSlopeHandleSize]);
// The same for a handle held in a list entry: true when it was erased.
bool eraseByHandle(const wchar_t* handle);

// ---- Rings and polygons -------------------------------------------------------

using Ring = std::vector<ZcGePoint3d>;

// The plan outline (z 0) of a curve named by handle: its vertices, with
// bulged sides followed within a millimetre, enclosing each arc's own area;
// an open curve is closed by its chord. With orient, the ring is reversed
// when the host does not report it counter-clockwise, so that every ring
// read so runs the same way. False when the handle does not resolve, the
// entity is no curve or its vertices cannot be read.
bool readRing(const wchar_t* handle, Ring& ring, bool orient);
// The first four vertices of a cell boundary (its corners, bulges left
// aside); false when fewer or unreadable.
bool readCellCorners(const wchar_t* handle, Ring& ring);
// The corners of a cell record as a ring LB, RB, RU, LU.
Ring cellRing(const CCell& cell);

// The result of intersecting two plane polygons: its area and its contours.
struct Overlap {
    double area = 0.0;
    bool failed = false;      // not measured: memory ran out, or the clipper failed
    bool outOfMemory = false; // the failure was memory
    std::vector<Ring> contours;
};
// Area of the intersection of a and b (contours only when wanted); the
// intersection's arrays are released here. A failure of the clipper (not of
// memory) is printed here; memory is left to the caller's report.
ZWQVSLOPE_FOR_TEST Overlap intersect(const Ring& a, const Ring& b, bool wantContours);

// ---- Host state ----------------------------------------------------------------

// Prints by the wide-printf rules on the command line.
void print(const wchar_t* text);

// Prints "메모리가 부족합니다" on the command line.
void reportOutOfMemory();

// Whether the manager should write its record after a step.
inline bool storesRecord(const CSlopeManager& m)
{
    return !m.noStore;
}

// Writes the manager's record. An analysis without regions or grid cells
// has nothing to store (the record in the drawing stays as it was); any
// other failure is printed with the store's result, and the work done
// stands.
void writeRecord(CSlopeManager& m);
// The same after a step, unless the manager stores no record.
void storeStep(CSlopeManager& m);

// Rebuilds activeCells from gridCells: copies of the cells whose effective
// area exceeds 1e-8 in absolute value, in order.
void rebuildActiveCells(CSlopeManager& m);

// True when the effective area of a cell counts (above 1e-8 in absolute
// value and not kNoValue).
inline bool hasArea(const CCell& c)
{
    return c.effectiveArea != kNoValue &&
           (c.effectiveArea > kAreaEps || c.effectiveArea < -kAreaEps);
}

} // namespace slope

#endif // SLOPE_SLOPEPRIVATE_H
