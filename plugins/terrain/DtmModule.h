// DtmModule.h - what the terrain plug-in's shell shares with its command
// handlers: the module's instance handle, the scoped resource override that
// a tabbed dialog is built under, and the boundary every command runs
// behind.
#ifndef PLUGINS_TERRAIN_DTMMODULE_H
#define PLUGINS_TERRAIN_DTMMODULE_H

#include "CommandGuard.h"
#include "WinTypes.h"

class CDtm;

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

// Runs Body(model) behind the boundary shared with the survey-point
// plug-in (CommandGuard.h): a failure that escapes is shown in a box, the
// drawing goes back to where the command found it and, with
// ListUse::Changes, the survey database's lists are rebuilt from it.
template <void (*Body)(CDtm*)>
void guardModelCommand(const wchar_t* name, siteplugin::ListUse lists, CDtm* model)
{
    // The guard takes a plain function, so the model rides in a static;
    // commands run one at a time on the host's thread.
    static CDtm* running = nullptr;
    running = model;
    siteplugin::guardCommand(name, lists, [] { Body(running); });
}

} // namespace dtmplugin

#endif // PLUGINS_TERRAIN_DTMMODULE_H
