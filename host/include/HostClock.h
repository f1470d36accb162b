// HostClock.h - local time and the millisecond tick counter, replaceable in
// tests.
//
// Time stamps of the suite (file names, report dates) come from
// GetLocalTime; waits and rate estimates from GetTickCount. Both read the
// clock set by hostSetClock, so a test can fix the date and drive the ticks.
#ifndef HOST_HOSTCLOCK_H
#define HOST_HOSTCLOCK_H

#include <functional>

#include "WinTypes.h"
#include "host_base_export.h"

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;     // 1..12
    WORD wDayOfWeek; // 0 Sunday .. 6 Saturday
    WORD wDay;       // 1..31
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};

// The machine's local time (the TZ rules of the process).
HOST_BASE_EXPORT void GetLocalTime(SYSTEMTIME* time);
// Coordinated universal time.
HOST_BASE_EXPORT void GetSystemTime(SYSTEMTIME* time);
// Milliseconds since an arbitrary start; the 32-bit count wraps after 49.7
// days, as on Windows, so elapsed times are taken as differences of DWORDs.
HOST_BASE_EXPORT DWORD GetTickCount();
HOST_BASE_EXPORT ULONGLONG GetTickCount64();

// A replacement clock: either function may be empty to keep the real one.
// localTime also serves GetSystemTime (a test clock has no time zone).
struct HostClock {
    std::function<SYSTEMTIME()> localTime;
    std::function<ULONGLONG()> tickCount;
};
// Installs clock for the whole process; a default-constructed HostClock
// brings the real clock back.
HOST_BASE_EXPORT void hostSetClock(HostClock clock);

#endif // HOST_HOSTCLOCK_H
