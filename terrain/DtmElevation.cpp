// DtmElevation.cpp - elevation queries: the triangle under a plan point and
// the elevation interpolated there, the elevation marks, the deletion of
// the triangle under a point, and the elevation of a vertex lying on a
// break segment.
//
// The status-bar pane asks on every mouse move, so a query walks from
// triangle to triangle through the neighbour table instead of passing over
// all triangles, and the convex hull of the points (a host polyline kept
// with the model) rejects outside points before any walk. Both are caches
// of the current triangulation, built by the first query that needs them.
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "CDtm.h"
#include "CatchReport.h"
#include "CProgressBar.h"
#include "ConvexHull.h"
#include "DtmPrivate.h"
#include "SiteUtil.h"
#include "Trigo2W.h"
#include "ZcDb.h"

namespace {

// Below this absolute orientation value a point lies on an edge.
constexpr double kOnEdge = 1.6e-5;

// Where a walk through the neighbour table ended.
struct Walk {
    enum Kind { Failed, Ended, Exhausted } kind = Failed;
    int tri = -1;       // the triangle it ended at
    double best = 1e10; // smallest absolute orientation value met
    int bestTri = -1;   // its triangle
    int bestEdge = 0;   // and its side: 0 T1-T2, 1 T2-T3, 2 T3-T1
};

bool insideCurve(ZcDbPolyline* curve, double x, double y)
{
    const double pt[3] = {x, y, 0.0};
    int where = -1;
    return SiteUtil::isPtInPolyline(curve, pt, where, 1e-8) == 0 && where != -1;
}

} // namespace

// The convex hull of the model points as a closed polyline (none with fewer
// than three corners). False when there are no points or no memory.
static bool ensureHull(CDtm& m)
{
    if (m.hull)
        return true;
    const int n = m.getNOfPts();
    if (n == 0)
        return false;
    std::vector<double> xs, ys;
    std::vector<int> corners;
    try {
        xs.resize(static_cast<std::size_t>(n));
        ys.resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            xs[static_cast<std::size_t>(i)] = m.points[static_cast<std::size_t>(i)].x;
            ys[static_cast<std::size_t>(i)] = m.points[static_cast<std::size_t>(i)].y;
        }
        ConvexHull hull;
        hull.Hull(xs.data(), ys.data(), n, corners);
    } catch (const std::bad_alloc&) {
        qv::report::caught(L"ensureHull");
        return false;
    }
    if (corners.size() < 3)
        return true;
    auto* pl = new (std::nothrow) ZcDbPolyline(static_cast<unsigned>(corners.size()));
    if (!pl)
        return false;
    for (std::size_t j = 0; j < corners.size(); ++j) {
        const DtmPoint& p = m.points[static_cast<std::size_t>(corners[j])];
        pl->addVertexAt(static_cast<unsigned>(j), ZcGePoint2d(p.x, p.y), 0.0, -1.0, -1.0);
    }
    pl->setClosed(true);
    m.hull = pl;
    return true;
}

// The three orientation values of (x, y) against triangle t's sides, taken
// in order until the first negative one; keeps the best (smallest absolute)
// value met. The side of the first negative value, or -1 when none is.
static int firstNegativeSide(CDtm& m, int t, double x, double y, Walk& w)
{
    const int* tri = m.triangles + 3 * t;
    for (int k = 0; k < 3; ++k) {
        const DtmPoint& a = m.points[static_cast<std::size_t>(tri[k] - 1)];
        const DtmPoint& b = m.points[static_cast<std::size_t>(tri[(k + 1) % 3] - 1)];
        const double v = TriArea2(a.x, a.y, b.x, b.y, x, y);
        if (std::fabs(v) < w.best) {
            w.best = std::fabs(v);
            w.bestTri = t;
            w.bestEdge = k;
        }
        if (v < 0.0)
            return k;
    }
    return -1;
}

static bool triangleValid(CDtm& m, int t)
{
    const int n = m.getNOfPts();
    const int* tri = m.triangles + 3 * t;
    return tri[0] >= 1 && tri[0] <= n && tri[1] >= 1 && tri[1] <= n && tri[2] >= 1 && tri[2] <= n;
}

// Walks from triangle start towards (x, y).
static void walkTo(CDtm& m, int start, double x, double y, Walk& w)
{
    int t = start;
    int steps = 0;
    while (true) {
        if (!triangleValid(m, t)) {
            w.kind = Walk::Failed;
            return;
        }
        if (++steps > m.nTri) {
            w.kind = Walk::Exhausted;
            return;
        }
        const int side = firstNegativeSide(m, t, x, y, w);
        const int next = side < 0 ? -1 : m.neighbours[3 * t + side];
        if (side < 0 || next < 0 || next >= m.nTri) {
            w.kind = Walk::Ended;
            w.tri = t;
            return;
        }
        t = next;
    }
}

// Elevation on side `edge` of triangle t, weighted by the squared plan
// distances to its two ends.
static double alongEdge(CDtm& m, int t, int edge, double x, double y)
{
    const int* tri = m.triangles + 3 * t;
    const DtmPoint& a = m.points[static_cast<std::size_t>(tri[edge] - 1)];
    const DtmPoint& b = m.points[static_cast<std::size_t>(tri[(edge + 1) % 3] - 1)];
    const double da = (x - a.x) * (x - a.x) + (y - a.y) * (y - a.y);
    const double db = (x - b.x) * (x - b.x) + (y - b.y) * (y - b.y);
    return da + db == 0.0 ? (a.z + b.z) / 2.0 : (da * b.z + db * a.z) / (da + db);
}

// Elevation inside triangle t (steps 2 and 3 of the interpolation: points
// added by the triangulation without an elevation, then the plane).
static double inTriangle(CDtm& m, int t, double x, double y)
{
    const int* tri = m.triangles + 3 * t;
    const DtmPoint& a = m.points[static_cast<std::size_t>(tri[0] - 1)];
    const DtmPoint& b = m.points[static_cast<std::size_t>(tri[1] - 1)];
    const DtmPoint& c = m.points[static_cast<std::size_t>(tri[2] - 1)];
    auto unset = [](const DtmPoint& p) { return p.z == 0.0 && (p.flags & 0x100); };
    if (unset(a) || unset(b) || unset(c)) {
        double sum = 0.0;
        int known = 0;
        for (const DtmPoint* p : {&a, &b, &c})
            if (p->z != 0.0) {
                sum += p->z;
                ++known;
            }
        if (known > 0)
            return sum / known;
    }
    const double det = (a.x - c.x) * (b.y - c.y) - (a.y - c.y) * (b.x - c.x);
    if (det == 0.0)
        return c.z;
    const double u = ((x - c.x) * (b.y - c.y) - (y - c.y) * (b.x - c.x)) / det;
    const double v = ((y - c.y) * (a.x - c.x) - (x - c.x) * (a.y - c.y)) / det;
    return c.z + u * (a.z - c.z) + v * (b.z - c.z);
}

// ---------------------------------------------------------------------------

int CDtm::buildTriNeighbours()
{
    if (nEdges <= 0 || nTri <= 0 || !edges || !triangles)
        return -1;
    neighboursBusy = true;
    struct Busy {
        bool& flag;
        ~Busy() { flag = false; }
    } busy{neighboursBusy};
    try {
        std::unique_ptr<CProgressBar> bar;
        if (nEdges > 20000)
            bar = std::make_unique<CProgressBar>(1, 100, 1);
        dtm::EdgeIndex index;
        if (!index.build(edges, nEdges))
            return -1;
        if (bar)
            bar->SetPos(40);
        // Triangles of each edge (1-based, 0 where empty).
        std::vector<int> edgeTri(2 * static_cast<std::size_t>(nEdges), 0);
        for (int j = 0; j < nTri; ++j) {
            if (bar)
                bar->SetPos(static_cast<int>(static_cast<long long>(j) * 30 / nTri + 40));
            const int* t = triangles + 3 * j;
            const int lo = std::min({t[0], t[1], t[2]});
            const int hi = std::max({t[0], t[1], t[2]});
            const int mid = aMIDDLE(t[0], t[1], t[2]);
            const int e[3] = {index.find(lo, mid), index.find(mid, hi), index.find(lo, hi)};
            if (e[0] < 0 || e[1] < 0 || e[2] < 0)
                continue;
            for (int k : e) {
                int* slots = &edgeTri[2 * static_cast<std::size_t>(k - 1)];
                if (slots[0] == 0)
                    slots[0] = j + 1;
                else
                    slots[1] = j + 1;
            }
        }
        int* table3 = dtm::allocArray<int>(3LL * nTri);
        if (!table3)
            return -1;
        for (int c = 0; c < nTri; ++c) {
            if (bar)
                bar->SetPos(static_cast<int>(static_cast<long long>(c) * 30 / nTri + 70));
            const int* t = triangles + 3 * c;
            for (int k = 0; k < 3; ++k) {
                const int e = index.find(t[k], t[(k + 1) % 3]);
                if (e < 0) {
                    dtm::freeArray(table3);
                    return -1;
                }
                const int* slots = &edgeTri[2 * static_cast<std::size_t>(e - 1)];
                const int other = slots[0] != c + 1 ? slots[0] : slots[1];
                table3[3 * c + k] = other - 1;
            }
        }
        dtm::freeArray(neighbours);
        neighbours = table3;
        return 0;
    } catch (...) {
        qv::report::caught(L"CDtm::buildTriNeighbours");
        return -1;
    }
}

double CDtm::getElevTE(double x, double y, int type)
{
    if (nTri <= 0 || !triangles)
        return kNoValue;
    const bool hullTest = type == 0 || type == 2 || type == 4;
    if (hullTest) {
        if (!ensureHull(*this))
            return kNoValue;
        if (hull && !insideCurve(hull, x, y))
            return kNoValue;
    }
    if (!neighbours && buildTriNeighbours() != 0)
        return kNoValue;
    if (!neighbours || points.empty())
        return kNoValue;
    Walk w;
    walkTo(*this, 0, x, y, w);
    switch (w.kind) {
    case Walk::Failed:
        return kNoValue;
    case Walk::Ended:
        break;
    case Walk::Exhausted:
        if (w.best < kOnEdge) {
            if (w.bestTri < 0 || !triangleValid(*this, w.bestTri))
                return kNoValue;
            return alongEdge(*this, w.bestTri, w.bestEdge, x, y);
        }
        if ((type == 1 || type == 3) && w.bestTri >= 0) {
            w.tri = w.bestTri;
            break;
        }
        return kNoValue;
    }
    if (triDeleted && triDeleted[w.tri]) {
        if (type == 2 || type == 3 || (type == 4 && !DisplayElevInDelTri))
            return kNoValue;
    }
    return inTriangle(*this, w.tri, x, y);
}

double CDtm::getElev(double x, double y, const bool* flags, int type)
{
    if (neighbours)
        return getElevTE(x, y, (flags && type < 2) ? type + 2 : type);
    if (type == 0 || type == 2) {
        if (!ensureHull(*this))
            return kNoValue;
        if (hull && !insideCurve(hull, x, y))
            return kNoValue;
    }
    if (nTri <= 0 || !triangles)
        return kNoValue;
    Walk w;
    w.best = 9999999999.0;
    int found = -1;
    for (int t = 0; t < nTri && found < 0; ++t) {
        if (!triangleValid(*this, t))
            continue;
        if (firstNegativeSide(*this, t, x, y, w) < 0)
            found = t;
    }
    if (flags && type != 0 && type != 1) {
        if (found < 0 || flags[found])
            return kNoValue;
    }
    if (found < 0) {
        if (w.bestTri >= 0 && w.best < kOnEdge)
            return alongEdge(*this, w.bestTri, w.bestEdge, x, y);
        if (type != 1 || w.bestTri < 0)
            return kNoValue;
        found = w.bestTri;
    }
    if (!triangleValid(*this, found))
        return kNoValue;
    return inTriangle(*this, found, x, y);
}

int CDtm::searchTri(double x, double y)
{
    if (nTri <= 0 || !triangles)
        return -1;
    if (!ensureHull(*this))
        return -1;
    if (hull && !insideCurve(hull, x, y))
        return -1;
    Walk w;
    if (neighbours) {
        int start = -1;
        for (int t = 0; t < nTri && start < 0; ++t)
            if (neighbours[3 * t] < 0 || neighbours[3 * t + 1] < 0 || neighbours[3 * t + 2] < 0)
                start = t;
        if (start >= 0) {
            walkTo(*this, start, x, y, w);
            if (w.kind == Walk::Failed)
                return -1;
            if (w.kind == Walk::Ended)
                return w.tri;
            if (w.best < 1e-7)
                return w.bestTri;
        }
    }
    for (int t = 0; t < nTri; ++t) {
        if (!triangleValid(*this, t))
            continue;
        if (firstNegativeSide(*this, t, x, y, w) < 0)
            return t;
    }
    return w.best < 1e10 ? w.bestTri : -1;
}

int CDtm::eleMark(double pt[3], const wchar_t* layer, double textHeight, int decimals,
                  double rotation)
{
    const double z = getElev(pt[0], pt[1], nullptr, 0);
    if (z == kNoValue)
        return RTERROR;
    pt[2] = getContD() == 3 ? z : 0.0;
    const std::wstring text = SiteUtil::nFormat(z, decimals);
    return SiteUtil::createGenText(pt, text.c_str(), textHeight, rotation, 1, 2, layer, nullptr,
                                   256, srcDtmContour);
}

// The elevation of a point lying on one of the site's break segments
// (contour pairs are not searched). A point counts as on a segment only
// between its two ends: one on the segment's line beyond an end is not on
// it. Off every segment (by rounding of a computed crossing, or beside the
// break lines) the nearest segment gives the elevation of its nearest
// point, never one extrapolated beyond its ends. 0 without segments.
double CDtm::getEleFromBrkSeg(double x, double y)
{
    const int n = getNOfPts();
    double bestDist = 0.0;
    double bestZ = 0.0;
    bool any = false;
    for (int i = 0; brkSegs && i < nBrkSegs; ++i) {
        const int ia = brkSegs[2 * i];
        const int ib = brkSegs[2 * i + 1];
        if (ia < 0 || ia >= n || ib < 0 || ib >= n)
            continue;
        const DtmPoint& a = points[static_cast<std::size_t>(ia)];
        const DtmPoint& b = points[static_cast<std::size_t>(ib)];
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double len2 = dx * dx + dy * dy;
        double t = len2 > 0.0 ? ((x - a.x) * dx + (y - a.y) * dy) / len2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        const double fx = a.x + t * dx - x, fy = a.y + t * dy - y;
        const double dist = std::sqrt(fx * fx + fy * fy);
        const double z = a.z + (b.z - a.z) * t;
        if (dist <= 1e-6)
            return z;
        if (!any || dist < bestDist) {
            any = true;
            bestDist = dist;
            bestZ = z;
        }
    }
    return any ? bestZ : 0.0;
}
