// PointFileFrame.h - what every point-file reader shares: opening the file
// as 8-bit text in the ANSI code page, the current point-file name, the
// display pause, splitting a line into fields, C-style numbers, and
// reporting a problem once on the command line and in the read result.
//
// The readers themselves (one .cpp each) only know their record layout.
#ifndef SITE_POINTFILEFRAME_H
#define SITE_POINTFILEFRAME_H

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CSiteWork.h"
#include "HostTextFile.h"
#include "PointFileFormats.h"
#include "SitePrivate.h"

namespace site {

// One field of a line: [begin, end) in the line; an empty field (two commas
// in a row) has begin == end.
struct Field {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool empty() const { return begin == end; }
};

// What separates the fields of a line: blanks, tabs and line feeds, and
// commas. Every separator sorts at or before ',': the digits, points and
// signs of a coordinate field are told apart by one comparison each.
inline bool isBlankSeparator(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n';
}
inline bool isFieldSeparator(wchar_t c)
{
    return c <= L',' && (isBlankSeparator(c) || c == L',');
}

// Splits a line into fields. Fields are separated by runs of blanks, tabs
// and line feeds, and by commas: each comma separates on its own, so two
// commas with only blanks between them hold an empty field (and a line that
// starts with a comma starts with one), keeping the columns of a CSV file in
// place. Trailing separators make no field. A reader that needs only the
// first fields of a line stops the split once maxFields are found: those
// come out as the whole split gives them.
void splitFields(std::wstring_view line, std::vector<Field>& fields,
                 std::size_t maxFields = std::size_t(-1));

inline std::wstring_view fieldText(std::wstring_view line, const Field& f)
{
    return line.substr(f.begin, f.end - f.begin);
}

// A number read as the C library reads one: leading blanks skipped, a sign,
// reading stops at the first character that cannot continue the number; a
// field without a number reads as 0. finite is false when the number is out
// of range or not finite.
ZWQVSITE_FOR_TEST double readCNumber(std::wstring_view text, bool* finite = nullptr);

// The plain decimal a coordinate field nearly always is ("-452345.123",
// "12.", ".5"): a sign, at most 15 digits with at most one point, read from
// the start of text, which may go on with anything but an exponent or a
// second point. Gives the same double as readCNumber and the characters it
// took; false for anything else (more digits, an exponent, no digit).
bool readPlainDecimal(std::wstring_view text, double& value, std::size_t& used);

// True when the whole text is one decimal number in range.
bool isWholeNumber(std::wstring_view text);

// Cuts wide text so that it takes at most maxBytes bytes in the ANSI code
// page (a character outside ASCII counts 2 bytes, as in code page 949).
std::wstring cutToAnsiBytes(std::wstring_view text, std::size_t maxBytes);
// The same cut as a view into text.
std::wstring_view ansiBytesPrefix(std::wstring_view text, std::size_t maxBytes);

// Lines of the first bytes of a file for identify functions: text-mode line
// ends, the last line dropped when the head was cut inside it, lines that
// do not convert from the ANSI code page left out.
std::vector<std::wstring> headLines(std::string_view head);

// A point file being read: its lines, the point-file name, the paused
// display, the progress meter and the problems met.
class PointFileReading {
public:
    PointFileReading(CSiteWork& site, ZcDbDatabase* db) : mSite(site), mDb(db) {}

    // Opens the file with the per-line limit; false when it cannot be read
    // (nothing else happened). On success the path becomes the current
    // point-file name and display updates are paused.
    bool open(const wchar_t* path, std::size_t maxLineBytes);
    // The next line; false at the end or after a line whose bytes are not
    // text (reported). A longer line is reported and given cut to the limit.
    bool next(std::wstring& line);
    int lineNumber() const { return mReader.lineNumber(); }
    // Shows the progress meter and moves it by the file position.
    void startProgress();
    void updateProgress()
    {
        // Most lines leave the whole percent as it is: they cost no division.
        if (mReader.position() >= mNextPercentAt)
            showProgress();
    }

    // Records the first problem (with its line; 0 for none) and prints the
    // message on the command line (a message starting with "\n").
    void problem(int line, const std::wstring& message);
    // Counts a created point.
    void created() { ++mResult.created; }
    int createdCount() const { return mResult.created; }

    CSiteWork& site() { return mSite; }
    ZcDbDatabase* db() const { return mDb; }
    PointFileReadResult& result() { return mResult; }

private:
    CSiteWork& mSite;
    ZcDbDatabase* mDb;
    AnsiLineReader mReader;
    std::size_t mLimit = 0;
    // The first file position whose percentage differs from the one shown.
    std::size_t mNextPercentAt = 0;
    PointFileReadResult mResult;
    std::unique_ptr<DisplayPause> mPause;
    ProgressMeterGuard mMeter;

    void showProgress();
};

// ---- Messages of the readers ------------------------------------------------
inline constexpr const wchar_t* kMsgLongLine = L"\n%d 행이 %d 바이트를 넘어 앞부분만 읽었습니다.";
inline constexpr const wchar_t* kMsgBadText =
    L"\n%d 행에 읽을 수 없는 문자가 있어 읽기를 멈춥니다.";
inline constexpr const wchar_t* kMsgNoCoordinates = L"\n%d 행에 좌표가 없어 읽기를 멈춥니다.";
inline constexpr const wchar_t* kMsgCreateFailed = L"\n%d점 이후 오류 발생.";
inline constexpr const wchar_t* kMsgNoPoints = L"\n파일에 측점이 없습니다.";

} // namespace site

#endif // SITE_POINTFILEFRAME_H
