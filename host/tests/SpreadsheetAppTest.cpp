// SpreadsheetAppTest.cpp - late-bound automation and the in-process
// spreadsheet application: variants and their conversions, the class in the
// registry and the running-object table, member look-up, the main window,
// the object model's rules (numbers from text, merged areas, shared border
// lines, protection), and workbooks exchanged with an independent
// spreadsheet library in both directions; damaged files are refused.
#include "HostOle.h"
#include "HostText.h"
#include "HostWindow.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// ---- A small automation client.

struct V {
    // Owned by the wrapper and cleared with it. An object pointer stored here by hand needs a
    // reference of its own, as the chart test shows.
    VARIANT v;
    V() { VariantInit(&v); }
    V(long i) : V() { v.vt = VT_I4, v.lVal = LONG(i); }
    // Without this overload V(1) would not compile, because int converts equally well to long and
    // to double. It makes whole literals VT_I4.
    V(int i) : V(long(i)) {}
    V(double d) : V() { v.vt = VT_R8, v.dblVal = d; }
    V(const wchar_t* s) : V() { v.vt = VT_BSTR, v.bstrVal = SysAllocString(s); }
    // A full copy: the string is duplicated or the object gets another reference, so both sides
    // can clear their own. Passing a V in a braced argument list relies on it.
    V(const V& o) : V() { VariantCopy(&v, &o.v); }
    V& operator=(const V&) = delete;
    ~V() { VariantClear(&v); }
    // Gives the value as text for comparison without changing it. A value that has no text gives a
    // marker, so the comparison fails visibly and does not match an empty text.
    std::wstring text() const
    {
        VARIANT t;
        VariantInit(&t);
        if (FAILED(VariantChangeType(&t, &v, 0, VT_BSTR)))
            return L"<no text>";
        // Taken by its stored length, so a zero character inside the text does not cut it short.
        std::wstring s(t.bstrVal, SysStringLen(t.bstrVal));
        VariantClear(&t);
        return s;
    }
};

// Calls a member by name as a late-bound client does: look up the number, then invoke by it. Every
// other helper goes through here, so the result tells where a call failed: DISP_E_UNKNOWNNAME from
// the look-up, DISP_E_MEMBERNOTFOUND from the call itself.
HRESULT invoke(IDispatch* o, WORD kind, const wchar_t* name, std::initializer_list<V> args,
               VARIANT* result, std::wstring* reason = nullptr)
{
    // The look-up takes pointers to writable text, so the name is copied first.
    std::wstring n = name;
    LPOLESTR names = n.data();
    DISPID id = 0;
    HRESULT hr = o->GetIDsOfNames(IID_NULL, &names, 1, 0, &id);
    if (FAILED(hr))
        return hr;
    // Automation expects the last argument first: {row, column} is handed over as column, row.
    // These are plain copies of the VARIANT structures. The argument list still owns their
    // contents, so they must not be cleared here.
    std::vector<VARIANT> rev;
    for (auto it = args.end(); it != args.begin();)
        rev.push_back((--it)->v);
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS p{rev.data(), nullptr, UINT(rev.size()), 0};
    // A property put has to name its new value with this special number, or the callee would take
    // it for an ordinary positional argument.
    if (kind == DISPATCH_PROPERTYPUT) {
        p.cNamedArgs = 1;
        p.rgdispidNamedArgs = &put;
    }
    // Zeroed, so the two strings freed below are null when the call reports nothing. SysFreeString
    // accepts null.
    EXCEPINFO info{};
    hr = o->Invoke(id, IID_NULL, 0, kind, &p, result, &info, nullptr);
    // Without a description the caller's text stays as it was. A test that reuses one string for
    // several calls may be looking at an older reason.
    if (reason && info.bstrDescription)
        *reason = info.bstrDescription;
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    return hr;
}

// An object reference, released at scope end.
struct Obj {
    // An owned reference or null. Null also results when a member's answer was no object, so a
    // test that is to go on checks it first.
    IDispatch* p = nullptr;
    Obj() = default;
    // Takes over the caller's reference without adding one.
    explicit Obj(IDispatch* d) : p(d) {}
    Obj(Obj&& o) noexcept : p(o.p) { o.p = nullptr; }
    // Swapping hands the old reference to the temporary on the right, which releases it when it
    // dies. The protection test uses this to point sheet at the reopened book.
    Obj& operator=(Obj&& o) noexcept
    {
        std::swap(p, o.p);
        return *this;
    }
    ~Obj()
    {
        if (p)
            p->Release();
    }
    // Reads a property that gives an object. A failure is recorded and the test goes on, with an
    // empty Obj in place of the object.
    Obj get(const wchar_t* name, std::initializer_list<V> args = {}) const
    {
        V r;
        HRESULT hr = invoke(p, DISPATCH_PROPERTYGET, name, args, &r.v);
        EXPECT_EQ(hr, S_OK) << "get " << std::string(name, name + std::wcslen(name));
        if (r.v.vt != VT_DISPATCH)
            return Obj();
        Obj o(r.v.pdispVal);
        // The reference has moved into o. Marking the variant empty keeps its destructor from
        // releasing the object a second time.
        r.v.vt = VT_EMPTY;
        return o;
    }
    // The same as get, but invoked as a method. A method without an object as its result gives an
    // empty Obj, which callers simply drop.
    Obj call(const wchar_t* name, std::initializer_list<V> args = {}) const
    {
        V r;
        EXPECT_EQ(invoke(p, DISPATCH_METHOD, name, args, &r.v), S_OK);
        if (r.v.vt != VT_DISPATCH)
            return Obj();
        Obj o(r.v.pdispVal);
        r.v.vt = VT_EMPTY;
        return o;
    }
    V value(const wchar_t* name, std::initializer_list<V> args = {}) const
    {
        V r;
        EXPECT_EQ(invoke(p, DISPATCH_PROPERTYGET, name, args, &r.v), S_OK);
        return r;
    }
    // Does not check the result itself, since many tests expect a put to be refused and look at
    // the code and the reason.
    HRESULT put(const wchar_t* name, V value, std::wstring* reason = nullptr) const
    {
        return invoke(p, DISPATCH_PROPERTYPUT, name, {value}, nullptr, reason);
    }
};

// Gives each test a registered application, an initialized apartment and an empty folder for its
// workbooks.
class SpreadsheetApp : public TempHome {
protected:
    // The base comes first, because registering writes to the registry, whose hives lie under the
    // temporary home.
    void SetUp() override
    {
        TempHome::SetUp();
        ASSERT_TRUE(host::registerSpreadsheetApplication());
        // SUCCEEDED and not S_OK, as a thread that is already initialized answers S_FALSE.
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        dir = home / "books";
        fs::create_directories(dir);
    }
    // An application outlives the client's references, so it has to be ended here or the next test
    // would find it running. That happens while the apartment is still open, and the home goes
    // last.
    void TearDown() override
    {
        host::endRunningObjects();
        CoUninitialize();
        TempHome::TearDown();
    }
    // Starts the application the way a client does, from its name through the class in the
    // registry. If that fails the result holds null.
    Obj start()
    {
        CLSID clsid{};
        EXPECT_EQ(CLSIDFromProgID(L"Excel.Application", &clsid), S_OK);
        IDispatch* d = nullptr;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                                   reinterpret_cast<void**>(&d)),
                  S_OK);
        return Obj(d);
    }
    // The command passes through a shell, so callers put single quotes around their paths. The
    // error output is joined to the normal output, and a failing command shows its own message in
    // the test's report.
    static std::string run(const std::string& command)
    {
        std::string out;
        FILE* f = popen((command + " 2>&1").c_str(), "r");
        char buf[4096];
        // Reads to the end before closing. A program still writing to a closed pipe would fail for
        // that reason alone.
        for (std::size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;)
            out.append(buf, n);
        EXPECT_EQ(pclose(f), 0) << out;
        return out;
    }
    // The argument text starts with the script's file name, which is joined to the test data
    // folder.
    static std::string script(const std::string& args)
    {
        return run("/usr/bin/python3 " SUITE_TEST_DATA_DIR "/" + args);
    }
    fs::path dir;
};

// Turns the bytes of a host path or a script's output into the wide text that automation takes.
std::wstring w(const std::string& s)
{
    return hostBytesToWideLossy(65001, s);
}

} // namespace

// ---- Strings and variants.

TEST(Variants, ConvertAsAutomationDoes)
{
    // One conversion: where the status is not S_OK, the text and the number are not looked at.
    struct Row {
        const char* name;
        V in;
        VARTYPE to;
        HRESULT status;
        std::wstring text; // for VT_BSTR results
        double number;     // for numeric results
    };
    // The two by-reference variants below point at this flag and at the string s. Both must live
    // until the rows have been used.
    VARIANT_BOOL yes = VARIANT_TRUE;
    V byRefBool;
    // A by-reference variant owns nothing, so clearing one frees neither target. That is why s is
    // freed by hand after the loop.
    byRefBool.v.vt = VT_BOOL | VT_BYREF;
    byRefBool.v.pboolVal = &yes;
    BSTR s = SysAllocString(L"by reference");
    V byRefText;
    byRefText.v.vt = VT_BSTR | VT_BYREF;
    byRefText.v.pbstrVal = &s;
    // True is stored as -1, which is where the text "-1" comes from. Several refused texts (0x1A,
    // inf, nan) are ones the C library's number reader would accept, so the conversion needs
    // stricter rules. 1e400 is beyond the largest double, about 1.8e308, and 3e10 is beyond the
    // 2147483647 of a 32-bit integer.
    const Row rows[] = {
        {"double to shortest text", V(2.5), VT_BSTR, S_OK, L"2.5", 0},
        {"integer to text", V(42), VT_BSTR, S_OK, L"42", 0},
        {"Boolean to -1", byRefBool, VT_BSTR, S_OK, L"-1", 0},
        {"string by reference", byRefText, VT_BSTR, S_OK, L"by reference", 0},
        {"empty to empty text", V(), VT_BSTR, S_OK, L"", 0},
        {"numeric text to double", V(L" 3.25 "), VT_R8, S_OK, L"", 3.25},
        {"double rounds to integer", V(2.6), VT_I4, S_OK, L"", 3},
        {"text that is no number", V(L"3.25m"), VT_R8, DISP_E_TYPEMISMATCH, L"", 0},
        {"plain decimal with an exponent", V(L"-1.5e3"), VT_R8, S_OK, L"", -1500},
        {"hexadecimal text", V(L"0x1A"), VT_R8, DISP_E_TYPEMISMATCH, L"", 0},
        {"infinity", V(L"inf"), VT_R8, DISP_E_TYPEMISMATCH, L"", 0},
        {"not a number", V(L"nan"), VT_R8, DISP_E_TYPEMISMATCH, L"", 0},
        {"beyond a double", V(L"1e400"), VT_R8, DISP_E_TYPEMISMATCH, L"", 0},
        {"integer out of range", V(3e10), VT_I4, DISP_E_TYPEMISMATCH, L"", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        V out;
        ASSERT_EQ(VariantChangeType(&out.v, &r.in.v, 0, r.to), r.status);
        if (r.status != S_OK)
            continue;
        ASSERT_EQ(out.v.vt, r.to);
        // The member read has to match the type asked for, since the members of a variant share
        // their storage.
        if (r.to == VT_BSTR)
            EXPECT_EQ(std::wstring(out.v.bstrVal, SysStringLen(out.v.bstrVal)), r.text);
        else if (r.to == VT_R8)
            EXPECT_EQ(out.v.dblVal, r.number);
        else
            EXPECT_EQ(out.v.lVal, r.number);
    }
    SysFreeString(s);
    // The length is stored with the string, so the zero in the middle counts: 3, where a search
    // for the terminator would find 1.
    BSTR embedded = SysAllocStringLen(L"a\0b", 3);
    EXPECT_EQ(SysStringLen(embedded), 3u);
    SysFreeString(embedded);
}

// ---- The class, the running-object table and the window.

TEST_F(SpreadsheetApp, RunsFromStartToQuitWhateverTheClientHolds)
{
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(L"excel.application", &clsid), S_OK); // letter case ignored
    IUnknown* running = nullptr;
    // Registering the class does not start it, so there is nothing to attach to yet.
    EXPECT_EQ(GetActiveObject(clsid, nullptr, &running), MK_E_UNAVAILABLE);

    CoUninitialize(); // outside the apartment nothing starts
    IDispatch* d = nullptr;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                               reinterpret_cast<void**>(&d)),
              CO_E_NOTINITIALIZED);
    // Restores the balance: the fixture's TearDown uninitializes once more.
    CoInitialize(nullptr);

    {
        Obj app = start();
        ASSERT_NE(app.p, nullptr);
    } // the client lets go: the application keeps running
    // The only client reference is gone, so this one comes from the running-object table, which
    // keeps the application reachable.
    ASSERT_EQ(GetActiveObject(clsid, nullptr, &running), S_OK);
    Obj attached;
    // The query adds a reference that attached then owns. The one in running is separate and is
    // released right after.
    ASSERT_EQ(running->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&attached.p)), S_OK);
    running->Release();
    EXPECT_EQ(invoke(attached.p, DISPATCH_METHOD, L"Quit", {}, nullptr), S_OK);
    EXPECT_EQ(GetActiveObject(clsid, nullptr, &running), MK_E_UNAVAILABLE);
    // A client still holding the ended application is told so.
    V r;
    // The reference is still valid to call through, but the application behind it has ended. It
    // answers with an error and does not start again.
    EXPECT_EQ(invoke(attached.p, DISPATCH_PROPERTYGET, L"Workbooks", {}, &r.v), E_UNEXPECTED);

    // With the class taken out of the registry, its name no longer leads to a class number.
    ASSERT_TRUE(host::unregisterSpreadsheetApplication());
    EXPECT_EQ(CLSIDFromProgID(L"Excel.Application", &clsid), CO_E_CLASSSTRING);
}

TEST_F(SpreadsheetApp, MembersAreFoundWithoutRegardToCase)
{
    Obj app = start();
    std::wstring name = L"VISIBLE";
    LPOLESTR n = name.data();
    DISPID id = 0;
    // The look-up is called directly here, to see the number it leaves behind as well as its
    // result.
    EXPECT_EQ(app.p->GetIDsOfNames(IID_NULL, &n, 1, 0, &id), S_OK);
    name = L"NoSuchMember";
    n = name.data();
    EXPECT_EQ(app.p->GetIDsOfNames(IID_NULL, &n, 1, 0, &id), DISP_E_UNKNOWNNAME);
    // id held a valid number from the call before. A failed look-up must overwrite it, or a
    // careless client would call the earlier member.
    EXPECT_EQ(id, DISPID_UNKNOWN);
    Obj book = app.get(L"workbooks").call(L"ADD");
    EXPECT_EQ(book.value(L"name").text(), L"Book1");
    // Each object knows its own members only, and how each is called: a
    // property only read, or a method, takes no put.
    Obj cell = app.get(L"ActiveSheet").get(L"Range", {V(L"B2")});
    V r;
    // Underline is not among the members this font offers, so the name already fails in the
    // look-up.
    EXPECT_EQ(invoke(cell.get(L"Font").p, DISPATCH_PROPERTYGET, L"Underline", {}, &r.v),
              DISP_E_UNKNOWNNAME);
    // These names are known, so the look-up succeeds and the refusal comes from the call: the
    // member exists but takes no new value.
    EXPECT_EQ(cell.put(L"Address", V(L"C3")), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(book.put(L"Name", V(L"other")), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(app.put(L"Quit", V(1)), DISP_E_MEMBERNOTFOUND);
    // Reading both back shows that the refused puts left the address and the name alone.
    EXPECT_EQ(cell.value(L"Address").text(), L"$B$2");
    EXPECT_EQ(book.value(L"Name").text(), L"Book1");
    EXPECT_EQ(cell.get(L"Font").put(L"Italic", V(1)), S_OK);
    EXPECT_EQ(cell.get(L"Font").value(L"Bold").text(), L"0") << "the member asked, not another";
}

namespace {
// How a member is reached in the table below: a property read without
// arguments, a property read and written, or anything else (a method, or a
// property that needs an argument), which is only looked up here: the
// tests of each behaviour call those.
enum class Use { Read, ReadWrite, Other };
// A member in a class's table. Its use decides the checks: a put is refused unless it is
// ReadWrite, it is read unless it is Other, and only a ReadWrite one is written back.
struct MemberUse {
    const wchar_t* name;
    Use use;
};
} // namespace

// Works in two passes over the same table. The refusals come first and must leave the recorded
// state unchanged. The second pass writes values back, so it can run only after that comparison.
TEST_F(SpreadsheetApp, EachClassAnswersItsOwnMembersAndRefusesAnyOther)
{
    Obj app = start();
    Obj book = app.get(L"Workbooks").call(L"Add");
    Obj sheet = app.get(L"ActiveSheet");
    Obj cell = sheet.get(L"Range", {V(L"B2")});
    // The cell, its font and the chart get contents that differ from an untouched sheet, so a
    // wrongly accepted call has something to disturb.
    ASSERT_EQ(cell.put(L"Value", V(L"kept")), S_OK);
    ASSERT_EQ(cell.get(L"Font").put(L"Bold", V(1)), S_OK);
    Obj place = sheet.get(L"ChartObjects").call(L"Add", {V(10.0), V(20.0), V(300.0), V(200.0)});
    Obj chart = place.get(L"Chart");
    // The title is switched on before it is asked for, and its text becomes part of the recorded
    // state.
    ASSERT_EQ(chart.put(L"HasTitle", V(1)), S_OK);
    Obj title = chart.get(L"ChartTitle");
    ASSERT_EQ(title.put(L"Text", V(L"Slopes")), S_OK);

    // What a refused member could have changed, read through automation.
    auto state = [&] {
        // The objects are fetched again from their parents on each call, so the text describes
        // what the application holds at that moment.
        Obj b2 = sheet.get(L"Range", {V(L"B2")});
        Obj firstChart = sheet.get(L"ChartObjects").get(L"Item", {V(1)});
        std::wstring s;
        // The mark after each value keeps neighbours apart: without it "1" and "23" would read the
        // same as "12" and "3".
        for (const V& v :
             {app.get(L"Workbooks").value(L"Count"), app.get(L"ActiveWorkbook").value(L"Name"),
              book.get(L"Sheets").value(L"Count"), app.value(L"Visible"), sheet.value(L"Name"),
              sheet.value(L"ProtectContents"), b2.value(L"Value"), b2.value(L"NumberFormat"),
              b2.get(L"Font").value(L"Bold"), b2.get(L"Interior").value(L"Pattern"),
              b2.get(L"Borders").get(L"Item", {V(9)}).value(L"LineStyle"),
              sheet.get(L"ChartObjects").value(L"Count"), firstChart.value(L"Left"),
              firstChart.get(L"Chart").get(L"ChartTitle").value(L"Text")})
            s += v.text() + L"|";
        return s;
    };
    const std::wstring before = state();

    // The row refers to an object and does not hold it, because an Obj cannot be copied. The
    // objects are therefore named variables declared before the table and outlive it.
    struct Row {
        const char* cls;
        const Obj& object;
        std::vector<MemberUse> members;
        // Members of other classes, and a name of none.
        std::vector<const wchar_t*> unknown;
    };
    const Use R = Use::Read, RW = Use::ReadWrite, O = Use::Other;
    Obj workbooks = app.get(L"Workbooks");
    Obj sheets = book.get(L"Sheets");
    Obj font = cell.get(L"Font");
    Obj interior = cell.get(L"Interior");
    Obj borders = cell.get(L"Borders");
    Obj border = borders.get(L"Item", {V(9)});
    Obj places = sheet.get(L"ChartObjects");
    Obj characters = title.call(L"Characters");
    Obj titleFont = title.get(L"Font");
    const Row rows[] = {
        {"application",
         app,
         {{L"Workbooks", R},
          {L"ActiveWorkbook", R},
          {L"ActiveSheet", R},
          {L"ActiveCell", R},
          {L"Selection", R},
          {L"Cells", R},
          {L"Range", O},
          {L"Visible", RW},
          {L"Quit", O},
          {L"Name", R},
          {L"Sheets", R},
          {L"Worksheets", R},
          {L"Columns", R},
          {L"Rows", R}},
         {L"Value", L"Count", L"Close", L"NoSuchMember"}},
        {"workbooks",
         workbooks,
         {{L"Open", O}, {L"Add", O}, {L"Count", R}, {L"Item", O}, {L"Close", O}},
         {L"Quit", L"Name", L"Save", L"NoSuchMember"}},
        {"workbook",
         book,
         {{L"Sheets", R},
          {L"Worksheets", R},
          {L"Name", R},
          {L"FullName", R},
          {L"SaveAs", O},
          {L"Save", O},
          {L"Close", O},
          {L"Protect", O},
          {L"Unprotect", O},
          {L"ProtectStructure", R},
          {L"Application", R},
          {L"ActiveSheet", R},
          {L"Activate", O}},
         {L"Quit", L"Count", L"Add", L"Range", L"NoSuchMember"}},
        {"sheets",
         sheets,
         {{L"Item", O}, {L"Count", R}, {L"Add", O}},
         {L"Name", L"Delete", L"Range", L"NoSuchMember"}},
        {"worksheet",
         sheet,
         {{L"Name", RW},
          {L"Index", R},
          {L"Range", O},
          {L"Cells", R},
          {L"Columns", R},
          {L"Rows", R},
          {L"Protect", O},
          {L"Unprotect", O},
          {L"ProtectContents", R},
          {L"ChartObjects", R},
          {L"Activate", O},
          {L"Select", O},
          {L"UsedRange", R}},
         {L"Value", L"Delete", L"Save", L"NoSuchMember"}},
        {"range",
         cell,
         {{L"Value", RW},
          {L"Value2", RW},
          {L"Text", R},
          {L"NumberFormat", RW},
          {L"Font", R},
          {L"Interior", R},
          {L"Borders", R},
          {L"BorderAround", O},
          {L"Merge", O},
          {L"UnMerge", O},
          {L"MergeCells", RW},
          {L"MergeArea", R},
          {L"Select", O},
          {L"Activate", O},
          {L"Address", R},
          {L"Rows", R},
          {L"Columns", R},
          {L"Count", R},
          {L"Row", R},
          {L"Column", R},
          {L"RowHeight", RW},
          {L"ColumnWidth", RW},
          {L"EntireColumn", R},
          {L"EntireRow", R},
          {L"AutoFit", O},
          {L"HorizontalAlignment", RW},
          {L"VerticalAlignment", RW},
          {L"WrapText", RW},
          {L"Width", R},
          {L"Height", R},
          {L"Cells", R},
          {L"Item", O},
          {L"ClearContents", O}},
         {L"Name", L"Bold", L"Delete", L"Formula", L"NoSuchMember"}},
        {"font",
         font,
         {{L"Name", RW}, {L"Size", RW}, {L"Color", RW}, {L"Bold", RW}, {L"Italic", RW}},
         {L"Value", L"Underline", L"Pattern", L"NoSuchMember"}},
        {"interior",
         interior,
         {{L"Color", RW}, {L"Pattern", RW}},
         {L"Value", L"ColorIndex", L"Bold", L"NoSuchMember"}},
        {"borders",
         borders,
         {{L"Item", O}, {L"Count", R}},
         {L"LineStyle", L"Weight", L"Value", L"NoSuchMember"}},
        {"border",
         border,
         {{L"LineStyle", RW}, {L"Weight", RW}, {L"ColorIndex", RW}, {L"Color", RW}},
         {L"Item", L"Count", L"Value", L"NoSuchMember"}},
        {"chart objects",
         places,
         {{L"Add", O}, {L"Count", R}, {L"Item", O}},
         {L"Chart", L"Delete", L"Value", L"NoSuchMember"}},
        {"chart object",
         place,
         {{L"Chart", R}, {L"Left", RW}, {L"Top", RW}, {L"Width", RW}, {L"Height", RW}},
         {L"Add", L"ChartType", L"Value", L"NoSuchMember"}},
        {"chart",
         chart,
         {{L"ChartWizard", O},
          {L"HasTitle", RW},
          {L"ChartTitle", R},
          {L"ChartType", RW},
          {L"SetSourceData", O}},
         {L"Left", L"Text", L"Value", L"NoSuchMember"}},
        {"chart title",
         title,
         {{L"Characters", O}, {L"Text", RW}, {L"Font", R}},
         {L"HasTitle", L"Bold", L"Value", L"NoSuchMember"}},
        {"characters of a title",
         characters,
         {{L"Text", RW}},
         {L"Font", L"Characters", L"Value", L"NoSuchMember"}},
        {"title font",
         titleFont,
         {{L"Name", RW}, {L"Size", RW}, {L"Color", RW}, {L"Bold", RW}, {L"Italic", RW}},
         {L"Text", L"Underline", L"Value", L"NoSuchMember"}},
    };

    // Refused, with nothing changed: a name of another class or of none,
    // a number no name was given for, and a put to a member only read or
    // called.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.cls);
        ASSERT_NE(row.object.p, nullptr);
        // A foreign name fails in the look-up, so reading, calling and putting must all give the
        // same answer. Several of the names are real members of another class, which would be
        // found if the classes shared one table.
        for (const wchar_t* name : row.unknown) {
            SCOPED_TRACE(std::string(name, name + std::wcslen(name)));
            V r;
            EXPECT_EQ(invoke(row.object.p, DISPATCH_PROPERTYGET, name, {}, &r.v),
                      DISP_E_UNKNOWNNAME);
            EXPECT_EQ(invoke(row.object.p, DISPATCH_METHOD, name, {}, &r.v), DISP_E_UNKNOWNNAME);
            EXPECT_EQ(row.object.put(name, V(1)), DISP_E_UNKNOWNNAME);
        }
        // These numbers go straight to the call, past the look-up. 0 is automation's number for a
        // default member, and these classes must not answer it either.
        for (DISPID id : {DISPID(-1), DISPID(0), DISPID(0x7fff)}) {
            V one(1);
            DISPPARAMS p{&one.v, nullptr, 1, 0};
            V r;
            for (WORD kind : {WORD(DISPATCH_PROPERTYGET), WORD(DISPATCH_METHOD)}) {
                EXPECT_EQ(row.object.p->Invoke(id, IID_NULL, 0, kind, &p, &r.v, nullptr, nullptr),
                          DISP_E_MEMBERNOTFOUND)
                    << id;
            }
        }
        for (const MemberUse& m : row.members) {
            // ReadWrite members are left out here, since a put to them succeeds and would change
            // the recorded state.
            if (m.use != Use::ReadWrite) {
                EXPECT_EQ(row.object.put(m.name, V(1)), DISP_E_MEMBERNOTFOUND)
                    << std::string(m.name, m.name + std::wcslen(m.name));
            }
        }
    }
    EXPECT_EQ(state(), before);

    // Each member of each class is found, under a number of its own; each
    // property reads, and takes back the value it read.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.cls);
        // Collected per class. Two classes may use the same number for different members, but
        // within one class a repeated number would call the wrong member.
        std::vector<DISPID> ids;
        for (const MemberUse& m : row.members) {
            SCOPED_TRACE(std::string(m.name, m.name + std::wcslen(m.name)));
            std::wstring name = m.name;
            LPOLESTR n = name.data();
            DISPID id = DISPID_UNKNOWN;
            ASSERT_EQ(row.object.p->GetIDsOfNames(IID_NULL, &n, 1, 0, &id), S_OK);
            EXPECT_EQ(std::count(ids.begin(), ids.end(), id), 0);
            ids.push_back(id);
            if (m.use == Use::Other)
                continue;
            V read;
            // Reading without arguments has to work for Read and ReadWrite members alike, which is
            // what separates them from Other.
            ASSERT_EQ(invoke(row.object.p, DISPATCH_PROPERTYGET, m.name, {}, &read.v), S_OK);
            if (m.use == Use::ReadWrite) {
                // The value goes back in the type it was read in, and a second reading must give
                // the same text. A property that scaled or rounded on the way in would drift here.
                EXPECT_EQ(row.object.put(m.name, read), S_OK);
                EXPECT_EQ(row.object.value(m.name).text(), read.text());
            }
        }
    }
}

namespace {
// Collects the titles that a user could see now. The callback cannot capture, so the vector
// travels through the LPARAM.
std::vector<std::wstring> visibleTitles()
{
    std::vector<std::wstring> titles;
    EnumWindows(
        [](HWND h, LPARAM lp) -> BOOL {
            wchar_t t[255];
            // Windows that are hidden or have no title are passed over. The callback goes on with
            // TRUE either way, since FALSE would end the enumeration.
            if (IsWindowVisible(h) && GetWindowTextW(h, t, 255) > 0)
                reinterpret_cast<std::vector<std::wstring>*>(lp)->push_back(t);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&titles));
    return titles;
}
// Enumerates afresh on each call and compares the whole title, so "Book1 - Excel" does not match a
// longer one.
bool hasTitle(const std::wstring& t)
{
    auto titles = visibleTitles();
    return std::find(titles.begin(), titles.end(), t) != titles.end();
}
} // namespace

TEST_F(SpreadsheetApp, TheWindowIsShownWhileVisibleAndFollowsTheActiveBook)
{
    Obj app = start();
    Obj books = app.get(L"Workbooks");
    books.call(L"Add");
    EXPECT_FALSE(hasTitle(L"Book1 - Excel")); // invisible: no window
    // The book was added while the application was hidden, so showing the window must pick up a
    // title settled earlier.
    ASSERT_EQ(app.put(L"Visible", V(1)), S_OK);
    EXPECT_TRUE(hasTitle(L"Book1 - Excel"));
    Obj second = books.call(L"Add");
    // Adding a book makes it the active one. The title changes in the one window, which is why the
    // first book's title is gone.
    EXPECT_TRUE(hasTitle(L"Book2 - Excel"));
    EXPECT_FALSE(hasTitle(L"Book1 - Excel"));
    ASSERT_EQ(invoke(second.p, DISPATCH_METHOD, L"SaveAs",
                     {V(w((dir / "표.xlsx").string()).c_str()), V(51)}, nullptr),
              S_OK);
    // The saved file's name replaces the provisional one, in the title as well.
    EXPECT_TRUE(hasTitle(L"표.xlsx - Excel"));
    ASSERT_EQ(app.put(L"Visible", V(0)), S_OK);
    EXPECT_FALSE(hasTitle(L"표.xlsx - Excel"));
}

// ---- The object model.

TEST_F(SpreadsheetApp, CellsTakeValuesAsTheApplicationDoes)
{
    Obj app = start();
    Obj book = app.get(L"Workbooks").call(L"Add");
    Obj sheet = book.get(L"Sheets").get(L"Item", {V(1)});
    // A value put into a cell, with the type and text the cell must answer afterwards.
    struct Row {
        const char* name;
        const wchar_t* format; // null: none set
        V put;
        VARTYPE type;
        std::wstring text;
    };
    const Row rows[] = {
        {"numeric text becomes a number", nullptr, V(L"3.5"), VT_R8, L"3.5"},
        {"text stays text", nullptr, V(L"STA. 0+20"), VT_BSTR, L"STA. 0+20"},
        {"hexadecimal-looking text stays text", nullptr, V(L"0x1A"), VT_BSTR, L"0x1A"},
        {"text format keeps digits as text", L"@", V(L"007"), VT_BSTR, L"007"},
        {"an empty text empties the cell", nullptr, V(L""), VT_EMPTY, L""},
        {"a number stays a number", nullptr, V(2.25), VT_R8, L"2.25"},
    };
    int row = 1;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each case gets its own cell in column A, rows 1 to 6, so a format set for one does not
        // reach the next. The fitted column width further down depends on these contents.
        Obj cell = sheet.get(L"Cells", {V(row), V(1)});
        if (r.format) {
            // The format goes in before the value because it decides how the value is read: "007"
            // stays text under "@" but would become a number in a plain cell.
            ASSERT_EQ(cell.put(L"NumberFormat", V(r.format)), S_OK);
        }
        ASSERT_EQ(cell.put(L"Value", r.put), S_OK);
        V got = cell.value(L"Value");
        // The type has to be checked as well as the text, since the number 3.5 and the text "3.5"
        // look the same as text.
        EXPECT_EQ(got.v.vt, r.type);
        EXPECT_EQ(got.text(), r.text);
        ++row;
    }
    // Fitting measures with the host's font model: "STA. 0+20" is 5.85
    // text heights, 64.35 points at 11, 12.26 characters and the padding.
    sheet.get(L"Columns", {V(L"A")}).call(L"AutoFit");
    // The padding is the rest: 12.97 - 12.26 = 0.71 characters.
    EXPECT_NEAR(sheet.get(L"Range", {V(L"A1")}).value(L"ColumnWidth").v.dblVal, 12.97, 0.005);
    // Row 7 is free of the cases above. Two lines of text make it 30 high, twice the 15 of a plain
    // row.
    sheet.get(L"Range", {V(L"B7")}).put(L"Value", V(L"첫 줄\n둘째 줄"));
    sheet.get(L"Range", {V(L"B7")}).get(L"EntireRow").call(L"AutoFit");
    // Asked through another cell of the row, because the height belongs to the row and not to the
    // cell that caused it.
    EXPECT_EQ(sheet.get(L"Range", {V(L"A7")}).value(L"RowHeight").text(), L"30");

    // A change cell by cell over the whole sheet is refused, not attempted.
    std::wstring why;
    EXPECT_EQ(sheet.get(L"Cells").put(L"Value", V(1), &why), DISP_E_EXCEPTION);
    EXPECT_NE(why.find(L"too large"), std::wstring::npos);
    // The limit concerns formats as well as values: three whole columns are already more than
    // three million cells.
    EXPECT_EQ(sheet.get(L"Columns", {V(L"A:C")}).get(L"Font").put(L"Bold", V(1)), DISP_E_EXCEPTION);
    // Addresses the application answers with, and refuses.
    EXPECT_EQ(sheet.get(L"Range", {V(L"b2:a1")}).value(L"Address").text(), L"$A$1:$B$2");
    // Column 28 is two past Z (26), hence AB.
    EXPECT_EQ(sheet.get(L"Cells", {V(40000), V(28)}).value(L"Address").text(), L"$AB$40000");
    V r;
    // Rows start at 1. In the next check XFE is column 16385, one beyond the last one, XFD.
    EXPECT_EQ(invoke(sheet.p, DISPATCH_PROPERTYGET, L"Range", {V(L"A0")}, &r.v), DISP_E_EXCEPTION);
    EXPECT_EQ(invoke(sheet.p, DISPATCH_PROPERTYGET, L"Range", {V(L"XFE1")}, &r.v),
              DISP_E_EXCEPTION);
}

TEST_F(SpreadsheetApp, MergedAreasSelectWholeAndKeepTheFirstValue)
{
    Obj app = start();
    Obj book = app.get(L"Workbooks").call(L"Add");
    Obj sheet = app.get(L"ActiveSheet");
    sheet.get(L"Range", {V(L"B2")}).put(L"Value", V(L"first"));
    sheet.get(L"Range", {V(L"C3")}).put(L"Value", V(L"dropped"));
    sheet.get(L"Range", {V(L"B2:C3")}).call(L"Merge");
    // Only the top left cell keeps its value. C3 is really emptied and not merely hidden, so its
    // type is VT_EMPTY.
    EXPECT_EQ(sheet.get(L"Range", {V(L"C3")}).value(L"Value").v.vt, VT_EMPTY);
    EXPECT_EQ(sheet.get(L"Range", {V(L"C2")}).value(L"MergeCells").text(), L"-1");
    EXPECT_EQ(sheet.get(L"Range", {V(L"D2")}).value(L"MergeCells").text(), L"0");
    // Selecting one cell of the area selects all of it, while the active cell remains the one
    // asked for.
    sheet.get(L"Cells", {V(3), V(3)}).call(L"Select");
    EXPECT_EQ(app.get(L"Selection").value(L"Address").text(), L"$B$2:$C$3");
    EXPECT_EQ(app.get(L"ActiveCell").value(L"Address").text(), L"$C$3");
    Obj selection = app.get(L"Selection");
    EXPECT_EQ(selection.get(L"Rows").value(L"Count").text(), L"2");
    // A merge over an existing area takes it in.
    sheet.get(L"Range", {V(L"C3:D4")}).call(L"Merge");
    EXPECT_EQ(sheet.get(L"Range", {V(L"B2")}).get(L"MergeArea").value(L"Address").text(),
              L"$B$2:$D$4");
}

namespace {
// A merged area as (first row, first column, last row, last column).
struct Box {
    // Rows and columns count from 1, and both ends belong to the area.
    int r1, c1, r2, c2;
    bool holds(int r, int c) const { return r >= r1 && r <= r2 && c >= c1 && c <= c2; }
    // True when they share at least one cell. Areas that only touch, one ending in row 4 and the
    // other starting in row 5, do not meet.
    bool meets(const Box& o) const { return r1 <= o.r2 && o.r1 <= r2 && c1 <= o.c2 && o.c1 <= c2; }
};
// Letters count without a zero, hence the c - 1 at each step: 28 gives B and then 1, which gives
// A, so AB. 26 gives Z and ends there.
std::wstring columnName(int c)
{
    std::wstring s;
    for (; c > 0; c = (c - 1) / 26)
        s.insert(s.begin(), wchar_t(L'A' + (c - 1) % 26));
    return s;
}
// Writes an area the way the application answers its address, with a colon even when both corners
// are the same cell.
std::wstring absolute(const Box& b)
{
    auto corner = [](int r, int c) { return L"$" + columnName(c) + L"$" + std::to_wstring(r); };
    return corner(b.r1, b.c1) + L":" + corner(b.r2, b.c2);
}
} // namespace

TEST_F(SpreadsheetApp, MergedAreasOfAnySizeAreFoundWhereverTheyLie)
{
    // Areas from one row to the whole height of the sheet, merged, taken
    // into each other and unmerged at random; each answer of the sheet is
    // checked against the plain list of areas.
    Obj app = start();
    app.get(L"Workbooks").call(L"Add");
    Obj sheet = app.get(L"ActiveSheet");
    std::vector<Box> model;
    // A fixed start gives the same areas on every run, so a failure can be repeated.
    unsigned seed = 12345;
    auto next = [&](unsigned n) {
        // The unsigned product wraps by design. The low bits of such a sequence repeat quickly, so
        // they are shifted out before the remainder is taken.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    auto randomBox = [&] {
        // Rows anywhere in the sheet's million, spans of every scale.
        int r1 = 1 + int(next(1048576));
        // One area in four may reach up to 399999 rows further down, the others at most 3. This
        // mixes tall areas with small ones lying beside or within their rows.
        int h = int(next(4) == 0 ? next(400000) : next(4));
        int c1 = 1 + int(next(40));
        int w = int(next(3));
        // Only the last row needs a limit. The columns end at 42 at the latest, far from the edge
        // of the sheet.
        return Box{r1, c1, std::min(r1 + h, 1048576), c1 + w};
    };
    auto range = [&](const Box& b) { return sheet.get(L"Range", {V(absolute(b).c_str())}); };
    for (int step = 0; step < 300; ++step) {
        Box b = randomBox();
        if (next(5) == 0) {
            ASSERT_EQ(invoke(range(b).p, DISPATCH_METHOD, L"UnMerge", {}, nullptr), S_OK);
            // Unmerging takes away each area the range touches as a whole, even where it covers
            // only a corner of it.
            std::erase_if(model, [&](const Box& m) { return m.meets(b); });
            continue;
        }
        // A single cell is no merged area, so the sheet and the list both leave it out.
        if (b.r1 == b.r2 && b.c1 == b.c2)
            continue;
        ASSERT_EQ(invoke(range(b).p, DISPATCH_METHOD, L"Merge", {}, nullptr), S_OK);
        // Taking in an area can make b large enough to meet one that was passed over before, so
        // the search starts again after each. It also has to stop there because erasing
        // invalidates the iterator.
        for (bool grown = true; grown;) { // the areas it meets are taken in
            grown = false;
            for (auto it = model.begin(); it != model.end(); ++it)
                if (it->meets(b)) {
                    b = Box{std::min(b.r1, it->r1), std::min(b.c1, it->c1), std::max(b.r2, it->r2),
                            std::max(b.c2, it->c2)};
                    model.erase(it);
                    grown = true;
                    break;
                }
        }
        model.push_back(b);
    }
    // Makes sure the random steps left enough areas for the probes to mean something.
    ASSERT_GT(model.size(), 20u);
    for (int probe = 0; probe < 400; ++probe) {
        // Half the probes inside an area, at its corners or just outside.
        const Box& m = model[next(unsigned(model.size()))];
        // Half the rows are picked within the chosen area and half anywhere. The shift by -1, 0 or
        // 1 two lines below moves some of them just over the edge.
        int r = next(2) ? m.r1 + int(next(unsigned(m.r2 - m.r1 + 1))) : 1 + int(next(1048576));
        // Near the area the column runs from one left of it to two right of its first column.
        // Since areas are at most three columns wide before growing, this often crosses the right
        // edge.
        int c = next(2) ? m.c1 + int(next(4)) - 1 : 1 + int(next(44));
        r = std::clamp(r + int(next(3)) - 1, 1, 1048576);
        c = std::max(c, 1);
        const Box* holding = nullptr;
        // The areas in the list never overlap, so at most one can hold the cell.
        for (const Box& x : model)
            if (x.holds(r, c))
                holding = &x;
        SCOPED_TRACE(std::to_string(r) + "," + std::to_string(c));
        Obj cell = sheet.get(L"Cells", {V(r), V(c)});
        EXPECT_EQ(cell.value(L"MergeCells").text(), holding ? L"-1" : L"0");
        // A cell outside the merged areas is its own merge area and is written as a single address
        // without a colon.
        std::wstring area =
            holding ? absolute(*holding) : L"$" + columnName(c) + L"$" + std::to_wstring(r);
        EXPECT_EQ(cell.get(L"MergeArea").value(L"Address").text(), area);
    }
    // A range meeting an area without lying in one is partly merged (null).
    const Box& m = model.front();
    // One column wider than the area, so the range holds merged cells and at least one cell
    // outside m. The answer is then neither -1 nor 0.
    EXPECT_EQ(range(Box{m.r1, m.c1, m.r2, m.c2 + 1}).value(L"MergeCells").v.vt, VT_NULL);
}

TEST_F(SpreadsheetApp, ATextLongerThanACellHoldsIsRefusedWhereItEnters)
{
    Obj app = start();
    Obj book = app.get(L"Workbooks").call(L"Add");
    Obj sheet = book.get(L"Sheets").get(L"Item", {V(1)});
    Obj cell = sheet.get(L"Range", {V(L"B3")});
    ASSERT_EQ(cell.put(L"Value", V(L"kept")), S_OK);
    // 32767 characters is the most a cell takes, and one more makes the 32768 that the message has
    // to name.
    std::wstring longest(32767, L'측');
    std::wstring tooLong = longest + L"x";
    std::wstring why;
    EXPECT_EQ(cell.put(L"Value", V(tooLong.c_str()), &why), DISP_E_EXCEPTION);
    EXPECT_NE(why.find(L"32768"), std::wstring::npos) << std::string(why.begin(), why.end());
    EXPECT_NE(why.find(L"B3"), std::wstring::npos) << "the message names the cell";
    EXPECT_EQ(cell.value(L"Value").text(), L"kept");
    // A range is refused as a whole. The message names its first cell, and A1 staying empty shows
    // that nothing was written before the refusal.
    EXPECT_EQ(sheet.get(L"Range", {V(L"A1:C3")}).put(L"Value", V(tooLong.c_str()), &why),
              DISP_E_EXCEPTION);
    EXPECT_NE(why.find(L"A1"), std::wstring::npos);
    EXPECT_EQ(sheet.get(L"Range", {V(L"A1")}).value(L"Value").v.vt, VT_EMPTY);

    // The longest text a cell holds is saved and read back whole.
    ASSERT_EQ(cell.put(L"Value", V(longest.c_str())), S_OK);
    fs::path file = dir / "long.xlsx";
    ASSERT_EQ(invoke(book.p, DISPATCH_METHOD, L"SaveAs", {V(w(file.string()).c_str())}, nullptr),
              S_OK);
    // Closed first, so that the text read below can come only from the file.
    ASSERT_EQ(invoke(book.p, DISPATCH_METHOD, L"Close", {}, nullptr), S_OK);
    // Open is a method, but it is also answered when asked for as a property, which is how get
    // calls it.
    Obj again = app.get(L"Workbooks").get(L"Open", {V(w(file.string()).c_str())});
    Obj s = again.get(L"Sheets").get(L"Item", {V(1)});
    EXPECT_EQ(s.get(L"Range", {V(L"B3")}).value(L"Value").text(), longest);
}

TEST_F(SpreadsheetApp, ALineBetweenTwoCellsBelongsToBoth)
{
    Obj app = start();
    app.get(L"Workbooks").call(L"Add");
    Obj sheet = app.get(L"ActiveSheet");
    // Item 10 of A1 and item 7 of B1 are the same line seen from its two sides. It is set through
    // one and read through the other.
    Obj right = sheet.get(L"Range", {V(L"A1")}).get(L"Borders").get(L"Item", {V(10)});
    ASSERT_EQ(right.put(L"Weight", V(-4138)), S_OK); // a weight alone draws the line
    Obj left = sheet.get(L"Range", {V(L"B1")}).get(L"Borders").get(L"Item", {V(7)});
    EXPECT_EQ(left.value(L"LineStyle").text(), L"1");
    EXPECT_EQ(left.value(L"Weight").text(), L"-4138");
    // Only the shared line was drawn: the top of B1 still answers -4142, the value of an edge
    // without a line.
    Obj top = sheet.get(L"Range", {V(L"B1")}).get(L"Borders").get(L"Item", {V(8)});
    EXPECT_EQ(top.value(L"LineStyle").text(), L"-4142");
    std::wstring why;
    // A line style the application does not know is refused with a reason and not stored.
    EXPECT_EQ(left.put(L"LineStyle", V(99), &why), DISP_E_EXCEPTION);
    EXPECT_FALSE(why.empty());
    // A frame around a block: outer edges only.
    sheet.get(L"Range", {V(L"C3:E5")}).call(L"BorderAround", {V(1), V(4)});
    // Reads the weight of one edge of one cell, to look at the frame from its corner cells.
    auto edge = [&](const wchar_t* cell, int e) {
        return sheet.get(L"Range", {V(cell)})
            .get(L"Borders")
            .get(L"Item", {V(e)})
            .value(L"Weight")
            .text();
    };
    EXPECT_EQ(edge(L"C3", 7), L"4");
    EXPECT_EQ(edge(L"E5", 9), L"4");
    // D4 lies in the middle of the block, so its edge has the same "no line" value as the
    // untouched one above.
    EXPECT_EQ(sheet.get(L"Range", {V(L"D4")})
                  .get(L"Borders")
                  .get(L"Item", {V(7)})
                  .value(L"LineStyle")
                  .text(),
              L"-4142");
}

TEST_F(SpreadsheetApp, ProtectionRefusesChangesUntilTheRightPassword)
{
    Obj app = start();
    Obj book = app.get(L"Workbooks").call(L"Add");
    Obj sheet = book.get(L"Sheets").get(L"Item", {V(1)});
    // From here the sheet refuses changes but can still be read, and cell stays a usable reference
    // throughout.
    sheet.call(L"Protect", {V(L"비번")});
    Obj cell = sheet.get(L"Range", {V(L"A1")});
    std::wstring why;
    EXPECT_EQ(cell.put(L"Value", V(L"x"), &why), DISP_E_EXCEPTION);
    EXPECT_NE(why.find(L"protected"), std::wstring::npos);
    // A wrong password is an error and leaves the protection on. The right one is tried next on
    // the same sheet.
    EXPECT_EQ(invoke(sheet.p, DISPATCH_METHOD, L"Unprotect", {V(L"wrong")}, nullptr),
              DISP_E_EXCEPTION);
    EXPECT_EQ(invoke(sheet.p, DISPATCH_METHOD, L"Unprotect", {V(L"비번")}, nullptr), S_OK);
    EXPECT_EQ(cell.put(L"Value", V(L"x")), S_OK);

    book.call(L"Protect", {V(L"pw")});
    // The sheet itself is open again at this point. Its name belongs to the book's structure, so
    // the book's protection refuses the change.
    EXPECT_EQ(sheet.put(L"Name", V(L"새 이름")), DISP_E_EXCEPTION);

    // Both protections are kept in the file, with their passwords.
    sheet.call(L"Protect", {V(L"비번")});
    fs::path file = dir / "locked.xlsx";
    ASSERT_EQ(invoke(book.p, DISPATCH_METHOD, L"SaveAs", {V(w(file.string()).c_str())}, nullptr),
              S_OK);
    // The file is examined by a separate script, so a mistake shared by the application's own
    // writing and reading would still be noticed.
    std::string facts = script("sheetapp_xlsx.py facts '" + file.string() + "'");
    EXPECT_NE(facts.find("workbook locked True password CF75"), std::string::npos) << facts;
    EXPECT_NE(facts.find("protected True"), std::string::npos) << facts;
    ASSERT_EQ(invoke(book.p, DISPATCH_METHOD, L"Close", {}, nullptr), S_OK);
    Obj again = app.get(L"Workbooks").get(L"Open", {V(w(file.string()).c_str())});
    EXPECT_EQ(again.value(L"ProtectStructure").text(), L"-1");
    EXPECT_EQ(invoke(again.p, DISPATCH_METHOD, L"Unprotect", {V(L"wrong")}, nullptr),
              DISP_E_EXCEPTION);
    EXPECT_EQ(invoke(again.p, DISPATCH_METHOD, L"Unprotect", {V(L"pw")}, nullptr), S_OK);
    // sheet now refers to the reopened book. The reference into the closed one is released by the
    // assignment.
    sheet = again.get(L"Sheets").get(L"Item", {V(1)});
    // Renaming works as soon as the book is unlocked, although the sheet is still protected, as
    // the last check confirms.
    EXPECT_EQ(sheet.put(L"Name", V(L"새 이름")), S_OK);
    // A slash may not stand in a sheet's name, whatever the protection.
    EXPECT_EQ(sheet.put(L"Name", V(L"a/b")), DISP_E_EXCEPTION);
    EXPECT_EQ(sheet.value(L"ProtectContents").text(), L"-1");
}

// ---- Files.

TEST_F(SpreadsheetApp, AWorkbookFromAnotherProgramOpensWhole)
{
    fs::path file = dir / "other.xlsx";
    // The script writes the workbook, so the checks below do not depend on how this application
    // saves.
    script("sheetapp_xlsx.py make '" + file.string() + "'");
    Obj app = start();
    Obj book = app.get(L"Workbooks").get(L"Open", {V(w(file.string()).c_str())});
    ASSERT_NE(book.p, nullptr);
    EXPECT_EQ(book.value(L"Name").text(), L"other.xlsx");
    Obj sheet = book.get(L"Sheets").get(L"Item", {V(1)});
    EXPECT_EQ(sheet.value(L"Name").text(), L"표");
    auto cell = [&](const wchar_t* a) { return sheet.get(L"Range", {V(a)}); };
    EXPECT_EQ(cell(L"A1").value(L"Value").text(), L"측점");
    EXPECT_EQ(cell(L"B1").value(L"Value").text(), L"2.5");
    EXPECT_EQ(cell(L"B1").value(L"NumberFormat").text(), L"0.00");
    EXPECT_EQ(cell(L"C1").value(L"NumberFormat").text(), L"0");
    // The text format comes from the file, and with it the leading zeros of 007 must survive the
    // reading.
    EXPECT_EQ(cell(L"E1").value(L"NumberFormat").text(), L"@");
    EXPECT_EQ(cell(L"E1").value(L"Value").text(), L"007");
    EXPECT_EQ(cell(L"A4").value(L"Value").text(), L"첫 줄\n둘째 줄");
    // Asked from the last cell of the area and not from its first, so the merge must have been
    // read for all its cells.
    EXPECT_EQ(cell(L"B3").get(L"MergeArea").value(L"Address").text(), L"$A$2:$B$3");
    // The same number that the save test below reads back for a centred cell.
    EXPECT_EQ(cell(L"A2").value(L"HorizontalAlignment").text(), L"-4108");
    EXPECT_EQ(cell(L"B3").get(L"Borders").get(L"Item", {V(9)}).value(L"LineStyle").text(), L"1");
    EXPECT_EQ(cell(L"A2").value(L"RowHeight").text(), L"30");
    EXPECT_EQ(cell(L"A2").value(L"Height").text(), L"30");
    // Row 1 has no height of its own to show, so it answers the usual 15 beside the 30 of row 2.
    EXPECT_EQ(cell(L"C1").value(L"RowHeight").text(), L"15");
    // Stored 12 characters wide, shown as the application shows it.
    EXPECT_NEAR(cell(L"A1").value(L"ColumnWidth").v.dblVal, 11.29, 0.01);
    // A sheet can be picked by its name as well as by its number.
    Obj data = book.get(L"Sheets").get(L"Item", {V(L"자료")});
    EXPECT_EQ(data.value(L"ProtectContents").text(), L"-1");
    // The password was set by the other program, so this also checks that both work out the stored
    // form of a password alike.
    EXPECT_EQ(invoke(data.p, DISPATCH_METHOD, L"Unprotect", {V(L"no")}, nullptr), DISP_E_EXCEPTION);
    EXPECT_EQ(invoke(data.p, DISPATCH_METHOD, L"Unprotect", {V(L"pw")}, nullptr), S_OK);
}

TEST_F(SpreadsheetApp, FormulasWithoutTheirResultsAndOverlappingColumnsOpen)
{
    fs::path file = dir / "quirks.xlsx";
    script("sheetapp_xlsx.py quirks '" + file.string() + "'");
    Obj app = start();
    Obj book = app.get(L"Workbooks").get(L"Open", {V(w(file.string()).c_str())});
    ASSERT_NE(book.p, nullptr);
    Obj sheet = book.get(L"Sheets").get(L"Item", {V(1)});
    auto cell = [&](const wchar_t* a) { return sheet.get(L"Range", {V(a)}); };
    // A formula whose result the other program did not store reads empty;
    // the cells after it read on.
    EXPECT_EQ(cell(L"A1").value(L"Value").v.vt, VT_EMPTY);
    EXPECT_EQ(cell(L"B2").value(L"Value").v.vt, VT_EMPTY);
    EXPECT_EQ(cell(L"B1").value(L"Value").text(), L"1.5");
    EXPECT_EQ(cell(L"A2").value(L"Value").text(), L"다음");
    // One entry for all the columns, a later one for column C.
    EXPECT_NEAR(cell(L"A1").value(L"ColumnWidth").v.dblVal, 20, 0.01);
    EXPECT_NEAR(cell(L"C1").value(L"ColumnWidth").v.dblVal, 5, 0.01);
    EXPECT_NEAR(cell(L"XFD1").value(L"ColumnWidth").v.dblVal, 20, 0.01);
}

TEST_F(SpreadsheetApp, ASavedWorkbookReadsBackInAnotherProgram)
{
    Obj app = start();
    Obj book = app.get(L"Workbooks").call(L"Add");
    Obj sheet = book.get(L"Sheets").get(L"Item", {V(1)});
    sheet.put(L"Name", V(L"수량"));
    auto cell = [&](const wchar_t* a) { return sheet.get(L"Range", {V(a)}); };
    cell(L"A1").put(L"Value", V(L"구분"));
    // The format is set before the value. The text "12.5" still becomes a number, and the dump
    // below shows it without quotes.
    cell(L"B1").put(L"NumberFormat", V(L"0.00"));
    cell(L"B1").put(L"Value", V(L"12.5"));
    // Merged first and filled afterwards, through the area's top left cell. The frame is drawn
    // around both cells.
    cell(L"A2:B2").call(L"Merge");
    cell(L"A2").put(L"Value", V(L"합계\n(㎥)"));
    cell(L"A2:B2").call(L"BorderAround", {V(1)});
    cell(L"A1").get(L"Font").put(L"Bold", V(1));
    // Red is in the lowest byte, then green, then blue. 0x00FFFF therefore has red and green full,
    // which is yellow; read the other way round it would be cyan.
    cell(L"A1").get(L"Interior").put(L"Color", V(long(0x00FFFF))); // yellow
    cell(L"A2").get(L"Rows").put(L"RowHeight", V(40.0));
    cell(L"A1").put(L"HorizontalAlignment", V(3)); // the older code for centre
    // The added sheet goes behind the first, since item 1 of the reopened book below is still the
    // sheet filled above.
    Obj data = book.get(L"Sheets").call(L"Add");
    data.get(L"Range", {V(L"A1")}).put(L"Value", V(L"가"));
    data.get(L"Range", {V(L"B1")}).put(L"Value", V(1.5));
    data.get(L"Range", {V(L"A2")}).put(L"Value", V(L"나"));
    data.get(L"Range", {V(L"B2")}).put(L"Value", V(2.5));
    fs::path file = dir / "saved.xls"; // saved as .xlsx
    ASSERT_EQ(
        invoke(book.p, DISPATCH_METHOD, L"SaveAs", {V(w(file.string()).c_str()), V(56)}, nullptr),
        S_OK);
    // saved.xls plus "x" is the name the file really got, so the name given to SaveAs must not be
    // used to find it again.
    file += "x";
    ASSERT_TRUE(fs::exists(file));
    std::string dump = script("xlsx_dump.py '" + file.string() + "'");
    EXPECT_NE(dump.find("sheet 수량"), std::string::npos) << dump;
    EXPECT_NE(dump.find("merge A2:B2"), std::string::npos) << dump;
    EXPECT_NE(dump.find("row 2 40"), std::string::npos) << dump;
    EXPECT_NE(dump.find("A1 '구분' font Calibri 11 bold align center/- border -/-/-/- fill solid"),
              std::string::npos)
        << dump;
    EXPECT_NE(dump.find("B1 12.5 font"), std::string::npos) << dump;
    EXPECT_NE(dump.find("format 0.00"), std::string::npos) << dump;
    EXPECT_NE(dump.find("A2 '합계\\n(㎥)'"), std::string::npos) << dump;
    // (The other library shows a merged area's outline on its first cell.)
    EXPECT_NE(dump.find("border thin/thin/thin/thin"), std::string::npos) << dump;
    // B2 is empty but keeps its part of the frame. The one side without a line is the one it
    // shares with A2, inside the merged area.
    EXPECT_NE(dump.find("B2 None font Calibri 11 align -/- border thin/-/thin/thin"),
              std::string::npos)
        << dump;
    // Read back by the application itself: the same content.
    Obj again = app.get(L"Workbooks").get(L"Open", {V(w(file.string()).c_str())});
    Obj s = again.get(L"Sheets").get(L"Item", {V(1)});
    EXPECT_EQ(s.get(L"Range", {V(L"A2")}).value(L"Value").text(), L"합계\n(㎥)");
    // Written with the older code 3 and read back as the current code -4108, so the two are
    // treated as the same alignment.
    EXPECT_EQ(s.get(L"Range", {V(L"A1")}).value(L"HorizontalAlignment").text(), L"-4108");
}

TEST_F(SpreadsheetApp, EveryMergedAreaIsSavedHoweverMany)
{
    // 65,536 areas: one more than a 16-bit count holds.
    Obj app = start();
    Obj book = app.get(L"Workbooks").call(L"Add");
    Obj sheet = book.get(L"Sheets").get(L"Item", {V(1)});
    // One area per row, A1:B1, A2:B2 and so on. They touch but do not meet, so none is taken into
    // another.
    for (int r = 1; r <= 65536; ++r) {
        std::wstring a = L"A" + std::to_wstring(r) + L":B" + std::to_wstring(r);
        ASSERT_EQ(
            invoke(sheet.get(L"Range", {V(a.c_str())}).p, DISPATCH_METHOD, L"Merge", {}, nullptr),
            S_OK);
    }
    fs::path file = dir / "areas.xlsx";
    ASSERT_EQ(invoke(book.p, DISPATCH_METHOD, L"SaveAs", {V(w(file.string()).c_str())}, nullptr),
              S_OK);
    ASSERT_EQ(invoke(book.p, DISPATCH_METHOD, L"Close", {}, nullptr), S_OK);
    Obj again = app.get(L"Workbooks").get(L"Open", {V(w(file.string()).c_str())});
    Obj s = again.get(L"Sheets").get(L"Item", {V(1)});
    // The first, one from the middle and the last. A count kept in 16 bits would wrap from 65536
    // to 0 and lose them.
    for (int r : {1, 40000, 65536}) {
        std::wstring n = std::to_wstring(r);
        EXPECT_EQ(s.get(L"Cells", {V(r), V(2)}).get(L"MergeArea").value(L"Address").text(),
                  L"$A$" + n + L":$B$" + n);
    }
}

TEST_F(SpreadsheetApp, AChartIsSavedWithItsDataAndTitle)
{
    Obj app = start();
    Obj book = app.get(L"Workbooks").call(L"Add");
    Obj sheet = book.get(L"Sheets").get(L"Item", {V(1)});
    // The values of column B are given as text and become numbers on entry, which is what the
    // chart draws.
    const wchar_t* cells[][2] = {{L"A1", L"가"}, {L"B1", L"1.5"}, {L"A2", L"나"}, {L"B2", L"2.5"}};
    for (auto& c : cells)
        sheet.get(L"Range", {V(c[0])}).put(L"Value", V(c[1]));
    Obj range = sheet.get(L"Range", {V(L"A1:B2")});
    Obj chart = sheet.get(L"ChartObjects")
                    .call(L"ADD", {V(200.0), V(20.0), V(360.0), V(216.0)})
                    .get(L"Chart");
    // No constructor of V takes an object, so the variant is filled by hand.
    V source;
    source.v.vt = VT_DISPATCH;
    source.v.pdispVal = range.p;
    // Both range and source release the object at the end of the test, so source needs a reference
    // of its own.
    range.p->AddRef();
    EXPECT_EQ(invoke(chart.p, DISPATCH_METHOD, L"ChartWizard", {source}, nullptr), S_OK);
    ASSERT_EQ(chart.put(L"HasTitle", V(1)), S_OK);
    Obj title = chart.get(L"ChartTitle");
    // The title's text is reached through its Characters here, the longer of the two ways the
    // member table lists.
    title.call(L"Characters").put(L"Text", V(L"경사 분포"));
    ASSERT_EQ(chart.put(L"ChartType", V(51)), S_OK);
    // An unknown chart type is refused, and the book is then saved with the type set just before.
    EXPECT_EQ(chart.put(L"ChartType", V(12345)), DISP_E_EXCEPTION);
    fs::path file = dir / "chart.xlsx";
    ASSERT_EQ(invoke(book.p, DISPATCH_METHOD, L"SaveAs", {V(w(file.string()).c_str())}, nullptr),
              S_OK);
    std::string facts = script("sheetapp_xlsx.py facts '" + file.string() + "'");
    // Two columns of two rows give one series: the texts of column A are not drawn as a series of
    // their own.
    EXPECT_NE(facts.find("chart xl/charts/chart1.xml title True series 1"), std::string::npos)
        << facts;
}

TEST_F(SpreadsheetApp, ADamagedFileIsRefusedWithAReason)
{
    // Each bad file next to a good one, so that only the fault is refused.
    fs::path good = dir / "good.xlsx";
    script("sheetapp_xlsx.py make '" + good.string() + "'");
    // The script's output is kept to explain a bad file that is missing, which would be a failure
    // of the script and not of the application.
    std::string made = script("sheetapp_bad.py '" + good.string() + "' '" + dir.string() + "'");
    Obj app = start();
    Obj books = app.get(L"Workbooks");
    struct Row {
        const char* file;
        const wchar_t* reason;
    };
    // Each reason is a part of the message and not all of it, so the wording around it may change.
    // The cases go from the container through the XML to references between the parts, then to
    // limits on size and depth.
    const Row rows[] = {
        {"not-a-zip.xlsx", L"not a zip archive"},
        {"truncated.xlsx", L""},
        {"no-workbook.xlsx", L"no workbook part"},
        {"bad-xml.xlsx", L"XML error"},
        {"doctype.xlsx", L"document type declarations"},
        {"string-index.xlsx", L"shared string that does not exist"},
        {"style-index.xlsx", L"format that does not exist"},
        {"bad-ref.xlsx", L"bad reference"},
        {"huge-part.xlsx", L"inflate to more than"},
        {"repeated-columns.xlsx", L"inflate to more than 64 times the file's size"},
        {"deep.xlsx", L"nested too deeply"},
        {"overlap.xlsx", L"merged areas overlap"},
        {"missing-sheet.xlsx", L"missing from the archive"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.file);
        fs::path file = dir / r.file;
        // Without this check a file that was never made would also be refused, only for another
        // reason.
        ASSERT_TRUE(fs::exists(file)) << made;
        V out;
        std::wstring why;
        EXPECT_EQ(invoke(books.p, DISPATCH_PROPERTYGET, L"Open", {V(w(file.string()).c_str())},
                         &out.v, &why),
                  DISP_E_EXCEPTION);
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the message begins with the fixed text and the full path.
        EXPECT_EQ(why.rfind(L"파일 형식이 틀립니다: " + w(file.string()), 0), 0u)
            << std::string(why.begin(), why.end());
        EXPECT_NE(why.find(r.reason), std::wstring::npos) << std::string(why.begin(), why.end());
    }
    // Opening must add the book only after the whole file has been read. After all these refusals
    // the list is still empty.
    EXPECT_EQ(books.value(L"Count").text(), L"0"); // nothing half-opened
    V out;
    std::wstring why;
    EXPECT_EQ(invoke(books.p, DISPATCH_PROPERTYGET, L"Open",
                     {V(w((dir / "absent.xlsx").string()).c_str())}, &out.v, &why),
              DISP_E_EXCEPTION);
    // A file that does not exist gets another message than one that is there but damaged.
    EXPECT_NE(why.find(L"파일을 열 수 없습니다"), std::wstring::npos);
}
