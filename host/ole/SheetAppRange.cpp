// SheetAppRange.cpp - what a range of the in-process spreadsheet
// application does beyond its table of members.
#include "SheetAppRange.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "HostFormat.h"
#include "HostTextMetrics.h"

namespace host::sheetapp {

using namespace host::ole;
using namespace host::sheet;

Range* asRange(IDispatch* d)
{
    return d ? dynamic_cast<Range*>(static_cast<Object*>(d)) : nullptr;
}

Object* newRange(std::shared_ptr<AppState> app, std::shared_ptr<Book> book,
                 std::shared_ptr<Sheet> sheet, Area area)
{
    return new Range(std::move(app), std::move(book), std::move(sheet), area);
}

std::vector<std::pair<int, int>> Range::heldCells() const
{
    std::vector<std::pair<int, int>> held;
    mSheet->cells.visitFrom(mArea.row1, mArea.col1, [&](int r, int c, const Cell& cell) {
        if (r > mArea.row2)
            return false;
        if (c >= mArea.col1 && c <= mArea.col2 && cell.kind != Value::Empty)
            held.emplace_back(r, c);
        return true;
    });
    return held;
}
void Range::select()
{
    // Selecting part of a merged area selects all of it.
    Area a = mArea;
    for (bool grown = true; grown;) {
        grown = false;
        for (const Area& m : mSheet->merges.overlapping(a)) {
            Area u{std::min(a.row1, m.row1), std::min(a.col1, m.col1), std::max(a.row2, m.row2),
                   std::max(a.col2, m.col2)};
            if (!(u == a)) {
                a = u;
                grown = true;
            }
        }
    }
    mSheet->selection = a;
    mSheet->activeRow = mArea.row1;
    mSheet->activeCol = mArea.col1;
    if (mBook) {
        for (std::size_t i = 0; i < mBook->sheets.size(); ++i)
            if (mBook->sheets[i] == mSheet)
                mBook->activeSheet = int(i);
        if (mApp)
            mApp->activate(mBook);
    }
}

void Range::merge()
{
    // An area stays one area whatever its size: only the cells that hold a
    // value are visited.
    requireChangeable(*mSheet);
    if (cellCount() == 1)
        return;
    // An area that overlaps the new one is taken into it (and the areas
    // that the grown one then meets).
    Area a = mArea;
    for (std::vector<Area> met; !(met = mSheet->merges.overlapping(a)).empty();)
        for (const Area& m : met) {
            a = Area{std::min(a.row1, m.row1), std::min(a.col1, m.col1), std::max(a.row2, m.row2),
                     std::max(a.col2, m.col2)};
            mSheet->merges.remove(m);
        }
    // Only the first cell's value stays, as in the application.
    std::vector<std::pair<int, int>> cleared;
    mSheet->cells.visitFrom(a.row1, a.col1, [&](int r, int c, const Cell& cell) {
        if (r > a.row2)
            return false;
        if (c >= a.col1 && c <= a.col2 && !(r == a.row1 && c == a.col1) &&
            cell.kind != Value::Empty)
            cleared.emplace_back(r, c);
        return true;
    });
    for (auto [r, c] : cleared)
        mSheet->clearValue(*mSheet->cells.find(r, c));
    mSheet->merges.add(a);
}

void Range::autoFit()
{
    requireChangeable(*mSheet);
    if (!wholeColumns() && !wholeRows())
        refuse(L"AutoFit needs whole rows or columns");
    // One pass over the cells of the range, merged ones left out: the widest
    // text of each column, the tallest of each row.
    std::map<int, double> best;
    const bool columns = wholeColumns();
    mSheet->cells.visitFrom(mArea.row1, 1, [&](int r, int c, const Cell& cell) {
        if (r > mArea.row2)
            return false;
        if (c < mArea.col1 || c > mArea.col2 || mSheet->mergeAt(r, c))
            return true;
        std::wstring t = displayText(*mSheet, cell);
        double size = mSheet->styles[cell.style].fontSize;
        if (columns) {
            if (!t.empty()) {
                double& b = best.try_emplace(c, -1.0).first->second;
                b = std::max(b, textWidthChars(t, size));
            }
        } else {
            int lines = 1 + int(std::count(t.begin(), t.end(), L'\n'));
            double& b = best.try_emplace(r, -1.0).first->second;
            b = std::max(b, lines * size * 15.0 / 11.0);
        }
        return true;
    });
    if (columns) {
        for (const auto& [c, width] : best)
            mSheet->setColWidth(c, c, std::min(255.0, std::round((width + 0.71) * 100) / 100));
        return;
    }
    // Rows without a cell of their own go back to the default height.
    for (auto it = mSheet->rows.lower_bound(mArea.row1);
         it != mSheet->rows.end() && it->first <= mArea.row2;)
        if (!best.count(it->first))
            it->second.height = -1, ++it;
        else
            ++it;
    for (const auto& [r, height] : best)
        mSheet->rows[r].height = std::min(409.0, height);
}

void Range::value(const Call& c)
{
    if (c.put()) {
        requireChangeable(*mSheet);
        const VARIANT& in = c.value();
        requireCellText(in, mArea);
        eachCell([&](Cell& cell) {
            mSheet->setValue(cell, valueFromVariant(in, mSheet->styles[cell.style].numberFormat));
        });
    } else if (cellCount() == 1) {
        valueToVariant(mSheet->value(mArea.row1, mArea.col1), c.result);
    } else {
        // Several cells answer with an array, which this application does
        // not hand out.
        refuse(L"the value of several cells is an array");
    }
}

void Range::numberFormat(const Call& c)
{
    if (!c.put())
        return setText(c.result, firstStyle().numberFormat);
    requireChangeable(*mSheet);
    std::wstring f = c.args.toText(c.valueIndex());
    if (f.empty())
        f = L"General";
    if (f.size() > 255)
        refuse(L"number format too long");
    restyle(*mSheet, mArea, [&](int, int, Style& s) { s.numberFormat = f; });
}

void Range::borderAround(const Call& c)
{
    requireChangeable(*mSheet);
    const Args& args = c.args;
    int style = args.has(0) ? checkedLineStyle(args.toLong(0)) : kContinuous;
    int weight = args.has(1) ? checkedWeight(args.toLong(1)) : kThin;
    int color = args.has(2) ? int(args.toLong(2)) : kAutomatic;
    Border b{style, weight, color};
    if (style == kNone)
        b = Border{};
    // The outline only: the first and last row, then the first and last
    // column between them.
    auto frame = [&](int r, int col, Style& s) {
        if (col == mArea.col1)
            s.edges[EdgeLeft] = b;
        if (col == mArea.col2)
            s.edges[EdgeRight] = b;
        if (r == mArea.row1)
            s.edges[EdgeTop] = b;
        if (r == mArea.row2)
            s.edges[EdgeBottom] = b;
    };
    requireCells();
    const Area& a = mArea;
    restyle(*mSheet, Area{a.row1, a.col1, a.row1, a.col2}, frame);
    if (a.row2 != a.row1)
        restyle(*mSheet, Area{a.row2, a.col1, a.row2, a.col2}, frame);
    if (a.row2 - a.row1 > 1) {
        restyle(*mSheet, Area{a.row1 + 1, a.col1, a.row2 - 1, a.col1}, frame);
        if (a.col2 != a.col1)
            restyle(*mSheet, Area{a.row1 + 1, a.col2, a.row2 - 1, a.col2}, frame);
    }
    setBool(c.result, true);
}

void Range::mergeCells(const Call& c)
{
    if (c.put()) {
        if (c.args.toBool(c.valueIndex())) {
            merge();
        } else {
            requireChangeable(*mSheet);
            unmerge();
        }
        return;
    }
    // True when the range lies in one merged area, false when it touches
    // none, null when it is partly merged.
    const Area* m = mSheet->mergeAt(mArea.row1, mArea.col1);
    bool inside = m && m->contains(mArea.row2, mArea.col2);
    bool touches = mSheet->merges.overlapsAny(mArea);
    if (inside) {
        setBool(c.result, true);
    } else if (!touches) {
        setBool(c.result, false);
    } else if (c.result) {
        VariantClear(c.result);
        c.result->vt = VT_NULL;
    }
}

} // namespace host::sheetapp
