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

// The sign tests of the triangulation answer from a bound for the whole box
// of the points; they must give the full tests' signs everywhere in the box,
// its corners included, for clear and for nearly degenerate points, and
// without a box (every answer from the full tests) or with plain arithmetic.
TEST(Predicates, BoxTestsGiveTheFullTestsSigns)
{
    const double x0 = 200000.0, y0 = 400000.0, w = 1000.0, h = 600.0;
    Predicates boxed, unboxed, plain(true), plainBoxed(true);
    boxed.setBox(x0, x0 + w, y0, y0 + h);
    plainBoxed.setBox(x0, x0 + w, y0, y0 + h);
    std::mt19937 rng(12);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    auto point = [&](double* q) {
        switch (rng() % 3) {
        case 0: // anywhere
            q[0] = x0 + w * u(rng);
            q[1] = y0 + h * u(rng);
            break;
        case 1: // a corner
            q[0] = x0 + w * double(rng() % 2);
            q[1] = y0 + h * double(rng() % 2);
            break;
        default: // on a metre grid near the middle: collinear and cocircular
            q[0] = x0 + 500.0 + double(rng() % 5);
            q[1] = y0 + 300.0 + double(rng() % 5);
            break;
        }
    };
    // The last point rounded onto the line through the first two, or onto the
    // circle through the first three: far apart, where the plain
    // determinants' errors are largest.
    auto onLine = [&](double* q) {
        const double t = u(rng);
        q[4] = q[0] + t * (q[2] - q[0]);
        q[5] = q[1] + t * (q[3] - q[1]);
    };
    auto onCircle = [&](double* q) {
        const double ax = q[0] - q[4], ay = q[1] - q[5], bx = q[2] - q[4], by = q[3] - q[5];
        const double d = 2.0 * (ax * by - ay * bx);
        const double ux = (by * (ax * ax + ay * ay) - ay * (bx * bx + by * by)) / d;
        const double uy = (ax * (bx * bx + by * by) - bx * (ax * ax + ay * ay)) / d;
        const double r = std::hypot(ux, uy), a = 6.283185307179586 * u(rng);
        q[6] = q[4] + ux + r * std::cos(a);
        q[7] = q[5] + uy + r * std::sin(a);
    };
    int nearZero = 0;
    for (int t = 0; t < 200000; ++t) {
        double q[8];
        for (int i = 0; i < 4; ++i)
            point(q + 2 * i);
        switch (t % 4) {
        case 1:
            onLine(q);
            break;
        case 2:
            onCircle(q);
            break;
        case 3: // a hair off the fourth point: only the full tests see it
            q[6] = std::nextafter(q[6], 0.0);
            break;
        default:
            break;
        }
        bool inBox = true;
        for (int i = 0; i < 8; ++i)
            inBox =
                inBox && (i % 2 == 0 ? q[i] >= x0 && q[i] <= x0 + w : q[i] >= y0 && q[i] <= y0 + h);
        if (!inBox)
            continue;
        const double o = boxed.orient(q[0], q[1], q[2], q[3], q[4], q[5]);
        const double c = boxed.incircle(q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7]);
        nearZero += o == 0.0 || c == 0.0;
        ASSERT_EQ(boxed.leftTurn(q[0], q[1], q[2], q[3], q[4], q[5]), o > 0.0) << t;
        ASSERT_EQ(unboxed.leftTurn(q[0], q[1], q[2], q[3], q[4], q[5]), o > 0.0) << t;
        ASSERT_EQ(boxed.inCircle(q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7]), c > 0.0) << t;
        ASSERT_EQ(unboxed.inCircle(q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7]), c > 0.0) << t;
        for (const Predicates* pl : {&plain, &plainBoxed}) {
            ASSERT_EQ(pl->leftTurn(q[0], q[1], q[2], q[3], q[4], q[5]),
                      plain.orient(q[0], q[1], q[2], q[3], q[4], q[5]) > 0.0)
                << t;
            ASSERT_EQ(pl->inCircle(q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7]),
                      plain.incircle(q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7]) > 0.0)
                << t;
        }
    }
    EXPECT_GT(nearZero, 1000); // the degenerate cases were there
}

} // namespace
