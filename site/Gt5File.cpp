// Gt5File.cpp - GT5 transfer streams: the whole file is one stream in
// framed blocks (STX, a block number "_0001", the data, a four-character
// check and ETX), whose data is a run of fixed-length fields after the
// first '_': "+" and the code in 10 characters, then " x", " y" and " z"
// with signed whole millimetres in 10 characters, each field closed by one
// more character; the elevation completes a point, two blanks end the data.
//
// Every cut and every field is kept inside the text: a frame near the start
// has fewer than four bytes before its ETX, and the last field of a stream
// cut short has fewer than its ten characters. A value field must be a sign
// and digits whole: corrupted digits make the point unreadable, not 0.
#include "ReaderKit.h"

#include <new>

#include "CatchReport.h"
#include "HostTextFile.h"
#include "PointFileReaders.h"

namespace site {

namespace {

constexpr char kStx = 2;
constexpr char kEtx = 3;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The stream without its framing: STX bytes, each ETX with the four check
// bytes before it and the byte after it, the four characters of each block
// number after a '_', and line feeds.
std::string cleaned(std::string_view raw)
{
    std::string s;
    s.reserve(raw.size());
    for (const char c : raw)
        if (c != kStx)
            s.push_back(c);
    std::string t;
    t.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == kEtx) {
            t.resize(t.size() >= 4 ? t.size() - 4 : 0);
            ++i; // the byte after it
            continue;
        }
        t.push_back(s[i]);
    }
    std::string u;
    u.reserve(t.size());
    for (std::size_t i = 0; i < t.size();) {
        if (t[i] == '_') {
            u.push_back('_');
            ++i;
            while (i < t.size() && isDigit(t[i]))
                i += std::min<std::size_t>(4, t.size() - i);
            continue;
        }
        if (t[i] != '\n')
            u.push_back(t[i]);
        ++i;
    }
    return u;
}

struct Field {
    char kind = 0; // '+', 'x', 'y', 'z'
    std::size_t length = 0;
};

PointFileReadResult readGt5(CSiteWork& site, const wchar_t* path, ZcDbDatabase* db)
{
    PointFileRead file(site, db);
    // A file that cannot be opened reads as nothing.
    if (!file.open(path, PointFileLines::kNoLimit))
        return file.result();
    try {
        // The stream is the file's bytes in text mode: its lines, each with
        // its line feed, which the cleaning counts before it drops them.
        std::string raw;
        std::string_view line;
        while (file.next(line)) {
            raw.append(line);
            if (file.lineEnded())
                raw.push_back('\n');
        }
        const std::string text = cleaned(raw);
        const std::size_t start = text.find('_');
        if (start != std::string::npos) {
            std::wstring code;
            double north = 0, east = 0;
            bool hasNorth = false, hasEast = false;
            std::size_t last = 0; // length of the last field read
            std::size_t at = start + 1;
            while (at < text.size()) {
                const char c = text[at];
                const char next = at + 1 < text.size() ? text[at + 1] : '\0';
                if (c == ' ' && next == ' ')
                    break;
                Field f;
                if (c == '+')
                    f = {'+', 12};
                else if (c == ' ' && (next == 'x' || next == 'y' || next == 'z'))
                    f = {next, 13};
                if (f.kind == 0) {
                    if (last == 0)
                        break;
                    at += last;
                    continue;
                }
                const std::size_t valueAt = at + (f.kind == '+' ? 1 : 2);
                if (valueAt + 10 > text.size()) {
                    // A field cut short: the stream was truncated.
                    file.skipped(file.lineNumber(), kMsgBrokenStream);
                    break;
                }
                const std::string_view field = std::string_view(text).substr(valueAt, 10);
                if (f.kind == '+') {
                    code = file.text(kit::trim(field.substr(0, field.find('-'))));
                    hasNorth = hasEast = false;
                } else {
                    double millimetres = 0.0;
                    const bool found =
                        (field[0] == '+' || field[0] == '-') &&
                        field.find_first_not_of("0123456789", 1) == std::string_view::npos &&
                        kit::number(field, millimetres);
                    const double v = millimetres / 1000.0;
                    if (!found) {
                        file.skipped(file.lineNumber(), kMsgBrokenStream);
                        hasNorth = hasEast = false;
                    } else if (f.kind == 'x') {
                        north = v;
                        hasNorth = true;
                    } else if (f.kind == 'y') {
                        east = v;
                        hasEast = true;
                    } else if (hasNorth && hasEast) {
                        file.add(east, north, v, code, file.generatedNumber());
                        code.clear();
                        hasNorth = hasEast = false;
                    }
                }
                last = f.length;
                at += f.length;
            }
        }
    } catch (const std::bad_alloc&) {
        qvReportCaught(L"CSiteWork::openGt5File");
        file.stop(file.lineNumber(), kMsgOutOfMemory);
    } catch (...) {
        qvReportCaught(L"CSiteWork::openGt5File");
        file.stop(file.lineNumber(), hostFormat(kMsgReadStopped, 1));
    }
    return file.finish();
}

} // namespace

PointFileReadResult readGt5File(CSiteWork& s, const wchar_t* path, ZcDbDatabase* db)
{
    return readGt5(s, path, db);
}

PointFileMatch identifyGt5(std::string_view head)
{
    const std::string text = cleaned(hostTextModeDecode(head));
    const std::size_t start = text.find('_');
    if (start == std::string::npos || start + 1 >= text.size())
        return PointFileMatch::No;
    const char c = text[start + 1];
    const bool field = c == '+' || (c == ' ' && start + 2 < text.size() &&
                                    (text[start + 2] == 'x' || text[start + 2] == 'y'));
    const bool framed = !head.empty() && head[0] == kStx;
    if (!field)
        return PointFileMatch::No;
    return framed || text.find(" x") != std::string::npos ? PointFileMatch::Yes
                                                          : PointFileMatch::Maybe;
}

} // namespace site

void CSiteWork::openGt5File(const wchar_t* path, ZcDbDatabase* db)
{
    site::readGt5(*this, path, db);
}
