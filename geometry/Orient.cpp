// Orient.cpp - the adaptive exact orientation predicate and the expansion
// arithmetic it rests on.
//
// An expansion is a sum of doubles whose components do not overlap, stored
// from the smallest magnitude up; its value is exact. The determinant is
// tried in plain floating point first with a certified error bound; only
// when the sign is in doubt do the stages B, C and D refine it, each with a
// tighter bound, and stage D is exact. Every operation below relies on each
// product and sum being rounded on its own (no fused multiply-add, no extra
// precision), which the build guarantees with -ffp-contract=off on SSE2.
#include "TrigoOrient.h"

#include <cmath>

namespace {

// The constants of the error analysis, computed once. They depend only on
// the floating-point format, so they are evaluated by the compiler: the
// loop is the one a run-time set-up would run, and no call ever has to
// check whether the set-up has happened yet (nor race another thread to it).
struct Constants {
    double epsilon;
    double splitter;
    double resultErrBound;
    double ccwErrBoundA;
    double ccwErrBoundB;
    double ccwErrBoundC;
};

constexpr Constants computeConstants()
{
    double epsilon = 1.0;
    double splitter = 1.0;
    double check = 1.0;
    double lastCheck = 0.0;
    bool everyOther = true;
    // Halve epsilon until 1 + epsilon rounds to 1 or stops changing; double
    // the splitter on every other halving, starting with the first.
    do {
        lastCheck = check;
        epsilon *= 0.5;
        if (everyOther)
            splitter *= 2.0;
        everyOther = !everyOther;
        check = 1.0 + epsilon;
    } while (check != 1.0 && check != lastCheck);
    splitter += 1.0;
    return {epsilon,
            splitter,
            (3.0 + 8.0 * epsilon) * epsilon,
            (3.0 + 16.0 * epsilon) * epsilon,
            (2.0 + 12.0 * epsilon) * epsilon,
            (9.0 + 64.0 * epsilon) * epsilon * epsilon};
}

constexpr Constants kC = computeConstants();
static_assert(kC.epsilon == 0x1p-53, "IEEE double expected");
static_assert(kC.splitter == 134217729.0, "IEEE double expected");

// --- Error-free transformations -------------------------------------------

// a + b = x + y exactly, for |a| >= |b| (or a zero).
inline void fastTwoSum(double a, double b, double& x, double& y)
{
    x = a + b;
    const double bVirtual = x - a;
    y = b - bVirtual;
}

// a + b = x + y exactly.
inline void twoSum(double a, double b, double& x, double& y)
{
    x = a + b;
    const double bVirtual = x - a;
    const double aVirtual = x - bVirtual;
    const double bRound = b - bVirtual;
    const double aRound = a - aVirtual;
    y = aRound + bRound;
}

// The rounding error y of x = fl(a - b): a - b = x + y exactly.
inline double twoDiffTail(double a, double b, double x)
{
    const double bVirtual = a - x;
    const double aVirtual = x + bVirtual;
    const double bRound = bVirtual - b;
    const double aRound = a - aVirtual;
    return aRound + bRound;
}

inline void twoDiff(double a, double b, double& x, double& y)
{
    x = a - b;
    y = twoDiffTail(a, b, x);
}

// Dekker's split: a = hi + lo, each with at most 26 significant bits.
inline void split(double a, double& hi, double& lo)
{
    const double c = kC.splitter * a;
    const double aBig = c - a;
    hi = c - aBig;
    lo = a - hi;
}

// a * b = x + y exactly.
inline void twoProduct(double a, double b, double& x, double& y)
{
    x = a * b;
    double aHi, aLo, bHi, bLo;
    split(a, aHi, aLo);
    split(b, bHi, bLo);
    const double err1 = x - aHi * bHi;
    const double err2 = err1 - aLo * bHi;
    const double err3 = err2 - aHi * bLo;
    y = aLo * bLo - err3;
}

// (a1 + a0) - b = x2 + x1 + x0 exactly.
inline void twoOneDiff(double a1, double a0, double b, double& x2, double& x1, double& x0)
{
    double i;
    twoDiff(a0, b, i, x0);
    twoSum(a1, i, x2, x1);
}

// (a1 + a0) - (b1 + b0) as a four-component expansion x[0..3], smallest
// first.
inline void twoTwoDiff(double a1, double a0, double b1, double b0, double x[4])
{
    double j, zero;
    twoOneDiff(a1, a0, b0, j, zero, x[0]);
    twoOneDiff(j, zero, b1, x[3], x[2], x[1]);
}

// a*b - c*d exactly, as a four-component expansion.
inline void productDifference(double a, double b, double c, double d, double x[4])
{
    double s1, s0, t1, t0;
    twoProduct(a, b, s1, s0);
    twoProduct(c, d, t1, t0);
    twoTwoDiff(s1, s0, t1, t0, x);
}

// h = e + f, merging the components in order of increasing magnitude and
// dropping zero components; returns the length of h, which has room for
// eLength + fLength components. An empty sum is the one component 0.
int fastExpansionSumZeroElim(int eLength, const double* e, int fLength, const double* f, double* h)
{
    int ei = 0, fi = 0, hi = 0;
    double eNow = e[0];
    double fNow = f[0];
    auto nextE = [&] { eNow = ++ei < eLength ? e[ei] : 0.0; };
    auto nextF = [&] { fNow = ++fi < fLength ? f[fi] : 0.0; };
    // Take e's component when it is the smaller in magnitude.
    auto eFirst = [&] { return (fNow > eNow) == (fNow > -eNow); };

    double q, qNew, hh;
    auto keepError = [&] {
        q = qNew;
        if (hh != 0.0)
            h[hi++] = hh;
    };
    auto absorb = [&](double component) {
        twoSum(q, component, qNew, hh);
        keepError();
    };

    if (eFirst()) {
        q = eNow;
        nextE();
    } else {
        q = fNow;
        nextF();
    }
    if (ei < eLength && fi < fLength) {
        // The first sum pairs two components of known order.
        if (eFirst()) {
            fastTwoSum(eNow, q, qNew, hh);
            nextE();
        } else {
            fastTwoSum(fNow, q, qNew, hh);
            nextF();
        }
        keepError();
        while (ei < eLength && fi < fLength) {
            if (eFirst()) {
                absorb(eNow);
                nextE();
            } else {
                absorb(fNow);
                nextF();
            }
        }
    }
    for (; ei < eLength; nextE())
        absorb(eNow);
    for (; fi < fLength; nextF())
        absorb(fNow);
    if (q != 0.0 || hi == 0)
        h[hi++] = q;
    return hi;
}

// The refinement for the triples whose sign the fast stage cannot certify.
// Kept out of line so that the fast stage stays small where it is inlined.
[[gnu::noinline]] double orientAdaptive(double x1, double y1, double x2, double y2, double x3,
                                        double y3, double detSum)
{
    const double acx = x1 - x3;
    const double bcx = x2 - x3;
    const double acy = y1 - y3;
    const double bcy = y2 - y3;

    // Stage B: the determinant of the rounded differences, exactly.
    double detLeft, detLeftTail, detRight, detRightTail;
    twoProduct(acx, bcy, detLeft, detLeftTail);
    twoProduct(acy, bcx, detRight, detRightTail);
    double b[4];
    twoTwoDiff(detLeft, detLeftTail, detRight, detRightTail, b);

    double det = b[0] + b[1] + b[2] + b[3];
    double errBound = kC.ccwErrBoundB * detSum;
    if (det >= errBound || -det >= errBound)
        return det;

    // The differences were exact: B is the exact determinant.
    const double acxTail = twoDiffTail(x1, x3, acx);
    const double bcxTail = twoDiffTail(x2, x3, bcx);
    const double acyTail = twoDiffTail(y1, y3, acy);
    const double bcyTail = twoDiffTail(y2, y3, bcy);
    if (acxTail == 0.0 && acyTail == 0.0 && bcxTail == 0.0 && bcyTail == 0.0)
        return det;

    // Stage C: first-order correction by the tails.
    errBound = kC.ccwErrBoundC * detSum + kC.resultErrBound * std::fabs(det);
    det += (acx * bcyTail + bcy * acxTail) - (acy * bcxTail + bcx * acyTail);
    if (det >= errBound || -det >= errBound)
        return det;

    // Stage D: add the three tail products exactly.
    double u[4];
    double c1[8], c2[12], d[16];
    productDifference(acxTail, bcy, acyTail, bcx, u);
    const int c1Length = fastExpansionSumZeroElim(4, b, 4, u, c1);
    productDifference(acx, bcyTail, acy, bcxTail, u);
    const int c2Length = fastExpansionSumZeroElim(c1Length, c1, 4, u, c2);
    productDifference(acxTail, bcyTail, acyTail, bcxTail, u);
    const int dLength = fastExpansionSumZeroElim(c2Length, c2, 4, u, d);
    return d[dLength - 1];
}

inline double orient(double x1, double y1, double x2, double y2, double x3, double y3)
{
    const double detLeft = (x1 - x3) * (y2 - y3);
    const double detRight = (y1 - y3) * (x2 - x3);
    const double det = detLeft - detRight;
    double detSum;

    if (detLeft > 0.0) {
        if (detRight <= 0.0)
            return det;
        detSum = detLeft + detRight;
    } else if (detLeft < 0.0) {
        if (detRight >= 0.0)
            return det;
        detSum = -detLeft - detRight;
    } else {
        return det;
    }

    const double errBound = kC.ccwErrBoundA * detSum;
    if (det >= errBound || -det >= errBound)
        return det;
    return orientAdaptive(x1, y1, x2, y2, x3, y3, detSum);
}

} // namespace

int CCW(double x1, double y1, double x2, double y2, double x3, double y3)
{
    const double det = orient(x1, y1, x2, y2, x3, y3);
    if (det > 0.0)
        return 1;
    if (det < 0.0)
        return -1;
    return 0;
}

double TriArea2(double x1, double y1, double x2, double y2, double x3, double y3)
{
    return orient(x1, y1, x2, y2, x3, y3);
}
