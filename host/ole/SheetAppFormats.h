// SheetAppFormats.h - the format objects of a range of the in-process
// spreadsheet application: its font, its interior and its borders.
#ifndef HOST_OLE_SHEETAPPFORMATS_H
#define HOST_OLE_SHEETAPPFORMATS_H

#include <memory>
#include <span>
#include <string>

#include "SheetAppState.h"
#include "SheetAppValues.h"

namespace host::sheetapp {

using namespace host::ole;
using namespace host::sheet;

// The font of a range. A put checks its value first and then goes through change(), so a refused
// name or size alters no cell.
class FontObj final : public Members<FontObj> {
public:
    FontObj(std::shared_ptr<Sheet> sheet, Area area) : mSheet(std::move(sheet)), mArea(area) {}
    static std::span<const Member> table()
    {
        static const Member m[] = {
            {L"Name", Access::GetPut, &FontObj::name},
            {L"Size", Access::GetPut, &FontObj::size},
            {L"Color", Access::GetPut, &FontObj::color},
            {L"Bold", Access::GetPut, &FontObj::bold},
            {L"Italic", Access::GetPut, &FontObj::italic},
        };
        return m;
    }

private:
    // A put changes the fonts of every cell of the range; a get reads the
    // first cell's.
    template <class F> void change(F fn)
    {
        // Has to come before restyle, so that a sheet that may not be changed is refused with its
        // cells untouched.
        requireChangeable(*mSheet);
        restyle(*mSheet, mArea, [&](int, int, Style& s) { fn(s); });
    }
    // The cell is looked up again for each get, so the answer follows later changes. find may give
    // null for a cell, and style takes that too, as BorderObj::read also relies on.
    const Style& first() const { return mSheet->style(mSheet->find(mArea.row1, mArea.col1)); }
    void name(const Call& c)
    {
        if (!c.put())
            return setText(c.result, first().fontName);
        std::wstring name = c.args.toText(c.valueIndex());
        // Accepts 1 to 31 wchar_t units; an empty name is refused, not taken as a reset to some
        // default.
        if (name.empty() || name.size() > 31)
            refuse(L"font name not accepted");
        change([&](Style& s) { s.fontName = name; });
    }
    void size(const Call& c)
    {
        if (!c.put())
            return setDouble(c.result, first().fontSize);
        double size = c.args.toDouble(c.valueIndex());
        // Both limits are included, so 1 and 409 pass and 409.5 does not. The negated form refuses
        // NaN as well.
        if (!(size >= 1 && size <= 409))
            refuse(L"font size not accepted");
        change([&](Style& s) { s.fontSize = size; });
    }
    void color(const Call& c)
    {
        if (!c.put())
            return setDouble(c.result, double(first().fontColor));
        // Drops the bits above the low 24, so -1 becomes 0xFFFFFF and no negative colour reaches
        // the style.
        long color = c.args.toLong(c.valueIndex()) & 0xFFFFFF;
        change([&](Style& s) { s.fontColor = color; });
    }
    void bold(const Call& c)
    {
        if (!c.put())
            return setBool(c.result, first().bold);
        bool b = c.args.toBool(c.valueIndex());
        change([&](Style& s) { s.bold = b; });
    }
    void italic(const Call& c)
    {
        if (!c.put())
            return setBool(c.result, first().italic);
        bool b = c.args.toBool(c.valueIndex());
        change([&](Style& s) { s.italic = b; });
    }

    std::shared_ptr<Sheet> mSheet;
    // A copy of the area, so the object stays on the cells it was made for.
    Area mArea;
};

// The fill of a range, held as a colour and a pattern that are kept in step: a colour put gives an
// unfilled cell a solid pattern, and a pattern put gives a cell without a colour white. Gets read
// the first cell.
class InteriorObj final : public Members<InteriorObj> {
public:
    InteriorObj(std::shared_ptr<Sheet> sheet, Area area) : mSheet(std::move(sheet)), mArea(area) {}
    static std::span<const Member> table()
    {
        static const Member m[] = {
            {L"Color", Access::GetPut, &InteriorObj::color},
            {L"Pattern", Access::GetPut, &InteriorObj::pattern},
        };
        return m;
    }

private:
    const Style& first() const { return mSheet->style(mSheet->find(mArea.row1, mArea.col1)); }
    void color(const Call& c)
    {
        if (!c.put()) {
            long color = first().fillColor;
            // A negative fillColor marks a cell with no colour of its own; it is reported as
            // white, 0xFFFFFF, and the mark itself does not get out.
            return setDouble(c.result, double(color < 0 ? 0xFFFFFF : color));
        }
        requireChangeable(*mSheet);
        long v = c.args.toLong(c.valueIndex());
        restyle(*mSheet, mArea, [&](int, int, Style& s) {
            // The mask also keeps a negative argument from being stored as the "no colour" mark:
            // -1 is stored as 0xFFFFFF.
            s.fillColor = v & 0xFFFFFF;
            // A colour given to an unfilled cell fills it, as the
            // application does.
            if (s.pattern == kNone)
                s.pattern = kSolid;
        });
    }
    void pattern(const Call& c)
    {
        if (!c.put())
            return setLong(c.result, first().pattern);
        requireChangeable(*mSheet);
        long v = c.args.toLong(c.valueIndex());
        // kNone and kSolid are tested by name, so they pass whether or not they lie within 1 to
        // 18. With v = 19 every test holds and the pattern is refused.
        if (v != kNone && v != kSolid && (v < 1 || v > 18) && v != 4105 /* automatic */)
            refuse(L"unknown fill pattern");
        restyle(*mSheet, mArea, [&](int, int, Style& s) {
            // Automatic is stored as solid, so a later get answers kSolid and not 4105.
            s.pattern = int(v == 4105 ? kSolid : v);
            // A colour set earlier survives: a cell with fillColor 0xFF keeps it under the new
            // pattern, and only the negative mark is replaced.
            if (s.fillColor < 0)
                s.fillColor = 0xFFFFFF; // the colour the cell shows
        });
    }

    std::shared_ptr<Sheet> mSheet;
    Area mArea;
};

// One edge (7 left, 8 top, 9 bottom, 10 right, 11 inside vertical, 12
// inside horizontal) of a range.
class BorderObj final : public Members<BorderObj> {
public:
    // The edge is taken unchecked; borderObject, which makes these objects, has already limited it
    // to 7 to 12.
    BorderObj(std::shared_ptr<Sheet> sheet, Area area, int edge)
        : mSheet(std::move(sheet)), mArea(area), mEdge(edge)
    {
    }
    static std::span<const Member> table()
    {
        static const Member m[] = {
            {L"LineStyle", Access::GetPut, &BorderObj::lineStyle},
            {L"Weight", Access::GetPut, &BorderObj::weight},
            {L"ColorIndex", Access::GetPut, &BorderObj::colorIndex},
            {L"Color", Access::GetPut, &BorderObj::color},
        };
        return m;
    }

private:
    void lineStyle(const Call& c)
    {
        if (!c.put())
            return setLong(c.result, read().lineStyle);
        requireChangeable(*mSheet);
        // Checked once before the cells are walked, so a refused style leaves no range half
        // changed.
        int style = checkedLineStyle(c.args.toLong(c.valueIndex()));
        each([&](Border& b) { b.lineStyle = style; });
    }
    void weight(const Call& c)
    {
        if (!c.put())
            return setLong(c.result, read().weight);
        requireChangeable(*mSheet);
        int weight = checkedWeight(c.args.toLong(c.valueIndex()));
        each([&](Border& b) {
            b.weight = weight;
            // read() passes over an edge whose style is kNone, so a weight set on its own would
            // not show. An edge that already has a line keeps its style.
            if (b.lineStyle == kNone)
                b.lineStyle = kContinuous;
        });
    }
    void colorIndex(const Call& c)
    {
        if (!c.put())
            return setLong(c.result, read().colorIndex);
        requireChangeable(*mSheet);
        long index = c.args.toLong(c.valueIndex());
        // Besides automatic and none, the palette entries 1 to 56 are accepted; 0 and 57 are
        // refused.
        if (index != kAutomatic && index != kNone && (index < 1 || index > 56))
            refuse(L"unknown colour index");
        each([&](Border& b) { b.colorIndex = int(index); });
    }
    void color(const Call& c)
    {
        if (!c.put())
            return setDouble(c.result, 0);
        requireChangeable(*mSheet);
        // The call is kept for its conversion: the argument is still read as a number though the
        // result is dropped.
        c.args.toLong(c.valueIndex()); // accepted; the model keeps indexed colours only
    }

    // Applies fn to the borders that make up this edge. restyle walks the area and the switch
    // picks the cells: for rows 2 to 4 and columns 2 to 4, edge 7 takes the left border of the
    // three cells in column 2, and edge 9 the bottom border of those in row 4.
    template <class F> void each(F fn)
    {
        const Area& a = mArea;
        restyle(*mSheet, a, [&](int r, int c, Style& s) {
            switch (mEdge) {
            case 7:
                if (c == a.col1)
                    fn(s.edges[EdgeLeft]);
                break;
            case 8:
                if (r == a.row1)
                    fn(s.edges[EdgeTop]);
                break;
            case 9:
                if (r == a.row2)
                    fn(s.edges[EdgeBottom]);
                break;
            case 10:
                if (c == a.col2)
                    fn(s.edges[EdgeRight]);
                break;
            case 11:
                // Inside lines are kept on one side only, as the right border of the cell before
                // the line. With columns 2 to 4 that is columns 2 and 3; the last column is left
                // out because its right border is the outer edge. A single column has no inside
                // vertical line.
                if (c < a.col2)
                    fn(s.edges[EdgeRight]);
                break;
            case 12:
                if (r < a.row2)
                    fn(s.edges[EdgeBottom]);
                break;
            default:
                break;
            }
        });
    }
    // A line between two cells belongs to both: the left edge of a cell
    // shows its left neighbour's right border when it has none of its own.
    Border read() const
    {
        // Starts from the top left cell; r and c are the cell asked, nr and nc its neighbour
        // across the edge. For rows 2 to 4 and columns 2 to 4, edge 9 moves to row 4, column 2,
        // and the neighbour is row 5, column 2, with its top border.
        int r = mArea.row1, c = mArea.col1;
        int own = 0, nr = r, nc = c, theirs = 0;
        switch (mEdge) {
        case 7:
            own = EdgeLeft, nc = c - 1, theirs = EdgeRight;
            break;
        case 8:
            own = EdgeTop, nr = r - 1, theirs = EdgeBottom;
            break;
        case 9:
            r = mArea.row2;
            own = EdgeBottom, nr = r + 1, nc = c, theirs = EdgeTop;
            break;
        case 10:
            c = mArea.col2;
            own = EdgeRight, nr = r, nc = c + 1, theirs = EdgeLeft;
            break;
        default:
            return Border{};
        }
        const Style& mine = mSheet->style(mSheet->find(r, c));
        // The cell's own border wins, so the neighbour counts only when this one has no line.
        if (mine.edges[own].lineStyle != kNone)
            return mine.edges[own];
        // Rows and columns count from 1, so the left edge of column 1 gives nc = 0 and the top
        // edge of row 1 gives nr = 0. There is no neighbour then, and null goes on to style.
        const Cell* next = nr >= 1 && nc >= 1 ? mSheet->find(nr, nc) : nullptr;
        const Style& other = mSheet->style(next);
        if (other.edges[theirs].lineStyle != kNone)
            return other.edges[theirs];
        return Border{};
    }

    std::shared_ptr<Sheet> mSheet;
    Area mArea;
    int mEdge;
};

// The edge an index names, as a new border object; refused for any other.
inline Object* borderObject(std::shared_ptr<Sheet> sheet, const Area& area, long edge)
{
    // Checked while still a long, so the cast to int below cannot turn a large number into a valid
    // edge.
    if (edge < 7 || edge > 12)
        refuse(L"unknown border edge");
    return new BorderObj(std::move(sheet), area, int(edge));
}

// The borders of a range as a collection. Item takes an edge number, not a position, so Item(7) is
// the left edge and Item(1) is refused.
class BordersObj final : public Members<BordersObj> {
public:
    BordersObj(std::shared_ptr<Sheet> sheet, Area area) : mSheet(std::move(sheet)), mArea(area) {}
    static std::span<const Member> table()
    {
        static const Member m[] = {
            {L"Item", Access::Get, &BordersObj::item},
            {L"Count", Access::Get, &BordersObj::count},
        };
        return m;
    }

private:
    void item(const Call& c) { setObject(c.result, borderObject(mSheet, mArea, c.args.toLong(0))); }
    // The edges 7 to 12 that borderObject accepts; the two must change together.
    void count(const Call& c) { setLong(c.result, 6); }

    std::shared_ptr<Sheet> mSheet;
    Area mArea;
};

} // namespace host::sheetapp

#endif // HOST_OLE_SHEETAPPFORMATS_H
