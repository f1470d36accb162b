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

bool segmentArc(const TPolyVertex& a, const TPolyVertex& b, double& cx, double& cy, double& r)
{
    const double bulge = a.bulge;
    if (bulge == 0.0)
        return false;
    const double chord = Dist2(a.x, a.y, b.x, b.y);
    r = std::fabs(chord * (bulge + 1.0 / bulge) / 4.0);
    const double k = (1.0 / bulge - bulge) / 4.0;
    cx = (a.x + b.x) / 2.0 + k * (a.y - b.y);
    cy = (a.y + b.y) / 2.0 + k * (b.x - a.x);
    return true;
}

double segmentLength(const TPolyVertex& a, const TPolyVertex& b)
{
    double cx, cy, r;
    if (segmentArc(a, b, cx, cy, r))
        return r * std::fabs(4.0 * std::atan(a.bulge));
    return Dist2(a.x, a.y, b.x, b.y);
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
    double cx, cy, r;
    if (segmentArc(a, b, cx, cy, r)) {
        // A clockwise arc (negative bulge) turns the azimuth forward.
        const double turn = along / r;
        const double alpha = getAZM(cx, cy, a.x, a.y) + (a.bulge < 0.0 ? turn : -turn);
        // Right of travel lies away from the centre of a counter-clockwise
        // arc and towards that of a clockwise one.
        const double outward = a.bulge > 0.0 ? offset : -offset;
        x = cx + (r + outward) * azX(alpha);
        y = cy + (r + outward) * azY(alpha);
        if (footX && footY) {
            *footX = cx + r * azX(alpha);
            *footY = cy + r * azY(alpha);
        }
        return;
    }
    double fx = a.x, fy = a.y;
    DNXUtil::RtOnLine(a.x, a.y, b.x, b.y, along, fx, fy);
    const double right = getAZM(a.x, a.y, b.x, b.y) + kPi / 2.0;
    x = fx + offset * azX(right);
    y = fy + offset * azY(right);
    if (footX && footY) {
        *footX = fx;
        *footY = fy;
    }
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
        const TPolyVertex& a = list[i];
        const TPolyVertex& b = list[i + 1];
        double off = 0.0, x = 0.0, y = 0.0, sta;
        double cx, cy, r;
        if (dnx::segmentArc(a, b, cx, cy, r))
            sta = DNXUtil::CalcStaArc(cx, cy, a.bulge > 0.0 ? -r : r, a.x, a.y, b.x, b.y, px, py,
                                      off, x, y);
        else
            sta = DNXUtil::CalcStaLine(a.x, a.y, b.x, b.y, px, py, off, x, y);
        if (sta == DNXUtil::kNoValue)
            continue;
        sta += st.start[i];
        if (sta < 0.0 || sta > st.end[i])
            continue;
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
    arcLength = radius * std::fabs(4.0 * std::atan(bulge));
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
        bulges.push_back(list[i].bulge);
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
            std::unique_ptr<ZcDbObjectIterator> it(pl2->vertexIterator());
            for (it->start(); !it->done(); it->step()) {
                const ZcDbObjectId vid = it->objectId();
                if (vid.isNull()) {
                    if (const ZcDb2dVertex* v = ZcDb2dVertex::cast(it->entity()))
                        list.emplace_back(v->position().x, v->position().y, elevation, v->bulge());
                    continue;
                }
                COpenObjectOf<ZcDb2dVertex> v(vid, ZcDb::kForRead);
                if (v.isOpen())
                    list.emplace_back(v->position().x, v->position().y, elevation, v->bulge());
            }
            if (closed && list.size() > before)
                list.push_back(TPolyVertex(list[before]));
        } else if (const ZcDb3dPolyline* pl3 = obj.as<ZcDb3dPolyline>()) {
            const bool closed = pl3->isClosed();
            std::unique_ptr<ZcDbObjectIterator> it(pl3->vertexIterator());
            for (it->start(); !it->done(); it->step()) {
                const ZcDbObjectId vid = it->objectId();
                if (vid.isNull()) {
                    if (const ZcDb3dPolylineVertex* v = ZcDb3dPolylineVertex::cast(it->entity()))
                        list.emplace_back(v->position().x, v->position().y, v->position().z, 0.0);
                    continue;
                }
                COpenObjectOf<ZcDb3dPolylineVertex> v(vid, ZcDb::kForRead);
                if (v.isOpen())
                    list.emplace_back(v->position().x, v->position().y, v->position().z, 0.0);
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
        return list.size() > before ? 0 : -5001;
    } catch (...) {
        qvReportCaught(L"DNXUtil::getPolyVertices");
        return -5001;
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
