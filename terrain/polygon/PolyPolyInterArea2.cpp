// PolyPolyInterArea2.cpp - intersection of two point polygons by the
// scan-beam clipper, with its contours handed to the caller.
#include "PolygonFunctions.h"

#include "ClipPolygon.h"
#include "HostArray.h"
#include "ZcMem.h"

namespace {

// Frees the three clip polygons of one call on every way out.
struct ClipGuard {
    ClipPolygon a, b, result;
    ~ClipGuard()
    {
        freeClipPolygon(a);
        freeClipPolygon(b);
        freeClipPolygon(result);
    }
};

} // namespace

double PolyPolyInterArea2(const std::vector<ZcGePoint3d>& a, const std::vector<ZcGePoint3d>& b,
                          bool& found, int& contourCount, int*& vertexCounts, double*& xs,
                          double*& ys)
{
    found = false;
    ClipGuard g;
    if (!toClipPolygon(a, g.a) || !toClipPolygon(b, g.b))
        return kPolygonOutOfMemory;
    switch (clipPolygons(ClipOperation::Intersection, g.a, g.b, g.result)) {
    case ClipStatus::OutOfMemory:
        return kPolygonOutOfMemory;
    case ClipStatus::Failed:
        return kPolygonClipFailed;
    case ClipStatus::Done:
        break;
    }
    if (g.result.nContours == 0)
        return 0.0;

    int total = 0;
    for (int i = 0; i < g.result.nContours; ++i)
        total += g.result.contours[i].count;
    polygon_detail::ContourArrays out;
    if (!out.allocate(g.result.nContours, total, 2))
        return kPolygonOutOfMemory;
    int* counts = out.counts;
    double* outX = out.axes[0];
    double* outY = out.axes[1];
    // Holes are subtracted: two simple polygons never meet in a region with
    // a hole, but self-crossing ones read under the even-odd rule can.
    double area = 0.0;
    int at = 0;
    for (int i = 0; i < g.result.nContours; ++i) {
        const ClipContour& c = g.result.contours[i];
        counts[i] = c.count;
        for (int k = 0; k < c.count; ++k) {
            outX[at + k] = c.vertices[k].x;
            outY[at + k] = c.vertices[k].y;
        }
        double part = polygonArea(outX + at, outY + at, c.count);
        area += g.result.holes[i] ? -part : part;
        at += c.count;
    }
    contourCount = g.result.nContours;
    vertexCounts = counts;
    xs = outX;
    ys = outY;
    found = true;
    return area > 0.0 ? area : 0.0;
}
