// WindowGeometry.cpp - layouts of the plug-in's windows.
#include "WindowGeometry.h"

#include <algorithm>

namespace siteplugin {

namespace {

constexpr LONG kButtonsAbove = 30; // distance of the buttons' tops from the bottom edge
constexpr LONG kFirstButton = 35;
constexpr LONG kButtonPitch = 61;
constexpr LONG kPickButtonX = 4;
constexpr LONG kGridMargin = 2;
constexpr LONG kGridRightMargin = 6;   // cx - 6: 2 left, 4 right
constexpr LONG kGridBottomMargin = 37; // cy - 37: room for the buttons
constexpr LONG kFloatOffset = 30;

} // namespace

RECT centredOn(const RECT& window, const RECT& area)
{
    const LONG w = window.right - window.left;
    const LONG h = window.bottom - window.top;
    // Floor division, so that a window larger than its area overhangs it
    // by the same amount on both sides whatever the signs.
    auto half = [](LONG v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); };
    const LONG left = area.left + half((area.right - area.left) - w);
    const LONG top = area.top + half((area.bottom - area.top) - h);
    return RECT{left, top, left + w, top + h};
}

PointListLayout pointListLayout(int cx, int cy)
{
    PointListLayout l{};
    l.dialog = RECT{0, 0, cx, cy};
    const LONG w = std::max<LONG>(0, cx - kGridRightMargin);
    const LONG h = std::max<LONG>(0, cy - kGridBottomMargin);
    l.grid = RECT{kGridMargin, kGridMargin, kGridMargin + w, kGridMargin + h};
    const LONG y = cy - kButtonsAbove;
    l.pickButton = POINT{kPickButtonX, y};
    for (std::size_t i = 0; i < l.buttons.size(); ++i)
        l.buttons[i] = POINT{kFirstButton + kButtonPitch * static_cast<LONG>(i), y};
    return l;
}

POINT floatingSetOrigin(const RECT& drawingArea, const RECT& set)
{
    return POINT{drawingArea.left + kFloatOffset, set.top + kFloatOffset};
}

} // namespace siteplugin
