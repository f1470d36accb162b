// TriangleEditCommands.cpp - DelTri, DelTriB, Brkline and the view filter
// that keeps the temporary triangles on screen while they wait for picks.
//
// Deleting triangles, keeping the edge use counts and the stored lists are
// the terrain model's; these handlers choose what goes to it and talk to
// the user.
#include "TriangleEditCommands.h"

#include <cwctype>

#include "BoundaryCurve.h"
#include "CDtm.h"
#include "CSiteWork.h"
#include "DisplayPause.h"
#include "DtmMessages.h"
#include "ErrorBox.h"
#include "DtmModule.h"
#include "HostWindow.h"
#include "SiteUtil.h"
#include "TriangulationCommands.h"
#include "ZcDbEntities.h"

namespace dtmplugin {

namespace {

// What the filter last saw of the view; kept for the life of the module.
CDtm* gFilterModel = nullptr;
int gLastViewSize = 0;
double gLastCentreX = 0.0;
double gLastCentreY = 0.0;

} // namespace

void setViewFilterModel(CDtm* model)
{
    gFilterModel = model;
}

BOOL triangleViewFilter(MSG* msg)
{
    try {
        if (msg == nullptr || gFilterModel == nullptr)
            return 0;
        CWnd* view = zcedGetZcadDwgView();
        if (view == nullptr || msg->hwnd != view->GetSafeHwnd() ||
            (msg->message != WM_PAINT && msg->message != WM_MOUSEMOVE))
            return 0;
        const int size = static_cast<int>(SiteUtil::getRealVar(L"VIEWSIZE"));
        if (size != gLastViewSize) {
            gLastViewSize = size;
        } else {
            double centre[3] = {0.0, 0.0, 0.0};
            if (SiteUtil::getPointVar(L"VIEWCTR", centre) != 0)
                return 0;
            if (centre[0] == gLastCentreX && centre[1] == gLastCentreY)
                return 0;
            gLastCentreX = centre[0];
            gLastCentreY = centre[1];
        }
        gFilterModel->drawTriangles(kTempTriangleColour);
    } catch (...) {
        // The filter runs inside the host's loop: nothing may leave it.
    }
    return 0;
}

} // namespace dtmplugin

namespace {

// The survey database and a model with points, or null after saying why.
CSiteWork* readyToDelete(CDtm* model)
{
    CSiteWork* site = dtmplugin::surveyDatabase();
    if (site == nullptr)
        return nullptr;
    if (model == nullptr || model->getNOfPts() == 0) {
        AfxMessageBox(dtmmsg::kNoData, MB_OK);
        return nullptr;
    }
    return site;
}

void showAgain(CDtm* model)
{
    // A failed regeneration leaves the old vectors; the new ones still go on top.
    (void)SiteUtil::redraw();
    model->drawTriangles(kTempTriangleColour);
}

// Closes the boundary curve on every way out.
struct CurveCloser {
    ZcDbCurve* curve = nullptr;
    ~CurveCloser()
    {
        if (curve)
            curve->close();
    }
};

} // namespace

void cmdDelTri(CDtm* model)
{
    CSiteWork* site = readyToDelete(model);
    if (site == nullptr || site->pointHandles.empty())
        return;
    model->drawTriangles(kTempTriangleColour);
    dtmplugin::ViewFilterScope filter(model);
    int total = 0;
    while (true) {
        ads_point first, second;
        if (zcedGetPoint(nullptr, dtmmsg::kAskFirstPoint, first) != RTNORM)
            break;
        if (zcedGetPoint(first, dtmmsg::kAskSecondPoint, second) != RTNORM)
            break;
        total += model->deleteTriangles(first, second, true);
        showAgain(model);
    }
    zcutPrintf(dtmmsg::kTrianglesDeleted, total);
}

void cmdDelTriB(CDtm* model)
{
    if (readyToDelete(model) == nullptr)
        return;
    CurveCloser boundary;
    while (boundary.curve == nullptr) {
        ZcDbObjectId id;
        const int picked =
            dtmplugin::pickBoundary(dtmmsg::kAskBoundary, dtmmsg::kBoundaryNotClosed, id);
        if (picked == RTCAN)
            return;
        if (picked != 0)
            continue;
        ZcDbCurve* curve = nullptr;
        // A boundary that cannot be read is refused silently and the prompt repeats.
        if (zcdbOpenObject(curve, id, ZcDb::kForRead) != Zcad::eOk)
            continue;
        boundary.curve = curve;
    }
    zcedInitGet(1, L"I O");
    wchar_t answer[32] = {};
    if (zcedGetKword(dtmmsg::kAskBoundarySide, answer) != RTNORM)
        return;
    const bool outside = std::towupper(answer[0]) != L'I';
    int deleted = 0;
    {
        DisplayPause pause;
        deleted = model->deleteTriangles(boundary.curve, true, outside);
    }
    boundary.curve->close();
    boundary.curve = nullptr;
    showAgain(model);
    zcutPrintf(dtmmsg::kTrianglesDeleted, deleted);
}
