// TextMetrics.cpp - the fixed font model.
#include "HostTextMetrics.h"

#include <cmath>
#include <cwchar>

namespace {

bool isWide(wchar_t c)
{
    return (c >= 0x1100 && c <= 0x11FF)    // Hangul jamo
           || (c >= 0x2E80 && c <= 0x303F) // CJK radicals, symbols and punctuation
           || (c >= 0x3040 && c <= 0x33FF) // kana, compatibility jamo, enclosed and squared forms
           || (c >= 0x3400 && c <= 0x4DBF) // CJK extension A
           || (c >= 0x4E00 && c <= 0x9FFF) // CJK ideographs
           || (c >= 0xA960 && c <= 0xA97F) // Hangul jamo extended A
           || (c >= 0xAC00 && c <= 0xD7FF) // Hangul syllables and jamo extended B
           || (c >= 0xF900 && c <= 0xFAFF) // CJK compatibility ideographs
           || (c >= 0xFF00 && c <= 0xFF60) // full-width forms
           || (c >= 0xFFE0 && c <= 0xFFE6) // full-width signs
           || (c >= 0x20000 && c <= 0x3FFFF); // supplementary ideographs
}

bool hasDescender(wchar_t c)
{
    return c != 0 && std::wcschr(L"gjpqy,;()[]{}_|", c) != nullptr;
}

} // namespace

double hostCharAdvance(wchar_t c)
{
    if (c < 0x20 || c == 0x7F || (c >= 0x300 && c <= 0x36F))
        return 0.0;
    if (isWide(c))
        return 1.0;
    if (c == L'M' || c == L'W')
        return 0.90;
    if (c == L'm' || c == L'w')
        return 0.85;
    if (c == L'I' || c == L'i' || c == L'j' || c == L'l')
        return 0.30;
    if (c == L'f' || c == L'r' || c == L't')
        return 0.45;
    if (c >= L'A' && c <= L'Z')
        return 0.75;
    if (c >= L'a' && c <= L'z')
        return 0.60;
    if (c >= L'0' && c <= L'9')
        return 0.70;
    if (c == L' ' || c == L'-')
        return 0.50;
    if (std::wcschr(L".,:;'`!|", c))
        return 0.30;
    if (std::wcschr(L"()[]{}\"", c))
        return 0.40;
    return 0.70;
}

HostTextBox hostTextBox(std::wstring_view text, double height, double widthFactor)
{
    HostTextBox box;
    if (text.empty() || !(height > 0.0))
        return box;
    if (!(widthFactor > 0.0))
        widthFactor = 1.0;
    double advances = 0.0;
    bool below = false;
    for (wchar_t c : text) {
        advances += hostCharAdvance(c);
        below = below || hasDescender(c);
    }
    box.width = advances * height * widthFactor;
    box.height = height;
    box.descent = below ? 0.3 * height : 0.0;
    return box;
}
