// SheetAppState.h - the in-process spreadsheet application's state, shared
// by all its objects, and the rules every object keeps before a change: the
// application runs, the sheet is not protected, the cells are not too many,
// a text fits its cell.
#ifndef HOST_OLE_SHEETAPPSTATE_H
#define HOST_OLE_SHEETAPPSTATE_H

#include <memory>
#include <string>
#include <vector>

#include "Dispatch.h"
#include "HostWindow.h"
#include "SheetModel.h"

namespace host::sheetapp {

using namespace host::ole;
using namespace host::sheet;

class MainWindow : public CWnd {
public:
    MainWindow() { attachNewHandle(); }
};

struct AppState {
    std::vector<std::shared_ptr<Book>> books;
    int activeBook = -1;
    bool visible = false;
    bool running = true;
    int nextBookNumber = 1;
    DWORD registration = 0;
    std::unique_ptr<MainWindow> window;

    Book* active() { return activeBook >= 0 ? books[std::size_t(activeBook)].get() : nullptr; }
    std::shared_ptr<Sheet> activeSheet()
    {
        Book* b = active();
        if (!b || b->sheets.empty())
            return nullptr;
        return b->sheets[std::size_t(b->activeSheet)];
    }
    void activate(const std::shared_ptr<Book>& book)
    {
        for (std::size_t i = 0; i < books.size(); ++i)
            if (books[i] == book)
                activeBook = int(i);
        updateWindow();
    }
    void updateWindow()
    {
        if (!window)
            return;
        Book* b = active();
        std::wstring title = b ? b->name + L" - Excel" : std::wstring(L"Excel");
        window->SetWindowText(title.c_str());
        bool show = visible && running;
        if (bool(window->IsWindowVisible()) != show)
            window->ShowWindow(show ? SW_SHOW : SW_HIDE);
    }
};

std::vector<std::weak_ptr<AppState>>& allApps();

// A client may hold objects of an application that has quit.
void requireRunning(const AppState& app);

void requireChangeable(const Sheet& sheet);

// A range of more cells than a sheet sensibly holds is refused for a
// change made cell by cell.
void requireCellCount(const Area& a);

// Protect(password) and Unprotect(password) of a sheet or a workbook: a
// protection holds its first password until the right one takes it off.
void lock(const Args& args, bool& on, unsigned& hash);

void unlock(const Args& args, bool& on, unsigned& hash);

// A text longer than a cell holds is refused before any cell takes it,
// naming the cell, rather than lost when the workbook is saved.
void requireCellText(const VARIANT& in, const Area& a);

// Changes the style of every cell of the area (adding the cells that have
// none yet): each takes the style that fn makes of its own.
template <class F> void restyle(Sheet& sheet, const Area& a, F fn)
{
    requireCellCount(a);
    for (int r = a.row1; r <= a.row2; ++r)
        for (int c = a.col1; c <= a.col2; ++c) {
            Cell& cell = sheet.cells.at(r, c);
            Style s = sheet.styles[cell.style];
            fn(r, c, s);
            cell.style = sheet.styles.intern(s);
        }
}

std::shared_ptr<Sheet> newSheet(const std::wstring& name);

class Range;
Object* newRange(std::shared_ptr<AppState> app, std::shared_ptr<Book> book,
                 std::shared_ptr<Sheet> sheet, Area area);

} // namespace host::sheetapp

#endif // HOST_OLE_SHEETAPPSTATE_H
