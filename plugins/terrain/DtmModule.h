// DtmModule.h - what the terrain plug-in's shell shares with its command
// handlers: the module's instance handle, the scoped resource override
// that a tabbed dialog is built under, and the survey database the
// handlers work on.
#ifndef PLUGINS_TERRAIN_DTMMODULE_H
#define PLUGINS_TERRAIN_DTMMODULE_H

#include "WinTypes.h"

class CDtm;
class CSiteWork;

namespace dtmplugin {

// The module's instance handle, set by the shell at initialisation (null
// before, and in a program that links the handlers without the shell).
void setModuleInstance(HINSTANCE instance);
HINSTANCE moduleInstance();

// Makes the module's resources the host's current ones for its lifetime, so
// that a dialog built meanwhile finds the module's pages.
class ModuleResourceGuard {
public:
    ModuleResourceGuard();
    ~ModuleResourceGuard();
    ModuleResourceGuard(const ModuleResourceGuard&) = delete;
    ModuleResourceGuard& operator=(const ModuleResourceGuard&) = delete;
};

// The survey database, or null after saying so in an error box.
CSiteWork* surveyDatabase();

} // namespace dtmplugin

#endif // PLUGINS_TERRAIN_DTMMODULE_H
