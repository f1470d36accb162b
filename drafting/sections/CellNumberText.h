// CellNumberText.h - a worksheet number as the spreadsheet shows it under a
// cell's number format, for the table read from a worksheet.
#ifndef DRAFTING_SECTIONS_CELLNUMBERTEXT_H
#define DRAFTING_SECTIONS_CELLNUMBERTEXT_H

#include <string>

namespace dnx {

// The text of value under the number format code: the section for the
// value's sign (a second section takes negative values without their sign,
// a third takes zero), its digits rounded half away from zero at the
// section's own decimals on the value's 15 significant digits, as the
// spreadsheet rounds; thousands separators, percent (the value times 100,
// shifted in decimal), scaling by trailing commas, exponents and literal
// texts. Colours and locales in brackets are left out. False, with out
// untouched, for a format this does not draw (dates and times, fractions,
// conditions).
bool cellNumberText(double value, const std::wstring& format, std::wstring* out);

} // namespace dnx

#endif // DRAFTING_SECTIONS_CELLNUMBERTEXT_H
