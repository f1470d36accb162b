// PolygonSimple.cpp - whether a polygon's edges meet only at its vertices.
//
// An incremental all-pairs test over the polygon with repeated points
// skipped: each new edge is tested against every accepted edge but the one
// it continues. The segment intersection counts shared end points as
// meetings (tolerance 1e-5), so the first edge may meet a new edge at the
// start vertex, where the ring closes, and nowhere else.
#include "PolygonFunctions.h"

#include "TrigoAngle.h"
#include "TrigoLine.h"

namespace {

constexpr double kRepeated = 1e-10; // a point this near the last one adds no edge
constexpr double kAtStart = 1e-6;   // a meeting this near the start vertex closes the ring

// Whether the edge p-q meets an accepted edge k[j-1]-k[j], j = 1 .. m-2,
// other than the first edge at the start vertex.
bool meetsChain(const std::vector<ZcGePoint3d>& k, size_t m, const ZcGePoint3d& p,
                const ZcGePoint3d& q)
{
    for (size_t j = 1; j + 1 < m; ++j) {
        double x = 0.0;
        double y = 0.0;
        if (!LineLineIntersect(p.x, p.y, q.x, q.y, k[j - 1].x, k[j - 1].y, k[j].x, k[j].y, x, y))
            continue;
        if (j == 1 && Dist2(x, y, k[0].x, k[0].y) <= kAtStart)
            continue;
        return true;
    }
    return false;
}

} // namespace

bool isPolygonSimple(const std::vector<ZcGePoint3d>& polygon)
{
    size_t n = polygon.size();
    if (n == 0)
        return true;
    std::vector<ZcGePoint3d> k{polygon[0]};
    auto repeated = [&](const ZcGePoint3d& q) {
        return Dist2(k.back().x, k.back().y, q.x, q.y) <= kRepeated;
    };
    size_t i = 1;
    for (; i < n && k.size() < 3; ++i) {
        if (!repeated(polygon[i]))
            k.push_back(polygon[i]);
    }
    if (n == 3)
        return polygonArea(polygon) > 1e-6;
    for (; i < n; ++i) {
        const ZcGePoint3d& q = polygon[i];
        if (repeated(q))
            continue;
        if (meetsChain(k, k.size(), k.back(), q))
            return false;
        k.push_back(q);
    }
    return !meetsChain(k, k.size(), polygon[n - 1], polygon[0]);
}
