// DNXUtil.h - the drafting utilities: static helpers that draw, tag, find
// and measure drawing entities for the tables, legends and sections of the
// suite.
//
// DNXUtil is a class of static members only and is never instantiated. Its
// members are grouped by subject below; each group's contracts are stated
// beside its declarations.
#ifndef DRAFTING_DNXUTIL_H
#define DRAFTING_DNXUTIL_H

#include "ZWDNXUtilW_export.h"

#include <vector>

#include "QVTypes.h"

class ZcDbObjectId;
class ZcDbPolyline;

class ZWDNXUTILW_EXPORT DNXUtil {
public:
    DNXUtil() = delete;

    // ==== Entities: source tags, creation, draw order, texts, views, system
    // ==== variables, drawing helpers, jigs and text helpers

    // ==== Plane geometry, alignment curves, vertex lists and stations,
    // ==== profiles, bulges and areas
    // Conventions of this group. Plane coordinates: x east, y north. A
    // direction is an azimuth: radians clockwise from north (+y) in
    // [0, 2*pi), the unit vector of azimuth a being (sin a, cos a); only
    // the members that pass angles to or from the host count radians
    // counter-clockwise from +x, and they say so. Orientation 1 is a
    // counter-clockwise turn. A bulge is tan(included angle / 4), positive
    // for a counter-clockwise arc. A signed radius is positive for a
    // clockwise arc. Offsets are positive to the right of the direction of
    // travel in the stationing members, and to the left in GetDistP2L and
    // GetPtOnLineFromPt. Comparisons are exact unless a tolerance is named.
    // None of these members keeps state; only those that print say so.

    // The "no result" value of the station, profile and line members.
    static constexpr double kNoValue = -2.2204460492503132e+16;

    // -- Orientation, crossings and infinite lines --

    // 1 when P3 lies left of P1->P2, -1 right. Collinear points are ranked
    // by their order: -1 when x (or else y) grows from P1 through P2 to P3
    // or P1 lies between the others, 1 when it falls or P2 lies nearer to
    // P1 than P3 on the same side, else 0 (P3 between P1 and P2, or equal
    // points). -2 when a coordinate is not a number.
    static int CCW2(double x1, double y1, double x2, double y2, double x3, double y3);
    // 1 when the segments P1-P2 and P3-P4 cross properly; touching,
    // overlapping and collinear segments give 0.
    static int IntersectLine(double x1, double y1, double x2, double y2, double x3, double y3,
                             double x4, double y4);
    // Lines P1-P2 and P3-P4: 1 both vertical, 0 equal slopes, -1 otherwise.
    static int IsParallel(double x1, double y1, double x2, double y2, double x3, double y3,
                          double x4, double y4);
    // Slope dy/dx of P1->P2; 0 with vertical set for x1 == x2 (dy != 0),
    // 0 for a horizontal line or two equal points.
    static double getSlope(double x1, double y1, double x2, double y2, bool& vertical);
    // Crossing of the line through (x1, y1) with slope m1 and the line
    // through (x2, y2) with slope m2: 1. Equal slopes have no single
    // crossing: 0 and x, y untouched.
    static int CalcLineInter(double x1, double y1, double m1, double x2, double y2, double m2,
                             double& x, double& y);
    // Crossing of the infinite lines through P1, P2 and through P3, P4
    // (either may be a single point): 0 and the point when there is one
    // crossing, 1 when the lines coincide (x, y = P1), -1 when they do not
    // meet (x, y = P1, but P3 when the first is a sloped line and the
    // second a single point).
    static int ixy(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                   double y4, double& x, double& y);

    // -- Points on and along a line --

    // 1 when P lies on the segment P1-P2 within 1e-5: within 1e-5 of the
    // segment's bounding box and of its line (perpendicular distance).
    static int IsPtOnLine(double x1, double y1, double x2, double y2, double px, double py);
    // yFromX: the y of the line P1-P2 at x = value, else the x at y =
    // value. A vertical or horizontal line (within 1e-7) gives y1 (yFromX)
    // or x1; a degenerate line kNoValue.
    static double PtOnLine(double x1, double y1, double x2, double y2, double value, bool yFromX);
    // Point at the distance from P1 towards P2 (backwards when negative):
    // 1, or 0 and x, y untouched when P1 and P2 are within 1e-7.
    static int RtOnLine(double x1, double y1, double x2, double y2, double distance, double& x,
                        double& y);
    // Point of the line P1-P2 by mode: 1 whose x is x1 + distance, 2 whose
    // y is y1 + distance, 3 and 4 the same from P2, 5 P1 moved the
    // distance further from P2, 6 P2 moved the distance further from P1.
    // A vertical line answers modes 1 and 3 with P1 and P2, a horizontal
    // one modes 2 and 4. Other modes leave x, y untouched. Returns 1.
    static int linexy(double x1, double y1, double x2, double y2, double distance, int mode,
                      double& x, double& y);
    // Two points of the perpendicular bisector of P1-P2, at the smaller
    // and the larger x of the two (both the midpoint when the segment is
    // vertical or horizontal). false when P1 equals P2.
    static bool rxy(double x1, double y1, double x2, double y2, double& xa, double& ya, double& xb,
                    double& yb);
    // The two points at |distance| from B square to P1-P2, the one left of
    // P1->P2 first (for B on the line). false when P1 equals P2.
    static bool rxy2(double x1, double y1, double x2, double y2, double bx, double by,
                     double distance, double& xa, double& ya, double& xb, double& yb);

    // -- Perpendicular feet, stations and offsets along a line --

    // Station of P's foot on the line P1->P2 from P1 (negative behind P1)
    // and P's distance from the line, positive to the LEFT. 1; 0 with both
    // 0 for a degenerate line (within 1e-7) or coordinates that are not
    // numbers.
    static int GetDistP2L(double x1, double y1, double x2, double y2, double px, double py,
                          double& station, double& offset);
    // P's foot on the line P1-P2 into x, y; returns P's distance from the
    // line, positive to the LEFT. kNoValue for a degenerate line (x, y
    // untouched) or coordinates that are not numbers (x, y = 0).
    static double GetPtOnLineFromPt(double x1, double y1, double x2, double y2, double px,
                                    double py, double& x, double& y);
    // Station of P along the segment P1->P2, with its offset (positive to
    // the right) and foot; kNoValue, outputs untouched, when the foot lies
    // beyond either end (a point square to an end counts as beside).
    static double CalcStaLine(double x1, double y1, double x2, double y2, double px, double py,
                              double& offset, double& x, double& y);

    // -- Circles and arcs --
    // An arc is its centre C, start S, end E and a direction d (1
    // counter-clockwise, -1 clockwise), of radius |CS|; S equal to E is the
    // full circle. Two-point results go to two arrays of at least two
    // doubles, x values and y values, from index 0.

    // 1 when P's direction from C lies within the arc (its start radius
    // included, its end radius excluded), else 0.
    static int IsInArc(double cx, double cy, double sx, double sy, double ex, double ey, int d,
                       double px, double py);
    // Points where the segment P1-P2 meets the arc: their number (a tangent
    // contact gives the same point twice), 0 when none lies on both, -1
    // when the line misses the circle. A segment of zero length meets
    // nothing (0).
    static int InterLineArc(double x1, double y1, double x2, double y2, double cx, double cy,
                            double sx, double sy, double ex, double ey, int d, double* xs,
                            double* ys);
    // The two points where the tangents from P touch the circle of centre C
    // and radius |r|: 1 (a point on the circle gives itself twice), or 0
    // when P lies inside the circle or at its centre.
    static int TanToCircle(double cx, double cy, double r, double px, double py, double& x1,
                           double& y1, double& x2, double& y2);
    // The tangent points from P that lie on the arc: their number, 0 to 2.
    static int TanToArc(double px, double py, double cx, double cy, double sx, double sy, double ex,
                        double ey, int d, double* xs, double* ys);
    // Station of P along the arc about C from S towards E with the signed
    // radius R (R > 0 clockwise), with its offset (positive to the right of
    // travel) and foot; kNoValue, outputs untouched, when P's direction
    // lies outside the arc, P is C or R is 0. A point on the start radius
    // has the station 0.
    static double CalcStaArc(double cx, double cy, double R, double sx, double sy, double ex,
                             double ey, double px, double py, double& offset, double& x, double& y);

    // -- Area and angle --

    // Area of the point list without its closing edge (a closed polygon
    // repeats its first point at the end): |sum x[i-1] y[i] - x[i] y[i-1]|
    // / 2; 0 for fewer than 2 points.
    static double area(const double* xs, const double* ys, int n);
    // Angle P1-P0-P2 in space, radians in [0, pi]; 0 for a leg of zero
    // length.
    static double Angle3D(double x1, double y1, double z1, double x0, double y0, double z0,
                          double x2, double y2, double z2);

    // -- Curves at an intersection point (IP) of a horizontal alignment --
    // Pp is the previous point (previous IP or the route's start), IP the
    // intersection point, Pn the next point. az1 is the azimuth Pp->IP, az2
    // IP->Pn, the deflection I = |az1 - az2| folded into [0, pi], and the
    // turn d, CCW2(Pp, IP, Pn) without its ranks of collinear points: 1
    // left, -1 right, 0 for collinear points. Radii are taken as
    // magnitudes; the turning side comes from d. Main points:
    // BC/EC begin and end of a simple arc, TS tangent to spiral, SC spiral
    // to curve, CS curve to spiral, ST spiral to tangent. Collinear points
    // (d = 0) or a deflection of 0 or pi divide by zero in the transition
    // members: their outputs are then not finite.

    // Simple arc of radius R: its length R * I, BC and EC on the back and
    // forward tangents at R * tan(I/2) from the IP, and d. Collinear points
    // give length 0 and BC = EC = IP.
    static void IPArc(double ppx, double ppy, double ipx, double ipy, double R, double pnx,
                      double pny, double& length, double& bcx, double& bcy, double& ecx,
                      double& ecy, int& d);
    // Clothoid of parameter A1, arc of radius R, clothoid of parameter A2:
    // the four main points, az1, az2, d, the straight Pp-TS, the spiral
    // lengths L1 = A1^2/R and L2 = A2^2/R, the arc length Lc (negative when
    // the spirals turn more than the deflection) and the straight ST-Pn.
    static void IPClothoid(double ppx, double ppy, double ipx, double ipy, double R, double A1,
                           double A2, double pnx, double pny, double& tsx, double& tsy, double& scx,
                           double& scy, double& csx, double& csy, double& stx, double& sty,
                           double& az1, double& az2, int& d, double& straight1, double& L1,
                           double& Lc, double& L2, double& straight2);
    // Cubic parabola of end abscissa X1, arc of radius R, cubic parabola of
    // end abscissa X2: as IPClothoid, plus the tangent lengths T1 (IP-TS)
    // and T2 (IP-ST).
    static void IPCubic(double ppx, double ppy, double ipx, double ipy, double R, double X1,
                        double X2, double pnx, double pny, double& tsx, double& tsy, double& scx,
                        double& scy, double& csx, double& csy, double& stx, double& sty,
                        double& az1, double& az2, int& d, double& straight1, double& L1, double& Lc,
                        double& L2, double& straight2, double& T1, double& T2);
    // The ST of the exit clothoid of parameter A that leaves the arc of
    // radius R at CS, with az2, d and its length L = A^2/R.
    static void IPClothoidOut(double ppx, double ppy, double ipx, double ipy, double R, double A,
                              double pnx, double pny, double csx, double csy, double& stx,
                              double& sty, double& az2, int& d, double& L);
    // The ST of the exit cubic parabola of end abscissa X that leaves the
    // arc of radius R at CS, with az2, d and its length.
    static void IPCubicOut(double ppx, double ppy, double ipx, double ipy, double R, double X,
                           double pnx, double pny, double csx, double csy, double& stx, double& sty,
                           double& az2, int& d, double& L);
    // One clothoid of parameter A between radius R1 and radius R2 (0: its
    // straight end) spanning the IP, touching the back tangent at its first
    // point and the forward tangent at its second: its length, both points,
    // an azimuth and a code (R1 = 0: az1 and d; R2 = 0: az2 and +-11 by d;
    // both non-zero: R1 < R2 as R2 = 0, else as R1 = 0), the clothoid's
    // origin (its point of zero curvature; (0, 0) when R1 or R2 is 0), the
    // distances Pp-first point and second point-Pn. Both radii 0 define no
    // clothoid: length 0, both points at the IP, az1 and d.
    static void IPClothoidPart(double ppx, double ppy, double ipx, double ipy, double R1, double R2,
                               double A, double pnx, double pny, double& length, double& x1,
                               double& y1, double& x2, double& y2, double& azimuth, int& code,
                               double& ox, double& oy, double& dist1, double& dist2);

    // -- Vertex lists, lengths and stations --
    // A vertex list is a vector of TPolyVertex; the members use its first n
    // entries: segment i joins vertex i to vertex i + 1, the last bulge is
    // not used, and a closed polyline repeats its first vertex at the end.
    // An n below 0 or above the list's size is refused like an empty list.
    // The station of a point is its distance along the polyline from vertex
    // 0; offsets are positive to the right of travel, also on arcs (away
    // from the centre of a counter-clockwise arc, towards that of a
    // clockwise one).

    // Arc of the segment P1-P2 with the bulge (non-zero): centre, radius,
    // the angles of P1 and P2 from the centre (radians counter-clockwise
    // from +x), arc length and direction (-1 clockwise, 1 counter-
    // clockwise). A bulge of 0 is a straight segment: centre at the
    // midpoint, radius 0, both angles that of P1->P2, the chord's length,
    // direction 0.
    static void GetBulgeInfo(double x1, double y1, double x2, double y2, double bulge, double& cx,
                             double& cy, double& radius, double& angle1, double& angle2,
                             double& arcLength, int& direction);
    // Total length of the first n - 1 segments; 0 for n < 2.
    static double CalcVtxLength(int n, const std::vector<TPolyVertex>& list);
    // The same, appending per segment its bulge, radius (0 when straight)
    // and length; count is set to the number of segments.
    static double CalcVtxLength(int n, const std::vector<TPolyVertex>& list,
                                std::vector<double>& bulges, std::vector<double>& radii,
                                std::vector<double>& lengths, int& count);
    // Station, offset and foot of P on the segment it lies beside with the
    // smallest |offset| (the first of equal ones); returns the total length.
    // Beside no segment: 0 with the outputs 0. A list of no length: 0 with
    // the outputs untouched. The second form also gives the segment's
    // index (-1 beside none).
    static double GetVtxTLStaRtPt(int n, const std::vector<TPolyVertex>& list, double x, double y,
                                  double& station, double& offset, double& footX, double& footY);
    static double GetVtxTLStaRtPt(int n, const std::vector<TPolyVertex>& list, double x, double y,
                                  double& station, double& offset, double& footX, double& footY,
                                  int& segment);
    // The point at the station plus the distance (minus it when backwards
    // is not 0) with the offset, on the first segment that reaches it (a
    // station before 0 extends segment 0 backwards): that segment's index.
    // -1 beyond the end, 0 for a list of no length; x, y are then untouched.
    static int GetVtxIdxPt(int n, const std::vector<TPolyVertex>& list, int backwards,
                           double station, double distance, double offset, double& x, double& y);
    // Appends the vertices of a lightweight, 2D or 3D polyline, line or arc:
    // x, y, z (a plane polyline's elevation) and bulge; a closed polyline
    // repeats its first vertex at the end. 0 when vertices were obtained,
    // the host's status when the entity cannot be opened, -5001 for other
    // kinds of entity or when nothing was read.
    static int getPolyVertices(ZcDbObjectId id, std::vector<TPolyVertex>& list);
    // Station and offset of the point on the entity's vertex list, as
    // GetVtxTLStaRtPt: 1; 0 with both 0 beside no segment; 0 with both
    // untouched for an entity of no length.
    static int calcPolySta(ZcDbObjectId id, const double point[2], double& station, double& offset);
    // The point at the station on the entity and the point at the offset
    // from it (z 0): the segment's index, -1 beyond the end (outputs
    // untouched), 0 for an entity of no length.
    static int calcPolyCoord(ZcDbObjectId id, double station, double offset, double (&point)[3],
                             double (&offsetPoint)[3]);

    // -- Profiles, grade entry and angle units --

    // Elevation of the profile (n stations ascending, their elevations, of
    // which any may be kNoValue) at the station, interpolated linearly;
    // where two stations are equal (a step), takeFirst picks the first
    // elevation. kNoValue outside the profile, next to a missing elevation,
    // or for n < 1.
    static double getele(const double* stations, const double* elevations, int n, double station,
                         int takeFirst);
    // Elevation at P between P1 (z1) and P2 (z2) by P's plan distance from
    // P1 (its side of the line does not matter); kNoValue when P is
    // farther from P1 than P2 is.
    static double getele(double x1, double y1, double z1, double x2, double y2, double z2, double x,
                         double y);
    // Elevation at station s on the vertical curve from (s0, z0) to
    // (s1, z1) between the grades g1 and g2 (percent); a g2 of exactly 0
    // gives the straight grade g1 from (s0, z0). kNoValue outside [s0, s1].
    static double CalcVElev(double s, double s0, double s1, double z0, double z1, double g1,
                            double g2);
    // Turns a typed profile row into its absolute station and elevation,
    // written back to station and text ("%.4f"). stationMode 0: station is
    // the distance from the previous row's s0, 1: the station itself.
    // elevationMode 0: text is a height difference from z0, 1: an
    // elevation, 2: a grade in percent, or at zero distance (within 0.001)
    // "H" followed by a height difference. Other modes, or a grade at zero
    // distance without "H", leave both untouched. text holds at most 255
    // characters and has room for 256.
    static void CalcLine(int stationMode, int elevationMode, double s0, double z0, double* station,
                         wchar_t* text);
    // The reverse of CalcLine: station and text hold the row's absolute
    // station and elevation and receive them as they would be typed.
    static void CalcRevLine(int stationMode, int elevationMode, double s0, double z0,
                            double* station, wchar_t* text);
    // Decimal degrees of packed D.MMSSss (rounded to six decimals first);
    // the sign is kept. A value that is not finite comes back unchanged.
    static double DMSToDEG(double dms);
    // Packed D.MMSSsss of decimal degrees (the seconds keep their fraction).
    static double DEGToDMS(double degrees);

    // -- Station series and crossings along a vertex list --
    // A station series (mode, s0, interval d, flag) starts at s0, reduced
    // by whole intervals towards 0 when mode or flag is not 0, and steps by
    // d to the polyline's end, or, for mode 1 with flag 0, to s0. Stations
    // at or beyond the end are not produced; a station equal to a vertex's
    // belongs to the segment after it. An interval that is not positive is
    // refused (result 0). Results are cleared first; each member returns
    // how many it produced, 0 for a list of no length. Cross directions of
    // angle 0 are square to the polyline; any other angle is in the host's
    // convention (radians counter-clockwise from +x).

    // The point at each station with the offset: (x, y, z = station, 0).
    static int GetVtxCntPts(int n, const std::vector<TPolyVertex>& list, int mode, double s0,
                            double d, double offset, std::vector<TPolyVertex>& out, int flag);
    // A cross line at each station, half length e (|e| < 1e-5: half the
    // polyline's length): from the station to e on its right (full 0) or
    // across both sides (full != 0), as a DP4 (two points, tag 0).
    static int GetVtxCntLines(int n, const std::vector<TPolyVertex>& list, int mode, double s0,
                              double d, double halfLength, double angle, std::vector<DP4>& out,
                              int flag, int full);
    // The same with each line's segment index as its tag and the stations
    // in stations.
    static int GetVtxCntLines(int n, const std::vector<TPolyVertex>& list, int mode, double s0,
                              double d, double halfLength, double angle, std::vector<DP4>& out,
                              std::vector<double>& stations, int flag, int full);
    // A rectangle at each station, depth across and length along the
    // polyline, centred on it for a positive depth: near sides and far
    // sides as DP4 pairs of points. An interval shorter than the length
    // prints "\n삽입위치 증분이 삽입길이 보다 짧습니다." and gives 0.
    static int GetVtxCntRect(int n, const std::vector<TPolyVertex>& list, int mode, double s0,
                             double d, double depth, double length, double angle,
                             std::vector<DP4>& nearSides, std::vector<DP4>& farSides, int flag);
    // The crossing of the segment A-B with the polyline nearest to A: 1, or
    // 0 and x, y untouched.
    static int InterVtxLineIdxPt(int n, const std::vector<TPolyVertex>& list, double ax, double ay,
                                 double bx, double by, double& x, double& y);
    // Every crossing of the segment A-B with the polyline as (x, y, 0, 0)
    // tagged with its segment's index, in segment order. A point where the
    // polyline passes through A-B counts once, also at a vertex; a point
    // where it only touches A-B counts twice.
    static int InterVtxLineIdxPt2(int n, const std::vector<TPolyVertex>& list, double ax, double ay,
                                  double bx, double by, std::vector<DP4>& out);
    // For each of the first m lines (first point to second point) its
    // crossing nearest to the first point as (x, y, 0, 0) tagged with the
    // line's index.
    static int GetVtxInterCntPts(int n, const std::vector<TPolyVertex>& list, int m,
                                 const std::vector<DP4>& lines, std::vector<DP4>& out);
    // Every crossing of each of the first m lines as a vertex (x, y, 0, 0).
    static int GetVtxInterCntPts2(int n, const std::vector<TPolyVertex>& list, int m,
                                  const std::vector<DP4>& lines, std::vector<TPolyVertex>& out);
    // The pieces of the polyline inside each of the first m strips (the
    // quadrilateral of first[k], second[k] and the lines joining their
    // first and their second points): pieces gets each piece's end points,
    // stations their stations. A strip crossed once holds the polyline's
    // start or end, and its piece is appended; the pieces between pairs of
    // crossings go before the first piece found so far that starts later.
    // A strip crossed other than 1, 2 or 4 times is reported as
    // "\n잘못된 계산 (IDX=%d)" (a crossing left without partner is dropped).
    static int GetVtxInterCntPts3(int n, const std::vector<TPolyVertex>& list, int m,
                                  const std::vector<DP4>& first, const std::vector<DP4>& second,
                                  std::vector<DP4>& pieces, std::vector<DP4>& stations);
    // The polyline cut into drawable pieces around the first m gaps (gap k
    // from gapPoints[k]'s first point at station gapStations[k].first to
    // its second point at gapStations[k].second, ordered by start). A
    // straight piece gives the geometry (start, end) and the information
    // (-1, next station, end); an arc piece (centre, start angle, end
    // angle: counter-clockwise, radians from +x) and (radius, next
    // station, end).
    static int GetVtxCntLineArc(int n, const std::vector<TPolyVertex>& list, int m,
                                const std::vector<DP4>& gapPoints,
                                const std::vector<DP4>& gapStations, std::vector<DP4>& geometry,
                                std::vector<DP4>& information);

    // -- Bulges, reversal and areas --

    // Bulge of the arc from P1 through P2 to P3; 0 for collinear points.
    static double getBulge(double x1, double y1, double x2, double y2, double x3, double y3);
    // Bulge of the piece of the polyline's segment under (x, y): from the
    // point to the segment's end (forward != 0) or from its start to the
    // point. 0 when the point is not on the polyline or the piece is empty.
    static double getBulgeByPL(const ZcDbPolyline* pl, double x, double y, int forward);
    // Appends in's vertices to out in reverse order with the bulges that
    // keep every arc's shape (|bulge| < 0.001 counts as straight; the last
    // vertex's bulge is not carried over). Returns out's length.
    static int reversePL(const std::vector<TPolyVertex>& in, std::vector<TPolyVertex>& out);
    // Area between two lines over the x-range both cover (x growing to the
    // right, y upward), split into aboveArea where the first line runs
    // above the second and belowArea where it runs below. 1 when measured,
    // 0 (both areas 0) for a list of fewer than 2 vertices or lines that do
    // not overlap in x by more than 0.001.
    static int CalcAreaCAD(const std::vector<TPolyVertex>& first,
                           const std::vector<TPolyVertex>& second, double& belowArea,
                           double& aboveArea);
    // Area of the polyline of the working database named by the handle
    // text: a ring's area, or for an open polyline the area between it and
    // the chord from its last vertex to its first. -1 when it has fewer
    // than 3 vertices (or names no readable polyline), -2 when two of its
    // segments cross.
    static double CalcPLArea(const wchar_t* handle);

    // ==== Cross sections, section files and quantity tables
};

#endif // DRAFTING_DNXUTIL_H
