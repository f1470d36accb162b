// FileReplacement.cpp - a file written in the place of another: its links
// followed, its mode, owner and other names kept, and an unnamed file until
// the new one is complete.
#include "host_base/FileReplacement.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <string_view>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace hostplatform {

namespace {

// Hidden names in a file's folder, "<prefix><machine>-<pid>-<n>": the
// instant between the link of the finished file and its rename over the
// old one, or, where the file system has no unnamed files, the whole write.
// A folder on a share is written by hosts of several machines: a number is
// a process only on the machine that names it.
constexpr std::string_view kHiddenPrefix = ".cadhost-save-";

// Names of saves before the machine was named ("<prefix><pid>-<n>", and
// "<name>.tmp.<pid>.<n>" beside the file) say no machine: one is taken for
// a dead save's only when no process here has its number and it has not
// changed for this long, which no save under way on another machine lets
// pass (its writes change the file).
constexpr time_t kUnnamedMachineQuiet = 60 * 60;

std::atomic<unsigned> gNextName{0};
std::atomic<StepHook> gStepHook{nullptr};

int reached(ReplaceStep step, const std::string& target)
{
    const StepHook hook = gStepHook.load();
    return hook ? hook(step, target) : 0;
}

// This machine as named temporaries carry it: its host name, with what is
// not a letter, a digit or a point (a '-' separates the parts of the name)
// made '_'.
const std::string& machineName()
{
    static const std::string name = [] {
        char buf[256] = {};
        std::string n;
        if (::gethostname(buf, sizeof buf - 1) == 0)
            n = buf;
        if (n.size() > 64)
            n.resize(64);
        for (char& c : n)
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '.'))
                c = '_';
        return n.empty() ? std::string("unnamed") : n;
    }();
    return name;
}

std::string reason(int err)
{
    char buf[256];
    // The GNU strerror_r: the text may be a static one instead of buf.
    return ::strerror_r(err, buf, sizeof buf);
}

FileStamp stampOf(const struct stat& st)
{
    FileStamp s;
    s.exists = true;
    s.device = std::uint64_t(st.st_dev);
    s.inode = std::uint64_t(st.st_ino);
    s.size = std::int64_t(st.st_size);
    s.modifiedNs = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return s;
}

std::string folderOf(const std::string& path)
{
    const std::size_t k = path.find_last_of('/');
    if (k == std::string::npos)
        return ".";
    return k == 0 ? std::string("/") : path.substr(0, k);
}

std::string nameOf(const std::string& path)
{
    const std::size_t k = path.find_last_of('/');
    return k == std::string::npos ? path : path.substr(k + 1);
}

std::string hiddenName(const std::string& folder)
{
    return folder + "/" + std::string(kHiddenPrefix) + machineName() + "-" +
           std::to_string(::getpid()) + "-" + std::to_string(gNextName++);
}

// The file a path means, its symbolic links followed one by one. A link
// that names nothing yet means the file it names, which the save makes.
bool followLinks(std::string path, std::string& out, int& err)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            out = std::move(path);
            return true;
        }
        std::string link(std::size_t(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
        const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n < 0) {
            err = errno;
            return false;
        }
        link.resize(std::size_t(n));
        path = !link.empty() && link.front() == '/' ? link : folderOf(path) + "/" + link;
    }
    err = ELOOP;
    return false;
}

// The process id of "<pid><sep><n>", 0 when the text is not that.
long pidOf(std::string_view text, char sep)
{
    const std::size_t k = text.find(sep);
    if (k == 0 || k == std::string_view::npos || k + 1 == text.size() || k > 10)
        return 0;
    long pid = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i == k)
            continue;
        if (c < '0' || c > '9')
            return 0;
        if (i < k)
            pid = pid * 10 + (c - '0');
    }
    return pid;
}

// The machine and process of a hidden name's rest, "<machine>-<pid>-<n>";
// an empty machine for the form before machines were named, "<pid>-<n>".
// False when the rest is neither.
bool ownerOf(std::string_view rest, std::string_view& machine, long& pid)
{
    const std::size_t last = rest.rfind('-');
    if (last == std::string_view::npos)
        return false;
    const std::size_t before = last == 0 ? std::string_view::npos : rest.rfind('-', last - 1);
    const std::size_t from = before == std::string_view::npos ? 0 : before + 1;
    pid = pidOf(rest.substr(from), '-');
    machine = before == std::string_view::npos ? std::string_view() : rest.substr(0, before);
    return pid != 0 && (before == std::string_view::npos || !machine.empty());
}

bool processGone(long pid)
{
    if (pid <= 0)
        return false;
    if (pid > INT_MAX)
        return true;
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

void syncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

// Writes all of [from, to) of in to out, shift bytes earlier.
int copyRange(int in, int out, off_t from, off_t to, off_t shift)
{
    off_t inAt = from, outAt = from - shift;
    while (inAt < to) {
        const ssize_t n = ::copy_file_range(in, &inAt, out, &outAt, std::size_t(to - inAt), 0);
        if (n > 0)
            continue;
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP))
            return n == 0 ? EIO : errno;
        // Not between these files: through a buffer.
        char buf[1 << 16];
        while (inAt < to) {
            const ssize_t r =
                ::pread(in, buf, std::size_t(std::min<off_t>(off_t(sizeof buf), to - inAt)), inAt);
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                return r == 0 ? EIO : errno;
            ssize_t done = 0;
            while (done < r) {
                const ssize_t w =
                    ::pwrite(out, buf + done, std::size_t(r - done), inAt + done - shift);
                if (w < 0 && errno == EINTR)
                    continue;
                if (w <= 0)
                    return w == 0 ? EIO : errno;
                done += w;
            }
            inAt += r;
        }
    }
    return 0;
}

} // namespace

const std::string& temporaryMachineName()
{
    return machineName();
}

StepHook setStepHook(StepHook hook)
{
    return gStepHook.exchange(hook);
}

std::string savedTextPath(const std::string& target)
{
    const std::string name = nameOf(target);
    constexpr std::string_view kSaved = ".saved";
    if (name.size() + kSaved.size() <= NAME_MAX)
        return target + std::string(kSaved);
    // FNV-1a of the whole name: two long names that share their first
    // bytes keep texts of their own.
    std::uint32_t hash = 2166136261u;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    char tail[16];
    std::snprintf(tail, sizeof tail, "~%08x", unsigned(hash));
    std::size_t keep = NAME_MAX - kSaved.size() - std::strlen(tail);
    // Not inside a character: a UTF-8 name stays one.
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
        --keep;
    return target.substr(0, target.size() - name.size()) + name.substr(0, keep) + tail +
           std::string(kSaved);
}

bool isKeptText(const std::string& path, const std::string& mark)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st;
    std::string head(mark.size(), '\0');
    const bool kept = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && !mark.empty() &&
                      ::pread(fd, head.data(), head.size(), 0) == ssize_t(head.size()) &&
                      head == mark;
    ::close(fd);
    return kept;
}

FileStamp fileStampOf(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return {};
    return stampOf(st);
}

FileReplacement::FileReplacement(std::string path, OtherNames others, std::string keptMark)
    : mPath(std::move(path)), mOthers(others), mKeptMark(std::move(keptMark))
{
}

FileReplacement::~FileReplacement()
{
    if (mFd >= 0)
        ::close(mFd);
    if (!mNamed.empty())
        ::unlink(mNamed.c_str());
}

bool FileReplacement::fail(Failure f, const std::string& what, int err)
{
    mFailure = f;
    mMessage = err != 0 ? what + ": " + reason(err) : what;
    mError = err != 0                 ? err
             : f == Failure::ReadOnly ? EACCES
             : f == Failure::Refused  ? EINVAL
                                      : EIO;
    return false;
}

bool FileReplacement::open()
{
    int err = 0;
    if (!followLinks(mPath, mTarget, err))
        return fail(Failure::Refused, "cannot follow the link '" + mPath + "'", err);
    mFolder = folderOf(mTarget);
    const std::string quoted = "'" + mTarget + "'";
    struct stat st;
    if (::stat(mTarget.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return fail(Failure::Refused, "cannot replace " + quoted, EISDIR);
        if (!S_ISREG(st.st_mode))
            return fail(Failure::Refused, "cannot replace " + quoted + ": it is not a regular file",
                        0);
        if ((st.st_mode & 0222) == 0)
            return fail(Failure::ReadOnly, "cannot replace " + quoted + ": the file is read-only",
                        0);
        if (::access(mTarget.c_str(), W_OK) != 0)
            return fail(Failure::ReadOnly, "cannot replace " + quoted, errno);
        mHadFile = true;
        mInPlace = st.st_nlink > 1 && mOthers == OtherNames::ShowTheNewText;
        mMode = unsigned(st.st_mode & 07777);
        mOwner = st.st_uid;
        mGroup = st.st_gid;
    } else if (errno != ENOENT) {
        // A name too long, a folder that cannot be searched: nothing to
        // write before it is said.
        return fail(Failure::Create, "cannot create " + quoted, errno);
    }
    // Said before the new text is made: a file written in place keeps it
    // beside it under a name another file may hold.
    if (mInPlace && besideIsForeign(savedTextPath(mTarget)))
        return false;
    removeStaleTemporaries(mFolder);
    if (!makeUnnamed(mFolder, mHadFile ? mMode & 0777 : 0666))
        return false;
    if (mInPlace && !mKeptMark.empty() && !write(mKeptMark.data(), mKeptMark.size()))
        return false;
    (void)reached(ReplaceStep::Opened, mTarget);
    return true;
}

// Whether beside holds a file that no save of this host left there: it is
// left as it is and the replacement fails, naming it.
bool FileReplacement::besideIsForeign(const std::string& beside)
{
    struct stat st;
    if (mKeptMark.empty() || ::lstat(beside.c_str(), &st) != 0 || isKeptText(beside, mKeptMark))
        return false;
    fail(Failure::Place,
         "cannot write '" + mTarget +
             "', which has other names: its new text is kept beside it as '" + beside +
             "' while it is copied in, and a file of that name is there that no save of "
             "this host left; both are left as they are (move that file away to save)",
         0);
    return true;
}

bool FileReplacement::makeUnnamed(const std::string& folder, unsigned mode)
{
    // Read too: a file written in place is copied from it.
    mFd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    int err = errno;
    if (mFd < 0 && (err == EOPNOTSUPP || err == EISDIR || err == EINVAL)) {
        // A file system without unnamed files: a hidden name from the start,
        // which a later save in the folder removes should this process die.
        for (int tries = 0; mFd < 0 && tries < 8; ++tries) {
            mNamed = hiddenName(folder);
            mFd = ::open(mNamed.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            err = errno;
            if (mFd < 0)
                mNamed.clear();
            if (mFd < 0 && err != EEXIST)
                break;
        }
    }
    if (mFd < 0)
        return fail(Failure::Create, "cannot create a file in '" + folder + "'", err);
    if (mHadFile && !mInPlace) {
        // As the file replaced; the owner first, since a change of owner
        // clears the set-id bits. Another user's file keeps at least its
        // group where this user belongs to it.
        if (::fchown(mFd, mOwner, mGroup) != 0)
            (void)::fchown(mFd, uid_t(-1), mGroup);
        (void)::fchmod(mFd, mMode);
    }
    return true;
}

bool FileReplacement::write(const void* data, std::size_t size)
{
    if (mFd < 0 || mFailure != Failure::None)
        return false;
    if (const int injected = reached(ReplaceStep::Writing, mTarget); injected != 0) {
        writeFailed(injected);
        return false;
    }
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t w = ::write(mFd, at, size);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0) {
            writeFailed(w < 0 ? errno : EIO);
            return false;
        }
        at += w;
        size -= std::size_t(w);
    }
    return true;
}

void FileReplacement::writeFailed(int err)
{
    if (mFailure == Failure::None)
        fail(Failure::Write, "cannot write '" + mTarget + "'", err);
}

bool FileReplacement::commit(const FileStamp* expected)
{
    if (mFd < 0 || mFailure != Failure::None)
        return false;
    if (::fsync(mFd) != 0)
        return fail(Failure::Write, "cannot write '" + mTarget + "'", errno);
    if (expected) {
        const FileStamp now = fileStampOf(mTarget);
        if (now.exists && now != *expected)
            return fail(Failure::Changed,
                        "'" + mTarget +
                            "' was changed by another program while it was being saved; it is "
                            "left as that program wrote it",
                        0);
    }
    (void)reached(ReplaceStep::Complete, mTarget);
    return mInPlace ? copyInPlace() : placeByRename();
}

bool FileReplacement::placeByRename()
{
    if (mNamed.empty()) {
        // A name for the finished file, then the rename: a link cannot
        // take the place of a file that exists. A process killed between
        // the two leaves the hidden name, which the next save in the folder
        // removes.
        const int err = linkHidden(mNamed);
        if (err != 0)
            return fail(Failure::Place, "cannot replace '" + mTarget + "'", err);
    }
    (void)reached(ReplaceStep::Named, mTarget);
    if (::rename(mNamed.c_str(), mTarget.c_str()) != 0)
        return fail(Failure::Place, "cannot replace '" + mTarget + "'", errno);
    mNamed.clear();
    (void)reached(ReplaceStep::Placed, mTarget);
    syncFolder(mFolder);
    struct stat st;
    if (::fstat(mFd, &st) == 0)
        mWritten = stampOf(st);
    return true;
}

// Gives the new file a hidden name in its folder; 0, or the errno. A name
// taken already (left by a process that had this one's number) gives way
// to the next.
int FileReplacement::linkHidden(std::string& name) const
{
    const std::string self = "/proc/self/fd/" + std::to_string(mFd);
    int err = EEXIST;
    for (int tries = 0; err == EEXIST && tries < 8; ++tries) {
        std::string temp = hiddenName(mFolder);
        err = 0;
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            err = errno;
            if (err != EEXIST && ::linkat(mFd, "", AT_FDCWD, temp.c_str(), AT_EMPTY_PATH) == 0)
                err = 0;
        }
        if (err == 0)
            name = std::move(temp);
    }
    return err;
}

bool FileReplacement::copyInPlace()
{
    struct stat st;
    if (::fstat(mFd, &st) != 0)
        return fail(Failure::Write, "cannot write '" + mTarget + "'", errno);
    // The mark ahead of the text is the kept text's alone.
    const off_t mark = mKeptMark.empty() ? 0 : off_t(mKeptMark.size());
    const off_t size = st.st_size - mark;
    const int out = ::open(mTarget.c_str(), O_WRONLY | O_CLOEXEC);
    if (out < 0)
        return fail(Failure::Place, "cannot replace '" + mTarget + "'", errno);
    // The room first: a full disk refuses here, before a byte changes.
    if (size > 0 && ::fallocate(out, FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno != EOPNOTSUPP &&
        errno != ENOSYS) {
        const int err = errno;
        ::close(out);
        return fail(Failure::Write, "cannot write '" + mTarget + "'", err);
    }
    // Named before a byte of the file changes: a host killed during the
    // copy leaves the file part old, part new, and the new text whole where
    // opening the file finds it. Without that name nothing is copied.
    // Looked at again: the file may have come since the save began.
    if (besideIsForeign(savedTextPath(mTarget))) {
        ::close(out);
        return false;
    }
    const std::string kept = keepNewText();
    if (kept.empty()) {
        const int err = errno != 0 ? errno : EIO;
        ::close(out);
        return fail(Failure::Place,
                    "cannot write '" + mTarget + "': its new text could not be named '" +
                        savedTextPath(mTarget) + "' beside it before the copy: " + reason(err),
                    0);
    }
    (void)reached(ReplaceStep::KeptBeside, mTarget);
    int err = copyRange(mFd, out, mark, mark + size / 2, mark);
    if (err == 0)
        (void)reached(ReplaceStep::HalfCopied, mTarget);
    if (err == 0)
        err = copyRange(mFd, out, mark + size / 2, mark + size, mark);
    if (err == 0 && ::ftruncate(out, size) != 0)
        err = errno;
    if (err == 0 && ::fsync(out) != 0)
        err = errno;
    struct stat placed;
    if (err == 0 && ::fstat(out, &placed) == 0)
        mWritten = stampOf(placed);
    if (::close(out) != 0 && err == 0)
        err = errno;
    if (err == 0) {
        if (::unlink(kept.c_str()) == 0)
            syncFolder(mFolder);
        return true;
    }
    return fail(Failure::Place,
                "cannot write '" + mTarget + "': " + reason(err) +
                    "; the text it was to get is in '" + kept + "'",
                0);
}

// Gives the finished new text its name beside the file (savedTextPath),
// synced; the name, or nothing (errno set) when it could not be given. That
// name is where opening the file looks: what an earlier cut save left there
// is older than this text and gives way to it, so that the name never holds
// an older text than the file may.
std::string FileReplacement::keepNewText()
{
    const std::string saved = savedTextPath(mTarget);
    std::string temp;
    if (const int err = linkHidden(temp); err != 0) {
        errno = err;
        return {};
    }
    if (::rename(temp.c_str(), saved.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        errno = err;
        return {};
    }
    syncFolder(mFolder);
    return saved;
}

void FileReplacement::removeStaleTemporaries(const std::string& folder) const
{
    // Ours from a process of this machine that is gone, and those of saves
    // before machines were named, the old way's among them ("<name>.tmp.
    // <pid>.<n>" beside the file), once quiet long enough. Another
    // machine's, and a live process's, are left alone.
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const std::string oldPrefix = nameOf(mTarget) + ".tmp.";
    const time_t now = ::time(nullptr);
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name = e->d_name;
        std::string_view machine;
        long pid = 0;
        if (name.substr(0, kHiddenPrefix.size()) == kHiddenPrefix) {
            if (!ownerOf(name.substr(kHiddenPrefix.size()), machine, pid))
                continue;
        } else if (name.size() > oldPrefix.size() &&
                   name.substr(0, oldPrefix.size()) == oldPrefix) {
            pid = pidOf(name.substr(oldPrefix.size()), '.');
        }
        if ((!machine.empty() && machine != machineName()) || !processGone(pid))
            continue;
        struct stat st;
        if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode))
            continue;
        if (machine.empty() && now - st.st_mtim.tv_sec < kUnnamedMachineQuiet)
            continue;
        (void)::unlinkat(::dirfd(dir), e->d_name, 0);
    }
    ::closedir(dir);
}

} // namespace hostplatform
