// NknFile.cpp - NKN coordinate exports: a header line, then one
// comma-separated record a line, type 3 being a point: "1,3,12,4,MH,
// 200.0,100.0,10.0" (not used, type, two fields not used, code, northing,
// easting, elevation). Points are numbered by the running count.
//
// Fields keep their places: an empty code is an empty fifth field, wherever
// the comma before it falls.
#include "ReaderKit.h"

#include "CatchReport.h"
#include "PointFileFrame.h"
#include "PointFileReaders.h"

namespace site {

namespace {

using kit::InstrumentRead;

bool isPointRecord(const std::vector<std::string_view>& f)
{
    // The type is read as a whole number, as atoi reads it.
    bool found = false;
    const double type = f.size() >= 2 ? kit::number(f[1], &found) : 0.0;
    return found && type >= 3.0 && type < 4.0;
}

PointFileReadResult readNkn(CSiteWork& site, const wchar_t* path, ZcDbDatabase* db)
{
    InstrumentRead file(site, db);
    if (!file.open(path, 127, InstrumentRead::LongLine::Skip)) {
        InstrumentRead::box(kMsgNoFile, kCaptionError, 0);
        return file.result();
    }
    std::string_view line;
    file.next(line); // the header
    while (file.next(line)) {
        try {
            const std::vector<std::string_view> f = kit::splitKeep(line, ',');
            if (!isPointRecord(f))
                continue;
            if (f.size() < 8 || !kit::isNumber(f[5]) || !kit::isNumber(f[6]) ||
                !kit::isNumber(f[7])) {
                file.skipped(file.lineNumber());
                continue;
            }
            file.add(kit::number(f[6]), kit::number(f[5]), kit::number(f[7]),
                     kit::toWide(kit::trim(f[4])), file.generatedNumber());
        } catch (...) {
            // A failure while one line is handled passes over to the next.
            qvReportCaught(L"CSiteWork::openNknFile");
            file.skipped(file.lineNumber());
        }
    }
    return file.finish();
}

} // namespace

PointFileReadResult readNknFile(CSiteWork& s, const wchar_t* path, ZcDbDatabase* db)
{
    return readNkn(s, path, db);
}

PointFileMatch identifyNkn(std::string_view head)
{
    std::string storage;
    const std::vector<std::string_view> lines = kit::headLines(head, storage);
    int points = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (kit::isBlank(lines[i]))
            continue;
        const std::vector<std::string_view> f = kit::splitKeep(lines[i], ',');
        // Every record is numbered by type in its second field.
        if (f.size() < 2 || !kit::isNumber(f[1]))
            return PointFileMatch::No;
        if (isPointRecord(f)) {
            if (f.size() < 8 || !kit::isNumber(f[5]) || !kit::isNumber(f[6]) ||
                !kit::isNumber(f[7]))
                return PointFileMatch::No;
            ++points;
        }
    }
    return points > 0 ? PointFileMatch::Maybe : PointFileMatch::No;
}

} // namespace site

void CSiteWork::openNknFile(const wchar_t* path, ZcDbDatabase* db)
{
    site::readNkn(*this, path, db);
}
