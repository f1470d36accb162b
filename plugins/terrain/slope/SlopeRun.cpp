// SlopeRun.cpp - SlpRun, the slope-grade analysis of picked regions, and
// the class hatching it shares with the annotation command.
//
// The picks are only collected until the options are confirmed: a stored
// analysis whose boundary is picked again is erased, with its report, and
// the boundaries are tagged for the manager, only once the user has said
// OK, so that a cancelled run leaves the drawing as it was. The manager is made to forget
// (not erase) the cells of the analysis it last held: those belong to a
// stored analysis of another area, whose record still names them.
#include "SlopeCommands.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "BoundaryCurve.h"
#include "CDtm.h"
#include "CSiteWork.h"
#include "CSlopeManager.h"
#include "CommandGuard.h"
#include "DNXUtil.h"
#include "DtmMessages.h"
#include "HostCrt.h"
#include "HostFormat.h"
#include "HostWindow.h"
#include "SiteUtil.h"
#include "SlopeBook.h"
#include "SlopeDialogs.h"
#include "SlopeReportLink.h"
#include "SlopeSettings.h"
#include "ZcEd.h"

using namespace slopecmd;

namespace {

constexpr double kPi = 3.14159265358979323846;

struct PickedRegion {
    std::wstring outer;
    std::vector<std::wstring> inner;
};

// Lets the user pick a boundary that encloses an area and whose vertices
// can be read; a pick of anything else is said and asked again. False when
// the user ends the picks.
bool pickBoundary(const std::wstring& prompt, std::wstring& handle)
{
    for (;;) {
        ZcDbObjectId id;
        const int rc = dtmplugin::pickBoundary(prompt.c_str(), dtmmsg::kPolylineNotClosed, id);
        if (rc == RTREJ)
            continue;
        if (rc != 0)
            return false;
        std::vector<TPolyVertex> vertices;
        if (SiteUtil::getPolyVertices(id, vertices) != 0 || vertices.size() < 2) {
            hostRefuseAnswer(dtmmsg::kPolylineNotClosed);
            continue;
        }
        wchar_t text[17] = {};
        if (SiteUtil::objIdToHandleStr(id, text) != 0)
            return false;
        handle = text;
        return true;
    }
}

std::vector<PickedRegion> pickRegions()
{
    std::vector<PickedRegion> regions;
    for (;;) {
        PickedRegion r;
        const wchar_t* prompt =
            regions.empty() ? dtmmsg::kAskOuterBoundary : dtmmsg::kAskOtherBoundary;
        if (!pickBoundary(prompt, r.outer))
            break;
        for (int n = 1;; ++n) {
            std::wstring inner;
            if (!pickBoundary(hostFormat(dtmmsg::kAskInnerBoundary, n), inner))
                break;
            r.inner.push_back(inner);
        }
        // The same outer boundary picked again replaces the earlier pick.
        bool replaced = false;
        for (PickedRegion& earlier : regions)
            if (_wcsicmp(earlier.outer.c_str(), r.outer.c_str()) == 0) {
                earlier = r;
                replaced = true;
            }
        if (!replaced)
            regions.push_back(std::move(r));
    }
    return regions;
}

// Deletes the manager's regions and forgets its cells without erasing them.
void forgetAnalysis(CSlopeManager& manager)
{
    for (CSlopeRegion* r : manager.regions)
        delete r;
    manager.regions.clear();
    manager.gridCells.clear();
    manager.activeCells.clear();
}

// What a run holds of each cell it lays once made: its boundary,
// annotation and hatch with their records and undo, its record in the
// manager, its row in the workbook and its share of the report's pages and
// analysis drawing (8.2 KB a cell the grid visits on the sample site, with
// hatches, effective areas and slopes written); and what it holds whatever
// the cells (the report's frames, the workbook). Taken high, and counted for
// every cell the grid visits, so that a grid the run lets start has the
// memory to end.
constexpr double kBytesPerCell = 12288.0;
constexpr double kBytesPerRun = 16.0 * 1024.0 * 1024.0;

// The cells the grid visits over the picked regions: the extent of their
// outer boundaries (arcs and all, as the manager takes it), square about
// its centre when the grid is rotated, in cells of the given size. Any of
// them may be drawn (rows in front of a region and between regions are
// drawn whole as outer cells), and the grid visits each: the count bounds
// what it makes whatever the boundaries' shapes. 0 for a size the grid
// refuses (MakeCellList) or boundaries that cannot be read.
double cellsVisited(const std::vector<PickedRegion>& regions, double width, double height,
                    double rotation)
{
    if (!(width > 0.0) || !(height > 0.0) || !std::isfinite(width) || !std::isfinite(height))
        return 0.0;
    bool any = false;
    ZcDbExtents all;
    for (const PickedRegion& r : regions) {
        ZcDbObjectId id;
        ZcDbEntity* ent = nullptr;
        if (SiteUtil::handleStrToObjId(r.outer.c_str(), id) != 0 ||
            zcdbOpenObject(ent, id, ZcDb::kForRead) != Zcad::eOk || !ent)
            continue;
        ZcDbExtents ext;
        if (ent->getGeomExtents(ext) == Zcad::eOk && !ext.isEmpty()) {
            all.addExt(ext);
            any = true;
        }
        ent->close();
    }
    if (!any)
        return 0.0;
    double w = all.maxPoint().x - all.minPoint().x;
    double h = all.maxPoint().y - all.minPoint().y;
    if (rotation != 0.0)
        w = h = std::hypot(w, h);
    // Columns from the left side to past the right; rows from the top (or
    // the bottom) to past the other side.
    return (std::floor(w / width) + 2.0) * (std::floor(h / height) + 2.0);
}

void setTextSize(double size)
{
    resbuf v;
    v.restype = RTREAL;
    v.resval.rreal = size;
    zcedSetVar(L"TEXTSIZE", &v);
}

} // namespace

void cmdSlpRun(CDtm* model)
{
    CSlopeManager* manager = GetQVSlope();
    CSiteWork* site = GetQVMain();
    if (!manager || !site)
        return;
    const std::wstring ini = site->iniPath;
    std::unique_ptr<SlopeBook> book = createSlopeBook();
    if (!book)
        return;

    const std::vector<PickedRegion> picked = pickRegions();

    CDocData& options = currentDocData();
    {
        CSlopOptDlg dialog(options);
        if (dialog.DoModal() != IDOK)
            return;
    }
    if (options.calcMethod != CSlopeManager::kByContourCount &&
        (!model || model->getNOfTri() <= 0)) {
        AfxMessageBox(dtmmsg::kNoTinData, MB_ICONERROR);
        return;
    }

    // A grid that might not be finished is refused before anything is
    // drawn, with the count of its cells.
    if (const double cells =
            cellsVisited(picked, options.cellWidth, options.cellHeight, options.rotation);
        !plugincommon::fitsInMemory(1.0, cells * kBytesPerCell + kBytesPerRun)) {
        AfxMessageBox(
            hostFormat(dtmmsg::kCellsBeyondMemory, plugincommon::countText(cells)).c_str(),
            MB_ICONERROR);
        return;
    }

    // A failed undo mark costs only the undo step; the command goes on.
    (void)SiteUtil::setUndoMark();
    // A stored analysis named after a picked boundary is replaced by this
    // run, and its report goes with it.
    for (const PickedRegion& p : picked)
        if (manager->selectSlopeBnd(p.outer.c_str())) {
            const std::wstring replaced = manager->GetName().GetString();
            manager->deleteAllSlope();
            eraseReportOf(replaced);
        }
    forgetAnalysis(*manager);
    for (const PickedRegion& p : picked) {
        auto* region = new CSlopeRegion(manager, false);
        if (!region->SetOuterBnd(p.outer.c_str())) {
            delete region;
            continue;
        }
        region->ClearInnerBndList();
        for (const std::wstring& h : p.inner)
            region->AddInnerBnd(h.c_str());
        manager->AddARegion(region);
    }

    manager->SetCellSize(options.cellWidth, options.cellHeight);
    manager->SetRotate(options.rotation * kPi / 180.0);
    manager->SetMainContInter(options.mainContInter);
    manager->SetCellAnnot(CSlopeManager::eCellAnnot(options.cellAnnot));
    manager->SetSortMethod(CSlopeManager::eCellSort(options.cellSort));
    manager->SetCalcMethod(CSlopeManager::eCalcMethod(options.calcMethod));
    setTextSize(options.textSize);
    manager->SetOuterCellShow(CSlopeManager::eOuterCellShow(options.outerCellShow));
    manager->useEffectiveBnd = options.insideOnly == 1;

    if (manager->MakeCellList(options.startNumber) <= 0) {
        AfxMessageBox(dtmmsg::kGridTooLarge, MB_ICONERROR);
        return;
    }
    if (!manager->CalcAllSlopes()) {
        AfxMessageBox(dtmmsg::kSlopeCalcFailed, MB_ICONERROR);
        return;
    }
    if (manager->useEffectiveBnd)
        manager->DeleteEffectiveBnd();
    manager->AnnotateCells();
    if (options.colorBySlope == 1)
        hatchSlopeClasses(manager, ini.c_str());
    boundariesToFront(*manager);

    MakeSlopeReport(model);
    // The report's pages may be placed over the site: the boundaries stay in
    // front of them too.
    boundariesToFront(*manager);
    if (options.tinLayer[0] != L'\0')
        // The layer's visibility is a convenience: the analysis is complete either way.
        (void)SiteUtil::SetLayerState(options.tinLayer, options.tinLayerOn != 0 ? 0 : 1, -1, -1);

    writeCalcSheets(*book, *manager, options);
    const SlopeStats stats = slopeStatistics(*manager);
    double total = 0.0;
    const std::vector<double> classes = mergeSlopeClasses(stats.areas, total);
    writeSummarySheet(*book, classes, total, stats.mean, ini);

    const BookSave saved = saveSlopeBook(*book);
    if (saved == BookSave::Cancelled || saved == BookSave::Failed)
        return;
    options.startNumber = 1;
    options.rotation = 0.0;
}

void hatchSlopeClasses(CSlopeManager* manager, const wchar_t* ini)
{
    if (!manager)
        return;
    const std::wstring path = ini ? ini : L"";
    std::vector<double> bounds(20);
    std::vector<int> colours(20);
    for (int j = 0; j < 20; ++j) {
        bounds[std::size_t(j)] = 5.0 * j;
        colours[std::size_t(j)] = readClassColor(path, j);
    }
    if (manager->hatchCells(bounds.data(), 20, nullptr, colours.data(), manager->calcMethod) != 0)
        zcutPrintf(L"%ls", dtmmsg::kNoSlopeData);
}

void boundariesToFront(const CSlopeManager& manager)
{
    std::vector<CString> handles;
    for (const CSlopeRegion* r : manager.regions) {
        handles.emplace_back(r->GetOuterBnd());
        for (int i = 0; i < r->GetNOfInnerBnd(); ++i) {
            wchar_t inner[kSlopeHandleSize] = {};
            if (r->GetInnerBnd(i, inner))
                handles.emplace_back(inner);
        }
    }
    DNXUtil::EntHandsMoveToTop(handles, 0);
}
