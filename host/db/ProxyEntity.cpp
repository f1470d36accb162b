// ProxyEntity.cpp - an entity kept as read from a foreign file, its
// extents found from the point groups it holds; an image or a wipeout, which
// other programs place by an insertion point and the vectors of one pixel,
// measured and moved by those; a spline, a ray, a construction line, a
// multiline or a mesh, whose points, directions and lengths are known by
// their codes, measured by its points and moved, turned and scaled by all.
#include "EntityCommon.h"
#include "KeptGroups.h"
#include "KeptHatch.h"
#include "host_drawing/BlockNesting.h"
#include "host_drawing/ShortestReal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

using namespace host;
using namespace host::entityparts;
using namespace host::keptgroups;

ZCDB_DEFINE_MEMBERS(ZcDbProxyEntity, ZcDbEntity, L"")

namespace {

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
// but whose geometry it knows, by code within each part (subclass) of the
// type's own: a point (x, y and z in the codes c, c + 10 and c + 20), in
// world coordinates or in the entity's plane (its OCS, by its normal, 210);
// a direction (turned, its length kept); the normal itself; a length
// (scaled); a length that a mirror also turns over (an underlay's y scale,
// as a block reference's); an angle of the plane, in degrees.
enum class Moves { Point, PlanePoint, Direction, Normal, Length, MirroredLength, Angle };
struct KeptPart {
    const char* subclass;
    std::vector<std::pair<int, Moves>> codes;
};
struct KeptGeometry {
    const wchar_t* type;
    std::vector<KeptPart> parts;
};

const KeptGeometry* keptGeometry(const std::wstring& type)
{
    // The parts every kind of dimension has and one of its own: the
    // definition points, the text's middle (11) and the point its copies
    // are placed by (12), a rotated dimension's angle, a radial one's
    // leader length. The arc point (16) is a two-line angular dimension's:
    // the one a three-point angular dimension is written with means
    // nothing (writers leave it at the origin).
    const KeptPart dimension = {"AcDbDimension",
                                {{10, Moves::Point},
                                 {11, Moves::PlanePoint},
                                 {12, Moves::PlanePoint},
                                 {210, Moves::Normal}}};
    const KeptPart underlay = {"AcDbUnderlayReference",
                               {{10, Moves::Point},
                                {41, Moves::Length},
                                {42, Moves::MirroredLength},
                                {43, Moves::Length},
                                {50, Moves::Angle},
                                {210, Moves::Normal}}};
    static const KeptGeometry table[] = {
        // Control and fit points, the start and end tangents, the plane.
        {L"SPLINE",
         {{"AcDbSpline",
           {{10, Moves::Point},
            {11, Moves::Point},
            {12, Moves::Direction},
            {13, Moves::Direction},
            {210, Moves::Direction}}}}},
        {L"RAY", {{"AcDbRay", {{10, Moves::Point}, {11, Moves::Direction}}}}},
        {L"XLINE", {{"AcDbXline", {{10, Moves::Point}, {11, Moves::Direction}}}}},
        // The start and the vertices, each vertex's segment and miter
        // directions, the plane; the scale of the style and the element and
        // fill distances along the miters, in drawing units.
        {L"MLINE",
         {{"AcDbMline",
           {{10, Moves::Point},
            {11, Moves::Point},
            {12, Moves::Direction},
            {13, Moves::Direction},
            {210, Moves::Direction},
            {40, Moves::Length},
            {41, Moves::Length},
            {42, Moves::Length}}}}},
        {L"MESH", {{"AcDbSubDMesh", {{10, Moves::Point}}}}},
        // An underlay by its insertion point, its scale in x, y and z, its
        // rotation and its plane; its clipping boundary (11) is in its own
        // coordinates and stays.
        {L"PDFUNDERLAY", {underlay}},
        {L"DWFUNDERLAY", {underlay}},
        {L"DGNUNDERLAY", {underlay}},
        {L"DIMENSION",
         {dimension,
          {"AcDbAlignedDimension", {{13, Moves::Point}, {14, Moves::Point}, {50, Moves::Angle}}},
          {"AcDbRadialDimension", {{15, Moves::Point}, {40, Moves::Length}}},
          {"AcDbDiametricDimension", {{15, Moves::Point}, {40, Moves::Length}}},
          {"AcDb3PointAngularDimension",
           {{13, Moves::Point}, {14, Moves::Point}, {15, Moves::Point}}},
          {"AcDb2LineAngularDimension",
           {{13, Moves::Point}, {14, Moves::Point}, {15, Moves::Point}, {16, Moves::PlanePoint}}},
          {"AcDbOrdinateDimension", {{13, Moves::Point}, {14, Moves::Point}}}}},
    };
    for (const KeptGeometry& k : table)
        if (type == k.type)
            return &k;
    return nullptr;
}

// What a transform does to a group of the code in a part, or null for one
// it leaves.
const Moves* movesOf(const KeptPart& k, int code)
{
    for (const auto& [c, moves] : k.codes)
        if (c == code)
            return &moves;
    return nullptr;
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

// The plane of a kept type's points of the plane: its normal (210), or the
// world's when it gives none; false when that holds no number.
bool keptNormal(const std::vector<Group>& groups, const KeptGeometry& k, ZcGeVector3d& normal)
{
    normal = ZcGeVector3d::kZAxis;
    for (const KeptPart& part : k.parts) {
        const auto [begin, end] = ownPart(groups, part.subclass);
        for (std::size_t i = begin; i < end; ++i) {
            std::array<long, 3> at;
            if (groups[i].code == 210)
                return coordinates(groups, i, end, normal, at) && !normal.isZeroLength();
        }
    }
    return true;
}

// Calls f with each group of a kept type that a transform moves: its place,
// what the transform does to it and the end of its part.
template <class F> void eachMoved(const std::vector<Group>& groups, const KeptGeometry& k, F f)
{
    for (const KeptPart& part : k.parts) {
        const auto [begin, end] = ownPart(groups, part.subclass);
        for (std::size_t i = begin; i < end; ++i)
            if (const Moves* moves = movesOf(part, groups[i].code))
                i = f(i, *moves, end);
    }
}

// The new values of a kept type's groups under m, by place; false, with
// nothing to change, when a group holds no number or a point lacks its y.
bool transformed(const std::vector<Group>& groups, const KeptGeometry& k, const ZcGeMatrix3d& m,
                 std::vector<std::pair<std::size_t, double>>& values)
{
    ZcGeVector3d normal;
    if (!keptNormal(groups, k, normal))
        return false;
    const PlaneTransform t(normal, m);
    const double scale = m.scale();
    // An angle a transform does not turn stays as it was written.
    const bool turns = t.mirrored || t.angle(0.0) != 0.0;
    bool ok = true;
    eachMoved(groups, k, [&](std::size_t i, Moves moves, std::size_t end) {
        if (moves == Moves::Length || moves == Moves::MirroredLength || moves == Moves::Angle) {
            double v = 0.0;
            ok = ok && numberAt(groups, long(i), v);
            if (moves == Moves::Length)
                values.emplace_back(i, v * scale);
            else if (moves == Moves::MirroredLength)
                values.emplace_back(i, v * (t.mirrored ? -scale : scale));
            else if (turns)
                values.emplace_back(i, normAngle(t.angle(v * M_PI / 180.0)) * 180.0 / M_PI);
            return i;
        }
        ZcGeVector3d v;
        std::array<long, 3> at;
        if (!coordinates(groups, i, end, v, at)) {
            ok = false;
            return i;
        }
        ZcGeVector3d out;
        switch (moves) {
        case Moves::Point:
            out = (m * (ZcGePoint3d::kOrigin + v)).asVector();
            break;
        case Moves::PlanePoint:
            out = t.point(ZcGePoint3d::kOrigin + v).asVector();
            break;
        case Moves::Normal:
            out = t.newNormal;
            break;
        default: {
            // A direction keeps its length (a unit vector stays one).
            out = m * v;
            const double length = out.length();
            if (length > 0.0)
                out *= v.length() / length;
            break;
        }
        }
        for (std::size_t d = 0; d < 3; ++d)
            if (at[d] >= 0)
                values.emplace_back(std::size_t(at[d]), out[int(d)]);
        return std::size_t(at[2] >= 0 ? at[2] : at[1]);
    });
    return ok;
}

// What a transform does to a group of a multileader, by the part of it the
// group is in (its properties, its context, a leader of the context, a line
// of a leader: the codes mean other things in each) and its code.
enum class LeaderMoves {
    None,
    Point,     // a world position
    Direction, // turned, its length kept
    Length,    // scaled
    Angle,     // an angle of the plane, in radians
    Scales,    // scale factors in x, y and z, as a block reference's
    TextWay,   // the text's direction: turned, and read from the left after a mirror
    PlaneY,    // the plane's y axis: turned, and kept on the left of its x axis
    Matrix     // a block's transform, sixteen values by rows
};

LeaderMoves leaderMoves(int part, int code)
{
    using M = LeaderMoves;
    switch (part) {
    case 0: // the properties after the context
        return code == 10                 ? M::Scales
               : code == 41 || code == 42 ? M::Length
               : code == 43               ? M::Angle
                                          : M::None;
    case 1: // the context
        switch (code) {
        case 10:
        case 12:
        case 15:
        case 110:
            return M::Point;
        case 11:
        case 14:
        case 111:
            return M::Direction;
        case 13:
            return M::TextWay;
        case 112:
            return M::PlaneY;
        case 16:
            return M::Scales;
        case 40:
        case 41:
        case 43:
        case 44:
        case 140:
        case 145:
            return M::Length;
        case 42:
        case 46:
            return M::Angle;
        case 47:
            return M::Matrix;
        default:
            return M::None;
        }
    case 2: // a leader
        return code == 10 || code == 12 || code == 13 ? M::Point
               : code == 11                           ? M::Direction
               : code == 40                           ? M::Length
                                                      : M::None;
    default: // a line of a leader
        return code >= 10 && code <= 12 ? M::Point : M::None;
    }
}

// Calls f with the place of each group of a multileader that a transform
// changes, what it does to it and the end of its part; f gives the place of
// the last group it took. False for one without its part.
template <class F> bool eachLeaderGroup(const std::vector<Group>& groups, F f)
{
    const auto [begin, end] = ownPart(groups, "AcDbMLeader");
    if (begin == end)
        return false;
    int part = 0;
    for (std::size_t i = begin; i < end; ++i) {
        const int code = groups[i].code;
        if (code >= 300 && code <= 305) {
            // Its context, a leader and a leader's line begin with 300, 302
            // and 304, and end with 301, 303 and 305.
            part = code == 300 || code == 303   ? 1
                   : code == 302 || code == 305 ? 2
                   : code == 304                ? 3
                                                : 0;
            continue;
        }
        if (const LeaderMoves moves = leaderMoves(part, code); moves != LeaderMoves::None)
            i = f(i, moves, end);
    }
    return true;
}

// The new values of the multileader's group i (and the groups after it that
// make one value with it) under m; false when one holds no number or a
// point lacks its y. last is the place of the last group taken. Mirrored,
// its text still reads from the left, as other programs mirror text.
bool leaderValues(const std::vector<Group>& groups, std::size_t i, std::size_t end,
                  LeaderMoves moves, const ZcGeMatrix3d& m, const PlaneTransform& t,
                  std::vector<std::pair<std::size_t, double>>& values, std::size_t& last)
{
    const double scale = m.scale();
    last = i;
    if (moves == LeaderMoves::Length || moves == LeaderMoves::Angle) {
        double v = 0.0;
        if (!numberAt(groups, long(i), v))
            return false;
        values.emplace_back(i, moves == LeaderMoves::Length ? v * scale : t.angle(v));
        return true;
    }
    if (moves == LeaderMoves::Matrix) {
        // Sixteen groups of the code, the rows of a 4 by 4 matrix.
        double a[16];
        for (std::size_t k = 0; k < 16; ++k)
            if (i + k >= end || groups[i + k].code != 47 || !numberAt(groups, long(i + k), a[k]))
                return false;
        for (std::size_t r = 0; r < 3; ++r)
            for (std::size_t c = 0; c < 4; ++c) {
                double v = m.entry[r][3] * a[12 + c];
                for (std::size_t k = 0; k < 3; ++k)
                    v += m.entry[r][k] * a[4 * k + c];
                values.emplace_back(i + 4 * r + c, v);
            }
        last = i + 15;
        return true;
    }
    ZcGeVector3d v;
    std::array<long, 3> at;
    if (!coordinates(groups, i, end, v, at))
        return false;
    ZcGeVector3d out;
    switch (moves) {
    case LeaderMoves::Point:
        out = (m * (ZcGePoint3d::kOrigin + v)).asVector();
        break;
    case LeaderMoves::Scales:
        out = ZcGeVector3d(v.x * scale, v.y * (t.mirrored ? -scale : scale), v.z * scale);
        break;
    default:
        out = m * v;
        if (const double length = out.length(); length > 0.0)
            out *= v.length() / length;
        if (t.mirrored && moves == LeaderMoves::PlaneY)
            out = -out;
        if (t.mirrored && moves == LeaderMoves::TextWay &&
            (out.x < -1e-12 || (std::abs(out.x) <= 1e-12 && out.y < 0)))
            out = -out;
        break;
    }
    for (std::size_t d = 0; d < 3; ++d)
        if (at[d] >= 0)
            values.emplace_back(std::size_t(at[d]), out[int(d)]);
    last = std::size_t(at[2] >= 0 ? at[2] : at[1]);
    return true;
}

// The new values of a multileader's groups under m, by place; false, with
// nothing to change, when a group holds no number or a point lacks its y.
bool transformedLeader(const std::vector<Group>& groups, const ZcGeMatrix3d& m,
                       std::vector<std::pair<std::size_t, double>>& values)
{
    const PlaneTransform t(ZcGeVector3d::kZAxis, m);
    bool ok = true;
    const bool found =
        eachLeaderGroup(groups, [&](std::size_t i, LeaderMoves moves, std::size_t end) {
            std::size_t last = i;
            ok = ok && leaderValues(groups, i, end, moves, m, t, values, last);
            return last;
        });
    return found && ok;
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
    // A hatch by its loops: the point before them is its elevation's, at
    // the plane's origin, far from a drawing at survey coordinates.
    if (mDxfName == L"HATCH" && kepthatch::extents(mGroups, ext))
        return Zcad::eOk;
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
    if (mDxfName == L"MULTILEADER") {
        // Its positions, not its directions and sizes.
        ext = ZcDbExtents();
        eachLeaderGroup(mGroups, [&](std::size_t i, LeaderMoves moves, std::size_t end) {
            ZcGeVector3d p;
            std::array<long, 3> at;
            if (moves == LeaderMoves::Point && coordinates(mGroups, i, end, p, at))
                ext.addPoint(ZcGePoint3d::kOrigin + p);
            return i;
        });
        return ext.isEmpty() ? Zcad::eInvalidExtents : Zcad::eOk;
    }
    if (const KeptGeometry* k = keptGeometry(mDxfName)) {
        // Its points, not its directions.
        ext = ZcDbExtents();
        ZcGeVector3d normal;
        if (!keptNormal(mGroups, *k, normal))
            return Zcad::eInvalidExtents;
        const ObjectPlane plane(normal);
        eachMoved(mGroups, *k, [&](std::size_t i, Moves moves, std::size_t end) {
            ZcGeVector3d p;
            std::array<long, 3> at;
            if ((moves == Moves::Point || moves == Moves::PlanePoint) &&
                coordinates(mGroups, i, end, p, at)) {
                const ZcGePoint3d q = ZcGePoint3d::kOrigin + p;
                ext.addPoint(moves == Moves::Point ? q : plane.toWorld(q));
            }
            return i;
        });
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

Zcad::ErrorStatus ZcDbProxyEntity::subTransformBy(const ZcGeMatrix3d& m)
{
    if (mDxfName == L"HATCH") {
        if (!finiteValue(m))
            return Zcad::eInvalidInput;
        assertWriteEnabled();
        return kepthatch::transform(mGroups, m) ? Zcad::eOk : Zcad::eInvalidInput;
    }
    if (const KeptGeometry* k = keptGeometry(mDxfName)) {
        if (!finiteValue(m))
            return Zcad::eInvalidInput;
        std::vector<std::pair<std::size_t, double>> values;
        if (!transformed(mGroups, *k, m, values))
            return Zcad::eInvalidInput;
        assertWriteEnabled();
        // A value the transform leaves as it was keeps the text the file
        // gave.
        for (const auto& [i, v] : values)
            if (double was = 0.0; !numberAt(mGroups, long(i), was) || was != v)
                mGroups[i].value = realText(v);
        if (mDxfName == L"DIMENSION")
            movePicture(m);
        return Zcad::eOk;
    }
    if (mDxfName == L"MULTILEADER") {
        if (!finiteValue(m))
            return Zcad::eInvalidInput;
        std::vector<std::pair<std::size_t, double>> values;
        if (!transformedLeader(mGroups, m, values))
            return Zcad::eInvalidInput;
        assertWriteEnabled();
        for (const auto& [i, v] : values)
            if (double was = 0.0; !numberAt(mGroups, long(i), was) || was != v)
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

// Other programs draw a dimension from its picture, the anonymous block its
// group 2 names, which holds the dimension's lines, arrows and text where
// the dimension lies: it moves with the dimension. A copy gives each copied
// dimension a picture of its own. A dimension inside a picture moves its
// groups alone, so that one whose picture holds a dimension naming it
// again does not move it without end.
void ZcDbProxyEntity::movePicture(const ZcGeMatrix3d& m)
{
    static thread_local bool moving = false;
    DatabaseImpl* d = implOf(database());
    // Only an anonymous block is a picture: a dimension naming a layout's
    // block would move what the layout holds.
    const ObjectSlot* picture = d && !moving ? dimensionPicture(*d, *this) : nullptr;
    if (!picture)
        return;
    auto* block = static_cast<ZcDbBlockTableRecord*>(picture->obj);
    struct Moving {
        Moving() { moving = true; }
        ~Moving() { moving = false; }
    } guard;
    for (const ZcDbObjectId& id : block->entityIds()) {
        ObjectSlot* s = id.slot();
        auto* e = s && s->obj && !s->erased ? ZcDbEntity::cast(s->obj) : nullptr;
        if (!e)
            continue;
        WriteScope w(*e);
        e->transformBy(m);
    }
}
