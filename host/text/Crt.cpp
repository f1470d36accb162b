// Crt.cpp - wide-string helpers of the Windows C library.
#include "HostCrt.h"

#include <cerrno>
#include <climits>
#include <cwchar>

namespace {

// ASCII letters only, so comparisons do not depend on the locale.
wchar_t fold(wchar_t c)
{
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

// Copies at most count characters of src to dst + at, within size.
errno_t copyInto(wchar_t* dst, std::size_t size, std::size_t at, const wchar_t* src,
                 std::size_t count)
{
    std::size_t n = 0;
    // The + 1 keeps a place for the terminator: size 4 and "hello" give "hel". The caller must
    // pass at below size.
    while (n < count && src[n] != L'\0' && at + n + 1 < size) {
        dst[at + n] = src[n];
        ++n;
    }
    dst[at + n] = L'\0';
    // Stopping at count is not truncation; only running out of room is. Testing n first avoids
    // reading src past count.
    return n < count && src[n] != L'\0' ? STRUNCATE : 0;
}

} // namespace

int _wtoi(const wchar_t* text)
{
    // Goes through 64 bits so that "3000000000" becomes INT_MAX instead of wrapping.
    long long v = _wtoi64(text);
    return v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : static_cast<int>(v));
}

long _wtol(const wchar_t* text)
{
    // Keeps the 32-bit range of a Windows long.
    return _wtoi(text);
}

long long _wtoi64(const wchar_t* text)
{
    return text ? std::wcstoll(text, nullptr, 10) : 0;
}

double _wtof(const wchar_t* text)
{
    return text ? std::wcstod(text, nullptr) : 0.0;
}

int _wcsicmp(const wchar_t* a, const wchar_t* b)
{
    return _wcsnicmp(a, b, static_cast<std::size_t>(-1));
}

int _wcsnicmp(const wchar_t* a, const wchar_t* b, std::size_t count)
{
    // Null sorts before any string, and two nulls are equal.
    if (a == nullptr || b == nullptr)
        return a == b ? 0 : (a == nullptr ? -1 : 1);
    for (std::size_t i = 0; i < count; ++i) {
        wchar_t x = fold(a[i]), y = fold(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
        // Both strings end here, since x equals y.
        if (x == L'\0')
            break;
    }
    return 0;
}

errno_t wcscpy_s(wchar_t* dst, std::size_t size, const wchar_t* src)
{
    // _TRUNCATE lets an overlong source be cut and reported as STRUNCATE.
    return wcsncpy_s(dst, size, src, _TRUNCATE);
}

errno_t wcsncpy_s(wchar_t* dst, std::size_t size, const wchar_t* src, std::size_t count)
{
    if (dst == nullptr || size == 0)
        return EINVAL;
    if (src == nullptr) {
        dst[0] = L'\0';
        return EINVAL;
    }
    return copyInto(dst, size, 0, src, count);
}

errno_t wcscat_s(wchar_t* dst, std::size_t size, const wchar_t* src)
{
    if (dst == nullptr || size == 0)
        return EINVAL;
    // The scan is bounded by size, as dst may lack a terminator.
    std::size_t at = wcsnlen(dst, size);
    if (at == size) { // not terminated within size: nothing safe to append to
        dst[0] = L'\0';
        return EINVAL;
    }
    if (src == nullptr)
        return EINVAL;
    return copyInto(dst, size, at, src, _TRUNCATE);
}
