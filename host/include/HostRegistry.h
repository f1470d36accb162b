// HostRegistry.h - a file-backed registry with the Windows functions, result
// codes and access rights the suite's code calls.
//
// Three hives, each one file in <host home>/registry (HostPath.h):
// HKEY_CURRENT_USER (HKCU.reg), HKEY_LOCAL_MACHINE (HKLM.reg) and
// HKEY_CLASSES_ROOT (HKCR.reg). The files are UTF-8 text that a person can
// read and edit; a change rewrites its hive whole or not at all (through a
// symbolic link to the file it names, its mode and owner kept, a read-only
// file refused, another name of the file keeping the hive it had) under a
// lock, so that processes working at the same time
// never see half a file nor lose each other's changes. A hive path that names
// no file (a named pipe, a folder) is refused at once with ERROR_CANTREAD,
// and said once on the host's transcript. Key and value names are matched
// with letter case ignored and keep the case they were created with. A hive
// file that cannot be read as a hive is not overwritten: operations on that
// hive fail with ERROR_BADDB.
//
// Access rights are real: a key opened for reading refuses writes with
// ERROR_ACCESS_DENIED, and a read-only hive refuses to open or create keys
// with any write right. A hive is read-only when its file or the registry
// folder cannot be written (a file without any write permission, also for
// root), when the environment variable
// TUVEL_REGISTRY_READONLY lists it ("HKLM", "HKCU,HKLM", ...), or after
// hostRegistrySetReadOnly. So the callers' failure paths can be exercised,
// for instance a launcher that is not allowed to open the machine-wide key
// with full access. Where the hive's file is the reason (read-only, or a
// write that fails, as on a full disk), the host's transcript says once
// that a change to the hive is not kept, and why.
//
// Sizes are in bytes. Text values (REG_SZ, REG_EXPAND_SZ) are wchar_t text,
// which is 4 bytes a character here: pass (length + 1) * sizeof(wchar_t) and
// sizeof(buffer), never counts made with 2. Data is stored exactly as given.
// Volatile keys are kept like the others.
#ifndef HOST_HOSTREGISTRY_H
#define HOST_HOSTREGISTRY_H

#include "WinTypes.h"
#include "host_base_export.h"

struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using REGSAM = DWORD;

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002u)))

// Access rights. Any of KEY_SET_VALUE, KEY_CREATE_SUB_KEY, KEY_CREATE_LINK
// and the standard rights delete, write-DAC and write-owner (0x10000,
// 0x40000, 0x80000) counts as a write right. (The standard rights have no
// macros here: DELETE is too common a word to take.)
#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_CREATE_LINK 0x0020
#define KEY_WOW64_64KEY 0x0100
#define KEY_WOW64_32KEY 0x0200
#define KEY_READ 0x00020019
#define KEY_WRITE 0x00020006
#define KEY_EXECUTE 0x00020019
#define KEY_ALL_ACCESS 0x000F003F

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_MULTI_SZ 7
#define REG_QWORD 11

#define REG_OPTION_NON_VOLATILE 0x00000000
#define REG_OPTION_VOLATILE 0x00000001
#define REG_CREATED_NEW_KEY 0x00000001
#define REG_OPENED_EXISTING_KEY 0x00000002

// Opens root\subKey (subKey null or empty: root itself) with the given rights.
// ERROR_FILE_NOT_FOUND when the key does not exist, ERROR_ACCESS_DENIED for
// write rights on a read-only hive, ERROR_INVALID_HANDLE for a bad root.
HOST_BASE_EXPORT LSTATUS RegOpenKeyExW(HKEY root, LPCWSTR subKey, DWORD options, REGSAM access,
                                       PHKEY result);
// Opens root\subKey, creating it and its missing parents; disposition (may be
// null) tells which. The class and security arguments are ignored.
HOST_BASE_EXPORT LSTATUS RegCreateKeyExW(HKEY root, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass,
                                         DWORD options, REGSAM access, void* security, PHKEY result,
                                         LPDWORD disposition);
HOST_BASE_EXPORT LSTATUS RegCloseKey(HKEY key);
// Reads a value (name null or empty: the key's default value). Needs
// KEY_QUERY_VALUE. type and data may be null. With data null, *size receives
// the size of the data; when *size is too small, ERROR_MORE_DATA with *size
// set to the size needed and nothing written. ERROR_FILE_NOT_FOUND when the
// value does not exist.
HOST_BASE_EXPORT LSTATUS RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type,
                                          LPBYTE data, LPDWORD size);
// Writes a value of the given type and bytes. Needs KEY_SET_VALUE.
HOST_BASE_EXPORT LSTATUS RegSetValueExW(HKEY key, LPCWSTR name, DWORD reserved, DWORD type,
                                        const BYTE* data, DWORD size);
HOST_BASE_EXPORT LSTATUS RegDeleteValueW(HKEY key, LPCWSTR name);
// Deletes root\subKey, which must have no sub-keys (ERROR_ACCESS_DENIED
// otherwise, as on Windows). Needs a writable hive.
HOST_BASE_EXPORT LSTATUS RegDeleteKeyW(HKEY root, LPCWSTR subKey);
// Sub-key and value enumeration by index, in name order; ERROR_NO_MORE_ITEMS
// past the end. Names longer than *nameLen - 1 characters give
// ERROR_MORE_DATA.
HOST_BASE_EXPORT LSTATUS RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLen,
                                       LPDWORD reserved, LPWSTR keyClass, LPDWORD classLen,
                                       void* lastWrite);
HOST_BASE_EXPORT LSTATUS RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLen,
                                       LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
// Every change is on disk when its function returns; this only checks the key.
HOST_BASE_EXPORT LSTATUS RegFlushKey(HKEY key);

// Makes a hive read-only for this process, on top of what the file system
// and TUVEL_REGISTRY_READONLY say; false takes that back (the hive is then
// as those say).
HOST_BASE_EXPORT void hostRegistrySetReadOnly(HKEY root, bool readOnly);

#endif // HOST_HOSTREGISTRY_H
