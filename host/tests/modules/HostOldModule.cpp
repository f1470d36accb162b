// HostOldModule.cpp - a module built for another interface version; the
// host must refuse it without calling it.
#include "ZcRxZrxApp.h"

ZCRX_EXPORT_C int zcrxGetApiVersion()
{
    return 132251600;
}
ZCRX_EXPORT_C int zcrxEntryPoint(int, void*)
{
    zcutPrintf(L"\n[old] called");
    return 0;
}
