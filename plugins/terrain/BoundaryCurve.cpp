// BoundaryCurve.cpp - the test of a boundary curve shared by the terrain
// commands.
#include "BoundaryCurve.h"

#include "ZcDbEntities.h"

bool dtmplugin::enclosesArea(const ZcDbCurve& curve)
{
    if (curve.isClosed())
        return true;
    ZcGePoint3d start, end;
    return !ZcDbLine::cast(&curve) && curve.getStartPoint(start) == Zcad::eOk &&
           curve.getEndPoint(end) == Zcad::eOk && start.isEqualTo(end);
}
