// PointFileLines.cpp - the line reader of the point files (PointFileText.h):
// a file held whole or read in blocks, its lines as Windows text mode gives
// them (a Ctrl-Z ends the text), its encoding, and the look at lines taken
// from places spread across a long file.
#include "PointFileText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "HostPath.h"
#include "HostText.h"
#include "HostTextFile.h"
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

} // namespace site
