// PickAndView.cpp - the members that talk to the running host about what the
// user sees and points at: selection sets, picking, the command line, the
// view and temporary graphics.
#include "COpenObject.h"
#include "HostRbChain.h"
#include "HeldSelectionSet.h"
#include "SiteUtil.h"
#include "SourceTag.h"
#include "TempMarker.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <limits>

#include "HostFormat.h"
#include "HostUi.h"
#include "UtilPrivate.h"
#include "ZcDbEntities.h"
#include "ZcEd.h"

using namespace qv::detail;
namespace hc = host::curve;

namespace {

// The view of the current document: centre (world), height, screen size in
// pixels.
struct ViewFrame {
    // The centre and height are in drawing units, the two screen sizes in pixels. They are valid
    // only after read() has returned true.
    double cx = 0.0, cy = 0.0, height = 0.0, pixelsX = 0.0, pixelsY = 0.0;
    bool read()
    {
        double centre[3], screen[3];
        double h = SiteUtil::getRealVar(L"VIEWSIZE");
        // The comparisons are written as not greater than zero so that a NaN is refused too; the
        // divisions by these values rely on it.
        if (SiteUtil::getPointVar(L"VIEWCTR", centre) != 0 ||
            SiteUtil::getPointVar(L"SCREENSIZE", screen) != 0 || !(h > 0.0) || !(screen[0] > 0.0) ||
            !(screen[1] > 0.0))
            return false;
        // VIEWCTR is a point of the user coordinate system.
        resbuf user, world;
        user.restype = world.restype = RTSHORT;
        // For zcedTrans the code 1 is the user coordinate system and 0 the world system.
        user.resval.rint = 1;
        world.resval.rint = 0;
        if (zcedTrans(centre, &user, &world, 0, centre) != RTNORM)
            return false;
        // The members are set only after every step has worked, so a failed read leaves them as
        // they were.
        cx = centre[0];
        cy = centre[1];
        height = h;
        pixelsX = screen[0];
        pixelsY = screen[1];
        return true;
    }
    // A view 100 units high on 500 pixels gives 0.2 units per pixel.
    double unitsPerPixel() const { return height / pixelsY; }
};

// Makes a view of the window between two corners current, with a margin of
// six pixels of height so that entities on the edge stay visible.
int zoomWindow(double x1, double y1, double x2, double y2)
{
    ViewFrame frame;
    ZcDbViewTableRecord view;
    if (!frame.read() || zcedGetCurrentView(view) != Zcad::eOk)
        return RTERROR;
    const double aspect = frame.pixelsX / frame.pixelsY;
    const double w = std::fabs(x2 - x1), h = std::fabs(y2 - y1);
    // The window must fit both ways. On a 1000 by 500 screen the aspect is 2, so a window 100 wide
    // and 20 high needs the height max(20, 50) = 50.
    double height = std::max(h, w / aspect);
    // On 500 pixels the margin turns the height 50 into 50.6. A window without any size, such as
    // that of a single point, keeps the present height.
    height = height > 0.0 ? height * (1.0 + 6.0 / frame.pixelsY) : frame.height;
    const ZcGePoint3d target = view.target();
    // The centre of a view is measured from its target, so the target is taken off the world
    // coordinates.
    view.setCenterPoint(ZcGePoint2d((x1 + x2) / 2.0 - target.x, (y1 + y2) / 2.0 - target.y));
    view.setHeight(height);
    view.setWidth(height * aspect);
    return zcedSetCurrentView(&view, nullptr) == Zcad::eOk ? 0 : RTERROR;
}

// Plan distance from p to an entity: curves by their closest point, points
// by their position, everything else by its extents box.
double planDistance(const ZcDbEntity* ent, const ZcGePoint3d& p)
{
    hc::Curve c;
    // If the curve has no closest point, the tests below still give a distance.
    if (toKernel(ent, c, true)) {
        ZcGePoint3d q;
        if (hc::closestPointTo(c, ZcGePoint3d(p.x, p.y, 0.0), false, q) == hc::Status::kOk)
            return std::hypot(q.x - p.x, q.y - p.y);
    }
    if (const ZcDbPoint* point = ZcDbPoint::cast(ent))
        return std::hypot(point->position().x - p.x, point->position().y - p.y);
    ZcDbExtents box;
    // Without extents the entity counts as infinitely far, so no finite tolerance accepts it.
    if (ent->getGeomExtents(box) != Zcad::eOk)
        return std::numeric_limits<double>::infinity();
    // The largest of the three is the gap to the box, or 0 within it. For a box from 10 to 20, x =
    // 7 gives max(3, 0, -13) = 3 and x = 15 gives 0.
    const double dx = std::max({box.minPoint().x - p.x, 0.0, p.x - box.maxPoint().x});
    const double dy = std::max({box.minPoint().y - p.y, 0.0, p.y - box.maxPoint().y});
    return std::hypot(dx, dy);
}

// Writes one group as text. The group code decides which member of the resval union is valid, so
// the value may be read only through the case of its kind.
std::wstring groupText(const resbuf* rb)
{
    switch (host::rbKindOf(rb->restype)) {
    case host::RbKind::String:
        return hostFormat(L"(%d . \"%s\")", rb->restype,
                          rb->resval.rstring ? rb->resval.rstring : L"");
    case host::RbKind::Point:
        return hostFormat(L"(%d %g %g %g)", rb->restype, rb->resval.rpoint[0], rb->resval.rpoint[1],
                          rb->resval.rpoint[2]);
    case host::RbKind::Real:
        return hostFormat(L"(%d . %g)", rb->restype, rb->resval.rreal);
    case host::RbKind::Int16:
        return hostFormat(L"(%d . %d)", rb->restype, rb->resval.rint);
    case host::RbKind::Int32:
        return hostFormat(L"(%d . %d)", rb->restype, rb->resval.rlong);
    case host::RbKind::Int64:
        return hostFormat(L"(%d . %lld)", rb->restype, static_cast<long long>(rb->resval.mnInt64));
    case host::RbKind::Name: {
        ZcDbObjectId id;
        // Room for sixteen hexadecimal digits and the end of the string.
        wchar_t handle[17] = L"";
        if (zcdbGetObjectId(id, rb->resval.rlname) == Zcad::eOk)
            // An unreadable name prints with an empty handle.
            (void)SiteUtil::objIdToHandleStr(id, handle);
        return hostFormat(L"(%d . <Entity %s>)", rb->restype, handle);
    }
    case host::RbKind::Binary:
        return hostFormat(L"(%d . <%d bytes>)", rb->restype,
                          static_cast<int>(rb->resval.rbinary.clen));
    default:
        return hostFormat(L"(%d)", rb->restype);
    }
}

} // namespace

namespace qv::detail {

// Returns false only when the set itself cannot be read. Members whose id cannot be found are left
// out, so ids can be shorter than the set.
bool idsOfSelection(const ads_name ss, std::vector<ZcDbObjectId>& ids)
{
    ids.clear();
    long length = 0;
    if (!ss || zcedSSLength(ss, &length) != RTNORM)
        return false;
    ids.reserve(static_cast<std::size_t>(length));
    for (long i = 0; i < length; ++i) {
        ads_name ent;
        ZcDbObjectId id;
        if (zcedSSName(ss, i, ent) == RTNORM && zcdbGetObjectId(id, ent) == Zcad::eOk)
            ids.push_back(id);
    }
    return true;
}

} // namespace qv::detail

// ---- Selection and picking ---------------------------------------------------

int SiteUtil::selectEntBySource(const wchar_t* const* types, int nTypes, CadSrc src, ads_name ss,
                                const wchar_t* app)
{
    // The result is cleared before anything else, so that each return without a selection leaves
    // the caller a nil name, with nothing to free.
    if (ss)
        ads_name_clear(ss);
    ZcDbDatabase* db = targetDb(nullptr);
    if (!db || !ss)
        return RTERROR;
    if (src == srcNone || src == srcPlain)
        return 0;
    // The host's filter finds the candidates in one pass (types, the
    // application and a "SOURCE=" string anywhere in the extended data);
    // the few whose first SOURCE entry of the application differs are taken
    // out again. Adding the entities one by one would cost a search of the
    // growing set for each.
    host::RbChain filter;
    const int typeCount = types ? nTypes : 0;
    // The type names go between OR marks because one match is enough; without types this part is
    // left out and entities of every type pass.
    if (typeCount > 0) {
        filter.addString(-4, L"<OR");
        for (int i = 0; i < typeCount; ++i)
            if (types[i])
                filter.addString(0, types[i]);
        filter.addString(-4, L"OR>");
    }
    // The application is a name of the drawing, not a pattern.
    filter.addString(1001, qv::select::filterLiteral(qv::tag::appOrDefault(app)).c_str());
    filter.addString(1000, qv::tag::sourceEntry(src).c_str());
    if (filter.status() != Zcad::eOk)
        return RTERROR;
    // The holder frees the set on each return below, until handOver gives it away.
    HeldSelectionSet set;
    if (set.select(L"X", nullptr, nullptr, filter.get()) != RTNORM)
        return 0;
    // The ids are copied out first: deleting from the set while walking it by index would shift
    // the members still to come.
    std::vector<ZcDbObjectId> ids;
    idsOfSelection(set.name(), ids);
    for (const ZcDbObjectId& id : ids) {
        bool keep = false;
        {
            COpenObjectOf<ZcDbEntity> ent(id, ZcDb::kForRead);
            if (!ent.isOpen())
                continue;
            keep = sourceOf(ent.get(), app) == src;
        }
        ads_name name;
        if (!keep && zcdbGetZdsName(name, id) == Zcad::eOk)
            zcedSSDel(name, set.name());
    }
    const long length = set.length();
    // The second test may have removed every candidate; an empty set is not handed out.
    if (length == 0)
        return 0;
    // From here the caller owns the set and must free it. The return value is the number of
    // entities in it.
    set.handOver(ss);
    return static_cast<int>(length);
}

// Selects with a small crossing window around the point, then measures each candidate and keeps
// the nearest. Returns 0 with the id, RTNONE when nothing is near enough, or RTERROR for a bad
// point or no drawing.
int SiteUtil::getEntityAt(ZcDbObjectId& id, const double pt[3], const resbuf* filter,
                          double tolerance)
{
    id.setNull();
    if (!pt || !targetDb(nullptr) || !std::isfinite(pt[0]) || !std::isfinite(pt[1]))
        return RTERROR;
    // A negative tolerance or a NaN asks for the user's pick box: 3 pixels at 0.2 units per pixel
    // give 0.6.
    if (!(tolerance >= 0.0)) {
        ViewFrame frame;
        int pickBox = getIntVar(L"PICKBOX");
        tolerance = frame.read() && pickBox > 0 ? pickBox * frame.unitsPerPixel() : 0.0;
    }
    // The window must not shrink to a point, even for a tolerance of 0. The smallest half size
    // grows with the coordinates, since doubles are coarser there: near x = 500000 it is about
    // 0.0005.
    const double h =
        std::max(tolerance, 1e-9 * (1.0 + std::max(std::fabs(pt[0]), std::fabs(pt[1]))));
    const double lo[3] = {pt[0] - h, pt[1] - h, 0.0}, hi[3] = {pt[0] + h, pt[1] + h, 0.0};
    std::vector<ZcDbObjectId> ids;
    {
        // The set is freed at the end of this block, before the candidates are opened; only their
        // ids are needed.
        HeldSelectionSet ss;
        if (ss.select(L"C", lo, hi, filter) != RTNORM)
            return RTNONE;
        idsOfSelection(ss.name(), ids);
    }
    const ZcGePoint3d at(pt[0], pt[1], 0.0);
    double best = std::numeric_limits<double>::infinity();
    for (const ZcDbObjectId& candidate : ids) {
        COpenObjectOf<ZcDbEntity> ent(candidate, ZcDb::kForRead);
        if (!ent.isOpen())
            continue;
        const double d = planDistance(ent.get(), at);
        // Of equally near entities the one made last (the higher handle).
        if (d <= h && (d < best || (d == best && id.handle() < candidate.handle()))) {
            best = d;
            id = candidate;
        }
    }
    return id.isNull() ? RTNONE : 0;
}

// Cancel and an empty answer are passed on as RTCAN and RTNONE so that the caller can tell them
// from an error. pickPoint may be null and is written only on success.
int SiteUtil::selectEntity(const wchar_t* prompt, ZcDbObjectId& id, double* pickPoint)
{
    id.setNull();
    ads_name ent;
    ads_point picked = {0.0, 0.0, 0.0};
    const int r = zcedEntSel(prompt, ent, picked);
    if (r == RTCAN)
        return RTCAN;
    if (r == RTNONE)
        return RTNONE;
    if (r != RTNORM || zcdbGetObjectId(id, ent) != Zcad::eOk) {
        // The id is set back to null in case the failed conversion has touched it.
        id.setNull();
        return RTERROR;
    }
    if (pickPoint)
        std::copy(picked, picked + 3, pickPoint);
    return 0;
}

namespace {

bool isKind(SiteUtil::PickKind kind, const ZcDbEntity& ent)
{
    switch (kind) {
    case SiteUtil::PickKind::Boundary: {
        if (!SiteUtil::enclosesArea(ZcDbCurve::cast(&ent)))
            return false;
        // The cells of an analysis are closed polylines on its boundary's
        // sides, drawn after it; they are its result, never a boundary.
        const int source = SiteUtil::getEntSource(&ent);
        return source != srcSlopeCell && source != srcSlopeAnnot;
    }
    case SiteUtil::PickKind::Line:
        // The cast gives a null pointer for an entity of another class, so it serves as the test.
        return ZcDbLine::cast(&ent) != nullptr;
    case SiteUtil::PickKind::Polyline:
        // Lightweight, 2D and 3D polylines are separate classes and each has to be asked for.
        return ZcDbPolyline::cast(&ent) || ZcDb2dPolyline::cast(&ent) || ZcDb3dPolyline::cast(&ent);
    }
    // Reached only for a kind outside the enumeration.
    return false;
}

} // namespace

// The kind is tested through isKind for the entities the user points at. picked is filled only
// when 0 is returned, and pickPoint is written only then.
int SiteUtil::selectEntity(const wchar_t* prompt, PickKind kind, std::vector<ZcDbObjectId>& picked,
                           double* pickPoint, double* same)
{
    picked.clear();
    ads_point at = {0.0, 0.0, 0.0};
    const int r = hostEntSelOfKind(
        prompt, [kind](const ZcDbEntity& ent) { return isKind(kind, ent); }, picked, at, same);
    // These three answers go back as they are; any other failure becomes RTERROR below.
    if (r == RTCAN || r == RTNONE || r == RTREJ) {
        picked.clear();
        return r;
    }
    // A normal return without an entity is an error too, so a caller that gets 0 can use the first
    // element.
    if (r != RTNORM || picked.empty()) {
        picked.clear();
        return RTERROR;
    }
    if (pickPoint)
        std::copy(at, at + 3, pickPoint);
    return 0;
}

void SiteUtil::printDxf(const resbuf* chain)
{
    // The text is passed as an argument, not as the format, so a percent sign in a string of the
    // chain is printed as it is.
    for (const resbuf* rb = chain; rb; rb = rb->rbnext)
        zcutPrintf(L"\n%s", groupText(rb).c_str());
}

// ---- View, display and temporary graphics ----------------------------------

void SiteUtil::setAdsPoint(ads_point p, double x, double y, double z)
{
    p[0] = x;
    p[1] = y;
    p[2] = z;
}

// Screen coordinates start at the upper left and y runs down, hence the minus sign. With centre
// (100, 50), 0.2 units per pixel and 1000 by 500 pixels, the point (110, 60) lands on (550, 200).
int SiteUtil::WCSToScreen(const ads_point wcs, ads_point screen)
{
    ViewFrame frame;
    if (!wcs || !screen || !frame.read())
        return RTERROR;
    const double scale = frame.unitsPerPixel();
    screen[0] = frame.pixelsX / 2.0 + (wcs[0] - frame.cx) / scale;
    screen[1] = frame.pixelsY / 2.0 - (wcs[1] - frame.cy) / scale;
    screen[2] = 0.0;
    return 0;
}

// The inverse of WCSToScreen: (550, 200) in that view gives (110, 60) again. The height is lost on
// the way, so z is 0.
int SiteUtil::ScreenToWCS(const ads_point screen, ads_point wcs)
{
    ViewFrame frame;
    if (!wcs || !screen || !frame.read())
        return RTERROR;
    const double scale = frame.unitsPerPixel();
    wcs[0] = frame.cx + (screen[0] - frame.pixelsX / 2.0) * scale;
    wcs[1] = frame.cy - (screen[1] - frame.pixelsY / 2.0) * scale;
    wcs[2] = 0.0;
    return 0;
}

int SiteUtil::GetCurView(ZcDbViewTableRecord& view)
{
    return zcedGetCurrentView(view) == Zcad::eOk ? 0 : RTERROR;
}

int SiteUtil::ArxZoomExt()
{
    ZcDbDatabase* db = targetDb(nullptr);
    if (!db)
        return RTERROR;
    // The stored extents can be out of date after changes, so they are brought up to date before
    // they are read.
    db->updateExt();
    const ZcGePoint3d lo = db->extmin(), hi = db->extmax();
    if (lo.x > hi.x || lo.y > hi.y)
        return 0; // an empty drawing: the view stays
    return zoomWindow(lo.x, lo.y, hi.x, hi.y);
}

int SiteUtil::ArxZoomObj(const ZcDbObjectId& id)
{
    // The box is kept outside the block so that the entity is closed again before the view
    // changes.
    ZcDbExtents box;
    {
        COpenObjectOf<ZcDbEntity> ent(id, ZcDb::kForRead);
        if (!ent.isOpen() || ent->getGeomExtents(box) != Zcad::eOk)
            return RTERROR;
    }
    return zoomWindow(box.minPoint().x, box.minPoint().y, box.maxPoint().x, box.maxPoint().y);
}

int SiteUtil::redraw()
{
    // Without an entity name the whole current viewport is redrawn.
    return zcedRedraw(nullptr, 0) == RTNORM ? 0 : RTERROR;
}

int SiteUtil::redrawEnt(const ZcDbObjectId& id, int mode)
{
    ads_name ent;
    if (zcdbGetZdsName(ent, id) != Zcad::eOk)
        return RTERROR;
    return redrawEnt(ent, mode);
}

int SiteUtil::redrawEnt(const ads_name ent, int mode)
{
    // The modes of zcedRedraw for one entity: 1 shows it, 2 hides it, 3 highlights it and 4 ends
    // the highlight.
    if (!ent || mode < 1 || mode > 4)
        return RTERROR;
    return zcedRedraw(ent, mode) == RTNORM ? 0 : RTERROR;
}

// The size is in pixels, so the marker looks equally large at each zoom: size 10 at 0.2 units per
// pixel reaches 2 units from the point. Without a readable view nothing is drawn.
void SiteUtil::drawTempPoint(double x, double y, int size)
{
    ViewFrame frame;
    if (!frame.read())
        return;
    qv::view::drawPointMarker(x, y, frame.unitsPerPixel() * size);
}

// Draws ten vectors: a cross with arms of length e, a diamond through its ends, and a smaller
// diamond at half that distance. Each diamond uses the colours 3 to 6, in opposite order, so the
// two stay distinct.
void qv::view::drawPointMarker(double x, double y, double e)
{
    const double f = e / 2.0;
    auto vec = [](double x1, double y1, double x2, double y2, int color) {
        const ads_point a = {x1, y1, 0.0}, b = {x2, y2, 0.0};
        // These vectors are only on the screen and not in the drawing; a redraw removes them.
        zcedGrDraw(a, b, color, 0);
    };
    vec(x - e, y, x + e, y, 1);
    vec(x, y - e, x, y + e, 2);
    vec(x - e, y, x, y + e, 3);
    vec(x - e, y, x, y - e, 4);
    vec(x + e, y, x, y + e, 5);
    vec(x + e, y, x, y - e, 6);
    vec(x - f, y, x, y + f, 6);
    vec(x - f, y, x, y - f, 5);
    vec(x + f, y, x, y + f, 4);
    vec(x + f, y, x, y - f, 3);
}

// Draws one temporary line at height 0 in the given colour; as with the marker, no entity is made
// and nothing has to be erased later.
void SiteUtil::drawTempLineCl(double x1, double y1, double x2, double y2, int color)
{
    const ads_point a = {x1, y1, 0.0}, b = {x2, y2, 0.0};
    zcedGrDraw(a, b, color, 0);
}
