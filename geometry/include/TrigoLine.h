// TrigoLine.h - points against segments, lines, rectangles and planes.
//
// Coordinates follow TrigoAngle.h. Outputs passed by reference are written
// only when the function returns 1, unless its comment says otherwise.
#ifndef GEOMETRY_TRIGOLINE_H
#define GEOMETRY_TRIGOLINE_H

#include "Trigo2W_export.h"

// Foot of the perpendicular from P3 on the space line P1-P2, the distance
// of P3 from it and the signed distance of the foot from P1 along P1->P2.
// All five outputs are always written; when P1 and P2 coincide the foot is
// P1, along is 0 and distance is |P3 - P1|. Returns 0.
TRIGO2W_EXPORT int PtToLine(double x1, double y1, double z1, double x2, double y2, double z2,
                            double x3, double y3, double z3, double& footX, double& footY,
                            double& footZ, double& distance, double& along);

// 1 when P lies on the segment P1-P2 within the tolerance, else 0. A point
// within the tolerance of an end counts; a point beyond either end does not.
// A segment of zero length accepts the points within the tolerance of it.
TRIGO2W_EXPORT int PtInLine(double x1, double y1, double x2, double y2, double px, double py,
                            double tolerance);

// 1 when xLeft <= px <= xRight and yBottom <= py <= yTop, else 0. The
// rectangle is not normalised: yTop < yBottom or xRight < xLeft holds
// nothing.
TRIGO2W_EXPORT int PtInRect(double xLeft, double yTop, double xRight, double yBottom, double px,
                            double py);

// 1 when the segments P1-P2 and P3-P4 cross or touch (by the exact
// orientation test), else 0. Four collinear points give 1 whether or not the
// segments overlap.
TRIGO2W_EXPORT int Is2LineCross(double x1, double y1, double x2, double y2, double x3, double y3,
                                double x4, double y4);

// Intersection of the infinite lines through P1-P2 and P3-P4, vertical
// lines included. Returns 0 when the slopes are exactly equal (parallel or
// coincident lines) or both lines are vertical.
TRIGO2W_EXPORT int LineCross(double x1, double y1, double x2, double y2, double x3, double y3,
                             double x4, double y4, double& x, double& y);

// Point where the line through (px, py) with the mathematical direction
// (radians counter-clockwise from east) meets the segment P1-P2; the line
// runs both ways. An end on the line is the answer (P1 before P2). Returns
// 1, or 0 when the segment lies wholly on one side of the line.
TRIGO2W_EXPORT int LinePassALine(double x1, double y1, double x2, double y2, double px, double py,
                                 double direction, double& x, double& y);

// Common point of the segments P1-P2 and P3-P4 with the tolerance 1e-5:
// an end of segment 1 that coincides with an end of segment 2 (both
// coordinate differences at most 1e-5) is returned first, then an end of one
// segment that lies on the other, then the crossing point of a proper
// crossing. Returns 0, x and y untouched, when the segments do not meet;
// collinear segments that do not touch do not meet.
TRIGO2W_EXPORT int LineLineIntersect(double x1, double y1, double x2, double y2, double x3,
                                     double y3, double x4, double y4, double& x, double& y);

// Intersection of the line through p1 and p2 with the plane of the triangle
// a, b, c (arrays x, y, z). Returns 0 and writes nothing when the line is
// parallel to the plane (|n . (p2 - p1)| < 1e-7 with n the unit normal, so a
// very short p1-p2 also counts as parallel). Otherwise writes result and,
// when given, onSegment (1 when the point lies between p1 and p2) and
// inTriangle (1 when it lies inside the triangle, by the angle sum; the
// corners themselves count as outside), and returns 1.
TRIGO2W_EXPORT int LinePlaneIntersect(const double p1[3], const double p2[3], const double a[3],
                                      const double b[3], const double c[3], double result[3],
                                      int* onSegment, int* inTriangle);

#endif // GEOMETRY_TRIGOLINE_H
