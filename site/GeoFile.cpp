// GeoFile.cpp - Geodimeter label files: one labelled value a line, "5="
// the point number, "4=" the code, "37=", "38=" and "39=" the northing,
// easting and elevation; the elevation completes a point. Number and code
// hold until a later label changes them; other labels are ignored.
#include "ReaderKit.h"

#include "CatchReport.h"
#include "HostWindow.h"
#include "PointFileFrame.h"
#include "PointFileReaders.h"

namespace site {

namespace {

using kit::InstrumentRead;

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

PointFileReadResult readGeo(CSiteWork& site, const wchar_t* path, ZcDbDatabase* db)
{
    InstrumentRead file(site, db);
    if (!file.open(path, 127, InstrumentRead::LongLine::Skip)) {
        InstrumentRead::box(kMsgNoFile, kCaptionError, 0);
        return file.result();
    }
    std::wstring number, code;
    bool generated = true;
    double north = 0, east = 0, elev = 0;
    bool hasNorth = false, hasEast = false, hasElev = false;
    int started = 0; // line where the point being gathered began
    try {
        std::string_view line, label, val;
        while (file.next(line)) {
            if (kit::isBlank(line) || !labelOf(line, label, val))
                continue;
            if (label == "5") {
                hasNorth = hasEast = hasElev = false;
                generated = val.empty();
                number = kit::toWide(val).substr(0, 15);
            } else if (label == "4") {
                code = kit::toWide(val);
            } else if ((label == "37" || label == "38" || label == "39") && !val.empty() &&
                       !kit::isNumber(val)) {
                // A coordinate that is not a number spoils the point.
                file.skipped(file.lineNumber());
                hasNorth = hasEast = hasElev = false;
            } else if (label == "37") {
                if (val.empty())
                    continue;
                north = kit::number(val);
                hasNorth = true;
                hasEast = hasElev = false;
                started = file.lineNumber();
            } else if (label == "38") {
                if (val.empty())
                    continue;
                east = kit::number(val);
                hasEast = true;
            } else if (label == "39") {
                if (!val.empty()) {
                    elev = kit::number(val);
                    hasElev = true;
                }
                if (hasNorth && hasEast && hasElev) {
                    file.add(east, north, elev, code, generated ? file.generatedNumber() : number);
                    hasNorth = hasEast = hasElev = false;
                    started = 0;
                }
            }
        }
        // A point begun but not completed: the file was cut.
        if (hasNorth)
            file.skipped(started);
    } catch (...) {
        qvReportCaught(L"CSiteWork::openGeoFile");
        file.problem(file.lineNumber(), hostFormat(kit::kMsgReadStopped, file.lineNumber()));
    }
    return file.finish();
}

} // namespace

PointFileReadResult readGeoFile(CSiteWork& s, const wchar_t* path, ZcDbDatabase* db)
{
    return readGeo(s, path, db);
}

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
    site::readGeo(*this, path, db);
}
