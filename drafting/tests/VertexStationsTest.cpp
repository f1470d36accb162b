// VertexStationsTest.cpp - vertex lists of polylines: the arc of a bulged
// segment, lengths, the station and offset of a point, the point at a
// station, and the lists read from entities of the drawing.
#include <algorithm>
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "DNXUtil.h"
#include "DraftingTestDrawing.h"
#include "ZcDbEntities.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// (0, 0) -> (10, 0) -> (10, 10), straight.
const std::vector<TPolyVertex> kCorner = {{0, 0}, {10, 0}, {10, 10}};

TEST(DnxVertexList, BulgeInfo)
{
    struct Row {
        const char* name;
        double bulge;
        double cx, cy, r, a1, a2, length;
        int direction;
    } rows[] = {
        {"counter-clockwise half circle", 1, 5, 0, 5, kPi, 0, 5 * kPi, 1},
        {"clockwise half circle", -1, 5, 0, 5, kPi, 0, 5 * kPi, -1},
        {"counter-clockwise quarter, below the chord", std::tan(kPi / 8), 5, 5, std::sqrt(50.0),
         -3 * kPi / 4, -kPi / 4, std::sqrt(50.0) * kPi / 2, 1},
        {"straight", 0, 5, 0, 0, 0, 0, 10, 0},
    };
    for (const Row& r : rows) {
        double cx, cy, radius, a1, a2, length;
        int direction;
        DNXUtil::GetBulgeInfo(0, 0, 10, 0, r.bulge, cx, cy, radius, a1, a2, length, direction);
        EXPECT_NEAR(cx, r.cx, 1e-12) << r.name;
        EXPECT_NEAR(cy, r.cy, 1e-12) << r.name;
        EXPECT_NEAR(radius, r.r, 1e-12) << r.name;
        EXPECT_NEAR(std::fabs(a1), std::fabs(r.a1), 1e-12) << r.name;
        EXPECT_NEAR(a2, r.a2, 1e-12) << r.name;
        EXPECT_NEAR(length, r.length, 1e-12) << r.name;
        EXPECT_EQ(direction, r.direction) << r.name;
    }
}

TEST(DnxVertexList, Lengths)
{
    const std::vector<TPolyVertex> list = {{0, 0, 0, 1}, {10, 0}, {10, 10}};
    EXPECT_NEAR(DNXUtil::CalcVtxLength(3, list), 5 * kPi + 10, 1e-12);
    EXPECT_NEAR(DNXUtil::CalcVtxLength(2, list), 5 * kPi, 1e-12);
    EXPECT_EQ(DNXUtil::CalcVtxLength(1, list), 0.0);
    EXPECT_EQ(DNXUtil::CalcVtxLength(4, list), 0.0) << "a count beyond the list is refused";

    std::vector<double> bulges, radii, lengths;
    int count = 99;
    EXPECT_NEAR(DNXUtil::CalcVtxLength(3, list, bulges, radii, lengths, count), 5 * kPi + 10,
                1e-12);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(bulges, (std::vector<double>{1, 0}));
    ASSERT_EQ(radii.size(), 2u);
    EXPECT_NEAR(radii[0], 5, 1e-12);
    EXPECT_EQ(radii[1], 0);
    ASSERT_EQ(lengths.size(), 2u);
    EXPECT_NEAR(lengths[0], 5 * kPi, 1e-12);
    EXPECT_NEAR(lengths[1], 10, 1e-12);
}

TEST(DnxVertexList, StationAndOffsetOfAPoint)
{
    struct Row {
        const char* name;
        double px, py;
        double total, station, offset, fx, fy;
        int segment;
    } rows[] = {
        {"right of the first segment", 5, -2, 20, 5, 2, 5, 0, 0},
        {"left of the second segment", 8, 5, 20, 15, -2, 10, 5, 1},
        {"beside both, the first of equal offsets", 9, 1, 20, 9, -1, 9, 0, 0},
        {"outside the corner, beside neither", 11, -1, 0, 0, 0, 0, 0, -1},
        {"at the end", 10, 10, 20, 20, 0, 10, 10, 1},
    };
    for (const Row& r : rows) {
        double station = 9, offset = 9, fx = 9, fy = 9;
        int segment = 9;
        EXPECT_NEAR(
            DNXUtil::GetVtxTLStaRtPt(3, kCorner, r.px, r.py, station, offset, fx, fy, segment),
            r.total, 1e-12)
            << r.name;
        EXPECT_NEAR(station, r.station, 1e-12) << r.name;
        EXPECT_NEAR(offset, r.offset, 1e-12) << r.name;
        EXPECT_NEAR(fx, r.fx, 1e-12) << r.name;
        EXPECT_NEAR(fy, r.fy, 1e-12) << r.name;
        EXPECT_EQ(segment, r.segment) << r.name;
    }

    const std::vector<TPolyVertex> point = {{3, 3}, {3, 3}};
    double station = 9, offset = 9, fx = 9, fy = 9;
    int segment = 9;
    EXPECT_EQ(DNXUtil::GetVtxTLStaRtPt(2, point, 3, 4, station, offset, fx, fy, segment), 0.0);
    EXPECT_EQ(station, 9.0) << "no length: outputs untouched";
    EXPECT_EQ(segment, 9);
}

TEST(DnxVertexList, PointAtAStation)
{
    struct Row {
        const char* name;
        int backwards;
        double station, distance, offset;
        int segment;
        double x, y;
    } rows[] = {
        {"on the second segment, right", 0, 15, 0, 1, 1, 11, 5},
        {"backwards onto the first segment", 1, 15, 10, 1, 0, 5, -1},
        {"forwards by a distance", 0, 5, 3, -2, 0, 8, 2},
        {"at the corner: the segment that ends there", 0, 10, 0, 1, 0, 10, -1},
        {"before the start: the first segment extended", 0, -3, 0, 1, 0, -3, -1},
        {"at the end", 0, 20, 0, 0, 1, 10, 10},
    };
    for (const Row& r : rows) {
        double x = 99, y = 99;
        EXPECT_EQ(
            DNXUtil::GetVtxIdxPt(3, kCorner, r.backwards, r.station, r.distance, r.offset, x, y),
            r.segment)
            << r.name;
        EXPECT_NEAR(x, r.x, 1e-12) << r.name;
        EXPECT_NEAR(y, r.y, 1e-12) << r.name;
    }
    double x = 99, y = 99;
    EXPECT_EQ(DNXUtil::GetVtxIdxPt(3, kCorner, 0, 20.5, 0, 0, x, y), -1) << "beyond the end";
    EXPECT_EQ(x, 99.0);
    const std::vector<TPolyVertex> point = {{3, 3}, {3, 3}};
    EXPECT_EQ(DNXUtil::GetVtxIdxPt(2, point, 0, 0, 0, 0, x, y), 0) << "no length";
    EXPECT_EQ(x, 99.0);
}

// On arcs the offset is to the right of travel both ways: away from the
// centre of a counter-clockwise arc, towards that of a clockwise one, so a
// point put at a station and offset is found at that station and offset.
TEST(DnxVertexList, OffsetsOnArcsLieRightOfTravel)
{
    struct Row {
        const char* name;
        double bulge, station, offset, x, y;
    } rows[] = {
        // Half circles over (0, 0) -> (10, 0) about (5, 0), radius 5.
        {"counter-clockwise (below the chord), right", 1, 5 * kPi / 2, 1, 5, -6},
        {"counter-clockwise (below the chord), left", 1, 5 * kPi / 2, -1, 5, -4},
        {"clockwise (above the chord), right", -1, 5 * kPi / 2, 1, 5, 4},
        {"clockwise (above the chord), left", -1, 5 * kPi / 2, -1, 5, 6},
    };
    for (const Row& r : rows) {
        const std::vector<TPolyVertex> list = {{0, 0, 0, r.bulge}, {10, 0}};
        double x = 0, y = 0;
        ASSERT_EQ(DNXUtil::GetVtxIdxPt(2, list, 0, r.station, 0, r.offset, x, y), 0) << r.name;
        EXPECT_NEAR(x, r.x, 1e-12) << r.name;
        EXPECT_NEAR(y, r.y, 1e-12) << r.name;
        double station = 0, offset = 0, fx = 0, fy = 0;
        ASSERT_GT(DNXUtil::GetVtxTLStaRtPt(2, list, x, y, station, offset, fx, fy), 0.0) << r.name;
        EXPECT_NEAR(station, r.station, 1e-12) << r.name;
        EXPECT_NEAR(offset, r.offset, 1e-12) << r.name;
    }
}

// A random route: straight and bulged segments of 30 to 80 units whose
// tangents stay within 70 degrees of east, so that it never comes back near
// itself, turning either way by at most about 50 degrees at a vertex.
std::vector<TPolyVertex> randomRoute(std::mt19937& gen, double x0, double y0)
{
    std::uniform_real_distribution<double> chord(30.0, 80.0), turn(-0.4, 0.4), unit(0.0, 1.0);
    std::vector<TPolyVertex> list;
    double heading = turn(gen), x = x0, y = y0;
    const int segments = 3 + static_cast<int>(unit(gen) * 6);
    for (int i = 0; i < segments; ++i) {
        const double bulge =
            unit(gen) < 0.3 ? 0.0 : (unit(gen) < 0.5 ? -1 : 1) * (0.02 + 0.1 * unit(gen));
        list.emplace_back(x, y, 0.0, bulge);
        const double c = chord(gen);
        x += c * std::cos(heading);
        y += c * std::sin(heading);
        heading = std::clamp(heading + turn(gen), -0.75, 0.75);
    }
    list.emplace_back(x, y, 0.0, 0.0);
    return list;
}

TEST(DnxVertexList, StationToPointToStationReturnsTheInput)
{
    std::mt19937 gen(32);
    std::uniform_real_distribution<double> unit(0.0, 1.0), offsetOf(-2.0, 2.0);
    for (int route = 0; route < 200; ++route) {
        const double base = route % 2 ? 452317.25 : 0.0;
        const std::vector<TPolyVertex> list = randomRoute(gen, base, base / 2);
        const int n = static_cast<int>(list.size());
        std::vector<double> bulges, radii, lengths;
        int count = 0;
        DNXUtil::CalcVtxLength(n, list, bulges, radii, lengths, count);
        double start = 0.0;
        for (int i = 0; i < count; ++i) {
            // Stations at least 10 from either end of the segment.
            const double station = start + 10.0 + unit(gen) * (lengths[i] - 20.0);
            const double offset = offsetOf(gen);
            start += lengths[i];
            double x = 0, y = 0;
            ASSERT_EQ(DNXUtil::GetVtxIdxPt(n, list, 0, station, 0, offset, x, y), i);
            double s = 0, o = 0, fx = 0, fy = 0;
            int segment = -1;
            ASSERT_GT(DNXUtil::GetVtxTLStaRtPt(n, list, x, y, s, o, fx, fy, segment), 0.0);
            EXPECT_EQ(segment, i) << "route " << route;
            EXPECT_NEAR(s, station, 1e-8) << "route " << route << " segment " << i;
            EXPECT_NEAR(o, offset, 1e-8)
                << "route " << route << " segment " << i << " bulge " << bulges[i];
            double px = 0, py = 0;
            DNXUtil::GetVtxIdxPt(n, list, 0, station, 0, 0.0, px, py);
            EXPECT_NEAR(fx, px, 1e-8) << "the foot is the point at the station";
            EXPECT_NEAR(fy, py, 1e-8);
        }
    }
}

// ---- Nearly straight segments --------------------------------------------

// A segment of chord 100 at survey coordinates, from P0 towards (0.8, 0.6).
constexpr double kX0 = 452317.25, kY0 = 231088.5;
const double kUx = 0.8, kUy = 0.6; // along the chord; right of it is (0.6, -0.8)

std::vector<TPolyVertex> chordOf(double bulge)
{
    return {{kX0, kY0, 0.0, bulge}, {kX0 + 80.0, kY0 + 60.0}};
}

// Other programs write bulges of rounding noise on straight segments, and
// arcs so flat (sagitta below 1e-6) draw as their chord: every result on
// such a segment is the straight segment's, worked out here on the chord.
TEST(DnxVertexList, BulgesOfRoundingNoiseMeasureAsTheirChord)
{
    for (double bulge : {6.1e-17, -6.1e-17, 1e-12, -1e-9, 1.9e-8}) {
        SCOPED_TRACE(bulge);
        const std::vector<TPolyVertex> list = chordOf(bulge);
        EXPECT_NEAR(DNXUtil::CalcVtxLength(2, list), 100.0, 1e-9);
        double cx, cy, radius, a1, a2, length;
        int direction = 9;
        DNXUtil::GetBulgeInfo(list[0].x, list[0].y, list[1].x, list[1].y, bulge, cx, cy, radius, a1,
                              a2, length, direction);
        EXPECT_EQ(direction, 0);
        EXPECT_EQ(radius, 0.0);

        // Station 50, 3 to the right: on the chord's perpendicular.
        const double px = kX0 + 50 * kUx + 3 * kUy, py = kY0 + 50 * kUy - 3 * kUx;
        double x = 0, y = 0;
        ASSERT_EQ(DNXUtil::GetVtxIdxPt(2, list, 0, 50, 0, 3, x, y), 0);
        EXPECT_NEAR(x, px, 1e-9);
        EXPECT_NEAR(y, py, 1e-9);
        double station = 0, offset = 0, fx = 0, fy = 0;
        ASSERT_GT(DNXUtil::GetVtxTLStaRtPt(2, list, px, py, station, offset, fx, fy), 0.0);
        EXPECT_NEAR(station, 50, 1e-9);
        EXPECT_NEAR(offset, 3, 1e-9);

        std::vector<TPolyVertex> series;
        ASSERT_EQ(DNXUtil::GetVtxCntPts(2, list, 0, 0, 25, 0, series, 0), 4);
        for (const TPolyVertex& v : series) {
            EXPECT_NEAR(v.x, kX0 + v.z * kUx, 1e-9) << "station " << v.z;
            EXPECT_NEAR(v.y, kY0 + v.z * kUy, 1e-9) << "station " << v.z;
        }

        // A line square to the chord through station 50 meets it there.
        x = y = 0;
        ASSERT_EQ(DNXUtil::InterVtxLineIdxPt(2, list, px, py, px - 20 * kUy, py + 20 * kUx, x, y),
                  1);
        EXPECT_NEAR(x, kX0 + 50 * kUx, 1e-9);
        EXPECT_NEAR(y, kY0 + 50 * kUy, 1e-9);
    }
}

// The arc of a bulged segment from its centre and radius, in long double:
// the independent reference for nearly straight arcs, whose centres lie
// hundreds of kilometres away.
struct ReferenceArc {
    long double cx, cy, r, a0;
    int dir; // 1 counter-clockwise
    explicit ReferenceArc(const std::vector<TPolyVertex>& list)
    {
        const long double x1 = list[0].x, y1 = list[0].y, x2 = list[1].x, y2 = list[1].y;
        const long double b = list[0].bulge, c = std::hypot(x2 - x1, y2 - y1);
        const long double k = (1 / b - b) / 4;
        cx = (x1 + x2) / 2 + k * (y1 - y2);
        cy = (y1 + y2) / 2 + k * (x2 - x1);
        r = c * (1 + b * b) / (4 * std::fabs(b));
        a0 = std::atan2(y1 - cy, x1 - cx);
        dir = b > 0 ? 1 : -1;
    }
    // The point at a station, offset to the right of travel.
    void point(double station, double offset, double& x, double& y) const
    {
        const long double a = a0 + dir * station / r;
        const long double radius = r + dir * offset;
        x = static_cast<double>(cx + radius * std::cos(a));
        y = static_cast<double>(cy + radius * std::sin(a));
    }
};

// Above the flatness, a nearly straight arc is measured as the arc it is:
// its stations, offsets, points and crossings agree with its circle worked
// out in long double (not only roughly: a bulge of 1e-7 moved stations by
// 2 cm when they were taken from the centre, 250 km away, in double).
TEST(DnxVertexList, NearlyStraightArcsAgreeWithTheirCircle)
{
    for (double bulge : {1e-7, -1e-7, 3e-6, -2e-5, 1e-3}) {
        SCOPED_TRACE(bulge);
        const std::vector<TPolyVertex> list = chordOf(bulge);
        const ReferenceArc arc(list);
        const long double theta = 4 * std::atan(static_cast<long double>(bulge));
        EXPECT_NEAR(DNXUtil::CalcVtxLength(2, list), static_cast<double>(arc.r * std::fabs(theta)),
                    1e-9);
        for (double station : {0.0, 10.0, 50.0, 90.0})
            for (double offset : {-2.0, 0.0, 2.5}) {
                SCOPED_TRACE(testing::Message() << "station " << station << " offset " << offset);
                double rx, ry, x = 0, y = 0;
                arc.point(station, offset, rx, ry);
                ASSERT_EQ(DNXUtil::GetVtxIdxPt(2, list, 0, station, 0, offset, x, y), 0);
                EXPECT_NEAR(x, rx, 1e-8);
                EXPECT_NEAR(y, ry, 1e-8);
                double s = 0, o = 0, fx = 0, fy = 0;
                ASSERT_GT(DNXUtil::GetVtxTLStaRtPt(2, list, rx, ry, s, o, fx, fy), 0.0);
                EXPECT_NEAR(s, station, 1e-8);
                EXPECT_NEAR(o, offset, 1e-8);
                // The line from this point across the arc to 5 beyond it
                // meets it at the foot.
                if (offset == 0.0)
                    continue;
                double ox, oy, cx = 0, cy = 0, footX, footY;
                arc.point(station, offset > 0 ? -5.0 : 5.0, ox, oy);
                arc.point(station, 0.0, footX, footY);
                ASSERT_EQ(DNXUtil::InterVtxLineIdxPt(2, list, rx, ry, ox, oy, cx, cy), 1);
                EXPECT_NEAR(cx, footX, 1e-8);
                EXPECT_NEAR(cy, footY, 1e-8);
            }
    }
}

// A route whose segments run on into each other without a kink: straight
// legs and arcs tangent to them, at survey coordinates.
std::vector<TPolyVertex> tangentRoute(std::mt19937& gen)
{
    std::uniform_real_distribution<double> chord(20.0, 90.0), unit(0.0, 1.0);
    std::vector<TPolyVertex> list;
    double heading = 2 * kPi * unit(gen), x = 452317.25, y = 231088.5;
    for (int i = 0; i < 6; ++i) {
        const double bulge = i % 2 ? (unit(gen) < 0.5 ? -1 : 1) * (0.05 + 0.2 * unit(gen)) : 0.0;
        list.emplace_back(x, y, 0.0, bulge);
        // The chord leaves the start tangent by half the included angle.
        const double half = 2 * std::atan(bulge), c = chord(gen);
        x += c * std::cos(heading + half);
        y += c * std::sin(heading + half);
        heading += 2 * half;
    }
    list.emplace_back(x, y, 0.0, 0.0);
    return list;
}

// A point put square to a route's start, its end or a vertex where it runs
// on without a kink is found at that station: testing on which side of the
// perpendicular it lies refused about half of them to rounding.
TEST(DnxVertexList, PointsSquareToEndsAndVerticesHaveTheirStation)
{
    double offset = 0, x = 0, y = 0;
    EXPECT_EQ(DNXUtil::CalcStaLine(0, 0, 10, 0, 10, 5, offset, x, y), 10.0);
    EXPECT_EQ(offset, -5.0);

    std::mt19937 gen(47);
    std::uniform_real_distribution<double> offsets(0.5, 5.0);
    for (int route = 0; route < 100; ++route) {
        const std::vector<TPolyVertex> list = tangentRoute(gen);
        const int n = static_cast<int>(list.size());
        std::vector<double> bulges, radii, lengths;
        int count = 0;
        DNXUtil::CalcVtxLength(n, list, bulges, radii, lengths, count);
        double station = 0.0;
        for (int i = 0; i <= count; ++i) {
            for (double side : {-1.0, 1.0}) {
                const double o = side * offsets(gen);
                double px = 0, py = 0;
                // At the end the point of the last segment; elsewhere the
                // next one's start.
                DNXUtil::GetVtxIdxPt(n, list, 0, station, 0, o, px, py);
                double s = -1, got = 0, fx, fy;
                ASSERT_GT(DNXUtil::GetVtxTLStaRtPt(n, list, px, py, s, got, fx, fy), 0.0)
                    << "route " << route << " vertex " << i;
                EXPECT_NEAR(s, station, 1e-8) << "route " << route << " vertex " << i;
                EXPECT_NEAR(got, o, 1e-8) << "route " << route << " vertex " << i;
            }
            if (i < count)
                station += lengths[std::size_t(i)];
        }
    }
}

class DnxEntityVertices : public drafttest::Drawing {};

TEST_F(DnxEntityVertices, ListsOfEveryKindOfEntity)
{
    std::vector<TPolyVertex> list;
    const ZcDbObjectId square =
        addPolyline({{0, 0, 0, 0}, {10, 0, 0, 0.5}, {10, 10, 0, 0}, {0, 10, 0, -0.25}}, true, 7.0);
    ASSERT_EQ(DNXUtil::getPolyVertices(square, list), 0);
    ASSERT_EQ(list.size(), 5u);
    EXPECT_TRUE(list[4] == list[0]);
    EXPECT_EQ(list[1].bulge, 0.5);
    EXPECT_EQ(list[3].bulge, -0.25) << "the closing segment's bulge";
    for (const TPolyVertex& v : list)
        EXPECT_EQ(v.z, 7.0) << "the polyline's elevation";

    list.clear();
    ASSERT_EQ(DNXUtil::getPolyVertices(
                  add(new ZcDbLine(ZcGePoint3d(1, 2, 3), ZcGePoint3d(4, 5, 6))), list),
              0);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_TRUE(list[0] == TPolyVertex(1, 2) && list[0].z == 3.0);
    EXPECT_TRUE(list[1] == TPolyVertex(4, 5) && list[1].z == 6.0);

    struct ArcRow {
        const char* name;
        double a0, a1, bulge;
    } arcs[] = {
        {"quarter counter-clockwise", 0, kPi / 2, std::tan(kPi / 8)},
        {"across the +x direction", 350 * kPi / 180, 10 * kPi / 180, std::tan(kPi / 36)},
    };
    for (const ArcRow& r : arcs) {
        list.clear();
        ASSERT_EQ(
            DNXUtil::getPolyVertices(add(new ZcDbArc(ZcGePoint3d(1, 1, 0), 5, r.a0, r.a1)), list),
            0)
            << r.name;
        ASSERT_EQ(list.size(), 2u) << r.name;
        EXPECT_NEAR(list[0].x, 1 + 5 * std::cos(r.a0), 1e-12) << r.name;
        EXPECT_NEAR(list[0].y, 1 + 5 * std::sin(r.a0), 1e-12) << r.name;
        EXPECT_NEAR(list[0].bulge, r.bulge, 1e-12) << r.name;
        EXPECT_NEAR(list[1].x, 1 + 5 * std::cos(r.a1), 1e-12) << r.name;
        EXPECT_EQ(list[1].bulge, 0.0) << r.name;
    }

    ZcGePoint3dArray points;
    points.append(ZcGePoint3d(0, 0, 1));
    points.append(ZcGePoint3d(5, 0, 2));
    points.append(ZcGePoint3d(5, 5, 3));
    ZcGeDoubleArray bulges;
    bulges.append(0.0);
    bulges.append(1.0);
    bulges.append(0.0);
    list.clear();
    ASSERT_EQ(
        DNXUtil::getPolyVertices(
            add(new ZcDb2dPolyline(ZcDb::k2dSimplePoly, points, 4.0, true, 0, 0, &bulges)), list),
        0);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[1].bulge, 1.0);
    EXPECT_EQ(list[2].z, 4.0);
    EXPECT_TRUE(list[3] == list[0]);

    list.clear();
    ASSERT_EQ(DNXUtil::getPolyVertices(add(new ZcDb3dPolyline(ZcDb::k3dSimplePoly, points)), list),
              0);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2].z, 3.0);
    EXPECT_EQ(list[1].bulge, 0.0);

    list.clear();
    EXPECT_EQ(DNXUtil::getPolyVertices(
                  add(new ZcDbCircle(ZcGePoint3d(0, 0, 0), ZcGeVector3d(0, 0, 1), 3)), list),
              -5001);
    EXPECT_TRUE(list.empty());
    EXPECT_NE(DNXUtil::getPolyVertices(ZcDbObjectId(), list), 0);
    EXPECT_TRUE(list.empty());
}

// A polyline fitted by a spline gives the points of the curve it shows, not
// the frame it was fitted to.
TEST_F(DnxEntityVertices, FittedPolylinesGiveTheirFitPoints)
{
    ZcGePoint3dArray points;
    for (auto [x, y] :
         {std::pair{0.0, 0.0}, {0.0, 100.0}, {100.0, 100.0}, {0.0, 0.0}, {10.0, 1.0}, {20.0, 0.0}})
        points.append(ZcGePoint3d(x, y, 0));
    auto* flat = new ZcDb2dPolyline(ZcDb::k2dSimplePoly, points, 2.0);
    auto* solid = new ZcDb3dPolyline(ZcDb::k3dSimplePoly, points);
    flat->setPolylineFlags(4, 6);
    solid->setPolylineFlags(4, 6);
    for (int i = 0; i < 6; ++i) {
        ZcDb2dVertex::cast(flat->vertexObjects()[std::size_t(i)])->setVertexFlags(i < 3 ? 16 : 8);
        ZcDb3dPolylineVertex::cast(solid->vertexObjects()[std::size_t(i)])
            ->setVertexFlags(i < 3 ? 48 : 40);
    }
    for (ZcDbEntity* e : {static_cast<ZcDbEntity*>(flat), static_cast<ZcDbEntity*>(solid)}) {
        std::vector<TPolyVertex> list;
        ASSERT_EQ(DNXUtil::getPolyVertices(add(e), list), 0);
        ASSERT_EQ(list.size(), 3u);
        EXPECT_EQ(list[0].x, 0.0);
        EXPECT_EQ(list[1].x, 10.0);
        EXPECT_EQ(list[1].y, 1.0);
        EXPECT_EQ(list[2].x, 20.0);
    }
}

TEST_F(DnxEntityVertices, StationAndPointOnAnEntity)
{
    const ZcDbObjectId id = addPolyline(kCorner, false);
    const double p[2] = {5, -2};
    double station = 9, offset = 9;
    EXPECT_EQ(DNXUtil::calcPolySta(id, p, station, offset), 1);
    EXPECT_NEAR(station, 5, 1e-12);
    EXPECT_NEAR(offset, 2, 1e-12);
    const double outside[2] = {11, -1};
    EXPECT_EQ(DNXUtil::calcPolySta(id, outside, station, offset), 0);
    EXPECT_EQ(station, 0.0);
    EXPECT_EQ(offset, 0.0);

    double point[3] = {9, 9, 9}, offsetPoint[3] = {9, 9, 9};
    EXPECT_EQ(DNXUtil::calcPolyCoord(id, 15, 1, point, offsetPoint), 1);
    EXPECT_NEAR(point[0], 10, 1e-12);
    EXPECT_NEAR(point[1], 5, 1e-12);
    EXPECT_EQ(point[2], 0.0);
    EXPECT_NEAR(offsetPoint[0], 11, 1e-12);
    EXPECT_NEAR(offsetPoint[1], 5, 1e-12);
    point[0] = 9;
    EXPECT_EQ(DNXUtil::calcPolyCoord(id, 25, 1, point, offsetPoint), -1);
    EXPECT_EQ(point[0], 9.0) << "beyond the end: untouched";

    // A clockwise half circle: the offset point lies right of travel, that
    // is towards the centre, and measures back to the same offset.
    const ZcDbObjectId arc = addPolyline({{0, 0, 0, -1}, {10, 0}}, false);
    ASSERT_EQ(DNXUtil::calcPolyCoord(arc, 5 * kPi / 2, 1.5, point, offsetPoint), 0);
    EXPECT_NEAR(point[0], 5, 1e-12);
    EXPECT_NEAR(point[1], 5, 1e-12);
    EXPECT_NEAR(offsetPoint[1], 3.5, 1e-12);
    const double back[2] = {offsetPoint[0], offsetPoint[1]};
    EXPECT_EQ(DNXUtil::calcPolySta(arc, back, station, offset), 1);
    EXPECT_NEAR(station, 5 * kPi / 2, 1e-12);
    EXPECT_NEAR(offset, 1.5, 1e-12);

    const ZcDbObjectId circle = add(new ZcDbCircle(ZcGePoint3d(0, 0, 0), ZcGeVector3d(0, 0, 1), 3));
    EXPECT_EQ(DNXUtil::calcPolySta(circle, p, station, offset), 0) << "no vertices, no length";
    EXPECT_EQ(DNXUtil::calcPolyCoord(circle, 1, 1, point, offsetPoint), 0);
}

} // namespace
