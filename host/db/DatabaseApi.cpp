// DatabaseApi.cpp - ZcDbDatabase's members and the ADS-style entity
// functions (entity names, last and next entity, handles, erasure, regapp).
// Reading and saving files and the definition lists (entget, table search)
// are the DXF code's (host/dxf).
#include "host_drawing/DbImpl.h"
#include "host_drawing/HeaderTable.h"

#include "HostDbObserver.h"

#include <cstring>
#include <utility>

using namespace host;

ZcDbDatabase::ZcDbDatabase(bool buildDefaultDrawing, bool)
    : mImpl(std::make_unique<DatabaseImpl>(this))
{
    // The undo flag is saved and put back, not simply cleared, so whatever value the new
    // implementation started with still holds once the standard contents are built.
    if (buildDefaultDrawing) {
        bool was = mImpl->undoDisabled;
        mImpl->undoDisabled = true;
        mImpl->buildDefaults();
        mImpl->undoDisabled = was;
    }
    // The standard contents are no change of the user's.
    mImpl->changed = false;
}

ZcDbDatabase::~ZcDbDatabase()
{
    // Observers are told first, while mImpl still exists; members are destroyed only after this
    // body ends, so a callback can still reach the implementation.
    notifyDatabaseDestroyed(this);
    // Without this reset the host services would keep a pointer to a destroyed database, and
    // working() would hand it to the ADS-style functions below.
    if (zcdbHostApplicationServices()->workingDatabase() == this)
        zcdbHostApplicationServices()->setWorkingDatabase(nullptr);
}

// The owner is taken from the object itself, so an owner id that matters must be set before the
// call. A null obj is passed on with a null owner, which leaves the verdict to addObject.
Zcad::ErrorStatus ZcDbDatabase::addZcDbObject(ZcDbObjectId& id, ZcDbObject* obj)
{
    return mImpl->addObject(obj, obj ? obj->ownerId() : ZcDbObjectId(), &id);
}

Zcad::ErrorStatus ZcDbDatabase::addZcDbObject(ZcDbObject* obj)
{
    ZcDbObjectId id;
    return addZcDbObject(id, obj);
}

Zcad::ErrorStatus ZcDbDatabase::getZcDbObjectId(ZcDbObjectId& id, bool createIfNotFound,
                                                const ZcDbHandle& h, std::uint32_t)
{
    // Cleared before any check, so a caller that ignores the status sees a null id, not a leftover
    // one.
    id.setNull();
    if (h.isNull())
        return Zcad::eInvalidInput;
    ObjectSlot* s = mImpl->find(h.value());
    if (!s && createIfNotFound)
        s = mImpl->slotForHandle(h.value(), true);
    // A slot can exist without an object. A plain lookup treats that as not found, while
    // createIfNotFound accepts the empty slot, so its id may be handed out before the object
    // arrives. Erasure is not tested here: callers that need a live object must check for
    // themselves, as zcdbHandEnt does.
    if (!s || (!s->obj && !createIfNotFound))
        return Zcad::eKeyNotFound;
    id = ZcDbObjectId(s);
    return Zcad::eOk;
}

ZcDbHandle ZcDbDatabase::handseed() const
{
    return ZcDbHandle(mImpl->seed);
}
// Counts slots, not live objects. Slots that are empty or hold erased objects are included, so the
// figure can exceed what a user would count.
std::size_t ZcDbDatabase::approxNumObjects() const
{
    return mImpl->slots.size();
}

// Each use defines two functions: the database's getter, which opens the table whose id is stored
// in MEMBER, and the table class's tableIdOf, which gives the same id without opening anything and
// a null id for a null database.
#define TABLE_GETTER(FN, TYPE, MEMBER)                                                             \
    Zcad::ErrorStatus ZcDbDatabase::FN(TYPE*& t, ZcDb::OpenMode mode)                              \
    {                                                                                              \
        return zcdbOpenObject(t, mImpl->MEMBER, mode);                                             \
    }                                                                                              \
    ZcDbObjectId TYPE::tableIdOf(const ZcDbDatabase* db)                                           \
    {                                                                                              \
        return db ? db->impl()->MEMBER : ZcDbObjectId();                                           \
    }
// The members are all plain ZcDbObjectId values, so the compiler cannot catch a row that pairs a
// table class with another table's member.
TABLE_GETTER(getBlockTable, ZcDbBlockTable, blockTable)
TABLE_GETTER(getLayerTable, ZcDbLayerTable, layerTable)
TABLE_GETTER(getLinetypeTable, ZcDbLinetypeTable, linetypeTable)
TABLE_GETTER(getTextStyleTable, ZcDbTextStyleTable, textStyleTable)
TABLE_GETTER(getRegAppTable, ZcDbRegAppTable, regAppTable)
TABLE_GETTER(getViewTable, ZcDbViewTable, viewTable)
TABLE_GETTER(getViewportTable, ZcDbViewportTable, viewportTable)
TABLE_GETTER(getDimStyleTable, ZcDbDimStyleTable, dimStyleTable)
TABLE_GETTER(getUCSTable, ZcDbUCSTable, ucsTable)
#undef TABLE_GETTER

Zcad::ErrorStatus ZcDbDatabase::getNamedObjectsDictionary(ZcDbDictionary*& d, ZcDb::OpenMode mode)
{
    return zcdbOpenObject(d, mImpl->nod, mode);
}

Zcad::ErrorStatus ZcDbDatabase::getGroupDictionary(ZcDbDictionary*& d, ZcDb::OpenMode mode)
{
    return zcdbOpenObject(d, mImpl->groupDict, mode);
}

ZcDbObjectId ZcDbDatabase::blockTableId() const
{
    return mImpl->blockTable;
}
ZcDbObjectId ZcDbDatabase::layerTableId() const
{
    return mImpl->layerTable;
}
ZcDbObjectId ZcDbDatabase::linetypeTableId() const
{
    return mImpl->linetypeTable;
}
ZcDbObjectId ZcDbDatabase::textStyleTableId() const
{
    return mImpl->textStyleTable;
}
ZcDbObjectId ZcDbDatabase::regAppTableId() const
{
    return mImpl->regAppTable;
}
ZcDbObjectId ZcDbDatabase::viewTableId() const
{
    return mImpl->viewTable;
}
ZcDbObjectId ZcDbDatabase::viewportTableId() const
{
    return mImpl->viewportTable;
}
ZcDbObjectId ZcDbDatabase::dimStyleTableId() const
{
    return mImpl->dimStyleTable;
}
ZcDbObjectId ZcDbDatabase::UCSTableId() const
{
    return mImpl->ucsTable;
}
ZcDbObjectId ZcDbDatabase::namedObjectsDictionaryId() const
{
    return mImpl->nod;
}
ZcDbObjectId ZcDbDatabase::groupDictionaryId() const
{
    return mImpl->groupDict;
}
ZcDbObjectId ZcDbDatabase::modelSpaceId() const
{
    return mImpl->modelSpace;
}
ZcDbObjectId ZcDbDatabase::paperSpaceId() const
{
    return mImpl->paperSpace;
}
ZcDbObjectId ZcDbDatabase::currentSpaceId() const
{
    return mImpl->modelSpace;
}
ZcDbObjectId ZcDbDatabase::byLayerLinetype() const
{
    return mImpl->byLayer;
}
ZcDbObjectId ZcDbDatabase::byBlockLinetype() const
{
    return mImpl->byBlock;
}
ZcDbObjectId ZcDbDatabase::continuousLinetype() const
{
    return mImpl->continuous;
}

ZcDbObjectId ZcDbDatabase::clayer() const
{
    return mImpl->header.clayer;
}
// The id must resolve to a layer record and belong to this very database; a layer of another
// drawing has the right type but is still refused. The header is touched only after both tests, so
// a refused id leaves the current layer as it was. The text style and linetype setters follow the
// same pattern.
Zcad::ErrorStatus ZcDbDatabase::setClayer(const ZcDbObjectId& id)
{
    if (!mImpl->object<ZcDbLayerTableRecord>(id) || id.database() != this)
        return Zcad::eInvalidInput;
    mImpl->headerForWrite().clayer = id;
    return Zcad::eOk;
}
ZcDbObjectId ZcDbDatabase::textstyle() const
{
    return mImpl->header.textstyle;
}
Zcad::ErrorStatus ZcDbDatabase::setTextstyle(const ZcDbObjectId& id)
{
    if (!mImpl->object<ZcDbTextStyleTableRecord>(id) || id.database() != this)
        return Zcad::eInvalidInput;
    mImpl->headerForWrite().textstyle = id;
    return Zcad::eOk;
}
ZcDbObjectId ZcDbDatabase::celtype() const
{
    return mImpl->header.celtype;
}
Zcad::ErrorStatus ZcDbDatabase::setCeltype(const ZcDbObjectId& id)
{
    if (!mImpl->object<ZcDbLinetypeTableRecord>(id) || id.database() != this)
        return Zcad::eInvalidInput;
    mImpl->headerForWrite().celtype = id;
    return Zcad::eOk;
}
ZcDbObjectId ZcDbDatabase::dimstyle() const
{
    return mImpl->header.dimstyle;
}
ZcCmColor ZcDbDatabase::cecolor() const
{
    return mImpl->header.cecolor;
}
Zcad::ErrorStatus ZcDbDatabase::setCecolor(const ZcCmColor& c)
{
    mImpl->headerForWrite().cecolor = c;
    return Zcad::eOk;
}
double ZcDbDatabase::textsize() const
{
    return mImpl->header.textsize;
}
// This and the other numeric setters go through the header variable's entry in the shared table
// instead of assigning the field. Values travel as three doubles: a scalar uses the first and pads
// with zeros, a 2D point uses two. Widening a 16-bit integer to double loses nothing.
Zcad::ErrorStatus ZcDbDatabase::setTextsize(double h)
{
    return setHeaderValue(*mImpl, headerVariable("$TEXTSIZE"), {h, 0, 0});
}
double ZcDbDatabase::ltscale() const
{
    return mImpl->header.ltscale;
}
Zcad::ErrorStatus ZcDbDatabase::setLtscale(double s)
{
    return setHeaderValue(*mImpl, headerVariable("$LTSCALE"), {s, 0, 0});
}
std::int16_t ZcDbDatabase::insunits() const
{
    return mImpl->header.insunits;
}
Zcad::ErrorStatus ZcDbDatabase::setInsunits(std::int16_t u)
{
    return setHeaderValue(*mImpl, headerVariable("$INSUNITS"), {double(u), 0, 0});
}
std::int16_t ZcDbDatabase::pdmode() const
{
    return mImpl->header.pdmode;
}
Zcad::ErrorStatus ZcDbDatabase::setPdmode(std::int16_t m)
{
    return setHeaderValue(*mImpl, headerVariable("$PDMODE"), {double(m), 0, 0});
}
double ZcDbDatabase::pdsize() const
{
    return mImpl->header.pdsize;
}
Zcad::ErrorStatus ZcDbDatabase::setPdsize(double s)
{
    return setHeaderValue(*mImpl, headerVariable("$PDSIZE"), {s, 0, 0});
}
std::int16_t ZcDbDatabase::luprec() const
{
    return mImpl->header.luprec;
}
Zcad::ErrorStatus ZcDbDatabase::setLuprec(std::int16_t p)
{
    return setHeaderValue(*mImpl, headerVariable("$LUPREC"), {double(p), 0, 0});
}
ZcGePoint3d ZcDbDatabase::insbase() const
{
    return mImpl->header.insbase;
}
Zcad::ErrorStatus ZcDbDatabase::setInsbase(const ZcGePoint3d& p)
{
    return setHeaderValue(*mImpl, headerVariable("$INSBASE"), {p.x, p.y, p.z});
}
ZcGePoint3d ZcDbDatabase::extmin() const
{
    return mImpl->header.extmin;
}
ZcGePoint3d ZcDbDatabase::extmax() const
{
    return mImpl->header.extmax;
}
// Recomputes the stored corners from the model space entities alone. Boxes of (0,0,0)-(2,1,0) and
// (1,-1,0)-(5,0,0), for example, give extmin (0,-1,0) and extmax (5,1,0). The stored corners do
// not follow later edits by themselves, since extmin() and extmax() only read them back.
Zcad::ErrorStatus ZcDbDatabase::updateExt(bool)
{
    ZcDbExtents all;
    auto* ms = mImpl->object<ZcDbBlockTableRecord>(mImpl->modelSpace);
    if (ms)
        for (const ZcDbObjectId& id : ms->entityIds()) {
            // Erased entities, and those that cannot report extents, add nothing, so one failing
            // entity does not stop the whole computation.
            auto* e = id.isErased() ? nullptr : mImpl->object<ZcDbEntity>(id);
            ZcDbExtents ext;
            if (e && e->getGeomExtents(ext) == Zcad::eOk)
                all.addExt(ext);
        }
    // When no entity contributed, these are the corners that a default-constructed ZcDbExtents
    // reports.
    mImpl->header.extmin = all.minPoint();
    mImpl->header.extmax = all.maxPoint();
    return Zcad::eOk;
}
ZcGePoint2d ZcDbDatabase::limmin() const
{
    return mImpl->header.limmin;
}
ZcGePoint2d ZcDbDatabase::limmax() const
{
    return mImpl->header.limmax;
}
Zcad::ErrorStatus ZcDbDatabase::setLimmin(const ZcGePoint2d& p)
{
    return setHeaderValue(*mImpl, headerVariable("$LIMMIN"), {p.x, p.y, 0});
}
Zcad::ErrorStatus ZcDbDatabase::setLimmax(const ZcGePoint2d& p)
{
    return setHeaderValue(*mImpl, headerVariable("$LIMMAX"), {p.x, p.y, 0});
}
ZcGePoint3d ZcDbDatabase::ucsorg() const
{
    return mImpl->header.ucsorg;
}
ZcGeVector3d ZcDbDatabase::ucsxdir() const
{
    return mImpl->header.ucsxdir;
}
ZcGeVector3d ZcDbDatabase::ucsydir() const
{
    return mImpl->header.ucsydir;
}
// All tests come before the first write, so the origin and both axes change together or not at
// all.
Zcad::ErrorStatus ZcDbDatabase::setUcs(const ZcGePoint3d& o, const ZcGeVector3d& x,
                                       const ZcGeVector3d& y)
{
    if (!headerVariable("$UCSORG").takes({o.x, o.y, o.z}) ||
        !headerVariable("$UCSXDIR").takes({x.x, x.y, x.z}) ||
        !headerVariable("$UCSYDIR").takes({y.x, y.y, y.z}))
        return Zcad::eInvalidInput;
    // The axes need not be unit length but must be perpendicular. Zero vectors are ruled out first
    // because they have no direction to normalise. For x (2,0,0) and y (0,3,0) the dot product is
    // 0, and (1,0,0) and (0,1,0) are stored; for x (1,0,0) and y (1,1,0) it is about 0.707, so the
    // call is refused.
    if (x.isZeroLength() || y.isZeroLength() || std::abs(x.normal().dotProduct(y.normal())) > 1e-9)
        return Zcad::eInvalidInput;
    HeaderVars& h = mImpl->headerForWrite();
    h.ucsorg = o;
    h.ucsxdir = x.normal();
    h.ucsydir = y.normal();
    return Zcad::eOk;
}
bool ZcDbDatabase::tilemode() const
{
    return mImpl->header.tilemode;
}
Zcad::ErrorStatus ZcDbDatabase::setTilemode(bool on)
{
    return setHeaderValue(*mImpl, headerVariable("$TILEMODE"), {on ? 1.0 : 0.0, 0, 0});
}

const wchar_t* ZcDbDatabase::filename() const
{
    return mImpl->fileName.c_str();
}
bool ZcDbDatabase::isModifiedSinceSave() const
{
    return mImpl->changed;
}
void ZcDbDatabase::setModifiedSinceSave()
{
    mImpl->changed = true;
}
// Returns the previous state as 1 or 0, so a caller can restore it later, and -1 for a null
// database. Any non-zero dbmod counts as modified; the number itself is not kept.
int zcdbSetDbmod(ZcDbDatabase* db, int dbmod)
{
    if (db == nullptr)
        return -1;
    return std::exchange(db->impl()->changed, dbmod != 0) ? 1 : 0;
}
std::wstring ZcDbDatabase::lastFileError() const
{
    return mImpl->lastError;
}
std::vector<std::wstring> ZcDbDatabase::lastReadRepairs() const
{
    return mImpl->lastRepairs;
}

// ---------------------------------------------------------------------------
// ADS-style functions.
Zcad::ErrorStatus zcdbGetObjectId(ZcDbObjectId& id, const ads_name ename)
{
    // The first element holds the slot's address as an integer, so the name must be one that
    // zcdbGetZdsName filled in. Only a zero element is detected here; nothing is looked up.
    id = ZcDbObjectId(reinterpret_cast<ObjectSlot*>(ename[0]));
    if (id.isNull())
        return Zcad::eNullObjectId;
    return Zcad::eOk;
}

// Packs the slot address and the database address into the two elements. Both are written even for
// a null id, which is reported only through the status.
Zcad::ErrorStatus zcdbGetZdsName(ads_name ename, const ZcDbObjectId& id)
{
    ename[0] = reinterpret_cast<std::int64_t>(id.slot());
    ename[1] = reinterpret_cast<std::int64_t>(id.database());
    return id.isNull() ? Zcad::eNullObjectId : Zcad::eOk;
}

namespace {
DatabaseImpl* working()
{
    return implOf(zcdbHostApplicationServices()->workingDatabase());
}

// Tests for an entity that can be handed to a caller: the slot is set, holds an object, is not
// erased, and the object really is an entity. The order matters, as each test guards the next
// dereference.
bool liveEntity(const ZcDbObjectId& id)
{
    ObjectSlot* s = id.slot();
    return s && s->obj && !s->erased && ZcDbEntity::cast(s->obj);
}
} // namespace

int zcdbEntLast(ads_name result)
{
    ads_name_clear(result);
    DatabaseImpl* d = working();
    auto* ms = d ? d->object<ZcDbBlockTableRecord>(d->modelSpace) : nullptr;
    if (!ms)
        return RTERROR;
    const auto& ids = ms->entityIds();
    // Searches from the end and skips erased entries: with A, B and an erased C, the result is B.
    for (auto it = ids.rbegin(); it != ids.rend(); ++it)
        if (liveEntity(*it)) {
            zcdbGetZdsName(result, *it);
            return RTNORM;
        }
    return RTERROR;
}

int zcdbEntNext(const ads_name ent, ads_name result)
{
    ads_name_clear(result);
    DatabaseImpl* d = working();
    auto* ms = d ? d->object<ZcDbBlockTableRecord>(d->modelSpace) : nullptr;
    if (!ms)
        return RTERROR;
    const auto& ids = ms->entityIds();
    std::size_t i = 0;
    // A null or nil name leaves the index at 0, so the walk starts at the first entity.
    if (ent && !ads_name_nil(ent)) {
        ZcDbObjectId cur;
        zcdbGetObjectId(cur, ent);
        // Sub-entities (vertices, attributes) step to what follows their owner.
        ObjectSlot* s = cur.slot();
        // An object whose owner is not a block record is not listed in the model space ids itself,
        // so its owner's position is used instead. Only one level is climbed.
        if (s && s->obj &&
            !ZcDbBlockTableRecord::cast(s->obj->ownerId().slot() ? s->obj->ownerId().slot()->obj
                                                                 : nullptr))
            cur = s->obj->ownerId();
        // The largest size_t marks "not found", since 0 is a valid start index. The match is by id
        // and ignores erasure, so a walk can go on from an entity that was erased along the way.
        // An entity outside model space is not found and ends in RTERROR.
        i = std::size_t(-1);
        for (std::size_t k = ids.size(); k-- > 0;)
            if (ids[k] == cur) {
                i = k + 1;
                break;
            }
        if (i == std::size_t(-1))
            return RTERROR;
    }
    // With ids A, B, C and B given, the index is 2 and C is returned if live. After the last
    // entity the index equals the size, the loop does not run, and RTERROR with a cleared result
    // marks the end.
    for (; i < ids.size(); ++i)
        if (liveEntity(ids[i])) {
            zcdbGetZdsName(result, ids[i]);
            return RTNORM;
        }
    return RTERROR;
}

Zcad::ErrorStatus zcdbHandleToId(ZcDbDatabase* db, const wchar_t* handle, ZcDbObjectId& id)
{
    id.setNull();
    if (!db || !handle)
        return Zcad::eInvalidInput;
    ZcDbHandle h(handle);
    if (h.isNull())
        return Zcad::eInvalidInput;
    // Passing false keeps this a pure lookup: an unknown handle gives eKeyNotFound and creates no
    // slot.
    return db->getZcDbObjectId(id, false, h);
}

int zcdbHandEnt(const wchar_t* handle, ads_name result)
{
    ads_name_clear(result);
    ZcDbObjectId id;
    if (zcdbHandleToId(zcdbHostApplicationServices()->workingDatabase(), handle, id) != Zcad::eOk ||
        !liveEntity(id))
        return RTERROR;
    zcdbGetZdsName(result, id);
    return RTNORM;
}

// Works as a toggle: a live entity is erased and an erased one is brought back, so calling it
// twice restores the entity. The open call therefore has to accept erased entities too.
int zcdbEntDel(const ads_name ent)
{
    ZcDbObjectId id;
    if (zcdbGetObjectId(id, ent) != Zcad::eOk)
        return RTERROR;
    ZcDbEntity* e = nullptr;
    if (zcdbOpenZcDbEntity(e, id, ZcDb::kForWrite, true) != Zcad::eOk)
        return RTERROR;
    // The result is kept so that the entity is closed whether or not erase succeeded.
    Zcad::ErrorStatus es = e->erase(!e->isErased());
    e->close();
    return es == Zcad::eOk ? RTNORM : RTERROR;
}

int zcdbRegApp(const wchar_t* appname)
{
    DatabaseImpl* d = working();
    if (!d || !appname || !*appname)
        return RTERROR;
    // Registering a name that already exists counts as success, so applications can call this on
    // every start without adding a second record.
    if (!d->findRecord(d->regAppTable, appname).isNull())
        return RTNORM;
    // Until the table accepts the record it belongs to this function, so each failure path before
    // that deletes it.
    auto* r = new ZcDbRegAppTableRecord;
    if (r->setName(appname) != Zcad::eOk) {
        delete r;
        return RTERROR;
    }
    ZcDbRegAppTable* t = nullptr;
    if (zcdbOpenObject(t, d->regAppTable, ZcDb::kForWrite) != Zcad::eOk) {
        delete r;
        return RTERROR;
    }
    Zcad::ErrorStatus es = t->add(r);
    // The table is closed before the result is examined, so neither outcome leaves it open for
    // write.
    t->close();
    if (es != Zcad::eOk) {
        delete r;
        return RTERROR;
    }
    // After a successful add the record belongs to the database, so it is closed and must not be
    // deleted.
    r->close();
    return RTNORM;
}
