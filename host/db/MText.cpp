// MText.cpp - the paragraph text: contents, extents and transforms.
#include "EntityCommon.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

using namespace host;
using namespace host::entityparts;

// Keeps a paragraph text with its inline formatting codes and derives the plain text and the
// extents from it. The extents are an estimate from line and character counts, not from a font:
// text() strips the codes, and getGeomExtents sizes a box from the result and places it by
// attachment, rotation and normal.
ZCDB_DEFINE_MEMBERS(ZcDbMText, ZcDbEntity, L"MTEXT")
wchar_t* ZcDbMText::contents() const
{
    return zcutNewString(mContents.c_str());
}
Zcad::ErrorStatus ZcDbMText::setContents(const wchar_t* t)
{
    assertWriteEnabled();
    // Null is stored as empty text, as a std::wstring cannot be assigned a null pointer.
    mContents = t ? t : L"";
    return Zcad::eOk;
}
std::wstring ZcDbMText::text() const
{
    std::wstring out;
    const std::wstring& s = mContents;
    for (std::size_t i = 0; i < s.size(); ++i) {
        wchar_t c = s[i];
        // Bare braces only group, so they are dropped; escaped ones are kept further down. For
        // example {\fArial;Hi}\PYou gives Hi, a line break, then You.
        if (c == L'{' || c == L'}')
            continue;
        // A backslash as the last character has no code after it and is kept as text.
        if (c != L'\\' || i + 1 >= s.size()) {
            out += c;
            continue;
        }
        wchar_t k = s[++i];
        switch (k) {
        case L'P':
            out += L'\n';
            break;
        case L'~':
            out += L' ';
            break;
        case L'\\':
        case L'{':
        case L'}':
            out += k;
            break;
        // These codes take no argument. In the default case they would swallow the text up to the
        // next semicolon.
        case L'L':
        case L'l':
        case L'O':
        case L'o':
        case L'K':
        case L'k':
            break;
        default: {
            // A code with an argument runs to its ";".
            std::size_t semi = s.find(L';', i);
            // An unclosed code takes the rest of the string with it; the text gathered so far is
            // the result.
            if (semi == std::wstring::npos)
                return out;
            i = semi;
            break;
        }
        }
    }
    return out;
}
SETTER(ZcDbMText, setLocation, const ZcGePoint3d&, mLocation)
SETTER(ZcDbMText, setNormal, const ZcGeVector3d&, mNormal)
Zcad::ErrorStatus ZcDbMText::setTextHeight(double h)
{
    if (!(h > 0) || !finiteValue(h))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    mHeight = h;
    return Zcad::eOk;
}
SETTER(ZcDbMText, setWidth, double, mWidth)
SETTER(ZcDbMText, setAttachment, AttachmentPoint, mAttach)
SETTER(ZcDbMText, setRotation, double, mRotation)
CHECKED_SETTER(ZcDbMText, setTextStyle, const ZcDbObjectId&, mStyle,
               textStyleAccepted(v, database()))
SETTER(ZcDbMText, setLineSpacingFactor, double, mSpacing)
// As for a single-line text.
void ZcDbMText::subSetDatabaseDefaults(ZcDbDatabase* db)
{
    textDefaults(*db, database(), mStyle, mHeight);
}
CHECKED_SETTER(ZcDbMText, setFlowDirection, FlowDirection, mFlow, v >= kLtoR && v <= kByStyle)
Zcad::ErrorStatus ZcDbMText::getGeomExtents(ZcDbExtents& ext) const
{
    std::wstring t = text();
    double h = mHeight > 0 ? mHeight : 2.5;
    std::size_t lines = 1, longest = 0, cur = 0;
    for (wchar_t c : t) {
        if (c == L'\n') {
            ++lines;
            cur = 0;
        } else {
            longest = std::max(longest, ++cur);
        }
    }
    // Without a set width, each character counts as wide as the text is high.
    double w = mWidth > 0 ? mWidth : double(longest) * h;
    // The first line takes h and each further one 1.6667 h times the spacing factor: 3 lines of
    // height 3 at factor 1 give about 13.
    double th = h * (1.0 + double(lines - 1) * 1.6667 * mSpacing);
    // Counted from zero, a % 3 is the column (left, centre, right) and a / 3 the row (top, middle,
    // bottom). Attachment 5 gives a = 4, so the box is centred on the location both ways.
    int a = int(mAttach) - 1;
    double dx = (a % 3 == 0) ? 0 : (a % 3 == 1 ? -w / 2 : -w);
    double dy = (a / 3 == 0) ? -th : (a / 3 == 1 ? -th / 2 : 0);
    double c = std::cos(mRotation), s = std::sin(mRotation);
    // The location is a world point; the rotation turns in the text's plane.
    const ObjectPlane plane(mNormal);
    ext = ZcDbExtents();
    for (int i = 0; i < 4; ++i) {
        double x = dx + ((i & 1) ? w : 0), y = dy + ((i & 2) ? th : 0);
        ext.addPoint(mLocation + plane.toWorld(ZcGeVector3d(x * c - y * s, x * s + y * c, 0)));
    }
    return Zcad::eOk;
}
Zcad::ErrorStatus ZcDbMText::subTransformBy(const ZcGeMatrix3d& m)
{
    if (!finiteValue(m))
        return Zcad::eInvalidInput;
    assertWriteEnabled();
    const PlaneTransform t(mNormal, m);
    // The location is a world point and takes the matrix directly; only the rotation is measured
    // in the plane. A width of 0 stays 0 under scaling, so it still means none is set.
    mLocation = m * mLocation;
    mHeight *= m.scale();
    mWidth *= m.scale();
    mRotation = normAngle(t.angle(mRotation));
    mNormal = t.newNormal;
    return Zcad::eOk;
}
