// Shell.cpp - starting programs without a shell, and opening documents.
//
// A program is started by a double fork: the grandchild execs the program
// and is adopted by init, so the host never collects it and it never stays
// a zombie; a close-on-exec pipe tells the parent whether the exec (or the
// change of folder before it) failed, and with which errno. Between fork and
// exec the child calls only async-signal-safe functions, everything else is
// prepared before the fork.
#include "HostShell.h"

#include "HostPath.h"
#include "HostText.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Turns a ShellExecuteW call into a started Linux program or an opened document, and answers with
// the Windows codes, where a value above 32 is success. The parameter string is split into
// arguments, then hostShellExecute checks the folder, sends web addresses straight to openDocument
// and looks for a program under the given name. An executable file goes to spawn; a file or folder
// that exists but can't be run goes to openDocument, which spawns an opener or calls the reporter.
// The opener and the reporter are shared settings guarded by one mutex.
extern char** environ;

namespace {

constexpr int kSuccess = 42;           // any value above 32 means success
// A bit far above the errno values, so one int through the pipe carries both the errno and the
// step that failed.
constexpr int kFolderFailed = 1 << 30; // marks an errno of the change of folder

std::mutex gShellMutex;
HostShellReporter gReporter;
std::optional<std::wstring> gOpener; // unset: the default

// Only s is folded, and only A to Z, so prefix must be given in lower case.
bool startsWithNoCase(std::wstring_view s, std::wstring_view prefix)
{
    if (s.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        wchar_t c = s[i];
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

bool isWebAddress(std::wstring_view s)
{
    return startsWithNoCase(s, L"http://") || startsWithNoCase(s, L"https://") ||
           startsWithNoCase(s, L"ftp://") || startsWithNoCase(s, L"mailto:") ||
           startsWithNoCase(s, L"www.");
}

bool isExecutableFile(const std::string& path)
{
    // The regular-file test matters because a folder usually has execute permission too; without
    // it a folder would be run instead of opened.
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

bool existsPath(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// A bare program name looked up on PATH, as the Windows shell looks in its
// search folders; empty when not found.
std::string findOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    if (path == nullptr)
        return {};
    std::string list = path;
    std::size_t pos = 0;
    // The <= lets a list ending in a colon yield its last, empty entry: for "/bin:" the second
    // turn starts at pos 5, the size, and tries the current folder, as an empty PATH entry means.
    while (pos <= list.size()) {
        std::size_t colon = list.find(':', pos);
        std::string dir =
            list.substr(pos, colon == std::string::npos ? std::string::npos : colon - pos);
        std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
        if (isExecutableFile(candidate))
            return candidate;
        if (colon == std::string::npos)
            break;
        pos = colon + 1;
    }
    return {};
}

int resultOfErrno(int err)
{
    // Must come before the switch: a missing folder arrives as ENOENT with the bit set and gives
    // SE_ERR_PNF, while plain ENOENT from the exec gives SE_ERR_FNF.
    if (err & kFolderFailed)
        return SE_ERR_PNF;
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return SE_ERR_FNF;
    case EACCES:
    case EPERM:
        return SE_ERR_ACCESSDENIED;
    case ENOEXEC:
        return ERROR_BAD_FORMAT;
    case ENOMEM:
    case EAGAIN:
        return SE_ERR_OOM;
    default:
        return SE_ERR_FNF;
    }
}

// Starts program (a Linux path) with arguments in folder (empty: here).
int spawn(const std::string& program, const std::vector<std::string>& arguments,
          const std::string& folder)
{
    // The pointers borrow from program and arguments, which outlive the call; execve needs the
    // closing null.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    int pipeFd[2];
    if (::pipe2(pipeFd, O_CLOEXEC) != 0)
        return SE_ERR_OOM;
    pid_t middle = ::fork();
    if (middle < 0) {
        ::close(pipeFd[0]);
        ::close(pipeFd[1]);
        return SE_ERR_OOM;
    }
    if (middle == 0) {
        pid_t child = ::fork();
        if (child == 0) {
            ::setsid(); // on its own, as a program the Windows shell starts
            int err = 0;
            if (!folder.empty() && ::chdir(folder.c_str()) != 0)
                err = errno | kFolderFailed;
            else {
                ::execve(program.c_str(), argv.data(), environ);
                err = errno;
            }
            ssize_t ignored = ::write(pipeFd[1], &err, sizeof err);
            (void)ignored;
            ::_exit(127);
        }
        ::_exit(child < 0 ? 1 : 0);
    }
    ::close(pipeFd[1]);
    int status = 0;
    // The wait is short, since the middle process exits right after its own fork, however long the
    // program runs.
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    int err = 0;
    ssize_t n;
    // Blocks until every write end is closed, which is why the parent closed its own first. A
    // successful exec closes the last one and the read gives 0 bytes; a failure gives a whole int.
    while ((n = ::read(pipeFd[0], &err, sizeof err)) < 0 && errno == EINTR) {
    }
    ::close(pipeFd[0]);
    // Must be tested before n: if the second fork failed nobody wrote to the pipe, and the 0 bytes
    // read would pass for success.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return SE_ERR_OOM;
    if (n == static_cast<ssize_t>(sizeof err))
        return resultOfErrno(err);
    return kSuccess;
}

std::string defaultOpener()
{
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // With neither display named, or both empty, there is no default opener and the document goes
    // to the reporter.
    if ((display == nullptr || *display == 0) && (wayland == nullptr || *wayland == 0))
        return {};
    return findOnPath("xdg-open");
}

// Hands a document path or an address to the desktop's opener, or else to
// the reporter.
int openDocument(const std::wstring& verb, const std::wstring& target,
                 const std::string& nativeTarget, const std::string& folder)
{
    std::string opener;
    HostShellReporter reporter;
    {
        // Both settings are copied and the lock is dropped before they are used, so a reporter may
        // itself call hostSetShellReporter without a deadlock.
        std::lock_guard lock(gShellMutex);
        opener = gOpener ? hostNativePath(*gOpener) : defaultOpener();
        reporter = gReporter;
    }
    if (!opener.empty())
        return spawn(opener, {nativeTarget}, folder);
    if (!reporter)
        return SE_ERR_NOASSOC;
    reporter((verb.empty() ? std::wstring(L"open") : verb) + L" " + target);
    return kSuccess;
}

} // namespace

std::vector<std::wstring> hostSplitCommandLine(const std::wstring& parameters)
{
    std::vector<std::wstring> args;
    std::size_t i = 0, n = parameters.size();
    while (true) {
        while (i < n && (parameters[i] == L' ' || parameters[i] == L'\t'))
            ++i;
        if (i >= n)
            break;
        // Pushed even when it stays empty, so a pair of quotes alone gives an empty argument.
        std::wstring arg;
        bool quoted = false;
        while (i < n) {
            wchar_t c = parameters[i];
            if (!quoted && (c == L' ' || c == L'\t'))
                break;
            if (c == L'\\') {
                std::size_t slashes = 0;
                while (i < n && parameters[i] == L'\\') {
                    ++slashes;
                    ++i;
                }
                // Backslashes are special only before a quote. Three and a quote give one
                // backslash and a literal quote; two and a quote give one backslash and leave the
                // quote for the next turn, which opens or closes quoting. In C:\dir they stay as
                // they are.
                if (i < n && parameters[i] == L'"') {
                    arg.append(slashes / 2, L'\\');
                    if (slashes % 2) {
                        arg += L'"';
                        ++i;
                    }
                } else {
                    arg.append(slashes, L'\\');
                }
                continue;
            }
            if (c == L'"') {
                if (quoted && i + 1 < n && parameters[i + 1] == L'"') {
                    arg += L'"'; // "" inside quotes is a quote
                    i += 2;
                    continue;
                }
                // Quotes only switch the mode and may stand mid-argument: a" "b is one argument, a
                // b. An unclosed quote runs to the end of the string.
                quoted = !quoted;
                ++i;
                continue;
            }
            arg += c;
            ++i;
        }
        args.push_back(std::move(arg));
    }
    return args;
}

int hostShellExecute(const std::wstring& file, const std::vector<std::wstring>& arguments,
                     const std::wstring& folder)
{
    if (file.empty())
        return SE_ERR_FNF;
    std::string nativeFolder;
    if (!folder.empty()) {
        // Checked before anything else, so a bad folder fails a web address or document as well.
        nativeFolder = hostResolvePath(folder);
        struct stat st;
        if (::stat(nativeFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return SE_ERR_PNF;
    }
    // Must precede the path tests, as the slashes in an address would make it look like a file
    // with a folder.
    if (isWebAddress(file))
        return openDocument(L"open", file, hostWideToUtf8Lossy(file), nativeFolder);

    // A name with a folder or drive is never looked up on PATH; a bare one is, then falls back to
    // hostResolvePath.
    bool hasFolder =
        file.find_first_of(L"\\/") != std::wstring::npos || (file.size() >= 2 && file[1] == L':');
    auto locate = [&](const std::wstring& name) {
        if (hasFolder)
            return hostResolvePath(name);
        std::string onPath = findOnPath(hostWideToUtf8Lossy(name));
        return onPath.empty() ? hostResolvePath(name) : onPath;
    };
    std::string program = locate(file);
    // The name as given wins; only if missing is tool.exe tried as tool. The size test keeps a
    // bare ".exe" from becoming an empty name.
    if (!existsPath(program) && file.size() > 4 &&
        startsWithNoCase(std::wstring_view(file).substr(file.size() - 4), L".exe"))
        program = locate(file.substr(0, file.size() - 4));
    if (!existsPath(program))
        return SE_ERR_FNF;
    if (!isExecutableFile(program))
        return openDocument(L"open", hostWindowsPath(program), program, nativeFolder);

    std::vector<std::string> args;
    for (const std::wstring& a : arguments)
        args.push_back(hostWideToUtf8Lossy(a));
    return spawn(program, args, nativeFolder);
}

HINSTANCE ShellExecuteW(HWND, LPCWSTR, LPCWSTR file, LPCWSTR parameters, LPCWSTR folder, INT)
{
    // Null strings become empty ones, so a null file ends as SE_ERR_FNF. The window, verb and show
    // arguments are ignored.
    int r = hostShellExecute(file ? file : L"", hostSplitCommandLine(parameters ? parameters : L""),
                             folder ? folder : L"");
    return reinterpret_cast<HINSTANCE>(static_cast<std::intptr_t>(r));
}

void hostSetShellReporter(HostShellReporter reporter)
{
    std::lock_guard lock(gShellMutex);
    gReporter = std::move(reporter);
}

void hostSetShellOpener(const wchar_t* opener)
{
    std::lock_guard lock(gShellMutex);
    // Null brings back the default opener, looked up afresh at each opening.
    if (opener)
        gOpener = std::wstring(opener);
    else
        gOpener.reset();
}
