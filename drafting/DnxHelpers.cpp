// DnxHelpers.cpp - time stamps, checks of number and letter texts, rounding
// and the fixed-decimal text of a number, the parts of a Windows path, listing and
// finding files, and emptying vectors.
//
// None keeps state. Paths are Windows paths with backslashes, looked at up
// to their 1023rd character, as the callers' buffers of 1024 hold them.
#include "DNXUtil.h"

#include <cstdio>
#include <cwchar>
#include <string>

#include "HostClock.h"
#include "HostPath.h"
#include "SiteUtil.h"
#include "Trigo2W.h"

namespace {

constexpr std::size_t kPathMax = 1023;

// Works on a copy, so a caller may pass the same buffer as path and as output. A null path reads
// as an empty one, and the cut comes before any splitting, so a backslash past the limit is not
// seen.
std::wstring pathText(const wchar_t* path)
{
    std::wstring text(path ? path : L"");
    if (text.size() > kPathMax)
        text.resize(kPathMax);
    return text;
}

// A null out skips that result. No buffer size is passed in, so the caller must provide room for
// the text and its terminator.
void copyOut(wchar_t* out, const std::wstring& text)
{
    if (out)
        std::wcscpy(out, text.c_str());
}

bool isDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// A plain range test that does not depend on the locale, unlike iswupper: accented capitals fail.
bool isUpper(wchar_t c)
{
    return c >= L'A' && c <= L'Z';
}

// Lower-case letters as the letter tests take them: a to z without n.
bool isLowerNotN(wchar_t c)
{
    return c >= L'a' && c <= L'z' && c != L'n';
}

} // namespace

// A layout of 0 writes all parts with a dot before the milliseconds, and a negative one leaves out
// the dot. In a positive layout each decimal digit switches one part, from the year at the
// millions down to the milliseconds at the units: 1110000 gives year, month and day, and 1112
// gives hour, minute, second, a dot and milliseconds.
CString DNXUtil::GetCurTime(int layout)
{
    SYSTEMTIME t;
    // Read once, so that all parts belong to the same instant.
    GetLocalTime(&t);
    CString stamp;
    if (layout <= 0) {
        stamp.Format(layout == 0 ? L"%04d%02d%02d%02d%02d%02d.%d" : L"%04d%02d%02d%02d%02d%02d%d",
                     int(t.wYear), int(t.wMonth), int(t.wDay), int(t.wHour), int(t.wMinute),
                     int(t.wSecond), int(t.wMilliseconds));
        return stamp;
    }
    const int parts[6] = {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
    int weight = 1000000;
    for (int i = 0; i < 6; ++i, weight /= 10)
        if ((layout / weight) % 10 != 0)
            stamp.AppendFormat(i == 0 ? L"%04d" : L"%02d", parts[i]);
    const int units = layout % 10;
    if (units == 1)
        stamp.AppendFormat(L"%d", int(t.wMilliseconds));
    else if (units >= 2)
        stamp.AppendFormat(L".%d", int(t.wMilliseconds));
    return stamp;
}

// Scans left to right, judging each mark by the one or two characters after it. In "-1.5E+3" the
// steps take "-1", ".5" and "E+3", and the end of the text gives 1. A leading plus sign and a
// small e are refused.
int DNXUtil::IsNum(const wchar_t* text)
{
    if (!text || !*text)
        return 0;
    for (const wchar_t* c = text; *c;) {
        if (isDigit(*c)) {
            ++c;
        } else if (*c == L'-') {
            // At the end of the text c[1] is the terminator, which is no digit, so a lone minus
            // fails and the step of two cannot pass the end.
            if (!isDigit(c[1]))
                return 0;
            c += 2;
        } else if (*c == L'.') {
            if (c[1] == L'\0')
                return 1;
            if (!isDigit(c[1]))
                return 0;
            c += 2;
        } else if (*c == L'E') {
            if (c[1] != L'+' && c[1] != L'-')
                return 0;
            // c[2] may be read because c[1] is known to be a sign. A text ending right after that
            // sign still counts as a number.
            if (c[2] == L'\0')
                return 1;
            if (!isDigit(c[2]))
                return 0;
            c += 3;
        } else {
            return 0;
        }
    }
    return 1;
}

// An empty text passes in every mode, while a null one fails. Modes above 1 accept no character.
int DNXUtil::IsAlpha(const wchar_t* text, int mode)
{
    if (!text)
        return 0;
    for (const wchar_t* c = text; *c; ++c) {
        const bool ok = mode == 0   ? isUpper(*c)
                        : mode == 1 ? isLowerNotN(*c)
                        : mode < 0  ? isUpper(*c) || isLowerNotN(*c)
                                    : false;
        if (!ok)
            return 0;
    }
    return 1;
}

// Yields the character's code, or -1 for a bad index and for anything that fails the letter tests,
// digits included.
int DNXUtil::GetAlphaNum(const wchar_t* text, int index)
{
    if (!text || index < 0 || static_cast<std::size_t>(index) >= std::wcslen(text))
        return -1;
    const wchar_t c = text[index];
    return isUpper(c) || isLowerNotN(c) ? static_cast<int>(c) : -1;
}

// Takes the full range a to z, n included, unlike GetAlphaNum, whose -1 becomes L'0' here.
wchar_t DNXUtil::GetAlpha(int code)
{
    return (code >= L'A' && code <= L'Z') || (code >= L'a' && code <= L'z')
               ? static_cast<wchar_t>(code)
               : L'0';
}

double DNXUtil::round(double value, int decimals)
{
    return Round(value, decimals);
}

void DNXUtil::nFormat(CString& out, double value, int decimals)
{
    out = SiteUtil::nFormat(value, decimals);
}

void DNXUtil::GetFilePath(const wchar_t* path, wchar_t* folder)
{
    const std::wstring text = pathText(path);
    const std::size_t slash = text.rfind(L'\\');
    // The folder keeps its closing backslash. Text without one is taken as a folder as a whole, so
    // "C:" becomes "C:\".
    copyOut(folder, slash == std::wstring::npos ? text + L"\\" : text.substr(0, slash + 1));
}

void DNXUtil::GetFileName(const wchar_t* path, wchar_t* name)
{
    const std::wstring text = pathText(path);
    const std::size_t slash = text.rfind(L'\\');
    copyOut(name, slash == std::wstring::npos ? text : text.substr(slash + 1));
}

void DNXUtil::GetFileTitle(const wchar_t* path, wchar_t* title)
{
    const std::wstring text = pathText(path);
    const std::size_t slash = text.rfind(L'\\');
    // The folder goes first, so that a dot in it is not taken for the extension's: "C:\v1.2\plan"
    // gives "plan". Only the last dot counts, so "a.b.c" gives "a.b".
    std::wstring name = slash == std::wstring::npos ? text : text.substr(slash + 1);
    const std::size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos)
        name.erase(dot);
    copyOut(title, name);
}

void DNXUtil::GetFilePathName(const wchar_t* path, wchar_t* out, bool folder)
{
    if (folder)
        GetFilePath(path, out);
    else
        GetFileName(path, out);
}

void DNXUtil::GetFilePathName(const wchar_t* path, wchar_t* folder, wchar_t* name)
{
    const std::wstring text = pathText(path);
    const std::size_t slash = text.size() > 1 ? text.rfind(L'\\') : std::wstring::npos;
    if (slash != std::wstring::npos && slash > 0) {
        copyOut(folder, text.substr(0, slash + 1));
        copyOut(name, text.substr(slash + 1));
    } else {
        // No folder: a drive prefix such as "C:" is never part of the name.
        copyOut(folder, text + L"\\");
        copyOut(name, text.size() > 2 ? text.substr(2) : std::wstring());
    }
}

// Appends bare file names without the folder. Returns -1 when the folder is empty or the search
// cannot start, and 0 with names untouched when the listing breaks off.
int DNXUtil::GetExtFileNames(const CString& pattern, const CString& folder,
                             std::vector<CString>& names)
{
    if (folder.IsEmpty())
        return -1;
    std::wstring dir = folder.str();
    if (dir.back() != L'\\')
        dir += L'\\';
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((dir + pattern.str()).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return -1;
    // Collected apart, so that a listing that breaks off leaves nothing in names.
    std::vector<CString> listed;
    do {
        const DWORD skipped = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_SYSTEM |
                              FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY;
        // In a do-while loop, continue goes to the condition, so the search still moves on to the
        // next file.
        if (found.dwFileAttributes & skipped)
            continue;
        // Only files that can be read are listed.
        if (std::FILE* f = hostOpenFile(dir + found.cFileName, "rb")) {
            std::fclose(f);
            listed.emplace_back(found.cFileName);
        }
    } while (FindNextFileW(search, &found));
    // FindNextFileW returns false both at the end and on an error; only the error code tells them
    // apart, and it must be read before FindClose can change it.
    const bool complete = GetLastError() == ERROR_NO_MORE_FILES;
    FindClose(search);
    if (!complete)
        return 0;
    names.insert(names.end(), listed.begin(), listed.end());
    // Counts entries that were in names before the call too: two old and three new ones give 5.
    return static_cast<int>(names.size());
}

// Finds folders as well as files. Absence is -1, which is also true as a condition, so compare the
// result with 1.
int DNXUtil::ExistFileNames(const CString& path)
{
    if (path.IsEmpty())
        return -1;
    auto exists = [](const std::wstring& pattern) {
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW(pattern.c_str(), &found);
        if (search == INVALID_HANDLE_VALUE)
            return false;
        FindClose(search);
        return true;
    };
    if (exists(path.str()))
        return 1;
    // Looks inside the path as a folder, which can succeed where the path itself cannot be looked
    // up, as with the root of a network share.
    if (path.str().back() != L'\\' && exists(path.str() + L"\\*.*"))
        return 1;
    return -1;
}

// Clearing destroys the elements but keeps the vector's capacity, so this does not give its memory
// back.
void DNXUtil::clearTempCString(std::vector<CString>& texts)
{
    texts.clear();
}

void DNXUtil::clearVector(std::vector<TPolyVertex>& vertices)
{
    vertices.clear();
}

void DNXUtil::clearVector(std::vector<DP4>& records)
{
    records.clear();
}

void DNXUtil::clearDouble(std::vector<double>& values)
{
    values.clear();
}
