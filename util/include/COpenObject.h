// COpenObject.h - an object of the drawing held open for the length of a
// scope.
//
// Code that opens an object has to close it on every way out, early returns
// and exceptions included; this holder does it in its destructor.
#ifndef UTIL_COPENOBJECT_H
#define UTIL_COPENOBJECT_H

#include "ZWQVUtil_export.h"
#include "ZcDbDatabase.h"

class ZWQVUTIL_EXPORT COpenObject {
public:
    // Opens the object named by id (or by entity name) in the mode. On
    // success error is eOk, pObj the object and pEnt the same object when it
    // is an entity (else null); on failure error holds the host's status
    // (eNullObjectId, eWasErased, eWasOpenForWrite, eOnLockedLayer ...) and
    // both pointers are null.
    COpenObject(const ZcDbObjectId& id, ZcDb::OpenMode mode = ZcDb::kForRead,
                bool openErased = false);
    COpenObject(const ads_name ent, ZcDb::OpenMode mode = ZcDb::kForRead, bool openErased = false);
    // Closes the object when it is still open.
    ~COpenObject();
    COpenObject(const COpenObject&) = delete;
    COpenObject& operator=(const COpenObject&) = delete;

    // Closes the object now (the pointers become null); eOk also when it was
    // not open.
    Zcad::ErrorStatus close();
    bool isOpen() const { return pObj != nullptr; }
    // The object as a T (ZcDbPolyline, ZcDbCurve ...), null when it is none.
    template <class T> T* as() const { return T::cast(pObj); }

    Zcad::ErrorStatus error = Zcad::eNullObjectId;
    ZcDbObject* pObj = nullptr;
    ZcDbEntity* pEnt = nullptr;
};

#endif // UTIL_COPENOBJECT_H
