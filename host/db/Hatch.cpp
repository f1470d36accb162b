// Hatch.cpp - hatches: polyline boundary loops, solid fill and the built-in
// predefined patterns.
#include "EntityCommon.h"

#include <algorithm>
#include <cmath>

using namespace host;

namespace {
// The built-in predefined patterns: lines of (angle in degrees, base x, y,
// offset x, y, dashes...) at scale 1, as the usual ANSI and ISO tables have them.
struct PatternDef {
    const wchar_t* name;
    // Every line needs at least its first five numbers, since evaluateHatch reads them by position
    // and takes the rest as dashes. SOLID has no lines at all.
    std::vector<std::vector<double>> lines;
};
// Built at the first call and not changed afterwards, so the pointers that knownPattern gives into
// it stay good.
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

// The table's pattern of the name, or null.
const PatternDef* knownPattern(const wchar_t* name)
{
    for (auto& p : patterns())
        if (sameName(p.name, name))
            return &p;
    return nullptr;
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
    if (!normalValue(n))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mNormal = n;
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbHatch::setElevation(double e)
{
    if (!finiteValue(e))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mElevation = e;
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbHatch::setAssociative(bool on)
{
    assertWriteEnabled();
    mAssociative = on;
    return Zcad::eOk;
}
// The ids of one loop's sources. A bad index is refused before ids is cleared, so the caller's
// array then keeps its contents.
Zcad::ErrorStatus ZcDbHatch::getAssocObjIdsAt(int index, ZcDbObjectIdArray& ids) const
{
    if (index < 0 || index >= int(mLoops.size()))
        return Zcad::eInvalidIndex;
    ids.removeAll();
    for (const ZcDbObjectId& id : mLoops[std::size_t(index)].sources)
        ids.append(id);
    return Zcad::eOk;
}
// Gathers the sources loop by loop, without looking for an id that two loops share.
Zcad::ErrorStatus ZcDbHatch::getAssocObjIds(ZcDbObjectIdArray& ids) const
{
    ids.removeAll();
    for (const Loop& l : mLoops)
        for (const ZcDbObjectId& id : l.sources)
            ids.append(id);
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbHatch::setPattern(HatchPatternType type, const wchar_t* name)
{
    if (!name || !*name)
        return Zcad::eInvalidInput;
    // Only a predefined pattern has to be in the table; for the other types any name that is not
    // empty is taken.
    if (type == kPreDefined && !knownPattern(name))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mPatternType = type;
    mPatternName = upper(name);
    // The old definition belongs to the pattern being replaced. Left in place, evaluateHatch would
    // draw its lines under the new name.
    mOwnDefinition.clear();
    return evaluateHatch();
}
// Takes a pattern with the lines a drawing gave, and keeps those lines instead of calling
// evaluateHatch. The angle and scale must be set before this call, because both are used to work
// out the origin and the definition. These serve later, when a setter makes the lines anew.
void ZcDbHatch::setPatternAsRead(HatchPatternType type, const std::wstring& name,
                                 std::vector<PatternLine> lines)
{
    mPatternType = type;
    mPatternName = name;
    mOwnDefinition.clear();
    mPatternOrigin = ZcGePoint2d();
    const PatternDef* known = type == kPreDefined ? knownPattern(name.c_str()) : nullptr;
    // The origin can be found only with a first line on both sides; otherwise it stays at zero.
    if (known && !known->lines.empty() && !lines.empty()) {
        // Where the drawing laid the pattern: its first line's base point
        // less the table's, so that the pattern made anew (another scale)
        // starts where this one does.
        const std::vector<double>& first = known->lines.front();
        const double c = std::cos(mPatternAngle), s = std::sin(mPatternAngle);
        // The table's base point is scaled and turned just as evaluateHatch does it. For a table
        // base of (0, 0) the origin is simply the base point that was read.
        const double bx = first[1] * mPatternScale, by = first[2] * mPatternScale;
        mPatternOrigin.set(lines.front().base.x - (bx * c - by * s),
                           lines.front().base.y - (bx * s + by * c));
    }
    if (!known) {
        // The lines at scale 1 and angle 0, for the hatch to scale and turn
        // them as it does those of a pattern it knows.
        const double c = std::cos(mPatternAngle), s = std::sin(mPatternAngle);
        const double k = 1.0 / mPatternScale;
        // Undoes the turn and then the scale, the reverse of what add does in evaluateHatch. At
        // angle 0 and scale 2, an offset of (0, 6) is kept as (0, 3) and comes out as (0, 6)
        // again.
        auto back = [&](double x, double y) {
            return std::pair<double, double>((x * c + y * s) * k, (y * c - x * s) * k);
        };
        for (const PatternLine& l : lines) {
            PatternLine d;
            d.angle = l.angle - mPatternAngle;
            auto [bx, by] = back(l.base.x, l.base.y);
            auto [ox, oy] = back(l.offset.x, l.offset.y);
            // The base keeps the place of the line in itself, which is why the origin stays at
            // zero for a pattern not in the table.
            d.base.set(bx, by);
            d.offset = ZcGeVector2d(ox, oy);
            for (double dash : l.dashes)
                d.dashes.push_back(dash * k);
            mOwnDefinition.push_back(std::move(d));
        }
    }
    // Moved last, since both blocks above still read the lines.
    mPatternLines = std::move(lines);
}
bool ZcDbHatch::isSolidFill() const
{
    return sameName(mPatternName, L"SOLID");
}
Zcad::ErrorStatus ZcDbHatch::setPatternAngle(double a)
{
    // A refused angle changes nothing. An accepted one makes the lines anew, so lines kept by
    // setPatternAsRead are replaced by ones worked out from the table or from mOwnDefinition.
    if (!finiteValue(a))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mPatternAngle = a;
    return evaluateHatch();
}
Zcad::ErrorStatus ZcDbHatch::setPatternScale(double s)
{
    // Written as !(s > 0) so that a NaN is refused too. The scale must not be zero, because
    // setPatternAsRead divides by it.
    if (!(s > 0) || !finiteValue(s))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mPatternScale = s;
    return evaluateHatch();
}
Zcad::ErrorStatus ZcDbHatch::setPatternSpace(double s)
{
    if (!(s > 0) || !finiteValue(s))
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
// Adds a closed loop: bulges[i] belongs to the edge from vertex i to the next, and the last edge
// runs back to the first vertex. Two vertices are enough, since bulges can make them enclose an
// area. Everything is checked before the hatch is opened for change, so a refused loop leaves no
// trace.
Zcad::ErrorStatus ZcDbHatch::appendLoop(std::int32_t type, const ZcGePoint2dArray& v,
                                        const ZcGeDoubleArray& b)
{
    if (v.length() < 2 || (!b.isEmpty() && b.length() != v.length()))
        return Zcad::eInvalidInput;
    for (const ZcGePoint2d& p : v)
        if (!finiteValue(p))
            return Zcad::eInvalidInput;
    for (double x : b)
        if (!finiteValue(x))
            return Zcad::eInvalidInput;
    assertWriteEnabled();
    Loop l;
    l.type = type | kPolyline;
    l.vertices = v.std();
    // An empty list stands for straight edges throughout. Readers of a loop must test for it
    // before they index bulges, as getLoopAt and getArea do.
    if (std::any_of(b.begin(), b.end(), [](double x) { return x != 0.0; }))
        l.bulges = b.std();
    // A loop given with its first point repeated at the end is stored once.
    if (l.vertices.size() > 2 && l.vertices.front().isEqualTo(l.vertices.back())) {
        // A square given as five points keeps four. The repeated point's bulge goes with it, and
        // the fourth point's bulge is that of the closing edge.
        l.vertices.pop_back();
        if (!l.bulges.empty())
            l.bulges.pop_back();
    }
    mLoops.push_back(std::move(l));
    return Zcad::eOk;
}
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
        // The caller gets one bulge per vertex even where none are stored, so both arrays have the
        // same length and can go back into appendLoop.
        b.append(l.bulges.empty() ? 0.0 : l.bulges[k]);
    }
    return Zcad::eOk;
}
std::int32_t ZcDbHatch::loopTypeAt(int i) const
{
    // A bad index gives 0 here rather than an error.
    return i < 0 || i >= int(mLoops.size()) ? 0 : mLoops[std::size_t(i)].type;
}
Zcad::ErrorStatus ZcDbHatch::removeLoopAt(int i)
{
    if (i < 0 || i >= int(mLoops.size()))
        return Zcad::eInvalidIndex;
    assertWriteEnabled();
    // The loops after this one move down by one, so a caller who removes several should go from
    // the last to the first.
    mLoops.erase(mLoops.begin() + i);
    return Zcad::eOk;
}
// Makes mPatternLines anew from the table or from mOwnDefinition, with the present angle, scale
// and origin. The setters above call it after each change to the pattern. A solid fill ends with
// no lines.
Zcad::ErrorStatus ZcDbHatch::evaluateHatch(bool)
{
    mPatternLines.clear();
    if (isSolidFill())
        return Zcad::eOk;
    const double c = std::cos(mPatternAngle), s = std::sin(mPatternAngle);
    auto add = [&](double angle, double bx, double by, double ox, double oy,
                   const std::vector<double>& dashes) {
        PatternLine l;
        l.angle = angle + mPatternAngle;
        // Scaled first, then turned. LINE at scale 2 and a quarter turn has its offset (0, 3.175)
        // become (0, 6.35) and then (-6.35, 0).
        bx *= mPatternScale, by *= mPatternScale, ox *= mPatternScale, oy *= mPatternScale;
        // The origin is added to the base after the turn and is not scaled: it is already a place
        // in the hatch's plane. The offset is a step between lines and takes no origin.
        l.base.set(mPatternOrigin.x + bx * c - by * s, mPatternOrigin.y + bx * s + by * c);
        l.offset = ZcGeVector2d(ox * c - oy * s, ox * s + oy * c);
        for (double d : dashes)
            l.dashes.push_back(d * mPatternScale);
        mPatternLines.push_back(std::move(l));
    };
    const PatternDef* known =
        mPatternType == kPreDefined ? knownPattern(mPatternName.c_str()) : nullptr;
    if (known) {
        // The table holds degrees, the pattern lines radians; mOwnDefinition below is in radians
        // already.
        for (auto& d : known->lines)
            add(d[0] * M_PI / 180.0, d[1], d[2], d[3], d[4],
                std::vector<double>(d.begin() + 5, d.end()));
        return Zcad::eOk;
    }
    for (const PatternLine& d : mOwnDefinition)
        add(d.angle, d.base.x, d.base.y, d.offset.x, d.offset.y, d.dashes);
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbHatch::appendSeedPoint(const ZcGePoint2d& p)
{
    if (!finiteValue(p))
        return Zcad::eInvalidInput;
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
            // The remainder closes the loop: after the last vertex comes the first.
            const ZcGePoint2d& q = l.vertices[(i + 1) % n];
            // This sum is twice the signed area, positive for a counterclockwise loop, so the
            // segment below is doubled as well before the halving.
            a += p.x * q.y - q.x * p.y;
            double b = l.bulges.empty() ? 0.0 : l.bulges[i];
            if (b != 0.0) {
                // A bulge is the tangent of a quarter of the arc's angle. For b = 1 and a chord of
                // 2, th is pi, r is 1 and seg is pi / 2, half a disc.
                double th = 4.0 * std::atan(b), d = p.distanceTo(q);
                double r = d / (2.0 * std::sin(std::abs(th) / 2.0));
                double seg = 0.5 * r * r * (std::abs(th) - std::sin(std::abs(th)));
                // The sign follows the bulge and not the loop's direction. In a clockwise loop the
                // sum is negative, so an arc curving outwards, with a negative bulge, still makes
                // the area larger.
                a += 2.0 * (b > 0 ? seg : -seg);
            }
        }
        // The direction is dropped here, so whether a loop adds or subtracts rests on its type
        // alone: an outer loop of 10 and an inner one of 3 give 7.
        a = std::abs(a) / 2.0;
        area += (l.type & kExternal) || (l.type & kOutermost) ? a : -a;
    }
    // With no loop marked external or outermost the total is negative, and its size is what is
    // returned.
    area = std::abs(area);
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbHatch::getGeomExtents(ZcDbExtents& ext) const
{
    ext = ZcDbExtents();
    for (const Loop& l : mLoops) {
        // Each loop becomes a temporary closed polyline with the hatch's elevation and normal, and
        // that polyline works out the box. A loop whose box fails is left out; a hatch without
        // loops gives eInvalidExtents.
        ZcDbPolyline pl;
        for (std::size_t i = 0; i < l.vertices.size(); ++i)
            pl.addVertexAt(unsigned(i), l.vertices[i], l.bulges.empty() ? 0.0 : l.bulges[i]);
        pl.setClosed(true);
        pl.setElevation(mElevation);
        pl.setNormal(mNormal);
        ZcDbExtents e;
        if (pl.getGeomExtents(e) == Zcad::eOk)
            ext.addExt(e);
    }
    return ext.isEmpty() ? Zcad::eInvalidExtents : Zcad::eOk;
}
Zcad::ErrorStatus ZcDbHatch::subTransformBy(const ZcGeMatrix3d& m)
{
    if (!finiteValue(m))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    // The loops are in the hatch's plane.
    const PlaneTransform t(mNormal, m);
    for (Loop& l : mLoops) {
        for (ZcGePoint2d& p : l.vertices) {
            ZcGePoint3d q = t.point(ZcGePoint3d(p.x, p.y, mElevation));
            p.set(q.x, q.y);
        }
        // A mirror turns every arc's direction round, and the sign of its bulge with it.
        if (t.mirrored)
            for (double& b : l.bulges)
                b = -b;
    }
    // The pattern goes with the hatch. The lines are moved as they are
    // rather than made anew, so that those a drawing gave stay what they
    // were.
    const entityparts::PatternMove pattern(t, mPatternOrigin, mElevation);
    for (PatternLine& l : mPatternLines) {
        l.base = pattern.base(l.base);
        l.offset = pattern.turned(l.offset.x, l.offset.y);
        // Without a turn the angle is left exactly as it was, not even normalised.
        if (pattern.turn != 0.0)
            l.angle = entityparts::normAngle(l.angle + pattern.turn);
        for (double& d : l.dashes)
            d *= pattern.scale;
    }
    // Origin, angle and scale move along with the lines, so that a later evaluateHatch starts from
    // the moved pattern. mOwnDefinition needs no change, being kept at scale 1 and angle 0.
    mPatternOrigin = pattern.origin;
    if (pattern.turn != 0.0)
        mPatternAngle = entityparts::normAngle(mPatternAngle + pattern.turn);
    mPatternScale *= pattern.scale;
    // Elevation and normal come last: the loops and the pattern above are worked out from the old
    // plane. Any point of that plane gives the new elevation, so (0, 0) will do.
    mElevation = t.point(ZcGePoint3d(0, 0, mElevation)).z;
    mNormal = t.newNormal;
    return Zcad::eOk;
}
