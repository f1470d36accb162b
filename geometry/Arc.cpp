// Arc.cpp - circles and circular arcs.
//
// The constructions work in coordinates relative to the centre where they
// can: survey drawings put arcs hundreds of kilometres from the origin, and
// squaring such coordinates before subtracting them would lose the
// millimetres the answer is made of.
#include "TrigoArc.h"

#include "TrigoAngle.h"
#include "TrigoOrient.h"

#include <cmath>
#include <utility>

namespace {

constexpr double kHalfPi = 1.5707963267948966;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kDegrees = 180.0 / 3.141592653589793;

// A discriminant this close to 0 is a tangent contact.
constexpr double kTangentDiscriminant = 1e-10;

struct Arc {
    double cx, cy, sx, sy, ex, ey;
    int direction;

    // S equal to E is the whole circle, which has no membership test.
    bool isFullCircle() const { return sx == ex && sy == ey; }
    bool holds(double px, double py) const
    {
        return isFullCircle() || IsInArc(cx, cy, sx, sy, ex, ey, direction, px, py) == 1;
    }
};

// Keeps the candidate points that pass, from slot 0 on; returns their
// number.
int keepPoints(const double* px, const double* py, const bool* pass, int count, double xs[2],
               double ys[2])
{
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        if (pass[i]) {
            xs[kept] = px[i];
            ys[kept] = py[i];
            ++kept;
        }
    }
    return kept;
}

} // namespace

int GetCenter2PtR(double x1, double y1, double x2, double y2, double radius, double& cx, double& cy,
                  int side)
{
    const double dx = x2 - x1, dy = y2 - y1;
    const double f = radius * radius - (dx * dx + dy * dy) / 4.0;
    if (f < 0.0)
        return -1;
    const double h = std::sqrt(f);
    const double az = getAZM(x1, y1, x2, y2);
    const double q = radius > 0.0 ? kHalfPi : -kHalfPi;
    const double toward = side == 0 ? az + q : az - q;
    cx = (x1 + x2) / 2.0 + h * std::sin(toward);
    cy = (y1 + y2) / 2.0 + h * std::cos(toward);
    return 1;
}

int GetRCenter3Pts(double x1, double y1, double x2, double y2, double x3, double y3, double& radius,
                   double& cx, double& cy)
{
    const double g = Dist2(x1, y1, x2, y2);
    const double h = Dist2(x2, y2, x3, y3);
    if (g == 0.0 || h == 0.0)
        return 0;
    const double u1x = (x2 - x1) / g, u1y = (y2 - y1) / g;
    const double u2x = (x3 - x2) / h, u2y = (y3 - y2) / h;
    const double o = u1x * u2y - u1y * u2x;
    if (o == 0.0)
        return 0;
    // The perpendicular bisectors u1.X = c1 and u2.X = c2.
    const double c1 = u1x * x1 + u1y * y1 + g / 2.0;
    const double c2 = u2x * x2 + u2y * y2 + h / 2.0;
    cx = (c1 * u2y - c2 * u1y) / o;
    cy = (c2 * u1x - c1 * u2x) / o;
    radius = Dist2(cx, cy, x1, y1);
    return radius > 0.0 ? 1 : 0;
}

int IsInArc(double cx, double cy, double sx, double sy, double ex, double ey, int direction,
            double px, double py)
{
    const int m = CCW(cx, cy, sx, sy, ex, ey);
    const int o = CCW(cx, cy, sx, sy, px, py);
    const int r = CCW(cx, cy, ex, ey, px, py);
    const int d = direction;
    if (d * m < 0) // more than a half turn
        return d * o >= 0 || d * r < 0 ? 1 : 0;
    if (d * o < 0)
        return 0;
    return d * r < 0 ? 1 : 0;
}

int LineArcIntersect(double x1, double y1, double x2, double y2, double cx, double cy, double sx,
                     double sy, double ex, double ey, int direction, double xs[2], double ys[2])
{
    const Arc arc{cx, cy, sx, sy, ex, ey, direction};
    const double r = Dist2(sx, sy, cx, cy);

    // The line is written as v = k u + c in a frame centred on the circle,
    // u being the coordinate along which the segment runs the longer way, so
    // that |k| <= 1: a vertical or steep segment has no usable slope in x.
    double u1 = x1 - cx, v1 = y1 - cy, u2 = x2 - cx, v2 = y2 - cy;
    const bool steep = std::fabs(v2 - v1) > std::fabs(u2 - u1);
    if (steep) {
        std::swap(u1, v1);
        std::swap(u2, v2);
    }
    if (u2 == u1) // a segment of no length
        return 0;
    const double k = (v2 - v1) / (u2 - u1);
    const double c = v1 - k * u1;
    const double b = 2.0 * k * c;
    const double a2 = k * k + 1.0;
    const double discriminant = b * b - 4.0 * a2 * (c * c - r * r);

    double roots[2];
    int count;
    if (std::fabs(discriminant) <= kTangentDiscriminant) {
        roots[0] = -b / (2.0 * a2);
        count = 1;
    } else if (discriminant < 0.0) {
        return 0;
    } else {
        const double root = std::sqrt(discriminant);
        roots[0] = (root - b) / (2.0 * a2);
        roots[1] = (-b - root) / (2.0 * a2);
        count = 2;
    }

    const double du = u2 - u1, dv = v2 - v1;
    const double length2 = du * du + dv * dv;
    double px[2], py[2];
    bool pass[2] = {false, false};
    for (int i = 0; i < count; ++i) {
        const double u = roots[i];
        const double v = (u - u1) * k + v1;
        // On the segment: no farther from either end than the ends are
        // from each other.
        const double e1 = (u - u1) * (u - u1) + (v - v1) * (v - v1);
        const double e2 = (u - u2) * (u - u2) + (v - v2) * (v - v2);
        px[i] = (steep ? v : u) + cx;
        py[i] = (steep ? u : v) + cy;
        pass[i] = e1 <= length2 && e2 <= length2 && arc.holds(px[i], py[i]);
    }
    return keepPoints(px, py, pass, count, xs, ys);
}

int ArcArcIntersect(double cx1, double cy1, double sx1, double sy1, double ex1, double ey1,
                    int direction1, double cx2, double cy2, double sx2, double sy2, double ex2,
                    double ey2, int direction2, double xs[2], double ys[2])
{
    const Arc arc1{cx1, cy1, sx1, sy1, ex1, ey1, direction1};
    const Arc arc2{cx2, cy2, sx2, sy2, ex2, ey2, direction2};
    const double r1 = Dist2(sx1, sy1, cx1, cy1);
    const double r2 = Dist2(sx2, sy2, cx2, cy2);
    const double d = Dist2(cx1, cy1, cx2, cy2);
    if (d > r1 + r2)
        return 0;
    // Circles about one centre share no single point: they are either apart
    // or the same circle, and the construction below would divide by d.
    if (d == 0.0)
        return 0;

    const double az = getAZM(cx1, cy1, cx2, cy2);
    if (d == r1 + r2) {
        xs[0] = cx1 + r1 * std::sin(az);
        ys[0] = cy1 + r1 * std::cos(az);
        return arc1.holds(xs[0], ys[0]) && arc2.holds(xs[0], ys[0]) ? 1 : 0;
    }
    const double c = (r1 * r1 + d * d - r2 * r2) / (2.0 * r1 * d);
    if (std::fabs(c) > 1.0 || std::fabs((r2 * r2 + d * d - r1 * r1) / (2.0 * r2 * d)) > 1.0)
        return 0;

    const double theta = std::acos(c);
    const double px[2] = {cx1 + r1 * std::sin(az + theta), cx1 + r1 * std::sin(az - theta)};
    const double py[2] = {cy1 + r1 * std::cos(az + theta), cy1 + r1 * std::cos(az - theta)};
    bool pass[2];
    for (int i = 0; i < 2; ++i)
        pass[i] = arc1.holds(px[i], py[i]) && arc2.holds(px[i], py[i]);
    return keepPoints(px, py, pass, 2, xs, ys);
}

int TangentToArc(double px, double py, double cx, double cy, double sx, double sy, double ex,
                 double ey, int direction, double xs[2], double ys[2])
{
    const Arc arc{cx, cy, sx, sy, ex, ey, direction};
    const double r2 = (sx - cx) * (sx - cx) + (sy - cy) * (sy - cy);
    const double a = px - cx;
    const double b = py - cy;
    const double q = a * a + b * b;
    if (r2 > q || q == 0.0)
        return 0;
    // The touching points solve the polar line a X + b Y = r^2 together with
    // the circle: the foot (r^2/q)(a, b) of the polar, plus or minus
    // (r h / q)(b, -a) along it, h being the tangent length. Written so, a
    // point level with the centre (b = 0) needs no division by b. The sign of
    // b orders the two points as the polar's slope form would.
    const double r = std::sqrt(r2);
    const double h = std::sqrt(q - r2);
    const double along = (b < 0.0 ? -1.0 : 1.0) * r * h / q;
    const double foot = r2 / q;
    const double tx[2] = {cx + foot * a + along * b, cx + foot * a - along * b};
    const double ty[2] = {cy + foot * b - along * a, cy + foot * b + along * a};
    bool pass[2];
    for (int i = 0; i < 2; ++i)
        pass[i] = arc.holds(tx[i], ty[i]);
    return keepPoints(tx, ty, pass, 2, xs, ys);
}

int TangentOnArc(double px, double py, double cx, double cy, double sx, double sy, double /*ex*/,
                 double /*ey*/, int /*direction*/, double& azimuth)
{
    const double a = px - cx;
    const double b = py - cy;
    const double r2 = (cx - sx) * (cx - sx) + (cy - sy) * (cy - sy);
    if (b == 0.0 && a == 0.0)
        return 0;
    if (b == 0.0) {
        // Due east or west of the centre: the tangent runs north-south.
        azimuth = 0.0;
    } else if (a == 0.0) {
        // Due north or south: the tangent runs east-west. The general form
        // below would aim at P itself and answer north.
        azimuth = kHalfPi;
    } else {
        // Towards the point where the polar line of P meets the north-south
        // line through the centre.
        azimuth = getAZM(a, b, 0.0, r2 / b);
    }
    return 1;
}

int CalcArcLTo1P(double x1, double y1, double azimuth, double x2, double y2, double& cx, double& cy,
                 double& radius, double& startAngle, double& endAngle)
{
    // The centre lies on the normal at P1, C = P1 + rho n with n the unit
    // normal to the right of the tangent; |C - P2| = |rho| gives
    // rho = |w|^2 / (2 w.n) for w = P2 - P1. Unlike the crossing of the
    // normal with the chord's bisector by their slopes, this holds for
    // vertical and horizontal chords and tangents alike.
    const double nx = std::cos(azimuth);
    const double ny = -std::sin(azimuth);
    const double wx = x2 - x1;
    const double wy = y2 - y1;
    const double wn = wx * nx + wy * ny;
    // P2 on the tangent line: the circle would be a straight line.
    if (wn == 0.0)
        return 0;
    const double rho = (wx * wx + wy * wy) / (2.0 * wn);
    cx = x1 + rho * nx;
    cy = y1 + rho * ny;
    radius = Dist2(cx, cy, x1, y1);

    auto angleOf = [&](double x, double y) {
        double a = kHalfPi - getAZM(cx, cy, x, y);
        if (a < 0.0)
            a += kTwoPi;
        if (a > kTwoPi)
            a -= kTwoPi;
        return a * kDegrees;
    };
    // The arc runs from P1 the way the tangent points: counter-clockwise
    // when the centre lies to its left. Ordering the two points by their
    // turn about the centre instead would give the shorter arc between them,
    // which leaves P1 backwards once the arc passes a half circle, and either
    // half of a half circle.
    const double a1 = angleOf(x1, y1);
    const double a2 = angleOf(x2, y2);
    const bool counterClockwise = rho < 0.0;
    startAngle = counterClockwise ? a1 : a2;
    endAngle = counterClockwise ? a2 : a1;
    return 1;
}

void CalcUnknownSta(int, double*, double*, double*, double&, double&, double, double, double*,
                    double&, double&, double&, double&)
{
}
