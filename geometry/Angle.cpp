// Angle.cpp - azimuths, packed DMS angles, distances, space angles and the
// reduction of a total-station observation.
#include "TrigoAngle.h"

#include "PowerOfTen.h"
#include "TrigoNumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kThreeHalvesPi = 4.71238898038469;
constexpr double kTwoPi = 6.283185307179586;

// The digits of text[first, last) as an integer; the callers hand only
// digits.
std::int64_t readDigits(const char* first, const char* last)
{
    std::int64_t value = 0;
    std::from_chars(first, last, value);
    return value;
}

} // namespace

double getAZM(double x1, double y1, double x2, double y2)
{
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const double r = std::fabs(dx) / std::fabs(dy);
    if (dy > 0.0) {
        if (dx > 0.0)
            return std::atan(r);
        if (dx < 0.0)
            return kTwoPi - std::atan(r);
        return 0.0;
    }
    if (dy < 0.0) {
        if (dx > 0.0)
            return kPi - std::atan(r);
        if (dx < 0.0)
            return kPi + std::atan(r);
        return kPi;
    }
    if (dx > 0.0)
        return kHalfPi;
    if (dx < 0.0)
        return kThreeHalvesPi;
    return 0.0;
}

double AZMToMD(double azimuth)
{
    double a = kHalfPi - azimuth;
    if (a < 0.0)
        a += kTwoPi;
    if (a > kTwoPi)
        a -= kTwoPi;
    return a;
}

double DMSToDEG(double dms)
{
    // "%14.11f" of the magnitude. The degrees are read as a double rather
    // than a 32-bit integer, so any finite magnitude converts; 330 characters
    // hold the longest such text.
    char text[330];
    const auto [end, error] =
        std::to_chars(text, text + sizeof text, std::fabs(dms), std::chars_format::fixed, 11);
    if (error != std::errc())
        return dms;
    const char* point = std::find(text, end, '.');
    if (point == end) // inf, nan
        return dms;

    double degrees = 0.0;
    std::from_chars(text, point, degrees);
    const auto minutes = static_cast<double>(readDigits(point + 1, point + 3));
    // Two digits of whole seconds and seven decimals of a second.
    const double seconds =
        static_cast<double>(readDigits(point + 3, point + 12)) / trigo::powerOfTen(7);
    const double result = degrees + minutes / 60.0 + seconds / 3600.0;
    return dms < 0.0 ? -result : result;
}

double DEGToDMS(double degrees)
{
    // Infinity and NaN have no minutes; going on would convert a NaN to an
    // integer below.
    if (!std::isfinite(degrees))
        return degrees;
    const double a = std::fabs(degrees);
    double d = std::trunc(a);
    double r = (a - d) * 60.0;
    double m = std::trunc(r);
    r = (r - m) * 60.0;
    double s = std::trunc(r);
    double f = r - s;
    f = static_cast<double>(static_cast<std::int64_t>(100.0 * f + 0.5)) / 100.0;

    if (f >= 1.0) {
        f -= 1.0;
        s += 1.0;
    }
    if (s >= 60.0) {
        s -= 60.0;
        m += 1.0;
    }
    if (m >= 60.0) {
        m -= 60.0;
        d += 1.0;
    }
    const double result = (s + f) / 10000.0 + m / 100.0 + d;
    return degrees < 0.0 ? -result : result;
}

double DEGToDMS4(double degrees)
{
    const double y = DEGToDMS(degrees);
    const double r = Round(std::fabs(y), 4);

    double result = r;
    wchar_t text[32];
    NFormat(text, r, 4);
    const wchar_t* point = nullptr;
    for (const wchar_t* c = text; *c != L'\0'; ++c) {
        if (*c == L'.') {
            point = c;
            break;
        }
    }
    // Rounding to four decimals can leave 60 seconds (the third decimal
    // "6"): carry them into the minutes and those into the degrees.
    if (point && point[1] && point[2] && point[3] && point[4] && point[3] == L'6') {
        double d = 0.0;
        for (const wchar_t* c = text; c != point; ++c)
            d = d * 10.0 + static_cast<double>(*c - L'0');
        int mmss = 0;
        for (int i = 1; i <= 4; ++i)
            mmss = mmss * 10 + static_cast<int>(point[i] - L'0');
        mmss += 40;
        if (mmss >= 6000) {
            mmss -= 6000;
            d += 1.0;
        }
        result = mmss / 10000.0 + d;
        if (result >= 360.0)
            result -= 360.0;
    }
    return y < 0.0 ? -result : result;
}

double Angle3D(double ax, double ay, double az, double vx, double vy, double vz, double bx,
               double by, double bz)
{
    const double ux = bx - vx, uy = by - vy, uz = bz - vz;
    const double wx = ax - vx, wy = ay - vy, wz = az - vz;
    const double m =
        std::sqrt(ux * ux + uy * uy + uz * uz) * std::sqrt(wx * wx + wy * wy + wz * wz);
    if (m == 0.0)
        return 0.0;
    double c = (ux * wx + uy * wy + uz * wz) / m;
    // Rounding can push the cosine of (nearly) parallel vectors just past
    // +-1; its reciprocal is as close to +-1 and inside the range.
    if (c > 1.0 || c < -1.0)
        c = 1.0 / c;
    return std::acos(c);
}

double getZenith(double x1, double y1, double z1, double x2, double y2, double z2)
{
    const double d = Dist3(x1, y1, z1, x2, y2, z2);
    // A sight of no length has no direction; call it level.
    if (d == 0.0)
        return kHalfPi;
    return std::acos(std::clamp((z2 - z1) / d, -1.0, 1.0));
}

double Dist2(double x1, double y1, double x2, double y2)
{
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    return std::sqrt(dx * dx + dy * dy);
}

double Dist3(double x1, double y1, double z1, double x2, double y2, double z2)
{
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const double dz = z2 - z1;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void CalcSHV(double x1, double y1, double z1, double x2, double y2, double z2,
             double instrumentHeight, double targetHeight, double& slopeDistance,
             double& horizontalAngle, double& zenithAngle, int digits)
{
    constexpr double kDegrees = 180.0 / kPi;
    const double dz = (z2 + targetHeight) - (z1 + instrumentHeight);
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const double sd = std::sqrt(dx * dx + dy * dy + dz * dz);
    const double zenith = sd == 0.0 ? kHalfPi : std::acos(std::clamp(dz / sd, -1.0, 1.0));

    slopeDistance = Round(sd, digits);
    horizontalAngle = Round(getAZM(x1, y1, x2, y2) * kDegrees, digits + 1);
    zenithAngle = Round(zenith * kDegrees, digits + 1);
}
