// Dispatch.h - the late-bound face of the spreadsheet's objects: a base
// class that implements IUnknown and IDispatch over one table of members per
// class (name, how it is called, handler), and the helpers that read
// arguments and write results.
#ifndef HOST_OLE_DISPATCH_H
#define HOST_OLE_DISPATCH_H

#include <span>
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

bool isGet(WORD flags);
bool isPut(WORD flags);
bool isCall(WORD flags);

// How a member is called: a method, or a property read only, both taken as
// a call or a get, as the application takes either; or a property that is
// also written (put). A put to any other member is refused.
enum class Access { Method, Get, GetPut };

// One call of a member.
struct Call {
    WORD flags;
    const Args& args;
    VARIANT* result; // may be null
    bool put() const { return isPut(flags); }
    // The value a put gives: its last argument.
    const VARIANT& value() const { return args.putValue(); }
    std::size_t valueIndex() const { return args.size() - 1; }
};

// A property kept in a field: a get answers its value, a put sets it.
void property(const Call& c, std::wstring& field);
void property(const Call& c, double& field);
void property(const Call& c, bool& field);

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

    // The class's members (Members<T> answers from T's table).
    virtual std::size_t memberCount() const = 0;
    virtual std::wstring_view memberName(std::size_t i) const = 0;
    virtual Access memberAccess(std::size_t i) const = 0;
    // Carries out one call of member i; throws DispError to refuse it.
    virtual void call(std::size_t i, const Call& c) = 0;

private:
    ULONG mRefs = 1;
};

// The automation face of a class T from its one table of members, each a
// name as the application spells it, how it is called and the member
// function that carries it out: T derives from Members<T> and defines
//   static std::span<const Member> table();
// A name not in the table is unknown (DISP_E_UNKNOWNNAME), and every name in
// it has its own handler. A class with a member function enter() has it
// called before every member (to refuse all of them at once).
template <class T> class Members : public Object {
public:
    using Handler = void (T::*)(const Call&);
    struct Member {
        std::wstring_view name;
        Access access;
        Handler handler;
    };

protected:
    std::size_t memberCount() const final { return T::table().size(); }
    std::wstring_view memberName(std::size_t i) const final { return T::table()[i].name; }
    Access memberAccess(std::size_t i) const final { return T::table()[i].access; }
    void call(std::size_t i, const Call& c) final
    {
        T* self = static_cast<T*>(this);
        if constexpr (requires { self->enter(); })
            self->enter();
        (self->*T::table()[i].handler)(c);
    }
};

// Hands a new object (one reference) to the result, which takes it; with no
// result the object is released.
void setObject(VARIANT* result, Object* object);

} // namespace host::ole

#endif // HOST_OLE_DISPATCH_H
