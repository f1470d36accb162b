// TinySect.cpp - the small section sheets: the station list and value ranges
// of a section file, the points of one station with its centre-line point,
// and the drawing of the sheet.
//
// The sheet reads the file once for its stations, once for its ranges and
// once more for the points of all stations together; reading each station
// from the start of the file, as ReadESC does for one, would make the sheet
// of a long file quadratic in its length.
#include "CTinySect.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "CatchReport.h"
#include "DNXUtil.h"
#include "DnxPrivate.h"
#include "DraftingMessages.h"
#include "HostFormat.h"
#include "HostWindow.h"
#include "ProgressMeterGuard.h"
#include "QVTypes.h"
#include "SectionFile.h"
#include "ZcEd.h"

using sections::LineKind;
using sections::Reader;
using sections::SectionFileReader;
using sections::SectionLine;

namespace {

// Two chainages closer than this are one station of the sheets.
constexpr double kStationTolerance = 0.001;

constexpr const wchar_t* kStationLayer = L"_STA";
constexpr const wchar_t* kLevelLayer = L"_GL";

// Opens a section file for the sheets; false after the message box when it
// cannot be opened, after the message naming its encoding when it is UTF-16
// text, and silently without a header.
bool openSheetFile(SectionFileReader& file, const CString& path)
{
    switch (file.open(path.GetString())) {
    case SectionFileReader::Open::CannotOpen:
        AfxMessageBox(dnxmsg::kMsgSectionFileOpenError, MB_OK);
        return false;
    case SectionFileReader::Open::Utf16:
        sections::reportUtf16(path.GetString(), file.utf16());
        return false;
    case SectionFileReader::Open::NoHeader:
        return false;
    case SectionFileReader::Open::Ok:
        break;
    }
    return true;
}

// A scale divides every offset or elevation: 0, or no number, would put
// the whole sheet at infinity. Says so when it would.
bool usableScales(double hScale, double vScale)
{
    const auto usable = [](double v) { return v != 0.0 && std::isfinite(v); };
    if (usable(hScale) && usable(vScale))
        return true;
    zcutPrintf(dnxmsg::kSheetBadScale, hScale, vScale);
    return false;
}

struct StationPoints {
    std::vector<double> offsets, elevations, values3, values4;
};

// The points of each of the sorted stations in one pass: a block belongs to
// every station within the tolerance of its station line and ends at the
// next station line. False when the file gives no points at all (cannot be
// opened or has no header).
bool collectPoints(const CString& path, const std::vector<double>& stations,
                   std::vector<StationPoints>& out)
{
    out.assign(stations.size(), StationPoints());
    SectionFileReader file(Reader::Sheets);
    if (!openSheetFile(file, path))
        return false;
    std::size_t first = 0, last = 0; // the stations of the current block
    SectionLine line;
    while (file.next(line)) {
        if (line.kind == LineKind::Station) {
            const double c = line.chainage;
            first = static_cast<std::size_t>(
                std::lower_bound(stations.begin(), stations.end(), c - kStationTolerance) -
                stations.begin());
            while (first < stations.size() && !(std::fabs(stations[first] - c) < kStationTolerance))
                ++first;
            last = first;
            while (last < stations.size() && std::fabs(stations[last] - c) < kStationTolerance)
                ++last;
            continue;
        }
        if (line.kind != LineKind::Point || first == last)
            continue;
        const double* v = line.values;
        if (sections::isNoValuePoint(Reader::Sheets, v[0], v[1]))
            continue;
        for (std::size_t k = first; k < last; ++k) {
            out[k].offsets.push_back(v[0]);
            out[k].elevations.push_back(v[1]);
            out[k].values3.push_back(v[2]);
            out[k].values4.push_back(v[3]);
        }
    }
    return true;
}

// The centre-line point of a station's points (see ReadESC); the caller's
// values stay when there is none.
void findCentreLine(const std::vector<double>& offsets, const std::vector<double>& elevations,
                    double& clOffset, double& clElevation)
{
    const std::size_t n = offsets.size();
    for (std::size_t i = 0; i < n; ++i) {
        const double o = offsets[i], e = elevations[i];
        if (o == 0.0) {
            clOffset = 0.0;
            clElevation = e;
            return;
        }
        if (i == 0)
            continue;
        const double o0 = offsets[i - 1], e0 = elevations[i - 1];
        // A station may be written from either side: a change of side in
        // both directions crosses the centre line.
        if (!((o0 < 0.0 && o > 0.0) || (o0 > 0.0 && o < 0.0)))
            continue;
        // The fraction first: o0 and o lie on both sides of 0, so it is
        // within [0, 1], and the product of two far values cannot overflow
        // where the centre line itself lies between two finite elevations.
        double z = e0;
        if (std::fabs(o - o0) >= 1e-7) {
            const double t = (0.0 - o0) / (o - o0);
            z = e0 + (e - e0) * t;
            if (!std::isfinite(z))
                z = (1.0 - t) * e0 + t * e;
        }
        if (!std::isfinite(z) || sections::isNoValuePoint(Reader::Sheets, 0.0, z))
            continue;
        clOffset = 0.0;
        clElevation = z;
        return;
    }
    if (n == 0)
        return;
    if (offsets.front() < 0.0 && offsets.back() < 0.0) {
        clOffset = offsets.back();
        clElevation = elevations.back();
    } else if (offsets.front() > 0.0 && offsets.back() > 0.0) {
        clOffset = offsets.front();
        clElevation = elevations.front();
    }
}

} // namespace

int CTinySect::SetStaList()
{
    if (FileName.IsEmpty())
        return 0;
    NStations = 0;
    StaList.clear();
    (void)GetStaFromESC(FileName);
    NStations = static_cast<int>(StaList.size());
    if (StaList.size() > 1)
        std::sort(StaList.begin(), StaList.end());
    return 1;
}

int CTinySect::GetStaFromESC(CString path)
{
    SectionFileReader file(Reader::Sheets);
    if (!openSheetFile(file, path))
        return 0;
    SectionLine line;
    while (file.next(line)) {
        if (line.kind != LineKind::Station)
            continue;
        const double c = line.chainage;
        const bool listed = std::any_of(StaList.begin(), StaList.end(), [c](double s) {
            return std::fabs(s - c) < kStationTolerance;
        });
        if (!listed)
            StaList.push_back(c);
    }
    // The station list is the first reading of a sheet's file: it tells of
    // every line the sheet cannot read, so that the later readings of the
    // same file need not repeat it.
    sections::reportFaults(path.GetString(), file.faults());
    return 1;
}

int CTinySect::SetMinMax()
{
    if (FileName.IsEmpty())
        return 0;
    MaxOff = MaxZ = MinOff = MinZ = 0.0;
    (void)GetMinMaxFromESC(FileName);
    return 1;
}

int CTinySect::GetMinMaxFromESC(CString path)
{
    SectionFileReader file(Reader::Sheets);
    if (!openSheetFile(file, path))
        return 0;
    SectionLine line;
    while (file.next(line)) {
        // Points under no station are drawn nowhere, but they are the
        // file's points: the ranges take them in.
        const bool orphan =
            line.kind == LineKind::Unreadable && line.fault == sections::Fault::NoStation;
        if (line.kind != LineKind::Point && !orphan)
            continue;
        const double o = line.values[0], e = line.values[1];
        if (sections::isNoValuePoint(Reader::Sheets, o, e))
            continue;
        MinOff = std::min(MinOff, o);
        MinZ = std::min(MinZ, e);
        MaxOff = std::max(MaxOff, o);
        MaxZ = std::max(MaxZ, e);
    }
    return 1;
}

int CTinySect::SetLayer()
{
    try {
        EscLayer = L"_ESC";
        ClLayer = L"_CLN";
        ZcDbObjectId id;
        ZcDbDatabase* db = qv::db::workingDb();
        if (DNXUtil::createLayer(EscLayer, 1, id, db) != 0 ||
            DNXUtil::createLayer(ClLayer, 7, id, db) != 0)
            return 0;
        return 1;
    } catch (...) {
        qv::report::caught(L"CTinySect::SetLayer");
        return 0;
    }
}

int CTinySect::ReadESC(CString path, double station, std::vector<double>& offsets,
                       std::vector<double>& elevations, std::vector<double>& values3,
                       std::vector<double>& values4, double& clOffset, double& clElevation)
{
    std::vector<StationPoints> points;
    if (!collectPoints(path, {station}, points))
        return 0;
    StationPoints& p = points.front();
    offsets = std::move(p.offsets);
    elevations = std::move(p.elevations);
    values3 = std::move(p.values3);
    values4 = std::move(p.values4);
    findCentreLine(offsets, elevations, clOffset, clElevation);
    return static_cast<int>(offsets.size());
}

void CTinySect::DrawAStaESC(std::vector<double> offsets, std::vector<double> elevations,
                            double clOffset, double clElevation, double sheetX, double sheetY,
                            double offsetOrigin, double elevationOrigin, double& minOffset,
                            double& minElevation, double& maxOffset, double& maxElevation,
                            int drawMark, int mirror, int design)
{
    ZcDbDatabase* db = qv::db::workingDb();
    const std::size_t n = std::min(offsets.size(), elevations.size());
    if (n == 0 || !usableScales(HScale, VScale))
        return;
    std::vector<TPolyVertex> vertices;
    vertices.reserve(n);
    bool finite = true;
    for (std::size_t i = 0; i < n; ++i) {
        const double o = mirror ? -offsets[i] : offsets[i];
        const double e = elevations[i];
        vertices.emplace_back((o - offsetOrigin) / HScale + sheetX,
                              (e - elevationOrigin) / VScale + sheetY, 0.0, 0.0);
        finite = finite && std::isfinite(vertices.back().x) && std::isfinite(vertices.back().y);
        minOffset = std::min(minOffset, o);
        maxOffset = std::max(maxOffset, o);
        minElevation = std::min(minElevation, e);
        maxElevation = std::max(maxElevation, e);
    }
    // The mark belongs to the section: a mirrored section has it mirrored.
    const double cl = mirror ? -clOffset : clOffset;
    const double x = (cl - offsetOrigin) / HScale + sheetX;
    const double yc = (clElevation - elevationOrigin) / VScale + sheetY;
    if (!finite || (drawMark && !(std::isfinite(x) && std::isfinite(yc)))) {
        zcutPrintf(dnxmsg::kSheetTooLarge);
        return;
    }
    if (n >= 2)
        (void)DNXUtil::createPolyline(vertices, 0, EscLayer, srcXSectGround, nullptr, nullptr,
                                      nullptr, db);
    if (!drawMark)
        return;
    (void)DNXUtil::createLine(x, yc - ClTick / 2.0, 0.0, x, yc + ClTick / 2.0, 0.0, ClLayer,
                              design ? srcXSectDesign : srcXSectGround, nullptr, nullptr, nullptr,
                              db);
}

void CTinySect::Draw(double x0, double y0)
{
    ProgressMeterGuard meter;
    try {
        DNXUtil::setUndoMark();
        if (FileName.IsEmpty())
            return;
        if (NStations < 1 && SetStaList() == 0) {
            zcutPrintf(dnxmsg::kSheetNoStationList);
            return;
        }
        if (NStations < 1) {
            zcutPrintf(dnxmsg::kSheetStationListEmpty);
            return;
        }
        if (MaxOff == 0.0 && MinOff == 0.0 && MaxZ == 0.0 && MinZ == 0.0 && SetMinMax() == 0) {
            zcutPrintf(dnxmsg::kSheetNoRanges);
            return;
        }
        // Refused before anything is made: a sheet that cannot be placed
        // must not leave empty layers behind and say nothing.
        if (!usableScales(HScale, VScale))
            return;
        const double rowStep = (MaxZ - MinZ) / VScale + RowGap;
        const double colStep = (MaxOff - MinOff) / HScale + ColGap;
        if (!std::isfinite(rowStep) || !std::isfinite(colStep)) {
            zcutPrintf(dnxmsg::kSheetTooLarge);
            return;
        }
        (void)SetLayer();
        ZcDbDatabase* db = qv::db::workingDb();
        ZcDbObjectId id;
        (void)DNXUtil::createLayer(kStationLayer, 7, id, db);
        (void)DNXUtil::createLayer(kLevelLayer, 7, id, db);
        meter.start();

        // StaList is the caller's to set; the points are gathered for it in
        // ascending order and handed out in the list's own order.
        const int count = std::min<int>(NStations, static_cast<int>(StaList.size()));
        std::vector<double> stations(StaList.begin(), StaList.begin() + count);
        std::vector<double> sorted = stations;
        std::sort(sorted.begin(), sorted.end());
        std::vector<StationPoints> points;
        if (!collectPoints(FileName, sorted, points))
            return;

        double x = x0, y = y0;
        int row = 0, column = 0;
        for (int i = 0; i < count; ++i) {
            meter.setProgress(i, count);
            const double s = stations[static_cast<std::size_t>(i)];
            const std::size_t k = static_cast<std::size_t>(
                std::lower_bound(sorted.begin(), sorted.end(), s) - sorted.begin());
            StationPoints& p = points[k];
            double clOffset = 0.0, clElevation = sections::kNoValue;
            findCentreLine(p.offsets, p.elevations, clOffset, clElevation);
            if (p.offsets.empty() || clElevation == sections::kNoValue)
                continue;
            if (!std::isfinite(x) || !std::isfinite(y)) {
                zcutPrintf(dnxmsg::kSheetTooLarge);
                break;
            }
            double minO = 0.0, minE = 0.0, maxO = 0.0, maxE = 0.0;
            DrawAStaESC(p.offsets, p.elevations, clOffset, clElevation, x, y, MinOff, clElevation,
                        minO, minE, maxO, maxE, 1, 0, 0);

            // Labels at world points, as the lines are: the sheet stays
            // whole whatever user coordinate system is current.
            const double lx = (clOffset - MinOff) / HScale + x;
            const double staAt[3] = {lx, y - 3.0 * StaTextHeight - 2.0 * GLTextHeight, 0.0};
            const double glAt[3] = {lx, y - 3.0 * StaTextHeight - 4.0 * GLTextHeight, 0.0};
            (void)dnx::createTextAt(staAt, hostFormat(L"STA %.3f", s).c_str(), StaTextHeight, 0.0,
                                    0, 0, kStationLayer, nullptr, 256, srcXSectGround, nullptr,
                                    nullptr, nullptr, nullptr, db);
            (void)dnx::createTextAt(glAt, hostFormat(L"GL %.3f", clElevation).c_str(), GLTextHeight,
                                    0.0, 0, 0, kLevelLayer, nullptr, 256, srcXSectGround, nullptr,
                                    nullptr, nullptr, nullptr, db);

            y += rowStep;
            if (++row >= Rows) {
                row = 0;
                y = y0;
                x += colStep;
                if (++column >= Cols) {
                    column = 0;
                    x += PageGap - ColGap;
                }
            }
        }
        (void)zcedCommand(RTSTR, L"_ZOOM", RTSTR, L"E", RTNONE);
    } catch (...) {
        qv::report::caught(L"CTinySect::Draw");
    }
}

void CTinySect::R2S(double sheetOriginX, double sheetOriginY, double realOriginX,
                    double realOriginY, double factorX, double factorY, double realX, double realY,
                    double& sheetX, double& sheetY) const
{
    sheetX = (realX - realOriginX) * factorX + sheetOriginX;
    sheetY = (realY - realOriginY) * factorY + sheetOriginY;
}

void CTinySect::S2R(double sheetOriginX, double sheetOriginY, double realOriginX,
                    double realOriginY, double factorX, double factorY, double sheetX,
                    double sheetY, double& realX, double& realY) const
{
    realX = (sheetX - sheetOriginX) / factorX + realOriginX;
    realY = (sheetY - sheetOriginY) / factorY + realOriginY;
}

CTinySect* CreateCTinySect()
{
    return new (std::nothrow) CTinySect();
}

void DeleteCTinySect(CTinySect* sheet)
{
    delete sheet;
}
