// Newton.cpp - the Newton iterations of the transition curves and the
// polynomial root finder.
//
// The straight-to-circle fits call getNewton3 and GetXFromRL up to a
// million times in one search, so the steps allocate nothing and stay a few
// dozen floating-point operations.
#include "TrigoNewton.h"

#include "ClothoidSeries.h"

#include <cmath>

namespace {

constexpr double kStepTolerance = 1e-4;

// Newton's method from start with the step function F/F': ends when a step
// is no larger than the tolerance or is not a number, or after cap steps.
template <typename Ratio> double iterate(double start, long cap, Ratio ratio)
{
    double x = start;
    for (long i = 0; i < cap; ++i) {
        const double next = x - ratio(x);
        const double step = next - x;
        x = next;
        if (!(std::fabs(step) > kStepTolerance))
            break;
    }
    return x;
}

// x^k by square-and-multiply.
double power(double x, int k)
{
    double result = 1.0;
    double base = x;
    while (k > 0) {
        if (k & 1)
            result *= base;
        k >>= 1;
        if (k > 0)
            base *= base;
    }
    return result;
}

} // namespace

double getNewton3(double start, double radius, double endAbscissa, double length)
{
    const double k = radius * radius * endAbscissa * endAbscissa;
    return iterate(start, 10000, [&](double x) {
        const double x4 = x * x * x * x;
        return (x4 * x / (40.0 * k) + x - length) / (x4 / (8.0 * k) + 1.0);
    });
}

double GetXFromRL(double start, double radius, double length)
{
    // F' >= 1 keeps the iteration from diverging, but at magnitudes where a
    // unit in the last place exceeds the tolerance it can hop between
    // neighbouring doubles for ever (length 1.9e19 with radius 1.3e8 does):
    // hence the same cap as its siblings.
    const double k = 40.0 * radius * radius;
    return iterate(start, 10000, [&](double x) {
        return (x * x * x / k + x - length) / (3.0 * x * x / k + 1.0);
    });
}

double getNewtonCl(double start, double A, double px, double py, int side)
{
    const double q = side == -1 ? -py : py;
    return iterate(start, 100000, [&](double s) {
        const trigo::SeriesPoint p = trigo::clothoidSeries(s, A);
        const trigo::SeriesPoint slope = trigo::clothoidSeriesSlope(s, A);
        const double tau = trigo::clothoidTangentAngle(s, A);
        const double t = std::tan(tau);
        const double c = std::cos(tau);
        const double f = p.x + t * (p.y - q) - px;
        const double df = slope.x + t * slope.y + (s / (A * A * c * c)) * (p.y - q);
        return f / df;
    });
}

double getNewton(double start, double b, double c, double d)
{
    return iterate(start, 10000, [&](double x) {
        const double x4 = x * x * x * x;
        const double f = b * x4 * x + x / (3.0 * b) - c / (3.0 * b) - d * x * x;
        const double df = 5.0 * b * x4 + 1.0 / (3.0 * b) - 2.0 * d * x;
        return f / df;
    });
}

double getNewton4(double start, double b, double c, double d)
{
    const double pi = 4.0 * std::atan(1.0);
    const double b2 = b * b;
    const double c2 = c * c;
    return iterate(start, 10000, [&](double x) {
        const double s = std::sin(pi * x / c);
        const double f =
            x * x * x / (24.0 * b2) + x -
            (c2 / (4.0 * pi * pi * b2)) * (c * s / pi - x * std::cos(pi * x / c)) +
            (c2 / (8.0 * pi * pi * b2)) * (x / 2.0 - c * std::sin(2.0 * pi * x / c) / (4.0 * pi)) -
            d;
        const double df = x * x / (8.0 * b2) + 1.0 - x * c * s / (4.0 * pi * b2) +
                          c2 * s * s / (8.0 * pi * pi * b2);
        return f / df;
    });
}

double getNewtonSine(double start, double b, double c, double d, double e)
{
    const double pi = 4.0 * std::atan(1.0);
    return iterate(start, 10000, [&](double x) {
        const double s = std::sin(pi * x / b);
        const double oneMinusCos = 1.0 - std::cos(pi * x / b);
        const double m = pi * x - b * s;
        const double f = x * x / (4.0 * c) - (b * b / (2.0 * pi * pi * c)) * oneMinusCos - e -
                         2.0 * pi * c * (d - x) / m;
        const double df = x / (2.0 * c) - (b / (2.0 * pi * c)) * s -
                          2.0 * pi * c * (b * s - pi * x - pi * oneMinusCos * (d - x)) / (m * m);
        return f / df;
    });
}

int NewtonApprox(int n, const double* coefficients, double start, double tolerance, int maxSteps,
                 double& root)
{
    // Without coefficients there is no polynomial to solve; the start is
    // all there is to report.
    if (n < 1 || !coefficients) {
        root = start;
        return 0;
    }
    const int steps = maxSteps < 1 ? 1 : maxSteps;
    double x = start;
    for (int i = 0; i < steps; ++i) {
        double f = 0.0, df = 0.0;
        for (int j = 0; j < n; ++j) {
            const int k = n - 1 - j;
            f += coefficients[j] * power(x, k);
            if (k > 0)
                df += k * coefficients[j] * power(x, k - 1);
        }
        const double next = x - f / df;
        const double step = next - x;
        x = next;
        if (std::isnan(step))
            break;
        if (std::fabs(step) <= tolerance) {
            root = x;
            return 1;
        }
    }
    root = x;
    return 0;
}
