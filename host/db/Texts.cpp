// Texts.cpp - single-line texts, attribute definitions and attributes:
// their properties, extents from the fixed font model and transforms.
#include "EntityCommon.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

using namespace host;
using namespace host::entityparts;

// Models single-line text and the two kinds that derive from it, attribute definitions and
// attributes, which add a tag, flags and, for definitions, a prompt. The setters refuse bad input
// before assertWriteEnabled, so a refused value leaves the object as it was. Extents come from
// getBoundingPoints, which lays a box out around the anchor in the text's own plane, turns it and
// takes it to world coordinates. An attribute is filled from its definition by
// setAttributeFromBlock, which copies the values through the same setters and then transforms the
// result.
ZCDB_DEFINE_MEMBERS(ZcDbText, ZcDbEntity, L"TEXT")
ZcDbText::ZcDbText(const ZcGePoint3d& position, const wchar_t* text, ZcDbObjectId style,
                   double height, double rotation)
    : mText(text ? text : L""), mPosition(position), mAlignment(position), mStyle(style),
      mHeight(height), mRotation(rotation)
{
}
// Hands out a fresh copy, which the caller owns and which later changes to the text don't reach.
wchar_t* ZcDbText::textString() const
{
    return zcutNewString(mText.c_str());
}
Zcad::ErrorStatus ZcDbText::setTextString(const wchar_t* t)
{
    assertWriteEnabled();
    mText = t ? t : L"";
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbText::setPosition(const ZcGePoint3d& p)
{
    if (!finiteValue(p))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mPosition = p;
    // Under default alignment the two points are kept equal; otherwise the alignment point is the
    // anchor and stays where it was set.
    if (isDefaultAlignment())
        mAlignment = p;
    return Zcad::eOk;
}
SETTER(ZcDbText, setAlignmentPoint, const ZcGePoint3d&, mAlignment)
Zcad::ErrorStatus ZcDbText::setHeight(double h)
{
    // Written as !(h > 0) so that NaN is refused too, as h <= 0 would let it through; isfinite
    // then stops infinity.
    if (!(h > 0) || !std::isfinite(h))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mHeight = h;
    return Zcad::eOk;
}
SETTER(ZcDbText, setRotation, double, mRotation)
Zcad::ErrorStatus ZcDbText::setWidthFactor(double w)
{
    if (!(w > 0) || !std::isfinite(w))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mWidthFactor = w;
    return Zcad::eOk;
}
SETTER(ZcDbText, setOblique, double, mOblique)
SETTER(ZcDbText, setHorizontalMode, ZcDb::TextHorzMode, mHorz)
SETTER(ZcDbText, setVerticalMode, ZcDb::TextVertMode, mVert)
// The null id is the standard style (as a file that names none).
CHECKED_SETTER(ZcDbText, setTextStyle, const ZcDbObjectId&, mStyle,
               textStyleAccepted(v, database()))
SETTER(ZcDbText, setThickness, double, mThickness)
CHECKED_SETTER(ZcDbText, setNormal, const ZcGeVector3d&, mNormal, normalValue(v))
SETTER(ZcDbText, setGenerationFlags, std::int16_t, mGenFlags)
void ZcDbText::reanchor(bool) {}
// As a CAD host gives a new text.
void ZcDbText::subSetDatabaseDefaults(ZcDbDatabase* db)
{
    // db is dereferenced here, so it must not be null.
    textDefaults(*db, database(), mStyle, mHeight);
}

namespace host {
double textWidth(const std::wstring& text, double height, double widthFactor)
{
    // Placeholder metrics until the platform services bring the font model:
    // every character one height wide (times the width factor).
    return double(text.size()) * height * widthFactor;
}
} // namespace host

// Gives four corners in the order lower left, lower right, upper right, upper left, as seen in the
// text's plane before rotation. An empty text still gives four points, with the width zero unless
// the text is aligned or fitted.
void ZcDbText::getBoundingPoints(ZcGePoint3dArray& corners) const
{
    corners.removeAll();
    // The constructor takes any height, so one that is not positive is measured as 2.5; mHeight
    // itself stays.
    double h = mHeight > 0 ? mHeight : 2.5;
    double w = textWidth(mText, h, mWidthFactor);
    // Lower-left corner of the box relative to the anchor, unrotated.
    double dx = 0, dy = 0;
    ZcGePoint3d anchor = isDefaultAlignment() ? mPosition : mAlignment;
    switch (mHorz) {
    case ZcDb::kTextCenter:
        // With height 2 and width factor 1, "ABCD" is 8 wide, so dx is -4 and the box runs from -4
        // to 4 about the anchor.
        dx = -w / 2;
        break;
    case ZcDb::kTextRight:
        dx = -w;
        break;
    case ZcDb::kTextMid:
        dx = -w / 2;
        break;
    case ZcDb::kTextAlign:
    case ZcDb::kTextFit: {
        anchor = mPosition;
        // The box starts at the position and spans at least the distance to the alignment point: a
        // text 6 wide with points 10 apart gets 10, with points 4 apart it keeps 6.
        w = std::max(w, (mAlignment - mPosition).length());
        break;
    }
    default:
        break;
    }
    switch (mVert) {
    case ZcDb::kTextBottom:
        dy = 0;
        break;
    case ZcDb::kTextVertMid:
        dy = -h / 2;
        break;
    case ZcDb::kTextTop:
        dy = -h;
        break;
    default:
        dy = 0;
        break;
    }
    // The switch above leaves dy at 0 for the base mode, but middle text is centred vertically as
    // well: height 2 gives dy = -1.
    if (mHorz == ZcDb::kTextMid && mVert == ZcDb::kTextBase)
        dy = -h / 2;
    double c = std::cos(mRotation), s = std::sin(mRotation);
    // Offsets from the anchor, not points, so that the rotation below turns the box about the
    // anchor: at 90 degrees the offset (8, 0) becomes (0, 8).
    const double px[4] = {dx, dx + w, dx + w, dx}, py[4] = {dy, dy, dy + h, dy + h};
    // Position and rotation are the text's plane's.
    const ObjectPlane plane(mNormal);
    for (int i = 0; i < 4; ++i)
        corners.append(
            plane.toWorld(anchor + ZcGeVector3d(px[i] * c - py[i] * s, px[i] * s + py[i] * c, 0)));
}
Zcad::ErrorStatus ZcDbText::getGeomExtents(ZcDbExtents& ext) const
{
    ZcGePoint3dArray pts;
    getBoundingPoints(pts);
    // Starts from empty extents, so what the caller passed in is not merged. The result is the box
    // around the turned corners, larger than the text's own box when it is rotated obliquely.
    ext = ZcDbExtents();
    for (const ZcGePoint3d& p : pts)
        ext.addPoint(p);
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbText::subTransformBy(const ZcGeMatrix3d& m)
{
    if (!finiteValue(m))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    // Built from the old normal, in whose plane the points and angle are still expressed; mNormal
    // may be replaced only once they are converted.
    const PlaneTransform t(mNormal, m);
    mPosition = t.point(mPosition);
    mAlignment = t.point(mAlignment);
    // The width factor needs no change, as the width is computed from the height: scale 2 takes
    // height 2.5 to 5 and doubles both.
    mHeight *= m.scale();
    mRotation = normAngle(t.angle(mRotation));
    mNormal = t.newNormal;
    return Zcad::eOk;
}

ZCDB_DEFINE_MEMBERS(ZcDbAttributeDefinition, ZcDbText, L"ATTDEF")
ZcDbAttributeDefinition::ZcDbAttributeDefinition(const ZcGePoint3d& p, const wchar_t* text,
                                                 const wchar_t* tag, const wchar_t* prompt,
                                                 ZcDbObjectId style)
    : ZcDbText(p, text, style), mTag(tag ? tag : L""), mPrompt(prompt ? prompt : L"")
{
}
wchar_t* ZcDbAttributeDefinition::tag() const
{
    return zcutNewString(mTag.c_str());
}
Zcad::ErrorStatus ZcDbAttributeDefinition::setTag(const wchar_t* t)
{
    // Null, empty and any tag holding a space are refused. The constructor does not check this, so
    // a tag can be empty until one is set.
    if (!t || !*t || std::wcschr(t, L' '))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mTag = t;
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbAttributeDefinition::setPrompt(const wchar_t* p)
{
    assertWriteEnabled();
    mPrompt = p ? p : L"";
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbAttributeDefinition::setInvisible(bool on)
{
    assertWriteEnabled();
    // Only bit 1 changes: flags 6 become 7 when on, and 7 become 6 when off.
    mFlags = std::int16_t(on ? mFlags | 1 : mFlags & ~1);
    return Zcad::eOk;
}
SETTER(ZcDbAttributeDefinition, setAttributeFlags, std::int16_t, mFlags)

ZCDB_DEFINE_MEMBERS(ZcDbAttribute, ZcDbText, L"ATTRIB")
ZcDbAttribute::ZcDbAttribute(const ZcGePoint3d& p, const wchar_t* text, const wchar_t* tag,
                             ZcDbObjectId style)
    : ZcDbText(p, text, style), mTag(tag ? tag : L"")
{
}
wchar_t* ZcDbAttribute::tag() const
{
    return zcutNewString(mTag.c_str());
}
Zcad::ErrorStatus ZcDbAttribute::setTag(const wchar_t* t)
{
    if (!t || !*t || std::wcschr(t, L' '))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mTag = t;
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbAttribute::setInvisible(bool on)
{
    assertWriteEnabled();
    mFlags = std::int16_t(on ? mFlags | 1 : mFlags & ~1);
    return Zcad::eOk;
}
SETTER(ZcDbAttribute, setAttributeFlags, std::int16_t, mFlags)
Zcad::ErrorStatus ZcDbAttribute::setAttributeFromBlock(const ZcDbAttributeDefinition* def,
                                                       const ZcGeMatrix3d& m)
{
    if (!def)
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    setTextString(def->textStringConst());
    setTag(def->tagConst());
    setTextStyle(def->textStyle());
    // setHeight refuses zero, which would leave the attribute's former height in place; 2.5 is
    // also what getBoundingPoints falls back on.
    setHeight(def->height() > 0 ? def->height() : 2.5);
    setWidthFactor(def->widthFactor());
    setHorizontalMode(def->horizontalMode());
    setVerticalMode(def->verticalMode());
    setRotation(def->rotation());
    setPosition(def->position());
    // Must follow setPosition, which overwrites the alignment point under default alignment.
    setAlignmentPoint(def->alignmentPoint());
    // Bit 2 of the definition's flags is not passed on: 3 becomes 1. The attribute's own earlier
    // flags are replaced, not merged.
    mFlags = std::int16_t(def->attributeFlags() & ~2);
    // Comes last, since it acts on the geometry just copied; values set after it would still be in
    // the definition's coordinates.
    return transformBy(m);
}
