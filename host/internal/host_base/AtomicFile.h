// AtomicFile.h - the pieces that keep the host's files whole: an advisory
// lock on a side file, for the registry and profile files that several
// processes use; the replacement of a file with new bytes, whole or not at
// all (FileReplacement.h); and a whole file read, refusing at once what is
// no file.
#ifndef HOST_BASE_ATOMICFILE_H
#define HOST_BASE_ATOMICFILE_H

#include <string>

#include "HostPath.h"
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

// Replaces the file at path (its links followed, its mode and owner kept; a
// read-only file refused) with bytes through a FileReplacement. Returns 0,
// or the errno of the step that failed (EACCES for a read-only file), with
// the replacement's message in *message when given; the old file is then
// as it was.
int writeFileAtomically(const std::string& path, const std::string& bytes,
                        std::string* message = nullptr);

// Reads a whole file. Returns 0 or an errno (ENOENT for a missing file); a
// path that names no file is refused at once (hostOpenToRead), its kind in
// *notAFile when given.
HOST_BASE_EXPORT int readWholeFile(const std::string& path, std::string& bytes,
                                   HostNotAFile* notAFile = nullptr);

} // namespace hostplatform

#endif // HOST_BASE_ATOMICFILE_H
