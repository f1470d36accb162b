// NezFields.h - the fields of a line of a coordinate list, shared by the
// reading of a line (NezLine.cpp) and the vote over a list's lines
// (NezLayoutVote.cpp): separators, comments and notes, quoted fields, the
// kinds of line a comma or a decimal comma makes, the numbers and the code,
// and what a line's fields allow (LineShape).
#ifndef SITE_NEZFIELDS_H
#define SITE_NEZFIELDS_H

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "PlainNumber.h"
#include "PointFileText.h"

namespace site::nezfields {

// A NUL is a blank: programs that write fixed-width fields pad them with
// NULs ("PEG\0\0\0"), which no layer name or code holds.
template <class Char> bool isBlankSep(Char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == 0;
}

template <class Char> bool isSep(Char c)
{
    return c <= ',' && (isBlankSep(c) || c == ',');
}

template <class Char> bool isDigit(Char c)
{
    return static_cast<unsigned>(c - '0') <= 9u;
}

template <class Char> bool isCommentLine(std::basic_string_view<Char> line)
{
    if (line.empty())
        return false;
    const Char first = line[0];
    if (first == '/' || first == ';')
        return true;
    if (first != '$' || line.size() < 5)
        return false;
    const char* gis = "$GIS=";
    for (std::size_t k = 1; k < 5; ++k) {
        Char c = line[k];
        if (c >= 'a' && c <= 'z')
            c = static_cast<Char>(c - 'a' + 'A');
        if (c != gis[k])
            return false;
    }
    return true;
}

// Where the note begins: the first '~' outside a field in double quotes. A
// quote that no quote closes on the line is an ordinary character.
template <class Char> std::size_t noteStart(std::basic_string_view<Char> line)
{
    constexpr std::size_t npos = std::basic_string_view<Char>::npos;
    bool fieldStart = true;
    std::size_t quote = npos; // the opening quote of the field being read
    for (std::size_t i = 0; i < line.size(); ++i) {
        const Char c = line[i];
        if (quote != npos) {
            if (c == '"') {
                if (i + 1 < line.size() && line[i + 1] == '"')
                    ++i;
                else
                    quote = npos;
            }
            continue;
        }
        if (c == '~')
            return i;
        if (c == '"' && fieldStart) {
            quote = i;
            fieldStart = false;
            continue;
        }
        fieldStart = isSep(c);
    }
    return quote == npos ? npos : line.find(Char('~'), quote);
}

// Fields in double quotes without them: "" in one stands for a quote, and
// what follows its closing quote up to the next separator is kept as it
// stands. Separators and unquoted fields are kept as they stand.
template <class Char> std::basic_string<Char> unquoted(std::basic_string_view<Char> text)
{
    std::basic_string<Char> out;
    out.reserve(text.size());
    bool fieldStart = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const Char c = text[i];
        if (c == '"' && fieldStart) {
            std::size_t j = i + 1;
            std::basic_string<Char> inside;
            for (; j < text.size(); ++j) {
                if (text[j] != '"') {
                    inside += text[j];
                } else if (j + 1 < text.size() && text[j + 1] == '"') {
                    inside += Char('"');
                    ++j;
                } else {
                    break;
                }
            }
            if (j < text.size()) {
                out += inside;
                i = j;
                fieldStart = false;
                continue;
            }
        }
        out += c;
        fieldStart = isSep(c);
    }
    return out;
}

// The quote that closes a field whose quote opens at open ("" inside it
// stands for one quote); the line's size when none closes it.
template <class Char> std::size_t closingQuote(std::basic_string_view<Char> line, std::size_t open)
{
    for (std::size_t j = open + 1; j < line.size(); ++j) {
        if (line[j] != '"')
            continue;
        if (j + 1 < line.size() && line[j + 1] == '"')
            ++j;
        else
            return j;
    }
    return line.size();
}

// The first fields of a line (a number, three coordinates and one more),
// where each lies, and how many fields the line has.
template <class Char> struct FirstFields {
    static constexpr std::size_t kMax = 5;
    std::size_t count = 0; // fields kept, at most kMax
    std::size_t total = 0; // fields of the line
    std::size_t begin[kMax] = {}, end[kMax] = {};
    bool quoted[kMax] = {};
    bool commas = false; // a comma separates fields
    // Counts a field of the line at [b, e), kept when among the first kMax.
    void keep(std::size_t b, std::size_t e, bool isQuoted)
    {
        if (count < kMax) {
            begin[count] = b;
            end[count] = e;
            quoted[count] = isQuoted;
            ++count;
        }
        ++total;
    }
    // Field k as it stands in the line, quotes included.
    std::basic_string_view<Char> raw(std::basic_string_view<Char> line, std::size_t k) const
    {
        return line.substr(begin[k], end[k] - begin[k]);
    }
    // Field k as the file means it: a quoted field without its quotes. One
    // with text after its closing quote ("3000"003000) stays as it stands:
    // the text glued to it would make another number of it.
    std::basic_string_view<Char> text(std::basic_string_view<Char> line, std::size_t k,
                                      std::basic_string<Char>& storage) const
    {
        const std::basic_string_view<Char> field = raw(line, k);
        if (!quoted[k] || closingQuote(field, 0) + 1 != field.size())
            return field;
        storage = unquoted(field);
        return storage;
    }
};

// The fields after the first: a line read without its first cell.
template <class Char> FirstFields<Char> withoutFirst(const FirstFields<Char>& f)
{
    FirstFields<Char> out;
    out.commas = f.commas;
    for (std::size_t k = 1; k < f.count; ++k)
        out.keep(f.begin[k], f.end[k], f.quoted[k]);
    out.total = f.total > 0 ? f.total - 1 : 0;
    return out;
}

// Calls visit(run) for each run of characters between runs of gaps in
// text, in order, until visit returns false.
template <class Char, class Gap, class Visit>
void forEachRun(std::basic_string_view<Char> text, Gap isGap, Visit&& visit)
{
    std::size_t i = 0;
    for (;;) {
        while (i < text.size() && isGap(text[i]))
            ++i;
        if (i >= text.size())
            return;
        const std::size_t b = i;
        while (i < text.size() && !isGap(text[i]))
            ++i;
        if (!visit(text.substr(b, i - b)))
            return;
    }
}

// Splits a line into fields. Empty fields stand where a comma follows a
// comma, or a tab a tab without a comma in between (a comma and the tabs
// beside it are one separator), where a comma begins the line, and where a
// tab begins a line that holds another ("<TAB>5311.500<TAB>3241.750": its
// first cell is empty): the cells of a spreadsheet keep their columns.
// Blanks only separate. Where commas may stand inside numbers (a line with
// a number written with a decimal comma, decimalCommaScan), commas separate
// nothing.
template <class Char>
FirstFields<Char> firstFields(std::basic_string_view<Char> line, bool commasSeparate = true)
{
    auto sep = [commasSeparate](Char c) { return commasSeparate ? isSep(c) : isBlankSep(c); };
    FirstFields<Char> f;
    const std::size_t n = line.size();
    std::size_t i = 0;
    bool first = true;
    for (;;) {
        std::size_t commas = 0, tabs = 0;
        while (i < n && sep(line[i])) {
            commas += line[i] == ',' ? 1 : 0;
            tabs += line[i] == '\t' ? 1 : 0;
            ++i;
        }
        f.commas = f.commas || commas > 0;
        if (i >= n)
            break;
        std::size_t empties = 0;
        if (commas > 0)
            empties = first ? commas : commas - 1;
        else if (!first && tabs > 1)
            empties = tabs - 1;
        else if (first && tabs > 0 && line.find(Char('\t'), i) != line.npos)
            empties = tabs;
        for (; empties > 0; --empties)
            f.keep(i, i, false);
        const std::size_t b = i;
        bool quoted = false;
        if (line[i] == '"') {
            if (const std::size_t j = closingQuote(line, i); j < n) {
                quoted = true;
                i = j + 1;
            }
        }
        while (i < n && !sep(line[i]))
            ++i;
        f.keep(b, i, quoted);
        first = false;
    }
    return f;
}

// The pieces of a line between its separators sep (commas, or tabs) outside
// double quotes, each without the blanks around it: visit(begin, end,
// quoted) for each, quoted when the piece opens with a quote that closes on
// the line. Returns whether the line holds such a separator.
template <class Char, class Visit>
bool forEachPiece(std::basic_string_view<Char> line, Char sep, Visit&& visit)
{
    auto around = [sep](Char c) { return c != sep && isBlankSep(c); };
    const std::size_t n = line.size();
    std::size_t i = 0;
    bool separated = false;
    for (;;) {
        std::size_t b = i;
        while (b < n && around(line[b]))
            ++b;
        std::size_t e = b;
        bool quoted = false;
        if (b < n && line[b] == '"') {
            if (const std::size_t j = closingQuote(line, b); j < n) {
                quoted = true;
                e = j + 1;
            }
        }
        while (e < n && line[e] != sep)
            ++e;
        std::size_t end = e;
        while (end > b && around(line[end - 1]))
            --end;
        visit(b, end, quoted);
        if (e >= n)
            return separated;
        separated = true;
        i = e + 1;
    }
}

// Whether three fields in a row that blanks and tabs separate begin text, or
// follow its first field: text holds a point by itself.
template <class Char> bool holdsPoint(std::basic_string_view<Char> text)
{
    bool number[4] = {};
    std::size_t k = 0;
    forEachRun(text, isBlankSep<Char>, [&](std::basic_string_view<Char> field) {
        double probe = 0.0;
        number[k++] = qv::text::readPlainNumber(field, probe);
        return k < 4;
    });
    return (number[0] && number[1] && number[2]) || (number[1] && number[2] && number[3]);
}

// Whether a field is a number whose thousands the character sep may part
// and whose decimals the character point begins ("5.210,500": sep '.' and
// point ','; "1,002.500": sep ',' and point '.'): a sign at the most,
// digits (one to three before a sep), then each sep followed by three
// digits, then the point and its digits. The number of seps and of
// decimals (-1 without the point).
template <class Char>
bool isGroupedNumber(std::basic_string_view<Char> t, Char sep, Char point, int& groups,
                     int& decimals)
{
    const std::size_t n = t.size();
    std::size_t i = n > 0 && (t[0] == '+' || t[0] == '-') ? 1 : 0;
    const std::size_t digits = i;
    while (i < n && isDigit(t[i]))
        ++i;
    if (i == digits || (i < n && t[i] == sep && i - digits > 3))
        return false;
    groups = 0;
    while (i < n && t[i] == sep) {
        const std::size_t group = ++i;
        while (i < n && isDigit(t[i]))
            ++i;
        if (i - group != 3)
            return false;
        ++groups;
    }
    decimals = -1;
    if (i < n && t[i] == point) {
        const std::size_t first = ++i;
        while (i < n && isDigit(t[i]))
            ++i;
        decimals = static_cast<int>(i - first);
    }
    return i == n;
}

// Whether a field is a number written with a decimal comma: digits, one
// comma and digits, a sign before them at the most ("5210,5", "-0,25"),
// and points between the thousands before the comma ("5.210,500").
template <class Char> bool isDecimalCommaNumber(std::basic_string_view<Char> t)
{
    int groups = 0, decimals = 0;
    return isGroupedNumber(t, Char('.'), Char(','), groups, decimals) && decimals > 0;
}

// Whether a field is a number written with thousands commas and a decimal
// point after them, or two of them at least ("1,002.500", "-1,234,567").
// "1,002" alone may be a decimal comma, and is not one.
template <class Char> bool isThousandsNumber(std::basic_string_view<Char> t)
{
    int groups = 0, decimals = 0;
    return isGroupedNumber(t, Char(','), Char('.'), groups, decimals) && groups > 0 &&
           (decimals >= 0 || groups >= 2);
}

// The number a field's text holds: a plain decimal number, or, where the
// field was in double quotes, one written with thousands commas
// ("\"1,002.500\"", as the thousands message asks a list to write it).
template <class Char> bool numberIn(std::basic_string_view<Char> text, bool quoted, double& value)
{
    if (qv::text::readPlainNumber(text, value))
        return true;
    if (!quoted || !isThousandsNumber(text))
        return false;
    std::basic_string<Char> plain;
    for (const Char c : text)
        if (c != ',')
            plain += c;
    return qv::text::readPlainNumber(std::basic_string_view<Char>(plain), value);
}

// The number field k holds (numberIn).
template <class Char>
bool fieldNumber(std::basic_string_view<Char> line, const FirstFields<Char>& f, std::size_t k,
                 double& value)
{
    std::basic_string<Char> storage;
    return numberIn(f.text(line, k, storage), f.quoted[k], value);
}

// Whether a line is a list of its separators sep (commas, or tabs) whose
// fields hold blanks: "CP 1,5310.250,3240.500,51.300", "101 1,5310.250,..."
// (a name of two numbers), a spreadsheet's "CP 1<TAB>5310.250<TAB>3240.500
// <TAB>51.300<TAB>PEG". Its fields lie between the separators, blanks inside
// included: a blank inside a coordinate ("3 240.500") leaves the line
// without one, never with part of it. The line holds the separator outside
// double quotes, a field outside double quotes holds a blank, and the text
// of its first field holds no point by itself: where it does, "A1 1 2 3 MH
// note,2", blanks separate the line's coordinates and the separator stands
// in its code ("<TAB>1 5310.250 3240.500 51.300": a tab indents it). A list
// whose fields hold no blank splits alike both ways.
template <class Char> bool isListWithBlanks(std::basic_string_view<Char> line, Char sep)
{
    if (line.find(sep) == line.npos)
        return false;
    bool blankInside = false;
    std::size_t firstBegin = line.npos, firstEnd = line.npos;
    const bool separated = forEachPiece(line, sep, [&](std::size_t b, std::size_t e, bool quoted) {
        if (firstBegin == line.npos && e > b) {
            firstBegin = b;
            firstEnd = e;
        }
        if (!quoted && !blankInside)
            for (std::size_t i = b; i < e && !blankInside; ++i)
                blankInside = isBlankSep(line[i]);
    });
    return separated && blankInside &&
           (firstBegin == line.npos || !holdsPoint(line.substr(firstBegin, firstEnd - firstBegin)));
}

// The fields of a list whose fields hold blanks (isListWithBlanks): the
// pieces between its separators sep. A piece that is empty is an empty
// field, but not at the end of the line, as in firstFields.
template <class Char> FirstFields<Char> listFields(std::basic_string_view<Char> line, Char sep)
{
    FirstFields<Char> f;
    f.commas = sep == ',';
    std::size_t empties = 0;
    forEachPiece(line, sep, [&](std::size_t b, std::size_t e, bool quoted) {
        if (b == e) {
            ++empties;
            return;
        }
        for (; empties > 0; --empties)
            f.keep(b, b, false);
        f.keep(b, e, quoted);
    });
    return f;
}

// What the first four fields of a line that blanks, tabs or semicolons
// separate say of decimal commas ("1<TAB>5210,5<TAB>3120,25<TAB>44,1",
// "1;5311,250;3241,500;51,300;PEG"): the first number written with one
// among them, and whether semicolons separate them. None where a field
// before it holds a comma otherwise ("1,5310.250,...", "9.75,X"): the
// line's commas are separators.
template <class Char> struct DecimalCommaScan {
    std::basic_string_view<Char> first;
    bool semicolons = false;
};

template <class Char> DecimalCommaScan<Char> decimalCommaScan(std::basic_string_view<Char> line)
{
    DecimalCommaScan<Char> out;
    std::basic_string_view<Char> found;
    bool commasSeparate = false;
    int fields = 0;
    std::size_t scanned = 0;
    forEachRun(
        line, [](Char c) { return isBlankSep(c) || c == ';'; },
        [&](std::basic_string_view<Char> t) {
            if (++fields > 4)
                return false;
            scanned = static_cast<std::size_t>(t.data() - line.data()) + t.size();
            if (found.empty() && t.find(Char(',')) != t.npos) {
                commasSeparate = !isDecimalCommaNumber(t);
                found = t;
            }
            return !commasSeparate;
        });
    if (fields >= 2 && !commasSeparate && !found.empty()) {
        out.first = found;
        out.semicolons = line.substr(0, scanned).find(Char(';')) != line.npos;
    }
    return out;
}

// A line's fields by the kind of line it is (readNezLine): a list whose
// fields hold blanks between its commas or its tabs, a line where commas
// stand inside numbers, or any other line; or none, for a line whose fields
// semicolons separate, written with decimal commas (decimalComma names the
// first such number), which no layout reads.
template <class Char> struct SplitLine {
    FirstFields<Char> f;
    std::basic_string_view<Char> decimalComma;
};

template <class Char> SplitLine<Char> splitLine(std::basic_string_view<Char> line)
{
    SplitLine<Char> out;
    const DecimalCommaScan<Char> scan = decimalCommaScan(line);
    if (scan.semicolons) {
        out.decimalComma = scan.first;
        return out;
    }
    if (scan.first.empty() && isListWithBlanks(line, Char(',')))
        out.f = listFields(line, Char(','));
    else if (isListWithBlanks(line, Char('\t')))
        out.f = listFields(line, Char('\t'));
    else
        out.f = firstFields(line, scan.first.empty());
    return out;
}

// The first field that a point in the layout reads as a coordinate or its
// elevation (numbered: fields 1 to 3; unnumbered: 0 to 2; undecided: either)
// and that holds a number written with a decimal comma; empty when none
// does. The point number and the code are text, whatever they look like.
template <class Char>
std::basic_string_view<Char> decimalCommaAt(std::basic_string_view<Char> line,
                                            const FirstFields<Char>& f, NezLayout layout)
{
    const std::size_t from = layout == NezLayout::Numbered ? 1 : 0;
    const std::size_t to = layout == NezLayout::Unnumbered ? 3 : 4;
    for (std::size_t k = from; k < to && k < f.count; ++k) {
        std::basic_string_view<Char> field = f.raw(line, k);
        if (f.quoted[k] && field.size() >= 2 && field.back() == '"')
            field = field.substr(1, field.size() - 2);
        if (isDecimalCommaNumber(field))
            return field;
    }
    return {};
}

// Digits after the decimal point of a number; -1 when it has no point.
template <class Char> int pointDecimals(std::basic_string_view<Char> field)
{
    std::size_t i = 0;
    while (i < field.size() && field[i] != '.')
        ++i;
    if (i == field.size())
        return -1;
    int n = 0;
    for (++i; i < field.size() && isDigit(field[i]); ++i)
        ++n;
    return n;
}

// The code: the rest of the line from `from` up to the note, without the
// blanks, tabs, commas and line ends around it.
template <class Char>
std::basic_string_view<Char> codeAfter(std::basic_string_view<Char> line, std::size_t from)
{
    std::basic_string_view<Char> rest = line.substr(std::min(from, line.size()));
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '~' || rest[i] == '"') {
            rest = rest.substr(0, rest[i] == '~' ? i : noteStart(rest));
            break;
        }
    }
    auto isAround = [](Char c) { return c <= ',' && (isBlankSep(c) || c == '\r' || c == ','); };
    std::size_t b = 0, e = rest.size();
    while (b < e && isAround(rest[b]))
        ++b;
    while (e > b && isAround(rest[e - 1]))
        --e;
    return rest.substr(b, e - b);
}

// The rest of a code after its first n fields when they are numbers.
template <class Char>
std::basic_string_view<Char> afterNumbers(std::basic_string_view<Char> text, int n, int* counted)
{
    std::size_t i = 0;
    int k = 0;
    for (; k < n; ++k) {
        std::size_t j = i;
        while (j < text.size() && isSep(text[j]))
            ++j;
        const std::size_t b = j;
        while (j < text.size() && !isSep(text[j]))
            ++j;
        double probe = 0.0;
        if (b == j || !qv::text::readPlainNumber(text.substr(b, j - b), probe))
            break;
        i = j;
    }
    if (counted)
        *counted = k;
    return text.substr(i);
}

// Whether text, a code, holds what a further record would: two numbers at
// its start ("02,28,259,33", "90.1234,271.5012,PEG"), or three in a row
// anywhere ("MH P12 101.5 201.5 31.0", a line end lost between two
// points). A code of one number, or of a word and a number or two
// ("MH 2"), is a code; so is one number written with a decimal comma
// ("1,5"), which is one value and not two.
template <class Char> bool holdsRecord(std::basic_string_view<Char> text)
{
    std::size_t field = 0;
    int run = 0;
    bool record = false;
    auto value = [&](bool number) {
        run = number ? run + 1 : 0;
        ++field;
        record = run == 3 || (run == 2 && field == 2);
        return !record;
    };
    forEachRun(text, isBlankSep<Char>, [&](std::basic_string_view<Char> word) {
        if (isDecimalCommaNumber(word))
            return value(true);
        forEachRun(word, isSep<Char>, [&](std::basic_string_view<Char> t) {
            double probe = 0.0;
            return value(qv::text::readPlainNumber(t, probe));
        });
        return !record;
    });
    return record;
}

// The first field of a line: a word, an empty cell, or a number without or
// with a decimal point.
enum class FirstField { Word, Empty, Whole, Decimal };

// What a line's fields allow: the layouts in which it gives a point, or a
// point without elevation, and what its first field is.
struct LineShape {
    FirstField first = FirstField::Word;
    bool fits[2] = {};           // gives a point: numbered, unnumbered
    bool noElevation[2] = {};    // gives the two coordinates and no elevation
    bool emptyElevation = false; // numbered: an empty cell stands for the elevation before more
    bool words = false;          // no field is a number
    int numbers = 0;             // of the first FirstFields::kMax fields
    int decimals[4] = {-1, -1, -1, -1}; // of fields 0 to 3, -1 without a point or no number
};

constexpr int kNumbered = 0;
constexpr int kUnnumbered = 1;

constexpr int indexOf(NezLayout layout)
{
    return layout == NezLayout::Numbered ? kNumbered : kUnnumbered;
}

template <class Char>
LineShape shapeOf(std::basic_string_view<Char> line, const FirstFields<Char>& f)
{
    LineShape s;
    bool number[FirstFields<Char>::kMax] = {};
    std::basic_string<Char> storage;
    s.words = true;
    for (std::size_t k = 0; k < f.count; ++k) {
        double probe = 0.0;
        const std::basic_string_view<Char> text = f.text(line, k, storage);
        number[k] = numberIn(text, f.quoted[k], probe);
        s.words = s.words && !number[k];
        s.numbers += number[k] ? 1 : 0;
        if (number[k] && k < 4)
            s.decimals[k] = pointDecimals(text);
    }
    // A field after the coordinates that cannot be an elevation: none, an
    // empty cell, a word. NaN and infinity are what programs write for a
    // value they could not give: a damaged elevation, not a word.
    auto missing = [&](std::size_t k) {
        if (k >= f.count)
            return true;
        const std::basic_string_view<Char> t = f.text(line, k, storage);
        if (t.empty())
            return true;
        const Char c = t[0];
        if (isDigit(c) || c == '+' || c == '-' || c == '.')
            return false;
        auto lower = [&](std::size_t i) {
            return i < t.size() ? static_cast<Char>(t[i] | 0x20) : Char(0);
        };
        const bool nan = lower(0) == 'n' && lower(1) == 'a' && lower(2) == 'n';
        const bool inf = lower(0) == 'i' && lower(1) == 'n' && lower(2) == 'f';
        return !nan && !inf;
    };
    if (number[0])
        s.first = s.decimals[0] >= 0 ? FirstField::Decimal : FirstField::Whole;
    else
        s.first = f.count > 0 && f.begin[0] == f.end[0] ? FirstField::Empty : FirstField::Word;
    s.fits[kNumbered] = number[1] && number[2] && number[3];
    s.fits[kUnnumbered] = number[0] && number[1] && number[2];
    s.noElevation[kNumbered] = !s.fits[kNumbered] && number[1] && number[2] && missing(3);
    s.noElevation[kUnnumbered] = !s.fits[kUnnumbered] && number[0] && number[1] && missing(2);
    s.emptyElevation = f.count > 3 && f.begin[3] == f.end[3] && f.total > 4;
    return s;
}

// The layout a line shows by itself, Undecided when it could be read either
// way (or gives no point).
inline NezLayout shownBy(const LineShape& s)
{
    switch (s.first) {
    case FirstField::Word:
        return s.fits[kNumbered] || s.noElevation[kNumbered] ? NezLayout::Numbered
                                                             : NezLayout::Undecided;
    case FirstField::Empty:
        // A point without its number, or one without its first coordinate:
        // the other lines tell which.
        return NezLayout::Undecided;
    case FirstField::Whole:
        return s.fits[kNumbered] || (s.fits[kUnnumbered] && s.emptyElevation)
                   ? NezLayout::Numbered
                   : NezLayout::Undecided;
    case FirstField::Decimal:
        return s.fits[kUnnumbered] && !s.fits[kNumbered] ? NezLayout::Unnumbered
                                                         : NezLayout::Undecided;
    }
    return NezLayout::Undecided;
}

// The layout the first field gives a line alone: a decimal number with a
// point is a coordinate, anything else a point number.
inline NezLayout byFirstField(const LineShape& s)
{
    return s.first == FirstField::Decimal ? NezLayout::Unnumbered : NezLayout::Numbered;
}

// The layout a line votes for: the one it shows, or where it shows none
// and gives a point, its first field's; Undecided where it gives none.
inline NezLayout votedFor(const LineShape& s)
{
    const NezLayout shown = shownBy(s);
    if (shown != NezLayout::Undecided)
        return shown;
    return s.fits[kNumbered] || s.fits[kUnnumbered] ? byFirstField(s) : NezLayout::Undecided;
}

// The decimals of the writer's numbered line: N, E and Z with one count of
// decimals; -1 when the line does not carry them.
inline int writerDecimalsOf(const LineShape& s)
{
    const int d = s.decimals[1];
    return s.fits[kNumbered] && d >= 1 && s.decimals[2] == d && s.decimals[3] == d ? d : -1;
}

} // namespace site::nezfields

#endif // SITE_NEZFIELDS_H
