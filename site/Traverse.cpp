// Traverse.cpp - survey traverses from observed angles and distances: side
// shots, open traverses, connecting and closed traverses with their
// misclosures distributed by the compass or the transit rule, and the
// weighted least-squares adjustment of a traverse between two known
// stations with known orientations.
//
// Angles are clockwise to the forward direction: at the first station from
// the start azimuth, at every other station from the direction back to the
// previous one. So each leg's azimuth is the previous leg's plus 180 degrees
// plus the station's angle.
#include "SurvAdjust.h"

#include <cmath>
#include <new>
#include <vector>

#include "SurvMatrix.h"
#include "TrigoAngle.h"

using site::Matrix;

namespace {

constexpr double kDegToRad = 0.017453292519943295;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
constexpr int kMaxTraversePasses = 100;

double belowFullCircle(double degrees)
{
    while (degrees >= 360.0)
        degrees -= 360.0;
    return degrees;
}

// Leg azimuths in degrees from the start azimuth and the angles.
void legAzimuths(double a0, const std::vector<double>& angles, std::vector<double>& az)
{
    const std::size_t n = angles.size();
    az.resize(n);
    for (std::size_t j = 0; j < n; ++j)
        az[j] = belowFullCircle(j == 0 ? a0 + angles[0] : az[j - 1] + 180.0 + angles[j]);
}

// Rounding noise of a coordinate that should be zero is written as zero.
double clean(double v)
{
    return std::fabs(v) < 1e-10 ? 0.0 : v;
}

// Azimuth in radians from (ax, ay) to (bx, by).
double azimuth(double ax, double ay, double bx, double by)
{
    return getAZM(ax, ay, bx, by);
}

// An angle difference brought into (-pi, pi].
double wrapHalfTurn(double a)
{
    a = std::remainder(a, kTwoPi);
    return a == -kPi ? kPi : a;
}

} // namespace

int CalcTraverse(int type, double x0, double y0, double startAzimuth, int n, const double* angles,
                 const double* distances, double* xs, double* ys, double& closureX,
                 double& closureY, double& closure, double& closureRatio, double* corrections,
                 int compassRule, double xEnd, double yEnd, double endAzimuth)
{
    closureX = closureY = closure = closureRatio = 0.0;
    if (type < 1 || type > 4)
        return 1;
    const double a0 = DMSToDEG(startAzimuth);
    double aE = type == 4 ? a0 : DMSToDEG(endAzimuth);
    if (type == 4) {
        xEnd = x0;
        yEnd = y0;
    }
    if (a0 == -1.0 || (type == 3 && aE == -1.0))
        return 0; // no orientation given
    if (n < 1)
        // A traverse without legs has no last leg to close on.
        return type <= 2 ? 1 : 0;
    try {
        const std::size_t count = std::size_t(n);
        std::vector<double> beta(count), az, px(count), py(count);
        for (std::size_t j = 0; j < count; ++j)
            beta[j] = DMSToDEG(angles[j]);

        if (type == 1) {
            for (std::size_t j = 0; j < count; ++j) {
                const double a = (a0 + beta[j]) * kDegToRad;
                px[j] = x0 + std::sin(a) * distances[j];
                py[j] = y0 + std::cos(a) * distances[j];
            }
        } else {
            legAzimuths(a0, beta, az);
            double cx = x0, cy = y0;
            for (std::size_t j = 0; j < count; ++j) {
                cx += distances[j] * std::sin(az[j] * kDegToRad);
                cy += distances[j] * std::cos(az[j] * kDegToRad);
                px[j] = cx;
                py[j] = cy;
            }
        }

        if (type >= 3) {
            double w = aE - az[count - 1];
            if (w > 180.0)
                w -= 360.0;
            else if (w < -180.0)
                w += 360.0;
            for (double& b : beta)
                b += w / n;
            legAzimuths(a0, beta, az);
            std::vector<double> dX(count), dY(count);
            double sumD = 0.0, sumX = 0.0, sumY = 0.0, cx = x0, cy = y0;
            for (std::size_t j = 0; j < count; ++j) {
                dX[j] = std::sin(az[j] * kDegToRad) * distances[j];
                dY[j] = std::cos(az[j] * kDegToRad) * distances[j];
                cx += dX[j];
                cy += dY[j];
                sumD += distances[j];
                sumX += std::fabs(dX[j]);
                sumY += std::fabs(dY[j]);
            }
            if (!(sumD > 0.0))
                return 0; // legs of no length cannot carry a misclosure
            closureX = xEnd - cx;
            closureY = yEnd - cy;
            closure = std::sqrt(closureX * closureX + closureY * closureY);
            closureRatio = closure / sumD;
            double ax = x0, ay = y0;
            for (std::size_t j = 0; j < count; ++j) {
                const double byLength = distances[j] / sumD;
                // The transit rule shares a misclosure by the legs' increments
                // in that coordinate; a traverse along the other axis has none
                // to share by, and there the share by length closes it.
                const double shareX =
                    compassRule == 0 && sumX > 0.0 ? std::fabs(dX[j]) / sumX : byLength;
                const double shareY =
                    compassRule == 0 && sumY > 0.0 ? std::fabs(dY[j]) / sumY : byLength;
                const double cX = shareX * closureX, cY = shareY * closureY;
                if (corrections) {
                    corrections[2 * j] = cX;
                    corrections[2 * j + 1] = cY;
                }
                ax += dX[j] + cX;
                ay += dY[j] + cY;
                px[j] = ax;
                py[j] = ay;
            }
        }

        for (std::size_t j = 0; j < count; ++j) {
            xs[j] = clean(px[j]);
            ys[j] = clean(py[j]);
        }
        return 1;
    } catch (const std::bad_alloc&) {
        closureX = closureY = closure = closureRatio = 0.0;
        return 0;
    }
}

int Traverse(int n, double x0, double y0, double startAzimuth, double xEnd, double yEnd,
             double endAzimuth, const double* distances, const double* angles, double* xs,
             double* ys, double& sigma0, double& closureX, double& closureY, double* cofactors,
             double* residuals, double* corrections, double distanceSdConstant,
             double distanceSdPpm, double angleSd)
{
    if (n < 2)
        return 0;
    try {
        const double a0 = DMSToDEG(startAzimuth) * kDegToRad;
        const double aE = DMSToDEG(endAzimuth) * kDegToRad;
        const std::size_t legs = std::size_t(n);
        std::vector<double> beta(legs + 1);
        for (std::size_t i = 0; i <= legs; ++i)
            beta[i] = DMSToDEG(angles[i]) * kDegToRad;

        // Stations 0 .. n; 0 and n are known.
        std::vector<double> X(legs + 1), Y(legs + 1);
        X[0] = x0;
        Y[0] = y0;
        X[legs] = xEnd;
        Y[legs] = yEnd;
        double az = 0.0;
        for (std::size_t i = 0; i + 1 < legs; ++i) {
            az = i == 0 ? a0 + beta[0] : beta[i] + az + kPi;
            while (az > kTwoPi)
                az -= kTwoPi;
            X[i + 1] = X[i] + distances[i] * std::sin(az);
            Y[i + 1] = Y[i] + distances[i] * std::cos(az);
        }
        const std::vector<double> approxX(X), approxY(Y);

        const int obs = 2 * n + 1, unknowns = 2 * n - 2;
        Matrix W(obs, obs);
        for (int i = 0; i < n; ++i) {
            const double sdMm = distanceSdConstant + distanceSdPpm * distances[i] * 0.001;
            // A standard deviation of 0 would make the observation's weight
            // infinite; it is no standard deviation.
            if (!(sdMm > 0.0) || !std::isfinite(sdMm))
                return 0;
            W.at(i, i) = 1000000.0 / (sdMm * sdMm);
        }
        if (!(angleSd > 0.0) || !std::isfinite(angleSd))
            return 0;
        for (int i = n; i < obs; ++i)
            W.at(i, i) = 4.25451e10 / (angleSd * angleSd);

        // Column of a new station's X (its Y follows); -1 for a known one.
        auto column = [n](int station) {
            return station >= 1 && station < n ? 2 * (station - 1) : -1;
        };

        Matrix J(obs, unknowns), Jt(unknowns, obs), JtW(unknowns, obs), N(unknowns, unknowns);
        Matrix K(obs, 1), u(unknowns, 1), d(unknowns, 1);
        bool converged = false;
        for (int pass = 0; pass < kMaxTraversePasses && !converged; ++pass) {
            for (int r = 0; r < obs; ++r)
                for (int c = 0; c < unknowns; ++c)
                    J.at(r, c) = 0.0;
            // Distances.
            for (int i = 0; i < n; ++i) {
                const double ex = X[std::size_t(i + 1)] - X[std::size_t(i)];
                const double ey = Y[std::size_t(i + 1)] - Y[std::size_t(i)];
                const double D = std::sqrt(ex * ex + ey * ey);
                K.at(i, 0) = distances[i] - D;
                if (const int c = column(i + 1); c >= 0) {
                    J.at(i, c) = ex / D;
                    J.at(i, c + 1) = ey / D;
                }
                if (const int c = column(i); c >= 0) {
                    J.at(i, c) = -ex / D;
                    J.at(i, c + 1) = -ey / D;
                }
            }
            // Angles: forward azimuth minus backward azimuth at each station.
            auto addAzimuth = [&](int row, int from, int to, double sign) {
                const double ex = X[std::size_t(to)] - X[std::size_t(from)];
                const double ey = Y[std::size_t(to)] - Y[std::size_t(from)];
                const double S = ex * ex + ey * ey;
                if (const int c = column(to); c >= 0) {
                    J.at(row, c) += sign * ey / S;
                    J.at(row, c + 1) += sign * -ex / S;
                }
                if (const int c = column(from); c >= 0) {
                    J.at(row, c) += sign * -ey / S;
                    J.at(row, c + 1) += sign * ex / S;
                }
            };
            for (int i = 0; i <= n; ++i) {
                const std::size_t s = std::size_t(i);
                const double forward = i == n ? aE : azimuth(X[s], Y[s], X[s + 1], Y[s + 1]);
                const double backward = i == 0 ? a0 : azimuth(X[s], Y[s], X[s - 1], Y[s - 1]);
                double computed = forward - backward;
                if (computed < 0.0)
                    computed += kTwoPi;
                // An observed 359.9999 degrees against a computed 0.0001 is a
                // misclosure of 0.0002 degrees, not of a full turn.
                K.at(n + i, 0) = wrapHalfTurn(beta[s] - computed);
                if (i < n)
                    addAzimuth(n + i, i, i + 1, 1.0);
                if (i > 0)
                    addAzimuth(n + i, i, i - 1, -1.0);
            }

            if (site::MatTranspose(J.rows(), Jt.rows(), obs, unknowns) != 0) {
                site::matrixError(L"J transpose");
                return 0;
            }
            if (site::MatMultiply(Jt.rows(), W.rows(), JtW.rows(), unknowns, obs, obs, obs) != 0) {
                site::matrixError(L"Jt * W");
                return 0;
            }
            if (site::MatMultiply(JtW.rows(), J.rows(), N.rows(), unknowns, obs, obs, unknowns) !=
                0) {
                site::matrixError(L"Jt * J");
                return 0;
            }
            if (site::MatMultiply(JtW.rows(), K.rows(), u.rows(), unknowns, obs, obs, 1) != 0) {
                site::matrixError(L"JtW * K");
                return 0;
            }
            if (!site::solveNormal(N.rows(), u.rows(), d.rows(), unknowns))
                return 0;
            converged = true;
            for (int k = 0; k < n - 1; ++k) {
                const double dx = d.at(2 * k, 0), dy = d.at(2 * k + 1, 0);
                X[std::size_t(k + 1)] += dx;
                Y[std::size_t(k + 1)] += dy;
                if (std::fabs(dx) > 1e-6 || std::fabs(dy) > 1e-6)
                    converged = false;
            }
        }
        if (!converged)
            return 0;

        for (int k = 0; k < n - 1; ++k) {
            xs[k] = X[std::size_t(k + 1)];
            ys[k] = Y[std::size_t(k + 1)];
        }
        std::vector<double> v(static_cast<std::size_t>(obs));
        double weighted = 0.0;
        for (int r = 0; r < obs; ++r) {
            double jd = 0.0;
            for (int c = 0; c < unknowns; ++c)
                jd += J.at(r, c) * d.at(c, 0);
            v[std::size_t(r)] = jd - K.at(r, 0);
            weighted += W.at(r, r) * v[std::size_t(r)] * v[std::size_t(r)];
            if (residuals)
                residuals[r] = v[std::size_t(r)];
        }
        sigma0 = std::sqrt(weighted / 3.0); // 2n + 1 observations, 2n - 2 unknowns

        if (cofactors) {
            if (site::MatInverse(N.rows(), unknowns, 1e-20) != 0) {
                site::matrixError(L"N inverse", false);
                return 1;
            }
            for (int k = 0; k < unknowns; ++k)
                cofactors[k] = N.at(k, k);
        }
        if (corrections)
            for (int k = 0; k < n - 1; ++k) {
                corrections[2 * k] = X[std::size_t(k + 1)] - approxX[std::size_t(k + 1)];
                corrections[2 * k + 1] = Y[std::size_t(k + 1)] - approxY[std::size_t(k + 1)];
            }

        double cx = x0, cy = y0;
        for (int i = 0; i < n; ++i) {
            const double adjusted = beta[std::size_t(i)] + v[std::size_t(n + i)];
            az = i == 0 ? a0 + adjusted : adjusted + az + kPi;
            if (az > kTwoPi)
                az -= kTwoPi;
            cx += distances[i] * std::sin(az);
            cy += distances[i] * std::cos(az);
        }
        closureX = cx - xEnd;
        closureY = cy - yEnd;
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}
