// Entities.cpp - the properties every entity has (layer, colour,
// linetype, lineweight, visibility), and the layer and linetype names of an
// entity resolved when it enters a drawing. Each kind of entity has a file
// of its own: points (Point.cpp), lines, circles, arcs and ellipses
// (LinesAndArcs.cpp), light polylines (Polyline.cpp), polylines of vertex
// entities (VertexPolylines.cpp), texts and attributes (Texts.cpp),
// paragraph texts (MText.cpp), faces and solids (FacesAndSolids.cpp), the
// entities kept as read from a foreign file (ProxyEntity.cpp); hatches,
// block references, dimensions and leaders too.
//
// Extents are exact for straight and circular geometry (arc extremes are
// included) and come from the fixed font model for texts, so that window
// selection finds the same entities on every machine.
#include "EntityCommon.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

using namespace host;
using namespace host::entityparts;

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

// The records an entity names, its layer (group 8) and its linetype (group
// 6), are set one way: held by id in a drawing, by name (pending) before
// the entity is in one.
// writeEnabled is the entity's assertWriteEnabled, which only it may call.
template <typename Record, typename WriteEnabled>
Zcad::ErrorStatus setRecord(ZcDbEntity& e, ZcDbObjectId& held, int code, const ZcDbObjectId& id,
                            WriteEnabled writeEnabled)
{
    if (!liveRecord<Record>(id))
        return Zcad::eInvalidInput;
    auto* r = Record::cast(id.slot()->obj);
    if (e.database() && id.database() != e.database())
        return Zcad::eWrongDatabase;
    writeEnabled();
    if (!e.database()) {
        setPending(&e, code, r->name());
        return Zcad::eOk;
    }
    held = id;
    return Zcad::eOk;
}

// By name: found in the entity's drawing, or the working one for an entity
// in none; without a working drawing the name is kept as given.
template <typename Record, typename WriteEnabled>
Zcad::ErrorStatus setRecordNamed(ZcDbEntity& e, ZcDbObjectId& held,
                                 ZcDbObjectId DatabaseImpl::*table, int code, const wchar_t* name,
                                 WriteEnabled writeEnabled)
{
    if (!name || !*name)
        return Zcad::eInvalidInput;
    ZcDbDatabase* db =
        e.database() ? e.database() : zcdbHostApplicationServices()->workingDatabase();
    ZcDbObjectId id = db ? implOf(db)->findRecord(implOf(db)->*table, name) : ZcDbObjectId();
    if (db && id.isNull())
        return Zcad::eKeyNotFound;
    if (e.database())
        return setRecord<Record>(e, held, code, id, writeEnabled);
    setPending(&e, code, name);
    return Zcad::eOk;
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
    return setRecordNamed<ZcDbLayerTableRecord>(*this, mLayer, &DatabaseImpl::layerTable, 8, name,
                                                [this] { assertWriteEnabled(); });
}

Zcad::ErrorStatus ZcDbEntity::setLayer(const ZcDbObjectId& id, bool)
{
    return setRecord<ZcDbLayerTableRecord>(*this, mLayer, 8, id, [this] { assertWriteEnabled(); });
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
    return setRecordNamed<ZcDbLinetypeTableRecord>(*this, mLinetype, &DatabaseImpl::linetypeTable,
                                                   6, name, [this] { assertWriteEnabled(); });
}

Zcad::ErrorStatus ZcDbEntity::setLinetype(const ZcDbObjectId& id, bool)
{
    return setRecord<ZcDbLinetypeTableRecord>(*this, mLinetype, 6, id,
                                              [this] { assertWriteEnabled(); });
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
    subSetDatabaseDefaults(db);
    return Zcad::eOk;
}

void ZcDbEntity::subSetDatabaseDefaults(ZcDbDatabase*) {}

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
Zcad::ErrorStatus ZcDbEntity::subTransformBy(const ZcGeMatrix3d&)
{
    return Zcad::eNotApplicable;
}
Zcad::ErrorStatus ZcDbEntity::transformBy(const ZcGeMatrix3d& m)
{
    const Zcad::ErrorStatus es = subTransformBy(m);
    if (es != Zcad::eOk)
        return es;
    auto carry = [&m](ZcDbObject& o) {
        ObjectData* d = o.hostData();
        std::string moved;
        if (d && !d->xdata.empty() && transformXdataItems(d->xdata, m, moved))
            d->xdata = XdataBytes(moved, XdataBytes::Sharing::kOwn);
    };
    carry(*this);
    if (auto* p = ZcDbPolylineBase::cast(this))
        for (ZcDbEntity* v : p->vertexObjects())
            carry(*v);
    return es;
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
