// DtmRecords.cpp - the terrain model's records in the drawing: the
// dictionary DTM_DICTIONARY (triangles, edges, settings, point-pair break
// lines, contour layers) and DTM_TRIDELDICT (the deletion list).
//
// The records are read back from drawings that other programs may have
// written or damaged, so every count is checked against the values that
// follow it before anything is allocated, and a record that does not hold
// what its counts promise is refused with the model left as it was.
//
// The records that name points by place (TRIANGLES, EDGES, PTBRKLINE) have
// one layout here, read and written by the model and by the plain values of
// DtmPlaceRecords.h alike: a record the plug-in's save sets against the
// stored survey list is the record the model reads back.
#include "DtmPlaceRecords.h"

#include <algorithm>
#include <cstdint>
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

// What a record's write returns: 0; Zcad::eOutOfMemory when memory ran out
// for the chain or the record's data; RTERROR.
[[nodiscard]] int writeResult(const CRecordStore::Result& written)
{
    if (written.ok())
        return 0;
    return written.step == Step::Record && written.status == Zcad::eOutOfMemory
               ? static_cast<int>(Zcad::eOutOfMemory)
               : RTERROR;
}

// Writes one record, replacing the earlier one only with a complete record.
// The earlier record is given the data in place: one that holds them
// already is left as it is, and the undo of one that changed keeps what
// changed, so that a drawing saved again and again keeps no copy of its
// model for each save.
[[nodiscard]] int writeRecord(ZcDbDatabase* db, const wchar_t* dictKey, const wchar_t* key,
                              const host::RbChain& chain)
{
    return db ? writeResult(CRecordStore(db, dictKey).rewrite(key, chain)) : RTERROR;
}

// The same for a record whose groups fill(sink) gives (CRecordStore::
// rewriteWith): the record is set against them where it is kept, and they
// are built only where it differs; a model's records run to megabytes,
// which a memory near its ceiling (after a command it stopped) may not
// have in one piece.
template <class Fill>
[[nodiscard]] int writeRecordOf(ZcDbDatabase* db, const wchar_t* dictKey, const wchar_t* key,
                                Fill&& fill)
{
    return db ? writeResult(CRecordStore(db, dictKey).rewriteWith(key, fill)) : RTERROR;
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

// ---- The records that name points by place: their one layout -----------------
//
// TRIANGLES: (90 count), then per triangle (90 id) (90 a) (90 b) (90 c): id
// the triangle's number from 1, negative when it is deleted; a, b, c its
// corners' places from 1.
// EDGES: (90 count), then per edge (90 a) (90 b) (70 boundary) (70 use): its
// ends' places from 1, the lower first.
// PTBRKLINE: (90 count), then per pair (90 a) (90 b), places from 0; then,
// when the pairs' points have handles, per pair (300 handle a) (300 handle b).

enum class Parse { Whole, Broken, NoMemory };

// The count heading a record whose items take groupsEach groups each: false
// when it is no count, is negative, or promises more than follows.
[[nodiscard]] bool readCount(CRecordReader& in, int& count, long long groupsEach)
{
    return in.integer(90, count) && count >= 0 && in.remaining() >= groupsEach * count;
}

// A record of a count and as many items of groupsEach groups: room(count)
// makes room for the items (false: no memory); item(in, i) reads item i
// (false: it is broken).
template <class Room, class Item>
[[nodiscard]] Parse parseCounted(const resbuf* chain, long long groupsEach, Room&& room,
                                 Item&& item)
{
    CRecordReader in(chain);
    int count = 0;
    if (!readCount(in, count, groupsEach))
        return Parse::Broken;
    if (!room(count))
        return Parse::NoMemory;
    for (int i = 0; i < count; ++i)
        if (!item(in, i))
            return Parse::Broken;
    return Parse::Whole;
}

// take(i, ...) takes item i, places as the record has them (false: a place
// the caller refuses, which breaks the record).
template <class Room, class Take>
[[nodiscard]] Parse parseTriangles(const resbuf* chain, Room&& room, Take&& take)
{
    return parseCounted(chain, 4, room, [&](CRecordReader& in, int i) {
        int id = 0;
        int corner[3] = {};
        return in.integer(90, id) && in.integer(90, corner[0]) && in.integer(90, corner[1]) &&
               in.integer(90, corner[2]) && take(i, id, corner);
    });
}

template <class Room, class Take>
[[nodiscard]] Parse parseEdges(const resbuf* chain, Room&& room, Take&& take)
{
    return parseCounted(chain, 4, room, [&](CRecordReader& in, int i) {
        int end[2] = {};
        int boundary = 0;
        int use = 0;
        return in.integer(90, end[0]) && in.integer(90, end[1]) && in.integer(70, boundary) &&
               in.integer(70, use) && take(i, end, boundary, use);
    });
}

// The pairs as the record has them. Throws std::bad_alloc.
[[nodiscard]] Parse parsePairs(const resbuf* chain, std::vector<dtmrecords::PointPair>& out)
{
    CRecordReader in(chain);
    int count = 0;
    if (!readCount(in, count, 2))
        return Parse::Broken;
    out.assign(static_cast<std::size_t>(count), {});
    for (dtmrecords::PointPair& p : out)
        if (!in.integer(90, p.at[0]) || !in.integer(90, p.at[1]))
            return Parse::Broken;
    // The handles written behind the places, when they are there.
    if (in.remaining() == 2LL * count)
        for (dtmrecords::PointPair& p : out)
            if (!in.text(300, p.handle[0]) || !in.text(300, p.handle[1]))
                return Parse::Broken;
    return Parse::Whole;
}

// Into a chain being built or a match against a record (CRecordStore).
template <class Sink> void addTriangle(Sink& c, int id, int a, int b, int d)
{
    c.addInt32(90, id).addInt32(90, a).addInt32(90, b).addInt32(90, d);
}

template <class Sink> void addEdge(Sink& c, int a, int b, int boundary, int use)
{
    c.addInt32(90, a).addInt32(90, b);
    c.addInt16(70, static_cast<std::int16_t>(boundary))
        .addInt16(70, static_cast<std::int16_t>(use));
}

host::RbChain pairsChain(const std::vector<dtmrecords::PointPair>& pairs)
{
    host::RbChain chain;
    chain.addInt32(90, static_cast<std::int32_t>(pairs.size()));
    for (const dtmrecords::PointPair& p : pairs)
        chain.addInt32(90, p.at[0]).addInt32(90, p.at[1]);
    const bool handles =
        std::any_of(pairs.begin(), pairs.end(), [](const dtmrecords::PointPair& p) {
            return !p.handle[0].empty() || !p.handle[1].empty();
        });
    if (handles)
        for (const dtmrecords::PointPair& p : pairs)
            chain.addString(300, p.handle[0].c_str()).addString(300, p.handle[1].c_str());
    return chain;
}

// The point-pair break lines of a PTBRKLINE chain, as 0-based model
// indexes. A pair whose points are named by handle texts (written behind the
// positions) is placed by handle: points removed from the middle of the
// survey list move every later position. A pair named by position must lie
// within the point list. False when the record is malformed.
[[nodiscard]] bool parsePtBrklines(const resbuf* chain, CDtm& model, std::vector<int>& pairs)
{
    std::vector<dtmrecords::PointPair> stored;
    if (parsePairs(chain, stored) != Parse::Whole)
        return false;
    const int n = model.getNOfPts();
    pairs.clear();
    for (const dtmrecords::PointPair& p : stored) {
        int a = p.at[0];
        int b = p.at[1];
        if (!model.handleIndex.empty() && !p.handle[0].empty() && !p.handle[1].empty()) {
            a = model.getPtIndex(p.handle[0].c_str());
            b = model.getPtIndex(p.handle[1].c_str());
            if (a < 0 || b < 0)
                continue; // a point of the pair is gone
            pairs.push_back(a);
            pairs.push_back(b);
            continue;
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
    int count = 0;
    const Parse tri = parseTriangles(
        triChain,
        [&](int n) {
            count = n;
            if (n == 0)
                return true;
            tin.triangles.reset(dtm::allocArray<int>(3LL * n));
            tin.deleted.reset(dtm::allocArray<bool>(n));
            meter.start();
            return tin.triangles && tin.deleted;
        },
        [&](int i, int id, const int corner[3]) {
            if (!pointOk(corner[0]) || !pointOk(corner[1]) || !pointOk(corner[2]))
                return false;
            std::copy(corner, corner + 3, tin.triangles.get() + 3 * static_cast<std::size_t>(i));
            tin.deleted[i] = id < 0;
            meter.setProgress(i + 1, count);
            return true;
        });
    if (tri == Parse::Broken)
        reportBadRecord(kTriangles);
    if (tri != Parse::Whole)
        return RTERROR;
    if (count == 0)
        return RTNONE;
    tin.nTri = count;

    host::RbChain edgeChain;
    if (int rc = readRecord(db, kDtmDict, kEdges, edgeChain); rc != 0)
        return rc;
    int nE = 0;
    const Parse edges = parseEdges(
        edgeChain.get(),
        [&](int n) {
            nE = n;
            if (n == 0)
                return true;
            tin.edges.reset(dtm::allocRows(n, 2), n);
            tin.boundary.reset(dtm::allocArray<bool>(n));
            tin.use.reset(dtm::allocArray<signed char>(n));
            meter.start();
            return tin.edges && tin.boundary && tin.use;
        },
        [&](int i, const int end[2], int boundary, int use) {
            if (!pointOk(end[0]) || !pointOk(end[1]))
                return false;
            tin.edges.get()[i][0] = end[0];
            tin.edges.get()[i][1] = end[1];
            tin.boundary[i] = boundary != 0;
            tin.use[i] = static_cast<signed char>(std::clamp(use, -128, 127));
            meter.setProgress(i + 1, nE);
            return true;
        });
    if (edges == Parse::Broken)
        reportBadRecord(kEdges);
    if (edges != Parse::Whole)
        return RTERROR;
    if (nE == 0)
        return RTNONE;
    tin.nEdges = nE;
    meter.end();
    return 0;
}

// A record's groups for writeRecordOf, with the status-bar meter over its
// items: head(sink) adds the leading groups, item(sink, i) the groups of
// item i. One meter shows a record set against its groups and then
// written.
template <class Head, class Item>
auto recordItems(ProgressMeterGuard& meter, int items, Head head, Item item)
{
    return [&meter, items, head, item, started = false](auto& sink) mutable {
        if (items > 0 && !started)
            meter.start();
        started = true;
        head(sink);
        for (int i = 0; i < items && sink.status() == Zcad::eOk; ++i) {
            item(sink, i);
            meter.setProgress(i + 1, items);
        }
    };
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
        auto none = [](auto&, int) {};
        int rc = writeRecordOf(db, kDtmDict, kTriangles,
                               recordItems(
                                   meter, nTri, [&](auto& c) { c.addInt32(90, nTri); },
                                   [&](auto& c, int i) {
                                       const int* t = triangles + 3 * i;
                                       const bool deleted = triDeleted && triDeleted[i];
                                       addTriangle(c, deleted ? -(i + 1) : i + 1, t[0], t[1], t[2]);
                                   }));
        if (rc == 0)
            rc = writeRecordOf(db, kDtmDict, kEdges,
                               recordItems(
                                   meter, nEdges, [&](auto& c) { c.addInt32(90, nEdges); },
                                   [&](auto& c, int i) {
                                       addEdge(c, edges[i][0], edges[i][1],
                                               boundaryEdge && boundaryEdge[i] ? 1 : 0,
                                               edgeUse ? edgeUse[i] : 0);
                                   }));
        if (rc == 0)
            rc = writeRecordOf(db, kDtmDict, kMinAng,
                               recordItems(
                                   meter, 0, [&](auto& c) { c.addReal(40, dtmMinAng); }, none));
        if (rc == 0)
            rc = writeRecordOf(
                db, kDtmDict, kDigitalMap,
                recordItems(
                    meter, 0, [&](auto& c) { c.addInt16(70, digitalMap ? 1 : 0); }, none));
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
        ProgressMeterGuard meter;
        if (nPtBrklines > 0)
            meter.start();
        std::vector<dtmrecords::PointPair> pairs(static_cast<std::size_t>(nPtBrklines));
        for (int i = 0; i < nPtBrklines; ++i) {
            for (int k = 0; k < 2; ++k) {
                dtmrecords::PointPair& p = pairs[static_cast<std::size_t>(i)];
                p.at[k] = ptBrklines[2 * i + k];
                if (const auto it = handleOf.find(p.at[k]); it != handleOf.end())
                    p.handle[k] = it->second;
            }
            meter.setProgress(i + 1, nPtBrklines);
        }
        return writeRecord(db, kDtmDict, kPtBrkline, pairsChain(pairs));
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
        return writeRecord(db, kTriDelDict, kTriDel, chain);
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

// ---------------------------------------------------------------------------
// The records that name points by place, as plain values (DtmPlaceRecords.h).

namespace {

// Reads record key of db's DTM_DICTIONARY into out (emptied first) with
// parse(chain): Absent when it or its dictionary is missing; Broken, said,
// for an entry that is no record or a record parse finds broken, out then
// empty. Throws std::bad_alloc when out cannot take the items.
template <class Items, class ParseChain>
dtmrecords::Read readPlaceRecord(ZcDbDatabase* db, const wchar_t* key, Items& out,
                                 ParseChain&& parse)
{
    out.clear();
    host::RbChain chain;
    const CRecordStore::Result found = CRecordStore(db, kDtmDict).read(key, chain);
    // A record memory could not read is neither absent nor broken.
    if (found.status == Zcad::eOutOfMemory)
        throw std::bad_alloc();
    if (!found.ok() && (found.step != Step::Record || found.status == Zcad::eKeyNotFound))
        return dtmrecords::Read::Absent;
    const Parse parsed = found.ok() ? parse(chain.get()) : Parse::Broken;
    if (parsed == Parse::Whole)
        return dtmrecords::Read::Whole;
    out.clear();
    if (parsed == Parse::NoMemory)
        throw std::bad_alloc();
    reportBadRecord(key);
    return dtmrecords::Read::Broken;
}

// The room of a parse: out holds n items.
template <class Items> auto roomIn(Items& out)
{
    return [&out](int n) {
        out.resize(static_cast<std::size_t>(n));
        return true;
    };
}

} // namespace

dtmrecords::Read dtmrecords::readTriangles(ZcDbDatabase* db, std::vector<Triangle>& out)
{
    return readPlaceRecord(db, kTriangles, out, [&](const resbuf* chain) {
        return parseTriangles(chain, roomIn(out), [&](int i, int id, const int corner[3]) {
            out[static_cast<std::size_t>(i)] =
                Triangle{id, {corner[0] - 1, corner[1] - 1, corner[2] - 1}};
            return true;
        });
    });
}

dtmrecords::Read dtmrecords::readEdges(ZcDbDatabase* db, std::vector<Edge>& out)
{
    return readPlaceRecord(db, kEdges, out, [&](const resbuf* chain) {
        return parseEdges(chain, roomIn(out), [&](int i, const int end[2], int boundary, int use) {
            out[static_cast<std::size_t>(i)] = Edge{{end[0] - 1, end[1] - 1}, boundary, use};
            return true;
        });
    });
}

dtmrecords::Read dtmrecords::readPointPairs(ZcDbDatabase* db, std::vector<PointPair>& out)
{
    return readPlaceRecord(db, kPtBrkline, out,
                           [&](const resbuf* chain) { return parsePairs(chain, out); });
}

int dtmrecords::writeTriangles(ZcDbDatabase* db, const std::vector<Triangle>& items)
{
    return writeRecordOf(db, kDtmDict, kTriangles, [&](auto& c) {
        c.addInt32(90, static_cast<std::int32_t>(items.size()));
        for (const Triangle& t : items)
            addTriangle(c, t.id, t.corner[0] + 1, t.corner[1] + 1, t.corner[2] + 1);
    });
}

int dtmrecords::writeEdges(ZcDbDatabase* db, const std::vector<Edge>& items)
{
    return writeRecordOf(db, kDtmDict, kEdges, [&](auto& c) {
        c.addInt32(90, static_cast<std::int32_t>(items.size()));
        for (const Edge& e : items)
            addEdge(c, e.end[0] + 1, e.end[1] + 1, e.boundary, e.use);
    });
}

int dtmrecords::writePointPairs(ZcDbDatabase* db, const std::vector<PointPair>& items)
{
    return writeRecord(db, kDtmDict, kPtBrkline, pairsChain(items));
}
