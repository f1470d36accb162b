// Book.cpp - the workbook: sheets of cells with formats and fonts, merges,
// column and row settings and page set-up kept in memory, written as .xlsx
// through libxlsxwriter.
//
// The whole book stays in memory and is written in one pass at save(),
// because the library the interface comes from lets a caller change a
// format after cells use it, write a cell twice and merge ranges whose
// cells keep their own formats; libxlsxwriter wants formats settled before
// they are used and writes each cell once.
#include "HostXlsx.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "HostPath.h"
#include "HostUi.h"

namespace host {

namespace {

// The largest worksheet Excel has.
constexpr int kMaxRows = 1048576;
// Rows and columns count from 0, so the last valid ones are 1048575 and 16383.
constexpr int kMaxCols = 16384;

class BookImpl;

// Belongs to the book, while formats only point to it. Its values are read when the book is saved,
// so a change made after formats use the font still reaches the file.
class FontImpl : public libxl::Font {
public:
    explicit FontImpl(const BookImpl* book) : mBook(book) {}
    bool setName(const wchar_t* name) override
    {
        // A rejected name leaves the old one in place and returns false, without setting the
        // book's error message.
        if (!name || !*name || std::wstring(name).size() > 31)
            return false;
        mName = name;
        return true;
    }
    const wchar_t* name() const override { return mName.c_str(); }
    // Out-of-range sizes are pulled to the nearest limit, so 0 becomes 1 and 500 becomes 409.
    void setSize(int size) override { mSize = std::clamp(size, 1, 409); }
    int size() const override { return mSize; }
    void setBold(bool bold) override { mBold = bold; }
    bool bold() const override { return mBold; }
    void setItalic(bool italic) override { mItalic = italic; }
    bool italic() const override { return mItalic; }

    const BookImpl* mBook;
    std::wstring mName = L"Calibri";
    int mSize = 11;
    bool mBold = false;
    bool mItalic = false;
};

// Collects settings until Writer::format turns them into a library format at save time. Cells hold
// pointers to it, so changing it later changes all cells that use it. The members that need the
// book's insides are defined after BookImpl.
class FormatImpl : public libxl::Format {
public:
    explicit FormatImpl(BookImpl* book) : mBook(book) {}
    bool setFont(libxl::Font* font) override;
    libxl::Font* font() const override;
    bool setNumFormat(int numFormat) override;
    int numFormat() const override { return mNumFormat; }
    void setAlignH(libxl::AlignH align) override { mAlignH = align; }
    libxl::AlignH alignH() const override { return mAlignH; }
    void setAlignV(libxl::AlignV align) override { mAlignV = align; }
    libxl::AlignV alignV() const override { return mAlignV; }
    void setWrap(bool wrap) override { mWrap = wrap; }
    bool wrap() const override { return mWrap; }
    void setBorder(libxl::BorderStyle style) override { mLeft = mRight = mTop = mBottom = style; }
    void setBorderLeft(libxl::BorderStyle style) override { mLeft = style; }
    void setBorderRight(libxl::BorderStyle style) override { mRight = style; }
    void setBorderTop(libxl::BorderStyle style) override { mTop = style; }
    void setBorderBottom(libxl::BorderStyle style) override { mBottom = style; }
    libxl::BorderStyle borderLeft() const override { return mLeft; }
    libxl::BorderStyle borderRight() const override { return mRight; }
    libxl::BorderStyle borderTop() const override { return mTop; }
    libxl::BorderStyle borderBottom() const override { return mBottom; }
    void setFillPattern(libxl::FillPattern pattern) override { mFill = pattern; }
    libxl::FillPattern fillPattern() const override { return mFill; }

    BookImpl* mBook;
    FontImpl* mFont = nullptr; // null: the book's default font
    int mNumFormat = libxl::NUMFORMAT_GENERAL;
    libxl::AlignH mAlignH = libxl::ALIGNH_GENERAL;
    libxl::AlignV mAlignV = libxl::ALIGNV_BOTTOM;
    bool mWrap = false;
    libxl::BorderStyle mLeft = libxl::BORDERSTYLE_NONE, mRight = libxl::BORDERSTYLE_NONE,
                       mTop = libxl::BORDERSTYLE_NONE, mBottom = libxl::BORDERSTYLE_NONE;
    libxl::FillPattern mFill = libxl::FILLPATTERN_NONE;
};

// The type says which of text and number counts. The format is borrowed from the book; null stands
// for no format, and such a cell is written in the default font.
struct Cell {
    libxl::CellType type = libxl::CELLTYPE_EMPTY;
    std::wstring text;
    double number = 0;
    FormatImpl* format = nullptr;
};

struct Merge {
    int rowFirst, rowLast, colFirst, colLast;
};

// The record of one setCol call. Ranges may overlap, since calls are appended in order and not
// merged.
struct ColumnSetting {
    int first, last;
    double width;
    FormatImpl* format;
    bool hidden;
};

struct RowSetting {
    // -1 means that no height was set; rowHeight and the Writer then fall back on their defaults.
    double height = -1;
    FormatImpl* format = nullptr;
    bool hidden = false;
};

// Keeps one worksheet in memory until Writer::sheet writes it out. The calls for cells, merges,
// rows and columns check their input and put the reason for a refusal into the book's error
// message, while the page settings are stored without a message.
class SheetImpl : public libxl::Sheet {
public:
    SheetImpl(BookImpl* book, std::wstring name) : mBook(book), mName(std::move(name)) {}
    bool setName(const wchar_t* name) override;
    const wchar_t* name() const override { return mName.c_str(); }
    bool writeStr(int row, int col, const wchar_t* value, libxl::Format* format) override;
    bool writeNum(int row, int col, double value, libxl::Format* format) override;
    bool writeBlank(int row, int col, libxl::Format* format) override;
    void setCellFormat(int row, int col, libxl::Format* format) override;
    libxl::CellType cellType(int row, int col) const override;
    const wchar_t* readStr(int row, int col, libxl::Format** format) const override;
    double readNum(int row, int col, libxl::Format** format) const override;
    libxl::Format* cellFormat(int row, int col) const override;
    bool setMerge(int rowFirst, int rowLast, int colFirst, int colLast) override;
    bool delMerge(int row, int col) override;
    int mergeSize() const override { return int(mMerges.size()); }
    bool merge(int index, int* rowFirst, int* rowLast, int* colFirst, int* colLast) const override;
    bool setCol(int colFirst, int colLast, double width, libxl::Format* format,
                bool hidden) override;
    bool setRow(int row, double height, libxl::Format* format, bool hidden) override;
    double colWidth(int col) const override;
    double rowHeight(int row) const override;
    void setPaper(libxl::Paper paper) override { mPaper = paper; }
    libxl::Paper paper() const override { return mPaper; }
    void setLandscape(bool landscape) override { mLandscape = landscape; }
    bool landscape() const override { return mLandscape; }
    void setMarginLeft(double m) override { mMarginLeft = m; }
    void setMarginRight(double m) override { mMarginRight = m; }
    void setMarginTop(double m) override { mMarginTop = m; }
    void setMarginBottom(double m) override { mMarginBottom = m; }
    double marginLeft() const override { return mMarginLeft; }
    double marginRight() const override { return mMarginRight; }
    double marginTop() const override { return mMarginTop; }
    double marginBottom() const override { return mMarginBottom; }
    void setHCenter(bool c) override { mHCenter = c; }
    void setVCenter(bool c) override { mVCenter = c; }
    void setPrintGridlines(bool p) override { mGridlines = p; }
    // Held within 10 to 400, so a request for 5 is kept as 10.
    void setPrintZoom(int zoom) override { mZoom = std::clamp(zoom, 10, 400); }
    // Switches scaling to a number of pages across and down; negative counts become 0, which
    // libxlsxwriter takes as no limit in that direction.
    void setPrintFit(int w, int h) override
    {
        mFit = true;
        mFitWidth = std::max(0, w);
        mFitHeight = std::max(0, h);
    }

    bool inRange(int row, int col) const;
    const Cell* find(int row, int col) const;

    BookImpl* mBook;
    std::wstring mName;
    std::map<std::pair<int, int>, Cell> mCells; // (row, col), in order
    std::vector<Merge> mMerges;
    std::vector<ColumnSetting> mColumns; // later settings win
    std::map<int, RowSetting> mRows;
    libxl::Paper mPaper = libxl::PAPER_DEFAULT;
    bool mLandscape = false;
    // Excel's default margins.
    double mMarginLeft = 0.7, mMarginRight = 0.7, mMarginTop = 0.75, mMarginBottom = 0.75;
    bool mHCenter = false, mVCenter = false, mGridlines = false;
    int mZoom = 100;
    bool mFit = false;
    int mFitWidth = 1, mFitHeight = 1;
};

std::string utf8(const std::wstring& s)
{
    return wideToUtf8(s);
}

// Compares without regard to case, so "Sheet1" and "SHEET1" clash. The length test first keeps the
// index inside both strings.
bool sameSheetName(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    return true;
}

// Owns the sheets, formats and fonts through unique_ptr, so the plain pointers handed to callers
// stay good when the vectors grow. Formats and fonts last as long as the book, which lets cells,
// rows and columns refer to them; a sheet goes with delSheet.
class BookImpl : public libxl::Book {
public:
    BookImpl() { mDefaultFont = std::make_unique<FontImpl>(this); }

    libxl::Sheet* addSheet(const wchar_t* name, libxl::Sheet* initSheet) override
    {
        std::wstring n = name ? name : L"";
        if (!validName(n, nullptr))
            return nullptr;
        auto sheet = std::make_unique<SheetImpl>(this, n);
        if (initSheet) {
            auto* from = dynamic_cast<SheetImpl*>(initSheet);
            if (!from || from->mBook != this)
                return fail("the sheet to copy belongs to another book"), nullptr;
            // The copy takes over everything from the source, the name included, so the new name
            // is put aside and restored. Cells, merges and settings are duplicated, but the cells
            // of both sheets point to the same formats.
            std::wstring keep = sheet->mName;
            *sheet = *from;
            sheet->mName = keep;
        }
        mSheets.push_back(std::move(sheet));
        // Besides this, only a successful save puts the message back to "ok"; after other calls an
        // earlier error remains readable, so the return value is what tells success.
        mError = "ok";
        return mSheets.back().get();
    }
    libxl::Sheet* getSheet(int index) const override
    {
        return index >= 0 && std::size_t(index) < mSheets.size() ? mSheets[std::size_t(index)].get()
                                                                 : nullptr;
    }
    int sheetCount() const override { return int(mSheets.size()); }
    bool delSheet(int index) override
    {
        if (index < 0 || std::size_t(index) >= mSheets.size())
            return fail("no such sheet");
        // Pointers to the deleted sheet become invalid, and the sheets behind it move down one
        // index.
        mSheets.erase(mSheets.begin() + index);
        return true;
    }
    // A copy starts with the source's settings, including its pointer to the same font; a new
    // format without a source has no font of its own and follows the book's default.
    libxl::Format* addFormat(libxl::Format* initFormat) override
    {
        auto f = std::make_unique<FormatImpl>(this);
        if (initFormat) {
            auto* from = dynamic_cast<FormatImpl*>(initFormat);
            if (!from || from->mBook != this)
                return fail("the format to copy belongs to another book"), nullptr;
            *f = *from;
        }
        mFormats.push_back(std::move(f));
        return mFormats.back().get();
    }
    libxl::Font* addFont(libxl::Font* initFont) override
    {
        auto f = std::make_unique<FontImpl>(this);
        // Without a source the new font starts as a copy of the default font as it is now; later
        // calls of setDefaultFont do not reach it.
        FontImpl* from = initFont ? dynamic_cast<FontImpl*>(initFont) : mDefaultFont.get();
        if (!from || from->mBook != this)
            return fail("the font to copy belongs to another book"), nullptr;
        *f = *from;
        mFonts.push_back(std::move(f));
        return mFonts.back().get();
    }
    // Ids start at 164 and follow the order of adding: the first code gets 164, the second 165,
    // and adding the first again returns 164. Codes are not removed, so an id stays tied to its
    // place in mNumFormats. An empty code gives 0.
    int addCustomNumFormat(const wchar_t* code) override
    {
        if (!code || !*code)
            return fail("an empty number format"), 0;
        for (std::size_t i = 0; i < mNumFormats.size(); ++i)
            if (mNumFormats[i] == code)
                return 164 + int(i);
        mNumFormats.push_back(code);
        return 164 + int(mNumFormats.size()) - 1;
    }
    // Also affects existing formats without a font of their own, since they look the default up
    // when it is needed. If the name is refused the old one stays, but the size is still applied.
    void setDefaultFont(const wchar_t* fontName, int fontSize) override
    {
        mDefaultFont->setName(fontName);
        mDefaultFont->setSize(fontSize);
    }
    const wchar_t* defaultFont(int* fontSize) const override
    {
        if (fontSize)
            *fontSize = mDefaultFont->size();
        return mDefaultFont->name();
    }
    bool save(const wchar_t* filename) override;
    const wchar_t* savedPath() const override { return mSavedPath.c_str(); }
    const char* errorMessage() const override { return mError.c_str(); }
    // Ends the book together with its sheets, formats and fonts, so all pointers obtained from it
    // are invalid afterwards. The destructor is private, which rules out a book on the stack or a
    // plain delete of a BookImpl.
    void release() override { delete this; }

    // Returns false so that callers can record the reason and leave in one statement; those that
    // return a pointer or an id follow it with a comma and their own value.
    bool fail(const std::string& message)
    {
        mError = message;
        return false;
    }
    // The cast gives null for a null pointer and for a format that is not a FormatImpl, so both
    // count as not owned. Callers that allow no format test for null first.
    bool owns(const libxl::Format* f) const
    {
        auto* impl = dynamic_cast<const FormatImpl*>(f);
        return impl && impl->mBook == this;
    }
    // Excel's sheet-name rules; other: the sheet being renamed (it may keep its name).
    bool validName(const std::wstring& name, const SheetImpl* other)
    {
        if (name.empty() || name.size() > 31)
            return fail("a sheet name has 1 to 31 characters");
        if (name.find_first_of(L":\\/?*[]") != std::wstring::npos)
            return fail("a sheet name cannot hold : \\ / ? * [ ]");
        if (name.front() == L'\'' || name.back() == L'\'')
            return fail("a sheet name cannot begin or end with an apostrophe");
        for (const auto& s : mSheets)
            if (s.get() != other && sameSheetName(s->mName, name))
                return fail("the book has a sheet of that name already");
        return true;
    }
    // Accepts the listed built-in ids and those addCustomNumFormat has handed out: with two custom
    // codes 164 and 165 pass and 166 does not. The Writer relies on this when it uses id - 164 as
    // an index.
    bool knownNumFormat(int id) const
    {
        static const int builtIn[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                      11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                                      22, 37, 38, 39, 40, 45, 46, 47, 48, 49};
        if (std::find(std::begin(builtIn), std::end(builtIn), id) != std::end(builtIn))
            return true;
        return id >= 164 && id < 164 + int(mNumFormats.size());
    }

    std::vector<std::unique_ptr<SheetImpl>> mSheets;
    std::vector<std::unique_ptr<FormatImpl>> mFormats;
    std::vector<std::unique_ptr<FontImpl>> mFonts;
    std::vector<std::wstring> mNumFormats;
    std::unique_ptr<FontImpl> mDefaultFont;
    std::string mError = "ok";
    std::wstring mSavedPath;

private:
    ~BookImpl() override = default;
};

// ---------------------------------------------------------------------------
bool FormatImpl::setFont(libxl::Font* font)
{
    // A null font fails the cast as well and is refused, so this cannot return a format to the
    // default font.
    auto* f = dynamic_cast<FontImpl*>(font);
    if (!f || f->mBook != mBook)
        return mBook->fail("the font belongs to another book");
    mFont = f;
    return true;
}

libxl::Font* FormatImpl::font() const
{
    // Looked up at each call and not stored, so a later change of the default font shows here.
    return mFont ? mFont : mBook->mDefaultFont.get();
}

bool FormatImpl::setNumFormat(int numFormat)
{
    if (!mBook->knownNumFormat(numFormat))
        return mBook->fail("unknown number format " + std::to_string(numFormat));
    mNumFormat = numFormat;
    return true;
}

// ---------------------------------------------------------------------------
bool SheetImpl::setName(const wchar_t* name)
{
    std::wstring n = name ? name : L"";
    // Passes itself as the exception, so a sheet can be given its present name again or change
    // only its case.
    if (!mBook->validName(n, this))
        return false;
    mName = n;
    return true;
}

bool SheetImpl::inRange(int row, int col) const
{
    return row >= 0 && row < kMaxRows && col >= 0 && col < kMaxCols;
}

const Cell* SheetImpl::find(int row, int col) const
{
    auto it = mCells.find({row, col});
    return it == mCells.end() ? nullptr : &it->second;
}

namespace {
// A static cast without a check; callers must have passed the pointer through owns before, or hold
// null.
FormatImpl* formatOf(libxl::Format* f)
{
    return static_cast<FormatImpl*>(f);
}
} // namespace

// All checks come before the cell is touched, so a refused write leaves the old content. A
// successful one replaces the whole cell, and a null format therefore clears the format it had.
bool SheetImpl::writeStr(int row, int col, const wchar_t* value, libxl::Format* format)
{
    if (!inRange(row, col))
        return mBook->fail("row or column out of the sheet");
    if (!value)
        return mBook->fail("no text to write");
    if (format && !mBook->owns(format))
        return mBook->fail("the format belongs to another book");
    if (std::wstring(value).size() > 32767)
        return mBook->fail("a cell holds at most 32767 characters");
    mCells[{row, col}] = Cell{libxl::CELLTYPE_STRING, value, 0, formatOf(format)};
    return true;
}

bool SheetImpl::writeNum(int row, int col, double value, libxl::Format* format)
{
    if (!inRange(row, col))
        return mBook->fail("row or column out of the sheet");
    // Infinity and NaN have no form as a number in a worksheet cell, so they are turned away here
    // and not at save time.
    if (!std::isfinite(value))
        return mBook->fail("a number cell holds a finite number");
    if (format && !mBook->owns(format))
        return mBook->fail("the format belongs to another book");
    mCells[{row, col}] = Cell{libxl::CELLTYPE_NUMBER, {}, value, formatOf(format)};
    return true;
}

bool SheetImpl::writeBlank(int row, int col, libxl::Format* format)
{
    if (!inRange(row, col))
        return mBook->fail("row or column out of the sheet");
    // Unlike the other writes this insists on a format, since a blank cell has nothing else to
    // say.
    if (!format || !mBook->owns(format))
        return mBook->fail("a blank cell needs a format of this book");
    mCells[{row, col}] = Cell{libxl::CELLTYPE_BLANK, {}, 0, formatOf(format)};
    return true;
}

void SheetImpl::setCellFormat(int row, int col, libxl::Format* format)
{
    if (!inRange(row, col) || (format && !mBook->owns(format))) {
        mBook->fail("row or column out of the sheet, or a format of another book");
        return;
    }
    // Creates the cell if there was none; it then becomes a blank cell, while an existing text or
    // number keeps its value and changes only its format.
    Cell& c = mCells[{row, col}];
    if (c.type == libxl::CELLTYPE_EMPTY)
        c.type = libxl::CELLTYPE_BLANK;
    c.format = formatOf(format);
}

libxl::CellType SheetImpl::cellType(int row, int col) const
{
    const Cell* c = find(row, col);
    return c ? c->type : libxl::CELLTYPE_EMPTY;
}

// Gives null for a cell that is missing or holds no text, but reports the format in either case.
// The pointer leads into the stored cell: writing other cells does not disturb it, writing this
// one does.
const wchar_t* SheetImpl::readStr(int row, int col, libxl::Format** format) const
{
    const Cell* c = find(row, col);
    if (format)
        *format = c ? c->format : nullptr;
    return c && c->type == libxl::CELLTYPE_STRING ? c->text.c_str() : nullptr;
}

double SheetImpl::readNum(int row, int col, libxl::Format** format) const
{
    const Cell* c = find(row, col);
    if (format)
        *format = c ? c->format : nullptr;
    return c && c->type == libxl::CELLTYPE_NUMBER ? c->number : 0.0;
}

libxl::Format* SheetImpl::cellFormat(int row, int col) const
{
    const Cell* c = find(row, col);
    return c ? c->format : nullptr;
}

bool SheetImpl::setMerge(int rowFirst, int rowLast, int colFirst, int colLast)
{
    if (rowFirst > rowLast || colFirst > colLast || !inRange(rowFirst, colFirst) ||
        !inRange(rowLast, colLast))
        return mBook->fail("a merged range lies inside the sheet, first before last");
    if (rowFirst == rowLast && colFirst == colLast)
        return mBook->fail("a merged range has more than one cell");
    // Two ranges overlap when they share rows and also columns. Against a merge of rows 0-1 and
    // columns 0-1, rows 1-2 with columns 1-3 pass all four tests and are refused, while rows 2-3
    // fail at 2 <= 1 and are accepted.
    for (const Merge& m : mMerges)
        if (rowFirst <= m.rowLast && m.rowFirst <= rowLast && colFirst <= m.colLast &&
            m.colFirst <= colLast)
            return mBook->fail("the range overlaps a merged range");
    mMerges.push_back({rowFirst, rowLast, colFirst, colLast});
    return true;
}

// Any cell of the range will do, not just its first. Ranges do not overlap, so at most one can
// match; the cells keep their contents and formats.
bool SheetImpl::delMerge(int row, int col)
{
    for (auto it = mMerges.begin(); it != mMerges.end(); ++it)
        if (row >= it->rowFirst && row <= it->rowLast && col >= it->colFirst &&
            col <= it->colLast) {
            mMerges.erase(it);
            return true;
        }
    return mBook->fail("no merged range holds the cell");
}

bool SheetImpl::merge(int index, int* rowFirst, int* rowLast, int* colFirst, int* colLast) const
{
    // Unlike most failures here this one leaves the error message alone, so a caller can step
    // through the indexes until false comes back. Null output pointers are skipped.
    if (index < 0 || std::size_t(index) >= mMerges.size())
        return false;
    const Merge& m = mMerges[std::size_t(index)];
    if (rowFirst)
        *rowFirst = m.rowFirst;
    if (rowLast)
        *rowLast = m.rowLast;
    if (colFirst)
        *colFirst = m.colFirst;
    if (colLast)
        *colLast = m.colLast;
    return true;
}

bool SheetImpl::setCol(int colFirst, int colLast, double width, libxl::Format* format, bool hidden)
{
    if (colFirst > colLast || colFirst < 0 || colLast >= kMaxCols)
        return mBook->fail("columns out of the sheet, or first after last");
    // Written as a negated test so that NaN, for which each comparison is false, is refused too.
    if (!(width == -1 || (width >= 0 && width <= 255)))
        return mBook->fail("a column is 0 to 255 characters wide");
    if (format && !mBook->owns(format))
        return mBook->fail("the format belongs to another book");
    // -1 keeps the present width, but that of the first column for the whole range: with column 1
    // at 20 and columns 2 to 5 at the default, a call for 1 to 5 sets them all to 20.
    if (width == -1)
        width = colWidth(colFirst);
    mColumns.push_back({colFirst, colLast, width, formatOf(format), hidden});
    return true;
}

bool SheetImpl::setRow(int row, double height, libxl::Format* format, bool hidden)
{
    if (row < 0 || row >= kMaxRows)
        return mBook->fail("row out of the sheet");
    if (!(height == -1 || (height >= 0 && height <= 409)))
        return mBook->fail("a row is 0 to 409 points high");
    if (format && !mBook->owns(format))
        return mBook->fail("the format belongs to another book");
    // A height of -1 leaves an earlier height as it is, whereas format and hidden are replaced at
    // each call, so a null format removes the row's former one.
    RowSetting& r = mRows[row];
    if (height != -1)
        r.height = height;
    r.format = formatOf(format);
    r.hidden = hidden;
    return true;
}

double SheetImpl::colWidth(int col) const
{
    // Searched from the back, so the latest setting that covers the column decides. A hidden
    // column still reports its width, and one without a setting gets the default of 8.43.
    for (auto it = mColumns.rbegin(); it != mColumns.rend(); ++it)
        if (col >= it->first && col <= it->last)
            return it->width;
    return 8.43;
}

double SheetImpl::rowHeight(int row) const
{
    auto it = mRows.find(row);
    return it != mRows.end() && it->second.height >= 0 ? it->second.height : 15.0;
}

// ---------------------------------------------------------------------------
// Writing.
class Writer {
public:
    Writer(BookImpl& book, lxw_workbook* wb) : mBook(book), mWb(wb) {}

    // The library's format of ours (null: cells without a format get the
    // default font).
    lxw_format* format(FormatImpl* f)
    {
        // Each format of the book is translated once and shared by all cells that use it, on all
        // sheets. Null is a key like any other and stands for the plain format with the default
        // font.
        auto it = mFormats.find(f);
        if (it != mFormats.end())
            return it->second;
        lxw_format* x = workbook_add_format(mWb);
        const FontImpl* font = f && f->mFont ? f->mFont : mBook.mDefaultFont.get();
        format_set_font_name(x, utf8(font->mName).c_str());
        format_set_font_size(x, font->mSize);
        if (font->mBold)
            format_set_bold(x);
        if (font->mItalic)
            format_set_italic(x);
        if (f) {
            // Custom ids go over as their code text, found by position: 165 is mNumFormats[1].
            // Built-in ids go over as an index, and 0, the general format, needs no call.
            if (f->mNumFormat >= 164)
                format_set_num_format(
                    x, utf8(mBook.mNumFormats[std::size_t(f->mNumFormat - 164)]).c_str());
            else if (f->mNumFormat != 0)
                format_set_num_format_index(x, uint8_t(f->mNumFormat));
            // The horizontal values pass through as numbers, apart from ALIGNH_MERGE, which
            // becomes the library's centre-across setting.
            if (f->mAlignH != libxl::ALIGNH_GENERAL)
                format_set_align(x, uint8_t(f->mAlignH == libxl::ALIGNH_MERGE
                                                ? int(LXW_ALIGN_CENTER_ACROSS)
                                                : int(f->mAlignH)));
            // The vertical values are numbered differently in the two interfaces, so they go
            // through this table; the clamp keeps an odd value from reading past its five entries.
            static const uint8_t vertical[] = {
                LXW_ALIGN_VERTICAL_TOP, LXW_ALIGN_VERTICAL_CENTER, LXW_ALIGN_VERTICAL_BOTTOM,
                LXW_ALIGN_VERTICAL_JUSTIFY, LXW_ALIGN_VERTICAL_DISTRIBUTED};
            if (f->mAlignV != libxl::ALIGNV_BOTTOM)
                format_set_align(x, vertical[std::clamp(int(f->mAlignV), 0, 4)]);
            if (f->mWrap)
                format_set_text_wrap(x);
            // Border styles and fill patterns share Excel's numbering.
            format_set_left(x, uint8_t(f->mLeft));
            format_set_right(x, uint8_t(f->mRight));
            format_set_top(x, uint8_t(f->mTop));
            format_set_bottom(x, uint8_t(f->mBottom));
            if (f->mFill != libxl::FILLPATTERN_NONE)
                format_set_pattern(x, uint8_t(f->mFill));
        }
        mFormats[f] = x;
        return x;
    }

    // Writes one sheet in a fixed order: page set-up, columns, rows, merges, then cells. It stops
    // at the first failure with the reason in the book's error message, and leaves closing the
    // workbook to save.
    bool sheet(const SheetImpl& s)
    {
        lxw_worksheet* ws = workbook_add_worksheet(mWb, utf8(s.mName).c_str());
        if (!ws)
            return mBook.fail("cannot add the sheet \"" + utf8(s.mName) + "\"");
        if (s.mPaper != libxl::PAPER_DEFAULT)
            worksheet_set_paper(ws, uint8_t(s.mPaper));
        if (s.mLandscape)
            worksheet_set_landscape(ws);
        worksheet_set_margins(ws, s.mMarginLeft, s.mMarginRight, s.mMarginTop, s.mMarginBottom);
        if (s.mHCenter)
            worksheet_center_horizontally(ws);
        if (s.mVCenter)
            worksheet_center_vertically(ws);
        if (s.mGridlines)
            worksheet_gridlines(ws, LXW_SHOW_PRINT_GRIDLINES);
        if (s.mZoom != 100)
            worksheet_set_print_scale(ws, uint16_t(s.mZoom));
        // Follows the print scale because the library lets the later of the two calls decide;
        // fitting to pages thus wins over a zoom.
        if (s.mFit)
            worksheet_fit_to_pages(ws, uint16_t(s.mFitWidth), uint16_t(s.mFitHeight));
        for (const ColumnSetting& c : s.mColumns) {
            lxw_row_col_options options{};
            options.hidden = c.hidden ? 1 : 0;
            // Settings are sent in the order they were made. A column without a format passes null
            // here, unlike a cell, so that it does not get a format with the default font.
            if (worksheet_set_column_opt(ws, lxw_col_t(c.first), lxw_col_t(c.last), c.width,
                                         c.format ? format(c.format) : nullptr,
                                         &options) != LXW_NO_ERROR)
                return mBook.fail("cannot set columns");
        }
        for (const auto& [row, r] : s.mRows) {
            lxw_row_col_options options{};
            options.hidden = r.hidden ? 1 : 0;
            if (worksheet_set_row_opt(
                    ws, lxw_row_t(row), r.height >= 0 ? r.height : LXW_DEF_ROW_HEIGHT,
                    r.format ? format(r.format) : nullptr, &options) != LXW_NO_ERROR)
                return mBook.fail("cannot set a row");
        }
        // Merge first: the library writes the range's cells, which the
        // cells of the sheet then replace with their own values and formats.
        for (const Merge& m : s.mMerges)
            if (worksheet_merge_range(ws, lxw_row_t(m.rowFirst), lxw_col_t(m.colFirst),
                                      lxw_row_t(m.rowLast), lxw_col_t(m.colLast), "",
                                      nullptr) != LXW_NO_ERROR)
                return mBook.fail("cannot merge a range");
        for (const auto& [at, c] : s.mCells) {
            lxw_row_t row = lxw_row_t(at.first);
            lxw_col_t col = lxw_col_t(at.second);
            // Never null, since format makes one for cells without their own; a blank cell would
            // otherwise not be stored by the library at all.
            lxw_format* f = format(c.format);
            lxw_error e = LXW_NO_ERROR;
            switch (c.type) {
            case libxl::CELLTYPE_NUMBER:
                e = worksheet_write_number(ws, row, col, c.number, f);
                break;
            case libxl::CELLTYPE_STRING:
                e = worksheet_write_string(ws, row, col, utf8(c.text).c_str(), f);
                break;
            default:
                e = worksheet_write_blank(ws, row, col, f);
                break;
            }
            if (e != LXW_NO_ERROR)
                return mBook.fail(std::string("cannot write a cell: ") + lxw_strerror(e));
        }
        return true;
    }

private:
    BookImpl& mBook;
    lxw_workbook* mWb;
    std::map<FormatImpl*, lxw_format*> mFormats;
};

// Writes to a temporary file beside the target and renames it when all went well, so a failed save
// leaves an existing workbook as it was. The book itself stays unchanged and can be edited and
// saved again.
bool BookImpl::save(const wchar_t* filename)
{
    if (!filename || !*filename)
        return fail("no file name");
    if (mSheets.empty())
        return fail("a workbook needs at least one sheet");
    namespace fs = std::filesystem;
    fs::path target(hostNativePath(filename));
    std::string ext = target.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    // What is written is the .xlsx format, so a name such as "Report.XLS" becomes "Report.xlsx";
    // other extensions are kept. savedPath tells the caller the name that was really used.
    if (ext == ".xls")
        target.replace_extension(".xlsx");
    std::error_code ec;
    // A bare file name has no parent path and means the current folder.
    fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    if (!fs::is_directory(folder, ec))
        return fail("the folder \"" + folder.string() + "\" does not exist");
    // In the same folder as the target, so the rename stays within one file system. The process id
    // keeps two programs that save the same name from sharing one temporary file.
    fs::path temp = folder / (".~" + target.filename().string() + "." + std::to_string(::getpid()));
    lxw_workbook* wb = workbook_new(temp.string().c_str());
    if (!wb)
        return fail("cannot start the workbook file");
    Writer writer(*this, wb);
    bool ok = true;
    for (const auto& s : mSheets)
        if (!(ok = writer.sheet(*s)))
            break;
    // Needed after a failed sheet as well, since closing is also what frees the workbook. Its own
    // error is reported only if the sheets went well, so the first reason is the one that remains.
    lxw_error closed = workbook_close(wb);
    if (ok && closed != LXW_NO_ERROR)
        ok = fail(std::string("cannot write the workbook: ") + lxw_strerror(closed));
    if (ok) {
        // Replaces an existing file of that name in one step, so readers find either the old
        // workbook or the complete new one.
        fs::rename(temp, target, ec);
        if (ec)
            ok = fail("cannot put the workbook in place: " + ec.message());
    }
    if (!ok) {
        // Clears away the half-written or unplaced file. An error in doing so is ignored, and the
        // message of the real failure stays.
        fs::remove(temp, ec);
        return false;
    }
    // Set after the file is in place, so a failed save leaves the path of the last successful one.
    mSavedPath = hostWindowsPath(fs::absolute(target, ec).string());
    mError = "ok";
    return true;
}

} // namespace

} // namespace host

libxl::Book* xlCreateBookW()
{
    // Gives null instead of throwing when there is no memory for the object. The caller owns the
    // book and ends it with release.
    return new (std::nothrow) host::BookImpl();
}
