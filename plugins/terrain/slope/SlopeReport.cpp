// SlopeReport.cpp - MakeSlopeReport: the analysis drawing written out as
// slope.dwg, the report, calculation and analysis frames placed and filled,
// and the analysis drawing fitted into the analysis sheet.
//
// Where the report goes its own way:
// - The TIN lines drawn for the export are erased again on every way out,
//   not only after a complete export.
// - A write-block or save that fails is said on the command line and the
//   analysis drawing is then not inserted, so that an earlier slope.dwg is
//   never shown as this analysis.
// - The calculation pages follow the rows the frame offers, so that every
//   cell is on a page whatever the frame holds.
// - The printed scale is the scale the drawing is inserted at (1 : 1000 /
//   factor, the frames being drawn in millimetres and the analysis in
//   metres), also when it fits the sheet unscaled.
// - The analysis drawing is inserted from the drawing that was written to
//   slope.dwg, kept in memory, not read back from the file: the same
//   entities, without holding the whole terrain twice more (the file's text
//   and a second drawing) at a million points.
#include "SlopeCommands.h"

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "CDtm.h"
#include "COpenObject.h"
#include "CSiteWork.h"
#include "CSlopeManager.h"
#include "DtmMessages.h"
#include "HostCrt.h"
#include "HostWindow.h"
#include "SiteUtil.h"
#include "SlopeReport.h"
#include "SlopeSettings.h"
#include "SourceTag.h"
#include "ZcDb.h"
#include "ZcEd.h"

using namespace slopecmd;

namespace {

constexpr const wchar_t* kReportLayer = L"SLOPE_REPORT";

struct DataExtent {
    bool any = false;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    void add(const ZcDbEntity* entity)
    {
        std::vector<TPolyVertex> vertices;
        if (SiteUtil::getPolyVertices(ZcDbCurve::cast(entity), vertices) != 0)
            return;
        for (const TPolyVertex& v : vertices)
            add(v.x, v.y, v.x, v.y);
    }
    void add(const ZcDbObjectId& id)
    {
        COpenObjectOf<ZcDbEntity> entity(id, ZcDb::kForRead);
        if (entity.isOpen())
            add(entity.get());
    }
    void add(const DataExtent& other)
    {
        if (other.any)
            add(other.minX, other.minY, other.maxX, other.maxY);
    }

private:
    void add(double x0, double y0, double x1, double y1)
    {
        if (!any) {
            minX = x0;
            maxX = x1;
            minY = y0;
            maxY = y1;
            any = true;
        }
        minX = std::min(minX, x0);
        maxX = std::max(maxX, x1);
        minY = std::min(minY, y0);
        maxY = std::max(maxY, y1);
    }
};

// The export groups, each in drawing order: the hatches on "SM_Hatch" and
// the entities of the four sources the analysis drawing takes.
constexpr CadSrc kExportSources[] = {srcDtmTin, srcDtmContour, srcSlopeCell, srcSlopeAnnot};
constexpr std::size_t kSourceCount = std::size(kExportSources);

struct ExportGroups {
    std::vector<ZcDbObjectId> hatches;
    std::vector<ZcDbObjectId> bySource[kSourceCount];
    // False where the one pass cannot answer for the selection: the group
    // is then selected as before.
    bool hatchesSure = true;
    bool sourceSure[kSourceCount] = {true, true, true, true};
    // The plan extent of the first two groups (terrain and contours), taken
    // while the pass has their entities open.
    DataExtent extent[2];
};

// Sorts the model space into the export groups in one pass. A whole-drawing
// selection per group would read every entity's type and extended data five
// times over at a million points. The pass answers only where a selection
// could not answer otherwise: a SOURCE entry that is not the code alone
// ("SOURCE=0201"), a proxy, or a type or layer differing only by case give
// their group back to the selection, filter and all.
ExportGroups groupModelSpace()
{
    ExportGroups g;
    auto unsure = [&g] {
        g.hatchesSure = false;
        for (bool& sure : g.sourceSure)
            sure = false;
        return g;
    };
    ZcDbDatabase* db = zcdbHostApplicationServices()->workingDatabase();
    if (!db)
        return unsure();
    std::vector<ZcDbObjectId> ids;
    {
        COpenObjectOf<ZcDbBlockTableRecord> space(db->modelSpaceId(), ZcDb::kForRead);
        if (!space.isOpen())
            return unsure();
        ids = space->entityIds();
    }
    std::string entries[kSourceCount];
    for (std::size_t k = 0; k < kSourceCount; ++k)
        entries[k] = "SOURCE=" + std::to_string(int(kExportSources[k]));
    for (const ZcDbObjectId& id : ids) {
        if (id.isErased())
            continue;
        COpenObjectOf<ZcDbEntity> ent(id, ZcDb::kForRead);
        if (!ent.isOpen())
            continue;
        if (ZcDbProxyEntity::cast(ent.get())) {
            g.hatchesSure = false;
        } else if (const wchar_t* type = ent->isA()->dxfName();
                   type && _wcsicmp(type, L"HATCH") == 0) {
            const std::wstring layer = ent->layerName();
            if (std::wcscmp(type, L"HATCH") != 0)
                g.hatchesSure = false;
            else if (layer == L"SM_Hatch")
                g.hatches.push_back(id);
            else if (_wcsicmp(layer.c_str(), L"SM_Hatch") == 0)
                g.hatchesSure = false;
        }
        int code = 0;
        std::string_view entry;
        ent->visitXData(QV_APP_NAME, [&](int c, std::string_view value) {
            if (c != 1000 || !qvtag::readSource(value, code))
                return true;
            entry = value;
            return false;
        });
        if (entry.empty())
            continue;
        for (std::size_t k = 0; k < kSourceCount; ++k)
            if (code == int(kExportSources[k])) {
                if (entry == entries[k]) {
                    g.bySource[k].push_back(id);
                    if (k < std::size(g.extent))
                        g.extent[k].add(ent.get());
                } else
                    g.sourceSure[k] = false;
            }
    }
    return g;
}

// The ids of a selection set in its order; the set is freed.
std::vector<ZcDbObjectId> takeSet(ads_name ss, int n)
{
    std::vector<ZcDbObjectId> ids;
    for (int i = 0; i < n; ++i) {
        ads_name en;
        ZcDbObjectId id;
        if (zcedSSName(ss, i, en) == RTNORM && zcdbGetObjectId(id, en) == Zcad::eOk)
            ids.push_back(id);
    }
    if (n > 0)
        zcedSSFree(ss);
    return ids;
}

std::vector<ZcDbObjectId> selectHatches()
{
    ads_name ss;
    std::vector<ZcDbObjectId> ids;
    resbuf* filter = zcutBuildList(RTDXF0, L"HATCH", 8, L"SM_Hatch", 0);
    if (zcedSSGet(L"X", nullptr, nullptr, filter, ss) == RTNORM) {
        std::int32_t n = 0;
        zcedSSLength(ss, &n);
        ids = takeSet(ss, int(n));
    }
    zcutRelRb(filter);
    return ids;
}

std::vector<ZcDbObjectId> selectSource(CadSrc src)
{
    ads_name ss;
    return takeSet(ss, SiteUtil::selectEntBySource(nullptr, 0, src, ss));
}

// The entities of the analysis drawing, in the order they are written out.
ZcDbObjectIdArray exportList(const CSlopeManager& manager, DataExtent& extent, CDocData& options)
{
    ExportGroups groups = groupModelSpace();
    if (!groups.hatchesSure)
        groups.hatches = selectHatches();
    for (std::size_t k = 0; k < kSourceCount; ++k)
        if (!groups.sourceSure[k])
            groups.bySource[k] = selectSource(kExportSources[k]);

    ZcDbObjectIdArray ids;
    for (const ZcDbObjectId& id : groups.hatches)
        ids.append(id);
    for (std::size_t k = 0; k < std::size(groups.extent); ++k) {
        for (const ZcDbObjectId& id : groups.bySource[k]) {
            ids.append(id);
            if (!groups.sourceSure[k])
                extent.add(id);
        }
        if (groups.sourceSure[k])
            extent.add(groups.extent[k]);
    }
    if (!groups.bySource[0].empty())
        if (wchar_t* layer = SiteUtil::getEntLayer(groups.bySource[0].front())) {
            wcsncpy_s(options.tinLayer, layer, _TRUNCATE);
            zcutDelBuffer(layer);
        }
    auto addHandle = [&](const wchar_t* handle) {
        ZcDbObjectId id;
        if (SiteUtil::handleStrToObjId(handle, id) == 0 && !id.isErased())
            ids.append(id);
    };
    for (const CSlopeRegion* r : manager.regions)
        addHandle(r->GetOuterBnd());
    for (const CSlopeRegion* r : manager.regions)
        for (int i = 0; i < r->GetNOfInnerBnd(); ++i) {
            wchar_t handle[kSlopeHandleSize] = {};
            if (r->GetInnerBnd(i, handle))
                addHandle(handle);
        }
    for (std::size_t k = 2; k < kSourceCount; ++k)
        for (const ZcDbObjectId& id : groups.bySource[k])
            ids.append(id);
    return ids;
}

// Writes the analysis drawing to path and hands it back; null (said on the
// command line) when it cannot be written.
std::unique_ptr<ZcDbDatabase> writeAnalysisDrawing(const ZcDbObjectIdArray& ids,
                                                   const DataExtent& extent,
                                                   const std::wstring& path)
{
    ZcDbDatabase* db = zcdbHostApplicationServices()->workingDatabase();
    ZcDbDatabase* out = nullptr;
    if (db->wblock(out, ids, ZcGePoint3d(0, 0, 0)) != Zcad::eOk || !out) {
        delete out;
        zcutPrintf(L"%s%s", dtmmsg::kSlopeDwgFailed, path.c_str());
        return nullptr;
    }
    std::unique_ptr<ZcDbDatabase> owned(out);
    out->setInsbase(ZcGePoint3d(extent.minX, extent.maxY, 0));
    if (out->saveAs(filePath(path).c_str(), true) != Zcad::eOk) {
        zcutPrintf(L"%s%s %s", dtmmsg::kSlopeDwgFailed, path.c_str(), out->lastFileError().c_str());
        return nullptr;
    }
    return owned;
}

void makeReport(CDtm* model)
{
    CSlopeManager* manager = GetQVSlope();
    CSiteWork* site = GetQVMain();
    if (!manager || !site)
        return;
    const std::wstring ini = site->iniPath;
    CDocData& options = currentDocData();
    const bool tin = model && model->getNOfTri() > 0;

    if (tin)
        // Without lines the report shows no model; it is made all the same.
        (void)model->TriToLine();
    DataExtent extent;
    const ZcDbObjectIdArray ids = exportList(*manager, extent, options);
    const std::wstring acad = readSetting(ini, L"AcadLocation", L"Path");
    const std::wstring slopePath = acad + L"TVLX\\slope.dwg";
    std::unique_ptr<ZcDbDatabase> written =
        acad.empty() ? nullptr : writeAnalysisDrawing(ids, extent, slopePath);
    if (tin)
        model->deleteTriLines();
    if (acad.empty()) {
        AfxMessageBox(dtmmsg::kNoFramePath, MB_ICONERROR);
        return;
    }

    const int cells = manager->GetNOfAllCells();
    ads_point picked;
    if (zcedGetPoint(nullptr, dtmmsg::kAskReportPoint, picked) != RTNORM)
        return;
    double P[3] = {picked[0], picked[1], picked[2]};
    const double unit[3] = {1, 1, 1};
    ZcDbObjectId layerId;
    // A layer that cannot be made here is made by the creators, which report their own failure.
    (void)SiteUtil::createLayer(kReportLayer, 7, layerId);

    // Report sheet.
    double rptW = 0, rptH = 0;
    const std::wstring rptFrame = readSetting(ini, L"SlpRptFrame", L"Path");
    if (rptFrame.empty()) {
        AfxMessageBox(dtmmsg::kRptFrameMissing, MB_OK);
    } else {
        ZcDbObjectId ref;
        if (!InsertFrameDwg(rptFrame, unit, P, kReportLayer, ref)) {
            zcutPrintf(L"%s", dtmmsg::kRptFrameMissing);
        } else {
            GetFrameSize(ref, L"OMD_RptFrame", rptW, rptH);
            FillRptFrame(ref, *manager, ini);
        }
    }

    // Calculation pages, right of each other below the report sheet.
    double calcW = 0, calcH = 0;
    const std::wstring calcFrame = readSetting(ini, L"SlpCalcFrame", L"Path");
    if (calcFrame.empty()) {
        AfxMessageBox(dtmmsg::kCalcFrameMissing, MB_OK);
    } else if (cells > 0) {
        int rows = 1, pages = 1;
        for (int k = 0; k < pages; ++k) {
            if (k == 0)
                P[1] -= rptH;
            else
                P[0] += calcW;
            ZcDbObjectId ref;
            if (!InsertFrameDwg(calcFrame, unit, P, kReportLayer, ref)) {
                zcutPrintf(L"%s", dtmmsg::kCalcFrameMissing);
                break;
            }
            if (k == 0) {
                rows = std::max(1, CountFrameRows(ref));
                pages = (cells + rows - 1) / rows;
                GetFrameSize(ref, L"OMD_CalcFrame", calcW, calcH);
            }
            FillCalcFrame(ref, *manager, options, k * rows, rows, pages);
        }
    }

    // Analysis sheet, right of the report sheet (or above the pages).
    P[0] = picked[0];
    P[1] = picked[1];
    P[2] = picked[2];
    const std::wstring drawFrame = readSetting(ini, L"SlpDrawFrame", L"Path");
    if (drawFrame.empty()) {
        AfxMessageBox(dtmmsg::kDrawFrameMissing, MB_OK);
        return;
    }
    if (rptH > 0)
        P[0] += rptW;
    else
        P[1] += calcH;
    ZcDbObjectId ref;
    if (!InsertFrameDwg(drawFrame, unit, P, kReportLayer, ref)) {
        zcutPrintf(L"%s", dtmmsg::kDrawFrameMissing);
        return;
    }
    double rx = 0, ry = 0, vw = 0, vh = 0, vx = 0, vy = 0;
    const bool viewport = FillDrawFrame(ref, *manager, options, ini, extent.minX, extent.minY,
                                        extent.maxX, extent.maxY, rx, ry, vw, vh, vx, vy);
    double factor = 1.0;
    if (viewport) {
        double dataW = extent.maxX - extent.minX, dataH = extent.maxY - extent.minY;
        P[0] += vx;
        P[1] += vy;
        if (ry > rx) {
            if (rx < 1) {
                factor = rx;
                dataH *= rx;
            } else {
                P[0] += (vw - dataW) / 2;
            }
            P[1] -= (vh - dataH) / 2;
        } else if (ry < 1) {
            factor = ry;
            P[0] += (vw - dataW * ry) / 2;
        } else {
            P[0] += (vw - dataW) / 2;
            P[1] -= (vh - dataH) / 2;
        }
        SetFrameScale(ref, 1000.0 / factor);
    }
    DrawSlopeGraph(ref, *manager, options, ini);
    if (viewport && written) {
        const double scale[3] = {factor, factor, 1};
        ZcDbObjectId analysis;
        InsertWrittenDwg(std::move(written), slopePath, scale, P, kReportLayer, analysis);
    }
}

} // namespace

void MakeSlopeReport(CDtm* model)
{
    makeReport(model);
}
