// PlainNumber.cpp - plain decimal numbers of outside text files, read
// exactly and refused whole where the text is no such number.
#include "PlainNumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

namespace qv::text {

namespace {

bool isDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// The length of the plain decimal number at the start of text, 0 when there
// is none. Works on narrow and wide text alike: only ASCII counts.
template <typename Char> std::size_t scanPlainNumber(std::basic_string_view<Char> text)
{
    const std::size_t n = text.size();
    std::size_t i = 0;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < n && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && isDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < n && (text[j] == '+' || text[j] == '-'))
            ++j;
        const std::size_t exponentStart = j;
        while (j < n && isDigit(text[j]))
            ++j;
        if (j > exponentStart)
            i = j;
    }
    return i;
}

// Where the first significant digit of a scanned number stands against the
// decimal point, with the exponent added: positive for 5 or 12e2, negative
// for 0.05 or 5e-3. Only its sign is asked for, and only of numbers out of
// a double's range, where it tells an overflow from an underflow.
long decimalMagnitude(const char* p, const char* last)
{
    if (p != last && (*p == '-' || *p == '+'))
        ++p;
    long magnitude = 0;
    bool significant = false;
    bool afterPoint = false;
    for (; p != last && *p != 'e' && *p != 'E'; ++p) {
        if (*p == '.') {
            afterPoint = true;
            continue;
        }
        if (!significant && *p == '0') {
            if (afterPoint)
                --magnitude;
            continue;
        }
        if (!significant) {
            significant = true;
            if (afterPoint)
                --magnitude;
        }
        if (!afterPoint)
            ++magnitude;
    }
    if (!significant)
        return -1;
    long exponent = 0;
    if (p != last) {
        ++p;
        const bool negative = p != last && *p == '-';
        if (p != last && (*p == '-' || *p == '+'))
            ++p;
        for (; p != last; ++p)
            exponent = std::min(exponent * 10 + (*p - '0'), 100000L);
        if (negative)
            exponent = -exponent;
    }
    return magnitude + exponent;
}

// Converts the scanned number, which holds ASCII characters only.
bool convert(const char* first, const char* last, double& value)
{
    // from_chars takes no leading '+'.
    if (first != last && *first == '+')
        ++first;
    double v = 0.0;
    const auto [end, ec] = std::from_chars(first, last, v, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // Out of range is either an overflow (no value) or an underflow,
        // which is a true zero as far as any survey is concerned: the
        // decimal exponent of the leading digit tells them apart.
        if (decimalMagnitude(first, last) > 0)
            return false;
        value = (*first == '-') ? -0.0 : 0.0;
        return true;
    }
    if (ec != std::errc() || end != last || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

// Most numbers of survey files are short decimals ("-452345.123", "12.",
// ".5"): at most 15 digits, whose value as a whole number (below 2^53) and
// the power of ten that places the point (at most 1e15) are both exact
// doubles, so that their quotient, rounded once, is the correctly rounded
// value of the text. They are read in one pass; anything else (more
// digits, an exponent, a second point after the digits) goes through the
// scan and from_chars.
template <typename Char>
bool readShortDecimal(std::basic_string_view<Char> text, double& value, std::size_t& used)
{
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const Char* p = text.data();
    const Char* const end = p + text.size();
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+')) {
        negative = *p == '-';
        ++p;
    }
    std::uint64_t digits = 0;
    const Char* const first = p;
    for (; p < end && static_cast<unsigned>(*p - '0') <= 9u; ++p)
        digits = digits * 10 + std::uint64_t(*p - '0');
    int fraction = 0;
    const bool point = p < end && *p == '.';
    if (point) {
        const Char* const afterPoint = ++p;
        for (; p < end && static_cast<unsigned>(*p - '0') <= 9u; ++p)
            digits = digits * 10 + std::uint64_t(*p - '0');
        fraction = int(p - afterPoint);
    }
    const long count = long(p - first) - (point ? 1 : 0);
    if (count <= 0 || count > 15 || (p < end && (*p == 'e' || *p == 'E' || *p == '.')))
        return false;
    const double magnitude = double(digits) / kPowers[fraction];
    value = negative ? -magnitude : magnitude;
    used = std::size_t(p - text.data());
    return true;
}

template <typename Char> std::size_t readPrefix(std::basic_string_view<Char> text, double& value)
{
    std::size_t used = 0;
    if (readShortDecimal(text, value, used))
        return used;
    const std::size_t length = scanPlainNumber(text);
    if (length == 0)
        return 0;
    // A number of more characters than this is no survey value; the bound
    // keeps the narrow copy on the stack.
    char buffer[400];
    if (length >= sizeof buffer)
        return 0;
    for (std::size_t k = 0; k < length; ++k)
        buffer[k] = static_cast<char>(text[k]);
    return convert(buffer, buffer + length, value) ? length : 0;
}

template <typename Char> bool readWhole(std::basic_string_view<Char> text, double& value)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && (text[first] == ' ' || text[first] == '\t'))
        ++first;
    while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t'))
        --last;
    if (first == last)
        return false;
    const std::basic_string_view<Char> field = text.substr(first, last - first);
    double v = 0.0;
    if (readPrefix(field, v) != field.size())
        return false;
    value = v;
    return true;
}

} // namespace

std::size_t readPlainNumberPrefix(std::string_view text, double& value) noexcept
{
    return readPrefix(text, value);
}

std::size_t readPlainNumberPrefix(std::wstring_view text, double& value) noexcept
{
    return readPrefix(text, value);
}

bool readPlainNumber(std::string_view text, double& value) noexcept
{
    return readWhole(text, value);
}

bool readPlainNumber(std::wstring_view text, double& value) noexcept
{
    return readWhole(text, value);
}

} // namespace qv::text
