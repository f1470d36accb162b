// SlopeAreaCommand.cpp - SlpEdtArea: a finished analysis brought to the
// area applied for, as a whole or region by region, with the report
// drawing and the workbook rebuilt from the corrected cells.
//
// Where the command goes its own way: a correction is kept only when every
// area asked for was taken. Region by region, a region that cannot be
// corrected, or a Cancel, used to leave the regions before it corrected in
// the record while the report and the workbook still showed the old
// figures; now the earlier regions go back to their areas, and the record
// with them, so that a command that ends early changes nothing.
#include "SlopeCommands.h"

#include <memory>
#include <string>
#include <vector>

#include "CSiteWork.h"
#include "CSlopeManager.h"
#include "DtmMessages.h"
#include "DtmModule.h"
#include "HostCrt.h"
#include "HostFormat.h"
#include "HostWindow.h"
#include "SlopeBook.h"
#include "SlopeDialogs.h"
#include "SlopeSettings.h"
#include "ZcEd.h"

using namespace slopecmd;

namespace {

// The cells' effective areas as the command found them. Unless kept, they
// are put back on the way out, and the record rewritten when a correction
// had changed it.
class AreaSnapshot {
public:
    explicit AreaSnapshot(CSlopeManager& manager) : mManager(manager)
    {
        mAreas.reserve(manager.gridCells.size());
        for (const CCell& c : manager.gridCells)
            mAreas.push_back(c.effectiveArea);
    }
    ~AreaSnapshot()
    {
        if (mKept)
            return;
        try {
            bool changed = false;
            for (std::size_t i = 0; i < mAreas.size() && i < mManager.gridCells.size(); ++i) {
                double& area = mManager.gridCells[i].effectiveArea;
                if (area != mAreas[i]) {
                    area = mAreas[i];
                    changed = true;
                }
            }
            if (changed)
                mManager.UpdateDictionary();
        } catch (...) {
            // The command guard takes the drawing back, the record with it.
        }
    }
    AreaSnapshot(const AreaSnapshot&) = delete;
    AreaSnapshot& operator=(const AreaSnapshot&) = delete;

    void keep() { mKept = true; }

private:
    CSlopeManager& mManager;
    std::vector<double> mAreas;
    bool mKept = false;
};

// Whole analysis: false when the area cannot be reached (said in a box).
bool correctAll(CSlopeManager& manager, CSlopEdtAreaDlg& dialog, double current)
{
    dialog.currentArea = current;
    if (dialog.DoModal() != IDOK)
        return false;
    // 0 (the area as it is, or none) is not reported: the report and the
    // workbook are written again as they were.
    if (manager.EditTotalArea(dialog.appliedArea) == -1) {
        AfxMessageBox(dtmmsg::kCannotCorrectArea, MB_ICONERROR);
        return false;
    }
    return true;
}

// Region by region, in the manager's order: false at the first Cancel or
// refusal (said in a box).
bool correctEach(CSlopeManager& manager, CSlopEdtAreaDlg& dialog)
{
    for (CSlopeRegion* region : manager.regions) {
        dialog.currentArea = region->CalcEffectiveArea();
        if (dialog.DoModal() != IDOK)
            return false;
        const int result = region->EditTotalArea(dialog.appliedArea);
        if (result == -1) {
            AfxMessageBox(dtmmsg::kCannotCorrectArea, MB_ICONERROR);
            return false;
        }
        if (result == 0) {
            AfxMessageBox(dtmmsg::kSameArea, MB_ICONERROR);
            return false;
        }
    }
    return true;
}

} // namespace

void cmdSlpEdtArea(CDtm* model)
{
    CSiteWork* site = GetQVMain();
    if (!site)
        return;
    const std::wstring ini = site->iniPath;
    CSlopeRegion* picked = findSlopeRegion();
    if (!picked)
        return;
    CSlopeManager& manager = *picked->GetOwner();
    std::unique_ptr<SlopeBook> book = createSlopeBook();
    if (!book)
        return;

    double current = 0.0;
    mergeSlopeClasses(slopeStatistics(manager).areas, current);

    wchar_t answer[32] = {};
    zcedInitGet(0, L"A S");
    const int rc = zcedGetKword(hostFormat(dtmmsg::kAskAreaMode, L"A").c_str(), answer);
    if (rc == RTNONE)
        wcscpy_s(answer, L"A");
    else if (rc != RTNORM)
        return;

    AreaSnapshot snapshot(manager);
    CSlopEdtAreaDlg dialog;
    const bool corrected = _wcsicmp(answer, L"A") == 0 ? correctAll(manager, dialog, current)
                                                       : correctEach(manager, dialog);
    if (!corrected)
        return;
    snapshot.keep();

    // The counted cells are copies: reading the record back gives them the
    // corrected areas.
    manager.UpdateDictionary();
    if (manager.readSlopeData(manager.GetName().GetString()) != 0) {
        zcutPrintf(L"%ls", dtmmsg::kNoSlopeData);
        return;
    }
    MakeSlopeReport(model);

    writeCalcSheets(*book, manager, currentDocData());
    const SlopeStats stats = slopeStatistics(manager);
    double total = 0.0;
    const std::vector<double> classes = mergeSlopeClasses(stats.areas, total);
    writeSummarySheet(*book, classes, total, stats.mean, ini);
    (void)saveSlopeBook(*book);
}
