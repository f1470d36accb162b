// AtomicFile.h - the pieces that keep the host's files whole: an advisory
// lock on a side file, for the registry and profile files that several
// processes use, and the replacement of a file through a temporary file
// beside it and a rename, for writers that need a file name (the registry,
// the profiles and the workbooks; drawings are saved through
// FileReplacement.h).
#ifndef HOST_BASE_ATOMICFILE_H
#define HOST_BASE_ATOMICFILE_H

#include <string>

#include "host_base_export.h"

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

// A file written under a temporary name beside its target and put in the
// target's place by one rename, so that readers see the old file or the new
// one, never a mix, and a write that fails leaves the old file untouched.
// Write to path() (a writer that takes a file name writes there); commit()
// renames it into place. A temporary left uncommitted is removed when the
// object ends.
class HOST_BASE_EXPORT ReplacingFile {
public:
    explicit ReplacingFile(std::string target);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    const std::string& path() const { return mTemp; }
    const std::string& target() const { return mTarget; }
    // Syncs the temporary and renames it over the target: 0, or the errno
    // of the step that failed (the target is then as it was).
    int commit();

private:
    std::string mTarget;
    std::string mTemp;
    bool mCommitted = false;
};

// Replaces path with bytes through a ReplacingFile. Returns 0 or the errno
// of the step that failed (the old file is then untouched).
int writeFileAtomically(const std::string& path, const std::string& bytes);

// Reads a whole file. Returns 0 or an errno (ENOENT for a missing file).
int readWholeFile(const std::string& path, std::string& bytes);

} // namespace hostplatform

#endif // HOST_BASE_ATOMICFILE_H
