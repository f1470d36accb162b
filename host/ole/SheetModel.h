// SheetModel.h - the content of the host's workbooks: cells with values and
// styles, merged areas, row and column settings, page set-up, protection and
// charts, as the spreadsheet application keeps them in memory and as the
// .xlsx reader and writer exchange them.
//
// A workbook may hold a million cells, so a cell is small: its value (a
// number, or the number of a text kept once in the sheet's pool of texts) and
// the number of its style in the sheet's table of styles, kept in blocks of
// cells ordered by row and column. Merged areas stay areas, and columns stay
// spans of columns: nothing is expanded cell by cell.
//
// Rows and columns count from 1, as the application's object model does.
// Styles use the application's own codes (alignment, line style, weight,
// fill pattern); colours are 0xBBGGRR values.
#ifndef HOST_OLE_SHEETMODEL_H
#define HOST_OLE_SHEETMODEL_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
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
constexpr int kSlantDashDot = 13;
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
// The longest text a cell holds, in UTF-16 units as the application counts.
constexpr std::size_t kMaxCellText = 32767;

// Edges in the order of the application's indices 7 to 10.
enum Edge { EdgeLeft = 0, EdgeTop = 1, EdgeBottom = 2, EdgeRight = 3 };

struct Border {
    int lineStyle = kNone;
    int weight = kThin;
    int colorIndex = kAutomatic;
    bool operator==(const Border&) const = default;
};

// The file's named border styles ("thin", "mediumDashed", ...), in the
// order of their numbers in the file format (1 to 13), as line style and
// weight; one table for the reader, the writer and the book.
struct BorderName {
    const char* name;
    int lineStyle;
    int weight;
};
const BorderName* borderNames(std::size_t* count);
// The border of a style number of the file format (0: none).
Border borderOfNumber(int number);
// The file format's number of a border (0 for none).
int numberOfBorder(const Border& b);

struct Style {
    std::wstring numberFormat = L"General";
    std::wstring fontName = L"Calibri";
    double fontSize = 11;
    long fontColor = 0;
    bool bold = false;
    bool italic = false;
    long fillColor = -1; // -1: none given (the application shows white)
    int pattern = kNone;
    int hAlign = kGeneral;
    int vAlign = kBottom;
    bool wrap = false;
    Border edges[4];
    bool operator==(const Style&) const = default;
};

// The built-in number formats by their ids in the file format; the code of
// an id ("" for one the table lacks) and the id of a code (-1 for a code of
// its own).
std::wstring builtinNumberFormat(long id);
long builtinNumberFormatId(const std::wstring& code);

struct Value {
    enum Kind : std::uint8_t { Empty, Number, Text, Boolean };
    Kind kind = Empty;
    double number = 0;
    std::wstring text;
    bool operator==(const Value&) const = default;
};

// One cell: 16 bytes. A text is the number of an entry of the sheet's pool.
struct Cell {
    std::uint32_t style = 0; // in the sheet's style table
    Value::Kind kind = Value::Empty;
    union {
        double number = 0;
        std::uint32_t text;
    };
};

struct Area {
    int row1 = 1, col1 = 1, row2 = 1, col2 = 1;
    bool contains(int r, int c) const { return r >= row1 && r <= row2 && c >= col1 && c <= col2; }
    bool overlaps(const Area& o) const
    {
        return row1 <= o.row2 && o.row1 <= row2 && col1 <= o.col2 && o.col1 <= col2;
    }
    std::size_t cellCount() const
    {
        return std::size_t(row2 - row1 + 1) * std::size_t(col2 - col1 + 1);
    }
    bool operator==(const Area&) const = default;
};

// The cells of a sheet in row-major order, in blocks of a few hundred, so
// that a cell costs little more than itself and a cell is found, added or
// removed in logarithmic time.
class CellStore {
public:
    const Cell* find(int r, int c) const;
    Cell* find(int r, int c);
    // The cell, added empty (style 0) when there was none.
    Cell& at(int r, int c);
    void erase(int r, int c);
    std::size_t size() const { return mSize; }
    // Calls fn(row, column, cell) in row-major order from (r, c) on, while it
    // answers true.
    void visitFrom(int r, int c, const std::function<bool(int, int, const Cell&)>& fn) const;
    void visit(const std::function<bool(int, int, const Cell&)>& fn) const { visitFrom(1, 1, fn); }

private:
    struct Entry {
        std::uint64_t key;
        Cell cell;
    };
    static std::uint64_t key(int r, int c) { return (std::uint64_t(r) << 16) | std::uint64_t(c); }
    std::map<std::uint64_t, std::vector<Entry>> mBlocks; // by the first key of each
    std::size_t mSize = 0;
};

// Texts of cells, each kept once per cell that holds it (or once for all
// the cells that share a text of the file), in UTF-8 as the file has them.
class TextPool {
public:
    std::uint32_t add(std::string utf8);
    void retain(std::uint32_t i) { ++mEntries[i].refs; }
    void release(std::uint32_t i);
    const std::string& text(std::uint32_t i) const { return mEntries[i].text; }

private:
    struct Entry {
        std::string text;
        std::uint32_t refs = 0;
    };
    std::vector<Entry> mEntries;
    std::vector<std::uint32_t> mFree;
};

// The distinct styles of a sheet; number 0 is the default style.
class StyleTable {
public:
    StyleTable();
    std::uint32_t intern(const Style& s);
    const Style& operator[](std::uint32_t i) const { return mStyles[i]; }
    std::size_t size() const { return mStyles.size(); }
    // Replaces the table (for a book whose cells number their formats).
    void assign(std::vector<Style> styles);

private:
    struct Hash {
        std::size_t operator()(const Style& s) const;
    };
    std::vector<Style> mStyles;
    std::unordered_map<Style, std::uint32_t, Hash> mIndex;
};

// The merged areas of a sheet, which never overlap, in the order they were
// made and indexed so that the area holding a cell, and the areas meeting
// an area, are found in logarithmic time whatever their sizes.
class MergeSet {
public:
    const std::vector<Area>& list() const { return mList; }
    std::size_t size() const { return mList.size(); }
    const Area* at(int r, int c) const;
    bool overlapsAny(const Area& a) const;
    std::vector<Area> overlapping(const Area& a) const;
    // Adds an area that overlaps none (the caller checked).
    void add(const Area& a);
    // Adds areas in bulk; false, with nothing added, when two of them (or
    // one and an area already there) overlap.
    bool addAll(const std::vector<Area>& areas);
    void remove(const Area& a);

private:
    // The node of the fixed binary tree over the rows that holds the area:
    // the row of the area with the most trailing zero bits. All areas of a
    // node hold its row, so they have disjoint columns.
    static std::uint64_t nodeOf(const Area& a);
    static std::uint64_t key(std::uint64_t node, int col)
    {
        return (node << 16) | std::uint64_t(col);
    }
    const Area* inNode(std::uint64_t node, int r, int c) const;
    std::vector<Area> mList;
    std::map<std::uint64_t, Area> mIndex; // (node, first column)
};

// Column settings as spans; a later setting replaces what it covers.
struct ColumnSpan {
    int last = 0;
    double width = 8.43;     // characters of the default font, without padding
    std::uint32_t style = 0; // 0: none
    bool hidden = false;
};

class ColumnSpans {
public:
    void assign(int first, int last, const ColumnSpan& span);
    const ColumnSpan* find(int col) const;
    // (first column, span) in column order.
    const std::map<int, ColumnSpan>& spans() const { return mSpans; }

private:
    std::map<int, ColumnSpan> mSpans; // by first column
};

struct RowSetting {
    double height = -1; // points; -1: the default
    std::uint32_t style = 0;
    bool hidden = false;
};

struct PageSetup {
    int paper = 0; // the printer's default
    bool landscape = false;
    double marginLeft = 0.7, marginRight = 0.7, marginTop = 0.75, marginBottom = 0.75; // inches
    bool hCenter = false, vCenter = false, gridlines = false;
    int zoom = 100;
    bool fit = false;
    int fitWidth = 1, fitHeight = 1;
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
    CellStore cells;
    TextPool texts;
    StyleTable styles;
    MergeSet merges;
    ColumnSpans columns;
    std::map<int, RowSetting> rows;
    double defaultRowHeight = 15;
    double defaultColWidth = 8.43;
    PageSetup page;
    bool isProtected = false;
    unsigned passwordHash = 0; // 0: no password
    std::vector<Chart> charts;
    int activeRow = 1, activeCol = 1;
    Area selection;

    const Cell* find(int r, int c) const { return cells.find(r, c); }
    const Style& style(const Cell* cell) const { return styles[cell ? cell->style : 0]; }
    double rowHeight(int r) const;
    double colWidth(int c) const;
    void setColWidth(int first, int last, double width);
    // The merged area holding the cell, null for none.
    const Area* mergeAt(int r, int c) const { return merges.at(r, c); }

    Value value(const Cell& cell) const;
    Value value(int r, int c) const;
    // The cell's text in UTF-8 (empty for a cell that holds no text).
    const std::string& textUtf8(const Cell& cell) const;
    // Replaces the cell's value, letting go of the text it held.
    void setValue(Cell& cell, const Value& v);
    void setText(Cell& cell, std::string utf8);
    void setNumber(Cell& cell, double v, Value::Kind kind = Value::Number);
    void clearValue(Cell& cell);
    // Takes a text entry of the pool that the caller retained for the cell.
    void setPooledText(Cell& cell, std::uint32_t text);
    void erase(int r, int c);
    // The smallest area that holds every cell and merged area; false when
    // the sheet holds none.
    bool usedArea(Area* area) const;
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
// The length of a text as the application counts it (UTF-16 units).
std::size_t textUnits(const std::wstring& text);
// "B" for column 2, "AA" for column 27.
std::wstring columnLetters(int col);
// "B7" for row 7, column 2.
std::wstring cellName(int row, int col);
// One corner of an area: column letters (either case) and/or a row
// number, each after an optional "$" ("B7", "$b$7", "B", "7"), into row
// and col, 0 for the part it lacks. False for anything else, and for a
// place outside the sheet.
bool parseCorner(std::string_view s, int* row, int* col);

// Reads an .xlsx workbook. On failure returns null and *error says why, in
// the system's words; the file is not changed.
std::shared_ptr<Book> readXlsx(const std::wstring& path, std::wstring* error);
// The same from bytes in memory (the fuzz target's entry).
std::shared_ptr<Book> readXlsxBytes(const void* data, std::size_t size, std::wstring* error);
// Writes the workbook as .xlsx to path, replacing the file whole or not at
// all (hostplatform::FileReplacement); false with *error on failure
// (a read-only file in the drawings' words), leaving an existing file as it
// was.
bool writeXlsx(const Book& book, const std::wstring& path, std::wstring* error);

} // namespace host::sheet

#endif // HOST_OLE_SHEETMODEL_H
