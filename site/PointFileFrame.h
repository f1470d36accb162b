// PointFileFrame.h - the one frame of the point-file readers of the
// site-work library: the file's lines (PointFileText.h) as bytes for fixed
// columns or as wide text for free formats, text fields in the file's
// encoding, point creation with the read's bookkeeping, the progress meter,
// and the problems met, returned in the read's result.
//
// Instrument records are laid out in bytes: a fixed-column field that
// follows a Korean code must be cut from the bytes of the line, not from its
// wide text, or every later column shifts. So the record readers work on the
// raw line and convert only the text fields they keep; the coordinate lists
// read wide lines.
//
// No reader shows a box: a failure that ends a read is returned in the
// result (boxText) and shown by the command that asked for the read.
//
// A format brings its identification and a record reader (PointFileReader);
// the frame opens the file as the format wants it, runs the record reader,
// catches what it throws and finishes the read, so that every format
// reports its failures the same way and under its own name.
#ifndef SITE_POINTFILEFRAME_H
#define SITE_POINTFILEFRAME_H

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CSiteWork.h"
#include "PointFileFormats.h"
#include "PointFileText.h"
#include "SiteMessages.h"
#include "SitePrivate.h"

namespace site {

// Cuts wide text so that it takes at most maxBytes bytes in the ANSI code
// page (a character outside ASCII counts 2 bytes, as in code page 949).
std::wstring cutToAnsiBytes(std::wstring_view text, std::size_t maxBytes);
// The same cut as a view into text.
std::wstring_view ansiBytesPrefix(std::wstring_view text, std::size_t maxBytes);

// Lists pt, a survey point just made as the entity id (appended through
// space, when given). When memory runs out for the list, the entity is
// erased again before the failure goes on, so that a read stopped there
// leaves its points in the drawing and in the list alike.
void listMadePoint(PointLister& lister, SurvPoint& pt, const ZcDbObjectId& id,
                   ModelSpaceAppender* space = nullptr);

// The characters of a point number that a survey point keeps.
inline constexpr std::size_t kPointNumberChars = 15;

class PointFileRead;

// A message box of a format: none when text is null.
struct PointFileBox {
    const wchar_t* text = nullptr;
    const wchar_t* caption = nullptr; // null: the application's own box
    unsigned flags = 0;
};

// What a format brings to the frame beside its identification.
struct PointFileReader {
    // Lines longer than this many bytes are reported and passed over.
    std::size_t lineLimit = PointFileLines::kNoLimit;
    // The box when the file cannot be opened; none: nothing is shown.
    PointFileBox noFile;
    // The box when a failure ends the read.
    PointFileBox failure;
    // When set, running out of memory anywhere ends the read with this box;
    // otherwise a line whose handling runs out of memory is passed over as
    // any line whose handling fails (PointFileRead::guardLine).
    PointFileBox outOfMemory;
    // Whether display updates pause while the file is read.
    bool pauseDisplay = true;
    // How the file is held: whole, for a reader that keeps the lines it
    // read (a record over several lines), or in blocks, so that a file of
    // any size costs a block and a line, for a reader that takes each line
    // as it comes.
    PointFileLines::Hold hold = PointFileLines::Hold::Whole;
    // Reads the records of the opened file.
    void (*read)(PointFileRead& file) = nullptr;
};

// Thrown by a record reader for a failure that ends the read with a box of
// its own (a unit the reader cannot convert).
struct PointFileRefusal {
    PointFileBox box;
};

// One read of a point file.
class ZWQVSITE_FOR_TEST PointFileRead {
public:
    // Reads path as format says: opens it, runs the format's record reader,
    // turns a failure into the result (reported under the format's name)
    // and finishes the read.
    static PointFileReadResult run(const PointFileFormat& format, CSiteWork& site,
                                   const wchar_t* path, ZcDbDatabase* db);

    ~PointFileRead();
    PointFileRead(const PointFileRead&) = delete;
    PointFileRead& operator=(const PointFileRead&) = delete;

    // Handles the line last returned with handle, which answers whether the
    // reading goes on. A failure while it is handled is reported with the
    // line, which is passed over, and the reading goes on (running out of
    // memory ends the read instead when the format says so).
    template <class Handle> bool guardLine(Handle&& handle)
    {
        const int line = lineNumber();
        try {
            return handle();
        } catch (...) {
            lineFailed(line);
            return true;
        }
    }

    // The next line as bytes (valid while the read lasts) or as wide text.
    // False at the end of the file, or when it cannot be read further
    // (reported). A line longer than the limit is reported and passed over;
    // dropped() tells the reader about it.
    bool next(std::string_view& line);
    bool next(std::wstring& line);
    // The line last returned comes once more with the next call.
    void unread();
    // The file's lines, for a look at the first ones before the reading
    // proper (which rewinds them).
    PointFileLines& lines() { return mLines; }
    int lineNumber() const { return mLines.lineNumber(); }
    // Whether the line last returned ended with a line end.
    bool lineEnded() const { return mLines.lineEnded(); }
    TextEncoding encoding() const { return mLines.encoding(); }
    // The first bytes of the lines passed over for their length since the
    // line last returned.
    const std::vector<std::string>& dropped() const { return mDropped; }
    // True when field, a view into the line last returned, runs to the end
    // of the file's last line and that line has no line end: the number it
    // holds may have been cut with the file.
    bool cutAtEnd(std::string_view line, std::string_view field) const;
    // The lines after the one last returned are no data of the format (an
    // end record): they count as read.
    void endOfData();

    // Bytes of the file as text in its encoding; bytes that are no text
    // there become U+FFFD, reported once for the line.
    std::wstring text(std::string_view bytes);
    // A field cut by position: a half character at either end, left by a
    // cut through a double-byte character, is left out rather than guessed.
    std::wstring columnText(std::string_view bytes);

    // The progress meter, moved by the file position.
    void startProgress();
    void updateProgress()
    {
        // Most lines leave the whole percent as it is: they cost no division.
        if (mLines.position() >= mNextPercentAt)
            showProgress();
    }

    // ---- Points ----

    // Creates a survey point through CSiteWork::createQVPoint (code empty:
    // no code) on the layer of its code, or on layer when given, or on
    // "NOCODE", and lists it when db is the working database. False when
    // the host could not make it (the first such failure is reported). The
    // NULs that pad a code or number are no part of it; a number longer
    // than a survey point keeps is cut, and said (keptNumber).
    bool add(double x, double y, double z, const std::wstring& code, const std::wstring& number,
             const wchar_t* layer = nullptr, bool withNumber = true);
    // Counts a point a reader created and listed itself.
    void countCreated() { ++mResult.created; }
    int created() const { return mResult.created; }
    // Handle of the point this read made last, empty before the first.
    const std::wstring& lastHandle() const { return mLastHandle; }
    // The running number for a point without one of its own.
    std::wstring generatedNumber() const;
    // Whether a listed point bears the number (case ignored); out is filled.
    bool listed(const std::wstring& number, SurvPoint& out);

    // ---- Problems ----

    // A line that gives no point, reported with its number ("the record of
    // line n cannot be read") or with message, and passed over.
    void skipped(int line);
    void skipped(int line, const std::wstring& message);
    // Lines that give no point named together in one message (the first of
    // them is line), each counted as passed over.
    void skippedTogether(int line, int count, const std::wstring& message);
    // A record of a point measured without coordinates: no point, counted
    // apart from the unreadable ones.
    void withoutCoordinates() { ++mResult.noCoordinates; }
    // A line read whose code holds a further record (PointFileText.h):
    // reported up to a few, then counted.
    void codeHoldsRecord(int line);
    // The part of the point number of the line last read that a survey
    // point keeps: its first kPointNumberChars characters. A longer number
    // is cut and reported up to a few, then counted, so that points whose
    // numbers differ only after them are not one number without a word.
    std::wstring_view keptNumber(std::wstring_view number);
    // A problem in the system's words that passes over nothing (a message
    // beginning with "\n" is printed on the command line).
    void problem(int line, const std::wstring& message);
    // A failure that ends the read at the line: the problem, and the format's
    // failure box when it has one.
    void stop(int line, const std::wstring& message);
    void fail(int line, const std::wstring& message);
    // A failure that ends the read with a box of its own.
    void failWithBox(int line, const wchar_t* text, const wchar_t* caption, unsigned flags);
    // A box for the command to show after the read (the first one given).
    void box(const wchar_t* text, const wchar_t* caption, unsigned flags);

    CSiteWork& site() { return mSite; }
    ZcDbDatabase* db() const { return mDb; }
    PointFileReadResult& result() { return mResult; }
    // Ends the read: the counts of lines passed over and, when nothing was
    // made and nothing was said, that the file holds no points.
    PointFileReadResult finish();

private:
    PointFileRead(const PointFileFormat& format, CSiteWork& site, ZcDbDatabase* db);
    // Opens the file as the format wants it. On success the path becomes
    // the current point-file name and display updates pause when the format
    // says so, until the read ends. False when it cannot be read: the
    // result's status is RTERROR and the format's box, when it has one,
    // says so; false too for a file of UTF-16 text, which no format reads:
    // it is refused in the result (status 0) with a message that names the
    // encoding.
    bool open(const wchar_t* path);
    // Inside a catch block: the failure that ended the handling of a line.
    void lineFailed(int line);
    // Inside a catch block: the failure that ended the read.
    void readFailed();
    void showProgress();
    // Reports once for the line that some of its bytes were no text.
    void textReplaced();
    // Keeps message as the read's first problem when none was kept yet.
    void noteFirst(int line, const std::wstring& message);
    // Reports a line through reports with the message makeMessage gives,
    // made only while the line is shown or becomes the first problem: a
    // file of a million such lines costs no million messages.
    template <class MakeMessage>
    void reportLine(LineReports& reports, int line, MakeMessage&& makeMessage);

    const PointFileReader& mFormat;
    // Who reports a caught failure: the format by its registry name.
    std::wstring mWhere;
    CSiteWork& mSite;
    ZcDbDatabase* mDb;
    PointFileLines mLines;
    std::vector<std::string> mDropped;
    int mTextLine = 0; // the last line whose text was reported as replaced
    std::unique_ptr<DisplayPause> mPause;
    // Room held back while the file is read and given up when memory runs
    // out: what is left then must still say where the read stopped, end
    // the progress meter and list the points kept, and a list made room
    // for at once leaves none of it by itself.
    std::unique_ptr<char[]> mCushion;
    ProgressMeterGuard mMeter;
    // The first file position whose percentage differs from the one shown.
    long long mNextPercentAt = 0;
    PointFileReadResult mResult;
    LineReports mSkipped;
    LineReports mReplaced;
    LineReports mFurtherRecords;
    LineReports mNumbersCut;
    std::wstring mLastHandle;
    int mListedAtStart = 0;
    bool mCreateFailed = false;
    bool mEndMarkTold = false;
};

} // namespace site

#endif // SITE_POINTFILEFRAME_H
