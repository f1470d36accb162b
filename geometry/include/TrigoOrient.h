// TrigoOrient.h - the exact orientation test of three plane points.
//
// The determinant det = (x1 - x3)(y2 - y3) - (y1 - y3)(x2 - x3) is first
// evaluated in floating point with a certified error bound and refined by
// exact expansion arithmetic only when its sign is in doubt, so the sign is
// always that of the exact determinant of the given doubles, however close
// to collinear the points are. The library is built without contraction of
// products into fused multiply-adds, which the error bounds depend on.
#ifndef GEOMETRY_TRIGOORIENT_H
#define GEOMETRY_TRIGOORIENT_H

#include "Trigo2W_export.h"

// +1 when point 3 lies to the left of the directed line from point 1 to
// point 2 (counter-clockwise), -1 when to the right (clockwise), 0 when the
// three points are exactly collinear or a coordinate is not a number.
TRIGO2W_EXPORT int CCW(double x1, double y1, double x2, double y2, double x3, double y3);

// Twice the signed area of the triangle, positive counter-clockwise; an
// approximation of the determinant whose sign is always exact.
TRIGO2W_EXPORT double TriArea2(double x1, double y1, double x2, double y2, double x3, double y3);

#endif // GEOMETRY_TRIGOORIENT_H
