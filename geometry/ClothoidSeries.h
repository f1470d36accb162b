// ClothoidSeries.h - the clothoid series the transition-curve functions
// share.
//
// For a clothoid of parameter A (A^2 = R L), the point at arc length s from
// the point of zero curvature, in the frame whose x axis is the tangent
// there and whose y axis points to the side of the curvature, is given by
// the series below cut after the s^12 terms (relative to the leading term),
// with the tangent angle s^2/(2 A^2). The Newton solvers and the curve
// functions must use the very same truncation, or a point found by one
// would not lie on the curve drawn by the other.
#ifndef GEOMETRY_CLOTHOIDSERIES_H
#define GEOMETRY_CLOTHOIDSERIES_H

#include <cmath>

namespace trigo {

struct SeriesPoint {
    double x;
    double y;
};

// p = s^4 / A^4, the ratio each further term multiplies by.
inline double seriesRatio(double s, double A)
{
    const double s2 = s * s;
    const double a2 = A * A;
    return (s2 * s2) / (a2 * a2);
}

inline SeriesPoint clothoidSeries(double s, double A)
{
    const double p = seriesRatio(s, A);
    const double p2 = p * p;
    const double p3 = p2 * p;
    return {s * (1.0 - p / 40.0 + p2 / 3456.0 - p3 / 599040.0),
            s * s * s / (6.0 * A * A) * (1.0 - p / 56.0 + p2 / 7040.0 - p3 / 1612800.0)};
}

// Term-by-term derivatives of the series with respect to s.
inline SeriesPoint clothoidSeriesSlope(double s, double A)
{
    const double p = seriesRatio(s, A);
    const double p2 = p * p;
    const double p3 = p2 * p;
    return {1.0 - 5.0 * p / 40.0 + 9.0 * p2 / 3456.0 - 13.0 * p3 / 599040.0,
            s * s / (6.0 * A * A) *
                (3.0 - 7.0 * p / 56.0 + 11.0 * p2 / 7040.0 - 15.0 * p3 / 1612800.0)};
}

// Tangent angle in radians at arc length s.
inline double clothoidTangentAngle(double s, double A)
{
    return s * s / (2.0 * A * A);
}

// A local point as chord length and chord angle atan(y/x), the angle 0 when
// x is exactly 0.
struct Chord {
    double length;
    double angle;
};

inline Chord chordOf(double x, double y)
{
    return {std::sqrt(x * x + y * y), x == 0.0 ? 0.0 : std::atan(y / x)};
}

} // namespace trigo

#endif // GEOMETRY_CLOTHOIDSERIES_H
