// ProxyEntity.cpp - an entity kept as read from a foreign file, its
// extents found from the point groups it holds.
#include "EntityCommon.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

using namespace host;
using namespace host::entityparts;

ZCDB_DEFINE_MEMBERS(ZcDbProxyEntity, ZcDbEntity, L"")
Zcad::ErrorStatus ZcDbProxyEntity::getGeomExtents(ZcDbExtents& ext) const
{
    // Any point groups of the kept data (10/20/30 ... 18/28/38) bound it.
    ext = ZcDbExtents();
    ZcGePoint3d p;
    bool have = false;
    for (const Group& g : mGroups) {
        if (g.code >= 10 && g.code <= 18) {
            if (have)
                ext.addPoint(p);
            p = ZcGePoint3d(std::strtod(g.value.c_str(), nullptr), 0, 0);
            have = true;
        } else if (have && g.code >= 20 && g.code <= 28) {
            p.y = std::strtod(g.value.c_str(), nullptr);
        } else if (have && g.code >= 30 && g.code <= 38) {
            p.z = std::strtod(g.value.c_str(), nullptr);
        }
    }
    if (have)
        ext.addPoint(p);
    return ext.isEmpty() ? Zcad::eInvalidExtents : Zcad::eOk;
}
