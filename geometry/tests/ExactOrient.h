// ExactOrient.h - an independent exact orientation test for the tests.
//
// Every double is an integer times a power of two. Bringing the six
// coordinates onto the grid of the finest of them gives integers, and when
// those stay below 2^62 the two products of the determinant fit a 128-bit
// integer exactly, so their comparison is the exact sign. This shares
// nothing with the expansion arithmetic under test.
#ifndef GEOMETRY_TESTS_EXACTORIENT_H
#define GEOMETRY_TESTS_EXACTORIENT_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

namespace trigo_test {

__extension__ typedef __int128 Int128;

// The exact sign of (x1 - x3)(y2 - y3) - (y1 - y3)(x2 - x3), or nothing when
// the coordinates span too many binades for 128 bits.
inline std::optional<int> exactOrientation(double x1, double y1, double x2, double y2, double x3,
                                           double y3)
{
    const double v[6] = {x1, y1, x2, y2, x3, y3};
    int finest = INT_MAX;
    for (double c : v) {
        if (!std::isfinite(c))
            return std::nullopt;
        if (c == 0.0)
            continue;
        int e;
        std::frexp(c, &e);
        finest = std::min(finest, e - 53); // weight of the last mantissa bit
    }
    if (finest == INT_MAX)
        return 0;
    long long n[6];
    for (int i = 0; i < 6; ++i) {
        const double scaled = std::ldexp(v[i], -finest);
        if (std::fabs(scaled) >= 0x1p62)
            return std::nullopt;
        n[i] = static_cast<long long>(scaled);
        if (static_cast<double>(n[i]) != scaled)
            return std::nullopt;
    }
    const Int128 left = Int128(n[0] - n[4]) * Int128(n[3] - n[5]);
    const Int128 right = Int128(n[1] - n[5]) * Int128(n[2] - n[4]);
    return left > right ? 1 : (left < right ? -1 : 0);
}

} // namespace trigo_test

#endif // GEOMETRY_TESTS_EXACTORIENT_H
