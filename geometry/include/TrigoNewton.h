// TrigoNewton.h - Newton iterations of the transition curves and a
// polynomial root finder.
//
// Each member starts at its start value and steps x' = x - F(x)/F'(x) until
// a step is no larger than its tolerance, a step is not a number (that value
// is then the result), or its step cap is reached (the last value is the
// result, with no sign that the tolerance was missed). Lengths are in
// drawing units. The cubic parabola is y = x^3/(6 R X), X being the abscissa
// at which the radius R is reached; its length to x is taken as
// l(x) = x + x^5/(40 R^2 X^2).
#ifndef GEOMETRY_TRIGONEWTON_H
#define GEOMETRY_TRIGONEWTON_H

#include "Trigo2W_export.h"

// The abscissa x of the cubic parabola (radius R, end abscissa X) whose
// length l(x) is the given length. Tolerance 1e-4, at most 10,000 steps.
TRIGO2W_EXPORT double getNewton3(double start, double radius, double endAbscissa, double length);

// The end abscissa X of the cubic parabola of radius R whose full length
// X + X^3/(40 R^2) is the given length. Tolerance 1e-4, at most 10,000
// steps. A radius of 0 gives a value that is not a number.
TRIGO2W_EXPORT double GetXFromRL(double start, double radius, double length);

// Arc length s of the point of the clothoid of parameter A whose normal
// passes through (px, q), q = py for side +1 and -py for side -1, given in
// the clothoid's local frame (x along the tangent at its straight end):
// projects a point onto the clothoid. Tolerance 1e-4, at most 100,000 steps.
TRIGO2W_EXPORT double getNewtonCl(double start, double A, double px, double py, int side);

// A root of b x^5 + x/(3b) - c/(3b) - d x^2. Tolerance 1e-4, at most 10,000
// steps.
TRIGO2W_EXPORT double getNewton(double start, double b, double c, double d);

// A root of x^3/(24 b^2) + x - (c^2/(4 pi^2 b^2)) (c sin(pi x/c)/pi - x cos(pi x/c))
// + (c^2/(8 pi^2 b^2)) (x/2 - c sin(2 pi x/c)/(4 pi)) - d, the length relation
// of a sine-shaped transition. Tolerance 1e-4, at most 10,000 steps.
TRIGO2W_EXPORT double getNewton4(double start, double b, double c, double d);

// A root of x^2/(4c) - (b^2/(2 pi^2 c)) (1 - cos(pi x/b)) - e - 2 pi c (d - x)/m,
// m = pi x - b sin(pi x/b). Tolerance 1e-4, at most 10,000 steps.
TRIGO2W_EXPORT double getNewtonSine(double start, double b, double c, double d, double e);

// A root of the polynomial of n coefficients, highest power first, by at
// most maxSteps steps (one step when maxSteps <= 1) from start. root always
// receives the last value (start itself when there are no coefficients).
// Returns 1 when the last step was at most the tolerance, else 0.
TRIGO2W_EXPORT int NewtonApprox(int n, const double* coefficients, double start, double tolerance,
                                int maxSteps, double& root);

#endif // GEOMETRY_TRIGONEWTON_H
