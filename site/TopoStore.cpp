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

#include <algorithm>
#include <cwchar>
#include <new>
#include <set>
#include <string>
#include <unordered_map>

#include "CRecordStore.h"
#include "CatchReport.h"
#include "HostRbChain.h"
#include "HostWindow.h"
#include "SitePrivate.h"

namespace {

constexpr const wchar_t* kTopoDict = L"TOPO_DICTIONARY";
constexpr const wchar_t* kPointsKey = L"POINTS";
constexpr const wchar_t* kSegmentsKey = L"SEGMENTS";
constexpr std::size_t kMaxHandle = 16;

using Step = CRecordStore::Step;

// A stored handle: a 300 string of 1 to 16 characters.
[[nodiscard]] bool readHandle(CRecordReader& in, std::wstring& out)
{
    return in.text(300, out) && !out.empty() && out.size() <= kMaxHandle;
}

// The progress of a record walk, from the record's count item.
long storedCount(const resbuf* chain)
{
    int count = 0;
    return CRecordReader(chain).integer(90, count) ? count : 0;
}

// Gives each handle of the "POINTS" chain to visit, in order. False for a
// broken record (the handles before the fault visited), or as soon as
// visit returns false.
template <class Visit> [[nodiscard]] bool walkPoints(const resbuf* chain, Visit visit)
{
    if (chain == nullptr)
        return false;
    CRecordReader in(chain);
    in.skip(); // the count
    CRecordReader current = in;
    std::wstring version;
    if (current.text(300, version) && qv::text::startsWithNoCase(version, L"VERSION=2")) {
        for (in = current; !in.atEnd();) {
            std::wstring h;
            if (!readHandle(in, h) || !visit(h))
                return false;
        }
        return true;
    }
    // The older form: seven items a point, of which only the handle is used.
    static const short kShape[] = {140, 140, 140, 300, 300, 300, 70};
    while (!in.atEnd()) {
        if (in.code() != 140) {
            in.skip();
            continue;
        }
        std::wstring h;
        for (int k = 0; k < 7; ++k) {
            if (in.code() != kShape[k])
                return false;
            if (k != 3)
                in.skip();
            else if (!readHandle(in, h))
                return false;
        }
        if (!visit(h))
            return false;
    }
    return true;
}

[[nodiscard]] bool parsePoints(const resbuf* chain, std::vector<std::wstring>& handles,
                               ProgressMeterGuard* meter)
{
    handles.clear();
    const long count = storedCount(chain);
    std::set<std::wstring> seen;
    return walkPoints(chain, [&](const std::wstring& h) {
        // A handle listed twice would break the point index.
        if (!seen.insert(h).second)
            return false;
        handles.push_back(h);
        if (meter)
            meter->setProgress(static_cast<long long>(handles.size()), count);
        return true;
    });
}

// Reads the "SEGMENTS" chain. False for a broken record.
[[nodiscard]] bool parseSegments(const resbuf* chain, std::vector<ConnectData>& segs,
                                 ProgressMeterGuard* meter)
{
    segs.clear();
    if (chain == nullptr)
        return false;
    const long count = storedCount(chain);
    CRecordReader in(chain);
    in.skip(); // the count
    while (!in.atEnd()) {
        if (in.code() != 300) {
            in.skip();
            continue;
        }
        std::wstring line, pt1, pt2;
        int flag = 0;
        if (!readHandle(in, line) || !readHandle(in, pt1) || !readHandle(in, pt2) ||
            !in.integer(70, flag))
            return false;
        ConnectData rec;
        qv::text::copyText(rec.lineHandle, line.c_str());
        qv::text::copyText(rec.pt1Handle, pt1.c_str());
        qv::text::copyText(rec.pt2Handle, pt2.c_str());
        rec.brk = flag != 0;
        segs.push_back(rec);
        if (meter)
            meter->setProgress(static_cast<long long>(segs.size()), count);
    }
    return true;
}

bool sameSegment(const ConnectData& a, const ConnectData& b)
{
    return std::wcscmp(a.lineHandle, b.lineHandle) == 0 &&
           std::wcscmp(a.pt1Handle, b.pt1Handle) == 0 &&
           std::wcscmp(a.pt2Handle, b.pt2Handle) == 0 && a.brk == b.brk;
}

host::RbChain pointsChain(const std::vector<CString>& handles, ProgressMeterGuard& meter)
{
    host::RbChain chain;
    chain.addInt32(90, static_cast<std::int32_t>(handles.size()));
    chain.addString(300, L"VERSION=2");
    for (std::size_t i = 0; i < handles.size(); ++i) {
        chain.addString(300, handles[i]);
        meter.setProgress(static_cast<long long>(i + 1), static_cast<long long>(handles.size()));
    }
    return chain;
}

host::RbChain segmentsChain(const std::vector<ConnectData>& segs, ProgressMeterGuard& meter)
{
    host::RbChain chain;
    chain.addInt32(90, static_cast<std::int32_t>(segs.size()));
    for (std::size_t i = 0; i < segs.size(); ++i) {
        chain.addString(300, segs[i].lineHandle);
        chain.addString(300, segs[i].pt1Handle);
        chain.addString(300, segs[i].pt2Handle);
        chain.addInt16(70, segs[i].brk ? 1 : 0);
        meter.setProgress(static_cast<long long>(i + 1), static_cast<long long>(segs.size()));
    }
    return chain;
}

// Removes stale records when a list is empty: a store left in place would
// bring deleted points and segments back on the next read. Nothing is
// reported: a store that cannot be reached holds nothing to remove.
void dropStaleRecords(ZcDbDatabase* db, bool points, bool segments)
{
    const CRecordStore store(db, kTopoDict);
    if (points)
        (void)store.remove(kPointsKey);
    if (segments)
        (void)store.remove(kSegmentsKey);
}

} // namespace

int CSiteWork::appendTopoData(ZcDbDatabase* db)
{
    if (db == nullptr)
        return pointHandles.empty() ? RTNONE : RTERROR;
    if (pointHandles.empty()) {
        dropStaleRecords(db, true, true);
        return RTNONE;
    }
    const CRecordStore store(db, kTopoDict);
    ProgressMeterGuard meter;
    // A record that could not be written anew is taken away rather than left
    // as it was: an old store read later would bring back deleted points.
    bool pointsWritten = false;
    auto dropUnwritten = [&]() { dropStaleRecords(db, !pointsWritten, true); };
    auto outOfMemory = [&]() {
        dropUnwritten();
        meter.end();
        qv::report::noteOutOfMemory();
        MessageBoxW(nullptr, site::kMsgOutOfMemory, site::kCaptionConfirm, MB_OK | MB_TOPMOST);
        return static_cast<int>(Zcad::eOutOfMemory);
    };
    try {
        meter.start();
        const host::RbChain points = pointsChain(pointHandles, meter);
        if (points.status() == Zcad::eOutOfMemory)
            return outOfMemory();
        const CRecordStore::Result written = store.write(kPointsKey, points);
        if (!written.ok()) {
            // Without a store to write into there is nothing to take away.
            if (written.step == Step::Record)
                dropUnwritten();
            return RTERROR;
        }
        pointsWritten = true;
        if (segments.empty()) {
            dropStaleRecords(db, false, true);
            return 0;
        }
        const host::RbChain segs = segmentsChain(segments, meter);
        if (segs.status() == Zcad::eOutOfMemory)
            return outOfMemory();
        if (!store.write(kSegmentsKey, segs).ok()) {
            dropUnwritten();
            return RTERROR;
        }
        return 0;
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    } catch (...) {
        dropUnwritten();
        return RTERROR;
    }
}

int CSiteWork::removeTopoData(ZcDbDatabase* db)
{
    if (db == nullptr)
        return RTERROR;
    try {
        const CRecordStore store(db, kTopoDict);
        for (const wchar_t* key : {kPointsKey, kSegmentsKey})
            if (store.remove(key).step == Step::NamedObjects)
                return RTERROR;
        return 0;
    } catch (...) {
        return RTERROR;
    }
}

namespace {

// Brings the stored records in step with the lists where they differ only
// by one appended entry (or not at all). False when the store must be
// rewritten whole: a missing or broken record, a changed or removed entry.
[[nodiscard]] bool updateInPlace(ZcDbDatabase* db, const std::vector<CString>& points,
                                 const std::vector<ConnectData>& segments)
{
    const CRecordStore store(db, kTopoDict);
    std::vector<std::wstring> stored;
    {
        host::RbChain chain;
        if (!store.read(kPointsKey, chain).ok() || !parsePoints(chain.get(), stored, nullptr) ||
            storedCount(chain.get()) != static_cast<long>(stored.size()))
            return false;
    }
    if (stored.size() > points.size() || points.size() - stored.size() > 1)
        return false;
    for (std::size_t i = 0; i < stored.size(); ++i)
        if (stored[i] != points[i].str())
            return false;

    std::vector<ConnectData> storedSegs;
    if (!segments.empty()) {
        host::RbChain chain;
        if (!store.read(kSegmentsKey, chain).ok() ||
            !parseSegments(chain.get(), storedSegs, nullptr) ||
            storedCount(chain.get()) != static_cast<long>(storedSegs.size()) ||
            storedSegs.size() > segments.size() || segments.size() - storedSegs.size() > 1)
            return false;
        for (std::size_t i = 0; i < storedSegs.size(); ++i)
            if (!sameSegment(storedSegs[i], segments[i]))
                return false;
    }

    ProgressMeterGuard meter;
    meter.start();
    if (stored.size() != points.size() && !store.write(kPointsKey, pointsChain(points, meter)).ok())
        return false;
    if (segments.empty())
        (void)store.remove(kSegmentsKey);
    else if (storedSegs.size() != segments.size() &&
             !store.write(kSegmentsKey, segmentsChain(segments, meter)).ok())
        return false;
    return true;
}

} // namespace

int CSiteWork::updateTopoData(ZcDbDatabase* db)
{
    if (pointHandles.empty()) {
        if (db != nullptr)
            dropStaleRecords(db, true, true);
        return RTNONE;
    }
    if (db == nullptr)
        return RTERROR;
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
        return RTERROR;
    ProgressMeterGuard meter;
    try {
        const CRecordStore store(db, kTopoDict);
        host::RbChain pointsChain;
        const CRecordStore::Result found = store.read(kPointsKey, pointsChain);
        if (!found.ok())
            return found.step == Step::NamedObjects ? RTERROR : found.status;
        meter.start();
        // Both records are read before anything changes: a broken store
        // leaves the lists as they were.
        std::vector<std::wstring> handles;
        if (!parsePoints(pointsChain.get(), handles, &meter))
            return RTERROR;
        pointsChain.reset();
        host::RbChain segChain;
        const CRecordStore::Result segFound = store.read(kSegmentsKey, segChain);
        const bool haveSegments = segFound.ok();
        if (!haveSegments &&
            !(segFound.step == Step::Record && segFound.status == Zcad::eKeyNotFound))
            return RTERROR;
        std::vector<ConnectData> segs;
        if (haveSegments && !parseSegments(segChain.get(), segs, &meter))
            return RTERROR;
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
        return Zcad::eOutOfMemory;
    } catch (...) {
        return RTERROR;
    }
}

bool site::readStoredPoints(ZcDbDatabase* db, std::vector<std::wstring>& handles)
{
    handles.clear();
    if (db == nullptr)
        return false;
    host::RbChain chain;
    if (!CRecordStore(db, kTopoDict).read(kPointsKey, chain).ok() ||
        !parsePoints(chain.get(), handles, nullptr)) {
        handles.clear();
        return false;
    }
    return true;
}

bool site::visitStoredPoints(ZcDbDatabase* db,
                             const std::function<bool(const std::wstring&)>& visit)
{
    if (db == nullptr)
        return false;
    host::RbChain chain;
    return CRecordStore(db, kTopoDict).read(kPointsKey, chain).ok() &&
           walkPoints(chain.get(), visit);
}

void site::orderAsStored(CSiteWork& site, ZcDbDatabase* db)
{
    std::vector<std::wstring> stored;
    if (!readStoredPoints(db, stored) || stored.empty())
        return;
    // Each listed handle's place in the store; a place past the store for
    // those it does not name, in list order after the stored ones.
    std::unordered_map<std::wstring, std::size_t> place;
    place.reserve(stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i)
        place.emplace(std::move(stored[i]), i);
    std::vector<std::pair<std::size_t, std::size_t>> order; // (place, list position)
    order.reserve(site.pointHandles.size());
    for (std::size_t i = 0; i < site.pointHandles.size(); ++i) {
        const auto it = place.find(site.pointHandles[i].str());
        order.emplace_back(it != place.end() ? it->second : stored.size() + i, i);
    }
    std::sort(order.begin(), order.end());
    bool moved = false;
    for (std::size_t k = 0; k < order.size() && !moved; ++k)
        moved = order[k].second != k;
    if (!moved)
        return;
    std::vector<CString> ordered;
    ordered.reserve(order.size());
    for (const auto& o : order)
        ordered.push_back(site.pointHandles[o.second]);
    site.pointHandles.swap(ordered);
    rebuildHandleMap(site);
}
