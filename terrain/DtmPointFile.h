// DtmPointFile.h - what the terrain library's own point files share: the
// line reader, the fields of a point line, the layout of a file (with or
// without a name column), the numbers, the messages, and the thinning's
// work behind both of its array forms and its file form.
//
// The reader streams the file: the thinning of a point file must run in
// bounded memory however long the file is, so no file is read whole.
#ifndef TERRAIN_DTMPOINTFILE_H
#define TERRAIN_DTMPOINTFILE_H

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "DtmPrivate.h"

namespace dtm {

// ---- Messages -------------------------------------------------------------
inline constexpr const wchar_t* kMsgCannotOpenFile = L"파일을 열 수 없습니다";
inline constexpr const wchar_t* kMsgCannotOpenFileLine = L"\n%s 파일을 열 수 없습니다.";
inline constexpr const wchar_t* kMsgLongLine = L"\n%d 행이 %d 바이트를 넘어 앞부분만 읽었습니다.";
inline constexpr const wchar_t* kMsgNoCoordinates = L"\n%d 행에 좌표가 없어 읽기를 멈춥니다.";
inline constexpr const wchar_t* kMsgReadFailed = L"\n%d 행 다음을 읽을 수 없어 읽기를 멈춥니다.";
inline constexpr const wchar_t* kMsgLinesSkipped =
    L"\n좌표가 없는 %d개 행을 건너뛰었습니다 (첫 번째: %d 행).";
inline constexpr const wchar_t* kMsgSameFile = L"\n입력 파일과 출력 파일이 같아 작업하지 않습니다.";
inline constexpr const wchar_t* kMsgWriteFailed = L"\n%s 파일을 끝까지 쓰지 못했습니다.";
inline constexpr const wchar_t* kMsgThinned = L"\n%d 점에서 %d 점이 선택되었습니다";

// Bytes of a point line read; the rest of a longer line is passed over.
inline constexpr std::size_t kPointLineBytes = 255;

// ---- Reading --------------------------------------------------------------

// Reads an 8-bit point file line by line as Windows text mode does (CR LF
// and a lone CR end a line, Ctrl-Z ends the file), in blocks, so that only
// a block and a line are held at a time.
class ZWQVDTM_FOR_TEST PointFileReader {
public:
    enum class Status {
        Line,     // a line (without its line end)
        LongLine, // its first kPointLineBytes bytes; the rest was passed over
        End,      // after the last line
        Failed,   // the file could not be read further
    };

    PointFileReader() = default;
    ~PointFileReader();
    PointFileReader(const PointFileReader&) = delete;
    PointFileReader& operator=(const PointFileReader&) = delete;

    // False when the file cannot be opened for reading.
    bool open(const wchar_t* path);
    Status next(std::string_view& line);
    // 1-based number of the line last returned.
    int lineNumber() const { return mLineNumber; }
    // Bytes of the file read so far and the file's length, for progress.
    long long position() const { return mConsumed; }
    long long size() const { return mSize; }

private:
    bool fill();

    std::FILE* mFile = nullptr;
    std::vector<char> mBlock;
    std::size_t mAt = 0;
    std::size_t mHave = 0;
    bool mEnded = false; // end of file or Ctrl-Z met
    bool mFailed = false;
    std::string mLine;
    long long mConsumed = 0;
    long long mSize = 0;
    int mLineNumber = 0;
};

// A line whose first character is '/' or ';'.
inline bool isCommentLine(std::string_view line)
{
    return !line.empty() && (line[0] == '/' || line[0] == ';');
}

// The fields of a point line, split at runs of blanks, commas, tabs and
// line feeds: their number and the first four.
struct PointFields {
    int count = 0;
    std::string_view field[4];
};
ZWQVDTM_FOR_TEST PointFields splitPointFields(std::string_view line);

// A number as the C library reads one (strtod in the "C" locale): reading
// stops at the first character that cannot continue it; a field without a
// number reads as 0. whole is set when the number takes the entire field.
ZWQVDTM_FOR_TEST double readPointNumber(std::string_view field, bool* whole = nullptr);

// Whether the lines of a file begin with a point name, decided from its
// first data line (the first that is no comment and has a field): they do
// not when its first field is entirely a finite number and either holds a
// "." or is followed by exactly two more fields. A first line of three
// whole numbers ("100 200 30") is a point without a name: read as named,
// every point of such a file would be lost for want of a fourth field.
ZWQVDTM_FOR_TEST bool firstFieldIsName(const PointFields& fields);

// The three coordinates of a point line in file order (first coordinate,
// second coordinate, elevation), after the name when the file has names.
// False when the line has too few fields.
inline bool pointOfLine(const PointFields& f, bool named, double xyz[3])
{
    const int first = named ? 1 : 0;
    if (f.count < first + 3)
        return false;
    for (int k = 0; k < 3; ++k)
        xyz[k] = readPointNumber(f.field[first + k]);
    return true;
}

// ---- Thinning ---------------------------------------------------------------

// The file form of the thinning with a chunk of at most chunkCap points:
// CDtm::reduceDTMPoints with two paths passes the cap it derives from the
// memory of the machine; the tests pass small ones.
ZWQVDTM_FOR_TEST void thinPointFile(const wchar_t* inPath, double tolerance, const wchar_t* outPath,
                                    long long chunkCap);

// The largest chunk the file form takes: 100,000,000 points, or fewer on a
// machine whose memory would not hold them beside everything else.
long long thinningChunkCap();

} // namespace dtm

#endif // TERRAIN_DTMPOINTFILE_H
