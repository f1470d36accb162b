// PolyPolyIntersection.cpp - the intersection contours of two drawing
// curves, by the contour tracing on their vertices.
//
// The tracing expects counter-clockwise polygons; a curve's turning comes
// from the host's own area of the curve, so a curve that encloses nothing
// has no turning and is refused rather than guessed. A curve's arcs are
// followed within a millimetre by an outline that encloses their area:
// chords would cut off the area between them and the arcs.
#include "PolygonFunctions.h"

#include <algorithm>
#include <new>
#include <vector>

#include "BoundaryArcs.h"
#include "CatchReport.h"
#include "SiteUtil.h"

namespace {

// The curve's outline as a counter-clockwise polygon; false when the
// curve cannot be read or has no turning.
bool readPolygon(const ZcDbCurve* curve, std::vector<ZcGePoint3d>& polygon)
{
    if (!curve)
        return false;
    std::vector<TPolyVertex> vertices;
    if (SiteUtil::getPolyVertices(curve, vertices) != 0)
        return false;
    bool ccw = false;
    if (SiteUtil::getTurnOfPolygon(curve, ccw) != 0)
        return false;
    polygon = qv::geom::flattenArcsKeepingArea(
        vertices, (SiteUtil::getPolylineFlag(curve) & 1) != 0, qv::geom::kBoundarySagitta);
    if (!ccw)
        std::reverse(polygon.begin(), polygon.end());
    return true;
}

} // namespace

int PolyPolyIntersection(const ZcDbCurve* a, const ZcDbCurve* b, double& area, bool& crossed,
                         int& contourCount, int*& vertexCounts, double*& xs, double*& ys,
                         double*& zs)
{
    try {
        std::vector<ZcGePoint3d> pa, pb;
        if (!readPolygon(a, pa) || !readPolygon(b, pb))
            return kPolygonCurveUnreadable;
        double result = PolyPolyInterArea(pa, pb, crossed, contourCount, vertexCounts, xs, ys, zs);
        // Out of memory must not read as "no overlap" to a caller that
        // only tells overlap from none.
        if (result == kPolygonOutOfMemory)
            return kPolygonIntersectionOutOfMemory;
        if (result == kPolygonClipFailed)
            return kPolygonIntersectionFailed;
        area = result;
        return result > 0.0 ? kPolygonsOverlap : kPolygonsApart;
    } catch (const std::bad_alloc&) {
        return kPolygonIntersectionOutOfMemory;
    } catch (...) {
        qv::report::caught(L"PolyPolyIntersection");
        return kPolygonCurveUnreadable;
    }
}
