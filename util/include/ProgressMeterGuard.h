// ProgressMeterGuard.h - the host's status-bar progress meter for the length
// of one long loop.
//
// Every library of the suite shows its loops the same way; the one guard
// lives here, in the lowest library they share, so that no two libraries
// loaded into one process export a class of the same name.
#ifndef UTIL_PROGRESSMETERGUARD_H
#define UTIL_PROGRESSMETERGUARD_H

#include "ZWQVUtil_export.h"

// The meter runs from 1 to 100, with the label its owner gives. A position is shown only when
// it differs from the last one, and each time the host frame's message queue
// is looked at (nothing taken out) so that the host repaints in the middle of
// the loop. The status bar comes back exactly once whatever way the loop
// ends, early returns and exceptions included: in end() when the owner stops
// the meter itself, else in the destructor.
class ZWQVUTIL_EXPORT ProgressMeterGuard {
public:
    ProgressMeterGuard() = default;
    ~ProgressMeterGuard();
    ProgressMeterGuard(const ProgressMeterGuard&) = delete;
    ProgressMeterGuard& operator=(const ProgressMeterGuard&) = delete;

    // Shows the meter at position 0, ending a meter this guard still runs.
    // Without a running host nothing is shown and the guard stays inactive.
    void start(const wchar_t* label = nullptr);
    // Shows done * 100 / total (integer division), done taken at most as
    // total: loops that visit past their estimate stay within the range.
    // Nothing when total is 0.
    void setProgress(long long done, long long total);
    // Moves the meter to percent; nothing while inactive.
    void setPercent(int percent);
    // Restores the status bar now, when the meter runs (idempotent).
    void end();

    int position = 0;    // the last percentage shown
    bool active = false; // the meter runs and the status bar is still to be restored
};

#endif // UTIL_PROGRESSMETERGUARD_H
