// WindowActions.h - the user's actions on the host's windows, as the ~window
// directive of the input carries them (host/ui/Script.cpp; the syntax is
// documented in HostDialog.h).
#ifndef HOST_WINDOWACTIONS_H
#define HOST_WINDOWACTIONS_H

#include <string_view>

namespace host {
// Carries out "~window <title> <action>"; false for any other directive.
// The running Application installs it with setWindowDirectives
// (UiInternal.h).
bool windowDirective(std::wstring_view name, std::wstring_view args);
} // namespace host

#endif // HOST_WINDOWACTIONS_H
