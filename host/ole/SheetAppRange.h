// SheetAppRange.h - a range of cells of the in-process spreadsheet
// application: its values, formats, merging, fitting and selection.
#ifndef HOST_OLE_SHEETAPPRANGE_H
#define HOST_OLE_SHEETAPPRANGE_H

#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "SheetAppCharts.h"
#include "SheetAppFormats.h"
#include "SheetAppState.h"
#include "SheetAppValues.h"

namespace host::sheetapp {

using namespace host::ole;
using namespace host::sheet;

// Answers a client's calls on one rectangle of cells of a sheet. A call is matched by member name
// in table() to a handler, which reads its arguments and writes its answer through the Call,
// testing put() where a member can be both read and set. Reading a number format, an alignment or
// wrapping looks at the top-left cell alone, while setting one checks protection first and then
// covers the whole area. Answers that are themselves ranges are new objects sharing the same
// application, book and sheet, so they see each other's changes.
class Range final : public Members<Range> {
public:
    Range(std::shared_ptr<AppState> app, std::shared_ptr<Book> book, std::shared_ptr<Sheet> sheet,
          Area area)
        : mApp(std::move(app)), mBook(std::move(book)), mSheet(std::move(sheet)), mArea(area)
    {
    }
    const std::shared_ptr<Sheet>& sheet() const { return mSheet; }
    const Area& area() const { return mArea; }
    static std::span<const Member> table()
    {
        // Value and Value2 share one handler, as do Select and Activate, and Cells and Item, so
        // changing a handler changes both names. A GetPut handler has to test put() itself.
        static const Member m[] = {
            {L"Value", Access::GetPut, &Range::value},
            {L"Value2", Access::GetPut, &Range::value},
            {L"Text", Access::Get, &Range::text},
            {L"NumberFormat", Access::GetPut, &Range::numberFormat},
            {L"Font", Access::Get, &Range::font},
            {L"Interior", Access::Get, &Range::interior},
            {L"Borders", Access::Get, &Range::borders},
            {L"BorderAround", Access::Method, &Range::borderAround},
            {L"Merge", Access::Method, &Range::mergeMember},
            {L"UnMerge", Access::Method, &Range::unmergeMember},
            {L"MergeCells", Access::GetPut, &Range::mergeCells},
            {L"MergeArea", Access::Get, &Range::mergeArea},
            {L"Select", Access::Method, &Range::selectMember},
            {L"Activate", Access::Method, &Range::selectMember},
            {L"Address", Access::Get, &Range::address},
            {L"Rows", Access::Get, &Range::rows},
            {L"Columns", Access::Get, &Range::columns},
            {L"Count", Access::Get, &Range::count},
            {L"Row", Access::Get, &Range::row},
            {L"Column", Access::Get, &Range::column},
            {L"RowHeight", Access::GetPut, &Range::rowHeight},
            {L"ColumnWidth", Access::GetPut, &Range::columnWidth},
            {L"EntireColumn", Access::Get, &Range::entireColumn},
            {L"EntireRow", Access::Get, &Range::entireRow},
            {L"AutoFit", Access::Method, &Range::autoFitMember},
            {L"HorizontalAlignment", Access::GetPut, &Range::horizontalAlignment},
            {L"VerticalAlignment", Access::GetPut, &Range::verticalAlignment},
            {L"WrapText", Access::GetPut, &Range::wrapText},
            {L"Width", Access::Get, &Range::width},
            {L"Height", Access::Get, &Range::height},
            {L"Cells", Access::Get, &Range::cells},
            {L"Item", Access::Get, &Range::cells},
            {L"ClearContents", Access::Method, &Range::clearContents},
        };
        return m;
    }

private:
    bool wholeColumns() const { return mArea.row1 == 1 && mArea.row2 == kMaxRows; }
    bool wholeRows() const { return mArea.col1 == 1 && mArea.col2 == kMaxCols; }
    std::size_t cellCount() const { return mArea.cellCount(); }
    void requireCells() const { requireCellCount(mArea); }
    // Visits the cells row by row and hands fn a reference it may change. The size limit is tested
    // before the first visit and not along the way, so a range that is too large is refused with
    // no cell touched.
    template <class F> void eachCell(F fn)
    {
        requireCells();
        for (int r = mArea.row1; r <= mArea.row2; ++r)
            for (int c = mArea.col1; c <= mArea.col2; ++c)
                fn(mSheet->cells.at(r, c));
    }
    // Null when the sheet stores nothing at the top-left cell. Callers test for that, as text()
    // does, or leave it to the sheet's style(), as firstStyle() does.
    const Cell* first() const { return mSheet->find(mArea.row1, mArea.col1); }
    const Style& firstStyle() const { return mSheet->style(first()); }
    Object* sub(Area a) { return newRange(mApp, mBook, mSheet, a); }
    void select();
    void merge();
    // Takes away each merged area the range touches, in full, even where it reaches outside the
    // range. Unlike merge(), this does not test protection, so callers must call
    // requireChangeable() first.
    void unmerge()
    {
        for (const Area& a : mSheet->merges.overlapping(mArea))
            mSheet->merges.remove(a);
    }
    void autoFit();
    // Cells of the range that hold a value, in row-major order.
    std::vector<std::pair<int, int>> heldCells() const;

    void value(const Call& c);
    void text(const Call& c)
    {
        const Cell* cell = first();
        setText(c.result, cell ? displayText(*mSheet, *cell) : L"");
    }
    void numberFormat(const Call& c);
    void font(const Call& c) { setObject(c.result, new FontObj(mSheet, mArea)); }
    void interior(const Call& c) { setObject(c.result, new InteriorObj(mSheet, mArea)); }
    void borders(const Call& c)
    {
        if (c.args.size() > 0) // Borders(edge)
            setObject(c.result, borderObject(mSheet, mArea, c.args.toLong(0)));
        else
            setObject(c.result, new BordersObj(mSheet, mArea));
    }
    void borderAround(const Call& c);
    void mergeMember(const Call&) { merge(); }
    void unmergeMember(const Call&)
    {
        requireChangeable(*mSheet);
        unmerge();
    }
    void mergeCells(const Call& c);
    // Looks only at the top-left cell: with B2:C3 merged, a range starting at C3 answers B2:C3,
    // and one whose first cell is not merged answers its own area.
    void mergeArea(const Call& c)
    {
        const Area* m = mSheet->mergeAt(mArea.row1, mArea.col1);
        setObject(c.result, sub(m ? *m : mArea));
    }
    void selectMember(const Call& c)
    {
        select();
        setBool(c.result, true);
    }
    void address(const Call& c) { setText(c.result, areaAddress(mArea)); }
    // The collections count what they are named for (see Count).
    void collection(const Call& c, int countBy)
    {
        // Rows and Columns give the same area again and differ only in mCountBy. On B2:D5,
        // Rows.Count is 4, Columns.Count is 3 and plain Count is 12.
        auto* r = new Range(mApp, mBook, mSheet, mArea);
        r->mCountBy = countBy;
        setObject(c.result, r);
    }
    void rows(const Call& c) { collection(c, 1); }
    void columns(const Call& c) { collection(c, 2); }
    void count(const Call& c)
    {
        // The number of cells is capped at the largest 32-bit long, since a larger one would not
        // survive the cast.
        long n = mCountBy == 1   ? mArea.row2 - mArea.row1 + 1
                 : mCountBy == 2 ? mArea.col2 - mArea.col1 + 1
                                 : long(std::min<std::size_t>(cellCount(), 0x7FFFFFFF));
        setLong(c.result, n);
    }
    void row(const Call& c) { setLong(c.result, mArea.row1); }
    void column(const Call& c) { setLong(c.result, mArea.col1); }
    void rowHeight(const Call& c)
    {
        if (!c.put())
            return setDouble(c.result, mSheet->rowHeight(mArea.row1));
        requireChangeable(*mSheet);
        double h = c.args.toDouble(c.valueIndex());
        // Written as a negated range test so that a NaN, which fails both comparisons, is refused
        // as well. Zero is accepted.
        if (!(h >= 0 && h <= 409))
            refuse(L"row height out of range");
        for (int r = mArea.row1; r <= mArea.row2; ++r)
            mSheet->rows[r].height = h;
    }
    void columnWidth(const Call& c)
    {
        if (!c.put())
            return setDouble(c.result, mSheet->colWidth(mArea.col1));
        requireChangeable(*mSheet);
        double w = c.args.toDouble(c.valueIndex());
        if (!(w >= 0 && w <= 255))
            refuse(L"column width out of range");
        mSheet->setColWidth(mArea.col1, mArea.col2, w);
    }
    void entireColumn(const Call& c)
    {
        setObject(c.result, sub(Area{1, mArea.col1, kMaxRows, mArea.col2}));
    }
    void entireRow(const Call& c)
    {
        setObject(c.result, sub(Area{mArea.row1, 1, mArea.row2, kMaxCols}));
    }
    void autoFitMember(const Call& c)
    {
        autoFit();
        setBool(c.result, true);
    }
    void alignment(const Call& c, bool horizontal)
    {
        if (!c.put()) {
            const Style& s = firstStyle();
            return setLong(c.result, horizontal ? s.hAlign : s.vAlign);
        }
        requireChangeable(*mSheet);
        long given = c.args.toLong(c.valueIndex());
        // The number is normalised before restyle() starts, so an unknown alignment is refused
        // with no cell changed. The two functions cannot be swapped: 2 means left in one and
        // centre in the other.
        int a = horizontal ? normalHAlign(given) : normalVAlign(given);
        restyle(*mSheet, mArea,
                [&](int, int, Style& s) { (horizontal ? s.hAlign : s.vAlign) = a; });
    }
    void horizontalAlignment(const Call& c) { alignment(c, true); }
    void verticalAlignment(const Call& c) { alignment(c, false); }
    void wrapText(const Call& c)
    {
        if (!c.put())
            return setBool(c.result, firstStyle().wrap);
        requireChangeable(*mSheet);
        bool w = c.args.toBool(c.valueIndex());
        restyle(*mSheet, mArea, [&](int, int, Style& s) { s.wrap = w; });
    }
    void width(const Call& c)
    {
        double w = 0;
        for (int col = mArea.col1; col <= std::min(mArea.col2, mArea.col1 + 16383); ++col)
            w += columnPoints(mSheet->colWidth(col));
        setDouble(c.result, w);
    }
    void height(const Call& c)
    {
        double h = 0;
        int last = std::min(mArea.row2, mArea.row1 + 1048575);
        for (int r = mArea.row1; r <= last; ++r)
            h += mSheet->rowHeight(r);
        setDouble(c.result, h);
    }
    void cells(const Call& c)
    {
        if (c.args.size() == 0)
            return setObject(c.result, sub(mArea));
        // Indexes count from 1 at the top-left cell, and a missing column means 1. On a range
        // starting at B2, Cells(2, 3) gives row 2 + 2 - 1 = 3 and column 2 + 3 - 1 = 4, which is
        // D3.
        long r = c.args.toLong(0);
        long col = c.args.size() > 1 && c.args.has(1) ? c.args.toLong(1) : 1;
        long row = mArea.row1 + r - 1;
        col = mArea.col1 + col - 1;
        // Only the sheet's limits are tested, so an index may point outside the range: 0 names the
        // row or column just before it.
        if (row < 1 || row > kMaxRows || col < 1 || col > kMaxCols)
            refuse(L"cell outside the sheet");
        setObject(c.result, sub(Area{int(row), int(col), int(row), int(col)}));
    }
    void clearContents(const Call&)
    {
        requireChangeable(*mSheet);
        requireCells();
        // heldCells() gathers the positions first, so no value is cleared while the sheet's cells
        // are still being visited.
        for (auto [r, col] : heldCells())
            mSheet->clearValue(*mSheet->cells.find(r, col));
    }

    int mCountBy = 0; // 1: a Rows collection, 2: a Columns collection
    // Shared ownership keeps the application, book and sheet alive while a client holds the range.
    // select() allows for a null book or application, but the sheet is used without a test and
    // must be set.
    std::shared_ptr<AppState> mApp;
    std::shared_ptr<Book> mBook;
    std::shared_ptr<Sheet> mSheet;
    // Rows and columns count from 1 and both ends are included. No method changes the area after
    // construction; a different area means a new object.
    Area mArea;
};

// The range object behind an object argument, null for anything else.
Range* asRange(IDispatch* d);

} // namespace host::sheetapp

#endif // HOST_OLE_SHEETAPPRANGE_H
