// DialogResources.h - the module resources made current while a module
// builds a dialog (ZcApDocManager::pushResourceHandle and its kin).
//
// The dialogs (host/ui) look their templates up in them; the document
// manager (host/app) only hands the plug-ins' calls on, so the stack lives
// with the dialogs.
#ifndef HOST_DIALOGRESOURCES_H
#define HOST_DIALOGRESOURCES_H

#include "WinTypes.h"

namespace host {
void pushResourceHandle(HINSTANCE handle);
// Does nothing when the stack is empty.
void popResourceHandle();
// The handle pushed last, null when none.
HINSTANCE currentResourceHandle();
void clearResourceHandles();
} // namespace host

#endif // HOST_DIALOGRESOURCES_H
