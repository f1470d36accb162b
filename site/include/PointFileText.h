// PointFileText.h - the reading frame of the suite's point files, shared by
// the site-work library's readers and the terrain library's own point file
// and thinning: one line reader, one rule for a line of a coordinate list
// (NEZ, CSV, ENZ and the terrain's point files) and the messages both print.
//
// Instruments and other programs write point files in more ways than the
// formats' first readers expected: UTF-8 with or without a byte-order mark
// as well as code page 949, lines of any length, a last line cut inside its
// last number, headers, empty and damaged fields. The rule everywhere is
// that a line is either read as the file means it, or reported with its line
// number and passed over; a field that is not a plain decimal number
// (util/PlainNumber.h) is never a coordinate.
#ifndef SITE_POINTFILETEXT_H
#define SITE_POINTFILETEXT_H

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "ZWQVSite_export.h"

namespace site {

// How the bytes of a file are text.
enum class TextEncoding {
    Ansi, // the ANSI code page (949): also every file of ASCII text only
    Utf8, // a byte-order mark, or valid UTF-8 with characters beyond ASCII
};

// Reads a point file line by line as Windows text mode does (CR LF and a
// lone CR end a line, Ctrl-Z ends the file, and text after it is told by
// endMarkLine()). The file is held whole, and a
// line returned stays valid as long as the reader (a reader of records may
// look ahead); or it is read in blocks, so that a file of any length is read
// with a block and a line in memory, and a line stays valid until the next
// call. A byte-order mark of UTF-8 at the start is no part of the first line.
class ZWQVSITE_EXPORT PointFileLines {
public:
    enum class Hold { Whole, Blocks };
    enum class Status {
        Line,     // a line, without its line end
        LongLine, // a line longer than the limit: not to be read as a record;
                  // the line holds its first limit bytes, which tell a reader
                  // what kind of record it was
        End,      // after the last line
        Failed,   // the file could not be read further
    };
    static constexpr std::size_t kNoLimit = static_cast<std::size_t>(-1);

    PointFileLines();
    ~PointFileLines();
    PointFileLines(const PointFileLines&) = delete;
    PointFileLines& operator=(const PointFileLines&) = delete;

    // Opens the file; false when it cannot be read. With detectEncoding, a
    // look at the whole text decides whether it is UTF-8 (a reader that
    // keeps no text of the file passes false).
    bool open(std::wstring_view path, std::size_t maxLineBytes, Hold hold = Hold::Whole,
              bool detectEncoding = true);

    // The next line as bytes.
    Status next(std::string_view& line);
    // The next line as wide text in the file's encoding. exact is false when
    // some bytes of it are no text there: those became U+FFFD.
    Status next(std::wstring& line, bool& exact);
    // The line last returned is returned once more by the next call (a
    // reader that looked one line ahead for a record that was not there
    // hands the line back to its own handling).
    void unread();
    // Back to the first line, as the file was opened: a reader that looked at
    // the first lines to learn the file's layout reads them again.
    bool rewind();

    // 1-based number of the line last returned.
    int lineNumber() const { return mLineNumber; }
    // Whether the line last returned ended with a line end; false for a
    // last line that stops at the end of the file.
    bool lineEnded() const { return mEnded; }
    // Bytes of the file consumed so far and its size, for progress meters.
    long long position() const { return mConsumed; }
    long long size() const { return mSize; }
    TextEncoding encoding() const { return mEncoding; }
    // The line of a Ctrl-Z that ended the file with more text after it
    // (blanks, line ends and further Ctrl-Z aside), which is not read; 0 when
    // no text was left so.
    int endMarkLine() const { return mEndMark; }

    // Bytes of this file as wide text: true when they are text in the
    // file's encoding, else false with every byte that is not text replaced
    // by U+FFFD.
    bool toWide(std::string_view bytes, std::wstring& out) const;

private:
    bool fill();
    void keepInLine(std::size_t from, std::size_t to);
    // Whether the file holds text after byte from of the data.
    bool textFollows(std::size_t from);

    std::FILE* mFile = nullptr;
    Hold mHold = Hold::Whole;
    std::unique_ptr<char[]> mData; // the file, or a block of it
    std::size_t mAt = 0;
    std::size_t mHave = 0;
    std::size_t mStart = 0; // after a byte-order mark
    std::size_t mTotal = 0; // bytes of a file held whole
    int mEndMark = 0;
    bool mEof = false;
    bool mFailed = false;
    std::size_t mLimit = kNoLimit;
    std::string mLine;
    std::string_view mLast;
    Status mLastStatus = Status::End;
    bool mUnread = false;
    bool mEnded = false;
    bool mPrevEnded = false; // of the line before the last, for unread()
    bool mLastEnded = false; // of the last line, for the line given again
    long long mConsumed = 0;
    long long mSize = 0;
    int mLineNumber = 0;
    TextEncoding mEncoding = TextEncoding::Ansi;
};

// ---- A line of a coordinate list -----------------------------------------

// Whether the lines of a coordinate list begin with a point number (a name).
enum class NezLayout {
    Undecided, // no line has given coordinates yet
    Numbered,  // number, first coordinate, second coordinate, elevation, code
    Unnumbered // first coordinate, second coordinate, elevation, code
};

enum class NezLineKind {
    Point,        // the line gives a point
    Comment,      // '/' or ';' first, or "$GIS=": passed over
    Blank,        // no field: passed over
    NoCoordinates // a header, or a line whose coordinates are missing or are
                  // not numbers: reported and passed over
};

// The parts of a point line, as views into the line.
template <class Char> struct NezLine {
    std::basic_string_view<Char> number;         // empty without a number column
    double first = 0, second = 0, elevation = 0; // in file order
    // The rest after the elevation up to the note, without the blanks, tabs
    // and commas around it.
    std::basic_string_view<Char> code;
    // The code begins as a further record would, with two numbers
    // ("02,28,259,33"): a line of another kind of file read as a point, or
    // two points run together.
    bool furtherRecord = false;
    // Digits after the decimal point of the elevation; -1 when the field
    // ends in the point ("103.").
    int elevationDecimals = 0;
    // NoCoordinates: a character the list does not take as a separator that
    // stands between numbers ('|' in "1|2|3"), 0 when there is none.
    Char separator = 0;
};

// Reads one line of a coordinate list. A note after the first '~' is no
// part of the line's fields. Fields are separated by runs of blanks, tabs
// and line feeds and by commas, each comma on its own (two
// commas with only blanks between hold an empty field, so the columns of a
// CSV file keep their places). With the layout Undecided, the first line
// that gives coordinates decides it (as NezLayoutVote would from that line
// alone); readers decide it from the first lines together beforehand. Lines
// that give no coordinates (a header "PNO N E Z") are NoCoordinates. The
// fields read as coordinates must be plain decimal numbers whole
// (util/PlainNumber.h): no "2x0", "abc", empty field, NaN, infinity or
// overflow.
ZWQVSITE_EXPORT NezLineKind readNezLine(std::wstring_view line, NezLayout& layout,
                                        NezLine<wchar_t>& out);
ZWQVSITE_EXPORT NezLineKind readNezLine(std::string_view line, NezLayout& layout,
                                        NezLine<char>& out);

// The layout of a coordinate list from its first data lines together. One
// line alone can mislead: a numbered list whose first point has no
// elevation ("7 5210.50 3120.25") looks like three coordinates, and a list
// of unnumbered points followed by numbered ones would read the numbers as
// northings. Each line votes for the layout in which it gives coordinates
// and nothing after them that reads as a further coordinate (a line that
// fits both, or neither cleanly, votes by its first field: a decimal number
// with a point is a coordinate, anything else a point number); the layout
// of more lines is the file's, and a line that does not fit it is reported
// by the reader. On a tie the first data line decides, by the same rule.
class ZWQVSITE_EXPORT NezLayoutVote {
public:
    // The data lines looked at: enough that a few odd lines at the start are
    // outvoted, few enough that no reader reads its file twice.
    static constexpr int kLines = 64;

    // Counts a line (comment and blank lines count for nothing); false once
    // kLines data lines were counted.
    bool add(std::string_view line);
    NezLayout layout() const;
    // Of the data lines counted: how many give coordinates in the layout,
    // and how many of those hold in their code a further record.
    int points() const;
    int furtherRecords() const;
    int dataLines() const { return mData; }
    // Most lines that give a point in the layout hold a further record in
    // their code: the file is of another kind (an instrument's raw log, a
    // GNSS log), not a coordinate list.
    bool mostlyFurtherRecords() const { return furtherRecords() * 2 > points(); }

private:
    int mData = 0;
    int mStrong[2] = {0, 0}; // numbered, unnumbered
    int mWeak[2] = {0, 0};
    int mFits[2] = {0, 0};
    int mFurther[2] = {0, 0};
    NezLayout mFirst = NezLayout::Undecided;
};

// Counts the first data lines of the file into a vote, then returns lines to
// the file's start (a file that cannot be read again gives no vote).
ZWQVSITE_EXPORT NezLayoutVote voteNezLayout(PointFileLines& lines);

// The last line of a list cut inside its last number: a line without a line
// end whose last field is the elevation, ending in the decimal point or
// with fewer decimals than the elevation of every other line has.
class ZWQVSITE_EXPORT CutLineWatch {
public:
    // Notes a point line; true when it may have been cut with the file.
    template <class Char> bool possiblyCut(const NezLine<Char>& point, bool lineEnded)
    {
        if (lineEnded) {
            if (point.elevationDecimals >= 0 && point.elevationDecimals < mFewest)
                mFewest = point.elevationDecimals;
            return false;
        }
        return point.code.empty() &&
               (point.elevationDecimals < 0 || point.elevationDecimals < mFewest);
    }

private:
    static constexpr int kNone = 1 << 30;
    int mFewest = kNone;
};

// What a reader prints for a line that gives no coordinates: which
// separators the list takes, when the line holds another one.
ZWQVSITE_EXPORT std::wstring noCoordinatesMessage(int line, const NezLine<wchar_t>& parts);
ZWQVSITE_EXPORT std::wstring noCoordinatesMessage(int line, const NezLine<char>& parts);

// ---- Messages --------------------------------------------------------------
inline constexpr const wchar_t* kMsgLongLineDropped =
    L"\n%d 행이 %d 바이트를 넘어 읽지 않고 건너뜁니다.";
inline constexpr const wchar_t* kMsgNoCoordinates = L"\n%d 행에 좌표가 없어 건너뜁니다.";
inline constexpr const wchar_t* kMsgTextReplaced =
    L"\n%d 행에 코드 페이지 %d 의 글자가 아닌 바이트가 있어 그 글자를 바꾸어 읽었습니다.";
inline constexpr const wchar_t* kMsgSkippedCount = L"\n읽을 수 없는 행 %d 개를 건너뛰었습니다.";
inline constexpr const wchar_t* kMsgReadFailed = L"\n%d 행 다음을 읽을 수 없어 읽기를 멈춥니다.";
inline constexpr const wchar_t* kMsgForeignSeparator =
    L"\n%d 행에 좌표가 없어 건너뜁니다: '%s' 는 구분자가 아닙니다 (필드는 빈칸, 탭, 쉼표로 "
    L"나눕니다).";
inline constexpr const wchar_t* kMsgTextAfterEndMark =
    L"\n%d 행의 파일 끝 표시(Ctrl-Z) 뒤에 있는 글은 읽지 않았습니다.";
inline constexpr const wchar_t* kMsgPossiblyCut =
    L"\n%d 행이 줄 끝 없이 숫자로 끝나 있어 파일이 잘렸을 수 있습니다. 그 측점을 확인하십시오.";
inline constexpr const wchar_t* kMsgFurtherRecord =
    L"\n%d 행의 코드에 또 하나의 레코드로 읽히는 숫자들이 있습니다.";
inline constexpr const wchar_t* kMsgFurtherRecordCount =
    L"\n코드에 또 하나의 레코드가 있는 행이 모두 %d 개입니다.";

// ---- Reports -------------------------------------------------------------

// Lines passed over, each reported on the command line with its number up to
// a few, then counted: a file of a million broken lines prints a few dozen
// messages, not a million. The count is printed by finish().
class ZWQVSITE_EXPORT LineReports {
public:
    static constexpr int kShown = 10;
    // countFormat: the line finish() prints with the count (one %d).
    explicit LineReports(const wchar_t* countFormat = kMsgSkippedCount) : mCountFormat(countFormat)
    {
    }
    // Reports message (a command-line text beginning with "\n") for the
    // line, or counts it once kShown lines were reported.
    void report(int line, const std::wstring& message);
    int count() const { return mCount; }
    int firstLine() const { return mFirstLine; }
    const std::wstring& firstMessage() const { return mFirst; }
    // Prints the count when more than one line was reported.
    void finish() const;

private:
    const wchar_t* mCountFormat;
    int mCount = 0;
    int mFirstLine = 0;
    std::wstring mFirst;
};

} // namespace site

#endif // SITE_POINTFILETEXT_H
