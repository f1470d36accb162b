// EntityCommon.h - what the files of the entity classes share: setters
// that refuse a value the database does not take, angles, the extents of
// arcs and bulged segments, and a normal carried through a transform.
#ifndef HOST_DB_ENTITYCOMMON_H
#define HOST_DB_ENTITYCOMMON_H

#include "host_drawing/DbImpl.h"
#include "host_drawing/ObjectPlane.h"
#include "EntryChecks.h"

#include <algorithm>
#include <cmath>

// A value that CHECK refuses (by default a number that is not finite,
// EntryChecks.h) is refused and leaves the entity as it was.
#define CHECKED_SETTER(CLASS, NAME, TYPE, MEMBER, CHECK)                                           \
    Zcad::ErrorStatus CLASS::NAME(TYPE v)                                                          \
    {                                                                                              \
        if (!(CHECK))                                                                              \
            return Zcad::eInvalidInput;                                                            \
        assertWriteEnabled();                                                                      \
        MEMBER = v;                                                                                \
        return Zcad::eOk;                                                                          \
    }
#define SETTER(CLASS, NAME, TYPE, MEMBER) CHECKED_SETTER(CLASS, NAME, TYPE, MEMBER, finiteValue(v))

namespace host::entityparts {
inline constexpr double kTwoPi = 6.28318530717958647692;

inline double normAngle(double a)
{
    a = std::fmod(a, kTwoPi);
    return a < 0 ? a + kTwoPi : a;
}

// Extents of a plan arc: end points and every axis extreme it sweeps.
inline void addArc(ZcDbExtents& ext, const ZcGePoint3d& c, double r, double a0, double sweep)
{
    if (sweep < 0) {
        a0 += sweep;
        sweep = -sweep;
    }
    ext.addPoint(c + ZcGeVector3d(r * std::cos(a0), r * std::sin(a0), 0));
    ext.addPoint(c + ZcGeVector3d(r * std::cos(a0 + sweep), r * std::sin(a0 + sweep), 0));
    double start = normAngle(a0);
    for (int q = 0; q < 8; ++q) {
        double qa = q * M_PI / 2;
        if (qa >= start && qa <= start + sweep)
            ext.addPoint(c + ZcGeVector3d(r * std::cos(qa), r * std::sin(qa), 0));
    }
}

// Segment of a bulged polyline from p to q, of a polyline in plane at z.
inline void addBulgeSegment(ZcDbExtents& ext, const ZcGePoint2d& p, const ZcGePoint2d& q,
                            double bulge, double z, const ObjectPlane& plane)
{
    ext.addPoint(plane.toWorld(ZcGePoint3d(p.x, p.y, z)));
    ext.addPoint(plane.toWorld(ZcGePoint3d(q.x, q.y, z)));
    if (std::abs(bulge) < 1e-12)
        return;
    double sweep = 4.0 * std::atan(bulge);
    ZcGeVector2d chord = q - p;
    double d = chord.length();
    if (d < 1e-15)
        return;
    double r = d / (2.0 * std::sin(std::abs(sweep) / 2.0));
    double h = r * std::cos(sweep / 2.0); // signed distance centre-chord
    ZcGeVector2d n = chord.perpVector() / d;
    ZcGePoint2d mid(p.x + chord.x / 2, p.y + chord.y / 2);
    ZcGePoint2d c = mid + n * (bulge > 0 ? h : -h);
    double a0 = (p - c).angle();
    if (plane.isWorld())
        addArc(ext, {c.x, c.y, z}, std::abs(r), a0, sweep);
    else
        addPlaneArc(ext, plane.toWorld(ZcGePoint3d(c.x, c.y, z)), plane.xAxis() * std::abs(r),
                    plane.yAxis() * std::abs(r), a0, sweep);
}

inline ZcGeVector3d transformNormal(const ZcGeMatrix3d& m, const ZcGeVector3d& n)
{
    ZcGeVector3d v = m * n;
    return v.isZeroLength() ? n : v.normal();
}
// How a transform carries the pattern of a hatch: its lines turn with it
// (a mirror keeps their direction, as a CAD host does by default), scale
// with it and stay laid from the image of the point they were laid from
// (origin, in the hatch's plane at its elevation).
struct PatternMove {
    PatternMove(const PlaneTransform& t, const ZcGePoint2d& from, double elevation)
        : turn(t.mirrored ? 0.0 : t.angle(0.0)), scale(t.m.scale()), c(std::cos(turn)),
          s(std::sin(turn))
    {
        const ZcGePoint3d o = t.point(ZcGePoint3d(from.x, from.y, elevation));
        origin.set(o.x, o.y);
        oldOrigin = from;
    }
    // A length of the plane (an offset between lines, a dash) turned and
    // scaled.
    ZcGeVector2d turned(double x, double y) const
    {
        return ZcGeVector2d((x * c - y * s) * scale, (x * s + y * c) * scale);
    }
    // A line's base point.
    ZcGePoint2d base(const ZcGePoint2d& b) const
    {
        const ZcGeVector2d d = turned(b.x - oldOrigin.x, b.y - oldOrigin.y);
        return ZcGePoint2d(origin.x + d.x, origin.y + d.y);
    }
    double turn, scale;
    ZcGePoint2d origin;

private:
    double c, s;
    ZcGePoint2d oldOrigin;
};

// The box of every copy of an array of references, from the box of its
// first copy, one: in the coordinates of the block holding the array (the
// world's for model space).
ZcDbExtents arrayExtents(const ZcDbMInsertBlock& array, const ZcDbExtents& one);

// What a text of any kind takes of db as its defaults: the style and size
// the user would type it in, so that a text made with the defaults shows at
// the drawing's size. A current style erased under the drawing leaves the
// text's own; own is the text's database (null for a free text).
inline void textDefaults(const ZcDbDatabase& db, const ZcDbDatabase* own, ZcDbObjectId& style,
                         double& height)
{
    if (const ZcDbObjectId current = db.textstyle(); textStyleAccepted(current, own))
        style = current;
    height = db.textsize();
}
} // namespace host::entityparts

#endif // HOST_DB_ENTITYCOMMON_H
