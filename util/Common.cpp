// Common.cpp - the helpers behind several members: database and layer
// look-ups, the tag group, the creators' common ending and the bridge to the
// curve kernel.
#include "UtilPrivate.h"

#include <cwchar>
#include <memory>

#include "COpenObject.h"
#include "SiteUtil.h"

namespace qvutil {

ZcDbDatabase* targetDb(ZcDbDatabase* db)
{
    if (db)
        return db;
    ZcDbHostApplicationServices* services = zcdbHostApplicationServices();
    return services ? services->workingDatabase() : nullptr;
}

const wchar_t* appOrDefault(const wchar_t* app)
{
    return (app && *app) ? app : QV_APP_NAME;
}

Zcad::ErrorStatus ensureRegApp(ZcDbDatabase* db, const wchar_t* app)
{
    if (!db || !app || !*app)
        return Zcad::eInvalidInput;
    COpenObjectOf<ZcDbRegAppTable> table(db->regAppTableId());
    if (table.error != Zcad::eOk)
        return table.error;
    if (table->has(app))
        return Zcad::eOk;
    Zcad::ErrorStatus es = table->upgradeOpen();
    if (es != Zcad::eOk)
        return es;
    auto record = std::make_unique<ZcDbRegAppTableRecord>();
    es = record->setName(app);
    if (es == Zcad::eOk)
        es = table->add(record.get());
    if (es != Zcad::eOk)
        return es;
    COpenObjectOf<ZcDbRegAppTableRecord> added(record.release());
    return Zcad::eOk;
}

ZcDbObjectId findLayer(ZcDbDatabase* db, const wchar_t* name)
{
    ZcDbObjectId id;
    if (!db || !name)
        return id;
    COpenObjectOf<ZcDbLayerTable> table(db->layerTableId());
    if (!table.isOpen() || table->getAt(name, id) != Zcad::eOk)
        id.setNull();
    return id;
}

resbuf* stringRb(int code, const wchar_t* text)
{
    return zcutBuildList(code, text ? text : L"", 0);
}

resbuf* linkRb(resbuf*& head, resbuf* tail, resbuf* rb)
{
    if (!rb)
        return tail;
    if (tail)
        tail->rbnext = rb;
    else
        head = rb;
    while (rb->rbnext)
        rb = rb->rbnext;
    return rb;
}

resbuf* buildTag(const wchar_t* app, int src, const wchar_t* pointHandle, const wchar_t* id)
{
    const bool hasSource = src != srcNone && src != srcPlain;
    const bool hasPoint = pointHandle && *pointHandle;
    const bool hasId = id && *id;
    if (!hasSource && !hasPoint && !hasId)
        return nullptr;
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    bool ok = true;
    auto add = [&](int code, const std::wstring& text) {
        resbuf* rb = stringRb(code, text.c_str());
        ok = ok && rb;
        tail = linkRb(head, tail, rb);
    };
    add(1001, appOrDefault(app));
    add(1002, L"{");
    if (hasSource)
        add(1000, L"SOURCE=" + std::to_wstring(src));
    if (hasPoint)
        add(1000, std::wstring(L"POINT=") + pointHandle);
    if (hasId)
        add(1000, std::wstring(L"ID=") + id);
    add(1002, L"}");
    if (!ok) {
        zcutRelRb(head);
        return nullptr;
    }
    return head;
}

RbHolder::~RbHolder()
{
    zcutRelRb(rb);
}

Zcad::ErrorStatus placeOnLayer(ZcDbEntity* ent, const wchar_t* layer, ZcDbDatabase* db)
{
    std::wstring name;
    if (layer && *layer) {
        name = layer;
    } else {
        wchar_t* current = SiteUtil::getCLayer(db);
        if (!current)
            return Zcad::eKeyNotFound;
        name = current;
        zcutDelBuffer(current);
    }
    ZcDbObjectId layerId = findLayer(db, name.c_str());
    if (layerId.isNull()) {
        int r = SiteUtil::createLayer(name.c_str(), 7, layerId, nullptr, db);
        if (r != 0)
            return Zcad::ErrorStatus(r);
    }
    return ent->setLayer(layerId);
}

int finishCreated(ZcDbEntity* ent, const wchar_t* layer, const wchar_t* app, int src,
                  const wchar_t* pointHandle, const wchar_t* id, ZcDbDatabase* db,
                  ZcDbObjectId* newId)
{
    std::unique_ptr<ZcDbEntity> owned(ent);
    db = targetDb(db);
    if (!db)
        return RTERROR;
    if (placeOnLayer(ent, layer, db) != Zcad::eOk)
        return RTERROR;
    RbHolder tag(buildTag(app, src, pointHandle, id));
    if (tag.rb) {
        if (ensureRegApp(db, appOrDefault(app)) != Zcad::eOk)
            return RTERROR;
        if (ent->setXData(tag.rb) != Zcad::eOk)
            return RTERROR;
    }
    ZcDbObjectId created;
    if (SiteUtil::appendEntity(created, ent, nullptr, db, true) != 0)
        return RTERROR;
    owned.release();
    if (newId)
        *newId = created;
    return 0;
}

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
    if (const ZcDbProxyEntity* proxy = ZcDbProxyEntity::cast(obj))
        return proxy->originalDxfName();
    const wchar_t* name = obj->isA()->dxfName();
    return name ? std::wstring(name) : std::wstring();
}

bool equalNoCase(const wchar_t* a, const wchar_t* b)
{
    if (!a || !b)
        return a == b;
    return qvtypes::sameTextNoCase(a, b);
}

wchar_t* newBuffer(const std::wstring& text)
{
    return zcutNewString(text.c_str());
}

} // namespace qvutil
