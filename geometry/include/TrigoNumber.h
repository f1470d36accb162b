// TrigoNumber.h - tolerant comparison, decimal rounding and number text,
// trimming, a busy wait, sums, descriptive statistics and profile areas.
//
// These are the numeric helpers that every library of the suite binds by
// name. All of them are stateless and reentrant.
#ifndef GEOMETRY_TRIGONUMBER_H
#define GEOMETRY_TRIGONUMBER_H

#include "Trigo2W_export.h"

#include <cstddef>

// 1 when |a - b| <= 10^-digits (digits 3 means 0.001, digits -1 means 10),
// else 0. A difference that is not a number gives 0.
TRIGO2W_EXPORT int Equ(double a, double b, int digits);

// x rounded to the given number of decimals, halves away from zero
// (2.5 -> 3, -2.5 -> -3); negative digits round to tens, hundreds and so on
// (1234.5, -2 -> 1200). A value that has no decimals left at that scale
// (|x| * 10^digits of 2^63 or more, or infinite) comes back unchanged, a
// NaN stays NaN, and rounding to a unit beyond the range of doubles gives 0.
TRIGO2W_EXPORT double Round(double x, int digits);

// The same value as Round(x, digits).
TRIGO2W_EXPORT double NFormat(double x, int digits);

// Writes x, rounded as Round does, as decimal text with at most
// min(digits, 6) decimals (no point at all for digits <= 0) into text, a
// buffer of capacity characters including the terminating zero. When the
// text does not fit, the buffer receives an empty text. Nothing is written
// when capacity is 0. The decimal point is always ".".
TRIGO2W_EXPORT void NFormat(wchar_t* text, std::size_t capacity, double x, int digits);

// NFormat into a character array whose size the compiler knows.
template <std::size_t N> inline void NFormat(wchar_t (&text)[N], double x, int digits)
{
    NFormat(text, N, x, digits);
}

// Pointer to the first character of text that is neither a space nor a tab
// (the terminating zero for a blank text); the text is not changed. A null
// text gives null.
TRIGO2W_EXPORT char* LeftTrim(char* text);
TRIGO2W_EXPORT const char* LeftTrim(const char* text);
TRIGO2W_EXPORT wchar_t* LeftTrim(wchar_t* text);
TRIGO2W_EXPORT const wchar_t* LeftTrim(const wchar_t* text);

// Busy-waits for at least the given number of milliseconds, without sleeping
// and without handling window messages. Zero or less returns at once.
TRIGO2W_EXPORT void Delay(int milliseconds);

// values[first] + ... + values[last], added in index order; 0 when
// last < first.
TRIGO2W_EXPORT double Sigma(const double* values, int first, int last);

// Descriptive statistics of values[0 .. n-1]: mean, mean absolute deviation,
// population and sample standard deviations, coefficient of variation in
// percent (standardDeviation / mean * 100), skewness S3 / (n sd^3) and
// kurtosis S4 / (n var^2), the latter not reduced by 3. Returns 0, or 1 and
// writes nothing when n < 2 or values is null. Values that are all equal
// give a skewness and kurtosis that are not numbers; a mean of 0 gives an
// infinite or undefined variation.
TRIGO2W_EXPORT int CalcStatistics(const double* values, int n, double& mean,
                                  double& meanAbsoluteDeviation, double& standardDeviation,
                                  double& sampleStandardDeviation, double& variationPercent,
                                  double& skewness, double& kurtosis);

// Cut and fill areas of a profile against a horizontal level by the
// trapezoid rule: stations (metres along the line, strictly increasing) and
// ground heights hold n + 1 values each. An interval that crosses the level
// is split without locating the crossing: it adds w/2 (ymax - level) above
// and w/2 (level - ymin) below, so its net area stays exact. A height on the
// level counts as above. Returns 0, or -1 and writes nothing when n < 1, an
// array is null or the stations do not strictly increase.
TRIGO2W_EXPORT int trapitg(const double* stations, const double* heights, int n, double level,
                           double& areaAbove, double& areaBelow);

#endif // GEOMETRY_TRIGONUMBER_H
