// CurveEdit.cpp - changes to curves of the drawing: cutting at a point,
// making two curves meet, joining a chain into a polyline and turning heavy
// polylines into lightweight ones.
//
// Each change is worked out on kernel values first and written to the
// drawing only when it is known to succeed, so that a refused change leaves
// the drawing as it was.
#include "SiteUtil.h"

#include <cmath>
#include <limits>
#include <memory>
#include <new>

#include "COpenObject.h"
#include "HostRbChain.h"
#include "UtilPrivate.h"

using namespace qv::detail;
namespace hc = host::curve;

namespace {

constexpr double kJoinTolerance = 1e-6;

ZcGeTol tolerance(double d)
{
    ZcGeTol tol;
    tol.setEqualPoint(d);
    return tol;
}

// A new free entity for a kernel curve: a line, an arc, a circle, a
// lightweight polyline (elevation of its first vertex) or a 3D polyline.
ZcDbCurve* entityOf(const hc::Curve& c)
{
    switch (c.kind) {
    case hc::Kind::kLine:
        return new (std::nothrow) ZcDbLine(c.start, c.end);
    case hc::Kind::kArc:
        return new (std::nothrow) ZcDbArc(c.center, c.radius, c.startParam, c.endParam);
    case hc::Kind::kCircle:
        return new (std::nothrow) ZcDbCircle(c.center, ZcGeVector3d::kZAxis, c.radius);
    case hc::Kind::kPolyline: {
        if (c.vertices.empty())
            return nullptr;
        if (c.is3d) {
            ZcGePoint3dArray points;
            for (const hc::PolyVertex& v : c.vertices)
                points.append(v.point);
            return new (std::nothrow) ZcDb3dPolyline(ZcDb::k3dSimplePoly, points, c.closed);
        }
        auto* pl = new (std::nothrow) ZcDbPolyline(static_cast<unsigned>(c.vertices.size()));
        if (!pl)
            return nullptr;
        unsigned i = 0;
        for (const hc::PolyVertex& v : c.vertices)
            pl->addVertexAt(i++, ZcGePoint2d(v.point.x, v.point.y), v.bulge);
        pl->setElevation(c.vertices.front().point.z);
        pl->setClosed(c.closed);
        return pl;
    }
    default:
        return nullptr;
    }
}

// Copies the common properties and the extended data of every application.
void copyLook(ZcDbEntity* to, const ZcDbEntity* from, bool withXData)
{
    to->setPropertiesFrom(from);
    if (withXData) {
        const host::RbChain xdata(from->xData(nullptr));
        if (xdata)
            to->setXData(xdata.get());
    }
}

// Appends a free entity to the block that owns model, in model's database.
Zcad::ErrorStatus appendBeside(const ZcDbEntity* model, ZcDbEntity* ent, ZcDbObjectId& id)
{
    ZcDbDatabase* db = model->database();
    if (!db)
        return Zcad::eNoDatabase;
    for (const std::wstring& app : ent->xDataApplications())
        if (qv::tag::ensureRegApp(db, app.c_str()) != Zcad::eOk)
            return Zcad::eRegappIdNotFound;
    COpenObjectOf<ZcDbBlockTableRecord> block(model->blockId(), ZcDb::kForWrite);
    if (block.error != Zcad::eOk)
        return block.error;
    return block->appendZcDbEntity(id, ent);
}

void eraseAll(const ZcDbObjectIdArray& ids)
{
    for (const ZcDbObjectId& id : ids)
        // Taking back erases what it can; the caller reports the failure that stopped the edit.
        (void)SiteUtil::deleteEntity(id);
}

// ---- Lengthening an end of a kernel curve ------------------------------

bool isOpenEditable(const hc::Curve& c)
{
    return (c.kind == hc::Kind::kLine || c.kind == hc::Kind::kArc ||
            c.kind == hc::Kind::kPolyline) &&
           !hc::isClosed(c);
}

// The angle of p seen from centre.
double angleAt(const ZcGePoint3d& centre, const ZcGePoint3d& p)
{
    return std::atan2(p.y - centre.y, p.x - centre.x);
}

// Moves the start (atStart) or end of c to p, keeping the end segment's line
// or circle. p must lie on that line or circle in plan.
bool moveEnd(hc::Curve& c, bool atStart, const ZcGePoint3d& p)
{
    switch (c.kind) {
    case hc::Kind::kLine:
        (atStart ? c.start : c.end) = p;
        c.endParam = c.start.distanceTo(c.end);
        return true;
    case hc::Kind::kArc: {
        double a = angleAt(c.center, p);
        double s = atStart ? a : c.startParam;
        double e = atStart ? c.endParam : a;
        c = hc::Curve::arc(c.center, c.radius, s, e);
        return true;
    }
    case hc::Kind::kPolyline: {
        std::size_t n = c.vertices.size();
        if (n < 2)
            return false;
        std::size_t moved = atStart ? 0 : n - 1;
        std::size_t other = atStart ? 1 : n - 2;
        std::size_t bulgeAt = atStart ? 0 : n - 2; // the end segment starts here
        double bulge = c.vertices[bulgeAt].bulge;
        if (!c.is3d && bulge != 0.0) {
            hc::BulgeArc arc;
            ZcGePoint2d from = c.vertices[bulgeAt].point.convert2d();
            ZcGePoint2d to = c.vertices[bulgeAt + 1].point.convert2d();
            if (!hc::bulgeToArc(from, to, bulge, arc))
                return false;
            // Sweep from the fixed vertex to the new end, in the arc's sense.
            ZcGePoint3d centre(arc.center.x, arc.center.y, 0.0);
            double fixedAngle = angleAt(centre, c.vertices[other].point);
            double newAngle = angleAt(centre, p);
            double sweep = atStart ? fixedAngle - newAngle : newAngle - fixedAngle;
            const double turn = 2.0 * M_PI;
            if (arc.sweep > 0.0)
                sweep = std::fmod(std::fmod(sweep, turn) + turn, turn);
            else
                sweep = -std::fmod(std::fmod(-sweep, turn) + turn, turn);
            c.vertices[bulgeAt].bulge = hc::bulgeFromSweep(sweep);
        }
        double z = c.vertices[moved].point.z;
        c.vertices[moved].point = ZcGePoint3d(p.x, p.y, c.is3d ? p.z : z);
        return true;
    }
    default:
        return false;
    }
}

// The plane an entity keeps its points in, for world points of the kernel
// (the world itself for the plan entities the suite draws). Seen from
// below, the plane turns the other way: arcs run from the world curve's end
// and bulges change sign.
struct EntityPlane {
    explicit EntityPlane(const ZcGeVector3d& n)
        : plan(n.x == 0.0 && n.y == 0.0 && n.z > 0.0), toPlane(ZcGeMatrix3d::worldToPlane(n)),
          flipped((toPlane * ZcGeVector3d::kXAxis).crossProduct(toPlane * ZcGeVector3d::kYAxis).z <
                  0)
    {
    }
    ZcGePoint3d point(const ZcGePoint3d& world) const { return plan ? world : toPlane * world; }
    double bulge(double b) const { return flipped ? -b : b; }
    // The plane's angle of a world direction.
    double angle(double a) const
    {
        const ZcGeVector3d v = toPlane * ZcGeVector3d(std::cos(a), std::sin(a), 0.0);
        return std::atan2(v.y, v.x);
    }
    bool plan;
    ZcGeMatrix3d toPlane;
    bool flipped;
};

// Writes the geometry of a changed kernel curve back into its entity, which
// is open for write and of the same kind and vertex count.
bool writeBack(ZcDbEntity* ent, const hc::Curve& c)
{
    if (auto* line = ZcDbLine::cast(ent)) {
        return line->setStartPoint(c.start) == Zcad::eOk && line->setEndPoint(c.end) == Zcad::eOk;
    }
    if (auto* arc = ZcDbArc::cast(ent)) {
        const EntityPlane plane(arc->normal());
        if (plane.plan)
            return arc->setStartAngle(c.startParam) == Zcad::eOk &&
                   arc->setEndAngle(c.endParam) == Zcad::eOk;
        const double start = plane.angle(plane.flipped ? c.endParam : c.startParam);
        const double end = plane.angle(plane.flipped ? c.startParam : c.endParam);
        return arc->setStartAngle(start) == Zcad::eOk && arc->setEndAngle(end) == Zcad::eOk;
    }
    if (auto* lw = ZcDbPolyline::cast(ent)) {
        if (lw->numVerts() != c.vertices.size())
            return false;
        const EntityPlane plane(lw->normal());
        for (unsigned i = 0; i < lw->numVerts(); ++i) {
            lw->setPointAt(i, plane.point(c.vertices[i].point).convert2d());
            lw->setBulgeAt(i, plane.bulge(c.vertices[i].bulge));
        }
        return true;
    }
    if (auto* heavy = ZcDbPolylineBase::cast(ent)) {
        const auto* flat = ZcDb2dPolyline::cast(heavy);
        const EntityPlane plane(flat ? flat->normal() : ZcGeVector3d::kZAxis);
        std::size_t i = 0;
        for (ZcDbEntity* v : heavy->vertexObjects()) {
            // The kernel curve holds the vertices shown: not the frame a
            // spline fit was made from.
            const auto* in2d = ZcDb2dVertex::cast(v);
            const auto* in3d = ZcDb3dPolylineVertex::cast(v);
            if (v->isErased() || (in2d && in2d->vertexType() == ZcDb::k2dSplineCtlVertex) ||
                (in3d && in3d->vertexType() == ZcDb::k3dControlVertex))
                continue;
            if (i >= c.vertices.size())
                return false;
            const hc::PolyVertex& kv = c.vertices[i++];
            // Vertices are owned sub-entities: open each for write on its own.
            COpenObjectOf<ZcDbEntity> vertex(v->objectId(), ZcDb::kForWrite);
            if (!vertex.isOpen())
                return false;
            if (auto* v2 = ZcDb2dVertex::cast(vertex.get())) {
                const ZcGePoint3d p = plane.point(kv.point);
                v2->setPosition(ZcGePoint3d(p.x, p.y, v2->position().z));
                v2->setBulge(plane.bulge(kv.bulge));
            } else if (auto* v3 = ZcDb3dPolylineVertex::cast(vertex.get())) {
                v3->setPosition(kv.point);
            }
        }
        return i == c.vertices.size();
    }
    return false;
}

// How far the end of c must be lengthened to reach the point at param: 0
// inside the range, the plan distance from the passed end otherwise; which
// end in atStart.
double reach(const hc::Curve& c, double param, const ZcGePoint3d& p, bool& atStart)
{
    const double s = hc::startParam(c), e = hc::endParam(c);
    const double slack = 1e-9 * (1.0 + std::fabs(e - s));
    if (param >= s - slack && param <= e + slack)
        return 0.0;
    atStart = param < s;
    ZcGePoint3d end = atStart ? hc::startPoint(c) : hc::endPoint(c);
    return std::hypot(end.x - p.x, end.y - p.y);
}

// The point of c's own line or circle at the plan position of p (the
// elevation of c extrapolated there).
ZcGePoint3d onOwnExtension(const hc::Curve& c, const ZcGePoint3d& p)
{
    ZcGePoint3d q = p;
    if (hc::closestPointTo(c, p, true, q) != hc::Status::kOk)
        return p;
    return q;
}

bool meet(const hc::Curve& a, const hc::Curve& b)
{
    std::vector<hc::Intersection> x;
    return hc::intersect(a, b, hc::Extend::kNeither, x, tolerance(1e-9)) == hc::Status::kOk &&
           !x.empty();
}

} // namespace

int SiteUtil::breakEntityAt(const ZcDbObjectId& id, const double pt[3], ZcDbObjectIdArray* pieces)
{
    if (pieces)
        pieces->removeAll();
    if (!pt)
        return RTERROR;
    COpenObjectOf<ZcDbEntity> open(id, ZcDb::kForRead);
    ZcDbEntity* ent = open.get();
    if (!ent)
        return RTERROR;
    hc::Curve c;
    double param = 0.0;
    const ZcGePoint3d at(pt[0], pt[1], pt[2]);
    if (!toKernel(ent, c) ||
        hc::paramAtPoint(c, at, param, tolerance(kJoinTolerance)) != hc::Status::kOk)
        return RTERROR;
    std::vector<hc::Curve> parts;
    if (hc::splitAtParams(c, {param}, parts) != hc::Status::kOk)
        return RTERROR;
    if (!hc::isClosed(c) && parts.size() < 2)
        return 0; // at an end: nothing to cut
    ZcDbObjectIdArray made;
    for (const hc::Curve& part : parts) {
        ZcDbCurve* piece = entityOf(part);
        ZcDbObjectId pieceId;
        if (!piece) {
            eraseAll(made);
            return RTERROR;
        }
        copyLook(piece, ent, true);
        if (appendBeside(ent, piece, pieceId) != Zcad::eOk) {
            delete piece;
            eraseAll(made);
            return RTERROR;
        }
        COpenObjectOf<ZcDbCurve> appended(piece);
        made.append(pieceId);
    }
    if (ent->upgradeOpen() != Zcad::eOk || ent->erase() != Zcad::eOk) {
        eraseAll(made);
        return RTERROR;
    }
    if (pieces)
        *pieces = made;
    return 0;
}

int SiteUtil::connect2Entities(const ZcDbObjectId& a, const ZcDbObjectId& b, double limit)
{
    if (a == b || !std::isfinite(limit) || limit < 0.0)
        return RTERROR;
    hc::Curve ca, cb;
    {
        COpenObjectOf<ZcDbEntity> ea(a, ZcDb::kForRead);
        if (!ea.isOpen())
            return RTERROR;
        bool okA = toKernel(ea.get(), ca);
        ea.close();
        COpenObjectOf<ZcDbEntity> eb(b, ZcDb::kForRead);
        if (!eb.isOpen())
            return RTERROR;
        bool okB = toKernel(eb.get(), cb);
        if (!okA || !okB || !isOpenEditable(ca) || !isOpenEditable(cb))
            return RTERROR;
    }
    if (meet(ca, cb))
        return 0;
    hc::Curve na = ca, nb = cb;
    bool changedA = false, changedB = false;
    std::vector<hc::Intersection> candidates;
    hc::intersect(ca, cb, hc::Extend::kBoth, candidates, tolerance(1e-9));
    double best = std::numeric_limits<double>::infinity();
    for (const hc::Intersection& x : candidates) {
        bool startA = false, startB = false;
        double da = reach(ca, x.paramA, x.point, startA);
        double db = reach(cb, x.paramB, x.point, startB);
        if (da > limit || db > limit || da + db >= best)
            continue;
        hc::Curve ta = ca, tb = cb;
        if ((da > 0.0 && !moveEnd(ta, startA, onOwnExtension(ca, x.point))) ||
            (db > 0.0 && !moveEnd(tb, startB, onOwnExtension(cb, x.point))) || !meet(ta, tb))
            continue;
        best = da + db;
        na = ta;
        nb = tb;
        changedA = da > 0.0;
        changedB = db > 0.0;
    }
    if (!changedA && !changedB) {
        // Parallel curves: bring b's nearer end onto a's nearer end.
        const ZcGePoint3d endsA[2] = {hc::startPoint(ca), hc::endPoint(ca)};
        const ZcGePoint3d endsB[2] = {hc::startPoint(cb), hc::endPoint(cb)};
        int ia = -1, ib = -1;
        double gap = std::numeric_limits<double>::infinity();
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) {
                double d = std::hypot(endsA[i].x - endsB[j].x, endsA[i].y - endsB[j].y);
                if (d < gap) {
                    gap = d;
                    ia = i;
                    ib = j;
                }
            }
        if (gap > limit || cb.kind == hc::Kind::kArc)
            return RTERROR;
        nb = cb;
        if (!moveEnd(nb, ib == 0, endsA[ia]) || !meet(ca, nb))
            return RTERROR;
        changedB = true;
    }
    // Write both changes; a refusal of the second takes the first back.
    auto apply = [](const ZcDbObjectId& id, const hc::Curve& c) {
        COpenObjectOf<ZcDbEntity> ent(id, ZcDb::kForWrite);
        return ent.isOpen() && writeBack(ent.get(), c);
    };
    if (changedA && !apply(a, na)) {
        apply(a, ca);
        return RTERROR;
    }
    if (changedB && !apply(b, nb)) {
        apply(b, cb);
        if (changedA)
            apply(a, ca);
        return RTERROR;
    }
    return 0;
}

int SiteUtil::joinToPolyline(const ZcDbObjectId& first, const ZcDbObjectIdArray& others,
                             ZcDbObjectId& newPolyline)
{
    newPolyline.setNull();
    std::vector<hc::Curve> curves;
    std::vector<ZcDbObjectId> ids{first};
    for (const ZcDbObjectId& id : others)
        ids.push_back(id);
    for (const ZcDbObjectId& id : ids) {
        COpenObjectOf<ZcDbEntity> ent(id, ZcDb::kForRead);
        hc::Curve c;
        if (!ent.isOpen() || !toKernel(ent.get(), c) || c.kind == hc::Kind::kEllipse)
            return RTERROR;
        curves.push_back(std::move(c));
    }
    hc::Curve joined;
    if (hc::join(curves, joined, nullptr, tolerance(kJoinTolerance)) != hc::Status::kOk)
        return RTERROR;
    std::unique_ptr<ZcDbCurve> poly(entityOf(joined));
    if (!poly)
        return Zcad::eOutOfMemory;
    COpenObjectOf<ZcDbEntity> model(first, ZcDb::kForRead);
    if (!model.isOpen())
        return RTERROR;
    copyLook(poly.get(), model.get(), false);
    if (appendBeside(model.get(), poly.get(), newPolyline) != Zcad::eOk) {
        newPolyline.setNull();
        return RTERROR;
    }
    model.close();
    COpenObjectOf<ZcDbCurve> appended(poly.release());
    return 0;
}

int SiteUtil::convert3dPoly(ZcDbObjectId& id)
{
    COpenObjectOf<ZcDbEntity> open(id, ZcDb::kForRead);
    ZcDbEntity* ent = open.get();
    if (!ent)
        return RTERROR;
    if (ZcDbPolyline::cast(ent))
        return 0;
    hc::Curve c;
    if (!ZcDbPolylineBase::cast(ent) || !toKernel(ent, c) || c.kind != hc::Kind::kPolyline)
        return RTERROR;
    // A 3D polyline lies at its first vertex's elevation; its bulges stay 0.
    c.is3d = false;
    for (hc::PolyVertex& v : c.vertices)
        v.point.z = c.vertices.front().point.z;
    std::unique_ptr<ZcDbCurve> lw(entityOf(c));
    if (!lw)
        return Zcad::eOutOfMemory;
    copyLook(lw.get(), ent, true);
    ZcDbObjectId newId;
    if (appendBeside(ent, lw.get(), newId) != Zcad::eOk)
        return RTERROR;
    // The new polyline must be closed before a failure below can erase it.
    COpenObjectOf<ZcDbCurve> appended(lw.release());
    appended.close();
    if (ent->upgradeOpen() != Zcad::eOk || ent->erase() != Zcad::eOk) {
        // Taking back the new polyline erases what it can; the edit has failed either way.
        (void)deleteEntity(newId);
        return RTERROR;
    }
    id = newId;
    return 0;
}
