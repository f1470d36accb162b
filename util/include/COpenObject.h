// COpenObject.h - an object of the drawing held open for the length of a
// scope.
//
// Code that opens an object has to close it on every way out, early returns
// and exceptions included; these holders do it in their destructors.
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

// The same for an object whose class the caller knows: a symbol table, a
// dictionary, a group, a block record, a point. Opened by id, it is opened
// only when it is a T: error is then eNotThatKindOfClass and nothing is
// open. It can also take over an object that another call left open: an
// append (which leaves the new object open for write) or a table's getAt
// that opens the record.
template <class T> class COpenObjectOf {
public:
    explicit COpenObjectOf(const ZcDbObjectId& id, ZcDb::OpenMode mode = ZcDb::kForRead,
                           bool openErased = false)
    {
        error = zcdbOpenObject(pObj, id, mode, openErased);
        if (error != Zcad::eOk)
            pObj = nullptr;
    }
    // Takes over an open object; null holds nothing (error eNullObjectId).
    explicit COpenObjectOf(T* opened)
        : error(opened ? Zcad::eOk : Zcad::eNullObjectId), pObj(opened)
    {
    }
    ~COpenObjectOf() { close(); }
    COpenObjectOf(const COpenObjectOf&) = delete;
    COpenObjectOf& operator=(const COpenObjectOf&) = delete;

    // Closes the object now (the pointer becomes null); eOk also when it was
    // not open.
    Zcad::ErrorStatus close()
    {
        Zcad::ErrorStatus es = pObj ? pObj->close() : Zcad::eOk;
        pObj = nullptr;
        return es;
    }
    bool isOpen() const { return pObj != nullptr; }
    T* operator->() const { return pObj; }
    T* get() const { return pObj; }

    Zcad::ErrorStatus error = Zcad::eNullObjectId;
    T* pObj = nullptr;
};

#endif // UTIL_COPENOBJECT_H
