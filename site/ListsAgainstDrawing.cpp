// ListsAgainstDrawing.cpp - the survey database's lists set against the
// survey points and segment lines of a drawing.
//
// Both checks walk the model space once, opening each entity once for read,
// and open each listed line and the two points it names once more: a drawing
// of a million survey points is checked in about the time of one walk over
// it. The point list is looked up through handleToIndex (an index of its
// own only where the map is out of step with it), with one byte a listed
// point beside it; nothing of the size of the drawing is copied but the
// model space's ids, and the stored point list is read in place.
#include "CSiteWork.h"

#include <cmath>
#include <cwchar>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "COpenObject.h"
#include "HostRbChain.h"
#include "SegmentPrivate.h"
#include "SitePrivate.h"
#include "SiteUtil.h"
#include "ZcDbEntities.h"
#include "ZcDbObjects.h"

namespace {

std::vector<ZcDbObjectId> modelSpace(ZcDbDatabase* db)
{
    COpenObjectOf<ZcDbBlockTableRecord> ms(db->modelSpaceId());
    if (!ms.isOpen())
        return {};
    return ms->entityIds();
}

// The segment block of a line as getSegmentData reads it: true for a
// complete record (its line handle the line's).
bool readSegmentLine(const ZcDbLine& line, const wchar_t* app, ConnectData& rec)
{
    rec = ConnectData();
    const host::RbChain xdata = site::segmentXData(line, app);
    if (!xdata || qvReadSegmentXData(xdata.get(), rec) != 0)
        return false;
    line.handle().getIntoAsciiBuffer(rec.lineHandle, 17);
    return true;
}

bool sameRecord(const ConnectData& a, const ConnectData& b)
{
    return site::sameHandle(a.lineHandle, b.lineHandle) &&
           site::sameHandle(a.pt1Handle, b.pt1Handle) &&
           site::sameHandle(a.pt2Handle, b.pt2Handle) && a.brk == b.brk;
}

// An entity of db's model space named by a handle text, open for read
// (null when there is none, or it is erased or lies elsewhere).
class ModelSpaceEntity {
public:
    ModelSpaceEntity(ZcDbDatabase* db, const wchar_t* handle)
    {
        ZcDbObjectId id;
        if (SiteUtil::handleStrToObjId(handle, id, db) != 0)
            return;
        mOpen = std::make_unique<COpenObjectOf<ZcDbEntity>>(id, ZcDb::kForRead);
        if (mOpen->isOpen() && mOpen->get()->ownerId() == db->modelSpaceId())
            mEnt = mOpen->get();
    }
    template <class T> const T* as() const { return mEnt ? T::cast(mEnt) : nullptr; }

private:
    std::unique_ptr<COpenObjectOf<ZcDbEntity>> mOpen;
    const ZcDbEntity* mEnt = nullptr;
};

// Whether the survey points of two handles are those that the segment
// collector finds at a line's ends (site::pointsAt), one at each end in
// either order: visible points on layers that are shown, not marked for
// removal or added by a triangulation, within the pick tolerance in plan.
class PointsAtEnds {
public:
    PointsAtEnds(ZcDbDatabase* db, const wchar_t* app) : mDb(db), mApp(app) {}
    bool at(const wchar_t* pt1, const wchar_t* pt2, const ZcGePoint3d& start,
            const ZcGePoint3d& end)
    {
        SurvPoint a, b;
        if (!collected(pt1, a) || !collected(pt2, b))
            return false;
        auto near = [](const SurvPoint& pt, const ZcGePoint3d& p) {
            return std::hypot(pt.x - p.x, pt.y - p.y) <= site::kPickTolerance;
        };
        return (near(a, start) && near(b, end)) || (near(a, end) && near(b, start));
    }

private:
    // The point of the handle, read once, where the collector would take it.
    bool collected(const wchar_t* handle, SurvPoint& pt)
    {
        const ModelSpaceEntity open(mDb, handle);
        const ZcDbPoint* point = open.as<ZcDbPoint>();
        return point != nullptr && site::readOpenPoint(*point, mApp, pt) &&
               (pt.attrib & (attrPurge | attrPurge2)) == 0 &&
               point->visibility() == ZcDb::kVisible && !mHidden.holds(*point);
    }

    ZcDbDatabase* mDb;
    const wchar_t* mApp;
    site::HiddenLayers mHidden;
};

// The survey points of the model space that a rebuild lists (readable and
// not on a locked layer), in the order of the walk, each looked up in the
// point list. False when one is not listed, when the list is not in step
// with its map, or when the drawing holds another number of them.
bool listedInWalkOrder(const CSiteWork& site, const std::vector<ZcDbObjectId>& ids,
                       std::vector<int>& places)
{
    if (!site::listIsPositional(site))
        return false;
    places.reserve(site.pointHandles.size());
    site::LockedLayers locked;
    std::wstring key;
    for (const ZcDbObjectId& id : ids) {
        if (id.isErased())
            continue;
        COpenObjectOf<ZcDbPoint> open(id, ZcDb::kForRead);
        SurvPoint pt;
        if (!open.isOpen() || !site::readOpenPoint(*open.get(), site.appName, pt) ||
            locked.holds(*open.get()))
            continue;
        key.assign(pt.handle);
        const auto listed = site.handleToIndex.find(key);
        if (listed == site.handleToIndex.end() || places.size() == site.pointHandles.size())
            return false;
        places.push_back(listed->second);
    }
    return places.size() == site.pointHandles.size();
}

// Whether the places of the walk's points are those a rebuild gives them:
// the points of the stored list first, in its order, then the others in
// the collector's order (the walk's, from its end).
bool inRebuiltOrder(const CSiteWork& site, ZcDbDatabase* db, const std::vector<int>& places)
{
    // A store written from these lists holds them in their order: each
    // stored handle is then the next listed one, and only the stored points
    // no longer listed are kept aside, to tell a handle stored twice.
    std::size_t next = 0;
    bool otherOrder = false;
    std::unordered_set<std::wstring> unlisted;
    const bool read = site::visitStoredPoints(db, [&](const std::wstring& handle) {
        if (next < site.pointHandles.size() && site.pointHandles[next].str() == handle) {
            ++next;
            return true;
        }
        // Listed elsewhere (or stored twice): a rebuild either orders the
        // list otherwise or takes the store for broken.
        if (site.handleToIndex.count(handle) != 0) {
            otherOrder = true;
            return false;
        }
        return unlisted.insert(handle).second;
    });
    if (otherOrder)
        return false;
    // Without a store, or with a broken one, a rebuild keeps the
    // collector's order.
    if (!read)
        next = 0;
    // Every listed point is one of the walk's: those at places below next
    // are the stored ones, just seen in order.
    const std::size_t firstUnstored = next;
    for (auto p = places.rbegin(); p != places.rend(); ++p) {
        if (static_cast<std::size_t>(*p) < firstUnstored)
            continue;
        if (*p != static_cast<int>(next))
            return false;
        ++next;
    }
    return next == site.pointHandles.size();
}

// Whether the segment and break lists are those extractSegments makes of
// the model space: each line with a complete segment block, in the order
// the collector meets them (the walk's, from its end), its record as its
// tags give it, the two points it names lying one at each end, so that the
// collector keeps the record as it is; the break list, those of them that
// are break lines, in the same order.
bool segmentsAsCollected(const CSiteWork& site, ZcDbDatabase* db,
                         const std::vector<ZcDbObjectId>& ids)
{
    PointsAtEnds ends(db, site.appName);
    std::size_t next = 0, nextBreak = 0;
    for (auto id = ids.rbegin(); id != ids.rend(); ++id) {
        if (id->isErased())
            continue;
        COpenObjectOf<ZcDbLine> open(*id, ZcDb::kForRead);
        ConnectData rec;
        if (!open.isOpen() || !readSegmentLine(*open.get(), site.appName, rec))
            continue;
        if (next == site.segments.size() || !sameRecord(rec, site.segments[next]))
            return false;
        const ZcGePoint3d start = open->startPoint(), end = open->endPoint();
        open.close();
        if (!ends.at(rec.pt1Handle, rec.pt2Handle, start, end))
            return false;
        ++next;
        if (rec.brk) {
            if (nextBreak == site.breakList.size() || !sameRecord(rec, site.breakList[nextBreak]))
                return false;
            ++nextBreak;
        }
    }
    return next == site.segments.size() && nextBreak == site.breakList.size();
}

// The place of a handle in the point list: through handleToIndex where it
// is in step with the list (as every command leaves it), else through an
// index of the list's own, which also tells a handle listed twice.
class ListedPlaces {
public:
    explicit ListedPlaces(const CSiteWork& site) : mSite(site)
    {
        if (site::listIsPositional(site))
            return;
        mOwn.reserve(site.pointHandles.size());
        for (std::size_t i = 0; i < site.pointHandles.size(); ++i)
            mTwice =
                !mOwn.emplace(site.pointHandles[i].str(), static_cast<int>(i)).second || mTwice;
        mUseOwn = true;
    }
    bool listedTwice() const { return mTwice; }
    int of(const std::wstring& handle) const
    {
        if (mUseOwn) {
            const auto it = mOwn.find(handle);
            return it == mOwn.end() ? -1 : it->second;
        }
        const auto it = mSite.handleToIndex.find(handle);
        return it == mSite.handleToIndex.end() ? -1 : it->second;
    }

private:
    const CSiteWork& mSite;
    std::unordered_map<std::wstring, int> mOwn;
    bool mUseOwn = false;
    bool mTwice = false;
};

// The cause of a listed segment or break line that is not as its line says.
site::ListsFit lineFit(ZcDbDatabase* db, const wchar_t* app, const ConnectData& listed)
{
    const ModelSpaceEntity open(db, listed.lineHandle);
    const ZcDbLine* line = open.as<ZcDbLine>();
    if (line == nullptr)
        return site::ListsFit::kErasedLines;
    ConnectData rec;
    return readSegmentLine(*line, app, rec) && sameRecord(rec, listed)
               ? site::ListsFit::kSame
               : site::ListsFit::kOtherLines;
}

} // namespace

bool site::listsAsRebuilt(const CSiteWork& site, ZcDbDatabase* db)
{
    if (db == nullptr)
        return false;
    try {
        const std::vector<ZcDbObjectId> ids = modelSpace(db);
        std::vector<int> places;
        return listedInWalkOrder(site, ids, places) && inRebuiltOrder(site, db, places) &&
               segmentsAsCollected(site, db, ids);
    } catch (const std::bad_alloc&) {
        // Lists that cannot be checked are rebuilt.
        return false;
    }
}

site::ListsFit site::listsFitDrawing(const CSiteWork& site, ZcDbDatabase* db)
{
    if (db == nullptr)
        return ListsFit::kErasedPoints;
    const ListedPlaces places(site);
    if (places.listedTwice())
        return ListsFit::kBrokenList;
    // Which listed points the walk finds: one byte each.
    std::vector<char> found(site.pointHandles.size(), 0);
    std::size_t foundCount = 0;
    bool unlisted = false;
    site::LockedLayers locked;
    std::wstring key;
    for (const ZcDbObjectId& id : modelSpace(db)) {
        if (id.isErased())
            continue;
        COpenObjectOf<ZcDbPoint> open(id, ZcDb::kForRead);
        SurvPoint pt;
        if (!open.isOpen() || !readOpenPoint(*open.get(), site.appName, pt))
            continue;
        key.assign(pt.handle);
        const int listed = places.of(key);
        if (listed < 0) {
            // A rebuild leaves a point on a locked layer out as well.
            unlisted = unlisted || !locked.holds(*open.get());
        } else if (found[static_cast<std::size_t>(listed)] == 0) {
            found[static_cast<std::size_t>(listed)] = 1;
            ++foundCount;
        }
    }
    if (foundCount != site.pointHandles.size())
        return ListsFit::kErasedPoints;
    if (unlisted)
        return ListsFit::kUnlistedPoints;
    ListsFit lines = ListsFit::kSame;
    std::size_t breaks = 0;
    for (const ConnectData& s : site.segments) {
        breaks += s.brk ? 1 : 0;
        const ListsFit fit = lineFit(db, site.appName, s);
        if (fit == ListsFit::kErasedLines)
            return fit;
        if (fit != ListsFit::kSame)
            lines = fit;
    }
    // The break list copies the segments flagged as break lines, in their
    // order: an entry that is the next of them was set against its line
    // above.
    std::size_t flagged = 0;
    for (const ConnectData& b : site.breakList) {
        while (flagged < site.segments.size() && !site.segments[flagged].brk)
            ++flagged;
        if (flagged < site.segments.size() && sameRecord(b, site.segments[flagged])) {
            ++flagged;
            continue;
        }
        const ListsFit fit = lineFit(db, site.appName, b);
        if (fit == ListsFit::kErasedLines)
            return fit;
        if (fit != ListsFit::kSame || !b.brk)
            lines = ListsFit::kOtherLines;
    }
    if (breaks != site.breakList.size())
        lines = ListsFit::kOtherLines;
    return lines;
}
