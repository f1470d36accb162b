// DnxGeometry.h - what the drafting library's plane geometry, stationing and
// area code share: the arc of a bulged segment, the stations of a vertex
// list, the point at a station, and vertex lists as curves of the host's
// curve kernel.
//
// Kept out of DNXUtil.h because callers of the library see only the members;
// these are the private pieces several of those members are made of.
#ifndef DRAFTING_DNXGEOMETRY_H
#define DRAFTING_DNXGEOMETRY_H

#include <cmath>
#include <vector>

#include "QVTypes.h"
#include "ZcCurveKernel.h"

namespace dnx {

inline constexpr double kPi = 3.14159265358979323846;

// Unit vector of an azimuth (clockwise from north).
inline double azX(double azimuth)
{
    return std::sin(azimuth);
}
inline double azY(double azimuth)
{
    return std::cos(azimuth);
}

// The first n entries of a list when 0 <= n <= its size, else -1: a count
// that reaches beyond the list is refused, never read past.
inline int usableCount(int n, const std::vector<TPolyVertex>& list)
{
    return n >= 0 && static_cast<std::size_t>(n) <= list.size() ? n : -1;
}

// A segment whose arc rises less than this above its chord (its sagitta,
// in drawing units) is measured as straight: other programs write bulges
// such as 6.1e-17 on straight segments, and an arc that flat draws as its
// chord anyway.
inline constexpr double kFlatSagitta = 1e-6;

// The bulge of the segment a-b as it is measured: a's bulge, or 0 when the
// arc is flatter than kFlatSagitta or the segment has no length.
double bulgeOf(const TPolyVertex& a, const TPolyVertex& b);

// The arc of the segment a-b (centre and radius, for callers that hand
// them on): false for a segment that measures as straight. The centre of a
// nearly straight arc lies far away; measure along segments with Piece.
bool segmentArc(const TPolyVertex& a, const TPolyVertex& b, double& cx, double& cy, double& r);

// A segment as a curve of constant curvature, taken from its chord: start,
// unit tangent at the start, signed curvature (1 / radius, positive for a
// counter-clockwise arc, 0 straight) and length. Nothing is formed from the
// centre, so every result runs continuously into the straight segment's as
// the bulge goes to 0.
struct Piece {
    double ax = 0.0, ay = 0.0;
    double bx = 0.0, by = 0.0; // the end, as given
    double tx = 1.0, ty = 0.0;
    double k = 0.0;
    double length = 0.0;
    bool arc() const { return k != 0.0; }
};
// False (and a piece of no length) for a segment whose ends coincide.
bool pieceOf(const TPolyVertex& a, const TPolyVertex& b, Piece& p);
// The straight piece from (ax, ay) to (bx, by).
bool pieceOf(double ax, double ay, double bx, double by, Piece& p);

// Length of the segment a-b: its arc's or its chord's.
double segmentLength(const TPolyVertex& a, const TPolyVertex& b);

// Station (from the start) and offset (right of travel) of P against the
// piece, with the foot on it. False when the foot lies beyond either end;
// a point square to an end within rounding of the coordinates counts as
// square to it (its station is the end's).
bool stationOnPiece(const Piece& p, double px, double py, double& station, double& offset,
                    double& fx, double& fy);

// The point of the piece at a station (before its start or beyond its end
// when outside [0, length]), moved by offset to the right of travel.
void pointOnPiece(const Piece& p, double station, double offset, double& x, double& y,
                  double* fx = nullptr, double* fy = nullptr);

// The points where the straight segment A-B meets the piece: none, one, or
// two (a tangent contact twice). A point within 1e-5 of A-B counts as on
// it; one square to an end of the piece within rounding as on the piece.
int lineMeetsPiece(const Piece& p, double ax, double ay, double bx, double by, double xs[2],
                   double ys[2]);

// The points where two pieces meet (at least one of them an arc): none,
// one, or two (a tangent contact twice).
int piecesMeet(const Piece& p, const Piece& q, double xs[2], double ys[2]);

// Start and end stations of the segments of the first n vertices.
struct Stations {
    std::vector<double> start;
    std::vector<double> end;
    double total = 0.0;
    int segments() const { return static_cast<int>(start.size()); }
};
// Empty (total 0) for an unusable count or fewer than two vertices.
Stations stationsOf(int n, const std::vector<TPolyVertex>& list);

// The segment that holds the station: the first whose end station is not
// below it (endBelongsToNext false) or lies above it (true). A station
// before 0 falls into segment 0; -1 beyond the last segment.
int segmentAt(const Stations& st, double station, bool endBelongsToNext);

// The point at the distance along the segment a-b from a (before a or
// beyond b when outside [0, length]), moved by offset to the right of
// travel. foot receives the point without the offset.
void pointOnSegment(const TPolyVertex& a, const TPolyVertex& b, double along, double offset,
                    double& x, double& y, double* footX = nullptr, double* footY = nullptr);

// Bulge of the part of a segment of the given bulge that spans the fraction
// of its length (the kernel's parameters run along the arc, so a fraction
// of parameter is a fraction of the included angle).
inline double partBulge(double bulge, double fraction)
{
    return bulge == 0.0 ? 0.0 : std::tan(std::atan(bulge) * fraction);
}

// The vertex list as an open (or closed) plan polyline of the curve kernel,
// z 0.
host::curve::Curve curveOf(const std::vector<TPolyVertex>& list, bool closed = false);

} // namespace dnx

#endif // DRAFTING_DNXGEOMETRY_H
