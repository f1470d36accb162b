// BoundaryArcs.h - a curve's bulged segments followed as their arcs, for
// every reader that measures or cuts by a boundary.
//
// A boundary is read as its vertices; a bulged side between two of them is
// an arc, and taking it as its chord measures a different region: a
// rectangle with one side bulged to a half circle loses a sixth of its
// area. The terrain model and the slope grid read their boundaries through
// these functions so that both follow an arc alike.
#ifndef UTIL_BOUNDARYARCS_H
#define UTIL_BOUNDARYARCS_H

#include <vector>

#include "QVTypes.h"
#include "ZWQVUtil_export.h"
#include "ZcGe.h"

namespace qv::geom {

// How far (drawing units, metres) a boundary's arcs may stray from the
// chords they are followed by.
inline constexpr double kBoundarySagitta = 1e-3;

// Appends the points that divide the arc from a to b (a's bulge) into
// steps equal parts, a and b left out; their elevations run from a's to
// b's. Nothing for a straight segment, coinciding ends or fewer than 2
// steps.
ZWQVUTIL_EXPORT void appendArcPoints(const TPolyVertex& a, const TPolyVertex& b, int steps,
                                     std::vector<ZcGePoint3d>& out);
// The number of equal parts into which the arc from a to b is cut so that
// no chord lies farther than maxSagitta from it; 1 for a straight segment
// or an arc that stays that close to its chord. Arcs of absurd radii are
// cut into at most 65,536 parts.
ZWQVUTIL_EXPORT int arcSteps(const TPolyVertex& a, const TPolyVertex& b, double maxSagitta);
// The outline of a curve's vertices (SiteUtil::getPolyVertices) with every
// bulged segment followed as its arc within maxSagitta: each vertex, then
// the points of the arc that starts there. closed: also the arc from the
// last vertex back to the first (which is not repeated). Straight segments
// add no points, so a curve without bulges gives exactly its vertices.
ZWQVUTIL_EXPORT std::vector<ZcGePoint3d> flattenArcs(const std::vector<TPolyVertex>& vertices,
                                                     bool closed, double maxSagitta);
// The outline of a curve's vertices for a boundary that is measured: each
// arc is cut where it reaches farthest in x or y and into equal parts
// within maxSagitta between, and each part is followed by two chords
// through a point a little beyond the arc, so that the part encloses
// exactly the arc's area (the sector of the part and the fan of its two
// chords about the centre are equal). Chords alone lie inside the arc and
// lose its segments: 2 m^2 on a circle of 500 m. The outline strays from
// the arc by at most a third of maxSagitta outward, within the arc's
// extents, and maxSagitta inward; an arc that stays closer to its chord
// than that still gets its point, as its segment still counts. A segment
// whose arc rises less than a micrometre above its chord is straight.
// closed as for flattenArcs.
ZWQVUTIL_EXPORT std::vector<ZcGePoint3d>
flattenArcsKeepingArea(const std::vector<TPolyVertex>& vertices, bool closed, double maxSagitta);

} // namespace qv::geom

#endif // UTIL_BOUNDARYARCS_H
