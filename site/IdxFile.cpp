// IdxFile.cpp - the point section of a Leica IDX exchange file.
//
// A "DATABASE" line opens a section whose next line is its header. As the
// instrument software exports it, the header is
// "POINTS(PointNo, PointID, East, North, Elevation, Code, Date, CLASS)" and
// each following line is one point, its fields separated by commas with
// tabs and blanks around them ("\t\t500017,\t"P17",\t105.25,..., \t02-03-2021/
// 10:11:12.0\t,\tMEAS;"), until a line beginning "END", "THEMINFO" or
// "ANNOTATION". The columns are then taken by name (the point's number is
// its PointID, not the running PointNo). Without such a header the fields
// are separated by tabs alone and taken by place: number, -, easting,
// northing, elevation, code; an empty last field is an empty code.
//
// A point measured without coordinates (its coordinate fields empty) is no
// point: it is counted apart from the lines that cannot be read.
#include "ReaderKit.h"

#include <algorithm>

#include "PlainNumber.h"
#include "PointFileReaders.h"

namespace site {

namespace {

// Fields of a point line of the named layout: separated by commas outside
// quotes, without the blanks and tabs around them; a trailing ';' ends the
// record.
std::vector<std::string_view> commaFields(std::string_view line)
{
    line = kit::trim(line);
    if (!line.empty() && line.back() == ';')
        line = kit::trim(line.substr(0, line.size() - 1));
    std::vector<std::string_view> out;
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= line.size(); ++i) {
        if (i < line.size() && line[i] == '"')
            quoted = !quoted;
        if (i == line.size() || (!quoted && line[i] == ',')) {
            out.push_back(kit::trim(line.substr(start, i - start)));
            start = i + 1;
        }
    }
    return out;
}

// Fields of a point line of the plain layout: separated by each tab, so an
// empty field keeps its place (the last one too); blanks around a field and
// the indentation of the line are no part of it.
std::vector<std::string_view> tabFields(std::string_view line)
{
    const std::size_t first = line.find_first_not_of(" \t");
    line = first == std::string_view::npos ? std::string_view() : line.substr(first);
    const std::size_t last = line.find_last_not_of(' ');
    line = last == std::string_view::npos ? std::string_view() : line.substr(0, last + 1);
    if (!line.empty() && line.back() == ';')
        line.remove_suffix(1);
    std::vector<std::string_view> out = kit::splitKeep(line, '\t');
    for (std::string_view& f : out) {
        const std::size_t b = f.find_first_not_of(' ');
        const std::size_t e = f.find_last_not_of(' ');
        f = b == std::string_view::npos ? std::string_view() : f.substr(b, e - b + 1);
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
    return qv::text::startsWithNoCase(first, "THEMINFO") ||
           qv::text::startsWithNoCase(first, "END") ||
           qv::text::startsWithNoCase(first, "ANNOTATION");
}

// Places (0-based) of the columns a point needs, and how the fields of a
// line are separated.
struct Columns {
    std::size_t number = 0, east = 2, north = 3, elevation = 4, code = 5;
    bool named = false;
    std::size_t needed() const { return std::max({number, east, north, elevation, code}) + 1; }
};

// The columns named by a header "POINTS(PointNo, PointID, East, ...)"; the
// places of the plain layout for any other header.
Columns columnsOf(std::string_view header)
{
    Columns c;
    header = kit::trim(header);
    if (!qv::text::startsWithNoCase(header, "POINTS("))
        return c;
    c.named = true;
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
        if (qv::text::sameTextNoCase(n, "PointNo"))
            pointNo = i;
        else if (qv::text::sameTextNoCase(n, "PointID"))
            pointId = i;
        else if (qv::text::sameTextNoCase(n, "East"))
            east = i;
        else if (qv::text::sameTextNoCase(n, "North"))
            north = i;
        else if (qv::text::sameTextNoCase(n, "Elevation") || qv::text::sameTextNoCase(n, "Height"))
            elev = i;
        else if (qv::text::sameTextNoCase(n, "Code"))
            code = i;
    }
    if (east == kNone || north == kNone || elev == kNone || code == kNone)
        return c;
    Columns named;
    named.named = true;
    named.number = pointId != kNone ? pointId : (pointNo != kNone ? pointNo : 0);
    named.east = east;
    named.north = north;
    named.elevation = elev;
    named.code = code;
    return named;
}

enum class Row { Point, NoCoordinates, Unreadable };

// The point of a row: its coordinates, or NoCoordinates when the row has
// none at all (a point measured by direction only), or Unreadable.
Row pointOf(const std::vector<std::string_view>& f, const Columns& c, double (&v)[3])
{
    if (f.size() < c.needed())
        return Row::Unreadable;
    const std::string_view fields[3] = {f[c.east], f[c.north], f[c.elevation]};
    if (kit::isBlank(fields[0]) && kit::isBlank(fields[1]) && kit::isBlank(fields[2]))
        return Row::NoCoordinates;
    for (int k = 0; k < 3; ++k)
        if (!qv::text::readPlainNumber(fields[k], v[k]))
            return Row::Unreadable;
    return Row::Point;
}

void readIdx(PointFileRead& file)
{
    std::string_view line;
    while (file.next(line)) {
        if (!qv::text::startsWithNoCase(kit::trim(line), "DATABASE"))
            continue;
        std::string_view header;
        if (!file.next(header))
            break;
        const Columns columns = columnsOf(header);
        while (file.next(line)) {
            const std::vector<std::string_view> f =
                columns.named ? commaFields(line) : tabFields(line);
            if (f.empty() || (f.size() == 1 && f[0].empty()))
                continue;
            if (closesSection(f[0]))
                break;
            double v[3] = {};
            switch (pointOf(f, columns, v)) {
            case Row::NoCoordinates:
                file.withoutCoordinates();
                continue;
            case Row::Unreadable:
                // Dates, times and damaged fields are not coordinates.
                file.skipped(file.lineNumber());
                continue;
            case Row::Point:
                break;
            }
            std::wstring code = file.text(f[columns.code]).substr(0, 33);
            std::erase_if(code, [](wchar_t c) { return c == L'"' || c == L','; });
            file.add(v[0], v[1], v[2], code, file.text(unquoted(f[columns.number])));
        }
    }
}

} // namespace

// A file that cannot be opened reads as nothing.
const PointFileReader kIdxReader{.lineLimit = 1023,
                                 .noFile = {},
                                 .failure = {},
                                 .outOfMemory = {},
                                 .pauseDisplay = true,
                                 .hold = PointFileLines::Hold::Whole,
                                 .read = readIdx};

PointFileMatch identifyIdx(std::string_view head)
{
    std::string storage;
    for (std::string_view line : kit::headLines(head, storage))
        if (qv::text::startsWithNoCase(kit::trim(line), "DATABASE"))
            return PointFileMatch::Yes;
    return PointFileMatch::No;
}

} // namespace site

void CSiteWork::openIdxFile(const wchar_t* path, ZcDbDatabase* db)
{
    site::readPointFileAs(L"IDX", *this, path, db);
}
