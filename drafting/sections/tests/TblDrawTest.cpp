// TblDrawTest.cpp - drawing quantity tables: placement and drawn extents,
// the station texts, variable values and the zero rule, text heights, the
// "TBL$" template on each variable text, and the drawing as another DXF
// library reads it.
#include "CTbl.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <sstream>

#include "DnxTestSupport.h"
#include "HostText.h"
#include "SiteUtil.h"

namespace {

using dnxtest::near;
using dnxtest::tag;

// A text as read back from the drawing. The point is the one the text was placed by, which depends
// on its alignment.
struct Drawn {
    std::wstring text;
    double x, y, height;
    std::wstring layer;
    testsupport::Chain xdata;
};

class TblDraw : public dnxtest::DnxTest {
protected:
    // Every test starts from the default table, 22 lines and 10 texts, and one station. The cut is
    // zero on purpose, for the zero rule; the station is 156 * 20 + 3.123.
    TblDraw()
    {
        table.GetDefaultCalcName();
        table.SetTableInfo();
        info.Sta = 3123.123;
        info.GroundZ = 12.5;
        info.DesignZ = 10.0;
        info.Values[6] = 0.0;   // cut
        info.Values[12] = 7.25; // fill
    }
    // The texts drawn, in creation order.
    std::vector<Drawn> texts()
    {
        std::vector<Drawn> out;
        for (const ZcDbObjectId& id : testsupport::entitiesOfType(db(), L"TEXT")) {
            ZcDbText* t = nullptr;
            // A text that cannot be opened is left out, and the count checked by the tests then
            // falls short.
            if (zcdbOpenObject(t, id, ZcDb::kForRead) != Zcad::eOk)
                continue;
            // For a text with another than the default alignment, the alignment point is the one
            // to compare with the table's coordinates.
            const ZcGePoint3d at = t->isDefaultAlignment() ? t->position() : t->alignmentPoint();
            out.push_back(
                {t->textStringConst(), at.x, at.y, t->height(), t->layerName(), xdata(id)});
            t->close();
        }
        return out;
    }
    std::vector<std::wstring> contents()
    {
        std::vector<std::wstring> out;
        for (const Drawn& d : texts())
            out.push_back(d.text);
        return out;
    }
    // The tests count what is in the whole drawing, so each case must first remove what the case
    // before it drew.
    void clearDrawing()
    {
        for (const ZcDbObjectId& id : entities())
            EXPECT_EQ(SiteUtil::deleteEntity(id), 0);
    }
    // Built anew for each test, but shared by the cases within one: settings a loop leaves behind
    // stay until they are set again.
    CTbl table;
    CTblInfo info;
};

TEST_F(TblDraw, PlacementAndDrawnExtents)
{
    // The default table is 14 by 8 units, so 28 by 16 at scale 2. Placed at (100, 50), TL spans x
    // 100 to 128 and y 34 to 50, BR ends at x = 100 and stands on y = 50, and MM reaches 14 and 8
    // to each side. Case does not matter, an empty alignment acts as TL, and letters after the
    // second are ignored.
    const struct {
        const wchar_t* align;
        double minX, minY, maxX, maxY;
    } cases[] = {
        {L"TL", 100, 34, 128, 50}, {L"BR", 72, 50, 100, 66}, {L"br", 72, 50, 100, 66},
        {L"MM", 86, 42, 114, 58},  {L"", 100, 34, 128, 50},  {L"BRX", 72, 50, 100, 66},
    };
    table.Scale = 2;
    table.YFactor = 1;
    for (const auto& c : cases) {
        // Measuring and drawing must report the same extents; they differ in the entities made,
        // none or 22.
        for (int draw : {0, 1}) {
            SCOPED_TRACE(testing::Message()
                         << "align \"" << host::wideToUtf8(c.align) << "\" draw " << draw);
            clearDrawing();
            std::wcscpy(table.Align, c.align);
            table.DrawATblLine(100, 50, nullptr, draw);
            EXPECT_DOUBLE_EQ(table.DrawMinX, c.minX);
            EXPECT_DOUBLE_EQ(table.DrawMinY, c.minY);
            EXPECT_DOUBLE_EQ(table.DrawMaxX, c.maxX);
            EXPECT_DOUBLE_EQ(table.DrawMaxY, c.maxY);
            EXPECT_EQ(entities().size(), draw ? 22u : 0u);
            EXPECT_EQ(layerColour(L"_TblLine"), 7) << "made even when only measuring";
        }
    }

    // Each drawn line: the table's line placed, on the layer, tagged.
    clearDrawing();
    // The loop left another alignment behind; the numbers below count from the top left corner.
    std::wcscpy(table.Align, L"TL");
    // Squeezes the heights alone: the table now reaches 8 * 2 * 0.5 = 8 below y = 20, so its
    // lowest line is at 12, while x keeps the full scale.
    table.YFactor = 0.5;
    table.DrawATblLine(10, 20, L"MYLINES", 1);
    const std::vector<ZcDbObjectId> lines = testsupport::entitiesOfType(db(), L"LINE");
    ASSERT_EQ(lines.size(), 22u);
    double start[3], end[3];
    ASSERT_EQ(SiteUtil::getLinePts(lines[0], start, end), 0);
    EXPECT_TRUE(near(start[0], 10) && near(start[1], 20 - 1.6) && near(end[0], 24) &&
                near(end[1], 18.4));
    EXPECT_EQ(layerOf(lines[0]), L"MYLINES");
    EXPECT_EQ(xdata(lines[21]), tag({L"SOURCE=4003"}));
    EXPECT_DOUBLE_EQ(table.DrawMinY, 12);

    // No lines: the extents have no value.
    CTbl empty;
    // Extents are marked as having no value instead of collapsing to the insertion point, so a
    // caller can tell an empty table from a tiny one.
    empty.DrawATblLine(1, 2, L"X", 1);
    EXPECT_EQ(empty.DrawMinX, kNoValue);
    EXPECT_EQ(empty.DrawMaxY, kNoValue);
}

TEST_F(TblDraw, TextsOfAStation)
{
    table.Scale = 2;
    table.TextScale = 2;
    table.TextSize = 10;
    table.ZeroMode = 1;
    table.DrawATblText(100, 50, nullptr, info, 1);
    const std::vector<Drawn> got = texts();
    // Asserted because the loop and the tag checks below index the list.
    ASSERT_EQ(got.size(), 10u);
    // Five literal headings, then the five values in the same order: station, ground height,
    // design height, cut and fill. The cut is 0 and shows the zero text.
    const std::vector<std::wstring> want = {L"스테이션", L"지반고",       L"계획고", L"절토",
                                            L"성토",     L"No.156+3.123", L"12.500", L"10.000",
                                            L"_",        L"7.250"};
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].text, want[i]) << i;
        EXPECT_DOUBLE_EQ(got[i].height, 1.4) << i;
        EXPECT_EQ(got[i].layer, L"_TblText") << i;
        // Nothing is left out with this zero mode, so the drawn text i is the table's text i.
        EXPECT_NEAR(got[i].x, 100 + 2 * table.Texts[i]->X, 1e-9) << i;
        EXPECT_NEAR(got[i].y, 50 + 2 * table.Texts[i]->Y, 1e-9) << i;
    }
    // Literals and values carry different source tags, and a value also keeps its template. The
    // station's template holds the formatted station itself.
    EXPECT_EQ(got[0].xdata, tag({L"SOURCE=4002"}));
    EXPECT_EQ(got[5].xdata, tag({L"SOURCE=4010", L"TBL$=$91_(No.156+3.123)"}));
    EXPECT_EQ(got[6].xdata, tag({L"SOURCE=4010", L"TBL$=$95_지반고"}));
    EXPECT_EQ(got[8].xdata, tag({L"SOURCE=4010", L"TBL$=$6_토사"}));
    EXPECT_EQ(table.StaForm, 1);
    EXPECT_EQ(layerColour(L"_TblText"), 7);

    // Half the text size, half the height; a layer of the caller's.
    clearDrawing();
    table.TextSize = 5;
    table.DrawATblText(0, 0, L"MYTEXTS", info, 1);
    EXPECT_DOUBLE_EQ(texts()[0].height, 0.7);
    EXPECT_EQ(texts()[0].layer, L"MYTEXTS");

    // Nothing for a measuring pass or a station without a value.
    clearDrawing();
    table.DrawATblText(0, 0, nullptr, info, 0);
    // No value is not the same as station 0, which VariableValues below expects to be drawn.
    info.Sta = kNoValue;
    table.DrawATblText(0, 0, nullptr, info, 1);
    EXPECT_TRUE(entities().empty());
}

TEST_F(TblDraw, ZeroRule)
{
    // Modes 1 and 2 write the zero text, 0 leaves the text out, and -1 writes the number as it is.
    // A null cut stands for the text left out, which makes nine texts instead of ten.
    const struct {
        int mode;
        const wchar_t* zeroText;
        const wchar_t* cut;
    } cases[] = {{1, L"_", L"_"}, {2, L"-0-", L"-0-"}, {0, L"_", nullptr}, {-1, L"_", L"0.000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        clearDrawing();
        table.ZeroMode = c.mode;
        std::wcscpy(table.ZeroText, c.zeroText);
        table.DrawATblText(0, 0, nullptr, info, 1);
        const std::vector<Drawn> got = texts();
        ASSERT_EQ(got.size(), c.cut ? 10u : 9u);
        EXPECT_EQ(got[3].text, L"절토") << "a literal is never replaced";
        if (c.cut) {
            EXPECT_EQ(got[8].text, c.cut);
        }
        // The texts around a text left out keep their own templates: the
        // fill text carries its own, and the design height none but its
        // own.
        EXPECT_EQ(got[7].xdata, tag({L"SOURCE=4010", L"TBL$=$96_계획고"}));
        // The fill is the last text, at index 9 or, with the cut left out, at 8; taking it from
        // the back covers both.
        EXPECT_EQ(got.back().xdata, tag({L"SOURCE=4010", L"TBL$=$12_노체"}));
    }
}

TEST_F(TblDraw, VariableValues)
{
    // With ground at 12.5 and design at 10.0, variables 94 and 97 both give 2.5 while 98 is zero.
    // The value -7.25 with one decimal must become -7.3: halves round away from zero, where plain
    // printf would give -7.2 for this exactly stored number.
    const struct {
        int varNo, decimals;
        const wchar_t* zeroMode1; // with ZeroMode 1 and ZeroText "Z"
        const wchar_t* zeroModeMinus1;
    } cases[] = {
        {94, 3, L"2.500", L"2.500"},     {95, 2, L"12.50", L"12.50"},
        {96, 0, L"10", L"10"},           {97, 3, L"2.500", L"2.500"},
        {98, 3, L"Z", L"0.000"},         {99, 1, L"3.1", L"3.1"},
        {100, 3, L"Z", L"0.000"},        {55, 3, L"Z", L""},
        {49, 3, L"Z", L"0.000"},         {12, 1, L"-7.3", L"-7.3"},
        {93, 2, L"3123.12", L"3123.12"},
    };
    info.ExtraValue = 3.14159;
    info.Values[12] = -7.25;
    for (int zeroMode : {1, -1}) {
        // A table of its own, without the default texts, so that the drawn contents are just the
        // variables below, in the order they were added.
        CTbl t;
        t.ZeroMode = zeroMode;
        std::wcscpy(t.ZeroText, L"Z");
        for (const auto& c : cases) {
            CTblTxt x;
            x.VarNo = c.varNo;
            x.Decimals = c.decimals;
            std::swprintf(x.Text, 80, L"$%d_v", c.varNo);
            t.AddAText(x);
        }
        clearDrawing();
        t.DrawATblText(0, 0, nullptr, info, 1);
        std::vector<std::wstring> want;
        for (const auto& c : cases) {
            const wchar_t* w = zeroMode > 0 ? c.zeroMode1 : c.zeroModeMinus1;
            // An empty expectation means that no text is drawn at all, so it adds nothing to the
            // list.
            if (*w)
                want.push_back(w);
        }
        EXPECT_EQ(contents(), want) << "zero mode " << zeroMode;
    }

    // A station 0 is a zero value too.
    CTbl t;
    t.ZeroMode = 1;
    CTblTxt x;
    x.VarNo = 90;
    t.AddAText(x);
    // The zero text is not set on this table, so its default appears in place of the station.
    info.Sta = 0;
    clearDrawing();
    t.DrawATblText(0, 0, nullptr, info, 1);
    EXPECT_EQ(contents(), std::vector<std::wstring>{L"_"});
}

TEST(TblStation, StationTexts)
{
    // With an interval of 20, 1523.4 is 76 * 20 + 3.4. Form 0 splits by kilometres, 1 by chains, 2
    // gives the rest alone but the chain when there is no rest, and 3 or an unknown form the whole
    // number. Decimals of -1 or 5 fall back to 2, or to 3 for the whole number. Rounding comes
    // before splitting: 1539.999 leaves 19.999, which would print as 20.00, so it becomes No.77.
    // In the last case the chain number would be 1e25, beyond any 64-bit integer, and the station
    // is written whole.
    const struct {
        double station, interval;
        int decimals, form;
        const wchar_t* text;
    } cases[] = {
        {1523.4, 20, 2, 0, L"1K+523.40"},
        {1523.4, 20, 2, 1, L"No.76+3.40"},
        {1523.4, 20, 2, 2, L"+3.40"},
        {1523.4, 20, 2, 3, L"1523.40"},
        {1520, 20, 2, 1, L"No.76"},
        {1520, 20, 2, 2, L"No.76"},
        {-5, 20, 2, 1, L"No.0-5.00"},
        {-1500, 20, 2, 0, L"-1K-500.00"},
        {3123.123, 20, 3, 1, L"No.156+3.123"},
        {1523.4, 20, 5, 1, L"No.76+3.40"},
        {1523.4, 20, 5, 3, L"1523.400"},
        {1523.4, 20, -1, 0, L"1K+523.40"},
        {1523.4, 20, 0, 1, L"No.76+3"},
        {1523.45678, 20, 4, 2, L"+3.4568"},
        {1523.4, 20, 2, 7, L"1523.40"},
        {0, 20, 2, 0, L"0K+0.00"},
        // A rest that would print as a whole chain or kilometre moves on.
        {1539.999, 20, 2, 1, L"No.77"},
        {1539.999, 20, 2, 2, L"No.77"},
        {1999.9999, 20, 2, 0, L"2K+0.00"},
        {-39.9999, 20, 2, 1, L"No.-2"},
        {1539.99, 20, 2, 1, L"No.76+19.99"},
        // Without a chain length the station is written whole.
        {1523.4, 0, 2, 1, L"1523.40"},
        {1e22, 1e-3, 0, 1, L"10000000000000000000000"},
    };
    for (const auto& c : cases) {
        CString out;
        CTbl::GetStaStr(out, c.station, c.interval, c.decimals, c.form);
        EXPECT_STREQ(out.GetString(), c.text) << c.station << " interval " << c.interval
                                              << " decimals " << c.decimals << " form " << c.form;
    }
}

// The tables saved as a drawing and read by python3-ezdxf: nothing for its
// audit, the layers, the tags with their templates and the extents.
TEST_F(TblDraw, AnotherLibraryReadsTheDrawnTables)
{
    // Skipped, not failed, on a machine without Python or the library.
    if (std::system("/usr/bin/python3 -c \"import ezdxf\" 2>/dev/null") != 0)
        GTEST_SKIP() << "ezdxf is not available";
    table.ZeroMode = 1;
    table.DrawATblLine(100, 50, nullptr, 1);
    table.DrawATblText(100, 50, nullptr, info, 1);
    // The second table goes on a layer of its own, with another scale and alignment, so that its
    // lines can be told from those of the first.
    std::wcscpy(table.Align, L"BR");
    table.Scale = 2;
    table.DrawATblLine(0, 0, L"SHEET", 1);
    table.DrawATblText(0, 0, L"SHEET", info, 1);
    const std::filesystem::path file = dir / "tables.dxf";
    ASSERT_EQ(db()->saveAs(file.wstring().c_str()), Zcad::eOk);

    // Error output is joined to the normal output, so that a Python failure shows up in the
    // message of the exit status check.
    const std::string cmd =
        "/usr/bin/python3 " SUITE_TEST_DATA_DIR "/read_drawing.py " + file.string() + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    ASSERT_EQ(::pclose(p), 0) << out;
    std::istringstream lines(out);
    std::string line;
    int variables = 0, groundHeights = 0, linesOnSheet = 0;
    double minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30;
    bool audited = false;
    while (std::getline(lines, line)) {
        // Searched as wide text because the templates hold Korean; the ASCII parts are searched in
        // the bytes as read.
        const std::wstring w = host::utf8ToWide(line);
        // Finding the word at position 0 means that the line starts with it. The flag makes a
        // missing audit line fail as well.
        if (line.rfind("audit ", 0) == 0) {
            EXPECT_EQ(line, "audit errors 0 fixes 0");
            audited = true;
        }
        if (w.find(L" TEXT ") != std::wstring::npos &&
            w.find(L"SOURCE=4010|TBL$=$") != std::wstring::npos)
            ++variables;
        if (w.find(L"TEXT layer=_TblText xdata=SOURCE=4010|TBL$=$95_지반고 text=12.500") !=
            std::wstring::npos)
            ++groundHeights;
        if (w.find(L" LINE layer=SHEET xdata=SOURCE=4003 ") != std::wstring::npos) {
            ++linesOnSheet;
            double x1, y1, z1, x2, y2, z2;
            const std::size_t s = line.find("start=");
            // All six numbers must be read, z included, though the extents use x and y alone.
            ASSERT_EQ(std::sscanf(line.c_str() + s, "start=%lf,%lf,%lf end=%lf,%lf,%lf", &x1, &y1,
                                  &z1, &x2, &y2, &z2),
                      6);
            minX = std::min({minX, x1, x2});
            maxX = std::max({maxX, x1, x2});
            minY = std::min({minY, y1, y2});
            maxY = std::max({maxY, y1, y2});
        }
    }
    EXPECT_TRUE(audited) << out;
    // Five values in each of the two tables. The ground height is counted on the default layer
    // alone and so appears once.
    EXPECT_EQ(variables, 10);
    EXPECT_EQ(groundHeights, 1);
    EXPECT_EQ(linesOnSheet, 22);
    // The BR table at (0, 0) with scale 2 lies left of and above its point: 14 * 2 = 28 wide and 8
    // * 2 = 16 high.
    EXPECT_DOUBLE_EQ(minX, -28);
    EXPECT_DOUBLE_EQ(minY, 0);
    EXPECT_DOUBLE_EQ(maxX, 0);
    EXPECT_DOUBLE_EQ(maxY, 16);
}

} // namespace
