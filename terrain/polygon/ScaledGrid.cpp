// ScaledGrid.cpp - the integer-grid method: scales, crossing points, winding.
#include "ScaledGrid.h"

#include <algorithm>
#include <cfloat>

#include "TrigoLine.h"

namespace polygon_detail {

bool setScales(GridFrame& frame)
{
    constexpr double kGrid = 5e8;
    double w = frame.maxX - frame.minX;
    double h = frame.maxY - frame.minY;
    if (!(w > 0.0) || !(h > 0.0))
        return false;
    frame.sx = kGrid / w;
    frame.sy = kGrid / h;
    // An extent so small that the scale overflows cannot be mapped either.
    return std::isfinite(frame.sx) && std::isfinite(frame.sy);
}

namespace {

// Distance from (x, y) to the segment a-b.
double distanceToSegment(double x, double y, const ScaledVertex& a, const ScaledVertex& b)
{
    double dx = b.x - a.x;
    double dy = b.y - a.y;
    double len2 = dx * dx + dy * dy;
    double t = len2 > 0.0 ? ((x - a.x) * dx + (y - a.y) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(x - (a.x + t * dx), y - (a.y + t * dy));
}

} // namespace

void realCrossing(const ScaledVertex& p, const ScaledVertex& q, const ScaledVertex& r,
                  const ScaledVertex& s, double& x, double& y)
{
    if (LineLineIntersect(p.x, p.y, q.x, q.y, r.x, r.y, s.x, s.y, x, y))
        return;
    // Candidates on p-q: its ends, the feet of r and s, and the crossing of
    // the two lines when they are not parallel.
    double dx = q.x - p.x;
    double dy = q.y - p.y;
    double len2 = dx * dx + dy * dy;
    double ts[5] = {0.0, 1.0, 0.0, 0.0, 0.0};
    int nt = 2;
    if (len2 > 0.0) {
        ts[nt++] = ((r.x - p.x) * dx + (r.y - p.y) * dy) / len2;
        ts[nt++] = ((s.x - p.x) * dx + (s.y - p.y) * dy) / len2;
        double ex = s.x - r.x;
        double ey = s.y - r.y;
        double den = dx * ey - dy * ex;
        if (den != 0.0)
            ts[nt++] = ((r.x - p.x) * ey - (r.y - p.y) * ex) / den;
    }
    double best = DBL_MAX;
    for (int i = 0; i < nt; ++i) {
        double t = std::clamp(ts[i], 0.0, 1.0);
        double cx = p.x + t * dx;
        double cy = p.y + t * dy;
        double d = distanceToSegment(cx, cy, r, s);
        if (d < best) {
            best = d;
            x = cx;
            y = cy;
        }
    }
}

int windingAround(const ScaledVertex& p, const ScaledVertex* Q, int nq)
{
    int s = 0;
    for (int c = nq - 1; c >= 0; --c) {
        if (!(Q[c].rx[0] < p.ix && p.ix < Q[c].rx[1]))
            continue;
        bool g = gridArea(p, Q[c], Q[c + 1]) > 0;
        bool d = Q[c].ix < Q[c + 1].ix;
        if (g == d)
            s += g ? -1 : 1;
    }
    return s;
}

} // namespace polygon_detail
