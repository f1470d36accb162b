// SelectionGeometry.h - the geometric tests of the selection modes on an
// entity's plan outline (EntityShape.h): window, crossing, window and
// crossing polygons, fences and the distance of a pick.
#ifndef HOST_EDITOR_SELECTIONGEOMETRY_H
#define HOST_EDITOR_SELECTIONGEOMETRY_H

#include <vector>

#include "host_drawing/EntityShape.h"

namespace host {

bool shapeInsideWindow(const Shape& s, const Box2& w);
bool shapeCrossesWindow(const Shape& s, const Box2& w);
bool shapeInsidePolygon(const Shape& s, const std::vector<ZcGePoint2d>& polygon);
bool shapeCrossesPolygon(const Shape& s, const std::vector<ZcGePoint2d>& polygon);
bool shapeCrossesFence(const Shape& s, const std::vector<ZcGePoint2d>& fence);
// Plan distance from p to the outline (0 inside a filled area).
double shapeDistance(const Shape& s, const ZcGePoint2d& p);

// A point on an outline, or inside the polygon, counts as inside.
bool pointInPolygon(const std::vector<ZcGePoint2d>& polygon, const ZcGePoint2d& p);
bool primCrossesSegment(const Prim& prim, const ZcGePoint2d& p, const ZcGePoint2d& q);

} // namespace host

#endif // HOST_EDITOR_SELECTIONGEOMETRY_H
