// SectionFile.h - the section files (ESC ground, TSC design): one line
// classifier for both of their readers, the readers' file walk, the
// cross-section set's reading rules, and what the two converters share.
//
// A section file is a header "Section data(Surface)", then station lines
// "Station <chainage>" each followed by its point lines "<offset>,<z>".
// Two readers take it: the cross-section set and the small section sheets.
// They agree on almost every line; where they differ (longest line, station
// tolerance, the "ID" line, the no-value marker, the tokens after the
// chainage) the classifier is told which reader asks, so the rules stand in
// one place and cannot drift apart.
//
// Not installed: the tests and the fuzz target reach it as
// ZWDNXUTILW_FOR_TEST.
#ifndef DRAFTING_SECTIONS_SECTIONFILE_H
#define DRAFTING_SECTIONS_SECTIONFILE_H

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "QVTypes.h"
#include "ZWDNXUtilW_export.h"

#define ZWDNXUTILW_FOR_TEST ZWDNXUTILW_EXPORT

namespace sections {

// Which reader reads.
enum class Reader {
    Set,    // the cross-section set: "ID" lines, design pairs
    Sheets, // the small section sheets
};

// The elevation of no value, shared by the whole suite.
using ::kNoValue;

// Whether the reader leaves out a point of these values: the set leaves out
// the no-value elevation, the sheets anything within 1.5 of 999999.5.
ZWDNXUTILW_FOR_TEST bool isNoValuePoint(Reader reader, double offset, double elevation);

// A number that fills a field (blanks at either end aside), in the plain
// decimal syntax the section files are written in. False when the field
// holds anything else, or a number too large for a double: such a field
// has no value, never 0.
ZWDNXUTILW_FOR_TEST bool fieldReal(std::string_view field, double& value);
// The number at the start of text, blanks before it skipped, as the
// instrument's labelled values are read ("-1.234m" is -1.234). False when
// text does not begin with a number, or the number overflows a double.
ZWDNXUTILW_FOR_TEST bool leadingReal(std::string_view text, double& value);

// Why a line of an outside file was not read, or not all of it. Each is
// reported on the command line with the file and the line.
enum class Fault {
    NotNumber,        // a value that is no number
    NoChainage,       // a station line without a chainage that can be read
    NotPoint,         // a point line without an offset and an elevation between commas
    NoStation,        // a point line under no station: none above it, or one unreadable
    DesignPairs,      // design pairs of a station line that cannot all be read
    NoCoordinates,    // a log's chainage or offset that no coordinate line followed
    BadCoordinates,   // a log's coordinate line without each of H=, N= and E= once
    NoChainageOffset, // a log's coordinate line without a chainage and an offset before it
    IncompletePoint,  // an export line without OFF:, Z: and No: in this order
    Unknown,          // a line that may be a station line the reader cannot make out: one
                      // beginning with S that is no header, or a word and a chainage; the
                      // points below it up to the next station line are under no station
    // Read all the same, but told:
    PossiblyCut,  // a last line without a line end whose last number ends in the point or has
                  // fewer decimals than the same value on every other line
    AfterEndMark, // text after a Ctrl-Z, which ends the file: not read
};
struct LineFault {
    int line = 0; // 1-based, counted from the first line of the file
    Fault fault = Fault::NotNumber;
};

// Prints the faults of a file on the command line, each with its line; after
// the first few only their number, so that a file of another kind read by
// mistake does not flood the command line.
ZWDNXUTILW_FOR_TEST void reportFaults(std::wstring_view path, const std::vector<LineFault>& faults);

// The kind of one line after the header.
enum class LineKind {
    Ignored,     // empty, blank-led, 8-bit-led, "C...", "?a...", a repeated header
    Station,     // "Station <chainage>"
    StationZero, // "ID...": the set makes chainage 0 current
    Point,       // "<offset>,<elevation>[,<v3>[,<v4>]]"
    Unreadable,  // a station or point line whose values cannot be read (fault)
};

struct SectionLine {
    LineKind kind = LineKind::Ignored;
    Fault fault = Fault::NotNumber; // Unreadable
    double chainage = 0.0;          // Station
    // Point: offset, elevation, third and fourth value (0 when absent).
    double values[4] = {0.0, 0.0, 0.0, 0.0};
    // Station: the blank-separated words after the chainage, for the set's
    // design pairs ("2 -5.000,100.800,5.000,100.900").
    std::vector<std::string_view> extra;
    // Which number ends the line (0 to 3: a point's value, 4: the chainage;
    // -1: none), and its digits after the decimal point (-1 when it ends in
    // the point), for a last line cut with its file.
    int lastNumber = -1;
    int lastDecimals = 0;
};

// Whether a line (without its line end) is a header: "S" in byte 0, "n" in
// byte 6 and "d" in byte 8.
ZWDNXUTILW_FOR_TEST bool isHeaderLine(std::string_view line);
// Classifies a line after the header (without its line end). extra views
// into line. A station line is also one whose first word is "Station" or
// "Sta" in any letter case, with or without a point ("STATION 20",
// "STA. 20"), the chainage the next word; a line indented by blanks or tabs
// is the line without them (" 0.0,101.0" is a point).
ZWDNXUTILW_FOR_TEST SectionLine classifyLine(std::string_view line, Reader reader);

// A section file opened for one reader: a UTF-8 byte-order mark and the
// lead-in of empty and "/" lines are passed, the header checked, then next()
// hands out the classified lines, of any length, to the end.
//
// The reader follows the stations as it goes: a point line under no station
// (above the first station line, or below one that cannot be read or may be
// one) comes out as Unreadable with the fault NoStation, so that no point
// ever joins the station before an unreadable one. Every line that is not read is
// listed in faults(), and so are a last line that may have been cut inside
// its last number (read) and text after a Ctrl-Z (not read, listed when the
// end is reached).
class ZWDNXUTILW_FOR_TEST SectionFileReader {
public:
    // Utf16: the file is UTF-16 text (utf16() names the form), which no
    // reader of section files reads.
    enum class Open { Ok, CannotOpen, NoHeader, Utf16 };

    explicit SectionFileReader(Reader reader) : mReader(reader) {}
    // Reads the whole file (raw bytes; Windows text mode applies). The path
    // may use \ or /.
    Open open(std::wstring_view path);
    // The same for bytes in memory.
    Open openBytes(std::string_view raw);
    // The next line after the header; false at the end.
    bool next(SectionLine& line);
    // 1-based number of the line last handed out.
    int lineNumber() const { return mLine; }
    // The UTF-16 form of a file refused as Utf16.
    const wchar_t* utf16() const { return mUtf16; }
    // The lines not read so far, in file order.
    const std::vector<LineFault>& faults() const { return mFaults; }
    // Adds a fault of the line last handed out that only the caller can see.
    void fault(Fault f) { mFaults.push_back({mLine, f}); }

private:
    Open start();
    bool nextRawLine(std::string_view& line);

    Reader mReader;
    std::string mText;
    std::size_t mPos = 0;
    int mLine = 0;
    bool mEnded = true; // the line last handed out had a line end
    int mEndMark = 0;   // the line of a Ctrl-Z with text after it, 0 when none
    const wchar_t* mUtf16 = nullptr;
    int mFewest[5] = {}; // fewest decimals of each last number on ended lines
    bool mInStation = false;
    std::vector<LineFault> mFaults;
};

// One station of the cross-section set as its reading builds it.
struct SetPoint {
    double x = 0.0, z = 0.0, v3 = 0.0, v4 = 0.0;
};
struct SetStation {
    double chainage = 0.0;
    std::vector<SetPoint> ground;
    std::vector<SetPoint> design;
};

// The cross-section set's reading of a file into stations kept in ascending
// chainage, a chainage within 1e-5 of a station's being that station. kind
// -1 and 0: point lines go to the ground lists (and, with -1 only, the
// design pairs of the station lines to the design lists); 1: to the design
// lists; 2 to 4: only stations are made; any other kind reads no line. The
// lists of stations already there are kept and appended to. Returns 1 when
// read to the end, with the lines it could not read in faults; 0 when the
// file has no header, 0 after "\nFile Open Error." on the command line when
// it cannot be opened, and 0 after the message naming its encoding when it
// is UTF-16 text (stations untouched in each case).
ZWDNXUTILW_FOR_TEST int readSetStations(std::wstring_view path, int kind,
                                        std::vector<SetStation>& stations,
                                        std::vector<LineFault>& faults);
// The same over a reader already opened; the faults are the reader's.
ZWDNXUTILW_FOR_TEST void readSetStations(SectionFileReader& file, int kind,
                                         std::vector<SetStation>& stations);
// Opens a file for the set: false, after what the set says of it, when it
// cannot be opened or is UTF-16 text, and false silently without a header.
bool openForSet(SectionFileReader& file, std::wstring_view path);

// Says on the command line that the file is UTF-16 text of that form and
// was not read.
void reportUtf16(std::wstring_view path, const wchar_t* form);

// ---- What the converters share --------------------------------------------

// The lines of text decoded as text mode reads it, without their line ends;
// a last line without a line end is a line too.
std::vector<std::string> linesOf(std::string_view text);
// The lines of an 8-bit text file as Windows text mode reads them (CR LF
// and a lone CR end a line, Ctrl-Z ends the file), of any length, without
// their line ends and without a UTF-8 byte-order mark. False when the file
// cannot be read; none of a file of UTF-16 text.
ZWDNXUTILW_FOR_TEST bool readTextLines(std::wstring_view path, std::vector<std::string>& lines);

// One station of a converted file.
struct EscStation {
    double chainage = 0.0;
    std::vector<std::pair<double, double>> points; // offset, elevation
};

// One measured point of a converter's input, in file order, with the lines
// it was made of (an export's point is one line; a log's point three).
struct MeasuredPoint {
    double station = 0.0, offset = 0.0, elevation = 0.0;
    int line = 0, chainageLine = 0, offsetLine = 0;
};

// What a converter read of its input's lines: the points and the lines it
// could not read.
struct MeasuredInput {
    std::vector<MeasuredPoint> points;
    std::vector<LineFault> faults;
};
// The points of an instrument's export (DNXUtil::ASC2ESC) and of a survey
// log (DNXUtil::LOG2ESC).
ZWDNXUTILW_FOR_TEST MeasuredInput readExportPoints(const std::vector<std::string>& lines);
ZWDNXUTILW_FOR_TEST MeasuredInput readLogPoints(const std::vector<std::string>& lines);

// How a converter turns measured points into station blocks.
struct Grouping {
    double stationTolerance;   // a station this close to a listed one is that one
    double duplicateTolerance; // a point this close in offset and elevation to
                               // one kept at its station is dropped
    bool orderByStationFirst;  // within a station: by exact station, then offset
    double mergeBelow;         // successive stations closer than this share one
                               // station line (0: never)
};
// The stations in ascending chainage, each with its points ascending by
// offset (ties in file order). Dropping repeated points does not depend on
// the order in which they stand in the file.
ZWDNXUTILW_FOR_TEST std::vector<EscStation> groupPoints(const std::vector<MeasuredPoint>& points,
                                                        const Grouping& grouping);

// The ESC path next to an input: the input's folder (up to its last \ or /,
// kept as written), its file name up to the last "." (the whole name without
// one) and ".ESC". A name without a folder stays in the current folder.
// False for an empty file name or one ending in ".".
ZWDNXUTILW_FOR_TEST bool escPathFor(std::wstring_view input, std::wstring& output);

// Whether the ESC file to be written would be the input itself: an input
// named *.ESC in any letter case (the same file on the system the files
// come from), or the same file reached by another spelling of its path.
ZWDNXUTILW_FOR_TEST bool isSameFile(std::wstring_view input, std::wstring_view output);

// Copies path with its terminator into the caller's buffer of size
// characters; false, the buffer untouched, when it does not fit.
bool copyOutPath(const std::wstring& path, wchar_t* buffer, std::size_t size);

// A section file as the converters write it: the header, then per station
// "Station <chainage>" and its "<offset>,<elevation>" lines, all with three
// decimals. blankBetween puts an empty line before every station but the
// first; blankAtEnd one after the last point when a station was written.
// True when the whole file was written; false (after the message on the
// command line) when it cannot be created or written.
bool writeEscFile(const std::wstring& path, const std::vector<EscStation>& stations,
                  bool blankBetween, bool blankAtEnd);

} // namespace sections

#endif // DRAFTING_SECTIONS_SECTIONFILE_H
