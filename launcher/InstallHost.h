// InstallHost.h - the install step of our stand-in CAD host: puts the host
// program, its support folder and the plug-in modules into an installation
// folder and registers it the way the launcher looks an installed ZWCAD up.
//
//   install-host [--release 2020|2019] [--profile NAME] [--from FOLDER] FOLDER
//
// From FOLDER (default: the folder of install-host itself, the build's bin
// folder) it copies the program cadhost under the name ZWCAD (the launcher
// starts "ZWCAD.exe", which the host's shell finds without ".exe"), the
// plug-in modules the start-up script loads (StartupFiles.h; the build's
// test modules stay behind), every shared library beside it, and its
// Support folder when there is one. It makes the folders the launcher and the
// plug-ins use (Support, UserDataCache, TVLX) and writes:
//   HKCU\Software\ZWSOFT\ZWCAD\<release>           CurVer = <profile>
//   HKCU\Software\ZWSOFT\ZWCAD\<release>\<profile> RoamableRootFolder = the
//        user's folder <host home>/roaming/ZWCAD<release>/<profile>
//   HKLM\Software\ZWSOFT\ZWCAD\<release>\<profile> Location = FOLDER
// (both folders in Windows form with a trailing backslash)
// in the host layer's registry (HostRegistry.h), so the host home and the
// registry are those of TUVEL_HOST_HOME.
#ifndef LAUNCHER_INSTALLHOST_H
#define LAUNCHER_INSTALLHOST_H

#include <iosfwd>
#include <string>
#include <vector>

namespace launcher {

// args without the program name. Returns 0 when installed, 1 when a file or
// key could not be written (said on output), 2 for wrong arguments.
int installHost(const std::vector<std::string>& args, std::istream& input, std::ostream& output);

} // namespace launcher

#endif // LAUNCHER_INSTALLHOST_H
