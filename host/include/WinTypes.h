// WinTypes.h - the Windows-style type names, constants and last-error slot
// that the suite's code is written with.
//
// The suite was written for a Unicode Windows build: TCHAR is wchar_t and
// every text function takes wide strings. These names keep that code readable
// on Linux. They are plain aliases of standard types, so nothing here clashes
// with the C or C++ library: no min/max macros, no redefinition of standard
// names. Note that wchar_t is 4 bytes here (2 on Windows): byte counts of
// wide text are sizeof(wchar_t) * characters, so count with sizeof, never
// with a literal 2.
#ifndef HOST_WINTYPES_H
#define HOST_WINTYPES_H

#include <cstddef>
#include <cstdint>

#include "host_base_export.h"

using BOOL = int;
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t; // 32 bits, as on Windows (unsigned long there)
using LONG = std::int32_t;   // 32 bits, as on Windows
using ULONG = std::uint32_t;
using UINT = unsigned int;
using INT = int;
using SHORT = short;
using USHORT = unsigned short;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using INT64 = std::int64_t;
using UINT64 = std::uint64_t;
using DWORD64 = std::uint64_t;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using SIZE_T = std::size_t;
using LSTATUS = LONG;
using errno_t = int; // result of the C library's checked (_s) functions

using WCHAR = wchar_t;
using TCHAR = wchar_t;
using CHAR = char;
using LPSTR = char*;
using LPCSTR = const char*;
using LPWSTR = wchar_t*;
using LPCWSTR = const wchar_t*;
using LPTSTR = wchar_t*;
using LPCTSTR = const wchar_t*;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;
using LPVOID = void*;
using LPCVOID = const void*;

// Wide literals: _T("x") and TEXT("x") are L"x", as in a Unicode build.
#ifndef _T
#define _T(x) L##x
#endif
#ifndef TEXT
#define TEXT(x) L##x
#endif

// Opaque handles. Each is a distinct pointer type so that a window cannot be
// passed where a module is expected; their meaning is the owner's.
struct HWND__;
using HWND = HWND__*;
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
using HANDLE = void*;
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1)))

#ifndef MAX_PATH
#define MAX_PATH 260
#endif

// Result codes shared by the registry, the file functions and GetLastError.
#define ERROR_SUCCESS 0
#define NO_ERROR 0
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_PATH_NOT_FOUND 3
#define ERROR_ACCESS_DENIED 5
#define ERROR_INVALID_HANDLE 6
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_BAD_FORMAT 11
#define ERROR_NO_MORE_FILES 18
#define ERROR_WRITE_FAULT 29
#define ERROR_READ_FAULT 30
#define ERROR_FILE_EXISTS 80
#define ERROR_INVALID_PARAMETER 87
#define ERROR_BUFFER_OVERFLOW 111
#define ERROR_INSUFFICIENT_BUFFER 122
#define ERROR_INVALID_NAME 123
#define ERROR_ALREADY_EXISTS 183
#define ERROR_MORE_DATA 234
#define ERROR_NO_MORE_ITEMS 259
#define ERROR_BADDB 1009
#define ERROR_CANTOPEN 1011
#define ERROR_CANTREAD 1012
#define ERROR_CANTWRITE 1013
#define ERROR_KEY_DELETED 1018
#define ERROR_NO_UNICODE_TRANSLATION 1113

// The calling thread's last error, set by the functions that document it
// (file search, module names, conversions, profile writes).
HOST_BASE_EXPORT DWORD GetLastError();
HOST_BASE_EXPORT void SetLastError(DWORD code);

#endif // HOST_WINTYPES_H
