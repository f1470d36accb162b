// Utf8Text.cpp - well-formed UTF-8 found quickly: ASCII, which most of an
// outside file is, is passed over eight bytes at a time.
#include "Utf8Text.h"

#include <cstdint>
#include <cstring>

namespace qv::text {

void Utf8Scan::feed(std::string_view bytes) noexcept
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (mValid && i < n) {
        if (mDue == 0) {
            while (i + 8 <= n) {
                std::uint64_t w;
                std::memcpy(&w, p + i, 8);
                if (w & 0x8080808080808080ull)
                    break;
                i += 8;
            }
            if (i >= n)
                break;
            const unsigned char c = p[i++];
            if (c < 0x80)
                continue;
            mBeyondAscii = true;
            mLow = 0x80;
            mHigh = 0xBF;
            if (c >= 0xC2 && c <= 0xDF) {
                mDue = 1;
            } else if (c >= 0xE0 && c <= 0xEF) {
                mDue = 2;
                if (c == 0xE0)
                    mLow = 0xA0; // overlong below U+0800
                else if (c == 0xED)
                    mHigh = 0x9F; // surrogates
            } else if (c >= 0xF0 && c <= 0xF4) {
                mDue = 3;
                if (c == 0xF0)
                    mLow = 0x90; // overlong below U+10000
                else if (c == 0xF4)
                    mHigh = 0x8F; // past U+10FFFF
            } else {
                mValid = false; // a continuation byte first, C0, C1 or F5 up
            }
            continue;
        }
        const unsigned char c = p[i++];
        if (c < mLow || c > mHigh) {
            mValid = false;
            break;
        }
        mLow = 0x80;
        mHigh = 0xBF;
        --mDue;
    }
}

bool isValidUtf8(std::string_view bytes) noexcept
{
    Utf8Scan scan;
    scan.feed(bytes);
    return scan.finish();
}

} // namespace qv::text
