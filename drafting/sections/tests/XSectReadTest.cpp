// XSectReadTest.cpp - the cross-section set read from section files and
// prepared: stations in order and merged, the lines each kind of reading
// fills or empties, the lines it passes over, the files it refuses, the
// quantity table it takes and the size it gives the table.
#include "CCrossSectE.h"
#include "DnxTestSupport.h"

namespace {

// Every body that file() writes gets this line in front. A file that starts straight with
// "Station" is refused by ReadESC, as the headless file below shows.
const std::string kHeader = "Section data(Surface)\r\n";

using Points = std::vector<std::pair<double, double>>;

// Reduces a line to offset and elevation pairs, so that whole lines compare with one exact test.
// Flag, Sta, V3 and V4 drop out here and are checked on the points themselves where they matter.
Points pointsOf(const std::vector<CXPointE*>& line)
{
    Points out;
    for (const CXPointE* p : line)
        out.emplace_back(p->X, p->Z);
    return out;
}

class XSectRead : public dnxtest::DnxTest {
protected:
    std::wstring file(const std::string& body, const char* name = "sec.ESC")
    {
        return scratch.write(name, kHeader + body);
    }
    std::vector<double> chainages() const
    {
        std::vector<double> out;
        for (const CXStaE* s : set.Stations)
            out.push_back(s->Sta);
        return out;
    }
    CXStaE& at(std::size_t i) { return *set.Stations.at(i); }
    CCrossSectE set;
};

TEST_F(XSectRead, StationsOfAFileStandInOrderAndNearChainagesMerge)
{
    const std::wstring path = file("Station 40\r\n-1,10\r\n1,11\r\n"
                                   "Station 10.000001\r\n-2,20\r\n"
                                   "Station 0\r\n-3,30\r\n"
                                   "Station 10.000004\r\n2,21\r\n");
    // 10.000001 and 10.000004 lie 3e-6 apart and become one station. It keeps the chainage read
    // first and takes the points of both blocks in file order, hence {-2, 20} and then {2, 21}.
    EXPECT_EQ(set.ReadESC(-1, path.c_str()), 1);
    EXPECT_EQ(chainages(), (std::vector<double>{0, 10.000001, 40}));
    EXPECT_EQ(pointsOf(at(1).Ground), (Points{{-2, 20}, {2, 21}}));
    EXPECT_EQ(at(1).Ground[0]->Flag, 1) << "read from a file";
    EXPECT_EQ(at(1).Ground[0]->Sta, 10.000001);
}

TEST_F(XSectRead, TheLinesOfAFileByKindOfReading)
{
    // The station line carries a count of 2 and then two offset and elevation pairs, which only
    // kind -1 stores. Of the lines below it, the one without a comma, the Korean one, the one
    // starting with a letter and the indented one add no point, so two points remain.
    const std::string body = "Station 10 2 -5,100.5,5,100.7\r\n"
                             "12.5,100.3\r\n"
                             "12.5 100.3\r\n"
                             "\xb0\xa1 Korean text\r\n"
                             "C comment\r\n"
                             " indented\r\n"
                             "-1,99,7,8\r\n";
    const struct {
        const char* name;
        int kind;
        Points ground, design;
        int stations;
    } cases[] = {
        {"all: points to the ground, pairs to the design",
         -1,
         {{12.5, 100.3}, {-1, 99}},
         {{-5, 100.5}, {5, 100.7}},
         1},
        {"ground", 0, {{12.5, 100.3}, {-1, 99}}, {}, 1},
        {"design", 1, {}, {{12.5, 100.3}, {-1, 99}}, 1},
        {"stations only", 3, {}, {}, 1},
        {"nothing", 5, {}, {}, 0},
    };
    const std::wstring path = file(body);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CCrossSectE s;
        EXPECT_EQ(s.ReadESC(c.kind, path.c_str()), 1);
        ASSERT_EQ(s.NStations, c.stations);
        // Kind 5 makes no station, so Stations[0] below would read past the end of an empty list.
        if (c.stations == 0)
            continue;
        EXPECT_EQ(pointsOf(s.Stations[0]->Ground), c.ground);
        EXPECT_EQ(pointsOf(s.Stations[0]->Design), c.design);
        EXPECT_EQ(s.Stations[0]->NGround, static_cast<int>(c.ground.size()));
    }
    CCrossSectE s;
    s.ReadESC(-1, path.c_str());
    // A point line with two numbers leaves V3 at 0, while a third and fourth number go to V3 and
    // V4.
    EXPECT_EQ(s.Stations[0]->Ground[0]->V3, 0);
    EXPECT_EQ(s.Stations[0]->Ground[1]->V3, 7);
    EXPECT_EQ(s.Stations[0]->Ground[1]->V4, 8);
}

TEST_F(XSectRead, ReadingAgainAddsOrReplacesByKind)
{
    const std::wstring ground = file("Station 0\r\n-5,1\r\n5,2\r\n");
    const std::wstring design = file("Station 0\r\n-4,3\r\n4,4\r\n", "sec.TSC");
    EXPECT_EQ(set.addXSect(ground.c_str(), nullptr), 1);
    EXPECT_EQ(set.addXSect(ground.c_str(), nullptr), 1);
    // Two readings of two points give 4: equal points from a second reading are not dropped as
    // duplicates.
    EXPECT_EQ(at(0).NGround, 4) << "each reading appends";
    EXPECT_EQ(set.ReadESC(1, design.c_str()), 1);
    EXPECT_EQ(set.ReadESC(1, design.c_str()), 1);
    EXPECT_EQ(pointsOf(at(0).Design), (Points{{-4, 3}, {4, 4}})) << "kind 1 empties first";
    // Kind 0 empties the ground before it reads, so 4 points become 2, and the design read earlier
    // is untouched.
    EXPECT_EQ(set.ReadESC(0, ground.c_str()), 1);
    EXPECT_EQ(at(0).NGround, 2);
    EXPECT_EQ(at(0).NDesign, 2);
}

TEST_F(XSectRead, FilesThatCannotBeReadLeaveTheSetAsItWas)
{
    const std::wstring good = file("Station 0\r\n-5,1\r\n5,2\r\n");
    // The set needs points before the failures. A successful kind 0 reading would empty the
    // ground, so the 2 points left at the end show that a refused file is noticed before anything
    // is cleared.
    ASSERT_EQ(set.ReadESC(-1, good.c_str()), 1);
    const std::wstring missing = (dir / "none.ESC").wstring();
    const std::wstring headless = scratch.write("bad.ESC", "Station 0\r\n-5,1\r\n");
    EXPECT_EQ(set.ReadESC(0, missing.c_str()), 0);
    EXPECT_TRUE(said(L"File Open Error."));
    EXPECT_EQ(set.ReadESC(0, nullptr), 0);
    EXPECT_EQ(count(L"File Open Error."), 2u);
    EXPECT_EQ(set.ReadESC(0, headless.c_str()), 0);
    EXPECT_EQ(count(L"File Open Error."), 2u) << "no header: silently";
    EXPECT_EQ(at(0).NGround, 2);

    CCrossSectE empty;
    // The table path is stored even though the section file cannot be opened and the call returns
    // -1.
    EXPECT_EQ(empty.addXSect(missing.c_str(), L"C:\\tables\\my.tbl"), -1);
    EXPECT_STREQ(empty.TblPath, L"C:\\tables\\my.tbl");
    EXPECT_EQ(empty.SetMinMax(), 0);
}

TEST_F(XSectRead, APreparedSetHasTextsExtentsAndATableSizedToItsSections)
{
    // The file names station 45 first, but at(0) is station 5 after sorting. With an interval of
    // 20, 45 is two whole chains and 5 over, hence "2+5.000".
    const std::wstring path = file("Station 45\r\n-7.5,100\r\n0,101\r\n7.5,103\r\n"
                                   "Station 5 2 -3,99,3,99.5\r\n-2,100\r\n6,104.5\r\n");
    EXPECT_EQ(set.addXSect(path.c_str(), nullptr), 1);
    EXPECT_STREQ(at(0).Info.StaText, L"0+5.000");
    EXPECT_STREQ(at(1).Info.StaText, L"2+5.000");
    EXPECT_EQ(at(1).GroundClZ, 101);
    // The extents span both stations and both lines: the offsets come from station 45, the lowest
    // elevation from the design pair -3,99 of station 5 and the highest from its ground point
    // 6,104.5.
    EXPECT_EQ(set.MinOff, -7.5);
    EXPECT_EQ(set.MaxOff, 7.5);
    EXPECT_EQ(set.MinZ, 99);
    EXPECT_EQ(set.MaxZ, 104.5);
    // The built-in table and its items.
    EXPECT_EQ(set.Tbl->NLines, 22);
    EXPECT_EQ(set.Tbl->GetNoByFlag(1), 6);
    EXPECT_EQ(set.Tbl->StaInterval, 20);
    const double defW = set.Tbl->MaxX - set.Tbl->MinX, defH = set.Tbl->MaxY - set.Tbl->MinY;
    // The set's table: 15 x 0.3 = 4.5, cut to 4; the stations': 15 / 3.
    EXPECT_EQ(set.Opt.TblWidth, 4);
    // The height follows the width in the proportions of the built-in table and is then cut to a
    // whole number; the stations' heights below keep their fraction.
    EXPECT_EQ(set.Opt.TblHeight, std::trunc(defH * 4 / defW));
    for (const CXStaE* s : set.Stations) {
        EXPECT_EQ(s->Opt.TblWidth, 5);
        EXPECT_DOUBLE_EQ(s->Opt.TblHeight, defH * 5 / defW);
        EXPECT_STREQ(s->Opt.TblAlign, L"TM");
    }
    // The table's scale follows the stations' width of 5, not the set's width of 4.
    EXPECT_DOUBLE_EQ(set.Tbl->Scale, 5 / defW);
    EXPECT_STREQ(set.Tbl->Align, L"TM");
    EXPECT_STREQ(set.EscLayer, L"_ESC");
    EXPECT_EQ(layerColour(L"_TSC"), 3);
}

TEST_F(XSectRead, ATableDefinitionIsUsedWhenItHasLinesElseTheBuiltInOne)
{
    // Three lines are enough for a table with an extent both ways: 4 wide and 2 high.
    CTbl own;
    own.AddALine(DP4(0, 0, 4, 0));
    own.AddALine(DP4(0, -2, 4, -2));
    own.AddALine(DP4(0, 0, 0, -2));
    own.GetDefaultCalcName();
    const std::wstring withLines = (dir / "own.tbl").wstring();
    ASSERT_EQ(own.WriteTableInfo(withLines.c_str()), 1);
    // This definition has calculation items and a text but no line, so the number of lines alone
    // decides between it and the built-in table.
    CTbl bare;
    bare.GetDefaultCalcName();
    CTblTxt t;
    t.VarNo = 95;
    bare.AddAText(t);
    const std::wstring withoutLines = (dir / "bare.tbl").wstring();
    ASSERT_EQ(bare.WriteTableInfo(withoutLines.c_str()), 1);

    const std::wstring path = file("Station 0\r\n-6,1\r\n6,2\r\n");
    CCrossSectE a, b;
    ASSERT_EQ(a.addXSect(path.c_str(), withLines.c_str()), 1);
    EXPECT_EQ(a.Tbl->NLines, 3);
    EXPECT_EQ(a.Tbl->GetNoByFlag(2), 12);
    // A definition without lines would give a table of no size.
    ASSERT_EQ(b.addXSect(path.c_str(), withoutLines.c_str()), 1);
    EXPECT_EQ(b.Tbl->NLines, 22);
    EXPECT_TRUE(std::isfinite(b.Tbl->YFactor));
}

TEST_F(XSectRead, SectionsWithoutWidthGetTheLeastTable)
{
    // Both points stand at offset 0, so the section is 0 wide. 0 x 0.3 for the set and 0 / 3 for
    // the station are both raised to 1.
    const std::wstring path = file("Station 0\r\n0,1\r\n0,2\r\n");
    ASSERT_EQ(set.addXSect(path.c_str(), nullptr), 1);
    EXPECT_EQ(set.Opt.TblWidth, 1);
    EXPECT_GT(set.Opt.TblHeight, 0);
    // A width of 0 carried into the scale or the factor would show here as zero, infinity or not a
    // number.
    EXPECT_TRUE(std::isfinite(set.Tbl->Scale) && set.Tbl->Scale > 0);
    EXPECT_TRUE(std::isfinite(set.Tbl->YFactor) && set.Tbl->YFactor > 0);
    EXPECT_EQ(at(0).Opt.TblWidth, 1);
}

} // namespace
