// DnxStations.cpp - polylines as vertex lists: reading them from drawing
// entities, the arcs of bulged segments, lengths, the station and offset of
// a point and the point at a station and offset.
//
// Most of the drafting code measures along a route as a plain list of
// vertices with bulges rather than through the entity, so that lists built
// in memory and lists read from lines, arcs and polylines of every kind are
// measured alike. Offsets are to the right of travel both ways: a point put
// at a station and offset is found again at that station and offset.
#include "DNXUtil.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

#include "CatchReport.h"
#include "COpenObject.h"
#include "DnxGeometry.h"
#include "Trigo2W.h"
#include "ZcDbEntities.h"

using dnx::kPi;

// ---------------------------------------------------------------------------
// Shared pieces (DnxGeometry.h)

namespace dnx {

namespace {

// Rounding of the coordinates that a station test forgives at the ends of
// a piece: a point put square to an end is found square to it.
double endSlack(const Piece& p, double px, double py)
{
    return 1e-12 * std::max({1.0, std::fabs(p.ax), std::fabs(p.ay), std::fabs(px), std::fabs(py),
                             p.length});
}

// sin(x) / x, 1 at 0.
double sinc(double x)
{
    return x == 0.0 ? 1.0 : std::sin(x) / x;
}

// The parameters t at which the line O + t D meets the circle of the arc c
// (curvature not 0), smaller first; a tangent contact gives the same t
// twice. Solved in the arc's own frame (x along its start tangent, y to
// the left), where its circle is k (x^2 + y^2) = 2 y, so that nothing is
// formed from the centre.
int circleParams(const Piece& c, double ox, double oy, double dx, double dy, double t[2])
{
    const double ex = ox - c.ax, ey = oy - c.ay;
    const double X = ex * c.tx + ey * c.ty, Y = -ex * c.ty + ey * c.tx;
    const double DX = dx * c.tx + dy * c.ty, DY = -dx * c.ty + dy * c.tx;
    const double qa = c.k * (DX * DX + DY * DY);
    const double qb = c.k * (X * DX + Y * DY) - DY;
    const double qc = c.k * (X * X + Y * Y) - 2.0 * Y;
    if (qa == 0.0)
        return 0;
    double disc = qb * qb - qa * qc;
    if (disc < 0.0) {
        // A tangent contact within the rounding of the two products.
        if (disc < -8.0 * DBL_EPSILON * (qb * qb + std::fabs(qa * qc)))
            return 0;
        disc = 0.0;
    }
    // The root of larger magnitude from the sum that does not cancel, the
    // other from the product of the roots.
    const double q = -(qb + std::copysign(std::sqrt(disc), qb));
    const double t0 = q / qa, t1 = q != 0.0 ? qc / q : t0;
    t[0] = std::min(t0, t1);
    t[1] = std::max(t0, t1);
    return 2;
}

} // namespace

double bulgeOf(const TPolyVertex& a, const TPolyVertex& b)
{
    const double bulge = a.bulge;
    if (bulge == 0.0 || !std::isfinite(bulge))
        return 0.0;
    // The arc rises chord * |bulge| / 2 above its chord. A bulge beyond
    // 1e150 (an arc all but a full circle) is taken at 1e150, whose square
    // a double still holds.
    if (Dist2(a.x, a.y, b.x, b.y) * std::fabs(bulge) / 2.0 < kFlatSagitta)
        return 0.0;
    return std::clamp(bulge, -1e150, 1e150);
}

bool segmentArc(const TPolyVertex& a, const TPolyVertex& b, double& cx, double& cy, double& r)
{
    const double bulge = bulgeOf(a, b);
    if (bulge == 0.0)
        return false;
    const double chord = Dist2(a.x, a.y, b.x, b.y);
    r = chord * (1.0 + bulge * bulge) / (4.0 * std::fabs(bulge));
    const double k = (1.0 / bulge - bulge) / 4.0;
    cx = (a.x + b.x) / 2.0 + k * (a.y - b.y);
    cy = (a.y + b.y) / 2.0 + k * (b.x - a.x);
    return true;
}

bool pieceOf(const TPolyVertex& a, const TPolyVertex& b, Piece& p)
{
    p = Piece();
    p.ax = a.x;
    p.ay = a.y;
    p.bx = b.x;
    p.by = b.y;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double chord = std::hypot(dx, dy);
    if (!(chord > 0.0))
        return false;
    const double ux = dx / chord, uy = dy / chord;
    const double bulge = bulgeOf(a, b);
    const double b2 = bulge * bulge;
    // The start tangent is the chord turned back by half the included
    // angle 4 atan(bulge): cos and sin of that half from the bulge itself.
    const double c = (1.0 - b2) / (1.0 + b2), s = 2.0 * bulge / (1.0 + b2);
    p.tx = ux * c + uy * s;
    p.ty = -ux * s + uy * c;
    p.k = 4.0 * bulge / (chord * (1.0 + b2));
    p.length = bulge == 0.0 ? chord : chord * (1.0 + b2) * (std::atan(bulge) / bulge);
    return true;
}

bool pieceOf(double ax, double ay, double bx, double by, Piece& p)
{
    return pieceOf(TPolyVertex(ax, ay), TPolyVertex(bx, by), p);
}

double segmentLength(const TPolyVertex& a, const TPolyVertex& b)
{
    Piece p;
    return pieceOf(a, b, p) ? p.length : 0.0;
}

bool stationOnPiece(const Piece& p, double px, double py, double& station, double& offset,
                    double& fx, double& fy)
{
    const double dx = px - p.ax, dy = py - p.ay;
    // P in the frame of the start tangent: along it, and to its left.
    const double X = dx * p.tx + dy * p.ty, Y = -dx * p.ty + dy * p.tx;
    const double slack = endSlack(p, px, py);
    double s = X, left = Y;
    if (p.arc()) {
        // The turn from the start to the radius through P, and P's
        // distance from the circle (positive towards the arc's left), in
        // forms that stay exact as the curvature goes to 0.
        const double kx = p.k * X, ky = 1.0 - p.k * Y;
        s = std::atan2(kx, ky) / p.k;
        left = (2.0 * Y - p.k * (X * X + Y * Y)) / (1.0 + std::hypot(kx, ky));
        // Behind the start, P may lie ahead on an arc of more than half a turn.
        if (s < -slack)
            s += 2.0 * kPi / std::fabs(p.k);
    }
    if (!(s >= -slack && s <= p.length + slack))
        return false;
    station = std::clamp(s, 0.0, p.length);
    offset = -left;
    pointOnPiece(p, station, 0.0, fx, fy);
    return true;
}

void pointOnPiece(const Piece& p, double station, double offset, double& x, double& y, double* fx,
                  double* fy)
{
    // The chord from the start to the point turns by half the turn over
    // the station; its length is the station times sinc of that half.
    const double half = 0.5 * p.k * station;
    const double chord = station * sinc(half);
    const double ch = std::cos(half), sh = std::sin(half);
    const double footX = p.ax + chord * (p.tx * ch - p.ty * sh);
    const double footY = p.ay + chord * (p.tx * sh + p.ty * ch);
    // The heading at the station, and right of it.
    const double c2 = std::cos(2.0 * half), s2 = std::sin(2.0 * half);
    const double hx = p.tx * c2 - p.ty * s2, hy = p.tx * s2 + p.ty * c2;
    x = footX + offset * hy;
    y = footY - offset * hx;
    if (fx && fy) {
        *fx = footX;
        *fy = footY;
    }
}

int lineMeetsPiece(const Piece& p, double ax, double ay, double bx, double by, double xs[2],
                   double ys[2])
{
    const double dx = bx - ax, dy = by - ay;
    if (dx == 0.0 && dy == 0.0)
        return 0;
    if (!p.arc()) {
        if (Is2LineCross(p.ax, p.ay, p.bx, p.by, ax, ay, bx, by) &&
            LineLineIntersect(ax, ay, bx, by, p.ax, p.ay, p.bx, p.by, xs[0], ys[0]))
            return 1;
        return 0;
    }
    double t[2];
    if (circleParams(p, ax, ay, dx, dy, t) == 0)
        return 0;
    // Within 1e-5 of A-B, measured along its larger coordinate difference.
    const double slack = 1e-5 / std::max(std::fabs(dx), std::fabs(dy));
    int n = 0;
    for (double ti : t) {
        const double x = ax + ti * dx, y = ay + ti * dy;
        double s, o, fx, fy;
        if (ti >= -slack && ti <= 1.0 + slack && stationOnPiece(p, x, y, s, o, fx, fy)) {
            xs[n] = x;
            ys[n] = y;
            ++n;
        }
    }
    return n;
}

int piecesMeet(const Piece& p, const Piece& q, double xs[2], double ys[2])
{
    if (!p.arc() && !q.arc())
        return lineMeetsPiece(p, q.ax, q.ay, q.bx, q.by, xs, ys);
    // The line through the points the two carriers share (their radical
    // line): with p's start as origin and n the left normals, the two
    // carriers k (x^2 + y^2) = 2 x.n combine into x.w = g, also when one
    // of them is straight.
    const double ax = q.ax - p.ax, ay = q.ay - p.ay;
    const double k1 = p.k, k2 = q.k;
    const double n1x = -p.ty, n1y = p.tx, n2x = -q.ty, n2y = q.tx;
    const double wx = k1 * k2 * ax - k2 * n1x + k1 * n2x;
    const double wy = k1 * k2 * ay - k2 * n1y + k1 * n2y;
    const double g = 0.5 * k1 * k2 * (ax * ax + ay * ay) + k1 * (ax * n2x + ay * n2y);
    const double ww = wx * wx + wy * wy;
    if (!(ww > 0.0))
        return 0; // one circle, or parallel lines: no single points
    const double ox = p.ax + wx * g / ww, oy = p.ay + wy * g / ww;
    double t[2];
    if (circleParams(p.arc() ? p : q, ox, oy, -wy, wx, t) == 0)
        return 0;
    int n = 0;
    for (double ti : t) {
        const double x = ox - ti * wy, y = oy + ti * wx;
        double s, o, fx, fy;
        if (stationOnPiece(p, x, y, s, o, fx, fy) && stationOnPiece(q, x, y, s, o, fx, fy)) {
            xs[n] = x;
            ys[n] = y;
            ++n;
        }
    }
    return n;
}

Stations stationsOf(int n, const std::vector<TPolyVertex>& list)
{
    Stations st;
    n = usableCount(n, list);
    if (n < 2)
        return st;
    st.start.reserve(n - 1);
    st.end.reserve(n - 1);
    double sum = 0.0;
    for (int i = 0; i + 1 < n; ++i) {
        st.start.push_back(sum);
        sum += segmentLength(list[i], list[i + 1]);
        st.end.push_back(sum);
    }
    st.total = sum;
    return st;
}

int segmentAt(const Stations& st, double station, bool endBelongsToNext)
{
    for (int i = 0; i < st.segments(); ++i) {
        // A segment of no length holds no station of its own: its station
        // is that of the next segment's start.
        if (st.end[i] == st.start[i])
            continue;
        if (endBelongsToNext ? st.end[i] > station : st.end[i] >= station)
            return i;
    }
    return -1;
}

void pointOnSegment(const TPolyVertex& a, const TPolyVertex& b, double along, double offset,
                    double& x, double& y, double* footX, double* footY)
{
    Piece p;
    if (!pieceOf(a, b, p)) {
        // A segment of no length has no direction to go along or across.
        x = a.x;
        y = a.y;
        if (footX && footY) {
            *footX = a.x;
            *footY = a.y;
        }
        return;
    }
    pointOnPiece(p, along, offset, x, y, footX, footY);
}

host::curve::Curve curveOf(const std::vector<TPolyVertex>& list, bool closed)
{
    std::vector<host::curve::PolyVertex> vertices;
    vertices.reserve(list.size());
    for (const TPolyVertex& v : list)
        vertices.push_back({ZcGePoint3d(v.x, v.y, 0.0), v.bulge});
    return host::curve::Curve::polyline(std::move(vertices), closed);
}

} // namespace dnx

namespace {

// Station, offset and foot of P on the segment beside which it lies with
// the smallest |offset|. False when it lies beside none.
bool nearestStation(const dnx::Stations& st, const std::vector<TPolyVertex>& list, double px,
                    double py, double& station, double& offset, double& fx, double& fy,
                    int& segment)
{
    segment = -1;
    for (int i = 0; i < st.segments(); ++i) {
        dnx::Piece piece;
        double sta, off, x, y;
        if (!dnx::pieceOf(list[i], list[i + 1], piece) ||
            !dnx::stationOnPiece(piece, px, py, sta, off, x, y))
            continue;
        sta += st.start[i];
        if (segment < 0 || std::fabs(off) < std::fabs(offset)) {
            segment = i;
            station = sta;
            offset = off;
            fx = x;
            fy = y;
        }
    }
    return segment >= 0;
}

} // namespace

// ---------------------------------------------------------------------------

void DNXUtil::GetBulgeInfo(double x1, double y1, double x2, double y2, double bulge, double& cx,
                           double& cy, double& radius, double& angle1, double& angle2,
                           double& arcLength, int& direction)
{
    const TPolyVertex a(x1, y1, 0.0, bulge), b(x2, y2);
    if (!dnx::segmentArc(a, b, cx, cy, radius)) {
        cx = (x1 + x2) / 2.0;
        cy = (y1 + y2) / 2.0;
        radius = 0.0;
        angle1 = angle2 = std::atan2(y2 - y1, x2 - x1);
        arcLength = Dist2(x1, y1, x2, y2);
        direction = 0;
        return;
    }
    angle1 = std::atan2(y1 - cy, x1 - cx);
    angle2 = std::atan2(y2 - cy, x2 - cx);
    arcLength = dnx::segmentLength(a, b);
    direction = bulge < 0.0 ? -1 : 1;
}

double DNXUtil::CalcVtxLength(int n, const std::vector<TPolyVertex>& list)
{
    return dnx::stationsOf(n, list).total;
}

double DNXUtil::CalcVtxLength(int n, const std::vector<TPolyVertex>& list,
                              std::vector<double>& bulges, std::vector<double>& radii,
                              std::vector<double>& lengths, int& count)
{
    count = 0;
    n = dnx::usableCount(n, list);
    double total = 0.0;
    for (int i = 0; i + 1 < n; ++i) {
        double cx, cy, r;
        const bool arc = dnx::segmentArc(list[i], list[i + 1], cx, cy, r);
        const double length = dnx::segmentLength(list[i], list[i + 1]);
        // A bulge too flat to measure as an arc is reported as none.
        bulges.push_back(dnx::bulgeOf(list[i], list[i + 1]));
        radii.push_back(arc ? r : 0.0);
        lengths.push_back(length);
        total += length;
        ++count;
    }
    return total;
}

double DNXUtil::GetVtxTLStaRtPt(int n, const std::vector<TPolyVertex>& list, double x, double y,
                                double& station, double& offset, double& footX, double& footY)
{
    int segment = -1;
    return GetVtxTLStaRtPt(n, list, x, y, station, offset, footX, footY, segment);
}

double DNXUtil::GetVtxTLStaRtPt(int n, const std::vector<TPolyVertex>& list, double x, double y,
                                double& station, double& offset, double& footX, double& footY,
                                int& segment)
{
    const dnx::Stations st = dnx::stationsOf(n, list);
    if (!(st.total > 0.0))
        return 0.0;
    if (nearestStation(st, list, x, y, station, offset, footX, footY, segment))
        return st.total;
    station = offset = footX = footY = 0.0;
    return 0.0;
}

int DNXUtil::GetVtxIdxPt(int n, const std::vector<TPolyVertex>& list, int backwards, double station,
                         double distance, double offset, double& x, double& y)
{
    const dnx::Stations st = dnx::stationsOf(n, list);
    if (!(st.total > 0.0))
        return 0;
    const double target = backwards ? station - distance : station + distance;
    const int i = dnx::segmentAt(st, target, false);
    if (i < 0)
        return -1;
    dnx::pointOnSegment(list[i], list[i + 1], target - st.start[i], offset, x, y);
    return i;
}

int DNXUtil::getPolyVertices(ZcDbObjectId id, std::vector<TPolyVertex>& list)
{
    try {
        COpenObject obj(id, ZcDb::kForRead);
        if (obj.error != Zcad::eOk)
            return static_cast<int>(obj.error);
        const std::size_t before = list.size();
        if (const ZcDbPolyline* pl = obj.as<ZcDbPolyline>()) {
            for (unsigned i = 0; i < pl->numVerts(); ++i) {
                ZcGePoint2d p;
                double bulge = 0.0;
                pl->getPointAt(i, p);
                pl->getBulgeAt(i, bulge);
                list.emplace_back(p.x, p.y, pl->elevation(), bulge);
            }
            if (pl->isClosed() && list.size() > before)
                list.push_back(TPolyVertex(list[before]));
        } else if (const ZcDb2dPolyline* pl2 = obj.as<ZcDb2dPolyline>()) {
            const double elevation = pl2->elevation();
            const bool closed = pl2->isClosed();
            // The frame a spline fit was made from is not on the polyline
            // shown: its fit points are.
            auto take = [&](const ZcDb2dVertex* v) {
                if (v->vertexType() != ZcDb::k2dSplineCtlVertex)
                    list.emplace_back(v->position().x, v->position().y, elevation, v->bulge());
            };
            std::unique_ptr<ZcDbObjectIterator> it(pl2->vertexIterator());
            for (it->start(); !it->done(); it->step()) {
                const ZcDbObjectId vid = it->objectId();
                if (vid.isNull()) {
                    if (const ZcDb2dVertex* v = ZcDb2dVertex::cast(it->entity()))
                        take(v);
                    continue;
                }
                COpenObjectOf<ZcDb2dVertex> v(vid, ZcDb::kForRead);
                if (v.isOpen())
                    take(v.get());
            }
            if (closed && list.size() > before)
                list.push_back(TPolyVertex(list[before]));
        } else if (const ZcDb3dPolyline* pl3 = obj.as<ZcDb3dPolyline>()) {
            const bool closed = pl3->isClosed();
            auto take = [&](const ZcDb3dPolylineVertex* v) {
                if (v->vertexType() != ZcDb::k3dControlVertex)
                    list.emplace_back(v->position().x, v->position().y, v->position().z, 0.0);
            };
            std::unique_ptr<ZcDbObjectIterator> it(pl3->vertexIterator());
            for (it->start(); !it->done(); it->step()) {
                const ZcDbObjectId vid = it->objectId();
                if (vid.isNull()) {
                    if (const ZcDb3dPolylineVertex* v = ZcDb3dPolylineVertex::cast(it->entity()))
                        take(v);
                    continue;
                }
                COpenObjectOf<ZcDb3dPolylineVertex> v(vid, ZcDb::kForRead);
                if (v.isOpen())
                    take(v.get());
            }
            if (closed && list.size() > before)
                list.push_back(TPolyVertex(list[before]));
        } else if (const ZcDbLine* line = obj.as<ZcDbLine>()) {
            const ZcGePoint3d s = line->startPoint(), e = line->endPoint();
            list.emplace_back(s.x, s.y, s.z, 0.0);
            list.emplace_back(e.x, e.y, e.z, 0.0);
        } else if (const ZcDbArc* arc = obj.as<ZcDbArc>()) {
            double t0 = 0.0, t1 = 0.0;
            ZcGePoint3d s, e;
            if (arc->getStartParam(t0) == Zcad::eOk && arc->getEndParam(t1) == Zcad::eOk &&
                arc->getPointAtParam(t0, s) == Zcad::eOk &&
                arc->getPointAtParam(t1, e) == Zcad::eOk) {
                double sweep = arc->endAngle() - arc->startAngle();
                if (sweep < 0.0)
                    sweep += 2.0 * kPi;
                list.emplace_back(s.x, s.y, s.z, std::tan(sweep / 4.0));
                list.emplace_back(e.x, e.y, e.z, 0.0);
            }
        }
        return list.size() > before ? 0 : RTERROR;
    } catch (...) {
        qv::report::caught(L"DNXUtil::getPolyVertices");
        return RTERROR;
    }
}

int DNXUtil::calcPolySta(ZcDbObjectId id, const double point[2], double& station, double& offset)
{
    std::vector<TPolyVertex> list;
    // An entity that cannot be read leaves the list empty, which measures
    // as no length below.
    (void)getPolyVertices(id, list);
    const dnx::Stations st = dnx::stationsOf(static_cast<int>(list.size()), list);
    if (!(st.total > 0.0))
        return 0;
    double fx = 0.0, fy = 0.0;
    int segment = -1;
    if (nearestStation(st, list, point[0], point[1], station, offset, fx, fy, segment))
        return 1;
    station = offset = 0.0;
    return 0;
}

int DNXUtil::calcPolyCoord(ZcDbObjectId id, double station, double offset, double (&point)[3],
                           double (&offsetPoint)[3])
{
    std::vector<TPolyVertex> list;
    (void)getPolyVertices(id, list);
    const dnx::Stations st = dnx::stationsOf(static_cast<int>(list.size()), list);
    if (!(st.total > 0.0))
        return 0;
    const int i = dnx::segmentAt(st, station, false);
    if (i < 0)
        return -1;
    double x, y, fx, fy;
    dnx::pointOnSegment(list[i], list[i + 1], station - st.start[i], offset, x, y, &fx, &fy);
    point[0] = fx;
    point[1] = fy;
    point[2] = 0.0;
    offsetPoint[0] = x;
    offsetPoint[1] = y;
    offsetPoint[2] = 0.0;
    return i;
}
