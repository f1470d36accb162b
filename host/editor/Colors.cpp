// Colors.cpp - the index colours' RGB values, the colour dialog and text
// boxes.
#include <cmath>

#include "ZcEd.h"
#include "host/Editor.h"

using namespace host;

namespace {

// The index colours: 1-9 the named ones, 10-249 24 hues of 10 shades
// (even: full colour, odd: mixed half with white; five levels of
// brightness), 250-255 greys.
COLORREF aciColor(int c)
{
    static const COLORREF named[10] = {RGB(0, 0, 0),      RGB(255, 0, 0),     RGB(255, 255, 0),
                                       RGB(0, 255, 0),    RGB(0, 255, 255),   RGB(0, 0, 255),
                                       RGB(255, 0, 255),  RGB(255, 255, 255), RGB(128, 128, 128),
                                       RGB(192, 192, 192)};
    // Numbers outside 0-255 give black, which is also the entry of index 0, so a caller can't tell
    // the two apart by the result.
    if (c < 0 || c > 255)
        return 0;
    if (c < 10)
        return named[c];
    if (c >= 250) {
        static const int greys[6] = {51, 91, 132, 173, 214, 255};
        int g = greys[c - 250];
        return RGB(g, g, g);
    }
    // For colour 33, hue is 2 and shade is 3. That makes h 0.5, sector 0 and f 0.5, so the pure
    // colour is (1, 0.5, 0).
    int hue = (c - 10) / 10, shade = (c - 10) % 10;
    double h = hue * 15.0 / 60.0;
    // hue runs from 0 to 23, so h stays between 0 and 5.75 and the default case below is sector 5,
    // from magenta back to red.
    int sector = int(h) % 6;
    double f = h - std::floor(h);
    double r = 0, g = 0, b = 0;
    switch (sector) {
    case 0:
        r = 1, g = f, b = 0;
        break;
    case 1:
        r = 1 - f, g = 1, b = 0;
        break;
    case 2:
        r = 0, g = 1, b = f;
        break;
    case 3:
        r = 0, g = 1 - f, b = 1;
        break;
    case 4:
        r = f, g = 0, b = 1;
        break;
    default:
        r = 1, g = 0, b = 1 - f;
        break;
    }
    static const double levels[5] = {255, 165, 127, 76, 38};
    // Two neighbouring shades share a level: shades 2 and 3 both take 165.
    double v = levels[shade / 2];
    // The mix with white comes before the scaling by v, so an odd shade keeps its level's
    // brightness. Colour 33 becomes (1, 0.75, 0.5) here and RGB(165, 124, 83) after rounding.
    if (shade % 2) {
        r = 0.5 + 0.5 * r;
        g = 0.5 + 0.5 * g;
        b = 0.5 + 0.5 * b;
    }
    return RGB(int(std::lround(r * v)), int(std::lround(g * v)), int(std::lround(b * v)));
}

} // namespace

COLORREF zcedGetRGB(int color)
{
    return aciColor(color);
}

// Returns false and leaves color as it was when there is no user interface or the dialog gives no
// colour.
bool zcedSetColorDialog(int& color, bool allowMetaColor, int currentLayerColor)
{
    (void)currentLayerColor;
    UserInterface* ui = currentUi();
    if (!ui)
        return false;
    // The dialog opens on a colour from 1 to 255; other values, such as 0 or 256, start it at 7.
    int preset = color >= 1 && color <= 255 ? color : 7;
    std::optional<int> c = ui->colorDialog(preset);
    if (!c)
        return false;
    (void)allowMetaColor;
    color = *c;
    return true;
}

bool zcedSetColorDialogTrueColor(ZcCmColor& color, bool allowMetaColor,
                                 const ZcCmColor& currentLayerColor, int)
{
    // The dialog works on a copy of the index, so color is only written once a choice has been
    // made.
    int c = color.colorIndex();
    if (!zcedSetColorDialog(c, allowMetaColor, currentLayerColor.colorIndex()))
        return false;
    color.setColorIndex(std::uint16_t(c));
    return true;
}

int zcedTextBox(const resbuf* definition, ads_point lowerLeft, ads_point upperRight)
{
    if (!lowerLeft || !upperRight)
        return RTERROR;
    const wchar_t* text = nullptr;
    double height = 0, widthFactor = 1.0;
    // The list may hold its groups in any order. Other groups are skipped, and of a repeated group
    // the last one counts.
    for (const resbuf* rb = definition; rb; rb = rb->rbnext) {
        if (rb->restype == 1)
            text = rb->resval.rstring;
        else if (rb->restype == 40)
            height = rb->resval.rreal;
        else if (rb->restype == 41)
            widthFactor = rb->resval.rreal;
    }
    if (!text)
        return RTERROR;
    // Written as a negation so that a NaN height takes the default too, along with zero and
    // negative ones.
    if (!(height > 0)) {
        Editor* ed = currentEditor();
        height = ed && ed->db() ? ed->db()->textsize() : 2.5;
    }
    double w = host::textWidth(text, height, widthFactor);
    // The box is relative to the text's own origin: its lower left is always 0,0,0 and its upper
    // right holds the width and height.
    lowerLeft[0] = lowerLeft[1] = lowerLeft[2] = 0.0;
    upperRight[0] = w;
    upperRight[1] = height;
    upperRight[2] = 0.0;
    return RTNORM;
}
