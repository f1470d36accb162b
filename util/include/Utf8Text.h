// Utf8Text.h - whether the bytes of an outside text file are UTF-8.
//
// Files that come from outside the suite (point files, section files,
// table and area-name files) are mostly in the ANSI code page (949), but an
// editor or an instrument's software may save them as UTF-8. Text in code
// page 949 with Korean in it is all but never valid UTF-8 throughout (its
// lead bytes stand where UTF-8 has continuation bytes), so every reader of
// such files asks the same question here and decides the same way.
#ifndef UTIL_UTF8TEXT_H
#define UTIL_UTF8TEXT_H

#include <cstddef>
#include <string_view>

#include "ZWQVUtil_export.h"

namespace qv::text {

// The bytes that begin a UTF-8 file with a byte-order mark.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Checks text for well-formed UTF-8 (no overlong forms, surrogates or values
// past U+10FFFF), fed in pieces of any size: a character may be split
// between two pieces. A file read in blocks is checked without holding it.
class ZWQVUTIL_EXPORT Utf8Scan {
public:
    void feed(std::string_view bytes) noexcept;
    // Whether all bytes fed so far are well-formed, ignoring a character
    // whose bytes have only begun.
    bool valid() const noexcept { return mValid; }
    // Whether all bytes fed are well-formed and no character is left open.
    bool finish() const noexcept { return mValid && mDue == 0; }
    // Whether a byte beyond ASCII was seen: text of ASCII alone reads the
    // same in UTF-8 and in the code page.
    bool beyondAscii() const noexcept { return mBeyondAscii; }

private:
    int mDue = 0;                            // continuation bytes still due
    unsigned char mLow = 0x80, mHigh = 0xBF; // range of the next one
    bool mValid = true;
    bool mBeyondAscii = false;
};

// True when the whole of bytes is well-formed UTF-8 (as Utf8Scan).
ZWQVUTIL_EXPORT bool isValidUtf8(std::string_view bytes) noexcept;

} // namespace qv::text

#endif // UTIL_UTF8TEXT_H
