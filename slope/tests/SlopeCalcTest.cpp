// SlopeCalcTest.cpp - the slope of the cells by the terrain model, by the
// contour count and by the lowest and highest point, the triangle helpers,
// and what a calculation reports for cells that cannot have a slope.
#include <algorithm>
#include <set>

#include "SlopeTestSupport.h"

using slopetest::deg;
using slopetest::SlopeTest;

namespace {

// A plane and the turn of the grid laid over it. The turn is in degrees and is converted before it
// reaches SetRotate.
struct PlaneCase {
    const char* name;
    double a, b; // z = a x + b y + 12
    double rotationDeg;
};

// A contour polyline (source 202) at elevation z through the points.
std::wstring contour(const std::vector<slopetest::XY>& pts, double z, CadSrc src = srcDtmContour)
{
    std::vector<ZcGePoint3d> p;
    for (const auto& q : pts)
        p.emplace_back(q.first, q.second, z);
    ZcDbObjectId id;
    // EXPECT rather than ASSERT, because a fatal assertion can only stand in a function that
    // returns void.
    EXPECT_EQ(
        SiteUtil::createPolyline(int(p.size()), p.data(), 0, L"CONT", src, nullptr, nullptr, &id),
        0);
    return id.handle().text();
}

} // namespace

// Each case runs with a fresh SlopeTest fixture, and GetParam supplies its plane.
class PlaneSlope : public SlopeTest, public ::testing::WithParamInterface<PlaneCase> {};

TEST_P(PlaneSlope, EveryCoveredCellHasThePlanesInclination)
{
    const PlaneCase& c = GetParam();
    // The model spans -40..80 by -40..70, far beyond the region, so that cells reaching over the
    // boundary, turned ones too, still lie wholly on triangles.
    planeModel(c.a, c.b, 12.0, -40, -40, 80, 70, 7.5);
    addRegion(polygon({{0, 0}, {40, 0}, {40, 10}, {25, 30}, {0, 30}}));
    manager->SetCellSize(6.0, 6.0);
    manager->SetRotate(c.rotationDeg * slopetest::kPi / 180);
    ASSERT_GT(manager->MakeCellList(1), 0);
    ASSERT_TRUE(manager->CalcAllSlopes());
    EXPECT_TRUE(manager->IsCalculated(CSlopeManager::kByTin));
    EXPECT_FALSE(said(L"경사도 계산오류"));
    // The inclination is the arctangent of the gradient's length. For a = 0.3 and b = -0.4 that is
    // atan(0.5), about 26.57 degrees, whichever way the grid is turned.
    const double expected = std::atan(std::sqrt(c.a * c.a + c.b * c.b));
    ASSERT_EQ(manager->GetNOfAllCells(), int(manager->activeCells.size()));
    for (const CCell& cell : manager->activeCells) {
        double s = 0.0;
        ASSERT_TRUE(cell.GetSlopeData(CSlopeManager::kByTin, s));
        EXPECT_NEAR(s, expected, 1e-12);
        EXPECT_GT(cell.nOfTri, 0);
        // Cells cut by the slanted edge from (40, 10) to (25, 30) also measure 6 x 6 = 36: here
        // the overlap is taken with the whole cell, not with its part inside the region.
        EXPECT_NEAR(cell.triArea, 36.0, 1e-9); // the whole cell lies on the model
    }
}

// The last case repeats the plane of threeFourFive on a grid turned by 25 degrees and must give
// the same inclination. The lambda makes each case's name part of the test name, so names must be
// unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Slope, PlaneSlope,
                         ::testing::Values(PlaneCase{"flat", 0.0, 0.0, 0.0},
                                           PlaneCase{"gentleEast", 0.1, 0.0, 0.0},
                                           PlaneCase{"threeFourFive", 0.3, -0.4, 0.0},
                                           PlaneCase{"steep", 1.0, 1.0, 0.0},
                                           PlaneCase{"rotatedGrid", 0.3, -0.4, 25.0}),
                         [](const auto& param) { return std::string(param.param.name); });

class RidgeTest : public SlopeTest {
protected:
    // Flat for x <= 7.5, rising at 45 degrees beyond: the cell 0..10 x 0..10
    // lies three parts on the flat and one on the slope.
    void ridge()
    {
        // The column of points at x = 7.5 puts the break on triangle edges, so a triangle lies
        // either on the flat or on the 45 degree slope and none spans both.
        std::vector<DtmPoint> pts;
        for (double y : {-10.0, 0.0, 10.0, 20.0})
            for (double x : {-10.0, 0.0, 7.5, 20.0})
                pts.push_back(point(x, y, x <= 7.5 ? 0.0 : x - 7.5));
        publish(pts);
    }
};

TEST_F(RidgeTest, OverlapsWeightTheTriangleInclinations)
{
    ridge();
    manager->SetSortMethod(CSlopeManager::kRowsUpward);
    addRegion(rect(0, 0, 10, 10));
    ASSERT_EQ(manager->MakeCellList(1), 1);
    ASSERT_TRUE(manager->CalcAllSlopes());
    double s = 0.0;
    ASSERT_TRUE(manager->activeCells[0].GetSlopeData(1, s));
    // The mean is taken over angles, weighted by overlap: (75 * 0 + 25 * 45) / 100 = 11.25.
    // Averaging the grades instead would give atan(0.25), about 14.04 degrees.
    EXPECT_NEAR(deg(s), 11.25, 1e-9);
    EXPECT_NEAR(manager->activeCells[0].triArea, 100.0, 1e-9);
}

TEST_F(RidgeTest, EffectiveOutlinesLimitTheTerrainModelSlope)
{
    ridge();
    manager->SetSortMethod(CSlopeManager::kRowsUpward);
    // Set before MakeCellList, which creates the outlines and stores their handles in the cells.
    manager->useEffectiveBnd = true;
    addRegion(rect(0, 0, 7.5, 10)); // the flat part only
    ASSERT_EQ(manager->MakeCellList(1), 1);
    ASSERT_TRUE(manager->CalcAllSlopes());
    const CCell& cell = manager->activeCells[0];
    // Starts away from the expected 0, so that a call which wrote nothing would show.
    double s = 1.0;
    ASSERT_TRUE(cell.GetSlopeData(1, s));
    EXPECT_NEAR(s, 0.0, 1e-12);
    // Only the 7.5 x 10 part inside the region is overlapped with the triangles; the strip on the
    // slope drops out.
    EXPECT_NEAR(cell.triArea, 75.0, 1e-9);

    // Without the outlines the whole cell counts.
    CCell whole = cell;
    // Switched off on a copy, so the manager's cell keeps its result. CalcSlopeByTin works on the
    // one cell it is called for and stores its result in slope[1].
    whole.useEffectiveBnd = false;
    ASSERT_TRUE(whole.CalcSlopeByTin());
    EXPECT_NEAR(deg(whole.slope[1]), 11.25, 1e-9);
}

TEST_F(SlopeTest, CellOffTheModelHasNoTerrainModelSlope)
{
    planeModel(0.2, 0.0, 0.0, 0, 0, 20, 20, 10);
    manager->SetSortMethod(CSlopeManager::kRowsUpward);
    addRegion(rect(0, 0, 40, 10));
    // The cells are numbered 7 to 10 from x = 0 to 30, and the model ends at x = 20. Cell 9 only
    // touches it along that edge, which gives no area, so it fails like cell 10.
    ASSERT_EQ(manager->MakeCellList(7), 4);
    ASSERT_TRUE(manager->CalcAllSlopes()); // true whatever the cells gave
    EXPECT_EQ(count(L"경사도 계산오류."), 2u);
    EXPECT_TRUE(said(L"\nCell 9 경사도 계산오류."));
    EXPECT_TRUE(said(L"\nCell 10 경사도 계산오류."));
    double s = 0.0;
    EXPECT_TRUE(manager->activeCells[0].GetSlopeData(1, s));
    EXPECT_FALSE(manager->activeCells[3].GetSlopeData(1, s)); // not a false 0 degrees
    EXPECT_EQ(manager->activeCells[3].nOfTri, 0);
}

TEST_F(SlopeTest, ModelMethodsNeedTriangles)
{
    addRegion(rect(0, 0, 20, 10));
    ASSERT_GT(manager->MakeCellList(1), 0);
    // Both methods take heights from the triangles. Without a model the calculation stops with one
    // message and false, and the method stays marked as not computed.
    for (auto method : {CSlopeManager::kByTin, CSlopeManager::kByMinMaxPoint}) {
        manager->SetCalcMethod(method);
        ui.clearTranscript();
        EXPECT_FALSE(manager->CalcAllSlopes());
        EXPECT_TRUE(said(L"\n삼각망 데이타가 없습니다."));
        EXPECT_FALSE(manager->IsCalculated(method));
    }
    // A manager without regions or cells is refused as well.
    CSlopeManager empty;
    EXPECT_FALSE(empty.CalcAllSlopes());
}

TEST_F(SlopeTest, ContourCountGivesTheGradeOfSquareCells)
{
    // No terrain model: the contours are entities of the drawing.
    manager->SetSortMethod(CSlopeManager::kRowsUpward);
    manager->SetCalcMethod(CSlopeManager::kByContourCount);
    // The interval enters the grade, which is count * interval / cell side.
    manager->SetMainContInter(1.0);
    addRegion(rect(0, 0, 20, 10));
    ASSERT_EQ(manager->MakeCellList(1), 2);
    contour({{-5, 2}, {25, 3}}, 101.0); // crosses both cells
    // This contour and the next stay between x = 2 and 7 and meet the first cell only; the one at
    // x = 11 meets the second only.
    contour({{2, -5}, {3, 15}}, 102.0);
    contour({{6, -5}, {7, 15}}, 103.0);
    contour({{11, -5}, {11, 15}}, 104.0);
    // Passed over: another source, and a 3D polyline of the contour source.
    contour({{4, -5}, {4, 15}}, 99.0, srcCodeLine);
    ZcGePoint3dArray vs;
    vs.append(ZcGePoint3d(8, -5, 50));
    vs.append(ZcGePoint3d(8, 15, 50));
    auto* p3 = new ZcDb3dPolyline(ZcDb::k3dSimplePoly, vs);
    // The source tag is attached by hand as extended data: the application name, then the string
    // between braces. The polyline thus carries the contour source and can be passed over only for
    // its type.
    resbuf* tag = zcutBuildList(1001, QV_APP_NAME, 1002, L"{", 1000, L"SOURCE=202", 1002, L"}", 0);
    ASSERT_EQ(p3->setXData(tag), Zcad::eOk);
    // setXData keeps its own copy, so the list is still the caller's to release.
    zcutRelRb(tag);
    ZcDbObjectId id;
    ASSERT_EQ(SiteUtil::appendEntity(id, p3, true), 0);

    ASSERT_TRUE(manager->CalcAllSlopes());
    EXPECT_TRUE(manager->IsCalculated(0));
    const CCell& first = manager->activeCells[0];
    // The contours at 101, 102 and 103. Had the two decoys been counted, there would be 5 and the
    // range would start at 50.
    EXPECT_EQ(first.nOfCont, 3);
    EXPECT_NEAR(deg(first.slope[0]), deg(std::atan(0.3)), 1e-12);
    double lo = 0, hi = 0;
    ASSERT_TRUE(first.GetMinMaxByContN(lo, hi));
    EXPECT_EQ(lo, 101.0);
    EXPECT_EQ(hi, 103.0);
    EXPECT_EQ(manager->activeCells[1].nOfCont, 2);
    // The contours at 101 and 104 cross this cell: 2 * 1.0 / 10 = 0.2.
    EXPECT_NEAR(manager->activeCells[1].slope[0], std::atan(0.2), 1e-15);
}

TEST_F(SlopeTest, ContourCountRefusesCellsItCannotMeasure)
{
    manager->SetSortMethod(CSlopeManager::kRowsUpward);
    manager->SetCalcMethod(CSlopeManager::kByContourCount);
    // Cells of 10 x 5 are not square, so they have no single side to divide by, and each is
    // refused although a contour crosses some of them.
    manager->SetCellSize(10.0, 5.0);
    manager->SetMainContInter(1.0);
    addRegion(rect(0, 0, 20, 10));
    ASSERT_EQ(manager->MakeCellList(1), 4);
    contour({{-5, 2}, {25, 3}}, 101.0);
    ASSERT_TRUE(manager->CalcAllSlopes());
    EXPECT_EQ(count(L"경사도 계산오류."), 4u);
    // The call returned true, yet with every cell refused the method does not count as computed.
    EXPECT_FALSE(manager->IsCalculated(0));
    double s = 0.0;
    for (const CCell& c : manager->activeCells)
        EXPECT_FALSE(c.GetSlopeData(0, s));

    // Square cells again, so the missing interval is the only reason left to refuse. The new size
    // takes effect with the grid laid next.
    manager->SetCellSize(10.0, 10.0);
    ASSERT_EQ(manager->MakeCellList(1), 2);
    manager->SetMainContInter(0.0);
    // The four errors of the first run would otherwise be added to the counts below.
    ui.clearTranscript();
    ASSERT_TRUE(manager->CalcAllSlopes());
    // Each cell reports the missing interval itself and is then listed with the general error too.
    EXPECT_EQ(count(L"\n주곡선 간격이 설정 되지 않았습니다."), 2u);
    EXPECT_EQ(count(L"경사도 계산오류."), 2u);
}

TEST_F(SlopeTest, LowestAndHighestPointOfTheCell)
{
    // z = 0.1 x + 0.2 y: lowest at the lower-left corner, highest at the
    // upper-right one.
    planeModel(0.1, 0.2, 0.0, -10, -10, 40, 40, 5);
    manager->SetSortMethod(CSlopeManager::kRowsUpward);
    manager->SetCalcMethod(CSlopeManager::kByMinMaxPoint);
    addRegion(rect(0, 0, 20, 10));
    ASSERT_EQ(manager->MakeCellList(1), 2);
    // A survey point above the plane inside the second cell.
    ASSERT_EQ(SiteUtil::createPoint(15, 5, 9.0, L"PTS", L"", L"1", nullptr, nullptr), 0);

    ASSERT_TRUE(manager->CalcAllSlopes());
    EXPECT_TRUE(manager->IsCalculated(2));
    const CCell& first = manager->activeCells[0];
    double lo[3], hi[3];
    ASSERT_TRUE(first.GetMinMaxPts(lo, hi));
    EXPECT_DOUBLE_EQ(lo[0], 0.0);
    EXPECT_DOUBLE_EQ(lo[1], 0.0);
    EXPECT_DOUBLE_EQ(lo[2], 0.0);
    EXPECT_DOUBLE_EQ(hi[0], 10.0);
    EXPECT_DOUBLE_EQ(hi[1], 10.0);
    EXPECT_NEAR(hi[2], 3.0, 1e-12);
    // Rise over plan distance between the two points: z goes from 0 to 0.1 * 10 + 0.2 * 10 = 3
    // across the diagonal, sqrt(200) long.
    EXPECT_NEAR(first.slope[2], std::atan(3.0 / std::sqrt(200.0)), 1e-12);

    const CCell& second = manager->activeCells[1];
    ASSERT_TRUE(second.GetMinMaxPts(lo, hi));
    EXPECT_EQ(hi[2], 9.0); // the survey point
    EXPECT_EQ(hi[0], 15.0);
    EXPECT_NEAR(lo[2], 1.0, 1e-12);
    // The lowest point is the corner (10, 0) at z = 1 and the highest the survey point (15, 5) at
    // 9, so the rise is 8 over hypot(5, 5). The plane itself reaches only 4 in this cell, at (20,
    // 10).
    EXPECT_NEAR(second.slope[2], std::atan(8.0 / std::hypot(5.0, 5.0)), 1e-12);
}

TEST_F(SlopeTest, LowestAndHighestAtOnePlaceOrNowhere)
{
    planeModel(0.0, 0.0, 4.0, 0, 0, 20, 20, 10);
    manager->SetSortMethod(CSlopeManager::kRowsUpward);
    manager->SetCalcMethod(CSlopeManager::kByMinMaxPoint);
    addRegion(rect(0, 0, 40, 10));
    ASSERT_EQ(manager->MakeCellList(1), 4);
    ASSERT_TRUE(manager->CalcAllSlopes());

    // Flat: the first corner is both lowest and highest.
    const CCell& flat = manager->activeCells[0];
    double lo[3], hi[3];
    ASSERT_TRUE(flat.GetMinMaxPts(lo, hi));
    EXPECT_EQ(lo[0], hi[0]);
    EXPECT_EQ(lo[1], hi[1]);
    // Both points coincide, so the plan distance is 0; the result must be exactly 0 and not the
    // outcome of a division by zero.
    EXPECT_EQ(flat.slope[2], 0.0);

    // Off the model without survey points: no height, no slope.
    const CCell& off = manager->activeCells[3];
    EXPECT_FALSE(off.GetMinMaxPts(lo, hi));
    double s = 0.0;
    EXPECT_FALSE(off.GetSlopeData(2, s));
    EXPECT_TRUE(said(L"\nCell 4 경사도 계산오류."));
    // Only cell 4 fails. Cell 3 spans x = 20..30 and its left corners lie on the model's edge,
    // which is enough for a height here, while the terrain model method needs an overlap with
    // area.
    EXPECT_EQ(count(L"경사도 계산오류."), 1u);
}

TEST_F(SlopeTest, TriangleCrossingsByWalkAndByScanAgree)
{
    CDtm& m = planeModel(0.1, 0.0, 0.0, 0, 0, 40, 40, 10);
    std::vector<DP4> out;
    const double a[2] = {1, 1}, b[2] = {2, 1.5}; // inside one triangle
    EXPECT_EQ(CSlopeManager::CalcIntersectWithTri(a, b, out), 0);
    EXPECT_TRUE(out.empty());

    // Rounds each crossing to 1e-9 and collects them in a set, so that neither order, repeats nor
    // rounding noise decide the comparison.
    auto crossingSet = [](const std::vector<DP4>& v) {
        std::set<std::pair<long long, long long>> s;
        for (const DP4& d : v)
            s.insert({std::llround(d.first * 1e9), std::llround(d.second * 1e9)});
        return s;
    };
    const double p[2] = {3, 4}, q[2] = {37, 31};
    // The scan has to run before any elevation is asked: once the neighbour table exists, the same
    // call walks from triangle to triangle instead.
    ASSERT_EQ(m.neighbours, nullptr); // no elevation asked yet: the scan
    std::vector<DP4> scanned;
    ASSERT_GT(CSlopeManager::CalcIntersectWithTri(p, q, scanned), 0);
    // Called for its side effect; the elevation itself is not used.
    m.getElevTE(5, 5, 0); // builds the neighbour table
    ASSERT_NE(m.neighbours, nullptr);
    std::vector<DP4> walked;
    ASSERT_GT(CSlopeManager::CalcIntersectWithTri(p, q, walked), 0);
    EXPECT_EQ(crossingSet(walked), crossingSet(scanned));
    for (const DP4& d : walked)
        EXPECT_GE(d.tag, 0);

    // A segment that leaves the model is completed by the scan.
    const double r[2] = {5, 5}, t[2] = {60, 20};
    // The segment runs from (5, 5) to (60, 20) and crosses the model's edge at x = 40, where y = 5
    // + 15 * 35 / 55, about 14.55. No crossing may lie beyond that edge.
    std::vector<DP4> leaving;
    ASSERT_GT(CSlopeManager::CalcIntersectWithTri(r, t, leaving), 0);
    bool atEdge = false;
    for (const DP4& d : leaving) {
        EXPECT_LE(d.first, 40.0 + 1e-9);
        atEdge = atEdge || (std::fabs(d.first - 40.0) < 1e-9 &&
                            std::fabs(d.second - (5.0 + 15.0 * 35.0 / 55.0)) < 1e-9);
    }
    EXPECT_TRUE(atEdge); // where it leaves the model
}

TEST(SlopeTriangles, InclinationAreaAndHeightsOfATriangle)
{
    struct Case {
        const char* name;
        ZcGePoint3d p1, p2, p3;
        bool ok;
        double slopeDeg, area, minZ, maxZ;
    };
    // A rise of 10 * tan 30 over a run of 10 gives a triangle inclined at exactly 30 degrees.
    const double t30 = std::tan(30 * slopetest::kPi / 180);
    // The area is signed: counter-clockwise corners give 50, clockwise ones -50, while the
    // inclination stays positive either way. The degenerate corners lie on one line and span no
    // plane.
    const Case cases[] = {
        {"flat", {0, 0, 5}, {4, 0, 5}, {0, 3, 5}, true, 0.0, 6.0, 5, 5},
        {"thirty", {0, 0, 0}, {10, 0, 10 * t30}, {0, 10, 0}, true, 30.0, 50.0, 0, 10 * t30},
        {"clockwise", {0, 0, 0}, {0, 10, 0}, {10, 0, 10}, true, 45.0, -50.0, 0, 10},
        {"degenerate", {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZcGePoint3d centroid;
        // No valid result in the table is -1, so a value still at -1 was not written.
        double area = -1, slope = -1, lo = -1, hi = -1;
        EXPECT_EQ(CSlopeManager::GetTriInfo(c.p1, c.p2, c.p3, centroid, &area, &slope, &lo, &hi),
                  c.ok);
        // Checked before the failing case is left: the centroid is filled in even when the
        // function returns false.
        EXPECT_DOUBLE_EQ(centroid.x, (c.p1.x + c.p2.x + c.p3.x) / 3);
        if (!c.ok) {
            EXPECT_EQ(area, -1.0); // nothing else written
            continue;
        }
        EXPECT_NEAR(deg(slope), c.slopeDeg, 1e-9);
        EXPECT_DOUBLE_EQ(area, c.area);
        EXPECT_DOUBLE_EQ(lo, c.minZ);
        EXPECT_DOUBLE_EQ(hi, c.maxZ);
    }
    ZcGePoint3d centroid;
    // The four result pointers are optional; with null for all of them the call still succeeds and
    // gives the centroid.
    EXPECT_TRUE(CSlopeManager::GetTriInfo({0, 0, 0}, {1, 0, 0}, {0, 1, 1}, centroid, nullptr,
                                          nullptr, nullptr, nullptr));
}
