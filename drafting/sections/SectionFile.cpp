// SectionFile.cpp - reading and writing section files: the line classifier
// both readers share, the file walk, the cross-section set's reading rules
// and the converters' writer.
//
// Lines are classified as bytes, not as decoded text: the rules look at byte
// columns (the header's "S", "n", "d" at 0, 6 and 8; a first byte of 0x80 or
// above passes the line over), keywords and numbers are ASCII, and a Korean
// remark in a line must not make its numbers unreadable.
#include "SectionFile.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

#include "HostFormat.h"
#include "HostPath.h"
#include "HostTextFile.h"
#include "ZcEd.h"

namespace sections {

namespace {

// Two chainages within this are one station of the set.
constexpr double kSetStationTolerance = 1e-5;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The byte at column i, 0 past the end (the readers' buffers hold a
// terminator there).
char at(std::string_view line, std::size_t i)
{
    return i < line.size() ? line[i] : '\0';
}

// The non-empty pieces of text between separators (empty pieces do not
// count, as with strtok).
std::vector<std::string_view> tokens(std::string_view text, char separator)
{
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == separator)
            ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] != separator)
            ++i;
        if (i > start)
            out.push_back(text.substr(start, i - start));
    }
    return out;
}

} // namespace

std::size_t maxLineBytes(Reader reader)
{
    return reader == Reader::Set ? 511 : 127;
}

bool isNoValuePoint(Reader reader, double offset, double elevation)
{
    if (reader == Reader::Set)
        return offset == kNoValue || elevation == kNoValue;
    auto marked = [](double v) { return std::fabs(v - 999999.5) <= 1.5; };
    return marked(offset) || marked(elevation);
}

double leadingReal(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t start = i;
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return 0.0;
    // An exponent counts only when digits follow it ("2e" reads as 2).
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j]))
                ++j;
            i = j;
        }
    }
    double value = 0.0;
    const std::from_chars_result r =
        std::from_chars(text.data() + start, text.data() + i, value, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        // Too small rounds to 0; too large is no number a file can mean.
        return 0.0;
    }
    if (r.ec != std::errc() || !std::isfinite(value))
        return 0.0;
    return negative ? -value : value;
}

bool isHeaderLine(std::string_view line)
{
    return at(line, 0) == 'S' && at(line, 6) == 'n' && at(line, 8) == 'd';
}

SectionLine classifyLine(std::string_view line, Reader reader)
{
    SectionLine out;
    if (reader == Reader::Set && at(line, 0) == 'I' && at(line, 1) == 'D') {
        out.kind = LineKind::StationZero;
        return out;
    }
    if (at(line, 0) == 'S') {
        if (at(line, 6) != 'n' || at(line, 8) == 'd')
            return out; // a repeated header, or another word beginning with S
        std::vector<std::string_view> words = tokens(line, ' ');
        // A station line without its chainage names no station.
        if (words.size() < 2)
            return out;
        out.kind = LineKind::Station;
        out.chainage = leadingReal(words[1]);
        out.extra.assign(words.begin() + 2, words.end());
        return out;
    }
    if (line.empty() || static_cast<signed char>(line[0]) <= 32)
        return out;
    if (line[0] == 'C' || at(line, 1) == 'a')
        return out;
    const std::vector<std::string_view> fields = tokens(line, ',');
    if (fields.size() < 2)
        return out;
    out.kind = LineKind::Point;
    for (std::size_t k = 0; k < 4 && k < fields.size(); ++k)
        out.values[k] = leadingReal(fields[k]);
    return out;
}

SectionFileReader::Open SectionFileReader::open(std::wstring_view path)
{
    std::FILE* f = hostOpenFile(path, "rb");
    if (!f)
        return Open::CannotOpen;
    std::string raw;
    std::array<char, 65536> buf;
    std::size_t n = 0;
    while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0)
        raw.append(buf.data(), n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed)
        return Open::CannotOpen;
    return openBytes(raw);
}

SectionFileReader::Open SectionFileReader::openBytes(std::string_view raw)
{
    mText = hostTextModeDecode(raw);
    mPos = 0;
    return start();
}

bool SectionFileReader::nextRawLine(std::string_view& line)
{
    const std::size_t limit = maxLineBytes(mReader);
    while (mPos < mText.size()) {
        std::size_t end = mText.find('\n', mPos);
        if (end == std::string::npos)
            end = mText.size();
        const std::string_view text(mText.data() + mPos, end - mPos);
        mPos = end + 1;
        // Reading a long line in pieces would make its tail a line of its
        // own (points that were never surveyed); the whole line is dropped.
        if (text.size() > limit)
            continue;
        line = text;
        return true;
    }
    return false;
}

SectionFileReader::Open SectionFileReader::start()
{
    std::string_view line;
    while (nextRawLine(line)) {
        if (line.empty() || line[0] == '/')
            continue;
        return isHeaderLine(line) ? Open::Ok : Open::NoHeader;
    }
    return Open::NoHeader;
}

bool SectionFileReader::next(SectionLine& line)
{
    std::string_view text;
    if (!nextRawLine(text))
        return false;
    line = classifyLine(text, mReader);
    return true;
}

namespace {

// The set's station at chainage c, made in its place when missing.
SetStation& setStationAt(std::vector<SetStation>& stations, double c)
{
    auto it =
        std::lower_bound(stations.begin(), stations.end(), c - kSetStationTolerance,
                         [](const SetStation& s, double value) { return s.chainage < value; });
    // The first station not below c - tolerance; it is c's when it is not
    // above c + tolerance (strictly within, as "less than 1e-5 apart").
    if (it != stations.end() && std::fabs(it->chainage - c) < kSetStationTolerance)
        return *it;
    if (it != stations.end() && std::next(it) != stations.end() &&
        std::fabs(std::next(it)->chainage - c) < kSetStationTolerance)
        return *std::next(it);
    auto place =
        std::lower_bound(stations.begin(), stations.end(), c,
                         [](const SetStation& s, double value) { return s.chainage < value; });
    SetStation made;
    made.chainage = c;
    return *stations.insert(place, made);
}

// The design pairs of a station line: a count n, then n offset, elevation
// pairs separated by commas; reading stops at the first missing value.
void readDesignPairs(const SectionLine& line, SetStation& station)
{
    if (line.extra.size() < 2)
        return;
    const double count = leadingReal(line.extra[0]);
    if (!(count > 0.0))
        return;
    const long long n = static_cast<long long>(std::min(count, 1e9));
    const std::vector<std::string_view> values = tokens(line.extra[1], ',');
    for (long long k = 0; k < n; ++k) {
        const std::size_t i = static_cast<std::size_t>(2 * k);
        if (i + 1 >= values.size())
            break;
        station.design.push_back({leadingReal(values[i]), leadingReal(values[i + 1]), 0.0, 0.0});
    }
}

} // namespace

void readSetStations(SectionFileReader& file, int kind, std::vector<SetStation>& stations)
{
    if (kind < -1 || kind > 4)
        return; // a kind the set does not know reads nothing
    // The current station is named by its chainage, not held by reference:
    // a later station inserted before it moves it in the list.
    bool haveCurrent = false;
    double current = 0.0;
    SectionLine line;
    while (file.next(line)) {
        switch (line.kind) {
        case LineKind::StationZero:
            setStationAt(stations, 0.0);
            haveCurrent = true;
            current = 0.0;
            break;
        case LineKind::Station: {
            SetStation& s = setStationAt(stations, line.chainage);
            haveCurrent = true;
            current = s.chainage;
            if (kind == -1)
                readDesignPairs(line, s);
            break;
        }
        case LineKind::Point: {
            if (!haveCurrent || kind > 1)
                break;
            const SetPoint p{line.values[0], line.values[1], line.values[2], line.values[3]};
            if (isNoValuePoint(Reader::Set, p.x, p.z))
                break;
            SetStation& s = setStationAt(stations, current);
            (kind == 1 ? s.design : s.ground).push_back(p);
            break;
        }
        case LineKind::Ignored:
            break;
        }
    }
}

int readSetStations(std::wstring_view path, int kind, std::vector<SetStation>& stations)
{
    SectionFileReader file(Reader::Set);
    switch (file.open(path)) {
    case SectionFileReader::Open::CannotOpen:
        zcutPrintf(kMsgSetFileOpenError);
        return 0;
    case SectionFileReader::Open::NoHeader:
        return 0;
    case SectionFileReader::Open::Ok:
        break;
    }
    readSetStations(file, kind, stations);
    return 1;
}

bool readTextLines(std::wstring_view path, std::size_t maxBytes, std::vector<std::string>& lines)
{
    std::FILE* f = hostOpenFile(path, "rb");
    if (!f)
        return false;
    std::string raw;
    std::array<char, 65536> buf;
    std::size_t n = 0;
    while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0)
        raw.append(buf.data(), n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed)
        return false;
    const std::string text = hostTextModeDecode(raw);
    lines.clear();
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        if (end - pos <= maxBytes)
            lines.emplace_back(text, pos, end - pos);
        pos = end + 1;
    }
    return true;
}

std::vector<EscStation> groupPoints(const std::vector<MeasuredPoint>& points,
                                    const Grouping& grouping)
{
    struct Group {
        double chainage;
        std::vector<std::size_t> members; // indexes into points, in file order
    };
    std::vector<Group> groups; // ascending; a group keeps its first station
    const double tol = grouping.stationTolerance;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double s = points[i].station;
        auto it = std::lower_bound(groups.begin(), groups.end(), s - tol,
                                   [](const Group& g, double v) { return g.chainage < v; });
        auto match = it;
        while (match != groups.end() && match->chainage < s + tol &&
               !(std::fabs(match->chainage - s) < tol))
            ++match;
        if (match != groups.end() && std::fabs(match->chainage - s) < tol) {
            match->members.push_back(i);
            continue;
        }
        auto place = std::lower_bound(groups.begin(), groups.end(), s,
                                      [](const Group& g, double v) { return g.chainage < v; });
        groups.insert(place, Group{s, {i}});
    }

    const double dup = grouping.duplicateTolerance;
    auto byOffset = [&](std::size_t a, std::size_t b) {
        return points[a].offset < points[b].offset;
    };
    auto byStationThenOffset = [&](std::size_t a, std::size_t b) {
        if (points[a].station != points[b].station)
            return points[a].station < points[b].station;
        return points[a].offset < points[b].offset;
    };

    std::vector<EscStation> out;
    double previous = 0.0;
    for (Group& g : groups) {
        // Repeated points are found in offset order, so which copies stay
        // does not depend on where they stand in the file.
        std::vector<std::size_t> sorted = g.members;
        std::stable_sort(sorted.begin(), sorted.end(), byOffset);
        std::vector<std::size_t> kept;
        std::vector<std::size_t> keptMembers;
        for (std::size_t k = 0; k < sorted.size(); ++k) {
            const MeasuredPoint& p = points[sorted[k]];
            bool repeated = false;
            for (auto r = kept.rbegin(); r != kept.rend(); ++r) {
                const MeasuredPoint& q = points[*r];
                if (q.offset < p.offset - dup)
                    break;
                if (std::fabs(q.elevation - p.elevation) <= dup) {
                    repeated = true;
                    break;
                }
            }
            if (!repeated) {
                kept.push_back(sorted[k]);
                keptMembers.push_back(sorted[k]);
            }
        }
        // Back to file order, then into the written order.
        std::sort(keptMembers.begin(), keptMembers.end());
        if (grouping.orderByStationFirst)
            std::stable_sort(keptMembers.begin(), keptMembers.end(), byStationThenOffset);
        else
            std::stable_sort(keptMembers.begin(), keptMembers.end(), byOffset);

        if (out.empty() || !(g.chainage - previous <= grouping.mergeBelow))
            out.push_back(EscStation{g.chainage, {}});
        previous = g.chainage;
        for (std::size_t i : keptMembers)
            out.back().points.emplace_back(points[i].offset, points[i].elevation);
    }
    return out;
}

bool escPathFor(std::wstring_view input, std::wstring& output)
{
    const std::size_t slash = input.find_last_of(L"\\/");
    const std::wstring_view folder =
        slash == std::wstring_view::npos ? std::wstring_view() : input.substr(0, slash + 1);
    const std::wstring_view name =
        slash == std::wstring_view::npos ? input : input.substr(slash + 1);
    if (name.empty() || name.back() == L'.')
        return false;
    const std::size_t dot = name.find_last_of(L'.');
    output.assign(folder);
    output.append(dot == std::wstring_view::npos ? name : name.substr(0, dot));
    output.append(L".ESC");
    return true;
}

bool copyOutPath(const std::wstring& path, wchar_t* buffer, std::size_t size)
{
    if (!buffer || path.size() + 1 > size)
        return false;
    std::copy(path.begin(), path.end(), buffer);
    buffer[path.size()] = L'\0';
    return true;
}

namespace {

std::string fixed3(double v)
{
    char buf[400]; // the widest double in fixed notation has 309 digits before the point
    const std::to_chars_result r =
        std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 3);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("0.000");
}

} // namespace

bool writeEscFile(const std::wstring& path, const std::vector<EscStation>& stations,
                  bool blankBetween, bool blankAtEnd)
{
    std::string text = "Section data(Surface)\n";
    bool first = true;
    for (const EscStation& s : stations) {
        if (blankBetween && !first)
            text += '\n';
        first = false;
        text += "Station " + fixed3(s.chainage) + '\n';
        for (const auto& [offset, elevation] : s.points)
            text += fixed3(offset) + ',' + fixed3(elevation) + '\n';
    }
    if (blankAtEnd && !stations.empty())
        text += '\n';
    // All ASCII, so the code page cannot refuse any of it.
    AnsiTextWriter out;
    std::wstring wide(text.begin(), text.end());
    const bool ok = out.create(path) && out.write(wide) && out.close();
    if (!ok)
        zcutPrintf(kMsgEscNotWritten, path.c_str());
    return ok;
}

} // namespace sections
