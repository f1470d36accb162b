// XSectPrivate.h - what the cross-section set's sources share: its messages,
// byte for byte, and two small helpers.
#ifndef DRAFTING_SECTIONS_XSECTPRIVATE_H
#define DRAFTING_SECTIONS_XSECTPRIVATE_H

#include <cstddef>

namespace xsect {

inline constexpr const wchar_t* kMsgWrongData = L"\n데이타 지정이 잘못되었습니다.";
inline constexpr const wchar_t* kMsgTooFewPoints =
    L"\n%.4f 스테이션은 데이타 량이 부족해 물량을 계산하지 않았습니다.";
inline constexpr const wchar_t* kMsgAreaFailed = L"\n%.4f 스테이션은 물량을 계산하지 못했습니다.";

// A real other than the no-elevation value.
bool valid(double v);
// Copies text (null: empty) into a buffer of size characters, cut to fit.
void copyText(wchar_t* out, std::size_t size, const wchar_t* text);

} // namespace xsect

#endif // DRAFTING_SECTIONS_XSECTPRIVATE_H
