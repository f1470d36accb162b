// Gdi.cpp - fonts, brushes and device contexts that remember what they were
// made with.
#include "HostGdi.h"

#include <algorithm>
#include <cwchar>

CFont::CFont() = default;
CFont::~CFont() = default;

// Gathers the arguments into a LOGFONT and passes it to CreateFontIndirect, so the rule that a
// font is created once holds for this entry too: a second call without DeleteObject returns FALSE.
BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight,
                       BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                       BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily,
                       const wchar_t* faceName)
{
    LOGFONT f;
    f.lfHeight = height;
    f.lfWidth = width;
    f.lfEscapement = escapement;
    f.lfOrientation = orientation;
    f.lfWeight = weight;
    f.lfItalic = italic;
    f.lfUnderline = underline;
    f.lfStrikeOut = strikeOut;
    f.lfCharSet = charSet;
    f.lfOutPrecision = outPrecision;
    f.lfClipPrecision = clipPrecision;
    f.lfQuality = quality;
    f.lfPitchAndFamily = pitchAndFamily;
    if (faceName) {
        // At most 31 characters are copied, which leaves the last place of the 32-character face
        // buffer for the terminator. A 40-character name keeps its first 31.
        std::size_t n = std::min<std::size_t>(std::wcslen(faceName), 31);
        std::wmemcpy(f.lfFaceName, faceName, n);
        f.lfFaceName[n] = L'\0';
    }
    return CreateFontIndirect(&f);
}

BOOL CFont::CreateFontIndirect(const LOGFONT* font)
{
    // A font object is created once, as a GDI object is.
    if (!font || mCreated)
        return FALSE;
    mFont = *font;
    mFace = mFont.lfFaceName;
    mCreated = true;
    return TRUE;
}

// The size is in tenths of a point, and the 360 rounds to the nearest pixel. For 100 (10 points)
// the sum is 9960, and dividing by 720 gives 13, passed as -13 because a negative height means
// character height.
BOOL CFont::CreatePointFont(int pointSize, const wchar_t* faceName, CDC*)
{
    // 96 pixels to the inch: a point is 4/3 pixels.
    return CreateFont(-(pointSize * 96 + 360) / 720, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET,
                      0, 0, 0, 0, faceName);
}

int CFont::GetLogFont(LOGFONT* font) const
{
    if (!font || !mCreated)
        return 0;
    *font = mFont;
    return int(sizeof(LOGFONT));
}

BOOL CFont::DeleteObject()
{
    if (!mCreated)
        return FALSE;
    mCreated = false;
    mFont = LOGFONT{};
    mFace.clear();
    return TRUE;
}

HFONT CFont::GetSafeHandle() const
{
    // The handle is this object's own address, so it holds only while the object lives and stays
    // where it is.
    return mCreated ? reinterpret_cast<HFONT>(const_cast<CFont*>(this)) : nullptr;
}

CBrush::CBrush() = default;
CBrush::CBrush(COLORREF color)
{
    CreateSolidBrush(color);
}
CBrush::~CBrush() = default;

BOOL CBrush::CreateSolidBrush(COLORREF color)
{
    if (mCreated)
        return FALSE;
    mColor = color;
    mCreated = true;
    return TRUE;
}

BOOL CBrush::DeleteObject()
{
    // Only the flag is reset. The old colour stays until CreateSolidBrush, which is allowed again
    // now, overwrites it.
    if (!mCreated)
        return FALSE;
    mCreated = false;
    return TRUE;
}

HBRUSH CBrush::GetSafeHandle() const
{
    return mCreated ? reinterpret_cast<HBRUSH>(const_cast<CBrush*>(this)) : nullptr;
}

CDC::CDC() = default;
CDC::~CDC() = default;

int CDC::SetBkMode(int mode)
{
    int old = mBkMode;
    mBkMode = mode;
    return old;
}

COLORREF CDC::SetBkColor(COLORREF color)
{
    COLORREF old = mBkColor;
    mBkColor = color;
    return old;
}

COLORREF CDC::SetTextColor(COLORREF color)
{
    COLORREF old = mTextColor;
    mTextColor = color;
    return old;
}

// The context keeps the bare pointer and does not own it, so the font must outlive its selection.
// The previous pointer is returned so that the caller can select it again.
CFont* CDC::SelectObject(CFont* font)
{
    CFont* old = mFont;
    mFont = font;
    return old;
}
