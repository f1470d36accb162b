// SegmentCollect.cpp - rebuilding and extending the segment list from the
// LINE entities of the drawing, matching each line's ends to the survey
// points that lie there.
//
// Users move, copy and erase points and lines with the host's own commands,
// so the tags of a line may name points that are gone or have moved away;
// the collectors trust the geometry and bring the tags back in step with it.
#include "CSiteWork.h"

#include <new>
#include <string>

#include "CatchReport.h"
#include "COpenObject.h"
#include "HostRbChain.h"
#include "SegmentPrivate.h"
#include "SiteMessages.h"
#include "SiteUtil.h"
#include "ZcDbEntities.h"

namespace {

// Walks the lines of a selection from the last to the first under the
// progress meter, with the view at the drawing's extents for the picks.
// visit(ent) returns false to stop the walk.
template <class Visit> void walkLines(const HeldSelectionSet& ss, Visit visit)
{
    ProgressMeterGuard meter;
    meter.start();
    ExtentsView view;
    const long n = ss.length();
    for (long j = n - 1; j >= 0; --j) {
        meter.setProgress(n - j, n);
        ads_name ent;
        if (ss.entity(j, ent) && !visit(ent))
            break;
    }
}

// Empties both lists and walks every LINE of the drawing as walkLines does;
// the number of records listed afterwards.
template <class Visit> int rebuildFromLines(CSiteWork& site, Visit visit)
{
    site.segments.clear();
    site.breakList.clear();
    host::RbChain filter(zcutBuildList(RTDXF0, L"LINE", 0));
    HeldSelectionSet ss;
    if (!filter || ss.select(L"X", nullptr, nullptr, filter.get()) != RTNORM)
        return 0;
    walkLines(ss, visit);
    return static_cast<int>(site.segments.size());
}

void reportNoPoint(const double at[3])
{
    zcutPrintf(site::kMsgNoPointAtVertex, at[0], at[1]);
}

// Takes the application's data off a line, which stays as a plain line.
void untag(const ads_name ent, const wchar_t* app)
{
    COpenObject open(ent, ZcDb::kForWrite);
    if (open.pEnt == nullptr)
        return;
    const host::RbChain none(zcutBuildList(1001, app, 0));
    if (none)
        open.pEnt->setXData(none.get());
}

// Writes the segment block on an open line. True when the line took it.
bool tagSegment(ZcDbEntity* line, const wchar_t* app, const ConnectData& rec)
{
    const host::RbChain xdata(qvSegmentXData(app, rec.pt1Handle, rec.pt2Handle, rec.brk));
    return xdata && line->setXData(xdata.get()) == Zcad::eOk;
}

// The survey points at a line end; with none there, says so and takes the
// segment tag off the line.
std::vector<SurvPoint> pointsAtEnd(CSiteWork& site, const ads_name ent, const double at[3])
{
    std::vector<SurvPoint> found = site::pointsAt(site, at);
    if (found.empty()) {
        reportNoPoint(at);
        untag(ent, site.appName);
    }
    return found;
}

// Appends a record to the segment list (and to the break list when it is a
// break line). False after the memory message.
bool listSegment(CSiteWork& site, const ConnectData& rec)
{
    try {
        site.segments.push_back(rec);
        if (rec.brk)
            site.breakList.push_back(rec);
    } catch (const std::bad_alloc&) {
        site::reportOutOfMemoryStop();
        return false;
    }
    return true;
}

bool handleAmong(const wchar_t* handle, const std::vector<SurvPoint>& points)
{
    for (const SurvPoint& p : points)
        if (site::sameHandle(handle, p.handle))
            return true;
    return false;
}

// Lines made by other parts of the suite (grids, terrain, sections) are no
// candidates for segments.
bool segmentSource(const ads_name ent, const wchar_t* app)
{
    const int src = SiteUtil::getEntSource(ent, app);
    return src == srcNone || src == srcPlain || src == srcSegment;
}

} // namespace

int CSiteWork::extractSegments(int* /*unused*/)
{
    try {
        return rebuildFromLines(*this, [this](const ads_name ent) {
            ConnectData rec;
            double start[3], end[3];
            if (getSegmentData(ent, rec) != 0 || SiteUtil::getLinePts(ent, start, end) != 0)
                return true;
            const std::vector<SurvPoint> atStart = pointsAtEnd(*this, ent, start);
            if (atStart.empty())
                return true;
            const std::vector<SurvPoint> atEnd = pointsAtEnd(*this, ent, end);
            if (atEnd.empty())
                return true;
            // The stored points still lying at the line's ends (at either
            // end: a segment may be stored against its drawing direction)
            // keep the record as it is, break flag included.
            const bool stays =
                (handleAmong(rec.pt1Handle, atStart) || handleAmong(rec.pt1Handle, atEnd)) &&
                (handleAmong(rec.pt2Handle, atStart) || handleAmong(rec.pt2Handle, atEnd));
            if (!stays) {
                const SurvPoint& p1 = site::preferredPoint(atStart);
                const SurvPoint& p2 = site::preferredPoint(atEnd);
                qv::text::copyText(rec.pt1Handle, p1.handle);
                qv::text::copyText(rec.pt2Handle, p2.handle);
                // A re-linked segment stays a break line when its new ends
                // may carry one; the line and the lists say the same.
                rec.brk = rec.brk && ((p1.attrib | p2.attrib) & attrNoTin) == 0;
                COpenObject open(ent, ZcDb::kForWrite);
                if (open.pEnt == nullptr || !tagSegment(open.pEnt, appName, rec))
                    return true;
            }
            return listSegment(*this, rec);
        });
    } catch (...) {
        qv::report::caught(L"CSiteWork::extractSegments");
        return RTERROR;
    }
}

int CSiteWork::importSegments()
{
    try {
        site::LockedLayers locked;
        return rebuildFromLines(*this, [this, &locked](const ads_name ent) {
            double start[3], end[3];
            if (!segmentSource(ent, appName) || SiteUtil::getLinePts(ent, start, end) != 0)
                return true;
            const std::vector<SurvPoint> atStart = pointsAtEnd(*this, ent, start);
            if (atStart.empty())
                return true;
            const SurvPoint p1 = site::preferredPoint(atStart);
            if ((p1.attrib & (attrPurge | attrNoTin)) != 0)
                return true;
            const std::vector<SurvPoint> atEnd = pointsAtEnd(*this, ent, end);
            if (atEnd.empty())
                return true;
            const SurvPoint p2 = site::preferredPoint(atEnd);
            if ((p2.attrib & (attrPurge | attrNoTin)) != 0)
                return true;
            ConnectData rec;
            // A live entity of the drawing always has a handle.
            (void)SiteUtil::enameToHandleStr(ent, rec.lineHandle);
            qv::text::copyText(rec.pt1Handle, p1.handle);
            qv::text::copyText(rec.pt2Handle, p2.handle);
            // A line that is such a segment already is left as it is.
            const ZcGePoint3d from(p1.x, p1.y, p1.z), to(p2.x, p2.y, p2.z);
            const host::RbChain block(
                qvSegmentXData(appName, rec.pt1Handle, rec.pt2Handle, rec.brk));
            bool same = false;
            {
                COpenObject read(ent, ZcDb::kForRead);
                const ZcDbLine* line = read.as<ZcDbLine>();
                if (line == nullptr || locked.holds(*line))
                    return true;
                auto at = [](const ZcGePoint3d& a, const ZcGePoint3d& b) {
                    return a.x == b.x && a.y == b.y && a.z == b.z;
                };
                same = at(line->startPoint(), from) && at(line->endPoint(), to) &&
                       site::sameGroups(host::RbChain(line->xData(appName)).get(), block.get());
            }
            if (!same) {
                COpenObject open(ent, ZcDb::kForWrite);
                ZcDbLine* line = open.as<ZcDbLine>();
                if (line == nullptr)
                    return true;
                line->setStartPoint(from);
                line->setEndPoint(to);
                if (!block || line->setXData(block.get()) != Zcad::eOk)
                    return true;
            }
            return listSegment(*this, rec);
        });
    } catch (...) {
        qv::report::caught(L"CSiteWork::importSegments");
        return RTERROR;
    }
}

int CSiteWork::lineToSegment(const ads_name ss)
{
    int stored = 0;
    try {
        HeldSelectionSet lines;
        lines.borrow(ss);
        if (lines.length() == 0)
            return 0;
        ZcDbDatabase* db = zcdbHostApplicationServices()->workingDatabase();
        // The survey point at a line end; a missing one is made there. False
        // when none is there and none could be made: the line is then passed
        // over rather than tied to another point.
        auto endPoint = [this, db](const double at[3], SurvPoint& out) {
            const std::vector<SurvPoint> found = site::pointsAt(*this, at);
            if (!found.empty()) {
                out = site::preferredPoint(found);
                return true;
            }
            // Numbered after the point count, or the first free number after
            // it when a point already bears that one.
            wchar_t number[16] = {};
            NextEigen(std::to_wstring(GetNOfPts()).c_str(), number);
            const std::size_t before = pointHandles.size();
            if (FAddAPoint(at[0], at[1], at[2], kNoCodeLayer, 1, kNoCodeLayer, number, db) != 0 ||
                pointHandles.size() != before + 1)
                return false;
            return getPointData(pointHandles.back(), out) == 0;
        };
        walkLines(lines, [&](const ads_name ent) {
            double start[3], end[3];
            if (!segmentSource(ent, appName) || SiteUtil::getLinePts(ent, start, end) != 0)
                return true;
            SurvPoint p1, p2;
            if (!endPoint(start, p1) || !endPoint(end, p2))
                return true;
            ConnectData rec;
            // A live entity of the drawing always has a handle.
            (void)SiteUtil::enameToHandleStr(ent, rec.lineHandle);
            qv::text::copyText(rec.pt1Handle, p1.handle);
            qv::text::copyText(rec.pt2Handle, p2.handle);
            {
                COpenObject open(ent, ZcDb::kForWrite);
                // Only a line that carries the segment block is listed, so
                // the list never names a line that is not a segment.
                if (open.pEnt == nullptr || !tagSegment(open.pEnt, appName, rec))
                    return true;
            }
            ++stored;
            try {
                segments.push_back(rec);
            } catch (const std::bad_alloc&) {
                qv::report::caught(L"CSiteWork::lineToSegment");
                return false;
            }
            return true;
        });
        return stored;
    } catch (...) {
        qv::report::caught(L"CSiteWork::lineToSegment");
        return stored;
    }
}
