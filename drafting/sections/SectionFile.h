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

#include "ZWDNXUtilW_export.h"

#define ZWDNXUTILW_FOR_TEST ZWDNXUTILW_EXPORT

namespace sections {

// The section code's own messages, byte for byte.
inline constexpr const wchar_t* kMsgSectionFileOpenError = L"TSC/ESC File Open Error";
inline constexpr const wchar_t* kMsgSetFileOpenError = L"\nFile Open Error.";
inline constexpr const wchar_t* kMsgAscOpenError = L"ASC File Open Error";
inline constexpr const wchar_t* kMsgLogOpenError = L"LOG File Open Error";
inline constexpr const wchar_t* kMsgEscNotWritten = L"\nESC 파일을 쓸 수 없습니다: %s";
inline constexpr const wchar_t* kMsgEscPathTooLong = L"\nESC 파일 경로가 너무 깁니다: %s";

// Which reader reads.
enum class Reader {
    Set,    // the cross-section set: lines to 511 bytes, "ID" lines, design pairs
    Sheets, // the small section sheets: lines to 127 bytes
};

// The longest line (bytes without the line end) each reader takes; a longer
// line is passed over whole.
std::size_t maxLineBytes(Reader reader);

// The elevation of no value, shared by the whole suite.
inline constexpr double kNoValue = -2.2204460492503132e+16;

// Whether the reader leaves out a point of these values: the set leaves out
// the no-value elevation, the sheets anything within 1.5 of 999999.5.
ZWDNXUTILW_FOR_TEST bool isNoValuePoint(Reader reader, double offset, double elevation);

// A decimal number at the start of text, as the C library reads it: leading
// blanks skipped, an optional sign, digits with an optional point and an
// optional exponent; reading ends at the first character that cannot
// continue the number. Text that does not begin with a number, and a number
// too large for a double, read as 0 (so no infinity or NaN ever comes out).
ZWDNXUTILW_FOR_TEST double leadingReal(std::string_view text);

// The kind of one line after the header.
enum class LineKind {
    Ignored,     // empty, blank-led, 8-bit-led, "C...", "?a...", a bad station line
    Station,     // "Station <chainage>"
    StationZero, // "ID...": the set makes chainage 0 current (the sheets: a point)
    Point,       // "<offset>,<elevation>[,<v3>[,<v4>]]"
};

struct SectionLine {
    LineKind kind = LineKind::Ignored;
    double chainage = 0.0; // Station
    // Point: offset, elevation, third and fourth value (0 when absent).
    double values[4] = {0.0, 0.0, 0.0, 0.0};
    // Station: the blank-separated words after the chainage, for the set's
    // design pairs ("2 -5.000,100.800,5.000,100.900").
    std::vector<std::string_view> extra;
};

// Whether a line (without its line end) is a header: "S" in byte 0, "n" in
// byte 6 and "d" in byte 8.
ZWDNXUTILW_FOR_TEST bool isHeaderLine(std::string_view line);
// Classifies a line after the header (without its line end). extra views
// into line.
ZWDNXUTILW_FOR_TEST SectionLine classifyLine(std::string_view line, Reader reader);

// A section file opened for one reader: the lead-in of empty and "/" lines
// is passed, the header checked, then next() hands out the classified lines
// to the end. Lines too long for the reader are passed over whole.
class ZWDNXUTILW_FOR_TEST SectionFileReader {
public:
    enum class Open { Ok, CannotOpen, NoHeader };

    explicit SectionFileReader(Reader reader) : mReader(reader) {}
    // Reads the whole file (raw bytes; Windows text mode applies). The path
    // may use \ or /.
    Open open(std::wstring_view path);
    // The same for bytes in memory.
    Open openBytes(std::string_view raw);
    // The next line after the header; false at the end.
    bool next(SectionLine& line);

private:
    Open start();
    bool nextRawLine(std::string_view& line);

    Reader mReader;
    std::string mText;
    std::size_t mPos = 0;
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
// read to the end; 0 when the file has no header, and 0 after
// "\nFile Open Error." on the command line when it cannot be opened
// (stations untouched in both cases).
ZWDNXUTILW_FOR_TEST int readSetStations(std::wstring_view path, int kind,
                                        std::vector<SetStation>& stations);
// The same over a reader already opened.
ZWDNXUTILW_FOR_TEST void readSetStations(SectionFileReader& file, int kind,
                                         std::vector<SetStation>& stations);

// ---- What the converters share --------------------------------------------

// The lines of an 8-bit text file as Windows text mode reads them (CR LF
// and a lone CR end a line, Ctrl-Z ends the file), without their line ends;
// a last line without a line end is a line too. Lines longer than
// maxBytes are passed over whole. False when the file cannot be read.
ZWDNXUTILW_FOR_TEST bool readTextLines(std::wstring_view path, std::size_t maxBytes,
                                       std::vector<std::string>& lines);

// One station of a converted file.
struct EscStation {
    double chainage = 0.0;
    std::vector<std::pair<double, double>> points; // offset, elevation
};

// One measured point of a converter's input, in file order.
struct MeasuredPoint {
    double station = 0.0, offset = 0.0, elevation = 0.0;
};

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
