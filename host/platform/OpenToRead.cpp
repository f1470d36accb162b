// OpenToRead.cpp - opening a file to read it, and refusing at once what is
// no file.
//
// A path a user gives may name a named pipe, a device, a folder or a loop
// of symbolic links. Opened as a file, a pipe waits for a writer that never
// comes and /dev/zero reads without end: the host hangs or runs out of
// memory with the work unsaved. Every reader of the suite's files opens
// through here and says what the path named instead; the platform services,
// which answer only with status codes, say it through FileProblems.h.
#include "HostPath.h"
#include "host_base/FileProblems.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

HostNotAFile kindOf(mode_t mode)
{
    return S_ISDIR(mode)                    ? HostNotAFile::Folder
           : S_ISFIFO(mode)                 ? HostNotAFile::Pipe
           : S_ISSOCK(mode)                 ? HostNotAFile::Socket
           : S_ISCHR(mode) || S_ISBLK(mode) ? HostNotAFile::Device
                                            : HostNotAFile::None;
}

int refuse(HostNotAFile found, HostNotAFile* kind)
{
    if (kind)
        *kind = found;
    errno = found == HostNotAFile::Folder ? EISDIR : ENXIO;
    return -1;
}

} // namespace

int hostOpenToRead(const std::string& nativePath, HostNotAFile* kind)
{
    if (kind)
        *kind = HostNotAFile::None;
    // Looked at before it is opened: opening some devices does something
    // (a tape rewinds).
    struct stat st {};
    if (::stat(nativePath.c_str(), &st) != 0) {
        if (errno == ELOOP && kind)
            *kind = HostNotAFile::LinkLoop;
        return -1;
    }
    if (!S_ISREG(st.st_mode))
        return refuse(kindOf(st.st_mode), kind);
    // Without waiting, should a pipe have taken the file's place since.
    const int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ELOOP && kind)
            *kind = HostNotAFile::LinkLoop;
        return -1;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = errno;
        ::close(fd);
        if (S_ISREG(st.st_mode)) {
            errno = err;
            return -1;
        }
        return refuse(kindOf(st.st_mode), kind);
    }
    // A regular file: its reads as any file's.
    (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool hostPathTaken(const std::string& nativePath)
{
    struct stat st {};
    return ::stat(nativePath.c_str(), &st) == 0 || errno == ELOOP;
}

const char* hostNotAFileText(HostNotAFile kind)
{
    switch (kind) {
    case HostNotAFile::Folder:
        return "a folder";
    case HostNotAFile::Pipe:
        return "a named pipe";
    case HostNotAFile::Device:
        return "a device";
    case HostNotAFile::Socket:
        return "a socket";
    case HostNotAFile::LinkLoop:
        return "a loop of symbolic links";
    case HostNotAFile::None:
        break;
    }
    return "";
}

namespace hostplatform {

namespace {
std::mutex gSinkLock;
FileProblemSink gSink;       // guarded by gSinkLock
std::set<std::string> gTold; // guarded by gSinkLock
} // namespace

FileProblemSink setFileProblemSink(FileProblemSink sink)
{
    std::lock_guard<std::mutex> hold(gSinkLock);
    gTold.clear(); // a new session is told again
    return std::exchange(gSink, std::move(sink));
}

void tellFileProblem(const std::string& line)
{
    FileProblemSink sink;
    {
        std::lock_guard<std::mutex> hold(gSinkLock);
        if (!gTold.insert(line).second)
            return;
        sink = gSink;
    }
    if (sink)
        sink(line);
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

} // namespace hostplatform
