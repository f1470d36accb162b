// Launcher.h - the CAD launcher: finds the installed host in the registry,
// writes the start-up script and the settings file, and starts the host.
//
// The program is a thin main over run(), so the whole launch can be tested
// in-process: the registry, the Windows folder and the host's folders are
// those of the host layer (HostPath.h), and what a user would see goes to
// output (Screen.h).
#ifndef LAUNCHER_LAUNCHER_H
#define LAUNCHER_LAUNCHER_H

#include "Edition.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace launcher {

// Runs the launcher of one edition. The command line and the input are not
// read. Returns 0 when the host was started with the suite's start-up script
// and settings in place, 1 when anything was reported: a look-up that failed
// ends the run with nothing changed and no host started; a script, settings
// file or host start that failed is reported and the run goes on to its end.
int run(const Edition& edition, const std::vector<std::string>& args, std::istream& input,
        std::ostream& output);

} // namespace launcher

#endif // LAUNCHER_LAUNCHER_H
