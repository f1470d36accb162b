// DecimalText.h - numbers typed by the user in the plug-in's windows.
//
// A coordinate, an elevation, a distance or an azimuth is taken only when
// its whole text is one decimal number: "12,5" or "abc" must not become a
// point at 0.
#ifndef PLUGINS_SITE_DECIMALTEXT_H
#define PLUGINS_SITE_DECIMALTEXT_H

#include <optional>
#include <string_view>

namespace siteplugin {

// The value of text when, blanks around it aside, it is a finite decimal
// number: an optional sign, digits with at most one decimal point (at least
// one digit), an optional exponent ("e" or "E", optional sign, digits).
// Nothing for an empty text, a decimal comma, thousands separators, any
// other character, or a value a double cannot hold.
std::optional<double> parseDecimal(std::wstring_view text);

// The decimals coordinates are shown and rounded with: the distance
// precision when it is 4 or 5, else 3.
int coordinateDecimals(int distancePrecision);

} // namespace siteplugin

#endif // PLUGINS_SITE_DECIMALTEXT_H
