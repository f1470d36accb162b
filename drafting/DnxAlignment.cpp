// DnxAlignment.cpp - the main points of the curves a horizontal alignment
// fits at an intersection point: a simple arc, clothoid-arc-clothoid and
// cubic-parabola-arc-cubic-parabola curves, exit transitions laid from the
// arc's end, and one clothoid (or the part of one) spanning the point.
//
// The transition mathematics (the clothoid series, the cubic parabola and
// its Newton solver, transitions laid along a tangent) are the plane
// geometry library's; this file places them on the tangents of the route.
// Directions are azimuths; a signed radius is positive for a right
// (clockwise) turn, the geometry library's convention.
#include "DNXUtil.h"

#include <cmath>

#include "DnxGeometry.h"
#include "Trigo2W.h"

using dnx::azX;
using dnx::azY;
using dnx::kPi;

namespace {

// The turn at the intersection point: CCW2's side, but 0 for collinear
// points, which CCW2 would rank by their order (a route running straight
// on would read as turning right heading north and left heading south).
int turnOf(double ppx, double ppy, double ipx, double ipy, double pnx, double pny)
{
    if ((ipx - ppx) * (pny - ppy) == (ipy - ppy) * (pnx - ppx))
        return 0;
    return DNXUtil::CCW2(ppx, ppy, ipx, ipy, pnx, pny);
}

// The tangents at the intersection point: their azimuths, the deflection
// folded into [0, pi], the turn and the tangents' lengths.
struct Tangents {
    double az1 = 0.0, az2 = 0.0, I = 0.0;
    int d = 0;
    double D1 = 0.0, D2 = 0.0;
};

Tangents tangentsOf(double ppx, double ppy, double ipx, double ipy, double pnx, double pny)
{
    Tangents t;
    t.az1 = getAZM(ppx, ppy, ipx, ipy);
    t.az2 = getAZM(ipx, ipy, pnx, pny);
    t.I = std::fabs(t.az1 - t.az2);
    if (t.I > kPi)
        t.I = 2.0 * kPi - t.I;
    t.d = turnOf(ppx, ppy, ipx, ipy, pnx, pny);
    t.D1 = Dist2(ppx, ppy, ipx, ipy);
    t.D2 = Dist2(ipx, ipy, pnx, pny);
    return t;
}

// The end of a clothoid of radius R and length L in its own frame, with
// the quantities that fit it to an arc: spiral angle, shift p and k.
struct Spiral {
    double X = 0.0, Y = 0.0, tau = 0.0, p = 0.0, k = 0.0;
};

Spiral clothoidEnd(double R, double L)
{
    Spiral s;
    CalcBCCLocal(0.0, 0.0, 0.0, 0.0, R, L, s.X, s.Y);
    const double r = std::fabs(R);
    s.tau = L / (2.0 * r);
    s.p = s.Y - r * (1.0 - std::cos(s.tau));
    s.k = s.X - r * std::sin(s.tau);
    return s;
}

// The end of a cubic parabola of end abscissa X reaching radius R.
Spiral cubicEnd(double R, double X)
{
    Spiral s;
    const double r = std::fabs(R);
    s.tau = std::atan(X / (2.0 * r));
    s.p = X * X / (6.0 * r) - r * (1.0 - std::cos(s.tau));
    s.k = X - r * std::sin(s.tau);
    return s;
}

} // namespace

void DNXUtil::IPArc(double ppx, double ppy, double ipx, double ipy, double R, double pnx,
                    double pny, double& length, double& bcx, double& bcy, double& ecx, double& ecy,
                    int& d)
{
    const Tangents t = tangentsOf(ppx, ppy, ipx, ipy, pnx, pny);
    d = t.d;
    const double r = t.d == 1 || t.d == -1 ? std::fabs(R) : 0.0;
    length = r * t.I;
    const double T = r * std::tan(t.I / 2.0);
    const double back = getAZM(ipx, ipy, ppx, ppy), ahead = getAZM(ipx, ipy, pnx, pny);
    bcx = ipx + T * azX(back);
    bcy = ipy + T * azY(back);
    ecx = ipx + T * azX(ahead);
    ecy = ipy + T * azY(ahead);
}

void DNXUtil::IPClothoid(double ppx, double ppy, double ipx, double ipy, double R, double A1,
                         double A2, double pnx, double pny, double& tsx, double& tsy, double& scx,
                         double& scy, double& csx, double& csy, double& stx, double& sty,
                         double& az1, double& az2, int& d, double& straight1, double& L1,
                         double& Lc, double& L2, double& straight2)
{
    const Tangents t = tangentsOf(ppx, ppy, ipx, ipy, pnx, pny);
    d = t.d;
    az1 = t.az1;
    az2 = t.az2;
    const double r = std::fabs(R);
    const double Rs = r * -t.d;
    L1 = std::fabs(A1 * A1 / r);
    L2 = std::fabs(A2 * A2 / r);
    const Spiral s1 = clothoidEnd(Rs, L1), s2 = clothoidEnd(-Rs, L2);
    const double T1 = s1.k + (r + s1.p) * std::tan(t.I / 2.0) + (s2.p - s1.p) / std::sin(t.I);
    const double T2 = s2.k + (r + s1.p) * std::tan(t.I / 2.0) - (s2.p - s1.p) / std::tan(t.I);
    straight1 = t.D1 - T1;
    straight2 = t.D2 - T2;
    tsx = ppx + straight1 * azX(t.az1);
    tsy = ppy + straight1 * azY(t.az1);
    stx = pnx - straight2 * azX(t.az2);
    sty = pny - straight2 * azY(t.az2);
    CalcBCC(tsx, tsy, ipx, ipy, Rs, L1, scx, scy);
    CalcBCC(stx, sty, ipx, ipy, -Rs, L2, csx, csy);
    Lc = (t.I - s1.tau - s2.tau) * r;
}

void DNXUtil::IPCubic(double ppx, double ppy, double ipx, double ipy, double R, double X1,
                      double X2, double pnx, double pny, double& tsx, double& tsy, double& scx,
                      double& scy, double& csx, double& csy, double& stx, double& sty, double& az1,
                      double& az2, int& d, double& straight1, double& L1, double& Lc, double& L2,
                      double& straight2, double& T1, double& T2)
{
    const Tangents t = tangentsOf(ppx, ppy, ipx, ipy, pnx, pny);
    d = t.d;
    az1 = t.az1;
    az2 = t.az2;
    const double r = std::fabs(R);
    const double Rs = r * -t.d;
    L1 = X1 + X1 * X1 * X1 / (40.0 * r * r);
    L2 = X2 + X2 * X2 * X2 / (40.0 * r * r);
    const Spiral s1 = cubicEnd(r, X1), s2 = cubicEnd(r, X2);
    T1 = s1.k + r * std::tan(t.I / 2.0) + s2.p / std::sin(t.I) - s1.p / std::tan(t.I);
    T2 = s2.k + r * std::tan(t.I / 2.0) + s1.p / std::sin(t.I) - s2.p / std::tan(t.I);
    straight1 = t.D1 - T1;
    straight2 = t.D2 - T2;
    tsx = ppx + straight1 * azX(t.az1);
    tsy = ppy + straight1 * azY(t.az1);
    stx = pnx - straight2 * azX(t.az2);
    sty = pny - straight2 * azY(t.az2);
    CalcBCCCu(tsx, tsy, ipx, ipy, Rs, L1, X1, scx, scy);
    CalcBCCCu(stx, sty, ipx, ipy, -Rs, L2, X2, csx, csy);
    Lc = (t.I - s1.tau - s2.tau) * r;
}

void DNXUtil::IPClothoidOut(double ppx, double ppy, double ipx, double ipy, double R, double A,
                            double pnx, double pny, double csx, double csy, double& stx,
                            double& sty, double& az2, int& d, double& L)
{
    az2 = getAZM(ipx, ipy, pnx, pny);
    d = turnOf(ppx, ppy, ipx, ipy, pnx, pny);
    const double Rs = std::fabs(R) * -d;
    L = std::fabs(A * A / R);
    double x = 0.0, y = 0.0;
    CalcBCCLocal(0.0, 0.0, 0.0, 0.0, R, L, x, y);
    const double c = std::hypot(x, y);
    const double delta = x == 0.0 ? 0.0 : std::atan2(y, x);
    const double gamma = Rs > 0.0 ? az2 + kPi - delta : az2 + kPi + delta;
    stx = csx - c * azX(gamma);
    sty = csy - c * azY(gamma);
}

void DNXUtil::IPCubicOut(double ppx, double ppy, double ipx, double ipy, double R, double X,
                         double pnx, double pny, double csx, double csy, double& stx, double& sty,
                         double& az2, int& d, double& L)
{
    az2 = getAZM(ipx, ipy, pnx, pny);
    d = turnOf(ppx, ppy, ipx, ipy, pnx, pny);
    const double Rs = std::fabs(R) * -d;
    L = X + X * X * X / (40.0 * Rs * Rs);
    const double x = getNewton3(1.5 * X, Rs, X, L);
    const double y = -x * x * x / (6.0 * Rs * X);
    const double c = std::hypot(x, y);
    const double delta = x == 0.0 ? 0.0 : std::atan2(y, x);
    const double gamma = az2 + kPi + delta;
    stx = csx - c * azX(gamma);
    sty = csy - c * azY(gamma);
}

void DNXUtil::IPClothoidPart(double ppx, double ppy, double ipx, double ipy, double R1, double R2,
                             double A, double pnx, double pny, double& length, double& x1,
                             double& y1, double& x2, double& y2, double& azimuth, int& code,
                             double& ox, double& oy, double& dist1, double& dist2)
{
    const Tangents t = tangentsOf(ppx, ppy, ipx, ipy, pnx, pny);
    code = t.d;
    const double r1 = std::fabs(R1), r2 = std::fabs(R2);
    const double L1 = r1 != 0.0 ? A * A / r1 : 0.0, L2 = r2 != 0.0 ? A * A / r2 : 0.0;
    const double back = getAZM(ipx, ipy, ppx, ppy), ahead = getAZM(ipx, ipy, pnx, pny);
    const int exitCode = t.d == 1 ? 11 : -11;
    ox = oy = 0.0;
    if (r1 == 0.0 && r2 == 0.0) {
        // No clothoid: a curve of no length at the intersection point.
        length = 0.0;
        x1 = x2 = ipx;
        y1 = y2 = ipy;
        azimuth = t.az1;
    } else if (r1 == 0.0) {
        const Spiral s = clothoidEnd(-r2, L2);
        const double TL = s.X - s.Y / std::tan(s.tau), TK = s.Y / std::sin(s.tau);
        x1 = ipx + TL * azX(back);
        y1 = ipy + TL * azY(back);
        x2 = ipx + TK * azX(ahead);
        y2 = ipy + TK * azY(ahead);
        length = L2;
        azimuth = t.az1;
    } else if (r2 == 0.0) {
        const Spiral s = clothoidEnd(r1, L1);
        const double TL = s.X - s.Y / std::tan(s.tau), TK = s.Y / std::sin(s.tau);
        x1 = ipx + TL * azX(ahead);
        y1 = ipy + TL * azY(ahead);
        x2 = ipx + TK * azX(back);
        y2 = ipy + TK * azY(back);
        length = L1;
        azimuth = t.az2;
        code = exitCode;
    } else {
        const Spiral s1 = clothoidEnd(r1, L1), s2 = clothoidEnd(-r2, L2);
        const double TL1 = s1.X - s1.Y / std::tan(s1.tau);
        const double TL2 = s2.X - s2.Y / std::tan(s2.tau);
        length = std::fabs(L1 - L2);
        double qx, qy, theta, reach;
        if (r1 < r2) {
            // The curvature falls along the route: the clothoid's origin
            // lies ahead, on its main tangent, which the back tangent meets
            // at Q.
            const double q = std::sin(s2.tau) * (TL1 - TL2) / std::sin(t.I);
            qx = ipx + q * azX(t.az1);
            qy = ipy + q * azY(t.az1);
            theta = t.d == 1 ? t.az1 - s1.tau : t.az1 + s1.tau;
            reach = TL1;
        } else {
            // The curvature grows: the origin lies behind, where the main
            // tangent meets the forward tangent.
            const double az3 = getAZM(pnx, pny, ipx, ipy);
            const double q = std::sin(s1.tau) * (TL2 - TL1) / std::sin(t.I);
            qx = ipx + q * azX(az3);
            qy = ipy + q * azY(az3);
            theta = t.d == 1 ? az3 + s2.tau : az3 - s2.tau;
            reach = TL2;
        }
        ox = qx + reach * azX(theta);
        oy = qy + reach * azY(theta);
        const double alpha = getAZM(ox, oy, qx, qy);
        const bool leftHanded = (r1 < r2 && t.d == 1) || (r1 >= r2 && t.d == -1);
        const double yAz = leftHanded ? alpha + kPi / 2.0 : alpha - kPi / 2.0;
        x1 = ox + s1.X * azX(alpha) + s1.Y * azX(yAz);
        y1 = oy + s1.X * azY(alpha) + s1.Y * azY(yAz);
        x2 = ox + s2.X * azX(alpha) + s2.Y * azX(yAz);
        y2 = oy + s2.X * azY(alpha) + s2.Y * azY(yAz);
        if (r1 < r2) {
            azimuth = t.az2;
            code = exitCode;
        } else {
            azimuth = t.az1;
        }
    }
    dist1 = Dist2(ppx, ppy, x1, y1);
    dist2 = Dist2(x2, y2, pnx, pny);
}
