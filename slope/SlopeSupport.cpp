// SlopeSupport.cpp - the helpers every step of the slope analysis uses:
// handle texts, boundary rings, polygon intersection and the guards of the
// host's progress meter, display and view.
#include "SlopePrivate.h"

#include <algorithm>
#include <new>

#include "BoundaryArcs.h"
#include "CatchReport.h"
#include "PolygonFunctions.h"
#include "COpenObject.h"
#include "SiteUtil.h"
#include "ZcDbEntities.h"
#include "ZcDbObjects.h"
#include "ZcMem.h"

namespace slope {

bool setHandle(wchar_t (&member)[kSlopeHandleSize], const wchar_t* text)
{
    if (!text) {
        member[0] = L'\0';
        return true;
    }
    const std::size_t n = std::wcslen(text);
    if (n >= kSlopeHandleSize)
        return false;
    std::wmemcpy(member, text, n + 1);
    return true;
}

bool eraseByHandle(const wchar_t* handle)
{
    if (!handle || !*handle)
        return false;
    ZcDbObjectId id;
    if (SiteUtil::handleStrToObjId(handle, id) != 0 || id.isErased())
        return false;
    return SiteUtil::deleteEntity(id) == 0;
}

void eraseByHandle(wchar_t (&member)[kSlopeHandleSize])
{
    if (eraseByHandle(static_cast<const wchar_t*>(member)))
        member[0] = L'\0';
}

namespace {

// The vertices of a curve named by handle, and whether it is closed; false
// when the handle does not resolve, the entity is no curve or its vertices
// cannot be read. With ccw, also the curve's turning (counter-clockwise
// when the host cannot tell: a ring without area adds nothing anyway).
bool readVertices(const wchar_t* handle, std::vector<TPolyVertex>& vertices, bool& closed,
                  bool* ccw)
{
    ZcDbObjectId id;
    if (!handle || !*handle || SiteUtil::handleStrToObjId(handle, id) != 0)
        return false;
    COpenObjectOf<ZcDbCurve> curve(id, ZcDb::kForRead);
    if (!curve.isOpen() || SiteUtil::getPolyVertices(curve.get(), vertices) != 0)
        return false;
    closed = (SiteUtil::getPolylineFlag(curve.get()) & 1) != 0;
    if (ccw && SiteUtil::getTurnOfPolygon(curve.get(), *ccw) != 0)
        *ccw = true;
    return true;
}

} // namespace

bool readRing(const wchar_t* handle, Ring& ring, bool orient)
{
    ring.clear();
    std::vector<TPolyVertex> vertices;
    bool closed = false;
    bool ccw = true;
    if (!readVertices(handle, vertices, closed, orient ? &ccw : nullptr))
        return false;
    // The arcs of bulged sides are followed, enclosing their own area: the
    // vertices' chords would leave out (or take in) the area between chord
    // and arc, cells and all, and chords along the arc still its segments.
    ring = qv::geom::flattenArcsKeepingArea(vertices, closed, qv::geom::kBoundarySagitta);
    for (ZcGePoint3d& p : ring)
        p.z = 0.0;
    if (orient && !ccw)
        std::reverse(ring.begin(), ring.end());
    return true;
}

bool readCellCorners(const wchar_t* handle, Ring& ring)
{
    ring.clear();
    // The corners are the vertices themselves, whatever their bulges.
    std::vector<TPolyVertex> vertices;
    bool closed = false;
    if (!readVertices(handle, vertices, closed, nullptr) || vertices.size() < 4)
        return false;
    for (std::size_t k = 0; k < 4; ++k)
        ring.emplace_back(vertices[k].x, vertices[k].y, 0.0);
    return true;
}

Ring cellRing(const CCell& cell)
{
    return {ZcGePoint3d(cell.LB.x, cell.LB.y, 0.0), ZcGePoint3d(cell.RB.x, cell.RB.y, 0.0),
            ZcGePoint3d(cell.RU.x, cell.RU.y, 0.0), ZcGePoint3d(cell.LU.x, cell.LU.y, 0.0)};
}

Overlap intersect(const Ring& a, const Ring& b, bool wantContours)
{
    Overlap out;
    bool found = false;
    int contourCount = 0;
    int* counts = nullptr;
    double* xs = nullptr;
    double* ys = nullptr;
    const double area = PolyPolyInterArea2(a, b, found, contourCount, counts, xs, ys);
    if (area == kPolygonOutOfMemory && !found) {
        out.failed = true;
        out.outOfMemory = true;
        return out;
    }
    if (area == kPolygonClipFailed && !found) {
        print(kMsgOverlapFailed);
        out.failed = true;
        return out;
    }
    out.area = area;
    if (found && wantContours && counts && xs && ys) {
        try {
            int at = 0;
            for (int c = 0; c < contourCount; ++c) {
                Ring ring;
                ring.reserve(std::size_t(std::max(counts[c], 0)));
                for (int k = 0; k < counts[c]; ++k, ++at)
                    ring.emplace_back(xs[at], ys[at], 0.0);
                out.contours.push_back(std::move(ring));
            }
        } catch (const std::bad_alloc&) {
            qv::report::caught(L"intersect");
            out.failed = true;
            out.outOfMemory = true;
            out.contours.clear();
        }
    }
    zcdbFree(counts);
    zcdbFree(xs);
    zcdbFree(ys);
    return out;
}

// ---------------------------------------------------------------------------

void print(const wchar_t* text)
{
    zcutPrintf(L"%s", text);
}

void reportOutOfMemory()
{
    // The slope library shows no boxes: its messages go to the command line.
    qv::report::noteOutOfMemory();
    print(kMsgOutOfMemory);
}

void storeStep(CSlopeManager& m)
{
    if (storesRecord(m))
        writeRecord(m);
}

void writeRecord(CSlopeManager& m)
{
    if (m.regions.empty() || m.gridCells.empty())
        return;
    const int result = m.appendSlopeData();
    if (result == Zcad::eOutOfMemory)
        reportOutOfMemory();
    else if (result != 0)
        zcutPrintf(kMsgStoreFailed, result);
}

void rebuildActiveCells(CSlopeManager& m)
{
    std::vector<CCell> active;
    active.reserve(m.gridCells.size());
    for (const CCell& c : m.gridCells)
        if (hasArea(c))
            active.push_back(c);
    m.activeCells.swap(active);
}

} // namespace slope
