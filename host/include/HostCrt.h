// HostCrt.h - the wide-string helpers of the Windows C library that the
// suite's code calls and the C library here does not have.
//
// The copy functions never write past the destination: a text that does not
// fit is cut to size - 1 characters and terminated, which is what the suite
// asks of its fixed text arrays. (The Windows library would instead stop the
// program on an overflow unless told _TRUNCATE.) Number readers take the C
// library's rules: leading blanks skipped, reading stops at the first
// character that does not continue the number, no digits give 0; _wtoi and
// _wtol clamp to the range of int.
#ifndef HOST_HOSTCRT_H
#define HOST_HOSTCRT_H

#include <cstddef>

#include "HostFormat.h"
#include "WinTypes.h"
#include "host_base_export.h"

#ifndef STRUNCATE
#define STRUNCATE 80
#endif

HOST_BASE_EXPORT int _wtoi(const wchar_t* text);
HOST_BASE_EXPORT long _wtol(const wchar_t* text);
HOST_BASE_EXPORT long long _wtoi64(const wchar_t* text);
HOST_BASE_EXPORT double _wtof(const wchar_t* text);

// Ordinal comparisons with the ASCII letters folded (the C locale's rule).
HOST_BASE_EXPORT int _wcsicmp(const wchar_t* a, const wchar_t* b);
HOST_BASE_EXPORT int _wcsnicmp(const wchar_t* a, const wchar_t* b, std::size_t count);

// Copies src into dst of size characters. Returns 0, STRUNCATE when src was
// cut to fit, or EINVAL (dst null or size 0: nothing written; src null:
// dst emptied). wcsncpy_s copies at most count characters (_TRUNCATE: as
// many as fit); wcscat_s appends.
HOST_BASE_EXPORT errno_t wcscpy_s(wchar_t* dst, std::size_t size, const wchar_t* src);
HOST_BASE_EXPORT errno_t wcsncpy_s(wchar_t* dst, std::size_t size, const wchar_t* src,
                                   std::size_t count);
HOST_BASE_EXPORT errno_t wcscat_s(wchar_t* dst, std::size_t size, const wchar_t* src);

template <std::size_t N> errno_t wcscpy_s(wchar_t (&dst)[N], const wchar_t* src)
{
    return wcscpy_s(dst, N, src);
}
template <std::size_t N> errno_t wcsncpy_s(wchar_t (&dst)[N], const wchar_t* src, std::size_t count)
{
    return wcsncpy_s(dst, N, src, count);
}
template <std::size_t N> errno_t wcscat_s(wchar_t (&dst)[N], const wchar_t* src)
{
    return wcscat_s(dst, N, src);
}

#endif // HOST_HOSTCRT_H
