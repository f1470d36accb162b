// Predicates.cpp - the adaptive stages of the exact predicates.
//
// An expansion is a sum of doubles, nonoverlapping and ordered by increasing
// magnitude, whose exact value is the number it stands for. Each primitive
// below returns a rounded result together with its exact roundoff, so that
// sums and products of expansions are exact. Rounding must be to nearest
// and every product rounded on its own (the build turns off contraction into
// fused multiply-adds for this reason).
#include "Predicates.h"

#include <cmath>

namespace qvmesh {
namespace {

// x + y == a + b exactly, |a| >= |b|.
inline void fastTwoSum(double a, double b, double& x, double& y)
{
    x = a + b;
    double bvirt = x - a;
    y = b - bvirt;
}

inline void twoSum(double a, double b, double& x, double& y)
{
    x = a + b;
    double bvirt = x - a;
    double avirt = x - bvirt;
    double bround = b - bvirt;
    double around = a - avirt;
    y = around + bround;
}

// The roundoff of x = a - b.
inline double twoDiffTail(double a, double b, double x)
{
    double bvirt = a - x;
    double avirt = x + bvirt;
    double bround = bvirt - b;
    double around = a - avirt;
    return around + bround;
}

inline void twoDiff(double a, double b, double& x, double& y)
{
    x = a - b;
    y = twoDiffTail(a, b, x);
}

// a == hi + lo with each half of at most 26 significant bits.
inline void split(double a, double splitter, double& hi, double& lo)
{
    double c = splitter * a;
    double abig = c - a;
    hi = c - abig;
    lo = a - hi;
}

inline void twoProductPresplit(double a, double b, double bhi, double blo, double splitter,
                               double& x, double& y)
{
    x = a * b;
    double ahi, alo;
    split(a, splitter, ahi, alo);
    double err1 = x - ahi * bhi;
    double err2 = err1 - alo * bhi;
    double err3 = err2 - ahi * blo;
    y = alo * blo - err3;
}

inline void twoProduct(double a, double b, double splitter, double& x, double& y)
{
    double bhi, blo;
    split(b, splitter, bhi, blo);
    twoProductPresplit(a, b, bhi, blo, splitter, x, y);
}

// (a1 + a0) - (b1 + b0) as four components x[0..3], lowest first.
inline void twoTwoDiff(double a1, double a0, double b1, double b0, double* x)
{
    double i, j, k, l;
    twoDiff(a0, b0, i, x[0]);
    twoSum(a1, i, j, k);
    twoDiff(k, b1, l, x[1]);
    twoSum(j, l, x[3], x[2]);
}

// a * b - c * d exactly, as four components x[0..3], lowest first.
inline void twoProductDiff(double a, double b, double c, double d, double splitter, double* x)
{
    double p1, p0, q1, q0;
    twoProduct(a, b, splitter, p1, p0);
    twoProduct(c, d, splitter, q1, q0);
    twoTwoDiff(p1, p0, q1, q0, x);
}

// h = e + f with zero components dropped; h may not alias e or f. Returns
// the length of h, at least 1.
int expansionSum(int elen, const double* e, int flen, const double* f, double* h)
{
    int i = 0, j = 0, k = 0;
    auto next = [&]() {
        if (j >= flen || (i < elen && std::fabs(e[i]) <= std::fabs(f[j])))
            return e[i++];
        return f[j++];
    };
    int n = elen + flen;
    double q = next();
    double qnew, hh;
    if (n > 1) {
        fastTwoSum(next(), q, qnew, hh);
        q = qnew;
        if (hh != 0.0)
            h[k++] = hh;
    }
    for (int m = 2; m < n; ++m) {
        twoSum(q, next(), qnew, hh);
        q = qnew;
        if (hh != 0.0)
            h[k++] = hh;
    }
    if (q != 0.0 || k == 0)
        h[k++] = q;
    return k;
}

// h = e * b with zero components dropped; h may not alias e.
int scaleExpansion(int elen, const double* e, double b, double splitter, double* h)
{
    double bhi, blo;
    split(b, splitter, bhi, blo);
    double q, hh;
    int k = 0;
    twoProductPresplit(e[0], b, bhi, blo, splitter, q, hh);
    if (hh != 0.0)
        h[k++] = hh;
    for (int i = 1; i < elen; ++i) {
        double p1, p0, sum;
        twoProductPresplit(e[i], b, bhi, blo, splitter, p1, p0);
        twoSum(q, p0, sum, hh);
        if (hh != 0.0)
            h[k++] = hh;
        fastTwoSum(p1, sum, q, hh);
        if (hh != 0.0)
            h[k++] = hh;
    }
    if (q != 0.0 || k == 0)
        h[k++] = q;
    return k;
}

double estimate(int elen, const double* e)
{
    double q = e[0];
    for (int i = 1; i < elen; ++i)
        q += e[i];
    return q;
}

// h = e * f; scratch holds at least 2 * elen doubles and accum room for the
// result (2 * elen * flen doubles).
int multiplyExpansion(int elen, const double* e, int flen, const double* f, double splitter,
                      double* h, double* scratch, double* accum)
{
    int hlen = scaleExpansion(elen, e, f[0], splitter, h);
    for (int i = 1; i < flen; ++i) {
        int slen = scaleExpansion(elen, e, f[i], splitter, scratch);
        int alen = expansionSum(hlen, h, slen, scratch, accum);
        for (int k = 0; k < alen; ++k)
            h[k] = accum[k];
        hlen = alen;
    }
    return hlen;
}

int negate(int elen, double* e)
{
    for (int i = 0; i < elen; ++i)
        e[i] = -e[i];
    return elen;
}

// True when every value is an integer multiple of one power of two and the
// largest is below 2^bits of that unit (and far from underflow).
bool onSmallGrid(const double* d, int n, int bits)
{
    double m = 0.0;
    for (int i = 0; i < n; ++i)
        m = std::fmax(m, std::fabs(d[i]));
    if (m == 0.0)
        return true;
    int e;
    std::frexp(m, &e);
    if (e < -200)
        return false;
    for (int i = 0; i < n; ++i) {
        double s = std::ldexp(d[i], bits - e);
        if (s != std::trunc(s))
            return false;
    }
    return true;
}

} // namespace

Predicates::Predicates(bool plain) : plain_(plain)
{
    // Halving until 1 + epsilon rounds to 1 finds the unit roundoff, and the
    // splitter 2^ceil(p/2) + 1 grows along with it every other step.
    bool everyOther = true;
    double half = 0.5;
    double eps = 1.0, splitter = 1.0, check = 1.0, lastcheck;
    do {
        lastcheck = check;
        eps *= half;
        if (everyOther)
            splitter *= 2.0;
        everyOther = !everyOther;
        check = 1.0 + eps;
    } while (check != 1.0 && check != lastcheck);
    splitter += 1.0;
    epsilon_ = eps;
    splitter_ = splitter;
    resultErr_ = (3.0 + 8.0 * eps) * eps;
    ccwA_ = (3.0 + 16.0 * eps) * eps;
    ccwB_ = (2.0 + 12.0 * eps) * eps;
    ccwC_ = (9.0 + 64.0 * eps) * eps * eps;
    iccA_ = (10.0 + 96.0 * eps) * eps;
    iccB_ = (4.0 + 48.0 * eps) * eps;
    iccC_ = (44.0 + 576.0 * eps) * eps * eps;
    boxOrient_ = boxIncircle_ = plain_ ? 0.0 : HUGE_VAL;
}

void Predicates::setBox(double x0, double x1, double y0, double y1)
{
    if (plain_)
        return;
    // Every difference of two coordinates in the box is at most its width or
    // height (rounded up here), so each term of the permanents that bound the
    // errors of the first stage is at most the product below; the last
    // factor covers the roundings of those sums and products.
    const double margin = 1.0 + 1e-12;
    const double w = (x1 - x0) * (1.0 + 8.0 * epsilon_);
    const double h = (y1 - y0) * (1.0 + 8.0 * epsilon_);
    boxOrient_ = ccwA_ * 2.0 * w * h * margin;
    boxIncircle_ = iccA_ * 6.0 * w * h * (w * w + h * h) * margin;
}

double Predicates::orientAdapt(double ax, double ay, double bx, double by, double cx, double cy,
                               double detsum) const
{
    const double sp = splitter_;
    double acx = ax - cx, bcx = bx - cx, acy = ay - cy, bcy = by - cy;

    double b[4];
    twoProductDiff(acx, bcy, acy, bcx, sp, b);
    double det = estimate(4, b);
    double errbound = ccwB_ * detsum;
    if (det >= errbound || -det >= errbound)
        return det;

    double acxtail = twoDiffTail(ax, cx, acx);
    double bcxtail = twoDiffTail(bx, cx, bcx);
    double acytail = twoDiffTail(ay, cy, acy);
    double bcytail = twoDiffTail(by, cy, bcy);
    if (acxtail == 0.0 && acytail == 0.0 && bcxtail == 0.0 && bcytail == 0.0)
        return det;

    errbound = ccwC_ * detsum + resultErr_ * std::fabs(det);
    det += (acx * bcytail + bcy * acxtail) - (acy * bcxtail + bcx * acytail);
    if (det >= errbound || -det >= errbound)
        return det;

    double u[4];
    double c1[8], c2[12], d[16];
    twoProductDiff(acxtail, bcy, acytail, bcx, sp, u);
    int c1len = expansionSum(4, b, 4, u, c1);
    twoProductDiff(acx, bcytail, acy, bcxtail, sp, u);
    int c2len = expansionSum(c1len, c1, 4, u, c2);
    twoProductDiff(acxtail, bcytail, acytail, bcxtail, sp, u);
    int dlen = expansionSum(c2len, c2, 4, u, d);
    return d[dlen - 1];
}

double Predicates::incircleAdapt(double ax, double ay, double bx, double by, double cx, double cy,
                                 double dx, double dy, double plainDet, double permanent) const
{
    const double sp = splitter_;
    double adx = ax - dx, bdx = bx - dx, cdx = cx - dx;
    double ady = ay - dy, bdy = by - dy, cdy = cy - dy;

    // Gridded data (a lattice, points on whole or halved metres) is where
    // cocircular points are common. When the differences are exact and lie
    // on a grid of at most 2^12 steps across, every product and sum of the
    // plain evaluation is exact, and so is its result.
    if (twoDiffTail(ax, dx, adx) == 0.0 && twoDiffTail(ay, dy, ady) == 0.0 &&
        twoDiffTail(bx, dx, bdx) == 0.0 && twoDiffTail(by, dy, bdy) == 0.0 &&
        twoDiffTail(cx, dx, cdx) == 0.0 && twoDiffTail(cy, dy, cdy) == 0.0) {
        const double d[6] = {adx, ady, bdx, bdy, cdx, cdy};
        if (onSmallGrid(d, 6, 12))
            return plainDet;
    }

    // Stage B: the determinant of the rounded differences, exactly.
    double bc[4], ca[4], ab[4];
    twoProductDiff(bdx, cdy, cdx, bdy, sp, bc);
    twoProductDiff(cdx, ady, adx, cdy, sp, ca);
    twoProductDiff(adx, bdy, bdx, ady, sp, ab);

    double t8a[8], t8b[8], t16a[16], t16b[16];
    double adet[32], bdet[32], cdet[32], abdet[64], fin[96];
    auto lifted = [&](const double* m, double px, double py, double* out) {
        int xlen = scaleExpansion(4, m, px, sp, t8a);
        int xxlen = scaleExpansion(xlen, t8a, px, sp, t16a);
        int ylen = scaleExpansion(4, m, py, sp, t8b);
        int yylen = scaleExpansion(ylen, t8b, py, sp, t16b);
        return expansionSum(xxlen, t16a, yylen, t16b, out);
    };
    int alen = lifted(bc, adx, ady, adet);
    int blen = lifted(ca, bdx, bdy, bdet);
    int clen = lifted(ab, cdx, cdy, cdet);
    int ablen = expansionSum(alen, adet, blen, bdet, abdet);
    int finlen = expansionSum(ablen, abdet, clen, cdet, fin);

    double det = estimate(finlen, fin);
    double errbound = iccB_ * permanent;
    if (det >= errbound || -det >= errbound)
        return det;

    // Stage C: the differences were exact unless a tail is nonzero.
    double adxtail = twoDiffTail(ax, dx, adx);
    double adytail = twoDiffTail(ay, dy, ady);
    double bdxtail = twoDiffTail(bx, dx, bdx);
    double bdytail = twoDiffTail(by, dy, bdy);
    double cdxtail = twoDiffTail(cx, dx, cdx);
    double cdytail = twoDiffTail(cy, dy, cdy);
    if (adxtail == 0.0 && bdxtail == 0.0 && cdxtail == 0.0 && adytail == 0.0 && bdytail == 0.0 &&
        cdytail == 0.0)
        return det;

    // First-order effect of the tails: d(lift) * minor + lift * d(minor).
    errbound = iccC_ * permanent + resultErr_ * std::fabs(det);
    det += ((adx * adx + ady * ady) *
                ((bdx * cdytail + cdy * bdxtail) - (bdy * cdxtail + cdx * bdytail)) +
            2.0 * (adx * adxtail + ady * adytail) * (bdx * cdy - bdy * cdx)) +
           ((bdx * bdx + bdy * bdy) *
                ((cdx * adytail + ady * cdxtail) - (cdy * adxtail + adx * cdytail)) +
            2.0 * (bdx * bdxtail + bdy * bdytail) * (cdx * ady - cdy * adx)) +
           ((cdx * cdx + cdy * cdy) *
                ((adx * bdytail + bdy * adxtail) - (ady * bdxtail + bdx * adytail)) +
            2.0 * (cdx * cdxtail + cdy * cdytail) * (adx * bdy - ady * bdx));
    if (det >= errbound || -det >= errbound)
        return det;

    // Stage D: everything, exactly. Reached only for nearly cocircular points
    // whose differences are themselves inexact, so its cost does not matter.
    return incircleExact(ax, ay, bx, by, cx, cy, dx, dy);
}

double Predicates::incircleExact(double ax, double ay, double bx, double by, double cx, double cy,
                                 double dx, double dy) const
{
    const double sp = splitter_;
    // Each difference as a two-component expansion, lowest first.
    double adx[2], ady[2], bdx[2], bdy[2], cdx[2], cdy[2];
    twoDiff(ax, dx, adx[1], adx[0]);
    twoDiff(ay, dy, ady[1], ady[0]);
    twoDiff(bx, dx, bdx[1], bdx[0]);
    twoDiff(by, dy, bdy[1], bdy[0]);
    twoDiff(cx, dx, cdx[1], cdx[0]);
    twoDiff(cy, dy, cdy[1], cdy[0]);

    double scratch[64], accum[1024];
    // minor = px * qy - qx * py (at most 16 components)
    auto minor = [&](const double* px, const double* py, const double* qx, const double* qy,
                     double* out) {
        double m1[8], m2[8];
        int l1 = multiplyExpansion(2, px, 2, qy, sp, m1, scratch, accum);
        int l2 = multiplyExpansion(2, qx, 2, py, sp, m2, scratch, accum);
        negate(l2, m2);
        return expansionSum(l1, m1, l2, m2, out);
    };
    // lift = px^2 + py^2 (at most 16 components)
    auto lift = [&](const double* px, const double* py, double* out) {
        double m1[8], m2[8];
        int l1 = multiplyExpansion(2, px, 2, px, sp, m1, scratch, accum);
        int l2 = multiplyExpansion(2, py, 2, py, sp, m2, scratch, accum);
        return expansionSum(l1, m1, l2, m2, out);
    };
    double bc[16], ca[16], ab[16], la[16], lb[16], lc[16];
    int bclen = minor(bdx, bdy, cdx, cdy, bc);
    int calen = minor(cdx, cdy, adx, ady, ca);
    int ablen = minor(adx, ady, bdx, bdy, ab);
    int lalen = lift(adx, ady, la);
    int lblen = lift(bdx, bdy, lb);
    int lclen = lift(cdx, cdy, lc);

    double ta[512], tb[512], tc[512], tab[1024], fin[1536];
    int talen = multiplyExpansion(lalen, la, bclen, bc, sp, ta, scratch, accum);
    int tblen = multiplyExpansion(lblen, lb, calen, ca, sp, tb, scratch, accum);
    int tclen = multiplyExpansion(lclen, lc, ablen, ab, sp, tc, scratch, accum);
    int tablen = expansionSum(talen, ta, tblen, tb, tab);
    int finlen = expansionSum(tablen, tab, tclen, tc, fin);
    return fin[finlen - 1];
}

} // namespace qvmesh
