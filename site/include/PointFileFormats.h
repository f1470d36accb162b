// PointFileFormats.h - the registry of the point-file readers: which reader
// reads a file of a given extension, and a cheap look at a file's first
// lines to tell whether a reader can read it.
//
// Each coordinate or instrument format is one reader (one .cpp in site/)
// with an identify function over the first bytes of a file and a record
// reader, which the frame runs. registerAllPointFileFormats() lists them in
// one explicit order, distinctive signatures first and generic delimited
// text last, because the generic tests are weak and would claim the others'
// files. A file is read
// through readPointFile: the readers that claim its extension look at its
// first bytes and the best answer reads it; when none of them knows the
// content, every reader looks; the fallback reader (NEZ) comes last.
#ifndef SITE_POINTFILEFORMATS_H
#define SITE_POINTFILEFORMATS_H

#include <string>
#include <string_view>
#include <vector>

#include "ZWQVSite_export.h"

class CSiteWork;
class ZcDbDatabase;

namespace site {
struct PointFileReader;
}

// The answer of a reader's identify function.
enum class PointFileMatch { No, Maybe, Yes };

// What one read did. Every line of the file is either read or reported:
// lines is the number of lines looked at, which is every line of the file
// unless the read stopped (stopped, with error saying why).
struct PointFileReadResult {
    // 0 read (to the end or to a stop that is reported in error); RTERROR the
    // file could not be opened.
    int status = 0;
    int created = 0;       // points created in the drawing by this read
    int errorLine = 0;     // 1-based line of the first problem, 0 when none
    std::wstring error;    // the problem in the system's words, empty when none
    int lines = 0;         // lines read or reported
    int skipped = 0;       // lines reported and passed over
    int noCoordinates = 0; // records of points measured without coordinates
    bool stopped = false;  // the read ended before the end of the file
    // A failure to show in a message box: the readers show none themselves,
    // the command that asked for the read does. Empty when there is none; an
    // empty caption is the application's own box.
    std::wstring boxText;
    std::wstring boxCaption;
    unsigned boxFlags = 0;
};

// Bits of PointFileFormat::flags.
enum PointFileFormatFlags : unsigned {
    kPointFileFallback = 0x1, // reads files whose extension no reader claims
    // Generic delimited text without a signature: its identify can only
    // answer Maybe, also for the files of other generic formats.
    kPointFileGeneric = 0x2,
};

struct PointFileFormat {
    const wchar_t* name = nullptr;        // unique: "NEZ", "CSV", "ENZ", "GSI" ...
    const wchar_t* extensions = nullptr;  // lower case, separated by ';': "nez"
    const wchar_t* description = nullptr; // for file dialogs
    unsigned flags = 0;
    // Looks at the first bytes of a file (at most kIdentifyBytes, raw 8-bit
    // text, possibly cut inside a line): Yes when the format's signature is
    // there, Maybe when the text could be of this format, No when it cannot.
    PointFileMatch (*identify)(std::string_view head) = nullptr;
    // The format's record reader and how the frame opens its file and shows
    // its failures (site/PointFileFrame.h).
    const site::PointFileReader* reader = nullptr;

    // Reads the file into db through the survey database, as the member
    // reader of the format does, and tells what happened. The one entry of
    // a format: the CSiteWork readers come through it, and a failure it
    // meets is reported under the format's name.
    ZWQVSITE_EXPORT PointFileReadResult read(CSiteWork& site, const wchar_t* path,
                                             ZcDbDatabase* db) const;
};

// Enough for the first hundred records of an SDR file, which tell its kind.
inline constexpr std::size_t kIdentifyBytes = 16384;

// Registers the suite's readers in their order. Idempotent: a second call
// changes nothing.
ZWQVSITE_EXPORT void registerAllPointFileFormats();
// Appends a reader to the registry. 0; 23 when a reader of that name is
// registered already (the registry is unchanged); 3 for a format without
// name, extensions or reader.
[[nodiscard]] ZWQVSITE_EXPORT int registerPointFileFormat(const PointFileFormat& format);
// The registered readers in order (registerAllPointFileFormats first).
ZWQVSITE_EXPORT const std::vector<PointFileFormat>& pointFileFormats();
// The reader of that name (case ignored), null when none.
ZWQVSITE_EXPORT const PointFileFormat* findPointFileFormat(std::wstring_view name);
// The reader of a path's extension (case ignored), else the fallback
// reader; null only when nothing is registered.
ZWQVSITE_EXPORT const PointFileFormat* pointFileFormatForPath(std::wstring_view path);
// The first reader answering Yes for the head, else the first answering
// Maybe; null when every reader says No.
ZWQVSITE_EXPORT const PointFileFormat* identifyPointFileFormat(std::string_view head);
// The reader of a file of that path whose first bytes are head: of the
// readers claiming the extension (case ignored), the first answering Yes,
// else the first answering Maybe; else the first reader of any extension
// answering Yes; else the first claiming the extension; else the first
// answering Maybe; else the fallback. Null only when nothing is registered.
ZWQVSITE_EXPORT const PointFileFormat* choosePointFileFormat(std::wstring_view path,
                                                             std::string_view head);
// Reads the file with the reader choosePointFileFormat gives for its first
// bytes (registering the suite's readers first); chosen receives it. A file
// that cannot be opened gives status RTERROR and the box "파일을 열 수
// 없습니다".
ZWQVSITE_EXPORT PointFileReadResult readPointFile(CSiteWork& site, const wchar_t* path,
                                                  ZcDbDatabase* db,
                                                  const PointFileFormat** chosen = nullptr);

#endif // SITE_POINTFILEFORMATS_H
