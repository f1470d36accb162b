// TrigoText.h - text drawn into a window's drawing surface: a line fitted
// into a rectangle, and rotated text placed by its middle line or by the
// caller's alignment.
//
// The library draws through CTextSurface, an interface the caller
// implements over whatever paints its window (or records the calls, in
// tests), so that these functions need no window system. Coordinates are
// device units with y growing downwards; angles are decimal degrees
// counter-clockwise.
#ifndef GEOMETRY_TRIGOTEXT_H
#define GEOMETRY_TRIGOTEXT_H

#include "Trigo2W_export.h"

#include <cstdint>
#include <string>
#include <string_view>

// A rectangle in device units. It need not be normalised: its width and
// height are |right - left| and |bottom - top|.
struct TextRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// A font the library asks the surface for.
struct TextFont {
    // Positive: the height of the character cell. Negative: the height of
    // the characters themselves (cell less internal leading), taken
    // positive.
    int height = 0;
    // Average character width; 0 lets the face keep its own proportions.
    int width = 0;
    // Angle of the baseline and of each character, in tenths of a degree
    // counter-clockwise.
    int escapement = 0;
    int orientation = 0;
    // At most 31 characters.
    std::wstring face;
};

struct TextMetrics {
    int height = 0; // ascent + descent
    int ascent = 0;
    int internalLeading = 0;
    int externalLeading = 0;
};

struct TextSize {
    int width = 0;
    int height = 0;
};

// Where a text's reference point lies; the values are those of the
// platform the suite was written for. A horizontal and a vertical flag are
// added together.
constexpr unsigned kTextAlignLeft = 0;
constexpr unsigned kTextAlignRight = 2;
constexpr unsigned kTextAlignCenter = 6;
constexpr unsigned kTextAlignTop = 0;
constexpr unsigned kTextAlignBottom = 8;
constexpr unsigned kTextAlignBaseline = 24;

// Formats of CTextSurface::drawText, added together.
constexpr unsigned kDrawTextCenter = 0x1;
constexpr unsigned kDrawTextVCenter = 0x4;
constexpr unsigned kDrawTextSingleLine = 0x20;
constexpr unsigned kDrawTextExternalLeading = 0x200;

// A drawing surface with a current font and a current text alignment.
class TRIGO2W_EXPORT CTextSurface {
public:
    // A font made by the surface; 0 is no font.
    using FontId = std::uintptr_t;

    virtual ~CTextSurface();

    // Makes a font, or returns 0 when it cannot.
    virtual FontId createFont(const TextFont& font) = 0;
    // Makes the font current and returns the one that was.
    virtual FontId selectFont(FontId font) = 0;
    // Frees a font made by createFont that is not current.
    virtual void deleteFont(FontId font) = 0;
    // Size of a text in the current font.
    virtual TextSize textExtent(std::wstring_view text) = 0;
    // Metrics of the current font; false when they cannot be read.
    virtual bool textMetrics(TextMetrics& metrics) = 0;
    // Device pixels per inch, vertically.
    virtual int pixelsPerInchY() = 0;
    // Sets the text alignment (kTextAlign... flags) and returns the previous one.
    virtual unsigned setTextAlign(unsigned flags) = 0;
    // Draws a text at its reference point in the current font and alignment.
    virtual void textOut(int x, int y, std::wstring_view text) = 0;
    // Draws a text into a rectangle with the kDrawText... format.
    virtual void drawText(std::wstring_view text, const TextRect& rect, unsigned format) = 0;

protected:
    CTextSurface() = default;
    CTextSurface(const CTextSurface&) = default;
    CTextSurface& operator=(const CTextSurface&) = default;
};

// Finds the largest "Arial" cell (charWidth x charHeight) in which the whole
// text fits the rectangle on one line and, unless measureOnly is set, draws
// it there centred. The search starts from the width |right - left| / length
// and the height |bottom - top| and shrinks only the dimension that
// overflowed, for at most 101 tries. charWidth and charHeight receive the
// cell, or -1 and -1 for an empty text, a rectangle without height, a cell
// that shrank to nothing, or a font that could not be made (the last after
// the message box "Font creation failed", caption "Error"). The surface's
// current font is current again on return, and every font made here is
// freed.
TRIGO2W_EXPORT void DrawTextInRect(CTextSurface& surface, const wchar_t* text, const TextRect& rect,
                                   int& charWidth, int& charHeight, int measureOnly);

// Draws a text in the face and point size (at the surface's resolution),
// rotated by angle, so that the middle of its line passes through (x, y).
// A font that cannot be made leaves the text in the surface's current font.
TRIGO2W_EXPORT void tyTextOut(CTextSurface& surface, int x, int y, const wchar_t* faceName,
                              int pointSize, std::int32_t angle, const wchar_t* text);

// Draws a text in the face with a cell height of about height device units
// (at least 2), rotated by angle, at (x, y) with the given kTextAlign...
// flags. The surface's alignment and font are restored afterwards.
TRIGO2W_EXPORT void tyTextOut2(CTextSurface& surface, int x, int y, const wchar_t* faceName,
                               double height, std::int32_t angle, const wchar_t* text,
                               unsigned alignment);

#endif // GEOMETRY_TRIGOTEXT_H
