// SurvAdjust.cpp - the plane similarity (four parameters), the space
// similarity (seven parameters) and the plane affine transformation (six
// parameters): applying them, and estimating them by least squares from
// pairs of control points.
//
// The estimations build their design matrices, normal equations and
// residuals with the shared matrix routines, in the order the results are
// specified, so that two runs on the same points give the same bits.
#include "SurvAdjust.h"

#include <cmath>
#include <new>

#include "SurvMatrix.h"

using site::Matrix;

namespace {

// Passes of the seven-parameter iteration before it gives up on data that
// does not converge; sound data needs a handful.
constexpr int kMaxHelmert7Passes = 100;

struct Rotation {
    double r[3][3];
};

// R = Rx(omega) Ry(phi) Rz(kappa).
Rotation rotation(double omega, double phi, double kappa)
{
    const double so = std::sin(omega), co = std::cos(omega);
    const double sf = std::sin(phi), cf = std::cos(phi);
    const double sk = std::sin(kappa), ck = std::cos(kappa);
    return {{{cf * ck, -cf * sk, sf},
             {co * sk + so * sf * ck, co * ck - so * sf * sk, -so * cf},
             {so * sk - co * sf * ck, so * ck + co * sf * sk, co * cf}}};
}

double dot(const double (&row)[3], double x, double y, double z)
{
    return row[0] * x + row[1] * y + row[2] * z;
}

} // namespace

int Helmert4Trans(const double p[4], double x, double y, double& X, double& Y)
{
    X = p[0] * x + p[1] * y + p[2];
    Y = -p[1] * x + p[0] * y + p[3];
    return 1;
}

int Helmert7Trans(const double p[7], double x, double y, double z, double& X, double& Y, double& Z)
{
    const Rotation R = rotation(p[1], p[2], p[3]);
    X = p[0] * dot(R.r[0], x, y, z) + p[4];
    Y = p[0] * dot(R.r[1], x, y, z) + p[5];
    Z = p[0] * dot(R.r[2], x, y, z) + p[6];
    return 1;
}

int Affine2DTrans(const double p[6], double x, double y, double& X, double& Y)
{
    X = p[0] * x + p[1] * y + p[2];
    Y = p[3] * x + p[4] * y + p[5];
    return 1;
}

int Helmert4(int n, const double* x, const double* y, const double* X, const double* Y, double p[4],
             double& sigma0, double* residuals, double* cofactors)
{
    if (n <= 1)
        return 0;
    try {
        const int m = 2 * n;
        Matrix A(m, 4), At(4, m), L(m, 1), N(4, 4), u(4, 1), est(4, 1), v(m, 1);
        for (int i = 0; i < n; ++i) {
            A.at(2 * i, 0) = x[i];
            A.at(2 * i, 1) = y[i];
            A.at(2 * i, 2) = 1.0;
            A.at(2 * i + 1, 0) = y[i];
            A.at(2 * i + 1, 1) = -x[i];
            A.at(2 * i + 1, 3) = 1.0;
            L.at(2 * i, 0) = X[i];
            L.at(2 * i + 1, 0) = Y[i];
        }
        if (site::MatTranspose(A.rows(), At.rows(), m, 4) != 0) {
            site::matrixError(L"A transpose");
            return 0;
        }
        if (site::MatMultiply(At.rows(), A.rows(), N.rows(), 4, m, m, 4) != 0) {
            site::matrixError(L"At * A");
            return 0;
        }
        if (site::MatMultiply(At.rows(), L.rows(), u.rows(), 4, m, m, 1) != 0) {
            site::matrixError(L"At * L");
            return 0;
        }
        if (!site::solveNormal(N.rows(), u.rows(), est.rows(), 4))
            return 0;
        for (int k = 0; k < 4; ++k)
            p[k] = est.at(k, 0);
        if (site::MatMultiply(A.rows(), est.rows(), v.rows(), m, 4, 4, 1) != 0) {
            site::matrixError(L"A * X");
            return 1;
        }
        if (n == 2) {
            sigma0 = 0.0; // two pairs fit exactly
        } else {
            double sum = 0.0;
            for (int k = 0; k < m; ++k) {
                const double r = v.at(k, 0) - L.at(k, 0);
                if (residuals)
                    residuals[k] = r;
                sum += r * r;
            }
            sigma0 = std::sqrt(sum / (m - 4));
        }
        if (cofactors) {
            if (site::MatInverse(N.rows(), 4, 1e-20) != 0)
                site::matrixError(L"N inverse", false);
            else
                for (int k = 0; k < 4; ++k)
                    cofactors[k] = N.at(k, k);
        }
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int Helmert(int n, const double* x, const double* y, const double* z, const double* X,
            const double* Y, const double* Z, double& p0, double& p1, double& p2, double& p3,
            double& heightShift, double& sigma0, double* residuals, double* cofactors)
{
    if (n < 2)
        return 0;
    double p[4];
    if (Helmert4(n, x, y, X, Y, p, sigma0, residuals, cofactors) == 0)
        return 0;
    p0 = p[0];
    p1 = p[1];
    p2 = p[2];
    p3 = p[3];
    double sumZ = 0.0, sumz = 0.0;
    for (int i = 0; i < n; ++i) {
        sumZ += Z[i];
        sumz += z[i];
    }
    heightShift = sumZ / n - sumz / n;
    return 1;
}

int Helmert7(int n, const double* x, const double* y, const double* z, const double* X,
             const double* Y, const double* Z, double p[7], double& sigma0)
{
    if (n <= 2)
        return 0;
    try {
        const int m = 3 * n;
        Matrix J(m, 7), Jt(7, m), K(m, 1), N(7, 7), u(7, 1), d(7, 1), v(m, 1);
        double s = 1.0, omega = 0.0, phi = 0.0, kappa = 0.0;
        double t[3] = {X[0] - x[0], Y[0] - y[0], Z[0] - z[0]};
        const double* target[3] = {X, Y, Z};
        for (int pass = 0; pass < kMaxHelmert7Passes; ++pass) {
            const Rotation R = rotation(omega, phi, kappa);
            const auto& R1 = R.r[0];
            const auto& R2 = R.r[1];
            const auto& R3 = R.r[2];
            const double so = std::sin(omega), co = std::cos(omega);
            const double sf = std::sin(phi), cf = std::cos(phi);
            const double sk = std::sin(kappa), ck = std::cos(kappa);
            for (int i = 0; i < n; ++i) {
                const double px = x[i], py = y[i], pz = z[i];
                double* rx = J.rows()[3 * i];
                double* ry = J.rows()[3 * i + 1];
                double* rz = J.rows()[3 * i + 2];
                rx[0] = dot(R1, px, py, pz);
                rx[1] = 0.0;
                rx[2] = s * (-sf * ck * px + sf * sk * py + cf * pz);
                rx[3] = s * (-cf * sk * px - cf * ck * py);
                rx[4] = 1.0;
                rx[5] = 0.0;
                rx[6] = 0.0;
                ry[0] = dot(R2, px, py, pz);
                ry[1] = -s * dot(R3, px, py, pz);
                ry[2] = s * (so * cf * ck * px - so * cf * sk * py + so * sf * pz);
                ry[3] = s * (R2[1] * px - R2[0] * py);
                ry[4] = 0.0;
                ry[5] = 1.0;
                ry[6] = 0.0;
                rz[0] = dot(R3, px, py, pz);
                rz[1] = s * dot(R2, px, py, pz);
                rz[2] = s * (-co * cf * ck * px + co * cf * sk * py - co * sf * pz);
                rz[3] = s * (R3[1] * px - R3[0] * py);
                rz[4] = 0.0;
                rz[5] = 0.0;
                rz[6] = 1.0;
                for (int c = 0; c < 3; ++c)
                    K.at(3 * i + c, 0) = target[c][i] - s * dot(R.r[c], px, py, pz) - t[c];
            }
            if (site::MatTranspose(J.rows(), Jt.rows(), m, 7) != 0) {
                site::matrixError(L"J transpose");
                return 0;
            }
            if (site::MatMultiply(Jt.rows(), J.rows(), N.rows(), 7, m, m, 7) != 0) {
                site::matrixError(L"Jt * J");
                return 0;
            }
            if (site::MatMultiply(Jt.rows(), K.rows(), u.rows(), 7, m, m, 1) != 0) {
                site::matrixError(L"Jt * K");
                return 0;
            }
            if (!site::solveNormal(N.rows(), u.rows(), d.rows(), 7))
                return 0;
            s += d.at(0, 0);
            bool converged = true;
            for (int k = 0; k < 7; ++k)
                if (!(std::fabs(d.at(k, 0)) < 1e-6))
                    converged = false;
            if (converged) {
                p[0] = s;
                p[1] = omega + d.at(1, 0);
                p[2] = phi + d.at(2, 0);
                p[3] = kappa + d.at(3, 0);
                p[4] = t[0] + d.at(4, 0);
                p[5] = t[1] + d.at(5, 0);
                p[6] = t[2] + d.at(6, 0);
                if (site::MatMultiply(J.rows(), d.rows(), v.rows(), m, 7, 7, 1) != 0) {
                    sigma0 = -1.0;
                } else {
                    double sum = 0.0;
                    for (int k = 0; k < m; ++k) {
                        const double r = v.at(k, 0) - K.at(k, 0);
                        sum += r * r;
                    }
                    sigma0 = std::sqrt(sum / (m - 7));
                }
                return 1;
            }
            omega += d.at(1, 0);
            phi += d.at(2, 0);
            kappa += d.at(3, 0);
            t[0] += d.at(4, 0);
            t[1] += d.at(5, 0);
            t[2] += d.at(6, 0);
        }
        return 0; // no convergence within the bound
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int Affine2D(int n, const double* x, const double* y, const double* X, const double* Y, double p[6])
{
    try {
        const int m = 2 * n;
        Matrix A(m, 6), At(6, m), L(m, 1), N(6, 6), u(6, 1), est(6, 1);
        for (int i = 0; i < n; ++i) {
            A.at(2 * i, 0) = x[i];
            A.at(2 * i, 1) = y[i];
            A.at(2 * i, 2) = 1.0;
            A.at(2 * i + 1, 3) = x[i];
            A.at(2 * i + 1, 4) = y[i];
            A.at(2 * i + 1, 5) = 1.0;
            L.at(2 * i, 0) = X[i];
            L.at(2 * i + 1, 0) = Y[i];
        }
        if (site::MatTranspose(A.rows(), At.rows(), m, 6) != 0) {
            site::matrixError(L"A transpose");
            return 999;
        }
        if (site::MatMultiply(At.rows(), A.rows(), N.rows(), 6, m, m, 6) != 0) {
            site::matrixError(L"At * A");
            return 999;
        }
        if (site::MatMultiply(At.rows(), L.rows(), u.rows(), 6, m, m, 1) != 0) {
            site::matrixError(L"At * L");
            return 999;
        }
        if (!site::solveNormal(N.rows(), u.rows(), est.rows(), 6))
            return 0;
        for (int k = 0; k < 6; ++k)
            p[k] = est.at(k, 0);
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}
