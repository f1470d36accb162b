// LinesAndArcs.cpp - lines, circles, arcs and ellipses: their properties,
// extents and transforms.
#include "EntityCommon.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

using namespace host;
using namespace host::entityparts;

// Holds the geometry of lines, circles, arcs and ellipses and carries it through matrix
// transforms. The functions written out here that can refuse their input test it before changing a
// field, so a refused call leaves the object as it was. Lines and ellipses keep world points and
// vectors, which take the matrix directly. Circles and arcs keep their centre and angles in the
// plane of their normal, so they go through PlaneTransform.
ZCDB_DEFINE_ABSTRACT(ZcDbCurve, ZcDbEntity)

ZCDB_DEFINE_MEMBERS(ZcDbLine, ZcDbCurve, L"LINE")
SETTER(ZcDbLine, setStartPoint, const ZcGePoint3d&, mStart)
SETTER(ZcDbLine, setEndPoint, const ZcGePoint3d&, mEnd)
struct ZcDbLine::Plane {
    // These defaults equal what normal() and thickness() answer for a line without a Plane, so
    // making one changes nothing a caller can see.
    ZcGeVector3d normal{0, 0, 1};
    double thickness = 0.0;
};
namespace {
// Whether a normal is the plan's own, (0, 0, 1) bit for bit.
bool planNormal(const ZcGeVector3d& n)
{
    // Negative zero compares equal to 0.0, so the sign bits are tested too: (-0.0, 0, 1) does not
    // count as plan and is stored as given.
    return n.x == 0.0 && n.y == 0.0 && n.z == 1.0 && !std::signbit(n.x) && !std::signbit(n.y);
}
} // namespace
// Each line owns its Plane, so a copy gets a duplicate; a shared pointer would be deleted twice.
ZcDbLine::ZcDbLine(const ZcDbLine& o)
    : ZcDbCurve(o), mStart(o.mStart), mEnd(o.mEnd),
      mPlane(o.mPlane ? new Plane(*o.mPlane) : nullptr)
{
}
ZcDbLine& ZcDbLine::operator=(const ZcDbLine& o)
{
    // Without this test, assigning a line to itself would delete mPlane and then copy from the
    // freed object.
    if (this != &o) {
        ZcDbCurve::operator=(o);
        mStart = o.mStart;
        mEnd = o.mEnd;
        delete mPlane;
        mPlane = o.mPlane ? new Plane(*o.mPlane) : nullptr;
    }
    return *this;
}
ZcDbLine::~ZcDbLine()
{
    delete mPlane;
}
ZcDbLine::Plane& ZcDbLine::plane()
{
    // Made on first use by the setters. The const readers test mPlane instead, so reading a line
    // allocates nothing.
    if (!mPlane)
        mPlane = new Plane;
    return *mPlane;
}
double ZcDbLine::thickness() const
{
    return mPlane ? mPlane->thickness : 0.0;
}
ZcGeVector3d ZcDbLine::normal() const
{
    return mPlane ? mPlane->normal : ZcGeVector3d(0, 0, 1);
}
Zcad::ErrorStatus ZcDbLine::setThickness(double t)
{
    if (!finiteValue(t))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    // Plain zero is already the answer without a Plane, so none is made for it. Once there is one
    // it must be written, or setting 0 after 5 would leave 5.
    if (t != 0.0 || std::signbit(t) || mPlane)
        plane().thickness = t;
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbLine::setNormal(const ZcGeVector3d& n)
{
    if (!normalValue(n))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    if (!planNormal(n) || mPlane)
        plane().normal = n;
    return Zcad::eOk;
}
void ZcDbLine::setNormalAsRead(const ZcGeVector3d& n)
{
    // Takes the vector without the normalValue test and without the plan shortcut, so the line has
    // a Plane afterwards even for (0, 0, 1).
    plane().normal = n;
}
Zcad::ErrorStatus ZcDbLine::subTransformBy(const ZcGeMatrix3d& m)
{
    if (!finiteValue(m))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mStart = m * mStart;
    mEnd = m * mEnd;
    // normal() supplies (0, 0, 1) where there is no Plane, and a Plane is then made only if the
    // image is no longer plan.
    const ZcGeVector3d n = transformNormal(m, normal());
    if (!planNormal(n) || mPlane)
        plane().normal = n;
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbLine::reverseCurve()
{
    assertWriteEnabled();
    std::swap(mStart, mEnd);
    return Zcad::eOk;
}

ZCDB_DEFINE_MEMBERS(ZcDbCircle, ZcDbCurve, L"CIRCLE")
SETTER(ZcDbCircle, setCenter, const ZcGePoint3d&, mCenter)
CHECKED_SETTER(ZcDbCircle, setNormal, const ZcGeVector3d&, mNormal, normalValue(v))
SETTER(ZcDbCircle, setThickness, double, mThickness)
CHECKED_SETTER(ZcDbCircle, setRadius, double, mRadius, v > 0 && std::isfinite(v))
double ZcDbCircle::circumference() const
{
    return kTwoPi * mRadius;
}
Zcad::ErrorStatus ZcDbCircle::subTransformBy(const ZcGeMatrix3d& m)
{
    if (!finiteValue(m))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    // Built from the old normal before any field changes. With normal (0, 0, -1), centre (1, 2, 0)
    // is world (-1, 2, 0); moved by 10 in x it is (9, 2, 0), stored as (-9, 2, 0).
    const PlaneTransform t(mNormal, m);
    mCenter = t.point(mCenter);
    mRadius *= m.scale();
    mNormal = t.newNormal;
    return Zcad::eOk;
}

ZCDB_DEFINE_MEMBERS(ZcDbArc, ZcDbCurve, L"ARC")
SETTER(ZcDbArc, setCenter, const ZcGePoint3d&, mCenter)
CHECKED_SETTER(ZcDbArc, setNormal, const ZcGeVector3d&, mNormal, normalValue(v))
SETTER(ZcDbArc, setThickness, double, mThickness)
CHECKED_SETTER(ZcDbArc, setRadius, double, mRadius, v > 0 && std::isfinite(v))
SETTER(ZcDbArc, setStartAngle, double, mStartAngle)
SETTER(ZcDbArc, setEndAngle, double, mEndAngle)
double ZcDbArc::totalAngle() const
{
    double t = normAngle(mEndAngle - mStartAngle);
    // Equal start and end angles mean a full circle, not an empty arc.
    return t == 0.0 ? kTwoPi : t;
}
Zcad::ErrorStatus ZcDbArc::subTransformBy(const ZcGeMatrix3d& m)
{
    if (!finiteValue(m))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    const PlaneTransform t(mNormal, m);
    mCenter = t.point(mCenter);
    mRadius *= m.scale();
    // Both images are taken before either field is written, as a mirror swaps them. Mirrored in x,
    // an arc from 0 to 90 degrees has images 180 and 90, and is stored as 90 to 180.
    const double start = normAngle(t.angle(mStartAngle)), end = normAngle(t.angle(mEndAngle));
    // Mirrored, the arc runs from the image of its end to that of its start.
    mStartAngle = t.mirrored ? end : start;
    mEndAngle = t.mirrored ? start : end;
    mNormal = t.newNormal;
    return Zcad::eOk;
}

ZCDB_DEFINE_MEMBERS(ZcDbEllipse, ZcDbCurve, L"ELLIPSE")
ZcDbEllipse::ZcDbEllipse(const ZcGePoint3d& c, const ZcGeVector3d& n, const ZcGeVector3d& major,
                         double ratio, double s, double e)
{
    set(c, n, major, ratio, s, e);
}
// The constructor ignores this result, so refused arguments leave the new ellipse with its initial
// members.
Zcad::ErrorStatus ZcDbEllipse::set(const ZcGePoint3d& c, const ZcGeVector3d& n,
                                   const ZcGeVector3d& major, double ratio, double s, double e)
{
    if (!finiteValue(c) || !finiteValue(n) || !finiteValue(major) || !finiteValue(s) ||
        !finiteValue(e))
        return Zcad::eInvalidInput;
    // The zero-length tests come before normal() is taken. Unit vectors make 1e-9 a bound on the
    // cosine between the axes, whatever their lengths. A ratio above 1 by round-off passes and is
    // stored as 1.
    if (major.isZeroLength() || !(ratio > 0) || ratio > 1.0 + 1e-12 || n.isZeroLength() ||
        std::abs(n.normal().dotProduct(major.normal())) > 1e-9)
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mCenter = c;
    mNormal = n.normal();
    mMajor = major;
    mRatio = std::min(ratio, 1.0);
    mStart = s;
    mEnd = e;
    return Zcad::eOk;
}
SETTER(ZcDbEllipse, setCenter, const ZcGePoint3d&, mCenter)
Zcad::ErrorStatus ZcDbEllipse::setRadiusRatio(double r)
{
    // Stricter than set(): there is no round-off allowance above 1. The negated test also refuses
    // NaN.
    if (!(r > 0) || r > 1.0)
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mRatio = r;
    return Zcad::eOk;
}
SETTER(ZcDbEllipse, setStartParam, double, mStart)
SETTER(ZcDbEllipse, setEndParam, double, mEnd)
ZcGeVector3d ZcDbEllipse::minorAxis() const
{
    // set() keeps the normal a unit vector square to the major axis, so the product has the
    // major's length. Normal (0, 0, 1), major (4, 0, 0) and ratio 0.5 give (0, 2, 0).
    return mNormal.crossProduct(mMajor) * mRatio;
}
Zcad::ErrorStatus ZcDbEllipse::subTransformBy(const ZcGeMatrix3d& m)
{
    if (!finiteValue(m))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    // The parameter turns from the major axis towards normal x major: a
    // mirror makes it turn the other way, so an elliptical arc's point at
    // t is then the new ellipse's at -t.
    const ZcGeVector3d n = transformNormal(m, mNormal);
    // minorAxis() reads mNormal and mMajor, so this must run before they are replaced.
    const bool mirrored = (m * mMajor).crossProduct(m * minorAxis()).dotProduct(n) < 0;
    mCenter = m * mCenter;
    mMajor = m * mMajor;
    mNormal = n;
    // A full ellipse covers the same points either way round and keeps its parameters. A part from
    // 0 to 90 degrees becomes -90 to 0, each end then passed through normAngle.
    if (mirrored && std::abs(mEnd - mStart) < kTwoPi) {
        const double start = mStart;
        mStart = normAngle(0.0 - mEnd);
        mEnd = normAngle(0.0 - start);
    }
    return Zcad::eOk;
}
