// XSectPrivate.h - what the cross-section set's sources share: two small
// helpers.
#ifndef DRAFTING_SECTIONS_XSECTPRIVATE_H
#define DRAFTING_SECTIONS_XSECTPRIVATE_H

#include <cstddef>

namespace xsect {

// A real other than the no-elevation value.
bool valid(double v);
// Copies text (null: empty) into a buffer of size characters, cut to fit.
void copyText(wchar_t* out, std::size_t size, const wchar_t* text);

} // namespace xsect

#endif // DRAFTING_SECTIONS_XSECTPRIVATE_H
