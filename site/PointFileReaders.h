// PointFileReaders.h - what each point-file format brings to the registry
// (PointFileRegistry.cpp): the look at a file's first bytes that tells
// whether the format can read it, and its record reader with the frame's
// options (PointFileFrame.h). One format per source file; a new format adds
// its two here and one row to registerAllPointFileFormats().
#ifndef SITE_POINTFILEREADERS_H
#define SITE_POINTFILEREADERS_H

#include <string_view>

#include "PointFileFormats.h"

namespace site {

struct PointFileReader;

// Reads the file through the registry's row of that name, as the
// CSiteWork reader of the format does.
PointFileReadResult readPointFileAs(std::wstring_view name, CSiteWork& site, const wchar_t* path,
                                    ZcDbDatabase* db);

// NezFile.cpp: NEZ and its comma-separated form CSV (one reader), ENZ.
extern const PointFileReader kNezReader;
extern const PointFileReader kEnzReader;
PointFileMatch identifyNez(std::string_view head);
PointFileMatch identifyCsv(std::string_view head);
PointFileMatch identifyEnz(std::string_view head);

// The instrument and collector formats.

// GsiFile.cpp: Leica GSI-8 and GSI-16.
extern const PointFileReader kGsiReader;
PointFileMatch identifyGsi(std::string_view head);

// SdrFile.cpp: SDR2x observations, SDR2x coordinate records, SDR33 read for
// its observations and SDR33 read for its coordinate records.
extern const PointFileReader kSdrReader;
extern const PointFileReader kSdrCoordReader;
extern const PointFileReader kSdr33Reader;
extern const PointFileReader kSdr33CoordReader;
PointFileMatch identifySdr(std::string_view head);
PointFileMatch identifySdrCoord(std::string_view head);
PointFileMatch identifySdr33(std::string_view head);
PointFileMatch identifySdr33Coord(std::string_view head);

// M5File.cpp: Trimble M5.
extern const PointFileReader kM5Reader;
PointFileMatch identifyM5(std::string_view head);

// IdxFile.cpp: Leica IDX.
extern const PointFileReader kIdxReader;
PointFileMatch identifyIdx(std::string_view head);

// Gt5File.cpp: GT5 transfer streams.
extern const PointFileReader kGt5Reader;
PointFileMatch identifyGt5(std::string_view head);

// NmeaFile.cpp: NMEA $GPLLQ.
extern const PointFileReader kLlqReader;
PointFileMatch identifyLlq(std::string_view head);

// Gt7File.cpp: GT7 raw files.
extern const PointFileReader kGt7Reader;
PointFileMatch identifyGt7(std::string_view head);

// RedFile.cpp: RED files.
extern const PointFileReader kRedReader;
PointFileMatch identifyRed(std::string_view head);

// LeicaGpsFile.cpp: Leica GPS records.
extern const PointFileReader kLeicaGpsReader;
PointFileMatch identifyLeicaGps(std::string_view head);

// GeoFile.cpp: Geodimeter labels.
extern const PointFileReader kGeoReader;
PointFileMatch identifyGeo(std::string_view head);

// EltaFile.cpp: Elta point files.
extern const PointFileReader kEltaReader;
PointFileMatch identifyElta(std::string_view head);

// NknFile.cpp: NKN records.
extern const PointFileReader kNknReader;
PointFileMatch identifyNkn(std::string_view head);

} // namespace site

#endif // SITE_POINTFILEREADERS_H
