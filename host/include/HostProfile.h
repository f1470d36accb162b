// HostProfile.h - private-profile (.ini) files with the Windows functions and
// rules.
//
// The suite's settings file TUVEL.ini is read and written only through these
// functions, one key at a time. The rules are those of Windows:
//   - Section and key names match with ASCII letter case ignored, and blanks
//     around them do not count; the first matching section and key win.
//   - A missing file, section or key reads as the caller's default (null: the
//     empty text), with the default's trailing blanks removed.
//   - A value is the text after the first '=' with the blanks around it
//     removed; a value in matching double or single quotes loses them. A
//     line that begins with ';' is a comment.
//   - The result is cut to the buffer: at most size - 1 characters and a
//     terminator; the return is the number of characters copied.
//   - Writing creates the file (not its folder) on first use, appends a
//     missing section at the end and a missing key after the section's last
//     entry, and changes only the line of the key; every other line, comment
//     and line end stays byte for byte. New lines end with CR LF.
//   - A file name without a folder means the file in the Windows folder.
//
// Encoding: the file is 8-bit text in the ANSI code page (949, HostText.h),
// as on Windows. A file that begins with the UTF-16 byte-order mark is read
// and written as UTF-16 LE. Bytes that are not text in the code page read as
// U+FFFD; a value that the code page cannot hold is not written (the write
// fails with ERROR_NO_UNICODE_TRANSLATION and the file stays as it was).
//
// Writes replace the file whole or not at all (through a symbolic link to
// the file it names, its mode and owner kept, a read-only file refused with
// ERROR_ACCESS_DENIED, another name of the file keeping the file it had)
// under a lock file, so that a reader in another
// process sees the old file or the new one, and two writers do not lose
// each other's keys. A path that names no file (a named pipe, a folder) is
// refused at once, and said once on the host's transcript: its values read
// as missing and writes fail.
#ifndef HOST_HOSTPROFILE_H
#define HOST_HOSTPROFILE_H

#include "WinTypes.h"
#include "host_base_export.h"

// Reads a value into buf (size characters). With key null, buf receives the
// names of the section's keys, each ended by a terminator, and a final
// terminator; with section null, the section names likewise. When such a
// list does not fit, it is cut and size - 2 is returned.
HOST_BASE_EXPORT DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue,
                                                LPWSTR buf, DWORD size, LPCWSTR fileName);
// Reads a value as a decimal integer: leading blanks and a sign are taken,
// reading stops at the first non-digit, a value without digits gives 0. A
// missing key gives the default.
HOST_BASE_EXPORT UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue,
                                            LPCWSTR fileName);
// Writes key=value in section. A null value removes the key; a null key
// removes the whole section. FALSE with the last error set when the file
// cannot be written, the value cannot be encoded, or a name or the value
// holds a line break (it would write lines of its own) or the key an '='
// (ERROR_INVALID_PARAMETER); the file is then left as it was. A value the
// file cannot keep (a read-only file, a full disk, a missing folder, a text
// its code page cannot hold) is also said on the host's transcript ("The
// settings file does not keep [SlopeInfo] Worker: cannot replace '...': the
// file is read-only"), since callers rarely look at the result and what the
// user typed would be lost without a word.
HOST_BASE_EXPORT BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value,
                                                 LPCWSTR fileName);

#endif // HOST_HOSTPROFILE_H
