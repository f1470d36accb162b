// TrigoArc.h - circles and circular arcs: centres, arc membership,
// intersections with segments and other arcs, tangents, and the arc that
// leaves a point in a given direction.
//
// An arc is its centre C, start S, end E and a direction: +1 runs
// counter-clockwise from S to E, -1 clockwise. Its radius is |S - C|; E only
// gives a direction from C. S exactly equal to E means the whole circle.
// Results of up to two points go to two caller arrays of two doubles, x
// values in one and y values in the other, slot 0 first. Azimuths and
// coordinates follow TrigoAngle.h.
#ifndef GEOMETRY_TRIGOARC_H
#define GEOMETRY_TRIGOARC_H

#include "Trigo2W_export.h"

// Centre of the circle of the given radius through P1 and P2. With a
// positive radius and side 0 the centre lies to the right of P1->P2; side
// != 0 or a negative radius puts it on the left, both together on the right
// again. Returns 1, or -1 and writes nothing when the chord is longer than
// the diameter.
TRIGO2W_EXPORT int GetCenter2PtR(double x1, double y1, double x2, double y2, double radius,
                                 double& cx, double& cy, int side);

// Circle through three points. Returns 1 with radius and centre, or 0 when
// two consecutive points coincide or the points are collinear (nothing
// written then).
TRIGO2W_EXPORT int GetRCenter3Pts(double x1, double y1, double x2, double y2, double x3, double y3,
                                  double& radius, double& cx, double& cy);

// 1 when the direction of P seen from C lies inside the arc, else 0. Only
// directions count, not distances. The direction of S is inside (except for
// a half circle, whose S and E are both outside), that of E outside; with S
// equal to E every point is outside, which is why callers test that case as
// a full circle first.
TRIGO2W_EXPORT int IsInArc(double cx, double cy, double sx, double sy, double ex, double ey,
                           int direction, double px, double py);

// Points where the segment P1-P2 meets the arc (or the full circle), in
// order of decreasing x (decreasing y for a segment steeper than 45
// degrees); a tangent contact counts once. Segments of any direction are
// handled, vertical ones included; a segment of zero length meets nothing.
// Returns the number of points, 0 to 2.
TRIGO2W_EXPORT int LineArcIntersect(double x1, double y1, double x2, double y2, double cx,
                                    double cy, double sx, double sy, double ex, double ey,
                                    int direction, double xs[2], double ys[2]);

// Points where two arcs (or full circles) meet. Two circles touching from
// outside give their contact point once; touching from inside, two equal
// points. Concentric circles, one circle inside the other and circles apart
// give 0. Returns the number of points, 0 to 2.
TRIGO2W_EXPORT int ArcArcIntersect(double cx1, double cy1, double sx1, double sy1, double ex1,
                                   double ey1, int direction1, double cx2, double cy2, double sx2,
                                   double sy2, double ex2, double ey2, int direction2, double xs[2],
                                   double ys[2]);

// Points where the tangents from P touch the arc (or the full circle).
// Returns 0 when P lies inside the circle; a point on the circle gives
// itself twice.
TRIGO2W_EXPORT int TangentToArc(double px, double py, double cx, double cy, double sx, double sy,
                                double ex, double ey, int direction, double xs[2], double ys[2]);

// Azimuth of the tangent line of the circle at P (P on the circle), the
// sense pointing towards the north-south line through the centre; due east
// or west of the centre it is 0, due north or south pi/2. E and direction
// are not used. Returns 1, or 0 and writes nothing when P is the centre.
TRIGO2W_EXPORT int TangentOnArc(double px, double py, double cx, double cy, double sx, double sy,
                                double ex, double ey, int direction, double& azimuth);

// The circle that touches, at P1, the line through P1 with the given
// azimuth and passes through P2: its centre, its radius, and the angles in
// decimal degrees counter-clockwise from east, seen from the centre, of the
// arc that leaves P1 in the direction of the azimuth and ends at P2, given
// as running counter-clockwise from startAngle to endAngle (P1 is the start
// of a left-turning arc and the end of a right-turning one).
// Returns 1, or 0 and writes nothing when P2 lies on the tangent line
// (P2 equal to P1 included), where no such circle exists.
TRIGO2W_EXPORT int CalcArcLTo1P(double x1, double y1, double azimuth, double x2, double y2,
                                double& cx, double& cy, double& radius, double& startAngle,
                                double& endAngle);

// Kept for the binary interface; does nothing.
TRIGO2W_EXPORT void CalcUnknownSta(int count, double* values1, double* values2, double* values3,
                                   double& result1, double& result2, double value1, double value2,
                                   double* values4, double& result3, double& result4,
                                   double& result5, double& result6);

#endif // GEOMETRY_TRIGOARC_H
