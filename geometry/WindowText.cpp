// WindowText.cpp - text fitted into a rectangle and rotated text, drawn
// through the caller's surface.
#include "TrigoText.h"

#include "TrigoMessage.h"

#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr int kMaxFitTries = 101;
constexpr std::size_t kMaxFaceLength = 31;

std::wstring_view textOf(const wchar_t* text)
{
    return text ? std::wstring_view(text) : std::wstring_view();
}

std::wstring faceOf(const wchar_t* face)
{
    return std::wstring(textOf(face).substr(0, kMaxFaceLength));
}

// Truncates towards zero into an int; NaN gives 0, and values beyond the
// range of int its nearest end, where a plain conversion is undefined.
int truncateToInt(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (v <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(v);
}

// |a - b| without overflow, capped at INT_MAX.
int spanOf(int a, int b)
{
    const long long span = std::llabs(static_cast<long long>(a) - static_cast<long long>(b));
    return span > INT_MAX ? INT_MAX : static_cast<int>(span);
}

// a * b / c rounded to the nearest integer, halves away from zero, with a
// 64-bit product; -1 when c is 0 or the result does not fit an int.
int mulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const long long product = static_cast<long long>(a) * b;
    const long long half = std::llabs(static_cast<long long>(c)) / 2;
    const bool negative = (product < 0) != (c < 0);
    const long long magnitude =
        (std::llabs(product) + half) / std::llabs(static_cast<long long>(c));
    const long long result = negative ? -magnitude : magnitude;
    if (result > INT_MAX || result < -INT_MAX)
        return -1;
    return static_cast<int>(result);
}

// Escapement in tenths of a degree. The angle is first brought below a
// full turn, which keeps its direction and keeps angle * 10 within an int.
int tenthsOfDegree(std::int32_t angle)
{
    return static_cast<int>(angle % 360) * 10;
}

// The next try of a dimension that overflowed: scaled by how much the text
// overflowed, and always at least one unit smaller.
int shrink(int size, int room, int extent)
{
    const long long scaled = static_cast<long long>(size) * room / extent;
    return static_cast<int>(scaled < size - 1 ? scaled : size - 1);
}

// Makes a font current for one drawing and gives the previous one back at
// the end of the scope, then frees the font. A font that could not be made
// leaves the surface as it is.
class SelectedFont {
public:
    SelectedFont(CTextSurface& surface, const TextFont& font)
        : mSurface(surface), mFont(surface.createFont(font))
    {
        if (mFont != 0)
            mPrevious = mSurface.selectFont(mFont);
    }
    ~SelectedFont()
    {
        if (mFont != 0) {
            mSurface.selectFont(mPrevious);
            mSurface.deleteFont(mFont);
        }
    }
    SelectedFont(const SelectedFont&) = delete;
    SelectedFont& operator=(const SelectedFont&) = delete;

    bool made() const { return mFont != 0; }

private:
    CTextSurface& mSurface;
    CTextSurface::FontId mFont;
    CTextSurface::FontId mPrevious = 0;
};

// Sets the alignment for one drawing and restores the previous one.
class SelectedAlignment {
public:
    SelectedAlignment(CTextSurface& surface, unsigned flags)
        : mSurface(surface), mPrevious(surface.setTextAlign(flags))
    {
    }
    ~SelectedAlignment() { mSurface.setTextAlign(mPrevious); }
    SelectedAlignment(const SelectedAlignment&) = delete;
    SelectedAlignment& operator=(const SelectedAlignment&) = delete;

private:
    CTextSurface& mSurface;
    unsigned mPrevious;
};

TextFont arialCell(int height, int width)
{
    TextFont font;
    font.height = height;
    font.width = width;
    font.face = L"Arial";
    return font;
}

void reportFontFailure()
{
    TrigoMessageBox(L"Error", L"Font creation failed", TrigoMessageKind::Plain);
}

// The text metrics' leading ratio, or 1 when the metrics cannot be read or
// the divisor is not positive.
double leadingRatio(CTextSurface& surface, bool overAscent)
{
    TextMetrics tm;
    if (!surface.textMetrics(tm))
        return 1.0;
    const int divisor = overAscent ? tm.ascent : tm.height;
    if (divisor <= 0)
        return 1.0;
    return static_cast<double>(tm.height + tm.externalLeading + tm.internalLeading) / divisor;
}

TextFont rotatedFont(int height, const wchar_t* faceName, std::int32_t angle)
{
    TextFont font;
    font.height = height;
    font.escapement = tenthsOfDegree(angle);
    font.orientation = font.escapement;
    font.face = faceOf(faceName);
    return font;
}

} // namespace

CTextSurface::~CTextSurface() = default;

void DrawTextInRect(CTextSurface& surface, const wchar_t* text, const TextRect& rect,
                    int& charWidth, int& charHeight, int measureOnly)
{
    charWidth = -1;
    charHeight = -1;
    const std::wstring_view line = textOf(text);
    if (line.empty())
        return;

    const int roomW = spanOf(rect.right, rect.left);
    const int roomH = spanOf(rect.bottom, rect.top);
    int w = truncateToInt(static_cast<float>(roomW) / static_cast<float>(line.size()));
    int h = roomH;

    for (int tries = 0;; ++tries) {
        if (h <= 0)
            return;
        if (w <= 0 || tries >= kMaxFitTries)
            break;
        TextSize extent;
        {
            SelectedFont trial(surface, arialCell(h, w));
            if (!trial.made()) {
                reportFontFailure();
                return;
            }
            extent = surface.textExtent(line);
        }
        const bool wide = extent.width > roomW;
        const bool tall = extent.height > roomH;
        if (!wide && !tall)
            break;
        if (wide)
            w = shrink(w, roomW, extent.width);
        if (tall)
            h = shrink(h, roomH, extent.height);
    }
    if (w <= 0 || h <= 0)
        return;

    if (!measureOnly) {
        SelectedFont drawing(surface, arialCell(h, w));
        if (!drawing.made()) {
            reportFontFailure();
            return;
        }
        surface.drawText(line, rect,
                         kDrawTextCenter | kDrawTextVCenter | kDrawTextSingleLine |
                             kDrawTextExternalLeading);
    }
    charWidth = w;
    charHeight = h;
}

void tyTextOut(CTextSurface& surface, int x, int y, const wchar_t* faceName, int pointSize,
               std::int32_t angle, const wchar_t* text)
{
    const double ratio = leadingRatio(surface, false);
    // The character height in pixels, negative: a character height rather
    // than a cell height for the font.
    const int e = -mulDiv(pointSize, surface.pixelsPerInchY(), 72);
    SelectedFont font(surface, rotatedFont(truncateToInt(e * ratio), faceName, angle));
    SelectedAlignment alignment(surface, kTextAlignBaseline | kTextAlignLeft);

    // Move the baseline by half the character height to the side below the
    // text, so that the middle of the line passes through (x, y).
    const double a = angle * kPi / 180.0;
    surface.textOut(x - truncateToInt(std::sin(a) * e / 2.0),
                    y - truncateToInt(std::cos(a) * e / 2.0), textOf(text));
}

void tyTextOut2(CTextSurface& surface, int x, int y, const wchar_t* faceName, double height,
                std::int32_t angle, const wchar_t* text, unsigned alignment)
{
    const double ratio = leadingRatio(surface, true);
    // fmax, not max: a height that is not a number becomes 2 as well.
    SelectedFont font(surface,
                      rotatedFont(truncateToInt(ratio * std::fmax(height, 2.0)), faceName, angle));
    SelectedAlignment aligned(surface, alignment);
    surface.textOut(x, y, textOf(text));
}
