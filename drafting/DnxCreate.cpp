// DnxCreate.cpp - the tagged entity creators of the drafting library and
// the table operations they stand on: layers, appending entities, block
// records and text styles.
//
// The creators check their geometry, build the entity and hand it to one
// common ending (finishEntity): an entity is in the target drawing with its
// whole tag, or nothing is left behind. Lines, polylines and texts are made
// by the utility library's core, which its own creators call too, with
// this library's conventions. The layer is made in the drawing the
// entity goes to, and the tag's application is registered there, so a
// drawing that never saw the suite's application still gets tagged entities.
#include "DNXUtil.h"

#include <cmath>
#include <memory>
#include <new>

#include "CIntVarSet.h"
#include "COpenObject.h"
#include "CatchReport.h"
#include "CreateCore.h"
#include "DnxPrivate.h"
#include "SiteUtil.h"
#include "SourceTag.h"
#include "ZcEd.h"

namespace {

// The text style of db: named, or the current one (TEXTSTYLE) for null.
// Null id when db has no such style.
ZcDbObjectId textStyleOf(ZcDbDatabase* db, const wchar_t* style)
{
    if (style)
        return qv::make::textStyleNamed(db, style);
    wchar_t* current = DNXUtil::getStringVar(L"TEXTSTYLE");
    if (!current)
        return ZcDbObjectId();
    const std::wstring name(current);
    zcutDelBuffer(current);
    return qv::make::textStyleNamed(db, name.c_str());
}

// The drafting library's ending: a layer only when one is given, and made
// when it can be (otherwise the entity stays on "0"); ID stands before
// POINT; the entity goes to the named block (null: model space) of db.
qv::make::Ending dnxEnding(const wchar_t* layer, CadSrc code, const wchar_t* app, const wchar_t* id,
                           const wchar_t* pointHandle, const wchar_t* block, ZcDbDatabase* db,
                           ZcDbObjectId* newId)
{
    return {.layer = layer,
            .rule = qv::make::LayerRule::wished,
            .app = qv::tag::appOrDefault(app),
            .source = code,
            .id = id,
            .point = pointHandle,
            .order = qv::tag::Order::idThenPoint,
            .block = block,
            .db = db,
            .newId = newId};
}

} // namespace

namespace dnx {

int finishEntity(std::unique_ptr<ZcDbEntity> ent, const wchar_t* layer, CadSrc code,
                 const wchar_t* app, const wchar_t* id, const wchar_t* pointHandle,
                 const wchar_t* block, ZcDbDatabase* db, ZcDbObjectId* newId)
{
    return qv::make::finish(std::move(ent),
                            dnxEnding(layer, code, app, id, pointHandle, block, db, newId));
}

int createTextAt(const double pt[3], const wchar_t* text, double height, double rotation, int hMode,
                 int vMode, const wchar_t* layer, const wchar_t* style, int colour, CadSrc code,
                 const wchar_t* pointHandle, const wchar_t* app, const wchar_t* id,
                 const wchar_t* block, ZcDbDatabase* db, ZcDbObjectId* newId)
{
    try {
        const CIntVarSet echo(L"CMDECHO", 0);
        if (!db)
            return RTERROR;
        // What the caller leaves out comes from the session: TEXTSIZE,
        // CLAYER and TEXTSTYLE. The style is the target drawing's, so that
        // the text never refers to a record of another drawing.
        const qv::make::TextRules rules{.heightOfZero =
                                            height == 0.0 ? DNXUtil::getRealVar(L"TEXTSIZE") : 0.0,
                                        .positiveHeight = true,
                                        .fitOnBaseRefused = true,
                                        .twoPointOnBase = false,
                                        .noMemory = RTERROR};
        std::wstring layerName;
        if (layer) {
            layerName = layer;
        } else if (wchar_t* current = DNXUtil::getStringVar(L"CLAYER")) {
            layerName = current;
            zcutDelBuffer(current);
        }
        return qv::make::text(
            {pt, text, height, rotation, hMode, vMode, textStyleOf(db, style), colour}, rules,
            dnxEnding(layerName.empty() ? nullptr : layerName.c_str(), code, app, id, pointHandle,
                      block, db, newId));
    } catch (...) {
        qv::report::caught(L"DNXUtil::createGenText");
        return RTERROR;
    }
}

} // namespace dnx

namespace {

// The creators' common frame: an exception becomes RTERROR.
template <class Make> int create(const wchar_t* where, ZcDbDatabase* db, Make make)
{
    try {
        if (!db)
            return RTERROR;
        return make();
    } catch (...) {
        qv::report::caught(where);
        return RTERROR;
    }
}

int polylineOf(const std::vector<TPolyVertex>& vertices, const double* startWidths,
               const double* endWidths, int flags, const wchar_t* layer, CadSrc code,
               const wchar_t* app, const wchar_t* id, const wchar_t* block, ZcDbDatabase* db)
{
    // A first z of 0 leaves the elevation as the host made it.
    return qv::make::polyline(
        vertices, (flags & 1) != 0,
        {.startWidths = startWidths, .endWidths = endWidths, .zeroElevationWritten = false},
        dnxEnding(layer, code, app, id, nullptr, block, db, nullptr));
}

} // namespace

int DNXUtil::createPoint(double x, double y, double z, const wchar_t* layer, CadSrc code,
                         const wchar_t* app, const wchar_t* id, const wchar_t* block,
                         ZcDbDatabase* db)
{
    return create(L"DNXUtil::createPoint", db, [&]() -> int {
        const double p[3] = {x, y, z};
        if (!qv::make::finite3(p))
            return RTERROR;
        std::unique_ptr<ZcDbPoint> point(new (std::nothrow) ZcDbPoint(qv::make::point3(p)));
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
        return qv::make::line(a, b, dnxEnding(layer, code, app, id, nullptr, block, db, nullptr));
    });
}

int DNXUtil::createCircle(double cx, double cy, double cz, double radius, const wchar_t* layer,
                          CadSrc code, const wchar_t* app, const wchar_t* id, const wchar_t* block,
                          ZcDbDatabase* db)
{
    return create(L"DNXUtil::createCircle", db, [&]() -> int {
        const double c[3] = {cx, cy, cz};
        if (!qv::make::finite3(c) || !std::isfinite(radius) || !(radius > 0.0))
            return RTERROR;
        std::unique_ptr<ZcDbCircle> circle(
            new (std::nothrow) ZcDbCircle(qv::make::point3(c), ZcGeVector3d::kZAxis, radius));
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
        if (!qv::make::finite3(c) || !std::isfinite(radius) || !(radius > 0.0) ||
            !std::isfinite(startAngle) || !std::isfinite(endAngle))
            return RTERROR;
        std::unique_ptr<ZcDbArc> arc(new (std::nothrow) ZcDbArc(
            qv::make::point3(c), ZcGeVector3d::kZAxis, radius, startAngle, endAngle));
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
        return polylineOf(qv::make::verticesOf(n, pts, bulges), startWidths, endWidths, flags,
                          layer, code, app, id, block, db);
    });
}

int DNXUtil::createEllipse(const double p1[3], const double p2[3], const double p3[3],
                           const wchar_t* layer, CadSrc code, const wchar_t* app, const wchar_t* id,
                           const wchar_t* block, ZcDbDatabase* db)
{
    return create(L"DNXUtil::createEllipse", db, [&]() -> int {
        if (!qv::make::finite3(p1) || !qv::make::finite3(p2) || !qv::make::finite3(p3))
            return RTERROR;
        const ZcGePoint3d a = qv::make::point3(p1), b = qv::make::point3(p2);
        const ZcGePoint3d centre(0.5 * (a.x + b.x), 0.5 * (a.y + b.y), 0.5 * (a.z + b.z));
        const ZcGeVector3d major = a - centre;
        if (major.length() < 1e-8)
            return RTERROR;
        const double ratio = qv::make::point3(p3).distanceTo(centre) / major.length();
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
        if (ellipse->set(qv::make::point3(c), normal, ZcGeVector3d(axis[0], axis[1], axis[2]),
                         ratio) != Zcad::eOk)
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
        if (!qv::make::finite3(x1) || !qv::make::finite3(dimLine) || !qv::make::finite3(x2) ||
            !std::isfinite(size) || qv::make::point3(x1).distanceTo(qv::make::point3(x2)) < 1e-8)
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
        dim->setXLine1Point(qv::make::point3(x1));
        dim->setXLine2Point(qv::make::point3(x2));
        dim->setDimLinePoint(qv::make::point3(dimLine));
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
    return appendEntity(id, ent, nullptr, qv::db::workingDb(), takeOver);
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
            es = record->setOrigin(qv::make::point3(origin));
        if (es == Zcad::eOk)
            es = table->add(record.get());
        if (es != Zcad::eOk)
            return es;
        COpenObjectOf<ZcDbBlockTableRecord> added(record.release());
        return 0;
    } catch (...) {
        qv::report::caught(L"DNXUtil::createBlockRecord");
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
    ZcDbDatabase* db = qv::db::workingDb();
    if (!db)
        return RTERROR;
    COpenObjectOf<ZcDbTextStyleTable> table(db->textStyleTableId());
    if (!table.isOpen())
        return RTERROR;
    return name ? table->getAt(name, id) : Zcad::eKeyNotFound;
}
