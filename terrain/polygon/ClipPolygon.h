// ClipPolygon.h - the scan-beam polygon clipper under PolyPolyInterArea2.
//
// Private to the terrain library; the tests reach it through the symbols
// marked ZWQVDTM_FOR_TEST.
#ifndef TERRAIN_POLYGON_CLIPPOLYGON_H
#define TERRAIN_POLYGON_CLIPPOLYGON_H

#include <vector>

#include "ZWQVDtm_export.h"
#include "ZcGe.h"

#define ZWQVDTM_FOR_TEST ZWQVDTM_EXPORT

struct ClipVertex {
    double x;
    double y;
};

struct ClipContour {
    int count;
    ClipVertex* vertices;
};

// A set of contours, each a closed ring without a repeated closing vertex.
// Every array comes from zcdbAlloc.
struct ClipPolygon {
    int nContours = 0;
    int* holes = nullptr;
    ClipContour* contours = nullptr;
};

enum class ClipOperation { Intersection, Difference };

// Failed: a coordinate that is not finite, or input the sweep's arithmetic
// cannot order (slopes that overflow).
enum class ClipStatus { Done, OutOfMemory, Failed };

// One contour, not a hole, of the points' x and y in their order; false when
// memory ran out (out is then empty).
ZWQVDTM_FOR_TEST bool toClipPolygon(const std::vector<ZcGePoint3d>& points, ClipPolygon& out);

// The region of subject op clip, each polygon read under the even-odd rule,
// as non-overlapping contours: outer contours counter-clockwise, holes
// clockwise and flagged. result must be empty. On OutOfMemory and Failed
// the result is left empty.
ZWQVDTM_FOR_TEST ClipStatus clipPolygons(ClipOperation op, const ClipPolygon& subject,
                                         const ClipPolygon& clip, ClipPolygon& result);

// Releases every array of the polygon and leaves it empty.
ZWQVDTM_FOR_TEST void freeClipPolygon(ClipPolygon& polygon);

#endif // TERRAIN_POLYGON_CLIPPOLYGON_H
