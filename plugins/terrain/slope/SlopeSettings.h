// SlopeSettings.h - what the slope commands read from and write to the
// settings file (TUVEL.ini), the statistics every report shares, and the
// texts the commands show.
#ifndef PLUGINS_TERRAIN_SLOPE_SLOPESETTINGS_H
#define PLUGINS_TERRAIN_SLOPE_SLOPESETTINGS_H

#include <string>
#include <vector>

class CSlopeManager;

namespace slopecmd {

// Texts of the commands, kept in one place (the system's own wording).
inline constexpr const wchar_t* kMsgNoMainDb = L"\n메인 DB 가 없습니다.";
inline constexpr const wchar_t* kMsgNoTin = L"삼각망 데이타가 없습니다.";
inline constexpr const wchar_t* kMsgGridTooLarge =
    L"격자 크기 경계선 초과.\r\n격자 폭 및 높이를 조정하세요.";
inline constexpr const wchar_t* kMsgCalcFailed = L"경사도 계산 오류.";
inline constexpr const wchar_t* kMsgNoData = L"\n데이타가 없습니다.";
inline constexpr const wchar_t* kMsgNoPath = L"경로 검색 실패";
inline constexpr const wchar_t* kMsgRptFrame = L"\n조사서 틀도면 파일 경로를 확인하세요.";
inline constexpr const wchar_t* kMsgCalcFrame = L"\n분석표 틀도면 파일 경로를 확인하세요.";
inline constexpr const wchar_t* kMsgDrawFrame = L"\n분석도 틀도면 파일 경로를 확인하세요.";
inline constexpr const wchar_t* kPromptInsidePoint = L"\n영역 내부점 지정: ";
inline constexpr const wchar_t* kPromptAreaMode = L"\n옵션[일괄(A)/개별(S)]<%s>:";
inline constexpr const wchar_t* kMsgCannotCorrect =
    L"면적 보정을 할 수 없습니다.\r\n보정량이 너무 큼니다.";
inline constexpr const wchar_t* kMsgSameArea = L"현재 면적과 동일한 값입니다.";
// Our own wording for the checks the commands add.
inline constexpr const wchar_t* kMsgNotClosed = L"\n닫힌 폴리선을 선택하세요.";
inline constexpr const wchar_t* kMsgCellSize = L"격자 폭 및 높이는 0 보다 커야 합니다.";
inline constexpr const wchar_t* kMsgSlopeDwgFailed = L"\n분석도 도면을 저장하지 못했습니다: ";
inline constexpr const wchar_t* kMsgBookFailed = L"파일을 저장하지 못했습니다.\r\n";
inline constexpr const wchar_t* kMsgTextSize = L"글자 크기는 0 보다 큰 숫자로 입력하세요.";
inline constexpr const wchar_t* kMsgAreaNumber = L"신청 면적은 숫자로 입력하세요.";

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
// 17, each from areas rounded to 2 decimals; total = sum of entries 0..7.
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
