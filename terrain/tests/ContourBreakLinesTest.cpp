// ContourBreakLinesTest.cpp - the drawing's contours as break lines of the
// model in digital-map mode, finding model points by their coordinates,
// elevations on break segments, and the crossings of lines and curves with
// the contours.
#include <utility>

#include "TerrainTestSupport.h"
#include "ZcDbEntities.h"

namespace {

using Pairs = std::vector<std::pair<int, int>>;

class ContourBreakLinesTest : public terraintest::TerrainTest {
protected:
    // A polyline of the drawing: a contour (source 202) or, with src 0, a
    // polyline of the suite that is no contour.
    ZcDbObjectId polyline(std::vector<TPolyVertex> v, bool closed = false,
                          CadSrc src = srcDtmContour)
    {
        ZcDbObjectId id;
        EXPECT_EQ(SiteUtil::createPolyline(v, closed ? 1 : 0, L"MAP", src, nullptr, nullptr, &id),
                  0);
        return id;
    }
    static std::vector<DtmPoint> modelPoints(const std::vector<std::pair<double, double>>& xy)
    {
        std::vector<DtmPoint> pts;
        for (const auto& [x, y] : xy) {
            DtmPoint p;
            p.id = static_cast<int>(pts.size());
            p.x = x;
            p.y = y;
            p.z = 10.0;
            pts.push_back(p);
        }
        return pts;
    }
    void clearDrawing()
    {
        for (const std::wstring& h : handles()) {
            ZcDbObjectId id;
            if (SiteUtil::handleStrToObjId(h.c_str(), id) == 0) {
                ASSERT_EQ(SiteUtil::deleteEntity(id), 0);
            }
        }
    }
    // The contour pairs behind the site's segments.
    static Pairs contourPairs(const CDtm& m)
    {
        Pairs out;
        for (int i = 0; i < m.nContBrkSegs; ++i) {
            const int k = m.nBrkSegs + i;
            out.emplace_back(m.brkSegs[2 * k], m.brkSegs[2 * k + 1]);
        }
        return out;
    }
};

// A horizontal contour at y through the vertices x.
std::vector<TPolyVertex> along(double y, std::vector<double> xs, double z = 10.0)
{
    std::vector<TPolyVertex> v;
    for (double x : xs)
        v.push_back({x, y, z, 0.0});
    return v;
}

} // namespace

TEST_F(ContourBreakLinesTest, ContoursThroughModelPointsBecomePairs)
{
    struct Row {
        const char* name;
        std::vector<std::pair<double, double>> points;
        std::vector<std::vector<TPolyVertex>> contours;
        bool closed;
        CadSrc src;
        Pairs pairs;
        std::vector<int> purged; // points that get 0x80
    };
    const Row rows[] = {
        {"three points, then a vertex without a point, then two more",
         {{0, 0}, {10, 0}, {20, 0}, {40, 0}, {50, 0}},
         {along(0, {0, 10, 20, 30, 40, 50})},
         false,
         srcDtmContour,
         {{0, 1}, {1, 2}, {3, 4}},
         {}},
        {"a closed contour through four points gives four pairs",
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
         {{{0, 0, 5, 0}, {10, 0, 5, 0}, {10, 10, 5, 0}, {0, 10, 5, 0}}},
         true,
         srcDtmContour,
         {{0, 1}, {1, 2}, {2, 3}, {3, 0}},
         {}},
        {"vertices within 1e-4 of a point find it; a point twice in a row adds nothing",
         {{0, 0}, {10, 0}},
         {along(0, {0.00005, 0.00009, 9.99995})},
         false,
         srcDtmContour,
         {{0, 1}},
         {}},
        {"of two points closer than 1e-8 the earlier in x, y order takes no pair",
         {{0, 0}, {10, 5e-9}, {10, 0}, {20, 0}},
         {along(0, {0, 10, 20})},
         false,
         srcDtmContour,
         {},
         {2}},
        {"a polyline that is no contour gives nothing",
         {{0, 0}, {10, 0}},
         {along(0, {0, 10})},
         false,
         srcNone,
         {},
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        clearDrawing();
        for (const auto& c : row.contours)
            polyline(c, row.closed, row.src);
        CDtm m(modelPoints(row.points));
        const int added = m.setAllContToBrkline();
        EXPECT_EQ(added, static_cast<int>(row.pairs.size()));
        EXPECT_EQ(contourPairs(m), row.pairs);
        for (std::size_t i = 0; i < m.points.size(); ++i) {
            const bool purged = std::find(row.purged.begin(), row.purged.end(),
                                          static_cast<int>(i)) != row.purged.end();
            EXPECT_EQ((m.points[i].flags & attrPurge) != 0, purged) << "point " << i;
        }
    }
}

TEST_F(ContourBreakLinesTest, ASecondCallGivesTheSameListBehindTheSiteSegments)
{
    polyline(along(0, {0, 10, 20}));
    polyline(along(10, {0, 10}));
    CDtm m(modelPoints({{0, 0}, {10, 0}, {20, 0}, {0, 10}, {10, 10}}));
    const int sitePair[] = {0, 3};
    m.setBrkSegList(sitePair, 1, false);
    ASSERT_EQ(m.setAllContToBrkline(), 3);
    const Pairs once = contourPairs(m);
    ASSERT_EQ(m.setAllContToBrkline(), 3);
    EXPECT_EQ(contourPairs(m), once);
    EXPECT_EQ(m.nBrkSegs, 1);
    EXPECT_EQ(std::make_pair(m.brkSegs[0], m.brkSegs[1]), std::make_pair(0, 3));
    // Without a survey database nothing is taken.
    site.reset();
    EXPECT_EQ(m.setAllContToBrkline(), 0);
    EXPECT_EQ(m.nContBrkSegs, 0);
}

TEST_F(ContourBreakLinesTest, DigitalMapKeepsTheContourAsAnEdge)
{
    // A contour from (0, 0) to (10, 0) between a point above and one below
    // it: the Delaunay triangulation joins those two across the contour.
    polyline(along(0, {0, 10}));
    std::vector<DtmPoint> pts = modelPoints({{0, 0}, {10, 0}, {5, 1}, {5, -1}});
    pts[2].z = 11.0;
    pts[3].z = 9.0;
    for (const bool digital : {false, true}) {
        SCOPED_TRACE(digital);
        CDtm m(pts);
        m.ShowTinProgressBar(false);
        m.setDigitalMap(digital);
        ASSERT_EQ(m.Tin(), 1);
        EXPECT_EQ(terraintest::hasEdge(m, 0, 1), digital);
        EXPECT_EQ(terraintest::hasEdge(m, 2, 3), !digital);
        EXPECT_EQ(m.nContBrkSegs, digital ? 1 : 0);
    }
}

TEST_F(ContourBreakLinesTest, PointsAreFoundByTheirCoordinates)
{
    // Sorted by x, then y; the index is the point's position in the model.
    SortPts table[] = {
        {4, 0.0, 0.0}, {2, 1.0, 5.0}, {0, 1.0, 7.0}, {3, 1.00005, 5.0}, {1, 3.0, 1.0}};
    struct Row {
        const char* name;
        double x, y, tolerance;
        int index;
    };
    const Row rows[] = {
        {"exact", 3.0, 1.0, 1e-4, 1},
        {"within the tolerance in x and y", 0.00009, -0.00009, 1e-4, 4},
        {"the first record of the run in table order", 1.00004, 5.0, 1e-4, 2},
        {"a later record of the run matching in y", 1.00004, 7.0, 1e-4, 0},
        {"the last record when only it is near enough", 1.0001, 5.0, 0.00006, 3},
        {"right x, no y", 1.0, 6.0, 1e-4, -1},
        {"before the first record", -0.001, 0.0, 1e-4, -1},
        {"beyond the last record", 3.1, 1.0, 1e-4, -1},
        {"tolerance 0 needs the exact point", 1.0, 7.0, 0.0, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(CDtm::getPtIndexByCoord(table, 5, r.x, r.y, r.tolerance), r.index) << r.name;
    EXPECT_EQ(CDtm::getPtIndexByCoord(table, 0, 0.0, 0.0, 1.0), -1);
    EXPECT_EQ(CDtm::getPtIndexByCoord(nullptr, 5, 0.0, 0.0, 1.0), -1);
}

TEST_F(ContourBreakLinesTest, ElevationOnABreakSegmentIsTheInterpolationOfItsEnds)
{
    // A(0, 0, 10) - B(10, 0, 20), and C(-3, -5, 0) - D(-3, 5, 100) across
    // the line of A-B beyond A.
    std::vector<DtmPoint> pts = modelPoints({{0, 0}, {10, 0}, {-3, -5}, {-3, 5}});
    pts[0].z = 10.0;
    pts[1].z = 20.0;
    pts[2].z = 0.0;
    pts[3].z = 100.0;
    CDtm m(pts);
    const int segs[] = {0, 1, 2, 3};
    m.setBrkSegList(segs, 2, false);
    struct Row {
        const char* name;
        double x, y, z;
    };
    const Row rows[] = {
        {"at the first end", 0, 0, 10},
        {"at the midpoint", 5, 0, 15},
        {"at the second end", 10, 0, 20},
        {"a quarter along", 2.5, 0, 12.5},
        // Not A-B's 13, as if the point lay 3 from A towards B.
        {"beyond the first end, on the other segment", -3, 0, 50},
        // Not 25: nothing beyond B is extrapolated.
        {"beyond the second end", 15, 0, 20},
    };
    for (const Row& r : rows)
        EXPECT_EQ(CDtmTestAccess::eleFromBrkSeg(m, r.x, r.y), r.z) << r.name;
}

TEST_F(ContourBreakLinesTest, ALineCrossesTheContoursOnly)
{
    polyline(along(10, {0, 100}, 10.0));
    polyline(along(20, {0, 100}, 20.0));
    polyline(along(15, {0, 100}, 15.0), false, srcNone); // no contour
    CDtm m;
    ZcDbViewTableRecord before;
    ASSERT_EQ(zcedGetCurrentView(before), Zcad::eOk);

    std::vector<DP4> out{DP4(-1, -1, -1, -1)};
    const double p1[2] = {50, 0}, p2[2] = {50, 30};
    ASSERT_EQ(m.calcLineSectWithCont(p1, p2, out, true), 3) << "the record there before counts";
    EXPECT_EQ(out[1].first, 10.0);
    EXPECT_EQ(out[1].second, 10.0);
    EXPECT_EQ(out[1].third, 50.0);
    EXPECT_EQ(out[1].fourth, 10.0);
    EXPECT_EQ(out[2].first, 20.0);
    EXPECT_EQ(out[2].second, 20.0);

    const double q1[2] = {200, 0}, q2[2] = {200, 30};
    EXPECT_EQ(m.calcLineSectWithCont(q1, q2, out, true), 0);
    EXPECT_EQ(out.size(), 3u) << "nothing crossed: out unchanged";

    ZcDbViewTableRecord after;
    ASSERT_EQ(zcedGetCurrentView(after), Zcad::eOk);
    EXPECT_EQ(after.centerPoint(), before.centerPoint());
    EXPECT_EQ(after.height(), before.height());
}

TEST_F(ContourBreakLinesTest, ACurveFindsEveryCrossingWhateverTheStep)
{
    // A zigzag of 8 vertices. The contour at x = 45 crosses only its fifth
    // side, from vertex 4 to 5, which a polygon through the vertices 0, 3,
    // 6 and 7 (every third and the last) leaves out entirely.
    const ZcDbObjectId curve = polyline({{0, 0, 0, 0},
                                         {10, 50, 0, 0},
                                         {20, 0, 0, 0},
                                         {30, 5, 0, 0},
                                         {40, 0, 0, 0},
                                         {50, 60, 0, 0},
                                         {60, 5, 0, 0},
                                         {70, 0, 0, 0}},
                                        false, srcNone);
    polyline({{45, 20, 7, 0}, {45, 40, 7, 0}}, false, srcDtmContour);
    CDtm m;
    for (const int step : {0, 1, 3, 8}) {
        SCOPED_TRACE(step);
        std::vector<DP4> out;
        ASSERT_EQ(m.calcLineSectWithCont(curve, out, true, step), 1);
        EXPECT_NEAR(out[0].third, 45.0, 1e-9);
        EXPECT_NEAR(out[0].fourth, 30.0, 1e-9);
        EXPECT_EQ(out[0].second, 7.0);
    }
}

TEST_F(ContourBreakLinesTest, ACurveFindsACrossingOnItsArcOffTheChord)
{
    // A half circle from (0, 0) to (20, 0) bulging to y = -10 (bulge 1:
    // counter-clockwise from west to east), and a short contour that crosses
    // the arc near its bottom, far from the chord.
    const ZcDbObjectId curve = polyline({{0, 0, 0, 1.0}, {20, 0, 0, 0}}, false, srcNone);
    polyline({{10, -12, 3, 0}, {10, -8, 3, 0}}, false, srcDtmContour);
    CDtm m;
    std::vector<DP4> out;
    ASSERT_EQ(m.calcLineSectWithCont(curve, out, false, 1), 1);
    EXPECT_NEAR(out[0].third, 10.0, 1e-9);
    EXPECT_NEAR(out[0].fourth, -10.0, 1e-9);

    const ZcDbObjectId none;
    EXPECT_EQ(m.calcLineSectWithCont(none, out, false, 1), 0) << "an unreadable curve";
}
