// SlopeGrid.cpp - laying the analysis grid: cells of the manager's size over
// the extent of its regions, optionally rotated, each measured for the area
// it has inside the regions and outside their holes (its effective area),
// drawn as a closed polyline and recorded in the manager's cell lists.
#include "CSlopeManager.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "CIntVarSet.h"
#include "PolygonFunctions.h"
#include "HeldSelectionSet.h"
#include "SiteUtil.h"
#include "SlopePrivate.h"

namespace {

// A cell's overlap with a region could not be measured: the grid stops.
struct OverlapFailed {
    bool outOfMemory;
};

struct RegionRings {
    slope::Ring outer;
    std::vector<slope::Ring> holes;
};

// Signed plan area of a ring, positive counter-clockwise.
double signedArea(const slope::Ring& ring)
{
    double twice = 0.0;
    for (std::size_t i = 0, n = ring.size(); i < n; ++i) {
        const ZcGePoint3d& a = ring[i];
        const ZcGePoint3d& b = ring[(i + 1) % n];
        twice += a.x * b.y - b.x * a.y;
    }
    return twice / 2.0;
}

// Draws a closed polyline of the ring on the layer with source 6000; its
// handle into out. False when the host refuses it.
bool drawRing(const slope::Ring& ring, const CString& layer, wchar_t (&out)[kSlopeHandleSize])
{
    ZcDbObjectId id;
    if (SiteUtil::createPolyline(int(ring.size()), ring.data(), 1, layer.GetString(), srcSlopeCell,
                                 nullptr, nullptr, &id) != 0)
        return false;
    return SiteUtil::objIdToHandleStr(id, out, kSlopeHandleSize) == 0;
}

// Sends the effective-area boundaries of every grid cell behind the other
// entities in one draw-order command.
void effectiveBoundariesToBack(const std::vector<CCell>& cells)
{
    ads_name ss = {0, 0};
    HeldSelectionSet set;
    for (const CCell& c : cells)
        for (const CString& h : c.effectiveBnds) {
            ads_name en;
            if (zcdbHandEnt(h.GetString(), en) != RTNORM)
                continue;
            // The first member makes the set, which is held from then on.
            if (zcedSSAdd(en, set.valid() ? ss : nullptr, ss) == RTNORM && !set.valid())
                set.adopt(ss);
        }
    if (!set.valid())
        return;
    zcedCommand(RTSTR, L"DRAWORDER", RTPICKS, ss, RTSTR, L"", RTSTR, L"b", RTNONE);
}

} // namespace

int CSlopeManager::MakeCellList(int first)
{
    if (regions.empty())
        return 0;
    // The loops step by the cell size: a size that is not positive would
    // never reach the end of a row.
    if (!(cellWidth > 0.0) || !(cellHeight > 0.0) || !std::isfinite(cellWidth) ||
        !std::isfinite(cellHeight))
        return 0;

    // Every boundary is read before anything is erased, so that a boundary
    // that cannot be read leaves the previous grid as it was.
    std::vector<RegionRings> rings;
    try {
        rings.reserve(regions.size());
        for (const CSlopeRegion* r : regions) {
            RegionRings rr;
            if (!r || !slope::readRing(r->outerBnd, rr.outer, true))
                return 0;
            for (const CString& h : r->innerBnds) {
                slope::Ring hole;
                // The first hole that cannot be read ends the holes of the
                // region; the ones after it take no area away.
                if (!slope::readRing(h.GetString(), hole, true))
                    break;
                rr.holes.push_back(std::move(hole));
            }
            rings.push_back(std::move(rr));
        }
    } catch (const std::bad_alloc&) {
        slope::reportOutOfMemory();
        return 0;
    }

    if (!gridCells.empty()) {
        for (CCell& c : gridCells) {
            c.DeleteAnnot();
            c.DeleteHatch();
            c.DeleteEffectiveBnd();
            c.DeleteBnd();
        }
        gridCells.clear();
    }
    activeCells.clear();
    firstNumber = first;

    CIntVarSet echo(L"CMDECHO", 0);
    CalcExtent();
    const double cx = (minX + maxX) / 2.0;
    const double cy = (minY + maxY) / 2.0;
    ZcDbObjectId layerId;
    // A layer that cannot be made here is made by the creators, which report their own failure.
    (void)SiteUtil::createLayer(cellBndLayer.GetString(), 7, layerId);

    const double w = cellWidth;
    const double h = cellHeight;
    const bool rotated = std::fabs(rotate) > 1e-8;
    const double cosA = std::cos(rotate);
    const double sinA = std::sin(rotate);
    const long long columns = std::max(1LL, static_cast<long long>((maxX - minX) / w));
    const long long rows = std::max(1LL, static_cast<long long>((maxY - minY) / h));
    const double y0 = maxY - std::ceil((maxY - minY) / h) * h;
    // Room for the cells the extent holds (up to a quarter of a million),
    // so that the lists seldom move their cells while they grow.
    const std::size_t room =
        std::min<std::size_t>(std::size_t(columns + 2) * std::size_t(rows + 2), 1u << 18);
    try {
        gridCells.reserve(room);
        activeCells.reserve(room);
    } catch (const std::exception&) {
        // The lists grow as they go instead.
    }

    bool failed = false;
    {
        DisplayPause pause;
        ProgressMeterGuard meter;
        meter.start(slope::kMsgGridProgress);
        bool stop = false;
        int nextId = 0;
        try {
            for (long long r = 0; !failed && !stop; ++r) {
                if (zcedUsrBrk())
                    break;
                double y = 0.0;
                if (sortMethod == kRowsUpward) {
                    y = y0 + double(r) * h;
                    if (y > maxY - 1e-5)
                        break;
                } else {
                    y = maxY - double(r) * h;
                    if (y < minY)
                        break;
                }
                bool rowUntouched = true; // no cell of this row has met a region yet
                for (long long c = 0;; ++c) {
                    if (zcedUsrBrk()) {
                        stop = true; // ESC ends the grid, not only the row
                        break;
                    }
                    meter.setProgress(r * columns + c, rows * columns);
                    const double x = minX + double(c) * w;
                    if (x > maxX)
                        break;
                    const double yTop = sortMethod == kRowsUpward ? y + h : y - h;
                    slope::Ring cell = {ZcGePoint3d(x, y, 0.0), ZcGePoint3d(x + w, y, 0.0),
                                        ZcGePoint3d(x + w, yTop, 0.0), ZcGePoint3d(x, yTop, 0.0)};
                    if (rotate != 0.0)
                        for (ZcGePoint3d& p : cell) {
                            const double dx = p.x - cx;
                            const double dy = p.y - cy;
                            p.x = dx * cosA - dy * sinA + cx;
                            p.y = dx * sinA + dy * cosA + cy;
                        }

                    double sum = 0.0;
                    bool meetsRegion = false;
                    std::vector<CString> effective;
                    for (const RegionRings& rr : rings) {
                        const bool wantContours = useEffectiveBnd || !rr.holes.empty();
                        slope::Overlap inside = slope::intersect(rr.outer, cell, wantContours);
                        if (inside.failed)
                            throw OverlapFailed{inside.outOfMemory};
                        if (!(inside.area > 0.0))
                            continue;
                        meetsRegion = true;
                        rowUntouched = false;
                        // Holes are cut from the part of the cell inside the
                        // region: a hole drawn partly outside its region
                        // takes away only what lies inside it.
                        double part = inside.area;
                        for (const slope::Ring& hole : rr.holes)
                            for (const slope::Ring& piece : inside.contours) {
                                slope::Overlap cut = slope::intersect(hole, piece, false);
                                if (cut.failed)
                                    throw OverlapFailed{cut.outOfMemory};
                                part -= signedArea(piece) >= 0.0 ? cut.area : -cut.area;
                            }
                        sum += std::max(part, 0.0);
                        if (useEffectiveBnd && sum > 0.0)
                            for (const slope::Ring& piece : inside.contours) {
                                wchar_t handle[kSlopeHandleSize] = {};
                                if (piece.size() >= 3 && drawRing(piece, cellBndLayer, handle))
                                    effective.emplace_back(handle);
                            }
                    }

                    if (sum > 0.0) {
                        wchar_t handle[kSlopeHandleSize] = {};
                        if (!drawRing(cell, cellBndLayer, handle)) {
                            failed = true;
                            break;
                        }
                        CCell record;
                        record.owner = this;
                        record.SetBndHandle(handle);
                        record.effectiveArea = sum;
                        record.effectiveID = nextId++;
                        record.effectiveBnds = std::move(effective);
                        activeCells.push_back(record);
                        gridCells.push_back(std::move(record));
                    } else if (!meetsRegion && !rotated && rowUntouched &&
                               outerCellShow == kOuterCellShow) {
                        // A cell in front of the regions in its row: drawn
                        // once, however many regions there are.
                        wchar_t handle[kSlopeHandleSize] = {};
                        if (!drawRing(cell, cellBndLayer, handle)) {
                            failed = true; // the rest of the row is still visited
                            continue;
                        }
                        CCell record;
                        record.owner = this;
                        record.SetBndHandle(handle);
                        record.effectiveArea = 0.0;
                        record.effectiveID = -1;
                        gridCells.push_back(std::move(record));
                    }
                }
            }
        } catch (const OverlapFailed& f) {
            // The clipper's own failure was printed where it arose.
            if (f.outOfMemory)
                slope::reportOutOfMemory();
            failed = true;
        } catch (const std::bad_alloc&) {
            slope::reportOutOfMemory();
            failed = true;
        }
        if (useEffectiveBnd)
            effectiveBoundariesToBack(gridCells);
        if (failed)
            slope::print(slope::kMsgGridFailed);
    }

    for (bool& flag : calculated)
        flag = false;
    slope::storeStep(*this);
    return int(activeCells.size());
}
