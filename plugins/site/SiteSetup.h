// SiteSetup.h - what the survey-point plug-in prepares around the survey
// database: the settings-file path and the host's folder that other
// deliverables read from its fixed-size fields, and the retirement of the
// launcher's start-up script at each drawing load.
#ifndef PLUGINS_SITE_SITESETUP_H
#define PLUGINS_SITE_SITESETUP_H

#include <cstddef>
#include <string>
#include <string_view>

class CSiteWork;

namespace siteplugin {

// The settings file: the Windows folder followed by "\TUVEL.ini", of any
// length.
std::wstring settingsFilePath();

// The folder of a program path, ending with its backslash: the text up to
// and including the last backslash found when looking from the last
// character down to the second; the whole path when there is none there
// ("C:\Prog\ZWCAD\ZWCAD.exe" gives "C:\Prog\ZWCAD\", "ZWCAD.exe" stays).
std::wstring programFolder(std::wstring_view programPath);

// Copies text into a field of N characters. False, with the field emptied,
// when the text needs more than N - 1 characters: a path cut short would
// name another file, so none is better.
bool copyWhole(wchar_t* field, std::size_t n, std::wstring_view text);

// Fills iniPath and installDir of a new survey database. A value too long
// for its field leaves the field empty and is reported on the command line.
void fillSitePaths(CSiteWork& site);

// The first bytes of the launcher's start-up script: its first three lines
// with their CR LF ends. Only a file that begins with them is the
// launcher's.
std::string_view launcherScriptSignature();

// The launcher's rule, run at every drawing load: reads [AcadLocation] Path
// from the settings file (without it, or with the default "XXX", there is
// nothing to do), forms Path + "Support\zwcad.lsp", deletes that file only
// when it is the launcher's script, then, when
// "zwcad.lsp.tuvel-backup" (the user's own script, kept aside by the
// launcher) is there and "zwcad.lsp" is not, puts the backup back. Reports
// nothing: a missing setting or file means there is nothing to do.
void retireStartupScript(const std::wstring& settingsFile);

} // namespace siteplugin

#endif // PLUGINS_SITE_SITESETUP_H
