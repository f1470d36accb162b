// SurvAdjust.cpp - the plane similarity (four parameters), the space
// similarity (seven parameters) and the plane affine transformation (six
// parameters): applying them, and estimating them by least squares from
// pairs of control points.
//
// The estimations build their design matrices, normal equations and
// residuals with the shared matrix routines, in the order the results are
// specified, so that two runs on the same points give the same bits.
#include "SurvAdjust.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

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

// The mean of n plane points (and heights); 0 for none.
struct Centroid {
    double x = 0.0, y = 0.0, z = 0.0;
    Centroid(int n, const double* xs, const double* ys, const double* zs = nullptr)
    {
        for (int i = 0; i < n; ++i) {
            x += xs[i];
            y += ys[i];
            if (zs)
                z += zs[i];
        }
        if (n > 0) {
            x /= n;
            y /= n;
            z /= n;
        }
    }
};

// Eigenvalues (w) and eigenvectors (columns of v) of the symmetric 4 x 4
// matrix a, by Jacobi rotations; a is destroyed.
void symmetricEigen4(double a[4][4], double v[4][4], double w[4])
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            v[i][j] = i == j ? 1.0 : 0.0;
    for (int sweep = 0; sweep < 64; ++sweep) {
        double off = 0.0, diag = 0.0;
        for (int i = 0; i < 4; ++i) {
            diag += a[i][i] * a[i][i];
            for (int j = i + 1; j < 4; ++j)
                off += a[i][j] * a[i][j];
        }
        if (!(off > 1e-32 * diag))
            break;
        for (int p = 0; p < 4; ++p)
            for (int q = p + 1; q < 4; ++q) {
                if (a[p][q] == 0.0)
                    continue;
                // The rotation in the plane (p, q) that clears a[p][q].
                const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
                const double t = (theta >= 0.0 ? 1.0 : -1.0) /
                                 (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                const double c = 1.0 / std::sqrt(t * t + 1.0), sn = t * c;
                for (int k = 0; k < 4; ++k) {
                    const double kp = a[k][p], kq = a[k][q];
                    a[k][p] = c * kp - sn * kq;
                    a[k][q] = sn * kp + c * kq;
                }
                for (int k = 0; k < 4; ++k) {
                    const double pk = a[p][k], qk = a[q][k];
                    a[p][k] = c * pk - sn * qk;
                    a[q][k] = sn * pk + c * qk;
                }
                for (int k = 0; k < 4; ++k) {
                    const double kp = v[k][p], kq = v[k][q];
                    v[k][p] = c * kp - sn * kq;
                    v[k][q] = sn * kp + c * kq;
                }
            }
    }
    for (int i = 0; i < 4; ++i)
        w[i] = a[i][i];
}

// The similarity (scale, and the rotation as the angles of R = Rx Ry Rz)
// that best takes the source points onto the target points, both reduced
// to their centroids (x y z per point): the rotation is Horn's unit
// quaternion, the eigenvector of the largest eigenvalue of a symmetric
// 4 x 4 matrix of the cross sums, a proper rotation whatever the turn.
// False when the source points all coincide.
bool closedFormSimilarity(int n, const double* src, const double* dst, double& s, double& omega,
                          double& phi, double& kappa)
{
    double S[3][3] = {}, norm = 0.0;
    for (int i = 0; i < n; ++i)
        for (int a = 0; a < 3; ++a) {
            norm += src[3 * i + a] * src[3 * i + a];
            for (int b = 0; b < 3; ++b)
                S[a][b] += src[3 * i + a] * dst[3 * i + b];
        }
    if (!(norm > 0.0))
        return false;
    double M[4][4] = {
        {S[0][0] + S[1][1] + S[2][2], S[1][2] - S[2][1], S[2][0] - S[0][2], S[0][1] - S[1][0]},
        {S[1][2] - S[2][1], S[0][0] - S[1][1] - S[2][2], S[0][1] + S[1][0], S[2][0] + S[0][2]},
        {S[2][0] - S[0][2], S[0][1] + S[1][0], -S[0][0] + S[1][1] - S[2][2], S[1][2] + S[2][1]},
        {S[0][1] - S[1][0], S[2][0] + S[0][2], S[1][2] + S[2][1], -S[0][0] - S[1][1] + S[2][2]}};
    double V[4][4], w[4];
    symmetricEigen4(M, V, w);
    int best = 0;
    for (int k = 1; k < 4; ++k)
        if (w[k] > w[best])
            best = k;
    const double q0 = V[0][best], q1 = V[1][best], q2 = V[2][best], q3 = V[3][best];
    const double R[3][3] = {{q0 * q0 + q1 * q1 - q2 * q2 - q3 * q3, 2.0 * (q1 * q2 - q0 * q3),
                             2.0 * (q1 * q3 + q0 * q2)},
                            {2.0 * (q1 * q2 + q0 * q3), q0 * q0 - q1 * q1 + q2 * q2 - q3 * q3,
                             2.0 * (q2 * q3 - q0 * q1)},
                            {2.0 * (q1 * q3 - q0 * q2), 2.0 * (q2 * q3 + q0 * q1),
                             q0 * q0 - q1 * q1 - q2 * q2 + q3 * q3}};
    // R = Rx(omega) Ry(phi) Rz(kappa): R[0][2] = sin(phi), and the first
    // row and the last column give kappa and omega.
    phi = std::asin(std::clamp(R[0][2], -1.0, 1.0));
    omega = std::atan2(-R[1][2], R[2][2]);
    kappa = std::atan2(-R[0][1], R[0][0]);
    double along = 0.0;
    for (int i = 0; i < n; ++i)
        for (int a = 0; a < 3; ++a)
            along += dst[3 * i + a] *
                     (R[a][0] * src[3 * i] + R[a][1] * src[3 * i + 1] + R[a][2] * src[3 * i + 2]);
    s = along / norm;
    return true;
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
        // The normal equations are formed on coordinates reduced to their
        // centroids: formed on national-grid coordinates of points a few
        // metres apart, their sums of squares lose the millimetres.
        const Centroid source(n, x, y), target(n, X, Y);
        Matrix A(m, 4), At(4, m), L(m, 1), N(4, 4), u(4, 1), est(4, 1), v(m, 1);
        for (int i = 0; i < n; ++i) {
            const double xi = x[i] - source.x, yi = y[i] - source.y;
            A.at(2 * i, 0) = xi;
            A.at(2 * i, 1) = yi;
            A.at(2 * i, 2) = 1.0;
            A.at(2 * i + 1, 0) = yi;
            A.at(2 * i + 1, 1) = -xi;
            A.at(2 * i + 1, 3) = 1.0;
            L.at(2 * i, 0) = X[i] - target.x;
            L.at(2 * i + 1, 0) = Y[i] - target.y;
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
        // Back from the centroids: X = a (x - xc) + b (y - yc) + c' + Xc.
        const double a = est.at(0, 0), b = est.at(1, 0);
        p[0] = a;
        p[1] = b;
        p[2] = est.at(2, 0) + target.x - a * source.x - b * source.y;
        p[3] = est.at(3, 0) + target.y + b * source.x - a * source.y;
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
            if (site::MatInverse(N.rows(), 4, 1e-20) != 0) {
                site::matrixError(L"N inverse", false);
            } else {
                // The parameters are (a, b, c' + Xc - a xc - b yc,
                // d' + Yc + b xc - a yc): their cofactors are the diagonal
                // of T Q T' with that linear map T.
                const double T[4][4] = {{1.0, 0.0, 0.0, 0.0},
                                        {0.0, 1.0, 0.0, 0.0},
                                        {-source.x, -source.y, 1.0, 0.0},
                                        {-source.y, source.x, 0.0, 1.0}};
                for (int k = 0; k < 4; ++k) {
                    double q = 0.0;
                    for (int i = 0; i < 4; ++i)
                        for (int j = 0; j < 4; ++j)
                            q += T[k][i] * N.at(i, j) * T[k][j];
                    cofactors[k] = q;
                }
            }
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
        // The iteration runs on coordinates reduced to their centroids,
        // where the shifts are near 0 and do not swamp the angles.
        const Centroid cs(n, x, y, z), ct(n, X, Y, Z);
        std::vector<double> src(std::size_t(3 * n)), dst(std::size_t(3 * n));
        for (int i = 0; i < n; ++i) {
            const std::size_t at = std::size_t(3 * i);
            src[at] = x[i] - cs.x;
            src[at + 1] = y[i] - cs.y;
            src[at + 2] = z[i] - cs.z;
            dst[at] = X[i] - ct.x;
            dst[at + 1] = Y[i] - ct.y;
            dst[at + 2] = Z[i] - ct.z;
        }
        // Started from the closed-form fit, every rotation converges: from
        // no rotation, a turn of more than about 100 degrees about the
        // vertical converged on its mirror image (a negative scale).
        double s = 1.0, omega = 0.0, phi = 0.0, kappa = 0.0;
        if (!closedFormSimilarity(n, src.data(), dst.data(), s, omega, phi, kappa))
            return 0;
        double t[3] = {0.0, 0.0, 0.0};
        Matrix J(m, 7), Jt(7, m), K(m, 1), N(7, 7), u(7, 1), d(7, 1), v(m, 1);
        for (int pass = 0; pass < kMaxHelmert7Passes; ++pass) {
            const Rotation R = rotation(omega, phi, kappa);
            const auto& R1 = R.r[0];
            const auto& R2 = R.r[1];
            const auto& R3 = R.r[2];
            const double so = std::sin(omega), co = std::cos(omega);
            const double sf = std::sin(phi), cf = std::cos(phi);
            const double sk = std::sin(kappa), ck = std::cos(kappa);
            for (int i = 0; i < n; ++i) {
                const std::size_t at = std::size_t(3 * i);
                const double px = src[at], py = src[at + 1], pz = src[at + 2];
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
                    K.at(3 * i + c, 0) =
                        dst[at + std::size_t(c)] - s * dot(R.r[c], px, py, pz) - t[c];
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
                // A negative scale is a mirror image: no similarity fits.
                if (!(s > 0.0))
                    return 0;
                const double fit[4] = {s, omega + d.at(1, 0), phi + d.at(2, 0), kappa + d.at(3, 0)};
                // Back from the centroids: the shift that takes the source
                // centroid where the reduced fit puts it.
                const Rotation Rf = rotation(fit[1], fit[2], fit[3]);
                const double tc[3] = {ct.x, ct.y, ct.z};
                for (int k = 0; k < 4; ++k)
                    p[k] = fit[k];
                for (int c = 0; c < 3; ++c)
                    p[4 + c] = tc[c] + t[c] + d.at(4 + c, 0) - s * dot(Rf.r[c], cs.x, cs.y, cs.z);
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
        // Reduced to the centroids, as Helmert4; no points leave the
        // transposition below to fail.
        const Centroid source(n, x, y), target(n, X, Y);
        Matrix A(m, 6), At(6, m), L(m, 1), N(6, 6), u(6, 1), est(6, 1);
        for (int i = 0; i < n; ++i) {
            A.at(2 * i, 0) = x[i] - source.x;
            A.at(2 * i, 1) = y[i] - source.y;
            A.at(2 * i, 2) = 1.0;
            A.at(2 * i + 1, 3) = x[i] - source.x;
            A.at(2 * i + 1, 4) = y[i] - source.y;
            A.at(2 * i + 1, 5) = 1.0;
            L.at(2 * i, 0) = X[i] - target.x;
            L.at(2 * i + 1, 0) = Y[i] - target.y;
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
        p[2] += target.x - p[0] * source.x - p[1] * source.y;
        p[5] += target.y - p[3] * source.x - p[4] * source.y;
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}
