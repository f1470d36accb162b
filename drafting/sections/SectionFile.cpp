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
#include <filesystem>
#include <iterator>
#include <limits>
#include <system_error>

#include "DraftingMessages.h"
#include "HostFormat.h"
#include "HostPath.h"
#include "HostTextFile.h"
#include "OutsideText.h"
#include "PlainNumber.h"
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
std::vector<std::string_view> tokens(std::string_view text, std::string_view separators)
{
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && separators.find(text[i]) != std::string_view::npos)
            ++i;
        const std::size_t start = i;
        while (i < text.size() && separators.find(text[i]) == std::string_view::npos)
            ++i;
        if (i > start)
            out.push_back(text.substr(start, i - start));
    }
    return out;
}

// A whole number filling the field (blanks at either end aside): a count.
bool fieldCount(std::string_view field, long long& value)
{
    while (!field.empty() && isBlank(field.front()))
        field.remove_prefix(1);
    while (!field.empty() && isBlank(field.back()))
        field.remove_suffix(1);
    if (!field.empty() && field.front() == '+')
        field.remove_prefix(1);
    if (field.empty() || !std::all_of(field.begin(), field.end(), isDigit))
        return false;
    const std::from_chars_result r =
        std::from_chars(field.data(), field.data() + field.size(), value);
    return r.ec == std::errc();
}

// What the command line says of each fault, with the file and the line.
const wchar_t* faultMessage(Fault fault)
{
    switch (fault) {
    case Fault::NotNumber:
        return dnxmsg::kFaultNotNumber;
    case Fault::NoChainage:
        return dnxmsg::kFaultNoChainage;
    case Fault::NotPoint:
        return dnxmsg::kFaultNotPoint;
    case Fault::NoStation:
        return dnxmsg::kFaultNoStation;
    case Fault::DesignPairs:
        return dnxmsg::kFaultDesignPairs;
    case Fault::NoCoordinates:
        return dnxmsg::kFaultNoCoordinates;
    case Fault::BadCoordinates:
        return dnxmsg::kFaultBadCoordinates;
    case Fault::NoChainageOffset:
        return dnxmsg::kFaultNoChainageOffset;
    case Fault::IncompletePoint:
        return dnxmsg::kFaultIncompletePoint;
    case Fault::PossiblyCut:
        return dnxmsg::kFaultPossiblyCut;
    case Fault::AfterEndMark:
        return dnxmsg::kFaultAfterEndMark;
    case Fault::Unknown:
        break;
    }
    return dnxmsg::kFaultNotStation;
}

// The faults shown one by one; the rest are counted.
constexpr std::size_t kFaultsShown = 20;

} // namespace

bool isNoValuePoint(Reader reader, double offset, double elevation)
{
    if (reader == Reader::Set)
        return offset == kNoValue || elevation == kNoValue;
    auto marked = [](double v) { return std::fabs(v - 999999.5) <= 1.5; };
    return marked(offset) || marked(elevation);
}

bool fieldReal(std::string_view field, double& value)
{
    // Blanks of any kind at the ends: a file edited by hand may pad its
    // columns with tabs or leave a CR.
    while (!field.empty() && isBlank(field.front()))
        field.remove_prefix(1);
    while (!field.empty() && isBlank(field.back()))
        field.remove_suffix(1);
    return qv::text::readPlainNumber(field, value);
}

bool leadingReal(std::string_view text, double& value)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    return qv::text::readPlainNumberPrefix(text, value) > 0;
}

void reportFaults(std::wstring_view path, const std::vector<LineFault>& faults)
{
    const std::wstring shown(path);
    for (std::size_t i = 0; i < faults.size() && i < kFaultsShown; ++i)
        zcutPrintf(faultMessage(faults[i].fault), shown.c_str(), faults[i].line);
    if (faults.size() > kFaultsShown)
        zcutPrintf(dnxmsg::kFaultsMore, shown.c_str(),
                   static_cast<int>(faults.size() - kFaultsShown));
}

bool isHeaderLine(std::string_view line)
{
    return at(line, 0) == 'S' && at(line, 6) == 'n' && at(line, 8) == 'd';
}

namespace {

// Digits after the decimal point of a number field (blanks around it
// aside); -1 when it ends in the point.
int decimalsOf(std::string_view field)
{
    while (!field.empty() && isBlank(field.back()))
        field.remove_suffix(1);
    const std::size_t point = field.find('.');
    if (point == std::string_view::npos)
        return 0;
    if (point + 1 == field.size())
        return -1;
    int n = 0;
    for (std::size_t i = point + 1; i < field.size() && isDigit(field[i]); ++i)
        ++n;
    return n;
}

// Notes the number that ends the line, when one does (a line that ends in a
// blank or a separator was not cut inside a number).
void noteLastNumber(std::string_view line, std::string_view field, int which, SectionLine& out)
{
    const char last = line.empty() ? '\0' : line.back();
    if (!(isDigit(last) || last == '.') || field.data() + field.size() != line.data() + line.size())
        return;
    out.lastNumber = which;
    out.lastDecimals = decimalsOf(field);
}

// The words after the first of a station line spelt otherwise than
// "Station": "STATION 20", "Sta 20", "STA. 20", as files edited by hand
// have them. Their points are the station's, not those of the station above.
bool otherStationSpelling(std::string_view line, std::string_view& rest)
{
    std::size_t n = 0;
    while (n < line.size() &&
           ((line[n] >= 'A' && line[n] <= 'Z') || (line[n] >= 'a' && line[n] <= 'z')))
        ++n;
    const std::string_view word = line.substr(0, n);
    if (!qv::text::sameTextNoCase(word, "station") && !qv::text::sameTextNoCase(word, "sta"))
        return false;
    if (n < line.size() && line[n] == '.')
        ++n;
    if (n >= line.size() || (line[n] != ' ' && line[n] != '\t'))
        return false;
    rest = line.substr(n);
    return true;
}

// A letter, or a byte of a Korean word.
bool isWordByte(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           static_cast<unsigned char>(c) >= 0x80;
}

// A chainage as people write one: a number, or kilometres and metres joined
// by "+" ("0+040", "1+020.5").
bool chainageLike(std::string_view text)
{
    double value = 0.0;
    if (fieldReal(text, value))
        return true;
    const std::size_t plus = text.find('+');
    if (plus == 0 || plus == std::string_view::npos)
        return false;
    const std::string_view km = text.substr(0, plus);
    const std::string_view m = text.substr(plus + 1);
    return std::all_of(km.begin(), km.end(), isDigit) && !m.empty() && isDigit(m[0]) &&
           fieldReal(m, value);
}

// A word (letters, or a Korean word) and after it a chainage, apart by
// blanks, a point, a colon or an equals sign, or by nothing: "No. 20",
// "CH=60", "KM 0+040", "측점 20", "tation 49.424". Such a line names a
// station, whatever follows the chainage; a word and numbers apart by
// commas ("Cut,12.000") is a remark.
bool namesAStation(std::string_view line)
{
    std::size_t i = 0;
    while (i < line.size() && isWordByte(line[i]))
        ++i;
    if (i == 0)
        return false;
    while (i < line.size() && (isBlank(line[i]) || line[i] == '.' || line[i] == ':' ||
                               line[i] == '=' || line[i] == '#'))
        ++i;
    std::size_t end = i;
    while (end < line.size() && !isBlank(line[end]))
        ++end;
    return end > i && chainageLike(line.substr(i, end - i));
}

// A station line from its words after the first.
SectionLine stationLine(std::string_view line, const std::vector<std::string_view>& words,
                        std::size_t chainageWord)
{
    SectionLine out;
    out.kind = LineKind::Unreadable;
    out.fault = Fault::NoChainage;
    if (words.size() <= chainageWord || !fieldReal(words[chainageWord], out.chainage))
        return out;
    out.kind = LineKind::Station;
    out.extra.assign(words.begin() + static_cast<std::ptrdiff_t>(chainageWord) + 1, words.end());
    if (out.extra.empty())
        noteLastNumber(line, words[chainageWord], 4, out);
    return out;
}

} // namespace

SectionLine classifyLine(std::string_view line, Reader reader)
{
    SectionLine out;
    // An indented line is the line without its indent.
    if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos)
            return out;
        // An "ID" line is one only in its first column.
        const std::string_view rest = line.substr(first);
        return classifyLine(rest, rest.starts_with("ID") ? Reader::Sheets : reader);
    }
    if (reader == Reader::Set && at(line, 0) == 'I' && at(line, 1) == 'D') {
        out.kind = LineKind::StationZero;
        return out;
    }
    // Words stand apart by blanks; a tab, vertical tab or form feed is one
    // too, or "Station\v40 3" would read the chainage 3.
    constexpr std::string_view kWordBreaks = " \t\v\f";
    if (at(line, 0) == 'S' && at(line, 6) == 'n' && at(line, 8) != 'd')
        return stationLine(line, tokens(line, kWordBreaks), 1);
    std::string_view rest;
    if (otherStationSpelling(line, rest))
        return stationLine(line, tokens(rest, kWordBreaks), 0);
    if (at(line, 0) == 'S') {
        // A repeated header is passed over; any other line beginning with S
        // is named, as it may be a station line the reader cannot make out.
        if (!isHeaderLine(line)) {
            out.kind = LineKind::Unreadable;
            out.fault = Fault::Unknown;
        }
        return out;
    }
    if (line.empty())
        return out;
    if (static_cast<signed char>(line[0]) <= 32) {
        // Passed over; but a line that names a station, in Korean or behind
        // a stray control byte, is named, or its points would join the
        // station above.
        std::size_t b = 0;
        while (b < line.size() && static_cast<unsigned char>(line[b]) < 32)
            ++b;
        if (b < line.size() && namesAStation(line.substr(b))) {
            out.kind = LineKind::Unreadable;
            out.fault = Fault::Unknown;
        }
        return out;
    }
    if (namesAStation(line)) {
        // A station line the reader cannot make out is named, or its points
        // would join the station above without a word.
        out.kind = LineKind::Unreadable;
        out.fault = Fault::Unknown;
        return out;
    }
    if (line[0] == 'C' || at(line, 1) == 'a')
        return out;
    const std::vector<std::string_view> fields = tokens(line, ",");
    out.kind = LineKind::Unreadable;
    if (fields.size() < 2) {
        out.fault = Fault::NotPoint;
        return out;
    }
    for (std::size_t k = 0; k < 4 && k < fields.size(); ++k)
        if (!fieldReal(fields[k], out.values[k])) {
            out.fault = Fault::NotNumber;
            return out;
        }
    out.kind = LineKind::Point;
    if (fields.size() <= 4)
        noteLastNumber(line, fields.back(), static_cast<int>(fields.size()) - 1, out);
    return out;
}

SectionFileReader::Open SectionFileReader::open(std::wstring_view path)
{
    std::string raw;
    if (!readFileBytes(path, raw))
        return Open::CannotOpen;
    return openBytes(raw);
}

SectionFileReader::Open SectionFileReader::openBytes(std::string_view raw)
{
    OutsideText decoded = decodeOutsideText(raw);
    mText = std::move(decoded.text);
    mEndMark = decoded.endMarkLine;
    mUtf16 = decoded.utf16;
    mPos = 0;
    mLine = 0;
    mEnded = true;
    std::fill(std::begin(mFewest), std::end(mFewest), std::numeric_limits<int>::max());
    mInStation = false;
    mFaults.clear();
    return mUtf16 != nullptr ? Open::Utf16 : start();
}

bool SectionFileReader::nextRawLine(std::string_view& line)
{
    if (mPos >= mText.size())
        return false;
    std::size_t end = mText.find('\n', mPos);
    mEnded = end != std::string::npos;
    if (!mEnded)
        end = mText.size();
    line = std::string_view(mText.data() + mPos, end - mPos);
    mPos = end + 1;
    ++mLine;
    return true;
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
    if (!nextRawLine(text)) {
        if (mEndMark > 0) {
            mFaults.push_back({mEndMark, Fault::AfterEndMark});
            mEndMark = 0;
        }
        return false;
    }
    line = classifyLine(text, mReader);
    if ((line.kind == LineKind::Station || line.kind == LineKind::Point) && line.lastNumber >= 0) {
        int& fewest = mFewest[line.lastNumber];
        if (mEnded) {
            if (line.lastDecimals >= 0)
                fewest = std::min(fewest, line.lastDecimals);
        } else if (line.lastDecimals < 0 ||
                   (fewest != std::numeric_limits<int>::max() && line.lastDecimals < fewest)) {
            mFaults.push_back({mLine, Fault::PossiblyCut});
        }
    }
    switch (line.kind) {
    case LineKind::Station:
    case LineKind::StationZero:
        mInStation = true;
        break;
    case LineKind::Unreadable:
        // The points below a station line that cannot be read, or below a
        // line that may be one, are its own, not those of the station above
        // it.
        if (line.fault == Fault::NoChainage || line.fault == Fault::Unknown)
            mInStation = false;
        mFaults.push_back({mLine, line.fault});
        break;
    case LineKind::Point:
        if (!mInStation) {
            line.kind = LineKind::Unreadable;
            line.fault = Fault::NoStation;
            mFaults.push_back({mLine, line.fault});
        }
        break;
    case LineKind::Ignored:
        break;
    }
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
// pairs separated by commas. Reading stops at the first value missing or
// not a number; false then, with the pairs before it kept.
bool readDesignPairs(const SectionLine& line, SetStation& station)
{
    if (line.extra.empty())
        return true;
    // A lone word after the chainage that is no count is a remark.
    long long n = 0;
    if (!fieldCount(line.extra[0], n))
        return line.extra.size() < 2;
    if (n == 0)
        return true;
    if (line.extra.size() < 2)
        return false;
    const std::vector<std::string_view> values = tokens(line.extra[1], ",");
    for (long long k = 0; k < n; ++k) {
        const std::size_t i = static_cast<std::size_t>(2 * k);
        SetPoint p;
        if (i + 1 >= values.size() || !fieldReal(values[i], p.x) || !fieldReal(values[i + 1], p.z))
            return false;
        station.design.push_back(p);
    }
    return true;
}

} // namespace

void readSetStations(SectionFileReader& file, int kind, std::vector<SetStation>& stations)
{
    if (kind < -1 || kind > 4)
        return; // a kind the set does not know reads nothing
    // The current station is named by its chainage, not held by reference:
    // a later station inserted before it moves it in the list. The reader
    // hands out no point line without a station above it.
    double current = 0.0;
    SectionLine line;
    while (file.next(line)) {
        switch (line.kind) {
        case LineKind::StationZero:
            setStationAt(stations, 0.0);
            current = 0.0;
            break;
        case LineKind::Station: {
            SetStation& s = setStationAt(stations, line.chainage);
            current = s.chainage;
            if (kind == -1 && !readDesignPairs(line, s))
                file.fault(Fault::DesignPairs);
            break;
        }
        case LineKind::Point: {
            if (kind > 1)
                break;
            const SetPoint p{line.values[0], line.values[1], line.values[2], line.values[3]};
            if (isNoValuePoint(Reader::Set, p.x, p.z))
                break;
            SetStation& s = setStationAt(stations, current);
            (kind == 1 ? s.design : s.ground).push_back(p);
            break;
        }
        case LineKind::Ignored:
        case LineKind::Unreadable:
            break;
        }
    }
}

int readSetStations(std::wstring_view path, int kind, std::vector<SetStation>& stations,
                    std::vector<LineFault>& faults)
{
    SectionFileReader file(Reader::Set);
    if (!openForSet(file, path))
        return 0;
    readSetStations(file, kind, stations);
    faults = file.faults();
    return 1;
}

bool openForSet(SectionFileReader& file, std::wstring_view path)
{
    switch (file.open(path)) {
    case SectionFileReader::Open::CannotOpen:
        zcutPrintf(dnxmsg::kMsgSetFileOpenError);
        return false;
    case SectionFileReader::Open::Utf16:
        reportUtf16(path, file.utf16());
        return false;
    case SectionFileReader::Open::NoHeader:
        return false;
    case SectionFileReader::Open::Ok:
        break;
    }
    return true;
}

void reportUtf16(std::wstring_view path, const wchar_t* form)
{
    zcutPrintf(dnxmsg::kMsgUtf16File, std::wstring(path).c_str(), form);
}

std::vector<std::string> linesOf(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        lines.emplace_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return lines;
}

bool readTextLines(std::wstring_view path, std::vector<std::string>& lines)
{
    std::string raw;
    if (!readFileBytes(path, raw))
        return false;
    lines = linesOf(decodeOutsideText(raw).text);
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

bool isSameFile(std::wstring_view input, std::wstring_view output)
{
    // On the system the files come from, letter case does not tell names
    // apart: the output of "line3.esc" is that file itself.
    const std::size_t slash = input.find_last_of(L"\\/");
    const std::wstring_view name =
        slash == std::wstring_view::npos ? input : input.substr(slash + 1);
    const std::size_t dot = name.find_last_of(L'.');
    if (dot != std::wstring_view::npos) {
        const std::wstring_view ext = name.substr(dot + 1);
        if (ext.size() == 3 && (ext[0] == L'E' || ext[0] == L'e') &&
            (ext[1] == L'S' || ext[1] == L's') && (ext[2] == L'C' || ext[2] == L'c'))
            return true;
    }
    // A link, a folder named twice or a name in another case that leads to
    // the input.
    std::error_code ec;
    const bool same =
        std::filesystem::equivalent(hostResolvePath(input), hostResolvePath(output), ec);
    return !ec && same;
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
        zcutPrintf(dnxmsg::kMsgEscNotWritten, path.c_str());
    return ok;
}

} // namespace sections
