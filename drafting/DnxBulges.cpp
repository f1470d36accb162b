// DnxBulges.cpp - bulges of polyline arcs: the arc through three points,
// the piece of a polyline segment cut at a point, and a vertex list run the
// other way with every arc keeping its shape.
#include "DNXUtil.h"

#include <cmath>

#include "DnxGeometry.h"
#include "ZcCurveKernel.h"
#include "ZcDbEntities.h"

double DNXUtil::getBulge(double x1, double y1, double x2, double y2, double x3, double y3)
{
    const double magnitude = std::fabs(host::curve::bulgeFromThreePoints(
        ZcGePoint2d(x1, y1), ZcGePoint2d(x2, y2), ZcGePoint2d(x3, y3)));
    return CCW2(x1, y1, x2, y2, x3, y3) < 0 ? -magnitude : magnitude;
}

double DNXUtil::getBulgeByPL(const ZcDbPolyline* pl, double x, double y, int forward)
{
    if (!pl)
        return 0.0;
    double t = 0.0, end = 0.0;
    if (pl->getParamAtPoint(ZcGePoint3d(x, y, pl->elevation()), t) != Zcad::eOk ||
        pl->getEndParam(end) != Zcad::eOk)
        return 0.0;
    const double i = std::floor(t);
    // The piece runs from the point to the segment's end vertex, or from its
    // start vertex to the point; the kernel's parameter runs along the arc,
    // so its share of the parameter is its share of the included angle.
    const double fraction = forward ? i + 1.0 - t : t - i;
    if (i + 1.0 > end || !(fraction > 0.0))
        return 0.0;
    double bulge = 0.0;
    if (pl->getBulgeAt(static_cast<unsigned>(i), bulge) != Zcad::eOk)
        return 0.0;
    return dnx::partBulge(bulge, fraction);
}

int DNXUtil::reversePL(const std::vector<TPolyVertex>& in, std::vector<TPolyVertex>& out)
{
    const std::size_t n = in.size();
    if (n < 2)
        return static_cast<int>(out.size());
    // Run backwards, an arc keeps its circle and turns the other way: its
    // bulge changes sign.
    for (std::size_t i = n - 1; i >= 1; --i) {
        const double b = in[i - 1].bulge;
        out.emplace_back(in[i].x, in[i].y, in[i].z, std::fabs(b) < 0.001 ? 0.0 : -b);
    }
    out.emplace_back(in[0].x, in[0].y, in[0].z, 0.0);
    return static_cast<int>(out.size());
}
