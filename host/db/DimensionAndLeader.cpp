// DimensionAndLeader.cpp - dimensions (aligned ones) and leaders: the
// entities drawn in a dimension style. The geometry block of a dimension
// is made in DimensionBlocks.cpp.
#include "host_drawing/BlockNesting.h"
#include "host_drawing/DbImpl.h"
#include "EntryChecks.h"

#include <cmath>

using namespace host;

// ---------------------------------------------------------------------------
ZCDB_DEFINE_ABSTRACT(ZcDbDimension, ZcDbEntity)
wchar_t* ZcDbDimension::dimensionText() const
{
    return zcutNewString(mText.c_str());
}
Zcad::ErrorStatus ZcDbDimension::setDimensionText(const wchar_t* t)
{
    assertWriteEnabled();
    // Null is kept as empty text. alignedGeometry then shows the bare measurement, and puts the
    // measurement in place of the first "<>" in any other text.
    mText = t ? t : L"";
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbDimension::setTextPosition(const ZcGePoint3d& p)
{
    if (!finiteValue(p))
        return Zcad::eInvalidInput;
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
    // The id is not checked here. updateDimensionBlocks builds a new block when this one is
    // missing, erased or already used by another dimension.
    mBlock = id;
    return Zcad::eOk;
}
// Looks first in this dimension's own overrides, then in its style, and returns fallback when
// neither can answer.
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
    // An existing code is overwritten in place, so each code has one entry and dimvar may stop at
    // its first match.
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
    // The midpoint of a and b, shifted by the step from a to d. With a (0,0,0), b (10,0,0) and d
    // (0,5,0) the text lands at (5,5,0).
    mTextPos = ZcGePoint3d((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2) + (d - a);
}
Zcad::ErrorStatus ZcDbAlignedDimension::setXLine1Point(const ZcGePoint3d& p)
{
    // Refused before write access is asserted, so a bad point changes nothing.
    if (!finiteValue(p))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mX1 = p;
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbAlignedDimension::setXLine2Point(const ZcGePoint3d& p)
{
    if (!finiteValue(p))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mX2 = p;
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbAlignedDimension::setDimLinePoint(const ZcGePoint3d& p)
{
    if (!finiteValue(p))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mDimLine = p;
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbAlignedDimension::setOblique(double a)
{
    if (!finiteValue(a))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mOblique = a;
    return Zcad::eOk;
}
double ZcDbAlignedDimension::measurement() const
{
    // Measured in the XY plane, with z dropped: (0,0,0) to (3,4,12) gives 5, not 13.
    return mX1.convert2d().distanceTo(mX2.convert2d());
}
Zcad::ErrorStatus ZcDbAlignedDimension::getGeomExtents(ZcDbExtents& ext) const
{
    ext = ZcDbExtents();
    ZcGeVector3d dir = mX2 - mX1;
    ZcGeVector3d off;
    if (!dir.isZeroLength()) {
        ZcGeVector3d n = ZcGeVector3d(-dir.y, dir.x, 0).normal();
        // Only the part of the offset square to the measured line counts. For points (0,0) and
        // (10,0) with mDimLine at (3,5), n is (0,1) and off is (0,5), so the dimension line runs
        // from (0,5) to (10,5).
        off = n * (mDimLine - mX1).dotProduct(n);
    }
    // The text counts as a single point here; its height and width are not included.
    for (const ZcGePoint3d& p : {mX1, mX2, mX1 + off, mX2 + off, mDimLine, mTextPos})
        ext.addPoint(p);
    return Zcad::eOk;
}
// A dimension whose picture shows it as it stands (the one read with it, or
// a copy of that) keeps it when it is moved: the picture moves with it, as
// other programs drew it, with every setting of its style. Turned, mirrored
// or scaled, it is drawn anew at the next save (its text must read from
// below and say its new length).
Zcad::ErrorStatus ZcDbAlignedDimension::subTransformBy(const ZcGeMatrix3d& m)
{
    if (!finiteValue(m))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    DatabaseImpl* d = implOf(database());
    std::string* state = nullptr;
    if (d)
        if (auto known = d->dimensionState.find(hostSlot()); known != d->dimensionState.end())
            state = &known->second;
    // Must be compared before the points change, since the definition is built from them.
    const bool drawn = state && *state == dimensionDefinition(*this);
    bool moved = true;
    // Only a pure translation passes. The comparison is exact, so even a rounding error in the 3x3
    // part counts as a turn or scale.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            moved = moved && m.entry[r][c] == (r == c ? 1.0 : 0.0);
    mX1 = m * mX1;
    mX2 = m * mX2;
    mDimLine = m * mDimLine;
    mTextPos = m * mTextPos;
    // The recorded state keeps the old definition here, so once the points differ
    // updateDimensionBlocks no longer takes the block as current.
    if (!drawn || !moved)
        return Zcad::eOk;
    // d cannot be null here, because drawn is true only when a state was found in it.
    const ObjectSlot* picture = dimensionPicture(*d, *this);
    if (!picture)
        return Zcad::eOk;
    for (const ZcDbObjectId& id : static_cast<ZcDbBlockTableRecord*>(picture->obj)->entityIds()) {
        ObjectSlot* s = id.slot();
        auto* e = s && s->obj && !s->erased ? ZcDbEntity::cast(s->obj) : nullptr;
        // The dimension itself is skipped, as its points have already been moved.
        if (!e || e == this)
            continue;
        WriteScope w(*e);
        // Once the whole picture has moved, the new definition is recorded, so the next save keeps
        // this block instead of rebuilding it.
        e->transformBy(m);
    }
    *state = dimensionDefinition(*this);
    return Zcad::eOk;
}

// ---------------------------------------------------------------------------
ZCDB_DEFINE_MEMBERS(ZcDbLeader, ZcDbCurve, L"LEADER")
bool ZcDbLeader::appendVertex(const ZcGePoint3d& p)
{
    if (!finiteValue(p))
        return false;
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
    // A bad index gives a default point, which looks like a real vertex, so callers should check
    // the range themselves.
    return i >= 0 && i < int(mVerts.size()) ? mVerts[std::size_t(i)] : ZcGePoint3d();
}
bool ZcDbLeader::setVertexAt(int i, const ZcGePoint3d& p)
{
    // Replaces existing vertices only; an index equal to the count is refused, and appendVertex is
    // the way to grow the leader.
    if (i < 0 || i >= int(mVerts.size()) || !finiteValue(p))
        return false;
    assertWriteEnabled();
    mVerts[std::size_t(i)] = p;
    return true;
}
Zcad::ErrorStatus ZcDbLeader::attachAnnotation(const ZcDbObjectId& annotation)
{
    assertWriteEnabled();
    mAnnotation = annotation;
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbLeader::detachAnnotation()
{
    assertWriteEnabled();
    mAnnotation = ZcDbObjectId();
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbLeader::evaluateLeader()
{
    // A leader without an annotation is valid and needs no evaluation.
    if (mAnnotation.isNull())
        return Zcad::eOk;
    ZcDbMText* text = nullptr;
    // Opened only to prove that the annotation is still there and is a paragraph text; the
    // leader's vertices stay as they are.
    if (zcdbOpenObject(text, mAnnotation, ZcDb::kForRead) != Zcad::eOk || !text)
        return Zcad::eNotApplicable;
    // Closed at once, so that the text is not left open for read.
    text->close();
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbLeader::setDimensionStyle(const ZcDbObjectId& s)
{
    assertWriteEnabled();
    mStyle = s;
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbLeader::subTransformBy(const ZcGeMatrix3d& m)
{
    if (!finiteValue(m))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    // Only the vertices move; the annotation is a separate entity and must be transformed on its
    // own.
    for (ZcGePoint3d& p : mVerts)
        p = m * p;
    return Zcad::eOk;
}
