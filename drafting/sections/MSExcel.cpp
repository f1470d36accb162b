// MSExcel.cpp - the spreadsheet driven by late-bound automation: the
// dispatch routine, connection and life cycle, workbooks and sheets, cells
// and ranges with their formats, charts, and the cell, selection and
// address readers the table exchange is built on.
#include "CMSExcel.h"

#include "CellNumberText.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <cwctype>
#include <initializer_list>
#include <new>
#include <string>
#include <vector>

#include "HostFormat.h"
#include "HostWindow.h"
#include "QVTypes.h"

namespace {

// ---- Variants and references that clean up after themselves.

class Var {
public:
    // An empty variant is still a valid one, so the destructor can clear it and a call can fill it
    // as its result.
    Var() { VariantInit(&v); }
    // Call sites write long(...) around an int, since an int alone would fit the long and the
    // double constructor equally well and not compile.
    explicit Var(long i)
    {
        VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = LONG(i);
    }
    explicit Var(double d)
    {
        VariantInit(&v);
        v.vt = VT_R8;
        v.dblVal = d;
    }
    explicit Var(const wchar_t* s)
    {
        VariantInit(&v);
        v.vt = VT_BSTR;
        // A null text is sent as an empty string. SysAllocString returns null when memory runs
        // out, which becomes an exception here, so no argument goes out as a null string by
        // accident.
        v.bstrVal = SysAllocString(s ? s : L"");
        if (!v.bstrVal)
            throw std::bad_alloc();
    }
    static Var boolean(bool b)
    {
        Var x;
        x.v.vt = VT_BOOL;
        x.v.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
        return x;
    }
    // Holds a reference of its own on the object.
    static Var object(IDispatch* d)
    {
        Var x;
        x.v.vt = VT_DISPATCH;
        x.v.pdispVal = d;
        if (d)
            d->AddRef();
        return x;
    }
    // The bits are taken over and the source is left empty, so one destructor frees the string or
    // object. A plain copy would free it twice, hence the deleted copy operations.
    Var(Var&& o) noexcept : v(o.v) { VariantInit(&o.v); }
    Var(const Var&) = delete;
    Var& operator=(const Var&) = delete;
    ~Var() { VariantClear(&v); }

    // Takes the object out of a result (a new reference), null for none.
    IDispatch* takeObject()
    {
        if (v.vt != VT_DISPATCH)
            return nullptr;
        IDispatch* d = v.pdispVal;
        // VariantInit, not VariantClear: the count stays as it is and the reference passes to the
        // caller, who must release it, mostly by wrapping it in a Ref.
        VariantInit(&v);
        return d;
    }
    // The result as text by the standard variant conversion ("" when it
    // has none).
    std::wstring converted() const
    {
        // Converts into a temporary, so v keeps its type. The length comes from the string itself
        // and not from a terminator. A boolean true converts to "-1", which GetMergeRange relies
        // on.
        VARIANT t;
        VariantInit(&t);
        std::wstring s;
        if (SUCCEEDED(VariantChangeType(&t, &v, 0, VT_BSTR)) && t.vt == VT_BSTR && t.bstrVal)
            s.assign(t.bstrVal, SysStringLen(t.bstrVal));
        VariantClear(&t);
        return s;
    }
    // A count or index read back: the whole integer (not just its low 16
    // bits, which are wrong from row 32768 on); false when there is none.
    bool integer(int* out) const
    {
        // On failure *out keeps its value, so a default the caller set beforehand survives a
        // property that cannot be read as a number.
        VARIANT t;
        VariantInit(&t);
        if (FAILED(VariantChangeType(&t, &v, 0, VT_I4)))
            return false;
        *out = int(t.lVal);
        return true;
    }
    double real() const
    {
        // Unlike integer(), a value that does not convert gives 0 and no sign of failure.
        VARIANT t;
        VariantInit(&t);
        if (FAILED(VariantChangeType(&t, &v, 0, VT_R8)))
            return 0;
        return t.dblVal;
    }

    VARIANT v;
};

// One reference on an automation object, released at scope end.
class Ref {
public:
    Ref() = default;
    // Takes over the reference it is given without AddRef, which matches getObject and takeObject:
    // both hand out a reference the receiver must release.
    explicit Ref(IDispatch* d) : mD(d) {}
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    ~Ref() { reset(); }
    void reset(IDispatch* d = nullptr)
    {
        if (mD)
            mD->Release();
        mD = d;
    }
    // The pointer is lent, not given. It may be null, which InvokeDispatch answers with a failure
    // code.
    IDispatch* get() const { return mD; }
    explicit operator bool() const { return mD != nullptr; }

private:
    IDispatch* mD = nullptr;
};

constexpr int kMethod = DISPATCH_METHOD;
constexpr int kGet = DISPATCH_PROPERTYGET;
constexpr int kPut = DISPATCH_PROPERTYPUT;

// The dispatch routine: the member looked up by name, then called with the
// arguments, which come last one first.
HRESULT InvokeDispatch(int kind, VARIANT* result, IDispatch* object, const wchar_t* name, int count,
                       VARIANT* reversedArgs)
{
    // This check lets the methods below chain lookups without testing each step: a failed lookup
    // yields null, and a call on null fails in turn, so the failure reaches the end of the chain.
    if (!object)
        return E_FAIL;
    try {
        DISPID id = 0;
        // GetIDsOfNames takes a pointer to writable text, so the constant name is copied first.
        std::wstring member = name;
        LPOLESTR names = member.data();
        HRESULT hr = object->GetIDsOfNames(IID_NULL, &names, 1, LOCALE_USER_DEFAULT, &id);
        if (FAILED(hr))
            return hr;
        // These are bitwise copies: strings and objects inside still belong to the caller's
        // variants, and nothing here may clear them.
        std::vector<VARIANT> args(reversedArgs, reversedArgs + count);
        DISPID putId = DISPID_PROPERTYPUT;
        DISPPARAMS params{args.empty() ? nullptr : args.data(), nullptr, UINT(count), 0};
        // Automation expects the new value of a property put as a named argument with this id.
        // Named arguments stand first in the array, which is where the value lands after the
        // reversal. Without the name servers generally reject the put.
        if (kind & kPut) {
            params.cNamedArgs = 1;
            params.rgdispidNamedArgs = &putId;
        }
        return object->Invoke(id, IID_NULL, LOCALE_SYSTEM_DEFAULT, WORD(kind), &params, result,
                              nullptr, nullptr);
    } catch (...) {
        // Running out of memory while copying the name or the arguments ends as an ordinary
        // failure code, so callers have one kind of error to handle.
        return E_FAIL;
    }
}

// The same with the arguments in the member's own order.
HRESULT call(int kind, Var* result, IDispatch* object, const wchar_t* name,
             std::initializer_list<const Var*> args = {})
{
    // Walks the list backwards: left, top, width, height are sent as height, width, top, left. The
    // variants are copied bit by bit and remain owned by the Vars in the list.
    std::vector<VARIANT> reversed;
    for (auto it = args.end(); it != args.begin();)
        reversed.push_back((*--it)->v);
    // Invoke writes over the result without freeing it, so whatever a reused Var still holds is
    // released first.
    if (result)
        VariantClear(&result->v);
    return InvokeDispatch(kind, result ? &result->v : nullptr, object, name, int(reversed.size()),
                          reversed.data());
}

// A property get that yields an object (a new reference, null on failure).
IDispatch* getObject(HRESULT* hr, IDispatch* object, const wchar_t* name,
                     std::initializer_list<const Var*> args = {})
{
    // A get can succeed and still yield null, when the property holds no object, so a success code
    // in *hr does not prove that there is one. A result of another type is freed with r.
    Var r;
    HRESULT h = call(kGet, &r, object, name, args);
    if (hr)
        *hr = h;
    return SUCCEEDED(h) ? r.takeObject() : nullptr;
}

// Value to text, by the value's variant type.
std::wstring valueText(const VARIANT& v)
{
    // Floating values go through %f, which in its usual meaning writes six decimals, 2.5 as
    // 2.500000. Types not listed, among them dates, currency, booleans, arrays and empty cells,
    // give an empty text. GetCellInfo uses Var::converted instead.
    switch (v.vt) {
    case VT_I4:
        return hostFormat(L"%i", int(v.lVal));
    case VT_R4:
        return hostFormat(L"%f", double(v.fltVal));
    case VT_R8:
        return hostFormat(L"%f", v.dblVal);
    case VT_BSTR:
        return v.bstrVal ? std::wstring(v.bstrVal, SysStringLen(v.bstrVal)) : L"";
    // The by-reference form adds a level of indirection, and both levels may be null.
    case VT_BSTR | VT_BYREF:
        return v.pbstrVal && *v.pbstrVal ? std::wstring(*v.pbstrVal, SysStringLen(*v.pbstrVal))
                                         : L"";
    case VT_UI1:
        return std::wstring(1, wchar_t(v.bVal));
    case VT_UI1 | VT_BYREF: {
        if (!v.pbVal)
            return L"";
        std::string bytes(reinterpret_cast<const char*>(v.pbVal));
        return std::wstring(bytes.begin(), bytes.end());
    }
    default:
        return L"";
    }
}

// The object whose InitializeOle ran last: the window search reports to it.
CMSExcel* gSearching = nullptr;

// Called by EnumWindows for one top-level window after another. TRUE keeps the enumeration going
// after a match, so wndCount counts the matches and excelWnd ends as the last one found.
BOOL FindExcelWindowProc(HWND hwnd, LPARAM)
{
    try {
        wchar_t title[255] = {};
        int length = GetWindowTextW(hwnd, title, 255);
        if (!gSearching)
            return TRUE;
        std::wstring t(title, std::size_t(std::max(length, 0)));
        // Both marks must have something before them: in "Book1 - Excel" the text " Excel" starts
        // at index 7 and counts, while a title that begins with ".xls" does not. The search is
        // case sensitive.
        std::size_t xls = t.find(L".xls"), app = t.find(L" Excel");
        if (IsWindowVisible(hwnd) && !t.empty() &&
            ((xls != std::wstring::npos && xls > 0) || (app != std::wstring::npos && app > 0))) {
            gSearching->excelWnd = hwnd;
            ++gSearching->wndCount;
        }
    } catch (...) {
        // An exception must not pass through the system's enumeration code, so it ends here. FALSE
        // stops the search, and the cleared handle makes GetExcel report that no window was found.
        if (gSearching)
            gSearching->excelWnd = nullptr;
        return FALSE;
    }
    return TRUE;
}

} // namespace

// ---------------------------------------------------------------------------
// Life cycle.

CMSExcel::CMSExcel() = default;

CMSExcel::~CMSExcel()
{
    // Interface pointers have to be released while the apartment still exists, so this comes
    // before the CoUninitialize calls.
    if (app)
        releaseAll();
    // Leaves the apartment once for every time a connect entered it, and
    // never when none did.
    for (; mApartmentEntries > 0; --mApartmentEntries)
        CoUninitialize();
    // The window callback writes through this pointer, so it must not outlive the object.
    if (gSearching == this)
        gSearching = nullptr;
}

// Gives back the references, the workbook first and the application last, and nulls each pointer,
// so a second call does nothing. No request to close goes to the spreadsheet.
void CMSExcel::releaseAll()
{
    for (IDispatch** p : {&workbook, &workbooks, &app})
        if (*p) {
            (*p)->Release();
            *p = nullptr;
        }
}

CMSExcel* CreateCMSExcel()
{
    // Yields null when there is no memory, so the caller has to test the result. DeleteCMSExcel is
    // the matching release and accepts null.
    return new (std::nothrow) CMSExcel();
}

void DeleteCMSExcel(CMSExcel* excel)
{
    delete excel;
}

long CMSExcel::Initialize(bool visible)
{
    // CoInitialize must be balanced by a CoUninitialize even when the thread had entered the
    // apartment already, so entries are counted rather than flagged.
    CoInitialize(nullptr);
    ++mApartmentEntries;
    CLSID clsid{};
    status = CLSIDFromProgID(host::kSpreadsheetProgId, &clsid);
    if (SUCCEEDED(status)) {
        IDispatch* d = nullptr;
        // Creates a new instance in a process of its own, whereas InitializeOle attaches to one
        // that is already running.
        status = CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                                  reinterpret_cast<void**>(&d));
        // By now the attempt to create is over, so an earlier connection is dropped even if the
        // new one failed and app then becomes null. Only a failed class lookup leaves the old
        // connection in place.
        if (app)
            releaseAll();
        app = SUCCEEDED(status) ? d : nullptr;
        // The outcome of showing the window becomes the result, so Initialize can return a failure
        // although app is connected.
        if (app)
            status = SetVisible(visible);
    }
    return status;
}

// Returns 1 when attached, -1 when the program is not registered, -2 when no running instance is
// found and -3 when that instance offers no automation interface. An existing connection survives
// the negative results.
int CMSExcel::InitializeOle()
{
    CoInitialize(nullptr);
    ++mApartmentEntries;
    CLSID clsid{};
    status = CLSIDFromProgID(host::kSpreadsheetProgId, &clsid);
    if (FAILED(status))
        return -1;
    IUnknown* unknown = nullptr;
    if (FAILED(GetActiveObject(clsid, nullptr, &unknown)) || !unknown)
        return -2;
    IDispatch* d = nullptr;
    HRESULT hr = unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d));
    // The first reference is no longer needed whether or not the query succeeded, so it is
    // released before the result is tested.
    unknown->Release();
    if (FAILED(hr) || !d)
        return -3;
    // The references of an earlier connection go first.
    releaseAll();
    app = d;
    // A window found by an earlier search may have gone since.
    excelWnd = nullptr;
    wndCount = 0;
    // Must be set before EnumWindows, as the callback receives no object of its own. The
    // enumeration is finished when the call returns, so excelWnd can be tested at once.
    gSearching = this;
    EnumWindows(FindExcelWindowProc, 0);
    return 1;
}

long CMSExcel::SetVisible(bool visible)
{
    if (!app)
        return E_FAIL;
    // Sent as the number 1 or 0, which the property converts to a boolean.
    Var v{long(visible ? 1 : 0)};
    return record(call(kPut, nullptr, app, L"Visible", {&v}));
}

int CMSExcel::GetExcel()
{
    // Range methods start on the first sheet until GetActiveCell reads the index of the active
    // one.
    sheetIndex = 1;
    if (InitializeOle() <= 0)
        return -1;
    if (GetExcelBook() < 0)
        return -2;
    // The connection made above stays in place on this return; just the window is unknown.
    if (!excelWnd)
        return -3;
    return 1;
}

long CMSExcel::Quit()
{
    if (!app)
        return E_FAIL;
    // Ends this object's connection without calling the spreadsheet's own Quit. The returned
    // status is the one left by the last recorded call.
    releaseAll();
    excelWnd = nullptr;
    wndCount = 0;
    return status;
}

// ---------------------------------------------------------------------------
// Workbooks and sheets.

long CMSExcel::GetExcelBook()
{
    // Looks up the collection and then the active workbook; the second lookup decides the returned
    // status. With no workbook open it can succeed with null, and methods that need a workbook
    // then return E_FAIL.
    HRESULT hr;
    IDispatch* books = getObject(&hr, app, L"Workbooks");
    record(hr);
    // The old reference is released after the lookup and replaced even by null, so a failed lookup
    // does not leave the previous collection in use.
    if (workbooks)
        workbooks->Release();
    workbooks = books;
    IDispatch* book = getObject(&hr, app, L"ActiveWorkbook");
    record(hr);
    if (workbook)
        workbook->Release();
    workbook = book;
    return status;
}

long CMSExcel::OpenExcelBook(const wchar_t* path, bool visible)
{
    // The visible flag matters just when no instance is connected yet; an existing one keeps its
    // state.
    if (!app && FAILED(Initialize(visible)))
        return status;
    HRESULT hr;
    IDispatch* books = getObject(&hr, app, L"Workbooks");
    record(hr);
    if (workbooks)
        workbooks->Release();
    workbooks = books;
    Var p(path);
    // If the collection could not be read, workbooks is null, this lookup fails too and workbook
    // ends as null.
    IDispatch* book = getObject(&hr, workbooks, L"Open", {&p});
    record(hr);
    if (workbook)
        workbook->Release();
    workbook = book;
    return status;
}

long CMSExcel::NewExcelBook(bool visible)
{
    if (!app && FAILED(Initialize(visible)))
        return status;
    HRESULT hr;
    IDispatch* books = getObject(&hr, app, L"Workbooks");
    record(hr);
    if (workbooks)
        workbooks->Release();
    workbooks = books;
    // Add is called as a method, so the new workbook arrives in a result variant. takeObject moves
    // that reference into the member, or gives null when the call failed.
    Var r;
    record(call(kMethod, &r, workbooks, L"Add"));
    if (workbook)
        workbook->Release();
    workbook = r.takeObject();
    return status;
}

long CMSExcel::SaveAs(const wchar_t* path, int fileFormat)
{
    Var p(path), f{long(fileFormat)};
    // Needs no test of workbook, since a call on null returns E_FAIL by itself. The format number
    // is passed on unchanged.
    return record(call(kMethod, nullptr, workbook, L"SaveAs", {&p, &f}));
}

long CMSExcel::ProtectExcelWorkbook(const wchar_t* password)
{
    if (!app || !workbook)
        return E_FAIL;
    Var p(password);
    return record(call(kMethod, nullptr, workbook, L"Protect", {&p}));
}

long CMSExcel::UnProtectExcelWorkbook(const wchar_t* password)
{
    if (!app || !workbook)
        return E_FAIL;
    Var p(password);
    return record(call(kMethod, nullptr, workbook, L"Unprotect", {&p}));
}

namespace {
// Sheets are counted from 1. The caller owns the returned reference, and null after a failed
// lookup makes the caller's next call fail. Being no member, the function writes the status
// through x.
IDispatch* sheetOf(CMSExcel& x, IDispatch* workbook, int sheet)
{
    HRESULT hr;
    Ref sheets(getObject(&hr, workbook, L"Sheets"));
    x.status = hr;
    Var i{long(sheet)};
    IDispatch* s = getObject(&hr, sheets.get(), L"Item", {&i});
    x.status = hr;
    return s;
}
} // namespace

long CMSExcel::ProtectExcelSheet(int sheet, const wchar_t* password)
{
    if (!app || !workbook)
        return E_FAIL;
    Ref s(sheetOf(*this, workbook, sheet));
    Var p(password);
    return record(call(kMethod, nullptr, s.get(), L"Protect", {&p}));
}

long CMSExcel::UnProtectExcelSheet(int sheet, const wchar_t* password)
{
    if (!app || !workbook)
        return E_FAIL;
    Ref s(sheetOf(*this, workbook, sheet));
    Var p(password);
    return record(call(kMethod, nullptr, s.get(), L"Unprotect", {&p}));
}

long CMSExcel::SetExcelSheetName(int sheet, const wchar_t* name)
{
    if (!app || !workbook)
        return E_FAIL;
    Ref s(sheetOf(*this, workbook, sheet));
    Var n(name);
    return record(call(kPut, nullptr, s.get(), L"Name", {&n}));
}

// ---------------------------------------------------------------------------
// Cells of the active sheet. Each records the status of its own calls, so
// that a refused value is not reported as the success of the step before.

namespace {
// Goes by the active sheet, whatever sheetIndex says, while the address-based methods use
// currentRange and sheetIndex. Row and column count from 1, so (3, 2) is B3. The caller owns the
// result.
IDispatch* cellOf(HRESULT* hr, IDispatch* app, int row, int column)
{
    Var r{long(row)}, c{long(column)};
    return getObject(hr, app, L"Cells", {&r, &c});
}
} // namespace

long CMSExcel::SetCellText(int row, int column, const wchar_t* text)
{
    if (!app)
        return E_FAIL;
    HRESULT hr;
    Ref cell(cellOf(&hr, app, row, column));
    record(hr);
    // The value is sent as text, and the spreadsheet interprets it as if typed, so "12" becomes a
    // number in a cell of general format.
    Var t(text);
    return record(call(kPut, nullptr, cell.get(), L"Value", {&t}));
}

long CMSExcel::SetActiveCell(int row, int column)
{
    if (!app)
        return E_FAIL;
    HRESULT hr;
    Ref cell(cellOf(&hr, app, row, column));
    record(hr);
    // Moves the selection the user sees. GetTbl relies on this to put the cursor back after
    // GetMergeRange has moved it.
    return record(call(kMethod, nullptr, cell.get(), L"Select"));
}

// Besides the position this refreshes sheetIndex, so range methods called afterwards work on the
// sheet that is active now. Row and column keep the caller's values where a read fails, so callers
// should initialise them.
long CMSExcel::GetActiveCell(int& row, int& column)
{
    if (!app)
        return E_FAIL;
    HRESULT hr;
    Ref sheet(getObject(&hr, app, L"ActiveSheet"));
    record(hr);
    if (sheet) {
        Var index;
        if (SUCCEEDED(record(call(kGet, &index, sheet.get(), L"Index"))))
            index.integer(&sheetIndex);
    }
    Ref cell(getObject(&hr, app, L"ActiveCell"));
    record(hr);
    if (!cell)
        return status;
    Var r, c;
    if (SUCCEEDED(record(call(kGet, &r, cell.get(), L"Row"))))
        r.integer(&row);
    if (SUCCEEDED(record(call(kGet, &c, cell.get(), L"Column"))))
        c.integer(&column);
    return status;
}

long CMSExcel::SetActiveCellText(const wchar_t* text)
{
    if (!app)
        return E_FAIL;
    HRESULT hr;
    Ref active(getObject(&hr, app, L"ActiveCell"));
    record(hr);
    // Cells count from 1, so these zeros name no cell: if the position cannot be read, the lookup
    // below fails and nothing is written elsewhere.
    int row = 0, column = 0;
    Var r, c;
    if (SUCCEEDED(record(call(kGet, &r, active.get(), L"Row"))))
        r.integer(&row);
    if (SUCCEEDED(record(call(kGet, &c, active.get(), L"Column"))))
        c.integer(&column);
    Ref cell(cellOf(&hr, app, row, column));
    record(hr);
    Var t(text);
    return record(call(kPut, nullptr, cell.get(), L"Value", {&t}));
}

long CMSExcel::MoveCursor(int direction)
{
    if (!app || !workbook)
        return E_FAIL;
    HRESULT hr;
    // Takes the application from the workbook rather than from app, and uses it for both the
    // active cell and the new one.
    Ref application(getObject(&hr, workbook, L"Application"));
    record(hr);
    Ref active(getObject(&hr, application.get(), L"ActiveCell"));
    record(hr);
    if (!active)
        return status;
    int row = 1, column = 1;
    Var r, c;
    if (SUCCEEDED(record(call(kGet, &r, active.get(), L"Row"))))
        r.integer(&row);
    if (SUCCEEDED(record(call(kGet, &c, active.get(), L"Column"))))
        c.integer(&column);
    // 1 is left, 2 right, 3 up and 4 down. From B3, direction 1 goes to A3 and another 1 stays
    // there. Other values select the same cell again. Beyond the sheet's last row or column the
    // lookup fails and the selection stays.
    switch (direction) {
    case 1:
        if (column > 1)
            --column;
        break;
    case 2:
        ++column;
        break;
    case 3:
        if (row > 1)
            --row;
        break;
    case 4:
        ++row;
        break;
    default:
        break;
    }
    Ref cell(cellOf(&hr, application.get(), row, column));
    record(hr);
    return record(call(kMethod, nullptr, cell.get(), L"Select"));
}

long CMSExcel::GetCellText(int row, int column, CString& text)
{
    // Emptied before the connection test, so a failed call never leaves an old text behind.
    text.Empty();
    if (!app)
        return E_FAIL;
    HRESULT hr;
    Ref cell(cellOf(&hr, app, row, column));
    record(hr);
    Var value;
    if (SUCCEEDED(record(call(kGet, &value, cell.get(), L"Value"))))
        text = valueText(value.v);
    return status;
}

// ---------------------------------------------------------------------------
// Ranges of the current sheet.

void CMSExcel::currentRange(const wchar_t* address, IDispatch** range)
{
    // Resolves an address on the sheet numbered sheetIndex in the connected workbook, which need
    // not be the active sheet. The reference in *range belongs to the caller, who wraps it in a
    // Ref; it is null if a step failed.
    HRESULT hr;
    Ref sheets(getObject(&hr, workbook, L"Sheets"));
    record(hr);
    Var i{long(sheetIndex)};
    Ref sheet(getObject(&hr, sheets.get(), L"Item", {&i}));
    record(hr);
    Var a(address);
    *range = getObject(&hr, sheet.get(), L"Range", {&a});
    record(hr);
}

long CMSExcel::GetExcelValue(const wchar_t* address, CString& value)
{
    if (!app || !workbook)
        return E_FAIL;
    IDispatch* r = nullptr;
    currentRange(address, &r);
    Ref range(r);
    Var v;
    // On failure value keeps its old text, unlike in GetCellText. A range of several cells returns
    // an array, which valueText turns into an empty text.
    if (SUCCEEDED(record(call(kGet, &v, range.get(), L"Value"))))
        value = valueText(v.v);
    return status;
}

long CMSExcel::SetExcelValue(const wchar_t* address, const wchar_t* text, bool autoFit, int hAlign)
{
    if (!app || !workbook)
        return E_FAIL;
    IDispatch* r = nullptr;
    currentRange(address, &r);
    Ref range(r);
    // A range of several unmerged cells would take the text in each cell. ExportTbl therefore
    // merges the block before it calls this.
    Var t(text);
    // A value the sheet refuses (a text longer than a cell holds, a
    // protected sheet) is the call's outcome: the layout after it would
    // otherwise report success for a cell left as it was.
    if (HRESULT put = record(call(kPut, nullptr, range.get(), L"Value", {&t})); FAILED(put))
        return put;
    // Fitting measures the contents, so it has to follow the write. It resizes the entire columns
    // and rows the range touches, not just its own cells.
    if (autoFit) {
        HRESULT hr;
        Ref columns(getObject(&hr, range.get(), L"EntireColumn"));
        record(hr);
        record(call(kMethod, nullptr, columns.get(), L"AutoFit"));
        Ref rows(getObject(&hr, range.get(), L"EntireRow"));
        record(hr);
        record(call(kMethod, nullptr, rows.get(), L"AutoFit"));
    }
    // The vertical alignment is fixed at -4108, the value GetTbl treats as centred when it reads a
    // horizontal alignment.
    Var h{long(hAlign)}, v{long(-4108)};
    record(call(kPut, nullptr, range.get(), L"HorizontalAlignment", {&h}));
    return record(call(kPut, nullptr, range.get(), L"VerticalAlignment", {&v}));
}

long CMSExcel::SetExcelCellFormat(const wchar_t* address, const wchar_t* format)
{
    if (!app || !workbook)
        return E_FAIL;
    IDispatch* r = nullptr;
    currentRange(address, &r);
    Ref range(r);
    Var f(format);
    // The same property GetCellInfo reads to decide how a number is shown.
    return record(call(kPut, nullptr, range.get(), L"NumberFormat", {&f}));
}

long CMSExcel::SetExcelFont(const wchar_t* address, const wchar_t* fontName, int size,
                            unsigned long color, bool bold, bool italic)
{
    if (!app || !workbook)
        return E_FAIL;
    IDispatch* r = nullptr;
    currentRange(address, &r);
    Ref range(r);
    HRESULT hr;
    Ref font(getObject(&hr, range.get(), L"Font"));
    record(hr);
    // The colour keeps its bits in the cast to a signed number. The spreadsheet expects red in the
    // lowest byte, so 255 is pure red and 16711680 pure blue.
    Var n(fontName), s{long(size)}, c{long(LONG(color))}, b{long(bold ? 1 : 0)},
        i{long(italic ? 1 : 0)};
    // The settings are independent: one that is refused does not stop the next, and the returned
    // status is that of the last.
    record(call(kPut, nullptr, font.get(), L"Name", {&n}));
    record(call(kPut, nullptr, font.get(), L"Size", {&s}));
    record(call(kPut, nullptr, font.get(), L"Color", {&c}));
    record(call(kPut, nullptr, font.get(), L"Bold", {&b}));
    return record(call(kPut, nullptr, font.get(), L"Italic", {&i}));
}

long CMSExcel::SetExcelBackgroundColor(const wchar_t* address, unsigned long color, int pattern)
{
    if (!app || !workbook)
        return E_FAIL;
    IDispatch* r = nullptr;
    currentRange(address, &r);
    Ref range(r);
    HRESULT hr;
    Ref interior(getObject(&hr, range.get(), L"Interior"));
    record(hr);
    Var c{long(LONG(color))}, p{long(pattern)};
    record(call(kPut, nullptr, interior.get(), L"Color", {&c}));
    return record(call(kPut, nullptr, interior.get(), L"Pattern", {&p}));
}

long CMSExcel::SetExcelBorder(const wchar_t* address, int lineStyle)
{
    if (!app || !workbook)
        return E_FAIL;
    IDispatch* r = nullptr;
    currentRange(address, &r);
    Ref range(r);
    HRESULT hr;
    Ref borders(getObject(&hr, range.get(), L"Borders"));
    record(hr);
    Var weight{long(4)}, continuous{long(1)}, black{long(1)};
    // Edges are numbered as GetCellInfo reads them: 7 left, 8 top, 9 bottom, 10 right. Line style
    // 1 is the one it accepts as a border. Results of the single edges are not recorded.
    for (long edge : {7L, 8L, 9L, 10L}) {
        Var e(edge);
        Ref border(getObject(nullptr, borders.get(), L"Item", {&e}));
        call(kPut, nullptr, border.get(), L"Weight", {&weight});
        call(kPut, nullptr, border.get(), L"LineStyle", {&continuous});
        call(kPut, nullptr, border.get(), L"ColorIndex", {&black});
    }
    Var style{long(lineStyle)};
    // Runs last over the same outline. The caller's lineStyle is used here alone, and this call
    // gives the method's result.
    return record(call(kMethod, nullptr, range.get(), L"BorderAround", {&style}));
}

long CMSExcel::GetExcelBorder2(const wchar_t* address)
{
    if (!app || !workbook)
        return E_FAIL;
    IDispatch* r = nullptr;
    currentRange(address, &r);
    Ref range(r);
    HRESULT hr;
    Ref borders(getObject(&hr, range.get(), L"Borders"));
    record(hr);
    // Reads nothing back: it gives the right edge of the range weight 4 and colour index 3. The
    // returned status covers the lookups, not these two settings.
    Var right{long(10)}, weight{long(4)}, red{long(3)};
    Ref border(getObject(nullptr, borders.get(), L"Item", {&right}));
    call(kPut, nullptr, border.get(), L"Weight", {&weight});
    call(kPut, nullptr, border.get(), L"ColorIndex", {&red});
    return status;
}

long CMSExcel::MergeExcelCells(const wchar_t* address)
{
    if (!app || !workbook)
        return E_FAIL;
    IDispatch* r = nullptr;
    currentRange(address, &r);
    Ref range(r);
    // Merging keeps the content of the upper left cell alone, so texts belong in the range after
    // this call, as ExportTbl orders it.
    return record(call(kMethod, nullptr, range.get(), L"Merge"));
}

long CMSExcel::SetRowHt(const wchar_t* address, int lines)
{
    if (!app || !workbook)
        return E_FAIL;
    IDispatch* r = nullptr;
    currentRange(address, &r);
    Ref range(r);
    HRESULT hr;
    Ref rows(getObject(&hr, range.get(), L"Rows"));
    record(hr);
    // Heights are in points, 20 for a line, so 3 lines give 60. Every row of the range gets the
    // full height, which is why ExportTbl calls this for cells of one row. It must follow
    // SetExcelValue, whose fitting would set the height anew. A row cannot exceed about 409
    // points, so 21 lines, 420 points, are refused.
    Var h(20.0 * lines);
    return record(call(kPut, nullptr, rows.get(), L"RowHeight", {&h}));
}

long CMSExcel::AutoFitExcelColumn(const wchar_t* columns)
{
    if (!app || !workbook)
        return E_FAIL;
    HRESULT hr;
    // The same path as currentRange, but ending in Columns, which takes column letters such as
    // "A:C" instead of cell addresses.
    Ref sheets(getObject(&hr, workbook, L"Sheets"));
    record(hr);
    Var i{long(sheetIndex)};
    Ref sheet(getObject(&hr, sheets.get(), L"Item", {&i}));
    record(hr);
    Var a(columns);
    Ref range(getObject(&hr, sheet.get(), L"Columns", {&a}));
    record(hr);
    Ref entire(getObject(&hr, range.get(), L"EntireColumn"));
    record(hr);
    return record(call(kMethod, nullptr, entire.get(), L"AutoFit"));
}

long CMSExcel::AddExcelChart(const wchar_t* dataAddress, const wchar_t* title, int chartType,
                             int left, int top, int width, int height, int dataSheet,
                             int chartSheet)
{
    if (!app || !workbook)
        return E_FAIL;
    // The steps below have no early exit: if the chart cannot be created, its pointer is null, the
    // later calls fail on it and the last one returns that failure.
    HRESULT hr;
    Ref sheets(getObject(&hr, workbook, L"Sheets"));
    record(hr);
    // Data and chart may lie on different sheets, both given by their number from 1 and
    // independent of sheetIndex.
    Var ds{long(dataSheet)}, cs{long(chartSheet)};
    Ref data(getObject(&hr, sheets.get(), L"Item", {&ds}));
    record(hr);
    Ref target(getObject(&hr, sheets.get(), L"Item", {&cs}));
    record(hr);
    Var a(dataAddress);
    Ref range(getObject(&hr, data.get(), L"Range", {&a}));
    record(hr);
    Ref objects(getObject(&hr, target.get(), L"ChartObjects"));
    record(hr);
    Var l{double(left)}, t{double(top)}, w{double(width)}, h{double(height)};
    Var made;
    // Automation looks names up without regard to case, so "ADD" finds the Add method. The new
    // object comes back in made and is moved into a Ref.
    record(call(kMethod, &made, objects.get(), L"ADD", {&l, &t, &w, &h}));
    Ref chartObject(made.takeObject());
    Ref chart(getObject(&hr, chartObject.get(), L"Chart"));
    record(hr);
    // The variant holds a reference besides the one in range, and both release their own. It is
    // used again for SetSourceData at the end.
    Var source = Var::object(range.get());
    record(call(kMethod, nullptr, chart.get(), L"ChartWizard", {&source}));
    // A chart has no ChartTitle object until HasTitle is true, so this must come before the
    // title's text and font.
    Var yes = Var::boolean(true);
    record(call(kPut, nullptr, chart.get(), L"HasTitle", {&yes}));
    Ref chartTitle(getObject(&hr, chart.get(), L"ChartTitle"));
    record(hr);
    Var chars;
    record(call(kMethod, &chars, chartTitle.get(), L"Characters"));
    Ref characters(chars.takeObject());
    Var text(title);
    record(call(kPut, nullptr, characters.get(), L"Text", {&text}));
    Ref font(getObject(&hr, chartTitle.get(), L"Font"));
    record(hr);
    Var arial(L"Arial"), size{long(10)}, black{long(0)}, no{long(0)};
    record(call(kPut, nullptr, font.get(), L"Name", {&arial}));
    record(call(kPut, nullptr, font.get(), L"Size", {&size}));
    record(call(kPut, nullptr, font.get(), L"Color", {&black}));
    record(call(kPut, nullptr, font.get(), L"Bold", {&no}));
    record(call(kPut, nullptr, font.get(), L"Italic", {&no}));
    Var type{long(chartType)};
    record(call(kPut, nullptr, chart.get(), L"ChartType", {&type}));
    Var byColumns{long(1)};
    return record(call(kMethod, nullptr, chart.get(), L"SetSourceData", {&source, &byColumns}));
}

// ---------------------------------------------------------------------------
// Cells, selection and addresses.

long CMSExcel::GetCellInfo(int row, int column, int& leftBorder, int& rightBorder, int& topBorder,
                           int& bottomBorder, int& hAlign, int& vAlign, double& width,
                           double& height, CString& text)
{
    if (!app)
        return E_FAIL;
    // Outputs are reset after the connection test, so without a connection they stay as they were.
    // The two alignments are not reset at all and keep the caller's values if they cannot be read;
    // GetTbl starts them at 0.
    text.Empty();
    leftBorder = rightBorder = topBorder = bottomBorder = 0;
    width = height = 0;
    HRESULT hr;
    Ref cell(cellOf(&hr, app, row, column));
    record(hr);

    // A number format is any but the general one (in either language) and
    // text ("@"); a number under it reads as the spreadsheet shows it.
    Var nf;
    record(call(kGet, &nf, cell.get(), L"NumberFormat"));
    std::wstring format = nf.converted();
    // From here on an empty format means that the value is converted plainly.
    if (format.empty() || qv::text::sameTextNoCase(format, L"General") ||
        qv::text::sameTextNoCase(format, L"G/표준") || format == L"@")
        format.clear();

    Var value;
    if (SUCCEEDED(record(call(kGet, &value, cell.get(), L"Value")))) {
        VARTYPE vt = value.v.vt;
        std::wstring shown;
        // Applies to numbers alone: dates, currency and texts take the plain conversion even under
        // a format, and so does a number that cellNumberText cannot handle.
        if (!format.empty() && (vt == VT_I4 || vt == VT_R4 || vt == VT_R8) &&
            dnx::cellNumberText(value.real(), format, &shown))
            text = shown;
        else
            text = value.converted();
    }

    // Width and height are in points and stay 0 when unreadable. GetTbl uses them directly as the
    // sizes of its grid.
    Var w, h, ha, va;
    if (SUCCEEDED(record(call(kGet, &w, cell.get(), L"Width"))))
        width = w.real();
    if (SUCCEEDED(record(call(kGet, &h, cell.get(), L"Height"))))
        height = h.real();
    if (SUCCEEDED(record(call(kGet, &ha, cell.get(), L"HorizontalAlignment"))))
        ha.integer(&hAlign);
    if (SUCCEEDED(record(call(kGet, &va, cell.get(), L"VerticalAlignment"))))
        va.integer(&vAlign);

    Ref borders(getObject(&hr, cell.get(), L"Borders"));
    record(hr);
    // Ordered by edge number, not by parameter order: edge 9 goes to weights[2], the bottom
    // border, and edge 10 to the right one.
    int* weights[4] = {&leftBorder, &topBorder, &bottomBorder, &rightBorder};
    for (int edge = 7; edge <= 10; ++edge) {
        Var e{long(edge)};
        Ref border(getObject(nullptr, borders.get(), L"Item", {&e}));
        Var style;
        int lineStyle = 0;
        // Any style but 1, such as a dashed line, leaves the border at 0, and GetTbl then draws no
        // line there.
        if (FAILED(call(kGet, &style, border.get(), L"LineStyle")) || !style.integer(&lineStyle) ||
            lineStyle != 1)
            continue;
        Var weight, color;
        // The weight marks the border as present. It may be negative for some thicknesses, so
        // GetTbl tests for non-zero instead of positive.
        if (SUCCEEDED(call(kGet, &weight, border.get(), L"Weight")))
            weight.integer(weights[edge - 7]);
        call(kGet, &color, border.get(), L"ColorIndex");
    }
    return status;
}

bool CMSExcel::usedEnd(int* lastRow, int* lastColumn)
{
    if (!app)
        return false;
    // None of these calls are recorded, so a failure here leaves status alone. It shows in the
    // return value, and GetTbl then reads the block at its full size.
    Ref sheet(getObject(nullptr, app, L"ActiveSheet"));
    Ref used(getObject(nullptr, sheet.get(), L"UsedRange"));
    Ref rowSet(getObject(nullptr, used.get(), L"Rows"));
    Ref columnSet(getObject(nullptr, used.get(), L"Columns"));
    Var r, c, nr, nc;
    // Left unset on purpose of the chain below: they are used only after all four reads succeeded,
    // and otherwise the caller's outputs stay untouched. A used range need not start at the first
    // row: from row 3 with 10 rows it ends at 3 + 10 - 1 = 12.
    int row, column, rows, columns;
    if (FAILED(call(kGet, &r, used.get(), L"Row")) || !r.integer(&row) ||
        FAILED(call(kGet, &c, used.get(), L"Column")) || !c.integer(&column) ||
        FAILED(call(kGet, &nr, rowSet.get(), L"Count")) || !nr.integer(&rows) ||
        FAILED(call(kGet, &nc, columnSet.get(), L"Count")) || !nc.integer(&columns))
        return false;
    *lastRow = row + rows - 1;
    *lastColumn = column + columns - 1;
    return true;
}

long CMSExcel::GetMergeRange(int row, int column, CString& address)
{
    if (!app || !workbook)
        return E_FAIL;
    HRESULT hr;
    Ref cell(cellOf(&hr, app, row, column));
    record(hr);
    Var merged;
    record(call(kGet, &merged, cell.get(), L"MergeCells"));
    // A true value converts to "-1". A cell outside merged areas gives another text and a failed
    // read an empty one; both mean no area, and the selection has not moved.
    if (merged.converted() != L"-1") {
        address.Empty();
        return status;
    }
    // Selecting a merged cell selects the whole area.
    record(call(kMethod, nullptr, cell.get(), L"Select"));
    // The address comes in absolute form, such as $B$2:$D$4, which GetRangeNum can split. The
    // selection stays on the area, so the caller has to put it back.
    Ref selection(getObject(&hr, app, L"Selection"));
    record(hr);
    Var a;
    if (SUCCEEDED(record(call(kGet, &a, selection.get(), L"Address"))))
        address = a.converted();
    return status;
}

long CMSExcel::GetRange(int& rows, int& columns, CString& address)
{
    if (!app || !workbook)
        return E_FAIL;
    HRESULT hr;
    Ref selection(getObject(&hr, app, L"Selection"));
    record(hr);
    Ref rowSet(getObject(&hr, selection.get(), L"Rows"));
    record(hr);
    Ref columnSet(getObject(&hr, selection.get(), L"Columns"));
    record(hr);
    // Counts stay 0 when the selection is not a range of cells, a chart for example, because Rows
    // and Columns then cannot be read.
    rows = 0;
    columns = 0;
    address.Empty();
    Var a, r, c;
    if (SUCCEEDED(record(call(kGet, &a, selection.get(), L"Address"))))
        address = a.converted();
    if (SUCCEEDED(record(call(kGet, &r, rowSet.get(), L"Count"))))
        r.integer(&rows);
    if (SUCCEEDED(record(call(kGet, &c, columnSet.get(), L"Count"))))
        c.integer(&columns);
    return status;
}

int CMSExcel::GetSelectedCell(int& row, int& column, CString& columnLetters)
{
    // Its result is not examined and the method returns 1 regardless, so row and column should
    // hold usable values before the call.
    GetActiveCell(row, column);
    wchar_t letters[20];
    Num2Alpha(column, letters);
    columnLetters = letters;
    return 1;
}

int CMSExcel::GetSelectedRange(int& row, int& column, int& rows, int& columns, CString& address,
                               CString& firstLetters, CString& lastLetters)
{
    // Read first as the fallback position. The active cell can be any corner of a selection, so a
    // range address below replaces it with the upper left corner.
    GetActiveCell(row, column);
    GetRange(rows, columns, address);
    int r1, c1, r2, c2;
    wchar_t letters[20];
    // A single cell such as $B$3 has just two parts and is not accepted, so the other branch uses
    // the active cell's column for both ends.
    if (GetRangeNum(address, r1, c1, r2, c2)) {
        row = r1;
        column = c1;
        Num2Alpha(c1, letters);
        firstLetters = letters;
        Num2Alpha(c2, letters);
        lastLetters = letters;
    } else {
        Num2Alpha(column, letters);
        firstLetters = letters;
        lastLetters = letters;
    }
    return 1;
}

int CMSExcel::GetRangeStr(int firstRow, int firstColumn, int lastRow, int lastColumn,
                          CString& address)
{
    wchar_t first[20], last[20];
    // Builds the relative form: (2, 2, 4, 4) gives "B2:D4". GetRangeNum does not read that form
    // back, because it splits at the dollar signs.
    Num2Alpha(firstColumn, first);
    Num2Alpha(lastColumn, last);
    address.Format(L"%s%d:%s%d", static_cast<const wchar_t*>(first), firstRow,
                   static_cast<const wchar_t*>(last), lastRow);
    return 1;
}

int CMSExcel::GetRangeNum(CString address, int& firstRow, int& firstColumn, int& lastRow,
                          int& lastColumn)
{
    // wcstok writes terminators into the text it splits, so it works on this copy.
    std::wstring text = address.str();
    std::vector<std::wstring> parts;
    wchar_t* state = nullptr;
    for (wchar_t* t = std::wcstok(text.data(), L"$:", &state); t;
         t = std::wcstok(nullptr, L"$:", &state))
        parts.emplace_back(t);
    // "$B$2:$D$4" splits into B, 2, D, 4, the column before the row. Whole columns, "$A:$C", give
    // two parts and a selection of two separate blocks gives eight; both return 0 and leave the
    // outputs unchanged.
    if (parts.size() != 4)
        return 0;
    firstColumn = Alpha2Num(parts[0].c_str());
    firstRow = int(std::wcstol(parts[1].c_str(), nullptr, 10));
    lastColumn = Alpha2Num(parts[2].c_str());
    lastRow = int(std::wcstol(parts[3].c_str(), nullptr, 10));
    return 1;
}

int CMSExcel::Alpha2Num(const wchar_t* letters)
{
    if (!letters)
        return 0;
    long long v = 0;
    // Letters act as digits from 1 to 26: "AB" is 1 * 26 + 2 = 28. Reading stops at the first
    // character not above code 64, so digits end it and "AB12" also gives 28. An empty text gives
    // 0.
    for (const wchar_t* p = letters; *p > 64; ++p) {
        v = v * 26 + (long long)(qv::text::foldCase(*p)) - (L'a' - 1);
        // A long run of letters is held at the largest int rather than
        // overflowing.
        if (v > INT_MAX)
            return INT_MAX;
    }
    return int(v);
}

// Reverses Alpha2Num. The buffer needs room for up to 19 letters and the terminator. Zero and
// negative numbers give an empty text.
void CMSExcel::Num2Alpha(int number, wchar_t* out)
{
    wchar_t reversed[20];
    int n = 0;
    while (number > 0 && n < 19) {
        // There is no digit for zero, so a remainder of 0 is written as Z and one is taken from
        // the rest. 52 gives Z, then 52 / 26 - 1 = 1 gives A, read backwards as "AZ"; 28 gives B,
        // then A, so "AB".
        int r = number % 26;
        if (r != 0) {
            reversed[n++] = wchar_t(64 + r);
            number /= 26;
        } else {
            reversed[n++] = L'Z';
            number = number / 26 - 1;
        }
    }
    for (int i = 0; i < n; ++i)
        out[i] = reversed[n - 1 - i];
    out[n] = L'\0';
}
