// TblCellsTest.cpp - tables rebuilt from drawn lines and texts: small grids
// that pin each rule (merging, tolerances, split lines, text joining), the
// selection-set and block forms with their failures, and random tables with
// merged cells drawn as quantity tables and read back.
#include "CTbl.h"
#include "DP4Cell.h"

#include <random>

#include "DnxTestSupport.h"
#include "SiteUtil.h"

namespace {

using dnxtest::near;

// Only x and y are given; draw() puts both ends at z = 0.
struct Seg {
    double x1, y1, x2, y2;
};
// The text is a borrowed pointer, so the string behind it must live until draw() has made its
// entities from it.
struct Txt {
    const wchar_t* text;
    double x, y, height;
};
// Column and row indexes counted from 0, both ends included: {0, 1, 1, 1} is one cell in the
// second row that spans the first two columns.
struct Want {
    int c0, r0, c1, r1;
    std::wstring text;
};

class TblCells : public dnxtest::DnxTest {
protected:
    // Draws the segments as lines and the texts, left on the baseline, into
    // model space or into the block; their ids.
    std::vector<ZcDbObjectId> draw(const std::vector<Seg>& segs, const std::vector<Txt>& texts,
                                   const wchar_t* block = nullptr)
    {
        // The ids come back in drawing order, segments first and then texts, so a caller that drew
        // a single line finds it at index 0.
        std::vector<ZcDbObjectId> ids;
        for (const Seg& s : segs)
            ids.push_back(append(
                new ZcDbLine(ZcGePoint3d(s.x1, s.y1, 0), ZcGePoint3d(s.x2, s.y2, 0)), block));
        for (const Txt& t : texts)
            ids.push_back(append(
                new ZcDbText(ZcGePoint3d(t.x, t.y, 0), t.text, ZcDbObjectId::kNull, t.height),
                block));
        return ids;
    }
    // A failure is recorded with EXPECT and the id is still returned: the ASSERT macros return
    // without a value and cannot be used in a function that has a result.
    ZcDbObjectId append(ZcDbEntity* e, const wchar_t* block)
    {
        ZcDbObjectId id;
        EXPECT_EQ(DNXUtil::appendEntity(id, e, block, db(), true), 0);
        return id;
    }
    // A selection set of the entities; freed by the caller.
    void setOf(const std::vector<ZcDbObjectId>& ids, ads_name ss)
    {
        // Both halves zero mean that there is no set yet; an empty id list leaves the name that
        // way.
        ss[0] = ss[1] = 0;
        for (const ZcDbObjectId& id : ids) {
            ads_name e;
            ASSERT_EQ(zcdbGetZdsName(e, id), Zcad::eOk);
            // The first add passes a null set, which starts a new one in ss; the later adds pass
            // ss itself and extend it. Passing null each time would leave a set of the last entity
            // alone.
            ASSERT_EQ(zcedSSAdd(e, ss[0] || ss[1] ? ss : nullptr, ss), RTNORM);
        }
    }
    int fromSet(const std::vector<ZcDbObjectId>& ids, std::vector<DP4CELL>& cells)
    {
        ads_name ss;
        setOf(ids, ss);
        // The result is kept in n so that the set can be freed before returning; selection sets
        // are a limited resource and this helper runs once a case.
        const int n = DNXUtil::GetTblByEntSet(ss, cells);
        zcedSSFree(ss);
        return n;
    }
    // A block of the segments and texts, inserted at (100, 100) on the
    // layer; the reference's id.
    ZcDbObjectId blockOf(const std::vector<Seg>& segs, const std::vector<Txt>& texts,
                         const wchar_t* name, const wchar_t* layer = L"0")
    {
        // With its origin at (0, 0) the block holds the segments at the very coordinates the test
        // gives, so expected rectangles can be written from the same numbers.
        const double origin[3] = {0, 0, 0};
        EXPECT_EQ(DNXUtil::createBlockRecord(name, origin, db()), 0);
        draw(segs, texts, name);
        ZcDbObjectId block;
        EXPECT_EQ(DNXUtil::getBlockObjId(name, block, db()), 0);
        auto* ref = new ZcDbBlockReference(ZcGePoint3d(100, 100, 0), block);
        // The offset and the scale are there to show up if they leaked into a result: a column
        // line at x = 10 would come back as 100 + 2 * 10 = 120.
        ref->setScaleFactors(ZcGeScale3d(2, 2, 2));
        return idOf(add(ref, layer));
    }
};

// Compares position by position, so the order counts too: cells are expected by their first row
// and, within it, by their first column. The size is asserted first because the loop indexes both
// lists.
void expectCells(const std::vector<DP4CELL>& got, const std::vector<Want>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].colStart, want[i].c0) << "cell " << i;
        EXPECT_EQ(got[i].rowStart, want[i].r0) << "cell " << i;
        EXPECT_EQ(got[i].colEnd, want[i].c1) << "cell " << i;
        EXPECT_EQ(got[i].rowEnd, want[i].r1) << "cell " << i;
        EXPECT_EQ(got[i].text.GetString(), want[i].text) << "cell " << i;
        // Stays 0 even for a cell whose text holds several lines, such as "upper\nlower\n".
        EXPECT_EQ(got[i].lineCount, 0);
    }
}

// A grid of the given column and row line positions, every line whole.
std::vector<Seg> grid(const std::vector<double>& xs, const std::vector<double>& ys)
{
    // Each line runs from the first to the last position of the other axis, so neither list may be
    // empty. Row positions are given from the top down, hence the negative y values: {0, 10, 20}
    // with {0, -5, -10} gives three lines each way and four cells.
    std::vector<Seg> out;
    for (double y : ys)
        out.push_back({xs.front(), y, xs.back(), y});
    for (double x : xs)
        out.push_back({x, ys.front(), x, ys.back()});
    return out;
}

TEST_F(TblCells, GridsAsDrawn)
{
    const std::vector<Seg> square = grid({0, 10, 20}, {0, -5, -10});
    // A cell is bounded by lines that cross its whole band. Where the line at x = 10 ends at y =
    // -5, the second row has nothing between its columns and becomes the one cell {0, 1, 1, 1}. A
    // line that bounds no cell in a row still counts as a grid position, which is why the split
    // line gives {0, 0, 1, 0} and not {0, 0, 0, 0}. In the joining case, baselines 0.1 apart are
    // one line and those 2 apart are two; only a text of several lines ends each of them with a
    // line break.
    const struct {
        const char* name;
        std::vector<Seg> segs;
        std::vector<Txt> texts;
        std::vector<Want> cells;
    } cases[] = {
        {"2 x 2, one text a cell",
         square,
         {{L"D", 15, -8, 1}, {L"A", 5, -3, 1}, {L"C", 5, -8, 1}, {L"B", 15, -3, 1}},
         {{0, 0, 0, 0, L"A"}, {1, 0, 1, 0, L"B"}, {0, 1, 0, 1, L"C"}, {1, 1, 1, 1, L"D"}}},
        {"middle line stops at the first row's bottom",
         {{0, 0, 20, 0},
          {0, -5, 20, -5},
          {0, -10, 20, -10},
          {0, 0, 0, -10},
          {20, 0, 20, -10},
          {10, 0, 10, -5}},
         {{L"wide", 2, -8, 1}},
         {{0, 0, 0, 0, L""}, {1, 0, 1, 0, L""}, {0, 1, 1, 1, L"wide"}}},
        {"missing bottom line: the cell reaches the next line across it",
         {{0, 0, 20, 0},
          {10, -5, 20, -5},
          {0, -10, 20, -10},
          {0, 0, 0, -10},
          {10, 0, 10, -10},
          {20, 0, 20, -10}},
         {{L"tall", 2, -4, 1}},
         {{0, 0, 0, 1, L"tall"}, {1, 0, 1, 0, L""}, {1, 1, 1, 1, L""}}},
        {"no line below closes the cell",
         {{0, 0, 20, 0}, {0, -5, 10, -5}, {0, 0, 0, -5}, {10, 0, 10, -5}, {20, 0, 20, -5}},
         {},
         {{0, 0, 0, 0, L""}}},
        {"lines 0.0005 apart are one",
         {{0, 0, 10, 0},
          {0, -0.0005, 10, -0.0005},
          {0, -5, 10, -5},
          {0, 0, 0, -5},
          {0.0005, 0, 0.0005, -5},
          {10, 0, 10, -5}},
         {},
         {{0, 0, 0, 0, L""}}},
        {"lines 0.002 apart are two",
         {{0, 0, 10, 0}, {0, -0.002, 10, -0.002}, {0, -5, 10, -5}, {0, 0, 0, -5}, {10, 0, 10, -5}},
         {},
         {{0, 0, 0, 0, L""}, {0, 1, 0, 1, L""}}},
        {"a line in two pieces does not split the band",
         {{0, 0, 20, 0},
          {0, -5, 20, -5},
          {0, 0, 0, -5},
          {20, 0, 20, -5},
          {10, 0, 10, -2.5},
          {10, -2.5, 10, -5}},
         {},
         {{0, 0, 1, 0, L""}}},
        {"texts on one height join left to right, on two heights line by line",
         square,
         {{L"B", 4, -3, 1},
          {L"A", 1, -3, 1.2},
          {L"lower", 11, -4, 1},
          {L"upper", 11, -2, 1},
          {L"x", 3, -8, 1},
          {L"y", 5, -8.1, 1}},
         {{0, 0, 0, 0, L"AB"},
          {1, 0, 1, 0, L"upper\nlower\n"},
          {0, 1, 0, 1, L"xy"},
          {1, 1, 1, 1, L""}}},
        {"a text on a line is in no cell; slanted lines count for nothing",
         {{0, 0, 10, 0}, {0, -5, 10, -5}, {0, 0, 0, -5}, {10, 0, 10, -5}, {0, 0, 10, -5}},
         {{L"on", 10, -3, 1}, {L"in", 2, -3, 1}},
         {{0, 0, 0, 0, L"in"}}},
        {"only horizontal lines", {{0, 0, 10, 0}, {0, -5, 10, -5}}, {{L"t", 2, -3, 1}}, {}},
    };
    // Numbers the block names, so that each case defines a block of its own.
    int blocks = 0;
    // Each case is read twice, from a selection set of the loose entities and from a block with
    // the same content, and both must give the same cells.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const ZcDbObjectId& id : entities())
            EXPECT_EQ(SiteUtil::deleteEntity(id), 0);
        std::vector<DP4CELL> cells(3); // replaced, not added to
        const std::vector<ZcDbObjectId> ids = draw(c.segs, c.texts);
        // The return value is the number of cells, and 0 is a valid answer: horizontal lines
        // without vertical ones make no cell, even with a text between them.
        EXPECT_EQ(fromSet(ids, cells), static_cast<int>(c.cells.size()));
        expectCells(cells, c.cells);

        const std::wstring name = L"TBL" + std::to_wstring(++blocks);
        // Filled beforehand like the list above, so that cells left over from before the call
        // would spoil the count.
        std::vector<DP4CELL> fromBlock(2);
        EXPECT_EQ(DNXUtil::GetTblByBlock(blockOf(c.segs, c.texts, name.c_str()), fromBlock),
                  static_cast<int>(c.cells.size()));
        expectCells(fromBlock, c.cells);
    }
}

TEST_F(TblCells, CellRectanglesInTheBlocksOwnCoordinates)
{
    // Columns of 10 and 15 and rows of 5 and 7, all different, so that a mixed-up edge or index
    // changes a number.
    const std::vector<Seg> segs = grid({0, 10, 25}, {0, -5, -12});
    std::vector<DP4CELL> cells;
    ASSERT_EQ(DNXUtil::GetTblByBlock(blockOf(segs, {}, L"B"), cells), 4);
    // In the order left, top, right, bottom. The third cell is column 0 of row 1: x from 0 to 10,
    // y from -5 down to -12.
    const double want[4][4] = {
        {0, 0, 10, -5}, {10, 0, 25, -5}, {0, -5, 10, -12}, {10, -5, 25, -12}};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(near(cells[i].left, want[i][0]) && near(cells[i].top, want[i][1]) &&
                    near(cells[i].right, want[i][2]) && near(cells[i].bottom, want[i][3]))
            << "cell " << i;
}

TEST_F(TblCells, SelectionSets)
{
    // A closed rectangle as one polyline and a line through it.
    auto* pl = new ZcDbPolyline(4);
    const double corners[4][2] = {{0, 0}, {20, 0}, {20, -5}, {0, -5}};
    for (unsigned i = 0; i < 4; ++i)
        pl->addVertexAt(i, ZcGePoint2d(corners[i][0], corners[i][1]));
    // Closing supplies the left side, from (0, -5) back to (0, 0); the four vertices alone give
    // just three sides.
    pl->setClosed(true);
    const ZcDbObjectId rect = idOf(add(pl));
    const std::vector<ZcDbObjectId> middle = draw({{10, 0, 10, -5}}, {});
    std::vector<DP4CELL> cells;
    // The polyline's sides count as lines of their own: with the line at x = 10 they bound two
    // cells.
    EXPECT_EQ(fromSet({rect, middle[0]}, cells), 2);
    expectCells(cells, {{0, 0, 0, 0, L""}, {1, 0, 1, 0, L""}});

    // One entity alone closes nothing.
    EXPECT_EQ(fromSet({middle[0]}, cells), 0);
    // The two cells of the call before are gone: a set that was read but holds no table empties
    // the list, while the failure below keeps it.
    EXPECT_TRUE(cells.empty());

    // An empty set leaves the list.
    cells.resize(2);
    ads_name none = {0, 0};
    EXPECT_EQ(DNXUtil::GetTblByEntSet(none, cells), -1);
    EXPECT_EQ(cells.size(), 2u);
    DNXUtil::clearDP4CELL(cells);
    EXPECT_TRUE(cells.empty());
}

TEST_F(TblCells, BlockReferences)
{
    // Only read: a reference on a locked layer gives its table.
    addLayer(L"LOCKED");
    // The reference is placed while the layer is still unlocked; the lock comes afterwards, so
    // that just the reading meets it.
    const ZcDbObjectId ref =
        blockOf(grid({0, 10, 20}, {0, -5}), {{L"x", 2, -3, 1}}, L"LOCKEDTBL", L"LOCKED");
    ASSERT_EQ(SiteUtil::SetLayerState(L"LOCKED", -1, -1, 1), 0);
    std::vector<DP4CELL> cells;
    EXPECT_EQ(DNXUtil::GetTblByBlock(ref, cells), 2);
    expectCells(cells, {{0, 0, 0, 0, L"x"}, {1, 0, 1, 0, L""}});

    // Not a reference, or nothing at all: the list stays.
    const std::vector<ZcDbObjectId> line = draw({{0, 0, 1, 1}}, {});
    // The two failures have their own codes: -2 for an entity of another type, -1 for a null id.
    EXPECT_EQ(DNXUtil::GetTblByBlock(line[0], cells), -2);
    EXPECT_EQ(DNXUtil::GetTblByBlock(ZcDbObjectId(), cells), -1);
    // These are the two cells read from the locked reference above, kept through both failures.
    EXPECT_EQ(cells.size(), 2u);
}

TEST(TblCellRecords, OrderAndCopies)
{
    DP4CELL a, b;
    a.left = 1;
    a.top = 5;
    b.left = 1;
    b.top = 6;
    // The left edges are equal, so the top decides, and the smaller y comes first. The operators
    // give an int, hence the comparison with 1 and 0.
    EXPECT_EQ(a < b, 1);
    EXPECT_EQ(b < a, 0);
    // A cell compared with a number compares its left edge, here 1: a difference of 0.00005 is
    // still equal, one of 0.0002 is not.
    EXPECT_EQ(a == 1.00005, 1);
    EXPECT_EQ(a == 1.0002, 0);
    DP4TXT t;
    t.posX = 2;
    EXPECT_EQ(t == 2.00009, 1);
    DP4CELLInfo info;
    // A fresh record is marked as not filled; set() turns the mark on, and the copy below must
    // carry it along with the text.
    EXPECT_EQ(info.valid, 0);
    info.set(CString(L"12.5"), 3, 4, -4108, -4160, 48.0, 15.0, 2, 0, 1, 3);
    const DP4CELLInfo copy = info;
    EXPECT_STREQ(copy.text.GetString(), L"12.5");
    EXPECT_EQ(copy.col, 3);
    EXPECT_EQ(copy.row, 4);
    EXPECT_EQ(copy.hAlign, -4108);
    EXPECT_EQ(copy.bottomBorder, 3);
    EXPECT_EQ(copy.valid, 1);
}

// Random tables with merged cells, drawn by the quantity-table drawing and
// read back: every cell with its span, rectangle and texts.
TEST_F(TblCells, DrawnQuantityTablesReadBack)
{
    addLayer(L"LOCKED");
    // The fixed seed, with plain remainders in place of library distributions, gives the same
    // tables on every run and platform.
    std::mt19937 rng(36);
    int mergedCells = 0;
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        for (const ZcDbObjectId& id : entities())
            EXPECT_EQ(SiteUtil::deleteEntity(id), 0);
        const int nc = static_cast<int>(rng() % 5) + 1;
        const int nr = static_cast<int>(rng() % 5) + 1;
        // Columns are 1.0 to 4.9 wide and rows 1.0 to 2.9 high; y falls from row to row.
        std::vector<double> xs{0}, ys{0};
        for (int c = 0; c < nc; ++c)
            xs.push_back(xs.back() + 1.0 + static_cast<double>(rng() % 40) / 10);
        for (int r = 0; r < nr; ++r)
            ys.push_back(ys.back() - 1.0 - static_cast<double>(rng() % 20) / 10);

        // Merged cells, laid row by row over the free unit cells. The first
        // row and the first column stay whole, so that every grid line is
        // drawn somewhere: a line drawn nowhere is no grid line.
        std::vector<int> owner(static_cast<std::size_t>(nc * nr), -1);
        // Filled by the top left unit cell, row by row, which is the order expectCells() asks for.
        // An entry of owner is an index into this list, or -1 while the unit cell is free.
        std::vector<Want> merged;
        for (int r = 0; r < nr; ++r)
            for (int c = 0; c < nc; ++c) {
                if (owner[static_cast<std::size_t>(r * nc + c)] >= 0)
                    continue;
                int w = 1;
                // Widening stops at a unit cell already taken by a cell reaching down from a row
                // above. The test r > 0 keeps the first row unwidened.
                while (r > 0 && c + w < nc && owner[static_cast<std::size_t>(r * nc + c + w)] < 0 &&
                       rng() % 3 == 0)
                    ++w;
                int h = 1;
                // No look at owner is needed going down: whatever covers a unit cell further down
                // from an earlier row covers this row too, and the columns taken here were free.
                while (c > 0 && r + h < nr && rng() % 3 == 0)
                    ++h;
                for (int rr = r; rr < r + h; ++rr)
                    for (int cc = c; cc < c + w; ++cc)
                        owner[static_cast<std::size_t>(rr * nc + cc)] =
                            static_cast<int>(merged.size());
                merged.push_back({c, r, c + w - 1, r + h - 1, L""});
                mergedCells += w * h > 1;
            }

        CTbl table;
        table.TextSize = 10;
        table.Scale = 1.0 + static_cast<double>(rng() % 10) / 4;
        const double sx = table.Scale;
        for (std::size_t i = 0; i < merged.size(); ++i) {
            const Want& m = merged[i];
            // The last column and row are included in the span, so the far edges are one position
            // further on.
            const double l = xs[m.c0], r = xs[m.c1 + 1], t = ys[m.r0], b = ys[m.r1 + 1];
            // Every cell draws all four of its sides, so a side shared by two equal neighbours
            // lies there twice and must be read as one line.
            table.AddALine(DP4(l, t, r, t));
            table.AddALine(DP4(l, b, r, b));
            table.AddALine(DP4(l, t, l, b));
            table.AddALine(DP4(r, t, r, b));
            CTblTxt x;
            // The offsets fit the smallest cell, 1.0 by 1.0: texts start at most 0.55 from its
            // left edge and 0.65 above its bottom, clear of the lines.
            x.Height = 0.2;
            x.X = l + 0.1;
            x.Y = b + 0.3;
            std::swprintf(x.Text, 80, L"c%zu", i);
            table.AddAText(x);
            std::wstring want = x.Text;
            if (rng() % 2) { // a second text on the same line
                x.X += 0.45;
                std::wcscpy(x.Text, L"+");
                table.AddAText(x);
                want += L"+";
            }
            if (rng() % 3 == 0) { // and one above
                x.Y = b + 0.65;
                std::wcscpy(x.Text, L"top");
                table.AddAText(x);
                // With two heights each line ends in a break, the upper one first: "top\nc3+\n"
                // for cell 3 with its second text.
                want = L"top\n" + want + L"\n";
            }
            merged[i].text = want;
        }
        const double x0 = static_cast<double>(rng() % 100), y0 = static_cast<double>(rng() % 100);
        table.DrawATblLine(x0, y0, L"T", 1);
        CTblInfo info;
        table.DrawATblText(x0, y0, L"T", info, 1);

        std::vector<DP4CELL> cells;
        // Asserted, since the loop below looks up merged by the index of a cell that was read.
        ASSERT_EQ(fromSet(entities(), cells), static_cast<int>(merged.size()));
        expectCells(cells, merged);
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const Want& m = merged[i];
            // Here the cells were read from model space, so the rectangles include the placement
            // and the scale.
            EXPECT_NEAR(cells[i].left, x0 + sx * xs[m.c0], 1e-9);
            EXPECT_NEAR(cells[i].right, x0 + sx * xs[m.c1 + 1], 1e-9);
            EXPECT_NEAR(cells[i].top, y0 + sx * ys[m.r0], 1e-9);
            EXPECT_NEAR(cells[i].bottom, y0 + sx * ys[m.r1 + 1], 1e-9);
        }

        // The same table as a block, its reference on a locked layer.
        std::vector<Seg> segs;
        std::vector<std::wstring> words;
        std::vector<Txt> texts;
        for (const ZcDbObjectId& id : entities()) {
            double a[3], b[3];
            // Fails for anything but a line; what is left in the drawing is texts.
            if (SiteUtil::getLinePts(id, a, b) == 0) {
                segs.push_back({a[0], a[1], b[0], b[1]});
                continue;
            }
            ZcDbText* t = nullptr;
            ASSERT_EQ(zcdbOpenObject(t, id, ZcDb::kForRead), Zcad::eOk);
            words.push_back(t->textStringConst());
            // The pointer stays null for now: words may still grow and move its strings, which
            // would leave earlier pointers dangling. They are set once all the texts are read.
            texts.push_back({nullptr, t->position().x, t->position().y, t->height()});
            t->close();
        }
        for (std::size_t i = 0; i < texts.size(); ++i)
            texts[i].text = words[i].c_str();
        const std::wstring name = L"QT" + std::to_wstring(round);
        const ZcDbObjectId ref = blockOf(segs, texts, name.c_str(), L"LOCKED");
        ASSERT_EQ(SiteUtil::SetLayerState(L"LOCKED", -1, -1, 1), 0);
        std::vector<DP4CELL> fromBlock;
        EXPECT_EQ(DNXUtil::GetTblByBlock(ref, fromBlock), static_cast<int>(merged.size()));
        expectCells(fromBlock, merged);
        // Unlocked again, so that the next round can delete this reference and place its own on
        // the layer.
        ASSERT_EQ(SiteUtil::SetLayerState(L"LOCKED", -1, -1, 0), 0);
    }
    // Guards the test itself: if the generator hardly merged anything, the rounds would pass
    // without trying merged cells.
    EXPECT_GT(mergedCells, 20) << "the random tables must merge cells";
}

} // namespace
