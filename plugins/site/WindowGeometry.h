// WindowGeometry.h - where the survey-point plug-in puts its windows: a
// dialog centred over the drawing area, the point-list palette's controls
// at a given size, and the floating palette set's place.
//
// Pure functions of rectangles in pixels, so that the layouts are tested
// without windows; the windows call them with what the host reports.
#ifndef PLUGINS_SITE_WINDOWGEOMETRY_H
#define PLUGINS_SITE_WINDOWGEOMETRY_H

#include <array>

#include "HostWindow.h"

namespace siteplugin {

// window moved so that its centre is the centre of area (integer pixels,
// halves towards the top left); its size stays. Both in the same
// coordinates (the screen's, for a dialog over the frame's MDI client).
RECT centredOn(const RECT& window, const RECT& area);

// The point-list palette's child dialog laid out for a client size of cx x
// cy pixels: the dialog fills it, the grid takes all but a margin of 2 at
// the top and left, 4 at the right and 35 at the bottom where the buttons
// sit, 30 above the bottom edge: the pick button at x 4, then the add,
// modify, delete, refill and sort buttons every 61 pixels from x 35. The
// buttons keep their sizes. A size too small for the grid gives it a width
// or height of 0, never less.
struct PointListLayout {
    RECT dialog;
    RECT grid;
    POINT pickButton;
    std::array<POINT, 5> buttons; // add, modify, delete, refill, sort
};
PointListLayout pointListLayout(int cx, int cy);

// The top-left corner of a newly floated point-list palette set: 30 pixels
// right of the left edge of the drawing area's client rectangle and 30
// below the set's own top (both screen coordinates).
POINT floatingSetOrigin(const RECT& drawingArea, const RECT& set);

} // namespace siteplugin

#endif // PLUGINS_SITE_WINDOWGEOMETRY_H
