// HostTextFile.h - 8-bit text files read and written as Windows text mode
// does it, in the ANSI code page.
//
// The suite's point files, code tables and section files were written and
// read by programs in Windows text mode: on reading, CR LF and a lone CR
// become LF and a Ctrl-Z (0x1A) ends the file; on writing, every LF goes out
// as CR LF. Lines are converted from the ANSI code page (HostText.h).
// Paths may use \ or / (HostPath.h).
#ifndef HOST_HOSTTEXTFILE_H
#define HOST_HOSTTEXTFILE_H

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "host_base_export.h"

// Text-mode decoding of raw file bytes: CR LF and lone CR to LF, cut at the
// first Ctrl-Z.
HOST_BASE_EXPORT std::string hostTextModeDecode(std::string_view raw);
// Text-mode encoding: every LF becomes CR LF.
HOST_BASE_EXPORT std::string hostTextModeEncode(std::string_view text);

// The UTF-16 form of a text file by its first bytes, for a reader of 8-bit
// text that cannot read it: L"UTF-16 LE" for the byte-order mark FF FE or
// for ASCII characters each followed by a zero byte (a spreadsheet's or an
// editor's "Unicode text"), L"UTF-16 BE" for FE FF or zero bytes before
// them; null for anything else (text of an ANSI code page or of UTF-8 holds
// no zero byte).
HOST_BASE_EXPORT const wchar_t* hostUtf16Form(std::string_view head);

// Reads an 8-bit text file line by line.
//
// Each line is limited to maxLineBytes bytes of the file, not counting the
// line end (the suite's readers read into buffers of 128, 256 or 1024 bytes,
// so their limits are 127, 255 and 1023). A longer line is not cut silently:
// next() answers LongLine, with line holding the part that fits (never half a
// character) and error() saying where; the following call goes on with the
// next line. A line whose bytes are not text in the ANSI code page answers
// BadText with line empty and error() naming the line and the byte.
class HOST_BASE_EXPORT AnsiLineReader {
public:
    enum class Status { Line, LongLine, BadText, End };

    AnsiLineReader();
    ~AnsiLineReader();
    AnsiLineReader(const AnsiLineReader&) = delete;
    AnsiLineReader& operator=(const AnsiLineReader&) = delete;

    // Opens and reads the whole file. False when it cannot be read; error()
    // then says why.
    bool open(std::wstring_view path, std::size_t maxLineBytes);
    // For text already in memory (raw file bytes; text mode applies).
    void openBytes(std::string_view raw, std::size_t maxLineBytes);

    // The next line without its line end, or End after the last one (a file
    // that ends with a line end has no empty line after it).
    Status next(std::wstring& line);
    // 1-based number of the line last returned.
    int lineNumber() const;
    // Whether the line last returned ended with a line end; false for a last
    // line that stops at the end of the file.
    bool lineEnded() const;
    // Size of the text in bytes and the offset after the line last returned,
    // both after text-mode decoding (for progress meters).
    std::size_t size() const;
    std::size_t position() const;
    // What went wrong, in a sentence naming the file and the line.
    const std::wstring& error() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Writes an 8-bit text file in text mode in the ANSI code page. Text that the
// code page cannot hold is refused whole (write returns false, nothing of it
// is written, error() names the character) rather than written as '?'.
class HOST_BASE_EXPORT AnsiTextWriter {
public:
    AnsiTextWriter();
    ~AnsiTextWriter();
    AnsiTextWriter(const AnsiTextWriter&) = delete;
    AnsiTextWriter& operator=(const AnsiTextWriter&) = delete;

    // Creates or truncates the file. False when it cannot be created.
    bool create(std::wstring_view path);
    // Writes text; each LF in it goes out as CR LF.
    bool write(std::wstring_view text);
    // Writes text and a line end.
    bool writeLine(std::wstring_view text);
    // Flushes and closes; false when a write failed on the way (a full disk).
    bool close();
    const std::wstring& error() const;

private:
    std::FILE* mFile = nullptr;
    std::wstring mPath;
    std::wstring mError;
    bool mFailed = false;
};

#endif // HOST_HOSTTEXTFILE_H
