// ProxyEntity.cpp - an entity kept as read from a foreign file, its
// extents found from the point groups it holds; an image or a wipeout, which
// other programs place by an insertion point and the vectors of one pixel,
// measured and moved by those.
#include "EntityCommon.h"
#include "host_drawing/ShortestReal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

using namespace host;
using namespace host::entityparts;

ZCDB_DEFINE_MEMBERS(ZcDbProxyEntity, ZcDbEntity, L"")

namespace {
using Group = ZcDbProxyEntity::Group;

// Where an image or a wipeout keeps its frame: the places of the groups of
// its insertion point (10), the vectors of a pixel across and up (11, 12)
// and its size in pixels (13), each of x, y and z (-1 for a group missing).
struct ImageFrame {
    std::array<std::array<long, 3>, 4> at{};
    bool found = false;
};

ImageFrame imageFrame(const std::wstring& type, const std::vector<Group>& groups)
{
    ImageFrame f;
    if (type != L"IMAGE" && type != L"WIPEOUT")
        return f;
    for (auto& g : f.at)
        g.fill(-1);
    bool inside = false;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const Group& g = groups[i];
        if (g.code == 100) {
            if (inside)
                break;
            inside = g.value == "AcDbRasterImage" || g.value == "AcDbWipeout";
        } else if (inside && g.code >= 10 && g.code <= 33 && g.code % 10 <= 3) {
            long& at = f.at[std::size_t(g.code % 10)][std::size_t(g.code / 10 - 1)];
            if (at < 0)
                at = long(i);
        }
    }
    f.found = f.at[0][0] >= 0 && f.at[0][1] >= 0 && f.at[1][0] >= 0 && f.at[1][1] >= 0 &&
              f.at[2][0] >= 0 && f.at[2][1] >= 0;
    return f;
}

// The value of group i as a number; false for a text that is not one.
bool numberAt(const std::vector<Group>& groups, long i, double& v)
{
    v = 0.0;
    if (i < 0)
        return true;
    const std::string& t = groups[std::size_t(i)].value;
    char* end = nullptr;
    v = std::strtod(t.c_str(), &end);
    return end != t.c_str() && std::isfinite(v);
}

// The frame's point or vector k (0 the insertion point, 1 and 2 the pixel
// vectors, 3 the size); false when a group holds no number.
bool frameValue(const std::vector<Group>& groups, const ImageFrame& f, std::size_t k,
                ZcGeVector3d& v)
{
    return numberAt(groups, f.at[k][0], v.x) && numberAt(groups, f.at[k][1], v.y) &&
           numberAt(groups, f.at[k][2], v.z);
}
} // namespace

Zcad::ErrorStatus ZcDbProxyEntity::getGeomExtents(ZcDbExtents& ext) const
{
    if (const ImageFrame f = imageFrame(mDxfName, mGroups); f.found) {
        ZcGeVector3d at, across, up, size;
        ext = ZcDbExtents();
        if (!frameValue(mGroups, f, 0, at) || !frameValue(mGroups, f, 1, across) ||
            !frameValue(mGroups, f, 2, up) || !frameValue(mGroups, f, 3, size))
            return Zcad::eInvalidExtents;
        // A frame without its size (13) is one pixel.
        const double w = f.at[3][0] >= 0 ? size.x : 1.0, h = f.at[3][1] >= 0 ? size.y : 1.0;
        const ZcGePoint3d corner = ZcGePoint3d::kOrigin + at;
        for (const ZcGeVector3d& off : {ZcGeVector3d(), across * w, up * h, across * w + up * h})
            ext.addPoint(corner + off);
        return Zcad::eOk;
    }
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

Zcad::ErrorStatus ZcDbProxyEntity::transformBy(const ZcGeMatrix3d& m)
{
    const ImageFrame f = imageFrame(mDxfName, mGroups);
    if (!f.found)
        return Zcad::eNotApplicable;
    if (!finiteValue(m))
        return Zcad::eInvalidInput;
    ZcGeVector3d at, across, up;
    if (!frameValue(mGroups, f, 0, at) || !frameValue(mGroups, f, 1, across) ||
        !frameValue(mGroups, f, 2, up))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    const ZcGePoint3d placed = m * (ZcGePoint3d::kOrigin + at);
    const std::array<ZcGeVector3d, 3> values = {placed.asVector(), m * across, m * up};
    for (std::size_t k = 0; k < values.size(); ++k)
        for (std::size_t d = 0; d < 3; ++d)
            if (const long i = f.at[k][d]; i >= 0)
                mGroups[std::size_t(i)].value = realText(values[k][int(d)]);
    return Zcad::eOk;
}
