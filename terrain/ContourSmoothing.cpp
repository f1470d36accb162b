// ContourSmoothing.cpp - the smoothing curve of a contour stretch in the
// frame of its chord, and the offset limit that keeps the curve where the
// contour may run.
//
// A stretch joins two crossings of one level through one triangle, and in
// that plane triangle every level is a straight segment: the levels an
// interval apart are parallel traces at a fixed plan spacing. A curve that
// stays inside its triangle and within less than half that spacing of its
// own trace has, at every point, a terrain elevation nearer its own level
// than any other. Two curves of different levels can then never share a
// point, wherever their triangles lie; and as a level crosses a triangle
// at most once, pieces of one level only meet where they are joined. A
// stretch that moves forward along its chord at every point cannot loop
// back over itself. The limit below is the largest uniform scale of the
// curve's offsets that keeps its drawn points inside the triangle and the
// band of its level (the polyline between them stays there as well, both
// being convex); a curve whose points would not move forward is not drawn.
#include <algorithm>
#include <cmath>

#include "ContourPrivate.h"
#include "SiteUtil.h"

namespace {

constexpr double kPi = 3.141592653589793;

// Share of the plan spacing of two levels that a curve may stray from its
// chord: below one half, so that the bands of adjacent levels keep a gap
// that the rounding of the traced vertices cannot close.
constexpr double kLevelShare = 0.45;

// How far inside its triangle a curve keeps its drawn points: twice the
// largest shift of a traced vertex by its rounding to 4 decimals. Every
// drawn stretch, straight or curved, lies within that shift of its own
// triangle, so points kept this far inside are out of reach of the
// stretches of every other triangle; a stretch too small for such a curve
// (a few millimetres, cut off a corner or passing by a point lying on its
// level) is drawn straight.
constexpr double kSideClearance = 2.0 * 0.5e-4 * 1.4142135623730951;

} // namespace

bool dtm::smoothingFrame(double x0, double y0, double x1, double y1, double x2, double y2,
                         double x3, double y3, double s, SmoothingFrame& frame)
{
    const double chord = SiteUtil::dist2(x1, y1, x2, y2);
    if (!(chord > 0.0))
        return false;
    double sigma1 = 0.0, theta1 = 0.0, sigma2 = 0.0, theta2 = 0.0;
    if (x0 != x1 || y0 != y1) {
        sigma1 = SiteUtil::CCW(x0, y0, x1, y1, x2, y2);
        theta1 = SiteUtil::Angle3D(x0, y0, 0.0, x1, y1, 0.0, x2, y2, 0.0);
    }
    if (x2 != x3 || y2 != y3) {
        sigma2 = SiteUtil::CCW(x1, y1, x2, y2, x3, y3);
        theta2 = SiteUtil::Angle3D(x1, y1, 0.0, x2, y2, 0.0, x3, y3, 0.0);
    }
    // Slopes of the end tangents against the chord: each tangent is square
    // to the bisector of the angle the contour turns through at its end.
    const double k1 = sigma1 * std::tan(theta1 / 2.0 - kPi / 2.0);
    const double k2 = sigma2 * std::tan(theta2 / 2.0 - kPi / 2.0);
    const double c1 = std::sqrt(k1 * k1 + 1.0);
    const double c2 = std::sqrt(k2 * k2 + 1.0);
    frame.x1 = x1;
    frame.y1 = y1;
    frame.x2 = x2;
    frame.y2 = y2;
    frame.chord = chord;
    frame.azimuth = SiteUtil::getAZM(x1, y1, x2, y2);
    frame.a1 = chord * s / c1;
    frame.b1 = (k1 / c1) * chord * s;
    frame.a2 = chord - chord * s / c2;
    frame.b2 = (k2 / c2) * chord * s;
    return true;
}

double dtm::smoothingParameter(int i, int n)
{
    return (1.0 - std::cos(i * kPi / (n - 1))) / 2.0;
}

bool dtm::smoothingLimit(const SmoothingFrame& f, int n, const double corners[3][3],
                         double interval, double& limit)
{
    limit = 0.0;
    if (n < 2 || !(f.chord > 0.0) || !(interval > 0.0) || !std::isfinite(interval) || !corners)
        return false;

    // The triangle counter-clockwise, and the plan spacing of its levels
    // (interval / |gradient|), from twice its area and the gradient scaled
    // by that.
    const double* c[3] = {corners[0], corners[1], corners[2]};
    double area2 =
        (c[1][0] - c[0][0]) * (c[2][1] - c[0][1]) - (c[2][0] - c[0][0]) * (c[1][1] - c[0][1]);
    if (area2 < 0.0) {
        std::swap(c[1], c[2]);
        area2 = -area2;
    }
    const double gx =
        (c[1][2] - c[0][2]) * (c[2][1] - c[0][1]) - (c[2][2] - c[0][2]) * (c[1][1] - c[0][1]);
    const double gy =
        (c[1][0] - c[0][0]) * (c[2][2] - c[0][2]) - (c[2][0] - c[0][0]) * (c[1][2] - c[0][2]);
    const double rise = std::hypot(gx, gy);
    // A triangle without area, or a flat one, carries no level to keep apart.
    if (!(area2 > 0.0) || !(rise > 0.0))
        return false;
    const double band = kLevelShare * interval * area2 / rise;
    if (!std::isfinite(band) || !(band > 0.0))
        return false;

    // Each side as the line whose left holds the triangle.
    struct Side {
        double x, y, dx, dy;
        double room(double px, double py) const { return dx * (py - y) - dy * (px - x); }
    };
    Side sides[3];
    for (int k = 0; k < 3; ++k)
        sides[k] = {c[k][0], c[k][1], c[(k + 1) % 3][0] - c[k][0], c[(k + 1) % 3][1] - c[k][1]};

    const double ux = std::sin(f.azimuth), uy = std::cos(f.azimuth); // along the chord
    const double nx = -uy, ny = ux;                                  // to its left
    double scale = 1.0;
    double largest = 0.0;
    double previous = 0.0;
    for (int i = 1; i <= n - 2; ++i) {
        const double t = smoothingParameter(i, n);
        const double a = f.along(t);
        const double b = f.offset(t);
        // A point that does not move forward along the chord turns the curve back.
        if (!(a > previous) || !(a < f.chord) || !std::isfinite(b))
            return false;
        previous = a;
        largest = std::max(largest, std::fabs(b));
        if (b == 0.0)
            continue;
        scale = std::min(scale, band / std::fabs(b));
        const double px = f.x1 + a * ux, py = f.y1 + a * uy;
        for (const Side& s : sides) {
            const double room = s.room(px, py) - kSideClearance * std::hypot(s.dx, s.dy);
            if (!(room > 0.0))
                return false;
            const double toward = b * (s.dx * ny - s.dy * nx);
            if (toward < 0.0)
                scale = std::min(scale, room / -toward);
        }
    }
    if (!(scale > 0.0))
        return false;
    // Unbound, the curve keeps its shape: the band is then no tighter than it.
    limit = scale < 1.0 ? scale * largest : band;
    return limit > 0.0 && std::isfinite(limit);
}
