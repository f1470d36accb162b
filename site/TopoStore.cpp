// TopoStore.cpp - the point and segment lists stored in the drawing, in the
// dictionary TOPO_DICTIONARY of the named-object dictionary, so that the
// order of the points (and the indices other data refers to) and the
// break-line marks survive a save.
//
// Record "POINTS": (90 n) (300 "VERSION=2") (300 handle) x n. The older form
// (90 n) then n groups (140 x) (140 y) (140 z) (300 handle) (300 code)
// (300 number) (70 attribute) is still read, never written. Record
// "SEGMENTS": (90 m) then m groups (300 line) (300 pt1) (300 pt2) (70 brk).
//
// A store that does not match the lists exactly is rewritten whole: the
// incremental update is only taken when the stored records are a prefix of
// the lists, so a removed point can never survive in the store.
#include "CSiteWork.h"

#include <cwchar>
#include <new>
#include <set>
#include <string>

#include "HostWindow.h"
#include "SitePrivate.h"
#include "ZcDbObjects.h"

namespace {

constexpr const wchar_t* kTopoDict = L"TOPO_DICTIONARY";
constexpr const wchar_t* kPointsKey = L"POINTS";
constexpr const wchar_t* kSegmentsKey = L"SEGMENTS";
constexpr std::size_t kMaxHandle = 16;

// Closes an object of the database on every way out.
struct Closer {
    ZcDbObject* obj = nullptr;
    ~Closer()
    {
        if (obj)
            obj->close();
    }
};

// Frees a result-buffer chain on every way out.
struct Chain {
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    ~Chain() { zcutRelRb(head); }
    Chain() = default;
    Chain(const Chain&) = delete;
    Chain& operator=(const Chain&) = delete;
    // Appends one group; throws std::bad_alloc when the host has no memory.
    resbuf* add(int code)
    {
        resbuf* rb = zcutNewRb(code);
        if (rb == nullptr)
            throw std::bad_alloc();
        (tail ? tail->rbnext : head) = rb;
        tail = rb;
        return rb;
    }
    void addString(int code, const wchar_t* text)
    {
        resbuf* rb = add(code);
        zcutDelString(rb->resval.rstring);
        rb->resval.rstring = zcutNewString(text);
        if (rb->resval.rstring == nullptr)
            throw std::bad_alloc();
    }
    void addLong(int code, long value)
    {
        add(code)->resval.rlong = static_cast<std::int32_t>(value);
    }
    void addShort(int code, int value) { add(code)->resval.rint = static_cast<short>(value); }
};

bool isString300(const resbuf* rb)
{
    return rb && rb->restype == 300 && rb->resval.rstring;
}

// A stored handle: a 300 string of 1 to 16 characters.
bool readHandle(const resbuf* rb, std::wstring& out)
{
    if (!isString300(rb))
        return false;
    const std::size_t n = std::wcslen(rb->resval.rstring);
    if (n == 0 || n > kMaxHandle)
        return false;
    out.assign(rb->resval.rstring, n);
    return true;
}

// The progress of a record walk, from the record's count item.
long storedCount(const resbuf* chain)
{
    return chain && chain->restype == 90 ? static_cast<long>(chain->resval.rlong) : 0;
}

bool startsWithNoCase(const wchar_t* text, const wchar_t* prefix)
{
    const std::size_t n = std::wcslen(prefix);
    return std::wcslen(text) >= n && site::equalNoCase(std::wstring_view(text, n), prefix);
}

// Reads the "POINTS" chain into handles. False for a broken record.
bool parsePoints(const resbuf* chain, std::vector<std::wstring>& handles, ProgressMeterGuard* meter)
{
    handles.clear();
    if (chain == nullptr)
        return false;
    const long count = storedCount(chain);
    std::set<std::wstring> seen;
    auto take = [&](const std::wstring& h) {
        // A handle listed twice would break the point index.
        if (!seen.insert(h).second)
            return false;
        handles.push_back(h);
        if (meter)
            meter->setProgress(static_cast<long long>(handles.size()), count);
        return true;
    };
    const resbuf* rb = chain->rbnext;
    if (isString300(rb) && startsWithNoCase(rb->resval.rstring, L"VERSION=2")) {
        for (rb = rb->rbnext; rb; rb = rb->rbnext) {
            std::wstring h;
            if (!readHandle(rb, h) || !take(h))
                return false;
        }
        return true;
    }
    // The older form: seven items a point, of which only the handle is used.
    static const short kShape[] = {140, 140, 140, 300, 300, 300, 70};
    while (rb) {
        if (rb->restype != 140) {
            rb = rb->rbnext;
            continue;
        }
        std::wstring h;
        for (int k = 0; k < 7; ++k, rb = rb->rbnext) {
            if (rb == nullptr || rb->restype != kShape[k])
                return false;
            if (k == 3 && !readHandle(rb, h))
                return false;
        }
        if (!take(h))
            return false;
    }
    return true;
}

// Reads the "SEGMENTS" chain. False for a broken record.
bool parseSegments(const resbuf* chain, std::vector<ConnectData>& segs, ProgressMeterGuard* meter)
{
    segs.clear();
    if (chain == nullptr)
        return false;
    const long count = storedCount(chain);
    for (const resbuf* rb = chain->rbnext; rb;) {
        if (!isString300(rb)) {
            rb = rb->rbnext;
            continue;
        }
        ConnectData rec;
        std::wstring line, pt1, pt2;
        if (!readHandle(rb, line) || !readHandle(rb->rbnext, pt1) ||
            !readHandle(rb->rbnext->rbnext, pt2))
            return false;
        const resbuf* flag = rb->rbnext->rbnext->rbnext;
        if (flag == nullptr || flag->restype != 70)
            return false;
        qvtypes::copyText(rec.lineHandle, line.c_str());
        qvtypes::copyText(rec.pt1Handle, pt1.c_str());
        qvtypes::copyText(rec.pt2Handle, pt2.c_str());
        rec.brk = flag->resval.rint != 0;
        segs.push_back(rec);
        if (meter)
            meter->setProgress(static_cast<long long>(segs.size()), count);
        rb = flag->rbnext;
    }
    return true;
}

bool sameSegment(const ConnectData& a, const ConnectData& b)
{
    return std::wcscmp(a.lineHandle, b.lineHandle) == 0 &&
           std::wcscmp(a.pt1Handle, b.pt1Handle) == 0 &&
           std::wcscmp(a.pt2Handle, b.pt2Handle) == 0 && a.brk == b.brk;
}

// Replaces (or adds) the record key of dict by an xrecord holding chain.
Zcad::ErrorStatus putRecord(ZcDbDictionary* dict, const wchar_t* key, const resbuf* chain)
{
    auto* record = new ZcDbXrecord;
    Zcad::ErrorStatus es = record->setFromRbChain(*chain);
    if (es != Zcad::eOk) {
        delete record;
        return es;
    }
    ZcDbObjectId id;
    es = dict->setAt(key, record, id);
    if (es != Zcad::eOk) {
        delete record;
        return es;
    }
    record->close();
    return Zcad::eOk;
}

// Takes the record key out of dict and erases it; nothing when absent.
void dropRecord(ZcDbDictionary* dict, const wchar_t* key)
{
    ZcDbObjectId id;
    if (dict->getAt(key, id) != Zcad::eOk)
        return;
    ZcDbXrecord* record = nullptr;
    if (zcdbOpenObject(record, id, ZcDb::kForWrite) == Zcad::eOk) {
        record->clearData();
        dict->remove(key);
        record->erase();
        record->close();
    } else {
        dict->remove(key);
    }
}

// The dictionary TOPO_DICTIONARY of db open in mode, or null (status in es).
ZcDbDictionary* openTopoDict(ZcDbDatabase* db, ZcDb::OpenMode mode, Zcad::ErrorStatus& es)
{
    ZcDbDictionary* nod = nullptr;
    es = db->getNamedObjectsDictionary(nod, ZcDb::kForRead);
    if (es != Zcad::eOk)
        return nullptr;
    ZcDbObject* obj = nullptr;
    es = nod->getAt(kTopoDict, obj, mode);
    nod->close();
    if (es != Zcad::eOk)
        return nullptr;
    ZcDbDictionary* dict = ZcDbDictionary::cast(obj);
    if (dict == nullptr) {
        obj->close();
        es = Zcad::eNotThatKindOfClass;
    }
    return dict;
}

// The chain of the record key of dict (null when missing or empty).
resbuf* recordChain(ZcDbDictionary* dict, const wchar_t* key, Zcad::ErrorStatus& es)
{
    ZcDbObject* obj = nullptr;
    es = dict->getAt(key, obj, ZcDb::kForRead);
    if (es != Zcad::eOk)
        return nullptr;
    resbuf* chain = nullptr;
    if (ZcDbXrecord* record = ZcDbXrecord::cast(obj))
        record->rbChain(chain);
    else
        es = Zcad::eNotThatKindOfClass;
    obj->close();
    return chain;
}

void buildPointsChain(Chain& chain, const std::vector<CString>& handles, ProgressMeterGuard& meter)
{
    chain.addLong(90, static_cast<long>(handles.size()));
    chain.addString(300, L"VERSION=2");
    for (std::size_t i = 0; i < handles.size(); ++i) {
        chain.addString(300, handles[i]);
        meter.setProgress(static_cast<long long>(i + 1), static_cast<long long>(handles.size()));
    }
}

void buildSegmentsChain(Chain& chain, const std::vector<ConnectData>& segs,
                        ProgressMeterGuard& meter)
{
    chain.addLong(90, static_cast<long>(segs.size()));
    for (std::size_t i = 0; i < segs.size(); ++i) {
        chain.addString(300, segs[i].lineHandle);
        chain.addString(300, segs[i].pt1Handle);
        chain.addString(300, segs[i].pt2Handle);
        chain.addShort(70, segs[i].brk ? 1 : 0);
        meter.setProgress(static_cast<long long>(i + 1), static_cast<long long>(segs.size()));
    }
}

// Removes stale records when a list is empty: a store left in place would
// bring deleted points and segments back on the next read.
void dropStaleRecords(ZcDbDatabase* db, bool points, bool segments)
{
    Zcad::ErrorStatus es;
    Closer topo{openTopoDict(db, ZcDb::kForWrite, es)};
    if (topo.obj == nullptr)
        return;
    auto* dict = static_cast<ZcDbDictionary*>(topo.obj);
    if (points)
        dropRecord(dict, kPointsKey);
    if (segments)
        dropRecord(dict, kSegmentsKey);
}

} // namespace

int CSiteWork::appendTopoData(ZcDbDatabase* db)
{
    if (db == nullptr)
        return pointHandles.empty() ? 5000 : -5001;
    if (pointHandles.empty()) {
        dropStaleRecords(db, true, true);
        return 5000;
    }
    ProgressMeterGuard meter;
    ZcDbDictionary* topo = nullptr;
    Closer topoCloser;
    try {
        ZcDbDictionary* nod = nullptr;
        if (db->getNamedObjectsDictionary(nod, ZcDb::kForWrite) != Zcad::eOk)
            return -5001;
        Closer nodCloser{nod};
        ZcDbObject* obj = nullptr;
        if (nod->getAt(kTopoDict, obj, ZcDb::kForWrite) == Zcad::eOk) {
            topo = ZcDbDictionary::cast(obj);
            if (topo == nullptr) {
                obj->close();
                return -5001;
            }
        } else {
            topo = new ZcDbDictionary;
            ZcDbObjectId id;
            if (nod->setAt(kTopoDict, topo, id) != Zcad::eOk) {
                delete topo;
                return -5001;
            }
        }
        topoCloser.obj = topo;
    } catch (...) {
        return -5001;
    }
    // A record that could not be written anew is taken away rather than left
    // as it was: an old store read later would bring back deleted points.
    bool pointsWritten = false;
    auto dropUnwritten = [&]() {
        if (!pointsWritten)
            dropRecord(topo, kPointsKey);
        dropRecord(topo, kSegmentsKey);
    };
    try {
        meter.start();
        {
            Chain chain;
            buildPointsChain(chain, pointHandles, meter);
            if (putRecord(topo, kPointsKey, chain.head) != Zcad::eOk) {
                dropUnwritten();
                return -5001;
            }
        }
        pointsWritten = true;
        if (segments.empty()) {
            dropRecord(topo, kSegmentsKey);
            return 0;
        }
        Chain chain;
        buildSegmentsChain(chain, segments, meter);
        if (putRecord(topo, kSegmentsKey, chain.head) != Zcad::eOk) {
            dropUnwritten();
            return -5001;
        }
        return 0;
    } catch (const std::bad_alloc&) {
        dropUnwritten();
        meter.end();
        MessageBoxW(nullptr, site::kMsgOutOfMemory, site::kCaptionConfirm, MB_OK | MB_TOPMOST);
        return 6;
    } catch (...) {
        dropUnwritten();
        return -5001;
    }
}

int CSiteWork::removeTopoData(ZcDbDatabase* db)
{
    if (db == nullptr)
        return -5001;
    try {
        ZcDbDictionary* nod = nullptr;
        if (db->getNamedObjectsDictionary(nod, ZcDb::kForRead) != Zcad::eOk)
            return -5001;
        nod->close();
        dropStaleRecords(db, true, true);
        return 0;
    } catch (...) {
        return -5001;
    }
}

namespace {

// Brings the stored records in step with the lists where they differ only
// by one appended entry (or not at all). False when the store must be
// rewritten whole: a missing or broken record, a changed or removed entry.
bool updateInPlace(ZcDbDatabase* db, const std::vector<CString>& points,
                   const std::vector<ConnectData>& segments)
{
    Zcad::ErrorStatus es;
    Closer topoCloser{openTopoDict(db, ZcDb::kForWrite, es)};
    if (topoCloser.obj == nullptr)
        return false;
    auto* topo = static_cast<ZcDbDictionary*>(topoCloser.obj);

    std::vector<std::wstring> stored;
    resbuf* pointsChain = recordChain(topo, kPointsKey, es);
    const bool pointsRead = parsePoints(pointsChain, stored, nullptr) &&
                            storedCount(pointsChain) == static_cast<long>(stored.size());
    zcutRelRb(pointsChain);
    if (!pointsRead || stored.size() > points.size() || points.size() - stored.size() > 1)
        return false;
    for (std::size_t i = 0; i < stored.size(); ++i)
        if (stored[i] != points[i].str())
            return false;

    std::vector<ConnectData> storedSegs;
    bool segsPrefix = true;
    if (!segments.empty()) {
        resbuf* segChain = recordChain(topo, kSegmentsKey, es);
        segsPrefix = parseSegments(segChain, storedSegs, nullptr) &&
                     storedCount(segChain) == static_cast<long>(storedSegs.size()) &&
                     storedSegs.size() <= segments.size() &&
                     segments.size() - storedSegs.size() <= 1;
        zcutRelRb(segChain);
        for (std::size_t i = 0; segsPrefix && i < storedSegs.size(); ++i)
            segsPrefix = sameSegment(storedSegs[i], segments[i]);
    }
    if (!segsPrefix)
        return false;

    ProgressMeterGuard meter;
    meter.start();
    if (stored.size() != points.size()) {
        Chain chain;
        buildPointsChain(chain, points, meter);
        if (putRecord(topo, kPointsKey, chain.head) != Zcad::eOk)
            return false;
    }
    if (segments.empty()) {
        dropRecord(topo, kSegmentsKey);
    } else if (storedSegs.size() != segments.size()) {
        Chain chain;
        buildSegmentsChain(chain, segments, meter);
        if (putRecord(topo, kSegmentsKey, chain.head) != Zcad::eOk)
            return false;
    }
    return true;
}

} // namespace

int CSiteWork::updateTopoData(ZcDbDatabase* db)
{
    if (pointHandles.empty()) {
        if (db != nullptr)
            dropStaleRecords(db, true, true);
        return 5000;
    }
    if (db == nullptr)
        return -5001;
    try {
        if (pointHandles.size() > 1 && updateInPlace(db, pointHandles, segments))
            return 0;
    } catch (...) {
        // Any doubt leads to the full rewrite below.
    }
    const int removed = removeTopoData(db);
    return removed != 0 ? removed : appendTopoData(db);
}

int CSiteWork::readTopoData(ZcDbDatabase* db)
{
    if (db == nullptr)
        return -5001;
    ProgressMeterGuard meter;
    try {
        ZcDbDictionary* nod = nullptr;
        if (db->getNamedObjectsDictionary(nod, ZcDb::kForRead) != Zcad::eOk)
            return -5001;
        nod->close();
        Zcad::ErrorStatus es;
        Closer topoCloser{openTopoDict(db, ZcDb::kForRead, es)};
        if (topoCloser.obj == nullptr)
            return es;
        auto* topo = static_cast<ZcDbDictionary*>(topoCloser.obj);
        resbuf* pointsChain = recordChain(topo, kPointsKey, es);
        if (es != Zcad::eOk)
            return es;
        meter.start();
        // Both records are read before anything changes: a broken store
        // leaves the lists as they were.
        std::vector<std::wstring> handles;
        const bool pointsRead = parsePoints(pointsChain, handles, &meter);
        zcutRelRb(pointsChain);
        if (!pointsRead)
            return -5001;
        const bool haveSegments = topo->has(kSegmentsKey);
        std::vector<ConnectData> segs;
        if (haveSegments) {
            resbuf* segChain = recordChain(topo, kSegmentsKey, es);
            const bool segsRead = parseSegments(segChain, segs, &meter);
            zcutRelRb(segChain);
            if (!segsRead)
                return -5001;
        }
        std::vector<CString> newHandles(handles.begin(), handles.end());
        pointHandles.swap(newHandles);
        site::rebuildHandleMap(*this);
        if (haveSegments) {
            std::vector<ConnectData> breaks;
            for (const ConnectData& s : segs)
                if (s.brk)
                    breaks.push_back(s);
            segments.swap(segs);
            breakList.swap(breaks);
        }
        return 0;
    } catch (const std::bad_alloc&) {
        return 6;
    } catch (...) {
        return -5001;
    }
}
