// PolyPolyContours.cpp - intersection contours of two polygons with
// elevations, on the integer-grid method.
//
// The area comes from the grid method as in the plane form. The contours
// are traced in pieces: every crossing of the two boundaries seeds a short
// piece (the crossing with its neighbours along both edges), the walk over
// the edges that lie inside the other polygon extends the pieces vertex by
// vertex, and the pieces are then stitched end to end. Where the
// intersection is one whole polygon the pieces are dropped and containment
// decides which polygon it is.
#include "PolygonFunctions.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "CatchReport.h"
#include "ClipPolygon.h"
#include "HostArray.h"
#include "ScaledGrid.h"
#include "TrigoAngle.h"
#include "TrigoOrient.h"
#include "TrigoLine.h"
#include "ZcMem.h"

using namespace polygon_detail;

namespace {

using Points = std::vector<ZcGePoint3d>;

constexpr double kSame = 1e-6;      // points this close are one point
constexpr double kDistinct = 1e-10; // crossings this close are one crossing

double planeDistance(double x1, double y1, double x2, double y2)
{
    return Dist2(x1, y1, x2, y2);
}

bool near(const ZcGePoint3d& p, double x, double y, double tol = kSame)
{
    return planeDistance(p.x, p.y, x, y) < tol;
}

bool nearAny(const Points& list, double x, double y, double tol)
{
    for (const ZcGePoint3d& p : list) {
        if (near(p, x, y, tol))
            return true;
    }
    return false;
}

// Whether q lies on the segment p0-p1 (within 1e-6 of its line, between the
// perpendiculars at its ends); d is then its distance from p0.
bool onSegment(double x0, double y0, double x1, double y1, double qx, double qy, double& d)
{
    double len = planeDistance(x0, y0, x1, y1);
    if (planeDistance(qx, qy, x0, y0) < 1e-15) {
        d = 0.0;
        return true;
    }
    if (planeDistance(qx, qy, x1, y1) < 1e-15) {
        d = len;
        return true;
    }
    double azimuth = getAZM(x0, y0, x1, y1);
    double ux = std::sin(azimuth + M_PI / 2.0);
    double uy = std::cos(azimuth + M_PI / 2.0);
    int o0 = CCW(x0 + 10.0 * ux, y0 + 10.0 * uy, x0, y0, qx, qy);
    int o1 = CCW(x1 + 10.0 * ux, y1 + 10.0 * uy, x1, y1, qx, qy);
    if (o0 * o1 == 1)
        return false;
    d = planeDistance(x0, y0, qx, qy);
    return std::fabs(std::sin(getAZM(x0, y0, qx, qy) - azimuth)) * d < 1e-6;
}

enum class Where { Outside, Inside, Boundary };

// The point against the polygon ring y: on an edge, or inside by the
// winding count of the edges that pass its height.
Where pointInPolygon(double px, double py, const Points& y)
{
    int n = static_cast<int>(y.size());
    int w = 0;
    for (int i = 0; i < n; ++i) {
        const ZcGePoint3d& d = y[(i + n - 1) % n];
        const ZcGePoint3d& e = y[i];
        double along = 0.0;
        if (onSegment(d.x, d.y, e.x, e.y, px, py, along))
            return Where::Boundary;
        if (d.y <= py && py < e.y && CCW(d.x, d.y, e.x, e.y, px, py) > 0)
            ++w;
        else if (e.y <= py && py < d.y && CCW(d.x, d.y, e.x, e.y, px, py) < 0)
            --w;
    }
    return w != 0 ? Where::Inside : Where::Outside;
}

// Whether polygon p lies within polygon q: one of its vertices strictly
// inside decides, or every vertex on q's boundary. The walk ends with the
// first vertex again, which decides when all before it lay on the boundary.
bool containedIn(const Points& p, const Points& q)
{
    bool allOnBoundary = true;
    int n = static_cast<int>(p.size());
    for (int i = 0; i <= n; ++i) {
        const ZcGePoint3d& v = p[i % n];
        Where at = pointInPolygon(v.x, v.y, q);
        if (at == Where::Boundary) {
            if (i == n)
                return allOnBoundary;
            continue;
        }
        allOnBoundary = false;
        if (at == Where::Inside && i < n)
            return true;
    }
    return false;
}

class Tracer {
public:
    Tracer(const Points& a, const Points& b, int na, int nb) : mA(a), mB(b), mNa(na), mNb(nb) {}
    double run(bool& crossed, int& contourCount, int*& vertexCounts, double*& xs, double*& ys,
               double*& zs);

private:
    bool fit();
    // The crossing of p-q (entering) with r-s (leaving): point, running sum
    // and counters as in the plane form; true when it only touches (the
    // crossing falls on the far end of either edge).
    bool cross3(ScaledVertex& p, ScaledVertex& q, ScaledVertex& r, ScaledVertex& s, double& x,
                double& y);
    double elevationOnA(int j, double x, double y) const;
    ZcGePoint3d nextPoint(double px, double py, const ScaledVertex& v) const;
    static void append(Points& c, const ZcGePoint3d& p);
    static void prepend(Points& c, const ZcGePoint3d& p);
    void trace(const ScaledVertex* P, int np, const ScaledVertex* Q, int nq, bool sum);
    void stitch();
    void containment(bool compareAreas);
    bool anyContour() const;
    double contourArea() const;
    double elevationAt(double x, double y) const;
    ClipStatus fromClipper();

    const Points& mA;
    const Points& mB;
    int mNa, mNb;
    GridFrame mFrame;
    std::vector<ScaledVertex> mGa, mGb;
    double mSum = 0.0;
    Points mCrossings, mUsed, mExcluded, mTouches;
    std::vector<Points> mContours;
};

bool Tracer::fit()
{
    mGa.resize(mNa + 1);
    mGb.resize(mNb + 1);
    fitRing(mFrame, mA, mNa, 0, mGa.data());
    fitRing(mFrame, mB, mNb, 2, mGb.data());
    return true;
}

bool Tracer::cross3(ScaledVertex& p, ScaledVertex& q, ScaledVertex& r, ScaledVertex& s, double& x,
                    double& y)
{
    realCrossing(p, q, r, s, x, y);
    mSum += contribution(x, y, q.x, q.y, 1.0, mFrame.minY);
    mSum += contribution(s.x, s.y, x, y, 1.0, mFrame.minY);
    ++p.crossings;
    --r.crossings;
    // A piece of no width: the crossing lies at the far end of an edge.
    return (q.x == x && p.x != q.x) || (x == s.x && r.x != s.x);
}

double Tracer::elevationOnA(int j, double x, double y) const
{
    const ScaledVertex& a0 = mGa[j];
    const ScaledVertex& a1 = mGa[j + 1];
    double len = planeDistance(a0.x, a0.y, a1.x, a1.y);
    if (len == 0.0)
        return a0.z;
    return a0.z + (a1.z - a0.z) * planeDistance(x, y, a0.x, a0.y) / len;
}

// The first crossing met going from (px, py) toward v, or v itself.
ZcGePoint3d Tracer::nextPoint(double px, double py, const ScaledVertex& v) const
{
    const ZcGePoint3d* best = nullptr;
    double bestD = 0.0;
    for (const ZcGePoint3d& c : mCrossings) {
        double d = 0.0;
        if (onSegment(px, py, v.x, v.y, c.x, c.y, d) && d >= 1e-6 && (!best || d < bestD)) {
            best = &c;
            bestD = d;
        }
    }
    return best ? *best : ZcGePoint3d(v.x, v.y, v.z);
}

// A point next to the end it would extend adds nothing, and a piece that
// has come round to its other end is a closed ring: it goes no further.
void Tracer::append(Points& c, const ZcGePoint3d& p)
{
    if (!c.empty() && near(c.back(), p.x, p.y))
        return;
    if (c.size() >= 3 && near(c.front(), p.x, p.y))
        return;
    c.push_back(p);
}

void Tracer::prepend(Points& c, const ZcGePoint3d& p)
{
    if (!c.empty() && near(c.front(), p.x, p.y))
        return;
    if (c.size() >= 3 && near(c.back(), p.x, p.y))
        return;
    c.insert(c.begin(), p);
}

void Tracer::trace(const ScaledVertex* P, int np, const ScaledVertex* Q, int nq, bool sum)
{
    walkInnerEdges(P, np, Q, nq, [&](int i, int w) {
        const ScaledVertex& from = P[i];
        const ScaledVertex& to = P[i + 1];
        if (sum)
            mSum += contribution(from.x, from.y, to.x, to.y, w, mFrame.minY);
        if (nearAny(mExcluded, from.x, from.y, kSame) || nearAny(mExcluded, to.x, to.y, kSame))
            return;
        for (Points& c : mContours) {
            if (c.empty())
                continue;
            if (near(c.back(), from.x, from.y)) {
                append(c, nextPoint(from.x, from.y, to));
                return;
            }
            if (near(c.front(), to.x, to.y)) {
                prepend(c, nextPoint(to.x, to.y, from));
                return;
            }
        }
    });
}

void Tracer::stitch()
{
    // Appends t's points from index `from` on, stopping before one that
    // meets o's first point (the ring is then closed).
    auto appendFrom = [](Points& o, const Points& t, size_t from) {
        ZcGePoint3d first = o.front();
        for (size_t k = from; k < t.size(); ++k) {
            if (near(t[k], first.x, first.y))
                break;
            o.push_back(t[k]);
        }
    };
    // Pieces can only grow, so passes repeat until one joins nothing: a
    // piece may end where another begins only after that one has grown.
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t oi = 0; oi < mContours.size(); ++oi) {
            Points& o = mContours[oi];
            if (o.size() < 3) {
                o.clear();
                continue;
            }
            for (size_t ti = 0; ti < mContours.size(); ++ti) {
                if (ti == oi)
                    continue;
                Points& t = mContours[ti];
                if (t.size() < 3) {
                    t.clear();
                    continue;
                }
                const ZcGePoint3d& last = o.back();
                if (near(last, t[0].x, t[0].y)) {
                    appendFrom(o, t, 1);
                    t.clear();
                    joined = true;
                    continue;
                }
                if (near(o[o.size() - 2], t[0].x, t[0].y) && near(last, t[1].x, t[1].y)) {
                    appendFrom(o, t, 2);
                    t.clear();
                    joined = true;
                    continue;
                }
                // A run: o ends with t's first points in order. A run that t
                // runs out of before o ends is no such run.
                long start = -1;
                size_t at = 0;
                size_t lastMatch = 0;
                for (const ZcGePoint3d& v : o) {
                    if (start >= 0 && at == t.size())
                        start = -1;
                    size_t u = start < 0 ? 0 : at;
                    for (; u < t.size(); ++u) {
                        if (near(t[u], v.x, v.y)) {
                            if (start < 0)
                                start = static_cast<long>(u);
                            lastMatch = u;
                            at = u + 1;
                            break;
                        }
                        if (start >= 0) {
                            start = -1;
                            break;
                        }
                    }
                }
                if (start == 0) {
                    appendFrom(o, t, lastMatch + 1);
                    t.clear();
                    joined = true;
                }
            }
        }
    }
    // A piece every point of which lies on another contour (one that wrapped
    // round a closed contour's start, say) adds nothing but an overlap.
    for (size_t ti = 0; ti < mContours.size(); ++ti) {
        Points& t = mContours[ti];
        for (size_t oi = 0; oi < mContours.size() && !t.empty(); ++oi) {
            const Points& o = mContours[oi];
            if (oi == ti || o.size() < t.size())
                continue;
            bool covered = true;
            for (size_t k = 0; covered && k < t.size(); ++k)
                covered = nearAny(o, t[k].x, t[k].y, kSame);
            if (covered)
                t.clear();
        }
    }
}

void Tracer::containment(bool compareAreas)
{
    double areaA = polygonArea(mA);
    double areaB = polygonArea(mB);
    Points a(mA.begin(), mA.begin() + mNa);
    Points b(mB.begin(), mB.begin() + mNb);
    mContours.clear();
    if (containedIn(a, b) && (!compareAreas || areaA <= areaB))
        mContours.push_back(a);
    else if (containedIn(b, a) && (!compareAreas || areaB <= areaA))
        mContours.push_back(b);
}

bool Tracer::anyContour() const
{
    for (const Points& c : mContours) {
        if (!c.empty())
            return true;
    }
    return false;
}

double Tracer::contourArea() const
{
    double sum = 0.0;
    for (const Points& c : mContours)
        sum += polygonArea(c);
    return sum;
}

// The elevation of a point of the intersection's boundary: a vertex of
// either polygon keeps its own, any other point lies where the boundaries
// cross and is interpolated along the nearest edge of a.
double Tracer::elevationAt(double x, double y) const
{
    for (int i = 0; i < mNa; ++i) {
        if (mA[i].x == x && mA[i].y == y)
            return mA[i].z;
    }
    for (int i = 0; i < mNb; ++i) {
        if (mB[i].x == x && mB[i].y == y)
            return mB[i].z;
    }
    int best = 0;
    double bestD = HUGE_VAL;
    for (int j = 0; j < mNa; ++j) {
        const ZcGePoint3d& p = mA[j];
        const ZcGePoint3d& q = mA[(j + 1) % mNa];
        double dx = q.x - p.x;
        double dy = q.y - p.y;
        double len2 = dx * dx + dy * dy;
        double t =
            len2 > 0.0 ? std::clamp(((x - p.x) * dx + (y - p.y) * dy) / len2, 0.0, 1.0) : 0.0;
        double d = planeDistance(x, y, p.x + t * dx, p.y + t * dy);
        if (d < bestD) {
            bestD = d;
            best = j;
        }
    }
    return elevationOnA(best, x, y);
}

// The clipper's contours of the same intersection, with elevations: used
// when the traced pieces do not add up to the area (boundaries that share
// vertices can leave them incomplete). OutOfMemory when memory ran out,
// Failed when the clipper cannot take the polygons.
ClipStatus Tracer::fromClipper()
{
    ClipPolygon pa, pb, result;
    Points a(mA.begin(), mA.begin() + mNa);
    Points b(mB.begin(), mB.begin() + mNb);
    ClipStatus status = ClipStatus::OutOfMemory;
    if (toClipPolygon(a, pa) && toClipPolygon(b, pb))
        status = clipPolygons(ClipOperation::Intersection, pa, pb, result);
    const bool ok = status == ClipStatus::Done;
    if (ok) {
        mContours.clear();
        for (int i = 0; i < result.nContours; ++i) {
            Points c;
            for (int k = 0; k < result.contours[i].count; ++k) {
                const ClipVertex& v = result.contours[i].vertices[k];
                c.emplace_back(v.x, v.y, elevationAt(v.x, v.y));
            }
            mContours.push_back(c);
        }
    }
    freeClipPolygon(pa);
    freeClipPolygon(pb);
    freeClipPolygon(result);
    return status;
}

double Tracer::run(bool& crossed, int& contourCount, int*& vertexCounts, double*& xs, double*& ys,
                   double*& zs)
{
    crossed = false;
    contourCount = 0;
    if (!extendFrame(mFrame, mA, mNa) || !extendFrame(mFrame, mB, mNb) || !setScales(mFrame))
        return 0.0;

    // First pass: the distinct crossing points with their elevations.
    fit();
    forEachCrossing(
        mGa.data(), mNa, mGb.data(), mNb,
        [&](ScaledVertex& p, ScaledVertex& q, ScaledVertex& r, ScaledVertex& s, int j, int, bool) {
            double x = 0.0;
            double y = 0.0;
            cross3(p, q, r, s, x, y);
            crossed = true;
            if (!nearAny(mCrossings, x, y, kDistinct))
                mCrossings.emplace_back(x, y, elevationOnA(j, x, y));
        });
    if (mCrossings.size() == 1)
        mCrossings.clear();

    // Second pass: a piece of contour seeded at every crossing. With
    // counter-clockwise polygons p and s lie inside the other polygon and q
    // outside, so each seed runs counter-clockwise along the intersection.
    fit();
    mSum = 0.0;
    forEachCrossing(
        mGa.data(), mNa, mGb.data(), mNb,
        [&](ScaledVertex& p, ScaledVertex& q, ScaledVertex& r, ScaledVertex& s, int j, int, bool) {
            double x = 0.0;
            double y = 0.0;
            if (cross3(p, q, r, s, x, y)) {
                mTouches.emplace_back(x, y, 0.0);
                return;
            }
            if (mCrossings.size() < 2 || nearAny(mUsed, x, y, kDistinct))
                return;
            ZcGePoint3d at(x, y, elevationOnA(j, x, y));
            mUsed.push_back(at);
            Points seed;
            append(seed, nextPoint(x, y, p));
            append(seed, at);
            append(seed, nextPoint(x, y, s));
            mContours.push_back(seed);
            // q lies outside only when the edge does not cross
            // back before it.
            ZcGePoint3d beyond = nextPoint(x, y, q);
            if (beyond.x == q.x && beyond.y == q.y)
                mExcluded.emplace_back(q.x, q.y, q.z);
        });
    mExcluded.erase(
        std::remove_if(mExcluded.begin(), mExcluded.end(),
                       [&](const ZcGePoint3d& e) { return nearAny(mTouches, e.x, e.y, kSame); }),
        mExcluded.end());
    mTouches.clear();

    trace(mGa.data(), mNa, mGb.data(), mNb, true);
    trace(mGb.data(), mNb, mGa.data(), mNa, true);
    trace(mGa.data(), mNa, mGb.data(), mNb, false);
    trace(mGb.data(), mNb, mGa.data(), mNa, false);
    size_t crossingCount = mCrossings.size();
    mCrossings.clear();

    // The intersection is one whole polygon: its pieces are unreliable, and
    // containment below names the polygon. The margin is 1e-4 square units,
    // or a millionth of the polygon's area when that is smaller, so that
    // small polygons are not taken whole whatever they overlap.
    double area = std::fabs(mSum);
    Points a(mA.begin(), mA.begin() + mNa);
    Points b(mB.begin(), mB.begin() + mNb);
    double areaA = polygonArea(a);
    double areaB = polygonArea(b);
    if (std::fabs(areaA - area) < std::min(1e-4, 1e-6 * areaA) ||
        std::fabs(areaB - area) < std::min(1e-4, 1e-6 * areaB)) {
        mContours.clear();
        crossingCount = 0;
    } else if (crossingCount > 2 && mNa == 3) {
        double cx = (a[0].x + a[1].x + a[2].x) / 3.0;
        double cy = (a[0].y + a[1].y + a[2].y) / 3.0;
        auto angle = [&](const Points& c) {
            if (c.size() < 2)
                return 0.0;
            double t = std::atan2(c[1].y - cy, c[1].x - cx);
            return t < 0.0 ? t + 2.0 * M_PI : t;
        };
        std::stable_sort(mContours.begin(), mContours.end(),
                         [&](const Points& l, const Points& r) { return angle(l) < angle(r); });
    }
    if (!anyContour())
        containment(true);
    stitch();
    if (crossingCount > 0 && !anyContour())
        containment(false);

    // Pieces that do not cover the area they bound were traced wrong.
    if (std::fabs(contourArea() - area) > 1e-6 * std::max(areaA, areaB)) {
        switch (fromClipper()) {
        case ClipStatus::OutOfMemory:
            return kPolygonOutOfMemory;
        case ClipStatus::Failed:
            return kPolygonClipFailed;
        case ClipStatus::Done:
            break;
        }
    }

    int count = 0;
    size_t total = 0;
    for (const Points& c : mContours) {
        if (!c.empty()) {
            ++count;
            total += c.size();
        }
    }
    if (count == 0)
        return area;
    ContourArrays out;
    if (!out.allocate(count, total, 3))
        return kPolygonOutOfMemory;
    int* counts = out.counts;
    double* outX = out.axes[0];
    double* outY = out.axes[1];
    double* outZ = out.axes[2];
    int k = 0;
    size_t at = 0;
    for (const Points& c : mContours) {
        if (c.empty())
            continue;
        counts[k++] = static_cast<int>(c.size());
        for (const ZcGePoint3d& p : c) {
            outX[at] = p.x;
            outY[at] = p.y;
            outZ[at] = p.z;
            ++at;
        }
    }
    contourCount = count;
    vertexCounts = counts;
    xs = outX;
    ys = outY;
    zs = outZ;
    return area;
}

} // namespace

double PolyPolyInterArea(const std::vector<ZcGePoint3d>& a, const std::vector<ZcGePoint3d>& b,
                         bool& crossed, int& contourCount, int*& vertexCounts, double*& xs,
                         double*& ys, double*& zs)
{
    int na = ringSize(a);
    int nb = ringSize(b);
    if (na < 3 || nb < 3)
        return 0.0;
    try {
        Tracer tracer(a, b, na, nb);
        return tracer.run(crossed, contourCount, vertexCounts, xs, ys, zs);
    } catch (const std::bad_alloc&) {
        return kPolygonOutOfMemory;
    } catch (...) {
        qv::report::caught(L"PolyPolyInterArea");
        return 0.0;
    }
}
