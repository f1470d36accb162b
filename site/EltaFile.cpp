// EltaFile.cpp - Elta point files: an optional header "Elta V1.0 Point
// File" with the point count, then two lines per point, the name line
// (point number and code) and the coordinate line (northing, easting,
// elevation).
//
// A pair that lost a line (a name line missing, or one passed over for its
// length) costs only its own point: the reading finds the next pair by its
// coordinate line instead of reading every later line out of turn.
#include "ReaderKit.h"

#include "HostWindow.h"
#include "PlainNumber.h"
#include "PointFileReaders.h"

namespace site {

namespace {

bool isComment(std::string_view line)
{
    return !line.empty() && (line[0] == ';' || line[0] == '/');
}

// "None" (any case) and "0" stand for no code.
bool meansNoCode(std::string_view code)
{
    return code.empty() || code == "0" || qv::text::startsWithNoCase(code, "None");
}

// A coordinate line: exactly three numbers.
bool isCoordinateLine(std::string_view line, std::vector<std::string_view>& f)
{
    f = kit::splitRuns(line, " \t");
    return f.size() == 3 && kit::isNumber(f[0]) && kit::isNumber(f[1]) && kit::isNumber(f[2]);
}

class EltaReader {
public:
    explicit EltaReader(PointFileRead& file) : mFile(file) {}

    void read()
    {
        if (header())
            points();
    }

private:
    // The optional header and its count; false when the count says the
    // file holds no point.
    bool header()
    {
        std::string_view line;
        if (!mFile.next(line))
            return false;
        if (!qv::text::startsWithNoCase(line, "Elta")) {
            mFile.unread();
            return true;
        }
        // The count follows the header, on the next line that holds
        // anything; the rest of its line is passed over.
        std::string_view countLine;
        while (mFile.next(countLine) && kit::isBlank(countLine)) {
        }
        const std::vector<std::string_view> f = kit::splitRuns(countLine, " \t");
        double count = 0.0;
        if (f.empty() || !qv::text::readPlainNumber(f[0], count)) {
            mFile.skipped(mFile.lineNumber());
            return true;
        }
        if (count < 1.0) {
            mFile.endOfData();
            return false;
        }
        return true;
    }

    // Whether the next line that holds anything is a coordinate line; the
    // line is handed back for the reading to go on with it.
    bool coordinatesFollow()
    {
        std::string_view next;
        if (!mFile.next(next))
            return false;
        mFile.unread();
        std::vector<std::string_view> f;
        return isCoordinateLine(next, f);
    }

    // Name lines and coordinate lines in turn. A line missing from the pair,
    // or one passed over for its length, costs only the point it belonged
    // to: the next pair is found again by its coordinate line.
    void points()
    {
        std::string_view line;
        std::vector<std::string_view> f;
        std::string_view name;
        int nameLine = 0;
        while (mFile.next(line)) {
            if (nameLine > 0 && !mFile.dropped().empty()) {
                // The coordinate line of the pending name may be the one
                // passed over.
                mFile.skipped(nameLine);
                nameLine = 0;
            }
            if (isComment(line) || kit::isBlank(line))
                continue;
            const bool coordinates = isCoordinateLine(line, f);
            if (nameLine == 0) {
                // A coordinate line where a name line is due, followed by no
                // coordinate line, has lost its name line.
                if (coordinates && !coordinatesFollow()) {
                    mFile.skipped(mFile.lineNumber());
                    continue;
                }
                name = kit::trim(line);
                nameLine = mFile.lineNumber();
                continue;
            }
            if (coordinates) {
                point(name, line, f);
                nameLine = 0;
                continue;
            }
            if (coordinatesFollow()) {
                // The pending name has lost its coordinate line: this line
                // is the next point's name.
                mFile.skipped(nameLine);
                name = kit::trim(line);
                nameLine = mFile.lineNumber();
                continue;
            }
            // A coordinate line short of a value or with one that is no
            // number.
            mFile.skipped(mFile.lineNumber());
            nameLine = 0;
        }
        // A name line at the end without its coordinates: the file was cut.
        if (nameLine > 0)
            mFile.skipped(nameLine);
    }

    void point(std::string_view name, std::string_view line, const std::vector<std::string_view>& f)
    {
        if (mFile.cutAtEnd(line, f[2])) {
            mFile.skipped(mFile.lineNumber(), hostFormat(kMsgCutAtEnd, mFile.lineNumber()));
            return;
        }
        const std::size_t blank = name.find_first_of(" \t");
        const std::string_view number = name.substr(0, blank);
        const std::string_view code =
            blank == std::string_view::npos ? std::string_view() : kit::trim(name.substr(blank));
        double north = 0, east = 0, elevation = 0;
        qv::text::readPlainNumber(f[0], north);
        qv::text::readPlainNumber(f[1], east);
        qv::text::readPlainNumber(f[2], elevation);
        const std::wstring codeText = meansNoCode(code) ? L"" : mFile.text(code);
        mFile.add(east, north, elevation, codeText, mFile.text(number));
    }

    PointFileRead& mFile;
};

} // namespace

const PointFileReader kEltaReader{.lineLimit = 127,
                                  .noFile = {kMsgNoFile, kCaptionError, 0},
                                  .failure = {kMsgBadFormat, kCaptionConfirm, MB_TOPMOST},
                                  .outOfMemory = {},
                                  .pauseDisplay = true,
                                  .hold = PointFileLines::Hold::Whole,
                                  .read = [](PointFileRead& file) { EltaReader(file).read(); }};

PointFileMatch identifyElta(std::string_view head)
{
    std::string storage;
    const std::vector<std::string_view> lines = kit::headLines(head, storage);
    if (!lines.empty() && qv::text::startsWithNoCase(lines[0], "Elta"))
        return PointFileMatch::Yes;
    // Without the header: name lines and lines of exactly three numbers, in
    // turn.
    int pairs = 0;
    bool wantCoords = false;
    for (std::string_view line : lines) {
        if (isComment(line) || kit::isBlank(line))
            continue;
        const std::vector<std::string_view> f = kit::splitRuns(line, " \t");
        const bool coords =
            f.size() == 3 && kit::isNumber(f[0]) && kit::isNumber(f[1]) && kit::isNumber(f[2]);
        if (wantCoords != coords)
            return PointFileMatch::No;
        pairs += coords ? 1 : 0;
        wantCoords = !wantCoords;
    }
    return pairs > 0 ? PointFileMatch::Maybe : PointFileMatch::No;
}

} // namespace site

void CSiteWork::openEltFile(const wchar_t* path, ZcDbDatabase* db)
{
    site::readPointFileAs(L"ELTA", *this, path, db);
}
