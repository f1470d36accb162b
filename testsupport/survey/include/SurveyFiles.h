// SurveyFiles.h - texts of files that the survey library and the terrain
// library read alike: files that are no coordinate list, which every point
// reader must refuse.
#ifndef TESTSUPPORT_SURVEY_SURVEYFILES_H
#define TESTSUPPORT_SURVEY_SURVEYFILES_H

#include <string>
#include <string_view>

namespace testsupport {

// ASCII text as a spreadsheet saves "Unicode text": UTF-16, little-endian
// with its byte-order mark, or big-endian without one.
inline std::string utf16Text(std::string_view ascii, bool littleEndian = true)
{
    std::string out = littleEndian ? "\xff\xfe" : "";
    for (const char c : ascii) {
        out += littleEndian ? c : '\0';
        out += littleEndian ? '\0' : c;
    }
    return out;
}

// A total-station log: a head of date and time records that read like
// points without a further record, station records, then side shots whose
// codes hold the rest of their record. The shots begin after the first 64
// lines.
inline std::string totalStationLog()
{
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += "DT,2023,05," + std::to_string(10 + i % 20) + "\nTM,09,15," +
                std::to_string(10 + i) + "\n";
    text += "JOB,SITE7\nOS,1,1.500\nBS,100,1.500\n";
    for (int i = 0; i < 200; ++i)
        text += "SS," + std::to_string(2 + i) + ",1.500," + std::to_string(8 + i % 30) +
                ".986,90.1234,271.5012,PEG\n";
    return text;
}

// A GNSS log whose fixes fill its first 80 lines; the satellites' lines
// after them read like points with further records for codes.
inline std::string gnssLog()
{
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "$GPGGA,1235" + std::to_string(10 + i) +
                ",4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\n"
                "$GPRMC,1235" +
                std::to_string(10 + i) +
                ",A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\n";
    for (int i = 0; i < 30; ++i)
        text += "$GPGSV,3," + std::to_string(1 + i % 3) +
                ",11,02,28,259,33,04,12,212,27,05,34,305,30,07,79,138,31*7F\n";
    return text;
}

} // namespace testsupport

#endif // TESTSUPPORT_SURVEY_SURVEYFILES_H
