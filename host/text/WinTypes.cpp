// WinTypes.cpp - the per-thread last-error slot.
#include "WinTypes.h"

namespace {

thread_local DWORD gLastError = ERROR_SUCCESS;

} // namespace

DWORD GetLastError()
{
    return gLastError;
}

void SetLastError(DWORD code)
{
    gLastError = code;
}
