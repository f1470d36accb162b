// CProgressBar.h - a progress window of the host's user interface.
//
// Long computations of the terrain library (triangulation callbacks, large
// point lists) show their progress in a window of its own while the
// status-bar meter may be busy with the surrounding loop. The window lives as
// long as the object.
#ifndef UTIL_CPROGRESSBAR_H
#define UTIL_CPROGRESSBAR_H

#include "ZWQVUtil_export.h"

class ZWQVUTIL_EXPORT CProgressBar {
public:
    // Opens the window with the range from..to (to below from is taken as
    // from) and the step of StepIt; the position starts at from.
    CProgressBar(int from, int to, int step);
    // Closes the window.
    ~CProgressBar();
    CProgressBar(const CProgressBar&) = delete;
    CProgressBar& operator=(const CProgressBar&) = delete;

    // Moves the bar; a position outside the range is clamped to it. The
    // window is updated only when the whole percentage changes. Returns the
    // previous position.
    int SetPos(int pos);
    // Moves the bar by the step, wrapping to from past to. Returns the
    // previous position.
    int StepIt();
    int GetPos() const { return mPos; }

private:
    int mFrom, mTo, mStep, mPos;
    int mShown = -1;
    bool mOpen = false;
};

#endif // UTIL_CPROGRESSBAR_H
