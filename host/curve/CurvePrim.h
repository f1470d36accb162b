// CurvePrim.h - the primitives under every kernel curve: straight segments,
// circular arcs and elliptical arcs in plan, relative to a local origin.
//
// A curve is decomposed into primitives, each walked by a local parameter u
// from 0 at its start to 1 at its end, mapped linearly onto the curve's own
// parameter. Circular arcs are held by their chord and bulge rather than by
// centre and radius: a nearly straight polyline segment has a centre
// thousands of kilometres away, and every formula here stays exact in that
// limit because none of them goes through the centre.
#ifndef HOST_CURVE_CURVEPRIM_H
#define HOST_CURVE_CURVEPRIM_H

#include "ZcCurveKernel.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

namespace host::curve::detail {

using V2 = ZcGeVector2d;

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kInf = std::numeric_limits<double>::infinity();

enum class PrimType { kSeg, kArc, kEll };

struct Prim {
    PrimType type = PrimType::kSeg;
    // Plan ends relative to the geometry's origin, and their z.
    V2 a, b;
    double za = 0.0, zb = 0.0;
    // kArc: signed sweep (positive counter-clockwise) and tan(sweep / 4).
    double theta = 0.0, bulge = 0.0;
    // kEll: centre, semi-axes and the eccentric anomaly at u = 0 and its span.
    V2 c, maj, mnr;
    double t0 = 0.0, dt = 0.0;
    // The curve's parameter at u = 0 and u = 1.
    double p0 = 0.0, p1 = 0.0;
    // Range of u that counts as on the primitive: [0, 1], widened where the
    // curve's end is extended (a ray, or the rest of the circle or ellipse).
    double uMin = 0.0, uMax = 1.0;

    double paramAt(double u) const { return p0 + u * (p1 - p0); }
    double zAt(double u) const { return za + u * (zb - za); }
    bool degenerate() const { return type == PrimType::kSeg && a.x == b.x && a.y == b.y; }
};

// A curve broken into primitives relative to an origin.
struct Geom {
    V2 origin; // plan origin subtracted from every coordinate
    std::vector<Prim> prims;
    bool closed = false;
    bool periodic = false;
    double start = 0.0, end = 0.0; // parameter range
    double tol = 0.0;              // effective point tolerance
};

// Chord frame of an arc primitive: midpoint m, unit chord direction ex, left
// normal ey, half chord h, and K = h * (1 - bulge^2) / 2 (bulge times the
// signed distance of the centre from the chord, finite for any bulge).
struct ArcFrame {
    V2 m, ex, ey;
    double h = 0.0, K = 0.0, bulge = 0.0;
    explicit ArcFrame(const Prim& p);
    V2 local(const V2& q) const
    {
        V2 d = q - m;
        return {d.dotProduct(ex), d.dotProduct(ey)};
    }
    V2 world(const V2& l) const { return m + ex * l.x + ey * l.y; }
    double radius() const; // may be huge for small bulges
    // Signed plan distance from q to the arc's circle (positive outside).
    double circleDist(const V2& q) const;
    // Counter-clockwise angle at the centre from the arc's start to q.
    double angleFromStart(const V2& q) const;
};

// Builds the primitives of a valid curve. extendStart / extendEnd widen the
// first and last primitives (ignored for closed curves).
Geom buildGeom(const Curve& c, const V2& origin, bool extendStart, bool extendEnd,
               const ZcGeTol& tol);
// Origin used for one curve: its first defining point.
V2 curveOrigin(const Curve& c);
// Largest coordinate magnitude of the curve, for tolerance widening.
double curveMagnitude(const Curve& c);
double effectiveTol(const ZcGeTol& tol, double magnitude);

// Index of the primitive holding a parameter (already inside the range) and
// its local u.
void locate(const Geom& g, double param, std::size_t& index, double& u);

V2 primPoint(const Prim& p, double u);
V2 primDeriv(const Prim& p, double u); // dP/du in plan
double primPlanLength(const Prim& p);
double primLength(const Prim& p);              // 3D
double primLengthTo(const Prim& p, double u);  // 3D, u in [0, 1]
double primUAtLength(const Prim& p, double s); // inverse of primLengthTo
// Local u of the point of the primitive's carrier (line, circle or ellipse)
// nearest q, chosen within [lo, hi] (a window of u): lines clamp, circles and
// ellipses take the angular position, wrapped to start at lo.
double primClosestU(const Prim& p, const V2& q, double lo, double hi);
// u of a carrier point q (angular wrap from lo for arcs and ellipses).
double primUOf(const Prim& p, const V2& q, double lo);
// Plan distance from q to the primitive restricted to [lo, hi].
double primDistance(const Prim& p, const V2& q, double lo, double hi, double* uOut = nullptr);
void primExtents(const Prim& p, V2& lo, V2& hi);
// A cheap box that holds the primitive over [0, 1] (not the tightest).
void primBox(const Prim& p, V2& lo, V2& hi);
// Plan distance from q to a box, 0 inside.
double boxDistance(const V2& lo, const V2& hi, const V2& q);
// Nearest primitive of a geometry to q within each primitive's window
// [uMin, uMax] (or [0, 1] when bounded), pruned by boxes: the index, u and
// distance. The first of equally near primitives wins.
struct Nearest {
    std::size_t index = 0;
    double u = 0.0;
    double distance = kInf;
};
Nearest nearestPrim(const Geom& g, const V2& q, bool useWindows);
// Twice the signed area swept from the origin (shoelace term, plus the
// circular or elliptical segment).
double primArea2(const Prim& p);
// Winding contribution of the closed loop "primitive then back along its
// chord" at q: +-1 when q is inside that loop, else 0 (q off the boundary).
int primLoopWinding(const Prim& p, const V2& q);

// One meeting of two primitives: local parameters, and whether the point
// opens or closes an overlap along the first.
struct Hit {
    double uA = 0.0, uB = 0.0;
    V2 point;
    int overlap = 0; // 0 crossing or touch, 1 overlap begins, 2 overlap ends
};
// Meetings of A restricted to [A.uMin, A.uMax] or [0, 1] (extA), same for B.
void intersectPrims(const Prim& A, const Prim& B, bool extA, bool extB, double tol,
                    std::vector<Hit>& out);

// Exact sign of the orientation of (a, b, c): +1 counter-clockwise, -1
// clockwise, 0 collinear.
int orient2d(const V2& a, const V2& b, const V2& c);

inline V2 rotate(const V2& v, double angle)
{
    double cs = std::cos(angle), sn = std::sin(angle);
    return {v.x * cs - v.y * sn, v.x * sn + v.y * cs};
}

// Angle reduced to [0, 2*pi).
inline double normAngle(double a)
{
    double r = std::fmod(a, kTwoPi);
    if (r < 0.0)
        r += kTwoPi;
    return r >= kTwoPi ? 0.0 : r;
}

// Argument minimising f over [a, b] by golden section, to round-off.
template <class F> double goldenMin(F f, double a, double b)
{
    const double g = 0.6180339887498949;
    double x1 = b - g * (b - a), x2 = a + g * (b - a);
    double f1 = f(x1), f2 = f(x2);
    for (int i = 0;
         i < 120 && std::fabs(b - a) > 4 * DBL_EPSILON * (std::fabs(a) + std::fabs(b)) + 1e-300;
         ++i) {
        if (f1 <= f2) {
            b = x2;
            x2 = x1;
            f2 = f1;
            x1 = b - g * (b - a);
            f1 = f(x1);
        } else {
            a = x1;
            x1 = x2;
            f1 = f2;
            x2 = a + g * (b - a);
            f2 = f(x2);
        }
    }
    return f1 <= f2 ? x1 : x2;
}

// theta - sin(theta) without cancellation for small angles.
double thetaMinusSin(double theta);
// Angle wrapped into [lo, lo + 2*pi).
double wrapFrom(double angle, double lo);

} // namespace host::curve::detail

#endif // HOST_CURVE_CURVEPRIM_H
