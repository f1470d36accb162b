// HostXlsx.h - the workbook the suite writes its spreadsheets with: a book
// of sheets holding numbers and texts with formats (fonts, alignment,
// borders, fill patterns, number formats), merged ranges, column widths,
// row heights and page set-up, saved as an Excel workbook (.xlsx).
//
// The objects have the interface of the spreadsheet library the suite was
// written for: xlCreateBookW makes a book, and everything else is reached
// through the book, sheet, format and font objects, which the book owns and
// frees with release(). Rows and columns count from 0. A book keeps its
// whole content in memory; save() writes it in one go (through
// libxlsxwriter), so a book may be saved more than once and read back with
// the read functions.
//
// Values follow Excel's numbering: alignments, border styles, fill
// patterns, built-in number formats and paper sizes are Excel's codes.
// Widths are in characters of the default font, heights in points,
// margins in inches.
//
// Failures return false (or null) and leave the book as it was; the
// book's errorMessage() says why. A save replaces the file whole or not at
// all, so that a save killed at any moment leaves the old or the new
// workbook: through a symbolic link to the file it names, its mode and
// owner kept; a file with other names (hard links) is replaced under the
// name saved to, the other names keeping the workbook they had. A
// read-only file is refused ("cannot replace '...': the file is
// read-only"), a full disk said in the system's words ("cannot write
// '...': No space left on device"), and an existing file is left untouched
// by a failed save. The name is kept as given, bytes that are no UTF-8
// included (HostPath.h). The file is always an .xlsx workbook: a name
// ending in ".xls" is saved as ".xlsx" (savedPath() tells the name
// written).
#ifndef HOST_HOSTXLSX_H
#define HOST_HOSTXLSX_H

#include "host_export.h"

namespace libxl {

enum AlignH {
    ALIGNH_GENERAL = 0,
    ALIGNH_LEFT = 1,
    ALIGNH_CENTER = 2,
    ALIGNH_RIGHT = 3,
    ALIGNH_FILL = 4,
    ALIGNH_JUSTIFY = 5,
    ALIGNH_MERGE = 6,
    ALIGNH_DISTRIBUTED = 7,
};

enum AlignV {
    ALIGNV_TOP = 0,
    ALIGNV_CENTER = 1,
    ALIGNV_BOTTOM = 2, // the default
    ALIGNV_JUSTIFY = 3,
    ALIGNV_DISTRIBUTED = 4,
};

enum BorderStyle {
    BORDERSTYLE_NONE = 0,
    BORDERSTYLE_THIN = 1,
    BORDERSTYLE_MEDIUM = 2,
    BORDERSTYLE_DASHED = 3,
    BORDERSTYLE_DOTTED = 4,
    BORDERSTYLE_THICK = 5,
    BORDERSTYLE_DOUBLE = 6,
    BORDERSTYLE_HAIR = 7,
    BORDERSTYLE_MEDIUMDASHED = 8,
    BORDERSTYLE_DASHDOT = 9,
    BORDERSTYLE_MEDIUMDASHDOT = 10,
    BORDERSTYLE_DASHDOTDOT = 11,
    BORDERSTYLE_MEDIUMDASHDOTDOT = 12,
    BORDERSTYLE_SLANTDASHDOT = 13,
};

// Excel's fill patterns, from none (0) to 6.25 % grey (18).
enum FillPattern {
    FILLPATTERN_NONE = 0,
    FILLPATTERN_SOLID = 1,
    FILLPATTERN_GRAY50 = 2,
    FILLPATTERN_GRAY75 = 3,
    FILLPATTERN_GRAY25 = 4,
    FILLPATTERN_HORSTRIPE = 5,
    FILLPATTERN_VERSTRIPE = 6,
    FILLPATTERN_REVDIAGSTRIPE = 7,
    FILLPATTERN_DIAGSTRIPE = 8,
    FILLPATTERN_DIAGCROSSHATCH = 9,
    FILLPATTERN_THICKDIAGCROSSHATCH = 10,
    FILLPATTERN_THINHORSTRIPE = 11,
    FILLPATTERN_THINVERSTRIPE = 12,
    FILLPATTERN_THINREVDIAGSTRIPE = 13,
    FILLPATTERN_THINDIAGSTRIPE = 14,
    FILLPATTERN_THINHORCROSSHATCH = 15,
    FILLPATTERN_THINDIAGCROSSHATCH = 16,
    FILLPATTERN_GRAY12P5 = 17,
    FILLPATTERN_GRAY6P25 = 18,
};

// Built-in number formats (Excel's ids); custom ones start at 164.
enum NumFormat {
    NUMFORMAT_GENERAL = 0,
    NUMFORMAT_NUMBER = 1,        // 0
    NUMFORMAT_NUMBER_D2 = 2,     // 0.00
    NUMFORMAT_NUMBER_SEP = 3,    // #,##0
    NUMFORMAT_NUMBER_SEP_D2 = 4, // #,##0.00
    NUMFORMAT_PERCENT = 9,       // 0%
    NUMFORMAT_PERCENT_D2 = 10,   // 0.00%
    NUMFORMAT_TEXT = 49,         // @
};

enum Paper {
    PAPER_DEFAULT = 0,
    PAPER_LETTER = 1,
    PAPER_LEGAL = 5,
    PAPER_A3 = 8,
    PAPER_A4 = 9,
    PAPER_A5 = 11,
    PAPER_B4 = 12,
    PAPER_B5 = 13,
};

enum CellType {
    CELLTYPE_EMPTY = 0,
    CELLTYPE_NUMBER = 1,
    CELLTYPE_STRING = 2,
    CELLTYPE_BOOLEAN = 3,
    CELLTYPE_BLANK = 4, // formatted, without a value
    CELLTYPE_ERROR = 5,
};

class Font {
public:
    virtual ~Font() = default;
    // A name of 1 to 31 characters; false (unchanged) otherwise.
    virtual bool setName(const wchar_t* name) = 0;
    virtual const wchar_t* name() const = 0;
    // Points, 1 to 409.
    virtual void setSize(int size) = 0;
    virtual int size() const = 0;
    virtual void setBold(bool bold = true) = 0;
    virtual bool bold() const = 0;
    virtual void setItalic(bool italic = true) = 0;
    virtual bool italic() const = 0;
};

class Format {
public:
    virtual ~Format() = default;
    // A font of the same book; false for another book's. Until set, the
    // book's default font.
    virtual bool setFont(Font* font) = 0;
    virtual Font* font() const = 0;
    // A built-in number format (NumFormat) or one of the book's custom
    // ones; false (unchanged) for an unknown id.
    virtual bool setNumFormat(int numFormat) = 0;
    virtual int numFormat() const = 0;
    virtual void setAlignH(AlignH align) = 0;
    virtual AlignH alignH() const = 0;
    virtual void setAlignV(AlignV align) = 0;
    virtual AlignV alignV() const = 0;
    virtual void setWrap(bool wrap = true) = 0;
    virtual bool wrap() const = 0;
    // All four sides.
    virtual void setBorder(BorderStyle style = BORDERSTYLE_THIN) = 0;
    virtual void setBorderLeft(BorderStyle style = BORDERSTYLE_THIN) = 0;
    virtual void setBorderRight(BorderStyle style = BORDERSTYLE_THIN) = 0;
    virtual void setBorderTop(BorderStyle style = BORDERSTYLE_THIN) = 0;
    virtual void setBorderBottom(BorderStyle style = BORDERSTYLE_THIN) = 0;
    virtual BorderStyle borderLeft() const = 0;
    virtual BorderStyle borderRight() const = 0;
    virtual BorderStyle borderTop() const = 0;
    virtual BorderStyle borderBottom() const = 0;
    virtual void setFillPattern(FillPattern pattern) = 0;
    virtual FillPattern fillPattern() const = 0;
};

class Sheet {
public:
    virtual ~Sheet() = default;
    // Excel's rules: 1 to 31 characters, none of : \ / ? * [ ], not
    // beginning or ending with an apostrophe, unique in the book (letter
    // case ignored). False (unchanged) otherwise.
    virtual bool setName(const wchar_t* name) = 0;
    virtual const wchar_t* name() const = 0;

    // Cells. The format (null: none of its own) must belong to the same
    // book. Writing replaces the cell's value and format.
    virtual bool writeStr(int row, int col, const wchar_t* value, Format* format = nullptr) = 0;
    virtual bool writeNum(int row, int col, double value, Format* format = nullptr) = 0;
    virtual bool writeBlank(int row, int col, Format* format) = 0;
    // Keeps the value, changes the format.
    virtual void setCellFormat(int row, int col, Format* format) = 0;
    virtual CellType cellType(int row, int col) const = 0;
    // Null for a cell that holds no text.
    virtual const wchar_t* readStr(int row, int col, Format** format = nullptr) const = 0;
    // 0 for a cell that holds no number.
    virtual double readNum(int row, int col, Format** format = nullptr) const = 0;
    virtual Format* cellFormat(int row, int col) const = 0;

    // Merged ranges: the cells keep their own values and formats; Excel
    // shows the first cell's value over the range. A range overlapping
    // another is refused.
    virtual bool setMerge(int rowFirst, int rowLast, int colFirst, int colLast) = 0;
    virtual bool delMerge(int row, int col) = 0;
    virtual int mergeSize() const = 0;
    virtual bool merge(int index, int* rowFirst, int* rowLast, int* colFirst,
                       int* colLast) const = 0;

    // Columns and rows; width and height -1 keep the current size.
    virtual bool setCol(int colFirst, int colLast, double width, Format* format = nullptr,
                        bool hidden = false) = 0;
    virtual bool setRow(int row, double height, Format* format = nullptr, bool hidden = false) = 0;
    // 8.43 / 15 (Excel's defaults) unless set.
    virtual double colWidth(int col) const = 0;
    virtual double rowHeight(int row) const = 0;

    // Page set-up.
    virtual void setPaper(Paper paper = PAPER_DEFAULT) = 0;
    virtual Paper paper() const = 0;
    virtual void setLandscape(bool landscape = true) = 0;
    virtual bool landscape() const = 0;
    virtual void setMarginLeft(double margin) = 0;
    virtual void setMarginRight(double margin) = 0;
    virtual void setMarginTop(double margin) = 0;
    virtual void setMarginBottom(double margin) = 0;
    virtual double marginLeft() const = 0;
    virtual double marginRight() const = 0;
    virtual double marginTop() const = 0;
    virtual double marginBottom() const = 0;
    virtual void setHCenter(bool center = true) = 0;
    virtual void setVCenter(bool center = true) = 0;
    virtual void setPrintGridlines(bool print = true) = 0;
    // Percent, 10 to 400.
    virtual void setPrintZoom(int zoom) = 0;
    // Fits the print to pages across and down (0: as many as needed).
    virtual void setPrintFit(int wPages = 1, int hPages = 1) = 0;
};

class Book {
public:
    // A new sheet named so, after the others; a copy of initSheet's content
    // when given. Null for a name Sheet::setName refuses.
    virtual Sheet* addSheet(const wchar_t* name, Sheet* initSheet = nullptr) = 0;
    virtual Sheet* getSheet(int index) const = 0;
    virtual int sheetCount() const = 0;
    virtual bool delSheet(int index) = 0;
    // A new format (font, alignment, borders and fill of initFormat when given).
    virtual Format* addFormat(Format* initFormat = nullptr) = 0;
    // A new font: a copy of initFont, else of the default font.
    virtual Font* addFont(Font* initFont = nullptr) = 0;
    // The id of a number format given by its code ("0.000"), for
    // Format::setNumFormat; 0 for an empty code.
    virtual int addCustomNumFormat(const wchar_t* code) = 0;
    // The font of cells and formats without one of their own.
    virtual void setDefaultFont(const wchar_t* fontName, int fontSize) = 0;
    virtual const wchar_t* defaultFont(int* fontSize = nullptr) const = 0;
    // Writes the workbook (see the top of this file).
    virtual bool save(const wchar_t* filename) = 0;
    // The file the last successful save wrote, empty before one.
    virtual const wchar_t* savedPath() const = 0;
    virtual const char* errorMessage() const = 0;
    // Frees the book with its sheets, formats and fonts.
    virtual void release() = 0;

protected:
    virtual ~Book() = default;
};

} // namespace libxl

// A new, empty book (no sheets; default font Calibri 11). Null only when
// memory runs out.
extern "C" HOST_EXPORT libxl::Book* xlCreateBookW();

#endif // HOST_HOSTXLSX_H
