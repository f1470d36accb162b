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
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "CDtm.h"
#include "CRecordStore.h"
#include "CSiteWork.h"
#include "DtmRecordKeys.h"
#include "DtmPrivate.h"
#include "HostFormat.h"
#include "HostRbChain.h"
#include "ZcDb.h"
#include "ZcEd.h"

namespace {

using namespace dtmkeys;

using Step = CRecordStore::Step;

// ---- Dictionaries and records -------------------------------------------------

// The data of record key of dictionary dictKey: 0, RTERROR without database
// or named-objects dictionary, or the host's status of the failed look-up.
[[nodiscard]] int readRecord(ZcDbDatabase* db, const wchar_t* dictKey, const wchar_t* key,
                             host::RbChain& out)
{
    const CRecordStore::Result found = CRecordStore(db, dictKey).read(key, out);
    if (found.ok())
        return 0;
    return found.step == Step::NamedObjects ? RTERROR : static_cast<int>(found.status);
}

// Writes one record, replacing the earlier one only with a complete record;
// inPlace: the earlier record is given the data (its undo keeps what
// changed). 0; Zcad::eOutOfMemory when memory runs out for the chain or the
// record's data; RTERROR.
[[nodiscard]] int writeRecord(ZcDbDatabase* db, const wchar_t* dictKey, const wchar_t* key,
                              const host::RbChain& chain, bool inPlace = false)
{
    if (!db)
        return RTERROR;
    const CRecordStore store(db, dictKey);
    const CRecordStore::Result written =
        inPlace ? store.rewrite(key, chain) : store.write(key, chain);
    if (written.ok())
        return 0;
    return written.step == Step::Record && written.status == Zcad::eOutOfMemory
               ? static_cast<int>(Zcad::eOutOfMemory)
               : RTERROR;
}

// Removes the records keys of dictionary dictKey where present: each is
// emptied, taken out of the dictionary and erased. RTERROR without database
// or named-objects dictionary, else 0.
[[nodiscard]] int removeRecords(ZcDbDatabase* db, const wchar_t* dictKey,
                                std::initializer_list<const wchar_t*> keys)
{
    const CRecordStore store(db, dictKey);
    for (const wchar_t* key : keys)
        if (store.remove(key).step == Step::NamedObjects)
            return RTERROR;
    return 0;
}

void reportBadRecord(const wchar_t* key)
{
    zcutPrintf(dtm::kMsgBadRecord, key);
}

// The point-pair break lines of a PTBRKLINE chain, as 0-based model
// indexes. A pair whose points are named by handle texts (written behind the
// positions) is placed by handle: points removed from the middle of the
// survey list move every later position. A pair named by position must lie
// within the point list. False when the record is malformed.
[[nodiscard]] bool parsePtBrklines(const resbuf* chain, CDtm& model, std::vector<int>& pairs)
{
    CRecordReader in(chain);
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

// The pairs of a PTBRKLINE chain in a new array of the host allocator, and
// their number; 0 and no array when the record holds none, is malformed
// (reported on the command line) or memory runs out.
[[nodiscard]] int storedPairs(const resbuf* chain, CDtm& model, dtm::HostArray<int>& out)
{
    out.reset();
    std::vector<int> pairs;
    try {
        if (!parsePtBrklines(chain, model, pairs)) {
            reportBadRecord(kPtBrkline);
            return 0;
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    const int count = static_cast<int>(pairs.size() / 2);
    if (count == 0)
        return 0;
    out.reset(dtm::allocArray<int>(2LL * count));
    if (!out)
        return 0;
    std::copy(pairs.begin(), pairs.end(), out.get());
    return count;
}

// A triangulation taken from the records, owned here until the model takes
// it over whole.
struct StoredTin {
    int nTri = 0;
    dtm::HostArray<int> triangles;
    dtm::HostArray<bool> deleted;
    int nEdges = 0;
    dtm::HostRows edges;
    dtm::HostArray<bool> boundary;
    dtm::HostArray<signed char> use;
};

// Reads the TRIANGLES chain and the EDGES record of db into tin. 0; RTNONE
// for an empty record; RTERROR for a malformed one (reported) or no memory;
// the host's status of an EDGES record that cannot be read.
[[nodiscard]] int readStoredTin(const resbuf* triChain, ZcDbDatabase* db, int nPts, StoredTin& tin,
                                ProgressMeterGuard& meter)
{
    auto pointOk = [nPts](int p) { return p >= 1 && (nPts == 0 || p <= nPts); };
    CRecordReader tri(triChain);
    int count = 0;
    if (!tri.integer(count) || count < 0 || tri.remaining() < 4LL * count) {
        reportBadRecord(kTriangles);
        return RTERROR;
    }
    if (count == 0)
        return RTNONE;
    tin.triangles.reset(dtm::allocArray<int>(3LL * count));
    tin.deleted.reset(dtm::allocArray<bool>(count));
    if (!tin.triangles || !tin.deleted)
        return RTERROR;
    meter.start();
    for (int i = 0; i < count; ++i) {
        int id = 0;
        int* t = tin.triangles.get() + 3 * i;
        if (!tri.integer(id) || !tri.integer(t[0]) || !tri.integer(t[1]) || !tri.integer(t[2]) ||
            !pointOk(t[0]) || !pointOk(t[1]) || !pointOk(t[2])) {
            reportBadRecord(kTriangles);
            return RTERROR;
        }
        tin.deleted[i] = id < 0;
        meter.setProgress(i + 1, count);
    }
    tin.nTri = count;

    host::RbChain edgeChain;
    if (int rc = readRecord(db, kDtmDict, kEdges, edgeChain); rc != 0)
        return rc;
    CRecordReader edge(edgeChain.get());
    int nE = 0;
    if (!edge.integer(nE) || nE < 0 || edge.remaining() < 4LL * nE) {
        reportBadRecord(kEdges);
        return RTERROR;
    }
    if (nE == 0)
        return RTNONE;
    tin.edges.reset(dtm::allocRows(nE, 2), nE);
    tin.boundary.reset(dtm::allocArray<bool>(nE));
    tin.use.reset(dtm::allocArray<signed char>(nE));
    if (!tin.edges || !tin.boundary || !tin.use)
        return RTERROR;
    meter.start();
    for (int i = 0; i < nE; ++i) {
        int* e = tin.edges.get()[i];
        int flag = 0;
        int use = 0;
        if (!edge.integer(e[0]) || !edge.integer(e[1]) || !edge.integer(flag) ||
            !edge.integer(use) || !pointOk(e[0]) || !pointOk(e[1])) {
            reportBadRecord(kEdges);
            return RTERROR;
        }
        tin.boundary[i] = flag != 0;
        tin.use[i] = static_cast<signed char>(std::clamp(use, -128, 127));
        meter.setProgress(i + 1, nE);
    }
    tin.nEdges = nE;
    meter.end();
    return 0;
}

// Builds a record's chain with the status-bar meter over its items: head
// adds the leading groups, item(i) the groups of item i.
template <class Head, class Item>
host::RbChain buildChain(ProgressMeterGuard& meter, int items, Head&& head, Item&& item)
{
    host::RbChain chain;
    if (items > 0)
        meter.start();
    head(chain);
    for (int i = 0; i < items && chain.status() == Zcad::eOk; ++i) {
        item(chain, i);
        meter.setProgress(i + 1, items);
    }
    return chain;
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
        auto none = [](host::RbChain&, int) {};
        int rc = writeRecord(db, kDtmDict, kTriangles,
                             buildChain(
                                 meter, nTri, [&](host::RbChain& c) { c.addInt32(90, nTri); },
                                 [&](host::RbChain& c, int i) {
                                     const int* t = triangles + 3 * i;
                                     const bool deleted = triDeleted && triDeleted[i];
                                     c.addInt32(90, deleted ? -(i + 1) : i + 1);
                                     c.addInt32(90, t[0]).addInt32(90, t[1]).addInt32(90, t[2]);
                                 }));
        if (rc == 0)
            rc = writeRecord(db, kDtmDict, kEdges,
                             buildChain(
                                 meter, nEdges, [&](host::RbChain& c) { c.addInt32(90, nEdges); },
                                 [&](host::RbChain& c, int i) {
                                     c.addInt32(90, edges[i][0]).addInt32(90, edges[i][1]);
                                     c.addInt16(70, boundaryEdge && boundaryEdge[i] ? 1 : 0);
                                     c.addInt16(70, edgeUse ? edgeUse[i] : 0);
                                 }));
        if (rc == 0)
            rc = writeRecord(
                db, kDtmDict, kMinAng,
                buildChain(
                    meter, 0, [&](host::RbChain& c) { c.addReal(40, dtmMinAng); }, none));
        if (rc == 0)
            rc = writeRecord(
                db, kDtmDict, kDigitalMap,
                buildChain(
                    meter, 0, [&](host::RbChain& c) { c.addInt16(70, digitalMap ? 1 : 0); }, none));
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
    host::RbChain triChain;
    if (int rc = readRecord(db, kDtmDict, kTriangles, triChain); rc != 0)
        return rc;
    CWaitCursor wait;
    ProgressMeterGuard meter;

    // Every record is read whole before the model changes: a record that is
    // malformed or missing leaves the model as it was.
    StoredTin tin;
    const int read = readStoredTin(triChain.get(), db, getNOfPts(), tin, meter);
    triChain.reset();
    if (read != 0)
        return read;

    host::RbChain angChain;
    if (int rc = readRecord(db, kDtmDict, kMinAng, angChain); rc != 0)
        return rc;
    double minAngle = dtmMinAng;
    (void)CRecordReader(angChain.get()).real(40, minAngle); // another value keeps the angle

    bool map = false;
    host::RbChain mapChain;
    int mapValue = 0;
    if (readRecord(db, kDtmDict, kDigitalMap, mapChain) == 0 &&
        CRecordReader(mapChain.get()).integer(70, mapValue))
        map = mapValue != 0;

    dtm::HostArray<int> pairs;
    int nPairs = 0;
    host::RbChain pairChain;
    if (readRecord(db, kDtmDict, kPtBrkline, pairChain) == 0)
        nPairs = storedPairs(pairChain.get(), *this, pairs);

    // The triangulation is replaced, and with it the caches built from the
    // old one.
    if (!dtm::logChange(*this))
        return RTERROR;
    dtm::freeTin(*this);
    delete hull;
    hull = nullptr;
    triangles = tin.triangles.release();
    triDeleted = tin.deleted.release();
    nTri = tin.nTri;
    edges = tin.edges.release();
    boundaryEdge = tin.boundary.release();
    edgeUse = tin.use.release();
    nEdges = tin.nEdges;
    dtmMinAng = minAngle;
    digitalMap = map;
    dtm::freeArray(ptBrklines);
    ptBrklines = pairs.release();
    nPtBrklines = nPairs;
    ptBrklineCap = nPairs;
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
        ProgressMeterGuard meter;
        host::RbChain chain = buildChain(
            meter, nPtBrklines, [&](host::RbChain& c) { c.addInt32(90, nPtBrklines); },
            [&](host::RbChain& c, int i) {
                c.addInt32(90, ptBrklines[2 * i]).addInt32(90, ptBrklines[2 * i + 1]);
            });
        if (!handleIndex.empty())
            for (int i = 0; i < nPtBrklines && chain.status() == Zcad::eOk; ++i) {
                chain.addString(300, handleAt(ptBrklines[2 * i]));
                chain.addString(300, handleAt(ptBrklines[2 * i + 1]));
            }
        return writeRecord(db, kDtmDict, kPtBrkline, chain);
    } catch (...) {
        return RTERROR;
    }
}

int CDtm::readPtBrklineFromDict(ZcDbDatabase* db)
{
    host::RbChain chain;
    const int rc = readRecord(db, kDtmDict, kPtBrkline, chain);
    if (rc == RTERROR)
        return RTERROR;
    if (rc != 0)
        return 0;
    dtm::HostArray<int> pairs;
    const int count = storedPairs(chain.get(), *this, pairs);
    if (!dtm::logChange(*this))
        return RTERROR;
    dtm::freeArray(ptBrklines);
    ptBrklines = pairs.release();
    nPtBrklines = count;
    ptBrklineCap = count;
    return count;
}

int CDtm::appendContLayerData(ZcDbDatabase* db)
{
    if (!db)
        return RTERROR;
    host::RbChain chain;
    chain.addString(300, mainLayer).addString(300, indexLayer);
    return writeRecord(db, kDtmDict, kContLayer, chain);
}

int CDtm::readContLayerData(ZcDbDatabase* db)
{
    host::RbChain chain;
    if (int rc = readRecord(db, kDtmDict, kContLayer, chain); rc != 0)
        return rc;
    CRecordReader in(chain.get());
    std::wstring layer;
    if (in.text(300, layer)) {
        mainLayer = layer.c_str();
        if (in.text(300, layer))
            indexLayer = layer.c_str();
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
        host::RbChain chain;
        chain.addInt32(90, count);
        for (int i = 0; i < count && chain.status() == Zcad::eOk; ++i)
            chain.addReal(40, xs[i]).addReal(40, ys[i]);
        // Each DelTri pick writes the whole list again with a few more
        // points: rewritten in place, its undo keeps those points, not the
        // list of every triangle deleted so far.
        return writeRecord(db, kTriDelDict, kTriDel, chain, true);
    } catch (...) {
        return RTERROR;
    }
}

int CDtm::readTriDelList(double*& xs, double*& ys, ZcDbDatabase* db)
{
    host::RbChain chain;
    const int rc = readRecord(db, kTriDelDict, kTriDel, chain);
    if (rc == RTERROR)
        return RTERROR;
    if (rc != 0)
        return 0;
    CRecordReader in(chain.get());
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
    dtm::HostArray<double> x(dtm::allocArray<double>(count));
    dtm::HostArray<double> y(dtm::allocArray<double>(count));
    if (!x || !y)
        return 0;
    int n = 0;
    for (; n < count; ++n) {
        double vx = 0.0;
        double vy = 0.0;
        if (!in.number(vx))
            break;
        if (!in.number(vy))
            return 0; // a lone x: the record is cut inside a point
        x[n] = vx;
        y[n] = vy;
    }
    if (n == 0)
        return 0;
    xs = x.release();
    ys = y.release();
    return n;
}

void CDtm::removeTriDelList(ZcDbDatabase* db)
{
    if (db)
        (void)removeRecords(db, kTriDelDict, {kTriDel});
}
