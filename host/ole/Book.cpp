// Book.cpp - the book of the workbook interface (HostXlsx.h): sheets, formats
// and fonts kept in the host's workbook model and saved through its one
// .xlsx writer.
//
// The interface lets a caller change a format after cells use it, so a cell
// keeps the number of its format, and the formats become the sheet's styles
// only when the book is saved: style 1 is a cell without a format of its
// own (the book's default font), style k + 2 the book's k-th format.
// Columns and rows without a format take style 0, none.
#include "HostXlsx.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "HostPath.h"
#include "HostText.h"
#include "SheetModel.h"

namespace host {

namespace {

namespace sm = host::sheet;

// Fonts and formats point back to their book, so its name is needed here; methods that use its
// members are defined after the class.
class BookImpl;

// Formats hold a pointer to a font, not a copy, and read it when the book is saved. A change made
// to a font therefore reaches every format that uses it, also when it comes after setFont.
class FontImpl : public libxl::Font {
public:
    explicit FontImpl(const BookImpl* book) : mBook(book) {}
    bool setName(const wchar_t* name) override
    {
        // A null, empty or overlong name is refused and the font keeps the name it had.
        if (!name || !*name || std::wstring(name).size() > 31)
            return false;
        mName = name;
        return true;
    }
    const wchar_t* name() const override { return mName.c_str(); }
    // A size out of range is moved to the nearest end, not refused: 0 becomes 1, 500 becomes 409.
    void setSize(int size) override { mSize = std::clamp(size, 1, 409); }
    int size() const override { return mSize; }
    void setBold(bool bold) override { mBold = bold; }
    bool bold() const override { return mBold; }
    void setItalic(bool italic) override { mItalic = italic; }
    bool italic() const override { return mItalic; }

    // The book that made the font; addFont and setFont compare it to refuse a font of another
    // book.
    const BookImpl* mBook;
    std::wstring mName = L"Calibri";
    int mSize = 11;
    bool mBold = false;
    bool mItalic = false;
};

// Holds the interface's own values just as they were set. They are turned into the model's
// constants only in style(), so the getters give back exactly what the setters took.
class FormatImpl : public libxl::Format {
public:
    FormatImpl(BookImpl* book, std::uint32_t style) : mBook(book), mStyle(style) {}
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
    // Overwrites all four edges, so a call for a single edge must come after this one to last.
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

    // The model's style of this format as it stands now.
    sm::Style style() const;

    // Not const, because a refused setter writes its message into the book.
    BookImpl* mBook;
    // Always the format's index in the book's mFormats plus 2: the first format has 2, the third
    // 4. Both formatOf and styles() rest on this.
    std::uint32_t mStyle;      // the style number its cells keep
    // Null is resolved at each use, so a later setDefaultFont still changes formats that never got
    // a font.
    FontImpl* mFont = nullptr; // null: the book's default font
    // Below 164 a built-in number format; from 164 on, an index into the book's mNumFormats plus
    // 164.
    int mNumFormat = libxl::NUMFORMAT_GENERAL;
    libxl::AlignH mAlignH = libxl::ALIGNH_GENERAL;
    libxl::AlignV mAlignV = libxl::ALIGNV_BOTTOM;
    bool mWrap = false;
    libxl::BorderStyle mLeft = libxl::BORDERSTYLE_NONE, mRight = libxl::BORDERSTYLE_NONE,
                       mTop = libxl::BORDERSTYLE_NONE, mBottom = libxl::BORDERSTYLE_NONE;
    libxl::FillPattern mFill = libxl::FILLPATTERN_NONE;
};

// The style a cell without a format of its own takes.
constexpr std::uint32_t kNoFormat = 1;

// The interface counts rows and columns from 0 and the model from 1, so each call into the model's
// cells, merges, rows and columns shifts by one: row 0, column 0 here is cell (1, 1) there.
// Refused changes leave their reason in the book's error message.
class SheetImpl : public libxl::Sheet {
public:
    // The name is taken unchecked; addSheet runs validName before it builds the sheet.
    SheetImpl(BookImpl* book, std::wstring name)
        : mBook(book), mModel(std::make_shared<sm::Sheet>())
    {
        mModel->name = std::move(name);
    }
    bool setName(const wchar_t* name) override;
    // Points into the model's own string, so it holds only until the sheet is renamed or deleted.
    const wchar_t* name() const override { return mModel->name.c_str(); }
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
    int mergeSize() const override { return int(mModel->merges.size()); }
    bool merge(int index, int* rowFirst, int* rowLast, int* colFirst, int* colLast) const override;
    bool setCol(int colFirst, int colLast, double width, libxl::Format* format,
                bool hidden) override;
    bool setRow(int row, double height, libxl::Format* format, bool hidden) override;
    double colWidth(int col) const override;
    double rowHeight(int row) const override;
    void setPaper(libxl::Paper paper) override { mModel->page.paper = paper; }
    libxl::Paper paper() const override { return libxl::Paper(mModel->page.paper); }
    void setLandscape(bool landscape) override { mModel->page.landscape = landscape; }
    bool landscape() const override { return mModel->page.landscape; }
    void setMarginLeft(double m) override { mModel->page.marginLeft = m; }
    void setMarginRight(double m) override { mModel->page.marginRight = m; }
    void setMarginTop(double m) override { mModel->page.marginTop = m; }
    void setMarginBottom(double m) override { mModel->page.marginBottom = m; }
    double marginLeft() const override { return mModel->page.marginLeft; }
    double marginRight() const override { return mModel->page.marginRight; }
    double marginTop() const override { return mModel->page.marginTop; }
    double marginBottom() const override { return mModel->page.marginBottom; }
    void setHCenter(bool c) override { mModel->page.hCenter = c; }
    void setVCenter(bool c) override { mModel->page.vCenter = c; }
    void setPrintGridlines(bool p) override { mModel->page.gridlines = p; }
    void setPrintZoom(int zoom) override { mModel->page.zoom = std::clamp(zoom, 10, 400); }
    void setPrintFit(int w, int h) override
    {
        // Negative page counts are stored as 0; the zoom set by setPrintZoom is left as it is.
        mModel->page.fit = true;
        mModel->page.fitWidth = std::max(0, w);
        mModel->page.fitHeight = std::max(0, h);
    }

    // Takes the interface's numbers from 0: the last row let in is kMaxRows - 1, which becomes
    // kMaxRows in the model.
    static bool inRange(int row, int col)
    {
        return row >= 0 && row < sm::kMaxRows && col >= 0 && col < sm::kMaxCols;
    }
    // The cell, added when it was not there, taking the format.
    sm::Cell& place(int row, int col, libxl::Format* format);
    libxl::Format* formatOf(const sm::Cell* cell) const;

    BookImpl* mBook;
    // Shared so that save can hand the same model to the writer's book without copying the sheet.
    std::shared_ptr<sm::Sheet> mModel; // rows and columns from 1
    // Mutable because readStr is const. The next readStr that finds text on this sheet overwrites
    // it, and the pointer given out before must not be used after that.
    mutable std::wstring mRead;        // the text readStr handed out last
};

// Code page 65001 is UTF-8, the form in which cell texts and error messages are kept.
std::string utf8(const std::wstring& s)
{
    return hostWideToBytesLossy(65001, s);
}

// Compares without regard to case, one wchar_t at a time, so "Data" and "DATA" are the same name.
// What counts as a letter's lower case follows the C locale in force.
bool sameSheetName(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    return true;
}

// Owns every sheet, format and font through unique_ptr. A growing vector moves only those
// pointers, so the raw pointers given to the caller stay good: a sheet's until delSheet, all of
// them until release().
class BookImpl : public libxl::Book {
public:
    // Made at once, so the code that falls back on the default font need not test it for null.
    BookImpl() { mDefaultFont = std::make_unique<FontImpl>(this); }

    libxl::Sheet* addSheet(const wchar_t* name, libxl::Sheet* initSheet) override
    {
        // A null name becomes an empty one, which validName refuses with its message.
        std::wstring n = name ? name : L"";
        if (!validName(n, nullptr))
            return nullptr;
        auto sheet = std::make_unique<SheetImpl>(this, n);
        if (initSheet) {
            auto* from = dynamic_cast<SheetImpl*>(initSheet);
            // Cells keep only style numbers, and those have a meaning only within one book. The
            // comma lets fail() set the message while the call returns null; the new sheet, not
            // yet in the list, is destroyed.
            if (!from || from->mBook != this)
                return fail("the sheet to copy belongs to another book"), nullptr;
            // Copies the sheet object, not the shared pointer, so the two sheets do not write into
            // one model. The copy brings the source's name with it, hence the name is set again
            // below.
            sheet->mModel = std::make_shared<sm::Sheet>(*from->mModel);
            sheet->mModel->name = n;
        }
        mSheets.push_back(std::move(sheet));
        mError = "ok";
        return mSheets.back().get();
    }
    libxl::Sheet* getSheet(int index) const override
    {
        return index >= 0 && std::size_t(index) < mSheets.size() ? mSheets[std::size_t(index)].get()
                                                                 : nullptr;
    }
    int sheetCount() const override { return int(mSheets.size()); }
    // Destroys the sheet, so pointers to it end here, and the sheets after it move down by one
    // index. Formats and fonts belong to the book and stay.
    bool delSheet(int index) override
    {
        if (index < 0 || std::size_t(index) >= mSheets.size())
            return fail("no such sheet");
        mSheets.erase(mSheets.begin() + index);
        return true;
    }
    libxl::Format* addFormat(libxl::Format* initFormat) override
    {
        // The number matches the place push_back will give: with three formats present the new one
        // gets 5 and lands at index 3. Formats are never removed, so it stays right.
        auto f = std::make_unique<FormatImpl>(this, std::uint32_t(mFormats.size() + 2));
        if (initFormat) {
            auto* from = dynamic_cast<FormatImpl*>(initFormat);
            if (!from || from->mBook != this)
                return fail("the format to copy belongs to another book"), nullptr;
            // The assignment copies the source's style number too. Without putting the new one
            // back, cells given the copy would point to the source format. The copy shares the
            // source's font until it is given another.
            std::uint32_t style = f->mStyle;
            *f = *from;
            f->mStyle = style;
        }
        mFormats.push_back(std::move(f));
        return mFormats.back().get();
    }
    libxl::Font* addFont(libxl::Font* initFont) override
    {
        auto f = std::make_unique<FontImpl>(this);
        // Without a font to copy, the new one starts from the default font as it is now; later
        // changes to the default do not reach it.
        FontImpl* from = initFont ? dynamic_cast<FontImpl*>(initFont) : mDefaultFont.get();
        if (!from || from->mBook != this)
            return fail("the font to copy belongs to another book"), nullptr;
        *f = *from;
        mFonts.push_back(std::move(f));
        return mFonts.back().get();
    }
    int addCustomNumFormat(const wchar_t* code) override
    {
        // An id of 0 is what the caller gets on failure.
        if (!code || !*code)
            return fail("an empty number format"), 0;
        // The same code gives the same id again: if "0.000" was the first one added, each later
        // call with it returns 164.
        for (std::size_t i = 0; i < mNumFormats.size(); ++i)
            if (mNumFormats[i] == code)
                return 164 + int(i);
        mNumFormats.push_back(code);
        return 164 + int(mNumFormats.size()) - 1;
    }
    void setDefaultFont(const wchar_t* fontName, int fontSize) override
    {
        // The result is not looked at: a refused name leaves the old one, and the size is set all
        // the same.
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
    // Ends the life of the book and with it every sheet, format and font pointer it gave out.
    void release() override { delete this; }

    // Always returns false, so a bool method can record its reason and leave in one statement.
    bool fail(const std::string& message)
    {
        mError = message;
        return false;
    }
    // Null for a null pointer, another implementation's object or another book's format. Callers
    // that allow no format test the pointer itself first, to tell "none" from "foreign".
    FormatImpl* owned(libxl::Format* f) const
    {
        auto* impl = dynamic_cast<FormatImpl*>(f);
        return impl && impl->mBook == this ? impl : nullptr;
    }
    // Excel's sheet-name rules; other: the sheet being renamed (it may keep its name).
    bool validName(const std::wstring& name, const SheetImpl* other)
    {
        // Comes first because front() and back() below need a name that is not empty.
        if (name.empty() || name.size() > 31)
            return fail("a sheet name has 1 to 31 characters");
        if (name.find_first_of(L":\\/?*[]") != std::wstring::npos)
            return fail("a sheet name cannot hold : \\ / ? * [ ]");
        if (name.front() == L'\'' || name.back() == L'\'')
            return fail("a sheet name cannot begin or end with an apostrophe");
        // For a new sheet other is null and every sheet is compared.
        for (const auto& s : mSheets)
            if (s.get() != other && sameSheetName(s->mModel->name, name))
                return fail("the book has a sheet of that name already");
        return true;
    }
    bool knownNumFormat(int id) const
    {
        // With two codes added, 164 and 165 are known and 166 is not.
        if (id >= 164)
            return id < 164 + int(mNumFormats.size());
        // An id without a built-in code is told by its empty string.
        return !sm::builtinNumberFormat(id).empty();
    }
    // The styles of every format as they stand, by style number.
    std::vector<sm::Style> styles() const
    {
        // Two more than the formats: three formats give entries 0 to 4. Entry 0 stays a default
        // Style, for columns and rows without a format.
        std::vector<sm::Style> out(mFormats.size() + 2);
        // A format nobody has changed, made only to ask for its style, so that style 1 follows the
        // default font. The cast serves the constructor; style() only reads the book.
        FormatImpl none(const_cast<BookImpl*>(this), kNoFormat);
        out[kNoFormat] = none.style();
        for (const auto& f : mFormats)
            out[f->mStyle] = f->style();
        return out;
    }

    std::vector<std::unique_ptr<SheetImpl>> mSheets;
    std::vector<std::unique_ptr<FormatImpl>> mFormats; // k-th: style k + 2
    std::vector<std::unique_ptr<FontImpl>> mFonts;
    // The code at index i has the id 164 + i. Entries must not be removed or reordered, as formats
    // hold these ids.
    std::vector<std::wstring> mNumFormats;
    std::unique_ptr<FontImpl> mDefaultFont;
    // Only addSheet and save set it back to "ok"; after other calls that succeed it still holds
    // the last failure, so look at the return value first.
    std::string mError = "ok";
    // Changed only by a save that succeeded; a failed one leaves the path of the save before.
    std::wstring mSavedPath;

private:
    // Private, so a BookImpl cannot live on the stack or in a unique_ptr; release() deletes it.
    ~BookImpl() override = default;
};

// ---------------------------------------------------------------------------
bool FormatImpl::setFont(libxl::Font* font)
{
    // A null font fails here as well, so a format that has been given a font cannot go back to
    // following the default.
    auto* f = dynamic_cast<FontImpl*>(font);
    if (!f || f->mBook != mBook)
        return mBook->fail("the font belongs to another book");
    mFont = f;
    return true;
}

libxl::Font* FormatImpl::font() const
{
    // This may be the default font itself: a change made through the pointer then reaches every
    // format without a font of its own.
    return mFont ? mFont : mBook->mDefaultFont.get();
}

bool FormatImpl::setNumFormat(int numFormat)
{
    // Checked here so that style() can index mNumFormats without a test of its own.
    if (!mBook->knownNumFormat(numFormat))
        return mBook->fail("unknown number format " + std::to_string(numFormat));
    mNumFormat = numFormat;
    return true;
}

sm::Style FormatImpl::style() const
{
    sm::Style s;
    // Id 165 takes the code at index 1. The index holds because setNumFormat let in only known ids
    // and the list never shrinks.
    s.numberFormat = mNumFormat >= 164 ? mBook->mNumFormats[std::size_t(mNumFormat - 164)]
                                       : sm::builtinNumberFormat(mNumFormat);
    const FontImpl* f = mFont ? mFont : mBook->mDefaultFont.get();
    s.fontName = f->mName;
    s.fontSize = f->mSize;
    s.bold = f->mBold;
    s.italic = f->mItalic;
    // The interface's alignments and fill patterns are Excel's numbers in
    // the file; the model keeps the application's constants.
    static const int horizontal[] = {sm::kGeneral,      sm::kLeft,       sm::kCenter,
                                     sm::kRight,        sm::kFill,       sm::kJustify,
                                     sm::kCenterAcross, sm::kDistributed};
    // Indexed by the interface's number, so the order of the entries matters: alignment 1 gives
    // kCenter.
    static const int vertical[] = {sm::kTop, sm::kCenter, sm::kBottom, sm::kJustify,
                                   sm::kDistributed};
    // The interface takes any value cast to the enum; the clamp keeps the index inside the table,
    // so 9 reads entry 7, kDistributed.
    s.hAlign = horizontal[std::clamp(int(mAlignH), 0, 7)];
    s.vAlign = vertical[std::clamp(int(mAlignV), 0, 4)];
    s.wrap = mWrap;
    s.edges[sm::EdgeLeft] = sm::borderOfNumber(mLeft);
    s.edges[sm::EdgeTop] = sm::borderOfNumber(mTop);
    s.edges[sm::EdgeBottom] = sm::borderOfNumber(mBottom);
    s.edges[sm::EdgeRight] = sm::borderOfNumber(mRight);
    // Only "none" has a constant of its own in the model; other patterns pass with their number
    // unchanged.
    s.pattern = mFill == libxl::FILLPATTERN_NONE ? sm::kNone : int(mFill);
    return s;
}

// ---------------------------------------------------------------------------
bool SheetImpl::setName(const wchar_t* name)
{
    std::wstring n = name ? name : L"";
    // Passing this sheet lets it change only the case of its name, from "Data" to "DATA".
    if (!mBook->validName(n, this))
        return false;
    mModel->name = n;
    return true;
}

// Adds the cell when missing, so callers check range and format before they call it. A null format
// is not "leave as is": it sets the cell back to kNoFormat.
sm::Cell& SheetImpl::place(int row, int col, libxl::Format* format)
{
    sm::Cell& cell = mModel->cells.at(row + 1, col + 1);
    FormatImpl* f = mBook->owned(format);
    cell.style = f ? f->mStyle : kNoFormat;
    return cell;
}

libxl::Format* SheetImpl::formatOf(const sm::Cell* cell) const
{
    // Styles 0 and 1 stand for no format of the cell's own; style 4 is the format at index 2.
    if (!cell || cell->style < 2)
        return nullptr;
    return mBook->mFormats[cell->style - 2].get();
}

bool SheetImpl::writeStr(int row, int col, const wchar_t* value, libxl::Format* format)
{
    // All checks come before place(), so a refused write neither adds a cell nor changes a format.
    if (!inRange(row, col))
        return mBook->fail("row or column out of the sheet");
    if (!value)
        return mBook->fail("no text to write");
    if (format && !mBook->owned(format))
        return mBook->fail("the format belongs to another book");
    std::wstring text = value;
    if (sm::textUnits(text) > sm::kMaxCellText)
        return mBook->fail("a cell holds at most 32767 characters: " +
                           utf8(sm::cellName(row + 1, col + 1)));
    mModel->setText(place(row, col, format), utf8(text));
    return true;
}

bool SheetImpl::writeNum(int row, int col, double value, libxl::Format* format)
{
    if (!inRange(row, col))
        return mBook->fail("row or column out of the sheet");
    // Refuses NaN and both infinities.
    if (!std::isfinite(value))
        return mBook->fail("a number cell holds a finite number");
    if (format && !mBook->owned(format))
        return mBook->fail("the format belongs to another book");
    mModel->setNumber(place(row, col, format), value);
    return true;
}

bool SheetImpl::writeBlank(int row, int col, libxl::Format* format)
{
    if (!inRange(row, col))
        return mBook->fail("row or column out of the sheet");
    // Unlike the other writers, this one does not accept a null format.
    if (!format || !mBook->owned(format))
        return mBook->fail("a blank cell needs a format of this book");
    mModel->clearValue(place(row, col, format));
    return true;
}

void SheetImpl::setCellFormat(int row, int col, libxl::Format* format)
{
    // The method returns nothing, so a refusal shows only in the book's error message.
    if (!inRange(row, col) || (format && !mBook->owned(format))) {
        mBook->fail("row or column out of the sheet, or a format of another book");
        return;
    }
    // Called for its effect alone: it sets the style and leaves the value of a cell already there
    // untouched.
    place(row, col, format);
}

libxl::CellType SheetImpl::cellType(int row, int col) const
{
    const sm::Cell* c = mModel->find(row + 1, col + 1);
    if (!c)
        return libxl::CELLTYPE_EMPTY;
    switch (c->kind) {
    case sm::Value::Number:
        return libxl::CELLTYPE_NUMBER;
    case sm::Value::Text:
        return libxl::CELLTYPE_STRING;
    case sm::Value::Boolean:
        return libxl::CELLTYPE_BOOLEAN;
    // The cell exists but holds no number, text or boolean, for example one that only received a
    // format.
    default:
        return libxl::CELLTYPE_BLANK;
    }
}

const wchar_t* SheetImpl::readStr(int row, int col, libxl::Format** format) const
{
    const sm::Cell* c = mModel->find(row + 1, col + 1);
    // Set before the kind is looked at, so the caller learns the format also when the result is
    // null.
    if (format)
        *format = formatOf(c);
    if (!c || c->kind != sm::Value::Text)
        return nullptr;
    mRead = hostBytesToWideLossy(65001, mModel->textUtf8(*c));
    return mRead.c_str();
}

double SheetImpl::readNum(int row, int col, libxl::Format** format) const
{
    const sm::Cell* c = mModel->find(row + 1, col + 1);
    if (format)
        *format = formatOf(c);
    // 0.0 also stands for a missing cell or one of another kind; cellType tells these from a
    // stored zero.
    return c && c->kind == sm::Value::Number ? c->number : 0.0;
}

libxl::Format* SheetImpl::cellFormat(int row, int col) const
{
    return formatOf(mModel->find(row + 1, col + 1));
}

bool SheetImpl::setMerge(int rowFirst, int rowLast, int colFirst, int colLast)
{
    // With first not after last, testing the two opposite corners covers the whole range.
    if (rowFirst > rowLast || colFirst > colLast || !inRange(rowFirst, colFirst) ||
        !inRange(rowLast, colLast))
        return mBook->fail("a merged range lies inside the sheet, first before last");
    if (rowFirst == rowLast && colFirst == colLast)
        return mBook->fail("a merged range has more than one cell");
    // An Area goes row, column, row, column, while the parameters go rows first: rows 0 to 1 and
    // columns 0 to 2 become {1, 1, 2, 3}.
    sm::Area a{rowFirst + 1, colFirst + 1, rowLast + 1, colLast + 1};
    if (mModel->merges.overlapsAny(a))
        return mBook->fail("the range overlaps a merged range");
    mModel->merges.add(a);
    return true;
}

bool SheetImpl::delMerge(int row, int col)
{
    const sm::Area* a = mModel->mergeAt(row + 1, col + 1);
    if (!a)
        return mBook->fail("no merged range holds the cell");
    // Passes a copy, since the pointer may lead into the very list that remove() changes.
    mModel->merges.remove(sm::Area(*a));
    return true;
}

bool SheetImpl::merge(int index, int* rowFirst, int* rowLast, int* colFirst, int* colLast) const
{
    const auto& list = mModel->merges.list();
    if (index < 0 || std::size_t(index) >= list.size())
        return false;
    const sm::Area& m = list[std::size_t(index)];
    // Back to counting from 0; each output the caller does not want may be null.
    if (rowFirst)
        *rowFirst = m.row1 - 1;
    if (rowLast)
        *rowLast = m.row2 - 1;
    if (colFirst)
        *colFirst = m.col1 - 1;
    if (colLast)
        *colLast = m.col2 - 1;
    return true;
}

bool SheetImpl::setCol(int colFirst, int colLast, double width, libxl::Format* format, bool hidden)
{
    if (colFirst > colLast || colFirst < 0 || colLast >= sm::kMaxCols)
        return mBook->fail("columns out of the sheet, or first after last");
    // Written as a negated "is allowed" so that NaN, for which every comparison here is false, is
    // refused too.
    if (!(width == -1 || (width >= 0 && width <= 255)))
        return mBook->fail("a column is 0 to 255 characters wide");
    if (format && !mBook->owned(format))
        return mBook->fail("the format belongs to another book");
    sm::ColumnSpan span;
    // For -1 the whole span takes the present width of its first column.
    span.width = width == -1 ? colWidth(colFirst) : width;
    FormatImpl* f = mBook->owned(format);
    // Style 0, not kNoFormat: a column without a format has no style at all, while a cell without
    // one takes style 1.
    span.style = f ? f->mStyle : 0;
    span.hidden = hidden;
    mModel->columns.assign(colFirst + 1, colLast + 1, span);
    return true;
}

bool SheetImpl::setRow(int row, double height, libxl::Format* format, bool hidden)
{
    if (row < 0 || row >= sm::kMaxRows)
        return mBook->fail("row out of the sheet");
    if (!(height == -1 || (height >= 0 && height <= 409)))
        return mBook->fail("a row is 0 to 409 points high");
    if (format && !mBook->owned(format))
        return mBook->fail("the format belongs to another book");
    sm::RowSetting& r = mModel->rows[row + 1];
    // With -1 the height the row setting already has stays; format and hidden state are replaced
    // on every call.
    if (height != -1)
        r.height = height;
    FormatImpl* f = mBook->owned(format);
    r.style = f ? f->mStyle : 0;
    r.hidden = hidden;
    return true;
}

double SheetImpl::colWidth(int col) const
{
    return mModel->colWidth(col + 1);
}

double SheetImpl::rowHeight(int row) const
{
    return mModel->rowHeight(row + 1);
}

// ---------------------------------------------------------------------------
bool BookImpl::save(const wchar_t* filename)
{
    if (!filename || !*filename)
        return fail("no file name");
    if (mSheets.empty())
        return fail("a workbook needs at least one sheet");
    namespace fs = std::filesystem;
    fs::path target(hostNativePath(filename));
    std::string ext = target.extension().string();
    // Lower case serves the comparison only. The parameter is unsigned char because tolower is
    // undefined for negative values.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    // "Report.XLS" is saved as "Report.xlsx", since the writer makes only that format; any other
    // extension stays as given.
    if (ext == ".xls")
        target.replace_extension(".xlsx");
    std::error_code ec;
    // A bare file name has an empty parent path, which means the current folder.
    fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    if (!fs::is_directory(folder, ec))
        return fail("the folder \"" + folder.string() + "\" does not exist");
    // Every sheet takes the formats as they stand now.
    sm::Book out;
    // Built anew at each save, so formats changed since the last one take effect; one list serves
    // all sheets because style numbers count across the book.
    std::vector<sm::Style> styles = this->styles();
    for (const auto& s : mSheets) {
        s->mModel->styles.assign(styles);
        // Shares the model, and keeps the order of mSheets as the order in the workbook.
        out.sheets.push_back(s->mModel);
    }
    std::wstring why;
    // The name's bytes as given: two names that differ only in bytes that
    // are no UTF-8 are two files.
    if (!sm::writeXlsx(out, hostPathToWide(target.string()), &why))
        return fail(utf8(why));
    // Built from target, so it shows the extension really written, not the one the caller passed.
    mSavedPath = hostWindowsPath(fs::absolute(target, ec).string());
    mError = "ok";
    return true;
}

} // namespace

} // namespace host

libxl::Book* xlCreateBookW()
{
    // Gives null when there is no memory for the book object. The caller owns the book and ends it
    // with release().
    return new (std::nothrow) host::BookImpl();
}
