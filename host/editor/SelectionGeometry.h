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
// What a pick at p meets of a shape: the plan distance from p to what is
// drawn of it (its outline, and the whole area of a text; none for a
// fill), and whether p lies inside one of its fills (or on its edge).
struct ShapeAtPick {
    double outline = 1e300;
    bool insideFill = false;
};
ShapeAtPick shapeAtPick(const Shape& s, const ZcGePoint2d& p);

// Whether every point of each shape's outline (its points, segments and
// arcs) lies within the distance of the other's; false when either has
// none. Arcs are compared by chords close to them, which widens the
// distance a little (by an eighth, more for arcs of thousands of chords).
bool shapesCoincide(const Shape& a, const Shape& b, double within);

// A point on an outline, or inside the polygon, counts as inside.
bool pointInPolygon(const std::vector<ZcGePoint2d>& polygon, const ZcGePoint2d& p);
bool primCrossesSegment(const Prim& prim, const ZcGePoint2d& p, const ZcGePoint2d& q);

} // namespace host

#endif // HOST_EDITOR_SELECTIONGEOMETRY_H
