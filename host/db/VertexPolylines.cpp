// VertexPolylines.cpp - polylines made of vertex entities (2D and 3D),
// their vertices and the iterator over them.
#include "EntityCommon.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

using namespace host;
using namespace host::entityparts;

// Keeps 2D and 3D polylines as lists of separate vertex entities and edits, copies, reverses and
// measures them. Vertices enter mVertices through a constructor, a clone or appendVertexObject,
// and the polyline's destructor deletes them unless their slot holds another object. A vertex's
// flag bits decide whether it belongs to the control frame of a spline or to the curve shown.
// Extents use the shown vertices alone, reversal treats the two groups apart, and transforms go
// over the whole list. Closedness lives in mClosed, not in mFlags.
ZcDbObjectId ZcDbObjectIterator::objectId() const
{
    // Past the end mPos is no valid index, so done() is tested before mItems is touched.
    return done() ? ZcDbObjectId() : mItems[std::size_t(mPos)]->objectId();
}
ZcDbEntity* ZcDbObjectIterator::entity() const
{
    return done() ? nullptr : ZcDbEntity::cast(mItems[std::size_t(mPos)]);
}

ZCDB_DEFINE_MEMBERS(ZcDb2dVertex, ZcDbEntity, L"VERTEX")
SETTER(ZcDb2dVertex, setPosition, const ZcGePoint3d&, mPosition)
SETTER(ZcDb2dVertex, setBulge, double, mBulge)
SETTER(ZcDb2dVertex, setStartWidth, double, mStartWidth)
SETTER(ZcDb2dVertex, setEndWidth, double, mEndWidth)
SETTER(ZcDb2dVertex, setTangent, double, mTangent)
ZcDb::Vertex2dType ZcDb2dVertex::vertexType() const
{
    // The bits are tested in the order 16, 8, 1 and the first one set decides: flags 17 give a
    // control vertex, flags 9 a spline fit vertex.
    if (mFlags & 16)
        return ZcDb::k2dSplineCtlVertex;
    if (mFlags & 8)
        return ZcDb::k2dSplineFitVertex;
    return mFlags & 1 ? ZcDb::k2dCurveFitVertex : ZcDb::k2dVertex;
}
CHECKED_SETTER(ZcDb2dVertex, setVertexFlags, std::int16_t, mFlags, true)
Zcad::ErrorStatus ZcDb2dVertex::useTangent()
{
    // Just bit 2 changes here, so the vertex type read from bits 16, 8 and 1 stays the same: 16
    // becomes 18, still a control vertex.
    return setVertexFlags(std::int16_t(mFlags | 2));
}
Zcad::ErrorStatus ZcDb2dVertex::ignoreTangent()
{
    return setVertexFlags(std::int16_t(mFlags & ~2));
}
ZCDB_DEFINE_MEMBERS(ZcDb3dPolylineVertex, ZcDbEntity, L"VERTEX")
SETTER(ZcDb3dPolylineVertex, setPosition, const ZcGePoint3d&, mPosition)
ZcDb::Vertex3dType ZcDb3dPolylineVertex::vertexType() const
{
    if (mFlags & 16)
        return ZcDb::k3dControlVertex;
    return mFlags & 8 ? ZcDb::k3dFitVertex : ZcDb::k3dSimpleVertex;
}
CHECKED_SETTER(ZcDb3dPolylineVertex, setVertexFlags, std::int16_t, mFlags, true)

ZCDB_DEFINE_ABSTRACT(ZcDbPolylineBase, ZcDbCurve)
ZcDbPolylineBase::~ZcDbPolylineBase()
{
    // A vertex is deleted if it has no slot, or if its slot holds it or nothing. If the slot holds
    // another object, the vertex is left alone.
    for (ZcDbEntity* v : mVertices)
        if (!v->hostSlot() || v->hostSlot()->obj == v || !v->hostSlot()->obj) {
            // The slot is emptied before the delete so that it does not keep a pointer to freed
            // memory.
            if (v->hostSlot() && v->hostSlot()->obj == v)
                v->hostSlot()->obj = nullptr;
            delete v;
        }
}
// Erased vertices are skipped but frame vertices are included, unlike in shownVertices. The
// iterator is made with new and handed to the caller; it holds plain pointers, so the vertices
// must outlive it.
ZcDbObjectIterator* ZcDbPolylineBase::vertexIterator() const
{
    std::vector<ZcDbObject*> items;
    for (ZcDbEntity* v : mVertices)
        if (!v->isErased())
            items.push_back(v);
    return new ZcDbObjectIterator(std::move(items));
}
// Tells control vertices, which shape a spline without lying in the drawn path, from the rest.
// Both vertex classes are tried, so one test serves 2D and 3D lists.
bool ZcDbPolylineBase::isFrameVertex(const ZcDbEntity* v)
{
    if (const auto* v2 = ZcDb2dVertex::cast(v))
        return v2->vertexType() == ZcDb::k2dSplineCtlVertex;
    const auto* v3 = ZcDb3dPolylineVertex::cast(v);
    return v3 && v3->vertexType() == ZcDb::k3dControlVertex;
}
std::vector<ZcDbEntity*> ZcDbPolylineBase::shownVertices() const
{
    std::vector<ZcDbEntity*> out;
    out.reserve(mVertices.size());
    for (ZcDbEntity* v : mVertices)
        if (!v->isErased() && !isFrameVertex(v))
            out.push_back(v);
    return out;
}
// Bits 1 and 8 of the argument are dropped: flags 137 (128 + 8 + 1) are stored as 128. Closing or
// opening therefore has to go through makeClosed and makeOpen.
Zcad::ErrorStatus ZcDbPolylineBase::setPolylineFlags(std::int16_t flags, std::int16_t smoothType)
{
    assertWriteEnabled();
    // Closed and 3D are the polyline's own.
    mFlags = std::int16_t(flags & ~(1 | 8));
    mSmooth = smoothType;
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbPolylineBase::makeClosed()
{
    assertWriteEnabled();
    mClosed = true;
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbPolylineBase::makeOpen()
{
    assertWriteEnabled();
    mClosed = false;
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbPolylineBase::appendVertexObject(ZcDbEntity* v)
{
    // A vertex that already has a slot is refused, as is one that fails checkEntry. This comes
    // before any change, so a refused vertex is not in the list and stays the caller's.
    if (!v || v->hostSlot() || checkEntry(*v, nullptr) != Zcad::eOk)
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mVertices.push_back(v);
    UndoAccess::setOwnerRaw(*v, objectId());
    // A polyline outside a database just keeps the vertex in its list. Inside one, the vertex
    // joins the database as well and then takes its properties from the polyline, replacing those
    // it came with.
    if (database()) {
        implOf(database())->addSubEntities(this);
        v->setPropertiesFrom(this);
    }
    return Zcad::eOk;
}

namespace {
// Deep copy of a vertex list: the copies are free objects.
template <class P>
void copyVertices(P& self, const std::vector<ZcDbEntity*>& from, std::vector<ZcDbEntity*>& to)
{
    (void)self;
    // The list is emptied without deleting anything, so it must not own vertices yet, as in a
    // polyline just made by cloneImpl.
    to.clear();
    for (ZcDbEntity* v : from)
        to.push_back(static_cast<ZcDbEntity*>(v->cloneImpl()));
}
} // namespace

ZCDB_DEFINE_RX(ZcDb2dPolyline, ZcDbPolylineBase, L"POLYLINE")
ZcDbObject* ZcDb2dPolyline::cloneImpl() const
{
    auto* c = new ZcDb2dPolyline;
    // The assignment covers the entity part alone. The polyline's own fields are copied one by one
    // below, so a new field has to be added there too. The vertices are cloned, since two
    // polylines sharing them would both delete them.
    static_cast<ZcDbEntity&>(*c) = *this;
    c->mNormal = mNormal;
    c->mElevation = mElevation;
    c->mDefStart = mDefStart;
    c->mDefEnd = mDefEnd;
    c->mClosed = mClosed;
    c->mFlags = mFlags;
    c->mSmooth = mSmooth;
    c->mSeqendHandle = mSeqendHandle;
    copyVertices(*c, mVertices, c->mVertices);
    return c;
}
ZcDb2dPolyline::ZcDb2dPolyline(ZcDb::Poly2dType, const ZcGePoint3dArray& pts, double elevation,
                               bool closed, double ds, double de, const ZcGeDoubleArray* bulges)
    : mElevation(elevation), mDefStart(ds), mDefEnd(de)
{
    mClosed = closed;
    for (int i = 0; i < pts.length(); ++i) {
        // The bulge array may be null or shorter than the points: with three points and one bulge,
        // the second and third vertices get 0.
        double b = bulges && i < bulges->length() ? (*bulges)[i] : 0.0;
        ZcGePoint3d p = pts[i];
        p.z = elevation;
        mVertices.push_back(new ZcDb2dVertex(p, b, ds, de));
    }
}
Zcad::ErrorStatus ZcDb2dPolyline::appendVertex(ZcDb2dVertex* v)
{
    return appendVertexObject(v);
}
Zcad::ErrorStatus ZcDb2dPolyline::appendVertex(ZcDbObjectId& id, ZcDb2dVertex* v)
{
    Zcad::ErrorStatus es = appendVertexObject(v);
    id = v->objectId();
    return es;
}
SETTER(ZcDb2dPolyline, setNormal, const ZcGeVector3d&, mNormal)
SETTER(ZcDb2dPolyline, setDefaultStartWidth, double, mDefStart)
SETTER(ZcDb2dPolyline, setDefaultEndWidth, double, mDefEnd)
ZcDb::Poly2dType ZcDb2dPolyline::polyType() const
{
    // Bit 4 wins over bit 2, so flags 6 mean a spline. A smooth type of 5 is then quadratic and
    // any other value cubic.
    if (mFlags & 4)
        return mSmooth == 5 ? ZcDb::k2dQuadSplinePoly : ZcDb::k2dCubicSplinePoly;
    return mFlags & 2 ? ZcDb::k2dFitCurvePoly : ZcDb::k2dSimplePoly;
}
Zcad::ErrorStatus ZcDb2dPolyline::setLinetypeGenerationOn()
{
    // mSmooth is passed back unchanged because setPolylineFlags overwrites it along with the
    // flags.
    return setPolylineFlags(std::int16_t(mFlags | 128), mSmooth);
}
Zcad::ErrorStatus ZcDb2dPolyline::setLinetypeGenerationOff()
{
    return setPolylineFlags(std::int16_t(mFlags & ~128), mSmooth);
}
Zcad::ErrorStatus ZcDb2dPolyline::setElevation(double e)
{
    if (!finiteValue(e))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mElevation = e;
    // The elevation is held twice, in mElevation and as z of the vertices, and getGeomExtents
    // reads both, so they have to change together. Erased and frame vertices are moved too.
    for (ZcDbEntity* v : mVertices) {
        auto* vx = static_cast<ZcDb2dVertex*>(v);
        ZcGePoint3d p = vx->position();
        p.z = e;
        // A vertex with a slot is put in write mode just for setPosition, and is marked not open
        // afterwards.
        UndoAccess::setOpenMode(*vx, vx->hostSlot() ? ZcDb::kForWrite : ZcDb::kNotOpen);
        vx->setPosition(p);
        UndoAccess::setOpenMode(*vx, ZcDb::kNotOpen);
    }
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDb2dPolyline::subTransformBy(const ZcGeMatrix3d& m)
{
    if (!finiteValue(m))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    // Built from the old normal, so it must come before mNormal is replaced. The vertices and the
    // elevation go through this one mapping and therefore stay in the same plane.
    const PlaneTransform t(mNormal, m);
    for (ZcDbEntity* v : mVertices) {
        auto* vx = static_cast<ZcDb2dVertex*>(v);
        vx->setPosition(t.point(vx->position()));
        // Mirroring turns a left-hand arc into a right-hand one, so the bulge changes sign.
        // Subtracting from 0.0 keeps a straight segment at plain zero, where a negation would give
        // minus zero.
        if (t.mirrored)
            vx->setBulge(0.0 - vx->bulge());
        if (vx->isTangentUsed())
            vx->setTangent(t.angle(vx->tangent()));
    }
    mElevation = t.point(ZcGePoint3d(0, 0, mElevation)).z;
    mNormal = t.newNormal;
    return Zcad::eOk;
}
namespace {
// Reverses the order of the vertices along the list: each point with its
// flags and its tangent (turned about), and each segment's bulge (negated)
// and widths (swapped) with the segment. The frame of a spline fit and the
// curve it shows are reversed each on its own.
void reverseVertices(const std::vector<ZcDbEntity*>& list, bool closed)
{
    const std::size_t n = list.size();
    if (n < 2)
        return;
    struct Data {
        ZcGePoint3d position;
        double bulge, startWidth, endWidth, tangent;
        std::int16_t flags;
    };
    // The old values are all saved first, because the loops below overwrite vertices whose data is
    // still needed.
    std::vector<Data> old;
    old.reserve(n);
    for (ZcDbEntity* v : list) {
        const auto* vx = static_cast<const ZcDb2dVertex*>(v);
        old.push_back({vx->position(), vx->bulge(), vx->startWidth(), vx->endWidth(),
                       vx->isTangentUsed() ? normAngle(vx->tangent() + M_PI) : vx->tangent(),
                       vx->vertexFlags()});
    }
    // The bulges are cleared here because an open list has one segment fewer than vertices, and
    // the loop below does not reach its last vertex.
    for (std::size_t i = 0; i < n; ++i) {
        auto* vx = static_cast<ZcDb2dVertex*>(list[i]);
        const Data& from = old[n - 1 - i];
        vx->setPosition(from.position);
        vx->setVertexFlags(from.flags);
        vx->setTangent(from.tangent);
        vx->setBulge(0);
    }
    const std::size_t segs = closed ? n : n - 1;
    for (std::size_t s = 0; s < segs; ++s) {
        // A segment's data sits on its start vertex. With four vertices, old segment 0 runs from
        // the first to the second, which now have indices 2 and 1 less than the end, so its data
        // goes to index 2. If closed, old segment 3 goes to (8 - 2 - 3) % 4 = 3, the new closing
        // segment.
        auto* vx = static_cast<ZcDb2dVertex*>(list[closed ? (2 * n - 2 - s) % n : n - 2 - s]);
        vx->setBulge(-old[s].bulge);
        vx->setStartWidth(old[s].endWidth);
        vx->setEndWidth(old[s].startWidth);
    }
}
} // namespace

Zcad::ErrorStatus ZcDb2dPolyline::reverseCurve()
{
    assertWriteEnabled();
    std::vector<ZcDbEntity*> frame;
    for (ZcDbEntity* v : mVertices)
        if (!v->isErased() && isFrameVertex(v))
            frame.push_back(v);
    // Flags travel with the points, but only within one group, so every list position keeps its
    // kind, frame or shown.
    reverseVertices(shownVertices(), mClosed);
    reverseVertices(frame, mClosed);
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDb2dPolyline::getGeomExtents(ZcDbExtents& ext) const
{
    ext = ZcDbExtents();
    std::vector<const ZcDb2dVertex*> v;
    for (ZcDbEntity* e : shownVertices())
        v.push_back(static_cast<const ZcDb2dVertex*>(e));
    if (v.empty())
        return Zcad::eInvalidExtents;
    // The list is not empty here, so n - 1 cannot wrap. One open vertex gives no segments, which
    // is why the first point is added on its own below.
    std::size_t n = v.size(), segs = mClosed ? n : n - 1;
    const ObjectPlane plane(mNormal);
    ext.addPoint(plane.toWorld(v[0]->position()));
    for (std::size_t i = 0; i < segs; ++i) {
        // The modulo leads the closing segment back to the first vertex. Segments are added with
        // their bulge because an arc can reach beyond its two ends.
        ZcGePoint3d p = v[i]->position(), q = v[(i + 1) % n]->position();
        addBulgeSegment(ext, p.convert2d(), q.convert2d(), v[i]->bulge(), mElevation, plane);
    }
    return Zcad::eOk;
}

ZCDB_DEFINE_RX(ZcDb3dPolyline, ZcDbPolylineBase, L"POLYLINE")
ZcDbObject* ZcDb3dPolyline::cloneImpl() const
{
    auto* c = new ZcDb3dPolyline;
    static_cast<ZcDbEntity&>(*c) = *this;
    c->mClosed = mClosed;
    c->mFlags = mFlags;
    c->mSmooth = mSmooth;
    c->mSeqendHandle = mSeqendHandle;
    copyVertices(*c, mVertices, c->mVertices);
    return c;
}
ZcDb3dPolyline::ZcDb3dPolyline(ZcDb::Poly3dType, const ZcGePoint3dArray& pts, bool closed)
{
    mClosed = closed;
    for (const ZcGePoint3d& p : pts)
        mVertices.push_back(new ZcDb3dPolylineVertex(p));
}
Zcad::ErrorStatus ZcDb3dPolyline::appendVertex(ZcDb3dPolylineVertex* v)
{
    return appendVertexObject(v);
}
Zcad::ErrorStatus ZcDb3dPolyline::appendVertex(ZcDbObjectId& id, ZcDb3dPolylineVertex* v)
{
    Zcad::ErrorStatus es = appendVertexObject(v);
    id = v->objectId();
    return es;
}
ZcDb::Poly3dType ZcDb3dPolyline::polyType() const
{
    if (!(mFlags & 4))
        return ZcDb::k3dSimplePoly;
    return mSmooth == 5 ? ZcDb::k3dQuadSplinePoly : ZcDb::k3dCubicSplinePoly;
}
Zcad::ErrorStatus ZcDb3dPolyline::subTransformBy(const ZcGeMatrix3d& m)
{
    if (!finiteValue(m))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    // The points are not tied to a plane, so the matrix applies to them directly, with no normal
    // or elevation to update.
    for (ZcDbEntity* v : mVertices) {
        auto* vx = static_cast<ZcDb3dPolylineVertex*>(v);
        vx->setPosition(m * vx->position());
    }
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDb3dPolyline::reverseCurve()
{
    assertWriteEnabled();
    // The frame of a spline fit and the curve it shows, each on its own.
    for (bool frame : {false, true}) {
        std::vector<ZcDbEntity*> list;
        for (ZcDbEntity* v : mVertices)
            if (!v->isErased() && isFrameVertex(v) == frame)
                list.push_back(v);
        // j is one past the upper vertex: five vertices swap 0 with 4 and 1 with 3, and the middle
        // one stays. An empty list stops at once, before j - 1 could wrap.
        for (std::size_t i = 0, j = list.size(); i + 1 < j; ++i, --j) {
            auto* a = static_cast<ZcDb3dPolylineVertex*>(list[i]);
            auto* b = static_cast<ZcDb3dPolylineVertex*>(list[j - 1]);
            // Only positions are exchanged and the flags stay in place, so a swap across the two
            // groups would put a control point on the curve.
            const ZcGePoint3d p = a->position();
            a->setPosition(b->position());
            b->setPosition(p);
        }
    }
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDb3dPolyline::getGeomExtents(ZcDbExtents& ext) const
{
    ext = ZcDbExtents();
    // Edges are straight and lie within the box of their ends, so a closed polyline needs no extra
    // step. With no shown vertex the box stays empty and the call fails.
    for (ZcDbEntity* v : shownVertices())
        ext.addPoint(static_cast<ZcDb3dPolylineVertex*>(v)->position());
    return ext.isEmpty() ? Zcad::eInvalidExtents : Zcad::eOk;
}
