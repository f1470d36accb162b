// HostShell.h - starting programs and opening documents and web addresses,
// in place of the Windows shell's ShellExecuteW.
//
// A program is started directly with its arguments (fork and exec), never
// through a command interpreter, so no argument is ever read as shell syntax:
// "; rm -rf /" or "$(...)" inside an argument reaches the program as those
// very characters. The parameter text is split into arguments by the Windows
// command-line rules: blanks separate, double quotes group ("a b" is one
// argument), \" is a literal quote, backslashes elsewhere are literal.
//
// What the file names decides what happens:
//   - a web address (http:, https:, mailto:, or beginning with "www.") or a
//     file that is not an executable program: handed to the desktop's opener
//     (xdg-open, when it is installed and a display is set); without one, the
//     request is given to the reporting callback (the host routes it to the
//     transcript), which counts as done;
//   - an executable file (a path, or a bare name found on PATH): started in
//     the given folder (null: the current one). A name ending in ".exe" that
//     does not exist is tried without the ".exe".
// The started program runs on by itself: it is not waited for and leaves no
// zombie process behind.
#ifndef HOST_HOSTSHELL_H
#define HOST_HOSTSHELL_H

#include <functional>
#include <string>
#include <vector>

#include "WinTypes.h"
#include "host_base_export.h"

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWDEFAULT 10

// Results at or below 32 are failures, as on Windows.
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31

// Starts file with parameters in folder (verb, owner window and show are
// accepted and not used: there are no windows). Returns a value greater
// than 32 on success; else SE_ERR_FNF (no such file or program), SE_ERR_PNF
// (no such folder), SE_ERR_ACCESSDENIED (not allowed to run), SE_ERR_OOM, or
// SE_ERR_NOASSOC (a document or address with neither an opener nor a
// reporting callback).
HOST_BASE_EXPORT HINSTANCE ShellExecuteW(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters,
                                         LPCWSTR folder, INT show);

// The same with the arguments already split; returns the same codes as an
// integer.
HOST_BASE_EXPORT int hostShellExecute(const std::wstring& file,
                                      const std::vector<std::wstring>& arguments,
                                      const std::wstring& folder);

// Splits a parameter text by the Windows command-line rules.
HOST_BASE_EXPORT std::vector<std::wstring> hostSplitCommandLine(const std::wstring& parameters);

// Receives what the shell could not show on this machine, such as a web
// address without a desktop ("open http://..."). Null removes the callback.
using HostShellReporter = std::function<void(const std::wstring& message)>;
HOST_BASE_EXPORT void hostSetShellReporter(HostShellReporter reporter);

// The program that opens documents and addresses: by default xdg-open when it
// is on PATH and DISPLAY or WAYLAND_DISPLAY is set. An empty text means
// "none" (every such request goes to the reporter); null goes back to the
// default.
HOST_BASE_EXPORT void hostSetShellOpener(const wchar_t* opener);

#endif // HOST_HOSTSHELL_H
