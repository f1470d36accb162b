// GridTable.cpp - the grid table CPyo and its cells: layout, drawing and the
// comma-separated export.
//
// Legends are laid out by measuring their texts, so the measurement must be
// of the text as it is drawn: at the drawn height, in the drawn style, and
// brought back to table units by the table's scale. Texts are placed at
// world points, the same as the grid lines and hatches, whatever the user
// coordinate system is.
#include "CPyo.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "CatchReport.h"
#include "DNXUtil.h"
#include "DnxPrivate.h"
#include "HostPath.h"
#include "HostText.h"

namespace {

// The array's size is deduced from the member, so each cell text is copied with its own limit and
// no caller passes a length. The constant 1 lets a setter return it directly as "the cell exists".
template <std::size_t N> int copyIn(wchar_t (&member)[N], const wchar_t* text)
{
    qv::text::copyText(member, text);
    return 1;
}

// Copies the whole array, not just up to the terminator, so the caller's buffer must hold as many
// characters as the member. A null buffer copies nothing and still gives 1.
template <std::size_t N> int copyOut(const wchar_t (&member)[N], wchar_t* buffer)
{
    if (buffer)
        std::copy(member, member + N, buffer);
    return 1;
}

// A comma-separated field: quoted when it holds what would end it.
std::wstring csvField(const wchar_t* text)
{
    std::wstring field(text);
    if (field.find_first_of(L",\"\r\n") == std::wstring::npos)
        return field;
    // Wraps the field in quotes and doubles the quotes inside it: the text 5" pipe, long becomes
    // "5"" pipe, long".
    std::wstring quoted = L"\"";
    for (wchar_t c : field) {
        if (c == L'"')
            quoted += L'"';
        quoted += c;
    }
    return quoted + L"\"";
}

} // namespace

// Lines and Cells hold raw owning pointers, so both lists must be emptied by the functions that
// delete the records.
CPyo::~CPyo()
{
    ClearPyoLines();
    ClearCells();
}

// Cells are stored column by column: with 3 rows, cell (2, 1) is at 2 * 3 + 1 = 7. Row and column
// are checked separately because row 3 of column 0 would otherwise reach cell (1, 0). The check
// against the size covers a grid that was cut short while being built.
CHanKan* CPyo::cell(int col, int row) const
{
    if (Cells.empty() || col < 0 || col >= ColCount || row < 0 || row >= RowCount)
        return nullptr;
    const std::size_t index = static_cast<std::size_t>(col) * RowCount + row;
    return index < Cells.size() ? Cells[index] : nullptr;
}

// Discards the old lines and cells, so pointers to them end here. Counts of zero or less give an
// empty grid. The result is 1 even when memory ran out; CellCount then tells how many cells there
// are.
int CPyo::SetColRow(int cols, int rows)
{
    ClearPyoLines();
    ClearCells();
    ColCount = cols;
    RowCount = rows;
    try {
        // Columns outside, rows inside: cell() computes its index from this order.
        for (int c = 0; c < cols; ++c)
            for (int r = 0; r < rows; ++r) {
                // The unique_ptr keeps the cell until the list has taken it; if push_back throws,
                // the cell is freed and not lost.
                auto k = std::make_unique<CHanKan>();
                k->Col = c;
                k->Row = r;
                Cells.push_back(k.get());
                k.release();
            }
    } catch (...) {
        // A grid too large for memory keeps the cells made so far, which
        // the accessors reach by their bounds.
        qv::report::caught(L"CPyo::SetColRow");
    }
    CellCount = static_cast<int>(Cells.size());
    return 1;
}

int CPyo::SetColWid(double w)
{
    for (CHanKan* k : Cells)
        k->ColWid = w;
    return Cells.empty() ? 0 : 1;
}

int CPyo::SetRowHt(double h)
{
    for (CHanKan* k : Cells)
        k->RowHt = h;
    return Cells.empty() ? 0 : 1;
}

// Matches on the cell's own Col and not on its place in the list, so cells appended by AddACell
// follow too.
int CPyo::SetColWid(int col, double w)
{
    if (Cells.empty() || col < 0 || col >= ColCount)
        return 0;
    for (CHanKan* k : Cells)
        if (k->Col == col)
            k->ColWid = w;
    return 1;
}

int CPyo::SetRowHt(int row, double h)
{
    if (Cells.empty() || row < 0 || row >= RowCount)
        return 0;
    for (CHanKan* k : Cells)
        if (k->Row == row)
            k->RowHt = h;
    return 1;
}

// The cell in row 0 speaks for the whole column, which holds as long as widths are set per column.
// Gives 0.0 for a column outside the grid.
double CPyo::GetColWid(int col)
{
    const CHanKan* k = cell(col, 0);
    return k ? k->ColWid : 0.0;
}

double CPyo::GetRowHt(int row)
{
    const CHanKan* k = cell(0, row);
    return k ? k->RowHt : 0.0;
}

int CPyo::SetLay(int col, int row, const wchar_t* text)
{
    CHanKan* k = cell(col, row);
    return k ? copyIn(k->Lay, text) : 0;
}

int CPyo::GetLay(int col, int row, wchar_t* buffer)
{
    const CHanKan* k = cell(col, row);
    return k ? copyOut(k->Lay, buffer) : 0;
}

int CPyo::SetFontName(int col, int row, const wchar_t* text)
{
    CHanKan* k = cell(col, row);
    return k ? copyIn(k->FontName, text) : 0;
}

int CPyo::GetFontName(int col, int row, wchar_t* buffer)
{
    const CHanKan* k = cell(col, row);
    return k ? copyOut(k->FontName, buffer) : 0;
}

int CPyo::SetaText(int col, int row, const wchar_t* text)
{
    CHanKan* k = cell(col, row);
    return k ? copyIn(k->aText, text) : 0;
}

int CPyo::GetaText(int col, int row, wchar_t* buffer)
{
    const CHanKan* k = cell(col, row);
    return k ? copyOut(k->aText, buffer) : 0;
}

int CPyo::SetAlign(int col, int row, const wchar_t* text)
{
    CHanKan* k = cell(col, row);
    return k ? copyIn(k->Align, text) : 0;
}

int CPyo::GetAlign(int col, int row, wchar_t* buffer)
{
    const CHanKan* k = cell(col, row);
    return k ? copyOut(k->Align, buffer) : 0;
}

int CPyo::SetRot(int col, int row, double rot)
{
    CHanKan* k = cell(col, row);
    if (!k)
        return 0;
    k->Rot = rot;
    return 1;
}

double CPyo::GetRot(int col, int row)
{
    const CHanKan* k = cell(col, row);
    return k ? k->Rot : 0.0;
}

int CPyo::SetFp(int col, int row, int fp)
{
    CHanKan* k = cell(col, row);
    if (!k)
        return 0;
    k->Fp = fp;
    return 1;
}

int CPyo::GetFp(int col, int row)
{
    const CHanKan* k = cell(col, row);
    return k ? k->Fp : 0;
}

// A negative colour means no hatch; DrawCellsHatch passes such cells over.
int CPyo::SetHatch(int col, int row, int colour)
{
    CHanKan* k = cell(col, row);
    if (!k)
        return 0;
    k->Hatch = colour;
    return 1;
}

// On 0 the caller's colour is left as it was.
int CPyo::GetHatch(int col, int row, int& colour)
{
    const CHanKan* k = cell(col, row);
    if (!k)
        return 0;
    colour = k->Hatch;
    return 1;
}

// Gives each column 1.2 times its widest text. It changes only ColWid, so SetLines must run
// afterwards for the lines and text points to follow.
void CPyo::AutoWid()
{
    if (Cells.empty() || ColCount <= 0)
        return;
    std::vector<double> widths(static_cast<std::size_t>(ColCount), 0.0);
    // Texts are drawn at TextHt x TextScale x TextBase / 10 while the cell
    // is drawn Scale times its width: a column fits its texts when it is
    // measured that way.
    const double scale = Scale > 0.0 ? Scale : 1.0;
    for (const CHanKan* k : Cells) {
        if (k->Col < 0 || k->Col >= ColCount)
            continue;
        double height = 0.0;
        const double measured =
            DNXUtil::GetTextWid(k->aText, k->TextHt * TextScale * TextBase / 10.0, height, nullptr,
                                k->FontName[0] ? k->FontName : nullptr);
        // With Scale 2 a text measured at 24 gives 24 / 2 * 1.2 = 14.4 table units, drawn 28.8
        // wide. A measurement of zero or less cannot beat the starting 0.0, so a column without
        // measurable text ends up with width 0.
        const double candidate = (measured > 0.0 ? measured / scale : measured) * 1.2;
        double& widest = widths[static_cast<std::size_t>(k->Col)];
        if (candidate > widest)
            widest = candidate;
    }
    for (CHanKan* k : Cells)
        if (k->Col >= 0 && k->Col < ColCount)
            k->ColWid = widths[static_cast<std::size_t>(k->Col)];
}

// Run this after changing widths or heights and before drawing: the drawing functions use the
// stored lines, rectangles and text points, not ColWid and RowHt.
void CPyo::SetLines()
{
    // Memory for the widths and heights may run out on a huge grid.
    try {
        layOut();
    } catch (...) {
        qv::report::caught(L"CPyo::SetLines");
    }
}

// The origin is the table's top left corner and y runs downwards, negative. Columns of 10 and 20
// with two rows of 5 give vertical lines at x = 0, 10, 30 and horizontal ones at y = 0, -5, -10.
void CPyo::layOut()
{
    ClearPyoLines();
    const int cols = std::max(ColCount, 0), rows = std::max(RowCount, 0);
    std::vector<double> w(static_cast<std::size_t>(cols)), h(static_cast<std::size_t>(rows));
    for (int c = 0; c < cols; ++c) {
        const CHanKan* k = cell(c, 0);
        w[static_cast<std::size_t>(c)] = k ? k->ColWid : 0.0;
    }
    for (int r = 0; r < rows; ++r) {
        const CHanKan* k = cell(0, r);
        h[static_cast<std::size_t>(r)] = k ? k->RowHt : 0.0;
    }
    double width = 0.0, height = 0.0;
    for (double v : w)
        width += v;
    for (double v : h)
        height += v;
    double x = 0.0;
    // One line more than there are columns, for the closing edge; the test inside keeps the last
    // pass from reading beyond the widths.
    for (int c = 0; c <= cols; ++c) {
        AddALine(DP4(x, 0.0, x, -height));
        if (c < cols)
            x += w[static_cast<std::size_t>(c)];
    }
    double y = 0.0;
    for (int r = 0; r <= rows; ++r) {
        AddALine(DP4(0.0, y, width, y));
        if (r < rows)
            y -= h[static_cast<std::size_t>(r)];
    }
    for (CHanKan* k : Cells) {
        // AddACell takes a cell with whatever Col and Row it carries; one outside the grid would
        // index past the widths and heights, so it keeps its old rectangle.
        if (k->Col < 0 || k->Col >= cols || k->Row < 0 || k->Row >= rows)
            continue;
        double right = 0.0, bottom = 0.0;
        for (int c = 0; c <= k->Col; ++c)
            right += w[static_cast<std::size_t>(c)];
        for (int r = 0; r <= k->Row; ++r)
            bottom -= h[static_cast<std::size_t>(r)];
        const double cw = w[static_cast<std::size_t>(k->Col)];
        const double rh = h[static_cast<std::size_t>(k->Row)];
        // Stored as left, top, right, bottom. In the grid of 10 and 20 by 5 and 5, cell (1, 0)
        // gets 10, 0, 30, -5 and its text point is the middle, 20, -2.5.
        k->Rect = DP4(right - cw, bottom + rh, right, bottom, 0, 0);
        k->TextX = right - cw * 0.5;
        k->TextY = bottom + rh * 0.5;
    }
    // Set from the totals, so the bounds describe the full grid even if AddALine could not store
    // some line.
    LineMinX = 0.0;
    LineMinY = -height;
    LineMaxX = width;
    LineMaxY = 0.0;
}

// Stores a copy of the four coordinates; the last two fields are always -1 and 0, whatever the
// given line holds.
void CPyo::AddALine(const DP4& line)
{
    try {
        auto record =
            std::make_unique<DP4>(line.first, line.second, line.third, line.fourth, -1, 0);
        Lines.push_back(record.get());
        record.release();
    } catch (...) {
        qv::report::caught(L"CPyo::AddALine");
        return;
    }
    LineCount = static_cast<int>(Lines.size());
    // ClearPyoLines leaves the bounds alone, so the first line has to restart them or the previous
    // table's extent would remain.
    if (Lines.size() == 1) {
        LineMinX = LineMaxX = line.first;
        LineMinY = LineMaxY = line.second;
    }
    LineMinX = std::min({LineMinX, line.first, line.third});
    LineMaxX = std::max({LineMaxX, line.first, line.third});
    LineMinY = std::min({LineMinY, line.second, line.fourth});
    LineMaxY = std::max({LineMaxY, line.second, line.fourth});
}

// Appends a copy at the end of the list without changing ColCount or RowCount. cell() finds cells
// by position, so cells must be added column by column to be found under their own Col and Row.
void CPyo::AddACell(const CHanKan& cell)
{
    try {
        auto k = std::make_unique<CHanKan>(cell);
        // The copy starts without a hatch, even when the source cell had one.
        k->Hatch = -1;
        k->Rect.ref = 0;
        Cells.push_back(k.get());
        k.release();
    } catch (...) {
        qv::report::caught(L"CPyo::AddACell");
    }
    CellCount = static_cast<int>(Cells.size());
}

void CPyo::ClearPyoLines()
{
    for (DP4* line : Lines)
        delete line;
    Lines.clear();
    LineCount = 0;
}

// ColCount and RowCount stay; cell() then gives null because the list is empty.
void CPyo::ClearCells()
{
    for (CHanKan* k : Cells)
        delete k;
    Cells.clear();
    CellCount = 0;
}

// The point x, y is where the table's top left corner goes. With draw 0 nothing is created but the
// drawn bounds are still computed, so the table can be measured first. Without lines the bounds
// stay as they were.
void CPyo::DrawPyoLines(double x, double y, int draw)
{
    try {
        ZcDbDatabase* db = qv::db::workingDb();
        ZcDbObjectId layer;
        if (db)
            (void)DNXUtil::createLayer(L"_PyoLine", 7, layer, db); // the lines report a bad layer
        bool first = true;
        for (const DP4* line : Lines) {
            // YScale stretches heights only: with Scale 2 and YScale 0.5, the point (10, -5) of a
            // table at (100, 50) lands at (120, 45).
            const double x1 = Scale * line->first + x, y1 = Scale * line->second * YScale + y;
            const double x2 = Scale * line->third + x, y2 = Scale * line->fourth * YScale + y;
            if (draw)
                (void)DNXUtil::createLine(x1, y1, 0.0, x2, y2, 0.0, L"_PyoLine", srcPlain, nullptr,
                                          nullptr, nullptr, db); // a line that fails is left out
            if (first) {
                DrawMinX = DrawMaxX = x1;
                DrawMinY = DrawMaxY = y1;
                first = false;
            }
            DrawMinX = std::min({DrawMinX, x1, x2});
            DrawMaxX = std::max({DrawMaxX, x1, x2});
            DrawMinY = std::min({DrawMinY, y1, y2});
            DrawMaxY = std::max({DrawMaxY, y1, y2});
        }
    } catch (...) {
        qv::report::caught(L"CPyo::DrawPyoLines");
    }
}

void CPyo::DrawCells(double x, double y, int draw)
{
    DrawCells(x, y, nullptr, nullptr, nullptr, draw);
}

// Draws the non-empty texts at the points found by SetLines and, when a key is given, attaches key
// and value to each as extended data under app.
void CPyo::DrawCells(double x, double y, const wchar_t* key, const wchar_t* value,
                     const wchar_t* app, int draw)
{
    if (!draw)
        return;
    try {
        ZcDbDatabase* db = qv::db::workingDb();
        for (const CHanKan* k : Cells) {
            if (!k->aText[0])
                continue;
            const wchar_t* layer = k->Lay[0] ? k->Lay : L"_PyoText";
            ZcDbObjectId layerId;
            (void)DNXUtil::createLayer(layer, 7, layerId, db); // the text reports a bad layer
            const double pt[3] = {Scale * k->TextX + x, Scale * k->TextY * YScale + y, 0.0};
            ZcDbObjectId text;
            // The height formula is the one AutoWid measures with; change both together or the
            // columns no longer fit their texts.
            const int made = dnx::createTextAt(
                pt, k->aText, k->TextHt * TextScale * TextBase / 10.0, 0.0, k->HorzMode,
                k->VertMode, layer, k->FontName[0] ? k->FontName : nullptr, 256, srcPlain, nullptr,
                nullptr, nullptr, nullptr, db, &text);
            if (made == 0 && key)
                (void)DNXUtil::appendStrXData(text, key, value, app); // the text stays untagged
        }
    } catch (...) {
        qv::report::caught(L"CPyo::DrawCells");
    }
}

void CPyo::DrawCellsHatch(double x, double y, int draw)
{
    if (!draw)
        return;
    try {
        for (const CHanKan* k : Cells) {
            // Tested before the layer is created, so a table without hatches adds no hatch layer.
            if (k->Hatch < 0)
                continue;
            ZcDbObjectId layer;
            (void)DNXUtil::createLayer(L"_PYOHATCH", 7, layer, qv::db::workingDb());
            const double left = Scale * k->Rect.first + x, right = Scale * k->Rect.third + x;
            const double top = Scale * k->Rect.second * YScale + y;
            const double bottom = Scale * k->Rect.fourth * YScale + y;
            ZcGePoint2dArray loop;
            loop.append(ZcGePoint2d(left, top));
            loop.append(ZcGePoint2d(right, top));
            loop.append(ZcGePoint2d(right, bottom));
            loop.append(ZcGePoint2d(left, bottom));
            // Repeats the first corner to close the boundary.
            loop.append(ZcGePoint2d(left, top));
            (void)DNXUtil::createSolidHatch(loop, L"_PYOHATCH", k->Hatch, srcNone, nullptr);
        }
    } catch (...) {
        qv::report::caught(L"CPyo::DrawCellsHatch");
    }
}

bool CPyo::SaveCVS(const wchar_t* path)
{
    // Checked before opening, because opening for writing would empty an existing file even when
    // there is nothing to export.
    if (Cells.empty() || RowCount < 1 || ColCount < 1 || !path)
        return false;
    std::FILE* f = hostOpenFile(path, "wb");
    if (!f)
        return false;
    std::string out;
    for (int r = 0; r < RowCount; ++r)
        for (int c = 0; c < ColCount; ++c) {
            // A missing cell becomes an empty field, so the later fields of the row keep their
            // columns.
            const CHanKan* k = cell(c, r);
            out += hostWideToAnsiLossy(csvField(k ? k->aText : L""));
            out += c + 1 < ColCount ? "," : "\r\n";
        }
    const bool written = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // The close comes first in the expression so that it also runs after a short write. Its result
    // counts because buffered data may fail to reach the disk only then.
    return std::fclose(f) == 0 && written;
}

// Gives null when there is no memory for the table. The result belongs to the caller, who returns
// it through DeleteCPyo.
CPyo* CreateCPyo()
{
    return new (std::nothrow) CPyo;
}

void DeleteCPyo(CPyo* table)
{
    delete table;
}

// Only for a cell that no table holds; the table deletes its own cells and would free this one a
// second time.
void DeleteCHanKan(CHanKan* cell)
{
    delete cell;
}
