// DtmTriDelete.cpp - marking triangles deleted: the triangle under a point,
// the triangles met by a segment or lying in or out of a boundary, the
// recording of deletions in the drawing, and the triangles a segment
// crosses in order along it.
//
// A deleted triangle stays in the array with its flag set; the use counts of
// its three edges go down so that drawing, contouring and the boundary
// flags see only live triangles. The edges are found through the sorted
// edge index, built once per set of edges: a scan of the edge array per
// deleted triangle would make a large boundary, or a long recorded list
// re-applied after a triangulation, cost triangles x edges.
#include "CDtm.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <tuple>
#include <vector>

#include "CatchReport.h"
#include "DtmPrivate.h"
#include "SiteUtil.h"
#include "TrigoAngle.h"
#include "TrigoLine.h"
#include "TrigoOrient.h"
#include "WorkingDb.h"

namespace {

// Where a segment meets one triangle: the nearest and farthest crossing of
// its sides, as plan distances from the segment's start.
struct Crossing {
    double nearest = 1e10;
    double farthest = -1e10;
    int tri = -1;
    int count = 0;

    void add(double distance)
    {
        ++count;
        nearest = std::min(nearest, distance);
        farthest = std::max(farthest, distance);
    }
};

// Counts the crossing of p1-p2 with the side a-b; true when there is one.
bool crossSide(const double p1[2], const double p2[2], const ZcGePoint3d& a, const ZcGePoint3d& b,
               Crossing& c)
{
    if (!Is2LineCross(p1[0], p1[1], p2[0], p2[1], a.x, a.y, b.x, b.y))
        return false;
    double x = 0.0, y = 0.0;
    if (!LineCross(p1[0], p1[1], p2[0], p2[1], a.x, a.y, b.x, b.y, x, y))
        return false;
    c.add(Dist2(p1[0], p1[1], x, y));
    return true;
}

// How the segment p1-p2 lies against the side a-b when all four points lie
// on one line: 1 overlapping (or touching end to end), 0 apart; -1 when
// they are not on one line.
int alongSide(const double p1[2], const double p2[2], const ZcGePoint3d& a, const ZcGePoint3d& b)
{
    if (CCW(p1[0], p1[1], p2[0], p2[1], a.x, a.y) != 0 ||
        CCW(p1[0], p1[1], p2[0], p2[1], b.x, b.y) != 0 ||
        CCW(a.x, a.y, b.x, b.y, p1[0], p1[1]) != 0 || CCW(a.x, a.y, b.x, b.y, p2[0], p2[1]) != 0)
        return -1;
    // The two spans along the longer of the two.
    double dx = p2[0] - p1[0], dy = p2[1] - p1[1];
    if (std::hypot(b.x - a.x, b.y - a.y) > std::hypot(dx, dy)) {
        dx = b.x - a.x;
        dy = b.y - a.y;
    }
    auto along = [&](double x, double y) { return x * dx + y * dy; };
    const double s1 = along(p1[0], p1[1]), s2 = along(p2[0], p2[1]);
    const double t1 = along(a.x, a.y), t2 = along(b.x, b.y);
    return std::max(s1, s2) >= std::min(t1, t2) && std::max(t1, t2) >= std::min(s1, s2) ? 1 : 0;
}

// Whether the segment p1-p2 meets the side a-b: they cross or touch. Two
// segments of one line meet only where they overlap: the plain crossing
// test answers yes for any two of them, and a pick along a row of triangle
// sides would take every triangle with a side anywhere on that row, far
// beyond the pick's ends.
bool meetsSide(const double p1[2], const double p2[2], const ZcGePoint3d& a, const ZcGePoint3d& b)
{
    return Is2LineCross(p1[0], p1[1], p2[0], p2[1], a.x, a.y, b.x, b.y) &&
           alongSide(p1, p2, a, b) != 0;
}

int appendSorted(std::vector<Crossing>& records, std::vector<int>& out)
{
    std::stable_sort(records.begin(), records.end(), [](const Crossing& r, const Crossing& s) {
        return std::tie(r.nearest, r.farthest) < std::tie(s.nearest, s.farthest);
    });
    for (const Crossing& r : records)
        out.push_back(r.tri);
    return static_cast<int>(records.size());
}

} // namespace

// The edge index of the last model whose edges were looked up. Its answers
// are checked against the edge array before they are used, and a miss is
// looked for by a scan, so an index left over from edges since replaced
// can cost time but never give a wrong edge.
namespace {

struct EdgeCache {
    const CDtm* model = nullptr;
    int** edges = nullptr;
    int count = 0;
    bool built = false;
    dtm::EdgeIndex index;
};

EdgeCache& edgeCache()
{
    static EdgeCache cache;
    return cache;
}

} // namespace

int CDtm::EdgeNoFrom2Pts(int p, int q)
{
    if (!edges || nEdges <= 0)
        return -1;
    auto joins = [&](int e) {
        const int* r = edges[e - 1];
        return (r[0] == p && r[1] == q) || (r[0] == q && r[1] == p);
    };
    EdgeCache& cache = edgeCache();
    if (cache.model != this || cache.edges != edges || cache.count != nEdges) {
        cache.model = this;
        cache.edges = edges;
        cache.count = nEdges;
        cache.built = cache.index.build(edges, nEdges);
    }
    if (cache.built) {
        const int e = cache.index.find(p, q);
        if (e > 0 && e <= nEdges && joins(e))
            return e;
    }
    for (int i = 1; i <= nEdges; ++i)
        if (joins(i))
            return i;
    return -1;
}

// Marks triangle t deleted and takes it off its edges' use counts; an edge
// that is not found is passed over. False, with nothing marked, when the
// log of the model's changes could not take the deletion.
static bool markDeleted(CDtm& m, int t, int (*lookUp)(CDtm&, int, int))
{
    const int* tri = m.triangles + 3 * t;
    int edges[3];
    for (int k = 0; k < 3; ++k) {
        const int e = lookUp(m, tri[k], tri[(k + 1) % 3]);
        edges[k] = e > 0 && e <= m.nEdges && m.edgeUse ? e - 1 : -1;
    }
    if (!dtm::logDeletion(m, t, edges))
        return false;
    m.triDeleted[t] = true;
    for (int e : edges)
        if (e >= 0)
            --m.edgeUse[e];
    return true;
}

int CDtm::deleteTriangle(const double pt[2])
{
    const int t = searchTri(pt[0], pt[1]);
    if (t < 0 || t >= nTri || !triDeleted || triDeleted[t])
        return 0;
    auto lookUp = [](CDtm& m, int p, int q) { return m.EdgeNoFrom2Pts(p, q); };
    return markDeleted(*this, t, lookUp) ? 1 : 0;
}

bool CDtm::isTriDeleted(int tri)
{
    return triDeleted && tri >= 0 && tri < nTri && triDeleted[tri];
}

// Appends the centroids of the listed triangles to the drawing's deletion
// list, behind the points already there. When memory for the longer list
// cannot be had the list stays as it was: the deletions in memory stand.
static void recordDeletions(CDtm& m, const std::vector<int>& list)
{
    ZcDbDatabase* db = qv::db::workingDb();
    double* oldX = nullptr;
    double* oldY = nullptr;
    const int n = std::max(0, m.readTriDelList(oldX, oldY, db));
    const dtm::HostArray<double> ownedX(oldX);
    const dtm::HostArray<double> ownedY(oldY);
    const long long total = static_cast<long long>(n) + static_cast<long long>(list.size());
    const dtm::HostArray<double> xs(dtm::allocArray<double>(total));
    const dtm::HostArray<double> ys(dtm::allocArray<double>(total));
    if (!xs || !ys || total > 0x7fffffff)
        return;
    for (int i = 0; i < n; ++i) {
        xs[static_cast<std::size_t>(i)] = oldX[i];
        ys[static_cast<std::size_t>(i)] = oldY[i];
    }
    std::size_t at = static_cast<std::size_t>(n);
    for (int t : list) {
        ZcGePoint3d a, b, c;
        if (m.getTriCoords(t, a, b, c) != 0)
            continue;
        xs[at] = (a.x + b.x + c.x) / 3.0;
        ys[at] = (a.y + b.y + c.y) / 3.0;
        ++at;
    }
    // A failed store leaves the earlier list; nothing is said, as the
    // deletions themselves were made.
    (void)m.appendTriDelList(xs.get(), ys.get(), static_cast<int>(at), db);
}

// Deletes triangle t and lists it; false, with t left as it was, when memory
// runs out: the caller stops and records what was deleted so far.
static bool deleteAndList(CDtm& m, int t, std::vector<int>& list, int (*lookUp)(CDtm&, int, int))
{
    try {
        list.push_back(t);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (markDeleted(m, t, lookUp))
        return true;
    list.pop_back();
    return false;
}

int CDtm::deleteTriangles(ZcDbCurve* boundary, bool record, bool outside)
{
    if (!boundary || nTri <= 0 || !triangles || !triDeleted)
        return 0;
    std::vector<int> list;
    auto lookUp = [](CDtm& m, int p, int q) { return m.EdgeNoFrom2Pts(p, q); };
    try {
        for (int t = 0; t < nTri; ++t) {
            if (triDeleted[t])
                continue;
            ZcGePoint3d a, b, c;
            if (getTriCoords(t, a, b, c) != 0)
                continue;
            const double centroid[3] = {(a.x + b.x + c.x) / 3.0, (a.y + b.y + c.y) / 3.0, 0.0};
            int where = 0;
            if (SiteUtil::isPtInPolyline(boundary, centroid, where, 0.0) != 0)
                continue;
            // A centroid on the boundary (where 0) stays in both modes.
            if (((where == 1 && !outside) || (where == -1 && outside)) &&
                !deleteAndList(*this, t, list, lookUp))
                break;
        }
        if (record && !list.empty())
            recordDeletions(*this, list);
    } catch (...) {
        qv::report::caught(L"CDtm::deleteTriangles");
    }
    return static_cast<int>(list.size());
}

int CDtm::deleteTriangles(const double p1[2], const double p2[2], bool record)
{
    if (nTri <= 0 || !triangles || !triDeleted)
        return 0;
    std::vector<int> list;
    auto lookUp = [](CDtm& m, int p, int q) { return m.EdgeNoFrom2Pts(p, q); };
    try {
        bool full = false;
        for (const double* end : {p1, p2}) {
            const int t = searchTri(end[0], end[1]);
            if (!full && t >= 0 && t < nTri && !triDeleted[t])
                full = !deleteAndList(*this, t, list, lookUp);
        }
        for (int t = 0; t < nTri && !full; ++t) {
            if (triDeleted[t])
                continue;
            ZcGePoint3d a, b, c;
            if (getTriCoords(t, a, b, c) != 0)
                continue;
            // A segment through a triangle crosses two of its sides, so the
            // first two decide; a triangle the segment ends in was taken above.
            // A segment along the third side passes through neither: it
            // meets the two triangles of that side only.
            if (meetsSide(p1, p2, a, b) || meetsSide(p1, p2, b, c) || alongSide(p1, p2, c, a) == 1)
                full = !deleteAndList(*this, t, list, lookUp);
        }
        if (record && !list.empty())
            recordDeletions(*this, list);
    } catch (...) {
        qv::report::caught(L"CDtm::deleteTriangles");
    }
    return static_cast<int>(list.size());
}

int CDtm::getTriangles(const double p1[2], const double p2[2], std::vector<int>& out)
{
    if (nTri <= 0 || !triangles)
        return 0;
    try {
        const int t1 = searchTri(p1[0], p1[1]);
        const int t2 = searchTri(p2[0], p2[1]);
        // The walk needs the neighbour table; building it costs one pass,
        // as much as a single search over every triangle would.
        if (!neighbours && !neighboursBusy && t1 >= 0 && t2 >= 0 && t1 != t2)
            (void)buildTriNeighbours();
        if (neighbours && t1 >= 0 && t2 >= 0) {
            if (t1 == t2) {
                out.push_back(t1);
                return 1;
            }
            std::vector<char> visited(static_cast<std::size_t>(nTri), 0);
            std::vector<Crossing> records;
            bool leftMesh = false;
            int current = t1;
            while (true) {
                ZcGePoint3d p[3];
                if (getTriCoords(current, p[0], p[1], p[2]) != 0)
                    break;
                Crossing c;
                c.tri = current;
                int next = -2; // none found
                for (int k = 0; k < 3; ++k) {
                    if (!crossSide(p1, p2, p[k], p[(k + 1) % 3], c))
                        continue;
                    const int across = neighbours[3 * current + k];
                    if (across < 0 || !visited[static_cast<std::size_t>(across)]) {
                        next = across;
                        break;
                    }
                }
                if (c.count > 0) {
                    records.push_back(c);
                    visited[static_cast<std::size_t>(current)] = 1;
                }
                if (current == t2 || next == -2)
                    break;
                if (next == -1) {
                    leftMesh = true;
                    break;
                }
                current = next;
            }
            if (!leftMesh)
                return records.empty() ? 0 : appendSorted(records, out);
        }
        // Every triangle on both sides of the segment's line that a side of
        // it meets, in order of the crossings.
        std::vector<Crossing> records;
        for (int t = 0; t < nTri; ++t) {
            ZcGePoint3d p[3];
            if (getTriCoords(t, p[0], p[1], p[2]) != 0)
                continue;
            int side[3];
            for (int k = 0; k < 3; ++k)
                side[k] = CCW(p1[0], p1[1], p2[0], p2[1], p[k].x, p[k].y);
            if (side[0] != 0 && side[0] == side[1] && side[1] == side[2])
                continue;
            Crossing c;
            c.tri = t;
            for (int k = 0; k < 3; ++k)
                crossSide(p1, p2, p[k], p[(k + 1) % 3], c);
            if (c.count > 0)
                records.push_back(c);
        }
        return records.empty() ? 0 : appendSorted(records, out);
    } catch (...) {
        qv::report::caught(L"CDtm::getTriangles");
        return 0;
    }
}
