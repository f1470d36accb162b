// AtomicFile.cpp - file locks and the replacement of a file through a
// temporary beside it.
#include "host_base/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace hostplatform {

FileLock::FileLock(const std::string& lockPath, bool exclusive)
{
    mFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (mFd < 0)
        mFd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (mFd >= 0) {
        while (::flock(mFd, exclusive ? LOCK_EX : LOCK_SH) != 0 && errno == EINTR) {
        }
    }
}

FileLock::~FileLock()
{
    if (mFd >= 0)
        ::close(mFd); // releases the lock
}

ReplacingFile::ReplacingFile(std::string target) : mTarget(std::move(target))
{
    // Unique within the process too: one replacement may be written from
    // another (a workbook rewritten with a part changed).
    static std::atomic<unsigned> next{0};
    mTemp = mTarget + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(next++);
}

ReplacingFile::~ReplacingFile()
{
    if (!mCommitted)
        ::unlink(mTemp.c_str());
}

int ReplacingFile::commit()
{
    int fd = ::open(mTemp.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int err = ::fsync(fd) != 0 ? errno : 0;
    ::close(fd);
    if (err == 0 && ::rename(mTemp.c_str(), mTarget.c_str()) != 0)
        err = errno;
    mCommitted = err == 0;
    return err;
}

int writeFileAtomically(const std::string& path, const std::string& bytes)
{
    ReplacingFile file(path);
    int fd = ::open(file.path().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    std::size_t done = 0;
    int err = 0;
    while (done < bytes.size()) {
        ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0) {
            err = w < 0 ? errno : EIO;
            break;
        }
        done += static_cast<std::size_t>(w);
    }
    if (::close(fd) != 0 && err == 0)
        err = errno;
    return err != 0 ? err : file.commit();
}

int readWholeFile(const std::string& path, std::string& bytes)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    bytes.clear();
    char buf[65536];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) != 0) {
        if (n < 0) {
            if (errno == EINTR)
                continue;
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
