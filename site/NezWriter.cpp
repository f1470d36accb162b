// NezWriter.cpp - the NEZ writer: one line per survey point, "number
// northing easting elevation [code]", 8-bit text in the ANSI code page,
// lines ending in CR LF, coordinates with distPrec decimals.
//
// What is written must read back through the NEZ reader as the same point,
// so a text the reader would split or skip is written in a form it reads:
// an empty number gets the running number the reader would give it,
// separators inside a number and a '~' inside a code become '_', and a
// number that would pass for a comment line gets a '_' in front of it. Each
// such change is named on the command line.
#include "CSiteWork.h"

#include <charconv>
#include <cstdio>

#include "CatchReport.h"
#include "HostPath.h"
#include "HostText.h"
#include "HostWindow.h"
#include "PointFileFrame.h"
#include "SiteMessages.h"
#include "SitePrivate.h"
#include "ZcEd.h"

namespace {

// Appends value with decimals digits after the point, exactly as printf's
// "%.*f" writes it.
void appendFixed(std::string& out, double value, int decimals)
{
    char buf[400];
    const auto [end, ec] =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (ec == std::errc())
        out.append(buf, end);
    else
        out += "0";
}

// The number as the reader will read it back.
std::wstring numberForFile(const SurvPoint& pt, int running)
{
    std::wstring number = pt.pointNo;
    if (number.empty())
        return std::to_wstring(running);
    for (wchar_t& c : number)
        if (c == L' ' || c == L'\t' || c == L',' || c == L'\n' || c == L'\r')
            c = L'_';
    const bool comment =
        number[0] == L'/' || number[0] == L';' ||
        (number.size() >= 5 && qv::text::sameTextNoCase(number.substr(0, 5), L"$GIS="));
    if (comment)
        number.insert(number.begin(), L'_');
    return number;
}

std::wstring codeForFile(const SurvPoint& pt)
{
    std::wstring code = pt.code;
    if (code == L" ")
        return {};
    for (wchar_t& c : code)
        if (c == L'~' || c == L'\n' || c == L'\r')
            c = L'_';
    // The reader takes the code without blanks and commas at its ends.
    const std::size_t b = code.find_first_not_of(L" \t,");
    if (b == std::wstring::npos)
        return {};
    return code.substr(b, code.find_last_not_of(L" \t,") - b + 1);
}

// Text in the ANSI code page; a character the code page cannot hold becomes
// '?' (the point is named on the command line), at most maxBytes bytes.
std::string toAnsi(const std::wstring& text, std::size_t maxBytes, bool& lossy)
{
    std::string out;
    if (!hostWideToAnsi(text, out)) {
        out = hostWideToAnsiLossy(text);
        lossy = true;
    }
    if (out.size() > maxBytes) {
        std::wstring cut = site::cutToAnsiBytes(text, maxBytes);
        if (!hostWideToAnsi(cut, out))
            out = hostWideToAnsiLossy(cut).substr(0, maxBytes);
    }
    return out;
}

// Writes the points given one by one by next(i, pt) (false: leave out).
template <class NextPoint>
int writeNez(const wchar_t* path, std::size_t count, int decimals, NextPoint next)
{
    if (path == nullptr)
        return RTERROR;
    std::FILE* file = hostOpenFile(path, "wb");
    if (file == nullptr) {
        MessageBoxW(nullptr, site::kMsgCannotOpenFile, L"", MB_OK | MB_ICONERROR | MB_TOPMOST);
        return RTERROR;
    }
    if (count == 0) {
        std::fclose(file);
        return RTERROR;
    }
    decimals = decimals < 0 ? 0 : (decimals > 15 ? 15 : decimals);
    ProgressMeterGuard meter;
    meter.start();
    bool failed = false;
    std::string line;
    int written = 0;
    for (std::size_t i = 0; i < count && !failed; ++i) {
        meter.setProgress(static_cast<long long>(i), static_cast<long long>(count));
        SurvPoint pt;
        if (!next(i, pt))
            continue;
        bool lossy = false;
        const std::wstring number = numberForFile(pt, written + 1);
        const std::wstring code = codeForFile(pt);
        line.clear();
        line += toAnsi(number, 80, lossy);
        line += ' ';
        appendFixed(line, pt.y, decimals);
        line += ' ';
        appendFixed(line, pt.x, decimals);
        line += ' ';
        appendFixed(line, pt.z, decimals);
        if (!code.empty()) {
            line += ' ';
            line += toAnsi(code, 80, lossy);
        }
        line += "\r\n";
        if (lossy || number != pt.pointNo ||
            code != (std::wstring(pt.code) == L" " ? L"" : pt.code))
            zcutPrintf(site::kMsgTextChanged, pt.pointNo,
                       hostAnsiToWideLossy(line.substr(0, line.size() - 2)).c_str());
        failed = std::fwrite(line.data(), 1, line.size(), file) != line.size();
        ++written;
    }
    failed = std::fclose(file) != 0 || failed;
    return failed ? RTERROR : 0;
}

} // namespace

int CSiteWork::saveNez(std::vector<CString>& handles, const wchar_t* path)
{
    try {
        return writeNez(path, handles.size(), distPrec, [&](std::size_t i, SurvPoint& pt) {
            return getPointData(handles[i], pt) == 0 && (pt.attrib & attrPurge2) == 0 &&
                   (pt.attrib & attrPurge) == 0;
        });
    } catch (...) {
        qv::report::caught(L"CSiteWork::saveNez");
        return RTERROR;
    }
}

int CSiteWork::saveNez(std::vector<SurvPoint>& points, const wchar_t* path)
{
    try {
        return writeNez(path, points.size(), distPrec, [&](std::size_t i, SurvPoint& pt) {
            pt = points[i];
            return true;
        });
    } catch (...) {
        qv::report::caught(L"CSiteWork::saveNez");
        return RTERROR;
    }
}
