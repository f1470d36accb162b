// Ole.cpp - the automation run time: strings, variants, the apartment count,
// class look-up through the classes root of the registry, the built-in
// servers and the running-object table.
#include "OleInternal.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <map>
#include <new>
#include <string>

#include "HostFormat.h"
#include "HostOle.h"
#include "HostRegistry.h"

// Provides a small part of COM automation: counted strings, tagged variants and their conversion,
// a per-thread initialisation count, class look-up and a table of running objects. A client goes
// from CoInitialize through CLSIDFromProgID, which reads what registerSpreadsheetApplication wrote
// under the classes root, to CoCreateInstance, which builds the spreadsheet application and passes
// out one interface. The running table holds a reference to each registered object until it is
// revoked or endRunningObjects empties the table. Variants own their strings and objects unless
// VT_BYREF is set, and the copy, clear and change functions rest on that rule.
const IID IID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

namespace host {

const wchar_t* const kSpreadsheetProgId = L"Excel.Application";
// Our own class identifier: the host's spreadsheet is not the desktop
// product and must not claim its class.
const CLSID kSpreadsheetClsid = {
    0x7E1C5A30, 0x3B2D, 0x4F61, {0x9A, 0x47, 0x51, 0x0D, 0x2E, 0x6C, 0x88, 0x13}};

namespace {

// The name under InprocServer32 that stands for the built-in spreadsheet.
const wchar_t* const kSpreadsheetServer = L"host:spreadsheet";

// Counts the CoInitialize calls still open on this thread; being thread_local, it makes each
// thread initialise for itself before CoCreateInstance.
thread_local int gApartment = 0;

struct RunningEntry {
    CLSID clsid;
    IUnknown* object;
};
std::map<DWORD, RunningEntry>& runningTable()
{
    static std::map<DWORD, RunningEntry> table;
    return table;
}
DWORD gNextRegistration = 1;

// The field widths are fixed and padded with zeros, so the text has the 38 characters parseGuid
// insists on: 32 digits, 4 hyphens and 2 braces.
std::wstring guidText(const GUID& g)
{
    return hostFormat(L"{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", unsigned(g.Data1),
                      unsigned(g.Data2), unsigned(g.Data3), unsigned(g.Data4[0]),
                      unsigned(g.Data4[1]), unsigned(g.Data4[2]), unsigned(g.Data4[3]),
                      unsigned(g.Data4[4]), unsigned(g.Data4[5]), unsigned(g.Data4[6]),
                      unsigned(g.Data4[7]));
}

bool parseGuid(const std::wstring& s, GUID* g)
{
    unsigned d1, d2, d3, b[8];
    if (s.size() != 38)
        return false;
    std::string narrow(s.begin(), s.end());
    if (std::sscanf(narrow.c_str(), "{%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x}", &d1, &d2, &d3, &b[0],
                    &b[1], &b[2], &b[3], &b[4], &b[5], &b[6], &b[7]) != 11)
        return false;
    g->Data1 = d1;
    g->Data2 = WORD(d2);
    g->Data3 = WORD(d3);
    for (int i = 0; i < 8; ++i)
        g->Data4[i] = BYTE(b[i]);
    return true;
}

bool readDefault(const std::wstring& key, std::wstring* value)
{
    HKEY k = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &k) != 0)
        return false;
    wchar_t buf[260] = {};
    // One character is held back and the buffer starts out zeroed, so the text ends in a zero even
    // if the stored value has none. A value too long for the buffer makes the query fail and reads
    // as absent.
    DWORD size = sizeof(buf) - sizeof(wchar_t);
    DWORD type = 0;
    LSTATUS r = RegQueryValueExW(k, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    RegCloseKey(k);
    if (r != 0 || type != REG_SZ)
        return false;
    *value = buf;
    return true;
}

bool writeDefault(const std::wstring& key, const std::wstring& value)
{
    HKEY k = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k,
                        nullptr) != 0)
        return false;
    LSTATUS r = RegSetValueExW(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                               DWORD((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(k);
    return r == 0;
}

// Text of a number as automation gives it: up to 15 significant digits,
// without a trailing fraction of zeros.
std::wstring numberText(double d, int digits = 15)
{
    if (std::isnan(d))
        return L"NaN";
    char buf[64];
    // %G drops trailing zeros and turns to an exponent for large values: with 15 digits, 0.1 + 0.2
    // gives 0.3 and 1e15 gives 1E+15.
    std::snprintf(buf, sizeof(buf), "%.*G", digits, d);
    return std::wstring(buf, buf + std::strlen(buf));
}

} // namespace

bool registerSpreadsheetApplication()
{
    std::wstring clsid = guidText(kSpreadsheetClsid);
    std::wstring prog = kSpreadsheetProgId;
    return writeDefault(prog, L"Spreadsheet application") &&
           writeDefault(prog + L"\\CLSID", clsid) &&
           writeDefault(L"CLSID\\" + clsid, L"Spreadsheet application") &&
           writeDefault(L"CLSID\\" + clsid + L"\\ProgID", prog) &&
           writeDefault(L"CLSID\\" + clsid + L"\\InprocServer32", kSpreadsheetServer);
}

bool unregisterSpreadsheetApplication()
{
    std::wstring clsid = L"CLSID\\" + guidText(kSpreadsheetClsid);
    std::wstring prog = kSpreadsheetProgId;
    bool ok = true;
    // Subkeys come before their parents because RegDeleteKeyW does not delete a key that still has
    // subkeys. A key already absent is no failure, so a second run also returns true; after a real
    // failure the remaining keys are still tried.
    for (const std::wstring& key :
         {prog + L"\\CLSID", prog, clsid + L"\\InprocServer32", clsid + L"\\ProgID", clsid}) {
        LSTATUS r = RegDeleteKeyW(HKEY_CLASSES_ROOT, key.c_str());
        if (r != 0 && r != 2 /* ERROR_FILE_NOT_FOUND */)
            ok = false;
    }
    return ok;
}

void endRunningObjects()
{
    // Each application revokes itself when told to end; what is left is
    // released here.
    endSpreadsheetApplications();
    // The table is taken out first, since a Release may destroy an object whose clean-up calls
    // back into the running table and would upset the loop.
    auto table = std::move(runningTable());
    runningTable().clear();
    for (auto& [id, entry] : table)
        entry.object->Release();
}

} // namespace host

// ---- Strings. The length (in characters) sits before the text.
BSTR SysAllocStringLen(const OLECHAR* text, UINT length)
{
    // A text of 3 characters takes a size_t for the length and 4 characters for text and closing
    // zero. Callers get a pointer past the length, so it must go back through SysFreeString and
    // not straight to free.
    void* block = std::malloc(sizeof(std::size_t) + (std::size_t(length) + 1) * sizeof(OLECHAR));
    if (!block)
        return nullptr;
    *static_cast<std::size_t*>(block) = length;
    BSTR s = reinterpret_cast<BSTR>(static_cast<char*>(block) + sizeof(std::size_t));
    if (text)
        std::wmemcpy(s, text, length);
    else
        std::wmemset(s, L'\0', length);
    s[length] = L'\0';
    return s;
}

BSTR SysAllocString(const OLECHAR* text)
{
    if (!text)
        return nullptr;
    return SysAllocStringLen(text, UINT(std::wcslen(text)));
}

void SysFreeString(BSTR text)
{
    if (text)
        std::free(reinterpret_cast<char*>(text) - sizeof(std::size_t));
}

UINT SysStringLen(BSTR text)
{
    if (!text)
        return 0;
    return UINT(
        *reinterpret_cast<std::size_t*>(reinterpret_cast<char*>(text) - sizeof(std::size_t)));
}

// ---- Variants.
void VariantInit(VARIANTARG* v)
{
    std::memset(v, 0, sizeof(*v));
    v->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANTARG* v)
{
    if (!v)
        return E_INVALIDARG;
    if (!(v->vt & VT_BYREF)) {
        if (v->vt == VT_BSTR)
            SysFreeString(v->bstrVal);
        else if ((v->vt == VT_DISPATCH || v->vt == VT_UNKNOWN) && v->punkVal)
            v->punkVal->Release();
    }
    // Leaves the variant empty rather than dangling, so a second clear does no harm. A VT_BYREF
    // variant only borrows its target, which is why nothing is freed for it.
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANTARG* dest, const VARIANTARG* src)
{
    if (!dest || !src)
        return E_INVALIDARG;
    if (dest == src)
        return S_OK;
    // The new value is complete before dest is cleared, so running out of memory leaves dest
    // unchanged. A VT_BYREF source stays a reference to the same target instead of being followed.
    VARIANT copy = *src;
    if (!(src->vt & VT_BYREF)) {
        if (src->vt == VT_BSTR && src->bstrVal) {
            copy.bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
            if (!copy.bstrVal)
                return E_OUTOFMEMORY;
        } else if ((src->vt == VT_DISPATCH || src->vt == VT_UNKNOWN) && src->punkVal) {
            src->punkVal->AddRef();
        }
    }
    VariantClear(dest);
    *dest = copy;
    return S_OK;
}

namespace {

// The value a variant stands for, references followed.
bool derefVariant(const VARIANTARG* src, VARIANT* out)
{
    VariantInit(out);
    if (!(src->vt & VT_BYREF)) {
        *out = *src;
        return true;
    }
    if (!src->byref)
        return false;
    VARTYPE base = VARTYPE(src->vt & ~VT_BYREF);
    out->vt = base;
    switch (base) {
    case VT_I4:
        out->lVal = *src->plVal;
        return true;
    case VT_I2:
        out->iVal = *src->piVal;
        return true;
    case VT_UI1:
        out->bVal = *src->pbVal;
        return true;
    case VT_R4:
        out->fltVal = *src->pfltVal;
        return true;
    case VT_R8:
    case VT_DATE:
        out->dblVal = *src->pdblVal;
        return true;
    case VT_BOOL:
        out->boolVal = *src->pboolVal;
        return true;
    case VT_BSTR:
        out->bstrVal = *src->pbstrVal;
        return true;
    case VT_DISPATCH:
        out->pdispVal = *src->ppdispVal;
        return true;
    case VT_VARIANT:
        return derefVariant(src->pvarVal, out);
    default:
        return false;
    }
}

// A text is a number only in the plain decimal form (sign, digits with at
// most one point, an exponent), with blanks around it, as automation reads
// one: "0x1A", "inf" and "nan" are texts, and so is a number beyond a
// double's range.
bool parseNumber(const wchar_t* s, double* d)
{
    if (!s)
        return false;
    while (std::iswspace(*s))
        ++s;
    // The form is checked by hand because wcstod alone would accept hexadecimal, inf and nan. One
    // digit before or after the point is enough: "5." and ".5" pass, "." and "-" do not.
    const wchar_t* p = s;
    if (*p == L'+' || *p == L'-')
        ++p;
    std::size_t digits = 0;
    for (; *p >= L'0' && *p <= L'9'; ++p)
        ++digits;
    if (*p == L'.')
        for (++p; *p >= L'0' && *p <= L'9'; ++p)
            ++digits;
    if (digits == 0)
        return false;
    if (*p == L'e' || *p == L'E') {
        const wchar_t* e = p + 1;
        if (*e == L'+' || *e == L'-')
            ++e;
        // An exponent mark without digits refuses the whole text: "1e" is not read as 1.
        if (!(*e >= L'0' && *e <= L'9'))
            return false;
        while (*e >= L'0' && *e <= L'9')
            ++e;
        p = e;
    }
    const wchar_t* end = p;
    while (std::iswspace(*p))
        ++p;
    if (*p)
        return false;
    std::wstring number(s, end);
    wchar_t* stop = nullptr;
    double v = std::wcstod(number.c_str(), &stop);
    if (*stop || !std::isfinite(v))
        return false;
    *d = v;
    return true;
}

} // namespace

HRESULT VariantChangeType(VARIANTARG* dest, const VARIANTARG* src, USHORT, VARTYPE type)
{
    if (!dest || !src)
        return E_INVALIDARG;
    VARIANT v;
    if (!derefVariant(src, &v))
        return DISP_E_TYPEMISMATCH;
    // A reference skips this short cut, because VariantCopy would keep it a reference and dest
    // would not have the requested type.
    if (v.vt == type && !(src->vt & VT_BYREF))
        return VariantCopy(dest, src);
    double num = 0;
    // Values pass through one middle form: num for numbers, booleans and Empty, text for strings.
    // Thus Empty becomes 0 or "", True becomes -1, and the string "12.5" reaches VT_R8 through
    // parseNumber as 12.5.
    bool isNum = true;
    std::wstring text;
    switch (v.vt) {
    case VT_EMPTY:
        num = 0;
        break;
    case VT_I4:
        num = v.lVal;
        break;
    case VT_I2:
        num = v.iVal;
        break;
    case VT_UI1:
        num = v.bVal;
        break;
    case VT_R4:
        num = v.fltVal;
        break;
    case VT_R8:
    case VT_DATE:
        num = v.dblVal;
        break;
    case VT_BOOL:
        num = v.boolVal ? -1 : 0;
        break;
    case VT_BSTR:
        isNum = false;
        text = v.bstrVal ? std::wstring(v.bstrVal, SysStringLen(v.bstrVal)) : std::wstring();
        break;
    case VT_DISPATCH:
        if (type == VT_DISPATCH || type == VT_UNKNOWN) {
            VARIANT out;
            VariantInit(&out);
            out.vt = type;
            out.pdispVal = v.pdispVal;
            // The pointer came borrowed from derefVariant, so dest needs a reference of its own;
            // it is added before dest is cleared, which matters when dest and src are the same
            // variant.
            if (v.pdispVal)
                v.pdispVal->AddRef();
            VariantClear(dest);
            *dest = out;
            return S_OK;
        }
        return DISP_E_TYPEMISMATCH;
    default:
        return DISP_E_TYPEMISMATCH;
    }
    VARIANT out;
    VariantInit(&out);
    out.vt = type;
    if (type == VT_BSTR) {
        // A float is printed with 7 digits, so 0.1f gives 0.1 and not 0.100000001490116.
        if (isNum) {
            if (v.vt == VT_EMPTY)
                text.clear();
            else if (v.vt == VT_BOOL)
                text = v.boolVal ? L"-1" : L"0";
            else if (v.vt == VT_R4)
                text = host::numberText(v.fltVal, 7);
            else
                text = host::numberText(num);
        }
        out.bstrVal = SysAllocStringLen(text.data(), UINT(text.size()));
        if (!out.bstrVal)
            return E_OUTOFMEMORY;
    } else {
        if (!isNum && !parseNumber(text.c_str(), &num))
            return DISP_E_TYPEMISMATCH;
        switch (type) {
        case VT_I4:
            // Written as a negated range so that NaN, which fails every comparison, is refused as
            // well.
            if (!(num > -2147483649.0 && num < 2147483648.0))
                return DISP_E_TYPEMISMATCH;
            out.lVal = LONG(std::lround(num));
            break;
        case VT_I2:
            if (!(num > -32769.0 && num < 32768.0))
                return DISP_E_TYPEMISMATCH;
            out.iVal = SHORT(std::lround(num));
            break;
        case VT_UI1:
            if (!(num > -1.0 && num < 256.0))
                return DISP_E_TYPEMISMATCH;
            out.bVal = BYTE(std::lround(num));
            break;
        case VT_R4:
            out.fltVal = float(num);
            break;
        case VT_R8:
        case VT_DATE:
            out.dblVal = num;
            break;
        case VT_BOOL:
            out.boolVal = num != 0 ? VARIANT_TRUE : VARIANT_FALSE;
            break;
        default:
            return DISP_E_TYPEMISMATCH;
        }
    }
    // dest is replaced only once the conversion has succeeded, so dest and src may be the same
    // variant and a failure changes nothing.
    VariantClear(dest);
    *dest = out;
    return S_OK;
}

// ---- The apartment.
HRESULT CoInitialize(void*)
{
    // The first call on a thread gives S_OK, nested ones S_FALSE; both count and both need a
    // CoUninitialize.
    return host::gApartment++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize()
{
    if (host::gApartment > 0)
        --host::gApartment;
}

namespace host {
bool inApartment()
{
    return gApartment > 0;
}
} // namespace host

// ---- Classes and objects.
HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid)
{
    if (!progId || !clsid)
        return E_INVALIDARG;
    std::wstring text;
    if (!host::readDefault(std::wstring(progId) + L"\\CLSID", &text) ||
        !host::parseGuid(text, clsid))
        return CO_E_CLASSSTRING;
    return S_OK;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (outer)
        return E_INVALIDARG; // no aggregation
    if (!(context & CLSCTX_SERVER))
        return E_INVALIDARG;
    if (!host::inApartment())
        return CO_E_NOTINITIALIZED;
    std::wstring server;
    if (!host::readDefault(L"CLSID\\" + host::guidText(clsid) + L"\\InprocServer32", &server))
        return REGDB_E_CLASSNOTREG;
    IUnknown* created = nullptr;
    // The registered text must name the built-in server and the class must be the built-in one.
    // Any other server in the registry is answered as not registered, since nothing is loaded from
    // disk here.
    if (server == L"host:spreadsheet" && clsid == host::kSpreadsheetClsid)
        created = host::newSpreadsheetApplication();
    else
        return REGDB_E_CLASSNOTREG;
    if (!created)
        return E_OUTOFMEMORY;
    HRESULT hr = created->QueryInterface(iid, object);
    // Drops the reference the object was created with; the client keeps the one QueryInterface
    // added, and the running table holds its own apart from both.
    created->Release();
    return hr;
}

HRESULT GetActiveObject(REFCLSID clsid, void*, IUnknown** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    auto& table = host::runningTable();
    // Walks from the highest registration number down, so the application started last is found
    // first. The client gets a reference it must release.
    for (auto it = table.rbegin(); it != table.rend(); ++it)
        if (it->second.clsid == clsid) {
            *object = it->second.object;
            (*object)->AddRef();
            return S_OK;
        }
    return MK_E_UNAVAILABLE;
}

HRESULT RegisterActiveObject(IUnknown* object, REFCLSID clsid, DWORD, DWORD* registration)
{
    if (!object || !registration)
        return E_INVALIDARG;
    auto& table = host::runningTable();
    object->AddRef();
    DWORD id = host::gNextRegistration++;
    table[id] = {clsid, object};
    *registration = id;
    return S_OK;
}

HRESULT RevokeActiveObject(DWORD registration, void*)
{
    auto& table = host::runningTable();
    auto it = table.find(registration);
    if (it == table.end())
        return E_INVALIDARG;
    IUnknown* object = it->second.object;
    // The entry goes before the Release, because that may destroy the object, and its clean-up
    // must not find it in the table.
    table.erase(it);
    object->Release();
    return S_OK;
}
