// DtmRecords.cpp - the terrain model's records in the drawing: the
// dictionary DTM_DICTIONARY (triangles, edges, settings, point-pair break
// lines, contour layers) and DTM_TRIDELDICT (the deletion list).
//
// The records are read back from drawings that other programs may have
// written or damaged, so every count is checked against the values that
// follow it before anything is allocated, and a record that does not hold
// what its counts promise is refused with the model left as it was.
#include <algorithm>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "CDtm.h"
#include "CSiteWork.h"
#include "DtmPrivate.h"
#include "HostFormat.h"
#include "ZcDb.h"
#include "ZcEd.h"

namespace {

constexpr const wchar_t* kDtmDict = L"DTM_DICTIONARY";
constexpr const wchar_t* kTriDelDict = L"DTM_TRIDELDICT";
constexpr const wchar_t* kTriangles = L"TRIANGLES";
constexpr const wchar_t* kEdges = L"EDGES";
constexpr const wchar_t* kMinAng = L"DTMMINANG";
constexpr const wchar_t* kDigitalMap = L"DIGITALMAP";
constexpr const wchar_t* kPtBrkline = L"PTBRKLINE";
constexpr const wchar_t* kContLayer = L"CONTLAYER";
constexpr const wchar_t* kTriDel = L"TRIDEL";

// ---- Building value chains --------------------------------------------------

// Appends typed values to a chain; after a failed allocation every later
// call fails too and the chain is released with the builder.
class ChainBuilder {
public:
    ChainBuilder() = default;
    ~ChainBuilder() { zcutRelRb(mHead); }
    ChainBuilder(const ChainBuilder&) = delete;
    ChainBuilder& operator=(const ChainBuilder&) = delete;

    bool int32(int v)
    {
        resbuf* rb = node(90);
        if (rb)
            rb->resval.rlong = v;
        return rb != nullptr;
    }
    bool int16(int v)
    {
        resbuf* rb = node(70);
        if (rb)
            rb->resval.rint = static_cast<short>(v);
        return rb != nullptr;
    }
    bool real(double v)
    {
        resbuf* rb = node(40);
        if (rb)
            rb->resval.rreal = v;
        return rb != nullptr;
    }
    bool text(const wchar_t* v) { return link(zcutBuildList(300, v ? v : L"", 0)); }
    bool ok() const { return mOk; }
    const resbuf* head() const { return mHead; }

private:
    resbuf* node(int code)
    {
        resbuf* rb = mOk ? zcutNewRb(code) : nullptr;
        return link(rb) ? rb : nullptr;
    }
    bool link(resbuf* rb)
    {
        if (!mOk || !rb) {
            zcutRelRb(rb);
            mOk = false;
            return false;
        }
        if (mTail)
            mTail->rbnext = rb;
        else
            mHead = rb;
        mTail = rb;
        return true;
    }
    resbuf* mHead = nullptr;
    resbuf* mTail = nullptr;
    bool mOk = true;
};

// ---- Reading value chains ---------------------------------------------------

// Walks a chain value by value; each reader fails (and consumes nothing)
// at the end of the chain or on a value of another kind.
class ChainReader {
public:
    explicit ChainReader(const resbuf* chain) : mNext(chain) {}

    bool integer(int& v)
    {
        double d = 0.0;
        if (!number(d, false))
            return false;
        v = static_cast<int>(d);
        return true;
    }
    // Reals, and integers read as reals.
    bool real(double& v) { return number(v, true); }
    bool text(std::wstring& v)
    {
        if (!mNext || host::rbKindOf(mNext->restype) != host::RbKind::String)
            return false;
        v = mNext->resval.rstring ? mNext->resval.rstring : L"";
        mNext = mNext->rbnext;
        return true;
    }
    // Group code of the next value, 0 at the end.
    int peekCode() const { return mNext ? mNext->restype : 0; }
    // Number of values left.
    long long remaining() const
    {
        long long n = 0;
        for (const resbuf* rb = mNext; rb; rb = rb->rbnext)
            ++n;
        return n;
    }

private:
    bool number(double& v, bool realsToo)
    {
        if (!mNext)
            return false;
        switch (host::rbKindOf(mNext->restype)) {
        case host::RbKind::Int16:
            v = mNext->resval.rint;
            break;
        case host::RbKind::Int32:
            v = mNext->resval.rlong;
            break;
        case host::RbKind::Real:
            if (!realsToo)
                return false;
            v = mNext->resval.rreal;
            break;
        default:
            return false;
        }
        mNext = mNext->rbnext;
        return true;
    }
    const resbuf* mNext;
};

// A released chain.
struct ChainDeleter {
    void operator()(resbuf* rb) const { zcutRelRb(rb); }
};
using Chain = std::unique_ptr<resbuf, ChainDeleter>;

// ---- Dictionaries and records -------------------------------------------------

// The id of dictionary dictKey of the named-objects dictionary: 0, -5001
// without database or named-objects dictionary, or the look-up's status.
int findDictionary(ZcDbDatabase* db, const wchar_t* dictKey, ZcDbObjectId& dictId)
{
    if (!db)
        return RTERROR;
    ZcDbDictionary* nod = nullptr;
    if (db->getNamedObjectsDictionary(nod, ZcDb::kForRead) != Zcad::eOk)
        return RTERROR;
    Zcad::ErrorStatus es = nod->getAt(dictKey, dictId);
    nod->close();
    return es;
}

// The data of record key of dictionary dictKey, or the host's status of the
// failed look-up (-5001 without database or named-objects dictionary).
int readRecord(ZcDbDatabase* db, const wchar_t* dictKey, const wchar_t* key, Chain& out)
{
    ZcDbObjectId dictId;
    if (int rc = findDictionary(db, dictKey, dictId); rc != 0)
        return rc;
    Zcad::ErrorStatus es;
    ZcDbDictionary* dict = nullptr;
    if ((es = zcdbOpenObject(dict, dictId, ZcDb::kForRead)) != Zcad::eOk)
        return es;
    ZcDbObjectId recId;
    es = dict->getAt(key, recId);
    dict->close();
    if (es != Zcad::eOk)
        return es;
    ZcDbXrecord* rec = nullptr;
    if ((es = zcdbOpenObject(rec, recId, ZcDb::kForRead)) != Zcad::eOk)
        return es;
    resbuf* data = nullptr;
    es = rec->rbChain(data);
    rec->close();
    out.reset(data);
    return es == Zcad::eOk ? 0 : static_cast<int>(es);
}

// Writes one record: its data is set on a free record before the record
// replaces the earlier one, so that a chain the host refuses leaves the
// dictionary as it was. 0, 6 or -5001.
int writeRecord(ZcDbDatabase* db, const wchar_t* dictKey, const wchar_t* key, const resbuf* chain)
{
    if (!db)
        return RTERROR;
    auto* rec = new (std::nothrow) ZcDbXrecord();
    if (!rec)
        return Zcad::eOutOfMemory;
    resbuf empty{};
    empty.restype = RTNONE;
    Zcad::ErrorStatus es = rec->setFromRbChain(chain ? *chain : empty);
    if (es != Zcad::eOk) {
        delete rec;
        return es == Zcad::eOutOfMemory ? Zcad::eOutOfMemory : RTERROR;
    }
    ZcDbDictionary* nod = nullptr;
    if (db->getNamedObjectsDictionary(nod, ZcDb::kForWrite) != Zcad::eOk) {
        delete rec;
        return RTERROR;
    }
    ZcDbDictionary* dict = nullptr;
    ZcDbObject* obj = nullptr;
    es = nod->getAt(dictKey, obj, ZcDb::kForWrite);
    if (es == Zcad::eOk) {
        dict = ZcDbDictionary::cast(obj);
        if (!dict)
            obj->close();
    } else if (es == Zcad::eKeyNotFound) {
        dict = new (std::nothrow) ZcDbDictionary();
        ZcDbObjectId dictId;
        if (dict && nod->setAt(dictKey, dict, dictId) != Zcad::eOk) {
            delete dict;
            dict = nullptr;
        }
    }
    nod->close();
    if (!dict) {
        delete rec;
        return RTERROR;
    }
    ZcDbObjectId recId;
    es = dict->setAt(key, rec, recId);
    dict->close();
    if (es != Zcad::eOk) {
        delete rec;
        return RTERROR;
    }
    rec->close();
    return 0;
}

// Removes the records keys of dictionary dictKey where present: each is
// emptied, taken out of the dictionary and erased. -5001 without database
// or named-objects dictionary.
int removeRecords(ZcDbDatabase* db, const wchar_t* dictKey,
                  std::initializer_list<const wchar_t*> keys)
{
    ZcDbObjectId dictId;
    const int found = findDictionary(db, dictKey, dictId);
    if (found == RTERROR)
        return RTERROR;
    ZcDbDictionary* dict = nullptr;
    if (found != 0 || zcdbOpenObject(dict, dictId, ZcDb::kForWrite) != Zcad::eOk)
        return 0;
    for (const wchar_t* key : keys) {
        ZcDbObjectId recId;
        if (dict->getAt(key, recId) != Zcad::eOk)
            continue;
        ZcDbXrecord* rec = nullptr;
        if (zcdbOpenObject(rec, recId, ZcDb::kForWrite) == Zcad::eOk) {
            rec->clearData();
            rec->close();
        }
        if (dict->remove(key) != Zcad::eOk)
            continue;
        ZcDbObject* obj = nullptr;
        if (zcdbOpenObject(obj, recId, ZcDb::kForWrite) == Zcad::eOk) {
            obj->erase();
            obj->close();
        }
    }
    dict->close();
    return 0;
}

void reportBadRecord(const wchar_t* key)
{
    zcutPrintf(dtm::kMsgBadRecord, key);
}

// Percentages of a long record loop on the status-bar meter.
void showProgress(ProgressMeterGuard& meter, long long done, long long total)
{
    meter.setProgress(done, total);
}

// The point-pair break lines of a PTBRKLINE chain, as 0-based model
// indexes. A pair whose points are named by handle texts (written behind the
// positions) is placed by handle: points removed from the middle of the
// survey list move every later position. A pair named by position must lie
// within the point list. False when the record is malformed.
bool parsePtBrklines(const resbuf* chain, CDtm& model, std::vector<int>& pairs)
{
    ChainReader in(chain);
    int count = 0;
    if (!in.integer(count) || count < 0 || in.remaining() < 2LL * count)
        return false;
    std::vector<int> positions;
    try {
        positions.resize(2 * static_cast<std::size_t>(count));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int& p : positions)
        if (!in.integer(p))
            return false;
    std::vector<std::wstring> handles;
    if (in.remaining() == 2LL * count) {
        handles.resize(positions.size());
        for (std::wstring& h : handles)
            if (!in.text(h))
                return false;
    }
    const int n = model.getNOfPts();
    pairs.clear();
    for (int i = 0; i < count; ++i) {
        int a = positions[2 * static_cast<std::size_t>(i)];
        int b = positions[2 * static_cast<std::size_t>(i) + 1];
        if (!handles.empty() && !model.handleIndex.empty()) {
            const std::wstring& ha = handles[2 * static_cast<std::size_t>(i)];
            const std::wstring& hb = handles[2 * static_cast<std::size_t>(i) + 1];
            if (!ha.empty() && !hb.empty()) {
                a = model.getPtIndex(ha.c_str());
                b = model.getPtIndex(hb.c_str());
                if (a < 0 || b < 0)
                    continue; // a point of the pair is gone
                pairs.push_back(a);
                pairs.push_back(b);
                continue;
            }
        }
        if (a < 0 || a >= n || b < 0 || b >= n)
            return false;
        pairs.push_back(a);
        pairs.push_back(b);
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// DTM_DICTIONARY.

int CDtm::appendDtmData(ZcDbDatabase* db)
{
    if (nTri <= 0 || !triangles)
        return RTNONE;
    if (!db)
        return RTERROR;
    CWaitCursor wait;
    try {
        ProgressMeterGuard meter;
        // Builds one record with the meter over its items, then writes it.
        auto store = [&](const wchar_t* key, int items, auto&& head, auto&& item) {
            ChainBuilder chain;
            if (items > 0)
                meter.start();
            head(chain);
            for (int i = 0; i < items && chain.ok(); ++i) {
                item(chain, i);
                showProgress(meter, i + 1, items);
            }
            if (!chain.ok())
                return static_cast<int>(Zcad::eOutOfMemory);
            return writeRecord(db, kDtmDict, key, chain.head());
        };
        auto none = [](ChainBuilder&, int) {};
        int rc = store(
            kTriangles, nTri, [&](ChainBuilder& c) { c.int32(nTri); },
            [&](ChainBuilder& c, int i) {
                const int* t = triangles + 3 * i;
                const bool deleted = triDeleted && triDeleted[i];
                c.int32(deleted ? -(i + 1) : i + 1);
                c.int32(t[0]);
                c.int32(t[1]);
                c.int32(t[2]);
            });
        if (rc == 0)
            rc = store(
                kEdges, nEdges, [&](ChainBuilder& c) { c.int32(nEdges); },
                [&](ChainBuilder& c, int i) {
                    c.int32(edges[i][0]);
                    c.int32(edges[i][1]);
                    c.int16(boundaryEdge && boundaryEdge[i] ? 1 : 0);
                    c.int16(edgeUse ? edgeUse[i] : 0);
                });
        if (rc == 0)
            rc = store(
                kMinAng, 0, [&](ChainBuilder& c) { c.real(dtmMinAng); }, none);
        if (rc == 0)
            rc = store(
                kDigitalMap, 0, [&](ChainBuilder& c) { c.int16(digitalMap ? 1 : 0); }, none);
        meter.end();
        if (rc == 0 && nPtBrklines > 0)
            rc = appendPtBrklineToDict(db);
        return rc;
    } catch (...) {
        dtm::showBox(dtm::kMsgOutOfMemory, dtm::kCaptionConfirm);
        return Zcad::eOutOfMemory;
    }
}

int CDtm::removeDtmData(ZcDbDatabase* db)
{
    return removeRecords(db, kDtmDict, {kTriangles, kEdges, kMinAng, kDigitalMap, kPtBrkline});
}

int CDtm::readDtmData(ZcDbDatabase* db)
{
    Chain triChain;
    if (int rc = readRecord(db, kDtmDict, kTriangles, triChain); rc != 0)
        return rc;
    CWaitCursor wait;
    const int nPts = getNOfPts();
    auto pointOk = [nPts](int p) { return p >= 1 && (nPts == 0 || p <= nPts); };

    // Triangles into working arrays: the model changes only once every
    // record has been read whole.
    ChainReader tri(triChain.get());
    int count = 0;
    if (!tri.integer(count) || count < 0 || tri.remaining() < 4LL * count) {
        reportBadRecord(kTriangles);
        return RTERROR;
    }
    if (count == 0)
        return RTNONE;
    int* newTri = dtm::allocArray<int>(3LL * count);
    bool* newDeleted = dtm::allocArray<bool>(count);
    int** newEdges = nullptr;
    bool* newBoundary = nullptr;
    signed char* newUse = nullptr;
    int edgeCount = 0;
    auto dropWork = [&]() {
        dtm::freeArray(newTri);
        dtm::freeArray(newDeleted);
        dtm::freeRows(newEdges, edgeCount);
        dtm::freeArray(newBoundary);
        dtm::freeArray(newUse);
    };
    if (!newTri || !newDeleted) {
        dropWork();
        return RTERROR;
    }
    ProgressMeterGuard meter;
    meter.start();
    for (int i = 0; i < count; ++i) {
        int id = 0;
        int* t = newTri + 3 * i;
        if (!tri.integer(id) || !tri.integer(t[0]) || !tri.integer(t[1]) || !tri.integer(t[2]) ||
            !pointOk(t[0]) || !pointOk(t[1]) || !pointOk(t[2])) {
            dropWork();
            reportBadRecord(kTriangles);
            return RTERROR;
        }
        newDeleted[i] = id < 0;
        showProgress(meter, i + 1, count);
    }

    Chain edgeChain;
    if (int rc = readRecord(db, kDtmDict, kEdges, edgeChain); rc != 0) {
        dropWork();
        return rc;
    }
    ChainReader edge(edgeChain.get());
    int nE = 0;
    if (!edge.integer(nE) || nE < 0 || edge.remaining() < 4LL * nE) {
        dropWork();
        reportBadRecord(kEdges);
        return RTERROR;
    }
    if (nE == 0) {
        dropWork();
        return RTNONE;
    }
    edgeCount = nE;
    newEdges = dtm::allocRows(nE, 2);
    newBoundary = dtm::allocArray<bool>(nE);
    newUse = dtm::allocArray<signed char>(nE);
    if (!newEdges || !newBoundary || !newUse) {
        if (!newEdges)
            edgeCount = 0;
        dropWork();
        return RTERROR;
    }
    meter.start();
    for (int i = 0; i < nE; ++i) {
        int flag = 0;
        int use = 0;
        if (!edge.integer(newEdges[i][0]) || !edge.integer(newEdges[i][1]) || !edge.integer(flag) ||
            !edge.integer(use) || !pointOk(newEdges[i][0]) || !pointOk(newEdges[i][1])) {
            dropWork();
            reportBadRecord(kEdges);
            return RTERROR;
        }
        newBoundary[i] = flag != 0;
        newUse[i] = static_cast<signed char>(std::clamp(use, -128, 127));
        showProgress(meter, i + 1, nE);
    }
    meter.end();

    // Both records read whole: the triangulation is replaced, and with it
    // the caches built from the old one.
    dtm::freeTin(*this);
    delete hull;
    hull = nullptr;
    triangles = newTri;
    triDeleted = newDeleted;
    nTri = count;
    edges = newEdges;
    boundaryEdge = newBoundary;
    edgeUse = newUse;
    nEdges = nE;

    Chain angChain;
    if (int rc = readRecord(db, kDtmDict, kMinAng, angChain); rc != 0)
        return rc;
    if (angChain && host::rbKindOf(angChain->restype) == host::RbKind::Real &&
        angChain->restype == 40)
        dtmMinAng = angChain->resval.rreal;

    digitalMap = false;
    Chain mapChain;
    if (readRecord(db, kDtmDict, kDigitalMap, mapChain) == 0 && mapChain && mapChain->restype == 70)
        digitalMap = mapChain->resval.rint != 0;

    Chain pairChain;
    if (readRecord(db, kDtmDict, kPtBrkline, pairChain) != 0) {
        dtm::freeArray(ptBrklines);
        nPtBrklines = 0;
        ptBrklineCap = 0;
    } else {
        // The number of pairs is not needed here; a malformed record has reported itself.
        (void)readPtBrklineFromDict(db);
    }
    return 0;
}

int CDtm::appendPtBrklineToDict(ZcDbDatabase* db)
{
    if (!db)
        return RTERROR;
    try {
        // Handle texts of the model points, by model index, so that the
        // pairs can be placed again after the survey list has changed.
        std::vector<char> paired(points.size(), 0);
        for (int i = 0; i < 2 * nPtBrklines; ++i)
            if (ptBrklines[i] >= 0 && static_cast<std::size_t>(ptBrklines[i]) < paired.size())
                paired[static_cast<std::size_t>(ptBrklines[i])] = 1;
        std::unordered_map<int, std::wstring> handleOf;
        handleIndex.forEach([&](const wchar_t* handle, int index) {
            if (index >= 0 && static_cast<std::size_t>(index) < paired.size() &&
                paired[static_cast<std::size_t>(index)])
                handleOf.emplace(index, handle);
        });
        auto handleAt = [&](int index) -> const wchar_t* {
            auto it = handleOf.find(index);
            return it == handleOf.end() ? L"" : it->second.c_str();
        };
        ChainBuilder chain;
        ProgressMeterGuard meter;
        if (nPtBrklines > 0)
            meter.start();
        chain.int32(nPtBrklines);
        for (int i = 0; i < nPtBrklines && chain.ok(); ++i) {
            chain.int32(ptBrklines[2 * i]);
            chain.int32(ptBrklines[2 * i + 1]);
            showProgress(meter, i + 1, nPtBrklines);
        }
        if (!handleIndex.empty())
            for (int i = 0; i < nPtBrklines && chain.ok(); ++i) {
                chain.text(handleAt(ptBrklines[2 * i]));
                chain.text(handleAt(ptBrklines[2 * i + 1]));
            }
        if (!chain.ok())
            return Zcad::eOutOfMemory;
        return writeRecord(db, kDtmDict, kPtBrkline, chain.head());
    } catch (...) {
        return RTERROR;
    }
}

int CDtm::readPtBrklineFromDict(ZcDbDatabase* db)
{
    Chain chain;
    int rc = readRecord(db, kDtmDict, kPtBrkline, chain);
    if (rc == RTERROR)
        return RTERROR;
    if (rc != 0)
        return 0;
    dtm::freeArray(ptBrklines);
    nPtBrklines = 0;
    ptBrklineCap = 0;
    std::vector<int> pairs;
    try {
        if (!parsePtBrklines(chain.get(), *this, pairs)) {
            reportBadRecord(kPtBrkline);
            return 0;
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    const int count = static_cast<int>(pairs.size() / 2);
    if (count == 0)
        return 0;
    ptBrklines = dtm::allocArray<int>(2LL * count);
    if (!ptBrklines)
        return 0;
    std::copy(pairs.begin(), pairs.end(), ptBrklines);
    nPtBrklines = count;
    ptBrklineCap = count;
    return count;
}

int CDtm::appendContLayerData(ZcDbDatabase* db)
{
    if (!db)
        return RTERROR;
    ChainBuilder chain;
    chain.text(mainLayer);
    chain.text(indexLayer);
    if (!chain.ok())
        return Zcad::eOutOfMemory;
    return writeRecord(db, kDtmDict, kContLayer, chain.head());
}

int CDtm::readContLayerData(ZcDbDatabase* db)
{
    Chain chain;
    if (int rc = readRecord(db, kDtmDict, kContLayer, chain); rc != 0)
        return rc;
    const resbuf* rb = chain.get();
    if (rb && rb->restype == 300) {
        mainLayer = rb->resval.rstring;
        rb = rb->rbnext;
        if (rb && rb->restype == 300)
            indexLayer = rb->resval.rstring;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// DTM_TRIDELDICT.

int CDtm::appendTriDelList(const double* xs, const double* ys, int count, ZcDbDatabase* db)
{
    if (!db)
        return RTERROR;
    if (count < 0 || (count > 0 && (!xs || !ys)))
        return RTERROR;
    try {
        ChainBuilder chain;
        chain.int32(count);
        for (int i = 0; i < count && chain.ok(); ++i) {
            chain.real(xs[i]);
            chain.real(ys[i]);
        }
        if (!chain.ok())
            return Zcad::eOutOfMemory;
        return writeRecord(db, kTriDelDict, kTriDel, chain.head());
    } catch (...) {
        return RTERROR;
    }
}

int CDtm::readTriDelList(double*& xs, double*& ys, ZcDbDatabase* db)
{
    Chain chain;
    int rc = readRecord(db, kTriDelDict, kTriDel, chain);
    if (rc == RTERROR)
        return RTERROR;
    if (rc != 0)
        return 0;
    ChainReader in(chain.get());
    int count = 0;
    if (!in.integer(count) || count <= 0) {
        if (count < 0)
            reportBadRecord(kTriDel);
        return 0;
    }
    // A record that holds fewer points than it counts gives the points it
    // holds; nothing beyond the points begun is allocated.
    const long long begun = (in.remaining() + 1) / 2;
    if (begun < count)
        count = static_cast<int>(begun);
    if (count == 0)
        return 0;
    double* x = dtm::allocArray<double>(count);
    double* y = dtm::allocArray<double>(count);
    if (!x || !y) {
        zcdbFree(x);
        zcdbFree(y);
        return 0;
    }
    int n = 0;
    for (; n < count; ++n) {
        double vx = 0.0;
        double vy = 0.0;
        if (!in.real(vx))
            break;
        if (!in.real(vy)) {
            // A lone x: the record is cut inside a point.
            zcdbFree(x);
            zcdbFree(y);
            return 0;
        }
        x[n] = vx;
        y[n] = vy;
    }
    if (n == 0) {
        zcdbFree(x);
        zcdbFree(y);
        return 0;
    }
    xs = x;
    ys = y;
    return n;
}

void CDtm::removeTriDelList(ZcDbDatabase* db)
{
    if (db)
        removeRecords(db, kTriDelDict, {kTriDel});
}
