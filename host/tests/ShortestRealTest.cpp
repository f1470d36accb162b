// ShortestRealTest.cpp - the drawing writer's reals are std::to_chars's
// text, whichever way the digits were found: survey numbers of a few
// decimals, their neighbours one spacing away (which need all the digits),
// the edges of the quick way and what lies beyond them.
#include "host_drawing/ShortestReal.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

namespace {

std::string quick(double v)
{
    char buf[64];
    return std::string(buf, host::shortestReal(buf, v));
}

std::string standard(double v)
{
    char buf[64];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

TEST(ShortestReal, NamedCasesGiveTheStandardText)
{
    const struct {
        const char* name;
        double value;
        const char* text;
    } cases[] = {
        {"easting to the millimetre", 638568.37, "638568.37"},
        {"negative northing", -220385.743, "-220385.743"},
        {"four decimals", 12.3456, "12.3456"},
        {"five decimals", 12.34567, "12.34567"},
        {"whole number", 30.0, "30"},
        {"whole number ending in zero", 1500.0, "1500"},
        {"round million, scientific", 1000000.0, "1e+06"},
        {"one", 1.0, "1"},
        {"just below one", 0.9999, "0.9999"},
        {"tenth", 0.1, "0.1"},
        {"zero", 0.0, "0"},
        {"negative zero", -0.0, "-0"},
        {"largest of the quick way", 9999999999.9999, "9999999999.9999"},
        {"edge of the quick way", 1e10, "1e+10"},
        {"sum that misses its decimals", 0.1 + 0.2 + 638568.0, "638568.3"},
        {"full precision", 638568.3712345678, "638568.3712345678"},
        {"a half-ten-thousandth", 1.00005, "1.00005"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(quick(c.value), c.text) << c.name;
        EXPECT_EQ(quick(c.value), standard(c.value)) << c.name;
    }
}

// Decimals of zero to six places over the magnitudes of a drawing, each with
// its neighbours, and numbers of every kind of bit pattern.
TEST(ShortestReal, SweepMatchesTheStandardText)
{
    std::mt19937_64 random(20261215);
    int mismatches = 0;
    auto check = [&](double v) {
        if (!std::isfinite(v) || mismatches > 10)
            return;
        const std::string q = quick(v), s = standard(v);
        if (q != s) {
            ++mismatches;
            ADD_FAILURE() << "value " << s << " written as " << q;
        }
    };
    for (int i = 0; i < 300000; ++i) {
        const int places = int(random() % 7);
        const double magnitude = std::pow(10.0, double(random() % 12));
        double v =
            std::fmod(double(random() % 100000000000000ull) / std::pow(10.0, places), magnitude);
        if (random() & 1)
            v = -v;
        check(v);
        check(std::nextafter(v, HUGE_VAL));
        check(std::nextafter(v, -HUGE_VAL));
        const std::uint64_t bits = random();
        double any = 0;
        static_assert(sizeof any == sizeof bits);
        std::memcpy(&any, &bits, sizeof any);
        check(any);
    }
    EXPECT_EQ(mismatches, 0);
}

} // namespace
