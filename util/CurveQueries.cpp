// CurveQueries.cpp - questions asked of curves: vertices, flags, turning, point
// in polygon, the relation of two curves, crossings, crossings with section
// lines, direction, and the vertices of the drawing's polylines.
//
// Every answer comes from the host's curve kernel on a value copy of the
// entity's geometry, so that lines, arcs and bulged polylines are treated
// alike and exactly.
//
// Point in polygon is asked of one boundary many times over (the terrain
// library once per contour label and per triangle, the slope library once
// per cell), so boundaries of the drawing are kept prepared for it
// (host::curve::PreparedContainment): the last few asked about, each under
// its id and revision (ZcDbObject::hostRevision), which is renewed whenever
// the curve may change. A kept boundary thus never answers for an older
// shape, and nobody has to say when a boundary is done with. Free curves and
// curves open for write (which may change without a new revision) are
// converted and asked afresh on every call.
#include "SiteUtil.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

#include "COpenObject.h"
#include "UtilPrivate.h"

using namespace qv::detail;
namespace hc = host::curve;

namespace {

constexpr double kPi = 3.14159265358979323846;

// A curve entity named by id, opened for read for the length of a scope.
struct ReadCurve {
    COpenObjectOf<ZcDbEntity> open;
    explicit ReadCurve(const ZcDbObjectId& id) : open(id, ZcDb::kForRead) {}
    // Null when the entity cannot be read.
    const ZcDbEntity* entity() const { return open.get(); }
    const ZcDbCurve* curve() const { return ZcDbCurve::cast(open.get()); }
};

ZcGeTol tolerance(double distance)
{
    ZcGeTol tol;
    tol.setEqualPoint(distance > 0.0 && std::isfinite(distance) ? distance : 0.0);
    return tol;
}

double normalAngle(double a)
{
    a = std::fmod(a, 2.0 * kPi);
    if (a < 0.0)
        a += 2.0 * kPi;
    return a >= 2.0 * kPi ? 0.0 : a;
}

hc::Extend extendOf(ZcDb::Intersect mode)
{
    switch (mode) {
    case ZcDb::kExtendThis:
        return hc::Extend::kFirst;
    case ZcDb::kExtendArg:
        return hc::Extend::kSecond;
    case ZcDb::kExtendBoth:
        return hc::Extend::kBoth;
    default:
        return hc::Extend::kNeither;
    }
}

// Where a point lies against the region of a curve: 1, 0 or -1. The
// prepared form answers when there is one, else the curve itself.
bool whereIs(const hc::PreparedContainment* prepared, const hc::Curve& c, const ZcGePoint3d& p,
             double tol, int& where)
{
    hc::Containment in = hc::Containment::kOutside;
    const hc::Status s = prepared ? prepared->containment(p, in, tolerance(tol))
                                  : hc::containment(c, p, in, tolerance(tol));
    if (s != hc::Status::kOk)
        return false;
    where = static_cast<int>(in);
    return true;
}

// The prepared boundaries of the drawing's curves last asked about.
class PreparedBoundaries {
public:
    // The prepared form of a curve of a drawing that is not open for write,
    // made on the first question; null for other curves and for entities
    // the kernel cannot take.
    const hc::PreparedContainment* find(const ZcDbCurve* curve)
    {
        if (!curve || curve->openMode() == ZcDb::kForWrite)
            return nullptr;
        const std::uint64_t revision = curve->hostRevision();
        if (revision == 0)
            return nullptr;
        const ZcDbObjectId id = curve->objectId();
        Entry* oldest = &mEntries.front();
        for (Entry& e : mEntries) {
            if (e.revision == revision && e.id == id) {
                e.used = ++mClock;
                return &e.prepared;
            }
            if (e.used < oldest->used)
                oldest = &e;
        }
        hc::Curve c;
        if (!toKernel(curve, c))
            return nullptr;
        *oldest = Entry{id, revision, ++mClock, hc::PreparedContainment(c)};
        return &oldest->prepared;
    }

private:
    struct Entry {
        ZcDbObjectId id;
        std::uint64_t revision = 0;
        std::uint64_t used = 0;
        hc::PreparedContainment prepared;
    };
    // Few: a caller works along one boundary (or two) at a time, and a
    // prepared boundary of 10,000 vertices holds about 2 MB.
    std::array<Entry, 4> mEntries;
    std::uint64_t mClock = 0;
};

// One for the process: the host and its plug-ins run on one thread (and a
// thread's own variable in a library loaded with a plug-in is misread by
// the leak checker of the sanitizer build, see CSiteWork::getPtIndex).
PreparedBoundaries& preparedBoundaries()
{
    static PreparedBoundaries boundaries;
    return boundaries;
}

} // namespace

// ---- Vertices and flags -------------------------------------------------------

int SiteUtil::getPolyVertices(const ZcDbObjectId& id, std::vector<TPolyVertex>& vertices)
{
    ReadCurve rc(id);
    return getPolyVertices(rc.curve(), vertices);
}

int SiteUtil::getPolyVertices(const ZcDbCurve* curve, std::vector<TPolyVertex>& vertices)
{
    hc::Curve c;
    if (!toKernel(curve, c))
        return RTERROR;
    std::vector<TPolyVertex> out;
    switch (c.kind) {
    case hc::Kind::kLine:
        out.emplace_back(c.start.x, c.start.y, c.start.z, 0.0);
        out.emplace_back(c.end.x, c.end.y, c.end.z, 0.0);
        break;
    case hc::Kind::kArc: {
        ZcGePoint3d s = hc::startPoint(c), e = hc::endPoint(c);
        out.emplace_back(s.x, s.y, s.z, hc::bulgeFromSweep(c.endParam - c.startParam));
        out.emplace_back(e.x, e.y, e.z, 0.0);
        break;
    }
    case hc::Kind::kCircle:
        out.emplace_back(c.center.x + c.radius, c.center.y, c.center.z, 1.0);
        out.emplace_back(c.center.x - c.radius, c.center.y, c.center.z, 1.0);
        break;
    case hc::Kind::kPolyline:
        for (const hc::PolyVertex& v : c.vertices)
            out.emplace_back(v.point.x, v.point.y, v.point.z, c.is3d ? 0.0 : v.bulge);
        break;
    default:
        return RTERROR;
    }
    vertices.swap(out);
    return 0;
}

int SiteUtil::getPolylineFlag(const ZcDbObjectId& id)
{
    ReadCurve rc(id);
    return getPolylineFlag(rc.curve());
}

int SiteUtil::getPolylineFlag(const ZcDbCurve* curve)
{
    if (!curve)
        return 0;
    int flags = curve->isClosed() ? 1 : 0;
    if (ZcDb3dPolyline::cast(curve))
        flags |= 8;
    if (const ZcDbPolyline* lw = ZcDbPolyline::cast(curve); lw && lw->hasPlinegen())
        flags |= 128;
    return flags;
}

bool SiteUtil::enclosesArea(const ZcDbCurve* curve)
{
    if (!curve)
        return false;
    if (curve->isClosed())
        return true;
    ZcGePoint3d start, end;
    return !ZcDbLine::cast(curve) && curve->getStartPoint(start) == Zcad::eOk &&
           curve->getEndPoint(end) == Zcad::eOk && start.isEqualTo(end);
}

namespace {

// The turn at the lowest (then leftmost) vertex of a polyline's outline,
// between the vertices before and after it that lie elsewhere: that vertex
// is a corner of the outline's hull, so its turn is the turn of the part
// of the outline there. 1 counter-clockwise, -1 clockwise, 0 when the
// outline runs straight through it (a back-and-forth line).
int turnAtLowestVertex(const std::vector<hc::PolyVertex>& v)
{
    const std::size_t n = v.size();
    if (n < 3)
        return 0;
    std::size_t low = 0;
    for (std::size_t i = 1; i < n; ++i)
        if (v[i].point.y < v[low].point.y ||
            (v[i].point.y == v[low].point.y && v[i].point.x < v[low].point.x))
            low = i;
    const ZcGePoint3d& at = v[low].point;
    const auto elsewhere = [&](std::size_t i) {
        return v[i].point.x != at.x || v[i].point.y != at.y;
    };
    std::size_t before = (low + n - 1) % n, after = (low + 1) % n;
    for (std::size_t k = 0; k < n && !elsewhere(before); ++k)
        before = (before + n - 1) % n;
    for (std::size_t k = 0; k < n && !elsewhere(after); ++k)
        after = (after + 1) % n;
    const double cross = (at.x - v[before].point.x) * (v[after].point.y - at.y) -
                         (at.y - v[before].point.y) * (v[after].point.x - at.x);
    return cross > 0.0 ? 1 : cross < 0.0 ? -1 : 0;
}

} // namespace

int SiteUtil::getTurnOfPolygon(const ZcDbCurve* curve, bool& ccw)
{
    hc::Curve c;
    double area = 0.0;
    if (!toKernel(curve, c, true) || hc::area(c, hc::AreaSign::kSigned, area) != hc::Status::kOk)
        return RTERROR;
    if (area != 0.0) {
        ccw = area > 0.0;
        return 0;
    }
    // An outline that touches itself can sum to no area with lobes turning
    // opposite ways (an hourglass); it still encloses them, and the turn of
    // its outer corner is as good a reading as any.
    const int turn = c.kind == hc::Kind::kPolyline ? turnAtLowestVertex(c.vertices) : 0;
    if (turn == 0)
        return RTERROR;
    ccw = turn > 0;
    return 0;
}

int SiteUtil::getTurnOfPolygon(const ZcDbObjectId& id, bool& ccw)
{
    ReadCurve rc(id);
    return getTurnOfPolygon(rc.curve(), ccw);
}

// ---- Point in polygon and polygon relations ---------------------------------

int SiteUtil::isPtInPolyline(const ZcDbCurve* curve, const double pt[3], int& where,
                             double tolerance)
{
    if (!pt)
        return RTERROR;
    return isPtInPolyline(curve, ZcGePoint3d(pt[0], pt[1], pt[2]), where, tolerance);
}

int SiteUtil::isPtInPolyline(const ZcDbObjectId& id, const double pt[3], int& where,
                             double tolerance)
{
    ReadCurve rc(id);
    return isPtInPolyline(rc.curve(), pt, where, tolerance);
}

int SiteUtil::isPtInPolyline(const ZcDbCurve* curve, const ZcGePoint3d& pt, int& where,
                             double tolerance)
{
    if (!std::isfinite(pt.x) || !std::isfinite(pt.y))
        return RTERROR;
    const hc::PreparedContainment* prepared = preparedBoundaries().find(curve);
    hc::Curve c;
    if (!prepared && !toKernel(curve, c))
        return RTERROR;
    return whereIs(prepared, c, pt, tolerance, where) ? 0 : RTERROR;
}

int SiteUtil::isPtInPolyline(const ZcDbObjectId& id, const ZcGePoint3d& pt, int& where,
                             double tolerance)
{
    ReadCurve rc(id);
    return isPtInPolyline(rc.curve(), pt, where, tolerance);
}

int SiteUtil::getPolygonsGeom(const ZcDbCurve* boundary, const ZcDbCurve* curve, double tolerance)
{
    hc::Curve b, c;
    if (!toKernel(boundary, b) || !toKernel(curve, c))
        return RTERROR;
    // Every piece of the curve asks the boundary once.
    hc::PreparedContainment own;
    const hc::PreparedContainment* region = preparedBoundaries().find(boundary);
    if (!region) {
        own = hc::PreparedContainment(b);
        region = &own;
    }
    const double tol = tolerance > 0.0 ? tolerance : 1e-8;
    // The curve changes sides only where it meets the boundary: cut its
    // parameter range there and at its vertices, and ask each piece's middle.
    std::vector<double> cuts{hc::startParam(c), hc::endParam(c)};
    std::vector<hc::Intersection> meets;
    if (hc::intersect(c, b, hc::Extend::kNeither, meets, ::tolerance(tol)) != hc::Status::kOk)
        return RTERROR;
    for (const hc::Intersection& m : meets)
        cuts.push_back(m.paramA);
    if (c.kind == hc::Kind::kPolyline)
        for (std::size_t i = 1; i < hc::segmentCount(c); ++i)
            cuts.push_back(static_cast<double>(i));
    std::sort(cuts.begin(), cuts.end());
    bool inside = false, outside = false;
    auto test = [&](double param) {
        ZcGePoint3d p;
        int where = 0;
        if (hc::pointAtParam(c, param, p) == hc::Status::kOk && whereIs(region, b, p, tol, where)) {
            inside = inside || where > 0;
            outside = outside || where < 0;
        }
    };
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i)
        if (cuts[i + 1] > cuts[i])
            test((cuts[i] + cuts[i + 1]) / 2.0);
    if (cuts.front() == cuts.back())
        test(cuts.front());
    if (inside && outside)
        return 3;
    if (inside)
        return 1;
    if (outside)
        return 2;
    return 4;
}

int SiteUtil::getPolygonsGeom(const ZcDbObjectId& boundary, const ZcDbObjectId& curve,
                              double tolerance)
{
    ReadCurve b(boundary);
    ReadCurve c(curve);
    return getPolygonsGeom(b.curve(), c.curve(), tolerance);
}

// ---- Crossings --------------------------------------------------------------

int SiteUtil::intersectPts2D(const ZcDbEntity* a, const ZcDbEntity* b, ZcGePoint3dArray& pts,
                             ZcDb::Intersect mode, bool keepZ)
{
    pts.removeAll();
    hc::Curve ca, cb;
    if (!toKernel(a, ca) || !toKernel(b, cb))
        return RTERROR;
    std::vector<hc::Intersection> found;
    if (hc::intersect(ca, cb, extendOf(mode), found, tolerance(1e-9)) != hc::Status::kOk)
        return RTERROR;
    for (const hc::Intersection& x : found)
        pts.append(ZcGePoint3d(x.point.x, x.point.y, keepZ ? x.point.z : 0.0));
    return 0;
}

int SiteUtil::intersectPts2D(const ZcDbObjectId& a, const ZcDbObjectId& b, ZcGePoint3dArray& pts,
                             ZcDb::Intersect mode, bool keepZ)
{
    pts.removeAll();
    if (a == b) {
        // One entity opened once: its self-crossings.
        ReadCurve ra(a);
        return intersectPts2D(ra.curve(), ra.curve(), pts, mode, keepZ);
    }
    ReadCurve ra(a);
    ReadCurve rb(b);
    return intersectPts2D(ra.curve(), rb.curve(), pts, mode, keepZ);
}

namespace qv::detail {

int crossingsWithSection(const std::vector<ZcDbObjectId>& ids, const hc::Curve& section,
                         const ZcDbObjectId& sectionId, std::vector<DP4>& out, bool sorted)
{
    hc::Curve flat = section;
    flat.start.z = flat.end.z = flat.center.z = 0.0;
    for (hc::PolyVertex& v : flat.vertices)
        v.point.z = 0.0;
    const std::size_t firstNew = out.size();
    for (const ZcDbObjectId& id : ids) {
        if (id == sectionId)
            continue;
        ReadCurve rc(id);
        hc::Curve crossed;
        if (!toKernel(rc.curve(), crossed))
            continue;
        std::vector<hc::Intersection> found;
        // The crossed curve first: the points then carry its elevation.
        if (hc::intersect(crossed, flat, hc::Extend::kNeither, found, tolerance(1e-9)) !=
            hc::Status::kOk)
            continue;
        const int src = sourceOf(rc.entity(), nullptr);
        const auto handle = static_cast<std::int64_t>(id.handle().value());
        for (const hc::Intersection& x : found) {
            double station = 0.0;
            if (hc::distAtParam(flat, x.paramB, station) != hc::Status::kOk)
                continue;
            out.emplace_back(station, x.point.z, x.point.x, x.point.y, src, handle);
        }
    }
    if (sorted)
        std::stable_sort(out.begin() + static_cast<std::ptrdiff_t>(firstNew), out.end(),
                         [](const DP4& a, const DP4& b) { return a < b; });
    return 0;
}

} // namespace qv::detail

int SiteUtil::calcIntersectPts(const ads_name ss, const double p[3], const double q[3],
                               std::vector<DP4>& out, bool sorted)
{
    std::vector<ZcDbObjectId> ids;
    if (!p || !q || !idsOfSelection(ss, ids) || (p[0] == q[0] && p[1] == q[1]))
        return RTERROR;
    return crossingsWithSection(ids, hc::Curve::line({p[0], p[1], 0.0}, {q[0], q[1], 0.0}),
                                ZcDbObjectId(), out, sorted);
}

int SiteUtil::calcIntersectPts(const ZcDbObjectId& ent, const double p[3], const double q[3],
                               std::vector<DP4>& out, bool sorted)
{
    if (!p || !q || ent.isNull() || (p[0] == q[0] && p[1] == q[1]))
        return RTERROR;
    return crossingsWithSection({ent}, hc::Curve::line({p[0], p[1], 0.0}, {q[0], q[1], 0.0}),
                                ZcDbObjectId(), out, sorted);
}

int SiteUtil::calcIntersectPts(const ads_name ss, const ZcDbObjectId& curve, std::vector<DP4>& out,
                               bool sorted)
{
    std::vector<ZcDbObjectId> ids;
    hc::Curve section;
    {
        ReadCurve rc(curve);
        if (!toKernel(rc.curve(), section))
            return RTERROR;
    }
    if (!idsOfSelection(ss, ids))
        return RTERROR;
    return crossingsWithSection(ids, section, curve, out, sorted);
}

// ---- Direction and vertices of the drawing ------------------------------------

int SiteUtil::getCurveDirection(const ZcDbCurve* curve, const double pt[3], double& rotation,
                                double& probe)
{
    hc::Curve c;
    if (!pt || !toKernel(curve, c))
        return RTERROR;
    ZcGePoint3d closest;
    double param = 0.0;
    ZcGeVector3d tangent;
    if (hc::closestPointTo(c, ZcGePoint3d(pt[0], pt[1], pt[2]), false, closest, &param) !=
            hc::Status::kOk ||
        hc::firstDeriv(c, param, tangent) != hc::Status::kOk ||
        (tangent.x == 0.0 && tangent.y == 0.0))
        return RTERROR;
    double a = std::atan2(tangent.y, tangent.x);
    // Readable: never pointing into the left half-plane.
    while (a > kPi / 2.0)
        a -= kPi;
    while (a <= -kPi / 2.0)
        a += kPi;
    rotation = normalAngle(a);
    probe = normalAngle(a + kPi / 2.0);
    return 0;
}

int SiteUtil::extractPoints(std::vector<SurvPoint>& out, bool contoursOnly)
{
    out.clear();
    ZcDbDatabase* db = targetDb(nullptr);
    if (!db)
        return 0;
    std::vector<ZcDbObjectId> ids;
    {
        COpenObjectOf<ZcDbBlockTableRecord> space(db->modelSpaceId());
        if (!space.isOpen())
            return 0;
        ids = space->entityIds();
    }
    // Positions given so far, on a grid of 1e-6 cells; a vertex is new when
    // no given position in its cell or a neighbouring one lies within 1e-6.
    constexpr double cell = 1e-6;
    struct Key {
        long long x, y;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const
        {
            return std::hash<long long>()(k.x * 1000003LL ^ k.y);
        }
    };
    std::unordered_map<Key, std::vector<std::size_t>, KeyHash> grid;
    for (const ZcDbObjectId& id : ids) {
        if (id.isErased())
            continue;
        ReadCurve rc(id);
        const std::wstring type = dxfName(rc.entity());
        if (type != L"LWPOLYLINE" && type != L"POLYLINE")
            continue;
        if (contoursOnly && sourceOf(rc.entity(), nullptr) != srcDtmContour)
            continue;
        hc::Curve c;
        if (!toKernel(rc.entity(), c) || c.kind != hc::Kind::kPolyline)
            continue;
        wchar_t handle[17];
        // A live entity of the drawing always has a handle.
        (void)objIdToHandleStr(id, handle);
        for (const hc::PolyVertex& v : c.vertices) {
            const Key k{static_cast<long long>(std::floor(v.point.x / cell)),
                        static_cast<long long>(std::floor(v.point.y / cell))};
            bool seen = false;
            for (long long dx = -1; dx <= 1 && !seen; ++dx)
                for (long long dy = -1; dy <= 1 && !seen; ++dy) {
                    auto it = grid.find(Key{k.x + dx, k.y + dy});
                    if (it == grid.end())
                        continue;
                    for (std::size_t i : it->second)
                        if (std::hypot(out[i].x - v.point.x, out[i].y - v.point.y) <= cell)
                            seen = true;
                }
            if (seen)
                continue;
            SurvPoint sp;
            sp.set(v.point.x, v.point.y, v.point.z, nullptr, nullptr, 0, handle);
            sp.index = -1;
            grid[k].push_back(out.size());
            out.push_back(sp);
        }
    }
    return static_cast<int>(out.size());
}
