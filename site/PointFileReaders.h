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

// The instrument and collector formats.

// GsiFile.cpp: Leica GSI-8 and GSI-16.
PointFileReadResult readGsiFile(CSiteWork& site, const wchar_t* path, ZcDbDatabase* db);
PointFileMatch identifyGsi(std::string_view head);

// SdrFile.cpp: SDR2x observations.
PointFileReadResult readSdrFile(CSiteWork& site, const wchar_t* path, ZcDbDatabase* db);
PointFileMatch identifySdr(std::string_view head);

// SdrFile.cpp: SDR2x coordinate records.
PointFileReadResult readSdrCoordFile(CSiteWork& site, const wchar_t* path, ZcDbDatabase* db);
PointFileMatch identifySdrCoord(std::string_view head);

// SdrFile.cpp: SDR33 observations.
PointFileReadResult readSdr33File(CSiteWork& site, const wchar_t* path, ZcDbDatabase* db);
PointFileMatch identifySdr33(std::string_view head);

// SdrFile.cpp: SDR33 coordinate records.
PointFileReadResult readSdr33CoordFile(CSiteWork& site, const wchar_t* path, ZcDbDatabase* db);
PointFileMatch identifySdr33Coord(std::string_view head);

// M5File.cpp: Trimble M5.
PointFileReadResult readM5File(CSiteWork& site, const wchar_t* path, ZcDbDatabase* db);
PointFileMatch identifyM5(std::string_view head);

// IdxFile.cpp: Leica IDX.
PointFileReadResult readIdxFile(CSiteWork& site, const wchar_t* path, ZcDbDatabase* db);
PointFileMatch identifyIdx(std::string_view head);

// Gt5File.cpp: GT5 transfer streams.
PointFileReadResult readGt5File(CSiteWork& site, const wchar_t* path, ZcDbDatabase* db);
PointFileMatch identifyGt5(std::string_view head);

// NmeaFile.cpp: NMEA $GPLLQ.
PointFileReadResult readLlqFile(CSiteWork& site, const wchar_t* path, ZcDbDatabase* db);
PointFileMatch identifyLlq(std::string_view head);

// Gt7File.cpp: GT7 raw files.
PointFileReadResult readGt7File(CSiteWork& site, const wchar_t* path, ZcDbDatabase* db);
PointFileMatch identifyGt7(std::string_view head);

// RedFile.cpp: RED files.
PointFileReadResult readRedFile(CSiteWork& site, const wchar_t* path, ZcDbDatabase* db);
PointFileMatch identifyRed(std::string_view head);

// LeicaGpsFile.cpp: Leica GPS records.
PointFileReadResult readLeicaGpsFile(CSiteWork& site, const wchar_t* path, ZcDbDatabase* db);
PointFileMatch identifyLeicaGps(std::string_view head);

// GeoFile.cpp: Geodimeter labels.
PointFileReadResult readGeoFile(CSiteWork& site, const wchar_t* path, ZcDbDatabase* db);
PointFileMatch identifyGeo(std::string_view head);

// EltaFile.cpp: Elta point files.
PointFileReadResult readEltaFile(CSiteWork& site, const wchar_t* path, ZcDbDatabase* db);
PointFileMatch identifyElta(std::string_view head);

// NknFile.cpp: NKN records.
PointFileReadResult readNknFile(CSiteWork& site, const wchar_t* path, ZcDbDatabase* db);
PointFileMatch identifyNkn(std::string_view head);

} // namespace site

#endif // SITE_POINTFILEREADERS_H
