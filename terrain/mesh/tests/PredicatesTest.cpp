// PredicatesTest.cpp - the exact orientation and in-circle tests.
#include "Predicates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using qvmesh::Predicates;

TEST(Predicates, MachineConstants)
{
    Predicates p;
    EXPECT_EQ(p.epsilon(), std::ldexp(1.0, -53));
    EXPECT_EQ(p.splitter(), 134217729.0);
}

TEST(Predicates, CollinearSurveyPointsGiveExactlyZero)
{
    Predicates p;
    // Millimetre steps on a slanted line near 300000 m: the plain
    // determinant rounds, the exact one is zero.
    for (int k = 1; k < 200; ++k) {
        double x0 = 300000.0, y0 = 300000.0;
        double d = 0.001 * k;
        EXPECT_EQ(p.orient(x0, y0, x0 + d, y0 + d, x0 + 2 * d, y0 + 2 * d), 0.0) << k;
    }
    EXPECT_EQ(p.orient(300000.0, 300000.0, 300000.001, 300000.0, 300000.002, 300000.0), 0.0);
}

TEST(Predicates, SignThatPlainArithmeticLoses)
{
    // Exact determinant about -4.17e-14; the plain one evaluates to 0.
    const double ax = 0.5, ay = 0.5;
    const double bx = 12.0 + std::ldexp(1.0, -49), by = 12.0 + std::ldexp(1.0, -48);
    const double cx = 24.0, cy = 24.0;
    EXPECT_LT(Predicates().orient(ax, ay, bx, by, cx, cy), 0.0);
    EXPECT_EQ(Predicates(true).orient(ax, ay, bx, by, cx, cy), 0.0);
}

TEST(Predicates, CocircularSquareGivesExactlyZero)
{
    Predicates p;
    EXPECT_EQ(p.incircle(0, 0, 1, 0, 1, 1, 0, 1), 0.0);
    // The same square at survey coordinates, off the binary grid.
    const double x = 200000.123, y = 400000.456, s = 0.001;
    EXPECT_EQ(p.incircle(x, y, x + s, y, x + s, y + s, x, y + s), 0.0);
    EXPECT_GT(p.incircle(0, 0, 1, 0, 0, 1, 0.5, 0.5), 0.0);
    EXPECT_LT(p.incircle(0, 0, 1, 0, 0, 1, 2, 2), 0.0);
}

TEST(Predicates, PlainSwitchReturnsThePlainDeterminants)
{
    Predicates plain(true);
    const double ax = 1.5, ay = 2.25, bx = 7.0, by = -3.0, cx = 4.0, cy = 9.5, dx = 2.0, dy = 1.0;
    EXPECT_EQ(plain.orient(ax, ay, bx, by, cx, cy), (ax - cx) * (by - cy) - (ay - cy) * (bx - cx));
    double adx = ax - dx, ady = ay - dy, bdx = bx - dx, bdy = by - dy, cdx = cx - dx, cdy = cy - dy;
    double det = (adx * adx + ady * ady) * (bdx * cdy - cdx * bdy) +
                 (bdx * bdx + bdy * bdy) * (cdx * ady - adx * cdy) +
                 (cdx * cdx + cdy * cdy) * (adx * bdy - bdx * ady);
    EXPECT_EQ(plain.incircle(ax, ay, bx, by, cx, cy, dx, dy), det);
}

// The sign of each predicate against exact rational arithmetic on small
// grids, where the points are often collinear or cocircular; then with a
// tiny offset that only the exact stages can see.
TEST(Predicates, SignsAgreeWithIntegerArithmetic)
{
    Predicates p;
    std::mt19937 rng(11);
    auto sign = [](auto v) { return (v > 0) - (v < 0); };
    for (int t = 0; t < 200000; ++t) {
        long long c[8];
        for (long long& v : c)
            v = static_cast<long long>(rng() % 9) - 4;
        // Exact in integers.
        long long o = (c[0] - c[4]) * (c[3] - c[5]) - (c[1] - c[5]) * (c[2] - c[4]);
        long long adx = c[0] - c[6], ady = c[1] - c[7], bdx = c[2] - c[6], bdy = c[3] - c[7],
                  cdx = c[4] - c[6], cdy = c[5] - c[7];
        long long ic = (adx * adx + ady * ady) * (bdx * cdy - cdx * bdy) +
                       (bdx * bdx + bdy * bdy) * (cdx * ady - adx * cdy) +
                       (cdx * cdx + cdy * cdy) * (adx * bdy - bdx * ady);
        // Shifted to survey coordinates with a 2^-30 unit: still exact doubles.
        double s = std::ldexp(1.0, -30), x0 = 250000.0, y0 = 450000.0;
        double q[8];
        for (int i = 0; i < 8; ++i)
            q[i] = (i % 2 ? y0 : x0) + s * double(c[i]);
        ASSERT_EQ(sign(p.orient(q[0], q[1], q[2], q[3], q[4], q[5])), sign(o)) << t;
        ASSERT_EQ(sign(p.incircle(q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7])), sign(ic)) << t;
    }
}

} // namespace
