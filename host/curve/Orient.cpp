// Orient.cpp - exact orientation of three plan points.
//
// Which side of an edge a point lies on decides inside or outside, so that
// sign must not depend on rounding. The determinant is expanded into six
// products of input coordinates, each split exactly into two doubles, and
// summed as a floating-point expansion whose leading component carries the
// exact sign. A cheap error-bounded estimate settles the common case first.
#include "CurvePrim.h"

#include <cfloat>
#include <cmath>

namespace host::curve::detail {

namespace {

inline void twoSum(double a, double b, double& s, double& e)
{
    s = a + b;
    double bv = s - a;
    double av = s - bv;
    e = (a - av) + (b - bv);
}

inline void twoProduct(double a, double b, double& p, double& e)
{
    p = a * b;
    e = std::fma(a, b, -p);
}

// Adds b to the expansion e[0..n) (increasing magnitude, non-overlapping),
// writing the result to e and returning its length (zeros dropped).
int growExpansion(double* e, int n, double b)
{
    double q = b;
    int k = 0;
    for (int i = 0; i < n; ++i) {
        double s, err;
        twoSum(q, e[i], s, err);
        if (err != 0.0)
            e[k++] = err;
        q = s;
    }
    if (q != 0.0)
        e[k++] = q;
    return k;
}

} // namespace

int orient2d(const V2& a, const V2& b, const V2& c)
{
    double l = (a.x - c.x) * (b.y - c.y), r = (a.y - c.y) * (b.x - c.x);
    double det = l - r;
    double bound = (3.3306690738754716e-16 + 1e-30) * (std::fabs(l) + std::fabs(r));
    if (det > bound)
        return 1;
    if (-det > bound)
        return -1;
    // det = ax*by - ax*cy - cx*by - ay*bx + ay*cx + cy*bx, summed exactly.
    const double terms[6][2] = {{a.x, b.y},  {-a.x, c.y}, {-c.x, b.y},
                                {-a.y, b.x}, {a.y, c.x},  {c.y, b.x}};
    double e[24];
    int n = 0;
    for (const auto& t : terms) {
        double p, err;
        twoProduct(t[0], t[1], p, err);
        n = growExpansion(e, n, err);
        n = growExpansion(e, n, p);
    }
    if (n == 0)
        return 0;
    return e[n - 1] > 0.0 ? 1 : (e[n - 1] < 0.0 ? -1 : 0);
}

} // namespace host::curve::detail
