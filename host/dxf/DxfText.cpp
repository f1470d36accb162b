// DxfText.cpp - the code pages and escapes of old drawing files, value by
// value (DxfText.h).
#include "DxfText.h"
#include "host_drawing/DbImpl.h"

#include "HostText.h"

#include <charconv>
#include <cstdint>
#include <cstring>

namespace host {

namespace {
int hexDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9'   ? int(c - L'0')
           : c >= L'A' && c <= L'F' ? int(c - L'A' + 10)
           : c >= L'a' && c <= L'f' ? int(c - L'a' + 10)
                                    : -1;
}

// A character written as "\U+XXXX" (four hexadecimal digits), the form old
// writers give a character their code page lacks, as the character. Control
// characters and halves of surrogate pairs stay as written: they would
// change the file's lines or make no character.
void decodeEscapes(std::wstring& text)
{
    std::size_t at = text.find(L"\\U+");
    if (at == std::wstring::npos)
        return;
    std::wstring out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (; at != std::wstring::npos; at = text.find(L"\\U+", at)) {
        unsigned code = 0;
        bool four = at + 7 <= text.size();
        for (std::size_t k = at + 3; four && k < at + 7; ++k) {
            int d = hexDigit(text[k]);
            four = d >= 0;
            code = code << 4 | unsigned(d);
        }
        if (!four || code < 0x20 || (code >= 0xD800 && code <= 0xDFFF)) {
            at += 3;
            continue;
        }
        out.append(text, from, at - from);
        out += wchar_t(code);
        at += 7;
        from = at;
    }
    out.append(text, from, std::wstring::npos);
    text = std::move(out);
}
} // namespace

FileText::FileText(int codePage, bool utf8)
    : mCodePage(utf8           ? 0
                : codePage > 0 ? codePage
                               : 1252),
      mEscapes(true)
{
}

bool FileText::plain(std::string_view bytes) const
{
    if (!mEscapes)
        return true;
    // One look at each byte: most values are numbers and plain names.
    unsigned char high = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        high |= c;
        if (c == '\\' && bytes.substr(i + 1, 2) == "U+")
            return false;
    }
    return mCodePage == 0 || high < 0x80;
}

std::wstring FileText::wide(std::string_view bytes) const
{
    if (plain(bytes))
        return fromUtf8(bytes);
    std::wstring text = mCodePage ? hostBytesToWideLossy(mCodePage, bytes) : fromUtf8(bytes);
    decodeEscapes(text);
    return text;
}

std::string_view FileText::utf8(std::string_view bytes, std::string& room) const
{
    if (plain(bytes))
        return bytes;
    room = toUtf8(wide(bytes));
    return room;
}

int fileCodePage(std::string_view version, std::string_view page)
{
    if (version >= "AC1021")
        return 0;
    int codePage = 1252;
    std::size_t digits = page.find_first_of("0123456789");
    if (digits != std::string_view::npos)
        std::from_chars(page.data() + digits, page.data() + page.size(), codePage);
    return codePage > 0 ? codePage : 1252;
}

bool validUtf8(std::string_view t)
{
    for (std::size_t i = 0; i < t.size();) {
        std::uint64_t eight = 0;
        if (i + 8 <= t.size() &&
            (std::memcpy(&eight, t.data() + i, 8), eight & 0x8080808080808080u) == 0) {
            i += 8; // plain ASCII, most of any drawing
            continue;
        }
        unsigned char c = static_cast<unsigned char>(t[i]);
        std::size_t n = c < 0x80         ? 0
                        : (c >> 5) == 6  ? 1
                        : (c >> 4) == 14 ? 2
                        : (c >> 3) == 30 ? 3
                                         : 4;
        if (n == 4 || i + n >= t.size())
            return false;
        for (std::size_t k = 1; k <= n; ++k)
            if ((static_cast<unsigned char>(t[i + k]) >> 6) != 2)
                return false;
        i += n + 1;
    }
    return true;
}

std::string oldText(std::string_view text, int codePage, bool utf8)
{
    std::string room;
    return std::string(FileText(codePage, utf8).utf8(text, room));
}

} // namespace host
