// GridTableTest.cpp - the grid table: cells and their bounds, widths from
// the texts as drawn, the grid lines, drawing lines, texts and hatches, and
// the comma-separated export.
#include "CPyo.h"
#include "DnxTestSupport.h"

namespace {

using dnxtest::tag;

// Checks the grid table through its public members and the entities it appends to the test
// drawing. A test sizes the table with SetColRow, fills cells by column and row, lets SetLines
// turn widths and heights into lines, rectangles and text points, and then draws or exports. Grid
// coordinates start at 0, 0 in the upper left corner with y running downwards; Scale and the
// insertion point come in only when drawing. The fixture makes a table for each test and frees it
// before the base class is torn down.
class GridTable : public dnxtest::DnxTest {
protected:
    void TearDown() override
    {
        DeleteCPyo(table);
        DnxTest::TearDown();
    }
    // GoogleTest constructs the fixture anew for each test, so no cell or scale carries over from
    // one test to the next.
    CPyo* table = CreateCPyo();
    std::vector<ZcDbObjectId> ofType(const wchar_t* type) const
    {
        return testsupport::entitiesOfType(db(), type);
    }
};

// Before SetColRow the setters and getters report 0, and the calls for widths and drawing have to
// cope with a table without cells.
TEST_F(GridTable, ANewTableHasNothingToGiveOrDraw)
{
    ASSERT_NE(table, nullptr);
    // The buffer and the hatch number start with marker values, which shows that a getter
    // returning 0 leaves its output alone.
    wchar_t buffer[80] = L"x";
    int hatch = 7;
    EXPECT_EQ(table->SetaText(0, 0, L"a"), 0);
    EXPECT_EQ(table->GetaText(0, 0, buffer), 0);
    EXPECT_STREQ(buffer, L"x");
    EXPECT_EQ(table->GetHatch(0, 0, hatch), 0);
    EXPECT_EQ(hatch, 7);
    // Getters that return the value itself have no way to report failure, so an absent cell reads
    // as 0.0, just like a real zero.
    EXPECT_EQ(table->GetRot(0, 0), 0.0);
    EXPECT_EQ(table->SetColWid(2.0), 0);
    EXPECT_EQ(table->GetColWid(0), 0.0);
    table->AutoWid();
    table->DrawCells(0, 0, 1);
    table->DrawCellsHatch(0, 0, 1);
    EXPECT_TRUE(entities().empty());
    EXPECT_FALSE(table->SaveCVS(scratch.file("empty.csv").c_str()));
    for (int cols : {0, -1}) {
        // A column count of zero or less is accepted with result 1 and leaves no cells, so the
        // result alone does not tell that the table is usable.
        EXPECT_EQ(table->SetColRow(cols, 5), 1);
        EXPECT_EQ(table->CellCount, 0);
    }
    // Both delete functions must accept a null pointer.
    DeleteCPyo(nullptr);
    DeleteCHanKan(nullptr);
}

TEST_F(GridTable, CellsAreReachedOnlyInsideTheGrid)
{
    ASSERT_EQ(table->SetColRow(3, 2), 1);
    ASSERT_EQ(table->CellCount, 6);
    EXPECT_EQ(table->SetLay(3, 0, L"X"), 0);
    EXPECT_EQ(table->SetLay(0, 2, L"X"), 0);
    EXPECT_EQ(table->SetLay(2, 1, L"LAST"), 1);
    // A cell's index is column x rows + row: (2, 1) in a table of two rows is 2 x 2 + 1 = 5, and
    // Cells[4] below is (2, 0).
    EXPECT_STREQ(table->Cells[5]->Lay, L"LAST") << "column by column";
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(table->Cells[i]->Lay, L"0");
    const CHanKan& cell = *table->Cells[4];
    EXPECT_EQ(cell.Col, 2);
    EXPECT_EQ(cell.Row, 0);
    // Width 3.0, height 1.5 and alignment MM are what a new cell starts with; later tests build on
    // these numbers.
    EXPECT_EQ(cell.ColWid, 3.0);
    EXPECT_EQ(cell.RowHt, 1.5);
    EXPECT_STREQ(cell.Align, L"MM");

    // Texts longer than a member are cut to it.
    const std::wstring longText(100, L'x');
    EXPECT_EQ(table->SetaText(0, 0, longText.c_str()), 1);
    wchar_t buffer[80];
    EXPECT_EQ(table->GetaText(0, 0, buffer), 1);
    // The member holds 80 characters with the terminating zero, so 79 of the 100 remain and the
    // call still reports success.
    EXPECT_EQ(std::wstring(buffer), longText.substr(0, 79));
    // Three letters and the zero just fill the four characters of the caller's buffer. The text is
    // stored as given, without a check that it names an alignment.
    EXPECT_EQ(table->SetAlign(0, 0, L"TLX"), 1);
    wchar_t align[4];
    table->GetAlign(0, 0, align);
    EXPECT_STREQ(align, L"TLX");
    EXPECT_EQ(table->SetRot(1, 1, 0.5), 1);
    EXPECT_EQ(table->GetRot(1, 1), 0.5);
    EXPECT_EQ(table->SetFp(1, 1, 9), 1);
    EXPECT_EQ(table->GetFp(1, 1), 9);
    EXPECT_EQ(table->SetColWid(1, 4.0), 1);
    // With three columns the last valid index is 2.
    EXPECT_EQ(table->SetColWid(3, 4.0), 0);
    EXPECT_EQ(table->GetColWid(1), 4.0);
    EXPECT_EQ(table->SetRowHt(1, 2.0), 1);
    EXPECT_EQ(table->GetRowHt(1), 2.0);

    CHanKan extra;
    extra.Hatch = 5;
    std::wcscpy(extra.aText, L"extra");
    table->AddACell(extra);
    EXPECT_EQ(table->CellCount, 7);
    // The added cell keeps its text but its hatch is set back to -1, no hatch, whatever the caller
    // put in.
    EXPECT_EQ(table->Cells.back()->Hatch, -1);
    EXPECT_STREQ(table->Cells.back()->aText, L"extra");
    // Adding a cell does not change the column count, so after this call CellCount is no longer
    // columns x rows.
    EXPECT_EQ(table->ColCount, 3);
}

TEST_F(GridTable, LinesRectanglesAndTextPointsOfTheGrid)
{
    ASSERT_EQ(table->SetColRow(2, 3), 1);
    // Widths of 3 and 4 and three rows of 1.5 make a grid 7 wide and 4.5 high.
    table->SetColWid(0, 3.0);
    table->SetColWid(1, 4.0);
    table->SetRowHt(1.5);
    table->SetLines();
    // Three upright lines from left to right come first, then four level ones from top to bottom;
    // the expected array relies on that order.
    ASSERT_EQ(table->LineCount, 7);
    const DP4 expected[] = {
        {0, 0, 0, -4.5},    {3, 0, 3, -4.5}, {7, 0, 7, -4.5},    {0, 0, 7, 0},
        {0, -1.5, 7, -1.5}, {0, -3, 7, -3},  {0, -4.5, 7, -4.5},
    };
    for (int i = 0; i < 7; ++i) {
        const DP4& l = *table->Lines[static_cast<std::size_t>(i)];
        EXPECT_EQ(l.first, expected[i].first) << i;
        EXPECT_EQ(l.second, expected[i].second) << i;
        EXPECT_EQ(l.third, expected[i].third) << i;
        EXPECT_EQ(l.fourth, expected[i].fourth) << i;
        EXPECT_EQ(l.tag, -1);
    }
    EXPECT_EQ(table->LineMinY, -4.5);
    EXPECT_EQ(table->LineMaxX, 7.0);
    const CHanKan& c = *table->Cells[5]; // (1, 2)
    // The rectangle is left, top, right, bottom. Cell (1, 2) starts behind the first column at 3
    // and below two rows at -3; its text point is the middle, (3 + 7) / 2 = 5 and (-3 - 4.5) / 2 =
    // -3.75.
    EXPECT_EQ(c.Rect.first, 3.0);
    EXPECT_EQ(c.Rect.second, -3.0);
    EXPECT_EQ(c.Rect.third, 7.0);
    EXPECT_EQ(c.Rect.fourth, -4.5);
    EXPECT_EQ(c.TextX, 5.0);
    EXPECT_EQ(c.TextY, -3.75);

    // The lines drawn or only measured give the same drawn extents.
    table->Scale = 2.0;
    // At scale 2 the 7 x 4.5 grid covers 14 x 9, so from (100, 50) it reaches x = 114 and y = 41.
    table->DrawPyoLines(100, 50, 0);
    EXPECT_TRUE(entities().empty());
    EXPECT_EQ(table->DrawMinX, 100.0);
    EXPECT_EQ(table->DrawMaxX, 114.0);
    EXPECT_EQ(table->DrawMinY, 41.0);
    EXPECT_EQ(table->DrawMaxY, 50.0);
    // The layer is made even when the lines are only measured.
    EXPECT_EQ(layerColour(L"_PyoLine"), 7);
    table->DrawPyoLines(100, 50, 1);
    const std::vector<ZcDbObjectId> lines = ofType(L"LINE");
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_TRUE(xdata(lines[0]).empty()) << "grid lines are untagged";
    EXPECT_EQ(layerOf(lines[0]), L"_PyoLine");
}

TEST_F(GridTable, ColumnsAreAsWideAsTheirTextsAsDrawn)
{
    ASSERT_EQ(table->SetColRow(3, 2), 1);
    table->SetaText(0, 0, L"ABCDE"); // 5 characters of one height each
    table->SetaText(0, 1, L"AB");
    table->SetaText(1, 0, L"XY");
    // The text height is set directly in the cells, as AutoWid reads it from there.
    for (CHanKan* k : table->Cells)
        k->TextHt = 2.0;
    table->AutoWid();
    // The longest text decides: 5 characters x height 2 = 10, and a margin of one fifth makes 12.
    // For XY it is 4 x 1.2 = 4.8.
    EXPECT_DOUBLE_EQ(table->GetColWid(0), 12.0);
    EXPECT_DOUBLE_EQ(table->GetColWid(1), 4.8);
    EXPECT_EQ(table->GetColWid(2), 0.0) << "a column of empty texts";
    // Texts drawn twice as high need twice the width; a table drawn at
    // twice the scale needs the width back in its own units.
    table->TextScale = 2.0;
    table->AutoWid();
    EXPECT_DOUBLE_EQ(table->GetColWid(0), 24.0);
    table->Scale = 2.0;
    table->AutoWid();
    // The drawn text is still 24 wide, but a table unit now measures 2 in the drawing, so 12 units
    // are enough.
    EXPECT_DOUBLE_EQ(table->GetColWid(0), 12.0);
    EXPECT_DOUBLE_EQ(table->Cells[1]->ColWid, 12.0) << "every cell of the column";
}

TEST_F(GridTable, TextsAndHatchesAreDrawnInTheirCells)
{
    ASSERT_EQ(table->SetColRow(2, 2), 1);
    table->SetaText(0, 0, L"100");
    table->SetaText(1, 0, L"경사");
    // The empty layer makes this text fall back to _PyoText, while the other one goes to the layer
    // named for its cell.
    table->SetLay(1, 0, L"");
    table->SetLay(0, 0, L"LEGEND");
    table->SetHatch(0, 1, 0);
    table->SetHatch(1, 1, -1);
    table->TextScale = 2.0;
    table->Scale = 5.0;
    table->SetLines();
    table->DrawCellsHatch(10, 20, 1);
    table->DrawPyoLines(10, 20, 1);
    table->DrawCells(10, 20, L"LEGEND", L"ELEV", nullptr, 1);

    const std::vector<ZcDbObjectId> texts = ofType(L"TEXT");
    ASSERT_EQ(texts.size(), 2u) << "empty cells are skipped";
    ZcDbText* t = nullptr;
    ASSERT_EQ(zcdbOpenObject(t, texts[0], ZcDb::kForRead), Zcad::eOk);
    EXPECT_EQ(t->height(), 2.0) << "TextHt x TextScale x TextBase / 10; Scale does not enter";
    // The middle of cell (0, 0) is (1.5, -0.75). Times the scale of 5 and moved to (10, 20) that
    // gives 10 + 7.5 = 17.5 and 20 - 3.75 = 16.25.
    EXPECT_TRUE(t->alignmentPoint().isEqualTo(ZcGePoint3d(17.5, 16.25, 0)));
    EXPECT_EQ(t->horizontalMode(), ZcDb::kTextCenter);
    EXPECT_EQ(t->verticalMode(), ZcDb::kTextVertMid);
    EXPECT_EQ(t->layerName(), L"LEGEND");
    t->close();
    EXPECT_EQ(layerOf(texts[1]), L"_PyoText");
    EXPECT_EQ(xdata(texts[1]), tag({L"LEGEND=ELEV"}));

    const std::vector<ZcDbObjectId> hatches = ofType(L"HATCH");
    ASSERT_EQ(hatches.size(), 1u) << "hatch 0 is a colour, -1 none";
    EXPECT_EQ(layerOf(hatches[0]), L"_PYOHATCH");
    EXPECT_TRUE(xdata(hatches[0]).empty());
    ZcDbHatch* h = nullptr;
    ASSERT_EQ(zcdbOpenObject(h, hatches[0], ZcDb::kForRead), Zcad::eOk);
    ZcDbExtents box;
    h->getGeomExtents(box);
    // Cell (0, 1) spans x 0 to 3 and y -1.5 to -3; at scale 5 from (10, 20) that is x 10 to 25 and
    // y 12.5 down to 5.
    EXPECT_TRUE(box.minPoint().isEqualTo(ZcGePoint3d(10, 5, 0)));
    EXPECT_TRUE(box.maxPoint().isEqualTo(ZcGePoint3d(25, 12.5, 0)));
    EXPECT_EQ(h->colorIndex(), 0);
    h->close();
    for (const wchar_t* layer : {L"_PyoText", L"_PYOHATCH", L"LEGEND"})
        EXPECT_EQ(layerColour(layer), 7);

    // Nothing is drawn with draw 0.
    const std::size_t before = entities().size();
    table->DrawCells(10, 20, 0);
    table->DrawCellsHatch(10, 20, 0);
    EXPECT_EQ(entities().size(), before);
}

TEST_F(GridTable, TextsStayInTheirCellsInAShiftedUserSystem)
{
    ASSERT_EQ(db()->setUcs(ZcGePoint3d(1000, 2000, 0), ZcGeVector3d::kXAxis, ZcGeVector3d::kYAxis),
              Zcad::eOk);
    ASSERT_EQ(table->SetColRow(1, 1), 1);
    table->SetaText(0, 0, L"A");
    table->SetLines();
    table->DrawPyoLines(0, 0, 1);
    table->DrawCells(0, 0, 1);
    const std::vector<ZcDbObjectId> texts = ofType(L"TEXT");
    ASSERT_EQ(texts.size(), 1u);
    ZcDbText* t = nullptr;
    ASSERT_EQ(zcdbOpenObject(t, texts[0], ZcDb::kForRead), Zcad::eOk);
    // The text stands at the middle of the default 3 x 1.5 cell. The origin of the user system,
    // (1000, 2000), must not be added, or the text would leave its cell.
    EXPECT_TRUE(t->alignmentPoint().isEqualTo(ZcGePoint3d(1.5, -0.75, 0)));
    t->close();
}

TEST_F(GridTable, CommaSeparatedCellsKeepTheirColumns)
{
    ASSERT_EQ(table->SetColRow(2, 2), 1);
    table->SetaText(0, 0, L"a");
    table->SetaText(1, 0, L"b");
    table->SetaText(0, 1, L"c");
    table->SetaText(1, 1, L"d");
    ASSERT_TRUE(table->SaveCVS(scratch.file("plain.csv").c_str()));
    // A file row is a table row, although the cells are stored column by column, and lines end
    // with carriage return and line feed.
    EXPECT_EQ(scratch.read("plain.csv"), "a,b\r\nc,d\r\n");
    table->SetaText(1, 0, L"1,5");
    table->SetaText(0, 1, L"say \"hi\"");
    table->SetaText(1, 1, L"");
    ASSERT_TRUE(table->SaveCVS(scratch.file("quoted.csv").c_str()));
    // Only texts with a comma or a quote are put in quotes, and inner quotes are doubled. The
    // empty last cell still gets its comma, so both rows keep two columns.
    EXPECT_EQ(scratch.read("quoted.csv"), "a,\"1,5\"\r\n\"say \"\"hi\"\"\",\r\n");
    // A missing folder is not created; the export reports false.
    EXPECT_FALSE(table->SaveCVS(scratch.file("no/such/folder/x.csv").c_str()));
}

} // namespace
