// BoundaryCurve.cpp - the boundary pick shared by the terrain commands.
#include "BoundaryCurve.h"

#include <vector>

#include "DtmMessages.h"
#include "SiteUtil.h"
#include "ZcEd.h"

namespace {

// A boundary the user drew, or a line joining the points of one code (a
// parcel surveyed and drawn from its codes): the user's own parcels, where
// a closed contour or what an analysis drew is the suite's work over them.
bool usersOwn(const ZcDbObjectId& id)
{
    const int source = SiteUtil::getEntSource(id);
    return source == srcNone || source == srcCodeLine;
}

} // namespace

int dtmplugin::pickBoundary(const wchar_t* prompt, const wchar_t* notClosed, ZcDbObjectId& id)
{
    id.setNull();
    std::vector<ZcDbObjectId> picked;
    double same = 0.0;
    const int rc =
        SiteUtil::selectEntity(prompt, SiteUtil::PickKind::Boundary, picked, nullptr, &same);
    if (rc == RTREJ) {
        hostRefuseAnswer(notClosed);
        return RTREJ;
    }
    if (rc != 0)
        return rc;
    // Of equally near closed curves, the user's own are the boundaries
    // meant: a closed contour along a parcel's side does not stand in for
    // it.
    std::vector<ZcDbObjectId> own;
    for (const ZcDbObjectId& candidate : picked)
        if (usersOwn(candidate))
            own.push_back(candidate);
    const std::vector<ZcDbObjectId>& meant = own.empty() ? picked : own;
    // Outlines that coincide along the whole of both (a boundary traced
    // over the client's parcel) are one boundary to the pick, the one on
    // top; no pick could tell them apart. Any other is a second parcel
    // meeting the first there.
    for (std::size_t i = 1; i < meant.size(); ++i)
        if (!hostOutlinesCoincide(meant.front(), meant[i], same)) {
            hostRefuseAnswer(dtmmsg::kBoundariesMeet);
            return RTREJ;
        }
    id = meant.front();
    return 0;
}
