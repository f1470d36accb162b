// BoundaryCurve.cpp - the boundary pick shared by the terrain commands.
#include "BoundaryCurve.h"

#include <vector>

#include "DtmMessages.h"
#include "SiteUtil.h"
#include "ZcEd.h"

int dtmplugin::pickBoundary(const wchar_t* prompt, const wchar_t* notClosed, ZcDbObjectId& id)
{
    id.setNull();
    std::vector<ZcDbObjectId> picked;
    const int rc = SiteUtil::selectEntity(prompt, SiteUtil::PickKind::Boundary, picked);
    if (rc == RTREJ) {
        hostRefuseAnswer(notClosed);
        return RTREJ;
    }
    if (rc != 0)
        return rc;
    // Of equally near closed curves, the ones the user drew (no source of
    // the suite) are the boundaries meant: a closed contour or code line
    // along a parcel's side does not stand in for it. Two of those left
    // are two parcels meeting there.
    std::vector<ZcDbObjectId> drawn;
    for (const ZcDbObjectId& candidate : picked)
        if (SiteUtil::getEntSource(candidate) == srcNone)
            drawn.push_back(candidate);
    const std::vector<ZcDbObjectId>& meant = drawn.empty() ? picked : drawn;
    if (meant.size() > 1) {
        hostRefuseAnswer(dtmmsg::kBoundariesMeet);
        return RTREJ;
    }
    id = meant.front();
    return 0;
}
