// NewtonTest.cpp - the Newton solvers of the transition curves and the
// polynomial root finder.
#include "TrigoNewton.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;

// The clothoid series, written out again from its definition.
void clothoidPoint(double s, double A, double& x, double& y)
{
    const double p = std::pow(s / A, 4);
    x = s * (1 - p / 40 + p * p / 3456 - p * p * p / 599040);
    y = std::pow(s, 3) / (6 * A * A) * (1 - p / 56 + p * p / 7040 - p * p * p / 1612800);
}

} // namespace

TEST(CubicParabola, AbscissaFromLength)
{
    // R = 100, X = 50: the full length is 50 + 50^3/(40 * 100^2) = 50.3125.
    EXPECT_NEAR(getNewton3(75.0, 100.0, 50.0, 50.3125), 50.0, 1e-4);
    EXPECT_NEAR(getNewton3(0.0, 100.0, 50.0, 50.3125), 50.0, 1e-4);
    // Half way along: x + x^5/(40 R^2 X^2) = l.
    const double x = getNewton3(40.0, 100.0, 50.0, 25.01);
    EXPECT_NEAR(x + std::pow(x, 5) / (40.0 * 1e4 * 2500.0), 25.01, 1e-6);

    EXPECT_NEAR(GetXFromRL(50.3125, 100.0, 50.3125), 50.0, 1e-4);
    EXPECT_TRUE(std::isnan(GetXFromRL(50.3125, 0.0, 50.3125)));
}

TEST(CubicParabola, EndAbscissaIterationEndsAtHugeMagnitudes)
{
    // Here a unit in the last place exceeds the tolerance, and the
    // iteration hopped between neighbouring doubles for ever.
    const double length = 1.9018472715873321e+19, radius = 129239533.79842359;
    const double x = GetXFromRL(length, radius, length);
    const double f = x * x * x / (40.0 * radius * radius) + x - length;
    EXPECT_LT(std::fabs(f), 1e-12 * length);
}

TEST(ClothoidProjection, FindsTheArcLengthOfAPoint)
{
    const double A = 100.0, s = 60.0;
    double x, y;
    clothoidPoint(s, A, x, y);
    const struct {
        const char* name;
        double px, py;
        int side;
    } cases[] = {
        {"on the curve", x, y, 1},
        {"on the curve, other side", x, -y, -1},
        // 5 m out along the normal at s: (-sin tau, cos tau).
        {"off the curve on its normal", x - 5 * std::sin(s * s / (2 * A * A)),
         y + 5 * std::cos(s * s / (2 * A * A)), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(getNewtonCl(55.0, A, c.px, c.py, c.side), s, 1e-4);
    }
}

TEST(TransitionSolvers, StartedAtTheRootStayThere)
{
    // getNewton: b x^5 + x/(3b) - c/(3b) - d x^2 is 0 at x = 1 for b = 1,
    // d = 0.5 and c = 3 (1 + 1/3 - 0.5).
    EXPECT_NEAR(getNewton(1.0, 1.0, 2.5, 0.5), 1.0, 1e-12);
    EXPECT_NEAR(getNewton(1.4, 1.0, 2.5, 0.5), 1.0, 1e-4);

    // getNewton4 and getNewtonSine: d and e chosen so that x0 is a root.
    const double b = 100.0, c = 80.0, x0 = 30.0;
    const double s = std::sin(kPi * x0 / c);
    const double d4 =
        std::pow(x0, 3) / (24 * b * b) + x0 -
        (c * c / (4 * kPi * kPi * b * b)) * (c * s / kPi - x0 * std::cos(kPi * x0 / c)) +
        (c * c / (8 * kPi * kPi * b * b)) * (x0 / 2 - c * std::sin(2 * kPi * x0 / c) / (4 * kPi));
    EXPECT_NEAR(getNewton4(x0, b, c, d4), x0, 1e-9);
    EXPECT_NEAR(getNewton4(x0 + 5, b, c, d4), x0, 1e-4);

    const double sb = 60.0, sc = 500.0, sd = 90.0;
    const double m = kPi * x0 - sb * std::sin(kPi * x0 / sb);
    const double e = x0 * x0 / (4 * sc) -
                     (sb * sb / (2 * kPi * kPi * sc)) * (1 - std::cos(kPi * x0 / sb)) -
                     2 * kPi * sc * (sd - x0) / m;
    EXPECT_NEAR(getNewtonSine(x0, sb, sc, sd, e), x0, 1e-9);
    EXPECT_NEAR(getNewtonSine(x0 + 2, sb, sc, sd, e), x0, 1e-4);
}

TEST(PolynomialRoot, NewtonApprox)
{
    const double square2[] = {1.0, 0.0, -2.0}; // x^2 - 2
    const struct {
        const char* name;
        int n;
        const double* coefficients;
        double start, tolerance;
        int maxSteps;
        int expected;
        double root;
    } cases[] = {
        {"converges", 3, square2, 1.0, 1e-12, 50, 1, std::sqrt(2.0)},
        {"one step only", 3, square2, 1.0, 1e-12, 1, 0, 1.5},
        {"no steps allowed still steps once", 3, square2, 1.0, 1e-12, 0, 0, 1.5},
        {"negative root", 3, square2, -3.0, 1e-12, 50, 1, -std::sqrt(2.0)},
        {"no coefficients", 0, square2, 7.0, 1e-12, 50, 0, 7.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double root = -99;
        EXPECT_EQ(NewtonApprox(c.n, c.coefficients, c.start, c.tolerance, c.maxSteps, root),
                  c.expected);
        EXPECT_NEAR(root, c.root, 1e-12);
    }
    // A cubic with coefficients of every power: x^3 - 6x^2 + 11x - 6 = (x-1)(x-2)(x-3).
    const double cubic[] = {1.0, -6.0, 11.0, -6.0};
    double root;
    EXPECT_EQ(NewtonApprox(4, cubic, 3.4, 1e-13, 100, root), 1);
    EXPECT_NEAR(root, 3.0, 1e-12);
}
