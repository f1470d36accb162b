// DupPointsCommand.cpp - DelDupPts: the search for duplicate survey points
// and the deletion of the ones the user ticked.
//
// The search works on a copy of the survey points in a model of its own.
// Loading the survey points into a model the usual way would first have
// the survey database settle coinciding points (mark all but one of each
// left out of the triangulation, and store them so): a check the user
// then cancels would already have changed the data.
#include "DupPoints.h"

#include "CSiteWork.h"
#include "DtmMessages.h"
#include "DtmModule.h"
#include "HostFormat.h"
#include "SiteUtil.h"
#include "ZcEd.h"

std::vector<IPoint> findDuplicatePoints(CSiteWork& site, double distance)
{
    std::vector<DtmPoint> points;
    points.reserve(site.pointHandles.size());
    for (std::size_t i = 0; i < site.pointHandles.size(); ++i) {
        SurvPoint sp;
        if (site.getPointData(site.pointHandles[i], sp) != 0)
            continue;
        DtmPoint p;
        p.id = static_cast<int>(i);
        p.flags = sp.attrib;
        p.x = sp.x;
        p.y = sp.y;
        p.z = sp.z;
        points.push_back(p);
    }
    CDtm probe(points);
    std::vector<IPoint> pairs;
    probe.checkDupPoints(distance, pairs, false);
    return pairs;
}

void cmdDelDupPts(CDtm* model)
{
    CSiteWork* site = GetQVMain();
    if (!site) {
        AfxMessageBox(dtmmsg::kNoMainDb, MB_ICONERROR);
        return;
    }
    if (site->pointHandles.empty()) {
        AfxMessageBox(dtmmsg::kNoPoints, MB_ICONERROR);
        return;
    }
    CCheckPtsDlg ask;
    if (ask.DoModal() != IDOK)
        return;
    // A failed undo mark costs only the undo step; the check goes on.
    (void)SiteUtil::setUndoMark();
    const std::vector<IPoint> pairs = findDuplicatePoints(*site, ask.distance);
    if (pairs.empty()) {
        AfxMessageBox(dtmmsg::kNoDuplicates, MB_ICONINFORMATION);
        return;
    }
    CCheckPts list(pairs, *site);
    if (list.DoModal() != IDOK)
        return;
    const int chosen = static_cast<int>(list.handles.size());
    int deleted = 0;
    ProgressMeterGuard meter;
    meter.start();
    site::PointDeletion deletion(*site);
    for (int i = 0; i < chosen; ++i) {
        meter.setProgress(i + 1, chosen);
        // A point that segments still use stays; it is counted as chosen
        // but not deleted.
        if (site->deleteASurvPts(list.handles[static_cast<std::size_t>(i)].GetString()) == 0)
            ++deleted;
    }
    deletion.finish();
    AfxMessageBox(hostFormat(dtmmsg::kDuplicatesDeleted, chosen, deleted).c_str(),
                  MB_ICONINFORMATION);
    if (model)
        AfxMessageBox(dtmmsg::kTriangulateAgain, MB_ICONINFORMATION | MB_TOPMOST);
    site->clearPointVector(list.handles);
}
