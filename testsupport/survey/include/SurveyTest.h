// SurveyTest.h - a running host with one new drawing and a survey database,
// for the tests of the survey, terrain and slope libraries and of the
// plug-ins: survey points made in the drawing and read back.
#ifndef TESTSUPPORT_SURVEY_SURVEYTEST_H
#define TESTSUPPORT_SURVEY_SURVEYTEST_H

#include <memory>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "CSiteWork.h"

namespace testsupport {

// Three survey points of a NEZ file: number, northing, easting, elevation,
// code.
inline constexpr const char* kThreePointsNez = "1 100.000 200.000 10.000 GND\r\n"
                                               "2 110.000 205.000 11.500 GND\r\n"
                                               "3 120.000 190.000 12.250 EP\r\n";

// HostAppTest with a survey database of the test's own, its application
// name registered in the drawing.
class SurveyTest : public HostAppTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A survey point made and listed, on the layer of its code (NOCODE
    // without one); its handle.
    std::wstring addPoint(double x, double y, double z, const wchar_t* number = L"P",
                          const wchar_t* code = L"", int attrib = 0);
    // A listed point read back from the drawing.
    SurvPoint read(const std::wstring& handle);
    // The survey points of the list, read back.
    std::vector<SurvPoint> listed();

    std::unique_ptr<CSiteWork> site;
};

} // namespace testsupport

#endif // TESTSUPPORT_SURVEY_SURVEYTEST_H
