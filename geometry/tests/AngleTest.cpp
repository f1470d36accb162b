// AngleTest.cpp - azimuths, packed DMS, distances, space angles and the
// reduction of an observation.
#include "TrigoAngle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
// The literal reads back as the double nearest to pi, so kPi / 2 is exactly the 1.5707963267948966
// compared below with no tolerance.
constexpr double kPi = 3.141592653589793;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
} // namespace

TEST(Azimuth, ClockwiseFromNorth)
{
    // Each row goes from point 1 to point 2 and expects radians growing clockwise: (0,0) to (-1,1)
    // is north-west, 315 degrees, hence 7 pi / 4 and not a negative angle. Coincident points have
    // no direction and expect 0.
    const struct {
        const char* name;
        double x1, y1, x2, y2;
        double expected;
    } cases[] = {
        {"coincident points", 0, 0, 0, 0, 0.0},
        {"north", 0, 0, 0, 1, 0.0},
        {"east", 0, 0, 1, 0, kPi / 2},
        {"south", 0, 0, 0, -1, kPi},
        {"west", 0, 0, -1, 0, 3 * kPi / 2},
        {"north-west", 0, 0, -1, 1, 7 * kPi / 4},
        {"north-east", 0, 0, 1, 1, kPi / 4},
        {"south-east", 0, 0, 1, -1, 3 * kPi / 4},
        {"south-west", 0, 0, -1, -1, 5 * kPi / 4},
        {"survey points", 200100.0, 450200.0, 200150.0, 450250.0, kPi / 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(getAZM(c.x1, c.y1, c.x2, c.y2), c.expected);
    }
    // The axis directions are exact, not merely close.
    EXPECT_EQ(getAZM(0, 0, 1, 0), 1.5707963267948966);
    EXPECT_EQ(getAZM(0, 0, 0, -1), 3.141592653589793);
    EXPECT_EQ(getAZM(0, 0, -1, 0), 4.71238898038469);
    // A coordinate that is not a number must give a plain 0, the same answer as coincident points.
    EXPECT_EQ(getAZM(kNaN, 0, 1, 1), 0.0);
}

TEST(Azimuth, ToMathematicalDirection)
{
    // The direction is pi/2 less the azimuth, brought back into one positive turn: azimuth pi
    // gives -pi/2, expected as 3 pi / 2.
    EXPECT_DOUBLE_EQ(AZMToMD(0.0), kPi / 2);
    EXPECT_DOUBLE_EQ(AZMToMD(kPi), 3 * kPi / 2);
    EXPECT_DOUBLE_EQ(AZMToMD(kPi / 2), 0.0);
    EXPECT_DOUBLE_EQ(AZMToMD(7 * kPi / 4), 3 * kPi / 4);
}

TEST(PackedDms, ToDecimalDegrees)
{
    // Packed values read as degrees, then two digits each of minutes and seconds: 37.3045 is 37 +
    // 30/60 + 45/3600 = 37.5125. The double for 37.30 lies just under 37.3, so plain truncation
    // would take 29 minutes instead of 30.
    const struct {
        const char* name;
        double dms, degrees;
    } cases[] = {
        {"minutes and seconds", 37.3045, 37.5125},
        {"negative", -12.30, -12.5},
        {"stored below its text", 37.30, 37.5},
        {"fractions of a second", 37.304512, 37.0 + 30.0 / 60 + 45.12 / 3600},
        {"whole degrees", 45.0, 45.0},
        {"beyond 32-bit degrees", 4294967296.25, 4294967296.0 + 25.0 / 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The tolerance grows with the value because doubles near 4294967296 are about 1e-6 apart,
        // too coarse for a fixed 1e-9.
        EXPECT_NEAR(DMSToDEG(c.dms), c.degrees, 1e-9 * std::fmax(1.0, std::fabs(c.degrees)));
    }
    EXPECT_TRUE(std::isinf(DMSToDEG(std::numeric_limits<double>::infinity())));
    EXPECT_TRUE(std::isnan(DMSToDEG(kNaN)));
}

TEST(PackedDms, FromDecimalDegrees)
{
    // The dms column keeps fractions of a second, dms4 rounds to whole seconds. 10°30'59.5" stays
    // 10.305950 in the first, but becomes 60 seconds in the second and carries to 10.31.
    // 359°59'59.7" carries to a full turn, which is expected as 0 and not 360.
    const struct {
        const char* name;
        double degrees, dms, dms4;
    } cases[] = {
        {"minutes and seconds", 37.5125, 37.3045, 37.3045},
        {"negative", -37.5125, -37.3045, -37.3045},
        {"just below a degree", 10.999999, 11.0, 11.0},
        {"half second carries into a minute", 10.0 + 30.0 / 60 + 59.5 / 3600, 10.305950, 10.31},
        {"negative carry", -(10.0 + 30.0 / 60 + 59.5 / 3600), -10.305950, -10.31},
        {"carry into the degrees", 10.0 + 59.0 / 60 + 59.6 / 3600, 10.595960, 11.0},
        {"carry to a full turn", 359.0 + 59.0 / 60 + 59.7 / 3600, 359.595970, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // In packed form one second is 0.0001, so 1e-9 stands for a hundred-thousandth of a
        // second.
        EXPECT_NEAR(DEGToDMS(c.degrees), c.dms, 1e-9);
        EXPECT_NEAR(DEGToDMS4(c.degrees), c.dms4, 1e-9);
    }
    EXPECT_TRUE(std::isnan(DEGToDMS(kNaN)));
    EXPECT_TRUE(std::isnan(DEGToDMS4(kNaN)));
}

TEST(SpaceAngles, AngleAtAVertexAndZenith)
{
    // The vertex is the second of the three points, between the two ends of the angle.
    EXPECT_DOUBLE_EQ(Angle3D(1, 0, 0, 0, 0, 0, 0, 1, 0), kPi / 2);
    // The arc cosine of a rounded 1 is not quite 0.
    EXPECT_NEAR(Angle3D(1, 1, 1, 0, 0, 0, 2, 2, 2), 0.0, 1e-7);
    EXPECT_DOUBLE_EQ(Angle3D(1, 0, 0, 0, 0, 0, -1, 0, 0), kPi);
    // A leg of no length has no direction and its cosine would be 0/0; an exact 0 is expected
    // instead.
    EXPECT_EQ(Angle3D(0, 0, 0, 0, 0, 0, 3, 4, 5), 0.0) << "A equals V";
    EXPECT_EQ(Angle3D(3, 4, 5, 1, 1, 1, 1, 1, 1), 0.0) << "B equals V";

    EXPECT_DOUBLE_EQ(getZenith(0, 0, 0, 0, 0, 10), 0.0);
    EXPECT_DOUBLE_EQ(getZenith(0, 0, 0, 10, 0, 0), kPi / 2);
    EXPECT_DOUBLE_EQ(getZenith(0, 0, 0, 0, 0, -3), kPi);
    EXPECT_DOUBLE_EQ(getZenith(5, 5, 5, 5, 5, 5), kPi / 2) << "no sight: level";
}

TEST(Distances, PlaneAndSpace)
{
    EXPECT_EQ(Dist2(0, 0, 3, 4), 5.0);
    EXPECT_EQ(Dist2(200003.0, 450004.0, 200000.0, 450000.0), 5.0);
    EXPECT_EQ(Dist3(1, 2, 3, 3, 5, 9), 7.0);
}

TEST(Observation, SlopeDistanceAndAngles)
{
    // The sight runs from z1 + ih to z2 + th. In the rising row that is 1.5 to 31.5, a rise of 30
    // over 40, so the slope distance is 50 and the zenith angle atan(40/30), expected rounded to
    // 53.1301 degrees.
    const struct {
        const char* name;
        double x1, y1, z1, x2, y2, z2, ih, th;
        int digits;
        double sd, hz, za;
    } cases[] = {
        {"level sight east", 0, 0, 100, 30, 0, 100, 1.5, 1.5, 3, 30.0, 90.0, 90.0},
        {"rising sight north", 0, 0, 0, 0, 40, 31.5, 1.5, 0, 3, 50.0, 0.0, 53.1301},
        {"falling sight south-west", 10, 10, 50, 0, 0, 50, 0, std::sqrt(200.0) * -1, 2, 20.0, 225.0,
         135.0},
        {"target on the instrument", 5, 5, 10, 5, 5, 11, 1, 0, 3, 0.0, 0.0, 90.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double sd = -1, hz = -1, za = -1;
        CalcSHV(c.x1, c.y1, c.z1, c.x2, c.y2, c.z2, c.ih, c.th, sd, hz, za, c.digits);
        EXPECT_DOUBLE_EQ(sd, c.sd);
        EXPECT_DOUBLE_EQ(hz, c.hz);
        EXPECT_DOUBLE_EQ(za, c.za);
    }
}
