// ZcutFunctions.cpp - the platform's utility functions: strings made and
// freed for callers, and the angle, distance and polar point of two points.
#include "host_drawing/DbImpl.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <functional>
#include <new>

// Copies and frees wide strings on the C heap, and works out angle, distance and polar point from
// coordinate arrays.
wchar_t* zcutNewString(const wchar_t* s)
{
    if (!s)
        s = L"";
    std::size_t n = std::wcslen(s) + 1;
    auto* r = static_cast<wchar_t*>(std::malloc(n * sizeof(wchar_t)));
    // A failed allocation skips the copy and returns null.
    if (r)
        std::wmemcpy(r, s, n);
    return r;
}

void zcutDelString(wchar_t*& s)
{
    std::free(s);
    // Clearing the caller's pointer makes a second call free null, which does nothing.
    s = nullptr;
}

void zcutDelBuffer(wchar_t*& s)
{
    zcutDelString(s);
}

double zcutAngle(const ads_point from, const ads_point to)
{
    double a = std::atan2(to[1] - from[1], to[0] - from[0]);
    // Direction (0, -1) gives -π/2, returned as 3π/2.
    return a < 0 ? a + 2.0 * M_PI : a;
}

double zcutDistance(const ads_point a, const ads_point b)
{
    double dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void zcutPolar(const ads_point from, double angle, double dist, ads_point result)
{
    // Computed before any store, so result may be the same array as from.
    double x = from[0] + dist * std::cos(angle), y = from[1] + dist * std::sin(angle), z = from[2];
    result[0] = x;
    result[1] = y;
    result[2] = z;
}
