// SlopeModel.cpp - the slope analysis's objects: the cell, the region and
// the manager with their defaults, settings, the region list and extent, the
// pick of a cell, and erasing what the cells drew.
#include "CSlopeManager.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <exception>

#include "CatchReport.h"
#include "COpenObject.h"
#include "HostRbChain.h"
#include "SiteUtil.h"
#include "SlopePrivate.h"
#include "ZcDbEntities.h"

namespace {
// Borrowed, not owned: setting another manager deletes nothing, and ~CSlopeManager does not reset
// this pointer. Whoever deletes the current manager has to set another one or null first.
CSlopeManager* gCurrentManager = nullptr;
}

void SetQVSlope(CSlopeManager* manager)
{
    gCurrentManager = manager;
}

CSlopeManager* GetQVSlope()
{
    return gCurrentManager;
}

// ---------------------------------------------------------------------------
// CCell

CCell::CCell()
    : bndHandle{}, slope{kNoValue, kNoValue, kNoValue}, minByContN(kNoValue), maxByContN(kNoValue),
      effectiveArea(kNoValue), nOfCont(-1), nOfTri(0),
      triArea(0.0), textHandle{}, lineHandle{}, hatchHandle{}, arrowHandle{},
      owner(nullptr), minPt{kNoValue, kNoValue, kNoValue}, maxPt{kNoValue, kNoValue, kNoValue},
      effectiveID(-1), useEffectiveBnd(false)
{
}

// Copies are memberwise, so a copied cell carries the same handle texts and names the same drawn
// entities as its source. MakeCellList relies on this when it puts one record into both
// activeCells and gridCells.
CCell::CCell(const CCell& other) = default;
CCell& CCell::operator=(const CCell& other) = default;
CCell::CCell(CCell&& other) noexcept = default;
CCell& CCell::operator=(CCell&& other) noexcept = default;
CCell::~CCell() = default;

// Stores the handle, then reads the corners back from the drawn polyline, so the entity must exist
// before the call. If it cannot be read or has not exactly four vertices, the handle stays stored
// and the corners keep their earlier values.
void CCell::SetBndHandle(const wchar_t* handle)
{
    if (!slope::setHandle(bndHandle, handle))
        return;
    std::vector<TPolyVertex> vertices;
    ZcDbObjectId id;
    if (!*bndHandle || SiteUtil::handleStrToObjId(bndHandle, id) != 0 ||
        SiteUtil::getPolyVertices(id, vertices) != 0 || vertices.size() != 4)
        return;
    // The corners follow the order in which MakeCellList draws them, not their height. With rows
    // laid downward, a cell at y = 100 of height 10 gets LB and RB at 100 and LU and RU at 90.
    LB = ZcGePoint3d(vertices[0].x, vertices[0].y, 0.0);
    RB = ZcGePoint3d(vertices[1].x, vertices[1].y, 0.0);
    RU = ZcGePoint3d(vertices[2].x, vertices[2].y, 0.0);
    LU = ZcGePoint3d(vertices[3].x, vertices[3].y, 0.0);
}

void CCell::GetCenter(ZcGePoint3d& p) const
{
    // The mean of the four corners is the centre of a rotated cell too: (0,0), (10,0), (10,10),
    // (0,10) give (5,5). z is left as the caller had it.
    p.x = (LU.x + RU.x + LB.x + RB.x) / 4.0;
    p.y = (LU.y + RU.y + LB.y + RB.y) / 4.0;
}

void CCell::SetTextHandle(const wchar_t* handle)
{
    slope::setHandle(textHandle, handle);
}

void CCell::SetLineHandle(const wchar_t* handle)
{
    slope::setHandle(lineHandle, handle);
}

void CCell::SetHatchHandle(const wchar_t* handle)
{
    slope::setHandle(hatchHandle, handle);
}

void CCell::SetArrowHandle(const wchar_t* handle)
{
    slope::setHandle(arrowHandle, handle);
}

void CCell::SetSlopeData(int method, double radians)
{
    // The method is the index into slope, 0 to 2; any other value is ignored without a report.
    if (method >= 0 && method <= 2)
        slope[method] = radians;
}

bool CCell::GetSlopeData(int method, double& out) const
{
    if (method < 0 || method > 2) {
        out = kNoValue;
        return false;
    }
    // out is written even when the result is false; it then holds kNoValue, which must not enter a
    // calculation.
    out = slope[method];
    return out != kNoValue;
}

void CCell::SetMinMaxByContN(double lo, double hi)
{
    minByContN = lo;
    maxByContN = hi;
}

bool CCell::GetMinMaxByContN(double& lo, double& hi) const
{
    // Both values are handed out even when one is missing, so the caller has to test the result
    // before using them.
    lo = minByContN;
    hi = maxByContN;
    return lo != kNoValue && hi != kNoValue;
}

void CCell::SetMinMaxPts(const double lo[3], const double hi[3])
{
    for (int k = 0; k < 3; ++k) {
        minPt[k] = lo[k];
        maxPt[k] = hi[k];
    }
}

bool CCell::GetMinMaxPts(double (&lo)[3], double (&hi)[3]) const
{
    // Testing the first coordinate is enough, because SetMinMaxPts fills all three together. On
    // false, lo and hi stay untouched, unlike in GetMinMaxByContN.
    if (minPt[0] == kNoValue || maxPt[0] == kNoValue)
        return false;
    for (int k = 0; k < 3; ++k) {
        lo[k] = minPt[k];
        hi[k] = maxPt[k];
    }
    return true;
}

void CCell::DeleteAnnot()
{
    slope::eraseByHandle(textHandle);
    slope::eraseByHandle(lineHandle);
    slope::eraseByHandle(arrowHandle);
}

void CCell::DeleteBnd()
{
    slope::eraseByHandle(bndHandle);
}

void CCell::DeleteHatch()
{
    slope::eraseByHandle(hatchHandle);
}

void CCell::DeleteEffectiveBnd()
{
    for (const CString& h : effectiveBnds)
        slope::eraseByHandle(h.GetString());
    // Cleared only after the loop, since the handles in the list are the only way to the entities.
    effectiveBnds.clear();
}

// Erases what the cell drew, but the record keeps its corners, slopes and area and stays in the
// manager's lists.
void CCell::DeleteCell()
{
    DeleteAnnot();
    DeleteBnd();
    DeleteHatch();
    DeleteEffectiveBnd();
}

// ---------------------------------------------------------------------------
// CSlopeRegion

CSlopeRegion::CSlopeRegion(CSlopeManager* manager, bool flag)
    : outerBnd{}, owner(manager), regionKey(1), regionFlag(flag), minX(0.0), minY(0.0), maxX(0.0),
      maxY(0.0), useEffectiveBnd(manager ? manager->useEffectiveBnd : false)
{
}

CSlopeRegion::~CSlopeRegion() = default;

// Has to run before AddARegion: the extent read here goes into the union taken there, and the
// analysis takes its name from a boundary only while the manager has no regions. The handle stays
// stored even when a later step returns false.
bool CSlopeRegion::SetOuterBnd(const wchar_t* handle)
{
    if (!slope::setHandle(outerBnd, handle))
        return false;
    if (owner && owner->regions.empty())
        owner->name = outerBnd;

    ZcDbObjectId id;
    if (!*outerBnd || SiteUtil::handleStrToObjId(outerBnd, id) != 0)
        return false;
    COpenObjectOf<ZcDbEntity> open(id, ZcDb::kForWrite);
    ZcDbEntity* ent = open.get();
    if (!ent)
        return false;

    // The tag names the analysis, so that a later pick inside the boundary
    // finds its record.
    CString entry;
    entry.Format(L"NAME=%s", owner ? owner->name.GetString() : L"");
    const host::RbChain xdata(
        zcutBuildList(1001, slope::kAppName, 1002, L"{", 1000, entry.GetString(), 1002, L"}", 0));
    bool ok = false;
    if (xdata) {
        Zcad::ErrorStatus es = ent->setXData(xdata.get());
        if (es == Zcad::eRegappIdNotFound && ent->database()) {
            // A drawing opened without the plug-in's load handler lacks the
            // application; registering it is harmless.
            ZcDbDatabase* working = zcdbHostApplicationServices()->workingDatabase();
            // zcdbRegApp registers in the current drawing only, so the retry makes sense only if
            // the entity lives in that database.
            if (working == ent->database() && zcdbRegApp(slope::kAppName) == RTNORM)
                es = ent->setXData(xdata.get());
        }
        ok = es == Zcad::eOk;
    }
    if (!ok)
        return false;
    ZcDbExtents ext;
    // Without extents the boundary still counts as set, and the four limits keep their earlier
    // values.
    if (ent->getGeomExtents(ext) == Zcad::eOk && !ext.isEmpty()) {
        minX = ext.minPoint().x;
        minY = ext.minPoint().y;
        maxX = ext.maxPoint().x;
        maxY = ext.maxPoint().y;
    }
    return true;
}

void CSlopeRegion::AddInnerBnd(const wchar_t* handle)
{
    // A text over 16 characters is no handle of the host.
    if (handle && *handle && std::wcslen(handle) < std::size_t(kSlopeHandleSize))
        innerBnds.emplace_back(handle);
}

bool CSlopeRegion::GetInnerBnd(int i, wchar_t* out) const
{
    if (i < 0 || i >= int(innerBnds.size()) || !out)
        return false;
    const CString& h = innerBnds[std::size_t(i)];
    // out needs room for the text and its terminator, at most kSlopeHandleSize characters; a
    // longer entry would be cut to fit.
    const int n = std::min(h.GetLength(), kSlopeHandleSize - 1);
    std::wmemcpy(out, h.GetString(), std::size_t(n));
    out[n] = L'\0';
    return true;
}

void CSlopeRegion::Initialize()
{
    // Owner, regionFlag and useEffectiveBnd are kept, so the region stays tied to its manager.
    outerBnd[0] = L'\0';
    innerBnds.clear();
    regionKey = 1;
    minX = minY = maxX = maxY = 0.0;
}

// ---------------------------------------------------------------------------
// CSlopeManager

CSlopeManager::CSlopeManager()
    : sortMethod(kRowsDownward), calcMethod(kByTin), cellAnnot(kAnnotNumber), cellWidth(10.0),
      cellHeight(10.0), rotate(0.0), mainContInter(0.0), cellBndLayer(L"SM_Cell"),
      cellAnnotLayer(L"SM_Annotate"), cellMinMaxLineLayer(L"SM_CellMinMaxLine"),
      cellHatchLayer(L"SM_Hatch"), outerCellShow(kOuterCellShow), arrowRatio(0.1), reserved(0),
      noStore(false), calculated{false, false, false}, firstNumber(1), useEffectiveBnd(false),
      minX(0.0), minY(0.0), maxX(0.0), maxY(0.0)
{
}

CSlopeManager::~CSlopeManager()
{
    // The manager owns its regions. The cells hold only handles, so destroying the manager erases
    // nothing from the drawing; deleteAllSlope does that.
    for (CSlopeRegion* r : regions)
        delete r;
}

void CSlopeManager::SetLayer(const wchar_t* cell, const wchar_t* annotation,
                             const wchar_t* minMaxLine, const wchar_t* hatch)
{
    // A null name keeps the layer set before.
    if (cell)
        cellBndLayer = cell;
    if (annotation)
        cellAnnotLayer = annotation;
    if (minMaxLine)
        cellMinMaxLineLayer = minMaxLine;
    if (hatch)
        cellHatchLayer = hatch;
}

void CSlopeManager::GetLayer(CString& cell, CString& annotation, CString& minMaxLine,
                             CString& hatch) const
{
    cell = cellBndLayer;
    annotation = cellAnnotLayer;
    minMaxLine = cellMinMaxLineLayer;
    hatch = cellHatchLayer;
}

bool CSlopeManager::IsCalculated(int method) const
{
    return method >= 0 && method <= 2 && calculated[method];
}

// Resets settings only: regions, cells, layers and the calculated flags stay. The values differ
// from the constructor's, which lays rows downward and calculates by kByTin.
void CSlopeManager::Initialize()
{
    cellAnnot = kAnnotNumber;
    firstNumber = 1;
    cellWidth = 10.0;
    cellHeight = 10.0;
    rotate = 0.0;
    sortMethod = kRowsUpward;
    calcMethod = kByContourCount;
    mainContInter = 0.0;
}

namespace {
// The union of the regions' extents; false without regions.
bool unionOfRegions(const std::vector<CSlopeRegion*>& regions, double& x0, double& y0, double& x1,
                    double& y1)
{
    bool any = false;
    for (const CSlopeRegion* r : regions) {
        if (!r)
            continue;
        // The first region seeds the limits. Starting from zeros would stretch a lone region from
        // 100 to 200 into 0 to 200.
        if (!any) {
            x0 = r->minX;
            y0 = r->minY;
            x1 = r->maxX;
            y1 = r->maxY;
            any = true;
            continue;
        }
        x0 = std::min(x0, r->minX);
        y0 = std::min(y0, r->minY);
        x1 = std::max(x1, r->maxX);
        y1 = std::max(y1, r->maxY);
    }
    return any;
}
} // namespace

// Takes ownership of the region on success. One with the same outer boundary is deleted and
// replaced in its place, so pointers to it obtained earlier from GetRegion become invalid.
bool CSlopeManager::AddARegion(CSlopeRegion* region)
{
    if (!region)
        return false;
    region->owner = this;
    bool placed = false;
    for (CSlopeRegion*& r : regions) {
        // Identity is tested before the handle text: the same object also matches its own handle,
        // and would be deleted and then kept as a dangling pointer.
        if (r == region) {
            placed = true; // handed in twice: it is already ours
            break;
        }
        if (r && qv::text::sameTextNoCase(r->outerBnd, region->outerBnd)) {
            delete r;
            r = region;
            placed = true;
            break;
        }
    }
    if (placed)
        return true; // the extent stays: laying the grid takes it afresh
    regions.push_back(region);
    unionOfRegions(regions, minX, minY, maxX, maxY);
    return true;
}

CSlopeRegion* CSlopeManager::GetRegion(const wchar_t* handle) const
{
    if (!handle)
        return nullptr;
    // Letter case is ignored, so "2a3" finds "2A3". The returned region still belongs to the
    // manager.
    for (CSlopeRegion* r : regions)
        if (r && qv::text::sameTextNoCase(r->outerBnd, handle))
            return r;
    return nullptr;
}

bool CSlopeManager::CalcExtent()
{
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!unionOfRegions(regions, x0, y0, x1, y1))
        return false;
    minX = x0;
    minY = y0;
    maxX = x1;
    maxY = y1;
    // A rotated grid must cover the regions at any angle, so the extent becomes the square around
    // the circle through its corners. For 0 to 60 by 0 to 80 the centre is (30,40) and half is 50,
    // giving -20 to 80 by -10 to 90. The centre stays the same, and MakeCellList turns the cells
    // about it. Starting afresh from the regions keeps repeated calls from growing the extent.
    if (rotate != 0.0) {
        const double cx = (minX + maxX) / 2.0;
        const double cy = (minY + maxY) / 2.0;
        const double half = std::hypot(cx - minX, cy - minY);
        minX = cx - half;
        minY = cy - half;
        maxX = cx + half;
        maxY = cy + half;
    }
    return true;
}

// Returns an index into gridCells, not activeCells, or -1 when no cell is hit.
int CSlopeManager::selectCell(const double pt[3]) const
{
    if (!pt)
        return -1;
    for (std::size_t i = 0; i < gridCells.size(); ++i) {
        const CCell& c = gridCells[i];
        // Cells drawn outside the regions carry -1 and have no slope to show, so they cannot be
        // picked.
        if (c.effectiveID == -1)
            continue;
        ZcDbObjectId id;
        if (SiteUtil::handleStrToObjId(c.bndHandle, id) != 0)
            continue;
        int where = -1;
        // A point on a cell's edge belongs to the first cell that has it.
        if (SiteUtil::isPtInPolyline(id, pt, where, 1e-8) == 0 && where >= 0)
            return int(i);
    }
    return -1;
}

void CSlopeManager::DeleteAllAnnot()
{
    for (CCell& c : gridCells)
        c.DeleteAnnot();
    slope::storeStep(*this);
}

void CSlopeManager::DeleteAllHatch()
{
    for (CCell& c : gridCells)
        c.DeleteHatch();
    slope::storeStep(*this);
}

void CSlopeManager::DeleteEffectiveBnd()
{
    for (CCell& c : gridCells)
        c.DeleteEffectiveBnd();
    slope::storeStep(*this);
}

void CSlopeManager::DeleteAllCellBnd()
{
    for (CCell& c : gridCells)
        c.DeleteBnd();
    // The records go with all their handles. Annotations, hatches and effective boundaries have to
    // be erased before this call, because afterwards the other Delete methods find no cells to
    // work on.
    gridCells.clear();
    activeCells.clear();
    slope::storeStep(*this);
}

void CSlopeManager::deleteAllSlope()
{
    try {
        // Walking gridCells alone is enough: MakeCellList puts each active cell there too, with
        // the same handles.
        for (CCell& c : gridCells) {
            c.DeleteAnnot();
            c.DeleteHatch();
            c.DeleteBnd();
            c.DeleteEffectiveBnd();
        }
        if (regions.empty())
            return;
        for (CSlopeRegion* r : regions) {
            if (r)
                r->ClearInnerBndList();
            delete r;
        }
        // Must follow the loop directly, as the list holds deleted pointers until it is emptied.
        regions.clear();
        gridCells.clear();
        activeCells.clear();
        if (slope::storesRecord(*this))
            removeSlopeData();
    } catch (const std::exception&) {
        qv::report::caught(L"CSlopeManager::deleteAllSlope");
        // Whatever got done stays done; the caller goes on.
    }
}
