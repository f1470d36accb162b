// NumberTest.cpp - rounding, number text, trimming, sums, statistics and
// profile areas.
#include "TrigoNumber.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
} // namespace

// Negative digits round to the left of the point: -2 means hundreds. The halves 2.5 and 0.125 are
// exact in binary, so those rows really test a tie. With 400 digits the scale factor overflows to
// infinity, and 0 times infinity would be NaN, hence the separate zero row.
TEST(Rounding, HalvesAwayFromZero)
{
    const struct {
        const char* name;
        double x;
        int digits;
        double expected;
    } cases[] = {
        {"half up", 2.5, 0, 3.0},
        {"negative half", -2.5, 0, -3.0},
        {"to hundreds", 1234.5, -2, 1200.0},
        {"two decimals", 0.125, 2, 0.13},
        {"negative two decimals", -0.125, 2, -0.13},
        {"survey coordinate to mm", 512345.67849, 3, 512345.678},
        {"already round", 17.0, 3, 17.0},
        // |x| * 10^digits beyond 2^63 used to be an undefined conversion;
        // such a value has nothing left to round.
        {"huge value", 1e300, 2, 1e300},
        {"huge negative value", -1e300, 2, -1e300},
        {"digits beyond range", 3.25, 400, 3.25},
        {"zero with digits beyond range", 0.0, 400, 0.0},
        {"unit beyond range", 1234.0, -400, 0.0},
        {"infinity", kInf, 2, kInf},
        {"negative infinity", -kInf, 2, -kInf},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Compared exactly, so the result must be the very double that the decimal literal
        // denotes.
        EXPECT_EQ(Round(c.x, c.digits), c.expected);
        EXPECT_EQ(NFormat(c.x, c.digits), c.expected);
    }
    // NaN is unequal even to itself, so it cannot sit in the table above.
    EXPECT_TRUE(std::isnan(Round(kNaN, 2)));
}

// Equ allows a difference of 10 to the power of -digits, so -1 allows ten: 5 and 14 differ by 9
// and match, 5 and 16 differ by 11 and do not. NaN equals nothing.
TEST(Rounding, TolerantComparison)
{
    const struct {
        const char* name;
        double a, b;
        int digits, expected;
    } cases[] = {
        {"within a thousandth", 1.0, 1.0005, 3, 1},
        {"outside a thousandth", 1.0, 1.002, 3, 0},
        {"tolerance ten", 5, 14, -1, 1},
        {"tolerance ten exceeded", 5, 16, -1, 0},
        {"not a number", kNaN, 1.0, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Equ(c.a, c.b, c.digits), c.expected);
    }
}

// The value is rounded first and its six-decimal text is then cut: 9.9999 becomes 10.000000 and
// then 10.00. Asking for nine digits therefore yields only six, and with zero or negative digits
// the point goes as well.
TEST(NumberText, CutsToTheDigits)
{
    const struct {
        const char* name;
        double x;
        int digits;
        const wchar_t* expected;
    } cases[] = {
        {"two decimals", 3.14159, 2, L"3.14"},
        {"no decimals", 3.14159, 0, L"3"},
        {"more digits than printed", 3.14159, 9, L"3.141590"},
        {"negative digits", 1234.5, -2, L"1200"},
        {"negative value", -2.5, 1, L"-2.5"},
        {"rounding carries", 9.9999, 2, L"10.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wchar_t text[64];
        NFormat(text, c.x, c.digits);
        EXPECT_EQ(std::wstring(text), c.expected);
    }
}

TEST(NumberText, NeverWritesPastTheBuffer)
{
    // The full "%f" text of 1e300 has 308 characters.
    wchar_t text[8] = {L'x', L'x', L'x', L'x', L'x', L'x', L'x', L'x'};
    // A number that does not fit gives an empty text, not its leading digits, which would read as
    // a different value. The fill of x shows that the terminator was really written.
    NFormat(text, 1e300, 2);
    EXPECT_EQ(std::wstring(text), L"");

    wchar_t exact[5]; // "12.5" and its terminator fit exactly
    NFormat(exact, 12.5, 1);
    EXPECT_EQ(std::wstring(exact), L"12.5");

    wchar_t sentinel[4] = {L'a', L'b', L'c', L'd'};
    // The explicit length 0 overrides the real size of 4, and not even a terminator may be stored.
    NFormat(sentinel, 0, 1.0, 2); // no room at all: nothing written
    EXPECT_EQ(sentinel[0], L'a');
}

// The result points into the caller's text, three characters on for space, tab, space, so it lives
// only as long as that text. Trailing blanks stay, a newline stops the skipping, and an all-blank
// text yields its terminator.
TEST(LeftTrim, SkipsSpacesAndTabsOnly)
{
    char narrow[] = " \t 12.5 ";
    EXPECT_STREQ(LeftTrim(narrow), "12.5 ");
    EXPECT_EQ(LeftTrim(narrow), narrow + 3) << "a pointer into the same text";
    const char blank[] = " \t ";
    EXPECT_EQ(*LeftTrim(blank), '\0');
    EXPECT_STREQ(LeftTrim("\nA"), "\nA");
    EXPECT_EQ(std::wstring(LeftTrim(L"\t\tNEZ")), L"NEZ");
    // The cast selects the narrow version; a bare nullptr would fit the wide one equally well.
    EXPECT_EQ(LeftTrim(static_cast<const char*>(nullptr)), nullptr);
}

// Only a lower bound is checked, since the system may resume the thread late. The steady clock
// cannot be set back during the wait.
TEST(Delay, WaitsAtLeastTheTime)
{
    const auto start = std::chrono::steady_clock::now();
    Delay(5);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5));
    Delay(0);
    Delay(-10);
}

// Both indices are included: 1 to 2 gives 2 + 4 = 6. A first index beyond the last is an empty
// sum, 0.
TEST(Sums, SigmaOverARange)
{
    const double v[] = {1.5, 2.0, 4.0, 8.0};
    EXPECT_EQ(Sigma(v, 0, 3), 15.5);
    EXPECT_EQ(Sigma(v, 1, 2), 6.0);
    EXPECT_EQ(Sigma(v, 2, 2), 4.0);
    EXPECT_EQ(Sigma(v, 3, 1), 0.0);
}

// The deviations from 5 are -3, -1, -1, -1, 0, 0, 2, 4, with squares summing to 32. So sd is
// sqrt(32 / 8) = 2, while ssd divides by 7. Variation is sd in percent of the mean, and kurt does
// not have 3 subtracted.
TEST(Statistics, DescribesASample)
{
    const double v[] = {2, 4, 4, 4, 5, 5, 7, 9};
    double mean, mad, sd, ssd, variation, skew, kurt;
    ASSERT_EQ(CalcStatistics(v, 8, mean, mad, sd, ssd, variation, skew, kurt), 0);
    EXPECT_DOUBLE_EQ(mean, 5.0);
    EXPECT_DOUBLE_EQ(sd, 2.0);
    EXPECT_DOUBLE_EQ(ssd, std::sqrt(32.0 / 7.0));
    EXPECT_DOUBLE_EQ(mad, 1.5);
    EXPECT_DOUBLE_EQ(variation, 40.0);
    // S3 = 42 and S4 = 356 for these deviations.
    EXPECT_DOUBLE_EQ(skew, 42.0 / (8.0 * 8.0));
    EXPECT_DOUBLE_EQ(kurt, 356.0 / (8.0 * 16.0));
}

// One value is refused because the sample deviation would divide by n - 1 = 0.
TEST(Statistics, TooFewValuesWriteNothing)
{
    const double v[] = {3.0};
    double mean = -1, mad = -1, sd = -1, ssd = -1, variation = -1, skew = -1, kurt = -1;
    EXPECT_EQ(CalcStatistics(v, 1, mean, mad, sd, ssd, variation, skew, kurt), 1);
    EXPECT_EQ(CalcStatistics(nullptr, 5, mean, mad, sd, ssd, variation, skew, kurt), 1);
    EXPECT_EQ(mean, -1);
    EXPECT_EQ(kurt, -1);
}

TEST(ProfileArea, CutAndFillAgainstALevel)
{
    const struct {
        const char* name;
        std::vector<double> stations, heights;
        double level;
        double above, below;
    } cases[] = {
        {"crossing interval is split", {0, 10}, {1, 3}, 2, 5, 5},
        {"wholly above", {0, 10}, {3, 5}, 2, 20, 0},
        {"wholly below", {0, 4}, {0, 1}, 2, 0, 6},
        {"on the level counts as above", {0, 2}, {2, 2}, 2, 0, 0},
        {"several intervals", {0, 10, 20, 25}, {3, 1, 1, 3}, 2, 5 + 0 + 2.5, 5 + 10 + 2.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double above = -1, below = -1;
        // The third argument counts intervals, one fewer than the stations. Areas below the level
        // are positive too: depths 2 and 1 over a length of 4 give 6.
        ASSERT_EQ(trapitg(c.stations.data(), c.heights.data(),
                          static_cast<int>(c.stations.size()) - 1, c.level, above, below),
                  0);
        EXPECT_DOUBLE_EQ(above, c.above);
        EXPECT_DOUBLE_EQ(below, c.below);
    }
}

// Stations must strictly increase. In {0, 5, 3} the first interval is valid and the second is not,
// so a partial sum must not reach the outputs. NaN makes every ordering comparison false, so a
// test for "not greater" has to catch it.
TEST(ProfileArea, BadStationsAreRefusedWithoutWriting)
{
    const struct {
        const char* name;
        std::vector<double> stations;
        int n;
    } cases[] = {
        {"equal stations", {0, 0}, 1},
        {"decreasing stations", {0, 5, 3}, 2},
        {"station not a number", {0, kNaN}, 1},
        {"no interval", {0, 1}, 0},
    };
    const double heights[] = {1, 2, 3};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double above = -7, below = -7;
        EXPECT_EQ(trapitg(c.stations.data(), heights, c.n, 0.0, above, below), -1);
        EXPECT_EQ(above, -7);
        EXPECT_EQ(below, -7);
    }
}
