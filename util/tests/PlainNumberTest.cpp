// PlainNumberTest.cpp - which texts of outside files are numbers, and which
// are no number at all rather than a 0 or an infinity.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "PlainNumber.h"

namespace {

// One row serves both the narrow and the wide reader. The value counts only where number is true;
// the refused rows carry a 0 that is not compared.
struct WholeCase {
    const char* name;
    const char* text;
    bool number;
    double value;
};

// Too small and too large are treated differently: 1e-400 becomes 0, but 1e309 exceeds the largest
// double, about 1.8e308, and is refused. The row 100000e308 has an exponent that would fit by
// itself, yet the value is 1e313, so the range has to be judged on the whole number.
const WholeCase kWholeCases[] = {
    {"integer", "12", true, 12.0},
    {"decimal", "123.4567", true, 123.4567},
    {"negative", "-0.125", true, -0.125},
    {"plus sign", "+5.5", true, 5.5},
    {"point first", ".5", true, 0.5},
    {"point last", "5.", true, 5.0},
    {"exponent", "1.5e3", true, 1500.0},
    {"negative exponent", "25E-2", true, 0.25},
    {"blanks around", " \t42.0 ", true, 42.0},
    {"underflow is zero", "1e-400", true, 0.0},
    {"many digits", "4312345.123456789012345", true, 4312345.123456789012345},
    {"empty", "", false, 0},
    {"blank", "   ", false, 0},
    {"overflow", "1e309", false, 0},
    {"overflow with a long mantissa", "100000e308", false, 0},
    {"hexadecimal", "0x1A", false, 0},
    {"infinity", "inf", false, 0},
    {"nan", "nan", false, 0},
    {"word", "Infiltration 3", false, 0},
    {"trailing text", "12.5m", false, 0},
    {"decimal comma", "12,5", false, 0},
    {"two points", "1.2.3", false, 0},
    {"sign alone", "-", false, 0},
    {"point alone", ".", false, 0},
    {"exponent without digits", "1e", false, 0},
    {"double sign", "+-1", false, 0},
    {"inner blank", "1 2", false, 0},
};

TEST(PlainNumber, WholeFieldIsANumberOrNone)
{
    for (const WholeCase& c : kWholeCases) {
        SCOPED_TRACE(c.name);
        // A start value that no row expects, so a reader that writes 0 on refusal is caught.
        double narrow = -7.0;
        EXPECT_EQ(qv::text::readPlainNumber(std::string_view(c.text), narrow), c.number);
        const std::string s(c.text);
        // Widening character by character is enough because the texts in the table are plain
        // ASCII.
        const std::wstring wide(s.begin(), s.end());
        double w = -7.0;
        EXPECT_EQ(qv::text::readPlainNumber(std::wstring_view(wide), w), c.number);
        if (c.number) {
            // Compared exactly: the reader must give the same nearest double as the compiler does
            // for the literal.
            EXPECT_EQ(narrow, c.value);
            EXPECT_EQ(w, c.value);
        } else {
            EXPECT_EQ(narrow, -7.0) << "a refused field leaves the value alone";
            EXPECT_EQ(w, -7.0);
        }
    }
}

// used is the count of characters taken by the number, with 0 for no number at all; in that case
// the value is not compared.
struct PrefixCase {
    const char* name;
    const char* text;
    std::size_t used;
    double value;
};

// The prefix reader takes as much as forms a number and leaves the rest. In "2e m" the e has no
// digits after it, so 1 character is used, not 2. A leading blank is refused here, although the
// whole-field reader passes over blanks.
const PrefixCase kPrefixCases[] = {
    {"number then unit", "12.50 m", 5, 12.5},
    {"number then comma", "3,4", 1, 3.0},
    {"exponent letter without digits stays out", "2e m", 1, 2.0},
    {"number then letters", "7abc", 1, 7.0},
    {"leading blank is no number", " 7", 0, 0},
    {"letters first", "x7", 0, 0},
    {"overflowing number", "1e400 m", 0, 0},
    {"hexadecimal reads its zero only", "0x1A", 1, 0.0},
};

TEST(PlainNumber, PrefixStopsWhereTheNumberEnds)
{
    for (const PrefixCase& c : kPrefixCases) {
        SCOPED_TRACE(c.name);
        double v = -7.0;
        EXPECT_EQ(qv::text::readPlainNumberPrefix(std::string_view(c.text), v), c.used);
        if (c.used > 0)
            EXPECT_EQ(v, c.value);
        else
            EXPECT_EQ(v, -7.0);
    }
}

TEST(PlainNumber, NonAsciiDigitsAreNoNumber)
{
    double v = 0;
    // Full-width digits and a Korean unit.
    EXPECT_FALSE(qv::text::readPlainNumber(std::wstring_view(L"\xFF11\xFF12"), v));
    // The count is in wide characters: the digit is taken and the unit of two characters is left.
    EXPECT_EQ(qv::text::readPlainNumberPrefix(std::wstring_view(L"3\xBBF8\xD130"), v), 1u);
    EXPECT_EQ(v, 3.0);
}

TEST(PlainNumber, UnderflowKeepsItsSign)
{
    double v = 1.0;
    ASSERT_TRUE(qv::text::readPlainNumber(std::string_view("-1e-400"), v));
    EXPECT_EQ(v, 0.0);
    // Needed besides the comparison above, because -0.0 == 0.0 is true and would hide a lost sign.
    EXPECT_TRUE(std::signbit(v));
}

// Short decimals are read in one pass, longer ones through the library:
// both give the correctly rounded double, as strtod does.
TEST(PlainNumber, EveryLengthRoundsAsTheLibrary)
{
    // A fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 random(62);
    for (int i = 0; i < 20000; ++i) {
        std::string text = random() % 3 == 0 ? "-" : "";
        const int digits = 1 + static_cast<int>(random() % 19);
        // Runs from 0 to digits. With three digits, 0 gives ".427", 1 gives "4.27", and 3 is not
        // reached by the loop, so the text has no point.
        const int point = static_cast<int>(random() % static_cast<unsigned>(digits + 1));
        for (int k = 0; k < digits; ++k) {
            if (k == point)
                text += '.';
            text += static_cast<char>('0' + random() % 10);
        }
        SCOPED_TRACE(text);
        double v = 0.0;
        ASSERT_EQ(qv::text::readPlainNumberPrefix(std::string_view(text), v), text.size());
        const double want = std::strtod(text.c_str(), nullptr);
        // Compares the bits, so a result of 0 for a text such as "-0.0" also fails.
        EXPECT_EQ(std::memcmp(&v, &want, sizeof v), 0) << v << " against " << want;
    }
}

} // namespace
