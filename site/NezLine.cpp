// NezLine.cpp - one line of a coordinate list read as the file means it
// (readNezLine, PointFileText.h): a line read in one pass where it can be,
// its fields otherwise, the layout it shows, what it says of the list's
// header, and the doubt of a line that could be read the other way.
#include "PointFileText.h"

#include <algorithm>
#include <string>

#include "HostText.h"
#include "NezFields.h"
#include "PlainNumber.h"

namespace site {

namespace {

using namespace nezfields;

template <class Char>
bool numberAt(std::basic_string_view<Char> line, const FirstFields<Char>& f, std::size_t k,
              double& value)
{
    return k < f.count && fieldNumber(line, f, k, value);
}

// Digits after the decimal point of a number field; -1 when it ends in the
// point, 0 without one.
template <class Char> int decimalsOf(std::basic_string_view<Char> field)
{
    const int d = pointDecimals(field);
    if (d < 0)
        return 0;
    if (d == 0 && !field.empty() && field.back() == '.')
        return -1;
    return d;
}

// Three numbers from fields c, c + 1 and c + 2.
template <class Char>
bool threeNumbers(std::basic_string_view<Char> line, const FirstFields<Char>& f, std::size_t c,
                  double (&v)[3])
{
    for (std::size_t k = 0; k < 3; ++k)
        if (!numberAt(line, f, c + k, v[k]))
            return false;
    return true;
}

// Whether a field is a group of a number written with thousands commas:
// one to three digits, a sign before them at the most.
template <class Char> bool thousandsGroup(std::basic_string_view<Char> t)
{
    std::size_t i = t.size() > 0 && (t[0] == '+' || t[0] == '-') ? 1 : 0;
    const std::size_t digits = t.size() - i;
    for (; i < t.size(); ++i)
        if (!isDigit(t[i]))
            return false;
    return digits >= 1 && digits <= 3;
}

// The common line read in one pass: the number (when the file has them) and
// the three coordinates separated by blanks, a tab or a comma (no empty
// cell between; all by commas, all by tabs, or all by blanks), no quote
// among them, each a plain decimal that ends at such a separator or at the
// line's end. Gives exactly what splitLine and qv::text::readPlainNumber
// give; false leaves the line to them, as it does a line where a comma may
// stand inside a number (thousandsComma, or a decimal comma after a blank:
// "51,3"), a line where a comma or a tab may stand between the fields of a
// name ("CP 1,5310.250,...", "CP 1<TAB>5310.250<TAB>..."), and a line that
// begins with a tab (an empty first cell).
template <class Char>
bool readPlainLine(std::basic_string_view<Char> line, std::size_t c, FirstFields<Char>& f,
                   double (&value)[3])
{
    const std::size_t n = line.size();
    std::size_t i = 0;
    f.count = 0;
    f.commas = false;
    bool blanks = false; // blanks or a tab alone separate two of the fields
    bool blankRuns = false, tabRuns = false;
    for (std::size_t k = 0; k < c + 3; ++k) {
        std::size_t tabs = 0, commas = 0;
        while (i < n && isSep(line[i])) {
            tabs += line[i] == '\t' ? 1 : 0;
            commas += line[i] == ',' ? 1 : 0;
            ++i;
        }
        if (i >= n || line[i] == '"' || commas > (k > 0 ? 1u : 0u) ||
            (k > 0 && commas == 0 && tabs > 1) || (k == 0 && tabs > 0))
            return false;
        if (k > 0 && commas == 0) {
            (tabs > 0 ? tabRuns : blankRuns) = true;
            if (tabRuns && blankRuns)
                return false;
        }
        blanks = blanks || (k > 0 && commas == 0);
        if (blanks && (commas > 0 || f.commas))
            return false;
        if (commas > 0) {
            f.commas = true;
            // "1,002.500": a comma that may stand inside a number.
            if (k > c && thousandsGroup(f.raw(line, k - 1)))
                return false;
        }
        const std::size_t begin = i;
        if (k < c) {
            while (i < n && !isSep(line[i])) {
                if (line[i] == '~')
                    return false;
                ++i;
            }
        } else {
            const std::size_t used = qv::text::readPlainNumberPrefix(line.substr(i), value[k - c]);
            if (used == 0)
                return false;
            i += used;
            if (i < n && !isSep(line[i]))
                return false;
        }
        f.begin[f.count] = begin;
        f.end[f.count] = i;
        ++f.count;
    }
    // A comma right after the elevation of a line that blanks separate: a
    // decimal comma ("51,3"), or a code after it ("51.3,PEG"). Nor does the
    // one pass read a line whose four first fields hold a number with a
    // decimal comma after its coordinates ("5310.25 3240.5 51.3 0,30"), nor
    // an unnumbered line of tabs whose rest holds a blank ("...<TAB>51.3<TAB>
    // 1 MH", a field of the line whole): the line's fields say what the
    // other layout would make of it (splitLine).
    if (blanks && i < n && line[i] == ',')
        return false;
    if (tabRuns && c == 0 &&
        std::any_of(line.begin() + static_cast<std::ptrdiff_t>(i), line.end(),
                    [](Char ch) { return ch == ' ' || ch == 0; }))
        return false;
    if (blanks && c == 0) {
        bool decimalComma = false;
        const std::basic_string_view<Char> rest = line.substr(i);
        forEachRun(
            rest.substr(0, noteStart(rest)), [](Char ch) { return isBlankSep(ch) || ch == ';'; },
            [&](std::basic_string_view<Char> t) {
                decimalComma = isDecimalCommaNumber(t);
                return false;
            });
        if (decimalComma)
            return false;
    }
    // The elevation before a comma: its next field may continue it.
    if (f.commas || (i < n && line[i] == ',')) {
        std::size_t j = i;
        while (j < n && isBlankSep(line[j]))
            ++j;
        if (j < n && line[j] == ',' && thousandsGroup(f.raw(line, c + 2)))
            return false;
    }
    return true;
}

// Whether a number field follows position from, the end of a field: not an
// empty cell, not a word, and not the note.
template <class Char> bool numberFollows(std::basic_string_view<Char> line, std::size_t from)
{
    const std::size_t n = line.size();
    std::size_t i = from, commas = 0, tabs = 0;
    while (i < n && isSep(line[i])) {
        commas += line[i] == ',' ? 1 : 0;
        tabs += line[i] == '\t' ? 1 : 0;
        ++i;
    }
    if (i >= n || commas > 1 || (commas == 0 && tabs > 1))
        return false;
    double probe = 0.0;
    if (line[i] == '"') {
        const std::basic_string_view<Char> rest = line.substr(i);
        const FirstFields<Char> f = firstFields(rest.substr(0, noteStart(rest)));
        return numberAt(rest, f, 0, probe);
    }
    std::size_t e = i;
    while (e < n && !isSep(line[e]) && line[e] != '~')
        ++e;
    return qv::text::readPlainNumber(line.substr(i, e - i), probe);
}

// A character that stands between a digit and the start of a number but is
// no separator of the list ("1|2|3", "100;200;30"): the file was written
// with another separator.
template <class Char> Char foreignSeparator(std::basic_string_view<Char> line)
{
    for (std::size_t i = 1; i + 1 < line.size(); ++i) {
        const Char c = line[i];
        const bool punctuation = c > ' ' && c < 0x7f && !isDigit(c) && !(c >= 'a' && c <= 'z') &&
                                 !(c >= 'A' && c <= 'Z') && c != ',' && c != '.' && c != '+' &&
                                 c != '-' && c != '~' && c != '_' && c != '"';
        const Char after = line[i + 1];
        if (punctuation && isDigit(line[i - 1]) &&
            (isDigit(after) || after == '-' || after == '+' || after == '.'))
            return c;
    }
    return 0;
}

// A number written with a thousands comma among the coordinates of a
// comma-separated line ("2,1,002.500,998.250"): a field of one to three
// digits, a comma, and a field of three digits, a point and decimals. The
// two fields, empty when there is none.
template <class Char>
std::basic_string_view<Char> thousandsComma(std::basic_string_view<Char> line,
                                            const FirstFields<Char>& f, std::size_t c)
{
    auto thousands = [](std::basic_string_view<Char> t) {
        if (t.size() < 5 || t[3] != '.')
            return false;
        for (std::size_t i = 0; i < t.size(); ++i)
            if (i != 3 && !isDigit(t[i]))
                return false;
        return true;
    };
    for (std::size_t k = c; k < c + 3 && k + 1 < f.count; ++k) {
        if (f.quoted[k] || f.quoted[k + 1] || f.begin[k + 1] != f.end[k] + 1 ||
            line[f.end[k]] != ',')
            continue;
        if (thousandsGroup(f.raw(line, k)) && thousands(f.raw(line, k + 1)))
            return line.substr(f.begin[k], f.end[k + 1] - f.begin[k]);
    }
    return {};
}

// Whether a line that begins with an empty cell was moved a cell on (a
// stray separator before its first field): it holds one field more than the
// list's lines, and without the cell it gives its point in the layout with
// its coordinates in the columns' decimals, where with the cell it gives
// none, or both give one and the coordinates read without it have more of
// the columns' decimals. Doubtful where both give one alike: the line is
// reported, never read in either.
enum class MovedOn { No, Yes, Doubtful };

template <class Char>
MovedOn movedOn(std::basic_string_view<Char> line, const FirstFields<Char>& f,
                const NezListShape& shape)
{
    if (f.count == 0 || f.begin[0] != f.end[0] || shape.layout == NezLayout::Undecided ||
        shape.lineFields == 0 || f.total != static_cast<std::size_t>(shape.lineFields) + 1)
        return MovedOn::No;
    const int l = indexOf(shape.layout);
    const FirstFields<Char> without = withoutFirst(f);
    const LineShape in = shapeOf(line, f), out = shapeOf(line, without);
    if (!out.fits[l])
        return MovedOn::No;
    const int c = shape.layout == NezLayout::Numbered ? 1 : 0;
    int withCell = 0, withoutCell = 0;
    for (int k = 0; k < 3; ++k) {
        withCell += in.decimals[c + k] == shape.columnDecimals[k] ? 1 : 0;
        withoutCell += out.decimals[c + k] == shape.columnDecimals[k] ? 1 : 0;
    }
    // Read with the cell the line gives no point: without it, its
    // coordinates must stand in the columns' decimals, or it is a damaged
    // line, said as it stands.
    if (!in.fits[l])
        return withoutCell >= 2 ? MovedOn::Yes : MovedOn::No;
    if (withCell == withoutCell)
        return MovedOn::Doubtful;
    return withoutCell > withCell ? MovedOn::Yes : MovedOn::No;
}

// Whether a line read (or passed over for its missing elevation) in the
// list's layout could have been read in the other layout, without the list
// settling it: see NezLine::doubtful.
bool doubtOf(const NezListShape& shape, FirstField first, bool fitsOther, const int (&decimals)[4],
             bool noElevation, bool emptyElevation)
{
    if (!fitsOther)
        return false;
    if (shape.layout == NezLayout::Numbered) {
        if (first == FirstField::Decimal) {
            const int w = shape.writerDecimals;
            return noElevation ||
                   !(w >= 1 && decimals[1] == w && decimals[2] == w && decimals[3] == w);
        }
        return first == FirstField::Whole && noElevation && !emptyElevation && !shape.told;
    }
    return first == FirstField::Whole || !shape.told;
}

// What a column name of a header line names: the northing, the easting
// or the elevation by the words of English and Korean lists, in any case,
// a unit after the word in brackets left aside ("Northing (m)"). X and Y
// name the northing and the easting in a survey's frame and the other way
// round in a drawing's: they name nothing here.
enum class ColumnName { Other, North, East, Elevation };

ColumnName columnNameOf(std::wstring name)
{
    name = name.substr(0, name.find_first_of(L"(["));
    const std::size_t b = name.find_first_not_of(L" \t");
    const std::size_t e = name.find_last_not_of(L" \t");
    name = b == name.npos ? std::wstring() : name.substr(b, e + 1 - b);
    for (wchar_t& c : name)
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    static const wchar_t* const kNorth[] = {L"n",  L"north",  L"northing", L"northings",
                                            L"북", L"북좌표", L"북쪽"};
    static const wchar_t* const kEast[] = {L"e",  L"east",   L"easting", L"eastings",
                                           L"동", L"동좌표", L"동쪽"};
    static const wchar_t* const kElevation[] = {L"z",         L"h",      L"el",   L"elev",
                                                L"elevation", L"height", L"ht",   L"altitude",
                                                L"rl",        L"표고",   L"높이", L"지반고"};
    auto among = [&](const auto& words) {
        return std::find(std::begin(words), std::end(words), name) != std::end(words);
    };
    if (among(kNorth))
        return ColumnName::North;
    if (among(kEast))
        return ColumnName::East;
    if (among(kElevation))
        return ColumnName::Elevation;
    return ColumnName::Other;
}

std::wstring wideText(std::wstring_view text)
{
    return std::wstring(text);
}

// The bytes of a name as text: UTF-8 where they are, else the ANSI code page.
std::wstring wideText(std::string_view bytes)
{
    std::wstring out;
    if (hostBytesToWide(kCodePageUtf8, bytes, out))
        return out;
    return hostBytesToWideLossy(hostAnsiCodePage(), bytes);
}

// What a header line says of the order of the coordinates: it names the
// northing and the easting side by side where the list's layout reads its
// first two coordinates (and the elevation, when it names one, after them),
// or names them elsewhere. The first header that names them in order sets
// the shape's axes.
template <class Char>
NezHeader headerOf(std::basic_string_view<Char> line, const FirstFields<Char>& f,
                   NezListShape& shape)
{
    if (shape.axes != NezAxes::Unknown)
        return NezHeader::Plain;
    int at[4] = {-1, -1, -1, -1};
    std::basic_string<Char> storage;
    for (std::size_t k = 0; k < f.count; ++k) {
        const ColumnName name = columnNameOf(wideText(f.text(line, k, storage)));
        if (name != ColumnName::Other && at[static_cast<int>(name)] < 0)
            at[static_cast<int>(name)] = static_cast<int>(k);
    }
    const int north = at[static_cast<int>(ColumnName::North)];
    const int east = at[static_cast<int>(ColumnName::East)];
    const int elevation = at[static_cast<int>(ColumnName::Elevation)];
    if (north < 0 && east < 0)
        return NezHeader::Plain;
    const int first = std::min(north, east);
    bool followed = north >= 0 && east >= 0 && (north - east == 1 || east - north == 1) &&
                    first <= 1 && (elevation < 0 || elevation == first + 2);
    if (shape.layout != NezLayout::Undecided)
        followed = followed && first == (shape.layout == NezLayout::Numbered ? 1 : 0);
    if (!followed)
        return NezHeader::NotFollowed;
    shape.axes = east < north ? NezAxes::EastFirst : NezAxes::NorthFirst;
    return east < north ? NezHeader::EastFirst : NezHeader::NorthFirst;
}

template <class Char>
NezLineKind readLine(std::basic_string_view<Char> line, NezListShape& shape, NezLine<Char>& out)
{
    out.separator = 0;
    out.thousands = {};
    out.doubtful = false;
    out.bothWays = false;
    out.furtherRecord = false;
    out.header = NezHeader::Plain;
    out.decimalComma = {};
    out.extraCell = false;
    if (isCommentLine(line))
        return NezLineKind::Comment;
    FirstFields<Char> f;
    double v[3] = {};
    FirstField first = FirstField::Word;
    bool fitsOther = false;
    int decimals[4] = {-1, -1, -1, -1};
    bool read = false;
    if (shape.layout != NezLayout::Undecided)
        read = readPlainLine(line, shape.layout == NezLayout::Numbered ? 1 : 0, f, v);
    if (read) {
        // What the line would give in the other layout, from the fields read.
        if (shape.layout == NezLayout::Numbered) {
            // A number where the point number stands: its line gives an
            // unnumbered point too.
            const std::basic_string_view<Char> number = f.raw(line, 0);
            double probe = 0.0;
            if (qv::text::readPlainNumber(number, probe)) {
                fitsOther = true;
                first = pointDecimals(number) >= 0 ? FirstField::Decimal : FirstField::Whole;
                if (first == FirstField::Decimal)
                    for (std::size_t k = 0; k < 4; ++k)
                        decimals[k] = pointDecimals(f.raw(line, k));
            }
        } else {
            first = pointDecimals(f.raw(line, 0)) >= 0 ? FirstField::Decimal : FirstField::Whole;
            fitsOther = numberFollows(line, f.end[2]);
        }
    } else {
        // A note after '~' is no part of the fields ("30.0~manhole cover").
        // The one-pass reading leaves every line with a '~' in its fields
        // here, and codeAfter stops at it.
        line = line.substr(0, noteStart(line));
        const SplitLine<Char> split = splitLine(line);
        if (!split.decimalComma.empty()) {
            out.decimalComma = split.decimalComma;
            return NezLineKind::DecimalComma;
        }
        f = split.f;
        if (f.count == 0)
            return NezLineKind::Blank;
        if (shape.emptyFirstColumn && f.begin[0] == f.end[0])
            f = withoutFirst(f);
        else if (const MovedOn moved = movedOn(line, f, shape); moved == MovedOn::Yes)
            f = withoutFirst(f);
        else if (moved == MovedOn::Doubtful)
            out.extraCell = true;
        const LineShape s = shapeOf(line, f);
        // A line that gives no point in the list's layout (in neither, while
        // none is decided) for a number written with a decimal comma where
        // the layout reads a coordinate. A code that looks like one ("1,5")
        // is text.
        if (shape.layout == NezLayout::Undecided ? !s.fits[kNumbered] && !s.fits[kUnnumbered]
                                                 : !s.fits[indexOf(shape.layout)]) {
            out.decimalComma = decimalCommaAt(line, f, shape.layout);
            if (!out.decimalComma.empty())
                return NezLineKind::DecimalComma;
        }
        if (s.words && f.total >= 2 && !shape.pointSeen) {
            out.header = headerOf(line, f, shape);
            return NezLineKind::Header;
        }
        if (shape.layout == NezLayout::Undecided) {
            // The line alone decides, as it would vote.
            const NezLayout shown = shownBy(s);
            if (shown != NezLayout::Undecided) {
                shape.layout = shown;
                shape.told = true;
            } else if (s.fits[kNumbered] || s.fits[kUnnumbered]) {
                shape.layout = byFirstField(s);
            }
            shape.settled = s.fits[kNumbered] != s.fits[kUnnumbered];
        }
        if (shape.layout == NezLayout::Undecided) {
            out.separator = foreignSeparator(line);
            return NezLineKind::NoCoordinates;
        }
        const int l = indexOf(shape.layout);
        const std::size_t c = shape.layout == NezLayout::Numbered ? 1 : 0;
        if (f.commas && shape.commaFields > 0 &&
            f.total > static_cast<std::size_t>(shape.commaFields)) {
            out.thousands = thousandsComma(line, f, c);
            if (!out.thousands.empty())
                return NezLineKind::NoCoordinates;
        }
        if (out.extraCell)
            return NezLineKind::NoCoordinates;
        if (!s.fits[l]) {
            if (s.noElevation[l]) {
                shape.pointSeen = true;
                out.bothWays = s.fits[1 - l];
                out.doubtful =
                    doubtOf(shape, s.first, s.fits[1 - l], s.decimals, true, s.emptyElevation);
                return NezLineKind::NoElevation;
            }
            out.separator = foreignSeparator(line);
            return NezLineKind::NoCoordinates;
        }
        threeNumbers(line, f, c, v);
        first = s.first;
        fitsOther = s.fits[1 - l];
        std::copy(s.decimals, s.decimals + 4, decimals);
    }
    shape.pointSeen = true;
    const std::size_t c = shape.layout == NezLayout::Numbered ? 1 : 0;
    out.number = {};
    if (c == 1) {
        out.number = f.raw(line, 0);
        if (f.quoted[0]) {
            out.numberText = unquoted(out.number);
            out.number = out.numberText;
        }
    }
    out.first = v[0];
    out.second = v[1];
    out.elevation = v[2];
    out.code = codeAfter(line, f.end[c + 2]);
    if (out.code.find(Char('"')) != out.code.npos) {
        out.codeText = unquoted(out.code);
        const std::size_t b = out.codeText.find_first_not_of(Char(' '));
        const std::size_t e = out.codeText.find_last_not_of(Char(' '));
        out.code = b == out.codeText.npos
                       ? std::basic_string_view<Char>()
                       : std::basic_string_view<Char>(out.codeText).substr(b, e + 1 - b);
    }
    out.elevationDecimals = decimalsOf(f.raw(line, c + 2));
    out.furtherRecord =
        !out.code.empty() && holdsRecord(afterNumbers(out.code, shape.codeNumbers, nullptr));
    out.bothWays = fitsOther;
    out.doubtful = doubtOf(shape, first, fitsOther, decimals, false, false);
    return NezLineKind::Point;
}

template <class Char>
NezLineKind readLineInLayout(std::basic_string_view<Char> line, NezLayout& layout,
                             NezLine<Char>& out)
{
    NezListShape shape;
    shape.layout = layout;
    const NezLineKind kind = readLine(line, shape, out);
    layout = shape.layout;
    return kind;
}

} // namespace

NezLineKind readNezLine(std::wstring_view line, NezListShape& shape, NezLine<wchar_t>& out)
{
    return readLine(line, shape, out);
}

NezLineKind readNezLine(std::string_view line, NezListShape& shape, NezLine<char>& out)
{
    return readLine(line, shape, out);
}

NezLineKind readNezLine(std::wstring_view line, NezLayout& layout, NezLine<wchar_t>& out)
{
    return readLineInLayout(line, layout, out);
}

NezLineKind readNezLine(std::string_view line, NezLayout& layout, NezLine<char>& out)
{
    return readLineInLayout(line, layout, out);
}

} // namespace site
