// DnxCreate.cpp - the tagged entity creators of the drafting library and
// the table operations they stand on: layers, appending entities, block
// records and text styles.
//
// The creators check their geometry, build the entity and hand it to one
// common ending (finishEntity): an entity is in the target drawing with its
// whole tag, or nothing is left behind. The layer is made in the drawing the
// entity goes to, and the tag's application is registered there, so a
// drawing that never saw the suite's application still gets tagged entities.
#include "DNXUtil.h"

#include <cmath>
#include <memory>
#include <new>

#include "COpenObject.h"
#include "CatchReport.h"
#include "DnxPrivate.h"
#include "SiteUtil.h"
#include "SourceTag.h"
#include "ZcEd.h"

namespace {

bool finite3(const double* p)
{
    return p && std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

ZcGePoint3d point3(const double* p)
{
    return ZcGePoint3d(p[0], p[1], p[2]);
}

// The text style of db: named, or the current one (TEXTSTYLE) for null.
// Null id when db has no such style.
ZcDbObjectId textStyleOf(ZcDbDatabase* db, const wchar_t* style)
{
    ZcDbObjectId id;
    std::wstring name;
    if (style) {
        name = style;
    } else {
        wchar_t* current = DNXUtil::getStringVar(L"TEXTSTYLE");
        if (!current)
            return id;
        name = current;
        zcutDelBuffer(current);
    }
    COpenObjectOf<ZcDbTextStyleTable> table(db->textStyleTableId());
    if (!table.isOpen() || table->getAt(name.c_str(), id) != Zcad::eOk)
        id.setNull();
    return id;
}

// Restores command echo on every way out of the text creator.
class EchoOff {
public:
    EchoOff() : mOld(DNXUtil::getIntVar(L"CMDECHO")) { DNXUtil::setIntVar(L"CMDECHO", 0); }
    ~EchoOff() { DNXUtil::setIntVar(L"CMDECHO", mOld); }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    short mOld;
};

} // namespace

namespace dnx {

int finishEntity(std::unique_ptr<ZcDbEntity> ent, const wchar_t* layer, CadSrc code,
                 const wchar_t* app, const wchar_t* id, const wchar_t* pointHandle,
                 const wchar_t* block, ZcDbDatabase* db, ZcDbObjectId* newId)
{
    if (!ent || !db)
        return RTERROR;
    if (layer) {
        ZcDbObjectId layerId;
        // A layer that cannot be made (an illegal name) does not stop the
        // creation: the entity stays on "0".
        if (DNXUtil::createLayer(layer, 7, layerId, db) == 0)
            (void)ent->setLayer(layerId);
    }
    return qvtag::appendTagged(std::move(ent), dnx::appName(app), code, id, pointHandle,
                               qvtag::Order::idThenPoint, block, db, newId);
}

int createTextAt(const double pt[3], const wchar_t* text, double height, double rotation, int hMode,
                 int vMode, const wchar_t* layer, const wchar_t* style, int colour, CadSrc code,
                 const wchar_t* pointHandle, const wchar_t* app, const wchar_t* id,
                 const wchar_t* block, ZcDbDatabase* db, ZcDbObjectId* newId)
{
    try {
        EchoOff echo;
        if (!finite3(pt) || !text || !*text || (hMode == 5 && vMode == 0))
            return RTERROR;
        if (hMode < 0 || hMode > 5 || vMode < 0 || vMode > 3 || colour < 0 || colour > 256 ||
            !std::isfinite(height) || height < 0.0 || !std::isfinite(rotation) || !db)
            return RTERROR;
        if (height == 0.0)
            height = DNXUtil::getRealVar(L"TEXTSIZE");
        if (!(height > 0.0))
            return RTERROR;
        std::wstring layerName;
        if (layer) {
            layerName = layer;
        } else if (wchar_t* current = DNXUtil::getStringVar(L"CLAYER")) {
            layerName = current;
            zcutDelBuffer(current);
        }
        // The style is the target drawing's, so that the text never refers
        // to a record of another drawing.
        const ZcDbObjectId styleId = textStyleOf(db, style);
        if (styleId.isNull())
            return RTERROR;
        std::unique_ptr<ZcDbText> t(new (std::nothrow)
                                        ZcDbText(point3(pt), text, styleId, height, rotation));
        if (!t)
            return RTERROR;
        t->setColorIndex(static_cast<std::uint16_t>(colour));
        t->setHorizontalMode(static_cast<ZcDb::TextHorzMode>(hMode));
        t->setVerticalMode(static_cast<ZcDb::TextVertMode>(vMode));
        if (hMode == ZcDb::kTextAlign || hMode == ZcDb::kTextFit) {
            // The baseline between two points: the second at the text's
            // natural width, not at the first (which would squeeze the text
            // to nothing).
            const double w = host::textWidth(text, height, t->widthFactor());
            t->setPosition(point3(pt));
            t->setAlignmentPoint(
                ZcGePoint3d(pt[0] + w * std::cos(rotation), pt[1] + w * std::sin(rotation), pt[2]));
        } else if (hMode != ZcDb::kTextLeft || vMode != ZcDb::kTextBase) {
            t->setAlignmentPoint(point3(pt));
        }
        t->setRotation(rotation);
        return finishEntity(std::move(t), layerName.empty() ? nullptr : layerName.c_str(), code,
                            app, id, pointHandle, block, db, newId);
    } catch (...) {
        qvReportCaught(L"DNXUtil::createGenText");
        return RTERROR;
    }
}

} // namespace dnx

namespace {

// The creators' common frame: an exception becomes -5001.
template <class Make> int create(const wchar_t* where, ZcDbDatabase* db, Make make)
{
    try {
        if (!db)
            return RTERROR;
        return make();
    } catch (...) {
        qvReportCaught(where);
        return RTERROR;
    }
}

int polylineOf(const std::vector<TPolyVertex>& vertices, const double* startWidths,
               const double* endWidths, int flags, const wchar_t* layer, CadSrc code,
               const wchar_t* app, const wchar_t* id, const wchar_t* block, ZcDbDatabase* db)
{
    if (vertices.size() < 2)
        return RTERROR;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const TPolyVertex& v = vertices[i];
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z) ||
            !std::isfinite(v.bulge) || (startWidths && !std::isfinite(startWidths[i])) ||
            (endWidths && !std::isfinite(endWidths[i])))
            return RTERROR;
    }
    std::unique_ptr<ZcDbPolyline> pl(new (std::nothrow)
                                         ZcDbPolyline(static_cast<unsigned>(vertices.size())));
    if (!pl)
        return Zcad::eOutOfMemory;
    for (unsigned i = 0; i < vertices.size(); ++i) {
        const double sw = startWidths ? startWidths[i] : -1.0;
        const double ew = endWidths ? endWidths[i] : -1.0;
        if (pl->addVertexAt(i, ZcGePoint2d(vertices[i].x, vertices[i].y), vertices[i].bulge, sw,
                            ew) != Zcad::eOk)
            return RTERROR;
    }
    if (vertices.front().z != 0.0)
        pl->setElevation(vertices.front().z);
    pl->setClosed((flags & 1) != 0);
    return dnx::finishEntity(std::move(pl), layer, code, app, id, nullptr, block, db);
}

} // namespace

int DNXUtil::createPoint(double x, double y, double z, const wchar_t* layer, CadSrc code,
                         const wchar_t* app, const wchar_t* id, const wchar_t* block,
                         ZcDbDatabase* db)
{
    return create(L"DNXUtil::createPoint", db, [&]() -> int {
        const double p[3] = {x, y, z};
        if (!finite3(p))
            return RTERROR;
        std::unique_ptr<ZcDbPoint> point(new (std::nothrow) ZcDbPoint(point3(p)));
        if (!point)
            return Zcad::eOutOfMemory;
        return dnx::finishEntity(std::move(point), layer, code, app, id, nullptr, block, db);
    });
}

int DNXUtil::createLine(double x1, double y1, double z1, double x2, double y2, double z2,
                        const wchar_t* layer, CadSrc code, const wchar_t* app, const wchar_t* id,
                        const wchar_t* block, ZcDbDatabase* db)
{
    return create(L"DNXUtil::createLine", db, [&]() -> int {
        const double a[3] = {x1, y1, z1}, b[3] = {x2, y2, z2};
        if (!finite3(a) || !finite3(b) || point3(a).distanceTo(point3(b)) < 1e-8)
            return RTERROR;
        std::unique_ptr<ZcDbLine> line(new (std::nothrow) ZcDbLine(point3(a), point3(b)));
        if (!line)
            return Zcad::eOutOfMemory;
        return dnx::finishEntity(std::move(line), layer, code, app, id, nullptr, block, db);
    });
}

int DNXUtil::createCircle(double cx, double cy, double cz, double radius, const wchar_t* layer,
                          CadSrc code, const wchar_t* app, const wchar_t* id, const wchar_t* block,
                          ZcDbDatabase* db)
{
    return create(L"DNXUtil::createCircle", db, [&]() -> int {
        const double c[3] = {cx, cy, cz};
        if (!finite3(c) || !std::isfinite(radius) || !(radius > 0.0))
            return RTERROR;
        std::unique_ptr<ZcDbCircle> circle(new (std::nothrow)
                                               ZcDbCircle(point3(c), ZcGeVector3d::kZAxis, radius));
        if (!circle)
            return Zcad::eOutOfMemory;
        return dnx::finishEntity(std::move(circle), layer, code, app, id, nullptr, block, db);
    });
}

int DNXUtil::createArc(double cx, double cy, double cz, double radius, double startAngle,
                       double endAngle, const wchar_t* layer, CadSrc code, const wchar_t* app,
                       const wchar_t* id, const wchar_t* block, ZcDbDatabase* db)
{
    return create(L"DNXUtil::createArc", db, [&]() -> int {
        const double c[3] = {cx, cy, cz};
        if (!finite3(c) || !std::isfinite(radius) || !(radius > 0.0) ||
            !std::isfinite(startAngle) || !std::isfinite(endAngle))
            return RTERROR;
        std::unique_ptr<ZcDbArc> arc(new (std::nothrow) ZcDbArc(point3(c), ZcGeVector3d::kZAxis,
                                                                radius, startAngle, endAngle));
        if (!arc)
            return Zcad::eOutOfMemory;
        return dnx::finishEntity(std::move(arc), layer, code, app, id, nullptr, block, db);
    });
}

int DNXUtil::createPolyline(int n, const ads_point* pts, int flags, const wchar_t* layer,
                            CadSrc code, const wchar_t* app, const wchar_t* id,
                            const wchar_t* block, ZcDbDatabase* db)
{
    return createPolyline(n, pts, flags, nullptr, nullptr, nullptr, layer, code, app, id, block,
                          db);
}

int DNXUtil::createPolyline(const std::vector<TPolyVertex>& vertices, int flags,
                            const wchar_t* layer, CadSrc code, const wchar_t* app,
                            const wchar_t* id, const wchar_t* block, ZcDbDatabase* db)
{
    return create(L"DNXUtil::createPolyline", db, [&] {
        return polylineOf(vertices, nullptr, nullptr, flags, layer, code, app, id, block, db);
    });
}

int DNXUtil::createPolyline(int n, const ads_point* pts, int flags, const double* startWidths,
                            const double* endWidths, const double* bulges, const wchar_t* layer,
                            CadSrc code, const wchar_t* app, const wchar_t* id,
                            const wchar_t* block, ZcDbDatabase* db)
{
    return create(L"DNXUtil::createPolyline", db, [&]() -> int {
        if (!pts || n < 2)
            return RTERROR;
        std::vector<TPolyVertex> vertices;
        vertices.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            vertices.emplace_back(pts[i][0], pts[i][1], pts[i][2], bulges ? bulges[i] : 0.0);
        return polylineOf(vertices, startWidths, endWidths, flags, layer, code, app, id, block, db);
    });
}

int DNXUtil::createEllipse(const double p1[3], const double p2[3], const double p3[3],
                           const wchar_t* layer, CadSrc code, const wchar_t* app, const wchar_t* id,
                           const wchar_t* block, ZcDbDatabase* db)
{
    return create(L"DNXUtil::createEllipse", db, [&]() -> int {
        if (!finite3(p1) || !finite3(p2) || !finite3(p3))
            return RTERROR;
        const ZcGePoint3d a = point3(p1), b = point3(p2);
        const ZcGePoint3d centre(0.5 * (a.x + b.x), 0.5 * (a.y + b.y), 0.5 * (a.z + b.z));
        const ZcGeVector3d major = a - centre;
        if (major.length() < 1e-8)
            return RTERROR;
        const double ratio = point3(p3).distanceTo(centre) / major.length();
        // The points are user coordinates: the centre turns as a point, the
        // axis as a displacement, so that the ellipse lies where and as the
        // user gave it whatever the user system is.
        resbuf user, world;
        user.restype = world.restype = RTSHORT;
        user.resval.rint = 1;
        world.resval.rint = 0;
        ads_point c = {centre.x, centre.y, centre.z}, axis = {major.x, major.y, major.z};
        if (zcedTrans(c, &user, &world, 0, c) != RTNORM ||
            zcedTrans(axis, &user, &world, 1, axis) != RTNORM)
            return RTERROR;
        const ZcGeVector3d normal = db->ucsxdir().crossProduct(db->ucsydir()).normal();
        std::unique_ptr<ZcDbEllipse> ellipse(new (std::nothrow) ZcDbEllipse);
        if (!ellipse)
            return Zcad::eOutOfMemory;
        if (ellipse->set(point3(c), normal, ZcGeVector3d(axis[0], axis[1], axis[2]), ratio) !=
            Zcad::eOk)
            return RTERROR;
        return dnx::finishEntity(std::move(ellipse), layer, code, app, id, nullptr, block, db);
    });
}

int DNXUtil::createAlignedDim(const double x1[3], const double dimLine[3], const double x2[3],
                              double size, const wchar_t* text, const wchar_t* layer, CadSrc code,
                              const wchar_t* app, const wchar_t* id, const wchar_t* block,
                              ZcDbDatabase* db)
{
    return create(L"DNXUtil::createAlignedDim", db, [&]() -> int {
        if (!finite3(x1) || !finite3(dimLine) || !finite3(x2) || !std::isfinite(size) ||
            point3(x1).distanceTo(point3(x2)) < 1e-8)
            return RTERROR;
        std::unique_ptr<ZcDbAlignedDimension> dim(new (std::nothrow) ZcDbAlignedDimension);
        if (!dim)
            return Zcad::eOutOfMemory;
        // A negative size is taken by its magnitude: heights and arrows of
        // a dimension have no sign.
        const double s = std::fabs(size);
        if (s >= 1e-6) {
            dim->setDimasz(s / 2.0);
            dim->setDimgap(s / 5.0);
            dim->setDimtxt(s);
            dim->setDimexe(s);
            dim->setDimexo(s);
        }
        dim->setXLine1Point(point3(x1));
        dim->setXLine2Point(point3(x2));
        dim->setDimLinePoint(point3(dimLine));
        dim->setDimensionText(text ? text : L"");
        return dnx::finishEntity(std::move(dim), layer, code, app, id, nullptr, block, db);
    });
}

int DNXUtil::createGenText(const double pt[3], const wchar_t* text, double height, double rotation,
                           int hMode, int vMode, const wchar_t* layer, const wchar_t* style,
                           int colour, CadSrc code, const wchar_t* pointHandle, const wchar_t* app,
                           const wchar_t* id, const wchar_t* block, ZcDbDatabase* db)
{
    if (!pt)
        return RTERROR;
    // The point is moved by the user system's origin in a copy: the
    // caller's point stays as it was.
    double origin[3] = {0.0, 0.0, 0.0};
    (void)getPointVar(L"UCSORG", origin[0], origin[1], origin[2]);
    const double moved[3] = {pt[0] + origin[0], pt[1] + origin[1], pt[2] + origin[2]};
    return dnx::createTextAt(moved, text, height, rotation, hMode, vMode, layer, style, colour,
                             code, pointHandle, app, id, block, db);
}

// ---- Tables -------------------------------------------------------------------

int DNXUtil::createLayer(const wchar_t* name, int colour, ZcDbObjectId& id, ZcDbDatabase* db)
{
    return SiteUtil::createLayer(name, colour, id, nullptr, db);
}

int DNXUtil::appendEntity(ZcDbObjectId& id, ZcDbEntity* ent, bool takeOver)
{
    return appendEntity(id, ent, nullptr, dnx::workingDb(), takeOver);
}

int DNXUtil::appendEntity(ZcDbObjectId& id, ZcDbEntity* ent, const wchar_t* block, ZcDbDatabase* db,
                          bool takeOver)
{
    id.setNull();
    const int status =
        db ? SiteUtil::appendEntity(id, ent, block, db, takeOver) : int(Zcad::eKeyNotFound);
    // Only a free entity is ours to delete: one already in a drawing is the
    // drawing's.
    if (status != 0 && takeOver && ent && ent->objectId().isNull())
        delete ent;
    return status;
}

int DNXUtil::createBlockRecord(const wchar_t* name, const double origin[3], ZcDbDatabase* db)
{
    try {
        if (!db || !name)
            return RTERROR;
        COpenObjectOf<ZcDbBlockTable> table(db->blockTableId());
        if (!table.isOpen())
            return table.error;
        if (table->has(name))
            return Zcad::eDuplicateKey;
        if (Zcad::ErrorStatus es = table->upgradeOpen(); es != Zcad::eOk)
            return es;
        auto record = std::make_unique<ZcDbBlockTableRecord>();
        Zcad::ErrorStatus es = record->setName(name);
        if (es == Zcad::eOk && origin)
            es = record->setOrigin(point3(origin));
        if (es == Zcad::eOk)
            es = table->add(record.get());
        if (es != Zcad::eOk)
            return es;
        COpenObjectOf<ZcDbBlockTableRecord> added(record.release());
        return 0;
    } catch (...) {
        qvReportCaught(L"DNXUtil::createBlockRecord");
        return RTERROR;
    }
}

int DNXUtil::getBlockObjId(const wchar_t* name, ZcDbObjectId& id, ZcDbDatabase* db)
{
    id.setNull();
    if (!db || !name)
        return Zcad::eKeyNotFound;
    COpenObjectOf<ZcDbBlockTable> table(db->blockTableId());
    if (!table.isOpen())
        return table.error;
    return table->getAt(name, id);
}

int DNXUtil::delBlock(const wchar_t* name, ZcDbDatabase* db)
{
    ZcDbObjectId id;
    if (const int status = getBlockObjId(name, id, db); status != 0)
        return status;
    COpenObjectOf<ZcDbBlockTableRecord> block(id, ZcDb::kForWrite);
    if (!block.isOpen())
        return block.error;
    return block->erase();
}

int DNXUtil::getTextStyleId(const wchar_t* name, ZcDbObjectId& id)
{
    id.setNull();
    ZcDbDatabase* db = dnx::workingDb();
    if (!db)
        return RTERROR;
    COpenObjectOf<ZcDbTextStyleTable> table(db->textStyleTableId());
    if (!table.isOpen())
        return RTERROR;
    return name ? table->getAt(name, id) : Zcad::eKeyNotFound;
}
