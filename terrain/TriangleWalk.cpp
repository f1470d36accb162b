// TriangleWalk.cpp - the walk over the model's triangles, whole or cut to a
// boundary.
//
// A triangle is cut against the boundary only where the boundary passes
// near it: the boundary's edges are bucketed in a grid, and a triangle whose
// box meets no edge lies wholly inside or wholly outside, which one test of
// its centroid decides. Cutting every triangle against a boundary of a
// thousand vertices would cost a thousand times more on large models.
//
// The elevations of the pieces come from the plane of the triangle they
// were cut from: a piece lies in that plane, so this is exact, and it keeps
// the pieces of one triangle from picking up the neighbours' planes at
// shared edges.
#include "TriangleWalk.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "BoundaryArcs.h"
#include "CDtm.h"
#include "CSiteWork.h"
#include "DtmPrivate.h"
#include "PolygonFunctions.h"
#include "SiteUtil.h"
#include "ZcDbCore.h"
#include "ZcEd.h"
#include "ZcMem.h"

namespace dtm {
namespace {

// Twice the signed plan area of a triangle.
double twiceArea(const ZcGePoint3d& a, const ZcGePoint3d& b, const ZcGePoint3d& c)
{
    return (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
}

struct Box {
    double x0, y0, x1, y1;
    bool meets(const Box& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
};

// The boundary's edges in a uniform grid of buckets over its box.
class EdgeGrid {
public:
    explicit EdgeGrid(const std::vector<ZcGePoint3d>& ring) : mRing(ring)
    {
        const std::size_t n = ring.size();
        mBox = {ring[0].x, ring[0].y, ring[0].x, ring[0].y};
        for (const ZcGePoint3d& p : ring) {
            mBox.x0 = std::min(mBox.x0, p.x);
            mBox.y0 = std::min(mBox.y0, p.y);
            mBox.x1 = std::max(mBox.x1, p.x);
            mBox.y1 = std::max(mBox.y1, p.y);
        }
        mCells = std::clamp(4 * int(std::sqrt(double(n))) + 1, 1, 1024);
        mW = std::max((mBox.x1 - mBox.x0) / mCells, 1e-12);
        mH = std::max((mBox.y1 - mBox.y0) / mCells, 1e-12);
        mBuckets.assign(std::size_t(mCells) * mCells, {});
        mSide.assign(std::size_t(mCells) * mCells, kUnknown);
        mSeen.assign(n, 0);
        for (std::size_t i = 0; i < n; ++i) {
            const Box b = edgeBox(i);
            int cx0, cy0, cx1, cy1;
            cellRange(b, cx0, cy0, cx1, cy1);
            for (int cy = cy0; cy <= cy1; ++cy)
                for (int cx = cx0; cx <= cx1; ++cx)
                    mBuckets[std::size_t(cy) * mCells + cx].push_back(int(i));
        }
    }

    const Box& box() const { return mBox; }

    // The side of the boundary of a point whose neighbourhood meets no edge:
    // where its cell holds no edge, the whole cell lies on one side, found
    // once by testing the cell's centre; otherwise by testing the point.
    template <class Test> bool inside(double x, double y, Test&& test)
    {
        // The region lies within the box of its outline.
        if (x < mBox.x0 || x > mBox.x1 || y < mBox.y0 || y > mBox.y1)
            return false;
        const int cx = cell(x, mBox.x0, mW), cy = cell(y, mBox.y0, mH);
        const std::size_t k = std::size_t(cy) * mCells + cx;
        if (!mBuckets[k].empty())
            return test(x, y);
        if (mSide[k] == kUnknown)
            mSide[k] = test(mBox.x0 + (cx + 0.5) * mW, mBox.y0 + (cy + 0.5) * mH) ? kIn : kOut;
        return mSide[k] == kIn;
    }

    // Whether a point lies inside the ring or within tol of its outline:
    // the edges that cross the ray to its right are those in the cells of
    // its row from its own on, each counted once.
    bool inRing(double x, double y, double tol)
    {
        const Box near{x - tol, y - tol, x + tol, y + tol};
        if (!near.meets(mBox))
            return false;
        ++mStamp;
        int cx0, cy0, cx1, cy1;
        cellRange(near, cx0, cy0, cx1, cy1);
        for (int cy = cy0; cy <= cy1; ++cy)
            for (int cx = cx0; cx <= cx1; ++cx)
                for (int e : mBuckets[std::size_t(cy) * mCells + cx])
                    if (mSeen[std::size_t(e)] != mStamp) {
                        mSeen[std::size_t(e)] = mStamp;
                        if (nearEdge(std::size_t(e), x, y, tol))
                            return true;
                    }
        ++mStamp;
        bool in = false;
        const int row = cell(y, mBox.y0, mH);
        for (int cx = cell(x, mBox.x0, mW); cx < mCells; ++cx)
            for (int e : mBuckets[std::size_t(row) * mCells + cx]) {
                if (mSeen[std::size_t(e)] == mStamp)
                    continue;
                mSeen[std::size_t(e)] = mStamp;
                const ZcGePoint3d& p = mRing[std::size_t(e)];
                const ZcGePoint3d& q = mRing[(std::size_t(e) + 1) % mRing.size()];
                if ((p.y > y) != (q.y > y) && x < p.x + (y - p.y) * (q.x - p.x) / (q.y - p.y))
                    in = !in;
            }
        return in;
    }

    // Whether the box of any edge meets the given box.
    bool anyEdgeNear(const Box& b) const
    {
        if (!b.meets(mBox))
            return false;
        int cx0, cy0, cx1, cy1;
        cellRange(b, cx0, cy0, cx1, cy1);
        for (int cy = cy0; cy <= cy1; ++cy)
            for (int cx = cx0; cx <= cx1; ++cx)
                for (int e : mBuckets[std::size_t(cy) * mCells + cx])
                    if (edgeBox(std::size_t(e)).meets(b))
                        return true;
        return false;
    }

private:
    bool nearEdge(std::size_t i, double x, double y, double tol) const
    {
        const ZcGePoint3d& p = mRing[i];
        const ZcGePoint3d& q = mRing[(i + 1) % mRing.size()];
        const double dx = q.x - p.x, dy = q.y - p.y;
        const double len2 = dx * dx + dy * dy;
        double t = len2 > 0.0 ? ((x - p.x) * dx + (y - p.y) * dy) / len2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        return std::hypot(x - (p.x + t * dx), y - (p.y + t * dy)) <= tol;
    }
    Box edgeBox(std::size_t i) const
    {
        const ZcGePoint3d& p = mRing[i];
        const ZcGePoint3d& q = mRing[(i + 1) % mRing.size()];
        return {std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)};
    }
    int cell(double v, double origin, double size) const
    {
        const double c = std::floor((v - origin) / size);
        return int(std::clamp(c, 0.0, double(mCells - 1)));
    }
    void cellRange(const Box& b, int& cx0, int& cy0, int& cx1, int& cy1) const
    {
        cx0 = cell(b.x0, mBox.x0, mW);
        cx1 = cell(b.x1, mBox.x0, mW);
        cy0 = cell(b.y0, mBox.y0, mH);
        cy1 = cell(b.y1, mBox.y0, mH);
    }

    static constexpr signed char kUnknown = 0, kIn = 1, kOut = -1;

    const std::vector<ZcGePoint3d>& mRing;
    std::vector<signed char> mSide; // per cell without edges: inside or outside
    std::vector<unsigned> mSeen;    // per edge: the last test that met it
    unsigned mStamp = 0;
    Box mBox{};
    int mCells = 1;
    double mW = 1.0, mH = 1.0;
    std::vector<std::vector<int>> mBuckets;
};

// The elevation of the plane through tri at (x, y); the triangle's plan
// area is not 0 (degenerate candidates are dropped before).
double planeZ(const ZcGePoint3d tri[3], double x, double y)
{
    const double d = twiceArea(tri[0], tri[1], tri[2]);
    if (d == 0.0)
        return tri[0].z;
    const ZcGePoint3d p(x, y, 0.0);
    const double w0 = twiceArea(p, tri[1], tri[2]) / d;
    const double w1 = twiceArea(tri[0], p, tri[2]) / d;
    const double w2 = 1.0 - w0 - w1;
    return w0 * tri[0].z + w1 * tri[1].z + w2 * tri[2].z;
}

// Frees the arrays of one intersection pass.
struct PassArrays {
    int* counts = nullptr;
    double* xs = nullptr;
    double* ys = nullptr;
    double* zs = nullptr;
    ~PassArrays()
    {
        zcdbFree(counts);
        zcdbFree(xs);
        zcdbFree(ys);
        zcdbFree(zs);
    }
};

// The part of the boundary's region inside a window, as one outline
// (Sutherland-Hodgman): where the region is concave the outline runs along
// the window's sides, outside the triangle the window was made around, so
// the triangle's intersection with it is its intersection with the region.
// Clipping a triangle against this small outline instead of the whole
// boundary is what keeps long boundaries cheap.
std::vector<ZcGePoint3d> windowOf(const std::vector<ZcGePoint3d>& ring, const Box& w)
{
    std::vector<ZcGePoint3d> in = ring, out;
    auto clip = [&](auto inside, auto cross) {
        out.clear();
        const std::size_t n = in.size();
        for (std::size_t i = 0; i < n; ++i) {
            const ZcGePoint3d& p = in[i];
            const ZcGePoint3d& q = in[(i + 1) % n];
            const bool pin = inside(p), qin = inside(q);
            if (pin)
                out.push_back(p);
            if (pin != qin)
                out.push_back(cross(p, q));
        }
        in.swap(out);
    };
    auto atX = [](double x) {
        return [x](const ZcGePoint3d& p, const ZcGePoint3d& q) {
            const double t = (x - p.x) / (q.x - p.x);
            return ZcGePoint3d(x, p.y + t * (q.y - p.y), p.z + t * (q.z - p.z));
        };
    };
    auto atY = [](double y) {
        return [y](const ZcGePoint3d& p, const ZcGePoint3d& q) {
            const double t = (y - p.y) / (q.y - p.y);
            return ZcGePoint3d(p.x + t * (q.x - p.x), y, p.z + t * (q.z - p.z));
        };
    };
    clip([&](const ZcGePoint3d& p) { return p.x >= w.x0; }, atX(w.x0));
    clip([&](const ZcGePoint3d& p) { return p.x <= w.x1; }, atX(w.x1));
    clip([&](const ZcGePoint3d& p) { return p.y >= w.y0; }, atY(w.y0));
    clip([&](const ZcGePoint3d& p) { return p.y <= w.y1; }, atY(w.y1));
    return in;
}

bool isConvexCcw(const std::vector<ZcGePoint3d>& piece)
{
    const std::size_t n = piece.size();
    for (std::size_t i = 0; i < n; ++i)
        if (twiceArea(piece[i], piece[(i + 1) % n], piece[(i + 2) % n]) < 0.0)
            return false;
    return true;
}

class BoundaryWalk {
public:
    // arcs: the boundary has bulged sides, which the ring follows by chords
    // that enclose the arcs' area.
    BoundaryWalk(const ZcDbCurve* curve, std::vector<ZcGePoint3d>& ring, bool arcs,
                 const TriangleAction& a)
        : mCurve(curve), mRing(ring), mGrid(ring), mAction(a), mArcs(arcs)
    {
    }

    void visit(const ZcGePoint3d tri[3])
    {
        Box b{std::min({tri[0].x, tri[1].x, tri[2].x}), std::min({tri[0].y, tri[1].y, tri[2].y}),
              std::max({tri[0].x, tri[1].x, tri[2].x}), std::max({tri[0].y, tri[1].y, tri[2].y})};
        // The tolerance of the inside test below reaches this far.
        b.x0 -= 1e-4;
        b.y0 -= 1e-4;
        b.x1 += 1e-4;
        b.y1 += 1e-4;
        if (!b.meets(mGrid.box()))
            return;
        if (!mGrid.anyEdgeNear(b)) {
            const double cx = (tri[0].x + tri[1].x + tri[2].x) / 3.0;
            const double cy = (tri[0].y + tri[1].y + tri[2].y) / 3.0;
            if (mGrid.inside(cx, cy, [this](double x, double y) { return strictlyInside(x, y); }))
                handOver(tri[0], tri[1], tri[2]);
            return;
        }
        cut(tri, b);
    }

private:
    void cut(const ZcGePoint3d tri[3], Box near)
    {
        const double margin = 0.5 * std::max(near.x1 - near.x0, near.y1 - near.y0);
        near.x0 -= margin;
        near.y0 -= margin;
        near.x1 += margin;
        near.y1 += margin;
        const std::vector<ZcGePoint3d> region = windowOf(mRing, near);
        if (region.size() < 3)
            return;
        const std::vector<ZcGePoint3d> triangle{tri[0], tri[1], tri[2]};
        bool found = false;
        int count = 0;
        PassArrays first;
        const double area =
            PolyPolyInterArea2(triangle, region, found, count, first.counts, first.xs, first.ys);
        bool handed = false;
        if (found && area > 1e-8)
            handed = pieces(tri, count, first);
        if (!found || handed)
            return;
        // A sliver the plane pass could not resolve: the pass with elevations
        // decides on a common grid.
        bool crossed = false;
        PassArrays second;
        const double area2 = PolyPolyInterArea(triangle, region, crossed, count, second.counts,
                                               second.xs, second.ys, second.zs);
        if (area2 > 1e-8 && count > 0)
            pieces(tri, count, second);
    }

    bool pieces(const ZcGePoint3d tri[3], int count, const PassArrays& pass)
    {
        if (!pass.counts || !pass.xs || !pass.ys)
            return false;
        bool handed = false;
        int at = 0;
        for (int k = 0; k < count; ++k) {
            const int n = pass.counts[k];
            std::vector<ZcGePoint3d> piece;
            piece.reserve(std::size_t(std::max(n, 0)));
            for (int v = 0; v < n; ++v)
                piece.emplace_back(pass.xs[at + v], pass.ys[at + v],
                                   planeZ(tri, pass.xs[at + v], pass.ys[at + v]));
            at += std::max(n, 0);
            if (n < 3)
                continue;
            if (n == 3) {
                handed |= candidate(piece[0], piece[1], piece[2]);
            } else if (isConvexCcw(piece)) {
                // A convex piece is its own fan: no triangle leaves it.
                for (int v = 1; v + 1 < n; ++v)
                    handed |= candidate(piece[0], piece[v], piece[v + 1]);
            } else {
                double *xs = nullptr, *ys = nullptr, *zs = nullptr;
                const int nt = TriangulatePolygon(piece, xs, ys, zs, false);
                for (int t = 0; t < nt; ++t)
                    handed |= candidate(
                        ZcGePoint3d(xs[3 * t], ys[3 * t], planeZ(tri, xs[3 * t], ys[3 * t])),
                        ZcGePoint3d(xs[3 * t + 1], ys[3 * t + 1],
                                    planeZ(tri, xs[3 * t + 1], ys[3 * t + 1])),
                        ZcGePoint3d(xs[3 * t + 2], ys[3 * t + 2],
                                    planeZ(tri, xs[3 * t + 2], ys[3 * t + 2])));
                zcdbFree(xs);
                zcdbFree(ys);
                zcdbFree(zs);
            }
        }
        return handed;
    }

    bool strictlyInside(double x, double y) const
    {
        const double p[3] = {x, y, 0.0};
        int where = -1;
        return SiteUtil::isPtInPolyline(mCurve, p, where, 1e-4) == 0 && where == 1;
    }

    bool inside(double x, double y)
    {
        // A ring that follows arcs strays from the curve by up to the
        // sagitta on either side: the pieces are tested against the ring
        // they were cut by, as the curve within that tolerance would keep
        // the triangles that fill its notches.
        if (mArcs)
            return mGrid.inRing(x, y, 1e-4);
        const double p[3] = {x, y, 0.0};
        int where = -1;
        return SiteUtil::isPtInPolyline(mCurve, p, where, 1e-4) == 0 && where != -1;
    }

    bool candidate(const ZcGePoint3d& a, const ZcGePoint3d& b, const ZcGePoint3d& c)
    {
        if (std::fabs(twiceArea(a, b, c)) <= 1e-6)
            return false;
        // The triangulation of a concave piece covers the hull of its
        // vertices; these tests drop the triangles outside the boundary.
        if (!inside((a.x + b.x + c.x) / 3.0, (a.y + b.y + c.y) / 3.0) ||
            !inside((a.x + b.x) / 2.0, (a.y + b.y) / 2.0) ||
            !inside((a.x + c.x) / 2.0, (a.y + c.y) / 2.0) ||
            !inside((b.x + c.x) / 2.0, (b.y + c.y) / 2.0))
            return false;
        handOver(a, b, c);
        return true;
    }

    void handOver(const ZcGePoint3d& a, const ZcGePoint3d& b, const ZcGePoint3d& c)
    {
        ZcGePoint3d t[3] = {a, b, c};
        if (SiteUtil::CCW(a, b, c) == -1)
            std::swap(t[1], t[2]);
        mAction(t);
    }

    const ZcDbCurve* mCurve;
    std::vector<ZcGePoint3d>& mRing;
    EdgeGrid mGrid;
    const TriangleAction& mAction;
    bool mArcs; // the ring follows arcs of the curve
};

// The boundary's outline, its arcs followed with their area kept (so that
// the areas and volumes inside it are the arcs'), counter-clockwise, with
// the model's elevations; false when the curve cannot be read or encloses
// no area.
bool readBoundary(const ZcDbCurve* curve, CDtm& elevations, std::vector<ZcGePoint3d>& ring,
                  bool& arcs)
{
    std::vector<TPolyVertex> vertices;
    if (SiteUtil::getPolyVertices(curve, vertices) != 0)
        return false;
    arcs = std::any_of(vertices.begin(), vertices.end(),
                       [](const TPolyVertex& v) { return v.bulge != 0.0; });
    bool ccw = true;
    if (SiteUtil::getTurnOfPolygon(curve, ccw) != 0)
        return false;
    ring = qv::geom::flattenArcsKeepingArea(vertices, (SiteUtil::getPolylineFlag(curve) & 1) != 0,
                                            qv::geom::kBoundarySagitta);
    if (ring.size() < 3)
        return false;
    for (ZcGePoint3d& p : ring) {
        p.z = elevations.getElevTE(p.x, p.y, 0);
        if (p.z == kNoValue)
            p.z = 0.0;
    }
    if (!ccw)
        std::reverse(ring.begin(), ring.end());
    return true;
}

} // namespace

int walkTriangles(CDtm& model, const ZcDbCurve* boundary, CDtm* elevationModel,
                  const TriangleAction& action)
{
    ProgressMeterGuard meter;
    meter.start();
    std::vector<ZcGePoint3d> ring;
    bool arcs = false;
    if (boundary && !readBoundary(boundary, elevationModel ? *elevationModel : model, ring, arcs)) {
        meter.end();
        zcutPrintf(kMsgBoundaryError);
        return RTERROR;
    }
    std::optional<BoundaryWalk> cutter;
    if (boundary)
        cutter.emplace(boundary, ring, arcs, action);
    const int n = model.getNOfTri();
    for (int i = 0; i < n; ++i) {
        meter.setProgress(i + 1, n);
        if (model.isTriDeleted(i))
            continue;
        ZcGePoint3d tri[3];
        if (model.getTriCoords(i, tri[0], tri[1], tri[2]) != 0)
            continue;
        if (cutter)
            cutter->visit(tri);
        else
            action(tri);
    }
    meter.end();
    return 0;
}

} // namespace dtm
