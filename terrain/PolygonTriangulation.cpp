// PolygonTriangulation.cpp - a polygon cut into triangles for the volumes,
// surface areas and band hatches inside a boundary.
//
// The polygon's vertices go straight to the mesh generator: no terrain
// model is built, so the survey database and the drawing stay untouched
// (a terrain build would purge or add survey points) and no message box
// interrupts the caller's loop over thousands of pieces.
#include <cmath>
#include <vector>

#include "CDtm.h"
#include "CatchReport.h"
#include "DtmPrivate.h"
#include "PolygonFunctions.h"
#include "QVMesh.h"
#include "SiteUtil.h"
#include "Trigo2W.h"
#include "ZcDb.h"

namespace {

// Elevation of a vertex the generator made: on the nearest side of the ring,
// at the nearest point of that side.
double ringElevation(const std::vector<ZcGePoint3d>& ring, double x, double y)
{
    double best = -1.0;
    double z = 0.0;
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i) {
        const ZcGePoint3d& a = ring[i];
        const ZcGePoint3d& b = ring[(i + 1) % n];
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double len2 = dx * dx + dy * dy;
        double t = len2 > 0.0 ? ((x - a.x) * dx + (y - a.y) * dy) / len2 : 0.0;
        t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
        const double d = std::hypot(a.x + t * dx - x, a.y + t * dy - y);
        if (best < 0.0 || d < best) {
            best = d;
            z = a.z + t * (b.z - a.z);
        }
    }
    return z;
}

} // namespace

int TriangulatePolygon(const std::vector<ZcGePoint3d>& polygon, double*& xs, double*& ys,
                       double*& zs, bool insideOnly)
{
    try {
        std::vector<ZcGePoint3d> ring;
        ring.reserve(polygon.size());
        for (std::size_t k = 0; k < polygon.size(); ++k)
            if (k == 0 ||
                Dist2(polygon[k].x, polygon[k].y, polygon[k - 1].x, polygon[k - 1].y) > 0.0)
                ring.push_back(polygon[k]);
        const std::size_t count = ring.size();
        if (count < 3)
            return 0;
        if (count == 3) {
            // Twice the signed area, as CDtm::triArea gives it.
            const double area2 = ring[0].x * ring[1].y - ring[1].x * ring[0].y +
                                 ring[1].x * ring[2].y - ring[2].x * ring[1].y +
                                 ring[2].x * ring[0].y - ring[0].x * ring[2].y;
            if (std::fabs(area2) <= 1e-6)
                return 0;
        }
        const bool withSides = count > 4 && isPolygonSimple(ring);
        // A closing copy of the first vertex is the same vertex of the mesh.
        std::vector<ZcGePoint3d> verts = ring;
        if (verts.size() > 3 && verts.back().x == verts.front().x &&
            verts.back().y == verts.front().y)
            verts.pop_back();
        const int n = static_cast<int>(verts.size());
        std::vector<double> xy(2 * verts.size());
        for (int i = 0; i < n; ++i) {
            xy[2 * static_cast<std::size_t>(i)] = verts[static_cast<std::size_t>(i)].x;
            xy[2 * static_cast<std::size_t>(i) + 1] = verts[static_cast<std::size_t>(i)].y;
        }
        std::vector<int> sides;
        if (withSides)
            for (int i = 1; i <= n; ++i) {
                sides.push_back(i - 1);
                sides.push_back(i % n);
            }
        triangulateio in{};
        in.pointlist = xy.data();
        in.numberofpoints = n;
        in.segmentlist = sides.empty() ? nullptr : sides.data();
        in.numberofsegments = static_cast<int>(sides.size() / 2);
        dtm::MeshOutput out;
        triangulate(L"QzecpS1Y", &in, &out.io, nullptr, 0, nullptr);
        const int T = out.io.numberoftriangles;
        if (T <= 0)
            return 0;

        ZcDbPolyline boundary(static_cast<unsigned>(ring.size()));
        if (insideOnly) {
            for (std::size_t i = 0; i < ring.size(); ++i)
                boundary.addVertexAt(static_cast<unsigned>(i), ZcGePoint2d(ring[i].x, ring[i].y),
                                     0.0, -1.0, -1.0);
            boundary.setClosed(true);
        }
        double* ox = dtm::allocArray<double>(3LL * T);
        double* oy = dtm::allocArray<double>(3LL * T);
        double* oz = dtm::allocArray<double>(3LL * T);
        if (!ox || !oy || !oz) {
            zcdbFree(ox);
            zcdbFree(oy);
            zcdbFree(oz);
            return 0;
        }
        const int nOut = out.io.numberofpoints;
        int kept = 0;
        for (int t = 0; t < T; ++t) {
            double cx[3], cy[3], cz[3];
            bool valid = true;
            for (int k = 0; k < 3; ++k) {
                const int v = out.io.trianglelist[3 * t + k];
                if (v < 0 || v >= nOut) {
                    valid = false;
                    break;
                }
                cx[k] = out.io.pointlist[2 * v];
                cy[k] = out.io.pointlist[2 * v + 1];
                cz[k] = v < n ? verts[static_cast<std::size_t>(v)].z
                              : ringElevation(verts, cx[k], cy[k]);
            }
            if (!valid)
                continue;
            if (insideOnly) {
                const double c[3] = {(cx[0] + cx[1] + cx[2]) / 3.0, (cy[0] + cy[1] + cy[2]) / 3.0,
                                     0.0};
                int where = 0;
                if (SiteUtil::isPtInPolyline(&boundary, c, where, 1e-8) != 0 || where != 1)
                    continue;
            }
            for (int k = 0; k < 3; ++k) {
                ox[3 * kept + k] = cx[k];
                oy[3 * kept + k] = cy[k];
                oz[3 * kept + k] = cz[k];
            }
            ++kept;
        }
        xs = ox;
        ys = oy;
        zs = oz;
        return kept;
    } catch (...) {
        qv::report::caught(L"TriangulatePolygon");
        return 0;
    }
}
