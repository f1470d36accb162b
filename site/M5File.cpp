// M5File.cpp - Trimble (Zeiss) M5 records: "For M5|Adr 00012|" and four
// blocks separated by '|', the point identification (a two-letter type and
// the code) and three values, each a type letter, the value and its unit.
//
// The blocks are read between their separators rather than at fixed
// places: the address is right-justified in its five places after "Adr "
// and the type letters of the values may stand in either of their two
// places, so reading at one fixed column would misread the records of
// some instruments.
#include "ReaderKit.h"

#include "CatchReport.h"
#include "PointFileFrame.h"
#include "PointFileReaders.h"

namespace site {

namespace {

using kit::InstrumentRead;

// A value block: its type letter (the first one of its two type places)
// and its value.
bool valueOf(std::string_view block, char& letter, double& value)
{
    const std::string_view type = kit::trim(block.substr(0, 2));
    if (type.empty())
        return false;
    letter = static_cast<char>(type[0] >= 'a' && type[0] <= 'z' ? type[0] - 'a' + 'A' : type[0]);
    bool found = false;
    value = kit::number(block.substr(std::min<std::size_t>(2, block.size())), &found);
    return found;
}

enum class M5Line { Point, NoPoint, Broken };

// Reads a record; Broken for a record cut short, NoPoint for the records
// of other kinds.
M5Line readRecord(std::string_view line, InstrumentRead& file)
{
    const std::vector<std::string_view> blocks = kit::splitKeep(line, '|');
    char letters[3] = {0, 0, 0};
    double values[3] = {0, 0, 0};
    int read = 0;
    for (std::size_t k = 0; k < 3; ++k) {
        if (k + 3 >= blocks.size())
            break;
        char letter = 0;
        double v = 0;
        const bool found = valueOf(blocks[k + 3], letter, v);
        if (found) {
            letters[k] = letter;
            values[k] = v;
            ++read;
        }
    }
    // A record cut short: a value block missing, or the last one shorter
    // than its places without the separator that closes it.
    const bool closed = blocks.size() >= 7;
    if (blocks.size() < 6 || (!closed && blocks[5].size() < 22))
        return M5Line::Broken;
    const std::string triple(letters, 3);
    double north = 0, east = 0;
    if (read == 3 && (triple == "NEZ" || triple == "XYZ")) {
        north = values[0];
        east = values[1];
    } else if (read == 3 && (triple == "ENZ" || triple == "YXZ")) {
        east = values[0];
        north = values[1];
    } else {
        return M5Line::NoPoint;
    }
    std::wstring number;
    if (blocks.size() > 1 && kit::startsWithNoCase(kit::trim(blocks[1]), "Adr"))
        number = kit::toWide(kit::trim(kit::trim(blocks[1]).substr(3)));
    if (number.empty())
        number = file.generatedNumber();
    // The code: the 20 places after the block's type and its two blanks.
    std::wstring code;
    if (blocks.size() > 2 && blocks[2].size() > 4)
        code = kit::toWide(kit::trim(blocks[2].substr(4, 20)));
    file.add(east, north, values[2], code, number);
    return M5Line::Point;
}

PointFileReadResult readM5(CSiteWork& site, const wchar_t* path, ZcDbDatabase* db)
{
    InstrumentRead file(site, db);
    if (!file.open(path, 255, InstrumentRead::LongLine::Skip)) {
        InstrumentRead::box(kMsgNoFile, kCaptionError, 0);
        return file.result();
    }
    try {
        std::string_view line;
        while (file.next(line)) {
            if (kit::isBlank(line))
                continue;
            if (kit::startsWithNoCase(line, "End"))
                break;
            if (!kit::startsWithNoCase(line, "For M5"))
                continue;
            if (readRecord(line, file) == M5Line::Broken)
                file.skipped(file.lineNumber());
        }
    } catch (...) {
        qvReportCaught(L"CSiteWork::openTrimbleM5File");
        file.problem(file.lineNumber(), hostFormat(kit::kMsgReadStopped, file.lineNumber()));
    }
    return file.finish();
}

} // namespace

PointFileReadResult readM5File(CSiteWork& s, const wchar_t* path, ZcDbDatabase* db)
{
    return readM5(s, path, db);
}

PointFileMatch identifyM5(std::string_view head)
{
    std::string storage;
    for (std::string_view line : kit::headLines(head, storage))
        if (kit::startsWithNoCase(line, "For M5|"))
            return PointFileMatch::Yes;
    return PointFileMatch::No;
}

} // namespace site

void CSiteWork::openTrimbleM5File(const wchar_t* path, ZcDbDatabase* db)
{
    site::readM5(*this, path, db);
}
