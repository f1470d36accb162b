// AtomicFile.cpp - file locks, a whole file read, and a file replaced with
// new bytes (through FileReplacement, whole or not at all).
#include "host_base/AtomicFile.h"
#include "host_base/FileReplacement.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace hostplatform {

// Takes advisory locks and moves whole files between disk and strings. The two file functions
// return 0 or an error number, while a lock that could not be had is not reported to its holder.
FileLock::FileLock(const std::string& lockPath, bool exclusive)
{
    mFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // A lock file without write permission can still serve, as flock on a local file system
    // accepts a read-only descriptor.
    if (mFd < 0)
        mFd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (mFd >= 0) {
        // A signal can interrupt the wait, so it is taken up again; another error ends it without
        // a lock.
        while (::flock(mFd, exclusive ? LOCK_EX : LOCK_SH) != 0 && errno == EINTR) {
        }
    }
}

FileLock::~FileLock()
{
    if (mFd >= 0)
        ::close(mFd); // releases the lock
}

int writeFileAtomically(const std::string& path, const std::string& bytes, std::string* message)
{
    FileReplacement file(path);
    if (file.open() && file.write(bytes.data(), bytes.size()) && file.commit())
        return 0;
    if (message)
        *message = file.message();
    return file.error();
}

int readWholeFile(const std::string& path, std::string& bytes, HostNotAFile* notAFile)
{
    const int fd = hostOpenToRead(path, notAFile);
    if (fd < 0)
        return errno;
    // Cleared only after a successful open; a later read error leaves the part read so far.
    bytes.clear();
    char buf[65536];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) != 0) {
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Saved first, because close may overwrite errno.
            int err = errno;
            ::close(fd);
            return err;
        }
        bytes.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return 0;
}

} // namespace hostplatform
