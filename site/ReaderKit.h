// ReaderKit.h - what the instrument and collector readers share: the file's
// 8-bit lines as bytes, fields cut by position or by separator, C-style
// numbers, point creation with the read's bookkeeping, the problems met, and
// the placing of direction-only observations on a chord.
//
// Instrument records are laid out in bytes: a fixed-column field that
// follows a Korean code must be cut from the bytes of the line, not from
// its wide text, or every later column shifts. So the readers work on the
// raw line and convert only the text fields they keep.
#ifndef SITE_READERKIT_H
#define SITE_READERKIT_H

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CSiteWork.h"
#include "PointFileFormats.h"
#include "SitePrivate.h"

namespace site::kit {

inline constexpr double kPi = 3.14159265358979323846;

// ---- Text ---------------------------------------------------------------------

// The bytes of positions a to b of a line, counted from 1 (a field "a-b"),
// cut to what the line holds; empty when the line ends before a.
std::string_view column(std::string_view line, std::size_t a, std::size_t b);
// From position a to the end of the line.
std::string_view columnFrom(std::string_view line, std::size_t a);

// Without the blanks and tabs at both ends.
std::string_view trim(std::string_view text);
bool isBlank(std::string_view text);
bool startsWithNoCase(std::string_view text, std::string_view prefix);
bool equalNoCase(std::string_view a, std::string_view b);

// Fields separated by each occurrence of sep: two separators in a row hold
// an empty field, so columns keep their places.
std::vector<std::string_view> splitKeep(std::string_view line, char sep);
// Fields separated by runs of any of the separator characters; no empty
// fields.
std::vector<std::string_view> splitRuns(std::string_view line, std::string_view separators);

// Bytes of the ANSI code page to wide text. A field cut by position may end
// (or start) inside a double-byte character: that half character is left
// out rather than guessed.
std::wstring toWide(std::string_view bytes);

// ---- Numbers --------------------------------------------------------------------

// A number read as the C library reads one: leading blanks skipped, an
// optional sign, reading stops at the first character that cannot continue
// the number. found is false when the text does not begin with a number
// (the C library would give 0) or the number is out of range or not finite.
double number(std::string_view text, bool* found = nullptr);
// True when the field, without its blanks, is one finite number whole.
bool isNumber(std::string_view text);

// ---- Head of a file, for identify functions -----------------------------------

// Lines of the first bytes of a file in text mode, the last one dropped when
// the head was cut inside it.
std::vector<std::string_view> headLines(std::string_view head, std::string& storage);
// True when the bytes look like text at all (no NUL and few control bytes).
bool looksLikeText(std::string_view head);

// ---- One read -------------------------------------------------------------------

// How the reader shows that a file it reads ends in a failure (a line that is
// not text, a line that is far too long): the message box of its format, or
// none.
struct FailureBox {
    const wchar_t* text = nullptr;
    const wchar_t* caption = nullptr;
    unsigned flags = 0;
};

// Where a read takes the point numbers it makes up: the running number
// after the points already listed and those this read made.
class InstrumentRead {
public:
    InstrumentRead(CSiteWork& site, ZcDbDatabase* db) : mSite(site), mDb(db) {}
    InstrumentRead(const InstrumentRead&) = delete;
    InstrumentRead& operator=(const InstrumentRead&) = delete;
    ~InstrumentRead();

    // What to do with a line longer than the reader's limit.
    enum class LongLine { Skip, Stop };

    // Opens the file (text mode: CR LF and CR end lines, Ctrl-Z ends the file)
    // and, on success, stores the path as the current point-file name and,
    // when pause is set, pauses display updates until the read ends. False
    // when it cannot be read (result status -5001; nothing else happened).
    bool open(const wchar_t* path, std::size_t lineLimit, LongLine longLines, bool pause = true);
    // The reader's box for a failure that ends the read.
    void setFailureBox(FailureBox box) { mFailureBox = box; }

    // The next line without its line end. False at the end of the file, and
    // at a line whose bytes are not text in the code page or, with
    // LongLine::Stop, at a line over the limit (both reported; the read
    // ends). With LongLine::Skip a long line is reported and passed over.
    bool next(std::string_view& line);
    // Gives the line last returned once more at the next call: a reader that
    // looked one line ahead for a record that was not there hands the line
    // back to its own handling.
    void unread();
    bool atEnd() const;
    int lineNumber() const { return mLine; }

    // The whole text of the file, for the readers that parse a stream.
    std::string_view text() const { return mText; }

    // ---- Points ----

    // Creates a survey point (code empty: no code) on the layer of its code,
    // or on layer when given, or on "NOCODE", and lists it when db is the
    // working database. False when the host could not make it (the first
    // such failure is reported).
    bool add(double x, double y, double z, const std::wstring& code, const std::wstring& number,
             const wchar_t* layer = nullptr, bool withNumber = true);
    int created() const { return mResult.created; }
    // Handle of the point this read made last, empty before the first.
    const std::wstring& lastHandle() const { return mLastHandle; }
    // The running number for a point without one of its own.
    std::wstring generatedNumber() const;
    // Whether a listed point bears the number (case ignored); out is filled.
    bool listed(const std::wstring& number, SurvPoint& out);

    // ---- Problems ----

    // A record that gives no point: reported for the first of them with its
    // line, counted for the rest.
    void skipped(int line);
    // A problem in the system's words (a message beginning with "\n" is also
    // printed on the command line).
    void problem(int line, const std::wstring& message);
    // A failure that ends the read: the problem, then the format's box.
    void fail(int line, const std::wstring& message);
    // Shows a box of the reader's format (the reader's own failures).
    static void box(const wchar_t* text, const wchar_t* caption, unsigned flags);

    CSiteWork& site() { return mSite; }
    ZcDbDatabase* db() const { return mDb; }
    PointFileReadResult& result() { return mResult; }
    // Ends the read: the count of skipped records and, when nothing was made
    // and nothing was said, that the file holds no points.
    PointFileReadResult finish();

private:
    CSiteWork& mSite;
    ZcDbDatabase* mDb;
    std::string mText;
    std::size_t mPos = 0;
    std::size_t mLimit = 0;
    LongLine mLongLines = LongLine::Skip;
    int mLine = 0;
    std::size_t mLastStart = 0;
    int mLastLine = 0;
    bool mUnread = false;
    std::string_view mLastLineText;
    FailureBox mFailureBox;
    std::unique_ptr<DisplayPause> mPause;
    PointFileReadResult mResult;
    std::wstring mLastHandle;
    int mListedAtStart = 0;
    int mSkipped = 0;
    bool mCreateFailed = false;
};

// ---- Direction-only observations ----------------------------------------------

// An observation without a distance: its direction and what the point it
// gives will carry.
struct DirectionShot {
    double azimuth = 0.0; // degrees, clockwise from north
    std::wstring code;
    std::wstring number;
};

// Direction-only observations wait in a series until the next observation
// with a distance closes it; each then becomes a point where its line of
// sight from the station crosses the chord from the reference point (the
// last point made before the series began) to the closing point, with the
// elevation taken along the chord.
class DirectionSeries {
public:
    // What a reader does with an entry that cannot be placed (no readable
    // reference point, a line of sight that misses the chord, a chord of no
    // length).
    enum class Policy {
        SkipEntry,     // the entry gives no point; the others are placed
        StopPlacement, // the rest of the series is dropped
    };

    bool isOpen() const { return mOpen; }
    // Queues a shot; the first of a series fixes its reference point (empty
    // when the read has made no point yet).
    void queue(const std::wstring& reference, DirectionShot shot);
    // Places the series on the chord to the closing point (x, y, z) seen
    // from the station (x0, y0) and closes it. make creates the point of an
    // entry. Returns false when an entry could not be placed because its
    // line of sight misses the chord (so a reader can show its message);
    // a missing reference point is not such a failure.
    template <class Make>
    bool place(CSiteWork& site, double x0, double y0, double x, double y, double z, Policy policy,
               Make make);
    std::size_t size() const { return mShots.size(); }

private:
    struct Spot {
        bool ok = false;
        bool missed = false; // line of sight misses the chord
        double x = 0, y = 0, z = 0;
    };
    Spot spot(const SurvPoint& ref, bool haveRef, double x0, double y0, double x, double y,
              double z, const DirectionShot& shot) const;
    bool readReference(CSiteWork& site, SurvPoint& ref) const;

    bool mOpen = false;
    std::wstring mReference;
    std::vector<DirectionShot> mShots;
};

template <class Make>
bool DirectionSeries::place(CSiteWork& site, double x0, double y0, double x, double y, double z,
                            Policy policy, Make make)
{
    SurvPoint ref;
    const bool haveRef = readReference(site, ref);
    bool missed = false;
    for (const DirectionShot& shot : mShots) {
        const Spot s = spot(ref, haveRef, x0, y0, x, y, z, shot);
        if (s.ok) {
            make(s.x, s.y, s.z, shot);
            continue;
        }
        missed = missed || s.missed;
        if (policy == Policy::StopPlacement)
            break;
    }
    mShots.clear();
    mReference.clear();
    mOpen = false;
    return !missed;
}

// ---- Messages ---------------------------------------------------------------------
inline constexpr const wchar_t* kMsgSkippedRecord = L"\n%d 행의 레코드를 읽을 수 없어 건너뜁니다.";
inline constexpr const wchar_t* kMsgSkippedCount = L"\n읽을 수 없는 레코드 %d 개를 건너뛰었습니다.";
inline constexpr const wchar_t* kMsgReadStopped = L"\n%d 행에서 오류가 나서 읽기를 멈춥니다.";
inline constexpr const wchar_t* kMsgBrokenStream =
    L"\n자료의 일부가 잘렸거나 깨져 있어 그 측점을 읽을 수 없습니다.";
inline constexpr const wchar_t* kMsgNotCreated = L"\n%d 행의 측점을 만들 수 없습니다.";
inline constexpr const wchar_t* kMsgUnknownStation =
    L"\n%d 행: 기계점 %s 의 좌표가 없어 그 관측을 건너뜁니다.";
inline constexpr const wchar_t* kMsgAngleUnit = L"Angle unit error";
inline constexpr const wchar_t* kMsgNotMetres = L"m 단위가 아닙니다";
inline constexpr const wchar_t* kMsgFileFormat = L"File format error";
inline constexpr const wchar_t* kMsgDivisionByAngle = L"Division by angle failed";
inline constexpr const wchar_t* kCaptionEnglishError = L"Error";

} // namespace site::kit

#endif // SITE_READERKIT_H
