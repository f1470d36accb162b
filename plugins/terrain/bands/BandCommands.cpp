// BandCommands.cpp - HatchTri, EdtHatchTri and DelTriHatch.
//
// The hatching, the areas and the erasing of hatches belong to the terrain
// model; these handlers find the bands, ask the user, call the model and
// draw the legend.
#include "BandCommands.h"

#include <cmath>
#include <vector>

#include "BandDialogs.h"
#include "BandLegend.h"
#include "BandRule.h"
#include "BoundaryCurve.h"
#include "CDtm.h"
#include "CSiteWork.h"
#include "DocData.h"
#include "DtmMessages.h"
#include "SiteUtil.h"
#include "SlopeDialogs.h"
#include "ZcDbEntities.h"
#include "ZcEd.h"

namespace {

// More bands than this would take the count search ages and fill no legend
// anyone could read.
inline constexpr double kMaxBands = 1000.0;

// A curve of the drawing open for read while the command uses it.
class OpenCurve {
public:
    OpenCurve() = default;
    ~OpenCurve() { close(); }
    OpenCurve(const OpenCurve&) = delete;
    OpenCurve& operator=(const OpenCurve&) = delete;
    // False when the entity is no curve or cannot be read.
    bool open(const ZcDbObjectId& id)
    {
        return zcdbOpenObject(mCurve, id, ZcDb::kForRead) == Zcad::eOk && mCurve;
    }
    ZcDbCurve* get() const { return mCurve; }
    void close()
    {
        if (mCurve)
            mCurve->close();
        mCurve = nullptr;
    }

private:
    ZcDbCurve* mCurve = nullptr;
};

// Asks for a boundary and opens it: 1 picked (boundary open), 0 Enter
// (none), -1 cancelled or not readable as a curve ("\n경계선 오류." said).
// A pick that hits nothing asks again, and so does one where no curve
// encloses an area ("\n닫힌 경계선을 선택하세요.": an open contour taken where
// the boundary was meant would hatch a region nobody drew) or where two
// boundaries meet.
int askBoundary(const wchar_t* prompt, OpenCurve& boundary)
{
    for (;;) {
        ZcDbObjectId id;
        const int rc = dtmplugin::pickBoundary(prompt, dtmmsg::kBoundaryNotClosed, id);
        if (rc == RTNONE)
            return 0;
        if (rc == RTERROR || rc == RTREJ)
            continue;
        if (rc != 0)
            return -1;
        if (!boundary.open(id)) {
            zcutPrintf(dtmmsg::kBoundaryError);
            return -1;
        }
        return 1;
    }
}

// The survey database and a model with triangles, or a box saying which is
// missing.
CSiteWork* readyToHatch(CDtm* model)
{
    CSiteWork* site = GetQVMain();
    if (!site) {
        AfxMessageBox(dtmmsg::kNoMainDb, MB_ICONERROR);
        return nullptr;
    }
    if (!model || model->getNOfTri() < 1) {
        AfxMessageBox(dtmmsg::kNoTinData, MB_ICONERROR);
        return nullptr;
    }
    return site;
}

struct SiteRange {
    double lowZ = 0.0, highZ = 0.0;
    LabelPlace place;
    bool any = false;
};

// The range of every survey point of the list, whatever its attribute.
SiteRange readRange(CSiteWork& site)
{
    SiteRange r;
    for (const CString& handle : site.pointHandles) {
        SurvPoint p;
        if (site.getPointData(handle, p) != 0)
            continue;
        if (!r.any) {
            r.lowZ = r.highZ = p.z;
            r.place = {p.x, p.y, p.y};
            r.any = true;
            continue;
        }
        r.lowZ = std::min(r.lowZ, p.z);
        r.highZ = std::max(r.highZ, p.z);
        r.place.highestX = std::max(r.place.highestX, p.x);
        r.place.lowestY = std::min(r.place.lowestY, p.y);
        r.place.highestY = std::max(r.place.highestY, p.y);
    }
    return r;
}

// Hatches the bands inside the boundary (none: everywhere) on the current
// layer; false when the model refused (it has said why).
bool hatchBands(CDtm& model, const std::vector<double>& bounds, const std::vector<int>& colours,
                bool hatch, bool faces, ZcDbCurve* boundary, BandResults& out)
{
    out.bounds = bounds;
    out.colours = colours;
    out.areas.assign(colours.size(), 0.0);
    out.surfaces.assign(colours.size(), 0.0);
    wchar_t* layer = SiteUtil::getCLayer();
    const int rc = model.hatchTriangles(
        bounds.data(), int(bounds.size()), layer, colours.data(), &out.totalArea, out.areas.data(),
        out.lowest, out.highest, hatch, faces, boundary, &out.totalSurface, out.surfaces.data());
    zcutDelBuffer(layer);
    return rc == 0;
}

// Steps shared by both hatch commands: checks, options, boundary, range.
struct Setup {
    CSiteWork* site = nullptr;
    bool hatch = false, faces = false;
    OpenCurve boundary;
    SiteRange range;
};

bool prepare(CDtm* model, Setup& s)
{
    s.site = readyToHatch(model);
    if (!s.site)
        return false;
    CTriOpt options;
    if (options.DoModal() == IDOK) {
        s.hatch = options.hatch;
        s.faces = options.faces;
    }
    if (askBoundary(dtmmsg::kAskBandBoundary, s.boundary) < 0)
        return false;
    s.range = readRange(*s.site);
    if (!s.range.any) {
        AfxMessageBox(dtmmsg::kNoPoints, MB_ICONERROR);
        return false;
    }
    return true;
}

} // namespace

void cmdHatchTri(CDtm* model)
{
    Setup s;
    if (!prepare(model, s))
        return;
    BandPlan plan = automaticBands(s.range.lowZ, s.range.highZ);
    BandResults results;
    if (!hatchBands(*model, bandBounds(plan), defaultBandColours(plan.count), s.hatch, s.faces,
                    s.boundary.get(), results))
        return;
    drawBandLegend(results, dtmplugin::currentDocData().textSize, &s.range.place);
}

void cmdEdtHatchTri(CDtm* model)
{
    Setup s;
    if (!prepare(model, s))
        return;
    BandPlan plan = automaticBands(s.range.lowZ, s.range.highZ);
    CHTGapDlg gap;
    gap.interval = plan.interval;
    if (gap.DoModal() != IDOK)
        return;
    // Zero, a negative or no number would never reach the top.
    if (!(gap.interval > 0.0) || !std::isfinite(gap.interval)) {
        AfxMessageBox(dtmmsg::kBadInterval, MB_ICONERROR);
        return;
    }
    if ((s.range.highZ - plan.base) / gap.interval > kMaxBands) {
        AfxMessageBox(dtmmsg::kTinyInterval, MB_ICONERROR);
        return;
    }
    if (gap.interval != plan.interval) {
        plan.interval = gap.interval;
        plan.count = bandCountFrom(plan.base, plan.interval, s.range.highZ, plan.count);
    }
    const std::vector<double> bounds = bandBounds(plan);
    CClassColor colours;
    colours.classCount = plan.count;
    colours.bounds = bounds;
    colours.colours = defaultBandColours(plan.count);
    if (colours.DoModal() != IDOK)
        return;
    model->deleteTriHatch(s.boundary.get());
    // New faces replace the area's old ones rather than doubling them.
    if (s.faces)
        model->deleteDtmFaces(s.boundary.get());
    BandResults results;
    if (!hatchBands(*model, bounds, colours.colours, s.hatch, s.faces, s.boundary.get(), results))
        return;
    drawBandLegend(results, dtmplugin::currentDocData().textSize, nullptr);
}

void cmdDelTriHatch(CDtm* model)
{
    OpenCurve boundary;
    if (askBoundary(dtmmsg::kAskDeleteBoundary, boundary) < 0)
        return;
    (void)SiteUtil::setUndoMark();
    if (model) {
        model->deleteTriHatch(boundary.get());
        model->deleteDtmFaces(nullptr);
    }
}
