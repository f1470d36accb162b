// ContourBreakLines.cpp - the drawing's contour polylines as break lines of
// the terrain model (digital-map mode), and the crossings of a line or a
// curve with the contours.
//
// A digitised contour map is triangulated from the contour vertices, which
// the contour recognition made survey points. Without the contours as break
// lines the triangulation would join vertices of one contour across the
// next one, and the model would cut through the map's own levels: each run
// of a contour between two consecutive vertices that are model points
// becomes a break segment.
//
// The crossings are selected by a fence along the line or the curve: a
// selection by a polygon through the curve's vertices misses a contour that
// crosses the curve outside that polygon, and a two-point polygon encloses
// nothing at all.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "BoundaryArcs.h"
#include "CDtm.h"
#include "CIntVarSet.h"
#include "COpenObject.h"
#include "CSiteWork.h"
#include "CatchReport.h"
#include "DtmPrivate.h"
#include "HostRbChain.h"
#include "HostWindow.h"
#include "HeldSelectionSet.h"
#include "SiteUtil.h"
#include "ZcDbEntities.h"
#include "ZcEd.h"

namespace {

// Contour vertices find their model points within this distance.
constexpr double kVertexTolerance = 1e-4;
// Model points closer than this are one point: the earlier one is left out.
constexpr double kCoincident = 1e-8;
// Each arc of a curve is followed by the fence in steps of this angle.
constexpr double kArcStep = 3.14159265358979323846 / 36.0;

// POLYLINE and LWPOLYLINE entities with the suite's extended data.
host::RbChain contourFilter()
{
    return host::RbChain(zcutBuildList(-4, L"<OR", RTDXF0, L"POLYLINE", RTDXF0, L"LWPOLYLINE", -4,
                                       L"OR>", 1001, QV_APP_NAME, 0));
}

// Keeps only the contours (source 202) of a set, walking from the last
// entity to the first; false when none is left.
bool keepContours(HeldSelectionSet& ss)
{
    for (long i = ss.length() - 1; i >= 0; --i) {
        ads_name ent;
        if (ss.entity(i, ent) && SiteUtil::getEntSource(ent) != srcDtmContour)
            zcedSSDel(ent, ss.name());
    }
    return ss.length() > 0;
}

// Saves the view and pauses the display for a selection made in a zoomed
// view; both are put back on every way out.
class ViewKeeper {
public:
    ViewKeeper() : mHaveView(SiteUtil::GetCurView(mView) == 0) {}
    ~ViewKeeper()
    {
        if (mHaveView)
            zcedSetCurrentView(&mView, nullptr);
    }
    ViewKeeper(const ViewKeeper&) = delete;
    ViewKeeper& operator=(const ViewKeeper&) = delete;

private:
    ZcDbViewTableRecord mView;
    bool mHaveView;
    DisplayPause mPause;
};

// The fence along a curve's vertices: each vertex, and along a bulged
// segment the points of its arc at steps of at most kArcStep, so that a
// contour that crosses the arc also crosses the fence.
std::vector<ZcGePoint2d> fenceOf(const std::vector<TPolyVertex>& vertices)
{
    std::vector<ZcGePoint2d> out;
    std::vector<ZcGePoint3d> arc;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        out.emplace_back(vertices[i].x, vertices[i].y);
        if (i + 1 == vertices.size())
            break;
        const double theta = std::fabs(4.0 * std::atan(vertices[i].bulge));
        arc.clear();
        qv::geom::appendArcPoints(vertices[i], vertices[i + 1],
                                  std::max(1, static_cast<int>(std::ceil(theta / kArcStep))), arc);
        for (const ZcGePoint3d& p : arc)
            out.emplace_back(p.x, p.y);
    }
    return out;
}

// A chain of RT3DPOINT groups for zcedSSGet; null when memory runs out.
host::RbChain pointChain(const std::vector<ZcGePoint2d>& points)
{
    host::RbChain chain;
    resbuf* tail = nullptr;
    for (const ZcGePoint2d& p : points) {
        const double pt[3] = {p.x, p.y, 0.0};
        resbuf* node = zcutBuildList(RT3DPOINT, pt, 0);
        if (!node)
            return host::RbChain();
        if (tail)
            tail->rbnext = node;
        else
            chain.reset(node);
        tail = node;
    }
    return chain;
}

} // namespace

int CDtm::getPtIndexByCoord(SortPts* table, int count, double x, double y, double tolerance)
{
    if (!table || count <= 0 || x < table[0].x - tolerance)
        return -1;
    // The run of records whose x lies within the tolerance: bisection finds
    // its first record, then it is scanned for y.
    const SortPts* begin = table;
    const SortPts* end = table + count;
    const SortPts* it = std::lower_bound(begin, end, x - tolerance,
                                         [](const SortPts& r, double v) { return r.x < v; });
    while (it > begin && std::fabs((it - 1)->x - x) <= tolerance)
        --it;
    for (; it < end && (it->x <= x + tolerance || std::fabs(it->x - x) <= tolerance); ++it)
        if (std::fabs(it->x - x) <= tolerance && std::fabs(it->y - y) <= tolerance)
            return it->index;
    return -1;
}

int CDtm::setAllContToBrkline()
{
    if (!dtm::logChange(*this)) {
        dtm::showBox(dtm::kMsgOutOfMemory, dtm::kCaptionConfirm);
        return 0;
    }
    nContBrkSegs = 0;
    try {
        if (!GetQVMain())
            return 0;
        CIntVarSet echo(L"CMDECHO", 0);
        // A limits check would refuse points outside the drawing's limits.
        (void)zcedCommand(RTSTR, L"_limits", RTSTR, L"off", RTNONE);

        const host::RbChain filter = contourFilter();
        HeldSelectionSet ss;
        if (!filter || ss.select(L"X", nullptr, nullptr, filter.get()) != RTNORM)
            return 0;
        const long count = ss.length();
        if (count <= 0)
            return 0;
        ProgressMeterGuard meter;
        meter.start();

        // Coinciding model points: the earlier one in x, then y, order takes
        // no part in break lines (nor in the triangulation).
        std::vector<SortPts> table(points.size());
        for (std::size_t i = 0; i < points.size(); ++i)
            table[i] = {static_cast<int>(i), points[i].x, points[i].y};
        std::stable_sort(table.begin(), table.end(), [](const SortPts& a, const SortPts& b) {
            return dtm::comparePointRecords(&a, &b) < 0;
        });
        for (std::size_t i = 0; i < table.size(); ++i)
            for (std::size_t j = i + 1; j < table.size() && table[j].x - table[i].x < kCoincident;
                 ++j)
                if (std::hypot(table[j].x - table[i].x, table[j].y - table[i].y) < kCoincident) {
                    points[static_cast<std::size_t>(table[i].index)].flags |= attrPurge;
                    break;
                }

        std::vector<int> pairs;
        std::vector<TPolyVertex> vertices;
        for (long i = 0; i < count; ++i) {
            meter.setProgress(i + 1, count);
            ads_name ent;
            ZcDbObjectId id;
            if (!ss.entity(i, ent) || zcdbGetObjectId(id, ent) != Zcad::eOk)
                continue;
            {
                COpenObject obj(id);
                const ZcDbCurve* curve = obj.as<ZcDbCurve>();
                if (!curve || SiteUtil::getEntSource(curve) != srcDtmContour ||
                    SiteUtil::getPolyVertices(curve, vertices) != 0 || vertices.empty())
                    continue;
                if (curve->isClosed())
                    vertices.push_back(vertices.front());
            }
            int remembered = -1;
            for (const TPolyVertex& v : vertices) {
                const int k = getPtIndexByCoord(table.data(), static_cast<int>(table.size()), v.x,
                                                v.y, kVertexTolerance);
                if (k < 0 || (points[static_cast<std::size_t>(k)].flags & attrPurge)) {
                    remembered = -1;
                    continue;
                }
                if (remembered >= 0 && k != remembered) {
                    pairs.push_back(remembered);
                    pairs.push_back(k);
                }
                remembered = k;
            }
            vertices.clear();
        }
        meter.end();

        if (pairs.empty())
            return 0;
        const int n = static_cast<int>(pairs.size() / 2);
        int* segs = dtm::allocArray<int>(2LL * (nBrkSegs + n));
        if (!segs) {
            dtm::showBox(dtm::kMsgOutOfMemory, dtm::kCaptionConfirm);
            return 0;
        }
        if (brkSegs && nBrkSegs > 0)
            std::copy(brkSegs, brkSegs + 2 * nBrkSegs, segs);
        std::copy(pairs.begin(), pairs.end(), segs + 2 * nBrkSegs);
        dtm::freeArray(brkSegs);
        brkSegs = segs;
        nContBrkSegs = n;
        return n;
    } catch (const std::bad_alloc&) {
        dtm::showBox(dtm::kMsgOutOfMemory, dtm::kCaptionConfirm);
        return 0;
    } catch (...) {
        qv::report::caught(L"CDtm::setAllContToBrkline");
        return 0;
    }
}

int CDtm::calcLineSectWithCont(const double p1[], const double p2[], std::vector<DP4>& out,
                               bool flag)
{
    try {
        CWaitCursor wait;
        const host::RbChain filter = contourFilter();
        const host::RbChain fence =
            pointChain({ZcGePoint2d(p1[0], p1[1]), ZcGePoint2d(p2[0], p2[1])});
        if (!filter || !fence)
            return 0;
        HeldSelectionSet ss;
        {
            ViewKeeper view;
            // The selection does not depend on the view; the zoom shows the
            // user where the line runs.
            (void)SiteUtil::ArxZoomExt();
            if (ss.select(L"F", fence.get(), nullptr, filter.get()) != RTNORM)
                return 0;
        }
        if (!keepContours(ss))
            return 0;
        const double a[3] = {p1[0], p1[1], 0.0};
        const double b[3] = {p2[0], p2[1], 0.0};
        if (SiteUtil::calcIntersectPts(ss.name(), a, b, out, flag) != 0)
            return 0;
        return static_cast<int>(out.size());
    } catch (...) {
        qv::report::caught(L"CDtm::calcLineSectWithCont");
        return 0;
    }
}

int CDtm::calcLineSectWithCont(ZcDbObjectId curve, std::vector<DP4>& out, bool flag, int step)
{
    // step thinned the selection polygon to every step-th vertex, which lost
    // the contours crossing the curve between them: the fence follows every
    // vertex whatever the step.
    (void)step;
    try {
        std::vector<TPolyVertex> vertices;
        if (SiteUtil::getPolyVertices(curve, vertices) != 0 || vertices.size() < 2)
            return 0;
        if (SiteUtil::getPolylineFlag(curve) & 1)
            vertices.push_back(vertices.front());
        CWaitCursor wait;
        const host::RbChain filter = contourFilter();
        const host::RbChain fence = pointChain(fenceOf(vertices));
        if (!filter || !fence)
            return 0;
        HeldSelectionSet ss;
        {
            CIntVarSet echo(L"CMDECHO", 0);
            ViewKeeper view;
            (void)SiteUtil::ArxZoomObj(curve);
            if (ss.select(L"F", fence.get(), nullptr, filter.get()) != RTNORM)
                return 0;
        }
        if (!keepContours(ss))
            return 0;
        if (SiteUtil::calcIntersectPts(ss.name(), curve, out, flag) != 0)
            return 0;
        return static_cast<int>(out.size());
    } catch (...) {
        qv::report::caught(L"CDtm::calcLineSectWithCont");
        return 0;
    }
}
