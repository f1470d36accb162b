// CellNumberText.cpp - worksheet numbers as the spreadsheet shows them
// under their number formats.
//
// The spreadsheet keeps 15 significant digits of a number and rounds what
// it shows from those, half away from zero: 0.125 under "0%" is 12.5 % and
// shows "13%", 1.005 under "0.00" shows "1.01". Rounding the binary double
// (as printf does, half to even on the exact binary value) would show "12%"
// and "1.00", and multiplying by 100 in binary before rounding moves other
// halves the same way; so the digits are taken once, as decimal text, and
// scaled and rounded as decimal digits.
#include "CellNumberText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "QVTypes.h"

namespace dnx {

namespace {

// A number as decimal digits: value = 0.digits × 10^point.
struct Decimal {
    std::string digits; // no leading zeros; empty for zero
    int point = 0;
};

Decimal decimalOf(double x)
{
    Decimal d;
    if (!(x > 0))
        return d;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", x); // 15 significant digits
    for (const char* p = buf; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            d.digits += *p;
    d.point = std::atoi(std::strchr(buf, 'e') + 1) + 1;
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

// Rounds half away from zero to the given number of decimals.
Decimal rounded(Decimal d, int decimals)
{
    if (d.digits.empty())
        return d;
    long keep = long(d.point) + decimals;
    if (keep >= long(d.digits.size()))
        return d;
    if (keep < 0)
        return Decimal{};
    bool up = d.digits[std::size_t(keep)] >= '5';
    d.digits.resize(std::size_t(keep));
    if (up) {
        std::size_t i = d.digits.size();
        while (i > 0 && d.digits[i - 1] == '9')
            d.digits[--i] = '0';
        if (i == 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.point;
        } else {
            ++d.digits[i - 1];
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty())
        d.point = 0;
    return d;
}

// The digits before the point (empty for none) and the first count after.
std::string integerDigits(const Decimal& d)
{
    if (d.point <= 0)
        return {};
    std::string s = d.digits.substr(0, std::size_t(d.point));
    s.resize(std::size_t(d.point), '0');
    return s;
}

std::string fractionDigits(const Decimal& d, int count)
{
    std::string s;
    for (int i = 0; i < count; ++i) {
        long at = long(d.point) + i;
        s += at >= 0 && at < long(d.digits.size()) ? d.digits[std::size_t(at)] : '0';
    }
    return s;
}

std::wstring generalText(double x)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", x);
    return std::wstring(buf, buf + std::strlen(buf));
}

struct Token {
    enum Kind { Literal, Digit, Point, Comma, Percent, Exponent, General };
    explicit Token(Kind k, wchar_t c = 0, std::wstring t = {}) : kind(k), ch(c), text(std::move(t))
    {
    }
    Kind kind;
    wchar_t ch = 0;    // a digit placeholder: 0, # or ?
    std::wstring text; // a literal
    int expDigits = 0; // an exponent: its digit placeholders
    bool expPlus = false;
};

// The sections of a format, split at the semicolons outside quotes,
// escapes and brackets.
std::vector<std::wstring> sectionsOf(const std::wstring& f)
{
    std::vector<std::wstring> out(1);
    for (std::size_t i = 0; i < f.size(); ++i) {
        wchar_t ch = f[i];
        if (ch == L';') {
            out.emplace_back();
            continue;
        }
        out.back() += ch;
        if ((ch == L'\\' || ch == L'_' || ch == L'*') && i + 1 < f.size()) {
            out.back() += f[++i];
        } else if (ch == L'"' || ch == L'[') {
            wchar_t close = ch == L'"' ? L'"' : L']';
            while (++i < f.size()) {
                out.back() += f[i];
                if (f[i] == close)
                    break;
            }
        }
    }
    return out;
}

// The tokens of a section; false for what this does not draw.
bool tokensOf(const std::wstring& s, std::vector<Token>* out)
{
    bool point = false, digits = false, slash = false;
    auto literal = [&](std::wstring text) {
        if (!out->empty() && out->back().kind == Token::Literal)
            out->back().text += text;
        else
            out->push_back(Token(Token::Literal, 0, std::move(text)));
    };
    for (std::size_t i = 0; i < s.size(); ++i) {
        wchar_t ch = s[i];
        if (ch == L'"') {
            std::size_t end = s.find(L'"', i + 1);
            if (end == std::wstring::npos)
                end = s.size();
            literal(s.substr(i + 1, end - i - 1));
            i = end;
        } else if (ch == L'\\') {
            if (i + 1 < s.size())
                literal(std::wstring(1, s[++i]));
        } else if (ch == L'_') {
            ++i;
            literal(L" ");
        } else if (ch == L'*') {
            ++i; // a fill to the cell's width: nothing in a text
        } else if (ch == L'[') {
            std::size_t end = s.find(L']', i + 1);
            if (end == std::wstring::npos)
                return false;
            std::wstring inside = s.substr(i + 1, end - i - 1);
            i = end;
            if (!inside.empty() && inside[0] == L'$') {
                literal(inside.substr(1, inside.find(L'-') - 1)); // a currency sign
            } else if (inside.empty() || inside[0] == L'<' || inside[0] == L'>' ||
                       inside[0] == L'=' || std::wcschr(L"hHmMsS", inside[0])) {
                return false; // a condition or elapsed time
            }
            // Anything else names a colour.
        } else if (qv::text::startsWithNoCase(std::wstring_view(s).substr(i), L"General")) {
            out->push_back(Token(Token::General));
            i += 6;
        } else if (ch == L'0' || ch == L'#' || ch == L'?') {
            out->push_back(Token(Token::Digit, ch));
            digits = true;
        } else if (ch == L'.' && !point) {
            out->push_back(Token(Token::Point));
            point = true;
        } else if (ch == L',') {
            out->push_back(Token(Token::Comma));
        } else if (ch == L'%') {
            out->push_back(Token(Token::Percent));
        } else if ((ch == L'E' || ch == L'e') && i + 1 < s.size() &&
                   (s[i + 1] == L'+' || s[i + 1] == L'-')) {
            Token t(Token::Exponent);
            t.expPlus = s[i + 1] == L'+';
            i += 2;
            while (i < s.size() && (s[i] == L'0' || s[i] == L'#'))
                ++t.expDigits, ++i;
            --i;
            out->push_back(t);
        } else if (std::wcschr(L"yYmMdDhHsS@", ch) ||
                   qv::text::startsWithNoCase(std::wstring_view(s).substr(i), L"AM/PM") ||
                   qv::text::startsWithNoCase(std::wstring_view(s).substr(i), L"A/P")) {
            return false; // dates, times and texts
        } else {
            slash = slash || ch == L'/';
            literal(std::wstring(1, ch));
        }
    }
    return !(slash && digits); // fractions are not drawn
}

} // namespace

bool cellNumberText(double value, const std::wstring& format, std::wstring* out)
{
    if (!std::isfinite(value))
        return false;
    std::vector<std::wstring> sections = sectionsOf(format);
    std::size_t n = std::min<std::size_t>(sections.size(), 3);
    std::size_t pick = 0;
    bool sign = value < 0;
    if (n >= 2 && value < 0) {
        pick = 1;
        sign = false; // the section for negative numbers draws its own sign
    } else if (n >= 3 && value == 0) {
        pick = 2;
    }
    std::vector<Token> tokens;
    if (!tokensOf(sections[pick], &tokens))
        return false;

    // The parts of the number: integer placeholders, a point, fraction
    // placeholders, an exponent.
    int intCount = 0, decimals = 0, percents = 0, thousandScale = 0;
    bool seenPoint = false, grouping = false;
    const Token* exponent = nullptr;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.kind == Token::Digit && !exponent)
            (seenPoint ? decimals : intCount)++;
        else if (t.kind == Token::Point)
            seenPoint = true;
        else if (t.kind == Token::Percent)
            ++percents;
        else if (t.kind == Token::Exponent && !exponent)
            exponent = &t;
    }
    // A comma between integer placeholders groups thousands; commas right
    // after the number's last placeholder divide it by a thousand each;
    // both are drawn as nothing of their own.
    {
        std::size_t lastDigit = tokens.size();
        for (std::size_t i = 0; i < tokens.size() && tokens[i].kind != Token::Exponent; ++i)
            if (tokens[i].kind == Token::Digit)
                lastDigit = i;
        // The run of commas right after it, taken before any of them is
        // turned into nothing below.
        std::size_t trailingEnd = lastDigit + 1;
        while (trailingEnd < tokens.size() && tokens[trailingEnd].kind == Token::Comma)
            ++trailingEnd;
        int placeholdersSeen = 0;
        bool inInteger = true;
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            Token& t = tokens[i];
            if (t.kind == Token::Exponent)
                break;
            if (t.kind == Token::Point)
                inInteger = false;
            if (t.kind == Token::Digit)
                ++placeholdersSeen;
            if (t.kind != Token::Comma || placeholdersSeen == 0)
                continue;
            const bool trailing = lastDigit < i && i < trailingEnd;
            if (trailing) {
                ++thousandScale;
            } else if (inInteger && placeholdersSeen < intCount) {
                grouping = true;
            } else {
                continue; // a comma of its own
            }
            t.kind = Token::Literal;
            t.text.clear();
        }
    }

    Decimal d = decimalOf(std::fabs(value));
    if (!d.digits.empty())
        d.point += 2 * percents - 3 * thousandScale;
    int exp = 0;
    if (exponent && !d.digits.empty()) {
        int k = std::max(intCount, 1);
        bool engineering = k > 1 && intCount > 0 && [&] {
            for (const Token& t : tokens)
                if (t.kind == Token::Digit)
                    return t.ch == L'#';
            return false;
        }();
        auto place = [&](int magnitude) {
            exp = engineering ? int(std::floor(double(magnitude - 1) / k)) * k : magnitude - k;
        };
        place(d.point);
        Decimal m = d;
        m.point -= exp;
        m = rounded(m, decimals);
        if (!engineering && m.point > k) { // 9.99 rounded up to 10.0
            place(d.point + 1);
            m = d;
            m.point -= exp;
            m = rounded(m, decimals);
        }
        d = m;
    } else {
        d = rounded(d, decimals);
    }
    std::string whole = integerDigits(d);
    std::string fraction = fractionDigits(d, decimals);
    if (d.digits.empty())
        sign = false; // nothing left to be negative

    // The fraction's trailing zeros under # and ? placeholders.
    std::wstring frac(fraction.begin(), fraction.end());
    {
        int at = decimals;
        for (auto it = tokens.rbegin(); it != tokens.rend() && at > 0; ++it) {
            if (it->kind != Token::Digit)
                continue;
            --at;
            if (frac[std::size_t(at)] != L'0' || it->ch == L'0')
                break;
            frac[std::size_t(at)] = it->ch == L'?' ? L' ' : L'\x1';
        }
    }

    std::wstring text;
    if (sign)
        text += L'-';
    int intSeen = 0, fracSeen = 0;
    bool afterPoint = false, afterExponent = false;
    auto digitWithGroup = [&](wchar_t ch, long fromRight) {
        text += ch;
        if (grouping && fromRight > 0 && fromRight % 3 == 0 && ch != L' ')
            text += L',';
    };
    for (const Token& t : tokens) {
        switch (t.kind) {
        case Token::Literal:
            text += t.text;
            break;
        case Token::General:
            text += generalText(std::fabs(value));
            break;
        case Token::Percent:
            text += L'%';
            break;
        case Token::Point:
            if (intCount == 0)
                for (std::size_t i = 0; i < whole.size(); ++i)
                    digitWithGroup(wchar_t(whole[i]), long(whole.size() - 1 - i));
            text += L'.';
            afterPoint = true;
            break;
        case Token::Exponent: {
            afterExponent = true;
            text += L'E';
            if (exp < 0)
                text += L'-';
            else if (t.expPlus)
                text += L'+';
            std::wstring e = std::to_wstring(std::abs(exp));
            if (int(e.size()) < t.expDigits)
                e.insert(0, std::size_t(t.expDigits) - e.size(), L'0');
            text += e;
            break;
        }
        case Token::Digit:
            if (afterExponent)
                break;
            if (!afterPoint) {
                long pos = intCount - 1 - intSeen; // from the right
                long len = long(whole.size());
                if (intSeen == 0) // the first placeholder takes the digits beyond them all
                    for (long i = 0; i < len - intCount; ++i)
                        digitWithGroup(wchar_t(whole[std::size_t(i)]), len - 1 - i);
                if (pos < len)
                    digitWithGroup(wchar_t(whole[std::size_t(len - 1 - pos)]), pos);
                else if (t.ch == L'0')
                    digitWithGroup(L'0', pos);
                else if (t.ch == L'?')
                    text += L' ';
                ++intSeen;
            } else {
                wchar_t f = frac[std::size_t(fracSeen++)];
                if (f != L'\x1')
                    text += f;
            }
            break;
        case Token::Comma:
            text += L',';
            break;
        }
    }
    *out = text;
    return true;
}

} // namespace dnx
