// CutSave.cpp - what a drawing opened with "<name>.saved" beside it is told.
//
// A drawing with other names is saved by copying the new text into it in
// place; the text is first given the name "<name>.saved" (a shorter one for
// a name too long for that: savedTextPath) and the name goes when the copy
// has finished (host_base/FileReplacement.h). A save cut short
// there leaves the drawing part old, part new, and the whole new drawing in
// "<name>.saved". Opened again, the drawing may read without a fault and be
// saved over, the whole new one forgotten: the host says the file is there
// and which of the two is newer.
//
// The copy itself changes the drawing after "<name>.saved" was written, so
// the times alone do not tell a cut copy from a later save of the drawing:
// a drawing changed within the time such a copy takes counts as the cut
// copy, one changed later as saved since.
//
// Only a text the host kept there is taken for a cut save's: it begins with
// the host's mark (kKeptDrawingMark). A file of that name without it is
// someone else's, which is left as it is: opening a drawing with other
// names says it is in the way of the drawing's saves, which refuse to
// replace it (FileReplacement.h).
#include "AppInternal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>

#include "HostFormat.h"
#include "HostPath.h"
#include "host_base/FileReplacement.h"
#include "host_drawing/DrawingFiles.h"

namespace host {

namespace {

// The most a copy into a drawing is given to have run: ten minutes, and a
// second a megabyte, as over a slow share.
constexpr time_t kCopyBase = 10 * 60;
constexpr off_t kCopyBytesPerSecond = off_t(1) << 20;

std::wstring shownTime(const struct timespec& t)
{
    struct tm local {};
    const time_t s = t.tv_sec;
    ::localtime_r(&s, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
    return hostPathToWide(buf);
}

// Whether size bytes of a, and of b from skip on, are the same (false also
// when either cannot be read).
bool sameBytes(const std::string& a, const std::string& b, off_t skip, off_t size)
{
    const int fa = hostOpenToRead(a), fb = hostOpenToRead(b);
    bool same = fa >= 0 && fb >= 0;
    constexpr std::size_t kPiece = std::size_t(1) << 20;
    std::unique_ptr<char[]> pa(new char[kPiece]), pb(new char[kPiece]);
    for (off_t at = 0; same && at < size;) {
        const std::size_t n = std::size_t(std::min<off_t>(off_t(kPiece), size - at));
        same = ::pread(fa, pa.get(), n, at) == ssize_t(n) &&
               ::pread(fb, pb.get(), n, skip + at) == ssize_t(n) &&
               std::memcmp(pa.get(), pb.get(), n) == 0;
        at += off_t(n);
    }
    if (fa >= 0)
        ::close(fa);
    if (fb >= 0)
        ::close(fb);
    return same;
}

} // namespace

std::wstring cutSaveNotice(const std::string& drawing, const std::wstring& shown)
{
    // Beside the file the drawing's links lead to, where the save wrote.
    std::error_code ec;
    const std::filesystem::path file = std::filesystem::canonical(drawing, ec);
    if (ec)
        return {};
    const std::string saved = hostplatform::savedTextPath(file.string());
    struct stat d {
    }, s{};
    const std::string mark(kKeptDrawingMark);
    if (::stat(file.c_str(), &d) != 0 || ::lstat(saved.c_str(), &s) != 0)
        return {};
    const std::wstring savedShown = hostPathToWide(saved);
    if (!hostplatform::isKeptText(saved, mark)) {
        // Someone else's file: only a drawing with other names needs the
        // name, at its next save.
        if (d.st_nlink < 2)
            return {};
        return hostFormat(L"\nDrawing \"%s\": \"%s\" beside it is no drawing a save of this "
                          L"host kept there and is left as it is; the drawing, which has other "
                          L"names, is saved only when that file is moved away.",
                          shown, savedShown);
    }
    const off_t text = s.st_size - off_t(mark.size());
    if (d.st_size == text && sameBytes(file.string(), saved, off_t(mark.size()), text))
        return hostFormat(L"\nDrawing \"%s\": \"%s\" beside it, left by a save cut short after "
                          L"its copy, holds the same drawing.",
                          shown, savedShown);
    const time_t copying = kCopyBase + time_t(s.st_size / kCopyBytesPerSecond);
    if (d.st_mtim.tv_sec <= s.st_mtim.tv_sec + copying)
        return hostFormat(L"\nDrawing \"%s\": \"%s\" beside it holds the whole drawing of a save "
                          L"cut short while it was copied into this one (%s); it is newer than "
                          L"the drawing, which may hold part of each: open it and save it under "
                          L"the drawing's name to keep it.",
                          shown, savedShown, shownTime(s.st_mtim));
    return hostFormat(L"\nDrawing \"%s\": \"%s\" beside it holds the drawing of a save cut short "
                      L"(%s); the drawing was saved after it (%s) and is newer.",
                      shown, savedShown, shownTime(s.st_mtim), shownTime(d.st_mtim));
}

} // namespace host
