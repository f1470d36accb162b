// NezFile.cpp - the plain coordinate lists: NEZ (point number, northing,
// easting, elevation, code), its comma-separated form CSV, and ENZ (easting
// before northing); closeNez.
//
// A line is read by the rule of PointFileText.h, which the terrain
// library's point files share: a list may start without point numbers, a
// header line or a line whose coordinates are missing or no numbers is
// reported and passed over, and comment and blank lines are skipped
// everywhere (a blank line used to end the reading and silently drop the
// rest of the file). Whether the list has a number column, lines taken
// across the file decide together before the reading, and where they cannot
// tell, the lines that could be read the other way are named once at the
// end. A log (record kinds where the numbers stand, further records where
// the codes stand) is another kind of file, and is refused before it leaves
// a point or a layer.
#include "PointFileFrame.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "PointFileReaders.h"
#include "ReaderKit.h"
#include "HostWindow.h"
#include "SiteUtil.h"
#include "ZcEd.h"

namespace {

enum class Axis { NorthFirst, EastFirst };

// Running out of memory while a point is listed ends the read; any other
// failure while one line is handled skips that line.
void readCoordinateList(site::PointFileRead& file, Axis axis)
{
    const site::NezLayoutVote vote = site::voteNezLayout(file.lines());
    if (vote.isLog()) {
        file.stop(0, site::notAListMessage(vote));
        file.box(site::kMsgBadFormat, site::kCaptionError, MB_ICONERROR);
        return;
    }
    file.startProgress();
    CSiteWork& site = file.site();
    ZcDbDatabase* db = file.db();
    const bool toList = site::isWorkingDatabase(db);
    site::PointLister lister(site);
    // Open for the whole file; nothing else opens the model space meanwhile.
    site::ModelSpaceAppender space(
        db != nullptr ? db : zcdbHostApplicationServices()->workingDatabase());
    site::NezListShape shape = vote.shape();
    site::NezLayoutDoubts doubts;
    site::DecimalCommaLines decimalCommas;
    site::NezLine<wchar_t> parts;
    site::CutLineWatch cut;
    std::wstring line;
    // The layer of each code met (the empty code's is NOCODE), made once and
    // then set by its id. The key, the code itself, is handed on as the
    // point's code: a line costs no new text for its code or layer.
    struct CodeLayer {
        std::wstring name;
        ZcDbObjectId id;
    };
    std::map<std::wstring, CodeLayer, std::less<>> layers;
    auto lastLayer = layers.end();
    std::wstring number;
    // Made once: a point's creation writes its handle here, and its listing
    // reads the handle and sets the index, nothing else.
    SurvPoint pt;
    // Whether the reading goes on after the line.
    auto readPoint = [&]() {
        const site::NezLineKind kind = site::readNezLine(line, shape, parts);
        switch (kind) {
        case site::NezLineKind::Comment:
        case site::NezLineKind::Blank:
            return true;
        case site::NezLineKind::DecimalComma:
            decimalCommas.note(file.lineNumber(), parts);
            return true;
        case site::NezLineKind::NoElevation:
            doubts.note(file.lineNumber(), parts.doubtful, parts.bothWays);
            [[fallthrough]];
        case site::NezLineKind::Header:
        case site::NezLineKind::NoCoordinates:
            file.skipped(file.lineNumber(), site::noPointMessage(file.lineNumber(), kind, parts,
                                                                 axis == Axis::EastFirst));
            return true;
        case site::NezLineKind::Point:
            doubts.note(file.lineNumber(), parts.doubtful, parts.bothWays);
            break;
        }
        if (parts.furtherRecord)
            file.codeHoldsRecord(file.lineNumber());
        if (cut.possiblyCut(parts, file.lineEnded()))
            file.problem(file.lineNumber(), hostFormat(site::kMsgPossiblyCut, file.lineNumber()));
        number.assign(file.keptNumber(parts.number));
        if (number.empty())
            number = std::to_wstring(file.created() + 1);
        const std::wstring_view code = site::ansiBytesPrefix(parts.code, 127);
        // A header that names the coordinates is followed.
        const bool eastFirst = shape.axes == site::NezAxes::Unknown
                                   ? axis == Axis::EastFirst
                                   : shape.axes == site::NezAxes::EastFirst;
        const double x = eastFirst ? parts.first : parts.second;
        const double y = eastFirst ? parts.second : parts.first;
        const double z = parts.elevation;

        // Points of one code mostly come one after another.
        auto layer = lastLayer;
        if (layer == layers.end() || layer->first != code)
            layer = layers.find(code);
        if (layer == layers.end()) {
            CodeLayer made{code.empty() ? std::wstring(kNoCodeLayer) : site::layerNameFor(code),
                           ZcDbObjectId()};
            // A layer that cannot be made here is made by the creators, which report their own
            // failure; its null id sends them to look for it by name.
            (void)SiteUtil::createLayer(made.name.c_str(), 7, made.id, nullptr, db);
            layer = layers.emplace(std::wstring(code), std::move(made)).first;
        }
        lastLayer = layer;
        ZcDbObjectId id;
        int attrib = 0;
        if (site::createPointOnLayer(site, x, y, z, layer->second.name.c_str(), layer->second.id,
                                     id, attrib, layer->first.c_str(), number.c_str(), pt.handle,
                                     db, &space) != 0) {
            file.stop(file.lineNumber(), hostFormat(site::kMsgCreateFailed, file.created()));
            return false;
        }
        if (toList)
            site::listMadePoint(lister, pt, id, &space);
        file.countCreated();
        return true;
    };
    // The point list is made room for once the first lines tell how long
    // the file's lines are: listing ten million points by halves would move
    // it twenty times and hold half as much again while it moves.
    constexpr int kMeasuredLines = 4096;
    while (file.next(line)) {
        if (toList && file.lineNumber() == kMeasuredLines && file.lines().position() > 0)
            lister.expect(static_cast<std::size_t>(double(file.lines().size()) /
                                                   double(file.lines().position()) *
                                                   kMeasuredLines * 1.02));
        file.updateProgress();
        if (zcedUsrBrk()) {
            file.result().stopped = true;
            break;
        }
        if (!file.guardLine(readPoint))
            break;
    }
    if (const std::wstring message = decimalCommas.message(); !message.empty())
        file.skippedTogether(decimalCommas.firstLine(), decimalCommas.count(), message);
    if (const std::wstring doubt = doubts.message(shape.layout, shape.settled); !doubt.empty())
        file.problem(doubts.firstLine(shape.settled), doubt);
}

} // namespace

// ---------------------------------------------------------------------------
// Readers of the registry.

namespace site {

namespace {

// NEZ and ENZ differ only in the order of the coordinates.
constexpr PointFileReader coordinateList(void (*read)(PointFileRead&))
{
    return {.lineLimit = 255,
            .noFile = {kMsgCannotOpenFile, nullptr, MB_ICONERROR},
            .failure = {},
            .outOfMemory = {kMsgOutOfMemoryStop, nullptr, MB_OK},
            .pauseDisplay = true,
            .hold = PointFileLines::Hold::Blocks,
            .read = read};
}

} // namespace

const PointFileReader kNezReader =
    coordinateList([](PointFileRead& file) { readCoordinateList(file, Axis::NorthFirst); });
const PointFileReader kEnzReader =
    coordinateList([](PointFileRead& file) { readCoordinateList(file, Axis::EastFirst); });

namespace {

// Whether the head reads as a coordinate list: a point line among its first
// lines, after at most a header or two; and whether it separates its fields
// by commas.
bool firstDataLine(std::string_view head, bool& commas)
{
    std::string storage;
    const std::vector<std::string_view> lines = kit::headLines(head, storage);
    NezLayoutVote vote;
    for (const std::string_view line : lines)
        if (!vote.add(line))
            break;
    if (vote.isLog())
        return false;
    NezListShape shape = vote.shape();
    NezLine<char> parts;
    int headers = 0;
    for (const std::string_view line : lines) {
        switch (readNezLine(line, shape, parts)) {
        case NezLineKind::Comment:
        case NezLineKind::Blank:
            continue;
        case NezLineKind::Header:
        case NezLineKind::NoCoordinates:
            if (++headers > 2)
                return false;
            continue;
        case NezLineKind::NoElevation:
        case NezLineKind::Point:
            commas = line.find(',') != std::string_view::npos;
            return true;
        case NezLineKind::DecimalComma:
            // A list written with decimal commas: its reader says so.
            commas = false;
            return true;
        }
    }
    return false;
}

} // namespace

PointFileMatch identifyNez(std::string_view head)
{
    bool commas = false;
    return firstDataLine(head, commas) && !commas ? PointFileMatch::Maybe : PointFileMatch::No;
}

PointFileMatch identifyCsv(std::string_view head)
{
    bool commas = false;
    return firstDataLine(head, commas) && commas ? PointFileMatch::Maybe : PointFileMatch::No;
}

PointFileMatch identifyEnz(std::string_view head)
{
    return identifyNez(head);
}

} // namespace site

int CSiteWork::openNez(const wchar_t* path, ZcDbDatabase* db)
{
    return site::readPointFileAs(L"NEZ", *this, path, db).status;
}

int CSiteWork::openEnz(const wchar_t* path, ZcDbDatabase* db)
{
    return site::readPointFileAs(L"ENZ", *this, path, db).status;
}

void CSiteWork::closeNez()
{
    pointHandles.clear();
    handleToIndex.clear();
    segments.clear();
    breakList.clear();
    pointFileName.Empty();
}
