// Transition.cpp - clothoid and cubic-parabola transitions: placing their
// points, tangents from a point, and fitting them to a circle or a point.
#include "TrigoTransition.h"

#include "ClothoidSeries.h"
#include "TrigoAngle.h"
#include "TrigoMessage.h"
#include "TrigoNewton.h"

#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;

// Transition lengths up to this are no transition at all.
constexpr double kNoLength = 0.001;
// A start radius this large is a straight.
constexpr double kStraightRadius = 1e30;

constexpr int kCircleFitPasses = 1000000;
constexpr double kCircleFitTolerance = 1e-5;

constexpr const wchar_t* kNoSolutionCaption = L"no solution";
constexpr const wchar_t* kCircleCutsCaption = L"해가 없습니다.";
constexpr const wchar_t* kCircleCutsText = L"직선과 호가 교차합니다";

struct Point {
    double x;
    double y;
};

// base + length (sin azimuth, cos azimuth).
Point place(double bx, double by, double length, double azimuth)
{
    return {bx + length * std::sin(azimuth), by + length * std::cos(azimuth)};
}

// A local point of a transition laid from a base point: the chord at the
// azimuth plus or minus its angle.
Point placeLocal(double bx, double by, double xl, double yl, double azimuth, bool addAngle)
{
    const trigo::Chord chord = trigo::chordOf(xl, yl);
    return place(bx, by, chord.length, addAngle ? azimuth + chord.angle : azimuth - chord.angle);
}

double cubicOrdinate(double x, double radius, double endAbscissa)
{
    return -(x * x * x) / (6.0 * radius * endAbscissa);
}

// What the two straight-to-circle fits share: the direction of the
// straight, where the circle's centre lies against it, and the clearance
// between straight and circle.
struct CircleFit {
    double az;     // azimuth of the straight P0->P1
    double azC;    // azimuth from P1 to the centre
    double h;      // distance from P1 to the centre
    double gap;    // clearance between the straight and the circle
    double radius; // |radius|
};

// Returns false, after the message, when the circle cuts the straight.
bool prepareCircleFit(double x0, double y0, double x1, double y1, double cx, double cy,
                      double radius, CircleFit& fit)
{
    fit.az = getAZM(x0, y0, x1, y1);
    fit.azC = getAZM(x1, y1, cx, cy);
    fit.h = Dist2(x1, y1, cx, cy);
    fit.radius = std::fabs(radius);
    fit.gap = std::fabs(std::sin(fit.azC - fit.az) * fit.h) - fit.radius;
    if (fit.gap < 0.0) {
        TrigoMessageBox(kCircleCutsCaption, kCircleCutsText, TrigoMessageKind::Plain);
        return false;
    }
    return true;
}

// Writes the result of a converged fit: TS lies on the straight at
// "along" from P1, SC at the local end point (xl, yl) of the transition.
void writeCircleFit(const CircleFit& fit, double x1, double y1, double radius, double length,
                    double xl, double yl, double shift, double& outLength, double& tsX, double& tsY,
                    double& scX, double& scY)
{
    const double along = std::cos(fit.azC - fit.az) * fit.h - (xl - shift);
    const Point ts = place(x1, y1, along, fit.az);
    const Point sc = placeLocal(ts.x, ts.y, xl, yl, fit.az, radius > 0.0);
    outLength = length;
    tsX = ts.x;
    tsY = ts.y;
    scX = sc.x;
    scY = sc.y;
}

// P2's distances along (a) and off (o) the tangent at P1, and |P2 - P1|.
struct TangentOffsets {
    double a;
    double o;
    double d;
};

// Taken as the projections of P2 - P1 on the tangent and its normal rather
// than through the azimuth of P2, which is the same but leaves a point
// square to a north tangent a tiny advance instead of none.
TangentOffsets offsetsFromTangent(double x1, double y1, double azimuth, double x2, double y2)
{
    const double tx = std::sin(azimuth), ty = std::cos(azimuth);
    const double wx = x2 - x1, wy = y2 - y1;
    return {std::fabs(wx * tx + wy * ty), std::fabs(wx * ty - wy * tx), Dist2(x1, y1, x2, y2)};
}

} // namespace

void CalcBCC(double x0, double y0, double xt, double yt, double radius, double length, double& x,
             double& y)
{
    if (std::fabs(length) <= kNoLength) {
        x = x0;
        y = y0;
        return;
    }
    const double A = std::sqrt(std::fabs(radius * length));
    const double az = getAZM(x0, y0, xt, yt);
    const trigo::SeriesPoint local = trigo::clothoidSeries(length, A);
    const Point p = placeLocal(x0, y0, local.x, local.y, az, radius > 0.0);
    x = p.x;
    y = p.y;
}

void CalcBCCLocal(double, double, double, double, double radius, double length, double& x,
                  double& y)
{
    if (std::fabs(length) <= kNoLength) {
        x = 0.0;
        y = 0.0;
        return;
    }
    const trigo::SeriesPoint local =
        trigo::clothoidSeries(length, std::sqrt(std::fabs(radius * length)));
    x = local.x;
    y = local.y;
}

void CalcBCCCu(double x0, double y0, double xt, double yt, double radius, double length,
               double endAbscissa, double& x, double& y)
{
    if (std::fabs(length) <= kNoLength) {
        x = x0;
        y = y0;
        return;
    }
    const double az = getAZM(x0, y0, xt, yt);
    const double xl = getNewton3(1.5 * endAbscissa, radius, endAbscissa, length);
    const double yl = cubicOrdinate(xl, radius, endAbscissa);
    // The ordinate carries the turning side; its chord angle is subtracted.
    const Point p = placeLocal(x0, y0, xl, yl, az, false);
    x = p.x;
    y = p.y;
}

void CalcBCCLocalCu(double, double, double, double, double radius, double length,
                    double endAbscissa, double& x, double& y)
{
    const double xl = getNewton3(1.5 * endAbscissa, radius, endAbscissa, length);
    x = xl;
    y = cubicOrdinate(xl, radius, endAbscissa);
}

void CalcClothCoord(double xs, double ys, double xe, double ye, double startRadius,
                    double endRadius, double A, double azimuth, int direction, double distance,
                    double& x, double& y, double& tangentAzimuth)
{
    const double L = A * A / std::fabs(endRadius);
    // Chord angles are measured towards the turning side: negated for a
    // right turn, so that "h0 - angle" turns the right way for both sides.
    auto sidedChord = [&](double s, double parameter) {
        const trigo::SeriesPoint local = trigo::clothoidSeries(s, parameter);
        trigo::Chord chord = trigo::chordOf(local.x, local.y);
        if (endRadius > 0.0)
            chord.angle = -chord.angle;
        return chord;
    };

    double r = 0.0;
    double parameter = A;
    double h0 = azimuth;
    double ox = xs, oy = ys;
    if (std::fabs(startRadius) < kStraightRadius) {
        // The piece continued back to its point of zero curvature O, at the
        // length r before the start. The clothoid through both curvatures
        // has A'^2 = (L + r)|endRadius|; the tangent azimuths below are
        // those of A', so its points are taken from A' too, or the positions
        // and the tangents would belong to different curves.
        r = std::fabs(endRadius) * L / std::fabs(startRadius - endRadius);
        parameter = std::sqrt((L + r) * std::fabs(endRadius));
        h0 = azimuth - r * r / (2.0 * (L + r) * endRadius);
        const trigo::Chord back = sidedChord(r, parameter);
        ox = xs - back.length * std::sin(h0 - back.angle);
        oy = ys - back.length * std::cos(h0 - back.angle);
    }

    const double s = r + distance;
    const trigo::Chord chord = sidedChord(s, parameter);
    const double turn = s * s / (2.0 * (L + r) * endRadius);
    if (direction == 1) {
        const Point p = place(ox, oy, chord.length, h0 - chord.angle);
        x = p.x;
        y = p.y;
        tangentAzimuth = h0 + turn;
    } else {
        const Point p = place(xe, ye, chord.length, h0 + kPi + chord.angle);
        x = p.x;
        y = p.y;
        tangentAzimuth = h0 - turn;
    }
}

int TangentToClothoid(double px, double py, double xs, double ys, double xe, double ye,
                      double startRadius, double endRadius, double A, double azimuth, int direction,
                      double* x, double* y)
{
    constexpr int kMaxSteps = 100000;
    const double L = A * A / std::fabs(endRadius);
    double t = L / 2.0;
    double step = 1.1;
    double qx, qy, tau;
    CalcClothCoord(xs, ys, xe, ye, startRadius, endRadius, A, azimuth, direction, t, qx, qy, tau);

    double d0 = 0.0;
    double previous = 0.0;
    for (int counter = 0;;) {
        if (px == qx)
            return 0;
        // The slope of Q->P against the slope of the tangent at Q.
        const double b = (py - qy) / (px - qx) - 1.0 / std::tan(tau);
        if (counter == 0)
            d0 = Dist2(px, py, qx, qy);
        if (std::fabs(b) < 1e-5 / d0) {
            if (x)
                *x = qx;
            if (y)
                *y = qy;
            return 1;
        }
        if (counter > 0)
            step *= std::fabs(b) < std::fabs(previous) ? 0.95 : -0.9;
        previous = b;

        ++counter;
        t += step;
        if (counter >= kMaxSteps) {
            TrigoMessageBox(kNoSolutionCaption, L"counter exceeds", TrigoMessageKind::Plain);
            return -1;
        }
        if (t < 0.0 || t > L) {
            TrigoMessageBox(kNoSolutionCaption, L"out of bound", TrigoMessageKind::Plain);
            return -1;
        }
        CalcClothCoord(xs, ys, xe, ye, startRadius, endRadius, A, azimuth, direction, t, qx, qy,
                       tau);
    }
}

int CalcClothoidLToC(double x0, double y0, double x1, double y1, double cx, double cy,
                     double radius, double& length, double& tsX, double& tsY, double& scX,
                     double& scY)
{
    CircleFit fit;
    if (!prepareCircleFit(x0, y0, x1, y1, cx, cy, radius, fit))
        return 0;
    const double r = fit.radius;
    double L = fit.h - r;
    for (int pass = 0; pass < kCircleFitPasses; ++pass) {
        const trigo::SeriesPoint local = trigo::clothoidSeries(L, std::sqrt(r * L));
        const double tau = L / (2.0 * radius);
        // Zero when the centre lies at the offset yl + r cos(tau) from the
        // straight.
        const double residual = fit.gap - local.y - r * std::cos(tau) + r;
        if (std::fabs(residual) <= kCircleFitTolerance) {
            writeCircleFit(fit, x1, y1, radius, L, local.x, local.y, r * std::sin(L / (2.0 * r)),
                           length, tsX, tsY, scX, scY);
            return 1;
        }
        // A length that went negative (or a zero radius) has no series
        // point; every further pass would be not a number too.
        if (std::isnan(residual))
            return 0;
        L += residual / 10.0;
    }
    return 0;
}

int CalcCubicLToC(double x0, double y0, double x1, double y1, double cx, double cy, double radius,
                  double& length, double& tsX, double& tsY, double& scX, double& scY)
{
    CircleFit fit;
    if (!prepareCircleFit(x0, y0, x1, y1, cx, cy, radius, fit))
        return 0;
    const double r = fit.radius;
    double L = fit.h - r;
    double X = GetXFromRL(L, radius, L);
    for (int pass = 0; pass < kCircleFitPasses; ++pass) {
        const double xl = getNewton3(1.1 * X, radius, X, L);
        const double yl = xl * xl * xl / (6.0 * r * X);
        const double residual = fit.gap - yl - r * std::cos(X / (2.0 * radius)) + r;
        if (std::fabs(residual) <= kCircleFitTolerance) {
            writeCircleFit(fit, x1, y1, radius, L, xl, yl, r * std::sin(X / (2.0 * r)), length, tsX,
                           tsY, scX, scY);
            return 1;
        }
        if (std::isnan(residual))
            return 0;
        L += residual / 10.0;
        X = GetXFromRL(L, radius, L);
    }
    return 0;
}

int CalcClothoidLTo1P(double x1, double y1, double azimuth, double x2, double y2, double& radius,
                      double& length)
{
    constexpr int kPasses = 100000;
    const TangentOffsets t = offsetsFromTangent(x1, y1, azimuth, x2, y2);
    // A point on P1 itself would be "reached" at once by a curve of radius
    // and length 0.
    if (t.d == 0.0)
        return 0;
    // g is the length of the clothoid of parameter 1 whose end point has
    // the same ratio of offset to advance as P2.
    double g = 0.7;
    for (int pass = 0; pass < kPasses; ++pass) {
        const trigo::SeriesPoint unit = trigo::clothoidSeries(g, 1.0);
        const double residual = t.o / t.a - unit.y / unit.x;
        if (std::fabs(residual) <= 1e-5 / t.d) {
            const double k = t.a / unit.x;
            radius = k / g;
            length = k * g;
            return 1;
        }
        if (std::isnan(residual))
            return 0;
        g += residual / 10.0;
    }
    return 0;
}

int CalcCubicLTo1P(double x1, double y1, double azimuth, double x2, double y2, double& radius,
                   double& endAbscissa, double& length)
{
    const TangentOffsets t = offsetsFromTangent(x1, y1, azimuth, x2, y2);
    // No parabola that starts along the tangent advances 0 and still
    // reaches P2; the formulas would answer radius 0 and a length that is
    // not a number.
    if (t.a == 0.0)
        return 0;
    radius = t.a * t.a / (6.0 * t.o);
    endAbscissa = t.a;
    length = t.a * t.a * t.a / (40.0 * radius * radius) + t.a;
    return 1;
}

int CalcStdClothoid(double radius, double length, double& x, double& y, double& endAzimuth,
                    double& A)
{
    if (radius * length == 0.0)
        return 0;
    const double parameter = std::sqrt(std::fabs(radius * length));
    const trigo::SeriesPoint local = trigo::clothoidSeries(length, parameter);
    const double chord = std::sqrt(local.x * local.x + local.y * local.y);
    const double alpha = local.x == 0.0 ? 0.0 : std::atan2(local.y, local.x);
    const double beta = radius > 0.0 ? kHalfPi + alpha : kHalfPi - alpha;
    A = parameter;
    endAzimuth = length / (2.0 * radius) + kHalfPi;
    x = std::sin(beta) * chord;
    y = std::cos(beta) * chord;
    return 1;
}

int CalcStdCubic(double radius, double length, double& x, double& y, double& endAzimuth,
                 double& endAbscissa)
{
    const double start = endAbscissa;
    if (radius * length == 0.0)
        return 0;
    const double X = GetXFromRL(length, radius, length);
    endAbscissa = X;
    const double xl = getNewton3(1.5 * start, radius, X, length);
    const double yl = cubicOrdinate(xl, radius, X);
    const double chord = std::sqrt(xl * xl + yl * yl);
    const double alpha = xl == 0.0 ? 0.0 : std::atan2(yl, xl);
    const double beta = kHalfPi - alpha;
    endAzimuth = xl * xl / (2.0 * radius * X) + kHalfPi;
    x = std::sin(beta) * chord;
    y = std::cos(beta) * chord;
    return 1;
}
