// Dispatch.cpp - IDispatch over member lists, argument conversion and
// results for the spreadsheet's objects.
#include "Dispatch.h"

#include <cwctype>
#include <new>

namespace host::ole {

namespace {

// Carries a late-bound call from the client to a C++ member function and brings its outcome back.
// GetIDsOfNames first turns a name into a number; Invoke checks that number and the kind of call,
// copies the arguments into an Args in reading order and hands them to the class's handler through
// call(). Handlers read arguments through Args, which converts on demand, and answer through the
// set functions. A handler refuses by throwing DispError, which Invoke turns into a status, so
// refuse() belongs beneath Invoke.
bool sameName(std::wstring_view a, const wchar_t* b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    return i == a.size() && !b[i];
}

bool missing(const VARIANT& v)
{
    // An optional argument the client skips arrives as VT_ERROR; an Empty variant is treated the
    // same, so toLong refuses it instead of giving 0.
    return v.vt == VT_ERROR || v.vt == VT_EMPTY;
}

} // namespace

void refuse(const std::wstring& reason, HRESULT status)
{
    throw DispError{status, reason};
}

Args::Args(const DISPPARAMS* params)
{
    if (!params)
        return;
    mPut = params->cNamedArgs == 1 && params->rgdispidNamedArgs &&
           params->rgdispidNamedArgs[0] == DISPID_PROPERTYPUT;
    // The caller hands the last argument first; a put's value comes first
    // of all and so ends up last, after the indices.
    mArgs.reserve(params->cArgs);
    // With rgvarg {5, 2}, a put of 5 at index 2, mArgs becomes {2, 5}. The reserve above keeps
    // push_back from allocating, so a fresh copy cannot be lost to an exception before the
    // destructor knows of it.
    for (UINT i = params->cArgs; i-- > 0;) {
        VARIANT v;
        VariantInit(&v);
        VariantCopy(&v, &params->rgvarg[i]);
        mArgs.push_back(v);
    }
}

Args::~Args()
{
    for (VARIANT& v : mArgs)
        VariantClear(&v);
}

bool Args::has(std::size_t i) const
{
    return i < mArgs.size() && !missing(mArgs[i]);
}

namespace {
// The result belongs to the caller: numbers and booleans need no clearing, but a VT_BSTR result
// must be cleared, as toText does. Both failures leave by exception, so a returned variant has the
// requested type.
VARIANT converted(const std::vector<VARIANT>& args, std::size_t i, VARTYPE type)
{
    if (i >= args.size() || missing(args[i]))
        refuse(L"argument missing", DISP_E_PARAMNOTFOUND);
    VARIANT out;
    VariantInit(&out);
    if (FAILED(VariantChangeType(&out, &args[i], 0, type)))
        refuse(L"argument of the wrong type", DISP_E_TYPEMISMATCH);
    return out;
}
} // namespace

long Args::toLong(std::size_t i) const
{
    return converted(mArgs, i, VT_I4).lVal;
}

double Args::toDouble(std::size_t i) const
{
    return converted(mArgs, i, VT_R8).dblVal;
}

bool Args::toBool(std::size_t i) const
{
    return converted(mArgs, i, VT_BOOL).boolVal != 0;
}

std::wstring Args::toText(std::size_t i) const
{
    VARIANT v = converted(mArgs, i, VT_BSTR);
    // The stored length is used because a BSTR may hold zero characters in its middle; a null BSTR
    // counts as empty text.
    std::wstring s = v.bstrVal ? std::wstring(v.bstrVal, SysStringLen(v.bstrVal)) : L"";
    VariantClear(&v);
    return s;
}

// The reference stays with the argument list, so a caller that keeps the pointer past the call
// must AddRef it.
IDispatch* Args::toObject(std::size_t i) const
{
    if (i >= mArgs.size())
        return nullptr;
    const VARIANT& v = mArgs[i];
    if (v.vt == VT_DISPATCH)
        return v.pdispVal;
    if (v.vt == (VT_DISPATCH | VT_BYREF) && v.ppdispVal)
        return *v.ppdispVal;
    return nullptr;
}

const VARIANT& Args::putValue() const
{
    if (mArgs.empty())
        refuse(L"no value to put", DISP_E_PARAMNOTFOUND);
    return mArgs.back();
}

void setLong(VARIANT* result, long v)
{
    if (!result)
        return;
    // VariantClear frees what result held, so result must be an initialised variant; Invoke sees
    // to that before the handler runs. The same holds for the other set functions.
    VariantClear(result);
    result->vt = VT_I4;
    result->lVal = LONG(v);
}

void setDouble(VARIANT* result, double v)
{
    if (!result)
        return;
    VariantClear(result);
    result->vt = VT_R8;
    result->dblVal = v;
}

void setBool(VARIANT* result, bool v)
{
    if (!result)
        return;
    VariantClear(result);
    result->vt = VT_BOOL;
    result->boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
}

void setText(VARIANT* result, const std::wstring& v)
{
    if (!result)
        return;
    VariantClear(result);
    BSTR s = SysAllocStringLen(v.data(), UINT(v.size()));
    if (!s)
        throw std::bad_alloc();
    result->vt = VT_BSTR;
    result->bstrVal = s;
}

void setEmpty(VARIANT* result)
{
    if (result)
        VariantClear(result);
}

void setObject(VARIANT* result, Object* object)
{
    if (!result) {
        object->Release();
        return;
    }
    VariantClear(result);
    result->vt = VT_DISPATCH;
    result->pdispVal = object;
}

void property(const Call& c, std::wstring& field)
{
    // The conversion throws before the assignment, so a refused put leaves the field as it was.
    if (c.put())
        field = c.args.toText(c.valueIndex());
    else
        setText(c.result, field);
}

void property(const Call& c, double& field)
{
    if (c.put())
        field = c.args.toDouble(c.valueIndex());
    else
        setDouble(c.result, field);
}

void property(const Call& c, bool& field)
{
    if (c.put())
        field = c.args.toBool(c.valueIndex());
    else
        setBool(c.result, field);
}

bool isGet(WORD flags)
{
    return (flags & DISPATCH_PROPERTYGET) != 0;
}
bool isPut(WORD flags)
{
    return (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
}
bool isCall(WORD flags)
{
    return (flags & DISPATCH_METHOD) != 0;
}

HRESULT Object::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch) {
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG Object::AddRef()
{
    return ++mRefs;
}

ULONG Object::Release()
{
    // The count is kept in a local because the object, mRefs included, may be gone when the value
    // is returned.
    ULONG left = --mRefs;
    if (left == 0)
        delete this;
    return left;
}

HRESULT Object::GetTypeInfoCount(UINT* count)
{
    if (count)
        *count = 0;
    return S_OK;
}

HRESULT Object::GetTypeInfo(UINT, LCID, void** info)
{
    if (info)
        *info = nullptr;
    return E_NOTIMPL;
}

HRESULT Object::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    if (!names || !ids || count == 0)
        return E_INVALIDARG;
    // Only the member's own name is looked up; named arguments are not
    // offered.
    for (UINT i = 0; i < count; ++i)
        ids[i] = DISPID_UNKNOWN;
    if (!names[0])
        return DISP_E_UNKNOWNNAME;
    for (std::size_t m = 0; m < memberCount(); ++m)
        if (sameName(memberName(m), names[0])) {
            // Identifiers are table positions plus one, so 0 and negative numbers never name a
            // member; the third entry gets 3, and Invoke takes the one off again.
            ids[0] = DISPID(m + 1);
            return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
        }
    return DISP_E_UNKNOWNNAME;
}

HRESULT Object::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                       EXCEPINFO* excepInfo, UINT*)
{
    if (id < 1 || std::size_t(id) > memberCount())
        return DISP_E_MEMBERNOTFOUND;
    if (params && params->cArgs > 0 && !params->rgvarg)
        return E_INVALIDARG;
    std::size_t member = std::size_t(id - 1);
    bool put = isPut(flags);
    // A put to a method or to a property only read is no member of the
    // class, as the application answers.
    if (put && memberAccess(member) != Access::GetPut)
        return DISP_E_MEMBERNOTFOUND;
    if (put && (!params || params->cNamedArgs != 1 || !params->rgdispidNamedArgs ||
                params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT || params->cArgs < 1))
        return DISP_E_PARAMNOTFOUND;
    if (result)
        VariantInit(result);
    // Keep this object alive through the call: a member may drop the last
    // outside reference (Quit).
    AddRef();
    HRESULT hr = S_OK;
    try {
        Args args(params);
        call(member, Call{flags, args, result});
    } catch (const DispError& e) {
        hr = e.status;
        // Only DISP_E_EXCEPTION promises details in EXCEPINFO; other statuses speak for
        // themselves. The two strings pass to the caller, who must free them.
        if (excepInfo && hr == DISP_E_EXCEPTION) {
            *excepInfo = EXCEPINFO{};
            excepInfo->bstrSource = SysAllocString(L"Excel");
            excepInfo->bstrDescription = SysAllocString(e.reason.c_str());
            excepInfo->scode = E_FAIL;
        }
        if (result)
            VariantClear(result);
    } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;
        if (result)
            VariantClear(result);
    }
    // This may delete the object, so nothing after it touches a member; hr is a local.
    Release();
    return hr;
}

} // namespace host::ole
