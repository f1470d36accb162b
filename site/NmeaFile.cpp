// NmeaFile.cpp - NMEA "$GPLLQ" sentences (local grid position and quality):
// time, date, easting "M", northing "M", quality, satellites, precision,
// height "M" and the checksum, which is not tested. The points have
// neither code nor number of their own. A sentence in other units than
// metres gives no point and is reported, as the suite works in metres.
//
// Empty fields keep their places: a receiver leaves a field empty when it
// has no value, and closing the gap would read the next field in its place.
#include "ReaderKit.h"

#include "PlainNumber.h"
#include "PointFileReaders.h"

namespace site {

namespace {

bool unitIsMetre(std::string_view field)
{
    const std::string_view t = kit::trim(field);
    return !t.empty() && (t[0] == 'M' || t[0] == 'm');
}

bool isSentence(std::string_view line)
{
    return qv::text::startsWithNoCase(line, "$GPLLQ");
}

enum class Sentence { Position, OtherUnit, Broken };

// The position of a sentence: Broken when a field is missing or a
// coordinate is not a number, OtherUnit when a unit is not the metre.
Sentence positionOf(std::string_view line, double& east, double& north, double& height)
{
    const std::vector<std::string_view> f = kit::splitKeep(line, ',');
    if (f.size() < 12)
        return Sentence::Broken;
    for (std::size_t k : {1u, 2u, 4u, 6u, 7u, 8u, 9u, 11u})
        if (kit::isBlank(f[k]))
            return Sentence::Broken;
    if (!qv::text::readPlainNumber(f[3], east) || !qv::text::readPlainNumber(f[5], north) ||
        !qv::text::readPlainNumber(f[10], height))
        return Sentence::Broken;
    if (!unitIsMetre(f[4]) || !unitIsMetre(f[6]) || !unitIsMetre(f[11]))
        return Sentence::OtherUnit;
    return Sentence::Position;
}

void readLlq(PointFileRead& file)
{
    std::string_view line;
    while (file.next(line)) {
        if (!isSentence(line))
            continue;
        double e = 0, n = 0, h = 0;
        const Sentence read = positionOf(line, e, n, h);
        if (read == Sentence::Broken)
            file.skipped(file.lineNumber());
        else if (read == Sentence::OtherUnit)
            file.skipped(file.lineNumber(), hostFormat(kMsgNotMetresLine, file.lineNumber()));
        if (read != Sentence::Position)
            continue;
        file.add(e, n, h, L"", L"", kNoCodeLayer, false);
    }
}

} // namespace

// A file that cannot be opened reads as nothing; the display keeps updating
// while the sentences are read.
const PointFileReader kLlqReader{.lineLimit = 1023,
                                 .noFile = {},
                                 .failure = {},
                                 .outOfMemory = {},
                                 .pauseDisplay = false,
                                 .hold = PointFileLines::Hold::Whole,
                                 .read = readLlq};

PointFileMatch identifyLlq(std::string_view head)
{
    std::string storage;
    for (std::string_view line : kit::headLines(head, storage))
        if (isSentence(line))
            return PointFileMatch::Yes;
    return PointFileMatch::No;
}

} // namespace site

void CSiteWork::openNmeaLlq(const wchar_t* path, ZcDbDatabase* db)
{
    site::readPointFileAs(L"NMEA-LLQ", *this, path, db);
}
