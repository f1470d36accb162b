// HostText.h - conversions between wide text and 8-bit text: the ANSI code
// page, UTF-8 and any code page iconv knows.
//
// In memory all text is wchar_t. Files of the suite (point files, code
// tables, section files, the settings file) are 8-bit text in the ANSI code
// page, which is 949 (Korean, a superset of EUC-KR) unless the environment
// variable TUVEL_CODEPAGE names another number or hostSetAnsiCodePage
// changes it; DXF files and the terminal are UTF-8.
//
// The checked conversions never cut or guess: bytes that are not text in the
// code page (or characters it cannot hold) make them fail with a message that
// names the offset, and the output is left as it was. The lossy forms are for
// text that is only shown.
#ifndef HOST_HOSTTEXT_H
#define HOST_HOSTTEXT_H

#include <cstddef>
#include <string>
#include <string_view>

#include "WinTypes.h"
#include "host_base_export.h"

inline constexpr int kCodePageUtf8 = 65001;

// The ANSI code page in force (949 by default).
HOST_BASE_EXPORT int hostAnsiCodePage();
// Sets the ANSI code page. Returns false, changing nothing, when the code
// page is not available on this machine.
HOST_BASE_EXPORT bool hostSetAnsiCodePage(int codePage);

// Bytes in codePage to wide text. On failure returns false, leaves out
// unchanged and, when error is given, puts there a message such as
// "byte 0xFF at offset 12 is not text in code page 949".
HOST_BASE_EXPORT bool hostBytesToWide(int codePage, std::string_view bytes, std::wstring& out,
                                      std::wstring* error = nullptr);
// Wide text to bytes in codePage; fails in the same way on the first
// character that the code page cannot hold.
HOST_BASE_EXPORT bool hostWideToBytes(int codePage, std::wstring_view text, std::string& out,
                                      std::wstring* error = nullptr);

inline bool hostAnsiToWide(std::string_view bytes, std::wstring& out, std::wstring* error = nullptr)
{
    return hostBytesToWide(hostAnsiCodePage(), bytes, out, error);
}
inline bool hostWideToAnsi(std::wstring_view text, std::string& out, std::wstring* error = nullptr)
{
    return hostWideToBytes(hostAnsiCodePage(), text, out, error);
}
inline bool hostUtf8ToWide(std::string_view bytes, std::wstring& out, std::wstring* error = nullptr)
{
    return hostBytesToWide(kCodePageUtf8, bytes, out, error);
}
inline bool hostWideToUtf8(std::wstring_view text, std::string& out, std::wstring* error = nullptr)
{
    return hostWideToBytes(kCodePageUtf8, text, out, error);
}

// Lossy forms, for text that is shown rather than stored: a byte that does
// not convert becomes U+FFFD, a character that does not convert becomes '?'.
HOST_BASE_EXPORT std::wstring hostBytesToWideLossy(int codePage, std::string_view bytes);
HOST_BASE_EXPORT std::string hostWideToBytesLossy(int codePage, std::wstring_view text);
inline std::wstring hostAnsiToWideLossy(std::string_view b)
{
    return hostBytesToWideLossy(hostAnsiCodePage(), b);
}
inline std::string hostWideToAnsiLossy(std::wstring_view t)
{
    return hostWideToBytesLossy(hostAnsiCodePage(), t);
}
inline std::wstring hostUtf8ToWideLossy(std::string_view b)
{
    return hostBytesToWideLossy(kCodePageUtf8, b);
}
inline std::string hostWideToUtf8Lossy(std::wstring_view t)
{
    return hostWideToBytesLossy(kCodePageUtf8, t);
}

// The Windows names, for code written against them. CP_ACP and CP_OEMCP
// mean the ANSI code page. Lengths are in elements; a source length of -1
// includes the terminator; a destination length of 0 asks for the length
// needed. Return 0 on failure with GetLastError() set to
// ERROR_NO_UNICODE_TRANSLATION (MB_ERR_INVALID_CHARS / WC_ERR_INVALID_CHARS
// given and a bad byte or character met), ERROR_INSUFFICIENT_BUFFER or
// ERROR_INVALID_PARAMETER. Without those flags bad input is replaced (U+FFFD,
// or defaultChar / '?' with *usedDefault set).
#define CP_ACP 0
#define CP_OEMCP 1
#define CP_UTF8 65001
#define MB_ERR_INVALID_CHARS 0x00000008
#define WC_ERR_INVALID_CHARS 0x00000080

HOST_BASE_EXPORT int MultiByteToWideChar(UINT codePage, DWORD flags, const char* src, int srcLen,
                                         wchar_t* dst, int dstLen);
HOST_BASE_EXPORT int WideCharToMultiByte(UINT codePage, DWORD flags, const wchar_t* src, int srcLen,
                                         char* dst, int dstLen, const char* defaultChar,
                                         BOOL* usedDefault);

#endif // HOST_HOSTTEXT_H
