// OpenObject.cpp - the scoped open of a drawing object.
#include "COpenObject.h"

#include "ZcDbEntities.h"

// Opens an object by id or entity name and closes it in the destructor. error keeps the outcome;
// pObj is set only on success, and pEnt also needs the object to be an entity.
COpenObject::COpenObject(const ZcDbObjectId& id, ZcDb::OpenMode mode, bool openErased)
{
    ZcDbObject* obj = nullptr;
    error = zcdbOpenZcDbObject(obj, id, mode, openErased);
    if (error == Zcad::eOk && obj) {
        pObj = obj;
        pEnt = ZcDbEntity::cast(obj);
    }
}

COpenObject::COpenObject(const ads_name ent, ZcDb::OpenMode mode, bool openErased)
{
    ZcDbObjectId id;
    error = ent ? zcdbGetObjectId(id, ent) : Zcad::eNullObjectId;
    if (error != Zcad::eOk)
        return;
    ZcDbObject* obj = nullptr;
    error = zcdbOpenZcDbObject(obj, id, mode, openErased);
    if (error == Zcad::eOk && obj) {
        pObj = obj;
        pEnt = ZcDbEntity::cast(obj);
    }
}

COpenObject::~COpenObject()
{
    close();
}

// Clearing both pointers makes a second close, such as the destructor's, do nothing and return
// eOk.
Zcad::ErrorStatus COpenObject::close()
{
    Zcad::ErrorStatus es = Zcad::eOk;
    if (pObj)
        es = pObj->close();
    pObj = nullptr;
    pEnt = nullptr;
    return es;
}
