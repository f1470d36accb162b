// SurvPoints.cpp - survey points as tagged POINT entities: creating,
// rewriting, reading and deleting them, their attribute bits, the point
// list with its handle map, and the natural order of point numbers.
//
// The point list is an index over entities the user can edit with the
// host's own commands, so every reader here goes back to the entity and its
// block; the list only says which entities are survey points and in what
// order.
#include "CSiteWork.h"

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <map>
#include <new>
#include <string>
#include <string_view>

#include "CatchReport.h"
#include "COpenObject.h"
#include "HostRbChain.h"
#include "SitePrivate.h"
#include "HeldSelectionSet.h"
#include "SiteUtil.h"
#include "ZcDbEntities.h"
#include "ZcDbObjects.h"
#include "ZcEd.h"

namespace {

// The layer of db named layerName; a missing one is created with the
// colour and linetype the code table gives the code (7 and CONTINUOUS when
// it has no entry).
int ensurePointLayer(CSiteWork& site, ZcDbDatabase* db, const std::wstring& layerName,
                     const wchar_t* code, ZcDbObjectId& layerId)
{
    {
        COpenObjectOf<ZcDbLayerTable> table(db->layerTableId());
        if (table.isOpen() && table->getAt(layerName.c_str(), layerId) == Zcad::eOk)
            return 0;
    }
    int color = 7;
    std::wstring linetype = L"CONTINUOUS";
    wchar_t root[33] = {};
    if (code && *code && !site.codeTable.empty()) {
        const int entry = site.getCodeRoot(code, root);
        if (entry >= 0 && entry < static_cast<int>(site.codeTable.size())) {
            color = site.codeTable[std::size_t(entry)].color;
            if (site.codeTable[std::size_t(entry)].linetype[0] != L'\0')
                linetype = site.codeTable[std::size_t(entry)].linetype;
        }
    }
    return SiteUtil::createLayer(layerName.c_str(), color, layerId, linetype.c_str(), db);
}

} // namespace

std::wstring site::layerNameFor(std::wstring_view code)
{
    std::wstring name(code.substr(0, std::min<std::size_t>(code.size(), 255)));
    for (wchar_t& c : name)
        if (std::wcschr(L"<>/\\\":;?|,=`*", c) != nullptr || c < 0x20)
            c = L'_';
    return name;
}

int CSiteWork::createQVPoint(double x, double y, double z, const wchar_t* layer, ZcDbObjectId& id,
                             int& attrib, const wchar_t* code, const wchar_t* pointNo,
                             wchar_t* handle, ZcDbDatabase* db)
{
    return site::createPointOnLayer(*this, x, y, z, layer, ZcDbObjectId(), id, attrib, code,
                                    pointNo, handle, db);
}

site::ModelSpaceAppender::ModelSpaceAppender(ZcDbDatabase* db) : mDb(db) {}

site::ModelSpaceAppender::~ModelSpaceAppender()
{
    close();
}

void site::ModelSpaceAppender::close()
{
    if (mSpace != nullptr)
        mSpace->close();
    mSpace = nullptr;
}

int site::ModelSpaceAppender::append(ZcDbObjectId& id, ZcDbEntity* ent)
{
    id.setNull();
    if (ent == nullptr || mDb == nullptr || !ent->objectId().isNull())
        return SiteUtil::appendEntity(id, ent, nullptr, mDb, false);
    if (mSpace == nullptr) {
        ZcDbBlockTableRecord* space = nullptr;
        if (zcdbOpenObject(space, mDb->modelSpaceId(), ZcDb::kForWrite) != Zcad::eOk)
            return SiteUtil::appendEntity(id, ent, nullptr, mDb, false);
        mSpace = space;
    }
    if (mSpace->appendZcDbEntity(id, ent) == Zcad::eOk)
        return 0;
    id.setNull();
    close();
    return SiteUtil::appendEntity(id, ent, nullptr, mDb, false);
}

int site::createPointOnLayer(CSiteWork& site, double x, double y, double z, const wchar_t* layer,
                             ZcDbObjectId layerId, ZcDbObjectId& id, int& attrib,
                             const wchar_t* code, const wchar_t* pointNo, wchar_t* handle,
                             ZcDbDatabase* db, ModelSpaceAppender* space)
{
    if (db == nullptr)
        db = zcdbHostApplicationServices()->workingDatabase();
    if (db == nullptr)
        return RTERROR;
    ZcDbPoint* point = nullptr;
    try {
        point = new ZcDbPoint(ZcGePoint3d(x, y, z));
    } catch (const std::bad_alloc&) {
        qv::report::caught(L"CSiteWork::createQVPoint");
        return Zcad::eOutOfMemory;
    }
    try {
        // The layer is made in the database the point goes to, under a name
        // the host accepts for any code. A layer the caller found there
        // already saves the look-up by name, as long as it is still there.
        if (layerId.isNull() || layerId.database() != db || !layerId.isValid() ||
            layerId.isErased()) {
            std::wstring layerName = site::layerNameFor(site::orEmpty(layer));
            if (layerName.empty())
                layerName = kNoCodeLayer;
            if (ensurePointLayer(site, db, layerName, code, layerId) != 0) {
                delete point;
                return RTERROR;
            }
        }
        attrib = qvMultiCodeAttrib(code, attrib);
        // Each point's tag holds its own number: no other object shares it.
        const site::PointBlock block(QV_APP_NAME, code, pointNo, attrib);
        const Zcad::ErrorStatus es = point->setOwnXData(block.chain());
        if (es != Zcad::eOk) {
            delete point;
            return es == Zcad::eOutOfMemory ? int(Zcad::eOutOfMemory) : RTERROR;
        }
        // No block name: model space without comparing its name each time.
        if (space != nullptr && space->database() != db)
            space = nullptr;
        const int appendedStatus = space != nullptr
                                       ? space->append(id, point)
                                       : SiteUtil::appendEntity(id, point, nullptr, db, false);
        if (appendedStatus != 0) {
            delete point;
            return RTERROR;
        }
        COpenObjectOf<ZcDbPoint> appended(point);
        // The layer by its id once the point is in the drawing: a free
        // entity would carry the layer's name to be looked up again when it
        // is appended, a million times over in a large survey.
        if (point->setLayer(layerId) != Zcad::eOk) {
            appended.close();
            // Erasing it may need its owner.
            if (space != nullptr)
                space->close();
            // A point whose layer cannot be set is not left in the drawing.
            (void)SiteUtil::deleteEntity(id);
            id.setNull();
            return RTERROR;
        }
        if (handle != nullptr)
            point->handle().getIntoAsciiBuffer(handle, 17);
        return 0;
    } catch (const std::bad_alloc&) {
        qv::report::caught(L"CSiteWork::createQVPoint");
        return Zcad::eOutOfMemory;
    } catch (...) {
        qv::report::caught(L"CSiteWork::createQVPoint");
        return RTERROR;
    }
}

int CSiteWork::modifyQVPoint(SurvPoint& pt)
{
    try {
        ads_name ename;
        ZcDbObjectId id;
        if (zcdbHandEnt(pt.handle, ename) != RTNORM || zcdbGetObjectId(id, ename) != Zcad::eOk)
            return RTERROR;
        COpenObject open(id, ZcDb::kForWrite);
        if (open.error != Zcad::eOk)
            return open.error;
        ZcDbPoint* point = open.as<ZcDbPoint>();
        if (point == nullptr)
            return RTERROR;
        const site::PointBlock block(appName, pt.code, pt.pointNo, pt.attrib);
        const Zcad::ErrorStatus moved = point->setPosition(ZcGePoint3d(pt.x, pt.y, pt.z));
        const Zcad::ErrorStatus tagged = point->setOwnXData(block.chain());
        return moved == Zcad::eOk && tagged == Zcad::eOk ? 0 : RTERROR;
    } catch (...) {
        qv::report::caught(L"CSiteWork::modifyQVPoint");
        return RTERROR;
    }
}

bool site::readOpenPoint(const ZcDbPoint& point, const wchar_t* appName, SurvPoint& pt)
{
    pt = SurvPoint();
    const ZcGePoint3d p = point.position();
    pt.x = p.x;
    pt.y = p.y;
    pt.z = p.z;
    // Terrain builds read every point of the drawing: the block is read
    // where the host keeps it, and only the rare block the in-place reader
    // leaves alone costs a chain.
    const site::BlockRead block = site::readPointBlock(point, appName, pt);
    if (block == site::BlockRead::kNoBlock)
        return false;
    pt.index = -1;
    point.handle().getIntoAsciiBuffer(pt.handle, 17);
    if (block == site::BlockRead::kRead)
        return true;
    std::wmemset(pt.code, L'\0', std::size(pt.code));
    std::wmemset(pt.pointNo, L'\0', std::size(pt.pointNo));
    pt.attrib = 0;
    const host::RbChain xdata(point.xData(appName));
    return xdata && qvReadPointXData(xdata.get(), pt);
}

// getPointData but for the index, left -1; named tells whether the point
// was read as far as its handle, whose index getPointData then looks up.
static int readPoint(const ads_name ent, const wchar_t* appName, SurvPoint& pt, bool& named)
{
    named = false;
    try {
        COpenObject open(ent, ZcDb::kForRead);
        if (open.error != Zcad::eOk)
            return RTERROR;
        const ZcDbPoint* point = open.as<ZcDbPoint>();
        if (point == nullptr)
            return RTERROR;
        const bool read = site::readOpenPoint(*point, appName, pt);
        named = pt.handle[0] != L'\0';
        open.close();
        return read ? 0 : RTERROR;
    } catch (...) {
        qv::report::caught(L"CSiteWork::getPointData");
        return RTERROR;
    }
}

int CSiteWork::getPointData(const ads_name ent, SurvPoint& pt)
{
    bool named = false;
    const int read = readPoint(ent, appName, pt, named);
    try {
        if (named)
            pt.index = getPtIndex(pt.handle);
    } catch (...) {
        qv::report::caught(L"CSiteWork::getPointData");
        return RTERROR;
    }
    return read;
}

// The entity of a handle text as getPointData(const CString&) finds it: 0,
// or what it answers.
static int pointEntity(const CString& handle, ads_name ename)
{
    if (handle.IsEmpty())
        return 3;
    ZcDbObjectId id;
    const int found = SiteUtil::handleStrToObjId(handle, id, nullptr);
    if (found != 0)
        return found;
    return zcdbGetZdsName(ename, id);
}

int CSiteWork::getPointData(const CString& handle, SurvPoint& pt)
{
    ads_name ename;
    if (const int found = pointEntity(handle, ename); found != 0)
        return found;
    return getPointData(ename, pt);
}

bool site::listIsPositional(const CSiteWork& site)
{
    if (site.handleToIndex.size() != site.pointHandles.size())
        return false;
    for (const auto& [handle, index] : site.handleToIndex)
        if (index < 0 || static_cast<std::size_t>(index) >= site.pointHandles.size() ||
            site.pointHandles[static_cast<std::size_t>(index)].str() != handle)
            return false;
    // n distinct handles at n positions, each naming its own: every
    // position's handle maps to it.
    return true;
}

int site::readListedPoint(CSiteWork& site, int index, SurvPoint& pt)
{
    const CString& handle = site.pointHandles[static_cast<std::size_t>(index)];
    ads_name ename;
    if (const int found = pointEntity(handle, ename); found != 0)
        return found;
    bool named = false;
    const int read = readPoint(ename, site.appName, pt, named);
    if (named) {
        if (handle.str() == pt.handle) {
            pt.index = index;
        } else {
            try {
                pt.index = site.getPtIndex(pt.handle);
            } catch (...) {
                qv::report::caught(L"CSiteWork::getPointData");
                return RTERROR;
            }
        }
    }
    return read;
}

// ---------------------------------------------------------------------------
// Attribute bits.

int CSiteWork::getPtAttrib(SurvPoint pt, int mask)
{
    return (pt.attrib & mask) == mask ? 1 : 0;
}

int CSiteWork::getPtAttrib(int index, int mask)
{
    if (index < 0 || index >= GetNOfPts())
        return RTERROR;
    SurvPoint pt;
    if (getPointData(pointHandles[std::size_t(index)], pt) != 0)
        return RTERROR;
    return getPtAttrib(pt, mask);
}

int CSiteWork::setPtAttrib(SurvPoint& pt, int mask, int value, bool write)
{
    try {
        const int before = pt.attrib;
        if (value == 1)
            pt.attrib |= mask;
        else if ((pt.attrib & mask) == mask)
            pt.attrib &= ~mask;
        const bool changed = value == 1 || pt.attrib != before;
        if (write && changed && modifyQVPoint(pt) != 0) {
            // The drawing still holds the old bits: so does the caller's copy.
            pt.attrib = before;
            return RTERROR;
        }
        return 0;
    } catch (...) {
        qv::report::caught(L"CSiteWork::setPtAttrib");
        return RTERROR;
    }
}

int CSiteWork::setPtAttrib(int index, int mask, int value, bool write)
{
    if (index < 0 || index >= GetNOfPts())
        return RTERROR;
    SurvPoint pt;
    if (getPointData(pointHandles[std::size_t(index)], pt) != 0)
        return RTERROR;
    return setPtAttrib(pt, mask, value, write);
}

// ---------------------------------------------------------------------------
// The point list.

int CSiteWork::getPtIndex(const wchar_t* handle)
{
    if (handle == nullptr)
        return -1;
    // Every point read looks its handle up: the key lives on between calls
    // so that a look-up costs no allocation (a handle is longer than the
    // few characters a wide string holds in place). One for the process:
    // the host and its plug-ins run on one thread, and a thread's own
    // variable in a library loaded with a plug-in lives in thread storage
    // allocated at run time, which the leak checker of the sanitizer build
    // misreads (the check crashes at exit).
    static std::wstring key;
    key.assign(handle);
    const auto it = handleToIndex.find(key);
    return it == handleToIndex.end() ? -1 : it->second;
}

int CSiteWork::getPtIndex(const wchar_t* handle, std::vector<SurvPoint>& pts)
{
    if (handle == nullptr)
        return -1;
    for (std::size_t i = 0; i < pts.size(); ++i)
        if (std::wcscmp(pts[i].handle, handle) == 0)
            return static_cast<int>(i);
    return -1;
}

int CSiteWork::GetNOfPts()
{
    return static_cast<int>(pointHandles.size());
}

bool CSiteWork::GetPtHandle(int index, wchar_t* out)
{
    if (out == nullptr || index < 0 || index >= GetNOfPts())
        return false;
    std::wcsncpy(out, pointHandles[std::size_t(index)], 16);
    out[16] = L'\0';
    return true;
}

namespace {

// Lists pt as enlistPt does, inserting its handle into the map with the hint
// where it most likely goes (just before `hint`). The map checks the hint
// against the neighbouring keys and searches as usual when it is wrong, so
// the hint costs nothing but saves the search from the root, which over a
// large import costs more than the rest of the listing. The element of the
// handle is returned.
std::map<std::wstring, int>::iterator listHandle(CSiteWork& site, SurvPoint& pt,
                                                 std::map<std::wstring, int>::iterator hint)
{
    // A handle listed already keeps its place, so that the map stays one
    // entry per listed handle.
    const std::size_t before = site.handleToIndex.size();
    const std::wstring_view handle(pt.handle);
    const auto it = site.handleToIndex.emplace_hint(hint, handle, site.GetNOfPts());
    pt.index = it->second;
    if (site.handleToIndex.size() != before) {
        try {
            site.pointHandles.emplace_back(handle);
        } catch (...) {
            site.handleToIndex.erase(it);
            throw;
        }
    }
    return it;
}

} // namespace

void CSiteWork::enlistPt(SurvPoint& pt)
{
    // The drawing hands out ever larger handles, and upper-case hex texts of
    // one length sort as their values do: a new point's handle usually sorts
    // after every key.
    listHandle(*this, pt, handleToIndex.end());
}

site::PointLister::PointLister(CSiteWork& site) : mSite(site), mNext(site.handleToIndex.end()) {}

void site::PointLister::enlist(SurvPoint& pt)
{
    // Once the handles have grown a digit, the last key (FFFF) no longer
    // sorts before the new ones (1000A): each goes right after the one
    // listed before it instead.
    mNext = std::next(listHandle(mSite, pt, mNext));
}

void site::PointLister::expect(std::size_t more) noexcept
{
    std::vector<CString>& list = mSite.pointHandles;
    if (list.capacity() - list.size() >= more)
        return;
    try {
        list.reserve(list.size() + more);
    } catch (...) {
        // Growing as it goes still lists every point.
    }
}

void CSiteWork::AddAPointToList(const wchar_t* handle)
{
    SurvPoint pt;
    qv::text::copyText(pt.handle, handle);
    enlistPt(pt);
}

void CSiteWork::unlistPt(int index)
{
    if (index < 0 || index >= GetNOfPts())
        return;
    pointHandles.erase(pointHandles.begin() + index);
    site::rebuildHandleMap(*this);
}

void CSiteWork::unlistPt(const wchar_t* handle)
{
    unlistPt(getPtIndex(handle));
}

void CSiteWork::clearPointList()
{
    pointHandles.clear();
    handleToIndex.clear();
}

void site::rebuildHandleMap(CSiteWork& site)
{
    site.handleToIndex.clear();
    // Each handle is tried right after the one entered before it, where the
    // drawing's ever larger handles mostly go (see PointLister).
    auto next = site.handleToIndex.end();
    for (std::size_t i = 0; i < site.pointHandles.size(); ++i)
        next = std::next(site.handleToIndex.insert_or_assign(next, site.pointHandles[i].str(),
                                                             static_cast<int>(i)));
}

bool site::isSegmentEnd(const CSiteWork& site, const wchar_t* handle)
{
    for (const ConnectData& seg : site.segments)
        if (std::wcscmp(seg.pt1Handle, handle) == 0 || std::wcscmp(seg.pt2Handle, handle) == 0)
            return true;
    return false;
}

int CSiteWork::FAddAPoint(double x, double y, double z, const wchar_t* layer, int enlist,
                          const wchar_t* code, const wchar_t* pointNo, ZcDbDatabase* db)
{
    int attrib = 0;
    ZcDbObjectId id;
    SurvPoint pt;
    const int made =
        createQVPoint(x, y, z, layer, id, attrib, site::orEmpty(code), pointNo, pt.handle, db);
    if (made != 0)
        return made;
    if (enlist != 0 && site::isWorkingDatabase(db)) {
        try {
            enlistPt(pt);
        } catch (const std::bad_alloc&) {
            qv::report::caught(L"CSiteWork::FAddAPoint");
            return Zcad::eOutOfMemory;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Deleting points.

int CSiteWork::deleteASurvPts(const wchar_t* handle)
{
    ZcDbObjectId id;
    if (SiteUtil::handleStrToObjId(handle, id, nullptr) != 0)
        return 3;
    return deleteASurvPts(id);
}

int CSiteWork::deleteASurvPts(ZcDbObjectId id)
{
    ads_name ename;
    if (!SiteUtil::IsEntity(id, L"POINT") || zcdbGetZdsName(ename, id) != Zcad::eOk)
        return 3;
    SurvPoint pt;
    if (getPointData(ename, pt) != 0)
        return SiteUtil::deleteEntity(id) == 0 ? 0 : RTERROR;
    site::PointDeletion* batch = site::PointDeletion::runningOn(*this);
    if (batch ? batch->endsSegment(pt.handle) : site::isSegmentEnd(*this, pt.handle))
        return RTERROR;
    if (SiteUtil::deleteEntity(id) != 0)
        return RTERROR;
    if (batch)
        batch->deleted(pt.handle);
    else
        unlistPt(pt.handle);
    return 0;
}

// ---------------------------------------------------------------------------
// Deleting many points.

namespace {

site::PointDeletion* gRunningDeletion = nullptr;

} // namespace

site::PointDeletion::PointDeletion(CSiteWork& site) : mSite(site)
{
    if (gRunningDeletion != nullptr)
        return;
    mMarks.assign(site.pointHandles.size(), 0);
    mPositional = listIsPositional(site);
    mEnds.reserve(2 * site.segments.size());
    for (const ConnectData& seg : site.segments) {
        mEnds.emplace_back(seg.pt1Handle);
        mEnds.emplace_back(seg.pt2Handle);
    }
    std::sort(mEnds.begin(), mEnds.end());
    mSegments = site.segments.data();
    mSegmentCount = site.segments.size();
    mRunning = true;
    gRunningDeletion = this;
}

site::PointDeletion::~PointDeletion()
{
    if (!mRunning)
        return;
    finish();
    gRunningDeletion = nullptr;
}

site::PointDeletion* site::PointDeletion::runningOn(const CSiteWork& site) noexcept
{
    return gRunningDeletion != nullptr && &gRunningDeletion->mSite == &site ? gRunningDeletion
                                                                            : nullptr;
}

bool site::PointDeletion::endsSegment(const wchar_t* handle) const
{
    // The ends were read from the segment list as it stood; a list that
    // changed since is asked directly.
    if (mSite.segments.data() != mSegments || mSite.segments.size() != mSegmentCount)
        return isSegmentEnd(mSite, handle);
    return std::binary_search(mEnds.begin(), mEnds.end(), std::wstring_view(handle),
                              [](std::wstring_view a, std::wstring_view b) { return a < b; });
}

void site::PointDeletion::deleted(const wchar_t* handle) noexcept
{
    const int index = mSite.getPtIndex(handle);
    if (index < 0 || static_cast<std::size_t>(index) >= mMarks.size())
        return;
    mMarks[std::size_t(index)] = -1;
    mAny = true;
}

void site::PointDeletion::finish() noexcept
{
    if (!mRunning || !mAny)
        return;
    std::vector<CString>& list = mSite.pointHandles;
    const std::size_t n = std::min(list.size(), mMarks.size());
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (mMarks[i] < 0)
            continue;
        mMarks[i] = static_cast<int>(kept);
        if (kept != i)
            list[kept] = std::move(list[i]);
        ++kept;
    }
    for (std::size_t i = n; i < list.size(); ++i)
        list[kept++] = std::move(list[i]);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(kept), list.end());
    if (mPositional) {
        // Each listed handle is the key of its own position: the deleted
        // ones leave the map and the others move up by the deleted before them.
        auto& map = mSite.handleToIndex;
        for (auto it = map.begin(); it != map.end();) {
            const std::size_t at = static_cast<std::size_t>(it->second);
            const int mark = at < n ? mMarks[at] : it->second;
            if (mark < 0) {
                it = map.erase(it);
            } else {
                it->second = mark;
                ++it;
            }
        }
    } else {
        // As the first deletion one by one would have made it.
        try {
            rebuildHandleMap(mSite);
            mPositional = true;
        } catch (...) {
            mSite.handleToIndex.clear();
            qv::report::caught(L"site::PointDeletion");
        }
    }
    // The marks shrink with the list: no allocation.
    mMarks.assign(list.size(), 0);
    mAny = false;
}

int CSiteWork::deleteAllPoint()
{
    const host::RbChain filter(
        zcutBuildList(RTDXF0, L"POINT", 1001, qv::select::filterLiteral(appName).c_str(), 0));
    // Without its filter the selection would take every entity of the
    // drawing, and all of it would be erased.
    if (!filter) {
        qv::report::noteOutOfMemory();
        return 0;
    }
    HeldSelectionSet ss;
    if (ss.select(L"X", nullptr, nullptr, filter.get()) != RTNORM)
        return 0;
    const long n = ss.length();
    int erased = 0;
    {
        DisplayPause pause;
        ProgressMeterGuard meter;
        meter.start();
        for (long i = 0; i < n; ++i) {
            ads_name ent;
            if (ss.entity(i, ent) && zcdbEntDel(ent) == RTNORM)
                ++erased;
            meter.setProgress(i + 1, n);
        }
    }
    return erased;
}

// ---------------------------------------------------------------------------
// Natural order of point numbers.

namespace {

bool isDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

wchar_t foldCase(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') ? wchar_t(c - L'A' + L'a') : c;
}

// Compares text ignoring the case of ASCII letters: <0, 0, >0.
int compareNoCase(std::wstring_view a, std::wstring_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const wchar_t ca = foldCase(a[i]), cb = foldCase(b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The value of the leading decimal digits of text, compared as numbers of
// any length (no int to overflow): <0, 0, >0.
int compareLeadingNumbers(std::wstring_view a, std::wstring_view b)
{
    auto digits = [](std::wstring_view t) {
        std::size_t end = 0;
        while (end < t.size() && isDigit(t[end]))
            ++end;
        std::size_t start = 0;
        while (start < end && t[start] == L'0')
            ++start;
        return t.substr(start, end - start);
    };
    const std::wstring_view da = digits(a), db = digits(b);
    if (da.size() != db.size())
        return da.size() < db.size() ? -1 : 1;
    const int c = da.compare(db);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The text after the first "-" (else after the first "_"), or the text
// before the separator when nothing follows it.
std::wstring_view separatorSuffix(std::wstring_view rest)
{
    std::size_t sep = rest.find(L'-');
    if (sep == std::wstring_view::npos)
        sep = rest.find(L'_');
    if (sep + 1 < rest.size())
        return rest.substr(sep + 1);
    return rest.substr(0, sep);
}

} // namespace

int site::comparePointNumbers(std::wstring_view a, std::wstring_view b)
{
    const std::size_t da = std::find_if(a.begin(), a.end(), isDigit) - a.begin();
    const std::size_t db = std::find_if(b.begin(), b.end(), isDigit) - b.begin();
    const std::wstring_view prefixA = a.substr(0, da), prefixB = b.substr(0, db);
    const std::wstring_view restA = a.substr(da), restB = b.substr(db);
    if (prefixA.empty() != prefixB.empty())
        return prefixA.empty() ? 1 : -1;
    if (!prefixA.empty()) {
        if (const int c = compareNoCase(prefixA, prefixB))
            return c;
    }
    if (const int c = compareLeadingNumbers(restA, restB))
        return c;
    const bool sepA = restA.find_first_of(L"-_") != std::wstring_view::npos;
    const bool sepB = restB.find_first_of(L"-_") != std::wstring_view::npos;
    if (sepA != sepB)
        return sepA ? 1 : -1;
    if (sepA)
        return compareLeadingNumbers(separatorSuffix(restA), separatorSuffix(restB));
    return compareNoCase(restA, restB);
}

int CSiteWork::GetSortedPtList(std::vector<int>& indices)
{
    indices.clear();
    struct Numbered {
        int index;
        std::wstring number;
    };
    std::vector<Numbered> points;
    points.reserve(pointHandles.size());
    for (std::size_t i = 0; i < pointHandles.size(); ++i) {
        SurvPoint pt;
        if (getPointData(pointHandles[i], pt) == 0)
            points.push_back({static_cast<int>(i), pt.pointNo});
    }
    std::stable_sort(points.begin(), points.end(), [](const Numbered& l, const Numbered& r) {
        return site::comparePointNumbers(l.number, r.number) < 0;
    });
    for (const Numbered& p : points)
        indices.push_back(p.index);
    return static_cast<int>(points.size());
}
