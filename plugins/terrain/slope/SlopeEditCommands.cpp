// SlopeEditCommands.cpp - the commands on an analysis already in the
// drawing: SlpAnnot (what the cells show, redrawn with the report),
// SlpDelAnnot (annotations and hatches erased) and SlpDel (the whole
// analysis erased), and the pick they share with SlpEdtArea.
//
// Where these go their own way:
// - The pick ends on every answer of the library but a loaded analysis: a
//   failed look-up, or a boundary whose tag names an analysis that does not
//   hold it, is said like a point outside every analysis, instead of asking
//   for another point for ever.
// - SlpDel also takes the analysis's tag off its boundaries and erases its
//   report, so that nothing in the drawing still names or shows the erased
//   analysis.
// - SlpAnnot gives the manager the chosen content before erasing, so that
//   the record stores it also when the content is none (no annotation step
//   stores the record then) and the next SlpAnnot shows it.
#include "SlopeCommands.h"

#include <string>
#include <vector>

#include "CSiteWork.h"
#include "CSlopeManager.h"
#include "COpenObject.h"
#include "DtmMessages.h"
#include "DtmModule.h"
#include "HostCrt.h"
#include "HostRbChain.h"
#include "HeldSelectionSet.h"
#include "SiteUtil.h"
#include "SlopeDialogs.h"
#include "SlopeReportLink.h"
#include "SlopeSettings.h"
#include "ZcEd.h"

using namespace slopecmd;

namespace {

constexpr const wchar_t* kSlopeApp = L"SLOPEMAN";

void setAnnotationHeight(double size)
{
    resbuf v;
    v.restype = RTREAL;
    v.resval.rreal = size;
    zcedSetVar(L"TEXTSIZE", &v);
}

// Handles of the entities that carry the slope application's tag.
std::vector<std::wstring> taggedEntities()
{
    std::vector<std::wstring> out;
    host::RbChain filter;
    filter.addString(1001, kSlopeApp);
    HeldSelectionSet ss;
    if (filter.status() != Zcad::eOk || ss.select(L"X", nullptr, nullptr, filter.get()) != RTNORM)
        return out;
    const long n = ss.length();
    for (long i = 0; i < n; ++i) {
        ads_name en;
        wchar_t handle[kSlopeHandleSize] = {};
        if (ss.entity(i, en) && SiteUtil::enameToHandleStr(en, handle, kSlopeHandleSize) == 0)
            out.emplace_back(handle);
    }
    return out;
}

// Takes the tag off every entity whose tag names the analysis. A boundary
// that cannot be opened for write (its layer locked) keeps its tag; the
// pick passes over a tag whose analysis is gone.
void untagBoundaries(const std::wstring& analysis)
{
    host::RbChain remove;
    remove.addString(1001, kSlopeApp);
    if (remove.status() != Zcad::eOk)
        return;
    for (const std::wstring& handle : taggedEntities()) {
        wchar_t name[kSlopeHandleSize] = {};
        if (!CSlopeManager::GetSlpName(handle.c_str(), name) ||
            _wcsicmp(name, analysis.c_str()) != 0)
            continue;
        ZcDbObjectId id;
        if (SiteUtil::handleStrToObjId(handle.c_str(), id) != 0)
            continue;
        COpenObjectOf<ZcDbEntity> entity(id, ZcDb::kForWrite);
        if (entity.isOpen())
            (void)entity->setXData(remove.get());
    }
}

} // namespace

void cmdSlpAnnot(CDtm* model)
{
    CSiteWork* site = GetQVMain();
    if (!site)
        return;
    const std::wstring ini = site->iniPath;
    CSlopeRegion* region = findSlopeRegion();
    if (!region)
        return;
    CSlopeManager& manager = *region->GetOwner();

    CDocData& options = currentDocData();
    CSlopeAnnot dialog(options);
    dialog.annot = manager.GetCellAnnot();
    if (dialog.DoModal() != IDOK)
        return;
    options.cellAnnot = dialog.annot;
    setAnnotationHeight(options.textSize);
    // The content is the manager's before the erasing steps store the
    // record: writing no annotation stores nothing of its own.
    manager.SetCellAnnot(CSlopeManager::eCellAnnot(dialog.annot));
    manager.DeleteAllAnnot();
    manager.DeleteAllHatch();
    // A failed undo mark costs only the undo step; the command goes on.
    (void)SiteUtil::setUndoMark();
    manager.AnnotateCells();
    if (options.colorBySlope == 1) {
        (void)SiteUtil::setUndoMark();
        hatchSlopeClasses(&manager, ini.c_str());
    }
    boundariesToFront(manager);
    MakeSlopeReport(model);
    boundariesToFront(manager);
}

void cmdSlpDelAnnot(CDtm*)
{
    CSlopeRegion* region = findSlopeRegion();
    if (!region)
        return;
    CSlopeManager& manager = *region->GetOwner();
    (void)SiteUtil::setUndoMark();
    manager.DeleteAllAnnot();
    manager.DeleteAllHatch();
}

void cmdSlpDel(CDtm*)
{
    CSlopeRegion* region = findSlopeRegion();
    if (!region)
        return;
    CSlopeManager& manager = *region->GetOwner();
    const std::wstring name = manager.GetName().GetString();
    (void)SiteUtil::setUndoMark();
    manager.deleteAllSlope();
    untagBoundaries(name);
    eraseReportOf(name);
}

CSlopeRegion* findSlopeRegion()
{
    CSlopeManager* manager = GetQVSlope();
    if (!manager)
        return nullptr;
    for (;;) {
        ads_point picked;
        const int rc = zcedGetPoint(nullptr, dtmmsg::kAskInsidePoint, picked);
        // Enter or a word is no point: ask again. ESC and the end of the
        // input end the pick.
        if (rc == RTNONE || rc == RTKWORD)
            continue;
        if (rc != RTNORM)
            return nullptr;
        const double point[3] = {picked[0], picked[1], picked[2]};
        wchar_t handle[kSlopeHandleSize] = {};
        CSlopeRegion* region =
            manager->selectSlopeBnd(point, handle) == 0 ? manager->GetRegion(handle) : nullptr;
        if (!region)
            zcutPrintf(L"%ls", dtmmsg::kNoSlopeData);
        return region;
    }
}
