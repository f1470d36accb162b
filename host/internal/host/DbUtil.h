// DbUtil.h - small helpers of the editor and the host commands for opening
// objects and finding symbol-table records.
#ifndef HOST_DBUTIL_H
#define HOST_DBUTIL_H

#include <string>
#include <utility>

#include "ZcDb.h"

namespace host {

// An object open for the lifetime of the holder.
template <class T> class Opened {
public:
    Opened() = default;
    Opened(const ZcDbObjectId& id, ZcDb::OpenMode mode, bool openErased = false)
    {
        mStatus = zcdbOpenObject(mObj, id, mode, openErased);
        if (mStatus != Zcad::eOk)
            mObj = nullptr;
    }
    // Takes over an object the caller opened (or a free object to append).
    explicit Opened(T* obj) : mObj(obj), mStatus(obj ? Zcad::eOk : Zcad::eNullObjectId) {}
    ~Opened() { close(); }
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;
    Opened(Opened&& o) noexcept : mObj(std::exchange(o.mObj, nullptr)), mStatus(o.mStatus) {}

    T* operator->() const { return mObj; }
    T& operator*() const { return *mObj; }
    T* get() const { return mObj; }
    explicit operator bool() const { return mObj != nullptr; }
    Zcad::ErrorStatus status() const { return mStatus; }
    void close()
    {
        if (mObj)
            mObj->close();
        mObj = nullptr;
    }
    T* release() { return std::exchange(mObj, nullptr); }

private:
    T* mObj = nullptr;
    Zcad::ErrorStatus mStatus = Zcad::eNullObjectId;
};

// The name of a symbol-table record, empty when it cannot be read.
std::wstring recordName(const ZcDbObjectId& id);
// A record of the layer ("LAYER"), linetype ("LTYPE"), text style ("STYLE")
// or block ("BLOCK") table by name; the null id when absent.
ZcDbObjectId findRecord(ZcDbDatabase* db, const wchar_t* table, const std::wstring& name);
// Ids of model space in creation order (erased ones skipped).
std::vector<ZcDbObjectId> modelSpaceIds(ZcDbDatabase* db);
// Appends a free entity to the model space; its id, or null after deleting it.
ZcDbObjectId appendToModelSpace(ZcDbDatabase* db, ZcDbEntity* entity);

} // namespace host

#endif // HOST_DBUTIL_H
