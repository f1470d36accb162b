// HostPath.h - paths, the host's folders, and the Windows file functions the
// suite calls.
//
// The suite builds paths the Windows way: it appends "\TUVEL.ini" to the
// Windows folder and cuts a program path at its last backslash. So every path
// the host hands out is in Windows form, a drive-less absolute path with
// backslashes ("\home\me\.tuvel-host\windows"), and every path it takes may
// use \ or / in any mix. The mapping to a Linux path:
//   - \ and / both separate; a name cannot hold a backslash.
//   - "\a\b" and "/a/b" are the Linux path /a/b; "a\b" is relative to the
//     current folder.
//   - A drive letter ("C:\CAD\x", "C:/x", "c:x") maps to the folder of that
//     drive: the environment variable TUVEL_DRIVE_C (for drive C) when set,
//     else <host home>/drives/c. So nothing the suite writes to "C:\" lands
//     in the machine's root.
//   - A name that holds a backslash itself (as archives unpack Windows
//     names) is meant where the path taken with folders names nothing and
//     the name as written is there.
//   - Linux file names are bytes, as a rule UTF-8: a name that is not UTF-8
//     (Latin-1 or code page 949, as archives unpack them) keeps its bytes
//     through wide text, each byte that is no UTF-8 as one of U+DC80 to
//     U+DCFF (hostPathToWide), which a path turns back into the byte and a
//     text shown turns into U+FFFD.
// Windows names ignore letter case; Linux names do not. Functions that look
// for an existing file (opening for reading, attributes, search) fall back
// to a name that differs only in ASCII letter case when the exact one is
// missing.
//
// Folders, each created on first use:
//   - the host home: TUVEL_HOST_HOME, else $HOME/.tuvel-host, else
//     /tmp/tuvel-host-<uid>; it holds the registry and the default folders;
//   - the Windows folder (GetWindowsDirectoryW): TUVEL_WINDOWS_DIR, else
//     <host home>/windows; the settings file TUVEL.ini lives there;
//   - the temporary folder (GetTempPathW): TMPDIR, else /tmp.
#ifndef HOST_HOSTPATH_H
#define HOST_HOSTPATH_H

#include <cstdio>
#include <string>
#include <string_view>

#include "WinTypes.h"
#include "host_base_export.h"

// The host home folder as a Linux path. hostSetHomeDir overrides it for this
// process (tests); an empty text goes back to the environment's choice.
HOST_BASE_EXPORT std::string hostHomeDir();
HOST_BASE_EXPORT void hostSetHomeDir(const std::string& dir);
// The Windows folder as a Linux path; hostSetWindowsDir as above.
HOST_BASE_EXPORT std::string hostWindowsDir();
HOST_BASE_EXPORT void hostSetWindowsDir(const std::string& dir);

// A path as the suite writes it, mapped to a Linux path (see above).
HOST_BASE_EXPORT std::string hostNativePath(std::wstring_view path);
// A Linux path's bytes as wide text, and back, losing nothing (see above);
// separators and drives are left as they are.
HOST_BASE_EXPORT std::wstring hostPathToWide(std::string_view nativeBytes);
HOST_BASE_EXPORT std::string hostPathBytes(std::wstring_view path);
// As hostNativePath, then, when nothing exists there, the existing path that
// matches it with letter case ignored (the first in name order); the mapped
// path itself when none does.
HOST_BASE_EXPORT std::string hostResolvePath(std::wstring_view path);
// A Linux path in the Windows form the host hands out (/ becomes \).
HOST_BASE_EXPORT std::wstring hostWindowsPath(std::string_view nativePath);
// What a path names when it is no file to read from: every reader of the
// suite's files (drawings, point files, registry hives, settings files)
// refuses these at once and says which it was.
enum class HostNotAFile {
    None,     // a regular file, or the open failed for another reason
    Folder,   // errno EISDIR
    Pipe,     // a named pipe (FIFO): errno ENXIO
    Device,   // a character or block device (/dev/zero): errno ENXIO
    Socket,   // errno ENXIO
    LinkLoop, // symbolic links that lead round in a loop: errno ELOOP
};
// Opens a native path for reading: a descriptor of a regular file (its
// symbolic links followed, O_CLOEXEC), or -1 with errno set and *kind
// telling what the path names when it is no file. Never waits for a named
// pipe's writer.
HOST_BASE_EXPORT int hostOpenToRead(const std::string& nativePath, HostNotAFile* kind = nullptr);
// Whether a native path names something to open: a file, or what opening
// it refuses with its kind (a loop of symbolic links among them); a
// symbolic link to nothing names nothing yet.
HOST_BASE_EXPORT bool hostPathTaken(const std::string& nativePath);
// The kind as the host's English messages name it ("a folder", "a named
// pipe", "a device", "a socket", "a loop of symbolic links"); "" for None.
HOST_BASE_EXPORT const char* hostNotAFileText(HostNotAFile kind);

// Opens a file by a suite path with fopen's mode; reading modes resolve
// letter case as hostResolvePath. Null on failure (errno set). A mode that
// only reads ("r", "rb") opens only a file, through hostOpenToRead: what is
// no file is refused at once, its kind put in *notAFile when given.
HOST_BASE_EXPORT std::FILE* hostOpenFile(std::wstring_view path, const char* mode,
                                         HostNotAFile* notAFile = nullptr);

// ---- Windows functions ----------------------------------------------------

// The Windows folder in Windows form, without a trailing separator. Returns
// its length; when size is too small, the size needed (terminator included)
// and nothing is written.
HOST_BASE_EXPORT UINT GetWindowsDirectoryW(LPWSTR buf, UINT size);

// The path of the running program (module null) or of a module loaded with
// dlopen (module is the dlopen handle), in Windows form. Returns the length;
// when it does not fit, the text is cut to size - 1 characters, size is
// returned and the last error is ERROR_INSUFFICIENT_BUFFER. 0 on failure.
HOST_BASE_EXPORT DWORD GetModuleFileNameW(HMODULE module, LPWSTR buf, DWORD size);

// The file name the running program answers to in GetModuleFileNameW
// (module null), in place of its own, for this process; the folder stays the
// program's. Plug-ins tell the host's editions apart by that name (the LT
// edition runs as "aclt.exe"), so a test plays an edition by setting it. An
// empty text goes back to the program's own name.
HOST_BASE_EXPORT void hostSetProgramFileName(std::wstring_view fileName);

// The temporary folder in Windows form with a trailing backslash; returns its
// length, or the size needed when size is too small.
HOST_BASE_EXPORT DWORD GetTempPathW(DWORD size, LPWSTR buf);
// Makes a name "<folder>\<up to 3 characters of prefix><hex>.TMP" in out
// (MAX_PATH characters). With unique 0 a free number is chosen and the empty
// file is created; otherwise the name is only formed. Returns the number
// used, 0 on failure (a missing folder: ERROR_PATH_NOT_FOUND).
HOST_BASE_EXPORT UINT GetTempFileNameW(LPCWSTR folder, LPCWSTR prefix, UINT unique, LPWSTR out);

#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100
#define INVALID_FILE_ATTRIBUTES (static_cast<DWORD>(-1))

// Attributes of a file or folder: DIRECTORY, READONLY (no write permission),
// HIDDEN (the name begins with '.'), else NORMAL. INVALID_FILE_ATTRIBUTES
// when it does not exist (last error ERROR_FILE_NOT_FOUND or
// ERROR_PATH_NOT_FOUND).
HOST_BASE_EXPORT DWORD GetFileAttributesW(LPCWSTR path);
HOST_BASE_EXPORT BOOL PathFileExistsW(LPCWSTR path);
// Deletes a file (not a folder). FALSE with the last error set on failure.
HOST_BASE_EXPORT BOOL DeleteFileW(LPCWSTR path);
// Creates one folder; FALSE with ERROR_ALREADY_EXISTS or
// ERROR_PATH_NOT_FOUND. The security argument is ignored.
HOST_BASE_EXPORT BOOL CreateDirectoryW(LPCWSTR path, void* security);

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime; // 100 ns units since 1601-01-01, as on Windows
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    WCHAR cFileName[MAX_PATH];
    WCHAR cAlternateFileName[14];
};

// File search. The pattern's last part may hold * and ? and matches names
// with letter case ignored; "*.*" matches every name, with or without a
// point. Entries come in name order; "." and ".." are never listed; a name
// longer than MAX_PATH - 1 characters is passed over. FindFirstFileW returns
// INVALID_HANDLE_VALUE when nothing matches (ERROR_FILE_NOT_FOUND) or the
// folder is missing (ERROR_PATH_NOT_FOUND); FindNextFileW returns FALSE with
// ERROR_NO_MORE_FILES after the last entry.
HOST_BASE_EXPORT HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* data);
HOST_BASE_EXPORT BOOL FindNextFileW(HANDLE search, WIN32_FIND_DATAW* data);
HOST_BASE_EXPORT BOOL FindClose(HANDLE search);

#define _MAX_DRIVE 3
#define _MAX_DIR 256
#define _MAX_FNAME 256
#define _MAX_EXT 256

// Splits a path into drive ("C:"), folder (with its trailing separator),
// file title and extension (with its point); any output may be null with
// size 0. Returns 0, or EINVAL for a null path or an output too small (all
// outputs are then emptied).
HOST_BASE_EXPORT errno_t _wsplitpath_s(const wchar_t* path, wchar_t* drive, std::size_t driveSize,
                                       wchar_t* dir, std::size_t dirSize, wchar_t* fname,
                                       std::size_t fnameSize, wchar_t* ext, std::size_t extSize);

#endif // HOST_HOSTPATH_H
