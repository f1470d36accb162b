// XSectTest.cpp - the cross-section set and its stations: stations kept in
// order and merged, deep copies and clearing, points added and removed,
// station texts and centre points, extents on a grid, elevations along a
// line, and the quantities of a station's table; cut and fill are compared
// with shapely (python3-shapely, an independent geometry library).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <unistd.h>

#include "CCrossSectE.h"
#include "DnxTestSupport.h"

namespace {

// GetElev and CalcCutFill2 report this text for a kind that is neither line, and GetElev also for
// lists that are too short. Tests count its appearances, so the wording has to match exactly.
const std::wstring kWrongData = L"데이타 지정이 잘못되었습니다.";

using Line = std::vector<std::pair<double, double>>; // offset, elevation

// Appends the points in the order given, since position -1 means the end. Sta is copied into each
// point, so a test that needs it sets it beforehand. flags is either empty, which marks all points
// 1, or at least as long as line, because it is indexed without a check.
void fill(CXStaE& s, const Line& line, int kind, std::vector<int> flags = {})
{
    for (std::size_t i = 0; i < line.size(); ++i)
        s.AddXPoint(s.Sta, line[i].first, line[i].second, 0, 0, flags.empty() ? 1 : flags[i], -1,
                    -1, kind);
}

std::vector<double> chainages(const CCrossSectE& set)
{
    std::vector<double> out;
    for (const CXStaE* s : set.Stations)
        out.push_back(s->Sta);
    return out;
}

class XSect : public dnxtest::DnxTest {};

// ---- The set -------------------------------------------------------------------

TEST_F(XSect, StationsStandInAscendingChainageAndNearOnesAreOne)
{
    // Seven chainages give five stations: 10.000004 joins 10.000001, and 39.999995 joins 40. The
    // first value to arrive stays as the station's chainage.
    CCrossSectE set;
    for (double c : {40.0, 0.0, 20.0, 10.000001, 10.000004, 39.999995, 60.0})
        set.AddStation(c);
    EXPECT_EQ(chainages(set), (std::vector<double>{0.0, 10.000001, 20.0, 40.0, 60.0}));
    EXPECT_EQ(set.NStations, 5);
    // 40 and 39.999995 lie within 1e-5: the later one is the earlier station.
    EXPECT_EQ(set.AddStation(40.0), 3);
    // For a chainage that is already there, AddStation returns the index of the existing station,
    // here the second one, and adds nothing.
    EXPECT_EQ(set.AddStation(10.000004), 1);
    // A new station takes the set's options, its table alignment included.
    EXPECT_STREQ(set.Stations[0]->Opt.TblAlign, L"TM");
    EXPECT_EQ(set.Stations[0]->Opt.TblTextSize, 5.0);
    // A station made outside a set starts from its own defaults, so its alignment differs from
    // that of a station the set made.
    EXPECT_STREQ(CXStaE().Opt.TblAlign, L"TL");
}

TEST_F(XSect, ANewSetHasItsDefaultsAndADefinedLayoutOrder)
{
    CCrossSectE* set = CreateCCrossSectE();
    ASSERT_NE(set, nullptr);
    EXPECT_NE(set->Tbl, nullptr);
    EXPECT_EQ(set->ZRefMode, 0);
    EXPECT_EQ(set->ByColumns, 0);
    EXPECT_EQ(set->Reserved7, 0);
    EXPECT_EQ(set->Opt.TblTextSize, 5.0);
    EXPECT_EQ(set->Opt.RodEnd, 1.0);
    EXPECT_EQ(set->Cols, 5);
    EXPECT_EQ(set->StaInterval, 20.0);
    DeleteCCrossSectE(set);
    // Deleting a null set is allowed and does nothing that a test could notice.
    DeleteCCrossSectE(nullptr);
}

TEST_F(XSect, CopiesOwnTheirStationsPointsAndTable)
{
    CCrossSectE set;
    CXStaE& s = *set.Stations[static_cast<std::size_t>(set.AddStation(20.0))];
    fill(s, {{-5, 100}, {5, 101}}, 0);
    fill(s, {{-4, 99}, {4, 99}}, 1);
    // The copies need a table with content, so that clearing theirs can be told apart from
    // clearing the source's.
    set.Tbl->SetTableInfo();
    set.ZRefMode = 2;

    CCrossSectE copy(set);
    CCrossSectE assigned;
    // The target already holds a station at 5. Finding one station after the assignment shows that
    // the old contents are replaced and not joined with the new.
    assigned.AddStation(5.0);
    assigned = set;
    for (CCrossSectE* c : {&copy, &assigned}) {
        ASSERT_EQ(c->NStations, 1);
        EXPECT_NE(c->Stations[0], set.Stations[0]);
        EXPECT_NE(c->Stations[0]->Ground[0], s.Ground[0]);
        EXPECT_NE(c->Tbl, set.Tbl);
        EXPECT_EQ(c->Tbl->NLines, 22);
        EXPECT_EQ(c->ZRefMode, 2);
        EXPECT_EQ(c->Stations[0]->NDesign, 2);
        // These writes go through the copy, and the source is checked after the loop. The second
        // pass also finds 22 lines and its own point, although the first pass has just cleared the
        // table of the other copy.
        c->Stations[0]->Ground[0]->Z = 0;
        c->Tbl->ClearTblLine();
    }
    EXPECT_EQ(s.Ground[0]->Z, 100);
    EXPECT_EQ(set.Tbl->NLines, 22);

    // The station starts with elevation 100 from s and takes 0 from the copy changed above. The
    // value shows that the assignment happened, and the differing pointers show that the points
    // were duplicated.
    CXStaE station(s);
    station = *copy.Stations[0];
    EXPECT_EQ(station.Ground[0]->Z, 0);
    EXPECT_NE(station.Ground[0], copy.Stations[0]->Ground[0]);
}

TEST_F(XSect, ClearingKeepsTheLayoutChoicesAndGivesANewEmptyTable)
{
    CCrossSectE set;
    set.AddStation(1.0);
    set.Tbl->SetTableInfo();
    // Each member gets a value other than the one a new set has, so that a member which survives
    // the clearing differs from one that was reset.
    set.ZRefMode = 1;
    set.ByColumns = 1;
    set.Reserved7 = 9;
    set.HScale = 5;
    set.SetLayer();
    set.XSectClear();
    EXPECT_EQ(set.NStations, 0);
    EXPECT_TRUE(set.Stations.empty());
    // The cleared set has a table object but no lines in it. SetTableInfo has to run again before
    // the built-in table is there.
    EXPECT_EQ(set.Tbl->NLines, 0);
    EXPECT_EQ(set.Tbl->NTexts, 0);
    EXPECT_EQ(set.ZRefMode, 1);
    EXPECT_EQ(set.ByColumns, 1);
    EXPECT_EQ(set.Reserved7, 9);
    EXPECT_EQ(set.HScale, 1.0);
    // Clearing does not lead back to the state of a new set: the text size is 10 here and 5 after
    // construction.
    EXPECT_EQ(set.Opt.TblTextSize, 10.0);
    // The layer names are emptied too, so SetLayer is needed again before the names are used.
    EXPECT_EQ(set.EscLayer[0], 0);
}

TEST_F(XSect, LayersAreNamedAndMadeWithTheirColours)
{
    CCrossSectE set;
    // One call both fills the name members and creates the layers with their colours.
    EXPECT_EQ(set.SetLayer(), 1);
    const std::pair<const wchar_t*, int> layers[] = {
        {L"_ESC", 1}, {L"_TSC", 3}, {L"_CL", 7}, {L"_POLE", 1}};
    for (const auto& [name, colour] : layers)
        EXPECT_EQ(layerColour(name), colour) << name;
    EXPECT_STREQ(set.EscLayer, L"_ESC");
    EXPECT_STREQ(set.PoleLayer, L"_POLE");

    // Six different values make an exchanged pair of outputs visible in the comparison below.
    set.RefX = 1;
    set.RefY = 2;
    set.SheetMinX = 3;
    set.SheetMinY = 4;
    set.SheetMaxX = 5;
    set.SheetMaxY = 6;
    double v[6];
    EXPECT_EQ(set.getXSectMinMax(v[0], v[1], v[2], v[3], v[4], v[5]), 1);
    EXPECT_EQ(std::vector<double>(v, v + 6), (std::vector<double>{1, 2, 3, 4, 5, 6}));
}

// ---- Points of a station ---------------------------------------------------------

TEST_F(XSect, PointsAreAddedInsertedClearedAndRemovedByFlag)
{
    CXStaE s;
    CXPointE p;
    p.X = 1;
    p.Z = 2;
    p.Flag = 1;
    EXPECT_EQ(s.AddXPoint(p, 0), 1);
    p.X += 0.000009;
    EXPECT_EQ(s.AddXPoint(p, 0), 0) << "within 1e-5 in X and Z is the same point";
    // The offset is still within 1e-5 of the first point, but the elevation now differs by 2e-5.
    // Both have to be close for a point to count as a duplicate, so this one is added.
    p.Z += 0.00002;
    EXPECT_EQ(s.AddXPoint(p, 0), 1);
    // Kind 7 is neither line: the call returns 1 all the same, and the two counts below show that
    // nothing was stored. A return of 1 is therefore no proof that a point was added.
    EXPECT_EQ(s.AddXPoint(p, 7), 1);
    EXPECT_EQ(s.NGround, 2);
    EXPECT_EQ(s.NDesign, 0);

    // Positions: appended when negative or past the end, else before it.
    s.AddXPoint(0, 10, 0, 0, 0, 1, -1, -1, 1);
    s.AddXPoint(0, 30, 0, 0, 0, -1, -1, 99, 1);
    s.AddXPoint(0, 20, 0, 0, 0, -2, -1, 1, 1);
    s.AddXPoint(0, 10, 0, 0, 0, -1, -1, 0, 1); // no duplicate test
    // The line grows as 10, then 10 30 because 99 is past the end, then 10 20 30 by inserting
    // before position 1, then 10 10 20 30 by inserting before position 0.
    ASSERT_EQ(s.NDesign, 4);
    std::vector<double> xs;
    for (const CXPointE* d : s.Design)
        xs.push_back(d->X);
    EXPECT_EQ(xs, (std::vector<double>{10, 10, 20, 30}));

    // Removes the points flagged -1, which are 30 and the 10 inserted last. The first 10 with flag
    // 1 and the 20 with flag -2 stay.
    EXPECT_TRUE(s.ResetPtsOri(1));
    ASSERT_EQ(s.NDesign, 2);
    EXPECT_EQ(s.Design[0]->Flag, 1);
    EXPECT_EQ(s.Design[1]->Flag, -2);
    EXPECT_TRUE(s.delESCByFlag(-2, 1));
    EXPECT_EQ(s.NDesign, 1);
    EXPECT_TRUE(s.ResetPtsOri(0)) << "the read points stay";
    EXPECT_EQ(s.NGround, 2);

    // Kind 3 clears nothing: two ground points and one design point are still there. Kind 0 then
    // empties the ground alone.
    s.EscClear(3);
    EXPECT_EQ(s.NGround + s.NDesign, 3);
    s.EscClear(0);
    EXPECT_EQ(s.NGround, 0);
    EXPECT_EQ(s.NDesign, 1);
    s.Sta = 7;
    s.GroundClZ = 3;
    // staclear keeps the chainage but drops the points and the centre values and puts the options
    // back to those of a station without a set.
    s.staclear();
    EXPECT_EQ(s.Sta, 7);
    EXPECT_EQ(s.NDesign, 0);
    EXPECT_EQ(s.GroundClZ, 0);
    EXPECT_STREQ(s.Opt.TblAlign, L"TL");
}

TEST_F(XSect, ABoxHitIncludesItsBounds)
{
    // The comparison has no tolerance: 10 is inside and 10.000001 is outside.
    CXStaE s;
    s.BoxMinX = 0;
    s.BoxMinY = 0;
    s.BoxMaxX = 10;
    s.BoxMaxY = 5;
    EXPECT_TRUE(s.Selected(0, 0));
    EXPECT_TRUE(s.Selected(10, 5));
    EXPECT_FALSE(s.Selected(10.000001, 2));
    EXPECT_FALSE(s.Selected(5, -0.1));
}

// ---- Station texts and centre points ---------------------------------------------

TEST_F(XSect, StationTextsByChainInterval)
{
    // The chain is the quotient cut toward zero and the rest keeps the sign of the chainage: -45
    // by 20 gives -2 and -5, printed as "-2+5.000". For -5 the chain is 0 and cannot carry a sign,
    // so the text has to supply it. 1e12 by 20 is 5e10, too large for an int chain, so the plain
    // chainage is printed.
    const struct {
        double chainage, interval;
        const wchar_t* text;
        int chain;
        double rest;
    } cases[] = {
        {45, 20, L"2+5.000", 2, 5},
        {40, 20, L"2", 2, 0},
        {5, 20, L"0+5.000", 0, 5},
        {123.4567, 100, L"1+23.457", 1, 23.4567},
        // Before the start the sign stands in front and the rest is
        // positive.
        {-5, 20, L"-0+5.000", 0, -5},
        {-45, 20, L"-2+5.000", -2, -5},
        {-40, 20, L"-2", -2, 0},
        {1e12, 20, L"1000000000000.000", 0, 1e12},
        // A rest that prints as the interval carries into the next chain;
        // the chain and the rest of the record stay as computed.
        {59.9996, 20, L"3+0.000", 2, 19.9996},
        {39.99999, 20, L"2+0.000", 1, 19.99999},
        {1999.9996, 1000, L"2+0.000", 1, 999.9996},
        {60.0004, 20, L"3+0.000", 3, 0.0004},
        {60, 20, L"3", 3, 0},
        {-0.0004, 20, L"-0+0.000", 0, -0.0004},
        {-39.9996, 20, L"-2+0.000", -1, -19.9996},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chainage);
        CXStaE s;
        // A leftover quantity has to be gone after the call. setStaInfo therefore belongs before
        // the filling of the table values, as it would wipe results written earlier.
        s.Info.Values[3] = 9;
        s.setStaInfo(c.chainage, c.interval);
        EXPECT_STREQ(s.Info.StaText, c.text);
        EXPECT_EQ(s.Info.ChainNo, c.chain);
        EXPECT_NEAR(s.Info.ChainRest, c.rest, 1e-9);
        EXPECT_EQ(s.Info.Sta, c.chainage);
        EXPECT_EQ(s.Info.Values[3], 0);
    }
    CXStaE s;
    s.Info.ChainNo = 4;
    // An interval of 0 cannot divide the chainage, so the call leaves the chain number as it was.
    s.setStaInfo(45, 0);
    EXPECT_EQ(s.Info.ChainNo, 4) << "no interval: no station text";
}

TEST_F(XSect, TheCentrePointOfALine)
{
    // The first case interpolates between -2 and 3: 101 + 2 x 3 / 5 = 102.2. In the third case a
    // point 5e-8 from the centre counts as being on it and gives 7 exactly; interpolation there
    // would be off by about 1.5e-7, which the tolerance of 1e-9 would show. A line wholly on one
    // side gives its point nearest the centre, and the offset is then not 0.
    const struct {
        const char* name;
        Line line;
        double x, z;
    } cases[] = {
        {"crossing between two points", {{-5, 100}, {-2, 101}, {3, 104}, {8, 104}}, 0, 102.2},
        {"a point on the centre", {{-2, 1}, {0, 7}, {2, 3}}, 0, 7},
        {"a point within 1e-7 of the centre", {{-2, 1}, {5e-8, 7}, {2, 3}}, 0, 7},
        {"wholly left: its last point", {{-9, 1}, {-4, 2}, {-1, 3}}, -1, 3},
        {"wholly right: its first point", {{1, 5}, {4, 2}, {9, 3}}, 1, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int kind : {0, 1}) {
            CXStaE s;
            fill(s, c.line, kind);
            s.setStaInfo(10, 20);
            EXPECT_NEAR(kind == 0 ? s.GroundClX : s.DesignClX, c.x, 1e-12);
            EXPECT_NEAR(kind == 0 ? s.GroundClZ : s.DesignClZ, c.z, 1e-9);
            EXPECT_NEAR(kind == 0 ? s.Info.GroundZ : s.Info.DesignZ, c.z, 1e-9);
        }
    }
    // A line from left to right of the centre without a crossing sets nothing.
    CXStaE s;
    s.GroundClX = 7;
    fill(s, {{-3, 1}, {4, 2}, {-1, 9}}, 0);
    s.setStaInfo(10, 20);
    EXPECT_EQ(s.GroundClX, 0) << "crossing from -3 to 4";

    // One point: the table elevation and one centre member become 0.
    CXStaE one;
    one.GroundClX = one.GroundClZ = one.DesignClX = one.DesignClZ = 5;
    fill(one, {{2, 100}}, 0);
    fill(one, {{3, 90}}, 1);
    one.setStaInfo(10, 20);
    EXPECT_EQ(one.GroundClX, 0);
    EXPECT_EQ(one.GroundClZ, 5);
    EXPECT_EQ(one.DesignClX, 5);
    EXPECT_EQ(one.DesignClZ, 0);
    EXPECT_EQ(one.Info.GroundZ, 0);
}

// ---- Extents ---------------------------------------------------------------------

TEST_F(XSect, ExtentsWidenToTheGridWhenAsked)
{
    // Snapping needs GridSnap and GridMode both set to 1. The minimum goes down and the maximum up
    // to a multiple of the spacing, so the extents never shrink: by 2, -3.1 becomes -4 and 7.2
    // becomes 8. By 0.0011, -3.1 is 2818.18 steps and goes to 2819, which is -3.1009.
    const struct {
        const char* name;
        int snap, mode;
        double gx, gy;
        double minX, maxX, minZ, maxZ;
    } cases[] = {
        {"no snap", 0, 1, 2, 1, -3.1, 7.2, 100.2, 103.7},
        {"snap in another mode", 1, 0, 2, 1, -3.1, 7.2, 100.2, 103.7},
        {"snap to 2 by 1", 1, 1, 2, 1, -4, 8, 100, 104},
        {"spacings of 0.001 and less are not snapped", 1, 1, 0.001, 0, -3.1, 7.2, 100.2, 103.7},
        // A walk in steps of the spacing would take a billion steps here.
        {"a fine grid", 1, 1, 0.0011, 0.0011, -3.1009, 7.2006, 100.199, 103.7003},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CXStaE s;
        // The offsets of the extents come from the ground and the highest elevation from the
        // design, so both lines have to be counted.
        fill(s, {{-3.1, 100.2}, {7.2, 101}}, 0);
        fill(s, {{-1, 103.7}, {1, 102}}, 1);
        s.Opt.GridSnap = c.snap;
        s.Opt.GridMode = c.mode;
        s.Opt.GridX = c.gx;
        s.Opt.GridY = c.gy;
        EXPECT_TRUE(s.SetMinMax());
        EXPECT_NEAR(s.DataMinX, c.minX, 1e-9);
        EXPECT_NEAR(s.DataMaxX, c.maxX, 1e-9);
        EXPECT_NEAR(s.DataMinZ, c.minZ, 1e-9);
        EXPECT_NEAR(s.DataMaxZ, c.maxZ, 1e-9);
    }
    // One-point lines and points without a value add nothing.
    CXStaE s;
    // The lone ground point at -50 does not widen the extents. The design point without an
    // elevation is skipped together with its offset -2, which leaves 2 as the least offset.
    fill(s, {{-50, 1}}, 0);
    fill(s, {{-2, kNoValue}, {2, 5}, {3, 6}}, 1);
    s.SetMinMax();
    EXPECT_EQ(s.DataMinX, 2);
    EXPECT_EQ(s.DataMaxZ, 6);
    CXStaE empty;
    // With nothing to measure the extents stay at kNoValue, which a caller has to test for before
    // using them as coordinates.
    empty.SetMinMax();
    EXPECT_EQ(empty.DataMinX, kNoValue);
}

// ---- Elevations ------------------------------------------------------------------

TEST_F(XSect, ElevationsAlongALineAreClampedAtItsEnds)
{
    // Between points the elevation is interpolated: 2.5 lies halfway from 100 to 110 and gives
    // 105. Beyond the ends the end elevation is held and the slope is not continued, so -3 gives
    // 100 and 12 gives 105.
    CXStaE s;
    fill(s, {{0, 100}, {5, 110}, {10, 105}}, 0);
    const struct {
        double x, z;
    } cases[] = {{-3, 100}, {0, 100}, {2.5, 105}, {5, 110}, {7.5, 107.5}, {10, 105}, {12, 105}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(s.GetElev(c.x, 0), c.z) << c.x;
    // An empty line gives kNoValue without a message, so the value is the only sign of it.
    EXPECT_EQ(s.GetElev(1, 1), kNoValue) << "an empty line";
    EXPECT_FALSE(said(kWrongData));
    fill(s, {{4, 90}}, 1);
    // A single point gives its elevation at any offset, even though the form that takes lists,
    // used below, refuses a single offset.
    EXPECT_EQ(s.GetElev(-100, 1), 90) << "a one-point line";

    // Too few offsets, too few elevations, a kind of neither line.
    EXPECT_EQ(s.GetElev(3, {0}, {1}), kNoValue);
    EXPECT_EQ(s.GetElev(3, {0, 5, 10}, {1, 2}), kNoValue);
    EXPECT_EQ(s.GetElev(3, 2), kNoValue);
    EXPECT_EQ(count(kWrongData), 3u);
}

TEST_F(XSect, PointsOnALineThroughTwoPoints)
{
    CXStaE s;
    // With wantZ the value v is an offset and the result an elevation; without it, v is an
    // elevation and the result an offset. A level line asked for an offset returns that of its
    // first point, here 1, and an upright one asked for an elevation returns the first, also 1.
    // Two points that practically coincide define no line and give kNoValue.
    const struct {
        double x1, z1, x2, z2, v;
        bool wantZ;
        double expected;
    } cases[] = {
        {0, 0, 10, 5, 4, true, 2},         {0, 0, 10, 5, 2, false, 4},
        {-2, 101, 3, 104, 0, true, 102.2}, {1, 7, 9, 7, 3, true, 7},
        {1, 7, 9, 7, 3, false, 1},         {4, 1, 4, 9, 3, true, 1},
        {4, 1, 4, 9, 3, false, 4},         {4, 1, 4 + 1e-8, 1 + 1e-8, 3, true, kNoValue},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(s.PtOnLine(c.x1, c.z1, c.x2, c.z2, c.v, c.wantZ), c.expected, 1e-9);
}

// ---- Areas ------------------------------------------------------------------------

TEST_F(XSect, CutAndFillOfAStation)
{
    // Ground peaks 3 above a level design: cut 0.5 x 15 x 3, fill two
    // triangles 2.5 long and 1 deep.
    CXStaE s;
    s.Sta = 12.5;
    fill(s, {{-10, 100}, {0, 104}, {10, 100}}, 0);
    fill(s, {{-10, 101}, {10, 101}}, 1);
    // This finds the ground elevation at the centre, 104, which is the level that mode 0 of
    // CalcGLArea refers to below.
    s.setStaInfo(s.Sta, 20);
    // Starting from -1 shows that the call writes both results, as an area is not negative.
    double cut = -1, fill_ = -1;
    EXPECT_TRUE(s.CalcCutFill2(0, 1, cut, fill_));
    EXPECT_NEAR(cut, 22.5, 1e-9);
    EXPECT_NEAR(fill_, 2.5, 1e-9);
    // Exchanging the two kinds exchanges cut and fill: the 2.5 that was fill is now cut.
    EXPECT_TRUE(s.CalcCutFill2(1, 0, cut, fill_));
    EXPECT_NEAR(cut, 2.5, 1e-9);

    // Against the level line through the centre (104) and the line joining
    // the ends (100).
    double above = -1, below = -1;
    // The ground is a triangle 20 wide and 4 high, with an area of 40. Seen from its peak, the two
    // corners below the level also add up to 40; seen from the line joining its ends, the triangle
    // lies wholly above.
    EXPECT_TRUE(s.CalcGLArea(0, above, below));
    EXPECT_NEAR(above, 0, 1e-9);
    EXPECT_NEAR(below, 40, 1e-9);
    EXPECT_TRUE(s.CalcGLArea(1, above, below));
    EXPECT_NEAR(above, 40, 1e-9);
    EXPECT_NEAR(below, 0, 1e-9);
}

TEST_F(XSect, GapMarkersLeaveTheirStretchOutOfCutAndFill)
{
    CXStaE gapped, plain;
    const Line ground = {{-10, 100}, {-3, 103}, {4, 99}, {10, 101}};
    fill(gapped, ground, 0);
    fill(plain, ground, 0);
    // Points 2 to 4, the two markers flagged -2 and the point between them, are left out. The rest
    // is joined straight from -4 to 10, so the gap is bridged and its width still counts in the
    // areas. Elevations 0 and 500 would change the result grossly if one of these points were
    // used.
    fill(gapped, {{-10, 101}, {-4, 101}, {-3, 0}, {0, 500}, {3, 0}, {10, 100}}, 1,
         {1, 1, -2, 1, -2, 1});
    fill(plain, {{-10, 101}, {-4, 101}, {10, 100}}, 1);
    double a[2], b[2];
    EXPECT_TRUE(gapped.CalcCutFill2(0, 1, a[0], a[1]));
    EXPECT_TRUE(plain.CalcCutFill2(0, 1, b[0], b[1]));
    EXPECT_DOUBLE_EQ(a[0], b[0]);
    EXPECT_DOUBLE_EQ(a[1], b[1]);
}

TEST_F(XSect, AreasThatCannotBeComputedSayWhy)
{
    CXStaE s;
    s.Sta = 12.5;
    fill(s, {{-10, 100}, {10, 100}}, 0);
    fill(s, {{-10, 101}}, 1);
    double a = -1, b = -1;
    // The same line twice or a kind other than 0 and 1 is refused. Both results are reset to -1 on
    // each pass, so the zero sum comes from that call and not from the one before.
    for (auto [x, y] : {std::pair{0, 0}, {1, 1}, {0, 2}, {-1, 1}}) {
        a = b = -1;
        EXPECT_FALSE(s.CalcCutFill2(x, y, a, b));
        EXPECT_EQ(a + b, 0);
    }
    EXPECT_EQ(count(kWrongData), 4u);

    // The kinds are right here but the design has one point. That gives a different message, with
    // the chainage to four decimals.
    EXPECT_FALSE(s.CalcCutFill2(0, 1, a, b));
    EXPECT_TRUE(said(L"\n12.5000 스테이션은 데이타 량이 부족해 물량을 계산하지 않았습니다."));
    // Lines side by side do not enclose anything.
    fill(s, {{20, 101}}, 1);
    // The point just added and the earlier one both carry flag 1, so this empties the design. The
    // next line then puts it at offsets 20 to 30, clear of the ground, which ends at 10.
    s.delESCByFlag(1, 1);
    fill(s, {{20, 101}, {30, 101}}, 1);
    a = b = -1;
    EXPECT_FALSE(s.CalcCutFill2(0, 1, a, b));
    EXPECT_EQ(a + b, 0);
    EXPECT_TRUE(said(L"\n12.5000 스테이션은 물량을 계산하지 못했습니다."));

    // A station without points can still name itself in the message, because the text uses Sta and
    // needs no call of setStaInfo.
    CXStaE bare;
    bare.Sta = 3;
    EXPECT_FALSE(bare.CalcGLArea(1, a, b));
    EXPECT_TRUE(said(L"\n3.0000 스테이션은 데이타 량이 부족해 물량을 계산하지 않았습니다."));
}

TEST_F(XSect, TheTableValuesOfAStationByCalculationCode)
{
    CCrossSectE set;
    // The items have to be in the table before it is filled, since each value is stored at the
    // position of its item. The table needs no lines for this.
    set.Tbl->GetDefaultCalcName();
    CXStaE& s = *set.Stations[static_cast<std::size_t>(set.AddStation(40))];
    fill(s, {{-10, 100}, {0, 104}, {10, 100.5}}, 0);
    fill(s, {{-10, 101}, {10, 101.5}}, 1);
    // The order matters: setStaInfo finds the centre elevations and empties the values, and
    // FillTableValues then writes them.
    s.setStaInfo(40, 20);
    set.FillTableValues(0);
    double cut, fill_, levelAbove, levelBelow, chordAbove, chordBelow;
    ASSERT_TRUE(s.CalcCutFill2(0, 1, cut, fill_));
    ASSERT_TRUE(s.CalcGLArea(0, levelAbove, levelBelow));
    ASSERT_TRUE(s.CalcGLArea(1, chordAbove, chordBelow));
    // The centre lies midway between the ends at -10 and 10, so the joining line passes at (100 +
    // 100.5) / 2 = 100.25.
    const double chordAtCentre = 100.25;
    // The first six values are compared with the area calls made directly on the station. 1004 is
    // the height of the ground centre above the joining line, 104 - 100.25 = 3.75. 1005 to 1008
    // are the end elevations, left before right and ground before design.
    const struct {
        int code;
        double value;
    } cases[] = {
        {1, cut},
        {2, fill_},
        {3, levelAbove},
        {4, levelBelow},
        {5, chordAbove},
        {6, chordBelow},
        {1001, 104},
        {1003, 0},
        {1002, chordAtCentre},
        {1004, 104 - chordAtCentre},
        {1005, 100},
        {1006, 100.5},
        {1007, 101},
        {1008, 101.5},
    };
    for (const auto& c : cases) {
        const int at = set.Tbl->GetNoByFlag(c.code);
        // A code that is not in the table gives a negative position, which must not be used as an
        // index into Values.
        ASSERT_GE(at, 0) << c.code;
        EXPECT_NEAR(s.Info.Values[at], c.value, 1e-9) << c.code;
    }
    EXPECT_NE(levelBelow, chordBelow) << "the two references differ";
    EXPECT_EQ(s.Info.Values[11], 0) << "the item without a code";
}

// ---- Cut and fill against shapely --------------------------------------------------

std::vector<std::string> shapelyAnswers(const std::vector<std::string>& cases)
{
    // Questions go to the script one to a line and answers come back one to a line in the same
    // order. The position is the only link between them, so a lost line would shift all answers
    // after it.
    std::vector<std::string> answers;
    // The process number keeps test processes running at the same time from writing to one
    // another's file.
    const std::string input =
        ::testing::TempDir() + "xsect_area_cases_" + std::to_string(getpid()) + ".txt";
    {
        // The stream is closed at the end of this block. Without that, the script could start
        // reading while part of the input was still in the buffer.
        std::ofstream out(input);
        for (const std::string& c : cases)
            out << c << '\n';
    }
    const std::string command = std::string("/usr/bin/python3 ") + SUITE_SOURCE_DIR +
                                "/drafting/tests/shapely_areas.py < " + input;
    FILE* pipe = popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    if (!pipe)
        return answers;
    std::string text;
    char buffer[4096];
    while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
        text.append(buffer, got);
    // pclose waits for the script and returns its exit status, so a script that fails halfway is
    // noticed even if it has printed some answers.
    EXPECT_EQ(pclose(pipe), 0);
    std::remove(input.c_str());
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        answers.push_back(line);
    EXPECT_EQ(answers.size(), cases.size());
    return answers;
}

std::string textOf(const Line& line)
{
    std::ostringstream out;
    // Seventeen significant digits bring a double back unchanged, so both sides work on the same
    // coordinates and rounding in the text adds no difference.
    out.precision(17);
    for (const auto& [x, z] : line)
        out << x << ' ' << z << ' ';
    return out.str();
}

TEST_F(XSect, CutAndFillEqualShapelysAreasBetweenTheLines)
{
    if (std::system("/usr/bin/python3 -c 'import shapely' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-shapely is not installed";
    // The fixed seed makes a failing case come up again on the next run.
    std::mt19937 random(37);
    // Lines from about -25 to about 25 that overlap over most of their
    // length, with points at random offsets between.
    std::uniform_real_distribution<double> z(95.0, 105.0), end(20.0, 30.0), inside(-20.0, 20.0);
    // The two ends lie at least 20 from the centre and the other offsets within 20, so after
    // sorting the ends stay outermost and any two lines overlap. n has to be at least 2, as both
    // ends are always placed.
    const auto line = [&](int n) {
        std::vector<double> xs = {-end(random), end(random)};
        while (xs.size() < static_cast<std::size_t>(n))
            xs.push_back(inside(random));
        std::sort(xs.begin(), xs.end());
        Line l;
        for (double x : xs)
            l.emplace_back(x, z(random));
        return l;
    };
    struct Case {
        CXStaE station;
        Line ground, design; // the design as the areas see it
    };
    std::vector<Case> cases(200);
    std::vector<std::string> questions;
    for (std::size_t k = 0; k < cases.size(); ++k) {
        Case& c = cases[k];
        // The ground has 2 to 26 points and the design 2 to 20. The different periods, 25 and 19,
        // keep pairing new sizes, and two-point lines are among them.
        c.ground = line(2 + static_cast<int>(k % 25));
        Line design = line(2 + static_cast<int>((k * 7) % 19));
        // Every fourth design line carries a gap, whose points the areas
        // leave out.
        std::vector<int> flags(design.size(), 1);
        c.design = design;
        // Six points are the least that leave something on both sides of the gap: 0 and 1 before
        // it and 5 after it. A shorter line goes without a gap even when its turn comes.
        if (k % 4 == 0 && design.size() >= 6) {
            flags[2] = flags[4] = -2;
            // The end of the range is exclusive, so this removes points 2, 3 and 4: both markers
            // and the point between them.
            c.design.erase(c.design.begin() + 2, c.design.begin() + 5);
        }
        fill(c.station, c.ground, 0);
        // The station gets the full design with its markers, while the question below uses the
        // shortened one. The two agree only if CalcCutFill2 leaves out the same points.
        fill(c.station, design, 1, flags);
        questions.push_back("between " + textOf(c.ground) + "| " + textOf(c.design));
    }
    const std::vector<std::string> answers = shapelyAnswers(questions);
    // This has to stop the test, because the loop below indexes the answers by case number.
    ASSERT_EQ(answers.size(), cases.size());
    for (std::size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(questions[k]);
        double cut = -1, fill_ = -1;
        ASSERT_TRUE(cases[k].station.CalcCutFill2(0, 1, cut, fill_));
        std::istringstream in(answers[k]);
        double above = 0, below = 0;
        ASSERT_TRUE(in >> above >> below) << answers[k];
        // The tolerance grows with the total area: at 200 it is 2e-7. Below 1 it stays at 1e-9,
        // since a purely relative one would become too strict for tiny areas.
        const double scale = std::max(1.0, above + below);
        EXPECT_NEAR(cut, above, 1e-9 * scale);
        EXPECT_NEAR(fill_, below, 1e-9 * scale);
    }
}

// ---- Display options ----------------------------------------------------------------

TEST_F(XSect, OptionsGivenAreOptionsReturned)
{
    CXDispOptE o;
    o.SetValue(L"BRX", 0, 2, 3, 4, 5, 6, 7);
    // Three characters and the closing zero. The marks are there to be overwritten, so an
    // alignment that was not returned would show.
    wchar_t align[4] = L"???";
    int v[7] = {};
    o.GetValue(align, v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
    EXPECT_STREQ(align, L"BRX");
    EXPECT_EQ(std::vector<int>(v, v + 7), (std::vector<int>{0, 2, 3, 4, 5, 6, 7}));
    // The last of the seven numbers is the grid snap, the member that SetMinMax looks at before it
    // widens the extents.
    EXPECT_EQ(o.GridSnap, 7);
    // A longer text is cut to fit the alignment member and its closing zero and is not refused.
    o.SetValue(L"TOOLONG", 1, 1, 1, 1, 1, 1, 1);
    o.GetValue(align, v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
    EXPECT_STREQ(align, L"TOO") << "at most three characters";
}

} // namespace
