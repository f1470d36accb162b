// TblFiles.cpp - the table definition file and the area-name file (*.TFG)
// of the quantity tables.
//
// Both are 8-bit text in the ANSI code page (read also as UTF-8 when an
// editor saved them so), one item a line, fields split at commas where two
// commas in a row separate no empty field (the way the files have always
// been read). A file is read into a copy and taken only when the whole of
// it made sense, so a malformed or truncated file leaves the table as it
// was, with the line at fault on the command line; the callers then fall
// back to the built-in table.
// A file is written only once every text of it is known to fit the format
// and the code page, so a refused table never truncates an existing file.
#include "CTbl.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <iterator>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "DraftingMessages.h"
#include "HostText.h"
#include "HostTextFile.h"
#include "OutsideText.h"
#include "PlainNumber.h"
#include "QVTypes.h"
#include "TblPrivate.h"
#include "ZcEd.h"

namespace {

// Keywords compare as every name of the suite does: ASCII letters without
// case, other characters exactly.
bool sameIgnoringCase(std::wstring_view a, std::wstring_view b)
{
    return a.size() == b.size() &&
           qv::text::sameTextNoCase(std::wstring(a).c_str(), std::wstring(b).c_str());
}

// The fields between commas; empty ones are passed over.
std::vector<std::wstring_view> fieldsOf(std::wstring_view line)
{
    std::vector<std::wstring_view> out;
    std::size_t start = 0;
    while (start <= line.size()) {
        std::size_t end = line.find(L',', start);
        if (end == std::wstring_view::npos)
            end = line.size();
        if (end > start)
            out.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// A real filling its field, in the plain decimal syntax the writer writes
// (blanks at either end aside). No other text is a number here: not "nan",
// "inf" or a number too large for a double, and not the digits before a
// fault ("12x"), each of which would give the table a value the file does
// not hold.
bool realOf(std::wstring_view field, double& value)
{
    return qv::text::readPlainNumber(field, value);
}

// A whole number filling its field, in the range of an int.
bool intOf(std::wstring_view field, int& value)
{
    while (!field.empty() && (field.front() == L' ' || field.front() == L'\t'))
        field.remove_prefix(1);
    while (!field.empty() && (field.back() == L' ' || field.back() == L'\t'))
        field.remove_suffix(1);
    bool negative = false;
    if (!field.empty() && (field.front() == L'+' || field.front() == L'-')) {
        negative = field.front() == L'-';
        field.remove_prefix(1);
    }
    if (field.empty())
        return false;
    long long v = 0;
    for (wchar_t c : field) {
        if (c < L'0' || c > L'9')
            return false;
        v = v * 10 + (c - L'0');
        if (v > 2147483648LL)
            return false;
    }
    if (negative)
        v = -v;
    if (v > 2147483647LL)
        return false;
    value = static_cast<int>(v);
    return true;
}

// A real as "%g" writes it when that keeps every digit, so that files stay
// as they have always been written; otherwise the shortest text that reads
// back as the same number. A coordinate within 1e-5 of zero is written as 0.
std::wstring realText(double v, bool coordinate)
{
    if (v == 0.0 || (coordinate && std::abs(v) < 1e-5))
        return L"0";
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, "%g", v);
    if (n > 0 && std::strtod(buffer, nullptr) == v)
        return std::wstring(buffer, buffer + n);
    const auto r = std::to_chars(std::begin(buffer), std::end(buffer), v);
    return std::wstring(buffer, r.ptr);
}

// The lines of one file as its reader sees them, of any length, in the
// ANSI code page or in UTF-8 (sections::WideTextLines). A line that is not
// text ends the reading.
class FileLines {
public:
    bool open(const wchar_t* path) { return path && mReader.open(path); }
    // False at the end of the file or on a line that is not text.
    bool next(std::wstring& line)
    {
        const sections::WideTextLines::Status s = mReader.next(line);
        if (s == sections::WideTextLines::Status::BadText)
            mBadText = true;
        return s == sections::WideTextLines::Status::Line;
    }
    bool badText() const { return mBadText; }
    int lineNumber() const { return mReader.lineNumber(); }
    // The form of a file of UTF-16 text, which gives no line.
    const wchar_t* utf16() const { return mReader.utf16(); }

private:
    sections::WideTextLines mReader;
    bool mBadText = false;
};

// Why a reading stopped before its end: a malformed line, and a line that
// is not text, get a message with the line; running out of memory ends it
// without one.
enum class Stop { Done, Malformed, Quiet };

bool holdsLineBreak(std::wstring_view s)
{
    return s.find_first_of(L"\r\n") != std::wstring_view::npos;
}

// Writes a whole file of the ANSI code page: text the code page cannot hold
// is refused before the file is created, so an existing file keeps what it
// held. 1 when the file was written whole, else 0 with the reason printed.
int writeWholeFile(const wchar_t* path, const std::wstring& text, const wchar_t* shown,
                   const wchar_t* cannotCreate)
{
    std::string bytes;
    if (!hostWideToAnsi(text, bytes)) {
        zcutPrintf(dnxmsg::kTblBadText, shown);
        return 0;
    }
    AnsiTextWriter writer;
    if (!path || !writer.create(path)) {
        zcutPrintf(cannotCreate, shown);
        return 0;
    }
    const bool written = writer.write(text);
    return writer.close() && written ? 1 : 0;
}

} // namespace

int CTbl::ReadTableInfo(const wchar_t* path)
{
    const wchar_t* shown = path ? path : L"";
    FileLines lines;
    if (!lines.open(path)) {
        zcutPrintf(dnxmsg::kTblNoFile, shown);
        return 0;
    }
    if (lines.utf16() != nullptr) {
        zcutPrintf(dnxmsg::kMsgUtf16File, shown, lines.utf16());
        return 0;
    }
    std::wstring line;
    if (!lines.next(line) || !sameIgnoringCase(line, L"TABLE DISCRIPTION")) {
        zcutPrintf(dnxmsg::kNotTableFile, shown);
        return 0;
    }

    Stop stop = Stop::Done;
    CTbl* staged = Clone();
    if (!staged)
        return 0;
    staged->ClearTblLine();
    staged->ClearTblTexts();
    // The next line of a record: the file must not end inside one.
    const auto need = [&] {
        if (lines.next(line))
            return true;
        stop = Stop::Malformed;
        return false;
    };
    // A record whose fields are not what it needs.
    const auto malformed = [&] {
        stop = Stop::Malformed;
        return false;
    };
    const auto readLine = [&] {
        const std::vector<std::wstring_view> f = fieldsOf(line);
        double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
        if (f.size() < 4 || !realOf(f[0], x1) || !realOf(f[1], y1) || !realOf(f[2], x2) ||
            !realOf(f[3], y2))
            return malformed();
        const int before = staged->NLines;
        staged->AddALine(DP4(x1, y1, x2, y2));
        if (staged->NLines == before)
            throw std::bad_alloc();
        return true;
    };
    const auto readText = [&](CTblTxt& text) {
        // The style is whatever stands between the first two commas, an
        // empty one included: a table written with no style must not have
        // its numbers shift by one.
        const std::size_t c1 = line.find(L',');
        const std::size_t c2 = c1 == std::wstring::npos ? c1 : line.find(L',', c1 + 1);
        if (c2 == std::wstring::npos)
            return malformed();
        const std::wstring_view whole(line);
        const std::vector<std::wstring_view> f = fieldsOf(whole.substr(c2 + 1));
        if (f.size() < 6 || !intOf(whole.substr(0, c1), text.VarNo) || !realOf(f[0], text.Height) ||
            !intOf(f[1], text.HMode) || !intOf(f[2], text.VMode) || !realOf(f[3], text.X) ||
            !realOf(f[4], text.Y) || !intOf(f[5], text.Extra) ||
            (f.size() > 6 && !intOf(f[6], text.Decimals)))
            return malformed();
        tbl::copyField(text.Style, std::size(text.Style), whole.substr(c1 + 1, c2 - c1 - 1));
        const int before = staged->NTexts;
        staged->AddAText(text);
        if (staged->NTexts == before)
            throw std::bad_alloc();
        return true;
    };
    try {
        while (stop == Stop::Done && lines.next(line)) {
            if (sameIgnoringCase(line, L"CALCNAME")) {
                if (need())
                    tbl::copyField(staged->CalcName, std::size(staged->CalcName), line);
            } else if (sameIgnoringCase(line, L"ZEROTEXT")) {
                if (!need())
                    break;
                if (!intOf(line, staged->ZeroMode)) {
                    malformed();
                    break;
                }
                if (need())
                    tbl::copyField(staged->ZeroText, std::size(staged->ZeroText), line);
            } else if (sameIgnoringCase(line, L"LINES")) {
                int n = 0;
                if (!need())
                    break;
                if (!intOf(line, n) || n < 0) {
                    malformed();
                    break;
                }
                for (int i = 0; i < n; ++i)
                    if (!need() || !readLine())
                        break;
            } else if (sameIgnoringCase(line, L"TEXTS_2")) {
                if (!need())
                    break;
                const std::vector<std::wstring_view> ab = fieldsOf(line);
                int a = 0, b = 0;
                if (ab.size() < 2 || !intOf(ab[0], a) || !intOf(ab[1], b) || a < 0 || b < 0) {
                    malformed();
                    break;
                }
                const long long n = static_cast<long long>(a) * b;
                for (long long i = 0; i < n && stop == Stop::Done; ++i) {
                    CTblTxt text;
                    if (!need())
                        break;
                    tbl::copyField(text.Text, std::size(text.Text), line);
                    if (need())
                        readText(text);
                }
            } else if (sameIgnoringCase(line, L"END")) {
                break;
            }
        }
        // A line that is not text ends the reading where it stands.
        if (stop == Stop::Done && lines.badText())
            stop = Stop::Malformed;
    } catch (...) {
        stop = Stop::Quiet;
    }
    if (stop == Stop::Done)
        swapWith(*staged);
    else if (stop == Stop::Malformed)
        zcutPrintf(dnxmsg::kTblBadLine, shown, lines.lineNumber());
    delete staged;
    return stop == Stop::Done ? 1 : 0;
}

int CTbl::WriteTableInfo(const wchar_t* path) const
{
    const wchar_t* shown = path ? path : L"";
    std::wstring out;
    try {
        for (const CTblTxt* t : Texts) {
            const std::wstring_view style(t->Style);
            if (style.find(L',') != std::wstring_view::npos || holdsLineBreak(style)) {
                zcutPrintf(dnxmsg::kCommaInStyle, t->Style, shown);
                return 0;
            }
            if (holdsLineBreak(t->Text)) {
                zcutPrintf(dnxmsg::kTblBadText, shown);
                return 0;
            }
        }
        if (holdsLineBreak(CalcName) || holdsLineBreak(ZeroText)) {
            zcutPrintf(dnxmsg::kTblBadText, shown);
            return 0;
        }
        const auto add = [&out](std::wstring_view s) {
            out.append(s);
            out.push_back(L'\n');
        };
        add(L"TABLE DISCRIPTION");
        add(L"CALCNAME");
        add(CalcName);
        add(L"ZEROTEXT");
        add(std::to_wstring(ZeroMode));
        add(ZeroText);
        add(L"LINES");
        add(std::to_wstring(NLines));
        for (const DP4* l : Lines)
            add(realText(l->first, true) + L"," + realText(l->second, true) + L"," +
                realText(l->third, true) + L"," + realText(l->fourth, true));
        add(L"TEXTS_2");
        add(L"1," + std::to_wstring(NTexts));
        for (const CTblTxt* t : Texts) {
            add(t->Text);
            add(std::to_wstring(t->VarNo) + L"," + t->Style + L"," + realText(t->Height, false) +
                L"," + std::to_wstring(t->HMode) + L"," + std::to_wstring(t->VMode) + L"," +
                realText(t->X, true) + L"," + realText(t->Y, true) + L"," +
                std::to_wstring(t->Extra) + L"," + std::to_wstring(t->Decimals));
        }
        add(L"END");
    } catch (...) {
        return 0;
    }
    return writeWholeFile(path, out, shown, dnxmsg::kTblNoFile);
}

int CTbl::ReadAreaName()
{
    FileLines lines;
    if (!lines.open(CalcName)) {
        zcutPrintf(dnxmsg::kTblNoFile, CalcName);
        return 0;
    }
    if (lines.utf16() != nullptr) {
        zcutPrintf(dnxmsg::kMsgUtf16File, CalcName, lines.utf16());
        return 0;
    }
    std::wstring line;
    if (!lines.next(line)) {
        zcutPrintf(dnxmsg::kNotAreaNameFile, CalcName);
        return 0;
    }
    const std::vector<std::wstring_view> head = fieldsOf(line);
    if (head.empty() || !sameIgnoringCase(head[0], L"CALC_AREA_NAME")) {
        zcutPrintf(dnxmsg::kNotAreaNameFile, CalcName);
        return 0;
    }

    Stop stop = Stop::Done;
    std::vector<CTblAreaName> items;
    try {
        while (stop == Stop::Done && lines.next(line)) {
            if (sameIgnoringCase(line, L"CNAMELIST")) {
                int n = 0;
                if (!lines.next(line) || !intOf(line, n) || n < 0) {
                    stop = Stop::Malformed;
                    break;
                }
                for (int i = 0; i < n && stop == Stop::Done; ++i) {
                    // A row written for an item without a name ends in its
                    // comma: an empty name.
                    CTblAreaName item;
                    std::vector<std::wstring_view> f;
                    if (lines.next(line))
                        f = fieldsOf(line);
                    if (f.size() < 2 || !intOf(f[0], item.No) || !intOf(f[1], item.Flag)) {
                        stop = Stop::Malformed;
                        break;
                    }
                    if (f.size() > 2)
                        tbl::copyField(item.Name, std::size(item.Name), f[2]);
                    items.push_back(item);
                }
            } else if (sameIgnoringCase(line, L"END")) {
                break;
            }
        }
        // A line that is not text ends the reading where it stands.
        if (stop == Stop::Done && lines.badText())
            stop = Stop::Malformed;
        if (stop == Stop::Done) {
            // Built in full before the old items go, so that running out
            // of memory leaves them.
            std::vector<CTblAreaName*> fresh;
            fresh.reserve(items.size());
            try {
                for (const CTblAreaName& item : items)
                    fresh.push_back(new CTblAreaName(item));
            } catch (...) {
                for (CTblAreaName* p : fresh)
                    delete p;
                throw;
            }
            ClearTblAreaNames();
            AreaNames.swap(fresh);
            NAreaNames = static_cast<int>(AreaNames.size());
        }
    } catch (...) {
        stop = Stop::Quiet;
    }
    if (stop == Stop::Malformed)
        zcutPrintf(dnxmsg::kTblBadLine, CalcName, lines.lineNumber());
    return stop == Stop::Done ? 1 : 0;
}

int CTbl::WriteAreaName(const wchar_t* path) const
{
    const wchar_t* shown = path ? path : L"";
    std::wstring out;
    try {
        out = L"CALC_AREA_NAME,2.0\nCNAMELIST\n" + std::to_wstring(NAreaNames) + L"\n";
        for (const CTblAreaName* item : AreaNames) {
            const std::wstring_view name(item->Name);
            if (name.find(L',') != std::wstring_view::npos || holdsLineBreak(name)) {
                zcutPrintf(dnxmsg::kCommaInName, item->Name, shown);
                return 0;
            }
            out += std::to_wstring(item->No) + L"," + std::to_wstring(item->Flag) + L"," +
                   item->Name + L"\n";
        }
        out += L"END\n";
    } catch (...) {
        return 0;
    }
    return writeWholeFile(path, out, shown, dnxmsg::kTblCannotCreate);
}
