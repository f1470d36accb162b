// ContourSmoothing.cpp - the smoothing curve of a contour stretch in the
// frame of its chord: the control points that the curve's end tangents
// give, and the cosine spacing of its points.
#include <cmath>

#include "ContourPrivate.h"
#include "SiteUtil.h"

namespace {

constexpr double kPi = 3.141592653589793;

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
