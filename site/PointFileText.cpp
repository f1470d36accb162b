// PointFileText.cpp - the line reader, the rule for a line of a coordinate
// list and the line reports shared by the point-file readers of the site-work
// and terrain libraries (see PointFileText.h).
#include "PointFileText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "HostFormat.h"
#include "HostPath.h"
#include "HostText.h"
#include "PlainNumber.h"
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
        mTotal = have;
        mEof = true;
        mSize = static_cast<long long>(mHave);
    } else {
        mData = std::make_unique_for_overwrite<char[]>(kBlockBytes);
        if (!fill() && mFailed)
            return false;
    }
    if (mHave >= 3 && std::string_view(mData.get(), 3) == util::kUtf8ByteOrderMark) {
        mEncoding = TextEncoding::Utf8;
        mAt = mStart = 3;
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
            // Ctrl-Z ends the file: the line before it has no line end. What
            // stands after it is not read, but not passed over in silence.
            if (textFollows(mAt))
                mEndMark = mLineNumber + 1;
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

bool PointFileLines::textFollows(std::size_t from)
{
    // Blanks, line ends, NULs and more Ctrl-Z are nothing after the end.
    constexpr std::string_view kBlanks(" \t\r\n\0\x1a", 6);
    const std::string_view rest(mData.get() + from, mHave - from);
    if (rest.find_first_not_of(kBlanks) != std::string_view::npos)
        return true;
    if (mHold == Hold::Whole || mFile == nullptr)
        return false;
    // The line last read may lie in the block: the rest of the file is
    // looked at in a buffer of its own.
    std::vector<char> block(64 * 1024);
    for (;;) {
        const std::size_t n = std::fread(block.data(), 1, block.size(), mFile);
        if (n == 0)
            return false;
        if (std::string_view(block.data(), n).find_first_not_of(kBlanks) != std::string_view::npos)
            return true;
    }
}

bool PointFileLines::rewind()
{
    mUnread = false;
    mLineNumber = 0;
    mEnded = mPrevEnded = mLastEnded = false;
    mLastStatus = Status::End;
    mEndMark = 0;
    mLast = {};
    if (mHold == Hold::Whole) {
        if (!mData)
            return false;
        mHave = mTotal;
        mAt = mStart;
        mConsumed = static_cast<long long>(mStart);
        mEof = true;
        return true;
    }
    if (mFile == nullptr || mFailed)
        return false;
    std::clearerr(mFile);
    if (std::fseek(mFile, 0, SEEK_SET) != 0)
        return false;
    mEof = false;
    mAt = mHave = 0;
    mConsumed = 0;
    if (!fill() && mFailed)
        return false;
    mAt = std::min(mStart, mHave);
    mConsumed = static_cast<long long>(mAt);
    return true;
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

// The first fields of a line: at most five (a number, three coordinates and
// what follows them), and where each ends.
template <class Char> struct FirstFields {
    static constexpr std::size_t kMax = 5;
    std::size_t count = 0;
    std::size_t begin[kMax] = {}, end[kMax] = {};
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
    while (f.count < f.kMax) {
        std::size_t commas = 0;
        while (i < n && isSep(line[i])) {
            if (line[i] == ',')
                ++commas;
            ++i;
        }
        if (i >= n)
            break;
        std::size_t empties = first ? commas : (commas > 0 ? commas - 1 : 0);
        for (; empties > 0 && f.count < f.kMax; --empties) {
            f.begin[f.count] = f.end[f.count] = i;
            ++f.count;
        }
        if (f.count == f.kMax)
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

// Whether text, a code, holds what a further record would: two numbers at
// its start ("02,28,259,33", "90.1234,271.5012,PEG"), or three in a row
// anywhere ("MH P12 101.5 201.5 31.0", a line end lost between two
// points). A code of one number, or of a word and a number or two
// ("MH 2"), is a code.
template <class Char> bool holdsRecord(std::basic_string_view<Char> text)
{
    std::size_t i = 0, field = 0;
    int run = 0;
    while (i < text.size()) {
        while (i < text.size() && isSep(text[i]))
            ++i;
        if (i >= text.size())
            break;
        const std::size_t b = i;
        while (i < text.size() && !isSep(text[i]))
            ++i;
        double probe = 0.0;
        run = util::readPlainNumber(text.substr(b, i - b), probe) ? run + 1 : 0;
        ++field;
        if (run == 3 || (run == 2 && field == 2))
            return true;
    }
    return false;
}

// Digits after the decimal point of a number field; -1 when it ends in the
// point.
template <class Char> int decimalsOf(std::basic_string_view<Char> field)
{
    std::size_t i = 0;
    while (i < field.size() && field[i] != '.')
        ++i;
    if (i == field.size())
        return 0;
    if (i + 1 == field.size())
        return -1;
    int n = 0;
    for (++i; i < field.size() && static_cast<unsigned>(field[i] - '0') <= 9u; ++i)
        ++n;
    return n;
}

template <class Char> bool isDigit(Char c)
{
    return static_cast<unsigned>(c - '0') <= 9u;
}

// A character that stands between a digit and the start of a number but is
// no separator of the list ("1|2|3", "100;200;30"): the file was written
// with another separator.
template <class Char> Char foreignSeparator(std::basic_string_view<Char> line)
{
    for (std::size_t i = 1; i + 1 < line.size(); ++i) {
        const Char c = line[i];
        const bool punctuation = c > ' ' && c < 0x7f && !isDigit(c) && !(c >= 'a' && c <= 'z') &&
                                 !(c >= 'A' && c <= 'Z') && c != ',' && c != '.' && c != '+' &&
                                 c != '-' && c != '~' && c != '_';
        const Char after = line[i + 1];
        if (punctuation && isDigit(line[i - 1]) &&
            (isDigit(after) || after == '-' || after == '+' || after == '.'))
            return c;
    }
    return 0;
}

// What one line says of the layout (NezLayoutVote).
struct LineVote {
    bool data = false; // the line has fields
    int strong = -1;   // the layout it fits cleanly: 0 numbered, 1 unnumbered
    int weak = -1;     // the layout its first field suggests, when it fits both or neither cleanly
    bool fits[2] = {}; // it gives coordinates in the layout
    bool further[2] = {}; // ... and its code holds a further record there
    NezLayout byFirstField = NezLayout::Undecided;
};

template <class Char> LineVote voteOf(std::basic_string_view<Char> line)
{
    LineVote v;
    if (isCommentLine(line))
        return v;
    line = line.substr(0, line.find('~'));
    const FirstFields<Char> f = firstFields(line);
    if (f.count == 0)
        return v;
    v.data = true;
    double probe[3];
    v.fits[0] = threeNumbers(line, f, 1, probe);
    v.fits[1] = threeNumbers(line, f, 0, probe);
    if (!v.fits[0] && !v.fits[1])
        return v;
    auto isNumber = [&](std::size_t k) {
        double x = 0.0;
        return f.count > k && util::readPlainNumber(f.text(line, k), x);
    };
    const bool decimalFirst = isNumber(0) && hasPoint(f.text(line, 0));
    v.byFirstField = decimalFirst ? NezLayout::Unnumbered : NezLayout::Numbered;
    // A number after the three coordinates would be a fourth: the line is
    // then read better one column on.
    const bool cleanNumbered = v.fits[0] && !isNumber(4);
    // Coordinates first: a decimal number with a point, or three numbers
    // alone ("100 200 30"); a whole number or a text before more fields is
    // a point number ("1 1.0 2.0 nan" is point 1 with no elevation).
    const bool cleanUnnumbered = v.fits[1] && !isNumber(3) && (decimalFirst || f.count == 3);
    if (cleanUnnumbered)
        v.strong = 1;
    else if (cleanNumbered &&
             (!decimalFirst || (hasPoint(f.text(line, 1)) && hasPoint(f.text(line, 2)) &&
                                hasPoint(f.text(line, 3)))))
        v.strong = 0; // four decimal numbers too, as the writer writes a numbered point
    else
        v.weak = decimalFirst ? 1 : 0;
    for (int k = 0; k < 2; ++k)
        v.further[k] = v.fits[k] && holdsRecord(codeAfter(line, f.end[(k == 0 ? 1 : 0) + 2]));
    return v;
}

template <class Char>
NezLineKind readLine(std::basic_string_view<Char> line, NezLayout& layout, NezLine<Char>& out)
{
    out.separator = 0;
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
            // The line alone decides, as it would vote.
            const LineVote vote = voteOf(line);
            const int choice = vote.strong >= 0 ? vote.strong : vote.weak;
            if (choice >= 0)
                layout = choice == 0 ? NezLayout::Numbered : NezLayout::Unnumbered;
        }
        if (layout == NezLayout::Undecided ||
            !threeNumbers(line, f, layout == NezLayout::Numbered ? 1 : 0, v)) {
            out.separator = foreignSeparator(line);
            return NezLineKind::NoCoordinates;
        }
    }
    const std::size_t c = layout == NezLayout::Numbered ? 1 : 0;
    out.number = c == 1 ? f.text(line, 0) : std::basic_string_view<Char>();
    out.first = v[0];
    out.second = v[1];
    out.elevation = v[2];
    out.code = codeAfter(line, f.end[c + 2]);
    out.elevationDecimals = decimalsOf(f.text(line, c + 2));
    out.furtherRecord = !out.code.empty() && holdsRecord(out.code);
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

// ---- The layout of a list ------------------------------------------------------

bool NezLayoutVote::add(std::string_view line)
{
    const LineVote v = voteOf(line);
    if (!v.data)
        return mData < kLines;
    ++mData;
    if (v.strong >= 0)
        ++mStrong[v.strong];
    if (v.weak >= 0)
        ++mWeak[v.weak];
    for (int k = 0; k < 2; ++k) {
        mFits[k] += v.fits[k] ? 1 : 0;
        mFurther[k] += v.further[k] ? 1 : 0;
    }
    if (mFirst == NezLayout::Undecided)
        mFirst = v.byFirstField;
    return mData < kLines;
}

NezLayout NezLayoutVote::layout() const
{
    if (mStrong[0] != mStrong[1])
        return mStrong[0] > mStrong[1] ? NezLayout::Numbered : NezLayout::Unnumbered;
    if (mWeak[0] != mWeak[1])
        return mWeak[0] > mWeak[1] ? NezLayout::Numbered : NezLayout::Unnumbered;
    return mFirst;
}

int NezLayoutVote::points() const
{
    const NezLayout l = layout();
    return l == NezLayout::Undecided ? 0 : mFits[l == NezLayout::Numbered ? 0 : 1];
}

int NezLayoutVote::furtherRecords() const
{
    const NezLayout l = layout();
    return l == NezLayout::Undecided ? 0 : mFurther[l == NezLayout::Numbered ? 0 : 1];
}

NezLayoutVote voteNezLayout(PointFileLines& lines)
{
    NezLayoutVote vote;
    std::string_view line;
    for (;;) {
        const PointFileLines::Status status = lines.next(line);
        if (status == PointFileLines::Status::End || status == PointFileLines::Status::Failed)
            break;
        // A line over the limit is no record; the reading proper reports it.
        if (status == PointFileLines::Status::LongLine)
            continue;
        if (!vote.add(line))
            break;
    }
    if (!lines.rewind())
        return NezLayoutVote();
    return vote;
}

namespace {

template <class Char> std::wstring noCoordinates(int line, const NezLine<Char>& parts)
{
    if (parts.separator == 0)
        return hostFormat(kMsgNoCoordinates, line);
    const std::wstring separator(1, static_cast<wchar_t>(parts.separator));
    return hostFormat(kMsgForeignSeparator, line, separator);
}

} // namespace

std::wstring noCoordinatesMessage(int line, const NezLine<wchar_t>& parts)
{
    return noCoordinates(line, parts);
}

std::wstring noCoordinatesMessage(int line, const NezLine<char>& parts)
{
    return noCoordinates(line, parts);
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
