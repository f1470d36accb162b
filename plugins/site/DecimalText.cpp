// DecimalText.cpp - the strict reading of typed numbers.
#include "DecimalText.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace siteplugin {

namespace {

bool isBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

bool isDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

} // namespace

std::optional<double> parseDecimal(std::wstring_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    // The grammar is checked here, so that the C library's readings of
    // "inf", "nan", hexadecimal and the locale's decimal comma never apply.
    std::size_t i = 0;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
        ++i;
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == L'.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return std::nullopt;
    if (i < text.size() && (text[i] == L'e' || text[i] == L'E')) {
        ++i;
        if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
            ++i;
        std::size_t expDigits = 0;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            return std::nullopt;
    }
    if (i != text.size())
        return std::nullopt;
    std::string ascii;
    ascii.reserve(text.size());
    for (wchar_t c : text) // digits, signs, '.' and 'e' only, checked above
        ascii.push_back(static_cast<char>(c));
    const char* first = ascii.c_str();
    if (*first == '+') // from_chars takes no plus sign
        ++first;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(first, ascii.c_str() + ascii.size(), value);
    if (ec != std::errc() || end != ascii.c_str() + ascii.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

int coordinateDecimals(int distancePrecision)
{
    return distancePrecision == 4 || distancePrecision == 5 ? distancePrecision : 3;
}

} // namespace siteplugin
