// WorkbookBench.cpp - opening workbooks at the spreadsheet application's
// limits, each against the bare XML parse of the same sheet in the same run:
// a million cells (numbers, texts and a few styles; the counter
// bytes_per_cell is the heap the open workbook holds for each cell) and a
// million merged areas; and saving a book whose one merged area covers the
// whole sheet, against saving the same book without it.
//
// Run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving
// and compare medians within one run: timings on a shared machine vary.
#include <benchmark/benchmark.h>

#include <expat.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdint>
#include <cwchar>
#include <functional>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "HostOle.h"
#include "HostUi.h"
#include "HostXlsx.h"

namespace {

namespace fs = std::filesystem;

// 262144 * 4 is 1048576, so both the cell workbook and the merge workbook hold a little over a
// million items. The format ranges in cells() spell 262144 out in their addresses and must change
// together with this number.
constexpr int kRows = 262144; // four cells or four areas a row
constexpr int kCells = kRows * 4;

std::size_t heapInUse()
{
    // uordblks counts the bytes in use in malloc's arenas and hblkhd those in separately mapped
    // blocks. Large buffers usually go to the second kind, so leaving it out would understate a
    // big workbook.
    struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// ---- A small automation client.

HRESULT invoke(IDispatch* o, WORD kind, const wchar_t* name, VARIANT* arg, VARIANT* result)
{
    // GetIDsOfNames takes a pointer to writable text, hence the copy of the name.
    std::wstring n = name;
    LPOLESTR names = n.data();
    DISPID id = 0;
    if (FAILED(o->GetIDsOfNames(IID_NULL, &names, 1, 0, &id)))
        return E_FAIL;
    // Passes one positional argument or none, and no named ones. A property put needs a named
    // argument, so put and format build their own DISPPARAMS.
    DISPPARAMS p{arg, nullptr, arg ? 1u : 0u, 0};
    return o->Invoke(id, IID_NULL, 0, kind, &p, result, nullptr, nullptr);
}

// The caller owns the returned reference and must release it. Null means that the call failed or
// that its result was not an object.
IDispatch* getObject(IDispatch* o, const wchar_t* name, VARIANT* arg = nullptr)
{
    VARIANT r;
    VariantInit(&r);
    if (FAILED(invoke(o, DISPATCH_PROPERTYGET, name, arg, &r)) || r.vt != VT_DISPATCH)
        return nullptr;
    return r.pdispVal;
}

struct Application {
    IDispatch* app = nullptr;
    Application()
    {
        // The order matters: the ProgID can be looked up only once the class is registered, and
        // CoCreateInstance needs COM initialised on this thread and the class id that the lookup
        // yields.
        host::registerSpreadsheetApplication();
        CoInitialize(nullptr);
        CLSID clsid{};
        CLSIDFromProgID(L"Excel.Application", &clsid);
        CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                         reinterpret_cast<void**>(&app));
    }
    // Opens the file and closes it again; false when it does not open.
    bool openAndClose(const fs::path& file, const std::function<void()>& whileOpen)
    {
        IDispatch* books = getObject(app, L"Workbooks");
        VARIANT path;
        VariantInit(&path);
        path.vt = VT_BSTR;
        path.bstrVal = SysAllocString(host::utf8ToWide(file.string()).c_str());
        IDispatch* book = getObject(books, L"Open", &path);
        VariantClear(&path);
        if (book) {
            // Runs between Open and Close, so a heap reading taken here includes the open
            // workbook. It is not called when the file did not open.
            whileOpen();
            invoke(book, DISPATCH_METHOD, L"Close", nullptr, nullptr);
            book->Release();
        }
        books->Release();
        return book != nullptr;
    }
};

// Built on the first call and shared by the benchmarks that open files and by Files::make, which
// writes them.
Application& application()
{
    static Application a;
    return a;
}

// The sheet part of a saved workbook, as the parse of the peers reads it.
std::string sheetXml(const fs::path& file)
{
    std::string out;
    FILE* p = popen(("unzip -p '" + file.string() + "' xl/worksheets/sheet1.xml").c_str(), "r");
    char buf[65536];
    // Reads up to 64 KiB at a time until fread returns 0. If popen failed, p is null, the loop
    // never starts and the result is empty.
    for (std::size_t n; p && (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
        out.append(buf, n);
    if (p)
        pclose(p);
    return out;
}

// The workbooks, made and saved by the application: station, offset,
// elevation and code on each row (numbers under two formats, a thousand
// texts); four areas of two cells on each row.
struct Files {
    fs::path dir;
    Files()
    {
        // The process id in the name keeps two simultaneous runs from writing to, or deleting,
        // each other's files.
        dir = fs::temp_directory_path() / ("bench-workbook-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    ~Files()
    {
        // With an error code remove_all reports failure instead of throwing, and an exception
        // leaving a destructor would end the program.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Made on first use, so that a run of some benchmarks makes only theirs.
    struct Made {
        fs::path file;
        // Extracted when the workbook is made, so the parse benchmarks time expat alone and not
        // the unzipping.
        std::string xml;
    };
    const Made& cells()
    {
        static const Made made = [this] {
            fs::path file = dir / "cells.xlsx";
            make(file, [](IDispatch* sheet) {
                for (int r = 1; r <= kRows; ++r) {
                    // Row 30, for example, gets 600, 110.25 (30 * 37 = 1110, modulo 1000, plus
                    // 0.25), 130.125 and the text ending in 30. The text repeats every 1000 rows.
                    put(sheet, r, 1, double(r * 20));
                    put(sheet, r, 2, (r * 37) % 1000 + 0.25);
                    put(sheet, r, 3, 100 + r % 50 + 0.125);
                    put(sheet, r, 4, L"측점 " + std::to_wstring(r % 1000));
                }
                format(sheet, L"A1:B262144", L"0.000");
                format(sheet, L"D1:D262144", L"@");
            });
            return Made{file, sheetXml(file)};
        }();
        return made;
    }
    const Made& merges()
    {
        static const Made made = [this] {
            fs::path file = dir / "merges.xlsx";
            make(file, [](IDispatch* sheet) {
                for (int r = 1; r <= kRows; ++r)
                    for (const wchar_t* cols : {L"A%d:B%d", L"C%d:D%d", L"E%d:F%d", L"G%d:H%d"}) {
                        wchar_t address[32];
                        // Row 7 gives A7:B7, C7:D7, E7:F7 and G7:H7. The longest address, such as
                        // G262144:H262144, has 15 characters and fits the buffer.
                        std::swprintf(address, 32, cols, r, r);
                        IDispatch* range = rangeOf(sheet, address);
                        invoke(range, DISPATCH_METHOD, L"Merge", nullptr, nullptr);
                        range->Release();
                    }
            });
            return Made{file, sheetXml(file)};
        }();
        return made;
    }
    // The caller releases the returned range.
    static IDispatch* rangeOf(IDispatch* sheet, const wchar_t* address)
    {
        VARIANT a;
        VariantInit(&a);
        a.vt = VT_BSTR;
        a.bstrVal = SysAllocString(address);
        IDispatch* range = getObject(sheet, L"Range", &a);
        VariantClear(&a);
        return range;
    }
    static void put(IDispatch* sheet, int r, int c, const VARIANT& v)
    {
        // The Cells property takes a row and a column, one argument more than invoke can pass, so
        // the call is put together here.
        VARIANT at[2];
        VariantInit(&at[0]);
        VariantInit(&at[1]);
        at[0].vt = at[1].vt = VT_I4;
        at[0].lVal = c; // the last argument first
        at[1].lVal = r;
        DISPPARAMS p{at, nullptr, 2, 0};
        std::wstring n = L"Cells";
        LPOLESTR names = n.data();
        DISPID id = 0;
        sheet->GetIDsOfNames(IID_NULL, &names, 1, 0, &id);
        VARIANT cell;
        VariantInit(&cell);
        sheet->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &p, &cell, nullptr, nullptr);
        // A shallow copy, needed because DISPPARAMS wants a writable argument. Any string in it
        // still belongs to the caller, so only cell is cleared below.
        VARIANT value = v;
        // Automation expects the new value of a property put as a named argument with this id,
        // hence the count of 1 for both arguments and named arguments.
        DISPID putId = DISPID_PROPERTYPUT;
        DISPPARAMS q{&value, &putId, 1, 1};
        std::wstring vn = L"Value";
        LPOLESTR vnames = vn.data();
        cell.pdispVal->GetIDsOfNames(IID_NULL, &vnames, 1, 0, &id);
        cell.pdispVal->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &q, nullptr, nullptr, nullptr);
        VariantClear(&cell);
    }
    static void put(IDispatch* sheet, int r, int c, double d)
    {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_R8;
        v.dblVal = d;
        put(sheet, r, c, v);
    }
    static void put(IDispatch* sheet, int r, int c, const std::wstring& text)
    {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocString(text.c_str());
        put(sheet, r, c, v);
        // The string must live until the property put has returned; this overload then frees it.
        VariantClear(&v);
    }
    // Sets the format of a whole range with one property put: A1:B262144 covers 524288 cells in a
    // single call.
    static void format(IDispatch* sheet, const wchar_t* address, const wchar_t* code)
    {
        IDispatch* range = rangeOf(sheet, address);
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocString(code);
        DISPID putId = DISPID_PROPERTYPUT;
        DISPPARAMS q{&v, &putId, 1, 1};
        std::wstring n = L"NumberFormat";
        LPOLESTR names = n.data();
        DISPID id = 0;
        range->GetIDsOfNames(IID_NULL, &names, 1, 0, &id);
        range->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &q, nullptr, nullptr, nullptr);
        VariantClear(&v);
        range->Release();
    }
    // Adds a book, lets fill write to the active sheet, then saves and closes it. The file is
    // complete on return, so the callers can unzip it straight away.
    static void make(const fs::path& file, const std::function<void(IDispatch*)>& fill)
    {
        IDispatch* app = application().app;
        IDispatch* books = getObject(app, L"Workbooks");
        VARIANT r;
        VariantInit(&r);
        invoke(books, DISPATCH_METHOD, L"Add", nullptr, &r);
        // Takes over the reference held in r. It is released once, through book, so r must not be
        // cleared as well.
        IDispatch* book = r.pdispVal;
        IDispatch* sheet = getObject(app, L"ActiveSheet");
        fill(sheet);
        VARIANT path;
        VariantInit(&path);
        path.vt = VT_BSTR;
        path.bstrVal = SysAllocString(host::utf8ToWide(file.string()).c_str());
        invoke(book, DISPATCH_METHOD, L"SaveAs", &path, nullptr);
        invoke(book, DISPATCH_METHOD, L"Close", nullptr, nullptr);
        VariantClear(&path);
        sheet->Release();
        book->Release();
        books->Release();
    }
};

// The single instance is destroyed at normal program exit, which removes the directory with the
// workbooks.
Files& files()
{
    static Files f;
    return f;
}

void parseOnly(benchmark::State& state, const std::string& xml)
{
    for (auto _ : state) {
        // No handlers are set, so expat only scans the text and checks that it is well formed. A
        // finished parser takes no more input, hence a new one for each iteration.
        XML_Parser p = XML_ParserCreate("UTF-8");
        XML_Parse(p, xml.data(), int(xml.size()), 1);
        XML_ParserFree(p);
    }
}

void BM_OpenMillionCells(benchmark::State& state)
{
    // Fetched before the loop, so making the workbook on first use is not timed.
    const fs::path& file = files().cells().file;
    Application& a = application();
    double perCell = 0;
    for (auto _ : state) {
        std::size_t before = heapInUse();
        // The growth is read while the book is still open. If the heap grew by 104857600 bytes,
        // the counter would show 100 bytes per cell.
        bool ok = a.openAndClose(file, [&] { perCell = double(heapInUse() - before) / kCells; });
        if (!ok)
            state.SkipWithError("the workbook did not open");
    }
    state.counters["bytes_per_cell"] = perCell;
}
// The fixed count stops the library from repeating so long an operation to reach its minimum
// running time.
BENCHMARK(BM_OpenMillionCells)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ParseMillionCellsXml(benchmark::State& state)
{
    parseOnly(state, files().cells().xml);
}
BENCHMARK(BM_ParseMillionCellsXml)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_OpenMillionMerges(benchmark::State& state)
{
    const fs::path& file = files().merges().file;
    Application& a = application();
    for (auto _ : state)
        if (!a.openAndClose(file, [] {}))
            state.SkipWithError("the workbook did not open");
}
BENCHMARK(BM_OpenMillionMerges)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ParseMillionMergesXml(benchmark::State& state)
{
    parseOnly(state, files().merges().xml);
}
BENCHMARK(BM_ParseMillionMergesXml)->Unit(benchmark::kMillisecond)->Iterations(1);

// A book of a titled table; with whole, one more area over the whole sheet
// of a second sheet.
void saveBook(benchmark::State& state, bool whole)
{
    fs::path file = files().dir / "book.xlsx";
    // Building the book is timed along with saving it. Both variants do the same work except for
    // the one setMerge call, so their difference is the cost of that area.
    for (auto _ : state) {
        libxl::Book* book = xlCreateBookW();
        libxl::Sheet* s = book->addSheet(L"표");
        for (int r = 0; r < 200; ++r)
            for (int c = 0; c < 7; ++c)
                s->writeNum(r, c, r * 7 + c);
        // The arguments are first row, last row, first column and last column, counted from zero:
        // this merges A1:G1.
        s->setMerge(0, 0, 0, 6);
        libxl::Sheet* cover = book->addSheet(L"표지");
        cover->writeStr(0, 0, L"평균경사도 조사서");
        // The last indexes 1048575 and 16383 span 1048576 rows by 16384 columns, about 17 billion
        // cells. Work done per covered cell would show up at once against the peer.
        if (whole)
            cover->setMerge(0, 1048575, 0, 16383);
        if (!book->save(host::utf8ToWide(file.string()).c_str()))
            state.SkipWithError(book->errorMessage());
        // Frees the book together with its sheets, so s and cover must not be used after it.
        book->release();
    }
}

void BM_SaveWholeSheetMerge(benchmark::State& state)
{
    saveBook(state, true);
}
BENCHMARK(BM_SaveWholeSheetMerge)->Unit(benchmark::kMillisecond);

void BM_SaveWithoutIt(benchmark::State& state)
{
    saveBook(state, false);
}
BENCHMARK(BM_SaveWithoutIt)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
