// DxfGroupCursor.h - the groups of a drawing's text one after another: the
// cursor that reads them from a text or a binary file, where the text comes
// from, and which handle groups hold an object's handle.
//
// A binary file gives the same groups, its values as the text a text file
// would hold them in (DxfBinary.cpp); the readers of groups do not tell the
// two apart. A file is read through windows of ordinary reads
// (FileWindows.h); a fault of the file is told at the line where the
// reading stood.
#ifndef HOST_DXF_DXFGROUPCURSOR_H
#define HOST_DXF_DXFGROUPCURSOR_H

#include "DxfBinary.h"
#include "DxfIo.h"
#include "DxfText.h"
#include "FileWindows.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

namespace host::dxfread {

inline std::string shown(std::string_view v)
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
inline char lineBreakOf(std::string_view text, std::size_t pos = 0)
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
inline std::string_view typeValue(std::string_view v)
{
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t'))
        v.remove_suffix(1);
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t'))
        v.remove_prefix(1);
    return v;
}

// Whether a large text file may be read with threads beside the caller's
// (setDxfReadThreads).
inline std::atomic<bool> gReadThreads{true};

// Below this size a text file is read by one thread: starting others costs
// more than they would save.
constexpr std::size_t kPartedScan = std::size_t(8) << 20;

// What a cursor over a file keeps ahead of itself in its window: nearly
// every group fits, and carrying it over to the next window costs nothing.
constexpr std::size_t kRoomAhead = std::size_t(64) << 10;

// No drawing's line comes near this length (a writer cuts long text into
// groups of a few hundred bytes): a line that runs on without its end for
// longer is no drawing's text, such as a file zero-filled by a crash, and
// is refused there rather than carried from window to window to the end
// of the file.
constexpr std::size_t kLongestLine = std::size_t(4) << 20;

// The refusal of a text whose line does not end within bound bytes.
inline ReadError noLineEnd(int line, std::size_t bound)
{
    const std::string size = bound >= (std::size_t(1) << 20) ? std::to_string(bound >> 20) + " MB"
                                                             : std::to_string(bound >> 10) + " KB";
    return ReadError(line,
                     "no line end within " + size + ": the file holds no drawing's text here");
}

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
            if (room > 2 * (2 * kLongestLine + roomAhead()))
                refuseLongLine();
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

    // What a group needs of the window has grown past two lines of the
    // longest length: the first line from the cursor on that runs on
    // longer than that is refused (a run of comments grows on).
    void refuseLongLine() const
    {
        int line = mLine + 1;
        for (std::size_t pos = mPos; pos < mText.size(); ++line) {
            const std::size_t end = lineEnd(pos);
            if (end - pos > kLongestLine)
                throw noLineEnd(line, kLongestLine);
            pos = end + 1;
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
            if (v.size() > kLongestLine)
                throw noLineEnd(mLine, kLongestLine);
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
        if (c.size() > kLongestLine)
            throw noLineEnd(codeLine, kLongestLine);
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

// The value of $HANDSEED is a handle group too, and no object's handle:
// told group by group, every group of a run in turn, whether a handle
// group holds an object's handle.
class HandleGroups {
public:
    bool objectHandle(const RawGroup& g)
    {
        const bool handle = (g.code == 5 || g.code == 105) && !mAfterSeed;
        mAfterSeed = g.code == 9 && g.value == "$HANDSEED";
        return handle;
    }
    // The last group named $HANDSEED: the next run's first group is its value.
    bool afterSeed() const { return mAfterSeed; }

private:
    bool mAfterSeed = false;
};

// What the passes read: a text in memory, or a file read through windows.
struct Source {
    std::string_view text;       // in memory
    DrawingFile* file = nullptr; // or this file
    std::size_t size() const { return file ? file->size() : text.size(); }
};

// What ends the lines of a source (lineBreakOf); 0 when a read of its file
// fails, which the reading proper tells.
char lineBreakOf(const Source& s);

// A ReadError at line 1 when a text source longer than kFirstLineLook has
// no line end within its first kFirstLineLook bytes (see there): refused
// before any pass reads it.
void refuseWithoutFirstLineEnd(const Source& s);

// A cursor over the whole of a source.
inline GroupCursor cursorOver(const Source& s)
{
    return s.file ? GroupCursor(*s.file) : GroupCursor(s.text);
}

// The code page of a text file's values (DxfText.h): 0 for a file of AC1021
// or later, and for a binary file, whose strings its cursor converts. A
// header that cannot be read is left to the reading proper, which tells
// its fault.
int textCodePage(const Source& s);

} // namespace host::dxfread

#endif // HOST_DXF_DXFGROUPCURSOR_H
