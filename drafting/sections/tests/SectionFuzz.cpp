// SectionFuzz.cpp - libFuzzer target for the section-file readers and the
// two converters.
//
// The first byte chooses what the rest is: a section file read by the
// cross-section set's rules (and prepared by the set) and by the small
// sheets, an instrument export, a survey log, or the stations of a section
// file written, read back, and read again with one byte changed. On any bytes the readers
// must hold their invariants, and these two above all: no point at a
// coordinate the file does not hold, and every line of the file either read
// or named among the lines that could not be. A converter that answers 1
// must have written a file that both readers read whole, every point it
// wrote read back as a finite point.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "../SectionFile.h"
#include "CCrossSectE.h"
#include "CTinySect.h"
#include "DNXUtil.h"
#include "HostPath.h"
#include "HostTextFile.h"
#include "PlainNumber.h"

namespace {

std::string gDir;

void check(bool ok, const char* what, const std::string& detail = "")
{
    if (!ok) {
        std::fprintf(stderr, "fuzz check failed: %s%s\n", what, detail.c_str());
        std::abort();
    }
}

std::wstring writeFile(const char* name, const std::uint8_t* data, std::size_t size)
{
    const std::string path = gDir + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    check(f != nullptr, "scratch file");
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
    return hostWindowsPath(path);
}

// The lines of the file as text mode reads them (after a byte-order mark).
std::vector<std::string> linesOf(std::string raw)
{
    if (raw.compare(0, 3, "\xEF\xBB\xBF") == 0)
        raw.erase(0, 3);
    const std::string text = hostTextModeDecode(raw);
    std::vector<std::string> out;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        out.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return out;
}

// A token the C library reads whole as a finite number written in digits.
bool cNumber(std::string token, double& value)
{
    const std::size_t first = token.find_first_not_of(" \t\v\f");
    token = first == std::string::npos
                ? std::string()
                : token.substr(first, token.find_last_not_of(" \t\v\f") - first + 1);
    if (token.empty() || token.find_first_not_of("0123456789+-.eE") != std::string::npos)
        return false;
    char* end = nullptr;
    value = std::strtod(token.c_str(), &end);
    return end == token.c_str() + token.size() && std::isfinite(value);
}

// The pieces of text between separators.
std::vector<std::string> split(const std::string& text, const char* separators)
{
    std::vector<std::string> out;
    for (std::size_t pos = 0; pos <= text.size();) {
        std::size_t end = text.find_first_of(separators, pos);
        if (end == std::string::npos)
            end = text.size();
        if (end > pos)
            out.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return out;
}

// Every number a section file holds: its fields and words, each read whole.
std::set<double> sectionNumbers(const std::vector<std::string>& lines)
{
    std::set<double> out;
    double v = 0.0;
    for (const std::string& line : lines)
        for (const std::string& token : split(line, ", \t\v\f"))
            if (cNumber(token, v))
                out.insert(v);
    return out;
}

// Every number that begins somewhere in a converter's line, blanks removed
// (its values run into labels and units).
std::set<double> labelledNumbers(const std::vector<std::string>& lines)
{
    std::set<double> out;
    for (const std::string& raw : lines) {
        std::string s;
        for (char c : raw)
            if (c != ' ' && c != '\t')
                s += c;
        const std::string numeric = "0123456789+-.eE";
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (numeric.find(s[i]) == std::string::npos || s[i] == 'e' || s[i] == 'E')
                continue;
            if (i > 0 && numeric.find(s[i - 1]) != std::string::npos)
                continue;
            char* end = nullptr;
            const double v = std::strtod(s.c_str() + i, &end);
            if (end != s.c_str() + i && std::isfinite(v))
                out.insert(v);
        }
    }
    return out;
}

bool reported(const std::vector<sections::LineFault>& faults, int line)
{
    for (const sections::LineFault& f : faults)
        if (f.line == line)
            return true;
    return false;
}

// The cross-section set's reading of a file against the file itself.
void checkSetReading(const std::vector<std::string>& lines,
                     const std::vector<sections::SetStation>& stations,
                     const std::vector<sections::LineFault>& faults)
{
    const std::set<double> held = sectionNumbers(lines);
    bool idLine = false;
    for (const std::string& l : lines)
        idLine = idLine || l.compare(0, 2, "ID") == 0;
    for (const sections::SetStation& s : stations) {
        check(held.count(s.chainage) || (idLine && s.chainage == 0.0),
              "a station at a chainage the file holds");
        for (const std::vector<sections::SetPoint>* list : {&s.ground, &s.design})
            for (const sections::SetPoint& p : *list)
                check(held.count(p.x) && held.count(p.z), "a point at numbers the file holds");
    }

    // Every line after the header: passed over by a rule of the format,
    // read, or named.
    std::size_t header = 0;
    while (header < lines.size() && (lines[header].empty() || lines[header][0] == '/'))
        ++header;
    const auto at = [](const std::string& l, std::size_t i) { return i < l.size() ? l[i] : '\0'; };
    for (std::size_t i = header + 1; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        const int number = static_cast<int>(i + 1);
        if (reported(faults, number))
            continue;
        if (l.empty() || static_cast<signed char>(l[0]) <= 32 || l[0] == 'C' || at(l, 1) == 'a')
            continue;
        if (l[0] == 'I' && at(l, 1) == 'D')
            continue; // station 0, checked above
        if (l[0] == 'S') {
            if (at(l, 6) != 'n' || at(l, 8) == 'd')
                continue;
            const std::vector<std::string> words = split(l, " \t\v\f");
            double c = 0.0;
            check(words.size() >= 2 && cNumber(words[1], c), "an unnamed station line is read");
            bool found = false;
            for (const sections::SetStation& s : stations)
                found = found || std::fabs(s.chainage - c) < 1e-5;
            check(found, "a station line read makes its station");
            continue;
        }
        // "station 20", "Sta. 20": a station line spelt otherwise by hand, so
        // that the points below it are its own; it is no point line.
        std::size_t letters = 0;
        while (letters < l.size() && std::isalpha(static_cast<unsigned char>(l[letters])))
            ++letters;
        std::string word = l.substr(0, letters);
        for (char& ch : word)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        const std::size_t after = letters + (at(l, letters) == '.' ? 1 : 0);
        if ((word == "station" || word == "sta") && (at(l, after) == ' ' || at(l, after) == '\t')) {
            const std::vector<std::string> words = split(l.substr(after), " \t\v\f");
            double c = 0.0;
            check(!words.empty() && cNumber(words[0], c), "an unnamed station line is read");
            bool found = false;
            for (const sections::SetStation& s : stations)
                found = found || std::fabs(s.chainage - c) < 1e-5;
            check(found, "a station line read makes its station");
            continue;
        }
        const std::vector<std::string> fields = split(l, ",");
        double x = 0.0, z = 0.0;
        check(fields.size() >= 2 && cNumber(fields[0], x) && cNumber(fields[1], z),
              "an unnamed point line is read");
        if (sections::isNoValuePoint(sections::Reader::Set, x, z))
            continue;
        bool found = false;
        for (const sections::SetStation& s : stations)
            for (const sections::SetPoint& p : s.ground)
                found = found || (p.x == x && p.z == z);
        check(found, "a point line read makes its point");
    }
}

// Both readers on a file; returns the points the set read.
std::size_t readBoth(const std::wstring& path, const std::string& raw, bool converted)
{
    std::vector<sections::SetStation> stations;
    std::vector<sections::LineFault> faults;
    const int read = sections::readSetStations(path, -1, stations, faults);
    check(!converted || read == 1, "a converted file has its header");
    check(!converted || faults.empty(), "a converted file is read whole");
    if (read == 1)
        checkSetReading(linesOf(raw), stations, faults);
    std::size_t points = 0;
    for (std::size_t i = 0; i < stations.size(); ++i) {
        check(std::isfinite(stations[i].chainage), "finite chainage");
        check(i == 0 || stations[i].chainage - stations[i - 1].chainage >= 1e-5,
              "set stations ascend, none within 1e-5");
        for (const sections::SetPoint& p : stations[i].ground)
            check(std::isfinite(p.x) && std::isfinite(p.z) && std::isfinite(p.v3) &&
                      std::isfinite(p.v4),
                  "finite point");
        points += stations[i].ground.size();
    }

    // The cross-section set reads the same stations and prepares them
    // whatever their values. (Not laid out: a scale rod has a box per unit
    // of elevation, so a wild elevation in a file makes a rod of millions.)
    CCrossSectE set;
    check(set.ReadESC(-1, path.c_str()) == read, "the set reads as its rules");
    check(set.NStations == static_cast<int>(stations.size()), "the set's stations");
    for (std::size_t i = 0; i < stations.size(); ++i)
        check(set.Stations[i]->NGround == static_cast<int>(stations[i].ground.size()) &&
                  set.Stations[i]->NDesign == static_cast<int>(stations[i].design.size()),
              "the set's points");
    set.AfterReadCrossFiles();
    set.SetMinMax();
    for (int i = 0; i < set.NStations && i < 50; ++i)
        set.FillTableValues(i);

    const std::set<double> held = sectionNumbers(linesOf(raw));
    CTinySect sheet;
    sheet.FileName = path.c_str();
    check(sheet.SetStaList() == 1, "station list");
    for (std::size_t i = 1; i < sheet.StaList.size(); ++i)
        check(sheet.StaList[i] - sheet.StaList[i - 1] >= 0.001, "sheet stations 0.001 apart");
    check(sheet.SetMinMax() == 1, "ranges");
    check(sheet.MinOff <= 0 && sheet.MaxOff >= 0 && sheet.MinZ <= 0 && sheet.MaxZ >= 0,
          "ranges include 0");
    for (std::size_t i = 0; i < sheet.StaList.size() && i < 50; ++i) {
        check(held.count(sheet.StaList[i]), "a sheet station the file holds");
        std::vector<double> o, e, v3, v4;
        double clo = 0, cle = sections::kNoValue;
        const int n = sheet.ReadESC(sheet.FileName, sheet.StaList[i], o, e, v3, v4, clo, cle);
        check(n >= 0 && static_cast<std::size_t>(n) == o.size() && o.size() == e.size(),
              "station points");
        for (std::size_t k = 0; k < o.size(); ++k)
            check(held.count(o[k]) && held.count(e[k]), "a sheet point the file holds");
        check(n == 0 || (std::isfinite(clo) && std::isfinite(cle)), "centre-line point");
    }
    return points;
}

// The point lines of a converted file.
std::size_t pointLines(const std::wstring& path)
{
    std::vector<std::string> lines;
    check(sections::readTextLines(path, lines), "converted file readable");
    check(!lines.empty() && lines[0] == "Section data(Surface)", "header first");
    std::size_t n = 0;
    for (const std::string& l : lines)
        if (!l.empty() && l.rfind("Station ", 0) != 0 && l != lines[0]) {
            check(l.find(',') != std::string::npos, "point line");
            ++n;
        }
    return n;
}

// A converter's reading of its input against the input itself.
void checkMeasured(const std::vector<std::string>& lines, bool log)
{
    const sections::MeasuredInput in =
        log ? sections::readLogPoints(lines) : sections::readExportPoints(lines);
    const std::set<double> held = labelledNumbers(lines);
    std::set<int> used;
    for (const sections::MeasuredPoint& p : in.points) {
        // A log's chainage may be kilometres and metres, made of two.
        check((log || held.count(p.station)) && held.count(p.offset) && held.count(p.elevation),
              "a measured point at numbers the input holds");
        used.insert({p.line, p.chainageLine, p.offsetLine});
    }
    const auto noBlanks = [](const std::string& l) {
        std::string s;
        for (char c : l)
            if (c != ' ' && c != '\t')
                s += c;
        return s;
    };
    const auto lower = [](std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return s;
    };
    const auto valueLine = [&](const std::string& l) {
        const std::string s = lower(noBlanks(l));
        return s.rfind("chainage:", 0) == 0 || s.rfind("differences:strgloffset=", 0) == 0;
    };
    // The chainage and offset a coordinate line took with it when it could
    // not be read.
    int lostUpTo = 0;
    for (const sections::LineFault& f : in.faults)
        if (f.fault == sections::Fault::BadCoordinates ||
            (f.fault == sections::Fault::NotNumber &&
             !valueLine(lines[static_cast<std::size_t>(f.line - 1)])))
            lostUpTo = std::max(lostUpTo, f.line);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int number = static_cast<int>(i + 1);
        if (reported(in.faults, number) || used.count(number))
            continue;
        if (!log) {
            for (const char* label : {"Ch:", "OFF:", "Z:", "No:"})
                check(lines[i].find(label) == std::string::npos,
                      "an export line with a label is read");
            continue;
        }
        const std::string s = noBlanks(lines[i]);
        if (lower(s) == "system1200logfile-end")
            break;
        const bool value = valueLine(lines[i]);
        check(!value || number < lostUpTo, "a chainage or offset is read");
        if (!value)
            for (const char* label : {"H=", "N=", "E="})
                check(s.find(label) == std::string::npos, "a coordinate line is read");
    }
}

// A section file as the writers write it, made from the input, read back by
// the set; then read again with one byte dropped, doubled or changed. What
// the change did not touch reads back as it was, and no point joins another
// station without a line named.
void roundTrip(const std::uint8_t* data, std::size_t size)
{
    std::size_t at = 0;
    const auto next = [&]() -> unsigned { return at < size ? data[at++] : 0u; };
    struct Written {
        double chainage, offset, elevation;
        std::size_t line, stationLine; // 0-based
    };
    std::vector<Written> points;
    std::vector<std::size_t> lineStarts;
    std::string text;
    const auto addLine = [&](const std::string& line) {
        lineStarts.push_back(text.size());
        text += line + "\r\n";
    };
    const auto fixed3 = [](double v) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.3f", v);
        return std::string(buf);
    };
    addLine("Section data(Surface)");
    const unsigned stationCount = 1 + next() % 5;
    double chainage = 0.0;
    for (unsigned s = 0; s < stationCount; ++s) {
        chainage += 1.0 + (next() * 256 + next()) / 1000.0;
        const std::size_t stationLine = lineStarts.size();
        addLine("Station " + fixed3(chainage));
        const unsigned n = 1 + next() % 6;
        double offset = -20.0 + next() / 1000.0;
        for (unsigned k = 0; k < n; ++k) {
            offset += 0.5 + (next() * 256 + next()) / 1000.0;
            const double z = 100.0 + (static_cast<int>(next() * 256 + next()) - 32768) / 1000.0;
            addLine(fixed3(offset) + "," + fixed3(z));
            points.push_back({std::stod(fixed3(chainage)), std::stod(fixed3(offset)),
                              std::stod(fixed3(z)), lineStarts.size() - 1, stationLine});
        }
    }
    const auto read = [&](const std::string& bytes, std::vector<sections::SetStation>& out,
                          std::vector<sections::LineFault>& faults) {
        const std::wstring path = writeFile(
            "trip.ESC", reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        out.clear();
        faults.clear();
        return sections::readSetStations(path, 0, out, faults);
    };
    const auto holds = [](const std::vector<sections::SetStation>& stations, const Written& w) {
        for (const sections::SetStation& s : stations)
            if (s.chainage == w.chainage)
                for (const sections::SetPoint& p : s.ground)
                    if (p.x == w.offset && p.z == w.elevation)
                        return true;
        return false;
    };
    std::vector<sections::SetStation> back;
    std::vector<sections::LineFault> faults;
    check(read(text, back, faults) == 1 && faults.empty(), "a written file reads whole");
    std::size_t count = 0;
    for (const sections::SetStation& s : back)
        count += s.ground.size();
    check(count == points.size(), "every point written reads back");
    for (const Written& w : points)
        check(holds(back, w), "a point reads back at its station");

    std::uint32_t where = 0;
    for (int k = 0; k < 4; ++k)
        where = where * 256 + next();
    const std::size_t pos = where % text.size();
    const unsigned op = next() % 3;
    const char byte = static_cast<char>(next());
    const char was = text[pos];
    std::string changed = text;
    if (op == 0)
        changed.erase(pos, 1);
    else if (op == 1)
        changed.insert(pos, 1, was);
    else
        changed[pos] = byte;
    std::size_t touched = 0;
    while (touched + 1 < lineStarts.size() && lineStarts[touched + 1] <= pos)
        ++touched;
    const auto lineEnd = [](char c) { return c == '\n' || c == '\r' || c == '\x1a'; };
    const bool joins = lineEnd(was) || (op == 2 && lineEnd(byte));
    const auto isTouched = [&](std::size_t line) {
        return line == touched || (joins && line == touched + 1);
    };
    if (read(changed, back, faults) != 1 || !faults.empty())
        return; // refused, or a line named
    std::set<double> chainages;
    for (const Written& w : points)
        chainages.insert(w.chainage);
    // The numbers the touched lines hold after the change, wherever one may
    // start, and the station they stand under: a point read from them is the
    // damaged line's own, even when its values are not those written (a
    // changed byte may make a third field: "-2.5,0,75.456").
    std::size_t regionEnd = text.size();
    if (const std::size_t after = touched + (joins ? 2 : 1); after < lineStarts.size())
        regionEnd = lineStarts[after];
    regionEnd = std::min(regionEnd + (op == 1 ? 1 : 0) - (op == 0 ? 1 : 0), changed.size());
    std::set<double> held;
    for (std::size_t i = lineStarts[touched]; i < regionEnd; ++i) {
        double v = 0.0;
        if (qv::text::readPlainNumberPrefix(std::string_view(changed).substr(i, regionEnd - i), v) >
            0)
            held.insert(v);
    }
    double touchedChainage = 0.0;
    for (const Written& w : points)
        if (w.stationLine <= touched)
            touchedChainage = w.chainage;
    for (const Written& w : points)
        if (!isTouched(w.line) && !isTouched(w.stationLine))
            check(holds(back, w), "an untouched point reads back at its station");
    for (const sections::SetStation& s : back)
        for (const sections::SetPoint& p : s.ground) {
            bool known = !chainages.count(s.chainage) || // a chainage the change made
                         (s.chainage == touchedChainage && held.count(p.x) && held.count(p.z));
            for (const Written& w : points)
                known = known ||
                        (w.chainage == s.chainage && w.offset == p.x && w.elevation == p.z) ||
                        (isTouched(w.line) && (w.offset == p.x || w.elevation == p.z));
            char place[96];
            std::snprintf(place, sizeof place, " %.3f: %.3f,%.3f", s.chainage, p.x, p.z);
            check(known, "no point joins another station without a line named",
                  place + ("\n" + changed) + "\nwritten as\n" + text);
        }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char pattern[] = "/tmp/section-fuzz-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    check(made != nullptr, "scratch folder");
    gDir = made;
    // A run that crashes keeps the folder and its input.
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(gDir, ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const int mode = data[0] % 4;
    ++data;
    --size;
    if (mode == 3) {
        roundTrip(data, size);
        return 0;
    }
    const std::string raw(reinterpret_cast<const char*>(data), size);
    if (mode == 0) {
        (void)readBoth(writeFile("in.ESC", data, size), raw, false);
        return 0;
    }
    const std::wstring in = writeFile(mode == 1 ? "in.asc" : "in.log", data, size);
    wchar_t out[1024];
    const int result =
        mode == 1 ? DNXUtil::ASC2ESC(in.c_str(), out) : DNXUtil::LOG2ESC(in.c_str(), out);
    // UTF-16 text (by its mark or its zero bytes) holds no line of 8-bit
    // text: converted, it would make a file of no station.
    if (hostUtf16Form(raw) != nullptr) {
        check(result == 0, "a UTF-16 input is refused");
        return 0;
    }
    checkMeasured(linesOf(raw), mode == 2);
    check(result == 1, "a readable input converts");
    const std::size_t written = pointLines(out);
    std::string converted;
    {
        std::FILE* f = std::fopen(hostNativePath(out).c_str(), "rb");
        check(f != nullptr, "converted file");
        char buf[65536];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
            converted.append(buf, n);
        std::fclose(f);
    }
    const std::size_t read = readBoth(out, converted, true);
    check(read == written, "every point line is read back");
    return 0;
}
