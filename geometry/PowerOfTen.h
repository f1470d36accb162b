// PowerOfTen.h - 10^k as the numeric functions of the library form it.
//
// Rounding, tolerances and the packed-angle conversions all take their
// powers of ten from here, by square-and-multiply over the bits of |k|, so
// that a scale and the tolerance derived from it agree to the last bit.
#ifndef GEOMETRY_POWEROFTEN_H
#define GEOMETRY_POWEROFTEN_H

namespace trigo {

// 10^k; for negative k the reciprocal of 10^|k|. Overflows to infinity
// (and underflows to 0) beyond the range of doubles.
inline double powerOfTen(long long k)
{
    unsigned long long n =
        k < 0 ? 0ULL - static_cast<unsigned long long>(k) : static_cast<unsigned long long>(k);
    double result = 1.0;
    double base = 10.0;
    while (n != 0) {
        if (n & 1ULL)
            result *= base;
        n >>= 1;
        if (n != 0)
            base *= base;
    }
    return k < 0 ? 1.0 / result : result;
}

} // namespace trigo

#endif // GEOMETRY_POWEROFTEN_H
