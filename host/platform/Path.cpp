// Path.cpp - path mapping, the host's folders and the Windows file functions.
#include "HostPath.h"

#include "HostText.h"
#include "host_base/Utf8.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <link.h>
#include <memory>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Guards the three strings below. Code holding it only copies, assigns or edits strings:
// hostWindowsDir calls hostHomeDir, which locks it again, and a std::mutex locked twice by one
// thread has undefined behaviour, so the lock is let go first.
std::mutex gFolderMutex;
std::string gHomeOverride;
std::string gWindowsOverride;
// Empty while not set. Otherwise it replaces the last part of the path that GetModuleFileNameW
// gives for a null module.
std::wstring gProgramFileName;

void ensureFolder(const std::string& dir)
{
    std::error_code ec;
    fs::create_directories(dir, ec); // a failure shows later, when the folder is used
}

// Bytes of a name that are not UTF-8 in wide text: U+DC80 to U+DCFF, half
// surrogates no text holds, which the way back turns into the bytes again.
constexpr std::uint32_t kByteEscape = 0xDC00;

// A drive letter first, "C:".
bool hasDrive(std::string_view p)
{
    // The size is tested first so that both characters exist. The cast is needed because isalpha
    // is undefined for negative values, and a byte of UTF-8 text may be a negative char.
    return p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]));
}

bool isSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

// Folds A to Z alone, whatever the locale; letters beyond ASCII match only in the same case.
wchar_t foldAscii(wchar_t c)
{
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

// Compares bytes, folding ASCII letters only. That never changes a length, so names of different
// size can be refused at once.
bool equalNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// Uses lstat, so a symbolic link counts even when its target is gone. hostResolvePath then keeps
// that name as written and doesn't look for another spelling.
bool exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Follows links, unlike exists: a link to a folder is a folder here. Any failure of stat gives
// false, not only a missing path.
bool isDirectory(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Names in a folder, sorted so that every look-up picks the same one.
std::vector<std::string> listFolder(const std::string& dir)
{
    std::vector<std::string> names;
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    // A folder that can't be read gives the same empty list as one that holds nothing.
    if (d == nullptr)
        return names;
    while (dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.emplace_back(e->d_name);
    }
    ::closedir(d);
    // readdir promises no order. Sorted by bytes, "README" comes before "Readme", so a look-up for
    // "readme" takes "README" each time.
    std::sort(names.begin(), names.end());
    return names;
}

// Windows error code of an errno from a file operation on path.
DWORD errorOf(int err, const std::string& path)
{
    switch (err) {
    case ENOENT: {
        // ENOENT doesn't tell a missing file from a missing folder, and Windows has a code for
        // each. For "/a/b.txt" the answer is file not found if /a is a folder, else path not
        // found. An empty parent means a bare name in the current folder.
        std::string parent = fs::path(path).parent_path().string();
        return parent.empty() || isDirectory(parent) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    }
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case ENAMETOOLONG:
        return ERROR_INVALID_NAME;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        return ERROR_WRITE_FAULT;
    }
}

// Copies text into buf of size characters by the Windows rules of the
// folder queries: the length on success, the size needed when it does not fit.
DWORD copyOut(const std::wstring& text, LPWSTR buf, DWORD size)
{
    // The size needed counts the terminator, the length returned on success doesn't, so a result
    // below size means success. Five characters into a buffer of 5 return 6 and leave it
    // untouched; into a buffer of 6 they return 5.
    if (buf == nullptr || size < text.size() + 1)
        return static_cast<DWORD>(text.size() + 1);
    std::wmemcpy(buf, text.c_str(), text.size() + 1);
    return static_cast<DWORD>(text.size());
}

bool wildcardMatch(std::wstring_view pattern, std::wstring_view name)
{
    // Iterative match with one back-track point per '*', letter case ignored.
    std::size_t p = 0, n = 0, starP = std::wstring_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == L'?' || foldAscii(pattern[p]) == foldAscii(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == L'*') {
            // The star takes nothing at first. Its place and the place in the name are kept for a
            // later retry.
            starP = p++;
            starN = n;
        } else if (starP != std::wstring_view::npos) {
            // On a mismatch the latest star takes one character more and the pattern after it
            // starts again. For "*.txt" and "a.b.txt" the first dot matches but 't' fails on 'b',
            // so the star grows until it holds "a.b" and the rest fits.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Stars left over may stand for nothing, so "abc*" accepts "abc"; anything else left over
    // means the name was too short.
    while (p < pattern.size() && pattern[p] == L'*')
        ++p;
    return p == pattern.size();
}

// Time 0 of Unix becomes 116444736000000000 ticks, cut into two 32-bit halves. A time before 1970
// also comes out right: a negative tv_sec wraps in the unsigned cast, and the addition wraps it
// back.
FILETIME fileTimeOf(const struct timespec& ts)
{
    // 100 ns ticks since 1601-01-01, the Windows epoch.
    unsigned long long ticks =
        (static_cast<unsigned long long>(ts.tv_sec) + 11644473600ULL) * 10000000ULL +
        static_cast<unsigned long long>(ts.tv_nsec) / 100;
    return {static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

DWORD attributesOf(const std::string& path, const struct stat& st, std::string_view name)
{
    DWORD a = 0;
    if (S_ISDIR(st.st_mode))
        a |= FILE_ATTRIBUTE_DIRECTORY;
    // access answers for the real user of this process, not from the mode bits alone, so the same
    // file may be read-only for one user and not for another.
    if (::access(path.c_str(), W_OK) != 0)
        a |= FILE_ATTRIBUTE_READONLY;
    if (!name.empty() && name[0] == '.')
        a |= FILE_ATTRIBUTE_HIDDEN;
    // The normal attribute is used only when no other applies, so it is never combined with one.
    return a == 0 ? FILE_ATTRIBUTE_NORMAL : a;
}

struct FindEntry {
    std::string name;
    std::string path;
};

// One search, the object behind a HANDLE. The matching names are gathered once by FindFirstFileW,
// so files made later don't appear; next is the index of the entry to try next.
struct FindState {
    std::vector<FindEntry> entries;
    std::size_t next = 0;
};

// Guards gFinds, the set of open searches. A handle is looked up there by its address before
// anything is read through it, so an unknown value is refused without being followed.
std::mutex gFindMutex;
std::set<FindState*> gFinds;

// Fills data from one entry; false when the entry vanished or its name does
// not fit the record.
bool fillFindData(const FindEntry& e, WIN32_FIND_DATAW* data)
{
    struct stat st;
    // Follows links, so size and times are those of the target, and a link with no target is
    // passed over like a vanished file.
    if (::stat(e.path.c_str(), &st) != 0)
        return false;
    std::wstring name = hostUtf8ToWideLossy(e.name);
    // A name of exactly MAX_PATH characters is refused too, because the terminator needs a place.
    // Both refusals come before the first write, so data is unchanged when this returns false.
    if (name.size() >= MAX_PATH)
        return false;
    std::memset(data, 0, sizeof *data);
    data->dwFileAttributes = attributesOf(e.path, st, e.name);
    data->ftCreationTime = fileTimeOf(st.st_ctim);
    data->ftLastAccessTime = fileTimeOf(st.st_atim);
    data->ftLastWriteTime = fileTimeOf(st.st_mtim);
    // A folder is given size 0, since its st_size depends on the file system. A file of 5368709120
    // bytes is split into high 1 and low 1073741824.
    unsigned long long size = S_ISDIR(st.st_mode) ? 0 : static_cast<unsigned long long>(st.st_size);
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
    std::wmemcpy(data->cFileName, name.c_str(), name.size() + 1);
    return true;
}

} // namespace

// The first that isn't empty wins: the override, TUVEL_HOST_HOME, a folder under HOME, then one in
// /tmp with the user id in its name to keep users apart. Nothing is cached, so a changed override
// or variable counts from the next call, and the folder is created again if it has gone.
std::string hostHomeDir()
{
    std::string dir;
    {
        std::lock_guard lock(gFolderMutex);
        dir = gHomeOverride;
    }
    if (dir.empty()) {
        if (const char* env = std::getenv("TUVEL_HOST_HOME"); env && *env)
            dir = env;
        else if (const char* home = std::getenv("HOME"); home && *home)
            dir = std::string(home) + "/.tuvel-host";
        else
            dir = "/tmp/tuvel-host-" + std::to_string(::getuid());
    }
    ensureFolder(dir);
    return dir;
}

// An empty dir removes the override. The folder itself is made by the next hostHomeDir call.
void hostSetHomeDir(const std::string& dir)
{
    std::lock_guard lock(gFolderMutex);
    gHomeOverride = dir;
}

// Chooses as hostHomeDir does, and asks it only when neither the override nor the variable is set;
// in that case the home folder is created as well.
std::string hostWindowsDir()
{
    std::string dir;
    {
        std::lock_guard lock(gFolderMutex);
        dir = gWindowsOverride;
    }
    if (dir.empty()) {
        if (const char* env = std::getenv("TUVEL_WINDOWS_DIR"); env && *env)
            dir = env;
        else
            dir = hostHomeDir() + "/windows";
    }
    ensureFolder(dir);
    return dir;
}

void hostSetWindowsDir(const std::string& dir)
{
    std::lock_guard lock(gFolderMutex);
    gWindowsOverride = dir;
}

// Makes wide text from which hostPathBytes can rebuild the same bytes, even for names that aren't
// UTF-8: "a\xFFb" becomes 'a', U+DCFF, 'b'. Each code point goes into one wchar_t, which relies on
// the 32-bit wchar_t of Linux.
std::wstring hostPathToWide(std::string_view bytes)
{
    std::wstring out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t at = i;
        std::uint32_t cp = 0;
        const host::Utf8 r = host::nextCodePoint(bytes, i, cp);
        const std::size_t n = i - at;
        // A sequence longer than its code point needs would read as another
        // name: "\xC0\xAF" is no '/'.
        const bool shortest = n == 1 || (n == 2 && cp >= 0x80) || (n == 3 && cp >= 0x800) ||
                              (n == 4 && cp >= 0x10000);
        // Encoded surrogates are refused although they decode. The bytes ED B2 80 would give
        // U+DC80, which hostPathBytes turns into the single byte 80, another name. Escaped one by
        // one they come back as the same three bytes.
        if (r == host::Utf8::kOk && shortest && !(cp >= 0xD800 && cp <= 0xDFFF) && cp <= 0x10FFFF) {
            out += static_cast<wchar_t>(cp);
        } else {
            out += static_cast<wchar_t>(kByteEscape + static_cast<unsigned char>(bytes[at]));
            // Only one byte is escaped and decoding resumes at the next, so good text right after
            // a bad byte is kept.
            i = at + 1;
        }
    }
    return out;
}

// Text between two escapes is encoded in one piece, starting at from; each escape gives back its
// single byte.
std::string hostPathBytes(std::wstring_view path)
{
    std::string out;
    out.reserve(path.size());
    std::size_t from = 0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto c = static_cast<std::uint32_t>(path[i]);
        if (c >= kByteEscape + 0x80 && c <= kByteEscape + 0xFF) {
            host::appendUtf8(out, path.data() + from, i - from);
            out += static_cast<char>(c - kByteEscape);
            from = i + 1;
        }
    }
    // The text after the last escape, or the whole path if it holds none.
    host::appendUtf8(out, path.data() + from, path.size() - from);
    return out;
}

// Maps separators and drives but leaves letter case alone; hostResolvePath handles case. With
// TUVEL_DRIVE_D set to "/mnt/d", "D:\a\b.txt" becomes "/mnt/d/a/b.txt"; without it the path lies
// in drives/d under the home folder.
std::string hostNativePath(std::wstring_view path)
{
    std::string p = hostPathBytes(path);
    if (p.find('\\') != std::string::npos) {
        // A backslash separates folders as the suite writes paths; but a
        // Linux name may hold it (as archives unpack Windows names), and
        // that file is the one meant where the folders would name nothing.
        std::string separated = p;
        std::replace(separated.begin(), separated.end(), '\\', '/');
        if (!hasDrive(p) && !exists(separated) && exists(p))
            return p;
        p = std::move(separated);
    }
    if (hasDrive(p)) {
        // The variable is named with the capital letter and the default folder with the small one,
        // so "c:" and "C:" reach the same place.
        char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(p[0])));
        std::string env = "TUVEL_DRIVE_";
        env += static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
        std::string base;
        if (const char* v = std::getenv(env.c_str()); v && *v)
            base = v;
        else
            base = hostHomeDir() + "/drives/" + letter;
        std::string rest = p.substr(2);
        // All leading slashes go, so "C:name" and "C:\name" mean the same file: a drive has no
        // current folder of its own here.
        rest.erase(0, rest.find_first_not_of('/') == std::string::npos
                          ? rest.size()
                          : rest.find_first_not_of('/'));
        if (rest.empty())
            return base;
        if (!base.empty() && base.back() != '/')
            base += '/';
        return base + rest;
    }
    return p;
}

// Finds the file on disk for a path whose letter case may differ. If only /data/readme.txt exists,
// "/Data/Readme.TXT" gives that path. The result may name nothing yet: "/DATA/new.txt" gives
// "/data/new.txt", so a new file lands in the existing folder.
std::string hostResolvePath(std::wstring_view path)
{
    std::string native = hostNativePath(path);
    // The exact spelling wins over any other and costs no folder listing.
    if (native.empty() || exists(native))
        return native;
    // Walk the components, taking each one as written when it exists and
    // else the first name in its folder that matches with case ignored; the
    // rest goes on as written once a component matches nothing.
    std::string built = native[0] == '/' ? "/" : "";
    // From here on built is empty or ends in a slash whenever a part is added, so built + part is
    // a usable path at each step.
    std::size_t pos = native[0] == '/' ? 1 : 0;
    bool matching = true;
    // The equal sign lets a trailing slash through: the last part is then empty and ends the loop.
    while (pos <= native.size()) {
        std::size_t slash = native.find('/', pos);
        std::string part =
            native.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        std::string folder = built.empty() ? "." : built;
        std::string chosen = part;
        // Empty parts, "." and ".." are copied unchecked, so the shape of the path stays. Once a
        // part has matched nothing, no more folders are read, as nothing can exist below it.
        if (matching && !part.empty() && part != "." && part != ".." && !exists(built + part)) {
            matching = false;
            for (const std::string& name : listFolder(folder)) {
                if (equalNoCase(name, part)) {
                    chosen = name;
                    matching = true;
                    break;
                }
            }
        }
        built += chosen;
        if (slash == std::string::npos)
            break;
        built += '/';
        pos = slash + 1;
    }
    return built;
}

// Changes separators only and adds no drive letter: "/tmp/a" becomes "\tmp\a", which
// hostNativePath turns back.
std::wstring hostWindowsPath(std::string_view nativePath)
{
    std::wstring w = hostPathToWide(nativePath);
    std::replace(w.begin(), w.end(), L'/', L'\\');
    return w;
}

// The caller owns the stream and closes it. When null is returned errno tells why, and for a plain
// read notAFile may say what the path named instead.
std::FILE* hostOpenFile(std::wstring_view path, const char* mode, HostNotAFile* notAFile)
{
    if (notAFile)
        *notAFile = HostNotAFile::None;
    if (mode == nullptr) {
        errno = EINVAL;
        return nullptr;
    }
    const std::string native = hostResolvePath(path);
    // Modes that may write, such as "w", "a" and "r+", go straight to fopen, so notAFile stays
    // None for them. Only plain reading takes the route that refuses pipes and devices.
    if (mode[0] != 'r' || std::strchr(mode, '+') != nullptr)
        return std::fopen(native.c_str(), mode);
    const int fd = hostOpenToRead(native, notAFile);
    if (fd < 0)
        return nullptr;
    std::FILE* f = ::fdopen(fd, mode);
    if (f == nullptr) {
        // A failed fdopen leaves the descriptor open, so it is closed here; errno is saved first
        // because close may change it.
        const int err = errno;
        ::close(fd);
        errno = err;
    }
    return f;
}

UINT GetWindowsDirectoryW(LPWSTR buf, UINT size)
{
    return copyOut(hostWindowsPath(hostWindowsDir()), buf, size);
}

// A module is taken as a handle from dlopen, and its path is read from the link map of the loader.
// Null means the running program, found through /proc/self/exe.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buf, DWORD size)
{
    std::string path;
    if (module == nullptr) {
        std::error_code ec;
        path = fs::read_symlink("/proc/self/exe", ec).string();
    } else {
        link_map* map = nullptr;
        if (::dlinfo(static_cast<void*>(module), RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name)
            path = map->l_name;
        if (path.empty()) { // the program itself, opened with dlopen(nullptr)
            std::error_code ec;
            path = fs::read_symlink("/proc/self/exe", ec).string();
        }
    }
    if (path.empty()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    std::wstring w = hostWindowsPath(path);
    if (module == nullptr) {
        std::lock_guard lock(gFolderMutex);
        // Only the file name is exchanged: "\opt\app\host" with "Suite.exe" set gives
        // "\opt\app\Suite.exe". Without a backslash rfind gives npos, and npos + 1 is 0, so no
        // folder is kept.
        if (!gProgramFileName.empty())
            w = w.substr(0, w.rfind(L'\\') + 1) + gProgramFileName;
    }
    if (buf == nullptr || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // Unlike copyOut, a long name is cut to fit and terminated, and size is returned. Ten
    // characters with size 10 store nine and return 10.
    if (w.size() >= size) {
        std::wmemcpy(buf, w.c_str(), size - 1);
        buf[size - 1] = L'\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::wmemcpy(buf, w.c_str(), w.size() + 1);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(w.size());
}

// Takes the bare name without a folder; an empty one brings back the real name.
void hostSetProgramFileName(std::wstring_view fileName)
{
    std::lock_guard lock(gFolderMutex);
    gProgramFileName = fileName;
}

DWORD GetTempPathW(DWORD size, LPWSTR buf)
{
    std::string dir = "/tmp";
    if (const char* env = std::getenv("TMPDIR"); env && *env)
        dir = env;
    std::wstring w = hostWindowsPath(dir);
    // Callers of this Windows function append a file name directly, so the path must end in a
    // separator.
    if (w.empty() || w.back() != L'\\')
        w += L'\\';
    return copyOut(w, buf, size);
}

// With a unique number this only builds the name and neither creates the file nor looks for it.
// With 0 it tries numbers until it can create an empty file, which stays on disk for the caller.
// The out buffer must hold MAX_PATH characters.
UINT GetTempFileNameW(LPCWSTR folder, LPCWSTR prefix, UINT unique, LPWSTR out)
{
    if (folder == nullptr || out == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::wstring base(folder);
    if (!isDirectory(hostResolvePath(base))) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return 0;
    }
    if (base.empty() || !isSeparator(base.back()))
        base += L'\\';
    // At most three characters of the prefix are used: "setup" gives "set".
    if (prefix)
        base += std::wstring_view(prefix).substr(0, std::min<std::size_t>(3, std::wcslen(prefix)));
    auto nameFor = [&](UINT n) {
        wchar_t hex[16];
        std::swprintf(hex, 16, L"%X", n);
        return base + hex + L".TMP";
    };
    if (unique != 0) {
        // Only the low 16 bits count: 0x12345 gives "2345.TMP" after the prefix and returns
        // 0x2345.
        std::wstring name = nameFor(unique & 0xFFFFu);
        if (name.size() >= MAX_PATH) {
            SetLastError(ERROR_BUFFER_OVERFLOW);
            return 0;
        }
        std::wmemcpy(out, name.c_str(), name.size() + 1);
        return unique & 0xFFFFu;
    }
    // The process id and the time spread the starting points, so that programs running together
    // seldom try the same numbers.
    UINT start =
        static_cast<UINT>(::getpid() ^ static_cast<unsigned>(std::time(nullptr))) & 0xFFFFu;
    for (UINT i = 0; i < 0xFFFFu; ++i) {
        // Runs through 1 to 65535, each once, wrapping at the end. 0 is left out because it is the
        // result that means failure.
        UINT n = (start + i) % 0xFFFFu + 1;
        std::wstring name = nameFor(n);
        if (name.size() >= MAX_PATH) {
            SetLastError(ERROR_BUFFER_OVERFLOW);
            return 0;
        }
        // O_EXCL makes the test and the creation one step, so two processes can't both get the
        // same name.
        int fd =
            ::open(hostNativePath(name).c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            std::wmemcpy(out, name.c_str(), name.size() + 1);
            return n;
        }
        // Only a taken name is worth another number; a missing right or a full disk ends the
        // search at once.
        if (errno != EEXIST) {
            SetLastError(errorOf(errno, hostNativePath(name)));
            return 0;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}

DWORD GetFileAttributesW(LPCWSTR path)
{
    if (path == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    std::string p = hostResolvePath(path);
    struct stat st;
    if (::stat(p.c_str(), &st) != 0) {
        SetLastError(errorOf(errno, p));
        return INVALID_FILE_ATTRIBUTES;
    }
    // The name comes from the resolved path, so the dot that marks a hidden file is looked for in
    // the name on disk.
    return attributesOf(p, st, fs::path(p).filename().string());
}

// Any failure counts as not existing, a null path included; the reason stays in the last error.
BOOL PathFileExistsW(LPCWSTR path)
{
    return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES ? TRUE : FALSE;
}

BOOL DeleteFileW(LPCWSTR path)
{
    if (path == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string p = hostResolvePath(path);
    if (isDirectory(p)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // unlink removes a symbolic link itself and leaves its target alone.
    if (::unlink(p.c_str()) != 0) {
        SetLastError(errorOf(errno, p));
        return FALSE;
    }
    return TRUE;
}

BOOL CreateDirectoryW(LPCWSTR path, void*)
{
    if (path == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Because case is resolved first, making "DATA" beside an existing "data" fails as already
    // existing, as it does on Windows.
    std::string p = hostResolvePath(path);
    if (::mkdir(p.c_str(), 0777) != 0) {
        // Only the last folder is made, so ENOENT points to a missing parent and is reported as
        // the path.
        SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : errorOf(errno, p));
        return FALSE;
    }
    return TRUE;
}

// Splits the pattern into folder and name, lists the folder once, and keeps the names that match.
// Wildcards work in the name part alone. On success the handle must go to FindClose, which frees
// the search.
HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* data)
{
    if (pattern == nullptr || data == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::wstring_view pat(pattern);
    std::size_t cut = pat.find_last_of(L"\\/");
    std::wstring_view folderPart =
        cut == std::wstring_view::npos ? std::wstring_view() : pat.substr(0, cut + 1);
    std::wstring_view namePart = cut == std::wstring_view::npos ? pat : pat.substr(cut + 1);
    // A drive-relative "C:name" has its folder in the drive prefix.
    if (cut == std::wstring_view::npos && pat.size() >= 2 && pat[1] == L':') {
        folderPart = pat.substr(0, 2);
        namePart = pat.substr(2);
    }
    if (namePart.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::string folder = folderPart.empty() ? "." : hostResolvePath(folderPart);
    if (!isDirectory(folder)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    if (!folder.empty() && folder.back() != '/')
        folder += '/';

    auto state = std::make_unique<FindState>();
    // On Windows "*.*" means every name, even one without a dot, which wildcardMatch alone would
    // refuse.
    std::wstring match = namePart == L"*.*" ? std::wstring(L"*") : std::wstring(namePart);
    for (const std::string& name : listFolder(folder)) {
        if (wildcardMatch(match, hostUtf8ToWideLossy(name)))
            state->entries.push_back({name, folder + name});
    }
    // Entries that can't be filled are skipped. next moves before the result is known, so
    // FindNextFileW goes on after the entry returned here.
    while (state->next < state->entries.size()) {
        if (fillFindData(state->entries[state->next++], data)) {
            std::lock_guard lock(gFindMutex);
            // From here the search belongs to its handle. If no entry could be filled, the
            // unique_ptr frees it instead.
            FindState* raw = state.release();
            gFinds.insert(raw);
            return static_cast<HANDLE>(raw);
        }
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
}

BOOL FindNextFileW(HANDLE search, WIN32_FIND_DATAW* data)
{
    auto* state = static_cast<FindState*>(search);
    {
        std::lock_guard lock(gFindMutex);
        if (data == nullptr || gFinds.count(state) == 0) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
    }
    while (state->next < state->entries.size()) {
        if (fillFindData(state->entries[state->next++], data))
            return TRUE;
    }
    // This code tells the plain end of a search from a bad handle. data still holds what it held
    // before the call.
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
}

BOOL FindClose(HANDLE search)
{
    auto* state = static_cast<FindState*>(search);
    std::lock_guard lock(gFindMutex);
    // The erase decides who deletes: a handle closed already is no longer in the set, so a second
    // close fails without touching the memory.
    if (gFinds.erase(state) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    delete state;
    return TRUE;
}

// Cuts a path into four parts that joined again give the same path: "C:\a\b.c.txt" gives "C:",
// "\a\", "b.c" and ".txt".
errno_t _wsplitpath_s(const wchar_t* path, wchar_t* drive, std::size_t driveSize, wchar_t* dir,
                      std::size_t dirSize, wchar_t* fname, std::size_t fnameSize, wchar_t* ext,
                      std::size_t extSize)
{
    struct Out {
        wchar_t* buf;
        std::size_t size;
    };
    Out outs[] = {{drive, driveSize}, {dir, dirSize}, {fname, fnameSize}, {ext, extSize}};
    // Every failure leaves all the given buffers as empty strings, so no caller sees half a
    // result.
    auto clearAll = [&] {
        for (Out& o : outs)
            if (o.buf && o.size > 0)
                o.buf[0] = L'\0';
    };
    if (path == nullptr) {
        clearAll();
        return EINVAL;
    }
    for (const Out& o : outs) {
        // A part that isn't wanted is passed as null with size 0; one without the other is an
        // error.
        if ((o.buf == nullptr) != (o.size == 0)) {
            clearAll();
            return EINVAL;
        }
    }
    std::wstring_view p(path);
    std::wstring_view parts[4];
    if (p.size() >= 2 && p[1] == L':') {
        parts[0] = p.substr(0, 2);
        p.remove_prefix(2);
    }
    std::size_t slash = p.find_last_of(L"\\/");
    // The folder is taken off before the dot is looked for; otherwise the dot in "a.b\c" would
    // begin an extension.
    if (slash != std::wstring_view::npos) {
        parts[1] = p.substr(0, slash + 1);
        p.remove_prefix(slash + 1);
    }
    std::size_t dot = p.rfind(L'.');
    parts[2] = dot == std::wstring_view::npos ? p : p.substr(0, dot);
    // The extension keeps its dot. A name such as ".profile" has an empty file name and is all
    // extension.
    parts[3] = dot == std::wstring_view::npos ? std::wstring_view() : p.substr(dot);
    for (int i = 0; i < 4; ++i) {
        // Equal size is too small, as the terminator needs a place. All parts are measured before
        // any is copied.
        if (outs[i].buf && parts[i].size() >= outs[i].size) {
            clearAll();
            return EINVAL;
        }
    }
    for (int i = 0; i < 4; ++i) {
        if (outs[i].buf) {
            std::wmemcpy(outs[i].buf, parts[i].data(), parts[i].size());
            outs[i].buf[parts[i].size()] = L'\0';
        }
    }
    return 0;
}
