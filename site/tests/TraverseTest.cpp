// TraverseTest.cpp - side shots, open, connecting and closed traverses with
// their misclosures distributed, and the weighted least-squares adjustment:
// the documented cases, traverses along an axis, the misclosure across
// north, and random traverses built exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "SurvAdjust.h"
#include "TrigoAngle.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Degrees as packed D.MMSS with seconds to seven decimals, which is all
// the packed form carries.
double packed(double degrees)
{
    const double tenthsOfMicro = std::round(degrees * 3600.0 * 1e7);
    const double whole = std::floor(tenthsOfMicro / (3600.0 * 1e7));
    double rest = tenthsOfMicro - whole * 3600.0 * 1e7;
    const double minutes = std::floor(rest / (60.0 * 1e7));
    rest -= minutes * 60.0 * 1e7;
    return whole + minutes / 100.0 + rest / 1e7 / 10000.0;
}

double azimuthDeg(double x1, double y1, double x2, double y2)
{
    return getAZM(x1, y1, x2, y2) * 180.0 / kPi;
}

double turn(double backAz, double forwardAz)
{
    double a = forwardAz - backAz;
    while (a < 0)
        a += 360.0;
    while (a >= 360.0)
        a -= 360.0;
    return a;
}

// The observations of a traverse through stations 0 .. n, the angle at
// each station clockwise from the back direction (at station 0 from the
// start azimuth) to the next station (at the last station to the end
// azimuth, when given).
struct Observed {
    std::vector<double> angles, distances;
};

Observed observe(const std::vector<double>& xs, const std::vector<double>& ys, double startAz,
                 const double* endAz)
{
    Observed o;
    const std::size_t last = xs.size() - 1;
    double back = startAz;
    for (std::size_t i = 0; i < last; ++i) {
        const double forward = azimuthDeg(xs[i], ys[i], xs[i + 1], ys[i + 1]);
        o.angles.push_back(packed(turn(back, forward)));
        o.distances.push_back(Dist2(xs[i], ys[i], xs[i + 1], ys[i + 1]));
        back = azimuthDeg(xs[i + 1], ys[i + 1], xs[i], ys[i]);
    }
    if (endAz)
        o.angles.push_back(packed(turn(back, *endAz)));
    return o;
}

struct Closure {
    double x = -1, y = -1, total = -1, ratio = -1;
};

int calc(int type, double x0, double y0, double startAz, const Observed& o, std::vector<double>& xs,
         std::vector<double>& ys, Closure& c, std::vector<double>* corrections, int compass,
         double xEnd = 0, double yEnd = 0, double endAz = 0)
{
    const int n = static_cast<int>(o.distances.size());
    xs.assign(o.distances.size(), -99);
    ys.assign(o.distances.size(), -99);
    if (corrections)
        corrections->assign(2 * o.distances.size(), -99);
    return CalcTraverse(type, x0, y0, startAz, n, o.angles.data(), o.distances.data(), xs.data(),
                        ys.data(), c.x, c.y, c.total, c.ratio,
                        corrections ? corrections->data() : nullptr, compass, xEnd, yEnd, endAz);
}

TEST(CalcTraverse, SideShotsAndOpenTraverse)
{
    struct Case {
        const char* name;
        int type;
        std::vector<double> angles, distances, xs, ys;
    } cases[] = {
        {"side shots", 1, {90, 180}, {10, 5}, {10, 0}, {0, -5}},
        {"open traverse", 2, {90, 90}, {10, 10}, {10, 10}, {0, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> xs, ys;
        Closure closure;
        ASSERT_EQ(calc(c.type, 0, 0, 0, {c.angles, c.distances}, xs, ys, closure, nullptr, 1), 1);
        EXPECT_EQ(xs, c.xs); // 6e-16 of a cosine is written as 0
        EXPECT_EQ(ys, c.ys);
        EXPECT_EQ(closure.total, 0.0);
    }
}

TEST(CalcTraverse, ClosedSquareAndItsLongFirstSide)
{
    // (0, 0), (0, 100), (100, 100), (100, 0), starting west.
    Observed square{{90, 270, 270, 270}, {100, 100, 100, 100}};
    std::vector<double> xs, ys, corrections;
    Closure c;
    ASSERT_EQ(calc(4, 0, 0, 270, square, xs, ys, c, &corrections, 1), 1);
    EXPECT_NEAR(c.total, 0.0, 1e-12);
    EXPECT_NEAR(c.ratio, 0.0, 1e-15);
    const double cornersX[] = {0, 100, 100, 0}, cornersY[] = {100, 100, 0, 0};
    for (std::size_t j = 0; j < 4; ++j) {
        EXPECT_NEAR(xs[j], cornersX[j], 1e-12) << j;
        EXPECT_NEAR(ys[j], cornersY[j], 1e-12) << j;
    }

    // The first side measured 100.01: the 0.01 shared by length.
    square.distances[0] = 100.01;
    ASSERT_EQ(calc(4, 0, 0, 270, square, xs, ys, c, &corrections, 1), 1);
    EXPECT_NEAR(c.total, 0.01, 1e-12);
    EXPECT_NEAR(c.y, -0.01, 1e-12);
    EXPECT_NEAR(c.ratio, 0.01 / 400.01, 1e-15);
    for (int j = 0; j < 4; ++j) {
        const double share = square.distances[std::size_t(j)] / 400.01;
        EXPECT_NEAR(corrections[std::size_t(2 * j)], 0.0, 1e-12) << j;
        EXPECT_NEAR(corrections[std::size_t(2 * j + 1)], -0.01 * share, 1e-12) << j;
    }
    EXPECT_NEAR(xs[3], 0.0, 1e-12); // back on the start
    EXPECT_NEAR(ys[3], 0.0, 1e-12);
    EXPECT_NEAR(ys[0], 100.01 - 0.01 * 100.01 / 400.01, 1e-12);
}

TEST(CalcTraverse, AngularMisclosureIsSharedEvenAcrossNorth)
{
    // A connecting traverse turned so that its last leg runs at 359.5
    // degrees. Every observed angle is 1/3 degree too large, so the
    // computed last leg runs at 0.5 degrees: -1 degree to share, not +359.
    const double x[] = {0, 50, 120, 130}, y[] = {0, 80, 90, 0};
    const double turnBy = (359.5 - azimuthDeg(x[2], y[2], x[3], y[3])) * kPi / 180.0;
    std::vector<double> rx, ry;
    for (int i = 0; i < 4; ++i) {
        rx.push_back(x[i] * std::cos(turnBy) + y[i] * std::sin(turnBy));
        ry.push_back(-x[i] * std::sin(turnBy) + y[i] * std::cos(turnBy));
    }
    const double startAz = 20.0;
    Observed o = observe(rx, ry, startAz, nullptr);
    for (double& a : o.angles)
        a = packed(DMSToDEG(a) + 1.0 / 3.0);
    std::vector<double> xs, ys;
    Closure c;
    ASSERT_EQ(calc(3, 0, 0, packed(startAz), o, xs, ys, c, nullptr, 1, rx[3], ry[3], packed(359.5)),
              1);
    EXPECT_NEAR(c.total, 0.0, 1e-7);
    for (std::size_t j = 0; j < 3; ++j) {
        EXPECT_NEAR(xs[j], rx[j + 1], 1e-7) << j;
        EXPECT_NEAR(ys[j], ry[j + 1], 1e-7) << j;
    }
}

TEST(CalcTraverse, TransitRuleAlongAnAxisStaysFinite)
{
    // Due north, 100.01 measured per 100 m: no departures to share the
    // (zero) easting misclosure by, latitudes for the northing one.
    const Observed north{{0, 180, 180}, {100.01, 100.01, 100.01}};
    std::vector<double> xs, ys, corrections;
    Closure c;
    ASSERT_EQ(calc(3, 0, 0, 0, north, xs, ys, c, &corrections, 0, 0, 300, 0), 1);
    EXPECT_NEAR(c.y, -0.03, 1e-9);
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(xs[std::size_t(j)], 0.0) << j;
        EXPECT_NEAR(ys[std::size_t(j)], 100.0 * (j + 1), 1e-9) << j;
        EXPECT_EQ(corrections[std::size_t(2 * j)], 0.0) << j;
        EXPECT_NEAR(corrections[std::size_t(2 * j + 1)], -0.01, 1e-9) << j;
    }
}

TEST(CalcTraverse, RefusalsAndTypesWithoutWork)
{
    const Observed o{{90}, {10}};
    std::vector<double> xs, ys;
    Closure c;
    EXPECT_EQ(calc(2, 0, 0, -1, o, xs, ys, c, nullptr, 1), 0); // no start azimuth
    EXPECT_EQ(calc(3, 0, 0, 0, o, xs, ys, c, nullptr, 1, 10, 0, -1), 0);
    EXPECT_EQ(calc(9, 0, 0, 0, o, xs, ys, c, nullptr, 1), 1); // nothing computed
    EXPECT_EQ(xs[0], -99);
    EXPECT_EQ(c.total, 0.0);
    const Observed none{{}, {}};
    EXPECT_EQ(calc(4, 0, 0, 0, none, xs, ys, c, nullptr, 1), 0); // no last leg
    const Observed zero{{90, 180}, {0, 0}};
    EXPECT_EQ(calc(4, 0, 0, 0, zero, xs, ys, c, nullptr, 1), 0); // no length to share by
}

// Random traverses built exactly: stations wandering over a site, the
// angles and distances computed from them.
struct Built {
    std::vector<double> x, y;
};

Built randomStations(std::mt19937_64& rng, int legs, bool closed)
{
    std::uniform_real_distribution<double> step(40, 250), heading(0, 2 * kPi);
    Built b;
    b.x.push_back(200000 + step(rng));
    b.y.push_back(450000 + step(rng));
    for (int i = 0; i < legs - (closed ? 1 : 0); ++i) {
        const double h = heading(rng), d = step(rng);
        b.x.push_back(b.x.back() + d * std::sin(h));
        b.y.push_back(b.y.back() + d * std::cos(h));
    }
    if (closed) {
        b.x.push_back(b.x.front());
        b.y.push_back(b.y.front());
    }
    return b;
}

TEST(CalcTraverse, ExactRandomTraversesCloseAndKeepTheirStations)
{
    std::mt19937_64 rng(25);
    std::uniform_real_distribution<double> az(0, 360);
    for (int k = 0; k < 50; ++k) {
        const bool closed = k % 2 == 0;
        const int legs = 3 + k % 7;
        const Built b = randomStations(rng, legs, closed);
        const double lastAz = azimuthDeg(b.x[std::size_t(legs - 1)], b.y[std::size_t(legs - 1)],
                                         b.x[std::size_t(legs)], b.y[std::size_t(legs)]);
        // A closed loop starts from the direction of its own last leg.
        const double startAz = closed ? lastAz : az(rng);
        const Observed o = observe(b.x, b.y, startAz, nullptr);
        for (int compass : {1, 0}) {
            SCOPED_TRACE(testing::Message() << "traverse " << k << " compass " << compass);
            std::vector<double> xs, ys;
            Closure c;
            ASSERT_EQ(calc(closed ? 4 : 3, b.x[0], b.y[0], packed(startAz), o, xs, ys, c, nullptr,
                           compass, b.x[std::size_t(legs)], b.y[std::size_t(legs)], packed(lastAz)),
                      1);
            EXPECT_NEAR(c.total, 0.0, 1e-7);
            for (int j = 0; j < legs; ++j) {
                EXPECT_NEAR(xs[std::size_t(j)], b.x[std::size_t(j + 1)], 1e-7) << j;
                EXPECT_NEAR(ys[std::size_t(j)], b.y[std::size_t(j + 1)], 1e-7) << j;
            }
        }
    }
}

// ---- The least-squares adjustment -------------------------------------------

struct Adjusted {
    int result = -1;
    std::vector<double> xs, ys, cofactors, residuals, corrections;
    double sigma0 = -1, closureX = -1, closureY = -1;
};

Adjusted adjust(const Built& b, double startAz, double endAz, const Observed& o,
                double sdConstant = 5, double sdPpm = 5, double sdAngle = 5)
{
    const int n = static_cast<int>(o.distances.size());
    Adjusted a;
    a.xs.assign(std::size_t(std::max(n - 1, 0)), -99);
    a.ys = a.xs;
    a.cofactors.assign(std::size_t(std::max(2 * n - 2, 0)), -99);
    a.corrections = a.cofactors;
    a.residuals.assign(std::size_t(2 * n + 1), -99);
    a.result = Traverse(n, b.x.front(), b.y.front(), packed(startAz), b.x.back(), b.y.back(),
                        packed(endAz), o.distances.data(), o.angles.data(), a.xs.data(),
                        a.ys.data(), a.sigma0, a.closureX, a.closureY, a.cofactors.data(),
                        a.residuals.data(), a.corrections.data(), sdConstant, sdPpm, sdAngle);
    return a;
}

TEST(Traverse, ExactRandomTraversesConvergeAtOnce)
{
    std::mt19937_64 rng(2125);
    std::uniform_real_distribution<double> az(0, 360);
    for (int k = 0; k < 30; ++k) {
        const int legs = 2 + k % 8;
        const Built b = randomStations(rng, legs, false);
        const double startAz = az(rng), endAz = az(rng);
        const Observed o = observe(b.x, b.y, startAz, &endAz);
        SCOPED_TRACE(testing::Message() << "traverse " << k);
        const Adjusted a = adjust(b, startAz, endAz, o);
        ASSERT_EQ(a.result, 1);
        EXPECT_NEAR(a.sigma0, 0.0, 1e-6);
        EXPECT_NEAR(a.closureX, 0.0, 1e-7);
        EXPECT_NEAR(a.closureY, 0.0, 1e-7);
        for (int j = 0; j + 1 < legs; ++j) {
            EXPECT_NEAR(a.xs[std::size_t(j)], b.x[std::size_t(j + 1)], 1e-7) << j;
            EXPECT_NEAR(a.ys[std::size_t(j)], b.y[std::size_t(j + 1)], 1e-7) << j;
            EXPECT_NEAR(a.corrections[std::size_t(2 * j)], 0.0, 1e-7) << j;
        }
        for (double q : a.cofactors)
            EXPECT_GT(q, 0.0);
        for (double v : a.residuals)
            EXPECT_NEAR(v, 0.0, 1e-7);
    }
}

TEST(Traverse, ObservedAngleJustBelowAFullTurnAdjusts)
{
    // The backsight runs almost along the first leg: the true angle at the
    // start is 0.00005 degrees, the observed one 359.99995 (0.36" off).
    const Built b{{0, 0, 80, 80}, {0, 100, 150, 250}};
    const double firstLeg = azimuthDeg(0, 0, 0, 100); // 0
    const double startAz = firstLeg - 0.00005 + 360.0;
    const double endAz = 45.0;
    Observed o = observe(b.x, b.y, startAz, &endAz);
    ASSERT_NEAR(DMSToDEG(o.angles[0]), 0.00005, 1e-9);
    o.angles[0] = packed(359.99995);
    const Adjusted a = adjust(b, startAz, endAz, o);
    ASSERT_EQ(a.result, 1);
    for (int j = 0; j < 2; ++j) {
        EXPECT_NEAR(a.xs[std::size_t(j)], b.x[std::size_t(j + 1)], 1e-3) << j;
        EXPECT_NEAR(a.ys[std::size_t(j)], b.y[std::size_t(j + 1)], 1e-3) << j;
    }
    // The angles take up the whole angular misclosure of 0.0001 degrees.
    double sum = 0;
    for (std::size_t k = 3; k < a.residuals.size(); ++k)
        sum += a.residuals[k];
    EXPECT_NEAR(sum, 0.0001 * kPi / 180.0, 1e-10);
}

TEST(Traverse, Refusals)
{
    const Built b{{0, 0, 50}, {0, 100, 100}};
    const double endAz = 90.0;
    const Observed o = observe(b.x, b.y, 0.0, &endAz);
    struct Case {
        const char* name;
        double sdConstant, sdPpm, sdAngle;
    } cases[] = {
        {"no distance deviation", 0, 0, 5},
        {"no angle deviation", 5, 5, 0},
        {"negative deviation", -5, 0, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(adjust(b, 0.0, endAz, o, c.sdConstant, c.sdPpm, c.sdAngle).result, 0) << c.name;
    EXPECT_EQ(adjust(b, 0.0, endAz, o, 0, 5, 5).result, 1) << "proportional part only";

    const Built one{{0, 0}, {0, 100}};
    const Observed leg = observe(one.x, one.y, 0.0, &endAz);
    EXPECT_EQ(adjust(one, 0.0, endAz, leg).result, 0) << "one leg";
}

} // namespace
