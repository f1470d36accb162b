// PointFileFormats.h - the registry of the point-file readers: which reader
// reads a file of a given extension, and a cheap look at a file's first
// lines to tell whether a reader can read it.
//
// Each coordinate or instrument format is one reader (one .cpp in site/)
// with an identify function over the first bytes of a file and a read
// function. registerAllPointFileFormats() lists them in one explicit order,
// distinctive signatures first and generic delimited text last, because the
// generic tests are weak and would claim the others' files. The survey-point
// plug-in chooses the reader by the file's extension; a file whose extension
// no reader claims is read by the fallback reader (NEZ).
#ifndef SITE_POINTFILEFORMATS_H
#define SITE_POINTFILEFORMATS_H

#include <string>
#include <string_view>
#include <vector>

#include "ZWQVSite_export.h"

class CSiteWork;
class ZcDbDatabase;

// The answer of a reader's identify function.
enum class PointFileMatch { No, Maybe, Yes };

// What one read did.
struct PointFileReadResult {
    // 0 read (to the end or to a stop that is reported in error); -5001 the
    // file could not be opened.
    int status = 0;
    int created = 0;    // points created in the drawing by this read
    int errorLine = 0;  // 1-based line of the first problem, 0 when none
    std::wstring error; // the problem in the system's words, empty when none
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
    // Reads the file into db through the survey database, as the member
    // reader of the format does, and tells what happened.
    PointFileReadResult (*read)(CSiteWork& site, const wchar_t* path, ZcDbDatabase* db) = nullptr;
};

inline constexpr std::size_t kIdentifyBytes = 4096;

// Registers the suite's readers in their order. Idempotent: a second call
// changes nothing.
ZWQVSITE_EXPORT void registerAllPointFileFormats();
// Appends a reader to the registry. 0; 23 when a reader of that name is
// registered already (the registry is unchanged); 3 for a format without
// name, extensions or read function.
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

#endif // SITE_POINTFILEFORMATS_H
