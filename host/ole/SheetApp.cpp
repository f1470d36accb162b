// SheetApp.cpp - the in-process spreadsheet application reached by
// automation: the application, its workbooks and worksheets, with the
// members the suite's automation code calls. A sheet's ranges
// (SheetAppRange.h), their formats (SheetAppFormats.h) and its charts
// (SheetAppCharts.h) have files of their own, over the state every object
// shares (SheetAppState.h) and the addresses and values they speak in
// (SheetAppValues.h).
//
// The application behaves as a desktop spreadsheet does towards an
// automation client: it runs (and is found in the running-object table)
// from its start until it is told to Quit, whatever references the client
// drops; it has a main window whose title follows the active workbook,
// shown only while the application is visible; a string put into a cell
// that reads as a number becomes a number unless the cell is formatted as
// text; selecting a cell of a merged area selects the whole area; a
// protected sheet refuses changes.
#include "OleInternal.h"

#include <algorithm>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "HostPath.h"
#include "SheetAppRange.h"

namespace host {

namespace sheetapp {
namespace {

// Builds the object tree a client walks by automation: application, workbooks, workbook, sheets
// and worksheet, and from there ranges and charts. The objects below the application are thin and
// made anew for an answer; what lasts is the shared AppState, Book and Sheet they point to, so two
// Worksheet objects for one sheet see the same data. Invoke reaches a handler through the class's
// table, and where a class has enter(), that runs first and can refuse the call. start() puts the
// application in the running table, whose reference keeps it alive until end() revokes it.
class Worksheet final : public Members<Worksheet> {
public:
    Worksheet(std::shared_ptr<AppState> app, std::shared_ptr<Book> book,
              std::shared_ptr<Sheet> sheet)
        : mApp(std::move(app)), mBook(std::move(book)), mSheet(std::move(sheet))
    {
    }
    // An entry's position, counted from 1, is its dispatch identifier. Name is the only entry open
    // to a put; Invoke refuses a put to the others before a handler runs, so their handlers need
    // not test for one.
    static std::span<const Member> table()
    {
        static const Member m[] = {
            {L"Name", Access::GetPut, &Worksheet::name},
            {L"Index", Access::Get, &Worksheet::indexMember},
            {L"Range", Access::Get, &Worksheet::range},
            {L"Cells", Access::Get, &Worksheet::cells},
            {L"Columns", Access::Get, &Worksheet::columns},
            {L"Rows", Access::Get, &Worksheet::rows},
            {L"Protect", Access::Method, &Worksheet::protect},
            {L"Unprotect", Access::Method, &Worksheet::unprotect},
            {L"ProtectContents", Access::Get, &Worksheet::protectContents},
            {L"ChartObjects", Access::Get, &Worksheet::chartObjects},
            {L"Activate", Access::Method, &Worksheet::activate},
            {L"Select", Access::Method, &Worksheet::activate},
            {L"UsedRange", Access::Get, &Worksheet::usedRange},
        };
        return m;
    }

private:
    Object* range(const Area& a) { return newRange(mApp, mBook, mSheet, a); }
    void name(const Call& c)
    {
        if (!c.put())
            return setText(c.result, mSheet->name);
        // Renaming a sheet alters the workbook's structure, so the book's protection decides, not
        // the sheet's own. The checks come before the assignment, so a refused name leaves the old
        // one.
        if (mBook->structureProtected)
            refuse(L"The workbook is protected and cannot be changed.");
        std::wstring name = c.args.toText(c.valueIndex());
        checkSheetName(name);
        mSheet->name = name;
    }
    void indexMember(const Call& c) { setLong(c.result, index()); }
    void range(const Call& c)
    {
        Area a;
        if (!parseArea(c.args.toText(0), &a))
            refuse(L"not a range address");
        // The result is the smallest block that covers both areas, so the corners may come in any
        // order. "D5" and "B2" give rows 2 to 5 and columns 2 to 4; "A1:B2" with "D4" spans A1 to
        // D4.
        if (c.args.has(1)) {
            Area b;
            if (!parseArea(c.args.toText(1), &b))
                refuse(L"not a range address");
            a = Area{std::min(a.row1, b.row1), std::min(a.col1, b.col1), std::max(a.row2, b.row2),
                     std::max(a.col2, b.col2)};
        }
        setObject(c.result, range(a));
    }
    void cells(const Call& c)
    {
        if (c.args.size() == 0)
            return setObject(c.result, range(Area{1, 1, kMaxRows, kMaxCols}));
        long r = c.args.toLong(0), col = c.args.toLong(1);
        // Checked while the numbers are still long, before the casts to int, so a large one cannot
        // wrap into the sheet. Cells(3, 2) gives Area{3, 2, 3, 2}, a single cell.
        if (r < 1 || r > kMaxRows || col < 1 || col > kMaxCols)
            refuse(L"cell outside the sheet");
        setObject(c.result, range(Area{int(r), int(col), int(r), int(col)}));
    }
    // Columns("B"), Columns("B:D"), Columns(2), and the same of rows; all
    // of them without an argument.
    void lines(const Call& c, bool ofColumns)
    {
        Area a{1, 1, kMaxRows, kMaxCols};
        if (c.args.size() > 0 && c.args.has(0)) {
            const VARIANT& x = c.args.at(0);
            // A client may pass the string by reference; the mask lets that form take the text
            // branch too, and toText follows the reference.
            if ((x.vt & ~VT_BYREF) == VT_BSTR) {
                std::wstring text = c.args.toText(0);
                // The parser is given a pair: "B" becomes "B:B", while "B:D" goes in as it is.
                if (text.find(L':') == std::wstring::npos)
                    text += L":" + text;
                if (!parseArea(text, &a))
                    refuse(L"not a column or row address");
            } else {
                // Columns(2) gives Area{1, 2, kMaxRows, 2} and Rows(3) gives Area{3, 1, 3,
                // kMaxCols}; 0 or a number past the last line is refused.
                long n = c.args.toLong(0);
                if (ofColumns && n >= 1 && n <= kMaxCols)
                    a = Area{1, int(n), kMaxRows, int(n)};
                else if (!ofColumns && n >= 1 && n <= kMaxRows)
                    a = Area{int(n), 1, int(n), kMaxCols};
                else
                    refuse(L"column or row outside the sheet");
            }
        }
        setObject(c.result, range(a));
    }
    void columns(const Call& c) { lines(c, true); }
    void rows(const Call& c) { lines(c, false); }
    void protect(const Call& c) { lock(c.args, mSheet->isProtected, mSheet->passwordHash); }
    void unprotect(const Call& c) { unlock(c.args, mSheet->isProtected, mSheet->passwordHash); }
    void protectContents(const Call& c) { setBool(c.result, mSheet->isProtected); }
    void chartObjects(const Call& c)
    {
        if (c.args.size() > 0 && c.args.has(0))
            return setObject(c.result, chartObject(mSheet, c.args.toLong(0)));
        setObject(c.result, new ChartObjectsObj(mSheet));
    }
    void activate(const Call&)
    {
        // activeSheet counts from 0 and index() from 1. index() throws if the sheet is not in the
        // book, before anything is changed.
        mBook->activeSheet = index() - 1;
        mApp->activate(mBook);
    }
    // The cells that hold anything, from the first to the last; the first
    // cell of an empty sheet.
    void usedRange(const Call& c)
    {
        Area a;
        mSheet->usedArea(&a);
        setObject(c.result, range(a));
    }

    int index() const
    {
        // Finds the sheet by identity, not by name, so a rename does not matter; the position is
        // worked out at each call, as it can shift when the list changes. refuse() does not
        // return, so no value is needed after the loop.
        for (std::size_t i = 0; i < mBook->sheets.size(); ++i)
            if (mBook->sheets[i] == mSheet)
                return int(i + 1);
        refuse(L"the sheet was deleted");
    }
    void checkSheetName(const std::wstring& name) const
    {
        // Colons, brackets and an apostrophe at either end would clash with the way addresses
        // quote sheet and book names; 31 characters is the longest name let through.
        if (name.empty() || name.size() > 31 || name.find_first_of(L":\\/?*[]") != name.npos ||
            name.front() == L'\'' || name.back() == L'\'')
            refuse(L"That name is not valid for a sheet.");
        for (const auto& s : mBook->sheets) {
            // Leaving out the sheet itself lets "data" be renamed to "Data". Equal lengths are
            // also what keeps s->name[i] in range below.
            if (s == mSheet || s->name.size() != name.size())
                continue;
            bool same = true;
            for (std::size_t i = 0; i < name.size(); ++i)
                if (std::towlower(name[i]) != std::towlower(s->name[i]))
                    same = false;
            if (same)
                refuse(L"That name is already taken.");
        }
    }

    // Shared ownership keeps the state valid after the book has been closed and has left the
    // application's list, for as long as the client holds this object.
    std::shared_ptr<AppState> mApp;
    std::shared_ptr<Book> mBook;
    std::shared_ptr<Sheet> mSheet;
};

class SheetsObj final : public Members<SheetsObj> {
public:
    SheetsObj(std::shared_ptr<AppState> app, std::shared_ptr<Book> book)
        : mApp(std::move(app)), mBook(std::move(book))
    {
    }
    static std::span<const Member> table()
    {
        static const Member m[] = {
            {L"Item", Access::Get, &SheetsObj::item},
            {L"Count", Access::Get, &SheetsObj::count},
            {L"Add", Access::Method, &SheetsObj::add},
        };
        return m;
    }
    // The sheet an index (from 1) or a name gives; refused for none.
    void item(const Call& c)
    {
        const Args& args = c.args;
        if (args.size() == 0)
            refuse(L"which sheet?", DISP_E_PARAMNOTFOUND);
        const VARIANT& key = args.at(0);
        std::shared_ptr<Sheet> found;
        // The type of the key decides: the text "2" looks for a sheet of that name, while the
        // number 2 takes the second sheet. Other numeric types are converted by toLong, so 2.0
        // works as an index too.
        if ((key.vt & ~VT_BYREF) == VT_BSTR) {
            std::wstring name = args.toText(0);
            for (const auto& s : mBook->sheets)
                if (s->name == name)
                    found = s;
        } else {
            long i = args.toLong(0);
            if (i >= 1 && std::size_t(i) <= mBook->sheets.size())
                found = mBook->sheets[std::size_t(i - 1)];
        }
        if (!found)
            refuse(L"Subscript out of range", DISP_E_EXCEPTION);
        setObject(c.result, new Worksheet(mApp, mBook, found));
    }

private:
    void count(const Call& c) { setLong(c.result, long(mBook->sheets.size())); }
    void add(const Call& c)
    {
        if (mBook->structureProtected)
            refuse(L"The workbook is protected and cannot be changed.");
        std::wstring name;
        // Starts one past the count and climbs to a free name: with Sheet1 and Sheet3 present,
        // "Sheet3" is taken and "Sheet4" is used. The loop ends because the list of names is
        // finite.
        for (int n = int(mBook->sheets.size()) + 1;; ++n) {
            name = L"Sheet" + std::to_wstring(n);
            bool taken = false;
            for (const auto& s : mBook->sheets)
                taken = taken || s->name == name;
            if (!taken)
                break;
        }
        auto s = newSheet(name);
        mBook->sheets.push_back(s);
        mBook->activeSheet = int(mBook->sheets.size() - 1);
        setObject(c.result, new Worksheet(mApp, mBook, s));
    }

    std::shared_ptr<AppState> mApp;
    std::shared_ptr<Book> mBook;
};

class ApplicationObj;

class WorkbookObj final : public Members<WorkbookObj> {
public:
    WorkbookObj(ApplicationObj* appObject, std::shared_ptr<AppState> app,
                std::shared_ptr<Book> book);
    ~WorkbookObj() override;
    static std::span<const Member> table()
    {
        static const Member m[] = {
            {L"Sheets", Access::Get, &WorkbookObj::sheets},
            {L"Worksheets", Access::Get, &WorkbookObj::sheets},
            {L"Name", Access::Get, &WorkbookObj::name},
            {L"FullName", Access::Get, &WorkbookObj::fullName},
            {L"SaveAs", Access::Method, &WorkbookObj::saveAs},
            {L"Save", Access::Method, &WorkbookObj::save},
            {L"Close", Access::Method, &WorkbookObj::close},
            {L"Protect", Access::Method, &WorkbookObj::protect},
            {L"Unprotect", Access::Method, &WorkbookObj::unprotect},
            {L"ProtectStructure", Access::Get, &WorkbookObj::protectStructure},
            {L"Application", Access::Get, &WorkbookObj::application},
            {L"ActiveSheet", Access::Get, &WorkbookObj::activeSheet},
            {L"Activate", Access::Method, &WorkbookObj::activate},
        };
        return m;
    }
    // Before every member: the application runs and the book is open.
    void enter() const
    {
        requireRunning(*mApp);
        // Close only takes the book out of the list, so a client can still hold this object.
        // Looking the book up by identity makes a second Close, or a later Save, fail with a
        // reason instead of acting on a book that is gone.
        if (std::find(mApp->books.begin(), mApp->books.end(), mBook) == mApp->books.end())
            refuse(L"The workbook is closed.");
    }

private:
    void saveTo(const std::wstring& path);
    void sheets(const Call& c)
    {
        SheetsObj* all = new SheetsObj(mApp, mBook);
        if (c.args.size() == 0)
            return setObject(c.result, all);
        // Sheets(i): the collection's item.
        try {
            // item() writes its Worksheet into c.result itself. The temporary collection was
            // created with one reference, which has to be dropped on both paths, or a refused
            // index would leak it.
            all->item(c);
        } catch (...) {
            all->Release();
            throw;
        }
        all->Release();
    }
    void name(const Call& c) { setText(c.result, mBook->name); }
    void fullName(const Call& c)
    {
        setText(c.result, mBook->path.empty() ? mBook->name : mBook->path);
    }
    void saveAs(const Call& c)
    {
        std::wstring path = c.args.toText(0);
        if (c.args.has(1)) {
            long format = c.args.toLong(1);
            // .xlsx (51), the older workbook codes (56, -4143) saved as .xlsx
            if (format != 51 && format != 56 && format != -4143)
                refuse(L"This file format is not supported.");
        }
        saveTo(path);
    }
    // A book without a path is saved under its bare name, such as Book1.xlsx; saveTo then records
    // that as its path, and the next Save reuses it.
    void save(const Call&) { saveTo(mBook->path.empty() ? mBook->name + L".xlsx" : mBook->path); }
    void close(const Call&)
    {
        auto& books = mApp->books;
        books.erase(std::remove(books.begin(), books.end(), mBook), books.end());
        // The last book left in the list becomes active, whichever one was closed; -1 marks that
        // none is open. The old index might point past the shortened list, so it is replaced
        // before updateWindow.
        mApp->activeBook = books.empty() ? -1 : int(books.size() - 1);
        mApp->updateWindow();
    }
    void protect(const Call& c) { lock(c.args, mBook->structureProtected, mBook->passwordHash); }
    void unprotect(const Call& c)
    {
        unlock(c.args, mBook->structureProtected, mBook->passwordHash);
    }
    void protectStructure(const Call& c) { setBool(c.result, mBook->structureProtected); }
    void application(const Call& c);
    void activeSheet(const Call& c)
    {
        setObject(c.result,
                  new Worksheet(mApp, mBook, mBook->sheets[std::size_t(mBook->activeSheet)]));
    }
    void activate(const Call&) { mApp->activate(mBook); }

    // A counted reference, taken in the constructor and dropped in the destructor. It keeps the
    // application object alive for the Application member even if the client has released its own
    // reference.
    ApplicationObj* mAppObject;
    std::shared_ptr<AppState> mApp;
    std::shared_ptr<Book> mBook;
};

class WorkbooksObj final : public Members<WorkbooksObj> {
public:
    WorkbooksObj(ApplicationObj* appObject, std::shared_ptr<AppState> app);
    ~WorkbooksObj() override;
    static std::span<const Member> table()
    {
        static const Member m[] = {
            {L"Open", Access::Method, &WorkbooksObj::open},
            {L"Add", Access::Method, &WorkbooksObj::add},
            {L"Count", Access::Get, &WorkbooksObj::count},
            {L"Item", Access::Get, &WorkbooksObj::item},
            {L"Close", Access::Method, &WorkbooksObj::close},
        };
        return m;
    }
    void enter() const { requireRunning(*mApp); }

private:
    void open(const Call& c);
    void add(const Call& c);
    void count(const Call& c) { setLong(c.result, long(mApp->books.size())); }
    void item(const Call& c);
    void close(const Call&)
    {
        mApp->books.clear();
        mApp->activeBook = -1;
        mApp->updateWindow();
    }

    ApplicationObj* mAppObject;
    std::shared_ptr<AppState> mApp;
};

class ApplicationObj final : public Members<ApplicationObj> {
public:
    ApplicationObj() : mApp(std::make_shared<AppState>())
    {
        mApp->window = std::make_unique<MainWindow>();
        mApp->updateWindow();
        allApps().push_back(mApp);
    }
    // Must run after construction, once per object. Registration adds a reference, so the
    // application stays alive until end(), even when the client has released everything.
    void start()
    {
        RegisterActiveObject(static_cast<IDispatch*>(this), kSpreadsheetClsid, 0,
                             &mApp->registration);
    }
    void end()
    {
        if (!mApp->running)
            return;
        mApp->running = false;
        mApp->books.clear();
        mApp->activeBook = -1;
        mApp->updateWindow();
        // The number is copied out and the field zeroed before the revoke, because the revoke
        // releases the table's reference to this object. The caller still holds one of its own:
        // Invoke's during Quit, the one from GetActiveObject at shutdown.
        DWORD reg = mApp->registration;
        mApp->registration = 0;
        if (reg)
            RevokeActiveObject(reg, nullptr);
    }
    const std::shared_ptr<AppState>& state() const { return mApp; }
    static std::span<const Member> table()
    {
        static const Member m[] = {
            {L"Workbooks", Access::Get, &ApplicationObj::workbooks},
            {L"ActiveWorkbook", Access::Get, &ApplicationObj::activeWorkbook},
            {L"ActiveSheet", Access::Get, &ApplicationObj::activeSheet},
            {L"ActiveCell", Access::Get, &ApplicationObj::activeCell},
            {L"Selection", Access::Get, &ApplicationObj::selection},
            {L"Cells", Access::Get, &ApplicationObj::cells},
            {L"Range", Access::Get, &ApplicationObj::range},
            {L"Visible", Access::GetPut, &ApplicationObj::visible},
            {L"Quit", Access::Method, &ApplicationObj::quit},
            {L"Name", Access::Get, &ApplicationObj::name},
            {L"Sheets", Access::Get, &ApplicationObj::sheets},
            {L"Worksheets", Access::Get, &ApplicationObj::sheets},
            {L"Columns", Access::Get, &ApplicationObj::columns},
            {L"Rows", Access::Get, &ApplicationObj::rows},
        };
        return m;
    }
    void enter() const { requireRunning(*mApp); }

protected:
    ~ApplicationObj() override
    {
        // Sheets and workbooks still held by a client keep the AppState alive past this object, so
        // the window is destroyed here rather than left to the state's end.
        if (mApp->window)
            mApp->window->DestroyWindow();
        mApp->window.reset();
    }

private:
    void workbooks(const Call& c) { setObject(c.result, new WorkbooksObj(this, mApp)); }
    void activeWorkbook(const Call& c)
    {
        if (mApp->activeBook < 0) {
            setEmpty(c.result); // Nothing
            // A null VT_DISPATCH is how automation says that there is no object; a plain empty
            // variant would not be of an object type at all.
            if (c.result) {
                c.result->vt = VT_DISPATCH;
                c.result->pdispVal = nullptr;
            }
            return;
        }
        setObject(c.result,
                  new WorkbookObj(this, mApp, mApp->books[std::size_t(mApp->activeBook)]));
    }
    void visible(const Call& c)
    {
        if (!c.put())
            return setBool(c.result, mApp->visible);
        mApp->visible = c.args.toBool(c.valueIndex());
        mApp->updateWindow();
    }
    void quit(const Call&) { end(); }
    void name(const Call& c) { setText(c.result, L"Excel"); }
    // The rest works on the active sheet of the active book.
    std::shared_ptr<Sheet> sheetInUse(std::shared_ptr<Book>* book) const
    {
        std::shared_ptr<Sheet> sheet = mApp->activeSheet();
        // The sheet is tested first because activeBook is -1 when no book is open and would be no
        // valid index below. Callers therefore receive a book and a sheet that belong together.
        if (!sheet)
            refuse(L"No workbook is open.");
        *book = mApp->books[std::size_t(mApp->activeBook)];
        return sheet;
    }
    void activeSheet(const Call& c)
    {
        std::shared_ptr<Book> book;
        std::shared_ptr<Sheet> sheet = sheetInUse(&book);
        setObject(c.result, new Worksheet(mApp, book, sheet));
    }
    void sheets(const Call& c)
    {
        std::shared_ptr<Book> book;
        sheetInUse(&book);
        setObject(c.result, new SheetsObj(mApp, book));
    }
    void activeCell(const Call& c)
    {
        std::shared_ptr<Book> book;
        std::shared_ptr<Sheet> sheet = sheetInUse(&book);
        setObject(c.result, newRange(mApp, book, sheet,
                                     Area{sheet->activeRow, sheet->activeCol, sheet->activeRow,
                                          sheet->activeCol}));
    }
    void selection(const Call& c)
    {
        std::shared_ptr<Book> book;
        std::shared_ptr<Sheet> sheet = sheetInUse(&book);
        setObject(c.result, newRange(mApp, book, sheet, sheet->selection));
    }
    // Cells, Range, Columns, Rows: the active sheet's member of that name.
    void ofActiveSheet(const Call& c, const wchar_t* member);
    void cells(const Call& c) { ofActiveSheet(c, L"Cells"); }
    void range(const Call& c) { ofActiveSheet(c, L"Range"); }
    void columns(const Call& c) { ofActiveSheet(c, L"Columns"); }
    void rows(const Call& c) { ofActiveSheet(c, L"Rows"); }

    std::shared_ptr<AppState> mApp;
    friend class WorkbooksObj;
    friend class WorkbookObj;
};

void ApplicationObj::ofActiveSheet(const Call& c, const wchar_t* member)
{
    std::shared_ptr<Book> book;
    std::shared_ptr<Sheet> sheet = sheetInUse(&book);
    // The call is replayed through the worksheet's own Invoke, so these members behave as they do
    // on Worksheet, range checks and refusals included.
    Object* ws = new Worksheet(mApp, book, sheet);
    DISPID id = 0;
    std::wstring copy(member);
    LPOLESTR name = copy.data();
    ws->GetIDsOfNames(IID_NULL, &name, 1, 0, &id);
    std::vector<VARIANT> raw;
    // Args holds the first argument first and DISPPARAMS wants the last first, so the order is
    // turned back: Cells(3, 2) puts {2, 3} in raw. The copies are shallow and still belong to
    // c.args, so they must not be cleared here.
    for (std::size_t i = c.args.size(); i-- > 0;)
        raw.push_back(c.args.at(i));
    DISPPARAMS p{raw.data(), nullptr, UINT(raw.size()), 0};
    EXCEPINFO info{};
    HRESULT hr = ws->Invoke(id, IID_NULL, 0, c.flags, &p, c.result, &info, nullptr);
    ws->Release();
    // The text is copied before the strings are freed. Only DISP_E_EXCEPTION fills it; other
    // statuses leave it empty. Passing both on through refuse() lets the outer Invoke fill the
    // client's own EXCEPINFO.
    std::wstring reason = info.bstrDescription ? std::wstring(info.bstrDescription) : L"";
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    if (FAILED(hr))
        refuse(reason, hr);
}

WorkbookObj::WorkbookObj(ApplicationObj* appObject, std::shared_ptr<AppState> app,
                         std::shared_ptr<Book> book)
    : mAppObject(appObject), mApp(std::move(app)), mBook(std::move(book))
{
    mAppObject->AddRef();
}

WorkbookObj::~WorkbookObj()
{
    mAppObject->Release();
}

void WorkbookObj::saveTo(const std::wstring& requested)
{
    std::wstring path = requested;
    // The workbook is always written as .xlsx (as the host's other workbooks).
    std::wstring lower = path;
    for (wchar_t& ch : lower)
        ch = wchar_t(std::towlower(ch));
    // "a.xls" becomes "a.xlsx", "a.XLSX" stays, and "a.csv" or "a" gets .xlsx added. The
    // lower-cased copy serves only for the comparison; the length tests keep the subtraction from
    // wrapping on short names.
    if (lower.size() >= 4 && lower.compare(lower.size() - 4, 4, L".xls") == 0)
        path += L"x";
    else if (!(lower.size() >= 5 && lower.compare(lower.size() - 5, 5, L".xlsx") == 0))
        path += L".xlsx";
    std::wstring error;
    // Path and name change only after the file is written, so a failed save leaves the book under
    // its old name.
    if (!writeXlsx(*mBook, path, &error))
        refuse(error);
    mBook->path = path;
    mBook->name = fileNameOf(path);
    mApp->updateWindow();
}

void WorkbookObj::application(const Call& c)
{
    // setObject takes over a reference, so one is added first; otherwise the client's release
    // would take away this object's own.
    mAppObject->AddRef();
    setObject(c.result, mAppObject);
}

WorkbooksObj::WorkbooksObj(ApplicationObj* appObject, std::shared_ptr<AppState> app)
    : mAppObject(appObject), mApp(std::move(app))
{
    mAppObject->AddRef();
}

WorkbooksObj::~WorkbooksObj()
{
    mAppObject->Release();
}

void WorkbooksObj::item(const Call& c)
{
    auto& books = mApp->books;
    long i = c.args.toLong(0);
    if (i < 1 || std::size_t(i) > books.size())
        refuse(L"Subscript out of range");
    setObject(c.result, new WorkbookObj(mAppObject, mApp, books[std::size_t(i - 1)]));
}

void WorkbooksObj::add(const Call& c)
{
    auto book = std::make_shared<Book>();
    book->name = L"Book" + std::to_wstring(mApp->nextBookNumber++);
    book->sheets.push_back(newSheet(L"Sheet1"));
    mApp->books.push_back(book);
    mApp->activate(book);
    setObject(c.result, new WorkbookObj(mAppObject, mApp, book));
}

void WorkbooksObj::open(const Call& c)
{
    auto& books = mApp->books;
    std::wstring path = c.args.toText(0);
    // A book that is open already is handed out again.
    for (const auto& b : books)
        if (!b->path.empty() && b->path == path) {
            mApp->activate(b);
            setObject(c.result, new WorkbookObj(mAppObject, mApp, b));
            return;
        }
    std::wstring error;
    // A file that cannot be read is refused before the list is touched, so the open books and the
    // active one stay as they were.
    std::shared_ptr<Book> book = readXlsx(path, &error);
    if (!book)
        refuse(error);
    book->path = path;
    book->name = fileNameOf(path);
    books.push_back(book);
    mApp->activate(book);
    setObject(c.result, new WorkbookObj(mAppObject, mApp, book));
}

} // namespace
} // namespace sheetapp

IUnknown* newSpreadsheetApplication()
{
    auto* app = new (std::nothrow) sheetapp::ApplicationObj();
    if (!app)
        return nullptr;
    // After start() there are two references, the caller's and the running table's; the client can
    // drop its one and the application still runs.
    app->start();
    return static_cast<IDispatch*>(app);
}

void endSpreadsheetApplications()
{
    // Each application quits through automation and so revokes itself; the
    // table answers with the next one until none runs.
    for (;;) {
        IUnknown* unk = nullptr;
        if (FAILED(GetActiveObject(kSpreadsheetClsid, nullptr, &unk)) || !unk)
            break;
        auto* app = dynamic_cast<sheetapp::ApplicationObj*>(unk);
        if (app)
            app->end();
        unk->Release();
        // An object of another type registered under this class would be answered again and again,
        // so the loop stops there; endRunningObjects releases what is left.
        if (!app)
            break;
    }
    sheetapp::allApps().clear();
}

} // namespace host
