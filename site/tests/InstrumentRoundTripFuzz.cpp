// InstrumentRoundTripFuzz.cpp - libFuzzer target: instrument files written
// by a short generator and read back.
//
// The input chooses a format (GSI-8, GSI-16, SDR33 coordinates, GT5), the
// points (numbers, codes, coordinates) and the layout (several records on
// a line, the order of the words, left- or right-justified columns, an
// east-first header with or without a blank before its flags, the framing
// of a stream), and one change of a byte. The file as written must read
// back to its points exactly, every line read and nothing reported. The
// file with the byte dropped, doubled or changed may lose points or change
// a value of the record it falls in, but a value of one record never turns
// up in a point of another unless the read reported a line.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CSiteWork.h"
#include "HostApp.h"
#include "HostPath.h"
#include "HostText.h"
#include "HostUi.h"
#include "PointFileFuzzHost.h"
#include "ZcApDocManager.h"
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

// The input taken from its start as the generator's choices; past its end
// every choice is the smallest.
class FuzzedDataProvider {
public:
    FuzzedDataProvider(const std::uint8_t* data, std::size_t size) : mData(data), mSize(size) {}
    template <class T> T ConsumeIntegralInRange(T lo, T hi)
    {
        const std::uint64_t span = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo);
        std::uint64_t v = 0;
        for (std::uint64_t reach = 0; reach < span && mAt < mSize; reach = (reach << 8) | 0xFF)
            v = (v << 8) | mData[mAt++];
        if (span != ~std::uint64_t(0))
            v %= span + 1;
        return static_cast<T>(static_cast<std::uint64_t>(lo) + v);
    }
    template <class T> T ConsumeIntegral()
    {
        return ConsumeIntegralInRange<T>(std::numeric_limits<T>::min(),
                                         std::numeric_limits<T>::max());
    }
    bool ConsumeBool() { return (ConsumeIntegral<std::uint8_t>() & 1) != 0; }

private:
    const std::uint8_t* mData;
    std::size_t mSize;
    std::size_t mAt = 0;
};

struct Point {
    std::string number, code;
    double x = 0, y = 0, z = 0;
};

enum class Format { Gsi8, Gsi16, Sdr33, Gt5 };

struct Written {
    std::string text;
    std::vector<Point> points;
    const wchar_t* reader = nullptr;
    std::size_t firstData = 0; // where the records begin (after a header)
    bool numbered = true;      // the file holds the point numbers
    // A record without a code word takes the code of the one before (GSI):
    // a change that loses the word gives that code by the format's rule.
    bool carriesCode = false;
};

// Text of letters and digits that starts with a letter, so that no reader
// takes a leading zero off it, of at most `most` (3 or more) characters; it
// ends in a tag of two letters that makes it differ from the text of every
// other record in two places.
std::string name(FuzzedDataProvider& in, std::size_t most, int tag)
{
    static const char kChars[] = "ABCDEFGHJKLMNPQRSTUVWXYZ0123456789";
    const int last = static_cast<int>(sizeof kChars) - 2;
    std::string s(1, kChars[in.ConsumeIntegralInRange<int>(0, 23)]);
    const std::size_t extra = in.ConsumeIntegralInRange<std::size_t>(0, most - 3);
    for (std::size_t k = 0; k < extra; ++k)
        s += kChars[in.ConsumeIntegralInRange<int>(0, last)];
    return s + std::string(2, static_cast<char>('A' + tag % 26));
}

// A whole number of units (millimetres, ten-thousandths) within digits.
long long amount(FuzzedDataProvider& in, int digits)
{
    const long long most = static_cast<long long>(std::pow(10.0, digits)) - 1;
    return in.ConsumeIntegralInRange<long long>(-most, most);
}

std::string signedDigits(long long v, int width)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%c%0*lld", v < 0 ? '-' : '+', width, v < 0 ? -v : v);
    return buf;
}

std::string lineEnd(FuzzedDataProvider& in)
{
    return in.ConsumeBool() ? "\r\n" : "\n";
}

Written gsi(FuzzedDataProvider& in, bool sixteen, int count)
{
    Written w;
    w.reader = L"GSI";
    w.carriesCode = true;
    const int width = sixteen ? 16 : 8;
    const int digits = sixteen ? 11 : 8;
    auto word = [&](const char* head, const std::string& data, bool first) {
        std::string s = first && sixteen ? "*" : "";
        s += head;
        s += data;
        return s + " ";
    };
    auto text = [&](const std::string& t) { return "+" + std::string(width - t.size(), '0') + t; };
    for (int i = 0; i < count; ++i) {
        Point p;
        p.number = name(in, std::min(width, 15), i);
        p.code = in.ConsumeBool() ? name(in, width, i + 7) : "";
        long long v[3] = {amount(in, digits), amount(in, digits), amount(in, digits)};
        // A record at the origin among points away from it is one without
        // coordinates, reported: the points stay off it.
        if (v[0] == 0 && v[1] == 0 && v[2] == 0)
            v[2] = 1;
        p.x = double(v[0]) / 1000.0;
        p.y = double(v[1]) / 1000.0;
        p.z = double(v[2]) / 1000.0;
        std::vector<std::string> words = {word("81..00", signedDigits(v[0], width), false),
                                          word("82..00", signedDigits(v[1], width), false),
                                          word("83..00", signedDigits(v[2], width), false)};
        // The words of a record come in any order; a remark anywhere.
        for (std::size_t k = words.size(); k > 1; --k)
            std::swap(words[k - 1], words[in.ConsumeIntegralInRange<std::size_t>(0, k - 1)]);
        std::string record = word("110001", text(p.number), true);
        // A code word in every record, so that none takes the code before.
        if (in.ConsumeBool())
            record += word("41....", text(p.code), false);
        else
            words.insert(words.begin() + in.ConsumeIntegralInRange<std::ptrdiff_t>(0, 3),
                         word("71....", text(p.code), false));
        for (const std::string& s : words)
            record += s;
        w.text += record;
        // A line may hold several records, as when line ends were lost.
        if (i + 1 == count || in.ConsumeIntegralInRange<int>(0, 3) != 0)
            w.text += lineEnd(in);
        w.points.push_back(p);
    }
    return w;
}

// A value of an SDR33 field: 16 places, left- or right-justified.
std::string field16(const std::string& s, bool right)
{
    std::string f = s.substr(0, 16);
    return right ? std::string(16 - f.size(), ' ') + f : f + std::string(16 - f.size(), ' ');
}

Written sdr33(FuzzedDataProvider& in, int count)
{
    Written w;
    w.reader = L"SDR33-COORD";
    const bool eastFirst = in.ConsumeBool();
    const std::string flags = eastFirst ? "113121" : "113111";
    w.text = in.ConsumeBool() ? "00NMSDR33 V04-04.02     01-Jan-02 00:00 " + flags
                              : "00NMSDR33V04-01     000001-Jan-20 08:00:" + flags;
    w.text += lineEnd(in);
    w.firstData = w.text.size();
    for (int i = 0; i < count; ++i) {
        Point p;
        p.number = name(in, 15, i);
        p.code = in.ConsumeBool() ? name(in, 16, i + 7) : "";
        const int decimals = in.ConsumeIntegralInRange<int>(0, 4);
        std::string values[3];
        for (int k = 0; k < 3; ++k) {
            const long long units = amount(in, 9 + decimals);
            char buf[40];
            std::snprintf(buf, sizeof buf, "%.*f", decimals,
                          double(units) / std::pow(10.0, decimals));
            values[k] = buf;
        }
        const double first = std::strtod(values[0].c_str(), nullptr);
        const double second = std::strtod(values[1].c_str(), nullptr);
        p.x = eastFirst ? first : second;
        p.y = eastFirst ? second : first;
        p.z = std::strtod(values[2].c_str(), nullptr);
        w.text += in.ConsumeBool() ? "08TP" : "26RO";
        w.text += field16(p.number, in.ConsumeBool());
        for (const std::string& v : values)
            w.text += field16(v, in.ConsumeBool());
        w.text += p.code.empty() ? std::string(16, ' ') : field16(p.code, in.ConsumeBool());
        w.text += lineEnd(in);
        w.points.push_back(p);
    }
    return w;
}

Written gt5(FuzzedDataProvider& in, int count)
{
    Written w;
    w.reader = L"GT5";
    w.numbered = false;
    // The fields of the stream, each closed by the '_' that follows it.
    std::vector<std::string> fields;
    for (int i = 0; i < count; ++i) {
        Point p;
        p.code = in.ConsumeBool() ? name(in, 10, i + 7) : "";
        if (!p.code.empty())
            fields.push_back("+" + p.code + std::string(10 - p.code.size(), '-'));
        const long long v[3] = {amount(in, 9), amount(in, 9), amount(in, 9)};
        p.y = double(v[0]) / 1000.0;
        p.x = double(v[1]) / 1000.0;
        p.z = double(v[2]) / 1000.0;
        fields.push_back(" x" + signedDigits(v[0], 9));
        fields.push_back(" y" + signedDigits(v[1], 9));
        fields.push_back(" z" + signedDigits(v[2], 9));
        w.points.push_back(p);
    }
    // Blocks of a few fields, each framed as the instruments send them,
    // or the bare stream.
    const bool framed = in.ConsumeBool();
    int block = 0;
    std::size_t k = 0;
    while (k < fields.size()) {
        char head[16];
        std::snprintf(head, sizeof head, "_%04d", ++block % 10000);
        w.text += framed ? std::string("\x02") + head : (k == 0 ? "_" : "");
        const std::size_t n = in.ConsumeIntegralInRange<std::size_t>(1, 6);
        for (std::size_t m = 0; m < n && k < fields.size(); ++m, ++k) {
            if (m > 0 || !framed)
                w.text += k == 0 ? "" : "_";
            w.text += fields[k];
        }
        if (k == fields.size())
            w.text += "_  ";
        if (framed)
            w.text += "7A3C\x03\r\n";
    }
    return w;
}

Written generate(FuzzedDataProvider& in)
{
    const auto format = static_cast<Format>(in.ConsumeIntegralInRange<int>(0, 3));
    const int count = in.ConsumeIntegralInRange<int>(1, 12);
    switch (format) {
    case Format::Gsi8:
        return gsi(in, false, count);
    case Format::Gsi16:
        return gsi(in, true, count);
    case Format::Sdr33:
        return sdr33(in, count);
    case Format::Gt5:
        break;
    }
    return gt5(in, count);
}

struct Read {
    PointFileReadResult result;
    std::vector<Point> points;
    int lines = 0;
};

Read readBack(const std::string& text, const wchar_t* reader)
{
    const std::filesystem::path file = gDir / "input.txt";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    const std::wstring path = host::utf8ToWide(file.string());
    Read r;
    {
        site::PointFileLines lines;
        check(lines.open(path, site::PointFileLines::kNoLimit), "the file reads back");
        std::string_view line;
        while (lines.next(line) != site::PointFileLines::Status::End) {
        }
        r.lines = lines.lineNumber();
    }
    ZcApDocument* doc = gApp->newDocument();
    // A read outside a command writes to the drawing as the import command
    // does, with the document locked.
    check(zcDocManagerPtr()->lockDocument(doc) == Zcad::eOk, "the document locks");
    zcdbRegApp(QV_APP_NAME);
    ZcDbDatabase* db = zcdbHostApplicationServices()->workingDatabase();
    {
        CSiteWork site;
        r.result = findPointFileFormat(reader)->read(site, path.c_str(), db);
        for (const CString& h : site.pointHandles) {
            SurvPoint pt;
            check(site.getPointData(h, pt) == 0, "a listed point reads back");
            r.points.push_back(
                {host::wideToUtf8(pt.pointNo), host::wideToUtf8(pt.code), pt.x, pt.y, pt.z});
        }
    }
    zcDocManagerPtr()->unlockDocument(doc);
    gApp->closeDocument(doc);
    gUi->clearTranscript();
    gUi->clearEvents();
    return r;
}

std::string describe(const Point& p)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, " %.6f %.6f %.6f", p.x, p.y, p.z);
    return p.number + " [" + p.code + "]" + buf;
}

// Which fields of a and b are equal: number, code, x, y, z.
int sameFields(const Point& a, const Point& b, bool numbered)
{
    return (numbered && a.number == b.number ? 1 : 0) + (a.code == b.code ? 2 : 0) +
           (a.x == b.x ? 4 : 0) + (a.y == b.y ? 8 : 0) + (a.z == b.z ? 16 : 0);
}

int count(int fields)
{
    int n = 0;
    for (; fields != 0; fields &= fields - 1)
        ++n;
    return n;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    check(pointfuzz::startFuzzHost("instrument-round-trip"), "temporary folder");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const Written w = generate(in);

    // Read back as written.
    const Read back = readBack(w.text, w.reader);
    check(back.result.error.empty() && back.result.skipped == 0 && !back.result.stopped,
          "a file as written reads without a report", host::wideToUtf8(back.result.error));
    check(back.result.lines == back.lines, "every line is read");
    check(back.points.size() == w.points.size(), "every point reads back",
          std::to_string(back.points.size()) + " of " + std::to_string(w.points.size()));
    for (std::size_t i = 0; i < w.points.size(); ++i) {
        Point want = w.points[i];
        if (!w.numbered)
            want.number = std::to_string(i + 1);
        check(count(sameFields(back.points[i], want, true)) == 5, "a point reads back equal",
              describe(back.points[i]) + " written" + describe(want));
    }

    // One byte dropped, doubled or changed among the records.
    if (w.text.size() <= w.firstData)
        return 0;
    std::string changed = w.text;
    const std::size_t at = in.ConsumeIntegralInRange<std::size_t>(w.firstData, w.text.size() - 1);
    switch (in.ConsumeIntegralInRange<int>(0, 2)) {
    case 0:
        changed.erase(at, 1);
        break;
    case 1:
        changed.insert(at, 1, changed[at]);
        break;
    default:
        changed[at] = static_cast<char>(in.ConsumeIntegral<std::uint8_t>());
        break;
    }
    // An SDR33 record is a line of fields of 16 places: a byte dropped or
    // added inside it shifts the fields after it, whose values are then
    // made of the line's own digits cut elsewhere (a "-999999999" that took
    // the next field's first digit reads "-999999997"). The numbers any
    // such cut of the changed line (and the next, where a line end went or
    // came) can give are its own record's, even when another record holds
    // one of them.
    std::set<double> cutNumbers;
    if (w.reader == std::wstring(L"SDR33-COORD")) {
        const std::size_t from = at == 0 ? 0 : changed.rfind('\n', at - 1);
        const std::size_t start = from == std::string::npos || at == 0 ? 0 : from + 1;
        std::size_t end = std::min(changed.find('\n', at), changed.size());
        end = std::min(changed.find('\n', end == changed.size() ? end : end + 1), changed.size());
        for (std::size_t i = start; i < end; ++i)
            for (std::size_t n = 1; n <= 16 && i + n <= end; ++n) {
                double v = 0.0;
                std::string_view cut(changed.data() + i, n);
                while (!cut.empty() && cut.front() == ' ')
                    cut.remove_prefix(1);
                while (!cut.empty() && cut.back() == ' ')
                    cut.remove_suffix(1);
                if (!cut.empty() && qv::text::readPlainNumber(cut, v))
                    cutNumbers.insert(v);
            }
    }
    const auto ownCuts = [&](const Point& p) {
        return (cutNumbers.count(p.x) ? 4 : 0) | (cutNumbers.count(p.y) ? 8 : 0) |
               (cutNumbers.count(p.z) ? 16 : 0);
    };
    const Read r = readBack(changed, w.reader);
    check(r.result.lines == r.lines || r.result.stopped, "every line is read or reported");
    const bool reported = !r.result.error.empty() || r.result.skipped > 0;
    if (reported)
        return 0;
    // Each point belongs to the record it shares most with; a value it does
    // not share with that record must not be another record's. Records of
    // equal values may share as much with the point as its own does (a GSI
    // record that lost its code word and took the code before): the point
    // may be any of them, and passes when it is one without a moved value.
    for (const Point& p : r.points) {
        int best = -1;
        for (const Point& q : w.points)
            best = std::max(best, count(sameFields(p, q, w.numbered)));
        // A code or number emptied by the change is no value of another
        // record's: it is none.
        const int empties = (p.number.empty() ? 1 : 0) + (p.code.empty() ? 2 : 0);
        std::string fault;
        for (std::size_t own = 0; own < w.points.size(); ++own) {
            if (count(sameFields(p, w.points[own], w.numbered)) != best)
                continue;
            const int mine = sameFields(p, w.points[own], w.numbered);
            fault.clear();
            for (std::size_t i = 0; i < w.points.size() && fault.empty(); ++i) {
                if (i == own)
                    continue;
                const int carried = w.carriesCode && i + 1 == own ? 2 : 0;
                const int moved = sameFields(p, w.points[i], w.numbered) & ~mine & ~empties &
                                  ~carried & ~ownCuts(p);
                if (moved != 0)
                    fault = describe(p) + " of" + describe(w.points[own]) + " with a value of" +
                            describe(w.points[i]);
            }
            if (fault.empty())
                break;
        }
        check(fault.empty(), "no value passes into another record without a report",
              fault + " in\n" + changed + "\nwritten as\n" + w.text);
    }
    return 0;
}
