// TransitionTest.cpp - clothoid and cubic-parabola transitions: their
// points, the tangent search and the fits to a circle and to a point.
#include "TrigoTransition.h"

#include "MessageRecorder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;

// The clothoid R = 100, L = 50 (A^2 = 5000) ends, in its local frame, at
// (49.6884..., 4.1481...); the cubic parabola R = 100, X = 50 (length
// 50.3125) at (50, 4.1666...).
constexpr double kClothoidX = 49.688403;
constexpr double kClothoidY = 4.148102;
constexpr double kCubicY = 2500.0 / 600.0;

} // namespace

TEST(TransitionEndPoint, ClothoidLaidAlongATangent)
{
    const struct {
        const char* name;
        double x0, y0, xt, yt, radius, length;
        double x, y;
    } cases[] = {
        {"right turn from north", 0, 0, 0, 1, 100, 50, kClothoidY, kClothoidX},
        {"left turn from north", 0, 0, 0, 1, -100, 50, -kClothoidY, kClothoidX},
        {"right turn from east", 10, 20, 30, 20, 100, 50, 10 + kClothoidX, 20 - kClothoidY},
        {"no length", 3, 4, 3, 5, 100, 0.0005, 3, 4},
        {"survey-sized start", 200000.0, 450000.0, 200000.0, 450100.0, 100, 50,
         200000.0 + kClothoidY, 450000.0 + kClothoidX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double x, y;
        CalcBCC(c.x0, c.y0, c.xt, c.yt, c.radius, c.length, x, y);
        EXPECT_NEAR(x, c.x, 1e-6);
        EXPECT_NEAR(y, c.y, 1e-6);
    }
}

TEST(TransitionEndPoint, LocalFrames)
{
    double x, y;
    CalcBCCLocal(9, 9, 9, 9, 100, 50, x, y);
    EXPECT_NEAR(x, kClothoidX, 1e-6);
    EXPECT_NEAR(y, kClothoidY, 1e-6);
    CalcBCCLocal(0, 0, 0, 0, -100, 50, x, y);
    EXPECT_NEAR(y, kClothoidY, 1e-6) << "the sign of the radius is not used";
    CalcBCCLocal(0, 0, 0, 0, 100, -0.001, x, y);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);

    CalcBCCLocalCu(0, 0, 0, 0, 100, 50.3125, 50, x, y);
    EXPECT_NEAR(x, 50.0, 1e-4);
    EXPECT_NEAR(y, -kCubicY, 1e-4);
}

TEST(TransitionEndPoint, CubicParabolaLaidAlongATangent)
{
    const struct {
        const char* name;
        double radius, length;
        double x, y;
    } cases[] = {
        {"right turn", 100, 50.3125, kCubicY, 50},
        {"left turn", -100, 50.3125, -kCubicY, 50},
        {"no length", 100, 0.001, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double x, y;
        CalcBCCCu(0, 0, 0, 10, c.radius, c.length, 50, x, y);
        EXPECT_NEAR(x, c.x, 1e-4);
        EXPECT_NEAR(y, c.y, 1e-4);
    }
}

TEST(TransitionEndPoint, StandardPosition)
{
    double x = -9, y = -9, azimuth = -9, A = -9;
    ASSERT_EQ(CalcStdClothoid(100, 50, x, y, azimuth, A), 1);
    EXPECT_NEAR(A, std::sqrt(5000.0), 1e-12);
    EXPECT_NEAR(azimuth, kPi / 2 + 0.25, 1e-12);
    EXPECT_NEAR(x, kClothoidX, 1e-6);
    EXPECT_NEAR(y, -kClothoidY, 1e-6);
    ASSERT_EQ(CalcStdClothoid(-100, 50, x, y, azimuth, A), 1);
    EXPECT_NEAR(y, kClothoidY, 1e-6) << "a left turn heads north of east";

    x = y = azimuth = A = -9;
    EXPECT_EQ(CalcStdClothoid(0, 50, x, y, azimuth, A), 0);
    EXPECT_EQ(x, -9);
    EXPECT_EQ(A, -9);

    double endAbscissa = 50; // start of the abscissa iteration
    ASSERT_EQ(CalcStdCubic(100, 50.3125, x, y, azimuth, endAbscissa), 1);
    EXPECT_NEAR(endAbscissa, 50.0, 1e-4);
    EXPECT_NEAR(x, 50.0, 1e-4);
    EXPECT_NEAR(y, -kCubicY, 1e-4);
    EXPECT_NEAR(azimuth, kPi / 2 + 0.25, 1e-5);
    endAbscissa = 7;
    EXPECT_EQ(CalcStdCubic(100, 0, x, y, azimuth, endAbscissa), 0);
    EXPECT_EQ(endAbscissa, 7);
}

TEST(ClothoidPiece, PointsAndTangentsAlongThePiece)
{
    // A piece from a straight into R = 100 heading north: its end is the
    // clothoid end point above, its tangent turned by L/(2R) = 0.25.
    const double A = std::sqrt(5000.0);
    const struct {
        const char* name;
        int direction;
        double distance;
        double x, y, tangent;
    } cases[] = {
        {"start", 1, 0, 0, 0, 0},
        {"end", 1, 50, kClothoidY, kClothoidX, 0.25},
        // Traced back from its end point (0, 0), which is reached heading
        // north: an exit spiral from the right-turning curve.
        {"traced back from the end", -1, 50, kClothoidY, -kClothoidX, -0.25},
        {"traced back, no distance", -1, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double x, y, tangent;
        CalcClothCoord(0, 0, 0, 0, 1e30, 100, A, 0.0, c.direction, c.distance, x, y, tangent);
        EXPECT_NEAR(x, c.x, 1e-6);
        EXPECT_NEAR(y, c.y, 1e-6);
        EXPECT_NEAR(tangent, c.tangent, 1e-12);
    }
}

TEST(ClothoidPiece, PieceBetweenTwoRadiiFollowsTheWholeClothoid)
{
    // The clothoid A' = 100 from a straight heading north reaches R = 200
    // at s = 50 and R = 100 at s = 100. The piece between those radii
    // (length 50, so A^2 = 50 * 100) must run along the same curve: the
    // positions and the tangents of both agree.
    const double whole = 100.0;
    double sx, sy, startTangent;
    CalcClothCoord(0, 0, 0, 0, 1e30, 100, whole, 0.0, 1, 50, sx, sy, startTangent);
    for (double d : {0.0, 20.0, 50.0}) {
        SCOPED_TRACE(d);
        double x, y, tangent, wx, wy, wTangent;
        CalcClothCoord(sx, sy, 0, 0, 200, 100, std::sqrt(5000.0), startTangent, 1, d, x, y,
                       tangent);
        CalcClothCoord(0, 0, 0, 0, 1e30, 100, whole, 0.0, 1, 50 + d, wx, wy, wTangent);
        EXPECT_NEAR(x, wx, 1e-9);
        EXPECT_NEAR(y, wy, 1e-9);
        EXPECT_NEAR(tangent, wTangent, 1e-12);
        EXPECT_NEAR(tangent, (50 + d) * (50 + d) / 20000.0, 1e-12);
    }
}

TEST(ClothoidTangent, FromAPointOnATangentLine)
{
    const double A = std::sqrt(5000.0);
    double qx, qy, tau;
    CalcClothCoord(0, 0, 0, 0, 1e30, 100, A, 0.0, 1, 35, qx, qy, tau);
    const double px = qx + 20 * std::sin(tau), py = qy + 20 * std::cos(tau);

    trigo_test::MessageRecorder recorder;
    double x = -99, y = -99;
    ASSERT_EQ(TangentToClothoid(px, py, 0, 0, 0, 0, 1e30, 100, A, 0.0, 1, &x, &y), 1);
    EXPECT_NEAR(x, qx, 1e-2);
    EXPECT_NEAR(y, qy, 1e-2);
    EXPECT_EQ(TangentToClothoid(px, py, 0, 0, 0, 0, 1e30, 100, A, 0.0, 1, nullptr, nullptr), 1)
        << "the outputs may be left out";
    EXPECT_TRUE(recorder.boxes().empty());
}

TEST(ClothoidTangent, FailuresAreReported)
{
    // Points on the tangent at arc length s of the clothoid into R = 100.
    auto onTangent = [](double A, double s, double& px, double& py) {
        double qx, qy, tau;
        CalcClothCoord(0, 0, 0, 0, 1e30, 100, A, 0.0, 1, s, qx, qy, tau);
        px = qx + 20 * std::sin(tau);
        py = qy + 20 * std::cos(tau);
    };
    const double shortPiece = std::sqrt(1000.0), longPiece = std::sqrt(5000.0);
    double beyondX, beyondY;
    onTangent(shortPiece, 15, beyondX, beyondY);
    const struct {
        const char* name;
        double A, px, py;
        const wchar_t* text;
    } cases[] = {
        // That tangent touches at s = 15, beyond the end of the 10 m piece.
        {"tangent point beyond the piece", shortPiece, beyondX, beyondY, L"out of bound"},
        // No tangent of the piece reaches this far west; the search swings
        // to and fro until its steps run out.
        {"no tangent at all", longPiece, -50, 0, L"counter exceeds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        trigo_test::MessageRecorder recorder;
        double x = -99, y = -99;
        EXPECT_EQ(TangentToClothoid(c.px, c.py, 0, 0, 0, 0, 1e30, 100, c.A, 0.0, 1, &x, &y), -1);
        ASSERT_EQ(recorder.boxes().size(), 1u);
        EXPECT_EQ(recorder.boxes()[0].caption, L"no solution");
        EXPECT_EQ(recorder.boxes()[0].text, c.text);
        EXPECT_EQ(x, -99);
    }

    // A point straight north of the first trial point: its slope is
    // undefined, and that ends the search without a box.
    trigo_test::MessageRecorder recorder;
    double qx, qy, tau, x = -99, y = -99;
    CalcClothCoord(0, 0, 0, 0, 1e30, 100, longPiece, 0.0, 1, 25, qx, qy, tau);
    EXPECT_EQ(TangentToClothoid(qx, qy + 30, 0, 0, 0, 0, 1e30, 100, longPiece, 0.0, 1, &x, &y), 0);
    EXPECT_TRUE(recorder.boxes().empty());
    EXPECT_EQ(x, -99);
}

TEST(TransitionToCircle, FitsFromAStraightIntoACircle)
{
    // The circle R = 100 that a transition from TS = (0, 0) heading north
    // joins at its end SC (xe, ye): the centre lies 100 m to the right of
    // SC, square to the tangent there, turned by 0.25 for both curves (the
    // cubic's fit takes the angle as X/(2R)).
    using Fit = int (*)(double, double, double, double, double, double, double, double&, double&,
                        double&, double&, double&);
    const struct {
        const char* name;
        Fit fit;
        double xe, ye, length;
    } cases[] = {
        {"clothoid", CalcClothoidLToC, kClothoidY, kClothoidX, 50.0},
        {"cubic parabola", CalcCubicLToC, kCubicY, 50.0, 50.3125},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double cx = c.xe + 100 * std::cos(0.25);
        const double cy = c.ye - 100 * std::sin(0.25);
        double length, tsX, tsY, scX, scY;
        ASSERT_EQ(c.fit(0, -100, 0, -20, cx, cy, 100, length, tsX, tsY, scX, scY), 1);
        EXPECT_NEAR(length, c.length, 1e-3);
        EXPECT_NEAR(tsX, 0.0, 1e-3);
        EXPECT_NEAR(tsY, 0.0, 1e-3);
        EXPECT_NEAR(scX, c.xe, 1e-3);
        EXPECT_NEAR(scY, c.ye, 1e-3);
    }
}

TEST(TransitionToCircle, CircleCuttingTheStraightIsRefused)
{
    trigo_test::MessageRecorder recorder;
    double length = -9, tsX = -9, tsY = -9, scX = -9, scY = -9;
    EXPECT_EQ(CalcClothoidLToC(0, -100, 0, 0, 30, 50, 100, length, tsX, tsY, scX, scY), 0);
    EXPECT_EQ(CalcCubicLToC(0, -100, 0, 0, 30, 50, 100, length, tsX, tsY, scX, scY), 0);
    ASSERT_EQ(recorder.boxes().size(), 2u);
    for (const auto& box : recorder.boxes()) {
        EXPECT_EQ(box.caption, L"해가 없습니다.");
        EXPECT_EQ(box.text, L"직선과 호가 교차합니다");
    }
    EXPECT_EQ(length, -9);
    EXPECT_EQ(scY, -9);
}

TEST(TransitionToPoint, ClothoidAndCubicThroughAPoint)
{
    double radius = -9, length = -9;
    ASSERT_EQ(CalcClothoidLTo1P(0, 0, 0.0, kClothoidY, kClothoidX, radius, length), 1);
    EXPECT_NEAR(radius, 100.0, 0.05);
    EXPECT_NEAR(length, 50.0, 0.01);
    radius = length = -9;
    // The same point again would be "reached" by a curve of radius 0.
    EXPECT_EQ(CalcClothoidLTo1P(5, 5, 0.0, 5, 5, radius, length), 0);
    EXPECT_EQ(radius, -9);

    double abscissa = -9;
    ASSERT_EQ(CalcCubicLTo1P(0, 0, 0.0, 1, 10, radius, abscissa, length), 1);
    EXPECT_NEAR(abscissa, 10.0, 1e-12);
    EXPECT_NEAR(radius, 100.0 / 6.0, 1e-12);
    EXPECT_NEAR(length, 10.0 + 1000.0 / (40.0 * (100.0 / 6.0) * (100.0 / 6.0)), 1e-12);
    // Square to the tangent: no parabola leaves along it and gets there.
    radius = -9;
    EXPECT_EQ(CalcCubicLTo1P(0, 0, 0.0, 10, 0, radius, abscissa, length), 0);
    EXPECT_EQ(radius, -9);
}
