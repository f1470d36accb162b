// TrigoTransition.h - clothoid and cubic-parabola transitions of road
// alignment.
//
// Turning side: a positive radius turns right (clockwise, the azimuth grows
// along the curve), a negative one left. A clothoid reaching radius R at
// length L has the parameter A = sqrt(|R L|); its points come from the
// series x(s) = s (1 - s^4/(40A^4) + s^8/(3456A^8) - s^12/(599040A^12)),
// y(s) = s^3/(6A^2) (1 - s^4/(56A^4) + s^8/(7040A^8) - s^12/(1612800A^12)).
// A cubic parabola is y = x^3/(6 R X), X the abscissa where R is reached,
// of length x + x^5/(40 R^2 X^2) to the abscissa x. Local frame: origin at
// the start, x along the start tangent; the clothoid's local ordinate is
// positive, the cubic's -x^3/(6 R X) (negative for a positive radius); both
// put the curve on the turning side in plane coordinates. Lengths are in
// drawing units, azimuths as in TrigoAngle.h. A transition length of
// magnitude 0.001 or less counts as none in CalcBCC, CalcBCCLocal and
// CalcBCCCu. A radius of 0 there gives coordinates that are not numbers.
#ifndef GEOMETRY_TRIGOTRANSITION_H
#define GEOMETRY_TRIGOTRANSITION_H

#include "Trigo2W_export.h"

// End point of the clothoid of the given radius and length laid from the
// start (x0, y0) along the tangent towards (xt, yt).
TRIGO2W_EXPORT void CalcBCC(double x0, double y0, double xt, double yt, double radius,
                            double length, double& x, double& y);

// End point of that clothoid in its local frame; the first four arguments
// are not read and the sign of the radius is not used.
TRIGO2W_EXPORT void CalcBCCLocal(double unused1, double unused2, double unused3, double unused4,
                                 double radius, double length, double& x, double& y);

// Point at the given length of the cubic parabola of the radius and end
// abscissa laid from the start along the tangent towards (xt, yt).
TRIGO2W_EXPORT void CalcBCCCu(double x0, double y0, double xt, double yt, double radius,
                              double length, double endAbscissa, double& x, double& y);

// That point in the local frame (no zero-length test); the first four
// arguments are not read.
TRIGO2W_EXPORT void CalcBCCLocalCu(double unused1, double unused2, double unused3, double unused4,
                                   double radius, double length, double endAbscissa, double& x,
                                   double& y);

// Point at the distance along a clothoid piece whose curvature runs from
// 1/startRadius to 1/endRadius (|startRadius| >= 1e30 is a straight), of
// length A^2/|endRadius|, starting at (xs, ys) with the tangent azimuth
// given, and the tangent azimuth there. With direction 1 the piece is
// traced from its start; with any other direction from its end (xe, ye),
// the tangent pointing back along the piece. A piece that starts at a finite
// radius is evaluated as the part of the one clothoid that passes through
// both curvatures, of parameter sqrt((L + r) |endRadius|), r being the
// length from its point of zero curvature to the start.
TRIGO2W_EXPORT void CalcClothCoord(double xs, double ys, double xe, double ye, double startRadius,
                                   double endRadius, double A, double azimuth, int direction,
                                   double distance, double& x, double& y, double& tangentAzimuth);

// The point of the clothoid piece of CalcClothCoord (same arguments) whose
// tangent passes through P, written to x and y when they are not null.
// Returns 1 found; 0 when a trial point has exactly P's x (nothing written);
// -1 when the search leaves the piece ("out of bound") or takes 100,000
// steps ("counter exceeds"), after a message box captioned "no solution".
TRIGO2W_EXPORT int TangentToClothoid(double px, double py, double xs, double ys, double xe,
                                     double ye, double startRadius, double endRadius, double A,
                                     double azimuth, int direction, double* x, double* y);

// Fits a clothoid that leaves the straight P0->P1 and joins the circle of
// centre C and radius |radius| (positive: the circle on the right). Writes
// its length, the tangent-to-spiral point TS on the straight and the
// spiral-to-curve point SC, and returns 1. Returns 0 after the message box
// "직선과 호가 교차합니다" (caption "해가 없습니다.") when the circle cuts
// the straight, and 0 silently when the search finds no length.
TRIGO2W_EXPORT int CalcClothoidLToC(double x0, double y0, double x1, double y1, double cx,
                                    double cy, double radius, double& length, double& tsX,
                                    double& tsY, double& scX, double& scY);

// The same fit with a cubic parabola; length is its length.
TRIGO2W_EXPORT int CalcCubicLToC(double x0, double y0, double x1, double y1, double cx, double cy,
                                 double radius, double& length, double& tsX, double& tsY,
                                 double& scX, double& scY);

// Fits a clothoid that leaves P1 with the given tangent azimuth and passes
// through P2: writes the magnitudes of its end radius and length (the
// turning side is the caller's) and returns 1, or returns 0 when the search
// finds none or P2 equals P1.
TRIGO2W_EXPORT int CalcClothoidLTo1P(double x1, double y1, double azimuth, double x2, double y2,
                                     double& radius, double& length);

// The cubic parabola that leaves P1 with the given tangent azimuth and
// passes through P2: radius a^2/(6 o), end abscissa a and length
// a^3/(40 radius^2) + a, a and o being P2's distances along and off the
// tangent. Returns 1, or 0 and writes nothing when P2 lies square to the
// tangent at P1 (P2 equal to P1 included), where no such parabola exists.
TRIGO2W_EXPORT int CalcCubicLTo1P(double x1, double y1, double azimuth, double x2, double y2,
                                  double& radius, double& endAbscissa, double& length);

// End point of the clothoid of the radius and length in the standard
// position (start at the origin heading east), its end azimuth and its
// parameter. Returns 1, or 0 and writes nothing when radius * length is 0.
TRIGO2W_EXPORT int CalcStdClothoid(double radius, double length, double& x, double& y,
                                   double& endAzimuth, double& A);

// The same for the cubic parabola: endAbscissa holds on entry the start of
// the abscissa iteration and receives the end abscissa X of the curve.
// Returns 1, or 0 and writes nothing when radius * length is 0.
TRIGO2W_EXPORT int CalcStdCubic(double radius, double length, double& x, double& y,
                                double& endAzimuth, double& endAbscissa);

#endif // GEOMETRY_TRIGOTRANSITION_H
