// PolyPolyInterArea.cpp - area of the intersection of two plane polygons on
// scaled integer coordinates.
#include "PolygonFunctions.h"

#include "HostArray.h"
#include "ScaledGrid.h"

using namespace polygon_detail;

// Sums the overlap area from signed edge contributions, all measured against the lowest y of one
// frame. Both rings extend that frame before either is fitted to it; crossings then add partial
// edges and two walks add whole ones.
double PolyPolyInterArea(const std::vector<ZcGePoint2d>& a, const std::vector<ZcGePoint2d>& b,
                         bool& crossed)
{
    int na = ringSize(a);
    int nb = ringSize(b);
    // This return leaves crossed as the caller set it; the later ones have already cleared it.
    if (na < 3 || nb < 3)
        return 0.0;
    crossed = false;
    GridFrame frame;
    if (!extendFrame(frame, a, na) || !extendFrame(frame, b, nb) || !setScales(frame))
        return 0.0;
    HostArray<ScaledVertex> A, B;
    // One entry beyond the ring, because edge i ends at entry i + 1, even for the last i.
    if (!A.resize(na + 1) || !B.resize(nb + 1))
        return kPolygonOutOfMemory;
    fitRing(frame, a, na, 0, A.data());
    fitRing(frame, b, nb, 2, B.data());

    double y0 = frame.minY;
    double sum = 0.0;
    forEachCrossing(
        A.data(), na, B.data(), nb,
        [&](ScaledVertex& p, ScaledVertex& q, ScaledVertex& r, ScaledVertex& s, int, int, bool) {
            double x = 0.0;
            double y = 0.0;
            realCrossing(p, q, r, s, x, y);
            // Two partial edges meet at the crossing: crossing to q, and s to crossing.
            sum += contribution(x, y, q.x, q.y, 1.0, y0);
            sum += contribution(s.x, s.y, x, y, 1.0, y0);
            // These counters must be updated before the inner walks, which receive the same
            // vertices.
            ++p.crossings;
            --r.crossings;
            crossed = true;
        });
    auto inner = [&](const ScaledVertex* P, int np, const ScaledVertex* Q, int nq) {
        walkInnerEdges(P, np, Q, nq, [&](int i, int w) {
            sum += contribution(P[i].x, P[i].y, P[i + 1].x, P[i + 1].y, w, y0);
        });
    };
    // Each ring takes a turn as P, since either can supply edges of the overlap's boundary.
    inner(A.data(), na, B.data(), nb);
    inner(B.data(), nb, A.data(), na);
    return std::fabs(sum);
}
