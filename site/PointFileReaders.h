// PointFileReaders.h - the identify and read functions of each point-file
// format, for the registry (PointFileRegistry.cpp). One reader per source
// file; a new format adds its two functions here and one entry to
// registerAllPointFileFormats().
#ifndef SITE_POINTFILEREADERS_H
#define SITE_POINTFILEREADERS_H

#include <string_view>

#include "PointFileFormats.h"

namespace site {

// NezFile.cpp: NEZ and its comma-separated form CSV (one reader), ENZ.
PointFileReadResult readNezFile(CSiteWork& site, const wchar_t* path, ZcDbDatabase* db);
PointFileReadResult readEnzFile(CSiteWork& site, const wchar_t* path, ZcDbDatabase* db);
PointFileMatch identifyNez(std::string_view head);
PointFileMatch identifyCsv(std::string_view head);
PointFileMatch identifyEnz(std::string_view head);

} // namespace site

#endif // SITE_POINTFILEREADERS_H
