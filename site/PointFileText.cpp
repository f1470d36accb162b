// PointFileText.cpp - the line reader, the rule for a line of a coordinate
// list and the line reports shared by the point-file readers of the site-work
// and terrain libraries (see PointFileText.h).
#include "PointFileText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "HostFormat.h"
#include "HostPath.h"
#include "HostText.h"
#include "HostTextFile.h"
#include "PlainNumber.h"
#include "SpareBlock.h"
#include "Utf8Text.h"
#include "ZcEd.h"

namespace site {

namespace {

constexpr std::size_t kBlockBytes = kSpareBlockBytes;
constexpr std::size_t kPlaceBytes = std::size_t(1) << 14;

const wchar_t* kindWord(HostNotAFile kind)
{
    switch (kind) {
    case HostNotAFile::Folder:
        return kMsgKindFolder;
    case HostNotAFile::Pipe:
        return kMsgKindPipe;
    case HostNotAFile::Socket:
        return kMsgKindSocket;
    case HostNotAFile::LinkLoop:
        return kMsgKindLinkLoop;
    case HostNotAFile::Device:
    case HostNotAFile::None:
        break;
    }
    return kMsgKindDevice;
}

} // namespace

// ---- Spare blocks ----------------------------------------------------------

namespace {

// The blocks given back on this thread: as many as one read holds at once.
constexpr std::size_t kSpareBlocksKept = 2;
thread_local std::vector<std::unique_ptr<char[]>> tSpareBlocks;

} // namespace

std::unique_ptr<char[]> takeSpareBlock()
{
    if (tSpareBlocks.empty())
        return std::unique_ptr<char[]>(new (std::nothrow) char[kSpareBlockBytes]);
    std::unique_ptr<char[]> block = std::move(tSpareBlocks.back());
    tSpareBlocks.pop_back();
    return block;
}

void giveSpareBlock(std::unique_ptr<char[]> block)
{
    if (!block || tSpareBlocks.size() >= kSpareBlocksKept)
        return;
    // The vector's room is made once; should memory for it run out, the
    // block is freed as it would have been.
    try {
        tSpareBlocks.reserve(kSpareBlocksKept);
        tSpareBlocks.push_back(std::move(block));
    } catch (const std::bad_alloc&) {
    }
}

// ---- Lines -----------------------------------------------------------------

PointFileLines::PointFileLines() = default;

PointFileLines::~PointFileLines()
{
    if (mFile)
        std::fclose(mFile);
    if (mHold == Hold::Blocks)
        giveSpareBlock(std::move(mData));
}

bool PointFileLines::open(std::wstring_view path, std::size_t maxLineBytes, Hold hold,
                          bool detectEncoding)
{
    if (path.empty())
        return false;
    HostNotAFile notAFile = HostNotAFile::None;
    mFile = hostOpenFile(path, "rb", &notAFile);
    if (!mFile) {
        if (notAFile != HostNotAFile::None)
            zcutPrintf(kMsgNotAFile, std::wstring(path).c_str(), kindWord(notAFile));
        return false;
    }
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
        mData = takeSpareBlock();
        if (!mData)
            throw std::bad_alloc();
        mFillBytes = kBlockBytes;
        if (!fill() && mFailed)
            return false;
    }
    if (mHave >= 3 && std::string_view(mData.get(), 3) == qv::text::kUtf8ByteOrderMark) {
        mEncoding = TextEncoding::Utf8;
        mAt = mStart = 3;
        mConsumed = 3;
        return true;
    }
    if (const wchar_t* form = hostUtf16Form(std::string_view(mData.get(), mHave))) {
        mEncoding =
            std::wstring_view(form) == L"UTF-16 BE" ? TextEncoding::Utf16Be : TextEncoding::Utf16Le;
        return true;
    }
    if (!detectEncoding)
        return true;
    // A look at the text (up to a Ctrl-Z, which ends it): valid UTF-8 with
    // at least one character beyond ASCII is read as UTF-8; in code page
    // 949 such a text is all but impossible.
    qv::text::Utf8Scan check;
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
    mHave = std::fread(mData.get(), 1, mFillBytes, mFile);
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
    mFillBytes = kBlockBytes;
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

bool PointFileLines::skipTo(long long offset)
{
    mUnread = false;
    mLastStatus = Status::End;
    const long long start = static_cast<long long>(mStart);
    const long long at = std::max(offset, start);
    auto isEnd = [](char c) { return c == '\n' || c == '\r' || c == '\x1a'; };
    if (mHold == Hold::Whole) {
        if (!mData)
            return false;
        if (mTextEnd == kUnknown) {
            const char* z = static_cast<const char*>(
                std::memchr(mData.get() + mStart, '\x1a', mTotal - mStart));
            mTextEnd = z ? static_cast<std::size_t>(z - mData.get()) : mTotal;
        }
        std::size_t p = static_cast<std::size_t>(at);
        if (p > mStart) {
            // From the byte before: at begins a line when that byte ends one.
            --p;
            while (p < mTextEnd && !isEnd(mData[p]))
                ++p;
            if (p >= mTextEnd)
                return false;
            ++p;
            if (mData[p - 1] == '\r' && p < mTextEnd && mData[p] == '\n')
                ++p;
        }
        if (p >= mTextEnd)
            return false;
        mAt = p;
        mHave = mTotal;
        mEof = true;
        mConsumed = static_cast<long long>(p);
        return true;
    }
    if (mFile == nullptr || mFailed)
        return false;
    // A few lines are read from here: a small block will do.
    mFillBytes = kPlaceBytes;
    const long long from = at > start ? at - 1 : at;
    std::clearerr(mFile);
    if (std::fseek(mFile, static_cast<long>(from), SEEK_SET) != 0)
        return false;
    mEof = false;
    mAt = mHave = 0;
    mConsumed = from;
    if (!fill())
        return false;
    if (at > start) {
        for (;;) {
            while (mAt < mHave && !isEnd(mData[mAt]))
                ++mAt;
            if (mAt < mHave)
                break;
            mConsumed += static_cast<long long>(mHave);
            if (!fill())
                return false;
        }
        // A Ctrl-Z ends the text: the lines after it are no part of it.
        if (mData[mAt] == '\x1a')
            return false;
        const bool cr = mData[mAt] == '\r';
        ++mAt;
        if (cr && mAt == mHave) {
            mConsumed += static_cast<long long>(mHave);
            if (!fill())
                return false;
        }
        if (cr && mAt < mHave && mData[mAt] == '\n')
            ++mAt;
        if (mAt == mHave) {
            mConsumed += static_cast<long long>(mHave);
            if (!fill())
                return false;
        }
    }
    mConsumed += static_cast<long long>(mAt);
    return mAt < mHave && mData[mAt] != '\x1a';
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

// A NUL is a blank: programs that write fixed-width fields pad them with
// NULs ("PEG\0\0\0"), which no layer name or code holds.
template <class Char> bool isBlankSep(Char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == 0;
}

template <class Char> bool isSep(Char c)
{
    return c <= ',' && (isBlankSep(c) || c == ',');
}

template <class Char> bool isDigit(Char c)
{
    return static_cast<unsigned>(c - '0') <= 9u;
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

// Where the note begins: the first '~' outside a field in double quotes. A
// quote that no quote closes on the line is an ordinary character.
template <class Char> std::size_t noteStart(std::basic_string_view<Char> line)
{
    constexpr std::size_t npos = std::basic_string_view<Char>::npos;
    bool fieldStart = true;
    std::size_t quote = npos; // the opening quote of the field being read
    for (std::size_t i = 0; i < line.size(); ++i) {
        const Char c = line[i];
        if (quote != npos) {
            if (c == '"') {
                if (i + 1 < line.size() && line[i + 1] == '"')
                    ++i;
                else
                    quote = npos;
            }
            continue;
        }
        if (c == '~')
            return i;
        if (c == '"' && fieldStart) {
            quote = i;
            fieldStart = false;
            continue;
        }
        fieldStart = isSep(c);
    }
    return quote == npos ? npos : line.find(Char('~'), quote);
}

// Fields in double quotes without them: "" in one stands for a quote, and
// what follows its closing quote up to the next separator is kept as it
// stands. Separators and unquoted fields are kept as they stand.
template <class Char> std::basic_string<Char> unquoted(std::basic_string_view<Char> text)
{
    std::basic_string<Char> out;
    out.reserve(text.size());
    bool fieldStart = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const Char c = text[i];
        if (c == '"' && fieldStart) {
            std::size_t j = i + 1;
            std::basic_string<Char> inside;
            for (; j < text.size(); ++j) {
                if (text[j] != '"') {
                    inside += text[j];
                } else if (j + 1 < text.size() && text[j + 1] == '"') {
                    inside += Char('"');
                    ++j;
                } else {
                    break;
                }
            }
            if (j < text.size()) {
                out += inside;
                i = j;
                fieldStart = false;
                continue;
            }
        }
        out += c;
        fieldStart = isSep(c);
    }
    return out;
}

// The first fields of a line (a number, three coordinates and one more),
// where each lies, and how many fields the line has.
template <class Char> struct FirstFields {
    static constexpr std::size_t kMax = 5;
    std::size_t count = 0; // fields kept, at most kMax
    std::size_t total = 0; // fields of the line
    std::size_t begin[kMax] = {}, end[kMax] = {};
    bool quoted[kMax] = {};
    bool commas = false; // a comma separates fields
    // Counts a field of the line at [b, e), kept when among the first kMax.
    void keep(std::size_t b, std::size_t e, bool isQuoted)
    {
        if (count < kMax) {
            begin[count] = b;
            end[count] = e;
            quoted[count] = isQuoted;
            ++count;
        }
        ++total;
    }
    // Field k as it stands in the line, quotes included.
    std::basic_string_view<Char> raw(std::basic_string_view<Char> line, std::size_t k) const
    {
        return line.substr(begin[k], end[k] - begin[k]);
    }
    // Field k as the file means it: a quoted field without its quotes.
    std::basic_string_view<Char> text(std::basic_string_view<Char> line, std::size_t k,
                                      std::basic_string<Char>& storage) const
    {
        if (!quoted[k])
            return raw(line, k);
        storage = unquoted(raw(line, k));
        return storage;
    }
};

// Calls visit(run) for each run of characters between runs of gaps in
// text, in order, until visit returns false.
template <class Char, class Gap, class Visit>
void forEachRun(std::basic_string_view<Char> text, Gap isGap, Visit&& visit)
{
    std::size_t i = 0;
    for (;;) {
        while (i < text.size() && isGap(text[i]))
            ++i;
        if (i >= text.size())
            return;
        const std::size_t b = i;
        while (i < text.size() && !isGap(text[i]))
            ++i;
        if (!visit(text.substr(b, i - b)))
            return;
    }
}

// The quote that closes a field whose quote opens at open ("" inside it
// stands for one quote); the line's size when none closes it.
template <class Char> std::size_t closingQuote(std::basic_string_view<Char> line, std::size_t open)
{
    for (std::size_t j = open + 1; j < line.size(); ++j) {
        if (line[j] != '"')
            continue;
        if (j + 1 < line.size() && line[j + 1] == '"')
            ++j;
        else
            return j;
    }
    return line.size();
}

// Splits a line into fields. Empty fields stand where a comma follows a
// comma, or a tab a tab without a comma in between (a comma and the tabs
// beside it are one separator), and where a comma begins the line: the
// cells of a spreadsheet keep their columns. Blanks only separate.
template <class Char> FirstFields<Char> firstFields(std::basic_string_view<Char> line)
{
    FirstFields<Char> f;
    const std::size_t n = line.size();
    std::size_t i = 0;
    bool first = true;
    for (;;) {
        std::size_t commas = 0, tabs = 0;
        while (i < n && isSep(line[i])) {
            commas += line[i] == ',' ? 1 : 0;
            tabs += line[i] == '\t' ? 1 : 0;
            ++i;
        }
        f.commas = f.commas || commas > 0;
        if (i >= n)
            break;
        std::size_t empties = 0;
        if (commas > 0)
            empties = first ? commas : commas - 1;
        else if (!first && tabs > 1)
            empties = tabs - 1;
        for (; empties > 0; --empties)
            f.keep(i, i, false);
        const std::size_t b = i;
        bool quoted = false;
        if (line[i] == '"') {
            if (const std::size_t j = closingQuote(line, i); j < n) {
                quoted = true;
                i = j + 1;
            }
        }
        while (i < n && !isSep(line[i]))
            ++i;
        f.keep(b, i, quoted);
        first = false;
    }
    return f;
}

// The pieces of a line between its commas outside double quotes, each
// without the blanks around it: visit(begin, end, quoted) for each, quoted
// when the piece opens with a quote that closes on the line. Returns
// whether the line holds such a comma.
template <class Char, class Visit>
bool forEachCommaPiece(std::basic_string_view<Char> line, Visit&& visit)
{
    const std::size_t n = line.size();
    std::size_t i = 0;
    bool comma = false;
    for (;;) {
        std::size_t b = i;
        while (b < n && isBlankSep(line[b]))
            ++b;
        std::size_t e = b;
        bool quoted = false;
        if (b < n && line[b] == '"') {
            if (const std::size_t j = closingQuote(line, b); j < n) {
                quoted = true;
                e = j + 1;
            }
        }
        while (e < n && line[e] != ',')
            ++e;
        std::size_t end = e;
        while (end > b && isBlankSep(line[end - 1]))
            --end;
        visit(b, end, quoted);
        if (e >= n)
            return comma;
        comma = true;
        i = e + 1;
    }
}

// Whether three fields in a row that blanks and tabs separate begin text, or
// follow its first field: text holds a point by itself.
template <class Char> bool holdsPoint(std::basic_string_view<Char> text)
{
    bool number[4] = {};
    std::size_t k = 0;
    forEachRun(text, isBlankSep<Char>, [&](std::basic_string_view<Char> field) {
        double probe = 0.0;
        number[k++] = qv::text::readPlainNumber(field, probe);
        return k < 4;
    });
    return (number[0] && number[1] && number[2]) || (number[1] && number[2] && number[3]);
}

// Whether a line is a comma list whose fields hold blanks ("CP 1,5310.250,
// 3240.500,51.300"): between its commas, outside double quotes, a field
// holds a blank or a tab, and the text before its first comma holds no
// point by itself (where it does, "A1 1 2 3 MH note,2", blanks separate the
// line's coordinates and the commas stand in its code). A comma list whose
// fields hold no blank splits alike both ways.
template <class Char> bool isCommaListWithBlanks(std::basic_string_view<Char> line)
{
    bool blankInside = false;
    std::size_t firstEnd = line.size();
    bool first = true;
    const bool comma = forEachCommaPiece(line, [&](std::size_t b, std::size_t e, bool quoted) {
        if (first) {
            firstEnd = e;
            first = false;
        }
        if (quoted)
            return;
        for (std::size_t k = b; k < e && !blankInside; ++k)
            blankInside = isBlankSep(line[k]);
    });
    return comma && blankInside && !holdsPoint(line.substr(0, firstEnd));
}

// The fields of a comma list whose fields hold blanks: the pieces between
// its commas. Empty fields at the end of the line are none, as they are
// in firstFields.
template <class Char> FirstFields<Char> commaListFields(std::basic_string_view<Char> line)
{
    FirstFields<Char> f;
    f.commas = true;
    std::size_t empties = 0;
    forEachCommaPiece(line, [&](std::size_t b, std::size_t e, bool quoted) {
        if (b == e) {
            ++empties;
            return;
        }
        for (; empties > 0; --empties)
            f.keep(b, b, false);
        f.keep(b, e, quoted);
    });
    return f;
}

// Whether a field is a number written with a decimal comma: digits, one
// comma and digits, a sign before them at the most ("5210,5", "-0,25").
template <class Char> bool isDecimalCommaNumber(std::basic_string_view<Char> t)
{
    std::size_t i = !t.empty() && (t[0] == '+' || t[0] == '-') ? 1 : 0;
    const std::size_t digits = i;
    while (i < t.size() && isDigit(t[i]))
        ++i;
    if (i == digits || i >= t.size() || t[i] != ',')
        return false;
    const std::size_t decimals = ++i;
    while (i < t.size() && isDigit(t[i]))
        ++i;
    return i == t.size() && i > decimals;
}

// The first number written with a decimal comma among the first four
// fields of a line that blanks, tabs or semicolons separate ("1<TAB>5210,5
// <TAB>3120,25<TAB>44,1", "1;5311,250;3241,500;51,300;PEG"), where a point
// would take its coordinates; empty when there is none. A field before it
// that holds a comma otherwise ("1,5310.250,...", "9.75,X") makes the
// line's commas separators: it holds none.
template <class Char>
std::basic_string_view<Char> decimalCommaField(std::basic_string_view<Char> line)
{
    std::basic_string_view<Char> found;
    bool commasSeparate = false;
    int fields = 0;
    forEachRun(
        line, [](Char c) { return isBlankSep(c) || c == ';'; },
        [&](std::basic_string_view<Char> t) {
            if (++fields > 4)
                return false;
            if (found.empty() && t.find(Char(',')) != t.npos) {
                commasSeparate = !isDecimalCommaNumber(t);
                found = t;
            }
            return !commasSeparate;
        });
    return fields >= 2 && !commasSeparate ? found : std::basic_string_view<Char>();
}

// A line's fields by the kind of line it is (readNezLine): a comma list
// whose fields hold blanks, or any other line; or none, for a line written
// with decimal commas (decimalComma names the first such number).
template <class Char> struct SplitLine {
    FirstFields<Char> f;
    std::basic_string_view<Char> decimalComma;
};

template <class Char> SplitLine<Char> splitLine(std::basic_string_view<Char> line)
{
    SplitLine<Char> out;
    out.decimalComma = decimalCommaField(line);
    if (!out.decimalComma.empty())
        return out;
    out.f = isCommaListWithBlanks(line) ? commaListFields(line) : firstFields(line);
    return out;
}

template <class Char>
bool numberAt(std::basic_string_view<Char> line, const FirstFields<Char>& f, std::size_t k,
              double& value)
{
    if (k >= f.count)
        return false;
    std::basic_string<Char> storage;
    return qv::text::readPlainNumber(f.text(line, k, storage), value);
}

// Digits after the decimal point of a number; -1 when it has no point.
template <class Char> int pointDecimals(std::basic_string_view<Char> field)
{
    std::size_t i = 0;
    while (i < field.size() && field[i] != '.')
        ++i;
    if (i == field.size())
        return -1;
    int n = 0;
    for (++i; i < field.size() && isDigit(field[i]); ++i)
        ++n;
    return n;
}

// Digits after the decimal point of a number field; -1 when it ends in the
// point, 0 without one.
template <class Char> int decimalsOf(std::basic_string_view<Char> field)
{
    const int d = pointDecimals(field);
    if (d < 0)
        return 0;
    if (d == 0 && !field.empty() && field.back() == '.')
        return -1;
    return d;
}

// Three numbers from fields c, c + 1 and c + 2.
template <class Char>
bool threeNumbers(std::basic_string_view<Char> line, const FirstFields<Char>& f, std::size_t c,
                  double (&v)[3])
{
    for (std::size_t k = 0; k < 3; ++k)
        if (!numberAt(line, f, c + k, v[k]))
            return false;
    return true;
}

// Whether a field is a group of a number written with thousands commas:
// one to three digits, a sign before them at the most.
template <class Char> bool thousandsGroup(std::basic_string_view<Char> t)
{
    std::size_t i = t.size() > 0 && (t[0] == '+' || t[0] == '-') ? 1 : 0;
    const std::size_t digits = t.size() - i;
    for (; i < t.size(); ++i)
        if (!isDigit(t[i]))
            return false;
    return digits >= 1 && digits <= 3;
}

// The common line read in one pass: the number (when the file has them) and
// the three coordinates separated by blanks, a tab or a comma (no empty
// cell between; all by commas, or none), no quote among them, each a plain
// decimal that ends at such a separator or at the line's end. Gives exactly
// what splitLine and qv::text::readPlainNumber give; false leaves the line
// to them, as it does a line where a comma may stand inside a number
// (thousandsComma, or a decimal comma after a blank: "51,3") or in a name
// ("CP 1,5310.250,...").
template <class Char>
bool readPlainLine(std::basic_string_view<Char> line, std::size_t c, FirstFields<Char>& f,
                   double (&value)[3])
{
    const std::size_t n = line.size();
    std::size_t i = 0;
    f.count = 0;
    f.commas = false;
    bool blanks = false; // blanks or a tab alone separate two of the fields
    for (std::size_t k = 0; k < c + 3; ++k) {
        std::size_t tabs = 0, commas = 0;
        while (i < n && isSep(line[i])) {
            tabs += line[i] == '\t' ? 1 : 0;
            commas += line[i] == ',' ? 1 : 0;
            ++i;
        }
        if (i >= n || line[i] == '"' || commas > (k > 0 ? 1u : 0u) ||
            (k > 0 && commas == 0 && tabs > 1))
            return false;
        blanks = blanks || (k > 0 && commas == 0);
        if (blanks && (commas > 0 || f.commas))
            return false;
        if (commas > 0) {
            f.commas = true;
            // "1,002.500": a comma that may stand inside a number.
            if (k > c && thousandsGroup(f.raw(line, k - 1)))
                return false;
        }
        const std::size_t begin = i;
        if (k < c) {
            while (i < n && !isSep(line[i])) {
                if (line[i] == '~')
                    return false;
                ++i;
            }
        } else {
            const std::size_t used = qv::text::readPlainNumberPrefix(line.substr(i), value[k - c]);
            if (used == 0)
                return false;
            i += used;
            if (i < n && !isSep(line[i]))
                return false;
        }
        f.begin[f.count] = begin;
        f.end[f.count] = i;
        ++f.count;
    }
    // A comma right after the elevation of a line that blanks separate: a
    // decimal comma ("51,3"), or a code after it ("51.3,PEG").
    if (blanks && i < n && line[i] == ',')
        return false;
    // The elevation before a comma: its next field may continue it.
    if (f.commas || (i < n && line[i] == ',')) {
        std::size_t j = i;
        while (j < n && isBlankSep(line[j]))
            ++j;
        if (j < n && line[j] == ',' && thousandsGroup(f.raw(line, c + 2)))
            return false;
    }
    return true;
}

// Whether a number field follows position from, the end of a field: not an
// empty cell, not a word, and not the note.
template <class Char> bool numberFollows(std::basic_string_view<Char> line, std::size_t from)
{
    const std::size_t n = line.size();
    std::size_t i = from, commas = 0, tabs = 0;
    while (i < n && isSep(line[i])) {
        commas += line[i] == ',' ? 1 : 0;
        tabs += line[i] == '\t' ? 1 : 0;
        ++i;
    }
    if (i >= n || commas > 1 || (commas == 0 && tabs > 1))
        return false;
    double probe = 0.0;
    if (line[i] == '"') {
        const std::basic_string_view<Char> rest = line.substr(i);
        const FirstFields<Char> f = firstFields(rest.substr(0, noteStart(rest)));
        return numberAt(rest, f, 0, probe);
    }
    std::size_t e = i;
    while (e < n && !isSep(line[e]) && line[e] != '~')
        ++e;
    return qv::text::readPlainNumber(line.substr(i, e - i), probe);
}

// The code: the rest of the line from `from` up to the note, without the
// blanks, tabs, commas and line ends around it.
template <class Char>
std::basic_string_view<Char> codeAfter(std::basic_string_view<Char> line, std::size_t from)
{
    std::basic_string_view<Char> rest = line.substr(std::min(from, line.size()));
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '~' || rest[i] == '"') {
            rest = rest.substr(0, rest[i] == '~' ? i : noteStart(rest));
            break;
        }
    }
    auto isAround = [](Char c) { return c <= ',' && (isBlankSep(c) || c == '\r' || c == ','); };
    std::size_t b = 0, e = rest.size();
    while (b < e && isAround(rest[b]))
        ++b;
    while (e > b && isAround(rest[e - 1]))
        --e;
    return rest.substr(b, e - b);
}

// The rest of a code after its first n fields when they are numbers.
template <class Char>
std::basic_string_view<Char> afterNumbers(std::basic_string_view<Char> text, int n, int* counted)
{
    std::size_t i = 0;
    int k = 0;
    for (; k < n; ++k) {
        std::size_t j = i;
        while (j < text.size() && isSep(text[j]))
            ++j;
        const std::size_t b = j;
        while (j < text.size() && !isSep(text[j]))
            ++j;
        double probe = 0.0;
        if (b == j || !qv::text::readPlainNumber(text.substr(b, j - b), probe))
            break;
        i = j;
    }
    if (counted)
        *counted = k;
    return text.substr(i);
}

// Whether text, a code, holds what a further record would: two numbers at
// its start ("02,28,259,33", "90.1234,271.5012,PEG"), or three in a row
// anywhere ("MH P12 101.5 201.5 31.0", a line end lost between two
// points). A code of one number, or of a word and a number or two
// ("MH 2"), is a code.
template <class Char> bool holdsRecord(std::basic_string_view<Char> text)
{
    std::size_t field = 0;
    int run = 0;
    bool record = false;
    forEachRun(text, isSep<Char>, [&](std::basic_string_view<Char> t) {
        double probe = 0.0;
        run = qv::text::readPlainNumber(t, probe) ? run + 1 : 0;
        ++field;
        record = run == 3 || (run == 2 && field == 2);
        return !record;
    });
    return record;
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
                                 c != '-' && c != '~' && c != '_' && c != '"';
        const Char after = line[i + 1];
        if (punctuation && isDigit(line[i - 1]) &&
            (isDigit(after) || after == '-' || after == '+' || after == '.'))
            return c;
    }
    return 0;
}

// A number written with a thousands comma among the coordinates of a
// comma-separated line ("2,1,002.500,998.250"): a field of one to three
// digits, a comma, and a field of three digits, a point and decimals. The
// two fields, empty when there is none.
template <class Char>
std::basic_string_view<Char> thousandsComma(std::basic_string_view<Char> line,
                                            const FirstFields<Char>& f, std::size_t c)
{
    auto thousands = [](std::basic_string_view<Char> t) {
        if (t.size() < 5 || t[3] != '.')
            return false;
        for (std::size_t i = 0; i < t.size(); ++i)
            if (i != 3 && !isDigit(t[i]))
                return false;
        return true;
    };
    for (std::size_t k = c; k < c + 3 && k + 1 < f.count; ++k) {
        if (f.quoted[k] || f.quoted[k + 1] || f.begin[k + 1] != f.end[k] + 1 ||
            line[f.end[k]] != ',')
            continue;
        if (thousandsGroup(f.raw(line, k)) && thousands(f.raw(line, k + 1)))
            return line.substr(f.begin[k], f.end[k + 1] - f.begin[k]);
    }
    return {};
}

enum class FirstField { Word, Whole, Decimal };

// What a line's fields allow: the layouts in which it gives a point, or a
// point without elevation, and what its first field is.
struct LineShape {
    FirstField first = FirstField::Word;
    bool fits[2] = {};           // gives a point: numbered, unnumbered
    bool noElevation[2] = {};    // gives the two coordinates and no elevation
    bool emptyElevation = false; // numbered: an empty cell stands for the elevation before more
    bool words = false;          // no field is a number
    int decimals[4] = {-1, -1, -1, -1}; // of fields 0 to 3, -1 without a point or no number
};

constexpr int kNumbered = 0;
constexpr int kUnnumbered = 1;

constexpr int indexOf(NezLayout layout)
{
    return layout == NezLayout::Numbered ? kNumbered : kUnnumbered;
}

template <class Char>
LineShape shapeOf(std::basic_string_view<Char> line, const FirstFields<Char>& f)
{
    LineShape s;
    bool number[FirstFields<Char>::kMax] = {};
    std::basic_string<Char> storage;
    s.words = true;
    for (std::size_t k = 0; k < f.count; ++k) {
        double probe = 0.0;
        const std::basic_string_view<Char> text = f.text(line, k, storage);
        number[k] = qv::text::readPlainNumber(text, probe);
        s.words = s.words && !number[k];
        if (number[k] && k < 4)
            s.decimals[k] = pointDecimals(text);
    }
    // A field after the coordinates that cannot be an elevation: none, an
    // empty cell, a word. NaN and infinity are what programs write for a
    // value they could not give: a damaged elevation, not a word.
    auto missing = [&](std::size_t k) {
        if (k >= f.count)
            return true;
        const std::basic_string_view<Char> t = f.text(line, k, storage);
        if (t.empty())
            return true;
        const Char c = t[0];
        if (isDigit(c) || c == '+' || c == '-' || c == '.')
            return false;
        auto lower = [&](std::size_t i) {
            return i < t.size() ? static_cast<Char>(t[i] | 0x20) : Char(0);
        };
        const bool nan = lower(0) == 'n' && lower(1) == 'a' && lower(2) == 'n';
        const bool inf = lower(0) == 'i' && lower(1) == 'n' && lower(2) == 'f';
        return !nan && !inf;
    };
    s.first = !number[0] ? FirstField::Word
                         : (s.decimals[0] >= 0 ? FirstField::Decimal : FirstField::Whole);
    s.fits[kNumbered] = number[1] && number[2] && number[3];
    s.fits[kUnnumbered] = number[0] && number[1] && number[2];
    s.noElevation[kNumbered] = !s.fits[kNumbered] && number[1] && number[2] && missing(3);
    s.noElevation[kUnnumbered] = !s.fits[kUnnumbered] && number[0] && number[1] && missing(2);
    s.emptyElevation = f.count > 3 && f.begin[3] == f.end[3] && f.total > 4;
    return s;
}

// The layout a line shows by itself, Undecided when it could be read either
// way (or gives no point).
NezLayout shownBy(const LineShape& s)
{
    switch (s.first) {
    case FirstField::Word:
        return s.fits[kNumbered] || s.noElevation[kNumbered] ? NezLayout::Numbered
                                                             : NezLayout::Undecided;
    case FirstField::Whole:
        return s.fits[kNumbered] || (s.fits[kUnnumbered] && s.emptyElevation)
                   ? NezLayout::Numbered
                   : NezLayout::Undecided;
    case FirstField::Decimal:
        return s.fits[kUnnumbered] && !s.fits[kNumbered] ? NezLayout::Unnumbered
                                                         : NezLayout::Undecided;
    }
    return NezLayout::Undecided;
}

// The layout the first field gives a line alone: a decimal number with a
// point is a coordinate, anything else a point number.
NezLayout byFirstField(const LineShape& s)
{
    return s.first == FirstField::Decimal ? NezLayout::Unnumbered : NezLayout::Numbered;
}

// The decimals of the writer's numbered line: N, E and Z with one count of
// decimals; -1 when the line does not carry them.
int writerDecimalsOf(const LineShape& s)
{
    const int d = s.decimals[1];
    return s.fits[kNumbered] && d >= 1 && s.decimals[2] == d && s.decimals[3] == d ? d : -1;
}

// Whether a line read (or passed over for its missing elevation) in the
// list's layout could have been read in the other layout, without the list
// settling it: see NezLine::doubtful.
bool doubtOf(const NezListShape& shape, FirstField first, bool fitsOther, const int (&decimals)[4],
             bool noElevation, bool emptyElevation)
{
    if (!fitsOther)
        return false;
    if (shape.layout == NezLayout::Numbered) {
        if (first == FirstField::Decimal) {
            const int w = shape.writerDecimals;
            return noElevation ||
                   !(w >= 1 && decimals[1] == w && decimals[2] == w && decimals[3] == w);
        }
        return first == FirstField::Whole && noElevation && !emptyElevation && !shape.told;
    }
    return first == FirstField::Whole || !shape.told;
}

// What a column name of a header line names: the northing, the easting
// or the elevation by the words of English and Korean lists, in any case,
// a unit after the word in brackets left aside ("Northing (m)"). X and Y
// name the northing and the easting in a survey's frame and the other way
// round in a drawing's: they name nothing here.
enum class ColumnName { Other, North, East, Elevation };

ColumnName columnNameOf(std::wstring name)
{
    name = name.substr(0, name.find_first_of(L"(["));
    const std::size_t b = name.find_first_not_of(L" \t");
    const std::size_t e = name.find_last_not_of(L" \t");
    name = b == name.npos ? std::wstring() : name.substr(b, e + 1 - b);
    for (wchar_t& c : name)
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    static const wchar_t* const kNorth[] = {L"n",  L"north",  L"northing", L"northings",
                                            L"북", L"북좌표", L"북쪽"};
    static const wchar_t* const kEast[] = {L"e",  L"east",   L"easting", L"eastings",
                                           L"동", L"동좌표", L"동쪽"};
    static const wchar_t* const kElevation[] = {L"z",         L"h",      L"el",   L"elev",
                                                L"elevation", L"height", L"ht",   L"altitude",
                                                L"rl",        L"표고",   L"높이", L"지반고"};
    auto among = [&](const auto& words) {
        return std::find(std::begin(words), std::end(words), name) != std::end(words);
    };
    if (among(kNorth))
        return ColumnName::North;
    if (among(kEast))
        return ColumnName::East;
    if (among(kElevation))
        return ColumnName::Elevation;
    return ColumnName::Other;
}

std::wstring wideText(std::wstring_view text)
{
    return std::wstring(text);
}

// The bytes of a name as text: UTF-8 where they are, else the ANSI code page.
std::wstring wideText(std::string_view bytes)
{
    std::wstring out;
    if (hostBytesToWide(kCodePageUtf8, bytes, out))
        return out;
    return hostBytesToWideLossy(hostAnsiCodePage(), bytes);
}

// What a header line says of the order of the coordinates: it names the
// northing and the easting side by side where the list's layout reads its
// first two coordinates (and the elevation, when it names one, after them),
// or names them elsewhere. The first header that names them in order sets
// the shape's axes.
template <class Char>
NezHeader headerOf(std::basic_string_view<Char> line, const FirstFields<Char>& f,
                   NezListShape& shape)
{
    if (shape.axes != NezAxes::Unknown)
        return NezHeader::Plain;
    int at[4] = {-1, -1, -1, -1};
    std::basic_string<Char> storage;
    for (std::size_t k = 0; k < f.count; ++k) {
        const ColumnName name = columnNameOf(wideText(f.text(line, k, storage)));
        if (name != ColumnName::Other && at[static_cast<int>(name)] < 0)
            at[static_cast<int>(name)] = static_cast<int>(k);
    }
    const int north = at[static_cast<int>(ColumnName::North)];
    const int east = at[static_cast<int>(ColumnName::East)];
    const int elevation = at[static_cast<int>(ColumnName::Elevation)];
    if (north < 0 && east < 0)
        return NezHeader::Plain;
    const int first = std::min(north, east);
    bool followed = north >= 0 && east >= 0 && (north - east == 1 || east - north == 1) &&
                    first <= 1 && (elevation < 0 || elevation == first + 2);
    if (shape.layout != NezLayout::Undecided)
        followed = followed && first == (shape.layout == NezLayout::Numbered ? 1 : 0);
    if (!followed)
        return NezHeader::NotFollowed;
    shape.axes = east < north ? NezAxes::EastFirst : NezAxes::NorthFirst;
    return east < north ? NezHeader::EastFirst : NezHeader::NorthFirst;
}

template <class Char>
NezLineKind readLine(std::basic_string_view<Char> line, NezListShape& shape, NezLine<Char>& out)
{
    out.separator = 0;
    out.thousands = {};
    out.doubtful = false;
    out.bothWays = false;
    out.furtherRecord = false;
    out.header = NezHeader::Plain;
    out.decimalComma = {};
    if (isCommentLine(line))
        return NezLineKind::Comment;
    FirstFields<Char> f;
    double v[3] = {};
    FirstField first = FirstField::Word;
    bool fitsOther = false;
    int decimals[4] = {-1, -1, -1, -1};
    bool read = false;
    if (shape.layout != NezLayout::Undecided)
        read = readPlainLine(line, shape.layout == NezLayout::Numbered ? 1 : 0, f, v);
    if (read) {
        // What the line would give in the other layout, from the fields read.
        if (shape.layout == NezLayout::Numbered) {
            // A number where the point number stands: its line gives an
            // unnumbered point too.
            const std::basic_string_view<Char> number = f.raw(line, 0);
            double probe = 0.0;
            if (qv::text::readPlainNumber(number, probe)) {
                fitsOther = true;
                first = pointDecimals(number) >= 0 ? FirstField::Decimal : FirstField::Whole;
                if (first == FirstField::Decimal)
                    for (std::size_t k = 0; k < 4; ++k)
                        decimals[k] = pointDecimals(f.raw(line, k));
            }
        } else {
            first = pointDecimals(f.raw(line, 0)) >= 0 ? FirstField::Decimal : FirstField::Whole;
            fitsOther = numberFollows(line, f.end[2]);
        }
    } else {
        // A note after '~' is no part of the fields ("30.0~manhole cover").
        // The one-pass reading leaves every line with a '~' in its fields
        // here, and codeAfter stops at it.
        line = line.substr(0, noteStart(line));
        const SplitLine<Char> split = splitLine(line);
        if (!split.decimalComma.empty()) {
            out.decimalComma = split.decimalComma;
            return NezLineKind::DecimalComma;
        }
        f = split.f;
        if (f.count == 0)
            return NezLineKind::Blank;
        const LineShape s = shapeOf(line, f);
        if (s.words && f.total >= 2 && !shape.pointSeen) {
            out.header = headerOf(line, f, shape);
            return NezLineKind::Header;
        }
        if (shape.layout == NezLayout::Undecided) {
            // The line alone decides, as it would vote.
            const NezLayout shown = shownBy(s);
            if (shown != NezLayout::Undecided) {
                shape.layout = shown;
                shape.told = true;
            } else if (s.fits[kNumbered] || s.fits[kUnnumbered]) {
                shape.layout = byFirstField(s);
            }
            shape.settled = s.fits[kNumbered] != s.fits[kUnnumbered];
        }
        if (shape.layout == NezLayout::Undecided) {
            out.separator = foreignSeparator(line);
            return NezLineKind::NoCoordinates;
        }
        const int l = indexOf(shape.layout);
        const std::size_t c = shape.layout == NezLayout::Numbered ? 1 : 0;
        if (f.commas && shape.commaFields > 0 &&
            f.total > static_cast<std::size_t>(shape.commaFields)) {
            out.thousands = thousandsComma(line, f, c);
            if (!out.thousands.empty())
                return NezLineKind::NoCoordinates;
        }
        if (!s.fits[l]) {
            if (s.noElevation[l]) {
                shape.pointSeen = true;
                out.bothWays = s.fits[1 - l];
                out.doubtful =
                    doubtOf(shape, s.first, s.fits[1 - l], s.decimals, true, s.emptyElevation);
                return NezLineKind::NoElevation;
            }
            out.separator = foreignSeparator(line);
            return NezLineKind::NoCoordinates;
        }
        threeNumbers(line, f, c, v);
        first = s.first;
        fitsOther = s.fits[1 - l];
        std::copy(s.decimals, s.decimals + 4, decimals);
    }
    shape.pointSeen = true;
    const std::size_t c = shape.layout == NezLayout::Numbered ? 1 : 0;
    out.number = {};
    if (c == 1) {
        out.number = f.raw(line, 0);
        if (f.quoted[0]) {
            out.numberText = unquoted(out.number);
            out.number = out.numberText;
        }
    }
    out.first = v[0];
    out.second = v[1];
    out.elevation = v[2];
    out.code = codeAfter(line, f.end[c + 2]);
    if (out.code.find(Char('"')) != out.code.npos) {
        out.codeText = unquoted(out.code);
        const std::size_t b = out.codeText.find_first_not_of(Char(' '));
        const std::size_t e = out.codeText.find_last_not_of(Char(' '));
        out.code = b == out.codeText.npos
                       ? std::basic_string_view<Char>()
                       : std::basic_string_view<Char>(out.codeText).substr(b, e + 1 - b);
    }
    out.elevationDecimals = decimalsOf(f.raw(line, c + 2));
    out.furtherRecord =
        !out.code.empty() && holdsRecord(afterNumbers(out.code, shape.codeNumbers, nullptr));
    out.bothWays = fitsOther;
    out.doubtful = doubtOf(shape, first, fitsOther, decimals, false, false);
    return NezLineKind::Point;
}

template <class Char>
NezLineKind readLineInLayout(std::basic_string_view<Char> line, NezLayout& layout,
                             NezLine<Char>& out)
{
    NezListShape shape;
    shape.layout = layout;
    const NezLineKind kind = readLine(line, shape, out);
    layout = shape.layout;
    return kind;
}

} // namespace

NezLineKind readNezLine(std::wstring_view line, NezListShape& shape, NezLine<wchar_t>& out)
{
    return readLine(line, shape, out);
}

NezLineKind readNezLine(std::string_view line, NezListShape& shape, NezLine<char>& out)
{
    return readLine(line, shape, out);
}

NezLineKind readNezLine(std::wstring_view line, NezLayout& layout, NezLine<wchar_t>& out)
{
    return readLineInLayout(line, layout, out);
}

NezLineKind readNezLine(std::string_view line, NezLayout& layout, NezLine<char>& out)
{
    return readLineInLayout(line, layout, out);
}

// ---- The shape of a list ---------------------------------------------------------

bool NezLayoutVote::add(std::string_view line)
{
    countLine(line);
    return mData < kHeadLines;
}

bool NezLayoutVote::countLine(std::string_view line)
{
    if (isCommentLine(line))
        return false;
    line = line.substr(0, noteStart(line));
    const SplitLine<char> split = splitLine(line);
    // A line written with decimal commas gives no point in any layout.
    if (!split.decimalComma.empty()) {
        ++mData;
        return true;
    }
    const FirstFields<char>& f = split.f;
    if (f.count == 0)
        return false;
    ++mData;
    const LineShape s = shapeOf(line, f);
    for (int l = 0; l < 2; ++l)
        mOnly[l] += s.fits[l] && !s.fits[1 - l] ? 1 : 0;
    // The record kind a line names: its first field, a word.
    if (s.first == FirstField::Word && !s.words && f.end[0] > f.begin[0])
        (s.fits[kNumbered] ? mPointKinds : mOtherKinds).emplace_back(f.raw(line, 0));
    const NezLayout shown = shownBy(s);
    const bool first = mFirstShown == NezLayout::Undecided && mFirstByField == NezLayout::Undecided;
    if (shown != NezLayout::Undecided) {
        ++mTells[indexOf(shown)];
        if (first)
            mFirstShown = shown;
    } else if (s.fits[kNumbered] || s.fits[kUnnumbered]) {
        const NezLayout own = byFirstField(s);
        ++mByFirst[indexOf(own)];
        if (first)
            mFirstByField = own;
        if (s.first == FirstField::Decimal) {
            ++mDecimalNumbered;
            const int w = writerDecimalsOf(s);
            if (w >= 1 && w < static_cast<int>(std::size(mWriterLines))) {
                ++mWriterLines[w];
                mWriterOnly[w] = mWriterOnly[w] || s.decimals[0] != w;
                if (first)
                    mFirstWriter = w;
            }
        }
    }
    for (int l = 0; l < 2; ++l) {
        if (!s.fits[l])
            continue;
        Tally& t = mTally[l];
        ++t.points;
        // The code as the reading gives it: quoted fields without quotes.
        std::string_view code = codeAfter(line, f.end[(l == kNumbered ? 1 : 0) + 2]);
        std::string unquotedCode;
        if (code.find('"') != code.npos) {
            unquotedCode = unquoted(code);
            code = unquotedCode;
        }
        const bool further = holdsRecord(code);
        t.further += further ? 1 : 0;
        int lead = 0;
        afterNumbers(code, static_cast<int>(std::size(t.codeNumbers)) - 1, &lead);
        ++t.codeNumbers[lead];
        if (f.commas)
            ++t.commaFields[std::min<std::size_t>(f.total, std::size(t.commaFields) - 1)];
        double probe = 0.0;
        if (l == kNumbered && further && f.end[0] > f.begin[0] &&
            !qv::text::readPlainNumber(f.raw(line, 0), probe))
            t.kinds.emplace_back(f.raw(line, 0));
    }
    return true;
}

NezListShape NezLayoutVote::shape() const
{
    NezListShape shape;
    // The writer's decimals: those of most numbered lines with a decimal
    // first field, shown by a first field of other decimals. A line or two
    // written otherwise (an edit by hand) do not undo them.
    int w = 1;
    for (int d = 2; d < static_cast<int>(std::size(mWriterLines)); ++d)
        if (mWriterLines[d] > mWriterLines[w])
            w = d;
    const bool writer =
        mWriterLines[w] > 0 && mWriterOnly[w] && mWriterLines[w] * 4 >= mDecimalNumbered * 3;
    const int writerLines = writer ? mWriterLines[w] : 0;
    const int told[2] = {mTells[kNumbered] + writerLines, mTells[kUnnumbered]};
    const int byFirst[2] = {mByFirst[kNumbered], mByFirst[kUnnumbered] - writerLines};
    // A line that shows its layout weighs as two that only fit it: a list
    // is not turned by one odd line among many that could be read either
    // way, nor read against the first field of most of its lines.
    const int score[2] = {2 * told[0] + byFirst[0], 2 * told[1] + byFirst[1]};
    if (score[0] != score[1]) {
        shape.layout = score[0] > score[1] ? NezLayout::Numbered : NezLayout::Unnumbered;
    } else if (mFirstShown != NezLayout::Undecided) {
        shape.layout = mFirstShown;
    } else if (mFirstByField != NezLayout::Undecided) {
        shape.layout = writer && mFirstWriter == w ? NezLayout::Numbered : mFirstByField;
    }
    if (shape.layout == NezLayout::Undecided)
        return shape;
    shape.told = told[indexOf(shape.layout)] > 0;
    shape.settled = mOnly[indexOf(shape.layout)] > 0;
    if (writer && shape.layout == NezLayout::Numbered)
        shape.writerDecimals = w;
    // The most lines' counts, the larger on a tie.
    auto mode = [](const int* counts, std::size_t n) {
        std::size_t best = 0;
        for (std::size_t k = 1; k < n; ++k)
            if (counts[k] >= counts[best])
                best = k;
        return counts[best] > 0 ? static_cast<int>(best) : 0;
    };
    const Tally& t = tally(shape.layout);
    shape.codeNumbers = mode(t.codeNumbers, std::size(t.codeNumbers));
    int commaLines = 0;
    for (const int n : t.commaFields)
        commaLines += n;
    if (commaLines >= 2)
        shape.commaFields = mode(t.commaFields, std::size(t.commaFields));
    return shape;
}

const NezLayoutVote::Tally& NezLayoutVote::tally(NezLayout layout) const
{
    return mTally[indexOf(layout)];
}

int NezLayoutVote::points() const
{
    const NezLayout l = layout();
    return l == NezLayout::Undecided ? 0 : tally(l).points;
}

int NezLayoutVote::furtherRecords() const
{
    const NezLayout l = layout();
    return l == NezLayout::Undecided ? 0 : tally(l).further;
}

std::string NezLayoutVote::logKind() const
{
    std::vector<std::string> kinds = mTally[kNumbered].kinds;
    std::sort(kinds.begin(), kinds.end());
    std::string best;
    std::size_t bestCount = 0;
    for (std::size_t i = 0; i < kinds.size();) {
        std::size_t j = i;
        while (j < kinds.size() && kinds[j] == kinds[i])
            ++j;
        if (j - i > bestCount) {
            bestCount = j - i;
            best = kinds[i];
        }
        i = j;
    }
    return best;
}

bool NezLayoutVote::isLog() const
{
    if (layout() != NezLayout::Numbered)
        return false;
    const Tally& t = mTally[kNumbered];
    if (t.further * 2 <= t.points || t.kinds.size() * 2 <= static_cast<std::size_t>(t.further) ||
        t.kinds.size() < 2)
        return false;
    std::vector<std::string> kinds = t.kinds;
    std::sort(kinds.begin(), kinds.end());
    const std::size_t distinct =
        static_cast<std::size_t>(std::unique(kinds.begin(), kinds.end()) - kinds.begin());
    if (distinct * 2 > t.kinds.size())
        return false;
    // Records of other kinds, laid out otherwise, between them: a list's
    // lines agree in their columns, whatever their first field repeats.
    std::vector<std::string> pointKinds = mPointKinds;
    std::sort(pointKinds.begin(), pointKinds.end());
    return std::any_of(mOtherKinds.begin(), mOtherKinds.end(), [&](const std::string& kind) {
        return !std::binary_search(pointKinds.begin(), pointKinds.end(), kind);
    });
}

NezLayoutVote voteNezLayout(PointFileLines& lines)
{
    NezLayoutVote vote;
    std::string_view line;
    bool more = false;
    for (;;) {
        const PointFileLines::Status status = lines.next(line);
        if (status == PointFileLines::Status::End || status == PointFileLines::Status::Failed)
            break;
        // A line over the limit is no record; the reading proper reports it.
        if (status == PointFileLines::Status::LongLine)
            continue;
        if (!vote.add(line)) {
            more = true;
            break;
        }
    }
    // Lines from places spread across the rest: a log's head of notes, or a
    // list's first lines that differ from the rest, do not decide alone.
    const long long from = lines.position();
    const long long rest = lines.size() - from;
    for (int k = 1; more && rest > 0 && k <= NezLayoutVote::kPlaces; ++k) {
        const long long at = from + rest * k / (NezLayoutVote::kPlaces + 1);
        const long long next = from + rest * (k + 1) / (NezLayoutVote::kPlaces + 1);
        if (at < lines.position() || !lines.skipTo(at))
            continue;
        for (int taken = 0; taken < NezLayoutVote::kPlaceLines && lines.position() < next;) {
            const PointFileLines::Status status = lines.next(line);
            if (status == PointFileLines::Status::End || status == PointFileLines::Status::Failed)
                break;
            if (status == PointFileLines::Status::Line && vote.countLine(line))
                ++taken;
        }
    }
    if (!lines.rewind())
        return NezLayoutVote();
    return vote;
}

// ---- Lines named in a report ---------------------------------------------------

void LineRuns::note(int line)
{
    ++mCount;
    if (!mRanges.empty() && mRanges.back().second + 1 == line) {
        mRanges.back().second = line;
        return;
    }
    if (mRanges.size() <= kRangesShown)
        mRanges.emplace_back(line, line);
}

std::wstring LineRuns::text() const
{
    std::wstring lines;
    for (std::size_t i = 0; i < mRanges.size() && i < kRangesShown; ++i) {
        if (i > 0)
            lines += L", ";
        lines += std::to_wstring(mRanges[i].first);
        if (mRanges[i].second > mRanges[i].first)
            lines += L"-" + std::to_wstring(mRanges[i].second);
    }
    if (mRanges.size() > kRangesShown)
        lines += hostFormat(kMsgMoreLines, mCount);
    return lines;
}

// ---- Lines read in doubt ------------------------------------------------------

void NezLayoutDoubts::note(int line, bool doubtful, bool bothWays)
{
    if (doubtful)
        mDoubtful.note(line);
    if (bothWays || doubtful)
        mBothWays.note(line);
}

std::wstring NezLayoutDoubts::message(NezLayout taken, bool settled) const
{
    if (mDoubtful.empty() || taken == NezLayout::Undecided)
        return {};
    const bool numbered = taken == NezLayout::Numbered;
    return hostFormat(kMsgLayoutDoubt, numbered ? kLayoutNumbered : kLayoutUnnumbered,
                      (settled ? mDoubtful : mBothWays).text(),
                      numbered ? kLayoutUnnumbered : kLayoutNumbered);
}

std::wstring DecimalCommaLines::message() const
{
    if (mLines.empty())
        return {};
    return hostFormat(kMsgDecimalComma, mLines.text(), mExample);
}

namespace {

template <class Char>
std::wstring noPoint(int line, NezLineKind kind, const NezLine<Char>& parts, bool eastFirst)
{
    switch (kind) {
    case NezLineKind::Header:
        switch (parts.header) {
        case NezHeader::Plain:
            break;
        case NezHeader::NotFollowed:
            return hostFormat(kMsgHeaderNotFollowed, line,
                              eastFirst ? kAxesEastFirst : kAxesNorthFirst);
        case NezHeader::NorthFirst:
        case NezHeader::EastFirst:
            if ((parts.header == NezHeader::EastFirst) != eastFirst)
                return hostFormat(kMsgHeaderFollowed, line,
                                  eastFirst ? kAxesNorthFirst : kAxesEastFirst);
            break;
        }
        return hostFormat(kMsgHeaderLine, line);
    case NezLineKind::NoElevation:
        return hostFormat(kMsgNoElevation, line);
    default:
        break;
    }
    if (!parts.thousands.empty()) {
        const std::wstring text(parts.thousands.begin(), parts.thousands.end());
        return hostFormat(kMsgThousandsComma, line, text);
    }
    if (parts.separator == 0)
        return hostFormat(kMsgNoCoordinates, line);
    const std::wstring separator(1, static_cast<wchar_t>(parts.separator));
    return hostFormat(kMsgForeignSeparator, line, separator);
}

} // namespace

std::wstring noPointMessage(int line, NezLineKind kind, const NezLine<wchar_t>& parts,
                            bool eastFirst)
{
    return noPoint(line, kind, parts, eastFirst);
}

std::wstring noPointMessage(int line, NezLineKind kind, const NezLine<char>& parts, bool eastFirst)
{
    return noPoint(line, kind, parts, eastFirst);
}

std::wstring notAListMessage(const NezLayoutVote& vote)
{
    const std::wstring kind = hostBytesToWideLossy(hostAnsiCodePage(), vote.logKind());
    return hostFormat(kMsgNotACoordinateList, vote.points(), vote.furtherRecords(), kind);
}

std::wstring utf16Message(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf16Le:
        return hostFormat(kMsgUtf16Text, L"UTF-16 LE");
    case TextEncoding::Utf16Be:
        return hostFormat(kMsgUtf16Text, L"UTF-16 BE");
    default:
        return {};
    }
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
