// IdxFile.cpp - the point section of a Leica IDX exchange file.
//
// A "DATABASE" line opens a section whose next line is its header,
// "POINTS(PointNo, PointID, East, North, Elevation, Code, Date, CLASS)";
// each following line is one point, its fields separated by a comma and a
// tab ("1,\t"A101",\t1000.000,\t..."), until a line beginning "END",
// "THEMINFO" or "ANNOTATION". When the header names the columns, they are
// taken by name (the point's number is its PointID, not the running
// PointNo); otherwise by place: number, -, easting, northing, elevation,
// code. Files whose fields are separated by tabs alone read as well.
#include "ReaderKit.h"

#include <algorithm>

#include "CatchReport.h"
#include "PointFileFrame.h"
#include "PointFileReaders.h"

namespace site {

namespace {

using kit::InstrumentRead;

// Fields of a point line: separated by commas outside quotes, a comma and
// the blanks and tabs after it counting as one separator; a line without
// such commas is separated by tabs. Fields come without their surrounding
// blanks; a trailing ';' ends the record.
std::vector<std::string_view> pointFields(std::string_view line)
{
    line = kit::trim(line);
    if (!line.empty() && line.back() == ';')
        line = kit::trim(line.substr(0, line.size() - 1));
    bool quoted = false, commas = false, tabsAlone = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && c == ',')
            commas = true;
        else if (!quoted && c == '\t') {
            std::size_t j = i;
            while (j > 0 && (line[j - 1] == ' ' || line[j - 1] == '\t'))
                --j;
            if (j == 0 || line[j - 1] != ',')
                tabsAlone = true;
        }
    }
    const char sep = (commas && !tabsAlone) ? ',' : '\t';
    std::vector<std::string_view> out;
    quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= line.size(); ++i) {
        if (i < line.size() && line[i] == '"')
            quoted = !quoted;
        if (i == line.size() || (!quoted && line[i] == sep)) {
            out.push_back(kit::trim(line.substr(start, i - start)));
            start = i + 1;
        }
    }
    return out;
}

std::string_view unquoted(std::string_view field)
{
    if (field.size() >= 2 && field.front() == '"' && field.back() == '"')
        return field.substr(1, field.size() - 2);
    return field;
}

bool closesSection(std::string_view first)
{
    return kit::startsWithNoCase(first, "THEMINFO") || kit::startsWithNoCase(first, "END") ||
           kit::startsWithNoCase(first, "ANNOTATION");
}

// Places (0-based) of the columns a point needs.
struct Columns {
    std::size_t number = 0, east = 2, north = 3, elevation = 4, code = 5;
    std::size_t needed() const { return std::max({number, east, north, elevation, code}) + 1; }
};

// The columns named by a header "POINTS(PointNo, PointID, East, ...)"; the
// places of the plain layout when it names no easting, northing and
// elevation.
Columns columnsOf(std::string_view header)
{
    Columns c;
    const std::size_t open = header.find('(');
    const std::size_t close = header.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return c;
    const std::vector<std::string_view> names =
        kit::splitKeep(header.substr(open + 1, close - open - 1), ',');
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t pointNo = kNone, pointId = kNone, east = kNone, north = kNone, elev = kNone,
                code = kNone;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string_view n = kit::trim(names[i]);
        if (kit::equalNoCase(n, "PointNo"))
            pointNo = i;
        else if (kit::equalNoCase(n, "PointID"))
            pointId = i;
        else if (kit::equalNoCase(n, "East"))
            east = i;
        else if (kit::equalNoCase(n, "North"))
            north = i;
        else if (kit::equalNoCase(n, "Elevation") || kit::equalNoCase(n, "Height"))
            elev = i;
        else if (kit::equalNoCase(n, "Code"))
            code = i;
    }
    if (east == kNone || north == kNone || elev == kNone || code == kNone)
        return c;
    Columns named;
    named.number = pointId != kNone ? pointId : (pointNo != kNone ? pointNo : 0);
    named.east = east;
    named.north = north;
    named.elevation = elev;
    named.code = code;
    return named;
}

PointFileReadResult readIdx(CSiteWork& site, const wchar_t* path, ZcDbDatabase* db)
{
    InstrumentRead file(site, db);
    // A file that cannot be opened reads as nothing.
    if (!file.open(path, 1023, InstrumentRead::LongLine::Skip))
        return file.result();
    try {
        std::string_view line;
        while (file.next(line)) {
            if (!kit::startsWithNoCase(kit::trim(line), "DATABASE"))
                continue;
            std::string_view header;
            if (!file.next(header))
                break;
            const Columns columns = columnsOf(header);
            while (file.next(line)) {
                const std::vector<std::string_view> f = pointFields(line);
                if (f.empty() || (f.size() == 1 && f[0].empty()))
                    continue;
                if (closesSection(f[0]))
                    break;
                // Dates, times and empty fields are not coordinates.
                if (f.size() < columns.needed() || !kit::isNumber(f[columns.east]) ||
                    !kit::isNumber(f[columns.north]) || !kit::isNumber(f[columns.elevation])) {
                    file.skipped(file.lineNumber());
                    continue;
                }
                std::wstring code = kit::toWide(f[columns.code]).substr(0, 33);
                std::erase_if(code, [](wchar_t c) { return c == L'"' || c == L','; });
                file.add(kit::number(f[columns.east]), kit::number(f[columns.north]),
                         kit::number(f[columns.elevation]), code,
                         kit::toWide(unquoted(f[columns.number])));
            }
        }
    } catch (...) {
        qvReportCaught(L"CSiteWork::openIdxFile");
        file.problem(file.lineNumber(), hostFormat(kit::kMsgReadStopped, file.lineNumber()));
    }
    return file.finish();
}

} // namespace

PointFileReadResult readIdxFile(CSiteWork& s, const wchar_t* path, ZcDbDatabase* db)
{
    return readIdx(s, path, db);
}

PointFileMatch identifyIdx(std::string_view head)
{
    std::string storage;
    for (std::string_view line : kit::headLines(head, storage))
        if (kit::startsWithNoCase(kit::trim(line), "DATABASE"))
            return PointFileMatch::Yes;
    return PointFileMatch::No;
}

} // namespace site

void CSiteWork::openIdxFile(const wchar_t* path, ZcDbDatabase* db)
{
    site::readIdx(*this, path, db);
}
