// UiInternal.h - the host's side of the user-interface interface: which
// interface is the running one.
#ifndef HOST_EDITOR_UIINTERNAL_H
#define HOST_EDITOR_UIINTERNAL_H

#include "HostUi.h"

namespace host {
// Set by the running Application for its lifetime.
void setCurrentUi(UserInterface* ui);
// The directives of the host's windows (~window, host/ui): false for a
// directive they do not know.
bool windowDirective(std::wstring_view name, std::wstring_view args);
} // namespace host

#endif // HOST_EDITOR_UIINTERNAL_H
