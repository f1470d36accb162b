// Gt5File.cpp - GT5 transfer streams: the whole file is one stream in
// framed blocks (STX, a block number "_0001", the data, a four-character
// check and ETX), whose data is a run of fixed-length fields after the
// first '_': "+" and the code in 10 characters, then " x", " y" and " z"
// with signed whole millimetres in 10 characters, each field closed by a
// '_'; the elevation completes a point, two blanks end the data.
//
// Every cut and every field is kept inside the text: a frame near the start
// has fewer than four bytes before its ETX, and the last field of a stream
// cut short has fewer than its ten characters. A field must be whole and
// closed where its length ends: one '-' too many in a code or one digit too
// many in a value would shift every later field, so such a field is
// reported with its line, its record gives no point, and the walk takes up
// the stream again at the next '_'. A value must be a sign and digits:
// corrupted digits make the point unreadable, not 0. The 10 places of a
// code are those of the code page, where a Korean letter takes two bytes:
// in a UTF-8 copy of a file it takes three, and is counted as two places.
#include "ReaderKit.h"

#include <cstdint>
#include <new>

#include "HostTextFile.h"
#include "PlainNumber.h"
#include "PointFileReaders.h"

namespace site {

namespace {

constexpr char kStx = 2;
constexpr char kEtx = 3;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The stream without its framing: STX bytes, each ETX with the four check
// bytes before it and the byte after it, the four characters of each block
// number after a '_', and line feeds. With from, from[i] becomes the
// position in raw of the i-th character of the result.
std::string cleaned(std::string_view raw, std::vector<std::uint32_t>* from = nullptr)
{
    std::string t;
    std::vector<std::uint32_t> tFrom;
    t.reserve(raw.size());
    if (from)
        tFrom.reserve(raw.size());
    bool afterEtx = false;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == kStx)
            continue;
        if (afterEtx) {
            // The byte after an ETX, STX bytes aside.
            afterEtx = false;
            continue;
        }
        if (c == kEtx) {
            const std::size_t keep = t.size() >= 4 ? t.size() - 4 : 0;
            t.resize(keep);
            if (from)
                tFrom.resize(keep);
            afterEtx = true;
            continue;
        }
        t.push_back(c);
        if (from)
            tFrom.push_back(static_cast<std::uint32_t>(i));
    }
    std::string u;
    u.reserve(t.size());
    if (from) {
        from->clear();
        from->reserve(t.size());
    }
    for (std::size_t i = 0; i < t.size();) {
        if (t[i] == '_') {
            u.push_back('_');
            if (from)
                from->push_back(tFrom[i]);
            ++i;
            while (i < t.size() && isDigit(t[i]))
                i += std::min<std::size_t>(4, t.size() - i);
            continue;
        }
        if (t[i] != '\n') {
            u.push_back(t[i]);
            if (from)
                from->push_back(tFrom[i]);
        }
        ++i;
    }
    return u;
}

// The bytes of a code field of 10 places from text[at]: 10 bytes in the
// code page; in UTF-8, a character of several bytes takes two places. 0
// when the text ends first or a character would straddle the 10th place.
std::size_t codeBytes(std::string_view text, std::size_t at, bool utf8)
{
    if (!utf8)
        return at + 10 <= text.size() ? 10 : 0;
    std::size_t places = 0, i = at;
    while (places < 10 && i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t n = 1;
        if (c >= 0xF0)
            n = 4;
        else if (c >= 0xE0)
            n = 3;
        else if (c >= 0xC0)
            n = 2;
        places += n == 1 ? 1 : 2;
        i += n;
    }
    return places == 10 && i <= text.size() ? i - at : 0;
}

class Gt5Walk {
public:
    Gt5Walk(PointFileRead& file, const std::string& text, const std::vector<std::uint32_t>& from,
            const std::vector<int>& lineAt)
        : mFile(file), mText(text), mFrom(from), mLineAt(lineAt)
    {
    }

    void walk(std::size_t at, bool utf8)
    {
        while (at < mText.size()) {
            const char c = mText[at];
            const char next = at + 1 < mText.size() ? mText[at + 1] : '\0';
            if (c == ' ' && next == ' ')
                break; // the end of the data
            const bool code = c == '+';
            const bool value = c == ' ' && (next == 'x' || next == 'y' || next == 'z');
            if (!code && !value) {
                // No field starts here: the field before ran longer than
                // its length, or the stream is damaged.
                broken(at);
                const std::size_t resume = mText.find('_', at);
                if (resume == std::string::npos) {
                    at = mText.size();
                    break;
                }
                at = resume + 1;
                continue;
            }
            const std::size_t valueAt = at + (code ? 1 : 2);
            const std::size_t length = code ? codeBytes(mText, valueAt, utf8) : 10;
            const std::size_t close = valueAt + length;
            if (length == 0 || close > mText.size()) {
                // A field cut short: the stream was truncated.
                mFile.skipped(lineOf(at), hostFormat(kMsgCutAtEnd, lineOf(at)));
                forget();
                return;
            }
            if (close < mText.size() && mText[close] != '_') {
                // The field runs past its length: it is not read, and the
                // walk resumes at the next field.
                broken(at);
                const std::size_t resume = mText.find('_', at + 1);
                at = resume == std::string::npos ? mText.size() : resume + 1;
                continue;
            }
            const std::string_view field = std::string_view(mText).substr(valueAt, length);
            if (code)
                codeField(at, field);
            else
                valueField(at, next, field);
            at = close + 1;
        }
        // The data ended inside a record.
        if (mOpen && !mBroken)
            mFile.skipped(mLine);
    }

private:
    int lineOf(std::size_t at) const
    {
        if (at >= mFrom.size())
            return mLineAt.empty() ? 0 : mLineAt.back();
        return mLineAt[mFrom[at]];
    }

    // A field that cannot be read spoils its record, reported once.
    void broken(std::size_t at)
    {
        if (!(mOpen && mBroken))
            mFile.skipped(lineOf(at));
        mOpen = true;
        mBroken = true;
        if (mLine == 0)
            mLine = lineOf(at);
    }

    void forget()
    {
        mCode.clear();
        mHasNorth = mHasEast = mOpen = mBroken = false;
        mLine = 0;
    }

    // A record begun without its elevation is reported, not left to give
    // its code or its coordinates to the next one.
    void begin(std::size_t at)
    {
        if (mOpen && !mBroken)
            mFile.skipped(mLine);
        forget();
        mOpen = true;
        mLine = lineOf(at);
    }

    void codeField(std::size_t at, std::string_view field)
    {
        begin(at);
        mCode = mFile.text(kit::trim(field.substr(0, field.find('-'))));
    }

    // A record has one field of each kind. A second northing begins the next
    // record (one without a code), so the record before lost its elevation;
    // a second easting spoils its record. Either way no value of one record
    // is taken over by another, as an elevation turned into a 'y' or an 'x'
    // would otherwise make the next record's coordinates complete this one.
    void valueField(std::size_t at, char kind, std::string_view field)
    {
        if (!mOpen || (kind == 'x' && mHasNorth))
            begin(at);
        double millimetres = 0.0;
        const bool found = (field[0] == '+' || field[0] == '-') &&
                           field.find_first_not_of("0123456789", 1) == std::string_view::npos &&
                           qv::text::readPlainNumber(field, millimetres);
        if (kind == 'y' && mHasEast) {
            broken(at);
        } else if (!found) {
            broken(at);
        } else if (kind == 'x') {
            mNorth = millimetres / 1000.0;
            mHasNorth = true;
        } else if (kind == 'y') {
            mEast = millimetres / 1000.0;
            mHasEast = true;
        }
        if (kind != 'z')
            return;
        if (!mBroken) {
            if (mHasNorth && mHasEast && found)
                mFile.add(mEast, mNorth, millimetres / 1000.0, mCode, mFile.generatedNumber());
            else
                mFile.skipped(mLine);
        }
        forget();
    }

    PointFileRead& mFile;
    const std::string& mText;
    const std::vector<std::uint32_t>& mFrom;
    const std::vector<int>& mLineAt;
    std::wstring mCode;
    double mNorth = 0, mEast = 0;
    bool mHasNorth = false, mHasEast = false;
    bool mOpen = false;   // a record has begun
    bool mBroken = false; // and a field of it could not be read (reported)
    int mLine = 0;        // where the record began
};

void readGt5(PointFileRead& file)
{
    // The stream is the file's bytes in text mode: its lines, each with its
    // line feed, which the cleaning counts before it drops them.
    std::string raw;
    std::vector<int> lineAt; // the line of each byte of raw
    std::string_view line;
    while (file.next(line)) {
        raw.append(line);
        if (file.lineEnded())
            raw.push_back('\n');
        lineAt.resize(raw.size(), file.lineNumber());
    }
    std::vector<std::uint32_t> from;
    const std::string text = cleaned(raw, &from);
    const std::size_t start = text.find('_');
    if (start != std::string::npos)
        Gt5Walk(file, text, from, lineAt).walk(start + 1, file.encoding() == TextEncoding::Utf8);
}

} // namespace

// A file that cannot be opened reads as nothing.
const PointFileReader kGt5Reader{.lineLimit = PointFileLines::kNoLimit,
                                 .noFile = {},
                                 .failure = {},
                                 .outOfMemory = {},
                                 .pauseDisplay = true,
                                 .hold = PointFileLines::Hold::Whole,
                                 .read = readGt5};

PointFileMatch identifyGt5(std::string_view head)
{
    const std::string text = cleaned(hostTextModeDecode(head));
    const std::size_t start = text.find('_');
    if (start == std::string::npos || start + 1 >= text.size())
        return PointFileMatch::No;
    const char c = text[start + 1];
    const bool field = c == '+' || (c == ' ' && start + 2 < text.size() &&
                                    (text[start + 2] == 'x' || text[start + 2] == 'y'));
    const bool framed = !head.empty() && head[0] == kStx;
    if (!field)
        return PointFileMatch::No;
    return framed || text.find(" x") != std::string::npos ? PointFileMatch::Yes
                                                          : PointFileMatch::Maybe;
}

} // namespace site

void CSiteWork::openGt5File(const wchar_t* path, ZcDbDatabase* db)
{
    site::readPointFileAs(L"GT5", *this, path, db);
}
