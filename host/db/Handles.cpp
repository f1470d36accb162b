// Handles.cpp - handles and object ids: a handle from its hexadecimal
// text and back, and what an id tells of its object.
#include "host_drawing/DbImpl.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <functional>
#include <new>

const ZcDbObjectId ZcDbObjectId::kNull{};

namespace {
// The value of a hexadecimal text in either case: "1F" gives 1, then 1 * 16 + 15 = 31. Null, empty
// or other text gives 0 with ok false; ok is what tells these from a real "0". Blanks are refused
// here, unlike in parseHandleText.
template <class C> std::uint64_t parseHex(const C* s, bool& ok)
{
    ok = false;
    if (!s || !*s)
        return 0;
    std::uint64_t v = 0;
    int n = 0;
    for (; *s; ++s, ++n) {
        unsigned c = unsigned(*s), d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else
            return 0;
        // Sixteen digits fill the 64 bits, and a further one would shift the first out. Leading
        // zeros count as digits too.
        if (n >= 16)
            return 0;
        v = (v << 4) | d;
    }
    ok = true;
    return v;
}

// The handle's text (upper-case hexadecimal, no leading zeros; "0" for the
// null handle) in out, without its terminator; the number of digits.
// Written in place: point numbers and lists ask for the text of every
// point of a survey.
template <class Char> std::size_t handleDigits(std::uint64_t h, Char (&out)[16])
{
    // Counting from 1 gives the null handle its single "0".
    std::size_t n = 1;
    for (std::uint64_t rest = h >> 4; rest; rest >>= 4)
        ++n;
    // Fills from the last digit back, since the lowest four bits come off first: 31 writes F, then
    // 1.
    for (std::size_t i = n; i-- > 0; h >>= 4) {
        const auto d = unsigned(h & 15);
        out[i] = Char(d < 10 ? '0' + d : 'A' + d - 10);
    }
    return n;
}

// Needs room for the digits and the terminator, so 31 takes a buffer of three. On false the buffer
// is left untouched.
template <class Char> bool copyHandleText(std::uint64_t h, Char* buffer, std::size_t size)
{
    Char digits[16];
    const std::size_t n = handleDigits(h, digits);
    if (!buffer || size <= n)
        return false;
    std::copy(digits, digits + n, buffer);
    buffer[n] = Char(0);
    return true;
}
} // namespace

ZcDbHandle::ZcDbHandle(const wchar_t* hex)
{
    bool ok;
    // The flag is dropped: text that is no handle makes the null handle, with no other sign to the
    // caller.
    mValue = parseHex(hex, ok);
}

ZcDbHandle::ZcDbHandle(const char* hex)
{
    bool ok;
    mValue = parseHex(hex, ok);
}

std::wstring ZcDbHandle::text() const
{
    return host::handleText(mValue);
}

bool ZcDbHandle::getIntoAsciiBuffer(wchar_t* buffer, std::size_t size) const
{
    return copyHandleText(mValue, buffer, size);
}

bool ZcDbHandle::getIntoAsciiBuffer(char* buffer, std::size_t size) const
{
    return copyHandleText(mValue, buffer, size);
}

bool ZcDbObjectId::isValid() const
{
    return mSlot && mSlot->obj;
}
bool ZcDbObjectId::isErased() const
{
    // An id without a slot is neither valid nor erased, so a false here does not mean that there
    // is an object.
    return mSlot && mSlot->erased;
}
ZcDbHandle ZcDbObjectId::handle() const
{
    return mSlot ? ZcDbHandle(mSlot->handle) : ZcDbHandle();
}
ZcDbDatabase* ZcDbObjectId::database() const
{
    return mSlot ? mSlot->db : nullptr;
}
bool ZcDbObjectId::operator<(const ZcDbObjectId& o) const
{
    // Ordered by handle so that ordered containers of ids are deterministic.
    std::uint64_t a = mSlot ? mSlot->handle : 0, b = o.mSlot ? o.mSlot->handle : 0;
    if (a != b)
        return a < b;
    // Equal handles can still belong to different slots. std::less orders any two pointers, which
    // a plain < does not promise for unrelated ones.
    return std::less<host::ObjectSlot*>()(mSlot, o.mSlot);
}

namespace host {

std::wstring handleText(std::uint64_t h)
{
    wchar_t digits[16];
    // The digits carry no terminator, so the string is made with their count.
    return std::wstring(digits, handleDigits(h, digits));
}

std::string handleTextUtf8(std::uint64_t h)
{
    char digits[16];
    return std::string(digits, handleDigits(h, digits));
}

// Takes spaces and tabs around the digits but not between them. On failure h keeps its value,
// which lets a caller set a default first.
bool parseHandleText(std::string_view t, std::uint64_t& h)
{
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t'))
        t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t'))
        t.remove_suffix(1);
    if (t.empty() || t.size() > 16)
        return false;
    std::uint64_t v = 0;
    for (char c : t) {
        const int d = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                             : -1;
        if (d < 0)
            return false;
        v = v << 4 | std::uint64_t(d);
    }
    h = v;
    return true;
}

bool referenceCode(int code)
{
    return (code >= 320 && code <= 369) || (code >= 390 && code <= 399) || code == 480 ||
           code == 481 || code == 1005;
}

bool ownerCode(int code)
{
    // A part of the ranges in referenceCode, so each owner code is a reference code as well.
    return code >= 350 && code <= 369;
}

bool translatedCode(int code)
{
    // Codes 320 to 329 are references that are not translated: 330 passes, 325 does not.
    return referenceCode(code) && !(code >= 320 && code <= 329);
}

std::string hostHandleSpelling(std::string_view text)
{
    std::uint64_t h = 0;
    // "00ab" comes back as "AB"; text that is no handle comes back unchanged.
    return parseHandleText(text, h) ? handleTextUtf8(h) : std::string(text);
}

} // namespace host
