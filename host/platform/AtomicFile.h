// AtomicFile.h - the two pieces that keep the registry and profile files
// whole when several processes use them: an advisory lock on a side file and
// a write through a temporary file and a rename.
#ifndef HOST_PLATFORM_ATOMICFILE_H
#define HOST_PLATFORM_ATOMICFILE_H

#include <string>

namespace hostplatform {

// Holds a shared or exclusive flock on lockPath (created when missing) for
// its lifetime. A lock file that cannot be opened gives no lock, so that a
// read-only folder can still be read.
class FileLock {
public:
    FileLock(const std::string& lockPath, bool exclusive);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int mFd = -1;
};

// Replaces path with bytes: a temporary file beside it is written, synced and
// renamed over it, so that readers see the old file or the new one, never a
// mix. Returns 0 or the errno of the step that failed (the old file is then
// untouched).
int writeFileAtomically(const std::string& path, const std::string& bytes);

// Reads a whole file. Returns 0 or an errno (ENOENT for a missing file).
int readWholeFile(const std::string& path, std::string& bytes);

} // namespace hostplatform

#endif // HOST_PLATFORM_ATOMICFILE_H
