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

#include "SiteUtil.h"
#include "SlopePrivate.h"
#include "ZcDbEntities.h"
#include "ZcDbObjects.h"

namespace {

// ---- Writing ------------------------------------------------------------------

// Appends groups to a chain; once one cannot be made the chain is marked
// short of memory and nothing more is added.
class ChainWriter {
public:
    ~ChainWriter() { zcutRelRb(mHead); }
    void text(const wchar_t* s) { add(zcutBuildList(300, s ? s : L"", 0)); }
    void real(double v) { add(zcutBuildList(40, v, 0)); }
    void int16(int v) { add(zcutBuildList(70, v, 0)); }
    void int32(int v) { add(zcutBuildList(90, v, 0)); }
    // A 70 group when the value fits, else a 90 group.
    void integer(int v)
    {
        if (v >= SHRT_MIN && v <= SHRT_MAX)
            int16(v);
        else
            int32(v);
    }
    bool outOfMemory() const { return mOutOfMemory; }
    const resbuf* head() const { return mHead; }

private:
    void add(resbuf* rb)
    {
        if (mOutOfMemory)
            return;
        if (!rb) {
            mOutOfMemory = true;
            return;
        }
        if (mTail)
            mTail->rbnext = rb;
        else
            mHead = rb;
        mTail = rb;
    }
    resbuf* mHead = nullptr;
    resbuf* mTail = nullptr;
    bool mOutOfMemory = false;
};

void writeChain(const CSlopeManager& m, ChainWriter& w)
{
    w.text(m.name.GetString());
    w.real(m.cellWidth);
    w.real(m.cellHeight);
    w.real(m.rotate);
    w.real(m.mainContInter);
    w.real(m.minX);
    w.real(m.minY);
    w.real(m.maxX);
    w.real(m.maxY);
    w.int16(m.sortMethod);
    w.int16(m.calcMethod);
    w.int16(m.cellAnnot);
    for (bool flag : m.calculated)
        w.int16(flag ? 1 : 0);
    w.integer(m.firstNumber);
    w.int16(int(m.regions.size()));
    w.real(m.arrowRatio);
    for (const CSlopeRegion* r : m.regions) {
        w.text(r->outerBnd);
        w.int16(int(r->innerBnds.size()));
        for (const CString& h : r->innerBnds)
            w.text(h.GetString());
    }
    w.int32(int(m.gridCells.size()));
    for (const CCell& c : m.gridCells) {
        w.text(c.bndHandle);
        for (double s : c.slope)
            w.real(s);
        w.real(c.minByContN);
        w.real(c.maxByContN);
        w.real(c.effectiveArea);
        w.integer(c.nOfCont);
        w.text(c.textHandle);
        w.text(c.lineHandle);
        w.text(c.arrowHandle);
        w.text(c.hatchHandle);
        for (double v : c.minPt)
            w.real(v);
        for (double v : c.maxPt)
            w.real(v);
        w.integer(c.nOfTri);
        w.real(c.triArea);
        w.int32(c.effectiveID);
        w.int16(int(c.effectiveBnds.size()));
        for (const CString& h : c.effectiveBnds)
            w.text(h.GetString());
        if (w.outOfMemory())
            return;
    }
}

// Opens SLOPE_DICTIONARY of the working database for write, making it when
// missing. eOk with dict open; the host's status otherwise.
Zcad::ErrorStatus openSlopeDictionaryForWrite(ZcDbDictionary*& dict)
{
    dict = nullptr;
    ZcDbDatabase* db = zcdbHostApplicationServices()->workingDatabase();
    if (!db)
        return Zcad::eNoDatabase;
    ZcDbDictionary* nod = nullptr;
    Zcad::ErrorStatus es = db->getNamedObjectsDictionary(nod, ZcDb::kForWrite);
    if (es != Zcad::eOk)
        return es;
    ZcDbObject* obj = nullptr;
    es = nod->getAt(slope::kDictionaryKey, obj, ZcDb::kForWrite);
    if (es == Zcad::eKeyNotFound) {
        auto* created = new ZcDbDictionary();
        ZcDbObjectId id;
        es = nod->setAt(slope::kDictionaryKey, created, id);
        if (es != Zcad::eOk) {
            delete created;
            nod->close();
            return es;
        }
        obj = created;
    }
    nod->close();
    if (es != Zcad::eOk)
        return es;
    dict = ZcDbDictionary::cast(obj);
    if (!dict) {
        obj->close();
        return Zcad::eNotThatKindOfClass;
    }
    return Zcad::eOk;
}

// ---- Reading ------------------------------------------------------------------

// Walks a chain by position; every take fails once the chain is short or a
// group has another code than the record's layout puts there.
class ChainReader {
public:
    explicit ChainReader(const resbuf* rb) : mAt(rb) {}
    bool atCode(int code) const { return mAt && mAt->restype == code; }
    bool nextCodeIs(int code) const { return mAt && mAt->rbnext && mAt->rbnext->restype == code; }
    bool text(std::wstring& out)
    {
        if (!atCode(300))
            return false;
        out = mAt->resval.rstring ? mAt->resval.rstring : L"";
        mAt = mAt->rbnext;
        return true;
    }
    bool real(double& out)
    {
        if (!atCode(40))
            return false;
        out = mAt->resval.rreal;
        mAt = mAt->rbnext;
        return true;
    }
    // A 70 or a 90 group.
    bool integer(int& out)
    {
        if (atCode(70))
            out = mAt->resval.rint;
        else if (atCode(90))
            out = int(mAt->resval.rlong);
        else
            return false;
        mAt = mAt->rbnext;
        return true;
    }
    // A count: an integer that is not negative.
    bool count(int& out) { return integer(out) && out >= 0; }

private:
    const resbuf* mAt;
};

bool handleText(ChainReader& r, wchar_t (&member)[kSlopeHandleSize])
{
    std::wstring s;
    return r.text(s) && slope::setHandle(member, s.c_str());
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

bool parseCell(ChainReader& r, const StoredAnalysis& a, CSlopeManager* owner, CCell& c)
{
    std::wstring bnd;
    if (!r.text(bnd) || bnd.size() >= std::size_t(kSlopeHandleSize))
        return false;
    c.owner = owner;
    c.SetBndHandle(bnd.c_str());
    for (double& s : c.slope)
        if (!r.real(s))
            return false;
    if (!r.real(c.minByContN) || !r.real(c.maxByContN) || !r.real(c.effectiveArea))
        return false;
    int n = 0;
    if (!r.integer(n))
        return false;
    c.nOfCont = n;
    if (!handleText(r, c.textHandle) || !handleText(r, c.lineHandle) ||
        !handleText(r, c.arrowHandle) || !handleText(r, c.hatchHandle))
        return false;
    for (double& v : c.minPt)
        if (!r.real(v))
            return false;
    for (double& v : c.maxPt)
        if (!r.real(v))
            return false;

    // The block after the points came later: a record without it gives the
    // defaults. The triangle values count only when method 1 was computed.
    const bool tinDone = a.calculated[CSlopeManager::kByTin];
    c.nOfTri = 0;
    c.triArea = 0.0;
    c.effectiveID = -1;
    if (r.atCode(70) || (r.atCode(90) && r.nextCodeIs(40))) {
        r.integer(n);
        c.nOfTri = tinDone ? n : 0;
        double area = 0;
        if (r.real(area))
            c.triArea = tinDone ? area : 0.0;
    }
    if (r.atCode(90)) {
        r.integer(n);
        c.effectiveID = n;
    }
    if (r.atCode(70)) {
        int e = 0;
        if (!r.count(e))
            return false;
        c.effectiveBnds.reserve(std::size_t(e));
        for (int k = 0; k < e; ++k) {
            std::wstring h;
            if (!r.text(h))
                return false;
            c.effectiveBnds.emplace_back(h);
        }
    }
    return true;
}

// -5001 when the chain is not a complete slope record.
int parseRecord(const resbuf* chain, CSlopeManager* owner, StoredAnalysis& a)
{
    ChainReader r(chain);
    if (!r.text(a.name))
        return RTERROR;
    int flags[3] = {0, 0, 0};
    int nRegions = 0;
    if (!r.real(a.cellWidth) || !r.real(a.cellHeight) || !r.real(a.rotate) ||
        !r.real(a.mainContInter) || !r.real(a.minX) || !r.real(a.minY) || !r.real(a.maxX) ||
        !r.real(a.maxY) || !r.integer(a.sortMethod) || !r.integer(a.calcMethod) ||
        !r.integer(a.cellAnnot) || !r.integer(flags[0]) || !r.integer(flags[1]) ||
        !r.integer(flags[2]) || !r.integer(a.firstNumber) || !r.count(nRegions) ||
        !r.real(a.arrowRatio))
        return RTERROR;
    for (int k = 0; k < 3; ++k)
        a.calculated[k] = flags[k] != 0;

    for (int i = 0; i < nRegions; ++i) {
        StoredRegion region;
        int nInner = 0;
        if (!r.text(region.outer) || region.outer.size() >= std::size_t(kSlopeHandleSize) ||
            !r.count(nInner))
            return RTERROR;
        for (int k = 0; k < nInner; ++k) {
            std::wstring h;
            if (!r.text(h))
                return RTERROR;
            region.inner.push_back(std::move(h));
        }
        a.regions.push_back(std::move(region));
    }

    int nCells = 0;
    if (!r.atCode(90) || !r.count(nCells))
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
        ChainWriter w;
        writeChain(*this, w);
        if (w.outOfMemory() || !w.head())
            return Zcad::eOutOfMemory;

        // The record is filled while it is still free, so that an earlier
        // record of the name is replaced only by a complete one.
        auto record = std::make_unique<ZcDbXrecord>();
        Zcad::ErrorStatus es = record->setFromRbChain(*w.head());
        if (es != Zcad::eOk)
            return es;

        ZcDbDictionary* dict = nullptr;
        es = openSlopeDictionaryForWrite(dict);
        if (es != Zcad::eOk)
            return RTERROR;
        ZcDbObjectId id;
        es = dict->setAt(name.GetString(), record.get(), id);
        dict->close();
        if (es != Zcad::eOk)
            return es;
        record.release()->close();
        return 0;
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
    resbuf* chain = nullptr;
    {
        ZcDbDictionary* nod = nullptr;
        Zcad::ErrorStatus es = db->getNamedObjectsDictionary(nod, ZcDb::kForRead);
        if (es != Zcad::eOk)
            return es;
        ZcDbObject* obj = nullptr;
        es = nod->getAt(slope::kDictionaryKey, obj, ZcDb::kForRead);
        nod->close();
        if (es != Zcad::eOk)
            return es;
        auto* dict = ZcDbDictionary::cast(obj);
        if (!dict) {
            obj->close();
            return Zcad::eNotThatKindOfClass;
        }
        ZcDbObject* entry = nullptr;
        es = dict->getAt(recordName, entry, ZcDb::kForRead);
        dict->close();
        if (es != Zcad::eOk)
            return es;
        auto* record = ZcDbXrecord::cast(entry);
        if (!record) {
            entry->close();
            return RTERROR;
        }
        es = record->rbChain(chain);
        record->close();
        if (es != Zcad::eOk)
            return RTERROR;
    }

    try {
        StoredAnalysis a;
        const int rc = parseRecord(chain, this, a);
        zcutRelRb(chain);
        chain = nullptr;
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
        zcutRelRb(chain);
        return RTERROR;
    }
}

void CSlopeManager::removeSlopeData()
{
    ZcDbDatabase* db = zcdbHostApplicationServices()->workingDatabase();
    if (!db)
        return;
    ZcDbDictionary* nod = nullptr;
    if (db->getNamedObjectsDictionary(nod, ZcDb::kForWrite) != Zcad::eOk)
        return;
    ZcDbObject* obj = nullptr;
    Zcad::ErrorStatus es = nod->getAt(slope::kDictionaryKey, obj, ZcDb::kForWrite);
    nod->close();
    if (es != Zcad::eOk)
        return;
    auto* dict = ZcDbDictionary::cast(obj);
    if (!dict) {
        obj->close();
        return;
    }
    ZcDbObject* entry = nullptr;
    if (dict->getAt(name.GetString(), entry, ZcDb::kForWrite) != Zcad::eOk) {
        dict->close();
        return;
    }
    if (auto* record = ZcDbXrecord::cast(entry))
        record->clearData();
    const ZcDbObjectId recordId = entry->objectId();
    entry->close();
    dict->remove(name.GetString());
    dict->close();
    ZcDbObject* removed = nullptr;
    if (zcdbOpenZcDbObject(removed, recordId, ZcDb::kForWrite) == Zcad::eOk) {
        removed->erase();
        removed->close();
    }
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
    ZcDbEntity* ent = nullptr;
    if (zcdbOpenObject(ent, id, ZcDb::kForRead) != Zcad::eOk)
        return false;
    resbuf* xdata = ent->xData(slope::kAppName);
    ent->close();
    if (!xdata)
        return false;
    bool found = false;
    for (const resbuf* rb = xdata; rb && !found; rb = rb->rbnext) {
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
    zcutRelRb(xdata);
    return found;
}

int CSlopeManager::getOuterBndFromDict(std::vector<CString>& out)
{
    try {
        resbuf* filter = zcutBuildList(1001, slope::kAppName, 0);
        if (!filter)
            return 0;
        ads_name ss;
        const int rc = zcedSSGet(L"X", nullptr, nullptr, filter, ss);
        zcutRelRb(filter);
        if (rc != RTNORM)
            return 0;
        std::int32_t n = 0;
        if (zcedSSLength(ss, &n) != RTNORM || n <= 0) {
            zcedSSFree(ss);
            return 0;
        }
        out.clear();
        for (std::int32_t i = 0; i < n; ++i) {
            ads_name en;
            ZcDbObjectId id;
            if (zcedSSName(ss, i, en) != RTNORM || zcdbGetObjectId(id, en) != Zcad::eOk)
                continue;
            ZcDbEntity* ent = nullptr;
            if (zcdbOpenObject(ent, id, ZcDb::kForRead) != Zcad::eOk)
                continue;
            if (ent->isKindOf(ZcDbPolyline::desc()) || ent->isKindOf(ZcDb2dPolyline::desc()) ||
                ent->isKindOf(ZcDb3dPolyline::desc())) {
                wchar_t handle[kSlopeHandleSize] = {};
                if (SiteUtil::objToHandleStr(ent, handle, kSlopeHandleSize) == 0)
                    out.emplace_back(handle);
            }
            ent->close();
        }
        zcedSSFree(ss);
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
