// TblCells.cpp - rebuilding the cells of a table that somebody drew with
// plain lines and single-line texts, from a block definition or from a
// selection set.
//
// The grid comes from the geometry alone: the distinct heights of the
// horizontal lines are the row lines, the distinct x of the vertical lines
// the column lines. A row band is split into cells by the vertical lines
// that span it whole; a cell whose bottom line is missing grows downwards
// to the first horizontal line that spans its width, and swallows the
// candidates of the rows it covers. Tolerances are a quarter of the
// smallest gap between grid lines, so that a sloppy drawing still snaps
// and a fine grid does not merge.
#include "DNXUtil.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "DP4Cell.h"
#include "ZcDb.h"
#include "ZcEd.h"

namespace {

// Ends closer than this make a line horizontal or vertical, and grid lines
// closer than this are one.
constexpr double kSame = 0.001;

struct Gathered {
    std::vector<DP4> vertical;   // (x, min y, x, max y), tag 1
    std::vector<DP4> horizontal; // (min y, min x, max y, max x), tag 2
    std::vector<DP4TXT> texts;
};

void addSegment(Gathered& g, double x1, double y1, double x2, double y2)
{
    if (std::fabs(x1 - x2) < kSame)
        g.vertical.emplace_back(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2),
                                std::max(y1, y2), 1);
    else if (std::fabs(y1 - y2) < kSame)
        g.horizontal.emplace_back(std::min(y1, y2), std::min(x1, x2), std::max(y1, y2),
                                  std::max(x1, x2), 2);
}

// Takes what a table is made of from one entity open for read.
void gather(Gathered& g, const ZcDbEntity* e, bool polylines)
{
    if (const ZcDbLine* l = ZcDbLine::cast(e)) {
        const ZcGePoint3d a = l->startPoint();
        const ZcGePoint3d b = l->endPoint();
        addSegment(g, a.x, a.y, b.x, b.y);
    } else if (const ZcDbText* t = ZcDbText::cast(e)) {
        DP4TXT x;
        x.text = t->textStringConst();
        x.posX = t->position().x;
        x.posY = t->position().y;
        x.alignX = t->alignmentPoint().x;
        x.alignY = t->alignmentPoint().y;
        x.height = t->height();
        x.horzMode = static_cast<int>(t->horizontalMode());
        x.width = static_cast<double>(x.text.GetLength()) * x.height * t->widthFactor();
        g.texts.push_back(x);
    } else if (const ZcDbPolyline* pl = polylines ? ZcDbPolyline::cast(e) : nullptr) {
        const unsigned n = pl->numVerts();
        ZcGePoint2d first, prev, cur;
        for (unsigned i = 0; i < n; ++i) {
            if (pl->getPointAt(i, cur) != Zcad::eOk)
                return;
            if (i == 0)
                first = cur;
            else
                addSegment(g, prev.x, prev.y, cur.x, cur.y);
            prev = cur;
        }
        if (n > 1 && pl->isClosed())
            addSegment(g, prev.x, prev.y, first.x, first.y);
    }
}

// The distinct values of the sorted lines' first members and the smallest
// gap between two of them.
std::vector<double> gridLines(const std::vector<DP4>& sorted, double& gap)
{
    std::vector<double> out;
    gap = std::numeric_limits<double>::max();
    for (const DP4& l : sorted) {
        if (out.empty()) {
            out.push_back(l.first);
        } else if (l.first > out.back() + kSame) {
            gap = std::min(gap, l.first - out.back());
            out.push_back(l.first);
        }
    }
    return out;
}

struct Span {
    int c0, r0, c1, r1;
    bool inside(const Span& o) const
    {
        return c0 >= o.c0 && c1 <= o.c1 && r0 >= o.r0 && r1 <= o.r1;
    }
};

void textsInto(DP4CELL& cell, const std::vector<DP4TXT>& texts)
{
    std::vector<DP4TXT> in;
    for (const DP4TXT& t : texts)
        if (cell.left < t.posX && t.posX < cell.right && cell.bottom < t.posY && t.posY < cell.top)
            in.push_back(t);
    if (in.empty())
        return;
    std::stable_sort(in.begin(), in.end(), [](const DP4TXT& a, const DP4TXT& b) { return a < b; });
    const double tol = 0.2 * in.front().height;
    std::vector<double> heights;
    for (const DP4TXT& t : in) {
        const bool known = std::any_of(heights.begin(), heights.end(),
                                       [&](double h) { return std::fabs(t.posY - h) < tol; });
        if (!known)
            heights.push_back(t.posY);
    }
    std::sort(heights.begin(), heights.end());
    std::wstring text;
    for (auto h = heights.rbegin(); h != heights.rend(); ++h) {
        for (const DP4TXT& t : in)
            if (std::fabs(t.posY - *h) < tol)
                text += t.text.GetString();
        if (heights.size() > 1)
            text += L'\n';
    }
    cell.text = text;
}

int rebuild(Gathered& g, std::vector<DP4CELL>& cells)
{
    const auto byFirst = [](const DP4& a, const DP4& b) { return a < b; };
    std::stable_sort(g.horizontal.begin(), g.horizontal.end(), byFirst);
    std::stable_sort(g.vertical.begin(), g.vertical.end(), byFirst);

    double rowGap = 0.0, colGap = 0.0;
    const std::vector<double> rows = gridLines(g.horizontal, rowGap);
    const std::vector<double> cols = gridLines(g.vertical, colGap);
    // Back to (min x, y, max x, y), the order kept.
    for (DP4& h : g.horizontal)
        h = DP4(h.second, h.first, h.fourth, h.first, 2);
    if (rows.size() < 2 || cols.size() < 2) {
        cells.clear();
        return 0;
    }
    const double colTol = colGap / 4;
    const double rowTol = rowGap / 4;
    const int n = static_cast<int>(rows.size());

    // Candidates band by band from the top, each closed by a vertical line
    // spanning the band by itself.
    std::vector<Span> candidates;
    for (int k = n - 1; k >= 1; --k) {
        const int row = n - 1 - k;
        const double top = rows[k];
        const double bottom = rows[k - 1];
        double boundary = cols[0];
        int start = 0;
        for (const DP4& v : g.vertical) {
            if (!(v.first > boundary + colTol && v.fourth > top - rowTol &&
                  v.second < bottom + rowTol))
                continue;
            int c = 1;
            while (c < static_cast<int>(cols.size()) && !(std::fabs(cols[c] - v.first) < kSame))
                ++c;
            if (c == static_cast<int>(cols.size()) || c - 1 < start)
                continue;
            candidates.push_back({start, row, c - 1, row});
            start = c;
            boundary = v.first;
        }
    }

    // Each cell ends at the first row line below it that has a horizontal
    // line across its whole width.
    std::vector<Span> accepted;
    for (Span s : candidates) {
        if (std::any_of(accepted.begin(), accepted.end(),
                        [&](const Span& a) { return s.inside(a); }))
            continue;
        const double left = cols[s.c0];
        const double right = cols[s.c1 + 1];
        bool closed = false;
        for (int k = n - 2 - s.r0; k >= 0 && !closed; --k) {
            for (const DP4& h : g.horizontal) {
                if (h.first < left + colTol && h.third > right - colTol &&
                    std::fabs(h.second - rows[k]) < rowTol) {
                    s.r1 = n - 2 - k;
                    closed = true;
                    break;
                }
            }
        }
        if (closed)
            accepted.push_back(s);
    }

    std::vector<DP4CELL> out;
    out.reserve(accepted.size());
    for (const Span& s : accepted) {
        DP4CELL cell;
        cell.left = cols[s.c0];
        cell.right = cols[s.c1 + 1];
        cell.top = rows[n - 1 - s.r0];
        cell.bottom = rows[n - 2 - s.r1];
        cell.colStart = s.c0;
        cell.rowStart = s.r0;
        cell.colEnd = s.c1;
        cell.rowEnd = s.r1;
        textsInto(cell, g.texts);
        out.push_back(cell);
    }
    cells.swap(out);
    return static_cast<int>(cells.size());
}

struct Closer {
    void operator()(ZcDbObject* o) const { o->close(); }
};
template <class T> using Opened = std::unique_ptr<T, Closer>;

} // namespace

int DNXUtil::GetTblByBlock(ZcDbObjectId blockRef, std::vector<DP4CELL>& cells)
{
    try {
        // Read only: the reference may sit on a locked layer or in a
        // drawing open for reading, and nothing of it changes.
        ZcDbObject* raw = nullptr;
        if (zcdbOpenObject(raw, blockRef, ZcDb::kForRead) != Zcad::eOk || !raw)
            return -1;
        Opened<ZcDbObject> object(raw);
        const ZcDbBlockReference* ref = ZcDbBlockReference::cast(object.get());
        if (!ref)
            return -2;
        ZcDbBlockTableRecord* rawBlock = nullptr;
        if (zcdbOpenObject(rawBlock, ref->blockTableRecord(), ZcDb::kForRead) != Zcad::eOk ||
            !rawBlock)
            return -3;
        Opened<ZcDbBlockTableRecord> block(rawBlock);
        ZcDbBlockTableRecordIterator* rawIt = nullptr;
        if (block->newIterator(rawIt, true, true) != Zcad::eOk || !rawIt)
            return -3;
        std::unique_ptr<ZcDbBlockTableRecordIterator> it(rawIt);
        Gathered g;
        for (; !it->done(); it->step(true, true)) {
            ZcDbEntity* e = nullptr;
            if (it->getEntity(e, ZcDb::kForRead) != Zcad::eOk || !e)
                continue;
            Opened<ZcDbEntity> entity(e);
            gather(g, entity.get(), false);
        }
        return rebuild(g, cells);
    } catch (...) {
        return -1;
    }
}

int DNXUtil::GetTblByEntSet(const ads_name selectionSet, std::vector<DP4CELL>& cells)
{
    try {
        std::int32_t length = 0;
        if (zcedSSLength(selectionSet, &length) != RTNORM || length <= 0)
            return -1;
        Gathered g;
        for (long i = 0; i < length; ++i) {
            ads_name name;
            if (zcedSSName(selectionSet, i, name) != RTNORM)
                continue;
            ZcDbObjectId id;
            if (zcdbGetObjectId(id, name) != Zcad::eOk)
                return -2;
            ZcDbEntity* e = nullptr;
            if (zcdbOpenZcDbEntity(e, id, ZcDb::kForRead) != Zcad::eOk || !e)
                continue;
            Opened<ZcDbEntity> entity(e);
            gather(g, entity.get(), true);
        }
        return rebuild(g, cells);
    } catch (...) {
        return -1;
    }
}

void DNXUtil::clearDP4CELL(std::vector<DP4CELL>& cells)
{
    cells.clear();
}
