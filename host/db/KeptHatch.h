// KeptHatch.h - a hatch kept as read, one bounded by edges (lines, arcs,
// elliptical arcs, splines) as other programs store a boundary that is not
// a polyline: where its loops lie, the hatch moved, turned and scaled in its
// groups, and its links to the objects that bound it.
//
// Its groups stay as the file gave them; only the values a transform
// changes are written anew, and a group is read as the drawing format lays
// out a hatch's loops, edge by edge, or not at all.
#ifndef HOST_DB_KEPTHATCH_H
#define HOST_DB_KEPTHATCH_H

#include "ZcDbEntities.h"

#include <cstdint>
#include <vector>

namespace host::kepthatch {
using Group = ZcDbProxyEntity::Group;

// The box of the hatch's loops in world coordinates: its edges (a spline by
// its control and fit points) and polyline loops, in its plane at its
// elevation. False when its groups do not hold loops as the format lays
// them out, or a value there is no number.
bool extents(const std::vector<Group>& groups, ZcDbExtents& ext);

// The hatch carried by m: its loops' points, the radii and angles of its
// arcs (a mirror reverses their turn), the axes of its elliptical arcs,
// its splines' tangents, its bulges (negated by a mirror), its pattern (as
// the host's own hatch carries its pattern), its seed points, its
// elevation and its normal. False, with nothing changed, when its groups do
// not hold loops as the format lays them out or a value there is no
// number.
bool transform(std::vector<Group>& groups, const ZcGeMatrix3d& m);

// The handles of the objects that bound its loops (the 330 groups after
// each loop's 97), in order; a group that holds no handle gives 0. Empty
// for groups that do not hold loops as the format lays them out.
std::vector<std::uint64_t> boundary(const std::vector<Group>& groups);

// The hatch no longer associative: its 71 made 0 and each loop's 97 made 0,
// the 330 groups after it dropped. False, with nothing changed, for groups
// that do not hold loops as the format lays them out.
bool unlink(std::vector<Group>& groups);

} // namespace host::kepthatch

#endif // HOST_DB_KEPTHATCH_H
