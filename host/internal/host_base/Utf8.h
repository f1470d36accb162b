// Utf8.h - wide text into UTF-8, the one encoder of the host, and the code
// points of UTF-8 text one at a time.
//
// Drawings, the transcript and the paths handed to the system are UTF-8;
// each is made here, so that a character UTF-8 cannot hold (half of a
// surrogate pair, a value past U+10FFFF) becomes the same U+FFFD in all of
// them. Inline: the DXF writer encodes every name and text of a drawing
// through it.
#ifndef HOST_BASE_UTF8_H
#define HOST_BASE_UTF8_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace host {

// Appends the UTF-8 form of n wide characters to out.
inline void appendUtf8(std::string& out, const wchar_t* w, std::size_t n)
{
    const wchar_t* const end = w + n;
    // Codes, point numbers and names are nearly always ASCII: a run of it
    // is copied in one step rather than a character at a time.
    const wchar_t* ascii = w;
    while (ascii != end && std::uint32_t(*ascii) < 0x80)
        ++ascii;
    const std::size_t at = out.size();
    out.resize(at + std::size_t(ascii - w));
    for (char* o = out.data() + at; w != ascii; ++w)
        *o++ = char(*w);
    if (w == end)
        return;
    out.reserve(out.size() + std::size_t(end - w));
    for (; w != end; ++w) {
        const wchar_t wc = *w;
        if (std::uint32_t(wc) < 0x80) {
            out += char(wc);
            continue;
        }
        auto c = std::uint32_t(wc);
        if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x110000) {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += "\xEF\xBF\xBD";
        }
    }
}

inline std::string utf8Of(std::wstring_view w)
{
    std::string out;
    out.reserve(w.size());
    appendUtf8(out, w.data(), w.size());
    return out;
}

// What nextCodePoint found.
enum class Utf8 { kOk, kBad, kTruncated };
// The code point at s[i]; i moves past it, or one byte on for a malformed
// sequence, or to the end for one cut short by the end.
inline Utf8 nextCodePoint(std::string_view s, std::size_t& i, std::uint32_t& cp)
{
    auto c = std::uint8_t(s[i]);
    int extra;
    if (c < 0x80) {
        cp = c;
        extra = 0;
    } else if ((c & 0xE0) == 0xC0) {
        cp = c & 0x1F;
        extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
        cp = c & 0x0F;
        extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
        cp = c & 0x07;
        extra = 3;
    } else {
        ++i;
        return Utf8::kBad;
    }
    if (extra > 0 && i + std::size_t(extra) >= s.size()) {
        i = s.size();
        return Utf8::kTruncated;
    }
    for (int k = 1; k <= extra; ++k) {
        auto d = std::uint8_t(s[i + std::size_t(k)]);
        if ((d & 0xC0) != 0x80) {
            ++i;
            return Utf8::kBad;
        }
        cp = (cp << 6) | (d & 0x3F);
    }
    i += std::size_t(extra) + 1;
    return Utf8::kOk;
}

} // namespace host

#endif // HOST_BASE_UTF8_H
