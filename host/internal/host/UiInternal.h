// UiInternal.h - the host's side of the user-interface interface: which
// interface is the running one, and who carries out the directives of the
// host's windows.
#ifndef HOST_UIINTERNAL_H
#define HOST_UIINTERNAL_H

#include <string_view>

#include "HostUi.h"

namespace host {
// Set by the running Application for its lifetime.
void setCurrentUi(UserInterface* ui);

// The directives of the host's windows (~window) are the window code's
// (host/ui), which sits above the editor: the running Application installs
// its handler here for its lifetime (null: none), and every user interface
// asks it after its own handler. It returns false for a directive it does
// not know.
using WindowDirectiveFn = bool (*)(std::wstring_view name, std::wstring_view args);
void setWindowDirectives(WindowDirectiveFn handler);
} // namespace host

#endif // HOST_UIINTERNAL_H
