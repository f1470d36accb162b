// DrawingExchangeTest.cpp - a drawing made by every creator and drawing
// helper, with a grid table, two scale rods, a frame and a draw order, saved
// as DXF and read back by an independent DXF library (python3-ezdxf): its
// audit finds nothing, and the types, layers, tags, text alignments,
// dimension blocks, hatch loops, polyline widths and bulges and the draw
// order are what was drawn. The grid table's comma-separated cells are read
// back with Python's csv module.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "CPole.h"
#include "CPyo.h"
#include "DnxTestSupport.h"

namespace {

// Builds one drawing through the creators, the drawing helpers, a grid table and two rods, saves
// it as DXF and compares what a Python script reads back with the lines written down while
// drawing. Entity handles join the two sides: expect() files a line under the handle of the last
// entity, and read() keys the script's lines by the same handle. So an expectation has to follow
// its creator directly, and the save has to come after the draw order is changed. Entities without
// a line of their own, such as rod boxes and grid lines, are checked by count.
class DrawingExchange : public dnxtest::DnxTest {
protected:
    std::wstring handle() const { return last().handle().text(); }

    // The reader's lines: the entity lines by handle, the rest in order.
    struct Reading {
        // Keyed by the first word of the output line, which is the handle; the value is the rest
        // of the line, starting with the entity type.
        std::map<std::wstring, std::wstring> entities;
        // The order matters to the test, which takes the audit result from the front and the two
        // csv rows from the back.
        std::vector<std::wstring> other;
        // Stays -1 when the pipe cannot be opened, so the test's check for 0 fails instead of
        // going on with an empty reading.
        int status = -1;
    };
    // Runs the script on the saved drawing and the cell file, collects its whole output and only
    // then splits it into lines.
    Reading read(const std::filesystem::path& drawing, const std::filesystem::path& cells)
    {
        Reading r;
        // Standard error is merged into the output, so a Python message ends up in the reading
        // instead of being lost.
        const std::string cmd = "/usr/bin/python3 " SUITE_TEST_DATA_DIR "/read_drawing.py " +
                                drawing.string() + " " + cells.string() + " 2>&1";
        FILE* p = ::popen(cmd.c_str(), "r");
        if (!p)
            return r;
        std::string out;
        char buf[4096];
        std::size_t n;
        // The pipe is read to its end before it is closed, so the script can write everything out.
        // The bytes are gathered undecoded because a block may end in the middle of a UTF-8
        // character.
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        // The result is the wait status of the shell; 0 means that the script ended normally with
        // exit code 0.
        r.status = ::pclose(p);
        std::istringstream lines(out);
        std::string line;
        while (std::getline(lines, line)) {
            const std::wstring w = host::utf8ToWide(line);
            const std::size_t sp = w.find(L' ');
            const std::wstring first = w.substr(0, sp);
            // A line "2F POINT layer=PT" is stored as entity 2F. The three key words go to the
            // ordered list, and so does a line without a space, which has no entity text to store.
            if (first != L"audit" && first != L"order" && first != L"csv" &&
                sp != std::wstring::npos)
                r.entities[first] = w.substr(sp + 1);
            else
                r.other.push_back(w);
        }
        return r;
    }
};

TEST_F(DrawingExchange, TheIndependentLibraryReadsBackWhatWasDrawn)
{
    // A missing interpreter also gives a non-zero status here, so the test is skipped on a machine
    // without Python or without ezdxf and does not fail there.
    if (std::system("/usr/bin/python3 -c \"import ezdxf\" 2>/dev/null") != 0)
        GTEST_SKIP() << "ezdxf is not available";
    std::map<std::wstring, std::wstring> expected;
    // Captures by reference and asks for the handle at the time of the call, so it describes the
    // entity appended last.
    auto expect = [&](const std::wstring& line) { expected[handle()] = line; };

    // Every creator, each tagged.
    ASSERT_EQ(DNXUtil::createPoint(1, 2, 3, L"PT", CadSrc(4000), nullptr, L"P1", nullptr, db()), 0);
    // Tags are joined by a bar in the xdata field. Entities made with srcPlain and no other tag,
    // further down, have no xdata field at all.
    expect(L"POINT layer=PT xdata=SOURCE=4000|ID=P1 at=1,2,3");
    ASSERT_EQ(DNXUtil::createLine(0, 0, 0, 10, 5, 0, L"LN", CadSrc(4000), nullptr, nullptr, nullptr,
                                  db()),
              0);
    expect(L"LINE layer=LN xdata=SOURCE=4000 start=0,0,0 end=10,5,0");
    ASSERT_EQ(
        DNXUtil::createCircle(5, 5, 0, 2, L"CR", CadSrc(4001), nullptr, nullptr, nullptr, db()), 0);
    expect(L"CIRCLE layer=CR xdata=SOURCE=4001 center=5,5,0 radius=2");
    ASSERT_EQ(DNXUtil::createArc(5, 5, 0, 2, 0, M_PI / 2, L"CR", srcPlain, nullptr, L"ARC1",
                                 nullptr, db()),
              0);
    // The end angle goes in as pi / 2 radians and comes back as 90 degrees.
    expect(L"ARC layer=CR xdata=ID=ARC1 center=5,5,0 radius=2 angles=0,90");
    const ads_point pts[3] = {{0, 0, 7}, {10, 0, 7}, {10, 10, 7}};
    ASSERT_EQ(
        DNXUtil::createPolyline(3, pts, 1, L"PL", CadSrc(4000), nullptr, nullptr, nullptr, db()),
        0);
    // A vertex is read back as x, y, start width, end width and bulge. The z of 7 shared by the
    // three points becomes the elevation of the polyline.
    expect(L"LWPOLYLINE layer=PL xdata=SOURCE=4000 closed=1 elevation=7 "
           L"points=0,0,0,0,0;10,0,0,0,0;10,10,0,0,0");
    // The fourth number of the first vertex is its bulge and comes back as the fifth number of the
    // point.
    const std::vector<TPolyVertex> arcVertices = {{0, 0, 0, 0.5}, {10, 0, 0, 0}};
    ASSERT_EQ(
        DNXUtil::createPolyline(arcVertices, 0, L"PL", srcPlain, nullptr, nullptr, nullptr, db()),
        0);
    expect(L"LWPOLYLINE layer=PL closed=0 elevation=0 points=0,0,0,0,0.5;10,0,0,0,0");
    // This overload takes widths and bulges in separate arrays. With a count of 2 the third point
    // of pts is left out, while the elevation of 7 still comes from the points.
    const double starts[2] = {1, 0}, ends[2] = {0.5, 0}, bulges[2] = {-1, 0};
    ASSERT_EQ(DNXUtil::createPolyline(2, pts, 0, starts, ends, bulges, L"PL", srcPlain, nullptr,
                                      nullptr, nullptr, db()),
              0);
    expect(L"LWPOLYLINE layer=PL closed=0 elevation=7 points=0,0,1,0.5,-1;10,0,0,0,0");
    // p1 and p2 are the ends of the major axis and p3 fixes the minor one. The centre is (20, 20),
    // the major axis runs from there to p1, 10 - 20 = -10, and p3 lies 5 off the centre, so the
    // ratio is 5 / 10 = 0.5.
    const double p1[3] = {10, 20, 0}, p2[3] = {30, 20, 0}, p3[3] = {20, 25, 0};
    ASSERT_EQ(
        DNXUtil::createEllipse(p1, p2, p3, L"EL", CadSrc(4000), nullptr, nullptr, nullptr, db()),
        0);
    expect(L"ELLIPSE layer=EL xdata=SOURCE=4000 center=20,20,0 major=-10,0,0 ratio=0.5");
    // The point that places the dimension line is the second argument, between the two measured
    // points: p3 comes back as line and p2 as p2. block=yes checks that the dimension has its
    // drawn block.
    ASSERT_EQ(DNXUtil::createAlignedDim(p1, p3, p2, 2.5, nullptr, L"DIM", CadSrc(4003), nullptr,
                                        nullptr, nullptr, db()),
              0);
    expect(L"DIMENSION layer=DIM xdata=SOURCE=4003 block=yes p1=10,20,0 p2=30,20,0 "
           L"line=20,25,0 text=");

    // Texts in their alignments: the point is the position for left on the
    // baseline, the alignment point otherwise.
    const double at[3] = {100, 50, 0};
    ASSERT_EQ(DNXUtil::createGenText(at, L"측점 12.50", 2.0, 0.0, 0, 0, L"TX", nullptr, 256,
                                     CadSrc(4002), L"2F", nullptr, L"T1", nullptr, db()),
              0);
    // ID is written before POINT although the point name comes earlier in the call. With both
    // alignments 0 there is no align field.
    expect(L"TEXT layer=TX xdata=SOURCE=4002|ID=T1|POINT=2F text=측점 12.50 height=2 rotation=0 "
           L"halign=0 valign=0 insert=100,50,0");
    ASSERT_EQ(DNXUtil::createGenText(at, L"MC", 2.0, M_PI / 2, 1, 2, L"TX", nullptr, 256, srcPlain,
                                     nullptr, nullptr, nullptr, nullptr, db()),
              0);
    expect(L"TEXT layer=TX text=MC height=2 rotation=90 halign=1 valign=2 insert=100,50,0 "
           L"align=100,50,0");
    ASSERT_EQ(DNXUtil::createGenText(at, L"ABCD", 2.0, 0.0, 3, 0, L"TX", nullptr, 256, srcPlain,
                                     nullptr, nullptr, nullptr, nullptr, db()),
              0);
    // Horizontal mode 3 stretches the text between two points, so a second point must be worked
    // out: 4 characters of height 2 give 8, hence align at 100 + 8 = 108.
    expect(L"TEXT layer=TX text=ABCD height=2 rotation=0 halign=3 valign=0 insert=100,50,0 "
           L"align=108,50,0");

    // The drawing helpers.
    const double o[3] = {0, -20, 0}, x10[3] = {10, -20, 0};
    ASSERT_EQ(DNXUtil::DrawRect(L"SH", o, x10, 2.0, CadSrc(3002), nullptr, db()), 1);
    // The two points are the ends of the centre line and 2 is the full width, so the corners lie 1
    // to either side, at y -19 and -21.
    expect(L"LWPOLYLINE layer=SH xdata=SOURCE=3002 closed=1 elevation=0 "
           L"points=0,-19,0,0,0;0,-21,0,0,0;10,-21,0,0,0;10,-19,0,0,0");
    ASSERT_EQ(DNXUtil::DrawFillRect(L"SH", o, x10, 2.0, CadSrc(3002), nullptr, db()), 1);
    // The filled rectangle is a two-point polyline along the centre line whose width of 2 does the
    // filling, not an outline with four corners.
    expect(L"LWPOLYLINE layer=SH xdata=SOURCE=3002 closed=1 elevation=0 "
           L"points=0,-20,2,2,0;10,-20,2,2,0");
    ASSERT_EQ(DNXUtil::DrawArrow(L"SH", x10, o, 2.0, 1.0, db()), 1);
    // The tip is at the second point given. The head is 2 long and tapers from width 1 at (2, -20)
    // to 0 at (0, -20).
    expect(L"LWPOLYLINE layer=SH closed=1 elevation=0 points=2,-20,1,0,0;0,-20,0,0,0");
    ASSERT_EQ(DNXUtil::DrawArrowLine(L"SH", x10, o, 2.0, 1.0, db()), 1);
    // The same arrow as an open line: both barbs start 2 behind the tip and 0.5 to either side,
    // which makes the full width 1.
    expect(L"LWPOLYLINE layer=SH closed=0 elevation=0 "
           L"points=2,-19.5,0,0,0;0,-20,0,0,0;2,-20.5,0,0,0");
    // The loop lists its three corners without repeating the first, and three vertices with bulge
    // 0 are expected back.
    ZcGePoint2dArray loop;
    loop.append(ZcGePoint2d(0, -30));
    loop.append(ZcGePoint2d(4, -30));
    loop.append(ZcGePoint2d(4, -27));
    ZcDbObjectId hatch;
    ASSERT_EQ(DNXUtil::createSolidHatch(loop, L"SH", 3, CadSrc(4000), &hatch), 0);
    expect(L"HATCH layer=SH xdata=SOURCE=4000 solid=1 color=3 loops=0,-30,0;4,-30,0;4,-27,0");

    // A frame drawing inserted as a block.
    {
        // The frame has a database of its own, and the braces end its life before the block is
        // inserted, so the insert has to work from the saved file.
        ZcDbDatabase frame;
        ZcDbBlockTableRecord* ms = nullptr;
        ASSERT_EQ(zcdbOpenObject(ms, frame.modelSpaceId(), ZcDb::kForWrite), Zcad::eOk);
        // Once appended, the line belongs to the block table record, so it is closed here and not
        // deleted.
        auto* border = new ZcDbLine(ZcGePoint3d(0, 0, 0), ZcGePoint3d(420, 297, 0));
        ASSERT_EQ(ms->appendZcDbEntity(border), Zcad::eOk);
        border->close();
        ms->close();
        ASSERT_EQ(frame.saveAs((dir / "frame.a3.dxf").wstring().c_str()), Zcad::eOk);
    }
    addLayer(L"FRAME");
    const double framePt[3] = {-500, 0, 0}, scale[3] = {1, 1, 1};
    DNXUtil::ArxInsert((dir / "frame.a3.dwg").wstring().c_str(), framePt, scale, 0.0, L"FRAME",
                       nullptr);
    // The block name is the file name without its last extension; the dot inside frame.a3 is kept.
    // The file was saved as .dxf and is asked for as .dwg.
    expect(L"INSERT layer=FRAME name=frame.a3 insert=-500,0,0 scale=1");

    // A legend table and two rods.
    CPyo* table = CreateCPyo();
    ASSERT_EQ(table->SetColRow(2, 2), 1);
    table->SetaText(0, 0, L"표고");
    // The comma here and the quotes in the next text are there for the export, which must keep
    // each of them inside one cell.
    table->SetaText(1, 0, L"100, 105");
    table->SetaText(0, 1, L"경사 \"급\"");
    table->SetaText(1, 1, L"0.5");
    table->SetHatch(0, 1, 150);
    // A cell with an empty layer name is drawn on _PyoText, which is where the text 0.5 is looked
    // for after reading back.
    table->SetLay(1, 1, L"");
    // Set before the widths are worked out, because AutoWid uses the text scale.
    table->TextScale = 2.0;
    table->AutoWid();
    table->SetRowHt(3.0);
    // Works out lines, cell rectangles and text points from the current widths and heights, so it
    // follows AutoWid and SetRowHt and precedes the drawing calls.
    table->SetLines();
    table->DrawCellsHatch(200, 100, 1);
    table->DrawPyoLines(200, 100, 1);
    table->DrawCells(200, 100, L"LEGEND", L"BAND", nullptr, 1);
    ASSERT_TRUE(table->SaveCVS((dir / "legend.csv").wstring().c_str()));
    // The last entity is now the text of the last cell, (1, 1). The handle has to be taken before
    // the rods append entities of their own.
    const std::wstring legendText = handle();
    DeleteCPyo(table);
    double minX, minY, maxX, maxY;
    DNXUtil::DrawAPole(L"ROD", 300, 0, 98.6, 103.2, 1.0, 1.0, 1, 1, 1.0, 1.0, 0, 1, 1.0, 1.0,
                       srcXSectPole, nullptr, 1, minX, minY, maxX, maxY);
    DNXUtil::DrawAPole(L"ROD", 300, -50, 0, 20, 1.0, 1.0, 0, 0, 2.0, 1.0, 0, 0, 1.0, 5.0,
                       srcXSectPole, nullptr, 1, minX, minY, maxX, maxY);
    // The last text on the rod layer is the top label of the second rod, which runs from 0 to 20.
    const std::wstring rodLabel =
        testsupport::handleTexts(testsupport::entitiesOfType(db(), L"TEXT", L"ROD")).back();

    // The legend's hatches go behind everything, the first line in front.
    DNXUtil::LayerEntMoveToTop(L"_PYOHATCH", 1);
    const std::wstring firstLine =
        testsupport::handleTexts(testsupport::entitiesOfType(db(), L"LINE", L"LN")).front();
    // The last argument chooses the end of the draw order: 0 brings entities to the front, while
    // the 1 passed for the hatch layer sends them to the back.
    DNXUtil::EntHandsMoveToTop({CString(firstLine.c_str())}, 0);

    const std::filesystem::path file = dir / "drafting.dxf";
    ASSERT_EQ(db()->saveAs(file.wstring().c_str()), Zcad::eOk);
    const Reading r = read(file, dir / "legend.csv");
    // Stops here when the script failed, since the checks below would only repeat that failure for
    // one handle after another.
    ASSERT_EQ(r.status, 0);
    ASSERT_FALSE(r.other.empty());
    EXPECT_EQ(r.other.front(), L"audit errors 0 fixes 0");
    for (const auto& [h, line] : expected) {
        SCOPED_TRACE(host::wideToUtf8(h));
        auto found = r.entities.find(h);
        // Has to be an ASSERT, because the iterator is dereferenced next.
        ASSERT_NE(found, r.entities.end());
        EXPECT_EQ(found->second, line);
    }
    // Covers the entities without an expected line: the file holds as many as the drawing, so none
    // was dropped or added by the save.
    EXPECT_EQ(r.entities.size(), entities().size());

    // The table's texts, tagged, at the centres of their cells.
    EXPECT_EQ(r.entities.at(legendText).substr(0, 60),
              L"TEXT layer=_PyoText xdata=LEGEND=BAND text=0.5 height=2 rota");
    // The last rod label, turned a three-quarter turn, stands on its tick.
    ASSERT_FALSE(rodLabel.empty());
    EXPECT_NE(r.entities.at(rodLabel).find(L"xdata=SOURCE=3002 text= 20 height=2 rotation=270"),
              std::wstring::npos)
        << host::wideToUtf8(r.entities.at(rodLabel));
    std::map<std::wstring, int> perLayer;
    // Cuts the line at the first space after the layer field, so "LINE layer=ROD start=..." is
    // counted under "LINE layer=ROD".
    for (const auto& [h, line] : r.entities)
        ++perLayer[line.substr(0, line.find(L' ', line.find(L"layer=")))];
    // From 98.6 to 103.2 in steps of 1 there are four whole boxes and a part box at either end, 6
    // in all, drawn in two columns. From 0 to 20 there are 20 in one column.
    EXPECT_EQ((perLayer[L"LWPOLYLINE layer=ROD"]), 12 + 20) << "6 boxes in two columns, 20 in one";
    EXPECT_EQ((perLayer[L"LINE layer=ROD"]), 5 + 5);
    // A grid of 2 by 2 cells has three upright and three level lines.
    EXPECT_EQ((perLayer[L"LINE layer=_PyoLine"]), 6);
    EXPECT_EQ((perLayer[L"HATCH layer=_PYOHATCH"]), 1);

    // The draw order: the hatch first, the line last.
    std::wstring order;
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix.
    for (const std::wstring& line : r.other)
        if (line.rfind(L"order ", 0) == 0)
            order = line;
    const std::wstring pyoHatch =
        testsupport::handleTexts(testsupport::entitiesOfType(db(), L"HATCH", L"_PYOHATCH")).front();
    // Position 6 is just behind "order ". The space after the handle keeps a longer handle with
    // the same beginning from matching; the check of the last handle uses a space in front
    // likewise.
    EXPECT_EQ(order.substr(6, pyoHatch.size() + 1), pyoHatch + L" ");
    EXPECT_EQ(order.substr(order.size() - firstLine.size() - 1), L" " + firstLine);

    // The cells, row by row, with their commas and quotes.
    const std::vector<std::wstring> rows(r.other.end() - 2, r.other.end());
    // These are the last two lines of the output, printed as Python lists. A cell split at its
    // comma would show up as a third item.
    EXPECT_EQ(rows[0], L"csv ['표고', '100, 105']");
    EXPECT_EQ(rows[1], L"csv ['경사 \"급\"', '0.5']");
}

} // namespace
