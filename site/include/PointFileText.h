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
#include <utility>
#include <vector>

#include "ZWQVSite_export.h"

namespace site {

namespace nezfields {
template <class Char> struct FirstFields;
struct LineShape;
} // namespace nezfields

// How the bytes of a file are text.
enum class TextEncoding {
    Ansi,    // the ANSI code page (949): also every file of ASCII text only
    Utf8,    // a byte-order mark, or valid UTF-8 with characters beyond ASCII
    Utf16Le, // a byte-order mark FF FE, or the zero high bytes of ASCII text:
    Utf16Be, // FE FF, or zero bytes before ASCII ones. No point file is read so:
             // its readers refuse it (utf16Message)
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

    // Opens the file; false when it cannot be read. A path that names no
    // file is refused before a byte is read, and said so (kMsgNotAFile).
    // With detectEncoding, a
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
    // Goes on at the first line that begins at byte offset of the file or
    // after it, for a look at lines taken across a long file before it is
    // read (rewind() afterwards). False at the end of the text, or when that
    // line would lie after a Ctrl-Z, which ends the text. The numbers of the
    // lines read from there on are not their lines' numbers.
    bool skipTo(long long offset);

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
    std::size_t mStart = 0;     // after a byte-order mark
    std::size_t mTotal = 0;     // bytes of a file held whole
    std::size_t mFillBytes = 0; // of a file read in blocks: the bytes a block is read with
    static constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);
    std::size_t mTextEnd = kUnknown; // of a file held whole: its first Ctrl-Z, or mTotal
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

// The order of the two plane coordinates of a list's lines, when a header
// line names them ("Point,Easting,Northing,Elevation,Code").
enum class NezAxes {
    Unknown,    // no header named them: the reader's own order (NEZ or ENZ)
    NorthFirst, // northing, easting, elevation
    EastFirst,  // easting, northing, elevation
};

// What the lines of a list, taken together, say of every line of it
// (NezLayoutVote gives it; readNezLine reads each line by it).
struct NezListShape {
    NezLayout layout = NezLayout::Undecided;
    // Some line shows the layout: it gives a point in this layout only, or
    // its first field is a word or a whole number before three coordinates,
    // or the list carries the writer's decimals. Otherwise each line could
    // be read in the other layout as well, and the choice was the first
    // field's (a decimal number with a point is a coordinate).
    bool told = false;
    // Some line gives a point in this layout only (a word where the other
    // layout wants a coordinate): the lines settle the layout. Otherwise
    // every line could be read both ways, and where some are read against
    // their own first field, every line that could is named (NezLayoutDoubts).
    bool settled = false;
    // The decimals that the NEZ writer gives N, E and Z alike in every line
    // of its numbered list, -1 when the list does not carry them: they tell
    // its dotted point numbers ("1.1 4521.3370 1873.0950 12.4000") from the
    // northings of an unnumbered list.
    int writerDecimals = -1;
    // The numbers that the lines commonly carry after the elevation (an
    // accuracy column, a numeric code): in such a list they are part of
    // the code, not a further record.
    int codeNumbers = 0;
    // The fields of the common comma-separated line, 0 when unknown: a line
    // with more is looked at for a number written with a thousands comma.
    int commaFields = 0;
    // The fields of the common line that gives a point and does not begin
    // with an empty cell, 0 when fewer than two lines hold it or where most
    // lines begin so (a sheet of empty number cells); and the decimals of its three
    // coordinate columns, each the most lines' (-1 a whole number), -2 when
    // unknown. A line that begins with an empty cell and holds one field
    // more ("<TAB>2<TAB>5311.500<TAB>3241.750<TAB>51.420" among "1<TAB>
    // 5310.250<TAB>...") was moved a cell on: it is read without the cell
    // where that gives its point in the layout, and where both readings
    // give one, by the one whose coordinates have the columns' decimals.
    int lineFields = 0;
    int columnDecimals[3] = {-2, -2, -2};
    // A line has given a point or a point without elevation: a line of
    // words after it is no header.
    bool pointSeen = false;
    // The coordinates' order a header line gave (readNezLine sets it at the
    // first header that names the northing and the easting where the
    // layout reads the coordinates).
    NezAxes axes = NezAxes::Unknown;
    // Nearly every line with values begins with an empty cell (a sheet
    // saved with its first column empty): the column is no part of the list,
    // and a line that begins so is read without it. Otherwise an empty first
    // cell is a point without its number, where the layout has one.
    bool emptyFirstColumn = false;
};

enum class NezLineKind {
    Point,         // the line gives a point
    Comment,       // '/' or ';' first, or "$GIS=": passed over
    Blank,         // no field: passed over
    Header,        // words only, before the first point: column names, reported
    NoElevation,   // a point whose elevation is missing or is a word: reported
    NoCoordinates, // a line whose coordinates are missing or are not numbers,
                   // or hold a thousands comma, or that an extra first cell
                   // leaves in doubt: reported and passed over
    DecimalComma,  // a number written with a decimal comma where the layout
                   // reads a coordinate or the elevation, in a line whose
                   // fields blanks or tabs separate ("1<TAB>5210,5<TAB>
                   // 3120,25<TAB>44,1", "5.210,500"), or in a line of
                   // semicolons: no point; a file's such lines are reported
                   // together (DecimalCommaLines)
};

// What a header line says of the coordinates' order.
enum class NezHeader {
    Plain,       // it names no northing and easting
    NorthFirst,  // followed: northing before easting
    EastFirst,   // followed: easting before northing
    NotFollowed, // it names them where the list's layout does not read them
};

// The parts of a point line, as views into the line (or into the text the
// line's quoted fields give without their quotes).
template <class Char> struct NezLine {
    std::basic_string_view<Char> number;         // empty without a number column
    double first = 0, second = 0, elevation = 0; // in file order
    // The rest after the elevation up to the note, without the blanks, tabs
    // and commas around it.
    std::basic_string_view<Char> code;
    // The code holds what a further record would ("02,28,259,33" beyond
    // the numbers the list's lines commonly carry there): a line of another
    // kind of file read as a point, or two points run together.
    bool furtherRecord = false;
    // Point and NoElevation: the line could be read in the other layout too,
    // and the list's other lines do not settle it, or settle it against what
    // the line's own first field says (NezLayoutDoubts reports such lines).
    bool doubtful = false;
    // Point and NoElevation: the line gives a point in the other layout too.
    bool bothWays = false;
    // Header: what it says of the coordinates' order.
    NezHeader header = NezHeader::Plain;
    // DecimalComma: the first number written with a decimal comma.
    std::basic_string_view<Char> decimalComma;
    // Digits after the decimal point of the elevation; -1 when the field
    // ends in the point ("103.").
    int elevationDecimals = 0;
    // NoCoordinates: a character the list does not take as a separator that
    // stands between numbers ('|' in "1|2|3"), 0 when there is none.
    Char separator = 0;
    // NoCoordinates: a number written with a thousands comma ("1,002.500"),
    // which the comma split into two fields; empty when there is none.
    std::basic_string_view<Char> thousands;
    // NoCoordinates: the line begins with an empty cell and holds one field
    // more than the list's lines, and gives a point read with the cell and
    // without it, neither with the columns' decimals: which of its fields
    // are the coordinates the line does not say (NezListShape::lineFields).
    bool extraCell = false;
    // The unquoted number and code, when the line quotes them.
    std::basic_string<Char> numberText, codeText;
};

// Reads one line of a coordinate list. A note after the first '~' outside
// double quotes is no part of the line's fields. Fields are separated by
// runs of blanks, NULs and line feeds and by commas and tabs, each comma on
// its own and each tab too where no comma is near (two commas, or two tabs,
// with only blanks between hold an empty field, so the cells of a
// spreadsheet keep their columns); a field in double quotes is read without
// them ("" stands for one quote in it); a tab that begins a line of tabs
// stands after an empty first cell (which is no field where the list's
// lines begin so: NezListShape::emptyFirstColumn). Two kinds of line
// are read apart:
// - a comma or a tab list whose fields hold blanks ("CP 1,5310.250,3240.500,
//   51.300", "101 1,5310.250,...", a spreadsheet's "CP 1<TAB>5310.250<TAB>
//   3240.500<TAB>51.300"): its fields lie between the commas, or the tabs,
//   and the blanks inside them are theirs, so that a coordinate with a
//   blank inside ("3 240.500") is none (its first field holds no point of
//   its own; where it does, "A1 1 2 3 MH note,2", the separators stand in
//   the code);
// - a line whose fields blanks or tabs separate and whose first fields hold
//   a number written with a decimal comma ("5210,5", "5.210,500"): no comma
//   splits it, and where such a number stands in a field that the layout
//   reads as a coordinate or the elevation, it gives no point
//   (DecimalComma); one in the point number or the code is text. A line
//   whose fields semicolons separate and whose first fields hold one gives
//   no point in any layout.
// The fields read as coordinates must be plain decimal numbers whole
// (util/PlainNumber.h), or in double quotes written with thousands commas
// ("1,002.500"): no "2x0", "abc", empty field, NaN, infinity or overflow.
// A line that begins with an empty cell and holds one field more than the
// list's lines is read without the cell, or said (NezListShape::
// lineFields). With the layout Undecided, the first line that gives
// coordinates decides it from its own fields; readers decide it from lines
// taken across the file beforehand (voteNezLayout). A header line that names
// the northing and the easting where the layout reads the coordinates sets
// their order in the shape (NezListShape::axes).
ZWQVSITE_EXPORT NezLineKind readNezLine(std::wstring_view line, NezListShape& shape,
                                        NezLine<wchar_t>& out);
ZWQVSITE_EXPORT NezLineKind readNezLine(std::string_view line, NezListShape& shape,
                                        NezLine<char>& out);
// The same with nothing known of the list but its layout.
ZWQVSITE_EXPORT NezLineKind readNezLine(std::wstring_view line, NezLayout& layout,
                                        NezLine<wchar_t>& out);
ZWQVSITE_EXPORT NezLineKind readNezLine(std::string_view line, NezLayout& layout,
                                        NezLine<char>& out);

// The shape of a coordinate list from lines taken across it. A line whose
// first field is a word or a whole number before three coordinates, or that
// gives a point in one layout only, shows the layout; one that fits both
// ("5310.250 3240.500 51.300 0.015": an unnumbered point with the code
// 0.015, or the point 5310.250 at the northing 3240.500) votes by its first
// field, as a list's first line used to decide alone: a decimal number with
// a point is a coordinate, unless the list's lines carry the writer's
// decimals. A line of a whole number and two coordinates ("7 5210.50
// 3120.25") is a numbered point without elevation. A line that shows the
// layout weighs as two that vote by their first field; on a tie the line
// met first decides. A line that does not fit the list's layout is
// reported by the reader, never read in the other one.
class ZWQVSITE_EXPORT NezLayoutVote {
public:
    // The first data lines looked at, and after them the lines looked at
    // from each of the places spread across the rest of a long file: enough
    // that a few odd lines at the start are outvoted and that a log with a
    // long head of notes shows what it is, few enough that no reader reads
    // its file twice.
    static constexpr int kHeadLines = 64;
    static constexpr int kPlaces = 16;
    static constexpr int kPlaceLines = 12;

    // Counts a line of the file's head (comment and blank lines count for
    // nothing); false once kHeadLines data lines were counted.
    bool add(std::string_view line);
    // Counts a line from anywhere in the file; false for a comment or blank
    // line, which counts for nothing.
    bool countLine(std::string_view line);
    NezListShape shape() const;
    NezLayout layout() const { return shape().layout; }
    // Lines counted that give a point in the layout.
    int points() const;
    // A log, not a coordinate list: most lines that would give a point hold
    // a further record where the code stands, their number field names a
    // record kind, repeated ("SS,2,1.500,8.986,90.1234,...",
    // "$GPGSV,3,1,11,02,28,259,33,..."), and records of other kinds stand
    // between them in other columns (a station record "OS,1,1.500", a fix
    // "$GPGGA,123519,4807.038,N,..."): lines with two numbers or more that
    // give no point and whose kind no line that gives one names (a note,
    // "NOTE,checked,2019", is a line the reading reports). The lines of a
    // list agree in their columns whatever their first field repeats and
    // whatever follows the elevation ("TREE,5310.000,3240.000,51.300,0.30,12",
    // girth and height after the elevation on every line).
    bool isLog() const;
    // Of the lines that give a point: how many hold a further record, and
    // the record kind most of those name.
    int furtherRecords() const;
    std::string logKind() const;

private:
    struct Tally {
        int points = 0;
        int further = 0;
        int codeNumbers[8] = {};  // lines by the numbers that begin their code
        int commaFields[32] = {}; // comma-separated lines by their fields
        // The lines that do not begin with an empty cell by their fields, and
        // by the decimals of each coordinate column (-1 to 9).
        int lineFields[32] = {};
        int decimals[3][11] = {};
        // The lines that begin with an empty cell, read with it, by their
        // fields and the decimals of each coordinate column: those that do
        // not hold one field more than the common line are empty number
        // cells, and their columns count with the others'.
        int emptyCellDecimals[32][3][11] = {};
        // Numbered: the words in the number field of the further records.
        std::vector<std::string> kinds;
    };
    const Tally& tally(NezLayout layout) const;
    // Counts a line split into its fields; what they allow.
    nezfields::LineShape countFields(std::string_view line, const nezfields::FirstFields<char>& f);
    // The shape of the lines as they stand.
    NezListShape ownShape() const;
    // The vote of the lines without their empty first cells, where the
    // lines are a sheet saved with its first column empty; null otherwise.
    const NezLayoutVote* withoutFirstColumn() const;

    int mData = 0;
    // Lines with a number field that begin with an empty cell, or give a
    // point or one without elevation; of those, the lines that begin so.
    int mRecordLines = 0;
    int mEmptyFirstValues = 0;
    int mTells[2] = {0, 0};    // lines that show the layout: numbered, unnumbered
    int mOnly[2] = {0, 0};     // lines that give a point in one layout only
    int mByFirst[2] = {0, 0};  // lines that fit both ways, by their first field
    int mDecimalNumbered = 0;  // of those, the numbered points with a decimal first field
    int mWriterLines[10] = {}; // ... and of these, the lines with the writer's d decimals
    bool mWriterOnly[10] = {}; // a writer's line of d decimals whose first field has others
    // The line that voted first: the layout it shows, or its first field's
    // and, for a writer's line, its decimals.
    NezLayout mFirstShown = NezLayout::Undecided;
    NezLayout mFirstByField = NezLayout::Undecided;
    int mFirstWriter = -1;
    Tally mTally[2];
    // The first fields (words) of the lines that give a numbered point, and
    // of the lines with numbers that give none: a log's other records.
    std::vector<std::string> mPointKinds, mOtherKinds;
    // The lines counted again, each without its first cell where that is
    // empty; the other lines by the layout they vote for, numbered and
    // unnumbered (withoutFirstColumn).
    std::unique_ptr<NezLayoutVote> mWithoutFirst;
    int mOthersFor[2] = {};
    // The lines that begin with an empty cell that give a point read with
    // the cell, and without it, by layout: numbered, unnumbered.
    int mPointsWithCell[2] = {};
    int mPointsWithoutCell[2] = {};
    // Of those that give a point or one without elevation without the cell,
    // the lines that then begin with a point number, and with a coordinate.
    int mEmptyFirstNumbers = 0;
    int mEmptyFirstCoordinates = 0;
};

// Counts the first data lines of the file and lines taken from places
// spread across the rest of it into a vote, then returns lines to the
// file's start (a file that cannot be read again gives no vote).
ZWQVSITE_EXPORT NezLayoutVote voteNezLayout(PointFileLines& lines);

// Line numbers noted in rising order, named in a report as their first few
// runs ("3-7, 12, 15-20 등 41 개").
class ZWQVSITE_EXPORT LineRuns {
public:
    void note(int line);
    bool empty() const { return mCount == 0; }
    int count() const { return mCount; }
    int firstLine() const { return mRanges.empty() ? 0 : mRanges.front().first; }
    // The runs as a report names them; empty when none was noted.
    std::wstring text() const;

private:
    static constexpr std::size_t kRangesShown = 8;
    std::vector<std::pair<int, int>> mRanges; // the first kRangesShown + 1 runs of lines
    int mCount = 0;
};

// The lines read in a layout that they could have been read in the other
// way too (NezLine::doubtful): named once, at the end of the reading. Where
// the list's lines settle its layout (NezListShape::settled), the lines
// read against their own first field are named; where they do not, every
// line that reads both ways is, so that a list read in the other layout
// than its first lines suggest has all its points named, not its last few.
class ZWQVSITE_EXPORT NezLayoutDoubts {
public:
    // Notes a line that gave a point or a point without elevation.
    void note(int line, bool doubtful, bool bothWays);
    // The report naming the layout taken and the lines, empty when no line
    // was doubtful.
    std::wstring message(NezLayout taken, bool settled) const;
    int firstLine(bool settled) const
    {
        return settled ? mDoubtful.firstLine() : mBothWays.firstLine();
    }

private:
    LineRuns mDoubtful, mBothWays;
};

// The lines of a file written with decimal commas (NezLineKind::
// DecimalComma): reported together in one message at the end of the
// reading, which names the lines and the first such number.
class ZWQVSITE_EXPORT DecimalCommaLines {
public:
    template <class Char> void note(int line, const NezLine<Char>& parts)
    {
        if (mLines.empty())
            mExample.assign(parts.decimalComma.begin(), parts.decimalComma.end());
        mLines.note(line);
    }
    int count() const { return mLines.count(); }
    int firstLine() const { return mLines.firstLine(); }
    // The report, empty when no line was noted.
    std::wstring message() const;

private:
    LineRuns mLines;
    std::wstring mExample;
};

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

// What a reader prints for a line of a coordinate list that gives no point
// (Header, NoElevation, NoCoordinates): for NoCoordinates, which separators
// the list takes when the line holds another one, or the number written with
// a thousands comma; for a Header that names the coordinates, the order
// they are read in when it is not the reader's own (eastFirst: the reader
// reads easting before northing), or that it is not followed.
ZWQVSITE_EXPORT std::wstring noPointMessage(int line, NezLineKind kind,
                                            const NezLine<wchar_t>& parts, bool eastFirst = false);
ZWQVSITE_EXPORT std::wstring noPointMessage(int line, NezLineKind kind, const NezLine<char>& parts,
                                            bool eastFirst = false);
// The refusal of a log (NezLayoutVote::isLog).
ZWQVSITE_EXPORT std::wstring notAListMessage(const NezLayoutVote& vote);
// The refusal of a file of UTF-16 text, empty for any other encoding.
ZWQVSITE_EXPORT std::wstring utf16Message(TextEncoding encoding);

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
inline constexpr const wchar_t* kMsgNoElevation = L"\n%d 행의 측점에 표고가 없어 건너뜁니다.";
inline constexpr const wchar_t* kMsgHeaderLine = L"\n%d 행은 열 이름 행으로 보고 건너뜁니다.";
inline constexpr const wchar_t* kMsgHeaderFollowed =
    L"\n%d 행은 열 이름 행으로 보고 건너뜁니다. 좌표는 그 열 이름대로 %s 순으로 읽습니다.";
inline constexpr const wchar_t* kMsgHeaderNotFollowed =
    L"\n%d 행은 열 이름 행으로 보고 건너뜁니다. 그 열 이름의 좌표 자리가 이 목록의 좌표 자리와 "
    L"맞지 않아 따르지 않고 %s 순으로 읽었으니 측점을 확인하십시오.";
inline constexpr const wchar_t* kAxesNorthFirst = L"북(N), 동(E), 표고";
inline constexpr const wchar_t* kAxesEastFirst = L"동(E), 북(N), 표고";
inline constexpr const wchar_t* kMsgDecimalComma =
    L"\n%s 행은 숫자의 소수점을 쉼표로 썼으므로('%s') 측점을 만들지 않았습니다. 소수점을 "
    L"마침표(.)로 바꾸어 저장한 뒤 여십시오.";
inline constexpr const wchar_t* kMsgExtraCell =
    L"\n%d 행에 좌표가 없어 건너뜁니다: 앞뒤 행보다 맨 앞에 빈 칸이 하나 더 있어 어느 필드가 "
    L"좌표인지 알 수 없습니다.";
inline constexpr const wchar_t* kMsgThousandsComma =
    L"\n%d 행에 좌표가 없어 건너뜁니다: '%s' 는 천 단위 쉼표가 든 숫자로 보입니다 (숫자에 쉼표를 "
    L"쓰지 않거나 따옴표로 묶으십시오).";
inline constexpr const wchar_t* kMsgLayoutDoubt =
    L"\n파일을 %s으로 읽었습니다. %s 행은 %s으로도 읽힐 수 있으니 그 측점을 확인하십시오.";
inline constexpr const wchar_t* kLayoutNumbered =
    L"측점 번호가 있는 목록(번호, 좌표, 좌표, 표고, 코드)";
inline constexpr const wchar_t* kLayoutUnnumbered =
    L"측점 번호가 없는 목록(좌표, 좌표, 표고, 코드)";
inline constexpr const wchar_t* kMsgMoreLines = L" 등 %d 개";
inline constexpr const wchar_t* kMsgNotACoordinateList =
    L"\n좌표 목록 파일이 아닙니다: 파일 곳곳에서 살펴본, 측점이 될 %d 행 가운데 %d 행이 번호 "
    L"자리에 "
    L"레코드 이름(%s)을 되풀이하고 코드 자리에 또 하나의 레코드(숫자와 구분자)를 담고 있어 측점을 "
    L"만들지 않았습니다.";
inline constexpr const wchar_t* kMsgUtf16Text =
    L"\n%s 텍스트 파일이어서 읽지 않았습니다. 측점 파일은 ANSI(코드 페이지 949)나 UTF-8 텍스트로 "
    L"저장하여 여십시오.";
// A path that names no file (a folder, a named pipe, a device such as
// /dev/zero, a socket, a loop of symbolic links): refused before a byte is
// read, with what it is.
inline constexpr const wchar_t* kMsgNotAFile = L"\n%s: 파일이 아니라 %s이므로 읽지 않습니다.";
inline constexpr const wchar_t* kMsgKindFolder = L"폴더";
inline constexpr const wchar_t* kMsgKindPipe = L"이름 있는 파이프(FIFO)";
inline constexpr const wchar_t* kMsgKindDevice = L"장치";
inline constexpr const wchar_t* kMsgKindSocket = L"소켓";
inline constexpr const wchar_t* kMsgKindLinkLoop = L"순환하는 심볼릭 링크";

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
