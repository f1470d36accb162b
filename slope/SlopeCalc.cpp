// SlopeCalc.cpp - the slope of each cell: by the number of contour lines
// crossing it, by the terrain model's triangles weighted by their overlap
// with it, or between the lowest and the highest point found in it.
#include "CSlopeManager.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "CatchReport.h"
#include "CDtm.h"
#include "CIntVarSet.h"
#include "COpenObject.h"
#include "ExtentsView.h"
#include "HostRbChain.h"
#include "HeldSelectionSet.h"
#include "SiteUtil.h"
#include "SlopePrivate.h"
#include "SlopeTinIndex.h"
#include "TrigoLine.h"
#include "TrigoOrient.h"
#include "ZcDbEntities.h"

namespace {

// A polygon selection ("CP" or "WP") of the cell's corners with the filter;
// the entities' ids. False when nothing was selected.
bool selectInCell(const CCell& cell, const wchar_t* mode, const resbuf* filter,
                  std::vector<ZcDbObjectId>& ids)
{
    // Cleared before anything can fail, so a false return leaves the caller an empty list and not
    // the ids of an earlier cell.
    ids.clear();
    const double corners[4][3] = {{cell.LB.x, cell.LB.y, 0.0},
                                  {cell.RB.x, cell.RB.y, 0.0},
                                  {cell.RU.x, cell.RU.y, 0.0},
                                  {cell.LU.x, cell.LU.y, 0.0}};
    const host::RbChain polygon(zcutBuildList(RTPOINT, corners[0], RTPOINT, corners[1], RTPOINT,
                                              corners[2], RTPOINT, corners[3], 0));
    if (!polygon)
        return false;
    HeldSelectionSet ss;
    int rc = RTERROR;
    {
        // The host's polygon selection depends on what the current view shows. The view object has
        // its own block, so it is gone before the entities are read.
        ExtentsView view;
        rc = ss.select(mode, polygon.get(), nullptr, filter);
    }
    if (rc != RTNORM)
        return false;
    const long n = ss.length();
    for (long i = 0; i < n; ++i) {
        ads_name en;
        ZcDbObjectId id;
        if (ss.entity(i, en) && zcdbGetObjectId(id, en) == Zcad::eOk)
            ids.push_back(id);
    }
    return !ids.empty();
}

// The lowest and highest point of method 2 while they are being searched.
struct Extremes {
    // The bounds start beyond any real height, so the first point taken becomes both the lowest
    // and the highest.
    double lo = 1e20, hi = -1e20;
    double loX = kNoValue, loY = kNoValue, hiX = kNoValue, hiY = kNoValue;
    void take(double x, double y, double z)
    {
        // The comparison is strict: among equal heights the first one taken keeps its place. In a
        // level cell both extremes therefore stay at one point.
        if (z < lo) {
            lo = z;
            loX = x;
            loY = y;
        }
        if (z > hi) {
            hi = z;
            hiX = x;
            hiY = y;
        }
    }
    bool found() const { return loX != kNoValue && hiX != kNoValue; }
};

} // namespace

// ---------------------------------------------------------------------------

bool CSlopeManager::CalcAllSlopes()
{
    if (regions.empty() || gridCells.empty())
        return false;
    CDtm* model = GetQVDtm();
    // Counting contour lines works on drawing entities alone, so that method may run without a
    // terrain model; the other two may not.
    const bool needsModel = calcMethod == kByTin || calcMethod == kByMinMaxPoint;
    if (needsModel && (!model || model->getNOfTri() <= 0)) {
        slope::print(slope::kMsgNoTin);
        return false;
    }

    bool any = false;
    try {
        CIntVarSet echo(L"CMDECHO", 0);
        ExtentsView view;
        DisplayPause pause;
        ProgressMeterGuard meter;
        meter.start(slope::kMsgSlopeProgress);

        std::unique_ptr<slope::TinIndex> index;
        if (calcMethod == kByTin)
            index = std::make_unique<slope::TinIndex>(*model);
        // Publishes the index so that calcSlopeByTinUnguarded finds it through activeTinIndex
        // instead of building one for each cell. It is declared after the index and so is
        // destroyed before it. For the other methods it holds null.
        slope::ActiveTinIndex active(index.get());
        if (calcMethod == kByMinMaxPoint) {
            // The crossing search walks the model's neighbour table, which
            // the model builds on its first elevation query.
            ZcGePoint3d a, b, c;
            // The centroid of triangle 0 surely lies inside the model, which makes it a fit place
            // for this first query. Its result is not used.
            if (model->getTriCoords(0, a, b, c) == 0)
                model->getElevTE((a.x + b.x + c.x) / 3.0, (a.y + b.y + c.y) / 3.0, 0);
        }

        const long long count = static_cast<long long>(gridCells.size());
        int number = firstNumber;
        for (long long i = 0; i < count; ++i) {
            CCell& cell = gridCells[std::size_t(i)];
            meter.setProgress(i + 1, count);
            cell.useEffectiveBnd = useEffectiveBnd;
            // Cells without area take no number. AnnotateCells counts the same way, so a number
            // printed here for a failed cell is the one written in the drawing.
            if (!slope::hasArea(cell))
                continue;
            // A failed cell does not stop the run, and it still uses up its number.
            if (cell.CalcSlope())
                any = true;
            else
                zcutPrintf(slope::kMsgCellFailed, number);
            ++number;
        }
    } catch (const std::bad_alloc&) {
        slope::reportOutOfMemory();
    }

    // One successful cell is enough to mark the method as calculated, which is what AnnotateCells
    // asks before it shows that method's results. Cells that failed are then written as "---".
    if (any && calcMethod >= 0 && calcMethod <= 2)
        calculated[calcMethod] = true;
    slope::storeStep(*this);
    slope::rebuildActiveCells(*this);
    // True means that the run took place, even if no cell got a slope; the results are stored in
    // that case too.
    return true;
}

bool CCell::CalcSlope()
{
    try {
        return calcSlopeUnguarded();
    } catch (const std::bad_alloc&) {
        qv::report::caught(L"CCell::CalcSlope");
        return false;
    }
}

// Works by the owner's method and fills slope[0], slope[1] or slope[2] in radians. Memory failures
// are left to CalcSlope, which turns them into a failed cell.
bool CCell::calcSlopeUnguarded()
{
    if (!owner)
        return false;
    switch (owner->calcMethod) {
    case CSlopeManager::kByContourCount: {
        // The count gives a grade across the cell only when it is square.
        if (owner->cellWidth == 0.0 || owner->cellWidth != owner->cellHeight) {
            slope[0] = kNoValue;
            return false;
        }
        if (owner->mainContInter == 0.0) {
            slope::print(slope::kMsgNoContInterval);
            return false;
        }
        double lo = 0.0, hi = 0.0;
        const int n = GetNOfContLines(lo, hi);
        nOfCont = n;
        // The lines crossed times the contour interval give the rise, and the cell width gives the
        // run. With 3 lines, an interval of 1 and a width of 10 this is atan(0.3), about 16.7
        // degrees. No line at all gives a valid slope of 0.
        slope[0] = std::atan(n * owner->mainContInter / owner->cellWidth);
        return true;
    }
    case CSlopeManager::kByTin:
        return CalcSlopeByTin();
    case CSlopeManager::kByMinMaxPoint:
        break;
    default:
        return false;
    }

    CDtm* model = GetQVDtm();
    if (!model)
        return false;
    slope::Ring corners;
    if (!slope::readCellCorners(bndHandle, corners))
        return false;

    std::vector<DP4> crossings;
    // The corners are candidates themselves. When a whole cell lies within one triangle its sides
    // cross no edge, and these four places still supply heights.
    for (const ZcGePoint3d& p : corners)
        crossings.emplace_back(p.x, p.y, 0.0, 0.0);
    // Index 4 wraps to 0, so the fourth side closes the cell. Each call appends its crossings to
    // the same list.
    for (std::size_t k = 0; k < 4; ++k) {
        const double a[2] = {corners[k].x, corners[k].y};
        const double b[2] = {corners[(k + 1) % 4].x, corners[(k + 1) % 4].y};
        CSlopeManager::CalcIntersectWithTri(a, b, crossings);
    }

    Extremes e;
    const host::RbChain filter(zcutBuildList(RTDXF0, L"POINT", 1001, slope::kContourApp, 0));
    std::vector<ZcDbObjectId> ids;
    // Points inside the cell give their own heights, while the corners and crossings get theirs
    // from the model. A failed or empty selection is no error, since the second group may be
    // enough.
    if (filter && selectInCell(*this, L"WP", filter.get(), ids))
        for (const ZcDbObjectId& id : ids) {
            COpenObjectOf<ZcDbPoint> point(id, ZcDb::kForRead);
            if (!point.isOpen())
                continue;
            const ZcGePoint3d p = point->position();
            e.take(p.x, p.y, p.z);
        }
    for (const DP4& c : crossings) {
        const double z = model->getElevTE(c.first, c.second, 0);
        // Places where the model gives no elevation are left out, so a cell partly outside it is
        // judged by the rest.
        if (z != kNoValue)
            e.take(c.first, c.second, z);
    }

    // A cell where no height was found has no slope: it is not flat.
    if (!e.found()) {
        slope[2] = kNoValue;
        for (int k = 0; k < 3; ++k)
            minPt[k] = maxPt[k] = kNoValue;
        return false;
    }
    const double d = SiteUtil::dist2(e.loX, e.loY, e.hiX, e.hiY);
    // Lowest 12 at (0, 0) and highest 15 at (6, 8) are 10 apart in plan, giving atan(3 / 10),
    // about 16.7 degrees. A distance of 0 would divide by zero and stands for a level cell.
    slope[2] = d != 0.0 ? std::atan((e.hi - e.lo) / d) : 0.0;
    minPt[0] = e.loX;
    minPt[1] = e.loY;
    minPt[2] = e.lo;
    maxPt[0] = e.hiX;
    maxPt[1] = e.hiY;
    maxPt[2] = e.hi;
    return true;
}

// On a memory failure slope[1] already holds kNoValue, set at the start of the calculation, so
// only the triangle count and area need resetting.
bool CCell::CalcSlopeByTin()
{
    try {
        return calcSlopeByTinUnguarded();
    } catch (const std::bad_alloc&) {
        qv::report::caught(L"CCell::CalcSlopeByTin");
        nOfTri = 0;
        triArea = 0.0;
        return false;
    }
}

bool CCell::calcSlopeByTinUnguarded()
{
    // A cell without overlap keeps no slope rather than a false 0.
    slope[1] = kNoValue;
    CDtm* model = GetQVDtm();
    if (!model || model->getNOfTri() <= 0)
        return false;
    nOfTri = 0;

    std::vector<slope::Ring> references;
    // The overlap is measured against the effective boundaries when they are wanted and present,
    // otherwise against the four corners of the cell. One unreadable boundary fails the whole
    // cell, as a part of it would give a misleading average.
    if (useEffectiveBnd && !effectiveBnds.empty()) {
        for (const CString& h : effectiveBnds) {
            slope::Ring ring;
            if (!slope::readRing(h.GetString(), ring, false))
                return false;
            references.push_back(std::move(ring));
        }
    } else {
        slope::Ring ring;
        if (!slope::readCellCorners(bndHandle, ring))
            return false;
        references.push_back(std::move(ring));
    }

    slope::TinIndex* index = slope::activeTinIndex();
    std::unique_ptr<slope::TinIndex> own;
    // The shared index is used only if it belongs to this model and the triangle count still
    // agrees. Otherwise a private one is built, and it must live until the end of the method
    // because index points into it.
    if (!index || index->model() != model || index->modelTriangles() != model->getNOfTri()) {
        own = std::make_unique<slope::TinIndex>(*model);
        index = own.get();
    }

    // One box around all boundaries limits the search to nearby triangles; the exact overlap is
    // tested afterwards.
    double x0 = references[0][0].x, x1 = x0, y0 = references[0][0].y, y1 = y0;
    for (const slope::Ring& ring : references)
        for (const ZcGePoint3d& p : ring) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
    std::vector<int> near;
    index->candidates(x0, y0, x1, y1, near);

    double weighted = 0.0;
    double area = 0.0;
    int overlaps = 0;
    slope::Ring triangle(3);
    for (int k : near) {
        const slope::TinTriangle& t = index->triangles()[std::size_t(k)];
        for (int c = 0; c < 3; ++c)
            triangle[std::size_t(c)] = ZcGePoint3d(t.x[c], t.y[c], 0.0);
        for (const slope::Ring& ref : references) {
            const slope::Overlap o = slope::intersect(ref, triangle, false);
            if (o.outOfMemory)
                throw std::bad_alloc();
            if (o.failed)
                return false; // printed by intersect; the cell's failure follows
            // Triangles that only touch a boundary add nothing. The count is of overlapping pairs,
            // so a triangle that reaches into two boundaries counts twice.
            if (o.area > 0.0) {
                ++overlaps;
                weighted += o.area * t.slope;
                area += o.area;
            }
        }
    }
    triArea = area;
    if (area == 0.0) {
        nOfTri = 0;
        return false;
    }
    nOfTri = overlaps;
    // The mean is weighted by area: 30 units at 0.2 and 10 units at 0.4 give (6 + 4) / 40 = 0.25.
    // Dividing by the overlap and not by the cell area keeps ground outside the model from
    // lowering the slope.
    slope[1] = weighted / area;
    return true;
}

// Counts the contour polylines that lie in or cross the cell and records their height range. With
// none found, lo and hi are left as the caller set them and the stored range stays kNoValue.
int CCell::GetNOfContLines(double& lo, double& hi)
{
    minByContN = kNoValue;
    maxByContN = kNoValue;
    // Contour lines are entities of the drawing: counting them needs no
    // terrain model.
    const host::RbChain filter(zcutBuildList(-4, L"<OR", RTDXF0, L"POLYLINE", RTDXF0, L"LWPOLYLINE",
                                             -4, L"OR>", 1001, slope::kContourApp, 0));
    if (!filter)
        return 0;
    std::vector<ZcDbObjectId> ids;
    const bool any = selectInCell(*this, L"CP", filter.get(), ids);
    int count = 0;
    double low = 1e10, high = -1e10;
    if (any)
        for (const ZcDbObjectId& id : ids) {
            // The filter lets through any polyline carrying the application's data; only those
            // marked as contours of the terrain model count.
            if (SiteUtil::getEntSource(id) != srcDtmContour)
                continue;
            COpenObjectOf<ZcDbEntity> ent(id, ZcDb::kForRead);
            if (!ent.isOpen())
                continue;
            double z = 0.0;
            bool planar = true;
            // A POLYLINE can also be a 3D polyline or a mesh, which has no single elevation. Such
            // entities match neither cast and are not counted.
            if (auto* lw = ZcDbPolyline::cast(ent.get()))
                z = lw->elevation();
            else if (auto* p2 = ZcDb2dPolyline::cast(ent.get()))
                z = p2->elevation();
            else
                planar = false;
            if (!planar)
                continue;
            low = std::min(low, z);
            high = std::max(high, z);
            ++count;
        }
    nOfCont = count;
    if (count > 0) {
        minByContN = lo = low;
        maxByContN = hi = high;
    }
    return count;
}

// ---------------------------------------------------------------------------

bool CSlopeManager::GetTriInfo(const ZcGePoint3d& p1, const ZcGePoint3d& p2, const ZcGePoint3d& p3,
                               ZcGePoint3d& centroid, double* area, double* slope, double* minZ,
                               double* maxZ)
{
    centroid = ZcGePoint3d((p1.x + p2.x + p3.x) / 3.0, (p1.y + p2.y + p3.y) / 3.0,
                           (p1.z + p2.z + p3.z) / 3.0);
    const double ux = p2.x - p1.x, uy = p2.y - p1.y, uz = p2.z - p1.z;
    const double vx = p3.x - p1.x, vy = p3.y - p1.y, vz = p3.z - p1.z;
    const double nx = uy * vz - uz * vy;
    const double ny = uz * vx - ux * vz;
    const double nz = ux * vy - uy * vx;
    // Corners in one line, or coinciding, have no normal. The centroid is already set by then, but
    // the optional results stay untouched.
    if (std::sqrt(nx * nx + ny * ny + nz * nz) == 0.0)
        return false;
    if (area)
        *area = 0.5 * SiteUtil::triArea(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y);
    if (slope) {
        // The arc cosine is the angle between the normal and the horizontal plane, and its
        // complement is the tilt of the triangle. Corners (0,0,0), (1,0,1), (0,1,0) give the
        // normal (-1, 0, 1), g = 1 and 45 degrees. The squares make the order of the corners
        // irrelevant.
        const double g = nx * nx + ny * ny;
        *slope = M_PI / 2.0 - std::acos(std::sqrt(g / (nz * nz + g)));
    }
    if (minZ)
        *minZ = std::min({p1.z, p2.z, p3.z});
    if (maxZ)
        *maxZ = std::max({p1.z, p2.z, p3.z});
    return true;
}

// Appends the places where the segment from a to b crosses triangle edges, each with its
// triangle's index. It walks from neighbour to neighbour where it can and otherwise tests all
// triangles. An edge shared by two triangles may be listed twice, which does not alter the
// extremes the caller seeks.
int CSlopeManager::CalcIntersectWithTri(const double* a, const double* b, std::vector<DP4>& out)
{
    CDtm* model = GetQVDtm();
    if (!model || !a || !b)
        return 0;
    const int nTri = model->getNOfTri();
    if (nTri <= 0)
        return 0;
    const int t0 = model->searchTri(a[0], a[1]);
    const int t1 = model->searchTri(b[0], b[1]);

    auto crosses = [&](const ZcGePoint3d& p, const ZcGePoint3d& q, double& x, double& y) {
        return Is2LineCross(a[0], a[1], b[0], b[1], p.x, p.y, q.x, q.y) &&
               LineCross(a[0], a[1], b[0], b[1], p.x, p.y, q.x, q.y, x, y);
    };

    // The walk needs the neighbour table and a valid triangle at both ends; an end outside the
    // model forces the full scan.
    bool scan = model->neighbours == nullptr || t0 < 0 || t1 < 0 || t0 >= nTri || t1 >= nTri;
    if (!scan) {
        if (t0 == t1)
            return 0;
        std::vector<char> visited(std::size_t(nTri), 0);
        int current = t0;
        while (true) {
            ZcGePoint3d p[3];
            if (model->getTriCoords(current, p[0], p[1], p[2]) != 0)
                break;
            int next = -2; // none chosen
            for (int s = 0; s < 3; ++s) {
                double x = 0.0, y = 0.0;
                if (!crosses(p[s], p[(s + 1) % 3], x, y))
                    continue;
                out.emplace_back(x, y, 0.0, 0.0, current);
                visited[std::size_t(current)] = 1;
                // Edge s joins corners s and s + 1, and its neighbour has the same place in the
                // table: edge 2 of triangle 5 is entry 17. A negative entry is the rim of the
                // model.
                const int across = model->neighbours[3 * current + s];
                // Passing over visited triangles keeps the walk from going back through the edge
                // it came in by, and guarantees that it ends.
                if (across < 0 || (across < nTri && !visited[std::size_t(across)])) {
                    next = across < 0 ? -1 : across;
                    break;
                }
            }
            if (current == t1 || next == -2)
                break;
            if (next == -1) {
                // The segment may enter the model again further on, where no neighbour leads. The
                // scan starts afresh, and crossings already listed stay in the list.
                scan = true; // the segment left the model
                break;
            }
            current = next;
        }
    }
    if (scan)
        for (int t = 0; t < nTri; ++t) {
            ZcGePoint3d p[3];
            if (model->getTriCoords(t, p[0], p[1], p[2]) != 0)
                continue;
            const int s0 = CCW(a[0], a[1], b[0], b[1], p[0].x, p[0].y);
            const int s1 = CCW(a[0], a[1], b[0], b[1], p[1].x, p[1].y);
            const int s2 = CCW(a[0], a[1], b[0], b[1], p[2].x, p[2].y);
            // All three corners strictly on one side of the line rule out a crossing, which spares
            // the edge tests for most triangles far from it.
            if ((s0 > 0 && s1 > 0 && s2 > 0) || (s0 < 0 && s1 < 0 && s2 < 0))
                continue;
            for (int s = 0; s < 3; ++s) {
                double x = 0.0, y = 0.0;
                if (crosses(p[s], p[(s + 1) % 3], x, y))
                    out.emplace_back(x, y, 0.0, 0.0, t);
            }
        }
    // This is the size of the whole list, including entries the caller had put in before the call.
    return int(out.size());
}
