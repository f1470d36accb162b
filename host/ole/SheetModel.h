// SheetModel.h - the content of the spreadsheet application's workbooks:
// cells with values and styles, merged areas, row and column sizes,
// protection and charts, as the application keeps them in memory and as the
// .xlsx reader and writer exchange them.
//
// Rows and columns count from 1, as the application's object model does.
// Styles use the application's own codes (alignment, line style, weight,
// fill pattern); colours are 0xBBGGRR values.
#ifndef HOST_OLE_SHEETMODEL_H
#define HOST_OLE_SHEETMODEL_H

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace host::sheet {

// The application's constants the model stores.
constexpr int kNone = -4142; // line style and fill pattern "none"
constexpr int kContinuous = 1;
constexpr int kDash = -4115;
constexpr int kDot = -4118;
constexpr int kDouble = -4119;
constexpr int kDashDot = 4;
constexpr int kDashDotDot = 5;
constexpr int kHairline = 1; // weights
constexpr int kThin = 2;
constexpr int kMedium = -4138;
constexpr int kThick = 4;
constexpr int kAutomatic = -4105;
constexpr int kGeneral = 1; // horizontal alignment
constexpr int kLeft = -4131;
constexpr int kCenter = -4108;
constexpr int kRight = -4152;
constexpr int kFill = 5;
constexpr int kJustify = -4130;
constexpr int kCenterAcross = 7;
constexpr int kDistributed = -4117;
constexpr int kTop = -4160; // vertical alignment
constexpr int kBottom = -4107;
constexpr int kSolid = 1; // fill pattern

constexpr int kMaxRows = 1048576;
constexpr int kMaxCols = 16384;

// Edges in the order of the application's indices 7 to 10.
enum Edge { EdgeLeft = 0, EdgeTop = 1, EdgeBottom = 2, EdgeRight = 3 };

struct Border {
    int lineStyle = kNone;
    int weight = kThin;
    int colorIndex = kAutomatic;
    bool operator==(const Border&) const = default;
};

struct Style {
    std::wstring numberFormat = L"General";
    std::wstring fontName = L"Calibri";
    double fontSize = 11;
    long fontColor = 0;
    bool bold = false;
    bool italic = false;
    long fillColor = 0xFFFFFF;
    int pattern = kNone;
    int hAlign = kGeneral;
    int vAlign = kBottom;
    bool wrap = false;
    Border edges[4];
    bool operator==(const Style&) const = default;
};

struct Value {
    enum Kind { Empty, Number, Text, Boolean };
    Kind kind = Empty;
    double number = 0;
    std::wstring text;
    bool operator==(const Value&) const = default;
};

struct Cell {
    Value value;
    Style style;
};

struct Area {
    int row1 = 1, col1 = 1, row2 = 1, col2 = 1;
    bool contains(int r, int c) const { return r >= row1 && r <= row2 && c >= col1 && c <= col2; }
    bool overlaps(const Area& o) const
    {
        return row1 <= o.row2 && o.row1 <= row2 && col1 <= o.col2 && o.col1 <= col2;
    }
    bool operator==(const Area&) const = default;
};

struct Chart {
    int type = 51; // clustered columns
    std::wstring title;
    bool hasTitle = false;
    std::wstring sourceSheet; // the data's sheet
    Area source;
    bool hasSource = false;
    bool byRows = false;
    double left = 0, top = 0, width = 360, height = 216; // points
    std::wstring titleFont = L"Calibri";
    double titleSize = 14;
    long titleColor = 0;
    bool titleBold = true;
    bool titleItalic = false;
};

struct Sheet {
    std::wstring name;
    std::map<std::pair<int, int>, Cell> cells; // (row, column)
    std::vector<Area> merges;
    std::map<int, double> rowHeights; // points
    std::map<int, double> colWidths;  // characters of the default font
    double defaultRowHeight = 15;
    double defaultColWidth = 8.43;
    bool isProtected = false;
    unsigned passwordHash = 0; // 0: no password
    std::vector<Chart> charts;
    int activeRow = 1, activeCol = 1;
    Area selection;

    const Cell* find(int r, int c) const
    {
        auto it = cells.find({r, c});
        return it == cells.end() ? nullptr : &it->second;
    }
    Cell& at(int r, int c) { return cells[{r, c}]; }
    double rowHeight(int r) const
    {
        auto it = rowHeights.find(r);
        return it == rowHeights.end() ? defaultRowHeight : it->second;
    }
    double colWidth(int c) const
    {
        auto it = colWidths.find(c);
        return it == colWidths.end() ? defaultColWidth : it->second;
    }
    // The merged area holding the cell, null for none.
    const Area* mergeAt(int r, int c) const
    {
        for (const Area& a : merges)
            if (a.contains(r, c))
                return &a;
        return nullptr;
    }
};

struct Book {
    std::wstring name; // "Book1", or the file name
    std::wstring path; // empty until opened or saved
    std::vector<std::shared_ptr<Sheet>> sheets;
    int activeSheet = 0; // index into sheets
    bool structureProtected = false;
    unsigned passwordHash = 0;
};

// The width of a column in points (the application's 7-pixel digit and
// 5-pixel padding at 96 pixels per inch).
double columnPoints(double widthChars);
// The legacy 16-bit password hash the file format stores.
unsigned passwordHash(const std::wstring& password);

// Reads an .xlsx workbook. On failure returns null and *error says why, in
// the system's words; the file is not changed.
std::shared_ptr<Book> readXlsx(const std::wstring& path, std::wstring* error);
// The same from bytes in memory (the fuzz target's entry).
std::shared_ptr<Book> readXlsxBytes(const void* data, std::size_t size, std::wstring* error);
// Writes the workbook as .xlsx to path (through a temporary beside it);
// false with *error on failure, leaving an existing file as it was.
bool writeXlsx(const Book& book, const std::wstring& path, std::wstring* error);

} // namespace host::sheet

#endif // HOST_OLE_SHEETMODEL_H
