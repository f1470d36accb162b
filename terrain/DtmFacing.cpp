// DtmFacing.cpp - 3D faces filling the strip between two polylines (the top
// and bottom edges of an embankment, say), or the ring between a closed
// polyline and one around it.
//
// The vertices of both lines are triangulated by a temporary model and the
// triangles between the lines are kept. The lines' own sides are forced as
// edges where they meet nowhere but at their vertices: a triangulation of the
// vertices alone may cut across a side, and the triangles kept by their
// centroids would then stick out of the strip on one side and leave a gap on
// the other. Lines that cross are triangulated without forced sides, since
// their crossings would become new survey points of the drawing.
#include <algorithm>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "CDtm.h"
#include "COpenObject.h"
#include "CSiteWork.h"
#include "CatchReport.h"
#include "PolygonFunctions.h"
#include "SiteUtil.h"
#include "Trigo2W.h"
#include "ZcDbEntities.h"

namespace {

constexpr double kOnLine = 1e-8;

// True when the segments a-b and c-d share any point (a touch counts).
bool segmentsMeet(const ZcGePoint3d& a, const ZcGePoint3d& b, const ZcGePoint3d& c,
                  const ZcGePoint3d& d)
{
    if (std::max(a.x, b.x) < std::min(c.x, d.x) || std::max(c.x, d.x) < std::min(a.x, b.x) ||
        std::max(a.y, b.y) < std::min(c.y, d.y) || std::max(c.y, d.y) < std::min(a.y, b.y))
        return false;
    const int o1 = CCW(a.x, a.y, b.x, b.y, c.x, c.y);
    const int o2 = CCW(a.x, a.y, b.x, b.y, d.x, d.y);
    const int o3 = CCW(c.x, c.y, d.x, d.y, a.x, a.y);
    const int o4 = CCW(c.x, c.y, d.x, d.y, b.x, b.y);
    if (o1 * o2 < 0 && o3 * o4 < 0)
        return true;
    // Collinear cases: a touching end lies within the other segment's box.
    auto within = [](const ZcGePoint3d& p, const ZcGePoint3d& q, const ZcGePoint3d& r) {
        return std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) &&
               std::min(p.y, q.y) <= r.y && r.y <= std::max(p.y, q.y);
    };
    return (o1 == 0 && within(a, b, c)) || (o2 == 0 && within(a, b, d)) ||
           (o3 == 0 && within(c, d, a)) || (o4 == 0 && within(c, d, b));
}

// The sides of a closed loop of ring positions.
void loopSides(const std::vector<int>& loop, std::vector<int>& pairs)
{
    const std::size_t n = loop.size();
    if (n < 2)
        return;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        if (n == 2 && j == 0)
            break;
        pairs.push_back(loop[i]);
        pairs.push_back(loop[j]);
    }
}

// True when no side of loop a meets a side of loop b.
bool loopsApart(const std::vector<ZcGePoint3d>& a, const std::vector<ZcGePoint3d>& b)
{
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < b.size(); ++j)
            if (segmentsMeet(a[i], a[(i + 1) % a.size()], b[j], b[(j + 1) % b.size()]))
                return false;
    return true;
}

// Where a plan point lies against a curve: 1 inside, 0 on it, -1 outside;
// -2 when the curve cannot be read.
int sideOf(const ZcDbCurve* curve, const ZcGePoint3d& p)
{
    int where = 0;
    const double pt[3] = {p.x, p.y, 0.0};
    if (SiteUtil::isPtInPolyline(curve, pt, where, kOnLine) != 0)
        return -2;
    return where;
}

} // namespace

int CDtm::facingPolylines(ZcDbObjectId first, ZcDbObjectId second, std::vector<ZcDbFace*>& faces)
{
    const std::size_t before = faces.size();
    // Nothing of a failed call stays in the caller's sequence.
    auto fail = [&] {
        for (std::size_t i = before; i < faces.size(); ++i)
            delete faces[i];
        faces.resize(before);
        return RTERROR;
    };
    try {
        std::vector<TPolyVertex> a, b;
        if (SiteUtil::getPolyVertices(first, a) != 0 || SiteUtil::getPolyVertices(second, b) != 0)
            return RTERROR;
        auto model = std::make_unique<CDtm>();
        // The triangulation makes its crossing points in the survey database.
        if (!GetQVMain())
            return RTERROR;

        // The ring: the first line in its order, then the second backwards.
        std::vector<DtmPoint> pts;
        std::vector<ZcGePoint3d> ring;
        ZcDbPolyline ringLine(static_cast<unsigned>(a.size() + b.size()));
        auto addVertex = [&](const TPolyVertex& v) {
            DtmPoint p;
            p.id = static_cast<int>(pts.size());
            p.flags = 0;
            p.x = v.x;
            p.y = v.y;
            p.z = v.z;
            ringLine.addVertexAt(static_cast<unsigned>(pts.size()), ZcGePoint2d(v.x, v.y), 0.0,
                                 -1.0, -1.0);
            pts.push_back(p);
            ring.emplace_back(v.x, v.y, v.z);
        };
        for (const TPolyVertex& v : a)
            addVertex(v);
        for (auto it = b.rbegin(); it != b.rend(); ++it)
            addVertex(*it);
        ringLine.setClosed(true);
        model->setPointList(pts);

        const bool firstClosed = (SiteUtil::getPolylineFlag(first) & 1) != 0;
        std::vector<int> pairs;
        if (firstClosed) {
            std::vector<int> loopA, loopB;
            std::vector<ZcGePoint3d> ptsA, ptsB;
            for (std::size_t i = 0; i < a.size(); ++i) {
                loopA.push_back(static_cast<int>(i));
                ptsA.push_back(ring[i]);
            }
            for (std::size_t j = 0; j < b.size(); ++j) {
                loopB.push_back(static_cast<int>(ring.size() - 1 - j));
                ptsB.push_back(ring[ring.size() - 1 - j]);
            }
            if (isPolygonSimple(ptsA) && isPolygonSimple(ptsB) && loopsApart(ptsA, ptsB)) {
                loopSides(loopA, pairs);
                loopSides(loopB, pairs);
            }
        } else if (isPolygonSimple(ring)) {
            std::vector<int> loop(ring.size());
            for (std::size_t i = 0; i < ring.size(); ++i)
                loop[i] = static_cast<int>(i);
            loopSides(loop, pairs);
        }
        if (!pairs.empty())
            model->setBrkSegList(pairs.data(), static_cast<int>(pairs.size() / 2), false);

        // Too few or collinear vertices: the build has said so, and there is
        // no face to make.
        const int built = model->Tin();
        if (built == -1)
            return RTERROR;
        if (built != 1)
            return 0;

        COpenObject inner(first);
        COpenObject outer(second);
        const ZcDbCurve* innerCurve = nullptr;
        const ZcDbCurve* outerCurve = nullptr;
        if (firstClosed) {
            innerCurve = inner.as<ZcDbCurve>();
            outerCurve = outer.as<ZcDbCurve>();
            if (!innerCurve || !outerCurve)
                return RTERROR;
            // The second line inside the first: the first is the outer one.
            const int where = sideOf(innerCurve, ring.back());
            if (where == 0 || where == 1)
                std::swap(innerCurve, outerCurve);
        }
        for (int t = 0; t < model->getNOfTri(); ++t) {
            ZcGePoint3d p1, p2, p3;
            if (model->getTriCoords(t, p1, p2, p3) != 0)
                continue;
            const ZcGePoint3d c((p1.x + p2.x + p3.x) / 3.0, (p1.y + p2.y + p3.y) / 3.0, 0.0);
            bool taken;
            if (firstClosed)
                taken = sideOf(innerCurve, c) == -1 && sideOf(outerCurve, c) >= 0;
            else
                taken = sideOf(&ringLine, c) >= 0;
            if (!taken)
                continue;
            std::unique_ptr<ZcDbFace> face(new (std::nothrow) ZcDbFace(p1, p2, p3));
            if (!face)
                return fail();
            faces.push_back(face.get());
            face.release();
        }
        return 0;
    } catch (...) {
        qv::report::caught(L"CDtm::facingPolylines");
        return fail();
    }
}
