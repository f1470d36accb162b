// ProxyEntity.cpp - an entity kept as read from a foreign file, its
// extents found from the point groups it holds; an image or a wipeout, which
// other programs place by an insertion point and the vectors of one pixel,
// measured and moved by those; a spline, a ray, a construction line, a
// multiline or a mesh, whose points, directions and lengths are known by
// their codes, measured by its points and moved, turned and scaled by all.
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

// What a transform changes in the groups of a type the host keeps as read
// but whose geometry it knows, by code within the type's own part: a point
// (x, y and z in the codes c, c + 10 and c + 20, in world coordinates), a
// direction or a normal (turned, its length kept), or a length (scaled).
enum class Moves { Point, Direction, Length };
struct KeptGeometry {
    const wchar_t* type;
    const char* subclass;
    std::vector<std::pair<int, Moves>> codes;
};

const KeptGeometry* keptGeometry(const std::wstring& type)
{
    static const KeptGeometry table[] = {
        // Control and fit points, the start and end tangents, the plane.
        {L"SPLINE",
         "AcDbSpline",
         {{10, Moves::Point},
          {11, Moves::Point},
          {12, Moves::Direction},
          {13, Moves::Direction},
          {210, Moves::Direction}}},
        {L"RAY", "AcDbRay", {{10, Moves::Point}, {11, Moves::Direction}}},
        {L"XLINE", "AcDbXline", {{10, Moves::Point}, {11, Moves::Direction}}},
        // The start and the vertices, each vertex's segment and miter
        // directions, the plane; the scale of the style and the element and
        // fill distances along the miters, in drawing units.
        {L"MLINE",
         "AcDbMline",
         {{10, Moves::Point},
          {11, Moves::Point},
          {12, Moves::Direction},
          {13, Moves::Direction},
          {210, Moves::Direction},
          {40, Moves::Length},
          {41, Moves::Length},
          {42, Moves::Length}}},
        {L"MESH", "AcDbSubDMesh", {{10, Moves::Point}}},
    };
    for (const KeptGeometry& k : table)
        if (type == k.type)
            return &k;
    return nullptr;
}

// What a transform does to a group of the code, or null for one it leaves.
const Moves* movesOf(const KeptGeometry& k, int code)
{
    for (const auto& [c, moves] : k.codes)
        if (c == code)
            return &moves;
    return nullptr;
}

// The range of groups of the type's own part: from its subclass marker to
// the next marker, or every group of a file that wrote no markers.
std::pair<std::size_t, std::size_t> ownPart(const std::vector<Group>& groups, const char* subclass)
{
    const auto marker = [](const Group& g) { return g.code == 100; };
    if (std::none_of(groups.begin(), groups.end(), marker))
        return {0, groups.size()};
    std::size_t begin = 0;
    while (begin < groups.size() && !(groups[begin].code == 100 && groups[begin].value == subclass))
        ++begin;
    if (begin == groups.size())
        return {0, 0};
    std::size_t end = begin + 1;
    while (end < groups.size() && groups[end].code != 100)
        ++end;
    return {begin + 1, end};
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

// The point or vector whose x is group i, its y and z the groups after it
// (codes c + 10 and c + 20, before end); at their places (-1 for a z the
// file left out). False when the y is missing or a value is no number.
bool coordinates(const std::vector<Group>& groups, std::size_t i, std::size_t end, ZcGeVector3d& v,
                 std::array<long, 3>& at)
{
    at = {long(i), -1, -1};
    for (std::size_t d = 1; d < 3; ++d)
        if (i + d < end && groups[i + d].code == groups[i].code + 10 * int(d) &&
            (d == 1 || at[1] >= 0))
            at[d] = long(i + d);
    return at[1] >= 0 && numberAt(groups, at[0], v.x) && numberAt(groups, at[1], v.y) &&
           numberAt(groups, at[2], v.z);
}

// The new values of a kept type's groups under m, by place; false, with
// nothing to change, when a group holds no number or a point lacks its y.
bool transformed(const std::vector<Group>& groups, const KeptGeometry& k, const ZcGeMatrix3d& m,
                 std::vector<std::pair<std::size_t, double>>& values)
{
    const auto [begin, end] = ownPart(groups, k.subclass);
    const double scale = m.scale();
    for (std::size_t i = begin; i < end; ++i) {
        const Moves* moves = movesOf(k, groups[i].code);
        if (!moves)
            continue;
        if (*moves == Moves::Length) {
            double v = 0.0;
            if (!numberAt(groups, long(i), v))
                return false;
            values.emplace_back(i, v * scale);
            continue;
        }
        ZcGeVector3d v;
        std::array<long, 3> at;
        if (!coordinates(groups, i, end, v, at))
            return false;
        ZcGeVector3d out;
        switch (*moves) {
        case Moves::Point:
            out = (m * (ZcGePoint3d::kOrigin + v)).asVector();
            break;
        case Moves::Direction: {
            // A direction keeps its length (a unit vector stays one).
            out = m * v;
            const double length = out.length();
            if (length > 0.0)
                out *= v.length() / length;
            break;
        }
        default:
            break;
        }
        for (std::size_t d = 0; d < 3; ++d)
            if (at[d] >= 0)
                values.emplace_back(std::size_t(at[d]), out[int(d)]);
        i = std::size_t(at[2] >= 0 ? at[2] : at[1]);
    }
    return true;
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
    if (const KeptGeometry* k = keptGeometry(mDxfName)) {
        // Its points, not its directions.
        ext = ZcDbExtents();
        const auto [begin, end] = ownPart(mGroups, k->subclass);
        for (std::size_t i = begin; i < end; ++i) {
            const Moves* moves = movesOf(*k, mGroups[i].code);
            ZcGeVector3d p;
            std::array<long, 3> at;
            if (!moves || *moves != Moves::Point || !coordinates(mGroups, i, end, p, at))
                continue;
            ext.addPoint(ZcGePoint3d::kOrigin + p);
        }
        return ext.isEmpty() ? Zcad::eInvalidExtents : Zcad::eOk;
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
    if (const KeptGeometry* k = keptGeometry(mDxfName)) {
        if (!finiteValue(m))
            return Zcad::eInvalidInput;
        std::vector<std::pair<std::size_t, double>> values;
        if (!transformed(mGroups, *k, m, values))
            return Zcad::eInvalidInput;
        assertWriteEnabled();
        for (const auto& [i, v] : values)
            mGroups[i].value = realText(v);
        return Zcad::eOk;
    }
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
