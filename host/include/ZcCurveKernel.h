// ZcCurveKernel.h - the host's curve kernel: pure geometry of the curves the
// drawing database stores (lines, circular arcs, circles, ellipses and
// polylines with bulged segments).
//
// Every curve entity of the database converts itself to a host::curve::Curve
// value and asks this kernel its geometric questions, so that lines, arcs and
// polylines answer start and end points, parameters, distances, closest
// points, areas, intersections, offsets, splits and joins in one consistent
// way. Nothing here touches a database or allocates beyond the returned
// vectors (and the data a PreparedContainment keeps).
//
// Conventions shared by every function below:
// - Units are drawing units (metres in survey drawings); angles are radians
//   counter-clockwise from the +x axis.
// - Curves live in plan: arcs, circles and ellipses lie in a horizontal plane
//   at the z of their centre and always run counter-clockwise seen from +z.
//   Polylines carry a z per vertex (a lightweight or 2D polyline gives every
//   vertex its elevation); z is interpolated linearly in the parameter along a
//   segment.
// - Questions of position are answered in the plan: parameter at point,
//   closest point, containment, intersections, split at points and join all
//   compare x and y and ignore the z of the given point; returned points carry
//   the curve's own z. Lengths and distances along a curve are true 3D lengths
//   (a 3D polyline's rise counts).
// - Tolerances come as a ZcGeTol; its equalPoint() is a distance in drawing
//   units. Coordinates of survey drawings (x and y of several 100,000 m) carry
//   rounding noise of about 1e-10 m, so each function widens the given
//   tolerance to at least 16 units of round-off at the curve's coordinate
//   magnitude (16 * DBL_EPSILON * max |coordinate|, about 2e-9 m at 600,000 m).
//   Computations are made relative to a local origin near the curve.
// - Nothing throws. Functions that can fail return a Status and leave their
//   outputs unchanged on failure (vectors are cleared first, then filled).
//
// Parameterisation (the platform's):
// - Line: 0 at the start to its 3D length at the end; point = start + t * unit
//   direction. A zero-length line has the range [0, 0].
// - Arc: the angle of the point seen from the centre, from startAngle to
//   endAngle with startAngle in [0, 2*pi) and startAngle < endAngle <=
//   startAngle + 2*pi (an arc that crosses the +x axis has endAngle above
//   2*pi).
// - Circle: the angle, 0 to 2*pi; periodic.
// - Ellipse: the eccentric anomaly t, point = centre + cos(t) * majorAxis +
//   sin(t) * minorAxis, minorAxis = radiusRatio * majorAxis turned a quarter
//   counter-clockwise; from startParam to endParam (0 to 2*pi for a full
//   ellipse, which is periodic).
// - Polyline of n vertices: vertex index plus the fraction of the segment's
//   length (arc length for a bulged segment), 0 to n - 1 when open, 0 to n
//   when closed (the last segment runs from vertex n - 1 back to vertex 0).
//
// Closed curves: circles, full ellipses and closed polylines. Their start and
// end points coincide; a point at the start answers the start parameter.
#ifndef HOST_ZCCURVEKERNEL_H
#define HOST_ZCCURVEKERNEL_H

#include "host_drawing_export.h"

#include "ZcGe.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace host::curve {

// Outcome of a kernel call. The database maps these to its own status
// numbers; the values are stable.
enum class Status : int {
    kOk = 0,
    // The curve is malformed (non-finite numbers, radius <= 0, radius ratio
    // outside (0, 1], a polyline without vertices) or an argument is.
    kInvalidInput = 3,
    // A parameter or distance beyond the curve's range (after the tolerance).
    kOutOfRange = 100,
    // The point is farther from the curve than the tolerance (in plan).
    kPointNotOnCurve = 101,
    // The answer does not exist for this geometry: an offset that collapses
    // (a circle offset inward by its radius or more), the direction of a
    // zero-length curve, the area of a curve that encloses nothing.
    kDegenerate = 102,
    // The operation cannot keep the curve's kind: a circle under a
    // non-uniform scale, a matrix that tilts an arc out of plan, reversing
    // an arc (arcs always run counter-clockwise), joining an ellipse.
    kNotApplicable = 103,
    // Join: some curves touch nothing of the chain; the chain is returned
    // without them.
    kNotConnected = 104,
};

enum class Kind { kLine, kArc, kCircle, kEllipse, kPolyline };

// One polyline vertex: its position (z per vertex) and the bulge of the
// segment that starts at it: tan(included angle / 4), positive for a
// counter-clockwise arc, 0 for a straight segment. The bulge of the last
// vertex of an open polyline is unused.
struct PolyVertex {
    ZcGePoint3d point;
    double bulge = 0.0;
};

// One curve by value. Build it with the factories, which normalise angles;
// the fields are public so that entities can convert to and from it. Only
// the fields of the curve's kind are meaningful.
struct HOST_DRAWING_EXPORT Curve {
    Kind kind = Kind::kLine;

    // kLine: the two ends.
    ZcGePoint3d start;
    ZcGePoint3d end;

    // kArc, kCircle, kEllipse: the centre (its z is the curve's elevation).
    ZcGePoint3d center;
    // kArc, kCircle: the radius (> 0).
    double radius = 0.0;
    // kEllipse: semi-major axis as a plan vector (z ignored, length > 0) and
    // minor / major in (0, 1].
    ZcGeVector3d majorAxis;
    double radiusRatio = 1.0;
    // kArc: start and end angles; kCircle: 0 and 2*pi; kEllipse: start and
    // end eccentric anomalies. Always startParam < endParam <= startParam +
    // 2*pi.
    double startParam = 0.0;
    double endParam = 0.0;

    // kPolyline: the vertices, the closed flag, and whether it is a 3D
    // polyline (bulges are ignored and kept 0).
    std::vector<PolyVertex> vertices;
    bool closed = false;
    bool is3d = false;

    static Curve line(const ZcGePoint3d& start, const ZcGePoint3d& end);
    // Counter-clockwise arc from startAngle to endAngle; the angles are
    // normalised so that startAngle is in [0, 2*pi) and endAngle is above it
    // by the counter-clockwise sweep in (0, 2*pi] (equal angles make a full
    // turn).
    static Curve arc(const ZcGePoint3d& center, double radius, double startAngle, double endAngle);
    static Curve circle(const ZcGePoint3d& center, double radius);
    // Ellipse or elliptical arc; startParam == endParam (or a span of 2*pi or
    // more) makes the full ellipse 0 to 2*pi. The start parameter is
    // normalised to [0, 2*pi).
    static Curve ellipse(const ZcGeVector3d& majorAxis, double radiusRatio,
                         const ZcGePoint3d& center, double startParam = 0.0, double endParam = 0.0);
    static Curve polyline(std::vector<PolyVertex> vertices, bool closed);
    // A 3D polyline: straight segments through the points.
    static Curve polyline3d(const std::vector<ZcGePoint3d>& points, bool closed);
};

// Checks the fields of the curve's kind: finite numbers, radius > 0, ratio in
// (0, 1], ordered parameters, at least one polyline vertex.
HOST_DRAWING_EXPORT bool isValid(const Curve& c);
// Circles, full ellipses and closed polylines (a closed polyline of one
// vertex too).
HOST_DRAWING_EXPORT bool isClosed(const Curve& c);
// Circles and full ellipses: a parameter outside the range is taken modulo
// 2*pi.
HOST_DRAWING_EXPORT bool isPeriodic(const Curve& c);
// Number of segments of a polyline: n - 1 open, n closed (0 for others).
HOST_DRAWING_EXPORT std::size_t segmentCount(const Curve& c);

HOST_DRAWING_EXPORT double startParam(const Curve& c);
HOST_DRAWING_EXPORT double endParam(const Curve& c);
HOST_DRAWING_EXPORT ZcGePoint3d startPoint(const Curve& c);
HOST_DRAWING_EXPORT ZcGePoint3d endPoint(const Curve& c);

// Point at a parameter. A parameter outside [start, end] by more than 1e-9
// (times the range for large ranges) gives kOutOfRange; within that slack it
// is clamped. Periodic curves take any parameter.
HOST_DRAWING_EXPORT Status pointAtParam(const Curve& c, double param, ZcGePoint3d& point);

// Parameter of a point on the curve: the point's plan distance to the curve
// must be at most the tolerance, else kPointNotOnCurve. The parameter is that
// of the closest curve point; at the seam of a closed curve, the start
// parameter. A polyline point at a vertex answers the vertex index.
HOST_DRAWING_EXPORT Status paramAtPoint(const Curve& c, const ZcGePoint3d& point, double& param,
                                        const ZcGeTol& tol = ZcGeContext::gTol);

// Length along the curve from its start to a parameter (kOutOfRange as for
// pointAtParam; a periodic curve's parameter is first reduced into its range).
HOST_DRAWING_EXPORT Status distAtParam(const Curve& c, double param, double& dist);
// Parameter at a length along the curve from its start; dist in [0, length]
// (slack 1e-9 * (1 + length)), else kOutOfRange. Ellipses are solved
// numerically to 1e-12 of their length.
HOST_DRAWING_EXPORT Status paramAtDist(const Curve& c, double dist, double& param);
// Conveniences over the two above and the point conversions.
HOST_DRAWING_EXPORT Status distAtPoint(const Curve& c, const ZcGePoint3d& point, double& dist,
                                       const ZcGeTol& tol = ZcGeContext::gTol);
HOST_DRAWING_EXPORT Status pointAtDist(const Curve& c, double dist, ZcGePoint3d& point);

// Derivative of the point with respect to the parameter: a unit vector for a
// line, radius * (-sin, cos) for arcs and circles, -sin(t) * major + cos(t) *
// minor for an ellipse, the segment's chord (3D) or the arc tangent scaled to
// the arc's length for a polyline. At a polyline vertex the segment starting
// there is used (the last segment at the end parameter). kDegenerate for a
// zero-length line or segment; kOutOfRange as for pointAtParam.
HOST_DRAWING_EXPORT Status firstDeriv(const Curve& c, double param, ZcGeVector3d& deriv);

// Total 3D length (an ellipse by adaptive Gauss-Legendre quadrature to about
// 1e-13 relative). 0 for a zero-length line or a one-vertex polyline.
HOST_DRAWING_EXPORT double length(const Curve& c);

enum class AreaSign {
    kSigned,   // positive when the curve runs counter-clockwise in plan
    kAbsolute, // the magnitude
};
// Plan area enclosed by the curve; an open curve is closed by the chord from
// its end back to its start (a line encloses 0). Bulged segments add their
// circular segments exactly. A self-crossing polyline gives the algebraic sum
// of its loops (the shoelace rule). Never fails on a valid curve; kInvalidInput
// otherwise.
HOST_DRAWING_EXPORT Status area(const Curve& c, AreaSign sign, double& area);

// Turning of the curve closed by its chord: true when its signed plan area is
// negative (clockwise). False for a curve that encloses nothing.
HOST_DRAWING_EXPORT bool isClockwise(const Curve& c);

// Axis-aligned 3D box of the curve, exact: arc and ellipse extremes included
// (also those of bulged segments). kInvalidInput for an invalid curve.
struct Extents {
    ZcGePoint3d min;
    ZcGePoint3d max;
};
HOST_DRAWING_EXPORT Status extents(const Curve& c, Extents& box);

// Closest point of the curve to a point, measured in the plan. With extend,
// the curve's ends are extended: a line becomes the infinite line, an arc its
// circle, an elliptical arc its ellipse, and a polyline's first and last
// segments are extended the same way (a straight end segment as a ray
// beyond its end, a bulged one as its circle). param, when given, receives
// the parameter of the answer; on an extension it lies outside the range
// (below the start or above the end; on an extended arc the missing part of
// the circle is shared at its middle between the two ends). When several
// points are equally close (the centre of a circle), the one with the lowest
// parameter is chosen.
HOST_DRAWING_EXPORT Status closestPointTo(const Curve& c, const ZcGePoint3d& point, bool extend,
                                          ZcGePoint3d& closest, double* param = nullptr);

// Which curves to extend when intersecting, as in closestPointTo.
enum class Extend { kNeither, kFirst, kSecond, kBoth };

// One crossing of two curves in plan. point has the plan position and the
// first curve's z there (extrapolated on an extension); paramA and paramB are
// the parameters on the first and second curve (outside their ranges on an
// extension).
struct Intersection {
    ZcGePoint3d point;
    double paramA = 0.0;
    double paramB = 0.0;
};

// Plan intersections of two curves, ordered by increasing paramA; points
// within the tolerance of each other are merged into one (a crossing exactly
// at a polyline vertex is reported once). Tangency gives one point. Where the
// curves overlap (collinear lines, arcs on the same circle), each overlap is
// reported by its two ends (one point when it shrinks to a touch). Identical
// curves report their common ends. Concentric circles of different radii and
// parallel lines give no point; nothing produces NaN. A curve may be
// intersected with itself: its self-crossings are reported (neighbouring
// polyline segments meeting at their shared vertex are not crossings).
HOST_DRAWING_EXPORT Status intersect(const Curve& a, const Curve& b, Extend extend,
                                     std::vector<Intersection>& result,
                                     const ZcGeTol& tol = ZcGeContext::gTol);

// Offset by a signed plan distance. A positive distance offsets to the right
// of the direction of travel, seen from +z: arcs and circles (which run
// counter-clockwise) grow by it, and a counter-clockwise closed polyline grows
// outward. Lines give lines; arcs and circles give arcs and circles of
// radius r + d (kDegenerate when that is not positive); an ellipse gives a
// polyline of arcs within 1e-9 of the true offset curve relative to its size;
// a polyline gives polylines: segments are moved, neighbours trimmed to
// meet at concave corners, joined by arcs of radius |d| round the vertex at
// convex corners, bulged segments become concentric arcs (an arc that would
// shrink through its centre leaves only what lies the distance from it), and
// the loops that the offset makes where the distance exceeds the curve's
// local radius or width are cut away, which may leave several pieces
// (ordered along the original; an open curve's offset also ends where it
// would come within the distance of the original's other side or end
// points). Every point of the result lies the distance from the original
// (within 1e-7 of the distance, plus the tolerance). z follows the original
// vertices. A distance of 0 returns a copy. Zero-length polyline segments
// are skipped. A 3D polyline offsets only when all its vertices are at one
// height (else kNotApplicable), and gives 2D polylines at that height.
// kDegenerate when nothing is left. A polyline that crosses itself is offset
// all the same, but which of its loops survive is then not specified.
HOST_DRAWING_EXPORT Status offset(const Curve& c, double distance, std::vector<Curve>& result,
                                  const ZcGeTol& tol = ZcGeContext::gTol);

// Split at parameters (in any order; duplicates and parameters within
// tolerance of each other or of an open curve's ends are merged away). An
// open curve split at k inner parameters gives k + 1 pieces in order; a
// closed curve split at k parameters gives k pieces, the first from the
// lowest parameter, the last running across the seam back to it (a circle
// cut at one point gives one arc of 2*pi). Pieces keep the kind: lines give
// lines, arcs and circles arcs, ellipses elliptical arcs, polylines open
// polylines. A parameter outside the range gives kOutOfRange; no usable
// parameter returns a copy of the curve.
HOST_DRAWING_EXPORT Status splitAtParams(const Curve& c, const std::vector<double>& params,
                                         std::vector<Curve>& pieces);
// Split at points on the curve (plan, within the tolerance, else
// kPointNotOnCurve); as splitAtParams with their parameters.
HOST_DRAWING_EXPORT Status splitAtPoints(const Curve& c, const std::vector<ZcGePoint3d>& points,
                                         std::vector<Curve>& pieces,
                                         const ZcGeTol& tol = ZcGeContext::gTol);

// Join curves that touch end to end into one polyline. The chain starts with
// curves[0] in its own direction; every other curve whose start or end lies
// within the tolerance (plan) of the chain's free end or free start is added
// there, reversed when needed, until no more fits (candidates are tried in
// their order). Lines and arcs become segments (arcs as bulged segments;
// a circle only joins alone, as a closed polyline of two half arcs); where
// two ends meet, the vertex takes the position of the chain's end. A chain
// whose ends meet at the close (and that has at least two segments) is
// returned closed. The result is a 3D polyline when any input is one (arcs
// then give kNotApplicable), else a polyline with bulges. Ellipses give
// kNotApplicable. kNotConnected when some curves were left out: their indexes
// go to leftOver, and result still holds the chain.
HOST_DRAWING_EXPORT Status join(const std::vector<Curve>& curves, Curve& result,
                                std::vector<std::size_t>* leftOver = nullptr,
                                const ZcGeTol& tol = ZcGeContext::gTol);

// A line or arc as an open polyline of one segment, a circle as a closed
// polyline of two half arcs, a polyline unchanged; ellipses give
// kNotApplicable.
HOST_DRAWING_EXPORT Status toPolyline(const Curve& c, Curve& poly);

// Applies an affine matrix. Lines and 3D polylines take any matrix; curves
// with arcs (arcs, circles, ellipses, polylines with bulges) need a matrix
// whose plan part is a similarity (rotation, uniform scale, mirror) and that
// keeps horizontal planes horizontal, else kNotApplicable and the curve is
// unchanged. A mirror keeps arcs counter-clockwise by exchanging their ends
// and negates bulges.
HOST_DRAWING_EXPORT Status transformBy(Curve& c, const ZcGeMatrix3d& m);

// Reverses the direction of travel: a line swaps its ends, a polyline reverses
// its vertices and negates and shifts its bulges so that every segment keeps
// its shape (a closed polyline keeps vertex 0 as its start). Arcs, circles and
// ellipses give kNotApplicable (they always run counter-clockwise).
HOST_DRAWING_EXPORT Status reverse(Curve& c);

// The arc of a bulged segment from p0 to p1 (plan).
struct BulgeArc {
    ZcGePoint2d center;
    double radius = 0.0;
    double startAngle = 0.0; // angle of p0 seen from the centre, [0, 2*pi)
    double endAngle = 0.0;   // angle of p1 seen from the centre, [0, 2*pi)
    double sweep = 0.0;      // signed included angle, 4 * atan(bulge)
};
// False (and arc untouched) for a straight segment (bulge 0) or p0 == p1.
HOST_DRAWING_EXPORT bool bulgeToArc(const ZcGePoint2d& p0, const ZcGePoint2d& p1, double bulge,
                                    BulgeArc& arc);
// Bulge of a signed included angle (positive counter-clockwise), tan(sweep / 4).
HOST_DRAWING_EXPORT double bulgeFromSweep(double sweep);
// Bulge of the arc from p0 through mid to p1; 0 when the three are collinear
// (within the round-off of an exact orientation test).
HOST_DRAWING_EXPORT double bulgeFromThreePoints(const ZcGePoint2d& p0, const ZcGePoint2d& mid,
                                                const ZcGePoint2d& p1);

enum class Containment { kOutside = -1, kOnBoundary = 0, kInside = 1 };
// Where a point lies against the region of a curve (an open curve closed by
// its chord), in plan: on the boundary when its plan distance to the curve
// (or chord) is at most the tolerance, else inside or outside by the
// non-zero winding rule with bulges honoured. Exact orientation tests decide
// the side of straight edges.
HOST_DRAWING_EXPORT Status containment(const Curve& c, const ZcGePoint3d& point, Containment& where,
                                       const ZcGeTol& tol = ZcGeContext::gTol);

// A curve made ready for many containment questions: its outline (closed by
// its chord when the curve is open) is broken into primitives once, with an
// index of their extent in y, so that each question looks only at the
// primitives level with the point (about log2(n) steps and the primitives
// crossed, for n segments) and allocates nothing. The answers are exactly
// those of containment() on the same curve with the same tolerance. The
// object keeps its own copy of the geometry: the curve may change or go away
// afterwards (the answers then remain those of the curve as it was).
// Preparing costs about as much as a few single questions (n log n).
class HOST_DRAWING_EXPORT PreparedContainment {
public:
    // Nothing prepared: every question answers kInvalidInput.
    PreparedContainment();
    // Prepares c; an invalid curve (isValid) leaves nothing prepared.
    explicit PreparedContainment(const Curve& c);
    ~PreparedContainment();
    PreparedContainment(PreparedContainment&&) noexcept;
    PreparedContainment& operator=(PreparedContainment&&) noexcept;
    PreparedContainment(const PreparedContainment&) = delete;
    PreparedContainment& operator=(const PreparedContainment&) = delete;

    // True when a valid curve was prepared.
    bool valid() const;
    // Heap bytes the prepared curve holds (0 when nothing is prepared).
    std::size_t memoryBytes() const;
    // As containment(curve, point, where, tol): kInvalidInput for a point
    // with a non-finite coordinate or when nothing is prepared (where is
    // then untouched).
    Status containment(const ZcGePoint3d& point, Containment& where,
                       const ZcGeTol& tol = ZcGeContext::gTol) const;

private:
    friend Status containment(const Curve& c, const ZcGePoint3d& point, Containment& where,
                              const ZcGeTol& tol);
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

} // namespace host::curve

#endif // HOST_ZCCURVEKERNEL_H
