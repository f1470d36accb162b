// DnxProfile.cpp - small numbers of longitudinal profiles and of angles as
// surveyors type them: the elevation of a profile at a station, between two
// points and on a vertical curve, a profile entry row turned into absolute
// station and elevation and back, and packed degrees-minutes-seconds.
#include "DNXUtil.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <string>
#include <string_view>

#include "HostCrt.h"
#include "HostFormat.h"
#include "PlainNumber.h"
#include "Trigo2W.h"

namespace {

// Room of a profile entry text: 255 characters and the terminator.
constexpr std::size_t kEntryRoom = 256;

void writeEntry(wchar_t* text, const wchar_t* format, double value)
{
    hostFormatTo(text, kEntryRoom, format, value);
}

} // namespace

double DNXUtil::getele(const double* stations, const double* elevations, int n, double station,
                       int takeFirst)
{
    if (n < 1 || !stations || !elevations)
        return kNoValue;
    if (station < stations[0] || station > stations[n - 1])
        return kNoValue;
    int i = 0;
    while (i < n && stations[i] < station)
        ++i;
    if (i == n) // a station that is not a number compares with nothing
        return kNoValue;
    if (stations[i] == station) {
        if (i == n - 1)
            return elevations[i];
        if (stations[i + 1] == station)
            return takeFirst ? elevations[i] : elevations[i + 1];
        return elevations[i];
    }
    if (i == 0)
        return kNoValue;
    const double z0 = elevations[i - 1], z1 = elevations[i];
    if (z0 == kNoValue || z1 == kNoValue)
        return kNoValue;
    return z0 + (z1 - z0) * (station - stations[i - 1]) / (stations[i] - stations[i - 1]);
}

double DNXUtil::getele(double x1, double y1, double z1, double x2, double y2, double z2, double x,
                       double y)
{
    const double l = Dist2(x1, y1, x2, y2);
    const double m = Dist2(x1, y1, x, y);
    // Beyond the second point there is nothing to interpolate; 0 would read
    // as a valid elevation.
    if (m > l)
        return kNoValue;
    if (std::fabs(z2 - z1) < 0.001 || m < 0.001)
        return z1;
    if (std::fabs(l - m) < 0.001)
        return z2;
    return z1 + m * (z2 - z1) / l;
}

double DNXUtil::CalcVElev(double s, double s0, double s1, double z0, double z1, double g1,
                          double g2)
{
    if (s < s0 || s > s1)
        return kNoValue;
    if (g2 == 0.0)
        return z0 + (s - s0) * g1 / 100.0;
    const double back = s1 - s;
    return z1 - back * g2 / 100.0 - (g1 - g2) * back * back / (200.0 * (s1 - s0));
}

void DNXUtil::CalcLine(int stationMode, int elevationMode, double s0, double z0, double* station,
                       wchar_t* text)
{
    if (!station || !text)
        return;
    double s;
    if (stationMode == 0)
        s = s0 + *station;
    else if (stationMode == 1)
        s = *station;
    else
        return;
    double z;
    switch (elevationMode) {
    case 0:
        z = z0 + _wtof(text);
        break;
    case 1:
        z = _wtof(text);
        break;
    case 2:
        if (std::fabs(s - s0) < 0.001) {
            // No distance to climb over: only a height typed after "H".
            const wchar_t* p = text;
            while (std::iswspace(static_cast<wint_t>(*p)))
                ++p;
            if (*p != L'H' && *p != L'h')
                return;
            z = z0 + _wtof(p + 1);
        } else {
            z = z0 + (s - s0) * _wtof(text) / 100.0;
        }
        break;
    default:
        return;
    }
    *station = s;
    writeEntry(text, L"%.4f", z);
}

void DNXUtil::CalcRevLine(int stationMode, int elevationMode, double s0, double z0, double* station,
                          wchar_t* text)
{
    if (!station || !text)
        return;
    const double s = *station;
    double typed;
    if (stationMode == 0)
        typed = s - s0;
    else if (stationMode == 1)
        typed = s;
    else
        return;
    const double z = _wtof(text);
    switch (elevationMode) {
    case 0:
        writeEntry(text, L"%.4f", z - z0);
        break;
    case 1:
        writeEntry(text, L"%.4f", z);
        break;
    case 2:
        if (std::fabs(s - s0) < 0.001)
            writeEntry(text, L"H%.4f", z - z0);
        else
            writeEntry(text, L"%.4f", (z - z0) / (s - s0) * 100.0);
        break;
    default:
        break;
    }
    *station = typed;
}

double DNXUtil::DMSToDEG(double dms)
{
    if (!std::isfinite(dms))
        return dms;
    // Read from the decimal text, so that 12.3 (stored as 12.2999...) has
    // 30 whole minutes.
    const std::wstring text = hostFormat(L"%10.6f", std::fabs(dms));
    const std::wstring_view all(text);
    const std::size_t dot = all.find(L'.');
    // The text holds blanks before the degrees and digits only after them.
    const std::wstring_view whole = all.substr(0, dot);
    double degrees = 0.0, minutes = 0.0, seconds = 0.0;
    qv::text::readPlainNumber(whole, degrees);
    if (dot != std::wstring_view::npos) {
        const std::wstring_view digits = all.substr(dot + 1);
        qv::text::readPlainNumberPrefix(digits.substr(0, 2), minutes);
        if (digits.size() > 2) {
            const std::wstring_view rest = digits.substr(2);
            qv::text::readPlainNumberPrefix(rest, seconds);
            if (rest.size() > 2)
                seconds /= std::pow(10.0, static_cast<double>(rest.size() - 2));
        }
    }
    const double result = degrees + minutes / 60.0 + seconds / 3600.0;
    return dms < 0.0 ? -result : result;
}

double DNXUtil::DEGToDMS(double degrees)
{
    const double a = std::fabs(degrees);
    double d = std::trunc(a);
    const double m = (a - d) * 60.0;
    double wholeMinutes = std::trunc(m);
    double s = (m - wholeMinutes) * 60.0;
    // A whole minute reached through the rounding of the degrees (20 deg 1
    // min is 20.01666..., whose seconds come out as 59.99999...) is carried,
    // not written as 60 seconds.
    if (60.0 - s <= 1e-9 * std::max(1.0, a)) {
        s = 0.0;
        wholeMinutes += 1.0;
        if (wholeMinutes >= 60.0) {
            wholeMinutes = 0.0;
            d += 1.0;
        }
    }
    const double result = d + wholeMinutes / 100.0 + s / 10000.0;
    return degrees < 0.0 ? -result : result;
}
