// EltaFile.cpp - Elta point files: an optional header "Elta V1.0 Point
// File" with the point count, then two lines per point, the name line
// (point number and code) and the coordinate line (northing, easting,
// elevation).
#include "ReaderKit.h"

#include "CatchReport.h"
#include "HostWindow.h"
#include "PointFileFrame.h"
#include "PointFileReaders.h"

namespace site {

namespace {

using kit::InstrumentRead;

bool isComment(std::string_view line)
{
    return !line.empty() && (line[0] == ';' || line[0] == '/');
}

// "None" (any case) and "0" stand for no code.
bool meansNoCode(std::string_view code)
{
    return code.empty() || code == "0" || kit::startsWithNoCase(code, "None");
}

PointFileReadResult readElta(CSiteWork& site, const wchar_t* path, ZcDbDatabase* db)
{
    InstrumentRead file(site, db);
    if (!file.open(path, 127, InstrumentRead::LongLine::Skip)) {
        InstrumentRead::box(kMsgNoFile, kCaptionError, 0);
        return file.result();
    }
    file.setFailureBox({kMsgBadFormat, kCaptionConfirm, MB_TOPMOST});
    try {
        std::string_view line;
        if (file.next(line) && kit::startsWithNoCase(line, "Elta")) {
            // The count follows the header, on the next line that holds
            // anything; the rest of its line is passed over.
            std::string_view countLine;
            while (file.next(countLine) && kit::isBlank(countLine)) {
            }
            if (kit::number(countLine) < 1.0)
                return file.finish();
        } else {
            file.unread();
        }
        while (file.next(line)) {
            if (isComment(line))
                continue;
            const std::string_view name = kit::trim(line);
            if (name.empty())
                continue;
            const int at = file.lineNumber();
            const std::size_t blank = name.find_first_of(" \t");
            const std::string_view number = name.substr(0, blank);
            const std::string_view code = blank == std::string_view::npos
                                              ? std::string_view()
                                              : kit::trim(name.substr(blank));
            std::string_view coords;
            if (!file.next(coords)) {
                // A name line without its coordinates: the file was cut.
                file.skipped(at);
                break;
            }
            const std::vector<std::string_view> f = kit::splitRuns(coords, " \t");
            if (f.size() < 3 || !kit::isNumber(f[0]) || !kit::isNumber(f[1]) ||
                !kit::isNumber(f[2])) {
                file.skipped(file.lineNumber());
                continue;
            }
            const std::wstring codeText = meansNoCode(code) ? L"" : kit::toWide(code);
            file.add(kit::number(f[1]), kit::number(f[0]), kit::number(f[2]), codeText,
                     kit::toWide(number));
        }
    } catch (...) {
        qvReportCaught(L"CSiteWork::openEltFile");
        file.fail(file.lineNumber(), hostFormat(kit::kMsgReadStopped, file.lineNumber()));
    }
    return file.finish();
}

} // namespace

PointFileReadResult readEltaFile(CSiteWork& s, const wchar_t* path, ZcDbDatabase* db)
{
    return readElta(s, path, db);
}

PointFileMatch identifyElta(std::string_view head)
{
    std::string storage;
    const std::vector<std::string_view> lines = kit::headLines(head, storage);
    if (!lines.empty() && kit::startsWithNoCase(lines[0], "Elta"))
        return PointFileMatch::Yes;
    // Without the header: name lines and lines of exactly three numbers, in
    // turn.
    int pairs = 0;
    bool wantCoords = false;
    for (std::string_view line : lines) {
        if (isComment(line) || kit::isBlank(line))
            continue;
        const std::vector<std::string_view> f = kit::splitRuns(line, " \t");
        const bool coords =
            f.size() == 3 && kit::isNumber(f[0]) && kit::isNumber(f[1]) && kit::isNumber(f[2]);
        if (wantCoords != coords)
            return PointFileMatch::No;
        pairs += coords ? 1 : 0;
        wantCoords = !wantCoords;
    }
    return pairs > 0 ? PointFileMatch::Maybe : PointFileMatch::No;
}

} // namespace site

void CSiteWork::openEltFile(const wchar_t* path, ZcDbDatabase* db)
{
    site::readElta(*this, path, db);
}
