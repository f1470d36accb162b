// DnxPlane.cpp - the drafting library's own plane geometry: orientation
// with ranks for collinear points, crossings, infinite lines, points on and
// along lines, perpendicular feet with stations and offsets, arcs and their
// tangents, the area of a point list and the angle at a point in space.
//
// The plane geometry library has namesakes of several of these with other
// argument lists or conventions; callers of the drafting library rely on the
// ones here, so they stay apart. The exact orientation test (CCW) and the
// azimuth (getAZM) are the geometry library's.
#include "DNXUtil.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "DnxGeometry.h"
#include "Trigo2W.h"
#include "ZcDbCore.h"

using dnx::kPi;

namespace {

// How a line through two points is classed by ixy.
enum class LineClass { General, Horizontal, Vertical, Point };

LineClass classOf(double xa, double ya, double xb, double yb)
{
    if (xa != xb && ya != yb)
        return LineClass::General;
    if (xa != xb)
        return LineClass::Horizontal;
    if (ya != yb)
        return LineClass::Vertical;
    return LineClass::Point;
}

// Foot of the perpendicular from P on the line P1-P2 (not degenerate), as
// GetDistP2L and GetPtOnLineFromPt find it: axis-parallel lines within 1e-7
// take P's other coordinate directly.
void footOnLine(double x1, double y1, double x2, double y2, double px, double py, double& fx,
                double& fy)
{
    if (std::fabs(x1 - x2) <= 1e-7) {
        fx = x1;
        fy = py;
    } else if (std::fabs(y1 - y2) <= 1e-7) {
        fx = px;
        fy = y1;
    } else {
        const double ux = x2 - x1, uy = y2 - y1;
        const double t = ((px - x1) * ux + (py - y1) * uy) / (ux * ux + uy * uy);
        fx = x1 + t * ux;
        fy = y1 + t * uy;
    }
}

// The two tangent points from P to the circle of centre C and radius r (r
// >= 0), as x offsets a, b and y offsets ya, yb from C. False when P lies
// inside the circle or at its centre.
bool tangentOffsets(double cx, double cy, double r, double px, double py, double& a, double& ya,
                    double& b, double& yb)
{
    const double dx = px - cx, dy = py - cy;
    const double q = dx * dx + dy * dy;
    const double r2 = r * r;
    if (r2 > q || (dx == 0.0 && dy == 0.0))
        return false;
    const double h = -2.0 * dx * r2;
    // h^2 - 4 q (r^4 - r^2 dy^2) factors into 4 r^2 dy^2 (q - r^2): the
    // difference of two terms of the order of r^6 would lose everything to
    // cancellation for a point on a large circle and could go negative.
    const double disc = std::sqrt(4.0 * r2 * dy * dy * std::max(0.0, q - r2));
    a = (disc - h) / (2.0 * q);
    b = (-h - disc) / (2.0 * q);
    if (dy != 0.0) {
        ya = (r2 - a * dx) / dy;
        yb = (r2 - b * dx) / dy;
    } else {
        ya = std::sqrt(std::max(0.0, r2 - a * a));
        yb = -std::sqrt(std::max(0.0, r2 - b * b));
    }
    return true;
}

// True when the segment P1-P2 meets the closed square of half-side 1e-5
// about Q: Q counts as lying on the segment. (Asking only whether the
// segment crosses one of the square's sides properly would miss a segment
// at 45 degrees that runs exactly through two of its corners.)
bool nearSegment(double x1, double y1, double x2, double y2, double qx, double qy)
{
    const double h = 1e-5;
    // Clip the segment's parameter range [0, 1] to the square's slab in x,
    // then in y.
    double t0 = 0.0, t1 = 1.0;
    auto clip = [&](double p0, double dp, double lo, double hi) {
        if (dp == 0.0)
            return p0 >= lo && p0 <= hi;
        double a = (lo - p0) / dp, b = (hi - p0) / dp;
        if (a > b)
            std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        return t0 <= t1;
    };
    return clip(x1, x2 - x1, qx - h, qx + h) && clip(y1, y2 - y1, qy - h, qy + h);
}

} // namespace

// ---------------------------------------------------------------------------
// Orientation, crossings and infinite lines

int DNXUtil::CCW2(double x1, double y1, double x2, double y2, double x3, double y3)
{
    const double dx1 = x2 - x1, dy1 = y2 - y1, dx2 = x3 - x1, dy2 = y3 - y1;
    const double left = dx1 * dy2, right = dy1 * dx2;
    if (left > right)
        return 1;
    if (left < right)
        return -1;
    if (!(left == right))
        return -2;
    if (x1 < x2 && x2 < x3)
        return -1;
    if (x3 < x2 && x2 < x1)
        return 1;
    if (y1 < y2 && y2 < y3)
        return -1;
    if (y3 < y2 && y2 < y1)
        return 1;
    if (dx1 * dx2 < 0.0 || dy1 * dy2 < 0.0)
        return -1;
    if (dx1 * dx1 + dy1 * dy1 < dx2 * dx2 + dy2 * dy2)
        return 1;
    return 0;
}

int DNXUtil::IntersectLine(double x1, double y1, double x2, double y2, double x3, double y3,
                           double x4, double y4)
{
    return CCW2(x1, y1, x2, y2, x3, y3) * CCW2(x1, y1, x2, y2, x4, y4) < 0 &&
                   CCW2(x3, y3, x4, y4, x1, y1) * CCW2(x3, y3, x4, y4, x2, y2) < 0
               ? 1
               : 0;
}

int DNXUtil::IsParallel(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                        double y4)
{
    const bool vertical1 = x1 == x2, vertical2 = x3 == x4;
    if (vertical1 && vertical2)
        return 1;
    if (vertical1 || vertical2)
        return -1;
    return (y2 - y1) / (x2 - x1) == (y4 - y3) / (x4 - x3) ? 0 : -1;
}

double DNXUtil::getSlope(double x1, double y1, double x2, double y2, bool& vertical)
{
    vertical = false;
    const double dy = y2 - y1;
    if (dy == 0.0)
        return 0.0;
    const double dx = x2 - x1;
    if (dx != 0.0)
        return dy / dx;
    vertical = true;
    return 0.0;
}

int DNXUtil::CalcLineInter(double x1, double y1, double m1, double x2, double y2, double m2,
                           double& x, double& y)
{
    // Lines of equal slope are parallel or the same: no single crossing,
    // and the formula would divide by zero.
    if (m1 == m2)
        return 0;
    const double b1 = y1 - m1 * x1;
    x = (y2 - m2 * x2 - b1) / (m1 - m2);
    y = b1 + m1 * x;
    return 1;
}

int DNXUtil::ixy(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                 double y4, double& x, double& y)
{
    const LineClass k1 = classOf(x1, y1, x2, y2), k2 = classOf(x3, y3, x4, y4);
    double s1 = 0.0, c1 = 0.0, s2 = 0.0, c2 = 0.0;
    if (k1 == LineClass::General) {
        s1 = (y1 - y2) / (x1 - x2);
        c1 = y1 - s1 * x1;
    }
    if (k2 == LineClass::General) {
        s2 = (y3 - y4) / (x3 - x4);
        c2 = y3 - s2 * x3;
    }
    auto put = [&](double px, double py, int result) {
        x = px;
        y = py;
        return result;
    };
    switch (k1) {
    case LineClass::General:
        switch (k2) {
        case LineClass::General:
            if (s1 != s2) {
                const double cx = (c2 - c1) / (s1 - s2);
                return put(cx, s1 * cx + c1, 0);
            }
            return put(x1, y1, c1 == c2 ? 1 : -1);
        case LineClass::Horizontal:
            return put((y3 - c1) / s1, y3, 0);
        case LineClass::Vertical:
            return put(x3, s1 * x3 + c1, 0);
        case LineClass::Point:
            return put(x3, y3, y3 == s1 * x3 + c1 ? 0 : -1);
        }
        break;
    case LineClass::Horizontal:
        switch (k2) {
        case LineClass::General:
            return put((y1 - c2) / s2, y1, 0);
        case LineClass::Horizontal:
            return put(x1, y1, y1 == y3 ? 1 : -1);
        case LineClass::Vertical:
            return put(x3, y1, 0);
        case LineClass::Point:
            return y3 == y1 ? put(x3, y3, 0) : put(x1, y1, -1);
        }
        break;
    case LineClass::Vertical:
        switch (k2) {
        case LineClass::General:
            return put(x1, s2 * x1 + c2, 0);
        case LineClass::Horizontal:
            return put(x1, y3, 0);
        case LineClass::Vertical:
            return put(x1, y1, x1 == x3 ? 1 : -1);
        case LineClass::Point:
            return x3 == x1 ? put(x3, y3, 0) : put(x1, y1, -1);
        }
        break;
    case LineClass::Point:
        switch (k2) {
        case LineClass::General:
            return put(x1, y1, y1 == s2 * x1 + c2 ? 0 : -1);
        case LineClass::Horizontal:
            return put(x1, y1, y1 == y3 ? 0 : -1);
        case LineClass::Vertical:
            return put(x1, y1, x1 == x3 ? 0 : -1);
        case LineClass::Point:
            return put(x1, y1, x1 == x3 && y1 == y3 ? 0 : -1);
        }
        break;
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Points on and along a line

int DNXUtil::IsPtOnLine(double x1, double y1, double x2, double y2, double px, double py)
{
    // The band of 1e-5 applies across the segment and at its ends alike: a
    // box taken exactly would leave no width to a vertical or horizontal
    // segment, and a vertical distance grows with the slope, refusing
    // points right beside a steep segment.
    const double tol = 1e-5;
    if (px < std::min(x1, x2) - tol || px > std::max(x1, x2) + tol || py < std::min(y1, y2) - tol ||
        py > std::max(y1, y2) + tol)
        return 0;
    if (std::fabs(x1 - x2) < 1e-7)
        return std::fabs(px - x1) <= tol ? 1 : 0;
    if (std::fabs(y1 - y2) < 1e-7)
        return std::fabs(py - y1) <= tol ? 1 : 0;
    const double ux = x2 - x1, uy = y2 - y1;
    const double distance = std::fabs(ux * (py - y1) - uy * (px - x1)) / std::hypot(ux, uy);
    return distance <= tol ? 1 : 0;
}

double DNXUtil::PtOnLine(double x1, double y1, double x2, double y2, double value, bool yFromX)
{
    const bool flatX = std::fabs(x1 - x2) < 1e-7, flatY = std::fabs(y1 - y2) < 1e-7;
    if (flatX && flatY)
        return kNoValue;
    if (flatX || flatY)
        return yFromX ? y1 : x1;
    const double s = (y1 - y2) / (x1 - x2);
    const double c = y1 - s * x1;
    return yFromX ? s * value + c : (value - c) / s;
}

int DNXUtil::RtOnLine(double x1, double y1, double x2, double y2, double distance, double& x,
                      double& y)
{
    const bool flatX = std::fabs(x1 - x2) < 1e-7, flatY = std::fabs(y1 - y2) < 1e-7;
    if (flatX && flatY)
        return 0;
    if (flatX) {
        x = x1;
        y = y1 < y2 ? y1 + distance : y1 - distance;
    } else if (flatY) {
        x = x1 < x2 ? x1 + distance : x1 - distance;
        y = y1;
    } else {
        const double az = getAZM(x1, y1, x2, y2);
        x = x1 + distance * dnx::azX(az);
        y = y1 + distance * dnx::azY(az);
    }
    return 1;
}

int DNXUtil::linexy(double x1, double y1, double x2, double y2, double distance, int mode,
                    double& x, double& y)
{
    const bool vertical = x1 == x2, horizontal = y1 == y2;
    const double s = vertical || horizontal ? 0.0 : (y1 - y2) / (x1 - x2);
    auto along = [&](double ax, double ay, bool byX) {
        if (byX) {
            if (vertical) {
                x = ax;
                y = ay;
            } else {
                x = ax + distance;
                y = horizontal ? ay : ay + s * distance;
            }
        } else {
            if (vertical) {
                x = ax;
                y = ay + distance;
            } else if (horizontal) {
                x = ax;
                y = ay;
            } else {
                x = ax + distance / s;
                y = ay + distance;
            }
        }
    };
    auto beyond = [&](double fx, double fy, double tx, double ty) {
        const ads_point from = {fx, fy, 0.0}, to = {tx, ty, 0.0};
        ads_point result = {0.0, 0.0, 0.0};
        zcutPolar(from, zcutAngle(from, to), zcutDistance(from, to) + distance, result);
        x = result[0];
        y = result[1];
    };
    switch (mode) {
    case 1:
        along(x1, y1, true);
        break;
    case 2:
        along(x1, y1, false);
        break;
    case 3:
        along(x2, y2, true);
        break;
    case 4:
        along(x2, y2, false);
        break;
    case 5:
        beyond(x2, y2, x1, y1);
        break;
    case 6:
        beyond(x1, y1, x2, y2);
        break;
    default:
        break;
    }
    return 1;
}

bool DNXUtil::rxy(double x1, double y1, double x2, double y2, double& xa, double& ya, double& xb,
                  double& yb)
{
    if (x1 == x2 && y1 == y2)
        return false;
    const double mx = (x1 + x2) / 2.0, my = (y1 + y2) / 2.0;
    if (x1 == x2 || y1 == y2) {
        xa = xb = mx;
        ya = yb = my;
        return true;
    }
    const double h = std::fabs(x1 - x2) / 2.0;
    const double k = -(x1 - x2) / (y1 - y2);
    xa = mx - h;
    ya = my - k * h;
    xb = mx + h;
    yb = my + k * h;
    return true;
}

bool DNXUtil::rxy2(double x1, double y1, double x2, double y2, double bx, double by,
                   double distance, double& xa, double& ya, double& xb, double& yb)
{
    if (x1 == x2 && y1 == y2)
        return false;
    const double t = std::fabs(distance);
    double ax, ay, cx, cy;
    if (std::fabs(x1 - x2) < 1e-5) {
        ax = bx - t;
        ay = by;
        cx = bx + t;
        cy = by;
    } else if (std::fabs(y1 - y2) < 1e-5) {
        ax = bx;
        ay = by + t;
        cx = bx;
        cy = by - t;
    } else {
        const double az = getAZM(x1, y1, x2, y2);
        ax = bx + t * dnx::azX(az + kPi / 2.0);
        ay = by + t * dnx::azY(az + kPi / 2.0);
        cx = bx + t * dnx::azX(az - kPi / 2.0);
        cy = by + t * dnx::azY(az - kPi / 2.0);
    }
    if (CCW2(x1, y1, x2, y2, ax, ay) == 1) {
        xa = ax;
        ya = ay;
        xb = cx;
        yb = cy;
    } else {
        xa = cx;
        ya = cy;
        xb = ax;
        yb = ay;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Perpendicular feet, stations and offsets along a line

int DNXUtil::GetDistP2L(double x1, double y1, double x2, double y2, double px, double py,
                        double& station, double& offset)
{
    station = 0.0;
    offset = 0.0;
    if (std::fabs(x1 - x2) < 1e-7 && std::fabs(y1 - y2) < 1e-7)
        return 0;
    const int side = CCW2(x1, y1, x2, y2, px, py);
    if (side == -2)
        return 0;
    double fx, fy;
    footOnLine(x1, y1, x2, y2, px, py, fx, fy);
    bool behind;
    if (std::fabs(x1 - x2) <= 1e-7)
        behind = (y2 > y1 && fy < y1) || (y2 <= y1 && fy > y1);
    else
        behind = (x2 > x1 && fx < x1) || (x2 <= x1 && fx > x1);
    station = std::hypot(fx - x1, fy - y1);
    if (behind)
        station = -station;
    offset = std::hypot(px - fx, py - fy);
    if (side == -1)
        offset = -offset;
    return 1;
}

double DNXUtil::GetPtOnLineFromPt(double x1, double y1, double x2, double y2, double px, double py,
                                  double& x, double& y)
{
    if (std::fabs(x1 - x2) < 1e-7 && std::fabs(y1 - y2) < 1e-7)
        return kNoValue;
    const int side = CCW2(x1, y1, x2, y2, px, py);
    if (side == -2) {
        x = 0.0;
        y = 0.0;
        return kNoValue;
    }
    footOnLine(x1, y1, x2, y2, px, py, x, y);
    const double distance = std::hypot(px - x, py - y);
    return side == -1 ? -distance : distance;
}

double DNXUtil::CalcStaLine(double x1, double y1, double x2, double y2, double px, double py,
                            double& offset, double& x, double& y)
{
    // The station by projection on the segment, the offset across it. A
    // point square to an end only up to the rounding of its coordinates
    // (one put there at a station and offset) is square to it: testing
    // which side of the perpendicular it lies on would refuse about half of
    // such points.
    dnx::Piece line;
    double station, off, fx, fy;
    if (!dnx::pieceOf(x1, y1, x2, y2, line) ||
        !dnx::stationOnPiece(line, px, py, station, off, fx, fy))
        return kNoValue;
    offset = off;
    x = fx;
    y = fy;
    return station;
}

// ---------------------------------------------------------------------------
// Circles and arcs

int DNXUtil::IsInArc(double cx, double cy, double sx, double sy, double ex, double ey, int d,
                     double px, double py)
{
    const int m = CCW(cx, cy, sx, sy, ex, ey);
    const int o = CCW(cx, cy, sx, sy, px, py);
    const int r = CCW(cx, cy, ex, ey, px, py);
    if (d * m < 0)
        return d * o >= 0 || d * r < 0 ? 1 : 0;
    return d * o >= 0 && d * r < 0 ? 1 : 0;
}

int DNXUtil::InterLineArc(double x1, double y1, double x2, double y2, double cx, double cy,
                          double sx, double sy, double ex, double ey, int d, double* xs, double* ys)
{
    const bool steep = std::fabs(x2 - x1) < 1e-7;
    // A segment of no length has no line to write in either form.
    if (steep && y2 == y1)
        return 0;
    const double r = Dist2(cx, cy, sx, sy);
    const double slope = steep ? (x2 - x1) / (y2 - y1) : (y2 - y1) / (x2 - x1);
    const double f = steep ? (x1 - cx) - slope * (y1 - cy) : (y1 - cy) - slope * (x1 - cx);
    const double e = 1.0 + slope * slope;
    double g = r * r * e - f * f;
    if (std::fabs(g) < 1e-7)
        g = 0.0;
    else if (g < 0.0)
        return -1;
    g = std::sqrt(g);
    double qx[2], qy[2];
    if (steep) {
        qx[0] = cx + f / e + slope * g / e;
        qy[0] = cy - slope * f / e + g / e;
        qx[1] = cx + f / e - slope * g / e;
        qy[1] = cy - slope * f / e - g / e;
    } else {
        qx[0] = cx - slope * f / e + g / e;
        qy[0] = cy + f / e + slope * g / e;
        qx[1] = cx - slope * f / e - g / e;
        qy[1] = cy + f / e - slope * g / e;
    }
    const bool on[2] = {nearSegment(x1, y1, x2, y2, qx[0], qy[0]),
                        nearSegment(x1, y1, x2, y2, qx[1], qy[1])};
    int n = 0;
    for (int i = 0; i < 2; ++i)
        if (on[i]) {
            xs[n] = qx[i];
            ys[n] = qy[i];
            ++n;
        }
    if (n == 0)
        return 0;
    if (sx == ex && sy == ey)
        return n;
    const bool in[2] = {IsInArc(cx, cy, sx, sy, ex, ey, d, qx[0], qy[0]) == 1,
                        IsInArc(cx, cy, sx, sy, ex, ey, d, qx[1], qy[1]) == 1};
    if (in[0] && in[1])
        return n;
    for (int i = 0; i < 2; ++i)
        if (in[i]) {
            xs[0] = qx[i];
            ys[0] = qy[i];
            return on[i] ? 1 : 0;
        }
    return 0;
}

int DNXUtil::TanToCircle(double cx, double cy, double r, double px, double py, double& x1,
                         double& y1, double& x2, double& y2)
{
    double a, ya, b, yb;
    if (!tangentOffsets(cx, cy, std::fabs(r), px, py, a, ya, b, yb))
        return 0;
    x1 = cx + a;
    y1 = cy + ya;
    x2 = cx + b;
    y2 = cy + yb;
    return 1;
}

int DNXUtil::TanToArc(double px, double py, double cx, double cy, double sx, double sy, double ex,
                      double ey, int d, double* xs, double* ys)
{
    double a, ya, b, yb;
    if (!tangentOffsets(cx, cy, Dist2(cx, cy, sx, sy), px, py, a, ya, b, yb))
        return 0;
    const double tx[2] = {cx + a, cx + b}, ty[2] = {cy + ya, cy + yb};
    const bool full = sx == ex && sy == ey;
    int n = 0;
    for (int i = 0; i < 2; ++i)
        if (full || IsInArc(cx, cy, sx, sy, ex, ey, d, tx[i], ty[i]) == 1) {
            xs[n] = tx[i];
            ys[n] = ty[i];
            ++n;
        }
    return n;
}

namespace {

// Whether P lies on the ray from C through Q, up to the rounding of the
// coordinates: the slack that a station test forgives at the ends of a
// segment, as a distance from the ray.
bool onRadius(double cx, double cy, double qx, double qy, double px, double py)
{
    const double ux = qx - cx, uy = qy - cy, vx = px - cx, vy = py - cy;
    const double length = std::hypot(ux, uy);
    if (!(length > 0.0) || !(ux * vx + uy * vy > 0.0))
        return false;
    const double slack =
        1e-12 * std::max({1.0, std::fabs(cx), std::fabs(cy), std::fabs(qx), std::fabs(qy),
                          std::fabs(px), std::fabs(py), length, std::hypot(vx, vy)});
    return std::fabs(ux * vy - uy * vx) / length <= slack;
}

// The angle at C between the rays through A and B, in [0, pi]. From the
// sine and cosine together: the arccosine alone keeps only half the digits
// of an angle near 0 or half a turn, some 1e-8 radians, which puts a point
// on the start radius a hundredth of a micrometre per metre of radius on.
double angleAt(double cx, double cy, double ax, double ay, double bx, double by)
{
    const double ux = ax - cx, uy = ay - cy, wx = bx - cx, wy = by - cy;
    return std::atan2(std::fabs(ux * wy - uy * wx), ux * wx + uy * wy);
}

} // namespace

double DNXUtil::CalcStaArc(double cx, double cy, double R, double sx, double sy, double ex,
                           double ey, double px, double py, double& offset, double& x, double& y)
{
    if (R == 0.0)
        return kNoValue;
    const bool full = sx == ex && sy == ey;
    const int m = CCW(cx, cy, sx, sy, ex, ey);
    const int o = CCW(cx, cy, sx, sy, px, py);
    const int r = CCW(cx, cy, ex, ey, px, py);
    double phi;
    if (o == 0) {
        // P on the line through the centre and the start: at the start's
        // side it is the arc's start (station 0, not a full turn); on the
        // other side it is half a turn on, which an arc reaches only when
        // it spans half a turn or more.
        const double along = (px - cx) * (sx - cx) + (py - cy) * (sy - cy);
        if (along > 0.0) {
            phi = 0.0;
        } else if (along < 0.0) {
            const bool halfTurn = m == 0 && (ex - cx) * (sx - cx) + (ey - cy) * (sy - cy) < 0.0;
            if (!(full || m * R > 0.0 || halfTurn))
                return kNoValue;
            phi = kPi;
        } else {
            return kNoValue;
        }
    } else {
        bool outside;
        if (m == 0 && !full && (ex - cx) * (sx - cx) + (ey - cy) * (sy - cy) < 0.0) {
            // A half circle: E lies straight across from S, so neither rule
            // below applies (both would refuse every point); it sweeps the
            // side of the line C-S towards which the arc turns.
            outside = !(o * R < 0.0);
        } else {
            outside = m * R < 0.0 ? (o * m == -1 || r * o == 1) : (o * m != -1 && r * o != 1);
        }
        if (!outside) {
            phi = angleAt(cx, cy, sx, sy, px, py);
            if (!(o * R < 0.0))
                phi = 2.0 * kPi - phi;
        } else if (!full && onRadius(cx, cy, ex, ey, px, py)) {
            // Square to the end only up to the rounding of its coordinates
            // (a point put there at a station and offset): the sides of the
            // end radius above would refuse about half of such points.
            phi = angleAt(cx, cy, sx, sy, ex, ey);
            if (!(m * R < 0.0))
                phi = 2.0 * kPi - phi;
        } else if (onRadius(cx, cy, sx, sy, px, py)) {
            phi = 0.0; // the same at the start, just behind it
        } else {
            return kNoValue;
        }
    }
    const double radius = std::fabs(R);
    const double station = phi * radius;
    offset = radius - Dist2(cx, cy, px, py);
    if (R < 0.0)
        offset = -offset;
    const double beta = getAZM(cx, cy, sx, sy) + station / R;
    x = cx + radius * dnx::azX(beta);
    y = cy + radius * dnx::azY(beta);
    return station;
}

// ---------------------------------------------------------------------------
// Area and angle

double DNXUtil::area(const double* xs, const double* ys, int n)
{
    if (n < 2 || !xs || !ys)
        return 0.0;
    double sum = 0.0;
    for (int i = 1; i < n; ++i)
        sum += xs[i - 1] * ys[i] - xs[i] * ys[i - 1];
    return std::fabs(sum) / 2.0;
}

double DNXUtil::Angle3D(double x1, double y1, double z1, double x0, double y0, double z0, double x2,
                        double y2, double z2)
{
    const double ux = x1 - x0, uy = y1 - y0, uz = z1 - z0;
    const double wx = x2 - x0, wy = y2 - y0, wz = z2 - z0;
    const double lengths =
        std::sqrt(ux * ux + uy * uy + uz * uz) * std::sqrt(wx * wx + wy * wy + wz * wz);
    if (lengths == 0.0)
        return 0.0;
    // Rounding can carry the cosine just past +-1 for (anti)parallel legs;
    // it belongs at the limit.
    const double c = std::clamp((ux * wx + uy * wy + uz * wz) / lengths, -1.0, 1.0);
    return std::acos(c);
}
