// ShortestReal.h - the shortest text that reads back as a double, the same
// text std::to_chars gives, found quickly for the numbers surveys are made of.
//
// Most reals of a survey drawing are coordinates and heights measured to the
// millimetre or a tenth of it: a few decimals. Their digits come from one
// multiplication and one check; the general conversion, several times
// dearer, is left to the others. A drawing's text must not depend on which
// way a number went, so the quick way gives only what std::to_chars gives.
#ifndef HOST_DRAWING_SHORTESTREAL_H
#define HOST_DRAWING_SHORTESTREAL_H

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace host {

// Writes v at p as std::to_chars(p, end, v) does (shortest round trip,
// fixed or scientific, whichever is shorter) and returns the end. p needs
// room for 32 characters.
inline char* shortestReal(char* p, double v)
{
    const double a = v < 0 ? -v : v;
    // From 1 to 1e10, a ten-thousandth is more than fifty times the
    // spacing of doubles. So at most one number of four decimals or fewer
    // reads back as a, it is the one nearest to a (rounding a * 1e4 finds it
    // despite the product's own rounding), and no number of fewer digits
    // reads back as a unless it is that one with its trailing zeros dropped.
    // A whole number ending in zero may be shorter in scientific form
    // (1e+06): left to the general conversion.
    if (a >= 1.0 && a < 1e10) {
        std::uint64_t n = std::uint64_t(a * 1e4 + 0.5);
        if (double(n) / 1e4 == a) {
            int decimals = 4;
            while (decimals > 0 && n % 10 == 0) {
                n /= 10;
                --decimals;
            }
            if (decimals > 0 || n % 10 != 0) {
                // The digits are more than the decimals, as a >= 1; with
                // decimals the fixed form is always the shorter one.
                static constexpr char kPairs[] =
                    "00010203040506070809101112131415161718192021222324"
                    "25262728293031323334353637383940414243444546474849"
                    "50515253545556575859606162636465666768697071727374"
                    "75767778798081828384858687888990919293949596979899";
                char digits[24];
                char* d = digits + sizeof digits;
                for (; n >= 10; n /= 100) {
                    d -= 2;
                    d[0] = kPairs[n % 100 * 2];
                    d[1] = kPairs[n % 100 * 2 + 1];
                }
                if (n)
                    *--d = char('0' + n);
                const long whole = long(digits + sizeof digits - d) - decimals;
                if (v < 0)
                    *p++ = '-';
                for (long i = 0; i < whole; ++i)
                    *p++ = *d++;
                if (decimals > 0) {
                    *p++ = '.';
                    for (int i = 0; i < decimals; ++i)
                        *p++ = *d++;
                }
                return p;
            }
        }
    }
    return std::to_chars(p, p + 32, v).ptr;
}

// Writes v at p as the file holds a real: the shortest text, with ".0"
// after a whole number so that it reads back as a real. v is finite.
inline char* fileReal(char* p, double v)
{
    char* end = shortestReal(p, v);
    for (const char* c = p; c != end; ++c)
        if (*c == '.' || *c == 'e')
            return end;
    end[0] = '.';
    end[1] = '0';
    return end + 2;
}

// A real as the file writes it ("2.5", "1.0", "1e+20"), for messages that
// tell a value: what is not finite is told as it is, "nan", "inf" or
// "-inf", where the writer, which cannot store it, puts 0.
inline std::string realText(double v)
{
    if (!std::isfinite(v))
        return std::isnan(v) ? "nan" : v > 0 ? "inf" : "-inf";
    char buf[40];
    return std::string(buf, fileReal(buf, v));
}

} // namespace host

#endif // HOST_DRAWING_SHORTESTREAL_H
