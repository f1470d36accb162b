// SectionConverters.cpp - ground section files (ESC) from an instrument's
// cross-section export (ASC) and from a survey log.
//
// Both converters read every measured point first and write the file at the
// end, so that a file that cannot be read leaves nothing behind and the
// result says whether the ESC file really was written.
#include "DNXUtil.h"

#include <string>
#include <string_view>
#include <vector>

#include "CatchReport.h"
#include "HostWindow.h"
#include "SectionFile.h"
#include "ZcEd.h"

using sections::MeasuredPoint;

namespace {

// Longest line each input is read with; longer lines are passed over.
constexpr std::size_t kAscLineBytes = 127;
constexpr std::size_t kLogLineBytes = 255;

// The output path, checked against the caller's buffer before anything is
// read: 0 for no output name (silently), or for a buffer too small (with a
// message); 1 with the path.
int outputPathFor(const wchar_t* input, std::size_t outputSize, std::wstring& path)
{
    if (!input || !sections::escPathFor(input, path))
        return 0;
    if (path.size() + 1 > outputSize) {
        zcutPrintf(sections::kMsgEscPathTooLong, path.c_str());
        return 0;
    }
    return 1;
}

std::string withoutBlanks(std::string_view text)
{
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\t')
            out += c;
    return out;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char a = text[i], b = prefix[i];
        if (a >= 'A' && a <= 'Z')
            a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = static_cast<char>(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

// ---- Instrument export -----------------------------------------------------

// One point of an export line: "Ch:", "OFF:", "Z:", "No:" in this order,
// each value running to the next label of the sequence ("No:" to the first
// "-"). False when the line holds no complete point.
bool ascPoint(std::string_view line, MeasuredPoint& point)
{
    struct Label {
        std::string_view text;
        std::string_view endsAt; // the label whose start ends the value
    };
    static constexpr Label kLabels[] = {
        {"Ch:", "OFF:"}, {"OFF:", "Z:"}, {"Z:", "No:"}, {"No:", "-"}};
    bool haveOffset = false, haveElevation = false;
    std::size_t pos = 0;
    while (pos < line.size()) {
        const Label* found = nullptr;
        for (const Label& l : kLabels)
            if (line.substr(pos, l.text.size()) == l.text) {
                found = &l;
                break;
            }
        if (!found) {
            ++pos;
            continue;
        }
        const std::size_t start = pos + found->text.size();
        std::size_t end = line.find(found->endsAt, start);
        if (end == std::string_view::npos)
            end = line.size();
        const double value = sections::leadingReal(withoutBlanks(line.substr(start, end - start)));
        if (found->text == "OFF:") {
            point.offset = value;
            haveOffset = true;
        } else if (found->text == "Z:") {
            point.elevation = value;
            haveElevation = true;
        } else if (found->text == "No:") {
            point.station = value;
            return haveOffset && haveElevation;
        }
        pos = end;
    }
    return false;
}

// ---- Survey log --------------------------------------------------------------

// A chainage as the log writes it: a number, or kilometres and metres joined
// by "+" ("1+020.5" is 1020.5 m).
double logChainage(std::string_view text)
{
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+'))
        i = 1;
    std::size_t digits = i;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    if (digits > i && digits + 1 < text.size() && text[digits] == '+' &&
        ((text[digits + 1] >= '0' && text[digits + 1] <= '9') || text[digits + 1] == '.')) {
        const double km = sections::leadingReal(text.substr(i, digits - i));
        const double m = sections::leadingReal(text.substr(digits + 1));
        const double v = km * 1000.0 + m;
        return negative ? -v : v;
    }
    return sections::leadingReal(text);
}

// The coordinate labels of a log line (blanks already removed): the height,
// northing and easting, each value running to the next label. count is the
// number of labels found; a point needs each of the three exactly once.
struct Coordinates {
    int h = 0, n = 0, e = 0;
    double height = 0.0, northing = 0.0, easting = 0.0;
    int count() const { return h + n + e; }
    bool complete() const { return h == 1 && n == 1 && e == 1; }
};

Coordinates logCoordinates(std::string_view line)
{
    Coordinates c;
    auto labelAt = [&](std::size_t p) -> char {
        if (p + 1 < line.size() && line[p + 1] == '=' &&
            (line[p] == 'H' || line[p] == 'N' || line[p] == 'E'))
            return line[p];
        return 0;
    };
    std::size_t pos = 0;
    while (pos < line.size()) {
        const char label = labelAt(pos);
        if (!label) {
            ++pos;
            continue;
        }
        std::size_t end = pos + 2;
        while (end < line.size() && !labelAt(end))
            ++end;
        const double v = sections::leadingReal(line.substr(pos + 2, end - pos - 2));
        if (label == 'H')
            ++c.h, c.height = v;
        else if (label == 'N')
            ++c.n, c.northing = v;
        else
            ++c.e, c.easting = v;
        pos = end;
    }
    return c;
}

constexpr std::string_view kLogEnd = "System1200Logfile-End";
constexpr std::string_view kLogChainage = "Chainage:";
constexpr std::string_view kLogOffset = "Differences:StrglOffset=";

} // namespace

int DNXUtil::ASC2ESC(const wchar_t* inputPath, wchar_t* outputPath, std::size_t outputSize)
{
    try {
        std::wstring output;
        if (!outputPathFor(inputPath, outputSize, output))
            return 0;
        std::vector<std::string> lines;
        if (!sections::readTextLines(inputPath, kAscLineBytes, lines)) {
            AfxMessageBox(sections::kMsgAscOpenError, MB_OK);
            return 0;
        }
        std::vector<MeasuredPoint> points;
        for (const std::string& line : lines) {
            MeasuredPoint p;
            if (ascPoint(line, p))
                points.push_back(p);
        }
        // Stations 1e-5 apart are one; stations within 1e-3 of the one
        // before share its station line, as the section readers would merge
        // them anyway.
        const sections::Grouping grouping{1e-5, 1e-5, false, 1e-3};
        if (!sections::writeEscFile(output, sections::groupPoints(points, grouping), true, false))
            return 0;
        sections::copyOutPath(output, outputPath, outputSize);
        return 1;
    } catch (...) {
        qvReportCaught(L"DNXUtil::ASC2ESC");
        return 0;
    }
}

int DNXUtil::LOG2ESC(const wchar_t* inputPath, wchar_t* outputPath, std::size_t outputSize)
{
    try {
        std::wstring output;
        if (!outputPathFor(inputPath, outputSize, output))
            return 0;
        std::vector<std::string> lines;
        if (!sections::readTextLines(inputPath, kLogLineBytes, lines)) {
            AfxMessageBox(sections::kMsgLogOpenError, MB_OK);
            return 0;
        }
        std::vector<MeasuredPoint> points;
        bool haveChainage = false, haveOffset = false;
        double chainage = 0.0, offset = 0.0;
        for (const std::string& raw : lines) {
            const std::string line = withoutBlanks(raw);
            if (line.empty())
                continue;
            if (line.size() == kLogEnd.size() && startsWithNoCase(line, kLogEnd))
                break;
            if (!haveChainage && startsWithNoCase(line, kLogChainage)) {
                chainage = logChainage(std::string_view(line).substr(kLogChainage.size()));
                haveChainage = true;
                continue;
            }
            if (!haveOffset && startsWithNoCase(line, kLogOffset)) {
                offset = sections::leadingReal(std::string_view(line).substr(kLogOffset.size()));
                haveOffset = true;
                continue;
            }
            if (!haveChainage || !haveOffset)
                continue;
            const Coordinates c = logCoordinates(line);
            if (c.count() == 0)
                continue; // a line of no known kind between a point's lines
            // A coordinate line that does not hold each label once is the
            // point's, but unusable: that point is lost, later ones are not.
            if (c.complete())
                points.push_back({chainage, offset, c.height});
            haveChainage = haveOffset = false;
        }
        // Chainages within 1e-3 are one station; points within 1e-4 in
        // offset and height at a station are one point.
        const sections::Grouping grouping{1e-3, 1e-4, true, 0.0};
        if (!sections::writeEscFile(output, sections::groupPoints(points, grouping), false, true))
            return 0;
        sections::copyOutPath(output, outputPath, outputSize);
        return 1;
    } catch (...) {
        qvReportCaught(L"DNXUtil::LOG2ESC");
        return 0;
    }
}
