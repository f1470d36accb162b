// OrientTest.cpp - the orientation predicate is exact: collinear triples
// give 0 where the plain determinant does not, one ulp off the line gives
// the true side, and random near-degenerate triples agree with an
// independent 128-bit evaluation.
#include "TrigoOrient.h"

#include "ExactOrient.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

using trigo_test::exactOrientation;

double plainDeterminant(double x1, double y1, double x2, double y2, double x3, double y3)
{
    return (x1 - x3) * (y2 - y3) - (y1 - y3) * (x2 - x3);
}

struct Triple {
    const char* name;
    double x1, y1, x2, y2, x3, y3;
};

// Exactly collinear in rational arithmetic (checked with an exact rational
// evaluation when the cases were made), yet the plain determinant of the
// doubles is not zero.
const Triple kCollinearButNaiveNonZero[] = {
    {"unit scale", 0.8184692395917859, 0.031130912744587347, 2.818469239591786, 1.5311309127445873,
     12.818469239591785, 9.031130912744587},
    {"survey scale, north-east", 85434.87280263913, 85455.35905097054, 135573.65896578567,
     133713.9792357195, 235851.23129207874, 230231.21960521745},
    {"survey scale, steep", 93652.21629417832, 96923.19760566206, 143611.14389318213,
     150987.02557279883, 243528.99909118976, 259114.68150707235},
    {"survey scale, flat", 84695.28579979403, 80779.05961696336, 140509.6760355454,
     129801.36505041792, 252138.4565070481, 227845.97591732704},
};

} // namespace

TEST(Orientation, SignsOfSimpleTriangles)
{
    const struct {
        const char* name;
        double x1, y1, x2, y2, x3, y3;
        int sign;
        double area2;
    } cases[] = {
        {"left turn", 0, 0, 1, 0, 0, 1, 1, 1.0},
        {"right turn", 0, 0, 1, 0, 0, -1, -1, -1.0},
        {"collinear", 0, 0, 1, 1, 2, 2, 0, 0.0},
        {"clockwise triangle", 0, 0, 0, 1, 1, 0, -1, -1.0},
        {"coincident points", 5, 5, 5, 5, 7, 1, 0, 0.0},
        {"survey-sized left turn", 512345.25, 201234.5, 512355.25, 201234.5, 512345.25, 201244.5, 1,
         100.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CCW(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3), c.sign);
        EXPECT_EQ(TriArea2(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3), c.area2);
    }
}

TEST(Orientation, ExactlyCollinearGivesZeroWherePlainDeterminantDoesNot)
{
    for (const Triple& t : kCollinearButNaiveNonZero) {
        SCOPED_TRACE(t.name);
        ASSERT_EQ(exactOrientation(t.x1, t.y1, t.x2, t.y2, t.x3, t.y3), 0);
        EXPECT_NE(plainDeterminant(t.x1, t.y1, t.x2, t.y2, t.x3, t.y3), 0.0);
        EXPECT_EQ(CCW(t.x1, t.y1, t.x2, t.y2, t.x3, t.y3), 0);
        EXPECT_EQ(TriArea2(t.x1, t.y1, t.x2, t.y2, t.x3, t.y3), 0.0);
        // The same three points in every order.
        EXPECT_EQ(CCW(t.x2, t.y2, t.x3, t.y3, t.x1, t.y1), 0);
        EXPECT_EQ(CCW(t.x3, t.y3, t.x1, t.y1, t.x2, t.y2), 0);
        EXPECT_EQ(CCW(t.x2, t.y2, t.x1, t.y1, t.x3, t.y3), 0);
    }
}

TEST(Orientation, OneUlpOffTheLineGivesTheTrueSide)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    for (const Triple& t : kCollinearButNaiveNonZero) {
        SCOPED_TRACE(t.name);
        // Each line runs to the north-east, so a third point moved north
        // lies to its left and one moved east to its right.
        const struct {
            const char* move;
            double x3, y3;
            int sign;
        } moves[] = {
            {"north", t.x3, std::nextafter(t.y3, inf), 1},
            {"south", t.x3, std::nextafter(t.y3, -inf), -1},
            {"east", std::nextafter(t.x3, inf), t.y3, -1},
            {"west", std::nextafter(t.x3, -inf), t.y3, 1},
        };
        for (const auto& m : moves) {
            SCOPED_TRACE(m.move);
            ASSERT_EQ(exactOrientation(t.x1, t.y1, t.x2, t.y2, m.x3, m.y3), m.sign);
            EXPECT_EQ(CCW(t.x1, t.y1, t.x2, t.y2, m.x3, m.y3), m.sign);
            EXPECT_EQ(CCW(m.x3, m.y3, t.x1, t.y1, t.x2, t.y2), m.sign) << "cyclic rotation";
            EXPECT_EQ(CCW(t.x2, t.y2, t.x1, t.y1, m.x3, m.y3), -m.sign) << "two points swapped";
            const double area = TriArea2(t.x1, t.y1, t.x2, t.y2, m.x3, m.y3);
            EXPECT_EQ((area > 0) - (area < 0), m.sign);
        }
    }
}

TEST(Orientation, AgreesWithExactEvaluationOnNearDegenerateTriples)
{
    std::mt19937_64 random(20261214);
    std::uniform_real_distribution<double> survey(150000.0, 250000.0);
    std::uniform_real_distribution<double> unit(0.5, 1.0);
    std::uniform_real_distribution<double> fraction(-0.5, 1.5);
    std::uniform_int_distribution<int> ulps(-3, 3);
    int compared = 0, zeros = 0;
    std::uniform_int_distribution<int> step(-64, 64);
    for (int i = 0; i < 20000; ++i) {
        double x1, y1, x2, y2, x3, y3;
        if (i % 3 == 2) {
            // Exactly collinear on a grid of 2^-10 m around a survey point.
            const double h = 0x1p-10, bx = survey(random), by = survey(random);
            const int p = step(random), q = step(random) | 1;
            const int a = step(random), b = step(random), c = step(random);
            x1 = bx + q * a * h, y1 = by + p * a * h;
            x2 = bx + q * b * h, y2 = by + p * b * h;
            x3 = bx + q * c * h, y3 = by + p * c * h;
        } else {
            // Survey-sized ends, or small ones; a point on their line,
            // rounded to doubles.
            const bool large = i % 3 == 0;
            x1 = large ? survey(random) : unit(random);
            y1 = large ? survey(random) : unit(random);
            x2 = large ? survey(random) : unit(random) * 8.0;
            y2 = large ? survey(random) : unit(random) * 8.0;
            const double t = fraction(random);
            x3 = x1 + t * (x2 - x1);
            y3 = y1 + t * (y2 - y1);
        }
        // Then nudged a few ulps off it.
        for (int k = ulps(random); k != 0; k += k > 0 ? -1 : 1)
            y3 = std::nextafter(y3, k > 0 ? 1e300 : -1e300);
        const auto exact = exactOrientation(x1, y1, x2, y2, x3, y3);
        if (!exact)
            continue;
        ++compared;
        zeros += *exact == 0;
        ASSERT_EQ(CCW(x1, y1, x2, y2, x3, y3), *exact)
            << std::hexfloat << x1 << ' ' << y1 << ' ' << x2 << ' ' << y2 << ' ' << x3 << ' ' << y3;
    }
    // The comparison must have run, on collinear triples among others.
    EXPECT_GT(compared, 19000);
    EXPECT_GT(zeros, 0);
}

TEST(Orientation, CoordinatesThatAreNotNumbersGiveZero)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(CCW(nan, 0, 1, 0, 0, 1), 0);
    EXPECT_EQ(CCW(0, 0, 1, 0, 0, nan), 0);
    EXPECT_EQ(CCW(0, nan, nan, 0, 0, 1), 0);
}
