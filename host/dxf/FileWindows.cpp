// FileWindows.cpp - a drawing file read through windows of ordinary reads
// (FileWindows.h).
#include "FileWindows.h"
#include "HostPath.h"
#include "host_base/HugePages.h"
#include "host_drawing/DxfFileReads.h"

#include <fcntl.h>
#include <sanitizer/asan_interface.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <system_error>
#include <utility>

namespace host {

namespace {
DxfFileReadHook gReadHook;
std::atomic<std::size_t> gWindowBytes{kWindowBytes};

bool sameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

Zcad::ErrorStatus refuse(const std::string& path, HostNotAFile kind, DxfError& err)
{
    err = {0,
           "cannot read '" + path + "': it is " + hostNotAFileText(kind) + ", not a drawing file"};
    return Zcad::eFileAccessErr;
}

// The system's reason why path could not be opened.
Zcad::ErrorStatus cannotOpen(const std::string& path, DxfError& err)
{
    const int why = errno;
    err = {0, "cannot open '" + path + "': " + std::generic_category().message(why)};
    return why == EACCES ? Zcad::eFileAccessErr : Zcad::eFileNotFound;
}
} // namespace

DxfFileReadHook setDxfFileReadHook(DxfFileReadHook hook)
{
    return std::exchange(gReadHook, std::move(hook));
}

std::size_t setDxfFileWindowBytes(std::size_t bytes)
{
    return gWindowBytes.exchange(bytes ? std::max<std::size_t>(bytes, 16) : kWindowBytes);
}

DrawingFile::DrawingFile() : mWindowBytes(gWindowBytes) {}

DrawingFile::~DrawingFile()
{
    for (char* b : mFree) {
        ASAN_UNPOISON_MEMORY_REGION(b, mWindowBytes);
        std::free(b);
    }
    if (mFd >= 0)
        ::close(mFd);
}

Zcad::ErrorStatus DrawingFile::open(const std::string& path, DxfError& err)
{
    // What is not a regular file is refused before it is read: opening a
    // named pipe waits for a program to write into it, a device reads
    // without end.
    HostNotAFile kind = HostNotAFile::None;
    mFd = hostOpenToRead(path, &kind);
    if (mFd < 0)
        return kind != HostNotAFile::None ? refuse(path, kind, err) : cannotOpen(path, err);
    if (::fstat(mFd, &mOpened) != 0) {
        err = {0, "cannot read '" + path + "': " + std::generic_category().message(errno)};
        return Zcad::eFileAccessErr;
    }
    (void)::posix_fadvise(mFd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return Zcad::eOk;
}

void DrawingFile::read(std::size_t offset, char* out, std::size_t n) const
{
    if (gReadHook)
        gReadHook(offset, n);
    while (n) {
        const ssize_t got = ::pread(mFd, out, n, off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw FileFault(0, "the file could not be read: " +
                                   std::generic_category().message(errno));
        if (got == 0) {
            struct stat now {};
            const bool known = ::fstat(mFd, &now) == 0;
            throw FileFault(0,
                            "the file was cut short while it was read" +
                                (known ? ": it holds " + std::to_string(now.st_size) +
                                             " bytes of the " + std::to_string(size()) + " it had"
                                       : std::string()));
        }
        out += got;
        offset += std::size_t(got);
        n -= std::size_t(got);
    }
}

std::string DrawingFile::readWhole() const
{
    std::string text(size(), '\0');
    read(0, text.data(), text.size());
    checkUnchanged();
    return text;
}

bool DrawingFile::unchanged() const
{
    struct stat now {};
    return ::fstat(mFd, &now) == 0 && now.st_size == mOpened.st_size &&
           sameTime(now.st_mtim, mOpened.st_mtim) && sameTime(now.st_ctim, mOpened.st_ctim);
}

void DrawingFile::checkUnchanged() const
{
    if (!unchanged())
        throw FileFault(0, "the file changed while it was read");
}

char* DrawingFile::takeBuffer()
{
    {
        std::lock_guard<std::mutex> hold(mLock);
        if (!mFree.empty()) {
            char* b = mFree.back();
            mFree.pop_back();
            ASAN_UNPOISON_MEMORY_REGION(b, mWindowBytes);
            return b;
        }
    }
    // A window of the reader's own size lies on huge pages, the few bytes a
    // test chooses on the heap.
    if (mWindowBytes < hostmem::kHugePage) {
        if (void* b = std::malloc(mWindowBytes))
            return static_cast<char*>(b);
        throw std::bad_alloc();
    }
    return static_cast<char*>(hostmem::allocHugeBlock(mWindowBytes));
}

void DrawingFile::giveBuffer(char* buffer)
{
    // A view of a window given back is a fault of the reader's: under the
    // address sanitizer, reading one is caught as reading freed memory is.
    ASAN_POISON_MEMORY_REGION(buffer, mWindowBytes);
    std::lock_guard<std::mutex> hold(mLock);
    mFree.push_back(buffer);
}

TextWindows::TextWindows(DrawingFile& file, std::size_t from, std::size_t to, Behind behind)
    : mFile(file), mTo(to), mBehind(behind), mStart(from), mEnd(from)
{
}

TextWindows::~TextWindows()
{
    giveBackAll();
}

void TextWindows::giveBackAll()
{
    std::lock_guard<std::mutex> hold(mLock);
    for (const Window& w : mWindows)
        giveBack(w);
    mWindows.clear();
}

void TextWindows::giveBack(const Window& w)
{
    if (w.capacity == mFile.windowBytes())
        mFile.giveBuffer(w.data);
    else
        std::free(w.data);
}

std::string_view TextWindows::next(std::size_t at, std::size_t room, std::string_view carried)
{
    const std::size_t window = mFile.windowBytes();
    const std::size_t bytes = std::max(std::min(std::max(room, window), mTo - at), carried.size());
    // A reader that keeps nothing gives its window back first, for the next
    // to take its buffer: what it carries over is put aside meanwhile.
    std::string aside;
    if (mBehind == Behind::Given) {
        aside.assign(carried);
        carried = aside;
        giveBackAll();
    }
    // A window larger than the others (a line longer than they are) is a
    // block of its own.
    Window w{nullptr, bytes, std::max(bytes, window)};
    w.data =
        w.capacity == window ? mFile.takeBuffer() : static_cast<char*>(std::malloc(w.capacity));
    if (!w.data)
        throw std::bad_alloc();
    try {
        if (!carried.empty())
            std::memcpy(w.data, carried.data(), carried.size());
        mFile.read(at + carried.size(), w.data + carried.size(), bytes - carried.size());
    } catch (...) {
        giveBack(w);
        throw;
    }
    {
        std::lock_guard<std::mutex> hold(mLock);
        mWindows.push_back(w);
    }
    mStart = at;
    mEnd = at + bytes;
    return {w.data, bytes};
}

void TextWindows::release(const char* p)
{
    const std::less_equal<const char*> notAfter;
    if (notAfter(mHeldFrom, p) && notAfter(p, mHeldTo))
        return;
    std::lock_guard<std::mutex> hold(mLock);
    auto in = std::find_if(mWindows.begin(), mWindows.end(), [&](const Window& w) {
        return notAfter(w.data, p) && notAfter(p, w.data + w.size);
    });
    if (in == mWindows.end())
        return;
    for (auto w = mWindows.begin(); w != in; ++w)
        giveBack(*w);
    mWindows.erase(mWindows.begin(), in);
    mHeldFrom = mWindows.front().data;
    mHeldTo = mHeldFrom + mWindows.front().size;
}

} // namespace host
