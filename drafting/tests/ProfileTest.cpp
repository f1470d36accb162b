// ProfileTest.cpp - profile elevations, the vertical curve, the profile
// entry row and its reverse, and packed degrees-minutes-seconds.
#include <cmath>
#include <cwchar>
#include <string>

#include <gtest/gtest.h>

#include "DNXUtil.h"
#include "Trigo2W.h"

namespace {

// The marker for "no elevation here". It has to be an ordinary number rather than NaN, because the
// tests compare it with EXPECT_EQ and NaN does not equal itself.
constexpr double kNo = DNXUtil::kNoValue;

TEST(DnxProfile, ElevationOfAProfile)
{
    // Station 10 stands twice, which makes a vertical step from 6 to 8. The stretch before it
    // interpolates towards 6, so station 5 gives 5.5. The stretch after it starts from 8, so
    // station 15 gives 8.5 even with takeFirst set.
    const double stations[] = {0, 10, 10, 20};
    const double elevations[] = {5, 6, 8, 9};
    struct Row {
        const char* name;
        double station;
        int takeFirst;
        double expected;
    } rows[] = {
        {"the step, second elevation", 10, 0, 8}, {"the step, first elevation", 10, 1, 6},
        {"between two stations", 5, 0, 5.5},      {"after the step", 15, 1, 8.5},
        {"the first station", 0, 0, 5},           {"the last station", 20, 0, 9},
        {"beyond the end", 25, 0, kNo},           {"before the start", -0.5, 0, kNo},
        {"not a number", std::nan(""), 0, kNo},
    };
    for (const Row& r : rows)
        EXPECT_EQ(DNXUtil::getele(stations, elevations, 4, r.station, r.takeFirst), r.expected)
            << r.name;

    // A missing elevation must not enter the interpolation, so both stretches beside it yield kNo.
    // Station 20 still gives 9, since a station that is itself in the list needs no neighbour.
    const double gaps[] = {5, kNo, 9};
    const double at[] = {0, 10, 20};
    EXPECT_EQ(DNXUtil::getele(at, gaps, 3, 15, 0), kNo) << "next to a missing elevation";
    EXPECT_EQ(DNXUtil::getele(at, gaps, 3, 5, 0), kNo);
    EXPECT_EQ(DNXUtil::getele(at, gaps, 3, 10, 0), kNo) << "the missing elevation as stored";
    EXPECT_EQ(DNXUtil::getele(at, gaps, 3, 20, 0), 9.0);
    // The count decides, not the arrays: with 0 points even the stored station 0 has no elevation.
    EXPECT_EQ(DNXUtil::getele(at, gaps, 0, 0, 0), kNo) << "an empty profile";
}

TEST(DnxProfile, ElevationBetweenTwoPoints)
{
    // This overload measures the distance from the first point instead of projecting onto the
    // line. The point (3, 4) lies 5 away and gets 105, where a projection would give 103. Near an
    // end the end's own elevation is returned: 9.9995 gives 110, not 109.9995.
    struct Row {
        const char* name;
        double x, y, expected;
    } rows[] = {
        {"the middle", 5, 0, 105},
        {"the same distance beside the line", 3, 4, 105},
        {"within 0.001 of the end", 9.9995, 0, 110},
        {"within 0.001 of the start", 0.0005, 0, 100},
        {"beyond the end", 11, 0, kNo},
    };
    for (const Row& r : rows)
        EXPECT_NEAR(DNXUtil::getele(0, 0, 100, 10, 0, 110, r.x, r.y), r.expected, 1e-12) << r.name;
    // Ends that differ by less than 0.001 count as level and the first elevation is used;
    // interpolating at 7 would give 100.00035.
    EXPECT_EQ(DNXUtil::getele(0, 0, 100, 10, 0, 100.0005, 7, 0), 100.0) << "level within 0.001";
}

TEST(DnxProfile, VerticalCurve)
{
    // Grades are in percent. z0 deliberately does not fit the curve: worked back from z1, the
    // start lies at 52 + 1.6 - 2.4 = 51.2, not 50. This shows that the curve hangs on its end
    // elevation.
    const double s0 = 100, s1 = 180, z0 = 50, z1 = 52, g1 = 4, g2 = -2, L = s1 - s0;
    EXPECT_DOUBLE_EQ(DNXUtil::CalcVElev(s1, s0, s1, z0, z1, g1, g2), z1);
    EXPECT_DOUBLE_EQ(DNXUtil::CalcVElev(s0, s0, s1, z0, z1, g1, g2),
                     z1 - L * g2 / 100 - (g1 - g2) * L / 200);
    // Its grade runs from g1 at the start to g2 at the end.
    const double h = 1e-4;
    // Difference quotient in percent. Over h the grade changes by only 6 / 80 * 1e-4, far inside
    // the tolerance of 1e-3.
    auto grade = [&](double a, double b) {
        return (DNXUtil::CalcVElev(b, s0, s1, z0, z1, g1, g2) -
                DNXUtil::CalcVElev(a, s0, s1, z0, z1, g1, g2)) /
               (b - a) * 100;
    };
    EXPECT_NEAR(grade(s0, s0 + h), g1, 1e-3);
    EXPECT_NEAR(grade(s1 - h, s1), g2, 1e-3);
    // Here the elevation comes from z0 instead: 50 + 50 * 4 / 100 = 52, and z1 plays no part.
    EXPECT_DOUBLE_EQ(DNXUtil::CalcVElev(150, s0, s1, z0, z1, g1, 0), z0 + 50 * g1 / 100)
        << "a second grade of 0: the straight grade from the start";
    EXPECT_EQ(DNXUtil::CalcVElev(99, s0, s1, z0, z1, g1, g2), kNo);
    EXPECT_EQ(DNXUtil::CalcVElev(181, s0, s1, z0, z1, g1, g2), kNo);
}

TEST(DnxProfile, EntryRowAndItsReverseForEveryModePair)
{
    // The previous row at station 100, elevation 50.
    struct Row {
        const char* name;
        // Station mode 0 is a distance from the previous row, 1 a station. Elevation mode 0 is a
        // height difference, 1 an elevation, 2 a grade in percent: -2 over 20 gives 50 - 0.4 =
        // 49.6. In mode 2 a leading H or h marks a height difference, which also works over no
        // distance.
        int stationMode, elevationMode;
        double station;
        const wchar_t* typed;
        double absStation;
        const wchar_t* absElevation;
    } rows[] = {
        {"distance, height difference", 0, 0, 20, L"1.5", 120, L"51.5000"},
        {"distance, elevation", 0, 1, 20, L"48.25", 120, L"48.2500"},
        {"distance, grade", 0, 2, 20, L"-2", 120, L"49.6000"},
        {"station, height difference", 1, 0, 130, L"-0.75", 130, L"49.2500"},
        {"station, elevation", 1, 1, 130, L"47.125", 130, L"47.1250"},
        {"station, grade", 1, 2, 125, L"3", 125, L"50.7500"},
        {"distance 0, height after H", 0, 2, 0, L"H1.5", 100, L"51.5000"},
        {"station of the previous row, height after h", 1, 2, 100, L"h-2", 100, L"48.0000"},
    };
    for (const Row& r : rows) {
        wchar_t text[256];
        std::wcscpy(text, r.typed);
        double station = r.station;
        // Station and text are both input and output: the typed values are replaced by the
        // absolute ones, which the reverse call below then takes as its input.
        DNXUtil::CalcLine(r.stationMode, r.elevationMode, 100, 50, &station, text);
        EXPECT_DOUBLE_EQ(station, r.absStation) << r.name;
        EXPECT_EQ(std::wstring(text), r.absElevation) << r.name;

        DNXUtil::CalcRevLine(r.stationMode, r.elevationMode, 100, 50, &station, text);
        EXPECT_NEAR(station, r.station, 1e-12) << r.name;
        // The elevation was written with four decimals, so the typed value comes back only to
        // about that precision. The H is skipped before parsing because wcstod would stop at it
        // and return 0.
        EXPECT_NEAR(
            std::wcstod(text + (text[0] == L'H' ? 1 : 0), nullptr),
            std::wcstod(r.typed + (r.typed[0] == L'H' || r.typed[0] == L'h' ? 1 : 0), nullptr),
            1e-4)
            << r.name;
        // The reverse writes a capital H even where a small h was typed.
        if (r.typed[0] == L'H' || r.typed[0] == L'h') {
            EXPECT_EQ(text[0], L'H') << r.name;
        }
    }
    wchar_t text[256] = L"2";
    double station = 20;
    DNXUtil::CalcLine(0, 2, 0, 100, &station, text);
    EXPECT_EQ(std::wstring(text), L"100.4000");
}

TEST(DnxProfile, EntryRowsWithoutMeaningAreLeftAsTyped)
{
    struct Row {
        const char* name;
        int stationMode, elevationMode;
        // The station must stay untouched along with the text, so that a refused row is not left
        // half converted.
        double station;
        const wchar_t* typed;
    } rows[] = {
        {"unknown station mode", 2, 0, 20, L"1.5"},
        {"unknown elevation mode", 0, 3, 20, L"1.5"},
        {"a grade over no distance", 0, 2, 0, L"2"},
    };
    for (const Row& r : rows) {
        wchar_t text[256];
        std::wcscpy(text, r.typed);
        double station = r.station;
        DNXUtil::CalcLine(r.stationMode, r.elevationMode, 100, 50, &station, text);
        EXPECT_EQ(station, r.station) << r.name;
        EXPECT_EQ(std::wstring(text), r.typed) << r.name;
    }
    // The text never grows past its 256 characters.
    wchar_t text[300];
    // The filler shows any write past the limit: 1e300 with four decimals needs 306 characters, so
    // the result is cut to 255 plus the terminator at index 255, and index 256 must still hold the
    // filler.
    std::wmemset(text, L'#', 300);
    text[0] = L'1';
    text[1] = L'\0';
    double station = 0;
    DNXUtil::CalcLine(1, 0, 0, 1e300, &station, text);
    EXPECT_EQ(std::wcslen(text), 255u);
    EXPECT_EQ(text[256], L'#');
}

TEST(DnxProfile, PackedDegreesMinutesSeconds)
{
    struct Row {
        const char* name;
        // Packed form is degrees, then two digits of minutes, two of seconds and their decimals:
        // 12.345678 is 12 degrees 34 minutes 56.78 seconds. The sign covers the whole angle, so
        // -12.3 is -(12 + 30 / 60).
        double dms, degrees;
    } rows[] = {
        {"12 30", 12.3, 12.5},
        {"negative", -12.3, -12.5},
        {"12 34 56.78", 12.345678, 12 + 34 / 60.0 + 56.78 / 3600},
        {"75 minutes carry on", 12.75, 13.25},
        {"zero", 0, 0},
    };
    for (const Row& r : rows)
        EXPECT_NEAR(DNXUtil::DMSToDEG(r.dms), r.degrees, 1e-12) << r.name;
    EXPECT_TRUE(std::isnan(DNXUtil::DMSToDEG(std::nan(""))));

    EXPECT_NEAR(DNXUtil::DEGToDMS(12.5), 12.3, 1e-12);
    EXPECT_NEAR(DNXUtil::DEGToDMS(-12.5), -12.3, 1e-12);
    EXPECT_NEAR(DNXUtil::DEGToDMS(1.0 / 3600), 0.0001, 1e-12);
    EXPECT_NEAR(DNXUtil::DEGToDMS(12 + 34 / 60.0 + 56.78 / 3600), 12.345678, 1e-10);
    // There and back; 1e-6 degrees is 0.0036 seconds.
    for (double deg : {0.5, 37.5125, 123.456789, 359.999})
        EXPECT_NEAR(DNXUtil::DMSToDEG(DNXUtil::DEGToDMS(deg)), deg, 1e-6) << deg;
}

// Whole minutes and degrees reached through the rounding of the decimal
// degrees are carried, never written as 60 seconds or 60 minutes: each
// row's packed value is the one its degrees, minutes and seconds spell.
TEST(DnxAngles, DegreesToDmsCarriesSixtySeconds)
{
    // The row with 59.5 seconds guards the other side: carrying must not round a real fraction of
    // a second up to the next minute.
    const struct Row {
        double degrees;
        double dms;
    } rows[] = {
        {20 + 1 / 60.0, 20.01},
        {-(20 + 1 / 60.0), -20.01},
        {10 + 59 / 60.0, 10.59},
        {45 + 7 / 60.0, 45.07},
        {29 + 59 / 60.0 + 59.5 / 3600, 29.59595},
        {1 + 1 / 60.0 + 1 / 3600.0, 1.0101},
        {359 + 59 / 60.0, 359.59},
    };
    for (const Row& r : rows) {
        EXPECT_NEAR(DNXUtil::DEGToDMS(r.degrees), r.dms, 1e-12) << r.degrees;
        // The unqualified name is a separate function from DNXUtil's, and both must give the same
        // packed values.
        EXPECT_NEAR(DEGToDMS(r.degrees), r.dms, 1e-12) << "the geometry library's, " << r.degrees;
    }
    // Whole minutes over the circle: the seconds read 0, not 59.99...
    for (int d = 0; d < 360; d += 7)
        for (int m = 0; m < 60; ++m) {
            // With zero seconds the packed value is simply d + m / 100: 7 degrees 5 minutes is
            // 7.05, whereas a missed carry would read 7.0460.
            const double dms = DNXUtil::DEGToDMS(d + m / 60.0);
            EXPECT_NEAR(dms, d + m / 100.0, 1e-12) << d << " deg " << m << " min";
        }
}

} // namespace
