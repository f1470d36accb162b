// HandleText.cpp - handles of the drawing's objects written as the texts the
// suite stores, and read back into object ids.
#include "SiteUtil.h"

#include <cwchar>
#include <cwctype>

#include "UtilPrivate.h"

using namespace qv::detail;

namespace {

// Turns handles into hexadecimal text and such text back into object ids. The three writers check
// their input and end in writeHandle, the entity name going through its object id first. Success
// is 0 and a failure is 3, with the output emptied: a null id, or an empty text when there is a
// buffer to write to.
int writeHandle(const ZcDbHandle& handle, wchar_t* buffer, std::size_t size)
{
    if (!buffer || size == 0)
        return 3;
    buffer[0] = L'\0';
    if (handle.isNull() || !handle.getIntoAsciiBuffer(buffer, size)) {
        // A failed conversion may have written part of the text, so the buffer is emptied again.
        buffer[0] = L'\0';
        return 3;
    }
    return 0;
}

} // namespace

// ---- Handles and ids ------------------------------------------------------

int SiteUtil::handleStrToObjId(const wchar_t* handle, ZcDbObjectId& id, ZcDbDatabase* db)
{
    id.setNull();
    db = targetDb(db);
    // Sixteen hexadecimal digits are the 64 bits of a handle, so a longer text cannot name one.
    if (!db || !handle || !*handle || std::wcslen(handle) > 16)
        return 3;
    for (const wchar_t* c = handle; *c; ++c)
        if (!std::iswxdigit(static_cast<wint_t>(*c)))
            return 3;
    ZcDbObjectId found;
    if (zcdbHandleToId(db, handle, found) != Zcad::eOk || !found.isValid())
        return 3;
    id = found;
    return 0;
}

int SiteUtil::objIdToHandleStr(const ZcDbObjectId& id, wchar_t* buffer, std::size_t size)
{
    if (id.isNull() || !id.isValid()) {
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
