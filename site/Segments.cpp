// Segments.cpp - segments between survey points: the tagged LINE entities,
// the segment and break lists kept in step with them, the break flag,
// segment lines in plan or in space, and crossings of a section line with
// every segment.
//
// A segment's break flag lives in three places: the "BRK=" entry of its
// line, the brk field of its record in the segment list and the presence of
// a copy in the break list. The drawing is written first and the lists
// follow only when the drawing took the change, so a refused write never
// leaves the line and the lists telling different stories.
#include "CSiteWork.h"

#include <algorithm>
#include <cwchar>
#include <memory>
#include <new>
#include <string>

#include "CatchReport.h"
#include "COpenObject.h"
#include "CodePrivate.h"
#include "HostRbChain.h"
#include "SegmentPrivate.h"
#include "SiteUtil.h"
#include "ZcDbEntities.h"

namespace {

// The code a connection of p1 to p2 is drawn with: the shared code, or a
// part of one point's joined code ("W+F") that is the other's code; empty
// when they share none.
std::wstring commonCode(const wchar_t* code1, const wchar_t* code2)
{
    auto hasPart = [](const wchar_t* joined, const wchar_t* code) {
        for (const std::wstring& part : site::codeParts(joined))
            if (qv::text::sameTextNoCase(part, code))
                return true;
        return false;
    };
    if (qv::text::sameTextNoCase(code1, code2) || hasPart(code1, code2))
        return code2;
    if (hasPart(code2, code1))
        return code1;
    return {};
}

// The id of a live object of the drawing named by a handle text.
bool liveObject(const wchar_t* handle, ZcDbObjectId& id)
{
    if (SiteUtil::handleStrToObjId(handle, id) != 0)
        return false;
    COpenObject open(id, ZcDb::kForRead);
    return open.error == Zcad::eOk;
}

// Whether the point list holds the handle and the point reads.
bool listedPoint(CSiteWork& site, const wchar_t* handle, SurvPoint& pt)
{
    return site.getPtIndex(handle) >= 0 && site.getPointData(CString(handle), pt) == 0;
}

// The first record of the list with this line handle.
ConnectData* recordOfLine(std::vector<ConnectData>& list, const wchar_t* lineHandle)
{
    for (ConnectData& rec : list)
        if (site::sameHandle(rec.lineHandle, lineHandle))
            return &rec;
    return nullptr;
}

// Whether two records join the same two points, in either order.
bool samePair(const ConnectData& a, const ConnectData& b)
{
    return (qv::text::sameText(a.pt1Handle, b.pt1Handle) &&
            qv::text::sameText(a.pt2Handle, b.pt2Handle)) ||
           (qv::text::sameText(a.pt1Handle, b.pt2Handle) &&
            qv::text::sameText(a.pt2Handle, b.pt1Handle));
}

// Whether the list holds a record of the same two points, in either order.
bool holdsPair(const std::vector<ConnectData>& list, const ConnectData& rec)
{
    for (const ConnectData& r : list)
        if (samePair(r, rec))
            return true;
    return false;
}

// Walks the segment lines of the drawing (tagged lines of source 100)
// under the progress meter: visit(ent, id) for each.
template <class Visit> void forEachSegmentLine(const wchar_t* app, Visit visit)
{
    host::RbChain filter(
        zcutBuildList(RTDXF0, L"LINE", 1001, qv::select::filterLiteral(app).c_str(), 0));
    HeldSelectionSet ss;
    if (!filter || ss.select(L"X", nullptr, nullptr, filter.get()) != RTNORM)
        return;
    const long n = ss.length();
    ProgressMeterGuard meter;
    meter.start();
    for (long i = 0; i < n; ++i) {
        meter.setProgress(i + 1, n);
        ads_name ent;
        ZcDbObjectId id;
        if (ss.entity(i, ent) && zcdbGetObjectId(id, ent) == Zcad::eOk &&
            SiteUtil::getEntSource(id, app) == srcSegment)
            visit(ent, id);
    }
}

// The number of entities of the drawing the filter selects; the set is
// handed to the caller in ss when given, else freed.
int countSelected(const host::RbChain& filter, ads_name* ss)
{
    HeldSelectionSet set;
    if (!filter || set.select(L"X", nullptr, nullptr, filter.get()) != RTNORM)
        return 0;
    const int n = static_cast<int>(set.length());
    if (ss != nullptr)
        set.handOver(*ss);
    return n;
}

// Position of a survey POINT named by a handle text.
bool pointPosition(const wchar_t* handle, ZcGePoint3d& at)
{
    ZcDbObjectId id;
    if (SiteUtil::handleStrToObjId(handle, id) != 0)
        return false;
    COpenObject open(id, ZcDb::kForRead);
    ZcDbPoint* point = open.as<ZcDbPoint>();
    if (point == nullptr)
        return false;
    at = point->position();
    return true;
}

// Joins p1 to p2 as a block series of code. When p1 has that code and is
// an end of its series, the series is read back, emptied and drawn again
// with p2 added at that end: after its last point, or before its first.
// p2 being the other end of an open series closes it. A closed series that
// grows at an end loses its old closing side, which the new point now
// stands between. Otherwise (p1 inside its series, or in none) a new
// series of the two points is drawn under the next free name. The result
// is that of the drawing, or RTERROR when p1 names no object or its series
// cannot be read.
int seriesConnection(CSiteWork& site, SurvPoint& p1, SurvPoint& p2, const std::wstring& code,
                     const CCodeTemplate& tableEntry)
{
    ZcDbObjectId id;
    if (SiteUtil::handleStrToObjId(p1.handle, id) != 0)
        return RTERROR;
    CCodeTemplate entry = tableEntry;
    wchar_t group[256] = {};
    if (qv::text::sameTextNoCase(p1.code, code) && site.getGroupName(p1, group, 256)) {
        std::vector<CString> handles;
        if (site.getBlockSeriesData(group, handles, entry) != 0)
            return RTERROR;
        auto is = [](const CString& h, const SurvPoint& p) {
            return qv::text::sameText(h.str().c_str(), p.handle);
        };
        const bool closed = entry.closing != 0;
        const bool atFirst = is(handles.front(), p1), atLast = is(handles.back(), p1);
        const bool known = std::any_of(handles.begin(), handles.end(),
                                       [&](const CString& h) { return is(h, p2); });
        const bool closes =
            !closed && handles.size() > 2 &&
            ((atLast && is(handles.front(), p2)) || (atFirst && is(handles.back(), p2)));
        if (closes || ((atFirst || atLast) && !known)) {
            if (closes) {
                entry.closing = 1;
            } else {
                if (closed) {
                    site::removeSegment(site, handles.back().str().c_str(),
                                        handles.front().str().c_str());
                    site::removeSegment(site, handles.front().str().c_str(),
                                        handles.back().str().c_str());
                }
                if (atLast)
                    handles.emplace_back(p2.handle);
                else
                    handles.insert(handles.begin(), CString(p2.handle));
            }
            site.deleteBlockSeries(group);
            return site.processBlockSeries(handles, entry, group);
        }
        entry = tableEntry;
    }
    qv::text::copyText(entry.code, code.c_str());
    const std::wstring name = site::freeSeriesName(site, std::wstring(site::kSeriesPrefix) + code);
    std::vector<CString> handles{CString(p1.handle), CString(p2.handle)};
    return site.processBlockSeries(handles, entry, name.c_str());
}

} // namespace

// ---------------------------------------------------------------------------
// Shared helpers of the segment sources.

int site::ensureSegmentLayer(CSiteWork& site, const wchar_t* layer, const wchar_t* code,
                             ZcDbObjectId& layerId)
{
    ZcDbDatabase* db = zcdbHostApplicationServices()->workingDatabase();
    if (db == nullptr)
        return RTERROR;
    if (SiteUtil::isTableObject(L"LAYER", layer, db))
        return SiteUtil::createLayer(layer, 7, layerId, nullptr, db);
    int color = 7;
    std::wstring linetype = L"CONTINUOUS";
    wchar_t root[33] = {};
    const int entry = site.getCodeRoot(code, root);
    if (entry >= 0 && entry < static_cast<int>(site.codeTable.size())) {
        const CCodeTemplate& e = site.codeTable[std::size_t(entry)];
        color = e.color;
        if (e.linetype[0] != L'\0')
            linetype = e.linetype;
    }
    return SiteUtil::createLayer(layer, color, layerId, linetype.c_str(), db);
}

void site::removeSegment(CSiteWork& site, const wchar_t* from, const wchar_t* to)
{
    ConnectData key;
    qv::text::copyText(key.pt1Handle, from);
    qv::text::copyText(key.pt2Handle, to);
    for (auto it = site.segments.begin(); it != site.segments.end(); ++it) {
        if (!(*it == key))
            continue;
        ZcDbObjectId lineId;
        if (SiteUtil::handleStrToObjId(it->lineHandle, lineId) != 0)
            return;
        ads_name ent;
        if (zcdbHandEnt(it->lineHandle, ent) == RTNORM && zcdbEntDel(ent) != RTNORM)
            return;
        for (auto b = site.breakList.begin(); b != site.breakList.end(); ++b)
            if (site::sameHandle(b->lineHandle, it->lineHandle)) {
                site.breakList.erase(b);
                break;
            }
        site.segments.erase(it);
        return;
    }
}

void site::reportOutOfMemoryStop()
{
    qv::report::noteOutOfMemory();
    MessageBoxW(nullptr, kMsgOutOfMemoryStop, kCaptionError, MB_OK | MB_ICONERROR | MB_TOPMOST);
}

// ---------------------------------------------------------------------------
// Making segments.

int CSiteWork::addSegment(SurvPoint& p1, SurvPoint& p2, const wchar_t* layer, bool checkDup,
                          bool useCode)
{
    try {
        if (checkDup && hasSegment(p1, p2))
            return 10;
        if (useCode) {
            const std::wstring code = commonCode(p1.code, p2.code);
            wchar_t root[33] = {};
            const int entry = code.empty() ? -4 : getCodeRoot(code.c_str(), root);
            // The points of a block-series code are joined as a series: its
            // line and its symbols, in the series' group.
            if (entry >= 0 && entry < static_cast<int>(codeTable.size()) &&
                codeTable[std::size_t(entry)].interval > 0.0)
                return seriesConnection(*this, p1, p2, code, codeTable[std::size_t(entry)]);
        }

        const double z1 = seg3D ? p1.z : 0.0, z2 = seg3D ? p2.z : 0.0;
        std::unique_ptr<ZcDbLine> line(
            new (std::nothrow) ZcDbLine(ZcGePoint3d(p1.x, p1.y, z1), ZcGePoint3d(p2.x, p2.y, z2)));
        if (!line)
            return Zcad::eOutOfMemory;

        std::wstring layerName;
        if (layer != nullptr && layer[0] != L'\0') {
            layerName = layer;
        } else if (wchar_t* current = SiteUtil::getCLayer()) {
            layerName = current;
            zcutDelBuffer(current);
        }
        if (!layerName.empty()) {
            ZcDbObjectId layerId;
            if (site::ensureSegmentLayer(*this, layerName.c_str(), p1.code, layerId) != 0 ||
                line->setLayer(layerId) != Zcad::eOk)
                return RTERROR;
        }

        const host::RbChain xdata(qvSegmentXData(appName, p1.handle, p2.handle, false));
        if (!xdata)
            return Zcad::eOutOfMemory;
        if (line->setXData(xdata.get()) != Zcad::eOk)
            return RTERROR;

        ZcDbObjectId id;
        if (SiteUtil::appendEntity(id, line.get(), false) != 0)
            return RTERROR;
        // The drawing owns the line now; the append left it open for write.
        COpenObjectOf<ZcDbLine> appended(line.release());
        ConnectData rec;
        // An appended entity always has a handle.
        (void)SiteUtil::objToHandleStr(appended.get(), rec.lineHandle);
        qv::text::copyText(rec.pt1Handle, p1.handle);
        qv::text::copyText(rec.pt2Handle, p2.handle);
        int result = 0;
        try {
            segments.push_back(rec);
        } catch (const std::bad_alloc&) {
            qv::report::caught(L"CSiteWork::addSegment");
            result = Zcad::eOutOfMemory;
        }
        return result;
    } catch (const std::bad_alloc&) {
        qv::report::caught(L"CSiteWork::addSegment");
        return Zcad::eOutOfMemory;
    } catch (...) {
        qv::report::caught(L"CSiteWork::addSegment");
        return RTERROR;
    }
}

int CSiteWork::addSegment(const CString& h1, const CString& h2, const wchar_t* layer, bool checkDup,
                          bool useCode)
{
    SurvPoint p1, p2;
    if (getPointData(h1, p1) != 0 || getPointData(h2, p2) != 0)
        return RTERROR;
    return addSegment(p1, p2, layer, checkDup, useCode);
}

int CSiteWork::addSegment(int i1, int i2, const wchar_t* layer, bool checkDup, bool useCode)
{
    const int n = static_cast<int>(pointHandles.size());
    if (i1 < 0 || i1 >= n || i2 < 0 || i2 >= n)
        return RTERROR;
    return addSegment(pointHandles[std::size_t(i1)], pointHandles[std::size_t(i2)], layer, checkDup,
                      useCode);
}

// ---------------------------------------------------------------------------
// Finding segments.

int CSiteWork::hasSegment(SurvPoint& p, ads_name* ss)
{
    // Line ends are compared in plan: with segments drawn in plan (seg3D
    // off) their ends lie at elevation 0 whatever the points' elevations.
    const double at[3] = {p.x, p.y, p.z};
    host::RbChain filter(zcutBuildList(RTDXF0, L"LINE", 1001,
                                       qv::select::filterLiteral(appName).c_str(), -4, L"<OR", -4,
                                       L"=,=,*", 10, at, -4, L"=,=,*", 11, at, -4, L"OR>", 0));
    return countSelected(filter, ss);
}

int CSiteWork::hasSegment(SurvPoint& p1, SurvPoint& p2, ads_name* ss)
{
    const double a[3] = {p1.x, p1.y, p1.z}, b[3] = {p2.x, p2.y, p2.z};
    host::RbChain filter(zcutBuildList(
        RTDXF0, L"LINE", 1001, qv::select::filterLiteral(appName).c_str(), -4, L"<OR", -4, L"<AND",
        -4, L"=,=,*", 10, a, -4, L"=,=,*", 11, b, -4, L"AND>", -4, L"<AND", -4, L"=,=,*", 10, b, -4,
        L"=,=,*", 11, a, -4, L"AND>", -4, L"OR>", 0));
    return countSelected(filter, ss);
}

bool CSiteWork::hasSegment(SurvPoint& p)
{
    for (const ConnectData& rec : segments)
        if (qv::text::sameText(rec.pt1Handle, p.handle) ||
            qv::text::sameText(rec.pt2Handle, p.handle))
            return true;
    return false;
}

bool CSiteWork::hasSegment(SurvPoint& p1, SurvPoint& p2)
{
    // Every record of the pair is asked, not only the first: a line the user
    // erased stays listed until the lists are rebuilt, and a later record of
    // the same pair may hold the live line.
    ConnectData pair;
    qv::text::copyText(pair.pt1Handle, p1.handle);
    qv::text::copyText(pair.pt2Handle, p2.handle);
    for (const ConnectData& rec : segments) {
        if (!samePair(rec, pair))
            continue;
        ZcDbObjectId id;
        if (liveObject(rec.lineHandle, id))
            return true;
    }
    return false;
}

host::RbChain site::segmentXData(const ZcDbLine& line, const wchar_t* app)
{
    host::RbChain xdata(line.xData(app));
    if (!xdata)
        xdata.reset(line.xData(QV_APP_NAME));
    return xdata;
}

int CSiteWork::getSegmentData(const ads_name line, ConnectData& out)
{
    try {
        COpenObject open(line, ZcDb::kForRead);
        const ZcDbLine* l = open.as<ZcDbLine>();
        if (l == nullptr)
            return RTERROR;
        ConnectData rec;
        // A live entity of the drawing always has a handle.
        (void)SiteUtil::objToHandleStr(l, rec.lineHandle);
        const host::RbChain xdata = site::segmentXData(*l, appName);
        if (!xdata)
            return RTERROR;
        const int result = qvReadSegmentXData(xdata.get(), rec);
        out = rec;
        return result;
    } catch (...) {
        qv::report::caught(L"CSiteWork::getSegmentData");
        return RTERROR;
    }
}

// ---------------------------------------------------------------------------
// Segment lines following their points.

int CSiteWork::modifySegment(const wchar_t* pointHandle)
{
    if (pointHandle == nullptr)
        return 0;
    for (const ConnectData& rec : segments) {
        if (!site::sameHandle(rec.pt1Handle, pointHandle) &&
            !site::sameHandle(rec.pt2Handle, pointHandle))
            continue;
        ZcDbObjectId lineId;
        ZcGePoint3d a, b;
        if (SiteUtil::handleStrToObjId(rec.lineHandle, lineId) != 0 ||
            !pointPosition(rec.pt1Handle, a) || !pointPosition(rec.pt2Handle, b))
            continue;
        // A segment drawn in plan stays in plan when its point moves.
        if (!seg3D)
            a.z = b.z = 0.0;
        const double start[3] = {a.x, a.y, a.z}, end[3] = {b.x, b.y, b.z};
        // A line that cannot be opened for write (a locked layer) keeps its place.
        (void)SiteUtil::modifyLinePts(lineId, start, end);
    }
    return 0;
}

void CSiteWork::Seg2D()
{
    try {
        forEachSegmentLine(appName, [](const ads_name, const ZcDbObjectId& id) {
            // A line that cannot be opened for write (a locked layer)
            // keeps its elevation.
            (void)SiteUtil::setEntZ(id, 0.0);
        });
    } catch (...) {
        qv::report::caught(L"CSiteWork::Seg2D");
    }
}

void CSiteWork::Seg3D()
{
    try {
        forEachSegmentLine(appName, [this](const ads_name ent, const ZcDbObjectId& id) {
            ConnectData rec;
            SurvPoint p1, p2;
            if (getSegmentData(ent, rec) != 0 || !listedPoint(*this, rec.pt1Handle, p1) ||
                !listedPoint(*this, rec.pt2Handle, p2))
                return;
            COpenObject open(id, ZcDb::kForWrite);
            if (ZcDbLine* line = open.as<ZcDbLine>()) {
                line->setStartPoint(ZcGePoint3d(p1.x, p1.y, p1.z));
                line->setEndPoint(ZcGePoint3d(p2.x, p2.y, p2.z));
            }
        });
    } catch (...) {
        qv::report::caught(L"CSiteWork::Seg3D");
    }
}

int CSiteWork::deleteAllSegment()
{
    try {
        int erased = 0;
        {
            DisplayPause pause;
            forEachSegmentLine(appName, [&erased](const ads_name ent, const ZcDbObjectId&) {
                if (zcdbEntDel(ent) == RTNORM)
                    ++erased;
            });
        }
        host::RbChain filter(zcutBuildList(RTDXF0, L"LWPOLYLINE", 1001,
                                           qv::select::filterLiteral(appName).c_str(), 0));
        HeldSelectionSet polylines;
        if (filter && polylines.select(L"X", nullptr, nullptr, filter.get()) == RTNORM) {
            DisplayPause pause;
            const long n = polylines.length();
            for (long i = 0; i < n; ++i) {
                ads_name ent;
                if (polylines.entity(i, ent) && SiteUtil::getEntSource(ent, appName) == srcCodeLine)
                    zcdbEntDel(ent);
            }
        }
        // The erased lines are counted also when the drawing holds no code
        // polyline.
        return erased;
    } catch (...) {
        qv::report::caught(L"CSiteWork::deleteAllSegment");
        return 0;
    }
}

int CSiteWork::calcLineSectWithSeg(const double p[3], const double q[3], std::vector<DP4>& out,
                                   bool flag)
{
    try {
        host::RbChain filter(zcutBuildList(RTDXF0, L"LINE", 1001, QV_APP_NAME, 0));
        host::RbChain fence(zcutBuildList(RT3DPOINT, p, RT3DPOINT, q, 0));
        if (!filter || !fence)
            return 0;
        HeldSelectionSet ss;
        {
            ExtentsView view;
            // The set's validity, checked next, tells the result.
            (void)ss.select(L"F", fence.get(), nullptr, filter.get());
        }
        if (!ss.valid() || ss.length() == 0)
            return 0;
        for (long i = ss.length() - 1; i >= 0; --i) {
            ads_name ent;
            if (ss.entity(i, ent) && SiteUtil::getEntSource(ent) != srcSegment)
                zcedSSDel(ent, ss.name());
        }
        if (SiteUtil::calcIntersectPts(ss.name(), p, q, out, flag) != 0)
            return 0;
        return static_cast<int>(out.size());
    } catch (...) {
        qv::report::caught(L"CSiteWork::calcLineSectWithSeg");
        return 0;
    }
}

// ---------------------------------------------------------------------------
// The break flag.

int CSiteWork::setBrkSeg(ConnectData& rec)
{
    try {
        // Making a break line needs both points listed and in the model;
        // taking the flag away needs neither, so that a segment whose point
        // is gone can still be cleared.
        SurvPoint p1, p2;
        const bool pointsRead =
            listedPoint(*this, rec.pt1Handle, p1) && listedPoint(*this, rec.pt2Handle, p2);
        if (rec.brk) {
            if (!pointsRead)
                return RTERROR;
            if (((p1.attrib | p2.attrib) & attrNoTin) != 0)
                rec.brk = false;
        }
        ZcDbObjectId lineId;
        if (SiteUtil::handleStrToObjId(rec.lineHandle, lineId) != 0)
            return 16;
        {
            COpenObject open(lineId, ZcDb::kForWrite);
            ZcDbLine* line = open.as<ZcDbLine>();
            if (line == nullptr)
                return RTERROR;
            const host::RbChain xdata(line->xData(appName));
            if (!xdata)
                return RTERROR;
            bool replaced = false;
            for (resbuf* rb = xdata.get(); rb && !replaced; rb = rb->rbnext) {
                if (rb->restype == 1000 && rb->resval.rstring &&
                    std::wcsncmp(rb->resval.rstring, L"BRK=", 4) == 0) {
                    zcutDelString(rb->resval.rstring);
                    rb->resval.rstring = zcutNewString(rec.brk ? L"BRK=1" : L"BRK=0");
                    replaced = true;
                }
            }
            if (!replaced || line->setXData(xdata.get()) != Zcad::eOk)
                return RTERROR;
        }
        if (ConnectData* listed = recordOfLine(segments, rec.lineHandle))
            listed->brk = rec.brk;
        return 0;
    } catch (...) {
        qv::report::caught(L"CSiteWork::setBrkSeg");
        return RTERROR;
    }
}

int CSiteWork::addBrkSeg(ConnectData& rec)
{
    try {
        SurvPoint p1, p2;
        if (!listedPoint(*this, rec.pt1Handle, p1) || !listedPoint(*this, rec.pt2Handle, p2) ||
            ((p1.attrib | p2.attrib) & attrNoTin) != 0)
            return RTERROR;
        if (holdsPair(breakList, rec))
            return 26;
        // The line is written first; only a segment whose line now says
        // "BRK=1" goes on the break list.
        ConnectData brk = rec;
        brk.brk = true;
        if (setBrkSeg(brk) != 0 || !brk.brk)
            return RTERROR;
        breakList.push_back(brk);
        rec.brk = true;
        return 0;
    } catch (const std::bad_alloc&) {
        qv::report::caught(L"CSiteWork::addBrkSeg");
        return Zcad::eOutOfMemory;
    } catch (...) {
        qv::report::caught(L"CSiteWork::addBrkSeg");
        return RTERROR;
    }
}

void CSiteWork::setAllSegBrk()
{
    try {
        ProgressMeterGuard meter;
        meter.start();
        breakList.clear();
        const std::size_t n = segments.size();
        for (std::size_t i = 0; i < n; ++i) {
            meter.setProgress(static_cast<long long>(i + 1), static_cast<long long>(n));
            ConnectData& rec = segments[i];
            if (holdsPair(breakList, rec))
                continue;
            SurvPoint p1, p2;
            if (!listedPoint(*this, rec.pt1Handle, p1) || !listedPoint(*this, rec.pt2Handle, p2) ||
                ((p1.attrib | p2.attrib) & attrNoTin) != 0)
                continue;
            ConnectData brk = rec;
            brk.brk = true;
            // Only a line that took "BRK=1" counts as a break line.
            if (setBrkSeg(brk) == 0 && brk.brk) {
                rec.brk = true;
                breakList.push_back(rec);
            } else {
                rec.brk = false;
            }
        }
    } catch (...) {
        qv::report::caught(L"CSiteWork::setAllSegBrk");
    }
}

void CSiteWork::clearBrkList()
{
    try {
        ProgressMeterGuard meter;
        meter.start();
        const std::size_t n = segments.size();
        for (std::size_t i = 0; i < n; ++i) {
            meter.setProgress(static_cast<long long>(i + 1), static_cast<long long>(n));
            ConnectData& rec = segments[i];
            if (!rec.brk)
                continue;
            ConnectData plain = rec;
            plain.brk = false;
            // A line that cannot be rewritten keeps its flag; the lists drop it all the same.
            (void)setBrkSeg(plain);
            rec.brk = false;
        }
    } catch (...) {
        qv::report::caught(L"CSiteWork::clearBrkList");
    }
    breakList.clear();
}

void CSiteWork::clearConnectList()
{
    segments.clear();
}

void CSiteWork::clearPointVector(std::vector<CString>& list)
{
    list.clear();
}
