// Line.cpp - points against segments, lines, rectangles and planes.
#include "TrigoLine.h"

#include "TrigoAngle.h"
#include "TrigoOrient.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kHalfPi = 1.5707963267948966;
constexpr double kDegrees = 180.0 / 3.141592653589793;

// Tolerance of the segment intersection, in drawing units.
constexpr double kMeetTolerance = 1e-5;

bool coincide(double xa, double ya, double xb, double yb)
{
    return std::fabs(xa - xb) <= kMeetTolerance && std::fabs(ya - yb) <= kMeetTolerance;
}

// Unit vector from p to q, or the zero vector when they coincide.
void unitVector(const double p[3], const double q[3], double u[3])
{
    const double v[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int i = 0; i < 3; ++i)
        u[i] = length == 0.0 ? 0.0 : v[i] / length;
}

// Angle in degrees between two vectors of length 1 or 0.
double unitAngle(const double u[3], const double v[3])
{
    const double c = u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
    return std::acos(std::clamp(c, -1.0, 1.0)) * kDegrees;
}

} // namespace

int PtToLine(double x1, double y1, double z1, double x2, double y2, double z2, double x3, double y3,
             double z3, double& footX, double& footY, double& footZ, double& distance,
             double& along)
{
    const double m = Dist3(x1, y1, z1, x2, y2, z2);
    const double t = Dist3(x1, y1, z1, x3, y3, z3);
    // A line of no length has no direction: the foot is its one point.
    if (m == 0.0) {
        footX = x1;
        footY = y1;
        footZ = z1;
        distance = t;
        along = 0.0;
        return 0;
    }
    const double theta = Angle3D(x2, y2, z2, x1, y1, z1, x3, y3, z3);
    const double a = std::cos(theta) * t;
    const double k = a / m;
    footX = x1 + k * (x2 - x1);
    footY = y1 + k * (y2 - y1);
    footZ = z1 + k * (z2 - z1);
    distance = Dist3(x3, y3, z3, footX, footY, footZ);
    along = a;
    return 0;
}

int PtInLine(double x1, double y1, double x2, double y2, double px, double py, double tolerance)
{
    const double fromStart = Dist2(px, py, x1, y1);
    if (fromStart <= tolerance || Dist2(px, py, x2, y2) <= tolerance)
        return 1;
    // The angle at P2 between P1 and P: a right angle or more puts P beyond
    // P2.
    const double theta = Angle3D(x1, y1, 0.0, x2, y2, 0.0, px, py, 0.0);
    if (theta >= kHalfPi)
        return 0;
    const double s = fromStart * std::cos(theta) / Dist2(x1, y1, x2, y2);
    const double qx = x2 != x1 ? x1 + s * (x2 - x1) : x1;
    const double qy = y2 != y1 ? y1 + s * (y2 - y1) : y1;
    return Dist2(px, py, qx, qy) <= tolerance ? 1 : 0;
}

int PtInRect(double xLeft, double yTop, double xRight, double yBottom, double px, double py)
{
    return xLeft <= px && px <= xRight && yBottom <= py && py <= yTop ? 1 : 0;
}

int Is2LineCross(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                 double y4)
{
    if (CCW(x1, y1, x2, y2, x3, y3) * CCW(x1, y1, x2, y2, x4, y4) > 0)
        return 0;
    return CCW(x3, y3, x4, y4, x1, y1) * CCW(x3, y3, x4, y4, x2, y2) <= 0 ? 1 : 0;
}

int LineCross(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
              double y4, double& x, double& y)
{
    const double dx1 = x2 - x1;
    const double dx2 = x4 - x3;
    const bool vertical1 = dx1 == 0.0;
    const bool vertical2 = dx2 == 0.0;
    if (vertical1 && vertical2)
        return 0;
    if (vertical1) {
        const double m2 = (y4 - y3) / dx2;
        x = x1;
        y = m2 * (x1 - x3) + y3;
        return 1;
    }
    const double m1 = (y2 - y1) / dx1;
    if (vertical2) {
        x = x3;
        y = m1 * (x3 - x1) + y1;
        return 1;
    }
    const double m2 = (y4 - y3) / dx2;
    if (m1 == m2)
        return 0;
    // The crossing is taken as an offset u from P1, and y from u itself
    // rather than from the rounded x: at survey coordinates a slope of 1e11
    // (a line within a nanometre of vertical) times the rounding of x put y
    // metres off, and so did the product of slope and absolute coordinate.
    const double u = ((y3 - y1) - m2 * (x3 - x1)) / (m1 - m2);
    x = x1 + u;
    y = y1 + m1 * u;
    return 1;
}

int LinePassALine(double x1, double y1, double x2, double y2, double px, double py,
                  double direction, double& x, double& y)
{
    const double qx = px + std::cos(direction);
    const double qy = py + std::sin(direction);
    const int h = CCW(px, py, qx, qy, x1, y1);
    const int k = CCW(px, py, qx, qy, x2, y2);
    if (h == 0) {
        x = x1;
        y = y1;
        return 1;
    }
    if (k == 0) {
        x = x2;
        y = y2;
        return 1;
    }
    if (h * k < 0)
        return LineCross(px, py, qx, qy, x1, y1, x2, y2, x, y);
    return 0;
}

int LineLineIntersect(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                      double y4, double& x, double& y)
{
    auto answer = [&](double ax, double ay) {
        x = ax;
        y = ay;
        return 1;
    };
    if (coincide(x1, y1, x3, y3) || coincide(x1, y1, x4, y4))
        return answer(x1, y1);
    if (coincide(x2, y2, x3, y3) || coincide(x2, y2, x4, y4))
        return answer(x2, y2);
    if (PtInLine(x1, y1, x2, y2, x3, y3, kMeetTolerance))
        return answer(x3, y3);
    if (PtInLine(x1, y1, x2, y2, x4, y4, kMeetTolerance))
        return answer(x4, y4);
    if (PtInLine(x3, y3, x4, y4, x1, y1, kMeetTolerance))
        return answer(x1, y1);
    if (PtInLine(x3, y3, x4, y4, x2, y2, kMeetTolerance))
        return answer(x2, y2);

    const int s1 = CCW(x1, y1, x2, y2, x3, y3);
    const int s2 = CCW(x1, y1, x2, y2, x4, y4);
    if (s1 * s2 > 0)
        return 0;
    if (CCW(x3, y3, x4, y4, x1, y1) * CCW(x3, y3, x4, y4, x2, y2) > 0)
        return 0;
    // Exactly collinear segments that do not touch (touching ones were
    // answered above) have no crossing point. Their slopes, rounded on their
    // own, need not come out equal, and the lines would then "meet" far away.
    if (s1 == 0 && s2 == 0)
        return 0;
    return LineCross(x1, y1, x2, y2, x3, y3, x4, y4, x, y);
}

int LinePlaneIntersect(const double p1[3], const double p2[3], const double a[3], const double b[3],
                       const double c[3], double result[3], int* onSegment, int* inTriangle)
{
    const double ab[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double ac[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    double n[3] = {ab[1] * ac[2] - ab[2] * ac[1], ab[2] * ac[0] - ab[0] * ac[2],
                   ab[0] * ac[1] - ab[1] * ac[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (length != 0.0) {
        for (double& v : n)
            v /= length;
    }
    const double d[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
    const double m = n[0] * d[0] + n[1] * d[1] + n[2] * d[2];
    // Also catches a degenerate triangle, whose normal is the zero vector.
    if (!(std::fabs(m) >= 1e-7))
        return 0;
    const double t = (n[0] * (a[0] - p1[0]) + n[1] * (a[1] - p1[1]) + n[2] * (a[2] - p1[2])) / m;
    for (int i = 0; i < 3; ++i)
        result[i] = p1[i] + t * d[i];
    if (onSegment)
        *onSegment = t >= 0.0 && t <= 1.0 ? 1 : 0;
    if (inTriangle) {
        double ua[3], ub[3], uc[3];
        unitVector(result, a, ua);
        unitVector(result, b, ub);
        unitVector(result, c, uc);
        const double sum = unitAngle(ua, ub) + unitAngle(ub, uc) + unitAngle(uc, ua);
        *inTriangle = std::fabs(sum - 360.0) <= 1e-7 ? 1 : 0;
    }
    return 1;
}
