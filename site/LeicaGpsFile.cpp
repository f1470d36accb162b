// LeicaGpsFile.cpp - Leica GPS measurement records: one comma-separated
// line a point, "number,northing,easting,elevation,..,MEAS,...", with the
// second code in field 20 and the code in field 21. Empty fields keep their
// places; only "MEAS" records are points.
#include "ReaderKit.h"

#include "PlainNumber.h"
#include "PointFileReaders.h"

namespace site {

namespace {

bool isMeasurement(const std::vector<std::string_view>& f)
{
    return f.size() >= 6 && qv::text::sameTextNoCase(kit::trim(f[5]), "MEAS");
}

void readGps(PointFileRead& file)
{
    std::string_view line;
    while (file.next(line)) {
        if (kit::isBlank(line))
            continue;
        const std::vector<std::string_view> f = kit::splitKeep(line, ',');
        if (!isMeasurement(f)) {
            // A record of another kind, or one cut before its kind.
            if (f.size() < 6)
                file.skipped(file.lineNumber());
            continue;
        }
        bool complete = f.size() >= 19;
        for (std::size_t k = 0; complete && k < 19; ++k)
            complete = !kit::isBlank(f[k]);
        double v[3];
        if (!complete || !qv::text::readPlainNumber(f[1], v[0]) ||
            !qv::text::readPlainNumber(f[2], v[1]) || !qv::text::readPlainNumber(f[3], v[2])) {
            file.skipped(file.lineNumber());
            continue;
        }
        const std::string_view code = f.size() > 20 ? kit::trim(f[20]) : std::string_view();
        const std::string_view second = f.size() > 19 ? kit::trim(f[19]) : std::string_view();
        // The second code stands in for a missing code, but only the code
        // names a layer.
        const std::wstring codeText = file.text(code.empty() ? second : code);
        file.add(v[1], v[0], v[2], codeText, file.text(kit::trim(f[0])),
                 code.empty() ? kNoCodeLayer : nullptr);
    }
}

} // namespace

// A file that cannot be opened reads as nothing.
const PointFileReader kLeicaGpsReader{.lineLimit = 1023,
                                      .noFile = {},
                                      .failure = {},
                                      .outOfMemory = {},
                                      .pauseDisplay = true,
                                      .hold = PointFileLines::Hold::Whole,
                                      .read = readGps};

PointFileMatch identifyLeicaGps(std::string_view head)
{
    std::string storage;
    int records = 0;
    for (std::string_view line : kit::headLines(head, storage)) {
        if (kit::isBlank(line))
            continue;
        const std::vector<std::string_view> f = kit::splitKeep(line, ',');
        if (isMeasurement(f) && f.size() >= 19)
            ++records;
        else if (f.size() < 6)
            return PointFileMatch::No;
    }
    return records > 0 ? PointFileMatch::Yes : PointFileMatch::No;
}

} // namespace site

void CSiteWork::openLeicaGps(const wchar_t* path, ZcDbDatabase* db)
{
    site::readPointFileAs(L"LEICA-GPS", *this, path, db);
}
