// SurvAdjust.h - coordinate transformations between two systems, their
// least-squares estimation from control points, and traverse computation
// and adjustment.
//
// Plane frame: x east, y north; azimuths clockwise from north. Matrices are
// caller-owned arrays of row pointers (r pointers to c doubles each; a column
// vector is r pointers to one double each); the routines never allocate
// them. Control points are parallel caller-owned arrays. The estimations
// report matrix failures in a message box captioned "Matrix error".
#ifndef SITE_SURVADJUST_H
#define SITE_SURVADJUST_H

#include "ZWQVSite_export.h"

// X = p0 x + p1 y + p2, Y = -p1 x + p0 y + p3. Always 1.
ZWQVSITE_EXPORT int Helmert4Trans(const double p[4], double x, double y, double& X, double& Y);
// (X, Y, Z) = s R (x, y, z) + t with p = (s, omega, phi, kappa, tx, ty, tz),
// R = Rx(omega) Ry(phi) Rz(kappa), angles in radians. Always 1.
ZWQVSITE_EXPORT int Helmert7Trans(const double p[7], double x, double y, double z, double& X,
                                  double& Y, double& Z);
// X = p0 x + p1 y + p2, Y = p3 x + p4 y + p5. Always 1.
ZWQVSITE_EXPORT int Affine2DTrans(const double p[6], double x, double y, double& X, double& Y);

// Least-squares estimations: 1 estimated, 0 not (too few or degenerate
// points, singular equations, no memory), the parameters then unwritten;
// residuals (2n, computed minus target) and cofactors (4, the diagonal of
// the inverse normal matrix) may be null. Helmert4 needs 2 pairs, Helmert7
// 3 points not on one line, Affine2D 3 points not on one line. Helmert7
// iterates from scale 1, no rotation, and the first pair's shift; data on
// which it does not settle within 100 passes gives 0.
[[nodiscard]] ZWQVSITE_EXPORT int Helmert4(int n, const double* x, const double* y, const double* X,
                                           const double* Y, double p[4], double& sigma0,
                                           double* residuals, double* cofactors);
[[nodiscard]] ZWQVSITE_EXPORT int Helmert7(int n, const double* x, const double* y, const double* z,
                                           const double* X, const double* Y, const double* Z,
                                           double p[7], double& sigma0);
[[nodiscard]] ZWQVSITE_EXPORT int Helmert(int n, const double* x, const double* y, const double* z,
                                          const double* X, const double* Y, const double* Z,
                                          double& p0, double& p1, double& p2, double& p3,
                                          double& heightShift, double& sigma0, double* residuals,
                                          double* cofactors);
// 1 estimated, 0 not, 999 after a matrix error.
[[nodiscard]] ZWQVSITE_EXPORT int Affine2D(int n, const double* x, const double* y, const double* X,
                                           const double* Y, double p[6]);
// Solves A X = B (n x n, LU decomposition with scaled partial pivoting); A
// and B are not changed. 1 solved, 0 singular or out of memory (X untouched).
[[nodiscard]] ZWQVSITE_EXPORT int LUSolveEq(double** A, double** B, double** X, int n, int columns);

// Side shots (type 1), open (2), connecting (3) and closed (4) traverses.
// Angles and azimuths packed D.MMSS. 1 done, 0 not.
[[nodiscard]] ZWQVSITE_EXPORT int
CalcTraverse(int type, double x0, double y0, double startAzimuth, int n, const double* angles,
             const double* distances, double* xs, double* ys, double& closureX, double& closureY,
             double& closure, double& closureRatio, double* corrections, int compassRule,
             double xEnd, double yEnd, double endAzimuth);
// Weighted least-squares adjustment of a traverse between two known
// stations with known orientations. 1 adjusted, 0 not.
[[nodiscard]] ZWQVSITE_EXPORT int
Traverse(int n, double x0, double y0, double startAzimuth, double xEnd, double yEnd,
         double endAzimuth, const double* distances, const double* angles, double* xs, double* ys,
         double& sigma0, double& closureX, double& closureY, double* cofactors, double* residuals,
         double* corrections, double distanceSdConstant, double distanceSdPpm, double angleSd);

#endif // SITE_SURVADJUST_H
