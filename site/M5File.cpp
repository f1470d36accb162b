// M5File.cpp - Trimble (Zeiss) M5 records: "For M5|Adr 00012|" and four
// blocks separated by '|', the point identification (a two-letter type and
// the code) and three values, each a type letter, the value and its unit.
//
// The blocks are read between their separators rather than at fixed
// places: the address is right-justified in its five places after "Adr "
// and the type letters of the values may stand in either of their two
// places, so reading at one fixed column would misread the records of
// some instruments. A coordinate record that holds the plane coordinates
// alone, or the elevation alone, gives no point and is reported, as a GEO
// file's 2-D point and lone elevation are.
#include "ReaderKit.h"

#include "HostFormat.h"
#include "PlainNumber.h"
#include "PointFileReaders.h"

namespace site {

namespace {

// A value block: its type letter (the first one of its two type places)
// and its value, the first word after them (the unit follows). found is
// false when that word is no number; field is the word.
char letterOf(std::string_view block)
{
    const std::string_view type =
        kit::trim(block.substr(0, std::min<std::size_t>(2, block.size())));
    if (type.empty())
        return 0;
    return static_cast<char>(type[0] >= 'a' && type[0] <= 'z' ? type[0] - 'a' + 'A' : type[0]);
}

std::string_view valueWord(std::string_view block)
{
    const std::string_view rest = block.substr(std::min<std::size_t>(2, block.size()));
    const std::size_t b = rest.find_first_not_of(" \t");
    if (b == std::string_view::npos)
        return {};
    const std::size_t e = rest.find_first_of(" \t", b);
    return rest.substr(b, e == std::string_view::npos ? std::string_view::npos : e - b);
}

enum class M5Line { Point, NoPoint, Broken, NoElevation, NoPosition };

// Reads a record; Broken for a record cut short or whose coordinates are
// no numbers, NoElevation for a record of the two plane coordinates alone
// and NoPosition for one of the elevation alone (both give no point, as in
// a GEO file), NoPoint for the records of other kinds.
M5Line readRecord(std::string_view line, PointFileRead& file)
{
    const std::vector<std::string_view> blocks = kit::splitKeep(line, '|');
    // A record cut short: a value block missing, or the last one shorter
    // than its places without the separator that closes it.
    const bool closed = blocks.size() >= 7;
    if (blocks.size() < 6 || (!closed && blocks[5].size() < 22))
        return M5Line::Broken;
    char letters[3] = {0, 0, 0};
    std::string_view words[3];
    for (std::size_t k = 0; k < 3; ++k) {
        letters[k] = letterOf(blocks[k + 3]);
        words[k] = valueWord(blocks[k + 3]);
    }
    const std::string triple(letters, 3);
    const bool northFirst = triple == "NEZ" || triple == "XYZ";
    if (!northFirst && triple != "ENZ" && triple != "YXZ") {
        // A coordinate record whose other values are blank.
        const std::string plane = triple.substr(0, 2);
        if (letters[2] == 0 && (plane == "NE" || plane == "XY" || plane == "EN" || plane == "YX"))
            return M5Line::NoElevation;
        if (letters[0] == 0 && letters[1] == 0 && letters[2] == 'Z')
            return M5Line::NoPosition;
        return M5Line::NoPoint;
    }
    double values[3] = {0, 0, 0};
    for (std::size_t k = 0; k < 3; ++k)
        if (!qv::text::readPlainNumber(words[k], values[k]))
            return M5Line::Broken;
    if (file.cutAtEnd(line, words[2]))
        return M5Line::Broken;
    const double north = northFirst ? values[0] : values[1];
    const double east = northFirst ? values[1] : values[0];
    std::wstring number;
    if (blocks.size() > 1 && qv::text::startsWithNoCase(kit::trim(blocks[1]), "Adr"))
        number = file.text(kit::trim(kit::trim(blocks[1]).substr(3)));
    if (number.empty())
        number = file.generatedNumber();
    // The code: the 20 places after the block's type and its two blanks.
    std::wstring code;
    if (blocks.size() > 2 && blocks[2].size() > 4)
        code = file.text(kit::trim(blocks[2].substr(4, 20)));
    file.add(east, north, values[2], code, number);
    return M5Line::Point;
}

void readM5(PointFileRead& file)
{
    std::string_view line;
    while (file.next(line)) {
        if (kit::isBlank(line))
            continue;
        if (qv::text::startsWithNoCase(line, "End")) {
            file.endOfData();
            break;
        }
        if (!qv::text::startsWithNoCase(line, "For M5"))
            continue;
        switch (readRecord(line, file)) {
        case M5Line::Broken:
            file.skipped(file.lineNumber());
            break;
        case M5Line::NoElevation:
            file.skipped(file.lineNumber(), hostFormat(kMsgNoElevation, file.lineNumber()));
            break;
        case M5Line::NoPosition:
            file.skipped(file.lineNumber(), hostFormat(kMsgNoPosition, file.lineNumber()));
            break;
        case M5Line::Point:
        case M5Line::NoPoint:
            break;
        }
    }
}

} // namespace

const PointFileReader kM5Reader{.lineLimit = 255,
                                .noFile = {kMsgNoFile, kCaptionError, 0},
                                .failure = {},
                                .outOfMemory = {},
                                .pauseDisplay = true,
                                .hold = PointFileLines::Hold::Whole,
                                .read = readM5};

PointFileMatch identifyM5(std::string_view head)
{
    std::string storage;
    for (std::string_view line : kit::headLines(head, storage))
        if (qv::text::startsWithNoCase(line, "For M5|"))
            return PointFileMatch::Yes;
    return PointFileMatch::No;
}

} // namespace site

void CSiteWork::openTrimbleM5File(const wchar_t* path, ZcDbDatabase* db)
{
    site::readPointFileAs(L"M5", *this, path, db);
}
