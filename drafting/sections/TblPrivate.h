// TblPrivate.h - what the quantity-table sources share: the name of the
// built-in calculation items and the copying of texts into the tables'
// fixed fields.
#ifndef DRAFTING_SECTIONS_TBLPRIVATE_H
#define DRAFTING_SECTIONS_TBLPRIVATE_H

#include <cstddef>
#include <string_view>

namespace tbl {

extern const wchar_t kDefaultCalcName[];

// Copies text into a field of capacity characters, cut to capacity - 1 and
// terminated.
void copyField(wchar_t* field, std::size_t capacity, std::wstring_view text);

} // namespace tbl

#endif // DRAFTING_SECTIONS_TBLPRIVATE_H
