// DisplayPause.h - the pause of the host's display around bulk changes,
// shared by every library that makes them.
#ifndef UTIL_DISPLAYPAUSE_H
#define UTIL_DISPLAYPAUSE_H

#include "ZWQVUtil_export.h"

// Pauses the host's display updates for its lifetime and then puts back the
// state it found, so that pauses nest.
class ZWQVUTIL_EXPORT DisplayPause {
public:
    DisplayPause();
    ~DisplayPause();
    DisplayPause(const DisplayPause&) = delete;
    DisplayPause& operator=(const DisplayPause&) = delete;

private:
    bool mWasPaused;
};

#endif // UTIL_DISPLAYPAUSE_H
