// SurvMatrix.h - the small dense-matrix routines that the coordinate
// transformations and the traverse adjustment share, and the working
// storage they run on.
//
// A matrix is an array of row pointers, as the exported estimations take
// them: r pointers to c doubles each, a column vector r pointers to one
// double each. The routines write into matrices their caller sized and
// never allocate them.
#ifndef SITE_SURVMATRIX_H
#define SITE_SURVMATRIX_H

#include <vector>

#include "SitePrivate.h"

namespace site {

// Working storage of r x c doubles (zeros) with its row pointers. Throws
// std::bad_alloc when memory runs out; sizes below 0 count as 0.
class ZWQVSITE_FOR_TEST Matrix {
public:
    Matrix(int rows, int cols);
    Matrix(const Matrix&) = delete;
    Matrix& operator=(const Matrix&) = delete;
    double** rows() { return mRows.data(); }
    double& at(int i, int j) { return mRows[std::size_t(i)][j]; }

private:
    std::vector<double> mData;
    std::vector<double*> mRows;
};

// At[j][i] = A[i][j]. 0 done; 999 when rows or cols is not positive.
ZWQVSITE_FOR_TEST int MatTranspose(double** A, double** At, int rows, int cols);
// C = A B, each sum from 0 in the order of k. 0 done; 999 when rowsA, rowsB
// or colsB is not positive or colsA differs from rowsB.
ZWQVSITE_FOR_TEST int MatMultiply(double** A, double** B, double** C, int rowsA, int colsA,
                                  int rowsB, int colsB);
// Crout's LU decomposition with scaled partial pivoting, in place; index
// receives the pivot row of each column. A zero pivot is replaced by 1e-20.
// False when a row is entirely zero (W then partly transformed).
ZWQVSITE_FOR_TEST bool LUDecompose(double** W, int n, int* index);
// Solves with a decomposition of LUDecompose: b is the right-hand side on
// entry and the solution on return.
ZWQVSITE_FOR_TEST void LUBackSubstitute(double** W, int n, const int* index, double* b);
// Gauss-Jordan inversion in place with partial pivoting. 0 done; 1 when a
// pivot is at most tolerance in magnitude (A then partly transformed); 999
// when n is outside 2..500 or tolerance is not positive (A untouched).
ZWQVSITE_FOR_TEST int MatInverse(double** A, int n, double tolerance);

// Solves the normal equations N x = u of a least-squares estimation (N
// symmetric, n x n): false, x untouched, when N is singular to working
// precision, judged on N scaled to a unit diagonal so that the units of the
// unknowns do not matter, or when memory runs out.
ZWQVSITE_FOR_TEST bool solveNormal(double** N, double** u, double** x, int n);

// The message box of a failed matrix step: caption "Matrix error", OK
// button, no owner window; topmost unless stated.
void matrixError(const wchar_t* step, bool topmost = true);

} // namespace site

#endif // SITE_SURVMATRIX_H
