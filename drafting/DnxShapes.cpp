// DnxShapes.cpp - composite drawing helpers: rectangles, filled bands,
// arrowheads, the width of a text, a solid hatch over a loop, and drawing
// files inserted as blocks.
//
// The section code draws its scale rods with the band helpers and the grid
// table measures its texts with GetTextWid, so these report what happened:
// a shape that was not drawn is not answered as drawn.
#include "DNXUtil.h"

#include <cmath>
#include <memory>
#include <new>

#include "COpenObject.h"
#include "CatchReport.h"
#include "DnxPrivate.h"
#include "HostRbChain.h"
#include "SiteUtil.h"
#include "ZcEd.h"

namespace {

// The shape helpers' result: 1 for a drawn shape, the creator's failure
// otherwise (never 1).
int shapeResult(int created)
{
    return created == 0 ? 1 : created;
}

// The result is dropped because the shape goes on to its creator whatever happens here, and only
// the creator's status reaches the caller. A null layer or database skips the step.
void makeLayer(const wchar_t* layer, ZcDbDatabase* db)
{
    ZcDbObjectId id;
    if (layer && db)
        (void)DNXUtil::createLayer(layer, 7, id, db); // the creator reports a layer it cannot use
}

void polar(const double* from, double angle, double dist, double* to)
{
    zcutPolar(from, angle, dist, to);
}

} // namespace

namespace dnx {

std::wstring blockNameOfFile(const wchar_t* path)
{
    if (!path)
        return std::wstring();
    std::wstring name(path);
    if (name.size() > 1023)
        name.resize(1023);
    // The folder goes before the extension is looked for, so that a dot in a folder name is not
    // taken for one: "jobs.v2\plan" gives "plan". A path that ends in a slash leaves an empty
    // name.
    const std::size_t slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos)
        name.erase(0, slash + 1);
    const std::size_t dot = name.rfind(L'.');
    // Only the last extension is cut, so "a.b.dwg" gives "a.b". A name whose only dot comes first,
    // such as ".dwg", is kept whole rather than emptied.
    if (dot != std::wstring::npos && dot > 0)
        name.erase(dot);
    return name;
}

} // namespace dnx

// p1 and p2 are the ends of the centre line, not opposite corners; half the width lies on each
// side and its sign is ignored. From (0,0) to (10,0) with width 2 the corners are (0,1), (0,-1),
// (10,-1) and (10,1).
int DNXUtil::DrawRect(const wchar_t* layer, const double p1[3], const double p2[3], double width,
                      CadSrc code, const wchar_t* app, ZcDbDatabase* db)
{
    if (!p1 || !p2)
        return RTERROR;
    makeLayer(layer, db);
    const double len = std::hypot(p2[0] - p1[0], p2[1] - p1[1]), a = zcutAngle(p1, p2),
                 h = std::fabs(width) / 2.0;
    ads_point pts[4];
    polar(p1, a + M_PI / 2.0, h, pts[0]);
    polar(p1, a + 3.0 * M_PI / 2.0, h, pts[1]);
    // The far corners continue from pts[1] and then pts[0], so the four points run round the
    // outline; swapping them would make the sides cross.
    polar(pts[1], a, len, pts[2]);
    polar(pts[0], a, len, pts[3]);
    return shapeResult(createPolyline(4, pts, 1, layer, code, app, nullptr, nullptr, db));
}

// The band is a single straight segment of constant width, centred on the line from p1 to p2, so
// two points are enough and the polyline's own width makes the fill.
int DNXUtil::DrawFillRect(const wchar_t* layer, const double p1[3], const double p2[3],
                          double width, CadSrc code, const wchar_t* app, ZcDbDatabase* db)
{
    if (!p1 || !p2)
        return RTERROR;
    makeLayer(layer, db);
    const ads_point pts[2] = {{p1[0], p1[1], p1[2]}, {p2[0], p2[1], p2[2]}};
    const double w = std::fabs(width);
    const double widths[2] = {w, w}, bulges[2] = {0.0, 0.0};
    return shapeResult(
        createPolyline(2, pts, 1, widths, widths, bulges, layer, code, app, nullptr, nullptr, db));
}

// The tip is at t, and q gives only the direction the arrow comes from. With q (0,0), t (10,0),
// length 3 and width 1, the segment starts at (7,0) 1 wide and narrows to nothing at (10,0).
int DNXUtil::DrawArrow(const wchar_t* layer, const double q[3], const double t[3], double length,
                       double width, ZcDbDatabase* db)
{
    if (!q || !t)
        return RTERROR;
    makeLayer(layer, db);
    ads_point pts[2];
    polar(t, zcutAngle(t, q), length, pts[0]);
    pts[1][0] = t[0];
    pts[1][1] = t[1];
    pts[1][2] = t[2];
    const double starts[2] = {width, 0.0}, ends[2] = {0.0, 0.0}, bulges[2] = {0.0, 0.0};
    return shapeResult(createPolyline(2, pts, 1, starts, ends, bulges, layer, srcPlain, nullptr,
                                      nullptr, nullptr, db));
}

// Unlike DrawArrow this draws two thin strokes that meet at t. With q (0,0), t (10,0), length 3
// and width 2, b is (7,0) and the points are (7,-1), (10,0), (7,1); the tip has to stay in the
// middle.
int DNXUtil::DrawArrowLine(const wchar_t* layer, const double q[3], const double t[3],
                           double length, double width, ZcDbDatabase* db)
{
    if (!q || !t)
        return RTERROR;
    makeLayer(layer, db);
    const double a = zcutAngle(t, q);
    ads_point b, pts[3];
    polar(t, a, length, b);
    polar(b, a + M_PI / 2.0, width / 2.0, pts[0]);
    pts[1][0] = t[0];
    pts[1][1] = t[1];
    pts[1][2] = t[2];
    polar(b, a - M_PI / 2.0, width / 2.0, pts[2]);
    return shapeResult(createPolyline(3, pts, 0, layer, srcPlain, nullptr, nullptr, nullptr, db));
}

// Returns -1 for a null or empty text and 0 when the text cannot be measured. heightOut is written
// only on success, so a caller must test the result before using it.
double DNXUtil::GetTextWid(const wchar_t* text, double height, double& heightOut,
                           const wchar_t* layer, const wchar_t* style)
{
    if (!text || !*text)
        return -1.0;
    if (height == 0.0)
        height = getRealVar(L"TEXTSIZE");
    // Written as a negated comparison so that a height that is not a number is refused along with
    // zero and negative ones.
    if (!(height > 0.0) || !std::isfinite(height))
        return 0.0;
    std::wstring layerName, styleName;
    // Only a null argument falls back to the system variable; an empty string is used as given.
    // The variable's buffer is copied and then freed here.
    auto current = [](const wchar_t* given, const wchar_t* variable) {
        if (given)
            return std::wstring(given);
        std::wstring value;
        if (wchar_t* v = getStringVar(variable)) {
            value = v;
            zcutDelBuffer(v);
        }
        return value;
    };
    layerName = current(layer, L"CLAYER");
    styleName = current(style, L"TEXTSTYLE");
    ZcDbObjectId styleId;
    if (getTextStyleId(styleName.c_str(), styleId) != 0)
        return 0.0;
    const double origin[3] = {0.0, 0.0, 0.0};
    // The text exists only as this list and is never added to the drawing. It has no rotation, so
    // the box is measured along the X axis.
    const host::RbChain definition(zcutBuildList(RTDXF0, L"TEXT", 8, layerName.c_str(), 10, origin,
                                                 40, height, 1, text, 7, styleName.c_str(), 0));
    if (!definition)
        return 0.0;
    ads_point p, q;
    if (zcedTextBox(definition.get(), p, q) != RTNORM)
        return 0.0;
    // The box need not begin at the origin, so both sizes are differences of its two corners.
    heightOut = std::fabs(q[1] - p[1]);
    return std::fabs(q[0] - p[0]);
}

int DNXUtil::createSolidHatch(const ZcGePoint2dArray& loop, const wchar_t* layer, int colour,
                              CadSrc code, ZcDbObjectId* id)
{
    try {
        ZcDbDatabase* db = qv::db::workingDb();
        // Colour 0 is ByBlock and 256 is ByLayer, the ends of the colour index range.
        if (!db || colour < 0 || colour > 256)
            return RTERROR;
        std::unique_ptr<ZcDbHatch> hatch(new (std::nothrow) ZcDbHatch);
        if (!hatch)
            return Zcad::eOutOfMemory;
        hatch->setColorIndex(static_cast<std::uint16_t>(colour));
        // The loop is two-dimensional, so the normal and elevation decide where it lies: here the
        // world XY plane at height 0.
        hatch->setNormal(ZcGeVector3d::kZAxis);
        hatch->setElevation(0.0);
        hatch->setAssociative(false);
        hatch->setPattern(ZcDbHatch::kPreDefined, L"SOLID");
        hatch->setHatchStyle(ZcDbHatch::kIgnore);
        // One bulge for each vertex, all zero, makes every edge of the loop straight.
        ZcGeDoubleArray bulges;
        for (int i = 0; i < loop.length(); ++i)
            bulges.append(0.0);
        if (hatch->appendLoop(ZcDbHatch::kExternal, loop, bulges) != Zcad::eOk)
            return RTERROR;
        hatch->evaluateHatch();
        // The tag is always the suite's own application.
        ZcDbObjectId created;
        const int status = dnx::finishEntity(std::move(hatch), layer, code, nullptr, nullptr,
                                             nullptr, nullptr, db, &created);
        // The caller's id is left untouched on failure.
        if (status == 0 && id)
            *id = created;
        return status;
    } catch (...) {
        qv::report::caught(L"DNXUtil::createSolidHatch");
        return RTERROR;
    }
}

void DNXUtil::ArxInsert(const wchar_t* path, const double pt[3], const double scale[3],
                        double rotation, const wchar_t* layer, const wchar_t* block)
{
    try {
        ZcDbDatabase* db = qv::db::workingDb();
        const std::wstring name = dnx::blockNameOfFile(path);
        if (!db || name.empty() || !pt || !scale)
            return;
        // A reference that no drawing can hold (the drawing could not be
        // saved any more): refused before the block is defined, so that
        // nothing is added.
        auto finite3 = [](const double* v) {
            return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
        };
        if (!finite3(pt) || !finite3(scale) || scale[0] == 0.0 || scale[1] == 0.0 ||
            scale[2] == 0.0 || !std::isfinite(rotation))
            return;
        ZcDbObjectId blockId;
        // A block already defined under this name is used as it stands, and the file is not read
        // again even if its contents have changed.
        if (getBlockObjId(name.c_str(), blockId, db) != 0) {
            // The side database is built empty and without a document, as readDwgFile needs.
            ZcDbDatabase side(false, true);
            if (side.readDwgFile(path) != Zcad::eOk)
                return;
            if (db->insert(blockId, name.c_str(), &side, false) != Zcad::eOk)
                return;
        }
        // The reference stays owned here until release, so the early returns below delete it.
        std::unique_ptr<ZcDbBlockReference> ref(
            new (std::nothrow) ZcDbBlockReference(ZcGePoint3d(pt[0], pt[1], pt[2]), blockId));
        if (!ref || ref->setScaleFactors(ZcGeScale3d(scale[0], scale[1], scale[2])) != Zcad::eOk ||
            ref->setRotation(rotation) != Zcad::eOk)
            return;
        ZcDbObjectId layerId;
        COpenObjectOf<ZcDbLayerTable> layers(db->layerTableId());
        if (layer && layers.isOpen() && layers->getAt(layer, layerId) == Zcad::eOk)
            (void)ref->setLayer(layerId); // no layer is made for a reference
        // The layer table is closed before the reference is appended, so that it is not held open
        // during that call.
        layers.close();
        ZcDbObjectId id;
        (void)appendEntity(id, ref.release(), block, db, true); // a refused append changes nothing
    } catch (...) {
        qv::report::caught(L"DNXUtil::ArxInsert");
    }
}

void DNXUtil::GetDWGInsInfo(const wchar_t* path, double& minX, double& minY, double& maxX,
                            double& maxY, double& baseX, double& baseY, bool define)
{
    // Zeroed first, so that a null path or an unreadable file leaves six zeros, the only sign of
    // failure the caller gets.
    minX = minY = maxX = maxY = baseX = baseY = 0.0;
    try {
        if (!path)
            return;
        ZcDbDatabase side(false, true);
        if (side.readDwgFile(path) != Zcad::eOk)
            return;
        // The values are read before the insert below, which is allowed to use up the side
        // database.
        minX = side.extmin().x;
        minY = side.extmin().y;
        maxX = side.extmax().x;
        maxY = side.extmax().y;
        baseX = side.insbase().x;
        baseY = side.insbase().y;
        ZcDbDatabase* db = qv::db::workingDb();
        const std::wstring name = dnx::blockNameOfFile(path);
        if (define && db && !name.empty()) {
            ZcDbObjectId blockId;
            (void)db->insert(blockId, name.c_str(), &side, false); // a defined block stays
        }
    } catch (...) {
        qv::report::caught(L"DNXUtil::GetDWGInsInfo");
    }
}
