// HostOle.h - late-bound automation as the suite's code calls it: result
// codes, strings and variants, IUnknown and IDispatch, the apartment, class
// look-up by program identifier, object creation and the running-object
// table.
//
// The host has no component servers of other programs. Classes are
// registered in the classes root of the file-backed registry (HostRegistry.h)
// as on Windows: HKEY_CLASSES_ROOT\<ProgID>\CLSID names the class, and
// HKEY_CLASSES_ROOT\CLSID\{...}\InprocServer32 names the in-process server
// the host has built in for it. CLSIDFromProgID reads the registry, so a
// removed entry is a class that does not exist. CoCreateInstance starts the
// built-in server; the object it returns is the same kind of object
// GetActiveObject returns while it runs. Reference counts are real: an
// object is freed when its last reference goes.
//
// Strings (BSTR) are wide strings with a length prefix, allocated by
// SysAllocString and freed by SysFreeString. A VARIANT owns what it holds
// (a string, a reference on an object) until VariantClear; a variant
// holding a reference (VT_BYREF) owns nothing.
//
// Everything runs on the thread that entered the apartment; the host
// counts CoInitialize calls and CoUninitialize takes one back.
#ifndef HOST_HOSTOLE_H
#define HOST_HOSTOLE_H

#include <cstddef>
#include <string>

#include "WinTypes.h"
#include "host_export.h"

using HRESULT = LONG;
using LCID = DWORD;
using DISPID = LONG;
using VARTYPE = USHORT;
using VARIANT_BOOL = short;
using OLECHAR = wchar_t;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using BSTR = OLECHAR*;
using DATE = double;

#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT DISP_E_UNKNOWNINTERFACE = static_cast<HRESULT>(0x80020001u);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003u);
constexpr HRESULT DISP_E_PARAMNOTFOUND = static_cast<HRESULT>(0x80020004u);
constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u);
constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006u);
constexpr HRESULT DISP_E_EXCEPTION = static_cast<HRESULT>(0x80020009u);
constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000Eu);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3u);
constexpr HRESULT MK_E_UNAVAILABLE = static_cast<HRESULT>(0x800401E3u);
constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);

// Kinds of call (IDispatch::Invoke).
#define DISPATCH_METHOD 0x1
#define DISPATCH_PROPERTYGET 0x2
#define DISPATCH_PROPERTYPUT 0x4
#define DISPATCH_PROPERTYPUTREF 0x8
#define DISPID_PROPERTYPUT (-3)
#define DISPID_UNKNOWN (-1)

#define LOCALE_SYSTEM_DEFAULT 0x0800
#define LOCALE_USER_DEFAULT 0x0400

#define CLSCTX_INPROC_SERVER 0x1
#define CLSCTX_LOCAL_SERVER 0x4
#define CLSCTX_SERVER (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER)

struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
using CLSID = GUID;
using IID = GUID;
using REFGUID = const GUID&;
using REFCLSID = const GUID&;
using REFIID = const GUID&;
inline bool operator==(const GUID& a, const GUID& b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}

HOST_EXPORT extern const IID IID_NULL;
HOST_EXPORT extern const IID IID_IUnknown;
HOST_EXPORT extern const IID IID_IDispatch;

// Variant types.
enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_UI1 = 17,
    VT_BYREF = 0x4000,
};
#define VARIANT_TRUE (static_cast<VARIANT_BOOL>(-1))
#define VARIANT_FALSE (static_cast<VARIANT_BOOL>(0))

struct IUnknown;
struct IDispatch;
struct tagVARIANT;

struct tagVARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONG lVal;
        BYTE bVal;
        SHORT iVal;
        float fltVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        HRESULT scode;
        DATE date;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        BYTE* pbVal;
        LONG* plVal;
        SHORT* piVal;
        float* pfltVal;
        double* pdblVal;
        VARIANT_BOOL* pboolVal;
        BSTR* pbstrVal;
        IDispatch** ppdispVal;
        tagVARIANT* pvarVal;
        void* byref;
    };
};
using VARIANT = tagVARIANT;
using VARIANTARG = tagVARIANT;

struct DISPPARAMS {
    VARIANTARG* rgvarg; // the arguments, the last one first
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
};

struct EXCEPINFO {
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    void* pvReserved;
    void* pfnDeferredFillIn;
    HRESULT scode;
};

struct IUnknown {
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

struct IDispatch : IUnknown {
    // Type information is not offered: 0 and E_NOTIMPL.
    virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
    virtual HRESULT GetTypeInfo(UINT index, LCID lcid, void** info) = 0;
    // Member names are matched with letter case ignored; an unknown one
    // gives DISP_E_UNKNOWNNAME and DISPID_UNKNOWN.
    virtual HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid,
                                  DISPID* ids) = 0;
    // A refused call gives DISP_E_EXCEPTION with the reason in *excepInfo
    // when one is given.
    virtual HRESULT Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                           VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) = 0;

protected:
    ~IDispatch() = default;
};

// ---- Strings.
HOST_EXPORT BSTR SysAllocString(const OLECHAR* text);
HOST_EXPORT BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
HOST_EXPORT void SysFreeString(BSTR text);
HOST_EXPORT UINT SysStringLen(BSTR text);

// ---- Variants. VariantChangeType converts as automation does: a number to
// its shortest decimal text, a Boolean to "-1" or "0", an empty variant to
// "" (or 0); a string to a number only when the whole string is one
// (DISP_E_TYPEMISMATCH otherwise). References are followed.
HOST_EXPORT void VariantInit(VARIANTARG* v);
HOST_EXPORT HRESULT VariantClear(VARIANTARG* v);
HOST_EXPORT HRESULT VariantCopy(VARIANTARG* dest, const VARIANTARG* src);
HOST_EXPORT HRESULT VariantChangeType(VARIANTARG* dest, const VARIANTARG* src, USHORT flags,
                                      VARTYPE type);

// ---- The apartment. CoInitialize answers S_OK for the first entry and
// S_FALSE for every further one; each needs its CoUninitialize.
HOST_EXPORT HRESULT CoInitialize(void* reserved);
HOST_EXPORT void CoUninitialize();

// ---- Classes and objects.
// The class registered for the program identifier; CO_E_CLASSSTRING when
// the registry has none.
HOST_EXPORT HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid);
// A new object of a class whose built-in server the registry names;
// REGDB_E_CLASSNOTREG when it names none, CO_E_NOTINITIALIZED outside the
// apartment.
HOST_EXPORT HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid,
                                     void** object);
// The running object of the class (a new reference); MK_E_UNAVAILABLE when
// none runs.
HOST_EXPORT HRESULT GetActiveObject(REFCLSID clsid, void* reserved, IUnknown** object);
// The running-object table: an object registers itself as the running
// object of its class (the table holds a reference) and revokes that when
// it ends. The table holds one object per class, the last registered.
HOST_EXPORT HRESULT RegisterActiveObject(IUnknown* object, REFCLSID clsid, DWORD flags,
                                         DWORD* registration);
HOST_EXPORT HRESULT RevokeActiveObject(DWORD registration, void* reserved);

// ---- The spreadsheet application.
namespace host {
// The program identifier and class of the host's spreadsheet application.
HOST_EXPORT extern const wchar_t* const kSpreadsheetProgId; // "Excel.Application"
HOST_EXPORT extern const CLSID kSpreadsheetClsid;
// Writes the classes-root entries of the spreadsheet application (as its
// installation does); false when the registry refuses.
HOST_EXPORT bool registerSpreadsheetApplication();
// Removes them again.
HOST_EXPORT bool unregisterSpreadsheetApplication();
// Reads bytes as the application's Workbooks.Open reads a file and forgets
// the result: true when they are a workbook it opens, else false with the
// reason in *error (may be null). For the reader's fuzz target.
HOST_EXPORT bool checkWorkbookBytes(const void* data, std::size_t size, std::wstring* error);
// Ends every running spreadsheet application and empties the running-object
// table (as the end of the process does); for tests that must start clean.
HOST_EXPORT void endRunningObjects();
} // namespace host

#endif // HOST_HOSTOLE_H
