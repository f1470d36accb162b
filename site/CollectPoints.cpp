// CollectPoints.cpp - rebuilding the point list from the POINT entities of
// the drawing, and the duplicate check that leaves all but one of the
// points at one place out of the terrain model.
//
// The list is an index over entities that users copy, erase and edit with
// the host's own commands, so it is rebuilt whenever its count no longer
// matches the drawing and before a triangulation.
#include "CSiteWork.h"

#include <algorithm>
#include <cwchar>
#include <cmath>
#include <functional>
#include <set>
#include <unordered_set>

#include "CatchReport.h"
#include "COpenObject.h"
#include "HostRbChain.h"
#include "HeldSelectionSet.h"
#include "SiteMessages.h"
#include "SitePrivate.h"
#include "ZcDbEntities.h"
#include "ZcEd.h"

namespace {

// Point numbers compared as getPtByEigen compares them: ASCII letter case aside.
std::wstring numberKey(std::wstring_view number)
{
    std::wstring key(number);
    for (wchar_t& c : key)
        if (c >= L'A' && c <= L'Z')
            c = wchar_t(c - L'A' + L'a');
    return key;
}

} // namespace

std::wstring site::uniqueNumber(std::wstring_view number,
                                const std::function<bool(const std::wstring&)>& taken)
{
    std::wstring first(number.substr(0, std::min<std::size_t>(number.size(), 15)));
    if (!taken(first))
        return first;
    // The suffix goes inside the 15 characters, so the number that is
    // tested for being free is the number that is kept.
    for (int k = 1;; ++k) {
        const std::wstring suffix = L"_" + std::to_wstring(k);
        const std::size_t room = suffix.size() < 15 ? 15 - suffix.size() : 0;
        const std::wstring candidate = first.substr(0, std::min(first.size(), room)) + suffix;
        if (!taken(candidate))
            return candidate;
    }
}

namespace {

// The common walk of both collections: every POINT of the drawing from the
// last selected to the first, under the progress meter; take(ent, handle,
// read) says whether the entity is listed (and gives its handle). The walk
// stops at ESC after a listed point; the points listed so far then go
// through the duplicate check and are indexed. Returns the list size.
//
// With readKept, take leaves in read each listed point as it stays in the
// drawing, and the duplicate check starts from those places: reading every
// point of a large drawing once more would cost it more than the walk.
using TakePoint = std::function<bool(const ads_name ent, wchar_t handle[17], SurvPoint& read)>;

int collectPoints(CSiteWork& site, const TakePoint& take, bool readKept)
{
    try {
        site.clearPointList();
        // Every POINT of the drawing ("X", filter on the type only).
        const host::RbChain filter(zcutBuildList(RTDXF0, L"POINT", 0));
        HeldSelectionSet ss;
        if (!filter || ss.select(L"X", nullptr, nullptr, filter.get()) != RTNORM)
            return 0;
        const long n = ss.length();
        if (n == 0)
            return 0;
        // Room for every point at once: a survey of a million points would
        // otherwise copy the lists a score of times as they grow.
        std::vector<CSiteWork::DupPlace> places;
        if (readKept)
            places.reserve(static_cast<std::size_t>(n));
        site.pointHandles.reserve(static_cast<std::size_t>(n));
        {
            ProgressMeterGuard meter;
            meter.start();
            for (long j = n - 1; j >= 0; --j) {
                meter.setProgress(n - j, n);
                ads_name ent;
                wchar_t handle[17] = {};
                SurvPoint read;
                if (!ss.entity(j, ent) || !take(ent, handle, read))
                    continue;
                if (readKept && (read.attrib & (attrPurge | attrNoTin)) == 0)
                    places.push_back({static_cast<int>(site.pointHandles.size()), read.x, read.y});
                site.pointHandles.emplace_back(handle);
                if (zcedUsrBrk())
                    break;
            }
        }
        site::rebuildHandleMap(site);
        if (readKept) {
            std::vector<int> settled;
            site.deleteDupPts(places, settled);
        } else {
            site.deleteDupPts();
        }
        site::rebuildHandleMap(site);
        return site.GetNOfPts();
    } catch (...) {
        qv::report::caught(L"collectPoints");
        site::rebuildHandleMap(site);
        return 0;
    }
}

} // namespace

int CSiteWork::extractSurvPoints()
{
    site::LockedLayers locked;
    return collectPoints(
        *this,
        [this, &locked](const ads_name ent, wchar_t handle[17], SurvPoint& pt) {
            if (getPointData(ent, pt) != 0)
                return false;
            // A point the user cannot change (a locked layer) is no survey point
            // of this session.
            COpenObject point(ent, ZcDb::kForRead);
            if (point.as<ZcDbPoint>() == nullptr || locked.holds(*point.as<ZcDbPoint>()))
                return false;
            std::wcsncpy(handle, pt.handle, 17);
            return true;
        },
        true);
}

int CSiteWork::importPoints()
{
    std::unordered_set<std::wstring> taken;
    auto isTaken = [&taken](const std::wstring& number) {
        return taken.count(numberKey(number)) != 0;
    };
    site::LockedLayers locked;
    return collectPoints(
        *this,
        [&](const ads_name ent, wchar_t handle[17], SurvPoint& pt) {
            std::wstring number;
            if (getPointData(ent, pt) == 0) {
                number = site::uniqueNumber(pt.pointNo, isTaken);
            } else {
                pt.code[0] = L'\0';
                pt.attrib = 0;
                number = std::to_wstring(GetNOfPts() + 1);
            }
            // Writing the block anew also turns an older-form block into the
            // current one; a point that has it already is left as it is.
            const site::PointBlock block(appName, pt.code, number.c_str(), pt.attrib);
            {
                COpenObject read(ent, ZcDb::kForRead);
                const ZcDbPoint* point = read.as<ZcDbPoint>();
                if (point == nullptr || locked.holds(*point))
                    return false;
                point->handle().getIntoAsciiBuffer(handle, 17);
                if (!site::sameGroups(host::RbChain(point->xData(appName)).get(), block.chain())) {
                    read.close();
                    COpenObject writable(ent, ZcDb::kForWrite);
                    ZcDbPoint* changed = writable.as<ZcDbPoint>();
                    if (changed == nullptr || changed->setOwnXData(block.chain()) != Zcad::eOk)
                        return false;
                }
            }
            taken.insert(numberKey(number));
            return true;
        },
        false);
}

namespace {

// A listed point that takes part in the duplicate check: its index and plan
// position, and what decides which of two coincident points stays.
struct DupCandidate {
    int index;
    double x, y;
    bool segmentEnd = false;
    bool noCode = false;
    bool ranked = false; // segmentEnd and noCode are known
};

// The indices of the points that give way to a coincident one. rank fills
// segmentEnd and noCode of a point not yet ranked: only points of a
// coincident pair are asked.
std::set<int> pickDuplicates(std::vector<DupCandidate>& points,
                             const std::function<void(DupCandidate&)>& rank)
{
    std::stable_sort(points.begin(), points.end(),
                     [](const DupCandidate& a, const DupCandidate& b) {
                         return a.x < b.x || (a.x == b.x && a.y < b.y);
                     });
    // Every pair closer than 1e-8 is compared, not only neighbours in the
    // sorted order: a point between two coincident ones in x order must not
    // hide them from each other.
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    for (std::size_t a = 0; a < points.size(); ++a)
        for (std::size_t b = a + 1; b < points.size() && points[b].x - points[a].x < 1e-8; ++b)
            if (std::hypot(points[b].x - points[a].x, points[b].y - points[a].y) < 1e-8)
                pairs.emplace_back(a, b);
    // Of two coincident points the one kept is, in this order: the end of a
    // segment, the one with a code, the one listed first.
    auto picked = [&](std::size_t ia, std::size_t ib) {
        for (DupCandidate* c : {&points[ia], &points[ib]})
            if (!c->ranked) {
                rank(*c);
                c->ranked = true;
            }
        const DupCandidate& a = points[ia];
        const DupCandidate& b = points[ib];
        if (a.segmentEnd != b.segmentEnd)
            return a.segmentEnd ? b.index : a.index;
        if (a.noCode != b.noCode)
            return a.noCode ? a.index : b.index;
        return std::max(a.index, b.index);
    };
    std::set<int> pick;
    for (const auto& [a, b] : pairs)
        pick.insert(picked(a, b));
    return pick;
}

// Marks the points of pick with attrNoTin; each joins settled. Returns the
// number marked.
int markDuplicates(CSiteWork& sw, const std::set<int>& pick, std::set<int>& settled)
{
    ProgressMeterGuard meter;
    meter.start();
    long long done = 0;
    int marked = 0;
    for (int index : pick) {
        settled.insert(index);
        SurvPoint pt;
        const CString& handle = sw.pointHandles[std::size_t(index)];
        if (sw.getPointData(handle, pt) == 0 && sw.setPtAttrib(pt, attrNoTin, 1, true) == 0)
            ++marked;
        else
            zcutPrintf(site::kMsgNotMarkedDuplicate, handle.GetString());
        meter.setProgress(++done, static_cast<long long>(pick.size()));
    }
    return marked;
}

} // namespace

int CSiteWork::deleteDupPts()
{
    std::unordered_set<std::wstring> segmentEnds;
    for (const ConnectData& seg : segments) {
        segmentEnds.insert(seg.pt1Handle);
        segmentEnds.insert(seg.pt2Handle);
    }
    // Points already settled in this run are not compared again, also when
    // they could not be rewritten, so that such a point cannot keep the
    // check going for ever.
    std::set<int> settled;
    int marked = 0;
    for (;;) {
        std::vector<DupCandidate> points;
        for (std::size_t i = 0; i < pointHandles.size(); ++i) {
            SurvPoint pt;
            if (settled.count(static_cast<int>(i)) || getPointData(pointHandles[i], pt) != 0 ||
                (pt.attrib & (attrPurge | attrNoTin)) != 0)
                continue;
            points.push_back({static_cast<int>(i), pt.x, pt.y, segmentEnds.count(pt.handle) != 0,
                              pt.code[0] == L'\0', true});
        }
        const std::set<int> pick = pickDuplicates(points, [](DupCandidate&) {});
        if (pick.empty())
            break;
        marked += markDuplicates(*this, pick, settled);
    }
    return marked;
}

int CSiteWork::deleteDupPts(const std::vector<DupPlace>& places, std::vector<int>& settledOut)
{
    std::unordered_set<std::wstring> segmentEnds;
    for (const ConnectData& seg : segments) {
        segmentEnds.insert(seg.pt1Handle);
        segmentEnds.insert(seg.pt2Handle);
    }
    // A point of a coincident pair is read for its handle and code as the
    // whole check reads it.
    auto rank = [&](DupCandidate& c) {
        SurvPoint pt;
        if (getPointData(pointHandles[std::size_t(c.index)], pt) != 0)
            return;
        c.segmentEnd = segmentEnds.count(pt.handle) != 0;
        c.noCode = pt.code[0] == L'\0';
    };
    std::vector<DupCandidate> points;
    points.reserve(places.size());
    for (const DupPlace& p : places)
        points.push_back({p.index, p.x, p.y});
    // A point marked leaves the check with attrNoTin, one that could not be
    // rewritten as settled: the next round is the rest of this one.
    std::set<int> settled;
    int marked = 0;
    for (;;) {
        const std::set<int> pick = pickDuplicates(points, rank);
        if (pick.empty())
            break;
        marked += markDuplicates(*this, pick, settled);
        std::erase_if(points, [&](const DupCandidate& c) { return pick.count(c.index) != 0; });
    }
    settledOut.assign(settled.begin(), settled.end());
    return marked;
}
