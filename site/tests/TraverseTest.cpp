// TraverseTest.cpp - side shots, open, connecting and closed traverses with
// their misclosures distributed, and the weighted least-squares adjustment:
// the documented cases, traverses along an axis, the misclosure across
// north, and random traverses built exactly.
#include <gtest/gtest.h>

#include <algorithm>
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
    // Rounding comes before the split, so seconds that round up to 60 carry into the minutes and
    // degrees. 12.51 degrees are 45036 seconds: 12 whole degrees leave 1836 seconds, 30 minutes
    // leave 36, and the result is 12.3036. The argument must not be negative, as floor would split
    // it the wrong way.
    const double tenthsOfMicro = std::round(degrees * 3600.0 * 1e7);
    const double whole = std::floor(tenthsOfMicro / (3600.0 * 1e7));
    double rest = tenthsOfMicro - whole * 3600.0 * 1e7;
    const double minutes = std::floor(rest / (60.0 * 1e7));
    rest -= minutes * 60.0 * 1e7;
    return whole + minutes / 100.0 + rest / 1e7 / 10000.0;
}

// The direction from the first point to the second in degrees, clockwise from north: getAZM
// answers in radians, and a leg due north gives 0.
double azimuthDeg(double x1, double y1, double x2, double y2)
{
    return getAZM(x1, y1, x2, y2) * 180.0 / kPi;
}

// The clockwise angle from one direction to another, brought into [0, 360). From 270 to 0 the
// difference is -270, which becomes 90.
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
    // Angles are in packed D.MMSS form. There is one per distance, and one more when the end
    // azimuth was observed.
    std::vector<double> angles, distances;
};

// Walks the stations once. After each leg the back direction is taken from the new station to the
// one just left, so every angle is measured at its own station.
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
    // The extra angle at the last station is what Traverse needs; CalcTraverse gets its end
    // azimuth as a separate argument, and its tests pass null here.
    if (endAz)
        o.angles.push_back(packed(turn(back, *endAz)));
    return o;
}

// The fields start at -1 so that a figure the call leaves unset can be told from a misclosure of
// 0.
struct Closure {
    double x = -1, y = -1, total = -1, ratio = -1;
};

// Sizes the output for CalcTraverse and fills it with -99, so untouched elements can be
// recognised. Corrections come in pairs per leg, easting at 2j and northing at 2j + 1, and may be
// null. A compass of 1 shares the misclosure by length, 0 by the transit rule. The end values
// matter to the connecting type 3 and may be left at 0 elsewhere.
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
    // Both cases start at (0, 0) with azimuth 0. Side shots are all taken from there: 10 to the
    // east and 5 to the south. In the open traverse the second angle counts from the back
    // direction: 270 + 90 = 360, so the second leg runs north from (10, 0) to (10, 10).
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
    // The start azimuth of 270 is the direction of the loop's own last leg. The first leg runs at
    // 270 + 90 = 360, due north; the next at 180 + 270 = 450, which is 90, and so on until the
    // fourth runs west again. The angles thus close exactly.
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
    // The misclosure is the target minus the computed end: the loop ends at y = 0.01 and should
    // end at 0.
    EXPECT_NEAR(c.y, -0.01, 1e-12);
    EXPECT_NEAR(c.ratio, 0.01 / 400.01, 1e-15);
    for (int j = 0; j < 4; ++j) {
        // The first side takes 0.01 * 100.01 / 400.01 = 0.0025002 and the others 0.0024999 each.
        // The corrections of the four legs add up to -0.01, which brings the last station back on
        // the start.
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
    // The stations are turned clockwise about the origin, which adds turnBy to every azimuth and
    // leaves the start at (0, 0).
    const double turnBy = (359.5 - azimuthDeg(x[2], y[2], x[3], y[3])) * kPi / 180.0;
    std::vector<double> rx, ry;
    for (int i = 0; i < 4; ++i) {
        rx.push_back(x[i] * std::cos(turnBy) + y[i] * std::sin(turnBy));
        ry.push_back(-x[i] * std::sin(turnBy) + y[i] * std::cos(turnBy));
    }
    const double startAz = 20.0;
    Observed o = observe(rx, ry, startAz, nullptr);
    // Packed angles cannot simply be added: 0.50 and 0.20 are 50 and 20 minutes, but their sum
    // 0.70 is no 70 minutes. Each angle is unpacked, enlarged and packed again.
    for (double& a : o.angles)
        a = packed(DMSToDEG(a) + 1.0 / 3.0);
    std::vector<double> xs, ys;
    Closure c;
    // The end azimuth minus the computed one is 359.5 - 0.5 = 359, which has to be brought to -1
    // before it is divided. Each of the three angles then loses 1/3 degree; sharing 359 would turn
    // each by nearly 120 degrees.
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
        // Dividing by the zero sum of departures would give NaN, and NaN fails every one of these
        // comparisons. The northing is shared by equal latitudes, -0.01 for each leg.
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
    // A negative azimuth counts as not given. The start one is refused here, the end one on the
    // next line for the connecting type 3.
    EXPECT_EQ(calc(2, 0, 0, -1, o, xs, ys, c, nullptr, 1), 0); // no start azimuth
    EXPECT_EQ(calc(3, 0, 0, 0, o, xs, ys, c, nullptr, 1, 10, 0, -1), 0);
    // An unknown type still answers 1. The coordinates keep their -99, while the closure figures
    // are set from -1 to 0.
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
    // The coordinates of all stations, the start and the end included: one more than there are
    // legs.
    std::vector<double> x, y;
};

Built randomStations(std::mt19937_64& rng, int legs, bool closed)
{
    // Legs are 40 to 250 m long, so no drawn leg has length zero. The engine's numbers are fixed
    // by the standard but the distributions are not, so another standard library may draw other
    // traverses from the same seed.
    std::uniform_real_distribution<double> step(40, 250), heading(0, 2 * kPi);
    Built b;
    b.x.push_back(200000 + step(rng));
    b.y.push_back(450000 + step(rng));
    // A closed loop draws one leg less, and the copy of the first station below adds the closing
    // leg. Both kinds therefore have legs + 1 stations.
    for (int i = 0; i < legs - (closed ? 1 : 0); ++i) {
        const double h = heading(rng), d = step(rng);
        // Headings count clockwise from north, so the sine gives the easting and the cosine the
        // northing.
        b.x.push_back(b.x.back() + d * std::sin(h));
        b.y.push_back(b.y.back() + d * std::cos(h));
    }
    if (closed) {
        b.x.push_back(b.x.front());
        b.y.push_back(b.y.front());
    }
    return b;
}

// A traverse running north-east with bends, its distances all measured
// 0.02 % long (an instrument's scale error), its angles exact: the transit
// rule shares the misclosure in proportion to each leg's easting and
// northing, which is exactly the scale error, and gives back the true
// stations; the compass rule shares it by length and only closes.
TEST(CalcTraverse, TransitRuleUndoesAScaleErrorOfATraverseNotAlongAnAxis)
{
    std::mt19937_64 rng(47);
    std::uniform_real_distribution<double> heading(15, 75), step(40, 250);
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE(testing::Message() << "traverse " << k);
        Built truth;
        truth.x = {200123.5};
        truth.y = {450456.25};
        const int legs = 3 + k % 5;
        for (int j = 0; j < legs; ++j) {
            // Headings between 15 and 75 degrees make both parts of every leg positive. The
            // transit rule shares by their sizes, so this keeps each share in proportion to the
            // leg's own error. A leg 100 m east is measured as 100.02 and gets its 0.02 back.
            const double h = heading(rng) * kPi / 180, d = step(rng);
            truth.x.push_back(truth.x.back() + d * std::sin(h));
            truth.y.push_back(truth.y.back() + d * std::cos(h));
        }
        const double startAz = 200.0;
        // The end azimuth is that of the true last leg. As the angles are exact too, there is no
        // angular misclosure and the whole error lies in the lengths.
        const double endAz =
            azimuthDeg(truth.x[std::size_t(legs - 1)], truth.y[std::size_t(legs - 1)],
                       truth.x.back(), truth.y.back());
        Observed o = observe(truth.x, truth.y, startAz, nullptr);
        for (double& d : o.distances)
            d *= 1.0002;
        std::vector<double> xs, ys, corrections;
        Closure c;
        ASSERT_EQ(calc(3, truth.x[0], truth.y[0], packed(startAz), o, xs, ys, c, &corrections, 0,
                       truth.x.back(), truth.y.back(), packed(endAz)),
                  1);
        // Makes sure there is something to share. Three legs of at least 40 m, all within 30
        // degrees of north-east, reach over 103 m, and 0.02 % of that is over 0.02 m.
        EXPECT_GT(c.total, 0.01);
        for (int j = 0; j < legs; ++j) {
            EXPECT_NEAR(xs[std::size_t(j)], truth.x[std::size_t(j + 1)], 1e-7) << j;
            EXPECT_NEAR(ys[std::size_t(j)], truth.y[std::size_t(j + 1)], 1e-7) << j;
        }
        // The same observations by the compass rule. Just the last station is compared with the
        // truth, since sharing by length moves the stations between off their true places.
        ASSERT_EQ(calc(3, truth.x[0], truth.y[0], packed(startAz), o, xs, ys, c, &corrections, 1,
                       truth.x.back(), truth.y.back(), packed(endAz)),
                  1);
        EXPECT_NEAR(xs.back(), truth.x.back(), 1e-7) << "closed on the end station";
        EXPECT_NEAR(ys.back(), truth.y.back(), 1e-7);
        for (int j = 0; j < legs; ++j) {
            // Sharing by length means that the easting correction per metre is the same on every
            // leg, so each is compared with the first.
            EXPECT_NEAR(corrections[std::size_t(2 * j)] / o.distances[std::size_t(j)],
                        corrections[0] / o.distances[0], 1e-12)
                << "by length, leg " << j;
        }
    }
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
        // With nothing to share, both rules must leave the stations where they are.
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
    // What one call of Traverse gives back. The residuals hold the distances first and then the
    // angles; cofactors and corrections hold an easting and a northing for each new station.
    int result = -1;
    std::vector<double> xs, ys, cofactors, residuals, corrections;
    double sigma0 = -1, closureX = -1, closureY = -1;
};

Adjusted adjust(const Built& b, double startAz, double endAz, const Observed& o,
                double sdConstant = 5, double sdPpm = 5, double sdAngle = 5)
{
    // The end stations are known, so n legs have n - 1 new stations with 2n - 2 coordinates,
    // against n distances and n + 1 angles. Three legs give 2 stations, 4 cofactors and 7
    // residuals. The max keeps the sizes from going below zero when there are no legs.
    const int n = static_cast<int>(o.distances.size());
    Adjusted a;
    a.xs.assign(std::size_t(std::max(n - 1, 0)), -99);
    a.ys = a.xs;
    a.cofactors.assign(std::size_t(std::max(2 * n - 2, 0)), -99);
    a.corrections = a.cofactors;
    a.residuals.assign(std::size_t(2 * n + 1), -99);
    // The first and last stations of b are handed over as fixed. The observations must include the
    // angle at the end station, so they have to be made with an end azimuth.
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
        // The end azimuth need not fit the last leg: the angle observed at the last station takes
        // up the difference.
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
        // Cofactors depend on the geometry and the weights, not on the errors, so they are
        // positive even though sigma0 is 0 here.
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
    // The added 360 keeps the start azimuth positive, at 359.99995 degrees, as packed requires.
    const double startAz = firstLeg - 0.00005 + 360.0;
    const double endAz = 45.0;
    Observed o = observe(b.x, b.y, startAz, &endAz);
    ASSERT_NEAR(DMSToDEG(o.angles[0]), 0.00005, 1e-9);
    o.angles[0] = packed(359.99995);
    const Adjusted a = adjust(b, startAz, endAz, o);
    // Computed minus observed is 0.00005 - 359.99995 = -359.9999 degrees. It has to be reduced to
    // +0.0001 degrees, or the adjustment would try to bend the traverse by a full turn.
    ASSERT_EQ(a.result, 1);
    for (int j = 0; j < 2; ++j) {
        EXPECT_NEAR(a.xs[std::size_t(j)], b.x[std::size_t(j + 1)], 1e-3) << j;
        EXPECT_NEAR(a.ys[std::size_t(j)], b.y[std::size_t(j + 1)], 1e-3) << j;
    }
    // The angles take up the whole angular misclosure of 0.0001 degrees.
    double sum = 0;
    // The residuals of the three distances come first, so the four angles start at index 3. The
    // directions of the legs cancel in the sum of the angles, which hangs on the two given
    // azimuths alone; the sum of their residuals is therefore known without knowing the stations.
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
    // A standard deviation of zero would mean an infinite weight. Distances are refused when both
    // parts are zero, but one part is enough: 5 ppm alone gives 0.5 mm at 100 m.
    for (const Case& c : cases)
        EXPECT_EQ(adjust(b, 0.0, endAz, o, c.sdConstant, c.sdPpm, c.sdAngle).result, 0) << c.name;
    EXPECT_EQ(adjust(b, 0.0, endAz, o, 0, 5, 5).result, 1) << "proportional part only";

    // A single leg runs between the two fixed stations, so there are no coordinates to adjust.
    const Built one{{0, 0}, {0, 100}};
    const Observed leg = observe(one.x, one.y, 0.0, &endAz);
    EXPECT_EQ(adjust(one, 0.0, endAz, leg).result, 0) << "one leg";
}

// The weighted least-squares adjustment written apart, in a few lines:
// Gauss-Newton on the new stations' coordinates with derivatives by
// central differences of the observation functions, the normal equations
// solved and inverted by Cholesky's method. Its stations, residuals (the
// computed minus the observed distances in metres and angles in radians),
// sigma0 and cofactors (the diagonal of the inverse normal matrix).
struct Independent {
    std::vector<double> x, y, residuals, cofactors;
    double sigma0 = 0;
};

Independent independentAdjustment(const Built& truth, double startAz, double endAz,
                                  const Observed& o, double sdConstant, double sdPpm,
                                  double sdAngle)
{
    // There are m observations and u unknowns. The surplus m - u is (2n + 1) - (2n - 2) = 3
    // whatever the number of legs.
    const int n = static_cast<int>(o.distances.size()), m = 2 * n + 1, u = 2 * n - 2;
    const double rho = 180.0 / kPi * 3600.0, a0 = startAz * kPi / 180, aE = endAz * kPi / 180;
    std::vector<double> obs, weight;
    for (int i = 0; i < n; ++i) {
        const double d = o.distances[std::size_t(i)];
        obs.push_back(d);
        // The deviation is in millimetres, and 1 ppm of d metres is d / 1000 mm. At 200 m, 3 mm +
        // 5 ppm give 3 + 1 = 4 mm and a weight of (1000 / 4)^2 = 62500, which is one over the
        // variance in square metres.
        weight.push_back(std::pow(1000.0 / (sdConstant + sdPpm * d * 1e-3), 2));
    }
    for (int i = 0; i <= n; ++i) {
        obs.push_back(DMSToDEG(o.angles[std::size_t(i)]) * kPi / 180);
        // rho is the number of seconds in a radian, so this is one over the variance in square
        // radians, matching residuals in radians.
        weight.push_back(std::pow(rho / sdAngle, 2));
    }
    Independent r;
    // The true stations serve as starting values. The first and last are fixed and stay as they
    // are, because the steps below change stations 1 to n - 1 only.
    r.x = truth.x;
    r.y = truth.y;
    // The arguments are swapped against the usual atan2(y, x), which gives the direction clockwise
    // from north.
    auto az = [](double dx, double dy) { return std::atan2(dx, dy); };
    // Computed minus observed, angles brought into (-pi, pi].
    auto misfit = [&](const std::vector<double>& x, const std::vector<double>& y) {
        std::vector<double> f(static_cast<std::size_t>(m));
        for (int i = 0; i < n; ++i) {
            const std::size_t s = std::size_t(i);
            f[s] = std::hypot(x[s + 1] - x[s], y[s + 1] - y[s]) - obs[s];
        }
        for (int i = 0; i <= n; ++i) {
            const std::size_t s = std::size_t(i);
            // The given azimuths stand in for the directions that have no leg: the end azimuth
            // ahead of the last station, the start azimuth behind the first.
            const double forward = i == n ? aE : az(x[s + 1] - x[s], y[s + 1] - y[s]);
            const double backward = i == 0 ? a0 : az(x[s - 1] - x[s], y[s - 1] - y[s]);
            // The reduction also keeps the differences below free of jumps: a direction that
            // crosses north between two evaluations would otherwise put a full turn into a
            // derivative.
            f[std::size_t(n + i)] =
                std::remainder(forward - backward - obs[std::size_t(n + i)], 2 * kPi);
        }
        return f;
    };
    std::vector<double> N;
    for (int pass = 0; pass < 20; ++pass) {
        const std::vector<double> f = misfit(r.x, r.y);
        std::vector<double> J(std::size_t(m * u));
        for (int c = 0; c < u; ++c) {
            std::vector<double> xp = r.x, yp = r.y, xm = r.x, ym = r.y;
            // Column c belongs to station c / 2 + 1, its easting when c is even and its northing
            // when odd. Column 3 is the northing of station 2.
            const std::size_t s = std::size_t(c / 2 + 1);
            const double h = 1e-3;
            (c % 2 ? yp : xp)[s] += h;
            (c % 2 ? ym : xm)[s] -= h;
            const std::vector<double> fp = misfit(xp, yp), fm = misfit(xm, ym);
            for (int k = 0; k < m; ++k)
                J[std::size_t(k * u + c)] = (fp[std::size_t(k)] - fm[std::size_t(k)]) / (2 * h);
        }
        N.assign(std::size_t(u * u), 0.0);
        std::vector<double> g(std::size_t(u), 0.0);
        for (int k = 0; k < m; ++k)
            for (int a = 0; a < u; ++a) {
                const double wa = weight[std::size_t(k)] * J[std::size_t(k * u + a)];
                // f is computed minus observed, so the right-hand side takes the minus sign to
                // make the step reduce it.
                g[std::size_t(a)] -= wa * f[std::size_t(k)];
                for (int b = 0; b < u; ++b)
                    N[std::size_t(a * u + b)] += wa * J[std::size_t(k * u + b)];
            }
        // Cholesky: N = L L', then L L' step = g.
        std::vector<double> L(std::size_t(u * u), 0.0);
        // The factor is filled row by row, as each element needs those to its left and the
        // finished rows above. The square root needs N to be positive definite.
        for (int i = 0; i < u; ++i)
            for (int j = 0; j <= i; ++j) {
                double sum = N[std::size_t(i * u + j)];
                for (int k = 0; k < j; ++k)
                    sum -= L[std::size_t(i * u + k)] * L[std::size_t(j * u + k)];
                L[std::size_t(i * u + j)] =
                    i == j ? std::sqrt(sum) : sum / L[std::size_t(j * u + j)];
            }
        // The right-hand side is taken by value and overwritten: first downwards with L, then
        // upwards with its transpose, which is why the indices of L are exchanged in the second
        // loop.
        auto solve = [&](std::vector<double> b) {
            for (int i = 0; i < u; ++i) {
                for (int k = 0; k < i; ++k)
                    b[std::size_t(i)] -= L[std::size_t(i * u + k)] * b[std::size_t(k)];
                b[std::size_t(i)] /= L[std::size_t(i * u + i)];
            }
            for (int i = u - 1; i >= 0; --i) {
                for (int k = i + 1; k < u; ++k)
                    b[std::size_t(i)] -= L[std::size_t(k * u + i)] * b[std::size_t(k)];
                b[std::size_t(i)] /= L[std::size_t(i * u + i)];
            }
            return b;
        };
        const std::vector<double> step = solve(g);
        double largest = 0;
        for (int c = 0; c < u; ++c) {
            (c % 2 ? r.y : r.x)[std::size_t(c / 2 + 1)] += step[std::size_t(c)];
            largest = std::max(largest, std::fabs(step[std::size_t(c)]));
        }
        // Solving for a unit vector gives one column of the inverse, of which the diagonal element
        // is kept. This comes before the test for convergence, so the last pass leaves cofactors
        // that go with its own N.
        r.cofactors.clear();
        for (int c = 0; c < u; ++c) {
            std::vector<double> e(std::size_t(u), 0.0);
            e[std::size_t(c)] = 1.0;
            r.cofactors.push_back(solve(e)[std::size_t(c)]);
        }
        if (largest < 1e-10)
            break;
    }
    // Formed again after the last step, so that the residuals belong to the final stations.
    r.residuals = misfit(r.x, r.y);
    double sum = 0;
    for (int k = 0; k < m; ++k)
        sum += weight[std::size_t(k)] * r.residuals[std::size_t(k)] * r.residuals[std::size_t(k)];
    // The weighted sum of squares is divided by the surplus of 3 observations, not by their
    // number.
    r.sigma0 = std::sqrt(sum / (m - u));
    return r;
}

// Noisy observations with unequal weights (distances of 40 to 250 m at
// 3 mm + 5 ppm, angles at 4"): the adjustment equals the one written apart
// in its stations, residuals, sigma0 and cofactors.
TEST(Traverse, NoisyTraversesEqualAnIndependentAdjustment)
{
    std::mt19937_64 rng(47);
    std::uniform_real_distribution<double> az(0, 360);
    std::normal_distribution<double> unit(0.0, 1.0);
    const double sdConstant = 3, sdPpm = 5, sdAngle = 4;
    for (int k = 0; k < 12; ++k) {
        SCOPED_TRACE(testing::Message() << "traverse " << k);
        const int legs = 2 + k % 7;
        const Built b = randomStations(rng, legs, false);
        const double startAz = az(rng), endAz = az(rng);
        Observed o = observe(b.x, b.y, startAz, &endAz);
        for (double& d : o.distances)
            d += unit(rng) * (sdConstant + sdPpm * d * 1e-3) * 1e-3;
        // The noise is drawn in seconds and divided by 3600, so it is added to decimal degrees
        // before the angle is packed again.
        for (double& a : o.angles)
            a = packed(DMSToDEG(a) + unit(rng) * sdAngle / 3600);
        const Adjusted a = adjust(b, startAz, endAz, o, sdConstant, sdPpm, sdAngle);
        ASSERT_EQ(a.result, 1);
        const Independent r =
            independentAdjustment(b, startAz, endAz, o, sdConstant, sdPpm, sdAngle);
        for (int j = 0; j + 1 < legs; ++j) {
            EXPECT_NEAR(a.xs[std::size_t(j)], r.x[std::size_t(j + 1)], 1e-6) << j;
            EXPECT_NEAR(a.ys[std::size_t(j)], r.y[std::size_t(j + 1)], 1e-6) << j;
        }
        // Distances are compared in metres and angles in radians, which is why the two loops have
        // different tolerances; 1e-9 radians are about 0.0002 seconds.
        for (int i = 0; i < legs; ++i)
            EXPECT_NEAR(a.residuals[std::size_t(i)], r.residuals[std::size_t(i)], 1e-7)
                << "distance " << i;
        for (int i = legs; i <= 2 * legs; ++i)
            EXPECT_NEAR(a.residuals[std::size_t(i)], r.residuals[std::size_t(i)], 1e-9)
                << "angle " << i - legs;
        // The library weighs angles with 4.25451e10 for the square of the
        // seconds in a radian (4.2545166e10): 2e-6 of their weight.
        EXPECT_NEAR(a.sigma0, r.sigma0, 1e-5 * r.sigma0);
        // Cofactors vary in size with the geometry of the traverse, so the tolerance is a fraction
        // of the value and not a fixed amount.
        for (std::size_t c = 0; c < r.cofactors.size(); ++c)
            EXPECT_NEAR(a.cofactors[c], r.cofactors[c], 1e-5 * r.cofactors[c]) << c;
    }
}

} // namespace
