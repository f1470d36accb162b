// Utf8TextTest.cpp - which bytes of an outside file are UTF-8, and which are
// text in the code page (or no text) that must not be read as UTF-8.
#include <string_view>

#include <gtest/gtest.h>

#include "Utf8Text.h"

namespace {

// Checks UTF-8 validation over one table of byte strings, both in a single call and through the
// incremental scanner. Each string is scanned whole and then in two pieces cut at every position,
// and the verdict must not change. A last test covers the state between pieces, when a character
// is still open.
struct Utf8Case {
    const char* name;
    std::string_view bytes;
    bool valid;
    // Independent of valid: malformed bytes such as C0 AF still count as beyond ASCII.
    bool beyondAscii;
};

// The upper limits of each length are U+07FF, U+FFFF and U+10FFFF. Overlong rows spell a character
// in too many bytes, as C0 AF does for "/" (2F). The last literal is split because "\xA7a" would
// be read as one hex escape.
const Utf8Case kCases[] = {
    {"empty", "", true, false},
    {"ASCII longer than a word", "1 100.000 200.000 30.000 MH\r\n", true, false},
    {"a Korean code in UTF-8", "3 1.0 2.0 3.0 \xEB\xA7\xA8\xED\x99\x80\n", true, true},
    {"the same code in code page 949", "3 1.0 2.0 3.0 \xB8\xC7\xC8\xA6\n", false, true},
    {"two bytes, four bytes", "\xC2\xB0 \xF0\x9F\x98\x80", true, true},
    {"the last characters of each length", "\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF", true, true},
    {"overlong two bytes", "a\xC0\xAF", false, true},
    {"overlong three bytes", "\xE0\x80\xAF", false, true},
    {"overlong four bytes", "\xF0\x80\x80\xAF", false, true},
    {"a surrogate", "\xED\xA0\x80", false, true},
    {"past U+10FFFF", "\xF4\x90\x80\x80", false, true},
    {"no lead byte beyond F4", "\xF5\x80\x80\x80", false, true},
    {"a continuation byte first", "abcdefgh\x80", false, true},
    {"a character cut at the end", "abc\xEB\xA7", false, true},
    {"a character cut by ASCII",
     "\xEB\xA7"
     "a",
     false, true},
};

TEST(Utf8Text, WellFormedUtf8OnlyAndWhetherBeyondAscii)
{
    for (const Utf8Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(qv::text::isValidUtf8(c.bytes), c.valid);
        qv::text::Utf8Scan whole;
        whole.feed(c.bytes);
        EXPECT_EQ(whole.finish(), c.valid);
        // A file read in blocks may be cut anywhere, inside a character too.
        for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
            // Cuts at 0 and at the full size also feed an empty piece, which must change nothing.
            qv::text::Utf8Scan pieces;
            pieces.feed(c.bytes.substr(0, cut));
            pieces.feed(c.bytes.substr(cut));
            EXPECT_EQ(pieces.finish(), c.valid) << "cut at " << cut;
            EXPECT_EQ(pieces.beyondAscii(), c.beyondAscii) << "cut at " << cut;
        }
    }
}

TEST(Utf8Text, AnOpenCharacterIsNoFaultUntilTheEnd)
{
    qv::text::Utf8Scan scan;
    scan.feed("\xEB\xA7");
    EXPECT_TRUE(scan.valid());
    EXPECT_FALSE(scan.finish());
    // Scanning goes on after finish() returned false: A8 completes EB A7, so finish() must neither
    // drop the open character nor make its verdict final.
    scan.feed("\xA8");
    EXPECT_TRUE(scan.finish());
}

} // namespace
