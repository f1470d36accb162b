// PlainNumber.h - the one reader of numbers written in outside text files
// (point files, section files, table and area-name files, text of drawing
// entities).
//
// The C library's readers take far more than a surveyor's file means by a
// number: hexadecimal ("0x1A"), "inf", "nan", "infinity", leading blanks,
// and they turn an overflow ("1e309") into infinity or a huge value and an
// unreadable field into 0. A field read here is either a number as the file
// writes it, or no number at all; the callers report the latter.
#ifndef UTIL_PLAINNUMBER_H
#define UTIL_PLAINNUMBER_H

#include <cstddef>
#include <string_view>

#include "ZWQVUtil_export.h"

namespace qv::text {

// Reads the plain decimal number at the start of text:
//   [+|-] digits [. [digits]] [(e|E) [+|-] digits]   or   [+|-] . digits [exponent]
// with ASCII digits only. No blank is skipped, no hexadecimal, infinity or
// NaN is taken, and a decimal comma ends the number. An exponent letter not
// followed by digits is not part of the number (the number ends before it).
// Returns the number of characters read and sets value to the correctly
// rounded double (a value too small for a double reads as a signed zero);
// returns 0 and leaves value alone when the text does not start with such
// a number or when its magnitude overflows a double (it holds no value).
ZWQVUTIL_EXPORT std::size_t readPlainNumberPrefix(std::string_view text, double& value) noexcept;
ZWQVUTIL_EXPORT std::size_t readPlainNumberPrefix(std::wstring_view text, double& value) noexcept;

// True when the whole of text, with blanks (spaces and tabs) at either end
// ignored, is one plain decimal number as above; value is set then, and
// left alone otherwise. An empty or blank text is no number.
ZWQVUTIL_EXPORT bool readPlainNumber(std::string_view text, double& value) noexcept;
ZWQVUTIL_EXPORT bool readPlainNumber(std::wstring_view text, double& value) noexcept;

} // namespace qv::text

#endif // UTIL_PLAINNUMBER_H
