// FileWindows.h - a drawing file read through windows of ordinary reads.
//
// The reader goes over the text of a file pass after pass, group by group.
// It reads the text into windows of a few megabytes, one after another,
// rather than mapping the file into memory: a fault of the file (another
// program cutting it short, a network drive failing a read) is then a read
// that fails, told where the reading stood, where a mapped page would end
// the host with a bus error; and the text takes only the windows in use,
// whose pages serve window after window, so that memory stays as it is
// however large the file.
#ifndef HOST_DXF_FILEWINDOWS_H
#define HOST_DXF_FILEWINDOWS_H

#include <sys/stat.h>

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "DxfIo.h"
#include "HostDxf.h"

namespace host {

// The size of a window: its reads cost little beside the reading of its
// groups, and it is small beside any drawing worth reading so. (Tests read
// through windows of a few bytes: host_drawing/DxfFileReads.h.)
constexpr std::size_t kWindowBytes = std::size_t(4) << 20;

// A read the file failed (cut short, an error of the system), as against a
// fault of the text: the line is where the reading stood, 0 when unknown.
class FileFault : public ReadError {
public:
    using ReadError::ReadError;
};

// A drawing file opened for reading, its state as opened, and the buffers
// its windows take turns with (from any thread).
class DrawingFile {
public:
    DrawingFile();
    ~DrawingFile();
    DrawingFile(const DrawingFile&) = delete;
    DrawingFile& operator=(const DrawingFile&) = delete;

    // Opens the file at the native path: eFileNotFound or eFileAccessErr,
    // with err, when it cannot be opened or is not a regular file (a named
    // pipe is refused without waiting for a writer).
    Zcad::ErrorStatus open(const std::string& path, DxfError& err);
    std::size_t size() const { return std::size_t(mOpened.st_size); }
    // The size of its windows (kWindowBytes unless a test chose another).
    std::size_t windowBytes() const { return mWindowBytes; }
    // n bytes of the file from offset into out. A FileFault (line 0) when
    // the file no longer holds them (cut short since it was opened) or the
    // system fails the read.
    void read(std::size_t offset, char* out, std::size_t n) const;
    // The whole file; a FileFault as read() gives, or when the file changed
    // while it was read.
    std::string readWhole() const;
    // Whether the file is as it was opened (its size, and the time of its
    // last change): what was read of a file that changed may mix the two.
    bool unchanged() const;
    // A FileFault (line 0) when it is not.
    void checkUnchanged() const;

    // A buffer of windowBytes(), and given back.
    char* takeBuffer();
    void giveBuffer(char* buffer);

private:
    const std::size_t mWindowBytes;
    int mFd = -1;
    struct stat mOpened {};
    std::mutex mLock;
    std::vector<char*> mFree; // guarded by mLock
};

// The text of a part of a file, from..to, as a reader goes over it: each
// window begins where the reader stands, the bytes it had not read yet
// carried over from the window before. A view of the text stays valid
// while its window is held: with Behind::Given, until the reader moves on
// (it keeps nothing it read); with Behind::Held, until release() is told
// that nothing before the view's window is held any longer, which may come
// from another thread than the reader's.
class TextWindows {
public:
    enum class Behind { Given, Held };
    TextWindows(DrawingFile& file, std::size_t from, std::size_t to, Behind behind);
    ~TextWindows();
    TextWindows(const TextWindows&) = delete;
    TextWindows& operator=(const TextWindows&) = delete;

    // The next window, from `at` (the part's start, or inside or at the end
    // of the current window) on, holding at least `room` bytes unless the
    // part ends first; carried are the bytes of the current window from
    // `at` on (none for the first). A FileFault (line 0) when the file
    // fails the read.
    std::string_view next(std::size_t at, std::size_t room, std::string_view carried);
    // Where in the file the current window begins, and whether it reaches
    // the end of the part.
    std::size_t start() const { return mStart; }
    bool last() const { return mEnd == mTo; }
    std::size_t windowBytes() const { return mFile.windowBytes(); }
    // Nothing before p, a view of one of the windows, is held any longer:
    // the windows before p's are given back. Cheap while p stays in the
    // window of the last release.
    void release(const char* p);

private:
    struct Window {
        char* data;
        std::size_t size;
        std::size_t capacity;
    };
    void giveBack(const Window& w);
    void giveBackAll();
    DrawingFile& mFile;
    const std::size_t mTo;
    const Behind mBehind;
    // The reader's.
    std::size_t mStart, mEnd;
    std::mutex mLock;
    std::deque<Window> mWindows; // in file order, guarded by mLock
    // The releasing thread's: the window p lay in at the last release.
    const char* mHeldFrom = nullptr;
    const char* mHeldTo = nullptr;
};

} // namespace host

#endif // HOST_DXF_FILEWINDOWS_H
