// Entities2.cpp - hatches, block references, dimensions, leaders and kept
// foreign entities.
#include "host_drawing/DbImpl.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

using namespace host;

namespace {
// The built-in predefined patterns: lines of (angle in degrees, base x, y,
// offset x, y, dashes...) at scale 1, as the usual ANSI and ISO tables have them.
struct PatternDef {
    const wchar_t* name;
    // The first five numbers of a row are read by index in evaluateHatch without a size check, so
    // a new row needs at least five; whatever follows them is taken as dashes.
    std::vector<std::vector<double>> lines;
};
// The table is built on the first call and handed out by reference afterwards. Name listing, name
// checking and line generation all read it, so an entry added here reaches all three.
const std::vector<PatternDef>& patterns()
{
    static const std::vector<PatternDef> p = {
        {L"SOLID", {}},
        {L"LINE", {{0, 0, 0, 0, 3.175}}},
        {L"ANSI31", {{45, 0, 0, -2.2450640303, 2.2450640303}}},
        {L"ANSI32",
         {{45, 0, 0, -6.7351920908, 6.7351920908}, {45, 4.490128, 0, -6.7351920908, 6.7351920908}}},
        {L"ANSI37",
         {{45, 0, 0, -2.2450640303, 2.2450640303}, {135, 0, 0, -2.2450640303, -2.2450640303}}},
        {L"NET", {{0, 0, 0, 0, 3.175}, {90, 0, 0, -3.175, 0}}},
        {L"DOTS", {{0, 0, 0, 0.79375, 1.5875, 0, -1.5875}}},
        {L"EARTH",
         {{0, 0, 0, 6.35, 6.35, 6.35, -6.35},
          {0, 0, 2.38125, 6.35, 6.35, 6.35, -6.35},
          {90, 0.79375, 5.55625, -6.35, 6.35, 6.35, -6.35}}},
        {L"GRAVEL", {{228.0128, 18.288, 25.4, -13.6092, -20.4138, 3.4171, -338.2899}}},
    };
    return p;
}
} // namespace

namespace host {
std::vector<std::wstring> hatchPatternNames()
{
    std::vector<std::wstring> n;
    for (auto& p : patterns())
        n.push_back(p.name);
    return n;
}
} // namespace host

ZCDB_DEFINE_MEMBERS(ZcDbHatch, ZcDbEntity, L"HATCH")
Zcad::ErrorStatus ZcDbHatch::setNormal(const ZcGeVector3d& n)
{
    assertWriteEnabled();
    mNormal = n;
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbHatch::setElevation(double e)
{
    assertWriteEnabled();
    mElevation = e;
    return Zcad::eOk;
}
// Nothing is stored: a request to turn association on is refused, and turning it off succeeds
// because there is no state to change.
Zcad::ErrorStatus ZcDbHatch::setAssociative(bool on)
{
    return on ? Zcad::eNotApplicable : Zcad::eOk;
}
// The name is checked against the table only for kPreDefined; other types take any non-empty name
// and end up with no generated lines. Both checks come before the write, so a refused call leaves
// the old pattern in place.
Zcad::ErrorStatus ZcDbHatch::setPattern(HatchPatternType type, const wchar_t* name)
{
    if (!name || !*name)
        return Zcad::eInvalidInput;
    if (type == kPreDefined) {
        bool known = false;
        for (auto& p : patterns())
            known = known || sameName(p.name, name);
        if (!known)
            return Zcad::eInvalidInput;
    }
    assertWriteEnabled();
    mPatternType = type;
    mPatternName = upper(name);
    return evaluateHatch();
}
// Only the name decides, whatever the pattern type is, and evaluateHatch relies on this to leave a
// solid hatch without lines.
bool ZcDbHatch::isSolidFill() const
{
    return sameName(mPatternName, L"SOLID");
}
// The angle is in radians: evaluateHatch passes it straight to cos and sin and adds it to the
// table's angles after converting those from degrees.
Zcad::ErrorStatus ZcDbHatch::setPatternAngle(double a)
{
    assertWriteEnabled();
    mPatternAngle = a;
    return evaluateHatch();
}
Zcad::ErrorStatus ZcDbHatch::setPatternScale(double s)
{
    // Written as a negated comparison so that NaN is refused too; s <= 0 would be false for NaN
    // and let it through.
    if (!(s > 0))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mPatternScale = s;
    return evaluateHatch();
}
Zcad::ErrorStatus ZcDbHatch::setPatternSpace(double s)
{
    if (!(s > 0))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mPatternSpace = s;
    return evaluateHatch();
}
Zcad::ErrorStatus ZcDbHatch::setPatternDouble(bool on)
{
    assertWriteEnabled();
    mPatternDouble = on;
    return evaluateHatch();
}
Zcad::ErrorStatus ZcDbHatch::setHatchStyle(HatchStyle s)
{
    assertWriteEnabled();
    mStyle = s;
    return Zcad::eOk;
}
// Bulges are either absent or one per vertex, each belonging to the segment that starts at its
// vertex. Two vertices are enough, since two bulged segments can enclose an area.
Zcad::ErrorStatus ZcDbHatch::appendLoop(std::int32_t type, const ZcGePoint2dArray& v,
                                        const ZcGeDoubleArray& b)
{
    if (v.length() < 2 || (!b.isEmpty() && b.length() != v.length()))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    Loop l;
    l.type = type | kPolyline;
    l.vertices = v.std();
    // Bulges that are all zero are not stored, so an empty array means straight segments. Code
    // that reads l.bulges has to test for empty before indexing.
    if (std::any_of(b.begin(), b.end(), [](double x) { return x != 0.0; }))
        l.bulges = b.std();
    // A loop given with its first point repeated at the end is stored once.
    if (l.vertices.size() > 2 && l.vertices.front().isEqualTo(l.vertices.back())) {
        // The bulge goes with its vertex to keep the two arrays the same length. A square given as
        // (0,0), (4,0), (4,4), (0,4), (0,0) is kept as four vertices, and the side back to the
        // start is implied by the wrap-around in getArea and the closed polyline in
        // getGeomExtents.
        l.vertices.pop_back();
        if (!l.bulges.empty())
            l.bulges.pop_back();
    }
    mLoops.push_back(std::move(l));
    return Zcad::eOk;
}
// The bulge array comes back as long as the vertex array, filled with zeros for a loop stored
// without bulges. On a bad index the output arguments are left untouched.
Zcad::ErrorStatus ZcDbHatch::getLoopAt(int i, std::int32_t& type, ZcGePoint2dArray& v,
                                       ZcGeDoubleArray& b) const
{
    if (i < 0 || i >= int(mLoops.size()))
        return Zcad::eInvalidIndex;
    const Loop& l = mLoops[std::size_t(i)];
    type = l.type;
    v.removeAll();
    b.removeAll();
    for (std::size_t k = 0; k < l.vertices.size(); ++k) {
        v.append(l.vertices[k]);
        b.append(l.bulges.empty() ? 0.0 : l.bulges[k]);
    }
    return Zcad::eOk;
}
// A bad index gives 0, which a stored loop cannot have as long as kPolyline is a non-zero flag,
// because appendLoop sets that flag on each loop.
std::int32_t ZcDbHatch::loopTypeAt(int i) const
{
    return i < 0 || i >= int(mLoops.size()) ? 0 : mLoops[std::size_t(i)].type;
}
// Loops after the removed one move down by one index, so a caller removing several should go from
// the highest index to the lowest.
Zcad::ErrorStatus ZcDbHatch::removeLoopAt(int i)
{
    if (i < 0 || i >= int(mLoops.size()))
        return Zcad::eInvalidIndex;
    assertWriteEnabled();
    mLoops.erase(mLoops.begin() + i);
    return Zcad::eOk;
}
// Rebuilds mPatternLines from the table, so those lines are derived data, and a setter that
// changes the name, angle or scale has to end with this call. It does not assert write access
// itself; the callers here do so first.
Zcad::ErrorStatus ZcDbHatch::evaluateHatch(bool)
{
    mPatternLines.clear();
    if (isSolidFill() || mPatternType != kPreDefined)
        return Zcad::eOk;
    for (auto& p : patterns()) {
        if (!sameName(p.name, mPatternName))
            continue;
        double c = std::cos(mPatternAngle), s = std::sin(mPatternAngle);
        for (auto& d : p.lines) {
            PatternLine l;
            // Base and offset are scaled, then turned by the pattern angle. ANSI31 at scale 1
            // turned by 90 degrees gets a line angle of 135 degrees, and its offset (-2.245,
            // 2.245) becomes (-2.245, -2.245), the same as the second line of ANSI37.
            l.angle = d[0] * M_PI / 180.0 + mPatternAngle;
            double bx = d[1] * mPatternScale, by = d[2] * mPatternScale;
            double ox = d[3] * mPatternScale, oy = d[4] * mPatternScale;
            l.base.set(bx * c - by * s, bx * s + by * c);
            l.offset = ZcGeVector2d(ox * c - oy * s, ox * s + oy * c);
            // A row of just five numbers yields no dashes, which stands for a continuous line. A
            // positive scale keeps the signs that tell dashes from gaps.
            for (std::size_t k = 5; k < d.size(); ++k)
                l.dashes.push_back(d[k] * mPatternScale);
            mPatternLines.push_back(l);
        }
    }
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbHatch::appendSeedPoint(const ZcGePoint2d& p)
{
    assertWriteEnabled();
    mSeeds.push_back(p);
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbHatch::getArea(double& area) const
{
    // Shoelace over the loops plus the circular segment of each bulge;
    // outer loops add, the loops inside them subtract.
    area = 0.0;
    for (const Loop& l : mLoops) {
        double a = 0.0;
        std::size_t n = l.vertices.size();
        for (std::size_t i = 0; i < n; ++i) {
            const ZcGePoint2d& p = l.vertices[i];
            // The index wraps, so the last vertex is joined to the first and the closing segment's
            // bulge counts as well.
            const ZcGePoint2d& q = l.vertices[(i + 1) % n];
            a += p.x * q.y - q.x * p.y;
            double b = l.bulges.empty() ? 0.0 : l.bulges[i];
            if (b != 0.0) {
                // A bulge is the tangent of a quarter of the arc's angle. For bulge 1 over a chord
                // of 2, th is pi, r is 1 and seg is pi/2, a half disc.
                double th = 4.0 * std::atan(b), d = p.distanceTo(q);
                double r = d / (2.0 * std::sin(std::abs(th) / 2.0));
                double seg = 0.5 * r * r * (std::abs(th) - std::sin(std::abs(th)));
                // The segment is doubled because a holds twice the signed area until the loop
                // ends. A positive bulge lies to the right of p to q, outside a counterclockwise
                // loop, so it adds there and shrinks a clockwise one. Two vertices 2 apart, both
                // with bulge 1, give 2 * pi here and pi after halving, the area of the unit
                // circle.
                a += 2.0 * (b > 0 ? seg : -seg);
            }
        }
        // Dropping the sign makes the result independent of the direction a loop was drawn in; the
        // type flags alone decide whether it adds or subtracts.
        a = std::abs(a) / 2.0;
        area += (l.type & kExternal) || (l.type & kOutermost) ? a : -a;
    }
    // If no loop carries either outer flag, the sum is negative, and a single unflagged 10 by 10
    // loop would come out as -100.
    area = std::abs(area);
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbHatch::getGeomExtents(ZcDbExtents& ext) const
{
    ext = ZcDbExtents();
    for (const Loop& l : mLoops) {
        // A temporary polyline does the work, so arcs are bounded by the polyline's own rules. It
        // has to be closed, or the segment from the last vertex to the first, with its bulge,
        // would be left out.
        ZcDbPolyline pl;
        for (std::size_t i = 0; i < l.vertices.size(); ++i)
            pl.addVertexAt(unsigned(i), l.vertices[i], l.bulges.empty() ? 0.0 : l.bulges[i]);
        pl.setClosed(true);
        pl.setElevation(mElevation);
        ZcDbExtents e;
        if (pl.getGeomExtents(e) == Zcad::eOk)
            ext.addExt(e);
    }
    return ext.isEmpty() ? Zcad::eInvalidExtents : Zcad::eOk;
}
Zcad::ErrorStatus ZcDbHatch::transformBy(const ZcGeMatrix3d& m)
{
    assertWriteEnabled();
    ZcGeVector3d x = m * ZcGeVector3d::kXAxis, y = m * ZcGeVector3d::kYAxis;
    // The images of the x and y axes turn clockwise when the transform mirrors the plane.
    // Mirroring x to -x gives (-1,0,0) and (0,1,0), whose cross product has z = -1.
    bool mirrored = x.crossProduct(y).z < 0;
    for (Loop& l : mLoops) {
        for (ZcGePoint2d& p : l.vertices) {
            ZcGePoint3d q = m * ZcGePoint3d(p.x, p.y, mElevation);
            p.set(q.x, q.y);
        }
        // Vertices keep their order through a mirror, so each arc would bend to the wrong side
        // unless its bulge changed sign.
        if (mirrored)
            for (double& b : l.bulges)
                b = -b;
    }
    // The elevation is replaced only after the loops are done, because their points are lifted to
    // the old elevation before being transformed.
    mElevation = (m * ZcGePoint3d(0, 0, mElevation)).z;
    mPatternScale *= m.scale();
    return evaluateHatch();
}

// ---------------------------------------------------------------------------
ZCDB_DEFINE_RX(ZcDbBlockReference, ZcDbEntity, L"INSERT")
ZcDbObject* ZcDbBlockReference::cloneImpl() const
{
    auto* c = new ZcDbBlockReference;
    // Only the base class part is copied by this assignment. Fields of this class are copied one
    // by one below, so a new field needs its own line here or clones will lose it.
    static_cast<ZcDbEntity&>(*c) = *this;
    c->mPosition = mPosition;
    c->mBlock = mBlock;
    c->mScale = mScale;
    c->mNormal = mNormal;
    c->mRotation = mRotation;
    c->mSeqendHandle = mSeqendHandle;
    // The reference deletes its attributes, so the clone needs its own copies; sharing the
    // pointers would delete each attribute twice.
    for (ZcDbAttribute* a : mAttribs)
        c->mAttribs.push_back(static_cast<ZcDbAttribute*>(a->cloneImpl()));
    return c;
}
// The reference owns the attributes in mAttribs, whether or not they have a database slot, except
// those whose slot has passed to another object.
ZcDbBlockReference::~ZcDbBlockReference()
{
    for (ZcDbAttribute* a : mAttribs) {
        if (a->hostSlot() && a->hostSlot()->obj && a->hostSlot()->obj != a)
            continue; // replaced by undo: the slot now holds another object
        // The slot is emptied before the delete so that ids still pointing to it find null and not
        // a freed object.
        if (a->hostSlot())
            a->hostSlot()->obj = nullptr;
        delete a;
    }
}
Zcad::ErrorStatus ZcDbBlockReference::setBlockTableRecord(const ZcDbObjectId& id)
{
    assertWriteEnabled();
    mBlock = id;
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbBlockReference::setPosition(const ZcGePoint3d& p)
{
    assertWriteEnabled();
    // The shift is taken before the position is overwritten. Attributes hold their own placed
    // coordinates and do not pass through blockTransform, so they have to be moved along: going
    // from (1,1,0) to (4,1,0) shifts each by (3,0,0).
    ZcGeVector3d d = p - mPosition;
    mPosition = p;
    for (ZcDbAttribute* a : mAttribs)
        a->transformBy(ZcGeMatrix3d::translation(d));
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbBlockReference::setScaleFactors(const ZcGeScale3d& s)
{
    // A zero factor would flatten the block and leave blockTransform without an inverse. Negative
    // factors pass, since they mirror the block.
    if (s.sx == 0 || s.sy == 0 || s.sz == 0 || !std::isfinite(s.sx) || !std::isfinite(s.sy) ||
        !std::isfinite(s.sz))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mScale = s;
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbBlockReference::setRotation(double a)
{
    assertWriteEnabled();
    mRotation = a;
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbBlockReference::setNormal(const ZcGeVector3d& n)
{
    assertWriteEnabled();
    mNormal = n;
    return Zcad::eOk;
}
// Applied from right to left: the block's origin is taken to zero, then come scale, rotation and
// position. With origin (1,0,0), scale 2, rotation 90 degrees and position (10,0,0), the block
// point (2,0,0) goes to (1,0,0), (2,0,0), (0,2,0) and finally (10,2,0). If the block cannot be
// reached, the origin stays at its default.
ZcGeMatrix3d ZcDbBlockReference::blockTransform() const
{
    ZcGePoint3d origin;
    auto* btr = mBlock.slot() && mBlock.slot()->obj ? ZcDbBlockTableRecord::cast(mBlock.slot()->obj)
                                                    : nullptr;
    if (btr)
        origin = btr->origin();
    ZcGeMatrix3d scale;
    scale.entry[0][0] = mScale.sx;
    scale.entry[1][1] = mScale.sy;
    scale.entry[2][2] = mScale.sz;
    return ZcGeMatrix3d::translation(mPosition.asVector()) * ZcGeMatrix3d::rotation(mRotation) *
           scale * ZcGeMatrix3d::translation(-origin.asVector());
}
Zcad::ErrorStatus ZcDbBlockReference::appendAttribute(ZcDbAttribute* a)
{
    ZcDbObjectId id;
    return appendAttribute(id, a);
}
Zcad::ErrorStatus ZcDbBlockReference::appendAttribute(ZcDbObjectId& id, ZcDbAttribute* a)
{
    // An attribute that already has a slot belongs to a database and is refused. On success this
    // reference takes ownership, and the caller must not delete the attribute.
    if (!a || a->hostSlot())
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mAttribs.push_back(a);
    UndoAccess::setOwnerRaw(*a, objectId());
    // addSubEntities is given only the reference, so the attribute must already be in mAttribs by
    // now. A reference that is not in a database just keeps the attribute in its list.
    if (database()) {
        implOf(database())->addSubEntities(this);
        if (a->layerId().isNull())
            resolvePendingNames(a, implOf(database()));
        UndoAccess::setOpenMode(*a, ZcDb::kNotOpen);
    }
    // The id is read last, so that it reflects whatever registering the attribute gave it.
    id = a->objectId();
    return Zcad::eOk;
}
// The iterator works on a list of pointers gathered now, without the erased attributes; attributes
// appended later do not show up in it. It is allocated here for the caller to delete.
ZcDbObjectIterator* ZcDbBlockReference::attributeIterator() const
{
    std::vector<ZcDbObject*> items;
    for (ZcDbAttribute* a : mAttribs)
        if (!a->isErased())
            items.push_back(a);
    return new ZcDbObjectIterator(std::move(items));
}
Zcad::ErrorStatus ZcDbBlockReference::geomExtentsBestFit(ZcDbExtents& ext,
                                                         const ZcGeMatrix3d& m) const
{
    ext = ZcDbExtents();
    auto* btr = mBlock.slot() && mBlock.slot()->obj ? ZcDbBlockTableRecord::cast(mBlock.slot()->obj)
                                                    : nullptr;
    if (!btr)
        return Zcad::eInvalidExtents;
    // Block entities are in the block's own coordinates and need the full transform, whereas
    // attributes are already placed and take only m further down.
    ZcGeMatrix3d t = m * blockTransform();
    for (const ZcDbObjectId& id : btr->entityIds()) {
        if (id.isErased() || !id.slot()->obj)
            continue;
        auto* e = ZcDbEntity::cast(id.slot()->obj);
        ZcDbExtents ee;
        // Attribute definitions are templates in the block; what the reference shows in their
        // place are its own attributes, added after this loop.
        if (!e || ZcDbAttributeDefinition::cast(e) || e->getGeomExtents(ee) != Zcad::eOk)
            continue;
        // The entity's box is transformed, not its geometry, so under a rotation the result can be
        // larger than the tightest fit.
        ee.transformBy(t);
        ext.addExt(ee);
    }
    for (ZcDbAttribute* a : mAttribs) {
        ZcDbExtents ee;
        if (!a->isErased() && a->getGeomExtents(ee) == Zcad::eOk) {
            ee.transformBy(m);
            ext.addExt(ee);
        }
    }
    return ext.isEmpty() ? Zcad::eInvalidExtents : Zcad::eOk;
}
// Succeeds in every case: without usable contents the box shrinks to the insertion point. A nested
// empty reference therefore still adds a point to the extents of the block around it.
Zcad::ErrorStatus ZcDbBlockReference::getGeomExtents(ZcDbExtents& ext) const
{
    Zcad::ErrorStatus es = geomExtentsBestFit(ext);
    if (es != Zcad::eOk) {
        ext = ZcDbExtents(mPosition, mPosition); // an empty block still has a place
        return Zcad::eOk;
    }
    return es;
}
Zcad::ErrorStatus ZcDbBlockReference::transformBy(const ZcGeMatrix3d& m)
{
    assertWriteEnabled();
    double s = m.scale();
    mPosition = m * mPosition;
    // The new rotation is read from the image of the direction the block's x axis pointed in. A
    // rotation of 0 under a quarter turn gives (0,1,0), hence pi/2.
    ZcGeVector3d x = m * ZcGeVector3d(std::cos(mRotation), std::sin(mRotation), 0);
    mRotation = std::atan2(x.y, x.x);
    // atan2 returns values from -pi to pi; negative ones are raised by a full turn, so -pi/2 is
    // stored as 3 * pi/2.
    if (mRotation < 0)
        mRotation += 2 * M_PI;
    mScale = ZcGeScale3d(mScale.sx * s, mScale.sy * s, mScale.sz * s);
    for (ZcDbAttribute* a : mAttribs)
        a->transformBy(m);
    return Zcad::eOk;
}

// ---------------------------------------------------------------------------
ZCDB_DEFINE_ABSTRACT(ZcDbDimension, ZcDbEntity)
wchar_t* ZcDbDimension::dimensionText() const
{
    // The caller receives its own copy of the text and has to free it.
    return zcutNewString(mText.c_str());
}
Zcad::ErrorStatus ZcDbDimension::setDimensionText(const wchar_t* t)
{
    assertWriteEnabled();
    mText = t ? t : L"";
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbDimension::setTextPosition(const ZcGePoint3d& p)
{
    assertWriteEnabled();
    mTextPos = p;
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbDimension::setDimensionStyle(const ZcDbObjectId& s)
{
    assertWriteEnabled();
    mStyle = s;
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbDimension::setDimBlockId(const ZcDbObjectId& id)
{
    assertWriteEnabled();
    mBlock = id;
    return Zcad::eOk;
}
// An override on the dimension itself wins over its style, and the fallback is used only when
// neither supplies a value or the style cannot be reached.
double ZcDbDimension::dimvar(int code, double fallback) const
{
    for (auto& o : mOverrides)
        if (o.first == code)
            return o.second;
    auto* st = mStyle.slot() && mStyle.slot()->obj
                   ? ZcDbDimStyleTableRecord::cast(mStyle.slot()->obj)
                   : nullptr;
    return st ? st->dimvar(code, fallback) : fallback;
}
Zcad::ErrorStatus ZcDbDimension::setDimvar(int code, double v)
{
    if (!std::isfinite(v))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    // An existing override is replaced in place, which keeps one entry per code; dimvar stops at
    // the first match and would miss a later duplicate.
    for (auto& o : mOverrides)
        if (o.first == code) {
            o.second = v;
            return Zcad::eOk;
        }
    mOverrides.emplace_back(code, v);
    return Zcad::eOk;
}

ZCDB_DEFINE_MEMBERS(ZcDbAlignedDimension, ZcDbDimension, L"DIMENSION")
ZcDbAlignedDimension::ZcDbAlignedDimension(const ZcGePoint3d& a, const ZcGePoint3d& b,
                                           const ZcGePoint3d& d, const wchar_t* text,
                                           ZcDbObjectId style)
    : mX1(a), mX2(b), mDimLine(d)
{
    mText = text ? text : L"";
    mStyle = style;
    // The text starts at the midpoint of the two measured points, shifted by the step from a to d.
    // For a (0,0,0), b (10,0,0) and d (0,3,0) that is (5,3,0). The point setters below do not work
    // it out again.
    mTextPos = ZcGePoint3d((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2) + (d - a);
}
Zcad::ErrorStatus ZcDbAlignedDimension::setXLine1Point(const ZcGePoint3d& p)
{
    assertWriteEnabled();
    mX1 = p;
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbAlignedDimension::setXLine2Point(const ZcGePoint3d& p)
{
    assertWriteEnabled();
    mX2 = p;
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbAlignedDimension::setDimLinePoint(const ZcGePoint3d& p)
{
    assertWriteEnabled();
    mDimLine = p;
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbAlignedDimension::setOblique(double a)
{
    assertWriteEnabled();
    mOblique = a;
    return Zcad::eOk;
}
// The distance is measured in plan, so heights do not count: (0,0,0) to (3,4,12) measures 5.
double ZcDbAlignedDimension::measurement() const
{
    return mX1.convert2d().distanceTo(mX2.convert2d());
}
Zcad::ErrorStatus ZcDbAlignedDimension::getGeomExtents(ZcDbExtents& ext) const
{
    ext = ZcDbExtents();
    ZcGeVector3d dir = mX2 - mX1;
    ZcGeVector3d off;
    if (!dir.isZeroLength()) {
        ZcGeVector3d n = ZcGeVector3d(-dir.y, dir.x, 0).normal();
        // Only the part of the dimension line point's offset that is perpendicular to the measured
        // line counts. For points (0,0,0) and (10,0,0) with mDimLine at (4,3,0), off is (0,3,0),
        // and the dimension line runs from (0,3,0) to (10,3,0). Coinciding points have no
        // direction, so off stays zero.
        off = n * (mDimLine - mX1).dotProduct(n);
    }
    for (const ZcGePoint3d& p : {mX1, mX2, mX1 + off, mX2 + off, mDimLine, mTextPos})
        ext.addPoint(p);
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbAlignedDimension::transformBy(const ZcGeMatrix3d& m)
{
    assertWriteEnabled();
    mX1 = m * mX1;
    mX2 = m * mX2;
    mDimLine = m * mDimLine;
    mTextPos = m * mTextPos;
    return Zcad::eOk;
}

// ---------------------------------------------------------------------------
ZCDB_DEFINE_MEMBERS(ZcDbLeader, ZcDbCurve, L"LEADER")
bool ZcDbLeader::appendVertex(const ZcGePoint3d& p)
{
    assertWriteEnabled();
    mVerts.push_back(p);
    return true;
}
void ZcDbLeader::removeLastVertex()
{
    assertWriteEnabled();
    if (!mVerts.empty())
        mVerts.pop_back();
}
ZcGePoint3d ZcDbLeader::vertexAt(int i) const
{
    // A bad index gives a default point, which looks like any real vertex there, so callers should
    // check the index themselves.
    return i >= 0 && i < int(mVerts.size()) ? mVerts[std::size_t(i)] : ZcGePoint3d();
}
bool ZcDbLeader::setVertexAt(int i, const ZcGePoint3d& p)
{
    // The index is checked before write access is asserted, so a bad one returns false without
    // touching the leader.
    if (i < 0 || i >= int(mVerts.size()))
        return false;
    assertWriteEnabled();
    mVerts[std::size_t(i)] = p;
    return true;
}
Zcad::ErrorStatus ZcDbLeader::setDimensionStyle(const ZcDbObjectId& s)
{
    assertWriteEnabled();
    mStyle = s;
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbLeader::transformBy(const ZcGeMatrix3d& m)
{
    assertWriteEnabled();
    for (ZcGePoint3d& p : mVerts)
        p = m * p;
    return Zcad::eOk;
}

// ---------------------------------------------------------------------------
ZCDB_DEFINE_MEMBERS(ZcDbProxyEntity, ZcDbEntity, L"")
Zcad::ErrorStatus ZcDbProxyEntity::getGeomExtents(ZcDbExtents& ext) const
{
    // Any point groups of the kept data (10/20/30 ... 18/28/38) bound it.
    ext = ZcDbExtents();
    ZcGePoint3d p;
    bool have = false;
    for (const Group& g : mGroups) {
        if (g.code >= 10 && g.code <= 18) {
            // An x group starts a new point, which is the sign that the previous one is complete.
            // Groups 10=1, 20=2, 11=5, 21=6 thus give (1,2,0) and (5,6,0), with z left at 0 when
            // no z group follows.
            if (have)
                ext.addPoint(p);
            p = ZcGePoint3d(std::strtod(g.value.c_str(), nullptr), 0, 0);
            have = true;
        } else if (have && g.code >= 20 && g.code <= 28) {
            // Y and z values go to the latest x by order alone, without comparing the last digit
            // of the codes; those that come before any x group are ignored.
            p.y = std::strtod(g.value.c_str(), nullptr);
        } else if (have && g.code >= 30 && g.code <= 38) {
            p.z = std::strtod(g.value.c_str(), nullptr);
        }
    }
    // No further x group follows the last point, so it has to be added after the loop.
    if (have)
        ext.addPoint(p);
    return ext.isEmpty() ? Zcad::eInvalidExtents : Zcad::eOk;
}
