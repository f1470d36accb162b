// ProgressMeterGuard.h - the host's status-bar progress meter for the length
// of one loop of the drafting library.
//
// A loop over many entities shows its progress from 1 to 100 and lets the
// host repaint while it runs; the status bar must come back whatever way the
// loop ends, early returns and exceptions included. The guard restores it
// exactly once: in restore() when the owner ends the meter itself, else in
// its destructor.
#ifndef DRAFTING_PROGRESSMETERGUARD_H
#define DRAFTING_PROGRESSMETERGUARD_H

#include "ZWDNXUtilW_export.h"

class ZWDNXUTILW_EXPORT ProgressMeterGuard {
public:
    int position = 0;    // the last percentage shown
    bool active = false; // the meter runs and the status bar is still to be restored

    ProgressMeterGuard() = default;
    ~ProgressMeterGuard();
    ProgressMeterGuard(const ProgressMeterGuard&) = delete;
    ProgressMeterGuard& operator=(const ProgressMeterGuard&) = delete;

    // Shows the meter (no label, 1 to 100) at position 0. Without a running
    // host nothing is shown and the guard stays inactive.
    void start();
    // Moves the meter to percent when that differs from the position shown,
    // and lets the host repaint (one look at its frame window's message
    // queue). Nothing while inactive.
    void setPos(int percent);
    // The k-th of n steps: percent k * 100 / n (whole numbers).
    void step(long long k, long long n);
    // Restores the status bar now, when the meter runs.
    void restore();
};

#endif // DRAFTING_PROGRESSMETERGUARD_H
