// DnxView.cpp - zooming the current view, the view's size in pixels, handle
// texts and temporary graphics.
//
// A zoom builds a view record from the view variables and makes it current;
// it never sends a command, so it can run inside any command. Windows given
// by the caller are user coordinates; the drawing's and an entity's extents
// are world coordinates and are shown as such.
#include "DNXUtil.h"

#include <algorithm>
#include <cmath>

#include "COpenObject.h"
#include "DnxPrivate.h"
#include "SiteUtil.h"
#include "TempMarker.h"
#include "ZcEd.h"

namespace {

// The view's height on the screen is a little short of the view size.
constexpr double kPixelScale = 0.9939;
// Pixels of margin a window gets in height.
constexpr double kMarginPixels = 6.0;

resbuf systemOf(short code)
{
    resbuf rb;
    rb.rbnext = nullptr;
    rb.restype = RTSHORT;
    rb.resval.rint = code;
    return rb;
}

ZcGePoint3d trans(const ZcGePoint3d& p, short from, short to, bool displacement = false)
{
    const resbuf f = systemOf(from), t = systemOf(to);
    ads_point in = {p.x, p.y, p.z}, out = {p.x, p.y, p.z};
    zcedTrans(in, &f, &t, displacement ? 1 : 0, out);
    return ZcGePoint3d(out[0], out[1], out[2]);
}

ZcGePoint3d pointVar(const wchar_t* name)
{
    double x = 0.0, y = 0.0, z = 0.0;
    (void)DNXUtil::getPointVar(name, x, y, z); // warns and gives the origin when unreadable
    return ZcGePoint3d(x, y, z);
}

// The screen's width over its height, and its height in pixels.
bool screen(double& aspect, double& pixelsY)
{
    const ZcGePoint3d s = pointVar(L"SCREENSIZE");
    if (!(s.x > 0.0) || !(s.y > 0.0))
        return false;
    aspect = s.x / s.y;
    pixelsY = s.y;
    return true;
}

// Makes current a view of the given centre (display coordinates) and
// height.
void setView(const ZcGePoint3d& centreDcs, double height, bool frontClipAtEye)
{
    double aspect = 0.0, pixelsY = 0.0;
    if (!screen(aspect, pixelsY) || !(height > 0.0) || !std::isfinite(height))
        return;
    ZcDbViewTableRecord view;
    view.setViewDirection(trans(pointVar(L"VIEWDIR"), 1, 0, true).asVector());
    view.setCenterPoint(ZcGePoint2d(centreDcs.x, centreDcs.y));
    view.setHeight(height);
    view.setWidth(height * aspect);
    view.setLensLength(DNXUtil::getRealVar(L"LENSLENGTH"));
    view.setViewTwist(DNXUtil::getRealVar(L"VIEWTWIST"));
    view.setPerspectiveEnabled(false);
    view.setFrontClipEnabled(false);
    view.setBackClipEnabled(false);
    view.setFrontClipAtEye(frontClipAtEye);
    const bool paper = DNXUtil::getIntVar(L"TILEMODE") == 0 && DNXUtil::getIntVar(L"CVPORT") == 1;
    view.setIsPaperspaceView(paper);
    view.setFrontClipDistance(paper ? 0.0 : DNXUtil::getRealVar(L"FRONTZ"));
    view.setBackClipDistance(paper ? 0.0 : DNXUtil::getRealVar(L"BACKZ"));
    view.setTarget(trans(pointVar(L"TARGET"), 1, 0));
    zcedSetCurrentView(&view, nullptr); // a refused view leaves the current one
}

// The height that shows a window w wide and h high with the margin; the
// current view size for an empty window.
double windowHeight(double w, double h)
{
    double aspect = 0.0, pixelsY = 0.0;
    if (!screen(aspect, pixelsY))
        return 0.0;
    const double l = std::max(h, w / aspect);
    if (l == 0.0)
        return DNXUtil::getRealVar(L"VIEWSIZE");
    return l + l / pixelsY * kMarginPixels;
}

double flat(double z)
{
    return std::fabs(z) < 1e-5 ? 0.0 : z;
}

// A world box shown whole: its centre in display coordinates, its size
// along the world axes, which are the display's.
void zoomWorldBox(const ZcGePoint3d& lo, const ZcGePoint3d& hi)
{
    const ZcGePoint3d centre(0.5 * (lo.x + hi.x), 0.5 * (lo.y + hi.y), 0.5 * (lo.z + hi.z));
    setView(trans(centre, 0, 2), windowHeight(std::fabs(hi.x - lo.x), std::fabs(hi.y - lo.y)),
            true);
}

} // namespace

void DNXUtil::ArxZoom(double x, double y, double z, double height)
{
    if (height == 0.0)
        height = getRealVar(L"VIEWSIZE");
    setView(trans(ZcGePoint3d(x, y, z), 1, 2), height, false);
}

void DNXUtil::ArxZoomW(double x1, double y1, double z1, double x2, double y2, double z2)
{
    const ZcGePoint3d centre(0.5 * (x1 + x2), 0.5 * (y1 + y2), 0.5 * (z1 + z2));
    setView(trans(centre, 1, 2), windowHeight(std::fabs(x2 - x1), std::fabs(y2 - y1)), true);
}

void DNXUtil::ArxZoomCnt(double x, double y, double z)
{
    ArxZoomW(x, y, flat(z), x, y, flat(z));
}

void DNXUtil::ArxZoomExt()
{
    ZcGePoint3d lo = pointVar(L"EXTMIN"), hi = pointVar(L"EXTMAX");
    if (lo.x > hi.x && lo.y > hi.y && lo.x == 1e20)
        return; // an empty drawing
    lo.z = flat(lo.z);
    hi.z = flat(hi.z);
    zoomWorldBox(lo, hi);
}

void DNXUtil::ArxZoomObj(const ZcDbObjectId& id)
{
    ZcDbExtents box;
    {
        COpenObjectOf<ZcDbEntity> ent(id);
        if (!ent.isOpen() || ent->getGeomExtents(box) != Zcad::eOk)
            return;
    }
    ZcGePoint3d lo = box.minPoint(), hi = box.maxPoint();
    lo.z = flat(lo.z);
    hi.z = flat(hi.z);
    zoomWorldBox(lo, hi);
}

void DNXUtil::ArxZoomObj(const ZcDbEntity* ent)
{
    if (!ent)
        return;
    ZcDbExtents box;
    if (ent->getGeomExtents(box) != Zcad::eOk) {
        ArxZoomCnt(0.0, 0.0, 0.0);
        return;
    }
    ZcGePoint3d lo = box.minPoint(), hi = box.maxPoint();
    lo.z = flat(lo.z);
    hi.z = flat(hi.z);
    zoomWorldBox(lo, hi);
}

void DNXUtil::ArxZoomObj(const ads_name ss)
{
    long n = 0;
    if (!ss || zcedSSLength(ss, &n) != RTNORM)
        return;
    ZcDbExtents all;
    for (long i = 0; i < n; ++i) {
        ads_name ent;
        ZcDbObjectId id;
        if (zcedSSName(ss, i, ent) != RTNORM || zcdbGetObjectId(id, ent) != Zcad::eOk)
            continue;
        COpenObjectOf<ZcDbEntity> open(id);
        ZcDbExtents box;
        if (!open.isOpen() || open->getGeomExtents(box) != Zcad::eOk)
            continue;
        ZcGePoint3d lo = box.minPoint(), hi = box.maxPoint();
        lo.z = flat(lo.z);
        hi.z = flat(hi.z);
        all.addPoint(lo);
        all.addPoint(hi);
    }
    if (!all.isEmpty())
        zoomWorldBox(all.minPoint(), all.maxPoint());
}

void DNXUtil::GetCurView(ZcDbViewTableRecord& view)
{
    (void)SiteUtil::GetCurView(view); // without a running host the record stays as it was
}

void DNXUtil::GetCurZoom(double& x1, double& y1, double& z1, double& x2, double& y2, double& z2)
{
    double aspect = 0.0, pixelsY = 0.0;
    const double size = getRealVar(L"VIEWSIZE");
    const ZcGePoint3d c = pointVar(L"VIEWCTR");
    if (!screen(aspect, pixelsY))
        aspect = pixelsY = 1.0;
    const double h = size - size / pixelsY * kMarginPixels;
    x1 = c.x - aspect * h / 2.0;
    y1 = c.y + h / 2.0;
    x2 = c.x + aspect * h / 2.0;
    y2 = c.y - h / 2.0;
    z1 = z2 = 0.0;
}

bool DNXUtil::GetActiveViewPortInfo(ZcDbViewTableRecord& view)
{
    ZcDbDatabase* db = qv::db::workingDb();
    if (!db)
        return false;
    zcedVports2VportTableRecords();
    COpenObjectOf<ZcDbViewportTable> table(db->viewportTableId());
    if (!table.isOpen())
        return false;
    ZcDbViewportTableRecord* raw = nullptr;
    if (table->getAt(L"*Active", raw, ZcDb::kForRead) != Zcad::eOk)
        return false;
    COpenObjectOf<ZcDbViewportTableRecord> active(raw);
    view.setBackClipDistance(active->backClipDistance());
    view.setBackClipEnabled(active->backClipEnabled());
    view.setCenterPoint(active->centerPoint());
    view.setElevation(active->elevation());
    view.setFrontClipAtEye(active->frontClipAtEye());
    view.setFrontClipDistance(active->frontClipDistance());
    view.setFrontClipEnabled(active->frontClipEnabled());
    view.setHeight(active->height());
    view.setLensLength(active->lensLength());
    view.setPerspectiveEnabled(active->perspectiveEnabled());
    view.setRenderMode(active->renderMode());
    view.setTarget(active->target());
    view.setViewDirection(active->viewDirection());
    view.setViewTwist(active->viewTwist());
    view.setWidth(active->width());
    return true;
}

double DNXUtil::distPerPix()
{
    const double size = getRealVar(L"VIEWSIZE");
    double aspect = 0.0, pixelsY = 0.0;
    if (!screen(aspect, pixelsY))
        return 0.0;
    return size * kPixelScale / pixelsY;
}

int DNXUtil::pixPerDist()
{
    const double size = getRealVar(L"VIEWSIZE");
    double aspect = 0.0, pixelsY = 0.0;
    if (!screen(aspect, pixelsY) || size == 0.0)
        return 0;
    const double pixels = pixelsY / (size * kPixelScale);
    return std::isfinite(pixels) && std::fabs(pixels) < 2e9 ? static_cast<int>(pixels) : 0;
}

// ---- Handles ------------------------------------------------------------------

int DNXUtil::objIdToHandleStr(const ZcDbObjectId& id, wchar_t* buffer)
{
    if (!buffer)
        return 3;
    COpenObject obj(id, ZcDb::kForRead);
    if (!obj.isOpen()) {
        buffer[0] = L'\0';
        return 3;
    }
    return SiteUtil::objToHandleStr(obj.pObj, buffer, 17);
}

int DNXUtil::enameToHandleStr(const ads_name ent, wchar_t* buffer)
{
    ZcDbObjectId id;
    if (!ent || zcdbGetObjectId(id, ent) != Zcad::eOk || id.isNull())
        return 3;
    return objIdToHandleStr(id, buffer);
}

int DNXUtil::objToHandleStr(const ZcDbObject* obj, wchar_t* buffer)
{
    return SiteUtil::objToHandleStr(obj, buffer, 17);
}

int DNXUtil::handleStrToObjId(const wchar_t* handle, ZcDbObjectId& id, ZcDbDatabase* db)
{
    return SiteUtil::handleStrToObjId(handle, id, db) == 0 ? 0 : 3;
}

// ---- Temporary graphics ---------------------------------------------------------

void DNXUtil::drawTempLineCl(double x1, double y1, double x2, double y2, int colour)
{
    SiteUtil::drawTempLineCl(x1, y1, x2, y2, colour);
}

void DNXUtil::drawTempPoint(double x, double y, int size)
{
    qv::view::drawPointMarker(x, y, distPerPix() * size);
}
