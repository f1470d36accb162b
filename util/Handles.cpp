// Handles.cpp - handle and id conversions, layers and symbol tables,
// appending and erasing entities, the small entity readers and writers, and
// groups.
#include "SiteUtil.h"

#include <cwchar>
#include <cwctype>

#include "UtilPrivate.h"

using namespace qvutil;

namespace {

// Converts between handles and ids, looks up and changes layers, tables, entities and groups, and
// reports the outcome mostly as 0 or a status code. Calls with an entity name go through idOf to
// the overload that takes an id, so the work is done in one place. A null database is replaced by
// targetDb before use. Objects are opened for as short a time as possible: entities mostly through
// OpenEntity, which closes them at the end of the scope, the others by an explicit close on each
// path.
int writeHandle(const ZcDbHandle& handle, wchar_t* buffer, std::size_t size)
{
    if (!buffer || size == 0)
        return 3;
    buffer[0] = L'\0';
    if (handle.isNull() || !handle.getIntoAsciiBuffer(buffer, size)) {
        buffer[0] = L'\0';
        return 3;
    }
    return 0;
}

// An entity opened for read or write for the length of a scope.
struct OpenEntity {
    ZcDbEntity* ent = nullptr;
    Zcad::ErrorStatus status = Zcad::eNullObjectId;
    OpenEntity(const ZcDbObjectId& id, ZcDb::OpenMode mode)
    {
        // The result is kept in status so that callers can return the reason when ok() is false.
        status = zcdbOpenZcDbEntity(ent, id, mode);
    }
    ~OpenEntity()
    {
        // Only an entity that this object opened is closed; after a failed open there is nothing
        // to give back.
        if (ent && status == Zcad::eOk)
            ent->close();
    }
    // A copy would close the same entity a second time.
    OpenEntity(const OpenEntity&) = delete;
    OpenEntity& operator=(const OpenEntity&) = delete;
    bool ok() const { return status == Zcad::eOk && ent; }
};

// A null or unknown entity name becomes a null id, so the overloads that call this need no check
// of their own: the open that follows fails.
ZcDbObjectId idOf(const ads_name ent)
{
    ZcDbObjectId id;
    if (!ent || zcdbGetObjectId(id, ent) != Zcad::eOk)
        id.setNull();
    return id;
}

// Symbol table of db named as zcdbTblSearch names it.
ZcDbObjectId tableId(ZcDbDatabase* db, const wchar_t* table)
{
    struct Entry {
        const wchar_t* name;
        // A pointer to the database member that returns the table's id, called on db once the name
        // matches.
        ZcDbObjectId (ZcDbDatabase::*id)() const;
    };
    static const Entry entries[] = {
        {L"LAYER", &ZcDbDatabase::layerTableId},       {L"LTYPE", &ZcDbDatabase::linetypeTableId},
        {L"STYLE", &ZcDbDatabase::textStyleTableId},   {L"BLOCK", &ZcDbDatabase::blockTableId},
        {L"APPID", &ZcDbDatabase::regAppTableId},      {L"VIEW", &ZcDbDatabase::viewTableId},
        {L"DIMSTYLE", &ZcDbDatabase::dimStyleTableId}, {L"UCS", &ZcDbDatabase::UCSTableId},
        {L"VPORT", &ZcDbDatabase::viewportTableId},
    };
    // Case does not matter: layer finds LAYER. A name that is not listed gives a null id.
    for (const Entry& e : entries)
        if (equalNoCase(e.name, table))
            return (db->*e.id)();
    return ZcDbObjectId();
}

} // namespace

// ---- Handles and ids ------------------------------------------------------

int SiteUtil::handleStrToObjId(const wchar_t* handle, ZcDbObjectId& id, ZcDbDatabase* db)
{
    // The id is null on every failure, since it is set again only after the handle has been
    // resolved.
    id.setNull();
    db = targetDb(db);
    if (!db || !handle || !*handle || std::wcslen(handle) > 16)
        return 3;
    for (const wchar_t* c = handle; *c; ++c)
        if (!std::iswxdigit(static_cast<wint_t>(*c)))
            return 3;
    // The lookup goes into a local id, so that an id which turns out not to be valid never reaches
    // the caller.
    ZcDbObjectId found;
    if (zcdbHandleToId(db, handle, found) != Zcad::eOk || !found.isValid())
        return 3;
    id = found;
    return 0;
}

int SiteUtil::objIdToHandleStr(const ZcDbObjectId& id, wchar_t* buffer, std::size_t size)
{
    if (id.isNull() || !id.isValid()) {
        // The caller's buffer is emptied here too, so that an old text is not taken for the handle
        // of this id.
        if (buffer && size)
            buffer[0] = L'\0';
        return 3;
    }
    return writeHandle(id.handle(), buffer, size);
}

int SiteUtil::enameToHandleStr(const ads_name ent, wchar_t* buffer, std::size_t size)
{
    return objIdToHandleStr(idOf(ent), buffer, size);
}

int SiteUtil::objToHandleStr(const ZcDbObject* obj, wchar_t* buffer, std::size_t size)
{
    if (!obj) {
        if (buffer && size)
            buffer[0] = L'\0';
        return 3;
    }
    return writeHandle(obj->handle(), buffer, size);
}

// ---- Layers and tables ------------------------------------------------------

int SiteUtil::createLayer(const wchar_t* name, int color, ZcDbObjectId& id, const wchar_t* linetype,
                          ZcDbDatabase* db)
{
    // From here on id is either null or the layer's id, so a caller can test it as well as the
    // return value.
    id.setNull();
    db = targetDb(db);
    if (!db || !name)
        return RTERROR;
    ZcDbLayerTable* table = nullptr;
    Zcad::ErrorStatus es = db->getLayerTable(table, ZcDb::kForRead);
    if (es != Zcad::eOk)
        return es;
    // An existing layer counts as success and keeps its own colour and linetype; the arguments
    // apply to a new layer only.
    if (table->getAt(name, id) == Zcad::eOk) {
        table->close();
        return 0;
    }
    auto* record = new ZcDbLayerTableRecord;
    es = record->setName(name);
    if (es == Zcad::eOk) {
        ZcCmColor c;
        // Only the indices 1 to 255 are taken as they are. 0, 256 or -3 all become 7.
        c.setColorIndex(static_cast<std::uint16_t>(color >= 1 && color <= 255 ? color : 7));
        record->setColor(c);
        // Continuous is the fallback: it stays when no linetype is named or the named one is not
        // in the drawing.
        ZcDbObjectId lt = db->continuousLinetype();
        if (linetype && *linetype) {
            ZcDbLinetypeTable* lts = nullptr;
            if (db->getLinetypeTable(lts, ZcDb::kForRead) == Zcad::eOk) {
                ZcDbObjectId named;
                if (lts->getAt(linetype, named) == Zcad::eOk)
                    lt = named;
                lts->close();
            }
        }
        record->setLinetypeObjectId(lt);
        // The table was opened for read, which is enough for the lookup; write access is asked for
        // only when a record is to be added.
        es = table->upgradeOpen();
        if (es == Zcad::eOk)
            es = table->add(id, record);
    }
    table->close();
    if (es != Zcad::eOk) {
        // The table did not take the record, so it still belongs to this function and must be
        // deleted.
        delete record;
        id.setNull();
        return es;
    }
    // After add the database owns the record: it is closed, not deleted.
    record->close();
    return 0;
}

// A negative flag leaves that state alone, 0 clears it and a positive value sets it. Thus off = 1,
// frozen = -1, locked = 0 turns the layer off, unlocks it and does not touch freezing.
int SiteUtil::SetLayerState(const wchar_t* name, int off, int frozen, int locked, ZcDbDatabase* db)
{
    db = targetDb(db);
    ZcDbObjectId layerId = findLayer(db, name);
    // Two failures are told apart here: a layer that is not in the drawing, and no drawing at all.
    if (layerId.isNull())
        return db ? Zcad::eKeyNotFound : RTERROR;
    ZcDbLayerTableRecord* layer = nullptr;
    Zcad::ErrorStatus es = zcdbOpenObject(layer, layerId, ZcDb::kForWrite);
    if (es != Zcad::eOk)
        return es;
    if (off >= 0 && es == Zcad::eOk)
        es = layer->setIsOff(off != 0);
    // Each step runs only if the one before succeeded. States already set stay set when a later
    // one is refused, and the caller gets the first error.
    if (frozen >= 0 && es == Zcad::eOk)
        es = layer->setIsFrozen(frozen != 0);
    if (locked >= 0 && es == Zcad::eOk)
        es = layer->setIsLocked(locked != 0);
    layer->close();
    return es;
}

// The error code of the other overload is dropped; a nullptr is the only sign of failure. The
// buffer returned is the caller's to free.
wchar_t* SiteUtil::getCLayer(ZcDbDatabase* db)
{
    wchar_t* name = nullptr;
    getCLayer(name, db);
    return name;
}

int SiteUtil::getCLayer(wchar_t*& name, ZcDbDatabase* db)
{
    name = nullptr;
    db = targetDb(db);
    if (!db)
        return RTERROR;
    ZcDbLayerTableRecord* layer = nullptr;
    if (zcdbOpenObject(layer, db->clayer(), ZcDb::kForRead) != Zcad::eOk)
        return RTERROR;
    // The name has to be taken before the close, while the record is still open.
    name = newBuffer(layer->name());
    layer->close();
    return name ? 0 : RTERROR;
}

wchar_t* SiteUtil::getEntLayer(const ZcDbObjectId& id)
{
    OpenEntity open(id, ZcDb::kForRead);
    return open.ok() ? newBuffer(open.ent->layerName()) : nullptr;
}

wchar_t* SiteUtil::getEntLayer(const ads_name ent)
{
    return getEntLayer(idOf(ent));
}

// Answers 1 or 0 only: an unknown table name, a table that cannot be opened and a missing record
// all give 0.
int SiteUtil::isTableObject(const wchar_t* table, const wchar_t* name, ZcDbDatabase* db)
{
    db = targetDb(db);
    if (!db || !table || !name || !*name)
        return 0;
    ZcDbObjectId tid = tableId(db, table);
    ZcDbSymbolTable* symbols = nullptr;
    if (tid.isNull() || zcdbOpenObject(symbols, tid, ZcDb::kForRead) != Zcad::eOk)
        return 0;
    ZcDbObjectId record;
    bool found = symbols->getAt(name, record) == Zcad::eOk;
    symbols->close();
    return found ? 1 : 0;
}

// ---- Entities ---------------------------------------------------------------

int SiteUtil::appendEntity(ZcDbObjectId& id, ZcDbEntity* ent, bool closeIt)
{
    // No block and no database mean the model space of the drawing that targetDb chooses.
    return appendEntity(id, ent, nullptr, nullptr, closeIt);
}

// Takes over ent only when it returns 0. On each error the entity is still the caller's, and id is
// null.
int SiteUtil::appendEntity(ZcDbObjectId& id, ZcDbEntity* ent, const wchar_t* block,
                           ZcDbDatabase* db, bool closeIt)
{
    id.setNull();
    db = targetDb(db);
    if (!ent || !db)
        return RTERROR;
    // An entity that already has an id lives in a database and cannot be appended again.
    if (!ent->objectId().isNull())
        return Zcad::eFailedToAppend;
    // Extended data may only name applications registered in the drawing, so they are registered
    // before the entity goes in.
    for (const std::wstring& app : ent->xDataApplications())
        if (ensureRegApp(db, app.c_str()) != Zcad::eOk)
            return Zcad::eFailedToAppend;
    ZcDbBlockTable* blocks = nullptr;
    Zcad::ErrorStatus es = db->getBlockTable(blocks, ZcDb::kForRead);
    if (es != Zcad::eOk)
        return es;
    ZcDbBlockTableRecord* record = nullptr;
    // An empty block name is treated like none and means the model space.
    es = blocks->getAt((block && *block) ? block : ZCDB_MODEL_SPACE, record, ZcDb::kForWrite);
    // The block table is needed just to find the record, so it is closed before the result is even
    // checked.
    blocks->close();
    if (es != Zcad::eOk)
        return es == Zcad::eKeyNotFound ? Zcad::eKeyNotFound : es;
    es = record->appendZcDbEntity(id, ent);
    record->close();
    if (es != Zcad::eOk) {
        id.setNull();
        return Zcad::eFailedToAppend;
    }
    // With closeIt false the entity stays open, and the caller has to close it.
    if (closeIt)
        ent->close();
    return 0;
}

int SiteUtil::deleteEntity(const ZcDbObjectId& id)
{
    OpenEntity open(id, ZcDb::kForWrite);
    // The open can report success and still yield no entity; RTERROR then keeps the caller from
    // reading 0 as done.
    if (!open.ok())
        return open.status == Zcad::eOk ? RTERROR : open.status;
    return open.ent->erase();
}

int SiteUtil::deleteEntity(const ads_name ent)
{
    return deleteEntity(idOf(ent));
}

// Compares the DXF name without regard to case, so line matches LINE. An entity that cannot be
// opened is of no type and gives 0.
int SiteUtil::IsEntity(const ZcDbObjectId& id, const wchar_t* type)
{
    if (!type)
        return 0;
    OpenEntity open(id, ZcDb::kForRead);
    return open.ok() && equalNoCase(dxfName(open.ent).c_str(), type) ? 1 : 0;
}

int SiteUtil::IsEntity(const ads_name ent, const wchar_t* type)
{
    return IsEntity(idOf(ent), type);
}

int SiteUtil::getLinePts(const ZcDbObjectId& id, double start[3], double end[3])
{
    OpenEntity open(id, ZcDb::kForRead);
    const ZcDbLine* line = open.ok() ? ZcDbLine::cast(open.ent) : nullptr;
    // The arrays are written only after all checks, so on failure they keep their old values.
    if (!line || !start || !end)
        return RTERROR;
    ZcGePoint3d s = line->startPoint(), e = line->endPoint();
    for (int i = 0; i < 3; ++i) {
        start[i] = s[i];
        end[i] = e[i];
    }
    return 0;
}

int SiteUtil::getLinePts(const ads_name ent, double start[3], double end[3])
{
    return getLinePts(idOf(ent), start, end);
}

int SiteUtil::modifyLinePts(const ZcDbObjectId& id, const double start[3], const double end[3])
{
    if (!start || !end)
        return RTERROR;
    OpenEntity open(id, ZcDb::kForWrite);
    if (!open.ok())
        return open.status == Zcad::eOk ? RTERROR : open.status;
    // The entity is open for write at this point, but one that is not a line is closed again
    // unchanged.
    ZcDbLine* line = ZcDbLine::cast(open.ent);
    if (!line)
        return RTERROR;
    line->setStartPoint(ZcGePoint3d(start[0], start[1], start[2]));
    line->setEndPoint(ZcGePoint3d(end[0], end[1], end[2]));
    return 0;
}

// Moves an entity to the height z and keeps its x and y. Which points are changed depends on the
// class, and a class not listed gives RTERROR.
int SiteUtil::setEntZ(const ZcDbObjectId& id, double z)
{
    OpenEntity open(id, ZcDb::kForWrite);
    if (!open.ok())
        return open.status == Zcad::eOk ? RTERROR : open.status;
    ZcDbEntity* ent = open.ent;
    auto flat = [z](ZcGePoint3d p) { return ZcGePoint3d(p.x, p.y, z); };
    if (auto* line = ZcDbLine::cast(ent)) {
        line->setStartPoint(flat(line->startPoint()));
        line->setEndPoint(flat(line->endPoint()));
    } else if (auto* lw = ZcDbPolyline::cast(ent)) {
        // A flat polyline has one elevation for all its vertices, so there are no points to visit.
        lw->setElevation(z);
    } else if (auto* p2 = ZcDb2dPolyline::cast(ent)) {
        p2->setElevation(z);
    } else if (auto* p3 = ZcDb3dPolyline::cast(ent)) {
        // Every vertex to the plane z: keep x and y, replace z.
        ZcGeMatrix3d toPlane;
        // With this row z' = 0 * z + new height: for z = 5 the vertex (1, 2, 9) becomes (1, 2, 5).
        toPlane.entry[2][2] = 0.0;
        toPlane.entry[2][3] = z;
        if (p3->transformBy(toPlane) != Zcad::eOk)
            return RTERROR;
    } else if (auto* point = ZcDbPoint::cast(ent)) {
        point->setPosition(flat(point->position()));
    } else if (auto* text = ZcDbText::cast(ent)) {
        text->setPosition(flat(text->position()));
        // Justified text is placed by its alignment point, so moving the position alone would not
        // be enough.
        text->setAlignmentPoint(flat(text->alignmentPoint()));
    } else if (auto* ref = ZcDbBlockReference::cast(ent)) {
        ref->setPosition(flat(ref->position()));
    } else if (auto* circle = ZcDbCircle::cast(ent)) {
        circle->setCenter(flat(circle->center()));
    } else if (auto* arc = ZcDbArc::cast(ent)) {
        arc->setCenter(flat(arc->center()));
    } else if (auto* face = ZcDbFace::cast(ent)) {
        // A face has four corners; one that cannot be read is passed over and the rest are still
        // moved.
        for (std::uint16_t i = 0; i < 4; ++i) {
            ZcGePoint3d p;
            if (face->getVertexAt(i, p) == Zcad::eOk)
                face->setVertexAt(i, flat(p));
        }
    } else {
        return RTERROR;
    }
    return 0;
}

int SiteUtil::setEntZ(const ads_name ent, double z)
{
    return setEntZ(idOf(ent), z);
}

// ---- Groups -----------------------------------------------------------------

int SiteUtil::createGroup(ZcDbObjectId& groupId, const wchar_t* name, const ZcDbObjectIdArray& ids,
                          ZcDbDatabase* db)
{
    groupId.setNull();
    db = targetDb(db);
    if (!db || !name || !*name)
        return RTERROR;
    ZcDbDictionary* groups = nullptr;
    Zcad::ErrorStatus es = db->getGroupDictionary(groups, ZcDb::kForWrite);
    if (es != Zcad::eOk)
        return es;
    // setAt would replace a group of the same name, so a name in use is refused first.
    if (groups->has(name)) {
        groups->close();
        return Zcad::eDuplicateKey;
    }
    auto* group = new ZcDbGroup(nullptr, true);
    es = groups->setAt(name, group, groupId);
    groups->close();
    if (es != Zcad::eOk) {
        // The dictionary did not take the group, so it is deleted here.
        delete group;
        groupId.setNull();
        return es;
    }
    for (const ZcDbObjectId& id : ids) {
        // The first id that is refused ends the loop. The group then stays in the dictionary with
        // the members added so far, and groupId names it.
        es = group->append(id);
        if (es != Zcad::eOk)
            break;
    }
    group->close();
    return es;
}

int SiteUtil::appendToGroup(const ZcDbObjectId& groupId, const ZcDbObjectId& entity)
{
    ZcDbGroup* group = nullptr;
    Zcad::ErrorStatus es = zcdbOpenObject(group, groupId, ZcDb::kForWrite);
    // A null id and an object that is not a group both mean to the caller that there is no such
    // group.
    if (es != Zcad::eOk)
        return es == Zcad::eNullObjectId || es == Zcad::eNotThatKindOfClass ? Zcad::eKeyNotFound
                                                                            : es;
    es = group->append(entity);
    group->close();
    return es;
}

int SiteUtil::appendToGroup(const wchar_t* groupName, const ZcDbObjectId& entity)
{
    ZcDbDatabase* db = targetDb(nullptr);
    if (!db || !groupName)
        return RTERROR;
    ZcDbDictionary* groups = nullptr;
    Zcad::ErrorStatus es = db->getGroupDictionary(groups, ZcDb::kForRead);
    if (es != Zcad::eOk)
        return es;
    ZcDbObjectId groupId;
    es = groups->getAt(groupName, groupId);
    // Only the id is needed, so the dictionary is closed before the group itself is opened for
    // write.
    groups->close();
    if (es != Zcad::eOk)
        return Zcad::eKeyNotFound;
    return appendToGroup(groupId, entity);
}
