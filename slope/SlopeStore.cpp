// SlopeStore.cpp - the analysis in the drawing: its record in
// SLOPE_DICTIONARY (written after every step, read back when a stored
// boundary is picked) and the SLOPEMAN tag on the outer boundaries that
// names the analysis a boundary belongs to.
//
// The record is one chain of groups in a fixed order (300 texts, 40 reals,
// 70 16-bit and 90 32-bit integers): the settings, the regions with their
// holes, then every grid cell. Integers that do not fit in 16 bits (a
// triangle count of a large cell over a dense model, a high first number)
// are written as 90 groups; the reader takes either size where an integer
// stands, so records written before keep loading.
#include "CSlopeManager.h"

#include <climits>
#include <memory>
#include <new>
#include <string>

#include "COpenObject.h"
#include "CRecordStore.h"
#include "HostRbChain.h"
#include "HeldSelectionSet.h"
#include "SiteUtil.h"
#include "SlopePrivate.h"
#include "ZcDbEntities.h"
#include "ZcDbObjects.h"

namespace {

// ---- Writing ------------------------------------------------------------------

// A 70 group when the value fits, else a 90 group.
void addInteger(host::RbChain& c, int v)
{
    if (v >= SHRT_MIN && v <= SHRT_MAX)
        c.addInt16(70, v);
    else
        c.addInt32(90, v);
}

// The record's chain; a failed append shows in the chain's status.
void writeChain(const CSlopeManager& m, host::RbChain& c)
{
    c.addString(300, m.name.GetString());
    c.addReal(40, m.cellWidth);
    c.addReal(40, m.cellHeight);
    c.addReal(40, m.rotate);
    c.addReal(40, m.mainContInter);
    c.addReal(40, m.minX);
    c.addReal(40, m.minY);
    c.addReal(40, m.maxX);
    c.addReal(40, m.maxY);
    c.addInt16(70, m.sortMethod);
    c.addInt16(70, m.calcMethod);
    c.addInt16(70, m.cellAnnot);
    for (bool flag : m.calculated)
        c.addInt16(70, flag ? 1 : 0);
    addInteger(c, m.firstNumber);
    c.addInt16(70, int(m.regions.size()));
    c.addReal(40, m.arrowRatio);
    for (const CSlopeRegion* r : m.regions) {
        c.addString(300, r->outerBnd);
        c.addInt16(70, int(r->innerBnds.size()));
        for (const CString& h : r->innerBnds)
            c.addString(300, h.GetString());
    }
    c.addInt32(90, int(m.gridCells.size()));
    for (const CCell& cell : m.gridCells) {
        c.addString(300, cell.bndHandle);
        for (double s : cell.slope)
            c.addReal(40, s);
        c.addReal(40, cell.minByContN);
        c.addReal(40, cell.maxByContN);
        c.addReal(40, cell.effectiveArea);
        addInteger(c, cell.nOfCont);
        c.addString(300, cell.textHandle);
        c.addString(300, cell.lineHandle);
        c.addString(300, cell.arrowHandle);
        c.addString(300, cell.hatchHandle);
        for (double v : cell.minPt)
            c.addReal(40, v);
        for (double v : cell.maxPt)
            c.addReal(40, v);
        addInteger(c, cell.nOfTri);
        c.addReal(40, cell.triArea);
        c.addInt32(90, cell.effectiveID);
        c.addInt16(70, int(cell.effectiveBnds.size()));
        for (const CString& h : cell.effectiveBnds)
            c.addString(300, h.GetString());
        if (c.status() != Zcad::eOk)
            return;
    }
}

// ---- Reading ------------------------------------------------------------------

// The takes of the record's layout: texts are 300 groups, reals 40 groups,
// integers 70 or 90 groups; each fails at the end of the chain or on a group
// of another code.
[[nodiscard]] bool text(CRecordReader& r, std::wstring& out)
{
    return r.text(300, out);
}
[[nodiscard]] bool real(CRecordReader& r, double& out)
{
    return r.real(40, out);
}
[[nodiscard]] bool integer(CRecordReader& r, int& out)
{
    return r.integer(70, out) || r.integer(90, out);
}
// A count: an integer that is not negative.
[[nodiscard]] bool count(CRecordReader& r, int& out)
{
    return integer(r, out) && out >= 0;
}
// True when the group after the next one has the code.
bool nextCodeIs(const CRecordReader& r, int code)
{
    CRecordReader ahead = r;
    ahead.skip();
    return ahead.code() == code;
}

// Frees a selection set on every way out.
[[nodiscard]] bool handleText(CRecordReader& r, wchar_t (&member)[kSlopeHandleSize])
{
    std::wstring s;
    return text(r, s) && slope::setHandle(member, s.c_str());
}

struct StoredRegion {
    std::wstring outer;
    std::vector<std::wstring> inner;
};

// Everything a record holds, taken apart before the manager is touched.
struct StoredAnalysis {
    std::wstring name;
    double cellWidth = 0, cellHeight = 0, rotate = 0, mainContInter = 0;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    int sortMethod = 0, calcMethod = 0, cellAnnot = 0;
    bool calculated[3] = {false, false, false};
    int firstNumber = 1;
    double arrowRatio = 0;
    std::vector<StoredRegion> regions;
    std::vector<CCell> cells;
};

[[nodiscard]] bool parseCell(CRecordReader& r, const StoredAnalysis& a, CSlopeManager* owner,
                             CCell& c)
{
    std::wstring bnd;
    if (!text(r, bnd) || bnd.size() >= std::size_t(kSlopeHandleSize))
        return false;
    c.owner = owner;
    c.SetBndHandle(bnd.c_str());
    for (double& s : c.slope)
        if (!real(r, s))
            return false;
    if (!real(r, c.minByContN) || !real(r, c.maxByContN) || !real(r, c.effectiveArea))
        return false;
    int n = 0;
    if (!integer(r, n))
        return false;
    c.nOfCont = n;
    if (!handleText(r, c.textHandle) || !handleText(r, c.lineHandle) ||
        !handleText(r, c.arrowHandle) || !handleText(r, c.hatchHandle))
        return false;
    for (double& v : c.minPt)
        if (!real(r, v))
            return false;
    for (double& v : c.maxPt)
        if (!real(r, v))
            return false;

    // The block after the points came later: a record without it gives the
    // defaults. The triangle values count only when method 1 was computed.
    const bool tinDone = a.calculated[CSlopeManager::kByTin];
    c.nOfTri = 0;
    c.triArea = 0.0;
    c.effectiveID = -1;
    if ((r.code() == 70 || (r.code() == 90 && nextCodeIs(r, 40))) && integer(r, n)) {
        c.nOfTri = tinDone ? n : 0;
        double area = 0;
        if (real(r, area))
            c.triArea = tinDone ? area : 0.0;
    }
    if (r.code() == 90 && integer(r, n))
        c.effectiveID = n;
    if (r.code() == 70) {
        int e = 0;
        if (!count(r, e))
            return false;
        c.effectiveBnds.reserve(std::size_t(e));
        for (int k = 0; k < e; ++k) {
            std::wstring h;
            if (!text(r, h))
                return false;
            c.effectiveBnds.emplace_back(h);
        }
    }
    return true;
}

// RTERROR when the chain is not a complete slope record.
[[nodiscard]] int parseRecord(const resbuf* chain, CSlopeManager* owner, StoredAnalysis& a)
{
    CRecordReader r(chain);
    if (!text(r, a.name))
        return RTERROR;
    int flags[3] = {0, 0, 0};
    int nRegions = 0;
    if (!real(r, a.cellWidth) || !real(r, a.cellHeight) || !real(r, a.rotate) ||
        !real(r, a.mainContInter) || !real(r, a.minX) || !real(r, a.minY) || !real(r, a.maxX) ||
        !real(r, a.maxY) || !integer(r, a.sortMethod) || !integer(r, a.calcMethod) ||
        !integer(r, a.cellAnnot) || !integer(r, flags[0]) || !integer(r, flags[1]) ||
        !integer(r, flags[2]) || !integer(r, a.firstNumber) || !count(r, nRegions) ||
        !real(r, a.arrowRatio))
        return RTERROR;
    for (int k = 0; k < 3; ++k)
        a.calculated[k] = flags[k] != 0;

    for (int i = 0; i < nRegions; ++i) {
        StoredRegion region;
        int nInner = 0;
        if (!text(r, region.outer) || region.outer.size() >= std::size_t(kSlopeHandleSize) ||
            !count(r, nInner))
            return RTERROR;
        for (int k = 0; k < nInner; ++k) {
            std::wstring h;
            if (!text(r, h))
                return RTERROR;
            region.inner.push_back(std::move(h));
        }
        a.regions.push_back(std::move(region));
    }

    int nCells = 0;
    if (r.code() != 90 || !count(r, nCells))
        return RTERROR;
    for (int i = 0; i < nCells; ++i) {
        CCell c;
        if (!parseCell(r, a, owner, c))
            return RTERROR;
        a.cells.push_back(std::move(c));
    }
    return 0;
}

} // namespace

// ---------------------------------------------------------------------------

int CSlopeManager::appendSlopeData()
{
    if (regions.empty() || gridCells.empty())
        return RTERROR;
    try {
        host::RbChain chain;
        writeChain(*this, chain);
        const CRecordStore::Result stored =
            CRecordStore(zcdbHostApplicationServices()->workingDatabase(), slope::kDictionaryKey)
                .write(name.GetString(), chain);
        if (stored.ok())
            return 0;
        // The chain's own failure (memory), and what the host made of it,
        // are the caller's to see; a dictionary that cannot be had is not.
        return stored.step == CRecordStore::Step::Record ? stored.status : RTERROR;
    } catch (const std::bad_alloc&) {
        return Zcad::eOutOfMemory;
    } catch (const std::exception&) {
        return RTERROR;
    }
}

int CSlopeManager::readSlopeData(const wchar_t* recordName)
{
    ZcDbDatabase* db = zcdbHostApplicationServices()->workingDatabase();
    if (!db || !recordName)
        return RTERROR;
    host::RbChain chain;
    const CRecordStore::Result found =
        CRecordStore(db, slope::kDictionaryKey).read(recordName, chain);
    if (!found.ok()) {
        // An entry that is no record, or whose data cannot be copied, is no
        // slope record; a missing one is the host's to name.
        if (found.step == CRecordStore::Step::Record &&
            (found.status == Zcad::eNotThatKindOfClass || found.status == Zcad::eOutOfMemory))
            return RTERROR;
        return found.status;
    }

    try {
        StoredAnalysis a;
        const int rc = parseRecord(chain.get(), this, a);
        chain.reset();
        if (rc != 0)
            return rc;

        // The record is sound: the manager takes it over.
        name = a.name.c_str();
        minX = a.minX;
        minY = a.minY;
        maxX = a.maxX;
        maxY = a.maxY;
        sortMethod = eCellSort(a.sortMethod);
        calcMethod = eCalcMethod(a.calcMethod);
        cellAnnot = eCellAnnot(a.cellAnnot);
        for (int k = 0; k < 3; ++k)
            calculated[k] = a.calculated[k];
        firstNumber = a.firstNumber;
        arrowRatio = a.arrowRatio;

        for (CSlopeRegion* r : regions)
            delete r;
        regions.clear();
        for (const StoredRegion& s : a.regions) {
            auto* region = new CSlopeRegion(this, false);
            region->SetOuterBnd(s.outer.c_str());
            region->ClearInnerBndList();
            for (const std::wstring& h : s.inner)
                region->AddInnerBnd(h.c_str());
            regions.push_back(region);
        }
        cellWidth = a.cellWidth;
        cellHeight = a.cellHeight;
        SetRotate(a.rotate);
        // mainContInter stays: the interval belongs to the current settings.
        gridCells.swap(a.cells);
        slope::rebuildActiveCells(*this);
        return 0;
    } catch (const std::exception&) {
        return RTERROR;
    }
}

void CSlopeManager::removeSlopeData()
{
    ZcDbDatabase* db = zcdbHostApplicationServices()->workingDatabase();
    if (!db)
        return;
    // Reports nothing: a record that cannot be removed is replaced by the
    // next write of the analysis.
    (void)CRecordStore(db, slope::kDictionaryKey).remove(name.GetString());
}

void CSlopeManager::UpdateDictionary()
{
    removeSlopeData();
    slope::writeRecord(*this);
}

bool CSlopeManager::GetSlpName(const wchar_t* handle, wchar_t* out)
{
    if (!handle || !out)
        return false;
    ads_name ename;
    ZcDbObjectId id;
    if (zcdbHandEnt(handle, ename) != RTNORM || zcdbGetObjectId(id, ename) != Zcad::eOk)
        return false;
    host::RbChain xdata;
    {
        const COpenObject ent(id);
        if (ent.pEnt == nullptr)
            return false;
        xdata.reset(ent.pEnt->xData(slope::kAppName));
    }
    bool found = false;
    for (const resbuf* rb = xdata.get(); rb && !found; rb = rb->rbnext) {
        if (rb->restype != 1000 || !rb->resval.rstring)
            continue;
        const std::wstring entry = rb->resval.rstring;
        const std::size_t eq = entry.find(L'=');
        if (eq == std::wstring::npos || entry.compare(0, eq, L"NAME") != 0)
            continue;
        std::wstring value = entry.substr(eq + 1);
        const std::size_t cut = value.find_first_of(L"\r\n");
        if (cut != std::wstring::npos)
            value.resize(cut);
        if (value.empty())
            continue;
        if (value.size() > std::size_t(kSlopeHandleSize - 1))
            value.resize(std::size_t(kSlopeHandleSize - 1));
        std::wmemcpy(out, value.c_str(), value.size() + 1);
        found = true;
    }
    return found;
}

int CSlopeManager::getOuterBndFromDict(std::vector<CString>& out)
{
    try {
        host::RbChain filter;
        filter.addString(1001, slope::kAppName);
        if (filter.status() != Zcad::eOk)
            return 0;
        HeldSelectionSet selection;
        if (selection.select(L"X", nullptr, nullptr, filter.get()) != RTNORM)
            return 0;
        const std::int64_t* ss = selection.name();
        std::int32_t n = 0;
        if (zcedSSLength(ss, &n) != RTNORM || n <= 0)
            return 0;
        out.clear();
        for (std::int32_t i = 0; i < n; ++i) {
            ads_name en;
            ZcDbObjectId id;
            if (zcedSSName(ss, i, en) != RTNORM || zcdbGetObjectId(id, en) != Zcad::eOk)
                continue;
            const COpenObject open(id);
            const ZcDbEntity* ent = open.pEnt;
            if (ent &&
                (ent->isKindOf(ZcDbPolyline::desc()) || ent->isKindOf(ZcDb2dPolyline::desc()) ||
                 ent->isKindOf(ZcDb3dPolyline::desc()))) {
                wchar_t handle[kSlopeHandleSize] = {};
                if (SiteUtil::objToHandleStr(ent, handle, kSlopeHandleSize) == 0)
                    out.emplace_back(handle);
            }
        }
        return int(out.size());
    } catch (const std::exception&) {
        return 0;
    }
}

int CSlopeManager::selectSlopeBnd(const double pt[3], wchar_t* outHandle)
{
    if (!pt)
        return RTERROR;
    try {
        std::vector<CString> boundaries;
        if (getOuterBndFromDict(boundaries) <= 0)
            return RTNONE;
        for (const CString& h : boundaries) {
            ZcDbObjectId id;
            int where = -1;
            if (SiteUtil::handleStrToObjId(h.GetString(), id) != 0 ||
                SiteUtil::isPtInPolyline(id, pt, where, 1e-8) != 0 || where < 0)
                continue;
            if (outHandle)
                std::wcscpy(outHandle, h.GetString());
            wchar_t analysis[kSlopeHandleSize] = {};
            if (GetSlpName(h.GetString(), analysis) && readSlopeData(analysis) == 0)
                return 0;
        }
        return RTNONE;
    } catch (const std::exception&) {
        return RTERROR;
    }
}

bool CSlopeManager::selectSlopeBnd(const wchar_t* recordName)
{
    return readSlopeData(recordName) == 0;
}
