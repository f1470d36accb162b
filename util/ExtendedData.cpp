// ExtendedData.cpp - an object's extended data of one application, and the
// records kept under a name in its extension dictionary.
#include "SiteUtil.h"

#include <memory>

#include "COpenObject.h"
#include "UtilPrivate.h"

using namespace qv::detail;

// Reads an object's extended data for one application, and stores or fetches records by name in
// its extension dictionary. The id overload of getXData opens the object and passes it to the
// pointer overload. addXtnData and getXtnData first take the dictionary's id from the object, and
// close the object before they open the dictionary. The readers return nullptr when there is
// nothing to read; a chain they do return is the caller's to release.
resbuf* SiteUtil::getXData(const ZcDbObjectId& id, const wchar_t* app)
{
    COpenObject obj(id, ZcDb::kForRead);
    return obj.isOpen() ? getXData(obj.pObj, app) : nullptr;
}

resbuf* SiteUtil::getXData(const ZcDbObject* obj, const wchar_t* app)
{
    return obj ? obj->xData(qv::tag::appOrDefault(app)) : nullptr;
}

int SiteUtil::addXtnData(const ZcDbObjectId& id, const wchar_t* name, const resbuf* chain)
{
    if (!name || !*name || !chain)
        return RTERROR;
    ZcDbObjectId dictId;
    {
        COpenObject obj(id, ZcDb::kForWrite);
        if (obj.error != Zcad::eOk)
            return obj.error;
        // The dictionary is made on first use, which is why the object is opened for write.
        if (obj.pObj->extensionDictionary().isNull()) {
            const Zcad::ErrorStatus es = obj.pObj->createExtensionDictionary();
            if (es != Zcad::eOk)
                return es;
        }
        dictId = obj.pObj->extensionDictionary();
    }
    auto record = std::make_unique<ZcDbXrecord>();
    {
        COpenObjectOf<ZcDbDictionary> dict(dictId, ZcDb::kForWrite);
        if (dict.error != Zcad::eOk)
            return dict.error;
        // The record is filled before setAt, so a chain that is refused leaves an earlier record
        // of the name in place.
        Zcad::ErrorStatus es = record->setFromRbChain(*chain);
        ZcDbObjectId recordId;
        // setAt replaces an earlier record of the name (and erases it).
        if (es == Zcad::eOk)
            es = dict->setAt(name, record.get(), recordId);
        if (es != Zcad::eOk)
            return es;
    }
    // The database owns the record after setAt, so the unique_ptr must give it up; on the error
    // returns above it still deletes it.
    COpenObjectOf<ZcDbXrecord> added(record.release());
    return 0;
}

resbuf* SiteUtil::getXtnData(const ZcDbObjectId& id, const wchar_t* name)
{
    if (!name || !*name)
        return nullptr;
    ZcDbObjectId dictId;
    {
        COpenObject obj(id, ZcDb::kForRead);
        if (!obj.isOpen())
            return nullptr;
        dictId = obj.pObj->extensionDictionary();
    }
    if (dictId.isNull())
        return nullptr;
    ZcDbObjectId entryId;
    {
        COpenObjectOf<ZcDbDictionary> dict(dictId, ZcDb::kForRead);
        if (!dict.isOpen() || dict->getAt(name, entryId) != Zcad::eOk)
            return nullptr;
    }
    COpenObject entry(entryId, ZcDb::kForRead);
    resbuf* chain = nullptr;
    if (ZcDbXrecord* record = entry.as<ZcDbXrecord>())
        record->rbChain(chain);
    return chain;
}
