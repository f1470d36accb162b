// ContourRecognition.cpp - SetCont: the polylines of a contour map tagged as
// contours, their vertices made survey points and the model built with the
// contours as break lines.
//
// A heavy polyline is made a lightweight one after tagging, unless it is a
// 3D polyline whose vertices lie at different elevations: a lightweight
// polyline has one elevation, and the conversion would put every vertex at
// the first one's, while the model takes its points from the vertices.
#include "ContourRecognition.h"

#include <cmath>
#include <vector>

#include "CDtm.h"
#include "COpenObject.h"
#include "CSiteWork.h"
#include "DtmMessages.h"
#include "DtmModule.h"
#include "HostFormat.h"
#include "HostRbChain.h"
#include "HostWindow.h"
#include "ModelDrawing.h"
#include "HeldSelectionSet.h"
#include "SiteUtil.h"
#include "SourceTag.h"
#include "WorkingDb.h"
#include "ZcDbDatabase.h"
#include "ZcDbEntities.h"
#include "ZcEd.h"

namespace {

constexpr const wchar_t* kExtLayer = L"ExtPts";
constexpr const wchar_t* kExtCode = L"ExtPts";
constexpr const wchar_t* kExtNumberPrefix = L"QVEX";

// Asks for a contour until a polyline is picked; its layer. The pick passes
// over everything else (a contour's label, a point on it); where only such
// entities lie, it says so and asks again. False when the user cancels or
// answers nothing.
bool pickContourLayer(const wchar_t* prompt, std::wstring& layer)
{
    for (;;) {
        std::vector<ZcDbObjectId> picked;
        const int rc = SiteUtil::selectEntity(prompt, SiteUtil::PickKind::Polyline, picked);
        if (rc == RTCAN || rc == RTNONE)
            return false;
        if (rc == RTREJ) {
            hostRefuseAnswer(dtmmsg::kNotPolyline);
            continue;
        }
        if (rc != 0)
            continue;
        wchar_t* name = SiteUtil::getEntLayer(picked.front());
        layer = name ? name : L"";
        zcutDelBuffer(name);
        return true;
    }
}

// A 3D polyline whose vertices do not all lie at its first vertex's
// elevation.
bool isSloping3dPolyline(const ZcDbCurve* curve)
{
    if (!ZcDb3dPolyline::cast(curve))
        return false;
    std::vector<TPolyVertex> vertices;
    if (SiteUtil::getPolyVertices(curve, vertices) != 0 || vertices.empty())
        return false;
    for (const TPolyVertex& v : vertices)
        if (std::fabs(v.z - vertices.front().z) > 1e-6)
            return true;
    return false;
}

// Writes the contour tag on an entity open for write, replacing its
// earlier group of the application. False when the tag cannot be made.
bool tagContour(ZcDbEntity* ent, const wchar_t* app, double elevation)
{
    const host::RbChain tag = qv::tag::buildTag(app, srcDtmContour, nullptr, nullptr,
                                                {hostFormat(L"ELEV=%0.3f", elevation)});
    return tag && ent->setXData(tag.get()) == Zcad::eOk;
}

// Tags the polylines of the selection; the number tagged.
int tagPolylines(const ads_name ss, const wchar_t* app)
{
    ProgressMeterGuard meter;
    meter.start();
    int tagged = 0;
    qv::select::forEachMember(ss, &meter, [&](const ZcDbObjectId& id) {
        bool convert = false;
        {
            COpenObject obj(id, ZcDb::kForWrite);
            ZcDbCurve* curve = obj.as<ZcDbCurve>();
            if (!curve)
                return;
            double elevation = 0.0;
            if (const ZcDbPolyline* light = ZcDbPolyline::cast(curve)) {
                elevation = light->elevation();
            } else {
                ZcGePoint3d start;
                if (curve->getStartPoint(start) != Zcad::eOk)
                    return;
                elevation = start.z;
                convert = !isSloping3dPolyline(curve);
            }
            if (tagContour(curve, app, elevation))
                ++tagged;
        }
        // The tag goes with the polyline; a refused conversion leaves the
        // heavy one, which is tagged as well.
        if (convert) {
            ZcDbObjectId converted = id;
            (void)SiteUtil::convert3dPoly(converted);
        }
    });
    return tagged;
}

// Makes survey points of the contour vertices that are not survey points
// yet, numbered from the survey database's size on.
void extractContourPoints(CSiteWork& site)
{
    std::vector<SurvPoint> vertices;
    SiteUtil::extractPoints(vertices, true);
    ZcDbObjectId layerId;
    // Points on a layer that cannot be made go to the current layer.
    (void)SiteUtil::createLayer(kExtLayer, 7, layerId);
    (void)SiteUtil::SetLayerState(kExtLayer, 0, -1, -1);
    const int n = site.GetNOfPts();
    ZcDbDatabase* db = qv::db::workingDb();
    ProgressMeterGuard meter;
    meter.start();
    const long long count = static_cast<long long>(vertices.size());
    for (long long i = 0; i < count; ++i) {
        meter.setProgress(i + 1, count);
        const SurvPoint& v = vertices[static_cast<std::size_t>(i)];
        const double at[3] = {v.x, v.y, v.z};
        SurvPoint there;
        if (n > 0 && site.pickPoint(at, there) == 0)
            continue;
        const std::wstring number =
            hostFormat(L"%s%d", kExtNumberPrefix, n + static_cast<int>(i) + 1);
        int attrib = 0;
        wchar_t handle[17] = {};
        if (SiteUtil::createPoint(v.x, v.y, v.z, kExtLayer, kExtCode, number.c_str(), &attrib,
                                  handle, db) != 0)
            continue;
        SurvPoint pt;
        pt.set(v.x, v.y, v.z, number.c_str(), kExtCode, attrib, handle);
        site.enlistPt(pt);
    }
}

} // namespace

void cmdSetCont(CDtm* model)
{
    CSiteWork* site = GetQVMain();
    if (!site) {
        AfxMessageBox(dtmmsg::kNoMainDb, MB_ICONERROR);
        return;
    }
    if (!model)
        return;
    std::wstring mainLayer, indexLayer;
    if (!pickContourLayer(dtmmsg::kPickMainContour, mainLayer) ||
        !pickContourLayer(dtmmsg::kPickIndexContour, indexLayer))
        return;
    model->setLayer(mainLayer.c_str(), indexLayer.c_str());

    // The layer names are taken as they are, whatever characters they hold.
    const std::wstring mainPattern = qv::select::filterLiteral(mainLayer.c_str());
    const std::wstring indexPattern = qv::select::filterLiteral(indexLayer.c_str());
    const host::RbChain filter(zcutBuildList(-4, L"<OR", RTDXF0, L"POLYLINE", RTDXF0, L"LWPOLYLINE",
                                             -4, L"OR>", -4, L"<OR", 8, mainPattern.c_str(), 8,
                                             indexPattern.c_str(), -4, L"OR>", 0));
    int tagged = 0;
    {
        HeldSelectionSet ss;
        if (!filter || ss.select(L"X", nullptr, nullptr, filter.get()) != RTNORM)
            return;
        // A failed undo mark costs only the undo step; the command goes on.
        (void)SiteUtil::setUndoMark();
        zcdbRegApp(site->appName);
        tagged = tagPolylines(ss.name(), site->appName);
    }
    model->setDigitalMap(true);

    std::vector<CString> extracted;
    if (site->selectSurvPointsEx(extracted, 0, kExtCode) > 0) {
        // The vertices were made points before: the layers are stored.
        (void)model->appendContLayerData(qv::db::workingDb());
    } else {
        extractContourPoints(*site);
        dtmplugin::setModelDrawing();
        model->setPointList(site->pointHandles);
        if (!site->breakList.empty())
            model->setBrkSegList(site->breakList, false);
        // A failed build has said why in its own box.
        (void)model->Tin();
        (void)SiteUtil::SetLayerState(kExtLayer, 1, -1, -1);
    }
    zcutPrintf(dtmmsg::kContoursRecognised, tagged);
}
