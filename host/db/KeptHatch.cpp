// KeptHatch.cpp - a hatch bounded by edges, kept as read: its groups read
// as the drawing format lays out a hatch's loops, to measure it, move it
// and unlink it (KeptHatch.h).
//
// An arc edge turns counter-clockwise when its 73 is 1; one that turns
// clockwise holds its angles as they are seen from the other side of the
// plane (negated), as CAD programs write them, and so does an elliptical
// arc its parameters. A mirror therefore flips the flag of both kinds.
#include "KeptHatch.h"
#include "EntityCommon.h"
#include "KeptGroups.h"
#include "host_drawing/ShortestReal.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>

using namespace host::keptgroups;

namespace host::kepthatch {

namespace {
constexpr double kDegree = M_PI / 180.0;

// The places of the x and y groups of a point or vector of the plane.
struct At {
    long x = -1, y = -1;
};

struct Edge {
    int type = 0;   // 1 line, 2 circular arc, 3 elliptical arc, 4 spline
    At a, b;        // a line's ends; an arc's centre and an ellipse's major axis
    long size = -1; // an arc's radius, an ellipse's axis ratio
    long start = -1, end = -1, ccw = -1; // angles or parameters, and the turn
    std::vector<At> control, fit;
    At tangents[2];
};

struct Loop {
    std::vector<At> vertices; // of a polyline loop
    std::vector<long> bulges; // one per vertex (-1 for none)
    bool closed = true;
    std::vector<Edge> edges;
    long count = -1;           // the 97 of the objects that bound it
    std::vector<long> sources; // their 330s
};

struct Layout {
    long elevation[3] = {-1, -1, -1};
    long normal[3] = {-1, -1, -1};
    long associative = -1;
    std::vector<Loop> loops;
    std::vector<long> angles;       // the pattern's (52) and its lines' (53), in degrees
    std::vector<long> lengths;      // the pattern's scale (41) and its dashes (49)
    std::vector<At> bases, offsets; // the lines' base points (43, 44) and offsets (45, 46)
    std::vector<At> seeds;
    long gradientAngle = -1; // 460, in radians
};

// Reads the groups of a hatch's own part in the order the format gives
// them; any group out of that order leaves it not ok.
class Parser {
public:
    Parser(const std::vector<Group>& groups, std::size_t at, std::size_t end)
        : mGroups(groups), mAt(at), mEnd(end)
    {
    }
    bool ok() const { return mOk; }
    std::size_t at() const { return mAt; }
    bool is(int code) const { return mAt < mEnd && mGroups[mAt].code == code; }
    int codeAfter(std::size_t n) const { return mAt + n < mEnd ? mGroups[mAt + n].code : -1; }

    long take(int code)
    {
        if (!mOk || !is(code)) {
            mOk = false;
            return -1;
        }
        return long(mAt++);
    }
    At point(int code)
    {
        At p;
        p.x = take(code);
        p.y = take(code + 10);
        return p;
    }
    // An integer group's value; a count beyond the groups left is refused,
    // so that a count no file could mean does not make the reading loop.
    long long integer(int code, bool count = false)
    {
        const long i = take(code);
        if (i < 0)
            return 0;
        const std::string& t = mGroups[std::size_t(i)].value;
        char* end = nullptr;
        errno = 0;
        const long long v = std::strtoll(t.c_str(), &end, 10);
        if (end == t.c_str() || errno != 0 || (count && (v < 0 || std::size_t(v) > mEnd - mAt)))
            mOk = false;
        return mOk ? v : 0;
    }

private:
    const std::vector<Group>& mGroups;
    std::size_t mAt, mEnd;
    bool mOk = true;
};

void readEdge(Parser& p, Edge& e, bool last)
{
    e.type = int(p.integer(72));
    switch (e.type) {
    case 1:
        e.a = p.point(10);
        e.b = p.point(11);
        break;
    case 2:
    case 3:
        e.a = p.point(10);
        if (e.type == 3)
            e.b = p.point(11);
        e.size = p.take(40);
        e.start = p.take(50);
        e.end = p.take(51);
        e.ccw = p.take(73);
        break;
    case 4: {
        p.take(94);
        p.take(73);
        p.take(74);
        const long long knots = p.integer(95, true);
        const long long points = p.integer(96, true);
        for (long long k = 0; k < knots && p.ok(); ++k)
            p.take(40);
        for (long long k = 0; k < points && p.ok(); ++k) {
            e.control.push_back(p.point(10));
            if (p.is(42))
                p.take(42);
        }
        // The count of fit points, which later versions write, is told
        // from the loop's count of boundary objects (97 too) that follows
        // the last edge: fit points follow it, or, when it is 0, the
        // loop's own 97.
        if (!p.is(97))
            break;
        const bool fit = !last || p.codeAfter(1) == 11 || p.codeAfter(1) == 97;
        if (!fit)
            break;
        const long long n = p.integer(97, true);
        for (long long k = 0; k < n && p.ok(); ++k)
            e.fit.push_back(p.point(11));
        if (p.is(12))
            e.tangents[0] = p.point(12);
        if (p.is(13))
            e.tangents[1] = p.point(13);
        break;
    }
    default:
        p.take(-1); // not an edge the format has
    }
}

bool parse(const std::vector<Group>& groups, Layout& l)
{
    const auto [begin, end] = ownPart(groups, "AcDbHatch");
    std::size_t count = begin;
    while (count < end && groups[count].code != 91)
        ++count;
    if (count == end)
        return false;
    auto coordinates = [&](std::size_t i, long(&at)[3]) {
        for (std::size_t d = 0; d < 3 && i + d < count; ++d)
            if (groups[i + d].code == groups[i].code + 10 * int(d))
                at[d] = long(i + d);
            else
                break;
    };
    for (std::size_t i = begin; i < count; ++i) {
        const int code = groups[i].code;
        if (code == 10 && l.elevation[0] < 0)
            coordinates(i, l.elevation);
        else if (code == 210 && l.normal[0] < 0)
            coordinates(i, l.normal);
        else if (code == 71 && l.associative < 0)
            l.associative = long(i);
    }
    Parser p(groups, count, end);
    const long long loops = p.integer(91, true);
    for (long long k = 0; k < loops && p.ok(); ++k) {
        Loop& loop = l.loops.emplace_back();
        const long long type = p.integer(92);
        if (type & ZcDbHatch::kPolyline) {
            p.integer(72);
            loop.closed = p.integer(73) != 0;
            const long long n = p.integer(93, true);
            for (long long v = 0; v < n && p.ok(); ++v) {
                loop.vertices.push_back(p.point(10));
                loop.bulges.push_back(p.is(42) ? p.take(42) : -1);
            }
        } else {
            const long long n = p.integer(93, true);
            for (long long v = 0; v < n && p.ok(); ++v)
                readEdge(p, loop.edges.emplace_back(), v + 1 == n);
        }
        if (p.is(97)) {
            loop.count = long(p.at());
            const long long n = p.integer(97, true);
            for (long long s = 0; s < n && p.ok(); ++s)
                loop.sources.push_back(p.take(330));
        }
    }
    if (!p.ok())
        return false;
    // The pattern and the seed points after the loops: no group there but
    // the seeds' is a point, none but the pattern's scale a 41.
    for (std::size_t i = p.at(); i < end; ++i) {
        const int code = groups[i].code;
        const bool pair = i + 1 < end && groups[i + 1].code == code + 1;
        if (code == 52 || code == 53)
            l.angles.push_back(long(i));
        else if (code == 41 || code == 49)
            l.lengths.push_back(long(i));
        else if (code == 43 && pair)
            l.bases.push_back({long(i), long(i + 1)});
        else if (code == 45 && pair)
            l.offsets.push_back({long(i), long(i + 1)});
        else if (code == 10 && i + 1 < end && groups[i + 1].code == 20)
            l.seeds.push_back({long(i), long(i + 1)});
        else if (code == 460)
            l.gradientAngle = long(i);
    }
    return true;
}

// The values a layout reads: numbers of its groups, false once one is not.
class Values {
public:
    explicit Values(const std::vector<Group>& groups) : mGroups(groups) {}
    bool ok() const { return mOk; }
    double at(long i)
    {
        double v = 0.0;
        mOk = numberAt(mGroups, i, v) && mOk;
        return v;
    }
    ZcGePoint3d point(const At& a, double z) { return ZcGePoint3d(at(a.x), at(a.y), z); }
    ZcGeVector3d vector(const At& a) { return ZcGeVector3d(at(a.x), at(a.y), 0.0); }
    ZcGeVector3d three(const long (&at3)[3], const ZcGeVector3d& absent)
    {
        return at3[0] < 0 ? absent : ZcGeVector3d(at(at3[0]), at(at3[1]), at(at3[2]));
    }

private:
    const std::vector<Group>& mGroups;
    bool mOk = true;
};

// The plan angle an arc edge starts at and its sweep, signed as it turns,
// in radians, from the groups of its angles in degrees.
void arcSpan(double start, double end, bool ccw, double& from, double& sweep)
{
    double span = std::fmod(end - start, 360.0);
    if (span <= 0.0)
        span += 360.0;
    from = (ccw ? start : -start) * kDegree;
    sweep = (ccw ? span : -span) * kDegree;
}

// A hatch's groups read: their layout, the values they hold, and its
// plane, its normal (the world's when it gives none) and elevation. Not ok
// when the groups are not laid out as the format says or the plane's
// values are no numbers.
struct Reading {
    explicit Reading(const std::vector<Group>& groups) : values(groups)
    {
        if (!parse(groups, layout))
            return;
        normal = values.three(layout.normal, ZcGeVector3d::kZAxis);
        z = layout.elevation[2] >= 0 ? values.at(layout.elevation[2]) : 0.0;
        ok = values.ok() && !normal.isZeroLength();
    }
    Layout layout;
    Values values;
    ZcGeVector3d normal;
    double z = 0.0;
    bool ok = false;
};
} // namespace

bool extents(const std::vector<Group>& groups, ZcDbExtents& ext)
{
    Reading r(groups);
    if (!r.ok)
        return false;
    const double z = r.z;
    const ObjectPlane plane(r.normal);
    ZcDbExtents box;
    auto world = [&](const At& a) { return plane.toWorld(r.values.point(a, z)); };
    for (const Loop& loop : r.layout.loops) {
        const std::size_t n = loop.vertices.size();
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t j = i + 1 < n ? i + 1 : 0;
            if (j == 0 && !loop.closed) {
                box.addPoint(world(loop.vertices[i]));
                continue;
            }
            const ZcGePoint3d p = r.values.point(loop.vertices[i], z),
                              q = r.values.point(loop.vertices[j], z);
            const double bulge = loop.bulges[i] >= 0 ? r.values.at(loop.bulges[i]) : 0.0;
            entityparts::addBulgeSegment(box, ZcGePoint2d(p.x, p.y), ZcGePoint2d(q.x, q.y), bulge,
                                         z, plane);
        }
        for (const Edge& e : loop.edges) {
            switch (e.type) {
            case 1:
                box.addPoint(world(e.a));
                box.addPoint(world(e.b));
                break;
            case 2:
            case 3: {
                double from = 0.0, sweep = 0.0;
                const double size = r.values.at(e.size);
                arcSpan(r.values.at(e.start), r.values.at(e.end), r.values.at(e.ccw) != 0.0, from,
                        sweep);
                ZcGeVector3d u = plane.xAxis() * size, w = plane.yAxis() * size;
                if (e.type == 3) {
                    const ZcGeVector3d major = r.values.vector(e.b);
                    u = plane.toWorld(major);
                    w = plane.toWorld(ZcGeVector3d(-major.y, major.x, 0.0)) * size;
                }
                addPlaneArc(box, world(e.a), u, w, from, sweep);
                break;
            }
            default:
                for (const std::vector<At>* points : {&e.control, &e.fit})
                    for (const At& a : *points)
                        box.addPoint(world(a));
            }
        }
    }
    if (!r.values.ok() || box.isEmpty())
        return false;
    ext = box;
    return true;
}

bool transform(std::vector<Group>& groups, const ZcGeMatrix3d& m)
{
    Reading r(groups);
    if (!r.ok)
        return false;
    const double z = r.z;
    const PlaneTransform t(r.normal, m);
    const entityparts::PatternMove pattern(t, ZcGePoint2d(), z);
    const bool turns = t.mirrored || pattern.turn != 0.0;
    // The new values by place, numbers and the flags of a turn.
    std::vector<std::pair<long, double>> values;
    std::vector<std::pair<long, int>> flags;
    auto set = [&](long i, double value) {
        if (i >= 0)
            values.emplace_back(i, value);
    };
    auto point = [&](const At& a) {
        const ZcGePoint3d q = t.point(r.values.point(a, z));
        set(a.x, q.x);
        set(a.y, q.y);
    };
    const ZcGePoint3d origin = t.point(ZcGePoint3d(0.0, 0.0, z));
    auto vector = [&](const At& a, bool keepLength) {
        if (a.x < 0)
            return;
        const ZcGeVector3d old = r.values.vector(a);
        ZcGeVector3d q = t.point(ZcGePoint3d(old.x, old.y, z)) - origin;
        if (const double length = q.length(); keepLength && length > 0.0)
            q *= old.length() / length;
        set(a.x, q.x);
        set(a.y, q.y);
    };
    for (const Loop& loop : r.layout.loops) {
        for (std::size_t i = 0; i < loop.vertices.size(); ++i) {
            point(loop.vertices[i]);
            if (t.mirrored && loop.bulges[i] >= 0)
                set(loop.bulges[i], 0.0 - r.values.at(loop.bulges[i]));
        }
        for (const Edge& e : loop.edges) {
            point(e.a);
            if (e.type == 1)
                point(e.b);
            if (e.type == 3)
                vector(e.b, false);
            if (e.type == 2)
                set(e.size, r.values.at(e.size) * pattern.scale);
            if ((e.type == 2 || e.type == 3) && turns) {
                const bool ccw = r.values.at(e.ccw) != 0.0;
                const double start = r.values.at(e.start), end = r.values.at(e.end);
                const bool newCcw = t.mirrored ? !ccw : ccw;
                double newStart = start;
                if (e.type == 2) {
                    // The plan angle the arc starts at, carried, held as the
                    // new turn holds it.
                    const double actual = (ccw ? start : -start) * kDegree;
                    const double carried = t.angle(actual) / kDegree;
                    newStart = std::fmod(newCcw ? carried : -carried, 360.0);
                    if (newStart < 0.0)
                        newStart += 360.0;
                }
                set(e.start, newStart);
                set(e.end, newStart + (end - start));
                if (newCcw != ccw)
                    flags.emplace_back(e.ccw, newCcw ? 1 : 0);
            }
            for (const std::vector<At>* points : {&e.control, &e.fit})
                for (const At& a : *points)
                    point(a);
            for (const At& a : e.tangents)
                vector(a, true);
        }
    }
    if (pattern.turn != 0.0)
        for (long i : r.layout.angles)
            set(i, std::fmod(r.values.at(i) + pattern.turn / kDegree, 360.0));
    for (long i : r.layout.lengths)
        set(i, r.values.at(i) * pattern.scale);
    for (const At& a : r.layout.bases) {
        const ZcGePoint2d b = pattern.base(ZcGePoint2d(r.values.at(a.x), r.values.at(a.y)));
        set(a.x, b.x);
        set(a.y, b.y);
    }
    for (const At& a : r.layout.offsets) {
        const ZcGeVector2d o = pattern.turned(r.values.at(a.x), r.values.at(a.y));
        set(a.x, o.x);
        set(a.y, o.y);
    }
    for (const At& a : r.layout.seeds)
        point(a);
    if (r.layout.gradientAngle >= 0 && pattern.turn != 0.0)
        set(r.layout.gradientAngle, r.values.at(r.layout.gradientAngle) + pattern.turn);
    set(r.layout.elevation[2], origin.z);
    for (int d = 0; d < 3; ++d)
        set(r.layout.normal[d], t.newNormal[d]);
    if (!r.values.ok())
        return false;
    for (const auto& [i, value] : values)
        if (!std::isfinite(value))
            return false;
    // A value the transform leaves as it was keeps the text the file gave.
    for (const auto& [i, value] : values)
        if (r.values.at(i) != value)
            groups[std::size_t(i)].value = realText(value);
    for (const auto& [i, flag] : flags)
        groups[std::size_t(i)].value = std::to_string(flag);
    return true;
}

std::vector<std::uint64_t> boundary(const std::vector<Group>& groups)
{
    Layout l;
    std::vector<std::uint64_t> out;
    if (!parse(groups, l))
        return out;
    for (const Loop& loop : l.loops)
        for (long i : loop.sources) {
            std::uint64_t h = 0;
            out.push_back(parseHandleText(groups[std::size_t(i)].value, h) ? h : 0);
        }
    return out;
}

bool unlink(std::vector<Group>& groups)
{
    Layout l;
    if (!parse(groups, l))
        return false;
    if (l.associative >= 0)
        groups[std::size_t(l.associative)].value = "0";
    std::vector<long> dropped;
    for (const Loop& loop : l.loops) {
        if (loop.count >= 0)
            groups[std::size_t(loop.count)].value = "0";
        dropped.insert(dropped.end(), loop.sources.begin(), loop.sources.end());
    }
    std::sort(dropped.begin(), dropped.end(), std::greater<>());
    for (long i : dropped)
        groups.erase(groups.begin() + i);
    return true;
}

} // namespace host::kepthatch
