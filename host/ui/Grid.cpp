// Grid.cpp - the grid control: sheets of cells with headings, sizes and
// defaults, tabs, the current cell, selection blocks, the pop-up menu,
// in-place editing, searching and sorting, and the user's actions on it.
#include "GridState.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <cwctype>
#include <optional>

#include "HostFormat.h"

namespace host {

namespace {

// Turns a column and row text into a pair without checking it against a grid. gridAction passes
// the pair to validCell before using it.
std::optional<std::pair<int, long>> parseCell(std::wstring_view s)
{
    auto p = parseNumberPair(s);
    if (!p)
        return std::nullopt;
    return std::make_pair(int(p->first), p->second);
}

std::wstring lower(std::wstring_view s)
{
    std::wstring out(s);
    for (wchar_t& c : out)
        c = wchar_t(std::towlower(c));
    return out;
}

// The whole text must be a number, with blanks allowed after it: "12 " gives 12, while "12a" fails
// because a letter is left over. Infinity and NaN, which wcstod accepts, are turned down at the
// end. The value may be written even when the result is false, so callers use it only after true.
bool isNumber(const std::wstring& s, double& value)
{
    if (s.empty())
        return false;
    wchar_t* end = nullptr;
    value = std::wcstod(s.c_str(), &end);
    while (end && (*end == L' ' || *end == L'\t'))
        ++end;
    return end && end != s.c_str() && *end == 0 && std::isfinite(value);
}

std::wstring cellName(int col, long row)
{
    return hostFormat(L"%d,%ld", col, row);
}

// What the user reads in a cell: a check box shows its tick and its label.
std::wstring shownText(const CUGCell& cell)
{
    if (cell.GetCellType() != UGCT_CHECKBOX)
        return cell.GetText();
    return (std::wstring(cell.GetText()) == L"1" ? L"[x] " : L"[ ] ") +
           std::wstring(cell.GetLabelText());
}

} // namespace

// The index is not checked here. The constructor makes one sheet, and SetNumberSheets and
// SetSheetNumber keep the current index inside the vector.
Sheet& GridState::sheet()
{
    return sheets[std::size_t(current)];
}
const Sheet& GridState::sheet() const
{
    return sheets[std::size_t(current)];
}

// Maps a position to its storage, with -1 standing for the headings: row -1 is the top heading,
// column -1 the side heading, both together the corner. Body cells lie row after row, so in a
// sheet of 4 columns the cell at column 2, row 3 is at index 3 * 4 + 2 = 14. The result is null
// outside the sheet, and a later resize can leave the pointer dangling.
CUGCell* Sheet::cell(int col, long row)
{
    if (col < -1 || col >= cols || row < -1 || row >= rows)
        return nullptr;
    if (row == -1 && col == -1)
        return &corner;
    if (row == -1)
        return &top[std::size_t(col)];
    if (col == -1)
        return &side[std::size_t(row)];
    return &cells[std::size_t(row) * std::size_t(cols) + std::size_t(col)];
}

// Columns are handled before rows because the body is one vector whose index depends on the column
// count. The row step can then work with the new count and add or drop whole rows at the end.
void Sheet::resize(long newRows, int newCols)
{
    if (newCols != cols) {
        // A new column count shifts every row after the first, so the cells move to a fresh
        // vector. Going from 3 to 5 columns, the first cell of row 1 moves from index 3 to index
        // 5. Columns past the smaller of the two counts are lost.
        std::vector<CUGCell> moved(std::size_t(std::max(rows, 0L)) * std::size_t(newCols));
        int keep = std::min(cols, newCols);
        for (long r = 0; r < rows; ++r)
            for (int c = 0; c < keep; ++c)
                moved[std::size_t(r) * std::size_t(newCols) + std::size_t(c)] =
                    std::move(cells[std::size_t(r) * std::size_t(cols) + std::size_t(c)]);
        cells = std::move(moved);
        top.resize(std::size_t(newCols));
        // A width of -1 marks a column with no width of its own; GetColWidth then answers with the
        // sheet's default. Row heights use the same mark.
        widths.resize(std::size_t(newCols), -1);
        cols = newCols;
    }
    if (newRows != rows) {
        cells.resize(std::size_t(newRows) * std::size_t(cols));
        side.resize(std::size_t(newRows));
        heights.resize(std::size_t(newRows), -1);
        rows = newRows;
    }
    // The inner max keeps the upper bound at 0 for an empty sheet, since clamp needs a range that
    // is not reversed. The current cell is then 0,0 although no such cell exists, so readers still
    // have to check the counts.
    curCol = std::clamp(curCol, 0, std::max(cols - 1, 0));
    curRow = std::clamp(curRow, 0L, std::max(rows - 1, 0L));
    topRow = std::clamp(topRow, 0L, std::max(rows - 1, 0L));
    // Blocks outside the grid go; the others are cut to it.
    std::vector<Block> kept;
    for (Block b : blocks) {
        // Only the start needs this test, as a block's start is never past its end. With 5 columns
        // left, a block over columns 3 to 8 is cut to 3 to 4, and one starting at column 5 is
        // dropped.
        if (b.startCol >= cols || b.startRow >= rows)
            continue;
        b.endCol = std::min(b.endCol, cols - 1);
        b.endRow = std::min(b.endRow, rows - 1);
        kept.push_back(b);
    }
    blocks = kept;
}

GridState& stateOf(CUGCtrl& grid)
{
    return grid.gridState();
}

void gridEvent(CUGCtrl& grid, std::wstring_view text)
{
    windowEvent(&grid, controlName(&grid) + L": " + std::wstring(text));
}

// The user's action on the grid is not taken (windowRefusal).
void gridRefusal(CUGCtrl& grid, std::wstring_view text)
{
    windowRefusal(&grid, controlName(&grid) + L": " + std::wstring(text));
}

std::wstring describeGrid(CWnd* w)
{
    // Null, a window of another class and a grid without window data all give "?". The cast comes
    // first so that the rest can rely on a real grid.
    auto* grid = dynamic_cast<CUGCtrl*>(w);
    WindowData* d = w ? w->windowData() : nullptr;
    if (!grid || !d)
        return L"?";
    GridState& g = grid->gridState();
    const Sheet& s = g.sheet();
    std::wstring out = controlName(w) + hostFormat(L": %d columns", s.cols);
    std::wstring heads;
    bool any = false;
    for (int c = 0; c < s.cols; ++c) {
        CUGCell cell;
        // Headings are read through GetCell, not from the sheet, so the description includes
        // whatever OnGetCell supplies.
        grid->GetCell(c, -1, &cell);
        any = any || cell.GetTextLength() > 0;
        heads += (c ? L" | " : L"") + quoted(shownText(cell));
    }
    // The headings are listed only if at least one has text and there are no more than 20 columns,
    // which keeps the description of a wide or unlabelled grid short.
    if (any && s.cols <= 20)
        out += L" (" + heads + L")";
    out += hostFormat(L", %ld rows", s.rows);
    if (!g.tabs.empty()) {
        out += L", tabs ";
        // Eight tabs at most are named. With 11 tabs the first eight appear, followed by the total
        // of 11.
        std::size_t shown = std::min<std::size_t>(g.tabs.size(), 8);
        for (std::size_t i = 0; i < shown; ++i)
            out += (i ? L", " : L"") + quoted(g.tabs[i].label);
        if (shown < g.tabs.size())
            out += hostFormat(L", ... (%d tabs)", int(g.tabs.size()));
        out += L" (current " + quoted(grid->GetTabLabel(g.currentTab).str()) + L")";
    }
    if (s.rows > 0 && s.cols > 0)
        out += L", current cell " + cellName(s.curCol, s.curRow);
    if (!d->enabled)
        out += L", disabled";
    if (!d->visible)
        out += L", hidden";
    return out;
}

// The rows the user sees, each with the texts of the visible columns.
std::wstring gridView(CUGCtrl& grid)
{
    GridState& g = grid.gridState();
    Sheet& s = g.sheet();
    // GetBottomRow answers 0 for a sheet without rows, so the loop also tests the row count;
    // otherwise it would list a row 0 that does not exist.
    long first = s.topRow, last = grid.GetBottomRow();
    std::wstring out = hostFormat(L"rows %ld to %ld of %ld", first, last, s.rows);
    for (long r = first; r <= last && r < s.rows; ++r) {
        out += hostFormat(L"\n%ld:", r);
        for (int c = 0; c < s.cols; ++c) {
            if (grid.GetColWidth(c) == 0)
                continue;
            CUGCell cell;
            grid.GetCell(c, r, &cell);
            out += L" " + quoted(shownText(cell));
            // GetCell has already filled in the default background and OnGetCell may have set one,
            // so the colour shown is the effective one, not just what the cell stores.
            if (cell.hasBackColor())
                out += hostFormat(L"(back %d,%d,%d)", int(GetRValue(cell.GetBackColor())),
                                  int(GetGValue(cell.GetBackColor())),
                                  int(GetBValue(cell.GetBackColor())));
        }
    }
    return out;
}

namespace {

// Checks a cell named by the user and reports the refusal itself, so callers simply return on
// false. Index -1 passes only when headings are allowed. The hidden-column test covers the
// column's top heading as well, but not the side heading, which has column -1.
bool validCell(CUGCtrl& grid, int col, long row, bool headings)
{
    const Sheet& s = grid.gridState().sheet();
    long minRow = headings ? -1 : 0;
    int minCol = headings ? -1 : 0;
    if (col < minCol || col >= s.cols || row < minRow || row >= s.rows) {
        gridRefusal(grid, L"has no cell " + cellName(col, row));
        return false;
    }
    // What a grid hides from the user (a column of width 0 holding handles
    // or keys) is out of the user's reach.
    if (col >= 0 && grid.GetColWidth(col) == 0) {
        gridRefusal(grid, hostFormat(L"column %d is hidden", col));
        return false;
    }
    return true;
}

// A check-box cell toggles when the user clicks it.
bool toggleCheckBox(CUGCtrl& grid, int col, long row)
{
    CUGCell cell;
    // A read-only cell or one of another type is left alone, and the false result tells leftClick
    // that the click was not used up. The cell comes from GetCell, so OnGetCell can decide its
    // type and its read-only state.
    if (grid.GetCell(col, row, &cell) != UG_SUCCESS || cell.GetCellType() != UGCT_CHECKBOX ||
        cell.GetReadOnly())
        return false;
    // Exactly "1" counts as ticked; an empty text or anything else is unticked, so the first click
    // on a new check box stores "1".
    bool on = std::wstring(cell.GetText()) == L"1";
    cell.SetText(on ? L"0" : L"1");
    grid.SetCell(col, row, &cell);
    gridEvent(grid,
              hostFormat(L"check box %s %s", cellName(col, row), on ? L"cleared" : L"ticked"));
    // The notification follows SetCell, so a handler that reads the cell finds the new state. Its
    // last argument is that state, 1 for ticked.
    grid.OnCellTypeNotify(UGCT_CHECKBOX, col, row, UGCT_CHECKBOXSET, on ? 0 : 1);
    return true;
}

// Plays a whole click, press and release, to the handler of the part that was hit: top heading,
// side heading or body. Only a body click moves the current cell or changes the selection. The
// rectangle and point are zeros, so handlers can rely on the column and row but not on
// coordinates.
void leftClick(CUGCtrl& grid, int col, long row)
{
    GridState& g = grid.gridState();
    RECT rect{0, 0, 0, 0};
    POINT point{0, 0};
    if (row == -1) {
        // The column test keeps the corner, which also has row -1, from being toggled as a check
        // box.
        BOOL processed = col >= 0 && toggleCheckBox(grid, col, row);
        gridEvent(grid, hostFormat(L"OnTH_LClicked(%d, -1, press)", col));
        grid.OnTH_LClicked(col, row, TRUE, &rect, &point, processed);
        gridEvent(grid, hostFormat(L"OnTH_LClicked(%d, -1, release)", col));
        grid.OnTH_LClicked(col, row, FALSE, &rect, &point, processed);
        return;
    }
    if (col == -1) {
        gridEvent(grid, hostFormat(L"OnSH_LClicked(-1, %ld, press)", row));
        grid.OnSH_LClicked(col, row, TRUE, &rect, &point, FALSE);
        gridEvent(grid, hostFormat(L"OnSH_LClicked(-1, %ld, release)", row));
        grid.OnSH_LClicked(col, row, FALSE, &rect, &point, FALSE);
        return;
    }
    // The cell becomes current first, so OnCellChange comes before the click handlers, and they
    // find the clicked cell as the current one.
    grid.GotoCell(col, row);
    if (g.multiSelect != UG_MULTISELECT_OFF) {
        Sheet& s = g.sheet();
        // A click replaces the earlier selection with one block. In row mode the block is widened
        // to the full row: with 5 columns, a click in row 3 selects columns 0 to 4 of that row.
        s.blocks = {Block{col, row, col, row}};
        if (g.multiSelect == UG_MULTISELECT_ROW)
            s.blocks = {Block{0, row, s.cols - 1, row}};
    }
    // The toggle happens before OnLClicked, and its result is handed over as the processed
    // argument, so a handler can tell that the check box has already taken the click.
    int processed = toggleCheckBox(grid, col, row) ? 1 : 0;
    gridEvent(grid, hostFormat(L"OnLClicked(%d, %ld, press)", col, row));
    grid.OnLClicked(col, row, TRUE, &rect, &point, processed);
    gridEvent(grid, hostFormat(L"OnLClicked(%d, %ld, release)", col, row));
    grid.OnLClicked(col, row, FALSE, &rect, &point, processed);
}

// Sends the right click and then runs the pop-up menu. A null item only lists the menu and closes
// it; otherwise the item is chosen, and failing to find it is a refusal. The current cell and the
// selection are not changed here.
void rightClick(CUGCtrl& grid, int col, long row, const std::wstring* item)
{
    GridState& g = grid.gridState();
    RECT rect{0, 0, 0, 0};
    POINT point{0, 0};
    gridEvent(grid, hostFormat(L"OnRClicked(%d, %ld, press)", col, row));
    grid.OnRClicked(col, row, TRUE, &rect, &point, 0);
    gridEvent(grid, hostFormat(L"OnRClicked(%d, %ld, release)", col, row));
    grid.OnRClicked(col, row, FALSE, &rect, &point, 0);
    if (!g.menuEnabled) {
        if (item)
            gridRefusal(grid, L"has no pop-up menu");
        return;
    }
    // The section tells the menu handlers which part was hit. The corner is tested first because
    // it satisfies both heading tests.
    int section = row == -1 && col == -1 ? UG_CORNERBUTTON
                  : row == -1            ? UG_TOPHEADING
                  : col == -1            ? UG_SIDEHEADING
                                         : UG_GRID;
    gridEvent(grid, hostFormat(L"OnMenuStart(%d, %ld, %d)", col, row, section));
    // Asked for an item, a menu that does not open or holds none refuses it.
    auto noMenu = [&](const wchar_t* why) {
        if (item)
            gridRefusal(grid, why);
        else
            gridEvent(grid, why);
    };
    // OnMenuStart runs before the item list is read, so an override can rebuild the menu for this
    // cell with EmptyMenu and AddMenuItem. Returning zero keeps the menu closed.
    if (!grid.OnMenuStart(col, row, section)) {
        noMenu(L"the menu does not open");
        return;
    }
    if (g.menu.empty()) {
        noMenu(L"the menu is empty");
        return;
    }
    std::wstring items;
    for (std::size_t i = 0; i < g.menu.size(); ++i)
        items += (i ? L", " : L"") + hostFormat(L"%d ", g.menu[i].id) + quoted(g.menu[i].text);
    gridEvent(grid, L"menu " + items);
    if (!item) {
        gridEvent(grid, L"the menu closes");
        return;
    }
    const MenuItem* chosen = nullptr;
    // An item can be named by its text or by its id in decimal. The loop runs to the end, so when
    // several items match, the last one is taken.
    for (const MenuItem& m : g.menu)
        if (sameName(m.text, *item) || std::to_wstring(m.id) == *item)
            chosen = &m;
    if (!chosen) {
        gridRefusal(grid, L"the menu has no item " + quoted(*item) + L"; it closes");
        return;
    }
    // The pointer leads into g.menu, which OnMenuCommand may rebuild, so the id is taken out and
    // the pointer is not used afterwards.
    int id = chosen->id;
    gridEvent(grid, hostFormat(L"OnMenuCommand(%d, %ld, %d, %d)", col, row, section, id));
    grid.OnMenuCommand(col, row, section, id);
}

// Splits a label into list items at line breaks. "Red\nGreen\n" gives two items, as a final break
// adds no empty one, while an empty line in the middle does count as an item. A null label gives
// no items.
std::vector<std::wstring> listItems(const wchar_t* label)
{
    std::vector<std::wstring> out;
    std::wstring t = label ? label : L"";
    std::size_t start = 0;
    while (start < t.size()) {
        std::size_t nl = t.find(L'\n', start);
        if (nl == std::wstring::npos)
            nl = t.size();
        out.push_back(t.substr(start, nl - start));
        start = nl + 1;
    }
    return out;
}

} // namespace

// Each command has its own branch that checks its arguments, acts and returns, so control reaches
// the last line only for an unknown command. A window that is not a grid is ignored without a
// message.
void gridAction(CWnd& window, std::wstring_view command, std::wstring_view args)
{
    auto* grid = dynamic_cast<CUGCtrl*>(&window);
    if (!grid)
        return;
    // The handle is kept apart from the grid pointer because handlers may destroy the window.
    // After such calls objectOf(h) shows whether the grid can still be touched.
    HWND h = grid->m_hWnd;
    BusyGuard busy(h);
    GridState& g = grid->gridState();
    std::wstring a(args);
    // Splits the arguments at the first blank: "3,4 Open file" gives "3,4" and leaves "Open file"
    // in rest. The blanks between the two are skipped, while those inside the remainder are kept,
    // so item names may contain spaces.
    auto firstWord = [&](std::wstring& rest) {
        std::size_t sp = a.find_first_of(L" \t");
        std::wstring w = a.substr(0, sp);
        rest = sp == std::wstring::npos
                   ? std::wstring()
                   : a.substr(a.find_first_not_of(L" \t", sp) == std::wstring::npos
                                  ? a.size()
                                  : a.find_first_not_of(L" \t", sp));
        return w;
    };
    if (sameName(command, L"click") || sameName(command, L"dclick")) {
        auto cell = parseCell(a);
        if (!cell) {
            gridRefusal(*grid, L"takes a cell as col,row, not " + quoted(a));
            return;
        }
        if (!validCell(*grid, cell->first, cell->second, true))
            return;
        leftClick(*grid, cell->first, cell->second);
        // A double click is a full left click followed by OnDClicked. The click handlers may have
        // closed the window, in which case the second part is left out.
        if (sameName(command, L"dclick") && objectOf(h)) {
            RECT rect{0, 0, 0, 0};
            POINT point{0, 0};
            gridEvent(*grid, hostFormat(L"OnDClicked(%d, %ld)", cell->first, cell->second));
            grid->OnDClicked(cell->first, cell->second, &rect, &point, FALSE);
        }
        return;
    }
    if (sameName(command, L"heading")) {
        std::wstring rest;
        std::wstring w = firstWord(rest);
        // An empty word has to become an empty optional here, because wcstol would read it as
        // column 0. The character test below then turns down a word such as "3x", of which wcstol
        // would take just the 3.
        auto col =
            w.empty() ? std::nullopt : std::optional<int>(std::wcstol(w.c_str(), nullptr, 10));
        if (!col || w.find_first_not_of(L"-0123456789") != std::wstring::npos) {
            gridRefusal(*grid, L"takes a column number, not " + quoted(w));
            return;
        }
        if (!validCell(*grid, *col, -1, true))
            return;
        leftClick(*grid, *col, -1);
        return;
    }
    if (sameName(command, L"rclick") || sameName(command, L"menu")) {
        std::wstring rest;
        std::wstring w = firstWord(rest);
        auto cell = parseCell(w);
        if (!cell) {
            gridRefusal(*grid, L"takes a cell as col,row, not " + quoted(w));
            return;
        }
        if (!validCell(*grid, cell->first, cell->second, true))
            return;
        // An empty item would otherwise reach rightClick as a name to look up, after the click
        // handlers had already run. Checking here refuses the command before anything happens.
        if (sameName(command, L"menu") && rest.empty()) {
            gridRefusal(*grid, L"menu needs the item to choose");
            return;
        }
        // Only the menu command passes an item. For rclick any words after the cell are ignored
        // and the menu is just shown.
        rightClick(*grid, cell->first, cell->second, sameName(command, L"menu") ? &rest : nullptr);
        return;
    }
    if (sameName(command, L"select")) {
        std::wstring rest;
        std::wstring w = firstWord(rest);
        auto from = parseCell(w);
        auto to = parseCell(rest);
        if (!from || !to) {
            gridRefusal(*grid, L"selects from col,row to col,row, not " + quoted(a));
            return;
        }
        // Both ends must be body cells, since headings cannot belong to a block. The first failing
        // end is reported, and the second is then not checked.
        if (!validCell(*grid, from->first, from->second, false) ||
            !validCell(*grid, to->first, to->second, false))
            return;
        // The starting cell becomes current in every mode. With multiple selection off this is all
        // the command does, because SelectRange would return an error.
        grid->GotoCell(from->first, from->second);
        if (g.multiSelect == UG_MULTISELECT_OFF) {
            gridEvent(*grid, L"selects one cell at a time: the current cell is " +
                                 cellName(from->first, from->second));
            return;
        }
        grid->SelectRange(from->first, from->second, to->first, to->second);
        gridEvent(*grid, L"selected " + cellName(from->first, from->second) + L" to " +
                             cellName(to->first, to->second));
        return;
    }
    if (sameName(command, L"edit") || sameName(command, L"cancel")) {
        if (!g.editing) {
            gridRefusal(*grid, L"no cell is being edited");
            return;
        }
        bool cancel = sameName(command, L"cancel");
        int col = g.editCol;
        long row = g.editRow;
        CUGCell cell;
        grid->GetCell(col, row, &cell);
        // Cancelling hands the handler the text already in the cell; finishing hands it the whole
        // argument text, spaces included.
        std::wstring text = cancel ? std::wstring(cell.GetText()) : a;
        gridEvent(*grid, hostFormat(L"OnEditFinish(%d, %ld, %s, %s)", col, row, quoted(text),
                                    cancel ? L"cancelled" : L"Enter"));
        // OnEditFinish runs before the text is stored and while the cell still counts as being
        // edited, so it can turn the text down and leave the grid unchanged.
        int accepted =
            grid->OnEditFinish(col, row, &g.editWindow, text.c_str(), cancel ? TRUE : FALSE);
        if (!objectOf(h))
            return;
        // A cancelled edit ends whatever the handler returned; its answer matters only for text
        // that is to be stored.
        if (cancel) {
            g.editing = false;
            return;
        }
        // The editing flag stays set on a refusal, so another edit command can offer a different
        // text or a cancel can end it.
        if (!accepted) {
            gridRefusal(*grid, L"the grid refuses the text; the cell is still being edited");
            return;
        }
        g.editing = false;
        // The text is stored through SetCell, where OnSetCell may change it, and OnGetCell may
        // change what is shown. The cell is therefore read again so that the event reports the
        // actual result, not the typed text.
        grid->QuickSetText(col, row, text.c_str());
        CUGCell after;
        grid->GetCell(col, row, &after);
        gridEvent(*grid, L"cell " + cellName(col, row) + L" = " + quoted(after.GetText()));
        return;
    }
    if (sameName(command, L"list")) {
        std::wstring rest;
        std::wstring w = firstWord(rest);
        auto cell = parseCell(w);
        if (!cell) {
            gridRefusal(*grid, L"takes a cell as col,row, not " + quoted(w));
            return;
        }
        if (!validCell(*grid, cell->first, cell->second, false))
            return;
        CUGCell c;
        grid->GetCell(cell->first, cell->second, &c);
        if (c.GetCellType() != UGCT_DROPLIST) {
            gridRefusal(*grid, L"cell " + cellName(cell->first, cell->second) + L" has no list");
            return;
        }
        std::vector<std::wstring> items = listItems(c.GetLabelText());
        // The items are a separate copy of the label's lines, so the iterator found here stays
        // good while the handlers below run and the cell is read again.
        auto it = std::find_if(items.begin(), items.end(),
                               [&](const std::wstring& s) { return sameName(s, rest); });
        if (it == items.end()) {
            gridRefusal(*grid, L"cell " + cellName(cell->first, cell->second) + L" has no item " +
                                   quoted(rest));
            return;
        }
        // The cell's list takes the click (the grid hears no OnLClicked):
        // the cell becomes the current and selected one, then the item is
        // chosen.
        grid->GotoCell(cell->first, cell->second);
        // GotoCell can run OnCellChange, which may close the grid, shrink it or edit this very
        // cell. Reading the cell again avoids writing back an outdated copy.
        if (!objectOf(h) || grid->GetCell(cell->first, cell->second, &c) != UG_SUCCESS)
            return;
        if (g.multiSelect != UG_MULTISELECT_OFF)
            g.sheet().blocks = {Block{cell->first, cell->second, cell->first, cell->second}};
        c.SetText(it->c_str());
        grid->SetCell(cell->first, cell->second, &c);
        gridEvent(*grid, L"cell " + cellName(cell->first, cell->second) + L" = " + quoted(*it));
        // The handler gets the item's place in the list, counted from 0: choosing "Green" from
        // "Red\nGreen\nBlue" passes 1.
        grid->OnCellTypeNotify(UGCT_DROPLIST, cell->first, cell->second, UGCT_DROPLISTSELECT,
                               LONG_PTR(it - items.begin()));
        return;
    }
    if (sameName(command, L"tab")) {
        for (const GridTab& t : g.tabs)
            if (sameName(t.label, a)) {
                // OnTabSelected may add or delete tabs, which would upset the loop over g.tabs, so
                // the function returns straight after the call.
                grid->SetCurrentTab(t.id);
                return;
            }
        gridRefusal(*grid, L"has no tab " + quoted(a));
        return;
    }
    if (sameName(command, L"view")) {
        // Without an argument the view stays where it is. With one, the entire text must be an
        // existing row number; the test on end catches leftovers as in "12x".
        if (!a.empty()) {
            wchar_t* end = nullptr;
            long row = std::wcstol(a.c_str(), &end, 10);
            if (!end || *end || row < 0 || row >= g.sheet().rows) {
                gridRefusal(*grid, L"has no row " + quoted(a));
                return;
            }
            grid->SetTopRow(row);
        }
        gridEvent(*grid, gridView(*grid));
        return;
    }
    gridRefusal(*grid, L"cannot " + quoted(std::wstring(command)));
}

} // namespace host

using namespace host;

// ---------------------------------------------------------------------------
CUGCell::CUGCell() = default;
CUGCell::~CUGCell() = default;
CUGCell::CUGCell(const CUGCell&) = default;
CUGCell& CUGCell::operator=(const CUGCell&) = default;

void CUGCell::ClearAll()
{
    *this = CUGCell();
}
void CUGCell::SetText(const wchar_t* text)
{
    // A null text is stored as an empty one, so the cell always holds a string.
    mText = text ? text : L"";
}

void CUGCell::SetNumber(double number)
{
    // A cell holds text only, so the number is kept just as precisely as %g writes it, and
    // GetNumber parses that text again.
    mText = hostFormat(L"%g", number);
}

// On text that is not a number the target keeps its old value. A null target is allowed and turns
// the call into a plain test.
int CUGCell::GetNumber(double* number) const
{
    double v = 0;
    if (!isNumber(mText, v))
        return UG_ERROR;
    if (number)
        *number = v;
    return UG_SUCCESS;
}

void CUGCell::SetBackColor(COLORREF color)
{
    mBack = color;
    // Every COLORREF is a possible colour, so none can mean "not set"; this flag does that, and
    // GetCell reads it to decide whether the default background applies.
    mHasBack = true;
}

void CUGCell::SetTextColor(COLORREF color)
{
    mFore = color;
}

// ---------------------------------------------------------------------------
CUGCtrl::CUGCtrl() : mState(std::make_unique<GridState>())
{
    // At least one sheet must exist before any other call, because sheet() indexes the vector
    // without a check. SetNumberSheets keeps this up by refusing counts below 1.
    mState->sheets.resize(1);
}

CUGCtrl::~CUGCtrl()
{
    // The window is destroyed only if its handle still leads to this object. This and the find
    // dialog are dealt with in the body, while mState is still alive.
    if (m_hWnd && objectOf(m_hWnd) == this)
        DestroyWindow();
    if (CWnd* find = objectOf(mState->findDialog))
        find->DestroyWindow();
}

namespace {
// Builds the window record shared by CreateGrid and AttachGrid and hands over its ownership. The
// grid is always a child and starts visible whatever the style says; only the disabled bit of the
// style is taken into account.
std::unique_ptr<WindowData, WindowDataDeleter> gridWindow(HWND parent, UINT id, RECT rect,
                                                          DWORD style)
{
    std::unique_ptr<WindowData, WindowDataDeleter> d(new WindowData);
    d->kind = WindowKind::Grid;
    d->id = int(id);
    d->parent = parent;
    d->rect = rect;
    d->style = style | WS_CHILD;
    d->visible = true;
    d->enabled = (style & WS_DISABLED) == 0;
    return d;
}
} // namespace

BOOL CUGCtrl::CreateGrid(DWORD style, RECT rect, CWnd* parent, UINT id)
{
    // A grid gets a window once, so a second call fails and leaves the first window as it is.
    if (m_hWnd || !parent || !parent->windowData())
        return FALSE;
    createWindow(*this, gridWindow(parent->windowData()->object->m_hWnd, id, rect, style));
    BusyGuard busy(m_hWnd);
    // OnSetup comes last so that an override works with a finished window, and its calls can
    // already rely on the handle and the size.
    OnSetup();
    return TRUE;
}

// Replaces a placeholder control of a dialog with the grid, which takes over its id, rectangle,
// visibility and place among the siblings. It fails without changing anything if the grid already
// has a window or the parent has no such control.
BOOL CUGCtrl::AttachGrid(CWnd* parent, UINT id)
{
    if (m_hWnd || !parent)
        return FALSE;
    CWnd* placeholder = parent->GetDlgItem(int(id));
    if (!placeholder || !placeholder->windowData())
        return FALSE;
    WindowData* pd = placeholder->windowData();
    // These values are copied out now because the placeholder's record does not outlast its
    // DestroyWindow call below.
    RECT rect = pd->rect;
    HWND parentHwnd = pd->parent;
    bool visible = pd->visible;
    // The grid takes the placeholder's place in the order of the controls.
    WindowData* parentData = dataOf(parentHwnd);
    // The position has to be found while the placeholder is still in the list. If it is not there,
    // the result is the list's size, and the later min turns that into the end.
    std::size_t at = std::size_t(
        std::find(parentData->children.begin(), parentData->children.end(), pd->object->m_hWnd) -
        parentData->children.begin());
    pd->object->DestroyWindow();
    createWindow(*this, gridWindow(parentHwnd, id, rect, 0));
    auto& kids = parentData->children;
    // This relies on createWindow having put the new grid last. With children A, P, B and P
    // replaced, the list is A, B, G after creation; taking G off the end and inserting it at index
    // 1 gives A, G, B.
    kids.pop_back();
    kids.insert(kids.begin() + long(std::min(at, kids.size())), m_hWnd);
    // gridWindow marks every grid visible, so a hidden placeholder's state is restored here,
    // before OnSetup can look at it.
    ownData()->visible = visible;
    BusyGuard busy(m_hWnd);
    OnSetup();
    return TRUE;
}

// ---- Notifications: the kit's own behaviour.
void CUGCtrl::OnSetup() {}
void CUGCtrl::OnGetCell(int, long, CUGCell*) {}
void CUGCtrl::OnSetCell(int, long, CUGCell*) {}
void CUGCtrl::OnCellChange(int, int, long, long) {}
void CUGCtrl::OnLClicked(int, long, int, RECT*, POINT*, int) {}
void CUGCtrl::OnRClicked(int, long, int, RECT*, POINT*, int) {}
void CUGCtrl::OnDClicked(int, long, RECT*, POINT*, BOOL) {}
void CUGCtrl::OnTH_LClicked(int, long, int, RECT*, POINT*, BOOL) {}
void CUGCtrl::OnSH_LClicked(int, long, int, RECT*, POINT*, BOOL) {}
// A nonzero answer opens the menu, so a grid that does not override this still shows the items
// added to it.
int CUGCtrl::OnMenuStart(int, long, int)
{
    return TRUE;
}
void CUGCtrl::OnMenuCommand(int, long, int, int) {}
void CUGCtrl::OnTabSelected(int) {}
// Zero from an override stops StartEdit before the cell counts as being edited.
int CUGCtrl::OnEditStart(int, long, CWnd**)
{
    return TRUE;
}
// A nonzero answer accepts the typed text. An override returning zero makes gridAction keep the
// cell in editing.
int CUGCtrl::OnEditFinish(int, long, CWnd*, const wchar_t*, BOOL)
{
    return TRUE;
}
int CUGCtrl::OnCellTypeNotify(long, int, long, long, LONG_PTR)
{
    return TRUE;
}

// Compares two cells for SortBy: negative puts the first before the second, zero leaves them
// equal. Two numbers compare by value, so "9" comes before "10"; if either is not a number the
// texts decide, and "9" comes after "10a". Null cells count as empty.
int CUGCtrl::OnSortEvaluate(CUGCell* cell1, CUGCell* cell2, int flags)
{
    std::wstring a = cell1 ? cell1->GetText() : L"";
    std::wstring b = cell2 ? cell2->GetText() : L"";
    double x = 0, y = 0;
    int r = 0;
    if (isNumber(a, x) && isNumber(b, y)) {
        r = x < y ? -1 : x > y ? 1 : 0;
    } else if (a.empty() != b.empty()) {
        // Empty cells go last.
        r = a.empty() ? 1 : -1;
    } else {
        // Letter case matters only as a tie-break: "apple" and "Apple" are equal in lower case,
        // and the plain comparison then puts "Apple" first. Zero is thus left for identical texts.
        std::wstring la = lower(a), lb = lower(b);
        r = la < lb ? -1 : la > lb ? 1 : a < b ? -1 : a > b ? 1 : 0;
    }
    return (flags & UG_SORT_DESCENDING) ? -r : r;
}

LRESULT CUGCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return CWnd::DefWindowProc(message, wParam, lParam);
}

// ---- Sheets.
int CUGCtrl::SetNumberSheets(int sheets)
{
    if (sheets < 1)
        return UG_ERROR;
    // Shrinking drops sheets from the end with their contents. A current index beyond them moves
    // to the last one left: with sheet 4 current and 3 sheets kept, it becomes 2.
    mState->sheets.resize(std::size_t(sheets));
    if (mState->current >= sheets)
        mState->current = sheets - 1;
    return UG_SUCCESS;
}

int CUGCtrl::GetNumberSheets() const
{
    return int(mState->sheets.size());
}

int CUGCtrl::SetSheetNumber(int index, BOOL)
{
    if (index < 0 || std::size_t(index) >= mState->sheets.size())
        return UG_ERROR;
    mState->current = index;
    return UG_SUCCESS;
}

int CUGCtrl::GetSheetNumber() const
{
    return mState->current;
}

// ---- Rows and columns.
int CUGCtrl::SetNumberRows(long rows, BOOL)
{
    if (rows < 0)
        return UG_ERROR;
    Sheet& s = mState->sheet();
    // Besides the storage, resize brings the current cell, the top row and the blocks back inside
    // the sheet. OnCellChange is not called even if the current cell moves.
    s.resize(rows, s.cols);
    return UG_SUCCESS;
}

long CUGCtrl::GetNumberRows() const
{
    return mState->sheet().rows;
}

int CUGCtrl::SetNumberCols(int cols, BOOL)
{
    if (cols < 0)
        return UG_ERROR;
    Sheet& s = mState->sheet();
    s.resize(s.rows, cols);
    return UG_SUCCESS;
}

int CUGCtrl::GetNumberCols() const
{
    return mState->sheet().cols;
}

// Column -1 sets the width of the side heading. A width of 0 is valid and hides the column:
// gridView skips it and validCell refuses it. Negative widths are refused, which keeps -1 free as
// the mark for "use the default".
int CUGCtrl::SetColWidth(int col, int width)
{
    Sheet& s = mState->sheet();
    if (width < 0)
        return UG_ERROR;
    if (col == -1) {
        s.sideWidth = width;
        return UG_SUCCESS;
    }
    if (col < 0 || col >= s.cols)
        return UG_ERROR;
    s.widths[std::size_t(col)] = width;
    return UG_SUCCESS;
}

int CUGCtrl::GetColWidth(int col, int* width) const
{
    const Sheet& s = mState->sheet();
    if (col == -1) {
        if (width)
            *width = s.sideWidth;
        return UG_SUCCESS;
    }
    if (col < 0 || col >= s.cols)
        return UG_ERROR;
    if (width) {
        // The stored -1 is resolved here, so a later SetDefColWidth changes all columns that were
        // never given a width. A column set to 0 stays at 0.
        int w = s.widths[std::size_t(col)];
        *width = w < 0 ? s.defColWidth : w;
    }
    return UG_SUCCESS;
}

// Gives 0 for a column that does not exist as well as for a hidden one; callers that must tell
// them apart need the other overload.
int CUGCtrl::GetColWidth(int col) const
{
    int w = 0;
    return GetColWidth(col, &w) == UG_SUCCESS ? w : 0;
}

int CUGCtrl::SetDefColWidth(int width)
{
    if (width < 0)
        return UG_ERROR;
    mState->sheet().defColWidth = width;
    return UG_SUCCESS;
}

int CUGCtrl::SetRowHeight(long row, int height)
{
    Sheet& s = mState->sheet();
    if (height < 0)
        return UG_ERROR;
    if (row == -1) {
        s.topHeight = height;
        return UG_SUCCESS;
    }
    if (row < 0 || row >= s.rows)
        return UG_ERROR;
    // With uniform heights, setting one row changes the default and thereby every row. The
    // separate heights are left alone and count again once the mode is switched off.
    if (s.uniform)
        s.defRowHeight = height;
    else
        s.heights[std::size_t(row)] = height;
    return UG_SUCCESS;
}

int CUGCtrl::GetRowHeight(long row) const
{
    const Sheet& s = mState->sheet();
    if (row == -1)
        return s.topHeight;
    if (row < 0 || row >= s.rows)
        return 0;
    // Uniform mode acts as if no row had a height of its own, so the default is returned even
    // where a separate height is stored.
    int h = s.uniform ? -1 : s.heights[std::size_t(row)];
    return h < 0 ? s.defRowHeight : h;
}

int CUGCtrl::SetDefRowHeight(int height)
{
    if (height <= 0)
        return UG_ERROR;
    mState->sheet().defRowHeight = height;
    return UG_SUCCESS;
}

int CUGCtrl::SetUniformRowHeight(int flag)
{
    mState->sheet().uniform = flag != 0;
    return UG_SUCCESS;
}

int CUGCtrl::SetSH_Width(int width)
{
    return SetColWidth(-1, width);
}
int CUGCtrl::GetSH_Width() const
{
    return mState->sheet().sideWidth;
}
int CUGCtrl::SetTH_Height(int height)
{
    return SetRowHeight(-1, height);
}
int CUGCtrl::GetTH_Height() const
{
    return mState->sheet().topHeight;
}

// ---- Cells.
int CUGCtrl::GetCell(int col, long row, CUGCell* cell)
{
    // A read goes through three layers: the stored cell is copied, gaps are filled from the
    // defaults, and OnGetCell has the last word. The sheet itself is not changed. If the cell does
    // not exist, the caller's object is left untouched and the hook is not called.
    CUGCell* stored = mState->sheet().cell(col, row);
    if (!stored || !cell)
        return UG_ERROR;
    *cell = *stored;
    // Properties the cell leaves unset come from the defaults.
    const CUGCell& def = row == -1 || col == -1 ? mState->headingDefault : mState->gridDefault;
    // The font is looked up in steps: the cell's own, then that of the default cell, then the
    // grid's default font, which may itself be null. Row or column -1 uses the heading default
    // instead of the grid default.
    if (!cell->GetFont())
        cell->SetFont(def.GetFont() ? def.GetFont() : mState->defFont);
    // An alignment of 0 counts as not set, so a cell cannot use it to override a default
    // alignment.
    if (!cell->GetAlignment())
        cell->SetAlignment(def.GetAlignment());
    if (!cell->hasBackColor() && def.hasBackColor())
        cell->SetBackColor(def.GetBackColor());
    OnGetCell(col, row, cell);
    return UG_SUCCESS;
}

int CUGCtrl::SetCell(int col, long row, CUGCell* cell)
{
    CUGCell* stored = mState->sheet().cell(col, row);
    if (!stored || !cell)
        return UG_ERROR;
    // OnSetCell works on a copy, so it can alter what is stored without changing the caller's
    // cell. As it runs before the store, a handler that reads the grid still finds the old
    // contents.
    CUGCell copy = *cell;
    OnSetCell(col, row, &copy);
    // OnSetCell may have changed the grid.
    if ((stored = mState->sheet().cell(col, row)) == nullptr)
        return UG_ERROR;
    *stored = copy;
    return UG_SUCCESS;
}

int CUGCtrl::DeleteCell(int col, long row)
{
    CUGCell* stored = mState->sheet().cell(col, row);
    if (!stored)
        return UG_ERROR;
    // The cell is reset in place and OnSetCell is not called, unlike writes through SetCell. The
    // row and column stay.
    stored->ClearAll();
    return UG_SUCCESS;
}

int CUGCtrl::QuickSetText(int col, long row, const wchar_t* text)
{
    CUGCell cell;
    // The cell is read first so that replacing the text keeps its type, colours and other
    // properties.
    if (GetCell(col, row, &cell) != UG_SUCCESS)
        return UG_ERROR;
    cell.SetText(text);
    return SetCell(col, row, &cell);
}

int CUGCtrl::QuickGetText(int col, long row, CString* text)
{
    CUGCell cell;
    if (GetCell(col, row, &cell) != UG_SUCCESS) {
        if (text)
            text->Empty();
        return UG_ERROR;
    }
    if (text)
        *text = cell.GetText();
    return UG_SUCCESS;
}

const wchar_t* CUGCtrl::QuickGetText(int col, long row)
{
    CUGCell cell;
    if (GetCell(col, row, &cell) != UG_SUCCESS)
        return nullptr;
    // The text is kept in a member because the local cell ends with this call. The next call of
    // this overload overwrites it, so a caller that needs two texts must copy the first.
    mQuickText = cell.GetText();
    return mQuickText.c_str();
}

namespace {
// Reads a cell, applies one change and writes it back, so both hooks run for each quick setter.
// The cell written back carries the defaults that GetCell filled in; unless OnSetCell removes
// them, later changes to the default font, alignment or background no longer reach that cell.
template <class F> int quickSet(CUGCtrl& grid, int col, long row, F change)
{
    CUGCell cell;
    if (grid.GetCell(col, row, &cell) != UG_SUCCESS)
        return UG_ERROR;
    change(cell);
    return grid.SetCell(col, row, &cell);
}
} // namespace

int CUGCtrl::QuickSetNumber(int col, long row, double number)
{
    return quickSet(*this, col, row, [&](CUGCell& c) { c.SetNumber(number); });
}
int CUGCtrl::QuickSetAlignment(int col, long row, short alignment)
{
    return quickSet(*this, col, row, [&](CUGCell& c) { c.SetAlignment(alignment); });
}
int CUGCtrl::QuickSetBackColor(int col, long row, COLORREF color)
{
    return quickSet(*this, col, row, [&](CUGCell& c) { c.SetBackColor(color); });
}
int CUGCtrl::QuickSetTextColor(int col, long row, COLORREF color)
{
    return quickSet(*this, col, row, [&](CUGCell& c) { c.SetTextColor(color); });
}
int CUGCtrl::QuickSetCellType(int col, long row, long type)
{
    return quickSet(*this, col, row, [&](CUGCell& c) { c.SetCellType(int(type)); });
}
int CUGCtrl::QuickSetLabelText(int col, long row, const wchar_t* text)
{
    return quickSet(*this, col, row, [&](CUGCell& c) { c.SetLabelText(text); });
}
int CUGCtrl::QuickSetFont(int col, long row, CFont* font)
{
    return quickSet(*this, col, row, [&](CUGCell& c) { c.SetFont(font); });
}
int CUGCtrl::QuickSetFont(int col, long row, int index)
{
    // An index that AddFont never returned gives a null font and hence an error, so a wrong index
    // cannot clear the cell's font.
    CFont* f = GetFont(index);
    return f ? QuickSetFont(col, row, f) : UG_ERROR;
}
int CUGCtrl::QuickSetReadOnly(int col, long row, BOOL readOnly)
{
    return quickSet(*this, col, row, [&](CUGCell& c) { c.SetReadOnly(readOnly); });
}

// ---- Defaults and fonts.
int CUGCtrl::GetGridDefault(CUGCell* cell) const
{
    if (!cell)
        return UG_ERROR;
    *cell = mState->gridDefault;
    return UG_SUCCESS;
}

int CUGCtrl::SetGridDefault(CUGCell* cell)
{
    if (!cell)
        return UG_ERROR;
    mState->gridDefault = *cell;
    return UG_SUCCESS;
}

int CUGCtrl::GetHeadingDefault(CUGCell* cell) const
{
    if (!cell)
        return UG_ERROR;
    *cell = mState->headingDefault;
    return UG_SUCCESS;
}

int CUGCtrl::SetHeadingDefault(CUGCell* cell)
{
    if (!cell)
        return UG_ERROR;
    mState->headingDefault = *cell;
    return UG_SUCCESS;
}

int CUGCtrl::SetDefFont(CFont* font)
{
    // Only the pointer is kept, so a font passed in directly must live as long as the grid uses
    // it. Fonts from AddFont belong to the grid itself.
    mState->defFont = font;
    return UG_SUCCESS;
}

int CUGCtrl::SetDefFont(int index)
{
    CFont* f = GetFont(index);
    return f ? SetDefFont(f) : UG_ERROR;
}

int CUGCtrl::AddFont(const wchar_t* face, int height, int weight)
{
    return AddFont(height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
}

int CUGCtrl::AddFont(int height, int width, int escapement, int orientation, int weight,
                     BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                     BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, const wchar_t* face)
{
    auto f = std::make_unique<CFont>();
    if (!f->CreateFont(height, width, escapement, orientation, weight, italic, underline, strikeOut,
                       charSet, outPrecision, clipPrecision, quality, pitchAndFamily, face))
        return -1;
    // Each font has its own allocation, so CFont pointers stored in cells stay good when the
    // vector grows. The returned index is the one GetFont takes; -1 means that no font was added.
    mState->fonts.push_back(std::move(f));
    return int(mState->fonts.size()) - 1;
}

CFont* CUGCtrl::GetFont(int index) const
{
    return index >= 0 && std::size_t(index) < mState->fonts.size()
               ? mState->fonts[std::size_t(index)].get()
               : nullptr;
}

// ---- Modes.
int CUGCtrl::SetVScrollMode(int mode)
{
    mState->vScrollMode = mode;
    return UG_SUCCESS;
}
int CUGCtrl::SetHScrollMode(int mode)
{
    mState->hScrollMode = mode;
    return UG_SUCCESS;
}
int CUGCtrl::SetDoubleBufferMode(int mode)
{
    mState->doubleBuffer = mode;
    return UG_SUCCESS;
}
int CUGCtrl::SetMultiSelectMode(int mode)
{
    // The range test relies on the mode constants being consecutive, with OFF lowest and ROW
    // highest.
    if (mode < UG_MULTISELECT_OFF || mode > UG_MULTISELECT_ROW)
        return UG_ERROR;
    mState->multiSelect = mode;
    // Turning selection off drops the blocks of the current sheet. Changing to another mode keeps
    // the existing block as it is, even if it does not span full rows.
    if (mode == UG_MULTISELECT_OFF)
        mState->sheet().blocks.clear();
    return UG_SUCCESS;
}
int CUGCtrl::GetMultiSelectMode() const
{
    return mState->multiSelect;
}
int CUGCtrl::SetHighlightRow(int mode)
{
    mState->highlightRow = mode;
    return UG_SUCCESS;
}
int CUGCtrl::SetCurrentCellMode(int mode)
{
    mState->currentCellMode = mode;
    return UG_SUCCESS;
}
int CUGCtrl::EnableUpdate(BOOL enable)
{
    mState->update = enable != FALSE;
    return UG_SUCCESS;
}
BOOL CUGCtrl::updateEnabled() const
{
    return mState->update ? TRUE : FALSE;
}

// ---- Menu.
int CUGCtrl::EnableMenu(BOOL enable)
{
    mState->menuEnabled = enable != FALSE;
    return UG_SUCCESS;
}

int CUGCtrl::EmptyMenu()
{
    mState->menu.clear();
    return UG_SUCCESS;
}

int CUGCtrl::AddMenuItem(int id, const wchar_t* text)
{
    mState->menu.push_back({id, text ? text : L""});
    return UG_SUCCESS;
}

int CUGCtrl::GetMenuItemCount() const
{
    return int(mState->menu.size());
}

// ---- Tabs.
int CUGCtrl::AddTab(CString label, long id)
{
    return InsertTab(int(mState->tabs.size()), label, id);
}

int CUGCtrl::InsertTab(int position, CString label, long id)
{
    auto& tabs = mState->tabs;
    // Ids must be unique because the other tab calls find a tab by id alone. A duplicate is
    // refused before the list is touched.
    if (std::any_of(tabs.begin(), tabs.end(), [&](const GridTab& t) { return t.id == id; }))
        return UG_ERROR;
    // A position outside the list is moved to its nearest end, so with 3 tabs both 3 and 50
    // append.
    position = std::clamp(position, 0, int(tabs.size()));
    tabs.insert(tabs.begin() + position, GridTab{label.str(), id});
    // The first tab added becomes the current one without OnTabSelected, since nobody has chosen
    // it. The value -1 stands for no current tab.
    if (mState->currentTab == -1 && tabs.size() == 1)
        mState->currentTab = id;
    return UG_SUCCESS;
}

int CUGCtrl::DeleteTab(long id)
{
    auto& tabs = mState->tabs;
    auto it = std::find_if(tabs.begin(), tabs.end(), [&](const GridTab& t) { return t.id == id; });
    if (it == tabs.end())
        return UG_ERROR;
    tabs.erase(it);
    // Deleting the current tab makes the first remaining one current, or -1 if none is left.
    // OnTabSelected is not called, so a caller that shows content for each tab must update it
    // itself.
    if (mState->currentTab == id)
        mState->currentTab = tabs.empty() ? -1 : tabs.front().id;
    return UG_SUCCESS;
}

int CUGCtrl::SetTabWidth(int width)
{
    if (width < 0)
        return UG_ERROR;
    mState->tabWidth = width;
    return UG_SUCCESS;
}

int CUGCtrl::GetTabWidth() const
{
    return mState->tabWidth;
}
int CUGCtrl::GetNumberTabs() const
{
    return int(mState->tabs.size());
}

int CUGCtrl::SetCurrentTab(long id)
{
    auto& tabs = mState->tabs;
    if (std::none_of(tabs.begin(), tabs.end(), [&](const GridTab& t) { return t.id == id; }))
        return UG_ERROR;
    // The tab is made current before the handler runs, so GetCurrentTab already gives the new id
    // there. Choosing the tab that is already current calls the handler again.
    mState->currentTab = id;
    if (m_hWnd) {
        BusyGuard busy(m_hWnd);
        gridEvent(*this, hostFormat(L"OnTabSelected(%ld)", id));
        OnTabSelected(int(id));
    } else {
        OnTabSelected(int(id));
    }
    return UG_SUCCESS;
}

long CUGCtrl::GetCurrentTab() const
{
    return mState->currentTab;
}

CString CUGCtrl::GetTabLabel(long id) const
{
    for (const GridTab& t : mState->tabs)
        if (t.id == id)
            return CString(t.label);
    return CString();
}

// ---- The current cell.
int CUGCtrl::GetCurrentCol() const
{
    return mState->sheet().curCol;
}
long CUGCtrl::GetCurrentRow() const
{
    return mState->sheet().curRow;
}

// Moves the current cell and scrolls just far enough to show it. With rows 0 to 9 in view, going
// to row 25 sets the top row to 25 - 9 = 16, so row 25 becomes the last one shown; going to a row
// above the view makes it the top row.
int CUGCtrl::GotoCell(int col, long row)
{
    Sheet& s = mState->sheet();
    if (col < 0 || col >= s.cols || row < 0 || row >= s.rows)
        return UG_ERROR;
    int oldCol = s.curCol;
    long oldRow = s.curRow;
    // Going to the cell that is already current does nothing: no scrolling, no OnCellChange, and
    // an edit in progress goes on.
    if (oldCol == col && oldRow == row)
        return UG_SUCCESS;
    // The new position is stored before OnCellChange is called, so a handler that asks for the
    // current cell gets the new one; the old one comes only in the arguments.
    s.curCol = col;
    s.curRow = row;
    // Keep the current row in sight.
    if (row < s.topRow)
        s.topRow = row;
    else if (row > GetBottomRow())
        s.topRow = std::max(0L, row - (GetBottomRow() - s.topRow));
    // Leaving the cell ends the edit without calling OnEditFinish, and no text is stored.
    if (mState->editing)
        mState->editing = false;
    if (m_hWnd) {
        BusyGuard busy(m_hWnd);
        gridEvent(*this, hostFormat(L"OnCellChange(%d, %d, %ld, %ld)", oldCol, col, oldRow, row));
        OnCellChange(oldCol, col, oldRow, row);
    } else {
        OnCellChange(oldCol, col, oldRow, row);
    }
    return UG_SUCCESS;
}

int CUGCtrl::GotoRow(long row)
{
    return GotoCell(mState->sheet().curCol, row);
}
int CUGCtrl::GotoCol(int col)
{
    return GotoCell(col, mState->sheet().curRow);
}

int CUGCtrl::SetTopRow(long row)
{
    Sheet& s = mState->sheet();
    if (row < 0 || (s.rows > 0 && row >= s.rows))
        return UG_ERROR;
    // Scrolling does not move the current cell, which may therefore be out of sight until the next
    // GotoCell.
    s.topRow = row;
    return UG_SUCCESS;
}

long CUGCtrl::GetTopRow() const
{
    return mState->sheet().topRow;
}

// Estimates the last row in view from the window height less the top heading and, if there are
// tabs, 20 pixels for them. At height 220 with a heading of 20 and rows of 20, ten rows fit
// without tabs, so top row 5 gives 14; with tabs nine fit, giving 13. Rows with their own height
// are counted at the default height.
long CUGCtrl::GetBottomRow() const
{
    const Sheet& s = mState->sheet();
    WindowData* d = windowData();
    int height = d ? int(d->rect.bottom - d->rect.top) : 400;
    // The default height can be 0, as SetRowHeight accepts 0 in uniform mode, so the max prevents
    // a division by zero.
    int rowHeight = std::max(1, s.defRowHeight);
    int visible =
        std::clamp((height - s.topHeight - (mState->tabs.empty() ? 0 : 20)) / rowHeight, 1, 100);
    // The outer max turns the -1 of a sheet without rows into 0, so callers must check the row
    // count before using the result as a row.
    return std::max(0L, std::min(s.rows - 1, s.topRow + visible - 1));
}

// The redraw calls have nothing to do, because gridView reads the cells afresh each time it is
// called and no painted picture is kept.
void CUGCtrl::RedrawAll() {}
void CUGCtrl::RedrawCell(int, long) {}
void CUGCtrl::RedrawRow(long) {}
void CUGCtrl::RedrawCol(int) {}
void CUGCtrl::AdjustComponentSizes() {}

// ---- Editing.
int CUGCtrl::StartEdit()
{
    return StartEdit(mState->sheet().curCol, mState->sheet().curRow, 0);
}
int CUGCtrl::StartEdit(int key)
{
    return StartEdit(mState->sheet().curCol, mState->sheet().curRow, key);
}

// Opens a body cell for editing; the key is not used. The text arrives later through the edit or
// cancel command of gridAction, which finds the cell by the position saved here. Headings are
// refused.
int CUGCtrl::StartEdit(int col, long row, int)
{
    Sheet& s = mState->sheet();
    if (col < 0 || col >= s.cols || row < 0 || row >= s.rows)
        return UG_ERROR;
    CUGCell cell;
    // The read-only state is taken from GetCell, so OnGetCell can protect a cell even if nothing
    // in the sheet marks it.
    GetCell(col, row, &cell);
    if (cell.GetReadOnly())
        return UG_ERROR;
    CWnd* edit = &mState->editWindow;
    if (!OnEditStart(col, row, &edit))
        return UG_ERROR;
    // The state is set only after OnEditStart has agreed, so a refused start leaves an earlier
    // edit as it was.
    mState->editing = true;
    mState->editCol = col;
    mState->editRow = row;
    gridEvent(*this, L"editing cell " + cellName(col, row) + L" " + quoted(cell.GetText()));
    return UG_SUCCESS;
}

BOOL CUGCtrl::isEditing() const
{
    return mState->editing ? TRUE : FALSE;
}

// ---- Selection.
int CUGCtrl::Select(int col, long row)
{
    return SelectRange(col, row, col, row);
}

// Takes two opposite corners in any order and makes them the sole block: from 4,7 to 2,3 is stored
// as columns 2 to 4, rows 3 to 7. Ordered corners are what IsSelected and the enumeration count
// on. A range that leaves the sheet is refused, not cut.
int CUGCtrl::SelectRange(int startCol, long startRow, int endCol, long endRow)
{
    Sheet& s = mState->sheet();
    if (mState->multiSelect == UG_MULTISELECT_OFF)
        return UG_ERROR;
    int c0 = std::min(startCol, endCol), c1 = std::max(startCol, endCol);
    long r0 = std::min(startRow, endRow), r1 = std::max(startRow, endRow);
    if (c0 < 0 || c1 >= s.cols || r0 < 0 || r1 >= s.rows)
        return UG_ERROR;
    // Row mode widens the block only after the range check, so the given columns must exist even
    // though they are then ignored.
    if (mState->multiSelect == UG_MULTISELECT_ROW) {
        c0 = 0;
        c1 = s.cols - 1;
    }
    s.blocks = {Block{c0, r0, c1, r1}};
    return UG_SUCCESS;
}

int CUGCtrl::ClearSelections()
{
    mState->sheet().blocks.clear();
    return UG_SUCCESS;
}

int CUGCtrl::IsSelected(int col, long row, int* blockNum) const
{
    const auto& blocks = mState->sheet().blocks;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const Block& b = blocks[i];
        // Both ends of a block belong to it. The first block that holds the cell gives the number,
        // and the number is left untouched if none does.
        if (col >= b.startCol && col <= b.endCol && row >= b.startRow && row <= b.endRow) {
            if (blockNum)
                *blockNum = int(i);
            return TRUE;
        }
    }
    return FALSE;
}

int CUGCtrl::EnumFirstSelected(int* col, long* row)
{
    // The position is kept in the grid, so there is one enumeration at a time, and a nested one
    // would spoil the outer. A row of -1 means that the next block has not been entered yet.
    mState->enumBlock = 0;
    mState->enumCol = -1;
    mState->enumRow = -1;
    return EnumNextSelected(col, row);
}

// Walks each block row by row: columns 1 to 2 of rows 2 to 3 come as 1,2 then 2,2 then 1,3 then
// 2,3. Past the last column it returns to the first and goes down a row.
int CUGCtrl::EnumNextSelected(int* col, long* row)
{
    const auto& blocks = mState->sheet().blocks;
    while (mState->enumBlock < blocks.size()) {
        const Block& b = blocks[mState->enumBlock];
        if (mState->enumRow < 0) {
            mState->enumCol = b.startCol;
            mState->enumRow = b.startRow;
        } else if (++mState->enumCol > b.endCol) {
            mState->enumCol = b.startCol;
            ++mState->enumRow;
        }
        if (mState->enumRow > b.endRow) {
            // The block is used up, so the row goes back to -1 and the loop enters the next block
            // at its first cell. Without a further block the loop ends and the call returns an
            // error.
            ++mState->enumBlock;
            mState->enumRow = -1;
            continue;
        }
        if (col)
            *col = mState->enumCol;
        if (row)
            *row = mState->enumRow;
        return UG_SUCCESS;
    }
    return UG_ERROR;
}

int CUGCtrl::EnumFirstBlock(int* startCol, long* startRow, int* endCol, long* endRow)
{
    // Blocks and cells share this counter, so a walk over blocks must not be mixed with
    // EnumNextSelected.
    mState->enumBlock = 0;
    return EnumNextBlock(startCol, startRow, endCol, endRow);
}

int CUGCtrl::EnumNextBlock(int* startCol, long* startRow, int* endCol, long* endRow)
{
    const auto& blocks = mState->sheet().blocks;
    if (mState->enumBlock >= blocks.size())
        return UG_ERROR;
    const Block& b = blocks[mState->enumBlock++];
    if (startCol)
        *startCol = b.startCol;
    if (startRow)
        *startRow = b.startRow;
    if (endCol)
        *endCol = b.endCol;
    if (endRow)
        *endRow = b.endRow;
    return UG_SUCCESS;
}

// ---- Find and sort.
int CUGCtrl::FindInAllCols(const wchar_t* text, int* col, long* row, long flags)
{
    return Find(text, col, row, flags | UG_FIND_ALLCOLUMNS);
}

// Searches from the cell after the given one, or before it when going up, and wraps round the
// ends. Texts come from GetCell, so the search sees what OnGetCell supplies, in hidden columns
// too. Position and result use the same variables, so repeated calls step through the matches;
// they stay unchanged if nothing is found.
int CUGCtrl::Find(const wchar_t* text, int* col, long* row, long flags)
{
    Sheet& s = mState->sheet();
    if (!text || !col || !row || s.rows <= 0 || s.cols <= 0)
        return UG_NA;
    std::wstring what = text;
    bool partial = flags & UG_FIND_PARTIAL;
    bool noCase = flags & UG_FIND_CASEINSENSITIVE;
    bool up = flags & UG_FIND_UP;
    bool all = flags & UG_FIND_ALLCOLUMNS;
    if (noCase)
        what = lower(what);
    // Without the all-columns flag only this column is searched, and a column outside the sheet is
    // moved to the nearest edge.
    int onlyCol = std::clamp(*col, 0, s.cols - 1);
    long long width = all ? s.cols : 1;
    long long total = width * s.rows;
    // Cells are numbered row by row: with 4 columns, row 2 and column 1 make 2 * 4 + 1 = 9. In a
    // single-column search the number is just the row.
    long long start =
        all ? (long long)std::clamp(*row, 0L, s.rows - 1) * s.cols + std::clamp(*col, 0, s.cols - 1)
            : std::clamp(*row, 0L, s.rows - 1);
    // Counting from 1 to the total leaves the starting cell until last, so it is still found when
    // it is the only match.
    for (long long k = 1; k <= total; ++k) {
        // The remainder of a negative number is negative in C++, hence the added total. Going up
        // from 0 among 12 cells gives -1, then 11, the last cell.
        long long i = ((start + (up ? -k : k)) % total + total) % total;
        int c = all ? int(i % s.cols) : onlyCol;
        long r = all ? long(i / s.cols) : long(i);
        CUGCell cell;
        GetCell(c, r, &cell);
        std::wstring t = cell.GetText();
        if (noCase)
            t = lower(t);
        // An empty text would be found inside every cell, so a partial search never matches it. An
        // exact search for an empty text finds the next empty cell.
        bool hit = partial ? (!what.empty() && t.find(what) != std::wstring::npos) : t == what;
        if (hit) {
            *col = c;
            *row = r;
            return UG_SUCCESS;
        }
    }
    return UG_NA;
}

int CUGCtrl::SortBy(int col, int flags)
{
    return SortBy(&col, 1, flags);
}

int CUGCtrl::SortBy(const int* cols, int count, int flags)
{
    Sheet& s = mState->sheet();
    if (!cols || count <= 0)
        return UG_ERROR;
    // All columns are checked before anything is read or moved, so a wrong one leaves the sheet
    // unsorted. The side heading, -1, cannot be a sort key.
    for (int k = 0; k < count; ++k)
        if (cols[k] < 0 || cols[k] >= s.cols)
            return UG_ERROR;
    // The cells as the grid shows them decide; the stored cells move.
    std::vector<std::vector<CUGCell>> keys(std::size_t(s.rows));
    // The keys are collected once, so OnGetCell runs once for each row and key, not at every
    // comparison, and the keys cannot change during the sort.
    for (long r = 0; r < s.rows; ++r)
        for (int k = 0; k < count; ++k) {
            CUGCell cell;
            GetCell(cols[k], r, &cell);
            keys[std::size_t(r)].push_back(cell);
        }
    std::vector<long> order(std::size_t(s.rows));
    for (long r = 0; r < s.rows; ++r)
        order[std::size_t(r)] = r;
    // Sorts row numbers instead of rows. Later columns are asked only when the earlier ones are
    // equal, and rows equal in all of them keep their order. An override of OnSortEvaluate must
    // order cells consistently, since the sort relies on that.
    std::stable_sort(order.begin(), order.end(), [&](long a, long b) {
        for (int k = 0; k < count; ++k) {
            int v = OnSortEvaluate(&keys[std::size_t(a)][std::size_t(k)],
                                   &keys[std::size_t(b)][std::size_t(k)], flags);
            if (v != 0)
                return v < 0;
        }
        return false;
    });
    // The rows go into new vectors, because moving them in place would overwrite rows still to be
    // moved.
    std::vector<CUGCell> cells(s.cells.size());
    std::vector<CUGCell> side(s.side.size());
    std::vector<int> heights(s.heights.size());
    for (long r = 0; r < s.rows; ++r) {
        // Each entry names the old row that belongs at this place: keys "b", "a", "c" give 1, 0,
        // 2, so old row 1 comes first. Its side heading and height go with it, while the current
        // cell and the blocks keep their positions and so may cover other data afterwards.
        long from = order[std::size_t(r)];
        for (int c = 0; c < s.cols; ++c)
            cells[std::size_t(r) * std::size_t(s.cols) + std::size_t(c)] =
                std::move(s.cells[std::size_t(from) * std::size_t(s.cols) + std::size_t(c)]);
        side[std::size_t(r)] = std::move(s.side[std::size_t(from)]);
        heights[std::size_t(r)] = s.heights[std::size_t(from)];
    }
    s.cells = std::move(cells);
    s.side = std::move(side);
    s.heights = std::move(heights);
    return UG_SUCCESS;
}
