// TempMarker.h - the point marker the suite draws as temporary graphics.
//
// Both the utility helpers and the drafting library mark a point on screen
// with the same figure; they differ only in how they turn a size in pixels
// into drawing units, so the figure itself is drawn here once.
#ifndef UTIL_TEMPMARKER_H
#define UTIL_TEMPMARKER_H

#include "ZWQVUtil_export.h"

namespace qv::view {

// Draws at (x, y, 0) a cross of half-size e (drawing units), horizontal arm
// in colour 1, vertical in 2, inside a diamond through the arms' ends (sides
// in colours 3 to 6) and a diamond of half that size in the same colours
// reversed; none highlighted. The vectors vanish at the next redraw. Nothing
// without a running host.
ZWQVUTIL_EXPORT void drawPointMarker(double x, double y, double e);

} // namespace qv::view

#endif // UTIL_TEMPMARKER_H
