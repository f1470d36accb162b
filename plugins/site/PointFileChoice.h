// PointFileChoice.h - which reader imports a chosen point file.
//
// The reader is chosen by the file's extension through the site-work
// library's registry of readers (PointFileFormats.h); an extension that no
// reader claims is read as a NEZ list, the registry's fallback. Sokkia SDR
// files come in three record layouts, and the extension does not tell
// which: a look at the header and the first records does.
#ifndef PLUGINS_SITE_POINTFILECHOICE_H
#define PLUGINS_SITE_POINTFILECHOICE_H

#include <string>
#include <string_view>

class CSiteWork;
class ZcDbDatabase;
struct PointFileFormat;

namespace siteplugin {

// The text after the last point of the file name (not of a folder), as the
// file dialog reports it; empty when the name has none.
std::wstring fileExtension(std::wstring_view path);

// What the look into an SDR file found.
struct SdrLook {
    int version = 2;           // 2 or 3, from the header record "00"
    bool coordRecords = false; // a record "08TP", "08IC" or "26RO" was seen
    bool operator==(const SdrLook&) const = default;
};

// The SDR readers of the site-work library, by what the look found.
enum class SdrReader {
    Sdr,      // version 2 observation records (openSdrFile)
    SdrCoord, // version 2 with coordinate records (openSdrCoorFile)
    Sdr33,    // version 3, with the coordinate flag (openSdr33File)
};

// Reads the file as 8-bit text, one line of at most 511 bytes at a time: a
// line beginning "00" is the header, whose 8th character '2' or '3' sets the
// version; a line beginning "08TP", "08IC" or "26RO" sets coordRecords and
// ends the look. The look also ends after the 101st line, at the end of the
// file, or at a line too long for the buffer. A file that cannot be read
// gives the defaults (version 2, no coordinate records). Never throws.
SdrLook lookIntoSdr(const std::wstring& path);

SdrReader sdrReaderFor(const SdrLook& look);

// The registered reader for the path's extension, or the NEZ fallback.
// Null only when the registry is empty.
const PointFileFormat* readerForPath(std::wstring_view path);

} // namespace siteplugin

#endif // PLUGINS_SITE_POINTFILECHOICE_H
