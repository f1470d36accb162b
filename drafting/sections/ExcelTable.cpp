// ExcelTable.cpp - tables between the worksheet and the drawing: a block of
// worksheet cells read into a quantity table (the cells' sizes become the
// grid, their borders the table's lines, with runs of neighbouring borders
// joined, a line two cells share taken once and merged areas framed only on
// their outline, and their texts the table's literal texts), and the cells
// of a table rebuilt from a drawing written to the worksheet.
#include "CMSExcel.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <iterator>
#include <string>
#include <vector>

#include "CTbl.h"
#include "DP4Cell.h"
#include "DraftingMessages.h"
#include "ProgressMeterGuard.h"
#include "QVTypes.h"
#include "ZcEd.h"

namespace {

constexpr double kSame = 0.001; // positions closer than this are one line

// A block of more cells than this is no table to draw: it would take long
// to read cell by cell and more memory than a drawing's table can use.
constexpr long long kMaxTableCells = 1 << 18;

// Appends the runs of consecutive set flags along one line of cells: start
// and end positions of the cells, the line's fixed coordinate.
template <class Flag, class Start, class End, class Emit>
void runs(int count, Flag flag, Start start, End end, Emit emit)
{
    int first = -1;
    for (int i = 0; i <= count; ++i) {
        bool on = i < count && flag(i);
        if (on && first < 0)
            first = i;
        if (!on && first >= 0) {
            emit(start(first), end(i - 1));
            first = -1;
        }
    }
}

} // namespace

int CMSExcel::GetTbl(int firstRow, int firstColumn, int rows, int columns, CTbl& table)
{
    // A block without rows or without columns has no cells at all.
    const bool empty = rows <= 0 || columns <= 0;
    int R = empty ? 0 : rows, C = empty ? 0 : columns;
    // Rows below and columns right of the last ones the sheet uses add no
    // text and no line of their own (the line a used cell shares with
    // them is its own border): a selection of whole columns reads only as
    // far down as the sheet holds anything.
    int lastRow = 0, lastColumn = 0;
    if (!empty && usedEnd(&lastRow, &lastColumn)) {
        R = int(std::clamp<long long>(1LL + lastRow - firstRow, 0, R));
        C = int(std::clamp<long long>(1LL + lastColumn - firstColumn, 0, C));
    }
    if (R > 0 && C > 0 && (long long)R * C > kMaxTableCells) {
        zcutPrintf(dnxmsg::kMsgTableTooLarge, R, C);
        return 0;
    }
    auto at = [C](int r, int c) { return std::size_t(r) * std::size_t(C) + std::size_t(c); };
    // Each cell is read twice (its merged area, then the cell): the meter
    // moves row by row, and ESC stops the reading with the table as it was.
    ProgressMeterGuard meter;
    const long long steps = 2LL * R * C;
    if (steps > 0)
        meter.start();
    auto rowDone = [&](long long done) {
        meter.setProgress(done, steps);
        return zcedUsrBrk() == 0;
    };

    // 1. Merged areas (each read moves the selection; step 12 puts the
    // cursor back).
    // Merged areas as cells holding only their first and last column and
    // row (worksheet numbers).
    std::vector<DP4CELL> areas;
    for (int r = 0; r < R; ++r) {
        if (!rowDone(1LL * r * C)) {
            SetActiveCell(firstRow, firstColumn);
            return 0;
        }
        for (int c = 0; c < C; ++c) {
            CString address;
            GetMergeRange(firstRow + r, firstColumn + c, address);
            int r1, c1, r2, c2;
            if (address.IsEmpty() || !GetRangeNum(address, r1, c1, r2, c2))
                continue;
            bool known = std::any_of(areas.begin(), areas.end(), [&](const DP4CELL& a) {
                return a.colStart == c1 && a.rowStart == r1 && a.colEnd == c2 && a.rowEnd == r2;
            });
            if (!known) {
                DP4CELL a;
                a.colStart = c1;
                a.rowStart = r1;
                a.colEnd = c2;
                a.rowEnd = r2;
                areas.push_back(a);
            }
        }
    }

    // 2. Cells.
    std::vector<DP4CELLInfo> cells(std::size_t(R) * std::size_t(C));
    for (int r = 0; r < R; ++r) {
        if (!rowDone(1LL * (R + r) * C)) {
            SetActiveCell(firstRow, firstColumn);
            return 0;
        }
        for (int c = 0; c < C; ++c) {
            int left = 0, right = 0, top = 0, bottom = 0, hAlign = 0, vAlign = 0;
            double width = 0, height = 0;
            CString text;
            GetCellInfo(firstRow + r, firstColumn + c, left, right, top, bottom, hAlign, vAlign,
                        width, height, text);
            cells[at(r, c)].set(text, firstColumn + c, firstRow + r, hAlign, vAlign, width, height,
                                left, right, top, bottom);
        }
    }
    meter.end();

    // 3. Rectangles: (left, top, right, bottom) and the merge flag.
    std::vector<DP4> rects(cells.size());
    double rowTop = 0;
    for (int r = 0; r < R; ++r) {
        double bottom = rowTop - cells[at(r, 0)].height;
        double x = 0;
        for (int c = 0; c < C; ++c) {
            const DP4CELLInfo& k = cells[at(r, c)];
            rects[at(r, c)] = DP4(x, bottom + k.height, x + k.width, bottom, 0);
            x += k.width;
        }
        rowTop = bottom;
    }

    // The part of an area inside the block, in block indices; false when
    // none of it is.
    auto inside = [&](const DP4CELL& a, int* r1, int* c1, int* r2, int* c2) {
        *r1 = std::max(a.rowStart - firstRow, 0);
        *c1 = std::max(a.colStart - firstColumn, 0);
        *r2 = std::min(a.rowEnd - firstRow, R - 1);
        *c2 = std::min(a.colEnd - firstColumn, C - 1);
        return *r1 <= *r2 && *c1 <= *c2;
    };

    // 4. Only an area's outline keeps borders.
    for (const DP4CELL& a : areas) {
        int r1, c1, r2, c2;
        if (!inside(a, &r1, &c1, &r2, &c2))
            continue;
        for (int r = r1; r <= r2; ++r)
            for (int c = c1; c <= c2; ++c) {
                DP4CELLInfo& k = cells[at(r, c)];
                if (k.col != a.colStart)
                    k.leftBorder = 0;
                if (k.col != a.colEnd)
                    k.rightBorder = 0;
                if (k.row != a.rowStart)
                    k.topBorder = 0;
                if (k.row != a.rowEnd)
                    k.bottomBorder = 0;
            }
    }

    // 5, 6. Horizontal lines from top borders, then bottom borders that no
    // line covers already.
    std::vector<DP4> horizontal;
    for (int r = 0; r < R; ++r) {
        double y = rects[at(r, 0)].second;
        runs(
            C, [&](int c) { return cells[at(r, c)].topBorder != 0; },
            [&](int c) { return rects[at(r, c)].first; },
            [&](int c) { return rects[at(r, c)].third; },
            [&](double x1, double x2) { horizontal.emplace_back(x1, y, x2, y, 0); });
    }
    for (int r = 0; r < R; ++r) {
        double y = rects[at(r, 0)].fourth;
        runs(
            C, [&](int c) { return cells[at(r, c)].bottomBorder != 0; },
            [&](int c) { return rects[at(r, c)].first; },
            [&](int c) { return rects[at(r, c)].third; },
            [&](double x1, double x2) {
                bool covered = std::any_of(horizontal.begin(), horizontal.end(), [&](const DP4& h) {
                    return std::fabs(h.fourth - y) < kSame && std::fabs(h.second - y) < kSame &&
                           h.first <= x1 + kSame && h.third >= x2 - kSame;
                });
                if (!covered)
                    horizontal.emplace_back(x1, y, x2, y, 0);
            });
    }

    // 7, 8. Vertical lines from left borders, then right borders that no
    // line covers already; columns are placed by the block's first row.
    std::vector<DP4> vertical;
    std::vector<double> columnX(std::size_t(C) + 1, 0.0);
    for (int c = 0; c < C; ++c)
        columnX[std::size_t(c) + 1] = columnX[std::size_t(c)] + cells[at(0, c)].width;
    auto top = [&](int c) { return [&, c](int r) { return rects[at(r, c)].second; }; };
    auto bottom = [&](int c) { return [&, c](int r) { return rects[at(r, c)].fourth; }; };
    for (int c = 0; c < C; ++c) {
        double x = columnX[std::size_t(c)];
        runs(
            R, [&](int r) { return cells[at(r, c)].leftBorder != 0; }, top(c), bottom(c),
            [&](double y1, double y2) { vertical.emplace_back(x, y1, x, y2, 0); });
    }
    for (int c = 0; c < C; ++c) {
        double x = columnX[std::size_t(c) + 1];
        runs(
            R, [&](int r) { return cells[at(r, c)].rightBorder != 0; }, top(c), bottom(c),
            [&](double y1, double y2) {
                bool covered = std::any_of(vertical.begin(), vertical.end(), [&](const DP4& v) {
                    return std::fabs(v.first - x) < kSame && std::fabs(v.third - x) < kSame &&
                           v.second >= y1 - kSame && v.fourth <= y2 + kSame;
                });
                if (!covered)
                    vertical.emplace_back(x, y1, x, y2, 0);
            });
    }

    // 9. An area's first cell takes the whole area (as far as it lies in
    // the block); its other cells are skipped.
    for (const DP4CELL& a : areas) {
        int r1, c1, r2, c2;
        if (!inside(a, &r1, &c1, &r2, &c2))
            continue;
        for (int r = r1; r <= r2; ++r)
            for (int c = c1; c <= c2; ++c)
                rects[at(r, c)].tag = -1;
        DP4& first = rects[at(r1, c1)];
        first.third = rects[at(r2, c2)].third;
        first.fourth = rects[at(r2, c2)].fourth;
        first.tag = 1;
    }

    // 10. Texts, a record a line.
    std::vector<CTblTxt> texts;
    for (int r = 0; r < R; ++r)
        for (int c = 0; c < C; ++c) {
            const DP4CELLInfo& k = cells[at(r, c)];
            const DP4& box = rects[at(r, c)];
            if (k.text.IsEmpty() || box.tag == -1)
                continue;
            double h = 0.25 * k.height;
            CTblTxt t;
            t.Height = h;
            if (k.hAlign == -4152) {
                t.HMode = 2;
                t.X = box.third - 0.5 * h;
            } else if (k.hAlign == -4108) {
                t.HMode = 1;
                t.X = (box.first + box.third) / 2;
            } else {
                t.HMode = 0;
                t.X = box.first + 0.5 * h;
            }
            t.VMode = 2;
            t.VarNo = -9999; // a literal text
            t.Extra = -1;
            t.Decimals = 3;
            std::wcsncpy(t.Style, L"Standard", std::size(t.Style) - 1);
            double middle = (box.second + box.fourth) / 2;
            // A line feed at the very end makes no line of its own; a text
            // without any other stays whole.
            std::wstring text = k.text.str();
            std::size_t feeds = std::size_t(std::count(text.begin(), text.end(), L'\n'));
            if (text.back() == L'\n')
                --feeds;
            std::vector<std::wstring> lines;
            if (feeds == 0) {
                lines.push_back(text);
            } else {
                if (text.back() == L'\n')
                    text.pop_back();
                for (std::size_t start = 0;;) {
                    std::size_t lf = text.find(L'\n', start);
                    lines.push_back(text.substr(start, lf == std::wstring::npos ? lf : lf - start));
                    if (lf == std::wstring::npos)
                        break;
                    start = lf + 1;
                }
            }
            double y = middle + 0.75 * h * double(lines.size() - 1);
            for (const std::wstring& line : lines) {
                t.Y = y;
                std::wmemset(t.Text, L'\0', std::size(t.Text));
                std::wcsncpy(t.Text, line.c_str(), std::size(t.Text) - 1);
                texts.push_back(t);
                y -= 1.5 * h;
            }
        }

    // 11. The table: horizontal lines last first, then the vertical ones.
    table.ClearTblLine();
    table.ClearTblTexts();
    for (auto it = horizontal.rbegin(); it != horizontal.rend(); ++it)
        table.AddALine(*it);
    for (const DP4& v : vertical)
        table.AddALine(v);
    for (const CTblTxt& t : texts)
        table.AddAText(t);
    table.GetDefaultCalcName();

    // 12.
    SetActiveCell(firstRow, firstColumn);
    return 1;
}

int CMSExcel::ExportTbl(int rowOffset, int columnOffset, std::vector<DP4CELL>& cells)
{
    try {
        for (const DP4CELL& cell : cells) {
            wchar_t first[20], last[20];
            Num2Alpha(columnOffset + cell.colStart, first);
            Num2Alpha(columnOffset + cell.colEnd, last);
            CString address;
            address.Format(L"%s%d:%s%d", static_cast<const wchar_t*>(first),
                           rowOffset + cell.rowStart, static_cast<const wchar_t*>(last),
                           rowOffset + cell.rowEnd);
            // A cell the worksheet refuses is skipped; the others are still
            // written.
            SetExcelBorder(address, 1);
            bool oneRow = cell.rowEnd == cell.rowStart;
            if (cell.colEnd != cell.colStart || !oneRow)
                MergeExcelCells(address);
            if (!cell.text.IsEmpty())
                SetExcelValue(address, cell.text, true, 3);
            if (oneRow && cell.lineCount > 1)
                SetRowHt(address, cell.lineCount);
        }
    } catch (...) {
        return -1; // what was written stays
    }
    return 1;
}
