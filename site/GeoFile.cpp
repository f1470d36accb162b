// GeoFile.cpp - Geodimeter label files: one labelled value a line, "5="
// the point number, "4=" the code, "37=", "38=" and "39=" the northing,
// easting and elevation; the elevation completes a point. Number and code
// hold until a later label changes them; other labels are ignored. A point
// whose number or code was on a line passed over is reported, not given
// the one before it, and so is a point left without its elevation (a 2-D
// point, "37=" and "38=" without "39=") when the next one begins, and an
// elevation given without a position ("39=" alone). A number longer than a
// survey point keeps is cut to its first 15 characters, and said.
#include "ReaderKit.h"

#include "HostWindow.h"
#include "PlainNumber.h"
#include "PointFileReaders.h"

namespace site {

namespace {

// The label of a line and its value: the text after the first '=' up to a
// further '=' or the end of the line, without blanks.
bool labelOf(std::string_view line, std::string_view& label, std::string_view& value)
{
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return false;
    label = kit::trim(line.substr(0, eq));
    std::string_view rest = line.substr(eq + 1);
    rest = rest.substr(0, rest.find('='));
    value = kit::trim(rest);
    return true;
}

void readGeo(PointFileRead& file)
{
    std::wstring number, code;
    bool generated = true;
    // A "5=" or "4=" line passed over for its length leaves the number or
    // the code unknown until the next such line: the points meanwhile are
    // reported rather than given the number or code before it.
    bool numberLost = false, codeLost = false;
    double north = 0, east = 0, elev = 0;
    bool hasNorth = false, hasEast = false, hasElev = false;
    int started = 0; // line where the point being gathered began
    // A point begun and not completed gives nothing: it is reported.
    auto abandon = [&] {
        if (hasNorth && hasEast)
            file.skipped(started, hostFormat(kMsgNoElevation, started));
        else if (hasNorth || hasEast)
            file.skipped(started);
        hasNorth = hasEast = hasElev = false;
        started = 0;
    };
    std::string_view line, label, val;
    while (file.next(line)) {
        for (const std::string& dropped : file.dropped()) {
            if (!labelOf(dropped, label, val))
                continue;
            if (label == "5")
                numberLost = true;
            else if (label == "4")
                codeLost = true;
            else if (label == "37" || label == "38" || label == "39")
                hasNorth = hasEast = hasElev = false;
        }
        if (kit::isBlank(line) || !labelOf(line, label, val))
            continue;
        if (label == "5") {
            abandon();
            generated = val.empty();
            // A number longer than a point keeps is cut when its point is made, and said.
            number = file.text(val);
            numberLost = false;
        } else if (label == "4") {
            code = file.text(val);
            codeLost = false;
        } else if (label == "37" || label == "38" || label == "39") {
            double v = 0.0;
            const bool cut = !val.empty() && file.cutAtEnd(line, val);
            if (cut || (!val.empty() && !qv::text::readPlainNumber(val, v))) {
                // A coordinate that is not a number, or that the end of
                // the file may have cut, spoils the point.
                if (cut)
                    file.skipped(file.lineNumber(), hostFormat(kMsgCutAtEnd, file.lineNumber()));
                else
                    file.skipped(file.lineNumber());
                hasNorth = hasEast = hasElev = false;
                continue;
            }
            if (label == "37") {
                if (val.empty())
                    continue;
                abandon();
                north = v;
                hasNorth = true;
                hasEast = hasElev = false;
                started = file.lineNumber();
            } else if (label == "38") {
                if (val.empty())
                    continue;
                east = v;
                hasEast = true;
                if (!hasNorth)
                    started = file.lineNumber();
            } else {
                if (!val.empty()) {
                    elev = v;
                    hasElev = true;
                }
                if (hasNorth && hasEast && hasElev) {
                    if (numberLost || codeLost)
                        file.skipped(started);
                    else
                        file.add(east, north, elev, code,
                                 generated ? file.generatedNumber() : number);
                    hasNorth = hasEast = hasElev = false;
                    started = 0;
                } else if (hasNorth || hasEast) {
                    // The elevation of a point whose northing or easting
                    // was lost.
                    file.skipped(started);
                    hasNorth = hasEast = hasElev = false;
                    started = 0;
                } else if (hasElev) {
                    // An elevation without a position gives no point.
                    file.skipped(file.lineNumber(), hostFormat(kMsgNoPosition, file.lineNumber()));
                    hasElev = false;
                }
            }
        }
    }
    abandon();
}

} // namespace

const PointFileReader kGeoReader{.lineLimit = 127,
                                 .noFile = {kMsgNoFile, kCaptionError, 0},
                                 .failure = {},
                                 .outOfMemory = {},
                                 .pauseDisplay = true,
                                 .hold = PointFileLines::Hold::Whole,
                                 .read = readGeo};

PointFileMatch identifyGeo(std::string_view head)
{
    std::string storage;
    int coordinates = 0;
    for (std::string_view line : kit::headLines(head, storage)) {
        if (kit::isBlank(line))
            continue;
        std::string_view label, val;
        // Every line of the file is a numbered label.
        if (!labelOf(line, label, val) || label.empty() ||
            label.find_first_not_of("0123456789") != std::string_view::npos)
            return PointFileMatch::No;
        if (label == "37" || label == "38" || label == "39")
            ++coordinates;
    }
    return coordinates > 0 ? PointFileMatch::Yes : PointFileMatch::No;
}

} // namespace site

void CSiteWork::openGeoFile(const wchar_t* path, ZcDbDatabase* db)
{
    site::readPointFileAs(L"GEO", *this, path, db);
}
