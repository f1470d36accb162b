// FreeFormatFuzz.cpp - libFuzzer target: the coordinate lists (NEZ, CSV,
// ENZ) written and read back.
//
// The input chooses a list: numbered or not, its separators, line ends,
// points with random numbers (whole, words, words or numbers with a blank in
// a comma or a tab list, or dotted as the NEZ writer writes them, N, E and
// Z with one count of decimals), codes, numbers after the elevation
// (accuracy columns, numeric codes), quoted fields (coordinates among them
// with thousands commas) and empty tab cells, coordinates of a fixed number
// of decimals per column, in a numbered list a few points without
// elevation, and in a list of blanks or tabs a few lines written with
// decimal commas. A spreadsheet's tab save may also hold codes with a blank
// or like "1,5", points whose number cell is empty (read with the running
// number; the first point keeps its number) and an empty first column. The
// list must read back as the same points, every line read; a point without
// elevation is reported with its line, the lines
// written with decimal commas give no point and are named together in one
// report, and an unnumbered list whose every line carries a number after
// the elevation (which could be read as a numbered list) is read unnumbered
// with the one report that names the lines; nothing else is reported. A
// list whose fields semicolons separate gives no point, every line reported
// (its decimals written with a point or with a comma). Then one byte of it
// is dropped, doubled or changed: every record on a line the change did not
// touch still reads back as it was (before a Ctrl-Z, which ends the text,
// where as many points as a list holds at the least stand before it), and a
// point that takes a value of another record comes with a report. A list's layout is decided by its
// lines together, so the lists hold at least four points: one changed line
// cannot outvote them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CSiteWork.h"
#include "ZcApDocManager.h"
#include "HostApp.h"
#include "HostPath.h"
#include "HostText.h"
#include "HostUi.h"
#include "PointFileFuzzHost.h"
#include "PlainNumber.h"
#include "PointFileFormats.h"
#include "PointFileText.h"
#include "QVTagging.h"
#include "ZcDb.h"
#include "ZcEd.h"

namespace {

std::filesystem::path& gDir = pointfuzz::fuzzHost().dir;
std::unique_ptr<host::RecordingUi>& gUi = pointfuzz::fuzzHost().ui;
std::unique_ptr<host::Application>& gApp = pointfuzz::fuzzHost().app;

using pointfuzz::check;

// The input's bytes, taken one by one (0 once used up). Two takes are never
// operands of one expression, whose order each compiler chooses: a kept
// input makes the same list in every build.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : mData(data), mSize(size) {}
    unsigned next() { return mAt < mSize ? mData[mAt++] : 0u; }
    unsigned below(unsigned n) { return next() % n; }

private:
    const std::uint8_t* mData;
    std::size_t mSize;
    std::size_t mAt = 0;
};

struct Record {
    std::string number; // empty in a list without numbers
    double first = 0, second = 0, elevation = 0;
    std::string code;
    std::size_t line = 0;      // 0-based
    bool flat = false;         // written without elevation: reported, no point
    bool decimalComma = false; // written with decimal commas: reported, no point
    bool emptyName = false;    // an empty number cell: read with the running number
    // Whether the record gives a point.
    bool point() const { return !flat && !decimalComma; }
};

// A number of the given decimals; salt keeps the numbers of a list apart
// when the input runs out.
std::string decimal(Bytes& in, int decimals, long long salt)
{
    long long whole = salt * 7919;
    for (int k = 0; k < 3; ++k)
        whole = whole * 256 + in.next();
    std::string text = (in.below(4) == 0 ? "-" : "") + std::to_string(whole % 1000000) + ".";
    for (int k = 0; k < decimals; ++k)
        text += static_cast<char>('0' + in.below(10));
    return text;
}

double valueOf(const std::string& text)
{
    double v = 0.0;
    check(qv::text::readPlainNumber(text, v), "a written number reads", text);
    return v;
}

struct List {
    std::string text;
    std::vector<Record> records;
    bool numbered = false;
    // Every line carries a number after the elevation: an unnumbered list
    // so could be read as a numbered one, and says so.
    bool doubt = false;
    // Semicolons separate its fields: no line gives a point.
    bool semicolons = false;
    // The fewest points a list holds: enough that one changed line cannot
    // outvote the others.
    std::size_t fewest = 4;
    const wchar_t* reader = L"NEZ";
    std::vector<std::size_t> lineStarts; // byte offset of each line
};

std::string word(Bytes& in, unsigned length)
{
    std::string w;
    for (unsigned k = 0; k < length; ++k)
        w += static_cast<char>('A' + in.below(26));
    return w;
}

// A number with commas between the thousands of its whole part.
std::string withThousands(const std::string& number)
{
    const std::size_t from = number[0] == '-' ? 1 : 0;
    const std::size_t end = std::min(number.find('.'), number.size());
    std::string out = number.substr(0, from);
    for (std::size_t i = from; i < end; ++i) {
        if (i > from && (end - i) % 3 == 0)
            out += ',';
        out += number[i];
    }
    return out + number.substr(end);
}

List makeList(Bytes& in)
{
    List list;
    list.numbered = in.below(2) == 0;
    const unsigned style = in.below(4); // blank, tab, comma, comma with blanks
    // Blanks and tabs: a few lines with decimal commas; commas: names with
    // a blank, or semicolons in place of the commas.
    const unsigned variant = in.below(4);
    const bool eastFirst = style < 2 && in.below(3) == 0;
    list.reader = eastFirst ? L"ENZ" : (style >= 2 ? L"CSV" : L"NEZ");
    list.semicolons = style >= 2 && variant == 2;
    const bool commaDecimals = list.semicolons && in.below(2) == 0;
    const char* const separators[] = {" ", "\t", ",", " , "};
    const std::string sep = list.semicolons ? ";" : separators[style];
    const bool cells =
        !list.semicolons && (style == 1 || style == 2); // an empty cell keeps its column
    const bool quotes = !list.semicolons && style >= 2 && in.below(3) == 0;
    const std::string end = in.below(2) == 0 ? "\n" : "\r\n";
    // Dotted point numbers ("12.3") are told from the northings of an
    // unnumbered list by the writer's decimals, the same for N, E and Z.
    const bool dotted = list.numbered && in.below(3) == 0;
    int decimals[3];
    const int writer = 2 + static_cast<int>(in.below(3));
    for (int& d : decimals)
        d = dotted ? writer : 1 + static_cast<int>(in.below(4));
    // Numbers after the elevation in every line: accuracy columns, with
    // decimals other than the elevation's (else an unnumbered list of them
    // would carry the writer's decimals read one column on), or a numeric
    // code.
    const unsigned columns = in.below(3) == 0 ? 1 + in.below(2) : 0;
    const int columnDecimals = decimals[2] % 4 + 1;
    const unsigned codes = in.below(4); // 0 words, 1 numbers, 2 both, 3 either
    list.fewest = dotted ? 6 : 4;
    const std::size_t n = list.fewest + in.below(20);
    // Points without elevation: a few, so that the list's lines still show
    // its layout when one of them is changed.
    const std::size_t flats = list.numbered ? in.below(static_cast<unsigned>(n / 4) + 1) : 0;
    std::vector<bool> flat(n, false);
    for (std::size_t k = 0; k < flats; ++k)
        flat[in.below(static_cast<unsigned>(n))] = true;
    // Lines with decimal commas: a few too, apart from those, in a list long
    // enough that the lines left still outvote one changed line.
    std::vector<bool> decimalComma(n, false);
    if (style < 2 && variant == 1 && n >= 8)
        for (std::size_t k = in.below(static_cast<unsigned>(n / 8)) + 1; k > 0; --k)
            if (const std::size_t i = in.below(static_cast<unsigned>(n)); !flat[i])
                decimalComma[i] = true;
    // A spreadsheet's tab-delimited save (and a numbered comma list saved
    // so): names and codes that hold a blank, a few points whose number cell
    // is empty, and maybe the sheet's first column left empty on every line.
    const bool sheet = variant == 3 && (style == 1 || (style == 2 && list.numbered));
    const bool emptyColumn = sheet && in.below(3) == 0;
    const bool blankNames = (style >= 2 && variant == 1 && list.numbered && !dotted) ||
                            (sheet && style == 1 && list.numbered && !dotted);
    auto quoted = [&](const std::string& field) {
        return quotes && in.below(3) == 0 ? "\"" + field + "\"" : field;
    };
    // A quoted coordinate may carry thousands commas ("1,234,567.25").
    auto quotedNumber = [&](const std::string& field) {
        if (!quotes || in.below(3) != 0)
            return field;
        return "\"" + (in.below(2) == 0 ? withThousands(field) : field) + "\"";
    };
    list.doubt = !list.numbered;
    for (std::size_t i = 0; i < n; ++i) {
        Record r;
        r.line = i;
        r.flat = flat[i];
        r.decimalComma = decimalComma[i];
        list.lineStarts.push_back(list.text.size());
        std::string line = emptyColumn ? sep : "";
        if (list.numbered) {
            if (dotted) {
                r.number = std::to_string(i + 1 + 100 * in.below(50)) + ".";
                r.number += static_cast<char>('1' + in.below(9));
            }
            // The first point keeps its number: a sheet whose number cells
            // are all empty shows no number column, and reads as one
            // without (with the report of the lines that read both ways).
            else if (sheet && i > 0 && in.below(5) == 0)
                r.emptyName = true;
            else if (blankNames && in.below(2) == 0)
                r.number = (in.below(3) == 0 ? std::to_string(100 + in.below(900))
                                             : word(in, 1 + in.below(3))) +
                           " " + std::to_string(i + 1);
            else {
                r.number = in.below(2) == 0 ? "P" : "";
                r.number += std::to_string(i + 1 + 100 * in.below(50));
            }
            line += (r.emptyName ? "" : quoted(r.number)) + sep;
        }
        const long long salt = static_cast<long long>(3 * i);
        const std::string a = decimal(in, decimals[0], salt),
                          b = decimal(in, decimals[1], salt + 1),
                          c = decimal(in, decimals[2], salt + 2);
        r.first = valueOf(a);
        r.second = valueOf(b);
        line += quotedNumber(a) + sep;
        line += quotedNumber(b);
        if (r.flat) {
            // An empty elevation cell before the code, or the code in its place.
            const std::string code = word(in, 1 + in.below(4));
            if (cells && in.below(2) == 0)
                line += sep + sep + code;
            else if (in.below(2) == 0)
                line += sep + code;
        } else {
            r.elevation = valueOf(c);
            line += sep + quotedNumber(c);
            std::vector<std::string> after;
            for (unsigned k = 0; k < columns; ++k)
                after.push_back(decimal(in, columnDecimals, salt + 3 + k));
            const unsigned kind = codes == 3 ? in.below(3) : codes;
            // A sheet's codes may hold a blank, or look like a number written
            // with a decimal comma ("1,5"): text after the elevation.
            if (kind != 1 && in.below(3) != 0) {
                after.push_back(word(in, 1 + in.below(4)));
                if (sheet && in.below(2) == 0)
                    after.back() += " " + word(in, 1 + in.below(3));
            } else if (kind != 0 && in.below(3) != 0) {
                after.push_back(std::to_string(in.below(1000)));
                if (sheet && style == 1 && in.below(2) == 0)
                    after.back() += "," + std::to_string(in.below(100));
            }
            // An empty cell before the code keeps the code from the
            // elevation's column in the other layout.
            const bool emptyCell = cells && !after.empty() && in.below(3) == 0;
            double probe = 0.0;
            list.doubt = list.doubt && !emptyCell && !after.empty() &&
                         qv::text::readPlainNumber(after[0], probe);
            for (std::size_t k = 0; k < after.size(); ++k) {
                r.code += (k > 0 ? sep : "") + after[k];
                line += (k == 0 && emptyCell ? sep : "") + sep + quoted(after[k]);
            }
            if (!r.code.empty() && in.below(4) == 0)
                line += "~note";
        }
        if (r.decimalComma || commaDecimals)
            std::replace(line.begin(), line.end(), '.', ',');
        list.text += line;
        if (i + 1 < n || in.below(2) == 0)
            list.text += end;
        list.records.push_back(r);
    }
    return list;
}

struct ReadPoint {
    std::string number, code;
    double first = 0, second = 0, elevation = 0;
};

bool same(const ReadPoint& p, const Record& r, bool numbered)
{
    // A survey point read back holds the first 32 characters of its code
    // (SurvPoint::code); numbers after the elevation can make a longer one.
    const std::string code = r.code.substr(0, std::size(SurvPoint().code) - 1);
    return (!numbered || r.emptyName || p.number == r.number) && p.code == code &&
           p.first == r.first && p.second == r.second && p.elevation == r.elevation;
}

// The lines of the text as the readers see them.
int linesOf(const std::wstring& path)
{
    site::PointFileLines lines;
    check(lines.open(path, site::PointFileLines::kNoLimit), "the input reads back");
    std::string_view line;
    while (lines.next(line) != site::PointFileLines::Status::End) {
    }
    return lines.lineNumber();
}

std::vector<ReadPoint> readList(const std::string& text, const wchar_t* reader,
                                PointFileReadResult& result, std::wstring* said = nullptr)
{
    const std::filesystem::path file = gDir / "input.txt";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    const std::wstring path = host::utf8ToWide(file.string());
    const int lines = linesOf(path);
    // A command body holds its document locked; the readers write into it.
    ZcApDocument* doc = gApp->newDocument();
    check(zcDocManagerPtr()->lockDocument(doc) == Zcad::eOk, "the drawing is locked");
    zcdbRegApp(QV_APP_NAME);
    ZcDbDatabase* db = zcdbHostApplicationServices()->workingDatabase();
    std::vector<ReadPoint> points;
    {
        CSiteWork site;
        result = findPointFileFormat(reader)->read(site, path.c_str(), db);
        check(static_cast<std::size_t>(result.created) == site.pointHandles.size(),
              "created points are listed");
        check(result.lines == lines || (result.stopped && !result.error.empty()),
              "every line is read or reported");
        const bool eastFirst = std::wstring(reader) == L"ENZ";
        for (const CString& h : site.pointHandles) {
            SurvPoint pt;
            check(site.getPointData(h, pt) == 0, "a listed point reads back");
            ReadPoint p;
            p.number = host::wideToUtf8(pt.pointNo);
            p.code = host::wideToUtf8(pt.code);
            p.first = eastFirst ? pt.x : pt.y;
            p.second = eastFirst ? pt.y : pt.x;
            p.elevation = pt.z;
            points.push_back(p);
        }
    }
    zcDocManagerPtr()->unlockDocument(doc);
    gApp->closeDocument(doc);
    if (said != nullptr)
        *said = gUi->transcript();
    gUi->clearTranscript();
    gUi->clearEvents();
    return points;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    check(pointfuzz::startFuzzHost("free-format-fuzz"), "temporary folder");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Bytes in(data, size);
    const List list = makeList(in);

    // Written, read back as written.
    PointFileReadResult result;
    std::wstring transcript;
    const std::vector<ReadPoint> back = readList(list.text, list.reader, result, &transcript);
    std::vector<Record> points;
    std::size_t flats = 0, firstFlat = 0, commaLines = 0, firstComma = 0;
    for (const Record& r : list.records) {
        if (list.semicolons)
            continue;
        if (r.point())
            points.push_back(r);
        else if (r.flat && flats++ == 0)
            firstFlat = r.line + 1;
        else if (r.decimalComma && commaLines++ == 0)
            firstComma = r.line + 1;
    }
    const std::string said = host::wideToUtf8(result.error) + "\n" + list.text;
    if (list.semicolons) {
        check(result.skipped == static_cast<int>(list.records.size()),
              "every line of a semicolon list is reported", said);
    } else if (flats > 0 || commaLines > 0) {
        check(result.skipped == static_cast<int>(flats + commaLines) &&
                  result.errorLine == static_cast<int>(flats > 0 ? firstFlat : firstComma),
              "each point without elevation is reported, and the decimal commas", said);
        check(commaLines == 0 ||
                  transcript.find(L"행은 숫자의 소수점을 쉼표로 썼으므로") != std::wstring::npos,
              "the lines with decimal commas are named", said);
    } else if (list.doubt) {
        check(result.errorLine == 1 &&
                  result.error.find(L"으로도 읽힐 수 있으니") != std::wstring::npos,
              "lines that could be read as numbered are named", said);
    } else {
        check(result.error.empty(), "a sound list reads without a report", said);
    }
    check(back.size() == points.size(), "every point reads back", list.text);
    for (std::size_t i = 0; i < back.size(); ++i) {
        check(same(back[i], points[i], list.numbered), "a point reads back as written",
              back[i].number + " " + std::to_string(back[i].first) + " " +
                  std::to_string(back[i].second) + " " + std::to_string(back[i].elevation) + " " +
                  back[i].code + " in\n" + list.text);
        check(!points[i].emptyName || back[i].number == std::to_string(i + 1),
              "a point without its number takes the running number", list.text);
    }

    // One byte dropped, doubled or changed.
    std::string changed = list.text;
    std::uint32_t at = 0;
    for (int k = 0; k < 4; ++k)
        at = at * 256 + in.next();
    const std::size_t pos = at % changed.size();
    const unsigned op = in.below(3);
    const char byte = static_cast<char>(in.next());
    const char was = changed[pos];
    if (op == 0)
        changed.erase(pos, 1);
    else if (op == 1)
        changed.insert(pos, 1, was);
    else
        changed[pos] = byte;
    // The lines the change touched: its own, and the next when a line end
    // went or came.
    std::size_t touched = 0;
    while (touched + 1 < list.lineStarts.size() && list.lineStarts[touched + 1] <= pos)
        ++touched;
    const auto lineEnd = [](char c) { return c == '\n' || c == '\r' || c == '\x1a'; };
    const bool joins = lineEnd(was) || (op == 2 && lineEnd(byte));
    const auto isTouched = [&](std::size_t line) {
        return line == touched || (joins && line == touched + 1);
    };
    const std::vector<ReadPoint> read = readList(changed, list.reader, result);
    const bool reported = !result.error.empty();
    // A Ctrl-Z ends the file: the records after it are not read, and that
    // is reported.
    const bool ended = op == 2 && byte == '\x1a';
    // What stands before it is a list of its own, which shows its layout
    // only where it holds as many points as a list holds at the least.
    const bool shortPrefix =
        ended &&
        static_cast<std::size_t>(std::count_if(
            list.records.begin(), list.records.begin() + static_cast<std::ptrdiff_t>(touched),
            [](const Record& rec) { return rec.point(); })) < list.fewest;
    std::size_t r = 0;
    for (const Record& rec : list.records) {
        if (!rec.point() || list.semicolons || isTouched(rec.line) ||
            (ended && rec.line > touched && reported) || (shortPrefix && reported))
            continue;
        while (r < read.size() && !same(read[r], rec, list.numbered))
            ++r;
        check(r < read.size(), "an untouched record reads back as it was", changed);
        ++r;
    }
    // The numbers the touched lines hold after the change, wherever one may
    // start: a value read from them is the damaged record's own, even when
    // it happens to equal another record's (a dropped sign can make one).
    std::size_t regionEnd = list.text.size();
    if (const std::size_t after = touched + (joins ? 2 : 1); after < list.lineStarts.size())
        regionEnd = list.lineStarts[after];
    regionEnd = regionEnd + (op == 1 ? 1 : 0) - (op == 0 ? 1 : 0);
    const std::size_t regionStart = list.lineStarts[touched];
    std::vector<double> held;
    for (std::size_t i = regionStart; i < regionEnd && i < changed.size(); ++i) {
        double v = 0.0;
        const std::string_view from(changed.data() + i, std::min(regionEnd, changed.size()) - i);
        if (qv::text::readPlainNumberPrefix(from, v) > 0)
            held.push_back(v);
    }
    for (const ReadPoint& p : read) {
        bool original = false;
        for (const Record& rec : list.records)
            original = original || (rec.point() && same(p, rec, list.numbered));
        if (original || reported)
            continue;
        // A point that is no record of the list is of the touched lines, and
        // holds none of another record's values.
        auto valuesOf = [](const Record& rec) {
            std::vector<double> v = {rec.first, rec.second};
            if (!rec.flat)
                v.push_back(rec.elevation);
            return v;
        };
        std::vector<double> own;
        for (const Record& rec : list.records)
            if (isTouched(rec.line)) {
                const std::vector<double> v = valuesOf(rec);
                own.insert(own.end(), v.begin(), v.end());
            }
        for (const Record& rec : list.records) {
            if (isTouched(rec.line))
                continue;
            for (const double v : valuesOf(rec))
                if (std::find(own.begin(), own.end(), v) == own.end() &&
                    std::find(held.begin(), held.end(), v) == held.end())
                    check(p.first != v && p.second != v && p.elevation != v,
                          "no value moves into another record without a report",
                          p.number + " " + std::to_string(p.first) + " " +
                              std::to_string(p.second) + " " + std::to_string(p.elevation) +
                              " in\n" + changed + "\nwritten as\n" + list.text);
        }
    }
    return 0;
}
