// HostFormat.h - printf-style formatting of wide text with the rules the
// suite's code was written for.
//
// The suite's format strings follow the Windows wide-printf rules: in a wide
// format "%s" takes a wide string and "%S" / "%hs" a narrow one. The C
// library's swprintf on Linux reads "%s" as a narrow string, so handing it
// such a format reads the wrong memory. Every wide format of the host and of
// the suite goes through this one formatter instead.
//
// Conversions: %d %i %u %x %X %o %c %C %s %S %e %E %f %F %g %G %a %A %p %%,
// flags - + space 0 #, a width and a precision (either may be *), and the
// length prefixes hh h l ll L j z t w I I32 I64 ("%I64d", "%lld", "%ld",
// "%hs", "%ls", "%ws", "%lc", "%hc"). Numbers are rendered exactly as the C
// library renders them with the same flags ("%.3f" of 1234.5 is 1234.500).
// Narrow strings and characters are converted from the ANSI code page
// (HostText.h); bytes that do not convert show as U+FFFD. A null string
// prints "(null)". "%n" writes nothing. An unknown conversion is copied to
// the output as written.
//
// The variadic templates below know each argument's type, so a CString or a
// std::wstring may be passed for "%s" directly, a number given for "%s" (or a
// text for "%d") prints "(?)" instead of reading a wrong type (a 0 given for
// "%s", which is what NULL is, prints "(null)"), and a format
// that asks for more arguments than were given prints nothing for the
// missing ones. Only hostFormatV trusts the caller's argument types, as the C
// library does.
#ifndef HOST_HOSTFORMAT_H
#define HOST_HOSTFORMAT_H

#include <concepts>
#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

#include "host_base_export.h"

namespace hostfmt {

// One formatting argument, captured with its type.
struct Arg {
    enum class Kind : unsigned char { Int, UInt, Double, WStr, NStr, Ptr };
    Kind kind = Kind::Int;
    unsigned char bits = 32;                        // width of an integer argument: 32 or 64
    std::size_t len = static_cast<std::size_t>(-1); // string length; -1: up to the terminator
    union {
        long long i;
        unsigned long long u;
        double d;
        const wchar_t* ws;
        const char* ns;
        const void* p;
    };
    Arg() : i(0) {}
};

template <class> inline constexpr bool kUnsupportedArgument = false;

template <class T> Arg makeArg(const T& v)
{
    using D = std::decay_t<T>;
    Arg a;
    if constexpr (std::is_same_v<D, bool>) {
        a.kind = Arg::Kind::Int;
        a.i = v ? 1 : 0;
    } else if constexpr (std::is_enum_v<D>) {
        return makeArg(static_cast<std::underlying_type_t<D>>(v));
    } else if constexpr (std::is_integral_v<D> && std::is_signed_v<D>) {
        a.kind = Arg::Kind::Int;
        a.bits = sizeof(D) > 4 ? 64 : 32;
        a.i = static_cast<long long>(v);
    } else if constexpr (std::is_integral_v<D>) {
        a.kind = Arg::Kind::UInt;
        a.bits = sizeof(D) > 4 ? 64 : 32;
        a.u = static_cast<unsigned long long>(v);
    } else if constexpr (std::is_floating_point_v<D>) {
        a.kind = Arg::Kind::Double;
        a.d = static_cast<double>(v);
    } else if constexpr (std::is_same_v<D, const wchar_t*> || std::is_same_v<D, wchar_t*>) {
        a.kind = Arg::Kind::WStr;
        a.ws = v;
    } else if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*>) {
        a.kind = Arg::Kind::NStr;
        a.ns = v;
    } else if constexpr (std::is_same_v<D, std::wstring> || std::is_same_v<D, std::wstring_view>) {
        a.kind = Arg::Kind::WStr;
        a.ws = v.data();
        a.len = v.size();
    } else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>) {
        a.kind = Arg::Kind::NStr;
        a.ns = v.data();
        a.len = v.size();
    } else if constexpr (requires {
                             {
                                 v.GetString()
                                 } -> std::convertible_to<const wchar_t*>;
                         }) {
        // CString and anything else that hands out its wide text.
        a.kind = Arg::Kind::WStr;
        a.ws = v.GetString();
    } else if constexpr (std::is_pointer_v<D> || std::is_null_pointer_v<D>) {
        a.kind = Arg::Kind::Ptr;
        a.p = static_cast<const void*>(v);
    } else {
        static_assert(kUnsupportedArgument<T>, "this type cannot be formatted");
    }
    return a;
}

} // namespace hostfmt

// Formats args by fmt. A null fmt gives an empty text.
HOST_BASE_EXPORT std::wstring hostFormatArgs(const wchar_t* fmt, const hostfmt::Arg* args,
                                             std::size_t count);

// Formats a C argument list by fmt; the argument types must match the format
// exactly, as for vswprintf. For the implementation of C-variadic functions.
HOST_BASE_EXPORT std::wstring hostFormatV(const wchar_t* fmt, va_list ap);

// Bounded formatting into buf of count characters (the terminator included).
// The buffer always ends with a terminator and is never written past count.
// Returns the number of characters written without the terminator, or -1
// when the text did not fit (buf then holds its first count - 1 characters)
// or when buf is null or count is 0 (nothing is written).
HOST_BASE_EXPORT int hostFormatToArgs(wchar_t* buf, std::size_t count, const wchar_t* fmt,
                                      const hostfmt::Arg* args, std::size_t n);

template <class... A> std::wstring hostFormat(const wchar_t* fmt, const A&... args)
{
    const hostfmt::Arg a[] = {hostfmt::makeArg(args)..., hostfmt::Arg()};
    return hostFormatArgs(fmt, a, sizeof...(A));
}

template <class... A>
int hostFormatTo(wchar_t* buf, std::size_t count, const wchar_t* fmt, const A&... args)
{
    const hostfmt::Arg a[] = {hostfmt::makeArg(args)..., hostfmt::Arg()};
    return hostFormatToArgs(buf, count, fmt, a, sizeof...(A));
}

// The Windows names of bounded wide formatting, with hostFormatTo's rules:
// on overflow the text is cut (never written past the buffer) and -1 is
// returned. (The Windows library would empty the buffer instead.)
template <std::size_t N, class... A>
int swprintf_s(wchar_t (&buf)[N], const wchar_t* fmt, const A&... args)
{
    return hostFormatTo(buf, N, fmt, args...);
}

template <class... A>
int swprintf_s(wchar_t* buf, std::size_t count, const wchar_t* fmt, const A&... args)
{
    return hostFormatTo(buf, count, fmt, args...);
}

#ifndef _TRUNCATE
#define _TRUNCATE (static_cast<std::size_t>(-1))
#endif

// maxCount: at most this many characters are written (_TRUNCATE: as many as
// fit). Returns -1 when the text was cut.
template <class... A>
int _snwprintf_s(wchar_t* buf, std::size_t count, std::size_t maxCount, const wchar_t* fmt,
                 const A&... args)
{
    std::size_t limit = count;
    if (maxCount != _TRUNCATE && maxCount < count)
        limit = maxCount + 1;
    return hostFormatTo(buf, limit, fmt, args...);
}

#ifndef _stprintf_s
#define _stprintf_s swprintf_s
#endif

#endif // HOST_HOSTFORMAT_H
