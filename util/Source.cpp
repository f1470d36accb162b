// Source.cpp - entity-source codes, erasing by source, extended data and the
// extension-data records kept in an object's extension dictionary.
#include "SiteUtil.h"

#include <cwchar>

#include "UtilPrivate.h"

using namespace qvutil;

namespace {

bool typeMatches(const std::wstring& type, const wchar_t* const* types, int nTypes)
{
    if (!types || nTypes <= 0)
        return true;
    for (int i = 0; i < nTypes; ++i)
        if (types[i] && equalNoCase(type.c_str(), types[i]))
            return true;
    return false;
}

int sourceOfChain(const resbuf* chain)
{
    static const wchar_t key[] = L"SOURCE=";
    const std::size_t keyLength = sizeof(key) / sizeof(key[0]) - 1;
    for (const resbuf* rb = chain; rb; rb = rb->rbnext)
        if (rb->restype == 1000 && rb->resval.rstring &&
            std::wcsncmp(rb->resval.rstring, key, keyLength) == 0)
            return static_cast<int>(std::wcstol(rb->resval.rstring + keyLength, nullptr, 10));
    return 0;
}

} // namespace

namespace qvutil {

int sourceOf(const ZcDbEntity* ent, const wchar_t* app)
{
    if (!ent)
        return 0;
    RbHolder chain(ent->xData(appOrDefault(app)));
    return sourceOfChain(chain.rb);
}

std::vector<ZcDbObjectId> entitiesBySource(ZcDbDatabase* db, const wchar_t* const* types,
                                           int nTypes, int src, const wchar_t* app,
                                           StatusMeter* meter)
{
    std::vector<ZcDbObjectId> found;
    // No entity carries the codes 0 and 1.
    if (!db || src == srcNone || src == srcPlain)
        return found;
    ZcDbBlockTableRecord* space = nullptr;
    if (zcdbOpenObject(space, db->modelSpaceId(), ZcDb::kForRead) != Zcad::eOk)
        return found;
    const std::vector<ZcDbObjectId> ids = space->entityIds();
    space->close();
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const ZcDbObjectId& id = ids[i];
        if (meter)
            meter->step(i + 1, 2 * ids.size());
        if (id.isErased())
            continue;
        ZcDbEntity* ent = nullptr;
        if (zcdbOpenZcDbEntity(ent, id, ZcDb::kForRead) != Zcad::eOk)
            continue;
        if (typeMatches(dxfName(ent), types, nTypes) && sourceOf(ent, app) == src)
            found.push_back(id);
        ent->close();
    }
    return found;
}

} // namespace qvutil

int SiteUtil::getEntSource(const ZcDbObjectId& id, const wchar_t* app)
{
    ZcDbEntity* ent = nullptr;
    if (zcdbOpenZcDbEntity(ent, id, ZcDb::kForRead) != Zcad::eOk)
        return 0;
    int src = sourceOf(ent, app);
    ent->close();
    return src;
}

int SiteUtil::getEntSource(const ads_name ent, const wchar_t* app)
{
    ZcDbObjectId id;
    if (!ent || zcdbGetObjectId(id, ent) != Zcad::eOk)
        return 0;
    return getEntSource(id, app);
}

int SiteUtil::getEntSource(const ZcDbEntity* ent, const wchar_t* app)
{
    return sourceOf(ent, app);
}

int SiteUtil::deleteEntBySource(const wchar_t* const* types, int nTypes, CadSrc src,
                                bool showProgress, const wchar_t* app)
{
    ZcDbDatabase* db = targetDb(nullptr);
    if (!db)
        return -5001;
    StatusMeter meter(showProgress);
    // The search shows the first half of the meter, the erasing the second.
    const std::vector<ZcDbObjectId> ids = entitiesBySource(db, types, nTypes, src, app, &meter);
    int erased = 0;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        meter.step(ids.size() + i + 1, 2 * ids.size());
        ZcDbEntity* ent = nullptr;
        // An entity on a locked layer refuses the write open and stays.
        if (zcdbOpenZcDbEntity(ent, ids[i], ZcDb::kForWrite) != Zcad::eOk)
            continue;
        if (ent->erase() == Zcad::eOk)
            ++erased;
        ent->close();
    }
    return erased;
}

resbuf* SiteUtil::getXData(const ZcDbObjectId& id, const wchar_t* app)
{
    ZcDbObject* obj = nullptr;
    if (zcdbOpenZcDbObject(obj, id, ZcDb::kForRead) != Zcad::eOk)
        return nullptr;
    resbuf* chain = getXData(obj, app);
    obj->close();
    return chain;
}

resbuf* SiteUtil::getXData(const ZcDbObject* obj, const wchar_t* app)
{
    return obj ? obj->xData(appOrDefault(app)) : nullptr;
}

int SiteUtil::addXtnData(const ZcDbObjectId& id, const wchar_t* name, const resbuf* chain)
{
    if (!name || !*name || !chain)
        return -5001;
    ZcDbObject* obj = nullptr;
    Zcad::ErrorStatus es = zcdbOpenZcDbObject(obj, id, ZcDb::kForWrite);
    if (es != Zcad::eOk)
        return es;
    if (obj->extensionDictionary().isNull())
        es = obj->createExtensionDictionary();
    ZcDbObjectId dictId = obj->extensionDictionary();
    obj->close();
    if (es != Zcad::eOk)
        return es;
    ZcDbDictionary* dict = nullptr;
    es = zcdbOpenObject(dict, dictId, ZcDb::kForWrite);
    if (es != Zcad::eOk)
        return es;
    auto* record = new ZcDbXrecord;
    es = record->setFromRbChain(*chain);
    ZcDbObjectId recordId;
    // setAt replaces an earlier record of the name (and erases it).
    if (es == Zcad::eOk)
        es = dict->setAt(name, record, recordId);
    dict->close();
    if (es != Zcad::eOk) {
        delete record;
        return es;
    }
    record->close();
    return 0;
}

resbuf* SiteUtil::getXtnData(const ZcDbObjectId& id, const wchar_t* name)
{
    if (!name || !*name)
        return nullptr;
    ZcDbObject* obj = nullptr;
    if (zcdbOpenZcDbObject(obj, id, ZcDb::kForRead) != Zcad::eOk)
        return nullptr;
    ZcDbObjectId dictId = obj->extensionDictionary();
    obj->close();
    ZcDbDictionary* dict = nullptr;
    if (dictId.isNull() || zcdbOpenObject(dict, dictId, ZcDb::kForRead) != Zcad::eOk)
        return nullptr;
    ZcDbObject* entry = nullptr;
    Zcad::ErrorStatus es = dict->getAt(name, entry, ZcDb::kForRead);
    dict->close();
    if (es != Zcad::eOk)
        return nullptr;
    resbuf* chain = nullptr;
    if (ZcDbXrecord* record = ZcDbXrecord::cast(entry))
        record->rbChain(chain);
    entry->close();
    return chain;
}
