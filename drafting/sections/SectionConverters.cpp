// SectionConverters.cpp - ground section files (ESC) from an instrument's
// cross-section export (ASC) and from a survey log.
//
// Both converters read every measured point first and write the file at the
// end, so that a file that cannot be read leaves nothing behind and the
// result says whether the ESC file really was written.
#include "DNXUtil.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "CatchReport.h"
#include "DraftingMessages.h"
#include "HostWindow.h"
#include "OutsideText.h"
#include "PlainNumber.h"
#include "SectionFile.h"
#include "ZcEd.h"

using sections::Fault;
using sections::MeasuredInput;
using sections::MeasuredPoint;

namespace {

// The output path, checked against the caller's buffer and the input
// before anything is read: 0 for no output name (silently), for a buffer
// too small or an output that is the input (with a message); 1 with the
// path.
int outputPathFor(const wchar_t* input, std::size_t outputSize, std::wstring& path)
{
    if (!input || !sections::escPathFor(input, path))
        return 0;
    if (path.size() + 1 > outputSize) {
        zcutPrintf(dnxmsg::kMsgEscPathTooLong, path.c_str());
        return 0;
    }
    if (sections::isSameFile(input, path)) {
        zcutPrintf(dnxmsg::kMsgEscIsInput, input);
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

// A value of the instrument's files: a number, and after it at most a unit
// ("-1.234m"). Anything else after the number ("2x0", "101.3.4") makes it
// no value, not the digits before the fault.
bool valueWithUnit(std::string_view text, double& value)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    const std::size_t n = qv::text::readPlainNumberPrefix(text, value);
    if (n == 0)
        return false;
    for (char c : text.substr(n))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == ' ' || c == '\t'))
            return false;
    return true;
}

// ---- Instrument export -----------------------------------------------------

struct Label {
    std::string_view text;
    std::string_view endsAt; // the label whose start ends the value
};
constexpr Label kExportLabels[] = {{"Ch:", "OFF:"}, {"OFF:", "Z:"}, {"Z:", "No:"}, {"No:", "-"}};

// One point of an export line: "Ch:", "OFF:", "Z:", "No:" in this order,
// each value running to the next label of the sequence ("No:" to the first
// "-"). The "Ch:" value is not used. Answers the fault of a line that holds
// a label but gives no point.
bool exportPoint(std::string_view line, MeasuredPoint& point, Fault& fault)
{
    bool haveOffset = false, haveElevation = false;
    std::size_t pos = 0;
    while (pos < line.size()) {
        const Label* found = nullptr;
        for (const Label& l : kExportLabels)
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
        pos = end;
        if (found->text == "Ch:")
            continue;
        double value = 0.0;
        if (!valueWithUnit(withoutBlanks(line.substr(start, end - start)), value)) {
            fault = Fault::NotNumber;
            return false;
        }
        if (found->text == "OFF:") {
            point.offset = value;
            haveOffset = true;
        } else if (found->text == "Z:") {
            point.elevation = value;
            haveElevation = true;
        } else {
            point.station = value;
            fault = Fault::IncompletePoint;
            return haveOffset && haveElevation;
        }
    }
    fault = Fault::IncompletePoint;
    return false;
}

// Whether a line holds any label of a point: a line without one is no
// record (a title, a remark) and is passed over without a word.
bool holdsExportLabel(std::string_view line)
{
    for (const Label& l : kExportLabels)
        if (line.find(l.text) != std::string_view::npos)
            return true;
    return false;
}

// ---- Survey log --------------------------------------------------------------

// A chainage as the log writes it: a number, or kilometres and metres joined
// by "+" ("1+020.5" is 1020.5 m).
bool logChainage(std::string_view text, double& value)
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
        double km = 0.0, m = 0.0;
        if (!qv::text::readPlainNumber(text.substr(i, digits - i), km) ||
            !valueWithUnit(text.substr(digits + 1), m))
            return false;
        const double v = km * 1000.0 + m;
        value = negative ? -v : v;
        return std::isfinite(value);
    }
    return valueWithUnit(text, value);
}

// The coordinate labels of a log line (blanks already removed): the height,
// northing and easting, each value running to the next label. A point needs
// each of the three exactly once, each a number.
struct Coordinates {
    int h = 0, n = 0, e = 0;
    bool numbers = true;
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
        double v = 0.0;
        if (!valueWithUnit(line.substr(pos + 2, end - pos - 2), v))
            c.numbers = false;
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

// A chainage or offset that waits for its point's coordinates.
struct Pending {
    bool set = false;
    double value = 0.0;
    int line = 0;
};

// Reads the input's lines, reports what could not be read and writes the
// ESC file of the points; the converters' common frame.
int convert(const wchar_t* inputPath, wchar_t* outputPath, std::size_t outputSize,
            const wchar_t* openError, MeasuredInput (*read)(const std::vector<std::string>&),
            const sections::Grouping& grouping, bool blankBetween, bool blankAtEnd)
{
    std::wstring output;
    if (!outputPathFor(inputPath, outputSize, output))
        return 0;
    std::string raw;
    if (!sections::readFileBytes(inputPath, raw)) {
        AfxMessageBox(openError, MB_OK);
        return 0;
    }
    // A file of UTF-16 text holds no line of 8-bit text: converted, it would
    // replace the ESC file with one of no station and report success.
    const sections::OutsideText text = sections::decodeOutsideText(raw);
    if (text.utf16 != nullptr) {
        sections::reportUtf16(inputPath, text.utf16);
        return 0;
    }
    MeasuredInput input = read(sections::linesOf(text.text));
    if (text.endMarkLine > 0)
        input.faults.push_back({text.endMarkLine, Fault::AfterEndMark});
    sections::reportFaults(inputPath, input.faults);
    if (!sections::writeEscFile(output, sections::groupPoints(input.points, grouping), blankBetween,
                                blankAtEnd))
        return 0;
    sections::copyOutPath(output, outputPath, outputSize);
    return 1;
}

} // namespace

namespace sections {

MeasuredInput readExportPoints(const std::vector<std::string>& lines)
{
    MeasuredInput out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int number = static_cast<int>(i + 1);
        if (!holdsExportLabel(lines[i]))
            continue;
        MeasuredPoint p;
        Fault fault = Fault::IncompletePoint;
        if (exportPoint(lines[i], p, fault)) {
            p.line = p.chainageLine = p.offsetLine = number;
            out.points.push_back(p);
        } else {
            out.faults.push_back({number, fault});
        }
    }
    return out;
}

MeasuredInput readLogPoints(const std::vector<std::string>& lines)
{
    MeasuredInput out;
    Pending chainage, offset;
    // A newer chainage or offset replaces one of its kind still waiting:
    // the older one had no coordinates of its own, and pairing it with a
    // later point's would make a point that was never measured.
    const auto take = [&out](Pending& pending, bool read, double value, int line) {
        if (pending.set)
            out.faults.push_back({pending.line, Fault::NoCoordinates});
        pending = Pending{read, value, line};
        if (!read)
            out.faults.push_back({line, Fault::NotNumber});
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int number = static_cast<int>(i + 1);
        const std::string line = withoutBlanks(lines[i]);
        if (line.empty())
            continue;
        if (line.size() == kLogEnd.size() && qv::text::startsWithNoCase(line, kLogEnd))
            break;
        double value = 0.0;
        if (qv::text::startsWithNoCase(line, kLogChainage)) {
            const bool read =
                logChainage(std::string_view(line).substr(kLogChainage.size()), value);
            take(chainage, read, value, number);
            continue;
        }
        if (qv::text::startsWithNoCase(line, kLogOffset)) {
            const bool read =
                valueWithUnit(std::string_view(line).substr(kLogOffset.size()), value);
            take(offset, read, value, number);
            continue;
        }
        const Coordinates c = logCoordinates(line);
        if (c.count() == 0)
            continue; // a line of no known kind between a point's lines
        if (!chainage.set || !offset.set) {
            out.faults.push_back({number, Fault::NoChainageOffset});
            continue;
        }
        // A coordinate line that cannot be read is the point's, but
        // unusable: that point is lost, later ones are not.
        if (!c.complete())
            out.faults.push_back({number, Fault::BadCoordinates});
        else if (!c.numbers)
            out.faults.push_back({number, Fault::NotNumber});
        else
            out.points.push_back(
                {chainage.value, offset.value, c.height, number, chainage.line, offset.line});
        chainage = offset = Pending();
    }
    for (const Pending* p : {&chainage, &offset})
        if (p->set)
            out.faults.push_back({p->line, Fault::NoCoordinates});
    std::stable_sort(out.faults.begin(), out.faults.end(),
                     [](const LineFault& a, const LineFault& b) { return a.line < b.line; });
    return out;
}

} // namespace sections

int DNXUtil::ASC2ESC(const wchar_t* inputPath, wchar_t* outputPath, std::size_t outputSize)
{
    try {
        // Stations 1e-5 apart are one; stations within 1e-3 of the one
        // before share its station line, as the section readers would merge
        // them anyway.
        return convert(inputPath, outputPath, outputSize, dnxmsg::kMsgAscOpenError,
                       sections::readExportPoints, sections::Grouping{1e-5, 1e-5, false, 1e-3},
                       true, false);
    } catch (...) {
        qv::report::caught(L"DNXUtil::ASC2ESC");
        return 0;
    }
}

int DNXUtil::LOG2ESC(const wchar_t* inputPath, wchar_t* outputPath, std::size_t outputSize)
{
    try {
        // Chainages within 1e-3 are one station; points within 1e-4 in
        // offset and height at a station are one point.
        return convert(inputPath, outputPath, outputSize, dnxmsg::kMsgLogOpenError,
                       sections::readLogPoints, sections::Grouping{1e-3, 1e-4, true, 0.0}, false,
                       true);
    } catch (...) {
        qv::report::caught(L"DNXUtil::LOG2ESC");
        return 0;
    }
}
