// SymbolTables.cpp - layers and the other symbol tables of a drawing: making
// a layer, its state, the current layer, an entity's layer, and whether a
// table holds a record of a name.
#include "SiteUtil.h"

#include "COpenObject.h"
#include "HostCrt.h"
#include "UtilPrivate.h"

using namespace qv::detail;

namespace {

// Symbol table of db named as zcdbTblSearch names it.
ZcDbObjectId tableId(ZcDbDatabase* db, const wchar_t* table)
{
    struct Entry {
        const wchar_t* name;
        ZcDbObjectId (ZcDbDatabase::*id)() const;
    };
    // Names are compared without regard to case, and a name not listed here gives a null id.
    static const Entry entries[] = {
        {L"LAYER", &ZcDbDatabase::layerTableId},       {L"LTYPE", &ZcDbDatabase::linetypeTableId},
        {L"STYLE", &ZcDbDatabase::textStyleTableId},   {L"BLOCK", &ZcDbDatabase::blockTableId},
        {L"APPID", &ZcDbDatabase::regAppTableId},      {L"VIEW", &ZcDbDatabase::viewTableId},
        {L"DIMSTYLE", &ZcDbDatabase::dimStyleTableId}, {L"UCS", &ZcDbDatabase::UCSTableId},
        {L"VPORT", &ZcDbDatabase::viewportTableId},
    };
    for (const Entry& e : entries)
        if (qv::text::sameTextNoCase(e.name, table))
            return (db->*e.id)();
    return ZcDbObjectId();
}

} // namespace

// ---- Layers and tables ------------------------------------------------------

int SiteUtil::createLayer(const wchar_t* name, int color, ZcDbObjectId& id, const wchar_t* linetype,
                          ZcDbDatabase* db)
{
    // Cleared first, so that a failure never leaves the caller with the id of an earlier layer.
    id.setNull();
    db = targetDb(db);
    if (!db || !name)
        return RTERROR;
    COpenObjectOf<ZcDbLayerTable> table(db->layerTableId());
    if (table.error != Zcad::eOk)
        return table.error;
    // An existing layer is a success and is left as it is: color and linetype apply only to a new
    // one.
    if (table->getAt(name, id) == Zcad::eOk)
        return 0;
    auto record = std::make_unique<ZcDbLayerTableRecord>();
    Zcad::ErrorStatus es = record->setName(name);
    if (es == Zcad::eOk) {
        ZcCmColor c;
        // Only the indexes 1 to 255 are taken over; 0, 256 or a negative number gives 7.
        c.setColorIndex(static_cast<std::uint16_t>(color >= 1 && color <= 255 ? color : 7));
        record->setColor(c);
        // A linetype that is missing from the drawing is no error: the layer is then made with the
        // continuous one.
        ZcDbObjectId lt = db->continuousLinetype();
        if (linetype && *linetype) {
            COpenObjectOf<ZcDbLinetypeTable> lts(db->linetypeTableId());
            ZcDbObjectId named;
            if (lts.isOpen() && lts->getAt(linetype, named) == Zcad::eOk)
                lt = named;
        }
        record->setLinetypeObjectId(lt);
        es = table->upgradeOpen();
        if (es == Zcad::eOk)
            es = table->add(id, record.get());
    }
    // The record is still owned by the unique_ptr here and is deleted on return.
    if (es != Zcad::eOk) {
        id.setNull();
        return es;
    }
    // After add the database owns the record, so it is released from the unique_ptr and handed to
    // a scope object instead.
    COpenObjectOf<ZcDbLayerTableRecord> added(record.release());
    return 0;
}

// For each flag a negative value keeps the present state, 0 clears it and a positive value sets
// it: off -1, frozen 0, locked 1 thaws and locks the layer and leaves its visibility alone. The
// first refusal ends the work, but flags set before it stay set.
int SiteUtil::SetLayerState(const wchar_t* name, int off, int frozen, int locked, ZcDbDatabase* db)
{
    db = targetDb(db);
    ZcDbObjectId layerId = findLayer(db, name);
    // A null id covers both a missing database and a missing layer; db tells which result to
    // return.
    if (layerId.isNull())
        return db ? Zcad::eKeyNotFound : RTERROR;
    COpenObjectOf<ZcDbLayerTableRecord> layer(layerId, ZcDb::kForWrite);
    Zcad::ErrorStatus es = layer.error;
    if (es != Zcad::eOk)
        return es;
    if (off >= 0 && es == Zcad::eOk)
        es = layer->setIsOff(off != 0);
    if (frozen >= 0 && es == Zcad::eOk)
        es = layer->setIsFrozen(frozen != 0);
    if (locked >= 0 && es == Zcad::eOk)
        es = layer->setIsLocked(locked != 0);
    return es;
}

wchar_t* SiteUtil::getCLayer(ZcDbDatabase* db)
{
    wchar_t* name = nullptr;
    // This form tells a failure by the null name.
    (void)getCLayer(name, db);
    return name;
}

// name is null on every failure. On success it is a new buffer that the caller has to release.
int SiteUtil::getCLayer(wchar_t*& name, ZcDbDatabase* db)
{
    name = nullptr;
    db = targetDb(db);
    if (!db)
        return RTERROR;
    COpenObjectOf<ZcDbLayerTableRecord> layer(db->clayer());
    if (!layer.isOpen())
        return RTERROR;
    name = newBuffer(layer->name());
    return name ? 0 : RTERROR;
}

wchar_t* SiteUtil::getEntLayer(const ZcDbObjectId& id)
{
    OpenEntity open(id, ZcDb::kForRead);
    return open.isOpen() ? newBuffer(open->layerName()) : nullptr;
}

wchar_t* SiteUtil::getEntLayer(const ads_name ent)
{
    return getEntLayer(idOf(ent));
}

// Gives 1 only when the record was found. An unknown table name, a missing database and a table
// that does not open all give 0, the same as a missing record.
int SiteUtil::isTableObject(const wchar_t* table, const wchar_t* name, ZcDbDatabase* db)
{
    db = targetDb(db);
    if (!db || !table || !name || !*name)
        return 0;
    ZcDbObjectId tid = tableId(db, table);
    if (tid.isNull())
        return 0;
    // Opened through the base class, so that one getAt serves whichever table was named.
    COpenObjectOf<ZcDbSymbolTable> symbols(tid);
    ZcDbObjectId record;
    return symbols.isOpen() && symbols->getAt(name, record) == Zcad::eOk ? 1 : 0;
}
