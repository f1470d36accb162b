// Profile.cpp - private-profile files.
//
// The file is kept as a list of raw lines, each with its own line end, and
// only decoded for matching. A write replaces, inserts or removes whole raw
// lines, so everything it does not touch stays byte for byte, whatever the
// file's line ends or stray bytes.
#include "HostProfile.h"

#include "host_base/AtomicFile.h"
#include "host_base/FileProblems.h"
#include "HostPath.h"
#include "HostText.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

const char kUtf16Bom[] = "\xFF\xFE";

struct Line {
    std::string raw;   // encoded bytes, line end included
    std::wstring text; // decoded, line end removed
};

struct Profile {
    bool utf16 = false;
    std::vector<Line> lines;
};

std::string profilePath(const wchar_t* fileName)
{
    std::wstring_view name(fileName);
    if (name.find_first_of(L"\\/") == std::wstring_view::npos &&
        !(name.size() >= 2 && name[1] == L':'))
        return hostWindowsDir() + "/" + hostWideToUtf8Lossy(name);
    return hostResolvePath(name);
}

std::wstring decodeLine(std::string_view bytes, bool utf16)
{
    // Windows reads bytes that are not text as something; we show U+FFFD
    // rather than drop them, so a damaged value stays visible.
    return utf16 ? hostBytesToWideLossy(1200, bytes) : hostAnsiToWideLossy(bytes);
}

Profile parse(const std::string& bytes)
{
    Profile p;
    std::size_t pos = 0;
    std::size_t unit = 1;
    if (bytes.compare(0, 2, kUtf16Bom, 2) == 0) {
        p.utf16 = true;
        unit = 2;
        pos = 2;
    }
    while (pos < bytes.size()) {
        std::size_t end = pos;
        while (end + unit <= bytes.size() &&
               !(bytes[end] == '\n' && (unit == 1 || bytes[end + 1] == '\0')))
            end += unit;
        std::size_t next = std::min(end + unit, bytes.size());
        if (end + unit > bytes.size())
            next = end = bytes.size();
        Line line;
        line.raw = bytes.substr(pos, next - pos);
        std::size_t contentEnd = end;
        if (contentEnd >= pos + unit && bytes[contentEnd - unit] == '\r' &&
            (unit == 1 || bytes[contentEnd - 1] == '\0'))
            contentEnd -= unit;
        line.text = decodeLine(std::string_view(bytes).substr(pos, contentEnd - pos), p.utf16);
        p.lines.push_back(std::move(line));
        pos = next;
    }
    return p;
}

bool isBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

std::wstring_view trim(std::wstring_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && (isBlank(s.back()) || s.back() == L'\r'))
        s.remove_suffix(1);
    return s;
}

bool equalNoCase(std::wstring_view a, std::wstring_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        wchar_t x = a[i], y = b[i];
        if (x >= L'A' && x <= L'Z')
            x = static_cast<wchar_t>(x - L'A' + L'a');
        if (y >= L'A' && y <= L'Z')
            y = static_cast<wchar_t>(y - L'A' + L'a');
        if (x != y)
            return false;
    }
    return true;
}

// The section named by a header line, or nullopt for any other line.
std::optional<std::wstring_view> sectionOf(const Line& line)
{
    std::wstring_view t = trim(line.text);
    if (t.empty() || t.front() != L'[')
        return std::nullopt;
    t.remove_prefix(1);
    std::size_t close = t.find(L']');
    return trim(close == std::wstring_view::npos ? t : t.substr(0, close));
}

// Key and value of an entry line; nullopt for blank and comment lines.
struct Entry {
    std::wstring_view key;
    std::wstring_view value;
};
std::optional<Entry> entryOf(const Line& line)
{
    std::wstring_view t = trim(line.text);
    if (t.empty() || t.front() == L';')
        return std::nullopt;
    std::size_t eq = t.find(L'=');
    if (eq == std::wstring_view::npos)
        return Entry{t, {}};
    std::wstring_view value = trim(t.substr(eq + 1));
    if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return Entry{trim(t.substr(0, eq)), value};
}

// Index range of a section's body: [first line after the header, next
// header or end). nullopt when the section is missing.
struct Range {
    std::size_t header, begin, end;
};
std::optional<Range> findSection(const Profile& p, std::wstring_view name)
{
    for (std::size_t i = 0; i < p.lines.size(); ++i) {
        auto s = sectionOf(p.lines[i]);
        if (!s || !equalNoCase(*s, trim(name)))
            continue;
        std::size_t end = i + 1;
        while (end < p.lines.size() && !sectionOf(p.lines[end]))
            ++end;
        return Range{i, i + 1, end};
    }
    return std::nullopt;
}

std::optional<std::size_t> findKey(const Profile& p, const Range& r, std::wstring_view key)
{
    for (std::size_t i = r.begin; i < r.end; ++i) {
        auto e = entryOf(p.lines[i]);
        if (e && equalNoCase(e->key, trim(key)))
            return i;
    }
    return std::nullopt;
}

// Reads the file at path; errno, 0 when read. What is no file (a named
// pipe, a folder) is refused at once and told.
int readProfile(const std::string& path, std::string& bytes)
{
    HostNotAFile notAFile = HostNotAFile::None;
    const int err = hostplatform::readWholeFile(path, bytes, &notAFile);
    if (notAFile != HostNotAFile::None)
        hostplatform::tellFileProblem("Cannot read the settings file '" + path + "': it is " +
                                      hostNotAFileText(notAFile) +
                                      ", not a file; its values read as missing");
    return err;
}

bool load(const std::string& path, Profile& p)
{
    std::string bytes;
    if (readProfile(path, bytes) != 0)
        return false;
    p = parse(bytes);
    return true;
}

// Copies a list of names, each with a terminator, and a final terminator,
// cut by the Windows rule when it does not fit.
DWORD copyList(const std::vector<std::wstring>& names, LPWSTR buf, DWORD size)
{
    std::wstring all;
    for (const std::wstring& n : names) {
        all += n;
        all += L'\0';
    }
    if (all.size() + 1 <= size) {
        std::wmemcpy(buf, all.data(), all.size());
        buf[all.size()] = L'\0';
        return static_cast<DWORD>(all.size());
    }
    if (size < 2) {
        buf[0] = L'\0';
        return 0;
    }
    std::wmemcpy(buf, all.data(), size - 2);
    buf[size - 2] = L'\0';
    buf[size - 1] = L'\0';
    return size - 2;
}

DWORD copyValue(std::wstring_view value, LPWSTR buf, DWORD size)
{
    std::size_t n = std::min<std::size_t>(value.size(), size - 1);
    std::wmemcpy(buf, value.data(), n);
    buf[n] = L'\0';
    return static_cast<DWORD>(n);
}

bool hasLineBreak(const wchar_t* s)
{
    return s && std::wcspbrk(s, L"\r\n") != nullptr;
}

// The line-end bytes at the end of a raw line: CR LF, LF or nothing.
std::string lineEndOf(const std::string& raw, bool utf16)
{
    std::size_t unit = utf16 ? 2 : 1;
    auto unitAt = [&](std::size_t fromEnd, char c) {
        return raw.size() >= fromEnd * unit && raw[raw.size() - fromEnd * unit] == c &&
               (unit == 1 || raw[raw.size() - fromEnd * unit + 1] == '\0');
    };
    if (!unitAt(1, '\n'))
        return {};
    return raw.substr(raw.size() - (unitAt(2, '\r') ? 2 : 1) * unit);
}

} // namespace

DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buf,
                               DWORD size, LPCWSTR fileName)
{
    if (buf == nullptr || size == 0)
        return 0;
    Profile p;
    bool loaded = fileName != nullptr && load(profilePath(fileName), p);

    if (section == nullptr) {
        std::vector<std::wstring> names;
        for (const Line& l : p.lines)
            if (auto s = sectionOf(l))
                names.emplace_back(*s);
        return copyList(names, buf, size);
    }
    std::optional<Range> r = loaded ? findSection(p, section) : std::nullopt;
    if (key == nullptr) {
        std::vector<std::wstring> names;
        if (r)
            for (std::size_t i = r->begin; i < r->end; ++i)
                if (auto e = entryOf(p.lines[i]))
                    names.emplace_back(e->key);
        return copyList(names, buf, size);
    }
    if (r) {
        if (auto i = findKey(p, *r, key))
            return copyValue(entryOf(p.lines[*i])->value, buf, size);
    }
    std::wstring_view def = defaultValue ? std::wstring_view(defaultValue) : std::wstring_view();
    while (!def.empty() && def.back() == L' ')
        def.remove_suffix(1);
    return copyValue(def, buf, size);
}

UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName)
{
    if (section == nullptr || key == nullptr || fileName == nullptr)
        return static_cast<UINT>(defaultValue);
    Profile p;
    if (!load(profilePath(fileName), p))
        return static_cast<UINT>(defaultValue);
    std::optional<Range> r = findSection(p, section);
    std::optional<std::size_t> i = r ? findKey(p, *r, key) : std::nullopt;
    if (!i)
        return static_cast<UINT>(defaultValue);
    std::wstring value(entryOf(p.lines[*i])->value);
    const wchar_t* s = value.c_str();
    while (isBlank(*s))
        ++s;
    bool negative = *s == L'-';
    if (*s == L'-' || *s == L'+')
        ++s;
    unsigned long long v = 0;
    while (*s >= L'0' && *s <= L'9') {
        v = v * 10 + static_cast<unsigned>(*s - L'0');
        if (v > 0xFFFFFFFFull)
            v = 0xFFFFFFFFull;
        ++s;
    }
    UINT u = static_cast<UINT>(v);
    return negative ? 0u - u : u;
}

BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName)
{
    if (section == nullptr && key == nullptr && value == nullptr)
        return TRUE; // the Windows "flush the cache" call: every write is already on disk
    if (section == nullptr || fileName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A line break inside a name or value would write lines of its own into
    // the file, that is, other sections and keys: refuse it.
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value) ||
        (key && std::wcschr(key, L'='))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string path = profilePath(fileName);
    // The suite's callers do not look at the result: a value that cannot
    // be kept (what the user typed in a dialog) is said on the transcript.
    auto notKept = [&](const std::string& why) {
        std::string what = "[" + hostWideToBytesLossy(65001, trim(section)) + "]";
        if (key)
            what += " " + hostWideToBytesLossy(65001, trim(key));
        hostplatform::tellFileProblem("The settings file does not keep " + what + ": " + why);
    };
    std::string folder = std::filesystem::path(path).parent_path().string();
    std::error_code ec;
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
        notKept("the folder '" + folder + "' does not exist");
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    std::string lockPath = (folder.empty() ? std::string(".") : folder) + "/." +
                           std::filesystem::path(path).filename().string() + ".lock";
    hostplatform::FileLock lock(lockPath, true);

    Profile p;
    std::string bytes;
    int err = readProfile(path, bytes);
    if (err != 0 && err != ENOENT) {
        notKept("cannot read '" + path + "': " + std::strerror(err));
        SetLastError(err == EACCES ? ERROR_ACCESS_DENIED : ERROR_CANTREAD);
        return FALSE;
    }
    p = parse(bytes);

    // Encodes one new line; false when the code page cannot hold it.
    auto encode = [&](const std::wstring& text, std::string& out) {
        std::wstring withEnd = text + L"\r\n";
        return p.utf16 ? hostWideToBytes(1200, withEnd, out) : hostWideToAnsi(withEnd, out);
    };
    // The line before an insertion point must end with a line end.
    auto closeLine = [&](std::size_t index) {
        if (index < p.lines.size() && lineEndOf(p.lines[index].raw, p.utf16).empty())
            p.lines[index].raw += p.utf16 ? std::string("\r\0\n\0", 4) : std::string("\r\n");
    };

    std::optional<Range> r = findSection(p, section);
    bool changed = false;
    if (key == nullptr) {
        if (r) {
            p.lines.erase(p.lines.begin() + static_cast<std::ptrdiff_t>(r->header),
                          p.lines.begin() + static_cast<std::ptrdiff_t>(r->end));
            changed = true;
        }
    } else if (value == nullptr) {
        if (r) {
            if (auto i = findKey(p, *r, key)) {
                p.lines.erase(p.lines.begin() + static_cast<std::ptrdiff_t>(*i));
                changed = true;
            }
        }
    } else {
        Line entry;
        entry.text = std::wstring(trim(key)) + L"=" + value;
        if (!encode(entry.text, entry.raw)) {
            notKept("the code page of '" + path + "' cannot hold its text");
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return FALSE;
        }
        std::optional<std::size_t> at = r ? findKey(p, *r, key) : std::nullopt;
        if (at) {
            // Keep the old line's own line end (LF, CR LF, or none on a last line).
            const std::string& old = p.lines[*at].raw;
            entry.raw.resize(entry.raw.size() - (p.utf16 ? 4 : 2));
            entry.raw += lineEndOf(old, p.utf16);
            if (entry.raw != old) {
                p.lines[*at] = std::move(entry);
                changed = true;
            }
        } else if (r) {
            // After the section's last entry, so that trailing blank lines
            // keep separating it from the next section.
            std::size_t last = r->header;
            for (std::size_t i = r->begin; i < r->end; ++i)
                if (entryOf(p.lines[i]))
                    last = i;
            closeLine(last);
            p.lines.insert(p.lines.begin() + static_cast<std::ptrdiff_t>(last + 1),
                           std::move(entry));
            changed = true;
        } else {
            Line header;
            header.text = L"[" + std::wstring(trim(section)) + L"]";
            if (!encode(header.text, header.raw)) {
                notKept("the code page of '" + path + "' cannot hold its text");
                SetLastError(ERROR_NO_UNICODE_TRANSLATION);
                return FALSE;
            }
            if (!p.lines.empty())
                closeLine(p.lines.size() - 1);
            p.lines.push_back(std::move(header));
            p.lines.push_back(std::move(entry));
            changed = true;
        }
    }
    if (!changed)
        return TRUE;
    std::string out = p.utf16 ? std::string(kUtf16Bom, 2) : std::string();
    for (const Line& l : p.lines)
        out += l.raw;
    std::string why;
    err = hostplatform::writeFileAtomically(path, out, &why);
    if (err != 0) {
        notKept(why);
        SetLastError(err == EACCES || err == EROFS || err == EPERM ? ERROR_ACCESS_DENIED
                                                                   : ERROR_WRITE_FAULT);
        return FALSE;
    }
    return TRUE;
}
