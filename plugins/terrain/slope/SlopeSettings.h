// SlopeSettings.h - what the slope commands read from and write to the
// settings file (TUVEL.ini), and the statistics every report shares.
#ifndef PLUGINS_TERRAIN_SLOPE_SLOPESETTINGS_H
#define PLUGINS_TERRAIN_SLOPE_SLOPESETTINGS_H

#include <string>
#include <vector>

class CSlopeManager;

namespace slopecmd {

// The settings file of the survey database (empty without one).
std::wstring settingsPath();

// A value of the settings file read as the profile functions read it into
// a buffer of bufferSize characters (longer values are cut); empty when
// the file, section or key is missing.
std::wstring readSetting(const std::wstring& ini, const wchar_t* section, const wchar_t* key,
                         int bufferSize = 1024);

// The default ACI colour of 5-degree slope class n: 2, 3, 4, 150, 37, 45,
// 35, 30, 1, then 10 n + 26.
int defaultClassColor(int n);
// The colour of class n from key "Color<n>" of section ClassColor: the
// leading decimal digits of the value when they give an ACI colour (1 to
// 255); the default when the key is missing, empty, not a number or out of
// range, so that an unusable value never becomes colour 0.
int readClassColor(const std::wstring& ini, int n, int bufferSize = 1024);

// Statistics of the manager with 5-degree classes; lowest and highest are
// 0 when no cell has a slope.
struct SlopeStats {
    std::vector<double> areas; // 18 classes of 5 degrees, as computed
    double total = 0.0;
    double lowest = 0.0;
    double highest = 0.0;
    double mean = 0.0;
    bool valid = false;
};
SlopeStats slopeStatistics(const CSlopeManager& manager);

// The eight report classes (under 10, 10 to 40 by 5, 40 and over) in
// entries 0 to 7, the 5-degree classes from 40 degrees on in entries 8 to
// 17, each from areas rounded to 2 decimals; total = the sum of the 18
// areas as given, rounded to 2 decimals.
std::vector<double> reportClasses(const std::vector<double>& areas, double& total);

// share in percent of part in total, rounded to 2 decimals; 0 when the
// total is not positive (an analysis without effective area).
double sharePercent(double part, double total);

// A path of the settings file (Windows form, "\\" or "/") as the file
// functions of the drawing database take it.
std::wstring filePath(const std::wstring& path);

// The radians of a slope in degrees.
double toDegrees(double radians);

// Today's local date as "%Y년 %m월 %d일".
std::wstring todayText();

} // namespace slopecmd

#endif // PLUGINS_TERRAIN_SLOPE_SLOPESETTINGS_H
