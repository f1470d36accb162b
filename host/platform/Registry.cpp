// Registry.cpp - the file-backed registry.
//
// Each hive is parsed whole into an ordered map of keys, keyed by the key
// path with ASCII letters folded; a change locks the hive's lock file,
// re-reads the file, applies the change and writes the hive anew, whole or
// not at all (FileReplacement.h). Key handles hold a path, not a pointer into
// a hive, so a key deleted by another handle or process answers
// ERROR_KEY_DELETED instead of touching freed memory.
#include "HostRegistry.h"

#include "host_base/AtomicFile.h"
#include "host_base/FileProblems.h"
#include "HostPath.h"
#include "HostText.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <fcntl.h>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Serves the Windows registry calls from one text file for each of three hives. Reading calls
// resolve the handle, then loadHive gives them their own copy of the parsed keys, from gCache when
// the file is unchanged. Changes go through changeHive, which runs a callback on freshly read keys
// and writes the result with serialize. The overrides, the cache and the set of open handles are
// shared under gStateMutex. The order of the hives matters: a root handle's number minus
// 0x80000000 is used directly as the hive index.
enum Hive { kClassesRoot, kCurrentUser, kLocalMachine, kHiveCount };
const char* const kHiveName[kHiveCount] = {"HKCR", "HKCU", "HKLM"};
const char kMagic[] = "; TUVEL host registry hive 1";

// Asking for any of these bits makes openOrCreate refuse a read-only hive at once, even when the
// key exists. The mask grants nothing by itself: changeValues still tests KEY_SET_VALUE on the
// handle.
constexpr REGSAM kWriteRights =
    KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | 0x00010000 | 0x00040000 | 0x00080000;

struct Value {
    std::wstring name;
    DWORD type = REG_NONE;
    // Raw bytes, not characters: RegSetValueExW stores them exactly as given, so a text has a
    // terminator here only if the caller's size counted one.
    std::string data;
};

// A key has two spellings. The folded path that indexes KeyMap is for matching, while path keeps
// the case that serialize writes and subKeyNames returns.
struct Key {
    std::wstring path;                    // as created
    std::map<std::wstring, Value> values; // by folded name
};

using KeyMap = std::map<std::wstring, Key>; // by folded path; "" is the hive's root

// Only ASCII letters fold, whatever the locale, so names that differ in the case of an accented
// letter are different names. Map keys and open handles both hold folded text, so lookups work
// only while both use this same rule.
wchar_t foldChar(wchar_t c)
{
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

std::wstring fold(std::wstring_view s)
{
    std::wstring r(s);
    for (wchar_t& c : r)
        c = foldChar(c);
    return r;
}

// ---- hive files ------------------------------------------------------------

std::string registryDir()
{
    // The result of mkdir is ignored because the folder usually exists already. If it could not be
    // made, the later open, access check or write reports the failure.
    std::string dir = hostHomeDir() + "/registry";
    ::mkdir(dir.c_str(), 0777);
    return dir;
}

// For index 1 this gives HKCU.reg in the registry folder, and the lock file is that name plus
// ".lock". Because of registryDir, merely asking for the name creates the folder.
std::string hiveFile(int hive)
{
    return registryDir() + "/" + kHiveName[hive] + ".reg";
}

// Guards gReadOnlyOverride, gCache and gHandles. It is not recursive, so code holding it must not
// call readOnlyBySetting, readHive, resolve or newHandle, which lock it themselves; hence the
// short scopes below.
std::mutex gStateMutex;
std::optional<bool> gReadOnlyOverride[kHiveCount];

// What the settings say of the hive: read-only or not by
// hostRegistrySetReadOnly, read-only when TUVEL_REGISTRY_READONLY lists it,
// nothing when its file decides.
std::optional<bool> readOnlyBySetting(int hive)
{
    {
        std::lock_guard lock(gStateMutex);
        if (gReadOnlyOverride[hive])
            return *gReadOnlyOverride[hive];
    }
    // The variable is read anew at each call and is consulted only when no override is set. It can
    // make a hive read-only but cannot make one writable.
    if (const char* env = std::getenv("TUVEL_REGISTRY_READONLY")) {
        std::string list = env;
        std::size_t pos = 0;
        // Walks the comma-separated items. With "HKCU, hklm" the first item ends at comma 4, pos
        // becomes 5, and " hklm" is trimmed and matches HKLM without regard to case. The <= lets
        // an empty last item through, which matches no hive.
        while (pos <= list.size()) {
            std::size_t comma = list.find(',', pos);
            std::string item =
                list.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
            while (!item.empty() && item.front() == ' ')
                item.erase(0, 1);
            while (!item.empty() && item.back() == ' ')
                item.pop_back();
            if (::strcasecmp(item.c_str(), kHiveName[hive]) == 0)
                return true;
            if (comma == std::string::npos)
                break;
            pos = comma + 1;
        }
    }
    return std::nullopt;
}

// Why the hive's file cannot be written, as the host's file messages say
// it; empty when it can. A file without any write permission is read-only
// also for a process that could write it anyway (root), as every file the
// host replaces.
std::string hiveFileUnwritable(int hive)
{
    const std::string file = hiveFile(hive);
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0) {
        // No write bit for owner, group or others: 0444 & 0222 is 0 and counts as read-only, while
        // 0644 & 0222 leaves 0200 and goes on to the access check.
        if ((st.st_mode & 0222) == 0)
            return "cannot replace '" + file + "': the file is read-only";
        if (::access(file.c_str(), W_OK) != 0)
            return "cannot replace '" + file + "': " + std::strerror(errno);
        return {};
    }
    // There is no hive file yet, so what counts is whether one can be created in the folder.
    const std::string folder = registryDir();
    if (::access(folder.c_str(), W_OK) != 0)
        return "cannot create a file in '" + folder + "': " + std::strerror(errno);
    return {};
}

// A change to a hive that its file cannot keep: the registry functions
// answer with a status their callers rarely look at, and what the user
// set (a precision, a window's place) would be lost without a word.
void tellNotKept(int hive, const std::string& why)
{
    hostplatform::tellFileProblem("A change to the registry hive " + std::string(kHiveName[hive]) +
                                  " is not kept: " + why);
}

// The silent counterpart of refusesWrites: it gives the answer without telling the user anything,
// for callers that did not ask for write rights.
bool hiveReadOnly(int hive)
{
    if (const std::optional<bool> set = readOnlyBySetting(hive))
        return *set;
    return !hiveFileUnwritable(hive).empty();
}

// Whether the hive refuses writes, told when its file is the reason.
bool refusesWrites(int hive)
{
    const std::optional<bool> set = readOnlyBySetting(hive);
    if (set && !*set)
        return false;
    // The file is checked even when a setting already refuses the write, so a file that cannot be
    // written is told in both cases.
    const std::string why = hiveFileUnwritable(hive);
    if (!why.empty())
        tellNotKept(hive, why);
    return set.has_value() || !why.empty();
}

// ---- text form of a hive ---------------------------------------------------

std::string quote(std::wstring_view text)
{
    // The escapes must stay the mirror of those in unquote. Line breaks above all have to be
    // escaped, because parse splits the file into lines before it looks at quotes.
    std::wstring esc = L"\"";
    for (wchar_t c : text) {
        switch (c) {
        case L'\\':
            esc += L"\\\\";
            break;
        case L'"':
            esc += L"\\\"";
            break;
        case L'\n':
            esc += L"\\n";
            break;
        case L'\r':
            esc += L"\\r";
            break;
        case L'\t':
            esc += L"\\t";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                wchar_t buf[16];
                std::swprintf(buf, 16, L"\\u{%X}", static_cast<unsigned>(c));
                esc += buf;
            } else {
                esc += c;
            }
        }
    }
    esc += L'"';
    return hostWideToUtf8Lossy(esc);
}

// Reads a quoted text at text[pos] (the opening quote); pos moves past the
// closing quote. False on a malformed text.
bool unquote(const std::wstring& text, std::size_t& pos, std::wstring& out)
{
    if (pos >= text.size() || text[pos] != L'"')
        return false;
    out.clear();
    for (++pos; pos < text.size(); ++pos) {
        wchar_t c = text[pos];
        if (c == L'"') {
            // The position after the quote goes back to the caller, which decides what may follow:
            // '=' after a name, the end of the line after a text.
            ++pos;
            return true;
        }
        if (c != L'\\') {
            out += c;
            continue;
        }
        if (++pos >= text.size())
            return false;
        switch (text[pos]) {
        case L'\\':
            out += L'\\';
            break;
        case L'"':
            out += L'"';
            break;
        case L'n':
            out += L'\n';
            break;
        case L'r':
            out += L'\r';
            break;
        case L't':
            out += L'\t';
            break;
        case L'u': {
            std::size_t close = text.find(L'}', pos);
            if (pos + 1 >= text.size() || text[pos + 1] != L'{' || close == std::wstring::npos)
                return false;
            out += static_cast<wchar_t>(
                std::wcstoul(text.substr(pos + 2, close - pos - 2).c_str(), nullptr, 16));
            pos = close;
            break;
        }
        default:
            return false;
        }
    }
    return false;
}

// A text value whose bytes are clean wide text with one terminator is
// written as text, so that a person can read and edit the file.
bool isCleanText(const Value& v)
{
    if ((v.type != REG_SZ && v.type != REG_EXPAND_SZ) || v.data.size() < sizeof(wchar_t) ||
        v.data.size() % sizeof(wchar_t) != 0)
        return false;
    std::size_t n = v.data.size() / sizeof(wchar_t);
    // The terminator must be the last character and the only zero. "a" with its terminator passes;
    // a text with a zero in the middle, without a terminator, or with a surrogate or a number
    // beyond Unicode fails, and serialize then writes it as hex so that its bytes are kept.
    for (std::size_t i = 0; i < n; ++i) {
        wchar_t c;
        std::memcpy(&c, v.data.data() + i * sizeof(wchar_t), sizeof c);
        bool last = i + 1 == n;
        if ((c == 0) != last || (c >= 0xD800 && c <= 0xDFFF) ||
            static_cast<unsigned long>(c) > 0x10FFFF)
            return false;
    }
    return true;
}

// Writes keys and values in the order of their folded names, so equal content gives equal bytes
// whatever order it was set in. The root's path is empty, so it comes first, as "[]". Comment
// lines a person added are not part of KeyMap and are not written back.
std::string serialize(const KeyMap& keys)
{
    std::string out = kMagic;
    out += '\n';
    for (const auto& [folded, key] : keys) {
        out += '\n';
        out += '[' + hostWideToUtf8Lossy(key.path) + "]\n";
        for (const auto& [vf, v] : key.values) {
            // The unnamed default value is written as a bare @. A value really named "@" is
            // quoted, so the two cannot be confused when read.
            out += v.name.empty() ? std::string("@") : quote(v.name);
            out += '=';
            if (isCleanText(v)) {
                // The length leaves out the terminator, which parseValue puts back.
                std::wstring text(reinterpret_cast<const wchar_t*>(v.data.data()),
                                  v.data.size() / sizeof(wchar_t) - 1);
                out += (v.type == REG_SZ ? "sz:" : "expand_sz:") + quote(text);
            } else if (v.type == REG_DWORD && v.data.size() == 4) {
                DWORD d;
                std::memcpy(&d, v.data.data(), 4);
                char buf[16];
                std::snprintf(buf, sizeof buf, "dword:%08x", d);
                out += buf;
            } else {
                // The general form for everything else, including a REG_DWORD that is not 4 bytes
                // long. The type number is kept, and three bytes 1, 2, 255 of type 3 become
                // hex(3):01,02,ff. Empty data leaves nothing after the colon, which parseValue
                // accepts.
                out += "hex(" + std::to_string(v.type) + "):";
                char buf[4];
                for (std::size_t i = 0; i < v.data.size(); ++i) {
                    std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned char>(v.data[i]));
                    if (i)
                        out += ',';
                    out += buf;
                }
            }
            out += '\n';
        }
    }
    return out;
}

// Reads one line as serialize writes it. The caller must pass a line that is not empty, since
// line[0] is read unchecked. On false, v may be partly filled and must be dropped.
bool parseValue(const std::wstring& line, Value& v)
{
    std::size_t pos = 0;
    if (line[0] == L'@') {
        v.name.clear();
        pos = 1;
    } else if (!unquote(line, pos, v.name)) {
        return false;
    }
    if (pos >= line.size() || line[pos] != L'=')
        return false;
    std::wstring rest = line.substr(pos + 1);
    if (rest.rfind(L"sz:", 0) == 0 || rest.rfind(L"expand_sz:", 0) == 0) {
        v.type = rest[0] == L's' ? REG_SZ : REG_EXPAND_SZ;
        // q starts at the opening quote and must end at the end of the line, so anything after the
        // closing quote makes the line malformed.
        std::size_t q = rest.find(L':') + 1;
        std::wstring text;
        if (!unquote(rest, q, text) || q != rest.size())
            return false;
        // The + 1 takes in the terminator that c_str guarantees, restoring the byte count that
        // serialize shortened.
        v.data.assign(reinterpret_cast<const char*>(text.c_str()),
                      (text.size() + 1) * sizeof(wchar_t));
        return true;
    }
    if (rest.rfind(L"dword:", 0) == 0) {
        std::wstring digits = rest.substr(6);
        wchar_t* end = nullptr;
        unsigned long d = std::wcstoul(digits.c_str(), &end, 16);
        // Trailing characters that are not hex digits are refused, and so is a number above 32
        // bits, which unsigned long can hold where it is 64 bits wide.
        if (digits.empty() || *end != 0 || d > 0xFFFFFFFFul)
            return false;
        DWORD dw = static_cast<DWORD>(d);
        v.type = REG_DWORD;
        v.data.assign(reinterpret_cast<const char*>(&dw), 4);
        return true;
    }
    if (rest.rfind(L"hex(", 0) == 0) {
        std::size_t close = rest.find(L"):");
        if (close == std::wstring::npos)
            return false;
        wchar_t* end = nullptr;
        v.type = static_cast<DWORD>(std::wcstoul(rest.c_str() + 4, &end, 10));
        // The decimal type must reach exactly to "):", so hex(3x): is refused.
        if (end != rest.c_str() + close)
            return false;
        v.data.clear();
        std::wstring bytes = rest.substr(close + 2);
        // Each round takes two hex digits and then a comma if more text follows. In "0a,ff" i goes
        // from 0 to 2, past the comma to 3, and ends at 5.
        for (std::size_t i = 0; i < bytes.size();) {
            if (i + 2 > bytes.size() || !std::iswxdigit(bytes[i]) || !std::iswxdigit(bytes[i + 1]))
                return false;
            v.data += static_cast<char>(std::wcstoul(bytes.substr(i, 2).c_str(), nullptr, 16));
            i += 2;
            if (i < bytes.size() && bytes[i++] != L',')
                return false;
        }
        return true;
    }
    return false;
}

bool parse(const std::string& bytes, KeyMap& keys)
{
    std::wstring text;
    std::string_view body(bytes);
    if (body.substr(0, 3) == "\xEF\xBB\xBF") // a byte-order mark left by an editor
        body.remove_prefix(3);
    if (!hostUtf8ToWide(body, text))
        return false;
    keys.clear();
    // The root key exists even if the file has no "[]" section, so opening a hive's root finds a
    // key.
    keys[L""].path = L"";
    Key* current = nullptr;
    std::size_t pos = 0;
    bool first = true;
    while (pos < text.size()) {
        std::size_t nl = text.find(L'\n', pos);
        std::wstring line =
            text.substr(pos, nl == std::wstring::npos ? std::wstring::npos : nl - pos);
        pos = nl == std::wstring::npos ? text.size() : nl + 1;
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
        if (first) {
            // The first line must be exactly the magic line. This is checked before comment lines
            // are skipped, since the magic line itself starts with ';'.
            if (hostWideToUtf8Lossy(line) != kMagic)
                return false;
            first = false;
            continue;
        }
        if (line.empty() || line[0] == L';')
            continue;
        if (line[0] == L'[') {
            if (line.back() != L']')
                return false;
            std::wstring path = line.substr(1, line.size() - 2);
            // A section that appears twice, in whatever case, fills the same key: its values are
            // merged and the later spelling of the path stays. The pointer stays valid as more
            // keys are added, because std::map does not move its elements.
            current = &keys[fold(path)];
            current->path = path;
            continue;
        }
        Value v;
        // A value before the first section has no key to go to. One bad line fails the whole hive,
        // so a later change cannot write back a hive that has silently lost entries.
        if (current == nullptr || !parseValue(line, v))
            return false;
        current->values[fold(v.name)] = std::move(v);
    }
    // A file without even a first line, such as one of zero bytes, is malformed; a missing file,
    // by contrast, counts as an empty hive.
    return !first;
}

// ---- loading and changing hives -------------------------------------------

struct CacheEntry {
    // The parsed keys together with the identity of the file they came from. Nothing clears an
    // entry after a write; it stops matching once the file's device, inode, size or time differs.
    bool valid = false;
    dev_t dev = 0;
    ino_t ino = 0;
    struct timespec mtime {};
    off_t size = 0;
    KeyMap keys;
};
CacheEntry gCache[kHiveCount];

// Reads the hive from its file; a missing file is an empty hive. What is
// no file (a named pipe, a folder) is refused at once and told.
LSTATUS readHive(int hive, KeyMap& keys)
{
    std::string file = hiveFile(hive);
    HostNotAFile notAFile = HostNotAFile::None;
    int fd = hostOpenToRead(file, &notAFile);
    if (fd < 0) {
        if (notAFile != HostNotAFile::None)
            hostplatform::tellFileProblem("Cannot read the registry hive '" + file + "': it is " +
                                          hostNotAFileText(notAFile) +
                                          ", not a file; its keys are missing for now");
        if (errno != ENOENT)
            return ERROR_CANTREAD;
        // Gives the same result as a file with only the magic line: nothing but the root key.
        keys.clear();
        keys[L""].path = L"";
        return ERROR_SUCCESS;
    }
    // Taken from the open descriptor, not the path, so the identity kept in the cache belongs to
    // the very file whose bytes are read below.
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return ERROR_CANTREAD;
    }
    {
        std::lock_guard lock(gStateMutex);
        CacheEntry& c = gCache[hive];
        if (c.valid && c.dev == st.st_dev && c.ino == st.st_ino && c.size == st.st_size &&
            c.mtime.tv_sec == st.st_mtim.tv_sec && c.mtime.tv_nsec == st.st_mtim.tv_nsec) {
            ::close(fd);
            // A copy, so a callback in changeHive may edit its keys freely. If the change or the
            // write then fails, the cache still shows what the file holds.
            keys = c.keys;
            return ERROR_SUCCESS;
        }
    }
    std::string bytes;
    char buf[65536];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0)
        bytes.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    // A read that broke off must not be parsed: text cut at a line end could pass as a complete,
    // smaller hive.
    if (n < 0)
        return ERROR_CANTREAD;
    if (!parse(bytes, keys))
        return ERROR_BADDB;
    std::lock_guard lock(gStateMutex);
    CacheEntry& c = gCache[hive];
    c = {true, st.st_dev, st.st_ino, st.st_mtim, st.st_size, keys};
    return ERROR_SUCCESS;
}

LSTATUS loadHive(int hive, KeyMap& keys)
{
    // Takes the lock in its non-exclusive form, for reading. changeHive calls readHive directly
    // instead, as it already holds this lock file.
    hostplatform::FileLock lock(hiveFile(hive) + ".lock", false);
    return readHive(hive, keys);
}

// Applies change to the hive under the exclusive lock and writes it back
// when change succeeds and reports a change.
LSTATUS changeHive(int hive, const std::function<LSTATUS(KeyMap&, bool& changed)>& change)
{
    std::string file = hiveFile(hive);
    hostplatform::FileLock lock(file + ".lock", true);
    KeyMap keys;
    // The hive is read again under the lock even if the caller has just loaded it, since another
    // process may have changed it in between; its change would otherwise be overwritten.
    LSTATUS r = readHive(hive, keys);
    if (r != ERROR_SUCCESS)
        return r;
    bool changed = false;
    r = change(keys, changed);
    // On an error, or when nothing changed, the edited copy is dropped and the file is left
    // untouched.
    if (r != ERROR_SUCCESS || !changed)
        return r;
    std::string why;
    int err = hostplatform::writeFileAtomically(file, serialize(keys), &why);
    if (err != 0) {
        tellNotKept(hive, why);
        return err == EACCES || err == EROFS || err == EPERM ? ERROR_ACCESS_DENIED
                                                             : ERROR_CANTWRITE;
    }
    return ERROR_SUCCESS;
}

// ---- key handles -----------------------------------------------------------

struct KeyHandle {
    int hive;
    std::wstring folded; // folded path
    REGSAM access;
};

// Owns the open handles: newHandle adds them and RegCloseKey removes and deletes them. Membership
// here is the test for a valid handle.
std::set<KeyHandle*> gHandles;

// The hive, path and rights behind a handle; false for an unknown handle.
bool resolve(HKEY key, KeyHandle& out)
{
    // The root handles are plain numbers, not pointers: 0x80000001 gives hive 1, HKCU, with the
    // root path and full access. They never enter gHandles.
    auto v = reinterpret_cast<std::uintptr_t>(key);
    if (v >= 0x80000000u && v <= 0x80000002u) {
        out = {static_cast<int>(v - 0x80000000u), L"", KEY_ALL_ACCESS};
        return true;
    }
    std::lock_guard lock(gStateMutex);
    auto* h = reinterpret_cast<KeyHandle*>(key);
    // The pointer is looked up by its value before anything is read through it, so a closed or
    // made-up handle is refused without touching its memory.
    if (gHandles.count(h) == 0)
        return false;
    // The caller gets a copy and can go on with it after the lock is released, even if another
    // thread closes the handle.
    out = *h;
    return true;
}

HKEY newHandle(int hive, const std::wstring& folded, REGSAM access)
{
    auto* h = new KeyHandle{hive, folded, access};
    std::lock_guard lock(gStateMutex);
    gHandles.insert(h);
    return reinterpret_cast<HKEY>(h);
}

// root's path joined with sub, components separated by '\' and empty ones
// dropped. nullopt for a name Windows would refuse (a control character).
std::optional<std::wstring> joinPath(const std::wstring& base, const wchar_t* sub)
{
    std::wstring path = base;
    if (sub == nullptr)
        return path;
    std::wstring_view s(sub);
    std::size_t pos = 0;
    // With base SOFTWARE and sub "\A\\B\" the parts are empty, A, empty, B and empty, giving
    // SOFTWARE\A\B. A null or empty sub gives the base itself.
    while (pos <= s.size()) {
        std::size_t bs = s.find(L'\\', pos);
        std::wstring_view part =
            s.substr(pos, bs == std::wstring_view::npos ? std::wstring_view::npos : bs - pos);
        for (wchar_t c : part)
            if (c < 0x20)
                return std::nullopt;
        if (!part.empty()) {
            if (!path.empty())
                path += L'\\';
            path += part;
        }
        if (bs == std::wstring_view::npos)
            break;
        pos = bs + 1;
    }
    return path;
}

// The stored path of a key, found by its folded path.
std::wstring displayPath(const KeyMap& keys, const std::wstring& folded)
{
    auto it = keys.find(folded);
    return it == keys.end() ? folded : it->second.path;
}

bool hasSubKeys(const KeyMap& keys, const std::wstring& folded)
{
    std::wstring prefix = folded.empty() ? L"" : folded + L'\\';
    auto it = keys.upper_bound(folded);
    return it != keys.end() && it->first.compare(0, prefix.size(), prefix) == 0 &&
           it->first != folded;
}

// Direct sub-keys of a key, in name order.
std::vector<std::wstring> subKeyNames(const KeyMap& keys, const std::wstring& folded)
{
    std::vector<std::wstring> names;
    std::wstring prefix = folded.empty() ? L"" : folded + L'\\';
    // Names with a common prefix lie next to each other in the sorted map, so the walk can stop at
    // the first one without it. For SOFTWARE the prefix is SOFTWARE\: SOFTWARE\A is listed, while
    // SOFTWARE\A\B has a further backslash and is skipped.
    for (auto it = keys.lower_bound(prefix); it != keys.end(); ++it) {
        if (it->first.compare(0, prefix.size(), prefix) != 0)
            break;
        // For the hive's root the prefix is empty and the root's own entry matches it; a key is
        // not its own sub-key.
        if (it->first.size() == prefix.size())
            continue;
        if (it->first.find(L'\\', prefix.size()) != std::wstring::npos)
            continue;
        const std::wstring& p = it->second.path;
        std::size_t cut = p.rfind(L'\\');
        names.push_back(cut == std::wstring::npos ? p : p.substr(cut + 1));
    }
    return names;
}

LSTATUS copyName(const std::wstring& name, LPWSTR buf, LPDWORD len)
{
    if (len == nullptr || buf == nullptr)
        return ERROR_INVALID_PARAMETER;
    // On entry *len counts characters with the terminator, on success without it: "Abc" needs 4
    // and returns 3. When the buffer is too small, neither it nor *len is changed.
    if (name.size() + 1 > *len)
        return ERROR_MORE_DATA;
    std::wmemcpy(buf, name.c_str(), name.size() + 1);
    *len = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

LSTATUS openOrCreate(HKEY root, LPCWSTR subKey, REGSAM access, PHKEY result, LPDWORD disposition,
                     bool create)
{
    if (result == nullptr)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    KeyHandle base;
    if (!resolve(root, base))
        return ERROR_INVALID_HANDLE;
    std::optional<std::wstring> path = joinPath(base.folded, subKey);
    if (!path)
        return ERROR_INVALID_PARAMETER;
    // Used for the lookup and the new handle. The handle's base path is already folded, so the
    // spelling for a new key is built separately below from the stored path.
    std::wstring folded = fold(*path);
    if ((access & kWriteRights) && refusesWrites(base.hive))
        return ERROR_ACCESS_DENIED;

    KeyMap keys;
    LSTATUS r = loadHive(base.hive, keys);
    if (r != ERROR_SUCCESS)
        return r;
    if (keys.count(folded)) {
        if (disposition)
            *disposition = REG_OPENED_EXISTING_KEY;
    } else if (!create) {
        return ERROR_FILE_NOT_FOUND;
    } else {
        // A read-only hive gets no new key (asked with write rights, it has
        // refused them above).
        if (!(access & kWriteRights) && hiveReadOnly(base.hive))
            return ERROR_ACCESS_DENIED;
        // Create each missing key from the root down, keeping the case of
        // the parts that already exist.
        r = changeHive(base.hive, [&](KeyMap& k, bool& changed) {
            std::wstring built;
            // Starts from the base key's stored spelling, looked up in the freshly read keys,
            // because the handle knows only the folded one.
            std::optional<std::wstring> full = joinPath(displayPath(k, base.folded), subKey);
            std::wstring_view rest(*full);
            std::size_t pos = 0;
            while (pos <= rest.size()) {
                std::size_t bs = rest.find(L'\\', pos);
                if (!built.empty())
                    built += L'\\';
                built += rest.substr(pos, bs == std::wstring_view::npos ? std::wstring_view::npos
                                                                        : bs - pos);
                Key& key = k[fold(built)];
                // The subscript above creates a missing key with an empty path, which is how a new
                // one is recognised. For "Software\Foo" with Software present, the first round
                // changes nothing and the second fills in the path of Foo. The root's path is
                // rightly empty and does not count as new.
                if (key.path.empty() && !built.empty()) {
                    key.path = built;
                    changed = true;
                }
                if (bs == std::wstring_view::npos)
                    break;
                pos = bs + 1;
            }
            return static_cast<LSTATUS>(ERROR_SUCCESS);
        });
        if (r != ERROR_SUCCESS)
            return r;
        if (disposition)
            *disposition = REG_CREATED_NEW_KEY;
    }
    *result = newHandle(base.hive, folded, access);
    return ERROR_SUCCESS;
}

// Finds the key behind a handle with the rights it needs; on success keys
// holds the hive and key points into it.
LSTATUS keyFor(HKEY h, REGSAM need, KeyHandle& kh, KeyMap& keys, Key*& key)
{
    if (!resolve(h, kh))
        return ERROR_INVALID_HANDLE;
    // All the needed bits must be present; a need of 0 passes with any handle.
    if ((kh.access & need) != need)
        return ERROR_ACCESS_DENIED;
    LSTATUS r = loadHive(kh.hive, keys);
    if (r != ERROR_SUCCESS)
        return r;
    auto it = keys.find(kh.folded);
    if (it == keys.end())
        return ERROR_KEY_DELETED;
    // Points into the caller's own keys, so it is valid only as long as that map lives and the
    // entry is not erased.
    key = &it->second;
    return ERROR_SUCCESS;
}

LSTATUS copyData(const Value& v, LPDWORD type, LPBYTE data, LPDWORD size)
{
    // The type is given first, so the caller gets it even when the data does not fit. Without a
    // data buffer the call succeeds and just reports the size in bytes.
    if (type)
        *type = v.type;
    if (data != nullptr && size == nullptr)
        return ERROR_INVALID_PARAMETER;
    if (size == nullptr)
        return ERROR_SUCCESS;
    DWORD needed = static_cast<DWORD>(v.data.size());
    if (data != nullptr) {
        if (*size < needed) {
            *size = needed;
            return ERROR_MORE_DATA;
        }
        std::memcpy(data, v.data.data(), needed);
    }
    *size = needed;
    return ERROR_SUCCESS;
}

// Changes the value table of the key behind h (which needs KEY_SET_VALUE).
LSTATUS changeValues(HKEY h, const std::function<LSTATUS(Key&)>& change)
{
    KeyHandle kh;
    if (!resolve(h, kh))
        return ERROR_INVALID_HANDLE;
    // The hive is checked again here although openOrCreate did so: root handles never pass through
    // there, and the file's permissions or the settings may have changed since the handle was
    // opened.
    if ((kh.access & KEY_SET_VALUE) == 0 || refusesWrites(kh.hive))
        return ERROR_ACCESS_DENIED;
    return changeHive(kh.hive, [&](KeyMap& keys, bool& changed) {
        auto it = keys.find(kh.folded);
        if (it == keys.end())
            return static_cast<LSTATUS>(ERROR_KEY_DELETED);
        LSTATUS r = change(it->second);
        // Any success counts as a change, so setting a value to what it already holds still writes
        // the file.
        changed = r == ERROR_SUCCESS;
        return r;
    });
}

} // namespace

LSTATUS RegOpenKeyExW(HKEY root, LPCWSTR subKey, DWORD, REGSAM access, PHKEY result)
{
    return openOrCreate(root, subKey, access, result, nullptr, false);
}

LSTATUS RegCreateKeyExW(HKEY root, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM access, void*,
                        PHKEY result, LPDWORD disposition)
{
    return openOrCreate(root, subKey, access, result, disposition, true);
}

LSTATUS RegCloseKey(HKEY key)
{
    auto v = reinterpret_cast<std::uintptr_t>(key);
    if (v >= 0x80000000u && v <= 0x80000002u)
        return ERROR_SUCCESS;
    std::lock_guard lock(gStateMutex);
    auto* h = reinterpret_cast<KeyHandle*>(key);
    // Removing the handle from the set under the lock lets just one of two concurrent closes
    // succeed, so the delete below runs once.
    if (gHandles.erase(h) == 0)
        return ERROR_INVALID_HANDLE;
    delete h;
    return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExW(HKEY h, LPCWSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size)
{
    KeyHandle kh;
    KeyMap keys;
    Key* key = nullptr;
    LSTATUS r = keyFor(h, KEY_QUERY_VALUE, kh, keys, key);
    if (r != ERROR_SUCCESS)
        return r;
    // A null name and an empty one both mean the key's default value, stored under the empty name.
    auto it = key->values.find(fold(name ? name : L""));
    if (it == key->values.end())
        return ERROR_FILE_NOT_FOUND;
    return copyData(it->second, type, data, size);
}

LSTATUS RegSetValueExW(HKEY h, LPCWSTR name, DWORD, DWORD type, const BYTE* data, DWORD size)
{
    if (data == nullptr && size > 0)
        return ERROR_INVALID_PARAMETER;
    Value v;
    v.name = name ? name : L"";
    v.type = type;
    if (size > 0)
        v.data.assign(reinterpret_cast<const char*>(data), size);
    return changeValues(h, [&](Key& key) {
        // Replaces the whole entry: the type and the name's spelling change along with the data.
        key.values[fold(v.name)] = v;
        return static_cast<LSTATUS>(ERROR_SUCCESS);
    });
}

LSTATUS RegDeleteValueW(HKEY h, LPCWSTR name)
{
    return changeValues(h, [&](Key& key) {
        return static_cast<LSTATUS>(
            key.values.erase(fold(name ? name : L"")) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
    });
}

LSTATUS RegDeleteKeyW(HKEY root, LPCWSTR subKey)
{
    KeyHandle base;
    if (!resolve(root, base))
        return ERROR_INVALID_HANDLE;
    std::optional<std::wstring> path = joinPath(base.folded, subKey);
    // A null or empty name, or one of backslashes alone, joins to the base path itself. It is
    // refused, so the key behind the handle, possibly the hive's root, cannot be deleted this way.
    if (!path || subKey == nullptr || fold(*path) == base.folded)
        return ERROR_INVALID_PARAMETER;
    if (refusesWrites(base.hive))
        return ERROR_ACCESS_DENIED;
    std::wstring folded = fold(*path);
    return changeHive(base.hive, [&](KeyMap& keys, bool& changed) {
        if (keys.count(folded) == 0)
            return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
        if (hasSubKeys(keys, folded))
            return static_cast<LSTATUS>(ERROR_ACCESS_DENIED);
        keys.erase(folded);
        changed = true;
        return static_cast<LSTATUS>(ERROR_SUCCESS);
    });
}

LSTATUS RegEnumKeyExW(HKEY h, DWORD index, LPWSTR name, LPDWORD nameLen, LPDWORD, LPWSTR keyClass,
                      LPDWORD classLen, void*)
{
    KeyHandle kh;
    KeyMap keys;
    Key* key = nullptr;
    LSTATUS r = keyFor(h, KEY_ENUMERATE_SUB_KEYS, kh, keys, key);
    if (r != ERROR_SUCCESS)
        return r;
    // The list is built anew from the current hive at each call, so an index is not tied to a key:
    // if key 0 is deleted during a loop, the former key 1 answers to 0.
    std::vector<std::wstring> names = subKeyNames(keys, kh.folded);
    if (index >= names.size())
        return ERROR_NO_MORE_ITEMS;
    if (keyClass && classLen && *classLen > 0) {
        keyClass[0] = L'\0';
        *classLen = 0;
    }
    return copyName(names[index], name, nameLen);
}

LSTATUS RegEnumValueW(HKEY h, DWORD index, LPWSTR name, LPDWORD nameLen, LPDWORD, LPDWORD type,
                      LPBYTE data, LPDWORD size)
{
    KeyHandle kh;
    KeyMap keys;
    Key* key = nullptr;
    LSTATUS r = keyFor(h, KEY_QUERY_VALUE, kh, keys, key);
    if (r != ERROR_SUCCESS)
        return r;
    if (index >= key->values.size())
        return ERROR_NO_MORE_ITEMS;
    auto it = key->values.begin();
    std::advance(it, index);
    // The name is copied before the data. When the data buffer is then too small, the caller
    // already has the name and its length along with ERROR_MORE_DATA.
    r = copyName(it->second.name, name, nameLen);
    if (r != ERROR_SUCCESS)
        return r;
    return copyData(it->second, type, data, size);
}

LSTATUS RegFlushKey(HKEY h)
{
    KeyHandle kh;
    KeyMap keys;
    Key* key = nullptr;
    // There is nothing to write, since changeHive writes each change before it returns. With no
    // rights needed, this only reports whether the handle is valid, the hive readable and the key
    // still there.
    return keyFor(h, 0, kh, keys, key);
}

void hostRegistrySetReadOnly(HKEY root, bool readOnly)
{
    auto v = reinterpret_cast<std::uintptr_t>(root);
    // Only a hive's root handle is accepted; any other handle is ignored, without an error.
    if (v < 0x80000000u || v > 0x80000002u)
        return;
    std::lock_guard lock(gStateMutex);
    // Writable again means back to what the file system and the
    // environment say, not writable against them.
    if (readOnly)
        gReadOnlyOverride[v - 0x80000000u] = true;
    else
        gReadOnlyOverride[v - 0x80000000u].reset();
}
