// FileReplacement.h - a file written in the place of another the way a user
// expects a save to work: whole or not at all, through a symbolic link to
// the file it names, with the old file's mode, owner and other names kept,
// and nothing left behind when the writing stops half-way. Drawings,
// workbooks, registry hives and settings files are all saved through it.
//
// The new file has no name until it is complete (O_TMPFILE), so that a
// process killed while it writes leaves nothing in the folder.
#ifndef HOST_BASE_FILEREPLACEMENT_H
#define HOST_BASE_FILEREPLACEMENT_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "host_base_export.h"

namespace hostplatform {

// Which file a path names and when its content last changed: another
// program's save gives another stamp (a new file, or new size and time).
struct FileStamp {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The stamp of the file at path, symbolic links followed; exists is false
// when there is no file there.
HOST_BASE_EXPORT FileStamp fileStampOf(const std::string& path);

// This machine as the hidden names of its saves carry it: its host name,
// every character but letters, digits and '.' made '_'.
HOST_BASE_EXPORT const std::string& temporaryMachineName();

// The name the new text of a file written in place is given beside it
// while it is copied in: "<name>.saved", or, for a name too long for that
// (over NAME_MAX - 6 bytes), the name cut at a character to leave room for
// "~" and eight hexadecimal digits of its whole bytes before ".saved". One
// name for one file, so that opening the file finds what a cut save left.
HOST_BASE_EXPORT std::string savedTextPath(const std::string& target);

// Whether the file at path is a text a save of this host kept beside the
// file it wrote into in place: a regular file that begins with mark (the
// FileReplacement's keptMark). A file of that name without it is someone
// else's.
HOST_BASE_EXPORT bool isKeptText(const std::string& path, const std::string& mark);

// The moments of a replacement, at which a test stops it.
enum class ReplaceStep {
    Opened,     // the unnamed file is made; nothing written yet
    Writing,    // a piece of the new text is about to be written by write()
    Complete,   // the new text is whole and synced; the old file untouched
    Named,      // replaced whole: the new file has its hidden name, not yet renamed
    Placed,     // replaced whole: the new file has taken the old one's place
    KeptBeside, // written in place: the new text has its name beside the file
    HalfCopied, // written in place: the first half of the new text is in the file
};
// For tests: called at each step with the target (a test kills the process
// there). At Writing, a non-zero result is taken as the errno the write
// failed with (ENOSPC stands for a full disk); elsewhere it is not used.
// Returns the hook before.
using StepHook = int (*)(ReplaceStep step, const std::string& target);
HOST_BASE_EXPORT StepHook setStepHook(StepHook hook);

// The steps: open() finds the file the path means and makes the unnamed
// file beside it; the caller writes to fd(); commit() puts it in place.
// Every failure is told by message() in English with the system's reason
// ("cannot write '/d/site.dxf': No space left on device") and leaves the
// old file as it was. Nothing here throws but std::bad_alloc (its texts
// need memory); the end of the object never does.
//
// What is kept of the file replaced:
// - a symbolic link stays a link: the file it names is the one replaced;
// - its permission bits, and its owner and group where the process may set
//   them;
// - a file with other names (hard links): by default the new file takes
//   the name saved to alone, and the other names keep the old file whole,
//   so that a save killed at any moment leaves the old or the new file
//   under every name (workbooks, registry hives, settings files). With
//   OtherNames::ShowTheNewText (drawings) the file is written into in place,
//   so that every name shows the new content: the new text is first
//   complete and synced in the unnamed file, the room for it reserved, and
//   the text given its name beside the file (savedTextPath, in the place of
//   what an earlier cut save left there) before the copy begins; a finished
//   copy removes the name, and a copy that fails or is killed leaves the
//   whole new text under it (message() gives it on a failure), where
//   opening the drawing finds it. A text that cannot be given that name is
//   not copied in: the save fails and the file is as it was. The kept text
//   begins with keptMark (a comment of the file's format, which readers
//   pass over), ahead of the new text that is copied in: by it a cut save's
//   text is told from a file of that name someone else put there, which is
//   left as it is (the save then fails, naming it, before the file changes).
// Where the file system has no unnamed files, the new file has a hidden
// name from the start, ".cadhost-save-<machine>-<pid>-<n>"; open() removes
// those of this machine whose process is gone.
// A file without any write permission is refused as read-only, also where
// the process could write it anyway (root): its owner meant it to be kept.
class HOST_BASE_EXPORT FileReplacement {
public:
    enum class Failure {
        None,
        Refused,  // the path names no file (a folder, a device) or a link that cannot be followed
        ReadOnly, // the file may not be written
        Create,   // no file could be made in its folder
        Write,    // writing or syncing the new text failed
        Changed,  // another program changed the file meanwhile
        Place,    // the new file could not take the old one's place
    };

    // What a save does to a file with other names (see above).
    enum class OtherNames { KeepTheOldFile, ShowTheNewText };

    explicit FileReplacement(std::string path, OtherNames others = OtherNames::KeepTheOldFile,
                             std::string keptMark = {});
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    bool open();
    // The unnamed file to write to (-1 before open() succeeded).
    int fd() const { return mFd; }
    // Writes all of data at the file's offset; false when the write failed,
    // which gives the replacement up as writeFailed does.
    bool write(const void* data, std::size_t size);
    // A write to fd() failed with err: the replacement is given up and
    // message() says why.
    void writeFailed(int err);
    // Syncs the new file and puts it in the old one's place. With expected,
    // the file there must still be that one (or none at all): a file changed
    // while the new one was written is left as it now is.
    bool commit(const FileStamp* expected = nullptr);

    // The file replaced: the path with its symbolic links followed.
    const std::string& target() const { return mTarget; }
    Failure failure() const { return mFailure; }
    const std::string& message() const { return mMessage; }
    // The system's error number of the failure: EACCES for a file refused
    // as read-only, EINVAL for a path that names no file (0 for none).
    int error() const { return mError; }
    // The stamp of the file as commit() left it.
    const FileStamp& written() const { return mWritten; }

private:
    bool fail(Failure f, const std::string& what, int err);
    bool makeUnnamed(const std::string& folder, unsigned mode);
    bool placeByRename();
    int linkHidden(std::string& name) const;
    bool copyInPlace();
    std::string keepNewText();
    bool besideIsForeign(const std::string& beside);
    void removeStaleTemporaries(const std::string& folder) const;

    std::string mPath;
    OtherNames mOthers;
    std::string mKeptMark;
    std::string mTarget;
    std::string mFolder;
    int mFd = -1;
    // Where O_TMPFILE is not supported, the new file has a hidden name
    // from the start; it goes with the object unless committed.
    std::string mNamed;
    bool mHadFile = false;
    bool mInPlace = false;
    unsigned mMode = 0;
    std::uint32_t mOwner = 0, mGroup = 0;
    Failure mFailure = Failure::None;
    std::string mMessage;
    int mError = 0;
    FileStamp mWritten;
};

} // namespace hostplatform

#endif // HOST_BASE_FILEREPLACEMENT_H
