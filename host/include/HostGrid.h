// HostGrid.h - the grid control kit's grid, without a screen: sheets, tabs,
// rows and columns with headings and sizes, cells with text, alignment,
// colours, fonts and cell types (check box, drop-down list), the current
// cell, selections of blocks, a pop-up menu, in-place editing, find and
// find-and-replace, and sorting.
//
// A grid derives from CUGCtrl and overrides the notifications it cares
// about. It is placed in a dialog with AttachGrid (in place of a
// placeholder control, taking its id and rectangle) or CreateGrid; both run
// OnSetup. Every read of a cell (GetCell, QuickGetText, what the user
// sees) goes through OnGetCell, every write (SetCell, QuickSetText, an
// edit, a replace) through OnSetCell before the cell is stored.
//
// Rows count from 0 and columns from 0; row -1 is the top heading, column
// -1 the side heading. Functions return UG_SUCCESS, or UG_ERROR for a cell
// or index out of range. Sheets each hold their own rows, columns and
// cells; the tabs are labels with identifiers that the grid's code gives a
// meaning (OnTabSelected).
//
// The user's actions, in a dialog's answers or after "~window <title>"
// (#grid names the window's grid, or #<id>). A hidden column (width 0)
// takes none of them:
//   #grid click c,r        left click (press and release) on a cell, -1 for
//                          a heading; a check-box cell toggles on the press
//   #grid dclick c,r       double click
//   #grid rclick c,r       right click, then the pop-up menu (when enabled)
//                          opens and is closed again
//   #grid menu c,r item    right click, then the menu item (its text or id)
//   #grid heading c        click on a column heading
//   #grid select c1,r1 c2,r2   selects the block (the current cell moves to c1,r1)
//   #grid edit text        types the text into the cell being edited and
//                          presses Enter (an edit is started by the grid's
//                          code, e.g. on a double click)
//   #grid cancel           Escape in the cell being edited
//   #grid list c,r item    opens a drop-down-list cell's list and chooses an
//                          item (the list takes the click: no OnLClicked)
//   #grid tab label        clicks the tab with that label
//   #grid view [row]       the rows the user sees (from row, scrolling there),
//                          each cell's text, with its background colour when set
// The kit's find and replace dialogs are modeless windows titled "Find" and
// "Replace", answered as any dialog: "~window Find #Find what:=P12" then
// "~window Find [Find Next]".
#ifndef HOST_HOSTGRID_H
#define HOST_HOSTGRID_H

#include <memory>
#include <string>
#include <vector>

#include "CString.h"
#include "HostGdi.h"
#include "HostWindow.h"
#include "host_export.h"

#define UG_SUCCESS 0
#define UG_ERROR 1
#define UG_NA (-1)

// Sections of the grid (OnMenuStart, OnMenuCommand).
#define UG_GRID 1
#define UG_TOPHEADING 2
#define UG_SIDEHEADING 3
#define UG_CORNERBUTTON 4
#define UG_HSCROLL 5
#define UG_VSCROLL 6
#define UG_TAB 7

// Alignment (one horizontal with one vertical).
#define UG_ALIGNLEFT 1
#define UG_ALIGNRIGHT 2
#define UG_ALIGNCENTER 4
#define UG_ALIGNTOP 8
#define UG_ALIGNBOTTOM 16
#define UG_ALIGNVCENTER 32

// Cell types. A check box's text is "1" (ticked) or "0" and its label the
// text beside it; a drop-down list's label is its items, each followed by
// "\n".
#define UGCT_NORMAL 0
#define UGCT_DROPLIST 1
#define UGCT_CHECKBOX 2
// OnCellTypeNotify messages.
#define UGCT_CHECKBOXSET 1
#define UGCT_DROPLISTSELECT 2

#define UG_MULTISELECT_OFF 0
#define UG_MULTISELECT_CELL 1
#define UG_MULTISELECT_ROW 2

// Find flags: a part of the text matches, letter case ignored, upwards,
// every column (else only the given one).
#define UG_FIND_PARTIAL 1
#define UG_FIND_CASEINSENSITIVE 2
#define UG_FIND_UP 4
#define UG_FIND_ALLCOLUMNS 8

// Scroll modes: the rows follow the scroll bar's thumb when it is let go,
// or while it is dragged (kept; the host draws nothing).
#define UG_SCROLLNORMAL 0
#define UG_SCROLLTRACKING 1

#define UG_SORT_ASCENDING 1
#define UG_SORT_DESCENDING 2

class HOST_EXPORT CUGCell {
public:
    CUGCell();
    ~CUGCell();
    CUGCell(const CUGCell&);
    CUGCell& operator=(const CUGCell&);

    void ClearAll();
    void SetText(const wchar_t* text);
    const wchar_t* GetText() const { return mText.c_str(); }
    int GetTextLength() const { return int(mText.size()); }
    // Written as text with "%g"; read back when the text is a number.
    void SetNumber(double number);
    int GetNumber(double* number) const;
    void SetAlignment(short alignment) { mAlign = alignment; }
    short GetAlignment() const { return mAlign; }
    void SetBackColor(COLORREF color);
    COLORREF GetBackColor() const { return mBack; }
    bool hasBackColor() const { return mHasBack; }
    void SetTextColor(COLORREF color);
    COLORREF GetTextColor() const { return mFore; }
    void SetFont(CFont* font) { mFont = font; }
    CFont* GetFont() const { return mFont; }
    void SetCellType(int type) { mType = type; }
    int GetCellType() const { return mType; }
    void SetLabelText(const wchar_t* text) { mLabel = text ? text : L""; }
    const wchar_t* GetLabelText() const { return mLabel.c_str(); }
    void SetReadOnly(BOOL readOnly) { mReadOnly = readOnly != FALSE; }
    BOOL GetReadOnly() const { return mReadOnly ? TRUE : FALSE; }
    void SetParam(LONG_PTR param) { mParam = param; }
    LONG_PTR GetParam() const { return mParam; }

private:
    std::wstring mText;
    std::wstring mLabel;
    short mAlign = 0;
    COLORREF mBack = RGB(255, 255, 255);
    COLORREF mFore = 0;
    bool mHasBack = false;
    bool mReadOnly = false;
    CFont* mFont = nullptr;
    int mType = UGCT_NORMAL;
    LONG_PTR mParam = 0;
};

namespace host {
struct GridState;
}

class HOST_EXPORT CUGCtrl : public CWnd {
public:
    CUGCtrl();
    ~CUGCtrl() override;

    // ---- Creation: both run OnSetup. FALSE when the placeholder control
    // does not exist or the grid has a window already.
    BOOL CreateGrid(DWORD style, RECT rect, CWnd* parent, UINT id);
    BOOL AttachGrid(CWnd* parent, UINT id);

    // ---- Notifications.
    virtual void OnSetup();
    virtual void OnGetCell(int col, long row, CUGCell* cell);
    virtual void OnSetCell(int col, long row, CUGCell* cell);
    virtual void OnCellChange(int oldCol, int newCol, long oldRow, long newRow);
    // updn: TRUE on the press, FALSE on the release.
    virtual void OnLClicked(int col, long row, int updn, RECT* rect, POINT* point, int processed);
    virtual void OnRClicked(int col, long row, int updn, RECT* rect, POINT* point, int processed);
    virtual void OnDClicked(int col, long row, RECT* rect, POINT* point, BOOL processed);
    virtual void OnTH_LClicked(int col, long row, int updn, RECT* rect, POINT* point,
                               BOOL processed);
    virtual void OnSH_LClicked(int col, long row, int updn, RECT* rect, POINT* point,
                               BOOL processed);
    // Before the pop-up menu opens: non-zero lets it open.
    virtual int OnMenuStart(int col, long row, int section);
    virtual void OnMenuCommand(int col, long row, int section, int item);
    virtual void OnTabSelected(int id);
    // Before a cell is edited: non-zero allows it.
    virtual int OnEditStart(int col, long row, CWnd** edit);
    // When the edit ends: non-zero accepts the text (stored as the cell's).
    virtual int OnEditFinish(int col, long row, CWnd* edit, const wchar_t* text, BOOL cancelFlag);
    virtual int OnCellTypeNotify(long id, int col, long row, long msg, LONG_PTR param);
    // Sorting: negative, 0 or positive as cell1 comes before, with or after
    // cell2 in ascending order. By default numbers compare as numbers, other
    // texts letter case ignored (then exactly).
    virtual int OnSortEvaluate(CUGCell* cell1, CUGCell* cell2, int flags);

    // ---- Sheets.
    int SetNumberSheets(int sheets);
    int GetNumberSheets() const;
    int SetSheetNumber(int index, BOOL update = TRUE);
    int GetSheetNumber() const;

    // ---- Rows and columns (pixels).
    int SetNumberRows(long rows, BOOL redraw = TRUE);
    long GetNumberRows() const;
    int SetNumberCols(int cols, BOOL redraw = TRUE);
    int GetNumberCols() const;
    int SetColWidth(int col, int width);
    int GetColWidth(int col, int* width) const;
    int GetColWidth(int col) const;
    int SetDefColWidth(int width);
    int SetRowHeight(long row, int height);
    int GetRowHeight(long row) const;
    int SetDefRowHeight(int height);
    int SetUniformRowHeight(int flag);
    int SetSH_Width(int width);
    int GetSH_Width() const;
    int SetTH_Height(int height);
    int GetTH_Height() const;

    // ---- Cells.
    int GetCell(int col, long row, CUGCell* cell);
    int SetCell(int col, long row, CUGCell* cell);
    int DeleteCell(int col, long row);
    int QuickSetText(int col, long row, const wchar_t* text);
    int QuickGetText(int col, long row, CString* text);
    // The text, valid until the next call; null for a cell out of range.
    const wchar_t* QuickGetText(int col, long row);
    int QuickSetNumber(int col, long row, double number);
    int QuickSetAlignment(int col, long row, short alignment);
    int QuickSetBackColor(int col, long row, COLORREF color);
    int QuickSetTextColor(int col, long row, COLORREF color);
    int QuickSetCellType(int col, long row, long type);
    int QuickSetLabelText(int col, long row, const wchar_t* text);
    int QuickSetFont(int col, long row, CFont* font);
    int QuickSetFont(int col, long row, int index);
    int QuickSetReadOnly(int col, long row, BOOL readOnly);

    // ---- Defaults and fonts.
    int GetGridDefault(CUGCell* cell) const;
    int SetGridDefault(CUGCell* cell);
    int GetHeadingDefault(CUGCell* cell) const;
    int SetHeadingDefault(CUGCell* cell);
    int SetDefFont(CFont* font);
    int SetDefFont(int index);
    // The index of a new font of the grid, -1 on failure.
    int AddFont(const wchar_t* face, int height, int weight);
    int AddFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                BYTE quality, BYTE pitchAndFamily, const wchar_t* face);
    CFont* GetFont(int index) const;

    // ---- Modes (kept; the host draws nothing).
    int SetVScrollMode(int mode);
    int SetHScrollMode(int mode);
    int SetDoubleBufferMode(int mode);
    int SetMultiSelectMode(int mode);
    int GetMultiSelectMode() const;
    int SetHighlightRow(int mode);
    int SetCurrentCellMode(int mode);
    int EnableUpdate(BOOL enable);
    BOOL updateEnabled() const;

    // ---- Pop-up menu.
    int EnableMenu(BOOL enable);
    int EmptyMenu();
    int AddMenuItem(int id, const wchar_t* text);
    int GetMenuItemCount() const;

    // ---- Tabs.
    int AddTab(CString label, long id);
    int InsertTab(int position, CString label, long id);
    int DeleteTab(long id);
    int SetTabWidth(int width);
    int GetTabWidth() const;
    int GetNumberTabs() const;
    // Selects the tab and notifies OnTabSelected; UG_ERROR for an unknown id.
    int SetCurrentTab(long id);
    // The current tab's id, -1 when there is none.
    long GetCurrentTab() const;
    CString GetTabLabel(long id) const;

    // ---- The current cell and scrolling.
    int GetCurrentCol() const;
    long GetCurrentRow() const;
    // Moves the current cell (OnCellChange when it changes).
    int GotoCell(int col, long row);
    int GotoRow(long row);
    int GotoCol(int col);
    int SetTopRow(long row);
    long GetTopRow() const;
    // The last row the grid's height shows from the top row.
    long GetBottomRow() const;

    // ---- Drawing (accepted; the host draws nothing).
    void RedrawAll();
    void RedrawCell(int col, long row);
    void RedrawRow(long row);
    void RedrawCol(int col);
    void AdjustComponentSizes();

    // ---- In-place editing of the current cell (OnEditStart decides).
    int StartEdit();
    int StartEdit(int key);
    int StartEdit(int col, long row, int key);
    BOOL isEditing() const;

    // ---- Selection: blocks of cells.
    int Select(int col, long row);
    int SelectRange(int startCol, long startRow, int endCol, long endRow);
    int ClearSelections();
    // TRUE when the cell lies in a selected block.
    int IsSelected(int col, long row, int* blockNum = nullptr) const;
    int EnumFirstSelected(int* col, long* row);
    int EnumNextSelected(int* col, long* row);
    int EnumFirstBlock(int* startCol, long* startRow, int* endCol, long* endRow);
    int EnumNextBlock(int* startCol, long* startRow, int* endCol, long* endRow);

    // ---- Find, replace, sort.
    // The kit's modeless find / find-and-replace dialogs over this grid.
    int FindDialog();
    int ReplaceDialog();
    // Searches from the cell after (*col, *row) (before it with
    // UG_FIND_UP), row by row, wrapping at the end; a hit is written to
    // *col, *row. UG_SUCCESS, or UG_NA when nothing matches.
    int FindInAllCols(const wchar_t* text, int* col, long* row, long flags);
    int Find(const wchar_t* text, int* col, long* row, long flags);
    // Stable sort of the current sheet's rows (side headings move with them).
    int SortBy(int col, int flags = UG_SORT_ASCENDING);
    int SortBy(const int* cols, int count, int flags = UG_SORT_ASCENDING);

    // Internal, for the host.
    host::GridState& gridState() const { return *mState; }

protected:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    std::unique_ptr<host::GridState> mState;
    std::wstring mQuickText;
};

#endif // HOST_HOSTGRID_H
