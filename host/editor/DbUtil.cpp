// DbUtil.cpp - opening records by name and appending to model space.
#include "host/DbUtil.h"

#include <cwctype>

namespace host {

// An id that can't be opened gives an empty name, the same result as a record whose name is empty.
std::wstring recordName(const ZcDbObjectId& id)
{
    Opened<ZcDbSymbolTableRecord> rec(id, ZcDb::kForRead, true);
    return rec ? rec->name() : std::wstring();
}

ZcDbObjectId findRecord(ZcDbDatabase* db, const wchar_t* table, const std::wstring& name)
{
    if (!db || name.empty())
        return {};
    ZcDbObjectId tableId;
    // Table names are compared exactly, capitals included, and a name not listed here gives a null
    // id.
    std::wstring t = table;
    if (t == L"LAYER")
        tableId = db->layerTableId();
    else if (t == L"LTYPE")
        tableId = db->linetypeTableId();
    else if (t == L"STYLE")
        tableId = db->textStyleTableId();
    else if (t == L"BLOCK")
        tableId = db->blockTableId();
    else if (t == L"APPID")
        tableId = db->regAppTableId();
    else
        return {};
    Opened<ZcDbSymbolTable> tbl(tableId, ZcDb::kForRead);
    ZcDbObjectId id;
    // A table that doesn't open and a name it doesn't hold both end in a null id.
    if (!tbl || tbl->getAt(name.c_str(), id) != Zcad::eOk)
        return {};
    return id;
}

std::vector<ZcDbObjectId> modelSpaceIds(ZcDbDatabase* db)
{
    std::vector<ZcDbObjectId> out;
    if (!db)
        return out;
    Opened<ZcDbBlockTableRecord> ms(db->modelSpaceId(), ZcDb::kForRead);
    if (!ms)
        return out;
    out.reserve(ms->entityIds().size());
    // The block's list can still hold the ids of erased entities, so the result may be shorter
    // than the space reserved.
    for (const ZcDbObjectId& id : ms->entityIds())
        if (!id.isErased())
            out.push_back(id);
    return out;
}

// Takes over the entity whatever happens: on failure it is deleted here and a null id returned, so
// the caller must not delete or use it afterwards. It goes into the database's current space.
ZcDbObjectId appendToModelSpace(ZcDbDatabase* db, ZcDbEntity* entity)
{
    if (!db || !entity) {
        delete entity;
        return {};
    }
    Opened<ZcDbBlockTableRecord> ms(db->currentSpaceId(), ZcDb::kForWrite);
    ZcDbObjectId id;
    if (!ms || ms->appendZcDbEntity(id, entity) != Zcad::eOk) {
        delete entity;
        return {};
    }
    // From here the database owns the entity. It is closed so that others can open it, and the
    // caller reaches it again through the id.
    entity->close();
    return id;
}

} // namespace host
