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

// What a contour run holds once made, each with its record in the drawing
// and its undo: a contour polyline besides its vertices (about 900 bytes),
// one vertex (16 bytes on the sample site), one label. Taken high, so that
// a run the count lets start has the memory to end.
constexpr double kBytesPerLine = 1024.0;
constexpr double kBytesPerVertex = 32.0;
constexpr double kBytesPerLabel = 1024.0;
// What the run holds only while it runs: per edge of the model (its
// adjacency and a level's crossings), per point (its coordinates), per
// level (the table of levels).
constexpr double kBytesPerEdge = 64.0;
constexpr double kBytesPerPoint = 32.0;
constexpr double kBytesPerLevel = 8.0;

// The levels a range and interval draw, and, bounded from above before
// any is drawn, what the run makes of them over the model: a level crosses
// each triangle whose corners' elevations reach round it in one stretch,
// which stays inside the triangle (so its length is at most the triangle's
// perimeter) and is smoothed into a fixed number of vertices; a contour
// line starts at a crossing of the model's outline or after a deleted
// triangle, or closes round a point of the model in three stretches or more.
struct ContourLoad {
    double levels = 0.0; // the count the refusal names
    double bytes = 0.0;
};
ContourLoad contourLoad(const CDtm& model, double minimum, double maximum, double interval)
{
    ContourLoad load;
    load.levels = std::floor((maximum - minimum) / interval) + 1.0;
    if (!std::isfinite(load.levels)) {
        load.bytes = load.levels;
        return load;
    }
    // The levels an elevation range [low, high] holds, counted from the
    // first level; index levels every fifth, as setContRange makes them.
    auto span = [&](double low, double high, double& first, double& last) {
        first = std::max(0.0, std::ceil((low - minimum) / interval));
        last = std::min(load.levels - 1.0, std::floor((high - minimum) / interval));
        return last >= first ? last - first + 1.0 : 0.0;
    };
    const std::size_t nPoints = model.points.size();
    auto corner = [&](int number) -> const DtmPoint* {
        const std::size_t at = static_cast<std::size_t>(number) - 1;
        return number >= 1 && at < nPoints ? &model.points[at] : nullptr;
    };
    double stretches = 0.0, broken = 0.0, indexStretches = 0.0, indexLength = 0.0;
    for (int t = 0; model.triangles && t < model.nTri; ++t) {
        const DtmPoint* p[3] = {corner(model.triangles[3 * t]), corner(model.triangles[3 * t + 1]),
                                corner(model.triangles[3 * t + 2])};
        if (!p[0] || !p[1] || !p[2])
            continue;
        double first = 0.0, last = 0.0;
        const double k = span(std::min({p[0]->z, p[1]->z, p[2]->z}),
                              std::max({p[0]->z, p[1]->z, p[2]->z}), first, last);
        if (k == 0.0)
            continue;
        stretches += k;
        if (model.triDeleted && model.triDeleted[t])
            broken += k;
        const double index = std::floor(last / 5.0) - std::ceil(first / 5.0) + 1.0;
        if (index > 0.0) {
            double perimeter = 0.0;
            for (int i = 0; i < 3; ++i)
                perimeter += std::hypot(p[(i + 1) % 3]->x - p[i]->x, p[(i + 1) % 3]->y - p[i]->y);
            indexStretches += index;
            indexLength += index * perimeter;
        }
    }
    double outline = 0.0;
    for (int e = 0; model.edges && model.boundaryEdge && e < model.nEdges; ++e) {
        const DtmPoint* a = corner(model.edges[e][0]);
        const DtmPoint* b = corner(model.edges[e][1]);
        double first = 0.0, last = 0.0;
        if (a && b && model.boundaryEdge[e])
            outline += span(std::min(a->z, b->z), std::max(a->z, b->z), first, last);
    }
    // The vertices a smoothed stretch adds (ContourGen's curve points).
    int points = static_cast<int>(10.0 * model.smoothing) + 2;
    points = std::max(points, 2);
    points += points % 2;
    const double perStretch = model.smoothing == 0.0 ? 1.0 : double(points - 1);

    const double lines = std::min(stretches, outline + 2.0 * broken + stretches / 3.0 + 1.0);
    const double vertices = stretches * perStretch + lines;
    double labels = 0.0;
    if (model.labelHeight > 0.0 && model.labelSpacing > 0.0)
        labels = std::min(indexStretches * perStretch, lines + indexLength / model.labelSpacing);
    load.bytes = lines * kBytesPerLine + vertices * kBytesPerVertex + labels * kBytesPerLabel +
                 double(model.nEdges) * kBytesPerEdge + double(nPoints) * kBytesPerPoint +
                 load.levels * kBytesPerLevel;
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
    // Contours that might not be finished are refused before anything is
    // drawn, with the count of their levels.
    if (const ContourLoad load = contourLoad(*model, dlg.minimum, dlg.maximum, dlg.mainInterval);
        !plugincommon::fitsInMemory(1.0, load.bytes)) {
        AfxMessageBox(
            hostFormat(dtmmsg::kContoursBeyondMemory, plugincommon::countText(load.levels)).c_str(),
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
    // A run that memory stopped has said so and is no work to keep: the
    // guard takes it back whole, contours, erased ones and range alike, so
    // that no part of a range is saved as if it were the whole.
    if (plugincommon::memoryRanOut())
        return;
    // The display catches up at the next regeneration anyway.
    (void)SiteUtil::redraw();
    zcutPrintf(dtmmsg::kContoursDone);
    // Without survey points the range shown was the model's own: keep it.
    if (noPoints)
        model->setContRange(lowest, highest, dlg.mainInterval);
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
