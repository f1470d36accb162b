// GridState.h - the grid's storage: sheets of cells with their headings,
// sizes, the current cell and selection, plus the grid's tabs, menu,
// defaults, fonts and editing state.
#ifndef HOST_UI_GRIDSTATE_H
#define HOST_UI_GRIDSTATE_H

#include <memory>
#include <string>
#include <vector>

#include "HostGrid.h"
#include "WindowData.h"

namespace host {

struct Block {
    int startCol;
    long startRow;
    int endCol;
    long endRow;
};

struct Sheet {
    long rows = 0;
    int cols = 0;
    std::vector<CUGCell> cells; // row by row
    std::vector<CUGCell> top;   // the top heading of each column
    std::vector<CUGCell> side;  // the side heading of each row
    CUGCell corner;
    std::vector<int> widths;  // -1: the default width
    std::vector<int> heights; // -1: the default height
    int defColWidth = 75;
    int defRowHeight = 20;
    bool uniform = false;
    int sideWidth = 40;
    int topHeight = 20;
    int curCol = 0;
    long curRow = 0;
    long topRow = 0;
    std::vector<Block> blocks;

    // The cell at col, row (-1 for headings), null outside the sheet.
    CUGCell* cell(int col, long row);
    void resize(long rows, int cols);
};

struct GridTab {
    std::wstring label;
    long id;
};

struct MenuItem {
    int id;
    std::wstring text;
};

struct GridState {
    std::vector<Sheet> sheets;
    int current = 0;
    CUGCell gridDefault;
    CUGCell headingDefault;
    CFont* defFont = nullptr;
    std::vector<std::unique_ptr<CFont>> fonts;
    std::vector<GridTab> tabs;
    long currentTab = -1;
    int tabWidth = 0;
    std::vector<MenuItem> menu;
    bool menuEnabled = false;
    int vScrollMode = 0;
    int hScrollMode = 0;
    int doubleBuffer = 0;
    int multiSelect = UG_MULTISELECT_OFF;
    int highlightRow = 0;
    int currentCellMode = 0;
    bool update = true;
    bool editing = false;
    int editCol = 0;
    long editRow = 0;
    CWnd editWindow; // the in-place editor the notifications are given
    std::size_t enumBlock = 0;
    int enumCol = -1;
    long enumRow = -1;
    HWND findDialog = nullptr;

    Sheet& sheet();
    const Sheet& sheet() const;
};

void gridEvent(CUGCtrl& grid, std::wstring_view text);

} // namespace host

#endif // HOST_UI_GRIDSTATE_H
