// CMSExcel.h - the spreadsheet driven by automation: attaching to a running
// spreadsheet application or starting one, opening, creating, saving and
// protecting workbooks, naming and protecting sheets, reading and writing
// cells and ranges, formatting them and adding charts, and reading the
// selection and worksheet addresses.
//
// Every member is looked up by name at the moment of the call (late
// binding). Objects are made and freed only through CreateCMSExcel and
// DeleteCMSExcel. Operations return the automation status (an HRESULT held
// in a long): E_FAIL at once, without any call, when the application (or
// the workbook) they need is not connected; within an operation a failing
// step does not stop the later ones, and the status of the last recorded
// step is returned. Rows and columns count from 1.
#ifndef DRAFTING_CMSEXCEL_H
#define DRAFTING_CMSEXCEL_H

#include <vector>

#include "CString.h"
#include "HostOle.h"
#include "ZWDNXUtilW_export.h"

class CTbl;
class DP4CELL;

class ZWDNXUTILW_EXPORT CMSExcel {
public:
    CMSExcel();
    // Releases the workbook, the workbooks and the application when
    // connected, and leaves the apartment as often as this object entered it.
    ~CMSExcel();
    CMSExcel(const CMSExcel&) = delete;
    CMSExcel& operator=(const CMSExcel&) = delete;

    HRESULT status = 0;             // status of the last recorded automation step
    IDispatch* app = nullptr;       // the application; null while not connected
    IDispatch* workbooks = nullptr; // the application's workbooks
    IDispatch* workbook = nullptr;  // the workbook in use
    HWND excelWnd = nullptr;        // the window the last window search matched
    int wndCount = 0;               // windows the last window search matched
    int sheetIndex = 1;             // the sheet the range operations work on

    // ---- Connection.
    // Attaches to the running application: 1; -1 when its program identifier
    // has no class, -2 when none runs, -3 when it offers no dispatch
    // interface. Then searches the visible windows whose title names a
    // workbook or the application.
    int InitializeOle();
    // Shows (true) or hides the application.
    long SetVisible(bool visible);
    // Attaches and takes the active workbook: 1; -1 when attaching failed,
    // -2 when the workbook could not be read, -3 when the application has
    // no visible window.
    int GetExcel();
    // Lets go of the application (which keeps running); E_FAIL when not
    // connected.
    long Quit();

    // ---- Workbooks and sheets.
    long GetExcelBook();
    // Start the application first (visible or not) when not connected.
    long OpenExcelBook(const wchar_t* path, bool visible);
    long NewExcelBook(bool visible);
    long SaveAs(const wchar_t* path, int fileFormat);
    long ProtectExcelWorkbook(const wchar_t* password);
    long UnProtectExcelWorkbook(const wchar_t* password);
    long ProtectExcelSheet(int sheet, const wchar_t* password);
    long UnProtectExcelSheet(int sheet, const wchar_t* password);
    long SetExcelSheetName(int sheet, const wchar_t* name);

    // ---- Cells of the active sheet.
    long SetCellText(int row, int column, const wchar_t* text);
    long SetActiveCell(int row, int column);
    // The active cell; row and column stay as they were when there is none.
    // Also takes the active sheet as the current sheet.
    long GetActiveCell(int& row, int& column);
    long SetActiveCellText(const wchar_t* text);
    // 1 left, 2 right, 3 up, 4 down (never past the first row or column);
    // any other value selects the active cell again.
    long MoveCursor(int direction);
    // The cell's value as text: integers "%i", reals "%f", strings as they
    // are; "" for an empty cell and for other types.
    long GetCellText(int row, int column, CString& text);

    // ---- Ranges of the current sheet (sheetIndex), by address ("A1:C3").
    long GetExcelValue(const wchar_t* address, CString& value);
    // Puts the text, fits the columns and rows to it when autoFit, and sets
    // the horizontal alignment given and the vertical alignment centre.
    long SetExcelValue(const wchar_t* address, const wchar_t* text, bool autoFit, int hAlign);
    long SetExcelCellFormat(const wchar_t* address, const wchar_t* format);
    long SetExcelFont(const wchar_t* address, const wchar_t* fontName, int size,
                      unsigned long color, bool bold, bool italic);
    long SetExcelBackgroundColor(const wchar_t* address, unsigned long color, int pattern);
    // Heavy black lines on every edge of every cell, then a frame of the
    // line style around the range.
    long SetExcelBorder(const wchar_t* address, int lineStyle);
    // A heavy red line on the range's right edge.
    long GetExcelBorder2(const wchar_t* address);
    long MergeExcelCells(const wchar_t* address);
    // Row height 20 points a line.
    long SetRowHt(const wchar_t* address, int lines);
    long AutoFitExcelColumn(const wchar_t* columns);
    // A chart of the data range of the data sheet, placed on the chart
    // sheet at left, top, width and height (points).
    long AddExcelChart(const wchar_t* dataAddress, const wchar_t* title, int chartType, int left,
                       int top, int width, int height, int dataSheet, int chartSheet);

    // ---- Tables.
    // Reads the block of the active sheet (first row and column, row and
    // column counts) into the table's lines and texts, in points: x from the
    // block's left edge to the right, y from its top edge upwards. Cell
    // borders become lines (a line shared by two cells once, a merged area
    // only its outline); each text is centred vertically in its cell or
    // area, placed by its horizontal alignment, a quarter of the cell's
    // height high, one record a line of text. The table's items become the
    // built-in ones. Moves the selection and puts the cursor back on the
    // block's first cell. Rows and columns past the last ones the sheet
    // uses are not read (they add nothing), and the status bar's meter shows
    // the reading. Returns 1; an empty block clears the table's lines and
    // texts. Returns 0, the table as it was, when ESC stops the reading or
    // when the block to read has more than 262,144 cells (said on the
    // command line).
    int GetTbl(int firstRow, int firstColumn, int rows, int columns, CTbl& table);
    // Writes the cells (a table rebuilt from a drawing: indices from 0) to
    // the current sheet, index 0 at the offsets: every cell framed, the
    // cells spanning more than one column or row merged, each text centred
    // with its columns and rows fitted to it, and a single-row cell of more
    // than one text line given 20 points a line. Returns 1; -1 when memory
    // runs out, with the cells written so far left in place.
    int ExportTbl(int rowOffset, int columnOffset, std::vector<DP4CELL>& cells);

    // ---- Cells, selection and addresses.
    // Everything a table reader needs of one cell: border weights (0 where
    // the edge has no continuous line), alignments, size in points and text
    // (a number as the spreadsheet shows it under the cell's number format;
    // under a date, time or fraction format, or none, the number's own text).
    long GetCellInfo(int row, int column, int& leftBorder, int& rightBorder, int& topBorder,
                     int& bottomBorder, int& hAlign, int& vAlign, double& width, double& height,
                     CString& text);
    // The absolute address of the merged area holding the cell, or "";
    // moves the selection to that area.
    long GetMergeRange(int row, int column, CString& address);
    long GetRange(int& rows, int& columns, CString& address);
    int GetSelectedCell(int& row, int& column, CString& columnLetters);
    int GetSelectedRange(int& row, int& column, int& rows, int& columns, CString& address,
                         CString& firstLetters, CString& lastLetters);
    // "A1:AB3" from first row 1, first column 1, last row 3, last column 28.
    int GetRangeStr(int firstRow, int firstColumn, int lastRow, int lastColumn, CString& address);
    // An absolute address ("$A$1:$AB$3") to its corners: 1; 0, outputs
    // untouched, for any other form.
    int GetRangeNum(CString address, int& firstRow, int& firstColumn, int& lastRow,
                    int& lastColumn);

    // ---- Column letters (bijective base 26: A 1, Z 26, AA 27).
    // The number of the leading letters (either case); 0 for none. A number
    // past the largest int is held there.
    static int Alpha2Num(const wchar_t* letters);
    // Writes the letters of the number, terminated; "" for 0 or less. The
    // buffer takes 20 characters.
    static void Num2Alpha(int number, wchar_t* out);

private:
    long Initialize(bool visible);
    // Records a step's status.
    HRESULT record(HRESULT hr) { return status = hr; }
    // The range of the current sheet at the address into *range (null on
    // failure), recording each step.
    void currentRange(const wchar_t* address, IDispatch** range);
    void releaseAll();
    // The last row and column of the active sheet that hold anything
    // (its used range); false when the application does not tell.
    bool usedEnd(int* lastRow, int* lastColumn);

    int mApartmentEntries = 0; // CoInitialize calls to take back
};

ZWDNXUTILW_EXPORT CMSExcel* CreateCMSExcel();
ZWDNXUTILW_EXPORT void DeleteCMSExcel(CMSExcel* excel);

#endif // DRAFTING_CMSEXCEL_H
