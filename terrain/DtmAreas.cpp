// DtmAreas.cpp - plan and surface areas of triangles, polygons and the
// model, and the terrain profile along a line.
#include "CDtm.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "CSiteWork.h"
#include "CatchReport.h"
#include "PolygonFunctions.h"
#include "TrigoAngle.h"
#include "TriangleWalk.h"

// The areas are taken about a corner of the figure: the same sums
// algebraically, but on survey coordinates (hundreds of thousands of
// metres) the products of absolute coordinates leave only the last few
// digits for the area, and the band areas of a large site would no longer
// add up to its total.
double CDtm::triArea(double x1, double y1, double x2, double y2, double x3, double y3)
{
    // This is twice the signed area, positive for counterclockwise corners; callers do the
    // halving. Corners (0,0), (4,0), (0,3) give 4 * 3 - 0 * 0 = 12 for an area of 6.
    return (x2 - x1) * (y3 - y1) - (x3 - x1) * (y2 - y1);
}

void CDtm::triArea3D(const ZcGePoint3d tri[3], double& planArea, double& surfaceArea)
{
    // The plan area keeps the sign of the winding, while the surface area, half the length of a
    // cross product, is never negative.
    planArea = 0.5 * triArea(tri[0].x, tri[0].y, tri[1].x, tri[1].y, tri[2].x, tri[2].y);
    const ZcGeVector3d u = tri[1] - tri[0];
    const ZcGeVector3d v = tri[2] - tri[0];
    surfaceArea = 0.5 * u.crossProduct(v).length();
}

void CDtm::unitNormOfTri(const ZcGePoint3d tri[3], ZcGePoint3d& normal)
{
    const ZcGeVector3d n = (tri[1] - tri[0]).crossProduct(tri[2] - tri[0]);
    const double len = n.length();
    // A degenerate triangle leaves the normal as the caller set it, so callers must initialise it.
    // With a zero normal, polygonArea3D then returns 0.
    if (len == 0.0 || !std::isfinite(len))
        return;
    normal.set(n.x / len, n.y / len, n.z / len);
}

double CDtm::polygonArea(const ZcArray<ZcGePoint3d>& polygon, int n)
{
    n = std::max(0, std::min(n, int(polygon.length())));
    return ::polygonArea(std::vector<ZcGePoint3d>(polygon.begin(), polygon.begin() + n));
}

double CDtm::polygonArea3D(const ZcArray<ZcGePoint3d>& polygon, int n, const ZcGePoint3d& normal)
{
    if (normal.z == 0.0)
        return 0.0;
    const double len = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
    // Dividing by the cosine of the slope turns plan area into surface area. The normal need not
    // have unit length: (0, 3, 4) has length 5, so a plan area of 8 becomes 8 * 5 / 4 = 10.
    return polygonArea(polygon, n) * len / normal.z;
}

bool CDtm::SurfaceArea(double& surfaceArea, double& planArea, ZcDbCurve* boundary)
{
    // This exit leaves both outputs untouched; later failures can leave partial sums in them.
    if (nTri < 1 || !triangles)
        return false;
    surfaceArea = 0.0;
    planArea = 0.0;
    try {
        const int rc = dtm::walkTriangles(*this, boundary, this, [&](const ZcGePoint3d tri[3]) {
            double plan = 0.0, surface = 0.0;
            triArea3D(tri, plan, surface);
            surfaceArea += surface;
            planArea += plan;
        });
        return rc == 0;
    } catch (const std::bad_alloc&) {
        qv::report::caught(L"CDtm::SurfaceArea");
        return false;
    }
}

int CDtm::calcEleSect(const double p1[], const double p2[], std::vector<DP4>& out,
                      bool withContours, bool withSegments, double interval, bool crossFlag,
                      bool deletedAsOutside)
{
    CSiteWork* site = GetQVMain();
    if (!site)
        return 0;
    try {
        const int mode = deletedAsOutside ? 2 : 0;
        const double a[3] = {p1[0], p1[1], 0.0};
        const double b[3] = {p2[0], p2[1], 0.0};

        std::vector<DP4> work;
        if (withContours)
            calcLineSectWithCont(a, b, work, crossFlag);
        const double z1 = getElevTE(a[0], a[1], mode);
        if (z1 != kNoValue)
            work.emplace_back(0.0, z1, a[0], a[1]);
        if (withSegments && !site->segments.empty())
            site->calcLineSectWithSeg(a, b, work, crossFlag);
        const double z2 = getElevTE(b[0], b[1], mode);
        if (z2 != kNoValue)
            work.emplace_back(Dist2(a[0], a[1], b[0], b[1]), z2, b[0], b[1]);

        // Entries that compare equal keep their insertion order: contours, start point, segments,
        // end point. The duplicate test below then keeps the earliest of them.
        std::stable_sort(work.begin(), work.end(),
                         [](const DP4& l, const DP4& r) { return l < r; });
        // The azimuth is measured from the y axis, hence sine for x and cosine for y.
        const double azimuth = getAZM(a[0], a[1], b[0], b[1]);
        const double sinA = std::sin(azimuth), cosA = std::cos(azimuth);

        if (!work.empty() && work[0].second != kNoValue)
            out.push_back(work[0]);
        for (std::size_t i = 1; i < work.size(); ++i) {
            const DP4& prev = work[i - 1];
            const DP4& cur = work[i];
            // The distance is checked against the last point written, but the gap below starts at
            // the previous sorted entry, even if that one was dropped.
            if (!out.empty() && std::fabs(cur.first - out.back().first) <= 0.001)
                continue;
            const double gap = cur.first - prev.first;
            if (interval > 0.0 && gap > interval) {
                // The filling points divide the gap evenly rather than falling
                // on multiples of the interval.
                const int k = int((gap - 0.001) / interval);
                // A gap of 10 with interval 3 gives k = 3 and steps of 2.5. The 0.001 taken off
                // keeps an exact multiple from gaining an extra point: gap 9 gives k = 2 and steps
                // of 3, not 2.25.
                for (int j = 1; j <= k; ++j) {
                    const double d = gap / (k + 1) * j;
                    const double x = prev.third + sinA * d;
                    const double y = prev.fourth + cosA * d;
                    const double z = getElevTE(x, y, mode);
                    // Where the model gives no elevation the filling point is left out, so spacing
                    // there can exceed the interval.
                    if (z != kNoValue)
                        out.emplace_back(prev.first + d, z, x, y);
                }
            }
            out.push_back(cur);
        }
        // The count includes any points the caller already had in the vector, since this method
        // only appends.
        return int(out.size());
    } catch (const std::bad_alloc&) {
        qv::report::caught(L"CDtm::calcEleSect");
        return int(out.size());
    }
}
