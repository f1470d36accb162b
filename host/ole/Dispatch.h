// Dispatch.h - the late-bound face of the spreadsheet's objects: a base
// class that implements IUnknown and IDispatch over a list of member names
// and one invoke function per class, and the helpers that read arguments
// and write results.
#ifndef HOST_OLE_DISPATCH_H
#define HOST_OLE_DISPATCH_H

#include <string>
#include <string_view>
#include <vector>

#include "HostOle.h"

namespace host::ole {

// A refused call: the status and the reason the caller's EXCEPINFO gets.
struct DispError {
    HRESULT status;
    std::wstring reason;
};
[[noreturn]] void refuse(const std::wstring& reason, HRESULT status = DISP_E_EXCEPTION);

// The arguments of a call in the member's own order (the first one first),
// references followed. A missing optional argument is absent or VT_ERROR.
class Args {
public:
    explicit Args(const DISPPARAMS* params);
    ~Args();
    Args(const Args&) = delete;
    Args& operator=(const Args&) = delete;

    std::size_t size() const { return mArgs.size(); }
    bool has(std::size_t i) const;
    const VARIANT& at(std::size_t i) const { return mArgs[i]; }
    // Converted as automation converts; a missing or unconvertible
    // argument is refused (DISP_E_TYPEMISMATCH / DISP_E_PARAMNOTFOUND).
    long toLong(std::size_t i) const;
    double toDouble(std::size_t i) const;
    bool toBool(std::size_t i) const;
    std::wstring toText(std::size_t i) const;
    // The object argument, borrowed (null when it is not an object).
    IDispatch* toObject(std::size_t i) const;
    // The value put by a property put (the last argument).
    const VARIANT& putValue() const;
    std::size_t indexCount() const { return mPut ? mArgs.size() - 1 : mArgs.size(); }

private:
    std::vector<VARIANT> mArgs;
    bool mPut = false;
    friend class Object;
};

void setLong(VARIANT* result, long v);
void setDouble(VARIANT* result, double v);
void setBool(VARIANT* result, bool v);
void setText(VARIANT* result, const std::wstring& v);
void setEmpty(VARIANT* result);

class Object : public IDispatch {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT index, LCID lcid, void** info) override;
    HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
    HRESULT Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                   VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) override;

protected:
    virtual ~Object() = default;
    // The member names, spelled as the application spells them.
    virtual const std::vector<std::wstring_view>& members() const = 0;
    // Carries out one call of the member (spelled as in members()); throws
    // DispError to refuse it. result may be null.
    virtual void invoke(std::wstring_view member, WORD flags, const Args& args,
                        VARIANT* result) = 0;

private:
    ULONG mRefs = 1;
};

// Hands a new object (one reference) to the result, which takes it; with no
// result the object is released.
void setObject(VARIANT* result, Object* object);

bool isGet(WORD flags);
bool isPut(WORD flags);
bool isCall(WORD flags);

} // namespace host::ole

#endif // HOST_OLE_DISPATCH_H
