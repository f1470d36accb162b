// DxfReader.cpp - DXF text into a database.
//
// The text is read twice. The first pass checks the group structure (every
// code a number in range, every code followed by its value, at most
// kMaxGroups groups) and finds the largest handle, so that whatever the
// reader has to make itself (records a foreign file names but lacks, handles
// an old file left out) takes handles no object of the file has; over a
// large text file it runs in parts side by side (scanHandles). The second
// pass builds a complete database aside, through the same field tables the
// writer uses (DxfFields.cpp); over a large text file its groups are split
// on another thread, ahead of the objects made of them (GroupsAhead), and
// the fields of its plain entities are read on others (EntitiesAside).
// Only when the whole file has been read is that database swapped into the
// caller's: a bad file leaves it as it was, and nobody ever sees half a
// drawing.
//
// A binary file gives the same groups, its values as the text a text file
// would hold them in (DxfBinary.cpp); the passes do not tell the two apart.
//
// A file is read through windows of ordinary reads (FileWindows.h), each
// pass through its own; a fault of the file is told at the line where the
// reading stood, and a file that changed while it was read is refused.
#include "DxfBinary.h"
#include "DxfIo.h"
#include "FileWindows.h"
#include "host_drawing/DxfReadThreads.h"
#include "host_drawing/ObjectTypes.h"

#include "HostDbObserver.h"
#include "HostPath.h"
#include "HostText.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <exception>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace host {

namespace {
// A drawing of a million surveyed points with its model, contours and slope
// analysis holds about 300 million groups; this leaves room for twice that
// and keeps every line number within an int.
constexpr std::size_t kMaxGroups = 800'000'000;

// The least ratio of an ellipse's minor axis to its major one a file may
// hold.
constexpr double kLeastEllipseRatio = 1e-6;

std::string shown(std::string_view v)
{
    return "'" + std::string(v.substr(0, 40)) + "'";
}

// The code page of a file's text (DxfText.h), from the header the groups
// of in begin with; 0 for a file of AC1021 or later, which is UTF-8.
template <typename Groups> int headerCodePage(Groups& in)
{
    RawGroup g{};
    // Copies: a cursor over a file hands back a group valid until the next.
    std::string variable, version, page;
    while (in.next(g) && !(g.code == 0 && g.value == "ENDSEC")) {
        if (g.code == 9)
            variable = g.value;
        else if (variable == "$ACADVER")
            version = g.value;
        else if (variable == "$DWGCODEPAGE")
            page = g.value;
    }
    return fileCodePage(version, page);
}

// How far from its start a text's first line end is looked for. A drawing's
// first line is a group code; a text without a line end that early is no
// drawing, and the reading refuses it at its first line however its lines
// end.
constexpr std::size_t kFirstLineLook = std::size_t(64) << 10;

// What ends the lines of a text from pos on: a line feed (after a carriage
// return or not), or a carriage return alone, as old Macintosh writers end
// them. The first line end of a file tells.
char lineBreakOf(std::string_view text, std::size_t pos = 0)
{
    const std::string_view look = text.substr(std::min(pos, text.size()), kFirstLineLook);
    const std::size_t at = look.find_first_of("\r\n");
    if (at == std::string_view::npos || look[at] == '\n')
        return '\n';
    const std::size_t next = pos + at + 1;
    return next < text.size() && text[next] == '\n' ? '\n' : '\r';
}

// A 0 group's value without the blanks some writers leave around an
// object's type.
std::string_view typeValue(std::string_view v)
{
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t'))
        v.remove_suffix(1);
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t'))
        v.remove_prefix(1);
    return v;
}

std::atomic<bool> gReadThreads{true};

// What a cursor over a file keeps ahead of itself in its window: nearly
// every group fits, and carrying it over to the next window costs nothing.
constexpr std::size_t kRoomAhead = std::size_t(64) << 10;

// Groups one after another, of a text or a binary file; comments (999) are
// skipped. The groups end at the EOF group: whatever a writer left after it
// is no part of the drawing.
//
// A text file is read through windows (FileWindows.h), each group whole
// within one: a group that the end of a window cuts is read again from the
// next window, which carries over what was left of the one before. A fault
// of the file is told at the line the cursor was about to read. A binary
// file is never read so, but whole.
class GroupCursor {
public:
    explicit GroupCursor(std::string_view text, bool keepValues = false) : mText(text)
    {
        if (isBinaryDxf(text)) {
            mBinary = std::make_unique<BinaryGroups>(text, keepValues);
            mCodePage = binaryCodePage(text);
        } else {
            skipByteOrderMark();
            findLineBreak();
        }
    }
    // The text of a file through windows of the cursor's own, each given
    // back as it moves on: the groups it hands back are valid until the
    // next.
    explicit GroupCursor(DrawingFile& file)
        : mOwnWindows(
              std::make_unique<TextWindows>(file, 0, file.size(), TextWindows::Behind::Given)),
          mWindows(mOwnWindows.get())
    {
        moveOn(roomAhead());
        skipByteOrderMark();
        findLineBreak();
    }
    // The same through the caller's windows, which the caller gives back.
    explicit GroupCursor(TextWindows& windows) : mWindows(&windows)
    {
        moveOn(roomAhead());
        skipByteOrderMark();
        findLineBreak();
    }
    // The groups of a part of a text file that starts at a code line: its
    // first bytes are a code, never the marks of a file's start (unless it
    // is the file's first part).
    struct Part {};
    GroupCursor(Part, std::string_view text) : mText(text) {}
    GroupCursor(Part, DrawingFile& file, std::size_t from, std::size_t to)
        : mOwnWindows(std::make_unique<TextWindows>(file, from, to, TextWindows::Behind::Given)),
          mWindows(mOwnWindows.get())
    {
        moveOn(roomAhead());
        if (from == 0)
            skipByteOrderMark();
    }

    // False at the end of the groups.
    bool next(RawGroup& g)
    {
        if (mEnded)
            return false;
        if (!(mBinary ? nextBinary(g) : mWindows ? nextInWindows(g) : nextText(g)))
            return false;
        if (g.code == 0 && g.value == "EOF")
            mEnded = true;
        return true;
    }
    int lastLine() const { return mBinary ? mBinary->lastLine() : mLine; }
    // Where something other than blanks follows the EOF group (0: nothing
    // does, or the group is not read yet). Looked for when asked: the text
    // after the group may lie in windows after the group's.
    int trailingLine()
    {
        if (mEnded && !mTrailingLooked) {
            mTrailingLooked = true;
            findTrailing();
        }
        return mTrailing;
    }

private:
    std::size_t roomAhead() const { return std::min(kRoomAhead, mWindows->windowBytes() / 2); }

    void skipByteOrderMark()
    {
        if (mText.substr(0, 3) == "\xEF\xBB\xBF")
            mPos = 3;
    }

    // The line end of the whole text, told by its first (lineBreakOf). Over
    // a file the first window holds the first line whole, but for a carriage
    // return at its very end, whose line feed the next window would hold.
    void findLineBreak()
    {
        // Over a file, windows grow until they hold what lineBreakOf looks at:
        // the first line end and the byte after it, or the whole look. A
        // window may be smaller than a line.
        while (mWindows && !mWindows->last()) {
            const std::size_t pos = std::min(mPos, mText.size());
            const std::string_view look = mText.substr(pos, kFirstLineLook);
            const std::size_t at = look.find_first_of("\r\n");
            if (at != std::string_view::npos ? pos + at + 1 < mText.size()
                                             : look.size() == kFirstLineLook)
                break;
            moveOn(2 * (mText.size() - pos) + roomAhead());
        }
        mBreak = lineBreakOf(mText, mPos);
        mBreaks = 0x0101010101010101u * static_cast<unsigned char>(mBreak);
    }

    // Moves on to the next window, from the cursor on, holding at least
    // room bytes after it (unless the text ends first).
    void moveOn(std::size_t room)
    {
        const std::size_t pos = std::min(mPos, mText.size());
        try {
            mText = mWindows->next(mWindows->start() + pos, room, mText.substr(pos));
        } catch (const FileFault& e) {
            throw FileFault(mLine + 1, e.msg);
        }
        mPos = 0;
    }

    // The next group read whole within a window. What the window's end
    // cuts (a group running out of it, a run of comments up to it, a code
    // without its value) is read again from a window with twice its room.
    bool nextInWindows(RawGroup& g)
    {
        for (std::size_t room = roomAhead();; room = 2 * (mText.size() - mPos) + roomAhead()) {
            if (!mWindows->last() && mText.size() - mPos < room)
                moveOn(room);
            const std::size_t pos = mPos;
            const int line = mLine;
            try {
                const bool got = nextText(g);
                if (mWindows->last() || (got && mPos <= mText.size()))
                    return got;
            } catch (const ReadError&) {
                if (mWindows->last() || mPos < mText.size())
                    throw;
            }
            mPos = pos;
            mLine = line;
        }
    }

    bool nextText(RawGroup& g)
    {
        for (;;) {
            if (mPos >= mText.size())
                return false;
            int codeLine = ++mLine;
            int code = plainCode();
            if (code < 0)
                code = generalCode(codeLine);
            if (mPos >= mText.size())
                throw ReadError(codeLine, "unexpected end of file: group code " +
                                              std::to_string(code) + " without its value");
            ++mLine;
            std::string_view v = line();
            if (code == 0)
                v = typeValue(v);
            // A line feed in a file whose lines end in carriage returns would
            // end the value's line in the file the drawing is saved to.
            if (mBreak != '\n' && v.find('\n') != std::string_view::npos)
                throw ReadError(codeLine, "line break inside the value of group code " +
                                              std::to_string(code));
            if (code == 999)
                continue;
            g = {code, codeLine, v};
            return true;
        }
    }

    // The code of the line at the cursor when it is written as writers
    // write codes (blanks, at most four digits, the line's end), with the
    // cursor moved past it; -1, the cursor left, for any other line.
    int plainCode()
    {
        const char* p = mText.data() + mPos;
        const char* end = mText.data() + mText.size();
        while (p < end && *p == ' ')
            ++p;
        int code = 0, digits = 0;
        for (; p < end && digits < 5 && unsigned(*p - '0') < 10; ++p, ++digits)
            code = code * 10 + (*p - '0');
        if (digits == 0 || digits > 4 || code > 1071)
            return -1;
        if (p < end && *p == '\r' && mBreak == '\n')
            ++p;
        if (p < end && *p != mBreak)
            return -1;
        mPos = std::size_t(p - mText.data()) + 1;
        return code;
    }

    // The code of the line at the cursor, read with every form the file
    // may give it, or refused.
    int generalCode(int codeLine)
    {
        std::string_view c = line();
        while (!c.empty() && (c.front() == ' ' || c.front() == '\t'))
            c.remove_prefix(1);
        while (!c.empty() && (c.back() == ' ' || c.back() == '\t'))
            c.remove_suffix(1);
        int code = 0;
        auto r = std::from_chars(c.data(), c.data() + c.size(), code);
        if (c.empty() || r.ec != std::errc() || r.ptr != c.data() + c.size() || code < 0 ||
            code > 1071)
            throw ReadError(codeLine, "invalid group code " + shown(c));
        return code;
    }

    bool nextBinary(RawGroup& g)
    {
        do {
            if (!mBinary->next(g))
                return false;
        } while (g.code == 999);
        if (mCodePage && mBinary->isText(g.code))
            g.value = fromPage(g.value);
        return true;
    }

    // Blanks, line ends, NULs and the Ctrl-Z of old writers end a file
    // without being anything after its end.
    void findTrailing()
    {
        constexpr std::string_view kBlanks(" \t\r\n\0\x1a", 6);
        std::string_view rest =
            mBinary ? mBinary->rest() : mText.substr(std::min(mPos, mText.size()));
        std::size_t at = rest.find_first_not_of(kBlanks);
        int feeds = 0; // in the windows before rest's
        while (at == std::string_view::npos && mWindows && !mWindows->last()) {
            feeds += int(std::count(rest.begin(), rest.end(), '\n'));
            mPos = mText.size();
            moveOn(mWindows->windowBytes());
            rest = mText;
            at = rest.find_first_not_of(kBlanks);
        }
        if (at == std::string_view::npos)
            return;
        mTrailing = mBinary ? mBinary->lastLine() + 1
                            : mLine + 1 + feeds +
                                  int(std::count(rest.begin(), rest.begin() + long(at), '\n'));
    }

    // Files before AC1021 hold their text in the code page their header
    // names: the code page of a binary file's strings (0: UTF-8 already).
    static int binaryCodePage(std::string_view file)
    {
        BinaryGroups in(file, true);
        try {
            return headerCodePage(in);
        } catch (const ReadError&) {
            return 0; // the reading proper finds the fault and tells it
        }
    }

    // A string of an old binary file as UTF-8, as the text of an old text
    // file is read (see fromCodePage).
    std::string_view fromPage(std::string_view v)
    {
        bool utf8 = validUtf8(v);
        if (utf8 && v.find("\\U+") == std::string_view::npos)
            return v;
        return mBinary->store(oldText(v, mCodePage, utf8));
    }

    // The offset of the first line end from pos on (the size without one).
    // Most lines are a number of a few characters, for which eight bytes
    // looked at at once cost less than the start of the library's search.
    std::size_t lineEnd(std::size_t pos) const
    {
        const char* d = mText.data();
        const std::size_t n = mText.size();
        constexpr std::uint64_t kOnes = 0x0101010101010101u;
        const std::uint64_t breaks = mBreaks;
        for (; std::endian::native == std::endian::little && pos + 8 <= n; pos += 8) {
            std::uint64_t w = 0;
            std::memcpy(&w, d + pos, 8);
            w ^= breaks; // a line end is now a zero byte
            // The lowest byte flagged is the first zero byte (little-endian).
            if (std::uint64_t z = (w - kOnes) & ~w & (kOnes << 7))
                return pos + std::size_t(std::countr_zero(z) / 8);
        }
        while (pos < n && d[pos] != mBreak)
            ++pos;
        return pos;
    }

    std::string_view line()
    {
        std::size_t end = lineEnd(mPos);
        std::string_view l = mText.substr(mPos, end - mPos);
        if (!l.empty() && l.back() == '\r')
            l.remove_suffix(1);
        mPos = end + 1;
        return l;
    }
    std::unique_ptr<TextWindows> mOwnWindows;
    TextWindows* mWindows = nullptr; // over a file: mText is its current window
    std::string_view mText;
    char mBreak = '\n';                          // ends a line
    std::uint64_t mBreaks = 0x0A0A0A0A0A0A0A0Au; // mBreak in each byte
    std::size_t mPos = 0;
    int mLine = 0;
    std::unique_ptr<BinaryGroups> mBinary;
    int mCodePage = 0;
    bool mEnded = false;
    int mTrailing = 0;
    bool mTrailingLooked = false;
};

// What the first pass finds in a run of groups. The runs of one file are
// joined in order (join): the largest run of groups between two 0 groups
// may span several, and a handle group is no object's handle when the
// group before it, in the run before, names $HANDSEED.
struct Tally {
    std::size_t groups = 0;
    std::size_t zeros = 0;   // 0 groups: about one an object
    bool zero = false;       // a 0 group was met
    std::size_t lead = 0;    // groups before the first 0 group
    std::size_t largest = 0; // most groups between two 0 groups of the run
    std::size_t tail = 0;    // groups after the last 0 group
    std::uint64_t topHandle = 0;
    bool leadHandle = false;     // the first group is a handle group...
    std::uint64_t leadValue = 0; // ...of this value, not in topHandle
    bool seedAtEnd = false;      // the last group names $HANDSEED
    bool ended = false;          // the run holds the EOF group
    bool checkText = false;      // asked: whether every value is UTF-8...
    bool utf8 = true;            // ...found

    // Counts the groups of in; throws what in throws.
    void count(GroupCursor& in)
    {
        RawGroup g{};
        bool seedValue = false; // the value of $HANDSEED is a group 5 too
        while (in.next(g)) {
            if (++groups > kMaxGroups)
                throw ReadError(g.line,
                                "too many groups (more than " + std::to_string(kMaxGroups) + ")");
            if (checkText && utf8)
                utf8 = validUtf8(g.value);
            if (g.code == 0) {
                ++zeros;
                if (zero)
                    largest = std::max(largest, tail);
                else
                    lead = groups - 1;
                zero = true;
                tail = 0;
                seedValue = false;
                ended = g.value == "EOF";
                continue;
            }
            ++tail;
            std::uint64_t h = 0;
            if ((g.code == 5 || g.code == 105) && !seedValue && parseHandle(g.value, h)) {
                if (groups == 1) {
                    leadHandle = true;
                    leadValue = h;
                } else {
                    topHandle = std::max(topHandle, h);
                }
            }
            seedValue = g.code == 9 && g.value == "$HANDSEED";
        }
        seedAtEnd = seedValue;
        if (!zero)
            lead = groups;
    }
};

struct Scan {
    std::uint64_t topHandle = 0;
    // The most groups between two 0 groups: room for the largest object's
    // groups is made once, rather than grown (and its pages touched) again
    // and again for an object of a million groups.
    std::size_t largestRun = 0;
    std::size_t objects = 0; // about
    bool utf8 = true;        // every value is UTF-8 (when asked)
};

// The runs of a file, in order, as one; false when they hold more groups
// than a file may.
bool join(const std::vector<Tally>& runs, Scan& scan)
{
    std::size_t total = 0, carry = 0; // groups since the last 0 group
    bool seedBefore = false;
    for (const Tally& t : runs) {
        total += t.groups;
        if (total > kMaxGroups)
            return false;
        scan.objects += t.zeros;
        scan.utf8 = scan.utf8 && t.utf8;
        if (t.leadHandle && !seedBefore)
            scan.topHandle = std::max(scan.topHandle, t.leadValue);
        scan.topHandle = std::max(scan.topHandle, t.topHandle);
        if (t.zero) {
            scan.largestRun = std::max({scan.largestRun, carry + t.lead, t.largest});
            carry = t.tail;
        } else {
            carry += t.groups;
        }
        if (t.groups)
            seedBefore = t.seedAtEnd;
        if (t.ended)
            break;
    }
    scan.largestRun = std::max(scan.largestRun, carry);
    return true;
}

// Below this size a text file is read by one thread: starting others costs
// more than they would save.
constexpr std::size_t kPartedScan = std::size_t(8) << 20;

// The line feeds of a text, eight bytes at a time: the library's count
// goes a byte at a time.
std::size_t lineFeeds(std::string_view t)
{
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu, kFeeds = 0x0A0A0A0A0A0A0A0Au;
    constexpr std::uint64_t kPairs = 0x00FF00FF00FF00FFu;
    std::size_t n = 0, i = 0;
    while (i + 8 <= t.size()) {
        // A count a byte, for at most 255 words, then added up.
        std::uint64_t counts = 0;
        for (int k = 0; k < 255 && i + 8 <= t.size(); ++k, i += 8) {
            std::uint64_t w = 0;
            std::memcpy(&w, t.data() + i, 8);
            w ^= kFeeds; // a line feed is now a zero byte
            // 1 in each zero byte, exactly (no borrow between bytes).
            counts += ~(((w & kLow7) + kLow7) | w | kLow7) >> 7;
        }
        std::uint64_t pairs = (counts & kPairs) + (counts >> 8 & kPairs);
        n += std::size_t((pairs * 0x0001000100010001u) >> 48);
    }
    return n + std::size_t(std::count(t.begin() + long(i), t.end(), '\n'));
}

// What the passes read: a text in memory, or a file read through windows.
struct Source {
    std::string_view text;       // in memory
    DrawingFile* file = nullptr; // or this file
    std::size_t size() const { return file ? file->size() : text.size(); }
};

// What ends the lines of a source (lineBreakOf); 0 when a read of its file
// fails, which the reading proper tells.
char lineBreakOf(const Source& s)
{
    if (!s.file)
        return lineBreakOf(s.text);
    try {
        std::string head(std::min(s.size(), kFirstLineLook + 1), '\0');
        s.file->read(0, head.data(), head.size());
        return lineBreakOf(head);
    } catch (const ReadError&) {
        return 0;
    }
}

// A cursor over the whole of a source.
GroupCursor cursorOver(const Source& s)
{
    return s.file ? GroupCursor(*s.file) : GroupCursor(s.text);
}

// The offset just after the first line feed at or after at, or the size.
std::size_t afterFeed(const Source& s, std::size_t at)
{
    if (!s.file) {
        std::size_t feed = s.text.find('\n', at);
        return feed == std::string_view::npos ? s.text.size() : feed + 1;
    }
    char piece[4096];
    for (std::size_t n = 0; at < s.size(); at += n) {
        n = std::min(sizeof piece, s.size() - at);
        s.file->read(at, piece, n);
        if (const void* feed = std::memchr(piece, '\n', n))
            return at + std::size_t(static_cast<const char*>(feed) - piece) + 1;
    }
    return s.size();
}

// Calls see with each window of a file's bytes from..to in turn.
template <typename See>
void eachWindow(DrawingFile& file, std::size_t from, std::size_t to, See see)
{
    TextWindows windows(file, from, to, TextWindows::Behind::Given);
    for (std::string_view t = windows.next(from, 0, {});;
         t = windows.next(windows.start() + t.size(), 0, {})) {
        see(t);
        if (windows.last())
            return;
    }
}

// The line feeds of a file's bytes from..to.
std::size_t lineFeeds(DrawingFile& file, std::size_t from, std::size_t to)
{
    std::size_t n = 0;
    eachWindow(file, from, to, [&](std::string_view t) { n += lineFeeds(t); });
    return n;
}

// The parts of a large text file, each starting at a code line (an even
// line: every group is a code line and a value line), or none when the
// file is too small to part, or a read of it fails (the one-thread pass
// tells the fault where it is). The lines before each part are counted a
// slice each, side by side, to know where the code lines are.
std::vector<std::size_t> partStarts(const Source& s, unsigned parts)
{
    const std::size_t size = s.size();
    if (parts < 2 || size < kPartedScan || (!s.file && isBinaryDxf(s.text)) ||
        lineBreakOf(s) != '\n')
        return {};
    std::vector<std::size_t> cut(parts + 1), feeds(parts, 0);
    std::vector<char> failed(parts, 0);
    for (unsigned k = 0; k <= parts; ++k)
        cut[k] = size / parts * k;
    cut[parts] = size;
    {
        auto count = [&](unsigned k) {
            try {
                feeds[k] = s.file ? lineFeeds(*s.file, cut[k - 1], cut[k])
                                  : lineFeeds(s.text.substr(cut[k - 1], cut[k] - cut[k - 1]));
            } catch (...) {
                failed[k] = 1;
            }
        };
        std::vector<std::thread> counting;
        counting.reserve(parts);
        for (unsigned k = 1; k < parts; ++k) {
            try {
                counting.emplace_back(count, k);
            } catch (const std::system_error&) {
                count(k); // no thread to be had: counted here
            }
        }
        for (std::thread& t : counting)
            t.join();
    }
    if (std::find(failed.begin(), failed.end(), 1) != failed.end())
        return {};
    std::vector<std::size_t> starts{0};
    std::size_t lines = 0; // line feeds before cut[k]
    try {
        for (unsigned k = 1; k < parts; ++k) {
            lines += feeds[k];
            // To the start of a line, and on to the next when that is a value.
            std::size_t at = afterFeed(s, cut[k] - 1);
            std::size_t line = lines + (at != cut[k]);
            if (line % 2) {
                at = afterFeed(s, at);
                ++line;
            }
            starts.push_back(std::max(at, starts.back()));
        }
    } catch (const ReadError&) {
        return {};
    }
    starts.push_back(size);
    return starts;
}

// The first pass over a large text file in parts side by side; false, with
// scan untouched, when the file is not read so (too small, binary, threads
// turned off) or a part finds a fault or the parts hold too many groups.
bool scanInParts(const Source& s, bool checkText, Scan& scan)
{
    unsigned threads = gReadThreads ? std::min(4u, std::thread::hardware_concurrency()) : 1;
    std::vector<std::size_t> starts = partStarts(s, threads);
    if (starts.empty())
        return false;
    std::vector<Tally> runs(starts.size() - 1);
    std::vector<char> failed(runs.size(), 0);
    auto read = [&](std::size_t k) {
        try {
            const std::size_t from = starts[k], to = starts[k + 1];
            GroupCursor in = s.file ? GroupCursor(GroupCursor::Part{}, *s.file, from, to)
                             : k == 0
                                 ? GroupCursor(s.text.substr(from, to - from))
                                 : GroupCursor(GroupCursor::Part{}, s.text.substr(from, to - from));
            runs[k].checkText = checkText;
            runs[k].count(in);
        } catch (...) {
            failed[k] = 1;
        }
    };
    std::vector<std::thread> others;
    others.reserve(runs.size());
    try {
        for (std::size_t k = 1; k < runs.size(); ++k)
            others.emplace_back(read, k);
    } catch (const std::system_error&) {
        for (std::size_t k = others.size() + 1; k < runs.size(); ++k)
            read(k);
    }
    read(0);
    for (std::thread& t : others)
        t.join();
    // A part after the end of the file is no part of the drawing.
    std::size_t used = 0;
    while (used < runs.size() && !runs[used++].ended) {
    }
    if (std::find(failed.begin(), failed.begin() + long(used), 1) != failed.begin() + long(used))
        return false;
    Scan joined;
    if (!join(runs, joined))
        return false;
    scan = joined;
    return true;
}

// First pass: structure, size and the largest handle, and, with checkText
// (a file before AC1021), whether all its values are UTF-8. A large text
// file is read in parts side by side; a part that finds a fault, or parts
// that hold too many groups, send the file through the one-thread pass,
// which finds and tells the first fault exactly as it always has.
Scan scanHandles(const Source& s, bool checkText)
{
    Scan scan;
    if (!scanInParts(s, checkText, scan)) {
        GroupCursor in = cursorOver(s);
        Tally whole;
        whole.checkText = checkText;
        whole.count(in);
        join({whole}, scan);
    }
    if (scan.topHandle >= (std::uint64_t(1) << 62))
        throw ReadError(0, "handle out of range");
    return scan;
}

// The groups of a large text file split on a thread of their own, ahead of
// the objects being made of them on the calling one, and handed over in
// batches. A fixed number of batches (16 MB) are in flight, their room used
// again, so that memory stays as it is however large the file; enough of
// them that the batch the splitting thread fills again has long left the
// cache of the thread that took it, which otherwise stalls every store.
// What the cursor throws comes after the groups before it; the lines the
// cursor would tell at each point travel with the groups. Over a file the
// cursor reads through the windows given, which the taking side gives back
// behind what it holds, never the splitting thread, which runs ahead.
class GroupsAhead {
public:
    GroupsAhead(std::string_view text, TextWindows* windows) : mText(text), mWindows(windows)
    {
        mThread = std::thread([this] { split(); });
    }
    GroupsAhead(const GroupsAhead&) = delete;
    GroupsAhead& operator=(const GroupsAhead&) = delete;
    // A reading that stops early (a fault of its own) stops the thread too.
    ~GroupsAhead()
    {
        {
            std::lock_guard<std::mutex> hold(mLock);
            mStop = true;
        }
        mFreed.notify_one();
        mThread.join();
    }

    bool next(RawGroup& g)
    {
        while (!mBatch || mAt == mBatch->groups.size())
            if (!take())
                return false;
        g = mBatch->groups[mAt++];
        return true;
    }
    // The groups up to the next group 0 onto out, that group into zero;
    // false at the end.
    bool nextUpToZero(std::vector<RawGroup>& out, RawGroup& zero)
    {
        for (;;) {
            while (!mBatch || mAt == mBatch->groups.size())
                if (!take())
                    return false;
            const auto& gs = mBatch->groups;
            std::size_t k = mAt;
            while (k < gs.size() && gs[k].code != 0)
                ++k;
            out.insert(out.end(), gs.begin() + long(mAt), gs.begin() + long(k));
            mAt = k;
            if (k < gs.size()) {
                zero = gs[mAt++];
                return true;
            }
        }
    }
    int lastLine() const
    {
        if (mEnded)
            return mBatch->lastLine;
        // A text cursor's last line is the value line of its last group.
        return mAt ? mBatch->groups[mAt - 1].line + 1 : 0;
    }
    // Told once the EOF group is taken: it ends the batch it is in, which
    // need not be the last (it may fill its batch).
    int trailingLine() const
    {
        return mBatch && mAt == mBatch->groups.size() ? mBatch->trailing : 0;
    }

private:
    static constexpr std::size_t kGroups = 4096; // a batch
    static constexpr std::size_t kBatches = 128; // in flight, the one being taken from included

    struct Batch {
        std::vector<RawGroup> groups;
        bool last = false;        // no batch after this one
        int lastLine = 0;         // of the cursor at its end (the last batch)
        int trailing = 0;         // likewise
        std::exception_ptr fault; // thrown after the groups
    };

    // The splitting thread.
    void split()
    {
        std::optional<GroupCursor> in;
        for (std::size_t k = 0;; ++k) {
            {
                std::unique_lock<std::mutex> hold(mLock);
                mFreed.wait(hold, [&] { return mStop || k - mReleased < kBatches; });
                if (mStop)
                    return;
            }
            Batch& b = mBatches[k % kBatches];
            b.fault = nullptr;
            try {
                b.groups.clear();
                b.groups.reserve(kGroups);
                // The first read of a file may fail as any other.
                if (!in && mWindows)
                    in.emplace(*mWindows);
                else if (!in)
                    in.emplace(mText, true);
                RawGroup g{};
                b.trailing = 0;
                while (b.groups.size() < kGroups && in->next(g))
                    b.groups.push_back(g);
                b.last = b.groups.size() < kGroups;
                b.trailing = in->trailingLine();
            } catch (...) {
                b.fault = std::current_exception();
                b.last = true;
            }
            b.lastLine = in ? in->lastLine() : 0;
            {
                std::lock_guard<std::mutex> hold(mLock);
                mFilled = k + 1;
            }
            mReady.notify_one();
            if (b.last)
                return;
        }
    }

    // The next batch, the one taken from before given back; false at the end.
    bool take()
    {
        if (mBatch) {
            if (mBatch->fault)
                std::rethrow_exception(mBatch->fault);
            if (mBatch->last) {
                mEnded = true;
                return false;
            }
            {
                std::lock_guard<std::mutex> hold(mLock);
                ++mReleased;
            }
            mFreed.notify_one();
        }
        {
            std::unique_lock<std::mutex> hold(mLock);
            mReady.wait(hold, [&] { return mFilled > mTaken; });
        }
        mBatch = &mBatches[mTaken++ % kBatches];
        mAt = 0;
        return true;
    }

    const std::string_view mText;
    TextWindows* const mWindows;
    std::array<Batch, kBatches> mBatches;
    std::mutex mLock;
    std::condition_variable mReady; // a batch filled
    std::condition_variable mFreed; // a batch given back, or the reading stopped
    std::size_t mFilled = 0;        // batches filled (guarded by mLock)
    std::size_t mReleased = 0;      // batches given back (guarded by mLock)
    bool mStop = false;             // guarded by mLock
    // The taking side's own.
    const Batch* mBatch = nullptr;
    std::size_t mAt = 0;
    std::size_t mTaken = 0;
    bool mEnded = false;
    std::thread mThread; // last: started once all else is made
};

// The groups the builder reads: split ahead on another thread for a large
// text file (of the size whose first pass is read in parts), by a cursor
// on the calling thread otherwise, or when no thread can be had.
//
// Over a file, the windows of the text stay until release() is told what
// the builder no longer holds.
class BuilderGroups {
public:
    explicit BuilderGroups(const Source& s)
    {
        if (s.file)
            mWindows =
                std::make_unique<TextWindows>(*s.file, 0, s.size(), TextWindows::Behind::Held);
        if (gReadThreads && s.size() >= kPartedScan && std::thread::hardware_concurrency() > 1 &&
            (s.file || !isBinaryDxf(s.text))) {
            try {
                mAhead = std::make_unique<GroupsAhead>(s.text, mWindows.get());
                return;
            } catch (const std::system_error&) {
            }
        }
        if (mWindows)
            mHere.emplace(*mWindows);
        else
            mHere.emplace(s.text, true);
    }
    bool next(RawGroup& g) { return mAhead ? mAhead->next(g) : mHere->next(g); }
    // The groups up to the next group 0 onto out, that group into zero;
    // false at the end.
    bool nextUpToZero(std::vector<RawGroup>& out, RawGroup& zero)
    {
        if (mAhead)
            return mAhead->nextUpToZero(out, zero);
        RawGroup g{};
        while (mHere->next(g)) {
            if (g.code == 0) {
                zero = g;
                return true;
            }
            out.push_back(g);
        }
        return false;
    }
    bool ahead() const { return mAhead != nullptr; }
    int lastLine() const { return mAhead ? mAhead->lastLine() : mHere->lastLine(); }
    int trailingLine() { return mAhead ? mAhead->trailingLine() : mHere->trailingLine(); }
    // The builder holds no group read before the one whose value is p: the
    // text before it may go.
    void release(std::string_view p)
    {
        if (mWindows)
            mWindows->release(p.data());
    }

private:
    std::unique_ptr<TextWindows> mWindows; // over a file
    std::unique_ptr<GroupsAhead> mAhead;
    std::optional<GroupCursor> mHere;
};

struct Head {
    std::uint64_t handle = 0;
    bool hasOwner = false;
    std::uint64_t owner = 0;
    std::uint64_t extDict = 0;
    std::vector<std::uint64_t> reactors;
    std::size_t end = 0;      // first group after the head
    bool emptyHandle = false; // a handle group without a value
};

// The common head: handle, reactors, extension dictionary, owner.
Head readHead(const std::vector<RawGroup>& groups, DatabaseImpl& db, std::vector<bool>& used,
              bool tableHead)
{
    Head h;
    Io io(&groups, &db, used);
    // A table's name comes before its handle.
    std::size_t i = tableHead && !groups.empty() && groups[0].code == 2 ? 1 : 0;
    for (; i < groups.size(); ++i) {
        const RawGroup& g = groups[i];
        if (g.code == 5 || g.code == 105) {
            if (h.handle || h.emptyHandle)
                break;
            if (g.value.find_first_not_of(' ') == std::string_view::npos) {
                h.emptyHandle = true;
                continue;
            }
            h.handle = io.handleAt(i);
            if (!h.handle)
                io.fail(i, "invalid handle '0'");
        } else if (g.code == 102 &&
                   (g.value == "{ACAD_REACTORS" || g.value == "{ACAD_XDICTIONARY")) {
            bool reactors = g.value == "{ACAD_REACTORS";
            for (++i; i < groups.size() && groups[i].code != 102; ++i) {
                if (reactors && groups[i].code == 330)
                    h.reactors.push_back(io.handleAt(i));
                else if (!reactors && groups[i].code == 360)
                    h.extDict = io.handleAt(i);
                else
                    io.fail(i, "unexpected group " + std::to_string(groups[i].code) + " in " +
                                   std::string(g.value));
            }
            if (i >= groups.size())
                io.fail(i - 1, "group " + std::string(g.value) + " not closed");
        } else if (g.code == 330 && !h.hasOwner) {
            h.hasOwner = true;
            h.owner = io.handleAt(i);
        } else {
            break;
        }
    }
    h.end = i;
    return h;
}

// The extended data of an object's groups from the group at from on, its
// strings decoded by text, in blob, which the next object's reuses.
std::string_view readXdataInto(const std::vector<RawGroup>& groups, std::size_t from,
                               DatabaseImpl& db, std::vector<bool>& used, std::string& blob,
                               const FileText& text)
{
    blob.clear();
    if (from >= groups.size())
        return blob;
    std::size_t size = 0;
    for (std::size_t i = from; i < groups.size(); ++i)
        size += groups[i].value.size() + 4;
    blob.reserve(size);
    Io io(&groups, &db, used);
    std::string room;
    for (std::size_t i = from; i < groups.size(); ++i) {
        int code = groups[i].code;
        RbKind k = code >= 1000 ? rbKindOf(code) : RbKind::None;
        switch (k) {
        case RbKind::String:
            xdataPutString(blob, code, text.utf8(groups[i].value, room));
            break;
        case RbKind::Real:
            xdataPutReal(blob, code, io.realAt(i));
            break;
        case RbKind::Int16:
        case RbKind::Int32: {
            long long v = io.intAt(i);
            if ((k == RbKind::Int16 && (v < -32768 || v > 32767)) ||
                (k == RbKind::Int32 && (v < INT32_MIN || v > INT32_MAX)))
                io.fail(i, "value out of range for group code " + std::to_string(code));
            xdataPutInt(blob, code, v);
            break;
        }
        case RbKind::Point: {
            double p[3] = {io.realAt(i), 0, 0};
            for (int d = 1; d < 3; ++d) {
                if (i + 1 < groups.size() && groups[i + 1].code == code + 10 * d)
                    p[d] = io.realAt(++i);
                else if (d == 1)
                    io.fail(i, "point group " + std::to_string(code) + " without its y");
            }
            xdataPutPoint(blob, code, p);
            break;
        }
        case RbKind::Binary: {
            std::string bytes;
            if (!hexToBinary(groups[i].value, bytes) || bytes.size() > 127)
                io.fail(i, "invalid binary data for group code 1004");
            xdataPutBinary(blob, code, bytes);
            break;
        }
        default:
            io.fail(i, "invalid group code " + std::to_string(code) + " in extended data");
        }
    }
    return blob;
}

// What an object's groups after its head hold beside its fields.
struct Body {
    std::string_view xdata; // in the blob given to readBody
    std::vector<ZcDbProxyEntity::Group> kept;
};

// The rest of an object whose head h was read: its extended data (from
// the first 1001 to the end) into blob and cut from groups, then its fields
// through the field table (after the common part, for an entity), the names
// they give found by resolve; the object is left closed. An entity of a
// drawing of R12 or older is read with zeroCoordinates. The file's values
// are decoded by text.
Body readBody(ZcDbObject& obj, const Head& h, std::vector<RawGroup>& groups, DatabaseImpl& db,
              std::vector<bool>& used, std::string& blob, Io::Resolver resolve,
              bool zeroCoordinates, bool paper, const FileText& text)
{
    std::size_t xstart = h.end;
    while (xstart < groups.size() && groups[xstart].code != 1001)
        ++xstart;
    Body body;
    body.xdata = readXdataInto(groups, xstart, db, used, blob, text);
    groups.resize(xstart);
    Io io(&groups, &db, used);
    io.setText(&text);
    io.setResolver(std::move(resolve));
    for (std::size_t i = 0; i < h.end; ++i)
        io.take(i);
    if (auto* e = ZcDbEntity::cast(&obj)) {
        io.setZeroCoordinates(zeroCoordinates);
        entityCommon(e, io, paper);
    }
    fieldsOf(&obj, io);
    UndoAccess::setOpenMode(obj, ZcDb::kNotOpen);
    body.kept = keptGroups(io);
    return body;
}

// ---- Entities made aside.
//
// In a large file most objects are entities of a few plain types whose
// reading needs nothing of the drawing but the records they name: their
// fields are read on other threads while the calling one goes on
// splitting objects. What gives an entity its place stays on the calling
// thread and in file order: its slot (the file's handle, or a new one, and
// the repairs that tells), its owner's list, its extended data and kept
// groups, and anything that may make a record. An entity made aside is read
// against an object slot of its own of the same database, so that every
// setter sees it as the drawing's, as it would on the calling thread.
// An entity whose reading fails aside, or names a record the drawing had
// not been asked for when its batch left, is read again on the calling
// thread in its turn: the faults told and the records made are those of
// reading on one thread, and come in the same order.

// The plain types, by their DXF names; null for any other type. A hatch is
// plain unless it is kept as read (bounded by edges).
const char* asideType(std::string_view type)
{
    for (const char* t : {"LINE", "3DFACE", "POINT", "TEXT", "LWPOLYLINE", "HATCH"})
        if (type == t)
            return t;
    return nullptr;
}

// Names the builder has resolved, by table and by the bytes the file has.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view v) const { return std::hash<std::string_view>()(v); }
};
using ExactNames = std::unordered_map<std::string, ZcDbObjectId, NameHash, std::equal_to<>>;
using NamesByTable = std::unordered_map<const ObjectSlot*, ExactNames>;

// The last name answered in one table: runs of entities name the same
// records.
struct LastName {
    const ObjectSlot* table = nullptr;
    std::string name;
    ZcDbObjectId id;
};

// Thrown aside for a name not resolved yet: the calling thread reads the
// entity again.
struct NotAside {};

struct AsideEntity {
    std::uint32_t first = 0; // its groups in the batch
    std::uint32_t count = 0;
    int line = 0;
    const char* type = nullptr;
    ZcDbObjectId block;
    bool paper = false;
    // Made aside; a null object is read again on the calling thread.
    ZcDbObject* obj = nullptr;
    Head head;
    std::string xdata;
    std::vector<ZcDbProxyEntity::Group> kept;
};

struct AsideBatch {
    static constexpr std::size_t kKeptRoom = std::size_t(1) << 17; // groups
    std::vector<RawGroup> groups;
    std::vector<AsideEntity> entities;
    std::size_t used = 0; // entities filled
    std::shared_ptr<const NamesByTable> names;
    bool zeroCoordinates = false;
    const FileText* text = nullptr;
    bool done = false; // guarded by the pool's lock

    void clear()
    {
        for (std::size_t i = 0; i < used; ++i)
            delete std::exchange(entities[i].obj, nullptr);
        groups.clear();
        // The room a polyline of a million vertices took is not kept for
        // the batches of a few groups an entity that come after it.
        if (groups.capacity() > kKeptRoom)
            std::vector<RawGroup>().swap(groups);
        used = 0;
        done = false;
    }
    ~AsideBatch() { clear(); }
};

// One reading thread's own buffers.
class AsideReader {
public:
    explicit AsideReader(DatabaseImpl& db) : mDb(db) { mSlot.db = db.self; }

    void read(AsideBatch& b)
    {
        mNames = b.names.get();
        for (auto& l : mLast)
            l.table = nullptr;
        for (std::size_t i = 0; i < b.used; ++i) {
            AsideEntity& e = b.entities[i];
            try {
                e.obj = make(b, e);
            } catch (...) {
                e.obj = nullptr;
            }
        }
    }

private:
    // The steps of the builder's place() for one entity, but its slot.
    ZcDbObject* make(const AsideBatch& b, AsideEntity& e)
    {
        mGroups.assign(b.groups.begin() + e.first, b.groups.begin() + e.first + e.count);
        std::unique_ptr<ZcDbObject> obj(newObjectFor(e.type, 0));
        if (!obj || !ZcDbEntity::cast(obj.get()))
            return nullptr;
        UndoAccess::setSlot(*obj, &mSlot);
        struct Unslot {
            ZcDbObject* o;
            ~Unslot() { UndoAccess::setSlot(*o, nullptr); }
        } unslot{obj.get()};
        e.head = readHead(mGroups, mDb, mUsed, false);
        Body body = readBody(
            *obj, e.head, mGroups, mDb, mUsed, mXdata,
            [this](const ZcDbObjectId& t, std::string_view n, const std::wstring&, int) {
                return resolve(t, n);
            },
            b.zeroCoordinates, e.paper, *b.text);
        e.xdata.assign(body.xdata);
        e.kept = std::move(body.kept);
        return obj.release();
    }

    ZcDbObjectId resolve(const ZcDbObjectId& table, std::string_view name)
    {
        for (const LastName& l : mLast)
            if (l.table == table.slot() && l.name == name)
                return l.id;
        auto t = mNames ? mNames->find(table.slot()) : NamesByTable::const_iterator();
        if (!mNames || t == mNames->end())
            throw NotAside();
        auto it = t->second.find(name);
        if (it == t->second.end())
            throw NotAside();
        LastName& l = mLast[mLastEvicted++ % mLast.size()];
        l.table = table.slot();
        l.name.assign(name);
        l.id = it->second;
        return it->second;
    }

    DatabaseImpl& mDb;
    ObjectSlot mSlot;
    std::vector<RawGroup> mGroups;
    std::vector<bool> mUsed;
    std::string mXdata;
    const NamesByTable* mNames = nullptr;
    std::array<LastName, 4> mLast;
    std::size_t mLastEvicted = 0;
};

// The threads that read batches of entities aside, and the batches in
// flight in file order. The calling thread fills a batch, hands it over and
// takes the batches back, read, in the order it handed them.
class EntitiesAside {
public:
    EntitiesAside(DatabaseImpl& db, unsigned threads)
    {
        try {
            for (unsigned k = 0; k < threads; ++k)
                mThreads.emplace_back([this, &db] { work(db); });
        } catch (...) {
            stop();
            throw;
        }
    }
    EntitiesAside(const EntitiesAside&) = delete;
    EntitiesAside& operator=(const EntitiesAside&) = delete;
    ~EntitiesAside() { stop(); }

    // The batch being filled.
    AsideBatch& filling()
    {
        if (!mFilling) {
            if (!mSpare.empty()) {
                mFilling = std::move(mSpare.back());
                mSpare.pop_back();
            } else {
                mFilling = std::make_unique<AsideBatch>();
            }
        }
        return *mFilling;
    }
    bool full() const
    {
        return mFilling && (mFilling->used >= kEntities || mFilling->groups.size() >= kGroups);
    }
    bool empty() const { return !mFilling && mFlight.empty(); }
    // Too many batches in flight: the calling thread takes one back first.
    bool crowded() const { return mFlight.size() >= mThreads.size() * 4; }
    // The first group of the first batch in flight or being filled (null
    // when none holds one): nothing read before it is held.
    const RawGroup* oldest() const
    {
        const AsideBatch* b = !mFlight.empty() ? mFlight.front().get() : mFilling.get();
        return b && !b->groups.empty() ? &b->groups.front() : nullptr;
    }

    // Hands the batch being filled over to the threads.
    void send()
    {
        if (!mFilling)
            return;
        if (!mFilling->used) {
            mSpare.push_back(std::move(mFilling));
            return;
        }
        AsideBatch* b = mFilling.get();
        mFlight.push_back(std::move(mFilling));
        {
            std::lock_guard<std::mutex> hold(mLock);
            mTodo.push_back(b);
        }
        mWork.notify_one();
    }

    // The first batch in flight once read (null when none is in flight, or
    // it is not read yet and wait is false).
    AsideBatch* front(bool wait)
    {
        if (mFlight.empty())
            return nullptr;
        AsideBatch* b = mFlight.front().get();
        std::unique_lock<std::mutex> hold(mLock);
        if (wait)
            mDone.wait(hold, [&] { return b->done; });
        return b->done ? b : nullptr;
    }
    // The first batch in flight, taken back; its entities without an object
    // are deleted with it, or on its next use.
    void release()
    {
        mFlight.front()->clear();
        mSpare.push_back(std::move(mFlight.front()));
        mFlight.pop_front();
    }

private:
    static constexpr std::size_t kEntities = 512;
    static constexpr std::size_t kGroups = 8192;

    void work(DatabaseImpl& db)
    {
        AsideReader reader(db);
        for (;;) {
            AsideBatch* b = nullptr;
            {
                std::unique_lock<std::mutex> hold(mLock);
                mWork.wait(hold, [&] { return mStop || !mTodo.empty(); });
                if (mStop)
                    return;
                b = mTodo.front();
                mTodo.pop_front();
            }
            reader.read(*b);
            {
                std::lock_guard<std::mutex> hold(mLock);
                b->done = true;
            }
            mDone.notify_all();
        }
    }

    void stop()
    {
        {
            std::lock_guard<std::mutex> hold(mLock);
            mStop = true;
        }
        mWork.notify_all();
        for (std::thread& t : mThreads)
            t.join();
        mThreads.clear();
    }

    std::vector<std::thread> mThreads;
    std::unique_ptr<AsideBatch> mFilling;
    std::deque<std::unique_ptr<AsideBatch>> mFlight;
    std::vector<std::unique_ptr<AsideBatch>> mSpare;
    std::mutex mLock;
    std::condition_variable mWork; // a batch to read, or the reading stopped
    std::condition_variable mDone; // a batch read
    std::deque<AsideBatch*> mTodo; // guarded by mLock
    bool mStop = false;            // guarded by mLock
};

class Builder {
public:
    Builder(const Source& source, DatabaseImpl& d, std::size_t largestObject,
            const FileText& fileText)
        : mSource(source), mFileText(fileText), mIn(source), mDb(d)
    {
        mGroups.reserve(largestObject);
        // Entities are read aside over a file whose groups are split ahead,
        // with a thread for the calling one and one for the splitting.
        const unsigned cores = std::thread::hardware_concurrency();
        if (mIn.ahead() && cores > 2) {
            try {
                mAside = std::make_unique<EntitiesAside>(mDb, std::min(cores - 2, 6u));
            } catch (const std::system_error&) {
            }
        }
    }

    void run()
    {
        try {
            sections();
        } catch (...) {
            // The entities read aside come before the place of a fault of
            // the calling thread's: one of theirs is told first.
            if (!mAside || mAsideFault)
                throw;
            std::exception_ptr fault = std::current_exception();
            drainAside();
            std::rethrow_exception(fault);
        }
    }

private:
    void sections()
    {
        advance();
        for (;;) {
            drainAside();
            if (!mHave && mSections) {
                // Some writers stop after the last section: it is whole.
                mRepairs.push_back(
                    {mIn.lastLine() + 1, "end of file without its EOF; read as ended there"});
                break;
            }
            if (!mHave)
                throw ReadError(mIn.lastLine(), "unexpected end of file (no EOF)");
            if (isZero("EOF")) {
                if (int at = mIn.trailingLine())
                    mRepairs.push_back({at, "text after the end of file; ignored"});
                break;
            }
            if (mHave && mCur.code == 9) {
                mRepairs.push_back(
                    {mCur.line, "header variables outside a section; read as part of the header"});
                variables();
                if (isZero("ENDSEC"))
                    advance();
                continue;
            }
            if (!isZero("SECTION"))
                throw ReadError(mCur.line, "expected a SECTION, found " + describe());
            advance();
            if (!mHave || mCur.code != 2)
                throw ReadError(mHave ? mCur.line : mIn.lastLine(), "section without a name");
            std::string name(mCur.value);
            int line = mCur.line;
            advance();
            if (name == "HEADER")
                header();
            else if (name == "CLASSES")
                raw(mDb.classesSection);
            else if (name == "TABLES")
                tables();
            else if (name == "BLOCKS")
                blocks();
            else if (name == "ENTITIES")
                entities();
            else if (name == "OBJECTS")
                objects();
            else if (name == "THUMBNAILIMAGE" || name == "ACDSDATA") {
                mDb.unknownSections.emplace_back(name, std::vector<ZcDbProxyEntity::Group>());
                raw(mDb.unknownSections.back().second);
            } else
                throw ReadError(line, "unknown section " + shown(name));
            ++mSections;
        }
        finish();
    }

    // ---- Cursor.
    // Structure words met where an entity or object should be: the section
    // before was not closed.
    void refuseStructure()
    {
        if (!mHave || mCur.code != 0 || mCur.value.empty() ||
            std::string_view("SETB").find(mCur.value.front()) == std::string_view::npos)
            return;
        for (const char* w : {"SECTION", "ENDSEC", "EOF", "TABLE", "ENDTAB", "BLOCK", "ENDBLK"})
            if (isZero(w))
                throw ReadError(mCur.line,
                                "unexpected " + shown(w) + " (section or block not closed)");
    }
    void advance() { mHave = mIn.next(mCur); }
    bool isZero(const char* v) const { return mHave && mCur.code == 0 && mCur.value == v; }
    std::string describe() const
    {
        return "group " + std::to_string(mCur.code) + " " + shown(mCur.value);
    }
    void expectZero()
    {
        if (!mHave)
            throw ReadError(mIn.lastLine(), "unexpected end of file (section not closed)");
        if (mCur.code != 0)
            throw ReadError(mCur.line, "expected a group 0, found " + describe());
    }
    // Collects the groups of the object whose 0 group is current; returns its type.
    std::string collect()
    {
        std::string type(mCur.value);
        bool plain = !type.empty() && type.size() <= 64;
        for (char c : type)
            plain = plain &&
                    ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                     c == '_' || c == '-' || c == '$' || c == '*' || c == '.');
        if (!plain)
            throw ReadError(mCur.line, "invalid object type " + shown(type));
        mGroups.clear();
        collectOnto(mGroups, type);
        return type;
    }

    // The groups of the object of type whose 0 group is current, onto out;
    // the next 0 group becomes current.
    void collectOnto(std::vector<RawGroup>& out, std::string_view type)
    {
        // Of what was read before this object only the entities still
        // aside are held.
        const RawGroup* aside = mAside ? mAside->oldest() : nullptr;
        mIn.release(aside ? aside->value : mCur.value);
        mTypeLine = mCur.line;
        mType = type;
        advance();
        if (mHave && mCur.code != 0) {
            out.push_back(mCur);
            mHave = mIn.nextUpToZero(out, mCur);
        }
    }

    void raw(std::vector<ZcDbProxyEntity::Group>& out)
    {
        while (!isZero("ENDSEC")) {
            if (!mHave)
                throw ReadError(mIn.lastLine(), "unexpected end of file (section not closed)");
            out.push_back({mCur.code, std::string(mFileText.utf8(mCur.value, mRoom))});
            mIn.release(mCur.value); // a large picture is kept, not held
            advance();
        }
        advance();
    }

    // ---- HEADER: kept by name, applied once the tables are known.
    void header()
    {
        variables();
        if (!mHave)
            throw ReadError(mIn.lastLine(), "unexpected end of file (section not closed)");
        if (!isZero("ENDSEC"))
            throw ReadError(mCur.line, "expected a header variable, found " + describe());
        advance();
        // Old writers (dxflib 2.0) end the header after its first variables
        // and write the rest after that ENDSEC, ending them with another.
        if (mHave && mCur.code == 9) {
            mRepairs.push_back({mCur.line, "header variables after the end of the header "
                                           "section; read as part of it"});
            variables();
            if (isZero("ENDSEC"))
                advance();
        }
    }

    // Variables up to the next 0 group.
    void variables()
    {
        while (mHave && mCur.code != 0) {
            if (mCur.code != 9)
                throw ReadError(mCur.line, "expected a header variable, found " + describe());
            mVars.emplace_back(std::string(mCur.value), std::vector<RawGroup>());
            advance();
            while (mHave && mCur.code != 9 && mCur.code != 0) {
                // Its value kept: the text it is read from goes.
                mVarValues.emplace_back(mCur.value);
                mVars.back().second.push_back({mCur.code, mCur.line, mVarValues.back()});
                advance();
            }
        }
    }

    // ---- TABLES.
    void tables()
    {
        for (;;) {
            expectZero();
            if (isZero("ENDSEC"))
                break;
            if (!isZero("TABLE")) {
                // A record after the end of its table goes into it.
                const ObjectType* owner = tableTypeNamed(mCur.value);
                if (!owner)
                    throw ReadError(mCur.line, "expected a TABLE, found " + describe());
                ZcDbObjectId table = mDb.*owner->tableId;
                if (table.isNull()) {
                    headlessTable();
                    continue;
                }
                std::string type(mCur.value);
                mRepairs.push_back({mCur.line, shown(type) + " outside its table; put into it"});
                record(table, type);
                continue;
            }
            int line = mCur.line;
            collect();
            std::string name;
            for (const RawGroup& g : mGroups)
                if (g.code == 2) {
                    name = std::string(g.value);
                    break;
                }
            ZcDbSymbolTable* t = newTableFor(name);
            if (!t)
                throw ReadError(line, "unknown table " + shown(name));
            ZcDbObjectId& slot = tableSlot(name);
            if (!slot.isNull()) {
                delete t;
                throw ReadError(line, "table " + shown(name) + " appears twice");
            }
            slot = place(t, ZcDbObjectId(), false);
            while (!isZero("ENDTAB")) {
                expectZero();
                if (isZero("ENDSEC"))
                    throw ReadError(mCur.line, "table " + shown(name) + " not closed by ENDTAB");
                record(slot, name);
            }
            advance();
        }
        advance();
    }

    // Records whose table has no head (its TABLE group, name and handle
    // lost): read into the table the head would have made, which takes the
    // handle they name as owner when no object has it, up to its ENDTAB or
    // the next table.
    void headlessTable()
    {
        const int line = mCur.line;
        const std::string type = collect();
        const Head first = head(false);
        std::vector<RawGroup> record;
        record.swap(mGroups);
        if (first.hasOwner && first.owner && !mReserved.count(first.owner)) {
            const ObjectSlot* s = mDb.find(first.owner);
            if (!s || !s->obj) {
                mMadeNames.push_back(toUtf8(handleText(first.owner)));
                mGroups.push_back({5, line, mMadeNames.back()});
            }
        }
        mRepairs.push_back(
            {line, shown(type) + " without the head of its table; read into a new table"});
        ZcDbObjectId& slot = tableSlot(type);
        slot = place(newTableFor(type), ZcDbObjectId(), false);
        mGroups.swap(record);
        mType = type;
        mTypeLine = line;
        placeRecord(slot, type, line);
        while (mHave && mCur.code == 0 && mCur.value == type)
            this->record(slot, type);
        if (isZero("ENDTAB"))
            advance();
    }

    // One record of the table of DXF name tableName, whose 0 group is current.
    void record(const ZcDbObjectId& table, const std::string& tableName)
    {
        int rline = mCur.line;
        std::string type = collect();
        if (type != tableName)
            throw ReadError(rline, "record " + shown(type) + " in table " + shown(tableName));
        placeRecord(table, type, rline);
    }

    // The record of type whose groups were collected, into table.
    void placeRecord(const ZcDbObjectId& table, const std::string& type, int rline)
    {
        // A record without a name that no group of the file points at
        // holds nothing anyone uses: dropped. One that is pointed at (a
        // block record its block names as owner) is named after its handle.
        // The text style of a shape file has no name by the format's own
        // convention: it is kept so.
        std::wstring newName;
        if (!hasName() && !shapeFileStyle(type)) {
            Head h = head(false);
            if (!h.handle || !referenced(h.handle)) {
                mRepairs.push_back({rline, type + recordHandle(h.handle) +
                                               ": table record without a name, to which nothing "
                                               "refers; dropped"});
                return;
            }
            newName = uniqueName(table, h.handle);
            mRepairs.push_back({rline, type + recordHandle(h.handle) +
                                           ": table record without a name; named '" +
                                           toUtf8(newName) + "'"});
            giveName(newName);
        }
        ZcDbSymbolTableRecord* r = newRecordFor(type);
        ZcDbObjectId id = place(r, table, false);
        DxfReader::records(*mDb.object<ZcDbSymbolTable>(table)).push_back(id);
        if (auto* b = ZcDbBlockTableRecord::cast(r))
            mBlocksByName[upper(b->name())] = id;
    }

    // Whether the collected record is the text style of a shape file (bit 1
    // of its flags).
    bool shapeFileStyle(const std::string& type) const
    {
        if (type != "STYLE")
            return false;
        for (const RawGroup& g : mGroups)
            if (g.code == 70)
                return (trimmedInt(g) & 1) != 0;
        return false;
    }

    // Whether the collected object has a non-empty name group.
    bool hasName() const
    {
        for (const RawGroup& g : mGroups)
            if (g.code == 2 && !g.value.empty())
                return true;
        return false;
    }
    static std::string recordHandle(std::uint64_t h)
    {
        return h ? " #" + toUtf8(handleText(h)) : std::string();
    }

    // A name for a nameless record or block that no record of the table has.
    std::wstring uniqueName(const ZcDbObjectId& table, std::uint64_t handle)
    {
        std::wstring base = L"NONAME_" + handleText(handle);
        std::wstring n = base;
        for (int k = 2; !mDb.findRecord(table, n).isNull() ||
                        (table == mDb.blockTable && mBlocksByName.count(upper(n)));
             ++k)
            n = base + L"_" + std::to_wstring(k);
        return n;
    }

    // Puts the name into the collected groups as the file's own (an empty
    // name group takes it; without one it goes before the extended data).
    void giveName(const std::wstring& name)
    {
        mMadeNames.push_back(toUtf8(name));
        std::string_view v = mMadeNames.back();
        for (RawGroup& g : mGroups)
            if (g.code == 2) {
                g.value = v;
                return;
            }
        auto at = std::find_if(mGroups.begin(), mGroups.end(),
                               [](const RawGroup& g) { return g.code == 1001; });
        mGroups.insert(at, RawGroup{2, mTypeLine, v});
    }

    // Whether a group of the file that holds a handle of another object
    // holds h. The handles are gathered once, at the first question.
    bool referenced(std::uint64_t h)
    {
        if (!mPointedAtRead) {
            mPointedAtRead = true;
            GroupCursor in = cursorOver(mSource);
            RawGroup g{};
            std::uint64_t x = 0;
            while (in.next(g)) {
                int c = g.code;
                if (((c >= 320 && c <= 369) || (c >= 390 && c <= 399) || c == 480 || c == 481 ||
                     c == 1005) &&
                    parseHandle(g.value, x))
                    mPointedAt.insert(x);
            }
        }
        return mPointedAt.count(h) != 0;
    }

    // Where the database keeps the table of a known name.
    ZcDbObjectId& tableSlot(const std::string& n) { return mDb.*tableTypeNamed(n)->tableId; }

    // Entities need the standard records (layer "0", linetypes): made once,
    // before the first entity, for files that lack them.
    void ensureTables()
    {
        if (mTablesReady)
            return;
        mTablesReady = true;
        mDb.buildTables();
        auto* bt = mDb.object<ZcDbSymbolTable>(mDb.blockTable);
        for (const ZcDbObjectId& id : bt->recordIds())
            mBlocksByName[upper(mDb.object<ZcDbBlockTableRecord>(id)->name())] = id;
    }

    // ---- BLOCKS.
    void blocks()
    {
        ensureTables();
        for (;;) {
            expectZero();
            if (isZero("ENDSEC"))
                break;
            if (!isZero("BLOCK"))
                throw ReadError(mCur.line, "expected a BLOCK, found " + describe());
            int line = mCur.line;
            collect();
            Head h = head(false);
            std::wstring name;
            ZcGePoint3d origin;
            Io io(&mGroups, &mDb, mUsed);
            io.setText(&mFileText);
            for (std::size_t i = h.end; i < mGroups.size(); ++i) {
                if (mGroups[i].code == 2 && name.empty())
                    name = io.strAt(i);
                else if (mGroups[i].code == 10) {
                    origin.x = io.realAt(i);
                    if (i + 1 < mGroups.size() && mGroups[i + 1].code == 20)
                        origin.y = io.realAt(i + 1);
                    if (i + 2 < mGroups.size() && mGroups[i + 2].code == 30)
                        origin.z = io.realAt(i + 2);
                }
            }
            std::uint64_t begin = reserve(h, line);
            if (name.empty())
                name = blockName(h, begin, line);
            ZcDbObjectId bid = blockNamed(name);
            mOnlyReferenced.erase(upper(name));
            auto* b = mDb.object<ZcDbBlockTableRecord>(bid);
            b->blockBeginHandle = begin;
            b->setOrigin(origin);
            bool paper = bid == mDb.paperSpace || sameName(name, ZCDB_PAPER_SPACE);
            while (!isZero("ENDBLK")) {
                expectZero();
                if (isZero("ENDSEC") || isZero("BLOCK") || isZero("EOF") || isZero("SECTION"))
                    throw ReadError(mCur.line,
                                    "block " + shown(toUtf8(name)) + " not closed by ENDBLK");
                entity(bid, paper);
            }
            drainAside();
            int eline = mCur.line;
            collect();
            b->blockEndHandle = reserve(head(false), eline);
        }
        advance();
    }

    // The name of a block whose file gives none: its record's, when it
    // names as owner a block record that has a name, a new one otherwise.
    std::wstring blockName(const Head& h, std::uint64_t begin, int line)
    {
        std::wstring name;
        if (h.hasOwner && h.owner)
            if (const ObjectSlot* s = mDb.find(h.owner))
                if (auto* r = s->obj ? ZcDbBlockTableRecord::cast(s->obj) : nullptr)
                    name = r->name();
        if (name.empty())
            name = uniqueName(mDb.blockTable, begin);
        mRepairs.push_back({line, "block without a name; named '" + toUtf8(name) + "'"});
        return name;
    }

    // The block record of a name, made when the file has none (old files
    // without a block-record table, references before definitions).
    ZcDbObjectId blockNamed(const std::wstring& name)
    {
        auto it = mBlocksByName.find(upper(name));
        if (it != mBlocksByName.end())
            return it->second;
        auto* b = new ZcDbBlockTableRecord;
        ZcDbObjectId id = addRecord(mDb.blockTable, b, name);
        b->blockBeginHandle = mDb.newSlot()->handle;
        b->blockEndHandle = mDb.newSlot()->handle;
        mBlocksByName[upper(name)] = id;
        return id;
    }

    ZcDbObjectId addRecord(const ZcDbObjectId& table, ZcDbSymbolTableRecord* r,
                           const std::wstring& name)
    {
        DxfReader::setName(*r, name);
        ZcDbObjectId id;
        mDb.addObject(r, table, &id);
        UndoAccess::setOpenMode(*r, ZcDb::kNotOpen);
        DxfReader::records(*mDb.object<ZcDbSymbolTable>(table)).push_back(id);
        return id;
    }

    // ---- ENTITIES.
    void entities()
    {
        ensureTables();
        for (;;) {
            expectZero();
            if (isZero("ENDSEC"))
                break;
            entity(ZcDbObjectId(), false);
        }
        advance();
    }

    // One entity (with its vertices or attributes) into block, or into
    // model or paper space (by its 67 group) when block is null.
    void entity(ZcDbObjectId block, bool paperBlock)
    {
        refuseStructure();
        int line = mCur.line;
        std::string type;
        if (const char* plain = mAside && mHave ? asideType(mCur.value) : nullptr) {
            if (collectAside(plain, line, block, paperBlock))
                return;
            type = plain; // its groups in mGroups: read here after all
        } else {
            type = collect();
        }
        if (type == "VERTEX" || type == "SEQEND" || type == "ATTRIB")
            throw ReadError(line, shown(type) + " outside a polyline or block reference");
        bool paper = paperBlock;
        if (block.isNull()) {
            paper = inPaperSpace(mGroups);
            block = paper ? mDb.paperSpace : mDb.modelSpace;
        }
        drainAside();
        int polyFlags = 0;
        if (type == "POLYLINE" || type == "DIMENSION")
            for (const RawGroup& g : mGroups)
                if (g.code == 70) {
                    polyFlags = int(trimmedInt(g));
                    break;
                }
        if (type == "INSERT")
            polyFlags = arrayReference(mGroups) ? 1 : 0;
        ZcDbObject* obj =
            type == "HATCH" && hasEdgeLoops(mGroups) ? nullptr : newObjectFor(type, polyFlags);
        if (obj && !ZcDbEntity::cast(obj)) {
            delete obj;
            throw ReadError(line, shown(type) + " is not an entity");
        }
        auto& list = DxfReader::entities(*mDb.object<ZcDbBlockTableRecord>(block));
        ZcDbObjectId id = obj ? place(obj, block, paper) : proxyEntity(type, block);
        list.push_back(id);
        if (obj) {
            negativeRadius(obj, line);
            ellipseRatio(obj, line);
        }
        if (auto* dim = ZcDbDimension::cast(obj)) {
            dimensionOverrides(dim);
            // The file's geometry block is the dimension's picture as read.
            if (!dim->dimBlockId().isNull())
                mDb.dimensionState[dim->hostSlot()] = dimensionDefinition(*dim);
        }
        if (!obj && type == "POLYLINE") {
            // A mesh: its vertices and end marker are kept the same way.
            while (isZero("VERTEX") || isZero("SEQEND")) {
                bool last = isZero("SEQEND");
                std::string t = collect();
                list.push_back(proxyEntity(t, block));
                if (last)
                    break;
            }
        }
        if (auto* pl = ZcDbPolylineBase::cast(obj)) {
            bool threeD = ZcDb3dPolyline::cast(pl) != nullptr;
            while (isZero("VERTEX")) {
                collect();
                ZcDbEntity* v = threeD ? static_cast<ZcDbEntity*>(new ZcDb3dPolylineVertex)
                                       : static_cast<ZcDbEntity*>(new ZcDb2dVertex);
                place(v, id, paper);
                DxfReader::vertices(*pl).push_back(v);
            }
            pl->setSeqendHandle(seqend(line));
        } else if (auto* br = ZcDbBlockReference::cast(obj); br && isZero("ATTRIB")) {
            while (isZero("ATTRIB")) {
                collect();
                auto* a = new ZcDbAttribute;
                place(a, id, paper);
                DxfReader::attributes(*br).push_back(a);
            }
            br->setSeqendHandle(seqend(line));
        }
    }

    // The entity of a plain type whose 0 group is current, collected
    // straight into the batch being filled, to be read aside; false, with
    // its groups in mGroups, for a hatch that is kept as read.
    bool collectAside(const char* type, int line, ZcDbObjectId block, bool paper)
    {
        AsideBatch& b = mAside->filling();
        if (!b.used) {
            if (mNamesChanged || !mNamesShared) {
                mNamesShared = std::make_shared<const NamesByTable>(mExactNames);
                mNamesChanged = false;
            }
            b.names = mNamesShared;
            b.zeroCoordinates = oldest();
            b.text = &mFileText;
        }
        const std::size_t first = b.groups.size();
        collectOnto(b.groups, type);
        const std::span<const RawGroup> groups(b.groups.data() + first, b.groups.size() - first);
        if (type == std::string_view("HATCH") && hasEdgeLoops(groups)) {
            mGroups.assign(groups.begin(), groups.end());
            b.groups.resize(first);
            return false;
        }
        if (block.isNull()) {
            paper = inPaperSpace(groups);
            block = paper ? mDb.paperSpace : mDb.modelSpace;
        }
        if (b.entities.size() == b.used)
            b.entities.emplace_back();
        AsideEntity& e = b.entities[b.used++];
        e.first = std::uint32_t(first);
        e.count = std::uint32_t(groups.size());
        e.line = line;
        e.type = type;
        e.block = block;
        e.paper = paper;
        e.obj = nullptr;
        if (!mAside->full())
            return true;
        mAside->send();
        while (AsideBatch* read = mAside->front(mAside->crowded()))
            adopt(*read);
        return true;
    }

    // Whether an entity of model or paper space (by its 67 group) is of
    // paper space.
    bool inPaperSpace(std::span<const RawGroup> groups) const
    {
        for (const RawGroup& g : groups) {
            if (g.code == 67)
                return trimmedInt(g) == 1;
            if (g.code == 100 && g.value != "AcDbEntity")
                break;
        }
        return false;
    }

    // Every entity sent aside, read and placed: before anything else of
    // the drawing is made.
    void drainAside()
    {
        if (!mAside || mAside->empty())
            return;
        mAside->send();
        while (AsideBatch* read = mAside->front(true))
            adopt(*read);
    }

    // The entities of a batch read aside, placed in file order; one not
    // made aside is read here, as any other.
    void adopt(AsideBatch& b)
    {
        // The object collected last (the one that made the batches be
        // placed) is read after them: what it is is kept aside meanwhile.
        std::swap(mGroups, mHeldGroups);
        struct Held {
            Builder& b;
            std::string type;
            int line;
            ~Held()
            {
                std::swap(b.mGroups, b.mHeldGroups);
                b.mType = std::move(type);
                b.mTypeLine = line;
            }
        } held{*this, mType, mTypeLine};
        try {
            const ObjectSlot* listed = nullptr;
            std::vector<ZcDbObjectId>* list = nullptr;
            for (std::size_t i = 0; i < b.used; ++i) {
                AsideEntity& e = b.entities[i];
                mType = e.type;
                mTypeLine = e.line;
                if (e.block.slot() != listed) {
                    listed = e.block.slot();
                    list = &DxfReader::entities(*mDb.object<ZcDbBlockTableRecord>(e.block));
                }
                ZcDbObject* obj = std::exchange(e.obj, nullptr);
                if (!obj) {
                    mGroups.assign(b.groups.begin() + e.first,
                                   b.groups.begin() + e.first + e.count);
                    list->push_back(place(newObjectFor(mType, 0), e.block, e.paper));
                    continue;
                }
                list->push_back(attach(obj, e.head, e.block));
                if (!e.kept.empty())
                    obj->hostDataRef().extraRef() = std::move(e.kept);
                if (!e.xdata.empty())
                    obj->hostDataRef().xdata = XdataBytes(e.xdata);
            }
        } catch (...) {
            mAsideFault = true;
            throw;
        }
        mAside->release();
    }

    // Some writers give a circle or arc a negative radius: the same curve
    // seen from the other side of its plane. Read so, with the extrusion
    // reversed: the plane's x axis turns round and its y axis stays, so the
    // centre's x and elevation change sign and an arc runs from the mirror
    // of its end angle to that of its start, through the same points.
    void negativeRadius(ZcDbObject* obj, int line)
    {
        auto* c = ZcDbCircle::cast(obj);
        auto* a = ZcDbArc::cast(obj);
        double r = c ? c->radius() : a ? a->radius() : 0.0;
        if (!(r < 0))
            return;
        auto* e = ZcDbEntity::cast(obj);
        UndoAccess::setOpenMode(*e, ZcDb::kForWrite);
        ZcGePoint3d centre = c ? c->center() : a->center();
        // 0 - v rather than -v: a zero stays 0, not -0, in the saved text.
        centre.set(0.0 - centre.x, centre.y, 0.0 - centre.z);
        ZcGeVector3d old = c ? c->normal() : a->normal();
        ZcGeVector3d n(0.0 - old.x, 0.0 - old.y, 0.0 - old.z);
        if (c) {
            c->setCenter(centre);
            c->setNormal(n);
            c->setRadius(-r);
        } else {
            double start = a->startAngle();
            a->setStartAngle(0.0 - a->endAngle());
            a->setEndAngle(0.0 - start);
            a->setCenter(centre);
            a->setNormal(n);
            a->setRadius(-r);
        }
        UndoAccess::setOpenMode(*e, ZcDb::kNotOpen);
        mRepairs.push_back({line, dxfTypeOf(obj) + " #" + toUtf8(obj->handle().text()) +
                                      ": negative radius " + formatReal(r) + "; read as " +
                                      formatReal(-r) + " with the extrusion reversed"});
    }

    // An ellipse's ratio of minor to major axis lies between 1e-6 and 1.
    // Some writers give one above 1 (the minor axis is the longer): read as
    // the same curve with the axes swapped, its ratio 1/r and its parameters
    // a quarter turn back. One below 1e-6 is raised to it.
    void ellipseRatio(ZcDbObject* obj, int line)
    {
        auto* e = ZcDbEllipse::cast(obj);
        const double r = e ? e->radiusRatio() : 1.0;
        if (r >= kLeastEllipseRatio && r <= 1.0)
            return;
        UndoAccess::setOpenMode(*e, ZcDb::kForWrite);
        std::string told;
        if (r > 1.0) {
            double s = e->startAngle(), en = e->endAngle();
            if (std::abs(en - s - 2 * M_PI) > 1e-12) {
                auto turned = [](double p) {
                    p -= M_PI / 2;
                    return p < 0 ? p + 2 * M_PI : p;
                };
                s = turned(s);
                en = turned(en);
            }
            const double swapped = std::max(1.0 / r, kLeastEllipseRatio);
            if (e->set(e->center(), e->normal(), e->minorAxis(), swapped, s, en) == Zcad::eOk) {
                told = " above 1; read with the axes swapped, ratio " + formatReal(swapped);
            } else { // a minor axis beyond any number
                DxfReader::setRatio(*e, 1.0);
                told = " above 1; read as 1";
            }
        } else {
            DxfReader::setRatio(*e, kLeastEllipseRatio);
            told = " below the least, " + formatReal(kLeastEllipseRatio) + "; raised to it";
        }
        UndoAccess::setOpenMode(*e, ZcDb::kNotOpen);
        mRepairs.push_back({line, "ELLIPSE #" + toUtf8(obj->handle().text()) +
                                      ": ratio of the axes " + formatReal(r) + told});
    }

    // Whether an INSERT's groups make an array of references (its own
    // subclass, or more than one column or row).
    bool arrayReference(std::span<const RawGroup> groups) const
    {
        for (const RawGroup& g : groups)
            if ((g.code == 100 && g.value == "AcDbMInsertBlock") ||
                ((g.code == 70 || g.code == 71) && trimmedInt(g) > 1))
                return true;
        return false;
    }

    // The "ACAD" DSTYLE list of a dimension becomes its overrides (see the
    // writer); a list of another shape stays extended data as it was.
    void dimensionOverrides(ZcDbDimension* dim)
    {
        ObjectData* data = dim->hostData();
        if (!data || data->xdata.empty())
            return;
        resbuf* chain = xdataToChain(data->xdata, L"ACAD");
        std::vector<std::pair<int, double>> vars;
        const resbuf* rb = chain ? chain->rbnext : nullptr;
        bool ok = rb && rb->restype == 1000 && std::wstring(rb->resval.rstring) == L"DSTYLE";
        rb = ok ? rb->rbnext : nullptr;
        ok = ok && rb && rb->restype == 1002 && std::wstring(rb->resval.rstring) == L"{";
        for (rb = ok ? rb->rbnext : nullptr; ok && rb && rb->restype == 1070; rb = rb->rbnext) {
            int code = rb->resval.rint;
            rb = rb->rbnext;
            if (!rb || (rb->restype != 1040 && rb->restype != 1070)) {
                ok = false;
                break;
            }
            vars.emplace_back(code,
                              rb->restype == 1040 ? rb->resval.rreal : double(rb->resval.rint));
        }
        ok = ok && rb && rb->restype == 1002 && std::wstring(rb->resval.rstring) == L"}" &&
             !rb->rbnext;
        zcutRelRb(chain);
        if (!ok)
            return;
        UndoAccess::setOpenMode(*dim, ZcDb::kForWrite);
        for (const auto& [code, value] : vars)
            dim->setDimvar(code, value);
        UndoAccess::setOpenMode(*dim, ZcDb::kNotOpen);
        resbuf* drop = zcutBuildList(1001, L"ACAD", 0);
        std::string rest(data->xdata.view());
        mergeXdata(rest, drop, nullptr);
        data->xdata = XdataBytes(rest);
        zcutRelRb(drop);
    }

    // A hatch bounded by edges (lines, arcs, splines) rather than polylines
    // is kept as it was read: the host's hatch holds polyline loops only.
    bool hasEdgeLoops(std::span<const RawGroup> groups) const
    {
        bool inHatch = false;
        for (const RawGroup& g : groups) {
            if (g.code == 100)
                inHatch = g.value == "AcDbHatch";
            else if (inHatch && g.code == 92 && !(trimmedInt(g) & ZcDbHatch::kPolyline))
                return true;
        }
        return false;
    }

    std::uint64_t seqend(int ownerLine)
    {
        if (!isZero("SEQEND"))
            throw ReadError(mHave ? mCur.line : ownerLine,
                            "sequence of vertices or attributes without its SEQEND");
        int line = mCur.line;
        collect();
        return reserve(head(false), line);
    }

    long long trimmedInt(const RawGroup& g) const
    {
        std::string_view v = g.value;
        while (!v.empty() && v.front() == ' ')
            v.remove_prefix(1);
        if (!v.empty() && v.front() == '+')
            v.remove_prefix(1);
        long long x = 0;
        std::from_chars(v.data(), v.data() + v.size(), x);
        return x;
    }

    ZcDbObjectId proxyEntity(const std::string& type, const ZcDbObjectId& block)
    {
        Head h = head(false);
        auto* p = new ZcDbProxyEntity;
        p->setOriginalDxfName(fromUtf8(type));
        for (std::size_t i = h.end; i < mGroups.size(); ++i)
            p->groups().push_back(
                {mGroups[i].code, std::string(mFileText.utf8(mGroups[i].value, mRoom))});
        ZcDbObjectId id = attach(p, h, block);
        // The layer is known so that selection and the auditor see it.
        ZcDbObjectId layer = mDb.layerZero;
        for (std::size_t i = h.end; i < mGroups.size(); ++i)
            if (mGroups[i].code == 8) {
                std::wstring name = mFileText.wide(mGroups[i].value);
                layer = resolve(mDb.layerTable, name, L"0", mGroups[i].line);
                // The kept group is written back: read as layer "0", it
                // says "0", or the saved drawing would name the layer again.
                if (!validRecordName(name) && mDb.findRecord(mDb.layerTable, name).isNull())
                    p->groups()[i - h.end].value = "0";
                break;
            }
        UndoAccess::setOpenMode(*p, ZcDb::kForWrite);
        p->setLayer(layer);
        p->setLinetype(mDb.byLayer);
        UndoAccess::setOpenMode(*p, ZcDb::kNotOpen);
        return id;
    }

    // ---- OBJECTS.
    void objects()
    {
        ensureTables();
        for (;;) {
            expectZero();
            if (isZero("ENDSEC"))
                break;
            refuseStructure();
            int line = mCur.line;
            std::string type = collect();
            ZcDbObject* obj = newObjectFor(type, 0);
            if (obj && ZcDbEntity::cast(obj)) {
                delete obj;
                throw ReadError(line, "entity " + shown(type) + " in the OBJECTS section");
            }
            ZcDbObjectId id;
            if (obj) {
                id = place(obj, ZcDbObjectId(), false);
            } else {
                Head h = head(false);
                auto* p = new ZcDbProxyObject;
                p->setOriginalDxfName(fromUtf8(type));
                for (std::size_t i = h.end; i < mGroups.size(); ++i)
                    p->groups().push_back(
                        {mGroups[i].code, std::string(mFileText.utf8(mGroups[i].value, mRoom))});
                id = attach(p, h, ZcDbObjectId());
            }
            // The first dictionary without an owner is the root.
            if (mDb.nod.isNull() && ZcDbDictionary::cast(id.slot()->obj) &&
                id.slot()->obj->ownerId().isNull())
                mDb.nod = id;
        }
        advance();
    }

    // ---- Placing one object.

    // The common head: handle, reactors, extension dictionary, owner.
    Head head(bool tableHead) { return readHead(mGroups, mDb, mUsed, tableHead); }

    // Gives the object its slot (the file's handle, or a new one when the
    // file has none), owner, extension dictionary and reactors.
    ZcDbObjectId attach(ZcDbObject* obj, const Head& h, const ZcDbObjectId& owner)
    {
        ObjectSlot* s = slotFor(h, mTypeLine);
        s->obj = obj;
        UndoAccess::setSlot(*obj, s);
        ZcDbObjectId own = owner;
        if (own.isNull() && h.hasOwner && h.owner)
            own = ZcDbObjectId(mDb.slotForHandle(h.owner, true));
        UndoAccess::setOwnerRaw(*obj, own);
        if (h.extDict)
            UndoAccess::setExtDictRaw(*obj, ZcDbObjectId(mDb.slotForHandle(h.extDict, true)));
        if (!h.reactors.empty()) {
            auto& r = obj->hostDataRef().reactorsRef();
            for (std::uint64_t x : h.reactors)
                r.push_back(ZcDbObjectId(mDb.slotForHandle(x, true)));
        }
        return ZcDbObjectId(s);
    }

    // A known type: head, fields through the field table, extended data;
    // groups the table did not take are kept and written back.
    ZcDbObjectId place(ZcDbObject* obj, const ZcDbObjectId& owner, bool paper)
    {
        Head h;
        try {
            h = head(ZcDbSymbolTable::cast(obj) != nullptr);
        } catch (...) {
            delete obj;
            throw;
        }
        ZcDbObjectId id = attach(obj, h, owner);
        Body body = readBody(
            *obj, h, mGroups, mDb, mUsed, mXdata,
            [this](const ZcDbObjectId& t, std::string_view n, const std::wstring& def, int line) {
                return resolveBytes(t, n, def, line);
            },
            ZcDbEntity::cast(obj) && oldest(), paper, mFileText);
        if (!body.kept.empty())
            obj->hostDataRef().extraRef() = std::move(body.kept);
        if (!body.xdata.empty())
            obj->hostDataRef().xdata = XdataBytes(body.xdata);
        return id;
    }

    // Whether the drawing is of R12 or older: its header names no later
    // version (one without $ACADVER is of the oldest).
    bool oldest()
    {
        if (mVersionRead < mVars.size()) {
            for (; mVersionRead < mVars.size(); ++mVersionRead)
                if (mVars[mVersionRead].first == "$ACADVER" &&
                    !mVars[mVersionRead].second.empty()) {
                    std::string_view v = mVars[mVersionRead].second.front().value;
                    mOldest = !(v.substr(0, 2) == "AC" && v > "AC1009");
                }
        }
        return mOldest;
    }

    // Handle of a marker the host does not keep as an object (BLOCK, ENDBLK,
    // SEQEND): reserved so that no later object takes it.
    std::uint64_t reserve(const Head& h, int line)
    {
        ObjectSlot* s = slotFor(h, line);
        mReserved.insert(s->handle);
        return s->handle;
    }

    // The slot of the object whose head h is: its handle's, or a new one
    // when the file gives none. An empty handle, or one an earlier object or
    // marker has, gets a new handle, told: references by the handle keep
    // meaning the first, as every program that reads the file on takes them.
    ObjectSlot* slotFor(const Head& h, int line)
    {
        ObjectSlot* s =
            h.handle && !mReserved.count(h.handle) ? mDb.slotForHandle(h.handle, false) : nullptr;
        if (s)
            return s;
        s = mDb.newSlot();
        std::string given = "; given #" + toUtf8(handleText(s->handle));
        if (h.handle)
            mRepairs.push_back({line, mType + ": handle '" + toUtf8(handleText(h.handle)) +
                                          "' already used by an earlier object" + given});
        else if (h.emptyHandle)
            mRepairs.push_back({line, mType + ": empty handle" + given});
        return s;
    }

    // Entities name the same few records over and over: the name's bytes
    // as the file has them find the record before any conversion.
    ZcDbObjectId resolveBytes(const ZcDbObjectId& table, std::string_view utf8,
                              const std::wstring& def, int line)
    {
        // Runs of entities name the same records, one per table (an
        // entity's layer and linetype alternate): the last answer of the
        // table first.
        LastName* last = nullptr;
        for (LastName& l : mLast)
            if (l.table == table.slot() || !l.table) {
                last = &l;
                break;
            }
        if (last && last->table && utf8 == last->name)
            return last->id;
        auto& exact = mExactNames[table.slot()];
        std::string key(utf8);
        auto it = exact.find(key);
        ZcDbObjectId id;
        if (it != exact.end()) {
            id = it->second;
        } else {
            id = resolve(table, mFileText.wide(utf8), def, line);
            exact.emplace(key, id);
            mNamesChanged = true;
        }
        if (!last)
            last = &mLast[mLastEvicted++ % mLast.size()];
        last->table = table.slot();
        last->name = std::move(key);
        last->id = id;
        return id;
    }

    // A record named by an entity or a record: found, or made when the file
    // lacks it so that the name survives (layers as the host makes them:
    // colour 7, Continuous). A name no record may have (empty, too long,
    // a character names exclude) is not made: the reference gets the
    // standard record def instead, and the repair is told once per name,
    // so that the drawing is written with names it can read again. A block
    // has no standard record: an empty block name stays a reference to none,
    // as an absent one is.
    ZcDbObjectId resolve(const ZcDbObjectId& table, const std::wstring& name,
                         const std::wstring& def, int line)
    {
        if (!mDb.object<ZcDbSymbolTable>(table))
            return {};
        if (table == mDb.blockTable) {
            if (name.empty())
                return {};
            std::wstring key = upper(name);
            if (!mBlocksByName.count(key))
                mOnlyReferenced.insert(key);
            return blockNamed(name);
        }
        std::wstring key = upper(name);
        auto& cache = mNames[table.slot()];
        auto it = cache.find(key);
        if (it != cache.end())
            return it->second;
        ZcDbObjectId id = mDb.findRecord(table, name);
        if (id.isNull() && !validRecordName(name)) {
            id = standIn(table, name, def, line);
            cache.emplace(key, id);
            return id;
        }
        if (id.isNull()) {
            ZcDbSymbolTableRecord* r = nullptr;
            if (table == mDb.layerTable) {
                auto* l = new ZcDbLayerTableRecord;
                l->setLinetypeObjectId(mDb.continuous);
                r = l;
            } else if (table == mDb.linetypeTable) {
                r = new ZcDbLinetypeTableRecord;
            } else if (table == mDb.textStyleTable) {
                r = new ZcDbTextStyleTableRecord;
            } else if (table == mDb.dimStyleTable) {
                r = new ZcDbDimStyleTableRecord;
            }
            if (!r)
                return {};
            id = addRecord(table, r, name);
        }
        cache.emplace(key, id);
        return id;
    }

    // The standard record that stands in for an invalid name, with the
    // repair noted; a reference without a default is refused.
    ZcDbObjectId standIn(const ZcDbObjectId& table, const std::wstring& name,
                         const std::wstring& def, int line)
    {
        std::string what = table == mDb.layerTable       ? "layer"
                           : table == mDb.linetypeTable  ? "linetype"
                           : table == mDb.textStyleTable ? "text style"
                           : table == mDb.dimStyleTable  ? "dimension style"
                                                         : "record";
        std::string shownName = "'" + toUtf8(name.substr(0, 40)) + "'";
        if (def.empty() || !validRecordName(def))
            throw ReadError(line, what + " name " + shownName + " is not valid");
        ZcDbObjectId id = resolve(table, def, L"", line);
        mRepairs.push_back(
            {line, what + " name " + shownName + " is not valid; read as '" + toUtf8(def) + "'"});
        return id;
    }

    // ---- After the last section.
    void finish()
    {
        ensureTables();
        if (!mOnlyReferenced.empty()) {
            std::wstring name =
                mDb.object<ZcDbBlockTableRecord>(mBlocksByName[*mOnlyReferenced.begin()])->name();
            throw ReadError(0, "block '" + toUtf8(name) + "' is used but not defined");
        }
        // Block records the BLOCKS section did not define still need the
        // handles of their BLOCK and ENDBLK markers.
        for (const auto& [name, id] : mBlocksByName) {
            auto* b = mDb.object<ZcDbBlockTableRecord>(id);
            if (!b->blockBeginHandle)
                b->blockBeginHandle = mDb.newSlot()->handle;
            if (!b->blockEndHandle)
                b->blockEndHandle = mDb.newSlot()->handle;
        }
        // Layers read before the linetypes they name were made.
        auto* lt = mDb.object<ZcDbSymbolTable>(mDb.layerTable);
        for (const ZcDbObjectId& id : lt->recordIds())
            if (auto* l = mDb.object<ZcDbLayerTableRecord>(id); l && l->linetypeObjectId().isNull())
                l->setLinetypeObjectId(mDb.continuous);
        mDb.buildObjects();
        HeaderFiler f(&mVars, &mDb, &mRepairs);
        f.setText(&mFileText);
        headerFields(mDb, f);
        for (const auto& v : mVars) {
            if (f.known(v.first) || v.first == "$ACADVER" || v.first == "$DWGCODEPAGE" ||
                v.first == "$HANDSEED")
                continue;
            std::vector<ZcDbProxyEntity::Group> gs;
            for (const RawGroup& g : v.second)
                gs.push_back({g.code, std::string(mFileText.utf8(g.value, mRoom))});
            mDb.header.foreign.emplace_back(v.first, std::move(gs));
        }
        for (const auto& v : mVars)
            if (v.first == "$HANDSEED" && !v.second.empty()) {
                std::uint64_t h = 0;
                if (parseHandle(v.second.front().value, h) && h > mDb.seed &&
                    h < (std::uint64_t(1) << 62))
                    mDb.seed = h;
            }
    }

    Source mSource;
    const FileText mFileText;
    BuilderGroups mIn;
    DatabaseImpl& mDb;
    RawGroup mCur{};
    bool mHave = false;
    int mTypeLine = 0;
    std::string mType; // of the object collected last
    std::vector<RawGroup> mGroups;
    std::vector<RawGroup> mHeldGroups; // mGroups while entities read aside are placed
    std::vector<bool> mUsed;           // for the one Io reading mGroups at a time
    std::string mXdata;                // the extended data of the object being read
    std::string mRoom;                 // a value being decoded
    HeaderFiler::Vars mVars;
    bool mTablesReady = false;
    std::unordered_map<std::wstring, ZcDbObjectId> mBlocksByName;
    std::set<std::wstring> mOnlyReferenced; // blocks named by a reference, not (yet) defined
    std::unordered_set<std::uint64_t> mReserved;
    std::unordered_map<const ObjectSlot*, std::unordered_map<std::wstring, ZcDbObjectId>> mNames;
    NamesByTable mExactNames;
    // What entities read aside know of them: a copy, made again once they change.
    std::shared_ptr<const NamesByTable> mNamesShared;
    bool mNamesChanged = false;
    // The last name resolveBytes answered in each of a few tables.
    std::array<LastName, 4> mLast;
    std::size_t mLastEvicted = 0;
    std::vector<DxfError> mRepairs;
    std::deque<std::string> mMadeNames; // names the reader gave, which groups point into
    std::deque<std::string> mVarValues; // the values of mVars
    bool mPointedAtRead = false;
    int mSections = 0;            // read whole
    std::size_t mVersionRead = 0; // header variables looked at for the version
    bool mOldest = true;
    std::unordered_set<std::uint64_t> mPointedAt;
    std::unique_ptr<EntitiesAside> mAside;
    bool mAsideFault = false; // placing entities read aside failed

public:
    std::vector<DxfError>& repairs() { return mRepairs; }
};

// The code page of a text file's values (DxfText.h): 0 for a file of AC1021
// or later, and for a binary file, whose strings its cursor converts. A
// header that cannot be read is left to the reading proper, which tells
// its fault.
int textCodePage(const Source& s)
{
    if (!s.file && isBinaryDxf(s.text))
        return 0;
    try {
        GroupCursor header = cursorOver(s);
        return headerCodePage(header);
    } catch (const ReadError&) {
        return 0;
    }
}

// The line of each wanted object's 0 group, found again in the text: only
// a drawing that needed a repair pays for the second reading.
std::unordered_map<std::uint64_t, int> objectLines(const Source& text,
                                                   const std::unordered_set<std::uint64_t>& wanted)
{
    std::unordered_map<std::uint64_t, int> lines;
    GroupCursor in = cursorOver(text);
    RawGroup g{};
    int typeLine = 0;
    bool head = false;      // after a 0 group, before its object's handle
    bool seedValue = false; // the value of $HANDSEED is a group 5 too
    while (lines.size() < wanted.size() && in.next(g)) {
        std::uint64_t h = 0;
        if (g.code == 0) {
            typeLine = g.line;
            head = true;
        } else if ((g.code == 5 || g.code == 105) && head && !seedValue) {
            head = false;
            if (parseHandle(g.value, h) && wanted.count(h))
                lines.emplace(h, typeLine);
        }
        seedValue = g.code == 9 && g.value == "$HANDSEED";
    }
    return lines;
}

// The auditor repairs what the file left broken, each repair told with the
// line of its object; what it cannot repair refuses the file there.
void repairRead(ZcDbDatabase& db, const Source& text, std::vector<DxfError>& repairs)
{
    Auditor audit(true);
    audit.run(db);
    if (audit.fixes().empty() && !audit.hasErrors())
        return;
    std::unordered_set<std::uint64_t> wanted;
    for (const auto* list : {&audit.fixes(), &audit.errors()})
        for (const AuditFinding& f : *list)
            wanted.insert(f.handle.value());
    std::unordered_map<std::uint64_t, int> lines = objectLines(text, wanted);
    auto told = [&](const AuditFinding& f) {
        const ObjectSlot* s = f.handle.isNull() ? nullptr : db.impl()->find(f.handle.value());
        std::string who;
        if (s && s->obj)
            who = dxfTypeOf(s->obj) + " #" + toUtf8(f.handle.text()) + ": ";
        auto at = lines.find(f.handle.value());
        return DxfError{at == lines.end() ? 0 : at->second, who + f.message};
    };
    if (audit.hasErrors()) {
        DxfError e = told(audit.errors().front());
        throw ReadError(e.line, e.message);
    }
    for (const AuditFinding& f : audit.fixes())
        repairs.push_back(told(f));
    // In the order of the file; repairs of the drawing as a whole last.
    std::stable_sort(repairs.begin(), repairs.end(), [](const DxfError& a, const DxfError& b) {
        return unsigned(a.line - 1) < unsigned(b.line - 1);
    });
}
} // namespace

namespace {
// Whether a file is read whole, as a text in memory: a binary one, whose
// groups are read from their bytes as they lie.
bool readInMemory(DrawingFile& file)
{
    char head[32];
    const std::size_t n = std::min(sizeof head, file.size());
    file.read(0, head, n);
    return isBinaryDxf(std::string_view(head, n));
}

// The text of a drawing into db: in memory, or a file read through
// windows, which must not change before its last read.
Zcad::ErrorStatus readText(ZcDbDatabase& db, Source source, DxfError& err,
                           std::vector<DxfError>* repairs)
{
    if (repairs)
        repairs->clear();
    try {
        std::string whole;
        if (source.file && readInMemory(*source.file)) {
            whole = source.file->readWhole();
            source = Source{whole};
        }
        // The values of a file in a code page are decoded one by one where
        // they become text of the drawing, never the file as a whole.
        const int codePage = textCodePage(source);
        Scan scan = scanHandles(source, codePage != 0);
        ZcDbDatabase scratch(false);
        DatabaseImpl& d = *scratch.impl();
        d.seed = scan.topHandle + 1;
        d.handles.expect(scan.topHandle, scan.objects);
        Builder builder(source, d, scan.largestRun,
                        codePage ? FileText(codePage, scan.utf8) : FileText());
        builder.run();
        repairRead(scratch, source, builder.repairs());
        if (source.file)
            source.file->checkUnchanged();
        d.swapContents(*db.impl());
        db.clearUndo();
        db.impl()->changed = false;
        notifyDatabaseReset(&db);
        err = {};
        if (repairs)
            *repairs = std::move(builder.repairs());
        return Zcad::eOk;
    } catch (const FileFault& e) {
        err = {e.line, e.msg};
    } catch (const ReadError& e) {
        // A fault of a text that another program changed meanwhile tells of
        // the change, not of the mixture read.
        err = source.file && !source.file->unchanged()
                  ? DxfError{0, "the file changed while it was read"}
                  : DxfError{e.line, e.msg};
    } catch (const std::bad_alloc&) {
        err = {0, "not enough memory to read the drawing"};
    }
    return Zcad::eBadDxfFile;
}
} // namespace

bool setDxfReadThreads(bool allowed)
{
    return gReadThreads.exchange(allowed);
}

Zcad::ErrorStatus readDxf(ZcDbDatabase& db, std::string_view text, DxfError& err,
                          std::vector<DxfError>* repairs)
{
    return readText(db, Source{text}, err, repairs);
}

Zcad::ErrorStatus readDxfFile(ZcDbDatabase& db, const std::wstring& path, DxfError& err,
                              std::vector<DxfError>* repairs)
{
    // A drawing path may be in Windows form, as the suite writes it, and a
    // name may differ from the file's in letter case, as on Windows.
    DrawingFile file;
    if (Zcad::ErrorStatus es = file.open(hostResolvePath(drawingPath(path)), err); es != Zcad::eOk)
        return es;
    return readText(db, Source{{}, &file}, err, repairs);
}

} // namespace host
