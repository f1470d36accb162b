// PolygonFunctions.h - plane polygon areas, intersections and simplicity.
//
// The free polygon functions of the terrain library: the slope analysis
// weights triangle inclinations by their overlap with grid cells, and the
// band hatching and volumes cut triangles at a boundary with them. They keep
// no state between calls and show nothing, except that a fault other than
// exhausted memory is printed on the command line before its result.
//
// Polygons are rings of vertices in order, open or closed (the first vertex
// repeated at the end), in either orientation; only x and y take part in the
// plane computations. Coordinates are drawing units (metres), areas square
// units.
//
// Output arrays: callers set every output pointer to null before a call,
// read the outputs only when the result says there is an intersection, and
// release each non-null array with zcdbFree (host/include/ZcMem.h). A
// contour set is a count, an int array of vertex counts (one per contour) and
// flat coordinate arrays holding the contours one after another, contour i
// beginning at the sum of the counts before it, without a repeated closing
// vertex.
#ifndef TERRAIN_POLYGONFUNCTIONS_H
#define TERRAIN_POLYGONFUNCTIONS_H

#include <vector>

#include "ZWQVDtm_export.h"
#include "ZcDbCore.h"
#include "ZcGe.h"

class ZcDbCurve;

// Returned by the intersection functions instead of an area when the host
// allocator ran out of memory; nothing is written to the outputs then. Every
// other result of those functions is an area and never negative, so callers
// that only test for a positive area skip the failure, and callers that sum
// or subtract areas must test for it first.
inline constexpr double kPolygonOutOfMemory = -1.0;
// Returned the same way when the clipper cannot take the input: a coordinate
// that is not finite, or one so large that the arithmetic overflows.
inline constexpr double kPolygonClipFailed = -2.0;

// Results of PolyPolyIntersection, in the host's vocabulary.
inline constexpr int kPolygonsOverlap = 0;
inline constexpr int kPolygonsApart = RTNONE;
inline constexpr int kPolygonCurveUnreadable = RTERROR;
// The suite's code for exhausted memory; the outputs are not written then.
inline constexpr int kPolygonIntersectionOutOfMemory = Zcad::eOutOfMemory;
// The clipper could not take the input (see kPolygonClipFailed).
inline constexpr int kPolygonIntersectionFailed = RTERROR;

// Plane area of a polygon, never negative. A last vertex equal to the first
// in x and y is left out; fewer than three vertices give 0.
ZWQVDTM_EXPORT double polygonArea(const std::vector<ZcGePoint3d>& points);
// The same over n vertices given as two arrays; n <= 0 or null arrays give 0.
ZWQVDTM_EXPORT double polygonArea(const double* xs, const double* ys, int n);

// Intersection of two plane polygons by scan-beam clipping (each polygon read
// under the even-odd rule). Returns the area of the intersection. found is
// set to true exactly when the intersection has at least one contour; then
// contourCount, vertexCounts, xs and ys are written (the caller owns the
// three arrays). Otherwise found is false, the result is 0 and contourCount
// and the pointers are left as they were. Polygons of fewer than three
// distinct vertices intersect nothing. Contours run counter-clockwise (a
// hole, which only self-crossing polygons can make, clockwise); two
// pieces of the intersection that meet at a single point may come back as
// one contour passing that point twice. kPolygonOutOfMemory when memory ran
// out, kPolygonClipFailed when the clipper cannot take the input (found
// false, outputs untouched in both cases).
ZWQVDTM_EXPORT double PolyPolyInterArea2(const std::vector<ZcGePoint3d>& a,
                                         const std::vector<ZcGePoint3d>& b, bool& found,
                                         int& contourCount, int*& vertexCounts, double*& xs,
                                         double*& ys);

// Area of the intersection of two plane polygons, decided on a common
// integer grid so that shared vertices and common edges are handled
// consistently, measured on the real coordinates. crossed is set to whether
// any edge of a crosses an edge of b; with fewer than three points in either
// polygon the result is 0 and crossed is left as it was. All points on one
// vertical or horizontal line give 0 with crossed false.
// kPolygonOutOfMemory when memory ran out.
ZWQVDTM_EXPORT double PolyPolyInterArea(const std::vector<ZcGePoint2d>& a,
                                        const std::vector<ZcGePoint2d>& b, bool& crossed);

// The same area for polygons with elevations (open rings, best given
// counter-clockwise, as the contour tracing expects), and the intersection
// contours themselves: polygon vertices keep their own z, a crossing of the
// two boundaries takes the z interpolated along the crossing edge of a.
// crossed and contourCount are set (crossed false and contourCount 0 first)
// unless either polygon has fewer than three points; the four arrays are
// written only when contourCount is at least 1. The contours are traced
// from the crossings; where the traced pieces do not bound the area (as can
// happen where the boundaries share vertices) they are the scan-beam
// clipper's contours instead, with the same elevations. kPolygonOutOfMemory
// when memory ran out, kPolygonClipFailed when the clipper was needed and
// could not take the input (arrays untouched in both cases).
ZWQVDTM_EXPORT double PolyPolyInterArea(const std::vector<ZcGePoint3d>& a,
                                        const std::vector<ZcGePoint3d>& b, bool& crossed,
                                        int& contourCount, int*& vertexCounts, double*& xs,
                                        double*& ys, double*& zs);

// The intersection of the regions of two curves (lightweight, 2D or 3D
// polylines, or any curve whose vertices SiteUtil::getPolyVertices reads),
// by the 3D PolyPolyInterArea above on their outlines: arcs are followed
// within a millimetre, enclosing their own area; z is each vertex's elevation (a
// lightweight polyline's elevation, interpolated along an arc),
// and a clockwise curve is taken in reverse order so that both run
// counter-clockwise as the contour tracing expects. A closed curve and an
// open one that ends on its first vertex are the same polygon; an open one
// is closed by its chord. area gets the intersection area and crossed,
// contourCount and the arrays are written as by the 3D PolyPolyInterArea
// (a curve of fewer than three vertices leaves crossed and contourCount as
// they were). Returns kPolygonsOverlap when the area is positive,
// kPolygonsApart when it is 0 (disjoint, or touching at points or along
// edges only); kPolygonCurveUnreadable, with nothing written, when either
// curve is null, cannot be read or encloses no area (so that its turning
// is unknown); kPolygonIntersectionOutOfMemory, with area and the arrays
// not written, when memory ran out; kPolygonIntersectionFailed, likewise,
// when the clipper cannot take the curves' vertices.
[[nodiscard]] ZWQVDTM_EXPORT int PolyPolyIntersection(const ZcDbCurve* a, const ZcDbCurve* b,
                                                      double& area, bool& crossed,
                                                      int& contourCount, int*& vertexCounts,
                                                      double*& xs, double*& ys, double*& zs);

// Whether the polygon's edges meet nowhere but at their shared vertices
// (x and y only). Repeated vertices are skipped; polygons of one or two
// points, or of an empty list, are reported simple; three collinear points
// are not.
ZWQVDTM_EXPORT bool isPolygonSimple(const std::vector<ZcGePoint3d>& polygon);

// Cuts a polygon into triangles by a constrained Delaunay triangulation of
// its vertices (a vertex equal in x and y to its predecessor is dropped),
// with the polygon's sides forced as triangle edges when it is simple and
// has more than four vertices. Triangle k is entries 3k, 3k + 1 and 3k + 2
// of xs, ys and zs, its corners counter-clockwise with the vertices' own z.
// insideOnly false delivers every triangle of the vertices' convex hull;
// true only those whose centroid lies strictly inside the polygon. Returns
// the number of triangles delivered and hands the three arrays to the
// caller (zcdbFree), also when that number is 0. Fewer than three vertices,
// or three whose doubled area is at most 1e-6 in absolute value, give 0 and
// leave the outputs untouched; so does a polygon the triangulation cannot
// take (all vertices on one line, no memory). The survey database and the
// drawing are not touched.
[[nodiscard]] ZWQVDTM_EXPORT int TriangulatePolygon(const std::vector<ZcGePoint3d>& polygon,
                                                    double*& xs, double*& ys, double*& zs,
                                                    bool insideOnly);

#endif // TERRAIN_POLYGONFUNCTIONS_H
