// ContourCommands.cpp - the contour commands: Contour, DelAllCont and ContD.
//
// The drawing of contours, their labels and their 2D/3D conversion belong
// to the terrain model; these handlers choose the range, ask the user and
// call the model in order.
#include "ContourCommands.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "CDtm.h"
#include "CSiteWork.h"
#include "CommandGuard.h"
#include "ContourDlg.h"
#include "DtmMessages.h"
#include "DtmModule.h"
#include "HostFormat.h"
#include "HostWindow.h"
#include "HeldSelectionSet.h"
#include "SiteUtil.h"
#include "ZcEd.h"

namespace {

void giveBackMainWindow()
{
    if (CWnd* frame = zcedGetZcadFrame()) {
        frame->EnableWindow(TRUE);
        frame->SetFocus();
    }
}

// What a contour run makes of each level's line and of each crossing of a
// level with an edge of the model (the smoothed vertices it gives) in the
// drawing, with their records and undo: about 80 bytes a crossing on the
// sample site. Taken low, so that only a run that could never be finished
// is refused.
constexpr double kBytesPerLine = 256.0;
constexpr double kBytesPerVertex = 64.0;

// The contour lines a range and interval draw (one a level) and the
// vertices they have over the model, counted from its edges before any is
// drawn.
struct ContourLoad {
    double lines = 0.0;
    double vertices = 0.0;
};
ContourLoad contourLoad(const CDtm& model, double minimum, double maximum, double interval)
{
    ContourLoad load;
    load.lines = std::floor((maximum - minimum) / interval) + 1.0;
    if (!std::isfinite(load.lines))
        return load;
    for (int e = 0; e < model.nEdges; ++e) {
        const int* edge = model.edges[e];
        const std::size_t a = static_cast<std::size_t>(edge[0] - 1);
        const std::size_t b = static_cast<std::size_t>(edge[1] - 1);
        if (a >= model.points.size() || b >= model.points.size())
            continue;
        const double za = model.points[a].z, zb = model.points[b].z;
        const double first = std::max(0.0, std::ceil((std::min(za, zb) - minimum) / interval));
        const double last =
            std::min(load.lines - 1.0, std::floor((std::max(za, zb) - minimum) / interval));
        if (last >= first)
            load.vertices += last - first + 1.0;
    }
    return load;
}

} // namespace

void presetContourRange(double lowest, double highest, double& minimum, double& maximum)
{
    long long low = static_cast<long long>(std::floor(lowest));
    low -= ((low % 5) + 5) % 5;
    minimum = static_cast<double>(low);
    maximum = std::ceil(highest);
}

void cmdContour(CDtm* model)
{
    CSiteWork* sw = dtmplugin::surveyDatabase();
    if (!sw)
        return;
    if (!model || model->getNOfTri() == 0) {
        AfxMessageBox(dtmmsg::kNoTinData, MB_ICONERROR);
        return;
    }
    double lowest = 0.0, highest = 0.0, interval = 1.0;
    const bool noPoints = sw->pointHandles.empty();
    model->getContRange(lowest, highest, interval);
    if (!noPoints) {
        double lo = std::numeric_limits<double>::infinity();
        double hi = -lo;
        for (const CString& h : sw->pointHandles) {
            SurvPoint pt;
            if (sw->getPointData(h, pt) != 0)
                continue;
            lo = std::min(lo, pt.z);
            hi = std::max(hi, pt.z);
        }
        if (lo <= hi) {
            lowest = lo;
            highest = hi;
        }
    }
    CContDlg dlg;
    dlg.lowestElevation = lowest;
    dlg.highestElevation = highest;
    presetContourRange(lowest, highest, dlg.minimum, dlg.maximum);
    dlg.mainInterval = 1.0;
    dlg.indexInterval = 5.0;
    if (dlg.DoModal() != IDOK) {
        giveBackMainWindow();
        return;
    }
    if (!(dlg.minimum < dlg.maximum) || !(dlg.mainInterval > 0.0))
        return;
    // Contours that could never be finished are refused before anything is
    // drawn, with the count of their lines.
    if (const ContourLoad load = contourLoad(*model, dlg.minimum, dlg.maximum, dlg.mainInterval);
        !plugincommon::fitsInMemory(load.lines,
                                    kBytesPerLine + kBytesPerVertex * load.vertices / load.lines)) {
        AfxMessageBox(
            hostFormat(dtmmsg::kContoursBeyondMemory, plugincommon::countText(load.lines)).c_str(),
            MB_ICONERROR);
        return;
    }
    model->setContRange(dlg.minimum, dlg.maximum, dlg.mainInterval);
    // A failed undo mark costs only the undo step; the command goes on.
    (void)SiteUtil::setUndoMark();
    ads_name old;
    if (SiteUtil::selectEntBySource(nullptr, 0, srcDtmContour, old) > 0) {
        // Only whether there are contours is asked: the set goes at once.
        HeldSelectionSet held;
        held.adopt(old);
        held.release();
        if (MessageBoxW(zdsw_zcadMainWnd(), dtmmsg::kAskDeleteContours, L"",
                        MB_YESNO | MB_ICONQUESTION) == IDYES)
            model->DeleteAllContObj();
    }
    // A run that cannot start has shown why in its own box.
    (void)model->Contour();
    // A run that memory stopped has said so; the contours drawn up to there
    // stay, and the work is not called done.
    const bool stopped = plugincommon::memoryRanOut();
    // The display catches up at the next regeneration anyway.
    (void)SiteUtil::redraw();
    if (!stopped)
        zcutPrintf(dtmmsg::kContoursDone);
    // Without survey points the range shown was the model's own: keep it.
    if (noPoints)
        model->setContRange(lowest, highest, dlg.mainInterval);
    if (stopped)
        plugincommon::keepWorkAfterMemoryFailure();
}

void cmdDelAllCont(CDtm* model)
{
    // A failed undo mark costs only the undo step; the command goes on.
    (void)SiteUtil::setUndoMark();
    if (model)
        model->DeleteAllContObj();
}

void cmdContD(CDtm* model)
{
    CSiteWork* sw = dtmplugin::surveyDatabase();
    if (!sw)
        return;
    const bool now3D = !model || model->getContD() == 3;
    const wchar_t* proposal = now3D ? L"3" : L"2";
    AfxMessageBox(now3D ? dtmmsg::kNow3D : dtmmsg::kNow2D, MB_ICONINFORMATION);
    zcedInitGet(0, L"2 3");
    wchar_t answer[16] = {};
    const int rc = zcedGetKword(hostFormat(dtmmsg::kAskDimension, proposal).c_str(), answer);
    if (rc != RTNORM && rc != RTNONE)
        return;
    const std::wstring chosen = rc == RTNORM ? answer : proposal;
    const bool to3D = chosen != L"2";
    // A failed undo mark costs only the undo step; the command goes on.
    (void)SiteUtil::setUndoMark();
    if (model)
        model->setCont3D(to3D);
    sw->seg3D = to3D;
    if (to3D)
        sw->Seg3D();
    else
        sw->Seg2D();
    // The display catches up at the next regeneration anyway.
    (void)SiteUtil::redraw();
}
