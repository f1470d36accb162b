// SlopeSettings.cpp - settings-file values, class colours and the shared
// statistics of the slope reports.
#include "SlopeSettings.h"

#include <cmath>
#include <cwctype>

#include "CSiteWork.h"
#include "CSlopeManager.h"
#include "HostClock.h"
#include "HostFormat.h"
#include "HostPath.h"
#include "HostUi.h"
#include "HostProfile.h"
#include "SiteUtil.h"

namespace slopecmd {

std::wstring settingsPath()
{
    CSiteWork* site = GetQVMain();
    return site ? std::wstring(site->iniPath) : std::wstring();
}

std::wstring readSetting(const std::wstring& ini, const wchar_t* section, const wchar_t* key,
                         int bufferSize)
{
    if (ini.empty() || bufferSize < 1)
        return {};
    std::vector<wchar_t> buffer(std::size_t(bufferSize), L'\0');
    GetPrivateProfileStringW(section, key, L"", buffer.data(), DWORD(bufferSize), ini.c_str());
    return buffer.data();
}

int defaultClassColor(int n)
{
    static const int kFirst[] = {2, 3, 4, 150, 37, 45, 35, 30, 1};
    if (n >= 0 && n < 9)
        return kFirst[n];
    return 10 * n + 26;
}

int readClassColor(const std::wstring& ini, int n, int bufferSize)
{
    const std::wstring value =
        readSetting(ini, L"ClassColor", hostFormat(L"Color%d", n).c_str(), bufferSize);
    std::size_t at = 0;
    while (at < value.size() && std::iswspace(value[at]))
        ++at;
    long colour = 0;
    std::size_t digits = 0;
    for (; at < value.size() && value[at] >= L'0' && value[at] <= L'9' && digits < 6;
         ++at, ++digits)
        colour = colour * 10 + (value[at] - L'0');
    if (digits == 0 || colour < 1 || colour > 255)
        return defaultClassColor(n);
    return int(colour);
}

SlopeStats slopeStatistics(const CSlopeManager& manager)
{
    SlopeStats s;
    s.valid = manager.GetStatistics(5.0, s.areas, s.total, s.lowest, s.highest, s.mean);
    s.areas.resize(18, 0.0);
    if (!std::isfinite(s.mean))
        s.mean = 0.0;
    // Without a cell that has a slope the library's start values (90 and 0)
    // would be shown as the lowest and highest slope.
    if (s.lowest > s.highest)
        s.lowest = s.highest = 0.0;
    return s;
}

std::vector<double> reportClasses(const std::vector<double>& areas, double& total)
{
    std::vector<double> rounded(18, 0.0);
    for (std::size_t i = 0; i < rounded.size() && i < areas.size(); ++i)
        rounded[i] = SiteUtil::round(areas[i], 2);
    std::vector<double> out(rounded);
    out[0] = rounded[0] + rounded[1];
    for (int i = 1; i < 7; ++i)
        out[i] = rounded[i + 1];
    out[7] = 0.0;
    for (int i = 8; i < 18; ++i)
        out[7] += rounded[i];
    // The applied area is the area itself, rounded once: a sum of rounded
    // classes drifts by up to half a hundredth per class from the boundary's
    // own area (75,250.01 m² for a plot of exactly 75,250).
    double sum = 0.0;
    for (std::size_t i = 0; i < rounded.size() && i < areas.size(); ++i)
        sum += areas[i];
    total = SiteUtil::round(sum, 2);
    return out;
}

double sharePercent(double part, double total)
{
    if (!(total > 0.0))
        return 0.0;
    return SiteUtil::round(part / total * 100.0, 2);
}

std::wstring filePath(const std::wstring& path)
{
    // The bytes of the name as they are: a folder or file whose name is no
    // UTF-8 is that very one, not one named with U+FFFD.
    return hostPathToWide(hostNativePath(path));
}

double toDegrees(double radians)
{
    return radians * 180.0 / 3.14159265358979323846;
}

std::wstring todayText()
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return hostFormat(L"%04d년 %02d월 %02d일", int(now.wYear), int(now.wMonth), int(now.wDay));
}

} // namespace slopecmd
