// ExtentsView.h - the drawing's extents on screen for the length of a
// scope, and the user's view back at its end.
//
// Window, crossing and fence selections are made by geometry and do not
// need the view; the zoom shows the user where the work runs.
#ifndef UTIL_EXTENTSVIEW_H
#define UTIL_EXTENTSVIEW_H

#include "DisplayPause.h"
#include "ZWQVUtil_export.h"
#include "ZcDbObjects.h"

// Saves the current view, pauses the display and zooms to the drawing's
// extents; the destructor puts the view and the display state back, on
// every way out. Guards nest: while one is active, inner ones do nothing,
// so that a whole calculation zooms once instead of once per cell.
class ZWQVUTIL_EXPORT ExtentsView {
public:
    ExtentsView();
    ~ExtentsView();
    ExtentsView(const ExtentsView&) = delete;
    ExtentsView& operator=(const ExtentsView&) = delete;

private:
    bool mOwner = false;
    bool mSaved = false;
    ZcDbViewTableRecord mView;
    DisplayPause mPause;
};

#endif // UTIL_EXTENTSVIEW_H
