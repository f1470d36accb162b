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
// - The TIN lines are made in the analysis drawing, not in the drawing
//   itself to be copied and erased again (see TinLines): the same lines,
//   handles and layers, three per point fewer entities made at a million.
// - A report names its analysis (SlopeReportLink.h) and takes the place of
//   that analysis's earlier report, every sheet, page and analysis drawing
//   of it erased with its block, instead of being laid over it; sheets that
//   would lie over another report are refused in words and the point asked
//   again.
#include "SlopeCommands.h"

#include <new>
#include <algorithm>
#include <cmath>
#include <cwchar>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CDtm.h"
#include "COpenObject.h"
#include "CSiteWork.h"
#include "CSlopeManager.h"
#include "DtmMessages.h"
#include "HostCrt.h"
#include "HostRbChain.h"
#include "HostWindow.h"
#include "ProgressMeterGuard.h"
#include "HeldSelectionSet.h"
#include "SiteUtil.h"
#include "SlopeReport.h"
#include "SlopeReportLink.h"
#include "SlopeSettings.h"
#include "SourceTag.h"
#include "ZcDb.h"
#include "ZcDbEntities.h"
#include "ZcDbObjects.h"
#include "ZcEd.h"

using namespace slopecmd;

namespace {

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
    void add(double x, double y) { add(x, y, x, y); }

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

constexpr const wchar_t* kTinLineLayer = L"TRILINE";

// The model's edges as the TIN lines of the analysis drawing, the lines the
// model would draw (CDtm::TriToLine) for the export to take and then erase.
// Only the first line is made in the drawing: the export copies it, with
// its layer, properties and tag, as it copied every line. The others are
// made from that copy in the analysis drawing itself, right after it, and
// never appended to the drawing, copied and erased: three lines per point
// at a million points. Their handles are still taken from the drawing, as
// lines made and erased would take them, so that what the report adds after
// them gets the handles it would get after those lines.
class TinLines {
public:
    explicit TinLines(CDtm& model) : mModel(model) {}

    // Whether the lines can be made so: the model has its edges (else the
    // model's own drawing says why there are none), and the line layer is
    // not locked (the model's eraser would leave lines on it in the drawing).
    bool possible() const
    {
        if (mModel.nEdges <= 0 || !mModel.edges || !mModel.edgeUse)
            return false;
        ZcDbDatabase* db = zcdbHostApplicationServices()->workingDatabase();
        if (!db)
            return false;
        ZcDbObjectId layer;
        {
            COpenObjectOf<ZcDbLayerTable> table(db->layerTableId(), ZcDb::kForRead);
            if (!table.isOpen())
                return false;
            if (table->getAt(kTinLineLayer, layer) != Zcad::eOk)
                return true;
        }
        COpenObjectOf<ZcDbLayerTableRecord> record(layer, ZcDb::kForRead);
        return record.isOpen() && !record->isLocked();
    }

    // Makes the line layer and the first line in the drawing, counts the
    // lines and widens extent by their ends. The meter runs as while the
    // model draws its lines.
    void start(DataExtent& extent)
    {
        ZcDbObjectId layer;
        // A layer that cannot be made here is made by the creator, which reports its own failure.
        (void)SiteUtil::createLayer(kTinLineLayer, 2, layer);
        ProgressMeterGuard meter;
        meter.start();
        for (int e = 0; e < mModel.nEdges; ++e) {
            meter.setProgress(e + 1, mModel.nEdges);
            ZcGePoint3d p, q;
            if (!ends(e, p, q))
                continue;
            if (mCount == 0) {
                if (SiteUtil::createLine(p, q, kTinLineLayer, srcDtmTin, nullptr, nullptr,
                                         &mFirst) != 0) {
                    // As the model's drawing: a line that cannot be made is left out.
                    continue;
                }
                mFirstHandle = mFirst.handle().value();
            }
            ++mCount;
            extent.add(p.x, p.y);
            extent.add(q.x, q.y);
        }
    }

    const ZcDbObjectId& first() const { return mFirst; }
    int count() const { return mCount; }

    // Appends the lines after the first to out, whose last entity is the
    // copy of the first. False when that copy is not there.
    bool writeRest(ZcDbDatabase& out) const
    {
        COpenObjectOf<ZcDbBlockTableRecord> space(out.modelSpaceId(), ZcDb::kForWrite);
        if (!space.isOpen() || space->entityIds().empty())
            return false;
        COpenObjectOf<ZcDbLine> copy(space->entityIds().back(), ZcDb::kForRead);
        if (!copy.isOpen())
            return false;
        bool first = true;
        for (int e = 0; e < mModel.nEdges; ++e) {
            ZcGePoint3d p, q;
            if (!ends(e, p, q))
                continue;
            if (first) {
                first = false;
                continue;
            }
            auto* line = static_cast<ZcDbLine*>(copy->clone());
            line->setStartPoint(p);
            line->setEndPoint(q);
            // A copy comes out on layer 0 until it is put on its layer again.
            line->setLayer(copy->layerId());
            if (space->appendZcDbEntity(line) != Zcad::eOk) {
                delete line;
                return false;
            }
            line->close();
        }
        return true;
    }

    // Erases the first line and takes the handles the others would have had.
    void finish()
    {
        if (!mFirst.isNull()) {
            COpenObjectOf<ZcDbEntity> line(mFirst, ZcDb::kForWrite);
            if (line.isOpen())
                (void)line->erase();
            ZcDbDatabase* db = mFirst.database();
            const std::uint64_t last = mFirstHandle + std::uint64_t(mCount) - 1;
            ZcDbObjectId reserved;
            if (db && mCount > 1 && db->handseed().value() <= last)
                (void)db->getZcDbObjectId(reserved, true, ZcDbHandle(last));
        }
        mModel.linesDrawn = false;
    }

private:
    // The ends of edge e when the model would draw it as a line, and the
    // line creator would make it: finite ends apart.
    bool ends(int e, ZcGePoint3d& p, ZcGePoint3d& q) const
    {
        if (!mModel.edgeLineEnds(e, p, q))
            return false;
        auto finite = [](const ZcGePoint3d& v) {
            return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
        };
        return finite(p) && finite(q) && p.distanceTo(q) >= 1e-8;
    }

    CDtm& mModel;
    ZcDbObjectId mFirst;
    std::uint64_t mFirstHandle = 0;
    int mCount = 0;
};

// The export groups, each in drawing order: the hatches on "SM_Hatch" and
// the entities of the four sources the analysis drawing takes.
constexpr CadSrc kExportSources[] = {srcDtmTin, srcDtmContour, srcSlopeCell, srcSlopeAnnot};
constexpr std::size_t kSourceCount = std::size(kExportSources);

struct ExportGroups {
    std::vector<ZcDbObjectId> hatches;
    std::vector<ZcDbObjectId> bySource[kSourceCount];
    // False where the one pass cannot answer for the selection: the group
    // is then found by a selection of the drawing (selectHatches,
    // selectSource).
    bool hatchesSure = true;
    bool sourceSure[kSourceCount] = {true, true, true, true};
    // A TIN line of the model (a LINE of the terrain's source) is in the drawing.
    bool tinLines = false;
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
        std::string entry;
        if (!qv::tag::readSource(ent.get(), QV_APP_NAME, code, &entry))
            continue;
        if (code == int(srcDtmTin))
            if (const wchar_t* type = ent->isA()->dxfName(); type && _wcsicmp(type, L"LINE") == 0)
                g.tinLines = true;
        for (std::size_t k = 0; k < kSourceCount; ++k)
            if (code == int(kExportSources[k])) {
                if (qv::tag::isSourceEntry(entry, code)) {
                    g.bySource[k].push_back(id);
                    if (k < std::size(g.extent))
                        g.extent[k].add(ent.get());
                } else
                    g.sourceSure[k] = false;
            }
    }
    return g;
}

// The ids of a selection set in its order; none for no set.
std::vector<ZcDbObjectId> idsOf(const HeldSelectionSet& ss)
{
    std::vector<ZcDbObjectId> ids;
    if (ss.valid())
        qv::select::forEachMember(ss.name(), nullptr,
                                  [&](const ZcDbObjectId& id) { ids.push_back(id); });
    return ids;
}

std::vector<ZcDbObjectId> selectHatches()
{
    const host::RbChain filter(zcutBuildList(RTDXF0, L"HATCH", 8, L"SM_Hatch", 0));
    // Without its filter the selection would take every entity of the drawing.
    if (!filter)
        throw std::bad_alloc();
    HeldSelectionSet ss;
    (void)ss.select(L"X", nullptr, nullptr, filter.get());
    return idsOf(ss);
}

std::vector<ZcDbObjectId> selectSource(CadSrc src)
{
    ads_name ss;
    HeldSelectionSet held;
    if (SiteUtil::selectEntBySource(nullptr, 0, src, ss) > 0)
        held.adopt(ss);
    return idsOf(held);
}

// The entities of the analysis drawing, in the order they are written out.
ZcDbObjectIdArray exportList(ExportGroups groups, const CSlopeManager& manager, DataExtent& extent,
                             CDocData& options)
{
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
// The lines, when given, follow their first line, which ids holds.
std::unique_ptr<ZcDbDatabase> writeAnalysisDrawing(const ZcDbObjectIdArray& ids,
                                                   const TinLines* lines, const DataExtent& extent,
                                                   const std::wstring& path)
{
    ZcDbDatabase* db = zcdbHostApplicationServices()->workingDatabase();
    ZcDbDatabase* out = nullptr;
    int afterFirst = 0;
    if (lines && lines->count() > 1)
        for (int i = ids.length(); i > 0 && afterFirst == 0; --i)
            if (ids[i - 1] == lines->first())
                afterFirst = i;
    const bool split = afterFirst > 0;
    ZcDbObjectIdArray head, tail;
    for (int i = 0; i < ids.length(); ++i)
        (i < afterFirst || !split ? head : tail).append(ids[i]);
    if (db->wblock(out, head, ZcGePoint3d(0, 0, 0)) != Zcad::eOk || !out) {
        delete out;
        zcutPrintf(L"%s%s", dtmmsg::kSlopeDwgFailed, path.c_str());
        return nullptr;
    }
    std::unique_ptr<ZcDbDatabase> owned(out);
    if (split && (!lines->writeRest(*out) ||
                  out->copyEntitiesFrom(tail, out->modelSpaceId()) != Zcad::eOk)) {
        zcutPrintf(L"%s%s", dtmmsg::kSlopeDwgFailed, path.c_str());
        return nullptr;
    }
    out->setInsbase(ZcGePoint3d(extent.minX, extent.maxY, 0));
    if (out->saveAs(filePath(path).c_str(), true) != Zcad::eOk) {
        zcutPrintf(L"%s%s %s", dtmmsg::kSlopeDwgFailed, path.c_str(), out->lastFileError().c_str());
        return nullptr;
    }
    return owned;
}

// The report layer unlocked while the report places, tags and moves its
// references, and locked again after, as the user left it: a locked layer
// keeps the user's hands off the report's sheets, not the report from
// being made.
class ReportLayerOpen {
public:
    explicit ReportLayerOpen(const ZcDbObjectId& layer)
    {
        COpenObjectOf<ZcDbLayerTableRecord> record(layer, ZcDb::kForWrite);
        if (record.isOpen() && record->isLocked() && record->setIsLocked(false) == Zcad::eOk)
            mLayer = layer;
    }
    ~ReportLayerOpen()
    {
        COpenObjectOf<ZcDbLayerTableRecord> record(mLayer, ZcDb::kForWrite);
        if (record.isOpen())
            (void)record->setIsLocked(true);
    }
    ReportLayerOpen(const ReportLayerOpen&) = delete;
    ReportLayerOpen& operator=(const ReportLayerOpen&) = delete;

private:
    ZcDbObjectId mLayer;
};

// The references a report places, each named for its analysis as it is
// placed, and the point they were placed from.
class ReportPlacement {
public:
    ReportPlacement(std::wstring analysis, const ads_point picked) : mAnalysis(std::move(analysis))
    {
        std::copy(picked, picked + 3, mPicked);
        std::copy(picked, picked + 3, mAt);
    }

    const double* picked() const { return mPicked; }
    const std::vector<ZcDbObjectId>& parts() const { return mParts; }

    // Inserts a frame drawing at point as a reference of the report.
    bool insertFrame(const std::wstring& path, const double point[3], ZcDbObjectId& ref)
    {
        const double unit[3] = {1, 1, 1};
        if (!InsertFrameDwg(path, unit, point, kReportLayer, ref))
            return false;
        keep(ref);
        return true;
    }
    void keep(const ZcDbObjectId& ref)
    {
        mParts.push_back(ref);
        (void)tagReportPart(ref, mAnalysis);
    }

    // While the sheets lie over a report other than the one they replace,
    // says so and asks for another point, to which they move. False when
    // the user gives none: what was placed is erased, and the drawing keeps
    // the reports it had.
    bool settle(const std::vector<ZcDbObjectId>& replaced)
    {
        for (;;) {
            const ReportCover cover = reportUnder(mParts, replaced, mAnalysis);
            if (cover == ReportCover::none)
                return true;
            hostRefuseAnswer(cover == ReportCover::otherAnalysis     ? dtmmsg::kReportOverOther
                             : cover == ReportCover::unknownAnalysis ? dtmmsg::kReportOverUnnamed
                                                                     : dtmmsg::kReportOverKept);
            ads_point next;
            if (zcedGetPoint(nullptr, dtmmsg::kAskReportPoint, next) != RTNORM) {
                eraseReportParts(mParts);
                mParts.clear();
                return false;
            }
            const ZcGeMatrix3d move = ZcGeMatrix3d::translation(
                ZcGeVector3d(next[0] - mAt[0], next[1] - mAt[1], next[2] - mAt[2]));
            for (const ZcDbObjectId& id : mParts) {
                COpenObjectOf<ZcDbEntity> part(id, ZcDb::kForWrite);
                if (part.isOpen())
                    (void)part->transformBy(move);
            }
            std::copy(next, next + 3, mAt);
        }
    }

    // A point laid out from the picked point, where it lies now.
    void shifted(const double from[3], double to[3]) const
    {
        for (int i = 0; i < 3; ++i)
            to[i] = from[i] + mAt[i] - mPicked[i];
    }

private:
    std::wstring mAnalysis;
    double mPicked[3];
    double mAt[3];
    std::vector<ZcDbObjectId> mParts;
};

// Where the analysis drawing goes into the analysis sheet, laid out from
// the picked point, and its scale.
struct DrawingPlace {
    double at[3];
    double factor;
};

// The report sheet, the calculation pages and the analysis sheet placed
// from the picked point and filled. Where the analysis drawing goes; none
// without an analysis sheet that has a viewport.
std::optional<DrawingPlace> placeFrames(ReportPlacement& placed, const CSlopeManager& manager,
                                        const CDocData& options, const std::wstring& ini,
                                        const DataExtent& extent)
{
    const double* picked = placed.picked();
    double P[3] = {picked[0], picked[1], picked[2]};

    // Report sheet.
    double rptW = 0, rptH = 0;
    const std::wstring rptFrame = readSetting(ini, L"SlpRptFrame", L"Path");
    if (rptFrame.empty()) {
        AfxMessageBox(dtmmsg::kRptFrameMissing, MB_OK);
    } else {
        ZcDbObjectId ref;
        if (!placed.insertFrame(rptFrame, P, ref)) {
            zcutPrintf(L"%s", dtmmsg::kRptFrameMissing);
        } else {
            GetFrameSize(ref, L"OMD_RptFrame", rptW, rptH);
            FillRptFrame(ref, manager, ini);
        }
    }

    // Calculation pages, right of each other below the report sheet.
    double calcW = 0, calcH = 0;
    const int cells = manager.GetNOfAllCells();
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
            if (!placed.insertFrame(calcFrame, P, ref)) {
                zcutPrintf(L"%s", dtmmsg::kCalcFrameMissing);
                break;
            }
            if (k == 0) {
                rows = std::max(1, CountFrameRows(ref));
                pages = (cells + rows - 1) / rows;
                GetFrameSize(ref, L"OMD_CalcFrame", calcW, calcH);
            }
            FillCalcFrame(ref, manager, options, k * rows, rows, pages);
        }
    }

    // Analysis sheet, right of the report sheet (or above the pages).
    P[0] = picked[0];
    P[1] = picked[1];
    P[2] = picked[2];
    const std::wstring drawFrame = readSetting(ini, L"SlpDrawFrame", L"Path");
    if (drawFrame.empty()) {
        AfxMessageBox(dtmmsg::kDrawFrameMissing, MB_OK);
        return std::nullopt;
    }
    if (rptH > 0)
        P[0] += rptW;
    else
        P[1] += calcH;
    ZcDbObjectId ref;
    if (!placed.insertFrame(drawFrame, P, ref)) {
        zcutPrintf(L"%s", dtmmsg::kDrawFrameMissing);
        return std::nullopt;
    }
    double rx = 0, ry = 0, vw = 0, vh = 0, vx = 0, vy = 0;
    const bool viewport = FillDrawFrame(ref, manager, options, ini, extent.minX, extent.minY,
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
    DrawSlopeGraph(ref, manager, options, ini);
    if (!viewport)
        return std::nullopt;
    return DrawingPlace{{P[0], P[1], P[2]}, factor};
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

    std::optional<TinLines> lines;
    if (tin) {
        if (TinLines(*model).possible())
            lines.emplace(*model);
        else
            // Without lines the report shows no model; it is made all the same.
            (void)model->TriToLine();
    }
    ExportGroups groups = groupModelSpace();
    DataExtent lineExtent;
    if (lines) {
        // Lines drawn earlier go first, as when the model draws its lines.
        if (groups.tinLines) {
            model->deleteTriLines();
            groups = groupModelSpace();
        }
        lines->start(lineExtent);
        // The selection of an unsure group meets the first line itself.
        if (lines->count() > 0 && groups.sourceSure[0])
            groups.bySource[0].push_back(lines->first());
    }
    DataExtent extent;
    const ZcDbObjectIdArray ids = exportList(std::move(groups), *manager, extent, options);
    extent.add(lineExtent);
    const std::wstring acad = readSetting(ini, L"AcadLocation", L"Path");
    const std::wstring slopePath = acad + L"TVLX\\slope.dwg";
    std::unique_ptr<ZcDbDatabase> written =
        acad.empty() ? nullptr
                     : writeAnalysisDrawing(ids, lines ? &*lines : nullptr, extent, slopePath);
    if (lines)
        lines->finish();
    else if (tin)
        model->deleteTriLines();
    if (acad.empty()) {
        AfxMessageBox(dtmmsg::kNoFramePath, MB_ICONERROR);
        return;
    }

    const std::wstring analysis = manager->GetName().GetString();
    ads_point picked;
    if (zcedGetPoint(nullptr, dtmmsg::kAskReportPoint, picked) != RTNORM)
        return;
    // The report this one takes the place of, once it is placed; read
    // before the new one is tagged with the same name.
    const std::vector<ZcDbObjectId> earlier = reportOf(analysis);
    ZcDbObjectId layerId;
    // A layer that cannot be made here is made by the creators, which report their own failure.
    (void)SiteUtil::createLayer(kReportLayer, 7, layerId);
    const ReportLayerOpen open(layerId);

    ReportPlacement placed(analysis, picked);
    const std::optional<DrawingPlace> drawing = placeFrames(placed, *manager, options, ini, extent);
    if (!placed.settle(earlier))
        return;
    if (drawing && written) {
        double at[3];
        placed.shifted(drawing->at, at);
        const double scale[3] = {drawing->factor, drawing->factor, 1};
        ZcDbObjectId ref;
        if (InsertWrittenDwg(std::move(written), slopePath, scale, at, kReportLayer, ref))
            placed.keep(ref);
    }
    if (!placed.parts().empty())
        eraseReportParts(earlier);
}

} // namespace

void MakeSlopeReport(CDtm* model)
{
    makeReport(model);
}
