// BulgesTest.cpp - the bulge through three points, the bulge of a piece of
// a polyline segment, and vertex lists run the other way.
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "DNXUtil.h"
#include "ZcDbEntities.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(DnxBulges, BulgeThroughThreePoints)
{
    const double h = std::sqrt(0.5);
    struct Row {
        const char* name;
        // Start, middle and end point as x, y pairs; the middle one decides which of the two arcs
        // between the ends is meant.
        double p[6];
        double expected;
    } rows[] = {
        {"half circle counter-clockwise", {1, 0, 0, 1, -1, 0}, 1.0},
        {"the same half circle clockwise", {-1, 0, 0, 1, 1, 0}, -1.0},
        {"quarter circle counter-clockwise", {1, 0, h, h, 0, 1}, 0.41421356237309503},
        {"quarter circle clockwise", {0, 1, h, h, 1, 0}, -0.41421356237309503},
        {"three quarters counter-clockwise", {1, 0, -1, 0, 0, -1}, std::tan(3 * kPi / 8)},
        {"collinear points", {0, 0, 1, 1, 2, 2}, 0.0},
    };
    for (const Row& r : rows)
        EXPECT_NEAR(DNXUtil::getBulge(r.p[0], r.p[1], r.p[2], r.p[3], r.p[4], r.p[5]), r.expected,
                    1e-12)
            << r.name;
}

TEST(DnxBulges, BulgeOfAPieceOfASegment)
{
    // (10, 0) -> (10, 10) a counter-clockwise half circle through (15, 5),
    // then straight to (0, 10), closed back to (10, 0) by a clockwise
    // quarter circle about the origin.
    ZcDbPolyline pl;
    pl.addVertexAt(0, ZcGePoint2d(10, 0), 1.0);
    pl.addVertexAt(1, ZcGePoint2d(10, 10), 0.0);
    pl.addVertexAt(2, ZcGePoint2d(0, 10), -std::tan(kPi / 8));
    // The third vertex's bulge shapes the segment leaving it, which exists only once the polyline
    // is closed.
    pl.setClosed(true);
    const double q = std::tan(kPi / 8), h = 10 * std::sqrt(0.5);
    // A third of the way round the half circle (about (10, 5), from (10, 0)).
    const double tx = 10 + 5 * std::cos(-kPi / 6), ty = 5 + 5 * std::sin(-kPi / 6);
    struct Row {
        const char* name;
        double x, y;
        // 1 asks for the piece from the point to the segment's end, 0 for the piece from its start
        // to the point. A third round the half circle leaves 120 degrees ahead, tan(30 degrees),
        // and 60 behind, tan(15 degrees).
        int forward;
        double expected;
    } rows[] = {
        {"middle of the half circle, forward", 15, 5, 1, q},
        {"middle of the half circle, backward", 15, 5, 0, q},
        {"a third round the half circle, backward", tx, ty, 0, std::tan(kPi / 12)},
        {"a third round the half circle, forward", tx, ty, 1, std::tan(kPi / 6)},
        {"a vertex, forward: the whole segment", 10, 0, 1, 1.0},
        {"a vertex, backward: nothing", 10, 0, 0, 0.0},
        {"on the straight segment", 5, 10, 1, 0.0},
        {"middle of the closing arc, forward", h, h, 1, -std::tan(kPi / 16)},
        {"not on the polyline", 12, 5, 1, 0.0},
    };
    for (const Row& r : rows)
        EXPECT_NEAR(DNXUtil::getBulgeByPL(&pl, r.x, r.y, r.forward), r.expected, 1e-9) << r.name;
    EXPECT_EQ(DNXUtil::getBulgeByPL(nullptr, 15, 5, 1), 0.0);

    // The last vertex of an open polyline starts no segment, so the answer is 0 and not the 0.5 of
    // the segment arriving there.
    ZcDbPolyline open;
    open.addVertexAt(0, ZcGePoint2d(0, 0), 0.5);
    open.addVertexAt(1, ZcGePoint2d(10, 0), 0.0);
    EXPECT_EQ(DNXUtil::getBulgeByPL(&open, 10, 0, 1), 0.0) << "forward from the open end";
}

TEST(DnxBulges, ReversedList)
{
    const std::vector<TPolyVertex> in = {{0, 0, 3, 0}, {10, 0, 3, 1}, {10, 10, 3, 0}};
    std::vector<TPolyVertex> out;
    EXPECT_EQ(DNXUtil::reversePL(in, out), 3);
    ASSERT_EQ(out.size(), 3u);
    // The bulge 1 belonged to the segment leaving (10, 0). Reversed, that segment leaves (10, 10),
    // so the value moves to that vertex and changes sign. The comparison cannot involve z: 0 is
    // given here while 3 is expected below.
    EXPECT_TRUE(out[0] == TPolyVertex(10, 10, 0, -1));
    EXPECT_TRUE(out[1] == TPolyVertex(10, 0, 0, 0));
    EXPECT_TRUE(out[2] == TPolyVertex(0, 0, 0, 0));
    EXPECT_EQ(out[0].z, 3.0);

    out.clear();
    const std::vector<TPolyVertex> flat = {{0, 0, 0, 0.0005}, {10, 0, 0, 0.7}};
    EXPECT_EQ(DNXUtil::reversePL(flat, out), 2);
    EXPECT_EQ(out[0].bulge, 0.0) << "a bulge below 0.001 counts as straight";
    EXPECT_EQ(out[1].bulge, 0.0) << "the last bulge (a closing segment) is not carried over";

    out.assign(1, TPolyVertex(7, 7));
    // The result is the size of out, not the number added: lists of no vertex or one add nothing,
    // so it stays 1.
    EXPECT_EQ(DNXUtil::reversePL({}, out), 1);
    EXPECT_EQ(DNXUtil::reversePL({{1, 2}}, out), 1);
    EXPECT_EQ(DNXUtil::reversePL(in, out), 4) << "appended to what out held";
}

TEST(DnxBulges, ReversingTwiceGivesTheListBack)
{
    std::mt19937 gen(32);
    std::uniform_real_distribution<double> coord(-500, 500), bulge(-3, 3), unit(0, 1);
    for (int k = 0; k < 500; ++k) {
        std::vector<TPolyVertex> in;
        // Gives 2 to 9 vertices; a shorter list would not be reversed at all.
        const int n = 2 + static_cast<int>(unit(gen) * 8);
        for (int i = 0; i < n; ++i) {
            // The last bulge is dropped by a reversal and tiny ones are flattened, so both start
            // as 0 here; otherwise the round trip could not match.
            const double b = unit(gen) < 0.3 || i == n - 1 ? 0.0 : bulge(gen);
            in.emplace_back(coord(gen), coord(gen), coord(gen), std::fabs(b) < 0.001 ? 0.0 : b);
        }
        std::vector<TPolyVertex> once, twice;
        ASSERT_EQ(DNXUtil::reversePL(in, once), n);
        ASSERT_EQ(DNXUtil::reversePL(once, twice), n);
        for (int i = 0; i < n; ++i) {
            // Exact comparison holds because reversing moves coordinates and flips signs without
            // rounding; a zero that became -0 still compares equal.
            EXPECT_EQ(twice[i].x, in[i].x);
            EXPECT_EQ(twice[i].y, in[i].y);
            EXPECT_EQ(twice[i].z, in[i].z);
            EXPECT_EQ(twice[i].bulge, in[i].bulge) << "case " << k << " vertex " << i;
        }
    }
}

} // namespace
