// NameText.cpp - the drawing's text as UTF-8 and back, and names compared
// and folded to capitals as the CAD program compares them.
#include "host_drawing/DbImpl.h"
#include "host_base/Utf8.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <functional>
#include <new>

namespace host {

std::string toUtf8(const std::wstring& w)
{
    return utf8Of(w);
}

std::wstring fromUtf8(std::string_view s)
{
    std::wstring out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        std::uint32_t cp = 0;
        out += nextCodePoint(s, i, cp) == Utf8::kOk ? wchar_t(cp) : wchar_t(0xFFFD);
    }
    return out;
}

wint_t upperChar(wchar_t c)
{
    // ASCII without the library's call, as the C locale folds it.
    if (c < 0x80)
        return wint_t(c >= L'a' && c <= L'z' ? c - (L'a' - L'A') : c);
    return std::towupper(wint_t(c));
}

bool sameName(const std::wstring& a, const wchar_t* b)
{
    for (std::size_t i = 0; i < a.size(); ++i, ++b)
        if (!*b || (a[i] != *b && upperChar(a[i]) != upperChar(*b)))
            return false;
    return !*b;
}

bool sameName(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && std::towupper(wint_t(a[i])) != std::towupper(wint_t(b[i])))
            return false;
    return true;
}

std::wstring upper(const std::wstring& s)
{
    std::wstring r = s;
    for (auto& c : r)
        c = wchar_t(std::towupper(wint_t(c)));
    return r;
}

} // namespace host
