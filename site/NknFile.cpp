// NknFile.cpp - NKN coordinate exports: a header line, then one
// comma-separated record a line, type 3 being a point: "1,3,12,4,MH,
// 200.0,100.0,10.0" (not used, type, two fields not used, code, northing,
// easting, elevation). Points are numbered by the running count.
//
// Fields keep their places: an empty code is an empty fifth field, wherever
// the comma before it falls.
#include "ReaderKit.h"

#include "PlainNumber.h"
#include "PointFileReaders.h"

namespace site {

namespace {

bool isPointRecord(const std::vector<std::string_view>& f)
{
    // The type field holds the whole number 3.
    double type = 0.0;
    return f.size() >= 2 && qv::text::readPlainNumber(f[1], type) && type == 3.0;
}

void readNkn(PointFileRead& file)
{
    std::string_view line;
    file.next(line); // the header
    while (file.next(line)) {
        // A failure while one line is handled passes over to the next.
        file.guardLine([&] {
            if (kit::isBlank(line))
                return true;
            const std::vector<std::string_view> f = kit::splitKeep(line, ',');
            // Records of other types are no points; a record without a type
            // is no record.
            if (f.size() < 2 || !kit::isNumber(f[1])) {
                file.skipped(file.lineNumber());
                return true;
            }
            if (!isPointRecord(f))
                return true;
            double v[3];
            if (f.size() >= 8 && file.cutAtEnd(line, f[7])) {
                file.skipped(file.lineNumber(), hostFormat(kMsgCutAtEnd, file.lineNumber()));
                return true;
            }
            if (f.size() < 8 || !qv::text::readPlainNumber(f[5], v[0]) ||
                !qv::text::readPlainNumber(f[6], v[1]) || !qv::text::readPlainNumber(f[7], v[2])) {
                file.skipped(file.lineNumber());
                return true;
            }
            file.add(v[1], v[0], v[2], file.text(kit::trim(f[4])), file.generatedNumber());
            return true;
        });
    }
}

} // namespace

const PointFileReader kNknReader{.lineLimit = 127,
                                 .noFile = {kMsgNoFile, kCaptionError, 0},
                                 .failure = {},
                                 .outOfMemory = {},
                                 .pauseDisplay = true,
                                 .hold = PointFileLines::Hold::Whole,
                                 .read = readNkn};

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
    site::readPointFileAs(L"NKN", *this, path, db);
}
