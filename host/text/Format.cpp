// Format.cpp - the wide-printf formatter.
//
// The format is parsed here, by the Windows rules for wide formats; numbers
// are then rendered by the C library's narrow snprintf with a format we build
// ourselves from the parsed flags, so that their digits, rounding and
// padding are exactly the C library's. Text never goes through the C
// library, which is what keeps "%s" a wide string.
#include "HostFormat.h"

#include "HostText.h"

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

using hostfmt::Arg;

// What a conversion asks of its argument.
enum class Want { Int, UInt, Double, WStr, NStr, WChar, NChar, Ptr, Count };

// Length prefixes. None also stands for I32; Long is l, which is 32 bits on
// Windows but 64 here, so an argument's own width decides.
enum class Len { None, Char, Short, Long, Wide64, LongDouble };

// Hands out the arguments one by one, in the form a conversion asks for.
class Source {
public:
    // Fills the kind and the matching member of out; on false the conversion prints nothing.
    virtual bool fetch(Want want, Len len, Arg& out) = 0;

protected:
    // Protected and not virtual: a source lives on the stack of the function that formats and is
    // not deleted through this base.
    ~Source() = default;
};

class ArraySource final : public Source {
public:
    // Borrows the array, which must outlive the source.
    ArraySource(const Arg* args, std::size_t count) : mArgs(args), mCount(count) {}
    // Ignores what is wanted, since each argument carries its own kind; the renderers check that
    // kind and print kMismatch when it does not fit.
    bool fetch(Want, Len, Arg& out) override
    {
        if (mArgs == nullptr || mNext >= mCount)
            return false;
        out = mArgs[mNext++];
        return true;
    }

private:
    const Arg* mArgs;
    std::size_t mCount;
    std::size_t mNext = 0;
};

// Reads a C argument list by the types the format names, as vswprintf would.
class VaSource final : public Source {
public:
    // Works on a copy, so the caller's list does not advance. The destructor must end that copy,
    // which is why the class cannot be copied.
    explicit VaSource(va_list ap) { va_copy(mAp, ap); }
    ~VaSource() { va_end(mAp); }
    VaSource(const VaSource&) = delete;
    VaSource& operator=(const VaSource&) = delete;

    // A C argument list carries neither types nor a count, so the format alone decides what is
    // read. One wrong conversion also shifts every argument after it.
    bool fetch(Want want, Len len, Arg& out) override
    {
        switch (want) {
        case Want::Int:
        case Want::UInt:
        case Want::Count: {
            // A count is signed because a negative width has a meaning: left alignment.
            bool isSigned = want != Want::UInt;
            out.kind = isSigned ? Arg::Kind::Int : Arg::Kind::UInt;
            if (len == Len::Wide64) {
                out.bits = 64;
                // Unsigned values are stored through i as well while renderInteger reads them
                // through u, so the two members must share storage.
                out.i = va_arg(mAp, long long);
            } else if (len == Len::Long) {
                out.bits = sizeof(long) > 4 ? 64 : 32;
                out.i = va_arg(mAp, long);
            } else {
                // Char and Short arrive here too: the language promotes them to int in a variable
                // argument list, and renderInteger narrows them again.
                out.bits = 32;
                out.i = isSigned ? static_cast<long long>(va_arg(mAp, int))
                                 : static_cast<long long>(va_arg(mAp, unsigned int));
            }
            return true;
        }
        case Want::Double:
            out.kind = Arg::Kind::Double;
            // The type read must match what was passed, so a long double is fetched as such and
            // only then narrowed to the double that Arg holds.
            out.d = len == Len::LongDouble ? static_cast<double>(va_arg(mAp, long double))
                                           : va_arg(mAp, double);
            return true;
        case Want::WStr:
            out.kind = Arg::Kind::WStr;
            out.ws = va_arg(mAp, const wchar_t*);
            return true;
        case Want::NStr:
            out.kind = Arg::Kind::NStr;
            out.ns = va_arg(mAp, const char*);
            return true;
        case Want::WChar:
        case Want::NChar:
            out.kind = Arg::Kind::Int;
            // Characters are passed as int; renderChar narrows the value.
            out.i = va_arg(mAp, int);
            return true;
        case Want::Ptr:
            out.kind = Arg::Kind::Ptr;
            out.p = va_arg(mAp, const void*);
            return true;
        }
        return false;
    }

private:
    va_list mAp;
};

// One parsed conversion. Width is not negative once parsing is done, and 0 means none; precision
// needs -1 for none because 0 is a real request, as in "%.0f".
struct Directive {
    bool left = false, plus = false, space = false, zero = false, alt = false;
    int width = 0;
    int precision = -1; // none
    Len len = Len::None;
    wchar_t conv = 0;
};

// Printed in place of an argument whose kind does not fit the conversion, so that no wrong member
// of Arg is read.
const wchar_t kMismatch[] = L"(?)";

void appendPadded(std::wstring& out, std::wstring_view body, const Directive& s,
                  bool zeroPadAllowed)
{
    std::size_t width = s.width > 0 ? static_cast<std::size_t>(s.width) : 0;
    // Width is a minimum: a body of 3 in a width of 6 gets 3 fill characters, and a longer body is
    // not cut.
    std::size_t fill = width > body.size() ? width - body.size() : 0;
    // Left alignment wins over the zero flag, as zeros after the body would change how it reads.
    if (s.left) {
        out += body;
        out.append(fill, L' ');
    } else {
        out.append(fill, zeroPadAllowed && s.zero ? L'0' : L' ');
        out += body;
    }
}

void appendAscii(std::wstring& out, const std::string& text)
{
    std::size_t at = out.size();
    out.resize(at + text.size());
    for (unsigned char c : text)
        out[at++] = static_cast<wchar_t>(c);
}

// The C library's rendering of one number; directive holds "*.*" for the width
// and the precision, which are passed as arguments.
#pragma GCC diagnostic push
// The format is built by renderNumber from parsed flags and a fixed
// conversion letter; no outside text reaches it.
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
template <class T>
std::string cRender(const std::string& directive, int width, int precision, T value)
{
    // Most numbers fit the stack buffer; only huge widths take the second pass.
    char stack[128];
    // snprintf returns the full length even when it had to cut: a width of 200 gives n = 200, and
    // the second pass uses a buffer of 201.
    int n = std::snprintf(stack, sizeof stack, directive.c_str(), width, precision, value);
    // Zero is a valid result too: the value 0 with precision 0 prints no digits.
    if (n <= 0)
        return {};
    if (static_cast<std::size_t>(n) < sizeof stack)
        return std::string(stack, static_cast<std::size_t>(n));
    std::string buf(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(buf.data(), buf.size(), directive.c_str(), width, precision, value);
    buf.resize(static_cast<std::size_t>(n));
    return buf;
}
#pragma GCC diagnostic pop

// Rebuilds the flags in a fixed order, each once however often it was written: "%08.3f" becomes
// "%0*.*f" with 8 and 3 passed beside it. A precision of -1 passed this way counts as none in C.
std::string cDirective(const Directive& s, const char* length, char conv)
{
    std::string directive = "%";
    if (s.left)
        directive += '-';
    if (s.plus)
        directive += '+';
    if (s.space)
        directive += ' ';
    if (s.zero)
        directive += '0';
    if (s.alt)
        directive += '#';
    directive += "*.*";
    directive += length;
    directive += conv;
    return directive;
}

bool isNumber(const Arg& a)
{
    return a.kind == Arg::Kind::Int || a.kind == Arg::Kind::UInt;
}

void renderInteger(std::wstring& out, const Directive& s, const Arg& a)
{
    if (!isNumber(a)) {
        appendPadded(out, kMismatch, s, false);
        return;
    }
    // An argument that says it is 64 bits wide is printed whole even without a prefix: 5000000000
    // from an argument array under "%d" stays 5000000000 instead of becoming 705032704.
    bool wide = a.bits > 32 || s.len == Len::Wide64;
    char conv = static_cast<char>(s.conv == L'i' ? L'd' : s.conv);
    if (conv == 'd') {
        long long v = a.i;
        // The prefixes h and hh cut the value as C does: 70000 under "%hd" prints 4464, and 200
        // under "%hhd" prints -56.
        if (s.len == Len::Char)
            v = static_cast<signed char>(v);
        else if (s.len == Len::Short)
            v = static_cast<short>(v);
        else if (!wide)
            v = static_cast<int>(v);
        // Always rendered as long long, since v has been brought to its proper range and sign
        // already.
        appendAscii(out, cRender(cDirective(s, "ll", 'd'), s.width, s.precision, v));
        return;
    }
    // A negative int is sign-extended in 64 bits; the mask brings it back, so -1 under "%x" prints
    // ffffffff and not sixteen f's.
    unsigned long long u = a.u;
    if (s.len == Len::Char)
        u &= 0xFFu;
    else if (s.len == Len::Short)
        u &= 0xFFFFu;
    else if (!wide)
        u &= 0xFFFFFFFFu;
    appendAscii(out, cRender(cDirective(s, "ll", conv), s.width, s.precision, u));
}

void renderDouble(std::wstring& out, const Directive& s, const Arg& a)
{
    // An integer is not converted to double here; it prints as a mismatch.
    if (a.kind != Arg::Kind::Double) {
        appendPadded(out, kMismatch, s, false);
        return;
    }
    appendAscii(out,
                cRender(cDirective(s, "", static_cast<char>(s.conv)), s.width, s.precision, a.d));
}

// Goes by the argument's kind, not by the letter, so a narrow string from an argument array prints
// correctly under "%s" too.
void renderText(std::wstring& out, const Directive& s, const Arg& a)
{
    // Owns the converted characters that text views, so it has to live until appendPadded has run.
    std::wstring converted;
    std::wstring_view text;
    // Tested before any view is built, since a view of a null pointer is undefined. A number 0
    // counts as null, which covers a null passed as a plain 0.
    bool isNull = (a.kind == Arg::Kind::WStr && a.ws == nullptr) ||
                  (a.kind == Arg::Kind::NStr && a.ns == nullptr) ||
                  (a.kind == Arg::Kind::Ptr && a.p == nullptr) || (isNumber(a) && a.i == 0);
    if (isNull) {
        text = L"(null)";
    } else if (a.kind == Arg::Kind::WStr) {
        // A length of -1 marks a terminated string; any other length is taken as given, NULs
        // included.
        text = a.len == static_cast<std::size_t>(-1) ? std::wstring_view(a.ws)
                                                     : std::wstring_view(a.ws, a.len);
    } else if (a.kind == Arg::Kind::NStr) {
        std::string_view bytes = a.len == static_cast<std::size_t>(-1)
                                     ? std::string_view(a.ns)
                                     : std::string_view(a.ns, a.len);
        converted = hostAnsiToWideLossy(bytes);
        text = converted;
    } else {
        text = kMismatch;
    }
    // Precision counts wide characters, after conversion, and also cuts the replacement texts: a
    // null under "%.3s" prints "(nu".
    if (s.precision >= 0 && text.size() > static_cast<std::size_t>(s.precision))
        text = text.substr(0, static_cast<std::size_t>(s.precision));
    appendPadded(out, text, s, true);
}

void renderChar(std::wstring& out, const Directive& s, const Arg& a, bool narrow)
{
    if (!isNumber(a)) {
        appendPadded(out, kMismatch, s, false);
        return;
    }
    // Stays empty for a NUL character, which therefore adds nothing but its padding: "%3c" with 0
    // prints three spaces.
    std::wstring text;
    if (narrow) {
        char byte = static_cast<char>(a.i);
        if (byte != 0)
            text = hostAnsiToWideLossy(std::string_view(&byte, 1));
    } else if (a.i != 0) {
        text = static_cast<wchar_t>(a.i);
    }
    appendPadded(out, text, s, true);
}

void renderPointer(std::wstring& out, const Directive& s, const Arg& a)
{
    unsigned long long v = 0;
    if (a.kind == Arg::Kind::Ptr)
        v = reinterpret_cast<std::uintptr_t>(a.p);
    else if (a.kind == Arg::Kind::WStr)
        v = reinterpret_cast<std::uintptr_t>(a.ws);
    else if (a.kind == Arg::Kind::NStr)
        v = reinterpret_cast<std::uintptr_t>(a.ns);
    else if (isNumber(a))
        v = a.u;
    else {
        appendPadded(out, kMismatch, s, false);
        return;
    }
    // Windows prints a pointer as 16 upper-case hexadecimal digits.
    std::wstring digits;
    // A precision of -1 counts as none; a real one would make C ignore the 0 flag. The value
    // 0x1234 gives 0000000000001234.
    appendAscii(digits, cRender("%0*.*llX", 16, -1, v));
    // The 16 digits are complete, so a larger width fills with spaces even when the zero flag is
    // set.
    appendPadded(out, digits, s, false);
}

// Parses a width or precision written as digits; stops at the first
// non-digit. Caps absurd values so that "%99999999d" cannot exhaust memory.
int parseNumber(const wchar_t*& p)
{
    long long v = 0;
    while (*p >= L'0' && *p <= L'9') {
        v = v * 10 + (*p - L'0');
        // Capping inside the loop keeps v small enough never to overflow, however many digits
        // follow.
        if (v > 1000000)
            v = 1000000;
        ++p;
    }
    return static_cast<int>(v);
}

// A missing or non-numeric argument counts as 0. The bounds match those of parseNumber, and they
// also let the caller negate a negative width without overflow.
int fetchCount(Source& src)
{
    Arg a;
    if (!src.fetch(Want::Count, Len::None, a) || !isNumber(a))
        return 0;
    long long v = a.i;
    if (v > 1000000)
        v = 1000000;
    if (v < -1000000)
        v = -1000000;
    return static_cast<int>(v);
}

// One pass over the format: literal text is copied, and each conversion is parsed into a
// Directive, given its argument by src and handed to a renderer. All output is appended to out.
void formatEngine(std::wstring& out, const wchar_t* fmt, Source& src)
{
    if (fmt == nullptr)
        return;
    const wchar_t* p = fmt;
    while (*p) {
        if (*p != L'%') {
            const wchar_t* run = p;
            while (*p && *p != L'%')
                ++p;
            out.append(run, static_cast<std::size_t>(p - run));
            continue;
        }
        // Remembers the percent sign so that an unknown or cut-off conversion can be copied as
        // written.
        const wchar_t* start = p++;
        if (*p == L'%') {
            out += L'%';
            ++p;
            continue;
        }
        Directive s;
        // Flags may come in any order and repeat. A 0 is a flag only here, before the width:
        // "%08d" is the zero flag with width 8.
        for (;; ++p) {
            if (*p == L'-')
                s.left = true;
            else if (*p == L'+')
                s.plus = true;
            else if (*p == L' ')
                s.space = true;
            else if (*p == L'0')
                s.zero = true;
            else if (*p == L'#')
                s.alt = true;
            else
                break;
        }
        // The order of fetching matters: width, then precision, then the value, as the caller
        // passed them.
        if (*p == L'*') {
            ++p;
            s.width = fetchCount(src);
            // A negative width from an argument means left alignment: -8 becomes the left flag and
            // width 8.
            if (s.width < 0) {
                s.left = true;
                s.width = -s.width;
            }
        } else {
            s.width = parseNumber(p);
        }
        if (*p == L'.') {
            ++p;
            if (*p == L'*') {
                ++p;
                s.precision = fetchCount(src);
                if (s.precision < 0)
                    s.precision = -1;
            } else {
                s.precision = parseNumber(p);
            }
        }
        // Length prefixes; 'w' and 'l' make characters and strings wide, 'h'
        // makes them narrow.
        int wideness = 0; // -1 narrow, +1 wide
        // Two-letter prefixes are tested before single ones, or the second letter would be taken
        // for the conversion. Each && stops at the terminator, so looking ahead does not leave the
        // format.
        if (p[0] == L'h' && p[1] == L'h') {
            s.len = Len::Char;
            p += 2;
        } else if (*p == L'h') {
            s.len = Len::Short;
            wideness = -1;
            ++p;
        } else if ((p[0] == L'l' && p[1] == L'l') || *p == L'q') {
            s.len = Len::Wide64;
            p += *p == L'q' ? 1 : 2;
        } else if (*p == L'l') {
            s.len = Len::Long;
            wideness = 1;
            ++p;
        } else if (*p == L'w') {
            // Affects only characters and strings; len stays None, so an integer keeps its default
            // size.
            wideness = 1;
            ++p;
        } else if (*p == L'L') {
            s.len = Len::LongDouble;
            ++p;
        } else if (*p == L'j' || *p == L'z' || *p == L't') {
            s.len = Len::Wide64;
            ++p;
        } else if (p[0] == L'I' && p[1] == L'6' && p[2] == L'4') {
            s.len = Len::Wide64;
            p += 3;
        } else if (p[0] == L'I' && p[1] == L'3' && p[2] == L'2') {
            // Only skipped, since None already stands for 32 bits.
            p += 3;
        } else if (*p == L'I') {
            s.len = Len::Wide64; // pointer-sized
            ++p;
        }
        s.conv = *p;
        if (s.conv == 0) {
            out += start; // a cut-off conversion stays as written
            return;
        }
        ++p;
        // A conversion without an argument left prints nothing.
        Arg a;
        // Fetches into a with the parsed length; each case below renders only when this succeeds.
        auto take = [&](Want w) { return src.fetch(w, s.len, a); };
        switch (s.conv) {
        case L'd':
        case L'i':
            if (take(Want::Int))
                renderInteger(out, s, a);
            break;
        case L'u':
        case L'o':
        case L'x':
        case L'X':
            if (take(Want::UInt))
                renderInteger(out, s, a);
            break;
        case L'e':
        case L'E':
        case L'f':
        case L'F':
        case L'g':
        case L'G':
        case L'a':
        case L'A':
            if (take(Want::Double))
                renderDouble(out, s, a);
            break;
        case L's':
            // "%s" is wide unless h makes it narrow, while "%S" below is narrow unless l or w
            // makes it wide.
            if (take(wideness < 0 ? Want::NStr : Want::WStr))
                renderText(out, s, a);
            break;
        case L'S':
            if (take(wideness > 0 ? Want::WStr : Want::NStr))
                renderText(out, s, a);
            break;
        case L'c':
            if (take(wideness < 0 ? Want::NChar : Want::WChar))
                renderChar(out, s, a, wideness < 0);
            break;
        case L'C':
            // The last argument must agree with the fetch: without a prefix "%C" is narrow, hence
            // <= 0 here and < 0 for "%c".
            if (take(wideness > 0 ? Want::WChar : Want::NChar))
                renderChar(out, s, a, wideness <= 0);
            break;
        case L'p':
            if (take(Want::Ptr))
                renderPointer(out, s, a);
            break;
        case L'n':
            take(Want::Ptr); // never written through: the count is not stored
            break;
        default:
            // Copies everything from the percent sign through the letter and takes no value
            // argument: "%5y" prints as "%5y".
            out.append(start, static_cast<std::size_t>(p - start));
            break;
        }
    }
}

// Returns the length without the terminator, or -1 when the text was cut or there is no buffer.
// With a count of 4, "abc" returns 3, while "abcd" leaves "abc" and returns -1.
int copyBounded(wchar_t* buf, std::size_t count, const std::wstring& text)
{
    if (buf == nullptr || count == 0)
        return -1;
    if (text.size() < count) {
        std::wmemcpy(buf, text.data(), text.size());
        buf[text.size()] = L'\0';
        return static_cast<int>(text.size());
    }
    std::wmemcpy(buf, text.data(), count - 1);
    buf[count - 1] = L'\0';
    return -1;
}

} // namespace

std::wstring hostFormatArgs(const wchar_t* fmt, const hostfmt::Arg* args, std::size_t count)
{
    std::wstring out;
    ArraySource src(args, count);
    formatEngine(out, fmt, src);
    return out;
}

// The caller still owns ap and must end it; the list is read through a copy.
std::wstring hostFormatV(const wchar_t* fmt, va_list ap)
{
    std::wstring out;
    VaSource src(ap);
    formatEngine(out, fmt, src);
    return out;
}

int hostFormatToArgs(wchar_t* buf, std::size_t count, const wchar_t* fmt, const hostfmt::Arg* args,
                     std::size_t n)
{
    // The text is formatted in full before buf is written, so an argument may point into buf.
    return copyBounded(buf, count, hostFormatArgs(fmt, args, n));
}
