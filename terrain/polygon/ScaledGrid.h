// ScaledGrid.h - the integer-grid method for the area of intersection of two
// polygons, shared by both forms of PolyPolyInterArea.
//
// The vertices of both polygons go onto one integer grid, their lowest bits
// nudged apart so that no vertex of one polygon lies on an edge of the other
// and no two edges of different polygons overlap there. Every topological
// decision (which edges cross, which way, which edges lie inside the other
// polygon) is taken on that grid with exact integer orientation tests, so the
// decisions agree with each other even where the real polygons share
// vertices or edges; the area itself is summed from the real coordinates.
#ifndef TERRAIN_POLYGON_SCALEDGRID_H
#define TERRAIN_POLYGON_SCALEDGRID_H

#include <cmath>
#include <cstdint>
#include <vector>

#include "ZcGe.h"

namespace polygon_detail {

struct ScaledVertex {
    int ix, iy;      // the vertex on the grid
    double x, y, z;  // its real coordinates and elevation
    int rx[2];       // smaller and larger ix of the edge to the next vertex
    int ry[2];       // the same for iy
    short crossings; // +1 per crossing where that edge enters the other polygon, -1 where it leaves
};

// The common frame of both polygons: their joint extent and the scales that
// map it onto the grid.
struct GridFrame {
    double minX = 1e38, minY = 1e38, maxX = -1e38, maxY = -1e38;
    double sx = 0.0, sy = 0.0;
};

// Number of points of a ring to use: a last point repeating the first
// exactly is left out.
template <typename P> int ringSize(const std::vector<P>& ring)
{
    int n = static_cast<int>(ring.size());
    if (n > 1 && ring[n - 1].x == ring[0].x && ring[n - 1].y == ring[0].y)
        --n;
    return n;
}

// Extends the frame by n points; false when a coordinate is not finite.
template <typename P> bool extendFrame(GridFrame& frame, const std::vector<P>& ring, int n)
{
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(ring[i].x) || !std::isfinite(ring[i].y))
            return false;
        frame.minX = std::fmin(frame.minX, ring[i].x);
        frame.maxX = std::fmax(frame.maxX, ring[i].x);
        frame.minY = std::fmin(frame.minY, ring[i].y);
        frame.maxY = std::fmax(frame.maxY, ring[i].y);
    }
    return true;
}

// Sets the scales; false when the extent has no width or no height (all
// points on one vertical or horizontal line: no area to find).
bool setScales(GridFrame& frame);

inline double elevationOf(const ZcGePoint2d&)
{
    return 0.0;
}
inline double elevationOf(const ZcGePoint3d& p)
{
    return p.z;
}

// Fills out[0..n] from the first n points with the polygon's nudge (0 for
// the first polygon, 2 for the second); out[n] repeats out[0].
template <typename P>
void fitRing(const GridFrame& frame, const std::vector<P>& ring, int n, int nudge,
             ScaledVertex* out)
{
    constexpr double kOffset = 2.5e8; // half the grid range of setScales
    for (int c = n - 1; c >= 0; --c) {
        ScaledVertex& v = out[c];
        int ix = static_cast<int>((ring[c].x - frame.minX) * frame.sx - kOffset);
        int iy = static_cast<int>((ring[c].y - frame.minY) * frame.sy - kOffset);
        v.ix = (ix & ~7) | (c & 1) | nudge;
        v.iy = (iy & ~7) | nudge;
        v.x = ring[c].x;
        v.y = ring[c].y;
        v.z = elevationOf(ring[c]);
    }
    if (n & 1)
        out[0].iy += 1;
    out[n] = out[0];
    for (int c = 0; c < n; ++c) {
        ScaledVertex& v = out[c];
        const ScaledVertex& w = out[c + 1];
        v.rx[0] = std::min(v.ix, w.ix);
        v.rx[1] = std::max(v.ix, w.ix);
        v.ry[0] = std::min(v.iy, w.iy);
        v.ry[1] = std::max(v.iy, w.iy);
        v.crossings = 0;
    }
}

// Orientation of p against the directed grid line q->r: positive when p lies
// to its left. Exact: the products reach 1e17, beyond what a double holds.
inline std::int64_t gridArea(const ScaledVertex& p, const ScaledVertex& q, const ScaledVertex& r)
{
    using I = std::int64_t;
    return I(q.ix) * r.iy - I(r.ix) * q.iy + I(p.ix) * (I(q.iy) - r.iy) +
           I(p.iy) * (I(r.ix) - q.ix);
}

// The trapezoid under the directed segment f->t with weight w. y is taken
// from the frame's bottom: the sum over closed boundaries is the same, and
// survey coordinates keep their digits.
inline double contribution(double fx, double fy, double tx, double ty, double w, double y0)
{
    return (tx - fx) * w * ((fy - y0) + (ty - y0)) / 2.0;
}

// Where the real segments p-q and r-s meet, for edges that cross on the
// grid. When the real segments miss each other (by less than the grid
// nudge), the point of p-q nearest to r-s.
void realCrossing(const ScaledVertex& p, const ScaledVertex& q, const ScaledVertex& r,
                  const ScaledVertex& s, double& x, double& y);

// Calls onCross(p, q, r, s, j, k) for every edge j of A (outer loop) and edge
// k of B that cross on the grid, p->q being the edge that passes from the
// left of the other edge to its right (p = A[j] when aFirst).
template <typename F>
void forEachCrossing(ScaledVertex* A, int na, ScaledVertex* B, int nb, F onCross)
{
    for (int j = 0; j < na; ++j) {
        for (int k = 0; k < nb; ++k) {
            const ScaledVertex& a0 = A[j];
            const ScaledVertex& b0 = B[k];
            if (!(a0.rx[0] < b0.rx[1] && b0.rx[0] < a0.rx[1] && a0.ry[0] < b0.ry[1] &&
                  b0.ry[0] < a0.ry[1]))
                continue;
            std::int64_t a1 = -gridArea(A[j], B[k], B[k + 1]);
            std::int64_t a2 = gridArea(A[j + 1], B[k], B[k + 1]);
            if ((a1 < 0) != (a2 < 0))
                continue;
            std::int64_t a3 = gridArea(B[k], A[j], A[j + 1]);
            std::int64_t a4 = -gridArea(B[k + 1], A[j], A[j + 1]);
            if ((a3 < 0) != (a4 < 0))
                continue;
            if (a1 < 0)
                onCross(A[j], A[j + 1], B[k], B[k + 1], j, k, true);
            else
                onCross(B[k], B[k + 1], A[j], A[j + 1], j, k, false);
        }
    }
}

// Winding count of Q around the grid point p (0 outside).
int windingAround(const ScaledVertex& p, const ScaledVertex* Q, int nq);

// The inner-edge walk of P against Q: starting from the winding count of Q
// around P[0], calls onEdge(i, count) for every edge i of P walked with a
// count that is not 0, then adds the edge's crossing counter to the count.
template <typename F>
void walkInnerEdges(const ScaledVertex* P, int np, const ScaledVertex* Q, int nq, F onEdge)
{
    int s = windingAround(P[0], Q, nq);
    for (int i = 0; i < np; ++i) {
        if (s != 0)
            onEdge(i, s);
        s += P[i].crossings;
    }
}

} // namespace polygon_detail

#endif // TERRAIN_POLYGON_SCALEDGRID_H
