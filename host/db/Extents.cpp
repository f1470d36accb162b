// Extents.cpp - the box of an entity's extents: points and other boxes
// added to it, and its corners carried through a transform.
#include "EntityCommon.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

using namespace host;
using namespace host::entityparts;

// ---------------------------------------------------------------------------
ZcDbExtents::ZcDbExtents() : mMin(1e20, 1e20, 1e20), mMax(-1e20, -1e20, -1e20) {}

Zcad::ErrorStatus ZcDbExtents::set(const ZcGePoint3d& mn, const ZcGePoint3d& mx)
{
    // Equal corners pass, so a box may be a single point; a refused pair leaves the old box.
    if (mn.x > mx.x || mn.y > mx.y || mn.z > mx.z)
        return Zcad::eInvalidExtents;
    mMin = mn;
    mMax = mx;
    return Zcad::eOk;
}

void ZcDbExtents::addPoint(const ZcGePoint3d& p)
{
    for (int i = 0; i < 3; ++i) {
        // The first point replaces both starting ends: with x = 2, min(1e20, 2) and max(-1e20, 2)
        // both give 2.
        mMin[i] = std::min(mMin[i], p[i]);
        mMax[i] = std::max(mMax[i], p[i]);
    }
}

void ZcDbExtents::addExt(const ZcDbExtents& e)
{
    // Adding an empty box's corners would stretch this one to 1e20 and -1e20.
    if (e.isEmpty())
        return;
    addPoint(e.mMin);
    addPoint(e.mMax);
}

void ZcDbExtents::transformBy(const ZcGeMatrix3d& m)
{
    if (isEmpty())
        return;
    ZcDbExtents r;
    // The bits of i choose the corner: i = 5 takes mMax.x, mMin.y and mMax.z.
    for (int i = 0; i < 8; ++i)
        r.addPoint(m * ZcGePoint3d(i & 1 ? mMax.x : mMin.x, i & 2 ? mMax.y : mMin.y,
                                   i & 4 ? mMax.z : mMin.z));
    *this = r;
}
