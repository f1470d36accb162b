// PointFileText.cpp - the line reader, the rule for a line of a coordinate
// list and the line reports shared by the point-file readers of the site-work
// and terrain libraries (see PointFileText.h).
#include "PointFileText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "HostPath.h"
#include "HostText.h"
#include "PlainNumber.h"
#include "PointFileFrame.h"
#include "Utf8Text.h"
#include "ZcEd.h"

namespace site {

namespace {

constexpr std::size_t kBlockBytes = std::size_t(1) << 20;

} // namespace

// ---- Lines -----------------------------------------------------------------

PointFileLines::PointFileLines() = default;

PointFileLines::~PointFileLines()
{
    if (mFile)
        std::fclose(mFile);
}

bool PointFileLines::open(std::wstring_view path, std::size_t maxLineBytes, Hold hold,
                          bool detectEncoding)
{
    if (path.empty())
        return false;
    mFile = hostOpenFile(path, "rb");
    if (!mFile)
        return false;
    if (std::fseek(mFile, 0, SEEK_END) == 0) {
        const long end = std::ftell(mFile);
        mSize = end > 0 ? end : 0;
    }
    std::rewind(mFile);
    mLimit = maxLineBytes;
    mHold = hold;
    if (hold == Hold::Whole) {
        // Read straight into the text; a file that grew meanwhile is read on.
        std::size_t have = 0;
        std::size_t room = static_cast<std::size_t>(mSize) + 1;
        mData = std::make_unique_for_overwrite<char[]>(room);
        for (;;) {
            have += std::fread(mData.get() + have, 1, room - have, mFile);
            if (have < room)
                break;
            auto larger = std::make_unique_for_overwrite<char[]>(room * 2);
            std::memcpy(larger.get(), mData.get(), have);
            mData = std::move(larger);
            room *= 2;
        }
        if (std::ferror(mFile))
            return false;
        std::fclose(mFile);
        mFile = nullptr;
        mHave = have;
        mEof = true;
        mSize = static_cast<long long>(mHave);
    } else {
        mData = std::make_unique_for_overwrite<char[]>(kBlockBytes);
        if (!fill() && mFailed)
            return false;
    }
    if (mHave >= 3 && std::string_view(mData.get(), 3) == util::kUtf8ByteOrderMark) {
        mEncoding = TextEncoding::Utf8;
        mAt = 3;
        mConsumed = 3;
        return true;
    }
    if (!detectEncoding)
        return true;
    // A look at the text (up to a Ctrl-Z, which ends it): valid UTF-8 with
    // at least one character beyond ASCII is read as UTF-8; in code page
    // 949 such a text is all but impossible.
    util::Utf8Scan check;
    for (;;) {
        const char* eof = static_cast<const char*>(std::memchr(mData.get(), '\x1a', mHave));
        const std::size_t n = eof ? static_cast<std::size_t>(eof - mData.get()) : mHave;
        check.feed(std::string_view(mData.get(), n));
        if (eof || !check.valid() || hold == Hold::Whole)
            break;
        mHave = std::fread(mData.get(), 1, kBlockBytes, mFile);
        if (mHave == 0)
            break;
    }
    if (check.finish() && check.beyondAscii())
        mEncoding = TextEncoding::Utf8;
    if (hold == Hold::Blocks) {
        std::clearerr(mFile);
        std::rewind(mFile);
        mAt = mHave = 0;
        if (!fill() && mFailed)
            return false;
    }
    return true;
}

bool PointFileLines::fill()
{
    if (mEof || mFailed || !mFile)
        return false;
    mHave = std::fread(mData.get(), 1, kBlockBytes, mFile);
    mAt = 0;
    if (mHave == 0) {
        if (std::ferror(mFile))
            mFailed = true;
        else
            mEof = true;
        return false;
    }
    return true;
}

// Appends bytes [from, to) of the block to the line being gathered, up to
// the limit: the length of the line is counted apart.
void PointFileLines::keepInLine(std::size_t from, std::size_t to)
{
    std::size_t room = to - from;
    if (mLimit != kNoLimit)
        room = std::min(room, mLine.size() >= mLimit ? 0 : mLimit - mLine.size());
    mLine.append(mData.get() + from, room);
}

PointFileLines::Status PointFileLines::next(std::string_view& line)
{
    if (mUnread) {
        mUnread = false;
        ++mLineNumber;
        mEnded = mLastEnded;
        line = mLast;
        return mLastStatus;
    }
    mPrevEnded = mEnded;
    bool any = false;      // a line was begun (also an empty one ended by its line end)
    bool copying = false;  // the line runs over blocks: it is gathered in mLine
    bool viewed = false;   // the line lies in the data: line views it
    std::size_t total = 0; // its length
    mEnded = false;
    for (;;) {
        if (mAt == mHave && !fill())
            break;
        any = true;
        const char* const b = mData.get();
        std::size_t i = mAt;
        // Eight bytes at a time while none is below 0x1B: the line ends and
        // Ctrl-Z are the only such bytes that a text holds.
        while (i + 8 <= mHave) {
            std::uint64_t w;
            std::memcpy(&w, b + i, 8);
            if ((w - 0x1B1B1B1B1B1B1B1Bull) & ~w & 0x8080808080808080ull)
                break;
            i += 8;
        }
        while (i < mHave) {
            const unsigned char c = static_cast<unsigned char>(b[i]);
            if (c <= 0x1a && (c == '\n' || c == '\r' || c == 0x1a))
                break;
            ++i;
        }
        total += i - mAt;
        if (i == mHave) {
            mConsumed += static_cast<long long>(i - mAt);
            if (mHold == Hold::Whole) {
                // The last line, without its line end.
                line = std::string_view(b + mAt, i - mAt);
                viewed = true;
                mAt = i;
                break;
            }
            // The line goes on in the next block.
            if (!copying)
                mLine.clear();
            keepInLine(mAt, i);
            copying = true;
            mAt = i;
            continue;
        }
        const char c = b[i];
        if (copying) {
            keepInLine(mAt, i);
        } else {
            line = std::string_view(b + mAt, i - mAt);
            viewed = true;
        }
        mConsumed += static_cast<long long>(i + 1 - mAt);
        mAt = i + 1;
        if (c == '\x1a') {
            // Ctrl-Z ends the file: the line before it has no line end.
            mEof = true;
            mHave = mAt;
            if (total == 0)
                any = false;
            break;
        }
        mEnded = true;
        if (c == '\r') {
            if (mAt == mHave && mHold == Hold::Blocks) {
                // The LF of a CR LF may start the next block, which the view
                // of this line would not survive.
                if (viewed) {
                    mLine.assign(line);
                    viewed = false;
                }
                fill();
            }
            if (mAt < mHave && mData[mAt] == '\n') {
                ++mAt;
                ++mConsumed;
            }
        }
        break;
    }
    if (mFailed)
        return mLastStatus = Status::Failed;
    if (!any)
        return mLastStatus = Status::End;
    if (!viewed)
        line = mLine;
    ++mLineNumber;
    mLastEnded = mEnded;
    mLastStatus = Status::Line;
    if (mLimit != kNoLimit && total > mLimit) {
        line = line.substr(0, mLimit);
        mLastStatus = Status::LongLine;
    }
    mLast = line;
    return mLastStatus;
}

PointFileLines::Status PointFileLines::next(std::wstring& line, bool& exact)
{
    std::string_view bytes;
    const Status status = next(bytes);
    exact = true;
    line.clear();
    if (status == Status::Line || status == Status::LongLine)
        exact = toWide(bytes, line);
    return status;
}

void PointFileLines::unread()
{
    if (mUnread || (mLastStatus != Status::Line && mLastStatus != Status::LongLine))
        return;
    mUnread = true;
    --mLineNumber;
    mEnded = mPrevEnded;
}

bool PointFileLines::toWide(std::string_view bytes, std::wstring& out) const
{
    // ASCII, as nearly every line of a coordinate list is: found eight bytes
    // at a time, then widened by a loop without a test.
    const char* p = bytes.data();
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        if (w & 0x8080808080808080ull)
            break;
    }
    while (i < n && static_cast<unsigned char>(p[i]) < 0x80)
        ++i;
    if (i == n) {
        out.assign(reinterpret_cast<const unsigned char*>(p),
                   reinterpret_cast<const unsigned char*>(p) + n);
        return true;
    }
    const int codePage = mEncoding == TextEncoding::Utf8 ? kCodePageUtf8 : hostAnsiCodePage();
    if (hostBytesToWide(codePage, bytes, out))
        return true;
    out = hostBytesToWideLossy(codePage, bytes);
    return false;
}

// ---- A line of a coordinate list -----------------------------------------

namespace {

template <class Char> bool isBlankSep(Char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

template <class Char> bool isSep(Char c)
{
    return c <= ',' && (isBlankSep(c) || c == ',');
}

template <class Char> bool isCommentLine(std::basic_string_view<Char> line)
{
    if (line.empty())
        return false;
    const Char first = line[0];
    if (first == '/' || first == ';')
        return true;
    if (first != '$' || line.size() < 5)
        return false;
    const char* gis = "$GIS=";
    for (std::size_t k = 1; k < 5; ++k) {
        Char c = line[k];
        if (c >= 'a' && c <= 'z')
            c = static_cast<Char>(c - 'a' + 'A');
        if (c != gis[k])
            return false;
    }
    return true;
}

// The first fields of a line: at most four, as splitFields gives them, and
// where the fourth ends.
template <class Char> struct FirstFields {
    std::size_t count = 0;
    std::size_t begin[4] = {}, end[4] = {};
    std::basic_string_view<Char> text(std::basic_string_view<Char> line, std::size_t k) const
    {
        return line.substr(begin[k], end[k] - begin[k]);
    }
};

template <class Char> FirstFields<Char> firstFields(std::basic_string_view<Char> line)
{
    FirstFields<Char> f;
    const std::size_t n = line.size();
    std::size_t i = 0;
    bool first = true;
    while (f.count < 4) {
        std::size_t commas = 0;
        while (i < n && isSep(line[i])) {
            if (line[i] == ',')
                ++commas;
            ++i;
        }
        if (i >= n)
            break;
        std::size_t empties = first ? commas : (commas > 0 ? commas - 1 : 0);
        for (; empties > 0 && f.count < 4; --empties) {
            f.begin[f.count] = f.end[f.count] = i;
            ++f.count;
        }
        if (f.count == 4)
            break;
        const std::size_t b = i;
        while (i < n && !isSep(line[i]))
            ++i;
        f.begin[f.count] = b;
        f.end[f.count] = i;
        ++f.count;
        first = false;
    }
    return f;
}

template <class Char> bool hasPoint(std::basic_string_view<Char> field)
{
    for (const Char c : field)
        if (c == '.')
            return true;
    return false;
}

// Three numbers from fields c, c + 1 and c + 2.
template <class Char>
bool threeNumbers(std::basic_string_view<Char> line, const FirstFields<Char>& f, std::size_t c,
                  double (&v)[3])
{
    if (f.count < c + 3)
        return false;
    for (std::size_t k = 0; k < 3; ++k)
        if (!util::readPlainNumber(f.text(line, c + k), v[k]))
            return false;
    return true;
}

// The common line read in one pass: the number (when the file has them) and
// the three coordinates separated by blanks, tabs or line feeds, no comma
// among them, each a plain decimal that ends at such a separator or at the
// line's end. Gives exactly what firstFields and util::readPlainNumber give;
// false leaves the line to them.
template <class Char>
bool readPlainLine(std::basic_string_view<Char> line, std::size_t c, FirstFields<Char>& f,
                   double (&value)[3])
{
    const std::size_t n = line.size();
    std::size_t i = 0;
    f.count = 0;
    for (std::size_t k = 0; k < c + 3; ++k) {
        while (i < n && isBlankSep(line[i]))
            ++i;
        if (i >= n || line[i] == ',')
            return false;
        const std::size_t begin = i;
        if (k < c) {
            while (i < n && !isSep(line[i])) {
                if (line[i] == '~')
                    return false;
                ++i;
            }
            if (i < n && line[i] == ',')
                return false;
        } else {
            const std::size_t used = util::readPlainNumberPrefix(line.substr(i), value[k - c]);
            if (used == 0)
                return false;
            i += used;
            if (i < n && !isBlankSep(line[i]))
                return false;
        }
        f.begin[f.count] = begin;
        f.end[f.count] = i;
        ++f.count;
    }
    return true;
}

// The code: the rest of the line from `from` up to the first '~', without
// the blanks, tabs, commas and line ends around it.
template <class Char>
std::basic_string_view<Char> codeAfter(std::basic_string_view<Char> line, std::size_t from)
{
    std::size_t b = std::basic_string_view<Char>::npos, e = 0;
    for (std::size_t i = from; i < line.size(); ++i) {
        const Char c = line[i];
        if (c == '~')
            break;
        if (!(c <= ',' && (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ','))) {
            if (b == std::basic_string_view<Char>::npos)
                b = i;
            e = i + 1;
        }
    }
    if (b == std::basic_string_view<Char>::npos)
        return {};
    return line.substr(b, e - b);
}

template <class Char>
NezLineKind readLine(std::basic_string_view<Char> line, NezLayout& layout, NezLine<Char>& out)
{
    if (isCommentLine(line))
        return NezLineKind::Comment;
    FirstFields<Char> f;
    double v[3] = {};
    bool read = false;
    if (layout != NezLayout::Undecided)
        read = readPlainLine(line, layout == NezLayout::Numbered ? 1 : 0, f, v);
    if (!read) {
        // A note after '~' is no part of the fields ("30.0~manhole cover").
        // The one-pass reading leaves every line with a '~' in its fields
        // here, and codeAfter stops at it.
        line = line.substr(0, line.find('~'));
        f = firstFields(line);
        if (f.count == 0)
            return NezLineKind::Blank;
        if (layout == NezLayout::Undecided) {
            double probe[3];
            double first = 0.0;
            const bool decimalFirst =
                util::readPlainNumber(f.text(line, 0), first) && hasPoint(f.text(line, 0));
            const bool asNumbered = threeNumbers(line, f, 1, probe);
            const bool asPlain = threeNumbers(line, f, 0, probe);
            if (!decimalFirst) {
                // A point number first, unless the line is three numbers
                // alone ("100 200 30").
                if (asNumbered)
                    layout = NezLayout::Numbered;
                else if (asPlain && f.count == 3)
                    layout = NezLayout::Unnumbered;
                else
                    return NezLineKind::NoCoordinates;
            } else if (asNumbered && hasPoint(f.text(line, 1)) && hasPoint(f.text(line, 2)) &&
                       hasPoint(f.text(line, 3))) {
                // Four decimal numbers, as the writer writes a numbered point.
                layout = NezLayout::Numbered;
            } else if (asPlain) {
                layout = NezLayout::Unnumbered;
            } else {
                return NezLineKind::NoCoordinates;
            }
        }
        if (!threeNumbers(line, f, layout == NezLayout::Numbered ? 1 : 0, v))
            return NezLineKind::NoCoordinates;
    }
    const std::size_t c = layout == NezLayout::Numbered ? 1 : 0;
    out.number = c == 1 ? f.text(line, 0) : std::basic_string_view<Char>();
    out.first = v[0];
    out.second = v[1];
    out.elevation = v[2];
    out.code = codeAfter(line, f.end[c + 2]);
    return NezLineKind::Point;
}

} // namespace

NezLineKind readNezLine(std::wstring_view line, NezLayout& layout, NezLine<wchar_t>& out)
{
    return readLine(line, layout, out);
}

NezLineKind readNezLine(std::string_view line, NezLayout& layout, NezLine<char>& out)
{
    return readLine(line, layout, out);
}

// ---- Reports -----------------------------------------------------------------

void LineReports::report(int line, const std::wstring& message)
{
    if (mCount++ == 0) {
        mFirstLine = line;
        mFirst = message.substr(message.starts_with(L"\n") ? 1 : 0);
    }
    if (mCount <= kShown)
        zcutPrintf(L"%s", message.c_str());
}

void LineReports::finish() const
{
    if (mCount > 1)
        zcutPrintf(mCountFormat, mCount);
}

} // namespace site
