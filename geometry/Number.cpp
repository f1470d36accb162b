// Number.cpp - tolerant comparison, rounding, number text, trimming, the
// busy wait, sums, statistics and profile areas.
//
// Number text is produced with std::to_chars rather than the C library's
// printf family: it gives the same digits as "%f" but never depends on the
// process locale, so a host that switches LC_NUMERIC cannot turn the decimal
// point into a comma under the readers that parse this text.
#include "TrigoNumber.h"

#include "PowerOfTen.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// 2^63: the first magnitude a signed 64-bit integer cannot hold.
constexpr double kInt64Limit = 9223372036854775808.0;

template <typename Char> Char* skipBlanks(Char* text)
{
    if (!text)
        return nullptr;
    while (*text == Char(' ') || *text == Char('\t'))
        ++text;
    return text;
}

} // namespace

int Equ(double a, double b, int digits)
{
    const double tolerance = trigo::powerOfTen(-static_cast<long long>(digits));
    return std::fabs(a - b) <= tolerance ? 1 : 0;
}

double Round(double x, int digits)
{
    if (std::isnan(x))
        return x;
    const double scale = trigo::powerOfTen(digits);
    // A unit of rounding beyond the range of doubles: every finite value is
    // closer to 0 than to the first multiple of it.
    if (scale == 0.0)
        return 0.0;
    // The truncation below goes through a signed 64-bit integer, whose
    // conversion is undefined from 2^63 on. A value that large (or infinite)
    // has no decimals left at this scale, so it already is its own rounding.
    if (x >= 0.0) {
        const double shifted = x * scale + 0.5;
        if (!(shifted < kInt64Limit))
            return x;
        const auto q = static_cast<std::int64_t>(shifted);
        return static_cast<double>(q) / scale;
    }
    const double shifted = 0.5 - scale * x;
    if (!(shifted < kInt64Limit))
        return x;
    const auto q = static_cast<std::int64_t>(shifted);
    return -(static_cast<double>(q) / scale);
}

double NFormat(double x, int digits)
{
    return Round(x, digits);
}

void NFormat(wchar_t* text, std::size_t capacity, double x, int digits)
{
    if (!text || capacity == 0)
        return;
    text[0] = L'\0';
    const double rounded = Round(x, digits);

    // "%f": six decimals. 320 characters hold the longest finite double.
    char narrow[320];
    const auto [end, error] =
        std::to_chars(narrow, narrow + sizeof narrow, rounded, std::chars_format::fixed, 6);
    if (error != std::errc())
        return;
    std::size_t length = static_cast<std::size_t>(end - narrow);

    if (const char* point = static_cast<const char*>(std::memchr(narrow, '.', length))) {
        const auto before = static_cast<std::size_t>(point - narrow);
        const std::size_t decimals = digits > 0 ? static_cast<std::size_t>(digits) : 0;
        const std::size_t printed = length - before - 1;
        length = decimals == 0 ? before : before + 1 + (decimals < printed ? decimals : printed);
    }
    if (length + 1 > capacity)
        return;
    for (std::size_t i = 0; i < length; ++i)
        text[i] = static_cast<wchar_t>(narrow[i]);
    text[length] = L'\0';
}

char* LeftTrim(char* text)
{
    return skipBlanks(text);
}

const char* LeftTrim(const char* text)
{
    return skipBlanks(text);
}

wchar_t* LeftTrim(wchar_t* text)
{
    return skipBlanks(text);
}

const wchar_t* LeftTrim(const wchar_t* text)
{
    return skipBlanks(text);
}

void Delay(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    // A monotonic clock: the elapsed time is a difference of its readings,
    // which neither wraps nor jumps with the wall clock.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const auto wait = std::chrono::milliseconds(milliseconds);
    while (Clock::now() - start < wait) {
    }
}

double Sigma(const double* values, int first, int last)
{
    double sum = 0.0;
    if (!values)
        return sum;
    for (int i = first; i <= last; ++i) {
        sum += values[i];
        if (i == last) // last may be INT_MAX
            break;
    }
    return sum;
}

int CalcStatistics(const double* values, int n, double& mean, double& meanAbsoluteDeviation,
                   double& standardDeviation, double& sampleStandardDeviation,
                   double& variationPercent, double& skewness, double& kurtosis)
{
    if (!values || n < 2)
        return 1;
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += values[i];
    const double m = sum / n;

    double s2 = 0.0, s3 = 0.0, s4 = 0.0, sa = 0.0;
    for (int i = 0; i < n; ++i) {
        const double d = values[i] - m;
        const double d2 = d * d;
        s2 += d2;
        s3 += d2 * d;
        s4 += d2 * d2;
        sa += std::fabs(d);
    }
    const double variance = s2 / n;
    const double sd = std::sqrt(variance);

    mean = m;
    standardDeviation = sd;
    sampleStandardDeviation = std::sqrt(s2 / (n - 1));
    meanAbsoluteDeviation = sa / n;
    variationPercent = sd / m * 100.0;
    skewness = s3 / (n * (sd * sd * sd));
    kurtosis = s4 / (n * (variance * variance));
    return 0;
}

int trapitg(const double* stations, const double* heights, int n, double level, double& areaAbove,
            double& areaBelow)
{
    if (!stations || !heights || n < 1)
        return -1;
    // Written as "not less than" so that a station that is not a number is
    // refused too.
    for (int i = 0; i < n; ++i) {
        if (!(stations[i] < stations[i + 1]))
            return -1;
    }

    double above = 0.0, below = 0.0;
    for (int i = 0; i < n; ++i) {
        const double w = stations[i + 1] - stations[i];
        const double y0 = heights[i];
        const double y1 = heights[i + 1];
        if (y0 >= level && y1 >= level) {
            above += w / 2.0 * (y0 + y1 - 2.0 * level);
        } else if (y0 < level && y1 < level) {
            below += w / 2.0 * (2.0 * level - y0 - y1);
        } else {
            const double ymax = y0 > y1 ? y0 : y1;
            const double ymin = y0 > y1 ? y1 : y0;
            above += w / 2.0 * (ymax - level);
            below += w / 2.0 * (level - ymin);
        }
    }
    areaAbove = above;
    areaBelow = below;
    return 0;
}
