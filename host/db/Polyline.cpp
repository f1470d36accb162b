// Polyline.cpp - the light polyline: vertices with bulges and widths in
// the plane of its normal, its extents and transforms.
#include "EntityCommon.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

using namespace host;
using namespace host::entityparts;

// Keeps a planar polyline's vertices in parallel arrays: points in mPts, and bulges, widths and
// ids in side arrays that may stay empty. Points are two-dimensional in the plane of mNormal at
// height mElevation, and ObjectPlane takes them to world coordinates for 3D reads and extents. The
// vertex edits check index and values first, then call assertWriteEnabled, then change mVerts, so
// a refused call leaves the vertices as they were. The bulge and widths at vertex i describe the
// segment from i to the next vertex, which extents and reversal rely on.
ZCDB_DEFINE_MEMBERS(ZcDbPolyline, ZcDbCurve, L"LWPOLYLINE")
void ZcDbPolyline::Vertices::insert(std::size_t i, const Vertex& v)
{
    // An empty side array stays empty; a filled one gets a zero at i to remain as long as mPts.
    // The gap must be opened before the setters below store the real values at i.
    auto grow = [i](auto& values, auto x) {
        if (!values.empty())
            values.insert(values.begin() + std::ptrdiff_t(i), x);
    };
    mPts.insert(mPts.begin() + std::ptrdiff_t(i), v.pt);
    grow(mBulge, 0.0);
    grow(mStart, 0.0);
    grow(mEnd, 0.0);
    grow(mId, std::int32_t(0));
    setBulge(i, v.bulge);
    setWidths(i, v.startWidth, v.endWidth);
    setId(i, v.id);
}
void ZcDbPolyline::Vertices::erase(std::size_t i)
{
    auto cut = [i](auto& values) {
        if (!values.empty())
            values.erase(values.begin() + std::ptrdiff_t(i));
    };
    mPts.erase(mPts.begin() + std::ptrdiff_t(i));
    cut(mBulge);
    cut(mStart);
    cut(mEnd);
    cut(mId);
}
void ZcDbPolyline::Vertices::shrink(std::size_t n)
{
    // Only shortens: an n above the size changes nothing, and an empty side array stays empty.
    auto cut = [n](auto& values) {
        if (values.size() > n)
            values.resize(n);
    };
    cut(mPts);
    cut(mBulge);
    cut(mStart);
    cut(mEnd);
    cut(mId);
}
void ZcDbPolyline::Vertices::assign(const std::vector<Vertex>& all)
{
    *this = Vertices();
    mPts.reserve(all.size());
    // All points go in first, so that vertex i exists in mPts when the setters below address it.
    for (const Vertex& v : all)
        mPts.push_back(v.pt);
    for (std::size_t i = 0; i < all.size(); ++i) {
        setBulge(i, all[i].bulge);
        setWidths(i, all[i].startWidth, all[i].endWidth);
        setId(i, all[i].id);
    }
}
bool ZcDbPolyline::Vertices::anyBulge() const
{
    return std::any_of(mBulge.begin(), mBulge.end(), [](double b) { return b != 0.0; });
}
bool ZcDbPolyline::Vertices::anyWidth() const
{
    auto nonZero = [](double w) { return w != 0.0; };
    return std::any_of(mStart.begin(), mStart.end(), nonZero) ||
           std::any_of(mEnd.begin(), mEnd.end(), nonZero);
}
bool ZcDbPolyline::Vertices::operator==(const Vertices& o) const
{
    if (mPts != o.mPts)
        return false;
    // The point counts are equal here, so i is valid in both. Whole vertices are compared through
    // get(), not the side arrays directly, as either side's may be empty.
    for (std::size_t i = 0; i < mPts.size(); ++i)
        if (!(get(i) == o.get(i)))
            return false;
    return true;
}
Zcad::ErrorStatus ZcDbPolyline::addVertexAt(unsigned int index, const ZcGePoint2d& pt, double bulge,
                                            double sw, double ew, std::int32_t id)
{
    // An index equal to the size is allowed and appends.
    if (index > mVerts.size())
        return Zcad::eInvalidIndex;
    if (!finiteValue(pt) || !finiteValue(bulge) || !finiteValue(sw) || !finiteValue(ew))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    // A negative width stands for the constant width: with mConstWidth 2.5, sw -1 and ew 0 are
    // stored as 2.5 and 0.
    Vertex v{pt, bulge, sw < 0 ? mConstWidth : sw, ew < 0 ? mConstWidth : ew, id};
    mVerts.insert(index, v);
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbPolyline::removeVertexAt(unsigned int index)
{
    if (index >= mVerts.size())
        return Zcad::eInvalidIndex;
    // A polyline of the drawing keeps two vertices (EntryChecks.h); a free
    // one may be built in any order before it is appended.
    if (hostSlot() && mVerts.size() <= 2)
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mVerts.erase(index);
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbPolyline::getPointAt(unsigned int i, ZcGePoint3d& pt) const
{
    if (i >= mVerts.size())
        return Zcad::eInvalidIndex;
    // The 3D overload returns world coordinates; the 2D one below returns the stored point in the
    // polyline's own plane.
    pt = ObjectPlane(mNormal).toWorld(ZcGePoint3d(mVerts.pt(i).x, mVerts.pt(i).y, mElevation));
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbPolyline::getPointAt(unsigned int i, ZcGePoint2d& pt) const
{
    if (i >= mVerts.size())
        return Zcad::eInvalidIndex;
    pt = mVerts.pt(i);
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbPolyline::setPointAt(unsigned int i, const ZcGePoint2d& pt)
{
    if (i >= mVerts.size())
        return Zcad::eInvalidIndex;
    if (!finiteValue(pt))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mVerts.setPt(i, pt);
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbPolyline::getBulgeAt(unsigned int i, double& b) const
{
    if (i >= mVerts.size())
        return Zcad::eInvalidIndex;
    b = mVerts.bulge(i);
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbPolyline::setBulgeAt(unsigned int i, double b)
{
    if (i >= mVerts.size())
        return Zcad::eInvalidIndex;
    if (!finiteValue(b))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mVerts.setBulge(i, b);
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbPolyline::getWidthsAt(unsigned int i, double& s, double& e) const
{
    if (i >= mVerts.size())
        return Zcad::eInvalidIndex;
    s = mVerts.startWidth(i);
    e = mVerts.endWidth(i);
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbPolyline::setWidthsAt(unsigned int i, double s, double e)
{
    // !(s >= 0) is true for NaN as well as for negative widths. A bad index is reported ahead of
    // bad widths.
    if (i >= mVerts.size() || !(s >= 0) || !(e >= 0) || !finiteValue(s) || !finiteValue(e))
        return i >= mVerts.size() ? Zcad::eInvalidIndex : Zcad::eInvalidInput;
    assertWriteEnabled();
    mVerts.setWidths(i, s, e);
    return Zcad::eOk;
}
SETTER(ZcDbPolyline, setElevation, double, mElevation)
SETTER(ZcDbPolyline, setClosed, bool, mClosed)
SETTER(ZcDbPolyline, setPlinegen, bool, mPlinegen)
SETTER(ZcDbPolyline, setThickness, double, mThickness)
CHECKED_SETTER(ZcDbPolyline, setNormal, const ZcGeVector3d&, mNormal, normalValue(v))
Zcad::ErrorStatus ZcDbPolyline::getConstantWidth(double& w) const
{
    // w is filled in even when eNotApplicable follows. Widths are compared with mConstWidth, not
    // with each other, and a polyline without vertices gives eOk.
    w = mConstWidth;
    for (std::size_t i = 0; i < mVerts.size(); ++i)
        if (mVerts.startWidth(i) != mConstWidth || mVerts.endWidth(i) != mConstWidth)
            return Zcad::eNotApplicable;
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbPolyline::setConstantWidth(double w)
{
    if (!(w >= 0) || !finiteValue(w))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    // Besides replacing the present widths, this becomes the width of vertices added later with
    // negative widths.
    mConstWidth = w;
    for (std::size_t i = 0; i < mVerts.size(); ++i)
        mVerts.setWidths(i, w, w);
    return Zcad::eOk;
}
bool ZcDbPolyline::hasBulges() const
{
    return mVerts.anyBulge();
}
bool ZcDbPolyline::hasWidth() const
{
    return mVerts.anyWidth();
}
std::vector<ZcDbPolyline::Vertex> ZcDbPolyline::vertices() const
{
    std::vector<Vertex> out;
    out.reserve(mVerts.size());
    for (std::size_t i = 0; i < mVerts.size(); ++i)
        out.push_back(mVerts.get(i));
    return out;
}
Zcad::ErrorStatus ZcDbPolyline::reset(bool reuse, unsigned int n)
{
    assertWriteEnabled();
    // With reuse, the first n vertices stay, or all of them if there are fewer; none are added.
    // Without it, n is ignored.
    if (!reuse)
        mVerts.shrink(0);
    else if (n < mVerts.size())
        mVerts.shrink(n);
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbPolyline::getGeomExtents(ZcDbExtents& ext) const
{
    ext = ZcDbExtents();
    if (mVerts.empty())
        return Zcad::eInvalidExtents;
    std::size_t n = mVerts.size();
    // Closing adds a segment from the last vertex to the first, hence the modulo below: with n =
    // 4, segment 3 runs from vertex 3 to 0. The empty case has already returned, so n - 1 cannot
    // wrap around.
    std::size_t segs = mClosed ? n : n - 1;
    const ObjectPlane plane(mNormal);
    // An open polyline with one vertex has no segments, so this point alone gives its extents.
    ext.addPoint(plane.toWorld(ZcGePoint3d(mVerts.pt(0).x, mVerts.pt(0).y, mElevation)));
    for (std::size_t i = 0; i < segs; ++i)
        addBulgeSegment(ext, mVerts.pt(i), mVerts.pt((i + 1) % n), mVerts.bulge(i), mElevation,
                        plane);
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbPolyline::subTransformBy(const ZcGeMatrix3d& m)
{
    if (!finiteValue(m))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    double s = m.scale();
    // Built from the old normal. mElevation must also keep its old value until the loop ends,
    // because each vertex is transformed at that height.
    const PlaneTransform t(mNormal, m);
    for (std::size_t i = 0; i < mVerts.size(); ++i) {
        Vertex v = mVerts.get(i);
        ZcGePoint3d p = t.point(ZcGePoint3d(v.pt.x, v.pt.y, mElevation));
        v.pt.set(p.x, p.y);
        v.startWidth *= s;
        v.endWidth *= s;
        // A mirror image turns arcs the other way, so a bulge of 0.5 becomes -0.5.
        if (t.mirrored)
            v.bulge = -v.bulge;
        mVerts.set(i, v);
    }
    mElevation = t.point(ZcGePoint3d(0, 0, mElevation)).z;
    mNormal = t.newNormal;
    mConstWidth *= s;
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbPolyline::reverseCurve()
{
    assertWriteEnabled();
    std::size_t n = mVerts.size();
    // Fewer than two vertices have nothing to reverse, and n - 2 below would wrap around.
    if (n < 2)
        return Zcad::eOk;
    std::vector<Vertex> r(n);
    // Segment i (from i to i+1) becomes the segment from n-1-i-1 to n-1-i
    // with the opposite bulge and swapped widths.
    for (std::size_t i = 0; i < n; ++i)
        r[i].pt = mVerts.pt(n - 1 - i);
    std::size_t segs = mClosed ? n : n - 1;
    for (std::size_t i = 0; i < segs; ++i) {
        const Vertex s = mVerts.get(i);
        // With n = 4, r holds old vertices 3, 2, 1, 0. Old segment 0 goes to slot 2, which runs
        // from vertex 1 to 0. When closed, old segment 3 goes to (8 - 2 - 3) % 4 = 3, from vertex
        // 0 to 3; adding 2 * n keeps the unsigned subtraction from wrapping.
        std::size_t j = mClosed ? (2 * n - 2 - i) % n : n - 2 - i;
        r[j].bulge = -s.bulge;
        r[j].startWidth = s.endWidth;
        r[j].endWidth = s.startWidth;
    }
    // For n = 4 the order 3, 2, 1, 0 becomes 0, 3, 2, 1. Bulges and widths move with their
    // vertices, so this must come after they are filled in.
    if (mClosed) {
        // Keep the start vertex: rotate so that the old first vertex stays first.
        std::rotate(r.begin(), r.begin() + std::ptrdiff_t(n - 1), r.end());
    }
    mVerts.assign(r);
    return Zcad::eOk;
}
