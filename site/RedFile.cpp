// RedFile.cpp - RED files of a data collector: stations ("USTN" number,
// then "USXYZ" northing, easting, elevation) and foresights ("FS" number,
// observation fields, northing, easting, elevation, code and an optional
// second code appended to it), fields separated by blanks. The first "FS"
// line tells how many observation fields every "FS" line has: four, or six
// when it has more than ten fields.
//
// The line looked at after a station that is not its "USXYZ" is handled as
// the record it is, a station or a foresight alike.
#include "ReaderKit.h"

#include "HostWindow.h"
#include "PlainNumber.h"
#include "PointFileReaders.h"

namespace site {

namespace {

std::vector<std::string_view> fieldsOf(std::string_view line)
{
    return kit::splitRuns(line, " \t");
}

bool isStation(const std::vector<std::string_view>& f)
{
    return !f.empty() && qv::text::sameTextNoCase(f[0], "USTN");
}

bool isStationXyz(const std::vector<std::string_view>& f)
{
    return !f.empty() && qv::text::sameTextNoCase(f[0], "USXYZ");
}

bool isForesight(const std::vector<std::string_view>& f)
{
    return !f.empty() && f[0] == "FS";
}

void readRed(PointFileRead& file)
{
    std::size_t skippedFields = 0; // fixed by the first "FS" line
    std::string_view line;
    // A failure while one line is handled passes over to the next.
    const auto handle = [&] {
        const std::vector<std::string_view> f = fieldsOf(line);
        if (isStation(f)) {
            if (f.size() < 2)
                return true;
            const std::wstring number = file.text(f[1]).substr(0, 15);
            SurvPoint known;
            if (file.listed(number, known))
                return true;
            std::string_view next;
            if (!file.next(next))
                return false;
            const std::vector<std::string_view> g = fieldsOf(next);
            double v[3];
            if (!isStationXyz(g)) {
                file.unread();
            } else if (g.size() < 4 || file.cutAtEnd(next, g[3]) ||
                       !qv::text::readPlainNumber(g[1], v[0]) ||
                       !qv::text::readPlainNumber(g[2], v[1]) ||
                       !qv::text::readPlainNumber(g[3], v[2])) {
                file.skipped(file.lineNumber());
            } else {
                file.add(v[1], v[0], v[2], L"CP", number);
            }
        } else if (isForesight(f)) {
            if (skippedFields == 0)
                skippedFields = f.size() > 10 ? 6 : 4;
            const std::size_t c = 2 + skippedFields;
            double v[3];
            if (f.size() < c + 3 || file.cutAtEnd(line, f[c + 2]) ||
                !qv::text::readPlainNumber(f[c], v[0]) ||
                !qv::text::readPlainNumber(f[c + 1], v[1]) ||
                !qv::text::readPlainNumber(f[c + 2], v[2])) {
                file.skipped(file.lineNumber());
                return true;
            }
            std::wstring code = f.size() > c + 3 ? file.text(f[c + 3]) : L"";
            if (f.size() > c + 4)
                code += file.text(f[c + 4]);
            file.add(v[1], v[0], v[2], code, file.text(f[1]));
        }
        return true;
    };
    while (file.next(line) && file.guardLine(handle)) {
    }
}

} // namespace

const PointFileReader kRedReader{.lineLimit = 1023,
                                 .noFile = {kMsgNoFile, kCaptionError, MB_TOPMOST},
                                 .failure = {kMsgBadFormat, kCaptionError, MB_TOPMOST},
                                 .outOfMemory = {},
                                 .pauseDisplay = true,
                                 .hold = PointFileLines::Hold::Whole,
                                 .read = readRed};

PointFileMatch identifyRed(std::string_view head)
{
    std::string storage;
    int stations = 0, foresights = 0;
    for (std::string_view line : kit::headLines(head, storage)) {
        const std::vector<std::string_view> f = fieldsOf(line);
        stations += isStation(f) ? 1 : 0;
        foresights += isForesight(f) && f.size() >= 9 ? 1 : 0;
    }
    return stations > 0 && foresights > 0 ? PointFileMatch::Yes : PointFileMatch::No;
}

} // namespace site

void CSiteWork::openRedFile(const wchar_t* path, ZcDbDatabase* db)
{
    site::readPointFileAs(L"RED", *this, path, db);
}
