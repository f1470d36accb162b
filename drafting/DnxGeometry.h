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

// The arc of the segment a-b with a's bulge (non-zero): centre and radius
// by the bulge formulas, r = |c (b + 1/b) / 4| and the centre k = (1/b -
// b) / 4 chords square to the chord's middle. False for a bulge of 0.
bool segmentArc(const TPolyVertex& a, const TPolyVertex& b, double& cx, double& cy, double& r);

// Length of the segment a-b: its arc's length r * |4 atan(bulge)| or its
// chord.
double segmentLength(const TPolyVertex& a, const TPolyVertex& b);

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
// travel: on an arc along its radius, away from the centre of a
// counter-clockwise arc. foot receives the point without the offset.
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
