// StartupFiles.h - the two files through which the launcher hands over to
// the host: the start-up script zwcad.lsp in the host's support folder and
// the suite's settings file TUVEL.ini in the Windows folder.
//
// The script makes the host load the suite's plug-ins in their required
// order (the terrain plug-in needs the survey database of the survey-point
// plug-in) and serves one start of the host: the survey-point plug-in
// deletes it when the first drawing is loaded. A script the user had there
// before is not lost: the launcher moves it aside to zwcad.lsp.tuvel-backup,
// and the plug-in that deletes the launcher's script moves it back (see
// README.md in this folder for the rule both sides follow).
#ifndef LAUNCHER_STARTUPFILES_H
#define LAUNCHER_STARTUPFILES_H

#include <string>
#include <string_view>
#include <vector>

namespace launcher {

// ---- start-up script -------------------------------------------------------

// Number of line positions of the script; the profile line is written by
// the XB editions only.
inline constexpr int kScriptLinePositions = 10;
inline constexpr int kProfileLinePosition = 3; // 0-based

// File names in the host's support folder.
inline constexpr const wchar_t* kScriptName = L"zwcad.lsp";
inline constexpr const wchar_t* kScriptBackupSuffix = L".tuvel-backup";

// The plug-in modules the script loads, in its order; the first is loaded by
// the XB editions only. They are what an installation of the host holds of
// the build's modules: the build's test modules are never installed.
inline constexpr const wchar_t* kScriptModules[] = {L"TUVLProfile.zrx", L"TUVLSiteWork.zrx",
                                                    L"TUVLDtm.zrx", L"TUVLReactors.zrx"};
// Whether a file name (without folder) is one of them; case matters, as it
// does to the host's file system.
bool isScriptModule(std::wstring_view fileName);

// The installation folder as the script writes it: every backslash becomes
// a slash, nothing else changes.
std::wstring scriptFolderForm(std::wstring_view location);

// Text as the body of a double-quoted string of the script, so that no
// character of it can end the string or the script's line: \ and " are
// escaped, and line feed, carriage return and tab become \n, \r and \t. Every
// other character stands as it is.
std::wstring lispStringBody(std::wstring_view text);

// The ten line positions of the script for an installation folder (as the
// registry gives it, with its trailing separator), without line ends. The
// profile line is empty when loadsProfile is false: it is not written.
std::vector<std::wstring> startupScriptLines(std::wstring_view location, bool loadsProfile);

// The first bytes of every script the launcher writes. A file that begins
// with them is the launcher's own script; anything else is the user's.
std::string_view launcherScriptSignature();
bool isLauncherScript(std::string_view fileBytes);

// ---- settings file ---------------------------------------------------------

// Colour of slope class n (0..19) when its key is missing or empty.
int defaultClassColor(int n);

// Number of class colours the launcher fills in (Color0 .. Color18; Color19
// is only ever read).
inline constexpr int kLauncherClassColors = 19;

// Brings the settings file at iniPath up to date: [AcadLocation] Path and
// [MenuFile] Path are written every time; the class colours and the three
// report frame paths only where they are missing or empty, so the user's
// choices stay. False when any write failed (the others are still made).
bool updateSettingsFile(const std::wstring& iniPath, const std::wstring& location,
                        const std::wstring& menuPath);

} // namespace launcher

#endif // LAUNCHER_STARTUPFILES_H
