// Clock.cpp - local time and tick counter, with a replaceable source.
#include "HostClock.h"

#include <chrono>
#include <ctime>
#include <mutex>

namespace {

// Answers the Windows time calls from callbacks in gClock where set, otherwise from the system
// clocks. Each query works on its own copy of gClock taken under gClockMutex, so hostSetClock may
// swap the source from another thread meanwhile.
std::mutex gClockMutex;
HostClock gClock;

SYSTEMTIME fromTm(const std::tm& tm, int milliseconds)
{
    SYSTEMTIME st;
    // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
    st.wYear = static_cast<WORD>(tm.tm_year + 1900);
    st.wMonth = static_cast<WORD>(tm.tm_mon + 1);
    st.wDayOfWeek = static_cast<WORD>(tm.tm_wday);
    st.wDay = static_cast<WORD>(tm.tm_mday);
    st.wHour = static_cast<WORD>(tm.tm_hour);
    st.wMinute = static_cast<WORD>(tm.tm_min);
    st.wSecond = static_cast<WORD>(tm.tm_sec > 59 ? 59 : tm.tm_sec); // no leap second on Windows
    st.wMilliseconds = static_cast<WORD>(milliseconds);
    return st;
}

SYSTEMTIME realTime(bool local)
{
    auto now = std::chrono::system_clock::now();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    // Seconds and milliseconds come from one reading, so they agree: 1700000000123 splits into
    // 1700000000 and 123.
    std::time_t secs = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    if (local)
        ::localtime_r(&secs, &tm);
    else
        ::gmtime_r(&secs, &tm);
    return fromTm(tm, static_cast<int>(ms % 1000));
}

HostClock currentClock()
{
    // The lock ends with the copy, so a callback runs outside it and may call hostSetClock without
    // deadlock.
    std::lock_guard lock(gClockMutex);
    return gClock;
}

} // namespace

void GetLocalTime(SYSTEMTIME* time)
{
    if (time == nullptr)
        return;
    HostClock c = currentClock();
    *time = c.localTime ? c.localTime() : realTime(true);
}

void GetSystemTime(SYSTEMTIME* time)
{
    if (time == nullptr)
        return;
    HostClock c = currentClock();
    *time = c.localTime ? c.localTime() : realTime(false);
}

ULONGLONG GetTickCount64()
{
    HostClock c = currentClock();
    if (c.tickCount)
        return c.tickCount();
    // Steady, so setting the wall clock does not make it jump.
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<ULONGLONG>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

DWORD GetTickCount()
{
    // Wraps to 0 after 4294967296 ms, about 49.7 days.
    return static_cast<DWORD>(GetTickCount64() & 0xFFFFFFFFu);
}

void hostSetClock(HostClock clock)
{
    std::lock_guard lock(gClockMutex);
    gClock = std::move(clock);
}
