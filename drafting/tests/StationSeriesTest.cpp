// StationSeriesTest.cpp - points, cross lines and rectangles at regular
// stations along a route, crossings of lines with it, its pieces inside
// strips and its split into drawable pieces around gaps.
#include <cmath>

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "DNXUtil.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
using List = std::vector<TPolyVertex>;

const List kStraight = {{0, 0}, {100, 0}};
const List kCorner = {{0, 0}, {10, 0}, {10, 10}};

std::vector<double> stationsOf(const std::vector<TPolyVertex>& points)
{
    std::vector<double> out;
    for (const TPolyVertex& p : points)
        out.push_back(p.z);
    return out;
}

// n stations d apart from 0.
std::vector<double> steps(int n, double d)
{
    std::vector<double> out;
    for (int k = 0; k < n; ++k)
        out.push_back(k * d);
    return out;
}

TEST(DnxStationSeries, PointsAtStations)
{
    struct Row {
        const char* name;
        List list;
        int mode, flag;
        double s0, d;
        std::vector<double> stations;
    } rows[] = {
        {"from s0", kStraight, 0, 0, 5, 20, {5, 25, 45, 65, 85}},
        {"mode 1: up to s0", kStraight, 1, 0, 45, 20, {5, 25, 45}},
        {"mode 2: s0 reduced, to the end", kStraight, 2, 0, 45, 20, {5, 25, 45, 65, 85}},
        {"flag: s0 reduced, to the end", kStraight, 0, 1, 45, 20, {5, 25, 45, 65, 85}},
        {"s0 less than one interval is kept", kStraight, 1, 0, 15, 20, {15}},
        {"s0 at the end: nothing", kStraight, 0, 0, 100, 20, {}},
        {"an interval that ends on the end", kStraight, 0, 0, 0, 25, {0, 25, 50, 75}},
        {"before the start", kStraight, 0, 0, -10, 30, {-10, 20, 50, 80}},
        // The rounding forgiven at a series' end follows its stretch, not
        // its start: a far start neither adds stations nor loses them all.
        {"mode 1: a far start before the route is that station alone",
         kStraight,
         1,
         0,
         -1e12,
         1,
         {-1e12}},
        {"mode 2: a far start is reduced onto the route", kStraight, 2, 0, 1e15, 30, {10, 40, 70}},
        {"mode 1: a far start beyond the route", kStraight, 1, 0, 1e15, 30, {10, 40, 70}},
        {"an interval of 0 is refused", kStraight, 0, 0, 5, 0, {}},
        {"a negative interval is refused", kStraight, 0, 0, 5, -20, {}},
        {"tenths up to 0.7 keep 0.7, from 0",
         {{0, 0}, {1, 0}},
         1,
         0,
         0.7,
         0.1,
         {0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7}},
        // s0 a multiple of d, whose decimals fmod does not see so.
        {"mode 2: 0.6 by 0.2 from 0", {{0, 0}, {1, 0}}, 2, 0, 0.6, 0.2, {0, 0.2, 0.4, 0.6, 0.8}},
        {"mode 2: 0.3 by 0.1 from 0", {{0, 0}, {1, 0}}, 2, 0, 0.3, 0.1, steps(10, 0.1)},
        {"mode 2: 1.0 by 0.1 on 10 m from 0", {{0, 0}, {10, 0}}, 2, 0, 1.0, 0.1, steps(100, 0.1)},
    };
    for (const Row& r : rows) {
        List out = {{9, 9}};
        const int count = DNXUtil::GetVtxCntPts(static_cast<int>(r.list.size()), r.list, r.mode,
                                                r.s0, r.d, 2, out, r.flag);
        EXPECT_EQ(count, static_cast<int>(r.stations.size())) << r.name;
        const std::vector<double> got = stationsOf(out);
        ASSERT_EQ(got.size(), r.stations.size()) << r.name;
        for (std::size_t k = 0; k < got.size(); ++k) {
            EXPECT_NEAR(got[k], r.stations[k], 1e-12) << r.name;
            EXPECT_NEAR(out[k].x, r.stations[k], 1e-12) << r.name;
            EXPECT_NEAR(out[k].y, -2, 1e-12) << r.name << ": offset right of travel";
            EXPECT_EQ(out[k].bulge, 0.0);
        }
    }
}

TEST(DnxStationSeries, PointsAtVerticesAndOnArcs)
{
    // A station at a vertex belongs to the segment after it.
    List out;
    ASSERT_EQ(DNXUtil::GetVtxCntPts(3, kCorner, 0, 0, 10, 1, out, 0), 2);
    EXPECT_NEAR(out[1].x, 11, 1e-12);
    EXPECT_NEAR(out[1].y, 0, 1e-12);

    // Right of travel on a clockwise half circle is towards its centre.
    const List arc = {{0, 0, 0, -1}, {10, 0}};
    ASSERT_EQ(DNXUtil::GetVtxCntPts(2, arc, 0, 0, 5 * kPi / 2, 1, out, 0), 2);
    EXPECT_NEAR(out[1].x, 5, 1e-12);
    EXPECT_NEAR(out[1].y, 4, 1e-12);

    const List point = {{3, 3}, {3, 3}};
    EXPECT_EQ(DNXUtil::GetVtxCntPts(2, point, 0, 0, 1, 0, out, 0), 0) << "no length";
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(DNXUtil::GetVtxCntPts(5, kCorner, 0, 0, 1, 0, out, 0), 0) << "count beyond the list";
}

TEST(DnxStationSeries, CrossLines)
{
    const double c = 3 * std::cos(kPi / 4), s = 3 * std::sin(kPi / 4);
    struct Row {
        const char* name;
        double half, angle;
        int full;
        double dx1, dy1, dx2, dy2; // relative to (f, 0)
    } rows[] = {
        {"half line to the right", 3, 0, 0, 0, 0, 0, -3},
        {"across, right to left", 3, 0, 1, 0, -3, 0, 3},
        {"half length 0: half the route", 0, 0, 0, 0, 0, 0, -50},
        {"at 45 degrees, half", 3, kPi / 4, 0, 0, 0, c, s},
        {"at 45 degrees, across", 3, kPi / 4, 1, c, s, -c, -s},
    };
    for (const Row& r : rows) {
        std::vector<DP4> lines;
        ASSERT_EQ(
            DNXUtil::GetVtxCntLines(2, kStraight, 0, 10, 30, r.half, r.angle, lines, 0, r.full), 3)
            << r.name;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            const double f = 10 + 30.0 * static_cast<double>(k);
            EXPECT_NEAR(lines[k].first, f + r.dx1, 1e-12) << r.name;
            EXPECT_NEAR(lines[k].second, r.dy1, 1e-12) << r.name;
            EXPECT_NEAR(lines[k].third, f + r.dx2, 1e-12) << r.name;
            EXPECT_NEAR(lines[k].fourth, r.dy2, 1e-12) << r.name;
            EXPECT_EQ(lines[k].tag, 0);
        }
    }

    // The second form tags each line with its segment and lists the
    // stations; across an arc the line runs from its left to its right.
    const List route = {{0, 0}, {10, 0, 0, 1}, {20, 0}};
    std::vector<DP4> lines;
    std::vector<double> stations = {99};
    ASSERT_EQ(DNXUtil::GetVtxCntLines(3, route, 0, 5, 5 + 5 * kPi / 2, 2, 0, lines, stations, 0, 1),
              2);
    EXPECT_EQ(stations, (std::vector<double>{5, 10 + 5 * kPi / 2}));
    EXPECT_EQ(lines[0].tag, 0);
    EXPECT_EQ(lines[1].tag, 1);
    // The bottom of the half circle (15, -5), centre (15, 0): left is inside.
    EXPECT_NEAR(lines[1].first, 15, 1e-9);
    EXPECT_NEAR(lines[1].second, -3, 1e-9);
    EXPECT_NEAR(lines[1].third, 15, 1e-9);
    EXPECT_NEAR(lines[1].fourth, -7, 1e-9);
}

TEST(DnxStationSeries, NearestAndAllCrossings)
{
    // A U: up (0, 0) -> (0, 10), across to (10, 10), down to (10, 0).
    const List u = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    double x = 99, y = 99;
    EXPECT_EQ(DNXUtil::InterVtxLineIdxPt(4, u, 15, 5, -5, 5, x, y), 1);
    EXPECT_DOUBLE_EQ(x, 10) << "the crossing nearer to A";
    EXPECT_DOUBLE_EQ(y, 5);
    x = y = 99;
    EXPECT_EQ(DNXUtil::InterVtxLineIdxPt(4, u, 2, 2, 8, 8, x, y), 0) << "inside the U, no crossing";
    EXPECT_EQ(x, 99.0);

    std::vector<DP4> all;
    ASSERT_EQ(DNXUtil::InterVtxLineIdxPt2(4, u, 15, 5, -5, 5, all), 2);
    EXPECT_EQ(all[0].tag, 0);
    EXPECT_DOUBLE_EQ(all[0].first, 0);
    EXPECT_EQ(all[1].tag, 2);

    // A half circle (bulge 1 under (0, 0) -> (10, 0)) and a line across it.
    const List cup = {{0, 0, 0, 1}, {10, 0}};
    EXPECT_EQ(DNXUtil::InterVtxLineIdxPt(2, cup, -5, -3, 15, -3, x, y), 1);
    EXPECT_NEAR(x, 1, 1e-9);
    EXPECT_NEAR(y, -3, 1e-9);
    EXPECT_EQ(DNXUtil::InterVtxLineIdxPt2(2, cup, -5, -3, 15, -3, all), 2);
    EXPECT_EQ(DNXUtil::InterVtxLineIdxPt2(2, cup, -5, -5, 15, -5, all), 2) << "a tangent: twice";
    EXPECT_NEAR(all[0].first, 5, 1e-9);
    EXPECT_NEAR(all[1].first, 5, 1e-9);
    EXPECT_EQ(DNXUtil::InterVtxLineIdxPt(2, cup, -5, -5, 15, -5, x, y), 0)
        << "a tangent is no nearest crossing";
}

// Where a line runs exactly through a vertex of the route, the route
// crosses it once there, not once per segment; where the route only
// touches the line at a vertex and turns back, that is two meetings, as at
// a tangent.
TEST(DnxStationSeries, CrossingsAtVertices)
{
    struct Row {
        const char* name;
        List route;
        double ax, ay, bx, by;
        int count;
    } rows[] = {
        {"straight through a vertex", {{0, 0}, {20, 0}, {40, 0}}, 20, -5, 20, 5, 1},
        {"bending through a vertex", {{0, 0}, {20, 0}, {30, 10}}, 20, -5, 20, 5, 1},
        {"from a straight into an arc", {{0, 0}, {20, 0, 0, 0.5}, {40, 0}}, 20, -5, 20, 5, 1},
        {"from an arc into a straight", {{0, 0, 0, -0.5}, {20, 0}, {40, 0}}, 20, -5, 20, 5, 1},
        {"touching at a vertex", {{0, 0}, {10, 10}, {20, 0}}, -5, 10, 25, 10, 2},
        {"touching at a vertex between arcs",
         {{0, 0, 0, -0.2}, {10, 10, 0, -0.2}, {20, 0}},
         -5,
         10,
         25,
         10,
         2},
    };
    for (const Row& r : rows) {
        std::vector<DP4> all;
        EXPECT_EQ(DNXUtil::InterVtxLineIdxPt2(static_cast<int>(r.route.size()), r.route, r.ax, r.ay,
                                              r.bx, r.by, all),
                  r.count)
            << r.name;
        for (const DP4& c : all) {
            EXPECT_NEAR(c.first, r.route[1].x, 1e-9) << r.name;
            EXPECT_NEAR(c.second, r.route[1].y, 1e-9) << r.name;
        }
    }
}

TEST(DnxStationSeries, CrossingsOfManyLines)
{
    const List u = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    const std::vector<DP4> lines = {{15, 5, -5, 5}, {2, 2, 8, 8}, {5, 15, 5, -5}};
    std::vector<DP4> nearest;
    ASSERT_EQ(DNXUtil::GetVtxInterCntPts(4, u, 3, lines, nearest), 2);
    EXPECT_EQ(nearest[0].tag, 0);
    EXPECT_DOUBLE_EQ(nearest[0].first, 10);
    EXPECT_EQ(nearest[1].tag, 2);
    EXPECT_DOUBLE_EQ(nearest[1].second, 10);
    std::vector<TPolyVertex> all;
    EXPECT_EQ(DNXUtil::GetVtxInterCntPts2(4, u, 3, lines, all), 3);
    EXPECT_EQ(DNXUtil::GetVtxInterCntPts(4, u, 4, lines, nearest), 0) << "more lines than given";
}

class DnxStationSeriesOnHost : public HostAppTest {};

TEST_F(DnxStationSeriesOnHost, Rectangles)
{
    std::vector<DP4> nearSides = {{1, 1, 1, 1}}, farSides;
    EXPECT_EQ(DNXUtil::GetVtxCntRect(2, kStraight, 0, 10, 5, 4, 10, 0, nearSides, farSides, 0), 0);
    EXPECT_TRUE(nearSides.empty());
    // The message begins on a new line; the transcript's first line has no
    // line break before it.
    EXPECT_TRUE(said(L"삽입위치 증분이 삽입길이 보다 짧습니다."));

    ASSERT_EQ(DNXUtil::GetVtxCntRect(2, kStraight, 0, 10, 10, 4, 10, 0, nearSides, farSides, 0), 9);
    for (std::size_t k = 0; k < nearSides.size(); ++k) {
        const double f = 10 + 10.0 * static_cast<double>(k);
        // Near side 2 to the right of the route, far side 2 to its left.
        EXPECT_NEAR(nearSides[k].first, f - 5, 1e-9);
        EXPECT_NEAR(nearSides[k].second, -2, 1e-9);
        EXPECT_NEAR(nearSides[k].third, f + 5, 1e-9);
        EXPECT_NEAR(nearSides[k].fourth, -2, 1e-9);
        EXPECT_NEAR(farSides[k].first, f - 5, 1e-9);
        EXPECT_NEAR(farSides[k].second, 2, 1e-9);
        EXPECT_NEAR(farSides[k].third, f + 5, 1e-9);
        if (k > 0) {
            EXPECT_NEAR(nearSides[k].first, nearSides[k - 1].third, 1e-9) << "they abut";
        }
    }

    // At an angle: the same rectangle for every station.
    ASSERT_EQ(
        DNXUtil::GetVtxCntRect(2, kStraight, 0, 10, 40, 4, 10, kPi / 2, nearSides, farSides, 0), 3);
    EXPECT_NEAR(nearSides[1].first, 50 + 5, 1e-9);
    EXPECT_NEAR(nearSides[1].second, 2, 1e-9);
    EXPECT_NEAR(farSides[1].fourth, -2, 1e-9);
}

// An interval of 1e-6 on a kilometre would ask for a thousand million
// points: refused with a word before anything is allocated, where the
// allocation's failure ended the host.
TEST_F(DnxStationSeriesOnHost, ASeriesOfMoreStationsThanMemoryHoldsIsRefused)
{
    const List route = {{0, 0}, {1000, 0}};
    std::vector<TPolyVertex> points = {{1, 1}};
    EXPECT_EQ(DNXUtil::GetVtxCntPts(2, route, 0, 0, 1e-6, 0, points, 0), 0);
    EXPECT_TRUE(points.empty());
    EXPECT_TRUE(said(L"측점이 너무 많습니다"));
    std::vector<DP4> lines, far;
    std::vector<double> stations;
    EXPECT_EQ(DNXUtil::GetVtxCntLines(2, route, 2, 500, 1e-6, 3, 0, lines, stations, 0, 1), 0);
    EXPECT_EQ(DNXUtil::GetVtxCntRect(2, route, 0, 0, 1e-6, 3, 0, 0, lines, far, 0), 0);
    // A million stations are made.
    ASSERT_EQ(DNXUtil::GetVtxCntPts(2, route, 0, 0, 1e-3, 0, points, 0), 1000000);
    EXPECT_NEAR(points.back().z, 999.999, 1e-9);
}

TEST_F(DnxStationSeriesOnHost, PiecesInsideStrips)
{
    // A route with vertices every 20 and strips between cross lines, two of
    // them through vertices.
    const List route = {{0, 0}, {20, 0}, {40, 0}, {60, 0}, {80, 0}};
    const std::vector<DP4> first = {
        {-10, 5, -10, -5}, {35, 5, 35, -5}, {20, 5, 20, -5}, {70, 5, 70, -5}, {90, 5, 90, -5}};
    const std::vector<DP4> second = {
        {10, 5, 10, -5}, {50, 5, 50, -5}, {30, 5, 30, -5}, {85, 5, 85, -5}, {95, 5, 95, -5}};
    std::vector<DP4> pieces, stations;
    EXPECT_EQ(DNXUtil::GetVtxInterCntPts3(5, route, 5, first, second, pieces, stations), 4);
    const double expected[][2] = {{0, 10}, {20, 30}, {35, 50}, {70, 80}};
    ASSERT_EQ(stations.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(stations[k].first, expected[k][0], 1e-9) << k;
        EXPECT_NEAR(stations[k].second, expected[k][1], 1e-9) << k;
        EXPECT_NEAR(pieces[k].first, expected[k][0], 1e-9) << k;
        EXPECT_NEAR(pieces[k].third, expected[k][1], 1e-9) << k;
    }
    EXPECT_EQ(count(L"잘못된 계산 (IDX=4)"), 1u) << "the strip beyond the end";
    EXPECT_FALSE(said(L"(IDX=2)")) << "the strip whose side runs through a vertex";

    // Strips from the route's own cross lines at stations that fall on its
    // vertices.
    std::vector<DP4> lines;
    ASSERT_EQ(DNXUtil::GetVtxCntLines(5, route, 0, 0, 20, 5, 0, lines, 0, 1), 4);
    const std::vector<DP4> from(lines.begin(), lines.end() - 1), to(lines.begin() + 1, lines.end());
    ui.clearTranscript();
    EXPECT_EQ(DNXUtil::GetVtxInterCntPts3(5, route, 3, from, to, pieces, stations), 3);
    EXPECT_FALSE(said(L"잘못된 계산"));
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(stations[k].first, 20.0 * static_cast<double>(k), 1e-9);
        EXPECT_NEAR(stations[k].second, 20.0 * static_cast<double>(k + 1), 1e-9);
    }
}

TEST(DnxStationSeries, PiecesAroundGaps)
{
    // Straight 0..20, then a counter-clockwise half circle under (20, 0) ->
    // (30, 0).
    const List route = {{0, 0}, {20, 0, 0, 1}, {30, 0}};
    std::vector<DP4> geometry, information;
    ASSERT_EQ(DNXUtil::GetVtxCntLineArc(3, route, 0, {}, {}, geometry, information), 2);
    EXPECT_EQ(information[0].first, -1.0) << "straight";
    EXPECT_DOUBLE_EQ(information[0].second, 20);
    EXPECT_NEAR(geometry[1].first, 25, 1e-12);
    EXPECT_NEAR(geometry[1].second, 0, 1e-12);
    EXPECT_NEAR(geometry[1].third, kPi, 1e-12) << "counter-clockwise from the start";
    EXPECT_NEAR(geometry[1].fourth, 0, 1e-12);
    EXPECT_NEAR(information[1].first, 5, 1e-12);
    EXPECT_NEAR(information[1].second, 20 + 5 * kPi, 1e-12);

    // A gap from station 5 to 8 inside the straight.
    const std::vector<DP4> gapPoints = {{5, 0, 8, 0}}, gapStations = {{5, 8, 0, 0}};
    ASSERT_EQ(DNXUtil::GetVtxCntLineArc(3, route, 1, gapPoints, gapStations, geometry, information),
              3);
    EXPECT_EQ(geometry[0].first, 0.0);
    EXPECT_EQ(geometry[0].third, 5.0) << "ends at the gap's start";
    EXPECT_EQ(information[0].second, 8.0) << "the next piece begins at the gap's end";
    EXPECT_EQ(geometry[1].first, 8.0);
    EXPECT_EQ(geometry[1].third, 20.0);

    // A gap on the arc, from its bottom (25, -5) to its end.
    const double bottom = 20 + 5 * kPi / 2;
    const std::vector<DP4> arcGap = {{25, -5, 30, 0}},
                           arcGapStations = {{bottom, 20 + 5 * kPi, 0, 0}};
    ASSERT_EQ(DNXUtil::GetVtxCntLineArc(3, route, 1, arcGap, arcGapStations, geometry, information),
              2);
    EXPECT_NEAR(geometry[1].third, kPi, 1e-12);
    EXPECT_NEAR(std::fmod(geometry[1].fourth + 2 * kPi, 2 * kPi), 3 * kPi / 2, 1e-12)
        << "to the bottom";
}

} // namespace
