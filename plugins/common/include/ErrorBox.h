// ErrorBox.h - the box with the error icon in which the plug-ins' commands
// and dialogs show a failure they report in their own words.
#ifndef PLUGINS_COMMON_ERRORBOX_H
#define PLUGINS_COMMON_ERRORBOX_H

#include "HostWindow.h"

namespace plugincommon {

inline void errorBox(const wchar_t* text)
{
    AfxMessageBox(text, MB_ICONERROR);
}

} // namespace plugincommon

#endif // PLUGINS_COMMON_ERRORBOX_H
