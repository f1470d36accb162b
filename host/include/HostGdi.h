// HostGdi.h - the drawing objects the suite's windows create: fonts,
// brushes and device contexts.
//
// The host draws nothing. These objects keep what they were created with,
// so that a window can be asked what it would draw with (a grid's font, a
// dialog's background colour), and nothing more.
#ifndef HOST_HOSTGDI_H
#define HOST_HOSTGDI_H

#include <string>

#include "HostWindow.h"
#include "host_export.h"

struct HFONT__;
using HFONT = HFONT__*;
struct HGDIOBJ__;
using HGDIOBJ = HGDIOBJ__*;

#define FW_DONTCARE 0
#define FW_NORMAL 400
#define FW_BOLD 700
#define DEFAULT_CHARSET 1
#define HANGEUL_CHARSET 129
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DEFAULT_PITCH 0
#define FF_DONTCARE 0

#define TRANSPARENT 1
#define OPAQUE 2

struct LOGFONTW {
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = 0;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    wchar_t lfFaceName[32] = {};
};
using LOGFONT = LOGFONTW;

class HOST_EXPORT CFont {
public:
    CFont();
    ~CFont();
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;
    // Height in logical units (negative: character height), weight 0..1000.
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                    BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                    BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, const wchar_t* faceName);
    BOOL CreateFontIndirect(const LOGFONT* font);
    // Tenths of a point.
    BOOL CreatePointFont(int pointSize, const wchar_t* faceName, CDC* dc = nullptr);
    int GetLogFont(LOGFONT* font) const;
    BOOL DeleteObject();
    HFONT GetSafeHandle() const;
    operator HFONT() const { return GetSafeHandle(); }
    bool created() const { return mCreated; }
    const std::wstring& faceName() const { return mFace; }
    int height() const { return mFont.lfHeight; }
    int weight() const { return mFont.lfWeight; }

private:
    LOGFONT mFont;
    std::wstring mFace;
    bool mCreated = false;
};

class HOST_EXPORT CBrush {
public:
    CBrush();
    explicit CBrush(COLORREF color);
    ~CBrush();
    CBrush(const CBrush&) = delete;
    CBrush& operator=(const CBrush&) = delete;
    BOOL CreateSolidBrush(COLORREF color);
    BOOL DeleteObject();
    COLORREF color() const { return mColor; }
    HBRUSH GetSafeHandle() const;
    operator HBRUSH() const { return GetSafeHandle(); }

private:
    COLORREF mColor = 0;
    bool mCreated = false;
};

class HOST_EXPORT CDC {
public:
    CDC();
    ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    // The previous mode (OPAQUE at first).
    int SetBkMode(int mode);
    int GetBkMode() const { return mBkMode; }
    COLORREF SetBkColor(COLORREF color);
    COLORREF SetTextColor(COLORREF color);
    CFont* SelectObject(CFont* font);

private:
    int mBkMode = OPAQUE;
    COLORREF mBkColor = RGB(255, 255, 255);
    COLORREF mTextColor = 0;
    CFont* mFont = nullptr;
};

#endif // HOST_HOSTGDI_H
