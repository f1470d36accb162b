// MovedPoints.cpp - bringing what was made from survey points up to date
// after the points moved: the segment lines that end at them, the symbols
// and elevations of code processing at them, their annotation, and the
// block series they belong to.
#include "CSiteWork.h"

#include <algorithm>
#include <map>

#include "COpenObject.h"
#include "CatchReport.h"
#include "CodePrivate.h"
#include "HostRbChain.h"
#include "SegmentPrivate.h"
#include "SiteUtil.h"
#include "ZcDbEntities.h"

namespace {

// The symbol inserts (106) and elevation texts (105) of the drawing that
// link to one of the points, by the point's handle.
std::map<std::wstring, std::vector<ZcDbObjectId>> pointMarks(const wchar_t* app,
                                                             const std::vector<SurvPoint>& points)
{
    std::map<std::wstring, std::vector<ZcDbObjectId>> marks;
    for (const SurvPoint& pt : points)
        marks[pt.handle];
    HeldSelectionSet set;
    if (!site::selectPointMarks(app, set))
        return marks;
    site::forEachPointLink(set, [&](COpenObject& open, const std::wstring& link) {
        auto it = marks.find(link);
        if (it == marks.end())
            return;
        const int source = SiteUtil::getEntSource(open.pEnt, app);
        if ((source == srcSymbol && open.as<ZcDbBlockReference>() != nullptr) ||
            (source == srcAnnotElevMark && open.as<ZcDbText>() != nullptr))
            it->second.push_back(open.pObj->objectId());
    });
    return marks;
}

// Puts a symbol or an elevation of code processing on the moved point: the
// symbol's insertion point moves there; the elevation is written anew, with
// the decimals, height, layer, style and colour it had, its decimal point
// on the point. 0, or the failure of the host.
int followPoint(const ZcDbObjectId& id, const SurvPoint& pt, const wchar_t* app)
{
    COpenObject open(id, ZcDb::kForWrite);
    if (open.error != Zcad::eOk)
        return open.error;
    if (ZcDbBlockReference* ref = open.as<ZcDbBlockReference>())
        return ref->setPosition(ZcGePoint3d(pt.x, pt.y, pt.z));
    const ZcDbText* old = open.as<ZcDbText>();
    if (old == nullptr)
        return RTERROR;
    const wchar_t* dot = std::wcschr(old->textStringConst(), L'.');
    const int decimals = dot != nullptr ? static_cast<int>(std::wcslen(dot + 1)) : 0;
    std::wstring style;
    {
        COpenObjectOf<ZcDbTextStyleTableRecord> record(old->textStyle());
        if (record.isOpen())
            style = record->name();
    }
    const double at[3] = {pt.x, pt.y, pt.z};
    const std::wstring z = SiteUtil::nFormat(pt.z, decimals);
    const int rc =
        SiteUtil::createDPText(at, z.c_str(), old->height(), old->rotation(),
                               old->layerName().c_str(), style.empty() ? nullptr : style.c_str(),
                               old->colorIndex(), srcAnnotElevMark, pt.handle, app);
    if (rc != 0)
        return rc;
    return open.pObj->erase();
}

} // namespace

int CSiteWork::modifyPointFamily(std::vector<SurvPoint>& points)
{
    bool failed = false;
    try {
        ProgressMeterGuard meter;
        meter.start();
        std::map<std::wstring, std::vector<ZcDbObjectId>> marks = pointMarks(appName, points);
        std::vector<std::wstring> groups;
        const std::size_t n = points.size();
        for (std::size_t i = 0; i < n; ++i) {
            meter.setProgress(static_cast<long long>(i + 1), static_cast<long long>(n));
            SurvPoint& moved = points[i];
            SurvPoint stored;
            // A handle that names no survey point has nothing to follow it,
            // but the caller hears of it.
            if (getPointData(CString(moved.handle), stored) != 0) {
                failed = true;
                continue;
            }
            modifySegment(moved.handle);

            // Every series the point is in: one drawn on from its middle
            // holds it as well.
            for (const std::wstring& group : site::seriesGroupsOf(*this, moved.handle, false))
                if (std::find(groups.begin(), groups.end(), group) == groups.end())
                    groups.push_back(group);

            PtAnnotParm parm;
            ZcDbObjectIdArray annotation;
            if (getPtAnnotStatus(moved.handle, parm, annotation) == 0) {
                for (const ZcDbObjectId& id : annotation)
                    failed = SiteUtil::deleteEntity(id) != 0 || failed;
                parm.point = moved;
                failed = pntAnnotate(parm) != 0 || failed;
            }
            for (const ZcDbObjectId& id : marks[moved.handle]) {
                // The annotation's own were made again above.
                if (std::find(annotation.begin(), annotation.end(), id) != annotation.end())
                    continue;
                failed = followPoint(id, moved, appName) != 0 || failed;
            }
        }

        for (const std::wstring& group : groups) {
            const std::wstring code = site::seriesCodeOf(group);
            wchar_t root[33] = {};
            const int index = getCodeRoot(code.c_str(), root);
            if (index < 0) {
                // The table no longer knows the code: the series stays as
                // it was drawn.
                failed = true;
                continue;
            }
            CCodeTemplate entry = codeTable[std::size_t(index)];
            std::vector<CString> handles;
            if (getBlockSeriesData(group.c_str(), handles, entry) != 0) {
                failed = true;
                continue;
            }
            deleteBlockSeries(group.c_str());
            failed = processBlockSeries(handles, entry, group.c_str()) != 0 || failed;
        }
        return failed ? RTERROR : 0;
    } catch (...) {
        qv::report::caught(L"CSiteWork::modifyPointFamily");
        return RTERROR;
    }
}
