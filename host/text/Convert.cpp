// Convert.cpp - code-page conversions through iconv.
//
// wchar_t is UTF-32 in the machine's byte order here, which iconv calls
// "WCHAR_T". Conversion descriptors are opened once per thread and code page
// and kept, since opening one loads a module and the readers convert line by
// line.
#include "HostText.h"
#include "host_base/Utf8.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <map>
#include <string>

namespace {

std::string iconvName(int codePage)
{
    switch (codePage) {
    case kCodePageUtf8:
        return "UTF-8";
    case 20127:
        return "ASCII";
    case 28591:
        return "ISO-8859-1";
    case 51949:
        return "EUC-KR";
    case 1200:
        return "UTF-16LE";
    case 1201:
        return "UTF-16BE";
    default:
        return "CP" + std::to_string(codePage);
    }
}

// One pair of descriptors: bytes to wide and wide to bytes.
struct Converters {
    iconv_t toWide = reinterpret_cast<iconv_t>(-1);
    iconv_t fromWide = reinterpret_cast<iconv_t>(-1);
    bool ok() const
    {
        return toWide != reinterpret_cast<iconv_t>(-1) && fromWide != reinterpret_cast<iconv_t>(-1);
    }
};

class ConverterCache {
public:
    ~ConverterCache()
    {
        for (auto& [cp, c] : mMap) {
            if (c.toWide != reinterpret_cast<iconv_t>(-1))
                iconv_close(c.toWide);
            if (c.fromWide != reinterpret_cast<iconv_t>(-1))
                iconv_close(c.fromWide);
        }
    }
    // Null when iconv does not know the code page.
    Converters* get(int codePage)
    {
        auto it = mMap.find(codePage);
        if (it == mMap.end()) {
            std::string name = iconvName(codePage);
            Converters c;
            c.toWide = iconv_open("WCHAR_T", name.c_str());
            c.fromWide = iconv_open(name.c_str(), "WCHAR_T");
            it = mMap.emplace(codePage, c).first;
        }
        if (!it->second.ok())
            return nullptr;
        // Back to the initial shift state for a fresh text.
        iconv(it->second.toWide, nullptr, nullptr, nullptr, nullptr);
        iconv(it->second.fromWide, nullptr, nullptr, nullptr, nullptr);
        return &it->second;
    }

private:
    std::map<int, Converters> mMap;
};

ConverterCache& cache()
{
    thread_local ConverterCache c;
    return c;
}

int initialCodePage()
{
    if (const char* env = std::getenv("TUVEL_CODEPAGE")) {
        char* end = nullptr;
        long v = std::strtol(env, &end, 10);
        if (end != env && *end == '\0' && v > 0 && v < 100000 && cache().get(static_cast<int>(v)))
            return static_cast<int>(v);
    }
    return 949;
}

std::atomic<int>& ansiCodePage()
{
    static std::atomic<int> cp{initialCodePage()};
    return cp;
}

std::wstring hexByte(unsigned char b)
{
    const wchar_t* digits = L"0123456789ABCDEF";
    std::wstring s = L"0x";
    s += digits[b >> 4];
    s += digits[b & 15];
    return s;
}

Converters* convertersFor(int codePage, std::wstring* error)
{
    Converters* c = cache().get(codePage);
    if (c == nullptr && error)
        *error = L"code page " + std::to_wstring(codePage) + L" is not available";
    return c;
}

// Converts as far as it can. Returns true when all of in converted;
// otherwise `bad` is the offset (in bytes) of the input that stopped it.
// With lossy set, bad input is replaced and skipped (skip bytes at a time)
// and the conversion goes on.
bool run(iconv_t cd, const char* in, std::size_t inLen, std::string& out, std::size_t skip,
         const char* replacement, std::size_t replacementLen, bool lossy, std::size_t& bad)
{
    out.clear();
    out.resize(inLen * 4 + 16);
    char* src = const_cast<char*>(in);
    std::size_t srcLeft = inLen;
    char* dst = out.data();
    std::size_t dstLeft = out.size();
    while (true) {
        std::size_t r =
            iconv(cd, srcLeft ? &src : nullptr, srcLeft ? &srcLeft : nullptr, &dst, &dstLeft);
        if (r != static_cast<std::size_t>(-1)) {
            if (srcLeft == 0)
                break;
            continue;
        }
        if (errno == E2BIG) {
            std::size_t used = out.size() - dstLeft;
            out.resize(out.size() * 2);
            dst = out.data() + used;
            dstLeft = out.size() - used;
            continue;
        }
        // EILSEQ (not text in the code page) or EINVAL (cut off at the end).
        if (!lossy) {
            bad = static_cast<std::size_t>(src - in);
            return false;
        }
        if (dstLeft < replacementLen) {
            std::size_t used = out.size() - dstLeft;
            out.resize(out.size() * 2 + replacementLen);
            dst = out.data() + used;
            dstLeft = out.size() - used;
        }
        std::memcpy(dst, replacement, replacementLen);
        dst += replacementLen;
        dstLeft -= replacementLen;
        std::size_t n = skip < srcLeft ? skip : srcLeft;
        src += n;
        srcLeft -= n;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (srcLeft == 0)
            break;
    }
    out.resize(out.size() - dstLeft);
    return true;
}

// Code pages in which every byte below 0x80 is that ASCII character, so that
// plain ASCII text needs no trip through iconv (most lines of point files).
bool asciiCompatible(int codePage)
{
    switch (codePage) {
    case 437:
    case 850:
    case 874:
    case 932:
    case 936:
    case 949:
    case 950:
    case 20127:
    case 51949:
    case kCodePageUtf8:
        return true;
    default:
        return (codePage >= 1250 && codePage <= 1258) || (codePage >= 28591 && codePage <= 28605);
    }
}

bool toWide(int codePage, std::string_view bytes, std::wstring& out, std::wstring* error,
            bool lossy)
{
    if (asciiCompatible(codePage)) {
        // Tested whole and widened in a second pass, both without a branch
        // per byte: a point file converts a million short lines this way.
        unsigned char any = 0;
        for (const char c : bytes)
            any |= static_cast<unsigned char>(c);
        if (any < 0x80) {
            out.resize(bytes.size());
            wchar_t* to = out.data();
            for (std::size_t i = 0; i < bytes.size(); ++i)
                to[i] = static_cast<wchar_t>(bytes[i]);
            return true;
        }
    }
    Converters* c = convertersFor(codePage, error);
    if (c == nullptr)
        return false;
    std::string raw;
    std::size_t bad = 0;
    const wchar_t fffd = 0xFFFD;
    if (!run(c->toWide, bytes.data(), bytes.size(), raw, 1, reinterpret_cast<const char*>(&fffd),
             sizeof fffd, lossy, bad)) {
        if (error)
            *error = L"byte " + hexByte(static_cast<unsigned char>(bytes[bad])) + L" at offset " +
                     std::to_wstring(bad) + L" is not text in code page " +
                     std::to_wstring(codePage);
        return false;
    }
    out.assign(reinterpret_cast<const wchar_t*>(raw.data()), raw.size() / sizeof(wchar_t));
    return true;
}

bool fromWide(int codePage, std::wstring_view text, std::string& out, std::wstring* error,
              bool lossy)
{
    if (asciiCompatible(codePage) &&
        std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= 0 && c < 0x80; })) {
        out.assign(text.size(), '\0');
        std::transform(text.begin(), text.end(), out.begin(),
                       [](wchar_t c) { return static_cast<char>(c); });
        return true;
    }
    Converters* c = convertersFor(codePage, error);
    if (c == nullptr)
        return false;
    std::string raw;
    std::size_t bad = 0;
    if (!run(c->fromWide, reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t),
             raw, sizeof(wchar_t), "?", 1, lossy, bad)) {
        if (error) {
            std::size_t index = bad / sizeof(wchar_t);
            wchar_t buf[16];
            std::swprintf(buf, 16, L"U+%04X", static_cast<unsigned>(text[index]));
            *error = L"character " + std::wstring(buf) + L" at position " + std::to_wstring(index) +
                     L" cannot be written in code page " + std::to_wstring(codePage);
        }
        return false;
    }
    out = std::move(raw);
    return true;
}

} // namespace

int hostAnsiCodePage()
{
    return ansiCodePage().load();
}

bool hostSetAnsiCodePage(int codePage)
{
    if (codePage <= 0 || cache().get(codePage) == nullptr)
        return false;
    ansiCodePage().store(codePage);
    return true;
}

bool hostBytesToWide(int codePage, std::string_view bytes, std::wstring& out, std::wstring* error)
{
    return toWide(codePage, bytes, out, error, false);
}

bool hostWideToBytes(int codePage, std::wstring_view text, std::string& out, std::wstring* error)
{
    return fromWide(codePage, text, out, error, false);
}

std::wstring hostBytesToWideLossy(int codePage, std::string_view bytes)
{
    std::wstring out;
    if (!toWide(codePage, bytes, out, nullptr, true))
        out.assign(bytes.size(), static_cast<wchar_t>(0xFFFD));
    return out;
}

std::string hostWideToBytesLossy(int codePage, std::wstring_view text)
{
    // UTF-8 holds every character but half a surrogate pair and values past
    // U+10FFFF, which become U+FFFD as in every UTF-8 text the host makes.
    if (codePage == kCodePageUtf8)
        return host::utf8Of(text);
    std::string out;
    if (!fromWide(codePage, text, out, nullptr, true))
        out.assign(text.size(), '?');
    return out;
}

namespace {

int resolveCodePage(UINT codePage)
{
    return codePage == CP_ACP || codePage == CP_OEMCP ? hostAnsiCodePage()
                                                      : static_cast<int>(codePage);
}

} // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, const char* src, int srcLen, wchar_t* dst,
                        int dstLen)
{
    if (src == nullptr || srcLen == 0 || srcLen < -1 || dstLen < 0 ||
        (dst == nullptr && dstLen > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string_view bytes = srcLen == -1 ? std::string_view(src, std::strlen(src) + 1)
                                          : std::string_view(src, static_cast<std::size_t>(srcLen));
    std::wstring out;
    int cp = resolveCodePage(codePage);
    if (flags & MB_ERR_INVALID_CHARS) {
        if (!hostBytesToWide(cp, bytes, out)) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
        }
    } else {
        out = hostBytesToWideLossy(cp, bytes);
    }
    if (dstLen == 0)
        return static_cast<int>(out.size());
    if (out.size() > static_cast<std::size_t>(dstLen)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(dst, out.data(), out.size() * sizeof(wchar_t));
    return static_cast<int>(out.size());
}

int WideCharToMultiByte(UINT codePage, DWORD flags, const wchar_t* src, int srcLen, char* dst,
                        int dstLen, const char* defaultChar, BOOL* usedDefault)
{
    if (src == nullptr || srcLen == 0 || srcLen < -1 || dstLen < 0 ||
        (dst == nullptr && dstLen > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::wstring_view text = srcLen == -1
                                 ? std::wstring_view(src, std::wcslen(src) + 1)
                                 : std::wstring_view(src, static_cast<std::size_t>(srcLen));
    int cp = resolveCodePage(codePage);
    std::string out;
    if (usedDefault)
        *usedDefault = FALSE;
    if (!hostWideToBytes(cp, text, out)) {
        if (flags & WC_ERR_INVALID_CHARS) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
        }
        // Character by character, so that each one that does not convert
        // takes the default character.
        out.clear();
        char fallback = defaultChar ? *defaultChar : '?';
        for (wchar_t ch : text) {
            std::string one;
            if (hostWideToBytes(cp, std::wstring_view(&ch, 1), one)) {
                out += one;
            } else {
                out += fallback;
                if (usedDefault)
                    *usedDefault = TRUE;
            }
        }
    }
    if (dstLen == 0)
        return static_cast<int>(out.size());
    if (out.size() > static_cast<std::size_t>(dstLen)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(dst, out.data(), out.size());
    return static_cast<int>(out.size());
}
