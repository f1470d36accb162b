// Entities.cpp - the entity classes: the properties every entity has
// (layer, colour, linetype, lineweight, visibility), extents, and the
// points, curves, polylines, texts, faces and solids with their extents and
// transforms; and the entities kept as read from a foreign file. Hatches,
// block references, dimensions and leaders have files of their own.
//
// Extents are exact for straight and circular geometry (arc extremes are
// included) and come from the fixed font model for texts, so that window
// selection finds the same entities on every machine.
#include "host_drawing/DbImpl.h"
#include "host_drawing/ObjectPlane.h"
#include "EntryChecks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

using namespace host;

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

namespace {
constexpr double kTwoPi = 6.28318530717958647692;

double normAngle(double a)
{
    a = std::fmod(a, kTwoPi);
    return a < 0 ? a + kTwoPi : a;
}

// Extents of a plan arc: end points and every axis extreme it sweeps.
void addArc(ZcDbExtents& ext, const ZcGePoint3d& c, double r, double a0, double sweep)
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
void addBulgeSegment(ZcDbExtents& ext, const ZcGePoint2d& p, const ZcGePoint2d& q, double bulge,
                     double z, const ObjectPlane& plane)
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

ZcGeVector3d transformNormal(const ZcGeMatrix3d& m, const ZcGeVector3d& n)
{
    ZcGeVector3d v = m * n;
    return v.isZeroLength() ? n : v.normal();
}
} // namespace

// ---------------------------------------------------------------------------
ZcDbExtents::ZcDbExtents() : mMin(1e20, 1e20, 1e20), mMax(-1e20, -1e20, -1e20) {}

Zcad::ErrorStatus ZcDbExtents::set(const ZcGePoint3d& mn, const ZcGePoint3d& mx)
{
    if (mn.x > mx.x || mn.y > mx.y || mn.z > mx.z)
        return Zcad::eInvalidExtents;
    mMin = mn;
    mMax = mx;
    return Zcad::eOk;
}

void ZcDbExtents::addPoint(const ZcGePoint3d& p)
{
    for (int i = 0; i < 3; ++i) {
        mMin[i] = std::min(mMin[i], p[i]);
        mMax[i] = std::max(mMax[i], p[i]);
    }
}

void ZcDbExtents::addExt(const ZcDbExtents& e)
{
    if (e.isEmpty())
        return;
    addPoint(e.mMin);
    addPoint(e.mMax);
}

void ZcDbExtents::transformBy(const ZcGeMatrix3d& m)
{
    if (isEmpty())
        return;
    ZcDbExtents r;
    for (int i = 0; i < 8; ++i)
        r.addPoint(m * ZcGePoint3d(i & 1 ? mMax.x : mMin.x, i & 2 ? mMax.y : mMin.y,
                                   i & 4 ? mMax.z : mMin.z));
    *this = r;
}

// ---------------------------------------------------------------------------
ZCDB_DEFINE_ABSTRACT(ZcDbEntity, ZcDbObject)

ZcDbEntity::ZcDbEntity() = default;
ZcDbEntity::~ZcDbEntity() = default;

namespace {
std::wstring recordName(const ZcDbObjectId& id)
{
    auto* r = id.slot() && id.slot()->obj ? ZcDbSymbolTableRecord::cast(id.slot()->obj) : nullptr;
    return r ? r->name() : std::wstring();
}

// Pending names of a free entity live in the kept groups under codes 8 and 6.
std::wstring pendingName(const ZcDbObject* o, int code)
{
    if (const ObjectData* d = o->hostData())
        for (auto& g : d->extra())
            if (g.code == -code)
                return fromUtf8(g.value);
    return {};
}

void setPending(ZcDbObject* o, int code, const std::wstring& name)
{
    auto& extra = o->hostDataRef().extraRef();
    for (auto& g : extra)
        if (g.code == -code) {
            g.value = toUtf8(name);
            return;
        }
    extra.push_back({-code, toUtf8(name)});
}
} // namespace

std::wstring ZcDbEntity::layerName() const
{
    if (!mLayer.isNull())
        return recordName(mLayer);
    std::wstring p = pendingName(this, 8);
    return p.empty() ? L"0" : p;
}

wchar_t* ZcDbEntity::layer() const
{
    return zcutNewString(layerName().c_str());
}

Zcad::ErrorStatus ZcDbEntity::setLayer(const wchar_t* name, bool)
{
    if (!name || !*name)
        return Zcad::eInvalidInput;
    ZcDbDatabase* db = database() ? database() : zcdbHostApplicationServices()->workingDatabase();
    ZcDbObjectId id = db ? implOf(db)->findRecord(implOf(db)->layerTable, name) : ZcDbObjectId();
    if (db && id.isNull())
        return Zcad::eKeyNotFound;
    if (database())
        return setLayer(id);
    setPending(this, 8, name);
    return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbEntity::setLayer(const ZcDbObjectId& id, bool)
{
    if (!liveRecord<ZcDbLayerTableRecord>(id))
        return Zcad::eInvalidInput;
    auto* r = ZcDbLayerTableRecord::cast(id.slot()->obj);
    if (database() && id.database() != database())
        return Zcad::eWrongDatabase;
    assertWriteEnabled();
    if (!database()) {
        setPending(this, 8, r->name());
        return Zcad::eOk;
    }
    mLayer = id;
    return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbEntity::setColor(const ZcCmColor& c, bool)
{
    assertWriteEnabled();
    mColor = c;
    return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbEntity::setColorIndex(std::uint16_t index, bool)
{
    if (index > 256)
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mColor.setColorIndex(index);
    return Zcad::eOk;
}

std::wstring ZcDbEntity::linetypeName() const
{
    if (!mLinetype.isNull())
        return recordName(mLinetype);
    std::wstring p = pendingName(this, 6);
    return p.empty() ? L"ByLayer" : p;
}

wchar_t* ZcDbEntity::linetype() const
{
    return zcutNewString(linetypeName().c_str());
}

Zcad::ErrorStatus ZcDbEntity::setLinetype(const wchar_t* name, bool)
{
    if (!name || !*name)
        return Zcad::eInvalidInput;
    ZcDbDatabase* db = database() ? database() : zcdbHostApplicationServices()->workingDatabase();
    ZcDbObjectId id = db ? implOf(db)->findRecord(implOf(db)->linetypeTable, name) : ZcDbObjectId();
    if (db && id.isNull())
        return Zcad::eKeyNotFound;
    if (database())
        return setLinetype(id);
    setPending(this, 6, name);
    return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbEntity::setLinetype(const ZcDbObjectId& id, bool)
{
    if (!liveRecord<ZcDbLinetypeTableRecord>(id))
        return Zcad::eInvalidInput;
    auto* r = ZcDbLinetypeTableRecord::cast(id.slot()->obj);
    if (!database()) {
        setPending(this, 6, r->name());
        return Zcad::eOk;
    }
    if (id.database() != database())
        return Zcad::eWrongDatabase;
    assertWriteEnabled();
    mLinetype = id;
    return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbEntity::setLinetypeScale(double s, bool)
{
    if (!(s > 0) || !finiteValue(s))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mLtScale = s;
    return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbEntity::setLineWeight(ZcDb::LineWeight w, bool)
{
    assertWriteEnabled();
    mLineWeight = std::int16_t(w);
    return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbEntity::setVisibility(ZcDb::Visibility v, bool)
{
    assertWriteEnabled();
    mVisible = v == ZcDb::kVisible;
    return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbEntity::setPropertiesFrom(const ZcDbEntity* o, bool)
{
    if (!o)
        return Zcad::eInvalidInput;
    std::wstring lay = o->layerName(), lt = o->linetypeName();
    if (database() && database() == o->database()) {
        mLayer = o->mLayer;
        mLinetype = o->mLinetype;
    } else {
        setPending(this, 8, lay);
        setPending(this, 6, lt);
    }
    mColor = o->mColor;
    mLtScale = o->mLtScale;
    mLineWeight = o->mLineWeight;
    mVisible = o->mVisible;
    return Zcad::eOk;
}

Zcad::ErrorStatus ZcDbEntity::setDatabaseDefaults(ZcDbDatabase* db)
{
    if (!db)
        db = database() ? database() : zcdbHostApplicationServices()->workingDatabase();
    if (!db)
        return Zcad::eNoDatabase;
    if (database() && db != database())
        return Zcad::eWrongDatabase;
    assertWriteEnabled();
    const std::wstring lay = recordName(db->clayer()), lt = recordName(db->celtype());
    if (database()) {
        mLayer = db->clayer();
        mLinetype = db->celtype();
    } else {
        // Resolved by name when the entity is appended, as setLayer does.
        if (!lay.empty())
            setPending(this, 8, lay);
        if (!lt.empty())
            setPending(this, 6, lt);
    }
    mColor = db->cecolor();
    return Zcad::eOk;
}

bool ZcDbEntity::isOnLockedLayer() const
{
    auto* r = mLayer.slot() && mLayer.slot()->obj ? ZcDbLayerTableRecord::cast(mLayer.slot()->obj)
                                                  : nullptr;
    return r && r->isLocked();
}

Zcad::ErrorStatus ZcDbEntity::getGeomExtents(ZcDbExtents&) const
{
    return Zcad::eInvalidExtents;
}
Zcad::ErrorStatus ZcDbEntity::transformBy(const ZcGeMatrix3d&)
{
    return Zcad::eNotApplicable;
}
Zcad::ErrorStatus ZcDbEntity::intersectWith(const ZcDbEntity*, ZcDb::Intersect, ZcGePoint3dArray&,
                                            std::intptr_t, std::intptr_t) const
{
    return Zcad::eNotApplicable;
}

void host::DatabaseImpl::detachNames(ZcDbEntity* copy, const ZcDbEntity* src)
{
    // Read before the ids are cleared: copy and src may be one object (an
    // entity moved out of a drawing rather than copied).
    const std::wstring layer = src->layerName(), linetype = src->linetypeName();
    copy->mLayer.setNull();
    copy->mLinetype.setNull();
    setPending(copy, 8, layer);
    setPending(copy, 6, linetype);
}

void host::DatabaseImpl::detachRecords(ZcDbEntity* copy)
{
    copy->mLayer.setNull();
    copy->mLinetype.setNull();
}

void host::DatabaseImpl::putOnLayerZero(ZcDbEntity& e, ObjectSlot* zero) const
{
    e.mLayer = ZcDbObjectId(zero);
    if (ObjectSlot* s = byLayer.slot(); s && s->obj)
        e.mLinetype = byLayer;
}

namespace host {
// Resolves the pending layer and linetype names of an entity just added to
// db, creating a missing layer (colour 7, Continuous) as the suite expects
// when it draws into a fresh database.
void resolvePendingNames(ZcDbEntity* e, DatabaseImpl* d)
{
    // An entity made for this drawing has no names to resolve: the layer
    // named "0" and ByLayer, without taking its data apart.
    if (const ObjectData* held = e->hostData(); !held || held->extra().empty()) {
        if (ObjectSlot* zero = d->layerNamedZero()) {
            UndoAccess::setOpenMode(*e, ZcDb::kForWrite);
            d->putOnLayerZero(*e, zero);
            return;
        }
    }
    std::wstring lay = pendingName(e, 8), lt = pendingName(e, 6);
    ObjectData* data = e->hostData();
    if (data && !std::as_const(*data).extra().empty()) {
        auto& x = data->extraRef();
        x.erase(std::remove_if(x.begin(), x.end(),
                               [](auto& g) { return g.code == -8 || g.code == -6; }),
                x.end());
        data->trim();
        if (data->empty())
            UndoAccess::data(*e).reset();
    }
    if (lay.empty())
        lay = L"0";
    ZcDbObjectId lid(lay == L"0" ? d->layerNamedZero() : d->findRecord(d->layerTable, lay).slot());
    if (lid.isNull()) {
        auto* t = d->object<ZcDbLayerTable>(d->layerTable);
        auto* r = new ZcDbLayerTableRecord;
        if (r->setName(lay.c_str()) != Zcad::eOk || !t) {
            delete r;
            lid = d->layerZero;
        } else {
            r->setLinetypeObjectId(d->continuous);
            int mode = t->openMode();
            UndoAccess::setOpenMode(*t, ZcDb::kForWrite);
            d->recordModified(t);
            t->add(lid, r);
            r->close();
            UndoAccess::setOpenMode(*t, mode);
        }
    }
    if (ZcDbEntity* ent = e) {
        UndoAccess::setOpenMode(*ent, ZcDb::kForWrite);
        ent->setLayer(lid);
        ZcDbObjectId ltid = lt.empty() ? d->byLayer : d->findRecord(d->linetypeTable, lt);
        ent->setLinetype(ltid.isNull() ? d->byLayer : ltid);
    }
}
} // namespace host

// ---------------------------------------------------------------------------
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

// ---------------------------------------------------------------------------
ZCDB_DEFINE_MEMBERS(ZcDbPoint, ZcDbEntity, L"POINT")
SETTER(ZcDbPoint, setPosition, const ZcGePoint3d&, mPosition)
struct ZcDbPoint::Plane {
    ZcGeVector3d normal{0, 0, 1};
    double thickness = 0.0;
    double ecsRotation = 0.0;
};
ZcDbPoint::ZcDbPoint(const ZcDbPoint& o)
    : ZcDbEntity(o), mPosition(o.mPosition), mPlane(o.mPlane ? new Plane(*o.mPlane) : nullptr)
{
}
ZcDbPoint& ZcDbPoint::operator=(const ZcDbPoint& o)
{
    if (this != &o) {
        ZcDbEntity::operator=(o);
        mPosition = o.mPosition;
        delete mPlane;
        mPlane = o.mPlane ? new Plane(*o.mPlane) : nullptr;
    }
    return *this;
}
ZcDbPoint::~ZcDbPoint()
{
    delete mPlane;
}
ZcDbPoint::Plane& ZcDbPoint::plane()
{
    if (!mPlane)
        mPlane = new Plane;
    return *mPlane;
}
double ZcDbPoint::thickness() const
{
    return mPlane ? mPlane->thickness : 0.0;
}
ZcGeVector3d ZcDbPoint::normal() const
{
    return mPlane ? mPlane->normal : ZcGeVector3d(0, 0, 1);
}
double ZcDbPoint::ecsRotation() const
{
    return mPlane ? mPlane->ecsRotation : 0.0;
}
Zcad::ErrorStatus ZcDbPoint::setThickness(double t)
{
    if (!finiteValue(t))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    if (t != 0.0 || mPlane)
        plane().thickness = t;
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbPoint::setNormal(const ZcGeVector3d& n)
{
    if (!normalValue(n))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    if (n.x != 0.0 || n.y != 0.0 || n.z != 1.0 || mPlane)
        plane().normal = n;
    return Zcad::eOk;
}
void ZcDbPoint::setNormalAsRead(const ZcGeVector3d& n)
{
    plane().normal = n;
}
Zcad::ErrorStatus ZcDbPoint::setEcsRotation(double a)
{
    if (!finiteValue(a))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    if (a != 0.0 || mPlane)
        plane().ecsRotation = a;
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbPoint::getGeomExtents(ZcDbExtents& e) const
{
    e = ZcDbExtents(mPosition, mPosition);
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbPoint::transformBy(const ZcGeMatrix3d& m)
{
    if (!finiteValue(m))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mPosition = m * mPosition;
    ZcGeVector3d n = transformNormal(m, normal());
    if (n.x != 0.0 || n.y != 0.0 || n.z != 1.0 || mPlane)
        plane().normal = n;
    return Zcad::eOk;
}

// ---------------------------------------------------------------------------
ZCDB_DEFINE_ABSTRACT(ZcDbCurve, ZcDbEntity)

ZCDB_DEFINE_MEMBERS(ZcDbLine, ZcDbCurve, L"LINE")
SETTER(ZcDbLine, setStartPoint, const ZcGePoint3d&, mStart)
SETTER(ZcDbLine, setEndPoint, const ZcGePoint3d&, mEnd)
struct ZcDbLine::Plane {
    ZcGeVector3d normal{0, 0, 1};
    double thickness = 0.0;
};
namespace {
// Whether a normal is the plan's own, (0, 0, 1) bit for bit.
bool planNormal(const ZcGeVector3d& n)
{
    return n.x == 0.0 && n.y == 0.0 && n.z == 1.0 && !std::signbit(n.x) && !std::signbit(n.y);
}
} // namespace
ZcDbLine::ZcDbLine(const ZcDbLine& o)
    : ZcDbCurve(o), mStart(o.mStart), mEnd(o.mEnd),
      mPlane(o.mPlane ? new Plane(*o.mPlane) : nullptr)
{
}
ZcDbLine& ZcDbLine::operator=(const ZcDbLine& o)
{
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
    plane().normal = n;
}
Zcad::ErrorStatus ZcDbLine::transformBy(const ZcGeMatrix3d& m)
{
    if (!finiteValue(m))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mStart = m * mStart;
    mEnd = m * mEnd;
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
Zcad::ErrorStatus ZcDbCircle::setRadius(double r)
{
    if (!(r > 0) || !std::isfinite(r))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mRadius = r;
    return Zcad::eOk;
}
double ZcDbCircle::circumference() const
{
    return kTwoPi * mRadius;
}
Zcad::ErrorStatus ZcDbCircle::transformBy(const ZcGeMatrix3d& m)
{
    if (!finiteValue(m))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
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
Zcad::ErrorStatus ZcDbArc::setRadius(double r)
{
    if (!(r > 0) || !std::isfinite(r))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mRadius = r;
    return Zcad::eOk;
}
SETTER(ZcDbArc, setStartAngle, double, mStartAngle)
SETTER(ZcDbArc, setEndAngle, double, mEndAngle)
double ZcDbArc::totalAngle() const
{
    double t = normAngle(mEndAngle - mStartAngle);
    return t == 0.0 ? kTwoPi : t;
}
Zcad::ErrorStatus ZcDbArc::transformBy(const ZcGeMatrix3d& m)
{
    if (!finiteValue(m))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    const PlaneTransform t(mNormal, m);
    mCenter = t.point(mCenter);
    mRadius *= m.scale();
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
Zcad::ErrorStatus ZcDbEllipse::set(const ZcGePoint3d& c, const ZcGeVector3d& n,
                                   const ZcGeVector3d& major, double ratio, double s, double e)
{
    if (!finiteValue(c) || !finiteValue(n) || !finiteValue(major) || !finiteValue(s) ||
        !finiteValue(e))
        return Zcad::eInvalidInput;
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
    return mNormal.crossProduct(mMajor) * mRatio;
}
Zcad::ErrorStatus ZcDbEllipse::transformBy(const ZcGeMatrix3d& m)
{
    if (!finiteValue(m))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    // The parameter turns from the major axis towards normal x major: a
    // mirror makes it turn the other way, so an elliptical arc's point at
    // t is then the new ellipse's at -t.
    const ZcGeVector3d n = transformNormal(m, mNormal);
    const bool mirrored = (m * mMajor).crossProduct(m * minorAxis()).dotProduct(n) < 0;
    mCenter = m * mCenter;
    mMajor = m * mMajor;
    mNormal = n;
    if (mirrored && std::abs(mEnd - mStart) < kTwoPi) {
        const double start = mStart;
        mStart = normAngle(0.0 - mEnd);
        mEnd = normAngle(0.0 - start);
    }
    return Zcad::eOk;
}

// ---------------------------------------------------------------------------
ZCDB_DEFINE_MEMBERS(ZcDbPolyline, ZcDbCurve, L"LWPOLYLINE")
void ZcDbPolyline::Vertices::insert(std::size_t i, const Vertex& v)
{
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
    for (std::size_t i = 0; i < mPts.size(); ++i)
        if (!(get(i) == o.get(i)))
            return false;
    return true;
}
Zcad::ErrorStatus ZcDbPolyline::addVertexAt(unsigned int index, const ZcGePoint2d& pt, double bulge,
                                            double sw, double ew, std::int32_t id)
{
    if (index > mVerts.size())
        return Zcad::eInvalidIndex;
    if (!finiteValue(pt) || !finiteValue(bulge) || !finiteValue(sw) || !finiteValue(ew))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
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
    std::size_t segs = mClosed ? n : n - 1;
    const ObjectPlane plane(mNormal);
    ext.addPoint(plane.toWorld(ZcGePoint3d(mVerts.pt(0).x, mVerts.pt(0).y, mElevation)));
    for (std::size_t i = 0; i < segs; ++i)
        addBulgeSegment(ext, mVerts.pt(i), mVerts.pt((i + 1) % n), mVerts.bulge(i), mElevation,
                        plane);
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbPolyline::transformBy(const ZcGeMatrix3d& m)
{
    if (!finiteValue(m))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    double s = m.scale();
    const PlaneTransform t(mNormal, m);
    for (std::size_t i = 0; i < mVerts.size(); ++i) {
        Vertex v = mVerts.get(i);
        ZcGePoint3d p = t.point(ZcGePoint3d(v.pt.x, v.pt.y, mElevation));
        v.pt.set(p.x, p.y);
        v.startWidth *= s;
        v.endWidth *= s;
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
        std::size_t j = mClosed ? (2 * n - 2 - i) % n : n - 2 - i;
        r[j].bulge = -s.bulge;
        r[j].startWidth = s.endWidth;
        r[j].endWidth = s.startWidth;
    }
    if (mClosed) {
        // Keep the start vertex: rotate so that the old first vertex stays first.
        std::rotate(r.begin(), r.begin() + std::ptrdiff_t(n - 1), r.end());
    }
    mVerts.assign(r);
    return Zcad::eOk;
}

// ---------------------------------------------------------------------------
ZcDbObjectId ZcDbObjectIterator::objectId() const
{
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
ZCDB_DEFINE_MEMBERS(ZcDb3dPolylineVertex, ZcDbEntity, L"VERTEX")
SETTER(ZcDb3dPolylineVertex, setPosition, const ZcGePoint3d&, mPosition)

ZCDB_DEFINE_ABSTRACT(ZcDbPolylineBase, ZcDbCurve)
ZcDbPolylineBase::~ZcDbPolylineBase()
{
    for (ZcDbEntity* v : mVertices)
        if (!v->hostSlot() || v->hostSlot()->obj == v || !v->hostSlot()->obj) {
            if (v->hostSlot() && v->hostSlot()->obj == v)
                v->hostSlot()->obj = nullptr;
            delete v;
        }
}
ZcDbObjectIterator* ZcDbPolylineBase::vertexIterator() const
{
    std::vector<ZcDbObject*> items;
    for (ZcDbEntity* v : mVertices)
        if (!v->isErased())
            items.push_back(v);
    return new ZcDbObjectIterator(std::move(items));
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
    if (!v || v->hostSlot() || checkEntry(*v, nullptr) != Zcad::eOk)
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mVertices.push_back(v);
    UndoAccess::setOwnerRaw(*v, objectId());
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
    to.clear();
    for (ZcDbEntity* v : from)
        to.push_back(static_cast<ZcDbEntity*>(v->cloneImpl()));
}
} // namespace

ZCDB_DEFINE_RX(ZcDb2dPolyline, ZcDbPolylineBase, L"POLYLINE")
ZcDbObject* ZcDb2dPolyline::cloneImpl() const
{
    auto* c = new ZcDb2dPolyline;
    static_cast<ZcDbEntity&>(*c) = *this;
    c->mNormal = mNormal;
    c->mElevation = mElevation;
    c->mDefStart = mDefStart;
    c->mDefEnd = mDefEnd;
    c->mClosed = mClosed;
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
Zcad::ErrorStatus ZcDb2dPolyline::setElevation(double e)
{
    if (!finiteValue(e))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mElevation = e;
    for (ZcDbEntity* v : mVertices) {
        auto* vx = static_cast<ZcDb2dVertex*>(v);
        ZcGePoint3d p = vx->position();
        p.z = e;
        UndoAccess::setOpenMode(*vx, vx->hostSlot() ? ZcDb::kForWrite : ZcDb::kNotOpen);
        vx->setPosition(p);
        UndoAccess::setOpenMode(*vx, ZcDb::kNotOpen);
    }
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDb2dPolyline::transformBy(const ZcGeMatrix3d& m)
{
    if (!finiteValue(m))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    const PlaneTransform t(mNormal, m);
    for (ZcDbEntity* v : mVertices) {
        auto* vx = static_cast<ZcDb2dVertex*>(v);
        vx->setPosition(t.point(vx->position()));
        if (t.mirrored)
            vx->setBulge(0.0 - vx->bulge());
    }
    mElevation = t.point(ZcGePoint3d(0, 0, mElevation)).z;
    mNormal = t.newNormal;
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDb2dPolyline::reverseCurve()
{
    assertWriteEnabled();
    std::size_t n = mVertices.size();
    if (n < 2)
        return Zcad::eOk;
    std::vector<ZcGePoint3d> pts;
    std::vector<double> b;
    for (ZcDbEntity* v : mVertices) {
        pts.push_back(static_cast<ZcDb2dVertex*>(v)->position());
        b.push_back(static_cast<ZcDb2dVertex*>(v)->bulge());
    }
    std::size_t segs = mClosed ? n : n - 1;
    for (std::size_t i = 0; i < n; ++i) {
        auto* vx = static_cast<ZcDb2dVertex*>(mVertices[i]);
        vx->setPosition(pts[n - 1 - i]);
        vx->setBulge(0);
    }
    for (std::size_t i = 0; i < segs; ++i) {
        std::size_t j = mClosed ? (2 * n - 2 - i) % n : n - 2 - i;
        static_cast<ZcDb2dVertex*>(mVertices[j])->setBulge(-b[i]);
    }
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDb2dPolyline::getGeomExtents(ZcDbExtents& ext) const
{
    ext = ZcDbExtents();
    std::vector<const ZcDb2dVertex*> v;
    for (ZcDbEntity* e : mVertices)
        if (!e->isErased())
            v.push_back(static_cast<const ZcDb2dVertex*>(e));
    if (v.empty())
        return Zcad::eInvalidExtents;
    std::size_t n = v.size(), segs = mClosed ? n : n - 1;
    const ObjectPlane plane(mNormal);
    ext.addPoint(plane.toWorld(v[0]->position()));
    for (std::size_t i = 0; i < segs; ++i) {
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
Zcad::ErrorStatus ZcDb3dPolyline::transformBy(const ZcGeMatrix3d& m)
{
    if (!finiteValue(m))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    for (ZcDbEntity* v : mVertices) {
        auto* vx = static_cast<ZcDb3dPolylineVertex*>(v);
        vx->setPosition(m * vx->position());
    }
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDb3dPolyline::reverseCurve()
{
    assertWriteEnabled();
    std::vector<ZcGePoint3d> pts;
    for (ZcDbEntity* v : mVertices)
        pts.push_back(static_cast<ZcDb3dPolylineVertex*>(v)->position());
    for (std::size_t i = 0; i < pts.size(); ++i)
        static_cast<ZcDb3dPolylineVertex*>(mVertices[i])->setPosition(pts[pts.size() - 1 - i]);
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDb3dPolyline::getGeomExtents(ZcDbExtents& ext) const
{
    ext = ZcDbExtents();
    for (ZcDbEntity* v : mVertices)
        if (!v->isErased())
            ext.addPoint(static_cast<ZcDb3dPolylineVertex*>(v)->position());
    return ext.isEmpty() ? Zcad::eInvalidExtents : Zcad::eOk;
}

// ---------------------------------------------------------------------------
ZCDB_DEFINE_MEMBERS(ZcDbText, ZcDbEntity, L"TEXT")
ZcDbText::ZcDbText(const ZcGePoint3d& position, const wchar_t* text, ZcDbObjectId style,
                   double height, double rotation)
    : mText(text ? text : L""), mPosition(position), mAlignment(position), mStyle(style),
      mHeight(height), mRotation(rotation)
{
}
wchar_t* ZcDbText::textString() const
{
    return zcutNewString(mText.c_str());
}
Zcad::ErrorStatus ZcDbText::setTextString(const wchar_t* t)
{
    assertWriteEnabled();
    mText = t ? t : L"";
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbText::setPosition(const ZcGePoint3d& p)
{
    if (!finiteValue(p))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mPosition = p;
    if (isDefaultAlignment())
        mAlignment = p;
    return Zcad::eOk;
}
SETTER(ZcDbText, setAlignmentPoint, const ZcGePoint3d&, mAlignment)
Zcad::ErrorStatus ZcDbText::setHeight(double h)
{
    if (!(h > 0) || !std::isfinite(h))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mHeight = h;
    return Zcad::eOk;
}
SETTER(ZcDbText, setRotation, double, mRotation)
Zcad::ErrorStatus ZcDbText::setWidthFactor(double w)
{
    if (!(w > 0) || !std::isfinite(w))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mWidthFactor = w;
    return Zcad::eOk;
}
SETTER(ZcDbText, setOblique, double, mOblique)
SETTER(ZcDbText, setHorizontalMode, ZcDb::TextHorzMode, mHorz)
SETTER(ZcDbText, setVerticalMode, ZcDb::TextVertMode, mVert)
// The null id is the standard style (as a file that names none).
CHECKED_SETTER(ZcDbText, setTextStyle, const ZcDbObjectId&, mStyle,
               textStyleAccepted(v, database()))
SETTER(ZcDbText, setThickness, double, mThickness)
CHECKED_SETTER(ZcDbText, setNormal, const ZcGeVector3d&, mNormal, normalValue(v))
SETTER(ZcDbText, setGenerationFlags, std::int16_t, mGenFlags)
void ZcDbText::reanchor(bool) {}

namespace host {
double textWidth(const std::wstring& text, double height, double widthFactor)
{
    // Placeholder metrics until the platform services bring the font model:
    // every character one height wide (times the width factor).
    return double(text.size()) * height * widthFactor;
}
} // namespace host

void ZcDbText::getBoundingPoints(ZcGePoint3dArray& corners) const
{
    corners.removeAll();
    double h = mHeight > 0 ? mHeight : 2.5;
    double w = textWidth(mText, h, mWidthFactor);
    // Lower-left corner of the box relative to the anchor, unrotated.
    double dx = 0, dy = 0;
    ZcGePoint3d anchor = isDefaultAlignment() ? mPosition : mAlignment;
    switch (mHorz) {
    case ZcDb::kTextCenter:
        dx = -w / 2;
        break;
    case ZcDb::kTextRight:
        dx = -w;
        break;
    case ZcDb::kTextMid:
        dx = -w / 2;
        break;
    case ZcDb::kTextAlign:
    case ZcDb::kTextFit: {
        anchor = mPosition;
        w = std::max(w, (mAlignment - mPosition).length());
        break;
    }
    default:
        break;
    }
    switch (mVert) {
    case ZcDb::kTextBottom:
        dy = 0;
        break;
    case ZcDb::kTextVertMid:
        dy = -h / 2;
        break;
    case ZcDb::kTextTop:
        dy = -h;
        break;
    default:
        dy = 0;
        break;
    }
    if (mHorz == ZcDb::kTextMid && mVert == ZcDb::kTextBase)
        dy = -h / 2;
    double c = std::cos(mRotation), s = std::sin(mRotation);
    const double px[4] = {dx, dx + w, dx + w, dx}, py[4] = {dy, dy, dy + h, dy + h};
    // Position and rotation are the text's plane's.
    const ObjectPlane plane(mNormal);
    for (int i = 0; i < 4; ++i)
        corners.append(
            plane.toWorld(anchor + ZcGeVector3d(px[i] * c - py[i] * s, px[i] * s + py[i] * c, 0)));
}
Zcad::ErrorStatus ZcDbText::getGeomExtents(ZcDbExtents& ext) const
{
    ZcGePoint3dArray pts;
    getBoundingPoints(pts);
    ext = ZcDbExtents();
    for (const ZcGePoint3d& p : pts)
        ext.addPoint(p);
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbText::transformBy(const ZcGeMatrix3d& m)
{
    if (!finiteValue(m))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    const PlaneTransform t(mNormal, m);
    mPosition = t.point(mPosition);
    mAlignment = t.point(mAlignment);
    mHeight *= m.scale();
    mRotation = normAngle(t.angle(mRotation));
    mNormal = t.newNormal;
    return Zcad::eOk;
}

ZCDB_DEFINE_MEMBERS(ZcDbAttributeDefinition, ZcDbText, L"ATTDEF")
ZcDbAttributeDefinition::ZcDbAttributeDefinition(const ZcGePoint3d& p, const wchar_t* text,
                                                 const wchar_t* tag, const wchar_t* prompt,
                                                 ZcDbObjectId style)
    : ZcDbText(p, text, style), mTag(tag ? tag : L""), mPrompt(prompt ? prompt : L"")
{
}
wchar_t* ZcDbAttributeDefinition::tag() const
{
    return zcutNewString(mTag.c_str());
}
Zcad::ErrorStatus ZcDbAttributeDefinition::setTag(const wchar_t* t)
{
    if (!t || !*t || std::wcschr(t, L' '))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mTag = t;
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbAttributeDefinition::setPrompt(const wchar_t* p)
{
    assertWriteEnabled();
    mPrompt = p ? p : L"";
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbAttributeDefinition::setInvisible(bool on)
{
    assertWriteEnabled();
    mFlags = std::int16_t(on ? mFlags | 1 : mFlags & ~1);
    return Zcad::eOk;
}
SETTER(ZcDbAttributeDefinition, setAttributeFlags, std::int16_t, mFlags)

ZCDB_DEFINE_MEMBERS(ZcDbAttribute, ZcDbText, L"ATTRIB")
ZcDbAttribute::ZcDbAttribute(const ZcGePoint3d& p, const wchar_t* text, const wchar_t* tag,
                             ZcDbObjectId style)
    : ZcDbText(p, text, style), mTag(tag ? tag : L"")
{
}
wchar_t* ZcDbAttribute::tag() const
{
    return zcutNewString(mTag.c_str());
}
Zcad::ErrorStatus ZcDbAttribute::setTag(const wchar_t* t)
{
    if (!t || !*t || std::wcschr(t, L' '))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mTag = t;
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbAttribute::setInvisible(bool on)
{
    assertWriteEnabled();
    mFlags = std::int16_t(on ? mFlags | 1 : mFlags & ~1);
    return Zcad::eOk;
}
SETTER(ZcDbAttribute, setAttributeFlags, std::int16_t, mFlags)
Zcad::ErrorStatus ZcDbAttribute::setAttributeFromBlock(const ZcDbAttributeDefinition* def,
                                                       const ZcGeMatrix3d& m)
{
    if (!def)
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    setTextString(def->textStringConst());
    setTag(def->tagConst());
    setTextStyle(def->textStyle());
    setHeight(def->height() > 0 ? def->height() : 2.5);
    setWidthFactor(def->widthFactor());
    setHorizontalMode(def->horizontalMode());
    setVerticalMode(def->verticalMode());
    setRotation(def->rotation());
    setPosition(def->position());
    setAlignmentPoint(def->alignmentPoint());
    mFlags = std::int16_t(def->attributeFlags() & ~2);
    return transformBy(m);
}

// ---------------------------------------------------------------------------
ZCDB_DEFINE_MEMBERS(ZcDbMText, ZcDbEntity, L"MTEXT")
wchar_t* ZcDbMText::contents() const
{
    return zcutNewString(mContents.c_str());
}
Zcad::ErrorStatus ZcDbMText::setContents(const wchar_t* t)
{
    assertWriteEnabled();
    mContents = t ? t : L"";
    return Zcad::eOk;
}
std::wstring ZcDbMText::text() const
{
    std::wstring out;
    const std::wstring& s = mContents;
    for (std::size_t i = 0; i < s.size(); ++i) {
        wchar_t c = s[i];
        if (c == L'{' || c == L'}')
            continue;
        if (c != L'\\' || i + 1 >= s.size()) {
            out += c;
            continue;
        }
        wchar_t k = s[++i];
        switch (k) {
        case L'P':
            out += L'\n';
            break;
        case L'~':
            out += L' ';
            break;
        case L'\\':
        case L'{':
        case L'}':
            out += k;
            break;
        case L'L':
        case L'l':
        case L'O':
        case L'o':
        case L'K':
        case L'k':
            break;
        default: {
            // A code with an argument runs to its ";".
            std::size_t semi = s.find(L';', i);
            if (semi == std::wstring::npos)
                return out;
            i = semi;
            break;
        }
        }
    }
    return out;
}
SETTER(ZcDbMText, setLocation, const ZcGePoint3d&, mLocation)
SETTER(ZcDbMText, setNormal, const ZcGeVector3d&, mNormal)
Zcad::ErrorStatus ZcDbMText::setTextHeight(double h)
{
    if (!(h > 0) || !finiteValue(h))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mHeight = h;
    return Zcad::eOk;
}
SETTER(ZcDbMText, setWidth, double, mWidth)
SETTER(ZcDbMText, setAttachment, AttachmentPoint, mAttach)
SETTER(ZcDbMText, setRotation, double, mRotation)
CHECKED_SETTER(ZcDbMText, setTextStyle, const ZcDbObjectId&, mStyle,
               textStyleAccepted(v, database()))
SETTER(ZcDbMText, setLineSpacingFactor, double, mSpacing)
Zcad::ErrorStatus ZcDbMText::getGeomExtents(ZcDbExtents& ext) const
{
    std::wstring t = text();
    double h = mHeight > 0 ? mHeight : 2.5;
    std::size_t lines = 1, longest = 0, cur = 0;
    for (wchar_t c : t) {
        if (c == L'\n') {
            ++lines;
            cur = 0;
        } else {
            longest = std::max(longest, ++cur);
        }
    }
    double w = mWidth > 0 ? mWidth : double(longest) * h;
    double th = h * (1.0 + double(lines - 1) * 1.6667 * mSpacing);
    int a = int(mAttach) - 1;
    double dx = (a % 3 == 0) ? 0 : (a % 3 == 1 ? -w / 2 : -w);
    double dy = (a / 3 == 0) ? -th : (a / 3 == 1 ? -th / 2 : 0);
    double c = std::cos(mRotation), s = std::sin(mRotation);
    // The location is a world point; the rotation turns in the text's plane.
    const ObjectPlane plane(mNormal);
    ext = ZcDbExtents();
    for (int i = 0; i < 4; ++i) {
        double x = dx + ((i & 1) ? w : 0), y = dy + ((i & 2) ? th : 0);
        ext.addPoint(mLocation + plane.toWorld(ZcGeVector3d(x * c - y * s, x * s + y * c, 0)));
    }
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbMText::transformBy(const ZcGeMatrix3d& m)
{
    if (!finiteValue(m))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    const PlaneTransform t(mNormal, m);
    mLocation = m * mLocation;
    mHeight *= m.scale();
    mWidth *= m.scale();
    mRotation = normAngle(t.angle(mRotation));
    mNormal = t.newNormal;
    return Zcad::eOk;
}

// ---------------------------------------------------------------------------
ZCDB_DEFINE_MEMBERS(ZcDbFace, ZcDbEntity, L"3DFACE")
ZcDbFace::ZcDbFace(const ZcGePoint3d& a, const ZcGePoint3d& b, const ZcGePoint3d& c,
                   const ZcGePoint3d& d, bool e0, bool e1, bool e2, bool e3)
    : mPt{a, b, c, d}
{
    mInvisible = std::int16_t((e0 ? 0 : 1) | (e1 ? 0 : 2) | (e2 ? 0 : 4) | (e3 ? 0 : 8));
}
ZcDbFace::ZcDbFace(const ZcGePoint3d& a, const ZcGePoint3d& b, const ZcGePoint3d& c, bool e0,
                   bool e1, bool e2, bool e3)
    : ZcDbFace(a, b, c, c, e0, e1, e2, e3)
{
}
Zcad::ErrorStatus ZcDbFace::getVertexAt(std::uint16_t i, ZcGePoint3d& p) const
{
    if (i > 3)
        return Zcad::eInvalidIndex;
    p = mPt[i];
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbFace::setVertexAt(std::uint16_t i, const ZcGePoint3d& p)
{
    if (i > 3)
        return Zcad::eInvalidIndex;
    if (!finiteValue(p))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mPt[i] = p;
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbFace::isEdgeVisibleAt(std::uint16_t i, bool& v) const
{
    if (i > 3)
        return Zcad::eInvalidIndex;
    v = !(mInvisible & (1 << i));
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbFace::makeEdgeVisibleAt(std::uint16_t i)
{
    if (i > 3)
        return Zcad::eInvalidIndex;
    assertWriteEnabled();
    mInvisible = std::int16_t(mInvisible & ~(1 << i));
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbFace::makeEdgeInvisibleAt(std::uint16_t i)
{
    if (i > 3)
        return Zcad::eInvalidIndex;
    assertWriteEnabled();
    mInvisible = std::int16_t(mInvisible | (1 << i));
    return Zcad::eOk;
}
SETTER(ZcDbFace, setInvisibleEdgeFlags, std::int16_t, mInvisible)
Zcad::ErrorStatus ZcDbFace::getGeomExtents(ZcDbExtents& ext) const
{
    ext = ZcDbExtents();
    for (const ZcGePoint3d& p : mPt)
        ext.addPoint(p);
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbFace::transformBy(const ZcGeMatrix3d& m)
{
    if (!finiteValue(m))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    for (ZcGePoint3d& p : mPt)
        p = m * p;
    return Zcad::eOk;
}

ZCDB_DEFINE_MEMBERS(ZcDbSolid, ZcDbEntity, L"SOLID")
ZcDbSolid::ZcDbSolid(const ZcGePoint3d& a, const ZcGePoint3d& b, const ZcGePoint3d& c,
                     const ZcGePoint3d& d)
    : mPt{a, b, c, d}
{
}
ZcDbSolid::ZcDbSolid(const ZcGePoint3d& a, const ZcGePoint3d& b, const ZcGePoint3d& c)
    : mPt{a, b, c, c}
{
}
Zcad::ErrorStatus ZcDbSolid::getPointAt(std::uint16_t i, ZcGePoint3d& p) const
{
    if (i > 3)
        return Zcad::eInvalidIndex;
    p = mPt[i];
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbSolid::setPointAt(std::uint16_t i, const ZcGePoint3d& p)
{
    if (i > 3)
        return Zcad::eInvalidIndex;
    if (!finiteValue(p))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mPt[i] = p;
    return Zcad::eOk;
}
SETTER(ZcDbSolid, setThickness, double, mThickness)
CHECKED_SETTER(ZcDbSolid, setNormal, const ZcGeVector3d&, mNormal, normalValue(v))
Zcad::ErrorStatus ZcDbSolid::getGeomExtents(ZcDbExtents& ext) const
{
    // The corners are points of the solid's plane.
    const ObjectPlane plane(mNormal);
    ext = ZcDbExtents();
    for (const ZcGePoint3d& p : mPt)
        ext.addPoint(plane.toWorld(p));
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbSolid::transformBy(const ZcGeMatrix3d& m)
{
    if (!finiteValue(m))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    const PlaneTransform t(mNormal, m);
    for (ZcGePoint3d& p : mPt)
        p = t.point(p);
    mNormal = t.newNormal;
    return Zcad::eOk;
}
