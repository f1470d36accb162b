// Common.cpp - the helpers behind several members: database and layer
// look-ups, the creators' common ending and the bridge to the
// curve kernel.
#include "UtilPrivate.h"

#include <cwchar>
#include <memory>

#include "COpenObject.h"
#include "SiteUtil.h"
#include "SourceTag.h"
#include "WorkingDb.h"

// Null when the host offers no application services, or when they name no working database.
ZcDbDatabase* qv::db::workingDb()
{
    ZcDbHostApplicationServices* services = zcdbHostApplicationServices();
    return services ? services->workingDatabase() : nullptr;
}

namespace qv::detail {

// A null name and a failed look-up both end in a null id, so the caller needs to test only
// isNull().
ZcDbObjectId idOf(const ads_name ent)
{
    ZcDbObjectId id;
    if (!ent || zcdbGetObjectId(id, ent) != Zcad::eOk)
        id.setNull();
    return id;
}

// The result can still be null, when no working database exists. Callers test it before they read
// from it.
ZcDbDatabase* targetDb(ZcDbDatabase* db)
{
    return db ? db : qv::db::workingDb();
}

namespace {

// The id of the record named in the symbol table, null without one.
template <class Table> ZcDbObjectId recordNamed(const ZcDbObjectId& tableId, const wchar_t* name)
{
    // Template code shared by the layer and text style look-ups. A table that can't be opened and
    // a name that isn't in it look the same to the caller: a null id.
    ZcDbObjectId id;
    COpenObjectOf<Table> table(tableId);
    if (!table.isOpen() || table->getAt(name, id) != Zcad::eOk)
        id.setNull();
    return id;
}

} // namespace

ZcDbObjectId findLayer(ZcDbDatabase* db, const wchar_t* name)
{
    // db is read for its table id on the next step, so it has to be tested here.
    if (!db || !name)
        return ZcDbObjectId();
    return recordNamed<ZcDbLayerTable>(db->layerTableId(), name);
}

// A null or empty layer means the current layer of db. A layer that doesn't exist yet is created
// first, so a new name is no error; ent must not be null.
Zcad::ErrorStatus placeOnLayer(ZcDbEntity* ent, const wchar_t* layer, ZcDbDatabase* db)
{
    std::wstring name;
    if (layer && *layer) {
        name = layer;
    } else {
        wchar_t* current = SiteUtil::getCLayer(db);
        if (!current)
            return Zcad::eKeyNotFound;
        // The name is copied before its buffer is released, because it is still needed below for
        // the look-up and the creation.
        name = current;
        zcutDelBuffer(current);
    }
    ZcDbObjectId layerId = findLayer(db, name.c_str());
    if (layerId.isNull()) {
        // createLayer reports through an int, 0 for success; any other value is passed on as the
        // status. The creators compare it only with eOk.
        int r = SiteUtil::createLayer(name.c_str(), 7, layerId, nullptr, db);
        if (r != 0)
            return Zcad::ErrorStatus(r);
    }
    return ent->setLayer(layerId);
}

// Fields not named here, among them the layer rule, the order and the block, keep the defaults of
// Ending. A null db is replaced by the working database, and finish refuses the entity if that is
// null too.
qv::make::Ending siteEnding(const wchar_t* layer, const wchar_t* app, int src,
                            const wchar_t* pointHandle, const wchar_t* id, ZcDbDatabase* db,
                            ZcDbObjectId* newId)
{
    return {.layer = layer,
            .app = app,
            .source = src,
            .id = id,
            .point = pointHandle,
            .db = targetDb(db),
            .newId = newId};
}

// Takes ownership of ent at once, whatever the result: the caller must neither delete nor use it
// afterwards, even on failure.
int finishCreated(ZcDbEntity* ent, const wchar_t* layer, const wchar_t* app, int src,
                  const wchar_t* pointHandle, const wchar_t* id, ZcDbDatabase* db,
                  ZcDbObjectId* newId)
{
    return qv::make::finish(std::unique_ptr<ZcDbEntity>(ent),
                            siteEnding(layer, app, src, pointHandle, id, db, newId));
}

// out may already be written when this returns false, so it must be used only after true. With
// flat, every elevation is set to 0 for work in plan.
bool toKernel(const ZcDbEntity* ent, host::curve::Curve& out, bool flat)
{
    const ZcDbCurve* curve = ZcDbCurve::cast(ent);
    if (!curve || !curve->toKernel(out) || !host::curve::isValid(out))
        return false;
    if (flat) {
        out.start.z = out.end.z = out.center.z = 0.0;
        for (host::curve::PolyVertex& v : out.vertices)
            v.point.z = 0.0;
    }
    return true;
}

std::wstring dxfName(const ZcDbObject* obj)
{
    if (!obj)
        return std::wstring();
    // A proxy stands in for an object whose own class isn't loaded; its class name would be the
    // proxy's, so the name it was saved under is asked for instead.
    if (const ZcDbProxyEntity* proxy = ZcDbProxyEntity::cast(obj))
        return proxy->originalDxfName();
    const wchar_t* name = obj->isA()->dxfName();
    return name ? std::wstring(name) : std::wstring();
}

// The caller owns the returned copy and has to release it.
wchar_t* newBuffer(const std::wstring& text)
{
    return zcutNewString(text.c_str());
}

} // namespace qv::detail

namespace qv::make {

// An unknown style gives a null id, which newText later refuses; no other style is put in its
// place.
ZcDbObjectId textStyleNamed(ZcDbDatabase* db, const wchar_t* name)
{
    if (!db || !name)
        return ZcDbObjectId();
    return qv::detail::recordNamed<ZcDbTextStyleTable>(db->textStyleTableId(), name);
}

} // namespace qv::make
