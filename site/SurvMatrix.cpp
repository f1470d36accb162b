// SurvMatrix.cpp - transposition, products, the LU solution of a linear
// system and the Gauss-Jordan inverse that the coordinate transformations
// and the traverse adjustment share.
//
// The matrices are small (at most a few hundred rows of the traverse's
// Jacobian), so plain loops in the order the arithmetic is specified keep
// every result reproducible to the last bit.
#include "SurvMatrix.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "HostWindow.h"
#include "SiteMessages.h"
#include "SurvAdjust.h"

namespace site {

Matrix::Matrix(int rows, int cols)
{
    const std::size_t r = rows > 0 ? std::size_t(rows) : 0;
    const std::size_t c = cols > 0 ? std::size_t(cols) : 0;
    mData.assign(r * c, 0.0);
    mRows.resize(r);
    for (std::size_t i = 0; i < r; ++i)
        mRows[i] = mData.data() + i * c;
}

int MatTranspose(double** A, double** At, int rows, int cols)
{
    if (rows <= 0 || cols <= 0)
        return 999;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            At[j][i] = A[i][j];
    return 0;
}

int MatMultiply(double** A, double** B, double** C, int rowsA, int colsA, int rowsB, int colsB)
{
    if (rowsA <= 0 || rowsB <= 0 || colsB <= 0 || colsA != rowsB)
        return 999;
    for (int i = 0; i < rowsA; ++i)
        for (int j = 0; j < colsB; ++j) {
            double sum = 0.0;
            for (int k = 0; k < colsA; ++k)
                sum += A[i][k] * B[k][j];
            C[i][j] = sum;
        }
    return 0;
}

namespace {

// LUDecompose that also reports the smallest pivot met, each measured
// against the largest magnitude of its row before the decomposition.
bool decompose(double** W, int n, int* index, double* smallestPivot)
{
    std::vector<double> scale(static_cast<std::size_t>(n), 0.0);
    for (int i = 0; i < n; ++i) {
        double big = 0.0;
        for (int j = 0; j < n; ++j)
            big = std::max(big, std::fabs(W[i][j]));
        if (!(big > 0.0))
            return false;
        scale[std::size_t(i)] = 1.0 / big;
    }
    double smallest = HUGE_VAL;
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < j; ++i) {
            double sum = W[i][j];
            for (int k = 0; k < i; ++k)
                sum -= W[i][k] * W[k][j];
            W[i][j] = sum;
        }
        double big = 0.0;
        int pivot = j;
        for (int i = j; i < n; ++i) {
            double sum = W[i][j];
            for (int k = 0; k < j; ++k)
                sum -= W[i][k] * W[k][j];
            W[i][j] = sum;
            // The last row of equal merit wins.
            const double merit = scale[std::size_t(i)] * std::fabs(sum);
            if (merit >= big) {
                big = merit;
                pivot = i;
            }
        }
        if (pivot != j) {
            std::swap(W[pivot], W[j]);
            scale[std::size_t(pivot)] = scale[std::size_t(j)];
        }
        index[j] = pivot;
        smallest = std::min(smallest, big);
        if (W[j][j] == 0.0)
            W[j][j] = 1e-20;
        if (j != n - 1) {
            const double divisor = W[j][j];
            for (int i = j + 1; i < n; ++i)
                W[i][j] /= divisor;
        }
    }
    if (smallestPivot)
        *smallestPivot = smallest;
    return true;
}

} // namespace

bool LUDecompose(double** W, int n, int* index)
{
    return decompose(W, n, index, nullptr);
}

void LUBackSubstitute(double** W, int n, const int* index, double* b)
{
    int first = -1; // the first row whose right-hand side is not zero
    for (int i = 0; i < n; ++i) {
        const int ip = index[i];
        double sum = b[ip];
        b[ip] = b[i];
        if (first >= 0) {
            for (int j = first; j < i; ++j)
                sum -= W[i][j] * b[j];
        } else if (sum != 0.0) {
            first = i;
        }
        b[i] = sum;
    }
    for (int i = n - 1; i >= 0; --i) {
        double sum = b[i];
        for (int j = i + 1; j < n; ++j)
            sum -= W[i][j] * b[j];
        b[i] = sum / W[i][i];
    }
}

int MatInverse(double** A, int n, double tolerance)
{
    if (n < 2 || n > 500 || !(tolerance > 0.0))
        return 999;
    std::vector<int> swapped(static_cast<std::size_t>(n), 0);
    for (int l = 0; l < n; ++l) {
        int pivotRow = l;
        double big = std::fabs(A[l][l]);
        for (int r = l + 1; r < n; ++r)
            if (std::fabs(A[r][l]) > big) {
                big = std::fabs(A[r][l]);
                pivotRow = r;
            }
        swapped[std::size_t(l)] = pivotRow;
        if (!(big > tolerance))
            return 1;
        if (pivotRow != l)
            std::swap(A[pivotRow], A[l]);
        const double pivot = A[l][l];
        for (int c = 0; c < n; ++c)
            A[l][c] /= pivot;
        for (int r = 0; r < n; ++r) {
            if (r == l)
                continue;
            const double f = A[r][l];
            if (f == 0.0)
                continue;
            for (int c = 0; c < n; ++c)
                if (c != l)
                    A[r][c] -= f * A[l][c];
            A[r][l] = -f / pivot;
        }
        A[l][l] = 1.0 / pivot;
    }
    // Row exchanges of the elimination are column exchanges of the inverse,
    // undone in reverse order.
    for (int l = n - 1; l >= 0; --l) {
        const int r = swapped[std::size_t(l)];
        if (r != l)
            for (int i = 0; i < n; ++i)
                std::swap(A[i][l], A[i][r]);
    }
    return 0;
}

namespace {

// Copies A (columns values of each row) and B into working storage and
// solves; with a positive threshold, a system whose smallest relative pivot
// falls below it counts as singular.
int solve(double** A, double** B, double** X, int n, int columns, double threshold)
{
    if (n < 1)
        return 0;
    try {
        Matrix work(n, n);
        std::vector<double> b(static_cast<std::size_t>(n));
        std::vector<int> index(static_cast<std::size_t>(n));
        const int copied = std::min(columns, n);
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < copied; ++j)
                work.at(i, j) = A[i][j];
            b[std::size_t(i)] = B[i][0];
        }
        double smallest = 0.0;
        if (!decompose(work.rows(), n, index.data(), &smallest) || smallest < threshold)
            return 0;
        LUBackSubstitute(work.rows(), n, index.data(), b.data());
        for (int i = 0; i < n; ++i)
            X[i][0] = b[std::size_t(i)];
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

} // namespace

bool solveNormal(double** N, double** u, double** x, int n)
{
    // Below this relative pivot the unit-diagonal matrix is singular but
    // for rounding: an exactly singular one leaves pivots of about n times
    // the machine epsilon, while the worst sound geometry seen in survey
    // use (control points spread over metres at a continent's coordinates)
    // keeps them near 1e-12.
    constexpr double kSingular = 1e-13;
    if (n < 1)
        return false;
    try {
        // Scaling rows and columns by 1/sqrt of the diagonal changes no
        // solution but makes the pivots compare the unknowns' geometry, not
        // their units (metres against unit-free scales).
        std::vector<double> d(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            if (!(N[i][i] > 0.0) || !std::isfinite(N[i][i]))
                return false;
            d[std::size_t(i)] = 1.0 / std::sqrt(N[i][i]);
        }
        Matrix scaled(n, n), rhs(n, 1), y(n, 1);
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j)
                scaled.at(i, j) = N[i][j] * d[std::size_t(i)] * d[std::size_t(j)];
            rhs.at(i, 0) = u[i][0] * d[std::size_t(i)];
        }
        if (solve(scaled.rows(), rhs.rows(), y.rows(), n, n, kSingular) != 1)
            return false;
        for (int i = 0; i < n; ++i)
            if (!std::isfinite(y.at(i, 0)))
                return false;
        // The solution itself comes from the unscaled system, as the
        // estimations specify it.
        return solve(N, u, x, n, n, 0.0) == 1;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void matrixError(const wchar_t* step, bool topmost)
{
    MessageBoxW(nullptr, step, site::kCaptionMatrixError, MB_OK | (topmost ? MB_TOPMOST : 0u));
}

} // namespace site

int LUSolveEq(double** A, double** B, double** X, int n, int columns)
{
    return site::solve(A, B, X, n, columns, 0.0);
}
